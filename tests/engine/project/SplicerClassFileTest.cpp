// Project files: the tree the writers emit, reading it back, and what a failing save or a damaged
// file must never cost.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>
#include <set>
#include <QWidget>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"
#include "Dialogs/DlgProgress/DlgProgress.h"
#include "engine/project/ProjectFolders.h"
#include "engine/project/ProjectLoadPace.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassRecent.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/SimploXML.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"
#include "foundation/TempManager.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFormat.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxView.h"
#include "support/ChildProcess.h"
#include "support/MediaFixtures.h"
#include "support/PeakMemory.h"
#include "support/ProjectGenerator.h"
#include "support/ProjectHostRecorder.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

namespace {

// A host with a window: loads show their progress and ask about missing files.
class TFileTestHost : public TProjectHostRecorder {
public:
  QWidget* DialogOwner() override { return Owner; }
  void SetDown(TProjectOnButton B, bool Value) override { Downs[B] = Value; }
  QWidget* Owner = nullptr;
  std::map<TProjectOnButton, bool> Downs;
};

// A project on a headless storyboard.
struct TFileTestProject {
  explicit TFileTestProject(IProjectHost* Host = nullptr) : P(Host) { P.StoryBoard = &Board; }
  TStoryboardModel Board;
  TProjectSplicer P;
};

// A JPEG of W x H written to Path.
QString FileTestPhoto(const QString& Path, int W, int H) {
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(qRgb(200, 40, 40));
  EXPECT_TRUE(WriteTestFile(Path, EncodedPicture(I, "jpeg")));
  return Path;
}

void FileTestAddPhoto(TProjectSplicer& P, const QString& File, int32_t Id, int64_t Duration = 4000) {
  auto V = std::make_unique<TVideoItemPhoto>();
  V->PhotoFile = File;
  V->Duration = Duration;
  V->Transition.Duration = 1000;
  V->SetID(Id);
  P.AddItem(std::move(V), false, Id < 0, -1, true, nullptr);
}

// T with one photo clip (a 64 x 48 JPEG in Dir) saved as Dir + Name; the file's path.
QString FileTestOnePhoto(TFileTestProject& T, const QString& Dir, const QString& Name, int32_t Id) {
  FileTestAddPhoto(T.P, FileTestPhoto(Dir + QStringLiteral("a.jpg"), 64, 48), Id);
  T.P.SaveProject(Dir + Name, true, true);
  return Dir + Name;
}

// N audio entries of files that do not exist: a project that writes a long file.
void FileTestManyAudio(TProjectSplicer& P, int N) {
  for (int i = 0; i < N; ++i) P.AudioList->AudioFiles.push_back(TAudioFile{QStringLiteral("/m/%1.mp3").arg(i), {}, 0, 0, {}});
}

// The names of Root's children, in order.
QStringList FileTestChildren(TElementDocXML* Root) {
  QStringList L;
  if (Root)
    for (TElementDocXML* C : Root->Elements()) L << C->Name();
  return L;
}

// The children of the container in Buffer, read through PF.
QStringList FileTestOrder(TProjectFile& PF, QBuffer& Buffer) {
  Buffer.seek(0);
  PF.AttachStream(&Buffer, true, 0, true);
  return FileTestChildren(PF.GetRoot());
}

// A project file of our own making: the root "Project" filled by Fill.
void FileTestCrafted(const QString& File, const std::function<void(TProjectFile& PF, TElementDocXML* Root)>& Fill) {
  TProjectFile PF;
  PF.SetFileName(File);
  PF.OpenFile(false, 0, false);
  Fill(PF, PF.AddElementXML(QStringLiteral("Project")));
  PF.FlushXML();
}

QStringList FileTestWords(const char* Text) { return QString::fromLatin1(Text).split(QLatin1Char(' ')); }

QStringList FileTestOrder(TProjectFile& PF, const QString& File) {
  PF.SetFileName(File);
  PF.OpenFile(true, 0, true);
  return FileTestChildren(PF.GetRoot());
}

}  // namespace

TEST(SplicerProjectFile, WritersEmitTheirChildrenInTheirOrder) {
  TProjectFolders Folders(QStringLiteral("fileorder"));
  TFileTestProject T;
  const QString F = FileTestOnePhoto(T, Folders.Dir, QStringLiteral("o.prjnsp"), -1);
  TProjectFile PF;
  EXPECT_EQ(FileTestOrder(PF, F), FileTestWords("VersionInfo ProjectDuration MusicsData SlideCount LayersLink "
                                                "VideoLayersLink MusicsLink RecordsLink LayersOn VideoLayersOn MusicOn "
                                                "RecordsOn RecordsData TextStyle Ratio MixMusic Item AudioProject "
                                                "ProjectFiles"));
  EXPECT_EQ(PF.ReadInteger(PF.GetElementXML(QStringLiteral("Ratio"), PF.GetRoot()), QStringLiteral("X"), -1), 0);

  QBuffer M;
  M.open(QIODevice::ReadWrite);
  T.P.SaveProjectMemory(&M, false);
  TProjectFile PM;
  EXPECT_EQ(FileTestOrder(PM, M), FileTestWords("VersionInfo MusicsData SlideCount LayersLink VideoLayersLink MusicsLink "
                                                "RecordsLink LayersOn VideoLayersOn MusicOn RecordsOn RecordsData "
                                                "TextStyle Ratio MixMusic Item AudioProject"));

  T.P.SetRatio(4, 3);
  QBuffer S;
  S.open(QIODevice::ReadWrite);
  EXPECT_TRUE(T.P.SaveProjectToStream(&S));
  TProjectFile PS;
  EXPECT_EQ(FileTestOrder(PS, S), FileTestWords("VersionInfo Layers SlideCount LayersLink VideoLayersLink MusicsLink "
                                                "RecordsLink LayersOn VideoLayersOn MusicOn RecordsOn MusicsData "
                                                "RecordsData TextStyle Ratio MixMusic Item TimeLine_0 AudioProject"));
  // The snapshot keeps the ratio an automatic project has at the moment.
  EXPECT_EQ(PS.ReadInteger(PS.GetElementXML(QStringLiteral("Ratio"), PS.GetRoot()), QStringLiteral("X"), -1), 4);
  EXPECT_EQ(FileTestChildren(PS.GetElementXML(QStringLiteral("Layers"), PS.GetRoot())), QStringList{QStringLiteral("PLXParamsLayers")});
}

// A snapshot hands its bytes to a memory stream without copying them; a file, a memory stream
// that held something before and a second snapshot must all receive the very same bytes.
TEST(SplicerProjectFile, ASnapshotIsTheSameBytesWhateverReceivesIt) {
  TProjectFolders Folders(QStringLiteral("snapbytes"));
  const TGeneratedMedia Media = GenerateProjectMedia(Folders.Dir + QStringLiteral("media/"), TProjectShape::Small());
  ASSERT_TRUE(Media.Ok);
  TFileTestProject A;
  GenerateProject(A.P, Media, TProjectShape::Small());
  QBuffer Fresh;
  Fresh.open(QIODevice::ReadWrite);
  ASSERT_TRUE(A.P.SaveProjectToStream(&Fresh));
  const QByteArray Bytes = Fresh.data();
  ASSERT_GT(Bytes.size(), 1000);
  EXPECT_EQ(Fresh.pos(), Bytes.size());
  TProjectStream Back;
  ASSERT_TRUE(Back.LoadFromBytes(Bytes));
  EXPECT_EQ(Back.GetRoot()->Name(), QStringLiteral("Project"));

  QByteArray Used(3 * Bytes.size(), 'x');
  QBuffer Reused(&Used);
  Reused.open(QIODevice::ReadWrite);
  Reused.seek(17);
  ASSERT_TRUE(A.P.SaveProjectToStream(&Reused));
  EXPECT_EQ(Used, Bytes);

  const QString F = Folders.Dir + QStringLiteral("snapshot.bin");
  {
    QFile Out(F);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(A.P.SaveProjectToStream(&Out));
  }
  QFile In(F);
  ASSERT_TRUE(In.open(QIODevice::ReadOnly));
  EXPECT_EQ(In.readAll(), Bytes);
}

