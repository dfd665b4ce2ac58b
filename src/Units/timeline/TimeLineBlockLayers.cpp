/*
 * Turns the times of a lane's layer tracks into content pixels and looks tracks up by index, ID or
 * held object. Layers may be null or empty, and the methods that read it test for that first. The
 * zoom comes from the parent block, or is 1 in the track rectangles without one.
 */
#include "Units/timeline/TimeLineBlockLayers.h"

#include <algorithm>

#include "platform/base/MathUtils.h"

TTimeLineLayerLayers::TTimeLineLayerLayers(TTimeLineBlock* AParent, int32_t ATop) : TTimeLineLayer(AParent, ATop) {
  SetHeight(35);
  LineLinkWidth = 2;
  LineLinkColor = 0xFFD6C59F;
  LineLinkOffset = 4;
}

int32_t TTimeLineLayerLayers::GetWidth() {
  if (!Layers || Layers->Count() == 0) return TTimeLineLayer::GetWidth();
  // The margin is added in 64 bits, because a pixel width near the int32 limit would overflow
  // before it could be saturated.
  return SaturateToInt32(static_cast<int64_t>(TimeToContentPixels(Layers->GetAllTimeLength(), Scale())) + 130);
}

int32_t TTimeLineLayerLayers::GetMaxLevel() const {
  if (!Layers || Layers->Count() == 0) return 0;
  return std::max(0, Layers->GetMaxLevel());
}

TLayerDrawInfo TTimeLineLayerLayers::GetLayerDrawInfo(int32_t Index) const {
  TLayerDrawInfo info;
  if (!Layers || Layers->Count() == 0) return info;
  // Out-of-range indexes are pulled to the nearest track, so -1 describes track 0.
  Index = std::clamp(Index, 0, Layers->Count() - 1);
  const TLayerTrack* t = Layers->GetLayer(Index);
  const double scale = Parent() ? Parent()->Scale() : 1.0;
  info.Index = Index;
  info.TrackTimeBegin = t->CutBegin;
  info.Rect.Left = TimeToContentPixels(t->CutBegin, scale);
  // The width is converted from the track's length rather than from its end time, so rounding
  // cannot make a bar's width vary with its position.
  info.Rect.Right = SaturateToInt32(static_cast<int64_t>(info.Rect.Left) +
                                    TimeToContentPixels(SatSub(t->CutEnd, t->CutBegin), scale));
  info.Rect.Top = Top;
  info.Rect.Bottom = Top + Height();
  return info;
}

TLayerTrack* TTimeLineLayerLayers::FindLayerTrack(const void* Layer) const {
  const int32_t i = FindLayerTrackIndex(Layer);
  // An index of 0 or more also proves that Layers is not null.
  return i >= 0 ? Layers->GetLayer(i) : nullptr;
}

int32_t TTimeLineLayerLayers::FindLayerTrackIndex(const void* Layer) const {
  if (!Layers) return -1;
  for (int32_t i = 0; i < Layers->Count(); ++i) {
    const TLayerTrack* t = Layers->GetLayer(i);
    for (int64_t j = 0; j < t->PlxCount(); ++j)
      if (static_cast<const void*>(t->GetPlxLayerFromIndex(j)) == Layer) return i;
  }
  return -1;
}

TLayerTrack* TTimeLineLayerLayers::FindLayerTrackByID(int64_t ID) const {
  return Layers ? Layers->FindLayerTrackByID(ID) : nullptr;
}

TTimeLineLayerVideoLayers::TTimeLineLayerVideoLayers(TTimeLineBlock* AParent, int32_t ATop)
    : TTimeLineLayerLayers(AParent, ATop) {
  RowHeight = 74;
  SetHeight(74);
}
