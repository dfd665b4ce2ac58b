/*
 * Turns times into pixels for the position bar, and lays out, paints and hit-tests its ruler,
 * marker band, thumb and scroll strip. Time range, usable width and zoom factor give one
 * milliseconds-per-pixel value; a content pixel minus the scroll offset plus Margin is a screen
 * pixel. The block gives a press to one layer and keeps that layer until the release. A marker
 * drag changes the marker's time and asks the control for a relayout, which rebuilds
 * VisibleMarkers, the list that painting and marker hit tests read. That list holds finished
 * screen rectangles, so it is stale after a change of time, scroll or zoom until it is rebuilt.
 */
#include "controls/TimePosbarBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/TimePosbar.h"
#include "platform/base/MathUtils.h"

namespace {

// Content positions and scroll ranges stay within this bound, so that adding margins, picture
// sizes and scroll offsets never overflows 32 bits.
constexpr int64_t kTimePixelLimit = int64_t(1) << 29;

int32_t ClampPixel32(int64_t Value) { return TimePosbarClamp32(Value); }
int32_t SatPixel(double Value) { return TimePosbarRoundPixel(Value); }

int64_t SatTrunc(double Value) { return TimeStripTrunc(Value); }

// The width is a minimum: 7 in two digits gives 07, while 123 in two digits stays 123.
QString Padded(int64_t Value, int Digits) { return QStringLiteral("%1").arg(Value, Digits, 10, QLatin1Char('0')); }

constexpr int32_t kMarkerTip = 8;  // rows of a marker picture narrowed to its tip

}  // namespace

// --- Routines of the unit ---

int32_t TimePosbarClamp32(int64_t Value) {
  // Saturates instead of wrapping, so 3000000000 becomes 2147483647 and a far-off coordinate stays
  // on its own side of the control.
  return static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t TimePosbarRoundPixel(double Value) {
  // The test has to come first: clamp lets NaN through, and converting NaN to an integer is
  // undefined.
  if (std::isnan(Value)) return 0;
  // With the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives
  // 4. The clamp to plus or minus 536870912 precedes the cast, because casting a double outside
  // the integer's range is undefined.
  return static_cast<int32_t>(std::nearbyint(std::clamp(Value, double(-kTimePixelLimit), double(kTimePixelLimit))));
}

int64_t TimeStripTrunc(double Value) {
  if (std::isnan(Value)) return 0;
  // A power of two is exact as a double. The largest int64_t is not: it would round up to 2^63,
  // which no longer fits the cast.
  constexpr double limit = 4611686018427387904.0;  // 2^62
  return static_cast<int64_t>(std::clamp(Value, -limit, limit));
}

// A range of 60000 ms over 600 pixels at factor 2 gives 60000 / 600 / 2 = 50 ms per pixel. A
// result of 0 means that there is no usable mapping, and callers test for it before they divide or
// draw. Writing the test as !(Scale > 0) also rejects NaN.
double TimeStripMsPerPixel(int64_t Range, int32_t Width, double Scale) {
  if (Range <= 0 || Width <= 0 || !(Scale > 0) || !std::isfinite(Scale)) return 0;
  const double m = double(Range) / Width / Scale;
  return std::isfinite(m) && m > 0 ? m : 0;
}

// Without a mapping each time lands on pixel 0 instead of dividing by zero. At 50 ms per pixel,
// 1000 ms is pixel 20.
int32_t TimeStripTimeToPixel(int64_t Time, double Mspp) {
  if (!(Mspp > 0)) return 0;
  return TimePosbarRoundPixel(double(Time) / Mspp);
}

void TimeStripScaleTable(std::array<double, kTimeStripScaleSteps>& Values, int64_t Range, int32_t Width,
                         const std::function<double()>& LabelWidth) {
  // Filled first, so that the early returns below leave a usable table with factor 1 in each step.
  Values.fill(1.0);
  if (Range <= 0 || Width <= 0) return;
  // At the highest zoom one label width covers 40 ms. With 60000 ms over 600 pixels and a label of
  // 80 pixels, top is 100 / 40 * 80 = 200; that leaves 0.5 ms per pixel, and 80 pixels then span
  // 40 ms.
  const double top = double(Range) / Width / 40.0 * LabelWidth();
  if (!std::isfinite(top) || !(top > 0)) return;
  const double q = std::pow(top, 1.0 / 17.0);
  // Each step multiplies the one before by the same q, so a zoom step looks equally large at both
  // ends of the table. Step 0 stays 1, where the whole range fits the width.
  for (size_t i = 1; i < kTimeStripScaleSteps - 1; ++i) Values[i] = Values[i - 1] * q;
  Values[kTimeStripScaleSteps - 1] = top;
}

// The maximum can grow here but not shrink. It is set before the page size, which is limited by
// the new maximum and never goes below 0.
void TimeStripWidenScrollBar(TImageScrollBar* Bar, int32_t Width, int32_t ControlWidth) {
  if (!Bar) return;
  Bar->SetMax(std::max(Bar->Max(), Width));
  Bar->SetPageSize(std::max(std::min(Bar->Max(), ControlWidth), 0));
}

// Measures on a scratch bitmap, so the font of a buffer that is being painted stays as it is.
// Control may be null; the default font is used then.
int32_t TimeStripTextWidth(const QWidget* Control, const QString& Text, int32_t PointSize) {
  TBitmap32 scratch;
  TFont font = Control ? TFont(Control->font()) : TFont();
  font.setPointSize(PointSize);
  scratch.SetFont(font);
  return scratch.TextWidth(Text);
}

void TimeStripPaintBand(TBitmap32& Buffer, int32_t Top, int32_t Height, bool LineBottom, TColor32 Bg,
                        TColor32 Border) {
  // One pixel wider than the buffer, which puts the frame's right edge outside the picture.
  const int32_t w = Buffer.Width() + 1;
  Buffer.FillRectS(0, Top, w, TimePosbarClamp32(int64_t(Top) + Height + 1), Bg);
  // With LineBottom the frame ends one row earlier than without it; the fill is the same in both
  // cases.
  Buffer.FrameRectS(0, Top, w, TimePosbarClamp32(int64_t(Top) + Height + (LineBottom ? 0 : 1)), Border);
}

// Where the band overlaps the ruler, the ruler wins and the hit area moves down with its height
// unchanged. Top 35, Height 25 and RulerBottom 43 give rows 43 to 67.
bool TimeStripBandHit(int32_t X, int32_t Y, int32_t Top, int32_t Height, int32_t RulerBottom, int32_t ControlWidth) {
  const int64_t t = std::max<int64_t>(Top, RulerBottom);
  return X >= 0 && X < ControlWidth && Y >= t && Y < t + Height;
}

// The half width is rounded down: centre 100 and width 15 give left 93 and right 108. The height
// is 38 rows whatever the picture's own height.
TRect TimeStripThumbRect(int32_t CenterX, int32_t Width, int32_t Top) {
  const int32_t left = TimePosbarClamp32(int64_t(CenterX) - Width / 2);
  return TRect(left, Top, TimePosbarClamp32(int64_t(left) + Width), TimePosbarClamp32(int64_t(Top) + 38));
}

bool TimeStripOpaqueAt(const TBitmap32& Picture, const TRect& R, const TPoint& P) {
  if (P.X < R.Left || P.X >= R.Right || P.Y < R.Top || P.Y >= R.Bottom) return false;
  const int64_t x = int64_t(P.X) - R.Left;
  const int64_t y = int64_t(P.Y) - R.Top;
  // The rectangle can be larger than the picture, so the picture's own bounds are tested before
  // the pixel is read.
  if (x >= Picture.Width() || y >= Picture.Height()) return false;
  // Half-transparent pixels count as a hit; an alpha of 0 lets the pointer through.
  return (Picture.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)) >> 24) != 0;
}

// Lets the thumb overhang a margin by half its width at the ends of the scroll range, but cuts it
// at the margin in between. Width 15 gives half 8: at ScrollPos 0 the clip starts at Margin - 8,
// at 3 it starts at Margin - 5, and from 8 on at Margin. The right side does the same with the
// scroll distance still left.
TRect TimeStripThumbClip(int32_t ThumbWidth, int32_t ScrollPos, int32_t ScrollMax, int32_t PageSize,
                         int32_t ControlWidth, int32_t Margin, int32_t Bottom) {
  const int32_t half = ThumbWidth / 2 + ThumbWidth % 2;
  const int64_t c = std::max<int64_t>(0, int64_t(half) - ScrollPos);
  const int64_t d = std::min<int64_t>(half, int64_t(ScrollMax) - PageSize - ScrollPos);
  return TRect(TimePosbarClamp32(Margin - c), 0, TimePosbarClamp32(int64_t(ControlWidth) + half - d - Margin), Bottom);
}