TEST(SplicerProjectFile, AProjectReopensEqualFromItsFileItsCopyAndMemory) {
  TProjectFolders Folders(QStringLiteral("fileround"));
  const TGeneratedMedia Media = GenerateProjectMedia(Folders.Dir + QStringLiteral("media/"), TProjectShape::Small());
  ASSERT_TRUE(Media.Ok);
  TFileTestProject A;
  GenerateProject(A.P, Media, TProjectShape::Small());
  A.P.AudioList->AudioFiles.push_back(TAudioFile{Media.Photos[0], QStringLiteral("end"), 1999, 5000, {}});
  const QString F = Folders.Dir + QStringLiteral("p/r.prjnsp");
  ASSERT_TRUE(QDir().mkpath(Folders.Dir + QStringLiteral("p")));
  A.P.SaveProject(F, false, true);
  QStringList Expected = ProjectModel(A.P);
  // Times are stored in whole seconds.
  Expected.replaceInStrings(QStringLiteral(" 1999 "), QStringLiteral(" 1000 "));
  ASSERT_EQ(A.P.List.size(), 4u);

  TFileTestProject B;
  B.P.LoadProject(F, nullptr);
  EXPECT_TRUE(SameProject(B.P, Expected));
  // The storyboard is laid out for every clip the load added, not for some of them.
  EXPECT_EQ(B.Board.FramesLaidOut, B.Board.FrameList().Count());
  EXPECT_EQ(B.P.PrjFileName(), F);
  EXPECT_EQ(B.P.Name, QStringLiteral("r"));
  EXPECT_FALSE(B.P.Modified);
  EXPECT_EQ(B.P.FileNameBkp(), Folders.Dir + QStringLiteral("p/r.bkpsp"));

  // Its autosave copy beside it: the project's name and file (a save goes back into it), modified.
  B.P.Modified = true;
  B.P.SaveProjectBkp();
  TFileTestProject C;
  C.P.LoadProject(Folders.Dir + QStringLiteral("p/r.bkpsp"), nullptr);
  EXPECT_TRUE(SameProject(C.P, Expected));
  EXPECT_EQ(C.P.Name, QStringLiteral("r"));
  EXPECT_EQ(C.P.PrjFileName(), F);
  EXPECT_TRUE(C.P.Modified);
  EXPECT_EQ(C.P.FileNameBkp(), Folders.Dir + QStringLiteral("p/r.bkpsp"));

  QBuffer M;
  M.open(QIODevice::ReadWrite);
  A.P.SaveProjectMemory(&M, true);
  TFileTestProject D;
  EXPECT_TRUE(D.P.LoadProjectFromStream(&M, nullptr, nullptr));
  EXPECT_TRUE(SameProject(D.P, Expected));
  EXPECT_EQ(D.Board.FramesLaidOut, D.Board.FrameList().Count());
  EXPECT_TRUE(D.P.Modified);
  EXPECT_TRUE(D.P.PrjFileName().isEmpty());
  EXPECT_TRUE(D.P.FileNameBkp().isEmpty());
}

// A load that leaves the pictures to the thumbnail renderer reads and saves the same project as one
// that composes them; its clips wait without a picture, and a photo's small preview is made when it
// is asked for.
TEST(SplicerProjectFile, ALoadWithoutPicturesReadsAndSavesTheSameProject) {
  TProjectFolders Folders(QStringLiteral("filelater"));
  const TGeneratedMedia Media = GenerateProjectMedia(Folders.Dir + QStringLiteral("media/"), TProjectShape::Small());
  ASSERT_TRUE(Media.Ok);
  const QString F = Folders.Dir + QStringLiteral("a.prjnsp");
  {
    TFileTestProject A;
    GenerateProject(A.P, Media, TProjectShape::Small());
    A.P.SaveProject(F, false, true);
  }
  TFileTestProject Now, Later;
  Later.P.LoadPicturesLater = true;
  Now.P.LoadProject(F, nullptr);
  Later.P.LoadProject(F, nullptr);
  ASSERT_GT(Now.P.Count(), 0);
  EXPECT_TRUE(SameProject(Later.P, ProjectModel(Now.P)));
  int32_t Photo = -1;
  for (int32_t i = 0; i < Later.P.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(Now.Board.FrameList().GetFrame(i)->Bitmap32->Empty());
    EXPECT_TRUE(Later.Board.FrameList().GetFrame(i)->Bitmap32->Empty());
    EXPECT_TRUE(Later.P.List[size_t(i)]->PreviewMini().Empty());
    if (Later.P.List[size_t(i)]->TypeItem == tiPhoto && Photo < 0) Photo = i;
  }
  ASSERT_GE(Photo, 0);
  const std::unique_ptr<TBitmap32> Mini = Later.P.GetMiniPreview(Photo, 0, false);
  ASSERT_NE(Mini, nullptr);
  EXPECT_FALSE(Mini->Empty());
  EXPECT_EQ(Mini->Width(), Now.P.List[size_t(Photo)]->PreviewMini().Width());
  EXPECT_EQ(Mini->Height(), Now.P.List[size_t(Photo)]->PreviewMini().Height());

  // Saved and read again, it is still the project the composing load read.
  const QString Saved = Folders.Dir + QStringLiteral("saved.prjnsp");
  Later.P.SaveProject(Saved, false, true);
  TFileTestProject Again;
  Again.P.LoadProject(Saved, nullptr);
  EXPECT_TRUE(SameProject(Again.P, ProjectModel(Now.P)));
}

TEST(SplicerProjectFile, AProjectFileInTheOlderLayoutLoads) {
  TProjectFolders Folders(QStringLiteral("filelegacy"));
  const TGeneratedMedia Media = GenerateProjectMedia(Folders.Dir, TProjectShape::Small());
  ASSERT_TRUE(Media.Ok);
  const QString F = Folders.Dir + QStringLiteral("old.prjsp");
  WriteLegacyProject(F, Media.Photos[0], Media.Videos[0], Media.Tone);
  TFileTestHost Host;
  TFileTestProject L(&Host);
  L.P.LoadProject(F, nullptr);
  EXPECT_EQ(L.P.PrjMajor(), 21);
  EXPECT_TRUE(L.P.VideoPostCard());
  // Without "Ratio" and "MixMusic": automatic ratio and the mixing defaults.
  EXPECT_TRUE(L.P.AutoRatio());
  EXPECT_FALSE(L.P.MixMusic());
  EXPECT_EQ(L.P.MixVol(), 32);
  // The template given as a plain text that begins with the declaration gets its prefix.
  EXPECT_EQ(L.P.LayersData(), QStringLiteral("&п;&»;&ї;&#60;?xml version=\"1.0\"?>&#62;<PlxProject/>"));
  ASSERT_EQ(L.P.List.size(), 2u);
  EXPECT_EQ(L.P.List[0]->TypeItem, tiPhoto);
  EXPECT_EQ(L.P.List[0]->ID(), 5);
  EXPECT_EQ(L.P.List[0]->Duration, 3500);
  EXPECT_EQ(static_cast<TVideoItemFile&>(*L.P.List[1]).VideoFile, Media.Videos[0]);
  EXPECT_EQ(L.P.ProjectFiles(), QStringList{Media.Videos[0]});
  EXPECT_EQ(L.Board.LayerMusic().Volume, 200);
  EXPECT_TRUE(L.Board.LayerMusic().FadersEnabled);
  EXPECT_EQ(L.Board.LayerMusic().FadersStart, 700);
  EXPECT_EQ(L.Board.LayerRecords().Volume, 90);
  EXPECT_FALSE(L.Board.LayerRecords().FadersEnabled);
  ASSERT_EQ(L.Board.LayerMusic().Count(), 1);
  EXPECT_EQ(L.Board.LayerMusic().GetTrack(0)->ID, 7);
  ASSERT_EQ(L.Board.LayerRecords().Count(), 1);
  EXPECT_EQ(L.Board.LayerRecords().GetTrack(0)->Title, QStringLiteral("Старая дорожка"));
  ASSERT_EQ(L.Board.LayerLayers().Count(), 1);
  EXPECT_EQ(L.Board.LayerLayers().GetLayer(0)->Title, QStringLiteral("Старая надпись"));
  EXPECT_FALSE(Host.Downs.at(pobMusicOn));
}

