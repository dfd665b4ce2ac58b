// How the media player starts playing: the clock and the sound wait for the first pictures, and the
// memory of the frame pictures is used again without ever touching a picture somebody holds.
#include <gtest/gtest.h>

#include <set>

#include "platform/media/FFPlayer.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"

namespace {

// Holds the video hook at one frame number until Open() is called.
class TStartHookGate {
public:
  explicit TStartHookGate(int Frame) : FFrame(Frame) {}
  void Pass(int Frame) {
    std::unique_lock lock(FLock);
    if (Frame == FFrame) {
      FReached = true;
      FChanged.notify_all();
      FChanged.wait(lock, [this] { return FOpen; });
    }
    FSeen.push_back(Frame);
  }
  bool Reached() {
    std::lock_guard lock(FLock);
    return FReached;
  }
  void Open() {
    std::lock_guard lock(FLock);
    FOpen = true;
    FChanged.notify_all();
  }
  std::vector<int> Seen() {
    std::lock_guard lock(FLock);
    return FSeen;
  }

private:
  const int FFrame;
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FReached = false;
  bool FOpen = false;
  std::vector<int> FSeen;
};

TEST(FFPlayerStartTest, TheSoundWaitsForTheFirstPictureAndStartsWithIt) {
  TWatchdog watchdog;
  auto sink = std::make_shared<TTestSinkState>();
  auto clock = std::make_shared<TManualClock>();
  TStartHookGate gate(0);
  std::mutex lock;
  std::vector<int64_t> soundPTS;
  TFFPlayer player;
  player.SetAudioOutputFactory(TestSinkFactory(sink));
  player.SetTimeSource(clock);
  player.SetSyncType(stAudio);
  player.Setframedrop(1);
  player.SetVideoHook(true);
  player.SetOnVideoHook([&](TObject*, QImage& Image, int64_t, bool&) { gate.Pass(GrayFrameNumber(Image)); });
  player.SetAudioHook(true);
  player.SetOnAudioHook([&](TObject*, int64_t PTS, int16_t*, int32_t, int32_t, int32_t) {
    std::lock_guard l(lock);
    soundPTS.push_back(PTS);
  });
  ASSERT_TRUE(player.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, false));
  // The first picture takes long to come (its hook is held): the device asks for half a second of
  // sound meanwhile and gets silence; nothing of the file is played.
  ASSERT_TRUE(WaitFor([&] { return gate.Reached(); }));
  ASSERT_GT(sink->BlockBytes(), 0);
  for (int i = 0; i < 22; ++i) {
    const std::vector<int16_t> block = sink->Pull(sink->BlockBytes());
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](int16_t v) { return v == 0; }));
  }
  {
    std::lock_guard l(lock);
    EXPECT_TRUE(soundPTS.empty());
  }
  EXPECT_EQ(player.CurrentPTS(), AV_NOPTS_VALUE);
  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return player.CurrentPTS() == 0; }));
  // The sound starts at the file's start, with the picture; then a second of it plays the pictures
  // along without a frame dropped. The sound is the clock: after n blocks of the file's sound it
  // stands at the end of the n-th (blocks pulled before the clock starts are silence and count for
  // nothing), and a frame is late only once the clock has passed its whole interval. So a block is
  // pulled only when the clock, after it, lies within the interval of the next frame to come (the
  // frames before it were handed over): however slowly this machine decodes, no frame is late.
  const int64_t blockSamples = sink->Spec.BufferSamples;
  const int64_t rate = sink->Spec.SampleRate;
  ASSERT_GT(blockSamples, 0);
  ASSERT_GT(rate, 0);
  constexpr int64_t kFrameUs = 40000;
  int64_t played = 0;  // samples of the file's sound pulled (a 440 Hz tone: no block of it is silent)
  const auto clockAfter = [&](int64_t samples) { return (samples * 1000000 + rate - 1) / rate; };
  ASSERT_TRUE(WaitFor([&] {
    const int64_t handedOver = int64_t(gate.Seen().size());
    if (clockAfter(played + blockSamples) <= (handedOver + 1) * kFrameUs) {
      const std::vector<int16_t> block = sink->Pull(sink->BlockBytes());
      if (std::any_of(block.begin(), block.end(), [](int16_t v) { return v != 0; })) played += blockSamples;
    }
    return clockAfter(played) >= 1000000;
  }));
  {
    std::lock_guard l(lock);
    ASSERT_FALSE(soundPTS.empty());
    EXPECT_EQ(soundPTS.front(), 0);
  }
  ASSERT_TRUE(WaitFor([&] { return player.CurrentPTS() >= 960000; }));
  EXPECT_EQ(player.DroppedFrames(), 0);
  const std::vector<int> seen = gate.Seen();
  ASSERT_GE(seen.size(), 25u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], int(i));
}

