// Files dragged from the file manager onto the window: while they hover, the timeline shows where
// they would land; dropped, pictures on the overlay lane become picture layers, videos on the
// video-layer lane picture-in-picture layers, sounds on the music or voice lane tracks, and anything
// else goes to the add-media queue at the marker.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "foundation/Consts.h"
#include "program/routines/LibMainFormFiles.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

bool HasLocalFiles(const QMimeData* Data) {
  if (!Data || !Data->hasUrls()) return false;
  for (const QUrl& U : Data->urls())
    if (U.isLocalFile()) return true;
  return false;
}

// The bottom of the time ruler: lanes scrolled above it are hidden behind it.
int32_t RulerBottom(const TTimeLineBlock& B) { return B.LayerTime ? B.LayerTime->Top + B.LayerTime->Height() : 0; }

// Y within the visible band of Lane, both ends included.
bool InLaneBand(const TTimeLineBlock& B, const TTimeLineLayer* Lane, int32_t Y) {
  return Lane && Y >= std::max(RulerBottom(B), Lane->Top) && Y <= Lane->Top + Lane->Height();
}

void DropLog(const QString& Text) {
  if (AppLog) AppLog->LogE(Text);
}

}  // namespace

// ---- Qt's drag events ----

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!HasLocalFiles(event->mimeData())) {
    event->ignore();
    return;
  }
  // Every drag of local files shows the copy cursor; what it holds only decides the feedback.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  ShellDragEnter(event->mimeData());
  ShellDragOver(event->position().toPoint());
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event) {
  if (!HasLocalFiles(event->mimeData())) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  ShellDragOver(event->position().toPoint());
}

void TMainForm::dragLeaveEvent(QDragLeaveEvent* event) {
  event->accept();
  ShellDragLeave();
}

void TMainForm::dropEvent(QDropEvent* event) {
  QStringList Names;
  for (const QUrl& U : event->mimeData()->urls())
    if (U.isLocalFile()) Names << U.toLocalFile();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  LastDropCursorPos = mapToGlobal(event->position().toPoint());
  ShellDropAt(Names, event->position().toPoint());
}

void TMainForm::ShellDropAt(const QStringList& Names, const QPoint& WindowPoint) {
  QPoint P;
  int32_t Moving = -1;
  if (TimeLineEx && TimeLineEx->TimeLineBlock) {
    TTimeLineBlock& B = *TimeLineEx->TimeLineBlock;
    for (TTimeLineLayer* Lane : {static_cast<TTimeLineLayer*>(B.LayerSlides.get()), static_cast<TTimeLineLayer*>(B.LayerMusic.get())})
      if (Lane) Lane->SetSelected(false);
    P = TimeLineEx->mapFrom(this, WindowPoint);
    // The place in the music or voice lane the marker showed, and the clip index it pointed at.
    TTimeLineLayerTracks* Lane = B.LayerRecords && B.MovingPos.Y >= B.LayerRecords->Top ? B.LayerRecords.get() : B.LayerMusic.get();
    if (Lane) DropTrackInfo = Lane->GetIndexTrackForMovingPos(false);
    Moving = TimeLineEx->StopMoving();
    if (B.LayerRecords) B.LayerRecords->DisablePaintSeparator = false;
  }
  // A question asked inside the drop would hold the file manager: the names are worked off later.
  if (!Names.isEmpty() && isEnabled())
    QTimer::singleShot(0, this, [this, Names, P, Moving] { ShellDrop(Names, P, Moving); });
}

// ---- The drag's feedback ----

