// The layer lanes' switches in the timeline's lane headers: whether a lane's layers show in the
// preview, and whether its tracks move with the clips. Each click is one overlay undo step, and the
// states travel with the project, its undo steps and the render.
#include "Libs/Tracking/TrackingSDK.h"
#include "Main.h"
#include "Units/project/ActionsHistorySplicer.h"
#include "Units/project/SplicerClass.h"
#include "Units/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"

namespace {

// The play texts name what a click will do, so the "off" text belongs to a switch that is down.
// The link texts name the present state instead.
const QString TxtLayersPlayOff = QStringLiteral("Отключить воспроизведение слоев");
const QString TxtLayersPlayOn = QStringLiteral("Включить воспроизведение слоев");
const QString TxtVideoLayersPlayOff = QStringLiteral("Отключить воспроизведение видеослоев");
const QString TxtVideoLayersPlayOn = QStringLiteral("Включить воспроизведение видеослоев");
const QString TxtLayersLinkOn = QStringLiteral("Прикрепление слоев к видео: включено");
const QString TxtLayersLinkOff = QStringLiteral("Прикрепление слоев к видео: выключено");
const QString TxtVideoLayersLinkOn = QStringLiteral("Прикрепление видеослоев к видео: включено");
const QString TxtVideoLayersLinkOff = QStringLiteral("Прикрепление видеослоев к видео: выключено");
const QString TxtTracksLinkOn = QStringLiteral("Прикрепление треков к видео: включено");
const QString TxtTracksLinkOff = QStringLiteral("Прикрепление треков к видео: выключено");

// Keeps position and hint in step. A missing button is accepted, since a refresh can come before
// every lane has its switch.
void SetSwitch(TImageButton* B, bool Down, const QString& HintDown, const QString& HintUp) {
  if (!B) return;
  B->SetDown(Down);
  B->setToolTip(Down ? HintDown : HintUp);
}

}  // namespace

// Makes the button as a child of the timeline at a common starting place. It is not shown here;
// that is left to the caller.
TImageButton* TMainForm::MakeLaneHeaderButton(const char* Name, const QString& Icon, const QString& DownIcon) {
  auto* B = new TImageButton(TimeLineEx);
  B->setObjectName(QString::fromLatin1(Name));
  B->setCursor(Qt::PointingHandCursor);
  SkinIconButton(B, Icon, 16, 12, DownIcon);
  B->move(57, 0);
  return B;
}

void TMainForm::CreateLaneSwitches() {
  // ButtonLayersOn doubles as the mark that the switches exist, so a second call changes nothing.
  if (!TimeLineEx || ButtonLayersOn) return;
  auto Make = [this](const char* Name, const QString& Icon, const QString& Hint) {
    TImageButton* B = MakeLaneHeaderButton(Name, Icon, Icon);
    B->SetDown(true);
    B->setToolTip(Hint);
    B->show();
    return B;
  };
  ButtonLayersOn = Make("ButtonLayersOn", QStringLiteral("eye"), TxtLayersPlayOff);
  // The hints given to the link switches here are provisional: ButtonsLinkInvalidate replaces them
  // below with texts for the actual state.
  ButtonLayersLink = Make("ButtonLayersLink", QStringLiteral("link"), QStringLiteral("Отключить привязку слоев"));
  ButtonVideoLayersOn = Make("ButtonVideoLayersOn", QStringLiteral("eye"), TxtLayersPlayOff);
  ButtonVideoLayersLink =
      Make("ButtonVideoLayersLink", QStringLiteral("link"), QStringLiteral("Отключить привязку слоев"));
  ButtonLayersOn->OnClick = [this](TObject*) { ButtonLayersOnClick(); };
  ButtonVideoLayersOn->OnClick = [this](TObject*) { ButtonVideoLayersOnClick(); };
  ButtonLayersLink->OnClick = [this](TObject*) { ButtonLayersLinkClick(); };
  ButtonVideoLayersLink->OnClick = [this](TObject*) { ButtonVideoLayersLinkClick(); };
  // Has to follow the OnClick assignments, because it copies the handlers; a double click then
  // runs the same switch code as a click.
  for (TImageButton* B : {ButtonLayersOn, ButtonVideoLayersOn, ButtonLayersLink, ButtonVideoLayersLink})
    B->OnDblClick = B->OnClick;
  ButtonsLinkInvalidate();
  TimeLineVertScrollBarOnChange(TimeLineEx);
}

// Changes only the button's position and hint. It records no undo step and does not refresh the
// preview, unlike a click.
void TMainForm::ButtonLayersInvalidate(bool Value) {
  SetSwitch(ButtonLayersOn, Value, TxtLayersPlayOff, TxtLayersPlayOn);
}

