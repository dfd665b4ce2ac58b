// The title editor's layer animations: on the text, picture and shape pages the entrance and exit
// lists, their durations (typed, stepped by the arrows, Enter, leaving the field), the direction
// rows and the motion lists, written into the active layer's record.
#include <QComboBox>
#include <cmath>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleWidgets.h"
#include "engine/overlay/LayerAnimationTimes.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/project/LibTitleAnimation.h"
#include "controls/NumberEdits.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxProject.h"

namespace {

// The name part of each page's animation controls.
const char* const kAnimPagePrefix[] = {"Text", "Image", "Shape"};
// The pages every search in this file walks through. A page missing here would get no handlers and
// its duration fields would not be recognised.
constexpr TFrameTitleTemplate::TAnimPage kAnimPages[] = {TFrameTitleTemplate::apText, TFrameTitleTemplate::apImage,
                                                         TFrameTitleTemplate::apShape};

// Builds a control's object name around the page's part: apImage with "ComboBox" and "AnimationIn"
// gives "ComboBoxImageAnimationIn". Page indexes kAnimPagePrefix directly, so the enumerators have
// to be 0, 1 and 2 in the order text, image, shape.
QString AnimPageName(TFrameTitleTemplate::TAnimPage Page, const char* Before, const char* After) {
  return QLatin1String(Before) + QLatin1String(kAnimPagePrefix[Page]) + QLatin1String(After);
}

// The entrance kinds that fill the layer's whole span: they leave no room for an exit.
constexpr TLayerAnimation kAnimRunningKinds =
    LayerAnimationBit(atRunLineHoriz) | LayerAnimationBit(atRunLineVert) | LayerAnimationBit(atRunLineDiag);

// A direction row of a page (the name after the page's part) and the record field its item sets.
struct TAnimDirectionRow {
  const char* Name;
  // Item is the list's index, cast straight to the field's enumeration; the items of each list
  // must therefore stand in the enumeration's order.
  void (*Set)(TTitleLayerRec& R, int32_t Item);
};
// The running lines have one direction field each, while typing and corner moves have separate
// ones for entrance and exit. The lookups are by name, so a renamed control silently drops out of
// both the binding and the handler.
const TAnimDirectionRow kAnimDirectionRows[] = {
    {"RunLineHorizDirection", [](TTitleLayerRec& R, int32_t I) { R.RunLineHorizDirection = TRunLineHorizDirection(I); }},
    {"RunLineVertDirection", [](TTitleLayerRec& R, int32_t I) { R.RunLineVertDirection = TRunLineVertDirection(I); }},
    {"TypeDrawDirection", [](TTitleLayerRec& R, int32_t I) { R.TypeDirectionIn = TTypeDirection(I); }},
    {"StartCornerDirection", [](TTitleLayerRec& R, int32_t I) { R.CornerDirectionIn = TCornerDirection(I); }},
    {"TypeEraseDirection", [](TTitleLayerRec& R, int32_t I) { R.TypeDirectionOut = TTypeDirection(I); }},
    {"MoveToCornerDirection", [](TTitleLayerRec& R, int32_t I) { R.CornerDirectionOut = TCornerDirection(I); }},
};

// A duration field's range as the fit takes it.
TAnimDurationRange AnimFieldRange(TsVxDecimalSpinEdit* E) { return {E->MinValue(), E->MaxValue()}; }

// Shows Ms in the other duration field O with its guard up, down again in every case.
void AnimShowGuarded(TsVxDecimalSpinEdit* O, int64_t Ms) {
  // Tag 1 is what DecimalSpinEditAnimTimeChange looks for: it returns at once, so showing the
  // fitted value doesn't start a second fit from the other side.
  title_page::SetTag(O, 1);
  try {
    // The record counts milliseconds and the field seconds: 1500 is shown as 1.5.
    O->SetValue(double(Ms) / 1000);
  } catch (...) {
    title_page::SetTag(O, 0);
    throw;
  }
  title_page::SetTag(O, 0);
}

}  // namespace

// Null when the page has no such list; callers test for it.
QComboBox* TFrameTitleTemplate::AnimationList(TAnimPage Page, bool In) const {
  return findChild<QComboBox*>(AnimPageName(Page, "ComboBox", In ? "AnimationIn" : "AnimationOut"));
}

TsVxDecimalSpinEdit* TFrameTitleTemplate::AnimationTimeField(TAnimPage Page, bool In) const {
  return findChild<TsVxDecimalSpinEdit*>(AnimPageName(Page, "DecimalSpinEdit", In ? "AnimTimeIn" : "AnimTimeOut"));
}

