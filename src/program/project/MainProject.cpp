// The project commands of the main window: opening a file or a project held in memory, the guarded
// open, the open dialog and the recent list, a new project, save and save as, and the autosave tick
// with the restore question at start-up.
//
// A project command is never run inside another one: loading pumps events (the progress window),
// so a timer, a request, a drop or a menu command could otherwise clear the timeline the first one
// is filling. FProjectBusy marks a command in progress; meanwhile the others come back later.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIODevice>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <exception>

#include "program/app/MainProgram.h"
#include "services/tracking/TrackingSDK.h"
#include "Dialogs/DlgFirstSave/DlgFirstSave.h"
#include "program/window/Main.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxCollection.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "platform/widgets/Forms.h"

namespace {

// Runs its action when the scope is left, however it is left; a failure of the action is logged.
class TScopeFinally {
public:
  explicit TScopeFinally(std::function<void()> Action) : FAction(std::move(Action)) {}
  ~TScopeFinally() {
    try {
      FAction();
    } catch (...) {
      if (AppLog) AppLog->LogE(QStringLiteral("Except: closing steps"));
    }
  }
  TScopeFinally(const TScopeFinally&) = delete;
  TScopeFinally& operator=(const TScopeFinally&) = delete;

private:
  std::function<void()> FAction;
};

void LogExcept(const char* Where) {
  if (AppLog) AppLog->LogE(QStringLiteral("%1 Except").arg(QLatin1String(Where)));
}

bool HasExtension(const QString& FileName, const char* LowerExt) {
  return QFileInfo(FileName).suffix().toLower() == QLatin1String(LowerExt);
}

// The same folder and name with ".prjnsp" for an old-format ".prjsp" name; other names as they are.
QString CurrentFormatName(const QString& FileName) {
  if (!HasExtension(FileName, "prjsp")) return FileName;
  const QFileInfo I(FileName);
  return I.path() + QLatin1Char('/') + I.completeBaseName() + QStringLiteral(".prjnsp");
}

QString FolderOf(const QString& FileName) {
  QString F = QFileInfo(FileName).absolutePath();
  if (!F.endsWith(QLatin1Char('/'))) F += QLatin1Char('/');
  return F;
}

}  // namespace

// ---- Usage events ----

void TMainForm::SendProjectUsageEvent() {
  const char* Name = fTrkTpPrj == 1 ? "FnNewProject" : fTrkTpPrj == 2 ? "FnOpenProject" : fTrkTpPrj == 3 ? "FnFastVideo" : nullptr;
  if (!Name) return;
  QString Value = fTrkVideoCreate ? QStringLiteral("SaveVideo")
                  : fTrkPrjSave   ? QStringLiteral("SaveProject")
                  : fTrkTpPrj == 3 ? QStringLiteral("CancelProject")
                                   : QStringLiteral("Cancel");
  TTrackingAPI::SendEvent(QLatin1String(Name), Value);
}

void TMainForm::SetAutosaveEnabled(bool Value) {
  if (TimerPrjBakup) TimerPrjBakup->SetEnabled(Value);
}

// ---- Saving ----

// Writes the overlay layers into the project and the project under FileName. Every way out
// re-arms the autosave timer; a failure (the overlay document or the file) is shown and answers
// False, the file on disk as it was.
static bool SaveProjectNamed(TMainForm* F, const QString& FileName) {
  F->SetAutosaveEnabled(false);
  bool Saved = false;
  try {
    F->FlushMiniPreviews();
    const QString Error = F->SaveTemplate();
    if (!Error.isEmpty()) {
      if (AppLog) AppLog->LogE(QStringLiteral("SaveTemplate: ") + Error);
      ShowMessageBox(TxtConvertFileSaveErrorNotSaved + QStringLiteral("\n") + FileName, MB_ICONERROR);
    } else {
      F->Editor->SaveProject(FileName, false, false);
      F->fTrkPrjSave = true;
      ProgramOptions.FPathPrj = FolderOf(FileName);
      Saved = true;
    }
  } catch (const Exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("SaveProject Except: ") + E.Message());
    ShowMessageBox(TxtConvertFileSaveErrorNotSaved + QStringLiteral("\n") + FileName, MB_ICONERROR);
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("SaveProject Except: ") + QString::fromUtf8(E.what()));
    ShowMessageBox(TxtConvertFileSaveErrorNotSaved + QStringLiteral("\n") + FileName, MB_ICONERROR);
  }
  F->SetAutosaveEnabled(true);
  return Saved;
}

