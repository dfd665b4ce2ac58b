/*
 * Lays out and paints the storyboard: a row of equal tiles, each a clip followed by its
 * transition, with a music bar and a dark strip below. Geometry reads the control's sizes afresh
 * at each call, and the painting methods work from its result. Resize composes the frames and
 * panels from the skin pieces, so it has to run after a change of sizes or pieces and before
 * Paint. Paint draws from back to front and records the rectangles it used in the control's
 * CurrentFrames and AddFrameRect and in FTrackAddButtonRect. TSbbTimeMap places the music under
 * the tiles, whose widths do not follow their durations.
 */
#include "engine/timeline/StoryBoardBlock.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"
#include "controls/NumberEdits.h"
#include "platform/base/MathUtils.h"

namespace {

constexpr TColor32 SbbWhite = 0xFFFFFFFF;
constexpr TColor32 SbbDarkFrame = 0xFF1B1B1B;
constexpr TColor32 SbbNoTransition = 0xFF7F7F7F;
// The tile number's colour, TColor $008AD9FF.
constexpr TColor32 SbbNumberColor = 0xFFFFD98A;
constexpr TColor32 SbbDragFill = 0xFFA6CAF0;
constexpr uint8_t SbbHintAlpha = 80;
constexpr int32_t SbbIconSize = 16;

// Sets a bitmap's master alpha for the life of the guard and puts 255 back, also on an exception.
class TSbbAlphaGuard {
public:
  // The earlier alpha is not remembered, so the guard suits bitmaps that rest at 255, as
  // SbbTakePicture leaves them.
  TSbbAlphaGuard(TBitmap32& Bitmap, uint8_t Alpha) : FBitmap(Bitmap) { Bitmap.SetMasterAlpha(Alpha); }
  ~TSbbAlphaGuard() { FBitmap.SetMasterAlpha(255); }
  TSbbAlphaGuard(const TSbbAlphaGuard&) = delete;
  TSbbAlphaGuard& operator=(const TSbbAlphaGuard&) = delete;

private:
  TBitmap32& FBitmap;
};

// A skin picture as the block keeps it: blended where it is drawn, merged onto a transparent
// composite so that it arrives byte for byte.
void SbbTakePicture(TBitmap32& Own, const TBitmap32& Value) {
  // The modes and the alpha are set after the copy, so they hold whatever Value had.
  Own.Assign(Value);
  Own.SetDrawMode(dmBlend);
  Own.SetCombineMode(cmMerge);
  Own.SetMasterAlpha(255);
}

// A three-piece composite of W x H: the left and right pieces fitted to their aspect at the edges
// (vertically centred), the centre stretched between them over the full height.
void SbbComposeThree(TBitmap32& Target, int32_t W, int32_t H, const TBitmap32& L, const TBitmap32& C,
                     const TBitmap32& R) {
  // A negative size becomes 0 and the method ends at the Empty test. Geometry can give a negative
  // TH when the control is lower than its margins.
  Target.SetSize(std::max(W, 0), std::max(H, 0));
  Target.SetDrawMode(dmBlend);
  Target.SetCombineMode(cmMerge);
  Target.Clear(0);
  if (Target.Empty()) return;
  const TRect all = Target.BoundsRect();
  // A missing cap counts as zero wide at its edge, so the centre then reaches that edge.
  TRect left(0, 0, 0, all.Bottom), right(all.Right, 0, all.Right, all.Bottom);
  if (!L.Empty()) {
    left = FitRectToAspect(all, L.Width(), L.Height(), 0, 2);
    Target.Draw(left, L.BoundsRect(), L);
  }
  if (!R.Empty()) {
    right = FitRectToAspect(all, R.Width(), R.Height(), 1, 2);
    Target.Draw(right, R.BoundsRect(), R);
  }
  // On a 100 x 40 target, caps of 20 x 40 end at 20 and start at 80, and the centre fills 20 to
  // 80. Caps that meet or overlap leave it out.
  if (!C.Empty() && right.Left > left.Right) Target.Draw(TRect(left.Right, 0, right.Left, all.Bottom), C.BoundsRect(), C);
}

// The left, centre and right pictures of a bar from X1 to X2 at Y: the caps at their own size, the
// centre stretched between them at its own height.
void SbbDrawBar(TBitmap32& Buffer, int32_t X1, int32_t X2, int32_t Y, const TBitmap32* L, const TBitmap32& C,
                const TBitmap32* R) {
  const int32_t lw = L && !L->Empty() ? L->Width() : 0;
  const int32_t rw = R && !R->Empty() ? R->Width() : 0;
  // A bar narrower than its caps gets no centre, and the right cap, drawn last, covers part of the
  // left one: from 10 to 30 with caps of 12, the left spans 10 to 22 and the right starts at 18.
  if (!C.Empty() && X2 - rw > X1 + lw)
    Buffer.Draw(TRect(X1 + lw, Y, X2 - rw, Y + C.Height()), C.BoundsRect(), C);
  if (lw > 0) Buffer.Draw(X1, Y, *L);
  if (rw > 0) Buffer.Draw(X2 - rw, Y, *R);
}

// All four edges count as inside.
bool SbbIn(const TPoint& P, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  return P.X >= X1 && P.X <= X2 && P.Y >= Y1 && P.Y <= Y2;
}

TRect SbbSized(int32_t X, int32_t Y, const TBitmap32& Pic) { return TRect(X, Y, X + Pic.Width(), Y + Pic.Height()); }

// The file name of a path without its folder ("/" or "\").
QString SbbFileNamePart(const QString& Path) {
  // A separator that does not occur gives -1, so the larger index is the last separator of either
  // kind, or -1 when the path has none.
  const qsizetype cut = std::max(Path.lastIndexOf(QLatin1Char('\\')), Path.lastIndexOf(QLatin1Char('/')));
  return cut >= 0 ? Path.mid(cut + 1) : Path;
}

// The strip's time scale: a piecewise-linear map from time to x, walked forward once for all tracks
// (their times come in order). Each clip gives a picture part and a transition part (or one part of
// a whole pitch in the alternative layout); a part of no time takes no time, so a time on its
// boundary maps to its start. Time beyond the last clip maps to the strip's end.
class TSbbTimeMap {
public:
  // Frames is kept by reference and its count is read here once, so the list must outlive the map
  // and stay unchanged during the walk.
  TSbbTimeMap(const TFrameList& Frames, bool Brisvane, const TStoryBoardGeometry& G)
      : FFrames(Frames), FBrisvane(Brisvane), FStartX(static_cast<float>(-G.OB)) {
    // The picture part takes the frame's border on both sides and the transition part gives it up,
    // so the two together make one pitch. With PW 160, OB 4, E 40 and LR 10 they are 168 and 52,
    // and FW is 220.
    FPictureW = static_cast<float>(G.PW + 2 * G.OB);
    FTransitionW = static_cast<float>(G.E + 2 * G.LR - 2 * G.OB);
    FPitchW = static_cast<float>(G.FW);
    FParts = FBrisvane ? Frames.Count() : 2 * Frames.Count();
    Reset();
  }
  // The x of time T; Past tells whether T lies beyond the last clip (it then maps to the end).
  float Map(int64_t T, bool& Past) {
    Past = false;
    // The walk only goes forward, so a time before the current part starts it again from the first
    // clip.
    if (T < FT0) Reset();
    while (FPart < FParts) {
      // FX0 may already have passed parts of no time, while FXAtT0 stays where the time FT0 was
      // first reached. After a 5000 ms part that ends at x 164 and a 52 wide part of no time, FX0
      // is 216, but 5000 still gives 164.
      if (T == FT0) return FXAtT0;
      const int64_t d = PartTime(FPart);
      const float w = PartWidth(FPart);
      // Returning without leaving the part lets the next, later time go on from here. In a part of
      // 5000 ms and 168 pixels that starts at x -4, time 2500 gives 80.
      if (d > 0 && T <= FT0 + d) return FX0 + static_cast<float>(static_cast<double>(T - FT0) / d) * w;
      FX0 += w;
      if (d > 0) {
        FT0 += d;
        FXAtT0 = FX0;
      }
      ++FPart;
    }
    // A time exactly at the end of the last clip is not past it.
    Past = T > FT0;
    return T == FT0 ? FXAtT0 : FX0;
  }

private:
  void Reset() {
    FPart = 0;
    FT0 = 0;
    FX0 = FXAtT0 = FStartX;
  }
  // In the alternative layout a clip's part is shortened by the transition before it: clips of
  // 5000 and 4000 ms with a 1000 ms transition between them take 5000 and 3000. Map treats a
  // result of zero or less as no time. Otherwise even parts are pictures and odd ones transitions.
  int64_t PartTime(int32_t P) const {
    if (FBrisvane) {
      const TFrame* f = FFrames.GetFrame(P);
      const TFrame* prev = P > 0 ? FFrames.GetFrame(P - 1) : nullptr;
      return int64_t{f->Duration()} - (prev ? prev->EffectDuration() : 0);
    }
    const TFrame* f = FFrames.GetFrame(P / 2);
    return P % 2 == 0 ? f->Duration() : f->EffectDuration();
  }
  float PartWidth(int32_t P) const { return FBrisvane ? FPitchW : (P % 2 == 0 ? FPictureW : FTransitionW); }

