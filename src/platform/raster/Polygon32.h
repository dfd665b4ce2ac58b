// Vector outlines in 16.16 fixed point and their filling onto a TBitmap32.
//
// A TPolygon32 holds contours of fixed points (pixels times 65536). Filling rasterises the outline
// into a coverage mask of its bounding box cut to the destination's clip rectangle (QPainter
// computes the coverage: exact area coverage when antialiased, pixel centres otherwise); our own
// loop then multiplies the alpha of the colour, or of the pattern pixel, by the coverage and combines
// the result with the destination's combine mode, so blend and merge stay those of the raster core.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

class QPainterPath;
class QPolygonF;
class TAffineTransformation;
class TBitmap32;

using TArrayOfFixedPoint = std::vector<TFixedPoint>;
using TArrayOfArrayOfFixedPoint = std::vector<TArrayOfFixedPoint>;
using TArrayOfFloatPoint = std::vector<TFloatPoint>;

// pfAlternate fills by the even-odd rule, pfWinding by the non-zero rule.
enum TPolyFillMode : uint8_t { pfAlternate, pfWinding };
// The subsampling asked for when antialiasing. It is kept and copied; every mode is drawn with the
// same exact-area coverage.
enum TAntialiasMode : uint8_t { am32times, am16times, am8times, am4times, am2times, am1times };

// Fills with a pattern whose origin lies on the destination's origin: a covered pixel (x, y) takes
// the pattern's pixel (x, y). Pixels outside the pattern (or with no pattern) stay untouched. A
// pattern drawn in dmBlend has its master alpha applied; in dmOpaque its four bytes are laid on as
// they are where the coverage is full, interpolated with the destination at partial coverage.
class TBitmapPolygonFiller {
public:
  TBitmap32* Pattern() const { return FPattern; }
  void SetPattern(TBitmap32* Value) { FPattern = Value; }

private:
  TBitmap32* FPattern = nullptr;
};

class TPolygon32 {
public:
  // The contours. Add appends to the last one; after NewLine (or when there is none) Add starts a
  // new one, so contours built with Add and NewLine are never empty.
  const TArrayOfArrayOfFixedPoint& Points() const { return FPoints; }
  // For editing points in place (empty contours put here are skipped when filling).
  TArrayOfArrayOfFixedPoint& Points() { return FPoints; }
  void SetPoints(const TArrayOfArrayOfFixedPoint& Value);
  void Add(const TFixedPoint& P);
  void AddPoints(const TArrayOfFixedPoint& Points);
  void NewLine() { FNewLine = true; }
  // No contours left.
  void Clear();

  bool Closed() const { return FClosed; }
  void SetClosed(bool Value) { FClosed = Value; }
  TPolyFillMode FillMode() const { return FFillMode; }
  void SetFillMode(TPolyFillMode Value) { FFillMode = Value; }
  bool Antialiased() const { return FAntialiased; }
  void SetAntialiased(bool Value) { FAntialiased = Value; }
  TAntialiasMode AntialiasMode() const { return FAntialiasMode; }
  void SetAntialiasMode(TAntialiasMode Value) { FAntialiasMode = Value; }

  // Contours and every setting.
  void Assign(const TPolygon32& Source);

  // The bounding box of all points, fixed values divided by 65536; (0, 0, 0, 0) without points.
  TFloatRect GetBoundingRect() const;
  // Moves every point; the sums saturate to the 32-bit range.
  void Offset(TFixed Dx, TFixed Dy);
  // Maps every point through T (results saturate, a non-finite one gives 0).
  void Transform(const TAffineTransformation& T);

  // Fills the inside (by FillMode, antialiased or not) onto Bitmap, inside its clip rectangle.
  void DrawFill(TBitmap32& Bitmap, TColor32 Color) const;
  void DrawFill(TBitmap32& Bitmap, const TBitmapPolygonFiller& Filler) const;

  // The contours as a path in pixels: every contour is a subpath, closed when Closed is set.
  QPainterPath ToPath() const;

private:
  TArrayOfArrayOfFixedPoint FPoints;
  bool FNewLine = false;
  bool FClosed = true;
  TPolyFillMode FFillMode = pfAlternate;
  bool FAntialiased = false;
  TAntialiasMode FAntialiasMode = am8times;
};

// Fills Path (in pixels, with its own fill rule) onto Bitmap as TPolygon32::DrawFill does.
void FillPath(TBitmap32& Bitmap, const QPainterPath& Path, bool Antialiased, TColor32 Color);
void FillPath(TBitmap32& Bitmap, const QPainterPath& Path, bool Antialiased, const TBitmapPolygonFiller& Filler);

// The contours of a path, flattened, one per subpath with at least one point; a closing point that
// repeats the first is left out (contours are closed when filled).
TArrayOfArrayOfFixedPoint PathContours(const QPainterPath& Path);
TArrayOfFixedPoint FixedContour(const QPolygonF& Polygon);
// Twice the signed area of a closed polygon: positive when it turns clockwise on screen (y down).
double SignedArea2(const QPolygonF& Polygon);

// Fixed points from pixel points and back.
TArrayOfFixedPoint FixedPoints(const TArrayOfFloatPoint& Points);
TFloatPoint FloatPoint(const TFixedPoint& P);
// The bounding box of contours, fixed values divided by 65536; (0, 0, 0, 0) without points.
TFloatRect BoundingRect(const TArrayOfArrayOfFixedPoint& Contours);
