// The catalogues of the titles page: the text and title categories with their display names, the
// preset lists that put text styles and title templates into categories, and the add-on packs of
// title templates. Folders come in as arguments; nothing here touches the window.
//
// Names files (TextCtgNames.dat, TitleCtgNames.dat, a pack's Info/TitleCtgName.dat): INI, section
// "russian", one key per category in list order, its value the display name.
// Preset lists (TextPresetsCtg.dat, TitlePresetsCtg.dat): lines "<category index> <file name>"; the
// file must lie in the style (template) folder. A pack's Info/TitlePresets.dat: one name a line, all
// of the pack's one category.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One category: its key and its display name (empty when the file gives none).
struct TCatalogueCategory {
  QString Key;
  QString Name;
};

// Per category index, the lower-cased file names in it.
using TPresetLists = std::vector<QStringList>;

// The usable categories of a names file in file order: keys and names trimmed, empty keys left out.
// A missing or unreadable file gives none.
std::vector<TCatalogueCategory> ReadCatalogueNames(const QString& File);

// Reads a preset list into Rows rows. A line is trimmed; the index is the text before its first
// blank, the name the rest, trimmed and lower-cased. A line without a blank or with it first, an
// index that is no whole number or lies outside the rows, a name with a folder part, and a name
// that does not exist in Folder (letter case ignored) are skipped. A missing file leaves every row
// empty.
TPresetLists ReadPresetLists(const QString& File, const QString& Folder, int32_t Rows);

// The non-empty trimmed lines of a pack's list, unchanged.
QStringList ReadPackPresets(const QString& File);

// The pack folders below Folder, names lower-cased, in natural order; links to folders left out.
QStringList TitlePackFolders(const QString& Folder);

// Whether Lists[Index] holds Name + Ext (letter case ignored); false for an index outside the lists.
bool IsPresetInCategory(const TPresetLists& Lists, int32_t Index, const QString& Name, const QString& Ext);
// The first category holding Name + Ext, -1 when none.
int32_t PresetCategoryOf(const TPresetLists& Lists, const QString& Name, const QString& Ext);
// Whether any of Indices (those outside the lists skipped) holds Name + Ext; false for none.
bool IsPresetInCategories(const TPresetLists& Lists, const std::vector<int32_t>& Indices, const QString& Name,
                          const QString& Ext);

// Path itself when it names an entry; else the entry whose name matches, letter case ignored, in a
// folder that itself is found so (an exact match first, then the first in name order); empty when
// none. The catalogues keep their names lower-cased while the files on disk may be in any case: every
// existence test and open of a catalogue's file goes through here.
QString MatchPathNoCase(const QString& Path);

// The category of the user's own title templates, after the packs' ("Мои шаблоны"); its templates'
// browser names begin with this key and a backslash, as a pack's begin with its folder's name.
inline const QString UserTitleCategoryKey = QStringLiteral("my_templates");
inline QString UserTitleTemplatePrefix() { return UserTitleCategoryKey + QLatin1Char('\\'); }

// The category key standing for every text style.
inline const QString AllTextCategoryKey = QStringLiteral("all_text");
inline const QString AllTitleCategoryKey = QStringLiteral("all_title");
