// A one-line name prompt: a caption, a message above the field, "OK" and "Отмена".
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TEditForm : public QDialog {
  Q_OBJECT
public:
  explicit TEditForm(QWidget* Owner = nullptr);
  // Shows the prompt modally with Title, Msg and DefaultText; the modal result (1 OK, 2 cancel).
  int32_t ShowModalEx(const QString& Title, const QString& Msg, const QString& DefaultText);
  // For callers that check a name while the prompt is shown: says the name is taken and keeps the
  // prompt open.
  void CheckFoundUserDevice();

  QGroupBox* GroupBox = nullptr;
  QLabel* MessageLabel = nullptr;
  QLineEdit* TextEdit = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  void showEvent(QShowEvent* Event) override;
};
