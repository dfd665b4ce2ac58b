// The main window's library routines: folders, the project file type, dropped files and listings.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <zlib.h>

#include "foundation/AppLog.h"
#include "foundation/Utils.h"
#include "foundation/Consts.h"
#include "foundation/TempManager.h"
#include "program/routines/LibMainFormFiles.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/DateTimeUtils.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Folders.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxUtils.h"

// Does the main window's file-system work: it prepares the user's folders, registers the project
// file type, copies presets and templates, sorts dropped files, lists folders and stores textures.
// InitAppDataPaths picks the work folder and publishes it through its arguments and
// TempFolderName. Registration compares generated text with the files in the user's data folder
// and starts the database tools only after a change. Stored texture names are relative where
// possible, and ResolveTextureFile turns them back into full paths. Many folder paths carry a
// trailing slash, because names are appended to them directly.
extern char** environ;

// When not empty, RegisterProjectFileTypes uses this path in place of the running program's.
QString RegisterProgramPathOverride;

namespace {

// An empty path stays empty; with a slash added, an unknown folder would become the root folder.
QString WithSlash(const QString& Path) {
  return Path.isEmpty() || Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/');
}

// Makes one level only, so the parent must exist. An existing folder counts as success.
bool MakeFolder(const QString& Path) {
  const QFileInfo info(Path);
  if (info.isDir()) return true;
  // The link test catches a dangling symbolic link, for which exists() is false although the name
  // is taken.
  if (info.exists() || info.isSymLink()) return false;
  return QDir().mkdir(Path);
}

// The result is in lower case and keeps its dot, as the comparisons here expect: "Clip.final.MP4"
// gives ".mp4", and a name without a dot gives an empty string.
QString ExtensionOf(const QString& Path) {
  const QString name = QFileInfo(Path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot).toLower();
}

template <size_t N>
bool ExtensionIn(const QString& Ext, const std::array<QString, N>& Table) {
  return !Ext.isEmpty() && std::find(Table.begin(), Table.end(), Ext) != Table.end();
}

bool IsProjectExtension(const QString& Ext) { return Ext == QStringLiteral(".prjsp") || Ext == QStringLiteral(".prjnsp"); }

// Starts Program with Args detached from this process's waits; its exit is collected later.
void StartDetachedTool(const QString& Program, const QStringList& Args) {
  // Owns the text that argv points into, so it has to live until the spawn is done. The null
  // pushed last marks the end of the argument list.
  std::vector<QByteArray> bytes;
  bytes.push_back(Program.toLocal8Bit());
  for (const QString& a : Args) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // A tool that cannot be started is skipped silently; registration does not depend on it.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return;
  // Collect earlier tools that have ended; a tool still running is collected at a later call.
  static std::vector<pid_t> running;
  running.push_back(pid);
  // waitpid with WNOHANG returns 0 while the child still runs. The process id of an ended child,
  // or -1 on an error, removes the entry, so no finished child stays a zombie past the next call.
  std::erase_if(running, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
}

// The desktop entry's quoting of one argument: inside double quotes '"', '`', '$' and '\' are
// escaped with '\'; the file format then doubles every '\'; '%' becomes "%%".
QString QuoteExecArgument(const QString& Arg) {
  QString quoted;
  for (const QChar c : Arg) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
  // Has to follow the escaping, because the backslashes added there are doubled too: "$" ends up
  // behind two backslashes, and one backslash in the path becomes four.
  quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return quoted;
}

// Writes Text to FileName through a sibling file when the bytes differ; true when it wrote.
bool WriteWhenChanged(const QString& FileName, const QByteArray& Bytes) {
  QFile old(FileName);
  // A file that is absent or cannot be opened counts as different and is written.
  if (old.open(QIODevice::ReadOnly) && old.readAll() == Bytes) return false;
  old.close();
  TAtomicFile file(FileName, TFileDurability::Replaced);
  file.Open();
  // A short write returns before Commit, so incomplete content is not committed.
  if (file.Device()->write(Bytes) != Bytes.size()) return false;
  file.Commit();
  return true;
}

}  // namespace

QString GetMyDocumentsPath() { return WithSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)); }

