/*
 * Draws parametric vector shapes as polygon layers. On each draw, DrawBitmap asks the virtual
 * Outline for points computed from the client size and the shape's own fields, loads them into the
 * polygon and lets TPlxLayerPolygon paint them, so no contour has to be refreshed when a field
 * changes. Edits go through a Set method that rejects or clamps the input and drops non-changes,
 * then through a DoSet method that hands field, key and old value to ChangeValue. Undo, redo and
 * loading write the fields directly, without those clamps, so an Outline can meet values that its
 * setter would refuse.
 */
#include "plx/PlxLayerShape.h"

#include <algorithm>
#include <cmath>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxHistory.h"
#include "plx/PlxStroke.h"
#include "plx/PlxXml.h"

namespace {

// These strings are both the history keys and the property names in the stored note, so renaming
// one breaks the reading of existing documents. Classes share some of them with different types:
// Slope is a single float for the arrow and the parallelogram but a point for the trapeze.
const QString kShapeSize = QStringLiteral("Size");
const QString kShapeSlope = QStringLiteral("Slope");
const QString kShapeRounded = QStringLiteral("Rounded");
const QString kShapeRadius = QStringLiteral("Radius");
const QString kShapeBeamCount = QStringLiteral("BeamCount");
const QString kShapeBeamSize = QStringLiteral("BeamSize");
const QString kShapeThickness = QStringLiteral("Thickness");
const QString kShapeIsosceles = QStringLiteral("Isosceles");

// The most beams a star draws, whatever a document stores.
constexpr int32_t kShapeMaxBeams = 1000;
// 2 pi / 100 in single precision: the step of the arcs.
constexpr float kShapeArcStep = 0.06283186f;
constexpr double kShapePi = 3.14159265358979323846;

// Value held within Lo .. Hi; false for a value that is no number.
bool ShapeClamp(float Value, float Lo, float Hi, float& Out) {
  if (std::isnan(Value)) return false;
  Out = std::clamp(Value, Lo, Hi);
  return true;
}

// Outlines are worked out in double and narrowed here once, at the very end.
TFloatPoint ShapePoint(double X, double Y) { return TFloatPoint(static_cast<float>(X), static_cast<float>(Y)); }

// Exact comparison is enough here, since it only has to tell whether a clamped value equals the
// one already stored.
bool ShapeSame(const TFloatPoint& A, const TFloatPoint& B) { return A.X == B.X && A.Y == B.Y; }

}  // namespace

// --- TPlxLayerShape -------------------------------------------------------------------------------

void TPlxLayerShape::Construct() {
  TPlxLayerPolygon::Construct();
  // The lambda reads the size when it is called, so the stroke sees the current client rectangle
  // rather than the one at construction. It captures this, which ties its validity to the lifetime
  // of the layer.
  Stroke()->ClientMinDimention = [this] { return GetClientMinDimention(); };
}

// Absolute values are taken because a flipped rectangle has a negative width or height, which
// would otherwise win the minimum.
float TPlxLayerShape::GetClientMinDimention() const {
  const TFloatRect client = Client();
  return std::min(std::fabs(client.Width()), std::fabs(client.Height()));
}

// The base has no contour of its own; an empty result makes DrawBitmap add nothing to the polygon.
// Overrides return points in local coordinates starting at 0, 0, not offset by the position of the
// client rectangle.
std::vector<TFloatPoint> TPlxLayerShape::Outline(double /*W*/, double /*H*/) const { return {}; }

void TPlxLayerShape::DrawBitmap(const TFloatRect& Location, const TFloatRect& Client) {
  // Without this, points from the previous draw would stay and the new contour would be added to
  // them.
  Polygon()->Clear();
  // The subtraction is done in double and its sign dropped, so Outline receives a non-negative
  // size even for a flipped rectangle. The size can still be zero.
  const std::vector<TFloatPoint> points =
      Outline(std::fabs(double{Client.Right} - Client.Left), std::fabs(double{Client.Bottom} - Client.Top));
  if (!points.empty()) Polygon()->AddPoints(FixedPoints(points));
  TPlxLayerPolygon::DrawBitmap(Location, Client);
}

