// What a project load reuses: a load with its caches gives the model and the pictures of a load
// without them, and a cached answer follows its file when the file changes.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <memory>

#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/MediaProbe.h"
#include "engine/project/ProjectFolders.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineFramesPaint.h"
#include "foundation/UtilsPicture.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"

namespace {

// Switches the caches off for one test and back on at its end.
struct TLoadCacheTestOff {
  TLoadCacheTestOff() { SetProjectLoadCachesEnabled(false); }
  ~TLoadCacheTestOff() { SetProjectLoadCachesEnabled(true); }
};

QString LoadCacheTestHash(const TBitmap32& B) {
  const QByteArray Bytes(reinterpret_cast<const char*>(B.Bits()), qsizetype(B.Width()) * B.Height() * 4);
  return QStringLiteral("%1x%2 %3").arg(B.Width()).arg(B.Height()).arg(
      QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex()));
}

QString LoadCacheTestPoint(const TPoint& P) { return QStringLiteral("%1,%2").arg(P.X).arg(P.Y); }

// Everything of a loaded project that the caches take part in: the project's frame size, each
// clip's values, sizes, aspect and layer document, and the pictures of its frame and mini preview.
QStringList LoadCacheTestModel(TProjectSplicer& P) {
  QStringList L;
  L << QStringLiteral("frame %1x%2 clips %3").arg(P.VideoWidth).arg(P.VideoHeigth).arg(P.List.size());
  TFrameList& Frames = P.StoryBoard->FrameList();
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    TFrame* F = Frames.GetFrame(i);
    TVideoItem* V = F->DataPointer;
    QString Kind;
    if (auto* A = dynamic_cast<TVideoItemFile*>(V))
      Kind = QStringLiteral("video %1 size %2,%3 par %4 dar %5 cut %6-%7")
                 .arg(A->VideoFile)
                 .arg(A->VideoSize.X)
                 .arg(A->VideoSize.Y)
                 .arg(LoadCacheTestPoint(A->PARInfo), LoadCacheTestPoint(A->DARInfo))
                 .arg(A->CutBegin)
                 .arg(A->CutEnd);
    else if (auto* B = dynamic_cast<TVideoItemPhoto*>(V))
      Kind = QStringLiteral("photo %1 size %2").arg(B->PhotoFile, LoadCacheTestPoint(B->PhotoSize));
    else if (auto* C = dynamic_cast<TVideoItemSlide*>(V))
      Kind = QStringLiteral("slide size %1").arg(LoadCacheTestPoint(C->SlideSize));
    else if (auto* D = dynamic_cast<TVideoItemTitles*>(V))
      Kind = QStringLiteral("title size %1").arg(LoadCacheTestPoint(D->TitleSize));
    L << QStringLiteral("clip %1 id %2 dur %3 tr %4 orig %5 fx %6 turn %7")
             .arg(Kind)
             .arg(V->ID())
             .arg(V->Duration)
             .arg(V->Transition.Duration)
             .arg(LoadCacheTestPoint(V->OrigSize), V->EffectsData)
             .arg(F->FramesPaintData ? F->FramesPaintData->Angle : -1);
    L << QStringLiteral("  layers ") + QString(V->LayersData).replace(V->PlxTempDir(), QStringLiteral("<folder>/"));
    QString Icons;
    for (const bool On : F->IconsVisible) Icons += On ? QLatin1Char('1') : QLatin1Char('0');
    L << QStringLiteral("  frame ") + LoadCacheTestHash(*F->Bitmap32) + QStringLiteral(" mini ") +
             LoadCacheTestHash(V->PreviewMini()) + QStringLiteral(" icons ") + Icons;
  }
  return L;
}

std::unique_ptr<TVideoItem> LoadCacheTestPhoto(const QString& File) {
  auto V = std::make_unique<TVideoItemPhoto>();
  V->PhotoFile = File;
  return V;
}

std::unique_ptr<TVideoItem> LoadCacheTestVideo(const QString& File) {
  auto V = std::make_unique<TVideoItemFile>();
  EXPECT_TRUE(V->LoadFromFileVideo(File)) << File.toStdString();
  return V;
}

// Storyboard pictures of 160 x 120, so that the composed pictures keep their detail.
struct TLoadCacheTestBoard : TStoryboardModel {
  int32_t StoryBoardRatioX() const override { return 160; }
  int32_t StoryBoardRatioY() const override { return 120; }
};