  const TFrameList& FFrames;
  bool FBrisvane;
  float FStartX;
  float FPictureW = 0, FTransitionW = 0, FPitchW = 0;
  int32_t FParts = 0;
  int32_t FPart = 0;
  int64_t FT0 = 0;
  float FX0 = 0, FXAtT0 = 0;
};

}  // namespace

// ---- Geometry ----

int32_t TStoryBoardGeometry::TileX(int64_t Index) const {
  // Taking off LR makes the first clip's picture start exactly at AW when nothing is scrolled,
  // because the picture is drawn LR to the right of the tile's edge. With FW 220, AW 30, LR 10 and
  // P 100, tile 2 is at 360. The sum is made in 64 bits and then limited.
  return SaturateToInt32(Index * FW + AW - LR - P);
}

int32_t TStoryBoardGeometry::FirstVisible() const { return std::max(P, 0) / FW; }

// The index is not limited to the clips: Paint cuts it to the last clip for the tiles, but
// compares it uncut to see whether empty tiles come into view.
int32_t TStoryBoardGeometry::LastVisible() const {
  return SaturateToInt32((static_cast<int64_t>(W) + std::max(P, 0)) / FW);
}

// A parent that is not a TTimeLineEx leaves FControl null; there are then no clips, and Paint
// stops after the background.
TStoryBoardBlock::TStoryBoardBlock(TObject* AParent)
    : TCustomBlock(AParent), HintBitmap(&FHintBitmap), FControl(dynamic_cast<TTimeLineEx*>(AParent)) {}

TStoryBoardBlock::~TStoryBoardBlock() {
  // The drag window outlives the block (it serves every view); it must not keep this block's tile.
  if (MovingMode == mmFrameFromComponent)
    if (TFormTimeLineMoving* form = FormTimeLineMovingIfAny()) {
      form->Image32.SetSize(0, 0);
      form->hide();
    }
}

// Makes one setter for each skin picture in the list. A setter just stores its copy; a composite
// built from the piece changes at the next Resize.
#define TM_STORYBOARD_PICTURE(Name, Block) \
  void TStoryBoardBlock::Set##Block(const TBitmap32& Value) { SbbTakePicture(F##Block, Value); }
TM_STORYBOARD_PICTURES(TM_STORYBOARD_PICTURE)
#undef TM_STORYBOARD_PICTURE

void TStoryBoardBlock::SetHintBitmap(const TBitmap32& Value) {
  SbbTakePicture(FHintBitmap, Value);
  // Points HintBitmap at the block's own copy again, whatever it pointed to before.
  HintBitmap = &FHintBitmap;
}

void TStoryBoardBlock::SetEffectSize(float Value) {
  // The size is a share of the control's height: 0.22 of 200 gives a transition area 44 wide. NaN,
  // infinity and negative values fall back to 0.22, while 0 is kept.
  FEffectSize = std::isfinite(Value) && Value >= 0 ? Value : 0.22f;
  Resize();
}