TEST(SplicerProjectFile, AFailedSaveLeavesTheOldFileAndEveryNameAsTheyWere) {
  TProjectFolders Folders(QStringLiteral("filefail"));
  TFileTestProject T;
  const QString F = Folders.Dir + QStringLiteral("f.prjnsp");
  T.P.SaveProject(F, false, true);
  const QByteArray Old = ReadTestFile(F);
  T.P.Modified = true;
  T.P.SaveProjectBkp();
  const QString Copy = T.P.FileNameBkp();
  ASSERT_TRUE(QFileInfo::exists(Copy));
  FileTestManyAudio(T.P, 300);
  T.P.Name = QStringLiteral("edited");
  const QStringList Recent = T.P.RecentFile->RecentListProjects;
  const QString G = Folders.Dir + QStringLiteral("g.prjnsp");
  ASSERT_TRUE(WriteTestFile(G, Old));
  const QStringList FilesBefore = QDir(Folders.Dir).entryList(QDir::Files);
  // Over itself and as another file, in a child that may write no more than the old file's size.
  for (const QString& Target : {F, G}) {
    const int Code = RunWithFileSizeLimit(rlim_t(Old.size() + 64), [&] {
      bool Raised = false;
      try {
        T.P.SaveProject(Target, false, true);
      } catch (const EInOutError&) {
        Raised = true;
      }
      int Bad = Raised ? 0 : 1;
      if (ReadTestFile(Target) != Old) Bad |= 2;
      if (QDir(Folders.Dir).entryList(QDir::Files) != FilesBefore) Bad |= 4;  // no sibling left
      if (T.P.Name != QStringLiteral("edited") || T.P.PrjFileName() != F || !T.P.Modified) Bad |= 8;
      if (!QFileInfo::exists(Copy) || T.P.FileNameBkp() != Copy) Bad |= 16;
      if (T.P.RecentFile->RecentListProjects != Recent) Bad |= 32;
      return Bad;
    });
    EXPECT_EQ(Code, 0) << Target.toStdString();
  }
}

TEST(SplicerProjectFile, AKilledSaveNeverLeavesABrokenTarget) {
  TProjectFolders Folders(QStringLiteral("filekill"));
  TFileTestProject Old, New;
  FileTestManyAudio(New.P, 3000);
  const QString F = Folders.Dir + QStringLiteral("k.prjnsp");
  Old.P.SaveProject(F, true, true);
  const QByteArray OldBytes = ReadTestFile(F);
  std::mt19937 Random(48);
  for (int Trial = 0; Trial < 200; ++Trial) {
    std::fflush(nullptr);
    const pid_t Pid = fork();
    ASSERT_GE(Pid, 0);
    if (Pid == 0) {
      try {
        New.P.SaveProject(F, true, true);
      } catch (...) {
      }
      _exit(0);
    }
    usleep(std::uniform_int_distribution<int>(0, 20000)(Random));
    kill(Pid, SIGKILL);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    const QByteArray Now = ReadTestFile(F);
    if (Now == OldBytes) continue;
    TFileTestProject Check;
    ASSERT_NO_THROW(Check.P.LoadProject(F, nullptr)) << "trial " << Trial;
    ASSERT_EQ(Check.P.AudioList->AudioFiles.size(), size_t(3000));  // kept, though their files do not exist
    TProjectFile PF;
    PF.SetFileName(F);
    PF.OpenFile(true, 0, true);
    ASSERT_EQ(PF.GetElementXML(QStringLiteral("AudioProject"), PF.GetRoot())->Elements().size(), size_t(3000));
    Old.P.SaveProject(F, true, true);  // back to the old project for the next trial
  }
}

// Runs Save in a child that is killed with SIGKILL the moment one of its files would pass Limit
// bytes (the file-size limit raises SIGXFSZ there, and the child's handler turns it into SIGKILL),
// as a killed program or a power cut ends a save mid-write. The signal that ended the child, or 0.
int FileTestSaveKilledAt(rlim_t Limit, const std::function<void()>& Save) {
  std::fflush(nullptr);
  const pid_t Pid = fork();
  if (Pid < 0) return -1;
  if (Pid == 0) {
    struct sigaction Action {};
    Action.sa_handler = [](int) { kill(getpid(), SIGKILL); };
    sigaction(SIGXFSZ, &Action, nullptr);
    const rlimit Size{Limit, Limit};
    if (setrlimit(RLIMIT_FSIZE, &Size) != 0) _exit(125);
    try {
      Save();
    } catch (...) {
    }
    _exit(0);
  }
  int Status = 0;
  if (waitpid(Pid, &Status, 0) != Pid) return -1;
  return WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
}

// A save killed at several moments of its writing leaves the old project whole and one partial
// copy beside it, which the next save of that project, or the program's next start (the project is
// in the recent list), removes.
TEST(SplicerProjectFile, WhatAKilledSaveLeftGoesAtTheNextSaveOrStart) {
  TProjectFolders Folders(QStringLiteral("filekillleft"));
  TFileTestProject Old, New;
  FileTestManyAudio(New.P, 3000);
  const QString F = Folders.Dir + QStringLiteral("k.prjnsp");
  const QString Measure = Folders.Dir + QStringLiteral("measure.prjnsp");
  New.P.SaveProject(Measure, true, true);
  const qint64 NewSize = QFileInfo(Measure).size();
  ASSERT_TRUE(QFile::remove(Measure));
  Old.P.SaveProject(F, true, true);
  const QByteArray OldBytes = ReadTestFile(F);
  ASSERT_LT(OldBytes.size(), NewSize / 4);
  const QString Lists = Folders.Dir + QStringLiteral("lists/");
  ASSERT_TRUE(WriteTestFile(Lists + QStringLiteral("ListProjects.txt"), EncodeRecentListFile({F})));
  const auto Leftovers = [&] {
    return QDir(Folders.Dir).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden | QDir::System);
  };
  constexpr int Moments = 6;
  for (int Moment = 0; Moment < Moments; ++Moment) {
    SCOPED_TRACE(Moment);
    const rlim_t Limit = rlim_t(NewSize * Moment / Moments + 1);
    ASSERT_EQ(FileTestSaveKilledAt(Limit, [&] { New.P.SaveProject(F, true, true); }), SIGKILL);
    EXPECT_EQ(ReadTestFile(F), OldBytes);
    TFileTestProject Check;
    EXPECT_NO_THROW(Check.P.LoadProject(F, nullptr));
    ASSERT_EQ(Leftovers().size(), 1);
    if (Moment % 2 == 0)
      Old.P.SaveProject(F, true, true);
    else
      EXPECT_EQ(TProjectSplicer::RemoveInterruptedSaves(Lists), 1);
    EXPECT_EQ(Leftovers(), QStringList());
    EXPECT_EQ(ReadTestFile(F), OldBytes);
  }
}

TEST(SplicerProjectFile, ADamagedFileRaisesTheLoadErrorAndLeavesNoFileName) {
  TProjectFolders Folders(QStringLiteral("filedamaged"));
  TFileTestProject T;
  const QString F = FileTestOnePhoto(T, Folders.Dir, QStringLiteral("d.prjnsp"), -1);
  const QByteArray Good = ReadTestFile(F);
  const QString Bad = Folders.Dir + QStringLiteral("bad.prjnsp");
  for (const QByteArray& Bytes : {Good.left(Good.size() / 2), QByteArray("not a project"), QByteArray()}) {
    ASSERT_TRUE(WriteTestFile(Bad, Bytes));
    TFileTestProject L;
    L.P.SetPrjFileName(Folders.Dir + QStringLiteral("earlier.prjnsp"));
    const QStringList Recent = L.P.RecentFile->RecentListProjects;
    try {
      L.P.LoadProject(Bad, nullptr);
      ADD_FAILURE() << "no error";
    } catch (const EProjectLoadError& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Ошибка загрузки проекта. Файл проекта поврежден."));
    }
    EXPECT_TRUE(L.P.PrjFileName().isEmpty());
    EXPECT_TRUE(L.P.Modified);
    EXPECT_FALSE(L.P.PrjLoadFlag());
    EXPECT_EQ(L.Board.WavesPaused, 0);
    EXPECT_TRUE(L.P.FileNameBkp().startsWith(TProjectSplicer::BackupFolder()));
    EXPECT_EQ(L.P.RecentFile->RecentListProjects, Recent);
  }
}

