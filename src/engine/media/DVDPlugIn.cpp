/*
 * Binds the DVD library's four entries and works out which mounted filesystems are optical discs.
 * Title calls go through the shared table DVDPlugInEntries, so the binding comes first; an unbound
 * entry raises instead of being called. Drive queries read the mount table afresh, but only a
 * mode-0 search stores its roots, under a mutex, so the index it answers fits DVDDriveList until
 * the next such search. DVDNameOnDrive uses neither: it rewrites a title name as text.
 */
#include "engine/media/DVDPlugIn.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <mutex>

#include "engine/media/MediaProbe.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/media/DVDTitleReader.h"

#include <cstring>

namespace {

// The drive list of the last search, read by index afterwards; guarded by DVDDrivesLock.
std::mutex DVDDrivesLock;
QStringList DVDDrives;

// A field of a mount table with "\" + three octal digits decoded.
QString DVDMountField(const QByteArray& Field) {
  QByteArray Out;
  Out.reserve(Field.size());
  for (qsizetype i = 0; i < Field.size(); ++i) {
    // Three characters must follow the backslash: "My\040Disc" becomes "My Disc", while a shorter
    // tail is copied as it stands.
    if (Field[i] == '\\' && i + 3 < Field.size()) {
      const QByteArray Digits = Field.mid(i + 1, 3);
      bool Ok = false;
      const int Code = Digits.toInt(&Ok, 8);
      // Three octal digits reach 511, so "\400" (256) is no byte and stays as text.
      if (Ok && Code >= 0 && Code < 256) {
        Out.append(char(Code));
        i += 3;
        continue;
      }
    }
    Out.append(Field[i]);
  }
  // UTF-8 is decoded only once all bytes are together, since one character may be spread over
  // several escapes.
  return QString::fromUtf8(Out);
}

}  // namespace

TDVDPlugInEntries DVDPlugInEntries;

namespace {
bool gDVDPlugInLoaded = false;  // set once at start-up, on the main thread

void DVDPlugInNotLoaded() { throw Exception(QStringLiteral("DVD plug-in library is not loaded.")); }
}  // namespace

bool LoadDVDPlugIn(const QString& Folder) {
  if (DVDPlugInLoaded()) return true;
  if (AppLog) AppLog->LogI(QStringLiteral("LoadDVDPlugIn: ") + Folder + QStringLiteral(" (linked in)"));
  // Filled locally first, so that the shared table is replaced only by a complete set.
  TDVDPlugInEntries E;
  E.DVDEnumTitle = reinterpret_cast<decltype(E.DVDEnumTitle)>(FindDVDLibraryExport("DVDEnumTitle"));
  E.DVDGetTitle = reinterpret_cast<decltype(E.DVDGetTitle)>(FindDVDLibraryExport("DVDGetTitle"));
  E.DVDSetParam = reinterpret_cast<decltype(E.DVDSetParam)>(FindDVDLibraryExport("DVDSetParam"));
  E.DVDGetLibVersion = reinterpret_cast<decltype(E.DVDGetLibVersion)>(FindDVDLibraryExport("DVDGetLibVersion"));
  if (!E.DVDEnumTitle || !E.DVDGetTitle || !E.DVDSetParam || !E.DVDGetLibVersion) {
    DVDPlugInEntries = TDVDPlugInEntries();
    return false;
  }
  DVDPlugInEntries = E;
  gDVDPlugInLoaded = true;
  return true;
}

bool DVDPlugInLoaded() { return gDVDPlugInLoaded; }

void UnloadDVDPlugIn() {
  DVDPlugInEntries = TDVDPlugInEntries();
  gDVDPlugInLoaded = false;
}

int32_t EnumDVDTitles(const QString& Folder) {
  // The entry itself is tested, not the loaded flag, so a table filled by hand works without
  // LoadDVDPlugIn.
  if (!DVDPlugInEntries.DVDEnumTitle) DVDPlugInNotLoaded();
  return DVDPlugInEntries.DVDEnumTitle(QFile::encodeName(Folder).constData());
}

bool GetDVDTitle(uint32_t Index, TDVDTitle& Title) {
  if (!DVDPlugInEntries.DVDGetTitle) DVDPlugInNotLoaded();
  // Cleared first, so a call that fills nothing cannot leave an earlier title's data behind.
  std::memset(&Title, 0, sizeof(Title));
  return DVDPlugInEntries.DVDGetTitle(Index, &Title) != 0;
}

