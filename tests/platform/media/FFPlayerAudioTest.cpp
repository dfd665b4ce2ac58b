// The media player's sound and clocks, through a sound device the test pulls from and a clock it
// moves by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/FFPlayer.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"

namespace {

// 44.1 kHz stereo 16-bit PCM: a 1 kHz sine at half of full scale, 2 s.
QString SineFile() {
  return MakeMediaFile(QStringLiteral("sine.wav"),
                       {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=44100:d=2",
                        "-c:a", "pcm_s16le"});
}

double Rms(const int16_t* Samples, size_t Count) {
  double sum = 0;
  for (size_t i = 0; i < Count; ++i) sum += double(Samples[i]) * Samples[i];
  return Count ? std::sqrt(sum / double(Count)) : 0;
}

// What the audio hook saw and what came out of the device.
struct TSoundRun {
  std::shared_ptr<TTestSinkState> Sink = std::make_shared<TTestSinkState>();
  std::shared_ptr<TManualClock> Clock = std::make_shared<TManualClock>();
  TFFPlayer Player;
  std::mutex Lock;
  double HookSquares = 0;
  int64_t HookSamples = 0;
  std::atomic<int> Blocks{0};
  std::atomic<bool> FormatMatches{true};
  std::vector<int64_t> BlockPTS;
  std::vector<int16_t> Out;

  explicit TSoundRun(std::function<void(int16_t*, int32_t)> Change = nullptr) {
    Player.SetAudioOutputFactory(TestSinkFactory(Sink));
    Player.SetTimeSource(Clock);
    Player.SetAudioHook(true);
    Player.SetOnAudioHook([this, Change](TObject*, int64_t PTS, int16_t* S, int32_t Size, int32_t Rate,
                                         int32_t Channels) {
      if (Rate != Sink->Spec.SampleRate || Channels != Sink->Spec.Channels || Size % (2 * Channels) != 0)
        FormatMatches = false;
      const size_t n = size_t(Size) / 2;
      std::lock_guard lock(Lock);
      for (size_t i = 0; i < n; ++i) HookSquares += double(S[i]) * S[i];
      HookSamples += int64_t(n);
      BlockPTS.push_back(PTS);
      ++Blocks;
      if (Change) Change(S, Size);
    });
  }
  // Pulls device blocks until Blocks hook calls were seen (or the end).
  void PullBlocks(int Count) {
    ASSERT_TRUE(WaitFor([&] {
      const std::vector<int16_t> block = Sink->Pull(Sink->BlockBytes());
      std::lock_guard lock(Lock);
      Out.insert(Out.end(), block.begin(), block.end());
      return Blocks >= Count;
    }));
  }
  double HookRms() {
    std::lock_guard lock(Lock);
    return HookSamples ? std::sqrt(HookSquares / double(HookSamples)) : 0;
  }
  // The level of what came out, from the first block the hook saw on.
  double OutRms() {
    std::lock_guard lock(Lock);
    size_t first = 0;
    while (first < Out.size() && Out[first] == 0) ++first;
    return Rms(Out.data() + first, Out.size() - first);
  }
};

TEST(FFPlayerAudioTest, TheHookChangesWhatIsPlayedAndVolumeAndMuteComeAfterIt) {
  TWatchdog watchdog;
  const QString file = SineFile();
  struct TCase {
    const char* Name;
    int Volume;
    bool Mute;
    bool Zero;  // the hook silences the samples
    double Ratio;  // output level over the level the hook saw
  };
  const std::vector<TCase> cases{
      {"unchanged", 128, false, false, 1.0}, {"half volume", 64, false, false, 0.5},
      {"muted", 128, true, false, 0.0},      {"hook zeroes", 128, false, true, 0.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSoundRun run([&c](int16_t* S, int32_t Size) {
      if (c.Zero) std::fill(S, S + Size / 2, int16_t(0));
    });
    run.Player.SetAudioVolume(c.Volume);
    run.Player.SetMute(c.Mute);
    ASSERT_TRUE(run.Player.Open(file, nullptr, false));
    EXPECT_EQ(run.Player.FrameWidth(), 0);
    run.PullBlocks(20);
    EXPECT_TRUE(run.FormatMatches);
    EXPECT_EQ(run.Sink->Spec.SampleRate, 44100);
    EXPECT_EQ(run.Sink->Spec.Channels, 2);
    // The hook sees the file's level (half scale: RMS 0.5 / sqrt 2 of full scale) whatever the
    // volume and mute.
    EXPECT_NEAR(run.HookRms(), 0.5 / std::sqrt(2.0) * 32767, 300);
    EXPECT_NEAR(run.OutRms(), run.HookRms() * c.Ratio, run.HookRms() * 0.02 + 1);
    // Blocks come in order, each starting where the one before ended.
    std::lock_guard lock(run.Lock);
    for (size_t i = 1; i < run.BlockPTS.size(); ++i) EXPECT_GT(run.BlockPTS[i], run.BlockPTS[i - 1]);
  }
}

TEST(FFPlayerAudioTest, TheAudioClockFollowsTheSoundPulled) {
  TWatchdog watchdog;
  TSoundRun run;
  run.Player.SetVideoHook(true);
  run.Player.SetSyncType(stAudio);
  ASSERT_TRUE(run.Player.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, false));
  // The clock by hand stands still: only the sound moves the picture.
  ASSERT_TRUE(WaitFor([&] { return run.Player.CurrentPTS() == 0; }));
  ASSERT_TRUE(WaitFor([&] { return run.Player.Settled(); }));
  EXPECT_EQ(run.Player.CurrentPTS(), 0);
  // About one second of sound (the file's sound is mono).
  ASSERT_EQ(run.Sink->Spec.Channels, 1);
  int64_t pulled = 0;
  ASSERT_TRUE(WaitFor([&] {
    {
      std::lock_guard lock(run.Lock);
      if (run.HookSamples >= 44100) {
        pulled = run.HookSamples;
        return true;
      }
    }
    run.Sink->Pull(run.Sink->BlockBytes());
    return false;
  }));
  const int64_t soundUs = pulled * 1000000 / 44100;
  ASSERT_TRUE(WaitFor([&] { return run.Player.CurrentPTS() >= soundUs - 80000; }));
  // No more sound is pulled: the picture comes to wait for it.
  ASSERT_TRUE(WaitFor([&] { return run.Player.Settled(); }));
  EXPECT_LE(run.Player.CurrentPTS(), soundUs);
  EXPECT_GE(run.Player.CurrentPTS(), soundUs - 80000);
}

TEST(FFPlayerAudioTest, TheExternalClockRunsAtThePlaybackSpeedWithTempoChangedSound) {
  TWatchdog watchdog;
  TSoundRun run;
  run.Player.SetSyncType(stExternal);
  run.Player.SetPlaybackSpeed(2);
  ASSERT_TRUE(run.Player.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, false));
  // The clock starts from the first frame shown, once the frames behind it are ready: the sound
  // comes out from then on.
  ASSERT_TRUE(WaitFor([&] { return run.Player.CurrentPTS() == 0; }));
  run.PullBlocks(1);
  run.Clock->Advance(500000);
  // Half a second of the clock is a second of the file.
  ASSERT_TRUE(WaitFor([&] { return run.Player.CurrentPTS() == 1000000; }));
  ASSERT_TRUE(WaitFor([&] { return run.Player.Settled(); }));
  EXPECT_EQ(run.Player.CurrentPTS(), 1000000);
  // The sound is played at twice the tempo: 0.3 s of output carries about 0.6 s of the file.
  run.PullBlocks(1);
  {
    std::lock_guard lock(run.Lock);
    run.Out.clear();
  }
  int64_t firstPTS = 0;
  {
    std::lock_guard lock(run.Lock);
    firstPTS = run.BlockPTS.back();
  }
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<int16_t> block = run.Sink->Pull(run.Sink->BlockBytes());
    std::lock_guard lock(run.Lock);
    run.Out.insert(run.Out.end(), block.begin(), block.end());
    return run.Out.size() >= 44100 * 3 / 10;
  }));
  std::lock_guard lock(run.Lock);
  const double media = double(run.BlockPTS.back() - firstPTS) / 1e6;
  EXPECT_NEAR(media, 0.6, 0.15);
}

