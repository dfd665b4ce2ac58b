/*
 * Edits the chain of effects that the host hands out: a list of the applied effects, a page of
 * parameters for the selected one and a bar for its strength. The chain holds the truth; the list
 * is rebuilt from it, and the page is read back into the effect at OldSelectedIDX.
 * EditControlParams is raised while code fills the controls, so that their change signals do not
 * save half-filled values. A user's change runs from Snapshot through one or more calls of
 * WriteBack to Release, which makes it at most one undo step. Quick changes are gathered by a
 * timer before they are saved and previewed.
 */
#include "Dialogs/DlgEditPreset/DlgEditPreset.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "Dialogs/DlgAddEffectQuery/DlgAddEffectQuery.h"
#include "Dialogs/DlgEffectsList/DlgEffectsList.h"
#include "Dialogs/DlgCurves/DlgCurves.h"
#include "Dialogs/DlgGIMPLevels/DlgGIMPLevels.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "controls/SkinArt.h"
#include "controls/PosBar.h"
#include "foundation/DesktopShell.h"
#include "platform/base/Folders.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// The applied effects' rows: the state mark at the left (4 .. 20 px), then the name.
class TAppliedEffectsDelegate : public QStyledItemDelegate {
public:
  // The chain is asked for through a function at each paint instead of being kept, so the rows
  // follow whatever chain the host has at that moment. Data is passed back to Chain unchanged.
  TAppliedEffectsDelegate(TVideoEffectsManager* (*Chain)(void*), void* Data, QObject* Parent)
      : QStyledItemDelegate(Parent), FChain(Chain), FData(Data) {}
  // The name comes from the list item but the on or off state comes from the chain by row number,
  // so the list must keep the chain's order. A changed state needs only a repaint.
  void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const QRect R = Option.rect;
    const bool selected = Option.state & QStyle::State_Selected;
    P->save();
    P->fillRect(R, selected ? QColor(0x2f, 0x5f, 0xb8) : QColor(0x22, 0x26, 0x2e));
    TVideoEffectsManager* chain = FChain(FData);
    // Without a chain the row is drawn as switched off.
    const bool on = chain && chain->GetEffState(Index.row());
    // The state mark: a filled box with a tick when the effect is on, an empty one when it is off.
    const QRect mark(R.left() + 5, R.top() + (R.height() - 14) / 2, 14, 14);
    P->setRenderHint(QPainter::Antialiasing);
    P->setPen(QPen(on ? QColor(0x4A, 0xA8, 0xF2) : QColor(0x8A, 0x93, 0xA3), 1.5));
    P->setBrush(on ? QColor(0x4A, 0xA8, 0xF2) : Qt::NoBrush);
    P->drawRoundedRect(mark, 3, 3);
    if (on) {
      P->setPen(QPen(Qt::white, 2));
      P->drawPolyline(QPolygon({QPoint(mark.left() + 3, mark.center().y()), QPoint(mark.left() + 6, mark.bottom() - 3),
                                QPoint(mark.right() - 3, mark.top() + 3)}));
    }
    QFont f = Option.font;
    f.setPointSize(10);
    P->setFont(f);
    P->setPen(selected ? Qt::white : QColor(0xE7, 0xF0, 0xF6));
    // The text starts right of the mark, and long names are cut with an ellipsis at the width of
    // this rectangle.
    const QRect text(R.left() + 29, R.top() + 3, R.width() - 31, R.height() - 3);
    P->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                P->fontMetrics().elidedText(Index.data().toString(), Qt::ElideRight, text.width()));
    P->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(100, 24); }

private:
  TVideoEffectsManager* (*FChain)(void*);
  void* FData;
};

// The cast from void* is valid only for a pointer that was an IEffectEditorHost* when it was
// passed, which is what the constructor gives the delegate.
TVideoEffectsManager* HostChain(void* Host) { return static_cast<IEffectEditorHost*>(Host)->HostEffects(); }

QPushButton* ToolButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint) {
  auto* b = new QPushButton(Text, Parent);
  b->setObjectName(QString::fromLatin1(Name));
  b->setToolTip(Hint);
  b->setMinimumWidth(34);
  return b;
}

}  // namespace