TEST(SplicerProjectFile, TruncatedAndMutatedFilesLoadOrRaiseTheLoadError) {
  TProjectFolders Folders(QStringLiteral("filehostile"));
  TFileTestProject T;
  FileTestAddPhoto(T.P, FileTestPhoto(Folders.Dir + QStringLiteral("a.jpg"), 64, 48), 2);
  T.P.AudioList->AudioFiles.push_back(TAudioFile{Folders.Dir + QStringLiteral("a.jpg"), {}, 1000, 2000, {}});
  const QString F = Folders.Dir + QStringLiteral("h.prjnsp");
  T.P.SaveProject(F, true, true);
  const QByteArray Good = ReadTestFile(F);
  std::vector<QByteArray> Cases;
  for (int i = 0; i < 64; ++i) Cases.push_back(Good.left(Good.size() * i / 64));
  std::mt19937 Random(4848);
  for (int i = 0; i < 64; ++i) {
    QByteArray B = Good;
    for (int k = 0; k < 4; ++k) B[std::uniform_int_distribution<int>(0, int(B.size()) - 1)(Random)] = char(Random());
    Cases.push_back(B);
  }
  const QString Bad = Folders.Dir + QStringLiteral("x.prjnsp");
  for (const QByteArray& B : Cases) {
    ASSERT_TRUE(WriteTestFile(Bad, B));
    TFileTestProject L;
    try {
      L.P.LoadProject(Bad, nullptr);
    } catch (const EProjectLoadError&) {
    }
    EXPECT_FALSE(L.P.PrjLoadFlag());
  }
}

TEST(SplicerProjectFile, StoredIdsComeFirstSoGeneratedIdsNeverRepeatThem) {
  TProjectFolders Folders(QStringLiteral("fileids"));
  TFileTestProject T;
  const QString Photo = FileTestPhoto(Folders.Dir + QStringLiteral("a.jpg"), 64, 48);
  for (const int32_t Id : {-1, 5, -1, 1}) FileTestAddPhoto(T.P, Photo, Id);
  for (int i = 0; i < 4; ++i) T.P.List[size_t(i)]->SetID(std::array<int32_t, 4>{-1, 5, -1, 1}[size_t(i)]);
  const QString F = Folders.Dir + QStringLiteral("i.prjnsp");
  T.P.SaveProject(F, true, true);
  TFileTestProject L;
  L.P.LoadProject(F, nullptr);
  ASSERT_EQ(L.P.List.size(), size_t(4));
  std::set<int32_t> Ids;
  for (const auto& V : L.P.List) Ids.insert(V->ID());
  EXPECT_EQ(Ids.size(), size_t(4));
  EXPECT_EQ(L.P.List[1]->ID(), 5);
  EXPECT_EQ(L.P.List[3]->ID(), 1);
}

TEST(SplicerProjectFile, MissingMediaIsFoundInASubfolderOrAnsweredThroughTheQuestion) {
  TProjectFolders Folders(QStringLiteral("filemissing"));
  const QString Dir = Folders.Dir + QStringLiteral("proj/");
  TFileTestProject T;
  const QString Gone = FileTestPhoto(Folders.Dir + QStringLiteral("elsewhere/p.jpg"), 64, 48);
  FileTestAddPhoto(T.P, Gone, 1);
  const QString F = Dir + QStringLiteral("m.prjnsp");
  ASSERT_TRUE(QDir().mkpath(Dir));
  T.P.SaveProject(F, true, true);
  QFile::remove(Gone);
  const QString Moved = FileTestPhoto(Dir + QStringLiteral("Sub/p.jpg"), 64, 48);
  {
    TFileTestProject L;
    L.P.LoadProject(F, nullptr);
    ASSERT_EQ(L.P.List.size(), size_t(1));
    EXPECT_EQ(static_cast<TVideoItemPhoto&>(*L.P.List[0]).PhotoFile, Moved);
  }
  QFile::remove(Moved);
  const QString Chosen = FileTestPhoto(Folders.Dir + QStringLiteral("chosen/q.jpg"), 64, 48);
  struct Row {
    TModalResult Answer;
    size_t Clips;
    bool Modified;
    bool Named;  // still bound to the file
  };
  // A clip whose file is not found stays, offline.
  for (const Row R : {Row{mrOk, 1, true, true}, Row{mrIgnore, 1, false, true}, Row{mrCancel, 1, false, true},
                      Row{mrAbort, 0, false, false}}) {
    int Asked = 0;
    TFileTestProject L;
    ShowFileNotFoundHook = [&](QString& Name) {
      ++Asked;
      EXPECT_EQ(L.Board.WavesPaused, 1);  // the waveform extraction rests while the load runs
      EXPECT_EQ(Name, Gone);
      if (R.Answer == mrOk) Name = Chosen;
      return R.Answer;
    };
    L.P.LoadProject(F, nullptr);
    ShowFileNotFoundHook = nullptr;
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(L.Board.WavesPaused, 0) << R.Answer;
    EXPECT_EQ(L.P.List.size(), R.Clips) << R.Answer;
    EXPECT_EQ(L.P.Modified, R.Modified) << R.Answer;
    EXPECT_EQ(L.P.PrjFileName() == F, R.Named) << R.Answer;
    if (R.Clips) {
      EXPECT_EQ(static_cast<TVideoItemPhoto&>(*L.P.List[0]).PhotoFile, R.Answer == mrOk ? Chosen : Gone);
      EXPECT_EQ(L.P.List[0]->Offline(), R.Answer != mrOk);
    }
  }
}

TEST(SplicerProjectFile, AStreamLoadAsksForAPhotoAndKeepsBothClipsOffline) {
  TProjectFolders Folders(QStringLiteral("filestream"));
  TFileTestProject T;
  const QString Photo = FileTestPhoto(Folders.Dir + QStringLiteral("s.jpg"), 64, 48);
  FileTestAddPhoto(T.P, Photo, 1);
  const QString Video = Folders.Dir + QStringLiteral("v.mp4");
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("red.mp4")), Video));
  auto V = std::make_unique<TVideoItemFile>();
  ASSERT_TRUE(V->LoadFromFileVideo(Video));
  V->SetID(2);
  T.P.AddItem(std::move(V), false, false, -1, false, nullptr);
  QBuffer M;
  M.open(QIODevice::ReadWrite);
  T.P.SaveProjectMemory(&M, true);
  QFile::remove(Photo);
  QFile::remove(Video);
  QStringList Asked;
  ShowFileNotFoundHook = [&](QString& Name) {
    Asked << Name;
    return mrIgnore;
  };
  TFileTestProject L;
  L.P.LoadProjectFromStream(&M, nullptr, nullptr);
  ShowFileNotFoundHook = nullptr;
  EXPECT_EQ(Asked, QStringList{Photo});
  ASSERT_EQ(L.P.List.size(), 2u);
  EXPECT_TRUE(L.P.List[0]->Offline());
  EXPECT_TRUE(L.P.List[1]->Offline());
}

