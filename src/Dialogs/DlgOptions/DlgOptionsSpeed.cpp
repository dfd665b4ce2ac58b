// The clip-properties panel's speed page of a video clip (presets, a slider from 0.25x to 10x and
// the marks under it) and its sound group (the volume bar up to 600 %, its percent field, mute).
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "Dialogs/DlgOptions/DlgOptions.h"
#include "Dialogs/DlgOptions/DlgOptionsParts.h"
#include "engine/media/OldBackend.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/ProjectHost.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Utils.h"
#include "platform/widgets/TrackBar.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"

namespace {

// The bar runs 0 .. 1000: up to 500 the player's volume 0 .. 128 (0 .. 100 %), above it the gain up
// to six times.
struct TVolumeOfBar {
  double Percent;
  int32_t Volume;
  double Gain;
};
// Both halves meet at 500, which gives 100 %, volume 128 and gain 1. Below that, volume and gain
// fall together: 250 gives 50 %, volume 64 and gain 0.5. Above it the volume stays at 128 and the
// gain rises: 750 gives 350 % and gain 3.5.
TVolumeOfBar VolumeOfBar(int64_t P) {
  P = std::clamp<int64_t>(P, 0, 1000);
  if (P <= 500) return {double(P) / 5, int32_t(std::lround(double(P) * 0.256)), double(P) / 500};
  return {double(P - 400), 128, 1 + double(P - 500) * 5 / 500};
}

// The inverse of VolumeOfBar for the percent field. Up to 100 % one percent is five bar steps,
// above it one step: 50 gives 250, and 350 gives (3.5 - 1) * 100 + 500 = 750.
int64_t BarOfPercent(double V) {
  V = std::clamp(V, 0.0, 600.0);
  return V <= 100 ? std::lround(V * 5) : std::lround((V / 100 - 1) * 500 / 5) + 500;
}

// The presets: caption and speed; the last item stands for any other speed.
struct TSpeedPreset {
  const char16_t* Caption;
  // The speeds of the real presets have exact binary values, so SpeedToItem can compare them with
  // ==. The 0 of the last item is no speed and must not be applied.
  double Speed;
};
// The index into this table is also the row in SpeedBox, the number of the mark under the bar and
// the SpeedItemIndex stored in the clip. A preset that is added or moved has to keep all of these
// in step.
constexpr TSpeedPreset SpeedPresets[15] = {
    {u"Замедлить в 4 раза", 0.25}, {u"Замедлить в 2 раза", 0.5},  {u"Замедлить в 1.3 раза", 0.75},
    {u"Без изменений", 1.0},       {u"Ускорить в 1.5 раза", 1.5}, {u"Ускорить в 2 раза", 2},
    {u"Ускорить в 3 раза", 3},     {u"Ускорить в 4 раза", 4},     {u"Ускорить в 5 раз", 5},
    {u"Ускорить в 6 раз", 6},      {u"Ускорить в 7 раз", 7},      {u"Ускорить в 8 раз", 8},
    {u"Ускорить в 9 раз", 9},      {u"Ускорить в 10 раз", 10},    {u"Другое значение", 0},
};
// Must stay the last index: searches and range checks stop before it, which keeps its zero speed
// out of use.
constexpr int32_t OtherSpeedItem = 14;
constexpr int32_t PlainSpeedItem = 3;
// Runs parallel to the first 14 presets, since a click on mark i asks for preset i.
constexpr const char* MarkCaptions[14] = {"0.25", "0.5", "0.75", "1.0", "1.5", "2.0", "3.0",
                                          "4.0",  "5.0", "6.0",  "7.0", "8.0", "9.0", "10.0"};

// A label that reports its clicks.
class TClickLabel : public QLabel {
public:
  TClickLabel(const QString& Text, QWidget* Parent, std::function<void()> Click)
      : QLabel(Text, Parent), FClick(std::move(Click)) {
    setCursor(Qt::PointingHandCursor);
  }

protected:
  // Acts on the press, not on the release, and ignores buttons other than the left one.
  void mousePressEvent(QMouseEvent* Event) override {
    if (Event->button() == Qt::LeftButton && FClick) FClick();
  }

private:
  std::function<void()> FClick;
};

// The cast gives null for a null clip as well as for one that is not read from a file, so both
// count as silent.
bool HasSound(const TVideoItem* C) {
  const auto* F = dynamic_cast<const TVideoItemFile*>(C);
  return F && F->AudioStreamCount() > 0;
}

}  // namespace

