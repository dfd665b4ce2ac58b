/*
 * Snaps points, rectangles and angles to a grid, and draws the rectangular grid over its owner.
 * The setters here pass a value on to a DoSet hook only when it differs from the field, and the
 * hook stores it inside a bracket. In the rectangular grid the hooks for centring, size,
 * visibility and enabling also rerun CalcOffset, which derives mOffset from the owner's Client;
 * both Align methods and a centred Paint then work from that field. Loading and assigning write
 * the fields directly, past clamps and hooks, so the code that reads them checks them again.
 * Aligning changes no state: the result is only returned.
 */
#include "plx/PlxGrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxGraphicEx.h"
#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

// These names are the keys of the stored notes. After a renaming, LoadNoteProp would no longer
// find the values saved under the old key and would fall back on the defaults.
const QString kSnapGridCenter = QStringLiteral("Center");
const QString kSnapGridSize = QStringLiteral("Size");
const QString kSnapGridOffset = QStringLiteral("Offset");
const QString kSnapGridMagnet = QStringLiteral("Magnet");
const QString kSnapGridTransparent = QStringLiteral("Transparent");
const QString kSnapGridStep = QStringLiteral("Step");
const QString kSnapGridNoise = QStringLiteral("Noise");

// Construct, LoadNoteProp and SaveNoteProp share these defaults, so a note without a property
// loads the same value that a new object starts with.
constexpr TFloatPoint kSnapGridDefaultSize{100, 100};
constexpr float kSnapGridDefaultMagnet = 10;
constexpr float kSnapGridDefaultTransparent = 0.6f;
constexpr float kSnapGridLimit = 10000;
// A snapped edge keeps more than this distance from the opposite edge.
constexpr double kSnapGridMinSpan = 10;

// The grid line nearest X on a grid of cells Size starting at Offset.
double GridLine(double X, double Offset, double Size) { return Offset + std::nearbyint((X - Offset) / Size) * Size; }

// A screen coordinate as a pixel column or row, held inside the 32-bit range.
int32_t GridPixel(double Value) {
  // Converting NaN or an out-of-range double to an integer is undefined in C++, hence this test
  // and the clamp to plus or minus 2^30 below.
  if (!std::isfinite(Value)) return 0;
  return static_cast<int32_t>(std::clamp(std::floor(Value), -1073741824.0, 1073741824.0));
}

// Draws Line(i) for the indices 0 .. n whose position From + i x Step + Off falls into [Lo, Hi) (a
// pixel range of the target's clip), never more often than the range is wide.
template <class F>
void GridLines(double From, double Step, double Count, double Off, int32_t Lo, int32_t Hi, F&& Line) {
  // Written as a negation so that a NaN step is rejected together with zero and negative ones.
  if (!(Step > 0) || !std::isfinite(From) || !std::isfinite(Count) || Hi <= Lo) return;
  if (Step < 1) {
    // Lines closer than a pixel cover every column between the first and the last one.
    const double first = std::max<double>(Lo, std::floor(From + Off));
    const double last = std::min<double>(Hi - 1, std::floor(From + Count * Step + Off));
    for (double x = first; x <= last; ++x) Line(static_cast<int32_t>(x));
    return;
  }
  // The index range is one wider than needed at each end, to allow for the rounding down of
  // positions; the test in the loop decides. With From 0, Step 40, Off 0 and the range 100 .. 200,
  // indices 1 to 6 are tried and only 3 and 4 (120 and 160) are drawn; 5 lands on 200, which is
  // already outside.
  const double a = std::max(0.0, std::floor((Lo - Off - From) / Step) - 1);
  const double b = std::min(Count, std::floor((Hi - Off - From) / Step) + 1);
  for (double i = a; i <= b; ++i) {
    const double x = std::floor(From + i * Step + Off);
    if (x >= Lo && x < Hi) Line(static_cast<int32_t>(x));
  }
}

}  // namespace

// --- TPlxGridRect ---------------------------------------------------------------------------------

