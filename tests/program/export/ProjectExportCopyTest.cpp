#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/Localization.h"
#include "program/export/ProjectExportCopy.h"
#include "support/TestSupport.h"

namespace {

QStringList FilesBelow(const QString& Folder) {
  QStringList Names;
  const QDir Root(Folder);
  for (const QString& N : Root.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    Names << N;
  Names.sort();
  return Names;
}

}  // namespace

// The proposed folder: the project's own folder and name, else the export name in the projects
// folder (or Documents when that is gone); a folder that is there and not empty moves on to "(2)",
// "(3)" with no blank before the bracket; an empty one is taken.
TEST(ProjectExportCopy, ProposedFolder) {
  const QString Root = MakeTestDir(QStringLiteral("proposal"));
  const QString Projects = Root + QStringLiteral("projects/");
  const QString Docs = Root + QStringLiteral("docs/");
  ASSERT_TRUE(QDir().mkpath(Projects));
  ASSERT_TRUE(QDir().mkpath(Docs));
  ASSERT_TRUE(QDir().mkpath(Projects + QStringLiteral("Trip(2)")));  // empty: taken
  ASSERT_TRUE(WriteTestFile(Projects + QStringLiteral("Trip/a.txt"), "x"));
  ASSERT_TRUE(WriteTestFile(Projects + ExportFolderName + QStringLiteral("/a.txt"), "x"));
  ASSERT_TRUE(WriteTestFile(Projects + ExportFolderName + QStringLiteral("(2)/a.txt"), "x"));
  struct {
    QString PrjFile, ProjectsFolder, Expected;
  } Rows[] = {
      {QString(), Projects, Projects + ExportFolderName + QStringLiteral("(3)/")},
      {QString(), Root + QStringLiteral("gone/"), Docs + ExportFolderName + QStringLiteral("/")},
      {QString(), QString(), Docs + ExportFolderName + QStringLiteral("/")},
      {Projects + QStringLiteral("Trip.prjnsp"), Docs, Projects + QStringLiteral("Trip(2)/")},
      {Projects + QStringLiteral("New.prjnsp"), Docs, Projects + QStringLiteral("New/")},
  };
  for (const auto& R : Rows) EXPECT_EQ(ProposeExportFolder(R.PrjFile, R.ProjectsFolder, Docs), R.Expected) << R.PrjFile.toStdString();
}

TEST(ProjectExportCopy, ExportedProjectName) {
  struct {
    QString PrjFile, Name, Expected;
  } Rows[] = {
      {QStringLiteral("/p/a.prjsp"), QStringLiteral("x"), QStringLiteral("/t/a.prjsp.prjnsp")},
      {QStringLiteral("/p/b.PRJNSP"), QStringLiteral("x"), QStringLiteral("/t/b.PRJNSP")},
      {QString(), QStringLiteral("Новый проект"), QStringLiteral("/t/Новый проект.prjnsp")},
  };
  for (const auto& R : Rows) EXPECT_EQ(ExportProjectFileName(QStringLiteral("/t"), R.PrjFile, R.Name), R.Expected);
}

// What becomes of each listed file: copied to its kind's folder; two files of one name both kept
// (the second under "name (2)"); a copy an earlier export left there is used, a different file of
// that name never replaced; a file already in its kind's folder left where it is; anything that is
// not a regular file never opened; picture entries of other kinds skipped.
TEST(ProjectExportCopy, PlanKeepsEveryFileAndReplacesNone) {
  const QString Root = MakeTestDir(QStringLiteral("plan"));
  const QString Src = Root + QStringLiteral("src/");
  const QString T = Root + QStringLiteral("out/");
  ASSERT_TRUE(WriteTestFile(Src + QStringLiteral("a/clip.mp4"), "first clip"));
  ASSERT_TRUE(WriteTestFile(Src + QStringLiteral("b/clip.mp4"), "second clip, longer"));
  ASSERT_TRUE(WriteTestFile(Src + QStringLiteral("song.mp3"), "song"));
  ASSERT_TRUE(WriteTestFile(Src + QStringLiteral("pic.jpg"), "picture"));
  ASSERT_TRUE(WriteTestFile(Src + QStringLiteral("layer.png"), "layer"));
  ASSERT_TRUE(QDir().mkpath(Src + QStringLiteral("folder.mp4")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Src + QStringLiteral("pipe.mp4")).constData(), 0600), 0);
  ASSERT_EQ(::symlink("nowhere.mp4", QFile::encodeName(Src + QStringLiteral("dangling.mp4")).constData()), 0);
  const auto Folders = MakeExportFolders(T);
  for (const char* Sub : {"Video", "Image", "Image/Layers", "Audio"}) EXPECT_TRUE(QFileInfo(T + QLatin1String(Sub)).isDir());
  // What an earlier export left: the same song, and another picture of the photo's name.
  ASSERT_TRUE(WriteTestFile(T + QStringLiteral("Audio/song.mp3"), "song"));
  ASSERT_TRUE(WriteTestFile(T + QStringLiteral("Image/pic.jpg"), "another picture"));
  ASSERT_TRUE(WriteTestFile(T + QStringLiteral("Video/own.mp4"), "already in place"));

