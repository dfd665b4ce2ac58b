/*
 * Paints in a fixed order: the shade outside the rectangle, the inherited band, then the path on
 * top of both. The path's ends are worked out at each paint from the two layers' current
 * rectangles. The start layer is held by a plain pointer that is not owned here, so it must stay
 * alive while it is linked.
 */
#include "controls/PanZoomRubLayer.h"

#include <QCoreApplication>
#include <cmath>
#include <numbers>

#include "foundation/UtilsPicture.h"

namespace {

// Integer division drops the half: edges 10 and 15 give 12.
TPoint RoundedCentre(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

}  // namespace

const std::vector<TColor32>& TPanZoomRubLayer::LineStipplePattern() {
  static const std::vector<TColor32> Pattern{0xFF5EE030, 0xFF5EE030, 0xFF307218, 0xFF307218};
  return Pattern;
}

TPanZoomRubLayer::TPanZoomRubLayer(TLayerCollection* Owner) : TVxRubberbandLayer(Owner) {
  // The handles take the editors' own marker; without it the band's marker stays.
  TBitmap32 Handle;
  const QString File = QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/Marker3.png");
  if (LoadPictureToBitmap32(&Handle, File, -1, -1).isEmpty() && !Handle.Empty()) {
    Marker().Assign(Handle);
    Marker().SetDrawMode(dmBlend);
  }
  FMarkerBitmap1.SetDrawMode(dmBlend);
  FMarkerBitmap2.SetDrawMode(dmBlend);
}

void TPanZoomRubLayer::SetMarkerBitmap1(const TBitmap32& Value) {
  FMarkerBitmap1.Assign(Value);
  FMarkerBitmap1.SetDrawMode(dmBlend);
  Changed();
}

void TPanZoomRubLayer::SetMarkerBitmap2(const TBitmap32& Value) {
  FMarkerBitmap2.Assign(Value);
  FMarkerBitmap2.SetDrawMode(dmBlend);
  FMarkerBitmap2.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  Changed();
}

void TPanZoomRubLayer::SetStartLayer(TPanZoomRubLayer* Value) {
  // A layer linked to itself would have a path of no length, so this counts as no link.
  if (Value == this) Value = nullptr;
  FStartLayer = Value;
  Changed();
}

void TPanZoomRubLayer::Paint(TBitmap32& Buffer) {
  const TRect r = AdjustedRect();
  ShadeOutside(Buffer, r);
  TVxRubberbandLayer::Paint(Buffer);

  if (!FStartLayer || FMarkerBitmap1.Empty() || FMarkerBitmap2.Empty()) return;
  const TPoint s = RoundedCentre(FStartLayer->AdjustedRect());
  const TPoint e = RoundedCentre(r);
  // Centres at most 2 pixels apart on both axes give no usable direction, so the path is left out.
  if (std::abs(s.X - e.X) <= 2 && std::abs(s.Y - e.Y) <= 2) return;
  // The direction from the end back to the start, in degrees.
  const double Angle = std::atan2(double(s.Y - e.Y), double(s.X - e.X)) * 180.0 / std::numbers::pi;
  // The stipple settings belong to the buffer, so they are put back after the line for whatever is
  // drawn next.
  const float OldCounter = Buffer.StippleCounter(), OldStep = Buffer.StippleStep();
  const std::vector<TColor32> OldPattern = Buffer.Stipple();
  Buffer.SetStipple(LineStipplePattern());
  Buffer.SetStippleStep(FrameStippleStep());
  Buffer.SetStippleCounter(OldCounter);
  Buffer.LineTSP(s.X, s.Y, e.X, e.Y);
  Buffer.SetStipple(OldPattern);
  Buffer.SetStippleStep(OldStep);
  Buffer.SetStippleCounter(OldCounter);
  Buffer.Draw(s.X - FMarkerBitmap1.Width() / 2, s.Y - FMarkerBitmap1.Height() / 2, FMarkerBitmap1);
  const double w = FMarkerBitmap2.Width(), h = FMarkerBitmap2.Height();
  FTransform.Clear();
  // A path running straight up has Angle 90 and needs no turn; one running right has Angle 180 and
  // turns the arrow by -90.
  FTransform.Rotate(w / 2, h / 2, 90 - Angle);
  FTransform.Translate(e.X - w / 2, e.Y - h / 2);
  Transform(Buffer, FMarkerBitmap2, FTransform);
}
