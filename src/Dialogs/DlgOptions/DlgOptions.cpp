// The clip-properties panel's frame: its categories, the refresh from the selected clip, the edit
// of the clip as one undo step, the refresh of the clip's preview, closing and layout.
#include "Dialogs/DlgOptions/DlgOptions.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "engine/effects/ClipCorrection.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "services/tracking/TrackingSDK.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/SkinArt.h"
#include "foundation/AppLog.h"
#include "platform/widgets/ExtCtrls.h"

// Set by the constructor once the pages exist and cleared by the destructor, so it is null while
// there is no panel.
TFormOptions* FormOptions = nullptr;

bool IsFormOptionsVisible() { return FormOptions && FormOptions->isVisible(); }

// ---- The edit ----

TOptionsEdit::TOptionsEdit(TFormOptions& Form) : F(Form) {
  THistorySPManager* H = F.FHost.OptionsHistory();
  if (!H) return;
  if (!H->Locked()) {
    H->AddRecord(thssrtStandard);
    FOwnRecord = true;
  }
  H->Lock();
}

// Gives back the lock taken by the constructor and lets the host update its undo and redo state,
// so the object's lifetime must span the whole change.
TOptionsEdit::~TOptionsEdit() {
  if (THistorySPManager* H = F.FHost.OptionsHistory()) H->Unlock();
  F.FHost.OptionsUndoRedoTestEnable();
}

// Takes the step back when nothing was changed in the end. A nested edit owns no record and so
// cannot delete the outer one, and a second call does nothing. The lock stays until the
// destructor. As the last record is the one deleted, no other may have been added since.
void TOptionsEdit::Drop() {
  THistorySPManager* H = F.FHost.OptionsHistory();
  if (FOwnRecord && H) H->DelLastRecord();
  FOwnRecord = false;
}

// ---- Creation ----

namespace {

// Width of one category button; the column round it is a pixel wider to leave room for its border
// line.
constexpr int32_t CategoryWidth = 167;
constexpr int32_t PageWidth = 420;

struct TCategoryDef {
  const char* Name;
  const char16_t* Caption;
  const char* Icon;
};
// The position in this table becomes the button's Tag, which Category() casts to TOptionsCategory
// and ButtonCtgGeneralClick checks against 0 to 4. The button and page arrays there use the same
// order, so an entry moved here must move in all of them. The order on screen is set apart from it
// in CreateFrame.
constexpr TCategoryDef CategoryDefs[] = {
    {"ButtonCtgGeneral", u"Общее", "edit"},          {"ButtonCtgSpeed", u"Скорость видео", "speed"},
    {"ButtonCtgQuality", u"Изображение", "gradient"}, {"ButtonCtgImprovement", u"Улучшения", "enhance"},
    {"ButtonCtgMotion", u"Движение", "panzoom"},
};

// A category button: an icon left of its caption; the chosen one on the accent.
void SkinCategoryButton(TImageButton* B, const QString& Icon) {
  // Draws a whole tile for each button state, with the icon centred in height: (40 - 18) / 2 = 11.
  // The text offset of 42 is the icon's left edge 14 plus its width 18 plus a gap of 10. A missing
  // icon leaves a plain tile.
  const int32_t W = CategoryWidth, H = 40;
  auto Tile = [&](const QColor& Fill, const QColor& IconColor) {
    QImage Image = SkinTile(W, H, Fill, 0);
    const QImage Glyph = SkinArt(Icon, 18, 18, IconColor);
    if (!Glyph.isNull()) {
      QPainter P(&Image);
      P.drawImage(14, (H - 18) / 2, Glyph);
    }
    return TPicture(Image);
  };
  B->SetNormalImage(Tile(SkinPanel, SkinIcon));
  B->SetMoveImage(Tile(SkinHover, SkinIconHover));
  B->SetDownImage(Tile(SkinHover, SkinIconHover));
  B->SetDisabledImage(Tile(SkinPanel, SkinDisabled));
  B->SetNormalImage2(Tile(SkinSelection, SkinIconHover));
  B->SetMoveImage2(Tile(SkinSelection, SkinIconHover));
  B->SetDownImage2(Tile(SkinSelection, SkinIconHover));
  B->SetDisabledImage2(Tile(SkinSelection, SkinDisabled));
  B->setFixedSize(W, H);
  B->SetShowText(true);
  B->SetAlignImages(taLeftJustify);
  B->SetOffsetTextX(42);
}

}  // namespace

