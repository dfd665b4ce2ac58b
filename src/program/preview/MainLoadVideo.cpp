// Loading the selected clip into the preview: the players seek to the first picture of the clip that
// no transition covers, or to the start of the selected transition; and the media files dialog.
#include <QFileDialog>
#include <cmath>
#include <mutex>

#include "program/window/Main.h"
#include "program/app/MainProgram.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/AppLog.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"

namespace {

void LoadLogW(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

}  // namespace

// Microseconds from the clip's start to the picture to show. After a previous clip with a
// transition of 2000, a 25 fps video gives 2000000 + 40000 + 1 = 2040001, one frame and a
// microsecond past the overlap. Clips without a frame rate add no frame, and the first clip starts
// at 0.
int64_t TMainForm::LoadVideoOffset(int32_t Index, bool Transition) {
  if (!TimeLineEx || Index < 0 || Index >= TimeLineEx->FrameList().Count()) return 0;
  const TVideoItem* C = TimeLineEx->FrameList().GetFrame(Index)->DataPointer;
  if (!C) return 0;
  double f = 0;
  if (const auto* V = dynamic_cast<const TVideoItemFile*>(C);
      V && C->TypeItem == tiVideo && V->FrameRate.num != 0 && V->FrameRate.den != 0)
    f = 1000.0 / (double(V->FrameRate.num) / double(V->FrameRate.den));
  // The start of the clip's own closing transition: a duration of 5000 with a transition of 1000
  // gives 4000000.
  if (Transition) return C->Duration * 1000 - int64_t(C->Transition.Duration) * 1000;
  if (Index > 0) {
    const TVideoItem* Prev = TimeLineEx->FrameList().GetFrame(Index - 1)->DataPointer;
    const int64_t Incoming = Prev ? std::max<int64_t>(0, int64_t(Prev->Transition.Duration) * 1000) : 0;
    return Incoming + Round(f * 1000) + 1;
  }
  return 0;
}

// Loads with OpenAway set for just this call; the flag is cleared on the exception path too, so it
// cannot leak into later loads.
void TMainForm::LoadVideoAway() {
  if (!FFPlayers) return LoadVideo();
  FFPlayers->OpenAway = true;
  try {
    LoadVideo();
  } catch (...) {
    FFPlayers->OpenAway = false;
    throw;
  }
  FFPlayers->OpenAway = false;
}

void TMainForm::LoadVideo() {
  if (!TimeLineEx) return;
  TTimeLineEx* TL = TimeLineEx;
  const int32_t i = TL->FrameIndex();
  PlayerShow();
  // The clip already playing is not loaded again, unless a transition is selected, since that
  // seeks to another place in the same clip.
  if (i >= 0 && FFPlayers && i == FFPlayers->FilePlayIndex() && TL->EffectIndex() < 0 && FFirstAddFrameIndex == -1)
    return;
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  // Other handlers read the load as under way.
  TL->setProperty("Tag", 1);
  try {
    if (i >= 0) {
      FUpdatePosition = true;
      if (TimerView) TimerView->SetEnabled(true);
      if (FFPlayers) {
        // The mutex is recursive, so code called under it on this thread may take it again.
        std::lock_guard<std::recursive_mutex> Lock(FFPlayers->GetCS_TimerView());
        FFPlayers->TimerSeekDisable();
        EnablePlayerConrtols(false);
        TimerLoadVideoTimer();
      } else {
        TimerLoadVideoTimer();
      }
    }
  } catch (...) {
    LoadLogW(QStringLiteral("TimeLineClick exception"));
  }
  // Reached after a failure as well, since the handler above logs the exception and does not pass
  // it on.
  TL->setProperty("Tag", 0);
}

// Does the actual seek, either as the timer's handler or called directly by LoadVideo, and so
// checks the selection for itself.
void TMainForm::TimerLoadVideoTimer() {
  if (TimerLoadVideo) TimerLoadVideo->SetEnabled(false);
  if (TimerView) TimerView->SetEnabled(false);
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || TL->FrameIndex() < 0 || TL->FrameIndex() >= TL->FrameList().Count()) return;
  try {
    EnablePlayerConrtols(false);
    if (FFPlayers) FFPlayers->SetLoadVideoFlag(true);
    const int32_t i = TL->FrameIndex();
    const TVideoItem* C = TL->FrameList().GetFrame(i)->DataPointer;
    if (C) {
      const int64_t q = LoadVideoOffset(i, TL->EffectIndex() >= 0);
      if (TimerView) TimerView->SetEnabled(false);
      // The progress bar counts in milliseconds and the seek in microseconds: a clip at 3000000
      // with an offset of 40001 gives 3040 for the bar and 3040001 for the seek.
      SetProgressBarPosition((C->time_offset_us + q) / 1000);
      FFPlayersSeek(C->time_offset_us + q, true, true);
      try {
        if (FFPlayers)
          if (TPlayerContext* Main = FFPlayers->MainPlayerContext())
            if (TPlayerCustom* P = Main->GetFPlayer()) PlayerPositionEvent(P, q);
      } catch (...) {
      }
    }
  } catch (...) {
    LoadLogW(QStringLiteral("TimerLoadTimer Except"));
  }
  // Placed after the handler so that the load flag, the controls and the view timer are restored
  // when the seek fails too.
  if (FFPlayers) FFPlayers->SetLoadVideoFlag(false);
  EnablePlayerConrtols(true);
  if (TimerView) TimerView->SetEnabled(true);
  FUpdatePosition = true;
}

// The folder from the options wins, then the one the dialog last stood in. The dialog is not
// created just to ask, so the result may be empty.
QString TMainForm::OpenDialogFolder() {
  if (!ProgramOptions.FVideoPath.isEmpty()) return ProgramOptions.FVideoPath;
  return FOpenDialogFiles ? FOpenDialogFiles->directory().absolutePath() : QString();
}

// Created on first use and then kept, owned by the form, so its state carries over from one
// opening to the next.
QFileDialog* TMainForm::OpenDialogFiles() {
  if (!FOpenDialogFiles) {
    FOpenDialogFiles = new QFileDialog(this);
    FOpenDialogFiles->setObjectName(QStringLiteral("OpenDialogFiles"));
    FOpenDialogFiles->setOption(QFileDialog::DontUseNativeDialog, true);
    FOpenDialogFiles->setOption(QFileDialog::ReadOnly, true);
    FOpenDialogFiles->setFileMode(QFileDialog::ExistingFiles);
    FOpenDialogFiles->setSizeGripEnabled(true);
    CloseCompletionsWithDialog(FOpenDialogFiles);
    CentreOnShow(FOpenDialogFiles);
  }
  return FOpenDialogFiles;
}