// The record that a page's controls may write, or nullptr while the controls are being filled from
// a layer, or when the active layer isn't of this page's type. No active layer gives nullptr too,
// since the casts of a null pointer fail.
TTitleLayerRec* TFrameTitleTemplate::AnimationLayerRec(TAnimPage Page) const {
  if (FUpdatingComponents) return nullptr;
  TPlxLayer* A = ActiveLayer();
  const bool OfPage = (Page == apText && dynamic_cast<TPlxLayerText*>(A)) ||
                      (Page == apImage && dynamic_cast<TPlxLayerPicture*>(A)) ||
                      (Page == apShape && dynamic_cast<TPlxLayerShape*>(A));
  return OfPage ? LayerAnimRec(A) : nullptr;
}

// Sends the page's whole settings panel to the active layer, by the method belonging to that page.
void TFrameTitleTemplate::AnimationPanelToLayer(TAnimPage Page) {
  switch (Page) {
    case apText: SettingsPanelToText(); break;
    case apImage: SettingsPanelToImage(); break;
    case apShape: SettingsPanelToShape(); break;
  }
}

// Meant to run once, after the controls exist: connections add up, so a second call would make
// each list run its handler twice. Controls a page doesn't have are skipped.
void TFrameTitleTemplate::BindAnimationHandlers() {
  for (TAnimPage Page : kAnimPages) {
    for (bool In : {true, false}) {
      if (QComboBox* List = AnimationList(Page, In))
        connect(List, &QComboBox::currentIndexChanged, this, [this, Page, In] { ComboBoxAnimationChange(Page, In); });
      TsVxDecimalSpinEdit* E = AnimationTimeField(Page, In);
      if (!E) continue;
      E->OnUpClick = [this, E](TObject*) { DecimalSpinEditAnimTimeStep(E, true); };
      E->OnDownClick = [this, E](TObject*) { DecimalSpinEditAnimTimeStep(E, false); };
      E->OnExit = [this, E](TObject*) { DecimalSpinEditAnimTimeExit(E); };
      // Enter takes the typed value; the field keeps the key, so that it closes no dialog.
      E->OnKeyDown = [this, E](TObject*, int& Key, TShiftState) {
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter) return;
        DecimalSpinEditAnimTimeChange(E);
        Key = 0;
      };
    }
    // Each row is tried on each page, and only the lists found by name are connected. The list is
    // passed on because the handler works out page and row from its name.
    for (const TAnimDirectionRow& Row : kAnimDirectionRows)
      if (auto* C = findChild<QComboBox*>(AnimPageName(Page, "", Row.Name)))
        connect(C, &QComboBox::currentIndexChanged, this, [this, C] { AnimationDirectionChange(C); });
    if (auto* C = findChild<QComboBox*>(AnimPageName(Page, "", "TypeInDirection")))
      connect(C, &QComboBox::currentIndexChanged, this, [this, C] { TextTypeInDirectionChange(C); });
    if (auto* C = findChild<QComboBox*>(AnimPageName(Page, "", "TypeOutDirection")))
      connect(C, &QComboBox::currentIndexChanged, this, [this, C] { TextTypeOutDirectionChange(C); });
  }
}

// ---- The entrance and exit lists ----

void TFrameTitleTemplate::ComboBoxAnimationChange(TAnimPage Page, bool In) {
  // The list's choice goes to the layer's record, then the duration field follows it. A page
  // lacking either control is left alone.
  QComboBox* List = AnimationList(Page, In);
  TsVxDecimalSpinEdit* Field = AnimationTimeField(Page, In);
  if (!List || !Field) return;
  // Read before the panel is written, so that the end of the method can tell a field that has just
  // become enabled from one that already was.
  const bool WasEnabled = Field->isEnabled();
  AnimationPanelToLayer(Page);
  if (TTitleLayerRec* R = AnimationLayerRec(Page)) {
    if (In) {
      const TLayerAnimation Set = AnimationOfInBrowserItem(List->currentIndex(), Page == apText);
      if ((Set & kAnimRunningKinds) != 0)
        if (QComboBox* Out = AnimationList(Page, false)) {
          // The exit list is reset with its signals held and its handler then called directly, so
          // the handler runs exactly once, even when item 0 was already current and no signal
          // would have come. That call takes the exit branch and goes no deeper.
          const bool Blocked = Out->blockSignals(true);
          Out->setCurrentIndex(0);
          Out->blockSignals(Blocked);
          ComboBoxAnimationChange(Page, false);
        }
      R->AnimationIn = Set;
    } else {
      R->AnimationOut = AnimationOfOutBrowserItem(List->currentIndex());
    }
  }
  // Item 0 stands for no animation, and -1 for an empty list; neither has a duration to edit.
  Field->setEnabled(List->isEnabled() && List->currentIndex() > 0);
  // With this side newly in use, the opposite duration is fitted again, and that fit may change
  // this side's time as well. The callee accepts a null field.
  if (!WasEnabled && Field->isEnabled()) DecimalSpinEditAnimTimeChange(AnimationTimeField(Page, !In));
}

// ---- The durations ----