struct TLoadCacheTestProject {
  TLoadCacheTestBoard Board;
  TProjectSplicer P;
  TLoadCacheTestProject() { P.StoryBoard = &Board; }
};

}  // namespace

TEST(ProjectLoadCache, ALoadWithCachesGivesTheModelAndPicturesOfALoadWithout) {
  TProjectFolders Folders(QStringLiteral("loadcache"));
  const QString Media = Folders.Dir + QStringLiteral("media/");
  ASSERT_TRUE(QDir().mkpath(Media));
  // The first clip, a photo turned by its orientation tag, sets the frame size from its upright
  // size; a PNG has no header size to read.
  QImage Wide(64, 48, QImage::Format_RGB32);
  Wide.fill(qRgb(30, 160, 90));
  const QString Turned = Media + QStringLiteral("turned.jpg");
  ASSERT_TRUE(WriteTestFile(Turned, JpegWithOrientation(EncodedPicture(Wide, "jpeg"), 6)));
  const QString Png = Media + QStringLiteral("p.png");
  ASSERT_TRUE(WriteTestFile(Png, EncodedPicture(Wide, "png")));
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString Sar = MediaFixture(QStringLiteral("sar64x45.mp4"));
  ASSERT_FALSE(Gray.isEmpty());
  ASSERT_FALSE(Sar.isEmpty());

  TLoadCacheTestProject A;
  // Effects texts of real turns: two clips share one, a third has its own.
  const auto Turn = [](int32_t Angle) {
    TVideoEffectsManager M;
    M.SetAngleRotate(Angle);
    return M.SaveToString();
  };
  std::vector<std::unique_ptr<TVideoItem>> Clips;
  Clips.push_back(LoadCacheTestPhoto(Turned));
  Clips.push_back(LoadCacheTestVideo(Gray));
  Clips.push_back(LoadCacheTestVideo(Sar));
  Clips.push_back(LoadCacheTestVideo(Gray));
  Clips.push_back(LoadCacheTestPhoto(Png));
  Clips.push_back(LoadCacheTestPhoto(Turned));
  Clips.push_back(LoadCacheTestVideo(Sar));
  Clips.push_back(std::make_unique<TVideoItemTitles>());
  Clips.push_back(std::make_unique<TVideoItemSlide>());
  Clips.push_back(LoadCacheTestPhoto(Png));
  Clips[3]->EffectsData = Turn(90);
  Clips[5]->EffectsData = Turn(90);
  Clips[6]->EffectsData = Turn(180);
  {
    // One clip with a text layer: its frame shows the text icon.
    std::unique_ptr<TPlxView, void (*)(TPlxView*)> V(TPlxView::Create(nullptr), [](TPlxView* X) { X->Free(); });
    V->Empty();
    TPlxLayerText::Create(dynamic_cast<TPlxPage*>(V->Pages()->Item(0)))->Text()->SetText(QStringLiteral("One"));
    ASSERT_TRUE(TVideoItem::SavePlxTemplateToString(V.get(), Clips[4]->LayersData));
  }
  for (auto& C : Clips) A.P.AddItem(std::move(C), false, true, -1, true, nullptr);
  const QString File = Folders.Dir + QStringLiteral("c.prjnsp");
  A.P.SaveProject(File, false, true);

  QStringList Without;
  {
    TLoadCacheTestOff Off;
    TLoadCacheTestProject B;
    B.P.LoadProject(File, nullptr);
    Without = LoadCacheTestModel(B.P);
  }
  // Twice with the caches: the first unpacks the blank layer document of new clips, the second copies it.
  for (int Run = 0; Run < 2; ++Run) {
    TLoadCacheTestProject C;
    C.P.LoadProject(File, nullptr);
    EXPECT_EQ(LoadCacheTestModel(C.P), Without) << "run " << Run;
  }
  ASSERT_GE(Without.size(), 2);
  EXPECT_TRUE(Without[0].startsWith(QStringLiteral("frame 810x1080 clips "))) << Without[0].toStdString();
}

