/*
 * Strokes the contours of a polygon as thick lines, solid or cut into dashes, with the paint of
 * the fill it derives from. DrawPolygon takes the pen, dash and gap lengths from GetPen, picks
 * joins and ends from the dash style, cuts dashed contours with PlxSplitDashes and draws through
 * the filler that PaintWithCache hands it. The setters pass only a real change on to their DoSet
 * methods, while assigning, loading and undoing write the fields directly. The stored width means
 * nothing without the Persent flag, so the two are copied, saved and loaded together.
 */
#include "plx/PlxStroke.h"

#include <cmath>

#include "platform/raster/Line32.h"
#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

// These names are document properties, and all but "Persent" are also keys of the history notes.
// Changing a spelling, "Persent" included, would leave values in existing documents unread.
const QString kStrokeWidth = QStringLiteral("Width");
const QString kStrokeStyle = QStringLiteral("Style");
const QString kStrokeDashStyle = QStringLiteral("DashStyle");
const QString kStrokeDashLength = QStringLiteral("DashLength");
const QString kStrokePersent = QStringLiteral("Persent");

constexpr float kCreatedStrokeWidth = 0.1f;
constexpr TFloatPoint kStrokeDashDefault{4, 1.5f};
// The document form's defaults: an absolute width of 1 (a new outline is relative, 0.1).
constexpr float kStoredStrokeWidth = 1;
constexpr int32_t kStoredDashStyle = sds_Rounded;
// More dashes than this on one contour come only from broken numbers.
constexpr double kMaxDashesPerContour = 1000000;

TPlxVariant StrokeInt(int64_t Value) { return TPlxVariant(Value); }

TFixedPoint StrokeFixedPoint(double X, double Y) { return TFixedPoint(Fixed(X), Fixed(Y)); }

// Length in whole units of a segment given in 16.16 fixed point. The cast to double comes before
// the subtraction, so coordinates far apart cannot overflow an integer.
double StrokeSegmentLength(const TFixedPoint& A, const TFixedPoint& B) {
  return std::hypot((static_cast<double>(B.X) - A.X) / FixedOne, (static_cast<double>(B.Y) - A.Y) / FixedOne);
}

}  // namespace

// Example: a straight contour from x = 0 to x = 10 with Dash 4 and Gap 1.5 gives 0 .. 4, 5.5 ..
// 9.5 and an empty last list, because the contour ends 0.5 into the second gap.
TArrayOfArrayOfFixedPoint PlxSplitDashes(const TArrayOfFixedPoint& Points, double Dash, double Gap, bool Closed) {
  TArrayOfArrayOfFixedPoint result;
  if (Points.empty() || !(Dash > 0) || !(Gap > 0) || !std::isfinite(Dash) || !std::isfinite(Gap)) return result;
  try {
    const size_t n = Points.size();
    double total = 0;
    for (size_t i = 1; i < n; ++i) total += StrokeSegmentLength(Points[i - 1], Points[i]);
    if (Closed) total += StrokeSegmentLength(Points[n - 1], Points[0]);
    // Written as a negated comparison so that a total that is not a number is refused as well. The
    // limit also bounds the endless loop in walk, where each dash and gap pair uses up Dash + Gap
    // of the contour.
    if (!(total / (Dash + Gap) <= kMaxDashesPerContour)) return {};

    result.emplace_back(1, Points[0]);
    bool inDash = true;
    // The length already covered of the current dash or gap. It outlives each call of walk, which
    // is how a dash or gap runs on across a vertex.
    double carried = 0;
    const auto walk = [&](const TFixedPoint& Start, const TFixedPoint& End) {
      const double sx = static_cast<double>(Start.X) / FixedOne, sy = static_cast<double>(Start.Y) / FixedOne;
      const double ex = static_cast<double>(End.X) / FixedOne, ey = static_cast<double>(End.Y) / FixedOne;
      const double length = std::hypot(ex - sx, ey - sy);
      // A segment of length 0, from a repeated point, gets a zero direction instead of a division
      // by zero.
      const double ux = length > 0 ? (ex - sx) / length : 0, uy = length > 0 ? (ey - sy) / length : 0;
      carried += length;
      for (;;) {
        if (inDash) {
          if (carried < Dash) {
            result.back().push_back(End);
            return;
          }
          // The dash ends d before the segment's end (exactly on it when d is 0).
          const double d = carried - Dash;
          result.back().push_back(StrokeFixedPoint(ex - ux * d, ey - uy * d));
          inDash = false;
          carried = d;
          // The list of the next dash is opened here but gets its first point only when the gap
          // ends, so a contour that stops within a gap leaves it empty.
          result.emplace_back();
        } else {
          if (carried < Gap) return;
          const double d = carried - Gap;
          inDash = true;
          carried = d;
          result.back().push_back(StrokeFixedPoint(ex - ux * d, ey - uy * d));
        }
      }
    };
    for (size_t i = 1; i < n; ++i) walk(Points[i - 1], Points[i]);
    if (Closed) walk(Points[n - 1], Points[0]);
  } catch (...) {
    // A half-built split is dropped, so the caller gets either the whole contour's dashes or none.
    result.clear();
  }
  return result;
}