// Leaves the buffer with the 8 point font and the narrowed clip, ready for the ticks. The result
// is the former clip, which the caller has to put back; the caller must also save the font before
// the call, because it is not returned.
TRect TimeStripBeginRuler(TBitmap32& Buffer, const QWidget* Control, const TBitmap32* Phone, int32_t Top,
                          int32_t Height, TColor32 Bg, int32_t Margin, int32_t Right, int32_t Base, TColor32 Lines,
                          TColor32 UnActive) {
  TFont font = Control ? TFont(Control->font()) : TFont();
  font.setPointSize(8);
  Buffer.SetFont(font);
  const TRect band(0, Top, Buffer.Width() + 1, ClampPixel32(int64_t(Top) + Height));
  if (Phone && !Phone->Empty())
    Buffer.Draw(band, Phone->BoundsRect(), *Phone);
  else
    Buffer.FillRectS(band, Bg);
  const TRect savedClip = Buffer.ClipRect();
  // Narrowed only after the background is painted, so the background still reaches into the left
  // margin while track and ticks do not.
  Buffer.SetClipRect(TRect(std::max(Margin, savedClip.Left), savedClip.Top, savedClip.Right, savedClip.Bottom));
  Buffer.FillRectS(Margin, Base + 1, Right, Base + 5, Lines);
  // The inner strip leaves one row of the Lines colour above and below it, which makes the track's
  // outline.
  Buffer.FillRectS(Margin, Base + 2, Right, Base + 4, UnActive);
  return savedClip;
}

// Walks from label to label and draws medium and minor ticks after each. An interval of 5000 ms at
// 50 ms per pixel puts labels 100 pixels apart; CountMaxDiv 4 makes medium steps of 20 pixels, and
// CountMinDiv 3 makes minor steps of 5. Margin and Right are screen pixels, ScrollPos is in
// content pixels.
void TimeStripDrawRulerTicks(TBitmap32& Buffer, double Mspp, int32_t ScrollPos, int32_t Margin, int32_t Right,
                             int32_t Base, int64_t IntervalMs, int32_t CountMaxDiv, int32_t CountMinDiv, bool Single,
                             TColor32 Lines, TColor32 MiniLines, TColor32 Text,
                             const std::function<QString(int64_t Time)>& Label) {
  // Single rounds the steps to float precision. The positions are sums of these steps, so
  // switching it can shift a tick by a pixel.
  const auto narrow = [Single](double Value) { return Single ? double(static_cast<float>(Value)) : Value; };
  const double major = narrow(double(IntervalMs) / Mspp);
  double medium = narrow(major / (CountMaxDiv + 1));
  double minor = narrow(medium / (CountMinDiv + 1));
  int32_t nMedium = CountMaxDiv;
  int32_t nMinor = CountMinDiv;
  if (minor <= 3) {
    // Minor ticks of 3 pixels or less are thinned out. A medium step of 10 gives k = 3 - 1 = 2, so
    // two minor ticks 3.3 pixels apart. A medium step of 8 gives k = 1, which is too few: the
    // medium ticks are dropped and the label interval is split by CountMaxDiv minor ticks instead.
    const int64_t k = std::max<int64_t>(SatTrunc(medium / 3.0) - 1, 0);
    if (k > 1) {
      nMinor = static_cast<int32_t>(std::min<int64_t>(k, 1 << 20));
    } else {
      nMinor = CountMaxDiv;
      nMedium = 0;
      medium = major;
    }
    minor = narrow(medium / (nMinor + 1));
  }
  // A label interval of under a pixel would never end the walk; the interval rule keeps it at
  // about a label's width.
  if (!(major >= 1) || !std::isfinite(major)) return;
  const int32_t b = Base;
  // A whole multiple of the label step, taken relative to the scroll offset, so ticks keep their
  // place on the content while it scrolls. ScrollPos 130 with a step of 100 gives 100 - 130 = -30.
  double x0 = std::nearbyint(ScrollPos / major) * major - ScrollPos;
  while (x0 + Margin <= Right) {
    const int32_t X = SatPixel(x0 + Margin);
    // Time zero in an unscrolled ruler gets one line right through the track. Other labels get a
    // piece above and a piece below, which leaves the track free.
    if (ScrollPos == 0 && x0 == 0) {
      Buffer.VertLineS(X, b - 9, b + 13, Lines);
    } else {
      Buffer.VertLineS(X, b, b - 9, Lines);
      Buffer.VertLineS(X, b + 5, b + 13, Lines);
    }
    // The label's number is worked out from its position and multiplied by the whole interval, so
    // the text shows exact multiples even though x0 gathers rounding. Number 0 gets no text.
    const int64_t n = SatTrunc(std::nearbyint((x0 + ScrollPos) / major));
    if (n > 0) {
      const QString text = Label(n * IntervalMs);
      const TSize extent = Buffer.TextExtent(text);
      Buffer.RenderText(SatPixel(x0 - extent.cx / 2.0 + Margin), b - extent.cy - 7, text, -1, Text);
    }
    for (int32_t i = 0; i <= nMedium; ++i) {
      const double xi = x0 + i * medium;
      if (SatTrunc(xi + Margin) > Right) continue;
      // Step 0 is the label's own mark, already drawn; it is in the loop for the minor ticks that
      // follow it.
      if (i > 0) {
        const int32_t xt = ClampPixel32(SatTrunc(xi + Margin));
        Buffer.VertLineS(xt, b, b - 4, MiniLines);
        Buffer.VertLineS(xt, b + 5, b + 9, MiniLines);
      }
      for (int32_t j = 1; j <= nMinor; ++j) {
        const int64_t xm = SatTrunc(xi + j * minor + Margin);
        // Positions rise with j, so no later tick of this group can be visible.
        if (xm > Right) break;
        Buffer.VertLineS(static_cast<int32_t>(xm), b, b - 2, MiniLines);
        Buffer.VertLineS(static_cast<int32_t>(xm), b + 5, b + 7, MiniLines);
      }
    }
    x0 += major;
  }
}

// Interval returns how many milliseconds one label needs, with or without the millisecond part in
// its text. The part is wanted when 50 pixels cover less than a second (under 20 ms per pixel) or
// the range ends before one minute.
TTimePosbarDivisions TimeStripRulerDivisions(double Mspp, int32_t End,
                                             const std::function<int64_t(bool WithMs)>& Interval) {
  if (Mspp <= 0) return TTimePosbarDivisions{1000, 4, 3};
  int64_t range = Interval(Mspp * 50 < 1000 || End < 60000);
  // An interval under a second needs labels with milliseconds. Those are wider, so the interval is
  // measured again with them.
  if (range < 1000) range = Interval(true);
  return TimePosbarDivisions(range);
}

void TimeStripDashedFrame(TBitmap32& Buffer, const TRect& Clip, const std::vector<TColor32>& Pattern, int32_t Left,
                          int32_t Top, int32_t Right, int32_t Bottom) {
  const TRect saved = Buffer.ClipRect();
  Buffer.SetClipRect(Clip);
  Buffer.SetStipple(Pattern);
  // Starting the counter at 0 on each call makes the dashes begin at the same place in each
  // painting.
  Buffer.SetStippleCounter(0);
  Buffer.SetStippleStep(0.4f);
  Buffer.FrameRectTSP(Left, Top, Right, Bottom);
  Buffer.SetClipRect(saved);
}

// Fractions are cut, not rounded. 3725042 ms with ShowMs gives 01:02:05.042; 7042 ms gives 07.042,
// or 00:07.042 with ForceMinutes. The Force flags let the labels of one ruler share the form of
// its longest time. Hours do not wrap and may take more than two digits.
QString TimePosbarTimeToText(int64_t Milliseconds, bool ShowMs, bool ForceHours, bool ForceMinutes) {
  const int64_t s = Milliseconds / 1000;
  const int64_t h = s / 3600;
  const int64_t mi = (s / 60) % 60;
  const int64_t se = s % 60;
  QString text;
  if (ForceHours || ForceMinutes || h > 0 || mi > 0) {
    text = Padded(mi, 2) + QLatin1Char(':') + Padded(se, 2);
    if (ForceHours || h > 0) text = Padded(h, 2) + QLatin1Char(':') + text;
  } else {
    text = Padded(se, 2);
  }
  if (ShowMs) text += QLatin1Char('.') + Padded(Milliseconds % 1000, 3);
  return text;
}