TEST(ProjectLoadCache, AnswersFollowTheirFileAndMatchTheRoutinesTheyStandFor) {
  const QString Dir = MakeTestDir(QStringLiteral("loadcachefiles"));
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString Sar = MediaFixture(QStringLiteral("sar64x45.mp4"));
  ASSERT_FALSE(Gray.isEmpty());
  ASSERT_FALSE(Sar.isEmpty());
  const QString Video = Dir + QStringLiteral("v.mp4");
  ASSERT_TRUE(QFile::copy(Gray, Video));
  QImage Wide(40, 30, QImage::Format_RGB32);
  Wide.fill(qRgb(200, 10, 10));
  const QString Turned = Dir + QStringLiteral("t.jpg"), Png = Dir + QStringLiteral("p.png");
  ASSERT_TRUE(WriteTestFile(Turned, JpegWithOrientation(EncodedPicture(Wide, "jpeg"), 8)));
  ASSERT_TRUE(WriteTestFile(Png, EncodedPicture(Wide, "png")));

  TProjectLoadCache C;
  TProjectProbe First = C.Probe(Video);
  EXPECT_TRUE(First.Opened);
  EXPECT_TRUE(First.AspectRead);
  EXPECT_EQ(C.Probe(Video).DAR, First.DAR);
  EXPECT_EQ(C.Misses().Probes, 1);
  QImage F1, F2;
  EXPECT_TRUE(C.VideoFrame(Video, 0, QString(), F1));
  EXPECT_TRUE(C.VideoFrame(Video, 0, QString(), F2));
  EXPECT_EQ(C.Misses().Frames, 1);
  QImage Plain;
  EXPECT_TRUE(GetVideoFrameBitmap(Video, 0, Plain, QString()));
  EXPECT_EQ(F2, Plain);

  // Another file at the same path: a new probe and a new frame, those of the new content.
  ASSERT_TRUE(QFile::remove(Video));
  ASSERT_TRUE(QFile::copy(Sar, Video));
  const TProjectProbe Second = C.Probe(Video);
  EXPECT_EQ(C.Misses().Probes, 2);
  EXPECT_NE(Second.DAR, First.DAR);
  QImage F3, Plain3;
  EXPECT_TRUE(C.VideoFrame(Video, 0, QString(), F3));
  EXPECT_TRUE(GetVideoFrameBitmap(Video, 0, Plain3, QString()));
  EXPECT_EQ(F3, Plain3);
  EXPECT_EQ(C.Misses().Frames, 2);

  // Sizes: a JPEG's upright size from its header, a PNG's from its picture, nothing for no file;
  // each what the full decode gives.
  const struct {
    QString File;
    TPoint Size;
    int32_t Decodes;  // full decodes so far
  } Rows[] = {{Turned, TPoint(30, 40), 0}, {Turned, TPoint(30, 40), 0}, {Png, TPoint(40, 30), 1},
              {Dir + QStringLiteral("none.jpg"), TPoint(0, 0), 2}};
  for (const auto& R : Rows) {
    EXPECT_EQ(C.PictureSize(R.File), R.Size) << R.File.toStdString();
    TBitmap32 B;
    LoadPictureToBitmap32(&B, R.File, 0, 0);
    EXPECT_EQ(TPoint(B.Width(), B.Height()), R.Size) << R.File.toStdString();
    EXPECT_EQ(C.Misses().SizeDecodes, R.Decodes) << R.File.toStdString();
  }

  // Pictures: the pixels of the loader, read once; the fit uses the bitmap's own resampler.
  TBitmap32 P1, P2, Ref;
  EXPECT_EQ(C.Picture(P1, Turned, 3840, 2160), QString());
  EXPECT_EQ(C.Picture(P2, Turned, 3840, 2160), QString());
  EXPECT_EQ(C.Misses().Pictures, 1);
  LoadPictureToBitmap32(&Ref, Turned, 3840, 2160);
  EXPECT_EQ(LoadCacheTestHash(P2), LoadCacheTestHash(Ref));
  EXPECT_EQ(P2.DrawMode(), Ref.DrawMode());

  // The composed picture of a clip goes to the next request for that clip and size, once.
  TVideoItemTitles Clip, Other;
  auto Picture = std::make_shared<TBitmap32>(4, 3);
  C.KeepComposed(&Clip, TPoint(4, 3), Picture);
  EXPECT_EQ(C.TakeComposed(&Other, TPoint(4, 3)), nullptr);
  EXPECT_EQ(C.TakeComposed(&Clip, TPoint(16, 9)), nullptr);
  EXPECT_EQ(C.TakeComposed(&Clip, TPoint(4, 3)), Picture);
  EXPECT_EQ(C.TakeComposed(&Clip, TPoint(4, 3)), nullptr);
  // A clip freed while its picture is kept takes the picture with it.
  {
    TProjectLoadCacheScope Scope(C);
    auto Freed = std::make_unique<TVideoItemTitles>();
    C.KeepComposed(Freed.get(), TPoint(4, 3), Picture);
    const TVideoItem* Address = Freed.get();
    Freed.reset();
    EXPECT_EQ(C.TakeComposed(Address, TPoint(4, 3)), nullptr);
  }
}

