// The add-media queue: files chosen, dropped or sent by other windows are queued and turned into
// clips one record per step, the whole run one undo step. Videos and pictures are prepared ahead by
// workers (TAddMediaPreparer), so a step never decodes; a step runs once its head is prepared.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <optional>

#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "Dialogs/FrameAddFootages/FrameAddFootages.h"
#include "program/routines/LibMainForm.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/AddMediaPreparer.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {
// Raised before use, so the first record gets 1. The queue and the preparer match records by
// serial instead of file name, so one file queued twice stays two records.
uint64_t LastQueueSerial = 0;

void LogAddMedia(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}

void LogAddMediaError(const QString& Text) {
  if (AppLog) AppLog->LogE(Text);
}

// E must hold an exception, since rethrowing a null pointer is undefined; the callers pass
// std::current_exception() from inside a catch. The rethrow recovers the type: a std::exception
// gives its what(), anything else falls through to the fixed text.
QString ExceptionText(std::exception_ptr E) {
  try {
    std::rethrow_exception(E);
  } catch (const std::exception& X) {
    return QString::fromUtf8(X.what());
  } catch (...) {
  }
  return QStringLiteral("unknown exception");
}

// Runs its action on every way out of a scope.
class TAtExit {
public:
  explicit TAtExit(std::function<void()> Action) : FAction(std::move(Action)) {}
  // A destructor is noexcept by default, so an exception leaving the action would end the program.
  // It is logged and dropped instead; what the action had left to do after the throw is not done.
  ~TAtExit() {
    try {
      FAction();
    } catch (...) {
      LogAddMediaError(QStringLiteral("AddNewFiles Except (clean-up)"));
    }
  }
  TAtExit(const TAtExit&) = delete;
  TAtExit& operator=(const TAtExit&) = delete;

private:
  std::function<void()> FAction;
};

// Either a ratio of 0:0 or the automatic flag is enough here, while ProjectRatioZeroAndAuto needs
// both. A project at 16:9 with the flag set is automatic here, already decided there, and fixed
// for FixedRatio, which looks at the numbers alone.
bool ProjectRatioAuto(const TProjectSplicer* Editor) {
  const TPoint R = Editor->Ratio();
  return (R.X == 0 && R.Y == 0) || Editor->AutoRatio();
}

bool ProjectRatioZeroAndAuto(const TProjectSplicer* Editor) {
  const TPoint R = Editor->Ratio();
  return R.X == 0 && R.Y == 0 && Editor->AutoRatio();
}

bool FixedRatio(const TProjectSplicer* Editor) { return Editor->Ratio().X > 0 && Editor->Ratio().Y > 0; }
}  // namespace

// The sides are taken as shown: a quarter turn swaps them, and a complete DAR replaces the second
// side. 1920x1080 with neither gives W 1920 and H 1080, which is 16:9; turned by 90 it gives 1080
// and 1920, fails the first four classes and meets 9:16. 1440x1080 with a DAR of 16:9 gives H 810
// and counts as 16:9 too.
QString TMainForm::AddMediaRatioClass(int32_t Width, int32_t Height, TPoint DAR, int32_t Angle) {
  const int32_t A = std::abs(Angle);
  const bool Both = DAR.X != 0 && DAR.Y != 0;
  int64_t W, H;
  if (A == 90 || A == 270) {
    W = Height;
    H = Both ? Round(double(W) / DAR.Y * DAR.X) : Width;
  } else {
    W = Width;
    H = Both ? Round(double(W) / DAR.X * DAR.Y) : Height;
  }
  struct TClass {
    int32_t A, B;
    const char* Name;
  };
  static const TClass Classes[] = {{16, 9, "16:9"}, {4, 3, "4:3"}, {1, 1, "1:1"}, {3, 4, "3:4"}, {9, 16, "9:16"}};
  for (const TClass& C : Classes) {
    const double E = C.A == C.B ? double(W) : double(Trunc(double(W) / C.A * C.B));
    // A class takes heights within 5 percent of its own, bounds included: for W 1920 the 16:9
    // class expects 1080 and accepts 1026 to 1134. The first match wins.
    if (Trunc(E * 0.95) <= H && H <= Trunc(E * 1.05)) return QString::fromLatin1(C.Name);
  }
  return QStringLiteral("Другие");
}

QString TMainForm::AddMediaLengthClass(int64_t DurationMs) {
  // Whole seconds are compared with the fraction cut off, so 30999 ms counts as 30 and stays in
  // the first class, while 31000 ms falls into the second.
  const int64_t S = Trunc(double(DurationMs) / 1000);
  if (S <= 30) return QStringLiteral("До 30 с");
  if (S <= 60) return QStringLiteral("До 1 мин.");
  if (S <= 300) return QStringLiteral("1-5 мин.");
  if (S <= 900) return QStringLiteral("5-15 мин.");
  if (S <= 1800) return QStringLiteral("15-30 мин.");
  if (S <= 3600) return QStringLiteral("30-60 мин.");
  if (S <= 7200) return QStringLiteral("1-2 часа");
  return QStringLiteral("более 2 часов");
}

