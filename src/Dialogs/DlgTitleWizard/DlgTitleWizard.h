// The title wizard: page one shows the ready-made title templates as thumbnails, "Далее" opens the
// chosen one in the title editor on page two, and "Готово" hands back the title's document string
// and a picture of its active page (exec() answers 99); "Отмена" answers 2. The caller sets the
// caption, LabelTab1's text, Duration and TempPath after making the window, runs it, reads the
// results and frees it.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "engine/titles/TitleLibraryFolders.h"

class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class TActionsNewTitles;
class TBitmap32;
class TFrameTitleTemplate;
class TImageEnMView;
class TPlxPage;
class TPlxProjectView;
class TProjectSplicer;

// What the wizard asks of the main window.
class ITitleWizardHost {
public:
  virtual ~ITitleWizardHost() = default;
  // Refills Dest with the title catalogue's thumbnails (picture, file name, caption) except the
  // templates the wizard does not offer.
  virtual void CopyTitleTemplates(TImageEnMView* Dest) = 0;
  // Draws the catalogue's "new" marker with its top right corner at TopRight.
  virtual void DrawNewIcon(QPainter& Canvas, const QPoint& TopRight) = 0;
};

class TFormTitleWizard : public QDialog {
  Q_OBJECT
public:
  // Host: the main window's side (owned by the wizard; may be null for an empty catalogue);
  // Splicer: the project the editor frame follows (may be null).
  TFormTitleWizard(std::unique_ptr<ITitleWizardHost> Host, TProjectSplicer* Splicer, QWidget* Owner = nullptr);
  ~TFormTitleWizard() override;

  // ---- Inputs and results ----
  // The title's duration in milliseconds, handed to the editor when a template is opened.
  int64_t Duration = 0;
  // The caller's temporary folder (ending with "/"): the opened template and the title's background
  // picture are copied into it. Empty after creation; with none the wizard works in a folder of its
  // own, deleted with the wizard.
  QString TempPath;
  QString TemplateFileName;
  QString TemplateData;
  // The active page's picture; null until "Готово".
  std::unique_ptr<TBitmap32> ResultBMP;
  std::unique_ptr<TActionsNewTitles> ActionsNewTitles;
  bool UpdatingComponents = false;

  // ---- Controls ----
  QStackedWidget* PageControl = nullptr;
  QWidget *TabSheetMenu = nullptr, *TabSheetEditor = nullptr;
  QLabel* LabelTab1 = nullptr;
  TImageEnMView* ViewerMenu = nullptr;
  TFrameTitleTemplate* FrameTitleTemplate = nullptr;
  QWidget* PanelNavigation = nullptr;
  QPushButton *ButtonBack = nullptr, *ButtonNext = nullptr, *ButtonCancel = nullptr;

  // The page shown: 0 choosing, 1 editing, -1 none yet.
  int32_t PageIndex() const { return FPageIndex; }
  // The working folder of the wizard's own (below the private temporary folder).
  QString WorkFolder() const { return FFolders.WorkFolder(); }

  void PageNext();
  void PageBack();
  void PageFirst();
  void UpdateComponents();
  void UpdateTemplatesList();
  void ArrangeThumbnails();
  // Renders Page into ResultBMP; nothing without a page. Always false.
  bool SaveAsImage(TPlxProjectView* View, TPlxPage* Page);
  // Renders Page and saves it to FileName: a thumbnail with its longer side 320 pixels, else
  // stretched to 720 x 576. The save's result; false without a page.
  bool SavePageAsImage(TPlxProjectView* View, TPlxPage* Page, const QString& FileName, bool Thumbnail);
  void LoadSettings();
  void SaveSettings();
  void ButtonNextClick() { PageNext(); }
  void ButtonBackClick() { PageBack(); }
  void ViewerMenuImageSelect() { UpdateComponents(); }
  void ViewerMenuImageDraw2(int32_t Index, int32_t Left, int32_t Top, QPainter& Canvas);

  void done(int Result) override;
  // Escape and the window's close button cancel as "Отмена" does.
  void reject() override { done(2); }

protected:
  // The browser's own resizes re-space its thumbnails (FormResize).
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void SelectPage(int32_t Index);
  // The folder the template and the background go to: TempPath, else the wizard's own.
  QString CopyFolder() const;
  bool RenderPage(TPlxProjectView* View, TPlxPage* Page, TBitmap32& Out);
  void FinishTitle();
  void OpenSelectedTemplate();

  std::unique_ptr<ITitleWizardHost> FHost;
  TTitleLibraryFolders FFolders;
  int32_t FPageIndex = -1;
  bool FClosed = false;
};

// The wizard while one is open.
extern TFormTitleWizard* FormTitleWizard;