void TFrameTitleTemplate::DecimalSpinEditAnimTimeChange(TsVxDecimalSpinEdit* E) {
  // Tag 1 marks a value put in by AnimShowGuarded, not by the user.
  if (!E || title_page::Tag(E) == 1) return;
  for (TAnimPage Page : kAnimPages)
    for (bool In : {true, false}) {
      // The field is identified by its pointer, which yields both its page and its side.
      if (AnimationTimeField(Page, In) != E) continue;
      TTitleLayerRec* R = AnimationLayerRec(Page);
      TsVxDecimalSpinEdit* O = AnimationTimeField(Page, !In);
      if (!R || !O) return;
      // An emptied field: the text page takes the field's last good value, the others wait.
      if (Page != apText && E->TextTrim().isEmpty()) return;
      // References into the record: the assignments below change the layer's times directly, with
      // the roles swapped for an exit field.
      int64_t& Time = In ? R->TimeIn : R->TimeOut;
      int64_t& Other = In ? R->TimeOut : R->TimeIn;
      // Tells the fit whether the opposite side has an animation at all, since its duration
      // matters only then.
      const bool OtherSet = (In ? R->AnimationOut : R->AnimationIn) != 0;
      const double Value = E->Value();
      const TAnimDurationFit Fit =
          FitAnimationDuration(Value, AnimFieldRange(E), AnimFieldRange(O), OtherSet, Other, GetLayerShowDuration(*R));
      Time = Fit.Time;
      const double Shown = double(Time) / 1000;
      // Text always gets the fitted value written back; the other pages only when it differs. A
      // typed 2.5004 fitted to 2500 ms is shown again as 2.5, while a typed 2.5 is left untouched.
      // The tolerance absorbs the rounding of the division.
      if (Page == apText || std::abs(Value - Shown) > 1e-9) E->SetValue(Shown);
      if (Fit.OtherChanged) {
        Other = Fit.Other;
        AnimShowGuarded(O, Other);
      }
      return;
    }
}

void TFrameTitleTemplate::DecimalSpinEditAnimTimeStep(TsVxDecimalSpinEdit* E, bool Up) {
  if (!E) return;
  // The stepped value is put into the field first, because the change handler reads the field; an
  // arrow click thus passes the same fit as a typed value.
  E->SetValue(StepAnimationDuration(E->Value(), AnimFieldRange(E), E->Increment(), Up));
  DecimalSpinEditAnimTimeChange(E);
}

// Leaving the field also refreshes the visible layers, which typing and stepping alone don't do
// here.
void TFrameTitleTemplate::DecimalSpinEditAnimTimeExit(TsVxDecimalSpinEdit* E) {
  DecimalSpinEditAnimTimeChange(E);
  RecomputeVisibleLayers();
}

void TFrameTitleTemplate::RecomputeVisibleLayers() {
  // -1 discards the remembered times, so that none of them can pass for the current one.
  FPlxUpdateVisibleLayerTimeOld.store(-1);
  FPlxPrevTime.store(-1);
  FPlxNextTime.store(-1);
  if (Playing()) {
    // The worker takes the player's next time.
    if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->Wake();
    return;
  }
  // While stopped the work is done here at the progress bar's position. The old time is stored
  // only after the update, so it names a time whose layers have really been brought up to date.
  const int64_t T = ProgressBar->Position();
  FPlxUpdateVisibleLayerTime.store(T);
  UpdateVisibleLayersAt(T);
  FPlxUpdateVisibleLayerTimeOld.store(T);
}

// ---- Directions and motion ----

void TFrameTitleTemplate::AnimationDirectionChange(QComboBox* Sender) {
  if (!Sender) return;
  const int32_t Item = Sender->currentIndex();
  // -1 means the list has no current item, and casting it would give a direction that doesn't
  // exist.
  if (Item < 0) return;
  for (TAnimPage Page : kAnimPages)
    for (const TAnimDirectionRow& Row : kAnimDirectionRows) {
      // Page and row are recovered by rebuilding each possible name. The first match ends the
      // search, whether or not a record was there to write.
      if (Sender->objectName() != AnimPageName(Page, "", Row.Name)) continue;
      if (TTitleLayerRec* R = AnimationLayerRec(Page)) Row.Set(*R, Item);
      return;
    }
}

// Unlike the direction rows this asks for no page match: whatever layer is active gets the value,
// provided it has a record. The updating flag is therefore tested here and not through
// AnimationLayerRec.
void TFrameTitleTemplate::TextTypeInDirectionChange(QComboBox* Sender) {
  TTitleLayerRec* R = FUpdatingComponents ? nullptr : LayerAnimRec(ActiveLayer());
  if (R && Sender && Sender->currentIndex() >= 0) R->TypeAnimationIn = TTypeAnimDirection(Sender->currentIndex());
}

void TFrameTitleTemplate::TextTypeOutDirectionChange(QComboBox* Sender) {
  TTitleLayerRec* R = FUpdatingComponents ? nullptr : LayerAnimRec(ActiveLayer());
  if (R && Sender && Sender->currentIndex() >= 0) R->TypeAnimationOut = TTypeAnimDirection(Sender->currentIndex());
}
