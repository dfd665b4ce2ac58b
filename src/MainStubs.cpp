// The main window's members that later areas of the window build out; here each does the least its
// callers need.
#include <QWidget>

#include "Main.h"
#include "Units/preview/Players.h"

void TMainForm::ButtonPlayClick() {
  if (!FFPlayers) return;
  if (FFPlayers->Playing())
    FFPlayers->Pause();
  else
    FFPlayers->Resume();
}

void TMainForm::FFPlayersSeekThread(int64_t /*Position*/, bool /*WaitForSeekEnd*/, bool /*PrepareNextPlayer*/) {
  // The player set's seek is not there yet: the frames shown are re-processed instead.
  if (!FFPlayers) return;
  if (TPlayerContext* C = FFPlayers->MainPlayerContext()) C->ResetProcessedFrames();
}

QWidget* TMainForm::GetAudioRecordFrame() { return nullptr; }

void TMainForm::SettingsPanelToText(bool) {}

void TMainForm::PlayTextInAnimationDemo(int32_t) {}
void TMainForm::PlayTextOutAnimationDemo(int32_t) {}
void TMainForm::PlayClipartInAnimationDemo(int32_t) {}
void TMainForm::PlayClipartOutAnimationDemo(int32_t) {}
void TMainForm::PlayPictureGifDemo(int32_t) {}

void TMainForm::AddFiles(const QStringList& Files) { LastAddedFiles = Files; }
