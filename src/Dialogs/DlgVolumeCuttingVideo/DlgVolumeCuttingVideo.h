// The cutting tool's volume pop-up: a second volume pop-up of the program's own kind (TFormVolume),
// 42 x 90 with only its volume bar (0 .. Max), standing with its bottom on the point it is shown at.
// It reports every change of the bar at once with the caller's mute flag, closes after ten seconds
// without a change (fading out, with a report) and is hidden without a report by a click elsewhere,
// a second click on the mute button or the closing of the tool. One for the whole process, made on
// first use.
#pragma once

#include <cstdint>

#include "Dialogs/DlgVolume/DlgVolume.h"

// Shows the pop-up for AOwner with its horizontal centre at X and its bottom at Y (screen points),
// or re-arms it when it shows.
void ShowVolumeCuttingVideo(QWidget* AOwner, int32_t X, int32_t Y, TVolumeChangeEvent OnChange, bool* MutePtr,
                            int32_t* VolumePtr, int32_t Max);
// Hides the pop-up without a report when it shows.
void HideVolumeCuttingVideo();
// The pop-up exists and shows, or a close without report is under way.
bool IsVolumeCuttingVideoShown();
// The pop-up shows and Window is the pop-up or one of its children.
bool IsVolumeCuttingVideoWindow(const QWidget* Window);
// The pop-up (null until first shown).
TFormVolume* FormVolumeCuttingVideo();
// Frees the pop-up (when the tool is destroyed and at the end of the program).
void FreeFormVolumeCuttingVideo();
