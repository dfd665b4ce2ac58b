// The slideshow wizard as the main window runs it: the window's side of the wizard (what it asks of
// the main window), the wizard behind the new-project commands ("Быстрое создание видео", the
// start window's "Конструктор видео"), and its registration when the window is made.
#include <QFileDialog>
#include <QListWidget>

#include "Dialogs/DlgWizardProject/DlgWizardProject.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/preview/Players.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"
#include "plx/PlxProject.h"
#include "program/window/Main.h"

namespace {

// Lets the slideshow wizard work on the main window through an interface: the wizard's form calls
// the host, and the host passes the call to the window. TSlideshowWizard owns one host and one
// form, and RegisterProjectWizards stores the factory that makes it. The host keeps only a
// reference, so the window must outlive the wizard.
class TWizardProjectHost : public IWizardProjectHost {
public:
  explicit TWizardProjectHost(TMainForm& Window) : W(Window) {}

  QFileDialog* OpenDialogFiles() override { return W.OpenDialogFiles(); }
  TPoint GetEditorRatio() override { return W.GetEditorRatio(); }
  int32_t TrkTpPrj() const override { return W.fTrkTpPrj; }
  void SetTrkTpPrj(int32_t Value) override { W.fTrkTpPrj = Value; }
  bool TrkPrjSave() const override { return W.fTrkPrjSave; }
  void SetTrkPrjSave(bool Value) override { W.fTrkPrjSave = Value; }
  bool TrkVideoCreate() const override { return W.fTrkVideoCreate; }
  void SetTrkVideoCreate(bool Value) override { W.fTrkVideoCreate = Value; }
  void SendProjectUsageEvent() override { W.SendProjectUsageEvent(); }

  bool StartPanelVisible() override { return W.StartWindowVisible(); }
  void NewProjectForWizard() override { W.MI_NewProjectClick(true); }
  void SetAutoVideoSize(int32_t Width, int32_t Height) override {
    W.SetVideoWidth(Width);
    W.SetVideoHeigth(Height);
    // Runs after both sizes are set, so that it works with the new pair.
    W.SetStoryBoardXY();
  }
  // Needs an existing Editor. The menu item is looked up with the same false that switches the
  // automatic ratio off, which keeps the menu in step with the editor.
  void FixProjectRatio(TPoint Ratio) override {
    W.Editor->SetRatio(Ratio);
    W.Editor->SetAutoRatio(false);
    W.CheckRatioMenuItem(RatioMenuItemOf(Ratio, false));
  }
  void PreparePLXUpdate() override { W.PreparePLXUpdate(); }
  void PLXUpdated() override { W.PLXUpdated(); }
  void CorrectEffectDuration(int32_t Index) override { W.CorrectEffectDuration(Index); }
  void BindTimeLineSelectEvents() override {
    if (!W.TimeLineEx) return;
    // The handlers capture the window and not this host, because they stay in the timeline after
    // the wizard and its host are destroyed.
    TMainForm* F = &W;
    W.TimeLineEx->SetOnSelectFrame([F](TObject* S) { F->TimeLineSelectFrame(S); });
    W.TimeLineEx->SetOnUnSelectFrame([F](TObject* S) { F->TimeLineUnSelectFrame(S); });
  }
  void ResetOverlayTimes() override {
    W.FPlxPrevTime = -1;
    W.FPlxNextTime = -1;
  }
  void SelectTimeLineFrame() override { W.SelectTimeLineFrame(); }
  void PlxProjectViewRealign() override {
    TPlayers* P = W.FFPlayers;
    if (P) P->SeekLock = true;
    // The destructor clears SeekLock even if the realign throws. It uses the pointer taken at the
    // start, so the object unlocked is the one that was locked.
    struct TRelease {
      TPlayers* P;
      ~TRelease() {
        if (P) P->SeekLock = false;
      }
    } Release{P};
    W.PlxProjectViewRealign();
  }
  void LoadVideo() override {
    W.LoadVideoAway();
    W.FUpdatePosition = true;
  }
  void RefreshAfterGeneration() override {
    W.InitTimesOffset();
    W.UpdateStatusBar();
    W.UpdateProgressBar();
    FillVolumeMapAll();
    W.SpeedButtonsToolsTestEnable();
  }
  void FillVolumeMapAll() override {
    if (W.FActionsMusic) W.FActionsMusic->FillVolumeMapAll();
  }
  void UpdateMediaPanel() override {
    TFramePanelFilesNew* Panel = W.FramePanelFilesNew;
    if (!Panel) return;
    Panel->UpdateFiles(W.PlxProjectView ? W.PlxProjectView->View() : nullptr, AppPath, AppDataPath);
    // When another page is open, the panel switches to this one and refreshes it; when it is
    // already current, UpdateFiles is the only call made.
    if (Panel->FilesMainMenu->currentRow() != TFramePanelFilesNew::pgMyFiles) {
      Panel->FilesMainMenu->setCurrentRow(TFramePanelFilesNew::pgMyFiles);
      Panel->PanelFilesRefr();
    }
  }

private:
  TMainForm& W;
};

// The wizard behind the new-project commands: its window over the main window's project.
class TSlideshowWizard : public TMainForm::IProjectWizard {
public:
  explicit TSlideshowWizard(TMainForm& Window) : FHost(Window), FWindow(&FHost, Window.Editor, Window.TimeLineEx) {}
  QDialog* Window() override { return &FWindow; }
  void GenerateProject(TMainForm& Main) override { FWindow.GenerateProject(&Main); }

private:
  // Must stay declared before FWindow: members are built in this order and destroyed in reverse,
  // so the host whose address the form receives exists for the form's whole life.
  TWizardProjectHost FHost;
  TFormWizardProject FWindow;
};

}  // namespace

void TMainForm::RegisterProjectWizards() {
  // A repeated call leaves the first registration in place.
  if (!WizardFactory.Has(wkSlideshow))
    WizardFactory.Register(wkSlideshow, []() -> std::unique_ptr<IProjectWizard> {
      // MainForm is read when a wizard is requested, not at registration, so a request without a
      // main window gets a null pointer.
      if (!MainForm) return nullptr;
      return std::make_unique<TSlideshowWizard>(*MainForm);
    });
}
