/*
 * Turns times into pixels, and draws and drives the common parts of a timeline: a base lane, the
 * ruler, the draggable time cursor, a hint box, the scroll strip and a vertical line. A content
 * pixel is the time multiplied by TimeLinePixelsPerSecond and the scale; taking off the scroll
 * position and adding the header width gives the client pixel, and a cursor drag runs the same sum
 * backwards. Lanes keep no zoom or scroll of their own but ask the block and the control through
 * their parent. The free functions supply the geometry, volume envelope and picture work. The
 * ruler paints with the divisions that UpdateDivisions stored earlier.
 */
#include "engine/timeline/TimeLineBlock.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "controls/PosBar.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/MathUtils.h"

TTrackMovingInfo DropTrackInfo;

const double TimeLineScales[TimeLineScaleCount] = {
    0.0166667, 0.0333333333333, 0.05, 0.066667, 0.1, 0.125, 0.2, 0.25, 0.333333333333,
    0.5,       0.6667,          1.0,  2.0,      3.0, 4.0,   6.0, 7.5,  12.0,
    15.0,      20.0,            30.0, 60.0,     80.0, 120.0, 240.0, 600.0, 1500.0};

// Clamps while the value is still 64 bits wide; a plain cast of a far-off pixel could wrap round
// to the opposite side of the view.
int32_t SaturateToInt32(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

// The result is relative to the start of the content, before scrolling and the header are applied.
// For example, 1500 ms at scale 2 lies 3 * TimeLinePixelsPerSecond pixels in.
int32_t TimeToContentPixels(int64_t TimeMs, double Scale) {
  const double v = static_cast<double>(TimeMs) / 1000.0 * TimeLinePixelsPerSecond * Scale;
  // The comparison is negated so that a NaN fails it too; casting a NaN or an out-of-range double
  // to int is undefined. A NaN ends up as INT32_MAX.
  if (!(std::fabs(v) < 2147483647.0)) return v < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<int32_t>(Round(v));
}

// ---- Drawing routines ----

void RenderTextHalo(TBitmap32& Bitmap, int32_t X, int32_t Y, const QString& Text, int32_t AALevel, TColor32 Color) {
  // Draws just the outline: the mask is blended four times, one pixel left, right, above and
  // below. The caller draws the text itself at X, Y afterwards if it is to stand out from the
  // halo.
  if (Bitmap.Empty() || (Color >> 24) == 0 || Text.isEmpty()) return;
  AALevel = std::clamp(AALevel, -1, 4);
  // The mask: white text on black, its blue channel becoming the alpha of Color's RGB.
  TBitmap32 mask;
  mask.SetFont(Bitmap.Font());
  // The extra space makes the mask one blank wider than the text, which leaves room for a last
  // glyph that leans past its advance width.
  const TSize extent = mask.TextExtent(Text + QLatin1Char(' '));
  if (extent.cx <= 0 || extent.cy <= 0) return;
  mask.SetSize(extent.cx, extent.cy);
  mask.Clear(0xFF000000u);
  mask.RenderText(0, 0, Text, AALevel == 0 ? 0 : 1, 0xFFFFFFFFu);
  const TColor32 rgb = Color & 0x00FFFFFFu;
  for (int32_t y = 0; y < mask.Height(); ++y) {
    TColor32* row = mask.ScanLine(y);
    // White on black gives equal channels, so blue is the glyph's coverage: 0 becomes transparent,
    // 255 opaque, and antialiased edges stay in between.
    for (int32_t x = 0; x < mask.Width(); ++x) row[x] = (static_cast<TColor32>(row[x] & 0xFF) << 24) | rgb;
  }
  mask.SetDrawMode(dmBlend);
  mask.SetCombineMode(Bitmap.CombineMode());
  // The row loop used up the pixel alpha for coverage, so the alpha of Color has to come in as
  // master alpha.
  mask.SetMasterAlpha(static_cast<uint8_t>(Color >> 24));
  Bitmap.Draw(X - 1, Y, mask);
  Bitmap.Draw(X + 1, Y, mask);
  Bitmap.Draw(X, Y - 1, mask);
  Bitmap.Draw(X, Y + 1, mask);
}

// Lowers the chosen channels of the whole bitmap in place, stopping at 0. With Amount 40 a channel
// of 100 becomes 60 and one of 30 becomes 0.
void SubtractChannels(TBitmap32& Bitmap, uint8_t Channels, uint8_t Amount) {
  TColor32 sub = 0;
  if (Channels & ChannelBlue) sub |= Amount;
  if (Channels & ChannelGreen) sub |= static_cast<TColor32>(Amount) << 8;
  if (Channels & ChannelRed) sub |= static_cast<TColor32>(Amount) << 16;
  if (Channels & ChannelAlpha) sub |= static_cast<TColor32>(Amount) << 24;
  const size_t n = static_cast<size_t>(Bitmap.Width()) * static_cast<size_t>(Bitmap.Height());
  TColor32* p = Bitmap.Bits();
  for (size_t i = 0; i < n; ++i) {
    TColor32 c = p[i];
    TColor32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      // Each channel is subtracted on its own as a signed number; subtracting whole pixels would
      // let a borrow run into the next channel.
      const int32_t v = static_cast<int32_t>((c >> shift) & 0xFF) - static_cast<int32_t>((sub >> shift) & 0xFF);
      out |= static_cast<TColor32>(std::max(v, 0)) << shift;
    }
    p[i] = out;
  }
}

