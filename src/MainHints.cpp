// The one-time hints of the editing buttons: their timers wait until the button can act, no other
// hint shows and the main window is active, then show their hint once when it is still due.
#include <QApplication>
#include <QWidget>

#include "Main.h"
#include "Units/timeline/TimeLineBlock.h"
#include "Units/timeline/TimeLineBlockSlides.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "platform/widgets/ExtCtrls.h"

namespace {
bool ButtonEnabled(const QWidget* Button) { return Button && Button->isEnabled(); }
}  // namespace

// Prepares the four hint timers without starting them. A repeated call creates no second set: it
// keeps the existing timers, but stops them and restores their intervals and handlers.
void TMainForm::CreateToolHintTimers() {
  // The timer is taken by reference to the member pointer, so that a newly created one is stored
  // in the window.
  auto Make = [this](TTimer*& Timer, const char* Name, int32_t Interval, void (TMainForm::*Handler)()) {
    if (!Timer) Timer = new TTimer(this);
    Timer->setObjectName(QString::fromLatin1(Name));
    Timer->SetInterval(Interval);
    Timer->SetEnabled(false);
    Timer->OnTimer = [this, Handler](TObject*) { (this->*Handler)(); };
  };
  Make(TimerCuttingHint, "TimerCuttingHint", 1000, &TMainForm::TimerCuttingHintTimer);
  Make(TimerHintPanZoom, "TimerHintPanZoom", 100, &TMainForm::TimerHintPanZoomTimer);
  Make(TimerHintStretchInFrame, "TimerHintStretchInFrame", 2000, &TMainForm::TimerHintStretchInFrameTimer);
  Make(TimerHintVideoLayers, "TimerHintVideoLayers", 5000, &TMainForm::TimerHintVideoLayersTimer);
}

bool TMainForm::MainWindowActive() const {
  // When set, this callback replaces the check of the application's active window entirely.
  if (OnMainWindowActive) return OnMainWindowActive();
  return QApplication::activeWindow() == this;
}

// Converts a point relative to the button into screen coordinates; without a button the numbers
// come back unchanged.
TPoint TMainForm::ToolHintPoint(QWidget* Button, int32_t X, int32_t Y) const {
  if (!Button) return TPoint(X, Y);
  const QPoint P = Button->mapToGlobal(QPoint(X, Y));
  return TPoint(P.x(), P.y());
}

// Tag records the progress: 1 once the hint is about to show, 2 when ShowCuttingHint returns
// anything but 2. An empty timeline stops the timer and leaves Tag alone.
void TMainForm::TimerCuttingHintTimer() {
  if (!TimerCuttingHint) return;
  // The hint waits for the main window.
  if (!MainWindowActive()) {
    // Switching off and on starts the waiting interval afresh.
    TimerCuttingHint->SetEnabled(false);
    TimerCuttingHint->SetEnabled(true);
    return;
  }
  TimerCuttingHint->SetEnabled(false);
  if (!TimeLineEx || TimeLineEx->FrameList().Count() == 0) return;
  TimerCuttingHint->Tag = 1;
  // Used as it is when no visible slide supplies a position.
  TRect Square(0, 0, 67, 67);
  if (TimeLineEx->TimeLineBlock && TimeLineEx->TimeLineBlock->LayerSlides)
    if (PSlideDrawInfo First = TimeLineEx->TimeLineBlock->LayerSlides->GetFirstVisibleSlides()) {
      // Centres the 67-wide square on the transition: with Left 100 and width 27 it starts at 100
      // - 40 / 2 = 80 and ends at 147. Vertically it reaches from 23 above the slide's top to 44
      // below it, again 67.
      const int32_t Left = First->TransitionRect.Left - (67 - First->TransitionRect.Width()) / 2;
      Square = TRect(Left, First->Rect.Top - 23, Left + 67, First->Rect.Top + 44);
    }
  if (ShowCuttingHint(Square) != 2) TimerCuttingHint->Tag = 2;
}

// Decides whether a hint's turn has come. On false the timer keeps running and the next tick tries
// again; on true it is stopped, so the caller gets one chance. The hint's own name is skipped in
// the search for visible ones.
bool TMainForm::ToolHintTick(TTimer* Timer, const QWidget* Button, const QString& Name) {
  static const char* const Hints[] = {"History", "StretchInFrame", "PanZoom", "VideoLayers"};
  if (!Timer || !ButtonEnabled(Button) || !MainWindowActive()) return false;
  for (const char* Other : Hints)
    if (Name != QLatin1String(Other) && ToolHintVisible(QString::fromLatin1(Other))) return false;
  Timer->SetEnabled(false);
  return true;
}

// ToolHintTick must come first in the condition: it stops the timer even when the option says that
// the hint is no longer due, which ends the polling.
void TMainForm::TimerHintPanZoomTimer() {
  if (ToolHintTick(TimerHintPanZoom, SpeedButtonToolsPanZoom, QStringLiteral("PanZoom")) &&
      ProgramOptions.HintPanZoomFlag)
    ShowToolHint(QStringLiteral("PanZoom"), ToolHintPoint(SpeedButtonToolsPanZoom, -3, 5));
}

void TMainForm::TimerHintStretchInFrameTimer() {
  if (ToolHintTick(TimerHintStretchInFrame, SpeedButtonToolsStretchInFrame, QStringLiteral("StretchInFrame")) &&
      ProgramOptions.HintStretchInFrame)
    ShowToolHint(QStringLiteral("StretchInFrame"), ToolHintPoint(SpeedButtonToolsStretchInFrame, -3, 5));
}

// The timeline conditions are tested after the timer has stopped. With no clips, or with a video
// layer already present, the hint is dropped for this run of the timer rather than postponed.
void TMainForm::TimerHintVideoLayersTimer() {
  // The video-layer hint waits on the motion button, as the others of its row do.
  if (ToolHintTick(TimerHintVideoLayers, SpeedButtonToolsPanZoom, QStringLiteral("VideoLayers")) &&
      ProgramOptions.FormHintVideoLayers && TimeLineEx && TimeLineEx->FrameList().Count() > 0 &&
      TimeLineEx->LayerVideoLayers().Count() == 0)
    ShowToolHint(QStringLiteral("VideoLayers"), ToolHintPoint(SpeedButtonAddVideoLayer, -3, 5));
}
