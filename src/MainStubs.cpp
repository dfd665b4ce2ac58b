// The main window's members that later areas of the window build out; here each does the least its
// callers need.
#include <QWidget>

#include "Main.h"

QWidget* TMainForm::GetAudioRecordFrame() { return nullptr; }

void TMainForm::SettingsPanelToText(bool) {}

void TMainForm::PlayTextInAnimationDemo(int32_t) {}
void TMainForm::PlayTextOutAnimationDemo(int32_t) {}
void TMainForm::PlayClipartInAnimationDemo(int32_t) {}
void TMainForm::PlayClipartOutAnimationDemo(int32_t) {}
void TMainForm::PlayPictureGifDemo(int32_t) {}
