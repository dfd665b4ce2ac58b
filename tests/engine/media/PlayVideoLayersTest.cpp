// The overlay video players: the rules of their numbers, levels and contexts, files played into
// picture layers level by level, the spare context and its loader, and stops while frames arrive.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/effects/Censorship.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "VideoLayerTestTracks.h"
#include "foundation/Consts.h"
#include "platform/base/MainThread.h"
#include "platform/media/PlayerTestSupport.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"

namespace {

// The timeline as the players see it: a list of video-layer tracks, each holding one picture layer.
class TVideoLayersTestTimeLine : public TVideoLayersTimeLine {
public:
  ~TVideoLayersTestTimeLine() override {
    for (TPlxLayerPicture* L : Layers) L->Free();
  }
  TlayersList* VideoLayersList() const override { return const_cast<TlayersList*>(&List); }
  TLayerTrack* FindLayerTrack(const TPlxLayer* Layer) const override {
    for (int32_t i = 0; i < List.Count(); ++i)
      if (List.GetLayer(i)->PlxLayerFind(Layer) >= 0) return List.GetLayer(i);
    return nullptr;
  }
  // A track on Level shown over [Begin, End) ms, playing File from CutBgn µs.
  TVideoLayerTrack* Add(int32_t Level, int64_t Begin, int64_t End, const QString& File, int64_t CutBgn = 0,
                        bool Video = true, TPlxObject* Owner = nullptr) {
    TVideoLayerTrack* Track = AddVideoLayerTestTrack<TVideoLayerTrack>(List, int64_t(Layers.size()) + 1, Level, Begin,
                                                                       End, File, CutBgn, Video, Owner);
    Layers.push_back(VideoLayerTestLayerOf(Track));
    return Track;
  }
  TPlxLayerPicture* LayerOf(const TLayerTrack* T) const {
    return VideoLayerTestLayerOf(T);
  }