// ---- Producers ----

void TMainForm::AddMediaJobSizes(TAddMediaJob& Job) const {
  // Without an editor or a timeline the job keeps the sizes it came with. Later steps call this
  // again to learn the sizes of now, which may differ from those at the time of queuing.
  if (Editor) {
    Job.ComposeSize = Editor->ComposeSize();
    Job.Ratio = Editor->Ratio();
  }
  if (TimeLine) {
    Job.FrameSize = TPoint(TimeLine->GetFrameWidth(), TimeLine->GetFrameHeight());
    Job.TileRatio = TPoint(TimeLine->StoryBoardRatioX(), TimeLine->StoryBoardRatioY());
  }
}

// Each producer calls this before it touches the timer or the queue; whatever exists already is
// kept, so repeated calls do no harm. The preparer reports a finished record by its serial to
// AddMediaPrepared.
void TMainForm::EnsureAddMediaQueue() {
  if (!TimerAddNewFiles) {
    TimerAddNewFiles = new TTimer(this);
    TimerAddNewFiles->SetInterval(100);
    TimerAddNewFiles->OnTimer = [this](TObject*) { TimerAddNewFilesTimer(); };
  }
  if (!FAddMediaPreparer)
    FAddMediaPreparer = std::make_unique<TAddMediaPreparer>(this, [this](uint64_t Serial) { AddMediaPrepared(Serial); });
}

// The record enters the queue before its job goes to the preparer, so a completion reported for it
// can be matched with the queue's head. Kinds the workers do not prepare are queued without a job
// and handled wholly in their step.
void TMainForm::EnqueueNewFile(int32_t Tag, int32_t Number, const QString& FileName) {
  EnsureAddMediaQueue();
  TNewFileRec Rec;
  Rec.Tag = Tag;
  Rec.Number = Number;
  Rec.FileName = FileName;
  Rec.Serial = ++LastQueueSerial;
  NewFilesQueue.push_back(Rec);
  if (TAddMediaPreparer::Prepares(Tag)) {
    TAddMediaJob Job;
    Job.Serial = Rec.Serial;
    Job.Tag = Tag;
    // A title record names its template by the title's name.
    Job.FileName = Tag == 2 ? QueuedTitleTemplateFile(FileName) : FileName;
    AddMediaJobSizes(Job);
    // The first step of a run makes the small preview when the window has none yet.
    Job.MiddleFrame = NewFilesQueue.size() == 1 && PreviewCurFrameRec && !PreviewCurFrameRec->FPreview;
    FAddMediaPreparer->Add(Job);
  }
  // Set as records are queued and not as steps remove them, so with two files queued together it
  // is still false when the second one's turn comes, and the hints for a single file stay off.
  ProgramOptions.AddOneFile = NewFilesQueue.size() == 1;
}

void TMainForm::AddFile(const QString& FileName, bool IsAudioRecord) {
  AddFiles(QStringList{FileName}, IsAudioRecord);
}

// The kind follows from the name: audio gets 5, or 6 for a voice record, a picture gets 1, and
// whatever is neither stays 0 and is tried as a video.
void TMainForm::AddFiles(const QStringList& FileNames, bool IsAudioRecord) {
  LastAddedFiles = FileNames;
  EnsureAddMediaQueue();
  try {
    // The timer is off until the whole list is queued, so the run starts with all its records
    // present.
    TimerAddNewFiles->SetEnabled(false);
    fAddMusicFiles = false;
    for (const QString& Name : FileNames) {
      int32_t Tag = 0;
      if (IsAudioFile(Name))
        Tag = IsAudioRecord ? 6 : 5;
      else if (IsPictureFile(Name))
        Tag = 1;
      EnqueueNewFile(Tag, 0, Name);
    }
    TimerAddNewFiles->SetEnabled(true);
  } catch (const std::exception& E) {
    LogAddMediaError(QStringLiteral("AddFiles Except: ") + QString::fromUtf8(E.what()));
    ShowMessageBox(QString(), MB_OK);
  }
}

// An empty name or a missing file is dropped without a message. The add mode is cleared so that a
// label left by the open dialog is not sent for this file.
void TMainForm::AddFileToProject(const QString& FileName) {
  if (FileName.isEmpty() || !QFileInfo::exists(FileName)) return;
  AddMediaFile(FileName);
  EnsureAddMediaQueue();
  TimerAddNewFiles->SetEnabled(false);
  EnqueueNewFile(0, 0, FileName);
  fAddFileMode.clear();
  TimerAddNewFiles->SetEnabled(true);
}


// ---- Pacing ----