  const TTaggedFileList Media{
      {Src + QStringLiteral("a/clip.mp4"), FileTagVideo},     {Src + QStringLiteral("b/clip.mp4"), FileTagVideo},
      {Src + QStringLiteral("song.mp3"), FileTagAudio},       {Src + QStringLiteral("pic.jpg"), FileTagPhoto},
      {T + QStringLiteral("Video/own.mp4"), FileTagVideo},    {Src + QStringLiteral("folder.mp4"), FileTagVideo},
      {Src + QStringLiteral("pipe.mp4"), FileTagVideo},       {Src + QStringLiteral("dangling.mp4"), FileTagVideo},
      {Src + QStringLiteral("missing.mp4"), FileTagVideo},
  };
  const TTaggedFileList Pictures{{Src + QStringLiteral("layer.png"), FileTagLayerPicture},
                                 {Src + QStringLiteral("pic.jpg"), FileTagPhoto}};
  const auto Plan = PlanProjectExport(Media, Pictures, Folders);
  struct {
    TExportFile::TAction Action;
    QString Target;
    bool Renamed;
  } Expected[] = {
      {TExportFile::Copy, T + QStringLiteral("Video/clip.mp4"), false},
      {TExportFile::Copy, T + QStringLiteral("Video/clip (2).mp4"), true},
      {TExportFile::AlreadyThere, T + QStringLiteral("Audio/song.mp3"), false},
      {TExportFile::Copy, T + QStringLiteral("Image/pic (2).jpg"), true},
      {TExportFile::InPlace, T + QStringLiteral("Video/own.mp4"), false},
      {TExportFile::Unusable, QString(), false},
      {TExportFile::Unusable, QString(), false},
      {TExportFile::Unusable, QString(), false},
      {TExportFile::Unusable, QString(), false},
      {TExportFile::Copy, T + QStringLiteral("Image/Layers/layer.png"), false},
  };
  ASSERT_EQ(Plan.size(), std::size(Expected));
  for (size_t i = 0; i < Plan.size(); ++i) {
    SCOPED_TRACE(Plan[i].Source.toStdString());
    EXPECT_EQ(Plan[i].Action, Expected[i].Action);
    EXPECT_EQ(QDir::cleanPath(Plan[i].Target), QDir::cleanPath(Expected[i].Target));
    EXPECT_EQ(Plan[i].Renamed, Expected[i].Renamed);
  }

  // The run copies what it should, names what it could not, and never blocks on the pipe.
  bool Done = false;
  TProjectExportCopy Copy(Plan, nullptr, [&] { Done = true; });
  Copy.Start();
  Copy.Wait();
  EXPECT_TRUE(Done);
  EXPECT_FALSE(Copy.Stopped());
  EXPECT_EQ(Copy.NotCopied(), (QStringList{Src + QStringLiteral("folder.mp4"), Src + QStringLiteral("pipe.mp4"),
                                           Src + QStringLiteral("dangling.mp4"), Src + QStringLiteral("missing.mp4")}));
  EXPECT_EQ(ReadTestFile(T + QStringLiteral("Video/clip.mp4")), "first clip");
  EXPECT_EQ(ReadTestFile(T + QStringLiteral("Video/clip (2).mp4")), "second clip, longer");
  EXPECT_EQ(ReadTestFile(T + QStringLiteral("Image/pic.jpg")), "another picture");
  EXPECT_EQ(ReadTestFile(T + QStringLiteral("Image/pic (2).jpg")), "picture");
  EXPECT_EQ(ReadTestFile(T + QStringLiteral("Image/Layers/layer.png")), "layer");
  EXPECT_EQ(FilesBelow(T + QStringLiteral("Video")),
            (QStringList{QStringLiteral("clip (2).mp4"), QStringLiteral("clip.mp4"), QStringLiteral("own.mp4")}));

  // Exported again into the same folder: nothing is copied twice, no "(3)" appears.
  const auto Again = PlanProjectExport(Media, Pictures, Folders);
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(Again[i].Action, TExportFile::Copy) << Again[i].Source.toStdString();
  EXPECT_EQ(QDir::cleanPath(Again[1].Target), QDir::cleanPath(T + QStringLiteral("Video/clip (2).mp4")));
}

