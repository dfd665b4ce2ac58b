// The title editor's property handlers: shadows, outlines, transparency and the shape values of the
// pages, deleting the selected layers, the wheel over the pages, and the canvas's mouse.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "engine/titles/TitleLayerSettings.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxView.h"

namespace {

// A bar the page does not have reads as 0, so a caller can pass a full set of values without
// testing each name.
int32_t PosOf(TPosbar* B) { return B ? int32_t(B->Position()) : 0; }

// Checks Box without its click handling running (the flag is up around it).
void CheckQuietly(QAbstractButton* Box, bool& Flag) {
  // A box that is missing or already checked is left alone, and the flag is not touched either.
  if (!Box || Box->isChecked()) return;
  // The earlier state is put back, not simply cleared: a call made while a page fill holds the
  // flag up must not lower it too soon.
  const bool Was = Flag;
  Flag = true;
  const bool Blocked = Box->blockSignals(true);
  Box->setChecked(true);
  Box->blockSignals(Blocked);
  Flag = Was;
}

// A list, a bar or a number field inside Panel has the keyboard focus (the one its window
// remembers, also while another window is active): it keeps the wheel. Null when none.
QWidget* WheelKeeper(QWidget* Panel) {
  QWidget* F = Panel ? Panel->window()->focusWidget() : nullptr;
  // Focus elsewhere in the window, for example on another page, does not hold back the wheel of
  // this panel.
  if (!F || !Panel->isAncestorOf(F)) return nullptr;
  // The focus can sit on an inner part, such as the line edit inside a spin box, so the parents
  // are tried too. The walk stops at Panel, which is not tested itself.
  for (QWidget* W = F; W && W != Panel; W = W->parentWidget())
    if (qobject_cast<QComboBox*>(W) || qobject_cast<QAbstractSlider*>(W) || dynamic_cast<TPosbar*>(W) ||
        dynamic_cast<TsBaseSpinEdit*>(W) || qobject_cast<QAbstractSpinBox*>(W))
      return W;
  return nullptr;
}

// Passes the wheel over a page's scrolled panel to the frame's handler; a turn the page does not
// take goes to the focused control that keeps it, else to the panel's own scrolling.
class TPageWheel : public QObject {
public:
  // The QObject parent owns the filter, so it lives as long as the scroll area it is made for. The
  // panel is only referred to, and may be null: WheelKeeper then finds no keeper.
  TPageWheel(QObject* Parent, QWidget* Panel, std::function<bool(int32_t)> Handler)
      : QObject(Parent), FPanel(Panel), FHandler(std::move(Handler)) {}

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Wheel) {
      auto* E = static_cast<QWheelEvent*>(Event);
      // Only the vertical part of the turn counts. A purely horizontal turn gives 0 and skips the
      // handler.
      const int32_t Delta = E->angleDelta().y();
      if (Delta != 0 && FHandler(Delta)) return true;
      // Reached when the handler refused the turn. The page handlers refuse while a keeper has the
      // focus, which is how the turn gets to that control.
      if (QWidget* Keeper = WheelKeeper(FPanel)) {
        // The copy carries the position in the keeper's own coordinates, while the global position
        // and the deltas stay those of the real turn. sendEvent runs to its end before returning,
        // so an event on the stack is enough.
        QWheelEvent Copy(Keeper->mapFromGlobal(E->globalPosition()), E->globalPosition(), E->pixelDelta(),
                         E->angleDelta(), E->buttons(), E->modifiers(), E->phase(), E->inverted());
        QApplication::sendEvent(Keeper, &Copy);
        // The turn counts as used even when the keeper does nothing with it; otherwise the panel
        // would scroll under a focused control.
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  QWidget* FPanel;
  std::function<bool(int32_t)> FHandler;
};

// Moves by a fixed 10 units whatever the size of the turn: a delta of -120 takes the bar from 200
// to 210, and +120 takes it to 190. QScrollBar keeps the value within its range, and the result is
// true at the ends as well, so the turn goes no further. Zero would count as upward; TPageWheel
// does not pass it on.
bool ScrollBy(QScrollArea* S, int32_t WheelDelta) {
  if (!S) return false;
  QScrollBar* Bar = S->verticalScrollBar();
  Bar->setValue(Bar->value() + (WheelDelta < 0 ? 10 : -10));
  return true;
}

}  // namespace

// The filters sit on the viewports, since that is where a scroll area receives its wheel events.
// Each call adds new filters, and with two on one viewport a refused turn could be handled twice,
// so this belongs in the one-time binding.
void TFrameTitleTemplate::InstallPageWheel() {
  if (auto* S = Ctl<QScrollArea>("ScrollBoxPageText"))
    S->viewport()->installEventFilter(
        new TPageWheel(S, Ctl<QWidget>("PanelPageText"), [this](int32_t D) { return ScrollBoxPageTextMouseWheel(D); }));
  if (auto* S = Ctl<QScrollArea>("ScrollBoxShape"))
    S->viewport()->installEventFilter(
        new TPageWheel(S, Ctl<QWidget>("PanelPageShape"), [this](int32_t D) { return ScrollBoxShapeMouseWheel(D); }));
}

// ---- Shadows and outlines ----

void TFrameTitleTemplate::ShadowBarsToLayer(TPlxLayer* Layer, const char* Kind) {
  // A layer without a shadow effect is left as it is; none is created here.
  auto* S = Layer->Effects()->FindIs<TPlxEffectShadow>();
  if (!S) return;
  // The names are put together from parts: "Smooth", "Text" and "Shadow" give the bar
  // SmoothTextShadow.
  auto Bar = [this, Kind](const char* Pre) {
    return findChild<TPosbar*>(QString::fromLatin1(Pre) + QLatin1String(Kind) + QStringLiteral("Shadow"));
  };
  TPosbar* Smooth = Bar("Smooth");
  // All four bars are read on each move, so one handler serves whichever of them was dragged. The
  // fallback of 100 equals the maximum that kBarRanges gives the smooth bars.
  const TTitleShadowValues V =
      ShadowOfBars({PosOf(Bar("Angle")), PosOf(Bar("Size")), PosOf(Bar("Transparent")), PosOf(Smooth)},
                   Smooth ? int32_t(Smooth->Max()) : 100);
  InBracket(S, [&] {
    S->SetSmooth(float(V.Smooth));
    S->SetAngle(float(V.Angle));
    S->SetSize(float(V.Size));
    S->SetTransparent(float(V.Transparent));
    // Moving a bar also switches the shadow on; the check box is brought into line below, without
    // its handler running.
    S->SetEnable(true);
    S->SetMode(esm_Soft);
  });
  CheckQuietly(findChild<QAbstractButton*>(QStringLiteral("CheckBox") + QLatin1String(Kind) + QStringLiteral("Shadow")),
               FUpdatingComponents);
  ProjectViewMenu->update();
}

void TFrameTitleTemplate::AngleTextShadowChange() {
  auto* L = dynamic_cast<TPlxLayerText*>(ActiveLayer());
  // Both flags mark changes made by the program. Without this test, filling a page could write
  // half-filled bars back into the layer.
  if (FUpdateEffect || FUpdatingComponents || !L) return;
  ShadowBarsToLayer(L, "Text");
}

void TFrameTitleTemplate::AngleShapeShadowChange() {
  auto* L = dynamic_cast<TPlxLayerShape*>(ActiveLayer());
  if (FUpdateEffect || FUpdatingComponents || !L) return;
  ShadowBarsToLayer(L, "Shape");
}

void TFrameTitleTemplate::ContureBarToLayer(TPlxLayer* Layer, const char* Kind) {
  auto* P = dynamic_cast<TPlxLayerPolygon*>(Layer);
  auto* Thick = findChild<TPosbar*>(QStringLiteral("Thick") + QLatin1String(Kind) + QStringLiteral("Conture"));
  // Only polygon layers have the stroke used here, so another kind of layer, or a page without the
  // bar, changes nothing.
  if (!P || !Thick) return;
  TPlxStrokePolygon* Stroke = P->Stroke();
  InBracket(P, [&] {
    // Read before the width is worked out, because the same bar position stands for a different
    // width when the stroke is relative.
    const bool Relative = Stroke->Persent();
    const float Width =
        float(OutlineWidthOfBar(int32_t(Thick->Position()), int32_t(Thick->Max()), Thick->Tag, Relative));
    if (Relative) {
      // The layer's own Prop value is saved and restored, so it is raised only while the stroke is
      // written.
      const bool Prop = P->Prop();
      P->SetProp(true);
      Stroke->SetEnable(true);
      Stroke->SetWidth(Width);
      P->SetProp(Prop);
    } else {
      Stroke->SetWidth(Width);
    }
  });
  CheckQuietly(findChild<QAbstractButton*>(QStringLiteral("CheckBox") + QLatin1String(Kind) + QStringLiteral("Conture")),
               FUpdatingComponents);
  ProjectViewMenu->update();
}

void TFrameTitleTemplate::ThickTextContureChange() {
  auto* L = dynamic_cast<TPlxLayerText*>(ActiveLayer());
  if (FUpdateEffect || FUpdatingComponents || !L) return;
  ContureBarToLayer(L, "Text");
}

void TFrameTitleTemplate::ThickShapeContureChange() {
  auto* L = dynamic_cast<TPlxLayerShape*>(ActiveLayer());
  if (FUpdateEffect || FUpdatingComponents || !L) return;
  ContureBarToLayer(L, "Shape");
}

// While the bar moves, only the outline is written; the release writes the whole shape page once.
void TFrameTitleTemplate::ThickShapeContureMouseUp() { SettingsPanelToShape(); }

// ---- Transparency ----

void TFrameTitleTemplate::AlphaStep(const char* Label, const char* Bar, bool Picture) {
  // The label shows the raw bar position, so 45 reads "45 %". It is set only when both the label
  // and the bar exist.
  if (auto* L = Ctl<QLabel>(Label))
    if (auto* B = Ctl<TPosbar>(Bar)) L->setText(QString::number(B->Position()) + QStringLiteral(" %"));
  // The page has to be written first: the record below takes its value from the layer, which gets
  // the new transparency here.
  if (Picture)
    SettingsPanelToImage();
  else
    SettingsPanelToShape();
  // FillLayerPageHead prefers the record to the layer, so a record left behind would bring back
  // the old bar position at the next fill.
  if (TPlxLayer* A = ActiveLayer())
    if (TTitleLayerRec* R = LayerAnimRec(A)) R->Transparent = A->Transparent();
}

void TFrameTitleTemplate::TrackBarImageAlphaChange() {
  if (FUpdateEffect || FUpdatingComponents || !dynamic_cast<TPlxLayerPicture*>(ActiveLayer())) return;
  AlphaStep("LabelImageAlpha", "TrackBarImageAlpha", true);
}

void TFrameTitleTemplate::TrackBarShapeAlphaChange() {
  if (FUpdateEffect || FUpdatingComponents || !dynamic_cast<TPlxLayerShape*>(ActiveLayer())) return;
  AlphaStep("LabelShapeAlpha", "TrackBarShapeAlpha", false);
}

// The alpha step writes the whole shape page, and the outline's check box goes with it.
void TFrameTitleTemplate::CheckBoxShapeContureClick() { TrackBarShapeAlphaChange(); }

// ---- Shape values ----

namespace {

// A value step of a shape of the kind TKind: the value labels refreshed and the page passed.
template <class TKind>
void ShapeValueStep(TFrameTitleTemplate* F) {
  // The cast makes a bar of one shape kind do nothing while a layer of another kind is active.
  if (F->FUpdateEffect || F->FUpdatingComponents || !dynamic_cast<TKind*>(F->ActiveLayer())) return;
  F->ShowShapeValueLabels();
  F->SettingsPanelToShape();
}

}  // namespace

void TFrameTitleTemplate::TrackBarShapeArrowChange() { ShapeValueStep<TPlxLayerShapeArrow>(this); }

void TFrameTitleTemplate::TrackBarShapeRectChange() { ShapeValueStep<TPlxLayerShapeRect>(this); }

void TFrameTitleTemplate::TrackBarLayerRectRadiusChangePosBegin() {
  // Dragging the radius of a square-cornered rectangle turns rounding on. A real click is used, so
  // the box's own handler runs as well; with either flag up the box is left alone.
  if (auto* Box = Ctl<QAbstractButton>("CheckBoxRectRounded"); Box && !Box->isChecked() &&
                                                               !FUpdatingComponents && !FUpdateEffect)
    Box->click();
  TrackBarShapeRectChange();
}

void TFrameTitleTemplate::TrackBarShapeStarChange() { ShapeValueStep<TPlxLayerShapeStar>(this); }

void TFrameTitleTemplate::TrackBarShapeParallelogramChange() { ShapeValueStep<TPlxLayerShapeParallelogram>(this); }

void TFrameTitleTemplate::TrackBarShapeTrapezeChange() { ShapeValueStep<TPlxLayerShapeTrapeze>(this); }

void TFrameTitleTemplate::TrackBarShapeArcChange() { ShapeValueStep<TPlxLayerShapeArc>(this); }

// ---- Deleting ----

void TFrameTitleTemplate::ButtonDeleteTextClick() {
  TPlxView* View = ProjectViewMenu->View();
  WhileDeletingLayer([&] {
    InBracket(View, [&] {
      // Each pass takes one layer out of the selection, which is what brings the loop to its end.
      while (View->GetActiveLayerCount() > 0) {
        auto* L = dynamic_cast<TPlxLayer*>(View->GetActiveLayer());
        // An active object that is no layer cannot be deselected here, so going on would loop for
        // ever.
        if (!L) break;
        // Deselected before it is freed, so that the view's selection does not keep a pointer to a
        // layer that is gone.
        View->DeSelectLayer(L, false);
        L->SetDelete(true);
        L->Free();
      }
    });
  });
  View->UnSelectLayer(true);
  ProjectViewMenu->update();
}

// ---- The wheel ----

bool TFrameTitleTemplate::ScrollBoxPageTextMouseWheel(int32_t WheelDelta) {
  if (PageControlEditor->currentWidget() != TabSheetText) return false;
  auto* Options = Ctl<QWidget>("TabSheetTextOptions");
  auto* Stack = Ctl<QStackedWidget>("PageControlText");
  if (Stack && Options && Stack->currentWidget() == Options) {
    // False hands the turn back to TPageWheel, which sends it to the focused control.
    if (WheelKeeper(Ctl<QWidget>("PanelPageText"))) return false;
    return ScrollBy(Ctl<QScrollArea>("ScrollBoxPageText"), WheelDelta);
  }
  // With the styles shown instead of the options, the browser is given the focus and the turn is
  // left to go its normal way.
  if (auto* Browser = Ctl<QWidget>("BrowserTextStyles"); Browser && !Browser->hasFocus()) Browser->setFocus();
  return false;
}

bool TFrameTitleTemplate::ScrollBoxShapeMouseWheel(int32_t WheelDelta) {
  if (PageControlEditor->currentWidget() != TabSheetShape) return false;
  // Same rule as on the text page: a focused list, bar or number field takes the turn before the
  // page scrolls.
  if (WheelKeeper(Ctl<QWidget>("PanelPageShape"))) return false;
  return ScrollBy(Ctl<QScrollArea>("ScrollBoxShape"), WheelDelta);
}

// ---- The canvas's mouse ----

void TFrameTitleTemplate::ProjectViewMenuDblClick() {
  // The focus moves through single-shot timers, so it changes only after the canvas has finished
  // with the mouse event.
  TPlxLayer* A = ActiveLayer();
  if (dynamic_cast<TPlxLayerText*>(A))
    TimerScrollBoxPageTextSetFocus->start();
  else if (dynamic_cast<TPlxLayerShape*>(A))
    TimerScrollBoxPageShapeSetFocus->start();
}

void TFrameTitleTemplate::ProjectViewMenuMouseUp() {
  // A release that leaves no layer active refreshes the pages first, then picks the timer by the
  // page in view.
  if (!ActiveLayer()) {
    ProjectViewMenuChangeActiveLayer();
    if (PageControlEditor->currentWidget() == TabSheetText)
      TimerScrollBoxPageTextSetFocus->start();
    else if (PageControlEditor->currentWidget() == TabSheetShape)
      TimerScrollBoxPageShapeSetFocus->start();
  }
  // Asked again, because the handler above may have changed what is active. Starting a running
  // timer only restarts it, so the focus still moves once.
  TPlxLayer* A = ActiveLayer();
  if (dynamic_cast<TPlxLayerText*>(A))
    TimerScrollBoxPageTextSetFocus->start();
  else if (dynamic_cast<TPlxLayerShape*>(A))
    TimerScrollBoxPageShapeSetFocus->start();
}

// The canvas keeps the eyedropper's cursor while one is down (the one the eyedroppers set).
void TFrameTitleTemplate::ProjectViewMenuMouseEnter() {
  if (PipetteDown()) ProjectViewMenu->SetToolCursor(PipetteCursor());
}