bool TMainForm::AddMediaHeadReady() const {
  if (NewFilesQueue.empty()) return true;
  const TNewFileRec& Head = NewFilesQueue.front();
  // Other kinds have nothing to wait for, and without a preparer no completion would come to wake
  // a waiting queue.
  if (!TAddMediaPreparer::Prepares(Head.Tag) || !FAddMediaPreparer) return true;
  // A record the preparer does not know is prepared in place by the step.
  return FAddMediaPreparer->Ready(Head.Serial) || !FAddMediaPreparer->Pending(Head.Serial);
}

// Leaves one of two traces: a posted step, or the waiting flag, on which AddMediaPrepared calls
// this again once the head is done. A step that is already posted is not posted twice.
void TMainForm::AddMediaScheduleStep() {
  if (NewFilesQueue.empty() || FAddMediaStepPosted) return;
  if (!AddMediaHeadReady()) {
    FAddMediaWaiting = true;
    return;
  }
  FAddMediaWaiting = false;
  FAddMediaStepPosted = true;
  // The step runs from the event loop, so input and painting get a turn between two records. With
  // the form as context object, Qt drops the call if the form is gone by then. The flag falls
  // before the tick, because the tick may have to post the next step.
  QTimer::singleShot(0, this, [this] {
    FAddMediaStepPosted = false;
    TimerAddNewFilesTimer();
  });
}

// A completion matters just while the queue waits for this very record. During a step it is
// ignored, since the tick checks the next head itself when the step is over; for a record further
// back, its readiness is found when it becomes the head.
void TMainForm::AddMediaPrepared(uint64_t Serial) {
  if (FDestroyed || FAddMediaInStep || !FAddMediaWaiting || NewFilesQueue.empty()) return;
  if (NewFilesQueue.front().Serial != Serial) return;
  AddMediaScheduleStep();
}

// ---- The tick ----

void TMainForm::TimerAddNewFilesTimer() {
  // The timer acts as a one-shot start of a run; the steps after the first are posted by
  // AddMediaScheduleStep and do not wait for its interval.
  if (TimerAddNewFiles) TimerAddNewFiles->SetEnabled(false);
  // A tick inside a step (a message box's loop) does nothing: the step schedules the next one.
  if (FAddMediaInStep || FDestroyed) return;
  if (!NewFilesQueue.empty() && !AddMediaHeadReady()) {
    FAddMediaWaiting = true;
    return;
  }
  FAddMediaWaiting = false;
  try {
    if (PlxProjectView)
      if (TPlxView* View = PlxProjectView->View(); View && View->GetActiveLayerCount() > 0) View->UnSelectLayer(true);
    DetachFrameSelectEvents();
    // Dropped files land side by side because the index moves on with each step: three files
    // dropped at 4 are added at 4, 5 and 6.
    if (IsDragPhotosOrVideos || IsDragOnlyAudio) {
      AddNewFiles(true, DropClipIndex, true);
      ++DropClipIndex;
    } else {
      AddNewFiles(false, int32_t(NewFilesQueue.size()) + 1, true);
    }
  } catch (...) {
    LogAddMediaError(QStringLiteral("TimerAddNewFilesTimer Except: ") + ExceptionText(std::current_exception()));
  }
  // While records remain, the drag flags, the disabled timeline and the detached select events
  // stay as they are for the next step. A step that threw comes through here as well, so one bad
  // file does not end the run.
  if (!NewFilesQueue.empty()) {
    AddMediaScheduleStep();
    return;
  }
  IsDragPhotosOrVideos = false;
  IsDragOnlyAudio = false;
  try {
    if (TimeLineEx) TimeLineEx->setEnabled(true);
    // Tiles the run composed at the sizes of now are kept.
    if (Editor && ProjectRatioAuto(Editor)) SetAutoRatio(true);
  } catch (...) {
    LogAddMediaError(QStringLiteral("TimerAddNewFilesTimer Except: ") + ExceptionText(std::current_exception()));
  }
  AttachFrameSelectEvents();
}

// Each tick calls this, but the flag lets the first one through alone. A second pass would save
// the null handlers set here over the real ones, and AttachFrameSelectEvents would then have
// nothing to give back.
void TMainForm::DetachFrameSelectEvents() {
  if (!TimeLineEx || FSelectEventsDetached) return;
  FSavedOnSelectFrame = TimeLineEx->OnSelectFrame();
  FSavedOnUnSelectFrame = TimeLineEx->OnUnSelectFrame();
  TimeLineEx->SetOnSelectFrame(nullptr);
  TimeLineEx->SetOnUnSelectFrame(nullptr);
  FSelectEventsDetached = true;
}

void TMainForm::AttachFrameSelectEvents() {
  if (!TimeLineEx || !FSelectEventsDetached) return;
  TimeLineEx->SetOnSelectFrame(FSavedOnSelectFrame);
  TimeLineEx->SetOnUnSelectFrame(FSavedOnUnSelectFrame);
  FSelectEventsDetached = false;
}

// ---- The run's undo step ----

