/*
 * Reads the footage categories and their pictures from list files in the program's footage folder
 * and its packs, then answers lookups by row or by item name. Load must set the folders first,
 * then run ReadCategories, which fixes the row numbers, and then ReadLists, which fills Lists by
 * the same rows. Rows below InternalCtg are built in and resolve to the user's folder; the rows
 * from there on belong to packs and resolve to the program folder. Folder listings are cached on
 * first use until Load or ForgetListings drops them.
 */
#include "Dialogs/FrameAddFootages/FootageCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "foundation/Consts.h"
#include "foundation/NaturalSort.h"
#include "platform/base/IniFile.h"
#include "plx/PlxUtils.h"

namespace {

const QString FcRussian = QStringLiteral("russian");
// Marks a pack's category in Categories and in the keys of FAssociate. It is a text prefix, not a
// path: the disk is read through "ADDITIONS/".
const QString FcAdditions = QStringLiteral("ADDITIONS\\");

// An empty folder stays empty; with a slash added it would turn into the root of the disk.
QString FcWithSlash(const QString& Folder) {
  if (Folder.isEmpty()) return Folder;
  return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

QString FcSlashed(QString Path) { return Path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

// The keys of a file's language section, in file order.
std::vector<TIniKey> FcLanguageKeys(const QString& FileName) {
  // An unreadable file and a file without the section both give an empty list, which
  // ReadCategories takes as the sign to try plain lines.
  TIniSections Sections;
  if (!ReadIniFile(FileName, Sections)) return {};
  const TIniSection* S = FindIniSection(Sections, FcRussian);
  return S ? S->Keys : std::vector<TIniKey>{};
}

// The folder part of a "/" path (with its "/"), and its file name without extension.
QString FcFolderPart(const QString& Path) { return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1); }
// Only the last extension goes, so "a.b.jpg" gives "a.b". A name whose only dot comes first, such
// as ".jpg", is kept whole.
QString FcBaseNamePart(const QString& Path) {
  const QString Name = Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  return Dot > 0 ? Name.left(Dot) : Name;
}

}  // namespace

// Used when there is no names file. FootagesCtg.dat refers to categories by their position, so a
// change of order here would move footages to other categories.
const QStringList TFootageCatalogue::DesignCategories{QStringLiteral("Все"),        QStringLiteral("Фоновые"),
                                                      QStringLiteral("Природа"),    QStringLiteral("Кино "),
                                                      QStringLiteral("Праздники "), QStringLiteral("Детские ")};

void TFootageCatalogue::Load(const QString& ProgramFolder, const QString& UserFolder, const QString& UserDataFolder,
                             const QString& VersionText) {
  FProgram = FcWithSlash(ProgramFolder);
  FUser = FcWithSlash(UserFolder);
  FUserData = FcWithSlash(UserDataFolder);
  FVersion = VersionText;
  // The canonical path is empty when the folder does not exist, and SafeProgramEntry and
  // ItemFolder then refuse every program entry. The closing slash matters to their prefix tests:
  // without it a neighbour such as "FootageOld" would pass as being inside "Footage".
  const QString Real = QFileInfo(FProgram).canonicalFilePath();
  FRealProgram = Real.isEmpty() ? QString() : FcWithSlash(Real);
  FFolderPictures.clear();
  // Both lists are made anew, so nothing read by an earlier Load stays in them.
  NewCtgFootages = std::make_unique<TActionsNewCtgFootages>(VersionText);
  NewFootages = std::make_unique<TActionsNewFootages>(VersionText);
  // The shipped lists lie beside the footage folder, in the program's "Templates/".
  const QString Templates = FcWithSlash(QDir::cleanPath(FProgram + QStringLiteral("..")));
  NewCtgFootages->LoadNewCtgFootagesFromFile(Templates + QStringLiteral("NewFootageCtg.dat"), true);
  NewFootages->LoadNewFootagesFromFile(Templates + QStringLiteral("NewFootages.dat"), true);
  ReadCategories();
  if (!FUserData.isEmpty())
    LoadNewMarkerFolder(FUserData + QStringLiteral("NewFootages"), FVersion, QStringLiteral("NewFootages"),
                        QStringLiteral("NewCtgFootages"), [this](const QString& File, bool Category) {
                          if (Category)
                            NewCtgFootages->LoadNewCtgFootagesFromFile(File, false);
                          else
                            NewFootages->LoadNewFootagesFromFile(File, false);
                        });
  // Comes last because it sizes Lists by the number of categories and starts the packs at
  // InternalCtg.
  ReadLists();
}

// The order of the packs decides their row numbers. ReadCategories and ReadLists each walk this
// list and rely on getting the same sequence, so the sort must not depend on the order the disk
// reports.
QStringList TFootageCatalogue::Packs() const {
  QStringList Names = QDir(FProgram + QStringLiteral("ADDITIONS")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  std::sort(Names.begin(), Names.end(), [](const QString& A, const QString& B) { return NaturalCompareText(A, B) < 0; });
  // Opened by the name as listed, so a pack named with capitals is found on a case-sensitive disk.
  for (QString& N : Names) N = FProgram + QStringLiteral("ADDITIONS/") + N + QLatin1Char('/');
  return Names;
}

void TFootageCatalogue::ReadCategories() {
  FAssociate.clear();
  const QString NamesFile = FProgram + QStringLiteral("CtgFtgNames.dat");
  if (QFileInfo(NamesFile).isFile()) {
    Categories.clear();
    const std::vector<TIniKey> Keys = FcLanguageKeys(NamesFile);
    // The shown name is the key's value; the key itself just has to be non-blank.
    for (const TIniKey& K : Keys)
      if (!K.Name.trimmed().isEmpty()) Categories << K.Value;
    if (Keys.empty()) {
      // A names file without its section: one category per line, as it stands.
      QFile F(NamesFile);
      if (F.open(QIODevice::ReadOnly))
        for (QString Line : QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'))) {
          if (Line.endsWith(QLatin1Char('\r'))) Line.chop(1);
          // A byte order mark left in place would become part of the first category's name.
          if (Line.startsWith(QChar(0xFEFF))) Line.remove(0, 1);
          if (!Line.trimmed().isEmpty()) Categories << Line;
        }
    }
  } else {
    Categories = DesignCategories;
  }
  // Taken before the packs are appended, this count is the border between the two kinds of rows.
  // With the six default categories the first pack category is row 6.
  InternalCtg = int32_t(Categories.size());
  Icons = QStringList();
  // Built-in rows get an empty icon so that Icons keeps one entry per category.
  for (int32_t i = 0; i < InternalCtg; ++i) Icons << QString();
  for (const QString& Pack : Packs()) {
    const std::vector<TIniKey> Keys = FcLanguageKeys(Pack + QStringLiteral("Info/CtgFtgNames.dat"));
    const QString Icon = Pack + QStringLiteral("Info/Icon_ctg.png");
    // One icon serves all categories of a pack, and a link is not accepted as an icon.
    const bool HasIcon = QFileInfo(Icon).isFile() && !QFileInfo(Icon).isSymLink();
    for (const TIniKey& K : Keys) {
      const QString Key = K.Name.trimmed();
      if (Key.isEmpty()) continue;
      Categories << FcAdditions + Key;
      Icons << (HasIcon ? Icon : QString());
      // Categories keeps the prefixed key, and the readable name goes here for DisplayName to
      // find.
      if (!K.Value.trimmed().isEmpty()) FAssociate.insert(FcAdditions + Key, K.Value.trimmed());
    }
  }
}

// Returns the entry relative to the program folder, or an empty string when it is refused. The
// name is checked as text first, then the real location on disk, as a link can lead elsewhere
// under a harmless name.
QString TFootageCatalogue::SafeProgramEntry(const QString& Stored) const {
  const QString Rel = PlxSafeRelativeName(FcSlashed(Stored.trimmed()));
  if (Rel.isEmpty() || FRealProgram.isEmpty()) return QString();
  // A folder on the way that is a link out of the footage folder drops the entry.
  const QFileInfo Info(FProgram + Rel);
  // A folder that does not exist has no canonical path, so its entries are dropped too.
  const QString Folder = QFileInfo(Info.path()).canonicalFilePath();
  if (Folder.isEmpty() || !FcWithSlash(Folder).startsWith(FRealProgram)) return QString();
  // The folder test above does not cover the file itself, which may be a link of its own. A link
  // without a target is refused as well.
  if (Info.isSymLink()) {
    const QString Target = Info.canonicalFilePath();
    if (Target.isEmpty() || !Target.startsWith(FRealProgram)) return QString();
  }
  return Rel;
}

void TFootageCatalogue::ReadLists() {
  // Gives each category row a list, if an empty one, and discards the lists of an earlier load.
  Lists.assign(size_t(Categories.size()), QStringList());
  FOrder.clear();
  const int32_t Count = int32_t(Categories.size());
  QFile Base(FProgram + QStringLiteral("FootagesCtg.dat"));
  if (Count > 0 && Base.open(QIODevice::ReadOnly)) {
    const QString BaseFolder = FProgram + QStringLiteral("BASE/");
    for (QString Line : QString::fromUtf8(Base.readAll()).split(QLatin1Char('\n'))) {
      Line = Line.trimmed();
      if (Line.startsWith(QChar(0xFEFF))) Line = Line.mid(1).trimmed();
      // Splitting at the first blank keeps later blanks in the name: "3 Sea View.JPG" becomes row
      // 3 and "sea view.jpg". A line without a blank is skipped.
      const qsizetype Blank = Line.indexOf(QLatin1Char(' '));
      if (Blank <= 0) continue;
      bool Number = false;
      const int32_t Index = Line.left(Blank).toInt(&Number);
      const QString Name = Line.mid(Blank + 1).trimmed().toLower();
      if (!Number || Name.isEmpty() || Index < 0 || Index >= Count) continue;
      // A built-in entry is a bare file name of the shipped folder.
      if (Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) || Name == QStringLiteral("..")) continue;
      if (!QFileInfo(BaseFolder + Name).isFile()) continue;
      Lists[size_t(Index)] << Name;
    }
  }
  // Sections are matched to pack rows by position; their names are not read. With InternalCtg at
  // 6, a first pack with two sections fills rows 6 and 7 and the next pack begins at 8, so a pack
  // needs as many sections as it has named categories.
  int32_t Running = InternalCtg;
  for (const QString& Pack : Packs()) {
    TIniSections Sections;
    if (!ReadIniFile(Pack + QStringLiteral("Info/FootagesCtg.dat"), Sections)) continue;
    for (const TIniSection& S : Sections) {
      // Surplus sections are ignored, which keeps Running inside Lists.
      if (Running >= Count) break;
      QStringList& List = Lists[size_t(Running)];
      List.clear();
      for (const TIniKey& K : S.Keys) {
        if (K.Name.trimmed().isEmpty() || K.Value.trimmed().isEmpty()) continue;
        const QString Entry = SafeProgramEntry(K.Value);
        if (!Entry.isEmpty()) List << Entry;
      }
      ++Running;
    }
  }
  // The first place found wins: a footage listed in rows 1 and 4 is ordered by row 1.
  for (int32_t c = 0; c < Count; ++c)
    for (int32_t p = 0; p < int32_t(Lists[size_t(c)].size()); ++p)
      if (!FOrder.contains(Lists[size_t(c)][p])) FOrder.insert(Lists[size_t(c)][p], {c, p});
}

// A pack row without a readable name falls back to its stored text, prefix included. A row out of
// range gives an empty string.
QString TFootageCatalogue::DisplayName(int32_t Row) const {
  if (Row < 0 || Row >= Categories.size()) return QString();
  const QString& Text = Categories[Row];
  if (Row >= InternalCtg) {
    const QString Name = FAssociate.value(Text);
    if (!Name.isEmpty()) return Name;
  }
  return Text;
}

bool TFootageCatalogue::IsNewCtg(int32_t Row) const {
  if (!NewCtgFootages || Row < 0 || Row >= Categories.size()) return false;
  // A mark may hold either the readable name or the stored one, so both are tried.
  return NewCtgFootages->IsNewCtg(DisplayName(Row)) || NewCtgFootages->IsNewCtg(Categories[Row]);
}

bool TFootageCatalogue::IsNewFootage(const QString& ItemName) const {
  return NewFootages && NewFootages->IsNewFootage(ItemName.toLower());
}

std::vector<TFootageItem> TFootageCatalogue::CategoryItems(int32_t Row) const {
  std::vector<TFootageItem> Items;
  if (Row < 0 || size_t(Row) >= Lists.size()) return Items;
  const QString& Base = Row < InternalCtg ? FUser : FProgram;
  // The item name keeps the folder but loses the extension: "ADDITIONS/Sea/wave.jpg" is named
  // "ADDITIONS/Sea/wave", while the path beside it stays complete.
  for (const QString& E : Lists[size_t(Row)]) Items.push_back({FcFolderPart(E) + FcBaseNamePart(E), Base + E});
  return Items;
}

std::vector<TFootageItem> TFootageCatalogue::AllItems() const {
  std::vector<TFootageItem> Items;
  if (!FUser.isEmpty()) {
    // The user's pictures are taken from the disk and not from Lists, so those in no category are
    // included.
    const QStringList Files = QDir(FUser).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& F : Files)
      if (IsPictureFile(F)) Items.push_back({FcBaseNamePart(F), FUser + F});
  }
  for (int32_t R = InternalCtg; R < int32_t(Lists.size()); ++R) {
    std::vector<TFootageItem> Pack = CategoryItems(R);
    Items.insert(Items.end(), Pack.begin(), Pack.end());
  }
  // The sort keys are worked out once per item, not at each comparison; Index leads back to the
  // item.
  struct TKeyed {
    QPair<int32_t, int32_t> Order;
    QString Picture;
    size_t Index;
  };
  std::vector<TKeyed> Keys;
  Keys.reserve(Items.size());
  for (size_t i = 0; i < Items.size(); ++i) {
    // FOrder is keyed by file names, and the item name has lost its extension, so one is put back
    // for the lookup.
    const QString Picture = Items[i].Name + QStringLiteral(".jpg");
    Keys.push_back({FootageOrder(Picture), Picture, i});
  }
  // Sorts by category, then by position in it, then by name. Full ties keep their earlier order,
  // with the user's pictures ahead of the packs'.
  std::stable_sort(Keys.begin(), Keys.end(), [](const TKeyed& A, const TKeyed& B) {
    if (A.Order != B.Order) return A.Order < B.Order;
    return NaturalCompareText(A.Picture, B.Picture) < 0;
  });
  std::vector<TFootageItem> Sorted;
  Sorted.reserve(Items.size());
  for (const TKeyed& K : Keys) Sorted.push_back(Items[K.Index]);
  return Sorted;
}

