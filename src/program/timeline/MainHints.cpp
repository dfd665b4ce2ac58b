// The one-time hints of the editing buttons: their timers wait until the button can act, no other
// hint shows and the main window is active, then show their hint once when it is still due.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "Dialogs/DlgTutorialHint/TutorialHint.h"
#include "Dialogs/DlgTutorialHint/TutorialHintMembers.h"
#include "program/window/Main.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/HintBalloon.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"

namespace {
// A missing button counts as disabled, so a hint timer whose button does not exist yet goes on
// waiting.
bool ButtonEnabled(const QWidget* Button) { return Button && Button->isEnabled(); }

// Closes Hint and hands the press at Global on to Browser once the hint is gone, so that the click
// lands in the browser as if the hint had not been over it.
void PassPressTo(TFormTutorialHint& Hint, QWidget* Browser, const QPointF& Global) {
  // The hint is closed even when there is no browser to pass the press to.
  Hint.Done(2);
  if (!Browser) return;
  Browser->setFocus();
  auto* Area = qobject_cast<QAbstractScrollArea*>(Browser);
  // The viewport of a scroll area receives its mouse events, so the press has to go there and not
  // to the area itself. The QPointer turns null if the widget is destroyed before the timer runs.
  QPointer<QWidget> Target = Area ? Area->viewport() : Browser;
  // Zero delay means after the current event has been handled, back in the event loop. With Target
  // as context object, the call is dropped if the widget dies first.
  QTimer::singleShot(0, Target.data(), [Target, Global] {
    if (!Target) return;
    // Mapped only at delivery, so the local point fits where the widget lies by then.
    const QPointF Local = Target->mapFromGlobal(Global);
    // Qt's last button argument is the state after the event: left held for the press, none for
    // the release below.
    QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Press);
    // The press is handled synchronously and its handlers may delete the widget, so the pointer is
    // tested again before the release.
    if (!Target) return;
    QMouseEvent Release(QEvent::MouseButtonRelease, Local, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Release);
  });
}
}  // namespace

// Can be called again: existing timers are kept and get their name, interval and handler anew. All
// of them are left switched off, so a hint starts only when other code enables its timer.
void TMainForm::CreateToolHintTimers() {
  auto Make = [this](TTimer*& Timer, const char* Name, int32_t Interval, void (TMainForm::*Handler)()) {
    if (!Timer) Timer = new TTimer(this);
    Timer->setObjectName(QString::fromLatin1(Name));
    Timer->SetInterval(Interval);
    Timer->SetEnabled(false);
    Timer->OnTimer = [this, Handler](TObject*) { (this->*Handler)(); };
  };
  // The interval is both the first delay and the time between retries, since a handler that finds
  // its button not ready leaves the timer running.
  Make(TimerCuttingHint, "TimerCuttingHint", 1000, &TMainForm::TimerCuttingHintTimer);
  Make(TimerHintPanZoom, "TimerHintPanZoom", 100, &TMainForm::TimerHintPanZoomTimer);
  Make(TimerHintStretchInFrame, "TimerHintStretchInFrame", 2000, &TMainForm::TimerHintStretchInFrameTimer);
  Make(TimerHintVideoLayers, "TimerHintVideoLayers", 5000, &TMainForm::TimerHintVideoLayersTimer);
  Make(TimerStartNews, "TimerStartNews", 5000, &TMainForm::TimerStartNewsTimer);
}

// OnMainWindowActive, when set, replaces the question to Qt altogether.
bool TMainForm::MainWindowActive() const {
  if (OnMainWindowActive) return OnMainWindowActive();
  return QApplication::activeWindow() == this;
}

// Turns a point in the button's own coordinates into desktop coordinates, which ShowToolHint
// expects. Without a button, X and Y come back unchanged.
TPoint TMainForm::ToolHintPoint(QWidget* Button, int32_t X, int32_t Y) const {
  if (!Button) return TPoint(X, Y);
  const QPoint P = Button->mapToGlobal(QPoint(X, Y));
  return TPoint(P.x(), P.y());
}