// Rounds the interval up to whole units and picks divisions that fall on round times. 3200 ms
// becomes 4000, four units, so CountMaxDiv 3 puts medium ticks 1000 ms apart and CountMinDiv 3
// puts minor ones 250 ms apart. 2000 ms gets one medium tick and steps of 100 ms; 200 ms gets
// steps of 25 ms.
TTimePosbarDivisions TimePosbarDivisions(int64_t RangeInMs) {
  TTimePosbarDivisions d;
  d.CountMaxDiv = 4;
  d.CountMinDiv = 3;
  int64_t unit;
  // The bounds down to 1000 belong to the smaller unit: 60000 is still counted in seconds and
  // stays 60000, while 60001 is counted in minutes and becomes 120000.
  if (RangeInMs > 3600000)
    unit = 3600000;
  else if (RangeInMs > 60000)
    unit = 60000;
  else if (RangeInMs > 1000)
    unit = 1000;
  else if (RangeInMs >= 100)
    unit = 100;
  else
    unit = 40;
  // Intervals under 40 ms, 0 and negative ones included, are raised to 40, so the result is never
  // zero.
  int64_t r = std::max<int64_t>(RangeInMs, unit == 40 ? 40 : RangeInMs);
  if (r % unit > 0) r = (r / unit + 1) * unit;
  d.RangeInMs = r;
  const int64_t units = r / unit;
  // Five units, and ten or more, keep the default of five parts with four steps each.
  if (units > 0 && units < 10 && units % 5 != 0) {
    d.CountMinDiv = 3;
    switch (units) {
      case 1: d.CountMaxDiv = 4; break;
      case 2:
        d.CountMaxDiv = 1;
        d.CountMinDiv = r >= 1000 ? 9 : 3;
        break;
      default: d.CountMaxDiv = static_cast<int32_t>(units) - 1; break;
    }
  }
  return d;
}

// The marker's top is a point: each row of the tip loses d pixels on both sides. With TipHeight 8,
// Left 100 and Right 115, the top row has d = 7 and takes X 107 to 108; from the eighth row on d
// is 0 and the full width counts. All four edges are inclusive.
bool PointInMarkerRect(const TRect& R, int32_t TipHeight, int32_t X, int32_t Y) {
  int64_t d = 0;
  if (R.Top <= Y && int64_t(Y) <= int64_t(R.Top) + TipHeight)
    d = std::max<int64_t>(TipHeight - (int64_t(Y) - R.Top) - 1, 0);
  return int64_t(R.Left) + d <= X && X <= int64_t(R.Right) - d && R.Top <= Y && Y <= R.Bottom;
}

// --- Layer base ---

TTimePosbarLayer::TTimePosbarLayer(TTimePosbarBlock* Parent, int32_t Top) : FTop(Top), FParent(Parent) {}

void TTimePosbarLayer::Paint(TBitmap32& Buffer) {
  TimeStripPaintBand(Buffer, FTop, FHeight, FLineButtom, ColorBg, ColorBorder);
}

void TTimePosbarLayer::SetHeight(int32_t Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  // The bands below follow the new height: markers start where the ruler ends, and the scroll
  // strip keeps to the control's bottom. The null checks cover the time before the block has made
  // its layers.
  if (FParent->LayerMarkers && FParent->LayerTime)
    FParent->LayerMarkers->SetTop(FParent->LayerTime->Top() + FParent->LayerTime->Height());
  if (FParent->LayerScroll) FParent->LayerScroll->SetTop(FParent->ControlHeight() - FParent->LayerScroll->Height());
}

void TTimePosbarLayer::MouseDown(TMouseButton, TShiftState, int32_t, int32_t) {}
void TTimePosbarLayer::MouseMove(TShiftState, int32_t, int32_t) {}
void TTimePosbarLayer::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {}

bool TTimePosbarLayer::HitTest(int32_t X, int32_t Y) {
  return TimeStripBandHit(X, Y, FTop, FHeight, FParent->LayerTime->Top() + FParent->LayerTime->Height(),
                          FParent->ControlWidth());
}

void TTimePosbarLayer::SetLink(bool Value) {
  if (Value == FLink) return;
  FLink = Value;
  FParent->Resize();
  FParent->Invalidate();
}

// --- Ruler ---

TTimePosbarLayerTime::TTimePosbarLayerTime(TTimePosbarBlock* Parent, int32_t Top) : TTimePosbarLayer(Parent, Top) {
  // The thumb's rectangle has the same 38 rows, written out as a number in TimeStripThumbRect and
  // in SetTimePosition.
  FHeight = 38;
  ColorUnActive = Color32(88, 88, 88);
}

void TTimePosbarLayerTime::CalcRange() {
  // Must come before MsPerPixel is read: the new zoom table can change the factor that value is
  // computed from.
  FParent->CalcScaleValues();
  const double m = FParent->MsPerPixel();
  const int32_t end = FParent->EndTime();
  const TTimePosbarDivisions d = TimeStripRulerDivisions(m, end, [&](bool ShowMs) {
    // The end time stands for the widest label, and 30 pixels keep neighbours apart. A text of 50
    // pixels needs 80, which at 50 ms per pixel is an interval of 4000 ms.
    const int32_t w = FParent->LabelWidth(TimePosbarTimeToText(end, ShowMs, end >= 3600000, end >= 60000)) + 30;
    return SatTrunc(w * m);
  });
  RangeInMs = d.RangeInMs;
  RangeCountMaxDiv = d.CountMaxDiv;
  RangeCountMinDiv = d.CountMinDiv;
}

void TTimePosbarLayerTime::Paint(TBitmap32& Buffer) {
  const int32_t cw = FParent->ControlWidth();
  const int32_t right = cw - FParent->Margin;
  const int32_t base = Base();
  // Saved here because TimeStripBeginRuler changes the buffer's font and returns only the clip.
  const TFont savedFont = Buffer.Font();
  const TRect savedClip = TimeStripBeginRuler(Buffer, FParent->Parent(), FGradientPhone, FTop, FHeight, ColorBg,
                                              FParent->Margin, right, base, ColorLines, ColorUnActive);
  DrawActiveSegments(Buffer);

  const double m = FParent->MsPerPixel();
  if (m > 0 && ScaleShown) {
    const int32_t end = FParent->EndTime();
    const bool showMs = RangeInMs < 1000 || end < 60000;
    TimeStripDrawRulerTicks(Buffer, m, FParent->ScrollPos(), FParent->Margin, right, base, RangeInMs,
                            RangeCountMaxDiv, RangeCountMinDiv, true, ColorLines, ColorMiniLines, ColorText,
                            [&](int64_t Time) {
                              return TimePosbarTimeToText(Time, showMs, end >= 3600000, end >= 60000);
                            });
  }
  // Drawn last, so the shade lies over track, ticks and labels, and still inside the ruler's clip.
  DrawCutArea(Buffer);
  Buffer.SetClipRect(savedClip);
  Buffer.SetFont(savedFont);
}

// Colours the track from each visible marker to the next one; a piece follows the marker at its
// left end. With markers at 0 (visible), 1000 (hidden) and 3000 (visible), the track is active
// from 0 to 1000 and from 3000 to the right edge. Before the first marker it stays inactive.
void TTimePosbarLayerTime::DrawActiveSegments(TBitmap32& Buffer) {
  if (FParent->MsPerPixel() <= 0) return;
  const int32_t cw = FParent->ControlWidth();
  const int32_t right = cw - FParent->Margin;
  const int32_t base = Base();
  const TRect saved = Buffer.ClipRect();
  // The fills below start at row base; this clip trims them to the track, which begins one row
  // lower.
  Buffer.SetClipRect(TRect(FParent->Margin, base + 1, right, base + 5));
  const TMarkers& markers = FParent->LayerMarkers->Markers();
  const int32_t scrollPos = FParent->ScrollPos();
  int32_t last = -1;
  int64_t prevX = 0;
  for (size_t i = 0; i < markers.size(); ++i) {
    const int64_t x = FParent->TimeToPixel(markers[i].Time);
    if (i > 0) {
      // Markers are taken to be in time order, so once one starts past the right edge the later
      // ones do too.
      if (prevX - scrollPos > right) break;
      if (x >= scrollPos && markers[i - 1].Visible)
        Buffer.FillRectTS(FParent->ScreenX(prevX), base, FParent->ScreenX(x), base + 5, ColorActive);
    }
    prevX = x;
    last = static_cast<int32_t>(i);
  }
  if (last >= 0 && markers[size_t(last)].Visible)
    Buffer.FillRectTS(FParent->ScreenX(prevX), base, right, base + 5, ColorActive);
  Buffer.SetClipRect(saved);
}

void TTimePosbarLayerTime::DrawCutArea(TBitmap32& Buffer) {
  const TTimePosbarLayerMarkers& markers = *FParent->LayerMarkers;
  // The marker band draws the same dashed frame with the same top and bottom rows. Each band clips
  // it to its own area, and the two parts join into one frame across both.
  FParent->DrawCutRange(Buffer, ColorCutArea, ClampPixel32(int64_t(FTop) + FHeight), 0, std::max(FTop - 2, 0),
                        ClampPixel32(int64_t(markers.Top()) + markers.Height() - 3));
}

// --- Thumb ---

TTimePosbarLayerThumb::TTimePosbarLayerThumb(TTimePosbarBlock* Parent, int32_t Top) : TTimePosbarLayer(Parent, Top) {}

int32_t TTimePosbarLayerThumb::ThumbWidth() const {
  const TBitmap32* p = FThumbDrawer.NormalDrawer.BitmapLeft();
  return p ? p->Width() : 0;
}

