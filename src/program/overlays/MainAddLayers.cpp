// Pictures and videos added as overlay layers: one layer and one track per file from a given time,
// pictures in the overlay lane and videos in the video-layer lane, the whole call one undo step.
#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <exception>
#include <vector>

#include "program/window/Main.h"
#include "engine/media/MediaProbe.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "program/routines/LibMainForm.h"
#include "program/routines/LibMainFormWorker.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

int64_t TMainForm::GifLayersMemoryLimit = 800000000;

namespace {

void AddLayersLog(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

TPlxPage* AddLayersFirstPage(TPlxView* View) {
  return View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

// What the decoder learns of a file before it becomes a layer.
struct TVideoLayerProbe {
  bool Opened = false;
  bool HasVideo = false;
  int64_t Duration = 0;  // microseconds
  int32_t Audio = 0;
  int32_t Rotation = 0;
  TPoint Size;
};

TVideoLayerProbe ProbeVideoLayerFile(const QString& File) {
  TVideoLayerProbe R;
  if (!QFileInfo(File).isFile()) return R;
  TFFDecoder Decoder;
  if (!Decoder.LoadFile(File)) return R;
  R.Opened = true;
  R.HasVideo = Decoder.FirstVideoStreamIndex() >= 0;
  if (R.HasVideo) {
    const TVideoStreamInfo Info = Decoder.FirstVideoStreamInfo();
    R.Duration = Info.DurationScaled;
    if (R.Duration < 1) R.Duration = Decoder.FileStreamInfo().Duration;
    R.Duration = std::max<int64_t>(0, R.Duration);
    R.Audio = Decoder.AudioStreamCount();
    R.Rotation = ParseRotateMetadata(Decoder.FileInfoText());
    R.Size = TPoint(Info.Width, Info.Height);
  }
  Decoder.CloseFile();
  return R;
}

// An animated picture with at least two frames, counted by the reader from the file's blocks; a
// file the reader cannot count is taken as a still one.
bool IsAnimatedPicture(const QString& File) {
  QImageReader Reader(File);
  return Reader.canRead() && Reader.imageCount() >= 2;
}

// The picture reads as a picture of some size: a broken or truncated file would give an empty layer.
bool PictureReads(const QString& File) {
  TBitmap32 Probe;
  return LoadPictureToBitmap32(&Probe, File, 64, 64).isEmpty() && !Probe.Empty();
}

// The layer's height follows the picture's proportions when the layer itself could not read its size.
void FitLayerToPicture(TPlxLayerPicture* L, const QString& File) {
  const TPoint Size = L->Image()->LoadImageEnSize(File);
  if (Size.X != 0 && Size.Y != 0) return;
  QImageReader Reader(File);
  const QSize S = Reader.size();
  if (S.width() <= 0 || S.height() <= 0) return;
  const TFloatPoint Current = L->LocationSize();
  L->SetLocationSize(TFloatPoint(Current.X, Current.X / float(S.width()) * float(S.height())));
}

}  // namespace

void TMainForm::AddFilesToLayers(const QStringList& FileNames, int64_t StartTime) {
  AddFilesAsLayers(FileNames, StartTime, alkPictures);
}

void TMainForm::AddFilesToVideoLayers(const QStringList& FileNames, int64_t StartTime) {
  AddFilesAsLayers(FileNames, StartTime, alkVideos);
}

std::vector<TPlxLayerPicture*> TMainForm::AddFilesAsLayers(const QStringList& FileNames, int64_t StartTime,
                                                           TAddLayersKind Kind) {
  if (!HistoryManager || !PlxView()) return {};
  const bool Sticker = Kind == alkSticker;
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  ++FLayerVisibilityPauses;
  if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->Pause_();
  PreparePLXUpdate();
  HistoryManager->AddRecord(hssrtOnlyLayers);
  HistoryManager->Lock();
  if (Editor) Editor->Modified = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TPlxView* View = PlxView();
  std::vector<TPlxLayerPicture*> Made;
  // The video layers whose frame at their start was decoded while they were made.
  std::vector<TPlxLayerPicture*> Fresh;
  std::exception_ptr Failure;

  // A picture file as a layer, or none when it is skipped.
  auto AddPicture = [&](const QString& File) -> TPlxLayerPicture* {
    if (QFileInfo(File).suffix().toLower() == QLatin1String("gif") && CalcGifLayersMemory(View) > GifLayersMemoryLimit) {
      bool Animated = false;
      try {
        Animated = IsAnimatedPicture(File);
      } catch (...) {
      }
      if (Animated) {
        QString Text = TxtToolsCannotAddFileNoResources;
        MsgBox(Text.replace(QStringLiteral("%s"), QFileInfo(File).fileName()), MB_ICONINFORMATION);
        return nullptr;
      }
    }
    if (!PictureReads(File)) {
      AddLayersLog(QStringLiteral("AddFilesToLayers: the picture does not read, skipped: ") + File);
      return nullptr;
    }
    TPlxLayerPicture* L = NewPictureLayer(AddLayersFirstPage(View), File, false);
    if (!L) return nullptr;
    Made.push_back(L);
    L->BeginUpdate();
    try {
      // A sticker stretches freely unless it is animated.
      if (Sticker) {
        L->SetSticker(true);
        if (!L->Image()->AnimatedGIF()) L->SetProp(false);
      }
      FitLayerToPicture(L, File);
    } catch (...) {
      L->EndUpdate(0);
      throw;
    }
    L->EndUpdate(0);
    return L;
  };

  // A video file as a layer; pictures, files without a picture and files that do not open are
  // skipped. The length and the stream facts come from the probe, also while the preview plays.
  auto AddVideo = [&](const QString& File) -> TPlxLayerPicture* {
    if (IsPictureFile(File)) return nullptr;
    const TVideoLayerProbe Probe = ProbeVideoLayerFile(File);
    if (!Probe.Opened || !Probe.HasVideo) {
      if (!Probe.Opened) AddLayersLog(QStringLiteral("AddFilesToVideoLayers: the file does not open, skipped: ") + File);
      return nullptr;
    }
    TPlxLayerPicture* L = NewPictureLayer(AddLayersFirstPage(View), File, true);
    if (!L) return nullptr;
    Made.push_back(L);
    L->BeginUpdate();
    try {
      if (LoadNewVideoLayerFrame(L, TVLCropInfo(), QString())) Fresh.push_back(L);
      TPlxImage* Image = L->Image();
      {
        std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
        if (Image->VideoDuration() == 0) Image->SetVideoDuration(Probe.Duration);
        if (Image->VideoCutEnd() == 0) Image->SetVideoCutEnd(Probe.Duration);
        if (Image->VideoSize.X == 0 || Image->VideoSize.Y == 0) Image->VideoSize = Probe.Size;
        Image->AudioStreamCount = Probe.Audio;
        Image->MetaAngle = Probe.Rotation;
      }
      L->SetAngle(VideoLayerAngleFromClipTurn(Probe.Rotation, L->Angle()));
      FitLayerToPicture(L, File);
    } catch (...) {
      L->EndUpdate(2);
      throw;
    }
    L->EndUpdate(2);
    return L;
  };

  View->BeginUpdate();
  try {
    for (const QString& File : FileNames) {
      const bool Video = Kind == alkVideos || (Kind == alkUserFiles && !IsPictureFile(File));
      if (!(Video ? AddVideo(File) : AddPicture(File)) && !AddLayersFirstPage(View)) break;
    }
  } catch (...) {
    Failure = std::current_exception();
  }
  View->EndUpdate(0);
  PLXUpdated();
  QApplication::restoreOverrideCursor();
  try {
    // The release that keeps the active layer inside the frame; it gives back the extra level.
    if (PlxProjectView) {
      if (PlxProjectView->GetActiveLayer()) HistoryManager->Lock();
      PlxProjectViewMouseUp(nullptr, mbLeft, TShiftState(), 0, 0);
    }
    for (TPlxLayerPicture* L : Made) {
      TPlxImage* Image = L->Image();
      if (!Image->IsVideo()) {
        AddLayerTrackToInterval(L, StartTime, NewLayerEnd(L, StartTime, 7000), 0, 0, 1000, 1000);
        continue;
      }
      const int64_t Length = std::max<int64_t>(0, Image->VideoCutEnd() - Image->VideoCutBgn()) / 1000;
      if (auto* T = dynamic_cast<TVideoLayerTrack*>(
              AddLayerTrackToInterval(L, StartTime, NewLayerEnd(L, StartTime, Length), 0, 0, 1000, 1000))) {
        T->VideoFileName = Image->FileName();
        T->VideoMaxDuration = Image->VideoDuration();
        T->VideoCutBgn = Image->VideoCutBgn();
        T->VideoCutEnd = Image->VideoCutEnd();
        T->AudioStreamCount = Image->AudioStreamCount;
        UppadePreviewVideoLayer(L, T, std::find(Fresh.begin(), Fresh.end(), L) != Fresh.end());
      }
    }
    // The template with the layers' IDs, which their tracks gave them.
    SaveTemplate();
    UpdateLayerComponents();
    if (!Made.empty()) {
      FFPlayersSeekThread(StartTime * 1000, false, true);
      TPlxLayerPicture* Last = Made.back();
      Last->SetHitAlpha(false);
      try {
        View->SelectLayer(Last, false);
      } catch (...) {
      }
      // The pictures page's additions select the active layer's track, as a pick on the canvas
      // does: the canvas menu's copy and cut work on it. Drops and the overlay-video button leave
      // the selection to the clip the other pages work on.
      if ((Kind == alkSticker || Kind == alkUserFiles) && View->GetActiveLayer() == Last) SelectTrackOfLayer(Last);
    }
    if (TimeLineEx) {
      TimeLineEx->Resize();
      TimeLineEx->InvalidateComponent(false);
    }
  } catch (...) {
    if (!Failure) Failure = std::current_exception();
  }
  if (Made.empty() && HistoryManager->Locked()) HistoryManager->DelLastRecord();
  HistoryManager->Unlock();
  UndoRedoTestEnable();
  SpeedButtonsToolsTestEnable();
  --FLayerVisibilityPauses;
  if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->Resume_();
  // The catalogue's pictures are no media of the project.
  if (!Sticker)
    for (const QString& File : FileNames) AddMediaFile(File);
  if (Failure) std::rethrow_exception(Failure);
  return Made;
}
