/*
 * Runs one reusable volume window through arming, fading in, reporting and fading out.
 * ShowFormVolume makes the window on first use and calls Arm, which stores the caller's targets
 * and starts TimerShow for the fade-in and TimerClose for the ten-second limit. Bar and mute
 * changes pass the new state to the callback, save or restore FOldVolume and start TimerClose
 * again. Closing goes through FormClose, which reports unless Tag is set, then hides the window or
 * starts FFadeOut, whose finished handler hides it. The callback and pointers are the caller's and
 * are dropped when its owner widget is destroyed.
 */
#include "Dialogs/DlgVolume/DlgVolume.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegion>
#include <algorithm>

#include "controls/SkinArt.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "foundation/AppLog.h"
#include "foundation/Localization.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// No parent widget frees this window; the QPointer turns null when it is deleted, so the next
// ShowFormVolume makes a new one.
QPointer<TFormVolume> gFormVolume;

// Off and on again makes the timer count its whole interval anew, so the ten seconds run from the
// last use.
void RestartTimer(TTimer* Timer) {
  Timer->SetEnabled(false);
  Timer->SetEnabled(true);
}

}  // namespace

TFormVolume::TFormVolume(QWidget* Owner) : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormVolume"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#FormVolume { background-color: rgb(52, 52, 52); }"));
  setFixedSize(42, 90);
  PosBarVolume = new TPosbar(this);
  PosBarVolume->setObjectName(QStringLiteral("PosBarVolume"));
  PosBarVolume->SetVerticalOrientation(true);
  PosBarVolume->SetStyle(pbsGauge);
  PosBarVolume->SetForeColor(0xFFFFFF);
  PosBarVolume->SetBorderColor(0xFFFFFF);
  PosBarVolume->SetBackColor(0x343434);
  PosBarVolume->SetSize(8);
  PosBarVolume->setGeometry(13, 6, 16, 60);
  PosBarVolume->SetMax(100);
  PosBarVolume->SetPosition(30);
  // Shared by begin, moving and end, so the volume is reported during a drag as well as at its
  // end.
  const auto Moved = [this](TObject*, TMovingState, int64_t Position) { PosBarVolumeChangePosEnd(Position); };
  PosBarVolume->OnChangePosBegin = Moved;
  PosBarVolume->OnChangePosMoving = Moved;
  PosBarVolume->OnChangePosEnd = Moved;
  ButtonMute = new TImageButton(this);
  ButtonMute->setObjectName(QStringLiteral("ButtonMute"));
  ButtonMute->setGeometry(13, 70, 16, 16);
  SkinIconButton(ButtonMute, QStringLiteral("volume"), 16, 14, QStringLiteral("mute"));
  ButtonMute->OnClick = [this](TObject*) { ButtonMuteClick(); };
  TimerShow = new TTimer(this);
  TimerShow->SetInterval(5);
  TimerShow->OnTimer = [this](TObject*) { TimerShowTimer(); };
  TimerClose = new TTimer(this);
  TimerClose->SetInterval(10000);
  TimerClose->OnTimer = [this](TObject*) { TimerCloseTimer(); };
  FFadeOut = new QPropertyAnimation(this, "windowOpacity", this);
  FFadeOut->setDuration(1000);
  FFadeOut->setEndValue(0.0);
  // The animation changes windowOpacity but not FAlpha; setting 255 after hiding brings both back
  // to full together.
  connect(FFadeOut, &QPropertyAnimation::finished, this, [this] {
    hide();
    SetAlphaBlendValue(255);
  });
  SetShape();
}

TFormVolume::~TFormVolume() { disconnect(FOwnerWatch); }

void TFormVolume::SetAlphaBlendValue(int32_t Value) {
  FAlpha = std::clamp(Value, 0, 255);
  setWindowOpacity(FAlpha / 255.0);
}

bool TFormVolume::Closing() const { return FFadeOut->state() == QAbstractAnimation::Running; }

