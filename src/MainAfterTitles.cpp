/*
 * Lets the user edit a title's texts in a dialog and hands the result back in the caller's string.
 * EditTitleTextsData gets the dialog from TMainForm::AfterTitlesDialogFactory and runs it in a
 * fixed order: read, execute, apply.
 */
#include "MainAfterTitles.h"

#include "Dialogs/DlgAfterTitles/DlgAfterTitles.h"

namespace {

class TAfterTitlesWindow : public TMainForm::IAfterTitlesDialog {
public:
  explicit TAfterTitlesWindow(TMainForm& Form) : FForm(Form) {}
  // The "do not show" choice is stored on destruction, so it also counts after a cancelled dialog.
  // Once ShowDlgAfterTitles is false, EditTitleTextsData returns false at its first test.
  ~TAfterTitlesWindow() override { FForm.ShowDlgAfterTitles = !FDialog.NoShow(); }
  bool ReadFromLayersData(const QString& LayersData, const QString& MediaFolder, bool TVFlag) override {
    return FDialog.ReadFromLayersData(LayersData, MediaFolder, TVFlag);
  }
  int32_t Exec() override {
    // Centred on the main window, without being owned by it.
    const QRect Host = FForm.frameGeometry();
    if (Host.isValid()) FDialog.move(Host.center() - QPoint(FDialog.width() / 2, FDialog.height() / 2));
    return FDialog.exec();
  }
  bool ApplyToLayersData(QString& LayersData) override { return FDialog.ApplyToLayersData(LayersData); }

private:
  TMainForm& FForm;
  TFormAfterTitles FDialog;
};

}  // namespace

std::unique_ptr<TMainForm::IAfterTitlesDialog> NewAfterTitlesDialog(TMainForm& Form) {
  return std::make_unique<TAfterTitlesWindow>(Form);
}

bool EditTitleTextsData(TMainForm& Form, QString& Data, const QString& MediaFolder, bool TVFlag) {
  if (!Form.ShowDlgAfterTitles || !TMainForm::AfterTitlesDialogFactory) return false;
  std::unique_ptr<TMainForm::IAfterTitlesDialog> Dlg = TMainForm::AfterTitlesDialogFactory(Form);
  if (!Dlg || !Dlg->ReadFromLayersData(Data, MediaFolder, TVFlag) || Dlg->Exec() != 1) return false;
  // Works on a copy, so a failed apply leaves the caller's Data as it was.
  QString Edited = Data;
  if (!Dlg->ApplyToLayersData(Edited)) return false;
  Data = Edited;
  return true;
}
