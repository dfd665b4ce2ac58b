// The question after a footage download: play the footage in the preview or add it to the project.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;

class TFormFootageActions : public QDialog {
  Q_OBJECT
public:
  explicit TFormFootageActions(QWidget* Parent = nullptr);

  QLabel* LabelTitle = nullptr;
  QPushButton* ButtonPlay = nullptr;
  QPushButton* ButtonAddToPrj = nullptr;
  QPushButton* ButtonCancel = nullptr;
  // -1 nothing chosen, 0 play, 1 add to the project.
  int32_t FAction = -1;

  void ButtonPlayClick();
  void ButtonAddToPrjClick();
};

// Asks and answers the chosen action (-1 when the window was closed or cancelled).
int32_t ShowFootageActions(QWidget* Parent = nullptr);
