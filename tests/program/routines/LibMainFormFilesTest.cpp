#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "engine/project/SplicerClass.h"
#include "foundation/Consts.h"
#include "foundation/TempManager.h"
#include "program/routines/LibMainFormFiles.h"
#include "platform/base/Folders.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"
#include "plx/PlxManagerFolder.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

extern char** environ;

namespace {

void TouchFile(const QString& Path) {
  QFile f(Path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << Path.toStdString();
  f.write("x");
}

// Drops keep existing local projects, media files and folders in drop order; the split sorts them.
TEST(LibMainFormDrops, KeepsExistingMediaProjectsAndFoldersAndSortsThem) {
  QTemporaryDir dir;
  const QString d = dir.path() + QLatin1Char('/');
  for (const char* name : {"clip.MP4", "song.mp3", "project.prjnsp", "notes.txt", "track.aac", "movie.rmvb"})
    TouchFile(d + QString::fromLatin1(name));
  QDir(d).mkdir(QStringLiteral("folder"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(d + "clip.MP4"), QUrl::fromLocalFile(d + "song.mp3"),
                QUrl::fromLocalFile(d + "project.prjnsp"), QUrl::fromLocalFile(d + "folder"),
                QUrl::fromLocalFile(d + "notes.txt"), QUrl::fromLocalFile(d + "missing.mp4"),
                QUrl(QStringLiteral("https://example.org/remote.mp4")), QUrl::fromLocalFile(d + "track.aac"),
                QUrl::fromLocalFile(d + "movie.rmvb")});
  QStringList files{QStringLiteral("kept")};
  GetDropFileNames(&data, files);
  EXPECT_EQ(files, (QStringList{"kept", d + "clip.MP4", d + "song.mp3", d + "project.prjnsp", d + "folder",
                                d + "track.aac", d + "movie.rmvb"}));
  QStringList projects{"old"}, media{"old"}, audio{"old"}, folders{"old"};
  SplitDroppedFiles(files, projects, media, audio, folders);
  EXPECT_EQ(projects, QStringList{d + "project.prjnsp"});
  EXPECT_EQ(media, (QStringList{d + "clip.MP4", d + "movie.rmvb"}));
  EXPECT_EQ(audio, (QStringList{d + "song.mp3", d + "track.aac"}));
  EXPECT_EQ(folders, QStringList{d + "folder"});
  QMimeData text;
  text.setText(QStringLiteral("/etc/passwd"));
  GetDropFileNames(&text, files);
  GetDropFileNames(nullptr, files);
  EXPECT_EQ(files.size(), 7);
}

// A listing counts every plain file and keeps the names of its kind with their properties.
TEST(LibMainFormFolders, ListsFilesOfAKindAndCountsThemAll) {
  QTemporaryDir dir;
  for (const char* name : {"a.png", "B.PNG", "c.png", "d.txt", "e.txt"}) TouchFile(dir.path() + "/" + name);
  QDir(dir.path()).mkdir(QStringLiteral("sub.png"));
  struct TCase {
    int32_t Kind;
    QStringList Names;
  };
  for (const TCase& c : {TCase{3, {"a.png", "B.PNG", "c.png"}}, TCase{2, {}}, TCase{4, {}}, TCase{99, {}}}) {
    QStringList names;
    TFilesProperty props;
    EXPECT_EQ(GetFolderFiles(dir.path(), names, c.Kind, props), 5) << c.Kind;
    EXPECT_EQ(names, c.Names) << c.Kind;
    ASSERT_EQ(props.size(), static_cast<size_t>(c.Names.size()));
    for (const TFileProperty& p : props) {
      EXPECT_EQ(p.Size, 1);
      EXPECT_FALSE(p.IsVideoFile);
      EXPECT_GT(p.LastWriteDate, 0);
    }
  }
  QStringList names;
  TFilesProperty props;
  EXPECT_EQ(GetFolderFiles(dir.path() + "/none", names, 3, props), 0);
}

TEST(LibMainFormFolders, NamesTheProgramAndUserFolders) {
  EXPECT_EQ(GetFootageBasePath(QStringLiteral("/r")), QStringLiteral("/r/VLM Software/TessaroMEDIA/Templates/FOOTAGE/BASE/"));
  EXPECT_EQ(GetPostcardTemplatesPath(QStringLiteral("/r/")),
            QStringLiteral("/r/VLM Software/TessaroMEDIA/Templates/POSTCARD/STANDART/"));
  for (int32_t csidl : {0, 5, 13, 14, 16, 39}) {
    const QString folder = GetSpecialFolderPath(csidl);
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/'))) << csidl;
  }
  EXPECT_EQ(GetSpecialFolderPath(26), QString());
  EXPECT_EQ(GetSpecialFolderPath(-1), QString());
}

// The work folder is "Temp", else the first free numbered one up to "Temp99", else a folder of this
// process alone; the clips' work folders go below the one chosen.
TEST(LibMainFormFolders, ChoosesAWorkFolderThatEnds) {
  const QString product = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/VLM Software/TessaroMEDIA/");
  QDir(product).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(product));
  QString data, temp;
  TouchFile(product + "Temp");
  InitAppDataPaths(data, temp);
  EXPECT_EQ(data, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  EXPECT_EQ(temp, product + "Temp0/");
  EXPECT_EQ(TempFolderName, QStringLiteral("Temp0"));
  EXPECT_TRUE(QFileInfo(product + "Templates/TITLE").isDir());
  EXPECT_TRUE(QFileInfo(product + "Templates/SLIDE").isDir());
  EXPECT_EQ(TemplateWorkRoot(), product + "Temp0/");
  QDir(product + "Temp0").removeRecursively();
  for (int i = 0; i <= 99; ++i) TouchFile(product + QStringLiteral("Temp%1").arg(i));
  InitAppDataPaths(data, temp);
  ASSERT_TRUE(TempManager);
  EXPECT_TRUE(temp.startsWith(TempManager->TempPath())) << temp.toStdString();
  EXPECT_TRUE(QFileInfo(temp).isDir());
  EXPECT_EQ(TemplateWorkRoot(), temp);
  const QString clip = CreateTemplateWorkFolder();
  EXPECT_TRUE(clip.startsWith(temp)) << clip.toStdString();
  QDir(product).removeRecursively();
  TempFolderName = QStringLiteral("Temp");
}

// The layer library's template folders are the process's own, one per window.
TEST(LibMainFormFolders, TemplateFoldersArePrivate) {
  ASSERT_TRUE(TempManager);
  const QString a = CreatePrivateTemplatesFolder(), b = CreatePrivateTemplatesFolder();
  EXPECT_TRUE(a.startsWith(TempManager->TempPath()));
  EXPECT_TRUE(b.startsWith(TempManager->TempPath()));
  EXPECT_NE(a, b);
  EXPECT_TRUE(QFileInfo(a).isDir());
  EXPECT_TRUE(QFileInfo(b).isDir());
}

// A window's template folder given back leaves the layer library's temporary folders with its files,
// and the other windows' folders stay.
TEST(LibMainFormFolders, AFolderGivenBackLeavesTheLibraryList) {
  ASSERT_TRUE(TempManager);
  const bool Own = PlxManager == nullptr;
  if (Own) CreatePlxManager();
  const QStringList Before = PlxManager->FolderTemp;
  const QString a = CreatePrivateTemplatesFolder(), b = CreatePrivateTemplatesFolder();
  ASSERT_FALSE(a.isEmpty());
  ASSERT_TRUE(QFile(a + QStringLiteral("work.bin")).open(QIODevice::WriteOnly));
  EXPECT_EQ(PlxManager->FolderTemp, Before + QStringList({a, b}));
  RemovePrivateTemplatesFolder(a);
  EXPECT_FALSE(QFileInfo::exists(a));
  EXPECT_EQ(PlxManager->FolderTemp, Before + QStringList({b}));
  RemovePrivateTemplatesFolder(QString());
  EXPECT_EQ(PlxManager->FolderTemp, Before + QStringList({b}));
  RemovePrivateTemplatesFolder(b);
  EXPECT_EQ(PlxManager->FolderTemp, Before);
  if (Own) FreePlxManager();
}

// A program of this file name started by this user counts as a running copy (a name of this test
// alone: other test programs run beside it); this program counts itself.
TEST(LibMainFormProcesses, CountsRunningCopiesByName) {
  EXPECT_GE(CountRunningInstances(), 1);
  QTemporaryDir dir;
  const QString name = QStringLiteral("TM-Count-%1").arg(QCoreApplication::applicationPid());
  const QString copy = dir.path() + "/" + name;
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_EQ(CountRunningInstances(name), 0);
  QByteArray path = copy.toLocal8Bit(), seconds("120");
  char* argv[] = {path.data(), seconds.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ), 0);
  EXPECT_TRUE(WaitFor([&] { return CountRunningInstances(name.toLower()) == 1; }, 60));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(CountRunningInstances(name), 0);
}

// The entry's Exec quotes the program path; a control character writes no entry.
TEST(LibMainFormDesktop, QuotesTheProgramPathInTheEntry) {
  struct TCase {
    QString Path, Exec;
  };
  for (const TCase& c :
       {TCase{"/usr/lib/TessaroMEDIA/TessaroMEDIA", "Exec=\"/usr/lib/TessaroMEDIA/TessaroMEDIA\" %f"},
        TCase{"/opt/my apps/Видео/TessaroMEDIA", "Exec=\"/opt/my apps/Видео/TessaroMEDIA\" %f"},
        TCase{"/o/\"q\"/$x/`c`/d\\e/50%/T", "Exec=\"/o/\\\\\"q\\\\\"/\\\\$x/\\\\`c\\\\`/d\\\\\\\\e/50%%/T\" %f"}}) {
    const QString text = ProjectDesktopEntryText(c.Path);
    EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(c.Exec)) << text.toStdString();
  }
  EXPECT_EQ(ProjectDesktopEntryText(QStringLiteral("/opt/a\nb/TessaroMEDIA")), QString());
  EXPECT_EQ(ProjectDesktopEntryText(QStringLiteral("/opt/a\tb/TessaroMEDIA")), QString());
}