void TStoryBoardBlock::SetMusicBarVisible(bool Value) {
  if (Value == FMusicBarVisible) return;
  // The bar adds MS + MB to the bottom margin, which changes the tile height and with it the
  // picture width, so the composites have to be made again.
  FMusicBarVisible = Value;
  Resize();
}

TFrameList* TStoryBoardBlock::Frames() const { return FControl ? FControl->FrameListOrNull() : nullptr; }

int32_t TStoryBoardBlock::ClipCount() const {
  const TFrameList* f = Frames();
  return f ? f->Count() : 0;
}

// Derives the tile from the control's height. With H 200, T 10 and B 50, TH is 140; a panel of 20
// leaves 120 for the picture, which at 4:3 makes PW 160. With E 44 and LR 10 the pitch FW is 224.
TStoryBoardGeometry TStoryBoardBlock::Geometry() const {
  TStoryBoardGeometry g;
  if (!FControl) return g;
  const TTimeLineEx& c = *FControl;
  g.W = std::max(0, c.width());
  g.H = std::max(0, c.height());
  g.LR = std::max(0, c.StoryBoardLeftRight);
  g.T = std::max(0, c.StoryBoardTop);
  g.OB = std::max(0, c.StoryBoardOutBorder);
  g.MS = std::max(0, c.StoryboardMusicSize);
  g.MB = std::max(0, c.StoryboardMusicBorder);
  g.B = std::max(0, c.StoryBoardBottom) + (FMusicBarVisible ? g.MS + g.MB : 0);
  g.TH = g.H - g.T - g.B;
  g.PH = FFramePanL.Height();
  g.E = std::max(0, RoundToInt32Saturated(static_cast<double>(g.H) * FEffectSize));
  int32_t rx = c.StoryBoardRatioX(), ry = c.StoryBoardRatioY();
  // An unusable ratio becomes 4:3, which also keeps ry from being a zero divisor below.
  if (rx <= 0 || ry <= 0) {
    rx = 4;
    ry = 3;
  }
  // The least width of 8 holds even when the margins use up the whole height and TH - PH is
  // negative.
  g.PW = std::max(RoundToInt32Saturated(static_cast<double>(g.TH - g.PH) * rx / ry), 8);
  g.FW = std::max(SaturateToInt32(int64_t{2} * g.LR + g.PW + g.E), 1);
  g.P = c.ScrollBar ? c.ScrollBar->Position() : 0;
  g.AW = c.ArrowLeft1().Width();
  g.AW2 = c.ArrowRight1().Width();
  return g;
}

int32_t TStoryBoardBlock::GetHeigth() { return FControl ? FControl->height() : 0; }

int32_t TStoryBoardBlock::GetEmptySlotCount() const {
  const TStoryBoardGeometry g = Geometry();
  // The whole tiles that fit, less the clips, but at least one. In 1000 pixels with a pitch of 224
  // there is room for 4, so 1 clip leaves 3 slots and 6 clips still give 1.
  return std::max(g.W / g.FW - ClipCount(), 1);
}

int32_t TStoryBoardBlock::GetWidth() {
  const TStoryBoardGeometry g = Geometry();
  const int32_t n = ClipCount();
  const int32_t N = GetEmptySlotCount();
  // Leaves room for at least one empty tile after the last clip: 6 clips at a pitch of 224 give 7
  // x 224 = 1568. With few clips the control's width is the larger value and wins.
  return std::max(g.W, SaturateToInt32(int64_t{g.FW} * (int64_t{n} + std::max(N - 1, 1))));
}

TPoint TStoryBoardBlock::GetPreviewFrameSize() const {
  const TStoryBoardGeometry g = Geometry();
  return TPoint(g.PW - g.LR, g.TH - g.PH);
}

// ---- Composites ----

std::vector<uint64_t> TStoryBoardBlock::ComposedKey() const {
  // Lists what the composites depend on: the sizes used in composing them and the content
  // generation of each piece. The composites' own generations and modes are in it too, so one that
  // was altered elsewhere is composed again. A new input to Resize has to be added here, or a
  // change of it goes unnoticed.
  const TStoryBoardGeometry g = Geometry();
  std::vector<uint64_t> Key = {uint64_t(uint32_t(g.PW)), uint64_t(uint32_t(g.TH)), uint64_t(uint32_t(g.OB)),
                               uint64_t(uint32_t(g.PH)), uint64_t(uint32_t(g.E))};
  for (const TBitmap32* B : {&FFrameL, &FFrameC, &FFrameR, &FFrameSelL, &FFrameSelC, &FFrameSelR, &FFrameMoveL,
                             &FFrameMoveC, &FFrameMoveR, &FFramePanL, &FFramePanC, &FFramePanR, &FEffectL, &FEffectC,
                             &FEffectR, &FEffectSelL, &FEffectSelC, &FEffectSelR, &FEffectMoveL, &FEffectMoveC,
                             &FEffectMoveR, &FEffectPanL, &FEffectPanC, &FEffectPanR})
    Key.push_back(B->ContentGeneration());
  for (const TBitmap32* B : {&FrameNormal, &FrameSelect, &FrameMove, &FramePanel, &EffectNormal, &EffectSelect,
                             &EffectMove, &EffectPanel}) {
    Key.push_back(B->ContentGeneration());
    Key.push_back(uint64_t(B->DrawMode()) << 32 | uint64_t(B->CombineMode()));
  }
  return Key;
}