// The answers worked out ahead on worker threads are those of the routines, each file's once, and
// the clips' own requests find them.
TEST(ProjectLoadCache, AnswersWorkedOutAheadOnWorkersAreTheRoutinesOnesEachOnce) {
  const QString Dir = MakeTestDir(QStringLiteral("loadcacheahead"));
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString Sar = MediaFixture(QStringLiteral("sar64x45.mp4"));
  ASSERT_FALSE(Gray.isEmpty());
  ASSERT_FALSE(Sar.isEmpty());
  QImage Wide(40, 30, QImage::Format_RGB32);
  Wide.fill(qRgb(20, 90, 200));
  const QString Turned = Dir + QStringLiteral("t.jpg"), Png = Dir + QStringLiteral("p.png");
  ASSERT_TRUE(WriteTestFile(Turned, JpegWithOrientation(EncodedPicture(Wide, "jpeg"), 6)));
  ASSERT_TRUE(WriteTestFile(Png, EncodedPicture(Wide, "png")));
  // A file named as a video that is none: its probe does not open.
  const QString NotVideo = Dir + QStringLiteral("text.mp4");
  ASSERT_TRUE(WriteTestFile(NotVideo, QByteArray("no video here\n")));

  TProjectLoadCache C;
  C.Prefetch({Gray, Sar, Gray, NotVideo, Sar}, {Turned, Png, Turned});
  EXPECT_EQ(C.Misses().Probes, 3);
  EXPECT_EQ(C.Misses().Sizes, 2);
  for (const QString& F : {Gray, Sar, NotVideo}) {
    SCOPED_TRACE(F.toStdString());
    const TProjectProbe Own = ProbeProjectVideo(F), Kept = C.Probe(F);
    EXPECT_EQ(Kept.Opened, Own.Opened);
    EXPECT_EQ(Kept.AspectRead, Own.AspectRead);
    EXPECT_EQ(Kept.PAR, Own.PAR);
    EXPECT_EQ(Kept.DAR, Own.DAR);
    EXPECT_EQ(Kept.VideoSize, Own.VideoSize);
    EXPECT_EQ(Kept.AudioStreamCount, Own.AudioStreamCount);
    EXPECT_EQ(Kept.AudioDelayRead, Own.AudioDelayRead);
    EXPECT_EQ(Kept.AudioDelay, Own.AudioDelay);
  }
  EXPECT_FALSE(C.Probe(NotVideo).Opened);
  EXPECT_EQ(C.PictureSize(Turned), TPoint(30, 40));
  EXPECT_EQ(C.PictureSize(Png), TPoint(40, 30));
  // A second run ahead works out nothing kept already.
  C.Prefetch({Gray}, {Png});
  EXPECT_EQ(C.Misses().Probes, 3);
  EXPECT_EQ(C.Misses().Sizes, 2);
}

