// The clip-properties panel's background group: what fills the bars around a video or photo of
// another shape than the frame, a plain colour or a blurred, enlarged copy of the clip.
#include <QCheckBox>
#include <QColorDialog>
#include <QIcon>
#include <QPixmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "Dialogs/DlgOptions/DlgOptions.h"
#include "Dialogs/DlgOptions/DlgOptionsParts.h"
#include "engine/project/SplicerClass.h"
#include "controls/PosBar.h"
#include "controls/SkinArt.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// A TColor keeps red in its low byte, then green, then blue, so 0x0000FF is pure red and 0xFF0000
// pure blue.
QColor ColorOfT(TColor C) { return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); }
// The inverse of ColorOfT, with alpha dropped: red 255, green 128, blue 0 gives 255 + 128 * 256 =
// 33023, or 0x0080FF.
TColor TColorOf(const QColor& C) { return TColor(C.red() | (C.green() << 8) | (C.blue() << 16)); }

// False for null as well, so a handler that passes this test may use the clip without another null
// check.
bool HasBackground(const TVideoItem* C) {
  return C && (C->TypeItem == tiVideo || C->TypeItem == tiPhoto);
}

}  // namespace

void TFormOptions::CreateBackgroundGroup() {
  QVBoxLayout* Box = nullptr;
  PanelEditBackground = OptionsGroup(PanelGeneral, "PanelEditBackground", QStringLiteral("Фон клипа"), Box);
  auto* ColourRow = new QHBoxLayout;
  CheckBoxBackground = new QRadioButton(QStringLiteral("Цвет фона"), PanelEditBackground);
  CheckBoxBackground->setObjectName(QStringLiteral("CheckBoxBackground"));
  // Qt makes radio buttons under one parent exclusive by default, and a click could then not
  // uncheck the checked one. With that off, the click handlers and the refresh keep the pair in
  // step with the clip.
  CheckBoxBackground->setAutoExclusive(false);
  ShapeBackground = OptionsButton(PanelEditBackground, "ShapeBackground", QString());
  ShapeBackground->setFixedSize(40, 22);
  ButtonPipetteBackground = OptionsButton(PanelEditBackground, "ButtonPipetteBackground", QString());
  ButtonPipetteBackground->setCheckable(true);
  ButtonPipetteBackground->setToolTip(QStringLiteral("Взять цвет с изображения"));
  ButtonPipetteBackground->setIcon(QIcon(QPixmap::fromImage(SkinArt(QStringLiteral("eye"), 16, 16, SkinIcon))));
  ButtonPipetteBackground->setFixedSize(30, 22);
  ColourRow->addWidget(CheckBoxBackground);
  ColourRow->addWidget(ShapeBackground);
  ColourRow->addWidget(ButtonPipetteBackground);
  ColourRow->addStretch(1);
  Box->addLayout(ColourRow);
  CheckBoxBgrBlur = new QRadioButton(QStringLiteral("Размытый фон"), PanelEditBackground);
  CheckBoxBgrBlur->setObjectName(QStringLiteral("CheckBoxBgrBlur"));
  CheckBoxBgrBlur->setAutoExclusive(false);
  auto* BlurRow = new QHBoxLayout;
  BlurRow->setSpacing(30);
  BlurRow->addWidget(CheckBoxBgrBlur);
  ImageNew = new QLabel(PanelEditBackground);
  ImageNew->setObjectName(QStringLiteral("ImageNew"));
  ImageNew->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("newbadge"), 34, 16)));
  ImageNew->hide();  // the refresh shows it while it is news
  BlurRow->addWidget(ImageNew);
  BlurRow->addStretch(1);
  Box->addLayout(BlurRow);
  PanelBlgrBlurOption = new QWidget(PanelEditBackground);
  PanelBlgrBlurOption->setObjectName(QStringLiteral("PanelBlgrBlurOption"));
  auto* BlurBox = new QVBoxLayout(PanelBlgrBlurOption);
  BlurBox->setContentsMargins(20, 0, 0, 0);
  struct TBarDef {
    TPosbar** Member;
    const char* Name;
    const char16_t* Caption;
    int32_t Min, Max, Position;
  };
  // The scale bar's span matters as much as its ends: ApplyBlurInfo divides the position by Max -
  // Min, here 100, while the refresh multiplies by a fixed 100. Another range would break that
  // round trip. The upper end of 255 for BlurTransparent is the most its uint8_t cast can hold.
  const TBarDef Bars[] = {{&BarBlurRadius, "BarBlurRadius", u"Радиус размытия:", 1, 12, 6},
                          {&BarBlurScale, "BarBlurScale", u"Масштаб:", 100, 200, 100},
                          {&BarBlurTransparent, "BarBlurTransparent", u"Прозрачность:", 50, 255, 100}};
  for (const TBarDef& D : Bars) {
    auto* Row = new QHBoxLayout;
    auto* Label = new QLabel(QString::fromUtf16(D.Caption), PanelBlgrBlurOption);
    Label->setFixedWidth(110);
    Row->addWidget(Label);
    TPosbar* Bar = OptionsBar(PanelBlgrBlurOption, D.Name, D.Min, D.Max);
    // Set before the callbacks are attached, so the starting position can't be taken for a drag.
    Bar->SetPosition(D.Position);
    Row->addWidget(Bar, 1);
    BlurBox->addLayout(Row);
    *D.Member = Bar;
    Bar->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) { BarBlurChangePosBegin(); };
    // Each move restarts the 200 ms wait, so the clip is updated when the bar rests and not at
    // every step. Without an open drag edit the timer stays off, as a change then would have no
    // undo step around it.
    Bar->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) {
      TimerBlur->SetEnabled(false);
      TimerBlur->SetEnabled(bool(FDragEdit));
    };
    Bar->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) { BarBlurChangePosEnd(); };
  }
  CheckBoxBlurFlip = OptionsCheckBox(PanelBlgrBlurOption, "CheckBoxBlurFlip", QStringLiteral("Отражение фона"));
  BlurBox->addWidget(CheckBoxBlurFlip);
  Box->addWidget(PanelBlgrBlurOption);
  TimerBlur = new TTimer(this);
  TimerBlur->SetInterval(200);
  TimerBlur->SetEnabled(false);
  TimerBlur->OnTimer = [this](TObject*) { TimerBlurTimer(); };
  // The clicked signal comes from the user and not from setChecked, so a refresh that sets these
  // buttons does not run the handlers.
  connect(CheckBoxBackground, &QRadioButton::clicked, this, [this] { CheckBoxBackgroundClick(); });
  connect(CheckBoxBgrBlur, &QRadioButton::clicked, this, [this] { CheckBoxBgrBlurClick(); });
  connect(CheckBoxBlurFlip, &QCheckBox::clicked, this, [this] { CheckBoxBlurFlipClick(); });
  connect(ShapeBackground, &QPushButton::clicked, this, [this] { ShapeBackgroundMouseDown(); });
  // Hidden until RefrDurationOptions finds a clip for which the group applies.
  PanelEditBackground->hide();
}