void TMainForm::AddMediaOpenRun() {
  // The timer's Tag marks the run: 0 for none, 1 for open. Each step calls this, and the first one
  // opens the run and notes the counts that AddMediaCloseRun compares.
  if (!TimerAddNewFiles || TimerAddNewFiles->Tag != 0) return;
  if (TimeLine) {
    FOldFrameListCount = TimeLine->FrameList().Count();
    FOldMusicListCount = TimeLine->LayerMusic().Count();
    FOldRecordListCount = TimeLine->LayerRecords().Count();
  }
  if (HistoryManager) {
    // The record is taken before the first clip is added, so undo leads back to the state before
    // the run. The lock then holds over all steps until AddMediaCloseRun.
    HistoryManager->AddRecord(thssrtStandard);
    HistoryManager->Lock();
    if (HistoryManager->ShowHintState() == 1) HistoryManager->SetShowHintState(0);
  }
  TimerAddNewFiles->Tag = 1;
  // Balanced by the decrement in AddMediaCloseRun; the Tag test in both methods keeps the two in
  // pairs.
  ++FEditRunsOpen;
}

// Does nothing when no run is open, so AddMediaCancel may call it at any time.
void TMainForm::AddMediaCloseRun() {
  if (!TimerAddNewFiles || TimerAddNewFiles->Tag != 1) return;
  TimerAddNewFiles->Tag = 0;
  --FEditRunsOpen;
  if (HistoryManager) {
    if (HistoryManager->ShowHintState() == 1) HistoryManager->SetShowHintState(0);
    // When the numbers of clips, music tracks and voice records are all as before, for example
    // because each file was refused, the run's record is dropped and no empty undo step remains.
    const bool Unchanged = !TimeLine || (TimeLine->FrameList().Count() == FOldFrameListCount &&
                                         TimeLine->LayerMusic().Count() == FOldMusicListCount &&
                                         TimeLine->LayerRecords().Count() == FOldRecordListCount);
    if (Unchanged) HistoryManager->DelLastRecord();
    HistoryManager->Unlock();
  }
  UndoRedoTestEnable();
}

// Ends a run midway: what was added so far stays, under the run's undo step, and what is still
// queued is dropped. The workers are shut down first, and the select handlers come back last.
void TMainForm::AddMediaCancel() {
  if (FAddMediaPreparer) FAddMediaPreparer->Shutdown();
  if (TimerAddNewFiles) TimerAddNewFiles->SetEnabled(false);
  NewFilesQueue.clear();
  FAddMediaWaiting = false;
  AddMediaCloseRun();
  StoryboardBatchEdit = false;
  IsDragPhotosOrVideos = false;
  IsDragOnlyAudio = false;
  FFirstAddFrameIndex = -1;
  fAddFileMode.clear();
  AttachFrameSelectEvents();
}

// ---- One step ----

