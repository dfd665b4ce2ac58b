// The main window's notices: the count of this version's starts, the update check once per start and
// from the help menu, and what closing may show.
#include "Main.h"

#include "Dialogs/DlgBuyTemplates/DlgBuyTemplates.h"
#include "Dialogs/DlgCrossSales/DlgCrossSales.h"
#include "Dialogs/DlgCrossSalesKX/DlgCrossSalesKX.h"
#include "Dialogs/DlgNewReview/DlgNewReview.h"
#include "Dialogs/DlgUpdates/DlgUpdates.h"
#include "Dialogs/DlgUpdates2/DlgUpdates2.h"
#include "Dialogs/DlgVlmNews2/DlgVlmNews2.h"
#include "engine/project/EditorRoutines.h"
#include "foundation/AppLog.h"
#include "foundation/Localization.h"
#include "platform/widgets/ExtCtrls.h"

void TMainForm::CreateNotices() {
  // The starts of this version: the news comes from the second, the adverts from the third and fifth.
  try {
    RunsCountThisVersion = std::max(IncRunsCounter(), 0);
  } catch (const std::exception& E) {
    RunsCountThisVersion = 0;
    AppLog->LogE(QStringLiteral("CreateNotices: IncRunsCounter Except: ") + QString::fromUtf8(E.what()));
  }
  if (!TimerUpdateProgram) TimerUpdateProgram = MakeWindowTimer("TimerUpdateProgram", 5000, &TMainForm::TimerUpdateProgramTimer);
  TimerUpdateProgram->SetEnabled(true);
}

void TMainForm::TimerUpdateProgramTimer() {
  // Once per start.
  TimerUpdateProgram->SetEnabled(false);
  AppLog->LogI(QStringLiteral("-> TMainForm.TimerUpdateProgramTimer"));
  try {
    ShowUpdate2FormIfDue(this);
  } catch (const std::exception& E) {
    AppLog->LogE(QStringLiteral("TimerUpdateProgramTimer Except: ") + QString::fromUtf8(E.what()));
  }
  AppLog->LogI(QStringLiteral("TMainForm.TimerUpdateProgramTimer ->"));
}

void TMainForm::MenuItemHelpUpdateClick(QAction*) {
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  delete FormUpdate.data();
  delete FormUpdate2.data();
  auto* Form = new TFormUpdate2(this);
  FormUpdate2 = Form;
  Form->exec();
  delete Form;
}

bool TMainForm::StartNewTemplatesCheck() { return ::StartNewTemplatesCheck(this); }

bool TMainForm::StartNewsCheck() { return ::StartNewsCheck(this); }

void TMainForm::ShowClosingReviewPrompt() {
  // A close the system asked for waits for nothing.
  if (FKeepAutosave) return;
  try {
    ShowReviewPromptIfDue(this, [this] {
      if (TimerStartNews) TimerStartNews->SetEnabled(false);
    });
  } catch (...) {
    AppLog->LogE(QStringLiteral("ShowClosingReviewPrompt Except"));
  }
}

void TMainForm::ShowClosingAdvert() {
  if (ReviewPromptShown || FKeepAutosave) return;
  try {
    // Without the site there is no order page: no advert, and its mark stays unwritten.
    if (SiteURL().isEmpty()) return;
    const auto Before = [this] {
      if (TimerStartNews) {
        TimerStartNews->SetEnabled(false);
        TimerStartNews->Tag = 1;
      }
      hide();
      repaint();
    };
    if (RunsCountThisVersion >= 3 && !WasCrossSalesShown()) {
      Before();
      ShowCrossSales(nullptr);
    } else if (RunsCountThisVersion >= 5 && !WasCrossSalesKXShown()) {
      Before();
      ShowCrossSalesKX(nullptr);
    }
  } catch (...) {
    AppLog->LogE(QStringLiteral("ShowClosingAdvert Except"));
  }
}
