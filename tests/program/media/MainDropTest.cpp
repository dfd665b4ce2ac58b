// Files dragged from the file manager onto the real window: the lane under the pointer decides
// whether they become picture layers, video layers, sound tracks or queued clips; pictures and videos
// added as layers directly, each call one undo step whose undo and redo are exact.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include "program/MainQueueSupport.h"

namespace {

// One layer track as the tests compare it.
struct TTrackState {
  QString File;
  int64_t CutBegin = 0, CutEnd = 0;
  int32_t Level = 0;
  bool operator==(const TTrackState&) const = default;
};

class MainDrop : public ::testing::Test {
public:
  // Four clips, one music track, no voice track and no layers.
  static QString ProjectFile(int32_t Clips) {
    TProjectShape S = TProjectShape::Small();
    S.Clips = Clips;
    S.OverlayTracks = 0;
    S.VideoLayerTracks = 0;
    S.MusicTracks = 1;
    S.VoiceTracks = 0;
    return GenerateProjectFile(TestRootDir() + QStringLiteral("maindrop/"), S,
                               QStringLiteral("drop%1.prjnsp").arg(Clips));
  }
  void Open(int32_t Clips) {
    const QString File = ProjectFile(Clips);
    ASSERT_FALSE(File.isEmpty());
    OpenSharedProject(*W, File);
    W->InitTimesOffset();
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
    QApplication::processEvents();
  }
  void SetUp() override {
    ProgramClosing = false;
    NewFilesQueue.clear();
    Folder = MakeTestDir(QStringLiteral("maindrop-files"));
    W = ShownMainWindow();
    Open(4);
  }
  void TearDown() override {
    TMainForm::GifLayersMemoryLimit = 800000000;
    W.reset();
    NewFilesQueue.clear();
    ProgramClosing = false;
  }
  TTimeLineEx& TL() const { return *W->TimeLineEx; }
  TTimeLineBlock& Block() const { return *TL().TimeLineBlock; }

  QString Picture(const QString& Name, QColor Color = Qt::red) const {
    const QString F = Folder + Name;
    QImage I(64, 48, QImage::Format_RGB32);
    I.fill(Color);
    EXPECT_TRUE(I.save(F));
    return F;
  }
  QString Copy(const QString& Fixture, const QString& Name) const {
    const QString To = Folder + Name;
    QFile::remove(To);
    EXPECT_TRUE(QFile::copy(MediaFixture(Fixture), To));
    return To;
  }
  QString Text(const QString& Name, const QByteArray& Bytes) const {
    QFile F(Folder + Name);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
    return F.fileName();
  }

  // The middle of Lane's visible band at X, in window coordinates; the lane must be in view.
  QPoint LanePoint(const TTimeLineLayer* Lane, int32_t X) const {
    const int32_t Ruler = Block().LayerTime->Top + Block().LayerTime->Height();
    const int32_t Top = std::max(Ruler, Lane->Top), Bottom = std::min(Lane->Top + Lane->Height(), TL().height() - 1);
    EXPECT_LT(Top, Bottom) << "the lane is out of view";
    return TL().mapTo(W.get(), QPoint(X, (Top + Bottom) / 2));
  }

  // A whole drag of Files: entered, moved and dropped at Where() (asked again after the entry, which
  // may scroll the timeline); the drop's queued work is run.
  void DragAndDrop(const QStringList& Files, const std::function<QPoint()>& Where) {
    QMimeData Data;
    QList<QUrl> Urls;
    for (const QString& F : Files) Urls << (F.startsWith(QLatin1String("http")) ? QUrl(F) : QUrl::fromLocalFile(F));
    Data.setUrls(Urls);
    QDragEnterEvent Enter(QPoint(1, 1), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W.get(), &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    const QPoint At = Where();
    QDragMoveEvent Move(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W.get(), &Move);
    MarkerMode = Block().MovingMode;
    QDropEvent Drop(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W.get(), &Drop);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  std::vector<TTrackState> Tracks(TlayersList& List) const {
    std::vector<TTrackState> R;
    for (int32_t i = 0; i < List.Count(); ++i) {
      TLayerTrack* T = List.GetLayer(i);
      auto* P = dynamic_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0));
      R.push_back({P && P->Image() ? P->Image()->FileName() : QString(), T->CutBegin, T->CutEnd, T->Level});
    }
    return R;
  }
  std::vector<TTrackState> Overlays() const { return Tracks(TL().LayerLayers()); }
  std::vector<TTrackState> VideoLayers() const { return Tracks(TL().LayerVideoLayers()); }