void TPlxGridRect::Construct() {
  TPlxGraphic::Construct();
  mCenter = true;
  mSize = kSnapGridDefaultSize;
  mOffset = TFloatPoint(0, 0);
  mMagnet = kSnapGridDefaultMagnet;
  mTransparent = kSnapGridDefaultTransparent;
  // Comes after the size and the centre flag are set, because CalcOffset reads both when these two
  // calls reach the DoSet hooks.
  SetEnable(false);
  SetVisible(false);
}

// A source of another class hands over only the base part. The offset is copied as it is and not
// recomputed for this object's owner; that happens at the next hook that runs CalcOffset.
void TPlxGridRect::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxGridRect*>(From);
  if (!from || !TargetAccepts<TPlxGridRect>(Target)) return;
  mCenter = from->mCenter;
  mSize = from->mSize;
  mOffset = from->mOffset;
  mMagnet = from->mMagnet;
  mTransparent = from->mTransparent;
}

TFloatPoint TPlxGridRect::Size() const { return OrigToDesign(mSize); }

// The limits 1 .. 10000 apply in design units, before the conversion; the comparison with the
// field is made in stored units.
void TPlxGridRect::SetSize(const TFloatPoint& Value) {
  const TFloatPoint size =
      DesignToOrig(TFloatPoint(PlxClampFloat(1, Value.X, kSnapGridLimit), PlxClampFloat(1, Value.Y, kSnapGridLimit)));
  if (!(size == mSize)) DoSetSize(size, mSize);
}

float TPlxGridRect::Magnet() const { return OrigToDesign(mMagnet); }

void TPlxGridRect::SetMagnet(float Value) {
  const float magnet = DesignToOrig(PlxClampFloat(1, Value, kSnapGridLimit));
  if (magnet != mMagnet) DoSetMagnet(magnet, mMagnet);
}

void TPlxGridRect::SetCenter(bool Value) {
  if (Value != mCenter) DoSetCenter(Value, mCenter);
}

void TPlxGridRect::SetTransparent(float Value) {
  const float value = PlxClampFloat(0.2f, Value, 0.8f);
  if (value != mTransparent) DoSetTransparent(value, mTransparent);
}

// The offset is recomputed inside the same bracket, so that flag and offset already agree when it
// closes.
void TPlxGridRect::DoSetCenter(bool Value, bool /*Old*/) {
  Bracketed(0, [&] {
    mCenter = Value;
    CalcOffset();
  });
}

void TPlxGridRect::DoSetSize(const TFloatPoint& Value, const TFloatPoint& /*Old*/) {
  Bracketed(0, [&] {
    mSize = Value;
    CalcOffset();
  });
}

void TPlxGridRect::DoSetMagnet(float Value, float /*Old*/) {
  Bracketed(0, [&] { mMagnet = Value; });
}

void TPlxGridRect::DoSetTransparent(float Value, float /*Old*/) {
  Bracketed(0, [&] { mTransparent = Value; });
}

// The base hook goes first, so CalcOffset sees the owner as it is after the change.
void TPlxGridRect::DoSetVisible(bool Value, bool Old) {
  Bracketed(0, [&] {
    TPlxGraphic::DoSetVisible(Value, Old);
    CalcOffset();
  });
}

void TPlxGridRect::DoSetEnable(bool Value, bool Old) {
  Bracketed(0, [&] {
    TPlxGraphic::DoSetEnable(Value, Old);
    CalcOffset();
  });
}

// The clamp in SetSize precedes the unit conversion and LoadNoteProp has none, so mSize may be
// below 1 or NaN. GridLine and CalcOffset divide by the result, which therefore must not drop
// below 1.
TFloatPoint TPlxGridRect::CellSize() const {
  auto part = [](float V) { return V >= 1 ? V : 1.0f; };  // NaN counts as 1 too
  return TFloatPoint(part(mSize.X), part(mSize.Y));
}

