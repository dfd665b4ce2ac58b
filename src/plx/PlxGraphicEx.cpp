/*
 * Places a drawable through one stored rectangle, Location, with a border around it, a margin
 * inside it and a rotation. Position (outer) and Client (inner) are computed from Location, and
 * setting either works back to it through StoreLocation. Fields hold orig units, while the public
 * accessors speak design units. A setter limits or normalises its value, compares it with the
 * field and hands a real change to a virtual DoSet method, which stores it inside Bracketed.
 * TPlxGraphic3 extends those methods to recompute ten turned points and, when a corner is aligned,
 * to shift Location so that this corner stays put.
 */
#include "plx/PlxGraphicEx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/raster/AffineTransformation.h"
#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

// These names are the attributes in stored documents, and Location and Angle are history keys as
// well. The text must be the same wherever a value is recorded, fetched, loaded or saved.
const QString kLocation = QStringLiteral("Location");
const QString kGraphicBorder = QStringLiteral("Border");
const QString kBorderEnable = QStringLiteral("BorderEnable");
const QString kGraphicMargin = QStringLiteral("Margin");
const QString kMarginEnable = QStringLiteral("MarginEnable");
const QString kGraphicAngle = QStringLiteral("Angle");

constexpr TFloatRect kDefaultLocation{0, 0, 100, 100};
constexpr TFloatRect kNoThickness{0, 0, 0, 0};
// The setters apply these limits to orig units, after the design scale is divided out.
// LoadNoteProp reads values without clamping them.
constexpr float kLocationLimit = 10000;
constexpr float kThicknessLimit = 10000;
// The rotation handle stands this many screen pixels above the top edge.
constexpr float kHandleDistance = 35;

// Byte-wise equality, as the setters compare (so -0 differs from 0, and a NaN equals itself).
bool SameBytes(const TFloatRect& A, const TFloatRect& B) { return std::memcmp(&A, &B, sizeof(TFloatRect)) == 0; }

// Both rectangles, each side rounded to a whole number, have the same width and height. Worked out
// in doubles, so a huge or non-finite loaded value compares as a change.
bool SameRoundedSize(const TFloatRect& A, const TFloatRect& B) {
  // The sides are rounded before subtracting, so a pure move can count as a change of size: 0.4 to
  // 100.2 gives 100 - 0 = 100, but the same box moved by 0.2, 0.6 to 100.4, gives 100 - 1 = 99.
  auto side = [](float From, float To) { return std::nearbyint(double{To}) - std::nearbyint(double{From}); };
  return side(A.Left, A.Right) == side(B.Left, B.Right) && side(A.Top, A.Bottom) == side(B.Top, B.Bottom);
}

TFloatRect Grown(const TFloatRect& R, const TFloatRect& By) {
  return {R.Left - By.Left, R.Top - By.Top, R.Right + By.Right, R.Bottom + By.Bottom};
}

// Undoes Grown, apart from float rounding. Sides may cross: 60 taken from both sides of a box 0 to
// 100 gives 60 to 40, a width of -20, and keeping that is what lets Grown get back to the start.
TFloatRect Shrunk(const TFloatRect& R, const TFloatRect& By) {
  return {R.Left + By.Left, R.Top + By.Top, R.Right - By.Right, R.Bottom - By.Bottom};
}

TFloatPoint SizeOf(const TFloatRect& R) { return {R.Width(), R.Height()}; }

// The top-left corner stays fixed; the size setters of Location, Position and Client rely on this.
TFloatRect Resized(TFloatRect R, float Width, float Height) {
  R.Right = R.Left + Width;
  R.Bottom = R.Top + Height;
  return R;
}

TFloatPoint PropOf(const TFloatRect& R) {
  const float w = R.Width();
  // X is width over height and Y the reverse: 200 x 100 gives (2, 0.5). A zero divisor replaces
  // its own ratio with 1, so 50 x 0 gives (1, 0).
  const float h = R.Height();
  return {h == 0 ? 1.0f : w / h, w == 0 ? 1.0f : h / w};
}

TFloatRect Moved(const TFloatRect& R, float Dx, float Dy) {
  return {R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy};
}