QString GetSpecialFolderPath(int32_t CSIDL) {
  QStandardPaths::StandardLocation location = QStandardPaths::DesktopLocation;
  // 0 and 16 keep the desktop set above without a lookup. Another value must be known to
  // PlxSpecialFolderLocation, or the result is empty.
  if (CSIDL != 0 && CSIDL != 16 && !PlxSpecialFolderLocation(CSIDL, location)) return QString();
  return WithSlash(QStandardPaths::writableLocation(location));
}

void InitAppDataPaths(QString& AppDataPath, QString& ProgramTemp) {
  AppDataPath = ExpandEnvironmentPath(QStringLiteral("%AppData%"));
  while (AppDataPath.endsWith(QLatin1Char('/')) && AppDataPath.size() > 1) AppDataPath.chop(1);
  const QString maker = AppDataPath + QStringLiteral("/VLM Software");
  const QString product = maker + QStringLiteral("/TessaroMEDIA");
  // The base needs mkpath because MakeFolder creates a single level. For the same reason the list
  // below names each parent before its children.
  QDir().mkpath(AppDataPath);
  for (const QString& folder : {maker, product, product + QStringLiteral("/Templates"),
                                product + QStringLiteral("/Templates/TITLE"), product + QStringLiteral("/Templates/SLIDE")})
    MakeFolder(folder);
  QString name = QStringLiteral("Temp");
  // An existing folder is accepted, so a numbered name is tried only when the one before it cannot
  // be used. If a plain file named "Temp" is in the way, "Temp0" comes next, and ProgramTemp then
  // ends in "/Temp0/".
  bool found = MakeFolder(product + QLatin1Char('/') + name);
  for (int32_t i = 0; !found && i <= 99; ++i) {
    name = QStringLiteral("Temp%1").arg(i);
    found = MakeFolder(product + QLatin1Char('/') + name);
  }
  if (found) {
    TempFolderName = name;
    ProgramTemp = product + QLatin1Char('/') + name + QLatin1Char('/');
    return;
  }
  // No work folder in the data folder: one of this process alone.
  const QString privateRoot = TempManager ? TempManager->TempPath() : QString();
  QString fallback = privateRoot.isEmpty() ? QString() : privateRoot + QStringLiteral("Work");
  if (!fallback.isEmpty() && !MakeFolder(fallback)) fallback.clear();
  if (AppLog)
    AppLog->LogW(QStringLiteral("InitAppDataPaths: no work folder below \"%1\"; using \"%2\"").arg(product, fallback));
  // In this branch TempFolderName receives the full path rather than a bare name. If the fallback
  // could not be made either, both results are empty, and callers must be ready for that.
  TempFolderName = fallback;
  ProgramTemp = WithSlash(fallback);
}

// Returns a folder that this call has just created, with a trailing slash, or an empty string when
// there is no temp root or no number is free. RemovePrivateTemplatesFolder is its counterpart.
QString CreatePrivateTemplatesFolder() {
  const QString root = TempManager ? TempManager->TempPath() : QString();
  if (root.isEmpty()) return QString();
  for (int32_t i = 0; i < 1000; ++i) {
    const QString folder = root + QStringLiteral("Templates%1").arg(i);
    if (QFileInfo::exists(folder)) continue;
    // mkdir fails if the name was taken after the check above, so two callers cannot both receive
    // the same folder; the loser goes on to the next number.
    if (!QDir().mkdir(folder)) continue;
    if (PlxManager) PlxManager->AddTempFolder(folder + QLatin1Char('/'));
    return folder + QLatin1Char('/');
  }
  return QString();
}