// A project name as the save writes it: no extension, or the old one, becomes ".prjnsp".
static QString ProjectSaveName(QString Name) {
  const QString Suffix = QFileInfo(Name).suffix().toLower();
  if (Suffix == QLatin1String("prjsp"))
    Name = CurrentFormatName(Name);
  else if (Suffix != QLatin1String("prjnsp"))
    Name += QStringLiteral(".prjnsp");
  return Name;
}

namespace {

// The toolkit's file dialog reads a typed name with quotes as a list of quoted names and keeps only
// the first of them ("a "b" c" saves as "b"): a saved name is taken here as it was typed, quotes
// and all, in the dialog's folder.
class TProjectFileDialog : public QFileDialog {
public:
  using QFileDialog::QFileDialog;
  // The chosen name: the one typed with quotes, else the dialog's own first one.
  QString Chosen() const {
    if (!FTyped.isEmpty()) return FTyped;
    const QStringList Files = selectedFiles();
    return Files.isEmpty() ? QString() : Files.first();
  }
  void accept() override {
    FTyped.clear();
    auto* Edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString Typed = Edit ? Edit->text().trimmed() : QString();
    if (acceptMode() != AcceptSave || !Typed.contains(QLatin1Char('"'))) return QFileDialog::accept();
    const QString Name = QDir::cleanPath(QDir::isAbsolutePath(Typed) ? Typed : directory().absoluteFilePath(Typed));
    if (QFileInfo(Name).isDir()) {
      setDirectory(Name);
      Edit->clear();
      return;
    }
    const QString Target = ProjectSaveName(Name);
    if (QFileInfo::exists(Target) &&
        ShowMessageBox(Format(TxtConvertFileExistsReplace, {QDir::toNativeSeparators(Target)}),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    FTyped = Name;
    QDialog::accept();
  }

private:
  QString FTyped;
};

}  // namespace

// The project file dialog of the window (the toolkit's own, so that it looks the same everywhere);
// the first chosen name, empty when cancelled.
static QString RunProjectDialog(QWidget* Parent, const char* Name, bool Save, const QString& Filter,
                                const QString& FileName) {
  // The last project folder, else the user's videos or home folder (never the file-system root).
  const QString Folder = SaveDialogFolder(ProgramOptions.FPathPrj);
  TProjectFileDialog Dialog(Parent, QString(), Folder);
  Dialog.setObjectName(QLatin1String(Name));
  CloseCompletionsWithDialog(&Dialog);
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  Dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFiles);
  Dialog.setNameFilter(Filter);
  CentreOnShow(&Dialog);
  if (!FileName.isEmpty()) Dialog.selectFile(QDir(Folder).filePath(FileName));
  if (Dialog.exec() != QDialog::Accepted) return QString();
  return Dialog.Chosen();
}

QString TMainForm::AskSaveProjectName() {
  QString Name = RunProjectDialog(this, "SavePrjDialog", true, QStringLiteral("Проект Tessaro (*.prjnsp)"), Editor->Name);
  if (Name.isEmpty()) return QString();
  // The filter offers the current format only.
  return ProjectSaveName(Name);
}

QString TMainForm::AskOpenProjectName() {
  return RunProjectDialog(this, "OpenPrjDialog", false,
                          QStringLiteral("Проект Tessaro (*.prjsp *.prjnsp *.PRJSP *.PRJNSP)"), QString());
}

bool TMainForm::MenuItemFileSaveProjectAsClick(bool FromMenu) {
  FrameAudioRecordStop();
  // Only the menu's own command (and its key) shows the note; the save questions never do.
  if (FromMenu && !ShowFirstSaveNote(this)) return false;
  const bool Untitled = Editor->PrjFileName().isEmpty();
  const QString Name = AskSaveProjectName();
  if (Name.isEmpty()) return false;
  TMainForm::TProjectBusy Busy(FProjectBusy);
  const bool Suggested = Untitled && QFileInfo(Name).completeBaseName().compare(Editor->Name, Qt::CaseInsensitive) == 0;
  if (!SaveProjectNamed(this, Name)) return false;
  if (Suggested) TProjectSplicer::SaveIncPrjCurrentNumber();
  return true;
}

bool TMainForm::MenuItemFileSaveProjectClick(bool FromMenu) {
  FrameAudioRecordStop();
  const QString Name = Editor->PrjFileName();
  if (Name.isEmpty() || !QFileInfo(Name).isFile()) return MenuItemFileSaveProjectAsClick(FromMenu);
  if (FromMenu && !ShowFirstSaveNote(this)) return false;
  TMainForm::TProjectBusy Busy(FProjectBusy);
  const QString Target = CurrentFormatName(Name);
  if (Target != Name) Editor->SetPrjFileName(Target);
  return SaveProjectNamed(this, Target);
}

// The save question of the open commands: False when the command must end (Cancel, or a save
// that did not happen).
static bool AskSaveBeforeLeaving(TMainForm* F, uint32_t Icon) {
  TProjectSplicer* E = F->Editor;
  if (!E->Modified || E->Count() == 0) return true;
  const bool Untitled = E->PrjFileName().isEmpty();
  const int32_t Answer = ShowMessageBox(Untitled ? TxtInfoProjectNotSavedSaveNow : TxtMessageProjectChangedSave,
                                        MB_YESNOCANCEL | Icon);
  if (Answer == IDCANCEL) return false;
  if (Answer != IDYES) return true;
  // An untitled project left unsaved (a cancelled save-as) would be lost: the command ends.
  if (Untitled) return F->MenuItemFileSaveProjectAsClick() && !E->PrjFileName().isEmpty();
  return F->MenuItemFileSaveProjectClick();
}

// ---- Opening ----

// Steps before a load: autosave off, the window disabled, players stopped, the views and the
// project emptied, the ratio bound for the load.
void TMainForm::PrepareProjectLoad() {
  // The project takes the start window's place.
  if (StartWindowVisible() || FStartPanelTag == 1) CloseStartWindow();
  AddMediaCancel();
  // The frames still read for the project that goes are dropped with it.
  CancelVideoLayerFrames();
  FOverlayTextOfOpen.clear();
  // Each clip the load adds is selected in its turn: the window's handlers run once, for the
  // selection the open ends with (AfterProjectLoaded).
  DetachFrameSelectEvents();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SetAutosaveEnabled(false);
  DropMiniPreviews();
  if (ContainerOptionsVisible()) ButtonOptionsCloseClick();
  setEnabled(false);
  // The load runs events for its progress window: the timeline, filled a clip at a time, is not
  // painted again on each of them, only once the project is in.
  if (TimeLineEx) TimeLineEx->setUpdatesEnabled(false);
  ThumbnailThreadPause();
  // The pictures still coming for the project that goes: none may land on a clip of the new one
  // (clip IDs start again with each project).
  ThumbnailQueueClear();
  ThumbnailThreadCancelCurrent();
  // The load reads the file only; the clips' pictures are made behind it (AfterProjectLoaded).
  Editor->LoadPicturesLater = true;
  if (TimerLoadVideo) TimerLoadVideo->Tag = 1;
  if (FFPlayers) {
    FFPlayers->SeekLock = true;
    FFPlayers->TimerSeekDisable();
    FFPlayers->SeekAbort(true);
    FFPlayers->SeekLock = false;
    FFPlayers->PlayersStop(true, false);
    // The going project's pictures are not composed again at each size the load passes through.
    FFPlayers->DropFramePictures();
  }
  if (fPlayerVideoLayers) {
    fPlayerVideoLayers->PlayersStop(true);
    fPlayerVideoLayers->ReleaseLayers();
  }
  Editor->SetLayersData(QString());
  if (TPlxView* View = PlxProjectView->View(); View->Pages()->Count() > 0)
    if (auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0))) {
      std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
      Page->Layers()->Clear(true);
      if (Page->Bitmap()) Page->Bitmap()->Clear(0);
    }
  try {
    LoadPlxTemplateFromString(false, QString());
  } catch (const Exception&) {
    LogExcept("ProjectOpen: LoadPlxTemplateFromString");
  }
  if (FFPlayers) FFPlayers->SetFilePlayIndex(-1);
  // A ratio read from the project is applied as the ratio command applies the checked kind.
  Editor->OnUpdateRatio = [this](void*) {
    CheckRatioMenuItem(RatioMenuItemOf(Editor->Ratio(), Editor->AutoRatio()));
    MI_RatioClick();
  };
  if (FActionsMusic) {
    FActionsMusic->CloseAll();
    FActionsMusic->FVolumeMapMusics.Clear();
    FActionsMusic->FVolumeMapRecords.Clear();
  }
  Editor->SetLayersData(QString());
  Editor->Clear();
  PlxProjectView->hide();
  ImageLogo->show();
  if (FFPlayers) FFPlayers->SeekLock = true;
  SetAutoRatio();
  if (FFPlayers) FFPlayers->SeekLock = false;
  if (TimeLine) {
    TimeLine->WavesPauseExtract();
    TimeLine->Clear();
    TimeLine->SetTimePosition(0);
  }
  SetProgressBarPosition(0);
  if (ManagerEffects) ManagerEffects->ClearEffects();
}

