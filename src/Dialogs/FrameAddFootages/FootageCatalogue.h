// The catalogue of the stock-footage library: its categories (the program's names file, then the
// categories of every add-on pack below "ADDITIONS/"), the preview pictures each lists, the packs'
// icons and the "new" markers of footage and categories, read from the program's footage folder
// ("CtgFtgNames.dat", "FootagesCtg.dat", "BASE/", "ADDITIONS/<pack>/Info/") and the user's
// "NewFootages/" folder.
//
// A footage item is named by its preview picture's path without extension: a built-in item by its
// bare name (its picture lies in the user's footage folder), a pack item by its path below the
// program's footage folder. Names use "/" (a stored "\" is read as "/"). The footage file of an
// item is its preview picture with the extension ".tsrclip"; an item whose file is missing is still
// on the footage server.
//
// Everything read from a catalogue file stays inside the folder it belongs to: an entry with a ".."
// part, an absolute one or one whose real place (links followed) lies outside the program's footage
// folder is dropped, so nothing is read or written elsewhere.
#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/ActionsCheckNew.h"

// One item of a filled grid.
struct TFootageItem {
  QString Name;     // the item name
  QString Preview;  // the preview picture's path
};

class TFootageCatalogue {
public:
  // The design's categories, used when the program has no names file.
  static const QStringList DesignCategories;

  // Reads everything. ProgramFolder is the program's "Templates/FOOTAGES/", UserFolder the user's
  // footage folder (".../Templates/FOOTAGE/BASE/"), UserDataFolder the user's data folder (its
  // "NewFootages/" adds markers), VersionText the program's version.
  void Load(const QString& ProgramFolder, const QString& UserFolder, const QString& UserDataFolder,
            const QString& VersionText);

  // The category list's texts: 0 is the "All" view, 1 .. InternalCtg - 1 built-in categories, from
  // InternalCtg on "ADDITIONS\" + a pack's category key. Lists holds each category's entries: for a
  // built-in category picture file names in the user's footage folder, for a pack category picture
  // paths below the program's footage folder ("/" separated).
  QStringList Categories;
  int32_t InternalCtg = 0;
  std::vector<QStringList> Lists;
  // Per category, the icon file of its pack ("" for none and for built-in categories).
  QStringList Icons;

  // The name a category row shows: a pack category's associated name when it has one, else its text.
  QString DisplayName(int32_t Row) const;
  bool IsNewCtg(int32_t Row) const;
  bool IsNewFootage(const QString& ItemName) const;

  // The items of one category in list order (Row 0: nothing; use All).
  std::vector<TFootageItem> CategoryItems(int32_t Row) const;
  // The "All" view: every picture of the user's footage folder, then every pack category's items,
  // ordered by the first (category, position) that lists each picture, the others after them in
  // natural order of their names.
  std::vector<TFootageItem> AllItems() const;

  // Item resolution. The folder of an item name: the user's footage folder for a bare name, the
  // program's footage folder + its folder part otherwise; "" for an absolute or unsafe name.
  QString ItemFolder(const QString& ItemName) const;
  // The first picture of the folder (in name order) whose name without extension is exactly the
  // item name's file name; "" when none.
  QString FindFootagePreview(const QString& ItemName, const QString& Folder = QString()) const;
  // The footage file of an item: its preview picture with the extension ".tsrclip"; "" when the
  // item has no preview picture.
  QString FootageFile(const QString& ItemName) const;
  // The first (category, position) listing the picture name (an entry of Lists, exactly); (number
  // of categories, 0) when none does.
  QPair<int32_t, int32_t> FootageOrder(const QString& PictureName) const;

  // Folder listings are kept once read; a fill that may follow new files forgets them.
  void ForgetListings();

  const QString& ProgramFolder() const { return FProgram; }
  const QString& UserFolder() const { return FUser; }

  std::unique_ptr<TActionsNewFootages> NewFootages;
  std::unique_ptr<TActionsNewCtgFootages> NewCtgFootages;

private:
  void ReadCategories();
  void ReadLists();
  QStringList Packs() const;
  // A stored entry as a safe path below the program's footage folder, "" when unsafe.
  QString SafeProgramEntry(const QString& Stored) const;
  // The pictures of a folder by name without extension (the first in name order), listed once.
  const QHash<QString, QString>& FolderPictures(const QString& Folder) const;

  QString FProgram;     // ends with "/"
  QString FUser;        // ends with "/"
  QString FUserData;    // ends with "/", or ""
  QString FRealProgram; // FProgram with links resolved, ends with "/"
  QString FVersion;
  QHash<QString, QString> FAssociate;  // a pack category's text -> its displayed name
  QHash<QString, QPair<int32_t, int32_t>> FOrder;
  mutable QHash<QString, QHash<QString, QString>> FFolderPictures;
};
