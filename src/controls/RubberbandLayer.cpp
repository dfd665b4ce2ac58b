/*
 * Paints and hit-tests a rubber band that lies above other layers of its collection. Crop mode
 * decides both: it shades the surroundings, keeps the inherited handles and yields to every lower
 * layer, while the other mode puts the marker on the handles and follows the child layer.
 */
#include "controls/RubberbandLayer.h"

#include <QCoreApplication>

#include "foundation/UtilsPicture.h"

namespace {

// The darkening laid over the picture outside the band in crop mode.
constexpr TColor32 CropShade = 0x77000000;

}  // namespace

TVxRubberbandLayer::TVxRubberbandLayer(TLayerCollection* Owner) : TRubberbandLayer(Owner) {
  const QString File = QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Marker1.png");
  // The loader's error text is of no use here: an unreadable marker only leaves square handles.
  const QString Error = LoadPictureToBitmap32(&FMarker, File, -1, -1);
  if (!Error.isEmpty()) FMarker.SetSize(0, 0);
  FMarker.SetDrawMode(dmBlend);
}

void TVxRubberbandLayer::SetCropMode(bool Value) {
  if (Value == FCropMode) return;
  FCropMode = Value;
  Changed();
}

void TVxRubberbandLayer::ShadeOutside(TBitmap32& Buffer, const TRect& R) {
  const int32_t W = Buffer.Width(), H = Buffer.Height();
  // The bands do not overlap, because a pixel blended twice would come out darker. For a 100 by 80
  // buffer and R from (20, 10) to (60, 50), the side bands cover only rows 10 to 49.
  Buffer.FillRectTS(0, 0, W, R.Top, CropShade);
  Buffer.FillRectTS(0, R.Bottom, W, H, CropShade);
  Buffer.FillRectTS(0, R.Top, R.Left, R.Bottom, CropShade);
  Buffer.FillRectTS(R.Right, R.Top, W, R.Bottom, CropShade);
}

void TVxRubberbandLayer::DrawMarker(TBitmap32& Buffer, int32_t X, int32_t Y) {
  Buffer.Draw(X - FMarker.Width() / 2, Y - FMarker.Height() / 2, FMarker);
}

void TVxRubberbandLayer::Paint(TBitmap32& Buffer) {
  const TRect R = AdjustedRect();
  if (FCropMode || FMarker.Empty()) {
    if (FCropMode) ShadeOutside(Buffer, R);
    TRubberbandLayer::Paint(Buffer);
    return;
  }
  // The inherited painting goes first, so that the markers lie over the frame.
  if (Handles() & rhFrame) TRubberbandLayer::Paint(Buffer);
  ForEachHandle(R, [&](int32_t X, int32_t Y) { DrawMarker(Buffer, X, Y); });
}

bool TVxRubberbandLayer::DoHitTest(int32_t X, int32_t Y) {
  bool Result = TRubberbandLayer::DoHitTest(X, Y);
  TLayerCollection* Layers = LayerCollection();
  // Only a press that would move the band can be passed on; resize handles keep the inherited
  // answer.
  if (!Layers || GetDragState(X, Y) != dsMove) return Result;
  const int32_t Self = Index();
  if (!FCropMode) {
    TPositionedLayer* Child = ChildLayer();
    if (!Child) return Result;
    Result = Result && Child->HitTest(X, Y);
    if (!Result) return false;
    // An object between the framed layer and the band takes the press.
    for (int32_t I = Self - 1; I > Child->Index(); --I)
      if (Layers->Items(I)->HitTest(X, Y)) return false;
    return true;
  }
  // In crop mode there is no child to stop at, so the search runs down to the bottom layer.
  for (int32_t I = Self - 1; I >= 0; --I)
    if (Layers->Items(I)->HitTest(X, Y)) return false;
  return Result;
}

TVxRubberbandLayer* NewDialogBand(TLayerCollection* Owner) {
  auto* Band = new TVxRubberbandLayer(Owner);
  Band->SetCropMode(true);
  Band->SetScaled(true);
  Band->SetFrameStipple(
      {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000});
  Band->SetFrameStippleStep(0.4f);
  Band->SetHandleSize(4);
  Band->SetVisible(false);
  return Band;
}