TFloatRect BoundOf(const TPlxGraphicCorner& Corner) {
  TFloatRect r{Corner[0].X, Corner[0].Y, Corner[0].X, Corner[0].Y};
  // Stops before index 9, the rotation handle, so the bounding box covers the turned rectangle
  // without its handle.
  for (size_t i = 1; i < 9; ++i) {
    r.Left = std::min(r.Left, Corner[i].X);
    r.Top = std::min(r.Top, Corner[i].Y);
    r.Right = std::max(r.Right, Corner[i].X);
    r.Bottom = std::max(r.Bottom, Corner[i].Y);
  }
  return r;
}

// The ten points are the 3 x 3 grid of the box, 0 to 8, and the rotation handle, 9. The value -1,
// for no alignment, fails this test.
bool ValidCorner(int32_t Index) { return Index >= 0 && Index < 10; }

}  // namespace

// --- TPlxGraphic1 ---------------------------------------------------------------------------------

void TPlxGraphic1::Construct() {
  TPlxGraphic::Construct();
  mLocation = kDefaultLocation;
}

TFloatRect TPlxGraphic1::Location() const { return OrigToDesign(mLocation); }

void TPlxGraphic1::SetLocation(const TFloatRect& Value) { StoreLocation(DesignToOrig(Value)); }

void TPlxGraphic1::StoreLocation(const TFloatRect& Value) {
  // Clamping comes before the comparison, so pushing a side further out when it already stands at
  // 10000 is no change and records nothing.
  const TFloatRect location = PlxClampRect(-kLocationLimit, Value, kLocationLimit);
  if (!SameBytes(location, mLocation)) DoSetLocation(location, mLocation);
}

TFloatPoint TPlxGraphic1::LocationSize() const { return SizeOf(Location()); }

// Clamping works on sides, not on sizes: at design scale 1, a width of 100 set on a Left of 9950
// ends with Right at 10000 and a width of 50.
void TPlxGraphic1::SetLocationSize(const TFloatPoint& Value) { SetLocation(Resized(Location(), Value.X, Value.Y)); }

float TPlxGraphic1::LocationWidth() const { return Location().Width(); }

void TPlxGraphic1::SetLocationWidth(float Value) {
  const TFloatRect r = Location();
  SetLocation(Resized(r, Value, r.Height()));
}

float TPlxGraphic1::LocationHeight() const { return Location().Height(); }

void TPlxGraphic1::SetLocationHeight(float Value) {
  const TFloatRect r = Location();
  SetLocation(Resized(r, r.Width(), Value));
}

TFloatPoint TPlxGraphic1::LocationProp() const { return PropOf(Location()); }

bool TPlxGraphic1::PrintSize(TFloatPoint& Size) const {
  Size = LocationSize();
  return true;
}

void TPlxGraphic1::DoSetLocation(const TFloatRect& New, const TFloatRect& Old) {
  // Old may be the field itself: take the level before the field changes.
  const int32_t level = SameRoundedSize(New, Old) ? 0 : 2;
  // Recorded before the assignment, since Old may refer to mLocation and would then already show
  // the new value.
  RecordChange(kLocation, New, Old);
  Bracketed(level, [&] { mLocation = New; });
}

void TPlxGraphic1::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic::DoAssign(From, Target);
  // Only a source with a border (a page or a layer) gives its Location.
  auto* from = dynamic_cast<TPlxGraphic2*>(From);
  if (!from || !TargetAccepts<TPlxGraphic1>(Target)) return;
  // Written straight into the field, past DoSetLocation, so this copy makes no history entry of
  // its own. Both objects hold orig units, so no design scale is involved.
  mLocation = from->mLocation;
}

void TPlxGraphic1::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  // The stored value goes directly into the field, before the base class handles the action. Going
  // through SetLocation would record a new change in the middle of an undo.
  if (Action == fha_Undo || Action == fha_Redo) Note->GetValue(this, kLocation, Action, mLocation);
  TPlxGraphic::DoHistoryAction(Action, Note);
}

void TPlxGraphic1::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::LoadNoteProp(Note, Pack);
  // A missing attribute gives the same rectangle that Construct sets. The default here and in
  // SaveNoteProp must stay equal.
  mLocation = Note.GetProperty(kLocation, kDefaultLocation);
}