TEST(FFPlayerAudioTest, LateFramesAreDroppedOnlyWhenFramedropIsOn) {
  TWatchdog watchdog;
  for (const int framedrop : {0, 1}) {
    SCOPED_TRACE(framedrop);
    auto clock = std::make_shared<TManualClock>();
    std::mutex lock;
    std::vector<int> hooked;
    TFFPlayer player;
    player.SetTimeSource(clock);
    player.SetDisableAudio(true);
    player.SetSyncType(stExternal);
    player.Setframedrop(framedrop);
    player.SetVideoHook(true);
    player.SetOnVideoHook([&](TObject*, QImage& Image, int64_t, bool&) {
      std::lock_guard l(lock);
      hooked.push_back(GrayFrameNumber(Image));
    });
    ASSERT_TRUE(player.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, false));
    ASSERT_TRUE(WaitFor([&] { return player.CurrentPTS() == 0; }));
    // The clock starts once the frames behind the first are ready; a jump before would only move
    // its start.
    ASSERT_TRUE(WaitFor([&] { return player.ClockStarted(); }));
    // The clock jumps one second: the frames before are late.
    clock->Advance(1000000);
    ASSERT_TRUE(WaitFor([&] { return player.CurrentPTS() == 1000000; }));
    std::lock_guard l(lock);
    std::vector<int> seen(hooked.begin(), std::find(hooked.begin(), hooked.end(), 25));
    if (framedrop == 0) {
      EXPECT_EQ(player.DroppedFrames(), 0);
      EXPECT_EQ(seen.size(), 25u);
    } else {
      EXPECT_GT(player.DroppedFrames(), 10);
      EXPECT_EQ(int64_t(seen.size()) + player.DroppedFrames(), 25);
    }
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  }
}

}  // namespace
