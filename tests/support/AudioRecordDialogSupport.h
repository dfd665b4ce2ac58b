// The voice recording dialog in window tests: a take begins only once the microphone is heard.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>

#include "Dialogs/DlgAudioRecord/DlgAudioRecord.h"
#include "support/AudioCaptureSupport.h"
#include "support/TestSupport.h"

// A take chosen waits for the microphone's first sound, 9s enough for a block in mono or stereo
// (left out of the take, whose capture is paused until then), and starts with it.
inline void HearMicrophone(TFormAudioRecord& D) {
  ASSERT_TRUE(D.Recorder().WaitingForSound());
  ASSERT_FALSE(D.Recorder().Working());
  EXPECT_FALSE(D.ButtonStartRecord->isEnabled() && D.ButtonStartRecord->isVisible());
  TInjectedCapture::Push(9, 2 * TAudioCapture::BlockFrames);
  ASSERT_TRUE(WaitFor([&] { return D.Recorder().Working(); }));
}