TFormEditPreset::TFormEditPreset(IEffectEditorHost& Host, QWidget* Parent) : QWidget(Parent), FHost(Host) {
  CurvesInit(CurrentCurves);
  setObjectName(QStringLiteral("FormEditPreset"));
  setWindowTitle(QStringLiteral("Настройки пресета"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(4);
  auto* title1 = new QLabel(QStringLiteral("Эффекты:"), this);
  title1->setObjectName(QStringLiteral("PanelTitle1"));
  box->addWidget(title1);

  auto* controls = new QWidget(this);
  controls->setObjectName(QStringLiteral("PanelMainControls"));
  auto* controlsBox = new QVBoxLayout(controls);
  controlsBox->setContentsMargins(0, 0, 0, 0);
  controlsBox->setSpacing(4);
  ListBoxApplyedEffects = new QListWidget(controls);
  ListBoxApplyedEffects->setObjectName(QStringLiteral("ListBoxApplyedEffects"));
  ListBoxApplyedEffects->setItemDelegate(new TAppliedEffectsDelegate(&HostChain, &FHost, ListBoxApplyedEffects));
  ListBoxApplyedEffects->setMinimumHeight(96);
  // Mouse events of an item view arrive at its viewport, so the filter sits there and not on the
  // list itself.
  ListBoxApplyedEffects->viewport()->installEventFilter(this);
  // The signal also comes when code sets the row; the flag keeps those changes from reloading the
  // page.
  connect(ListBoxApplyedEffects, &QListWidget::currentRowChanged, this, [this] {
    if (!EditControlParams) ListBoxApplyedEffectsClick();
  });
  controlsBox->addWidget(ListBoxApplyedEffects, 1);

  auto* buttons = new QWidget(controls);
  buttons->setObjectName(QStringLiteral("PanelBtns"));
  auto* buttonsBox = new QHBoxLayout(buttons);
  buttonsBox->setContentsMargins(0, 0, 0, 0);
  BtnPresetItemUp = ToolButton(buttons, "BtnPresetItemUp", QStringLiteral("▲"),
                               QStringLiteral("Переместить выбранный эффект в списке выше на одну позицию"));
  BtnPresetItemDown = ToolButton(buttons, "BtnPresetItemDown", QStringLiteral("▼"),
                                 QStringLiteral("Переместить выбранный эффект в списке ниже на одну позицию"));
  BtnDeleteEffectApply = ToolButton(buttons, "BtnDeleteEffectApply", QStringLiteral("✕"),
                                    QStringLiteral("Удалить выбранный эффект из списка"));
  BtnAddEffect = ToolButton(buttons, "BtnAddEffect", QStringLiteral("+"), QStringLiteral("Добавить эффект"));
  BtnClearEffectsApply = ToolButton(buttons, "BtnClearEffectsApply", QStringLiteral("Очистить"),
                                    QStringLiteral("Очистить список эффектов"));
  for (QPushButton* b : {BtnPresetItemUp, BtnPresetItemDown, BtnDeleteEffectApply, BtnAddEffect})
    buttonsBox->addWidget(b);
  buttonsBox->addStretch(1);
  buttonsBox->addWidget(BtnClearEffectsApply);
  // Nothing is selected yet. UpdateBtns takes over from here, while the add button stays enabled.
  for (QPushButton* b : {BtnPresetItemUp, BtnPresetItemDown, BtnDeleteEffectApply, BtnClearEffectsApply})
    b->setEnabled(false);
  connect(BtnPresetItemUp, &QPushButton::clicked, this, [this] { BtnPresetItemUpClick(); });
  connect(BtnPresetItemDown, &QPushButton::clicked, this, [this] { BtnPresetItemDownClick(); });
  connect(BtnDeleteEffectApply, &QPushButton::clicked, this, [this] { BtnDeleteEffectApplyClick(); });
  connect(BtnAddEffect, &QPushButton::clicked, this, [this] { BtnAddEffectClick(); });
  connect(BtnClearEffectsApply, &QPushButton::clicked, this, [this] { BtnClearEffectsApplyClick(); });
  controlsBox->addWidget(buttons);

  PanelCurrentAlpha = new QWidget(controls);
  PanelCurrentAlpha->setObjectName(QStringLiteral("PanelCurrentAlpha"));
  auto* alphaBox = new QHBoxLayout(PanelCurrentAlpha);
  alphaBox->setContentsMargins(0, 0, 0, 0);
  alphaBox->addWidget(new QLabel(QStringLiteral("Сила эффекта"), PanelCurrentAlpha));
  TrackBarCurrentAlpha = new TPosbar(PanelCurrentAlpha);
  TrackBarCurrentAlpha->setObjectName(QStringLiteral("TrackBarCurrentAlpha"));
  TrackBarCurrentAlpha->SetStyle(pbsGauge);
  TrackBarCurrentAlpha->SetMin(0);
  TrackBarCurrentAlpha->SetMax(255);
  TrackBarCurrentAlpha->SetPosition(255);
  SkinPosbar(TrackBarCurrentAlpha);
  TrackBarCurrentAlpha->setMinimumWidth(160);
  // A whole drag of the strength makes one undo step: the snapshot is taken at the press, each
  // move is written and previewed, and the end releases it.
  TrackBarCurrentAlpha->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) {
    Snapshot();
    StrengthChange();
  };
  TrackBarCurrentAlpha->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) { StrengthChange(); };
  TrackBarCurrentAlpha->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) {
    StrengthChange();
    DelayReaction();
    Release();
  };
  alphaBox->addWidget(TrackBarCurrentAlpha, 1);
  PanelCurrentAlpha->hide();
  controlsBox->addWidget(PanelCurrentAlpha);
  controls->setMinimumHeight(100);
  PanelMainControls = controls;

  PanelMain = new QWidget(this);
  PanelMain->setObjectName(QStringLiteral("PanelMain"));
  auto* mainBox = new QVBoxLayout(PanelMain);
  mainBox->setContentsMargins(0, 0, 0, 0);
  mainBox->setSpacing(4);
  auto* title2 = new QLabel(QStringLiteral("Настройки эффекта:"), PanelMain);
  title2->setObjectName(QStringLiteral("PanelTitle2"));
  mainBox->addWidget(title2);
  ScrollBox = new TScrollBox(PanelMain);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setWidgetResizable(true);
  ScrollBox->setFrameShape(QFrame::NoFrame);
  ScrollBox->setFocusPolicy(Qt::StrongFocus);
  // Created without a parent; setWidget below hands it to the scroll box, which then owns it.
  PageControlEffectsParams = new QStackedWidget;
  PageControlEffectsParams->setObjectName(QStringLiteral("PageControlEffectsParams"));
  PageControlEffectsParams->installEventFilter(this);
  ScrollBox->setWidget(PageControlEffectsParams);
  mainBox->addWidget(ScrollBox, 1);
  // A resize of this panel changes the height available to the page, so the filter answers it with
  // ShowEffPage.
  PanelMain->installEventFilter(this);

  // The splitter drags the bottom edge of the list's panel, from its 100 pixels down to 80 pixels
  // above the editor's bottom.
  Splitter = new QSplitter(Qt::Vertical, this);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->setChildrenCollapsible(false);
  Splitter->addWidget(controls);
  Splitter->addWidget(PanelMain);
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  Splitter->setSizes({157, 400});
  // The dragged height goes through SetControlsHeight, which applies the limits.
  connect(Splitter, &QSplitter::splitterMoved, this, [this] { SetControlsHeight(PanelMainControls->height()); });
  box->addWidget(Splitter, 1);

  TimerApplyEff = new QTimer(this);
  // Each DelayReaction restarts the wait, so a run of quick changes leads to one save and one
  // preview, 200 ms after the last of them.
  TimerApplyEff->setSingleShot(true);
  TimerApplyEff->setInterval(200);
  connect(TimerApplyEff, &QTimer::timeout, this, [this] { ApplyReaction(); });

  BuildPages();
  // Only widgets that exist at this moment get the filter, so the pages have to be built first.
  // Controls created later need a call of their own, as the levels panel gets.
  InstallWheelForwarding(PageControlEffectsParams);
  for (int i = 0; i < PageControlEffectsParams->count(); ++i) PageControlEffectsParams->widget(i)->installEventFilter(this);
}

