// The layer lanes' switches in the timeline's lane headers: whether a lane's layers show in the
// preview, and whether its tracks move with the clips. Each click is one overlay undo step, and the
// states travel with the project, its undo steps and the render. Beside them the sound of a video
// layer: its volume bar, percentage box and mute button, each edit one overlay undo step.
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"
#include "platform/media/FFPlayer.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "engine/timeline/TimeLineClasses.h"

namespace {

// The play hints name what the next click will do, so the "turn off" wording belongs to a button
// that is down and the "turn on" wording to one that is up.
const QString TxtLayersPlayOff = QStringLiteral("Отключить воспроизведение слоев");
const QString TxtLayersPlayOn = QStringLiteral("Включить воспроизведение слоев");
const QString TxtVideoLayersPlayOff = QStringLiteral("Отключить воспроизведение видеослоев");
const QString TxtVideoLayersPlayOn = QStringLiteral("Включить воспроизведение видеослоев");
// Unlike the play hints, the link hints state the present condition, so the "on" text goes with a
// button that is down.
const QString TxtLayersLinkOn = QStringLiteral("Прикрепление слоев к видео: включено");
const QString TxtLayersLinkOff = QStringLiteral("Прикрепление слоев к видео: выключено");
const QString TxtVideoLayersLinkOn = QStringLiteral("Прикрепление видеослоев к видео: включено");
const QString TxtVideoLayersLinkOff = QStringLiteral("Прикрепление видеослоев к видео: выключено");
const QString TxtTracksLinkOn = QStringLiteral("Прикрепление треков к видео: включено");
const QString TxtTracksLinkOff = QStringLiteral("Прикрепление треков к видео: выключено");

// Sets the pressed state and the hint from one flag so that they cannot drift apart. A null button
// is ignored, which lets the refresh methods run before the lane headers have been built.
void SetSwitch(TImageButton* B, bool Down, const QString& HintDown, const QString& HintUp) {
  if (!B) return;
  B->SetDown(Down);
  B->setToolTip(Down ? HintDown : HintUp);
}

}  // namespace

// The button becomes a child of the timeline, which owns and deletes it under Qt's rules. Showing
// it and giving it a handler is left to the caller.
TImageButton* TMainForm::MakeLaneHeaderButton(const char* Name, const QString& Icon, const QString& DownIcon) {
  auto* B = new TImageButton(TimeLineEx);
  B->setObjectName(QString::fromLatin1(Name));
  B->setCursor(Qt::PointingHandCursor);
  SkinIconButton(B, Icon, 16, 12, DownIcon);
  // Buttons made here start at the same spot, so the four lane switches lie on top of one another
  // until something moves them.
  B->move(57, 0);
  return B;
}

void TMainForm::CreateLaneSwitches() {
  // Builds the switches once: a later call finds ButtonLayersOn set and returns, and without a
  // timeline there is no parent to build on.
  if (!TimeLineEx || ButtonLayersOn) return;
  auto Make = [this](const char* Name, const QString& Icon, const QString& Hint) {
    // The same icon is passed for both states, so the picture stays the same when the switch goes
    // up or down.
    TImageButton* B = MakeLaneHeaderButton(Name, Icon, Icon);
    B->SetDown(true);
    B->setToolTip(Hint);
    B->show();
    return B;
  };
  ButtonLayersOn = Make("ButtonLayersOn", QStringLiteral("eye"), TxtLayersPlayOff);
  ButtonLayersLink = Make("ButtonLayersLink", QStringLiteral("link"), QStringLiteral("Отключить привязку слоев"));
  ButtonVideoLayersOn = Make("ButtonVideoLayersOn", QStringLiteral("eye"), TxtLayersPlayOff);
  ButtonVideoLayersLink =
      Make("ButtonVideoLayersLink", QStringLiteral("link"), QStringLiteral("Отключить привязку слоев"));
  ButtonLayersOn->OnClick = [this](TObject*) { ButtonLayersOnClick(); };
  ButtonVideoLayersOn->OnClick = [this](TObject*) { ButtonVideoLayersOnClick(); };
  ButtonLayersLink->OnClick = [this](TObject*) { ButtonLayersLinkClick(); };
  ButtonVideoLayersLink->OnClick = [this](TObject*) { ButtonVideoLayersLinkClick(); };
  // Copies the click handlers, so it must come after the four assignments above. A double click
  // then runs the same toggle as a single one.
  for (TImageButton* B : {ButtonLayersOn, ButtonVideoLayersOn, ButtonLayersLink, ButtonVideoLayersLink})
    B->OnDblClick = B->OnClick;
  // Replaces the starting state and hints of the link switches with what the timeline holds, so
  // the link hints given to Make above do not last.
  ButtonsLinkInvalidate();
  TimeLineVertScrollBarOnChange(TimeLineEx);
}