// --- Arrow ----------------------------------------------------------------------------------------

void TPlxLayerShapeArrow::Construct() {
  TPlxLayerShape::Construct();
  mSize = TFloatPoint(0.2f, 0.3f);
  mSlope = 0.05f;
}

// The cast yields null for a null source or one of another type; then only the base class's part
// of the assignment takes place. The fields are copied directly, not through the setters.
void TPlxLayerShapeArrow::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayerShape::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayerShapeArrow*>(From);
  if (!from || !TargetAccepts<TPlxLayerShapeArrow>(Target)) return;
  mSize = from->mSize;
  mSlope = from->mSlope;
}

void TPlxLayerShapeArrow::SetSize(const TFloatPoint& Value) {
  TFloatPoint v;
  // Both axes are checked before anything is stored, so a NaN in one of them rejects the whole
  // pair instead of changing half of it.
  if (!ShapeClamp(Value.X, 0, 1, v.X) || !ShapeClamp(Value.Y, 0, 1, v.Y)) return;
  if (!ShapeSame(v, mSize)) DoSetSize(v, mSize);
}

void TPlxLayerShapeArrow::SetSlope(float Value) {
  float v;
  // The comparison uses the clamped value: with 0.5 already stored, a request for 0.9 becomes 0.5
  // and changes nothing. The order of the two tests matters too, since v is only set once
  // ShapeClamp returns true.
  if (ShapeClamp(Value, -0.5f, 0.5f, v) && v != mSlope) DoSetSlope(v, mSlope);
}

void TPlxLayerShapeArrow::DoSetSize(const TFloatPoint& Value, const TFloatPoint& Old) {
  ChangeValue(kShapeSize, mSize, Value, Old);
}

void TPlxLayerShapeArrow::DoSetSlope(float Value, float Old) {
  // The history values are boxed as double. Widening a float is exact, so narrowing it again in
  // DoHistoryAction gives back the same float.
  ChangeValue(kShapeSlope, mSlope, Value, TPlxVariant(double{Value}), TPlxVariant(double{Old}));
}

// Each property is restored only if the note yields a value for it; otherwise the field keeps what
// it has. Values go straight into the fields, past the setters and their clamps.
void TPlxLayerShapeArrow::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TFloatPoint point;
    if (Note->GetValue(this, kShapeSize, Action, point)) mSize = point;
    TPlxVariant value;
    if (Note->GetValue(this, kShapeSlope, Action, value)) mSlope = static_cast<float>(PlxVariantToFloat(value));
  }
  TPlxLayer::DoHistoryAction(Action, Note);
}

void TPlxLayerShapeArrow::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::LoadNoteProp(Note, Pack);
  // The default here is the one SaveNoteProp passes, not the 0.2, 0.3 that Construct gives a new
  // arrow. The load and save defaults must be changed together.
  mSize = Note.GetProperty(kShapeSize, TFloatPoint(0.1f, 0.1f));
  mSlope = Note.GetProperty(kShapeSlope, 0.05f);
}

void TPlxLayerShapeArrow::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::SaveNoteProp(Note, Pack);
  Note.SetProperty(kShapeSize, mSize, TFloatPoint(0.1f, 0.1f));
  Note.SetProperty(kShapeSlope, mSlope, 0.05f);
}

// Goes from the lower left of the shaft to the head, its tip at the middle of the right edge, and
// back along the top. For W = H = 101 with size 0.2, 0.3 and slope 0.05, head is about 20.2, inset
// 30.3 and s 5.05: the shaft ends at x = 79.8, the barbs lie at x = 74.75 and the tip at 100, 50.
std::vector<TFloatPoint> TPlxLayerShapeArrow::Outline(double W, double H) const {
  const double w = W - 1, h = H - 1;
  // The limits keep the head no longer than the arrow and stop the two shaft edges from crossing
  // at mid-height, which a large Size would otherwise cause.
  const double head = std::min(W * mSize.X, w);
  const double inset = std::min(H * mSize.Y, h / 2);
  // A positive slope sweeps the barbs back behind the shaft's end; a negative one moves them
  // towards the tip.
  const double s = W * mSlope;
  return {ShapePoint(0, h - inset), ShapePoint(w - head, h - inset), ShapePoint(w - head - s, h),
          ShapePoint(w, h / 2),     ShapePoint(w - head - s, 0),     ShapePoint(w - head, inset),
          ShapePoint(0, inset)};
}