void TStoryBoardBlock::Resize() {
  // The composites depend on the sizes and the pieces alone: the same ones again are left as they are.
  if (!FComposedFrom.empty() && FComposedFrom == ComposedKey()) return;
  const TStoryBoardGeometry g = Geometry();
  SbbComposeThree(FrameNormal, g.PW + 2 * g.OB, g.TH + 2 * g.OB, FFrameL, FFrameC, FFrameR);
  SbbComposeThree(FrameSelect, g.PW + 2 * g.OB, g.TH + 2 * g.OB, FFrameSelL, FFrameSelC, FFrameSelR);
  // The hover frame is one OB larger on each side than the normal frame. PaintClip draws it
  // underneath, so its rim shows around the normal one.
  SbbComposeThree(FrameMove, g.PW + 4 * g.OB, g.TH + 4 * g.OB, FFrameMoveL, FFrameMoveC, FFrameMoveR);
  SbbComposeThree(FramePanel, g.PW, g.PH, FFramePanL, FFramePanC, FFramePanR);
  SbbComposeThree(EffectNormal, g.E + g.OB + 1, FEffectC.Height(), FEffectL, FEffectC, FEffectR);
  // Takes the height of the normal centre piece, so that the selected frame has the same size as
  // the normal one and both can be drawn at the same corner.
  SbbComposeThree(EffectSelect, g.E + g.OB + 1, FEffectC.Height(), FEffectSelL, FEffectSelC, FEffectSelR);
  SbbComposeThree(EffectMove, g.E + 3 * g.OB + 1, FEffectMoveC.Height(), FEffectMoveL, FEffectMoveC, FEffectMoveR);
  SbbComposeThree(EffectPanel, g.E, FEffectPanL.Height(), FEffectPanL, FEffectPanC, FEffectPanR);
  // Taken after the drawing, because the key holds the composites' own generations.
  FComposedFrom = ComposedKey();
}

// ---- Painting ----

TBitmap32* TStoryBoardBlock::IconBitmap(int32_t Index) {
  if (!FControl || Index < 0 || Index >= IconCount) return nullptr;
  TBitmap32& icon = FIcons[Index];
  // A converted icon is kept until the next Paint or PaintFrameForMoving, which empty the cache
  // first and so pick up the control's current icons.
  if (icon.Empty()) {
    const TPicture& pic = FControl->Icon(static_cast<TIconIndex>(Index));
    if (pic.Empty()) return nullptr;
    icon.FromImage(pic.Graphic());
    icon.SetDrawMode(dmBlend);
  }
  return &icon;
}

void TStoryBoardBlock::PaintBackground(TBitmap32& Buffer, const TStoryBoardGeometry& G) {
  Buffer.Clear(FBgColor);
  if (FBackground.Empty()) return;
  const TRect fit = FitRectToAspect(TRect(0, 0, G.W, G.H), FBackground.Width(), FBackground.Height(), 0, 2);
  const int32_t BW = fit.Width();
  if (BW <= 0 || fit.Height() <= 0) return;
  if (FBackgroundScaled.Width() != BW || FBackgroundScaled.Height() != fit.Height()) {
    FBackgroundScaled.SetSize(BW, fit.Height());
    FBackgroundScaled.Clear(0);
    FBackgroundScaled.SetCombineMode(cmMerge);
    FBackgroundScaled.Draw(FBackgroundScaled.BoundsRect(), FBackground.BoundsRect(), FBackground);
    FBackgroundScaled.SetDrawMode(dmBlend);
  }
  const int32_t P = std::max(G.P, 0);
  // Starts with the last copy that begins at or left of the view's edge, so the background scrolls
  // with the tiles. With P 500 and BW 300 the copies lie at -200, 100, 400 and so on.
  for (int64_t x = int64_t{BW} * (P / BW) - P; x < G.W; x += BW)
    Buffer.Draw(static_cast<int32_t>(x), fit.Top, FBackgroundScaled);
}

void TStoryBoardBlock::Paint(TBitmap32& Buffer) {
  if (Buffer.Empty()) return;
  Buffer.ResetClipRect();
  for (TBitmap32& icon : FIcons) icon.SetSize(0, 0);
  const TStoryBoardGeometry G = Geometry();
  PaintBackground(Buffer, G);
  TTimeLineEx* c = FControl;
  TFrameList* frames = Frames();
  if (!c || !frames) return;
  const TPoint mouse = c->FLastMouseMove;
  // Nothing lights up during a drag or within AW of either side.
  const bool hover = MovingMode == mmNone && mouse.X >= G.AW && mouse.X <= G.W - G.AW;
  const int32_t n = frames->Count();
  int32_t selected = 0;
  // Counting stops at two, as it only matters whether several clips are selected; PaintTransition
  // then marks the transitions of the selected clips as well.
  for (int32_t i = 0; i < n && selected < 2; ++i) selected += frames->GetFrame(i)->Select() ? 1 : 0;
  FMultiSelect = selected > 1;
  const int32_t first = G.FirstVisible();
  const int32_t last = std::min(G.LastVisible(), n - 1);
  // Filled anew with the painted tiles alone, so entry 0 is the first visible tile and the clip's
  // number has to be read from Index.
  c->CurrentFrames.clear();
  TFont font(c->font());
  for (int32_t i = first; i <= last; ++i) {
    const int32_t x = G.TileX(i);
    TFrameImageInfo info;
    info.Index = i;
    PaintTransition(Buffer, G, i, x, hover, mouse, info.EffectRect, info.EffectTimeRect);
    PaintClip(Buffer, G, i, x + G.LR, G.T, hover, mouse, info);
    c->CurrentFrames.push_back(info);
  }
  // The drop marks go over all tiles, so that the next tile's frame never hides a mark after a tile.
  for (const TFrameImageInfo& info : c->CurrentFrames) PaintDragMarks(Buffer, G, G.TileX(info.Index), info.EffectRect);
  // Stays at -1 when no add tile is painted; PaintPlaceholders sets it otherwise.
  c->AddFrameRect = TRect(-1, -1, -1, -1);
  // Empty tiles can come into view once the last clip is reached. Without clips the test compares
  // with -1 and holds.
  if (G.LastVisible() >= n - 1) PaintPlaceholders(Buffer, G);
  // The dark strip along the bottom, under the music bar and the scroll bar.
  Buffer.FillRectS(c->ScrollMinMarginsLeft - 88, G.H - 31, G.W + 1, G.H + 1, StripFill);
  Buffer.FrameRectS(c->ScrollMinMarginsLeft - 88, G.H - 31, G.W + 1, G.H + 1, StripFrame);
  FTrackAddButtonRect = TRect(-1, -1, -1, -1);
  if (FMusicBarVisible) {
    // Must come before the painting, which reads the PaintX, PaintW and IsFullShow written here.
    LayoutMusicBar();
    PaintMusicBar(Buffer, G, G.T + G.TH + G.MB, hover, mouse);
  }
  // Tiles and track titles leave their own fonts in the buffer, so the control's font is put back.
  Buffer.SetFont(font);
}