// The start values are set before the handlers are attached, so building the group runs none of
// them and no clip is touched.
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
  // 500 is 100 %, the join between the volume half and the gain half, so the magnet sits there.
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
  // A move counts only while a drag step is open. PosBarAudioVolumeChangePosBegin refuses to open
  // one when there is no video clip or no main slot, and the moves are then ignored too.
  PosBarAudioVolume->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) {
    if (FDragEdit) ApplyVolumeFromBar();
  };
  PosBarAudioVolume->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) { PosBarAudioVolumeChangePosEnd(); };
  PosBarAudioVolume->OnDblClick = [this](TObject*) { PosBarAudioVolumeDblClick(); };
  EditAudioVolumePrc->OnEnter = [this](TObject*) { EditAudioVolumePrcEnter(); };
  EditAudioVolumePrc->OnChange = [this](TObject*) { EditAudioVolumePrcChange(); };
  EditAudioVolumePrc->OnExit = [this](TObject*) { EditAudioVolumePrcExit(); };
}

// Fills the sound controls from the selected clip. A clip that is not a video or has no audio
// stream gets disabled controls that stand at 100 %.
void TFormOptions::RefrVolumeOptions() {
  TVideoItem* C = SelectedClip();
  FRefrData = true;
  // The flag keeps EditAudioVolumePrcChange from writing the shown values back into the clip. The
  // destructor clears it on leaving the function, whichever branch was taken.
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
    // Up to a gain of 1 the stored Volume alone places the bar: 64 gives 250 and 50 %. Above it
    // the gain alone does: 3.5 gives 750 and 350 %.
    if (Gain <= 1) {
      // The lower half has 500 steps for 128 volume levels, so the bar can settle on a
      // neighbouring step after a refresh: 251 is stored as volume 64, which is shown as 250.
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

// The common path of the bar, the field and the double click: the bar's position goes to the clip,
// its timeline frame and its player. It opens no undo step itself, so the caller must hold a
// TOptionsEdit before calling it.
void TFormOptions::ApplyVolumeFromBar() {
  TVideoItem* C = SelectedClip();
  if (!C || C->TypeItem != tiVideo || !HasMainSlot()) return;
  const TVolumeOfBar V = VolumeOfBar(PosBarAudioVolume->Position());
  C->Volume = V.Volume;
  C->GainVolume = V.Gain;
  if (TFrame* F = SelectedFrame()) F->GainVolume = V.Gain;
  // While the user types, the field is left alone, or the text would be rewritten under the
  // cursor. Otherwise it follows the bar, with FRefrData set so that its OnChange does not come
  // back here.
  if (!EditAudioVolumePrc->hasFocus()) {
    FRefrData = true;
    EditAudioVolumePrc->SetValue(V.Percent);
    FRefrData = false;
  }
  // The slot's copy of the clip is refreshed before its player is told of the volume. A clip that
  // no slot holds needs neither.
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
  // Disabling a widget takes the focus from it. Without this ApplyVolumeFromBar would take the
  // field for one being typed in and leave the old percent standing during the drag.
  if (EditAudioVolumePrc->hasFocus()) {
    EditAudioVolumePrc->setEnabled(false);
    EditAudioVolumePrc->setEnabled(true);
  }
  // A step still held by the percent field ends before the drag opens its own, so the two changes
  // stay apart in the history.
  FFieldEdit.reset();
  FVolumeAtBegin = C->Volume;
  FGainAtBegin = C->GainVolume;
  // The step has to be open before the first write below; the values kept above decide at the end
  // whether it stays.
  FDragEdit.emplace(*this);
  ApplyVolumeFromBar();
}

// Compares the stored values, not the bar position. With no clip selected it answers true, so the
// callers drop their step.
bool TFormOptions::VolumeAsAtBegin() {
  const TVideoItem* C = SelectedClip();
  return !C || (C->Volume == FVolumeAtBegin && C->GainVolume == FGainAtBegin);
}

// Without an open drag there is nothing to finish. The bar is applied once more so that its final
// position counts, and Drop has to come before the reset that closes the step.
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
  // The bar alone is not enough to tell that nothing would change: a clip with volume 128 and gain
  // 0.5 also shows at 500, yet still needs its gain set to 1.
  if (PosBarAudioVolume->Position() == 500 && C->Volume == 128 && C->GainVolume == 1.0) return;
  TOptionsEdit Edit(*this);
  PosBarAudioVolume->SetPosition(500);
  ApplyVolumeFromBar();
}

// Keeps the state from before the typing, which EditAudioVolumePrcExit compares with, and arms the
// check that ignores a first change without effect.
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
  // An emptied field is a number being retyped, not 0 %, so the last volume stays.
  if (EditAudioVolumePrc->TextTrim().isEmpty()) return;
  const int64_t Bar = BarOfPercent(EditAudioVolumePrc->ClampValue(EditAudioVolumePrc->Value()));
  // After entry, a change that gives the position the bar already has opens no step. The first
  // real change disarms this, and from then on what is typed is applied.
  if (Bar == PosBarAudioVolume->Position() && FVolumeEditArmed) return;
  if (!FFieldEdit) {
    // The field holds its step until it is left.
    SendUsageOnce(ouVolume, QStringLiteral("EdVolume"));
    // One step covers the whole visit to the field: typing 250 passes through 2 and 25, and all
    // three values fall into it.
    FFieldEdit.emplace(*this);
    FHost.OptionsUndoRedoTestEnable();
  }
  FVolumeEditArmed = false;
  PosBarAudioVolume->SetPosition(Bar);
  ApplyVolumeFromBar();
}

