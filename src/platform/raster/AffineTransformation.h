// TAffineTransformation: a 2-D affine map built from translations, scalings and rotations, each
// applied after the ones before it; and Transform, which draws a bitmap through such a map.
//
// Rotate(Cx, Cy, Alpha) turns a point (x, y) relative to (Cx, Cy) into (x cos A + y sin A,
// -x sin A + y cos A): on a screen whose y axis points down, positive angles turn counter-clockwise.
#pragma once

#include "platform/base/Types.h"

class TBitmap32;

class TAffineTransformation {
public:
  TAffineTransformation() { Clear(); }

  // Back to the identity.
  void Clear();
  void Translate(double Dx, double Dy);
  void Scale(double Sx, double Sy);
  void Scale(double Value) { Scale(Value, Value); }
  // Alpha in degrees, about (Cx, Cy).
  void Rotate(double Cx, double Cy, double Alpha);
  void Rotate(double Alpha) { Rotate(0, 0, Alpha); }

  // Replaces the map by the one taking Src's left-top, right-top and left-bottom corners to LeftTop,
  // RightTop and LeftBottom (Src onto a parallelogram). A Src without area gives a singular map.
  void MapRect(const TFloatRect& Src, const TFloatPoint& LeftTop, const TFloatPoint& RightTop,
               const TFloatPoint& LeftBottom);

  TFloatPoint Transform(const TFloatPoint& P) const;
  TFixedPoint Transform(const TFixedPoint& P) const;
  // The bounding box of the transformed corners of Src.
  TFloatRect GetTransformedBounds(const TFloatRect& Src) const;

  // x' = M[0] x + M[1] y + M[2], y' = M[3] x + M[4] y + M[5].
  const double* Matrix() const { return FMatrix; }
  // False when the map is singular or holds a value that is not finite (it then draws nothing).
  bool Invertible() const;
  // The inverse map in the same layout; only for an invertible map.
  void GetInverse(double Inverse[6]) const;

private:
  // Applies the map (a, b, c, d, e, f) after the present one.
  void Then(double A, double B, double C, double D, double E, double F);
  double FMatrix[6];
};

// Draws Src onto Dst through T: every pixel of Dst's clip whose centre maps back into Src takes the
// sample there (Src's resampler), combined with Src's draw mode, combine mode and master alpha. The
// other pixels stay as they are. A singular or non-finite transformation draws nothing.
void Transform(TBitmap32& Dst, const TBitmap32& Src, const TAffineTransformation& T);
