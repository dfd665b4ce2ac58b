// Autosave copies and the numbered default names of untitled projects.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/project/ProjectFolders.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassRecent.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Registry.h"
#include "support/ChildProcess.h"
#include "support/ProjectGenerator.h"
#include "support/MediaFixtures.h"
#include "support/TestClock.h"
#include "support/TestSupport.h"

namespace {

QDateTime BackupTestTime(int Ms) { return QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9, Ms)); }

// An untitled project on a headless storyboard.
struct TBackupTestProject {
  TBackupTestProject() { P.StoryBoard = &Board; }
  // Marks the project modified and writes its first autosave copy; the copy's name.
  QString FirstCopy() {
    P.Modified = true;
    P.SaveProjectBkp();
    return P.FileNameBkp();
  }
  TStoryboardModel Board;
  TProjectSplicer P;
};

// Holds the copy's thread in the hook it gives until Open; Reached waits until the thread is there.
struct TBackupTestGate {
  std::function<void()> Hook() {
    return [this] {
      std::unique_lock<std::mutex> L(Lock);
      Entered = true;
      Wake.notify_all();
      Wake.wait(L, [this] { return Released; });
    };
  }
  void Reached() {
    std::unique_lock<std::mutex> L(Lock);
    Wake.wait(L, [this] { return Entered; });
  }
  void Open() {
    std::lock_guard<std::mutex> L(Lock);
    Released = true;
    Wake.notify_all();
  }
  std::mutex Lock;
  std::condition_variable Wake;
  bool Entered = false, Released = false;
};

// The first clip of Kind in P's storyboard order, -1 when none.
int BackupTestClipOf(TProjectSplicer& P, TVideoItemType Kind) {
  for (int i = 0; i < P.Count(); ++i)
    if (P.FrameItem(i) && P.FrameItem(i)->TypeItem == Kind) return i;
  return -1;
}

// A generated project of one clip of each kind and a few lanes (its media made at test time in
// Dir), and its title clip, whose pictures a project file embeds. Ok: there are four clips or more
// and a title among them.
struct TBackupGeneratedProject : TBackupTestProject {
  explicit TBackupGeneratedProject(const QString& Dir) {
    const TGeneratedMedia Media = GenerateProjectMedia(Dir + QStringLiteral("media/"), TProjectShape::Small());
    if (!Media.Ok) return;
    GenerateProject(P, Media, TProjectShape::Small());
    if (const int i = BackupTestClipOf(P, tiTitle); i >= 0) Title = dynamic_cast<TVideoItemTitles*>(P.FrameItem(i));
    Ok = Title && P.Count() >= 4;
  }
  bool Ok = false;
  TVideoItemTitles* Title = nullptr;
};

// The first frame whose envelope a project file holds (a clip with sound), nullptr when none.
TFrame* BackupTestFrameWithEnvelope(TProjectSplicer& P) {
  TFrameList& Frames = P.StoryBoard->FrameList();
  for (int i = 0; i < Frames.Count(); ++i)
    if (TFrame* F = Frames.GetFrame(i);
        F && F->VolumeMapControl && F->WavePaintData && !F->WavePaintData->FileName.isEmpty())
      return F;
  return nullptr;
}

// Replaces a picture file with one of another size, as a program beside ours would.
void BackupTestRepaint(const QString& File, int W, QRgb Colour) {
  QImage I(W, 9, QImage::Format_RGB32);
  I.fill(Colour);
  ASSERT_TRUE(WriteTestFile(File, EncodedPicture(I, "png")));
}

}  // namespace

