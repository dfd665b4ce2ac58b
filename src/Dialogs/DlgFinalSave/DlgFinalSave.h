// The small window shown after the program wrote a single file for the user (a saved frame, a
// speech file): it says so and offers to open the file or to show it in its folder.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class TFormFinalSave : public QDialog {
  Q_OBJECT
public:
  explicit TFormFinalSave(QWidget* Owner = nullptr);

  // Shows Text with Caption for FileName modally: 1 after either button, 2 when closed otherwise.
  int32_t Execute(const QString& Text, const QString& Caption, const QString& FileName);
  // Opens the file with its program; shows it in its folder. Both close the window with 1.
  void ButtonOpen1Click();
  void ButtonOpen2Click();

  QString FileName;
  QLabel* ImageIcon = nullptr;
  QLabel* LabelMsg = nullptr;
  QPushButton* ButtonOpen1 = nullptr;
  QPushButton* ButtonOpen2 = nullptr;
};