  TlayersList List;
  std::vector<TPlxLayerPicture*> Layers;
};

// The gray fixture's frame number in a layer's image, -1 without a frame (read under the players'
// lock, as the frames arrive on the players' threads).
int VideoLayersTestFrame(const TPlayerVideoLayers& Players, const TPlxLayerPicture* Layer) {
  std::lock_guard<std::recursive_mutex> Lock(Players.UpdateLayerLock());
  const TBitmap32* B = Layer->Image()->Bitmap();
  return B && !B->Empty() ? GrayFrameNumber(B->ToImage()) : -1;
}
int64_t VideoLayersTestTime(const TPlayerVideoLayers& Players, const TPlxLayerPicture* Layer) {
  std::lock_guard<std::recursive_mutex> Lock(Players.UpdateLayerLock());
  return Layer->Image()->VideoCurrentTime();
}
int32_t VideoLayersTestWidth(const TPlayerVideoLayers& Players, const TPlxLayerPicture* Layer) {
  std::lock_guard<std::recursive_mutex> Lock(Players.UpdateLayerLock());
  return Layer->Image()->Bitmap()->Width();
}

TEST(VideoLayerRules, ScaleFilterFollowsTheLayerWidthAndTheHeightLimit) {
  struct Row {
    double W, H;
    int32_t Max;
    const char* Filter;
  };
  const Row Rows[] = {{400, 300, 630, "scale=w=400:h=-1"},
                      {1001, 1000, 630, "scale=w=632:h=-1"},
                      {1920, 1080, 630, "scale=w=1120:h=-1"},
                      {300, 0, 630, "scale=w=304:h=-1"},  // no height: the layer's width
                      {0, 300, 630, ""},
                      {-5, 300, 630, ""}};
  for (const Row& R : Rows)
    EXPECT_EQ(VideoLayerScaleFilter(R.W, R.H, R.Max).toStdString(), R.Filter) << R.W << "x" << R.H;
  const int32_t Saved = MaxFrameFilterHeight;
  const std::pair<int32_t, int32_t> Limits[] = {{630, 630}, {2000, 1080}, {1080, 1080}, {0, 630}, {-4, 630}};
  for (const auto& [Set, Read] : Limits) {
    MaxFrameFilterHeight = Set;
    EXPECT_EQ(MaxFrameFilterHeightValue(), Read) << Set;
  }
  MaxFrameFilterHeight = Saved;
}

TEST(VideoLayerRules, CropIsScaledFromItsSourceAndClippedToTheFrame) {
  struct Row {
    bool Apply;
    TPoint Src;
    int32_t X, Y, W, H;
    int32_t FW, FH;
    TRect Expected;
  };
  const Row Rows[] = {
      {false, TPoint(640, 480), 10, 10, 100, 100, 320, 240, TRect(0, 0, 320, 240)},
      // W and H equal to the source: the whole frame, whatever X and Y say.
      {true, TPoint(1920, 1080), 40, 30, 1920, 1080, 960, 540, TRect(0, 0, 960, 540)},
      // Chosen on 1920 x 1080, applied to 960 x 540: halved.
      {true, TPoint(1920, 1080), 200, 100, 800, 600, 960, 540, TRect(100, 50, 500, 350)},
      {true, TPoint(320, 240), 10, 20, 100, 50, 320, 240, TRect(10, 20, 110, 70)},
      // Partly outside: clipped; wholly outside or empty: nothing.
      {true, TPoint(320, 240), 300, 200, 100, 100, 320, 240, TRect(300, 200, 320, 240)},
      {true, TPoint(320, 240), -50, -50, 100, 100, 320, 240, TRect(0, 0, 50, 50)},
      {true, TPoint(320, 240), 400, 10, 50, 50, 320, 240, TRect()},
      {true, TPoint(320, 240), 10, 10, 0, 50, 320, 240, TRect()},
      // No source size: taken in frame pixels.
      {true, TPoint(0, 0), 10, 10, 20, 30, 320, 240, TRect(10, 10, 30, 40)},
      {true, TPoint(320, 240), 10, 10, 20, 20, 0, 240, TRect()},
  };
  for (const Row& R : Rows) {
    TCropInfo Crop;
    Crop.FApply = R.Apply;
    Crop.SrcSize = R.Src;
    Crop.X = R.X;
    Crop.Y = R.Y;
    Crop.W = R.W;
    Crop.H = R.H;
    const TRect Got = VideoLayerCropRect(Crop, R.FW, R.FH);
    EXPECT_EQ(Got, R.Expected) << R.X << "," << R.Y << " " << R.W << "x" << R.H << " -> " << Got.Left << ","
                               << Got.Top << "," << Got.Right << "," << Got.Bottom;
  }
}

TEST(VideoLayerRules, VolumeIsClampedAndGainClipsTheSamples) {
  const std::tuple<int32_t, int32_t, int32_t> Volumes[] = {
      {128, 50, 64}, {128, 100, 128}, {128, 200, 128}, {100, 150, 128}, {128, -20, 0}, {64, 0, 0}, {3, 50, 2}};
  for (const auto& [Track, Percent, Pack] : Volumes)
    EXPECT_EQ(VideoLayerPackVolume(Track, Percent), Pack) << Track << " at " << Percent << "%";
  std::vector<int16_t> Samples{1000, -1000, 20000, -20000, 32767, -32768, 3};
  VideoLayerGainSamples(Samples.data(), int32_t(Samples.size()), 1.0);
  EXPECT_EQ(Samples, (std::vector<int16_t>{1000, -1000, 20000, -20000, 32767, -32768, 3}));
  VideoLayerGainSamples(Samples.data(), int32_t(Samples.size()), 2.0);
  EXPECT_EQ(Samples, (std::vector<int16_t>{2000, -2000, 32767, -32768, 32767, -32768, 6}));
  std::vector<int16_t> Odd{5, -5};
  VideoLayerGainSamples(Odd.data(), 2, 1.5);  // truncated toward zero
  EXPECT_EQ(Odd, (std::vector<int16_t>{7, -7}));
}

TEST(VideoLayerLevels, CountFollowsTheSetterAndEachLevelKnowsItsNumber) {
  TVideoLayersTestTimeLine TimeLine;
  TPlayerVideoLayers Players(nullptr, &TimeLine, nullptr);
  Players.SetLevelCount(-3);
  EXPECT_EQ(Players.LevelCount(), 0);
  Players.SetLevelCount(3);
  ASSERT_EQ(Players.LevelCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    auto Level = Players.Level(i);
    ASSERT_TRUE(Level);
    EXPECT_EQ(Level->Level(), i);
    EXPECT_EQ(Level->CurrentContextIndex(), 0);
    EXPECT_NE(Level->Context(0), Level->Context(1));
    EXPECT_EQ(Level->Context(0)->LevelContect(), Level.get());
  }
  auto Kept = Players.Level(0);
  Players.SetLevelCount(1);
  EXPECT_EQ(Players.LevelCount(), 1);
  EXPECT_EQ(Players.Level(0), Kept);
  EXPECT_EQ(Players.Level(1), nullptr);
  EXPECT_EQ(Players.GetContextForLayer(nullptr), nullptr);
}

// Opening: bad arguments and files leave the context idle; a loader gives up after its tries.
TEST(VideoLayerContext, MissingOrBrokenFilesLeaveTheContextIdle) {
  TWatchdog Dog;
  TVideoLayersTestTimeLine TimeLine;
  QTemporaryDir Dir;
  const QString Broken = Dir.filePath(QStringLiteral("broken.mp4"));
  {
    QFile F(Broken);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(QByteArray(4096, 'x'));
  }
  TVideoLayerTrack* Missing = TimeLine.Add(0, 0, 1000, QStringLiteral("/nonexistent/layer.mp4"));
  TVideoLayerTrack* Bad = TimeLine.Add(0, 0, 1000, Broken);
  TPlayerVideoLayers Players(nullptr, &TimeLine, nullptr);
  Players.SetLevelCount(1);
  TVideoLayerContext* C = Players.Level(0)->Context(0);
  EXPECT_FALSE(C->OpenFile(nullptr, Missing));
  EXPECT_FALSE(C->OpenFile(TimeLine.LayerOf(Missing), nullptr));
  EXPECT_FALSE(C->OpenFile(TimeLine.LayerOf(Missing), Missing));
  EXPECT_FALSE(C->OpenFile(TimeLine.LayerOf(Bad), Bad));
  EXPECT_EQ(C->PlxLayer(), nullptr);
  EXPECT_EQ(C->LayerTrack(), nullptr);
  EXPECT_FALSE(C->OpenVideoFlag());
  // The loader tries three times, then leaves the context idle and resumable.
  TLoadVideoLayerTherad Loader(C, TimeLine.LayerOf(Bad), Bad);
  EXPECT_EQ(C->Player()->Tag(), 1);
  ASSERT_TRUE(WaitFor([&] { return Loader.Finished(); }));
  EXPECT_EQ(C->Player()->Tag(), 0);
  EXPECT_EQ(C->PlxLayer(), nullptr);
  EXPECT_EQ(C->Player()->PlayState(), psStop);
}

TEST(VideoLayerPlayers, PreparePlayersSortsTracksPerLevelAndPreparesBothContexts) {
  TWatchdog Dog;
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  TVideoLayersTestTimeLine TimeLine;
  TVideoLayerTrack* Before = TimeLine.Add(0, 0, 900, File);  // ends before the start: left out
  TVideoLayerTrack* Third = TimeLine.Add(0, 3000, 4000, File);
  TVideoLayerTrack* First = TimeLine.Add(0, 0, 1000, File);  // ends exactly at the start: kept
  TVideoLayerTrack* Second = TimeLine.Add(0, 1000, 3000, File, 400000);
  TVideoLayerTrack* SameA = TimeLine.Add(1, 500, 1500, File);
  TVideoLayerTrack* SameB = TimeLine.Add(1, 500, 2500, File);
  TimeLine.Add(2, 0, 5000, File, 0, false);  // no video: the level has no tracks
  TVideoLayerTrack* Single = TimeLine.Add(3, 0, 5000, File, 200000);
  TPlayerVideoLayers Players(nullptr, &TimeLine, nullptr);
  Players.PreparePlayers(1000);
  ASSERT_EQ(Players.LevelCount(), 4);
  EXPECT_EQ(Players.LevelsLayers(0), (TLevelLayerTrack{First, Second, Third}));
  EXPECT_EQ(Players.LevelsLayers(1), (TLevelLayerTrack{SameA, SameB}));
  EXPECT_TRUE(Players.LevelsLayers(2).empty());
  EXPECT_EQ(Players.LevelsLayers(3), (TLevelLayerTrack{Single}));
  (void)Before;

  auto Level0 = Players.Level(0);
  TVideoLayerContext* C = Level0->CurrentContext();
  TVideoLayerContext* D = Level0->Context(1);
  EXPECT_EQ(C->PlxLayer(), TimeLine.LayerOf(First));
  EXPECT_EQ(D->PlxLayer(), TimeLine.LayerOf(Second));
  // Source positions: VideoCutBgn + max(0, start - CutBegin) x 1000 (the frames shown confirm them).
  EXPECT_TRUE(WaitFor([&] { return VideoLayersTestTime(Players, TimeLine.LayerOf(First)) == 1000000; }));
  EXPECT_TRUE(WaitFor([&] { return VideoLayersTestTime(Players, TimeLine.LayerOf(Second)) == 400000; }));
  EXPECT_EQ(C->Player()->VideoFilters(), QStringLiteral("scale=w=320:h=-1"));
  for (int32_t k = 0; k < 2; ++k) EXPECT_EQ(Players.Level(2)->Context(k)->Player()->PlayState(), psStop);
  EXPECT_EQ(Players.Level(3)->CurrentContext()->PlxLayer(), TimeLine.LayerOf(Single));
  EXPECT_EQ(Players.Level(3)->Context(1)->Player()->PlayState(), psStop);
  // The paused frames reach their layers: frame 10 at 400 ms of the second track.
  EXPECT_TRUE(WaitFor([&] { return VideoLayersTestFrame(Players, TimeLine.LayerOf(Second)) == 10; }));
  EXPECT_TRUE(WaitFor([&] { return VideoLayersTestFrame(Players, TimeLine.LayerOf(Single)) == 30; }));  // 200 + 1000 ms

  // A copy of a layer with the same id finds its context; a layer without an id finds none.
  TPlxLayerPicture* Copy = TPlxLayerPicture::Create(nullptr);
  Copy->SetID(TimeLine.LayerOf(Second)->ID());
  EXPECT_EQ(Players.GetContextForLayer(Copy), D);
  EXPECT_EQ(Players.GetPlayerForLayer(Copy), D->Player());
  Copy->SetID(-1);
  EXPECT_EQ(Players.GetContextForLayer(Copy), nullptr);
  Copy->Free();
  Players.PlayersStop(true);
}

TEST(VideoLayerPlayers, UpdateCurrentLevelsSeeksTheTrackUnderThePlayhead) {
  TWatchdog Dog;
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  TVideoLayersTestTimeLine TimeLine;
  TVideoLayerTrack* T = TimeLine.Add(0, 1000, 5000, File, 100000);
  TPlxLayerPicture* L = TimeLine.LayerOf(T);
  TPlayerVideoLayers Players(nullptr, &TimeLine, nullptr);
  std::atomic<int> Invalidated{0};
  Players.PLXInvalidateCallback = [&] { ++Invalidated; };
  // The seek goes to VideoCutBgn + (position - CutBegin) x 1000 µs: the frame holding that time is
  // shown, and its position event gives the image that frame's time (frames are 40 ms apart).
  const std::pair<int64_t, int> Rows[] = {{1000, 2}, {1500, 15}, {5000, 15}, {999, 15}, {2000, 27}, {3000, 49}};  // past the end: the last frame
  for (const auto& [Position, Frame] : Rows) {
    Players.UpdateCurrentLevels(Position, false);
    ASSERT_EQ(Players.LevelCount(), 1);
    EXPECT_TRUE(WaitFor([&, Frame = Frame] {
      return VideoLayersTestFrame(Players, L) == Frame && VideoLayersTestTime(Players, L) == Frame * 40000;
    })) << Position << ": frame " << VideoLayersTestFrame(Players, L) << " at " << VideoLayersTestTime(Players, L);
  }
  EXPECT_EQ(Players.Level(0)->CurrentContext()->PlxLayer(), L);
  // Frames handed over outside playback open a bracket and ask the main thread for a repaint.
  EXPECT_TRUE(WaitFor([&] { return Invalidated.load() > 0; }));
  Players.PlayersStop(true);
}

// One track on level 0 over [0, 2000) ms playing the gray fixture, its player at the first frame
// with its position events off: from there on a test hands the frames over itself (a waiting seek
// returns once the display thread, which raised the earlier events, is past them).
struct TStillVideoLayer {
  TVideoLayersTestTimeLine TimeLine;
  TVideoLayerTrack* T = TimeLine.Add(0, 0, 2000, MediaFixture(QStringLiteral("gray.mp4")));
  TPlxLayerPicture* L = TimeLine.LayerOf(T);
  TPlayerVideoLayers Players{nullptr, &TimeLine, nullptr};
  TVideoLayerContext* C = nullptr;
  ~TStillVideoLayer() { Players.PlayersStop(true); }
  // False when the context did not take the layer or its first frame never came.
  bool Start() {
    Players.UpdateCurrentLevels(0, false);
    C = Players.Level(0)->CurrentContext();
    if (C->PlxLayer() != L || !WaitFor([&] { return VideoLayersTestFrame(Players, L) == 0; })) return false;
    C->Player()->SetOnPosition(nullptr);
    C->Player()->Seek(int64_t(0), TSeekFlags{}, true);
    return true;
  }
};

TEST(VideoLayerPlayers, HandOverAppliesCensorshipCropAndTheTrackVolume) {
  TWatchdog Dog;
  TStillVideoLayer Still;
  ASSERT_TRUE(Still.Start());
  TVideoLayerTrack* T = Still.T;
  TPlxLayerPicture* L = Still.L;
  TPlayerVideoLayers& Players = Still.Players;
  TVideoLayerContext* C = Still.C;
  // From here on the test raises the pack's position event itself, between its edits of the track.
  using H = TVideoLayerContext::THandOver;
  using S = TVideoLayerContext::TSetTime;
  // A crop chosen on 640 x 480 on the 320 x 240 frame.
  T->CropInfo.FApply = true;
  T->CropInfo.SrcSize = TPoint(640, 480);
  T->CropInfo.X = 100;
  T->CropInfo.Y = 40;
  T->CropInfo.W = 200;
  T->CropInfo.H = 120;
  EXPECT_EQ(C->HandOverFrame(true, 0, 0, S::Never, nullptr), H::Done);
  ASSERT_NE(C->Bmp32(), nullptr);
  EXPECT_EQ(C->Bmp32()->Width(), 100);
  EXPECT_EQ(C->Bmp32()->Height(), 60);
  EXPECT_EQ(VideoLayersTestWidth(Players, L), 100);
  // A crop outside the frame hands nothing over.
  T->CropInfo.X = 2000;
  EXPECT_EQ(C->HandOverFrame(true, 0, 0, S::Never, nullptr), H::Skipped);
  EXPECT_EQ(VideoLayersTestWidth(Players, L), 100);
  T->CropInfo.FApply = false;
  // A colour-filled censorship area over the whole frame.
  T->Censors = std::make_unique<TCensors>();
  TCensorArea* Area = T->Censors->GetCensorArea(T->Censors->AddCensorshipAt(0));
  Area->SetMode(tcmColor);
  Area->Color = 0x0000FF;
  ASSERT_TRUE(T->Censors->Active());
  const QImage Before = C->Player()->CurrentFrame();
  EXPECT_EQ(C->HandOverFrame(true, 0, 0, S::Never, nullptr), H::Done);
  EXPECT_NE(C->Bmp32()->ToImage().convertToFormat(QImage::Format_RGB32),
            Before.convertToFormat(QImage::Format_RGB32));
  T->Censors.reset();
  // Volume from the track's own value: never compounding, clamped above 100 %.
  T->AudioVolume = 128;
  T->VolumeMapControl->AddPoint(TVolumePoint{0, 50}, true);
  for (int i = 0; i < 3; ++i) C->PlayerPosition(nullptr, 0);
  EXPECT_EQ(C->Player()->AudioVolume(), 64);
  T->VolumeMapControl->SetPoint(0, TVolumePoint{0, 200});
  C->PlayerPosition(nullptr, 0);
  EXPECT_EQ(C->Player()->AudioVolume(), 128);
  T->GainVolume = 2.0;
  T->VolumeMapControl->SetPoint(0, TVolumePoint{0, 50});
  C->PlayerPosition(nullptr, 0);
  EXPECT_EQ(C->Player()->AudioVolume(), 128);
  std::vector<int16_t> Samples{100, -100, 30000};
  C->PlayerAudioHook(nullptr, 0, Samples.data(), 6, 44100, 1);
  EXPECT_EQ(Samples, (std::vector<int16_t>{100, -100, 30000}));  // 2.0 x 50 %
  T->Mute = true;
  C->PlayerPosition(nullptr, 0);
  EXPECT_TRUE(C->Player()->Mute());
}

// A release (a project closed, layers deleted) returns only once a sound event that read the track
// is over, so that the caller may free the track: the event here stands in the mute question, which
// it asks with the track read, until the release has let go of the track.
TEST(VideoLayerPlayers, AReleaseWaitsForASoundEventReadingTheTrack) {
  TWatchdog Dog;
  TStillVideoLayer Still;
  ASSERT_TRUE(Still.Start());
  TVideoLayerContext* C = Still.C;
  Still.T->Mute = false;
  std::atomic<bool> Entered{false}, Leaving{false};
  Still.Players.GetMuteCallback = [&] {
    Entered = true;
    while (C->LayerTrack()) std::this_thread::yield();
    Leaving = true;
    return false;
  };
  std::thread Event([&] { C->PlayerPosition(nullptr, 0); });
  while (!Entered) std::this_thread::yield();
  C->Release();
  EXPECT_TRUE(Leaving) << "the release returned while a sound event still read the track";
  Event.join();
  Still.Players.GetMuteCallback = nullptr;
}

// A frame handed over on a pack's thread reaches the layer only when the main thread runs; of two
// handed over before that, the newer frame is shown and the time the first was to set is kept
// when the second sets none (or only a missing one).
TEST(VideoLayerPlayers, FramesHandedOverOnAnotherThreadArePutInOnTheMainThread) {
  TWatchdog Dog;
  TStillVideoLayer Still;
  ASSERT_TRUE(Still.Start());
  TPlxLayerPicture* L = Still.L;
  TPlayerVideoLayers& Players = Still.Players;
  TVideoLayerContext* C = Still.C;
  QCoreApplication::processEvents();
  using S = TVideoLayerContext::TSetTime;
  struct Row {
    S First;
    S Second;
    int64_t Time;  // the layer's time once the main thread has run: 123 the first's, 456 the second's
  };
  const Row Rows[] = {{S::Always, S::Never, 123},         {S::Always, S::WhenNegative, 123},
                      {S::Always, S::Always, 456},        {S::WhenNegative, S::Never, 123},
                      {S::WhenNegative, S::Always, 456},  {S::Never, S::WhenNegative, 456},
                      {S::Never, S::Never, -1}};
  for (const Row& R : Rows) {
    {
      std::lock_guard<std::recursive_mutex> Lock(Players.UpdateLayerLock());
      L->Image()->Bitmap()->SetSize(0, 0);
      L->Image()->SetVideoCurrentTime(-1);
    }
    std::thread Pack([&] {
      C->HandOverFrame(true, 0, 123, R.First, nullptr);
      C->HandOverFrame(true, 0, 456, R.Second, nullptr);
    });
    Pack.join();
    EXPECT_EQ(VideoLayersTestFrame(Players, L), -1) << int(R.First) << int(R.Second);
    EXPECT_TRUE(WaitFor([&] { return VideoLayersTestFrame(Players, L) == 0; })) << int(R.First) << int(R.Second);
    EXPECT_EQ(VideoLayersTestTime(Players, L), R.Time) << int(R.First) << int(R.Second);
  }
  // A frame still on its way when the context lets go of its layer is dropped.
  {
    std::lock_guard<std::recursive_mutex> Lock(Players.UpdateLayerLock());
    L->Image()->Bitmap()->SetSize(0, 0);
  }
  std::thread([&] { C->HandOverFrame(true, 0, 789, S::Always, nullptr); }).join();
  C->Release();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(VideoLayersTestFrame(Players, L), -1);
  EXPECT_EQ(VideoLayersTestTime(Players, L), -1);
}

// The window's realignment pattern: a pack plays into a layer of a page on a view while the main
// thread sizes the view, the page format and the page's picture anew again and again. The layer,
// its page and the view change and paint on the main thread only, and the frames keep their order.
TEST(VideoLayerPlayers, PlayingIntoACanvasThatIsRealignedMeanwhile) {
  TWatchdog Dog;
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  struct TCanvas : TPlxViewCanvas {
    void DrawFrame(const TBitmap32& Frame) override {
      if (!IsMainThread()) ++OffMain;
      ++Frames;
      Last = QSize(Frame.Width(), Frame.Height());
    }
    std::atomic<int> OffMain{0};
    int Frames = 0;
    QSize Last;
  } Canvas;
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  View->Canvas = &Canvas;
  TPlxPage* Page = View->GetActivePage();
  Page->SetLocation(TFloatRect(0, 0, 640, 360));
  TVideoLayersTestTimeLine TimeLine;
  TVideoLayerTrack* T = TimeLine.Add(0, 0, 2000, File, 0, true, Page);
  TPlxLayerPicture* L = TimeLine.LayerOf(T);
  auto Players = std::make_unique<TPlayerVideoLayers>(nullptr, &TimeLine, nullptr);
  std::atomic<int> Invalidated{0};
  Players->PLXInvalidateCallback = [&] { ++Invalidated; };
  Players->UpdateCurrentLevels(0, false);
  Players->UpdateStatePlayers(0);  // plays
  int Shown = -1, Seen = -1;
  bool Ordered = true;
  int32_t W = 0, H = 0;
  for (int i = 0; Shown < 30; ++i) {
    W = 320 + (i % 7) * 16;
    H = 180 + (i % 5) * 8;
    View->Resize(W, H);
    View->Format()->SetSize(TFloatPoint(float(W), float(H)));
    Page->Bitmap()->SetSize(W, H);
    Page->Bitmap()->Clear(0xFF102030u);
    // Each size stands until the layer shows another picture.
    int Frame = Seen;
    ASSERT_TRUE(WaitFor([&] {
      Frame = VideoLayersTestFrame(*Players, L);
      return Frame != Seen;
    })) << i;
    Seen = Frame;
    if (Frame >= 0 && Frame < Shown) Ordered = false;
    Shown = std::max(Shown, Frame);
  }
  Players->PlayersStop(true);
  Players.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Ordered);
  EXPECT_EQ(Canvas.OffMain.load(), 0);
  EXPECT_GT(Canvas.Frames, 0);
  EXPECT_GT(Invalidated.load(), 0);
  EXPECT_EQ(Canvas.Last, QSize(W, H));
  View->Canvas = nullptr;
  View->Free();  // frees the layer with its page
  TimeLine.Layers.clear();
}