// --- TPlxStrokePolygon ----------------------------------------------------------------------------

void TPlxStrokePolygon::Construct() {
  TPlxFill::Construct();
  mWidth = kCreatedStrokeWidth;
  mStyle = ss_Solid;
  mDashStyle = sds_Rounded;
  mDashLength = kStrokeDashDefault;
  mPersent = true;
  mTextHeight = nullptr;
  ClientMinDimention = nullptr;
  // Built while the history is off, so this records nothing.
  SetEnable(false);
}

float TPlxStrokePolygon::Width() const { return mPersent ? mWidth : OrigToDesign(mWidth); }

void TPlxStrokePolygon::SetWidth(float Value) {
  // The value is clamped in the caller's units and compared in stored ones. An absolute width of 0
  // therefore becomes 1 design unit, while a relative width may be 0.
  const float width = mPersent ? PlxClampFloat(0, Value, 1) : DesignToOrig(PlxClampFloat(1, Value, 10000));
  if (width != mWidth) DoSetWidth(width, mWidth);
}

void TPlxStrokePolygon::SetStyle(TPlxStrokeStyle Value) {
  if (Value != mStyle) DoSetStyle(Value, mStyle);
}

void TPlxStrokePolygon::SetDashStyle(TPlxStrokeDashStyle Value) {
  if (Value != mDashStyle) DoSetDashStyle(Value, mDashStyle);
}

void TPlxStrokePolygon::SetDashLength(const TFloatPoint& Value) {
  const TFloatPoint length = PlxClampPoint(TFloatPoint(0.1f, 0.1f), Value, TFloatPoint(5, 5));
  if (!(length == mDashLength)) DoSetDashLength(length, mDashLength);
}

void TPlxStrokePolygon::SetPersent(bool Value) {
  if (Value != mPersent) DoSetPersent(Value, mPersent);
}

void TPlxStrokePolygon::DoSetWidth(float New, float Old) {
  ChangeValue(kStrokeWidth, mWidth, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
}

void TPlxStrokePolygon::DoSetStyle(TPlxStrokeStyle New, TPlxStrokeStyle Old) {
  ChangeValue(kStrokeStyle, mStyle, New, StrokeInt(New), StrokeInt(Old));
}

void TPlxStrokePolygon::DoSetDashStyle(TPlxStrokeDashStyle New, TPlxStrokeDashStyle Old) {
  ChangeValue(kStrokeDashStyle, mDashStyle, New, StrokeInt(New), StrokeInt(Old));
}

void TPlxStrokePolygon::DoSetDashLength(const TFloatPoint& New, const TFloatPoint& Old) {
  ChangeValue(kStrokeDashLength, mDashLength, New, Old);
}

void TPlxStrokePolygon::DoSetPersent(bool New, bool /*Old*/) {
  // mWidth keeps its number and only its meaning changes: a relative 0.1 becomes an absolute 0.1
  // in stored units.
  Bracketed(2, [&] { mPersent = New; });
}

void TPlxStrokePolygon::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxFill::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxStrokePolygon*>(From);
  // A source that is some other kind of fill has still given its fill properties by this point;
  // only the outline's own fields are left as they were.
  if (!from || !TargetAccepts<TPlxStrokePolygon>(Target)) return;
  mPersent = from->mPersent;
  mWidth = from->mWidth;
  mStyle = from->mStyle;
  mDashStyle = from->mDashStyle;
  mDashLength = from->mDashLength;
}

void TPlxStrokePolygon::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // Fields are written directly, not through the setters, so undoing does not pass through
    // ChangeValue again. A stored style outside its enumeration leaves the current one in place.
    if (Note->GetValue(this, kStrokeWidth, Action, value)) mWidth = static_cast<float>(PlxVariantToFloat(value));
    if (Note->GetValue(this, kStrokeStyle, Action, value))
      mStyle = static_cast<TPlxStrokeStyle>(PlxStoredOrdinal(PlxVariantToInt(value), ss_Dash, mStyle));
    if (Note->GetValue(this, kStrokeDashStyle, Action, value))
      mDashStyle = static_cast<TPlxStrokeDashStyle>(PlxStoredOrdinal(PlxVariantToInt(value), sds_Rounded, mDashStyle));
    Note->GetValue(this, kStrokeDashLength, Action, mDashLength);
  }
  TPlxFill::DoHistoryAction(Action, Note);
}