TEST(SplicerProjectFile, DuringALoadOtherLoadsClearsAndAutosavesReturnAtOnceAndStopStillWorks) {
  TProjectFolders Folders(QStringLiteral("filereenter"));
  QWidget Owner;
  Owner.resize(300, 200);
  Owner.show();
  TFileTestHost Host;
  Host.Owner = &Owner;
  TFileTestProject T;
  const QString Photo = FileTestPhoto(Folders.Dir + QStringLiteral("a.jpg"), 64, 48);
  for (int i = 0; i < 6; ++i) FileTestAddPhoto(T.P, Photo, i + 1);
  const QString F = Folders.Dir + QStringLiteral("e.prjnsp");
  T.P.SaveProject(F, false, true);
  QBuffer M;
  M.open(QIODevice::ReadWrite);
  T.P.SaveProjectMemory(&M, true);

  TFileTestProject L(&Host);
  int Events = 0;
  size_t ClipsSeen = 0;
  // A timer fires between the root's children: every operation that would free the clips returns.
  // The load lets the events pass between every two of them, not once its pace has gone by.
  ProjectLoadEventPaceMs = 0;
  const auto Paced = qScopeGuard([] { ProjectLoadEventPaceMs = 10; });
  QTimer Poke;
  Poke.setInterval(0);
  QObject::connect(&Poke, &QTimer::timeout, [&] {
    if (!L.P.PrjLoadFlag()) return;
    ++Events;
    ClipsSeen = L.P.List.size();
    L.P.Modified = true;
    L.P.LoadProject(F, nullptr);
    L.P.NewProject();
    L.P.Clear();
    L.P.SaveProjectBkp();
    EXPECT_FALSE(L.P.LoadProjectFromStream(&M, nullptr, nullptr));
    EXPECT_EQ(L.P.List.size(), ClipsSeen);
    // The third clip is being read: stop.
    if (ClipsSeen == 3 && ProgressForm) ProgressForm->CancelBtn->click();
  });
  Poke.start();
  L.P.LoadProject(F, nullptr);
  Poke.stop();
  EXPECT_GT(Events, 0);
  EXPECT_EQ(L.P.List.size(), size_t(3));
  EXPECT_FALSE(L.P.PrjLoadFlag());
  EXPECT_EQ(ProgressForm, nullptr);
  // A stopped load keeps its name and caption but is bound to no file, so a save asks for one.
  EXPECT_EQ(L.P.Name, QStringLiteral("e"));
  EXPECT_TRUE(L.P.PrjFileName().isEmpty());
  EXPECT_TRUE(L.P.Modified);
  EXPECT_FALSE(QFileInfo::exists(TProjectSplicer::BackupFolder()));
}

TEST(SplicerProjectFile, ANewerMajorVersionLeavesAnEmptyProject) {
  TProjectFolders Folders(QStringLiteral("fileversion"));
  const QString F = Folders.Dir + QStringLiteral("v.prjnsp");
  FileTestCrafted(F, [](TProjectFile& PF, TElementDocXML* Root) {
    TElementDocXML* V = PF.AddElementXML(QStringLiteral("VersionInfo"), Root);
    int32_t Major = 0, Minor = 0;
    GetProjectVersion(Major, Minor);
    PF.WriteInteger(V, QStringLiteral("MajNumber"), Major + 1);
    PF.WriteInteger(PF.AddElementXML(QStringLiteral("MixMusic"), Root), QStringLiteral("FMixVol"), 99);
  });
  TFileTestProject L;
  L.P.LoadProject(F, nullptr);
  EXPECT_EQ(L.P.MixVol(), 32);
  EXPECT_TRUE(L.P.List.empty());
}

TEST(SplicerProjectFile, OlderLayerTextsAreReadAndTheTemplateHeadIsRepaired) {
  TProjectFolders Folders(QStringLiteral("filelayers"));
  const QString Prefix = QStringLiteral("&п;&»;&ї;&#60;");
  struct Row {
    QString Stored;
    QString Read;
    bool Legacy;  // a text child instead of the stream entry
  };
  const Row Rows[] = {
      {QStringLiteral("?xml version=\"1.0\"?><a/>"), Prefix + QStringLiteral("?xml version=\"1.0\"?><a/>"), false},
      {Prefix + QStringLiteral("?xml version=\"1.0\"?><a/>"), Prefix + QStringLiteral("?xml version=\"1.0\"?><a/>"), false},
      {QStringLiteral("xx?xml encoding=\"x\"?>"), Prefix + QStringLiteral("?xml encoding=\"x\"?>"), true},
      {QStringLiteral("plain"), Prefix + QStringLiteral("plain"), true},
      {Prefix + QStringLiteral("plain"), Prefix + QStringLiteral("plain"), false},  // repaired once only
  };
  for (const Row& R : Rows) {
    const QString F = Folders.Dir + QStringLiteral("l.prjnsp");
    FileTestCrafted(F, [&R](TProjectFile& PF, TElementDocXML* Root) {
      TElementDocXML* L = PF.AddElementXML(QStringLiteral("Layers"), Root);
      if (R.Legacy) {
        PF.WriteString(L, QStringLiteral("LayersData"), R.Stored);
        PF.WriteString(L, QStringLiteral("LayersDataInfo"), QStringLiteral("<TimeLineLayers/>"));
      } else {
        QByteArray Bytes(reinterpret_cast<const char*>(R.Stored.utf16()), R.Stored.size() * 2);
        QBuffer B(&Bytes);
        B.open(QIODevice::ReadOnly);
        PF.WriteStream(L, QStringLiteral("StreamLayersData"), &B);
      }
      TElementDocXML* Musics = PF.AddElementXML(QStringLiteral("Musics"), Root);
      PF.WriteString(Musics, QStringLiteral("MusicsData"), QString());
      PF.WriteString(Root, QStringLiteral("MusicOn"), QStringLiteral("0"));
    });
    TFileTestHost Host;
    TFileTestProject L(&Host);
    L.P.LoadProject(F, nullptr);
    EXPECT_EQ(L.P.LayersData(), R.Read) << R.Stored.toStdString();
    // "MusicOn" stored as "0" releases the button; the lanes' buttons without an element are pressed.
    EXPECT_EQ(Host.Downs, (std::map<TProjectOnButton, bool>{{pobLayersOn, true}, {pobVideoLayersOn, true}, {pobMusicOn, false}}));
  }
}

TEST(SplicerProjectFile, TestAddProjectFilesRejectsProjectsProgramFilesAndRepeats) {
  TProjectFolders Folders(QStringLiteral("fileadd"));
  TProjectSplicer P;
  const QString Saved = AppPath;
  AppPath = QStringLiteral("/opt/Tessaro/");
  ASSERT_NE(PlxManager, nullptr);
  const QStringList SavedTemp = PlxManager->FolderTemp;
  PlxManager->FolderTemp.prepend(QStringLiteral("/run/tessaro-private/Templates0/"));
  struct Row {
    QString File;
    bool Accepted;
  };
  const Row Rows[] = {
      {QStringLiteral("/media/a.mp4"), true},
      {QStringLiteral("/media/movie.TSRCLIP"), false},
      {QStringLiteral("/media/x.PrjNsp"), false},
      {QStringLiteral("/opt/Tessaro/data/a.mp4"), false},
      {QStringLiteral("/mnt/opt/Tessaro/x/a.mp4"), false},  // "contains", anywhere
      {QStringLiteral("/opt/tessaro/a.mp4"), true},        // another folder here
      {AppDataPath + QStringLiteral("Audio/MusicLibrary/a.mp3"), false},
      {AppDataPath + QStringLiteral("Templates/POSTCARD/a.jpg"), false},
      // A template's picture unpacked into the layer engine's temporary folder.
      {QStringLiteral("/run/tessaro-private/Templates0/Titles/7-1/band.png"), false},
      {QStringLiteral("/run/tessaro-private/a.png"), true},
  };
  for (const Row& R : Rows) EXPECT_EQ(P.TestAddProjectFiles(R.File), R.Accepted) << R.File.toStdString();
  PlxManager->FolderTemp = SavedTemp;
  AppPath = Saved;
}

