/*
 * Places the clips of a frame list side by side on the timeline, finds what lies under a point,
 * and paints the boxes, transition tiles, drop marker and drag picture. UpdateVisibleSlides turns
 * the list, the zoom and the scroll position into the VisibleSlides entries in client pixels. The
 * hit tests, the magnet and the painting read these entries, so they must be rebuilt first
 * whenever one of the three changes. LayoutBox computes the parts of a box for both EntrySteps and
 * PaintSlide, which keeps the icon buttons where they are drawn. FLastHitTestInfo carries the
 * pressed part from the pointer handling into the painting, the volume points and
 * PrepareMovingPicture.
 */
#include "engine/timeline/TimeLineBlockSlides.h"

#include <QCursor>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageScrollBar.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Picture.h"

namespace {

// The lane is this high; the bottom SlidesSoundStrip pixels of a box are its sound strip.
constexpr int32_t SlidesLaneHeight = 98;
constexpr int32_t SlidesSoundStrip = 27;
// The widest half of a transition tile before it is fitted to the tile picture.
constexpr int32_t SlidesTileHalf = 23;
// Content is drawn from this x; the header column lies left of it.
constexpr int32_t SlidesContentLeft = 91;
// The magnet reaches this far.
constexpr int32_t SlidesMagnetPixels = 14;

// Pixel positions are held within +-2^29, so that the width of any rectangle of the lane (and a few
// pixels added to its edges) still fits into 32 bits: 600 hours at the highest zoom are 6.5 x 10^9 px.
constexpr int32_t SlidesPixelLimit = 1 << 29;

// The argument is 64 bits wide so that callers can add an offset to a coordinate first and have
// the sum limited before it is narrowed.
int32_t SlidesClampPx(int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, -SlidesPixelLimit, SlidesPixelLimit)); }

// Nearest integer with halves to even, held within the pixel limit; no number gives 0.
int32_t SlidesRound32(double V) {
  // NaN has to go first: the two limit tests are both false for it, and casting it to an integer
  // is undefined.
  if (std::isnan(V)) return 0;
  if (V >= SlidesPixelLimit) return SlidesPixelLimit;
  if (V <= -SlidesPixelLimit) return -SlidesPixelLimit;
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int32_t>(std::nearbyint(V));
}

int64_t SlidesRound64(double V) {
  if (std::isnan(V)) return 0;
  // 9.2e18 lies just below 2^63, so the cast below cannot overflow. The saturated value is a
  // quarter of the 64-bit range, which leaves callers room to add scroll, header and margins to
  // it.
  if (V >= 9.2e18) return INT64_MAX / 4;
  if (V <= -9.2e18) return INT64_MIN / 4;
  return static_cast<int64_t>(std::nearbyint(V));
}

// Half-open: the right and bottom edges are outside, so a point on the border of two adjacent
// boxes belongs to the right one, and an empty rectangle holds no point.
bool SlidesIn(const TRect& R, int32_t X, int32_t Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }
// Both edges count here, unlike SlidesIn, so a box 0 pixels wide can still be found at its x and a
// shared border belongs to both neighbours.
bool SlidesSpans(const TRect& R, int32_t X) { return X >= R.Left && X <= R.Right; }

// Half the widest transition tile: half the transition's overlap (Overlap pixels) and a sixth of
// the shorter neighbouring box (Shorter pixels).
int64_t TileHalfLimit(double Overlap, int32_t Shorter) {
  // An overlap of 60 pixels beside a shorter box of 120 gives min(30, 20) = 20. A negative overlap
  // or width counts as 0.
  return std::min<int64_t>(SlidesRound64(std::max(Overlap, 0.0) / 2), std::max(Shorter, 0) / 6);
}

TRect SlidesOffset(const TRect& R, int32_t Dx, int32_t Dy) {
  return TRect(R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy);
}

// Where the hot border's mark before the box of the clip at Index (drawn in R) begins.
int32_t SlidesMarkLeft(const TRect& R, int32_t Index) { return R.Left + (Index == 0 ? 5 : 4) - 6; }

// Draws a 16 x 16 icon stretched into Square; a pressed button's icon with its green and blue
// lowered by 20.
void SlidesDrawIcon(TBitmap32& Buffer, const TRect& Square, const TBitmap32& Icon, bool Pressed) {
  // PaintSlide passes true for the button under the pointer, whether or not a mouse button is
  // held.
  if (!Pressed) {
    Buffer.Draw(Square, Icon.BoundsRect(), Icon);
    return;
  }
  // The tint goes onto a copy because Icon is the cached bitmap that the other boxes of the same
  // paint draw from.
  TBitmap32 tinted;
  tinted.Assign(Icon);
  SubtractChannels(tinted, ChannelGreen | ChannelBlue, 20);
  Buffer.Draw(Square, tinted.BoundsRect(), tinted);
}

}  // namespace

// Where the parts of one clip box lie (the steps of the box drawing, shared with the hit test).
struct TTimeLineLayerSlides::TBoxLayout {
  TRect Box;    // the narrowed box, its left raised to the content's left
  int32_t MarkLeft = 0;  // where the border mark is drawn
  TRect Inner;  // the inner area after the border mark (I)
  // Width of the arrow picture at either end of the inner area, or 2 when the box is too narrow
  // for the arrows.
  int32_t E = 2;
  bool HasThumb = false;
  TRect Thumb;       // the area the thumbnails fill (T)
  TRect ThumbRect;   // the first fitted thumbnail, one pixel up (Q)
  bool HasIcons = false;
  TRect IconArea;    // the thumbnail rectangle with its right limited (icons clip to it)
  // Indexed by icon, with edges in the coordinates of the box passed to LayoutBox.
  std::array<TRect, IconCount> IconSquares{};  // drawn squares of the shown icons (empty otherwise)
  // Width the thumbnail takes up; the file name starts this far to the right, and at 0 when there
  // is no thumbnail.
  int32_t NameOffset = 0;  // wQ
};

