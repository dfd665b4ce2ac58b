// The window's side of the stock-footage library: the Project menu's way in, footage joining as
// clips or overlay videos, the drag's feedback and drop, the play button over the still, and the
// first activation's installation of the shipped footage into the user's folders.
#include <QFileInfo>
#include <QScopeGuard>

#include "Dialogs/FrameAddFootages/FrameAddFootages.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "controls/DragWindow.h"
#include "controls/ImageEnMView.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/widgets/ExtCtrls.h"
#include "program/routines/LibMainFormFiles.h"
#include "program/window/Main.h"
#include "services/tracking/TrackingSDK.h"

// Brings stock footage into the project by double click, as clips or overlay videos, or by a drag
// over the timeline. A drag sets the window's drag flags, each move lets ShellDragOver place the
// marker, and the drop clears the flags and reports where the footage landed without adding
// anything itself. Separately, the first activation arms a timer that copies the shipped footage
// to the user's data folder.
TFrameAddFootages* TMainForm::FootageFrame() const {
  return FramePanelFilesNew ? FramePanelFilesNew->FFrameAddFootages : nullptr;
}

void TMainForm::MediaPanelAddFootages() {
  if (FramePanelFilesNew) FramePanelFilesNew->ButtonAddFootagesClick();
}

void TMainForm::AddFootageClips(TImageEnMView* Grid, bool Drop, int32_t Index) {
  if (!Grid) return;
  AddNewFile(Drop, Index, Grid);
}

void TMainForm::FootageAppendByDoubleClick(TImageEnMView* Grid) {
  // With the timer stopped, files waiting in the queue are not taken up in the middle of this add.
  if (TimerAddNewFiles) TimerAddNewFiles->SetEnabled(false);
  if (FFPlayers) FFPlayers->SeekLock = true;
  // The guard runs after the cursor has been moved, and also when adding throws, so SeekLock never
  // stays set and the preview is brought to the final position.
  const auto Finally = qScopeGuard([this] {
    if (FFPlayers) FFPlayers->SeekLock = false;
    SetVideoPosition(true, true);
  });
  try {
    AddFootageClips(Grid, false, -1);
    // The cursor goes to the last clip's start plus its transition.
    if (Editor && TimeLineEx && TimeLine->FrameList().Count() > 0) {
      const int32_t Last = TimeLine->FrameList().Count() - 1;
      if (TVideoItem* Clip = Editor->FrameItem(Last)) {
        // The clip's offset is in microseconds, the timeline in milliseconds: an offset of
        // 12500000 with a transition of 2000 puts the cursor at 14500, past the transition.
        const int64_t At = Clip->time_offset_us / 1000 + Clip->Transition.Duration;
        TimeLineEx->SetTimePosition(At);
        SetProgressBarPosition(At);
      }
    }
  } catch (...) {
    if (AppLog) AppLog->LogW(QStringLiteral("FootageAppendByDoubleClick Except"));
  }
}

void TMainForm::FootageAppendClip(const QString& File) {
  if (File.isEmpty() || !Editor) return;
  // The queue is emptied before and after, so that just this file is added and nothing is left for
  // the next add. Editor->Count() as the index puts it behind the last clip.
  NewFilesQueue.clear();
  EnqueueNewFile(0, 0, File);
  AddNewFiles(false, Editor->Count(), true);
  NewFilesQueue.clear();
}

void TMainForm::FootageAddVideoLayers(const QStringList& Files, int64_t StartMs) {
  if (Files.isEmpty() || !TimeLineEx) return;
  AddFilesToVideoLayers(Files, StartMs);
  TTrackingAPI::SendEvent(QStringLiteral("AddVideoLayer"), QStringLiteral("Footage"));
  if (Editor) Editor->Modified = true;
  SpeedButtonsToolsTestEnable();
  TimeLineEx->SetTimePosition(StartMs);
  SetProgressBarPosition(StartMs);
  SetVideoPosition(false, true);
  PlayerShow();
}

// ---- The drag ----