namespace {
// The transition picture's rectangle of the tile at X: the largest 65:50 rectangle centred in the
// transition area, moved up by half the transition panel's height.
TRect SbbTransitionRect(const TStoryBoardGeometry& G, int32_t X, int32_t PanelHeight) {
  // The panel hangs directly below the picture, so moving up by half its height centres the two
  // together. An area 44 wide and 140 high gives a picture of about 44 x 34, and a panel of 16
  // moves it up by 8.
  const int32_t left = X + G.PW + 2 * G.LR;
  TRect R = FitRectToAspect(TRect(left, G.T, left + G.E, G.T + std::max(G.TH, 0)), 65, 50, 2, 2);
  R.Top -= PanelHeight / 2;
  R.Bottom -= PanelHeight / 2;
  return R;
}
}  // namespace

void TStoryBoardBlock::PaintTransition(TBitmap32& Buffer, const TStoryBoardGeometry& G, int32_t Index, int32_t X,
                                       bool Hover, const TPoint& Mouse, TRect& EffectRect, TRect& TimeRect) {
  TFrame* clip = Frames()->GetFrame(Index);
  const TRect R = SbbTransitionRect(G, X, FEffectPanL.Height());
  const int32_t fx = R.Left - G.OB / 2 - 1, fy = R.Top - G.OB / 2 - 1;
  // Marked when the transition itself is selected, or when its clip is one of several selected.
  if (clip->SelectEffect() || (FMultiSelect && clip->Select())) {
    Buffer.Draw(fx, fy, EffectSelect);
  } else {
    // The hover area is wider than the picture. Its left edge is excluded because PaintClip counts
    // that column as the clip's, so a clip and its transition never light up together.
    if (Hover && Mouse.X > X + G.LR + G.PW && Mouse.X <= X + 2 * G.LR + G.PW + G.E && Mouse.Y >= G.T &&
        Mouse.Y <= G.T + G.TH) {
      // EffectMove is 2 * OB wider than EffectNormal and so starts further out: with OB 4 it is 6
      // to the left of the picture, against 3 for the normal frame.
      const int32_t d = RoundToInt32Saturated(1.5 * G.OB);
      Buffer.Draw(R.Left - d, R.Top - d, EffectMove);
    }
    Buffer.Draw(fx, fy, EffectNormal);
  }
  TBitmap32* pic = FControl->GetEffectBitmap(clip->EffectGroup(), clip->EffectIndex());
  if (pic && !pic->Empty())
    Buffer.Draw(R, pic->BoundsRect(), *pic);
  else
    Buffer.FillRectS(R, SbbNoTransition);
  if (clip->EffectIconShow && !FIconOnEffects.Empty())
    Buffer.Draw(R.Left + (R.Width() - FIconOnEffects.Width()) / 2, R.Top + (R.Height() - FIconOnEffects.Height()) / 2,
                FIconOnEffects);
  Buffer.FrameRectS(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 2, SbbDarkFrame);
  Buffer.Draw(R.Left, R.Bottom, EffectPanel);
  EffectRect = R;
  TimeRect = SbbSized(R.Left, R.Bottom, EffectPanel);
  TFont font(FControl->font());
  font.setBold(false);
  Buffer.SetFont(font);
  DrawTextVCentered(Buffer, TimeRect, TsDurationSpinEdit::DurationToStr(clip->EffectDuration()), 2, SbbWhite);
}