  std::unique_ptr<TMainForm> W;
  QString Folder;
  TMovingMode MarkerMode = mmNone;
};

}  // namespace

// The lane under the drop decides: pictures on the overlay lane, videos on the video-layer lane and
// sounds on the voice lane go straight there as one undo step each (the marker showing the mode the
// lane asks for); a mix, sounds above the sound lanes and pictures of an empty project go to the
// queue, which inserts at the marker.
TEST_F(MainDrop, LaneUnderTheDropDecides) {
  TWatchdog Watchdog;
  const QString A = Picture(QStringLiteral("a.jpg")), B = Picture(QStringLiteral("b.png"), Qt::green);
  const QString C = Picture(QStringLiteral("c.jpg"), Qt::blue);
  const QString Video = Copy(QStringLiteral("gray.mp4"), QStringLiteral("gray.mp4"));
  const QString Sound = Copy(QStringLiteral("audio.m4a"), QStringLiteral("voice.m4a"));
  const int32_t X = 300;
  const int64_t T = TL().GetTimeForPosition(X);
  ASSERT_GT(T, 0);

  // Three pictures on the overlay lane: three layers from the pointer's time, each on a level of its
  // own, the cursor moved there.
  DragAndDrop({A, B, C}, [&] { return LanePoint(Block().LayerLayers.get(), X); });
  EXPECT_EQ(MarkerMode, mmNewLayer);
  // Seven seconds each, ending with the project when it ends sooner.
  const int64_t End = std::min<int64_t>(T + 7000, W->Editor->ProjectDuration());
  const std::vector<TTrackState> Three{{A, T, End, 0}, {B, T, End, 1}, {C, T, End, 2}};
  EXPECT_EQ(Overlays(), Three);
  EXPECT_EQ(TL().TimePosition(), T);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  EXPECT_FALSE(W->IsDragPhotosOrVideos) << "nothing reached the queue";
  EXPECT_TRUE(NewFilesQueue.empty());
  W->HistoryManager->Undo();
  EXPECT_TRUE(Overlays().empty());
  W->HistoryManager->Redo();
  EXPECT_EQ(Overlays(), Three);

  // A video on the video-layer lane.
  W->HistoryManager->Clear();
  DragAndDrop({Video}, [&] { return LanePoint(Block().LayerVideoLayers.get(), X); });
  EXPECT_EQ(MarkerMode, mmFrameVideoLayer);
  ASSERT_EQ(VideoLayers().size(), 1u);
  EXPECT_EQ(VideoLayers()[0].File, Video);
  EXPECT_EQ(VideoLayers()[0].CutBegin, T);
  EXPECT_NEAR(double(VideoLayers()[0].CutEnd - T), 2000, 100);
  EXPECT_EQ(W->HistoryManager->Count(), 1);

  // A sound on the voice lane: a voice track at the pointer's time, one step of the tracks.
  W->HistoryManager->Clear();
  const int32_t Voices = TL().LayerRecords().Count();
  DragAndDrop({Sound}, [&] { return LanePoint(Block().LayerRecords.get(), X); });
  EXPECT_EQ(MarkerMode, mmTrack);
  EXPECT_EQ(TL().LayerRecords().Count(), Voices + 1);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
  W->HistoryManager->Undo();
  EXPECT_EQ(TL().LayerRecords().Count(), Voices);

  // A video with a picture on the video-layer lane is neither only videos nor only pictures: both
  // are queued as clips where the marker stood.
  const int32_t Clips = W->Editor->Count();
  DragAndDrop({Video, A}, [&] { return LanePoint(Block().LayerVideoLayers.get(), X); });
  EXPECT_EQ(MarkerMode, mmFrame);
  RunAddMediaQueue(*W);
  EXPECT_EQ(W->Editor->Count(), Clips + 2);
  EXPECT_EQ(VideoLayers().size(), 1u);

  // A sound dropped above the sound lanes goes to the queue too.
  const int32_t Music = TL().LayerMusic().Count();
  DragAndDrop({Sound}, [&] { return LanePoint(Block().LayerSlides.get(), X); });
  RunAddMediaQueue(*W);
  EXPECT_EQ(TL().LayerMusic().Count() + TL().LayerRecords().Count(), Music + Voices + 1);
}

