// A small solid skin for the clip lane in tests: one colour per state (normal, hover, pressed) for
// the clip frames (98 pixels high) and the sound strips (27 high), left and right slices 2 pixels
// wide and a 1-pixel centre, added to the host's bitmap list.
#pragma once

#include "engine/timeline/TimeLineEx.h"
#include "platform/raster/Bitmap32.h"

inline int32_t AddSolidSkinPicture(TBitmap32List& Skin, int32_t W, int32_t H, TColor32 Color) {
  TBitmap32& b = Skin.Add();
  b.SetSize(W, H);
  b.Clear(Color);
  return Skin.Count() - 1;
}

inline void SetSolidClipSkin(TTimeLineBitmaps& S, TBitmap32List& Skin, const TColor32 (&Frame)[3],
                             const TColor32 (&Strip)[3]) {
  S.Bitmap32List = &Skin;
  int32_t* frames[3][3] = {{&S.BitmapIdxFrameL, &S.BitmapIdxFrameC, &S.BitmapIdxFrameR},
                           {&S.BitmapIdxFrameMoveL, &S.BitmapIdxFrameMoveC, &S.BitmapIdxFrameMoveR},
                           {&S.BitmapIdxFrameDownL, &S.BitmapIdxFrameDownC, &S.BitmapIdxFrameDownR}};
  int32_t* strips[3][3] = {{&S.BitmapIdxSlideTrackL, &S.BitmapIdxSlideTrackC, &S.BitmapIdxSlideTrackR},
                           {&S.BitmapIdxSlideTrackMoveL, &S.BitmapIdxSlideTrackMoveC, &S.BitmapIdxSlideTrackMoveR},
                           {&S.BitmapIdxSlideTrackDownL, &S.BitmapIdxSlideTrackDownC, &S.BitmapIdxSlideTrackDownR}};
  for (int st = 0; st < 3; ++st)
    for (int k = 0; k < 3; ++k) {
      *frames[st][k] = AddSolidSkinPicture(Skin, k == 1 ? 1 : 2, 98, Frame[st]);
      *strips[st][k] = AddSolidSkinPicture(Skin, k == 1 ? 1 : 2, 27, Strip[st]);
    }
}