void TPlxGraphic1::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::SaveNoteProp(Note, Pack);
  Note.SetProperty(kLocation, mLocation, kDefaultLocation);
}

// --- TPlxGraphic2 ---------------------------------------------------------------------------------

void TPlxGraphic2::Construct() {
  TPlxGraphic1::Construct();
  // Both thicknesses start switched on but at zero, so Position, Location and Client coincide in a
  // new object.
  mBorder = kNoThickness;
  mBorderEnable = true;
  mMargin = kNoThickness;
  mMarginEnable = true;
}

TFloatRect TPlxGraphic2::Border() const { return OrigToDesign(mBorder); }

void TPlxGraphic2::SetBorder(const TFloatRect& Value) {
  // Thickness cannot be negative: a side below 0 is stored as 0, so Border does not pull Position
  // inside Location.
  const TFloatRect border = PlxClampRect(0, DesignToOrig(Value), kThicknessLimit);
  if (!SameBytes(border, mBorder)) DoSetBorder(border, mBorder);
}

void TPlxGraphic2::SetBorderEnable(bool Value) {
  if (Value != mBorderEnable) DoSetBorderEnable(Value, mBorderEnable);
}

TFloatRect TPlxGraphic2::Margin() const { return OrigToDesign(mMargin); }

void TPlxGraphic2::SetMargin(const TFloatRect& Value) {
  const TFloatRect margin = PlxClampRect(0, DesignToOrig(Value), kThicknessLimit);
  if (!SameBytes(margin, mMargin)) DoSetMargin(margin, mMargin);
}

void TPlxGraphic2::SetMarginEnable(bool Value) {
  if (Value != mMarginEnable) DoSetMarginEnable(Value, mMarginEnable);
}

TFloatRect TPlxGraphic2::Position() const {
  // Location (10, 10, 110, 110) with a border of 5 gives (5, 5, 115, 115) at design scale 1. With
  // the border switched off its thickness is kept but ignored.
  return OrigToDesign(mBorderEnable ? Grown(mLocation, mBorder) : mLocation);
}

void TPlxGraphic2::SetPosition(const TFloatRect& Value) {
  const TFloatRect position = DesignToOrig(Value);
  // The border keeps its thickness and Location gives way: Position (0, 0, 50, 50) with a border
  // of 5 stores (5, 5, 45, 45). The limits therefore apply to Location, not to Position.
  StoreLocation(mBorderEnable ? Shrunk(position, mBorder) : position);
}

TFloatPoint TPlxGraphic2::PositionSize() const { return SizeOf(Position()); }

void TPlxGraphic2::SetPositionSize(const TFloatPoint& Value) { SetPosition(Resized(Position(), Value.X, Value.Y)); }

float TPlxGraphic2::PositionWidth() const { return Position().Width(); }

void TPlxGraphic2::SetPositionWidth(float Value) {
  const TFloatRect r = Position();
  SetPosition(Resized(r, Value, r.Height()));
}

float TPlxGraphic2::PositionHeight() const { return Position().Height(); }

void TPlxGraphic2::SetPositionHeight(float Value) {
  const TFloatRect r = Position();
  SetPosition(Resized(r, r.Width(), Value));
}

TFloatPoint TPlxGraphic2::PositionProp() const { return PropOf(Position()); }

TFloatRect TPlxGraphic2::Client() const {
  // Location (10, 10, 110, 110) with a margin of 10 gives (20, 20, 100, 100) at design scale 1.
  return OrigToDesign(mMarginEnable ? Shrunk(mLocation, mMargin) : mLocation);
}

void TPlxGraphic2::SetClient(const TFloatRect& Value) {
  const TFloatRect client = DesignToOrig(Value);
  // Location grows around the requested inner box: Client (0, 0, 80, 80) with a margin of 10
  // stores (-10, -10, 90, 90).
  StoreLocation(mMarginEnable ? Grown(client, mMargin) : client);
}

TFloatPoint TPlxGraphic2::ClientSize() const { return SizeOf(Client()); }