// The closing steps of a load, however it ended; the autosave timer runs again.
void TMainForm::FinishProjectLoad() {
  if (Editor) {
    Editor->OnAfterUpdateItem = nullptr;
    Editor->OnUpdateRatio = nullptr;
    Editor->LoadPicturesLater = false;
  }
  AttachFrameSelectEvents();
  UpdateStatusBar();
  UpdateProgressBar();
  if (TimeLine) {
    TimeLine->Resize();
    TimeLine->InvalidateComponent();
  }
  UpdateVolumeMapMaxDuration();
  setEnabled(true);
  if (TimeLineEx) {
    TimeLineEx->setEnabled(true);
    TimeLineEx->setUpdatesEnabled(true);
  }
  if (TimerLoadVideo) TimerLoadVideo->Tag = 0;
  ThumbnailThreadResume();
  QApplication::restoreOverrideCursor();
  SetAutosaveEnabled(true);
  if (ProgressBarPosition() != 0) {
    FFPlayersSeekThread(0, false, true);
    FUpdatePosition = true;
    if (TimerView) TimerView->SetEnabled(true);
  }
  ShowOpenedProject();
}

// The open's first picture: the seek the open asked for runs before the open returns, not a timer's
// interval later, where it would land inside whatever the user or the program does next (a dialog
// included). The storyboard's load of the selected clip, when it is waiting, is that seek.
void TMainForm::ShowOpenedProject() {
  // An open that fails on its way out leaves the seek to its timer.
  if (ProgramClosing || !FFPlayers || ClipCount() == 0 || std::uncaught_exceptions() > 0) return;
  // Every player was stopped for the load, so the seek opens the first clip at the frame size of
  // now: a seek forced by the new size would only decode that clip's first picture a second time.
  if (TPlayerCustom* Main = FFPlayers->MainPlayer(); !Main || Main->PlayState() == psStop)
    FFPlayers->ForcedSeek = false;
  if (TimerLoadVideo && TimerLoadVideo->Enabled())
    TimerLoadVideoTimer();
  else
    FFPlayers->RunPendingSeek();
}

