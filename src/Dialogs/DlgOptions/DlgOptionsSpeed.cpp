// The clip-properties panel's sound group of a video clip: the volume bar (0 .. 600 %), its percent
// field and the mute button.
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "Dialogs/DlgOptions/DlgOptions.h"
#include "Dialogs/DlgOptions/DlgOptionsParts.h"
#include "Units/media/vxFFMpegOld.h"
#include "Units/preview/Players.h"
#include "Units/project/ActionsHistorySplicer.h"
#include "Units/project/SplicerClass.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "controls/VxSpinEdit.h"

namespace {

// The bar runs 0 .. 1000: up to 500 the player's volume 0 .. 128 (0 .. 100 %), above it the gain up
// to six times.
struct TVolumeOfBar {
  double Percent;
  int32_t Volume;
  double Gain;
};
TVolumeOfBar VolumeOfBar(int64_t P) {
  P = std::clamp<int64_t>(P, 0, 1000);
  if (P <= 500) return {double(P) / 5, int32_t(std::lround(double(P) * 0.256)), double(P) / 500};
  return {double(P - 400), 128, 1 + double(P - 500) * 5 / 500};
}

int64_t BarOfPercent(double V) {
  V = std::clamp(V, 0.0, 600.0);
  return V <= 100 ? std::lround(V * 5) : std::lround((V / 100 - 1) * 500 / 5) + 500;
}

bool HasSound(const TVideoItem* C) {
  const auto* F = dynamic_cast<const TVideoItemFile*>(C);
  return F && F->AudioStreamCount() > 0;
}

}  // namespace

void TFormOptions::CreateVolumeGroup() {
  QVBoxLayout* Box = nullptr;
  PanelAudioVolume = OptionsGroup(PanelGeneral, "PanelAudioVolume", QStringLiteral("Громкость звука"), Box);
  auto* Row = new QWidget(PanelAudioVolume);
  auto* RowBox = new QHBoxLayout(Row);
  RowBox->setContentsMargins(0, 0, 0, 0);
  SpeedButtonMute = new TImageButton(Row);
  SpeedButtonMute->setObjectName(QStringLiteral("SpeedButtonMute"));
  SpeedButtonMute->setCursor(Qt::PointingHandCursor);
  SpeedButtonMute->setToolTip(QStringLiteral("Выключить звук"));
  SkinIconButton(SpeedButtonMute, QStringLiteral("volume"), 26, 16, QStringLiteral("mute"));
  SpeedButtonMute->setFixedSize(26, 26);
  SpeedButtonMute->OnClick = [this](TObject*) { SpeedButtonMuteClick(); };
  RowBox->addWidget(SpeedButtonMute);
  PosBarAudioVolume = OptionsBar(Row, "PosBarAudioVolume", 0, 1000);
  PosBarAudioVolume->SetPosition(500);
  PosBarAudioVolume->SetMagneticValue(500);
  PosBarAudioVolume->SetUseMagnetization(true);
  RowBox->addWidget(PosBarAudioVolume, 1);
  EditAudioVolumePrc = OptionsNumberEdit(Row, "EditAudioVolumePrc", 0, 600, 0, QStringLiteral("%"));
  EditAudioVolumePrc->SetMaxLength(5);
  EditAudioVolumePrc->SetValue(100);
  RowBox->addWidget(EditAudioVolumePrc);
  Box->addWidget(Row);
  PosBarAudioVolume->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    FPosBarAudioVolumeOldPosition = int32_t(PosBarAudioVolume->Position());
  };
  PosBarAudioVolume->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) { PosBarAudioVolumeChangePosBegin(); };
  PosBarAudioVolume->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) {
    if (FDragEdit) ApplyVolumeFromBar();
  };
  PosBarAudioVolume->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) { PosBarAudioVolumeChangePosEnd(); };
  PosBarAudioVolume->OnDblClick = [this](TObject*) { PosBarAudioVolumeDblClick(); };
  EditAudioVolumePrc->OnEnter = [this](TObject*) { EditAudioVolumePrcEnter(); };
  EditAudioVolumePrc->OnChange = [this](TObject*) { EditAudioVolumePrcChange(); };
  EditAudioVolumePrc->OnExit = [this](TObject*) { EditAudioVolumePrcExit(); };
}

void TFormOptions::RefrVolumeOptions() {
  TVideoItem* C = SelectedClip();
  FRefrData = true;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } Clear{FRefrData};
  if (C && C->TypeItem == tiVideo && HasSound(C)) {
    SpeedButtonMute->setEnabled(true);
    SpeedButtonMute->SetDown(C->Mute);
    PosBarAudioVolume->setEnabled(!C->Mute);
    // Values out of their ranges are shown clamped and left as stored.
    const double Gain = std::isfinite(C->GainVolume) ? std::clamp(C->GainVolume, 0.0, 6.0) : 1.0;
    if (Gain <= 1) {
      PosBarAudioVolume->SetPosition(std::lround(std::clamp(C->Volume, 0, 128) / 128.0 * 500));
      EditAudioVolumePrc->SetValue(double(PosBarAudioVolume->Position()) / 5);
    } else {
      PosBarAudioVolume->SetPosition(std::lround((Gain - 1) * 500 / 5) + 500);
      EditAudioVolumePrc->SetValue(Gain * 100);
    }
  } else {
    SpeedButtonMute->setEnabled(false);
    SpeedButtonMute->SetDown(false);
    PosBarAudioVolume->setEnabled(false);
    PosBarAudioVolume->SetPosition(500);
    EditAudioVolumePrc->SetValue(100);
  }
  EditAudioVolumePrc->setEnabled(PosBarAudioVolume->isEnabled());
}

