// Library routines of the main window: finding canvas layers and their tracks by ID, sizing a layer
// document's page, and loading one frame of an overlay video into a layer picture.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/overlay/OverlayDocument.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/base/Types.h"

class IStoryboard;
class QWidget;
class TPlayerVideoLayers;
class TProjectSplicer;
class TBitmap32;
class TLayerTrack;
class TPlxLayer;
class TPlxObject;
class TPlxView;

// FindLayerByID, FindLayerTrackByID and SetViewFormatSize live with the overlay document's rules.
// Decodes the frame of FileName at Time (microseconds) into Bitmap, cropped by Crop (clipped to the
// frame; a crop without a source size is in frame pixels; an empty crop leaves Bitmap as it was),
// with EffectsData applied. AudioStreamCount: the file's audio streams, 0 without a name or for a
// picture not marked as video, -1 when the file is missing or does not open as a video; Rotation is written only when the file opened. Image, when a
// layer picture marked as video, gets the video's duration, cut end and size.
void LoadVideoLayerFrame(TPlxObject* Image, const QString& FileName, int64_t Time, const TVLCropInfo& Crop,
                         const QString& EffectsData, TBitmap32& Bitmap, int32_t& AudioStreamCount, int32_t& Rotation);

// What a read of a video layer's frame learnt of its file. AudioStreamCount: 0 without a name, -1 when
// the file is missing or does not open as a video; the rest only when Opened.
struct TVideoLayerFrameRead {
  bool Opened = false;
  int32_t AudioStreamCount = 0;
  int32_t Rotation = 0;
  int64_t Duration = 0;  // microseconds
  TPoint Size;
};
// LoadVideoLayerFrame's decoding without a layer: touches nothing shared, so workers may read several
// files at once. DecodeThreads: the decoder's threads (0: FFmpeg's choice by the cores); one each
// suits reads run side by side, where a frame-threaded decoder would decode frames ahead for nothing.
TVideoLayerFrameRead ReadVideoLayerFrame(const QString& FileName, int64_t Time, const TVLCropInfo& Crop,
                                         const QString& EffectsData, TBitmap32& Bitmap, int32_t DecodeThreads = 0);
// The facts LoadVideoLayerFrame gives a layer picture marked as video: duration and cut end where
// still 0, the video's size.
void ApplyVideoLayerFrameFacts(TPlxObject* Image, const TVideoLayerFrameRead& Read);

// The text describing a text or picture layer as one "LayerData" element; "" for nil and an
// element without children for any other kind of layer. A text layer's texture is kept through
// StoreTextureFile.
QString SaveLayerToXML(TPlxObject* Layer);
// Deselects every layer (with the change signal) and frees the layers of every page; nil: nothing.
void ClearViewLayers(TPlxView* View);

// A file a project or a canvas uses, with its kind.
struct TTaggedFile {
  QString FileName;
  int32_t Tag = 0;
};
using TTaggedFileList = std::vector<TTaggedFile>;
// The kinds of TTaggedFile.
constexpr int32_t FileTagVideo = 0, FileTagPhoto = 1, FileTagAudio = 2, FileTagLayerPicture = 11;
// Files := the picture file of every picture layer of every page that is no sticker, each once.
void CollectLayerImageFiles(TPlxView* View, TTaggedFileList& Files);
// Files := every media file of the project, each once: per clip in storyboard order its video or
// photo file and its own audio files, then the project's audio list, the music and the voice-record
// tracks. Nil Files: nothing.
void CollectProjectMediaFiles(TProjectSplicer* Editor, IStoryboard* TimeLine, TTaggedFileList* Files);

// A one-entry cache of a preview: a storyboard clip's thumbnail (IsSlide) or a video layer's frame.
struct TPreviewCurFrameRec {
  std::unique_ptr<TBitmap32> FPreview;
  int32_t FIndex = -1;
  int64_t FPTS = 0;
  bool IsSlide = false;
};
// Makes Cache hold the thumbnail of clip Index at Position (without effects), unless it holds it
// already. Nothing off the user-interface thread.
void GetCachedMiniPreview(TPreviewCurFrameRec& Cache, TProjectSplicer* Editor, int32_t Index, int64_t Position);
// Makes Cache hold the current frame of video layer Index, unless it holds that of Index at Position
// already. A picture layer whose player is not ready calls Retry (a later attempt) and leaves the
// cache empty. Nothing off the user-interface thread.
void GetCachedVideoLayerPreview(TPreviewCurFrameRec& Cache, TProjectSplicer* Editor, IStoryboard* TimeLine,
                                TPlayerVideoLayers* Players, int32_t Index, int64_t Position,
                                const std::function<void()>& Retry);
// Turns B by a metadata angle: 90 a quarter turn clockwise, 180 a half, 270 or -90 three quarters;
// any other angle leaves it.
void RotateByMetaAngle(TBitmap32& B, int32_t Angle);
