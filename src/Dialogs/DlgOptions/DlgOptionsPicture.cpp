// The clip-properties panel's picture: brightness, contrast, saturation and hue, the complex
// improvement, automatic levels, the curves, and the mirror flips of the general page.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "Dialogs/DlgOptions/DlgOptions.h"
#include "Dialogs/DlgOptions/DlgOptionsParts.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/PosBar.h"
#include "engine/media/MediaProbe.h"
#include "controls/NumberEdits.h"
#include "foundation/DesktopShell.h"
#include "services/tracking/TrackingSDK.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// Builds the picture controls and carries their values to the selected clip, to the player showing
// it and to the shared effects manager. Bars and number fields meet in BrightnessBarChange, which
// reads the bars, updates the live effects and UpdateVideo, and restarts TimerSynchr; handlers
// that end an edit run the pending timer work early, before they close their undo step. The check
// boxes and flips edit the chain saved in EffectsData and then switch the same effect in the
// managers already running. FRefrData marks the times when code, not the user, is filling the
// controls, and the handlers return early while it is set.
constexpr const char* BarNames[4] = {"BrightnessBarMain", "ContrastBarMain", "SaturationBarMain", "HueBarMain"};
constexpr const char* EditNames[4] = {"EditBrightnessMain", "EditContrastMain", "EditSaturationMain", "EditHueMain"};
// The three tables and the PictureBars and PictureEdits arrays share one row order: 0 brightness,
// 1 contrast, 2 saturation, 3 hue. BrightnessBarChange and RefrQualityOptions read the rows by
// these indexes, so a reordering must be made in all of them together.
constexpr const char16_t* Captions[4] = {u"Яркость:", u"Контраст:", u"Насыщенность:", u"Цветовой тон:"};

}  // namespace

void TFormOptions::CreateQualityPages() {
  QVBoxLayout* Box = nullptr;
  OptionsGroup(PanelQuality, "PanelQualityMain", QStringLiteral("Параметры изображения"), Box);
  for (int32_t i = 0; i < 4; ++i) {
    auto* Row = new QWidget(PanelQuality);
    auto* RowBox = new QHBoxLayout(Row);
    RowBox->setContentsMargins(0, 0, 0, 0);
    auto* Label = new QLabel(QString::fromUtf16(Captions[i]), Row);
    Label->setFixedWidth(110);
    RowBox->addWidget(Label);
    TPosbar* Bar = OptionsBar(Row, BarNames[i], -100, 100);
    RowBox->addWidget(Bar, 1);
    TsVxDecimalSpinEdit* Edit = OptionsNumberEdit(Row, EditNames[i], -100, 100, 0);
    Edit->SetMaxLength(5);
    Edit->SetValue(0);
    RowBox->addWidget(Edit);
    Box->addWidget(Row);
    PictureBars[size_t(i)] = Bar;
    PictureEdits[size_t(i)] = Edit;
    // A drag runs begin, moving, end: begin opens the undo step, each move applies the values, and
    // end closes the step. A field follows a similar path through enter, change and exit, but its
    // step opens only at the first real change.
    Bar->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) { BarChangePosBegin(); };
    Bar->OnChangePosMoving = [this, Bar](TObject*, TMovingState, int64_t) { BrightnessBarChange(Bar); };
    Bar->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) { BarChangePosEnd(); };
    Edit->OnEnter = [this, i](TObject*) { EditPictureEnter(i); };
    Edit->OnChange = [this, i](TObject*) { EditPictureChange(i); };
    Edit->OnExit = [this](TObject*) { EditPictureExit(); };
  }
  MoreClearButton = OptionsButton(PanelQuality, "MoreClearButton", QStringLiteral("Сброс"));
  MoreClearButton->setEnabled(false);
  connect(MoreClearButton, &QPushButton::clicked, this, [this] { MoreClearButtonClick(); });
  auto* ResetRow = new QHBoxLayout;
  ResetRow->addStretch(1);
  ResetRow->addWidget(MoreClearButton);
  Box->addLayout(ResetRow);

  // Box now points to the layout of this second group, so the reset row above has to be added
  // before this call.
  PanelImprovementMain = OptionsGroup(PanelImprovement, "PanelImprovementMain", QStringLiteral("Улучшения"), Box);
  ButtonCurves = OptionsButton(PanelImprovementMain, "ButtonCurves", QStringLiteral("Коррекция с помощью кривых"));
  connect(ButtonCurves, &QPushButton::clicked, this, [this] { ButtonCurvesClick(); });
  Box->addWidget(ButtonCurves);
  AutoContrastAndSaturBox =
      OptionsCheckBox(PanelImprovementMain, "AutoContrastAndSaturBox", QStringLiteral("Комплексное улучшение"));
  // The boxes are wired to clicked, which Qt emits for a user's click but not for setChecked. Code
  // that changes a box therefore has to call its handler itself, as MoreClearButtonClick does.
  connect(AutoContrastAndSaturBox, &QCheckBox::clicked, this, [this] { AutoContrastAndSaturBoxClick(); });
  Box->addWidget(AutoContrastAndSaturBox);
  AutoLevelsBox = OptionsCheckBox(PanelImprovementMain, "AutoLevelsBox", QStringLiteral("Автоуровни"));
  connect(AutoLevelsBox, &QCheckBox::clicked, this, [this] { AutoLevelsBoxClick(); });
  Box->addWidget(AutoLevelsBox);
  VideoStabFilterBox =
      OptionsCheckBox(PanelImprovementMain, "VideoStabFilterBox", QStringLiteral("Стабилизация изображения"));
  connect(VideoStabFilterBox, &QCheckBox::clicked, this, [this] { VideoStabFilterBoxClick(); });
  Box->addWidget(VideoStabFilterBox);
}

