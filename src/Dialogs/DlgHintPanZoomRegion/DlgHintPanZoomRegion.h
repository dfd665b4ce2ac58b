// The region bubble of the pan-and-zoom editors: it points at the start view with "Вы можете
// вручную настроить область" and the video or photo wording below it (see DlgHintPanZoomType).
#pragma once

#include "Dialogs/DlgHintPanZoomType/DlgHintPanZoomType.h"

class TFormHintPanZoomRegion : public TFormHintPanZoom {
  Q_OBJECT
public:
  // Photo: the photo wording (taken when the bubble is made).
  explicit TFormHintPanZoomRegion(bool Photo, double Scale = 1.0);
};

// The region hint with its top-left corner at (X, Y) (screen pixels); nothing while its flag is off.
void ShowHintPanZoomRegion(int32_t X, int32_t Y);
void MoveHintPanZoomRegion(int32_t X, int32_t Y);
bool IsHintPanZoomRegionVisible();
extern TFormHintPanZoomRegion* FormHintPanZoomRegion;
void FreeHintPanZoomRegion();
