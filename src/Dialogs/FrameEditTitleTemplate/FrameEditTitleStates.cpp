// The title editor: the active layer, its span on the bar and the control states of the pages.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QTabWidget>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "engine/titles/TitleEditorControlStates.h"
#include "controls/ImageButton.h"
#include "foundation/Utils.h"
#include "plx/PlxCollection.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// A missing or differently typed widget counts as unchecked, so a renamed control goes unnoticed
// here instead of crashing.
bool Checked(QWidget* Root, const char* Name) {
  auto* B = Root->findChild<QAbstractButton*>(QString::fromLatin1(Name));
  return B && B->isChecked();
}

// A missing combo box reads as entry 0, while a combo box that exists but has nothing selected
// gives -1.
int32_t Index(QWidget* Root, const QString& Name) {
  auto* C = Root->findChild<QComboBox*>(Name);
  return C ? C->currentIndex() : 0;
}

// The top byte is masked off and the rest padded to six digits, so 0xFF0A0B0C becomes "#0a0b0c".
QString Hex(uint32_t C) { return QStringLiteral("#%1").arg(C & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

// The first matching cast wins. A null layer, or a shape with no test of its own, ends as a
// rectangle, so a new shape class needs its line here.
TTitleShapeKind ShapeKind(TPlxLayer* L) {
  if (dynamic_cast<TPlxLayerShapeArrow*>(L)) return tskArrow;
  if (dynamic_cast<TPlxLayerShapeStar*>(L)) return tskStar;
  if (dynamic_cast<TPlxLayerShapeCircle*>(L)) return tskCircle;
  if (dynamic_cast<TPlxLayerShapeSemicircle*>(L)) return tskSemicircle;
  if (dynamic_cast<TPlxLayerShapeArc*>(L)) return tskArc;
  if (dynamic_cast<TPlxLayerShapeParallelogram*>(L)) return tskParallelogram;
  if (dynamic_cast<TPlxLayerShapeTrapeze*>(L)) return tskTrapeze;
  if (dynamic_cast<TPlxLayerShapeRhombus*>(L)) return tskRhombus;
  return tskRectangle;
}

}  // namespace

TPlxLayer* TFrameTitleTemplate::ActiveLayer() const { return ProjectViewMenu->GetActiveLayer(); }

// Clears the selection without running the change handler, so the panels stay as they are. The
// handler is moved out, the slot emptied explicitly because a moved-from callback has no
// guaranteed state, and the handler put back before the repaint.
void TFrameTitleTemplate::DeselectLayers() {
  TPlxView* View = ProjectViewMenu->View();
  if (View->GetActiveLayerCount() == 0) return;
  auto Handler = std::move(View->OnChangeActiveLayer);
  View->OnChangeActiveLayer = nullptr;
  View->UnSelectLayer(false);
  View->OnChangeActiveLayer = std::move(Handler);
  ProjectViewMenu->update();
}

// Selects the first visible text layer with the change handler held back, as in DeselectLayers.
// Without such a layer it returns before touching anything, so the old selection stays. It neither
// repaints nor refreshes the panels; a caller that needs that must do it.
void TFrameTitleTemplate::ProjectViewMenuSelectFirstLayer() {
  TPlxLayer* First = FirstVisibleTextLayer(ProjectViewMenu->View());
  if (!First) return;
  TPlxView* View = ProjectViewMenu->View();
  auto Handler = std::move(View->OnChangeActiveLayer);
  View->OnChangeActiveLayer = nullptr;
  View->UnSelectLayer(false);
  View->SelectLayer(First, false);
  View->OnChangeActiveLayer = std::move(Handler);
}

// Runs from the view's OnChangeActiveLayer callback, which BindTextStyles installs. Playback is
// stopped first, so that the layer and the panels are not changed while it runs.
void TFrameTitleTemplate::ProjectViewMenuChangeActiveLayer() {
  TPlxView* View = ProjectViewMenu->View();
  if (!View->Pages() || View->Pages()->Count() == 0) return;
  if (Playing()) ButtonPlayClick();
  TPlxLayer* A = ActiveLayer();
  if (A) {
    // This must come before the LayerAnimRec lookup below, so that a layer met for the first time
    // can already have its record.
    Doc.CreateLayerRec(A);
    if (const TTitleLayerRec* R = LayerAnimRec(A)) {
      // The record, not the layer's momentary state, supplies the transparency, and the animation
      // is cleared. The flag is up only around these two changes and has to go down again
      // afterwards.
      A->FastChangeTransparent = true;
      A->SetTransparent(R->Transparent);
      A->SetLayerAnimation(laNone);
      A->FastChangeTransparent = false;
    }
    // The text page is not filled here, unlike the other two: the callback in BindTextStyles calls
    // SettingsTextToPanel once this method returns.
    if (dynamic_cast<TPlxLayerText*>(A))
      PageControlEditor->setCurrentWidget(TabSheetText);
    else if (dynamic_cast<TPlxLayerPicture*>(A)) {
      SettingsImageToPanel();
      PageControlEditor->setCurrentWidget(TabSheetImage);
    } else if (dynamic_cast<TPlxLayerShape*>(A)) {
      SettingsShapeToPanel();
      PageControlEditor->setCurrentWidget(TabSheetShape);
    }
  }
  // These three also run when no layer is active. The times are then left as they were if no
  // record is found, but the controls still have to follow the lost selection.
  SettingsTimesToPanel();
  UpdateVisibleLayersAt(ProgressBar->Position());
  UpdateLayerComponents();
}

void TFrameTitleTemplate::SettingsTimesToPanel() {
  const TTitleLayerRec* R = LayerAnimRec(ActiveLayer());
  if (!R) return;
  // The end is opened to the maximum first, so the new begin is never set beyond the old end.
  // Going from 1000-2000 to 3000-4000, a begin of 3000 would otherwise meet an end of 2000.
  ProgressBar->SetCutEnd(ProgressBar->Max());
  ProgressBar->SetCutBegin(R->CutBegin);
  ProgressBar->SetCutEnd(R->CutEnd);
  // The text is set with signals off, so it is not taken for typing. The earlier blocking state is
  // restored rather than plain false, which keeps an outer block intact.
  const bool Blocked = CutEdit->blockSignals(true);
  // The record's times are multiplied by 1000 to get the microseconds the formatter takes: 1500
  // becomes 1500000, one and a half seconds.
  CutEdit->setText(MicrosecondsToTimeText(R->CutBegin * 1000, true, true) + QStringLiteral(" - ") +
                   MicrosecondsToTimeText(R->CutEnd * 1000, true, true));
  CutEdit->deselect();
  CutEdit->blockSignals(Blocked);
}

// The way back from SettingsTimesToPanel. It reads the bar and not the text of CutEdit, so the bar
// must already hold the wanted span.
void TFrameTitleTemplate::SettingsPanelToTimes() {
  TTitleLayerRec* R = LayerAnimRec(ActiveLayer());
  if (!R) return;
  R->CutBegin = ProgressBar->CutBegin();
  R->CutEnd = ProgressBar->CutEnd();
}

void TFrameTitleTemplate::UpdateLayerComponents() {
  FUpdatingComponents = true;
  LockWindowUpdateNested(this);
  // Undoes the flag and the window lock on every way out, an exception included. Without it a
  // throw would leave the window locked and the editor marked as updating.
  struct TRelease {
    TFrameTitleTemplate* F;
    ~TRelease() {
      F->FUpdatingComponents = false;
      LockWindowUpdateNested(nullptr);
    }
  } Release{this};
  TTitleEditorControlsIn In;
  TPlxLayer* A = ActiveLayer();
  if (dynamic_cast<TPlxLayerText*>(A))
    In.Active = takText;
  else if (dynamic_cast<TPlxLayerPicture*>(A))
    In.Active = takPicture;
  else if (dynamic_cast<TPlxLayerShape*>(A)) {
    In.Active = takShape;
    In.Shape = ShapeKind(A);
  }
  // Asked for even when A is null, so the state computation learns that there is no record.
  In.HasRec = LayerAnimRec(A) != nullptr;
  In.BgSolid = Checked(this, "ButtonBgSolid");
  In.BgGradient = Checked(this, "ButtonBgGradient");
  In.BgTexture = Checked(this, "ButtonBgTexture");
  In.BgPicture = Checked(this, "ButtonBgPicture");
  In.TextSolid = Checked(this, "RadioButtonTextSolid");
  In.TextGradient = Checked(this, "RadioButtonTextGradient");
  In.TextTexture = Checked(this, "RadioButtonTextTexture");
  In.ShapeSolid = Checked(this, "RadioButtonShapeSolid");
  In.ShapeGradient = Checked(this, "RadioButtonShapeGradient");
  In.ShapeTexture = Checked(this, "RadioButtonShapeTexture");
  In.TextIn = Index(this, QStringLiteral("ComboBoxTextAnimationIn"));
  In.TextOut = Index(this, QStringLiteral("ComboBoxTextAnimationOut"));
  In.ImageIn = Index(this, QStringLiteral("ComboBoxImageAnimationIn"));
  In.ImageOut = Index(this, QStringLiteral("ComboBoxImageAnimationOut"));
  In.ShapeIn = Index(this, QStringLiteral("ComboBoxShapeAnimationIn"));
  In.ShapeOut = Index(this, QStringLiteral("ComboBoxShapeAnimationOut"));
  In.TrapezeIsosceles = Checked(this, "CheckBoxTrapezeIsosceles");
  In.MemoFocused = MemoText && MemoText->hasFocus();
  // Reading the clipboard may fail. The failure is swallowed so that the controls still get their
  // states, with whatever clipboard fields were set before it.
  try {
    if (const QMimeData* M = QApplication::clipboard()->mimeData()) {
      In.ClipboardText = M->hasText() && !M->text().isEmpty();
      In.ClipboardLayers = ProjectViewMenu->View()->IsPaste(vcm_ActiveLayer);
    }
  } catch (...) {
  }
  const TTitleEditorControlStates S = ComputeTitleEditorControlStates(In);
  // In each state a negative value means "leave as it is", 0 switches off and anything else
  // switches on.
  for (const auto& [Name, State] : S.Controls) {
    // A QAction is not a QWidget, so menu items miss this search and are looked up separately;
    // only their enabled state is applied.
    QWidget* W = findChild<QWidget*>(Name);
    if (!W) {
      // The canvas menu's items.
      if (auto* A = findChild<QAction*>(Name); A && State.Enabled >= 0) A->setEnabled(State.Enabled != 0);
      continue;
    }
    if (State.Enabled >= 0) W->setEnabled(State.Enabled != 0);
    // isHidden tells the widget's own flag. isVisible would also be false for a control on a tab
    // that is not in front, and the comparison would go wrong there.
    if (State.Visible >= 0 && W->isHidden() != (State.Visible == 0)) W->setHidden(State.Visible == 0);
  }
  ProgressBar->SetCutMode(S.CutMode);
  if (auto* L = findChild<QLabel*>(QStringLiteral("LabelLayerTrapezeSlopeLeft"))) L->setText(S.TrapezeSlopeCaption);
  const std::pair<const char*, uint32_t> Fonts[] = {
      {"LabelTextAlpha", S.TextAlphaFont}, {"LabelImageAlpha", S.ImageAlphaFont}, {"LabelShapeAlpha", S.ShapeAlphaFont}};
  for (const auto& [Name, C] : Fonts)
    if (auto* L = findChild<QLabel*>(QString::fromLatin1(Name))) L->setProperty("alphaColour", Hex(C));
  const std::pair<const char*, uint32_t> Bars[] = {{"TrackBarTextAlpha", S.TextAlphaBar},
                                                   {"TrackBarImageAlpha", S.ImageAlphaBar},
                                                   {"TrackBarShapeAlpha", S.ShapeAlphaBar}};
  for (const auto& [Name, C] : Bars)
    if (auto* B = findChild<TPosbar*>(QString::fromLatin1(Name))) B->setProperty("alphaColour", Hex(C));
  if (S.ClearTextPage && MemoText) {
    // Only the memo is silenced. The boxes below still emit their signals when they lose a tick,
    // and their handlers then run while FUpdatingComponents is true.
    const bool Blocked = MemoText->blockSignals(true);
    MemoText->setPlainText(QStringLiteral("Текст надписи"));
    MemoText->blockSignals(Blocked);
    for (const char* Name : {"CheckBoxProp1", "CheckBoxTextShadow", "CheckBoxTextConture"})
      if (auto* C = findChild<QCheckBox*>(QString::fromLatin1(Name))) C->setChecked(false);
  }
}
