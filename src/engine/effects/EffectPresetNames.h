// The display names of the effect categories and presets, and the order of a preset grid: one set of
// name lists that the effects page and the title editor's effects tab both read.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class TVideoEffectsManager;

class TEffectPresetNames {
public:
  // key=name lines (keys compared without case): categories, presets, the user's own presets.
  QStringList AssociateCtgNamesList, AssociateNamesList, AssociateUserNamesList;
  // The caption of the user's own category ("Мои эффекты" unless the names give another).
  QString TxtMyEffectsCaption = QStringLiteral("Мои эффекты");

  // Reads the name files of Folder (with its closing "/"; the user's data folder when empty) and the
  // program's premium names; a list whose file is missing keeps what it had.
  void Reload(const QString& Folder = QString());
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

// The preset files of Manager's category CategoryIdx (an index of its CategoryesList) in the order of
// the title editor's grid: the no-effect preset first, then ordered by Names as ComparePresets
// orders them. Empty for an index outside the categories. A manager without categories loads them
// first (LoadPresetCategoryes).
QStringList EffectPresetGridOrder(TVideoEffectsManager& Manager, int32_t CategoryIdx, const TEffectPresetNames& Names);
// Makes Manager's chain the one the title editor keeps when its grid of category CategoryIdx chooses
// the preset file File at full strength: the preset's effects, the category's row as CategoryIndex
// and the file's place in the grid less one as PresetIndex. False, Manager's chain unchanged, when
// File is not one of that grid's presets (the no-effect item neither).
bool ChooseEffectGridPreset(TVideoEffectsManager& Manager, int32_t CategoryIdx, const QString& File,
                            const TEffectPresetNames& Names);