void RemovePrivateTemplatesFolder(const QString& Folder) {
  // This check is essential: QDir with an empty path means the current directory, which would then
  // be deleted with all its contents.
  if (Folder.isEmpty()) return;
  if (PlxManager) PlxManager->RemoveTempFolder(Folder);
  QDir(Folder).removeRecursively();
}

// arg() does not scan the inserted text again, so "%f" and "%%" inside Exec reach the entry
// unchanged.
QString DesktopEntryWithExec(const QString& Exec) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=TessaroMEDIA\n"
             "GenericName=Video Editor\n"
             "Comment=Make a video from clips, photos, titles and music\n"
             "Comment[ru]=Видео из клипов, фотографий, титров и музыки\n"
             "Exec=%1\n"
             "Icon=com.vlmsoftware.TessaroMEDIA\n"
             "Terminal=false\n"
             "Categories=AudioVideo;Video;AudioVideoEditing;\n"
             "MimeType=application/x-tessaromedia-project;\n"
             "StartupWMClass=TessaroMEDIA\n")
      .arg(Exec);
}

QString ProjectDesktopEntryText(const QString& Program) {
  // A control character such as a line feed would break the Exec line apart, so such a path gives
  // an empty text and the caller registers nothing.
  for (const QChar c : Program)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return QString();
  // "%f" is added after the quoting; inside it, the percent sign would be doubled and the desktop
  // would no longer put the opened file there.
  return DesktopEntryWithExec(QuoteExecArgument(Program) + QStringLiteral(" %f"));
}

QString ProjectMimePackageText() {
  return QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"application/x-tessaromedia-project\">\n"
      "    <comment>TessaroMEDIA project</comment>\n"
      "    <comment xml:lang=\"ru\">Проект Tessaro</comment>\n"
      "    <icon name=\"com.vlmsoftware.TessaroMEDIA-project\"/>\n"
      "    <glob pattern=\"*.prjnsp\"/>\n"
      "    <glob pattern=\"*.prjsp\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n");
}

// Recognises an installation by its folder layout: for /usr/lib/tessaromedia/app the entry and the
// type are looked for below /usr/share. That folder must also be among the standard data
// locations, because the desktop does not read entries from elsewhere.
bool InstalledWithDesktopFiles(const QString& Program) {
  const QString Folder = QFileInfo(Program).absolutePath();
  if (QFileInfo(Folder).fileName() != QLatin1String("tessaromedia")) return false;
  const QString Lib = QDir::cleanPath(Folder + QStringLiteral("/.."));
  if (QFileInfo(Lib).fileName() != QLatin1String("lib")) return false;
  const QString Share = QDir::cleanPath(Lib + QStringLiteral("/../share"));
  if (!QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).contains(Share)) return false;
  return QFileInfo::exists(Share + QStringLiteral("/applications/com.vlmsoftware.TessaroMEDIA.desktop")) &&
         QFileInfo::exists(Share + QStringLiteral("/mime/packages/com.vlmsoftware.TessaroMEDIA.xml"));
}

