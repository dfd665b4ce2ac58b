/*
 * Converts layer properties to bar positions and back, and works out the starting values and
 * geometry of new layers, text boxes and dropped styles. The two directions of a conversion use
 * the same scale factors, but positions are whole numbers, so a value can come back slightly
 * changed. No state is kept between calls. The defaults of text and shape layers take their stroke
 * from TitleNewOutlineWidth, and a drop is converted by TitleCanvasToDocument before it is tested
 * against the page.
 */
#include "engine/titles/TitleLayerSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/overlay/TextLayerRules.h"

// ---- Page values and layer properties: transparency, shadows, outlines, shapes ----

namespace {

constexpr double kPi = 3.14159265358979323846;

// Guards divisors and tags: a 0 would divide by zero or wipe out the product, a negative one would
// flip the sign.
int32_t AtLeastOne(int32_t V) { return V < 1 ? 1 : V; }

}  // namespace

int32_t AlphaBarOfTransparent(double Transparent) { return RoundEven(Transparent * 100); }

double TransparentOfAlphaBar(int32_t Position) { return Position / 100.0; }

TTitleShadowBars ShadowBarsOf(const TTitleShadowValues& V, bool Relative, int32_t SmoothMax) {
  TTitleShadowBars B;
  B.Angle = RoundEven(V.Angle / kPi * 180);
  B.HasSize = Relative;
  B.Size = Relative ? RoundEven(V.Size * 1000) : 0;
  // Strength is the opposite of transparency: Transparent 0.3 gives 70, and ShadowOfBars turns 70
  // back into 0.3.
  B.Strength = RoundEven((1 - V.Transparent) * 100);
  // With SmoothMax 10, a Smooth of 0.04 lands on position 4.
  B.Smooth = RoundEven(double(SmoothMax) * V.Smooth * 10);
  return B;
}

TTitleShadowValues ShadowOfBars(const TTitleShadowBars& B, int32_t SmoothMax) {
  TTitleShadowValues V;
  V.Smooth = double(B.Smooth) / AtLeastOne(SmoothMax) / 10;
  V.Angle = double(B.Angle) / 180 * kPi;
  V.Size = double(B.Size) / 1000;
  V.Transparent = 1 - double(B.Strength) / 100;
  return V;
}

int32_t OutlineBarOfWidth(double Width, int32_t BarMax, int32_t Tag) {
  // Width 0.02 with BarMax 100 and Tag 5 gives position 10; OutlineWidthOfBar divides by the same
  // two factors and returns 0.02.
  return RoundEven(Width * BarMax * AtLeastOne(Tag));
}

double OutlineWidthOfBar(int32_t Position, int32_t BarMax, int32_t Tag, bool Relative) {
  if (!Relative) return Position;
  return double(Position) / AtLeastOne(BarMax) / AtLeastOne(Tag);
}

std::optional<double> RelativeOutlineWidth(double Width, double TextHeight) {
  if (TextHeight == 0 || !std::isfinite(TextHeight)) return std::nullopt;
  const double R = Width / TextHeight;
  // A finite height is not enough: a tiny one can overflow the quotient, and a NaN width passes
  // straight through it.
  if (!std::isfinite(R)) return std::nullopt;
  return R;
}

TTitleShapeValueRange ShapeValueRange(TTitleShapeValue Kind) {
  switch (Kind) {
    case tsvArrowSize: return {0, 100, 0, 1};
    case tsvArrowSlope: return {-50, 50, -0.5, 0.5};
    case tsvRectRadius: return {0, 50, 0, 0.5};
    case tsvStarBeamCount: return {3, 1000, 3, 1000};
    case tsvStarBeamSize: return {1, 99, 0.01, 0.99};
    case tsvParallelogramSlope: return {0, 100, 0, 1};
    case tsvTrapezeSlopeLeft: return {-100, 100, -1, 1};
    case tsvTrapezeSlopeRight: return {0, 100, -1, 1};
    case tsvArcThickness: return {1, 99, 0.01, 0.99};
  }
  // Reached only by a value outside the enum; the struct's own defaults then apply, bar 0 .. 100
  // and value 0 .. 1.
  return {};
}

int32_t ShapeBarOfValue(TTitleShapeValue Kind, double Value, int32_t BarMax) {
  switch (Kind) {
    case tsvArrowSize: return RoundEven(Value * BarMax);
    // The radius ends at 0.5, so it is doubled to use the whole bar: 0.25 with BarMax 50 gives 25.
    case tsvRectRadius: return RoundEven(Value * BarMax * 2);
    case tsvStarBeamCount: return RoundEven(Value);
    default: return RoundEven(Value * 100);
  }
}

