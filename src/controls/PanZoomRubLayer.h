// TPanZoomRubLayer: the start or end rectangle of a pan-and-zoom motion over a view of the clip's
// frame. It darkens the picture outside itself, draws its frame and handles as the rubber band does
// (the handles with "Resources/Marker3.png" when that picture is there), and on the end view draws the
// motion's path: a stippled line from the start rectangle's centre to its own, a dot at the start and
// an arrow head at the end pointing along the path. Both pan-and-zoom editors use it.
#pragma once

#include "controls/RubberbandLayer.h"
#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"

class TPanZoomRubLayer : public TVxRubberbandLayer {
public:
  // Its path and arrow are composed whole.
  bool PaintsInsideClip() const override { return false; }
  explicit TPanZoomRubLayer(TLayerCollection* Owner);

  // The dot at the path's start and the arrow head at its end (drawn pointing up; it is turned
  // along the path).
  void SetMarkerBitmap1(const TBitmap32& Value);
  void SetMarkerBitmap2(const TBitmap32& Value);
  // On the end layer: the start layer whose centre begins the path (its rectangle is taken in its
  // own view; both views have one size). Null draws no path.
  TPanZoomRubLayer* StartLayer() const { return FStartLayer; }
  void SetStartLayer(TPanZoomRubLayer* Value);

  void Paint(TBitmap32& Buffer) override;

  // The dotted path's colours: two light green, two dark green pixels.
  static const std::vector<TColor32>& LineStipplePattern();

private:
  TPanZoomRubLayer* FStartLayer = nullptr;
  TAffineTransformation FTransform;
  TBitmap32 FMarkerBitmap1, FMarkerBitmap2;
};