// --- Rectangle ------------------------------------------------------------------------------------

void TPlxLayerShapeRect::Construct() {
  TPlxLayerShape::Construct();
  mRounded = true;
  mRadius = 0.1f;
}

void TPlxLayerShapeRect::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayerShape::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayerShapeRect*>(From);
  if (!from || !TargetAccepts<TPlxLayerShapeRect>(Target)) return;
  mRounded = from->mRounded;
  mRadius = from->mRadius;
}

void TPlxLayerShapeRect::SetRounded(bool Value) {
  if (Value != mRounded) DoSetRounded(Value, mRounded);
}

void TPlxLayerShapeRect::SetRadius(float Value) {
  float v;
  // At 0.5 the corner radius is half the shorter side, the largest at which neighbouring corners
  // do not overlap.
  if (ShapeClamp(Value, 0, 0.5f, v) && v != mRadius) DoSetRadius(v, mRadius);
}

void TPlxLayerShapeRect::DoSetRounded(bool Value, bool Old) { ChangeValue(kShapeRounded, mRounded, Value, Old); }

void TPlxLayerShapeRect::DoSetRadius(float Value, float Old) {
  ChangeValue(kShapeRadius, mRadius, Value, TPlxVariant(double{Value}), TPlxVariant(double{Old}));
}

void TPlxLayerShapeRect::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kShapeRounded, Action, value)) mRounded = PlxVariantToBool(value);
    if (Note->GetValue(this, kShapeRadius, Action, value)) mRadius = static_cast<float>(PlxVariantToFloat(value));
  }
  TPlxLayer::DoHistoryAction(Action, Note);
}

void TPlxLayerShapeRect::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::LoadNoteProp(Note, Pack);
  mRounded = Note.GetProperty(kShapeRounded, true);
  mRadius = Note.GetProperty(kShapeRadius, 0.1f);
}

void TPlxLayerShapeRect::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::SaveNoteProp(Note, Pack);
  Note.SetProperty(kShapeRounded, mRounded, true);
  Note.SetProperty(kShapeRadius, mRadius, 0.1f);
}

// Lists the contour from the bottom edge up the right side, over the top and down the left. Each
// rounded corner gives 26 points, that is 25 steps of a quarter turn with both ends included,
// hence the 104 reserved.
std::vector<TFloatPoint> TPlxLayerShapeRect::Outline(double W, double H) const {
  const double w = W - 1, h = H - 1;
  const double r = std::min(w, h) * mRadius;
  // Rounding that is switched off, a zero radius and a size under one pixel all give the plain
  // four corners. The radius is kept while Rounded is off, so switching it on again brings the old
  // corners back.
  if (!(mRounded && r > 0)) return {ShapePoint(w, h), ShapePoint(w, 0), ShapePoint(0, 0), ShapePoint(0, h)};
  struct Corner {
    double X, Y;
    float A0;
  };
  const auto pi = static_cast<float>(kShapePi);
  // Corners run bottom right, top right, top left, bottom left. A0 is chosen so that each arc
  // starts where the straight edge from the previous one ends: at -pi the first point is (w - r,
  // h), and a quarter turn later it is (w, h - r). Reordering the corners or changing a start
  // angle would make the contour cross itself.
  const Corner corners[4] = {{w - r, h - r, -pi}, {w - r, r, -3 * pi / 2}, {r, r, 0}, {r, h - r, -pi / 2}};
  std::vector<TFloatPoint> points;
  points.reserve(104);
  for (const Corner& c : corners)
    for (int k = 0; k <= 25; ++k) {
      const float a = c.A0 - static_cast<float>(k) * kShapeArcStep;
      points.push_back(ShapePoint(c.X + r * std::sin(double{a}), c.Y - r * std::cos(double{a})));
    }
  return points;
}