void TMainForm::ProjectOpen(const QString& FileName) {
  TMainForm::TProjectBusy Busy(FProjectBusy);
  AppLog->LogI(QStringLiteral("[ProjectOpen] ") + FileName);
  TScopeFinally Closing([this] { FinishProjectLoad(); });
  PrepareProjectLoad();
  // The backup question: a copy beside another file than the open one.
  QString ToLoad = FileName;
  if (FileName != Editor->PrjFileName() && !HasExtension(FileName, "bkpsp")) {
    const QString Backup = TProjectSplicer::BackupNameFor(FileName);
    if (QFileInfo(Backup).isFile()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (ShowMessageBox(TxtClipRestoreProjectBackup, MB_YESNO | MB_ICONQUESTION) == IDYES) ToLoad = Backup;
    }
  }
  SendProjectUsageEvent();
  fTrkTpPrj = 2;
  fTrkPrjSave = false;
  fTrkVideoCreate = false;
  try {
    Editor->LoadProject(ToLoad, nullptr);
    // Files the user found in the missing-file question: the clips and tracks that stayed offline
    // before it are looked for in the same folders.
    for (const QString& Folder : Editor->LoadRelinkFolders()) Editor->RelinkMissingMediaIn(Folder);
  } catch (const Exception& E) {
    AppLog->LogE(QStringLiteral("[ProjectOpen] ") + E.Message());
    ShowMessageBox(TxtToolsProjectFileDamaged, MB_ICONINFORMATION);
    // What the failed load leaves is an empty, untitled project with nothing to save.
    Editor->Modified = false;
    SetCaption(Editor->Name);
  }
  AfterProjectLoaded();
  ProgramOptions.FPathPrj = FolderOf(FileName);
}