// Closes the field's step, dropping it when volume and gain are back at their values from entry.
void TFormOptions::EditAudioVolumePrcExit() {
  if (FFieldEdit && VolumeAsAtBegin()) FFieldEdit->Drop();
  FFieldEdit.reset();
  FVolumeEditArmed = false;
}

// Muting is a step of its own and leaves Volume and GainVolume as they were, so the old loudness
// returns with the sound. The inner block ends the step before the timeline and the player are
// updated.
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
  // A muted clip locks the bar and the field, as RefrVolumeOptions does when it shows such a clip.
  PosBarAudioVolume->setEnabled(!C->Mute);
  EditAudioVolumePrc->setEnabled(!C->Mute);
}

// ---- Speed ----

int32_t TFormOptions::SpeedToPosition(double Speed) {
  Speed = EffectiveSpeed(Speed);
  // Three straight pieces give slow speeds room on the bar: 0.25 is at -75, 1 at 0, 1.5 at 25, 2
  // at 50, 3 at 75 and 10 at 250.
  if (Speed <= 1) return int32_t(std::lround((Speed - 1) * 100));
  if (Speed <= 2) return int32_t(std::lround((Speed - 1) * 50));
  return int32_t(std::lround((Speed - 2) * 25 + 50));
}

double TFormOptions::PositionToSpeed(int32_t P) {
  if (P <= 0) return 1 + P / 100.0;
  if (P <= 50) return 1 + P / 50.0;
  return 2 + (P - 50) / 25.0;
}

int32_t TFormOptions::SpeedToItem(double Speed) {
  // Only an exact match is a preset; 1.26, for one, falls through to the last item.
  for (int32_t i = 0; i < OtherSpeedItem; ++i)
    if (SpeedPresets[i].Speed == Speed) return i;
  return OtherSpeedItem;
}