// Without the button the bar grows from 60 to 90 - 12 = 78 pixels, which leaves 6 above and below.
void TFormVolume::SetMuteButtonShown(bool Value) {
  FOwnMute = Value;
  ButtonMute->setVisible(Value);
  PosBarVolume->setGeometry(13, 6, 16, Value ? 60 : height() - 12);
}

void TFormVolume::SetShape() {
  QPainterPath Path;
  Path.addRoundedRect(QRectF(0, 0, width(), height()), 5, 5);
  setMask(QRegion(Path.toFillPolygon().toPolygon()));
}

void TFormVolume::UpdateHint() {
  ButtonMute->setToolTip(ButtonMute->Down() ? TxtMediaUnmuteSound : TxtMediaMuteSound);
}

void TFormVolume::Arm(QWidget* AOwner, int32_t X, int32_t Y, TVolumeChangeEvent CloseCallback, bool* MutePtr,
                      int32_t* VolumePtr, int32_t Max) {
  // The watch on the previous owner goes first: its destruction would otherwise clear the new
  // caller's targets.
  disconnect(FOwnerWatch);
  FOwner = AOwner;
  if (AOwner) FOwnerWatch = connect(AOwner, &QObject::destroyed, this, [this] { OwnerDestroyed(); });
  FCloseCallback = std::move(CloseCallback);
  FMutePtr = MutePtr;
  FVolumePtr = VolumePtr;
  FOldVolume = VolumePtr ? *VolumePtr : 0;
  Tag = 0;
  move(X - width() / 2, Y - height());
  PosBarVolume->SetMax(Max);
  const bool Muted = MutePtr && *MutePtr;
  ButtonMute->SetDown(Muted);
  // A muted start puts the bar at 0 while FOldVolume keeps the volume, say 70, for the unmute
  // click.
  PosBarVolume->SetPosition(Muted && FOwnMute ? 0 : FOldVolume);
  UpdateHint();
  FAnimClose = false;
  RestartTimer(TimerClose);
  SetShape();
  if (Closing()) {
    // Shown again while fading out: it stays.
    FFadeOut->stop();
    // Stopping an animation before its end emits no finished signal, so the handler that hides the
    // window does not run.
    SetAlphaBlendValue(255);
  }
  if (!isVisible()) {
    SetAlphaBlendValue(0);
    show();
    TimerShow->SetEnabled(true);
  }
}

void TFormVolume::TimerShowTimer() {
  if (FAlpha >= 254) {
    SetAlphaBlendValue(255);
    TimerShow->SetEnabled(false);
    try {
      activateWindow();
      setFocus();
    } catch (...) {
    }
    return;
  }
  // From 0 in tens to 250, then 254; the 27th tick sets 255, stops the timer and asks for the
  // focus.
  SetAlphaBlendValue(FAlpha < 245 ? FAlpha + 10 : 254);
}

void TFormVolume::PosBarVolumeChangePosEnd(int64_t NewPosition) {
  const int32_t Position = int32_t(NewPosition);
  // With its own button, position 0 presses mute and anything above releases it. Without the
  // button the flag from Arm stays, and the caller gets it back unchanged.
  if (FOwnMute && Position == 0 && !ButtonMute->Down())
    ButtonMute->SetDown(true);
  else if (FOwnMute && Position > 0 && ButtonMute->Down())
    ButtonMute->SetDown(false);
  if (FCloseCallback) {
    try {
      FCloseCallback(this, ButtonMute->Down(), Position);
      FOldVolume = Position;
    } catch (...) {
      // A report that fails leaves the volume to restore as it was.
    }
  } else {
    FOldVolume = Position;
  }
  UpdateHint();
  RestartTimer(TimerClose);
}