// Returns how many files were written, 0 to 2. Zero also covers an installed program, an unusable
// path and a failure, so it does not tell whether the type is registered.
int32_t RegisterProjectFileTypes() {
  try {
    const QString program =
        RegisterProgramPathOverride.isEmpty() ? QCoreApplication::applicationFilePath() : RegisterProgramPathOverride;
    // The installed program's entry and type are the installed ones: a copy in the user's folder
    // would outlive the program's removal.
    if (InstalledWithDesktopFiles(program)) return 0;
    const QString entry = ProjectDesktopEntryText(program);
    if (entry.isEmpty()) return 0;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return 0;
    const QString apps = data + QStringLiteral("/applications"), mime = data + QStringLiteral("/mime");
    const QString packages = mime + QStringLiteral("/packages");
    if (!QDir().mkpath(apps) || !QDir().mkpath(packages)) return 0;
    int32_t written = 0;
    const QString entryFile = apps + QStringLiteral("/com.vlmsoftware.TessaroMEDIA.desktop");
    if (WriteWhenChanged(entryFile, entry.toUtf8())) {
      ++written;
      // The tool gets the folder that holds the changed file. It is started only after a write, so
      // an unchanged registration starts no process.
      StartDetachedTool(QStringLiteral("update-desktop-database"), {apps});
    }
    if (WriteWhenChanged(packages + QStringLiteral("/com.vlmsoftware.TessaroMEDIA.xml"),
                         ProjectMimePackageText().toUtf8())) {
      ++written;
      StartDetachedTool(QStringLiteral("update-mime-database"), {mime});
    }
    return written;
  } catch (const Exception& E) {
    if (AppLog) AppLog->LogW(QStringLiteral("RegisterProjectFileTypes: ") + E.Message());
    return 0;
  }
}

void InstallUserPresetFiles() {
  const QString User = GetUserAppDataDir();
  if (User.isEmpty()) return;
  ForceFolderPath(User + QStringLiteral("UserPresets"));
  const QString Presets = AppPath + QStringLiteral("Data/Presets/");
  for (const char* Name : {"Names.dat", "CtgNames.dat", "NamesExt.dat", "Favorites.dat"}) {
    const QString Source = Presets + QLatin1String(Name);
    // A preset that the program folder lacks is skipped, and the remaining ones are still copied.
    if (QFileInfo(Source).isFile())
      ReplaceFileWithCopy(Source, User + QLatin1String(Name), TFileDurability::Replaced);
  }
  ForceFolderPath(User + QStringLiteral("VEff"));
  if (QFileInfo(AppPath + QStringLiteral("VEff")).isDir())
    CopyFolder(AppPath + QStringLiteral("VEff/"), User + QStringLiteral("VEff/"), false);
}

namespace {

// The click handler of the nearest panel above W that has one; empty when none.
TNotifyEvent NearestPanelClick(const QWidget* W) {
  // The search begins at the parent, so a panel's own handler is not taken for an inherited one.
  for (QWidget* P = W->parentWidget(); P; P = P->parentWidget())
    if (auto* Panel = qobject_cast<TPanel*>(P); Panel && Panel->OnClick) return Panel->OnClick;
  return {};
}

}  // namespace

// Copies click handlers downwards so that a click on a nested label or panel acts like one on the
// panel around it. These are copies: after a handler changes or a child is added, the call has to
// be repeated.
void PropagatePanelClicks(QWidget* Parent) {
  if (!Parent) return;
  for (QObject* Child : Parent->children()) {
    auto* W = qobject_cast<QWidget*>(Child);
    if (!W) continue;
    if (auto* Label = qobject_cast<TLabel*>(W)) {
      // Without a clickable panel above it, the label keeps the handler it has.
      if (TNotifyEvent Click = NearestPanelClick(Label)) Label->OnClick = Click;
      continue;
    }
    if (auto* Panel = qobject_cast<TPanel*>(W))
      if (TNotifyEvent Click = NearestPanelClick(Panel)) Panel->OnClick = Click;
    // Comes after the panel has received its handler, so its children find the inherited one on
    // their nearest panel. A nested panel's own handler is replaced when a panel above it has one.
    PropagatePanelClicks(W);
  }
}

QString GetFootageBasePath(const QString& Root) {
  return WithSlash(Root) + QStringLiteral("VLM Software/TessaroMEDIA/Templates/FOOTAGE/BASE/");
}

QString GetPostcardTemplatesPath(const QString& Root) {
  return WithSlash(Root) + QStringLiteral("VLM Software/TessaroMEDIA/Templates/POSTCARD/STANDART/");
}