// --- Star -----------------------------------------------------------------------------------------

void TPlxLayerShapeStar::Construct() {
  TPlxLayerShape::Construct();
  mBeamCount = 5;
  mBeamSize = 0.6f;
}

void TPlxLayerShapeStar::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayerShape::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayerShapeStar*>(From);
  if (!from || !TargetAccepts<TPlxLayerShapeStar>(Target)) return;
  mBeamCount = from->mBeamCount;
  mBeamSize = from->mBeamSize;
}

void TPlxLayerShapeStar::SetBeamCount(int32_t Value) {
  // Three is the fewest beams a user can set: 1 becomes 3, and 5000 becomes 1000.
  const int32_t v = std::clamp(Value, 3, kShapeMaxBeams);
  if (v != mBeamCount) DoSetBeamCount(v, mBeamCount);
}

void TPlxLayerShapeStar::SetBeamSize(float Value) {
  float v;
  // The bounds keep the inner radius between 0.01 and 0.99 of the outer one, so the star neither
  // shrinks to its centre nor loses its beams.
  if (ShapeClamp(Value, 0.01f, 0.99f, v) && v != mBeamSize) DoSetBeamSize(v, mBeamSize);
}

void TPlxLayerShapeStar::DoSetBeamCount(int32_t Value, int32_t Old) {
  ChangeValue(kShapeBeamCount, mBeamCount, Value, TPlxVariant(int64_t{Value}), TPlxVariant(int64_t{Old}));
}

void TPlxLayerShapeStar::DoSetBeamSize(float Value, float Old) {
  ChangeValue(kShapeBeamSize, mBeamSize, Value, TPlxVariant(double{Value}), TPlxVariant(double{Old}));
}

void TPlxLayerShapeStar::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // The variant's integer is 64 bits wide, so it is held to the int32_t range before narrowing;
    // otherwise a huge value would wrap to an unrelated count. This is not the 3 to 1000 range of
    // the setter; Outline copes with the rest.
    if (Note->GetValue(this, kShapeBeamCount, Action, value))
      mBeamCount = static_cast<int32_t>(std::clamp<int64_t>(PlxVariantToInt(value), INT32_MIN, INT32_MAX));
    if (Note->GetValue(this, kShapeBeamSize, Action, value))
      mBeamSize = static_cast<float>(PlxVariantToFloat(value));
  }
  TPlxLayer::DoHistoryAction(Action, Note);
}

void TPlxLayerShapeStar::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::LoadNoteProp(Note, Pack);
  // The stored count is taken as it is, and SaveNoteProp writes the same number back; only the
  // drawing is limited.
  mBeamCount = Note.GetProperty(kShapeBeamCount, int32_t{5});
  mBeamSize = Note.GetProperty(kShapeBeamSize, 0.6f);
}

void TPlxLayerShapeStar::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::SaveNoteProp(Note, Pack);
  Note.SetProperty(kShapeBeamCount, mBeamCount, int32_t{5});
  Note.SetProperty(kShapeBeamSize, mBeamSize, 0.6f);
}