TEST(ProjectBackup, NamesFollowTheClockWithTwoDigitMillisecondsAndANumberOnACollision) {
  TTestClock Clock;
  TProjectFolders Folders(QStringLiteral("bkpnames"));
  TProjectSplicer P;
  struct Row {
    int Ms;
    bool Taken;  // a file of the plain name is there already
    const char* Name;
  };
  for (const Row R : {Row{45, false, "20260304_13050945.bkpsp"}, Row{145, false, "20260304_130509145.bkpsp"},
                      Row{5, false, "20260304_13050905.bkpsp"}, Row{45, true, "20260304_13050945(1).bkpsp"}}) {
    if (R.Taken) {
      ASSERT_TRUE(WriteTestFile(TProjectSplicer::BackupFolder() + QStringLiteral("20260304_13050945.bkpsp"), "x"));
    }
    Clock.Set(BackupTestTime(R.Ms));
    P.GenFileNameBkp();
    EXPECT_EQ(P.FileNameBkp(), TProjectSplicer::BackupFolder() + QString::fromLatin1(R.Name));
  }
}

TEST(ProjectBackup, OnlyAModifiedProjectIsCopiedAndTheUntitledCopyIsAnnounced) {
  TTestClock Clock;
  TProjectFolders Folders(QStringLiteral("bkpsave"));
  TBackupTestProject T;
  TProjectSplicer& P = T.P;
  Clock.Set(BackupTestTime(45));
  P.SaveProjectBkp();
  EXPECT_TRUE(P.FileNameBkp().isEmpty());
  EXPECT_FALSE(QDir(TProjectSplicer::BackupFolder()).exists());

  P.Modified = true;
  P.SaveProjectBkp();
  const QString Copy = TProjectSplicer::BackupFolder() + QStringLiteral("20260304_13050945.bkpsp");
  EXPECT_EQ(P.FileNameBkp(), Copy);
  EXPECT_TRUE(QFileInfo::exists(Copy));
  EXPECT_EQ(TProjectFolders::RegString(QStringLiteral("LastBackupFile")), Copy);
  // The name and the file name of the project stay; the next copy goes to the same file.
  EXPECT_EQ(P.Name, TProjectSplicer::DefaultName);
  EXPECT_TRUE(P.PrjFileName().isEmpty());
  EXPECT_TRUE(P.Modified);
  P.SetMixVol(77);
  Clock.Set(BackupTestTime(999));
  P.SaveProjectBkp();
  EXPECT_EQ(P.FileNameBkp(), Copy);
  EXPECT_TRUE(ReadTestFile(Copy).contains(QByteArray("7\0007\000", 4)));
  EXPECT_EQ(QDir(TProjectSplicer::BackupFolder()).entryList(QDir::Files).size(), 1);
}

TEST(ProjectBackup, SavingTheProjectMovesTheCopyBesideItsFile) {
  TProjectFolders Folders(QStringLiteral("bkpsaveas"));
  TBackupTestProject T;
  TProjectSplicer& P = T.P;
  const QString Old = T.FirstCopy();
  ASSERT_TRUE(QFileInfo::exists(Old));
  const QString File = Folders.Dir + QStringLiteral("v/a.prjnsp");
  ASSERT_TRUE(QDir().mkpath(Folders.Dir + QStringLiteral("v")));
  P.SaveProject(File, false, true);
  EXPECT_FALSE(QFileInfo::exists(Old));
  EXPECT_TRUE(TProjectFolders::RegString(QStringLiteral("LastBackupFile")).isEmpty());
  EXPECT_EQ(P.FileNameBkp(), Folders.Dir + QStringLiteral("v/a.bkpsp"));
  EXPECT_EQ(P.Name, QStringLiteral("a"));
  EXPECT_FALSE(P.Modified);
  P.Modified = true;
  P.SaveProjectBkp();
  EXPECT_TRUE(QFileInfo::exists(Folders.Dir + QStringLiteral("v/a.bkpsp")));
  // A project with a file announces its copy too: after an unclean end the next start offers it.
  EXPECT_EQ(TProjectFolders::RegString(QStringLiteral("LastBackupFile")), Folders.Dir + QStringLiteral("v/a.bkpsp"));
}