// Zone six keeps what drops always did: a folder adds its pictures and videos, a project file opens
// (and leaves no marker for the next add), and an empty project queues pictures dropped on the
// overlay lane as clips. Names that are not local files are passed over.
TEST_F(MainDrop, FoldersProjectsAndAnEmptyProject) {
  TWatchdog Watchdog;
  const QString Sub = Folder + QStringLiteral("folder/");
  QDir().mkpath(Sub);
  QImage I(40, 30, QImage::Format_RGB32);
  I.fill(Qt::yellow);
  ASSERT_TRUE(I.save(Sub + QStringLiteral("in-folder.png")));
  const int32_t Clips = W->Editor->Count();
  DragAndDrop({Sub, QStringLiteral("https://example.invalid/x.jpg")}, [&] { return LanePoint(Block().LayerSlides.get(), 200); });
  RunAddMediaQueue(*W);
  EXPECT_EQ(W->Editor->Count(), Clips + 1);

  const QString Project = ProjectFile(2);
  QFile::remove(TProjectSplicer::BackupNameFor(Project));
  W->Editor->Modified = false;  // no question about the project left
  DragAndDrop({Project}, [&] { return LanePoint(Block().LayerSlides.get(), 200); });
  RunAddMediaEventsUntil([&] { return W->Editor->PrjFileName() == Project; });
  EXPECT_EQ(W->Editor->Count(), 2);
  EXPECT_FALSE(W->IsDragPhotosOrVideos);
  EXPECT_FALSE(W->IsDragOnlyAudio);

  // No clip: pictures on the overlay lane become clips.
  Open(0);
  ASSERT_EQ(TL().FrameList().Count(), 0);
  const QString A = Picture(QStringLiteral("empty-a.jpg"));
  DragAndDrop({A}, [&] { return LanePoint(Block().LayerLayers.get(), 200); });
  RunAddMediaQueue(*W);
  EXPECT_TRUE(Overlays().empty());
  EXPECT_EQ(W->Editor->Count(), 1);
}

// Pictures dropped on the overlay lane never reach the queue, so the next add through the menu is
// appended at the end, not inserted at an old marker's place.
TEST_F(MainDrop, DropOnTheOverlayLaneLeavesNoMarkerForTheNextAdd) {
  TWatchdog Watchdog;
  DragAndDrop({Picture(QStringLiteral("m.jpg"))}, [&] { return LanePoint(Block().LayerLayers.get(), 250); });
  ASSERT_EQ(Overlays().size(), 1u);
  DropClipIndex = 0;  // an earlier marker's place
  const QString Video = Copy(QStringLiteral("gray.mp4"), QStringLiteral("menu.mp4"));
  const int32_t Clips = W->Editor->Count();
  W->AddFiles({Video});
  RunAddMediaQueue(*W);
  ASSERT_EQ(W->Editor->Count(), Clips + 1);
  EXPECT_EQ(W->Editor->FrameItem(Clips)->MediaFile(), Video);
}

// A drag that leaves without a drop ends the marker and clears what it held but whether it was only
// videos; a drag of unknown kinds is still accepted and its drop does nothing.
TEST_F(MainDrop, LeaveAndUnknownKinds) {
  const QString Video = Copy(QStringLiteral("gray.mp4"), QStringLiteral("leave.mp4"));
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(Video)});
  const QPoint At = LanePoint(Block().LayerVideoLayers.get(), 200);
  QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W.get(), &Enter);
  QDragMoveEvent Move(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W.get(), &Move);
  EXPECT_EQ(Block().MovingMode, mmFrameVideoLayer);
  EXPECT_TRUE(W->IsDragOnlyVideos);
  QDragLeaveEvent Leave;
  QApplication::sendEvent(W.get(), &Leave);
  EXPECT_EQ(Block().MovingMode, mmNone);
  EXPECT_FALSE(W->IsDragPhotosOrVideos);
  EXPECT_FALSE(W->IsDragOnlyPhotos);
  EXPECT_TRUE(W->IsDragOnlyVideos);

  const int32_t Clips = W->Editor->Count();
  const QString Notes = Text(QStringLiteral("notes.txt"), "text");
  DragAndDrop({Notes, Folder + QStringLiteral("gone.jpg")}, [&] { return LanePoint(Block().LayerLayers.get(), 200); });
  EXPECT_TRUE(NewFilesQueue.empty());
  EXPECT_EQ(W->Editor->Count(), Clips);
  EXPECT_TRUE(Overlays().empty());
  EXPECT_EQ(W->HistoryManager->Count(), 0);
}

