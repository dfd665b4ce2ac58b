// The media player's life: stopping, freeing while it works, the main thread never waited on,
// render targets that go away.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/base/MainThread.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"

namespace {

QString Gray() { return MediaFixture(QStringLiteral("gray.mp4")); }

TEST(FFPlayerLifeTest, NoHandlerRunsAfterStopWithWait) {
  TWatchdog watchdog;
  for (const bool mainThread : {false, true}) {
    SCOPED_TRACE(mainThread);
    std::atomic<int> calls{0};
    TFFPlayer player;
    player.SetTriggerEventInMainThread(mainThread);
    player.SetVideoHook(true);
    player.SetAudioHook(true);
    player.SetOnVideoHook([&](TObject*, QImage&, int64_t, bool&) { ++calls; });
    player.SetOnAudioHook([&](TObject*, int64_t, int16_t*, int32_t, int32_t, int32_t) { ++calls; });
    player.SetOnPosition([&](TObject*, int64_t) { ++calls; });
    player.SetOnState([&](TObject*, TPlayState) { ++calls; });
    player.SetPlaybackSpeed(2);
    ASSERT_TRUE(player.Open(Gray(), nullptr, false));
    ASSERT_TRUE(WaitFor([&] { return calls > 10; }, 30));
    player.Stop(true);
    EXPECT_EQ(player.PlayState(), psStop);
    const int after = calls;
    // Events posted before the stop and still queued are dropped; the threads are idle.
    WaitFor([] { return false; }, 0.2);
    // With direct events the stop itself reports psStop; posted, it comes from the queue.
    EXPECT_LE(calls, after + (mainThread ? 1 : 0));
  }
}

TEST(FFPlayerLifeTest, TwentyOpenPlayStopCycles) {
  TWatchdog watchdog;
  std::atomic<int> frames{0};
  TFFPlayer player;
  player.SetVideoHook(true);
  player.SetOnVideoHook([&](TObject*, QImage&, int64_t, bool&) { ++frames; });
  TRecordingTarget target;
  for (int i = 0; i < 20; ++i) {
    const int before = frames;
    ASSERT_TRUE(player.Open(Gray(), &target, i % 3 == 0)) << i;
    ASSERT_TRUE(WaitFor([&] { return frames > before; }));
    if (i % 4 == 1) player.Seek(int64_t(1000000), TSeekFlags{}, true);
    player.Stop(i % 2 == 0);  // without waiting, the next Open takes the rest
    EXPECT_EQ(player.CurrentPTS(), AV_NOPTS_VALUE);
  }
}

TEST(FFPlayerLifeTest, FreeingWhilePlayingWithEventsQueued) {
  TWatchdog watchdog;
  std::atomic<int> calls{0};
  for (int i = 0; i < 3; ++i) {
    auto player = std::make_unique<TFFPlayer>();
    player->SetTriggerEventInMainThread(true);
    player->SetOnPosition([&](TObject* Sender, int64_t) {
      EXPECT_EQ(Sender->ClassName(), QStringLiteral("TFFPlayer"));
      ++calls;
    });
    player->SetPlaybackSpeed(4);
    TRecordingTarget target;
    ASSERT_TRUE(player->Open(Gray(), &target, false));
    // Positions pile up in the main thread's queue while it runs no events: six frames are shown
    // (each frame's position is set before the target is handed it).
    target.WaitFrames(6);
    ASSERT_GE(player->CurrentPTS(), 5 * 40000);
    if (i == 1) player->Stop(false);
    player.reset();
    const int after = calls;
    // Every event posted before the end runs now.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, after);  // the queued events found the player gone
  }
}

TEST(FFPlayerLifeTest, FreeingDuringAWaitingSeekOnAnotherThread) {
  TWatchdog watchdog;
  auto player = std::make_unique<TFFPlayer>();
  std::atomic<bool> holding{false}, release{false};
  player->SetVideoHook(true);
  player->SetOnVideoHook([&](TObject*, QImage& Image, int64_t, bool&) {
    if (GrayFrameNumber(Image) != 30) return;
    holding = true;
    release.wait(false);
  });
  ASSERT_TRUE(player->Open(Gray(), nullptr, true));
  std::atomic<bool> returned{false};
  std::thread seeker([&] {
    player->Seek(int64_t(30 * 40000), TSeekFlags{}, true);
    returned = true;
    returned.notify_all();
  });
  ASSERT_TRUE(WaitFor([&] { return holding.load(); }));
  // The hook lets go once the destructor has woken the waiting seek, and goes on to wait for the
  // player's threads.
  std::thread releaser([&] {
    returned.wait(false);
    release = true;
    release.notify_all();
  });
  player.reset();
  seeker.join();
  releaser.join();
  EXPECT_TRUE(returned);
}

// The faults of waiting on the main thread: handlers posted there take their time while the main
// thread seeks with wait and stops with wait; both return, and nothing runs afterwards.
TEST(FFPlayerLifeTest, TheMainThreadSeeksAndStopsWhileSlowHandlersArePosted) {
  TWatchdog watchdog;
  std::atomic<int> calls{0};
  std::atomic<int> offMain{0};
  TFFPlayer player;
  auto slow = [&] {
    if (!IsMainThread()) ++offMain;
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  player.SetTriggerEventInMainThread(true);
  player.SetOnPosition([&](TObject*, int64_t) { slow(); });
  player.SetOnState([&](TObject*, TPlayState) { slow(); });
  player.SetVideoHook(true);
  player.SetOnVideoHook([&](TObject*, QImage&, int64_t, bool&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  TRecordingTarget target;
  ASSERT_TRUE(player.Open(Gray(), &target, false));
  ASSERT_TRUE(WaitFor([&] { return calls > 3; }));
  player.Seek(int64_t(1200000), TSeekFlags{}, true);
  EXPECT_GE(player.CurrentPTS(), 1200000);
  player.Stop(true);
  const int after = calls;
  WaitFor([] { return false; }, 0.2);
  EXPECT_LE(calls, after + 1);  // only the stop's own psStop
  EXPECT_EQ(offMain, 0);
}

TEST(FFPlayerLifeTest, AWidgetFreedWhileAPlayerShowsIntoIt) {
  TWatchdog watchdog;
  TFFPlayer player;
  player.SetPlaybackSpeed(4);
  auto* widget = new TRenderTargetWidget();
  widget->resize(320, 240);
  ASSERT_TRUE(player.Open(Gray(), widget, false));
  ASSERT_TRUE(WaitFor([&] { return !widget->LastFrame().isNull() && player.CurrentPTS() > 200000; }));
  delete widget;
  ASSERT_TRUE(WaitFor([&] { return player.PlayState() == psEnd; }));
  player.RecreateScreen();
}

TEST(FFPlayerLifeTest, AClipPlaysIntoAWidgetWithSoundEveryFrameAndBlockOnce) {
  TWatchdog watchdog;
  std::mutex lock;
  std::vector<int> frames;
  std::vector<int64_t> blocks;
  TRenderTargetWidget widget;
  widget.resize(400, 400);
  widget.show();
  TFFPlayer player;
  player.SetVideoHook(true);
  player.SetAudioHook(true);
  player.SetOnVideoHook([&](TObject*, QImage& Image, int64_t, bool&) {
    std::lock_guard l(lock);
    frames.push_back(GrayFrameNumber(Image));
  });
  player.SetOnAudioHook([&](TObject*, int64_t PTS, int16_t*, int32_t, int32_t, int32_t) {
    std::lock_guard l(lock);
    blocks.push_back(PTS);
  });
  ASSERT_TRUE(player.Open(Gray(), &widget, false));
  ASSERT_TRUE(WaitFor([&] { return player.PlayState() == psEnd; }, 30));
  std::lock_guard l(lock);
  ASSERT_EQ(frames.size(), 50u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], int(i));
  if (player.AudioStreamIndex() >= 0 || !blocks.empty()) {
    ASSERT_GT(blocks.size(), 50u);  // about 2 s of 1024-sample blocks
    for (size_t i = 1; i < blocks.size(); ++i) EXPECT_GT(blocks[i], blocks[i - 1]);
  }
  // The last frame is letterboxed at the picture's aspect.
  EXPECT_EQ(GrayFrameNumber(widget.LastFrame()), 49);
  EXPECT_EQ(widget.PictureRect(), QRect(0, 50, 400, 300));
}

TEST(TRenderTargetWidget, ShowsAFrameSentFromAWorker) {
  TWatchdog watchdog;
  TRenderTargetWidget widget;
  widget.resize(200, 100);
  widget.show();
  QImage red(100, 100, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  std::thread worker([&] { widget.ShowFrame(red, 0, 0x00FF00); });  // green back colour
  worker.join();
  ASSERT_TRUE(WaitFor([&] { return !widget.LastFrame().isNull(); }));
  EXPECT_EQ(widget.PictureRect(), QRect(50, 0, 100, 100));
  const QImage shot = widget.grab().toImage();
  EXPECT_EQ(shot.pixelColor(100, 50), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(10, 50), QColor(0, 255, 0));
  // A resize request is carried out on the widget's thread.
  std::thread([&] { widget.RequestResize(300, 120); }).join();
  ASSERT_TRUE(WaitFor([&] { return widget.TargetSize() == QSize(300, 120); }));
}

}  // namespace
