// The title editor's preview: the player clock, play and steps, the position bar with the active
// layer's cut handles, the layer-time text and step buttons, and the preview worker.
#include <QTabWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "engine/media/OldBackend.h"
#include "engine/titles/TitlePreviewPass.h"
#include "controls/ImageButton.h"
#include "foundation/Utils.h"
#include "platform/base/MainThread.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

// ---- The worker ----

TPlxUpdateVisibleLayerTherad_::TPlxUpdateVisibleLayerTherad_(TFrameTitleTemplate* Frame)
    : FrameTitleTemplate(Frame), FThread([this] { Execute(); }) {}

// Joining here keeps the thread from outliving the mutex, the condition variable and the flags
// that Execute reads.
TPlxUpdateVisibleLayerTherad_::~TPlxUpdateVisibleLayerTherad_() { Join(); }

void TPlxUpdateVisibleLayerTherad_::Wake() {
  {
    // FWoken is set under the lock that the waiting thread tests it under, so a wake arriving
    // between its test and its sleep is not lost. The notify comes after the unlock, so the woken
    // thread need not block on the lock.
    std::lock_guard<std::mutex> L(FLock);
    FWoken = true;
  }
  FWake.notify_one();
}

// The flag has to be stored before the wake: the thread rereads it as soon as it leaves its wait.
// Stop only asks for the end; Join waits for it.
void TPlxUpdateVisibleLayerTherad_::Stop() {
  FStop.store(true);
  Wake();
}

// Can be called repeatedly: after the first join the thread is no longer joinable, and only the
// stop request is repeated.
void TPlxUpdateVisibleLayerTherad_::Join() {
  Stop();
  if (FThread.joinable()) FThread.join();
}

// The thread does no layer work itself. It sleeps until woken, compares the wanted time with the
// last one shown, and hands a pass to the main thread when they differ.
void TPlxUpdateVisibleLayerTherad_::Execute() {
  TFrameTitleTemplate* F = FrameTitleTemplate;
  while (!FStop.load()) {
    {
      std::unique_lock<std::mutex> L(FLock);
      // The predicate covers spurious wake-ups and a Wake made before the wait began. Several
      // wakes during one round collapse into one, which loses nothing because the time is read
      // afresh from the frame.
      FWake.wait(L, [this] { return FWoken || FStop.load(); });
      FWoken = false;
    }
    if (FStop.load()) break;
    if (!F->FPlaying.load()) continue;
    if (F->FPlxUpdateVisibleLayerTime.load() == F->FPlxUpdateVisibleLayerTimeOld.load()) continue;
    // One pass pending at most: the pass reads the latest time when it runs. Posted through the
    // program's own queue, whose hand-over the thread sanitizer sees (Qt's queue it does not); the
    // call is dropped once the frame is gone.
    if (F->FPassPending.exchange(true)) continue;
    PostToMainThread(F, [F] { F->RunPostedPass(); });
  }
}

void TFrameTitleTemplate::RunPostedPass() {
  // Cleared before the time is read. A time stored after the read can then post another pass;
  // clearing at the end would let the worker drop that wake as already pending.
  FPassPending.store(false);
  const int64_t T = FPlxUpdateVisibleLayerTime.load();
  if (T == FPlxUpdateVisibleLayerTimeOld.load()) return;
  UpdateVisibleLayersAt(T);
  // Stores the time that was shown, not a fresh read, so a newer time that arrived during the pass
  // still counts as different.
  FPlxUpdateVisibleLayerTimeOld.store(T);
}

// ---- Pass ----

void TFrameTitleTemplate::UpdateVisibleLayersAt(int64_t Time) {
  // The pass works on local copies of the window bounds. They are published only when it returns
  // true, so otherwise the old window stays in force for PlayerTitlePosition.
  int64_t Prev = FPlxPrevTime.load(), Next = FPlxNextTime.load();
  if (TitlePreviewPass(ProjectViewMenu->View(), Time, Prev, Next, Doc.FDuration, FPlxUpdateVisibleLayerLock,
                       CheckBoxLayersAnimation->isChecked())) {
    FPlxPrevTime.store(Prev);
    FPlxNextTime.store(Next);
    PassCount.fetch_add(1);
    if (!Playing()) ProjectViewMenu->update();
  }
}