void TMainForm::ButtonLayersInvalidate(bool Value) {
  SetSwitch(ButtonLayersOn, Value, TxtLayersPlayOff, TxtLayersPlayOn);
}

void TMainForm::ButtonVideoLayersInvalidate(bool Value) {
  SetSwitch(ButtonVideoLayersOn, Value, TxtVideoLayersPlayOff, TxtVideoLayersPlayOn);
  RefreshVideoLayersSound();
}

void TMainForm::ButtonsLinkInvalidate() {
  if (TimeLineEx) {
    // The timeline holds the link states and the buttons mirror them. The play switches have no
    // such store here: their own Down state is what the click handlers read and write.
    SetSwitch(ButtonLayersLink, TimeLineEx->LayerLayersLink(), TxtLayersLinkOn, TxtLayersLinkOff);
    SetSwitch(ButtonVideoLayersLink, TimeLineEx->LayerVideoLayersLink(), TxtVideoLayersLinkOn, TxtVideoLayersLinkOff);
    SetSwitch(ButtonMusicLink, TimeLineEx->MusicTracksLink(), TxtTracksLinkOn, TxtTracksLinkOff);
    SetSwitch(ButtonRecordsLink, TimeLineEx->RecordsTracksLink(), TxtTracksLinkOn, TxtTracksLinkOff);
  }
  // Both play switches carry the same hints after this refresh.
  for (TImageButton* B : {ButtonLayersOn, ButtonVideoLayersOn})
    if (B) B->setToolTip(B->Down() ? TxtLayersPlayOff : TxtLayersPlayOn);
}

// Common path of the four switch clicks. Apply receives the state wanted, the opposite of the
// button's present one, and has to set the button itself: if it did not, the next click would ask
// for the same state again. Without a history manager the click does nothing, so no change is made
// that could not be undone.
void TMainForm::LayerSwitchClick(TImageButton* Button, const std::function<void(bool)>& Apply) {
  if (!Button || !HistoryManager) return;
  // The step is opened before Apply alters anything and stays open to the end of the method, so
  // the whole change falls inside it.
  THistoryStep Step(*this, hssrtOnlyLayers);
  // A click on a switch is a change by definition, so the step is marked at once instead of after
  // a comparison.
  Step.Changed = true;
  Apply(!Button->Down());
  if (Editor) Editor->Modified = true;
}

void TMainForm::ButtonLayersOnClick() {
  LayerSwitchClick(ButtonLayersOn, [this](bool Down) {
    // The button changes first, so whatever reads its Down state during the layer update below
    // finds the new value.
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
    // Sound and picture of the video layers follow the same switch, so both are refreshed, after
    // the button has its new state.
    RefreshVideoLayersSound();
    PlxUpdateVisibleLayer(ProgressBarPosition(), true);
  });
}

void TMainForm::ButtonLayersLinkClick() {
  LayerSwitchClick(ButtonLayersLink, [this](bool Down) {
    SetSwitch(ButtonLayersLink, Down, TxtLayersLinkOn, TxtLayersLinkOff);
    if (TimeLineEx) {
      // SetLaneLinks takes the four links together. The other three are read back from the
      // timeline and passed on as they are, so this click alters the overlay layers' link alone.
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
      // Same pattern as the overlay layers' link, with the new value in the second place. Swapping
      // the arguments would silently link another lane.
      TimeLineEx->SetLaneLinks(TimeLineEx->LayerLayersLink(), Down, TimeLineEx->MusicTracksLink(),
                               TimeLineEx->RecordsTracksLink());
      TimeLineEx->InvalidateComponent(false);
    }
  });
}

// ---- The sound of a video layer (the picture page's sound group) ----