// Alternates inner and outer vertices around the centre, starting with an inner one straight down.
// For W = H = 100, five beams and size 0.6, the inner factor is 0.4, so the first point is 50, 70
// and the next lies on the outer radius of 50. An odd count puts a beam straight up. Each axis has
// its own radius, so the star stretches with the layer.
std::vector<TFloatPoint> TPlxLayerShapeStar::Outline(double W, double H) const {
  // A stored count beyond the setter's bound draws at most that many beams.
  const int32_t count = std::min(mBeamCount, kShapeMaxBeams);
  // Loading and undo can leave zero or a negative count; this keeps it away from the division and
  // from the conversion to size_t below.
  if (count < 1) return {};
  const double a = W / 2, b = H / 2;
  const double inner = 1.0 - double{mBeamSize};
  // Half the angle between two beams, as each beam uses two vertices: 36 degrees for five beams.
  const auto step = static_cast<float>(2 * kShapePi / count / 2);
  std::vector<TFloatPoint> points;
  points.reserve(static_cast<size_t>(2 * count));
  float theta = 0;
  for (int32_t i = 1; i <= 2 * count; ++i) {
    const double s = std::sin(double{theta}), c = std::cos(double{theta});
    if (i % 2 == 1)
      points.push_back(ShapePoint(a + a * inner * s, b + b * inner * c));
    else
      points.push_back(ShapePoint(a + a * s, b + b * c));
    theta += step;
  }
  return points;
}

// --- Ellipse, half ellipse, arc band -------------------------------------------------------------

namespace {

// Count points of the circle of radius R about (Cx, Cy) from angle First, stepped by Step (in
// double, each angle kept in single precision).
void ShapeCircleArc(std::vector<TFloatPoint>& Points, double Cx, double Cy, double R, double First, double Step,
                    int Count) {
  // The running angle stays in double so that the rounding to float in each round does not add up
  // over the arc.
  double t = First;
  for (int k = 0; k < Count; ++k) {
    const auto theta = static_cast<float>(t);
    Points.push_back(ShapePoint(Cx + R * std::sin(double{theta}), Cy + R * std::cos(double{theta})));
    t += Step;
  }
}

}  // namespace

// The smaller half-size serves as radius, so a wide layer shows a centred circle and not an
// ellipse: W = 201 and H = 101 give radius 50 about 100, 50. The hundred points stop one step
// short of a full turn, so the first is not repeated.
std::vector<TFloatPoint> TPlxLayerShapeCircle::Outline(double W, double H) const {
  const double cx = (W - 1) / 2, cy = (H - 1) / 2;
  std::vector<TFloatPoint> points;
  points.reserve(100);
  ShapeCircleArc(points, cx, cy, std::min(cx, cy), 0, 2 * kShapePi / 100, 100);
  return points;
}

// The centre sits on the bottom edge. The 51 points make 50 steps, exactly half a turn, from the
// right end over the top to the left end; the flat base is the line that closes the polygon.
std::vector<TFloatPoint> TPlxLayerShapeSemicircle::Outline(double W, double H) const {
  const double h = H - 1, cx = (W - 1) / 2;
  std::vector<TFloatPoint> points;
  points.reserve(51);
  ShapeCircleArc(points, cx, h, std::min(h, cx), kShapePi / 2, 2 * kShapePi / 100, 51);
  return points;
}

void TPlxLayerShapeArc::Construct() {
  TPlxLayerShape::Construct();
  mThickness = 0.1f;
}

void TPlxLayerShapeArc::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayerShape::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayerShapeArc*>(From);
  if (from && TargetAccepts<TPlxLayerShapeArc>(Target)) mThickness = from->mThickness;
}

void TPlxLayerShapeArc::SetThickness(float Value) {
  float v;
  // The lower bound keeps the band from collapsing to nothing, and the upper one keeps the shift
  // between its two arcs below the full height.
  if (ShapeClamp(Value, 0.01f, 0.99f, v) && v != mThickness) DoSetThickness(v, mThickness);
}

void TPlxLayerShapeArc::DoSetThickness(float Value, float Old) {
  ChangeValue(kShapeThickness, mThickness, Value, TPlxVariant(double{Value}), TPlxVariant(double{Old}));
}

void TPlxLayerShapeArc::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kShapeThickness, Action, value))
      mThickness = static_cast<float>(PlxVariantToFloat(value));
  }
  TPlxLayer::DoHistoryAction(Action, Note);
}

void TPlxLayerShapeArc::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::LoadNoteProp(Note, Pack);
  mThickness = Note.GetProperty(kShapeThickness, 0.1f);
}

void TPlxLayerShapeArc::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::SaveNoteProp(Note, Pack);
  Note.SetProperty(kShapeThickness, mThickness, 0.1f);
}

