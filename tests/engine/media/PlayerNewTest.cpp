/*
 * Checks the player's frame path from both ends: the playback tests open a fixture video and watch
 * the frames that reach the owner's hook or the render target, while the hook tests call
 * FFPlayerVideoHook directly with hand-made images after an Open that fails. Both kinds collect
 * what the hook saw in a TPlayerNewTestLog, filled under a mutex because playback builds frames on
 * a video thread. The playback tests wait for enough logged frames and never hold that mutex while
 * they stop or free the player. The remaining tests cover speed and filter settings, stepping, and
 * the main-thread message pump.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/media/PlayerNewFrame.h"
#include "engine/media/OldBackend.h"
#include "platform/base/MainThread.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"

namespace {

// A render target that keeps nothing (the pan-and-zoom window of the tests).
class TPlayerNewTestTarget : public TRenderTarget {
public:
  // Detaching belongs in this destructor: in the base's, the overrides below and Shown would
  // already be gone.
  ~TPlayerNewTestTarget() override { DetachReferences(); }
  void ShowFrame(const QImage&, double, TColor) override { ++Shown; }
  QSize TargetSize() const override { return QSize(0, 0); }
  void RequestResize(int32_t, int32_t) override {}
  std::atomic<int> Shown{0};
};

// What the owner's hook saw.
struct TPlayerNewTestLog {
  std::mutex Lock;
  std::vector<QSize> Sizes;
  std::vector<int64_t> Times;
  std::vector<bool> Updates;
  QImage Last;
  // Takes Lock itself, and std::mutex is not recursive, so a test that already holds Lock must not
  // call this.
  size_t Count() {
    std::lock_guard<std::mutex> L(Lock);
    return Sizes.size();
  }
};

// Log is captured by reference, so the hook must not run after Log is gone; the playback tests end
// with Stop(true) or by freeing the player. WantShown makes the hook answer true in AUpdate.
void PlayerNewTestHook(TPlayerNew& P, TPlayerNewTestLog& Log, bool WantShown = false) {
  P.SetVideoHook(true);
  P.SetOnVideoHook([&Log, WantShown](TObject*, QImage& Image, int64_t PTS, bool& AUpdate) {
    std::lock_guard<std::mutex> L(Log.Lock);
    Log.Sizes.push_back(Image.size());
    Log.Times.push_back(PTS);
    // Logged before WantShown changes it, so Updates holds what the player passed in, not the
    // hook's answer.
    Log.Updates.push_back(AUpdate);
    // A deep copy, so later drawing into the player's image cannot change Last.
    Log.Last = Image.copy();
    if (WantShown) AUpdate = true;
  });
}

class PlayerNewPlayback : public ::testing::TestWithParam<bool> {
protected:
  // The parameter says whether OpenGL may be used. The flag is static and outlives the fixture, so
  // TearDown clears it for the tests that follow.
  void SetUp() override { TRenderOpenGL::SetOpenGLForbidden(!GetParam()); }
  void TearDown() override { TRenderOpenGL::SetOpenGLForbidden(false); }
};

TEST_P(PlayerNewPlayback, BlurredBackgroundFramesReachTheOwnerAtTheOutputAspect) {
  TWatchdog Dog;
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  TVideoItemFile Item;
  Item.Duration = 2000;
  Item.BlurInfo.UseBackgroundBlur = true;
  Item.BlurInfo.OutRatio = TPoint(16, 9);
  TPlayerNew P;
  TPlayerNewTestLog Log;
  PlayerNewTestHook(P, Log);
  P.SetDisableAudio(true);
  P.Setframedrop(0);  // every frame reaches the owner, however busy the machine
  ASSERT_TRUE(P.Open(File, &Item, nullptr, nullptr, false, 0, 0)) << P.LastErrMsg().toStdString();
  ASSERT_TRUE(WaitFor([&] { return Log.Count() >= 5; }));
  // The main thread stops while frames are being built on the video thread.
  P.Stop(true);
  // Locked only after Stop: a hook call blocked on this mutex could not finish while the main
  // thread is still stopping the player.
  std::lock_guard<std::mutex> L(Log.Lock);
  // The height stays 240 and the width becomes 240 * 16 / 9 = 426.67, rounded to 427.
  for (const QSize& S : Log.Sizes) EXPECT_EQ(S, QSize(427, 240));  // 4:3 into 16:9, side margins
}

TEST_P(PlayerNewPlayback, PanAndZoomFramesAreDrawnByTheRenderer) {
  TWatchdog Dog;
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  TVideoItemFile Item;
  Item.Duration = 2000;
  Item.VideoSize = TFloatPoint(320, 240);
  Item.PanZoomInfo.Apply = true;
  // Both rectangles are half as wide and half as high as the picture, so the view pans from the
  // top left to the bottom right without zooming.
  Item.PanZoomInfo.RectBgn = TFloatRect(0, 0, 0.5f, 0.5f);
  Item.PanZoomInfo.RectEnd = TFloatRect(0.5f, 0.5f, 1, 1);
  Item.FCensors = std::make_unique<TCensors>();
  // Declared before the player, so it is destroyed after it and outlives any frame still being
  // shown.
  TPlayerNewTestTarget Screen;
  auto P = std::make_unique<TPlayerNew>();
  TPlayerNewTestLog Log;
  PlayerNewTestHook(*P, Log, true);
  P->SetDisableAudio(true);
  P->Setframedrop(0);  // every frame reaches the owner, however busy the machine
  ASSERT_TRUE(P->Open(File, &Item, nullptr, &Screen, false, 0, 0));
  ASSERT_TRUE(WaitFor([&] { return Log.Count() >= 3; }));
  ASSERT_NE(P->RenderThread(), nullptr);
  // With OpenGL forbidden this demands a CPU renderer. With it allowed both sides are equal, so a
  // machine that has no OpenGL context passes too.
  EXPECT_EQ(P->RenderThread()->UsesOpenGL(), GetParam() && P->RenderThread()->UsesOpenGL());
  {
    // The block frees the lock before the next wait; otherwise the hook could not return and
    // playback would stall.
    std::lock_guard<std::mutex> L(Log.Lock);
    // The window keeps the frame's height and the start rectangle's aspect.
    EXPECT_EQ(Log.Sizes.front(), QSize(320, 240));
    EXPECT_FALSE(Log.Updates.front());
  }
  // The renderer's first answer may come after a few frames went on unprocessed.
  EXPECT_TRUE(WaitFor([&] { return Screen.Shown.load() > 0; }));
  // Freed while playing: the waiting frame is released and the threads end.
  P.reset();
}

TEST_P(PlayerNewPlayback, StalledRendererLetsFramesGoOnUnprocessed) {
  TWatchdog Dog;
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  TVideoItemFile Item;
  Item.Duration = 2000;
  Item.PanZoomInfo.Apply = true;
  Item.PanZoomInfo.RectBgn = TFloatRect(0.25f, 0.25f, 0.75f, 0.75f);
  Item.PanZoomInfo.RectEnd = TFloatRect(0.25f, 0.25f, 0.75f, 0.75f);
  TPlayerNewTestTarget Screen;
  TPlayerNew P;
  TPlayerNewTestLog Log;
  PlayerNewTestHook(P, Log);
  P.SetDisableAudio(true);
  P.Setframedrop(0);  // every frame reaches the owner, however busy the machine
  ASSERT_TRUE(P.Open(File, &Item, nullptr, &Screen, false, 0, 0));
  ASSERT_NE(P.RenderThread(), nullptr);
  TThreadPlayerNewRender* Render = P.RenderThread();
  // Holds the render thread inside its paint until FStop is set, so frames can reach the owner
  // only by going round the renderer. Frames may have passed before this is installed, hence the
  // checks on the newest entry.
  P.RenderThread()->SetOnBeforePaint([Render] {
    while (!Render->FStop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  ASSERT_TRUE(WaitFor([&] { return Log.Count() >= 3; }));
  {
    std::lock_guard<std::mutex> L(Log.Lock);
    EXPECT_EQ(Log.Sizes.back(), QSize(320, 240));  // handed on as decoded
    EXPECT_FALSE(Log.Updates.back());
  }
  // Stopping and freeing return while the renderer still hangs on a frame.
  P.Stop(true);
}

INSTANTIATE_TEST_SUITE_P(PlayerNew, PlayerNewPlayback, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "GL" : "CPU"; });

TEST(PlayerNewHook, CensorshipEarlyFramesAndEmptyInput) {
  TVideoItemFile Item;
  Item.CutBegin = 1000;
  Item.FFrameDuration = 40;
  TPlayerNew P;
  TPlayerNewTestLog Log;
  // The file cannot be opened, yet the calls below still follow Item's settings, such as CutBegin;
  // no playback thread is needed to test the hook.
  ASSERT_TRUE(P.Open(QStringLiteral("/nonexistent/file.mp4"), &Item, nullptr, nullptr, true, 0, 0) == false);
  QImage Frame(64, 48, QImage::Format_ARGB32);
  Frame.fill(Qt::white);
  bool Update = true;
  // No owner hook: nothing happens.
  P.FFPlayerVideoHook(P.Pack(), Frame, 2000000, Update);
  PlayerNewTestHook(P, Log);
  QImage Empty;
  P.FFPlayerVideoHook(P.Pack(), Empty, 2000000, Update);
  EXPECT_EQ(Log.Count(), 0u);
  // More than one frame (40 ms without a stream) before the clip's start: dropped.
  P.FFPlayerVideoHook(P.Pack(), Frame, 959999, Update);
  EXPECT_EQ(Log.Count(), 0u);
  // The clip starts at 1000 ms, or 1000000 in the hook's microseconds. Less one frame of 40000
  // that gives 960000, which is the first time let through.
  P.FFPlayerVideoHook(P.Pack(), Frame, 960000, Update);
  EXPECT_EQ(Log.Count(), 1u);
  // With censorship areas the frame still goes on, at its own size.
  Item.FCensors = std::make_unique<TCensors>();
  Item.FCensors->AddCensorshipAt(0);
  P.FFPlayerVideoHook(P.Pack(), Frame, 2000000, Update);
  ASSERT_EQ(Log.Count(), 2u);
  // Blurred background with no output ratio: the frame as it is.
  Item.FCensors.reset();
  Item.BlurInfo.UseBackgroundBlur = true;
  P.FFPlayerVideoHook(P.Pack(), Frame, 2000000, Update);
  std::lock_guard<std::mutex> L(Log.Lock);
  EXPECT_EQ(Log.Sizes.back(), QSize(64, 48));
}

TEST(PlayerNewHook, CensorshipIsDrawnIntoTheFrameAsTheAreasDrawAPicture) {
  // The frame's format is kept; a copy somebody else holds is not touched.
  for (const QImage::Format Format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
    SCOPED_TRACE(int(Format));
    TVideoItemFile Item;
    Item.FFrameDuration = 40;
    Item.FCensors = std::make_unique<TCensors>();
    Item.FCensors->AddCensorshipAt(0);
    Item.FCensors->GetCensorArea(0)->GetCensorKeyPoint(0)->Rect = TFloatRect(0.25f, 0.25f, 0.75f, 0.75f);
    TPlayerNew P;
    TPlayerNewTestLog Log;
    PlayerNewTestHook(P, Log);
    ASSERT_FALSE(P.Open(QStringLiteral("/nonexistent/file.mp4"), &Item, nullptr, nullptr, true, 0, 0));
    QImage Frame(64, 48, Format);
    // Red stays within 63 * 4 = 252 and green within 47 * 5 = 235, so no two pixels share a colour
    // and a misplaced area shows up.
    for (int32_t y = 0; y < Frame.height(); ++y)
      for (int32_t x = 0; x < Frame.width(); ++x) Frame.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    QImage Expected = Frame.copy();
    // The time is 2000 ms here and 2000000 microseconds in the hook call, so both draw the same
    // moment.
    Item.FCensors->DrawCensureBitmap(Expected, 2000, 40, 0, false, false);
    // Guards the comparisons below: if the area changed nothing, they would pass without any
    // censoring.
    ASSERT_NE(Expected, Frame);
    // Held shares its pixels with Frame through Qt's implicit sharing, so drawing without
    // detaching would alter it too. Original is a deep copy to compare with.
    const QImage Held = Frame;
    const QImage Original = Frame.copy();
    bool Update = true;
    P.FFPlayerVideoHook(P.Pack(), Frame, 2000000, Update);
    ASSERT_EQ(Log.Count(), 1u);
    EXPECT_EQ(Frame.format(), Format);
    EXPECT_EQ(Frame, Expected);
    EXPECT_EQ(Log.Last, Expected);
    EXPECT_EQ(Held, Original);
  }
}

TEST(PlayerNewHook, ZeroSizedPanZoomRectangleHandsTheFrameOnUnchanged) {
  TVideoItemFile Item;
  Item.Duration = 1000;
  Item.PanZoomInfo.Apply = true;
  // Left and right are both 0.2, which gives a width of 0 at a height of 0.6.
  Item.PanZoomInfo.RectBgn = TFloatRect(0.2f, 0.2f, 0.2f, 0.8f);
  TPlayerNewTestTarget Screen;
  TPlayerNew P;
  TPlayerNewTestLog Log;
  PlayerNewTestHook(P, Log);
  P.Open(QStringLiteral("/nonexistent/file.mp4"), &Item, nullptr, &Screen, true, 0, 0);
  QImage Frame(64, 48, QImage::Format_ARGB32);
  Frame.fill(Qt::red);
  // Starts true, and the owner's hook leaves it alone here, so a false afterwards comes from the
  // player.
  bool Update = true;
  P.FFPlayerVideoHook(P.Pack(), Frame, 0, Update);
  ASSERT_EQ(Log.Count(), 1u);
  EXPECT_FALSE(Update);
  EXPECT_EQ(Log.Last, Frame);
}

TEST(PlayerNewSettingsPack, SpeedSyncFramedropAndDeinterlace) {
  TPlayerNew P;
  // Normal speed comes last to show that sync and frame drop return to their usual values after
  // 2.0. Half speed changes the sync but leaves the drop at 10.
  const std::tuple<double, Tav_sync_type, int32_t> Rows[] = {
      {0.5, stExternal, 10}, {2.0, stExternal, 20}, {1.0, stAudio, 10}};
  for (const auto& [Speed, Sync, Drop] : Rows) {
    P.SetPlaybackSpeed(Speed);
    EXPECT_EQ(P.SyncType(), Sync) << Speed;
    EXPECT_EQ(P.framedrop(), Drop) << Speed;
  }
  P.SetVideoFilters(QStringLiteral("scale=320:240, yadif"));
  EXPECT_TRUE(P.Deinterlace());
  EXPECT_EQ(P.VideoFilters(), QStringLiteral("scale=320:240, yadif"));
  EXPECT_EQ(P.FrameDuration(), 40000);
}

TEST(PlayerNewSteps, StepToNextFrameEndsPaused) {
  TWatchdog Dog;
  TPlayerNew P;
  P.SetDisableAudio(true);
  ASSERT_TRUE(P.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, nullptr, nullptr, true, 0, 0));
  // The state can appear some time after Open returns, and stepping needs it.
  ASSERT_TRUE(WaitFor([&] { return P.Pack()->VideoState() != nullptr; }));
  P.StepToNextFrame();
  auto State = P.Pack()->VideoState();
  ASSERT_TRUE(State);
  // Read without waiting, so the pause must be in place when StepToNextFrame returns.
  EXPECT_EQ(State->paused.load(), 1);
  P.Stop(true);
}

TEST(PlayerNewSteps, ProcessPendingMessagesNeverNestsAndIgnoresWorkers) {
  // Had the nested call delivered messages, the order would be 1, 3, 2.
  std::vector<int> Order;
  QObject Context;
  PostToMainThread(&Context, [&] {
    Order.push_back(1);
    ProcessPendingMessages();  // inside itself: returns at once, the next call stays queued
    Order.push_back(2);
  });
  PostToMainThread(&Context, [&] { Order.push_back(3); });
  ProcessPendingMessages();
  ProcessPendingMessages();
  EXPECT_EQ(Order, (std::vector<int>{1, 2, 3}));
  std::atomic<bool> Ran{false};
  PostToMainThread(&Context, [&] { Ran = true; });
  std::thread Worker([] { ProcessPendingMessages(); });
  Worker.join();
  // The worker has been joined, so false means its call ignored the message, not that it was late.
  // The call below shows the message was still queued.
  EXPECT_FALSE(Ran.load());
  ProcessPendingMessages();
  EXPECT_TRUE(Ran.load());
}

}  // namespace
