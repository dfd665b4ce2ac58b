/*
 * Runs a modal window with a title's first page in a disabled view and a row for its display time.
 * ShowModalEx fills it through Prepare, waits, and writes to the caller's variables only after
 * result 1, which ButtonSave gives. The field works in seconds, while the interface takes and
 * returns milliseconds.
 */
#include "Dialogs/DlgCutTitles/DlgCutTitles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/DialogButtons.h"
#include "controls/FormState.h"
#include "controls/SkinArt.h"
#include "controls/NumberEdits.h"
#include "plx/PlxFormat.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

TFormCutTitles::TFormCutTitles(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormCutTitles"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setMinimumSize(800, 500);
  resize(894, 572);
  ProjectViewMenu = new TPlxProjectView(this);
  ProjectViewMenu->setObjectName(QStringLiteral("ProjectViewMenu"));
  ProjectViewMenu->SetViewMode(vm_Fit);
  ProjectViewMenu->SetColor(SkinTColor(SkinPanelDark));
  ProjectViewMenu->setEnabled(false);
  const TDisplayTimeRow Time = DisplayTimeRow(this, 1.0, 12, QStringLiteral("Применить ко всем титрам"));
  Time.AssignTo(*this);
  connect(ButtonSave, &QPushButton::clicked, this, [this] { done(1); });
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(ProjectViewMenu, 1);
  Layout->addLayout(Time.Row);
}

TFormCutTitles::~TFormCutTitles() {
  try {
    // A failed write of the window state is swallowed here, since an exception must not leave a
    // destructor.
    SaveFormState(this, QStringLiteral("TessaroMEDIA"));
  } catch (...) {
  }
}

void TFormCutTitles::LoadPreview(const QString& TemplateData) {
  TPlxView* View = ProjectViewMenu->View();
  auto PixelFormat = [View] {
    View->Format()->SetUnits(u_Px);
    View->Format()->SetDpi(96);
  };
  if (!TemplateData.isEmpty()) {
    // A failed read may leave pages behind: with none the view is emptied, otherwise the first
    // page stays and loses its layers.
    if (!View->LoadFromString(TemplateData)) {
      try {
        if (View->Pages()->Count() == 0) {
          View->UnSelectLayer(false);
          View->UnSelectPage(false);
          View->Empty();
        } else if (auto* First = dynamic_cast<TPlxPage*>(View->Pages()->Item(0))) {
          First->Layers()->Clear(true);
        }
      } catch (...) {
      }
      // Pixel units at 96 dpi are forced only on the fallback documents; one that loads keeps its
      // own format.
      PixelFormat();
    }
  } else {
    View->Empty();
    // The units are set before the size, so that 720 x 408 is meant in pixels.
    PixelFormat();
    View->Format()->SetSize(TFloatPoint(720, 408));
    View->ApplyPageSize(TFloatPoint(720, 408));
    if (TPlxPage* Page = View->GetActivePage()) Page->SetBorder(TFloatRect(0, 0, 0, 0));
  }
  View->BeginUpdate();
  if (View->Pages()->Count() > 0) View->SelectPage(View->Pages()->Item(0), false);
  View->EndUpdate(0);
  ProjectViewMenu->update();
}

void TFormCutTitles::Prepare(const QString& Title, const QString& TemplateData, int64_t Duration) {
  setWindowTitle(Title);
  EditDuration->SetValue(double(Duration) / 1000.0);
  LoadPreview(TemplateData);
}

int64_t TFormCutTitles::ResultDuration() const {
  // A number typed outside the field's range is read as typed until the field is left: one below
  // the minimum (a zero or negative time) gives the minimum, one at or above the maximum the maximum.
  double V = std::max(EditDuration->Value(), EditDuration->MinValue());
  if (V >= EditDuration->MaxValue()) V = EditDuration->MaxValue();
  // Rounds instead of cutting off: 2.3456 s becomes 2345.6 and then 2346 ms.
  return int64_t(std::nearbyint(V * 1000.0));
}

// QDialog's own reject would answer 0, so done(2) is called directly.
void TFormCutTitles::reject() { done(2); }

int32_t TFormCutTitles::ShowModalEx(const QString& Title, const QString& TemplateData, int64_t& Duration,
                                    bool& ApplyAll) {
  Prepare(Title, TemplateData, Duration);
  const int32_t Result = exec();
  // With a result other than 1, Duration and ApplyAll keep the values the caller passed in.
  if (Result != 1) return Result;
  Duration = ResultDuration();
  ApplyAll = CheckBoxApplyAll->isChecked();
  return Result;
}