void TMainForm::ShellDragEnter(const QMimeData* Data) {
  IsDragPhotosOrVideos = false;
  IsDragOnlyAudio = false;
  IsDragOnlyPhotos = false;
  if (!isEnabled() || StartWindowVisible()) return;
  try {
    QStringList Files, Projects, Media, Audio, Folders;
    GetDropFileNames(Data, Files);
    SplitDroppedFiles(Files, Projects, Media, Audio, Folders);
    if (Projects.isEmpty() && Media.isEmpty() && Audio.isEmpty() && Folders.isEmpty()) return;
    IsDragPhotosOrVideos = !Media.isEmpty() || !Folders.isEmpty();
    IsDragOnlyAudio = !IsDragPhotosOrVideos && !Audio.isEmpty();
    IsDragOnlyVideos = false;
    IsDragOnlyPhotos = false;
    if (Projects.isEmpty() && Audio.isEmpty() && Folders.isEmpty()) {
      IsDragOnlyVideos = true;
      IsDragOnlyPhotos = true;
      for (const QString& F : Media) {
        if (!FileExtInList(F, VideoExts)) IsDragOnlyVideos = false;
        if (!FileExtInList(F, PictureExts)) IsDragOnlyPhotos = false;
        if (!IsDragOnlyVideos && !IsDragOnlyPhotos) break;
      }
    }
    if (!TimeLineEx || !TimeLineEx->TimeLineBlock) return;
    TTimeLineBlock& B = *TimeLineEx->TimeLineBlock;
    if (IsDragOnlyAudio) {
      if (ProgramOptions.TimelineSelectTrack && B.LayerMusic) B.LayerMusic->SetSelected(true);
      for (TTimeLineLayerTracks* Lane : {B.LayerMusic.get(), B.LayerRecords.get()}) {
        if (!Lane) continue;
        Lane->ResetLastHitTestInfo();
        Lane->DisablePaintSeparator = false;
      }
      // The voice lane is brought into view.
      if (B.LayerRecords && B.LayerRecords->Top + B.LayerRecords->Height() > TimeLineEx->height() - 12 &&
          TimeLineEx->VertScrollBar) {
        TimeLineEx->VertScrollBar->SetPosition(TimeLineEx->VertScrollBar->Max());
        TimeLineEx->update();
      }
    } else if (ProgramOptions.TimelineSelectTrack && B.LayerSlides) {
      B.LayerSlides->SetSelected(true);
    }
  } catch (const std::exception& E) {
    DropLog(QStringLiteral("DragEnter Except: ") + QString::fromUtf8(E.what()));
  }
}

void TMainForm::ShellDragOver(const QPoint& Point) {
  if (!(IsDragPhotosOrVideos || IsDragOnlyAudio) || StartWindowVisible()) return;
  if (!TimeLineEx || !TimeLineEx->TimeLineBlock) return;
  TTimeLineEx& TL = *TimeLineEx;
  TTimeLineBlock& B = *TL.TimeLineBlock;
  const QPoint P = TL.mapFrom(this, Point);
  if (!TL.rect().contains(P)) {
    TL.StopMoving();
    if (B.LayerRecords) B.LayerRecords->DisablePaintSeparator = false;
    return;
  }
  if (IsDragPhotosOrVideos) {
    const bool Clips = TL.FrameList().Count() > 0;
    TMovingMode Mode = mmFrame;
    if (IsDragOnlyVideos && Clips && InLaneBand(B, B.LayerVideoLayers.get(), P.y()))
      Mode = mmFrameVideoLayer;
    else if (IsDragOnlyPhotos && Clips && InLaneBand(B, B.LayerLayers.get(), P.y()))
      Mode = mmNewLayer;
    TL.StartMoving(Mode, TPoint(P.x(), P.y()));
    return;
  }
  // Sounds: the marker of a track, the separator drawn in the lane it points into.
  TL.StartMoving(mmTrack, TPoint(P.x(), P.y()));
  if (TFormTimeLineMoving* Moving = FormTimeLineMovingIfAny()) {
    Q_UNUSED(Moving);
    FreeFormTimeLineMoving();
  }
  if (B.LayerMusic && B.LayerRecords) {
    const bool Voice = B.MovingPos.Y >= B.LayerRecords->Top;
    B.LayerRecords->DisablePaintSeparator = !Voice;
    B.LayerMusic->DisablePaintSeparator = Voice;
  }
}

void TMainForm::ShellDragLeave() {
  if ((IsDragPhotosOrVideos || IsDragOnlyAudio) && !StartWindowVisible() && TimeLineEx && TimeLineEx->TimeLineBlock) {
    TTimeLineBlock& B = *TimeLineEx->TimeLineBlock;
    if (B.LayerRecords) B.LayerRecords->DisablePaintSeparator = false;
    TimeLineEx->StopMoving();
    TimeLineEx->update();
  }
  IsDragPhotosOrVideos = false;
  IsDragOnlyAudio = false;
  IsDragOnlyPhotos = false;
  if (TimeLineEx && TimeLineEx->TimeLineBlock) {
    TTimeLineBlock& B = *TimeLineEx->TimeLineBlock;
    if (B.LayerSlides) B.LayerSlides->SetSelected(false);
    if (B.LayerMusic) B.LayerMusic->SetSelected(false);
  }
}

// ---- The drop ----

int32_t TMainForm::ShellDropZone(const QPoint& P) const {
  if (!TimeLineEx || !TimeLineEx->TimeLineBlock) return 6;
  const TTimeLineBlock& B = *TimeLineEx->TimeLineBlock;
  const bool Clips = TimeLineEx->FrameList().Count() > 0;
  if (IsDragOnlyVideos && Clips && InLaneBand(B, B.LayerVideoLayers.get(), P.y())) return 3;
  if (IsDragOnlyPhotos && Clips && InLaneBand(B, B.LayerLayers.get(), P.y())) return 4;
  if (IsDragOnlyAudio && B.LayerMusic && P.y() >= std::max(RulerBottom(B), B.LayerMusic->Top) &&
      P.y() - MouseDy <= TimeLineEx->height())
    return 5;
  return 6;
}