// Draws the clip at any Left and Top, so that Paint and PaintFrameForMoving can share it. The
// frame reaches OB beyond that corner, and the panel takes the lowest PH of the height TH. Info
// receives the rectangles as they were drawn.
void TStoryBoardBlock::PaintClip(TBitmap32& Buffer, const TStoryBoardGeometry& G, int32_t Index, int32_t Left,
                                 int32_t Top, bool Hover, const TPoint& Mouse, TFrameImageInfo& Info) {
  TFrame* clip = Frames()->GetFrame(Index);
  const int32_t OB = G.OB;
  // A clip whose transition is selected is drawn unselected, so that the mark is on one of the
  // two.
  if (clip->Select() && !clip->SelectEffect()) {
    Buffer.Draw(Left - OB, Top - OB, FrameSelect);
  } else {
    if (Hover && SbbIn(Mouse, Left, Top, Left + G.PW, Top + G.TH)) Buffer.Draw(Left - 2 * OB, Top - 2 * OB, FrameMove);
    Buffer.Draw(Left - OB, Top - OB, FrameNormal);
  }
  const TRect pic(Left, Top, Left + G.PW, Top + G.TH - G.PH);
  if (clip->Bitmap32 && !clip->Bitmap32->Empty()) {
    try {
      Buffer.Draw(pic, clip->Bitmap32->BoundsRect(), *clip->Bitmap32);
    } catch (const std::exception&) {
      // A picture that cannot be drawn leaves the tile without it.
    }
  }
  Buffer.FrameRectS(pic.Left - 1, pic.Top - 1, pic.Right + 1, pic.Bottom + 2, SbbDarkFrame);
  const int32_t panelTop = pic.Bottom, panelBottom = Top + G.TH;
  Buffer.Draw(Left, panelTop, FramePanel);
  // Status icons, right to left along the picture's top, in rows of 18 pixels.
  int32_t ix = pic.Right - 4 - SbbIconSize, iy = pic.Top + 4;
  // Keeps the first icon on the top row even where the picture is too narrow for it. In a picture
  // from 10 to 100 the icons lie at 80, 60, 40 and 20; the next would be at 0, left of the limit
  // 14, so it starts a new row at 80.
  bool rowStart = true;
  for (int32_t k = 0; k < IconCount; ++k) {
    if (!clip->IconsVisible[static_cast<size_t>(k)]) continue;
    if (!rowStart && ix < pic.Left + 4) {
      ix = pic.Right - 4 - SbbIconSize;
      iy += 18;
    }
    if (TBitmap32* icon = IconBitmap(k)) Buffer.Draw(TRect(ix, iy, ix + SbbIconSize, iy + SbbIconSize), icon->BoundsRect(), *icon);
    // An icon that is not visible takes no place, but a visible one without a picture still leaves
    // its gap.
    ix -= 20;
    rowStart = false;
  }
  // Star and text buttons.
  const int32_t starLeft = std::min(Left + FFramePanL.Width() - 12, Left + FramePanel.Width() / 2 - FStarOn.Width());
  const TRect star(starLeft, panelTop + (G.PH - FStarNormal.Height()) / 2, starLeft + FStarNormal.Width(),
                   panelTop + (G.PH - FStarNormal.Height()) / 2 + FStarNormal.Height());
  const int32_t textLeft = star.Right + 1;
  const TRect text(textLeft, panelTop + (G.PH - FTextNormal.Height()) / 2, textLeft + FTextNormal.Width(),
                   panelTop + (G.PH - FTextNormal.Height()) / 2 + FTextNormal.Height());
  // Clicked is a state of the whole control, not of one clip; the pointer test confines the
  // pressed picture to the button under the mouse.
  const auto button = [&](const TRect& R, bool On, bool Clicked, const TBitmap32& Normal, const TBitmap32& OnPic,
                          const TBitmap32& NormalMove, const TBitmap32& OnMove, const TBitmap32& NormalDown,
                          const TBitmap32& OnDown) {
    const TBitmap32* shown = On ? &OnPic : &Normal;
    if (Hover && R.Contains(Mouse)) shown = Clicked ? (On ? &OnDown : &NormalDown) : (On ? &OnMove : &NormalMove);
    if (!shown->Empty()) Buffer.Draw(R.Left, R.Top, *shown);
  };
  button(star, clip->StarEnabled, FControl->ClickStar, FStarNormal, FStarOn, FStarNormalMove, FStarOnMove,
         FStarNormalDown, FStarOnDown);
  button(text, clip->TextEnabled, FControl->ClickText, FTextNormal, FTextOn, FTextNormalMove, FTextOnMove,
         FTextNormalDown, FTextOnDown);
  // Texts.
  TFont font(FControl->font());
  font.setBold(false);
  Buffer.SetFont(font);
  // Starts no further left than the text button's end, so the duration does not run under the
  // button.
  const TRect timeRect(std::max(text.Right, pic.Right + 12 - FFramePanR.Width()), panelTop, pic.Right - 4, panelBottom);
  DrawTextVCentered(Buffer, timeRect, TsDurationSpinEdit::DurationToStr(clip->Duration()), 1, SbbWhite);
  font.setBold(true);
  Buffer.SetFont(font);
  const TRect indexRect(pic.Left, panelTop, star.Left, panelBottom);
  DrawTextVCentered(Buffer, indexRect, QString::number(int64_t{Index} + 1), 2, SbbNumberColor);
  Info.FrameRect = pic;
  Info.FrameIndexRect = indexRect;
  Info.FrameTimeRect = timeRect;
  Info.FrameStarButtonRect = star;
  Info.FrameTextButtonRect = text;
}

void TStoryBoardBlock::PaintDragMarks(TBitmap32& Buffer, const TStoryBoardGeometry& G, int32_t X,
                                      const TRect& EffectRect) {
  if (MovingMode == mmNone || MovingPos.Y < 0 || MovingPos.Y > FControl->height()) return;
  // 64-bit copies keep the sums below from overflowing for tiles or pointers far outside the view;
  // the results are limited again before drawing.
  const int64_t M = MovingPos.X, x = X, FW = G.FW, T = G.T, LR = G.LR;
  switch (MovingMode) {
    case mmFrameFromComponent:
    case mmFrame: {
      const int32_t top = G.T - G.T / 2, bottom = G.T + G.TH + G.T / 2;
      int64_t end = INT64_MIN;
      // The left half of a tile marks the place before it and the rest the place after it; where
      // the ranges overlap, the first test wins. With x 0, FW 224 and LR 10, M 100 puts the bar at
      // 3 to 5 and M 150 at 227 to 229. The second is also the next tile's place before, so the
      // bar stays put when the pointer crosses the boundary.
      if (M >= x && M <= x + FW / 2)
        end = x + LR / 2;
      else if (M > x + FW / 3 && M <= x + FW)
        end = x + FW + LR / 2;
      if (end != INT64_MIN) Buffer.FillRectS(SaturateToInt32(end - 2), top, SaturateToInt32(end), bottom, SbbWhite);
      break;
    }
    case mmFrameWithBorder:
      if (M >= x && M <= x + FW) {
        const TRect outer(SaturateToInt32(x + LR / 2), static_cast<int32_t>(T - T / 3),
                          SaturateToInt32(x + LR + LR / 2 + G.PW), G.T + G.TH + G.T / 3);
        Buffer.FrameRectS(outer, SbbWhite);
        Buffer.FrameRectS(outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1, SbbWhite);
      }
      break;
    case mmEffect:
      if (M >= x && M < x + FW) {
        // EffectRect covers the picture alone, so the panel's height is added to outline both.
        const TRect inner(EffectRect.Left - G.OB, EffectRect.Top - G.OB, EffectRect.Right + G.OB,
                          EffectRect.Bottom + EffectPanel.Height() + G.OB);
        Buffer.FrameRectS(inner, SbbWhite);
        Buffer.FrameRectS(inner.Left - 1, inner.Top - 1, inner.Right + 1, inner.Bottom + 1, SbbWhite);
      }
      break;
    default:
      break;
  }
}