void CopyFootagesToAppData(const QString& Root) {
  // The program's folder is "FOOTAGES" and the user's is "FOOTAGE"; the latter is the one
  // GetFootageBasePath builds on.
  CopyFolder(AppPath + QStringLiteral("Templates/FOOTAGES/"),
             WithSlash(Root) + QStringLiteral("VLM Software/TessaroMEDIA/Templates/FOOTAGE/"), false);
}

void CopyOverlayVideosToAppData(const QString& Root) {
  // The overlay videos lie in the program's "VEff/" (as the overlay effect reads them).
  CopyFolder(AppPath + QStringLiteral("VEff/"), WithSlash(Root) + QStringLiteral("VLM Software/TessaroMEDIA/VEff/"),
             false);
}

// An empty ExeName stands for the running program. The count then includes this process, so 1
// means that no other instance runs.
int32_t CountRunningInstances(const QString& ExeName) {
  const QString own =
      (ExeName.isEmpty() ? QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName() : ExeName)
          .toLower();
  if (own.isEmpty()) return 0;
  const uid_t uid = getuid();
  int32_t count = 0;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool number = false;
    entry.toInt(&number);
    // Only the numeric entries of /proc are processes.
    if (!number) continue;
    const QFileInfo status(QStringLiteral("/proc/") + entry);
    if (status.ownerId() != uid) continue;
    QString target = QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).symLinkTarget();
    // Linux appends this 10-character mark to the link once the running file has been deleted or
    // replaced. Cutting it off keeps an instance counted after its program file was updated.
    if (target.endsWith(QStringLiteral(" (deleted)"))) target.chop(10);
    if (QFileInfo(target).fileName().toLower() == own) ++count;
  }
  return count;
}

// Appends to List without clearing it. Folders pass under any name, files only with a known
// extension; remote links and paths that no longer exist are left out.
void GetDropFileNames(const QMimeData* Data, QStringList& List) {
  if (!Data || !Data->hasUrls()) return;
  for (const QUrl& url : Data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.exists()) continue;
    const QString ext = ExtensionOf(path);
    if (info.isDir() || (info.isFile() && (IsProjectExtension(ext) || ExtensionIn(ext, VideoExts) ||
                                           ExtensionIn(ext, PictureExts) || ExtensionIn(ext, AudioExts))))
      List << path;
  }
}

void SplitDroppedFiles(const QStringList& Files, QStringList& Projects, QStringList& Media, QStringList& Audio,
                       QStringList& Folders) {
  // Files must not be one of the four result lists, since these are emptied before it is read. A
  // path that fits no group is dropped.
  Projects.clear();
  Media.clear();
  Audio.clear();
  Folders.clear();
  for (const QString& path : Files) {
    const QString ext = ExtensionOf(path);
    if (ExtensionIn(ext, VideoExts) || ExtensionIn(ext, PictureExts))
      Media << path;
    else if (IsProjectExtension(ext))
      Projects << path;
    else if (ExtensionIn(ext, AudioExts))
      Audio << path;
    else if (QFileInfo(path).isDir())
      Folders << path;
  }
}

// Returns the number of files in the folder, not of those listed: with two videos and one text
// file, Kind 0 adds two names and returns 3. Names and Props grow together, so if both start
// empty, equal indexes describe the same file.
int32_t GetFolderFiles(const QString& Folder, QStringList& Names, int32_t Kind, TFilesProperty& Props) {
  QStringList exts;
  switch (Kind) {
    case 0:
      exts = QStringList(VideoExts.begin(), VideoExts.end());
      break;
    case 1:
      exts = QStringList(PictureExts.begin(), PictureExts.end());
      break;
    case 3:
      exts = {QStringLiteral(".png")};
      break;
    case 4:
      exts = {QStringLiteral(".jpg")};
      break;
    case 5:
      exts = {QStringLiteral(".png"), QStringLiteral(".gif")};
      break;
    case 6:
      exts = {QStringLiteral(".mp3")};
      break;
    case 7:
      exts = {QStringLiteral(".vpt")};
      break;
    // Another Kind leaves the extension list empty: nothing is listed, but the files are still
    // counted.
    default:
      break;
  }
  int32_t seen = 0;
  const QFileInfoList entries = QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& info : entries) {
    ++seen;
    const QString ext = ExtensionOf(info.fileName());
    if (!exts.contains(ext)) continue;
    Names << info.fileName();
    TFileProperty p;
    p.Size = info.size();
    p.LastWriteDate = QDateTimeToDateTime(info.lastModified());
    p.IsVideoFile = !ExtensionIn(ext, PictureExts);
    Props.push_back(p);
  }
  return seen;
}

