// A layer document and the project's layer tracks: walking its layers, finding a layer or its track
// by ID, sizing its page to a frame, and the censorship a track puts on the pictures its layers load.
// Shared by the main window's canvas and the render's own copy of the document (any thread that
// owns the document).
#pragma once

#include <cstdint>

#include "engine/overlay/OverlayCanvas.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/base/Types.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

class IStoryboard;
class TPlxImage;

// Fn(TPlxLayer*) for every layer of every page, pages and layers in order.
template <class TFn>
void OverlayEachLayer(TPlxView* View, TFn&& Fn) {
  if (!View) return;
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page) continue;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i)
      if (auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i))) Fn(L);
  }
}

// The first layer of any page whose ID equals ID; nullptr when none (or without a document).
TPlxLayer* FindLayerByID(TPlxView* View, int64_t ID);
// The overlay track, else the video-layer track, whose own ID or the ID of one of its entries
// equals ID (for each track its own ID first, then its entries' in order); nullptr when none.
TLayerTrack* FindLayerTrackByID(IStoryboard* TimeLine, int64_t ID);
// Sets the page format size to Size and the view scale for a control of ControlWidth x
// ControlHeight ((1, 1) when it has no size); every layer keeps its width and gets the height its
// proportions ask: a video its frame's, a GIF its frame's within the crop, any other layer its
// former ratio when the size changed. A layer of zero width, a zero old size or an empty frame
// keeps its height.
void SetViewFormatSize(TPlxView* View, const TFloatPoint& Size, int32_t ControlWidth, int32_t ControlHeight);

// What the overlay pass reads of layer L at Time: its entry Rec on a track spanning CutBegin ..
// CutEnd (ms) of a title TotalTitleDuration long, its lane's switch, and the layer as it stands.
TOverlayEntryIn OverlayEntryInput(TPlxLayer* L, int64_t Time, const TPlxRec& Rec, int64_t CutBegin, int64_t CutEnd,
                                  int64_t TotalTitleDuration, bool LaneOn);
// Gives L the state the overlay pass computed for it (Out of OverlayEntryPass): drawing kind,
// transparency (without a history note), visibility (a layer is only ever made visible here) and
// progress, each only when it differs.
void ApplyOverlayEntry(TPlxLayer* L, const TOverlayEntryOut& Out);

// The censorship areas of the track of the layer that owns Image, drawn onto its freshly loaded
// picture at time 0 with FrameDuration (ms), unturned and unflipped, when the track's areas are
// active. Nothing for an empty picture, a layer without a track or a track without active areas.
// The canvas and the render bind it to their documents' picture loading, so both show a censored
// picture alike.
void CensorLoadedPicture(TPlxImage* Image, IStoryboard* TimeLine, int32_t FrameDuration);
