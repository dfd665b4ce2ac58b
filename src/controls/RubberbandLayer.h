// TVxRubberbandLayer: the band the user moves and resizes over a preview picture (the crop frame,
// the frame of a censored area). Beside the plain rubber band it draws a marker picture on its
// handles, darkens everything outside itself in crop mode, and lets a press inside it reach the
// layers lying under it.
#pragma once

#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ImageLayers.h"

class TVxRubberbandLayer : public TRubberbandLayer {
public:
  // Loads "Data/Marker1.png" beside the program into Marker (left empty when it cannot be read).
  explicit TVxRubberbandLayer(TLayerCollection* Owner);

  TBitmap32& Marker() { return FMarker; }
  bool CropMode() const { return FCropMode; }
  void SetCropMode(bool Value);
  bool Draging() const { return Dragging(); }
  void SetDraging(bool Value) { SetDragging(Value); }

  void Paint(TBitmap32& Buffer) override;

protected:
  bool DoHitTest(int32_t X, int32_t Y) override;
  // Darkens Buffer outside R (control pixels) with four blended bands.
  static void ShadeOutside(TBitmap32& Buffer, const TRect& R);

private:
  void DrawMarker(TBitmap32& Buffer, int32_t X, int32_t Y);

  TBitmap32 FMarker;
  bool FCropMode = false;
};

// The band of the crop and censorship windows: crop mode over a scaled picture, a stippled frame of
// four green and four half-transparent black dots at step 0.4, handles of 4 pixels; hidden until the
// window places it.
TVxRubberbandLayer* NewDialogBand(TLayerCollection* Owner);