TTimeLineLayerSlides::TTimeLineLayerSlides(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {
  SetHeight(SlidesLaneHeight);
}

TTimeLineLayerSlides::~TTimeLineLayerSlides() = default;

TFrameList* TTimeLineLayerSlides::Slides() const { return Control() ? Control()->FrameListOrNull() : nullptr; }

// ---- Lengths and layout ----

double TTimeLineLayerSlides::ReadSpeed(TFrame& Frame) const {
  // This writes to the clip: a stored speed of 0 becomes 1 for good, so even laying out or
  // painting may change the frame. The lengths are divided by the result.
  if (Frame.Speed() == 0.0f) Frame.SetSpeed(1.0f);
  return EffectiveSpeed(Frame.Speed());
}

// A clip's length on the lane: its playing time less half of the transition at each end, so that
// neighbours meet in the middle of their overlap. With 5000 ms at an effective speed of 2, 1000 ms
// of transition before and 600 ms after, it is 2500 - 500 - 300 = 1700 ms. A single clip loses
// nothing, and the last one keeps its own transition's half.
double TTimeLineLayerSlides::DrawnLengthMs(const TFrameList& Frames, int32_t I) const {
  TFrame& f = *Frames.GetFrame(I);
  double d = f.Duration() / ReadSpeed(f);
  const int32_t n = Frames.Count();
  if (n > 1) {
    if (I > 0) d -= Frames.GetFrame(I - 1)->EffectDuration() / 2.0;
    if (I < n - 1) d -= f.EffectDuration() / 2.0;
  }
  return d;
}

void TTimeLineLayerSlides::MarkersOf(int32_t Index, const TFrame& Frame, const TRect& Area, int32_t BoxLeft,
                                     int32_t BoxRight, TArraySoundMarkerInfo& out) const {
  out.clear();
  const TVolumeMapControl* map = Frame.VolumeMapControl.get();
  if (!map || map->Count() == 0) return;
  // While a trim of this clip shortens it, the points keep the mapping taken at the press.
  const bool pressed = MDown && FLastHitTestInfo.SlideIndex == Index;
  // Keeping the old mapping lets the points stand still under the pointer while the edge moves
  // inwards. When the edge moves outwards the current cuts are used again.
  const bool keep = pressed && ((FLastHitTestInfo.IsSeparatorLeft && Frame.CutLeft() > FBeginCutLeftSlide) ||
                                (FLastHitTestInfo.IsSeparatorRight && Frame.CutRight() < FBeginCutRightSlide));
  const double from = keep ? FBeginCutLeftSlide : Frame.CutLeft();
  const double span = keep ? static_cast<double>(FBeginCutRightSlide) - FBeginCutLeftSlide
                           : static_cast<double>(Frame.CutRight()) - Frame.CutLeft();
  const double width = keep ? FBeginCutWidthSlide : static_cast<double>(Area.Right) - Area.Left;
  // The usable height for volumes: a strip of 27 pixels gives Round(21.6) - 4 = 18.
  const double level = SlidesRound32((Area.Bottom - Area.Top) / 100.0 * 80) - 4;
  const std::vector<TVolumePoint>& points = map->Points();
  out.reserve(points.size());
  for (int32_t k = 0; k < static_cast<int32_t>(points.size()); ++k) {
    const TVolumePoint& p = points[static_cast<size_t>(k)];
    TSoundMarkerInfo m;
    m.IndexTrack = Index;
    m.IndexMarker = k;
    // Equal cuts leave no source range: the points lie at the left edge.
    m.P.X = span != 0 ? SlidesRound32(Area.Left + (p.Time - from) / span * width) : Area.Left;
    // With a level of 18, volume 0 lies 3 pixels above the strip's bottom, 50 lies 12 above and
    // 100 lies 21 above.
    m.P.Y = SlidesRound32((Area.Bottom - 3) - p.Volume / 100.0 * level);
    out.push_back(m);
  }
  // Only the nearest point outside the box on each side is pulled onto its edge.
  const int32_t n = static_cast<int32_t>(out.size());
  // The scan expects the points to run from left to right, and k ends at the first one that is not
  // left of the box.
  int32_t k = 0;
  while (k < n && out[static_cast<size_t>(k)].P.X < BoxLeft) ++k;
  // Pulling the outer point onto the edge lets the line start at the border with that point's
  // volume. A point exactly on the edge already does this, so nothing is moved then.
  if (k > 0 && (k == n || out[static_cast<size_t>(k)].P.X > BoxLeft)) out[static_cast<size_t>(k - 1)].P.X = BoxLeft;
  k = n - 1;
  while (k >= 0 && out[static_cast<size_t>(k)].P.X > BoxRight) --k;
  // The same on the right. If all the points lie beyond the right edge, k is -1 and the first
  // point is the one pulled in.
  if (k < n - 1 && (k < 0 || out[static_cast<size_t>(k)].P.X < BoxRight))
    out[static_cast<size_t>(k + 1)].P.X = BoxRight;
}

void TTimeLineLayerSlides::UpdateVisibleSlides() {
  // Entries are rebuilt in place, so that their point arrays keep their memory from one call to the
  // next (the lane is laid out again on every scroll step and drag move).
  size_t used = 0;
  // The destructor cuts off the entries not refilled in this call on every way out, so a lane
  // without a frame list ends with no entries rather than stale ones.
  struct TTrim {
    TSlideDrawInfoDynArray& Entries;
    size_t& Used;
    ~TTrim() { Entries.resize(Used); }
  } trim{VisibleSlides, used};
  TFrameList* frames = Slides();
  if (!frames) return;
  const int32_t P = ScrollPosition();
  const int32_t W = ControlWidth();
  const double scale = Scale();
  const int32_t n = frames->Count();
  const int32_t top = Top;
  const int32_t bottom = Top + Height();
  TBitmap32* tile = TransitionDrawer.NormalDrawer.BitmapLeft();
  const int32_t tileW = tile ? tile->Width() : 0;
  const int32_t tileH = tile ? tile->Height() : 0;
  // Content position without scroll or header, summed in single precision. GetSlideDrawInfo and
  // GetWidth add up the same float steps, so the rounding errors of a long list stay alike in all
  // three.
  float x = 0.0f;
  int64_t prevMid = 0;
  bool beyond = false;
  for (int32_t i = 0; i < n; ++i) {
    // The first clip past the right edge is still laid out and the loop ends at the second,
    // because a clip's transition tile is placed when its successor is reached.
    if (static_cast<double>(x) - P > W) {
      if (beyond) break;
      beyond = true;
    }
    TFrame& f = *frames->GetFrame(i);
    const double d = DrawnLengthMs(*frames, i);
    const int64_t effBgn = i > 0 ? frames->GetFrame(i - 1)->EffectDuration() / 2 : 0;
    // The last of several clips has no hidden end, while a single clip still counts its own
    // transition's half.
    const int64_t effEnd = (i == n - 1 && n > 1) ? 0 : f.EffectDuration() / 2;
    const float w = static_cast<float>(d / 1000.0 * TimeLinePixelsPerSecond * scale);
    const int32_t left = SlidesRound32(static_cast<double>(x) - P + TimeLineHeaderWidth);
    const int32_t right = SlidesRound32(static_cast<double>(left) + w);
    const int64_t mid = SlidesRound64(static_cast<double>(x) + (static_cast<int64_t>(right) - left) / 2);
    // A clip is kept until its end is more than one of its own widths left of the scroll position.
    // With w = 100 and P = 1000, it is kept from x = 800 on.
    if (static_cast<double>(x) >= P - 2.0 * w) {
      TSlideDrawInfo& info = used < VisibleSlides.size() ? VisibleSlides[used] : VisibleSlides.emplace_back();
      ++used;
      // The entry may be a reused one, so each field is written again; MarkersOf clears the old
      // points itself.
      info.Index = i;
      info.LeftSpace = info.RightSpace = 0;
      info.VolumeLinePoints.clear();
      info.Rect = TRect(left, top, right, bottom);
      // A provisional rectangle over the whole box. It is replaced when the next clip is laid out
      // or, for the last clip, further down; an entry after which the loop stops keeps it.
      info.TransitionRect = TRect(left, top + 20, right, bottom - 32);
      info.EffDurBgn = effBgn;
      info.EffDurEnd = effEnd;
      const int64_t b = mid - P + TimeLineHeaderWidth;
      const double pps = TimeLinePixelsPerSecond * scale / 1000.0;
      if (used >= 2) {
        TSlideDrawInfo& prev = VisibleSlides[used - 2];
        // The tile may reach back to the middle of the previous box, or to the very start when
        // that box is the first clip. This keeps the tiles at its two ends apart.
        const int64_t a = prev.Index == 0 ? int64_t{TimeLineHeaderWidth} - P : prevMid - P + TimeLineHeaderWidth;
        // The tile lies within the transition's time, no wider than a third of the shorter clip, so
        // that both clips keep their start, end and name in view.
        const int64_t h = std::clamp<int64_t>(
            std::min({int64_t{prev.Rect.Right} - a, b - left, int64_t{SlidesTileHalf},
                      TileHalfLimit(frames->GetFrame(i - 1)->EffectDuration() * pps,
                                    std::min(prev.Rect.Width(), right - left))}),
            0, SlidesTileHalf);
        const TRect& pt = prev.TransitionRect;
        // The tile is centred on the border: with the border at 500 and h = 20 it spans 480 to 520
        // before it is fitted to the tile picture's proportions.
        prev.TransitionRect = FitRectToAspect(
            TRect(SlidesClampPx(int64_t{prev.Rect.Right} - h), pt.Top, SlidesClampPx(int64_t{prev.Rect.Right} + h),
                  pt.Bottom),
            tileW, tileH, 2, 2);
      }
      // No successor will place the last clip's tile, so it is placed here, centred on the clip's
      // end. Without a transition its half is 0.
      if (i == n - 1) {
        const int64_t h = std::clamp<int64_t>(
            std::min({int64_t{right} - b, int64_t{SlidesTileHalf}, TileHalfLimit(f.EffectDuration() * pps, right - left)}),
            0, SlidesTileHalf);
        info.TransitionRect = TRect(SlidesClampPx(int64_t{right} - h), top + 20, SlidesClampPx(int64_t{right} + h),
                                    bottom - 32);
        if (tile) info.TransitionRect = FitRectToAspect(info.TransitionRect, tileW, tileH, 2, 2);
      }
      // The sound area is wider than the box by the halves hidden under the transitions, since the
      // volume points are mapped over the clip's whole range between its cuts. At 0.1 pixels per
      // ms, a hidden half of 500 ms adds 50 pixels.
      const TRect area(SlidesRound32(left - static_cast<double>(effBgn) * pps), bottom - SlidesSoundStrip,
                       SlidesRound32(right + static_cast<double>(effEnd) * pps), bottom);
      MarkersOf(i, f, area, left, right, info.SoundMarkers);
    }
    // Clips skipped as too far left must advance the position too, or everything after them would
    // shift.
    x += w;
    prevMid = mid;
  }
}

// Unlike the entries of VisibleSlides, the rectangle is in content pixels, without scroll position
// or header, and works for clips out of view. Index is clamped into the list; an empty or absent
// list gives a default entry.
TSlideDrawInfo TTimeLineLayerSlides::GetSlideDrawInfo(int32_t Index) {
  TSlideDrawInfo info;
  TFrameList* frames = Slides();
  if (!frames || frames->Count() == 0) return info;
  Index = std::clamp(Index, 0, frames->Count() - 1);
  const double scale = Scale();
  float x = 0.0f;
  for (int32_t i = 0; i < Index; ++i)
    x += static_cast<float>(DrawnLengthMs(*frames, i) / 1000.0 * TimeLinePixelsPerSecond * scale);
  const float w = static_cast<float>(DrawnLengthMs(*frames, Index) / 1000.0 * TimeLinePixelsPerSecond * scale);
  const int32_t x0 = SlidesRound32(x);
  const int32_t x1 = SlidesRound32(static_cast<double>(x0) + w);
  info.Index = Index;
  info.Rect = info.TransitionRect = TRect(x0, Top, x1, Top + Height());
  return info;
}

PSlideDrawInfo TTimeLineLayerSlides::GetFirstVisibleSlides() {
  // The pointer goes into VisibleSlides and may dangle after the next UpdateVisibleSlides.
  return VisibleSlides.empty() ? nullptr : &VisibleSlides.front();
}

// The time at which the clip starts. An index past the end gives the end of the last clip less its
// own transition: start 9000, length 4000 and transition 1000 give 12000. Index 0 or less gives 0.
int64_t TTimeLineLayerSlides::GetDurationToFrame(int32_t FrameIndex) const {
  TFrameList* frames = Slides();
  if (!frames || frames->Count() == 0 || FrameIndex <= 0) return 0;
  const std::vector<double> starts = GetClipLaneStarts(*frames);
  if (FrameIndex < frames->Count()) return Trunc(starts[static_cast<size_t>(FrameIndex)]);
  const TFrame& last = *frames->GetFrame(frames->Count() - 1);
  return Trunc(starts.back() + (last.Duration() / EffectiveSpeed(last.Speed()) - last.EffectDuration()));
}

void TTimeLineLayerSlides::GetSlideFromPos(const TPoint& ClientPos, int32_t& IndexSlide, int64_t& TimeSlide) const {
  IndexSlide = -1;
  TimeSlide = 0;
  TFrameList* frames = Slides();
  if (!frames) return;
  const int32_t n = frames->Count();
  // Both edges count, so on a shared border the earlier entry wins.
  for (const TSlideDrawInfo& e : VisibleSlides) {
    if (!SlidesSpans(e.Rect, ClientPos.X) || e.Index < 0 || e.Index >= n) continue;
    const TFrame& f = *frames->GetFrame(e.Index);
    const double f0 = e.Rect.Right > e.Rect.Left
                          ? static_cast<double>(ClientPos.X - e.Rect.Left) / (int64_t{e.Rect.Right} - e.Rect.Left)
                          : 0.0;
    const int64_t hp = e.Index > 0 ? frames->GetFrame(e.Index - 1)->EffectDuration() / 2 : 0;
    const int64_t ho = (e.Index == n - 1 && e.Index != 0) ? 0 : f.EffectDuration() / 2;
    IndexSlide = e.Index;
    // The result is a time in the clip's source, not on the timeline. With cuts at 1000 and 5000,
    // a hidden start of 500, no hidden end and the point halfway, it is 1000 + 500 + 3500 x 0.5 =
    // 3250.
    TimeSlide = f.CutLeft() + hp + SlidesRound64((int64_t{f.CutRight()} - f.CutLeft() - hp - ho) * f0);
    return;
  }
}

int32_t TTimeLineLayerSlides::FindNearBorderPosition(int64_t CurPosition, int32_t CurIndexLayer,
                                                     int64_t& BorderTime) const {
  BorderTime = -1;
  int32_t result = -1;
  TFrameList* frames = Slides();
  if (!frames || VisibleSlides.empty()) return result;
  const int32_t n = frames->Count();
  const std::vector<double> starts = GetClipLaneStarts(*frames);
  // Starting at the reach and comparing with <= makes a border exactly 14 pixels away count, and
  // lets the later of two equally near borders win.
  int64_t best = SlidesMagnetPixels;
  auto consider = [&](int32_t X, int64_t Time) {
    const int64_t dist = std::llabs(int64_t{X} - CurPosition);
    if (dist <= best) {
      best = dist;
      result = X;
      BorderTime = Time;
    }
  };
  for (const TSlideDrawInfo& e : VisibleSlides) {
    if (e.Index == CurIndexLayer || e.Index < 0 || e.Index >= n) continue;
    const TFrame& f = *frames->GetFrame(e.Index);
    const int64_t start = Trunc(starts[static_cast<size_t>(e.Index)]);
    // A border stands for the middle of the overlap. If a clip starts at 4000 under a 1000 ms
    // transition, its left border is 4500; the clip before it, from 0 with 5000 ms, gives 5000 -
    // 500 = 4500 for its right border as well.
    consider(e.Rect.Left, start + (e.Index > 0 ? frames->GetFrame(e.Index - 1)->EffectDuration() / 2 : 0));
    consider(e.Rect.Right, start + Trunc(f.Duration() / EffectiveSpeed(f.Speed())) -
                               (e.Index == n - 1 ? 0 : f.EffectDuration() / 2));
  }
  return result;
}

int32_t TTimeLineLayerSlides::GetWidth() {
  TFrameList* frames = Slides();
  float s = 0.0f;
  const double scale = Scale();
  if (frames)
    for (int32_t i = 0; i < frames->Count(); ++i)
      s += static_cast<float>(DrawnLengthMs(*frames, i) / 1000.0 * TimeLinePixelsPerSecond * scale);
  // Room for the hint after the last clip: PaintAddSlidesHint uses an area of 140 pixels and puts
  // its picture 30 pixels in, so the width includes 30 on either side of it.
  int64_t extra = 140;
  TTimeLineEx* c = Control();
  if (c && c->StoryBoard && c->StoryBoard->HintBitmap && !c->StoryBoard->HintBitmap->Empty())
    extra = std::max<int64_t>(c->StoryBoard->HintBitmap->Width() + 60, 140);
  // The last clip's tile is centred on its end, so half of it sticks out.
  if (TBitmap32* tile = TransitionDrawer.NormalDrawer.BitmapLeft()) extra += tile->Width() / 2;
  return SaturateToInt32(SlidesRound64(s) + TimeLineHeaderWidth + extra);
}

// ---- Hit test ----

TRect TTimeLineLayerSlides::ContentClip(int32_t BufferWidth, int32_t BufferHeight) const {
  // Keeps content off the header column and the bottom 12 pixels. The two maxima prevent an
  // inverted rectangle when the buffer is smaller than that.
  return TRect(SlidesContentLeft, 0, std::max(BufferWidth, SlidesContentLeft),
               std::max(BufferHeight - 12, 0));
}

// Converts an icon when it is first asked for. The cache owns the bitmap, and the end of the next
// Paint drops it, so callers must not keep the pointer. Null for an empty picture or an index out
// of range.
TBitmap32* TTimeLineLayerSlides::IconBitmap(int32_t Index) const {
  TTimeLineEx* c = Control();
  if (!c || Index < 0 || Index >= IconCount) return nullptr;
  const TPicture& pic = c->Icon(static_cast<TIconIndex>(Index));
  if (pic.Empty()) return nullptr;
  std::unique_ptr<TBitmap32>& slot = FIconCache[static_cast<size_t>(Index)];
  if (!slot) {
    slot = std::make_unique<TBitmap32>();
    slot->FromImage(pic.Graphic());
    slot->SetDrawMode(dmBlend);
  }
  return slot.get();
}

// R is the box to lay out, which may be on the lane or in a drag picture, and C is the content
// clip that limits the icon area. The steps build on each other, and a clip without a picture
// returns early with an empty thumbnail and no icons.
TTimeLineLayerSlides::TBoxLayout TTimeLineLayerSlides::LayoutBox(int32_t VisibleIndex, const TRect& R,
                                                                 const TRect& C) const {
  TBoxLayout L;
  const TSlideDrawInfo& entry = VisibleSlides[static_cast<size_t>(VisibleIndex)];
  TFrameList* frames = Slides();
  const TFrame* clip = frames ? frames->GetFrame(entry.Index) : nullptr;
  const int32_t B = R.Bottom;
  L.Box = R;
  // Just the frame's left is raised; the inner areas go on from R.Left, so the contents scroll out
  // under the header instead of being squeezed.
  L.Box.Left = std::max(L.Box.Left, SlidesContentLeft);
  TRect I(R.Left + (entry.Index == 0 ? 5 : 4), R.Top + 6, R.Right - 4, B - SlidesSoundStrip);
  // PaintSlide makes the same test before it draws the arrows, so E matches what is on screen.
  if (TBitmap32* arrow = ArrowFrameDrawer.NormalDrawer.BitmapLeft())
    if (3 * arrow->Width() < I.Width()) L.E = arrow->Width();
  I = TRect(I.Left - 3, R.Top, I.Right + 3, B - SlidesSoundStrip);
  L.MarkLeft = SlidesMarkLeft(R, entry.Index);
  I.Bottom -= 4;
  L.Inner = I;
  if (!clip || !clip->Bitmap32 || clip->Bitmap32->Empty()) return L;
  const TBitmap32& pic = *clip->Bitmap32;
  L.HasThumb = true;
  L.Thumb = TRect(I.Left + L.E + 7, I.Top + 7, I.Right - L.E - 7, I.Bottom - 3);
  L.Inner = L.Thumb;
  // The extra 800 pixels on the right keep a narrow box from shrinking the picture; PaintSlide
  // cuts it off at the box's right instead.
  const TRect fitted = FitRectToAspect(TRect(L.Thumb.Left, L.Thumb.Top, L.Thumb.Right + 800, L.Thumb.Bottom),
                                       pic.Width(), pic.Height(), 0, 2);
  L.ThumbRect = SlidesOffset(fitted, 0, -1);
  L.NameOffset = fitted.Width();
  TTimeLineEx* c = Control();
  bool anyIcon = false;
  for (int32_t j = 0; j < IconCount && c; ++j)
    if (j != iiMute && clip->IconsVisible[static_cast<size_t>(j)] && !c->Icon(static_cast<TIconIndex>(j)).Empty())
      anyIcon = true;
  if (!anyIcon) return L;
  L.HasIcons = true;
  TRect Q = fitted;
  // With icons shown, the area ends at the visible part of the picture, so the buttons of a clip
  // that runs out of view stay inside the content clip.
  Q.Right = std::min(Q.Right, L.Thumb.Right);
  Q.Right = std::min(Q.Right, C.Right);
  L.IconArea = Q;
  L.NameOffset = Q.Width();
  int32_t x = Q.Right - 4;
  int32_t r = 0;
  for (int32_t j = 0; j < IconCount; ++j) {
    // A visible icon with an empty picture still takes a cell; PaintSlide just draws nothing in
    // it.
    if (j == iiMute || !clip->IconsVisible[static_cast<size_t>(j)]) continue;
    const int32_t y = Q.Top + 4 + r + 4;
    L.IconSquares[static_cast<size_t>(j)] = TRect(x - 20, y, x - 4, y + 16);
    x -= 20;
    // Cells run from right to left, 20 pixels apart, and go to a new row 18 pixels lower when the
    // next one would not fit. In an area from 0 to 60 the cells are 36 to 52 and 16 to 32, then
    // the row changes.
    if (x - 20 < Q.Left + 4) {
      x = Q.Right - 4;
      r += 18;
    }
  }
  return L;
}

// The tests run in order of priority and the first match returns, so a volume point beats a tile,
// a tile beats a trim handle and a handle beats an icon. Several branches leave SlideIndex and
// VisibleIndex at their defaults, and the callers fill them in.
THitTestInfoSlide TTimeLineLayerSlides::EntrySteps(int32_t VisibleIndex, int32_t X, int32_t Y) const {
  THitTestInfoSlide hit;
  TFrameList* frames = Slides();
  TTimeLineEx* c = Control();
  const TSlideDrawInfo& entry = VisibleSlides[static_cast<size_t>(VisibleIndex)];
  if (!frames || !c || entry.Index < 0 || entry.Index >= frames->Count()) return hit;
  const TFrame& clip = *frames->GetFrame(entry.Index);
  const TRect& E = entry.Rect;
  const TMovingMode mode = Parent()->MovingMode;
  const int32_t n = frames->Count();
  // This is the last drawn entry, which need not be the last clip of the list.
  const bool isLastEntry = VisibleIndex == static_cast<int32_t>(VisibleSlides.size()) - 1;
  auto setEntry = [&] {
    hit.SlideIndex = entry.Index;
    hit.VisibleIndex = VisibleIndex;
  };
  // 1-2. Volume points, then the volume line.
  const bool envelope = mode != mmEffect && mode != mmFrameWithBorder &&
                        !(c->DrawVolumePointOnlySelectTrack() && !clip.Select());
  if (envelope && !entry.SoundMarkers.empty()) {
    // A point can be grabbed within half its picture's width, but never within less than 4 pixels.
    const int32_t t = std::max(4, SoundMarkerBitmap ? SoundMarkerBitmap->Width() / 2 : 4);
    const TVolumeEnvelopeHit v =
        HitVolumeEnvelope(entry.SoundMarkers, E.Left, E.Right, X, Y, t, X >= E.Left && X < E.Right);
    if (v.IsMarker || v.IsLine) {
      hit.IsSoundMarker = v.IsMarker;
      hit.SoundMarkerIndex = v.Marker;
      hit.IsSoundLine = v.IsLine;
      hit.SMLeftIndex = v.Left;
      hit.SMRightIndex = v.Right;
      hit.Cursor = v.IsMarker ? crHandPoint : crSizeNS;
      if (v.IsMarker) hit.DxDy = v.DxDy;
      setEntry();
      return hit;
    }
  }
  // 3. The transition tile.
  const TRect& tile = entry.TransitionRect;
  // A transition of length 0 has no tile to hit, even though its rectangle exists.
  if (clip.EffectDuration() > 0 && SlidesIn(tile, X, Y)) {
    hit.IsTransition = true;
    hit.TransitionSlideIndex = entry.Index;
    hit.DxDy = TPoint(X - tile.Left, Y - tile.Top);
    // The lower part of the tile is where PaintTransition writes the duration, which it does on
    // tiles wider than 32 pixels. At a height of 46 it is the bottom 14 pixels.
    if (tile.Width() > 32 && Y >= tile.Bottom - SlidesRound32(tile.Height() * 0.305)) hit.Cursor = crHandPoint;
    return hit;
  }
  // 4. A dragged transition: the clip's drop zone and nothing else.
  if (mode == mmEffect) {
    TRect zone(entry.Index == 0 ? E.Left : E.Left + (E.Right - E.Left) / 2, 0, E.Right, E.Bottom);
    // The zone runs from the middle of this clip to the middle of the next: for boxes 100 to 300
    // and 300 to 500 it is 200 to 400. The isLastEntry test also protects the access to the
    // following entry.
    if (entry.Index != n - 1 && !isLastEntry) {
      const TRect& next = VisibleSlides[static_cast<size_t>(VisibleIndex) + 1].Rect;
      zone.Right += (next.Right - next.Left) / 2;
    }
    if (SlidesIn(zone, X, Y)) {
      hit.IsTransition = true;
      hit.TransitionSlideIndex = entry.Index;
      hit.DxDy = TPoint(X - zone.Left, Y - zone.Top);
      setEntry();
    }
    return hit;
  }
  // 5. A clip dragged along its border: the box up to the control's top.
  if (mode == mmFrameWithBorder && SlidesIn(TRect(E.Left, 0, E.Right, E.Bottom), X, Y)) {
    // There is no return here, so the trim handles and buttons can still add to this hit.
    hit.IsSlide = true;
    hit.DxDy = TPoint(X - E.Left, Y);
  }
  // 6. The previous clip's tile covers the border.
  if (VisibleIndex > 0 && entry.Index > 0 && frames->GetFrame(entry.Index - 1)->EffectDuration() > 0) {
    const TSlideDrawInfo& prev = VisibleSlides[static_cast<size_t>(VisibleIndex) - 1];
    if (SlidesIn(prev.TransitionRect, X, Y)) {
      hit.DxDy = TPoint(X - prev.TransitionRect.Left, Y - prev.TransitionRect.Top);
      // The hit has no flag set, so the handle under the tile does not react, and a search over
      // all entries finds the tile through the previous clip's own entry.
      return hit;
    }
  }
  // 7. Trim handles.
  if ((clip.CutMode & CuttingBit(ctLeft)) && SlidesIn(TRect(E.Left, E.Top, E.Left + 5, E.Bottom), X, Y)) {
    hit.IsSeparatorLeft = true;
    hit.Cursor = crSizeWE;
  }
  // The last drawn entry has no neighbour behind it, so its handle reaches 5 pixels past the box.
  // In a box under 11 pixels wide the two handles overlap and both flags can be set.
  if (SlidesIn(TRect(E.Right - 6, E.Top, E.Right + (isLastEntry ? 5 : 0), E.Bottom), X, Y)) {
    hit.IsSeparatorRight = true;
    hit.Cursor = crSizeWE;
  }
  if (hit.IsSeparator()) return hit;
  if (!SlidesIn(E, X, Y)) return hit;
  // 8. Icon buttons, then the box.
  const TRect narrowed(E.Left + entry.LeftSpace, E.Top, E.Right - entry.RightSpace, E.Bottom);
  const TBitmap32& buf = c->TimeLineBuffer;
  // Paint gives LayoutBox the same clip, taken from the buffer's size, so the cells tested here
  // are the ones on screen. The control's size stands in until a buffer exists.
  const TRect C = ContentClip(buf.Empty() ? c->width() : buf.Width(), buf.Empty() ? c->height() : buf.Height());
  const TBoxLayout L = LayoutBox(VisibleIndex, narrowed, C);
  auto enabled = [&](int32_t j) { return (c->BtnEffectsEnable >> j) & 1; };
  auto onSquare = [&](const TRect& S) {
    return !S.IsEmpty() && X >= S.Left && X <= S.Right && Y >= S.Top && Y <= S.Bottom;
  };
  if (L.HasIcons) {
    for (int32_t j = 0; j < IconCount - 1; ++j) {
      const TRect& S = L.IconSquares[static_cast<size_t>(j)];
      if (j == iiMute || !onSquare(S) || Y > L.IconArea.Bottom || X < L.IconArea.Left || X > L.IconArea.Right ||
          !enabled(j))
        continue;
      // Buttons are numbered one above their icon index, with 0 for none; PaintSlide compares with
      // j + 1 accordingly.
      hit.IsBtnEffect = static_cast<TBtnEffect>(j + 1);
      hit.IsSlide = true;
      hit.Cursor = crHandPoint;
      hit.DxDy = TPoint(X - E.Left, Y - E.Top);
      return hit;
    }
    TBitmap32* mute = IconBitmap(iiMute);
    if (clip.IconsVisible[iiMute] && mute && enabled(beMute)) {
      // The cell is placed by the picture's height, as in PaintSlide: a picture 16 high starts (27
      // - 16) / 2 = 5 pixels below the strip's top.
      const int32_t top = E.Bottom - SlidesSoundStrip + (SlidesSoundStrip - mute->Height()) / 2;
      if (onSquare(TRect(E.Left + 4, top, E.Left + 20, top + 16))) {
        hit.IsBtnEffect = btnMute;
        hit.IsSlide = true;
        hit.Cursor = crHandPoint;
        hit.DxDy = TPoint(X - E.Left, Y - E.Top);
        return hit;
      }
    }
  }
  hit.IsSlide = true;
  hit.DxDy = TPoint(X - E.Left, Y - E.Top);
  // 9. The sound strip.
  hit.IsSoundBlock = SlidesIn(TRect(E.Left, E.Bottom - SlidesSoundStrip, E.Right, E.Bottom), X, Y);
  return hit;
}

THitTestInfoSlide TTimeLineLayerSlides::EntryHit(int32_t VisibleIndex, int32_t X, int32_t Y) const {
  const TSlideDrawInfo& entry = VisibleSlides[static_cast<size_t>(VisibleIndex)];
  // A dragged transition skips the x test because its drop zone reaches into the next clip's box.
  // In y the bottom edge still counts.
  const bool spans = SlidesSpans(entry.Rect, X) || SlidesSpans(entry.TransitionRect, X) ||
                     Parent()->MovingMode == mmEffect;
  if (!spans || Y < entry.Rect.Top || Y > entry.Rect.Bottom) return THitTestInfoSlide();
  THitTestInfoSlide hit = EntrySteps(VisibleIndex, X, Y);
  if (hit.IsSlide || hit.IsTransition) {
    hit.SlideIndex = entry.Index;
    hit.VisibleIndex = VisibleIndex;
  }
  return hit;
}

THitTestInfoSlide TTimeLineLayerSlides::HitTestClient(const TPoint& Client, int32_t VisibleIndex) const {
  TTimeLineEx* c = Control();
  if (!c || !Parent()) return THitTestInfoSlide();
  // Content runs on beneath the vertical scroll bar, so points on or right of it hit nothing while
  // it is shown.
  if (c->VertScrollBar && c->VertScrollBar->isVisibleTo(c) && Client.X >= c->VertScrollBar->x())
    return THitTestInfoSlide();
  const int32_t count = static_cast<int32_t>(VisibleSlides.size());
  if (VisibleIndex >= 0) return VisibleIndex < count ? EntryHit(VisibleIndex, Client.X, Client.Y) : THitTestInfoSlide();
  if (VisibleIndex != -1) return THitTestInfoSlide();
  auto final = [](const THitTestInfoSlide& H) {
    return H.IsSlide || H.IsTransition || H.IsSeparator() || H.IsSoundMarker || H.IsSoundLine;
  };
  // The current clip first, unless it is the first drawn entry or a transition is dragged.
  if (Parent()->MovingMode != mmEffect) {
    const int32_t current = c->FrameIndex();
    for (int32_t v = 1; current >= 0 && v < count; ++v) {
      const TSlideDrawInfo& e = VisibleSlides[static_cast<size_t>(v)];
      if (e.Index != current) continue;
      if (SlidesSpans(e.Rect, Client.X)) {
        THitTestInfoSlide hit = EntrySteps(v, Client.X, Client.Y);
        // A hit on the current clip's body does not end the search here; it is left to the loop
        // over all entries, where an earlier entry at the same x may claim the point.
        if (hit.IsSeparator() || hit.IsSoundMarker || hit.IsSoundLine || hit.IsTransition) {
          hit.SlideIndex = current;
          hit.VisibleIndex = v;
          return hit;
        }
      }
      break;
    }
  }
  for (int32_t v = 0; v < count; ++v) {
    const TSlideDrawInfo& e = VisibleSlides[static_cast<size_t>(v)];
    if (!SlidesSpans(e.TransitionRect, Client.X) && !SlidesSpans(e.Rect, Client.X)) continue;
    THitTestInfoSlide hit = EntrySteps(v, Client.X, Client.Y);
    if (final(hit)) {
      hit.SlideIndex = e.Index;
      hit.VisibleIndex = v;
      return hit;
    }
  }
  return THitTestInfoSlide();
}

THitTestInfoSlide TTimeLineLayerSlides::HitTestSlideAtPos(int32_t X, int32_t Y, int32_t VisibleIndex) const {
  TTimeLineEx* c = Control();
  if (!c) return THitTestInfoSlide();
  const QPoint client = c->mapFromGlobal(QPoint(X, Y));
  return HitTestClient(TPoint(client.x(), client.y()), VisibleIndex);
}

// Asks the entries one by one from the left, without preferring the current clip. A hit that is
// just a volume point or line does not count, and the search goes on to the next entry.
THitTestInfoSlide TTimeLineLayerSlides::HitTestInfoAtPos(int32_t X, int32_t Y) const {
  for (int32_t v = 0; v < static_cast<int32_t>(VisibleSlides.size()); ++v) {
    const THitTestInfoSlide hit = HitTestSlideAtPos(X, Y, v);
    if (hit.IsSlide || hit.IsTransition || hit.IsSeparator()) return hit;
  }
  return THitTestInfoSlide();
}

// ---- Painting ----

void TTimeLineLayerSlides::Paint(TBitmap32& Buffer) {
  if (Buffer.Empty()) return;
  const TClipRectGuard guard(Buffer);
  // The icon bitmaps are made afresh in every paint, so a changed icon shows at once.
  struct TIconCacheDrop {
    std::array<std::unique_ptr<TBitmap32>, IconCount>& Cache;
    ~TIconCacheDrop() {
      for (auto& icon : Cache) icon.reset();
    }
  } dropIcons{FIconCache};
  const int32_t w = Buffer.Width();
  const int32_t h = Buffer.Height();
  // The base lane is painted with one more row at the bottom than the content, which is clipped to
  // h - 12.
  Buffer.SetClipRect(TRect(0, 0, w, h - 11));
  TTimeLineLayer::Paint(Buffer);
  Buffer.SetClipRect(ContentClip(w, h));
  TTimeLineEx* c = Control();
  TFrameList* frames = Slides();
  if (!c || !frames || !Parent()) return;
  const TTimeLineBlock& block = *Parent();
  const TMovingMode mode = block.MovingMode;
  if ((mode == mmFrame || mode == mmFrameLayer || mode == mmFrameVideoLayer) && block.MovingPos.Y >= Top &&
      block.MovingPos.Y <= Top + Height())
    Buffer.FillRectTS(TimeLineHeaderWidth, Top, w + 1, Top + Height(), ColorBgSel);
  const bool multiSelect = c->IsSelect() > 1;
  bool separatorPending = false;
  // The boxes must be painted from left to right, because separatorPending carries a hot right
  // border from one box to the next.
  for (int32_t v = 0; v < static_cast<int32_t>(VisibleSlides.size()); ++v) {
    const TSlideDrawInfo& e = VisibleSlides[static_cast<size_t>(v)];
    PaintSlide(v, Buffer, TRect(e.Rect.Left + e.LeftSpace, e.Rect.Top, e.Rect.Right - e.RightSpace, e.Rect.Bottom),
               separatorPending, true);
  }
  // PaintAddSlidesHint sets this again when it draws its picture; without the reset the old
  // rectangle would outlive the hint.
  c->AddFrameRect = TRect(-1, -1, -1, -1);
  if (c->AddSlidesHintVisible() &&
      (frames->Count() == 0 || (!VisibleSlides.empty() && VisibleSlides.back().Index == frames->Count() - 1)))
    PaintAddSlidesHint(Buffer);
  if (mode != mmNone && block.MovingPos.X >= 0 && block.MovingPos.X < c->width()) PaintMovingMarker(Buffer);
  // The tiles lie across the borders, so they come after all the boxes; painted along with its own
  // box, a tile would lose its right half to the next one.
  for (int32_t v = 0; v < static_cast<int32_t>(VisibleSlides.size()); ++v)
    PaintTransition(v, Buffer, VisibleSlides[static_cast<size_t>(v)].TransitionRect, multiSelect);
}

void TTimeLineLayerSlides::PaintSlide(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& R,
                                      bool& SeparatorPending, bool ClampLeft) {
  // Besides drawing, this method refills the entry's VolumeLinePoints. SeparatorPending tells on
  // entry whether the border to the left is hot, and on return whether this box's handle is.
  TSlideDrawInfo& entry = VisibleSlides[static_cast<size_t>(VisibleIndex)];
  entry.VolumeLinePoints.clear();
  TTimeLineEx* c = Control();
  TFrameList* frames = Slides();
  TFrame* clip = frames ? frames->GetFrame(entry.Index) : nullptr;
  const TTimeLineBlock& block = *Parent();
  const TMovingMode mode = block.MovingMode;
  const int32_t B = R.Bottom;
  const THitTestInfoSlide hit = c->isEnabled() ? HitTestClient(c->FLastMouseMove, VisibleIndex) : THitTestInfoSlide();
  uint8_t state = 0;
  if (clip && clip->Select() && !clip->SelectEffect() && mode != mmFrameWithBorder)
    state = 2;
  else if (!SeparatorPending && (hit.IsSlide || hit.IsSeparator()) && !block.FMouseDown)
    state = 1;
  const TRect C = Buffer.ClipRect();
  TRect box = R;
  // ClampLeft is false for the drag picture, which has no header column to keep clear.
  if (ClampLeft) box.Left = std::max(box.Left, SlidesContentLeft);
  // Laid out only when its box shows: a long project seen whole has many clips narrower than a
  // pixel, of which no more than the hot border's mark is drawn.
  TBoxLayout L;
  if (box.IsEmpty()) {
    L.MarkLeft = SlidesMarkLeft(R, entry.Index);
  } else {
    L = LayoutBox(VisibleIndex, R, C);
    FrameDrawer.Draw(box, Buffer, mode == mmEffect ? 0 : state);
  }
  // The inner frame.
  {
    const TRect I(R.Left + (entry.Index == 0 ? 5 : 4), R.Top + 6, R.Right - 4, B - SlidesSoundStrip);
    TBitmap32* arrow = ArrowFrameDrawer.NormalDrawer.BitmapLeft();
    if (arrow && 3 * arrow->Width() < I.Width()) ArrowFrameDrawer.Draw(I, Buffer, state);
  }
  // The mark on the border whose trim handle is hot.
  if (block.FMouseDown) SeparatorPending = false;
  // While a button is held the pointer may have left the handle, so the mark follows the pressed
  // clip in FLastHitTestInfo and appears on the box after it.
  if (!SeparatorPending && FLastHitTestInfo.IsSeparator() && VisibleIndex > 0)
    SeparatorPending = FLastHitTestInfo.SlideIndex == VisibleSlides[static_cast<size_t>(VisibleIndex) - 1].Index;
  if (SeparatorPending && SeparatorBitmap) Buffer.Draw(L.MarkLeft, R.Top + 1, *SeparatorBitmap);
  // Must follow the drawing of the mark, since from here on the flag belongs to the next box.
  SeparatorPending = hit.IsSeparator();
  if (!clip || box.IsEmpty()) return;

  // Thumbnails and icons.
  if (L.HasThumb) {
    const TClipRectGuard thumbGuard(Buffer);
    const TBitmap32& pic = *clip->Bitmap32;
    TRect Q = L.ThumbRect;
    // A picture fitted to less than a pixel is not drawn.
    if (Q.Width() >= 1) {
      // As many whole copies as fit side by side, and one more for the rest. The 6-pixel gaps may
      // use up that rest, in which case the width test below ends the loop.
      const int32_t n = L.Thumb.Width() / Q.Width();
      const int32_t repeats = SingleImagePreview ? 1 : n + 1;
      for (int32_t k = 0; k < repeats; ++k) {
        TRect F = Q;
        F.Right = std::min(F.Right, L.Thumb.Right);
        F.Bottom = std::min(F.Bottom, C.Bottom);
        if (F.Width() < 2) break;
        Buffer.SetClipRect(TRect(std::max(F.Left, C.Left), F.Top, std::max(F.Right, C.Left), F.Bottom));
        // A copy cut off at the right is moved left by half of what is missing, so its middle
        // shows: 60 pixels cut to 40 show the picture's columns 10 to 50.
        if (F.Width() < Q.Width()) Q = SlidesOffset(Q, -(Q.Width() - F.Width()) / 2, 0);
        Buffer.Draw(Q, pic.BoundsRect(), pic);
        Buffer.FrameRectTS(F, ColorBorderFrame);
        Q = SlidesOffset(Q, Q.Width() + 6, 0);
      }
    }
    if (L.HasIcons) {
      const TRect& Q2 = L.IconArea;
      Buffer.SetClipRect(TRect(std::max(Q2.Left, C.Left), Q2.Top, std::max(Q2.Right, C.Left),
                               std::min(Q2.Bottom, C.Bottom)));
      for (int32_t j = 0; j < IconCount; ++j) {
        const TRect& S = L.IconSquares[static_cast<size_t>(j)];
        TBitmap32* icon = S.IsEmpty() ? nullptr : IconBitmap(j);
        if (icon) SlidesDrawIcon(Buffer, S, *icon, hit.IsBtnEffect == j + 1);
      }
    }
  }
  // The file name.
  const TRect& I = L.Inner;
  // Without enough inner width and thumbnail together, the name is left out.
  if (static_cast<int64_t>(I.Width()) + L.NameOffset >= 24) {
    const TClipRectGuard nameGuard(Buffer);
    TFont font = Buffer.Font();
    font.setPointSize(9);
    Buffer.SetFont(font);
    const QString text = FileNamePart(clip->Name);
    const TColor32 color = state == 2 ? 0xFF2F4449 : 0xFF2F2F2F;
    const TColor32 outline = state == 2 ? ColorBorderTextDown : state == 1 ? ColorBorderTextMove : ColorBorderTextNormal;
    const TRect N(I.Left + L.E + 2, I.Top + 7, I.Right + 5, I.Bottom - 7);
    Buffer.SetClipRect(TRect(std::max(N.Left, C.Left), N.Top, std::max(N.Right, C.Left), std::min(N.Bottom, C.Bottom)));
    const int32_t x = N.Left + L.NameOffset;
    const int32_t y = N.Top + (N.Height() - Buffer.TextHeight(text)) / 2;
    // The outline comes first, as it would otherwise cover the letters.
    RenderTextHalo(Buffer, x, y, text, 1, outline);
    Buffer.RenderText(x, y, text, 1, color);
  }
  // The sound strip, the volume line and its points, the mute icon.
  if (!clip->WavePaintData || clip->WavePaintData->IsEmpty()) return;
  const TClipRectGuard stripGuard(Buffer);
  const TRect& E = entry.Rect;
  const TRect S(ClampLeft ? std::max(E.Left, SlidesContentLeft) : E.Left, B - SlidesSoundStrip,
                E.Right - entry.RightSpace, B);
  const TRect stripClip(std::max(box.Left, S.Left), S.Top, std::max(S.Right, C.Left), std::min(C.Bottom, B));
  Buffer.SetClipRect(stripClip);
  const TRect stripNow = Buffer.ClipRect();
  TrackDrawer.Draw(S, Buffer, state);
  const double speed = ReadSpeed(*clip);
  // Pixels per second of source: at 100 pixels per second of timeline, a clip at speed 2 gets 50.
  const double pixsSec = TimeLinePixelsPerSecond * Scale() / speed;
  const int64_t half = entry.Index > 0 ? frames->GetFrame(entry.Index - 1)->EffectDuration() / 2 : 0;
  // The wave starts left of the box by the half hidden under the previous transition, for example
  // 0.5 s x 50 = 25 pixels, and the strip's clip hides that part.
  const TRect D(SlidesRound32(E.Left - half / 1000.0 * pixsSec), B - SlidesSoundStrip, E.Right, B);
  const bool muted = clip->IconsVisible[iiMute];
  const TColor32 wave = muted ? ColorTrackWaveMute
                              : state == 2 ? ColorTrackWaveDown : state == 1 ? ColorTrackWaveMove : ColorTrackWaveNormal;
  const bool changeCutting = block.FMouseDown && FLastHitTestInfo.IsSeparator();
  clip->WavePaintData->PaintWaveData(Buffer, *clip, wave, D, 2, false, VolumeControlMain, 0, pixsSec, changeCutting);
  const TArraySoundMarkerInfo markers = entry.SoundMarkers;
  if (!markers.empty() &&
      (!c->DrawVolumePointOnlySelectTrack() || (entry.Index == c->FrameIndex() && clip->Select()))) {
    // The line stays 2 pixels inside the box, while the points drawn after it get the wider strip
    // clip back, so a point on the edge is not trimmed by those 2 pixels.
    Buffer.SetClipRect(TRect(std::max(E.Left + 2, stripNow.Left), B - 25, std::min(E.Right - 2, stripNow.Right), B - 2));
    const TColor32 lineColor =
        state == 2 ? ColorSoundLineDown : state == 1 ? ColorSoundLineMove : ColorSoundLineNormal;
    PaintVolumeLine(Buffer, markers, E.Left, E.Right, lineColor, entry.VolumeLinePoints);
    Buffer.SetClipRect(stripNow);
    PaintVolumeMarkers(Buffer, markers, E.Left, E.Right, SoundMarkerBitmap);
  }
  if (muted)
    if (TBitmap32* icon = IconBitmap(iiMute)) {
      const TRect sq(E.Left + 4, B - SlidesSoundStrip + (SlidesSoundStrip - icon->Height()) / 2, E.Left + 20,
                     B - SlidesSoundStrip + (SlidesSoundStrip - icon->Height()) / 2 + 16);
      SlidesDrawIcon(Buffer, sq, *icon, hit.IsBtnEffect == btnMute);
    }
}

void TTimeLineLayerSlides::PaintTransition(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& R, bool MultiSelect) {
  // Zoomed far out, a tile of 8 pixels or less is left out altogether.
  if (R.Width() <= 8) return;
  const TSlideDrawInfo& entry = VisibleSlides[static_cast<size_t>(VisibleIndex)];
  TFrameList* frames = Slides();
  TFrame* clip = frames ? frames->GetFrame(entry.Index) : nullptr;
  TTimeLineEx* c = Control();
  if (!clip || !c) return;
  const TTimeLineBlock& block = *Parent();
  const TMovingMode mode = block.MovingMode;
  uint8_t state = 0;
  THitTestInfoSlide hit;
  // A clip selected among several while a transition is dragged takes the hover rule, so only the
  // drop target lights up.
  if (mode != mmEffect && (clip->SelectEffect() || (clip->Select() && MultiSelect))) {
    state = 2;
  } else if (!block.FMouseDown) {
    hit = HitTestClient(c->FLastMouseMove, VisibleIndex);
    const bool onThis = hit.IsTransition && hit.TransitionSlideIndex == entry.Index;
    if (onThis || (hit.IsSlide && mode == mmEffect)) state = 1;
  }
  // A clip without a transition shows a tile just while a dragged one is over its drop zone, as a
  // preview of the place.
  const bool dropShown = mode == mmEffect && hit.IsTransition && hit.TransitionSlideIndex == entry.Index;
  if (clip->EffectDuration() == 0 && !dropShown) return;
  TBitmap32* source = TransitionDrawer.DrawerFor(state).BitmapLeft();
  if (!source || source->Empty()) return;
  // The effect picture and the duration are drawn into a copy, since the drawer's bitmap serves
  // the other tiles too.
  TBitmap32 tile;
  tile.Assign(*source);
  TBitmap32* effect = c->GetEffectBitmap(clip->EffectGroup(), clip->EffectIndex());
  // Up to 32 pixels wide the effect picture fills the tile; above that it gives up its lower part
  // to the duration. EntrySteps uses the same limit for the hand cursor.
  if (R.Width() <= 32) {
    if (effect && !effect->Empty()) tile.Draw(TRect(4, 4, 42, 42), effect->BoundsRect(), *effect);
  } else {
    if (effect && !effect->Empty()) tile.Draw(TRect(4, 4, 42, 29), effect->BoundsRect(), *effect);
    TFont font(c->font());
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    tile.SetFont(font);
    DrawTextVCentered(tile, TRect(4, 29, 42, 43), MsToSecondsText(clip->EffectDuration(), false), 2,
                      state == 2 ? ColorTextTransitionDown : ColorTextTransitionNormal);
  }
  Buffer.Draw(R, tile.BoundsRect(), tile);
  if (mode == mmEffect && state == 1) {
    // Four strips of the select line's width lie around the tile, outside its edges, so the tile
    // itself stays uncovered.
    const int32_t lw = SelectLineWidth;
    for (const TRect& f : {TRect(R.Left - lw, R.Top - lw, R.Right + lw, R.Top), TRect(R.Left - lw, R.Bottom, R.Right + lw, R.Bottom + lw),
                           TRect(R.Left - lw, R.Top - lw, R.Left, R.Bottom + lw), TRect(R.Right, R.Top - lw, R.Right + lw, R.Bottom + lw)})
      Buffer.FrameRectTS(f, SelectColor);
  }
}

void TTimeLineLayerSlides::PaintAddSlidesHint(TBitmap32& Buffer) {
  TTimeLineEx* c = Control();
  // The hint starts behind the last tile, not behind the last box, because the tile reaches past
  // it.
  const int32_t x0 = VisibleSlides.empty() ? TimeLineHeaderWidth : VisibleSlides.back().TransitionRect.Right;
  const int32_t top = VisibleSlides.empty() ? Top : VisibleSlides.back().Rect.Top;
  const int32_t bottom = VisibleSlides.empty() ? Top + Height() : VisibleSlides.back().Rect.Bottom;
  TRect H(x0, top, SlidesClampPx(int64_t{x0} + 140), bottom);
  TBitmap32* pic = c->StoryBoard ? c->StoryBoard->HintBitmap : nullptr;
  int32_t picH = 0;
  if (pic && !pic->Empty()) {
    Buffer.SetFont(c->font());
    // Records the whole 140-pixel area, not the picture's smaller rectangle, which replaces H
    // further down for centring the text.
    c->AddFrameRect = H;
    const int32_t py = H.Top + (H.Height() - pic->Height()) / 2;
    const TRect placed(x0 + 30, py, x0 + 30 + pic->Width(), py + pic->Height());
    Buffer.Draw(placed.Left, placed.Top, *pic);
    H = placed;
    picH = pic->Height();
  }
  // The pair of characters stands first in the pattern, so a Windows line end counts as one break
  // and not as two with an empty line between.
  const QStringList lines = c->HintTimeLineAdd.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  if (c->HintTimeLineAdd.isEmpty() || lines.isEmpty()) return;
  TFont font(c->font());
  font.setPointSize(12);
  Buffer.SetFont(font);
  const int32_t lineH = Buffer.TextHeight(lines.front());
  const int32_t n = static_cast<int32_t>(lines.size());
  // The lines are centred as one block: two lines of 20 in a height of 98 start 29 pixels down.
  // The first line's height is used for all of them.
  int32_t y = (picH > 0 ? H.Top + (picH - lineH * n) / 2 : H.Top + (H.Height() - lineH * n) / 2);
  for (const QString& line : lines) {
    Buffer.RenderText(H.Left + (H.Width() - Buffer.TextWidth(line)) / 2, y, line, 1, 0xFF757575);
    y += lineH;
  }
}

// ---- Drop marker and drag picture ----

namespace {

// The video-layer lane's row: a marker beside the drag picture under the magnet is this high.
constexpr int32_t SlidesVideoRowHeight = 74;
// The stretched marker keeps this many rows at its top and bottom.
constexpr int32_t SlidesMarkerBorder = 9;
// The widest drag picture of one clip.
constexpr int32_t SlidesPictureWidth = 300;

bool SlidesInsertMode(TMovingMode Mode) {
  return Mode == mmFrameFromComponent || Mode == mmFrame || Mode == mmFrameLayer || Mode == mmFrameVideoLayer;
}

// Fades the rows Top .. Bottom of Picture as FadeDragPictureSides does for a whole picture.
void SlidesFadeBand(TBitmap32& Picture, const TBitmap32& Mask, int32_t Top, int32_t Bottom, bool Left, bool Right) {
  Top = std::max(Top, 0);
  Bottom = std::min(Bottom, Picture.Height());
  if ((!Left && !Right) || Bottom <= Top) return;
  const int32_t w = Picture.Width();
  // FadeDragPictureSides works on a whole picture, so the rows are copied out, faded and copied
  // back, which leaves the rows above and below untouched.
  TBitmap32 band(w, Bottom - Top);
  for (int32_t y = Top; y < Bottom; ++y) std::copy_n(Picture.ScanLine(y), w, band.ScanLine(y - Top));
  FadeDragPictureSides(band, &Mask, Left, Right);
  for (int32_t y = Top; y < Bottom; ++y) std::copy_n(band.ScanLine(y - Top), w, Picture.ScanLine(y));
}

}  // namespace

void TTimeLineLayerSlides::DrawMarkerAt(TBitmap32& Buffer, const TBitmap32& Marker, int32_t X, int32_t Top) {
  if (X <= TimeLineHeaderWidth - 1) return;
  const TClipRectGuard guard(Buffer);
  // The marker may be taller than the content clip allows, so it is drawn without one; the guard
  // puts the clip back.
  Buffer.ResetClipRect();
  Buffer.Draw(X - Marker.Width() / 2, Top, Marker);
}

void TTimeLineLayerSlides::PaintMovingMarker(TBitmap32& Buffer) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b || !SeparatorMoveBitmap || SeparatorMoveBitmap->Empty() || !SlidesInsertMode(b->MovingMode)) return;
  const TBitmap32& marker = *SeparatorMoveBitmap;
  const int32_t n = static_cast<int32_t>(VisibleSlides.size());
  const int32_t p = GetIndexSlideForMovingPos();
  if (p >= 0 && n > 0) {
    const TRect& e = VisibleSlides[static_cast<size_t>(std::min(p, n - 1))].Rect;
    // p counts drawn entries, and a p equal to their number means behind the last one, so the
    // marker goes to that box's right edge.
    DrawMarkerAt(Buffer, marker, p < n ? e.Left : e.Right, e.Top + (e.Height() - marker.Height()) / 2);
    return;
  }
  // Where the dragged video clips would land as an overlay video.
  const TTimeLineLayer& video = *b->LayerVideoLayers;
  const int32_t y = b->MovingPos.Y;
  if (y < video.Top || y >= video.Top + video.Height()) return;
  if (!c->SelectedSlidesIsVideo || !c->SelectedSlidesIsVideo()) return;
  bool ability = true;
  // The handler can refuse the drop by clearing ability; with no handler it stays allowed.
  if (c->AbilityDragDropToTrackVideoLayers) c->AbilityDragDropToTrackVideoLayers(c, ability);
  if (!ability) return;
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  const bool shown = form && form->isVisible();
  int32_t x = 0, y1 = 0, y2 = 0;
  if (b->UseMagneticTracks && b->FMagneticState == 1) {
    x = SaturateToInt32(b->FMagneticPosOld);
    y1 = form ? c->mapFromGlobal(form->pos()).y() : video.Top - 1;
    y2 = y1 + SlidesVideoRowHeight;
  } else if (!shown) {
    x = c->mapFromGlobal(QCursor::pos()).x();
    y1 = video.Top - 1;
    y2 = video.Top + video.Height() + 3;
  } else {
    const QPoint corner = c->mapFromGlobal(form->pos() + QPoint(0, form->height()));
    x = corner.x();
    // This puts the marker's middle half a lane height above the window's lower edge. With that
    // edge at 400, a marker 110 high and a lane of 98, y runs from 296 to 406 and the middle is
    // 351.
    y2 = corner.y() + (marker.Height() - Height()) / 2;
    y1 = y2 - marker.Height();
    // Scrolled to the start, the marker does not go left of time 0.
    if (ScrollPosition() <= 0) x = std::max(x, TimeLineHeaderWidth);
  }
  const int32_t middle = y1 + (y2 - y1) / 2;
  if (shown) {
    DrawMarkerAt(Buffer, marker, x, middle - marker.Height() / 2);
    return;
  }
  const int32_t h = y2 - y1;
  if (h <= 0) return;
  if (!BitmapCenterTmp) {
    BitmapCenterTmp = std::make_unique<TBitmap32>();
    BitmapCenterTmp->SetResampler(TResampler(TResamplerClass::TDraftResampler));
  }
  // The stretched marker is kept between paints and made again when the height changes. The draw
  // settings are copied so that it blends like the original.
  if (BitmapCenterTmp->Height() != h) {
    StretchBitmapVert(SeparatorMoveBitmap, BitmapCenterTmp.get(), h, SlidesMarkerBorder, SlidesMarkerBorder);
    BitmapCenterTmp->SetDrawMode(marker.DrawMode());
    BitmapCenterTmp->SetCombineMode(marker.CombineMode());
    BitmapCenterTmp->SetMasterAlpha(marker.MasterAlpha());
  }
  DrawMarkerAt(Buffer, *BitmapCenterTmp, x, middle - BitmapCenterTmp->Height() / 2);
}

