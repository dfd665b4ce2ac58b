/*
 * Turns small INI and text files and folder listings into category lists, and answers which
 * category a preset name falls in. ReadLines feeds both list readers; ReadPresetLists also looks
 * up each named file on disk through MatchPathNoCase before it stores the name in its row. The
 * rows it returns are what the category lookups search, so those touch no disk. Nothing is kept
 * between calls: a changed file shows only after the caller reads it again.
 */
#include "engine/overlay/TitleCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "foundation/NaturalSort.h"
#include "platform/base/IniFile.h"

namespace {

// Catalogue files are small; a larger one is read only this far.
constexpr qint64 kListLimit = 4 << 20;

// The byte order mark is removed, or it would stick to the first line and make an index such as
// "0" unreadable as a number. CR LF is folded before a lone CR, since the other order would turn
// each CR LF into two breaks.
QStringList ReadLines(const QString& File) {
  QFile f(File);
  if (!QFileInfo(File).isFile() || !f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.read(kListLimit));
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text.split(QLatin1Char('\n'));
}

// A plain file name: no folder part, not "." or "..".
bool PlainName(const QString& Name) {
  return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") &&
         !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\'));
}

}  // namespace

std::vector<TCatalogueCategory> ReadCatalogueNames(const QString& File) {
  TIniSections sections;
  if (!QFileInfo(File).isFile() || !ReadIniFile(File, sections)) return {};
  const TIniSection* s = FindIniSection(sections, QStringLiteral("russian"));
  std::vector<TCatalogueCategory> result;
  if (!s) return result;
  for (const TIniKey& k : s->Keys) {
    const QString key = k.Name.trimmed();
    // A dropped key takes no place, so a category's position counts usable keys only.
    if (!key.isEmpty()) result.push_back({key, k.Value.trimmed()});
  }
  return result;
}

TPresetLists ReadPresetLists(const QString& File, const QString& Folder, int32_t Rows) {
  TPresetLists lists(static_cast<size_t>(std::max(Rows, 0)));
  if (lists.empty()) return lists;
  QString folder = Folder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  for (const QString& raw : ReadLines(File)) {
    const QString line = raw.trimmed();
    const qsizetype p = line.indexOf(QLatin1Char(' '));
    // Only the first blank splits: "2 My Style.tdat" goes to row 2 as "my style.tdat".
    if (p < 1) continue;
    const QString index = line.left(p).trimmed();
    const QString written = line.mid(p + 1).trimmed(), name = written.toLower();
    if (index.isEmpty() || !PlainName(name)) continue;
    // Looked up in the list's own spelling, so an exact match is found without listing the folder.
    if (!QFileInfo(MatchPathNoCase(folder + written)).isFile()) continue;
    bool ok = false;
    const int32_t i = index.toInt(&ok);
    if (!ok || i < 0 || i >= Rows) continue;
    lists[static_cast<size_t>(i)] << name;
  }
  return lists;
}

QStringList ReadPackPresets(const QString& File) {
  QStringList result;
  for (const QString& raw : ReadLines(File))
    if (const QString line = raw.trimmed(); !line.isEmpty()) result << line;
  return result;
}

QStringList TitlePackFolders(const QString& Folder) {
  QStringList names;
  for (const QFileInfo& info : QDir(Folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (!info.isSymLink()) names << info.fileName().toLower();
  std::stable_sort(names.begin(), names.end(),
                   [](const QString& a, const QString& b) { return NaturalCompareText(a, b) < 0; });
  return names;
}

bool IsPresetInCategory(const TPresetLists& Lists, int32_t Index, const QString& Name, const QString& Ext) {
  if (Index < 0 || static_cast<size_t>(Index) >= Lists.size()) return false;
  return Lists[static_cast<size_t>(Index)].contains(Name + Ext, Qt::CaseInsensitive);
}

int32_t PresetCategoryOf(const TPresetLists& Lists, const QString& Name, const QString& Ext) {
  for (size_t i = 0; i < Lists.size(); ++i)
    if (Lists[i].contains(Name + Ext, Qt::CaseInsensitive)) return static_cast<int32_t>(i);
  return -1;
}

bool IsPresetInCategories(const TPresetLists& Lists, const std::vector<int32_t>& Indices, const QString& Name,
                          const QString& Ext) {
  return std::any_of(Indices.begin(), Indices.end(),
                     [&](int32_t i) { return IsPresetInCategory(Lists, i, Name, Ext); });
}

// Climbs one folder per call until an ancestor exists as written, then corrects one name per level
// on the way back: for "/data/Styles/a.tdat" with "/data/styles/A.tdat" on disk, "/data" stands,
// "Styles" becomes "styles" and "a.tdat" becomes "A.tdat". A relative path whose first part does
// not exist as written gives an empty result.
QString MatchPathNoCase(const QString& Path) {
  if (Path.isEmpty()) return QString();
  const QFileInfo info(Path);
  if (info.exists()) return Path;
  QString trimmed = Path;
  while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  const QString name = trimmed.mid(slash + 1);
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QString();
  // left(0) would be empty and read as not found, so the root is named outright.
  const QString parent = slash == 0 ? QStringLiteral("/") : MatchPathNoCase(trimmed.left(slash));
  if (parent.isEmpty() || !QFileInfo(parent).isDir()) return QString();
  const QStringList entries =
      QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  const QString folder = parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/');
  // The last name may be right although Path was not found, when a folder above it was misspelt.
  if (entries.contains(name)) return folder + name;
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + entry;
  return QString();
}
