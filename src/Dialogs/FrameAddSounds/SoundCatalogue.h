// The catalogue of the shipped sound effects: the categories (base ones, then every add-on pack's),
// the sounds of each, their display names, the categories' icons and the "new" markers, read from
// the sounds folder ("CtgSoundNames.dat", "SoundNames.dat", "SoundPresetsCtg.dat", "Base/*.mp3",
// "*.png", "NewSounds.dat", "NewSoundCtg.dat" and "ADDITIONS/<pack>/Info/") and the user's
// "NewSounds/" folder. Catalogue values name files with "\"; they are opened with "/".
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/ActionsCheckNew.h"

// One sound of a filled category.
struct TSoundItem {
  QString TopText;     // the path below the sounds folder as the catalogue stores it, with extension
  QString BottomText;  // the name key
  QString Name;        // the display name
};

class TSoundCatalogue {
public:
  // Reads everything. VersionText is the program's version (the markers' window and the version
  // line given to add-on marker files). Missing or damaged files are skipped.
  void Load(const QString& SoundsFolder, const QString& UserDataFolder, const QString& VersionText);

  // The category list's entries (keys; a pack's are "ADDITIONS\" + key), and per entry its row of
  // sound paths and its icon file ("" when none). Rows and icons match the entries by position.
  QStringList Categories;
  std::vector<QStringList> Presets;
  QStringList Icons;
  // The number of base categories; pack categories follow.
  int32_t InternalCtg = 0;

  QString CategoryName(const QString& Key) const;
  QString SoundName(const QString& NameKey) const;
  bool IsNewCtg(const QString& Key) const;
  bool IsNewSound(const QString& TopText) const;

  // The sounds of the entry Row ("all": every base sound and every pack row), sorted: new ones first,
  // then by the first row that lists them, then by name in natural order. A sound listed twice shows
  // twice; sounds whose file is missing or unsafe are left out.
  std::vector<TSoundItem> Fill(int32_t Row) const;
  // The file of a top text below the sounds folder; "" for a path with "..", an absolute one, or
  // one whose real place (links followed) lies outside the sounds folder.
  QString FileOf(const QString& TopText) const;
  // The usage value of a sound: its folder part (left out when exactly "base\") and its file name
  // without extension.
  static QString UsageValue(const QString& TopText);
  // The number of ".mp3" files of the base folder.
  int32_t BaseSoundCount() const;

  std::unique_ptr<TActionsNewSounds> NewSounds;
  std::unique_ptr<TActionsNewCtgSounds> NewCtgSounds;

private:
  void ReadNames();
  void ReadCategories();
  void ReadPresets();
  void ReadIcons();
  void ScanNewMarkers();
  QStringList Packs() const;

  QString FFolder;      // the sounds folder, ending with "/"
  QString FUserFolder;  // the user's data folder, ending with "/"
  QString FVersion;
  QStringList FSoundNames;     // "key=name", looked up without regard to case
  QStringList FCategoryNames;  // "key=name"
  QHash<QString, QString> FSoundNameOf;     // lower-cased key -> the first name stored for it
  QHash<QString, QString> FCategoryNameOf;  // likewise
  QString FRealRoot;                        // the sounds folder with links resolved, ending with "/"
  mutable QHash<QString, QString> FRealFolders;  // a folder -> its place with links resolved
};