void TMainForm::TimerCuttingHintTimer() {
  if (!TimerCuttingHint) return;
  // The hint waits for the main window.
  if (!MainWindowActive()) {
    // Off and on again restarts the countdown, so a full interval passes before the next look.
    TimerCuttingHint->SetEnabled(false);
    TimerCuttingHint->SetEnabled(true);
    return;
  }
  // From here on the attempt is made once: with an empty timeline the timer stays off and Tag
  // keeps its value.
  TimerCuttingHint->SetEnabled(false);
  if (!TimeLineEx || TimeLineEx->FrameList().Count() == 0) return;
  // Tag is 1 during the attempt and stays so when ShowCuttingHint answers 2, its result for a hint
  // that was not shown; another result makes it 2.
  TimerCuttingHint->Tag = 1;
  // Fallback when the slide layer has no visible slide to measure.
  TRect Square(0, 0, 67, 67);
  if (TimeLineEx->TimeLineBlock && TimeLineEx->TimeLineBlock->LayerSlides)
    if (PSlideDrawInfo First = TimeLineEx->TimeLineBlock->LayerSlides->GetFirstVisibleSlides()) {
      // Centres a square of 67 on the transition's rectangle. With Left 100 and width 27 the
      // margin is (67 - 27) / 2 = 20, so the square runs from 80 to 147. Vertically it reaches
      // from 23 above the slide's top to 44 below it, again 67.
      const int32_t Left = First->TransitionRect.Left - (67 - First->TransitionRect.Width()) / 2;
      Square = TRect(Left, First->Rect.Top - 23, Left + 67, First->Rect.Top + 44);
    }
  if (ShowCuttingHint(Square) != 2) TimerCuttingHint->Tag = 2;
}

// The gate shared by the button hints. False leaves the timer running for another try; true has
// stopped it, so the caller gets one chance and must decide at once whether the hint is due.
bool TMainForm::ToolHintTick(TTimer* Timer, const QWidget* Button, const QString& Name) {
  static const char* const Hints[] = {"History", "StretchInFrame", "PanZoom", "VideoLayers"};
  if (!Timer || !ButtonEnabled(Button) || !MainWindowActive()) return false;
  // The hint's own name is skipped, so only a different balloon holds it back. The "Info" balloon
  // is not in the list and delays none of them.
  for (const char* Other : Hints)
    if (Name != QLatin1String(Other) && ToolHintVisible(QString::fromLatin1(Other))) return false;
  Timer->SetEnabled(false);
  return true;
}

void TMainForm::TimerHintPanZoomTimer() {
  // The gate comes first in the condition on purpose: it stops the timer even when the option says
  // the hint is no longer wanted.
  if (ToolHintTick(TimerHintPanZoom, SpeedButtonToolsPanZoom, QStringLiteral("PanZoom")) &&
      ProgramOptions.HintPanZoomFlag)
    ShowToolHint(QStringLiteral("PanZoom"), ToolHintPoint(SpeedButtonToolsPanZoom, -3, 5));
}

void TMainForm::TimerHintStretchInFrameTimer() {
  // Two flags must agree: HintStretchInFrame here and FormHintStretchInFrame in ShowToolHint.
  // ToolHintClosed clears both together.
  if (ToolHintTick(TimerHintStretchInFrame, SpeedButtonToolsStretchInFrame, QStringLiteral("StretchInFrame")) &&
      ProgramOptions.HintStretchInFrame)
    ShowToolHint(QStringLiteral("StretchInFrame"), ToolHintPoint(SpeedButtonToolsStretchInFrame, -3, 5));
}