// The curves dialog is created with the window as its parent, not this editor, so it has to be
// deleted here.
TFormEditPreset::~TFormEditPreset() { delete FormCurves; }

// Goes by OldSelectedIDX, the effect whose values the page holds, which can differ from the list's
// current row for a moment.
TImageEffect* TFormEditPreset::ShownEffect() const {
  TVideoEffectsManager* chain = FHost.HostEffects();
  return chain ? chain->GetImageEffect(OldSelectedIDX) : nullptr;
}

// Rebuilds the list from the chain and selects OldSelectedIDX again, or nothing if that index is
// out of range. It does not load the page; callers do that when the shown effect has changed.
void TFormEditPreset::UpdatePreset() {
  TVideoEffectsManager* chain = FHost.HostEffects();
  if (!chain) return;
  // The earlier value is put back instead of false, so a caller that has already raised the flag
  // keeps it.
  const bool was = EditControlParams;
  EditControlParams = true;
  ListBoxApplyedEffects->clear();
  for (int32_t i = 0; i < chain->ImageEffectsCount(); ++i) ListBoxApplyedEffects->addItem(chain->GetEffName(i));
  ListBoxApplyedEffects->setCurrentRow(OldSelectedIDX >= 0 && OldSelectedIDX < ListBoxApplyedEffects->count()
                                           ? OldSelectedIDX
                                           : -1);
  EditControlParams = was;
  FHost.HostShowStrength(chain->Alpha());
  UpdateBtns();
}

