/*
 * Maps a 64-bit value range onto the pixels of a bar and back, and lets the pointer drag the
 * position or the two ends of a cut range. Painting refreshes FCurrentPos first and records where
 * the cut handles were drawn; the hit tests read those corners, so they follow the last paint. A
 * press chooses the moving state, DragTo turns pointer places into values while it lasts, and the
 * release clears it. TPosbarEx changes the painting and keeps the geometry and pointer handling.
 */
#include "controls/PosBar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/MathUtils.h"
#include "platform/widgets/Graphics.h"

namespace {

// Pixel offsets are kept within this bound: far beyond any screen, and safe to add to control sizes.
constexpr int64_t kBarPixelLimit = int64_t(1) << 30;

// The limit is applied before the conversion, because converting NaN or a double beyond 64 bits to
// an integer is undefined.
int64_t RoundBarPixel(double Value) {
  if (std::isnan(Value)) return 0;
  return static_cast<int64_t>(
      std::nearbyint(std::clamp(Value, -static_cast<double>(kBarPixelLimit), static_cast<double>(kBarPixelLimit))));
}

// The limits come to exactly the 32-bit range, so an oversized sum sticks at the edge instead of
// wrapping.
int32_t Coord(int64_t Value) { return static_cast<int32_t>(std::clamp(Value, -2 * kBarPixelLimit, 2 * kBarPixelLimit - 1)); }

// A double rounded to the nearest 64-bit value, halves to even, saturated at the ends.
int64_t RoundSaturated(double Value) {
  const double r = std::nearbyint(Value);
  if (std::isnan(r)) return 0;
  // As a double this constant becomes 2^63, the first value that no longer fits, so equality must
  // saturate too.
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// The painter's pen (one pixel, solid) and solid brush.
void SelectColors(QPainter& Canvas, TColor PenColor, TColor BrushColor) {
  TPen pen;
  pen.SetColor(PenColor);
  TBrush brush;
  brush.SetColor(BrushColor);
  SelectPenAndBrush(Canvas, pen, brush);
}

void Rect64(QPainter& Canvas, int64_t L, int64_t T, int64_t R, int64_t B) {
  CanvasRectangle(Canvas, Coord(L), Coord(T), Coord(R), Coord(B));
}

}  // namespace

TPosbar::TPosbar(QWidget* Parent) : TPaintBox(Parent), FBackColor(clWhite), FForeColor(clGray), FBorderColor(clBlack) {
  resize(150, 24);
}

// --- Properties ---

void TPosbar::SetMin(int64_t Value) {
  if (Value == FMin) return;
  FMin = Value;
  // The position is moved along with the bound so that it stays in range.
  if (FPosition < FMin) SetPosition(FMin);
  update();
}

void TPosbar::SetMax(int64_t Value) {
  if (Value == FMax) return;
  FMax = Value;
  if (FPosition > FMax) SetPosition(FMax);
  update();
}

void TPosbar::SetPosition(int64_t Value) {
  if (Value == FPosition) return;
  // The minimum is applied last and wins if the bounds cross: with Min 10 and Max 5 the result is
  // 10.
  FPosition = std::max(std::min(Value, FMax), FMin);
  update();
}

void TPosbar::SetBackColor(TColor Value) {
  if (Value == FBackColor) return;
  FBackColor = Value;
  update();
}

void TPosbar::SetForeColor(TColor Value) {
  if (Value == FForeColor) return;
  FForeColor = Value;
  update();
}

void TPosbar::SetBorderColor(TColor Value) {
  if (Value == FBorderColor) return;
  FBorderColor = Value;
  update();
}

void TPosbar::SetSize(int32_t Value) {
  if (Value == FSize) return;
  FSize = std::max(Value, 2);
  // The control grows to hold a thicker bar but does not shrink for a thinner one.
  if (height() < FSize) resize(width(), FSize);
  update();
}

void TPosbar::SetThumbImage(const TPicture& Value) {
  FThumbImage.Assign(Value);
  if (!FThumbImage.Empty()) {
    // The control takes on the thumb's height; an empty picture leaves the size alone.
    resize(width(), FThumbImage.Height());
    FThumbImage.SetTransparent(true);
  }
  update();
}

void TPosbar::SetBarPicture(TPicture& Picture, const TPicture& Value) {
  Picture.Assign(Value);
  if (!Picture.Empty()) Picture.SetTransparent(true);
  update();
}

void TPosbar::SetThumbMoveImage(const TPicture& Value) { SetBarPicture(FThumbMoveImage, Value); }
void TPosbar::SetCutLeftImage(const TPicture& Value) { SetBarPicture(FCutLeftImage, Value); }
void TPosbar::SetCutRightImage(const TPicture& Value) { SetBarPicture(FCutRightImage, Value); }
void TPosbar::SetCutLeftMoveImage(const TPicture& Value) { SetBarPicture(FCutLeftMoveImage, Value); }
void TPosbar::SetCutRightMoveImage(const TPicture& Value) { SetBarPicture(FCutRightMoveImage, Value); }

void TPosbar::SetBgImage(const TPicture& Value) {
  FBgImage.Assign(Value);
  if (!FBgImage.Empty()) FBgImage.SetTransparent(true);
  if (FBgImage.Height() > height()) resize(width(), FBgImage.Height());
  // The picture's height becomes the bar's thickness, with the minimum of 2 from SetSize.
  SetSize(FBgImage.Height());
  update();
}

void TPosbar::SetCutMode(bool Value) {
  if (Value == FCutMode) return;
  FCutMode = Value;
  update();
}

void TPosbar::SetCutBegin(int64_t Value) {
  Value = std::max(Value, FMin);
  Value = std::min(Value, FMax);
  Value = std::min(Value, FCutEnd);
  // Keeps the smallest cut length free before the end: with CutEnd 100 and MinCutSize 20, a
  // request for 90 gives 80. SatSub keeps extreme values from wrapping.
  FCutBegin = std::min(Value, SatSub(FCutEnd, FMinCutSize));
  // During a drag the mouse handlers request the repaint themselves.
  if (FMoving == msNone) update();
}

void TPosbar::SetCutEnd(int64_t Value) {
  Value = std::min(Value, FMax);
  Value = std::max(Value, FMin);
  Value = std::max(Value, FCutBegin);
  // The mirror of SetCutBegin: here the begin stays and the end is pushed away from it.
  FCutEnd = std::max(Value, SatAdd(FCutBegin, FMinCutSize));
  if (FMoving == msNone) update();
}

void TPosbar::SetMinCutSize(int64_t Value) {
  FMinCutSize = std::min(Value, SatSub(FMax, FMin));
  // A cut that is now too short grows at its end: 10 to 15 with a new minimum of 20 becomes 10 to
  // 30.
  SetCutEnd(std::max(FCutEnd, SatAdd(FCutBegin, FMinCutSize)));
  if (FMoving == msNone) update();
}

// --- Geometry ---

int32_t TPosbar::ThumbOffset() const {
  // The distance from the control's edge to the bar's pixel 0, leaving room for half the thumb and
  // the first cut handle. A 16-pixel thumb and a 10-pixel handle give 18. With the bar hidden, the
  // values span the whole control.
  if (!FBarVisible) return 0;
  if (!FVerticalOrientation) return FThumbImage.Width() / 2 + (FCutMode ? FCutLeftImage.Width() : 0);
  // The remainder rounds an odd height up: 15 gives 7 + 1 = 8.
  return FThumbImage.Height() / 2 + FThumbImage.Height() % 2 + (FCutMode ? FCutLeftImage.Height() : 0);
}

int32_t TPosbar::BarWidth() const {
  const bool vertical = FVerticalOrientation;
  int64_t w = vertical ? height() : width();
  if (FBarVisible) {
    // A width of 200 with a 16-pixel thumb and two 10-pixel handles leaves 164. In a control
    // smaller than its pictures the result is zero or negative, so callers that divide by it must
    // check first.
    w -= vertical ? FThumbImage.Height() : FThumbImage.Width();
    if (FCutMode)
      w -= vertical ? int64_t(FCutLeftImage.Height()) + FCutRightImage.Height()
                    : int64_t(FCutLeftImage.Width()) + FCutRightImage.Width();
  }
  return static_cast<int32_t>(std::max<int64_t>(w, std::numeric_limits<int32_t>::min()));
}

int32_t TPosbar::BarThickness() const { return FBarVisible ? FSize : 0; }

int32_t TPosbar::CrossOffset() const {
  if (!FBarVisible) return 0;
  // Centres the bar across its short side: thickness 10 in a height of 24 starts at 7.
  return ((FVerticalOrientation ? width() : height()) - FSize) / 2;
}

int64_t TPosbar::PixelToValue(int64_t Pixel) const {
  const int32_t barWidth = BarWidth();
  if (barWidth <= 0) return FMin;
  // The bounds are subtracted as doubles, since their difference may not fit in 64 bits. On a bar
  // 200 pixels wide with values 0 to 1000, pixel 50 gives 250.
  const double range = static_cast<double>(FMax) - static_cast<double>(FMin);
  const int64_t v = RoundSaturated(static_cast<double>(Pixel) / barWidth * range + static_cast<double>(FMin));
  return std::min(std::max(v, FMin), FMax);
}

int64_t TPosbar::ValueToPixel(int64_t Value) const {
  // An empty range would divide by zero; its values sit at the start of the bar.
  if (FMax == FMin) return 0;
  const double range = static_cast<double>(FMax) - static_cast<double>(FMin);
  return RoundBarPixel((static_cast<double>(Value) - static_cast<double>(FMin)) / range * BarWidth());
}

void TPosbar::UpdateCurrentPos() {
  FCurrentPos = ValueToPixel(FPosition);
  // With a thumb picture the position is held within the bar, so the thumb cannot be drawn past
  // its ends.
  if (!FThumbImage.Empty()) FCurrentPos = std::max<int64_t>(std::min<int64_t>(FCurrentPos, BarWidth()), 0);
}

int64_t TPosbar::CutPointBegin() const {
  const int64_t cb = ValueToPixel(FCutBegin);
  // Vertical bars grow upwards while Y grows downwards, so the offset is taken from the height.
  return FVerticalOrientation ? height() - ThumbOffset() - cb : ThumbOffset() + cb;
}

int64_t TPosbar::CutPointEnd() const {
  const int64_t ce = ValueToPixel(FCutEnd);
  return FVerticalOrientation ? height() - ThumbOffset() - ce : ThumbOffset() + ce;
}

// --- Painting ---

void TPosbar::PaintCut(QPainter& Canvas, bool FillRange, bool HoverPictures) {
  const int64_t a = CrossOffset();
  const int64_t t = BarThickness();
  const int64_t b = CutPointBegin();
  const int64_t e = CutPointEnd();
  // With the bar shown, the handles stand just outside the range; with it hidden, just inside. For
  // a horizontal cut from 50 to 150 with 10-pixel pictures, the corners lie at 40 and 150, or at
  // 50 and 140.
  if (!FVerticalOrientation) {
    if (FBarVisible) {
      FLastCutLeft = Point64(b - FCutLeftImage.Width(), a + t);
      FLastCutRight = Point64(e, a + t);
    } else {
      FLastCutLeft = Point64(b, 0);
      FLastCutRight = Point64(e - FCutRightImage.Width(), 0);
    }
  } else if (FBarVisible) {
    FLastCutLeft = Point64(a + t, b);
    FLastCutRight = Point64(a + t, e - FCutRightImage.Height());
  } else {
    FLastCutLeft = Point64(a + t, b - FCutLeftImage.Height());
    FLastCutRight = Point64(a + t, e);
  }
  if (FillRange) {
    SelectColors(Canvas, FForeColor, FForeColor);
    if (!FVerticalOrientation)
      Rect64(Canvas, b, a, e, a + t);
    else
      Rect64(Canvas, a, b, a + t, e);
  }
  const bool hover = HoverPictures && !FVerticalOrientation;
  // The hover picture replaces the plain one when there is one; the corners above are still
  // measured from the plain pictures.
  const TPicture& left =
      hover && FMovingElement == meCutLeft && !FCutLeftMoveImage.Empty() ? FCutLeftMoveImage : FCutLeftImage;
  const TPicture& right =
      hover && FMovingElement == meCutRight && !FCutRightMoveImage.Empty() ? FCutRightMoveImage : FCutRightImage;
  left.Draw(Canvas, Coord(FLastCutLeft.X), Coord(FLastCutLeft.Y));
  right.Draw(Canvas, Coord(FLastCutRight.X), Coord(FLastCutRight.Y));
}

void TPosbar::PaintThumb(QPainter& Canvas, bool HoverPicture) {
  if (!FBarVisible) return;
  const TPicture& thumb =
      HoverPicture && FMovingElement == meThumb && !FThumbMoveImage.Empty() ? FThumbMoveImage : FThumbImage;
  if (thumb.Empty()) return;
  // Relies on FCurrentPos being fresh, so UpdateCurrentPos must run earlier in the same paint.
  const int64_t to = ThumbOffset();
  if (!FVerticalOrientation)
    thumb.Draw(Canvas, Coord(to + FCurrentPos - thumb.Width() / 2), (height() - thumb.Height()) / 2);
  else
    thumb.Draw(Canvas, (width() - thumb.Width()) / 2, Coord(height() - to - FCurrentPos - thumb.Height() / 2));
}

void TPosbar::Paint(QPainter& Canvas) {
  TPaintBox::Paint(Canvas);
  // Recomputed at each paint because resizing the control changes the pixel place without changing
  // the position.
  UpdateCurrentPos();
  const int64_t a = CrossOffset();
  const int64_t t = BarThickness();
  const int64_t to = ThumbOffset();
  const int64_t w = width(), h = height();
  if (FBarVisible) {
    if (FStyle == pbsGauge) {
      SelectColors(Canvas, FBorderColor, FBackColor);
      if (!FVerticalOrientation)
        Rect64(Canvas, to, a, to + BarWidth(), a + t);
      else
        Rect64(Canvas, a, to, w - a, h - to);
      SelectColors(Canvas, FForeColor, FForeColor);
      // In cut mode the filled part is the cut range, which PaintCut draws below, and not the
      // stretch up to the position.
      if (!FCutMode) {
        if (!FVerticalOrientation)
          Rect64(Canvas, to, a, to + FCurrentPos, a + t);
        else
          Rect64(Canvas, a, h - to - FCurrentPos, a + t, h - to);
      }
    } else {
      FBgImage.Draw(Canvas, Coord(to), Coord(a));
    }
  }
  if (FCutMode) PaintCut(Canvas, FBarVisible && FStyle == pbsGauge, true);
  // The thumb comes last so that it lies over the fill and the cut handles.
  PaintThumb(Canvas, true);
}

// --- Pointer ---

int64_t TPosbar::AxisPosition(int32_t X, int32_t Y) const {
  // Turns a pointer place into bar pixels, counted from the bottom when vertical: height 200,
  // offset 8 and Y 150 give 42.
  return FVerticalOrientation ? int64_t(height()) - Y - ThumbOffset() : int64_t(X) - ThumbOffset();
}

// A hit records the grab offset: the pointer's distance from the handle's cut point along the axis.
bool TPosbar::HitHandle(const TPoint64& Corner, const TPicture& Picture, int64_t CutPoint, int32_t X, int32_t Y) {
  const bool hit =
      X >= Corner.X && X <= Corner.X + Picture.Width() && Y >= Corner.Y && Y <= Corner.Y + Picture.Height();
  if (hit) {
    // Pressing at 45 for a cut point at 50 stores -5; DragTo subtracts it again, so the handle
    // does not jump to the pointer.
    if (!FVerticalOrientation)
      FCutDxDy.X = Coord(X - CutPoint);
    else
      FCutDxDy.Y = Coord(Y - CutPoint);
  }
  return hit;
}

bool TPosbar::HitCutLeft(int32_t X, int32_t Y) { return HitHandle(FLastCutLeft, FCutLeftImage, CutPointBegin(), X, Y); }

bool TPosbar::HitCutRight(int32_t X, int32_t Y) {
  return HitHandle(FLastCutRight, FCutRightImage, CutPointEnd(), X, Y);
}

// Centred on the pointer's place at the last press or drag step, with the horizontal formulas in
// either orientation.
bool TPosbar::HitThumb(int32_t X, int32_t Y) const {
  if (!FBarVisible) return false;
  const int64_t c = ThumbOffset() + FMovingPosition;
  if (!FThumbImage.Empty()) {
    const int32_t w = FThumbImage.Width(), h = FThumbImage.Height();
    const int32_t top = (height() - h) / 2;
    return X >= c - w / 2 && X <= c + w / 2 && Y >= top && Y <= top + h;
  }
  return X == c && Y >= 0 && Y <= height();
}

void TPosbar::DragTo(int32_t X, int32_t Y, bool Magnet) {
  switch (FMoving) {
    case msNone: break;
    case msProgress:
      FMovingPosition = AxisPosition(X, Y);
      SetPosition(PixelToValue(FMovingPosition));
      // The release passes false, so its last step does not change the magnet's state.
      if (Magnet) MagnetStep();
      break;
    case msLeftCut:
    case msRightCut:
      // The handle's cut point keeps its distance from the pointer.
      FMovingPosition = FVerticalOrientation ? AxisPosition(X, Y - FCutDxDy.Y) : AxisPosition(X - FCutDxDy.X, Y);
      if (FMoving == msLeftCut)
        SetCutBegin(PixelToValue(FMovingPosition));
      else
        SetCutEnd(PixelToValue(FMovingPosition));
      break;
  }
}

void TPosbar::MagnetStep() {
  // State 0 means not yet caught, 1 held at the magnetic value, and 2 let go until the next press.
  if (!FUseMagnetization || FMagneticState == 2) return;
  const int32_t barWidth = BarWidth();
  if (barWidth <= 0) return;
  // The value of one pixel, which lets the pull be measured on screen. With 0 to 1000 over 200
  // pixels it is 5; for a magnetic value of 500, position 540 is 8 pixels away and snaps, while
  // 560 is 12 away and lets go.
  const double u = (static_cast<double>(FMax) - static_cast<double>(FMin)) / barWidth;
  if (u == 0) return;
  const double d = std::fabs(static_cast<double>(FPosition) - static_cast<double>(FMagneticValue)) / std::fabs(u);
  if (d <= 10) {
    if (FMagneticState == 0) FMagneticState = 1;
    SetPosition(FMagneticValue);
  } else if (FMagneticState == 1) {
    FMagneticState = 2;
  }
}

void TPosbar::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TPaintBox::MouseDown(Button, Shift, X, Y);
  FMagneticState = 0;
  // A double click's press resets the magnet but neither seeks nor raises OnChangePosBegin.
  if (Shift.testFlag(ssDouble)) return;
  OldMousePos = TPoint(X, Y);
  FMovingPosition = AxisPosition(X, Y);
  if (Button == mbLeft) {
    // The hit test also records the grab offset that the drag needs. The left handle is asked
    // first and wins where the two overlap.
    if (FCutMode && HitCutLeft(X, Y)) {
      FMoving = msLeftCut;
    } else if (FCutMode && HitCutRight(X, Y)) {
      FMoving = msRightCut;
    } else {
      FMoving = msProgress;
      // A drag that starts on the magnetic value begins as let go, so the magnet does not hold it
      // there.
      if (FPosition == FMagneticValue) FMagneticState = 2;
      SetPosition(PixelToValue(FMovingPosition));
    }
  } else {
    // Other buttons start no drag, yet the event below still reports them with msNone.
    FMoving = msNone;
  }
  if (OnChangePosBegin) OnChangePosBegin(this, FMoving, FPosition);
}