// Splits what is left over beside the whole cells evenly between both sides. For an extent of 250
// and a cell of 100, two cells fit, 50 remain and the offset is 25, which puts lines at 25, 125
// and 225. Without centring, or without an owner that has a Client, the offset stays (0, 0).
void TPlxGridRect::CalcOffset() {
  mOffset = TFloatPoint(0, 0);
  auto* owner = dynamic_cast<TPlxGraphic2*>(Owner());
  if (!mCenter || !owner) return;
  const TFloatRect client = owner->Client();
  const TFloatPoint size = CellSize();
  auto offset = [](double Extent, double Size) -> float {
    if (!std::isfinite(Extent) || !std::isfinite(Size)) return 0;
    const double a = std::floor(Extent);
    const double n = std::floor(a / std::floor(Size));
    return static_cast<float>((a - std::floor(Size * n)) / 2);
  };
  mOffset = TFloatPoint(offset(client.Width(), size.X), offset(client.Height(), size.Y));
}

// Each axis snaps on its own, and a distance equal to the magnet still counts. With cell 100,
// offset 25 and magnet 10, X = 133 becomes 125, while 140 is 15 away and stays.
TFloatPoint TPlxGridRect::Align(const TFloatPoint& Point) const {
  if (!Enable()) return Point;
  const TFloatPoint size = CellSize();
  TFloatPoint p = Point;
  const double gx = GridLine(Point.X, mOffset.X, size.X);
  if (std::fabs(Point.X - gx) <= mMagnet) p.X = static_cast<float>(gx);
  const double gy = GridLine(Point.Y, mOffset.Y, size.Y);
  if (std::fabs(Point.Y - gy) <= mMagnet) p.Y = static_cast<float>(gy);
  return p;
}

TFloatRect TPlxGridRect::Align(const TFloatRect& Rect, int32_t Corner, bool Prop) const {
  if (!Enable()) return Rect;
  const TFloatPoint size = CellSize();
  double L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
  const double w = R - L, h = B - T;
  // The proportions are taken before any edge moves; a side of length 0 gives the ratio 1 instead
  // of a division by zero.
  const double rw = h == 0 ? 1 : w / h, rh = w == 0 ? 1 : h / w;
  // The candidate lines belong to the edges as passed in and are not looked up again when an edge
  // is moved to keep the proportions.
  const double gL = GridLine(L, mOffset.X, size.X), gR = GridLine(R, mOffset.X, size.X);
  const double gT = GridLine(T, mOffset.Y, size.Y), gB = GridLine(B, mOffset.Y, size.Y);
  const double magnet = mMagnet;

  auto snap = [&](double& E, double G, double O) {
    if (std::fabs(E - G) <= magnet && std::fabs(G - O) > kSnapGridMinSpan) {
      E = G;
      return true;
    }
    return false;
  };
  // Moves P to restore the proportions while Q stays fixed, and leaves P on the side of Q where it
  // was.
  auto keep = [&](double& P, double Q, double E1, double E2, double Ratio) {
    if (!Prop) return;
    const double span = std::fabs(E2 - E1) * Ratio;
    P = P > Q ? Q + span : Q - span;
  };
  // Used when a middle handle is dragged: the other axis grows or shrinks evenly about its centre.
  auto recentre = [&](double& P1, double& P2, double E1, double E2, double Ratio) {
    if (!Prop) return;
    const double centre = (P1 + P2) / 2, half = std::fabs(E2 - E1) * Ratio / 2;
    P1 = centre - half;
    P2 = centre + half;
  };

  // Corner counts the 3 x 3 grid from 1, one more than the index in TPlxGraphicCorner: 1 is
  // top-left, 5 the whole rectangle being moved, 9 bottom-right and not the rotation handle. Any
  // other value returns the rectangle unchanged.
  switch (Corner) {
    case 1:
      if (snap(T, gT, B)) keep(L, R, T, B, rw);
      // With Prop the second snap has the last word and may pull the first edge off its line. For
      // (5, 5, 205, 105), cell 100, offset 0 and magnet 10, T goes to 0 and L to -5; then L snaps
      // to 0 and T ends at 2.5.
      if (snap(L, gL, R)) keep(T, B, L, R, rh);
      break;
    case 2:
      if (snap(T, gT, B)) recentre(L, R, T, B, rw);
      break;
    case 3:
      if (snap(T, gT, B)) keep(R, L, T, B, rw);
      if (snap(R, gR, L)) keep(T, B, L, R, rh);
      break;
    case 4:
      if (snap(L, gL, R)) recentre(T, B, L, R, rh);
      break;
    case 5:
      // Left wins over right and top over bottom: the later move overrides the earlier one.
      if (std::fabs(R - gR) <= magnet) R = gR, L = gR - w;
      // Tests Rect.Left, since L may already have been shifted by the right edge. The opposite
      // edge follows by the original width, so a move never resizes.
      if (std::fabs(Rect.Left - gL) <= magnet) L = gL, R = gL + w;
      if (std::fabs(B - gB) <= magnet) B = gB, T = gB - h;
      if (std::fabs(Rect.Top - gT) <= magnet) T = gT, B = gT + h;
      break;
    case 6:
      if (snap(R, gR, L)) recentre(T, B, L, R, rh);
      break;
    case 7:
      if (snap(B, gB, T)) keep(L, R, T, B, rw);
      if (snap(L, gL, R)) keep(B, T, L, R, rh);
      break;
    case 8:
      if (snap(B, gB, T)) recentre(L, R, T, B, rw);
      break;
    case 9:
      if (snap(B, gB, T)) keep(R, L, T, B, rw);
      if (snap(R, gR, L)) keep(B, T, L, R, rh);
      break;
    default:
      return Rect;
  }
  return TFloatRect(static_cast<float>(L), static_cast<float>(T), static_cast<float>(R), static_cast<float>(B));
}