void TMainForm::CreateClipartAudioPanel() {
  // Runs once, and needs the options container as parent. The methods below test PanelClipartAudio
  // or a control of it to learn whether the group exists.
  if (PanelClipartAudio || !PanelContainerOptions) return;
  PanelClipartAudio = new QWidget(PanelContainerOptions);
  PanelClipartAudio->setObjectName(QStringLiteral("PanelClipartAudio"));
  auto* Box = new QGridLayout(PanelClipartAudio);
  Box->setContentsMargins(8, 6, 8, 6);
  auto* Caption = new QLabel(QStringLiteral("Громкость звука"), PanelClipartAudio);
  Caption->setObjectName(QStringLiteral("LabelClipartAudio"));
  Box->addWidget(Caption, 0, 0, 1, 3);
  SpeedButtonClipartMute = new TImageButton(PanelClipartAudio);
  SpeedButtonClipartMute->setObjectName(QStringLiteral("SpeedButtonClipartMute"));
  SpeedButtonClipartMute->setCursor(Qt::PointingHandCursor);
  SkinIconButton(SpeedButtonClipartMute, QStringLiteral("volume"), 24, 16, QStringLiteral("mute"));
  SpeedButtonClipartMute->setProperty("ImageIndex", 63);
  SpeedButtonClipartMute->OnClick = [this](TObject*) { RunHandler([this] { SpeedButtonClipartMuteClick(); }); };
  Box->addWidget(SpeedButtonClipartMute, 1, 0);
  PosBarClipartAudioVolume = new TPosbar(PanelClipartAudio);
  PosBarClipartAudioVolume->setObjectName(QStringLiteral("PosBarClipartAudioVolume"));
  PosBarClipartAudioVolume->SetStyle(pbsGauge);
  PosBarClipartAudioVolume->SetMin(0);
  // The bar runs from 0 to 1000 with 500, its middle, standing for 100 %. That is why 500 is also
  // the magnetic value, the double click reset and the rest position of a video without sound.
  PosBarClipartAudioVolume->SetMax(1000);
  PosBarClipartAudioVolume->SetPosition(500);
  SkinPosbar(PosBarClipartAudioVolume);
  PosBarClipartAudioVolume->SetUseMagnetization(true);
  PosBarClipartAudioVolume->SetMagneticValue(500);
  PosBarClipartAudioVolume->setMinimumWidth(150);
  Box->addWidget(PosBarClipartAudioVolume, 1, 1);
  EditClipartAudioVolumePrc = new TsVxDecimalSpinEdit(PanelClipartAudio);
  EditClipartAudioVolumePrc->setObjectName(QStringLiteral("EditClipartAudioVolumePrc"));
  EditClipartAudioVolumePrc->SetMaxValue(600);
  EditClipartAudioVolumePrc->SetIncrement(1);
  EditClipartAudioVolumePrc->SetDecimalPlaces(0);
  EditClipartAudioVolumePrc->SetAddChar(QStringLiteral("%"));
  EditClipartAudioVolumePrc->setFixedWidth(70);
  // The starting values are set before the handlers are assigned, so they reach neither the track
  // nor the undo history.
  EditClipartAudioVolumePrc->SetValue(100);
  Box->addWidget(EditClipartAudioVolumePrc, 1, 2);
  Box->setColumnStretch(1, 1);

  EditClipartAudioVolumePrc->OnEnter = [this](TObject*) {
    // FClipartVolumeBoxTag steers the box's change handler. 0: a change goes to the bar and the
    // track. 1: the program itself is writing the box, so the change is ignored. 2: the user has
    // entered the box, and the next change first opens an undo record.
    FClipartVolumeBoxTag = 2;
    fPosBarAudioVolumeOldPosition = int32_t(PosBarClipartAudioVolume->Position());
  };
  EditClipartAudioVolumePrc->OnChange = [this](TObject*) { RunHandler([this] { EditClipartAudioVolumePrcChange(); }); };
  EditClipartAudioVolumePrc->OnExit = [this](TObject*) {
    RunHandler([this] {
      // An edit that ends where it began leaves no undo step: entering at bar position 500 and
      // leaving at 500 drops the record, leaving at 620 keeps it. The lock flag shows that a
      // record was really added; without that test, merely passing through the box would delete
      // somebody else's step.
      if (PosBarClipartAudioVolume->Position() == fPosBarAudioVolumeOldPosition && FClipartVolumeLocked)
        HistoryManager->DelLastRecord();
      if (FClipartVolumeLocked) HistoryManager->Unlock();
      FClipartVolumeLocked = false;
      FClipartVolumeBoxTag = 0;
      UndoRedoTestEnable();
    });
  };
  EditClipartAudioVolumePrc->OnKeyDown = [this](TObject*, int& Key, TShiftState) {
    // Enter brings a value above the maximum back to it: 750 becomes 600, while 120 stays 120.
    if (Key == 13)
      EditClipartAudioVolumePrc->SetValue(std::min(EditClipartAudioVolumePrc->Value(), EditClipartAudioVolumePrc->MaxValue()));
  };
  PosBarClipartAudioVolume->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    // Remembers where the bar stood before the press, for the comparison when the change ends.
    fPosBarAudioVolumeOldPosition = int32_t(PosBarClipartAudioVolume->Position());
  };
  PosBarClipartAudioVolume->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) {
    RunHandler([this] {
      // Disabling a focused widget makes Qt take the focus away. Without this the box would still
      // count as focused, and ApplyVideoLayerAudioVolume would not write the percentage into it
      // during the drag.
      if (EditClipartAudioVolumePrc->hasFocus()) {
        EditClipartAudioVolumePrc->setEnabled(false);
        EditClipartAudioVolumePrc->setEnabled(true);
      }
      // One record covers the whole drag. The history stays locked until the change ends, and a
      // begin that finds the flag already set must not add a second record or lock.
      if (!HistoryManager || FClipartVolumeLocked) return;
      HistoryManager->AddRecord(hssrtOnlyLayers);
      HistoryManager->Lock();
      FClipartVolumeLocked = true;
    });
  };
  PosBarClipartAudioVolume->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) {
    RunHandler([this] { ApplyVideoLayerAudioVolume(); });
  };
  PosBarClipartAudioVolume->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) {
    RunHandler([this] {
      // Applies the final position before the comparison, since the end may come without a moving
      // event. The record and the lock are touched only if this edit took them, because an end can
      // also arrive without a begin.
      ApplyVideoLayerAudioVolume();
      if (PosBarClipartAudioVolume->Position() == fPosBarAudioVolumeOldPosition && FClipartVolumeLocked)
        HistoryManager->DelLastRecord();
      if (FClipartVolumeLocked) HistoryManager->Unlock();
      FClipartVolumeLocked = false;
      UndoRedoTestEnable();
    });
  };
  // The second press of a double click raises no change begin, but its release a change end, which
  // applies the reset.
  PosBarClipartAudioVolume->OnDblClick = [this](TObject*) { PosBarClipartAudioVolume->SetPosition(500); };
  PanelClipartAudio->hide();
}