void TPosbar::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TPaintBox::MouseMove(Shift, X, Y);
  // Hover is tracked only in cut mode and between drags, so the marked element stays put while
  // something is dragged.
  if (FMoving == msNone && FCutMode) {
    TMovingElement element = meNone;
    if (HitCutLeft(X, Y))
      element = meCutLeft;
    else if (HitCutRight(X, Y))
      element = meCutRight;
    else if (HitThumb(X, Y))
      element = meThumb;
    if (element != FMovingElement) {
      FMovingElement = element;
      update();
    }
  }
  // A move event at an unchanged place is no drag step and raises nothing.
  if (FMoving != msNone && TPoint(X, Y) != OldMousePos) {
    DragTo(X, Y, true);
    OldMousePos = TPoint(X, Y);
    if (OnChangePosMoving) OnChangePosMoving(this, FMoving, FPosition);
    update();
  }
}

void TPosbar::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TPaintBox::MouseUp(Button, Shift, X, Y);
  // Must run before FMoving is cleared, since DragTo picks its target from that state.
  DragTo(X, Y, false);
  // DragTo has just set the raw pointer value, so a position still held by the magnet is snapped
  // back.
  if (FMoving == msProgress && FUseMagnetization && FMagneticState == 1) SetPosition(FMagneticValue);
  const TMovingState previous = FMoving;
  // Cleared before the event, so cut setters called by the handler request their own repaint; the
  // handler gets the finished state as an argument.
  FMoving = msNone;
  if (OnChangePosEnd) OnChangePosEnd(this, previous, FPosition);
  update();
}