TRect IntersectRects(const TRect& A, const TRect& B) {
  TRect r(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom));
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

// Tolerance is measured vertically and does not widen the segment in X. For A (0,0), B (10,20) and
// Tolerance 2, a point at X 5 hits from Y 8 to Y 12.
bool PointNearSegment(const TPoint& P, const TPoint& A, const TPoint& B, int32_t Tolerance) {
  // The ends may come in either order; sorting them by X lets one range test and one slope formula
  // serve both. On equal X, A counts as the left end.
  const TPoint& l = A.X <= B.X ? A : B;
  const TPoint& r = A.X <= B.X ? B : A;
  if (P.X < l.X || P.X > r.X) return false;
  double y = l.Y;
  if (l.X != r.X) {
    const double slope = static_cast<double>(r.Y - l.Y) / static_cast<double>(r.X - l.X);
    y = slope * P.X + (l.Y - slope * l.X);
  }
  return y - Tolerance <= P.Y && P.Y <= y + Tolerance;
}

// Takes both kinds of separator, whichever comes last. lastIndexOf gives -1 when there is none, so
// a bare name is returned whole, and a name ending in a separator gives an empty string.
QString FileNamePart(const QString& Name) {
  const qsizetype cut = std::max(Name.lastIndexOf(QLatin1Char('\\')), Name.lastIndexOf(QLatin1Char('/')));
  return cut >= 0 ? Name.mid(cut + 1) : Name;
}

// An X outside the segment gives 0.0, which can't be told from a real height of 0, so callers
// should check the range if that matters. On equal X the height of A is returned.
double YOnSegment(int32_t X, const TPoint& A, const TPoint& B) {
  const TPoint& l = A.X <= B.X ? A : B;
  const TPoint& r = A.X <= B.X ? B : A;
  if (X < l.X || X > r.X) return 0.0;
  if (l.X == r.X) return l.Y;
  const double slope = static_cast<double>(r.Y - l.Y) / static_cast<double>(r.X - l.X);
  return slope * X + (l.Y - slope * l.X);
}

// ---- Volume envelopes ----

void PaintVolumeLine(TBitmap32& Buffer, const TArraySoundMarkerInfo& Markers, int32_t Left, int32_t Right,
                     TColor32 Color, std::vector<TPoint>& LinePoints) {
  // The envelope runs flat from Left to the first marker and flat from the last marker to Right,
  // so a single marker gives a level line. Without markers nothing is drawn.
  if (Markers.empty()) return;
  auto segment = [&](const TPoint& A, const TPoint& Z) {
    Buffer.LineFS(static_cast<float>(A.X), static_cast<float>(A.Y), static_cast<float>(Z.X), static_cast<float>(Z.Y),
                  Color, true);
  };
  TPoint prev(Left, Markers.front().P.Y);
  // Points are appended without clearing LinePoints: n markers add n + 2 points, the two extra
  // ones being the flat ends.
  LinePoints.push_back(prev);
  for (const TSoundMarkerInfo& m : Markers) {
    segment(prev, m.P);
    LinePoints.push_back(m.P);
    prev = m.P;
  }
  const TPoint end(Right, prev.Y);
  segment(prev, end);
  LinePoints.push_back(end);
}

void PaintVolumeMarkers(TBitmap32& Buffer, const TArraySoundMarkerInfo& Markers, int32_t Left, int32_t Right,
                        const TBitmap32* Bitmap) {
  if (!Bitmap || Bitmap->Empty()) return;
  // A marker counts as visible by the middle two thirds of its picture. With width 12, Left 100
  // and Right 200, markers from X 98 to X 202 are drawn.
  const int32_t w3 = Bitmap->Width() / 3;
  for (const TSoundMarkerInfo& m : Markers) {
    const int32_t x = m.P.X;
    if (x + w3 >= 0 && x - w3 <= Buffer.Width() && x + w3 >= Left + 2 && x - w3 <= Right - 2)
      Buffer.Draw(x - Bitmap->Width() / 2, m.P.Y - Bitmap->Height() / 2, *Bitmap);
  }
}