// The order matters: the timers and the pages must exist before ButtonCtgGeneralClick at the end,
// because it shows one page, hides the others and fills the fields from the selected clip.
TFormOptions::TFormOptions(IOptionsHost& Host, QWidget* Parent) : QWidget(Parent), FHost(Host) {
  setObjectName(QStringLiteral("FormOptions"));
  setAttribute(Qt::WA_StyledBackground, true);
  EffectsQt = std::make_unique<TVlmQtEffects>();
  TimerSynchr = new TTimer(this);
  TimerSynchr->SetInterval(500);
  // Starts switched off. Its handler switches it off again, so each start gives one run.
  TimerSynchr->SetEnabled(false);
  TimerSynchr->OnTimer = [this](TObject*) { TimerSynchrTimer(); };
  TimerDecimalSpinEditLengthChange = new TTimer(this);
  TimerDecimalSpinEditLengthChange->SetInterval(200);
  TimerDecimalSpinEditLengthChange->SetEnabled(false);
  TimerDecimalSpinEditLengthChange->OnTimer = [this](TObject*) { TimerDecimalSpinEditLengthChangeTimer(); };
  CreateFrame();
  CreateGeneralPage();
  CreateSpeedPage();
  CreateQualityPages();
  CreateMotionPage();
  FormOptions = this;
  FRefrData = true;
  FRefrOptionsFlag = false;
  fModifyQuality = false;
  FRefrData = false;
  ButtonCtgGeneralClick(ButtonCtgGeneral);
  FHisState = 0;
}

// Clears the global pointer only while it still names this panel, so that a panel created later
// keeps its own entry.
TFormOptions::~TFormOptions() {
  if (FormOptions == this) FormOptions = nullptr;
}

