// TTimeLineBitmaps: the timeline skin as indexes into the host's bitmap list, handed to the lanes.
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineEx.h"

// Turns a skin index into a pointer to the picture inside the host's list. A missing list, a
// negative index or one at or past Count() gives null, so with 5 pictures index 4 is the last that
// resolves and 5 or -1 means no picture. The result is the address of the list's own element, not
// a copy, so it must not be used after that element is gone.
TBitmap32* TTimeLineBitmaps::Resolve(int32_t Index) const {
  if (!Bitmap32List || Index < 0 || Index >= Bitmap32List->Count()) return nullptr;
  return &Bitmap32List->Bitmap(Index);
}

namespace {

// Sets the three slices of the three looks of Drawer: Indexes in the order normal L, C, R, move
// L, C, R, down L, C, R.
void SkinSetNine(const TTimeLineBitmaps& Skin, TStretchDrawerEx& Drawer, const int32_t (&Indexes)[9]) {
  // The order of this array has to match the order of the groups in Indexes. Look i starts at i *
  // 3, so i = 1 reads entries 3, 4 and 5 into the move drawer.
  TStretchDrawer* drawers[] = {&Drawer.NormalDrawer, &Drawer.MoveDrawer, &Drawer.DownDrawer};
  for (int i = 0; i < 3; ++i) {
    drawers[i]->SetBitmapLeft(Skin.Resolve(Indexes[i * 3]));
    drawers[i]->SetBitmapCenter(Skin.Resolve(Indexes[i * 3 + 1]));
    drawers[i]->SetBitmapRight(Skin.Resolve(Indexes[i * 3 + 2]));
  }
}

// Left pictures of the three looks.
void SkinSetLefts(const TTimeLineBitmaps& Skin, TStretchDrawerEx& Drawer, int32_t N, int32_t M, int32_t D) {
  Drawer.NormalDrawer.SetBitmapLeft(Skin.Resolve(N));
  Drawer.MoveDrawer.SetBitmapLeft(Skin.Resolve(M));
  Drawer.DownDrawer.SetBitmapLeft(Skin.Resolve(D));
}

// Left and right pictures of the three looks: normal L, R, move L, R, down L, R.
void SkinSetArrows(const TTimeLineBitmaps& Skin, TStretchDrawerEx& Drawer, const int32_t (&Indexes)[6]) {
  // Here each look takes two entries, so i = 2 reads entries 4 and 5 for the down look. The centre
  // slice is not touched and keeps whatever it had.
  TStretchDrawer* drawers[] = {&Drawer.NormalDrawer, &Drawer.MoveDrawer, &Drawer.DownDrawer};
  for (int i = 0; i < 3; ++i) {
    drawers[i]->SetBitmapLeft(Skin.Resolve(Indexes[i * 2]));
    drawers[i]->SetBitmapRight(Skin.Resolve(Indexes[i * 2 + 1]));
  }
}

}  // namespace