TRect TTimePosbarLayerThumb::GetRect() const {
  // Without a picture the rectangle is empty and lies off the control.
  if (!FThumbDrawer.NormalDrawer.BitmapLeft()) return TRect(-1, -1, -1, -1);
  return TimeStripThumbRect(FParent->ScreenX(FParent->TimeToPixel(FParent->TimePosition())), ThumbWidth(), FTop);
}

bool TTimePosbarLayerThumb::HitTestTumb(const TPoint& APoint) const {
  const TBitmap32* p = FThumbDrawer.NormalDrawer.BitmapLeft();
  return p && TimeStripOpaqueAt(*p, GetRect(), APoint);
}

// Takes in the whole ruler and not just the thumb, so a press anywhere on it moves the position
// there. The left limit reaches half a thumb into the margin, where the thumb stands at time zero.
bool TTimePosbarLayerThumb::HitTest(int32_t X, int32_t Y) {
  const int32_t w = ThumbWidth();
  return X >= FParent->Margin - w / 2 && X < FParent->ControlWidth() && Y >= 0 && Y < 37;
}

void TTimePosbarLayerThumb::MouseDown(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) {
  // The second press of a double click does not start another drag.
  if (Shift & ssDouble) return;
  TTimePosbar* control = FParent->Parent();
  FIsMoving = HitTest(X, Y);
  if (FIsMoving) {
    FParent->MovingPos = TPoint(X, -1);
    if (control) {
      control->SetTimerHelperTag(4);
      control->TimerHelper().start(55);
    }
  }
  if (HitTestTumb(TPoint(X, Y))) {
    const TRect r = GetRect();
    // Keeps the distance between pointer and thumb centre, so the thumb does not jump when it is
    // grabbed off centre. For a thumb from 93 to 108 the centre is 100; a press at 103 stores 3,
    // which MouseMove subtracts. A press beside the thumb stores 0 and centres the thumb on the
    // pointer.
    FMovingDx = ClampPixel32(int64_t(X) - (int64_t(r.Left) + (int64_t(r.Right) - r.Left) / 2));
  } else {
    FMovingDx = 0;
  }
  // Raised before MouseMove, so listeners hear of the start before the first change of time.
  if (control && control->OnBeginChangeTime) control->OnBeginChangeTime(control);
  MouseMove(Shift, X, Y);
}

void TTimePosbarLayerThumb::MouseMove(TShiftState, int32_t X, int32_t Y) {
  TTimePosbar* control = FParent->Parent();
  if (FIsMoving) {
    FParent->MovingPos = TPoint(X, Y);
    const int32_t w = ThumbWidth();
    int64_t x = std::min<int64_t>(X, FParent->ControlWidth());
    x = std::max<int64_t>(x, FParent->Margin - w / 2);
    const double m = FParent->MsPerPixel();
    // The reverse of ScreenX. With 50 ms per pixel, Margin 10, ScrollPos 200 and no grab offset, x
    // = 110 is content pixel 300, or 15000 ms.
    const double t = m * double(x - FMovingDx - FParent->Margin + FParent->ScrollPos());
    int64_t time = std::isfinite(t) ? SatTrunc(std::nearbyint(t)) : 0;
    time = std::clamp<int64_t>(time, 0, std::max<int64_t>(FParent->EndTime(), 0));
    FParent->SetTimePositionField(time);
    if (control && control->OnMoveChangeTime) control->OnMoveChangeTime(control);
  }
  if (control) control->SetScreenCursor(crHandPoint);
}

void TTimePosbarLayerThumb::MouseUp(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) {
  TTimePosbar* control = FParent->Parent();
  if (FIsMoving) {
    // Takes in the release point while FIsMoving is still true, so OnEndChangeTime finds the final
    // position already set.
    MouseMove(Shift, X, Y);
    if (control && control->OnEndChangeTime) control->OnEndChangeTime(control);
  }
  FIsMoving = false;
  if (control) {
    control->SetTimerHelperTag(1);
    control->TimerHelper().stop();
  }
  FMovingDx = 0;
}

void TTimePosbarLayerThumb::Paint(TBitmap32& Buffer) {
  if (!FThumbDrawer.NormalDrawer.BitmapLeft()) return;
  // Picture 0 is the normal look, 1 is under the pointer, 2 is dragged. A drag wins over hovering,
  // so the look holds when the pointer leaves the thumb.
  uint8_t look = 0;
  if (FIsMoving)
    look = 2;
  else if (FParent->Parent() && HitTestTumb(FParent->Parent()->PointerPos()))
    look = 1;
  const TRect saved = Buffer.ClipRect();
  // The bottom limit is the row where the marker pictures begin, so the thumb, painted last, does
  // not cover them.
  Buffer.SetClipRect(TimeStripThumbClip(ThumbWidth(), FParent->ScrollPos(), FParent->ScrollMax(),
                                        FParent->ScrollPageSize(), FParent->ControlWidth(), FParent->Margin,
                                        FParent->LayerMarkers->Top() + FParent->LayerMarkers->TopMarkerOfset()));
  FThumbDrawer.Draw(GetRect(), Buffer, look);
  Buffer.SetClipRect(saved);
}

// --- Scroll band ---

TTimePosbarLayerScroll::TTimePosbarLayerScroll(TTimePosbarBlock* Parent, int32_t Top)
    : TTimePosbarLayer(Parent, Top) {
  // The same 12 rows are written out as a number in the block's constructor and Resize and in the
  // clip of the marker band's Paint.
  FHeight = 12;
  ColorBg = Color32(223, 223, 223);
  ColorBorder = Color32(238, 238, 238);
}

void TTimePosbarLayerScroll::Paint(TBitmap32& Buffer) {
  const int32_t bottom = ClampPixel32(int64_t(FTop) + FHeight);
  Buffer.SetClipRect(TRect(0, FTop, Buffer.Width(), bottom));
  Buffer.FillRectS(1, FTop, Buffer.Width(), bottom, ColorBg);
  Buffer.HorzLineS(0, FTop, Buffer.Width(), ColorBorder);
  Buffer.HorzLineS(0, bottom, Buffer.Width(), ColorBorder);
  // Opens the clip to the whole buffer instead of restoring the one found on entry.
  Buffer.ResetClipRect();
}

// --- Markers ---

TTimePosbarLayerMarkers::TTimePosbarLayerMarkers(TTimePosbarBlock* Parent, int32_t Top)
    : TTimePosbarLayer(Parent, Top) {
  FHeight = 25;
  FMarkers = {TMarkerData{0, true, false}, TMarkerData{1000, true, false}};
}

int32_t TTimePosbarLayerMarkers::MarkerWidth() const {
  const TBitmap32* p = FMarkerDrawer.NormalDrawer.BitmapLeft();
  return p ? p->Width() : 0;
}

// Value is stored without a range check, so readers of FSelectIndex test it with ValidIndex; -1
// selects nothing. The event is raised last, when the new index is in place, and its sender is
// this layer, not the control.
void TTimePosbarLayerMarkers::SetSelectIndex(int32_t Value) {
  if (Value == FSelectIndex) return;
  FSelectIndex = Value;
  UpdateVisibleMarkers();
  FParent->Invalidate();
  TTimePosbar* control = FParent->Parent();
  if (control && control->OnSelectMarker) control->OnSelectMarker(this);
}

void TTimePosbarLayerMarkers::SetMarkerCount(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == MarkerCount()) return;
  const int64_t lastTime = FMarkers.empty() ? 0 : FMarkers.back().Time;
  // New markers take the last marker's time, which keeps the list in ascending order as the walks
  // over it expect.
  FMarkers.resize(size_t(Value), TMarkerData{lastTime, true, false});
  // Indexes past the new end are dropped here without an unselect or mouse-leave event.
  if (FSelectIndex >= Value) FSelectIndex = -1;
  if (FMarkerIndexMouseMoved >= Value) FMarkerIndexMouseMoved = -1;
  UpdateVisibleMarkers();
}

void TTimePosbarLayerMarkers::UpdateVisibleMarkers() {
  // Cleared before the early return, so without a mapping no old rectangles are left to paint or
  // hit.
  VisibleMarkers.clear();
  if (FMarkers.empty() || FParent->MsPerPixel() <= 0) return;
  const TBitmap32* picture = FMarkerDrawer.NormalDrawer.BitmapLeft();
  const int32_t w = picture ? picture->Width() : 0;
  const int32_t h = picture ? picture->Height() : FHeight;
  const int64_t scrollPos = FParent->ScrollPos();
  const int64_t right = int64_t(FParent->ControlWidth()) - FParent->Margin;
  int32_t beyond = 0;
  for (size_t i = 0; i < FMarkers.size(); ++i) {
    // Keeps up to two markers past the right edge: the loop stops when the second marker beyond it
    // has been passed. The break relies on ascending times.
    if (i > 0 && FParent->TimeToPixel(FMarkers[i - 1].Time) - scrollPos > right && ++beyond == 2) break;
    const int64_t p = FParent->TimeToPixel(FMarkers[i].Time);
    // A marker just left of the visible part still shows some of its picture. With a picture of 15
    // pixels and ScrollPos 100, content pixel 85 is kept and 84 is skipped.
    if (p < scrollPos - w) continue;
    TMarkerDrawInfo info;
    info.Index = static_cast<int32_t>(i);
    const int64_t x = int64_t(FParent->ScreenX(p)) - w / 2;
    const int64_t top = int64_t(FTop) + FTopMarkerOfset;
    info.Rect = TRect(ClampPixel32(x), ClampPixel32(top), ClampPixel32(x + w), ClampPixel32(top + h));
    info.Time = static_cast<int32_t>(static_cast<uint32_t>(FMarkers[i].Time));
    info.Visible = FMarkers[i].Visible;
    VisibleMarkers.push_back(info);
  }
}