void TFrameTitleTemplate::PlayerTitlePosition(int64_t PTS) {
  if (!Playing()) return;
  // The player counts in microseconds, the bar and the passes in milliseconds, hence the factor of
  // 1000 throughout.
  const int64_t T = PTS / 1000;
  // Strictly between the two bounds the last pass still holds. With bounds 1000 and 2000, a PTS of
  // 1500000 gives 1500 and wakes nobody, while 2000000 gives 2000 and asks for a new pass.
  if (T <= FPlxPrevTime.load() || T >= FPlxNextTime.load()) {
    FPlxUpdateVisibleLayerTime.store(T);
    if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->Wake();
  }
}

void TFrameTitleTemplate::CheckBoxLayersAnimationClick() {
  if (Playing()) {
    ButtonPlayClick();
    // Remembers that play was interrupted here, so that the end of the method starts it again.
    FPlayerTag = 1;
  }
  if (!CheckBoxLayersAnimation->isChecked()) {
    ApplyLayerRecTransparency(ProjectViewMenu->View());
  }
  RecomputeVisibleLayers();
  ProjectViewMenu->update();
  // The effects tab's own preview follows.
  if (PageEffects && PageControlEditor->currentWidget() == PageEffects && TimerViewPreviewEffect) {
    FUpdatePosition = true;
    TimerViewPreviewEffectTag = 1;
    TimerViewPreviewEffect->start();
  }
  if (FPlayerTag == 1) ButtonPlayClick();
  FPlayerTag = 0;
}

// ---- Player ----

bool TFrameTitleTemplate::Playing() const {
  // Asks the player itself, not the play button or FPlaying. Without a player the answer is simply
  // no.
  if (!FPlayerTitle) return false;
  const TPlayState S = FPlayerTitle->PlayState();
  return S == psPlay || S == psResume;
}

bool TFrameTitleTemplate::PlayerTitleOpenFile(const QString& AFileName) {
  if (!FPlayerTitle->FileName().isEmpty() && FPlayerTitle->PlayState() != psStop) FPlayerTitle->Stop(true);
  // The preview's clock: the title file when there is one, else the title itself (a title name
  // needs no file), so that the preview plays in every mode.
  QString Name = AFileName;
  if (Name.isEmpty() || !QFileInfo(Name).isFile()) Name = QStringLiteral("EditedTitle.acdt");
  const bool Opened = FPlayerTitle->Open(Name, nullptr, nullptr, nullptr, true, std::max(1, ProjectViewMenu->width()),
                                         std::max(1, ProjectViewMenu->height()));
  // The title's length is in milliseconds, so 5000 is passed as 5000000.
  if (Opened) FPlayerTitle->SetDuration(Doc.FDuration * 1000);
  return Opened;
}

void TFrameTitleTemplate::ShowTime(int64_t Ms) {
  LabelTime->setText(MicrosecondsToTimeText(std::max<int64_t>(Ms, 0) * 1000, true, true));
}

void TFrameTitleTemplate::ButtonPlayClick() {
  // The button still shows the old state here, so this branch prepares a start: layers at the
  // bar's position are made current and the player is sought there before it resumes. At the end
  // of the bar, play begins again from 0.
  if (!ButtonPlay->Down()) {
    DeselectLayers();
    UpdateLayerComponents();
    if (ProgressBar->Position() >= ProgressBar->Max()) ProgressBar->SetPosition(0);
    UpdateVisibleLayersAt(ProgressBar->Position());
    FPlayerTitle->Seek(ProgressBar->Position() * 1000, TSeekFlags{}, true);
  }
  ButtonPlay->SetDown(!ButtonPlay->Down());
  if (ButtonPlay->Down()) {
    TimerPosition->start();
    TimerView->start();
    // FPlaying is the atomic copy of the state that the worker reads. It is set before the wake
    // below, because the worker ignores wakes while it is false.
    FPlaying.store(true);
    FPlayerTitle->Resume();
  } else {
    TimerPosition->stop();
    TimerView->stop();
    FPlaying.store(false);
    FPlayerTitle->Pause();
    ProjectViewMenu->update();
  }
  if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->Wake();
}