// Finds the track behind the active picture layer, or null if no video layer is selected or the
// layer's image is not a video. Despite its name it does not test for sound: a track with no audio
// stream is returned too, and ClipartAudioTrackToPanel deals with that case. Layer is written on
// success only, so callers start it at null.
TVideoLayerTrack* TMainForm::SelectedVideoLayerWithSound(TPlxLayerPicture** Layer) const {
  if (!TimeLineEx || TimeLineEx->VideoLayerIndex() < 0 || !PlxProjectView) return nullptr;
  auto* L = dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer());
  if (!L || !L->Image() || !L->Image()->IsVideo()) return nullptr;
  auto* T = dynamic_cast<TVideoLayerTrack*>(TimeLineEx->FindLayerTrack(L));
  if (T && Layer) *Layer = L;
  return T;
}

// Carries the bar's position to the track, the box and the layer's player. The bar is the source:
// typed percentages are first turned into a position by EditClipartAudioVolumePrcChange.
void TMainForm::ApplyVideoLayerAudioVolume() {
  TPlxLayerPicture* L = nullptr;
  TVideoLayerTrack* T = SelectedVideoLayerWithSound(&L);
  if (!T || !PosBarClipartAudioVolume) return;
  const int32_t Saved = FClipartVolumeBoxTag;
  // Writing the box below would raise its change handler, which would move the bar and come back
  // here. The value 1 breaks that circle.
  FClipartVolumeBoxTag = 1;
  try {
    const TLayerVolume V = LayerVolumeFromBar(int32_t(PosBarClipartAudioVolume->Position()));
    T->AudioVolume = V.AudioVolume;
    T->GainVolume = V.GainVolume;
    // A box being typed in is left alone, otherwise the rounded percentage would overwrite the
    // user's text between two keystrokes.
    if (!EditClipartAudioVolumePrc->hasFocus()) {
      EditClipartAudioVolumePrc->SetValue(V.Percent);
      EditClipartAudioVolumePrc->update();
    }
    if (fPlayerVideoLayers)
      if (TFFPlayer* P = fPlayerVideoLayers->GetPlayerForLayer(L)) P->SetAudioVolume(V.AudioVolume);
  } catch (...) {
    // Restores the former mode on failure as well. A saved 1 turns into 0, so the box cannot stay
    // deaf to the user after this method.
    FClipartVolumeBoxTag = Saved == 1 ? 0 : Saved;
    throw;
  }
  FClipartVolumeBoxTag = Saved == 1 ? 0 : Saved;
  if (Editor) Editor->Modified = true;
  if (TimeLineEx) TimeLineEx->InvalidateComponent(false);
}