// Of three effects, the first can only go down, the last only up and the middle one both ways.
// With no row selected, all four buttons are off and the strength bar is hidden.
void TFormEditPreset::UpdateBtns() {
  const int32_t r = ListBoxApplyedEffects->currentRow();
  const int32_t n = ListBoxApplyedEffects->count();
  BtnDeleteEffectApply->setEnabled(r >= 0);
  BtnClearEffectsApply->setEnabled(r >= 0);
  BtnPresetItemUp->setEnabled(r > 0);
  BtnPresetItemDown->setEnabled(r >= 0 && r < n - 1);
  PanelCurrentAlpha->setVisible(BtnDeleteEffectApply->isEnabled() && r >= 0);
}

// Two pixels less than the visible area and never below 35, so a collapsed pane still yields a
// usable height.
int32_t TFormEditPreset::AvailableHeight() const { return std::max(35, ScrollBox->viewport()->height() - 2); }

// The height a kind's page asks for. ShowEffPage takes it as a lower limit only, and kinds not
// named here fill the pane.
int32_t TFormEditPreset::PageHeightOfKind(TEffTypes Kind) const {
  switch (Kind) {
    case eftSepiaEffect: return 115;
    case eftPixelizedEffect: return 150;
    case eftHSLCorrectEffect: return 120;
    case eftCurvesEffect: return 100;
    case eftToningEffect: return 170;
    case eftNewCoolMaskEffect: return 145;
    case eftNewCoolLightEffect: return 290;
    case eftVignetteEffect: return 210;
    case eftPhotoNoise_Effect: return 80;
    case eftBCSHEffect: return 150;
    case eftLevelsEffect: return 350;
    case eftShakeEffect: return 110;
    case eftVillusEffect: return 110;
    case eftHorizLineEffect: return 125;
    case eftVertLineEffect: return 110;
    case eftVideoOverlayEffect: {
      // Two columns of thumbnails below the browser's top.
      const int32_t n = BrowserVideoEffects ? BrowserVideoEffects->count() : 0;
      // With icons 76 high a cell is 88. Five thumbnails need (5 + 1) / 2 = 3 rows, so 264 pixels
      // plus the browser's top and 30 more.
      const int32_t cell = (BrowserVideoEffects ? BrowserVideoEffects->iconSize().height() : 76) + 2 * 6;
      const int32_t top = BrowserVideoEffects ? BrowserVideoEffects->geometry().top() : 0;
      return (n + 1) / 2 * cell + top + 30;
    }
    case eftNone:
    case eftFrameShiftEffect: return 150;
    default: return AvailableHeight();
  }
}

// Switches to the page of the selected effect and sets its height. It also runs at each resize, so
// it must work when called repeatedly for the same effect.
void TFormEditPreset::ShowEffPage() {
  TVideoEffectsManager* chain = FHost.HostEffects();
  const int32_t available = AvailableHeight();
  // The levels panel lives only while its page shows.
  if (FormLevels) {
    // deleteLater keeps the panel alive until control is back in the event loop, so a call that
    // started in one of its own handlers can still return through it.
    FormLevels->deleteLater();
    FormLevels = nullptr;
  }
  // An empty chain shows page 0 at the height of the pane.
  if (!chain || chain->ImageEffectsCount() == 0) {
    PageControlEffectsParams->setCurrentIndex(0);
    PageControlEffectsParams->setMinimumHeight(available);
    return;
  }
  const int32_t r = ListBoxApplyedEffects->currentRow();
  const TImageEffect* e = chain->GetImageEffect(r);
  // With effects present but no row selected, the page stays as it is.
  if (r < 0 || !e) return;
  PageControlEffectsParams->setCurrentIndex(PageIndexOfKind(e->EFType()));
  // The curves dialog belongs to the curves page.
  if (FormCurves && e->EFType() != eftCurvesEffect && !FormCurves->isVisible()) {
    delete FormCurves;
    FormCurves = nullptr;
  }
  if (e->EFType() == eftLevelsEffect && FLevelsPage) {
    FormLevels = new TFormLevels(FLevelsPage);
    FormLevels->setObjectName(QStringLiteral("FormLevels"));
    FLevelsPage->layout()->addWidget(FormLevels);
    InstallWheelForwarding(FormLevels);
    FormLevels->OnChange = [this] { LevelsChanged(); };
    FormLevels->FrameShow(FHost.HostCurrentFrame());
    // The static cast relies on the kind tested above.
    FormLevels->SetLevels(static_cast<const TLevelsEffect*>(e)->ActiveLevels());
    FormLevels->show();
  }
  // The kind's height, raised to the available height and to what the page's controls need.
  QWidget* page = PageControlEffectsParams->currentWidget();
  const int32_t needed = page && page->layout() ? page->layout()->minimumSize().height() : 0;
  // A minimum larger than the pane makes the scroll box scroll; a smaller one would squeeze the
  // controls.
  PageControlEffectsParams->setMinimumHeight(std::max({PageHeightOfKind(e->EFType()), available, needed}));
}

