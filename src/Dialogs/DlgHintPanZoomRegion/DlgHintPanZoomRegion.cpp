/*
 * Keeps one region bubble for the pan-and-zoom editors, made at the first showing that its program
 * flag allows and reused until it is freed. The constructor hands the flag and its settings name
 * to the shared base class, which clears the flag on closing, so later calls to
 * ShowHintPanZoomRegion do nothing.
 */
#include "Dialogs/DlgHintPanZoomRegion/DlgHintPanZoomRegion.h"

#include "Dialogs/DlgPanZoomPhotoEditor/DlgPanZoomPhotoEditor.h"
#include "foundation/Consts.h"

TFormHintPanZoomRegion* FormHintPanZoomRegion = nullptr;

TFormHintPanZoomRegion::TFormHintPanZoomRegion(bool Photo, double Scale)
    : TFormHintPanZoom(337, 82, {QPoint(29, 13), QPoint(37, 5), QPoint(38, 5), QPoint(46, 13)},
                       &ProgramOptions.FormHintPanZoomRegion, QStringLiteral("FormHintPanZoomRegion"), Scale) {
  setObjectName(QStringLiteral("FormHintPanZoomRegion"));
  SetLines({{QStringLiteral("Вы можете вручную настроить область"), 43, 27, 0},
            {Photo ? QStringLiteral("фото в начале и в конце эффекта") : QStringLiteral("видео в начале и в конце эффекта"),
             43, 48, 0}});
}

void ShowHintPanZoomRegion(int32_t X, int32_t Y) {
  if (!ProgramOptions.FormHintPanZoomRegion) return;
  // The wording is chosen here from whether the photo editor is visible now, and it stays until
  // FreeHintPanZoomRegion lets a new bubble be made.
  if (!FormHintPanZoomRegion)
    FormHintPanZoomRegion =
        new TFormHintPanZoomRegion(FormPanZoomPhotoEditor != nullptr && FormPanZoomPhotoEditor->isVisible());
  FormHintPanZoomRegion->Popup(QPoint(X, Y));
}

void MoveHintPanZoomRegion(int32_t X, int32_t Y) {
  if (FormHintPanZoomRegion) FormHintPanZoomRegion->move(X, Y);
}

bool IsHintPanZoomRegionVisible() { return FormHintPanZoomRegion && FormHintPanZoomRegion->isVisible(); }

void FreeHintPanZoomRegion() {
  delete FormHintPanZoomRegion;
  // Cleared so that the functions above see no bubble and a later showing makes a new one.
  FormHintPanZoomRegion = nullptr;
}