void TMainForm::TimerHintVideoLayersTimer() {
  // The video-layer hint waits on the motion button, as the others of its row do.
  if (ToolHintTick(TimerHintVideoLayers, SpeedButtonToolsPanZoom, QStringLiteral("VideoLayers")) &&
      ProgramOptions.FormHintVideoLayers && TimeLineEx && TimeLineEx->FrameList().Count() > 0 &&
      TimeLineEx->LayerVideoLayers().Count() == 0)
    ShowToolHint(QStringLiteral("VideoLayers"), ToolHintPoint(SpeedButtonAddVideoLayer, -3, 5));
}

// ---- The painted tutorial hints ----

namespace {
// The kind of the timeline's first clip (0 for none).
int FirstClipKind(TTimeLineEx* TL) {
  // A first frame without data gives 0 as well, so the caller can't tell it from an empty
  // timeline.
  if (!TL || TL->FrameList().Count() == 0) return 0;
  TFrame* F = TL->FrameList().GetFrame(0);
  return F && F->DataPointer ? static_cast<int>(F->DataPointer->TypeItem) : 0;
}
}  // namespace

// Answers 2 whenever the hint is not shown, otherwise what the hint itself returns.
// TimerCuttingHintTimer relies on that 2 to tell the cases apart.
int32_t TMainForm::ShowCuttingHint(const TRect& Square) {
  // Only over the active main window: another window of the program waits it out.
  if (!MainWindowActive() || !TimeLineEx || isMinimized()) return 2;
  TRegistry Reg;
  // The mere existence of the value suppresses the hint, whatever it holds. A registry key that
  // can't be opened suppresses it too.
  if (!OpenProgramRegKey(&Reg) || Reg.ValueExists(QStringLiteral("FormCuttingHintShow"))) return 2;
  TTimeLineEx* TL = TimeLineEx;
  TRect Sq = Square;
  if (TL->FrameIndex() > 0) {
    // The hint points at the first clip: it is selected without an event and scrolled to.
    TL->SelectFrame(0, false, true);
    // Scrolling moves the slides, so the square passed in no longer fits; it is measured afresh
    // below by the same rule as in TimerCuttingHintTimer. With no visible slide the old one is
    // kept.
    TL->ScrollToFrame(0);
    TL->InvalidateComponent(true);
    if (TL->TimeLineBlock && TL->TimeLineBlock->LayerSlides)
      if (PSlideDrawInfo First = TL->TimeLineBlock->LayerSlides->GetFirstVisibleSlides()) {
        const int32_t Left = First->TransitionRect.Left - (67 - First->TransitionRect.Width()) / 2;
        Sq = TRect(Left, First->Rect.Top - 23, Left + 67, First->Rect.Top + 44);
      }
  }
  // The square in the window's client coordinates, wherever the window lies on the desktop.
  const QRect InWindow(TL->mapTo(this, QPoint(Sq.Left, Sq.Top)), QSize(Sq.Width(), Sq.Height()));
  // The leading :: is needed, as the plain name would find this method instead of the free
  // function.
  return ::ShowCuttingHint(*this, InWindow, FirstClipKind(TL));
}

// Anchor is in the coordinates of the BrowserImages viewport and is mapped to the window here.
// Without that browser an empty rectangle is passed, and a List that is no QListWidget becomes
// null.
void TMainForm::ShowEffectsHint(QWidget* List, const QRect& Anchor) {
  QWidget* Space = BrowserImages ? BrowserImages->viewport() : nullptr;
  const QRect Cell = Space ? QRect(Space->mapTo(this, Anchor.topLeft()), Anchor.size()) : QRect();
  ::ShowEffectsHint(*this, qobject_cast<QListWidget*>(List), Cell);
}

// ---- The hint balloons ----