void TMainForm::AddNewFiles(bool Drop, int32_t Index, bool Update) {
  if (NewFilesQueue.empty() || !Editor || !TimeLineEx) return;
  EnsureAddMediaQueue();
  LogAddMedia(QStringLiteral("AddNewFiles Start"));
  // A negative index means behind the last clip.
  if (Index < 0) Index = Editor->Count();
  QElapsedTimer StepClock;
  StepClock.start();
  // The former value is put back at the end, so a step called inside another one does not clear
  // the mark of the outer step.
  const bool WasInStep = FAddMediaInStep;
  FAddMediaInStep = true;
  StoryboardBatchEdit = true;
  ThumbnailThreadPause();
  PreparePLXUpdate();
  // A copy, not a reference: a message box during the step runs an event loop in which files may
  // be queued or the run cancelled, and a reference into the vector would then dangle.
  const TNewFileRec Head = NewFilesQueue.front();
  bool HeadRemoved = false;
  // Called on the normal way and again by the handler, so it works once. The serial is compared
  // because the queue may have been emptied meanwhile, and another record at the front must not be
  // erased in place of this one.
  auto RemoveHead = [&] {
    if (HeadRemoved) return;
    HeadRemoved = true;
    if (!NewFilesQueue.empty() && NewFilesQueue.front().Serial == Head.Serial) NewFilesQueue.erase(NewFilesQueue.begin());
    if (FAddMediaPreparer) FAddMediaPreparer->Remove(Head.Serial);
  };
  bool CursorSet = false;
  auto RestoreCursor = [&] {
    if (CursorSet) QApplication::restoreOverrideCursor();
    CursorSet = false;
  };
  // Declared after the objects its action uses, so it is destroyed before them, and outside the
  // try, so it runs after the handler too. The batch mark stays set while records remain, which
  // makes the steps of a run one batch.
  TAtExit Finally([&] {
    // Step 16, whatever happened before.
    RestoreCursor();
    ThumbnailThreadResume();
    PLXUpdated();
    UpdateVolumeMapMaxDuration();
    if (NewFilesQueue.empty()) StoryboardBatchEdit = false;
    FAddMediaInStep = WasInStep;
    SpeedButtonsToolsTestEnable();
    const int64_t StepNs = StepClock.nsecsElapsed();
    FAddStepLongestNs = std::max(FAddStepLongestNs, StepNs);
    LogAddMedia(QStringLiteral("AddNewFiles End (%1 ms)").arg(StepNs / 1000000));
  });
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CursorSet = true;
    AddMediaOpenRun();
    TimeLineEx->LockPaint();
    int32_t VideoAdded = -1;
    FHintVideoLayersAsked = false;
    std::unique_ptr<TAddMediaPrepared> Prepared;
    {
      // Painting is unlocked when this block ends, by a throw as well, so the repaint in the
      // handler below comes after the unlock.
      TAtExit Unlock([this] { TimeLineEx->UnlockPaint(); });
      // A title's step takes its own prepared record.
      if (TAddMediaPreparer::Prepares(Head.Tag) && Head.Tag != 2) {
        Prepared = FAddMediaPreparer->Take(Head.Serial);
        if (!Prepared) {
          // Not given to the workers (or still with them): prepared here.
          FAddMediaPreparer->Remove(Head.Serial);
          TAddMediaJob Job;
          Job.Serial = Head.Serial;
          Job.Tag = Head.Tag;
          Job.FileName = Head.FileName;
          AddMediaJobSizes(Job);
          Prepared = TAddMediaPreparer::Prepare(Job);
        }
        // A failed preparation leaves through the handler, which logs it and removes the record,
        // so the next file gets its turn.
        if (Prepared->Failed) throw Exception(QStringLiteral("preparing \"%1\": %2").arg(Head.FileName, Prepared->Error));
      }
      if (OnAddMediaStep) OnAddMediaStep(Head, false);
      switch (Head.Tag) {
        case 0:
        case 10: VideoAdded = AddQueuedVideo(Head, Prepared.get(), Drop, Index); break;
        case 1:
        case 11: AddQueuedPicture(Head, Prepared.get(), Drop, Index); break;
        case 5:
        case 6: AddQueuedAudio(Head, Update); break;
        case 2: AddQueuedTitle(Head, Drop, Index); break;
        default: break;
      }
      if (OnAddMediaStep) OnAddMediaStep(Head, true);
    }
    if (Update) TimeLineEx->InvalidateComponent();
    FPlxPrevTime = -1;
    FPlxNextTime = -1;
    // The record goes before the tests below, which read an empty queue as the end of the run.
    RemoveHead();
    // A video clip added to an automatic ratio decides it only as the first video of the storyboard;
    // behind it, the decision would come out the same and only make every picture again.
    if (Editor->Ratio() == TPoint(0, 0) || (Editor->AutoRatio() && FFirstAddFrameIndex == 0 && VideoAdded >= 0 &&
                                            Editor->GetFirstVideoIndex() == VideoAdded))
      SetAutoRatio();
    // Records behind are prepared at the sizes this step left (the first clip may choose the ratio).
    if (!NewFilesQueue.empty()) {
      TAddMediaJob Sizes;
      AddMediaJobSizes(Sizes);
      FAddMediaPreparer->Resize(Sizes);
    }
    if (NewFilesQueue.empty()) {
      fAddFileMode.clear();
      if (fAddMusicFiles) {
        TTrackingAPI::SendEvent(QStringLiteral("AddMusic"), QStringLiteral("File"));
        fAddMusicFiles = false;
      }
      if (fAddTitle) {
        TTrackingAPI::SendEvent(QStringLiteral("NewAddTitle"),
                                Head.Tag == 2 ? QFileInfo(Head.FileName).fileName() : QString(),
                                QStringLiteral("VideoTrack"));
        fAddTitle = false;
      }
      InitTimesOffset();
      UpdateStatusBar();
      UpdateProgressBar();
    }
    RestoreCursor();
    if (Update) TimeLineEx->InvalidateComponent(true);
    if (TimeLineEx->isEnabled() && TimeLineEx->isVisible()) TimeLineEx->setFocus();
    // The last step closes the run itself. If this throws, the handler below does not end the run
    // again, because the Tag is back at 0 by then.
    if (NewFilesQueue.empty()) AddMediaEndRun(Update);

    // Step 15, after every step.
    // The timeline lays itself out again (what a pixel wider and back would make it do, without
    // twice making its drawing buffer anew).
    TimeLineEx->Resize();
    if (QAction* Save = MenuItem(QStringLiteral("MenuItemFileSaveProject"))) Save->setEnabled(Editor->Count() > 0);
    Editor->UpdateFromTimeLine();
    Editor->Modified = true;
    // Makes the small preview while the window has none, from the selected clip or else the one at
    // the current position. A picture is asked for at position 0, a video at the middle of its
    // cut, the frame that EnqueueNewFile had a worker decode for the first record.
    if (Editor->Count() > 0 && PreviewCurFrameRec && !PreviewCurFrameRec->FPreview) {
      int32_t I = TimeLine->FrameIndex();
      if (I < 0) I = GetFrameIndexToCurrentPos();
      if (I >= 0)
        if (TVideoItem* Clip = Editor->FrameItem(I)) {
          int64_t Position = 0;
          if (auto* V = dynamic_cast<TVideoItemFile*>(Clip)) Position = TAddMediaPreparer::MiddleOfCut(*V);
          // The frame a worker decoded ahead for this preview, when it is the one asked for.
          std::optional<TProjectLoadCacheScope> Ahead;
          // The scope is held in an optional declared outside this test, so it is still in force
          // during the call below.
          if (Prepared && Prepared->Frames) Ahead.emplace(*Prepared->Frames);
          GetCachedMiniPreview(*PreviewCurFrameRec, Editor, I, Position);
        }
    }
    if (Editor->Count() > 0 && TimerHintVideoLayers) TimerHintVideoLayers->SetEnabled(FHintVideoLayersAsked);
  } catch (...) {
    // The record leaves the queue on every way out, so no step retries it; an emptied queue ends
    // the run and closes its undo step.
    LogAddMediaError(QStringLiteral("AddNewFiles Except: ") + ExceptionText(std::current_exception()));
    RemoveHead();
    RestoreCursor();
    try {
      if (Update) TimeLineEx->InvalidateComponent(true);
      // The Tag is still 1 when the failure came before the run was ended; then it is ended here,
      // or its undo step would stay open and the history locked.
      if (NewFilesQueue.empty() && TimerAddNewFiles->Tag == 1) AddMediaEndRun(Update);
    } catch (...) {
      LogAddMediaError(QStringLiteral("AddNewFiles Except: ") + ExceptionText(std::current_exception()));
    }
  }
}