TVolumeEnvelopeHit HitVolumeEnvelope(const TArraySoundMarkerInfo& Markers, int32_t Left, int32_t Right, int32_t X,
                                     int32_t Y, int32_t Half, bool InBox) {
  // Markers are tested before lines, because a line passes through each marker and would otherwise
  // take its hits. Where markers overlap, the first in the array wins.
  TVolumeEnvelopeHit hit;
  if (Markers.empty()) return hit;
  for (const TSoundMarkerInfo& m : Markers) {
    if (X >= m.P.X - Half && X < m.P.X + Half && Y >= m.P.Y - Half && Y < m.P.Y + Half) {
      hit.IsMarker = true;
      hit.Marker = m.IndexMarker;
      // The offset is taken from the top left corner of the marker's square, not its centre, so at
      // the centre it is (Half, Half).
      hit.DxDy = TPoint(X - (m.P.X - Half), Y - (m.P.Y - Half));
      return hit;
    }
  }
  // Left and Right name the markers at the ends of the line that was hit; -1 stands for the flat
  // end where there is no marker.
  auto line = [&](int32_t L, int32_t R) {
    hit.IsLine = true;
    hit.Left = L;
    hit.Right = R;
    return hit;
  };
  const TPoint p(X, Y);
  if (PointNearSegment(p, TPoint(Left, Markers.front().P.Y), Markers.front().P, 2))
    return line(-1, Markers.front().IndexMarker);
  // The flat lead-in above is tested whatever InBox says; the tail and the lines between markers
  // need InBox to be true.
  if (!InBox) return hit;
  if (PointNearSegment(p, Markers.back().P, TPoint(Right, Markers.back().P.Y), 2))
    return line(Markers.back().IndexMarker, -1);
  for (size_t k = 0; k + 1 < Markers.size(); ++k)
    if (PointNearSegment(p, Markers[k].P, Markers[k + 1].P, 2)) return line(Markers[k].IndexMarker, Markers[k + 1].IndexMarker);
  return hit;
}

QString VolumeLineHintText(const TArraySoundMarkerInfo& Markers, int32_t LeftIndex, int32_t RightIndex,
                           int64_t LeftVolume, int64_t RightVolume, int32_t ClientX) {
  // Equal volumes need no markers, so this also serves the flat ends, where one index is -1. It
  // must stay ahead of the index check, which would return an empty text for them.
  if (LeftVolume == RightVolume) return QString::number(LeftVolume) + QStringLiteral("%");
  const int32_t n = static_cast<int32_t>(Markers.size());
  if (LeftIndex < 0 || RightIndex < 0 || LeftIndex >= n || RightIndex >= n) return QString();
  // The volumes stand in for Y, so YOnSegment interpolates the percentage along X. From 100 at X 0
  // to 50 at X 200, a pointer at X 100 reads 75%.
  const double y = YOnSegment(ClientX, TPoint(Markers[static_cast<size_t>(LeftIndex)].P.X, static_cast<int32_t>(LeftVolume)),
                              TPoint(Markers[static_cast<size_t>(RightIndex)].P.X, static_cast<int32_t>(RightVolume)));
  return QString::number(Round(y)) + QStringLiteral("%");
}

// ---- Drag pictures ----

void FadeDragPictureSides(TBitmap32& Picture, const TBitmap32* Mask, bool Left, bool Right) {
  // Builds a full-size mask, white where nothing fades, and writes its brightness into the
  // picture's alpha. The old alpha is replaced, not multiplied.
  if (!Mask || Mask->Empty() || Picture.Empty() || (!Left && !Right)) return;
  TBitmap32 m;
  m.SetSize(Picture.Width(), Picture.Height());
  m.Clear(0xFFFFFFFFu);
  if (Left) m.Draw(0, 0, *Mask);
  if (Right) {
    // The right side reuses the left mask: with the canvas turned by 180 degrees, the bottom left
    // corner is the final top right one. The second turn puts an already drawn left fade back in
    // place.
    m.Rotate180();
    m.Draw(0, m.Height() - Mask->Height(), *Mask);
    m.Rotate180();
  }
  const size_t n = static_cast<size_t>(Picture.Width()) * static_cast<size_t>(Picture.Height());
  const TColor32* src = m.Bits();
  TColor32* dst = Picture.Bits();
  for (size_t i = 0; i < n; ++i) {
    const TColor32 c = src[i];
    // The weights add up to 256, so the shift by 8 keeps the full range: white gives 255, which
    // stays opaque, and grey 128 gives 128.
    const uint32_t v = (61u * ((c >> 16) & 0xFF) + 174u * ((c >> 8) & 0xFF) + 21u * (c & 0xFF)) >> 8;
    dst[i] = (dst[i] & 0x00FFFFFFu) | (v << 24);
  }
}

// The right and bottom edges are included, so a point on the border between two screens goes to
// the one listed first. A point on no screen gives (0, 0).
TPoint MonitorOriginAtPoint(const TPoint& P) {
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->geometry();
    if (P.X >= r.left() && P.X <= r.left() + r.width() && P.Y >= r.top() && P.Y <= r.top() + r.height())
      return TPoint(r.left(), r.top());
  }
  return TPoint(0, 0);
}

// ---- TTimeLineLayer ----

TTimeLineLayer::TTimeLineLayer(TTimeLineBlock* AParent, int32_t ATop) : Top(ATop), FParent(AParent) {}

// A lane without a parent has no control; the getters below then fall back to 0, and Scale to 1.0,
// so geometry can still be computed.
TTimeLineEx* TTimeLineLayer::Control() const { return FParent ? FParent->Control() : nullptr; }