TEST(ProjectBackup, AFailingCopyKeepsThePreviousOneAndItsAnnouncement) {
  TProjectFolders Folders(QStringLiteral("bkpfail"));
  TBackupTestProject T;
  TProjectSplicer& P = T.P;
  const QString Copy = T.FirstCopy();
  const QByteArray Before = ReadTestFile(Copy);
  ASSERT_FALSE(Before.isEmpty());
  // The next copy is larger than the files the child may write.
  for (int i = 0; i < 200; ++i) P.AudioList->AudioFiles.push_back(TAudioFile{QStringLiteral("/m/%1.mp3").arg(i), {}, 0, 0, {}});
  const int Code = RunWithFileSizeLimit(rlim_t(Before.size() + 16), [&] {
    P.SaveProjectBkp();
    int Bad = 0;
    if (ReadTestFile(Copy) != Before) Bad |= 1;
    if (P.FileNameBkp() != Copy) Bad |= 2;
    if (TProjectFolders::RegString(QStringLiteral("LastBackupFile")) != Copy) Bad |= 4;
    if (QDir(QFileInfo(Copy).path()).entryList(QDir::Files).size() != 1) Bad |= 8;
    return Bad;
  });
  EXPECT_EQ(Code, 0);
}

// The copy written behind the window: the same bytes as a save of the project there and then,
// announced only once it is complete; and a quit while it is written waits for it, so the copy is
// whole, announced and leaves no temporary file.
TEST(ProjectBackup, ACopyWrittenBehindTheWindowIsTheSavedProjectAndAQuitWaitsForIt) {
  TTestClock Clock;
  TProjectFolders Folders(QStringLiteral("bkplater"));
  for (const bool Quit : {false, true}) {
    SCOPED_TRACE(Quit ? "quit while written" : "written");
    TProjectSplicer::DelBkpFromRegisrty();
    auto T = std::make_unique<TBackupTestProject>();
    TProjectSplicer& P = T->P;
    Clock.Set(BackupTestTime(Quit ? 46 : 45));
    for (int i = 0; i < 50; ++i) P.AudioList->AudioFiles.push_back(TAudioFile{QStringLiteral("/m/%1.mp3").arg(i), {}, 0, 0, {}});
    const QString Reference = Folders.Dir + (Quit ? QStringLiteral("q.prjnsp") : QStringLiteral("w.prjnsp"));
    P.SaveProject(Reference, true, true);
    const QByteArray Expected = ReadTestFile(Reference);
    ASSERT_FALSE(Expected.isEmpty());

    TBackupTestGate Gate;
    P.BackupBeforeCommit = Gate.Hook();
    P.Modified = true;
    P.SaveProjectBkpLater();
    const QString Copy = P.FileNameBkp();
    ASSERT_FALSE(Copy.isEmpty());
    Gate.Reached();
    EXPECT_TRUE(P.BackupWriting());
    EXPECT_FALSE(QFileInfo::exists(Copy)) << "the copy appears only once it is complete";
    EXPECT_TRUE(TProjectFolders::RegString(QStringLiteral("LastBackupFile")).isEmpty());
    // The write goes on while the project goes or is waited for.
    std::thread Releaser([&] { Gate.Open(); });
    if (Quit)
      T.reset();
    else
      P.WaitBackupWritten();
    Releaser.join();
    EXPECT_EQ(ReadTestFile(Copy), Expected);
    EXPECT_EQ(TProjectFolders::RegString(QStringLiteral("LastBackupFile")), Copy);
    EXPECT_EQ(QDir(QFileInfo(Copy).path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).size(), 0);
  }
}