// Steps shared by both opens after the load: selection, history, source size, thumbnails, layout.
void TMainForm::AfterProjectLoaded() {
  if (TimeLine) TimeLine->DeselectLayers(-1);
  InvalidateEffectPreviewCache();
  ButtonsLinkInvalidate();
  ButtonsSoundInvalidate();
  if (HistoryManager) HistoryManager->Clear();
  HistoryPrepareLater();
  // Source size from the first clip.
  if (TimeLine && TimeLine->FrameIndex() != -1 && Editor->Count() > 0) {
    TVideoItem* First = Editor->List.front().get();
    int32_t W = int32_t(First->VideoSize.X), H = int32_t(First->VideoSize.Y);
    if (First->TypeItem == tiVideo) {
      const int32_t A = First->GetAngleRotate();
      if (A % 180 != 0) std::swap(W, H);
    }
    SetVideoWidth(W);
    SetVideoHeigth(H);
    const TPoint R = Editor->Ratio();
    if (R.X > 0 && R.Y > 0) {
      int32_t VH = int32_t(Round(double(W) / R.X * R.Y));
      if (VH % 2 != 0) VH += 1;
      SetVideoHeigth(VH);
    }
  }
  // Every clip's storyboard picture is made by the thumbnail renderer, in the storyboard's order,
  // once the window answers (the load left them all out).
  try {
    for (int32_t i = 0; i < Editor->Count(); ++i) ThumbnailQueueAddUnique(i, true);
  } catch (...) {
  }
  InitTimesOffset();
  PlxUpdateVisibleLayer(ProgressBarPosition(), false);
  // The view fits the project's length.
  if (TimeLine && Editor->Count() > 0) TimeLine->SetScaleToDuration(Editor->GetProjectDuration());
  MoveMusicToTimeLine();
  // The open ends with the first clip selected, and the window shows that selection (the effects
  // list, the tools, the storyboard's menu).
  AttachFrameSelectEvents();
  if (TimeLine && Editor->Count() > 0) TimeLine->SelectFrame(0, true, true);
  try {
    // The load left the view with the document of the project's template (and saved it back): it is
    // made again only when the template changed since, or when its video layers hold the pictures
    // the load read for their previews (a document read from the template has none).
    const bool Keep =
        !FOverlayTextOfOpen.isEmpty() && Editor->LayersData() == FOverlayTextOfOpen && VideoLayerPicturesEmpty();
    FOverlayTextOfOpen.clear();
    LoadPlxTemplateFromString(true, QString(), Keep);
    // An older project's layers, kept in its clips, come onto the overlay lane.
    if (MoveVideoItemLayersToLayersData()) {
      SaveTemplate();
      PlxUpdateVisibleLayer(ProgressBarPosition(), false);
    }
  } catch (const Exception& E) {
    AppLog->LogE(QStringLiteral("[ProjectOpen] overlay: ") + E.Message());
  }
  PlxProjectViewRealign();
  Editor->UpdateFromTimeLine();
  FUpdatePosition = false;
  // The history was cleared and the clips replaced: the bar follows what the open left, also when
  // no clip was selected to tell it (an empty project, or a damaged file that left one).
  SpeedButtonsToolsTestEnable();
  MediaPanelProjectLoaded();
}

void TMainForm::ProjectOpenFromStream(QIODevice* AStream) {
  TMainForm::TProjectBusy Busy(FProjectBusy);
  TScopeFinally Closing([this] { FinishProjectLoad(); });
  PrepareProjectLoad();
  fTrkTpPrj = 2;
  fTrkPrjSave = false;
  fTrkVideoCreate = false;
  if (TimerView) TimerView->SetEnabled(false);
  if (!Editor->LoadProjectFromStream(AStream, nullptr, this)) throw EProjectLoadError(TxtToolsProjectFileDamaged);
  AfterProjectLoaded();
}