std::vector<TOpticalDrive> ParseOpticalMounts(const QByteArray& Table) {
  std::vector<TOpticalDrive> Drives;
  for (const QByteArray& Line : Table.split('\n')) {
    // Blanks inside a mount point are escaped in the table, so splitting at blanks cannot cut a
    // path; decoding has to wait until after the split.
    const QList<QByteArray> Fields = Line.simplified().split(' ');
    if (Fields.size() < 3) continue;
    const QByteArray& Device = Fields[0];
    const QByteArray& Type = Fields[2];
    if (Type != "iso9660" && Type != "udf" && !Device.startsWith("/dev/sr")) continue;
    QString Root = DVDMountField(Fields[1]);
    // The closing "/" makes prefix tests end at a whole component: "/media/dvd/" does not match
    // "/media/dvd2/x".
    if (!Root.endsWith(u'/')) Root += u'/';
    Drives.push_back(TOpticalDrive{Root, QString()});
  }
  return Drives;
}

int32_t FindDVDDriveIn(const std::vector<TOpticalDrive>& Drives, const QString& Text) {
  for (size_t i = 0; i < Drives.size(); ++i) {
    const TOpticalDrive& D = Drives[i];
    // A drive that has a label is compared by the label alone; its root does not find it.
    if (D.Label.isEmpty() ? D.Root == Text : D.Label.trimmed() == Text) return int32_t(i);
  }
  return -1;
}

namespace {

std::vector<TOpticalDrive> DVDMountedDrives() {
  QFile F(QStringLiteral("/proc/mounts"));
  if (!F.open(QIODevice::ReadOnly)) return {};
  std::vector<TOpticalDrive> Drives = ParseOpticalMounts(F.readAll());
  for (TOpticalDrive& D : Drives) D.Label = QStorageInfo(D.Root).name();
  return Drives;
}

}  // namespace

int32_t ListOpticalDrives(QStringList* List) {
  const std::vector<TOpticalDrive> Drives = DVDMountedDrives();
  if (List)
    for (const TOpticalDrive& D : Drives) *List << D.Root;
  return int32_t(Drives.size());
}

int32_t FindDVDDriveIndex(int32_t Mode, const QString& Text) {
  if (Mode != 0) return !Text.isEmpty() && QFileInfo(Text).isDir() ? 0 : -1;
  // The drives and their labels are read before the lock is taken, so a slow disc does not hold up
  // DVDDriveList.
  const std::vector<TOpticalDrive> Drives = DVDMountedDrives();
  {
    std::lock_guard<std::mutex> Guard(DVDDrivesLock);
    DVDDrives.clear();
    for (const TOpticalDrive& D : Drives) DVDDrives << D.Root;
  }
  return FindDVDDriveIn(Drives, Text);
}

QString DVDDiscLabelOf(const QString& Folder) {
  // With its own "/" added, a folder that is itself the mount point also matches the root.
  const QString Path = Folder.endsWith(u'/') ? Folder : Folder + u'/';
  for (const TOpticalDrive& D : DVDMountedDrives())
    if (Path.startsWith(D.Root)) return D.Label.trimmed();
  return QString();
}

QStringList DVDDriveList() {
  std::lock_guard<std::mutex> Guard(DVDDrivesLock);
  return DVDDrives;
}

QString DVDNameOnDrive(const QString& Name, const QString& Root) {
  if (!IsDVDFileName(Name) || Root.isEmpty()) return Name;
  const qsizetype Bar = Name.indexOf(u'|');
  // The prefix is 8 characters long: in "opendvd:/a/VIDEO_TS|Title=1" the bar is at 19, so the
  // folder is the 11 characters from 8 on.
  const QString Folder = Name.mid(8, Bar < 0 ? -1 : Bar - 8);
  const QString Rest = Bar < 0 ? QString() : Name.mid(Bar);
  const QString Base = Root.endsWith(u'/') ? Root : Root + u'/';
  if (Folder.startsWith(Base) || Folder + u'/' == Base) return Name;
  // The disc's own part of the folder: from its "VIDEO_TS" component on.
  QString Inner;
  // Backslashes count as separators too: "D:\Film\VIDEO_TS" moved to "/media/dvd" becomes
  // "/media/dvd/VIDEO_TS".
  const QStringList Parts = QString(Folder).replace(u'\\', u'/').split(u'/');
  for (qsizetype i = 0; i < Parts.size(); ++i)
    if (Parts[i].compare(QStringLiteral("VIDEO_TS"), Qt::CaseInsensitive) == 0) {
      Inner = Parts.mid(i).join(u'/');
      break;
    }
  return QStringLiteral("opendvd:") + Base + Inner + Rest;
}