// Each autosave copy holds the project file of its moment byte for byte, whatever changed since
// the copy before: clips the copy takes over from the one before (their records now elsewhere in
// the container), clips written afresh, and files a clip embeds that changed on disk alone; and so
// whether the copy writes the changed clips itself or finds them written while the window was idle.
TEST(ProjectBackup, EachCopyIsTheProjectFileOfItsMomentWhateverChangedSinceTheLastOne) {
  for (const bool Prepared : {false, true}) {
    SCOPED_TRACE(Prepared ? "clips prepared before each copy" : "clips written by the copy");
    TProjectFolders Folders(Prepared ? QStringLiteral("bkpsameprep") : QStringLiteral("bkpsame"));
    TBackupGeneratedProject T(Folders.Dir);
    ASSERT_TRUE(T.Ok);
    TProjectSplicer& P = T.P;
    TFrameList& Frames = P.StoryBoard->FrameList();
    TVideoItemTitles* TitleClip = T.Title;
    ASSERT_TRUE(QFileInfo(TitleClip->PathImage).isFile());
    ASSERT_TRUE(BackupTestFrameWithEnvelope(P));
    struct Row {
      const char* Change;
      std::function<void()> Make;
    };
    const Row Rows[] = {
        {"none: the first copy", [] {}},
        {"none since the copy before", [] {}},
        {"a clip's own value",
         [&] {
           TVideoItem* V = P.FrameItem(1);
           V->UpdateVideo.Brightness = (V->UpdateVideo.Brightness + 7) % 100;
           V->MarkEdited();
         }},
        {"a transition on the storyboard",
         [&] {
           TFrame* F = Frames.GetFrame(2);
           F->SetEffectDuration(F->EffectDuration() > 300 ? F->EffectDuration() - 200 : F->EffectDuration() + 200);
         }},
        {"an envelope point",
         [&] {
           TFrame* F = BackupTestFrameWithEnvelope(P);
           F->VolumeMapControl->AddPoint(TVolumePoint{F->VolumeMapControl->Count() * 10 + 5, 40}, true);
         }},
        {"a picture a title embeds, replaced on disk", [&] { BackupTestRepaint(TitleClip->PathImage, 21, qRgb(9, 99, 9)); }},
        {"two clips swapped",
         [&] {
           Frames.MoveFrame(0, 2);
           P.UpdateFromTimeLine();
         }},
        {"a clip deleted", [&] { P.Delete(1); }},
        {"a clip doubled", [&] { P.DoubleItem(0, false); }},
    };
    // An unmodified project is never copied: nothing is prepared for it. Modified after an open,
    // everything is left to prepare; an idle slice with no time left writes nothing.
    if (Prepared) {
      P.Modified = false;
      EXPECT_EQ(P.PrepareBackupClips(1e9), 0);
      P.Modified = true;
      EXPECT_GT(P.PrepareBackupClips(0), 0);
    }
    for (const Row& R : Rows) {
      SCOPED_TRACE(R.Change);
      R.Make();
      P.Modified = true;
      if (Prepared) {
        EXPECT_EQ(P.PrepareBackupClips(1e9), 0);
      }
      P.SaveProjectBkp();
      ASSERT_FALSE(P.FileNameBkp().isEmpty());
      const QByteArray Copy = ReadTestFile(P.FileNameBkp());
      ASSERT_FALSE(Copy.isEmpty());
      EXPECT_TRUE(Copy == P.ProjectFileBytes(true)) << "the copy is not the project file of its moment";
    }
    // Once a copy was taken, every later one writes what changed itself: nothing is prepared.
    if (!Prepared) {
      EXPECT_EQ(P.PrepareBackupClips(0), 0);
    }
  }
}