void TMainForm::OpenProjectFile(const QString& FileName) {
  if (FProjectBusy) {
    // A command is running: the open comes back once it has finished.
    QTimer::singleShot(50, this, [this, FileName] { OpenProjectFile(FileName); });
    return;
  }
  if (FFPlayers && FFPlayers->Playing()) ButtonPlayClick();
  FrameAudioRecordStop();
  if (Editor->Modified && Editor->Count() > 0) {
    const int32_t Answer = ShowMessageBox(TxtMessageProjectChangedSave, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (Answer == IDCANCEL) return;
    if (Answer == IDYES) {
      if (!Editor->PrjFileName().isEmpty()) {
        if (!MenuItemFileSaveProjectClick()) return;
      } else if (!MenuItemFileSaveProjectAsClick() || Editor->PrjFileName().isEmpty()) {
        // Cancelled save-as: the unsaved project stays.
        return;
      }
    }
  }
  const QString Kept = ProgramOptions.FPathPrj;
  ProjectOpen(FileName);
  // An autosave copy's folder is never remembered.
  if (HasExtension(FileName, "bkpsp") || FolderOf(FileName) == FolderOf(TProjectSplicer::BackupFolder() + QStringLiteral("x")))
    ProgramOptions.FPathPrj = Kept;
}

void TMainForm::MenuItemFileOpenProjectClick() {
  if (FProjectBusy) return;
  try {
    if (FFPlayers && FFPlayers->Playing()) ButtonPlayClick();
  } catch (...) {
  }
  FrameAudioRecordStop();
  if (!AskSaveBeforeLeaving(this, MB_ICONQUESTION)) return;
  // The start panel gives way to the dialog and comes back when it is cancelled.
  if (StartWindowVisible()) {
    sPanelStart->hide();
    FStartPanelTag = 1;
  }
  const QString Name = AskOpenProjectName();
  if (Name.isEmpty()) {
    if (FStartPanelTag == 1) {
      sPanelStart->show();
      FStartPanelTag = 0;
    }
    return;
  }
  ProjectOpen(Name);
  InvalidateEffectPreviewCache();
}

void TMainForm::MenuItemFileOpenRecentFilesLoadClick(QAction* Sender) {
  if (FProjectBusy || !Sender) return;
  try {
    if (Editor->Count() > 0 && FFPlayers && FFPlayers->Playing()) ButtonPlayClick();
    FrameAudioRecordStop();
    if (!AskSaveBeforeLeaving(this, MB_ICONINFORMATION)) return;
    const QString Name = Editor->GetRecentProject(Sender->data().toInt());
    if (!Name.isEmpty() && QFileInfo(Name).isFile())
      ProjectOpen(Name);
    else
      ShowMessageBox(TxtMessageFileNotFoundMaybeDeleted, MB_ICONINFORMATION);
  } catch (...) {
    LogExcept("MenuItemFileOpenRecentFilesLoadClick");
  }
}

// ---- New project ----

void TMainForm::MI_NewProjectClick(bool FromSlideshowWizard) {
  if (FProjectBusy) return;
  if (FFPlayers && FFPlayers->Playing()) ButtonPlayClick();
  FrameAudioRecordStop();
  EnablePlayerConrtols(false);
  // From the start window: the editing layout comes back for the new project.
  if (StartWindowVisible()) {
    CloseStartWindow();
    EnablePlayerConrtols(true);
  }
  // The save question first: Cancel leaves the project and its origin as they were.
  if (Editor->Modified) {
    const bool Untitled = Editor->PrjFileName().isEmpty();
    const int32_t Answer = ShowMessageBox(Untitled ? TxtInfoProjectNotSavedSaveNow : TxtMessageProjectChangedSave,
                                          MB_YESNOCANCEL | MB_ICONINFORMATION);
    if (Answer == IDCANCEL) {
      EnablePlayerConrtols(true);
      return;
    }
    if (Answer == IDYES) {
      const bool Saved = Untitled ? MenuItemFileSaveProjectAsClick() : MenuItemFileSaveProjectClick();
      if (!Saved || Editor->PrjFileName().isEmpty()) {
        EnablePlayerConrtols(true);
        return;
      }
    }
  }
  TMainForm::TProjectBusy Busy(FProjectBusy);
  SendProjectUsageEvent();
  if (!FromSlideshowWizard) fTrkTpPrj = 1;
  fTrkPrjSave = false;
  fTrkVideoCreate = false;
  LockWindowUpdateNested(this);
  TScopeFinally Unlock([this] {
    LockWindowUpdateNested(nullptr);
    setEnabled(true);
  });
  if (ContainerOptionsVisible()) ButtonOptionsCloseClick();
  if (FFPlayers) FFPlayers->SeekAbort(true);
  if (PanelWaitPlay) PanelWaitPlay->hide();
  // A new project follows its first clip's shape, as the project at start-up does.
  Editor->SetRatio(0, 0);
  Editor->SetAutoRatio(true);
  setEnabled(false);
  if (FFPlayers) FFPlayers->PlayersStop(true, false);
  if (TimerView) TimerView->SetEnabled(false);
  AddMediaCancel();
  CancelVideoLayerFrames();
  if (HistoryManager) HistoryManager->Clear();
  HistoryPrepareLater();
  UndoRedoTestEnable();
  DropMiniPreviews();
  Editor->NewProject();
  MediaPanelNewProject();
  SetAutosaveEnabled(false);
  SetAutosaveEnabled(true);
  if (TimeLine) TimeLine->InvalidateComponent();
  Editor->SetLayersData(QString());
  InvalidateEffectPreviewCache();
  // The overlay videos' players let go of the layers before they go.
  if (fPlayerVideoLayers) fPlayerVideoLayers->ReleaseLayers();
  try {
    if (TPlxView* View = PlxProjectView->View(); View->Pages()->Count() > 0)
      if (auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0))) {
        std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
        Page->Layers()->Clear(true);
      }
  } catch (...) {
  }
  try {
    LoadPlxTemplateFromString(false, QString());
  } catch (...) {
  }
  if (FFPlayers) FFPlayers->SetFilePlayIndex(-1);
  if (TimeLine) TimeLine->SetTimePosition(0);
  UpdateStatusBar();
  UpdateProgressBar();
  // Nothing to undo and no clip: the history's buttons and the clip tools go off.
  SpeedButtonsToolsTestEnable();
  CheckRatioMenuItem(rmiAuto);
  // The empty project's shape (the automatic ratio's fallback) for the view and the tiles.
  SetAutoRatio();
  try {
    if (TimeLine) {
      TimeLine->InvalidateComponent();
      TimeLine->Resize();
    }
  } catch (...) {
  }
  FitPlxViewToPanel();
  ResetTimeLineButtons();
}