int32_t TTimeLineLayer::ControlWidth() const { return Control() ? Control()->width() : 0; }
int32_t TTimeLineLayer::ControlHeight() const { return Control() ? Control()->height() : 0; }
int32_t TTimeLineLayer::ScrollPosition() const {
  return Control() && Control()->ScrollBar ? Control()->ScrollBar->Position() : 0;
}
double TTimeLineLayer::Scale() const { return FParent ? FParent->Scale() : 1.0; }

int32_t TTimeLineLayer::RightLimit() const {
  TTimeLineEx* c = Control();
  if (!c) return 0;
  // isVisibleTo asks whether the bar would show once the control does, so the limit is right even
  // while the window itself is still hidden.
  if (c->VertScrollBar && c->VertScrollBar->isVisibleTo(c)) return c->VertScrollBar->x() - 1;
  return c->width();
}

void TTimeLineLayer::SetHeight(int32_t Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  TTimeLineBlock* b = FParent;
  // Lane constructors may call SetHeight while the block is still creating its lanes. Until all
  // five exist the height is just stored and nothing is moved.
  if (!b || !b->LayerLayers || !b->LayerVideoLayers || !b->LayerSlides || !b->LayerMusic || !b->LayerRecords) return;
  // Each Top is worked out from the lane above, so the order from top to bottom matters. One pixel
  // is left between lanes: a Top of 25 and a height of 30 put the next lane at 56.
  b->LayerVideoLayers->Top = b->LayerLayers->Top + b->LayerLayers->Height() + 1;
  b->LayerSlides->Top = b->LayerVideoLayers->Top + b->LayerVideoLayers->Height() + 1;
  b->LayerMusic->Top = b->LayerSlides->Top + b->LayerSlides->Height() + 1;
  b->LayerRecords->Top = b->LayerMusic->Top + b->LayerMusic->Height() + 1;
  // The scroll strip is not part of the stack; it hangs from the bottom edge of the control.
  if (b->LayerScroll) b->LayerScroll->Top = ControlHeight() - b->LayerScroll->Height();
}

void TTimeLineLayer::SetLink(bool Value) {
  if (Value == FLink) return;
  FLink = Value;
  if (FParent) FParent->Resize();
  if (Control()) Control()->update();
}

void TTimeLineLayer::SetSelected(bool Value) {
  if (Value == FSelected) return;
  FSelected = Value;
  if (Control()) Control()->update();
}

// Fills the lane, then the header over it, then the frames. The frame reaches w + 1 so that its
// right edge falls outside the buffer and isn't seen.
void TTimeLineLayer::Paint(TBitmap32& Buffer) {
  const int32_t w = Buffer.Width();
  Buffer.FillRectTS(91, Top, w + 1, Top + FHeight + 1, ColorBg);
  Buffer.FillRectTS(0, Top, TimeLineHeaderWidth, Top + FHeight, ColorLeftPanel);
  if (LineButtom) {
    Buffer.FrameRectTS(0, Top, w + 1, Top + FHeight, ColorBorder);
    Buffer.FrameRectTS(0, Top, TimeLineHeaderWidth, Top + FHeight, ColorBorder);
  } else {
    Buffer.FrameRectTS(0, Top, w + 1, Top + FHeight + 1, ColorBorder);
  }
  if (Icon && !Icon->Empty()) Buffer.Draw((45 - Icon->Width()) / 2, Top + (FHeight - Icon->Height()) / 2, *Icon);
}

void TTimeLineLayer::MouseDown(TMouseButton, TShiftState, int32_t, int32_t) {}
void TTimeLineLayer::MouseMove(TShiftState, int32_t, int32_t) {}
void TTimeLineLayer::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {}

bool TTimeLineLayer::HitTest(int32_t X, int32_t Y) {
  if (!Control() || !FParent || !FParent->LayerTime) return false;
  const int32_t rulerBottom = FParent->LayerTime->Top + FParent->LayerTime->Height();
  // A lane scrolled up under the ruler must not take the ruler's clicks, so hits begin just below
  // it.
  int32_t top = std::max(Top, rulerBottom + 1);
  // While MovingMode is mmFrameWithBorder the slides lane takes hits from the top of the control,
  // across the ruler and the lanes above it.
  if (this == static_cast<TTimeLineLayer*>(FParent->LayerSlides.get()) && FParent->MovingMode == mmFrameWithBorder)
    top = 0;
  // Every lane ends at its own bottom, also when scrolled up under the ruler.
  const int32_t bottom = Top + FHeight;
  return X >= TimeLineHeaderWidth && X < RightLimit() && Y >= top && Y < bottom;
}

// ---- TTimeLineLayerTime ----