void TStoryBoardBlock::PaintPlaceholders(TBitmap32& Buffer, const TStoryBoardGeometry& G) {
  const int32_t n = ClipCount();
  const int32_t N = GetEmptySlotCount();
  // The empty tiles use the same composites as the real ones, only fainter. The guards put 255
  // back on every way out; otherwise the clips of the next Paint would be faded too.
  const TSbbAlphaGuard effectAlpha(EffectNormal, 40);
  const TSbbAlphaGuard frameAlpha(FrameNormal, 140);
  // Goes one tile beyond the slot count to fill a partly visible tile at the right edge; the break
  // ends the loop earlier when the view is full.
  for (int32_t j = 0; j <= N; ++j) {
    const int32_t x = G.TileX(int64_t{n} + j);
    if (x > G.W) break;
    const TRect R = SbbTransitionRect(G, x, FEffectPanL.Height());
    Buffer.Draw(R.Left - G.OB / 2 - 1, R.Top - G.OB / 2 - 1, EffectNormal);
    FrameNormal.SetMasterAlpha(j == 0 ? 140 : 40);
    Buffer.Draw(x + G.LR - G.OB, G.T - G.OB, FrameNormal);
    // The first empty tile is the one for adding clips. Without a hint picture AddFrameRect keeps
    // the -1 values that Paint gave it.
    if (j != 0 || !HintBitmap || HintBitmap->Empty()) continue;
    const TRect tile(x + G.LR, G.T, x + G.LR + G.PW, G.T + G.TH);
    FControl->AddFrameRect = tile;
    const TBitmap32* hint = HintBitmap;
    // A hint larger than the tile in either direction gives way to the small one, or to none if
    // there is no small one.
    if (hint->Width() > tile.Width() || hint->Height() > tile.Height()) hint = FHintMiniBitmap.Empty() ? nullptr : &FHintMiniBitmap;
    if (hint)
      Buffer.Draw(tile.Left + (tile.Width() - hint->Width()) / 2, tile.Top + (tile.Height() - hint->Height()) / 2, *hint);
  }
}

// ---- Music bar ----

void TStoryBoardBlock::LayoutMusicBar() {
  TFrameList* frames = Frames();
  // Without clips the tracks keep their old places, which PaintMusicBar does not read in that
  // case.
  if (!FControl || !frames || frames->Count() == 0) return;
  // One walk over the clips and the tracks together: the map only goes as far as the music.
  TSbbTimeMap map(*frames, FControl->BrisvaneMode, Geometry());
  TTrackList& tracks = *FControl->TrackList;
  int64_t end = 0;
  bool past = false;
  for (int32_t k = 0; k < tracks.Count(); ++k) {
    TMusicTrack* t = tracks.GetTrack(k);
    // Tracks follow one another, each after its own silence: a 10000 ms track and then one with
    // 2000 ms of silence makes the second start at 12000.
    const int64_t start = end + t->SilenceDuration;
    // The shorter of the cut range and the track's duration counts, and a reversed cut gives 0, so
    // the times handed to the map do not run backwards within a track.
    const int64_t length = std::max<int64_t>(0, std::min(t->CutEnd - t->CutBegin, t->Duration));
    end = start + length;
    const float x1 = map.Map(start, past);
    const float x2 = map.Map(end, past);
    // PaintX is a place on the unscrolled strip; PaintMusicBar adds AW and takes off P.
    t->PaintX = x1;
    t->PaintW = static_cast<double>(x2) - static_cast<double>(x1);
    // The second Map call has overwritten past, so this tells whether the track's end still lies
    // within the clips.
    t->IsFullShow = !past;
  }
}