// Needs an open run, since it relies on the counts noted by AddMediaOpenRun. It settles the view,
// the selection and the hints once for all added files, then closes the run.
void TMainForm::AddMediaEndRun(bool Update) {
  // A failure is kept until AddMediaCloseRun has unlocked the history, and is thrown on to the
  // step after that.
  std::exception_ptr Failure;
  try {
    if (Update) TimeLine->DeselectLayers(-1);
    StoryboardBatchEdit = false;
    FPlxPrevTime = -1;
    FPlxNextTime = -1;
    const int32_t Count = TimeLine->FrameList().Count();
    // Clips added to an empty project: the view fits the whole project.
    if (FOldFrameListCount == 0 && Count > 0 && Editor) TimeLine->SetScaleToDuration(Editor->GetProjectDuration());
    TimeLineEx->Resize();
    // The one-time hints: the cutting hint once there are clips, else the text-titles hint while the
    // titles page shows its text styles over a project without overlay layers.
    if (Count > 0 && TimerCuttingHint && TimerCuttingHint->Tag == 0) {
      TimerCuttingHintTimer();
    } else if (Count > 0 && ActivePageIndex() == 1 && TimeLine->LayerLayers().Count() == 0 && TimerTextTitlesHint &&
               TimerTextTitlesHint->Tag == 0) {
      const QWidget* TitlesType = findChild<QWidget*>(QStringLiteral("PanelTitlesType"));
      if (TitlesType && TitlesType->property("Tag").toInt() == 1) TimerTextTitlesHint->SetEnabled(true);
    }
    if (Update && Count > 0) {
      // The landed SelectFrame deselects past the clips: the index is clamped first. After the
      // cutting hint was shown the run shows the first clip, else the last.
      int32_t Select = Count - 1;
      // A known first index decides before the cutting hint does. With 5 clips in the project and
      // 3 files added from the dialog it is 5, the first new clip; if all three were refused,
      // Count is still 5 and the index is clamped to 4.
      if (FFirstAddFrameIndex >= 0) {
        if (TimerCuttingHint) TimerCuttingHint->Tag = 1;
        Select = std::min(FFirstAddFrameIndex, Count - 1);
      } else if (TimerCuttingHint && TimerCuttingHint->Tag == 2) {
        TimerCuttingHint->Tag = 1;
        Select = 0;
      }
      TimeLine->SelectFrame(Select, false, true);
      TimeLineEx->ScrollToFrame(Select);
      SelectTimeLineFrame();
    }
    if (FFPlayers) FFPlayers->SeekLock = true;
    PlxProjectViewRealign();
    if (FFPlayers) FFPlayers->SeekLock = false;
    if (Update) {
      ++FAddRunPreviewLoads;
      // The load still ends before the run does.
      LoadVideoAway();
    }
    FUpdatePosition = true;
    FFirstAddFrameIndex = -1;
  } catch (...) {
    Failure = std::current_exception();
  }
  AddMediaCloseRun();
  if (PanelContainerOptions && PanelContainerOptions->isVisible()) FormOptionsRefrOptions();
  // On a failure the hints and the preview reset below are left out.
  if (Failure) std::rethrow_exception(Failure);
  // These flags were raised by AddQueuedVideo or AddQueuedPicture. When both are set, the stretch
  // hint goes first and the pan and zoom hint is not started.
  if (ProgramOptions.HintStretchInFrame) {
    if (TimerHintStretchInFrame) TimerHintStretchInFrame->SetEnabled(true);
  } else if (ProgramOptions.HintPanZoomFlag) {
    if (TimerHintPanZoom) TimerHintPanZoom->SetEnabled(true);
  }
  // No clip has the index -1, so the next comparison with the preview's current frame finds no
  // match.
  if (PreviewCurFrameRec) {
    PreviewCurFrameRec->FIndex = -1;
    PreviewCurFrameRec->FPTS = -1;
  }
}

