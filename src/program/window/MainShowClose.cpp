// The main window from its first showing to its end: the show and activate handlers, the start
// timer (the command-line project), the question asked before closing and the ordered shut-down.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QShowEvent>

#include "Dialogs/DlgStart/DlgStart.h"
#include "services/tracking/TrackingSDK.h"
#include "Main.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "controls/ImageButton.h"
#include "foundation/AppLog.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// Whether FileName names a project by its extension (".PRJSP" or ".PRJNSP" in any letter case).
bool IsProjectName(const QString& FileName) {
  const QString Ext = QFileInfo(FileName).suffix().toUpper();
  return Ext == QLatin1String("PRJSP") || Ext == QLatin1String("PRJNSP");
}

}  // namespace

void TMainForm::CreateProjectCommands() {
  auto MakeTimer = [this](const char* Name, int32_t Interval, void (TMainForm::*Handler)()) {
    auto* T = new TTimer(this);
    T->setObjectName(QString::fromLatin1(Name));
    T->SetInterval(Interval);
    T->OnTimer = [this, Handler](TObject*) {
      try {
        (this->*Handler)();
      } catch (const Exception& E) {
        if (AppLog) AppLog->LogE(objectName() + QStringLiteral(" Except: ") + E.Message());
      } catch (const std::exception& E) {
        if (AppLog) AppLog->LogE(objectName() + QStringLiteral(" Except: ") + QString::fromUtf8(E.what()));
      }
    };
    return T;
  };
  TimerStart = MakeTimer("TimerStart", 200, &TMainForm::TimerStartTimer);
  TimerLoadBkp = MakeTimer("TimerLoadBkp", 100, &TMainForm::TimerLoadBkpTimer);
  TimerPrjBakup = MakeTimer("TimerPrjBakup", 20000, &TMainForm::TimerPrjBakupTimer);
  TimerBassPlayerReinit = MakeTimer("TimerBassPlayerReinit", 40, &TMainForm::TimerBassPlayerReinitTimer);
  CreateRatioMenu();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FShownOnce || event->spontaneous()) return;
  FShownOnce = true;
  try {
    FormShow();
  } catch (const Exception& E) {
    AppLog->LogE(QStringLiteral("FormShow Except: ") + E.Message());
  }
}

void TMainForm::FormShow() {
  setMinimumSize(FConstraintsMinWidth, FConstraintsMinHeight);
  AppLog->LogI(QStringLiteral("[FormShow] Start"));
  if (Editor && !Editor->MenuItemRecentProjects) {
    if (!MenuItemRecentProjects) {
      MenuItemRecentProjects = new QMenu(this);
      MenuItemRecentProjects->setObjectName(QStringLiteral("MenuItemRecentProjects"));
    }
    Editor->MenuItemRecentProjectsClick = [this](QAction* Sender) { MenuItemFileOpenRecentFilesLoadClick(Sender); };
    Editor->MenuItemRecentProjects = MenuItemRecentProjects;
    Editor->SetProgramTemp(AppDataPath + QStringLiteral("/VLM Software/TessaroMEDIA/"));
  }
  try {
    // Without arguments the program's start shows the start window (ShowStartWindow) after this;
    // with them the start timer opens the command-line project.
    if (StartArguments.isEmpty()) {
      TimerStart->Tag = 1;
    } else {
      TimerStart->Tag = 2;
      TimerStart->SetInterval(100);
      TimerStart->SetEnabled(true);
    }
    StartRequestListener();
  } catch (...) {
    AppLog->LogE(QStringLiteral("FormShow: start steps Except"));
  }
  FLockResizeTimeLine = false;
  if (FStart) {
    FStart = false;
    try {
      TRegistry Reg;
      QString Name;
      if (OpenProgramRegKey(&Reg)) {
        Name = Reg.ReadString(QStringLiteral("LastBackupFile"));
        Reg.CloseKey();
      }
      // Only a regular file is offered back; anything else is forgotten without a question.
      if (!Name.isEmpty() && !QFileInfo(Name).isFile()) {
        Name.clear();
        TProjectSplicer::DelBkpFromRegisrty();
      }
      FBkpFile.clear();
      if (!Name.isEmpty()) {
        FBkpFile = Name;
        TimerLoadBkp->SetEnabled(true);
      }
    } catch (...) {
      AppLog->LogE(QStringLiteral("FormShow: LastBackupFile Except"));
    }
  }
  AppLog->LogI(QStringLiteral("[FormShow] End"));
}

void TMainForm::TimerStartTimer() {
  if (FProjectBusy) return;  // still armed: the project opens once the running command has finished
  TimerStart->SetEnabled(false);
  if (TimerStart->Tag == 1) {
    // The start window shown by the program's start, unless an action has closed it meanwhile.
    if (FormStart && sPanelStart) {
      sPanelStart->show();
      FormStart->show();
    }
    return;
  }
  if (TimerStart->Tag != 2) return;
  try {
    for (const QString& Arg : StartArguments)
      if (IsProjectName(Arg)) {
        OpenProjectFile(Arg);
        break;
      }
  } catch (...) {
    AppLog->LogE(QStringLiteral("TimerStartTimer Except"));
  }
}

