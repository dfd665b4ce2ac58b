/*
 * Builds the category list, names, presets and icons of a sound library from its .dat files and
 * from the packs under ADDITIONS, then answers queries from them. Load runs the readers in a fixed
 * order and must come before the queries. Categories, Presets and Icons share one row number: rows
 * below InternalCtg come from the base lists, and the packs' rows follow in the order of Packs.
 * Fill turns a row into sounds, passing each stored path through FileOf, which maps it to a disk
 * file inside the sounds folder, and sorts the result.
 */
#include "Dialogs/FrameAddSounds/SoundCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <algorithm>

#include "foundation/NaturalSort.h"
#include "foundation/Consts.h"
#include "platform/base/IniFile.h"

namespace {

const QString Russian = QStringLiteral("russian");
const QString Additions = QStringLiteral("ADDITIONS\\");

QString WithSlash(const QString& Folder) {
  return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

// The keys with values of a file's language section, in file order.
std::vector<TIniKey> LanguageKeys(const QString& FileName) {
  // An unreadable file and a file without the section both give an empty list, so callers cannot
  // tell them apart. The keys are copied out because S points into the local Sections.
  TIniSections Sections;
  if (!ReadIniFile(FileName, Sections)) return {};
  const TIniSection* S = FindIniSection(Sections, Russian);
  return S ? S->Keys : std::vector<TIniKey>{};
}

// The name part of a stored path: after its last backslash, without extension.
QString StoredBaseName(const QString& Path) {
  // Without a backslash lastIndexOf gives -1, so the name starts at 0 and the whole path is used.
  const QString Name = Path.mid(Path.lastIndexOf(QLatin1Char('\\')) + 1);
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  // Only the last extension goes: "Base\rain.v2.mp3" gives "rain.v2". A name whose only dot is its
  // first character stays whole.
  return Dot > 0 ? Name.left(Dot) : Name;
}

QString StoredFolder(const QString& Path) { return Path.left(Path.lastIndexOf(QLatin1Char('\\')) + 1); }

// Looks at the name alone, so a dot in a folder does not count: "v1.2\rain" has no extension,
// while "rain.v2" has one.
bool HasExtension(const QString& Path) {
  const QString Name = Path.mid(Path.lastIndexOf(QLatin1Char('\\')) + 1);
  return Name.lastIndexOf(QLatin1Char('.')) > 0;
}

// The pairs "key=name" by lower-cased key; the first of a key counts.
QHash<QString, QString> NameIndex(const QStringList& Pairs) {
  QHash<QString, QString> Index;
  for (const QString& P : Pairs) {
    // Splits at the first "=", so "a=b=c" maps "a" to "b=c". Pairs without "=" or with an empty
    // key are dropped.
    const qsizetype Eq = P.indexOf(QLatin1Char('='));
    if (Eq <= 0) continue;
    const QString Key = P.left(Eq).toLower();
    if (!Index.contains(Key)) Index.insert(Key, P.mid(Eq + 1));
  }
  return Index;
}

}  // namespace

void TSoundCatalogue::Load(const QString& SoundsFolder, const QString& UserDataFolder, const QString& VersionText) {
  FFolder = WithSlash(SoundsFolder);
  // An empty folder stays empty, since WithSlash would turn it into "/" and ScanNewMarkers tests
  // for emptiness.
  FUserFolder = UserDataFolder.isEmpty() ? QString() : WithSlash(UserDataFolder);
  FVersion = VersionText;
  const QString Real = QFileInfo(FFolder).canonicalFilePath();
  // Stays empty when the folder does not exist, and FileOf then refuses every path. The closing
  // slash keeps a sibling from passing the prefix test: "/a/SoundsOld/x.mp3" does not start with
  // "/a/Sounds/".
  FRealRoot = Real.isEmpty() ? QString() : WithSlash(Real);
  // The resolved folders belong to the previous root and are kept only until the next Load.
  FRealFolders.clear();
  NewCtgSounds = std::make_unique<TActionsNewCtgSounds>(VersionText);
  NewCtgSounds->LoadNewCtgSoundsFromFile(FFolder + QStringLiteral("NewSoundCtg.dat"), true);
  NewSounds = std::make_unique<TActionsNewSounds>(VersionText);
  NewSounds->LoadNewSoundsFromFile(FFolder + QStringLiteral("NewSounds.dat"), true);
  ReadNames();
  // Needs both marker objects created above, as its callback dereferences them.
  ScanNewMarkers();
  // Must precede the category name index, ReadPresets and ReadIcons, which use FCategoryNames,
  // Categories and InternalCtg.
  ReadCategories();
  FSoundNameOf = NameIndex(FSoundNames);
  FCategoryNameOf = NameIndex(FCategoryNames);
  ReadPresets();
  ReadIcons();
}

// The sorted order matters beyond display: categories, presets and icons each walk this list
// separately, and their rows match only while the order is the same.
QStringList TSoundCatalogue::Packs() const {
  QStringList Names = QDir(FFolder + QStringLiteral("ADDITIONS")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  std::sort(Names.begin(), Names.end(), [](const QString& A, const QString& B) { return NaturalCompareText(A, B) < 0; });
  // The folder's name as listed: a pack named with capitals is found on a case-sensitive disk.
  for (QString& N : Names) N = FFolder + QStringLiteral("ADDITIONS/") + N + QStringLiteral("/Info/");
  return Names;
}

void TSoundCatalogue::ReadNames() {
  FSoundNames.clear();
  const QString File = FFolder + QStringLiteral("SoundNames.dat");
  if (QFileInfo(File).isFile()) {
    const std::vector<TIniKey> Keys = LanguageKeys(File);
    if (!Keys.empty()) {
      for (const TIniKey& K : Keys)
        if (!K.Value.isEmpty()) FSoundNames << K.Name + QLatin1Char('=') + K.Value;
    } else {
      // A list without the section: lines of "key=name" in UTF-8.
      QFile F(File);
      if (F.open(QIODevice::ReadOnly))
        for (const QString& Line : QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'))) {
          const QString L = Line.trimmed();
          if (L.indexOf(QLatin1Char('=')) > 0) FSoundNames << L;
        }
    }
  }
  // The prefix makes these keys equal to the ones Fill builds for pack sounds, such as
  // "ADDITIONS\Pack\boom" for "ADDITIONS\Pack\boom.mp3". Base names come first and so win in
  // NameIndex.
  for (const QString& Info : Packs())
    for (const TIniKey& K : LanguageKeys(Info + QStringLiteral("SoundNames.dat")))
      if (!K.Value.isEmpty()) FSoundNames << Additions + K.Name + QLatin1Char('=') + K.Value;
}

void TSoundCatalogue::ReadCategories() {
  Categories.clear();
  FCategoryNames.clear();
  for (const TIniKey& K : LanguageKeys(FFolder + QStringLiteral("CtgSoundNames.dat"))) {
    // A key without a value still takes a row; CategoryName then shows the key itself.
    Categories << K.Name;
    if (!K.Value.isEmpty()) FCategoryNames << K.Name + QLatin1Char('=') + K.Value;
  }
  // Taken before any pack is added, so it is both the count of base rows and the first pack row.
  InternalCtg = int32_t(Categories.size());
  for (const QString& Info : Packs())
    for (const TIniKey& K : LanguageKeys(Info + QStringLiteral("SoundsCtgName.dat"))) {
      Categories << Additions + K.Name;
      if (!K.Value.isEmpty()) FCategoryNames << Additions + K.Name + QLatin1Char('=') + K.Value;
    }
}

void TSoundCatalogue::ReadPresets() {
  // Every row gets a list, if only an empty one, so Fill can index Presets by any valid category
  // row.
  Presets.assign(size_t(Categories.size()), QStringList());
  if (Categories.isEmpty()) return;
  auto Values = [](const TIniSection& S) {
    QStringList L;
    for (const TIniKey& K : S.Keys)
      if (!K.Value.isEmpty()) L << K.Value;
    return L;
  };
  // Base sections are matched by category key, so their order in the file is free. Pack sections
  // are matched by position.
  TIniSections Base;
  if (ReadIniFile(FFolder + QStringLiteral("SoundPresetsCtg.dat"), Base))
    for (int32_t i = 0; i < InternalCtg; ++i)
      if (const TIniSection* S = FindIniSection(Base, Categories[i])) Presets[size_t(i)] = Values(*S);
  // Each pack fills the rows of its own categories; sections beyond them are dropped, so no later
  // pack's row shifts.
  int32_t Row = InternalCtg;
  for (const QString& Info : Packs()) {
    const int32_t Own = int32_t(LanguageKeys(Info + QStringLiteral("SoundsCtgName.dat")).size());
    TIniSections Pack;
    if (ReadIniFile(Info + QStringLiteral("SoundPresetsCtg.dat"), Pack))
      for (int32_t s = 0; s < Own && s < int32_t(Pack.size()); ++s) Presets[size_t(Row + s)] = Values(Pack[size_t(s)]);
    // Advances by the pack's category count even when its presets could not be read. With 10 base
    // rows and packs of 2 and 3 categories, the packs own rows 10-11 and 12-14.
    Row += Own;
  }
}

void TSoundCatalogue::ReadIcons() {
  Icons.clear();
  QStringList Base = QDir(FFolder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  // Base icons are paired with rows by their place in the name order, so this picture would shift
  // the icons after it.
  Base.removeAll(QStringLiteral("WavePreview.png"));
  // Rows beyond the last icon get an empty string: 3 icons for 5 categories leave rows 3 and 4
  // empty.
  for (int32_t i = 0; i < InternalCtg; ++i) Icons << (i < Base.size() ? FFolder + Base[i] : QString());
  // A pack's icon serves each of its categories.
  for (const QString& Info : Packs()) {
    const int32_t Own = int32_t(LanguageKeys(Info + QStringLiteral("SoundsCtgName.dat")).size());
    const QString Icon = Info + QStringLiteral("Icon_ctg.png");
    for (int32_t i = 0; i < Own; ++i) Icons << (QFileInfo(Icon).isFile() ? Icon : QString());
  }
}

void TSoundCatalogue::ScanNewMarkers() {
  if (FUserFolder.isEmpty()) return;
  LoadNewMarkerFolder(FUserFolder + QStringLiteral("NewSounds"), FVersion, QStringLiteral("NewSounds"),
                      QStringLiteral("NewCtgSounds"), [this](const QString& File, bool Category) {
                        if (Category)
                          NewCtgSounds->LoadNewCtgSoundsFromFile(File, false);
                        else
                          NewSounds->LoadNewSoundsFromFile(File, false);
                      });
}

QString TSoundCatalogue::CategoryName(const QString& Key) const {
  const QString N = FCategoryNameOf.value(Key.toLower());
  return N.isEmpty() ? Key : N;
}

QString TSoundCatalogue::SoundName(const QString& NameKey) const {
  const QString N = FSoundNameOf.value(NameKey.toLower());
  return N.isEmpty() ? NameKey : N;
}

bool TSoundCatalogue::IsNewCtg(const QString& Key) const {
  // A marker may hold either the category's key or its display name. The pointer is null until
  // Load has run.
  return NewCtgSounds && (NewCtgSounds->IsNewCtg(Key) || NewCtgSounds->IsNewCtg(CategoryName(Key)));
}

bool TSoundCatalogue::IsNewSound(const QString& TopText) const { return NewSounds && NewSounds->IsNewSounds(TopText); }

QString TSoundCatalogue::FileOf(const QString& TopText) const {
  if (TopText.isEmpty() || FFolder.isEmpty()) return QString();
  QString Rel = TopText;
  Rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Refuses absolute paths, drive letters and ".." as a whole path part; a name such as "a..b.mp3"
  // passes.
  if (Rel.startsWith(QLatin1Char('/')) || Rel.contains(QLatin1Char(':')) || Rel.split(QLatin1Char('/')).contains(QStringLiteral("..")))
    return QString();
  const QFileInfo Info(FFolder + Rel);
  if (!Info.isFile()) return QString();
  // A link leading out of the sounds folder is refused.
  // Each folder is resolved once; a file that is a link itself is resolved on its own.
  auto Folder = FRealFolders.constFind(Info.path());
  // Fills the cache even though the method is const, so a grid of sounds from one folder resolves
  // that folder once.
  if (Folder == FRealFolders.constEnd()) Folder = FRealFolders.insert(Info.path(), QFileInfo(Info.path()).canonicalFilePath());
  const QString Real = Info.isSymLink() ? Info.canonicalFilePath() : Folder.value() + QLatin1Char('/') + Info.fileName();
  if (Folder.value().isEmpty() || Real.isEmpty() || FRealRoot.isEmpty() || !Real.startsWith(FRealRoot)) return QString();
  // The path returned is the one under FFolder, not the resolved one, which serves only for the
  // check.
  return FFolder + Rel;
}

QString TSoundCatalogue::UsageValue(const QString& TopText) {
  QString Folder = StoredFolder(TopText);
  if (Folder == QStringLiteral("base\\")) Folder.clear();
  return Folder + StoredBaseName(TopText);
}

int32_t TSoundCatalogue::BaseSoundCount() const {
  if (FFolder.isEmpty()) return 0;
  return int32_t(QDir(FFolder + QStringLiteral("Base")).entryList({QStringLiteral("*.mp3")}, QDir::Files).size());
}

std::vector<TSoundItem> TSoundCatalogue::Fill(int32_t Row) const {
  std::vector<TSoundItem> Items;
  if (Row < 0 || Row >= int32_t(Categories.size())) return Items;
  auto AddRow = [&](int32_t R) {
    // Path is a copy, because the extension added below must not reach Presets.
    for (QString Path : Presets[size_t(R)]) {
      if (!HasExtension(Path)) Path += QStringLiteral(".mp3");
      if (FileOf(Path).isEmpty()) continue;
      // Base sounds are named by file name alone, pack sounds with their folder, matching the keys
      // ReadNames stores.
      const QString Key = R < InternalCtg ? StoredBaseName(Path) : StoredFolder(Path) + StoredBaseName(Path);
      Items.push_back({Path, Key, SoundName(Key)});
    }
  };
  // This row lists the files of the Base folder itself, so sounds in no category appear too,
  // followed by all pack rows. A sound listed in two pack rows appears twice.
  if (Categories[Row] == QStringLiteral("all")) {
    QStringList Base = QDir(FFolder + QStringLiteral("Base")).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
    for (const QString& F : Base) {
      const QString Path = QStringLiteral("Base\\") + F;
      if (FileOf(Path).isEmpty()) continue;
      const QString Key = StoredBaseName(Path);
      Items.push_back({Path, Key, SoundName(Key)});
    }
    for (int32_t R = InternalCtg; R < int32_t(Categories.size()); ++R) AddRow(R);
  } else {
    AddRow(Row);
  }
  // Each sound's category position is found once: the first row listing it.
  QHash<QString, int32_t> Position;
  // Paths are completed as in AddRow and lower-cased, so they match the TopText looked up below
  // whatever its case.
  for (int32_t R = 0; R < int32_t(Presets.size()); ++R)
    for (QString Path : Presets[size_t(R)]) {
      if (!HasExtension(Path)) Path += QStringLiteral(".mp3");
      if (!Position.contains(Path.toLower())) Position.insert(Path.toLower(), R);
    }
  struct TKeyed {
    bool New;
    int32_t Pos;
    size_t Index;
  };
  // Markers and positions are worked out once per sound rather than in each comparison. A sound in
  // no row gets -1 and sorts ahead of row 0.
  std::vector<TKeyed> Keys;
  Keys.reserve(Items.size());
  for (size_t i = 0; i < Items.size(); ++i)
    Keys.push_back({IsNewSound(Items[i].TopText), Position.value(Items[i].TopText.toLower(), -1), i});
  // New sounds lead, then the lower row, then the natural name order: a new sound of row 7
  // precedes an old one of row 0. Full ties keep their listing order.
  std::stable_sort(Keys.begin(), Keys.end(), [&](const TKeyed& A, const TKeyed& B) {
    if (A.New != B.New) return A.New;
    if (A.Pos != B.Pos) return A.Pos < B.Pos;
    return NaturalCompareText(Items[A.Index].Name, Items[B.Index].Name) < 0;
  });
  std::vector<TSoundItem> Sorted;
  Sorted.reserve(Items.size());
  for (const TKeyed& K : Keys) Sorted.push_back(Items[K.Index]);
  return Sorted;
}