void TFormVolume::ButtonMuteClick() {
  ButtonMute->SetDown(!ButtonMute->Down());
  if (!ButtonMute->Down()) {
    // A bar already above 0 stays where it is. At 0 it returns to the saved volume, or to the
    // maximum when the saved one is not above the bar's minimum.
    if (PosBarVolume->Position() == 0)
      PosBarVolume->SetPosition(FOldVolume > PosBarVolume->Min() ? FOldVolume : PosBarVolume->Max());
  } else {
    PosBarVolume->SetPosition(0);
  }
  UpdateHint();
  if (FCloseCallback) {
    try {
      FCloseCallback(this, ButtonMute->Down(), int32_t(PosBarVolume->Position()));
    } catch (const std::exception& E) {
      if (AppLog) AppLog->LogE(QStringLiteral("TFormVolume.ButtonMuteClick: ") + QString::fromUtf8(E.what()));
    }
  }
  RestartTimer(TimerClose);
}

// With a callback the two pointers are not written, even when it throws; without one they are
// filled, and either may be null.
void TFormVolume::Report() {
  const bool Mute = ButtonMute->Down();
  const int32_t Volume = int32_t(PosBarVolume->Position());
  if (FCloseCallback) {
    try {
      FCloseCallback(this, Mute, Volume);
    } catch (const std::exception& E) {
      if (AppLog) AppLog->LogE(QStringLiteral("TFormVolume.FormClose: ") + QString::fromUtf8(E.what()));
    }
    return;
  }
  if (FMutePtr) *FMutePtr = Mute;
  if (FVolumePtr) *FVolumePtr = Volume;
}

void TFormVolume::FormClose() {
  TimerClose->SetEnabled(false);
  TimerShow->SetEnabled(false);
  if (Tag == 0) Report();
  Tag = 0;
  if (FAnimClose && isVisible() && !Closing()) {
    // Starts from the present opacity, so a window closed halfway through its fade-in does not
    // jump to full first.
    FFadeOut->setStartValue(windowOpacity());
    FFadeOut->start();
  } else if (!Closing()) {
    hide();
    SetAlphaBlendValue(255);
  }
}

void TFormVolume::TimerCloseTimer() {
  TimerClose->SetEnabled(false);
  FAnimClose = true;
  FormClose();
}

void TFormVolume::FormDeactivate() {
  // The window asks for activation at the end of the fade-in, so losing it before then does not
  // count.
  if (TimerShow->Enabled()) return;
  if (Tag == 0) FAnimClose = true;
  TimerClose->SetEnabled(false);
}

void TFormVolume::OwnerDestroyed() {
  // Nothing of the gone owner is reached again: no report, no write.
  FOwner = nullptr;
  FCloseCallback = nullptr;
  FMutePtr = nullptr;
  FVolumePtr = nullptr;
  FAnimClose = false;
  if (isVisible()) {
    // Makes FormClose skip the report; with FAnimClose false it hides at once, or lets a running
    // fade-out end.
    Tag = 1;
    FormClose();
  }
  TimerClose->SetEnabled(false);
}

void TFormVolume::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) FormDeactivate();
}

void TFormVolume::closeEvent(QCloseEvent* Event) {
  // Refusing the event keeps Qt from hiding the window itself; FormClose reports and chooses
  // between fading and hiding.
  Event->ignore();
  if (isVisible() && !Closing()) FormClose();
}

void ShowFormVolume(QWidget* AOwner, int32_t X, int32_t Y, TVolumeChangeEvent CloseCallback, bool* MutePtr,
                    int32_t* VolumePtr, int32_t Max) {
  if (!gFormVolume) gFormVolume = new TFormVolume(nullptr);
  gFormVolume->Arm(AOwner, X, Y, std::move(CloseCallback), MutePtr, VolumePtr, Max);
}

void CloseFormVolume() {
  if (IsFormVolumeActive()) gFormVolume->FormClose();
}

bool IsFormVolumeActive() { return gFormVolume && gFormVolume->isVisible(); }

bool IsFormVolumeWindow(const QWidget* Window) {
  if (!IsFormVolumeActive() || !Window) return false;
  return Window == gFormVolume.data() || gFormVolume->isAncestorOf(Window);
}

TFormVolume* FormVolume() { return gFormVolume.data(); }

void FreeFormVolume() { delete gFormVolume.data(); }