void TFrameTitleTemplate::TimerPositionTimer() {
  if (!(ButtonPlay->Down() || ButtonBackStep->Tag == 1 || ButtonNextStep->Tag == 1)) return;
  // While the user drags (BarTag is not 0) the clock must not pull the bar away. FTrackChanging
  // shuts out re-entry while this method itself moves the bar, and is therefore cleared on the
  // exception path too.
  if (FTrackChanging || BarTag != 0) return;
  try {
    const int64_t T = std::max<int64_t>(FPlayerTitle->CurrentPTS(), 0) / 1000;
    FTrackChanging = true;
    ProgressBar->SetPosition(T);
    ShowTime(T);
    FTrackChanging = false;
  } catch (...) {
    FTrackChanging = false;
  }
}

void TFrameTitleTemplate::ButtonNextStepClick() {
  if (Playing()) ButtonPlayClick();
  DeselectLayers();
  UpdateLayerComponents();
  // Snaps the position down to the frame grid before stepping. With a frame of 40 ms, position 50
  // becomes 40 and the step leads to 80.
  const int64_t G = int64_t(std::trunc(std::trunc(double(ProgressBar->Position()) / FFrameDuration) * FFrameDuration));
  const int64_t P = std::min<int64_t>(G + int64_t(std::nearbyint(FFrameDuration)), ProgressBar->Max());
  // At the end of the bar the step is held at Max, so there is nothing to show or seek.
  if (P == ProgressBar->Position()) return;
  ProgressBar->SetPosition(P);
  UpdateVisibleLayersAt(P);
  ShowTime(P);
  FPlayerTitle->Seek(P * 1000, TSeekFlags{}, true);
}

void TFrameTitleTemplate::ButtonBackStepClick() {
  if (Playing()) ButtonPlayClick();
  DeselectLayers();
  UpdateLayerComponents();
  // Same grid as the forward step, then one frame back: with 40 ms frames, 90 snaps to 80 and
  // leads to 40. The result is held at 0.
  const int64_t G = int64_t(std::trunc(std::trunc(double(ProgressBar->Position()) / FFrameDuration) * FFrameDuration));
  const int64_t P = std::max<int64_t>(G - int64_t(std::nearbyint(FFrameDuration)), 0);
  if (P == ProgressBar->Position()) return;
  ProgressBar->SetPosition(P);
  UpdateVisibleLayersAt(P);
  ShowTime(P);
  FPlayerTitle->Seek(P * 1000, TSeekFlags{}, true);
}

void TFrameTitleTemplate::SetDuration(int64_t D) {
  if (D == Doc.FDuration) return;
  Doc.FDuration = D;
  ProgressBar->SetMax(D);
  // Max is read after SetMax, so the cut end lands on the new end of the title.
  ProgressBar->SetCutEnd(ProgressBar->Max());
  LabelDuration->setText(MicrosecondsToTimeText(D * 1000, true, true));
}

// ---- Drags on the bar ----

void TFrameTitleTemplate::ProgressBarChangePosBegin(TMovingState MovingState) {
  if (Playing()) {
    FPlayerTag = 1;
    ButtonPlayClick();
  }
  // FCutFlag still describes the previous action here, so this must precede its update below. In a
  // run of cut drags the position from before the first one is kept, and the cut buttons return to
  // it.
  if (!FCutFlag) FOldPosition = ProgressBar->Position();
  // The magnet's states: 0 is ready to snap, 1 is snapped to the position, 2 is off for this drag,
  // 3 means the handle started on the position and may leave freely. It starts off when the
  // position lies on the opposite handle, where snapping would shrink the span to nothing.
  FMagneticState = 0;
  FCutFlag = MovingState == msLeftCut || MovingState == msRightCut;
  const int64_t P = ProgressBar->Position();
  if (MovingState == msLeftCut) {
    BarTag = 1;
    if (P == ProgressBar->CutEnd())
      FMagneticState = 2;
    else if (P == ProgressBar->CutBegin())
      FMagneticState = 3;
  } else if (MovingState == msRightCut) {
    BarTag = 2;
    if (P == ProgressBar->CutBegin())
      FMagneticState = 2;
    else if (P == ProgressBar->CutEnd())
      FMagneticState = 3;
  } else {
    BarTag = 3;
    ShowTime(P);
  }
  FPlayerTitle->Seek(P * 1000, TSeekFlags{}, true);
  UpdateVisibleLayersAt(P);
  ShowCutTimes();
}