void TPlxGraphic2::SetClientSize(const TFloatPoint& Value) { SetClient(Resized(Client(), Value.X, Value.Y)); }

float TPlxGraphic2::ClientWidth() const { return Client().Width(); }

void TPlxGraphic2::SetClientWidth(float Value) {
  const TFloatRect r = Client();
  SetClient(Resized(r, Value, r.Height()));
}

float TPlxGraphic2::ClientHeight() const { return Client().Height(); }

void TPlxGraphic2::SetClientHeight(float Value) {
  const TFloatRect r = Client();
  SetClient(Resized(r, r.Width(), Value));
}

TFloatPoint TPlxGraphic2::ClientProp() const { return PropOf(Client()); }

// Moves the box so that its top-left is (0, 0) and its size stays.
void TPlxGraphic2::LocalPosition(TFloatRect& Position) { Position = Moved(Position, -Position.Left, -Position.Top); }

void TPlxGraphic2::LocalPosition(TFloatRect& Position, TFloatRect& Client) {
  // Client has to move first, while Position still holds the offset; once Position is reset, its
  // Left and Top are 0. Position (5, 5, 115, 115) with Client (20, 20, 100, 100) becomes (0, 0,
  // 110, 110) and (15, 15, 95, 95).
  Client = Moved(Client, -Position.Left, -Position.Top);
  LocalPosition(Position);
}

void TPlxGraphic2::LocalPosition(TFloatRect& Position, TFloatRect& Location, TFloatRect& Client) {
  Location = Moved(Location, -Position.Left, -Position.Top);
  LocalPosition(Position, Client);
}

void TPlxGraphic2::LocalLocation(TFloatRect& Location) { LocalPosition(Location); }

// Same shift with Location as the origin, so Client ends up relative to Location and not to
// Position.
void TPlxGraphic2::LocalLocation(TFloatRect& Location, TFloatRect& Client) { LocalPosition(Location, Client); }

bool TPlxGraphic2::PrintSize(TFloatPoint& Size) const {
  // Replaces the Location size of the base class, so an empty print buffer gets room for the
  // border too.
  Size = PositionSize();
  return true;
}

bool TPlxGraphic2::HitRect(TFloatRect& Rect) const {
  // This is the box before rotation, so Angle plays no part when the list decides which item is
  // nested in which.
  Rect = Position();
  return true;
}

void TPlxGraphic2::DoSetBorder(const TFloatRect& New, const TFloatRect& /*Old*/) {
  // Uses level 2 whatever the new thickness is and, unlike DoSetLocation, makes no RecordChange
  // call. The same holds for the three methods that follow.
  Bracketed(2, [&] { mBorder = New; });
}

void TPlxGraphic2::DoSetBorderEnable(bool New, bool /*Old*/) {
  Bracketed(2, [&] { mBorderEnable = New; });
}

void TPlxGraphic2::DoSetMargin(const TFloatRect& New, const TFloatRect& /*Old*/) {
  Bracketed(2, [&] { mMargin = New; });
}

void TPlxGraphic2::DoSetMarginEnable(bool New, bool /*Old*/) {
  Bracketed(2, [&] { mMarginEnable = New; });
}

void TPlxGraphic2::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic1::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxGraphic2*>(From);
  // A source without a border leaves the four values as they are.
  if (!from || !TargetAccepts<TPlxGraphic2>(Target)) return;
  mBorder = from->mBorder;
  mBorderEnable = from->mBorderEnable;
  mMargin = from->mMargin;
  mMarginEnable = from->mMarginEnable;
}

void TPlxGraphic2::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic1::LoadNoteProp(Note, Pack);
  mBorder = Note.GetProperty(kGraphicBorder, kNoThickness);
  mBorderEnable = Note.GetProperty(kBorderEnable, true);
  mMargin = Note.GetProperty(kGraphicMargin, kNoThickness);
  mMarginEnable = Note.GetProperty(kMarginEnable, true);
}

void TPlxGraphic2::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic1::SaveNoteProp(Note, Pack);
  Note.SetProperty(kGraphicBorder, mBorder, kNoThickness);
  Note.SetProperty(kBorderEnable, mBorderEnable, true);
  Note.SetProperty(kGraphicMargin, mMargin, kNoThickness);
  Note.SetProperty(kMarginEnable, mMarginEnable, true);
}