void TMainForm::FormCloseQuery(bool& CanClose) {
  FormCloseQueryProject(CanClose);
  // Once closing is allowed, the review prompt when it is due.
  if (CanClose) ShowClosingReviewPrompt();
}

void TMainForm::FormCloseQueryProject(bool& CanClose) {
  CanClose = true;
  if (FProjectBusy) {
    // A project command is running: closing now would free what it works on.
    CanClose = false;
    return;
  }
  try {
    if (!Editor) return;
    const bool Changed = Editor->Modified || (Editor->PrjFileName().isEmpty() && !Editor->FileNameBkp().isEmpty());
    if (!Changed || Editor->Count() == 0) return;
    const bool WasPlaying = ButtonPlay && ButtonPlay->Down() && FFPlayers && FFPlayers->Playing();
    if (WasPlaying) ButtonPlayClick();
    FrameAudioRecordStop();
    SetAutosaveEnabled(false);
    const int32_t Answer = ShowMessageBox(TxtMessageProjectChangedSave, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (Answer == IDCANCEL) {
      CanClose = false;
      SetAutosaveEnabled(true);
      if (WasPlaying) ButtonPlayClick();
      return;
    }
    if (Answer == IDYES) {
      // A save that did not happen keeps the window and the autosave copy.
      if (!Editor->PrjFileName().isEmpty())
        CanClose = MenuItemFileSaveProjectClick();
      else
        CanClose = MenuItemFileSaveProjectAsClick() && !Editor->Modified;
      if (!CanClose) SetAutosaveEnabled(true);
    }
  } catch (const Exception& E) {
    AppLog->LogE(QStringLiteral("FormCloseQuery Except: ") + E.Message());
    CanClose = true;
  }
}

void TMainForm::FormClose() {
  if (FClosed) return;
  FClosed = true;
  try {
    SendProjectUsageEvent();
  } catch (...) {
  }
  SetAutosaveEnabled(false);
  if (TimerLoadBkp) TimerLoadBkp->SetEnabled(false);
  if (TimerStart) TimerStart->SetEnabled(false);
  ProgramClosing = true;
  if (FFPlayers) {
    FFPlayers->SeekAbort(false);
    FFPlayers->TimerSeekDisable();
  }
  StopVisibleLayerWorker();
  CancelVideoLayerFrames();
  if (TimerView) TimerView->SetEnabled(false);
  if (TimerLoadVideo) TimerLoadVideo->SetEnabled(false);
  if (FFPlayers) {
    if (FFPlayers->Playing()) ButtonPlayClick();
    FFPlayers->PlayersStop(true, false);
  }
  if (fPlayerVideoLayers) fPlayerVideoLayers->PlayersStop(true);
  FrameAudioRecordStop();
  try {
    // A window never shown was never laid out: its place and panel sizes are no one's choice and
    // would be the next start's.
    if (FShownOnce) SaveSettings();
  } catch (const std::exception& E) {
    AppLog->LogE(QStringLiteral("FormClose: SaveSettings Except: ") + ExceptionMessage(E));
  }
  ShowClosingAdvert();
  StopRequestListener();
  CloseThumbnailThread();
  // A close the system asked for keeps the autosave copy: the next start offers it back.
  if (Editor && !FKeepAutosave) {
    try {
      Editor->DelFileNameBkp();
      Editor->DelFileNameBkpOld();
    } catch (...) {
      AppLog->LogE(QStringLiteral("FormClose: autosave deletion Except"));
    }
  }
}

bool TMainForm::CloseRequestedBySystem() {
  if (FClosed) return false;
  AppLog->LogI(QStringLiteral("[CloseRequestedBySystem]"));
  // The copy is written as every save is written (a complete file replaces the old one): a second
  // signal meanwhile ends the program with the previous copy whole.
  try {
    if (Editor && Editor->Modified) {
      if (FFPlayers && FFPlayers->Playing()) ButtonPlayClick();
      FlushMiniPreviews();
      Editor->SaveProjectBkp();
    }
  } catch (const std::exception& E) {
    AppLog->LogE(QStringLiteral("CloseRequestedBySystem: autosave Except: ") + QString::fromUtf8(E.what()));
  } catch (...) {
    AppLog->LogE(QStringLiteral("CloseRequestedBySystem: autosave Except"));
  }
  FKeepAutosave = true;
  // Open questions are dismissed: nothing may hold the close.
  for (QWidget* W : QApplication::topLevelWidgets())
    if (auto* D = qobject_cast<QDialog*>(W); D && D->isVisible()) D->reject();
  FormClose();
  return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!FClosed) {
    bool CanClose = true;
    FormCloseQuery(CanClose);
    if (!CanClose) {
      event->ignore();
      return;
    }
    FormClose();
  }
  QMainWindow::closeEvent(event);
}