QPair<int32_t, int32_t> TFootageCatalogue::FootageOrder(const QString& PictureName) const {
  const auto It = FOrder.constFind(PictureName);
  // An unlisted picture gets a row one past the last, {6, 0} for six categories, so it sorts
  // behind all listed ones.
  return It == FOrder.constEnd() ? QPair<int32_t, int32_t>(int32_t(Categories.size()), 0) : It.value();
}

// A bare name belongs to the user's folder, and a name with a folder part is looked for under the
// program folder. An empty result means the name was refused or its folder does not exist.
QString TFootageCatalogue::ItemFolder(const QString& ItemName) const {
  const QString Name = FcSlashed(ItemName);
  const QString Folder = FcFolderPart(Name);
  if (Folder.isEmpty()) return FUser;
  // An absolute item name (a drive, a root) is refused, as is one leading out of the folder.
  if (Folder.contains(QLatin1Char(':')) || Folder.startsWith(QLatin1Char('/'))) return QString();
  const QString Rel = PlxSafeRelativeName(Folder.left(Folder.size() - 1));
  if (Rel.isEmpty() || FRealProgram.isEmpty()) return QString();
  const QString Real = QFileInfo(FProgram + Rel).canonicalFilePath();
  if (Real.isEmpty() || !FcWithSlash(Real).startsWith(FRealProgram)) return QString();
  // The path is returned unresolved, beginning with FProgram, because FolderPictures recognises
  // program folders by that prefix.
  return FProgram + Rel + QLatin1Char('/');
}

