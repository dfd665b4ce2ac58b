// The display names of the effect categories and presets, and the order of a preset grid: one set of
// name lists that the effects page and the title editor's effects tab both read.
#pragma once

#include <QString>
#include <QStringList>

class TEffectPresetNames {
public:
  // key=name lines (keys compared without case): categories, presets, the user's own presets.
  QStringList AssociateCtgNamesList, AssociateNamesList, AssociateUserNamesList;
  // The caption of the user's own category ("Мои эффекты" unless the names give another).
  QString TxtMyEffectsCaption = QStringLiteral("Мои эффекты");

  // Reads the name files of the user's data folder and the program's premium names; a list whose
  // file is missing keeps what it had.
  void Reload();
  // The display name of a category key (the key itself without one).
  QString CategoryName(const QString& Key) const;
  // The display name of a preset key: the user's name first, then the catalogue's (NamesFirst: the
  // other way round), else the key itself.
  QString PresetName(const QString& Key, bool NamesFirst = false) const;
  // The order of two presets by key (negative: A first). NoEffects, when not empty, is the key of
  // the item standing for no effect, which goes before all others; in the first category the two
  // pinned presets come next; then a display name "<..>"; then the natural order of the names (a
  // preset without a name has the empty name).
  int ComparePresets(const QString& A, const QString& B, bool FirstCategory, const QString& NoEffects = QString()) const;
};

// The value of Key in key=value lines, case ignored; "" without one.
QString EffectNameValue(const QStringList& List, const QString& Key);