// Pushes the whole skin into the layers of the attached block, and does nothing while no block is
// attached. The layers receive resolved pointers and converted colours rather than indexes, so a
// later change to an index, a colour or the list reaches them only when this runs again. An index
// that does not resolve stores null and thereby clears the earlier picture.
void TTimeLineBitmaps::Change() {
  if (!FTimeLineBlock) return;
  TTimeLineBlock& b = *FTimeLineBlock;
  TTimeLineLayerSlides& slides = *b.LayerSlides;
  // 1. Clip frames.
  SkinSetNine(*this, slides.FrameDrawer,
              {BitmapIdxFrameL, BitmapIdxFrameC, BitmapIdxFrameR, BitmapIdxFrameMoveL, BitmapIdxFrameMoveC,
               BitmapIdxFrameMoveR, BitmapIdxFrameDownL, BitmapIdxFrameDownC, BitmapIdxFrameDownR});
  // 2. Ruler and header pictures.
  b.LayerTime->Icon = Resolve(BitmapIdxTimeIcon);
  b.LayerTime->GradientPhone = Resolve(BitmapIdxTimePhone);
  b.LayerLayers->Icon = Resolve(BitmapIdxLayersIcon);
  b.LayerVideoLayers->Icon = Resolve(BitmapIdxVideoLayersIcon);
  slides.Icon = Resolve(BitmapIdxSlidesIcon);
  b.LayerMusic->Icon = Resolve(BitmapIdxMusicIcon);
  b.LayerRecords->Icon = Resolve(BitmapIdxRecIcon);
  // 3. Clip arrows.
  SkinSetArrows(*this, slides.ArrowFrameDrawer,
                {BitmapIdxArrowL, BitmapIdxArrowR, BitmapIdxArrowMoveL, BitmapIdxArrowMoveR, BitmapIdxArrowDownL,
                 BitmapIdxArrowDownR});
  // 4. Transitions, separators, drag pictures.
  SkinSetLefts(*this, slides.TransitionDrawer, BitmapIdxTransitionNormal, BitmapIdxTransitionMove,
               BitmapIdxTransitionDown);
  slides.SeparatorBitmap = Resolve(BitmapSeparator);
  slides.SeparatorMoveBitmap = Resolve(BitmapSeparatorMove);
  slides.MaskForMovingPreview = Resolve(BitmapMaskForMovingPreview);
  slides.MultiForMovingPreview = Resolve(BitmapMultiForMovingPreview);
  // 5. The clips' sound band and waveform colours.
  SkinSetNine(*this, slides.TrackDrawer,
              {BitmapIdxSlideTrackL, BitmapIdxSlideTrackC, BitmapIdxSlideTrackR, BitmapIdxSlideTrackMoveL,
               BitmapIdxSlideTrackMoveC, BitmapIdxSlideTrackMoveR, BitmapIdxSlideTrackDownL, BitmapIdxSlideTrackDownC,
               BitmapIdxSlideTrackDownR});
  slides.ColorTrackWaveNormal = Color32(ColorSlideWaveNormal);
  slides.ColorTrackWaveMove = Color32(ColorSlideWaveMove);
  slides.ColorTrackWaveDown = Color32(ColorSlideWaveDown);
  // The mute colour is stored as it is, without the Color32 conversion the other three go through,
  // so it must already be in the form the layer draws with.
  slides.ColorTrackWaveMute = ColorSlideWaveMute;
  slides.SoundMarkerBitmap = Resolve(BitmapIdxSoundLineMarker);
  // 6. Overlay layers.
  TTimeLineLayerLayers& layers = *b.LayerLayers;
  SkinSetNine(*this, layers.TrackDrawer,
              {BitmapIdxLayerTrackL, BitmapIdxLayerTrackC, BitmapIdxLayerTrackR, BitmapIdxLayerTrackMoveL,
               BitmapIdxLayerTrackMoveC, BitmapIdxLayerTrackMoveR, BitmapIdxLayerTrackDownL, BitmapIdxLayerTrackDownC,
               BitmapIdxLayerTrackDownR});
  layers.BitmapText = Resolve(BitmapIdxBitmapText);
  // Only the centre slice is set for the moving separator. The same index also feeds the video,
  // music and voice lanes, so changing it alters the separator in all of them.
  layers.SeparatorMoveDrawer.SetBitmapCenter(Resolve(BitmapIdxTrackSeparatorMove));
  layers.ArrowLeft = Resolve(BitmapIdxArrowLeft);
  layers.ArrowRight = Resolve(BitmapIdxArrowRight);
  // 7. Video layers.
  TTimeLineLayerVideoLayers& video = *b.LayerVideoLayers;
  SkinSetNine(*this, video.TrackDrawer,
              {BitmapIdxVideoLayerL, BitmapIdxVideoLayerC, BitmapIdxVideoLayerR, BitmapIdxVideoLayerMoveL,
               BitmapIdxVideoLayerkMoveC, BitmapIdxVideoLayerkMoveR, BitmapIdxVideoLayerDownL, BitmapIdxVideoLayerDownC,
               BitmapIdxVideoLayerDownR});
  video.SeparatorMoveDrawer.SetBitmapCenter(Resolve(BitmapIdxTrackSeparatorMove));
  video.ArrowLeft = Resolve(BitmapIdxArrowLeft);
  video.ArrowRight = Resolve(BitmapIdxArrowRight);
  // Video layers have their own set of wave colours, separate from those of the clips and of the
  // music and voice lanes, while the sound marker picture below is shared by them all.
  video.ColorTrackWaveNormal = Color32(ColorLayerWaveNormal);
  video.ColorTrackWaveMove = Color32(ColorLayerWaveMove);
  video.ColorTrackWaveDown = Color32(ColorLayerWaveDown);
  video.ColorTrackWaveMute = ColorLayerWaveMute;
  video.SoundMarkerBitmap = Resolve(BitmapIdxSoundLineMarker);
  SkinSetArrows(*this, video.ArrowLayerDrawer,
                {BitmapLayerIdxArrowL, BitmapLayerIdxArrowR, BitmapLayerIdxArrowMoveL, BitmapLayerIdxArrowMoveR,
                 BitmapLayerIdxArrowDownL, BitmapLayerIdxArrowDownR});
  // 8. Music and voice lanes.
  for (TTimeLineLayerTracks* lane : {b.LayerMusic.get(), b.LayerRecords.get()}) {
    SkinSetNine(*this, lane->TrackDrawer,
                {BitmapIdxTrackL, BitmapIdxTrackC, BitmapIdxTrackR, BitmapIdxTrackMoveL, BitmapIdxTrackMoveC,
                 BitmapIdxTrackMoveR, BitmapIdxTrackDownL, BitmapIdxTrackDownC, BitmapIdxTrackDownR});
    lane->SeparatorMoveDrawer.SetBitmapCenter(Resolve(BitmapIdxTrackSeparatorMove));
    lane->ArrowLeft = Resolve(BitmapIdxArrowLeft);
    lane->ArrowRight = Resolve(BitmapIdxArrowRight);
    lane->SoundMarkerBitmap = Resolve(BitmapIdxSoundLineMarker);
  }
  // 9. The time cursor.
  SkinSetLefts(*this, b.LayerThumb->ThumbDrawer, BitmapIdxThumbNormal, BitmapIdxThumbMove, BitmapIdxThumbDown);
  // 10. Music and voice waveform colours.
  for (TTimeLineLayerTracks* lane : {b.LayerMusic.get(), b.LayerRecords.get()}) {
    lane->ColorTrackWaveNormal = Color32(ColorTrackWaveNormal);
    lane->ColorTrackWaveMove = Color32(ColorTrackWaveMove);
    lane->ColorTrackWaveDown = Color32(ColorTrackWaveDown);
    lane->ColorTrackWaveMute = ColorTrackWaveMute;
  }
  // 11. Pre-stretched to the drawing heights.
  slides.TrackDrawer.ResizeBitmaps(27, 4, 4);
  // The resizing works on the slices set in the steps above, so it has to follow them; done
  // earlier, it would stretch the previous pictures and leave the new ones at their original size.
  layers.TrackDrawer.ResizeBitmaps(32, 2, 2);
  video.TrackDrawer.ResizeBitmaps(71, 4, 4);
  // The height is read at this moment: a lane 40 high gets slices for 36. A lane whose height
  // changes afterwards needs the resize repeated.
  for (TTimeLineLayerTracks* lane : {b.LayerMusic.get(), b.LayerRecords.get()})
    lane->TrackDrawer.ResizeBitmaps(lane->Height() - 4, 4, 4);
}

