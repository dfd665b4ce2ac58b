// The main window's small windows of its own: the start window that greets a user started without
// a project (with its new-project chooser and recent-projects popup) and the about box.
#include <QAction>
#include <QFileInfo>
#include <QSplitter>

#include "Dialogs/AboutDlg/AboutDlg.h"
#include "Dialogs/DlgRecentFiles/DlgRecentFiles.h"
#include "Dialogs/DlgStart/DlgStart.h"
#include "Main.h"
#include "engine/project/SplicerClass.h"
#include "foundation/AppLog.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "platform/base/Messages.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"

// The box runs modally until it is closed, so video playback and audio recording are stopped first
// instead of running on behind it.
void TMainForm::MenuItemHelpAboutClick(QAction*) {
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TAboutForm About(this);
  About.exec();
}

// ---- The start window ----

void TMainForm::ShowStartWindow() {
  try {
    if (!sPanelStart) return;
    if (!FormStart) FormStart = new TFormStart(this, sPanelStart);
    // A second pass while the start window is up would overwrite the saved splitter sizes with
    // ones read while the workspace is hidden.
    if (!sPanelStart->isHidden() && FormStart->isVisible()) return;
    FStartSplitterSizes = SplitterTimeLine ? SplitterTimeLine->sizes() : QList<int>();
    for (QWidget* W : {PanelMain, static_cast<QWidget*>(SplitterTimeLine), PanelTimeLine})
      if (W) W->hide();
    sPanelStart->resize(FormStart->size());
    // Centred, then shifted: in a window 1000 wide a form 600 wide lands at (1000 - 600) / 2 + 25
    // = 225.
    sPanelStart->move((width() - FormStart->width()) / 2 + 25, (height() - FormStart->height()) / 2 - 10);
    FormStart->move(0, 0);
    FormStart->show();
    sPanelStart->show();
    sPanelStart->raise();
    FStartPanelTag = 0;
    TimerStart->Tag = 1;
    TimerStart->SetEnabled(true);
  } catch (...) {
    AppLog->LogE(QStringLiteral("ShowStartWindow Except"));
  }
}

void TMainForm::CloseStartWindow() {
  // Worked out before the lines below clear the tag and hide the panel, as it depends on both.
  // Without any sign of a start window the workspace is left as it is.
  const bool HadStart = FormStart || (sPanelStart && !sPanelStart->isHidden()) || FStartPanelTag == 1;
  FStartPanelTag = 0;
  if (sPanelStart) sPanelStart->hide();
  if (!HadStart) return;
  if (FormStart) {
    if (FormStart->FormRecentFiles) FormStart->FormRecentFiles->hide();
    FormStart->hide();
    // Often called from inside one of the start window's own handlers.
    FormStart->deleteLater();
    // Cleared at once because the deletion waits for the event loop; until then the pointer would
    // still look usable to the other methods here.
    FormStart = nullptr;
  }
  for (QWidget* W : {PanelMain, PanelTimeLine, static_cast<QWidget*>(SplitterTimeLine), PanelStatusBar})
    if (W) W->show();
  // The splitter keeps the sizes it had before the start window.
  if (SplitterTimeLine && FStartSplitterSizes.size() == SplitterTimeLine->count()) {
    // A list of zeros would collapse the panes, so it is not applied: 0, 0 is skipped, while 0,
    // 300 is restored.
    bool Any = false;
    for (int S : FStartSplitterSizes) Any = Any || S > 0;
    if (Any) SplitterTimeLine->setSizes(FStartSplitterSizes);
  }
  FStartSplitterSizes.clear();
  setEnabled(true);
  if (!isMaximized() && !isFullScreen()) FormResize();
}

bool TMainForm::StartPanelShown() const { return StartWindowVisible(); }

void TMainForm::StartNewProject() { MI_NewProjectClick(false); }

bool TMainForm::StartProjectWizard() { return NewWizardProject(); }

void TMainForm::StartOpenProject() { MenuItemFileOpenProjectClick(); }

void TMainForm::StartCutting() { RunStandAloneTool(ClipTools.CuttingVideo, true); }

void TMainForm::StartChromakey() { RunStandAloneTool(ClipTools.Chromakey, true); }

void TMainForm::StartWebCam() { MI_CaptureWebClick(nullptr); }

void TMainForm::StartPostcard() {
  // The start panel steps out of sight while the wizard runs and comes back to its place.
  const int32_t Top = sPanelStart ? sPanelStart->y() : 0;
  // Back prefers the form's copy of the position, so a value changed there while the wizard runs
  // wins; Top serves when the form has gone by then.
  if (FormStart) FormStart->PanelStartTop = Top;
  // Moved far above the window rather than hidden, so isHidden() stays false for ShowStartWindow
  // and CloseStartWindow.
  if (sPanelStart) sPanelStart->move(sPanelStart->x(), -2000);
  auto Back = [this, Top] {
    if (sPanelStart) sPanelStart->move(sPanelStart->x(), FormStart ? FormStart->PanelStartTop : Top);
    setEnabled(true);
  };
  try {
    NewWizardPostcard(QStringLiteral("ButtonStart"));
  } catch (...) {
    Back();
    throw;
  }
  Back();
}

// Translates a card's name into the menu command it stands for and asks about that one, so card
// and menu item agree: ButtonCard asks for ItemNewWizardPostcard. A card outside the table counts
// as available.
bool TMainForm::StartCommandAvailable(const QString& Card) const {
  static const std::pair<const char*, const char*> Commands[] = {
      {"ButtonCutting", "MI_Cutting"},
      {"ButtonChromakey", "MI_Chromakey"},
      {"ButtonWebCam", "MI_CaptureWeb"},
      {"ButtonCard", "ItemNewWizardPostcard"},
      {"ButtonWizardProject", "ItemNewWizardProject"}};
  for (const auto& [C, Command] : Commands)
    if (Card == QLatin1String(C)) return CommandWindowAvailable(QLatin1String(Command));
  return true;
}

QString TMainForm::ScreenRecorderPage() const { return ScreenRecorderPageURL(); }

void TMainForm::OpenPage(const QString& Address) {
  if (!Address.isEmpty()) OpenURL(Address);
}

int32_t TMainForm::RecentProjectsCount() const { return Editor ? Editor->RecentProjectsCount() : 0; }

QString TMainForm::RecentProject(int32_t Index) { return Editor ? Editor->GetRecentProject(Index) : QString(); }

// Yields a null image when there is no editor, the preview cannot be made or the bitmap is empty,
// so callers need one check.
QImage TMainForm::RecentProjectPreview(int32_t Index, int32_t Width) {
  std::unique_ptr<TBitmap32> Preview;
  if (!Editor || !Editor->GetPrjPreview(Index, Width, Preview) || !Preview || Preview->Empty()) return QImage();
  return Preview->ToImage();
}

// The name is stored before the message is posted, because the message carries no file name.
// Posting lets the calling handler return before the project is opened.
void TMainForm::OpenRecentProject(const QString& FileName) {
  RecentProjectFileName = FileName;
  PostMainWindowMessage(WM_USER + 11);
}