void TFrameTitleTemplate::ProgressBarChangePosMoving(TMovingState MovingState) {
  try {
    const int64_t P = ProgressBar->Position();
    int64_t V = MovingState == msLeftCut ? ProgressBar->CutBegin() : MovingState == msRightCut ? ProgressBar->CutEnd() : P;
    const bool Cut = MovingState == msLeftCut || MovingState == msRightCut;
    if (FMagneticState != 2 && Cut && ProgressBar->width() > 0) {
      // K is milliseconds per pixel, so the snap distance stays 10 pixels at any length. A range
      // of 10000 on a bar 500 wide gives 20, and the handle snaps within 200 ms.
      const double K = double(ProgressBar->Max() - ProgressBar->Min()) / double(ProgressBar->width());
      if (K != 0) {
        if (std::abs(double(V - P)) / K <= 10) {
          if (FMagneticState == 0) FMagneticState = 1;
          if (FMagneticState != 3) {
            if (MovingState == msLeftCut)
              ProgressBar->SetCutBegin(P);
            else
              ProgressBar->SetCutEnd(P);
            V = P;
          }
        } else if (FMagneticState == 3) {
          // A handle that began on the position has moved clear of it, so from now on it can snap
          // back.
          FMagneticState = 0;
        } else if (FMagneticState == 1) {
          // Pulling a snapped handle more than 10 pixels away releases it and leaves the magnet
          // off until the next drag begins.
          FMagneticState = 2;
        }
      }
    }
    if (Cut) {
      ShowTime(std::min(V, ProgressBar->Max()));
      ShowCutTimes();
    } else {
      ShowTime(std::min(P, ProgressBar->Max()));
      FPlayerTitle->Seek(P * 1000, TSeekFlags{}, true);
    }
    UpdateVisibleLayersAt(V);
  } catch (...) {
  }
}

void TFrameTitleTemplate::ProgressBarChangePosEnd(TMovingState MovingState) {
  // The bar takes no input while the drag is being finished. It is enabled again after the try
  // block, so an exception cannot leave it disabled.
  ProgressBar->setEnabled(false);
  try {
    if (FMagneticState == 1) {
      if (MovingState == msLeftCut) ProgressBar->SetCutBegin(ProgressBar->Position());
      if (MovingState == msRightCut) ProgressBar->SetCutEnd(ProgressBar->Position());
    }
    const int64_t T = MovingState == msLeftCut    ? ProgressBar->CutBegin()
                      : MovingState == msRightCut ? ProgressBar->CutEnd()
                                                  : ProgressBar->Position();
    UpdateVisibleLayersAt(T);
    FPlayerTitle->Seek(T * 1000, TSeekFlags{}, true);
    // Play resumes from the bar's position, since ButtonPlayClick seeks there again, even when the
    // seek above went to a cut handle.
    if (FPlayerTag == 1) ButtonPlayClick();
  } catch (...) {
  }
  FPlayerTag = 0;
  ShowCutTimes();
  BarTag = 0;
  ProgressBar->setEnabled(true);
}

// ---- The layer's span ----

void TFrameTitleTemplate::CutBeginButtonClick() {
  // After work on the cut handles, the saved position is put back first, and the cut is taken from
  // there.
  if (FCutFlag) {
    ProgressBar->SetPosition(FOldPosition);
    FCutFlag = false;
  }
  ProgressBar->SetCutBegin(ProgressBar->Position());
  ShowCutTimes();
}

void TFrameTitleTemplate::CutEndButtonClick() {
  if (FCutFlag) {
    ProgressBar->SetPosition(FOldPosition);
    FCutFlag = false;
  }
  ProgressBar->SetCutEnd(ProgressBar->Position());
  ShowCutTimes();
}

