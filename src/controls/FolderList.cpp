/*
 * Sorts files into kinds by extension, lists folders and keeps the program's private fonts.
 * ScanFolder does the listing for both ListSubfolders and LoadPrivateFonts. Fonts go through two
 * shared tables, one from path to font id and one from path to families; loading fills them and
 * unloading empties them, so a font must be added and removed through these functions to keep both
 * in step. The tables have no lock.
 */
#include "controls/FolderList.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <array>

#include "foundation/NaturalSort.h"
#include "foundation/Consts.h"
#include "platform/base/FileNames.h"
#include "platform/base/LogSink.h"
#include "platform/raster/Text32.h"

namespace {

// Entries are lower-case and carry their dot. The array size must match the number of entries: a
// larger one compiles and leaves empty strings at the end.
const std::array<QString, 24> FolderListImageExts = {
    QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".tif"),  QStringLiteral(".gif"),
    QStringLiteral(".pcx"), QStringLiteral(".bmp"),  QStringLiteral(".ico"),  QStringLiteral(".cur"),
    QStringLiteral(".png"), QStringLiteral(".dcm"),  QStringLiteral(".wmf"),  QStringLiteral(".emf"),
    QStringLiteral(".tga"), QStringLiteral(".pxm"),  QStringLiteral(".wbmp"), QStringLiteral(".jp2"),
    QStringLiteral(".j2k"), QStringLiteral(".dcx"),  QStringLiteral(".psd"),  QStringLiteral(".iev"),
    QStringLiteral(".lyr"), QStringLiteral(".all"),  QStringLiteral(".tiff"), QStringLiteral(".ani")};

const std::array<QString, 47> FolderListVideoExts = {
    QStringLiteral(".3gp"),    QStringLiteral(".asf"),  QStringLiteral(".avi"),   QStringLiteral(".avm"),
    QStringLiteral(".avs"),    QStringLiteral(".flv"),  QStringLiteral(".mkv"),   QStringLiteral(".mov"),
    QStringLiteral(".mp4"),    QStringLiteral(".mpeg"), QStringLiteral(".mpg"),   QStringLiteral(".nsv"),
    QStringLiteral(".ogm"),    QStringLiteral(".rm"),   QStringLiteral(".rmvb"),  QStringLiteral(".tp"),
    QStringLiteral(".ts"),     QStringLiteral(".vob"),  QStringLiteral(".wmv"),   QStringLiteral(".mts"),
    QStringLiteral(".m2ts"),   QStringLiteral(".vro"),  QStringLiteral(".dv"),    QStringLiteral(".f4v"),
    QStringLiteral(".3g2"),    QStringLiteral(".m2t"),  QStringLiteral(".m4v"),   QStringLiteral(".rmvbi"),
    QStringLiteral(".mod"),    QStringLiteral(".mtv"),  QStringLiteral(".h261"),  QStringLiteral(".h263"),
    QStringLiteral(".hevc"),   QStringLiteral(".iv8"),  QStringLiteral(".mjpeg"), QStringLiteral(".mlv"),
    QStringLiteral(".mv"),     QStringLiteral(".mvi"),  QStringLiteral(".vc1"),   QStringLiteral(".vfwcap"),
    QStringLiteral(".wtv"),    QStringLiteral(".avshd"), QStringLiteral(".divx"), QStringLiteral(".qt"),
    QStringLiteral(".mxf"),    QStringLiteral(".webm"), QStringLiteral(".vid")};

const std::array<QString, 5> FolderListAudioExts = {QStringLiteral(".mp3"), QStringLiteral(".wma"),
                                                    QStringLiteral(".wav"), QStringLiteral(".wave"),
                                                    QStringLiteral(".flac")};

// The font id of each loaded file, by its path.
QHash<QString, int>& FolderListFontIds() {
  static QHash<QString, int> ids;
  return ids;
}

// Makes the face of the font file Path (added as Id) the one its family is drawn in at its weight and
// slant (Ship), or forgets it again (by the families it was made for).
void FolderListShipFaces(int Id, const QString& Path, bool Ship) {
  static QHash<QString, QStringList> Shipped;  // path -> families
  const QRawFont Face(Path, 12);
  if (!Face.isValid() || Face.styleName().isEmpty()) return;
  const bool Bold = Face.weight() >= QFont::DemiBold, Italic = Face.style() != QFont::StyleNormal;
  if (Ship) {
    const QStringList Families = QFontDatabase::applicationFontFamilies(Id);
    for (const QString& Family : Families) SetShippedFace(Family, Bold, Italic, Face.styleName());
    Shipped.insert(Path, Families);
    return;
  }
  // The slot is cleared only while it still holds this file's style name; a differently named face
  // that took it over later stays.
  for (const QString& Family : Shipped.take(Path))
    if (ShippedFace(Family, Bold, Italic) == Face.styleName()) SetShippedFace(Family, Bold, Italic, QString());
}

}  // namespace

