// The display names of effect categories and presets and the preset order.
#include "engine/effects/EffectPresetNames.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

#include "engine/effects/EffectsManager.h"
#include "foundation/NaturalSort.h"
#include "platform/base/Folders.h"

namespace {

// The display names of one name file: the keys of its "russian" section with a non-empty value;
// without such keys the file's own lines (Utf8: read as UTF-8, else in the system's encoding).
// Append keeps the lines already there. A missing file leaves the list.
void LoadEffectNameFile(QStringList& List, const QString& File, bool Utf8, bool Append) {
  if (!QFileInfo(File).isFile()) return;
  // The list is emptied before anything is read, so a file that exists but yields no lines leaves
  // it empty, while a missing file returned above and left it alone.
  if (!Append) List.clear();
  QSettings ini(File, QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("russian"));
  const QStringList keys = ini.childKeys();
  QStringList lines;
  for (const QString& k : keys) {
    const QString v = ini.value(k).toString().trimmed();
    if (!k.trimmed().isEmpty() && !v.isEmpty()) lines.append(k + QLatin1Char('=') + v);
  }
  ini.endGroup();
  // In the fallback the raw lines go in unparsed. A section header or any other line without "="
  // does no harm there, because EffectNameValue passes over it.
  if (lines.isEmpty()) {
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    const QByteArray data = f.readAll();
    const QString text = Utf8 ? QString::fromUtf8(data) : QString::fromLocal8Bit(data);
    for (const QString& line : text.split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
  }
  List.append(lines);
}

// The premium name lines: every line without "#" appended.
void AppendEffectPremiumNames(QStringList& List, const QString& File) {
  QFile f(File);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  // One "#" anywhere in a line drops the whole line, not just the part after it.
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
    if (!line.contains(QLatin1Char('#')) && !line.trimmed().isEmpty()) List.append(line.trimmed());
}

// The keys are file names without folder and suffix, the form in which EffectPresetGridOrder hands
// them to ComparePresets.
bool PinnedEffectPreset(const QString& K) {
  return K == QLatin1String("83002952530127531") || K == QLatin1String("83002952721697171");
}

}  // namespace

// The first matching line wins, so lines appended later cannot override earlier ones. With "A=One"
// before "a=Two", the key "a" gives "One". A match with an empty value also ends the search, and
// the callers treat it like a missing name. The part before "=" is compared untrimmed, so "A =One"
// does not match "A".
QString EffectNameValue(const QStringList& List, const QString& Key) {
  for (const QString& line : List) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && line.left(eq).compare(Key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return QString();
}

void TEffectPresetNames::Reload(const QString& Folder) {
  // The file names are joined on directly, hence the need for a closing "/" in Folder;
  // PresetsFolder() below gets its "/" in the joined text instead.
  const QString user = Folder.isEmpty() ? GetUserAppDataDir() : Folder;
  LoadEffectNameFile(AssociateCtgNamesList, user + QStringLiteral("CtgNames.dat"), false, false);
  LoadEffectNameFile(AssociateNamesList, user + QStringLiteral("Names.dat"), true, false);
  // Appended after Names.dat, so for a key in both files the name from Names.dat holds.
  LoadEffectNameFile(AssociateNamesList, user + QStringLiteral("NamesExt.dat"), true, true);
  if (QFile f(user + QStringLiteral("UserNames.dat")); f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    // Cleared once the file is open, so a failed open keeps the earlier user names. This file has
    // no section handling: its lines are taken as they stand.
    AssociateUserNamesList.clear();
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty()) AssociateUserNamesList.append(line.trimmed());
  }
  // The premium names come last and therefore fill in just the keys that the files above leave
  // without a line.
  AppendEffectPremiumNames(AssociateCtgNamesList,
                           TVideoEffectsManager::PresetsFolder() + QStringLiteral("/CtgPremiumNames.dat"));
  AppendEffectPremiumNames(AssociateNamesList, TVideoEffectsManager::PresetsFolder() + QStringLiteral("/PremiumNames.dat"));
  const QString mine = EffectNameValue(AssociateCtgNamesList, QStringLiteral("UserEffects"));
  TxtMyEffectsCaption = mine.isEmpty() ? QStringLiteral("Мои эффекты") : mine;
}

QString TEffectPresetNames::CategoryName(const QString& Key) const {
  const QString name = EffectNameValue(AssociateCtgNamesList, Key);
  return name.isEmpty() ? Key : name;
}

QString TEffectPresetNames::PresetName(const QString& Key, bool NamesFirst) const {
  const QString user = EffectNameValue(AssociateUserNamesList, Key);
  const QString name = EffectNameValue(AssociateNamesList, Key);
  if (NamesFirst) return !name.isEmpty() ? name : !user.isEmpty() ? user : Key;
  return !user.isEmpty() ? user : !name.isEmpty() ? name : Key;
}

int TEffectPresetNames::ComparePresets(const QString& A, const QString& B, bool FirstCategory,
                                       const QString& NoEffects) const {
  if (!NoEffects.isEmpty()) {
    if (A == NoEffects) return B == NoEffects ? 0 : -1;
    if (B == NoEffects) return 1;
  }
  // When both presets are pinned neither gets precedence, and the two are ordered by name like the
  // others.
  if (FirstCategory && !(PinnedEffectPreset(A) && PinnedEffectPreset(B))) {
    if (PinnedEffectPreset(A)) return -1;
    if (PinnedEffectPreset(B)) return 1;
  }
  // The user's name goes first here whatever order PresetName is asked for, and there is no
  // fallback to the key.
  auto name = [this](const QString& K) {
    const QString u = EffectNameValue(AssociateUserNamesList, K);
    return u.isEmpty() ? EffectNameValue(AssociateNamesList, K) : u;
  };
  const QString NA = name(A), NB = name(B);
  if (NA == QLatin1String("<..>")) return -1;
  if (NB == QLatin1String("<..>")) return 1;
  return NaturalCompareText(NA, NB);
}

QStringList EffectPresetGridOrder(TVideoEffectsManager& Manager, int32_t CategoryIdx, const TEffectPresetNames& Names) {
  QStringList Files;
  if (Manager.CategoryesList.isEmpty()) Manager.LoadPresetCategoryes();
  if (CategoryIdx < 0 || CategoryIdx >= Manager.CategoryesList.size()) return Files;
  Manager.LoadPresetListByIdx(CategoryIdx, Files);
  // Listed files that no longer exist are dropped, so places in the grid count existing files
  // alone.
  Files.removeIf([](const QString& F) { return !QFileInfo::exists(F); });
  const QString NoEffects = TVideoEffectsManager::PresetsFolder() + QStringLiteral("/No_Effects.eff");
  if (QFileInfo::exists(NoEffects)) Files.append(NoEffects);
  const QString NoEffectsKey = QFileInfo(NoEffects).completeBaseName();
  // Stable, so presets with equal names keep the order in which they were loaded. The A != B test
  // makes a path never less than itself, which the sort requires of its comparison.
  std::stable_sort(Files.begin(), Files.end(), [&](const QString& A, const QString& B) {
    return A != B && Names.ComparePresets(QFileInfo(A).completeBaseName(), QFileInfo(B).completeBaseName(),
                                          CategoryIdx == 0, NoEffectsKey) < 0;
  });
  return Files;
}

bool ChooseEffectGridPreset(TVideoEffectsManager& Manager, int32_t CategoryIdx, const QString& File,
                            const TEffectPresetNames& Names) {
  // The grid is built again from the same inputs, so Names must hold the same lists as when the
  // grid was shown, or the place found here differs from the one chosen.
  const QStringList Grid = EffectPresetGridOrder(Manager, CategoryIdx, Names);
  const qsizetype Place = Grid.indexOf(File);
  // Place is -1 for a file outside the grid and 0 for its first item, where the no-effect preset
  // sorts.
  if (Place < 1 || !QFileInfo(File).isFile()) return false;
  Manager.LoadPresetFromFile(File);
  Manager.CategoryIndex = CategoryIdx;
  // The no-effect item takes place 0 in the grid but has no index of its own, so place 3 becomes
  // PresetIndex 2.
  Manager.PresetIndex = static_cast<int32_t>(Place) - 1;
  Manager.SetAlpha(100);
  return true;
}