// Needs the pf_Corner flag, visibility and an owner with a Client. Enable is not consulted, so a
// grid that does not snap can still be drawn.
void TPlxGridRect::Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) {
  auto* owner = dynamic_cast<TPlxGraphic2*>(Owner());
  if (!Buffer || !(Flag & pf_Corner) || !Visible() || !owner) return;
  TFloatRect position = owner->Position();
  TFloatRect client = owner->Client();
  // Makes the client relative to the top-left of Position, which becomes (0, 0).
  TPlxGraphic2::LocalPosition(position, client);
  client = ViewToScreen(client, false);
  const TFloatPoint step = ViewToScreen(Size(), true);
  const TFloatPoint off = mCenter ? ViewToScreen(OrigToDesign(mOffset), true) : TFloatPoint(0, 0);

  // Transparency 0.6 gives 255 - 153 = 102. The clamp matters for loaded values, which have not
  // passed through SetTransparent.
  const auto alpha = static_cast<TColor32>(std::clamp<int64_t>(255 - std::lrint(mTransparent * 255.0), 0, 255));
  // Replaces the alpha byte, so the 0x7F in the two constants below has no effect.
  auto colour = [alpha](TColor32 C) { return (C & 0x00FFFFFFu) | (alpha << 24); };
  const TColor32 dark = colour(0x7F3F3F3Fu), light = colour(0x7FBFBFBFu);
  Buffer->SetStipple({dark, dark, dark, light, light, light});

  const TRect clip = Buffer->ClipRect();
  if (step.X > 0) {
    const double n = std::floor(std::fabs(double{client.Right} - client.Left) / step.X);
    GridLines(client.Left, step.X, n, off.X, clip.Left, clip.Right, [&](int32_t x) {
      Buffer->VertLineTSP(x, GridPixel(client.Top), GridPixel(client.Bottom));
    });
  }
  if (step.Y > 0) {
    const double n = std::floor(std::fabs(double{client.Bottom} - client.Top) / step.Y);
    GridLines(client.Top, step.Y, n, off.Y, clip.Top, clip.Bottom, [&](int32_t y) {
      Buffer->HorzLineTSP(GridPixel(client.Left), y, GridPixel(client.Right));
    });
  }
}