void TStoryBoardBlock::PaintMusicBar(TBitmap32& Buffer, const TStoryBoardGeometry& G, int32_t Y, bool,
                                     const TPoint& Mouse) {
  TTimeLineEx& c = *FControl;
  TTrackList& tracks = *c.TrackList;
  const int32_t clips = ClipCount();
  const int32_t py = Y + (G.MS - FTrackCenter.Height()) / 2;
  const bool overBar = Mouse.Y >= Y && Mouse.Y < Y + G.MS;
  if (tracks.Count() == 0 || clips == 0) {
    const int32_t x1 = G.AW - 4;
    // The bar ends at the scroll bar's right edge, but not beyond the view: with W 1000 and an
    // edge at 960, x2 is 960.
    const int32_t x2 = G.W - std::max(0, G.W - (c.ScrollBar->x() + c.ScrollBar->width()));
    const bool lit = overBar && Mouse.X >= x1 && Mouse.X < x2 && clips > 0 && MovingMode == mmNone;
    if (lit) {
      SbbDrawBar(Buffer, x1, x2, py, &FTrackLeftMove, FTrackCenterMove, &FTrackRightMove);
    } else {
      const TSbbAlphaGuard a1(FTrackLeft, SbbHintAlpha), a2(FTrackCenter, SbbHintAlpha), a3(FTrackRight, SbbHintAlpha);
      SbbDrawBar(Buffer, x1, x2, py, &FTrackLeft, FTrackCenter, &FTrackRight);
    }
    if (clips > 0 && !c.HintMusic.isEmpty()) {
      TFont font(QFont(QStringLiteral("Arial"), 9));
      font.setBold(true);
      Buffer.SetFont(font);
      const int32_t tw = Buffer.TextWidth(c.HintMusic);
      const int32_t tx = x1 + (x2 - x1 - tw) / 2;
      DrawTextVCentered(Buffer, TRect(tx, Y, tx + tw, Y + G.MS), c.HintMusic, 0, SbbWhite);
      if (!FTracksIcon.Empty())
        Buffer.Draw(tx - 8 - FTracksIcon.Width(), Y + (G.MS - FTracksIcon.Height()) / 2, FTracksIcon);
    }
    return;
  }
  // Skips the tracks that end left of the view.
  int32_t k = 0;
  while (k < tracks.Count() && !(tracks.GetTrack(k)->PaintX + tracks.GetTrack(k)->PaintW + G.AW > G.P)) ++k;
  // All the music is scrolled out to the left, so a faint bar fills the whole width.
  if (k >= tracks.Count()) {
    const TSbbAlphaGuard a1(FTrackCenter, SbbHintAlpha), a2(FTrackEnd2, SbbHintAlpha);
    SbbDrawBar(Buffer, 0, G.W, py, nullptr, FTrackCenter, &FTrackEnd2);
    return;
  }
  TFont font(QFont(QStringLiteral("Arial"), 9));
  font.setBold(true);
  Buffer.SetFont(font);
  double x = G.AW + tracks.GetTrack(k)->PaintX - G.P;
  const TMusicTrack* lastDrawn = nullptr;
  for (; k < tracks.Count(); ++k) {
    const TMusicTrack* t = tracks.GetTrack(k);
    const TMusicTrack* next = tracks.GetTrack(k + 1);
    // x stays a double and both edges are rounded from it, so rounding errors do not add up from
    // track to track.
    const int32_t L = RoundToInt32Saturated(x), R = RoundToInt32Saturated(x + t->PaintW);
    // A track without silence before it gets the flat centre picture as its left piece, and the
    // track before it ends in the split picture. The last track also ends in the split picture, as
    // the rest of the bar adjoins it.
    const bool follows = k > 0 && t->SilenceDuration < 1;
    const bool nextFollows = !next || next->SilenceDuration < 1;
    const bool over = overBar && Mouse.X >= L && Mouse.X < R;
    const bool sel = t->Select();
    const TBitmap32& left = follows ? (sel ? FTrackCenterDown : over ? FTrackCenterMove : FTrackCenter)
                                    : (sel ? FTrackLeftDown : over ? FTrackLeftMove : FTrackLeft);
    const TBitmap32& mid = sel ? FTrackCenterDown : over ? FTrackCenterMove : FTrackCenter;
    const TBitmap32& right = nextFollows ? (sel ? FTrackSplitDown : over ? FTrackSplitMove : FTrackSplit)
                                         : (sel ? FTrackRightDown : over ? FTrackRightMove : FTrackRight);
    SbbDrawBar(Buffer, L, R, py, &left, mid, &right);
    // The title, fitted to the segment.
    const int32_t segR = R - 2, segW = segR - L;
    const QString title = TrackTitle(Buffer, *t, segW);
    const int32_t tw = Buffer.TextWidth(title);
    int32_t tx = 0;
    // A title that leaves less than 80 pixels is centred in the whole segment. Otherwise it is
    // centred in the visible part with 40 kept free at the segment's ends: L -200, segR 498 and a
    // title of 100 in a wide buffer give lo 0, hi 456 and tx 178.
    if (tw > segW - 80) {
      tx = L + (segW - tw) / 2;
    } else {
      const int32_t lo = std::max(L + 40, 0);
      const int32_t hi = std::max(std::min(segR - 2 - 40, Buffer.Width()), lo + tw);
      tx = lo + (hi - lo - tw) / 2;
      // Lets the title leave the view together with its segment: with L -200, segR 100 and a title
      // of 100, tx goes from 0 to -42.
      if (L < 0 && tx + tw > segR - 2 - 40) tx = segR - 2 - 40 - tw;
    }
    DrawTextVCentered(Buffer, TRect(tx, Y, tx + tw, Y + G.MS), title, 0, sel ? 0xFF000000 : SbbWhite);
    lastDrawn = t;
    // The distance between the two starts includes the silence before the next track.
    x += next ? next->PaintX - t->PaintX : t->PaintW;
    // Tracks after one that is not fully shown begin beyond the last clip.
    if (x > Buffer.Width() || !t->IsFullShow) break;
  }
  const int32_t rx = RoundToInt32Saturated(x);
  if (rx >= Buffer.Width() || !lastDrawn) return;
  int32_t restLeft = rx;
  // FTrackEnd1 closes music that runs on past the clips, and the faint rest of the bar begins
  // after it.
  if (!lastDrawn->IsFullShow && !FTrackEnd1.Empty()) {
    Buffer.Draw(rx, py, FTrackEnd1);
    restLeft += FTrackEnd1.Width();
  }
  {
    const TSbbAlphaGuard a1(FTrackCenter, SbbHintAlpha), a2(FTrackEnd2, SbbHintAlpha);
    SbbDrawBar(Buffer, restLeft, G.W, py, nullptr, FTrackCenter, &FTrackEnd2);
  }
  // A fully shown track gets here only as the last of the list, because the loop otherwise leaves
  // with x beyond the buffer and the method has returned. In the other cases the button's
  // rectangle keeps the -1 values from Paint.
  if (lastDrawn->IsFullShow && !FTrackAdd.Empty()) {
    const TRect r = SbbSized(rx, Y + (G.MS - FTrackAdd.Height()) / 2, FTrackAdd);
    const bool overButton = r.Contains(Mouse);
    // A missing pressed picture falls back to the hover one, and a missing hover picture to the
    // plain one.
    const TBitmap32& b = overButton ? (c.IsMouseDown() && !FTrackAddDown.Empty() ? FTrackAddDown
                                       : !FTrackAddMove.Empty()                  ? FTrackAddMove
                                                                                 : FTrackAdd)
                                    : FTrackAdd;
    Buffer.Draw(r.Left, r.Top, b);
    FTrackAddButtonRect = r;
  }
}

QString TStoryBoardBlock::TrackTitle(const TBitmap32& Bitmap, const TMusicTrack& Track, int32_t SegmentWidth) {
  QString title = Track.Title.isEmpty() ? SbbFileNamePart(Track.FileName) : Track.Title;
  if (Bitmap.TextWidth(title) <= SegmentWidth - 4) return title;
  while (title.size() > 4 && Bitmap.TextWidth(title + QStringLiteral("...")) > SegmentWidth - 8) title.chop(1);
  // Trimming removes a blank left before the dots. Shortening stops at four characters, so in a
  // very narrow segment the result can still be wider than SegmentWidth.
  return title.trimmed() + QStringLiteral("...");
}

// ---- The dragged tile ----

void TStoryBoardBlock::PaintFrameForMoving(int32_t Index, TBitmap32& Bitmap) {
  TFrameList* frames = Frames();
  // Without such a clip Bitmap is left as it was.
  if (!frames || !frames->GetFrame(Index)) return;
  const TStoryBoardGeometry G = Geometry();
  // FrameSelect is the tile plus OB on each side, so it holds the clip with its frame but not the
  // transition.
  Bitmap.SetSize(FrameSelect.Width(), FrameSelect.Height());
  Bitmap.Clear(SbbDragFill);
  TFrameImageInfo info;
  try {
    // PaintClip draws the frame at (0, 0), the picture's corner being (OB, OB).
    for (TBitmap32& icon : FIcons) icon.SetSize(0, 0);
    // With hover off, neither the hover frame nor a lit button gets into the drag picture; info is
    // needed for the call and then dropped.
    PaintClip(Bitmap, G, Index, G.OB, G.OB, false, TPoint(-1, -1), info);
  } catch (const std::exception&) {
    // A tile that cannot be drawn drags as far as it got.
  }
}