void TFormEditPreset::FormResize() {
  // When the editor shrinks, the list's panel gives way so that 80 pixels stay below it, down to
  // its own minimum of 100.
  if (height() - 80 < PanelMainControls->height()) SetControlsHeight(height() - 80);
  ShowEffPage();
}

void TFormEditPreset::SetControlsHeight(int32_t Height) {
  // In an editor 600 high the range is 100 to 520. The inner max keeps the upper limit from
  // falling below 100 in a very low editor, as std::clamp requires ordered limits.
  const int32_t h = std::clamp(Height, 100, std::max(100, height() - 80));
  const QList<int> sizes = Splitter->sizes();
  if (sizes.size() != 2 || sizes[0] == h) return;
  // The sum of both parts stays the same, so what the list gains the parameter pane loses.
  Splitter->setSizes({h, std::max(0, sizes[0] + sizes[1] - h)});
}

// ---- The wheel over the pages ----

void TFormEditPreset::InstallWheelForwarding(QWidget* Root) {
  if (!Root) return;
  for (QWidget* w : Root->findChildren<QWidget*>()) w->installEventFilter(this);
}

// True means that the control has no use for this turn of the wheel and the pane should scroll
// instead. A positive Delta is a turn upwards.
bool TFormEditPreset::WheelAtEnd(QObject* Watched, int32_t Delta) const {
  const bool up = Delta > 0;
  if (qobject_cast<const TPosbar*>(Watched)) return true;  // a position bar leaves the wheel alone
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(Watched)) {
    // At 100 of 100 a turn up goes to the pane while a turn down still changes the value. Spin
    // boxes other than QSpinBox keep the wheel.
    if (const auto* s = qobject_cast<const QSpinBox*>(spin)) return up ? s->value() >= s->maximum() : s->value() <= s->minimum();
    return false;
  }
  // Turning up moves towards the first entry, so index 0 is the end for that direction. An empty
  // box is at its end both ways.
  if (const auto* combo = qobject_cast<const QComboBox*>(Watched))
    return up ? combo->currentIndex() <= 0 : combo->currentIndex() >= combo->count() - 1;
  return false;
}

void TFormEditPreset::ButtonCurvesClick() {
  TVideoEffectsManager* chain = FHost.HostEffects();
  const int32_t r = ListBoxApplyedEffects->currentRow();
  // The dynamic cast gives null for an effect of another kind as well as for a missing one, so one
  // test covers both.
  auto* effect = chain ? dynamic_cast<TCurvesEffect*>(chain->GetImageEffect(r)) : nullptr;
  if (r < 0 || !effect) return;
  // Taken before the dialog opens, so that whatever it writes to the chain counts as part of one
  // step.
  Snapshot();
  // The dialog is kept between uses and told afresh which row and curves to work on.
  if (!FormCurves) FormCurves = new TFormCurves(FHost, *this, window());
  FormCurves->CurrItem = r;
  FormCurves->LoadStartParams();
  CurrentCurves = effect->FCurves;
  FormCurves->MyCurve = effect->FCurves;
  FormCurves->FrameShow();
  FormCurves->exec();
  // What the effect holds now, accepted or put back, is what the page carries on with.
  if (chain->GetImageEffect(r) && chain->GetImageEffect(r)->EFType() == eftCurvesEffect)
    CurrentCurves = static_cast<TCurvesEffect*>(chain->GetImageEffect(r))->FCurves;
  // An accepted change is one step; a cancel, or an accept without a change, records none.
  Release();
}

void TFormEditPreset::LevelsChanged() {
  SaveCurrentParam(true);
  FHost.HostDoPreview();
}

// Builds a new effect from the controls and puts it in the chain in place of the shown one, then
// writes the chain back. It does nothing while the controls are being filled.
void TFormEditPreset::SaveCurrentParam(bool Modified) {
  if (EditControlParams) return;
  TVideoEffectsManager* chain = FHost.HostEffects();
  if (chain && OldSelectedIDX >= 0 && OldSelectedIDX < chain->ImageEffectsCount() &&
      OldSelectedIDX < chain->EffectsCount() && FHost.HostClipCount() > 0) {
    EditControlParams = true;
    // The destructor lowers the flag on leaving the block, also when reading the form throws. A
    // flag left up would block later saves.
    struct TEnd {
      bool& Flag;
      ~TEnd() { Flag = false; }
    } end{EditControlParams};
    TImageEffect* shown = chain->GetImageEffect(OldSelectedIDX);
    // The on or off state is passed over from the old effect to the new one, because it is
    // switched in the list and not on the page.
    const bool enabled = shown->Enabled;
    // When no effect comes from the form, the one in the chain stays as it was.
    if (std::unique_ptr<TImageEffect> fresh = EffectParamsFromForm(shown->EFType(), true)) {
      fresh->Enabled = enabled;
      chain->UpdEffect(OldSelectedIDX, fresh.get());
    }
    // Moved on only after the store: until then the controls belong to the old index, and saving
    // them under the new one would overwrite another effect.
    OldSelectedIDX = ListBoxApplyedEffects->currentRow();
  }
  // Also runs when no effect is shown, so the chain reaches the host after the last effect was
  // deleted or the list was cleared.
  WriteBack();
  if (Modified) FHost.HostMarkChanged();
}