// What the window changes while the copy is written never reaches that copy: it holds the project
// as it stood when the copy was asked for, and the next copy holds the changes.
TEST(ProjectBackup, ChangesMadeWhileTheCopyIsWrittenStayOutOfIt) {
  TProjectFolders Folders(QStringLiteral("bkpmoment"));
  TBackupGeneratedProject T(Folders.Dir);
  ASSERT_TRUE(T.Ok);
  TProjectSplicer& P = T.P;
  TFrameList& Frames = P.StoryBoard->FrameList();
  const QString Picture = T.Title->PathImage;
  const QString Copy = T.FirstCopy();  // the clips' elements are known from here on
  const QByteArray Expected = P.ProjectFileBytes(true);

  TBackupTestGate Gate;
  P.BackupBeforeWrite = Gate.Hook();
  P.Modified = true;
  P.SaveProjectBkpLater();
  Gate.Reached();
  // The copy's thread has not begun to write: the project changes under it.
  TVideoItem* V = P.FrameItem(0);
  V->UpdateVideo.Contrast = (V->UpdateVideo.Contrast + 11) % 100;
  V->MarkEdited();
  TFrame* F = Frames.GetFrame(1);
  F->SetEffectDuration(F->EffectDuration() + 150);
  BackupTestRepaint(Picture, 23, qRgb(200, 0, 200));
  P.Delete(2);
  P.SetMixVol(P.MixVol() + 3);
  Gate.Open();
  P.WaitBackupWritten();
  P.BackupBeforeWrite = nullptr;
  EXPECT_TRUE(ReadTestFile(Copy) == Expected) << "the copy holds changes made after it was asked for";
  P.SaveProjectBkp();
  EXPECT_TRUE(ReadTestFile(Copy) == P.ProjectFileBytes(true));
  EXPECT_FALSE(ReadTestFile(Copy) == Expected);
}

TEST(ProjectBackup, DefaultNamesAreNumberedPastTheProjectFilesPresent) {
  struct Row {
    QStringList Files;  // numbers of the project files present; -1 the plain name
    int Stored;         // "PrjCurrentNumber", -1 missing
    const char* Name;
    int StoredAfter;
  };
  const Row Rows[] = {
      {{}, 7, "Новый проект", 7},
      {{QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("2")}, -1, "Новый проект (3)", 3},
      {{QStringLiteral("-1")}, 5, "Новый проект (5)", 5},
      {{QStringLiteral("-1"), QStringLiteral("5"), QStringLiteral("6")}, 5, "Новый проект (7)", 7},
  };
  for (const Row& R : Rows) {
    TProjectFolders Folders(QStringLiteral("bkpnumbers"));
    for (const QString& N : R.Files) {
      ASSERT_TRUE(WriteTestFile(Folders.Dir + QStringLiteral("projects/") + TProjectSplicer::DefaultName +
                                    (N == QStringLiteral("-1") ? QString() : QStringLiteral(" (") + N + QStringLiteral(")")) +
                                    QStringLiteral(".prjnsp"),
                                "x"));
    }
    if (R.Stored >= 0) TProjectFolders::RegWrite(QStringLiteral("PrjCurrentNumber"), R.Stored);
    EXPECT_EQ(TProjectSplicer::GenPrjCurrentName(), QString::fromUtf8(R.Name));
    EXPECT_EQ(ProgramOptions.FPathPrj, Folders.Dir + QStringLiteral("projects/"));
    const QString After = TProjectFolders::RegString(QStringLiteral("PrjCurrentNumber"));
    EXPECT_EQ(After, R.StoredAfter < 0 ? QString() : QString::number(R.StoredAfter)) << R.Name;
  }
}

TEST(ProjectBackup, KeepingTheProposedNameStoresTheNextNumber) {
  TProjectFolders Folders(QStringLiteral("bkpinc"));
  for (const char* N : {"", " (1)", " (2)"}) {
    ASSERT_TRUE(WriteTestFile(Folders.Dir + QStringLiteral("projects/") + TProjectSplicer::DefaultName +
                                  QString::fromUtf8(N) + QStringLiteral(".prjnsp"),
                              "x"));
  }
  EXPECT_EQ(TProjectSplicer::GenPrjCurrentName(), TProjectSplicer::DefaultName + QStringLiteral(" (3)"));
  TProjectSplicer::SaveIncPrjCurrentNumber();
  EXPECT_EQ(TProjectFolders::RegString(QStringLiteral("PrjCurrentNumber")), QStringLiteral("4"));
}