TTimeLineLayerTime::TTimeLineLayerTime(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {
  SetHeight(24);
}

namespace {
// One zoom step of the ruler. RangeInMs is the time between labels; MaxDiv and MinDiv count the
// ticks inside, so they split it into MaxDiv + 1 parts and each of those into MinDiv + 1.
struct TRulerRow {
  int32_t MaxB;  // the highest b of the row
  int32_t RangeInMs;
  int32_t MaxDiv;
  int32_t MinDiv;
};
// Rows must stay sorted by MaxB, as the search takes the first that fits. In {100, 60000, 3, 4}
// there is a label each minute, a tick every 15 s and a small one every 3 s.
constexpr TRulerRow RulerRows[] = {
    {2, 3600000, 5, 3},   {4, 1800000, 4, 3},   {5, 1200000, 4, 3},  {7, 900000, 4, 3},    {11, 600000, 3, 4},
    {14, 480000, 3, 4},   {20, 300000, 4, 4},   {25, 240000, 3, 4},  {40, 180000, 3, 4},   {50, 120000, 3, 4},
    {70, 90000, 2, 5},    {100, 60000, 3, 4},   {200, 30000, 4, 3},  {300, 20000, 3, 4},   {400, 15000, 4, 2},
    {600, 10000, 4, 4},   {790, 8000, 3, 4},    {1200, 5000, 4, 3},  {1500, 4000, 3, 4},   {2000, 3000, 2, 4},
    {3000, 2000, 3, 4},   {6000, 1000, 4, 4},   {8200, 750, 4, 4},   {12000, 500, 4, 4},   {24000, 250, 4, 4},
    {60000, 100, 4, 4},   {INT32_MAX, 40, 3, 4}};
}  // namespace

// Paint combines the stored row with the current Scale(), so this has to run after a zoom change
// and before the next paint.
void TTimeLineLayerTime::UpdateDivisions() {
  // b is the width of 50 seconds in pixels. At b = 150 the row ending at 200 is taken: 30 s
  // between labels, which is 90 pixels.
  const int64_t b = Round(Scale() * TimeLinePixelsPerSecond * 50);
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(RulerRows)); ++i) {
    // Rows cover 0 upwards; a b below 0 cannot come from a clamped zoom and takes the last row.
    if (b >= 0 && b <= RulerRows[i].MaxB) {
      FRangeInMs = RulerRows[i].RangeInMs;
      FRangeCountMaxDiv = RulerRows[i].MaxDiv;
      FRangeCountMinDiv = RulerRows[i].MinDiv;
      FCurrentIndexScale = i;
      return;
    }
  }
  const TRulerRow& last = RulerRows[std::size(RulerRows) - 1];
  FRangeInMs = last.RangeInMs;
  FRangeCountMaxDiv = last.MaxDiv;
  FRangeCountMinDiv = last.MinDiv;
  FCurrentIndexScale = static_cast<int32_t>(std::size(RulerRows)) - 1;
}

void TTimeLineLayerTime::Paint(TBitmap32& Buffer) {
  if (Control()) Buffer.SetFont(TFont(Control()->font()));
  const int32_t bw = Buffer.Width();
  int32_t R = bw + 1;
  if (Control() && Control()->VertScrollBar && Control()->VertScrollBar->isVisibleTo(Control()))
    R = Control()->VertScrollBar->x() - 1;
  if (GradientPhone && !GradientPhone->Empty())
    Buffer.Draw(TRect(0, Top, bw + 1, Top + Height()), GradientPhone->BoundsRect(), *GradientPhone);
  else
    Buffer.FillRectTS(0, Top, bw + 1, Top + Height(), ColorBg);
  const TRect savedClip = Buffer.ClipRect();
  // Keeps ticks and labels from running under the vertical scroll bar.
  Buffer.SetClipRect(TRect(0, 0, std::min(R, bw), Buffer.Height()));

  const int32_t P = ScrollPosition();
  const int32_t bottomY = Top + Height() - 1;
  // s, m and n are the pixel distances between labels, between the larger ticks and between the
  // smallest ones.
  const float s = static_cast<float>(FRangeInMs / 1000.0 * TimeLinePixelsPerSecond * Scale());
  const float m = s / static_cast<float>(FRangeCountMaxDiv + 1);
  const float n = m / static_cast<float>(FRangeCountMinDiv + 1);
  const int32_t limit = Control() ? Control()->width() : bw;
  // The loop below advances by s, so a zero or non-finite width would keep it from ending
  // properly.
  if (s > 0 && std::isfinite(s)) {
    auto minorTicks = [&](float x) {
      for (int32_t i = 0; i <= FRangeCountMaxDiv; ++i) {
        const int64_t mx = Trunc(x + static_cast<float>(i) * m + TimeLineHeaderWidth);
        Buffer.VertLineS(SaturateToInt32(mx), bottomY, bottomY - 6, ColorMiniLines);
        for (int32_t j = 1; j <= FRangeCountMinDiv; ++j) {
          const int64_t nx = Trunc(x + static_cast<float>(i) * m + static_cast<float>(j) * n + TimeLineHeaderWidth);
          Buffer.VertLineS(SaturateToInt32(nx), bottomY, bottomY - 2, ColorMiniLines);
        }
      }
    };
    // Starts at the labelled tick nearest to the scroll position. With s = 100, P = 230 gives x =
    // -30, while P = 270 gives x = 30 and leaves a gap on the left that the next line fills.
    float x = static_cast<float>(Round(static_cast<float>(P) / s)) * s - static_cast<float>(P);
    // The interval before the first labelled tick: its ticks right of the header would be missing.
    if (x > 0) minorTicks(x - s);
    while (x + TimeLineHeaderWidth < limit) {
      const int32_t tx = SaturateToInt32(Round(x + TimeLineHeaderWidth));
      Buffer.VertLineS(tx, bottomY, bottomY - 9, ColorLines);
      // The label's number is recovered from the position by rounding, so small float errors from
      // adding s again and again don't change the text.
      const int64_t k = Round((x + static_cast<float>(P)) / s);
      if (k >= 0) {
        const QString text = MsToRulerText(k * FRangeInMs, FRangeInMs < 1000, true, true);
        const TSize ext = Buffer.TextExtent(text);
        // The start's label begins right of its tick, clear of the header and of the cursor's head.
        const double left = k == 0 ? x + 9.0 : x - ext.cx / 2.0;
        Buffer.RenderText(SaturateToInt32(Round(left + TimeLineHeaderWidth)), bottomY - ext.cy - 7, text, 1, ColorText);
      }
      minorTicks(x);
      x += s;
    }
  }
  // The header hides what was scrolled under it.
  if (GradientPhone && !GradientPhone->Empty())
    Buffer.Draw(TRect(0, Top, TimeLineHeaderWidth, Top + Height()),
                TRect(0, 0, std::min(TimeLineHeaderWidth, GradientPhone->Width()), GradientPhone->Height()),
                *GradientPhone);
  else
    Buffer.FillRectTS(0, Top, TimeLineHeaderWidth, Top + Height(), ColorLeftPanel);
  Buffer.SetClipRect(savedClip);
}