void TFormOptions::CreateSpeedPage() {
  QVBoxLayout* Box = nullptr;
  QWidget* Group = OptionsGroup(PanelSpeed, "PanelSpeedMain", QStringLiteral("Скорость видео"), Box);
  SpeedBox = new QListWidget(Group);
  SpeedBox->setObjectName(QStringLiteral("SpeedBox"));
  for (const TSpeedPreset& P : SpeedPresets) SpeedBox->addItem(QString::fromUtf16(P.Caption));
  SpeedBox->setCurrentRow(PlainSpeedItem);
  // Fifteen rows at the 22 pixels set by the style sheet below, and 4 pixels more. The row count
  // and the row height are repeated here and have to follow a change of either.
  SpeedBox->setFixedHeight(15 * 22 + 4);
  SpeedBox->setStyleSheet(QStringLiteral("QListWidget::item { height: 22px; }"));
  Box->addWidget(SpeedBox);
  // Only a user's choice reaches the handler; the page sets the box without it.
  connect(SpeedBox, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* Item) { SpeedBoxChange(SpeedBox->row(Item)); });

  SpeedValueLabel = new QLabel(QStringLiteral("1x"), Group);
  SpeedValueLabel->setObjectName(QStringLiteral("SpeedValueLabel"));
  SpeedValueLabel->setAlignment(Qt::AlignHCenter);
  Box->addWidget(SpeedValueLabel);
  SpeedBar = new TsTrackBar(Group);
  SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
  // The ends are the bar positions of 0.25x and 10x in SpeedToPosition.
  SpeedBar->setRange(-75, 250);
  SpeedBar->SetPosition(0);
  SpeedBar->setCursor(Qt::PointingHandCursor);
  Box->addWidget(SpeedBar);
  SpeedBar->OnChange = [this](TObject*) { SpeedBarChange(); };
  SpeedBar->OnMouseDown = [this](TObject*) { SpeedBarMouseDown(); };
  SpeedBar->OnMouseUp = [this](TObject*) { SpeedBarMouseUp(); };
  auto* Marks = new QWidget(Group);
  Marks->setObjectName(QStringLiteral("PanelMarker"));
  auto* MarkRow = new QHBoxLayout(Marks);
  MarkRow->setContentsMargins(0, 0, 0, 0);
  MarkRow->setSpacing(0);
  for (int32_t i = 0; i < 14; ++i) {
    auto* Label = new TClickLabel(QString::fromLatin1(MarkCaptions[i]), Marks, [this, i] {
      if (!SelectedClip()) return;
      TOptionsEdit Edit(*this);
      SpeedBoxChange(i);
    });
    Label->setObjectName(QStringLiteral("SpeedLabel%1").arg(i));
    Label->setAlignment(Qt::AlignCenter);
    QFont Small = Label->font();
    Small.setPointSizeF(Small.pointSizeF() * 0.8);
    Label->setFont(Small);
    MarkRow->addWidget(Label, 1);
    // Kept by preset index, the same one the click handler passes on.
    SpeedLabels[size_t(i)] = Label;
  }
  Box->addWidget(Marks);
  SpeedResetButton = OptionsButton(Group, "SpeedResetButton", QStringLiteral("Сброс"));
  SpeedResetButton->setEnabled(false);
  connect(SpeedResetButton, &QPushButton::clicked, this, [this] { SpeedResetButtonClick(); });
  auto* ResetRow = new QHBoxLayout;
  ResetRow->addStretch(1);
  ResetRow->addWidget(SpeedResetButton);
  Box->addLayout(ResetRow);
}

// Shows a speed without applying it. Item is passed separately because during a drag the list does
// not show the preset that matches the speed.
void TFormOptions::SetSpeedControls(double Speed, int32_t Item) {
  // The earlier value is put back at the end, so a refresh already under way stays guarded. While
  // the flag is set, SpeedBarChange ignores the move of the bar.
  const bool Refr = FRefrData;
  FRefrData = true;
  SpeedBar->SetPosition(SpeedToPosition(Speed));
  const bool Blocked = SpeedBox->blockSignals(true);
  SpeedBox->setCurrentRow(Item);
  SpeedBox->blockSignals(Blocked);
  FRefrData = Refr;
  SpeedValueLabel->setText(FormatFloatFraction(float(EffectiveSpeed(Speed)), 2, QLatin1Char('.')) + QStringLiteral("x"));
  SpeedResetButton->setEnabled(EffectiveSpeed(Speed) != 1);
}

void TFormOptions::RefrSpeedOptions() {
  TVideoItem* C = SelectedClip();
  const bool Video = C && C->TypeItem == tiVideo;
  // FPlaybackSpeed is the speed the page shows. SpeedBarMouseUp and SpeedBoxChange set the
  // controls from it again.
  FPlaybackSpeed = Video ? EffectiveSpeed(C->UpdateVideo.SpeedVideo) : 1;
  SetSpeedControls(FPlaybackSpeed, SpeedToItem(FPlaybackSpeed));
  PanelSpeed->setEnabled(Video);
}

// Passes a speed on to the player and the controls. The clip itself must already hold it, because
// the slot copies the clip here; ApplyClipSpeed therefore writes the clips first.
void TFormOptions::ChangeClipSpeed(double Speed) {
  TVideoItem* C = SelectedClip();
  if (!C) return;
  FPlaybackSpeed = Speed;
  if (HasMainSlot())
    if (TPlayerContext* Slot = FHost.OptionsPlayers()->GetPlayerContextByItem(C)) {
      Slot->RefreshItemCopy();
      if (TPlayerCustom* P = Slot->FPlayer()) P->ApplySpeed(Speed);
    }
  // Tag is 1 while the mouse holds the bar. The list then stays on its last item instead of
  // jumping between the presets the bar passes, and the release selects the matching one.
  SetSpeedControls(Speed, SpeedBar->Tag == 1 ? OtherSpeedItem : SpeedToItem(Speed));
}