// ---- The kinds: videos and pictures ----

QString TMainForm::RefusedFileText(const QString& Message, const QString& FileName) {
  return Message + QStringLiteral("\n\n") + QFileInfo(FileName).fileName();
}

// Answers the index of the new clip, or -1 when the file was refused. It takes the item out of
// Prepared, which must be there whenever an item is, so the code below the first test reads
// Prepared without asking.
int32_t TMainForm::AddQueuedVideo(const TNewFileRec& Rec, TAddMediaPrepared* Prepared, bool Drop, int32_t Index) {
  std::unique_ptr<TVideoItemFile> Item = Prepared ? std::move(Prepared->Video) : nullptr;
  if (!Item) {
    ShowMessageBox(RefusedFileText(TxtMessageCannotAddVideo, Rec.FileName), MB_OK | MB_ICONINFORMATION);
    return -1;
  }
  if (Item->isFootage()) {
    TTrackingAPI::SendEvent(QStringLiteral("AddFootage"), QFileInfo(Rec.FileName).completeBaseName());
    if (TFrameAddFootages* Footage = FootageFrame()) Footage->SetFootageStatus(fstAddToProject);
  } else if (!fAddFileMode.isEmpty()) {
    TTrackingAPI::SendEvent(QStringLiteral("AddMainVideo"), fAddFileMode,
                            AddMediaRatioClass(Item->OrigSize.X, Item->OrigSize.Y, Item->OrigDARInfo,
                                               Item->MetaInfo.AngleRotate),
                            AddMediaLengthClass(Item->Duration));
  }
  const int32_t Angle = Prepared->Angle;
  const int32_t Width = Item->OrigSize.X, Height = Item->OrigSize.Y;
  const bool Empty = TimeLine->FrameList().Count() == 0;
  // The first clip, or the first video while the ratio is undecided, sets the project's size.
  // 1920x1080 turned by 90 in an undecided project gives 1080x1920. With a fixed ratio of 16:9 the
  // height follows from the width: 1360 gives 765, made even as 766.
  if ((Empty || ProjectRatioZeroAndAuto(Editor)) && Width > 0 && Height > 0) {
    const bool Swap = ProjectRatioZeroAndAuto(Editor) && (Angle == -90 || Angle == 90 || Angle == 270);
    int32_t W = Swap ? Height : Width;
    int32_t H = Swap ? Width : Height;
    if (FixedRatio(Editor)) H = int32_t(Round(double(W) / Editor->Ratio().X * Editor->Ratio().Y));
    if (H % 2 != 0) ++H;
    SetVideoWidth(W);
    SetVideoHeigth(H);
    // From here on the ratio is no longer 0:0, so the next video of the run does not enter this
    // block on that ground.
    if (ProjectRatioZeroAndAuto(Editor)) Editor->SetRatio(TPoint(W, H));
  }
  if (Empty) TimeLine->SetScaleToDuration(Item->Duration);
  // A video without a size is refused, and so is a very short one: a FileDuration of 19999 fails
  // the test and 20000 passes.
  if (Width < 1 || Height < 1 || Item->FileDuration() / 1000 < 20) {
    if (Item->VideoStreamCount() == 0)
      ShowMessageBox(QString(TxtMessageCannotAddFileNoVideoStream).replace(QStringLiteral("%s"), QFileInfo(Rec.FileName).fileName()),
                     MB_OK | MB_ICONINFORMATION);
    else
      ShowMessageBox(RefusedFileText(TxtMessageCannotAddVideo, Rec.FileName), MB_OK | MB_ICONINFORMATION);
    return -1;
  }
  UpdateStoryboardTiles();
  // Kept from the first clip added in the run, unless the open dialog has set it already;
  // AddMediaEndRun selects by it and then sets it back to -1.
  if (FFirstAddFrameIndex < 0) FFirstAddFrameIndex = Index;
  // Taken now because the item is moved away in the next line and the ratio is still needed for
  // the hints.
  const TPoint Own(Width, Height);
  const int32_t Added = Editor->AddItem(std::move(Item), Drop, true, Index, true, nullptr, &Prepared->Composed);
  if (Added < 0) return -1;
  TProgramOptions& O = ProgramOptions;
  // At most one hint is raised for a video, in this order. The one for pan and zoom counts videos
  // added alone and is raised from the third on; AddQueuedPicture does it from the second picture.
  if (RunsCountThisVersion >= 2 && O.FormHintVideoLayers) {
    FHintVideoLayersAsked = true;
  } else if (O.FormHintStretchInFrame && !SameRatio(GetEditorRatio(), Own, 5)) {
    O.HintStretchInFrame = true;
  } else if (O.FormHintPanZoomVideo && O.AddOneFile) {
    ++O.HintPanZoomVideoCnt;
    O.HintPanZoomFlag = O.HintPanZoomVideoCnt >= 3;
  }
  return Added;
}

