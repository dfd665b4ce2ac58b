// The note shown once per user before the first project save: what saving a project means, and
// where a video file is made instead.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFormFirstSave : public QDialog {
  Q_OBJECT
public:
  explicit TFormFirstSave(QWidget* Owner = nullptr);

  QLabel* LabelTitle = nullptr;
  QLabel* LabelInfo1 = nullptr;
  QLabel* LabelInfo2 = nullptr;
  QLabel* LabelInfo3 = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;
};

// True when the save may go on. The first call of a user records that the note was shown (before
// showing it, so that a cancelled note still counts) and answers whether it was closed with
// "Сохранить проект"; every later call, and a call whose settings cannot be opened, answers True.
// A value of any type under "ShowFirstSave" counts as recorded.
bool ShowFirstSaveNote(QWidget* Owner = nullptr);