namespace {
// Describes one balloon. Name is also its key in ToolHints and the tail of its object name; Text
// is UTF-8; CloseMs is in milliseconds.
struct TBalloon {
  const char* Name;
  QSize Body;
  const char* Text;
  int CloseMs;
};
const TBalloon Balloons[] = {{"History", {235, 60}, "Отмена и повтор действий", 15000},
                             {"StretchInFrame", {215, 60}, "Убрать черные полосы", 15000},
                             {"PanZoom", {330, 60}, "Оживите ваше фото с эффектом движения!", 6000},
                             {"VideoLayers", {330, 60}, "Накладывайте одно видео поверх другого", 6000},
                             {"Info", {334, 72}, "Добавьте нужные файлы на монтажный стол", 6000}};
// The result points into the static table and stays valid; null means an unknown name, on which
// ShowToolHint gives up.
const TBalloon* BalloonOf(const QString& Name) {
  for (const TBalloon& B : Balloons)
    if (Name == QLatin1String(B.Name)) return &B;
  return nullptr;
}

// If the key can't be opened nothing is stored, and only the flag cleared in ProgramOptions holds
// the hint back for this run.
void WriteSeen(const char* Value) {
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg)) Reg.WriteBool(QString::fromLatin1(Value), true);
}
}  // namespace

// value() gives null for a balloon not created so far and, unlike the [] in ShowToolHint, adds no
// entry.
bool TMainForm::ToolHintVisible(const QString& Name) const {
  const THintBalloon* B = ToolHints.value(Name);
  return B && B->isVisible();
}

namespace {
// The kind of the selected clip; -1 when none is selected.
int32_t SelectedClipKind(TTimeLineEx* TL) {
  // Differs from FirstClipKind: no selection is -1 here, while 0 means a selected frame without
  // data.
  if (!TL) return -1;
  const int32_t I = TL->FrameIndex();
  if (I < 0 || I >= TL->FrameList().Count()) return -1;
  TFrame* F = TL->FrameList().GetFrame(I);
  return F && F->DataPointer ? static_cast<int32_t>(F->DataPointer->TypeItem) : 0;
}
}  // namespace