// The lists an open hands over are its own and stay shared with it while the workers run: every
// file, none repeated, must still be probed under its own name (a worker once read another's name
// from a copy freed beside it, and a clip with sound was kept as one without).
TEST(ProjectLoadCache, FilesProbedSideBySideFromListsTheCallerHoldsKeepTheirOwnAnswers) {
  const QString Dir = MakeTestDir(QStringLiteral("loadcacheshared"));
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  const QString Sar = MediaFixture(QStringLiteral("sar64x45.mp4"));
  ASSERT_FALSE(Gray.isEmpty());
  ASSERT_FALSE(Sar.isEmpty());
  const TProjectProbe WithSound = ProbeProjectVideo(Gray), Other = ProbeProjectVideo(Sar);
  ASSERT_GT(WithSound.AudioStreamCount, 0);
  QImage Wide(40, 30, QImage::Format_RGB32);
  Wide.fill(qRgb(20, 90, 200));
  QStringList Videos, Pictures;
  for (int i = 0; i < 24; ++i) {
    const QString V = Dir + QStringLiteral("v%1.mp4").arg(i);
    ASSERT_TRUE(QFile::copy(i % 3 == 2 ? Sar : Gray, V));
    Videos << V;
    const QString P = Dir + QStringLiteral("p%1.png").arg(i);
    ASSERT_TRUE(WriteTestFile(P, EncodedPicture(Wide, "png")));
    Pictures << P;
  }
  for (int Round = 0; Round < 8; ++Round) {
    SCOPED_TRACE(Round);
    TProjectLoadCache C;
    const QStringList HeldVideos = Videos, HeldPictures = Pictures;  // shared, as the open's lists are
    C.Prefetch(HeldVideos, HeldPictures);
    EXPECT_EQ(C.Misses().Probes, Videos.size());
    EXPECT_EQ(C.Misses().Sizes, Pictures.size());
    for (int i = 0; i < Videos.size(); ++i) {
      const TProjectProbe& Own = i % 3 == 2 ? Other : WithSound;
      const TProjectProbe Kept = C.Probe(Videos[i]);
      EXPECT_TRUE(Kept.Opened) << i;
      EXPECT_EQ(Kept.AudioStreamCount, Own.AudioStreamCount) << i;
      EXPECT_EQ(Kept.VideoSize, Own.VideoSize) << i;
      EXPECT_EQ(Kept.DAR, Own.DAR) << i;
      EXPECT_EQ(C.PictureSize(Pictures[i]), TPoint(40, 30)) << i;
    }
    EXPECT_EQ(C.Misses().Probes, Videos.size()) << "a file was probed under another name";
  }
}

TEST(ProjectLoadCache, ANewClipCopiesTheBlankLayerDocumentItWouldUnpack) {
  std::unique_ptr<TVideoItem> Unpacked;
  {
    TLoadCacheTestOff Off;
    Unpacked = CreateVideoItem(tiPhoto);
  }
  DropProjectLoadCaches();
  const auto First = CreateVideoItem(tiPhoto);   // unpacks and keeps
  const auto Copied = CreateVideoItem(tiPhoto);  // copies
  const auto Files = [](const TVideoItem& V) {
    QStringList L;
    const QDir D(V.PlxTempDir());
    for (const QString& N : D.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
      QFile F(D.filePath(N));
      EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << N.toStdString();
      L << N + QLatin1Char(' ') + QString::fromLatin1(QCryptographicHash::hash(F.readAll(), QCryptographicHash::Md5).toHex());
    }
    return L;
  };
  ASSERT_FALSE(Files(*Unpacked).isEmpty());
  for (const TVideoItem* V : {First.get(), Copied.get()}) {
    EXPECT_NE(V->PlxTempDir(), Unpacked->PlxTempDir());
    EXPECT_EQ(V->LayersData, Unpacked->LayersData);
    EXPECT_EQ(Files(*V), Files(*Unpacked));
  }
}

// A load that leaves the pictures for later and writes its clips' work-folder files on workers
// while it reads on gives the model of a load that writes them clip by clip, line by line, and a
// save after it carries that same project (read back clip by clip); over every kind of clip, lane
// and layer the generator makes, and over many clips sharing a few files (the workers then write
// many folders at once). A file names each clip's work folder, which no two loads share, so the
// saves are compared by what they carry rather than byte by byte.
TEST(ProjectLoadCache, ClipFilesWrittenOnWorkersGiveTheModelAndTheSaveOfALoadWritingThemInTurn) {
  struct TClipFilesOn {
    ~TClipFilesOn() { SetProjectClipFilesOnWorkers(true); }
  } Restore;
  TProjectShape Many = TProjectShape::Small();
  Many.Clips = 40;
  Many.VideoFiles = 3;
  Many.PhotoFiles = 2;
  const struct {
    const char* Name;
    TProjectShape Shape;
  } Rows[] = {{"every kind", TProjectShape::Small()}, {"many clips", Many}};
  TProjectFolders Folders(QStringLiteral("clipfiles"));
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    const QString Dir = Folders.Dir + QString::fromLatin1(Row.Name).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('/');
    const QString File = GenerateProjectFile(Dir, Row.Shape, QStringLiteral("p.prjnsp"));
    ASSERT_FALSE(File.isEmpty());
    const auto Load = [](TLoadCacheTestProject& Into, const QString& From, bool OnWorkers) {
      SetProjectClipFilesOnWorkers(OnWorkers);
      Into.P.LoadPicturesLater = true;
      Into.P.LoadProject(From, nullptr);
    };
    QStringList InTurn;
    {
      TLoadCacheTestProject A;
      Load(A, File, false);
      ASSERT_EQ(int32_t(A.P.List.size()), Row.Shape.Clips);
      InTurn = ProjectModel(A.P);
    }
    // Twice on workers: the first load of a process also unpacks the blank document itself.
    for (int Run = 0; Run < 2; ++Run) {
      const QString Saved = Dir + QStringLiteral("workers%1.prjnsp").arg(Run);
      {
        TLoadCacheTestProject B;
        Load(B, File, true);
        EXPECT_TRUE(SameProject(B.P, InTurn)) << "run " << Run;
        for (const auto& V : B.P.List) EXPECT_TRUE(QFileInfo(V->ProjectPLX).isFile()) << V->ProjectPLX.toStdString();
        B.P.SaveProject(Saved, false, true);
      }
      TLoadCacheTestProject C;
      Load(C, Saved, false);
      EXPECT_TRUE(SameProject(C.P, InTurn)) << "run " << Run;
    }
  }
}