// Besides painting the swatch this records the colour in FShownBackground, which
// CheckBoxBgrBlurClick later reads to learn what the user saw.
void TFormOptions::ShowBackgroundColour(TColor Colour) {
  ShapeBackground->setStyleSheet(QStringLiteral("#ShapeBackground { background: %1; border: 1px solid #353B47; }")
                                     .arg(ColorOfT(Colour).name()));
  FShownBackground = Colour;
}

void TFormOptions::RefrBackgroundOptions() {
  TVideoItem* C = SelectedClip();
  if (!C) return;
  // With neither fill in use the swatch shows black, whatever colour the clip still stores, and
  // the colour button below is shown checked.
  const bool Any = C->UseBackgroundColor() || C->BlurInfo.UseBackgroundBlur;
  ShowBackgroundColour(Any ? C->BackgroundColor() : 0);
  SetCheckedQuietly(CheckBoxBackground, C->UseBackgroundColor() || !C->BlurInfo.UseBackgroundBlur);
  // A clip that shows the blurred background has shown the user what the badge announces.
  if (C->BlurInfo.UseBackgroundBlur && !CheckBoxBgrBlur->isChecked()) FHost.OptionsBlurBadgeSeen();
  // Has to come after the badge test above, which compares the clip with the button's previous
  // state.
  SetCheckedQuietly(CheckBoxBgrBlur, C->BlurInfo.UseBackgroundBlur);
  ImageNew->setVisible(FHost.OptionsBlurBadgeShown());
  // Stored values out of the bars' ranges show clamped and stay as stored.
  const double Radius = std::isfinite(C->BlurInfo.BlurRadius) ? C->BlurInfo.BlurRadius : 6;
  // NaN or infinity has no meaningful rounding, so the fallback stands in for it. The scale is
  // stored as a factor and shown in percent: 1.5 puts the bar at 150.
  const double Scale = std::isfinite(C->BlurInfo.BlurScale) ? C->BlurInfo.BlurScale : 1;
  BarBlurRadius->SetPosition(std::lround(Radius));
  BarBlurScale->SetPosition(std::lround(Scale * 100));
  BarBlurTransparent->SetPosition(C->BlurInfo.BlurTransparent);
  SetCheckedQuietly(CheckBoxBlurFlip, C->BlurInfo.BlurFlip);
  PanelBlgrBlurOption->setVisible(C->BlurInfo.UseBackgroundBlur);
}

