/*
 * Draws a scroll bar from pictures and turns thumb drags and held track presses into positions.
 * Painting computes the thumb's place and length and stores them in ThumbX and ThumbW, or ThumbY
 * and ThumbH; hit testing, dragging and the repeat timer read these members, so they work with the
 * thumb as last painted. A press chooses the drag mode, and later moves or timer ticks act by that
 * mode. Both change the position through SetPosition, which limits it, raises OnChange and asks
 * for a repaint. The release clears the mode and stops the timer.
 */
#include "controls/ImageScrollBar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t kRepeatInterval = 55;  // ms between the steps of a held track press
// The pointer's place once it has left the bar: above and left of anything.
constexpr TPoint kOutside(std::numeric_limits<int32_t>::min() / 2, std::numeric_limits<int32_t>::min() / 2);

// Round, halves to even, saturated to 32 bits.
int32_t RoundInt(double Value) {
  // A NaN has no integer to convert to and would pass through the limits below, so it is answered
  // first.
  if (std::isnan(Value)) return 0;
  const double r = std::nearbyint(Value);
  return static_cast<int32_t>(std::clamp(r, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// Thumb places and lengths stay within this bound, so that adding picture sizes never overflows.
constexpr double kPixelLimit = 1 << 28;

int32_t RoundPixel(double Value) {
  if (std::isnan(Value)) return 0;
  // The limits are whole numbers, so rounding after the clamp cannot leave the range.
  return static_cast<int32_t>(std::nearbyint(std::clamp(Value, -kPixelLimit, kPixelLimit)));
}

int32_t ClampInt(int64_t Value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

TImageScrollBar::TImageScrollBar(QWidget* Parent) : TPaintBox(Parent), FPointer(kOutside) {
  FTimerHelper.setInterval(kRepeatInterval);
  connect(&FTimerHelper, &QTimer::timeout, this, [this] { RepeatTimerTick(); });
}

// --- Properties ---

void TImageScrollBar::AssignPictures(const TImageScrollBar& From) {
  // One loop over member pointers copies each picture into the same member of this bar. A picture
  // member added to the class is copied only once it is listed here. Kind, range and position are
  // not touched.
  for (TPicture TImageScrollBar::*Part :
       {&TImageScrollBar::FBackgroundL, &TImageScrollBar::FBackgroundT, &TImageScrollBar::FBackgroundC,
        &TImageScrollBar::FBackgroundR, &TImageScrollBar::FBackgroundB, &TImageScrollBar::FThumbL,
        &TImageScrollBar::FThumbT, &TImageScrollBar::FThumbC, &TImageScrollBar::FThumbR, &TImageScrollBar::FThumbB,
        &TImageScrollBar::FThumbCenter, &TImageScrollBar::FThumbMoveL, &TImageScrollBar::FThumbMoveT,
        &TImageScrollBar::FThumbMoveC, &TImageScrollBar::FThumbMoveR, &TImageScrollBar::FThumbMoveB,
        &TImageScrollBar::FThumbMoveCenter, &TImageScrollBar::FThumbDownL, &TImageScrollBar::FThumbDownT,
        &TImageScrollBar::FThumbDownC, &TImageScrollBar::FThumbDownR, &TImageScrollBar::FThumbDownB,
        &TImageScrollBar::FThumbDownCenter})
    (this->*Part).Assign(From.*Part);
  update();
}

void TImageScrollBar::SetKind(TScrollBarKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  // Swaps the sides, so a bar of 200 by 16 becomes 16 by 200.
  resize(height(), width());
}

void TImageScrollBar::SetMax(int32_t Value) {
  if (Value == FMax) return;
  FMax = Value;
  update();
}

void TImageScrollBar::SetPageSize(int32_t Value) {
  if (Value == FPageSize) return;
  FPageSize = Value;
  update();
}

void TImageScrollBar::SetPosition(int32_t Value) {
  // With FMax 100 and FPageSize 20, a Value of 90 becomes 80. The lower limit is applied last, so
  // a page larger than the maximum, which makes the upper limit negative, gives 0. The 64-bit
  // difference cannot overflow.
  const int64_t v = std::max<int64_t>(std::min<int64_t>(Value, int64_t(FMax) - FPageSize), 0);
  // An unchanged position raises no OnChange, so a handler that sets the same position again does
  // not recurse.
  if (v == FPosition) return;
  FPosition = static_cast<int32_t>(v);
  // The new position is stored before the call, so the handler reads it.
  if (OnChange) OnChange(this);
  update();
}

void TImageScrollBar::SetLargeChange(int32_t Value) {
  if (Value == FLargeChange) return;
  FLargeChange = Value;
  update();
}

void TImageScrollBar::SetSmallChange(int32_t Value) {
  if (Value == FSmallChange) return;
  FSmallChange = Value;
  update();
}

// --- Painting ---

TImageScrollBar::TThumbSet TImageScrollBar::NormalSet() const {
  // Both kinds share the middle and the grip; only the two caps depend on the axis.
  if (FKind == sbHorizontal) return {FThumbL, FThumbC, FThumbR, FThumbCenter};
  return {FThumbT, FThumbC, FThumbB, FThumbCenter};
}

// A drag wins over hover, so a held thumb keeps its pressed pictures even when the pointer slides
// off it. PaintBar calls this after storing the thumb's new place, since the hover test reads it.
TImageScrollBar::TThumbSet TImageScrollBar::ThumbSetToDraw() const {
  const bool horizontal = FKind == sbHorizontal;
  if (FDragMode == sbdmThumb) {
    if (horizontal) return {FThumbDownL, FThumbDownC, FThumbDownR, FThumbDownCenter};
    return {FThumbDownT, FThumbDownC, FThumbDownB, FThumbDownCenter};
  }
  const bool hover =
      horizontal
          ? FPointer.X >= ThumbX && FPointer.X <= int64_t(ThumbX) + ThumbW && FPointer.Y >= 0 && FPointer.Y <= height()
          : FPointer.Y >= ThumbY && FPointer.Y <= int64_t(ThumbY) + ThumbH && FPointer.X >= 0 && FPointer.X <= width();
  if (hover) {
    if (horizontal) return {FThumbMoveL, FThumbMoveC, FThumbMoveR, FThumbMoveCenter};
    return {FThumbMoveT, FThumbMoveC, FThumbMoveB, FThumbMoveCenter};
  }
  return NormalSet();
}

// One routine for both kinds: "along" is the bar's axis, "across" the other one.
void TImageScrollBar::PaintBar(QPainter& Canvas) {
  const bool horizontal = FKind == sbHorizontal;
  const auto along = [horizontal](const TPicture& p) { return horizontal ? p.Width() : p.Height(); };
  const auto across = [horizontal](const TPicture& p) { return horizontal ? p.Height() : p.Width(); };
  const int32_t length = horizontal ? width() : height();
  const int32_t thickness = horizontal ? height() : width();
  const auto centred = [&](const TPicture& p) { return (thickness - across(p)) / 2; };
  // A piece at its size, starting at A along the bar and centred across it.
  const auto draw = [&](const TPicture& p, int32_t a) {
    if (horizontal)
      p.Draw(Canvas, a, centred(p));
    else
      p.Draw(Canvas, centred(p), a);
  };
  // A piece stretched along the bar from A1 to A2, at its own size across it.
  const auto stretch = [&](const TPicture& p, int32_t a1, int32_t a2) {
    const int32_t c = centred(p);
    p.StretchDraw(Canvas, horizontal ? TRect(a1, c, a2, c + across(p)) : TRect(c, a1, c + across(p), a2));
  };

  const TPicture& trackFirst = horizontal ? FBackgroundL : FBackgroundT;
  const TPicture& trackLast = horizontal ? FBackgroundR : FBackgroundB;
  draw(trackFirst, 0);
  draw(trackLast, length - along(trackLast));
  stretch(FBackgroundC, along(trackFirst), length - along(trackLast));

  // References, so the results outlive the paint; only the pair of the current axis is written.
  int32_t& thumbPos = horizontal ? ThumbX : ThumbY;
  int32_t& thumbLen = horizontal ? ThumbW : ThumbH;
  // The thumb's travel is measured with the normal pictures, so its place does not shift when the
  // hover or pressed pictures differ in size.
  const TThumbSet normal = NormalSet();
  // The horizontal bar counts 20 more pixels of caps and keeps its thumb at least 20 long.
  const int64_t caps = int64_t(along(normal.First)) + along(normal.Last) + (horizontal ? 20 : 0);
  const int64_t grip = std::max(along(FThumbC), along(FThumbCenter));
  // No content: the thumb fills the bar.
  thumbLen = FMax > 0 ? RoundPixel(static_cast<double>(FPageSize) / FMax * length) : length;
  if (horizontal) thumbLen = std::max(thumbLen, 20);
  // Too short to show both caps and the grip at their own size.
  const bool small = thumbLen < caps + grip;
  const int64_t room = length - (small ? std::max<int64_t>(caps, thumbLen) : thumbLen);
  // In the same example, with pictures that fit into the 50, room is 150, and position 30 out of
  // 75 puts the thumb at 60. Content that fits into one page keeps the thumb at 0 and avoids a
  // division by zero.
  thumbPos = FMax > FPageSize ? RoundPixel(static_cast<double>(FPosition) / (int64_t(FMax) - FPageSize) * room) : 0;

  const TThumbSet set = ThumbSetToDraw();
  const int32_t fl = along(set.First), ll = along(set.Last), gl = along(set.Grip);
  draw(set.First, thumbPos);
  if (!small) {
    draw(set.Last, thumbPos + thumbLen - ll);
    stretch(set.Middle, thumbPos + fl, thumbPos + thumbLen - ll);
    draw(set.Grip, thumbPos + (thumbLen - gl) / 2);
  } else {
    // The middle gets what the caps leave. With a length of 20 and caps of 8 it is 4 long and the
    // last cap starts 12 past the thumb's start; with caps of 12 it is 0 and the caps stand side
    // by side.
    const int32_t m = std::max(thumbLen - fl - ll, 0);
    draw(set.Last, thumbPos + fl + m);
    stretch(set.Middle, thumbPos + fl, thumbPos + fl + m);
    if (gl > m)
      stretch(set.Grip, thumbPos + fl, thumbPos + fl + m);
    else
      draw(set.Grip, thumbPos + fl + (thumbLen - gl) / 2);
    // The pointer handling takes the thumb with its caps.
    thumbLen += fl + ll;
  }
}

void TImageScrollBar::Paint(QPainter& Canvas) {
  TPaintBox::Paint(Canvas);
  PaintBar(Canvas);
}

// --- Pointer ---

TScrollBarDragMode TImageScrollBar::HitTest(int32_t X, int32_t Y) const {
  // Only the coordinate along the bar counts, and both ends belong to the thumb: one at 60 with
  // length 50 takes 60 to 110.
  if (FKind == sbHorizontal) {
    if (X >= ThumbX && X <= int64_t(ThumbX) + ThumbW) return sbdmThumb;
    return X < ThumbX ? sbdmLeft : sbdmRight;
  }
  if (Y >= ThumbY && Y <= int64_t(ThumbY) + ThumbH) return sbdmThumb;
  return Y < ThumbY ? sbdmTop : sbdmBottom;
}

void TImageScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FPointer = TPoint(X, Y);
  FDragMode = HitTest(X, Y);
  FDragPoint = TPoint(X, Y);
  // The distance from the thumb's start to the pointer. MouseMove subtracts it, so the thumb stays
  // under the point where it was taken instead of jumping its start to the pointer.
  FPos = FKind == sbHorizontal ? ClampInt(int64_t(X) - ThumbX) : ClampInt(int64_t(Y) - ThumbY);
  FTimerHelper.stop();
  // The press itself does not move the bar: the first step comes with the first tick.
  if (FDragMode != sbdmNone && FDragMode != sbdmThumb) FTimerHelper.start();
  TPaintBox::MouseDown(Button, Shift, X, Y);
  update();
}

void TImageScrollBar::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  FPointer = TPoint(X, Y);
  if (FDragMode == sbdmThumb) {
    const bool horizontal = FKind == sbHorizontal;
    // The room the thumb can travel; a thumb as long as the bar cannot be dragged.
    const int64_t room = horizontal ? int64_t(width()) - ThumbW : int64_t(height()) - ThumbH;
    if (room > 0) {
      const int64_t p = (horizontal ? int64_t(X) : int64_t(Y)) - FPos;
      // The inverse of the placing in PaintBar: with room 150, FMax 100 and FPageSize 25, a thumb
      // start of 90 gives 90 / 150 x 75 = 45. A pointer beyond the bar's ends gives a value out of
      // range, which SetPosition limits.
      SetPosition(RoundInt(static_cast<double>(p) / room * (int64_t(FMax) - FPageSize)));
    }
  }
  TPaintBox::MouseMove(Shift, X, Y);
  update();
}

void TImageScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FPointer = TPoint(X, Y);
  FTimerHelper.stop();
  // The next paint goes back to the hover or normal pictures, and a tick that finds this mode does
  // not restart the timer.
  FDragMode = sbdmNone;
  TPaintBox::MouseUp(Button, Shift, X, Y);
  update();
}

void TImageScrollBar::MouseLeave() {
  // Ends the hover only; the drag mode stays as it is.
  FPointer = kOutside;
  TPaintBox::MouseLeave();
}

void TImageScrollBar::RepeatTimerTick() {
  // Stopped during the step and started again at the end, so the interval counts from the end of a
  // step and a slow OnChange handler does not let ticks pile up.
  FTimerHelper.stop();
  // Whole division: a large change of 10 steps by 2, and one of 0 to 3 by 0.
  const int64_t step = FLargeChange / 4;
  switch (FDragMode) {
    case sbdmLeft:
      // Steps only until the thumb reaches the pointer. The timer goes on while the press is held,
      // so moving the pointer further out resumes the paging.
      if (ThumbX >= FPointer.X) SetPosition(ClampInt(FPosition - step));
      break;
    case sbdmRight:
      if (int64_t(ThumbX) + ThumbW < FPointer.X) SetPosition(ClampInt(FPosition + step));
      break;
    case sbdmTop:
      if (ThumbY >= FPointer.Y) SetPosition(ClampInt(FPosition - step));
      break;
    case sbdmBottom:
      if (int64_t(ThumbY) + ThumbH < FPointer.Y) SetPosition(ClampInt(FPosition + step));
      break;
    default: break;
  }
  // Read after the step, because an OnChange handler may have let the release through, and then
  // the timer must stay stopped.
  if (FDragMode != sbdmNone) FTimerHelper.start();
}