// The entry and the package pass the desktop's own checks: the validator, and the MIME database
// that lists both globs.
TEST(LibMainFormDesktop, EntryValidatesAndPackageListsBothGlobs) {
  QTemporaryDir dir;
  const QString entry = dir.path() + "/com.vlmsoftware.TessaroMEDIA.desktop";
  {
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ProjectDesktopEntryText(QStringLiteral("/opt/my \"apps\"/$HOME/Видео 100%/TessaroMEDIA")).toUtf8());
  }
  const TProgramRun validate = RunProgram(QStringLiteral("desktop-file-validate"), {entry});
  ASSERT_TRUE(validate.Started);
  EXPECT_EQ(validate.ExitCode, 0) << validate.Output.toStdString();
  EXPECT_FALSE(validate.Output.contains("error")) << validate.Output.toStdString();
  const QString mime = dir.path() + "/mime";
  ASSERT_TRUE(QDir().mkpath(mime + "/packages"));
  {
    QFile f(mime + "/packages/com.vlmsoftware.TessaroMEDIA.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ProjectMimePackageText().toUtf8());
  }
  const TProgramRun update = RunProgram(QStringLiteral("update-mime-database"), {mime});
  ASSERT_TRUE(update.Started);
  EXPECT_EQ(update.ExitCode, 0) << update.Output.toStdString();
  QFile globs(mime + "/globs2");
  ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
  const QByteArray text = globs.readAll();
  EXPECT_TRUE(text.contains("application/x-tessaromedia-project:*.prjnsp")) << text.toStdString();
  EXPECT_TRUE(text.contains("application/x-tessaromedia-project:*.prjsp")) << text.toStdString();
}