void TFormOptions::CreateFrame() {
  // The rules find their widgets by object name and the OptionsHeading property; a renamed widget
  // loses its background and border.
  setStyleSheet(QStringLiteral("#FormOptions { background: %1; }"
                               "#PanelCaptionOptions { background: %2; border-bottom: 1px solid %3; }"
                               "#PanelCtgProp { background: %1; border-right: 1px solid %3; }"
                               "#PanelBottomOptions { background: %1; border-top: 1px solid %3; }"
                               "#FormOptions QLabel { background: transparent; color: %4; }"
                               "QLabel[OptionsHeading=\"true\"] { font-weight: bold; }")
                    .arg(SkinPanel.name(), SkinHeader.name(), SkinBorder.name(), SkinText.name()));
  auto* Box = new QVBoxLayout(this);
  Box->setContentsMargins(0, 0, 0, 0);
  Box->setSpacing(0);

  // The header: caption and close button.
  PanelCaption = new QWidget(this);
  PanelCaption->setObjectName(QStringLiteral("PanelCaptionOptions"));
  PanelCaption->setAttribute(Qt::WA_StyledBackground, true);
  PanelCaption->setFixedHeight(40);
  auto* CaptionBox = new QHBoxLayout(PanelCaption);
  CaptionBox->setContentsMargins(12, 0, 8, 0);
  auto* Caption = new QLabel(QStringLiteral("Редактировать"), PanelCaption);
  Caption->setObjectName(QStringLiteral("LabelCaption"));
  Caption->setProperty("OptionsHeading", true);
  CaptionBox->addWidget(Caption);
  CaptionBox->addStretch(1);
  ButtonClose = new TImageButton(PanelCaption);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->setToolTip(QStringLiteral("Закрыть"));
  ButtonClose->setCursor(Qt::PointingHandCursor);
  SkinIconButton(ButtonClose, QStringLiteral("close"), 26, 14);
  ButtonClose->setFixedSize(26, 26);
  ButtonClose->OnClick = [this](TObject*) { ButtonCloseClick(); };
  CaptionBox->addWidget(ButtonClose);
  Box->addWidget(PanelCaption);

  auto* Body = new QWidget(this);
  auto* BodyBox = new QHBoxLayout(Body);
  BodyBox->setContentsMargins(0, 0, 0, 0);
  BodyBox->setSpacing(0);
  PanelCtgProp = new QWidget(Body);
  PanelCtgProp->setObjectName(QStringLiteral("PanelCtgProp"));
  PanelCtgProp->setAttribute(Qt::WA_StyledBackground, true);
  PanelCtgProp->setFixedWidth(CategoryWidth + 1);
  auto* CtgBox = new QVBoxLayout(PanelCtgProp);
  // The right margin of one pixel keeps the buttons off the border line.
  CtgBox->setContentsMargins(0, 0, 1, 0);
  CtgBox->setSpacing(0);
  // Addresses of the members, in the order of CategoryDefs, so that the loop can fill each one by
  // its index.
  std::array<TImageButton**, 5> Members{&ButtonCtgGeneral, &ButtonCtgSpeed, &ButtonCtgQuality,
                                        &ButtonCtgImprovement, &ButtonCtgMotion};
  for (int32_t i = 0; i < 5; ++i) {
    auto* B = new TImageButton(PanelCtgProp);
    B->setObjectName(QString::fromLatin1(CategoryDefs[i].Name));
    B->SetText(QString::fromUtf16(CategoryDefs[i].Caption));
    B->Tag = i;
    B->setCursor(Qt::PointingHandCursor);
    SkinCategoryButton(B, QString::fromLatin1(CategoryDefs[i].Icon));
    // One handler serves all five buttons and tells them apart by the button passed in, which is
    // why B is captured by value.
    B->OnClick = [this, B](TObject*) { ButtonCtgGeneralClick(B); };
    *Members[size_t(i)] = B;
  }
  // The order a user sees: general, speed, motion, picture, improvements.
  for (TImageButton* B : {ButtonCtgGeneral, ButtonCtgSpeed, ButtonCtgMotion, ButtonCtgQuality, ButtonCtgImprovement})
    CtgBox->addWidget(B);
  CtgBox->addStretch(1);
  BodyBox->addWidget(PanelCtgProp);

  ScrollBox = new TScrollBox(Body);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setFrameShape(QFrame::NoFrame);
  ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox->setWidgetResizable(true);
  ScrollBox->setFocusPolicy(Qt::StrongFocus);
  auto* Host = new QWidget(ScrollBox);
  Host->setObjectName(QStringLiteral("PanelScrollHost"));
  auto* HostBox = new QHBoxLayout(Host);
  HostBox->setContentsMargins(0, 0, 0, 0);
  PanelScroll = new QWidget(Host);
  PanelScroll->setObjectName(QStringLiteral("PanelScroll"));
  PanelScroll->setMaximumWidth(PageWidth);
  HostBox->addStretch(1);
  // The page takes 100 of 102 parts of the width until its maximum stops it. A host 408 wide gives
  // it about 400; one 510 wide gives it 420 and leaves about 45 on each side.
  HostBox->addWidget(PanelScroll, 100);
  HostBox->addStretch(1);
  auto* ScrollBoxLayout = new QVBoxLayout(PanelScroll);
  ScrollBoxLayout->setContentsMargins(10, 10, 10, 10);
  ScrollBoxLayout->setSpacing(0);
  // Creates a page with an empty column layout and stores it in the member, ready for the page
  // builders called after CreateFrame. All pages share one column, and ButtonCtgGeneralClick keeps
  // one of them visible.
  auto Page = [&](QWidget*& Member, const char* Name) {
    Member = new QWidget(PanelScroll);
    Member->setObjectName(QString::fromLatin1(Name));
    ScrollBoxLayout->addWidget(Member);
    auto* L = new QVBoxLayout(Member);
    L->setContentsMargins(0, 0, 0, 0);
    L->setSpacing(8);
  };
  Page(PanelGeneral, "PanelGeneral");
  Page(PanelSpeed, "PanelSpeed");
  Page(PanelQuality, "PanelQuality");
  Page(PanelImprovement, "PanelImprovement");
  Page(PanelMotion, "PanelMotion");
  // Takes up the spare height, so a short page stays at the top.
  ScrollBoxLayout->addStretch(1);
  ScrollBox->setWidget(Host);
  BodyBox->addWidget(ScrollBox, 1);
  Box->addWidget(Body, 1);

  PanelBottom = new QWidget(this);
  PanelBottom->setObjectName(QStringLiteral("PanelBottomOptions"));
  PanelBottom->setAttribute(Qt::WA_StyledBackground, true);
  auto* BottomBox = new QHBoxLayout(PanelBottom);
  BottomBox->setContentsMargins(10, 8, 10, 8);
  BottomBox->addStretch(1);
  ButtonOptionsClose = new QPushButton(QStringLiteral("Применить"), PanelBottom);
  ButtonOptionsClose->setObjectName(QStringLiteral("ButtonOptionsClose"));
  ButtonOptionsClose->setCursor(Qt::PointingHandCursor);
  // Runs the same handler as the cross in the header, so both ways of leaving finish pending work
  // alike.
  connect(ButtonOptionsClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  BottomBox->addWidget(ButtonOptionsClose);
  Box->addWidget(PanelBottom);
}

// ---- Selection ----

int32_t TFormOptions::SelectedIndex() const {
  TTimeLineEx* TL = FHost.OptionsTimeLine();
  if (!TL) return -1;
  const int32_t i = TL->FrameIndex();
  return i >= 0 && i < TL->FrameList().Count() ? i : -1;
}

TFrame* TFormOptions::SelectedFrame() const {
  const int32_t i = SelectedIndex();
  // A valid index already proves that the timeline exists, so it is not tested again.
  return i >= 0 ? FHost.OptionsTimeLine()->FrameList().GetFrame(i) : nullptr;
}

TVideoItem* TFormOptions::SelectedClip() const {
  TFrame* F = SelectedFrame();
  return F ? F->DataPointer : nullptr;
}

bool TFormOptions::HasMainSlot() const {
  TPlayers* P = FHost.OptionsPlayers();
  return P && P->MainPlayerIndex() >= 0;
}

// The buttons themselves hold the chosen category; no separate field has to be kept in step. With
// none down, as before the first click, the general page counts as chosen.
TOptionsCategory TFormOptions::Category() const {
  for (TImageButton* B : {ButtonCtgGeneral, ButtonCtgSpeed, ButtonCtgQuality, ButtonCtgImprovement, ButtonCtgMotion})
    if (B->Down()) return TOptionsCategory(B->Tag);
  return ocGeneral;
}

// The flag is a reference to the host's own, so setting it here is seen by later calls through the
// same host. It is set before the event goes out.
void TFormOptions::SendUsageOnce(TOptionsUsage Which, const QString& Event) {
  bool& Sent = FHost.OptionsUsageFlag(Which);
  if (Sent) return;
  Sent = true;
  TTrackingAPI::SendEvent(Event);
}

// ---- The clip's preview ----

void TFormOptions::RefreshClipPreview(TVideoItem* Clip) {
  TPlayers* P = FHost.OptionsPlayers();
  IProjectHost* W = FHost.OptionsProjectHost();
  if (!Clip || !P) return;
  if (TPlayerContext* Slot = P->GetPlayerContextByItem(Clip)) {
    // The slot plays its own copy of the clip: it takes the clip's settings again first. Its player
    // hands the standing picture on again at once, so that the ring holds it with the new settings
    // (background, blur) instead of the emptied frames; the view keeps its picture until that one is
    // composed.
    Slot->RefreshItemCopy();
    Slot->ClearFrames(P->PlxViewColor());
    Slot->RefrCurrentFrame();
    Slot->ResetProcessedFrames();
    if (W) W->SetUpdatePosition();
    FHost.OptionsRedrawPreview(1);
  }
  // Clips are compared by address, since the thumbnail queue wants the position in the project
  // rather than the clip.
  if (TProjectSplicer* Project = FHost.OptionsProject())
    for (int32_t i = 0; i < Project->Count(); ++i)
      if (Project->List[size_t(i)].get() == Clip) ThumbnailQueueAddUnique(i, true);
}

// ---- Categories ----

void TFormOptions::RestyleCategories() {
  for (TImageButton* B : {ButtonCtgGeneral, ButtonCtgSpeed, ButtonCtgQuality, ButtonCtgImprovement, ButtonCtgMotion}) {
    QFont Font = B->font();
    Font.setBold(B->Down());
    B->setFont(Font);
    QPalette Palette = B->palette();
    Palette.setColor(QPalette::WindowText, B->Down() ? QColor(0xF8, 0xF8, 0xF8) : SkinText);
    B->setPalette(Palette);
    B->update();
  }
}

void TFormOptions::SetPanelScrollHeight() {
  // The pages size themselves through their layouts; the page shown decides the scroll range.
  PanelScroll->adjustSize();
}

// Switches to a category for a click as well as for calls from the constructor and RefrOptions.
// The check of Tag turns away a button from outside the five.
void TFormOptions::ButtonCtgGeneralClick(TImageButton* Sender) {
  if (!Sender || Sender->Tag < 0 || Sender->Tag > 4) return;
  const std::array<TImageButton*, 5> Buttons{ButtonCtgGeneral, ButtonCtgSpeed, ButtonCtgQuality, ButtonCtgImprovement,
                                             ButtonCtgMotion};
  // Read before the buttons change: a click on the category already open keeps the scroll
  // position, while a real switch goes back to the top.
  const bool Switch = !Sender->Down();
  for (TImageButton* B : Buttons) B->SetDown(B == Sender);
  if (Sender == ButtonCtgMotion) ScrollBox->setFocus();
  if (Switch) ScrollBox->verticalScrollBar()->setValue(0);
  RestyleCategories();
  const std::array<QWidget*, 5> Pages{PanelGeneral, PanelSpeed, PanelQuality, PanelImprovement, PanelMotion};
  for (size_t i = 0; i < Pages.size(); ++i) Pages[i]->setVisible(Buttons[i]->Down());
  SetPanelScrollHeight();
  // When the switch came from RefrOptions itself, this call returns at once and the outer run
  // fills the new page.
  RefrOptions();
}

// ---- Refresh ----

void TFormOptions::RefrOptions() {
  if (FRefrOptionsFlag) return;
  FRefrOptionsFlag = true;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } Clear{FRefrOptionsFlag};
  TVideoItem* C = SelectedClip();
  if (!C) return;
  // A clip without effect data must empty the shared effects object, or it would still hold those
  // of the clip shown before.
  if (!C->EffectsQtData.isEmpty())
    EffectsQt->LoadFromString(C->EffectsQtData);
  else
    EffectsQt->Clear(true, true, true);
  const TVideoItemType Kind = C->TypeItem;
  PanelAudioVolume->setVisible(Kind == tiVideo);
  ButtonCtgSpeed->setVisible(Kind == tiVideo);
  ButtonCtgMotion->setVisible(Kind == tiVideo || Kind == tiPhoto);
  // A page that does not suit the clip is left before it is filled. If a photo is selected while
  // the speed page is open, the quality button goes down, the nested refresh returns, and
  // Category() below already yields ocQuality.
  if (Kind != tiVideo && ButtonCtgSpeed->Down()) ButtonCtgGeneralClick(ButtonCtgQuality);
  if (Kind != tiVideo && Kind != tiPhoto && ButtonCtgMotion->Down()) ButtonCtgGeneralClick(ButtonCtgGeneral);
  switch (Category()) {
    case ocGeneral:
      RefrVolumeOptions();
      PanelEditTitles->setVisible(Kind == tiTitle);
      RefrDurationOptions();
      break;
    case ocSpeed:
      RefrSpeedOptions();
      break;
    case ocMotion:
      RefrMotionOptions();
      break;
    case ocQuality:
    case ocImprovement:
      RefrQualityOptions();
      break;
    default:
      break;
  }
  // The flips from the clip's chain, without their handlers.
  bool H = false, V = false;
  C->GetFlips(H, V);
  CheckBoxHFlip->setChecked(H);
  CheckBoxVFlip->setChecked(V);
  // Raised while the background fields are filled from the clip and lowered right after, to mark
  // these changes as coming from the refresh rather than the user.
  FRefrData = true;
  RefrBackgroundOptions();
  FRefrData = false;
  ButtonApplyAllPhotosRefrEnabled();
  if (Category() == ocGeneral) UpdatePanelBlgrBlurOptionHeight();
}

