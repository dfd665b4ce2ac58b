// The rules of the time rulers (the position bar and the censorship key-point strip): label texts,
// pixel rounding, the subdivisions of a label interval, the marker shape's hit test, and the
// routines both strips call (repaint throttle, scroll range, wheel, auto-scroll, focus). Free of the
// bar's block, so that a module that names its own moving modes can use them.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/Types.h"

class QWidget;
class TBitmap32;
class TImageScrollBar;
class TObject;

// "01:01.500": minutes and seconds (hours in front when forced or present), or seconds alone, each
// at least two digits; ".mmm" appended when ShowMs.
QString TimePosbarTimeToText(int64_t Milliseconds, bool ShowMs, bool ForceHours, bool ForceMinutes);

// A 64-bit value limited to the 32-bit range.
int32_t TimePosbarClamp32(int64_t Value);
// A pixel value rounded (halves to even) and limited to +-2^29; 0 for NaN.
int32_t TimePosbarRoundPixel(double Value);

// The ruler's subdivisions of one label interval.
struct TTimePosbarDivisions {
  int64_t RangeInMs = 0;     // the interval rounded up to a whole unit
  int32_t CountMaxDiv = 0;   // medium ticks between two labels
  int32_t CountMinDiv = 0;   // minor ticks inside one medium division
};
// Rounds a label interval up to a whole hour, minute, second, 100 ms or 40 ms (at least 40) and
// picks the subdivisions so that, for 2 to 9 units (not 5), each medium tick marks one unit.
TTimePosbarDivisions TimePosbarDivisions(int64_t RangeInMs);

// The ruler's label interval and subdivisions at Mspp milliseconds per pixel for an axis ending at
// End: Interval(WithMs) ms (milliseconds shown when a label stands under a second apart or the axis
// is under a minute), asked again with them when that comes out under a second, then rounded as
// above. Without a mapping: 1000 ms, 4 medium and 3 minor ticks (nothing is drawn with them).
TTimePosbarDivisions TimeStripRulerDivisions(double Mspp, int32_t End,
                                             const std::function<int64_t(bool WithMs)>& Interval);

// A point on a marker picture: inside R (all bounds inclusive), its top TipHeight rows narrowed
// towards the tip.
bool PointInMarkerRect(const TRect& R, int32_t TipHeight, int32_t X, int32_t Y);

// --- What the time strips share (this bar and the censorship dialog's key-point strip) ---
// A monotonic millisecond tick.
uint32_t TimeStripTickCount();
// A repaint asked for at Now is due: CheckTime false, or more than 55 ms (either way round) since Last.
bool TimeStripRepaintDue(uint32_t Now, uint32_t Last, bool CheckTime);
// The scroll range of a strip: maximum Max (at least 0), page the smaller of Max and PageLimit, the
// bar shown only while the page is smaller than the range, large change one page, small change 13
// pixels, a position past the last page pulled back to it.
void TimeStripUpdateScrollBar(TImageScrollBar* Bar, int32_t Max, int32_t PageLimit);
// The auto-scroll change (pixels) while the time cursor is dragged at P over a strip Width x Height
// with the small change S: back 3, 2, 1 steps within 0, 20, 60 pixels of the left edge, forward 3,
// 2, 1 and half a step at width, width - 2, width - 4, width - 6; nothing while P.Y lies outside.
int64_t TimeStripCursorScrollChange(const TPoint& P, int32_t Width, int32_t Height, int32_t S);
// Gives a strip the keyboard focus when it can take it (enabled and shown, in an enabled, shown
// window); failures are ignored.
void TimeStripTakeFocus(QWidget* Control);
// One wheel notch of a strip without keys: 6 small changes right (Down) or left, only while the
// bar shows.
void TimeStripWheelScroll(TImageScrollBar* Bar, bool Down);
// A scroll position past the last page is pulled back to it. True then, and without a bar: the
// strip has nothing to re-lay out now (the pull-back raises a change of its own).
bool TimeStripPullBackScroll(TImageScrollBar* Bar);
// A strip's own horizontal scroll bar, named after the strip: empty range, small change 13 pixels,
// OnChange the strip's handler (placing it is left to the strip).
TImageScrollBar* TimeStripCreateScrollBar(QWidget* Strip, const std::function<void(TObject* Sender)>& OnChange);
// A value truncated towards zero and limited to +-2^62; 0 for NaN.
int64_t TimeStripTrunc(double Value);
// Milliseconds per pixel of an axis Range ms long and Width pixels wide at the zoom Scale; 0 when
// there is no range, no width or no usable zoom.
double TimeStripMsPerPixel(int64_t Range, int32_t Width, double Scale);
// Round(Time / Mspp) as a content pixel; 0 without a mapping.
int32_t TimeStripTimeToPixel(int64_t Time, double Mspp);
// The zoom steps of a strip: all 1, or, for an axis with a range and a width, 1 up to Range / Width
// / 40 x the label width (asked for only then) in equal ratios.
constexpr int32_t kTimeStripScaleSteps = 17;
void TimeStripScaleTable(std::array<double, kTimeStripScaleSteps>& Values, int64_t Range, int32_t Width,
                         const std::function<double()>& LabelWidth);
