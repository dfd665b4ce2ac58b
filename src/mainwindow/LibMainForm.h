// Library routines of the main window: finding canvas layers and their tracks by ID, sizing a layer
// document's page, and loading one frame of an overlay video into a layer picture.
#pragma once

#include <QString>
#include <cstdint>

#include "Units/timeline/TimeLineClasses.h"
#include "platform/base/Types.h"

class IStoryboard;
class TBitmap32;
class TLayerTrack;
class TPlxLayer;
class TPlxObject;
class TPlxView;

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
// Decodes the frame of FileName at Time (microseconds) into Bitmap, cropped by Crop (clipped to the
// frame; a crop without a source size is in frame pixels; an empty crop leaves Bitmap as it was),
// with EffectsData applied. AudioStreamCount: the file's audio streams, 0 without a name or for a
// picture not marked as video, -1 when the file is missing or does not open as a video; Rotation is written only when the file opened. Image, when a
// layer picture marked as video, gets the video's duration, cut end and size.
void LoadVideoLayerFrame(TPlxObject* Image, const QString& FileName, int64_t Time, const TVLCropInfo& Crop,
                         const QString& EffectsData, TBitmap32& Bitmap, int32_t& AudioStreamCount, int32_t& Rotation);
