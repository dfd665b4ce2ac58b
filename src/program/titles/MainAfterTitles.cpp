/*
 * Puts two text dialogs between the main window and its text layers. For a title,
 * EditTitleTextsData asks the window's AfterTitlesDialogFactory for a dialog, lets it read a
 * document string, runs it and writes the user's texts into a copy that replaces the string on
 * success. For an added text layer, a small host object forwards the dialog's requests to the
 * window, whose text page carries the text into the layer. Both adapters hold a reference to the
 * window, so neither may outlive it.
 */
#include "MainAfterTitles.h"

#include <QFileInfo>
#include <QPlainTextEdit>

#include "Dialogs/DlgAfterAddTextLayer/DlgAfterAddTextLayer.h"
#include "Dialogs/DlgAfterTitles/DlgAfterTitles.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "plx/PlxLayer.h"

namespace {

class TAfterTitlesWindow : public TMainForm::IAfterTitlesDialog {
public:
  explicit TAfterTitlesWindow(TMainForm& Form) : FForm(Form) {}
  // The box is read when the window object goes away, so the choice is kept after a cancel as
  // well. FDialog is still alive in the destructor's body.
  ~TAfterTitlesWindow() override { FForm.ShowDlgAfterTitles = !FDialog.NoShow(); }
  bool ReadFromLayersData(const QString& LayersData, const QString& MediaFolder, bool TVFlag) override {
    return FDialog.ReadFromLayersData(LayersData, MediaFolder, TVFlag);
  }
  int32_t Exec() override {
    // Centred on the main window, without being owned by it.
    const QRect Host = FForm.frameGeometry();
    // The top left corner is the centre less half the dialog: a centre of (960, 540) and a 400 by
    // 300 dialog give (760, 390).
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
  // The texts are applied to a copy, so a failure part of the way leaves the caller's Data as it
  // was.
  QString Edited = Data;
  if (!Dlg->ApplyToLayersData(Edited)) return false;
  Data = Edited;
  return true;
}

// ---- The text and animation window after a text layer is added ----

namespace {

class TAfterAddTextLayerHost : public IAfterAddTextLayerHost {
public:
  explicit TAfterAddTextLayerHost(TMainForm& Form) : FForm(Form) {}
  TPlxLayerText* ActiveTextLayer() override { return FForm.ActiveTextLayer(); }
  TLayerTrack* FindLayerTrack(const TPlxLayer* Layer) override {
    return FForm.TimeLineEx && Layer ? FForm.TimeLineEx->FindLayerTrack(Layer) : nullptr;
  }
  void SetPageText(const QString& Text) override {
    // The page's own change handler applies it, as the user's typing there would.
    if (FForm.MemoText && FForm.MemoText->toPlainText() != Text) FForm.MemoText->setPlainText(Text);
  }
  void SettingsPanelToText(bool SizeLimit) override { FForm.SettingsPanelToText(SizeLimit); }
  void SaveTemplate() override { FForm.SaveTemplate(); }
  void SetModified() override {
    if (FForm.Editor) FForm.Editor->Modified = true;
  }
  void RepaintTimeline() override {
    if (FForm.TimeLineEx) FForm.TimeLineEx->InvalidateComponent(false);
  }
  void RunPLXUpdate() override {
    if (FForm.TimerPLXUpdate) FForm.TimerPLXUpdateTimer();
  }
  QString ChosenStyleName() override {
    TImageEnMView* Browser = FForm.BrowserAddText;
    const int32_t Index = Browser ? Browser->SelectedImage() : -1;
    // No browser, no selection or an index past the last image gives an empty name.
    if (Index < 0 || Index >= Browser->ImageCount()) return QString();
    return QFileInfo(Browser->ImageFileName(Index)).fileName();
  }

private:
  TMainForm& FForm;
};

}  // namespace

void TMainForm::ShowAfterAddTextLayerDialog() {
  // The window's text goes through the text page: the page shows the new layer first.
  if (ShowDlgAfterAddTextLayer && ActiveTextLayer()) SettingsTextToPanel();
  TAfterAddTextLayerHost Host(*this);
  ::ShowAfterAddTextLayerDialog(this, Host, ShowDlgAfterAddTextLayer);
}

bool TMainForm::IsAfterAddTextLayerDialogVisible() const { return ::IsAfterAddTextLayerDialogVisible(); }