// The result is an index into VisibleMarkers, not into the marker list. It is -1 both when nothing
// is selected and when the selected marker is scrolled out of the list.
int32_t TTimePosbarLayerMarkers::SelectedVisibleIndex() const {
  if (FSelectIndex < 0) return -1;
  // The list is in marker order: every marker drawn asks for this, so it must not walk the list.
  const auto it = std::lower_bound(VisibleMarkers.begin(), VisibleMarkers.end(), FSelectIndex,
                                   [](const TMarkerDrawInfo& Info, int32_t Index) { return Info.Index < Index; });
  return it != VisibleMarkers.end() && it->Index == FSelectIndex ? static_cast<int32_t>(it - VisibleMarkers.begin())
                                                                 : -1;
}

// X and Y are screen coordinates. VisibleIndex -1 searches the whole visible list; another value
// asks about that one marker, as DrawMarker does for the hover look. Where markers overlap, the
// answer follows the paint order: the selected marker is on top, and otherwise a marker gives way
// to the next one in the list.
THitTestInfoMarker TTimePosbarLayerMarkers::HitTestInfo(int32_t X, int32_t Y, int32_t VisibleIndex) {
  THitTestInfoMarker result;
  result.MarkerIndex = -1;
  result.VisibleIndex = -1;
  result.Cursor = -1;
  const TTimePosbar* control = FParent->Parent();
  const TPoint p = control ? control->ScreenToClient(TPoint(X, Y)) : TPoint(X, Y);
  const int32_t count = static_cast<int32_t>(VisibleMarkers.size());
  const int32_t selected = FSelectIndex >= 0 ? SelectedVisibleIndex() : -1;
  const auto test = [&](int32_t i) {
    const TRect& r = VisibleMarkers[size_t(i)].Rect;
    if (selected >= 0 && i != selected && PointInMarkerRect(VisibleMarkers[size_t(selected)].Rect, kMarkerTip, p.X, p.Y))
      return false;
    if (!PointInMarkerRect(r, kMarkerTip, p.X, p.Y)) return false;
    if (i != count - 1 && i != selected && PointInMarkerRect(VisibleMarkers[size_t(i) + 1].Rect, kMarkerTip, p.X, p.Y))
      return false;
    result.IsMarker = true;
    result.DxDy = TPoint(ClampPixel32(int64_t(p.X) - r.Left), ClampPixel32(int64_t(p.Y) - r.Top));
    result.MarkerIndex = VisibleMarkers[size_t(i)].Index;
    result.VisibleIndex = i;
    result.Cursor = crHandPoint;
    return true;
  };
  if (VisibleIndex == -1) {
    for (int32_t i = 0; i < count; ++i) {
      const TRect& r = VisibleMarkers[size_t(i)].Rect;
      if (r.Left <= p.X && p.X <= r.Right && test(i)) break;
    }
  } else if (VisibleIndex >= 0 && VisibleIndex < count) {
    const TRect& r = VisibleMarkers[size_t(VisibleIndex)].Rect;
    if (r.Left <= p.X && p.X <= r.Right && r.Top <= p.Y && p.Y <= r.Bottom) test(VisibleIndex);
  }
  return result;
}

bool TTimePosbarLayerMarkers::HitTest(int32_t X, int32_t Y) {
  // A negative offset does not raise the hit area. With the ruler ending at row 43 and an offset
  // of -8 the start is max(43, 35) = 43, so rows 43 to 67 go to the markers.
  const int64_t t = std::max<int64_t>(
      FTop, int64_t(FParent->LayerTime->Top()) + FParent->LayerTime->Height() + FTopMarkerOfset);
  return X >= 0 && X < FParent->ControlWidth() && Y >= t && Y < t + FHeight;
}

int32_t TTimePosbarLayerMarkers::NumberFontSize(TBitmap32& Buffer) const {
  int32_t size = 9;
  const int32_t w = MarkerWidth();
  if (w <= 0) return size;
  // The marker count is the highest number shown, so a size that fits it serves the smaller
  // numbers as well.
  const QString text = QString::number(FMarkers.size());
  TFont font = Buffer.Font();
  while (size > 3) {
    font.setPointSize(size);
    // Changes the buffer's font while measuring; the caller sets the final font afterwards. Size 3
    // is accepted without measuring, which ends the loop for very narrow pictures.
    Buffer.SetFont(font);
    if (Buffer.TextWidth(text) <= w) break;
    --size;
  }
  return size;
}

void TTimePosbarLayerMarkers::Paint(TBitmap32& Buffer) {
  const TRect saved = Buffer.ClipRect();
  const TFont savedFont = Buffer.Font();
  const int32_t w = MarkerWidth();
  int64_t half = 0, cl = 0, cr = 0;
  if (w > 0) {
    // The clip widens at the ends of the scroll range in the same way as in TimeStripThumbClip,
    // here by half a marker, so the first and last markers are not cut in two.
    half = w / 2 + w % 2;
    cl = std::max<int64_t>(0, half - FParent->ScrollPos());
    cr = std::min<int64_t>(half, int64_t(FParent->ScrollMax()) - FParent->ScrollPageSize() - FParent->ScrollPos());
  }
  const int32_t M = FParent->Margin;
  Buffer.SetClipRect(TRect(ClampPixel32(M - cl), ClampPixel32(int64_t(FParent->LayerTime->Top()) + FParent->LayerTime->Height() +
                                                FTopMarkerOfset),
                           ClampPixel32(int64_t(FParent->ControlWidth()) + half - cr - M), Buffer.Height() - 12));
  TTimePosbarLayer::Paint(Buffer);
  DrawCutArea(Buffer);
  TFont font = FParent->Parent() ? TFont(FParent->Parent()->font()) : TFont();
  font.setPointSize(9);
  // Set before the call below, because NumberFontSize starts from the buffer's current font.
  Buffer.SetFont(font);
  font.setPointSize(NumberFontSize(Buffer));
  Buffer.SetFont(font);
  for (size_t i = 0; i < VisibleMarkers.size(); ++i)
    DrawMarker(static_cast<int32_t>(i), Buffer, VisibleMarkers[i].Rect, false);
  const int32_t selected = SelectedVisibleIndex();
  // Drawn a second time so that it covers its neighbours, which is the order HitTestInfo assumes.
  if (selected >= 0) DrawMarker(selected, Buffer, VisibleMarkers[size_t(selected)].Rect, false);
  Buffer.SetFont(savedFont);
  Buffer.SetClipRect(saved);
}

void TTimePosbarLayerMarkers::DrawMarker(int32_t VisibleIndex, TBitmap32& Buffer, const TRect& Rect, bool) {
  if (VisibleIndex < 0 || VisibleIndex >= static_cast<int32_t>(VisibleMarkers.size())) return;
  const int32_t index = VisibleMarkers[size_t(VisibleIndex)].Index;
  // The visible list can be older than the marker list, so the index is checked before use.
  if (!ValidIndex(index)) return;
  uint8_t look = 0;
  const TTimePosbar* control = FParent->Parent();
  // The Select flag forces the pressed look. The hover look needs all buttons up, so markers
  // passed during a drag do not light up.
  if (FMarkers[size_t(index)].Select)
    look = 2;
  else if (control && !FParent->IsMouseDown()) {
    const TPoint s = control->ScreenPointer();
    if (HitTestInfo(s.X, s.Y, VisibleIndex).IsMarker) look = 1;
  }
  TStretchDrawerEx& drawer = index == FSelectIndex ? FMarkerSelectDrawer : FMarkerDrawer;
  drawer.Draw(Rect, Buffer, look);
  if (FParent->MarkerNumberVisible()) {
    const QString text = QString::number(int64_t(index) + 1);
    const TSize extent = Buffer.TextExtent(text);
    const int64_t W = Rect.Width();
    const int64_t H = Rect.Height();
    const int64_t x = Rect.Left + (W - extent.cx) / 2 + (W - extent.cx) % 2;
    // The number sits 3 pixels below the middle, away from the tip. A rectangle of height 30 with
    // its bottom at 60 and a text 12 high give 60 - 6 - 12 = 42, where the exact middle would be
    // 39.
    const int64_t y = Rect.Bottom - (H - extent.cy - 6) / 2 - extent.cy;
    Buffer.RenderText(ClampPixel32(x), ClampPixel32(y), text, 1, ColorText);
  }
}