TEST(FFPlayerStartTest, TheClockStartsFromTheFirstPictureOnceTheFramesBehindItAreReady) {
  TWatchdog watchdog;
  // A seek while playing starts the same way as an open.
  for (const bool seek : {false, true}) {
    SCOPED_TRACE(seek ? "seek" : "open");
    auto clock = std::make_shared<TManualClock>();
    const int held = seek ? 26 : 1;  // the frame after the first
    TStartHookGate gate(held);
    TFFPlayer player;
    player.SetTimeSource(clock);
    player.SetDisableAudio(true);
    player.SetSyncType(stExternal);
    player.Setframedrop(1);
    player.SetVideoHook(true);
    player.SetOnVideoHook([&](TObject*, QImage& Image, int64_t, bool&) { gate.Pass(GrayFrameNumber(Image)); });
    ASSERT_TRUE(player.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, false));
    ASSERT_TRUE(WaitFor([&] { return player.CurrentPTS() == 0; }));
    if (seek) player.Seek(int64_t(1000000), TSeekFlags(), true);
    const int64_t first = seek ? 1000000 : 0;
    ASSERT_EQ(player.CurrentPTS(), first);
    // The frame after the first is slow to come while the clock moves on by a second.
    ASSERT_TRUE(WaitFor([&] { return gate.Reached(); }));
    EXPECT_FALSE(player.ClockStarted());
    clock->Advance(1000000);
    gate.Open();
    // The frames behind the first are hooked, none dropped, and the clock starts from the first
    // picture now: the second second of waiting does not count.
    ASSERT_TRUE(WaitFor([&] {
      const std::vector<int> seen = gate.Seen();
      return std::count_if(seen.begin(), seen.end(), [&](int n) { return n > held; }) >= 2;
    }));
    ASSERT_TRUE(WaitFor([&] { return player.ClockStarted(); }));
    // The clock stands: the threads come to wait for it, nothing dropped or shown meanwhile.
    ASSERT_TRUE(WaitFor([&] { return player.Settled(); }));
    EXPECT_EQ(player.DroppedFrames(), 0);
    EXPECT_EQ(player.CurrentPTS(), first);
  }
}

TEST(FFPlayerStartTest, FramePicturesAreReusedButNeverOneACallerHolds) {
  TWatchdog watchdog;
  auto clock = std::make_shared<TManualClock>();
  std::mutex lock;
  std::set<const uchar*> buffers;
  TFFPlayer player;
  player.SetTimeSource(clock);
  player.SetDisableAudio(true);
  player.SetSyncType(stExternal);
  player.SetVideoHook(true);
  player.SetOnVideoHook([&](TObject*, QImage& Image, int64_t, bool&) {
    std::lock_guard l(lock);
    buffers.insert(Image.constBits());
  });
  ASSERT_TRUE(player.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, true));
  ASSERT_EQ(player.CurrentPTS(), 0);
  player.Resume();
  // The clock is moved on in small steps (nothing is dropped), and about every fifth picture is
  // kept, the others let go.
  std::vector<std::pair<int, QImage>> kept;
  for (int n = 1; n < 50; ++n) {
    ASSERT_TRUE(WaitFor([&] {
      if (player.CurrentPTS() >= int64_t(n) * 40000) return true;
      clock->Advance(2000);
      return false;
    })) << n;
    if (n % 5 == 0) {
      const QImage shown = player.CurrentFrame();
      kept.emplace_back(GrayFrameNumber(shown), shown);
    }
  }
  player.Stop(true);
  // What a caller holds stays as it was shown; the memory of the others came back for later frames.
  ASSERT_FALSE(kept.empty());
  for (const auto& [n, image] : kept) {
    EXPECT_GT(n, 0);
    EXPECT_EQ(GrayFrameNumber(image), n);
  }
  std::lock_guard l(lock);
  EXPECT_LT(buffers.size(), 30u);
}

}  // namespace
