// TFormEffectsList: the modal list of effect kinds the preset editor adds from. Rows carry the kind's
// enumeration name and show its display name; the overlay-video kind is offered only when the user
// has overlay videos ("VEff" holds a ".tsrclip").
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

class TFormEffectsList : public QDialog {
  Q_OBJECT
public:
  // Folder: the per-user data folder with its trailing delimiter.
  explicit TFormEffectsList(const QString& UserFolder, QWidget* Owner = nullptr);
  // The enumeration name of the selected row ("" without one).
  QString SelectedTypeName() const;

  QListWidget* ListBoxEffects = nullptr;
  QPushButton* BtnApplyEffect = nullptr;
  QPushButton* BtnCancelEditEffect = nullptr;
};
