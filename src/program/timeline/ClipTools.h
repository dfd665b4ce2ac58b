// The modal clip tools the main window opens, one entry per tool. An empty entry means the tool's
// window is not there: its commands stay disabled. Each entry shows its window modally over the
// target it is given and answers the modal result (1 accepted, 2 cancelled); the window takes its
// own undo snapshot when it changes the target.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "engine/media/ConversionTypes.h"
#include "platform/base/Types.h"

class QWidget;
class IProjectHost;
class TLayerTrack;
class TPlxLayerPicture;
class TVideoItem;
class TVideoLayerTrack;
class THistorySPManager;

struct TClipTools {
  // Crop of a storyboard clip, previewed at PositionUs of its source; Ratio is the project's frame
  // ratio. The clip arrives with its crop record brought inside its picture.
  std::function<int32_t(TVideoItem& Clip, int64_t PositionUs, THistorySPManager& History, TPoint Ratio)> CropVideoItem;
  // Crop of an overlay video's track, previewed at PositionUs of its source, and of a picture layer's
  // track; both records arrive with their SrcSize set and brought inside it. The launcher takes the
  // undo step itself: History is handed over for a tool that wants to look at it.
  std::function<int32_t(TVideoLayerTrack& Track, int64_t PositionUs, THistorySPManager& History, TPoint Ratio,
                        int32_t MetaAngle)>
      CropVideoLayer;
  std::function<int32_t(TLayerTrack& Track, TPlxLayerPicture* Layer, THistorySPManager& History, TPoint Ratio)>
      CropPictureLayer;
  // Censorship of a storyboard clip: Areas and MaxKeyPoints tell what the clip has afterwards,
  // NoChange that nothing was changed.
  std::function<int32_t(TVideoItem& Clip, THistorySPManager& History, int32_t& Areas, int32_t& MaxKeyPoints,
                        bool& NoChange)>
      CensorshipVideoItem;
  // Censorship of an overlay video's track, previewed at PositionUs of its source (MetaAngle: the
  // turn its file asks for), and of a still picture layer's track; the window takes the overlay
  // layers' undo step itself.
  std::function<int32_t(TVideoLayerTrack& Track, int64_t PositionUs, int32_t MetaAngle, THistorySPManager& History,
                        int32_t& Areas, int32_t& MaxKeyPoints, bool& NoChange)>
      CensorshipVideoLayer;
  std::function<int32_t(TLayerTrack& Track, TPlxLayerPicture* Layer, THistorySPManager& History, int32_t& Areas,
                        int32_t& MaxKeyPoints, bool& NoChange)>
      CensorshipPictureLayer;
  // The trim window over a file, in µs, as TFormCutVideo::ShowModalEx takes it; Audio: a sound
  // track's trim.
  std::function<int32_t(bool Audio, const QString& Title, const QString& FileName, const TCropInfo& Crop,
                        int32_t AngleRotate, int64_t& CutBegin, int64_t& CutEnd, int64_t MaxDuration, bool Mute,
                        double FrameDuration)>
      CutVideo;
  // The photo display-time window (Duration in ms), its time box reaching at least Duration.
  std::function<int32_t(const QString& Title, const QString& FileName, const TCropInfo& Crop, int32_t AngleRotate,
                        int64_t& Duration, bool& ApplyAll)>
      CutPhoto;
  // The title display-time window over the title's document (Duration in ms), its time box reaching
  // at least Duration.
  std::function<int32_t(const QString& Title, const QString& TemplateData, int64_t& Duration, bool& ApplyAll)>
      CutTitles;
  // The pan-and-zoom editor of a video clip over the preset folder PathPresets (Orient 0 landscape,
  // 1 portrait); on acceptance it has written the motion into Clip's pan-and-zoom record. The
  // launcher takes the undo step.
  std::function<int32_t(TVideoItem& Clip, const QString& PathPresets, int32_t Orient, QWidget* Owner,
                        IProjectHost* Host)>
      PanZoomVideoItem;
  // The same for a photo, whose display time the editor also sets (through Host).
  std::function<int32_t(TVideoItem& Clip, const QString& PathPresets, int32_t Orient, QWidget* Owner,
                        IProjectHost* Host)>
      PanZoomPhotoItem;
  // The stand-alone video cutting and chroma-key tools, owned by Owner.
  std::function<int32_t(QWidget* Owner)> CuttingVideo;
  std::function<int32_t(QWidget* Owner)> Chromakey;
};
