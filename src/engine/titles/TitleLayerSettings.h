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
#include <optional>

#include "engine/titles/TitleEditorControlStates.h"

// What a layer added in the title editor starts with besides its class's own values. Sizes of the
// shadow and the contour are fractions of the layer (the effects' relative mode).
enum TTitleNewLayerKind : uint8_t { tnlText, tnlPicture, tnlShape };

struct TTitleNewLayerDefaults {
  bool FirstPage = false;        // text goes on the document's first page, the rest on the active one
  bool CreateRec = false;        // the timing record is made at once (text only)
  bool SetShadowSize = false;    // pictures keep the shadow size they were made with
  double ShadowSize = 0;
  TFloatPoint ShadowOffset{0.05f, 0.05f};
  double ShadowSmooth = 0.04;
  bool SetContour = false;       // pictures: a contour of ContourSize on all four sides
  double ContourSize = 0.05;
  bool SetStrokeWidth = false;   // text and shapes
  bool StrokeAbsolute = false;   // shapes: the stroke's relative mode off before the width
  double StrokeWidth = 0;
  bool HitAlpha = false;         // pictures: false only for the last one added (see below)
  int8_t Prop = -1;              // -1 as made, else 0 or 1
  bool SolidRedFill = false;     // shapes: solid, opaque red
};

// The width a new layer's outline starts with: 2 / the thickness bar's maximum / t, t the bar's tag
// (below 1 taken as 1); 0 for a bar without range.
double TitleNewOutlineWidth(int32_t BarMax, int32_t BarTag);
// The defaults of a new layer of Kind (Shape: the kind of a shape layer); BarMax and BarTag are the
// outline thickness bar's of the page (text or shape).
TTitleNewLayerDefaults TitleNewLayerDefaults(TTitleNewLayerKind Kind, TTitleShapeKind Shape, int32_t BarMax,
                                             int32_t BarTag);
// A new shape's place after its default place R: a star square with the height as side (left edge
// kept), a circle square with the width as side and a semicircle half as high as wide (top edge kept).
TFloatRect TitleNewShapeRect(TTitleShapeKind Shape, const TFloatRect& R);

// A text layer's box L fitted into the page P after its text changed: a box reaching outside P is
// held to P horizontally first and its height shrunk about its middle in the same ratio, then the
// same vertically. A box inside P, or without height, comes back as it is.
TFloatRect TitleFitTextToPage(const TFloatRect& L, const TFloatRect& P);

// A point of the canvas in document units: each axis divided by the view's scale of that axis, an
// axis whose scale is 0 left as it is.
TFloatPoint TitleCanvasToDocument(const TFloatPoint& Client, const TFloatPoint& Scale);
// Where a text style dropped on free space puts its new layer: the cursor taken 55 pixels left and
// 20 up, in document units; none when that point lies left of or above the page (PageTopLeft) or
// beyond the document's Size in either axis.
std::optional<TFloatPoint> TitleStyleDropPoint(const TFloatPoint& Client, const TFloatPoint& Scale,
                                               const TFloatPoint& PageTopLeft, const TFloatPoint& Size);