// A subfolder that cannot be made (a file holds its name) sends its kind to the folder itself.
TEST(ProjectExportCopy, BlockedSubfolderFallsBackToTheTarget) {
  const QString T = MakeTestDir(QStringLiteral("blocked"));
  ASSERT_TRUE(WriteTestFile(T + QStringLiteral("Audio"), "a file"));
  const auto Folders = MakeExportFolders(T);
  EXPECT_EQ(Folders.at(FileTagAudio), T);
  EXPECT_EQ(Folders.at(FileTagVideo), T + QStringLiteral("Video/"));
}

// A stopped copy, an unreadable source and an existing target: the media's name never holds a
// partial file, nothing temporary stays, nothing is replaced.
TEST(ProjectExportCopy, ChunkCopyLeavesOnlyWholeFiles) {
  const QString Root = MakeTestDir(QStringLiteral("chunks"));
  QByteArray Data(300 * 1024, '\0');
  for (int i = 0; i < Data.size(); ++i) Data[i] = char(i * 7 + (i >> 9));
  ASSERT_TRUE(WriteTestFile(Root + QStringLiteral("src.bin"), Data));
  ASSERT_TRUE(QDir().mkpath(Root + QStringLiteral("out")));
  const QString Out = Root + QStringLiteral("out/");

  std::atomic<bool> Stop{false};
  int Chunks = 0;
  QString Error;
  EXPECT_EQ(CopyFileInChunks(Root + QStringLiteral("src.bin"), Out + QStringLiteral("stopped.bin"), Stop, &Error,
                             64 * 1024,
                             [&](int64_t) {
                               ++Chunks;
                               Stop = true;
                             }),
            TChunkCopyResult::Stopped);
  EXPECT_EQ(Chunks, 1);
  EXPECT_EQ(FilesBelow(Out), QStringList());

  Stop = false;
  EXPECT_EQ(CopyFileInChunks(Root + QStringLiteral("src.bin"), Out + QStringLiteral("whole.bin"), Stop, &Error, 64 * 1024),
            TChunkCopyResult::Copied);
  EXPECT_EQ(ReadTestFile(Out + QStringLiteral("whole.bin")), Data);

  ASSERT_TRUE(WriteTestFile(Out + QStringLiteral("taken.bin"), "the user's"));
  EXPECT_EQ(CopyFileInChunks(Root + QStringLiteral("src.bin"), Out + QStringLiteral("taken.bin"), Stop, &Error),
            TChunkCopyResult::Failed);
  EXPECT_EQ(ReadTestFile(Out + QStringLiteral("taken.bin")), "the user's");

  if (::geteuid() != 0) {
    ASSERT_TRUE(WriteTestFile(Root + QStringLiteral("locked.bin"), "secret"));
    ASSERT_EQ(::chmod(QFile::encodeName(Root + QStringLiteral("locked.bin")).constData(), 0), 0);
    EXPECT_EQ(CopyFileInChunks(Root + QStringLiteral("locked.bin"), Out + QStringLiteral("locked.bin"), Stop, &Error),
              TChunkCopyResult::Failed);
    EXPECT_FALSE(Error.isEmpty());
  }
  EXPECT_EQ(FilesBelow(Out), (QStringList{QStringLiteral("taken.bin"), QStringLiteral("whole.bin")}));
}

// A stop during the run ends the current file within a chunk and names it and the rest as not
// copied.
TEST(ProjectExportCopy, StoppedRunNamesWhatItLeft) {
  const QString Root = MakeTestDir(QStringLiteral("stopped run"));
  ASSERT_TRUE(WriteTestFile(Root + QStringLiteral("a.mp4"), "a"));
  ASSERT_TRUE(WriteTestFile(Root + QStringLiteral("b.mp4"), "b"));
  const auto Plan = PlanProjectExport({{Root + QStringLiteral("a.mp4"), FileTagVideo}, {Root + QStringLiteral("b.mp4"), FileTagVideo}},
                                      {}, MakeExportFolders(Root + QStringLiteral("out/")));
  TProjectExportCopy* Self = nullptr;
  TProjectExportCopy Copy(Plan, [&](int32_t i) { if (i == 0) Self->RequestStop(); }, nullptr);
  Self = &Copy;
  Copy.Start();
  Copy.Wait();
  EXPECT_TRUE(Copy.Stopped());
  EXPECT_EQ(Copy.NotCopied(), QStringList{Root + QStringLiteral("b.mp4")});
  EXPECT_TRUE(QFileInfo::exists(Root + QStringLiteral("out/Video/a.mp4")));
  EXPECT_FALSE(QFileInfo::exists(Root + QStringLiteral("out/Video/b.mp4")));
}