void TTimeLineLayerSlides::PaintSlideInto(int32_t VisibleIndex, TBitmap32& Picture, const TRect& R) {
  TSlideDrawInfo& entry = VisibleSlides[static_cast<size_t>(VisibleIndex)];
  // The entry is put back afterwards, also when the drawing fails.
  struct TRestore {
    TSlideDrawInfo& Entry;
    TSlideDrawInfo Saved;
    ~TRestore() { Entry = std::move(Saved); }
  } restore{entry, entry};
  // The shift must be taken before entry.Rect is overwritten. PaintSlide reads the entry's own
  // rectangle and points, so the entry is moved into the picture for the time of the drawing.
  const int32_t dx = R.Left - entry.Rect.Left;
  const int32_t dy = R.Top - entry.Rect.Top;
  entry.Rect = R;
  entry.TransitionRect = SlidesOffset(entry.TransitionRect, dx, dy);
  entry.LeftSpace = 0;
  entry.RightSpace = 0;
  for (TSoundMarkerInfo& m : entry.SoundMarkers) m.P = TPoint(m.P.X + dx, m.P.Y + dy);
  const TClipRectGuard guard(Picture);
  Picture.ResetClipRect();
  bool pending = false;
  PaintSlide(VisibleIndex, Picture, R, pending, false);
}