namespace {

// A photo whose element writer fails half-way through the project.
class TFileTestThrowingPhoto : public TVideoItemPhoto {
public:
  void SaveToFile(TElementDocXML* Element, TProjectFile& ProjectFile) override {
    TVideoItemPhoto::SaveToFile(Element, ProjectFile);
    throw EInOutError(QStringLiteral("clip writer failed"));
  }
};

}  // namespace

TEST(SplicerProjectFile, AClipWriterThatThrowsLeavesTheOldFileNamesAutosaveAndRecentList) {
  TProjectFolders Folders(QStringLiteral("filethrow"));
  TFileTestProject T;
  const QString F = FileTestOnePhoto(T, Folders.Dir, QStringLiteral("t.prjnsp"), 1);
  T.P.SaveProject(F, false, true);
  const QByteArray Old = ReadTestFile(F);
  T.P.Modified = true;
  T.P.SaveProjectBkp();
  const QString Copy = T.P.FileNameBkp();
  const QByteArray OldCopy = ReadTestFile(Copy);
  auto Bad = std::make_unique<TFileTestThrowingPhoto>();
  Bad->PhotoFile = Folders.Dir + QStringLiteral("a.jpg");
  T.P.AddItem(std::move(Bad), false, true, -1, false, nullptr);
  T.P.Name = QStringLiteral("edited");
  const QStringList Files = QDir(Folders.Dir).entryList(QDir::Files);
  const QStringList Recent = T.P.RecentFile->RecentListProjects;
  EXPECT_THROW(T.P.SaveProject(F, false, true), EInOutError);
  EXPECT_EQ(ReadTestFile(F), Old);
  EXPECT_EQ(QDir(Folders.Dir).entryList(QDir::Files), Files);
  EXPECT_EQ(T.P.Name, QStringLiteral("edited"));
  EXPECT_TRUE(T.P.Modified);
  EXPECT_EQ(T.P.FileNameBkp(), Copy);
  EXPECT_EQ(T.P.RecentFile->RecentListProjects, Recent);
  // The autosave swallows the same failure and keeps its previous copy.
  T.P.SaveProjectBkp();
  EXPECT_EQ(ReadTestFile(Copy), OldCopy);
  EXPECT_EQ(QDir(Folders.Dir).entryList(QDir::Files), Files);
}

TEST(SplicerProjectFile, LayerLanesTravelWithTheProject) {
  TProjectFolders Folders(QStringLiteral("filelayers"));
  TFileTestProject A;
  FileTestAddPhoto(A.P, FileTestPhoto(Folders.Dir + QStringLiteral("a.jpg"), 64, 48), 1);
  A.P.SetLayersData(QStringLiteral("&п;&»;&ї;&#60;?xml version=\"1.0\"?><PlxProject/>"));
  TlayersList& Overlay = A.Board.LayerLayers();
  auto T = std::make_unique<TLayerTrack>(&Overlay);
  T->ID = 4;
  T->Level = 1;
  T->CutBegin = 100;
  T->CutEnd = 900;
  T->Title = QStringLiteral("Надпись");
  Overlay.AppendLayer(std::move(T));
  auto V = std::make_unique<TVideoLayerTrack>(&A.Board.LayerVideoLayers());
  V->ID = 9;
  V->CutEnd = 2000;
  A.Board.LayerVideoLayers().AppendLayer(std::move(V));
  const QString F = Folders.Dir + QStringLiteral("layers.prjnsp");
  A.P.SaveProject(F, false, true);

  TFileTestProject B;
  B.P.LoadProject(F, nullptr);
  ASSERT_EQ(B.Board.LayerLayers().Count(), 1);
  const TLayerTrack* Back = B.Board.LayerLayers().GetLayer(0);
  EXPECT_EQ(Back->ID, 4);
  EXPECT_EQ(Back->Level, 1);
  EXPECT_EQ(Back->CutBegin, 100);
  EXPECT_EQ(Back->CutEnd, 900);
  EXPECT_EQ(Back->Title, QStringLiteral("Надпись"));
  ASSERT_EQ(B.Board.LayerVideoLayers().Count(), 1);
  EXPECT_EQ(B.Board.LayerVideoLayers().GetLayer(0)->ID, 9);
  EXPECT_NE(B.Board.LayerVideoLayers().GetVideoLayer(0), nullptr);
}

// A headless load binds no layer of the video lane: every save in between must write what the
// tracks hold themselves.
TEST(SplicerProjectFile, VideoLayersSurviveSavesAndLoadsWithoutAnOverlayCanvas) {
  TProjectFolders Folders(QStringLiteral("filevlayers"));
  const TGeneratedMedia Media = GenerateProjectMedia(Folders.Dir + QStringLiteral("media/"), TProjectShape::Small());
  ASSERT_TRUE(Media.Ok);
  TProjectShape Shape = TProjectShape::Small();
  Shape.VideoLayerTracks = 2;
  for (const bool FileForm : {true, false}) {
    TFileTestProject A;
    GenerateProject(A.P, Media, Shape);
    // Saved, loaded, saved again and loaded, each time by a model that no canvas holds (a save
    // names the title's picture: the model is taken after the first).
    QStringList Expected;
    const auto Round = [&](TProjectSplicer& From, TFileTestProject& To, const QString& Name) {
      if (FileForm) {
        From.SaveProject(Folders.Dir + Name, false, true);
        if (Expected.isEmpty()) Expected = ProjectModel(From);
        To.P.LoadProject(Folders.Dir + Name, nullptr);
      } else {
        QBuffer M;
        M.open(QIODevice::ReadWrite);
        From.SaveProjectMemory(&M, true);
        if (Expected.isEmpty()) Expected = ProjectModel(From);
        ASSERT_TRUE(To.P.LoadProjectFromStream(&M, nullptr, nullptr));
      }
    };
    TFileTestProject B, C;
    Round(A.P, B, QStringLiteral("v1.prjnsp"));
    ASSERT_EQ(Expected.filter(QStringLiteral("  source ") + Media.Videos[0]).size(), 2);
    ASSERT_EQ(B.Board.LayerVideoLayers().Count(), 2);
    EXPECT_EQ(B.Board.LayerVideoLayers().GetLayer(0)->GetPlxLayerFromIndex(0), nullptr);
    EXPECT_TRUE(SameProject(B.P, Expected)) << "file form " << FileForm;
    Round(B.P, C, QStringLiteral("v2.prjnsp"));
    EXPECT_TRUE(SameProject(C.P, Expected)) << "file form " << FileForm;
  }
}

// The template as the overlay canvas writes it has no head: the project writes the one its load looks
// for, so a project the program saved loads without a repair, and loads as often as it is saved.
TEST(SplicerProjectFile, ASavedTemplateLoadsWithoutRepair) {
  TProjectFolders Folders(QStringLiteral("filehead"));
  QString Written;
  {
    TPlxView* View = TPlxView::Create(nullptr);
    View->Empty();
    ASSERT_TRUE(View->SaveToString(Written));
    View->Free();
  }
  ASSERT_TRUE(Written.startsWith(QStringLiteral("<?xml version")));
  const QString Head = QStringLiteral("&п;&»;&ї;&#60;");
  TFileTestProject A;
  FileTestAddPhoto(A.P, FileTestPhoto(Folders.Dir + QStringLiteral("a.jpg"), 64, 48), 1);
  A.P.SetLayersData(Written);
  auto T = std::make_unique<TLayerTrack>(&A.Board.LayerLayers());
  T->ID = 4;
  T->CutEnd = 900;
  A.Board.LayerLayers().AppendLayer(std::move(T));
  const QString F = Folders.Dir + QStringLiteral("h.prjnsp");
  A.P.SaveProject(F, false, true);
  EXPECT_EQ(A.P.LayersData(), Written);  // saving changes nothing the project holds

  TLogCapture Log;
  TFileTestProject B;
  B.P.LoadProject(F, nullptr);
  EXPECT_EQ(B.P.LayersData(), Head + Written.mid(1));
  B.P.SaveProject(F, false, true);
  TFileTestProject C;
  C.P.LoadProject(F, nullptr);
  EXPECT_EQ(C.P.LayersData(), B.P.LayersData());
  EXPECT_TRUE(Log.Lines.filter(QStringLiteral("caption error")).isEmpty()) << Log.Lines.join(u'\n').toStdString();
  // The loaded template is one the canvas reads.
  TPlxView* View = TPlxView::Create(nullptr);
  EXPECT_TRUE(TVideoItem::LoadPlxTemplateFromString(View, C.P.LayersData()));
  View->Free();
}

