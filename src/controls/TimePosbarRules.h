// The rules of the time rulers (the position bar and the censorship key-point strip): label texts,
// pixel rounding, the subdivisions of a label interval, the marker shape's hit test, and the
// routines both strips call (repaint throttle, scroll range, wheel, auto-scroll, focus). Free of the
// bar's block, so that a module that names its own moving modes can use them.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/Types.h"

class QWidget;
class TImageScrollBar;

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