void TTimePosbarLayerMarkers::DrawCutArea(TBitmap32& Buffer) {
  const int32_t bottom = ClampPixel32(int64_t(FTop) + FHeight);
  FParent->DrawCutRange(Buffer, ColorCutArea, bottom, FTop, std::max(FParent->LayerTime->Top() - 2, 0), bottom - 3);
}

void TTimePosbarLayerMarkers::MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) {
  TTimePosbar* control = FParent->Parent();
  const TPoint s = control ? control->ClientToScreen(TPoint(X, Y)) : TPoint(X, Y);
  FLastMouseDown = s;
  FMDown = true;
  FLastHScrollPosition = FParent->ScrollPos();
  // MouseMove reads this result to decide whether the press may become a drag. A press beside the
  // markers stores a miss and leaves the selection alone.
  FLastHitTestInfo = HitTestInfo(s.X, s.Y, -1);
  if (FLastHitTestInfo.IsMarker && FLastHitTestInfo.MarkerIndex != FSelectIndex)
    SetSelectIndex(FLastHitTestInfo.MarkerIndex);
}

void TTimePosbarLayerMarkers::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TTimePosbar* control = FParent->Parent();
  const TPoint S = control ? control->ClientToScreen(TPoint(X, Y)) : TPoint(X, Y);
  if (FParent->IsMouseDown() && (Shift & ssLeft)) {
    const bool pressHit = FLastHitTestInfo.IsMarker || FParent->MovingMode == TTimePosbarMovingMode::mmMarkerFromComponent;
    // A drag needs 4 pixels of sideways travel, so a click with a slight tremble only selects.
    // Once a moving mode is set, smaller moves count too.
    const bool farEnough = std::abs(int64_t(S.X) - FLastMouseDown.X) >= 4 || FParent->MovingMode != TTimePosbarMovingMode::mmNone;
    const bool leftButton = !control || control->MouseButton == mbLeft;
    if (!(pressHit && farEnough && leftButton)) {
      FLastMouseMove = S;
      return;
    }
    if (FSelectIndex < 0 && FParent->MovingMode == TTimePosbarMovingMode::mmMarkerFromComponent && FMovingMarkerIndex >= 0 &&
        ValidIndex(FMovingMarkerIndex))
      FSelectIndex = FMovingMarkerIndex;
    // The selection must still name a marker that is in the visible list.
    if (VisibleMarkers.empty() || !ValidIndex(FSelectIndex) || FSelectIndex < VisibleMarkers.front().Index ||
        FSelectIndex > VisibleMarkers.back().Index)
      return;
    if (FParent->MovingMode == TTimePosbarMovingMode::mmNone) {
      FMovingMarkerIndex = FSelectIndex;
      // Kept for the whole drag: each new time is worked out from it, and the move events report
      // it as the old time.
      FOldMovingTime = FMarkers[size_t(FSelectIndex)].Time;
      FParent->SetIsMoving(this, TTimePosbarMovingMode::mmMarkerFromComponent);
      // A handler of OnBeforeMoveMarker may have changed the markers.
      if (!ValidIndex(FMovingMarkerIndex)) return;
    }
    const int32_t moving = FMovingMarkerIndex;
    if (!ValidIndex(moving)) return;
    FParent->MovingPos = TPoint(std::clamp(X, 0, std::max(FParent->ControlWidth(), 0)), Y);
    const double m = FParent->MsPerPixel();
    // Measured from the press point and not from the last move, so rounding does not add up.
    // Twelve pixels at 50 ms per pixel move the marker 600 ms from where it started.
    const double deltaF = (double(S.X) - FLastMouseDown.X) * m;
    const int64_t delta = SatTrunc(std::nearbyint(deltaF));
    const int64_t vfd = FParent->VideoFrameDuration;
    // The least gap to a neighbour is one video frame, and never under 1 ms. VideoFrameDuration is
    // in microseconds, so 40000 gives 40 ms.
    const int64_t g = std::max<int64_t>(1, vfd / 1000);
    int64_t lower = FParent->StartTime();
    if (moving > 0) lower = SatAdd(FMarkers[size_t(moving) - 1].Time, g);
    int64_t upper = FParent->EndTime();
    if (moving + 1 < MarkerCount()) upper = SatAdd(FMarkers[size_t(moving) + 1].Time, -g);
    int64_t t = SatAdd(FOldMovingTime, delta);
    if (vfd != 0) {
      // The start of the video frame that holds the time.
      const __int128 frame = static_cast<__int128>(t) * 1000 / vfd;
      const __int128 start = frame * vfd / 1000;
      t = static_cast<int64_t>(std::clamp<__int128>(start, std::numeric_limits<int64_t>::min(),
                                                   std::numeric_limits<int64_t>::max()));
    }
    t = std::max<int64_t>(t, FParent->StartTime());
    t = std::min(t, upper);
    // The upper bound clamps, while a time under the lower bound leaves the marker where it is.
    // This also covers neighbours too close for any valid place: 1000 and 1040 with a gap of 40
    // give lower 1040 and upper 1000, so the marker does not move.
    if (t < lower) return;
    t = std::clamp<int64_t>(t, FParent->StartTime(), std::max(FParent->StartTime(), FParent->EndTime()));
    FMarkers[size_t(moving)].Time = t;
    // Rebuilds the visible list first, so the handler below finds rectangles that match the new
    // time.
    FParent->ResizeControl();
    if (control && control->OnMoveMarker) control->OnMoveMarker(FParent, moving, true, t, FOldMovingTime);
  } else if (S != FLastMouseMove) {
    const THitTestInfoMarker h = HitTestInfo(S.X, S.Y, -1);
    if (control) control->SetScreenCursor(h.Cursor == -1 ? crDefault : h.Cursor);
    if (!h.IsMarker) {
      if (control) control->CursorDragTag = 0;
      if (FMarkerIndexMouseMoved != -1) {
        const int32_t old = FMarkerIndexMouseMoved;
        // Cleared before the event, so a handler that causes another move does not get a second
        // leave for the same marker.
        FMarkerIndexMouseMoved = -1;
        if (control && control->OnMarkerMouseLeave) control->OnMarkerMouseLeave(control, old);
      }
    } else if (h.MarkerIndex != FMarkerIndexMouseMoved) {
      // The leave event of the old marker comes before the enter event of the new one.
      if (FMarkerIndexMouseMoved != -1 && control && control->OnMarkerMouseLeave)
        control->OnMarkerMouseLeave(control, FMarkerIndexMouseMoved);
      FMarkerIndexMouseMoved = h.MarkerIndex;
      if (control && control->OnMarkerMouseEnter) control->OnMarkerMouseEnter(control, h.MarkerIndex);
      if (control) control->CursorDragTag = 8;
    }
  }
  FLastMouseMove = S;
}

void TTimePosbarLayerMarkers::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {
  FMDown = false;
  TTimePosbar* control = FParent->Parent();
  // A click without a drag leaves the mode at mmNone, so no final move is reported for it.
  if (FLastHitTestInfo.IsMarker && FParent->MovingMode != TTimePosbarMovingMode::mmNone) {
    if (FMovingMarkerIndex >= 0) {
      // The final time is the selected marker's, or the moving marker's own when the selection no
      // longer names a marker.
      const int32_t source = ValidIndex(FSelectIndex) ? FSelectIndex : FMovingMarkerIndex;
      const int64_t newTime = ValidIndex(source) ? FMarkers[size_t(source)].Time : FOldMovingTime;
      if (control && control->OnAfterMoveMarker)
        control->OnAfterMoveMarker(FParent, FMovingMarkerIndex, true, newTime, FOldMovingTime);
    }
    FParent->ResizeControl();
  }
  FMovingMarkerIndex = -1;
  // The mode is reset after OnAfterMoveMarker, whose handler therefore still sees the drag as
  // running. Leaving the marker mode does not raise OnBeforeMoveMarker.
  FParent->SetIsMoving(this, TTimePosbarMovingMode::mmNone);
  FLastHitTestInfo.MarkerIndex = -1;
}

// --- Block ---

TTimePosbarBlock::TTimePosbarBlock(TTimePosbar* Parent)
    : TTimePosbarCustomBlock(Parent), LayerTime(nullptr), LayerThumb(nullptr), LayerScroll(nullptr),
      LayerMarkers(nullptr) {
  FScaleValues.fill(1.0);
  // Made first, because the marker band's top comes from the ruler: 5 + 38 = 43.
  LayerTime = new TTimePosbarLayerTime(this, 5);
  LayerTime->ColorBg = Color32(244, 244, 244);
  LayerTime->ColorBorder = 0x00FFFFFF;
  LayerMarkers = new TTimePosbarLayerMarkers(this, LayerTime->Top() + LayerTime->Height());
  LayerMarkers->ColorBg = Color32(244, 244, 244);
  LayerMarkers->ColorBorder = 0x00FFFFFF;
  LayerMarkers->ColorBgSel = Color32(232, 232, 232);
  // Marker pictures start 8 rows above their band, so their tips reach into the ruler.
  LayerMarkers->SetTopMarkerOfset(-8);
  LayerScroll = new TTimePosbarLayerScroll(this, 0);
  LayerScroll->SetTop(ControlHeight() - 12 + 1);
  LayerScroll->ColorBg = Color32(244, 244, 244);
  LayerScroll->ColorBorder = Color32(238, 238, 238);
  LayerThumb = new TTimePosbarLayerThumb(this, 5);
  SetColorLineCutArea(Color32(49, 42, 182));
}