void TFormOptions::UpdatePanelBlgrBlurOptionHeight() {
  // Puts rows just shown or hidden into effect at once, so that the height measured next is the
  // current one.
  if (PanelGeneral->layout()) PanelGeneral->layout()->activate();
  SetPanelScrollHeight();
}

// ---- Closing and layout ----

void TFormOptions::ButtonCloseClick() {
  if (TimerBlur->Enabled()) TimerBlurTimer();
  if (TimerSynchr->Enabled()) TimerSynchrTimer();
  if (TimerDecimalSpinEditLengthChange->Enabled()) TimerDecimalSpinEditLengthChangeTimer();
  // A field left open by the close gives its lock back.
  FFieldEdit.reset();
  FDragEdit.reset();
  TrackingSourceImprove.clear();
  hide();
  FHost.OptionsClosed();
}

void TFormOptions::PanelScrollClick() { ScrollBox->setFocus(); }

void TFormOptions::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  ScrollBoxResize();
}

// Refits the motion browser whenever its size changes and lets the event continue to it.
bool TFormOptions::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == BrowserMotion && Event->type() == QEvent::Resize) FitMotionBrowser();
  return QWidget::eventFilter(Watched, Event);
}

void TFormOptions::ScrollBoxResize() {
  // The pages stay centred and at most 420 pixels wide: the host's stretches do it.
}

// ---- The deferred save ----

void TFormOptions::TimerSynchrTimer() {
  TimerSynchr->SetEnabled(false);
  if (fModifyQuality) {
    // Lowered before saving, so one change of the picture values leads to one save.
    fModifyQuality = false;
    // The chain's copy of the picture values belongs to the change that set them: the undo step was
    // taken before it, so the save takes none of its own.
    if (THistorySPManager* H = FHost.OptionsHistory()) {
      H->Lock();
      // Releases the lock even if the save throws; otherwise later edits would find the history
      // locked and add no undo step.
      struct TUnlock {
        THistorySPManager* H;
        ~TUnlock() { H->Unlock(); }
      } Unlock{H};
      FHost.OptionsSaveManagerEffect();
    }
  }
  // Done on each run, also when no picture value was changed.
  if (IProjectHost* W = FHost.OptionsProjectHost()) W->AddCurSynchrToArray(false);
}