// ---- Applying the picture values ----

void TFormOptions::BrightnessBarChange(QObject* Sender) {
  TVideoItem* C = SelectedClip();
  if (!C || !HasMainSlot() || FRefrData) return;
  fModifyQuality = true;
  // The improvement adds 20 to contrast and saturation in the effective values only. With the
  // contrast bar at 15 and the box checked, FContrast is 35 while UpdateVideo.Contrast stores 15,
  // so unchecking the box gives back exactly the user's own setting.
  const int32_t Plus = AutoContrastAndSaturBox->isChecked() ? 20 : 0;
  const int32_t B = int32_t(PictureBars[0]->Position()), Co = int32_t(PictureBars[1]->Position()),
                S = int32_t(PictureBars[2]->Position()), H = int32_t(PictureBars[3]->Position());
  FBrightness = B;
  FContrast = Co + Plus;
  FSaturation = S + Plus;
  FHue = H;
  MoreClearButton->setEnabled(FBrightness != 0 || FContrast != 0 || FSaturation != 0 || FHue != 0 ||
                              AutoLevelsBox->isChecked() || VideoStabFilterBox->isChecked());
  const bool Video = C->TypeItem == tiVideo;
  // A video gets its values in the decoding player through SendClipPictureCommands, so the effect
  // in its chain is set to zeros; otherwise the correction would be applied twice. Other clips
  // have no such filter step here and take the real values in the effect.
  const TBCSHValues Values = Video ? TBCSHValues{} : TBCSHValues{FBrightness, FContrast, FSaturation, FHue};
  // The fields follow the bars only during a drag. While a value is being typed they are left
  // alone, so the text is not rewritten under the cursor. FRefrData keeps SetValue from coming
  // back through EditPictureChange.
  if (FBarDragging)
    for (size_t i = 0; i < 4; ++i) {
      FRefrData = true;
      PictureEdits[i]->SetValue(double(PictureBars[i]->Position()));
      FRefrData = false;
    }
  TPlayers* P = FHost.OptionsPlayers();
  TPlayerContext* Slot = P->GetPlayerContextByItem(C);
  auto Apply = [&](TVideoEffectsManager* M, bool Enabled) {
    if (!M) return;
    // The managers' effects are changed under their own lock, so the values and the Enabled flags
    // change together for other code that takes the same lock.
    std::lock_guard<std::recursive_mutex> L(M->CS());
    if (TSysBCSHEffect* E = M->SysBCSHEffect()) {
      E->SetValues(Values);
      E->Enabled = Enabled;
    }
    if (M->AutoLevels()) M->AutoLevels()->Enabled = AutoLevelsBox->isChecked();
  };
  if (Slot) Apply(Slot->EffectsManager(), true);
  TVideoEffectsManager* Main = FHost.OptionsManagerEffects();
  // The shared manager holds the chain of one clip at a time, marked by its frame index. If it
  // belongs to another clip, this clip's chain is loaded first; without that the values would land
  // on the wrong chain.
  if (Main && Main->FrameIndex() != SelectedIndex()) {
    Main->LoadFromString(C->EffectsData, true, false);
    Main->SetFrameIndex(SelectedIndex());
  }
  Apply(Main, !Video);
  TUpdateVideo& U = C->UpdateVideo;
  // The comparison has to come before the new values are stored. The improvement box counts as a
  // change by itself, because its 20 points never show in the stored bar values.
  bool Changed = U.Brightness != B || U.Contrast != Co || U.Saturation != S || U.Hue != H ||
                 Sender == AutoContrastAndSaturBox;
  U.Brightness = B;
  U.Contrast = Co;
  U.Saturation = S;
  U.Hue = H;
  U.AutoContrastAndSatur = AutoContrastAndSaturBox->isChecked();
  if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
  IProjectHost* W = FHost.OptionsProjectHost();
  if (Video) {
    // The decoding player follows at once through its filter commands.
    if (Slot && W) SendClipPictureCommands(W, C, FBrightness, FContrast, FSaturation, FHue);
  } else {
    Changed = false;
  }
  if (Slot) Slot->RefreshItemCopy();
  if (W && !P->Playing()) {
    // With playback stopped, a changed video is sought again at the current position so that its
    // frame passes through the new filters. A photo always takes the other branch, since its
    // picture only needs its effects run again.
    if (Changed) {
      W->PlayersSeek(W->ProgressBarPosition() * 1000, false, false);
    } else {
      if (Slot) Slot->ResetProcessedFrames();
      W->SetUpdatePosition();
    }
    FHost.OptionsRedrawPreview(3);
  }
  if (!FRefrData && !FImprovementRunning) {
    // Switching the timer off and on restarts its interval, so during a quick run of changes the
    // delayed work waits for a pause. The improvement handler does that work itself and therefore
    // starts no timer.
    TimerSynchr->SetEnabled(false);
    TimerSynchr->SetEnabled(true);
  }
}

