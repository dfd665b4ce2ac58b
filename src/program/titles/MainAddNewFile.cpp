// The chosen items of a library browser added as clips in one undo step: title templates through the
// add-media queue's own title step, stock footage through its video step (a footage file still on
// the footage server fetched first; one that cannot be fetched ends the loop). Between items the
// window's events are served, and from three items on the progress window shows, whose Stop ends
// the loop.
#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

#include "program/window/Main.h"
#include "Dialogs/DlgProgress/DlgProgress.h"
#include "Dialogs/FrameAddFootages/FrameAddFootages.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "engine/project/AddMediaPreparer.h"
#include "services/tracking/TrackingSDK.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

void AddNewFileLog(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}

}  // namespace

// Takes the items from Browser or, given none, from the browser in view: ImageEnTitles on every
// page but 0, the footage browser on page 0 while its footages are showing. With Drop the clips go
// in one after another from Index on; without it a footage clip gets Editor->Count() as its place
// and a title gets -1.
void TMainForm::AddNewFile(bool Drop, int32_t Index, TImageEnMView* Browser) {
  if (!Editor || !TimeLineEx || !TimeLine || !HistoryManager) return;
  AddNewFileLog(QStringLiteral("AddNewFile Start"));
  TFrameAddFootages* Footages = FootageFrame();
  if (!Browser && ActivePageIndex() != 0) Browser = ImageEnTitles;
  if (!Browser && ActivePageIndex() == 0 && Footages && FramePanelFilesNew->Page() == TFramePanelFilesNew::pgFootages)
    Browser = Footages->ImageEnFootages;
  const bool Footage = Footages && Browser == Footages->ImageEnFootages;
  std::vector<int32_t> Items;
  if (Browser) {
    Items = Browser->MultiSelectedImages();
    if (Items.empty() && Browser->SelectedImage() >= 0) Items.push_back(Browser->SelectedImage());
  }
  const auto SavedSelect = TimeLineEx->OnSelectFrame();
  const auto SavedUnSelect = TimeLineEx->OnUnSelectFrame();
  // The loop selects frames as it goes; with the handlers detached those calls do not reach the
  // window's selection code. The guard below puts the saved ones back.
  TimeLineEx->SetOnSelectFrame(nullptr);
  TimeLineEx->SetOnUnSelectFrame(nullptr);
  ThumbnailThreadPause();
  PreparePLXUpdate();
  const int32_t OldCount = TimeLine->FrameList().Count();
  bool Snapshot = false;
  // The place of the next dropped clip. Three titles dropped at 4 go to 4, 5 and 6; Running ends
  // at 7, and Running - 1 is the clip to select.
  int32_t Running = Index;
  QString LastName;
  bool CursorSet = false;
  const bool TimerViewWas = TimerView && TimerView->Enabled();
  // Runs on every way out from here, the early return for an empty list included, so CursorSet and
  // Snapshot tell it which steps were really taken and have to be undone.
  const auto Finally = qScopeGuard([&] {
    if (CursorSet) QApplication::restoreOverrideCursor();
    ThumbnailThreadResume();
    PLXUpdated();
    UpdateStatusBar();
    UpdateProgressBar();
    FPlxPrevTime = -1;
    FPlxNextTime = -1;
    TimeLineEx->SetOnSelectFrame(SavedSelect);
    TimeLineEx->SetOnUnSelectFrame(SavedUnSelect);
    if (TimerView && TimerViewWas) TimerView->SetEnabled(true);
    PlayerShow();
    TimeLineEx->setEnabled(true);
    if (Snapshot) {
      // An unchanged clip count means nothing was added, so the undo record is dropped; otherwise
      // the user would get an undo step that changes nothing.
      if (TimeLine->FrameList().Count() == OldCount) HistoryManager->DelLastRecord();
      if (HistoryManager->ShowHintState() == 1) HistoryManager->SetShowHintState(0);
      HistoryManager->Unlock();
      UndoRedoTestEnable();
    }
    // AddQueuedTitle sets fAddTitle on success. One event goes out for the whole run, carrying the
    // name of the last title added.
    if (fAddTitle) {
      TTrackingAPI::SendEvent(QStringLiteral("NewAddTitle"), LastName + QStringLiteral(".acdt"), QStringLiteral("VideoTrack"));
      fAddTitle = false;
    }
    AddNewFileLog(QStringLiteral("AddNewFile End"));
  });
  if (Items.empty()) return;

  TLoadProgress Progress(Items.size() >= 3 ? this : nullptr, int32_t(Items.size()), true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CursorSet = true;
  if (TimerView) TimerView->SetEnabled(false);
  for (size_t j = 0; j < Items.size(); ++j) {
    if (Progress.Active()) {
      if (Progress.Step(int32_t(j))) break;
    } else {
      // Mouse and keyboard events are held back, so a click cannot start a second run or change
      // the selection in the middle of this one.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const int32_t i = Items[j];
    // Items was gathered before events were served, so each index is checked again against the
    // browser's present count.
    if (i < 0 || i >= Browser->ImageCount()) continue;
    const int32_t Tag = Browser->ImageTag(i);
    if (Tag != 0 && Tag != 3) continue;
    QString FootageFile;
    if (Footage) {
      // A footage file still on the server is fetched first; one still missing ends the run.
      FootageFile = Footages->ItemFootageFile(i);
      if (FootageFile.isEmpty()) break;
      if (!QFileInfo(FootageFile).isFile() && !Footages->DownloadFootagesFromSite(FootageFile)) break;
    }
    // The record is taken just before the first real attempt, so a run whose items were all
    // skipped, or whose first fetch failed, leaves the undo history alone. The lock then holds
    // until the guard, which keeps the clips in one step.
    if (!Snapshot) {
      Snapshot = true;
      HistoryManager->AddRecord(thssrtStandard);
      HistoryManager->Lock();
      if (HistoryManager->ShowHintState() == 1) HistoryManager->SetShowHintState(0);
    }
    if (Footage) {
      TNewFileRec Rec;
      Rec.Tag = 0;
      Rec.Number = i;
      Rec.FileName = FootageFile;
      TAddMediaJob Job;
      Job.Tag = 0;
      Job.FileName = FootageFile;
      AddMediaJobSizes(Job);
      std::unique_ptr<TAddMediaPrepared> Prepared = TAddMediaPreparer::Prepare(Job);
      int32_t Added = -1;
      TimeLineEx->LockPaint();
      {
        const auto Unlock = qScopeGuard([this] { TimeLineEx->UnlockPaint(); });
        Added = AddQueuedVideo(Rec, Prepared.get(), Drop, Drop ? std::max(Running, 0) : Editor->Count());
      }
      if (Added >= 0) {
        if (Drop) Running = Added + 1;
        // A short footage keeps room for its transitions.
        InitTimesOffset();
        if (TVideoItem* Clip = Editor->FrameItem(Added); Clip && Clip->PlayingDuration() < 4000) CorrectEffectDuration(Added);
      }
      if (Drop && TimeLine->FrameList().Count() > 0)
        TimeLineEx->SelectFrame(std::clamp(Running - 1, 0, TimeLine->FrameList().Count() - 1), false, true);
      TimeLineEx->Resize();
      continue;
    }
    TNewFileRec Rec;
    Rec.Tag = 2;
    Rec.Number = i;
    Rec.FileName = TitleQueueName(Browser, i);
    bool Added = false;
    TimeLineEx->LockPaint();
    {
      const auto Unlock = qScopeGuard([this] { TimeLineEx->UnlockPaint(); });
      if (OnAddMediaStep) OnAddMediaStep(Rec, false);
      Added = !Rec.FileName.isEmpty() && AddQueuedTitle(Rec, Drop, Drop ? std::max(Running, 0) : -1);
      if (OnAddMediaStep) OnAddMediaStep(Rec, true);
    }
    if (Added) {
      LastName = Browser->ImageBottomText(i);
      if (Drop) ++Running;
    }
    if (Drop && TimeLine->FrameList().Count() > 0) {
      // Running - 1 is the clip just dropped. When the first title fails at place 0 this gives -1,
      // which the clamp turns into frame 0.
      const int32_t Shown = std::clamp(Running - 1, 0, TimeLine->FrameList().Count() - 1);
      TimeLineEx->SelectFrame(Shown, false, true);
    }
    TimeLineEx->Resize();
  }
  InitTimesOffset();
  TimeLineEx->InvalidateComponent(true);
  TimeLineEx->Resize();
  if (QAction* Save = MenuItem(QStringLiteral("MenuItemFileSaveProject"))) Save->setEnabled(Editor->Count() > 0);
  Editor->UpdateFromTimeLine();
  Editor->Modified = true;
  if (TimeLine->FrameList().Count() > 0) {
    const int32_t Last = TimeLine->FrameList().Count() - 1;
    // The selection handlers are still detached here, so this call does not set them off;
    // SelectTimeLineFrame and LoadVideo are called directly after it.
    TimeLineEx->SelectFrame(Drop ? std::clamp(Running - 1, 0, Last) : Last, false, true);
  }
  SelectTimeLineFrame();
  LoadVideo();
}
