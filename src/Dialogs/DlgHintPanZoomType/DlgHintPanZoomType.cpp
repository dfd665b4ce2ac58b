/*
 * Gives the tutorial bubbles their common rules and keeps the single type bubble. The base class
 * lets a bubble stay while a pan-and-zoom editor is visible and, on closing, clears the program
 * flag that the show function tests first. The functions below make the type bubble when first
 * needed and place it by its right edge.
 */
#include "Dialogs/DlgHintPanZoomType/DlgHintPanZoomType.h"

#include "Dialogs/DlgPanZoomPhotoEditor/DlgPanZoomPhotoEditor.h"
#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"

TFormHintPanZoomType* FormHintPanZoomType = nullptr;

TFormHintPanZoom::TFormHintPanZoom(int32_t DesignW, int32_t DesignH, const std::vector<QPoint>& Pointer, bool* Flag,
                                   const QString& ValueName, double Scale)
    : THintBubble(DesignW, DesignH, Pointer, Scale), FFlag(Flag), FValueName(ValueName) {
  CanStay = [] { return EditorVisible(); };
  // The two effects differ in reach: clearing the flag stops the bubble for this run, while the
  // stored value outlives it. The value written is true though the flag becomes false, so they
  // have opposite senses.
  OnClosed = [this] {
    // Shown once a run; closed while an editor shows, never again.
    if (FFlag) *FFlag = false;
    if (!EditorVisible()) return;
    try {
      TRegistry Reg;
      // Failing to open or write the settings is ignored, which keeps exceptions out of the
      // closing; the flag in memory is already cleared by then.
      if (OpenProgramRegKey(&Reg)) Reg.WriteBool(FValueName, true);
    } catch (...) {
    }
  };
}

bool TFormHintPanZoom::EditorVisible() {
  return (FormPanZoomSplicer && FormPanZoomSplicer->isVisible()) ||
         (FormPanZoomPhotoEditor && FormPanZoomPhotoEditor->isVisible());
}

TFormHintPanZoomType::TFormHintPanZoomType(double Scale)
    : TFormHintPanZoom(225, 65, {QPoint(194, 13), QPoint(202, 5), QPoint(203, 5), QPoint(210, 13)},
                       &ProgramOptions.FormHintPanZoomType, QStringLiteral("FormHintPanZoomType"), Scale) {
  setObjectName(QStringLiteral("FormHintPanZoomType"));
  SetLines({{QStringLiteral("Выберите тип эффекта"), 10, 31, 207}});
  // With only the photo editor open, losing the focus leaves the bubble to its timer and button.
  CloseOnDeactivate = [] { return FormPanZoomSplicer != nullptr; };
}

void ShowHintPanZoomType(int32_t X, int32_t Y) {
  if (!ProgramOptions.FormHintPanZoomType) return;
  if (!FormHintPanZoomType) FormHintPanZoomType = new TFormHintPanZoomType();
  // The bubble must exist before its width can be taken off X: one 225 pixels wide shown at X 1000
  // starts at 775.
  FormHintPanZoomType->Popup(QPoint(X - FormHintPanZoomType->width(), Y));
}

void MoveHintPanZoomType(int32_t X, int32_t Y) {
  if (FormHintPanZoomType) FormHintPanZoomType->move(X - FormHintPanZoomType->width(), Y);
}

bool IsHintPanZoomTypeVisible() { return FormHintPanZoomType && FormHintPanZoomType->isVisible(); }

void CloseHintPanZoomType() {
  // Closing keeps the object, so the pointer stays valid until FreeHintPanZoomType.
  if (FormHintPanZoomType) FormHintPanZoomType->CloseBubble();
}

void FreeHintPanZoomType() {
  delete FormHintPanZoomType;
  FormHintPanZoomType = nullptr;
}
