// The title editor's window: the editor frame over the whole client area and a bottom bar with
// "Сохранить как шаблон", "Применить" and "Отмена", shown by mode. exec() answers 6 after a
// successful apply, 2 after "Отмена" or the close button.
#pragma once

#include <QDialog>
#include <cstdint>

class QPushButton;
class QWidget;
class TFrameTitleTemplate;
class TProjectSplicer;

class TFormTEMPLATEWizard : public QDialog {
  Q_OBJECT
public:
  explicit TFormTEMPLATEWizard(TProjectSplicer* Splicer, QWidget* Owner = nullptr);
  ~TFormTEMPLATEWizard() override;

  TFrameTitleTemplate* FrameTitleTemplate = nullptr;
  QWidget* PanelNavigation = nullptr;
  QPushButton* ButtonSaveTemplate = nullptr;
  QPushButton* ButtonApply = nullptr;
  QPushButton* ButtonCancel = nullptr;

  void ButtonApplyClick();
  void ButtonSaveTemplateClick();

protected:
  void showEvent(QShowEvent* Event) override;
  void done(int Result) override;

private:
  bool FShown = false;
};

// The window while one is open (one title is edited at a time).
extern TFormTEMPLATEWizard* FormTEMPLATEWizard;