// --- TPlxGraphic3 ---------------------------------------------------------------------------------

void TPlxGraphic3::Construct() {
  TPlxGraphic2::Construct();
  mAngle = 0;
  mCornerAlign = -1;
  CornerAligned = TFloatPoint(0, 0);
  // Must come last, as the points depend on the rectangle, the border and the angle set above.
  // With mCornerAlign at -1 it computes the points and moves nothing.
  UpdateCorners();
}

void TPlxGraphic3::SetAngle(float Value) {
  const float angle = PlxNormalizeAngle(Value);
  // Compared as numbers after normalising, so -0 equals 0 here, unlike in the byte comparison of
  // the rectangles, and an angle that normalises to the present one is no change.
  if (double{angle} != double{mAngle}) DoSetAngle(angle, mAngle);
}

void TPlxGraphic3::DoSetAngle(float New, float Old) {
  Bracketed(1, [&] {
    RecordChange(kGraphicAngle, TPlxVariant(double{New}), TPlxVariant(double{Old}));
    mAngle = New;
    // Runs inside the bracket, because an aligned corner can make it change Location as well, and
    // that change belongs to the same turn.
    UpdateCorners();
  });
}

void TPlxGraphic3::SetCornerAlign(int32_t Value) {
  mCornerAlign = Value;
  // Freezes the point where the corner stands now; later updates move Location towards it. An
  // index outside 0 to 9 aligns nothing.
  if (Value != -1) CornerAligned = GetCornerPosition(Value);
}

TFloatPoint TPlxGraphic3::GetCornerLocation(int32_t Index) const {
  return ValidCorner(Index) ? mCornerLocation[static_cast<size_t>(Index)] : TFloatPoint(0, 0);
}

TFloatPoint TPlxGraphic3::GetCornerPosition(int32_t Index) const {
  return ValidCorner(Index) ? mCornerPosition[static_cast<size_t>(Index)] : TFloatPoint(0, 0);
}

// Built from the stored points, so it is as fresh as the last CalcCorners. BoundPosition works the
// same way.
TFloatRect TPlxGraphic3::BoundLocation() const { return BoundOf(mCornerLocation); }

TFloatRect TPlxGraphic3::BoundPosition() const { return BoundOf(mCornerPosition); }

void TPlxGraphic3::CalcCorners() {
  const TFloatRect P = Position();
  const TFloatRect L = Location();
  const TFloatPoint PS = SizeOf(P);
  const TFloatPoint LS = SizeOf(L);

  // Turned about the middle of Position, then placed at Position's top-left.
  TAffineTransformation T;
  // The points below start at (0, 0), so the turn is about the local middle and the move comes
  // after it. For Position (5, 5, 115, 55) and half a turn, (0, 0) goes to (110, 50) and then to
  // (115, 55).
  T.Rotate(PS.X / 2.0, PS.Y / 2.0, mAngle);
  T.Translate(P.Left, P.Top);

  TFloatPoint shift, scale;
  GetViewport(shift, scale);
  // Dividing by the viewport scale turns screen pixels into view units: scale (2, 4) gives 35 / 2
  // = 17.5. The viewport is read now, so a later zoom leaves the handle where it is until the
  // corners are computed again.
  const float k = kHandleDistance / std::min(scale.X, scale.Y);

  auto fill = [&](TPlxGraphicCorner& Corner, const TFloatPoint& S) {
    const float cx = S.X / 2;
    const float cy = S.Y / 2;
    // Row by row from the top-left, then the handle above the middle of the top edge. For a 100 x
    // 40 box, point 4 is (50, 20) and point 8 is (100, 40).
    const TFloatPoint points[10] = {{0, 0},  {cx, 0},  {S.X, 0},  {0, cy},  {cx, cy},
                                    {S.X, cy}, {0, S.Y}, {cx, S.Y}, {S.X, S.Y}, {cx, -k}};
    for (size_t i = 0; i < 10; ++i) Corner[i] = T.Transform(points[i]);
  };
  fill(mCornerPosition, PS);
  // The Location box is taken with its top-left at Position's top-left.
  fill(mCornerLocation, LS);
}