// At is in desktop coordinates. Balloons are created on first use and then kept and reused, except
// "Info", so the callbacks set below are installed once per balloon.
void TMainForm::ShowToolHint(const QString& Name, TPoint At) {
  // Noted before the checks, so it names the last hint asked for, even one that was not shown.
  LastToolHint = Name;
  const TBalloon* Kind = BalloonOf(Name);
  if (!Kind) return;
  const int32_t Clips = TimeLineEx ? TimeLineEx->FrameList().Count() : 0;
  // Whether the balloon is still due.
  if (Name == QLatin1String("History") && !ProgramOptions.FormHintHistory) return;
  if (Name == QLatin1String("StretchInFrame") && !ProgramOptions.FormHintStretchInFrame) return;
  if (Name == QLatin1String("PanZoom")) {
    const int32_t Clip = SelectedClipKind(TimeLineEx);
    // Each kind of clip has its own flag: with a photo selected, a video flag that is still set
    // does not help once the photo flag is cleared. Other kinds of clip never qualify.
    if (!((ProgramOptions.FormHintPanZoomVideo && Clip == tiVideo) ||
          (ProgramOptions.FormHintPanZoomPhoto && Clip == tiPhoto)) ||
        !MainWindowActive())
      return;
  }
  if (Name == QLatin1String("VideoLayers") && (!MainWindowActive() || Clips == 0)) return;

  // A reference to the map's slot, so the assignments to B below store the new balloon in
  // ToolHints.
  THintBalloon*& B = ToolHints[Name];
  if (Name == QLatin1String("Info") && B) {
    // Each showing of the information balloon is a new one.
    B->setObjectName(QString());
    // deleteLater keeps the object alive until the event loop runs again, so the old balloon is
    // hidden and stripped of its name at once.
    B->hide();
    B->deleteLater();
    B = nullptr;
  }
  if (!B) {
    const bool Info = Name == QLatin1String("Info");
    B = new THintBalloon(this, Kind->Body, Info, ScreenScale);
    B->setObjectName(QStringLiteral("FormHint") + Name);
    B->Text = QString::fromUtf8(Kind->Text);
    if (Info) B->FadeStep = 10;
    // For "Info" this call changes nothing, as ToolHintClosed has no branch for that name.
    B->OnClosed = [this, Name](bool Aborted) { ToolHintClosed(Name, Aborted); };
    if (Name == QLatin1String("StretchInFrame")) {
      B->OnFadeStep = [this] { return SpeedButtonToolsStretchInFrame && SpeedButtonToolsStretchInFrame->isEnabled(); };
      // Owned by the balloon and therefore destroyed with it. ToolHintClosed finds it by the
      // object name set here, so the two must match.
      auto* Blink = new TTimer(B);
      Blink->setObjectName(QStringLiteral("TimerPlayer"));
      Blink->SetInterval(1300);
      Blink->OnTimer = [this, Blink](TObject*) {
        // Tag alternates between 0 and 1. Starting from 0, the first tick makes it 1 and takes the
        // mark off, the second makes it 0 and puts it back, so the mark changes every 1.3 seconds.
        Blink->Tag = Blink->Tag >= 1 ? 0 : Blink->Tag + 1;
        ProgramOptions.MarkPlayerBlackArea = Blink->Tag == 0;
        FSource32Update = true;
      };
      THintBalloon* Bubble = B;
      B->OnShown = [this, Bubble, Blink] {
        Blink->SetEnabled(true);
        ProgramOptions.MarkPlayerBlackArea = true;
        // This sets the closing time of this balloon: its branch below returns before the table's
        // CloseMs is applied.
        Bubble->RestartClose(15000);
      };
    } else if (Name == QLatin1String("PanZoom")) {
      THintBalloon* Bubble = B;
      B->OnFadeStep = [this, Bubble] {
        const int32_t Clip = SelectedClipKind(TimeLineEx);
        if (!SpeedButtonToolsPanZoom || !SpeedButtonToolsPanZoom->isEnabled() || Clip < 0) return false;
        // The wording follows the selected clip, but is changed only while the balloon is fully
        // transparent, so the text never switches in view.
        if (Bubble->Alpha() == 0)
          Bubble->Text = Clip == tiVideo ? QStringLiteral("Оживите ваше видео с эффектом движения!")
                                         : QStringLiteral("Оживите ваше фото с эффектом движения!");
        return true;
      };
    } else if (Name == QLatin1String("VideoLayers")) {
      B->OnFadeStep = [this] {
        return SpeedButtonAddVideoLayer && SpeedButtonAddVideoLayer->isEnabled() && TimeLineEx &&
               TimeLineEx->FrameList().Count() > 0;
      };
    }
  }
  // MoveTo and ShowAt get coordinates of the main window, the same ones MoveToolHints computes.
  const QPoint Anchor = mapFromGlobal(QPoint(At.X, At.Y));
  // Read before the balloon is touched, so that a repeated call for an open "StretchInFrame"
  // balloon moves it without showing it again.
  const bool WasVisible = B->isVisible();
  if (Name == QLatin1String("StretchInFrame")) {
    B->MoveTo(Anchor);
    const bool CanAct = SpeedButtonToolsStretchInFrame && SpeedButtonToolsStretchInFrame->isEnabled();
    if (SpeedButtonToolsStretchInFrame) SpeedButtonToolsStretchInFrame->SetHighlighted(CanAct && !WasVisible);
    if (!WasVisible && CanAct) B->ShowAt(Anchor);
    return;
  }
  if (Name == QLatin1String("History")) {
    for (TImageButton* Button : {SpeedButtonUndo, SpeedButtonRedo})
      if (Button) Button->SetHighlighted(true);
  } else if (TImageButton* Button = Name == QLatin1String("PanZoom")       ? SpeedButtonToolsPanZoom
                                    : Name == QLatin1String("VideoLayers") ? SpeedButtonAddVideoLayer
                                                                            : nullptr) {
    Button->SetHighlighted(true);
  }
  // A repeated call starts the closing time afresh, also for a balloon that is already open.
  B->RestartClose(Kind->CloseMs);
  B->ShowAt(Anchor);
}