void TFormOptions::ApplyVolumeFromBar() {
  TVideoItem* C = SelectedClip();
  if (!C || C->TypeItem != tiVideo || !HasMainSlot()) return;
  const TVolumeOfBar V = VolumeOfBar(PosBarAudioVolume->Position());
  C->Volume = V.Volume;
  C->GainVolume = V.Gain;
  if (TFrame* F = SelectedFrame()) F->GainVolume = V.Gain;
  if (!EditAudioVolumePrc->hasFocus()) {
    FRefrData = true;
    EditAudioVolumePrc->SetValue(V.Percent);
    FRefrData = false;
  }
  if (TPlayerContext* Slot = FHost.OptionsPlayers()->GetPlayerContextByItem(C)) {
    Slot->RefreshItemCopy();
    if (TPlayerCustom* P = Slot->FPlayer()) P->ApplyVolume(C->Volume);
  }
  if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
  if (TTimeLineEx* TL = FHost.OptionsTimeLine()) TL->InvalidateComponent();
}

void TFormOptions::PosBarAudioVolumeChangePosBegin() {
  TVideoItem* C = SelectedClip();
  if (!C || C->TypeItem != tiVideo || !HasMainSlot() || FRefrData) return;
  if (EditAudioVolumePrc->hasFocus()) {
    EditAudioVolumePrc->setEnabled(false);
    EditAudioVolumePrc->setEnabled(true);
  }
  FFieldEdit.reset();
  FVolumeAtBegin = C->Volume;
  FGainAtBegin = C->GainVolume;
  FDragEdit.emplace(*this);
  ApplyVolumeFromBar();
}

bool TFormOptions::VolumeAsAtBegin() {
  const TVideoItem* C = SelectedClip();
  return !C || (C->Volume == FVolumeAtBegin && C->GainVolume == FGainAtBegin);
}

void TFormOptions::PosBarAudioVolumeChangePosEnd() {
  if (!FDragEdit) return;
  ApplyVolumeFromBar();
  // A drag that ends where it began leaves no step.
  if (VolumeAsAtBegin()) FDragEdit->Drop();
  FDragEdit.reset();
  SendUsageOnce(ouVolume, QStringLiteral("EdVolume"));
}

void TFormOptions::PosBarAudioVolumeDblClick() {
  TVideoItem* C = SelectedClip();
  if (!C || C->TypeItem != tiVideo || !PosBarAudioVolume->isEnabled() || !HasMainSlot()) return;
  if (PosBarAudioVolume->Position() == 500 && C->Volume == 128 && C->GainVolume == 1.0) return;
  TOptionsEdit Edit(*this);
  PosBarAudioVolume->SetPosition(500);
  ApplyVolumeFromBar();
}

void TFormOptions::EditAudioVolumePrcEnter() {
  FVolumeEditArmed = true;
  FPosBarAudioVolumeOldPosition = int32_t(PosBarAudioVolume->Position());
  if (const TVideoItem* C = SelectedClip()) {
    FVolumeAtBegin = C->Volume;
    FGainAtBegin = C->GainVolume;
  }
}

void TFormOptions::EditAudioVolumePrcChange() {
  TVideoItem* C = SelectedClip();
  if (FRefrData || !C || C->TypeItem != tiVideo || !HasMainSlot()) return;
  if (EditAudioVolumePrc->TextTrim().isEmpty()) return;
  const int64_t Bar = BarOfPercent(EditAudioVolumePrc->ClampValue(EditAudioVolumePrc->Value()));
  if (Bar == PosBarAudioVolume->Position() && FVolumeEditArmed) return;
  if (!FFieldEdit) {
    // The field holds its step until it is left.
    SendUsageOnce(ouVolume, QStringLiteral("EdVolume"));
    FFieldEdit.emplace(*this);
    FHost.OptionsUndoRedoTestEnable();
  }
  FVolumeEditArmed = false;
  PosBarAudioVolume->SetPosition(Bar);
  ApplyVolumeFromBar();
}

void TFormOptions::EditAudioVolumePrcExit() {
  if (FFieldEdit && VolumeAsAtBegin()) FFieldEdit->Drop();
  FFieldEdit.reset();
  FVolumeEditArmed = false;
}

void TFormOptions::SpeedButtonMuteClick() {
  TVideoItem* C = SelectedClip();
  if (!C || C->TypeItem != tiVideo || !HasMainSlot() || !HasSound(C)) return;
  {
    TOptionsEdit Edit(*this);
    C->Mute = !C->Mute;
    if (TFrame* F = SelectedFrame()) {
      F->Mute = C->Mute;
      F->SetMuteIconVisible(C->Mute);
    }
    // A muted clip is a change of the project: closing asks to save it.
    if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
  }
  if (TTimeLineEx* TL = FHost.OptionsTimeLine()) TL->InvalidateComponent();
  if (TPlayerContext* Slot = FHost.OptionsPlayers()->GetPlayerContextByItem(C)) {
    Slot->RefreshItemCopy();
    if (TPlayerCustom* P = Slot->FPlayer()) P->ApplyMute(C->Mute);
  }
  SpeedButtonMute->SetDown(C->Mute);
  PosBarAudioVolume->setEnabled(!C->Mute);
  EditAudioVolumePrc->setEnabled(!C->Mute);
}