void TPlxGraphic3::UpdateCorners() {
  CalcCorners();
  if (!ValidCorner(mCornerAlign)) return;
  const TFloatPoint corner = mCornerLocation[static_cast<size_t>(mCornerAlign)];
  // Shifts the box by the distance the corner has drifted: if it should be at (100, 100) and is
  // now at (90, 105), Location moves by (10, -5).
  const TFloatRect location = Moved(Location(), CornerAligned.X - corner.X, CornerAligned.Y - corner.Y);
  const int32_t align = mCornerAlign;
  // SetLocation leads back here through DoSetLocation. With alignment off, that inner pass only
  // recomputes the points; left on, it could keep correcting its own correction.
  mCornerAlign = -1;
  try {
    SetLocation(location);
  } catch (...) {
    // The alignment must survive a failed move, or the corner would silently stop being held.
    mCornerAlign = align;
    throw;
  }
  mCornerAlign = align;
}

void TPlxGraphic3::DoSetLocation(const TFloatRect& New, const TFloatRect& Old) {
  const TFloatRect old = Old;  // Old may be the field itself
  Bracketed(0, [&] {
    // The field has to change before the corners are computed, since CalcCorners reads it through
    // Position and Location.
    mLocation = New;
    UpdateCorners();
    // Passes the final rectangle, which alignment may have moved away from New, with the copy of
    // the old one. The level and the history entry then describe the whole step.
    TPlxGraphic2::DoSetLocation(TFloatRect(mLocation), old);
  });
}

void TPlxGraphic3::DoSetBorder(const TFloatRect& New, const TFloatRect& Old) {
  Bracketed(0, [&] {
    // The base class stores the border first, because the corner points are taken from Position,
    // which includes it.
    TPlxGraphic2::DoSetBorder(New, Old);
    UpdateCorners();
  });
}

void TPlxGraphic3::DoSetBorderEnable(bool New, bool Old) {
  Bracketed(0, [&] {
    TPlxGraphic2::DoSetBorderEnable(New, Old);
    UpdateCorners();
  });
}

void TPlxGraphic3::DoSetMargin(const TFloatRect& New, const TFloatRect& Old) {
  Bracketed(0, [&] {
    // Margin enters neither Position nor Location, so by itself it does not move the points; this
    // pass still picks up a changed viewport and applies the alignment.
    TPlxGraphic2::DoSetMargin(New, Old);
    UpdateCorners();
  });
}

void TPlxGraphic3::DoSetMarginEnable(bool New, bool Old) {
  Bracketed(0, [&] {
    TPlxGraphic2::DoSetMarginEnable(New, Old);
    UpdateCorners();
  });
}

void TPlxGraphic3::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic2::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxGraphic3*>(From);
  if (!from || !TargetAccepts<TPlxGraphic3>(Target)) return;
  // Just the angle is taken here: the corner alignment and its fixed point stay those of this
  // object.
  mAngle = from->mAngle;
}

void TPlxGraphic3::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // When the note holds no angle for this object, GetValue answers false and the present angle
    // stays.
    if (Note->GetValue(this, kGraphicAngle, Action, value)) mAngle = static_cast<float>(PlxVariantToFloat(value));
  }
  TPlxGraphic2::DoHistoryAction(Action, Note);
}

void TPlxGraphic3::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic2::LoadNoteProp(Note, Pack);
  mAngle = Note.GetProperty(kGraphicAngle, 0.0f);
  // Called directly instead of UpdateCorners, so that an alignment set earlier cannot shift the
  // Location just read. It needs the base class values and the angle, hence its place at the end.
  CalcCorners();
}

void TPlxGraphic3::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic2::SaveNoteProp(Note, Pack);
  Note.SetProperty(kGraphicAngle, mAngle, 0.0f);
}

void RegisterPlxGraphicExClasses() {
  RegisterPlxClass<TPlxGraphic1>();
  RegisterPlxClass<TPlxGraphic2>();
  RegisterPlxClass<TPlxGraphic3>();
}
