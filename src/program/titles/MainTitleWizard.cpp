/*
 * Builds the title wizard around a small host object that the wizard takes over. Through the host
 * the wizard fills its views with title pictures and paints the "new" marker; the host keeps a
 * plain reference to the main window, so the window must outlive it.
 */
#include "MainTitleWizard.h"

#include <QPainter>

#include "Dialogs/DlgTitleWizard/DlgTitleWizard.h"
#include "program/window/Main.h"
#include "controls/CategoryRows.h"

namespace {

// The title categories the wizard does not offer.
const std::vector<int32_t> TitleWizardExceptCategories{4, 5};

class TTitleWizardHost : public ITitleWizardHost {
public:
  explicit TTitleWizardHost(TMainForm& Form) : FForm(Form) {}
  void CopyTitleTemplates(TImageEnMView* Dest) override {
    FForm.CopyTitles(FForm.ImageEnTitlesComplex, Dest, true, TitleWizardExceptCategories);
  }
  void DrawNewIcon(QPainter& Canvas, const QPoint& TopRight) override {
    DrawNewMarker(Canvas, QRect(TopRight.x() - 32, TopRight.y(), 32, 14));
  }

private:
  TMainForm& FForm;
};

}  // namespace

std::unique_ptr<TFormTitleWizard> NewTitleWizard(TMainForm& Form) {
  return std::make_unique<TFormTitleWizard>(std::make_unique<TTitleWizardHost>(Form), Form.Editor, &Form);
}