void TMainForm::CloseToolHint(const QString& Name) {
  if (THintBalloon* B = ToolHints.value(Name); B && B->isVisible()) B->CloseHint(true);
}

// Works in two halves: the first undoes what showing changed and runs on every closing, the second
// records the hint as seen in ProgramOptions and the registry.
void TMainForm::ToolHintClosed(const QString& Name, bool Aborted) {
  // Each balloon takes back only its own highlight.
  if (Name == QLatin1String("History")) {
    for (TImageButton* Button : {SpeedButtonUndo, SpeedButtonRedo})
      if (Button) Button->SetHighlighted(false);
  } else if (Name == QLatin1String("StretchInFrame")) {
    if (SpeedButtonToolsStretchInFrame) SpeedButtonToolsStretchInFrame->SetHighlighted(false);
    // The blinking stops before the mark is cleared; a later tick could otherwise set it again.
    if (THintBalloon* B = ToolHints.value(Name))
      if (auto* Blink = B->findChild<TTimer*>(QStringLiteral("TimerPlayer"))) Blink->SetEnabled(false);
    ProgramOptions.MarkPlayerBlackArea = false;
    FSource32Update = true;
  } else if (Name == QLatin1String("PanZoom")) {
    if (SpeedButtonToolsPanZoom) SpeedButtonToolsPanZoom->SetHighlighted(false);
  } else if (Name == QLatin1String("VideoLayers")) {
    if (SpeedButtonAddVideoLayer) SpeedButtonAddVideoLayer->SetHighlighted(false);
  }
  // The undo balloon never aborts; the others count as seen only when closed in earnest.
  if (Aborted && Name != QLatin1String("History")) return;
  TProgramOptions& O = ProgramOptions;
  if (Name == QLatin1String("History")) {
    O.FormHintHistory = false;
    WriteSeen("FormHintHistoryShow");
  } else if (Name == QLatin1String("StretchInFrame")) {
    O.FormHintStretchInFrame = O.HintStretchInFrame = false;
    WriteSeen("FormHintStretchInFrame");
  } else if (Name == QLatin1String("PanZoom")) {
    // Counted by the clip selected now: a photo's also retires the video's.
    const int32_t Clip = SelectedClipKind(TimeLineEx);
    // Closing over a video leaves the photo flag set, so ShowToolHint can still show the hint for
    // a photo. HintPanZoomFlag goes off in both cases and ends the timer's own showing. With
    // another kind of clip or none selected, nothing is recorded.
    if (Clip == tiVideo && O.FormHintPanZoomVideo) {
      O.FormHintPanZoomVideo = O.HintPanZoomFlag = false;
      WriteSeen("FormHintPanZoomVideoShow");
    } else if (Clip == tiPhoto && O.FormHintPanZoomPhoto) {
      O.FormHintPanZoomPhoto = O.FormHintPanZoomVideo = O.HintPanZoomFlag = false;
      WriteSeen("FormHintPanZoomVideoShow");
      WriteSeen("FormHintPanZoomPhotoShow");
    }
  } else if (Name == QLatin1String("VideoLayers")) {
    // Closed over an empty timeline, the hint does not count as seen.
    if (O.FormHintVideoLayers && TimeLineEx && TimeLineEx->FrameList().Count() > 0) {
      O.FormHintVideoLayers = false;
      WriteSeen("FormHintVideoLayersShow");
    }
  }
}

// Keeps open balloons at their buttons when the layout changes. Hidden ones are skipped, since
// ShowToolHint places them anew; "Info" belongs to no button and is not listed.
void TMainForm::MoveToolHints() {
  const std::pair<const char*, std::pair<TImageButton*, QPoint>> Anchors[] = {
      {"History", {SpeedButtonUndo, QPoint(13, 5)}},
      {"StretchInFrame", {SpeedButtonToolsStretchInFrame, QPoint(-3, 5)}},
      {"PanZoom", {SpeedButtonToolsPanZoom, QPoint(13, 5)}},
      {"VideoLayers", {SpeedButtonAddVideoLayer, QPoint(13, 5)}}};
  for (const auto& [Name, Anchor] : Anchors) {
    THintBalloon* B = ToolHints.value(QString::fromLatin1(Name));
    if (B && B->isVisible() && Anchor.first) B->MoveTo(Anchor.first->mapTo(this, Anchor.second));
  }
}

