// TFormSavePreset: saves the effects page's chain as a preset of the user's own under a typed name:
// the ".eff" file in "UserPresets" and its line in "UserNames.dat" of the per-user data folder.
#pragma once

#include <QDialog>

#include "Dialogs/DlgEditPreset/EffectEditorHost.h"

class QLineEdit;
class QPushButton;

class TFormSavePreset : public QDialog {
  Q_OBJECT
public:
  // UserFolder: the per-user data folder with its trailing delimiter.
  TFormSavePreset(IEffectEditorHost& Host, const QString& UserFolder, QWidget* Owner = nullptr);
  // Stores the preset and closes with 1; a blank name is refused and the dialog stays.
  void BtnSaveClick();
  // The preset file written last ("" before).
  QString SavedFile() const { return FSavedFile; }

  QLineEdit* EditPresetName = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnCancel = nullptr;

private:
  IEffectEditorHost& FHost;
  QString FUserFolder;
  QString FSavedFile;
};