void TPlxStrokePolygon::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxFill::LoadNoteProp(Note, Pack);
  // The fallbacks differ from a newly constructed outline: a note without these properties gives
  // an absolute width of 1, not a relative 0.1. Nothing is clamped here, so later code can meet
  // widths and dash lengths outside the setters' ranges.
  mPersent = Note.GetProperty(kStrokePersent, false);
  mWidth = Note.GetProperty(kStrokeWidth, kStoredStrokeWidth);
  // Styles outside their enumerations read as the document defaults.
  mStyle = static_cast<TPlxStrokeStyle>(
      PlxStoredOrdinal(Note.GetProperty(kStrokeStyle, int32_t{ss_Solid}), ss_Dash, ss_Solid));
  mDashStyle = static_cast<TPlxStrokeDashStyle>(
      PlxStoredOrdinal(Note.GetProperty(kStrokeDashStyle, kStoredDashStyle), sds_Rounded, kStoredDashStyle));
  mDashLength = Note.GetProperty(kStrokeDashLength, kStrokeDashDefault);
}

void TPlxStrokePolygon::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxFill::SaveNoteProp(Note, Pack);
  // The defaults given here have to stay equal to the fallbacks in LoadNoteProp, or a value could
  // read back differently from how it was saved.
  Note.SetProperty(kStrokePersent, mPersent, false);
  Note.SetProperty(kStrokeWidth, mWidth, kStoredStrokeWidth);
  Note.SetProperty(kStrokeStyle, int32_t{mStyle}, int32_t{ss_Solid});
  Note.SetProperty(kStrokeDashStyle, int32_t{mDashStyle}, kStoredDashStyle);
  Note.SetProperty(kStrokeDashLength, mDashLength, kStrokeDashDefault);
}

// Example with width 0.1 and dash lengths (4, 1.5): a text height of 20 gives pen 2, dash 8 and
// gap 3. A height of 5 gives a scaled width of 0.5, so the pen is raised to 1 while dash and gap
// stay 2 and 0.75.
void TPlxStrokePolygon::GetPen(double& Pen, double& Dash, double& Gap) const {
  // The reference length of a relative width: the text height, else the shape's smaller side.
  double reference = 1;
  bool referenced = false;
  // The text height wins when both references are set. It is read through the pointer at every
  // call, so it follows the text, and the float must outlive its use here.
  if (mPersent && mTextHeight) {
    reference = *mTextHeight;
    referenced = true;
  } else if (mPersent && ClientMinDimention) {
    reference = ClientMinDimention();
    referenced = true;
  }
  const double scaled = static_cast<double>(mWidth) * reference;
  Pen = referenced ? scaled : mWidth;
  // A thin relative pen is raised to one unit; the dashes keep the unraised width.
  if (referenced && mWidth > 0 && scaled < 1) Pen = 1;
  Dash = scaled * mDashLength.X;
  Gap = scaled * mDashLength.Y;
}

void TPlxStrokePolygon::DrawPolygon(TBitmap32* Buffer, TPolygon32& Polygon) {
  PaintWithCache(Buffer, [&](const TBitmapPolygonFiller& Filler) {
    double pen = 0, dash = 0, gap = 0;
    GetPen(pen, dash, gap);
    const bool dashed = mStyle == ss_Dash;
    // The end style set here stays for solid strokes: closed contours join up and open ones end
    // flat. Dashes are open pieces even on a closed contour, so each case below replaces it when
    // dashed.
    TLine32 line(jsRounded, Polygon.Closed() ? esClosed : esButt);
    switch (mDashStyle) {
      case sds_Butt:
        line.SetJoinStyle(jsMitered);
        if (dashed) line.SetEndStyle(esButt);
        break;
      case sds_Squared:
        line.SetJoinStyle(jsBevelled);
        if (dashed) line.SetEndStyle(esSquared);
        break;
      default:
        line.SetJoinStyle(jsRounded);
        if (dashed) line.SetEndStyle(esRounded);
        break;
    }
    for (const TArrayOfFixedPoint& contour : Polygon.Points()) {
      if (!dashed) {
        line.SetPoints(contour);
        line.Draw(*Buffer, pen, Filler);
        continue;
      }
      for (const TArrayOfFixedPoint& piece : PlxSplitDashes(contour, dash, gap, Polygon.Closed())) {
        // Skips the last list when it holds a single point or none, as there is no segment to
        // stroke.
        if (piece.size() < 2) continue;
        line.SetPoints(piece);
        line.Draw(*Buffer, pen, Filler);
      }
    }
  });
}

void RegisterPlxStrokeClasses() { RegisterPlxClass<TPlxStrokePolygon>(); }