void TFormEditPreset::Reopen() {
  UpdatePreset();
  if (ListBoxApplyedEffects->count() > 0) {
    // Selecting the first row would otherwise run the click handler; the index, page and
    // parameters are set explicitly below.
    EditControlParams = true;
    ListBoxApplyedEffects->setCurrentRow(0);
    EditControlParams = false;
  }
  OldSelectedIDX = ListBoxApplyedEffects->currentRow();
  ShowEffPage();
  if (TVideoEffectsManager* chain = FHost.HostEffects()) EffectParamsToForm(chain->GetImageEffect(OldSelectedIDX));
  UpdateBtns();
}

void TFormEditPreset::ListBoxApplyedEffectsClick() {
  const int32_t r = ListBoxApplyedEffects->currentRow();
  if (r >= 0) {
    // The index must change before the controls are filled, so that a later save goes to the
    // effect they now show.
    OldSelectedIDX = r;
    if (TVideoEffectsManager* chain = FHost.HostEffects()) EffectParamsToForm(chain->GetImageEffect(r));
  }
  ShowEffPage();
  UpdateBtns();
}

// X and Y are viewport coordinates. A release over a row's mark toggles that effect; one elsewhere
// on the row only updates the index.
void TFormEditPreset::ListBoxApplyedEffectsMouseUp(int32_t X, int32_t Y) {
  OldSelectedIDX = ListBoxApplyedEffects->currentRow();
  const QModelIndex index = ListBoxApplyedEffects->indexAt(QPoint(X, Y));
  TVideoEffectsManager* chain = FHost.HostEffects();
  if (!index.isValid() || !chain) return;
  const int32_t left = ListBoxApplyedEffects->visualRect(index).left();
  // The band is measured from the row's left edge, so it stays over the mark when the list is
  // scrolled sideways. It is slightly wider than the box, which the delegate draws from 5 pixels,
  // 14 wide.
  if (X - left < 4 || X - left > 20) return;
  chain->ChangeStateImageEff(index.row());
  FHost.HostSaveManagerEffect();
  FHost.HostDoPreview();
  FHost.HostMarkChanged();
  ListBoxApplyedEffects->viewport()->update();
}

// Apart from a wheel turn passed to the pane, events are only observed here and still reach their
// widget.
bool TFormEditPreset::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ListBoxApplyedEffects->viewport() && Event->type() == QEvent::MouseButtonRelease) {
    const QPoint p = static_cast<QMouseEvent*>(Event)->position().toPoint();
    ListBoxApplyedEffectsMouseUp(p.x(), p.y());
    return QWidget::eventFilter(Watched, Event);
  }
  if (Watched == PanelMain && Event->type() == QEvent::Resize) {
    ShowEffPage();
    return QWidget::eventFilter(Watched, Event);
  }
  // The pages are direct children of the stacked widget, so this matches a page but not the
  // controls deeper inside it.
  if (Event->type() == QEvent::MouseButtonRelease &&
      (Watched == PageControlEffectsParams || Watched->parent() == PageControlEffectsParams)) {
    // A release on the page itself, outside its controls, applies what the page shows.
    ApplyReaction();
    return QWidget::eventFilter(Watched, Event);
  }
  // The scroll box and its bar are left out, so a forwarded turn is not caught and forwarded
  // again.
  if (Event->type() == QEvent::Wheel && Watched != ScrollBox && Watched != ScrollBox->verticalScrollBar()) {
    auto* wheel = static_cast<QWheelEvent*>(Event);
    if (WheelAtEnd(Watched, wheel->angleDelta().y())) {
      // The control is at its end: the wheel scrolls the parameter pane instead.
      ScrollBox->setFocus();
      // A fresh event is needed because the local position has to be given in the viewport's
      // coordinates.
      QWheelEvent forwarded(ScrollBox->viewport()->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                            wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                            wheel->inverted());
      QCoreApplication::sendEvent(ScrollBox->verticalScrollBar(), &forwarded);
      return true;
    }
    return QWidget::eventFilter(Watched, Event);
  }
  if (Event->type() == QEvent::MouseButtonPress) {
    // Clicks on the page's labels and panels give the pane the focus (so the wheel scrolls it).
    auto* w = qobject_cast<QWidget*>(Watched);
    // The class name is compared exactly: qobject_cast would match each kind of widget, and clicks
    // on buttons or edits would then lose them the focus.
    if (w && (qobject_cast<QLabel*>(w) || QByteArray(w->metaObject()->className()) == "QWidget")) ScrollBox->setFocus();
  }
  return QWidget::eventFilter(Watched, Event);
}