void TFormOptions::CheckBoxBackgroundClick() {
  TVideoItem* C = SelectedClip();
  if (!HasBackground(C) || FRefrData) return;
  const bool On = CheckBoxBackground->isChecked();
  // The button is compared with the clip, not with its own former state. When neither fill is in
  // use the button is already checked, so a click unchecks it, matches the stored false and makes
  // no undo step.
  if (On != C->UseBackgroundColor()) {
    {
      // Must be built before the first write to the clip, since its snapshot has to hold the old
      // values. The block ends it before the preview is refreshed.
      TOptionsEdit Edit(*this);
      // Neither fill was in use, so the swatch showed black. Storing black keeps an older colour
      // in the clip from suddenly appearing. A clip coming from the blurred background keeps its
      // colour, because the swatch was showing it.
      if (!C->UseBackgroundColor() && !C->BlurInfo.UseBackgroundBlur) C->SetBackgroundColor(0);
      C->SetUseBackgroundColor(On);
      if (On) {
        C->BlurInfo.UseBackgroundBlur = false;
        SetCheckedQuietly(CheckBoxBgrBlur, false);
      }
      if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
    }
    RefreshClipPreview(C);
  }
  // Runs even when nothing changed, because the click has already toggled the button. After the
  // colour is switched off, both fills are off, and this checks the button again over a black
  // swatch.
  RefrBackgroundOptions();
  UpdatePanelBlgrBlurOptionHeight();
}

// Choosing a colour also switches the plain fill on and the blur off, so the two fills are not
// left on together. A clip with the blur on passes the early return even if its stored colour
// equals the new one.
void TFormOptions::SetClipBackgroundColour(TColor Colour) {
  TVideoItem* C = SelectedClip();
  if (!HasBackground(C)) return;
  // The colour the clip already shows takes no step.
  if (C->UseBackgroundColor() && C->BackgroundColor() == Colour) return;
  {
    // The whole project, so that the clip's own fields come back with an undo.
    TOptionsEdit Edit(*this);
    C->SetUseBackgroundColor(true);
    C->SetBackgroundColor(Colour);
    C->BlurInfo.UseBackgroundBlur = false;
    if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
  }
  RefrBackgroundOptions();
  RefreshClipPreview(C);
  UpdatePanelBlgrBlurOptionHeight();
}

void TFormOptions::ShapeBackgroundMouseDown() {
  TVideoItem* C = SelectedClip();
  if (!HasBackground(C)) return;
  const bool Any = C->UseBackgroundColor() || C->BlurInfo.UseBackgroundBlur;
  const QColor Chosen = QColorDialog::getColor(ColorOfT(Any ? C->BackgroundColor() : 0), this, QString());
  // A cancelled dialog returns an invalid colour. The edit starts only in SetClipBackgroundColour,
  // so cancelling leaves no undo step, and that method looks up the selected clip afresh after the
  // dialog.
  if (!Chosen.isValid()) return;
  SetClipBackgroundColour(TColorOf(Chosen));
}