void TMainForm::ButtonVideoLayersInvalidate(bool Value) {
  SetSwitch(ButtonVideoLayersOn, Value, TxtVideoLayersPlayOff, TxtVideoLayersPlayOn);
}

// Brings the link switches in line with the states held by the timeline. For the play switches the
// button's own position is the source, so only their hints are renewed.
void TMainForm::ButtonsLinkInvalidate() {
  if (TimeLineEx) {
    SetSwitch(ButtonLayersLink, TimeLineEx->LayerLayersLink(), TxtLayersLinkOn, TxtLayersLinkOff);
    SetSwitch(ButtonVideoLayersLink, TimeLineEx->LayerVideoLayersLink(), TxtVideoLayersLinkOn, TxtVideoLayersLinkOff);
    SetSwitch(ButtonMusicLink, TimeLineEx->MusicTracksLink(), TxtTracksLinkOn, TxtTracksLinkOff);
    SetSwitch(ButtonRecordsLink, TimeLineEx->RecordsTracksLink(), TxtTracksLinkOn, TxtTracksLinkOff);
  }
  // Both play switches carry the same hints after this refresh.
  for (TImageButton* B : {ButtonLayersOn, ButtonVideoLayersOn})
    if (B) B->setToolTip(B->Down() ? TxtLayersPlayOff : TxtLayersPlayOn);
}

// The common course of a lane switch click. Apply receives the opposite of the button's present
// position and has to set the button itself. Without a history manager the click has no effect on
// the switch.
void TMainForm::LayerSwitchClick(TImageButton* Button, const std::function<void(bool)>& Apply) {
  if (!Button || !HistoryManager) return;
  // Opened before Apply and alive until the method returns, so the whole change, including the
  // Modified mark, happens within this step.
  THistoryStep Step(*this, hssrtOnlyLayers);
  Step.Changed = true;
  Apply(!Button->Down());
  if (Editor) Editor->Modified = true;
}

// Switches the layers' playback and updates their visibility at the current position. The event
// below does not depend on the outcome of LayerSwitchClick.
void TMainForm::ButtonLayersOnClick() {
  LayerSwitchClick(ButtonLayersOn, [this](bool Down) {
    SetSwitch(ButtonLayersOn, Down, TxtLayersPlayOff, TxtLayersPlayOn);
    PlxUpdateVisibleLayer(ProgressBarPosition(), true);
  });
  // Sent once a run, whichever way the switch went.
  if (!fOptDisableEndFlag) {
    TTrackingAPI::SendEvent(QStringLiteral("OptDisable"));
    fOptDisableEndFlag = true;
  }
}

void TMainForm::ButtonVideoLayersOnClick() {
  LayerSwitchClick(ButtonVideoLayersOn, [this](bool Down) {
    SetSwitch(ButtonVideoLayersOn, Down, TxtLayersPlayOff, TxtLayersPlayOn);
    PlxUpdateVisibleLayer(ProgressBarPosition(), true);
  });
}

// Unlike the play switches, a link switch has its state in the timeline, so the click writes it
// there and redraws the timeline instead of updating the preview.
void TMainForm::ButtonLayersLinkClick() {
  LayerSwitchClick(ButtonLayersLink, [this](bool Down) {
    SetSwitch(ButtonLayersLink, Down, TxtLayersLinkOn, TxtLayersLinkOff);
    if (TimeLineEx) {
      // SetLaneLinks takes all four states at once. The other three are read back and passed on,
      // so switching the layers off hands over false plus the unchanged values for video layers,
      // music and records.
      TimeLineEx->SetLaneLinks(Down, TimeLineEx->LayerVideoLayersLink(), TimeLineEx->MusicTracksLink(),
                               TimeLineEx->RecordsTracksLink());
      TimeLineEx->InvalidateComponent(false);
    }
  });
}

void TMainForm::ButtonVideoLayersLinkClick() {
  LayerSwitchClick(ButtonVideoLayersLink, [this](bool Down) {
    SetSwitch(ButtonVideoLayersLink, Down, TxtVideoLayersLinkOn, TxtVideoLayersLinkOff);
    if (TimeLineEx) {
      // Here the new state goes in second place, and the layers' own link is the one passed
      // through.
      TimeLineEx->SetLaneLinks(TimeLineEx->LayerLayersLink(), Down, TimeLineEx->MusicTracksLink(),
                               TimeLineEx->RecordsTracksLink());
      TimeLineEx->InvalidateComponent(false);
    }
  });
}