void TMainForm::EditClipartAudioVolumePrcChange() {
  // The first change after entering opens the record and locks the history. Mode 2 then becomes 0,
  // so this same change carries on to the bar and later keystrokes share the record until OnExit
  // closes it.
  if (FClipartVolumeBoxTag == 2) {
    if (HistoryManager && !FClipartVolumeLocked) {
      HistoryManager->AddRecord(hssrtOnlyLayers);
      HistoryManager->Lock();
      FClipartVolumeLocked = true;
    }
    FClipartVolumeBoxTag = 0;
    UndoRedoTestEnable();
  }
  if (FClipartVolumeBoxTag != 0) return;
  PosBarClipartAudioVolume->SetPosition(
      LayerVolumeBarFromPercent(EditClipartAudioVolumePrc->Value(), EditClipartAudioVolumePrc->MaxValue()));
  ApplyVideoLayerAudioVolume();
}

void TMainForm::SettingsClipartAudioToPanel() {
  if (!PanelClipartAudio) return;
  TPlxLayerPicture* L = nullptr;
  // With no suitable layer selected the panel keeps its former contents.
  if (TVideoLayerTrack* T = SelectedVideoLayerWithSound(&L)) ClipartAudioTrackToPanel(T);
}

void TMainForm::ClipartAudioTrackToPanel(TVideoLayerTrack* T) {
  if (!PanelClipartAudio || !T) return;
  // Silences the box's handler while the panel is filled, because showing a track must not edit it
  // or open an undo record.
  FClipartVolumeBoxTag = 1;
  if (T->AudioStreamCount == 0) {
    // A video without sound: the group rests at 100 % with nothing to press.
    PosBarClipartAudioVolume->SetPosition(500);
    EditClipartAudioVolumePrc->SetValue(100);
    FClipartVolumeBoxTag = 0;
    // ShowClipartMute(false) enables the bar and the box, so the three calls that disable the
    // controls have to follow it.
    ShowClipartMute(false);
    SpeedButtonClipartMute->setEnabled(false);
    PosBarClipartAudioVolume->setEnabled(false);
    EditClipartAudioVolumePrc->setEnabled(false);
    return;
  }
  PosBarClipartAudioVolume->SetPosition(LayerVolumeBarFromTrack(T->AudioVolume, T->GainVolume));
  // The percentage is taken from the bar's position and not from the track, so that box and bar
  // show the same value after the bar's rounding.
  EditClipartAudioVolumePrc->SetValue(LayerVolumeFromBar(int32_t(PosBarClipartAudioVolume->Position())).Percent);
  FClipartVolumeBoxTag = 0;
  SpeedButtonClipartMute->setEnabled(true);
  ShowClipartMute(T->Mute);
}

// Shows the state without touching the track. While muted, the bar and the box are disabled, so
// the volume cannot be edited until the sound is back.
void TMainForm::ShowClipartMute(bool Muted) {
  if (!SpeedButtonClipartMute) return;
  SpeedButtonClipartMute->SetDown(Muted);
  SpeedButtonClipartMute->setProperty("ImageIndex", Muted ? 64 : 63);
  PosBarClipartAudioVolume->setEnabled(!Muted);
  EditClipartAudioVolumePrc->setEnabled(PosBarClipartAudioVolume->isEnabled());
}

void TMainForm::SpeedButtonClipartMuteClick() {
  TPlxLayerPicture* L = nullptr;
  TVideoLayerTrack* T = SelectedVideoLayerWithSound(&L);
  if (!T || !HistoryManager) return;
  // The record is added before the flag flips, and the change itself runs with the history locked
  // so that it stays one step.
  HistoryManager->AddRecord(hssrtOnlyLayers);
  RunWithHistoryLocked([&] {
    // Mute is kept apart from the volumes: AudioVolume and GainVolume stay as they were, so
    // unmuting brings back the former loudness.
    T->Mute = !T->Mute;
    T->SetMuteIconVisible(T->Mute);
    if (TimeLineEx) TimeLineEx->InvalidateComponent(false);
    ShowClipartMute(T->Mute);
    if (fPlayerVideoLayers)
      if (TFFPlayer* P = fPlayerVideoLayers->GetPlayerForLayer(L)) P->SetMute(T->Mute);
    if (Editor) Editor->Modified = true;
  });
}