namespace {

// The threads of this process.
int32_t LoadCacheTestThreads() {
  return int32_t(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace

// A media file goes missing while the workers write the clips' files: the load asks as it always
// did, and the answer is kept. "Ignore" keeps its clips offline in the model a load writing the
// files in turn gives; "Abort" gives up the project in the middle of the clips, and no worker is
// left, nor a file written afterwards into what the next load reads.
TEST(ProjectLoadCache, AMissingFileAskedWhileClipFilesAreWrittenOnWorkersIsAnsweredAsInTurn) {
  struct TClipFilesOn {
    ~TClipFilesOn() {
      SetProjectClipFilesOnWorkers(true);
      ShowFileNotFoundHook = nullptr;
    }
  } Restore;
  TProjectFolders Folders(QStringLiteral("clipfilesgone"));
  TProjectShape Shape = TProjectShape::ClipsOnly(24);
  Shape.VideoFiles = 2;
  Shape.PhotoFiles = 2;
  const TGeneratedMedia Media = GenerateProjectMedia(Folders.Dir + QStringLiteral("media/"), Shape);
  ASSERT_TRUE(Media.Ok);
  const QString File = Folders.Dir + QStringLiteral("p.prjnsp");
  {
    TLoadCacheTestProject A;
    GenerateProject(A.P, Media, Shape);
    A.P.SaveProject(File, false, true);
  }
  const auto Load = [&](TLoadCacheTestProject& Into, bool OnWorkers, TModalResult Answer, int& Asked) {
    SetProjectClipFilesOnWorkers(OnWorkers);
    ShowFileNotFoundHook = [&Asked, Answer](QString&) {
      ++Asked;
      return Answer;
    };
    Into.P.LoadPicturesLater = true;
    Into.P.LoadProject(File, nullptr);
    ShowFileNotFoundHook = nullptr;
  };
  QStringList Whole;
  {
    int Asked = 0;
    TLoadCacheTestProject W;
    Load(W, true, mrIgnore, Asked);
    EXPECT_EQ(Asked, 0);
    Whole = ProjectModel(W.P);
  }
  // The last photo file goes: its clips come after some that handed their files over.
  const QString Gone = Media.Photos.back();
  const QString Kept = Folders.Dir + QStringLiteral("kept.jpg");
  ASSERT_TRUE(QFile::rename(Gone, Kept));
  {
    int AskedInTurn = 0, AskedOnWorkers = 0;
    TLoadCacheTestProject A, B;
    Load(A, false, mrIgnore, AskedInTurn);
    Load(B, true, mrIgnore, AskedOnWorkers);
    EXPECT_GT(AskedInTurn, 0);
    EXPECT_EQ(AskedOnWorkers, AskedInTurn);
    EXPECT_TRUE(SameProject(B.P, ProjectModel(A.P)));
  }
  {
    const int32_t ThreadsBefore = LoadCacheTestThreads();
    int Asked = 0;
    TLoadCacheTestProject C;
    Load(C, true, mrAbort, Asked);
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(C.P.List.empty());
    EXPECT_EQ(LoadCacheTestThreads(), ThreadsBefore);
  }
  ASSERT_TRUE(QFile::rename(Kept, Gone));
  int Asked = 0;
  TLoadCacheTestProject D;
  Load(D, true, mrIgnore, Asked);
  EXPECT_EQ(Asked, 0);
  EXPECT_TRUE(SameProject(D.P, Whole));
}
