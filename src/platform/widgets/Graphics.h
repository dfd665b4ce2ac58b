// Pen, brush and the outlined figures of the windows' canvases (a QPainter here).
//
// A figure given by (L, T, R, B) covers the columns L .. R - 1 and the rows T .. B - 1: a one-pixel
// pen outlines exactly that area and the brush fills its inside; without a pen the fill covers
// L .. R - 2 and T .. B - 2. A rectangle given with its corners swapped is drawn as the same
// rectangle with its corners in order; one without width or height draws nothing. Figures are drawn
// without antialiasing.
#pragma once

#include <QColor>
#include <QPen>
#include <cstdint>
#include <functional>

#include "platform/base/Types.h"

class QPainter;

// The sixteen base colours (0x00BBGGRR).
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// The opaque QColor of a colour, system colours resolved.
QColor QColorOf(TColor Color);

enum TPenStyle : uint8_t { psSolid, psClear };
enum TBrushStyle : uint8_t { bsSolid, bsClear };

// OnChange is raised when a setter changes a value.
class TPen {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // 0 and 1 both draw one pixel wide; a negative width is taken as 0.
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  void Assign(const TPen& Source);
  QPen ToQPen() const;

  std::function<void()> OnChange;

private:
  void Changed();

  TColor FColor = clBlack;
  int32_t FWidth = 1;
  TPenStyle FStyle = psSolid;
};

class TBrush {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  void Assign(const TBrush& Source);
  QBrush ToQBrush() const;

  std::function<void()> OnChange;

private:
  void Changed();

  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// Gives the painter the pen and the brush, antialiasing off.
void SelectPenAndBrush(QPainter& Canvas, const TPen& Pen, const TBrush& Brush);
// The figures, with the painter's pen and brush.
void CanvasRectangle(QPainter& Canvas, int32_t L, int32_t T, int32_t R, int32_t B);
// Corners are quarters of an ellipse CornerWidth wide and CornerHeight high.
void CanvasRoundRect(QPainter& Canvas, int32_t L, int32_t T, int32_t R, int32_t B, int32_t CornerWidth,
                     int32_t CornerHeight);
void CanvasEllipse(QPainter& Canvas, int32_t L, int32_t T, int32_t R, int32_t B);
// The pie of the ellipse (L, T, R, B) from its radial through (X1, Y1) counter-clockwise to its
// radial through (X2, Y2); equal points give the whole ellipse.
void CanvasPie(QPainter& Canvas, int32_t L, int32_t T, int32_t R, int32_t B, int32_t X1, int32_t Y1, int32_t X2,
               int32_t Y2);