// Folder must end with a slash, as file names are appended to it directly. The returned reference
// points into the cache and should not be kept across another lookup or a clear.
const QHash<QString, QString>& TFootageCatalogue::FolderPictures(const QString& Folder) const {
  auto It = FFolderPictures.find(Folder);
  if (It != FFolderPictures.end()) return It.value();
  QHash<QString, QString> Pictures;
  const bool InProgram = Folder.startsWith(FProgram);
  for (const QFileInfo& Info : QDir(Folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
    if (!IsPictureFile(Info.fileName())) continue;
    // A picture that is a link out of the program's footage folder is not read.
    if (InProgram && Info.isSymLink() && !Info.canonicalFilePath().startsWith(FRealProgram)) continue;
    const QString Base = FcBaseNamePart(Info.fileName());
    // When pictures share a base name the first in name order is kept, so "sea.jpg" wins over
    // "sea.png".
    if (!Pictures.contains(Base)) Pictures.insert(Base, Folder + Info.fileName());
  }
  // An empty listing is cached as well, so pictures added later stay unseen until the cache is
  // cleared.
  return FFolderPictures.insert(Folder, Pictures).value();
}

// Without a Folder the item's own name decides where to look. The last part of the name is matched
// exactly, including its case.
QString TFootageCatalogue::FindFootagePreview(const QString& ItemName, const QString& Folder) const {
  const QString Dir = Folder.isEmpty() ? ItemFolder(ItemName) : FcWithSlash(Folder);
  if (Dir.isEmpty()) return QString();
  const QString Name = FcSlashed(ItemName);
  return FolderPictures(Dir).value(Name.mid(Name.lastIndexOf(QLatin1Char('/')) + 1));
}

QString TFootageCatalogue::FootageFile(const QString& ItemName) const {
  const QString Preview = FindFootagePreview(ItemName);
  if (Preview.isEmpty()) return QString();
  const qsizetype Dot = Preview.lastIndexOf(QLatin1Char('.'));
  // The dot counts only after the last slash, so "v1.2/wave" is not cut inside the folder name.
  // "wave.jpg" becomes "wave.tsrclip", and whether that file exists is left to the caller.
  return (Dot > Preview.lastIndexOf(QLatin1Char('/')) ? Preview.left(Dot) : Preview) + QStringLiteral(".tsrclip");
}

// Needed after files in a listed folder change, since lookups otherwise keep answering from the
// old listing.
void TFootageCatalogue::ForgetListings() { FFolderPictures.clear(); }