// Takes the values as stored, without clamping, hooks or a new CalcOffset; the saved offset stays
// in force until a hook recomputes it.
void TPlxGridRect::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::LoadNoteProp(Note, Pack);
  mCenter = Note.GetProperty(kSnapGridCenter, true);
  mSize = Note.GetProperty(kSnapGridSize, kSnapGridDefaultSize);
  mOffset = Note.GetProperty(kSnapGridOffset, TFloatPoint(0, 0));
  mMagnet = Note.GetProperty(kSnapGridMagnet, kSnapGridDefaultMagnet);
  mTransparent = Note.GetProperty(kSnapGridTransparent, kSnapGridDefaultTransparent);
}

void TPlxGridRect::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::SaveNoteProp(Note, Pack);
  Note.SetProperty(kSnapGridCenter, mCenter, true);
  Note.SetProperty(kSnapGridSize, mSize, kSnapGridDefaultSize);
  Note.SetProperty(kSnapGridOffset, mOffset, TFloatPoint(0, 0));
  Note.SetProperty(kSnapGridMagnet, mMagnet, kSnapGridDefaultMagnet);
  Note.SetProperty(kSnapGridTransparent, mTransparent, kSnapGridDefaultTransparent);
}

// --- TPlxGridAngle --------------------------------------------------------------------------------

void TPlxGridAngle::Construct() {
  TPlxGraphic::Construct();
  // The same 90 and 5 stand as defaults in LoadNoteProp and SaveNoteProp; change all three
  // together.
  mStep = 90;
  mNoise = 5;
}

void TPlxGridAngle::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGraphic::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxGridAngle*>(From);
  if (!from || !TargetAccepts<TPlxGridAngle>(Target)) return;
  mStep = from->mStep;
  mNoise = from->mNoise;
}

// Any value is accepted here; Align returns its input unchanged when the step is zero, negative or
// not finite.
void TPlxGridAngle::SetStep(float Value) {
  if (Value != mStep) DoSetStep(Value, mStep);
}

void TPlxGridAngle::SetNoise(float Value) {
  if (Value != mNoise) DoSetNoise(Value, mNoise);
}

void TPlxGridAngle::DoSetStep(float Value, float /*Old*/) {
  Bracketed(0, [&] { mStep = Value; });
}

void TPlxGridAngle::DoSetNoise(float Value, float /*Old*/) {
  Bracketed(0, [&] { mNoise = Value; });
}

float TPlxGridAngle::Align(float Value) const {
  if (mStep == 0 || !std::isfinite(mStep) || !std::isfinite(Value)) return Value;
  const double n = std::floor(360.0 / mStep);
  if (!(n >= 0)) return Value;
  // The multiples rise with i, so the first one above Value - Noise is the only candidate: found
  // directly instead of walking every multiple (a tiny stored step would make that walk endless).
  const double low = std::max(0.0, std::floor((double{Value} - mNoise) / mStep));
  // The window is open at both ends: with step 90 and noise 5, 93 becomes 90 but 95 stays. 358
  // becomes 360, not 0, so a caller that needs angles below 360 must wrap the result. Where
  // windows overlap the lower multiple wins: step 10 and noise 6 turn 15 into 10.
  for (double i = low; i <= std::min(n, low + 2); ++i) {
    const float a = static_cast<float>(i) * mStep;
    if (a - mNoise < Value && Value < a + mNoise) return a;
  }
  return Value;
}

void TPlxGridAngle::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::LoadNoteProp(Note, Pack);
  mStep = Note.GetProperty(kSnapGridStep, 90.0f);
  mNoise = Note.GetProperty(kSnapGridNoise, 5.0f);
}

void TPlxGridAngle::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::SaveNoteProp(Note, Pack);
  Note.SetProperty(kSnapGridStep, mStep, 90.0f);
  Note.SetProperty(kSnapGridNoise, mNoise, 5.0f);
}

void RegisterPlxGridClasses() {
  RegisterPlxClass<TPlxGridRect>();
  RegisterPlxClass<TPlxGridAngle>();
}