// ---- Snapshots ----

void TFormEditPreset::Snapshot() {
  THistorySPManager* history = FHost.HostHistory();
  // A snapshot already pending or taken stays in force, so nested calls join the step that the
  // outermost change began. A locked history means that a step is open already.
  if (!history || history->Locked() || FSnapshotPending || FSnapshotTaken) return;
  // The step is taken at the first write-back that changes the chain (the project still holds the
  // text from before): a press released in place, or a change that writes nothing, records no step
  // and leaves the redo steps alone.
  TVideoEffectsManager* chain = FHost.HostEffects();
  FSnapshotText = chain ? chain->SaveToString() : QString();
  FSnapshotPending = true;
}

void TFormEditPreset::WriteBack() {
  if (FSnapshotPending) {
    TVideoEffectsManager* chain = FHost.HostEffects();
    THistorySPManager* history = FHost.HostHistory();
    if (chain && history && !history->Locked() && chain->SaveToString() != FSnapshotText) {
      // The record must come before HostSaveManagerEffect below, which brings the changed chain to
      // the host. The lock then makes further writes of the same change part of this record.
      history->AddRecord(thssrtStandard);
      history->Lock();
      FSnapshotPending = false;
      FSnapshotTaken = true;
    }
  }
  FHost.HostSaveManagerEffect();
}

void TFormEditPreset::Release() {
  // A snapshot that was never used is dropped here, so calling this without any change, or twice
  // in a row, has no effect on the history.
  FSnapshotPending = false;
  if (!FSnapshotTaken) return;
  FSnapshotTaken = false;
  THistorySPManager* history = FHost.HostHistory();
  if (!history) return;
  // Opened again before the record may be deleted. A value that goes from 10 to 20 and back to 10
  // gives the same text as at the start, so its step is removed.
  history->Unlock();
  // Changed and changed back: the step records nothing and goes.
  TVideoEffectsManager* chain = FHost.HostEffects();
  if (chain && chain->SaveToString() == FSnapshotText) history->DelLastRecord();
  FHost.HostUndoRedoTestEnable();
}

// ---- Reactions ----

void TFormEditPreset::ApplyReaction() {
  // This save covers the waiting one, so the timer must not fire and repeat it.
  TimerApplyEff->stop();
  // With an overlay video selected the values are saved, but neither a snapshot nor a preview is
  // made here.
  if (FHost.HostOverlayVideoSelected()) {
    SaveCurrentParam(true);
    return;
  }
  Snapshot();
  SaveCurrentParam(true);
  FHost.HostDoPreview();
  Release();
}

void TFormEditPreset::DelayReaction() {
  if (EditControlParams) return;
  TimerApplyEff->start();
}

void TFormEditPreset::SliderBegin() {
  Snapshot();
  DelayReaction();
}

void TFormEditPreset::SliderEnd() {
  // Starts the timer unless the controls are being filled by code. An active timer therefore says
  // that there is something to apply, and it is applied at once instead of after the wait.
  DelayReaction();
  if (TimerApplyEff->isActive()) {
    TimerApplyEff->stop();
    SaveCurrentParam(true);
    FHost.HostDoPreview();
  }
  // Last, as the save above must still fall inside the step that SliderBegin opened.
  Release();
}

// The strength goes straight into the effect in the chain and does not pass through the page, so
// WriteBack is enough to store it.
void TFormEditPreset::StrengthChange() {
  TImageEffect* e = ShownEffect();
  if (!e) return;
  e->SetMasterAlpha(static_cast<int32_t>(TrackBarCurrentAlpha->Position()));
  WriteBack();
  FHost.HostDoPreview();
}

// Set may change many controls. With the flag up their signals save nothing, and the one save
// afterwards makes the whole reset a single undo step.
void TFormEditPreset::Reset(std::function<void()> Set) {
  Snapshot();
  EditControlParams = true;
  Set();
  EditControlParams = false;
  SaveCurrentParam(true);
  FHost.HostDoPreview();
  Release();
}

// ---- The list's buttons ----