// Builds the drag window's picture from the pressed box, and from the linked layers when a single
// clip is dragged. It relies on FLastHitTestInfo from the press, and also sets the block's
// MovingPoint and the ID lists of the linked layers.
void TTimeLineLayerSlides::PrepareMovingPicture() {
  TFormTimeLineMoving* form = FormTimeLineMoving();
  // Emptied first, so an early return leaves no picture of the previous drag.
  if (form) form->Image32.SetSize(0, 0);
  FLinkLayerIDs.clear();
  FLinkVideoLayerIDs.clear();
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  TFrameList* frames = Slides();
  if (!b || !c || !frames) return;
  TTimeLineLayerLayers* const lanes[2] = {b->LayerLayers.get(), b->LayerVideoLayers.get()};
  std::vector<int64_t>* const ids[2] = {&FLinkLayerIDs, &FLinkVideoLayerIDs};
  // The linked lanes are laid out again because their drawn bars give the rectangles used below.
  for (TTimeLineLayerLayers* lane : lanes)
    if (lane->Link()) lane->UpdateVisibleLayers();
  const int32_t v = FLastHitTestInfo.VisibleIndex;
  if (!form || v < 0 || v >= static_cast<int32_t>(VisibleSlides.size())) return;
  const TRect R = VisibleSlides[static_cast<size_t>(v)].Rect;
  const int32_t index = VisibleSlides[static_cast<size_t>(v)].Index;
  const int32_t W = R.Width();
  const int32_t H = R.Height();
  const int32_t selected = c->IsSelect();
  const int32_t cw = ControlWidth();

  // 1. The layers that travel with a single clip, and the box holding them and the clip.
  struct TLinked {
    TTimeLineLayerLayers* Lane;
    int32_t VisibleIndex;
    TRect Rect;
  };
  std::vector<TLinked> linked;
  TRect bounds = R;
  if (selected < 2 && frames->GetFrame(index)) {
    int64_t s = 0, e = 0;
    LinkSpan(index, s, e);
    for (int k = 0; k < 2; ++k) {
      TTimeLineLayerLayers& lane = *lanes[k];
      if (!lane.Link() || !lane.Layers) continue;
      const std::vector<TLayerDrawInfo>& drawn = lane.VisibleLayers();
      for (size_t i = 0; i < drawn.size(); ++i) {
        const TLayerTrack* t = lane.Layers->GetLayer(drawn[i].Index);
        // A layer belongs to the clip in whose span it begins. One that begins exactly at e is
        // left out, however far it reaches back or on in other respects.
        if (!t || t->CutBegin < s || t->CutBegin >= e) continue;
        ids[k]->push_back(t->ID);
        linked.push_back({&lane, static_cast<int32_t>(i), drawn[i].Rect});
        bounds.Left = std::min(bounds.Left, drawn[i].Rect.Left);
        bounds.Right = std::max(bounds.Right, drawn[i].Rect.Right);
        // The bottom is not widened: the picture always ends at the clip's lower edge.
        bounds.Top = std::min(bounds.Top, drawn[i].Rect.Top);
      }
    }
  }
  // 2. The picture's width.
  const int32_t boxWidth = R.Right - std::max(R.Left, TimeLineHeaderWidth);
  int32_t w = SlidesPictureWidth;
  // A short clip, or any linked lane, takes the box's width right of the header instead, limited
  // to what fits in the control.
  if (boxWidth < SlidesPictureWidth || lanes[0]->Link() || lanes[1]->Link())
    w = std::min({boxWidth, cw - bounds.Left, cw - TimeLineHeaderWidth});
  const bool several = selected >= 2 && MultiForMovingPreview && !MultiForMovingPreview->Empty();
  if (several) w = MultiForMovingPreview->Width();
  // 3. The grab offset: a clip wider than the picture shows around the grab point.
  const int32_t content = linked.empty() ? W : bounds.Width();
  const TPoint grab = FLastHitTestInfo.DxDy;
  // s is the clip's left in the picture, never above 0 at this point. With a 1000-pixel clip
  // grabbed at 500 and a picture of 300, s = 150 - 500 = -350, so the grab point sits in the
  // middle.
  int32_t s = std::min(w / 2 - grab.X, 0);
  // Near the clip's end this avoids an empty right side: grabbed at 950, s would be -800, but the
  // content would end too early, so it becomes 300 - 1000 = -700.
  if (content < w - s) s = w - content;
  b->MovingPoint = TPoint(grab.X + s, grab.Y);
  TBitmap32& picture = form->Image32;
  // 4. Several clips.
  if (several) {
    picture.AssignPixels(*MultiForMovingPreview);
    return;
  }
  if (w <= 0 || H <= 0) return;
  const bool cutLeft = s < 0;
  // The part of the clip right of the picture's edge is w - s short of W; the fade marks that side
  // as continuing.
  const bool cutRight = w - s < W;
  // 5. The clip alone.
  if (linked.empty()) {
    picture.SetSize(w, H);
    PaintSlideInto(v, picture, TRect(s, 0, s + W, H));
    if (MaskForMovingPreview && (cutLeft || cutRight)) FadeDragPictureSides(picture, MaskForMovingPreview, cutLeft, cutRight);
    return;
  }
  // 6. The clip with its layers: each layer with its link line, then the clip.
  picture.SetSize(w, R.Bottom - bounds.Top);
  picture.Clear(0xFFFFFFFFu);
  const int32_t layerLeft = w < W ? std::max(R.Left, TimeLineHeaderWidth) : bounds.Left;
  for (const TLinked& l : linked) {
    const TRect P = SlidesOffset(l.Rect, -layerLeft, -bounds.Top);
    const int32_t lw = P.Width();
    // The line is centred in a narrow bar and sits at LineLinkOffset in a wider one.
    const int32_t x1 = P.Left + std::min(std::max((lw - LineLinkWidth) / 2, 0), LineLinkOffset);
    if (x1 < w) {
      // At least one pixel wide, even for a bar with almost no width.
      const int32_t x2 = std::max(std::min(x1 + LineLinkWidth, P.Right), x1 + 1);
      TColor32 color = l.Lane->LineLinkColor;
      // The mask caps the alpha, turning 0xFF into 0x90, so the lines of very narrow bars look
      // lighter.
      if (lw <= LineLinkWidth) color &= 0x90FFFFFFu;
      picture.FrameRectTS(x1, P.Top + 32, x2, Height() + 32, color);
    }
    // The bar is painted over the top of its link line, and the clip, painted last, covers the
    // line's lower end.
    l.Lane->PaintLayer(l.VisibleIndex, picture, P, false);
    if (MaskForMovingPreview && (cutLeft || w - s < lw))
      SlidesFadeBand(picture, *MaskForMovingPreview, P.Top, P.Bottom, l.Rect.Left < TimeLineHeaderWidth, P.Right > w);
  }
  int32_t x = R.Left - bounds.Left;
  // A clip wider than the picture shows its start if that is in view, and otherwise its end: x = w
  // - W, for example 300 - 1000 = -700. If it runs past both sides of the control, it keeps its
  // place on screen.
  if (w < W) {
    if (R.Left > 0)
      x = 0;
    else if (R.Right >= cw)
      x = R.Left;
    else
      x = w - W;
  }
  const int32_t y = R.Top - bounds.Top;
  PaintSlideInto(v, picture, TRect(x, y, x + W, y + H));
  if (MaskForMovingPreview && (cutLeft || cutRight))
    SlidesFadeBand(picture, *MaskForMovingPreview, y, y + H, R.Left < TimeLineHeaderWidth, w < W && R.Right > cw);
}