// Two tracks on one level follow each other; the context the playhead left loads the track after next.
TEST(VideoLayerPlayers, TracksOnOneLevelPlayBackToBackWithTheSpareContextPreOpened) {
  TWatchdog Dog(90);
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  TVideoLayersTestTimeLine TimeLine;
  TVideoLayerTrack* T1 = TimeLine.Add(0, 0, 400, File);
  TVideoLayerTrack* T2 = TimeLine.Add(0, 400, 1200, File, 1000000);
  TVideoLayerTrack* T3 = TimeLine.Add(0, 1200, 2000, File, 600000);
  TPlayerVideoLayers Players(nullptr, &TimeLine, nullptr);
  Players.GetPlayingCallback = [] { return true; };
  Players.GetMuteCallback = [] { return true; };
  Players.PreparePlayers(0);
  auto Level = Players.Level(0);
  TVideoLayerContext* C1 = Level->Context(0);
  TVideoLayerContext* C2 = Level->Context(1);
  ASSERT_EQ(C1->PlxLayer(), TimeLine.LayerOf(T1));
  ASSERT_EQ(C2->PlxLayer(), TimeLine.LayerOf(T2));
  // The spare context shows its first frame before the playhead reaches it.
  EXPECT_TRUE(WaitFor([&] { return VideoLayersTestFrame(Players, TimeLine.LayerOf(T2)) == 25; }));

  Players.UpdateStatePlayers(0);
  EXPECT_TRUE(WaitFor([&] { return !C1->Player()->Paused(); }));
  EXPECT_TRUE(C2->Player()->Paused());
  EXPECT_TRUE(WaitFor([&] { return VideoLayersTestFrame(Players, TimeLine.LayerOf(T1)) >= 3; }));

  // The first context is paused and at once handed to its loader, which stops and reopens it.
  Players.UpdateStatePlayers(400);
  EXPECT_TRUE(WaitFor([&] { return !C2->Player()->Paused(); }));
  EXPECT_EQ(Level->CurrentContextIndex(), 1);
  EXPECT_TRUE(WaitFor([&] { return VideoLayersTestFrame(Players, TimeLine.LayerOf(T2)) >= 28; }));
  // The first context loads the third track in the background.
  ASSERT_NE(C1->LoadVideoLayerTherad(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return C1->LoadVideoLayerTherad()->Finished(); }));
  EXPECT_EQ(C1->PlxLayer(), TimeLine.LayerOf(T3));
  EXPECT_EQ(C1->Player()->Tag(), 0);
  EXPECT_TRUE(C1->Player()->Paused());
  EXPECT_TRUE(WaitFor([&] { return VideoLayersTestFrame(Players, TimeLine.LayerOf(T3)) == 15; }));

  Players.UpdateStatePlayers(1200);
  EXPECT_TRUE(WaitFor([&] { return C2->Player()->Paused() && !C1->Player()->Paused(); }));
  EXPECT_EQ(Level->CurrentContextIndex(), 0);
  EXPECT_TRUE(WaitFor([&] { return VideoLayersTestFrame(Players, TimeLine.LayerOf(T3)) >= 18; }));
  EXPECT_TRUE(C1->Player()->Mute());
  Players.PlayersStop(true);
}