TEST(SplicerProjectFile, TheFirstClipShapesTheTilesAndFitsTheView) {
  TProjectFolders Folders(QStringLiteral("filetiles"));
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(Video.isEmpty());
  struct Row {
    int W, H;  // a photo's size; 0 for the video
    int TileX, TileY;
    int64_t Scale;
  };
  const Row Rows[] = {
      {64, 48, 1440, 1080, 4000},  // landscape: 1080 high, width to the picture's shape
      {48, 64, 1080, 810, 4000},   // portrait: the tiles lie on their side
      {0, 0, 320, 240, 1300},      // a video: its own size, the view fits its cut
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(testing::Message() << R.W << "x" << R.H);
    TFileTestProject A;
    if (R.W > 0) {
      FileTestAddPhoto(A.P, FileTestPhoto(Folders.Dir + QStringLiteral("t.jpg"), R.W, R.H), 1);
    } else {
      auto V = std::make_unique<TVideoItemFile>();
      ASSERT_TRUE(V->LoadFromFileVideo(Video));
      V->CutBegin = 200;
      V->CutEnd = 1500;
      A.P.AddItem(std::move(V), false, true, -1, true, nullptr);
    }
    // A second clip leaves the view as the first one fitted it.
    FileTestAddPhoto(A.P, FileTestPhoto(Folders.Dir + QStringLiteral("second.jpg"), 30, 30), 2, 9000);
    const QString F = Folders.Dir + QStringLiteral("tiles.prjnsp");
    A.P.SaveProject(F, false, true);
    TFileTestProject B;
    B.P.LoadProject(F, nullptr);
    ASSERT_EQ(B.P.List.size(), 2u);
    EXPECT_EQ(B.Board.StoryBoardRatioX(), R.TileX);
    EXPECT_EQ(B.Board.StoryBoardRatioY(), R.TileY);
    EXPECT_EQ(B.Board.ScaleDuration, R.Scale);
  }
}

namespace {

// A layer document of one W x H page, as a damaged file may hold it: the editor makes pages of
// 10000 x 10000 at most, so the sizes are written into the text of a 640 x 360 page.
QString FileTestPageDocument(int32_t W, int32_t H) {
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  View->Format()->SetUnits(u_Px);
  View->Format()->SetDpi(96);
  View->Format()->SetSize(TFloatPoint(640, 360));
  View->ApplyPageSize(TFloatPoint(640, 360));
  QString Text;
  EXPECT_TRUE(View->SaveToString(Text));
  View->Free();
  return Text.replace(QStringLiteral("=\"640\""), QStringLiteral("=\"%1\"").arg(W))
      .replace(QStringLiteral("=\"360\""), QStringLiteral("=\"%1\"").arg(H));
}

}  // namespace

// A stored canvas, and the page of the clip's layer document, give a title or slide its shape, never
// the size of a picture the load makes: sides up to 16384 each cost no more than a small canvas.
TEST(SplicerProjectFile, AStoredCanvasOfAnySizeLoadsInBoundedMemory) {
  TProjectFolders Folders(QStringLiteral("filecanvas"));
  // The measure sees 64 MB allocated and written (the resident set, less what other frees return).
  const int64_t Known = PeakMemoryGrowth([] {
    std::vector<char> Block(size_t(64) << 20, 1);
    asm volatile("" : : "r"(Block.data()) : "memory");
  });
  ASSERT_GE(Known, int64_t(56) << 20);
  const struct {
    const char* Name;
    TVideoItemType Kind;
    TPoint Canvas;
  } Rows[] = {
      {"title 16384 x 16384", tiTitle, TPoint(16384, 16384)},
      {"slide 16384 x 16384", tiSlide, TPoint(16384, 16384)},
      {"title 16384 x 1", tiTitle, TPoint(16384, 1)},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    TFileTestProject A;
    std::unique_ptr<TVideoItem> V;
    if (R.Kind == tiTitle) {
      auto T = std::make_unique<TVideoItemTitles>();
      T->TitleFile = FileTestPhoto(T->PlxTempDir() + QStringLiteral("title.jpg"), 48, 27);
      T->TitleSize = R.Canvas;
      V = std::move(T);
    } else {
      auto S = std::make_unique<TVideoItemSlide>();
      S->SlideFile = FileTestPhoto(Folders.Dir + QStringLiteral("slide.jpg"), 64, 36);
      S->SlideSize = R.Canvas;
      V = std::move(S);
    }
    V->OrigSize = R.Canvas;
    V->Duration = 4000;
    V->LayersData = FileTestPageDocument(R.Canvas.X, R.Canvas.Y);
    ASSERT_TRUE(V->LayersData.contains(QStringLiteral("Location.X2=\"16384\""))) << V->LayersData.toStdString();
    TBitmap32 Given(32, 18);
    A.P.AddItem(std::move(V), false, true, -1, true, &Given);
    const QString F = Folders.Dir + QStringLiteral("canvas.prjnsp");
    A.P.SaveProject(F, false, true);
    QBuffer Memory;
    Memory.open(QIODevice::ReadWrite);
    A.P.SaveProjectMemory(&Memory, false);
    // The first load in the process meets what any first load does (picture readers, fonts): the
    // loads after it are measured, from the file and from the stream.
    {
      TFileTestProject First;
      First.P.LoadProject(F, nullptr);
    }
    for (const bool FromFile : {true, false}) {
      SCOPED_TRACE(FromFile ? "file" : "stream");
      TFileTestProject B;
      const int64_t Growth = PeakMemoryGrowth([&] {
        if (FromFile)
          B.P.LoadProject(F, nullptr);
        else
          B.P.LoadProjectFromStream(&Memory, nullptr, nullptr);
      });
      ASSERT_GE(Growth, 0) << "the process cannot measure its memory";
      EXPECT_LT(Growth, int64_t(300) << 20);
      ASSERT_EQ(B.P.List.size(), 1u);
      const TFrame* Frame = B.Board.FrameList().GetFrame(0);
      ASSERT_TRUE(Frame && Frame->Bitmap32);
      // The tile: the storyboard's box, fitted to the frame's shape.
      const int32_t W = Frame->Bitmap32->Width(), H = Frame->Bitmap32->Height();
      const int32_t TileW = B.Board.GetFrameWidth(), TileH = B.Board.GetFrameHeight();
      EXPECT_TRUE(W == TileW ? H >= 1 && H <= TileH : H == TileH && W >= 1 && W <= TileW) << W << "x" << H;
      if (R.Canvas.X == R.Canvas.Y) {
        EXPECT_EQ(W, H);
      }
    }
  }
}