namespace {

// Ok tells an empty file from one that could not be opened, as both give an empty array.
QByteArray ReadWholeFile(const QString& FileName, bool& Ok) {
  QFile file(FileName);
  Ok = file.open(QIODevice::ReadOnly);
  return Ok ? file.readAll() : QByteArray();
}

}  // namespace

// Returns the name to keep for a texture: relative when it lies in the program folder or has a
// copy in the user's data folder, otherwise the path itself. A failed read or copy therefore still
// leaves a usable name whenever the file exists.
QString StoreTextureFile(const QString& FileName) {
  QString name = FileName;
  if (!QFileInfo::exists(name) && QFileInfo::exists(AppPath + name)) name = AppPath + name;
  if (name.startsWith(AppPath)) return name.mid(AppPath.size());
  bool ok = false;
  const QByteArray bytes = ReadWholeFile(name, ok);
  const QString data = GetUserAppDataDir();
  if (!ok || data.isEmpty()) return name;
  const QString folder = data + QStringLiteral("Data/Textures/");
  if (!QDir().mkpath(folder)) return name;
  const QFileInfo info(name);
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                          static_cast<uInt>(bytes.size()));
  // The checksum is padded to eight digits, so 1A2B becomes "00001A2B" and then gets the suffix,
  // whose case is unchanged.
  const QString byCrc = QStringLiteral("%1").arg(static_cast<qulonglong>(crc), 8, 16, QLatin1Char('0')).toUpper() + suffix;
  // The file's own name is tried first and the checksum name second. If a different "wood.png" is
  // already stored, the new one goes under its checksum; if both names hold other content, the
  // original path is returned.
  for (const QString& target : {info.fileName(), byCrc}) {
    const QString path = folder + target;
    if (!QFileInfo::exists(path)) {
      if (!ReplaceFileWithCopy(name, path, TFileDurability::Replaced)) return name;
      return QStringLiteral("Data/Textures/") + target;
    }
    bool same = false;
    // Equal content is reused without another copy. The flag is needed because an unreadable file
    // gives an empty array, which would match an empty texture.
    if (ReadWholeFile(path, same) == bytes && same) return QStringLiteral("Data/Textures/") + target;
  }
  return name;
}

QString ResolveTextureFile(const QString& Stored) {
  if (Stored.isEmpty()) return QString();
  QString text = Stored;
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // An existing absolute path is used as it is. One that starts with "/Data/" is taken as relative
  // instead, so "\Data\Textures\a.png" is looked up as "Data/Textures/a.png" below the two roots.
  if (QDir::isAbsolutePath(text) && QFileInfo::exists(text) && !text.startsWith(QStringLiteral("/Data/")))
    return text;
  while (text.startsWith(QLatin1Char('/'))) text.remove(0, 1);
  // Keeps the joined path from climbing out of a root. The test is on plain text, so a name such
  // as "a..b.png" is refused as well.
  if (text.contains(QStringLiteral(".."))) return QString();
  // The program folder comes first, so its file wins over one with the same relative name in the
  // user's data folder.
  for (const QString& root : {AppPath, GetUserAppDataDir()})
    if (!root.isEmpty() && QFileInfo(root + text).isFile()) return root + text;
  return QString();
}