// The user's copies are written once; a second start with the same program writes nothing, a path
// with a control character writes nothing.
TEST(LibMainFormDesktop, RegistersTheUsersCopiesOnce) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString entry = data + "/applications/com.vlmsoftware.TessaroMEDIA.desktop";
  const QString package = data + "/mime/packages/com.vlmsoftware.TessaroMEDIA.xml";
  QFile::remove(entry);
  QFile::remove(package);
  RegisterProgramPathOverride = QStringLiteral("/opt/first copy/TessaroMEDIA");
  EXPECT_EQ(RegisterProjectFileTypes(), 2);
  const QDateTime written = QFileInfo(entry).lastModified();
  EXPECT_EQ(RegisterProjectFileTypes(), 0);
  EXPECT_EQ(QFileInfo(entry).lastModified(), written);
  QFile f(entry);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), ProjectDesktopEntryText(RegisterProgramPathOverride));
  f.close();
  RegisterProgramPathOverride = QStringLiteral("/opt/second\x01/TessaroMEDIA");
  EXPECT_EQ(RegisterProjectFileTypes(), 0);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("first copy"));
  RegisterProgramPathOverride = QStringLiteral("/opt/other/TessaroMEDIA");
  EXPECT_EQ(RegisterProjectFileTypes(), 1);
  RegisterProgramPathOverride.clear();
}

