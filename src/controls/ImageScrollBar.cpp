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
  if (std::isnan(Value)) return 0;
  const double r = std::nearbyint(Value);
  return static_cast<int32_t>(std::clamp(r, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// Thumb places and lengths stay within this bound, so that adding picture sizes never overflows.
constexpr double kPixelLimit = 1 << 28;

int32_t RoundPixel(double Value) {
  if (std::isnan(Value)) return 0;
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

void TImageScrollBar::SetKind(TScrollBarKind Value) {
  if (Value == FKind) return;
  FKind = Value;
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
  const int64_t v = std::max<int64_t>(std::min<int64_t>(Value, int64_t(FMax) - FPageSize), 0);
  if (v == FPosition) return;
  FPosition = static_cast<int32_t>(v);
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
  if (FKind == sbHorizontal) return {FThumbL, FThumbC, FThumbR, FThumbCenter};
  return {FThumbT, FThumbC, FThumbB, FThumbCenter};
}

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

void TImageScrollBar::PaintHorizontal(QPainter& Canvas) {
  const int32_t w = width(), h = height();
  FBackgroundL.Draw(Canvas, 0, (h - FBackgroundL.Height()) / 2);
  FBackgroundR.Draw(Canvas, w - FBackgroundR.Width(), (h - FBackgroundR.Height()) / 2);
  const int32_t cy = (h - FBackgroundC.Height()) / 2;
  FBackgroundC.StretchDraw(Canvas,
                           TRect(FBackgroundL.Width(), cy, w - FBackgroundR.Width(), cy + FBackgroundC.Height()));

  const TThumbSet normal = NormalSet();
  const int64_t caps = int64_t(normal.First.Width()) + normal.Last.Width() + 20;
  const int64_t grip = std::max(FThumbC.Width(), FThumbCenter.Width());
  // No content: the thumb fills the bar.
  ThumbW = FMax > 0 ? RoundPixel(static_cast<double>(FPageSize) / FMax * w) : w;
  ThumbW = std::max(ThumbW, 20);
  const bool small = ThumbW < caps + grip;
  const int64_t room = w - (small ? std::max<int64_t>(caps, ThumbW) : ThumbW);
  ThumbX = FMax > FPageSize ? RoundPixel(static_cast<double>(FPosition) / (int64_t(FMax) - FPageSize) * room) : 0;

  const TThumbSet set = ThumbSetToDraw();
  const auto centred = [h](const TPicture& p) { return (h - p.Height()) / 2; };
  const int32_t lw = set.First.Width(), rw = set.Last.Width(), gw = set.Grip.Width();
  if (!small) {
    set.First.Draw(Canvas, ThumbX, centred(set.First));
    set.Last.Draw(Canvas, ThumbX + ThumbW - rw, centred(set.Last));
    set.Middle.StretchDraw(Canvas, TRect(ThumbX + lw, centred(set.Middle), ThumbX + ThumbW - rw,
                                         centred(set.Middle) + set.Middle.Height()));
    set.Grip.Draw(Canvas, ThumbX + (ThumbW - gw) / 2, centred(set.Grip));
  } else {
    const int32_t m = std::max(ThumbW - lw - rw, 0);
    set.First.Draw(Canvas, ThumbX, centred(set.First));
    set.Last.Draw(Canvas, ThumbX + lw + m, centred(set.Last));
    set.Middle.StretchDraw(
        Canvas, TRect(ThumbX + lw, centred(set.Middle), ThumbX + lw + m, centred(set.Middle) + set.Middle.Height()));
    if (gw > m)
      set.Grip.StretchDraw(
          Canvas, TRect(ThumbX + lw, centred(set.Grip), ThumbX + lw + m, centred(set.Grip) + set.Grip.Height()));
    else
      set.Grip.Draw(Canvas, ThumbX + lw + (ThumbW - gw) / 2, centred(set.Grip));
    // The pointer handling takes the thumb with its caps.
    ThumbW += lw + rw;
  }
}

void TImageScrollBar::PaintVertical(QPainter& Canvas) {
  const int32_t w = width(), h = height();
  FBackgroundT.Draw(Canvas, (w - FBackgroundT.Width()) / 2, 0);
  FBackgroundB.Draw(Canvas, (w - FBackgroundB.Width()) / 2, h - FBackgroundB.Height());
  const int32_t cx = (w - FBackgroundC.Width()) / 2;
  FBackgroundC.StretchDraw(Canvas,
                           TRect(cx, FBackgroundT.Height(), cx + FBackgroundC.Width(), h - FBackgroundB.Height()));

  const TThumbSet normal = NormalSet();
  const int64_t caps = int64_t(normal.First.Height()) + normal.Last.Height();
  const int64_t grip = std::max(FThumbC.Height(), FThumbCenter.Height());
  ThumbH = FMax > 0 ? RoundPixel(static_cast<double>(FPageSize) / FMax * h) : h;
  const bool small = ThumbH < caps + grip;
  const int64_t room = h - (small ? std::max<int64_t>(caps, ThumbH) : ThumbH);
  ThumbY = FMax > FPageSize ? RoundPixel(static_cast<double>(FPosition) / (int64_t(FMax) - FPageSize) * room) : 0;

  const TThumbSet set = ThumbSetToDraw();
  const auto centred = [w](const TPicture& p) { return (w - p.Width()) / 2; };
  const int32_t th = set.First.Height(), bh = set.Last.Height(), gh = set.Grip.Height();
  if (!small) {
    set.First.Draw(Canvas, centred(set.First), ThumbY);
    set.Last.Draw(Canvas, centred(set.Last), ThumbY + ThumbH - bh);
    set.Middle.StretchDraw(Canvas, TRect(centred(set.Middle), ThumbY + th, centred(set.Middle) + set.Middle.Width(),
                                         ThumbY + ThumbH - bh));
    set.Grip.Draw(Canvas, centred(set.Grip), ThumbY + (ThumbH - gh) / 2);
  } else {
    const int32_t m = std::max(ThumbH - th - bh, 0);
    set.First.Draw(Canvas, centred(set.First), ThumbY);
    set.Last.Draw(Canvas, centred(set.Last), ThumbY + th + m);
    set.Middle.StretchDraw(
        Canvas, TRect(centred(set.Middle), ThumbY + th, centred(set.Middle) + set.Middle.Width(), ThumbY + th + m));
    if (gh > m)
      set.Grip.StretchDraw(
          Canvas, TRect(centred(set.Grip), ThumbY + th, centred(set.Grip) + set.Grip.Width(), ThumbY + th + m));
    else
      set.Grip.Draw(Canvas, centred(set.Grip), ThumbY + th + (ThumbH - gh) / 2);
    ThumbH += th + bh;
  }
}

void TImageScrollBar::Paint(QPainter& Canvas) {
  TPaintBox::Paint(Canvas);
  if (FKind == sbHorizontal)
    PaintHorizontal(Canvas);
  else
    PaintVertical(Canvas);
}

// --- Pointer ---

TScrollBarDragMode TImageScrollBar::HitTest(int32_t X, int32_t Y) const {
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
      SetPosition(RoundInt(static_cast<double>(p) / room * (int64_t(FMax) - FPageSize)));
    }
  }
  TPaintBox::MouseMove(Shift, X, Y);
  update();
}

void TImageScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FPointer = TPoint(X, Y);
  FTimerHelper.stop();
  FDragMode = sbdmNone;
  TPaintBox::MouseUp(Button, Shift, X, Y);
  update();
}

void TImageScrollBar::MouseLeave() {
  FPointer = kOutside;
  TPaintBox::MouseLeave();
}

void TImageScrollBar::RepeatTimerTick() {
  FTimerHelper.stop();
  const int64_t step = FLargeChange / 4;
  switch (FDragMode) {
    case sbdmLeft:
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
  if (FDragMode != sbdmNone) FTimerHelper.start();
}
