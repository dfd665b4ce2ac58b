// The project export's dialog: the folder to export into, the space the export needs and the space
// free on that folder's drive; it refuses to start while the space is short.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The bytes free to the user on the drive of an existing folder; tests replace it. A failing query
// answers 0.
extern std::function<int64_t(const QString&)> ExportFreeSpaceQuery;

// The nearest existing folder of Path (itself, else its parents); "" when none exists.
QString NearestExistingFolder(const QString& Path);

class TFormPrjExport : public QDialog {
  Q_OBJECT
public:
  explicit TFormPrjExport(QWidget* Owner = nullptr);

  int64_t NeedSize = 0;
  int64_t FreeAvailable = 0;

  QLabel* LabelTitle = nullptr;
  QLabel* LabelInfo1 = nullptr;
  QLabel* LabelInfoNeedSize = nullptr;
  QLabel* LabelToolSize = nullptr;
  QLabel* LabelExportPath = nullptr;
  QLineEdit* EditPath = nullptr;
  QPushButton* ButtonPath = nullptr;
  QLabel* LabelInfoAvailableSize = nullptr;
  QLabel* LabelFreeSize = nullptr;
  QPushButton* ButtonExport = nullptr;
  QPushButton* ButtonCancel = nullptr;

  // Free space, its colour and the export button for the typed path.
  void EditPathChange();
  // Asks about a folder that is not empty and makes a missing one; closes with OK when both pass.
  void ButtonExportClick();
  // The toolkit's folder browser, started at the nearest existing folder; creates nothing.
  void ButtonPathClick();
};