void TMainForm::AddQueuedPicture(const TNewFileRec& Rec, TAddMediaPrepared* Prepared, bool Drop, int32_t Index) {
  LogAddMedia(QStringLiteral("AddNewFiles 1, 11: TVideoItemPhoto.Create"));
  // An empty bitmap or a fresh item takes the place of what was not prepared, so the code can go
  // on to the size test below, which refuses the file.
  std::unique_ptr<TBitmap32> Picture =
      Prepared && Prepared->Picture ? std::move(Prepared->Picture) : std::make_unique<TBitmap32>();
  std::unique_ptr<TVideoItemPhoto> Item =
      Prepared && Prepared->Photo ? std::move(Prepared->Photo) : std::make_unique<TVideoItemPhoto>();
  LogAddMedia(QStringLiteral("AddNewFiles 1, 11: TVideoItemPhoto.Create Ok"));
  Item->PhotoFile = Rec.FileName;
  // A missing or unreadable picture has no size: it is refused before anything divides by it.
  if (Picture->Empty() || !Prepared || Prepared->PhotoSize.X < 1 || Prepared->PhotoSize.Y < 1) {
    ShowMessageBox(RefusedFileText(TxtMessageCannotAddImage, Rec.FileName), MB_OK | MB_ICONINFORMATION);
    LogAddMedia(QStringLiteral("AddNewFiles 1, 11 Pnt2"));
    return;
  }
  Item->PhotoSize = Prepared->PhotoSize;
  Item->OrigSize = Item->PhotoSize;
  LogAddMedia(QStringLiteral("AddNewFiles 1, 11 Pnt2"));
  if (!fAddFileMode.isEmpty()) TTrackingAPI::SendEvent(QStringLiteral("AddMainPhoto"));
  const bool Empty = TimeLine->FrameList().Count() == 0;
  // The first clip of a project sets a width of 720 and a height from the picture's shape:
  // 4000x3000 gives 540. A fixed ratio goes before the shape: 16:9 gives 405, made even as 406.
  if (Empty) {
    const TPoint& P = Item->PhotoSize;
    int32_t H = int32_t(Round(720.0 / (double(P.X) / double(P.Y))));
    if (FixedRatio(Editor)) H = int32_t(Round(720.0 / Editor->Ratio().X * Editor->Ratio().Y));
    if (H % 2 != 0) ++H;
    SetVideoWidth(720);
    SetVideoHeigth(H);
  }
  UpdateStoryboardTiles();
  if (Empty) TimeLine->SetScaleToDuration(Item->Duration);
  if (FFirstAddFrameIndex < 0) FFirstAddFrameIndex = Index;
  const TPoint Own = Item->PhotoSize;
  // The tile a worker composed ahead serves while the storyboard's ratio is still the one it was
  // composed for; otherwise the picture is composed here.
  TAddMediaJob Now;
  // An earlier step of the run may have changed the ratio after this picture was prepared, so the
  // sizes are read again and not taken from the job.
  AddMediaJobSizes(Now);
  TProjectSplicer::TComposedPicture* Ahead = nullptr;
  if (Prepared->Composed.Picture && !Prepared->Composed.Picture->Empty() && Prepared->Composed.At == Now.ComposeSize &&
      Now.TileRatio == Now.ComposeSize)
    Ahead = &Prepared->Composed;
  // Either the tile composed ahead or the plain picture is passed, not both. An answer below 0
  // means that no clip was added, and then no hint is raised or counted.
  if (Editor->AddItem(std::move(Item), Drop, true, Index, false, Ahead ? nullptr : Picture.get(), Ahead) >= 0) {
    TProgramOptions& O = ProgramOptions;
    if (O.FormHintStretchInFrame && !SameRatio(GetEditorRatio(), Own, 5)) {
      O.HintStretchInFrame = true;
    } else if (O.FormHintPanZoomPhoto && O.AddOneFile) {
      ++O.HintPanZoomPhotoCnt;
      O.HintPanZoomFlag = O.HintPanZoomPhotoCnt >= 2;
    }
  }
  LogAddMedia(QStringLiteral("AddNewFiles 1, 11 Pnt3"));
}