void TFrameTitleTemplate::CutEditChange() {
  if (Playing()) ButtonPlayClick();
  const QString Text = CutEdit->text();
  const int32_t Dash = Text.indexOf(QLatin1Char('-'));
  const QString BeginText = Dash < 0 ? Text : Text.left(Dash);
  const QString EndText = Dash < 0 ? QString() : Text.mid(Dash + 1);
  int64_t Begin = std::max<int64_t>(TimeTextToMilliseconds(BeginText.trimmed()), 0);
  int64_t End = std::max<int64_t>(TimeTextToMilliseconds(EndText.trimmed()), 0);
  bool Repaired = false;
  // An empty or reversed span is repaired to 100 ms: 5000 to 3000 becomes 2900 to 3000, and 0 to 0
  // becomes 0 to 100, as far as Max allows.
  if (Begin >= End) {
    if (Begin <= 0)
      End = std::min<int64_t>(Begin + 100, ProgressBar->Max());
    else
      Begin = std::max<int64_t>(End - 100, 0);
    Repaired = true;
  }
  const int32_t Caret = CutEdit->cursorPosition();
  int64_t Chosen = -1;
  // The caret tells which half is being edited. With neither time changed, a caret at 5 selects
  // the begin and one at 20 the end, and that edge is previewed. When both are set, the end is
  // shown.
  const bool NewBegin = !(Begin == ProgressBar->CutBegin() && Caret > 12);
  const bool NewEnd = End != ProgressBar->CutEnd() || Caret > 13;
  // A begin beyond the old end is not held back by it.
  if (NewBegin && NewEnd) ProgressBar->SetCutEnd(ProgressBar->Max());
  if (NewBegin) {
    ProgressBar->SetCutBegin(Begin);
    Chosen = Begin;
  }
  if (NewEnd) {
    ProgressBar->SetCutEnd(End);
    Chosen = End;
  }
  FCutFlag = true;
  if (Chosen >= 0) UpdateVisibleLayersAt(Chosen);
  // The text is rewritten only after a repair, so ordinary typing is left as entered. ShowCutTimes
  // updates the settings panel itself.
  if (Repaired)
    ShowCutTimes();
  else
    SettingsPanelToTimes();
}

void TFrameTitleTemplate::ShowCutTimes() {
  // With signals blocked, setText does not report a change as if the user had typed. The previous
  // blocking state is restored afterwards, and so is the caret, which setText moves.
  const bool Blocked = CutEdit->blockSignals(true);
  const int32_t Caret = CutEdit->cursorPosition();
  CutEdit->setText(MicrosecondsToTimeText(ProgressBar->CutBegin() * 1000, true, true) + QStringLiteral(" - ") +
                   MicrosecondsToTimeText(ProgressBar->CutEnd() * 1000, true, true));
  CutEdit->setCursorPosition(Caret);
  CutEdit->deselect();
  CutEdit->blockSignals(Blocked);
  SettingsPanelToTimes();
}

void TFrameTitleTemplate::CutStepMouseDown(TImageButton* Button) {
  if (ButtonPlay->Down()) ButtonPlayClick();
  if (FCutFlag) FOldPosition = ProgressBar->Position();
  FCutFlag = true;
  TimerUpDownTag = Button ? Button->Tag : 0;
  // The first step is immediate. It sets the interval to 100, so the 400 must come after it: one
  // step, a pause of 400 ms, then repeats every 100 ms while the button is held.
  TimerUpDownTimer();
  TimerUpDown->setInterval(400);
  TimerUpDown->start();
}

void TFrameTitleTemplate::CutStepMouseUp() {
  TimerUpDown->stop();
  TimerUpDownTag = 0;
}

void TFrameTitleTemplate::TimerUpDownTimer() {
  TimerUpDown->setInterval(100);
  try {
    const int64_t Step = int64_t(std::nearbyint(FFrameDuration));
    // T is read back from the bar after each change, so the preview uses the value the bar really
    // holds. Tag 0 changes nothing.
    int64_t T = -1;
    switch (TimerUpDownTag) {
      case 1: ProgressBar->SetCutBegin(ProgressBar->CutBegin() + Step), T = ProgressBar->CutBegin(); break;
      case 2: ProgressBar->SetCutBegin(ProgressBar->CutBegin() - Step), T = ProgressBar->CutBegin(); break;
      case 3: ProgressBar->SetCutEnd(ProgressBar->CutEnd() + Step), T = ProgressBar->CutEnd(); break;
      case 4: ProgressBar->SetCutEnd(ProgressBar->CutEnd() - Step), T = ProgressBar->CutEnd(); break;
      default: break;
    }
    if (TimerUpDownTag > 0) {
      ShowCutTimes();
      UpdateVisibleLayersAt(T);
    }
  } catch (...) {
    // A failed step ends the repetition, so the error does not recur on each tick.
    TimerUpDown->stop();
  }
}