// --- TPosbarEx ---

TPosbarEx::TPosbarEx(QWidget* Parent) : TPosbar(Parent), FTopColor(BorderColor()) {}

void TPosbarEx::SetTopColor(TColor Value) {
  if (Value == FTopColor) return;
  FTopColor = Value;
  update();
}

void TPosbarEx::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  update();
}

void TPosbarEx::Paint(QPainter& Canvas) {
  // The inherited Paint is not called here, so the pixel position must be refreshed first.
  UpdateCurrentPos();
  const int64_t a = CrossOffset();
  const int64_t t = BarThickness();
  const int64_t to = ThumbOffset();
  const int64_t w = width(), h = height();
  const bool vertical = VerticalOrientation();
  // On a horizontal gauge the strip above the bar takes the top colour.
  if (Style() == pbsGauge && !vertical) {
    SelectColors(Canvas, FTopColor, FTopColor);
    Rect64(Canvas, 0, 0, w, a);
  }
  // Without a border the outline is drawn in the back colour and merges with the fill.
  const TColor penColor = FBorderStyle == bsSingle ? BorderColor() : BackColor();
  if (BarVisible()) {
    if (Style() == pbsGauge) {
      SelectColors(Canvas, penColor, BackColor());
      if (!vertical)
        Rect64(Canvas, 0, a, w, a + t);
      else
        Rect64(Canvas, a, to, w - a, h - to);
      SelectColors(Canvas, ForeColor(), ForeColor());
      if (!CutMode()) {
        // The horizontal bar runs edge to edge, so the fill adds the thumb's room at both ends: at
        // width 200 with a 16-pixel thumb, full progress gives 16 + 184 = 200.
        if (!vertical)
          Rect64(Canvas, 0, a, 2 * to + FCurrentPos, a + t);
        else
          Rect64(Canvas, a, h - to - FCurrentPos, a + t, h - to);
      }
    } else {
      BgImage().Draw(Canvas, Coord(to), Coord(a));
    }
  }
  // Passing false keeps the plain handle pictures under the pointer; PaintThumb gets the same.
  if (CutMode()) PaintCut(Canvas, BarVisible() && Style() == pbsGauge, false);
  PaintThumb(Canvas, false);
}