TPoint TMainForm::UndoButtonToScreen(TPoint Client) { return ToolHintPoint(SpeedButtonUndo, Client.X, Client.Y); }

// X and Y are desktop coordinates, such as UndoButtonToScreen returns.
void TMainForm::ShowHintHistory(int32_t X, int32_t Y) { ShowToolHint(QStringLiteral("History"), TPoint(X, Y)); }

// No flag limits this balloon, so it appears on every call.
void TMainForm::ShowHintInfo(const QPoint& Global) { ShowToolHint(QStringLiteral("Info"), TPoint(Global.x(), Global.y())); }

// ---- The start-up notices ----

void TMainForm::TimerStartNewsTimer() {
  if (!TimerStartNews) return;
  // A painted hint is open: the notices come after it.
  if (TimerStartNews->Tag == 1) {
    // The timer stays on and looks again every 2 seconds until Tag is no longer 1.
    TimerStartNews->SetInterval(2000);
    return;
  }
  TimerStartNews->SetEnabled(false);
  // The waiting branch above may have left the interval at 2 seconds.
  TimerStartNews->SetInterval(5000);
  if (!StartWindowVisible()) {
    // Set before the checks, and it also keeps the last line from starting the timer again.
    TimerStartNews->Tag = 1;
    // The news waits for a later start when new templates were announced, and for the second run of
    // this version.
    if (!StartNewTemplatesCheck() && RunsCountThisVersion >= 2) StartNewsCheck();
  }
  // Still on the start window: asked again in 5 seconds.
  if (TimerStartNews->Tag == 0) TimerStartNews->SetEnabled(true);
}

// ---- A press while a painted hint is open ----

bool TMainForm::MessageFilterHintWindows(QObject*, QEvent* Event) {
  // The cast is unchecked: callers must pass mouse events only. True means the press was used up
  // here, false that it should take its normal way.
  const QPointF Global = static_cast<QMouseEvent*>(Event)->globalPosition();
  // Looks the hint up by object name, and only if it is reported visible; null otherwise.
  const auto Open = [this](bool Visible, const char* Name) {
    return Visible ? findChild<TFormTutorialHint*>(QLatin1String(Name)) : nullptr;
  };
  // The transitions hint lets the press through to the transitions browser.
  if (TFormTutorialHint* H = Open(IsTransitionHintVisible(), "FormTransitionHint")) {
    PassPressTo(*H, ImageEnMViewTransitions, Global);
    return true;
  }
  // The cutting and effects hints take any press as followed.
  for (TFormTutorialHint* H : {Open(IsCuttingHintVisible(), "FormCuttingHint"), Open(IsEffectsHintVisible(), "FormEffectsHint")})
    if (H) {
      H->Done(1);
      return true;
    }
  // The titles hints: a press on their browser goes through to it; elsewhere it is taken as followed.
  TFormTutorialHint* H = Open(IsTitlesHintVisible(), "FormTitlesHint");
  // Browser stays null when this widget isn't found, and the press then counts as followed
  // wherever it lands.
  QWidget* Browser = H ? findChild<QWidget*>(QStringLiteral("ImageEnTitles")) : nullptr;
  if (!H && (H = Open(IsTutorialHintVisible(QStringLiteral("FormTextTitlesHintShow")), "FormTextTitlesHint")))
    Browser = BrowserAddText;
  if (!H) return false;
  // The point is compared in the browser's own coordinates, so the test holds wherever the window
  // lies.
  if (Browser && Browser->rect().contains(Browser->mapFromGlobal(Global.toPoint())))
    PassPressTo(*H, Browser, Global);
  else
    H->Done(1);
  return true;
}
