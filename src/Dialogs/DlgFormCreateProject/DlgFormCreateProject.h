// The new-project chooser of the start window: a project from scratch, or one made by the slideshow
// wizard. A frameless window moved by dragging its panels.
#pragma once

#include <QDialog>
#include <QPoint>

class IStartWindowHost;
class QLabel;
class TImageButton;
class TImageButtonExt;

class TFormCreateProject : public QDialog {
  Q_OBJECT
public:
  static constexpr int32_t DesignWidth = 570;
  static constexpr int32_t DesignHeight = 333;

  explicit TFormCreateProject(IStartWindowHost* Host, QWidget* Owner = nullptr);

  // Shows the chooser modally. The wizard card hides it while the wizard runs: accepted, the chooser
  // closes with OK; cancelled, the chooser shows again.
  int exec() override;

  QWidget* PanelTop = nullptr;
  QWidget* PanelMain = nullptr;
  TImageButton* ButtonFormClose = nullptr;
  QLabel* LabelCaption = nullptr;
  TImageButtonExt* ButtonNewProject = nullptr;
  TImageButtonExt* ButtonWizardProject = nullptr;

  void ButtonFormCloseClick();
  void ButtonNewProjectClick();
  void ButtonWizardProjectClick();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

private:
  IStartWindowHost* FHost;
  bool IsTitleMoving = false;
  QPoint TitleLastPoint;
};
