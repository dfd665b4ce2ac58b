/*
 * Picks the title canvas's ratio and fits the largest centred rectangle of that ratio into the
 * panel.
 */
#include "engine/titles/TitleEditorPlacement.h"

#include <cmath>

TPoint TitleEditorRatio(TPoint ProjectRatio, TPoint VideoSize) {
  if (ProjectRatio.X > 0 && ProjectRatio.Y > 0) return ProjectRatio;
  if (VideoSize.X > 0 && VideoSize.Y > 0) return VideoSize;
  return TPoint(16, 9);
}

TTitleCanvasRect TitleCanvasRect(int32_t W, int32_t H, TPoint Ratio) {
  TTitleCanvasRect R;
  if (W <= 0 || H <= 0 || Ratio.X <= 0 || Ratio.Y <= 0) return R;
  R.Height = H;
  R.Width = int32_t(std::nearbyint(double(H) * Ratio.X / Ratio.Y));
  // At 16:9 an 800 x 500 panel first asks for 889 wide, so it gets 800 x 450 with Top 25.
  if (R.Width > W) {
    R.Width = W;
    R.Height = int32_t(std::nearbyint(double(W) * Ratio.Y / Ratio.X));
  }
  R.Left = (W - R.Width) / 2;
  R.Top = (H - R.Height) / 2;
  return R;
}