TTimePosbarBlock::~TTimePosbarBlock() {
  delete LayerTime;
  delete LayerThumb;
  delete LayerScroll;
  delete LayerMarkers;
}

// --- Mapping ---

double TTimePosbarBlock::MsPerPixelAt(double AScale) const {
  // The difference is taken in 64 bits, since two 32-bit times can be further apart than 32 bits
  // hold.
  return TimeStripMsPerPixel(int64_t(EndTime()) - FStartTime, GetWidth(), AScale);
}

int32_t TTimePosbarBlock::TimeToPixelAt(int64_t Time, double Mspp) { return TimeStripTimeToPixel(Time, Mspp); }

// Content pixel 300 with ScrollPos 200 and Margin 10 is at screen pixel 110.
int32_t TTimePosbarBlock::ScreenX(int64_t Pixel) const { return ClampPixel32(Pixel - ScrollPos() + Margin); }

int32_t TTimePosbarBlock::ControlWidth() const { return FParent ? FParent->width() : 0; }
int32_t TTimePosbarBlock::ControlHeight() const { return FParent ? FParent->height() : 0; }

// The scroll bar itself holds the offset; the block keeps no copy that could differ. Without a
// scroll bar the content counts as unscrolled.
int32_t TTimePosbarBlock::ScrollPos() const {
  return FParent && FParent->ScrollBar() ? FParent->ScrollBar()->Position() : 0;
}

void TTimePosbarBlock::SetScrollPos(int64_t Value) {
  if (FParent && FParent->ScrollBar()) FParent->ScrollBar()->SetPosition(ClampPixel32(Value));
}

int32_t TTimePosbarBlock::ScrollMax() const { return FParent && FParent->ScrollBar() ? FParent->ScrollBar()->Max() : 0; }

int32_t TTimePosbarBlock::ScrollPageSize() const {
  return FParent && FParent->ScrollBar() ? FParent->ScrollBar()->PageSize() : 0;
}

void TTimePosbarBlock::Invalidate() const {
  if (FParent) FParent->update();
}

// Goes through the control, so the scroll bar's range is worked out again as well; the block's own
// Resize lays out just the layers.
void TTimePosbarBlock::ResizeControl() const {
  if (FParent) FParent->Resize();
}

int32_t TTimePosbarBlock::LabelWidth(const QString& Text) const {
  // The same 8 points as in TimeStripBeginRuler, so measured and drawn labels have one width.
  return TimeStripTextWidth(FParent, Text, 8);
}

// --- Properties ---

void TTimePosbarBlock::SetStartTime(int32_t Value) {
  if (Value == FStartTime) return;
  FStartTime = Value;
  LayerTime->CalcRange();
}

void TTimePosbarBlock::SetEndTime(int32_t Value) {
  if (Value == EndTime()) return;
  // Relaxed order keeps the value whole for a reader on another thread but says nothing about the
  // order of other writes.
  FEndTime.store(Value, std::memory_order_relaxed);
  LayerTime->CalcRange();
}

void TTimePosbarBlock::SetCutBegin(int32_t Value) {
  if (Value == FCutBegin) return;
  FCutBegin = Value;
  Invalidate();
}

void TTimePosbarBlock::SetCutEnd(int32_t Value) {
  if (Value == FCutEnd) return;
  FCutEnd = Value;
  Invalidate();
}

void TTimePosbarBlock::SetColorLineCutArea(TColor32 Value) {
  // The empty-pattern test lets the first call through even when the colour equals the initial
  // one; otherwise the dashes would never be built.
  if (Value == FColorLineCutArea && !FMarkerStipplePattern.empty()) return;
  FColorLineCutArea = Value;
  SetMarkerStipple({BgColor, BgColor, Value, Value});
}

void TTimePosbarBlock::SetMarkerNumberVisible(bool Value) {
  if (Value == FMarkerNumberVisible) return;
  FMarkerNumberVisible = Value;
  Invalidate();
}

void TTimePosbarBlock::SetIsMoving(TTimePosbarLayer*, TTimePosbarMovingMode Mode) {
  if (Mode == MovingMode) return;
  const bool ending = MovingMode == TTimePosbarMovingMode::mmMarkerFromComponent && Mode != TTimePosbarMovingMode::mmMarkerFromComponent;
  MovingMode = Mode;
  // Raised on entering a mode, with MovingMode already set. The early return for an unchanged mode
  // keeps it to one event per drag.
  if (!ending && FParent && FParent->OnBeforeMoveMarker) FParent->OnBeforeMoveMarker(FParent);
}

int32_t TTimePosbarBlock::GetHeigth() const { return LayerTime->Height() + LayerMarkers->Height(); }

// Negative when the control is narrower than its two margins; the milliseconds per pixel are then
// 0 and the drawing stops early.
int32_t TTimePosbarBlock::GetWidth() const { return ControlWidth() - 2 * Margin; }

// --- Position ---

void TTimePosbarBlock::SetTimePosition(int64_t Value) {
  if (Value == TimePosition()) return;
  Value = std::min<int64_t>(Value, EndTime());
  Value = std::max<int64_t>(Value, FStartTime);
  FTimePosition.store(Value, std::memory_order_relaxed);
  // While the user drags the thumb, a new position does not scroll the view out from under the
  // pointer.
  if (MsPerPixel() > 0 && !LayerThumb->IsMoving()) {
    // The thumb's rectangle, or a width-0 one at the position when there is no thumb picture.
    TRect r = LayerThumb->GetRect();
    if (!LayerThumb->ThumbDrawer().NormalDrawer.BitmapLeft()) {
      const int32_t x = ScreenX(TimeToPixel(TimePosition()));
      r = TRect(x, LayerThumb->Top(), x, LayerThumb->Top() + 38);
    }
    const int64_t cw = ControlWidth();
    const int64_t old = ScrollPos();
    bool scrolled = false;
    if (FParent) FParent->SetFollowScrolling(true);
    if (r.Right > cw - Margin) {
      // Brings the thumb back to about the middle. With cw 1020, Margin 10, no scroll and the
      // thumb's right edge at 1100, sp is 500 + 1100 - 1020 + 20 = 600, and the edge lands at 500.
      // The next line limits this to the last page.
      int64_t sp = old + (cw - 2 * Margin) / 2 + r.Right - cw + 2 * Margin;
      if (sp + ScrollPageSize() > ScrollMax()) sp = int64_t(ScrollMax()) - ScrollPageSize();
      SetScrollPos(sp);
      ResizeControl();
      scrolled = true;
    } else if (r.Left < Margin) {
      // The thumb's left edge lands where a thumb just past the left margin would: at half the
      // control's width + 33, however far left the position jumped.
      SetScrollPos(std::max<int64_t>(0, old - cw / 2 + r.Left - Margin));
      scrolled = true;
    }
    if (FParent) FParent->SetFollowScrolling(false);
    if (scrolled && FMouseDown && LayerMarkers->MouseIsDown()) {
      // Shifts the pointer and the press point by the same amount, so the distance that sets the
      // marker's time stays as it was and the marker does not jump with the scroll.
      const int32_t dx = ClampPixel32(old - ScrollPos());
      if (FParent) FParent->MovePointerBy(dx);
      LayerMarkers->ShiftLastMouseDown(dx);
    }
  }
  Invalidate();
}

// --- Zoom ---

void TTimePosbarBlock::CalcScaleValues() {
  TimeStripScaleTable(FScaleValues, int64_t(EndTime()) - FStartTime, GetWidth(), [this] {
    const int32_t end = EndTime();
    return double(Round(LabelWidth(TimePosbarTimeToText(end, true, end >= 3600000, end >= 60000)) + 30.0));
  });
  // The zoom step is kept and its factor is taken from the new table, so a wider control or a
  // longer range changes the factor but not the step.
  SetScale(FScaleValues[size_t(FIndexScale)]);
}

// Leaves FIndexScale alone. Callers set the index first, because UpdateScaleControls reads it for
// the buttons and the zoom bar.
void TTimePosbarBlock::SetScale(double Value) {
  // Compared once limited, so that a new zoom table also limits the factor already set.
  double v = std::max(Value, FScaleValues[0]);
  v = std::min(v, FScaleValues[ScaleSteps - 1]);
  if (!std::isfinite(v) || !(v > 0)) v = 1.0;
  if (v == FScale) return;
  FScale = v;
  Invalidate();
  UpdateScaleControls();
}

