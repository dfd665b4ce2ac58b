// The title editor's layer settings without a window: how the pages' control values and a layer's
// properties convert into each other, the defaults of a new layer, the fit of a text to its box and
// where a dropped text style lands. Pure functions, shared by the editor's pages and their tests.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/Types.h"

// ---- Page values and layer properties: transparency, shadows, outlines, shapes ----

// Bar positions from values round to the nearest whole number, a half to the even one.

// The transparency bars (0 .. 100) and a layer's transparency (0 opaque .. 1 not drawn).
int32_t AlphaBarOfTransparent(double Transparent);
double TransparentOfAlphaBar(int32_t Position);

// A shadow effect's values: Angle in radians, Size (a fraction when the shadow is relative),
// Transparent 0 .. 1, Smooth.
struct TTitleShadowValues {
  double Angle = 0, Size = 0, Transparent = 0, Smooth = 0;
};
// The four shadow bars: angle 0 .. 360, size ("Сдвиг") 0 .. 200, strength 0 .. 100, smoothness
// 0 .. SmoothMax. HasSize: the size bar is set (only from a relative shadow).
struct TTitleShadowBars {
  int32_t Angle = 0, Size = 0, Strength = 0, Smooth = 0;
  bool HasSize = true;
};
TTitleShadowBars ShadowBarsOf(const TTitleShadowValues& V, bool Relative, int32_t SmoothMax);
// Every value from the bars (HasSize is not read); a SmoothMax below 1 counts as 1.
TTitleShadowValues ShadowOfBars(const TTitleShadowBars& B, int32_t SmoothMax);

// The outline thickness bar (0 .. BarMax) and a relative outline width; Tag is the bar's divisor,
// taken as 1 below 1.
int32_t OutlineBarOfWidth(double Width, int32_t BarMax, int32_t Tag);
// The width the bar gives: a fraction for a relative outline, else the position in document units.
double OutlineWidthOfBar(int32_t Position, int32_t BarMax, int32_t Tag, bool Relative);
// An absolute outline width over the text's height as the relative width; empty (width and its
// flag stay) when the height is zero or no finite number, or the result is no finite number.
std::optional<double> RelativeOutlineWidth(double Width, double TextHeight);

// The value controls of the shape kinds.
enum TTitleShapeValue : uint8_t {
  tsvArrowSize, tsvArrowSlope, tsvRectRadius, tsvStarBeamCount, tsvStarBeamSize, tsvParallelogramSlope,
  tsvTrapezeSlopeLeft, tsvTrapezeSlopeRight, tsvArcThickness
};
// The control's range and the range the layer holds the value in.
struct TTitleShapeValueRange {
  int32_t Min = 0, Max = 100;          // the bar's (or the beam count field's) range
  double ValueMin = 0, ValueMax = 1;   // the layer's clamp
};
TTitleShapeValueRange ShapeValueRange(TTitleShapeValue Kind);
// The control position of a layer value (the bar's maximum BarMax as the page has it).
int32_t ShapeBarOfValue(TTitleShapeValue Kind, double Value, int32_t BarMax);
// The layer value of a control position, held in the layer's range; a BarMax below 1 counts as 1.
double ShapeValueOfBar(TTitleShapeValue Kind, double Position, int32_t BarMax);

// ---- New layers, the text fit and the style drop point ----