void TMainForm::FootageDragStart(const QImage& Picture, const QPoint& DragPoint, int32_t Dy) {
  // Footage is only video: the feedback shows clips, or an overlay video on its lane.
  IsDragPhotosOrVideos = true;
  // With this flag ShellDragOver offers the overlay lane under the pointer, provided the timeline
  // already has clips.
  IsDragOnlyVideos = true;
  IsDragOnlyPhotos = false;
  IsDragOnlyAudio = false;
  if (ProgramOptions.TimelineSelectTrack && TimeLineEx && TimeLineEx->TimeLineBlock && TimeLineEx->TimeLineBlock->LayerSlides)
    TimeLineEx->TimeLineBlock->LayerSlides->SetSelected(true);
  // The list is shared with the browser's drags; a leftover from one of them must not travel with
  // footage.
  FMediaDragFiles.clear();
  FMediaDragDy = Dy;
  StopPlayTytle();
  ShowMediaDragWindow(Picture, DragPoint, Dy);
  FootageDragMove(DragPoint);
}

void TMainForm::FootageDragMove(const QPoint& DragPoint) {
  if (!FormDrag) return;
  FormDrag->move(DragPoint.x(), DragPoint.y() - FMediaDragDy);
  ShellDragOver(mapFromGlobal(DragPoint));
}

// Returns 0 for a drop outside the timeline, 1 for the overlay lane with StartMs filled, 2 for the
// clips with Index filled. The output that does not belong to the zone is left untouched.
int32_t TMainForm::FootageDragDrop(const QPoint& DragPoint, int32_t Dx, int32_t Dy, int64_t& StartMs, int32_t& Index) {
  if (FormDrag) delete FormDrag.data();
  ShowMouseCursor();
  int32_t Zone = 0;
  TTimeLineEx* TL = TimeLineEx;
  if (TL && TL->TimeLineBlock) {
    TTimeLineBlock& B = *TL->TimeLineBlock;
    if (B.LayerSlides) B.LayerSlides->SetSelected(false);
    const QPoint D = TL->mapFromGlobal(DragPoint);
    // Dx and Dy widen the right and bottom edges: with a height of 300 and Dy of 20, a pointer at
    // 315 still counts as inside.
    const bool Inside = D.y() >= 0 && D.y() - Dy <= TL->height() && D.x() >= 0 && D.x() - Dx <= TL->width();
    if (Inside) {
      const int32_t Ruler = B.LayerTime ? B.LayerTime->Top + B.LayerTime->Height() : 0;
      const TTimeLineLayer* Lane = B.LayerVideoLayers.get();
      const bool OnLane = Lane && D.y() >= std::max(Ruler, Lane->Top) && D.y() <= Lane->Top + Lane->Height();
      if (OnLane && TL->FrameList().Count() > 0) {
        TL->StopMoving();
        StartMs = std::max<int64_t>(0, TL->GetTimeForPosition(D.x()));
        Zone = 1;
      } else {
        Index = TL->StopMoving();
        // A negative result means the marker pointed at no clip, so the footage goes to the end:
        // index 5 when there are 5 clips.
        if (Index < 0) Index = TL->FrameList().Count();
        Zone = 2;
      }
    }
    // This also ends the marker when the pointer was outside, where neither branch above has run.
    TL->StopMoving();
  }
  IsDragPhotosOrVideos = false;
  IsDragOnlyVideos = false;
  return Zone;
}

// ---- Installation ----

void TMainForm::FormActivate() {
  if (!FInstallFootages) return;
  // Cleared before the timer starts, so later activations do not start the copying again.
  FInstallFootages = false;
  if (!TimerInstallFootages) {
    TimerInstallFootages = new TTimer(this);
    TimerInstallFootages->SetInterval(100);
    TimerInstallFootages->OnTimer = [this](TObject*) { TimerInstallFootagesTimer(); };
  }
  TimerInstallFootages->SetEnabled(true);
}

void TMainForm::TimerInstallFootagesTimer() {
  // The timer would otherwise repeat every 100 ms; stopping it first makes this a single pass.
  if (TimerInstallFootages) TimerInstallFootages->SetEnabled(false);
  const QString Root = AppDataPath;
  if (Root.isEmpty()) return;
  try {
    CopyFootagesToAppData(Root);
    CopyOverlayVideosToAppData(Root);
  } catch (...) {
    if (AppLog) AppLog->LogW(QStringLiteral("TimerInstallFootagesTimer Except"));
  }
}