void TTimePosbarBlock::UpdateScaleControls() {
  if (!FParent) return;
  if (TImageButton* down = FParent->ButtonScaleDown()) down->setEnabled(FIndexScale > 0);
  if (TImageButton* up = FParent->ButtonScaleUp()) up->setEnabled(FIndexScale < ScaleSteps - 1);
  if (TPosbar* bar = FParent->ScalePosbar()) bar->SetPosition(FIndexScale);
  if (QLabel* label = FParent->LabelScaleValue())
    label->setText(QString::number(SatTrunc(std::nearbyint(FScale * 100))) + QLatin1Char('%'));
}

// Out-of-range values go to the nearest step here, whereas SetScaleToIndex ignores them.
void TTimePosbarBlock::SetCurrentIndexScale(int32_t Value) {
  Value = std::clamp(Value, 0, ScaleSteps - 1);
  if (Value == FIndexScale) return;
  FIndexScale = Value;
  FScale = FScaleValues[size_t(Value)];
  Invalidate();
  UpdateScaleControls();
}

void TTimePosbarBlock::SetScaleToIndex(int32_t ScaleIndex) {
  if (ScaleIndex < 0 || ScaleIndex >= ScaleSteps) return;
  FIndexScale = ScaleIndex;
  SetScale(FScaleValues[size_t(ScaleIndex)]);
}

void TTimePosbarBlock::ScaleUp() {
  const float oldScale = static_cast<float>(FScale);
  if (FIndexScale >= ScaleSteps - 1) {
    FIndexScale = ScaleSteps - 1;
    return;
  }
  ++FIndexScale;
  SetScale(FScaleValues[size_t(FIndexScale)]);
  // The position's distance from the scroll offset under the old factor, which was saved before
  // SetScale changed it. Keeping it holds the position at the same screen place: pixel 300 at
  // scroll 200 gives 100, and if the new zoom puts it at pixel 450, the scroll becomes 350.
  const int64_t rel = int64_t(TimeToPixelAt(TimePosition(), MsPerPixelAt(oldScale))) - ScrollPos();
  const int64_t x = TimeToPixel(TimePosition());
  if (FParent && FParent->ScrollBar() && x - rel > int64_t(ScrollMax()) - ScrollPageSize())
    TimeStripWidenScrollBar(FParent->ScrollBar(), GetWidth(), ControlWidth());
  SetScrollPos(x - rel);
}

void TTimePosbarBlock::ScaleDown() {
  const float oldScale = static_cast<float>(FScale);
  if (FIndexScale <= 0) {
    FIndexScale = 0;
    return;
  }
  --FIndexScale;
  SetScale(FScaleValues[size_t(FIndexScale)]);
  // The same idea as in ScaleUp, by adding the change of the position's pixel: from 300 to 200 at
  // scroll 150 the scroll becomes 200 + 150 - 300 = 50.
  SetScrollPos(int64_t(TimeToPixel(TimePosition())) + ScrollPos() -
               TimeToPixelAt(TimePosition(), MsPerPixelAt(oldScale)));
}

// --- Layout, painting, pointer ---

void TTimePosbarBlock::Resize() {
  if (FParent) {
    LayerScroll->SetTop(ControlHeight() - LayerScroll->Height());
    LayerMarkers->SetTop(LayerTime->Top() + LayerTime->Height());
    // The rows left by the marker band, the ruler and the scroll strip: a control 120 high leaves
    // 120 - 25 - 38 - 12 = 45. A control that is too low gives 0, not a negative height.
    const int32_t h = std::max(ControlHeight() - LayerMarkers->Height() - LayerTime->Height() - 12, 0);
    const TBitmap32* thumb = LayerThumb->ThumbDrawer().NormalDrawer.BitmapLeft();
    if (thumb && thumb->Height() != h) LayerThumb->ThumbDrawer().ResizeBitmaps(h, 20, 20);
  }
  LayerTime->CalcRange();
  if (FParent) {
    // Set here too, because SetScale returns early when the factor is unchanged and would leave a
    // newly attached label empty.
    if (QLabel* label = FParent->LabelScaleValue())
      label->setText(QString::number(SatTrunc(std::nearbyint(FScale * 100))) + QLatin1Char('%'));
    if (TPosbar* bar = FParent->ScalePosbar(); bar && FIndexScale >= 0) bar->SetPosition(FIndexScale);
  }
  // Comes last: the marker rectangles need the layer tops and the zoom factor set above.
  LayerMarkers->UpdateVisibleMarkers();
}

void TTimePosbarBlock::Paint(TBitmap32& Buffer) {
  // Later layers cover earlier ones: marker tips go over the ruler and the thumb over both.
  Buffer.Clear(BgColor);
  LayerTime->Paint(Buffer);
  LayerScroll->Paint(Buffer);
  LayerMarkers->Paint(Buffer);
  LayerThumb->Paint(Buffer);
}

void TTimePosbarBlock::DrawCutAreas(TBitmap32& Buffer) {
  if (FCutBegin == FCutEnd || MsPerPixel() <= 0) return;
  const int32_t right = ControlWidth() - Margin;
  const int32_t top = LayerMarkers->Top();
  const int32_t bottom = ClampPixel32(int64_t(top) + LayerMarkers->Height());
  const int64_t a = std::max<int64_t>(int64_t(TimeToPixel(FCutBegin)) - ScrollPos(), 0);
  if (a > 0) Buffer.FillRectTS(Margin, top, ClampPixel32(a + Margin), bottom, 0x15000000);
  const int64_t b = std::clamp<int64_t>(int64_t(TimeToPixel(FCutEnd)) - ScrollPos(), 0, std::max(GetWidth(), 0));
  if (b + Margin < right) Buffer.FillRectTS(static_cast<int32_t>(b + Margin), top, right, bottom, 0x15000000);
}

void TTimePosbarBlock::DrawCutRange(TBitmap32& Buffer, TColor32 Fill, int32_t FillBottom, int32_t ClipTop,
                                    int32_t FrameTop, int32_t FrameBottom) const {
  // Equal cut ends mean that there is no cut, so nothing is shaded or framed.
  if (FCutBegin == FCutEnd || MsPerPixel() <= 0) return;
  const int32_t right = ControlWidth() - Margin;
  const int32_t W = std::max(GetWidth(), 0);
  // Shades what lies outside the cut. With 50 ms per pixel, Margin 10, no scroll and a cut from
  // 5000 to 20000 ms, a is 100 and b is 400: the fill covers 10 to 110 and then 410 to the right
  // edge. An end scrolled out of view is clamped to the edge.
  const int64_t a = std::clamp<int64_t>(int64_t(TimeToPixel(FCutBegin)) - ScrollPos(), 0, W);
  if (a > 0) Buffer.FillRectTS(Margin, 0, static_cast<int32_t>(a + Margin), FillBottom, Fill);
  const int64_t b = std::clamp<int64_t>(int64_t(TimeToPixel(FCutEnd)) - ScrollPos(), 0, W);
  if (b + Margin < right) Buffer.FillRectTS(static_cast<int32_t>(b + Margin), 0, right, FillBottom, Fill);
  // A cut that spans the whole range gets no dashed frame.
  if (FStartTime >= FCutBegin && FCutEnd >= EndTime()) return;
  TimeStripDashedFrame(Buffer, TRect(Margin, ClipTop, right, FillBottom), FMarkerStipplePattern,
                       ScreenX(TimeToPixel(FCutBegin)), FrameTop, ScreenX(TimeToPixel(FCutEnd)), FrameBottom);
}

void TTimePosbarBlock::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // A press that arrives before the last release finishes the running drag first, so its timer and
  // moving mode are reset.
  if (FMouseDown) MouseUp(Button, Shift, X, Y);
  FMouseDown = false;
  FActiveLayer = nullptr;
  if (LayerMarkers->HitTest(X, Y))
    FActiveLayer = LayerMarkers;
  else if (LayerThumb->HitTest(X, Y))
    FActiveLayer = LayerThumb;
  if (FActiveLayer) {
    // Set before the layer's handler, so code called from there already sees the button as down.
    FMouseDown = true;
    FActiveLayer->MouseDown(Button, Shift, X, Y);
  }
}

void TTimePosbarBlock::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // The pressed layer gets the moves even when the pointer leaves its band. Without a press just
  // the marker band reacts, for its hover look.
  if (FActiveLayer)
    FActiveLayer->MouseMove(Shift, X, Y);
  else if (LayerMarkers->HitTest(X, Y))
    LayerMarkers->MouseMove(Shift, X, Y);
}

void TTimePosbarBlock::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The layer finishes while the block still counts the button as down; the state is cleared
  // afterwards.
  if (FActiveLayer) FActiveLayer->MouseUp(Button, Shift, X, Y);
  FActiveLayer = nullptr;
  FMouseDown = false;
}