// Keeps transitions within half the clip's playing time. They are only shortened, so a later
// slowing down does not bring the old length back.
void TFormOptions::LimitTransitionsToSpeed(int32_t Index) {
  TTimeLineEx* TL = FHost.OptionsTimeLine();
  if (!TL || Index < 0 || Index >= TL->FrameList().Count()) return;
  auto* V = dynamic_cast<TVideoItemFile*>(TL->FrameList().GetFrame(Index)->DataPointer);
  if (!V) return;
  // The cut length is divided by the speed and then halved: 10000 ms at 4x plays for 2500 ms and
  // allows 1250 ms.
  const int64_t L = int64_t(std::trunc(double(V->CutEnd - V->CutBegin) / EffectiveSpeed(V->UpdateVideo.SpeedVideo))) / 2;
  if (V->Transition.Duration > L) {
    V->Transition.Duration = int32_t(L);
    TL->FrameList().GetFrame(Index)->SetEffectDuration(L);
  }
  // A transition is stored with the clip before the join, so the previous clip's one reaches into
  // this clip's start and has to fit as well.
  if (Index > 0) {
    TFrame* Before = TL->FrameList().GetFrame(Index - 1);
    if (TVideoItem* P = Before->DataPointer; P && P->Transition.Duration > L) {
      P->Transition.Duration = int32_t(L);
      Before->SetEffectDuration(L);
    }
  }
}

// Sets the speed of the selected video clips and moves the linked layers along with the changed
// lengths. The caller holds the undo step and can learn from FSpeedChanged whether a clip was
// changed.
void TFormOptions::ApplyClipSpeed(double NewSpeed) {
  TTimeLineEx* TL = FHost.OptionsTimeLine();
  TVideoItem* Current = SelectedClip();
  if (!TL || !Current || Current->TypeItem != tiVideo) return;
  NewSpeed = EffectiveSpeed(NewSpeed);
  TFrameList& Frames = TL->FrameList();
  std::vector<int32_t> Clips;
  for (int32_t i = 0; i < Frames.Count(); ++i)
    if (Frames.GetFrame(i)->Select()) Clips.push_back(i);
  // With no frame marked as selected, the panel's own clip is the one to change.
  if (Clips.empty()) Clips.push_back(SelectedIndex());
  bool Changed = false;
  IProjectHost* W = FHost.OptionsProjectHost();
  for (int32_t i : Clips) {
    TFrame* F = Frames.GetFrame(i);
    TVideoItem* C = F->DataPointer;
    if (!C || C->TypeItem != tiVideo || C->UpdateVideo.SpeedVideo == NewSpeed) continue;
    Changed = true;
    // Each clip starts where the clips before it now end.
    if (W) W->InitTimesOffset();
    // The old speed and length must be read before the clip is written; the layer moves below are
    // worked out from them.
    const double OldSpeed = EffectiveSpeed(C->UpdateVideo.SpeedVideo);
    const int64_t OldLen = int64_t(std::trunc(double(C->CutDuration()) / OldSpeed));
    SendUsageOnce(ouSpeed, QStringLiteral("EdSpeed"));
    C->UpdateVideo.SpeedVideo = float(NewSpeed);
    C->UpdateVideo.SpeedItemIndex = SpeedToItem(NewSpeed);
    F->SetSpeed(float(NewSpeed));
    F->SetSpeedIconVisible(NewSpeed != 1);
    // Comes before Start and End are worked out, because both include half of a transition that
    // may be shortened here.
    LimitTransitionsToSpeed(i);
    // The change in playing time in ms: a 10000 ms clip going from 1x to 2x gives -5000, and going
    // to 0.5x gives 10000.
    const int64_t Delta = int64_t(std::trunc(double(C->CutDuration()) / NewSpeed)) - OldLen;
    // The offset is in microseconds and the layers are in ms. With an offset of 20000000, a
    // previous transition of 1000 and an own one of 600, a clip of 10000 ms runs from 20500 to
    // 30200.
    int64_t Start = C->time_offset_us / 1000;
    if (i > 0)
      if (const TVideoItem* P = Frames.GetFrame(i - 1)->DataPointer) Start += P->Transition.Duration / 2;
    const int64_t End = Start + OldLen - C->Transition.Duration / 2;
    TTimeLineBlock* Block = TL->TimeLineBlock.get();
    if (!Block) continue;
    // A lane that is not linked to the video is null here and is skipped, so its layers keep their
    // times.
    for (TTimeLineLayerLayers* Lane : {TL->LayerLayersLink() ? Block->LayerLayers.get() : nullptr,
                                       TL->LayerVideoLayersLink() ? static_cast<TTimeLineLayerLayers*>(Block->LayerVideoLayers.get())
                                                                  : nullptr}) {
      if (!Lane) continue;
      std::vector<std::unique_ptr<TLayerTrack>> Inside;
      // A faster clip gets shorter: its layers are rescaled and taken out before the later ones
      // move left into their place. A slower clip gets longer: the later layers move right first
      // to make room for the stretched ones.
      if (NewSpeed > OldSpeed) {
        TL->MoveLayersForSpeed(Lane, Start, End, OldSpeed, NewSpeed);
        TL->ExtractLayersToInterval(Lane, &Inside, Start, End);
        TL->MoveLayers(Lane, End, Delta);
      } else {
        TL->MoveLayers(Lane, End, Delta);
        TL->MoveLayersForSpeed(Lane, Start, End, OldSpeed, NewSpeed);
        TL->ExtractLayersToInterval(Lane, &Inside, Start, End);
      }
      bool ChangeMaxLevel = false;
      // Inside owns the extracted tracks. Without handing them back they would be destroyed at the
      // end of this pass.
      TL->BackMoveLayers(Lane, std::move(Inside), ChangeMaxLevel);
    }
  }
  // Runs even when no clip changed, so that the controls show the speed in force. It follows the
  // loop because the player's slot takes its copy from the clip.
  ChangeClipSpeed(NewSpeed);
  if (!Changed) return;
  FSpeedChanged = true;
  if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
  TL->InvalidateComponent(true);
  TL->Resize();
  if (W) {
    // Needed again after the loop, where the offsets were worked out before each change and so
    // lack the last one.
    W->InitTimesOffset();
    W->UpdateStatusBar();
    W->UpdateProgressBar();
    W->UpdateVolumeMapMaxDuration();
  }
  FHost.OptionsTimerPosition();
  RefreshClipPreview(Current);
}