void TFormOptions::BarChangePosBegin() {
  if (!SelectedClip() || FRefrData) return;
  // Disabling a focused field makes it lose the focus, which ends typing before the drag starts.
  // Any step the field still holds is closed next, so typing and dragging do not share one.
  for (TsVxDecimalSpinEdit* E : PictureEdits)
    if (E->hasFocus()) {
      E->setEnabled(false);
      E->setEnabled(true);
    }
  FFieldEdit.reset();
  FBarDragging = true;
  FDragEdit.emplace(*this);
  BrightnessBarChange(nullptr);
}

void TFormOptions::BarChangePosEnd() {
  if (!FBarDragging) return;
  SendUsageOnce(ouImage, QStringLiteral("EdImage"));
  BrightnessBarChange(nullptr);
  // Pending values are handled while FDragEdit is still open, so they belong to the drag's undo
  // step and not to a later moment.
  if (TimerSynchr->Enabled()) TimerSynchrTimer();
  FDragEdit.reset();
  FBarDragging = false;
}

// ---- Typing a picture value ----

void TFormOptions::EditPictureEnter(int32_t Row) { FArmedPictureEdit = Row; }

void TFormOptions::EditPictureChange(int32_t Row) {
  if (FBarDragging || FRefrData || !SelectedClip() || !HasMainSlot()) return;
  TsVxDecimalSpinEdit* E = PictureEdits[size_t(Row)];
  // An empty field or a lone minus sign is a number still being typed, so the bar keeps its value
  // until a digit arrives.
  if (E->TextTrim().isEmpty() || E->TextTrim() == QStringLiteral("-")) return;
  // The bar takes the limited and rounded value: typing 150 moves it to 100. If the bar is already
  // there, nothing is applied and no undo step is opened.
  const int64_t Value = std::llround(E->ClampValue(E->Value()));
  if (Value == PictureBars[size_t(Row)]->Position()) return;
  if (FArmedPictureEdit == Row || !FFieldEdit) {
    // The field holds its step until it is left.
    FArmedPictureEdit = -1;
    if (!FFieldEdit) FFieldEdit.emplace(*this);
    FHost.OptionsUndoRedoTestEnable();
    if (Row == 0) SendUsageOnce(ouImage, QStringLiteral("EdImage"));
  }
  PictureBars[size_t(Row)]->SetPosition(Value);
  BrightnessBarChange(E);
}

