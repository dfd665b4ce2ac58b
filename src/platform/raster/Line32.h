// Thick polylines: their outline at a pen width with join and end styles, the edges of that outline,
// and drawing them filled with a colour or a pattern. Also the points of an ellipse.
//
// The outline is the one QPainterPathStroker makes (its miter limit, its round joins and caps). A
// closed line is one closed contour, so its outline has an outer and an inner edge; an open line's
// outline is a single contour. A line of fewer than two points, or a pen width that is not above 0,
// has no outline: no edges, and drawing it draws nothing.
#pragma once

#include <cstdint>

#include "platform/raster/Polygon32.h"

class QPainterPath;

enum TJoinStyle : uint8_t { jsBevelled, jsRounded, jsMitered };
enum TEndStyle : uint8_t { esButt, esSquared, esRounded, esClosed };

class TLine32 {
public:
  explicit TLine32(TJoinStyle JoinStyle = jsBevelled, TEndStyle EndStyle = esButt)
      : FJoinStyle(JoinStyle), FEndStyle(EndStyle) {}

  const TArrayOfFixedPoint& Points() const { return FPoints; }
  void SetPoints(const TArrayOfFixedPoint& Value) { FPoints = Value; }
  void SetPoints(const TArrayOfFloatPoint& Value) { FPoints = FixedPoints(Value); }

  TJoinStyle JoinStyle() const { return FJoinStyle; }
  void SetJoinStyle(TJoinStyle Value) { FJoinStyle = Value; }
  TEndStyle EndStyle() const { return FEndStyle; }
  void SetEndStyle(TEndStyle Value) { FEndStyle = Value; }

  // The outer boundary of the outline at pen width Width (its largest contour).
  TArrayOfFixedPoint GetOuterEdge(double Width) const;
  // The boundary of the hole a closed line leaves inside its outline (its second largest contour);
  // empty for an open line, or when the pen is wide enough to fill the hole.
  TArrayOfFixedPoint GetInnerEdge(double Width) const;

  // Fills the outline (non-zero rule, antialiased) onto Bitmap, inside its clip rectangle.
  void Draw(TBitmap32& Bitmap, double Width, TColor32 Color) const;
  void Draw(TBitmap32& Bitmap, double Width, const TBitmapPolygonFiller& Filler) const;

private:
  // False when the line has no outline at this width.
  bool Stroke(double Width, QPainterPath& Result) const;
  // The contours of the simplified outline, largest first.
  TArrayOfArrayOfFixedPoint Edges(double Width) const;

  TArrayOfFixedPoint FPoints;
  TJoinStyle FJoinStyle;
  TEndStyle FEndStyle;
};

// Points around the ellipse inscribed in Rect, clockwise on screen from its rightmost point, close
// enough that no chord strays a quarter pixel from the curve. Empty when Rect has no area.
TArrayOfFloatPoint GetEllipsePoints(const TFloatRect& Rect);