// ---- Wizards ----

TMainForm::TWizardFactory TMainForm::WizardFactory;

int TMainForm::RunProjectWizard(IProjectWizard& Wizard) {
  const QString Title = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(Wizard.Window()->windowTitle());
  setEnabled(false);
  TScopeFinally Restore([this, Title] {
    QGuiApplication::setApplicationDisplayName(Title);
    setEnabled(true);
  });
  return Wizard.Window()->exec();
}

void TMainForm::NewWizardPostcard(const QString& Source) {
  // Without a wizard to show the command asks nothing and leaves the project as it is.
  if (FProjectBusy || !CommandWindowAvailable(QStringLiteral("ItemNewWizardPostcard"))) return;
  if (FFPlayers && FFPlayers->Playing()) ButtonPlayClick();
  FrameAudioRecordStop();
  if (Editor->Modified) {
    const int32_t Answer = ShowMessageBox(TxtMessageProjectChangedSave, MB_YESNOCANCEL | MB_ICONINFORMATION);
    if (Answer == IDCANCEL) return;
    if (Answer == IDYES && (!MenuItemFileSaveProjectClick() || Editor->PrjFileName().isEmpty())) return;
  }
  if (!StartWindowVisible()) {
    // The answer was given: the new project asks nothing more.
    Editor->Modified = false;
    MI_NewProjectClick(false);
  }
  fTrkTpPrj = 0;
  if (!Source.isEmpty()) TTrackingAPI::SendEvent(QStringLiteral("FnNewVC"), Source);
  const std::unique_ptr<IProjectWizard> Wizard = WizardFactory.Make(wkPostcard);
  if (!Wizard) return;
  if (TimerView) TimerView->SetEnabled(false);
  if (RunProjectWizard(*Wizard) == QDialog::Accepted) {
    // From the start window: the wizard's project goes into a new one, in the editing layout.
    if (StartWindowVisible()) MI_NewProjectClick(true);
    Wizard->GenerateProject(*this);
    if (Wizard->SaveAtOnce()) {
      TTrackingAPI::SendEvent(QStringLiteral("FnNewVCExit"), QStringLiteral("Save"));
      if (SaveVideoCommand) SaveVideoCommand();
    } else {
      TTrackingAPI::SendEvent(QStringLiteral("FnNewVCExit"), QStringLiteral("Edit"));
    }
  } else {
    TTrackingAPI::SendEvent(QStringLiteral("FnNewVCExit"), QStringLiteral("Cancel"),
                            QString::number(Wizard->PageIndex() + 1));
  }
}