// ---- TTimeLineLayerThumb ----

TTimeLineLayerThumb::TTimeLineLayerThumb(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {}

int32_t TTimeLineLayerThumb::PictureWidth() const {
  TBitmap32* left = ThumbDrawer.NormalDrawer.BitmapLeft();
  return left ? left->Width() : 0;
}

// The sum is made in 64 bits because TimeToContentPixels may already have returned INT32_MAX, and
// adding the header to that would overflow.
int32_t TTimeLineLayerThumb::CursorX() const {
  const int64_t t = Parent() ? Parent()->TimePosition() : 0;
  // Far outside the view the place only needs to stay outside it, with room for the picture's
  // arithmetic.
  constexpr int64_t Far = int64_t(1) << 30;
  return static_cast<int32_t>(std::clamp<int64_t>(
      static_cast<int64_t>(TimeToContentPixels(t, Scale())) - ScrollPosition() + TimeLineHeaderWidth, -Far, Far));
}

// The picture is centred on the cursor: at X 200 a width of 15 gives 193 to 208. Without a picture
// the rectangle has no width.
TRect TTimeLineLayerThumb::ThumbRect() const {
  const int32_t x = CursorX();
  if (!ThumbDrawer.NormalDrawer.BitmapLeft()) return TRect(x, Top, x, Top + 24);
  const int32_t w = PictureWidth();
  const int32_t left = SaturateToInt32(static_cast<int64_t>(x) - w / 2);
  return TRect(left, Top, SaturateToInt32(static_cast<int64_t>(left) + w), Top + 24);
}

bool TTimeLineLayerThumb::HitTest(int32_t X, int32_t Y) {
  if (!Control()) return false;
  // The area starts half a picture left of the header's edge, since at time 0 the left half of the
  // picture lies over the header.
  return X >= TimeLineHeaderWidth - PictureWidth() / 2 && X < RightLimit() && Y >= 0 && Y < 24;
}

bool TTimeLineLayerThumb::HitTestTumb(const TPoint& APoint) const {
  TBitmap32* pic = ThumbDrawer.NormalDrawer.BitmapLeft();
  if (!pic) return false;
  const TRect r = ThumbRect();
  if (APoint.X < r.Left || APoint.X >= r.Right || APoint.Y < r.Top || APoint.Y >= r.Bottom) return false;
  const int32_t px = APoint.X - r.Left;
  const int32_t py = APoint.Y - r.Top;
  // The rectangle is 24 high whatever the picture's size, so a point inside it can still lie below
  // a shorter picture.
  if (px < 0 || py < 0 || px >= pic->Width() || py >= pic->Height()) return false;
  // Transparent pixels don't count, so the hit follows the shape of the picture.
  return (pic->Pixel(px, py) >> 24) != 0;
}

void TTimeLineLayerThumb::MouseDown(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  if (!b || !c) return;
  b->LayerLayers->ResetLastHitTestInfo();
  b->LayerVideoLayers->ResetLastHitTestInfo();
  b->LayerMusic->ResetLastHitTestInfo();
  b->LayerRecords->ResetLastHitTestInfo();
  if (Shift.testFlag(ssDouble) || c->FrameList().Count() == 0) return;
  // A press anywhere in the strip starts a drag, not just one on the picture. Double clicks and an
  // empty frame list have already returned.
  IsMoving = HitTest(X, Y);
  if (IsMoving) {
    b->MovingPos = TPoint(X, -1);
    c->TimerTag = 4;
    c->TimerHelper->start();
  }
  if (HitTestTumb(TPoint(X, Y))) {
    const TRect r = ThumbRect();
    // Remembers how far from the middle the picture was grabbed, so that it doesn't jump to the
    // pointer. A press beside it uses 0 and brings the cursor to the pointer.
    FMovingDx = X - (r.Left + r.Width() / 2);
  } else {
    FMovingDx = 0;
  }
  if (c->OnBeginChangeTime) c->OnBeginChangeTime(c);
  // Applies the press position at once, so a simple click moves the time too. IsMoving and
  // FMovingDx must be set before this.
  MouseMove(Shift, X, Y);
}

void TTimeLineLayerThumb::MouseMove(TShiftState, int32_t X, int32_t Y) {
  TTimeLineBlock* b = Parent();
  TTimeLineEx* c = Control();
  if (!b || !c) return;
  if (IsMoving) {
    // Stored even when the time is left alone below.
    b->MovingPos = TPoint(X, Y);
    const int32_t pos = ScrollPosition();
    // Past an edge with room left to scroll, the time is not set here; that is left to the timer
    // started in MouseDown. At the end of the scroll range the pointer sets it again.
    const bool timerScrolls = (X < TimeLineHeaderWidth && pos > 0) || (X > c->width() - 6 && pos < c->ScrollBar->Max());
    if (!timerScrolls) {
      const int32_t h = PictureWidth() / 2;
      // The lower bound lets the pointer go half a picture left of the header, which a drag by the
      // picture's left half needs in order to reach time 0.
      const int32_t x = std::max(std::min(X, c->width()), TimeLineHeaderWidth - h);
      // The reverse of CursorX. A pointer 150 pixels right of the header with scroll position 50
      // and no grab offset is content pixel 200; at scale 2 that is 100 / TimeLinePixelsPerSecond
      // seconds.
      const double t = (static_cast<double>(x) + pos - FMovingDx - TimeLineHeaderWidth) /
                       (TimeLinePixelsPerSecond * b->Scale()) * 1000.0;
      b->SetTimePositionDirect(std::max<int64_t>(0, Round(t)));
      if (c->OnMoveChangeTime) c->OnMoveChangeTime(c);
    }
  }
  c->SetScreenCursor(crHandPoint);
}

void TTimeLineLayerThumb::MouseUp(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  if (IsMoving) {
    // The release point still counts, so this has to come before IsMoving is cleared, and before
    // OnEndChangeTime reports the end.
    MouseMove(Shift, X, Y);
    if (c && c->OnEndChangeTime) c->OnEndChangeTime(c);
  }
  IsMoving = false;
  if (c) {
    c->TimerTag = 1;
    c->TimerHelper->stop();
  }
  FMovingDx = 0;
}

void TTimeLineLayerThumb::Paint(TBitmap32& Buffer) {
  TTimeLineEx* c = Control();
  if (!c || c->FrameList().Count() == 0) return;
  // The state is 2 while dragging, 1 with the pointer on the picture's opaque pixels and 0
  // otherwise.
  const uint8_t state = IsMoving ? 2 : (HitTestTumb(c->FLastMouseMove) ? 1 : 0);
  const TRect r = ThumbRect();
  const int32_t R = RightLimit();
  const TRect saved = Buffer.ClipRect();
  const int32_t lw = PictureWidth();
  // Drawn twice with different clips: in the top 24 rows the cursor may stick out half a picture
  // over the header, while below them it is cut at the header's edge.
  Buffer.SetClipRect(TRect(TimeLineHeaderWidth - static_cast<int32_t>(Round(lw / 2.0)), 0, R, 24));
  ThumbDrawer.Draw(r, Buffer, state);
  Buffer.SetClipRect(TRect(TimeLineHeaderWidth, 24, R, Buffer.Height() - 1));
  ThumbDrawer.Draw(r, Buffer, state);
  Buffer.SetClipRect(saved);
}

// ---- TTimeLineLayerMessages ----

TTimeLineLayerMessages::TTimeLineLayerMessages(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {
  HideHint();
}

void TTimeLineLayerMessages::ShowHint(int32_t X, int32_t Y) {
  FStartPos = TPoint(X, Y);
  // Text has to be set before this call, as visibility is decided here. HideHint clears Text and
  // resets Align, so both must be set again for the next hint.
  FShowing = !Text.isEmpty();
}

void TTimeLineLayerMessages::HideHint() {
  Text.clear();
  Align = taRightJustify;
  FShowing = false;
  FStartPos = TPoint(-1, -1);
}

namespace {
bool MsgHasLineBreak(const QString& Text) {
  return Text.contains(QLatin1Char('\r')) || Text.contains(QLatin1Char('\n'));
}
QStringList MsgLines(const QString& Text) {
  QString t = Text;
  // The pairs go first; otherwise the next replacement would turn each "\r\n" into two breaks and
  // add empty lines.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t.split(QLatin1Char('\n'));
}
TSize MsgExtent(const TBitmap32& Buffer, const QString& Text) {
  if (!MsgHasLineBreak(Text)) return Buffer.TextExtent(Text);
  const QStringList lines = MsgLines(Text);
  int32_t w = 0;
  for (const QString& l : lines) w = std::max(w, Buffer.TextWidth(l));
  return TSize(w, Buffer.TextHeight(QStringLiteral("Wg")) * static_cast<int32_t>(lines.size()));
}
}  // namespace

// FStartPos lies on the bottom edge of the box, which grows upwards from it. The padding is 4
// pixels at each side and 2 above and below the text.
void TTimeLineLayerMessages::Paint(TBitmap32& Buffer) {
  if (!FShowing || Text.isEmpty()) return;
  TFont font = Control() ? TFont(Control()->font()) : Buffer.Font();
  font.setFamily(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  font.SetColor(WinColor(Color32(47, 47, 47)));
  Buffer.SetFont(font);
  const int32_t X = FStartPos.X;
  const int32_t Y = FStartPos.Y;
  TSize ext = MsgExtent(Buffer, Text);
  TRect box;
  switch (Align) {
    case taLeftJustify:
      box = TRect(X, Y - ext.cy - 4, X + ext.cx + 8, Y);
      break;
    case taCenter:
      box = TRect(X - ext.cx / 2 - 4, Y - ext.cy - 4, X + ext.cx / 2 + 4, Y);
      break;
    default: {
      // Broken into one word per line once; a text that already holds line breaks stays as it is.
      if (X - ext.cx - 8 < 0 && !MsgHasLineBreak(Text)) {
        // This changes the stored Text, so later paints take the multi-line path, and the size
        // must be measured again for the narrower text.
        Text.replace(QLatin1Char(' '), QStringLiteral("\r\n "));
        ext = MsgExtent(Buffer, Text);
      }
      // If the box still passes the left edge it is pushed right. With X 50 and a text 60 wide, d
      // is -18 and the box runs from 0 to 68 instead of -18 to 50.
      const int32_t d = std::min(X - ext.cx - 8, 0);
      box = TRect(X - ext.cx - d - 8, Y - ext.cy - 4, X - d, Y);
      break;
    }
  }
  FBoxRect = box;
  Buffer.FillRectTS(box, FBgColor);
  Buffer.FrameRectTS(box, FBorderColor);
  if (!MsgHasLineBreak(Text)) {
    Buffer.RenderText(box.Left + 4, box.Top + 2, Text, 0, FTextColor);
  } else {
    const int32_t lh = Buffer.TextHeight(QStringLiteral("Wg"));
    int32_t y = box.Top + 2;
    for (const QString& line : MsgLines(Text)) {
      Buffer.RenderText(box.Left + 4, y, line, 1, FTextColor);
      y += lh;
    }
  }
}

// ---- TTimeLineLayerScroll ----

TTimeLineLayerScroll::TTimeLineLayerScroll(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {
  SetHeight(12);
  ColorBg = Color32(223, 223, 223);
  ColorBorder = Color32(238, 238, 238);
}

void TTimeLineLayerScroll::Paint(TBitmap32& Buffer) {
  const int32_t w = Buffer.Width();
  const TRect saved = Buffer.ClipRect();
  // The strip begins 3 pixels above Top, over whatever was painted there. The limits at 0 matter
  // when the control is lower than the strip, since Top is then negative.
  Buffer.SetClipRect(TRect(0, std::max(Top - 3, 0), w, std::max(Top + Height(), 0)));
  Buffer.FillRectTS(91, Top - 2, w, Top + Height(), ColorBg);
  Buffer.FillRectTS(0, Top - 3, TimeLineHeaderWidth, Top + Height(), ColorBgLeft);
  Buffer.HorzLineS(TimeLineHeaderWidth, Top - 1, w, ColorBorder);
  Buffer.HorzLineS(TimeLineHeaderWidth, Top + Height(), w, ColorBorder);
  Buffer.SetClipRect(saved);
}

// ---- TTimeLineLayerVertLine ----

TTimeLineLayerVertLine::TTimeLineLayerVertLine(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {}

// Showing doesn't depend on Length here; Paint skips a line whose Length is 0 or less, so Length
// may be set after this call.
void TTimeLineLayerVertLine::ShowHint(int32_t X, int32_t Y) {
  FStartPos = TPoint(X, Y);
  FShowing = true;
}

void TTimeLineLayerVertLine::HideHint() {
  FShowing = false;
  FStartPos = TPoint(-1, -1);
}

void TTimeLineLayerVertLine::Paint(TBitmap32& Buffer) {
  if (!FShowing || Length <= 0) return;
  // The end is added up in 64 bits and clamped, so a very large Length can't overflow into a line
  // going upwards.
  Buffer.LineS(FStartPos.X, FStartPos.Y, FStartPos.X, SaturateToInt32(static_cast<int64_t>(FStartPos.Y) + Length),
               Color);
}