// A title's or slide's page picture and fill picture come out of the project file into the clip's
// own work folder, which goes with the clip: the process's temporary folder keeps none of them, and
// the pictures are the ones saved.
TEST(SplicerProjectFile, ReadPagePicturesLiveInTheClipsWorkFolder) {
  TProjectFolders Folders(QStringLiteral("filepages"));
  ASSERT_NE(TempManager, nullptr);
  for (const TVideoItemType Kind : {tiTitle, tiSlide}) {
    SCOPED_TRACE(Kind);
    TFileTestProject A;
    std::unique_ptr<TVideoItem> V;
    QString Page;
    if (Kind == tiTitle) {
      auto T = std::make_unique<TVideoItemTitles>();
      Page = T->TitleFile = FileTestPhoto(T->PlxTempDir() + QStringLiteral("title.jpg"), 48, 27);
      T->PathImage = FileTestPhoto(Folders.Dir + QStringLiteral("paper.jpg"), 32, 18);
      T->TitleSize = TPoint(640, 360);
      V = std::move(T);
    } else {
      auto S = std::make_unique<TVideoItemSlide>();
      Page = S->SlideFile = FileTestPhoto(Folders.Dir + QStringLiteral("slide.jpg"), 64, 36);
      S->PathImage = FileTestPhoto(Folders.Dir + QStringLiteral("paper.jpg"), 32, 18);
      S->SlideSize = TPoint(640, 360);
      V = std::move(S);
    }
    V->OrigSize = TPoint(640, 360);
    V->Duration = 4000;
    V->LayersData = FileTestPageDocument(640, 360);
    TBitmap32 Given(32, 18);
    A.P.AddItem(std::move(V), false, true, -1, true, &Given);
    const QString F = Folders.Dir + QStringLiteral("pages.prjnsp");
    A.P.SaveProject(F, false, true);

    const QStringList Before = QDir(TempManager->TempPath()).entryList(QDir::Files);
    {
      TFileTestProject B;
      B.P.LoadProject(F, nullptr);
      ASSERT_EQ(B.P.List.size(), 1u);
      const TVideoItem& R = *B.P.List[0];
      const QString Read = Kind == tiTitle ? static_cast<const TVideoItemTitles&>(R).TitleFile
                                           : static_cast<const TVideoItemSlide&>(R).SlideFile;
      const QString Fill = Kind == tiTitle ? static_cast<const TVideoItemTitles&>(R).PathImage
                                           : static_cast<const TVideoItemSlide&>(R).PathImage;
      EXPECT_TRUE(Read.startsWith(R.PlxTempDir())) << Read.toStdString();
      EXPECT_TRUE(Fill.startsWith(R.PlxTempDir())) << Fill.toStdString();
      EXPECT_EQ(ReadTestFile(Read), ReadTestFile(Page));
      EXPECT_EQ(ReadTestFile(Fill), ReadTestFile(Folders.Dir + QStringLiteral("paper.jpg")));
      EXPECT_EQ(QDir(TempManager->TempPath()).entryList(QDir::Files), Before);
    }
  }
}

TEST(SplicerProjectFile, ADVDTitleWithoutItsFolderOrDiscStaysAsAMissingClip) {
  TProjectFolders Folders(QStringLiteral("filedvd"));
  const QString F = Folders.Dir + QStringLiteral("dvd.prjnsp");
  FileTestCrafted(F, [&](TProjectFile& PF, TElementDocXML* Root) {
    for (const QString& Folder : {Folders.Dir + QStringLiteral("gone/VIDEO_TS"), QString()}) {
      TElementDocXML* E = PF.AddElementXML(QStringLiteral("Item"), Root);
      PF.WriteInteger(E, QStringLiteral("TypeItem"), tiVideo);
      PF.WriteString(E, QStringLiteral("FileName"), QStringLiteral("opendvd:/media/x/VIDEO_TS|Title=1"));
      PF.WriteBoolean(E, QStringLiteral("isDVD"), true);
      PF.WriteString(E, QStringLiteral("DVDFolder"), Folder);
      PF.WriteString(E, QStringLiteral("DVDDisc"), QUuid::createUuid().toString());
    }
  });
  TFileTestProject L;
  L.P.LoadProject(F, nullptr);
  ASSERT_EQ(L.P.List.size(), 2u);
  for (const auto& V : L.P.List) EXPECT_TRUE(V->Offline());

  // Reopened while the DVD's folder is away, saved, reopened once it is back: the clip and its cut.
  const QString Disc = Folders.Dir + QStringLiteral("disc/");
  const QString Source = DVDFixture(QStringLiteral("pal")) + QStringLiteral("VIDEO_TS/");
  ASSERT_TRUE(QDir().mkpath(Disc + QStringLiteral("VIDEO_TS")));
  for (const QString& Name : QDir(Source).entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(Source + Name, Disc + QStringLiteral("VIDEO_TS/") + Name));
  const QString Saved = Folders.Dir + QStringLiteral("title.prjnsp");
  {
    TFileTestProject T;
    auto V = std::make_unique<TVideoItemFile>();
    ASSERT_TRUE(V->LoadFromDVDFileVideo(DVDTitleNameIn(Disc + QStringLiteral("VIDEO_TS"), 1, 1, 3, 0x80)));
    V->DVDFolder = Disc + QStringLiteral("VIDEO_TS");
    V->CutBegin = 500;
    V->CutEnd = 2500;
    T.P.AddItem(std::move(V), false, true, -1, true, nullptr);
    T.P.SaveProject(Saved, false, true);
    ASSERT_TRUE(QFileInfo::exists(Saved));
  }
  ASSERT_TRUE(QDir().rename(Disc, Folders.Dir + QStringLiteral("away")));
  {
    TFileTestProject T;
    T.P.LoadProject(Saved, nullptr);
    ASSERT_EQ(T.P.List.size(), 1u);
    EXPECT_TRUE(T.P.List[0]->Offline());
    T.P.SaveProject(Saved, false, true);
    ASSERT_TRUE(QFileInfo::exists(Saved));
  }
  ASSERT_TRUE(QDir().rename(Folders.Dir + QStringLiteral("away"), Disc));
  TFileTestProject Back;
  Back.P.LoadProject(Saved, nullptr);
  ASSERT_EQ(Back.P.List.size(), 1u);
  auto* V = dynamic_cast<TVideoItemFile*>(Back.P.List[0].get());
  ASSERT_NE(V, nullptr);
  EXPECT_FALSE(V->Offline());
  EXPECT_TRUE(V->isDVD);
  EXPECT_EQ(V->CutBegin, 500);
  EXPECT_EQ(V->CutEnd, 2500);
  EXPECT_TRUE(IsDVDFileName(V->VideoFile));
}

namespace {

// A host that records the layout steps a ratio brings.
class TFileTestRatioHost : public TFileTestHost {
public:
  int32_t VideoWidth() override { return 1280; }
  void SetVideoHeigth(int32_t Value) override { Calls << QStringLiteral("SetVideoHeigth %1").arg(Value); }
  void PanelPlayerResize() override { Calls << QStringLiteral("PanelPlayerResize"); }
  void PanelPLXResize() override { Calls << QStringLiteral("PanelPLXResize"); }
  void FitPlxViewToPanel() override { Calls << QStringLiteral("FitPlxViewToPanel"); }
  void SetAutoRatio() override { Calls << QStringLiteral("SetAutoRatio"); }
};

}  // namespace

TEST(SplicerProjectFile, AFixedRatioRefitsTheWindowAndTilesAnAutomaticOneAsksAfterTheClips) {
  TProjectFolders Folders(QStringLiteral("fileratio"));
  struct Row {
    int X, Y;
    QStringList Layout;
    int TileX;
  };
  const Row Rows[] = {
      {16, 9, FileTestWords("SetVideoHeigth_720 PanelPlayerResize PanelPLXResize FitPlxViewToPanel"), 5},
      {0, 0, FileTestWords("SetAutoRatio"), 4},
  };
  for (const Row& R : Rows) {
    const QString F = Folders.Dir + QStringLiteral("ratio.prjnsp");
    FileTestCrafted(F, [&R](TProjectFile& PF, TElementDocXML* Root) {
      TElementDocXML* E = PF.AddElementXML(QStringLiteral("Ratio"), Root);
      PF.WriteInteger(E, QStringLiteral("X"), R.X);
      PF.WriteInteger(E, QStringLiteral("Y"), R.Y);
    });
    TFileTestRatioHost Host;
    TFileTestProject L(&Host);
    L.P.LoadProject(F, nullptr);
    QStringList Layout;
    for (const QString& C : Host.Calls)
      if (!C.startsWith(QStringLiteral("SetCaption"))) Layout << QString(C).replace(u' ', u'_');
    EXPECT_EQ(Layout, R.Layout) << R.X;
    // The tiles keep their height and take the ratio's shape (3 / 9 x 16, rounded).
    EXPECT_EQ(L.Board.StoryBoardRatioX(), R.TileX) << R.X;
    EXPECT_EQ(L.P.AutoRatio(), R.X == 0);
  }
}