// Pictures as layers: each readable picture a layer on a 7 s track of its own (ending with the project
// when it ends sooner), the last one selected;
// unreadable pictures are passed over, and a call that adds nothing leaves no step. Animated GIFs are
// refused with a message once the overlay holds more GIF frames than the limit (the limit itself
// passes); a still GIF always goes.
TEST_F(MainDrop, PicturesAsLayers) {
  TWatchdog Watchdog;
  const QString A = Picture(QStringLiteral("la.jpg")), B = Picture(QStringLiteral("lb.png"));
  const QString Truncated = Text(QStringLiteral("truncated.jpg"), QByteArray::fromHex("ffd8ffe000104a4649460001"));
  const QString Animated = MakeMediaFile(QStringLiteral("anim.gif"),
                                         {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                          QStringLiteral("testsrc=size=32x24:rate=5"), QStringLiteral("-t"), QStringLiteral("0.6")});
  const QString Still = MakeMediaFile(QStringLiteral("still.gif"),
                                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=32x24:rate=5"), QStringLiteral("-frames:v"), QStringLiteral("1")});
  ASSERT_FALSE(Animated.isEmpty());
  ASSERT_FALSE(Still.isEmpty());

  W->AddFilesToLayers({A, Truncated, B}, 10000);
  const int64_t End = std::min<int64_t>(17000, W->Editor->ProjectDuration());
  const std::vector<TTrackState> Two{{A, 10000, End, 0}, {B, 10000, End, 1}};
  EXPECT_EQ(Overlays(), Two);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  TPlxLayer* Last = TL().LayerLayers().GetLayer(1)->GetPlxLayerFromIndex(0);
  EXPECT_FALSE(Last->HitAlpha());
  EXPECT_TRUE(TL().LayerLayers().GetLayer(0)->GetPlxLayerFromIndex(0)->HitAlpha()) << "only the last loses it";
  EXPECT_EQ(W->PlxView()->GetActiveLayer(), Last);
  W->HistoryManager->Undo();
  EXPECT_TRUE(Overlays().empty());
  W->HistoryManager->Redo();
  EXPECT_EQ(Overlays(), Two);

  W->HistoryManager->Clear();
  W->AddFilesToLayers({Truncated}, 0);
  W->AddFilesToLayers({}, 0);
  EXPECT_EQ(Overlays().size(), 2u);
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  EXPECT_FALSE(W->HistoryManager->Locked());

  // The overlay holds no GIF frames yet: 0 at a limit of 0 passes.
  struct Row {
    int64_t Limit;
    QString File;
    int Messages;
    size_t Layers;
  };
  for (const Row& R : {Row{0, Animated, 0, 3}, Row{-1, Still, 0, 4}, Row{-1, Animated, 1, 4}}) {
    SCOPED_TRACE(R.File.toStdString() + " at " + std::to_string(R.Limit));
    TMainForm::GifLayersMemoryLimit = R.Limit;
    EXPECT_EQ(ModalWindowsDuring([&] { W->AddFilesToLayers({R.File}, 20000); }), R.Messages);
    EXPECT_EQ(Overlays().size(), R.Layers);
  }
}

// Videos as layers: pictures, sound-only files and files that do not open as video are passed over;
// the video gets its length and sound from the probe.
TEST_F(MainDrop, VideosAsLayersSkipWhatIsNoVideo) {
  TWatchdog Watchdog;
  const QString Video = Copy(QStringLiteral("gray.mp4"), QStringLiteral("v.mp4"));
  const QString Sound = Copy(QStringLiteral("audio.m4a"), QStringLiteral("v.m4a"));
  const QString Fake = Text(QStringLiteral("fake.mp4"), "this is no video");
  const QString Photo = Picture(QStringLiteral("v.jpg"));
  W->AddFilesToVideoLayers({Fake}, 0);
  EXPECT_TRUE(VideoLayers().empty());
  EXPECT_EQ(W->HistoryManager->Count(), 0);
  W->AddFilesToVideoLayers({Photo, Fake, Sound, Video}, 1000);
  ASSERT_EQ(VideoLayers().size(), 1u);
  EXPECT_EQ(VideoLayers()[0].File, Video);
  EXPECT_EQ(VideoLayers()[0].CutBegin, 1000);
  EXPECT_GT(VideoLayers()[0].CutEnd, 2500);
  auto* L = dynamic_cast<TPlxLayerPicture*>(TL().LayerVideoLayers().GetLayer(0)->GetPlxLayerFromIndex(0));
  ASSERT_TRUE(L);
  EXPECT_EQ(L->Image()->AudioStreamCount, 1);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
}
