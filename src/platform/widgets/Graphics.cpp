/*
 * Turns pen and brush settings into their QPainter counterparts and draws rectangles, rounded
 * rectangles, ellipses and pies from four edges. Setters report a changed value through OnChange.
 * The figures use whatever pen and brush the painter holds, so SelectPenAndBrush has to run first
 * for new settings to show. Every figure gets its area from FigureRect, which puts the corners in
 * order and yields nothing for an area without width or height.
 */
#include "platform/widgets/Graphics.h"

#include <QPainter>
#include <cmath>
#include <algorithm>
#include <optional>

#include "platform/widgets/SystemColors.h"

namespace {

// The path rectangle of a figure: its outline runs over the columns L .. R - 1 and rows T .. B - 1.
std::optional<QRect> FigureRect(int32_t L, int32_t T, int32_t R, int32_t B) {
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  if (L == R || T == B) return std::nullopt;
  // QPainter's one-pixel outline runs one pixel past a QRect's width and height, so both are
  // reduced by one: (10, 10, 20, 15) becomes 9 by 4 and is outlined over columns 10 to 19 and rows
  // 10 to 14.
  return QRect(L, T, R - L - 1, B - T - 1);
}

}  // namespace

QColor QColorOf(TColor Color) {
  const TColor c = ColorToRGB(Color);
  // Red sits in the low byte: 0x000080 gives red 128, green 0 and blue 0.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

// Raises OnChange once for the whole copy, even when the values were equal. The source's OnChange
// is not taken over.
void TPen::Assign(const TPen& Source) {
  if (&Source == this) return;
  FColor = Source.FColor;
  FWidth = Source.FWidth;
  FStyle = Source.FStyle;
  Changed();
}

QPen TPen::ToQPen() const {
  if (FStyle == psClear) return QPen(Qt::NoPen);
  QPen pen(QColorOf(FColor));
  // A QPen of width 0 is cosmetic and ignores the painter's scale, so 0 is raised to 1.
  pen.setWidth(std::max(FWidth, 1));
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

void TPen::Changed() {
  if (OnChange) OnChange();
}

void TBrush::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TBrush::Assign(const TBrush& Source) {
  if (&Source == this) return;
  FColor = Source.FColor;
  FStyle = Source.FStyle;
  Changed();
}

QBrush TBrush::ToQBrush() const {
  if (FStyle == bsClear) return QBrush(Qt::NoBrush);
  return QBrush(QColorOf(FColor));
}

void TBrush::Changed() {
  if (OnChange) OnChange();
}

void SelectPenAndBrush(QPainter& Canvas, const TPen& Pen, const TBrush& Brush) {
  Canvas.setRenderHint(QPainter::Antialiasing, false);
  Canvas.setPen(Pen.ToQPen());
  Canvas.setBrush(Brush.ToQBrush());
}

void CanvasRectangle(QPainter& Canvas, int32_t L, int32_t T, int32_t R, int32_t B) {
  if (const std::optional<QRect> r = FigureRect(L, T, R, B)) Canvas.drawRect(*r);
}

void CanvasRoundRect(QPainter& Canvas, int32_t L, int32_t T, int32_t R, int32_t B, int32_t CornerWidth,
                     int32_t CornerHeight) {
  const std::optional<QRect> r = FigureRect(L, T, R, B);
  if (!r) return;
  if (CornerWidth <= 0 || CornerHeight <= 0) {
    Canvas.drawRect(*r);
    return;
  }
  // Qt takes radii, which are half the corner ellipse: a CornerWidth of 5 gives 2.5.
  Canvas.drawRoundedRect(QRectF(*r), CornerWidth / 2.0, CornerHeight / 2.0);
}

void CanvasEllipse(QPainter& Canvas, int32_t L, int32_t T, int32_t R, int32_t B) {
  if (const std::optional<QRect> r = FigureRect(L, T, R, B)) Canvas.drawEllipse(*r);
}

void CanvasPie(QPainter& Canvas, int32_t L, int32_t T, int32_t R, int32_t B, int32_t X1, int32_t Y1, int32_t X2,
               int32_t Y2) {
  const std::optional<QRect> r = FigureRect(L, T, R, B);
  if (!r) return;
  if (X1 == X2 && Y1 == Y2) {
    Canvas.drawEllipse(*r);
    return;
  }
  // Angles counter-clockwise from three o'clock, y pointing up.
  const double cx = (double(L) + double(R)) / 2.0, cy = (double(T) + double(B)) / 2.0;
  const double start = std::atan2(cy - Y1, X1 - cx) * 180.0 / M_PI;
  const double end = std::atan2(cy - Y2, X2 - cx) * 180.0 / M_PI;
  // The loops bring the span above 0 and up to 360, so the pie runs counter-clockwise: start 90
  // and end 0 give -90, then 270.
  double span = end - start;
  while (span <= 0) span += 360.0;
  while (span > 360.0) span -= 360.0;
  // Qt counts angles in sixteenths of a degree, so 270 degrees are passed as 4320.
  Canvas.drawPie(*r, static_cast<int>(std::lround(start * 16.0)), static_cast<int>(std::lround(span * 16.0)));
}