// The pending timer work comes before the reset, because the reset ends the step that those values
// belong to.
void TFormOptions::EditPictureExit() {
  FArmedPictureEdit = -1;
  if (TimerSynchr->Enabled()) TimerSynchrTimer();
  FFieldEdit.reset();
}

// ---- Reset, improvement, levels ----

void TFormOptions::MoreClearButtonClick() {
  TVideoItem* C = SelectedClip();
  if (!C || !HasMainSlot()) return;
  TOptionsEdit Edit(*this);
  for (TPosbar* Bar : PictureBars) Bar->SetPosition(0);
  for (TsVxDecimalSpinEdit* E : PictureEdits) {
    // Each field would otherwise run EditPictureChange as it is set to zero; with FRefrData up,
    // the change is applied once, further down.
    FRefrData = true;
    E->SetValue(0);
    FRefrData = false;
  }
  if (AutoContrastAndSaturBox->isChecked()) {
    // The box is unchecked before its handler is called, because the handler compares it with the
    // clip's stored state and returns if the two agree.
    AutoContrastAndSaturBox->setChecked(false);
    AutoContrastAndSaturBoxClick();
  }
  if (AutoLevelsBox->isChecked()) {
    AutoLevelsBox->setChecked(false);
    AutoLevelsBoxClick();
  }
  BrightnessBarChange(MoreClearButton);
  if (TimerSynchr->Enabled()) TimerSynchrTimer();
  RefreshClipPreview(C);
}

void TFormOptions::AutoContrastAndSaturBoxClick() {
  TVideoItem* C = SelectedClip();
  if (FRefrOptionsFlag || FRefrData || !C || !HasMainSlot()) return;
  if (C->UpdateVideo.AutoContrastAndSatur == AutoContrastAndSaturBox->isChecked()) return;
  SendUsageOnce(ouEnhance, QStringLiteral("EdEnhance"));
  TOptionsEdit Edit(*this);
  // The flag keeps BrightnessBarChange from starting the timer; the timer's work is run directly
  // below instead, while Edit is still open. BrightnessBarChange also stores the box's state in
  // the clip, so a repeated call with the same state stops at the check above.
  FImprovementRunning = true;
  BrightnessBarChange(AutoContrastAndSaturBox);
  FImprovementRunning = false;
  TimerSynchrTimer();
  RefreshClipPreview(C);
}