bool IsImageFileExt(const QString& FileName) { return IsTextInArray(ExtractFileExt(FileName), FolderListImageExts); }
bool IsVideoFileExt(const QString& FileName) { return IsTextInArray(ExtractFileExt(FileName), FolderListVideoExts); }
bool IsAudioFileExt(const QString& FileName) { return IsTextInArray(ExtractFileExt(FileName), FolderListAudioExts); }

int NaturalCompare(const QString& A, const QString& B) { return NaturalCompareText(A, B, sdAscending); }

bool ScanFolder(const QString& Folder, QStringList* Folders, QStringList* Files, int MaxCount, bool Pictures,
                bool Videos) {
  QDir dir(Folder);
  // The empty name is tested apart because QDir reads it as the current directory. Leaving before
  // the clears keeps the caller's lists as they were.
  if (Folder.isEmpty() || !dir.exists()) return false;
  if (Folders) Folders->clear();
  if (Files) Files->clear();
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    const bool filtered = Pictures || Videos;
    const bool taken = !filtered || (Pictures && IsImageFileExt(name)) || (Videos && IsVideoFileExt(name));
    if (!taken) continue;
    if (entry.isDir() && Folders) {
      Folders->append(name);
    } else if (Files && (MaxCount < 0 || Files->size() < MaxCount)) {
      Files->append(name);
    }
  }
  if (Folders) SortNatural(*Folders);
  if (Files) SortNatural(*Files);
  return true;
}

void ListSubfolders(const QString& Folder, QStringList* List) {
  if (!List) return;
  // ScanFolder leaves the list alone when the folder is missing, so it's emptied here first.
  List->clear();
  ScanFolder(Folder, List, nullptr, -1, false, false);
}

QString MakeUniqueFolderName(const QString& Base, const QString& Name) {
  const QString base = IncludeTrailingPathDelimiter(Base);
  const auto taken = [](const QString& Path) {
    const QFileInfo info(Path);
    // exists() follows a link and is false for a broken one, whose name is taken all the same.
    return info.exists() || info.isSymLink();
  };
  QString candidate = base + Name;
  // With "New" and "New_0" present the result ends in "New_1/". The name is only known to be free
  // at the moment of the test.
  for (int64_t i = 0; taken(candidate); ++i) candidate = base + Name + QLatin1Char('_') + QString::number(i);
  return candidate + QLatin1Char('/');
}

void LoadPrivateFonts(const QString& Folder, bool Unload) {
  QStringList files;
  // No folder list is passed, so sub-folders arrive among the files; the extension test below
  // drops those not named like a font.
  if (!ScanFolder(Folder, nullptr, &files, -1, false, false)) return;
  QHash<QString, int>& ids = FolderListFontIds();
  const QString folder = IncludeTrailingPathDelimiter(Folder);
  for (const QString& name : files) {
    const QString ext = ExtractFileExt(name).toLower();
    if (ext != QLatin1String(".ttf") && ext != QLatin1String(".otf")) continue;
    const QString path = folder + name;
    if (Unload) {
      const auto it = ids.find(path);
      if (it == ids.end()) continue;
      // The id is read through the iterator, so the slot and the font are released before the
      // entry is erased.
      FolderListShipFaces(it.value(), path, false);
      QFontDatabase::removeApplicationFont(it.value());
      ids.erase(it);
    } else if (!ids.contains(path)) {
      const int id = QFontDatabase::addApplicationFont(path);
      // Qt returns -1 for a file it can't load. Such a file gets no entry, so a later call tries
      // it again.
      if (id >= 0) {
        ids.insert(path, id);
        FolderListShipFaces(id, path, true);
      } else
        PlatformLogW(QStringLiteral("LoadPrivateFonts: %1 is no font (damaged or of another kind), skipped").arg(path));
    }
  }
}

QStringList PrivateFontFamilies() {
  QStringList families;
  // as_const keeps the loop from detaching the shared table, which the accessor returns as
  // non-const.
  for (const int id : std::as_const(FolderListFontIds()))
    for (const QString& family : QFontDatabase::applicationFontFamilies(id))
      if (!families.contains(family)) families << family;
  // The hash has no fixed order; sorting makes the result the same from run to run.
  families.sort();
  return families;
}

// Goes by the kept ids and lists no folder, so it reaches fonts from every folder loaded. The
// table is cleared after the loop, since erasing inside it would disturb the iteration.
void UnloadAllPrivateFonts() {
  QHash<QString, int>& ids = FolderListFontIds();
  for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
    FolderListShipFaces(it.value(), it.key(), false);
    QFontDatabase::removeApplicationFont(it.value());
  }
  ids.clear();
}

// AppPath has to end with a delimiter, as none is added here.
QString PrivateFontsFolder() { return AppPath + QStringLiteral("Resources/Fonts/"); }