TEST(ProjectBackup, DeletingForgetsTheNames) {
  TProjectFolders Folders(QStringLiteral("bkpdel"));
  TProjectSplicer P;
  P.GenFileNameBkp();
  const QString Name = P.FileNameBkp();
  ASSERT_TRUE(WriteTestFile(Name, "x"));
  P.DelFileNameBkp();
  EXPECT_FALSE(QFileInfo::exists(Name));
  EXPECT_TRUE(P.FileNameBkp().isEmpty());
  TProjectFolders::RegWrite(QStringLiteral("LastBackupFile"), 1);
  TProjectSplicer::DelBkpFromRegisrty();
  EXPECT_TRUE(TProjectFolders::RegString(QStringLiteral("LastBackupFile")).isEmpty());
}

// At the start, what killed saves left beside the files the program knows goes: the autosave copies
// in the backup folder (their files need not exist), the copy announced in "LastBackupFile", the
// recent lists, each recent project and the copy beside it. Leftovers of files it does not know,
// other files and a sibling a live save holds stay.
TEST(ProjectBackup, TheStartRemovesWhatInterruptedSavesLeftBesideTheFilesItKnows) {
  TProjectFolders Folders(QStringLiteral("bkpleftovers"));
  const QString Lists = Folders.Dir + QStringLiteral("lists/");
  const QString Project = Folders.Dir + QStringLiteral("work/p.prjnsp");
  const QString Unknown = Folders.Dir + QStringLiteral("work/q.prjnsp");
  const QString Announced = Folders.Dir + QStringLiteral("elsewhere/20260304_13050945.bkpsp");
  ASSERT_TRUE(WriteTestFile(Project, "project"));
  ASSERT_TRUE(WriteTestFile(Lists + QStringLiteral("ListProjects.txt"),
                            EncodeRecentListFile({Project, Folders.Dir + QStringLiteral("gone/x.prjnsp")})));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(Announced).path()));
  {
    TRegistry Reg;
    ASSERT_TRUE(OpenProgramRegKey(&Reg));
    Reg.WriteString(QStringLiteral("LastBackupFile"), Announced);
  }
  ASSERT_TRUE(QDir().mkpath(TProjectSplicer::BackupFolder()));
  // A save of the project that runs (its own start cleaned before it).
  TAtomicFile Live(Project);
  Live.Open();
  const QStringList Gone{
      MakeStaleSaveSibling(Project),
      MakeStaleSaveSibling(TProjectSplicer::BackupNameFor(Project)),
      MakeStaleSaveSibling(TProjectSplicer::BackupFolder() + QStringLiteral("20260101_10000000.bkpsp")),
      MakeStaleSaveSibling(TProjectSplicer::BackupFolder() + QStringLiteral("20260101_10000000(2).bkpsp")),
      MakeStaleSaveSibling(Announced),
      MakeStaleSaveSibling(Lists + QStringLiteral("ListProjects.txt")),
      MakeStaleSaveSibling(Lists + QStringLiteral("ListRecords.txt")),
  };
  const QStringList Kept{
      MakeStaleSaveSibling(Unknown),
      MakeStaleSaveSibling(TProjectSplicer::BackupFolder() + QStringLiteral("notes.txt")),
  };
  for (const QString& F : Gone + Kept) ASSERT_TRUE(QFileInfo::exists(F)) << F.toStdString();

  EXPECT_EQ(TProjectSplicer::RemoveInterruptedSaves(Lists), Gone.size());
  for (const QString& F : Gone) EXPECT_FALSE(QFileInfo::exists(F)) << F.toStdString();
  for (const QString& F : Kept) EXPECT_TRUE(QFileInfo::exists(F)) << F.toStdString();
  EXPECT_TRUE(QFileInfo::exists(Live.TempName()));
  EXPECT_EQ(ReadTestFile(Project), QByteArray("project"));
  // Nothing known, nothing to do.
  EXPECT_EQ(TProjectSplicer::RemoveInterruptedSaves(QString()), 0);
}
