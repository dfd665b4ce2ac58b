/*
 * Maps registry-style key paths and named values onto the groups and keys of a QSettings INI file.
 * A path is split into parts, the parts become a group in the spelling already stored, and OpenKey
 * keeps that group for the value calls that follow. Numbers and booleans pass through their text
 * form both ways. Keys created without values are remembered in a process-wide set, which the
 * instances share under a mutex.
 */
#include "platform/base/Registry.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <set>

#include "platform/base/Exceptions.h"

namespace {

// Guards the file-name override and the set of keys created empty (QSettings keeps no empty group).
QMutex gRegistryMutex;
QString gFileNameOverride;
std::set<QString> gCreatedGroups;  // "<file>|<lower-case group>"

const QStringList& ProgramKeyParts() {
  static const QStringList parts{QStringLiteral("Software"), QStringLiteral("VLM Software"),
                                 QStringLiteral("TessaroMEDIA")};
  return parts;
}

QString Join(const QString& group, const QString& name) {
  return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

// The registry's unnamed default value cannot be an INI key of its own.
QString ValueKey(const QString& name) {
  return name.isEmpty() ? QStringLiteral("(Default)") : name;
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() {
  if (FSettings) FSettings->sync();
}

void TRegistry::SetFileName(const QString& fileName) {
  QMutexLocker lock(&gRegistryMutex);
  gFileNameOverride = fileName;
}

QString TRegistry::FileName() {
  {
    QMutexLocker lock(&gRegistryMutex);
    if (!gFileNameOverride.isEmpty()) return gFileNameOverride;
  }
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/VLM Software/TessaroMEDIA.conf");
}

QSettings& TRegistry::Settings() {
  if (!FSettings) {
    // The name is kept with the QSettings object made from it, so a later SetFileName reaches only
    // instances that have not yet touched their settings, and entries in gCreatedGroups stay tied
    // to the right file.
    FFileName = FileName();
    FSettings = std::make_unique<QSettings>(FFileName, QSettings::IniFormat);
  }
  return *FSettings;
}

// With "A\B" open, "C" resolves to A, B, C and "\C" to C alone. Empty parts are dropped, so
// doubled or trailing backslashes change nothing.
QStringList TRegistry::Resolve(const QString& key) const {
  QStringList parts;
  if (!key.startsWith(QLatin1Char('\\')) && FOpen && !FPath.isEmpty())
    parts = FPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  parts += key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  return parts;
}

// Finds the existing child group that differs at most in case; a new name is returned as given.
// beginGroup and endGroup must stay paired, since the instance's methods share one QSettings
// object and its group prefix.
QString TRegistry::StoredGroupName(const QString& parent, const QString& name) {
  QSettings& s = Settings();
  if (!parent.isEmpty()) s.beginGroup(parent);
  const QStringList groups = s.childGroups();
  if (!parent.isEmpty()) s.endGroup();
  for (const QString& g : groups)
    if (g.compare(name, Qt::CaseInsensitive) == 0) return g;
  return name;
}

QString TRegistry::StoredKeyName(const QString& group, const QString& name) {
  QSettings& s = Settings();
  if (!group.isEmpty()) s.beginGroup(group);
  const QStringList keys = s.childKeys();
  if (!group.isEmpty()) s.endGroup();
  for (const QString& k : keys)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return k;
  return name;
}

// With nothing stored yet, the program's own path plus "Settings" gives "Settings",
// "\Software\Other" gives "HKCU/Software/Other", and an empty path gives "HKCU".
QString TRegistry::GroupOf(const QStringList& parts) {
  QStringList rest = parts;
  bool inProgramKey = rest.size() >= ProgramKeyParts().size();
  for (int i = 0; inProgramKey && i < ProgramKeyParts().size(); ++i)
    inProgramKey = rest[i].compare(ProgramKeyParts()[i], Qt::CaseInsensitive) == 0;
  if (inProgramKey)
    rest = rest.mid(ProgramKeyParts().size());
  else
    rest.prepend(QStringLiteral("HKCU"));
  QString group;
  // Goes level by level, because each look-up needs its parent in the stored spelling.
  for (const QString& part : rest) group = Join(group, StoredGroupName(group, part));
  return group;
}

// A group exists when it was created in this process or holds a value or sub-group in the
// settings. FFileName is already set here, because GroupOf touches Settings() for each part of a
// non-empty group.
bool TRegistry::GroupExists(const QString& group) {
  if (group.isEmpty()) return true;
  {
    QMutexLocker lock(&gRegistryMutex);
    if (gCreatedGroups.count(FFileName + QLatin1Char('|') + group.toLower())) return true;
  }
  QSettings& s = Settings();
  s.beginGroup(group);
  const bool exists = !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
  s.endGroup();
  return exists;
}

// On failure the key that was open stays open, because the fields change only after the last
// check.
bool TRegistry::OpenKey(const QString& Key, bool CanCreate) {
  if (RootKey != HKEY_CURRENT_USER) return false;
  const QStringList parts = Resolve(Key);
  const QString group = GroupOf(parts);
  if (!GroupExists(group)) {
    if (!CanCreate) return false;
    // Locked only after GroupExists has returned: it takes the same non-recursive mutex, so
    // holding it earlier would deadlock.
    QMutexLocker lock(&gRegistryMutex);
    // Every level of the new path exists from now on.
    QString level;
    // For "A/B" this adds "a" and "a/b", each behind the file name.
    for (const QString& part : group.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      level = Join(level, part);
      gCreatedGroups.insert(FFileName + QLatin1Char('|') + level.toLower());
    }
  }
  if (FOpen) Settings().sync();
  FPath = parts.join(QLatin1Char('\\'));
  FGroup = group;
  FOpen = true;
  return true;
}

void TRegistry::CloseKey() {
  if (FSettings) FSettings->sync();
  FOpen = false;
  FPath.clear();
  FGroup.clear();
}

bool TRegistry::KeyExists(const QString& Key) {
  if (RootKey != HKEY_CURRENT_USER) return false;
  Settings();
  return GroupExists(GroupOf(Resolve(Key)));
}

bool TRegistry::DeleteKey(const QString& Key) {
  if (RootKey != HKEY_CURRENT_USER) return false;
  Settings();
  const QString group = GroupOf(Resolve(Key));
  // The program's top level has the empty group and is refused; QSettings::remove with an empty
  // key would clear everything.
  if (group.isEmpty() || !GroupExists(group)) return false;
  Settings().remove(group);
  QMutexLocker lock(&gRegistryMutex);
  const QString prefix = FFileName + QLatin1Char('|') + group.toLower();
  for (auto it = gCreatedGroups.begin(); it != gCreatedGroups.end();) {
    // The slash spares siblings: deleting "settings" drops "settings/x" but not "settings2".
    if (*it == prefix || it->startsWith(prefix + QLatin1Char('/')))
      it = gCreatedGroups.erase(it);
    else
      ++it;
  }
  return true;
}

QStringList TRegistry::GetKeyNames() {
  if (!FOpen) return {};
  QSettings& s = Settings();
  if (!FGroup.isEmpty()) s.beginGroup(FGroup);
  QStringList groups = s.childGroups();
  if (!FGroup.isEmpty()) s.endGroup();
  // At the top level "HKCU" is the container for keys outside the program's own, not one of its
  // sub-keys.
  if (FGroup.isEmpty()) groups.removeAll(QStringLiteral("HKCU"));
  return groups;
}

QStringList TRegistry::GetValueNames() {
  if (!FOpen) return {};
  QSettings& s = Settings();
  if (!FGroup.isEmpty()) s.beginGroup(FGroup);
  QStringList keys = s.childKeys();
  if (!FGroup.isEmpty()) s.endGroup();
  return keys;
}

// Tells a missing value (nullopt) from one stored as an empty string; with no key open, every
// value counts as missing.
std::optional<QString> TRegistry::RawValue(const QString& Name) {
  if (!FOpen) return std::nullopt;
  const QString key = Join(FGroup, StoredKeyName(FGroup, ValueKey(Name)));
  const QVariant v = Settings().value(key);
  if (!v.isValid()) return std::nullopt;
  return v.toString();
}

bool TRegistry::ValueExists(const QString& Name) { return RawValue(Name).has_value(); }

bool TRegistry::DeleteValue(const QString& Name) {
  if (!FOpen || !ValueExists(Name)) return false;
  Settings().remove(Join(FGroup, StoredKeyName(FGroup, ValueKey(Name))));
  return true;
}

void TRegistry::RequireOpen(const QString& Name) const {
  if (!FOpen) throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(Name));
}

QString TRegistry::ReadString(const QString& Name) { return RawValue(Name).value_or(QString()); }

QString TRegistry::ReadString(const QString& Name, const QString& Default) {
  return RawValue(Name).value_or(Default);
}

// " 12 " reads 12 and "TRUE" reads 1; "1.5" and "3000000000" raise, the latter because it does not
// fit 32 bits. With no key open it raises too.
int32_t TRegistry::ReadInteger(const QString& Name) {
  const auto raw = RawValue(Name);
  if (raw) {
    bool ok = false;
    const int32_t v = raw->trimmed().toInt(&ok);
    if (ok) return v;
    if (raw->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return 1;
    if (raw->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return 0;
  }
  throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
}

int32_t TRegistry::ReadInteger(const QString& Name, int32_t Default) {
  try {
    return ReadInteger(Name);
  } catch (const ERegistryException&) {
    return Default;
  }
}

bool TRegistry::ReadBool(const QString& Name) { return ReadInteger(Name) != 0; }

bool TRegistry::ReadBool(const QString& Name, bool Default) {
  try {
    return ReadBool(Name);
  } catch (const ERegistryException&) {
    return Default;
  }
}

double TRegistry::ReadFloat(const QString& Name) {
  const auto raw = RawValue(Name);
  if (raw) {
    bool ok = false;
    const double v = raw->trimmed().toDouble(&ok);  // always "." whatever the locale
    if (ok) return v;
  }
  throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
}

double TRegistry::ReadFloat(const QString& Name, double Default) {
  try {
    return ReadFloat(Name);
  } catch (const ERegistryException&) {
    return Default;
  }
}

// The other writers end here, so the check for an open key covers them as well. A name that
// differs only in case from a stored one overwrites that value instead of adding a second.
void TRegistry::WriteString(const QString& Name, const QString& Value) {
  RequireOpen(Name);
  Settings().setValue(Join(FGroup, StoredKeyName(FGroup, ValueKey(Name))), Value);
}

void TRegistry::WriteInteger(const QString& Name, int32_t Value) {
  WriteString(Name, QString::number(Value));
}

void TRegistry::WriteBool(const QString& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

// 17 significant digits are enough to read back the same double; 0.1 is stored as
// 0.10000000000000001.
void TRegistry::WriteFloat(const QString& Name, double Value) {
  WriteString(Name, QString::number(Value, 'g', 17));
}