double ShapeValueOfBar(TTitleShapeValue Kind, double Position, int32_t BarMax) {
  double V = 0;
  switch (Kind) {
    case tsvArrowSize: V = Position / AtLeastOne(BarMax); break;
    case tsvRectRadius: V = Position / AtLeastOne(BarMax) / 2; break;
    // The count is kept whole. An infinite position is made finite here and so ends at 3 or 1000,
    // while NaN passes on to the test below.
    case tsvStarBeamCount: V = std::nearbyint(std::clamp(Position, -1e6, 1e6)); break;
    default: V = Position / 100; break;
  }
  const TTitleShapeValueRange R = ShapeValueRange(Kind);
  // Must come before the clamp, which would hand NaN back unchanged.
  if (!std::isfinite(V)) return R.ValueMin;
  return std::clamp(V, R.ValueMin, R.ValueMax);
}

// ---- New layers, the text fit and the style drop point ----

double TitleNewOutlineWidth(int32_t BarMax, int32_t BarTag) {
  if (BarMax <= 0) return 0;
  const int32_t t = BarTag < 1 ? 1 : BarTag;
  // Equals position 2 on the bar: BarMax 100 and tag 5 give 0.004, which OutlineBarOfWidth maps
  // back to 2.
  return 2.0 / BarMax / t;
}

TTitleNewLayerDefaults TitleNewLayerDefaults(TTitleNewLayerKind Kind, TTitleShapeKind Shape, int32_t BarMax,
                                             int32_t BarTag) {
  TTitleNewLayerDefaults D;
  switch (Kind) {
    case tnlText:
      D.FirstPage = true;
      D.CreateRec = true;
      D.SetShadowSize = true;
      // The length of the default ShadowOffset (0.05, 0.05), about 0.0707; change the two
      // together.
      D.ShadowSize = std::sqrt(2 * 0.05 * 0.05);
      D.SetStrokeWidth = true;
      D.StrokeWidth = TitleNewOutlineWidth(BarMax, BarTag);
      D.Prop = 1;
      break;
    case tnlPicture:
      D.SetContour = true;
      D.HitAlpha = true;
      break;
    case tnlShape:
      D.SetShadowSize = true;
      D.ShadowSize = std::sqrt(2 * 0.05 * 0.05);
      D.SetStrokeWidth = true;
      D.StrokeAbsolute = true;
      D.StrokeWidth = TitleNewOutlineWidth(BarMax, BarTag);
      D.Prop = Shape == tskCircle || Shape == tskSemicircle ? 1 : 0;
      D.SolidRedFill = true;
      break;
  }
  return D;
}

TFloatRect TitleNewShapeRect(TTitleShapeKind Shape, const TFloatRect& R) {
  TFloatRect N = R;
  switch (Shape) {
    case tskStar: N.Right = N.Left + R.Height(); break;
    case tskCircle: N.Bottom = N.Top + R.Width(); break;
    case tskSemicircle: N.Bottom = N.Top + R.Width() / 2; break;
    default: break;
  }
  return N;
}

TFloatRect TitleFitTextToPage(const TFloatRect& L0, const TFloatRect& P) {
  TFloatRect L = L0;
  const bool OutH = P.Left > L.Left || L.Right > P.Right;
  const bool OutV = P.Top > L.Top || L.Bottom > P.Bottom;
  if (!OutH && !OutV) return L;
  if (L.Height() == 0) return L;
  // Taken before any edge moves, so both passes shrink by the original proportions. It is also a
  // divisor below, hence the test for a finite, positive value.
  const double r = double(L.Width()) / L.Height();
  if (!std::isfinite(r) || r <= 0) return L;
  if (OutH) {
    L.Left = std::max(L.Left, P.Left);
    L.Right = std::min(L.Right, P.Right);
    // A 200 x 100 box reaching 50 past the right edge becomes 150 wide and 75 high, losing 12.5 at
    // the top and at the bottom.
    const double h = L.Width() / r, d = (L.Height() - h) / 2;
    L.Top = float(L.Top + d);
    L.Bottom = float(L.Bottom - d);
  }
  // Tested afresh instead of using OutV, because the horizontal pass may already have drawn the
  // box inside.
  if (P.Top > L.Top || L.Bottom > P.Bottom) {
    L.Top = std::max(L.Top, P.Top);
    L.Bottom = std::min(L.Bottom, P.Bottom);
    const double w = L.Height() * r, d = (L.Width() - w) / 2;
    L.Left = float(L.Left + d);
    L.Right = float(L.Right - d);
  }
  return L;
}

TFloatPoint TitleCanvasToDocument(const TFloatPoint& Client, const TFloatPoint& Scale) {
  return TFloatPoint(Scale.X != 0 ? Client.X / Scale.X : Client.X, Scale.Y != 0 ? Client.Y / Scale.Y : Client.Y);
}

std::optional<TFloatPoint> TitleStyleDropPoint(const TFloatPoint& Client, const TFloatPoint& Scale,
                                               const TFloatPoint& PageTopLeft, const TFloatPoint& Size) {
  const TFloatPoint Q = TitleCanvasToDocument(TFloatPoint(Client.X - 55, Client.Y - 20), Scale);
  // The edges themselves still count as inside. At scale 2 a cursor at (155, 120) gives (50, 50).
  if (Q.X < PageTopLeft.X || Q.Y < PageTopLeft.Y || Q.X > Size.X || Q.Y > Size.Y) return std::nullopt;
  return Q;
}