void TFormOptions::SpeedBarChange() {
  if (FRefrData) return;
  TVideoItem* C = SelectedClip();
  if (!C || C->TypeItem != tiVideo) return;
  const double Speed = PositionToSpeed(SpeedBar->Position());
  // During a mouse drag the moves share the step that SpeedBarMouseDown opened.
  if (FDragEdit) {
    ApplyClipSpeed(Speed);
    return;
  }
  // A keyboard step is a change of its own.
  TOptionsEdit Edit(*this);
  // Cleared first so that afterwards it speaks for this step alone. If the speed was already the
  // same, the step is dropped.
  FSpeedChanged = false;
  ApplyClipSpeed(Speed);
  if (!FSpeedChanged) Edit.Drop();
}

void TFormOptions::SpeedBarMouseDown() {
  TVideoItem* C = SelectedClip();
  if (!C || C->TypeItem != tiVideo) return;
  SpeedBar->Tag = 1;
  FSpeedChanged = false;
  // A step the percent field still holds is closed before the drag's step begins.
  FFieldEdit.reset();
  FDragEdit.emplace(*this);
}

void TFormOptions::SpeedBarMouseUp() {
  // Cleared before the controls are set, and also when no drag was open, or later changes would
  // keep showing the last list item.
  SpeedBar->Tag = 0;
  if (!FDragEdit) return;
  TVideoItem* C = SelectedClip();
  if (C) SetSpeedControls(FPlaybackSpeed, SpeedToItem(FPlaybackSpeed));
  // A press that changed no clip leaves no step (one that went away and came back has moved the
  // layers and keeps it).
  if (!FSpeedChanged) FDragEdit->Drop();
  FDragEdit.reset();
}

void TFormOptions::SpeedBoxChange(int32_t Item) {
  TVideoItem* C = SelectedClip();
  if (!C || C->TypeItem != tiVideo || Item < 0 || Item >= OtherSpeedItem) {
    // "Другое значение" keeps the speed; the box shows what is in force.
    if (C) SetSpeedControls(FPlaybackSpeed, SpeedToItem(FPlaybackSpeed));
    return;
  }
  const double Speed = SpeedPresets[Item].Speed;
  // Choosing the speed already in force leaves no empty undo step.
  if (EffectiveSpeed(C->UpdateVideo.SpeedVideo) == Speed) return;
  TOptionsEdit Edit(*this);
  ApplyClipSpeed(Speed);
}

// Goes through the preset path, so a clip already at normal speed is left alone.
void TFormOptions::SpeedResetButtonClick() { SpeedBoxChange(PlainSpeedItem); }