// A program installed with its desktop files in a system data folder the desktop reads (the package's
// /usr layout) writes no copy into the user's folder, which would outlive the program's removal; the
// same layout outside the system's data folders, another folder name or a missing file still does.
TEST(LibMainFormDesktop, AnInstalledProgramLeavesTheUsersFolderAlone) {
  QTemporaryDir Root;
  ASSERT_TRUE(Root.isValid());
  const QString Prefix = Root.path() + QStringLiteral("/usr"), Share = Prefix + QStringLiteral("/share");
  ASSERT_TRUE(QDir().mkpath(Share + QStringLiteral("/applications")) && QDir().mkpath(Share + QStringLiteral("/mime/packages")));
  for (const QString& F : {Share + QStringLiteral("/applications/com.vlmsoftware.TessaroMEDIA.desktop"),
                           Share + QStringLiteral("/mime/packages/com.vlmsoftware.TessaroMEDIA.xml")}) {
    QFile File(F);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  }
  const QString Installed = Prefix + QStringLiteral("/lib/tessaromedia/TessaroMEDIA");
  const QByteArray DataDirs = qgetenv("XDG_DATA_DIRS");
  const QString Data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString Entry = Data + QStringLiteral("/applications/com.vlmsoftware.TessaroMEDIA.desktop");
  struct TCase {
    const char* Name;
    QString Program;
    bool SystemFolder;  // the prefix's share among the system's data folders
    bool Installed;
  };
  const TCase Cases[] = {
      {"the package's layout", Installed, true, true},
      {"the same layout in a folder the desktop does not read", Installed, false, false},
      {"another folder than lib/tessaromedia", Prefix + QStringLiteral("/lib/other/TessaroMEDIA"), true, false},
      {"a build folder", Root.path() + QStringLiteral("/build/bin/TessaroMEDIA"), true, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    qputenv("XDG_DATA_DIRS", (C.SystemFolder ? Share.toUtf8() + ":" : QByteArray()) + "/usr/local/share:/usr/share");
    QFile::remove(Entry);
    RegisterProgramPathOverride = C.Program;
    EXPECT_EQ(InstalledWithDesktopFiles(C.Program), C.Installed);
    EXPECT_EQ(RegisterProjectFileTypes() == 0, C.Installed);
    EXPECT_EQ(QFileInfo::exists(Entry), !C.Installed);
  }
  // A desktop file missing from the installed layout: the user's copies are written.
  QFile::remove(Share + QStringLiteral("/mime/packages/com.vlmsoftware.TessaroMEDIA.xml"));
  qputenv("XDG_DATA_DIRS", Share.toUtf8() + ":/usr/share");
  EXPECT_FALSE(InstalledWithDesktopFiles(Installed));
  RegisterProgramPathOverride.clear();
  if (DataDirs.isNull())
    qunsetenv("XDG_DATA_DIRS");
  else
    qputenv("XDG_DATA_DIRS", DataDirs);
}

}  // namespace