// Builds the band from two half circles of equal radius, the second shifted down by h *
// mThickness. With W = 201, H = 101 and thickness 0.1, the centres are at y = 100 and 110 and the
// crests at 0 and 10, so the band is 10 high in the middle and narrows towards the ends.
std::vector<TFloatPoint> TPlxLayerShapeArc::Outline(double W, double H) const {
  const double h = H - 1, cx = (W - 1) / 2, r = std::min(h, cx);
  const double step = 2 * kShapePi / 100;
  std::vector<TFloatPoint> points;
  points.reserve(102);
  ShapeCircleArc(points, cx, h, r, kShapePi / 2, step, 51);
  // Starts at the left, where the first arc ended, and runs backwards to the right. Going the same
  // way as the first would join opposite ends and make the contour cross itself.
  ShapeCircleArc(points, cx, h * (1 + double{mThickness}), r, 3 * kShapePi / 2, -step, 51);
  return points;
}

// --- Parallelogram, trapeze, rhombus --------------------------------------------------------------

void TPlxLayerShapeParallelogram::Construct() {
  TPlxLayerShape::Construct();
  mSlope = 0.1f;
}

void TPlxLayerShapeParallelogram::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayerShape::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayerShapeParallelogram*>(From);
  if (from && TargetAccepts<TPlxLayerShapeParallelogram>(Target)) mSlope = from->mSlope;
}

void TPlxLayerShapeParallelogram::SetSlope(float Value) {
  float v;
  // Slope is a fraction of the width and cannot be negative here, so the shape leans one way only.
  if (ShapeClamp(Value, 0, 1, v) && v != mSlope) DoSetSlope(v, mSlope);
}

void TPlxLayerShapeParallelogram::DoSetSlope(float Value, float Old) {
  ChangeValue(kShapeSlope, mSlope, Value, TPlxVariant(double{Value}), TPlxVariant(double{Old}));
}

void TPlxLayerShapeParallelogram::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kShapeSlope, Action, value)) mSlope = static_cast<float>(PlxVariantToFloat(value));
  }
  TPlxLayer::DoHistoryAction(Action, Note);
}

void TPlxLayerShapeParallelogram::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::LoadNoteProp(Note, Pack);
  mSlope = Note.GetProperty(kShapeSlope, 0.1f);
}

void TPlxLayerShapeParallelogram::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::SaveNoteProp(Note, Pack);
  Note.SetProperty(kShapeSlope, mSlope, 0.1f);
}

// The top edge starts at the left border and the bottom edge ends at the right one, both shortened
// by s. For W = 101 and slope 0.1, the top runs from 0 to 89.9 and the bottom from 10.1 to 100.
std::vector<TFloatPoint> TPlxLayerShapeParallelogram::Outline(double W, double H) const {
  const double w = W - 1, h = H - 1, s = W * mSlope;
  return {ShapePoint(w, h), ShapePoint(w - s, 0), ShapePoint(0, 0), ShapePoint(s, h)};
}

void TPlxLayerShapeTrapeze::Construct() {
  TPlxLayerShape::Construct();
  mIsosceles = true;
  mSlope = TFloatPoint(0.1f, 0.1f);
}

void TPlxLayerShapeTrapeze::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxLayerShape::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxLayerShapeTrapeze*>(From);
  if (!from || !TargetAccepts<TPlxLayerShapeTrapeze>(Target)) return;
  mIsosceles = from->mIsosceles;
  mSlope = from->mSlope;
}

void TPlxLayerShapeTrapeze::SetIsosceles(bool Value) {
  // Only the flag changes; both parts of mSlope are kept, so a separate right-hand slope returns
  // when the flag is cleared again.
  if (Value != mIsosceles) DoSetIsosceles(Value, mIsosceles);
}

void TPlxLayerShapeTrapeze::SetSlope(const TFloatPoint& Value) {
  TFloatPoint v;
  if (!ShapeClamp(Value.X, -1, 1, v.X) || !ShapeClamp(Value.Y, -1, 1, v.Y)) return;
  if (!ShapeSame(v, mSlope)) DoSetSlope(v, mSlope);
}