// Copies this skin into Dest and applies it there, leaving Dest its own list, block and header
// pictures. The copied indexes are then looked up in the destination's list, so both lists must
// hold matching pictures at the same positions.
void TTimeLineBitmaps::AssignTo(TTimeLineBitmaps& Dest) const {
  // Assigning to itself leaves nothing to copy, but the layers are still refreshed, as they are
  // after a real copy.
  if (&Dest == this) {
    Dest.Change();
    return;
  }
  // The list and the ruler and header pictures stay the destination's.
  TBitmap32List* const list = Dest.Bitmap32List;
  // The position in this array is the only link to the field: entry 0 goes back to the time icon,
  // entry 6 to the record icon. A field added here needs its own line in the restore below, at the
  // same position.
  const int32_t kept[] = {Dest.BitmapIdxTimeIcon,  Dest.BitmapIdxTimePhone, Dest.BitmapIdxLayersIcon,
                          Dest.BitmapIdxVideoLayersIcon, Dest.BitmapIdxSlidesIcon, Dest.BitmapIdxMusicIcon,
                          Dest.BitmapIdxRecIcon};
  // The block pointer is saved as well, because the whole-object copy overwrites it and Dest would
  // then push its skin into the source's block.
  TTimeLineBlock* const block = Dest.FTimeLineBlock;
  // Every other member is a plain value: copy them all, then put the kept ones back.
  Dest = *this;
  Dest.FTimeLineBlock = block;
  Dest.Bitmap32List = list;
  Dest.BitmapIdxTimeIcon = kept[0];
  Dest.BitmapIdxTimePhone = kept[1];
  Dest.BitmapIdxLayersIcon = kept[2];
  Dest.BitmapIdxVideoLayersIcon = kept[3];
  Dest.BitmapIdxSlidesIcon = kept[4];
  Dest.BitmapIdxMusicIcon = kept[5];
  Dest.BitmapIdxRecIcon = kept[6];
  // This must come after everything is restored, since Change reads the list, the indexes and the
  // block from Dest itself.
  Dest.Change();
}