void TMainForm::ShellDrop(const QStringList& Names, const QPoint& P, int32_t MovingResult) {
  if (!isEnabled()) return;
  // Names that are files now go to the lanes; vanished names drop out here. Folders still reach the
  // queue, which adds their videos and pictures as every drop of a folder does.
  QStringList Files;
  bool Folders = false;
  for (const QString& N : Names) {
    const QFileInfo I(N);
    if (I.isFile())
      Files << N;
    else if (I.isDir())
      Folders = true;
  }
  if (Files.isEmpty() && !Folders) {
    IsDragPhotosOrVideos = false;
    IsDragOnlyAudio = false;
    return;
  }
  bool Queued = false;
  bool Hourglass = false;
  try {
    if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
    FrameProjectFilesStopVideo();
    FrameAudioRecordStop();
    if (StartWindowVisible()) {
      CloseStartWindow();
      setEnabled(false);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      Hourglass = true;
      if (TimerLoadVideo) TimerLoadVideo->Tag = 1;
    }
    DropClipIndex = MovingResult >= 0 ? MovingResult : (TimeLineEx ? TimeLineEx->FrameList().Count() : 0);
    TTimeLineEx* TL = TimeLineEx;
    // The cursor and the preview go to where the files landed.
    auto ShowAt = [&](int64_t t) {
      if (Editor) Editor->Modified = true;
      SpeedButtonsToolsTestEnable();
      TL->SetTimePosition(t);
      SetProgressBarPosition(t);
      SetVideoPosition(false, true);
      PlayerShow();
    };
    switch (ShellDropZone(P)) {
      case 3:
        TTrackingAPI::SendEvent(QStringLiteral("AddVideoInVideo"), QStringLiteral("Timeline"));
        AddFilesToVideoLayers(Files, TL->GetTimeForPosition(P.x()));
        break;
      case 4: {
        const int64_t t = TL->GetTimeForPosition(P.x());
        AddFilesToLayers(Files, t);
        ShowAt(t);
        break;
      }
      case 5: {
        TTimeLineBlock& B = *TL->TimeLineBlock;
        TL->StopMoving();
        const bool Music = InLaneBand(B, B.LayerMusic.get(), P.y());
        TTimeLineLayerTracks* Lane = Music ? B.LayerMusic.get() : B.LayerRecords.get();
        TTrackList& Tracks = Music ? TL->LayerMusic() : TL->LayerRecords();
        const int32_t Before = Tracks.Count();
        if (Lane) {
          Lane->UpdateVisibleTracks();
          DropTrackInfo = Lane->GetIndexTrackForPointPos(TPoint(P.x(), P.y()), false);
        }
        HistoryManager->AddRecord(hssrtOnlyTracks);
        HistoryManager->Lock();
        if (HistoryManager->ShowHintState() == 1) HistoryManager->SetShowHintState(0);
        try {
          const int64_t t = TL->GetTimeForPosition(P.x());
          B.MovingPos.X -= FPosition.x();
          AddMusic(Files, nullptr, Music, t);
          ShowAt(t);
        } catch (const std::exception& E) {
          DropLog(QStringLiteral("Drop on the sound lanes Except: ") + ExceptionMessage(E));
        } catch (...) {
          DropLog(QStringLiteral("Drop on the sound lanes Except"));
        }
        // Files that gave no track leave no step behind.
        if (Tracks.Count() == Before && HistoryManager->Locked()) HistoryManager->DelLastRecord();
        HistoryManager->Unlock();
        UndoRedoTestEnable();
        TL->StopMoving();
        break;
      }
      default:
        fAddFileMode = QStringLiteral("DragAndDrop");
        // Folders and project files keep going the way the window's other drops go.
        DropFiles(Names);
        Queued = true;
        break;
    }
  } catch (const std::exception& E) {
    DropLog(QStringLiteral("Drop Except: ") + ExceptionMessage(E));
  } catch (...) {
    DropLog(QStringLiteral("Drop Except"));
  }
  // Files that never reached the queue leave no insertion marker behind for the next add.
  if (!Queued) {
    IsDragPhotosOrVideos = false;
    IsDragOnlyAudio = false;
  }
  setEnabled(true);
  if (TimerLoadVideo) TimerLoadVideo->Tag = 0;
  if (Hourglass) QApplication::restoreOverrideCursor();
}