void TPlxLayerShapeTrapeze::DoSetIsosceles(bool Value, bool Old) {
  ChangeValue(kShapeIsosceles, mIsosceles, Value, Old);
}

void TPlxLayerShapeTrapeze::DoSetSlope(const TFloatPoint& Value, const TFloatPoint& Old) {
  ChangeValue(kShapeSlope, mSlope, Value, Old);
}

void TPlxLayerShapeTrapeze::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kShapeIsosceles, Action, value)) mIsosceles = PlxVariantToBool(value);
    TFloatPoint point;
    if (Note->GetValue(this, kShapeSlope, Action, point)) mSlope = point;
  }
  TPlxLayer::DoHistoryAction(Action, Note);
}

void TPlxLayerShapeTrapeze::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::LoadNoteProp(Note, Pack);
  mIsosceles = Note.GetProperty(kShapeIsosceles, true);
  mSlope = Note.GetProperty(kShapeSlope, TFloatPoint(0.1f, 0.1f));
}

void TPlxLayerShapeTrapeze::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxLayerShape::SaveNoteProp(Note, Pack);
  Note.SetProperty(kShapeIsosceles, mIsosceles, true);
  Note.SetProperty(kShapeSlope, mSlope, TFloatPoint(0.1f, 0.1f));
}

// X is the inset of the left side and Y that of the right, as fractions of the width; the
// isosceles form uses X for both and ignores Y. For W = 101, isosceles, X = -0.2, the top spans 0
// to 100 and the bottom 20.2 to 79.8.
std::vector<TFloatPoint> TPlxLayerShapeTrapeze::Outline(double W, double H) const {
  const double w = W - 1, h = H - 1;
  // The sign of X alone decides which edge is the shorter: the top for zero or positive, the
  // bottom for negative. Y has no say in this.
  const bool narrowTop = !(mSlope.X < 0);
  if (mIsosceles) {
    const double s = W * std::fabs(double{mSlope.X});
    if (narrowTop) return {ShapePoint(w, h), ShapePoint(w - s, 0), ShapePoint(s, 0), ShapePoint(0, h)};
    return {ShapePoint(w, 0), ShapePoint(w - s, h), ShapePoint(s, h), ShapePoint(0, 0)};
  }
  if (narrowTop) {
    const double l = W * mSlope.X, t = W * mSlope.Y;
    return {ShapePoint(w, h), ShapePoint(w - t, 0), ShapePoint(l, 0), ShapePoint(0, h)};
  }
  const double l = W * std::fabs(double{mSlope.X}), t = W * std::fabs(double{mSlope.Y});
  return {ShapePoint(w, 0), ShapePoint(w - t, h), ShapePoint(l, h), ShapePoint(0, 0)};
}

// Joins the midpoints of the four sides, so unlike the circle it stretches with the layer.
std::vector<TFloatPoint> TPlxLayerShapeRhombus::Outline(double W, double H) const {
  const double w = W - 1, h = H - 1;
  return {ShapePoint(w / 2, 0), ShapePoint(w, h / 2), ShapePoint(w / 2, h), ShapePoint(0, h / 2)};
}

// Lists the concrete shapes only; TPlxLayerShape, whose outline is empty, is left out. A new shape
// class needs its own line here.
void RegisterPlxLayerShapeClasses() {
  RegisterPlxClass<TPlxLayerShapeArrow>();
  RegisterPlxClass<TPlxLayerShapeRect>();
  RegisterPlxClass<TPlxLayerShapeStar>();
  RegisterPlxClass<TPlxLayerShapeCircle>();
  RegisterPlxClass<TPlxLayerShapeSemicircle>();
  RegisterPlxClass<TPlxLayerShapeParallelogram>();
  RegisterPlxClass<TPlxLayerShapeTrapeze>();
  RegisterPlxClass<TPlxLayerShapeRhombus>();
  RegisterPlxClass<TPlxLayerShapeArc>();
}
