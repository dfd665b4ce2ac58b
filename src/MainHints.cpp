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

void TMainForm::CreateToolHintTimers() {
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
  if (OnMainWindowActive) return OnMainWindowActive();
  return QApplication::activeWindow() == this;
}

TPoint TMainForm::ToolHintPoint(QWidget* Button, int32_t X, int32_t Y) const {
  if (!Button) return TPoint(X, Y);
  const QPoint P = Button->mapToGlobal(QPoint(X, Y));
  return TPoint(P.x(), P.y());
}

void TMainForm::TimerCuttingHintTimer() {
  if (!TimerCuttingHint) return;
  // The hint waits for the main window.
  if (!MainWindowActive()) {
    TimerCuttingHint->SetEnabled(false);
    TimerCuttingHint->SetEnabled(true);
    return;
  }
  TimerCuttingHint->SetEnabled(false);
  if (!TimeLineEx || TimeLineEx->FrameList().Count() == 0) return;
  TimerCuttingHint->Tag = 1;
  TRect Square(0, 0, 67, 67);
  if (TimeLineEx->TimeLineBlock && TimeLineEx->TimeLineBlock->LayerSlides)
    if (PSlideDrawInfo First = TimeLineEx->TimeLineBlock->LayerSlides->GetFirstVisibleSlides()) {
      const int32_t Left = First->TransitionRect.Left - (67 - First->TransitionRect.Width()) / 2;
      Square = TRect(Left, First->Rect.Top - 23, Left + 67, First->Rect.Top + 44);
    }
  if (ShowCuttingHint(Square) != 2) TimerCuttingHint->Tag = 2;
}

void TMainForm::TimerHintPanZoomTimer() {
  if (!ButtonEnabled(SpeedButtonToolsPanZoom) || ToolHintVisible(QStringLiteral("History")) ||
      ToolHintVisible(QStringLiteral("StretchInFrame")) || ToolHintVisible(QStringLiteral("VideoLayers")) ||
      !MainWindowActive())
    return;
  TimerHintPanZoom->SetEnabled(false);
  if (ProgramOptions.HintPanZoomFlag)
    ShowToolHint(QStringLiteral("PanZoom"), ToolHintPoint(SpeedButtonToolsPanZoom, -3, 5));
}

void TMainForm::TimerHintStretchInFrameTimer() {
  if (!ButtonEnabled(SpeedButtonToolsStretchInFrame) || ToolHintVisible(QStringLiteral("History")) ||
      ToolHintVisible(QStringLiteral("PanZoom")) || ToolHintVisible(QStringLiteral("VideoLayers")) ||
      !MainWindowActive())
    return;
  TimerHintStretchInFrame->SetEnabled(false);
  if (ProgramOptions.HintStretchInFrame)
    ShowToolHint(QStringLiteral("StretchInFrame"), ToolHintPoint(SpeedButtonToolsStretchInFrame, -3, 5));
}

void TMainForm::TimerHintVideoLayersTimer() {
  if (!ButtonEnabled(SpeedButtonToolsPanZoom) || ToolHintVisible(QStringLiteral("History")) ||
      ToolHintVisible(QStringLiteral("StretchInFrame")) || ToolHintVisible(QStringLiteral("PanZoom")) ||
      !MainWindowActive())
    return;
  TimerHintVideoLayers->SetEnabled(false);
  if (ProgramOptions.FormHintVideoLayers && TimeLineEx && TimeLineEx->FrameList().Count() > 0 &&
      TimeLineEx->LayerVideoLayers().Count() == 0)
    ShowToolHint(QStringLiteral("VideoLayers"), ToolHintPoint(SpeedButtonAddVideoLayer, -3, 5));
}