namespace {

void WriteBytes(const QString& Path, const QByteArray& Bytes) {
  QFile f(Path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << Path.toStdString();
  f.write(Bytes);
}

QByteArray ReadBytes(const QString& Path) {
  QFile f(Path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two textures of one name from two folders both survive in the user's textures, each found again
// by its stored text; the same bytes again reuse their copy; a texture of the program folder is
// stored relative to it.
TEST(LibMainFormTextures, TwoTexturesOfOneNameSurvive) {
  QTemporaryDir a, b;
  WriteBytes(a.path() + "/wood.jpg", "first wood");
  WriteBytes(b.path() + "/wood.jpg", "second wood");
  const QString first = StoreTextureFile(a.path() + "/wood.jpg");
  const QString second = StoreTextureFile(b.path() + "/wood.jpg");
  EXPECT_EQ(first, QStringLiteral("Data/Textures/wood.jpg"));
  EXPECT_TRUE(second.startsWith(QStringLiteral("Data/Textures/")) && second.endsWith(QStringLiteral(".jpg")));
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadBytes(ResolveTextureFile(first)), QByteArray("first wood"));
  EXPECT_EQ(ReadBytes(ResolveTextureFile(second)), QByteArray("second wood"));
  EXPECT_EQ(StoreTextureFile(b.path() + "/wood.jpg"), second);
  EXPECT_EQ(StoreTextureFile(a.path() + "/wood.jpg"), first);
  EXPECT_EQ(StoreTextureFile(AppPath + "Data/Presets/No_Effects.eff"), QStringLiteral("Data/Presets/No_Effects.eff"));
  EXPECT_EQ(StoreTextureFile(a.path() + "/missing.jpg"), a.path() + "/missing.jpg");
  EXPECT_EQ(ResolveTextureFile(QStringLiteral("Data/Textures/none.jpg")), QString());
  EXPECT_EQ(ResolveTextureFile(QStringLiteral("Data/../../etc/passwd")), QString());
  QDir(GetUserAppDataDir() + "Data/Textures").removeRecursively();
}

}  // namespace

namespace {

void WriteText(const QString& Path, const QByteArray& Bytes) {
  QDir().mkpath(QFileInfo(Path).path());
  QFile f(Path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << Path.toStdString();
  f.write(Bytes);
}

}  // namespace

// The preset name files replace the user's copies (an absent optional one is skipped); the
// program's overlay-effect folder joins the user's without replacing the user's files.
TEST(LibMainFormFolders, InstallsTheUsersPresetFiles) {
  QTemporaryDir Program;
  const QString P = Program.path() + QLatin1Char('/');
  const QString U = GetUserAppDataDir();
  WriteText(P + "Data/Presets/Names.dat", "names");
  WriteText(P + "Data/Presets/CtgNames.dat", "categories");
  WriteText(P + "Data/Presets/Favorites.dat", "favourites");
  WriteText(P + "VEff/a.info", "program a");
  WriteText(P + "VEff/sub/b.info", "program b");
  WriteText(U + "Names.dat", "old names");
  WriteText(U + "VEff/a.info", "users a");
  QFile::remove(U + "NamesExt.dat");
  const QString SavedAppPath = AppPath;
  AppPath = P;
  InstallUserPresetFiles();
  AppPath = SavedAppPath;
  EXPECT_EQ(ReadBytes(U + "Names.dat"), QByteArray("names"));
  EXPECT_EQ(ReadBytes(U + "CtgNames.dat"), QByteArray("categories"));
  EXPECT_EQ(ReadBytes(U + "Favorites.dat"), QByteArray("favourites"));
  EXPECT_FALSE(QFileInfo::exists(U + "NamesExt.dat"));
  EXPECT_TRUE(QFileInfo(U + "UserPresets").isDir());
  EXPECT_EQ(ReadBytes(U + "VEff/a.info"), QByteArray("users a"));
  EXPECT_EQ(ReadBytes(U + "VEff/sub/b.info"), QByteArray("program b"));
  for (const char* Name : {"Names.dat", "CtgNames.dat", "Favorites.dat"}) QFile::remove(U + Name);
  QDir(U + "VEff").removeRecursively();
  QDir(U + "UserPresets").removeRecursively();
}

// Labels and panels inside a clickable card take the card's handler, at any depth and through
// plain containers; a label outside any clickable panel and a plain container get none.
TEST(LibMainFormPanels, PropagatesTheCardsClickHandler) {
  QWidget Box;
  TLabel Outside(&Box);
  TPanel Card(&Box);
  int32_t CardClicks = 0;
  Card.OnClick = [&](TObject*) { ++CardClicks; };
  TLabel Title(&Card);
  TPanel Inner(&Card);
  TLabel Deep(&Inner);
  QWidget Plain(&Card);
  TLabel InPlain(&Plain);
  PropagatePanelClicks(&Box);
  EXPECT_FALSE(Outside.OnClick);
  for (TNotifyEvent* Handler : {&Title.OnClick, &Inner.OnClick, &Deep.OnClick, &InPlain.OnClick}) {
    ASSERT_TRUE(*Handler);
    (*Handler)(nullptr);
  }
  EXPECT_EQ(CardClicks, 4);
  PropagatePanelClicks(nullptr);
}