bool TMainForm::NewWizardProject() {
  if (FProjectBusy || !CommandWindowAvailable(QStringLiteral("ItemNewWizardProject"))) return false;
  if (!StartWindowVisible()) MI_NewProjectClick(false);
  QCoreApplication::processEvents();
  fTrkTpPrj = 0;
  // A new project the user cancelled leaves the old one as it was.
  if (Editor->Modified) return false;
  const std::unique_ptr<IProjectWizard> Wizard = WizardFactory.Make(wkSlideshow);
  if (!Wizard) return false;
  if (TimerView) TimerView->SetEnabled(false);
  if (RunProjectWizard(*Wizard) != QDialog::Accepted) return false;
  // From the start window: the wizard's project goes into a new one, in the editing layout.
  if (StartWindowVisible()) MI_NewProjectClick(true);
  Wizard->GenerateProject(*this);
  return true;
}

// ---- Autosave and restore ----

void TMainForm::TimerPrjBakupTimer() {
  if (FProjectBusy) return;  // the timer keeps running: the next tick tries again
  TimerPrjBakup->SetEnabled(false);
  if (!(FFPlayers && FFPlayers->Playing())) {
    FlushMiniPreviews();
    // The file is written behind the window; the next save, open or close waits for it.
    Editor->SaveProjectBkpLater();
  }
  TimerPrjBakup->SetEnabled(true);
}

void TMainForm::TimerLoadBkpTimer() {
  if (FProjectBusy) return;  // still armed: asked once the running command has finished
  TimerLoadBkp->SetEnabled(false);
  // A copy beside its project file belongs to a named project; any other one to a new project.
  const QFileInfo Copy(FBkpFile);
  const QString Sibling = Copy.path() + QLatin1Char('/') + Copy.completeBaseName();
  const bool Named = QFileInfo::exists(Sibling + QStringLiteral(".prjnsp")) || QFileInfo::exists(Sibling + QStringLiteral(".prjsp"));
  const int32_t Answer =
      ShowMessageBox(Named ? TxtClipRestoreProjectBackup : TxtClipRestoreNewProjectBackup, MB_YESNO | MB_ICONQUESTION);
  // A close the system asked for dismissed the question: it was not answered, the copy stays offered.
  if (FClosed) return;
  if (Answer == IDYES) {
    OpenProjectFile(FBkpFile);
  } else {
    // A named project's copy stays beside it until the project is saved (opening the project offers
    // it again); a new project's copy has nothing to stay for.
    if (!Named) QFile::remove(FBkpFile);
    TProjectSplicer::DelBkpFromRegisrty();
  }
  SetAutosaveEnabled(true);
}

// ---- Community pages of the help menu ----

// Opens Address in the default browser; nothing without a host (an empty address).
static void OpenCommunityPage(const QString& Address) {
  if (!Address.isEmpty()) ShellOpen(Address);
}

void TMainForm::MI_VKClick() { OpenCommunityPage(VKCommunityURLs()[2]); }
void TMainForm::MI_OdnoklClick() { OpenCommunityPage(OKCommunityURL()); }
void TMainForm::MI_YouTubeClick() { OpenCommunityPage(YouTubeCommunityURLs()[2]); }