// Widens a strip's scroll range to at least Width, the page the smaller of range and ControlWidth.
void TimeStripWidenScrollBar(TImageScrollBar* Bar, int32_t Width, int32_t ControlWidth);
// The width of Text in the control's font (the default font without one) at PointSize, 96 dpi.
int32_t TimeStripTextWidth(const QWidget* Control, const QString& Text, int32_t PointSize);
// A layer's band: filled from Top over Height + 1 rows the buffer's whole width, framed down to its
// last row (LineBottom) or one row lower.
void TimeStripPaintBand(TBitmap32& Buffer, int32_t Top, int32_t Height, bool LineBottom, TColor32 Bg,
                        TColor32 Border);
// A point on a layer band: inside the control's width, Height rows from the larger of Top and the
// ruler's bottom.
bool TimeStripBandHit(int32_t X, int32_t Y, int32_t Top, int32_t Height, int32_t RulerBottom, int32_t ControlWidth);
// The time cursor's picture, Width wide and 38 rows high, centred on the screen x CenterX.
TRect TimeStripThumbRect(int32_t CenterX, int32_t Width, int32_t Top);
// The point lies on an opaque pixel of Picture drawn at R.
bool TimeStripOpaqueAt(const TBitmap32& Picture, const TRect& R, const TPoint& P);
// Where the time cursor may be drawn: the axis widened by the cursor's half on a side the view
// cannot scroll further, from row 0 to Bottom.
TRect TimeStripThumbClip(int32_t ThumbWidth, int32_t ScrollPos, int32_t ScrollMax, int32_t PageSize,
                         int32_t ControlWidth, int32_t Margin, int32_t Bottom);
// Begins painting a ruler: the control's font (the default font without one) at 8 points, the band
// Height rows from Top filled with Phone stretched (when it has pixels) or Bg, the clip's left edge
// moved to at least Margin, and the bar from Margin to Right under Base (Lines, UnActive inside).
// Returns the clip the caller restores.
TRect TimeStripBeginRuler(TBitmap32& Buffer, const QWidget* Control, const TBitmap32* Phone, int32_t Top,
                          int32_t Height, TColor32 Bg, int32_t Margin, int32_t Right, int32_t Base, TColor32 Lines,
                          TColor32 UnActive);
// The ruler's ticks over the axis from Margin to Right around the bar whose top row is Base - 1
// (Mspp > 0): a major tick every IntervalMs with the label Label(time) above it (none at zero),
// CountMaxDiv medium and CountMinDiv minor ticks between (the minor ones thinned, or the medium
// ones dropped, while they would stand 3 pixels apart or closer). Single holds the spacings in
// single precision.
void TimeStripDrawRulerTicks(TBitmap32& Buffer, double Mspp, int32_t ScrollPos, int32_t Margin, int32_t Right,
                             int32_t Base, int64_t IntervalMs, int32_t CountMaxDiv, int32_t CountMinDiv, bool Single,
                             TColor32 Lines, TColor32 MiniLines, TColor32 Text,
                             const std::function<QString(int64_t Time)>& Label);
// The cut range's dashed frame in Pattern, clipped to Clip (the buffer's clip restored after).
void TimeStripDashedFrame(TBitmap32& Buffer, const TRect& Clip, const std::vector<TColor32>& Pattern, int32_t Left,
                          int32_t Top, int32_t Right, int32_t Bottom);