void TFormOptions::AutoLevelsBoxClick() {
  TVideoItem* C = SelectedClip();
  if (FRefrData || !C || !HasMainSlot()) return;
  const bool On = AutoLevelsBox->isChecked();
  if (C->UpdateVideo.AutoLevels == On) return;
  MoreClearButton->setEnabled(FBrightness != 0 || FContrast != 0 || FSaturation != 0 || FHue != 0 || On ||
                              VideoStabFilterBox->isChecked());
  SendUsageOnce(ouEnhance, QStringLiteral("EdEnhance"));
  {
    TOptionsEdit Edit(*this);
    // The saved chain is loaded into a local manager, changed and written back, which works even
    // when no running manager holds this clip. The running copies are then switched one by one
    // under their locks.
    TVideoEffectsManager Chain;
    Chain.LoadFromString(C->EffectsData, true, false);
    if (Chain.AutoLevels()) Chain.AutoLevels()->Enabled = On;
    C->EffectsData = Chain.SaveToString();
    C->UpdateVideo.AutoLevels = On;
    if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
    // The shared manager is touched only if it holds this clip. Otherwise nothing is lost, as
    // BrightnessBarChange loads the chain from EffectsData when the index differs.
    if (TVideoEffectsManager* Main = FHost.OptionsManagerEffects(); Main && Main->FrameIndex() == SelectedIndex()) {
      std::lock_guard<std::recursive_mutex> L(Main->CS());
      if (Main->AutoLevels()) Main->AutoLevels()->Enabled = On;
    }
  }
  if (TPlayerContext* Slot = FHost.OptionsPlayers()->GetPlayerContextByItem(C)) {
    if (TVideoEffectsManager* M = Slot->EffectsManager()) {
      std::lock_guard<std::recursive_mutex> L(M->CS());
      if (M->AutoLevels()) M->AutoLevels()->Enabled = On;
    }
  }
  RefreshClipPreview(C);
}

void TFormOptions::ButtonCurvesClick() {
  if (!SelectedClip() || !HasMainSlot()) return;
  const QString Before = SelectedClip()->EffectsData;
  FHost.OptionsClipCurves();
  // The clip is looked up again after the curves call instead of keeping an earlier pointer. Usage
  // is counted and the preview refreshed only if the effects text really differs from the copy
  // taken before.
  if (TVideoItem* C = SelectedClip(); C && C->EffectsData != Before) {
    SendUsageOnce(ouEnhance, QStringLiteral("EdEnhance"));
    RefreshClipPreview(C);
  }
}

// ---- Mirror flips ----

void TFormOptions::CheckBoxFlipClick(bool Horizontal) {
  TVideoItem* C = SelectedClip();
  if (!C || FRefrData || (C->TypeItem != tiVideo && C->TypeItem != tiPhoto)) return;
  const bool On = (Horizontal ? CheckBoxHFlip : CheckBoxVFlip)->isChecked();
  TVideoEffectsManager Chain;
  Chain.LoadFromString(C->EffectsData, true, false);
  // The saved chain, not UpdateVideo, tells whether a flip is on. E points into Chain, so it may
  // be used only while Chain lives.
  TImageEffect* E = Horizontal ? Chain.FlipHEffect() : Chain.FlipVEffect();
  if (!E || E->Enabled == On) return;
  {
    TOptionsEdit Edit(*this);
    E->Enabled = On;
    C->EffectsData = Chain.SaveToString();
    if (TVideoEffectsManager* Main = FHost.OptionsManagerEffects()) {
      Main->LoadFromString(C->EffectsData, true, false);
      Main->SetFrameIndex(SelectedIndex());
    }
    if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
  }
  if (TPlayerContext* Slot = FHost.OptionsPlayers()->GetPlayerContextByItem(C))
    if (TVideoEffectsManager* M = Slot->EffectsManager()) {
      std::lock_guard<std::recursive_mutex> L(M->CS());
      if (TImageEffect* S = Horizontal ? M->FlipHEffect() : M->FlipVEffect()) S->Enabled = On;
    }
  RefreshClipPreview(C);
}

// ---- Filling the picture pages ----

void TFormOptions::RefrQualityOptions() {
  TVideoItem* C = SelectedClip();
  if (!C) return;
  if (fModifyQuality) {
    // Pending picture values reach their clip before the controls are filled again.
    TimerSynchrTimer();
  }
  FRefrData = true;
  // The guard lowers FRefrData however the function is left, so the panel's handlers cannot stay
  // switched off. The flag is raised only after the pending values have been dealt with.
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } Clear{FRefrData};
  const TUpdateVideo& U = C->UpdateVideo;
  const std::array<int32_t, 4> Values{U.Brightness, U.Contrast, U.Saturation, U.Hue};
  for (size_t i = 0; i < 4; ++i) {
    // Stored values outside the bar's range are shown at its end, so 130 appears as 100. The field
    // copies the bar's position, which keeps the two equal.
    PictureBars[i]->SetPosition(std::clamp(Values[i], -100, 100));
    PictureEdits[i]->SetValue(double(PictureBars[i]->Position()));
  }
  SetCheckedQuietly(AutoContrastAndSaturBox, U.AutoContrastAndSatur);
  SetCheckedQuietly(AutoLevelsBox, U.AutoLevels);
  SetCheckedQuietly(VideoStabFilterBox, U.VideoStabFilter == 1);
  VideoStabFilterBox->setVisible(C->TypeItem == tiVideo);
  FBrightness = int32_t(PictureBars[0]->Position());
  FContrast = int32_t(PictureBars[1]->Position());
  FSaturation = int32_t(PictureBars[2]->Position());
  FHue = int32_t(PictureBars[3]->Position());
  MoreClearButton->setEnabled(FBrightness != 0 || FContrast != 0 || FSaturation != 0 || FHue != 0 || U.AutoLevels ||
                              U.VideoStabFilter == 1);
}