void TFormEditPreset::BtnAddEffectClick() {
  TVideoEffectsManager* chain = FHost.HostEffects();
  if (!chain) return;
  // From the fourth effect on, the user is asked first.
  if (ListBoxApplyedEffects->count() >= 3 && !ConfirmAddEffect(this)) return;
  TFormEffectsList list(GetUserAppDataDir(), this);
  if (list.exec() != 1) {
    ScrollBox->setFocus();
    return;
  }
  Snapshot();
  // Calls Release on each way out of the method below this point, including the early returns, so
  // the snapshot cannot stay pending.
  struct TRelease {
    TFormEditPreset* F;
    ~TRelease() { F->Release(); }
  } release{this};
  if (FHost.HostClipCount() == 0) return;
  const QString name = list.SelectedTypeName();
  const TEffTypes kind = StrToEffType(name);
  // A chain takes one video overlay through this button. A second request selects the row of the
  // existing one instead.
  if (kind == eftVideoOverlayEffect && chain->VideoOverlayEffect()) {
    MsgBox(QStringLiteral("Видеоэффект уже добавлен"), MB_ICONINFORMATION);
    const QString existing = chain->VideoOverlayEffect()->Name();
    for (int32_t i = 0; i < ListBoxApplyedEffects->count(); ++i)
      if (ListBoxApplyedEffects->item(i)->text() == existing) {
        EditControlParams = true;
        ListBoxApplyedEffects->setCurrentRow(i);
        EditControlParams = false;
      }
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The page still holds the values of the effect shown so far. They are stored first, because the
  // controls are about to be filled for the new one.
  SaveCurrentParam(true);
  if (std::unique_ptr<TImageEffect> effect = chain->CreateEffByType(kind)) {
    effect->Enabled = true;
    chain->AddImageEffect(std::move(effect));
    // The new effect is expected at the end of the chain and becomes the shown one before the list
    // is rebuilt.
    OldSelectedIDX = chain->ImageEffectsCount() - 1;
    UpdatePreset();
    TImageEffect* added = chain->GetImageEffect(OldSelectedIDX);
    EffectParamsToForm(added);
    ShowEffPage();
    // The strength bar is not part of the page, so it gets its value separately.
    TrackBarCurrentAlpha->SetPosition(added->MasterAlpha());
    SaveCurrentParam(true);
    UpdateBtns();
    FHost.HostDoPreview();
  }
  QApplication::restoreOverrideCursor();
  FHost.HostMarkChanged();
  ScrollBox->setFocus();
}

void TFormEditPreset::BtnDeleteEffectApplyClick() {
  TVideoEffectsManager* chain = FHost.HostEffects();
  const int32_t r = ListBoxApplyedEffects->currentRow();
  if (!chain || r < 0) {
    FHost.HostSaveManagerEffect();
    return;
  }
  chain->DeleteImageEffect(r);
  // The effect above the deleted one is selected next: after row 2 comes row 1. After row 0 it is
  // the new row 0, or -1 when nothing is left.
  OldSelectedIDX = r - 1 >= 0 ? r - 1 : (chain->ImageEffectsCount() > 0 ? 0 : -1);
  UpdatePreset();
  if (ListBoxApplyedEffects->currentRow() >= 0) {
    OldSelectedIDX = ListBoxApplyedEffects->currentRow();
    // The controls must be filled with the neighbour's values before the save below, which would
    // otherwise write the deleted effect's values into it.
    EffectParamsToForm(chain->GetImageEffect(OldSelectedIDX));
  }
  SaveCurrentParam(true);
  FHost.HostDoPreview();
  FHost.HostMarkChanged();
  ShowEffPage();
  UpdateBtns();
}

void TFormEditPreset::BtnClearEffectsApplyClick() {
  TVideoEffectsManager* chain = FHost.HostEffects();
  if (!chain || ListBoxApplyedEffects->currentRow() < 0) {
    FHost.HostSaveManagerEffect();
    return;
  }
  chain->ClearImageEffects();
  // With -1 SaveCurrentParam skips the form and only writes the empty chain back.
  OldSelectedIDX = -1;
  UpdatePreset();
  SaveCurrentParam(true);
  FHost.HostDoPreview();
  FHost.HostMarkChanged();
  ShowEffPage();
  UpdateBtns();
}

void TFormEditPreset::BtnPresetItemUpClick() { MoveSelectedEffect(true); }

void TFormEditPreset::BtnPresetItemDownClick() { MoveSelectedEffect(false); }

// The chain does the move and returns the effect's new index; a negative result leaves the
// selection where it was.
void TFormEditPreset::MoveSelectedEffect(bool Up) {
  TVideoEffectsManager* chain = FHost.HostEffects();
  const int32_t r = ListBoxApplyedEffects->currentRow();
  if (!chain || r < 0) return;
  const int32_t moved = Up ? chain->PresetItemUp(r) : chain->PresetItemDown(r);
  if (moved >= 0) OldSelectedIDX = moved;
  UpdatePreset();
  // The controls still show the moved effect, and OldSelectedIDX has moved along with it, so its
  // values are stored at the new place.
  SaveCurrentParam(true);
  FHost.HostDoPreview();
  // The marks are drawn from the chain by row, so they are repainted in the new order.
  ListBoxApplyedEffects->viewport()->update();
  UpdateBtns();
  FHost.HostMarkChanged();
}