void TFormOptions::CheckBoxBgrBlurClick() {
  TVideoItem* C = SelectedClip();
  if (!C || FRefrData) return;
  const bool On = CheckBoxBgrBlur->isChecked();
  // The badge has done its work once the user chose the blurred background.
  if (On) FHost.OptionsBlurBadgeSeen();
  if (!HasBackground(C)) return;
  if (On != C->BlurInfo.UseBackgroundBlur) {
    if (On) SendUsageOnce(ouBlur, QStringLiteral("EdBlur"));
    {
      TOptionsEdit Edit(*this);
      // Once the blur is on, the refresh shows the stored colour. If the clip stored red while the
      // swatch showed black, the swatch would jump to red without this line.
      if (On && FShownBackground == 0) C->SetBackgroundColor(0);
      C->BlurInfo.UseBackgroundBlur = On;
      C->BlurInfo.OutRatio = FHost.OptionsFrameSize();
      // Only switching on touches the other fill. Switching the blur off leaves both off, which
      // the refresh shows as the colour button checked with black.
      if (On) C->SetUseBackgroundColor(false);
      if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
    }
    RefreshClipPreview(C);
  }
  RefrBackgroundOptions();
  UpdatePanelBlgrBlurOptionHeight();
}

void TFormOptions::CheckBoxBlurFlipClick() {
  TVideoItem* C = SelectedClip();
  // Returning when box and clip agree avoids an undo step that changes nothing.
  if (!HasBackground(C) || FRefrData || CheckBoxBlurFlip->isChecked() == C->BlurInfo.BlurFlip) return;
  {
    TOptionsEdit Edit(*this);
    C->BlurInfo.BlurFlip = CheckBoxBlurFlip->isChecked();
    C->BlurInfo.OutRatio = FHost.OptionsFrameSize();
    if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
  }
  RefreshClipPreview(C);
}

void TFormOptions::BarBlurChangePosBegin() {
  if (!HasBackground(SelectedClip()) || FRefrData) return;
  // An open field edit holds the history lock, and a drag edit made under it would take no
  // snapshot. Closing it first gives the drag its own step.
  FFieldEdit.reset();
  FDragEdit.emplace(*this);
  TimerBlur->SetEnabled(false);
  TimerBlur->SetEnabled(true);
}

void TFormOptions::BarBlurChangePosEnd() {
  // BarBlurChangePosBegin may have refused the drag, and then there is nothing to apply or close.
  if (!FDragEdit) return;
  SendUsageOnce(ouBlur, QStringLiteral("EdBlur"));
  // Stopped first, so that no late tick applies the bars again after the edit is closed.
  TimerBlur->SetEnabled(false);
  ApplyBlurInfo();
  // Pending work of the other timer runs while the drag's edit still holds the history, so it
  // belongs to the same step.
  if (TimerSynchr->Enabled()) TimerSynchrTimer();
  FDragEdit.reset();
}

void TFormOptions::TimerBlurTimer() {
  // One shot: the next move of the bar starts it again.
  TimerBlur->SetEnabled(false);
  ApplyBlurInfo();
}

// Takes no snapshot of its own and relies on the caller's open FDragEdit. All three values are
// read from the bars, whichever one was moved.
void TFormOptions::ApplyBlurInfo() {
  TVideoItem* C = SelectedClip();
  if (!HasBackground(C)) return;
  C->BlurInfo.BlurRadius = double(BarBlurRadius->Position());
  // The divisor is 200 - 100 = 100, so position 150 is stored as 1.5.
  C->BlurInfo.BlurScale = double(BarBlurScale->Position()) / double(BarBlurScale->Max() - BarBlurScale->Min());
  C->BlurInfo.BlurTransparent = uint8_t(BarBlurTransparent->Position());
  C->BlurInfo.OutRatio = FHost.OptionsFrameSize();
  if (TProjectSplicer* Project = FHost.OptionsProject()) Project->Modified = true;
  RefreshClipPreview(C);
}