// ---- Stabilisation ----

void TFormOptions::VideoStabFilterBoxClick() {
  TVideoItem* C = SelectedClip();
  if (FRefrData || !C || !HasMainSlot()) return;
  const bool On = VideoStabFilterBox->isChecked();
  if (!TrackingSourceImprove.isEmpty()) {
    TTrackingAPI::SendEvent(QStringLiteral("EdStabilization"), TrackingSourceImprove);
    TrackingSourceImprove.clear();
  }
  auto Refuse = [&](const QString& Message) {
    // The box goes back to unchecked without running this handler again. Only switching on is
    // refused with a message; switching off on such a clip just returns.
    SetCheckedQuietly(VideoStabFilterBox, false);
    MsgBox(Message, 64);
  };
  if (C->TypeItem != tiVideo) {
    if (On) Refuse(QStringLiteral("Стабилизация изображения возможна только для видеофайлов."));
    return;
  }
  if (const auto* V = dynamic_cast<const TVideoItemFile*>(C); V && IsDVDFileName(V->VideoFile)) {
    if (On) Refuse(QStringLiteral("Стабилизация видео недоступна для DVD. Необходимо предварительно сконвертировать "
                                  "видео в другой формат."));
    return;
  }
  if ((C->UpdateVideo.VideoStabFilter == 1) == On) return;
  fModifyQuality = true;
  // Pending picture values are dealt with before the undo step opens, so they do not become part
  // of the stabilisation step.
  if (TimerSynchr->Enabled()) TimerSynchrTimer();
  SendUsageOnce(ouEnhance, QStringLiteral("EdEnhance"));
  TPlayerContext* Slot = FHost.OptionsPlayers()->GetPlayerContextByItem(C);
  {
    TOptionsEdit Edit(*this);
    TVideoEffectsManager Chain;
    // A clip without saved effects starts from a newly made chain, and the setting is stored both
    // in that chain's text and in UpdateVideo, which the panel reads back.
    if (!C->EffectsData.isEmpty()) Chain.LoadFromString(C->EffectsData, true, false);
    Chain.SetVideoStabFilter(On ? 1 : 0);
    C->EffectsData = Chain.SaveToString();
    C->UpdateVideo.VideoStabFilter = On ? 1 : 0;
    if (Slot)
      if (TVideoEffectsManager* M = Slot->EffectsManager()) {
        std::lock_guard<std::recursive_mutex> L(M->CS());
        M->SetVideoStabFilter(On ? 1 : 0);
      }
    if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
  }
  MoreClearButton->setEnabled(FBrightness != 0 || FContrast != 0 || FSaturation != 0 || FHue != 0 ||
                              AutoLevelsBox->isChecked() || On);
  if (Slot) {
    // The decoding player's filter text gains or loses its stabilisation.
    Slot->UpdateVideoFilters();
    Slot->ResetProcessedFrames();
  }
  RefreshClipPreview(C);
  // The standing picture went through the old filters: it is decoded again through the new ones.
  if (IProjectHost* W = FHost.OptionsProjectHost(); Slot && W && !FHost.OptionsPlayers()->Playing())
    W->PlayersSeek(W->ProgressBarPosition() * 1000, false, false);
}