// The owner's worker walks the levels while the main thread changes their number.
TEST(VideoLayerPlayers, StateUpdatesOnAWorkerMeetLevelChangesSafely) {
  TWatchdog Dog;
  TVideoLayersTestTimeLine TimeLine;
  TPlayerVideoLayers Players(nullptr, &TimeLine, nullptr);
  std::atomic<bool> Done{false};
  std::atomic<int> Walks{0};
  std::thread Worker([&] {
    while (!Done) {
      Players.UpdateStatePlayers(500);
      Players.GetContextForLayer(nullptr);
      ++Walks;
    }
  });
  for (int i = 0; i < 20; ++i) Players.SetLevelCount(i % 4);
  while (Walks.load() < 10) std::this_thread::yield();
  Done = true;
  Worker.join();
  Players.SetLevelCount(0);
  EXPECT_EQ(Players.LevelCount(), 0);
}

// Stops on the main thread while the players hand frames over and ask for repaints.
TEST(VideoLayerPlayers, StopsAndDestructionReturnWhileFramesArrive) {
  TWatchdog Dog;
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  TVideoLayersTestTimeLine TimeLine;
  TVideoLayerTrack* A = TimeLine.Add(0, 0, 2000, File);
  TVideoLayerTrack* B = TimeLine.Add(1, 0, 2000, File);
  std::recursive_mutex UpdateLayer;
  auto Players = std::make_unique<TPlayerVideoLayers>(nullptr, &TimeLine, nullptr);
  Players->SetCS_UpdateLayer(&UpdateLayer);
  std::atomic<int> Invalidated{0};
  Players->PLXInvalidateCallback = [&] { ++Invalidated; };
  Players->PreparePlayers(0);
  Players->UpdateStatePlayers(0);
  ASSERT_TRUE(WaitFor([&] { return Invalidated.load() > 3 && VideoLayersTestFrame(*Players, TimeLine.LayerOf(B)) > 2; }));
  Players->PlayersStop(true);
  EXPECT_EQ(Players->Level(0)->CurrentContext()->Player()->PlayState(), psStop);
  // Playing again, then freed mid-play.
  Players->UpdateCurrentLevels(500, true);
  Players->UpdateStatePlayers(500);
  ASSERT_TRUE(WaitFor([&] { return VideoLayersTestFrame(*Players, TimeLine.LayerOf(A)) > 13; }));
  Players.reset();
  QCoreApplication::processEvents();  // repaint requests of the freed set are dropped
}

}  // namespace
