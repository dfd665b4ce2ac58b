// The media player: exact seeks, steps, both ends of the file, the refresh flag.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/media/FFPlayer.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"

namespace ffplayer_seek_test {

constexpr int64_t kFrame = 40000;  // gray.mp4: 25 frames/s, frame N from N * 40 ms

// A player on gray.mp4 whose clock stands still: playing or paused, the frame shown after a seek
// stays the frame the seek chose.
struct TStillPlayer {
  std::shared_ptr<TManualClock> Clock = std::make_shared<TManualClock>();
  std::shared_ptr<TTestSinkState> Sink = std::make_shared<TTestSinkState>();
  TRecordingTarget Target;
  TFFPlayer Player;

  explicit TStillPlayer(bool Paused, const QString& Fixture = QStringLiteral("gray.mp4")) {
    Player.SetTimeSource(Clock);
    Player.SetAudioOutputFactory(TestSinkFactory(Sink));
    Player.SetSyncType(stExternal);
    EXPECT_TRUE(Player.Open(MediaFixture(Fixture), &Target, Paused));
  }
  int Shown() { return GrayFrameNumber(Player.CurrentFrame()); }
  bool SettlesAt(int Frame) {
    return WaitFor([&] { return !Player.Seeking() && Player.CurrentPTS() == Frame * kFrame && Shown() == Frame; });
  }
};

struct TSeekCase {
  int64_t Target;
  TSeekFlags Flags;
  int Frame;
};

TEST(FFPlayerSeekTest, TheFrameHoldingTheTargetIsShown) {
  TWatchdog watchdog;
  const std::vector<TSeekCase> cases{
      {500000, {}, 12},           {1000000, {}, 25},          {999999, {}, 24},          {1960000, {}, 49},
      {5000000, {}, 49},          {-100000, {}, 0},           {0, {}, 0},                {730000, {sfBackward}, 18},
      {730000, {sfAny}, 18},      {1480000, {sfBackward, sfAny}, 37}, {30, {sfFrame}, 30}, {0, {sfFrame}, 0},
  };
  for (const bool paused : {true, false}) {
    TStillPlayer p(paused);
    for (const TSeekCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "paused " << paused << " target " << c.Target);
      p.Player.Seek(c.Target, c.Flags, true);
      EXPECT_FALSE(p.Player.Seeking());
      EXPECT_EQ(p.Player.CurrentPTS(), c.Frame * kFrame);
      EXPECT_EQ(p.Shown(), c.Frame);
      EXPECT_EQ(GrayFrameNumber(p.Target.Frames().back()), c.Frame);
      // The frame buffer holds the shown frame; one conversion per frame shown.
      const PBitmap bitmap = p.Player.GetBitmapPtr();
      ASSERT_NE(bitmap, nullptr);
      EXPECT_EQ(bitmap->bmBitsPixel, 32);
      EXPECT_EQ(GrayFrameNumber(bitmap->Pixels), c.Frame);
      EXPECT_EQ(p.Player.GetRGBConverterDIB(), bitmap);
    }
    EXPECT_EQ(p.Player.Paused(), paused);
  }
}

// Transport streams with B-frames, whose demuxer seeks by decode times and may stop on any packet:
// an exact seek shows the frame the decoder's own pass from the start has at that time, the first
// frames of the file and the last ones of a group included.
TEST(FFPlayerSeekTest, TransportStreamsShowTheFrameOfTheTarget) {
  TWatchdog watchdog;
  for (const char* name : {"h264-gop50.ts", "mpeg2-gop12.ts"}) {
    SCOPED_TRACE(name);
    const TForwardPass pass = DecodeForward(MediaFixture(QString::fromLatin1(name)));
    const std::vector<int64_t>& times = pass.Times;
    ASSERT_EQ(times.size(), 100u);
    TStillPlayer p(true, QString::fromLatin1(name));
    for (const size_t n : {0, 1, 2, 11, 12, 13, 25, 49, 50, 62, 99, 0}) {
      SCOPED_TRACE(n);
      p.Player.Seek(times[n], TSeekFlags{}, true);
      ASSERT_TRUE(WaitFor([&] { return !p.Player.Seeking() && p.Player.CurrentPTS() == times[n]; }));
      EXPECT_TRUE(p.Player.CurrentFrame() == pass.Pictures[n]);
    }
  }
}

TEST(FFPlayerSeekTest, StepsMoveOneFrameAndEndPaused) {
  TWatchdog watchdog;
  TStillPlayer p(true);
  const auto state = p.Player.VideoState();
  ASSERT_NE(state, nullptr);
  for (int frame = 1; frame <= 3; ++frame) {
    p.Player.StepToNextFrame();
    ASSERT_TRUE(WaitFor([&] { return state->paused == 1; }));
    // The flag comes only with the stepped frame.
    EXPECT_EQ(p.Player.CurrentPTS(), frame * kFrame);
    EXPECT_EQ(p.Shown(), frame);
    EXPECT_EQ(p.Player.PlayState(), psPause);
  }
  p.Player.SeekPreviousFrame();
  EXPECT_TRUE(p.SettlesAt(2));
  p.Player.Seek(-0.001, TSeekFlags{sfFrame}, true);
  EXPECT_TRUE(p.SettlesAt(1));
  p.Player.Seek(0.001, TSeekFlags{sfFrame}, true);
  EXPECT_TRUE(p.SettlesAt(2));
  p.Player.Seek(0.2, TSeekFlags{sfFrame}, true);  // five frames
  EXPECT_TRUE(p.SettlesAt(7));
  p.Player.Seek(-0.2, TSeekFlags{}, true);  // seconds
  EXPECT_TRUE(p.SettlesAt(2));
  EXPECT_TRUE(p.Player.Paused());
}

TEST(FFPlayerSeekTest, StepsStopAtBothEnds) {
  TWatchdog watchdog;
  TStillPlayer p(true);
  // At the first frame: back steps stay there, never before the file, never without a time.
  for (int i = 0; i < 2; ++i) {
    p.Player.SeekPreviousFrame();
    EXPECT_TRUE(p.SettlesAt(0));
    p.Player.Seek(-0.001, TSeekFlags{sfFrame}, true);
    EXPECT_TRUE(p.SettlesAt(0));
    p.Player.Seek(-3.0, TSeekFlags{}, true);
    EXPECT_TRUE(p.SettlesAt(0));
  }
  // At the last frame: forward steps stay there and end paused.
  p.Player.Seek(int64_t(1960000), TSeekFlags{}, true);
  ASSERT_TRUE(p.SettlesAt(49));
  p.Player.StepToNextFrame();
  ASSERT_TRUE(WaitFor([&] { return p.Player.VideoState()->paused == 1 && p.Player.PlayState() == psPause; }));
  EXPECT_TRUE(p.SettlesAt(49));
  p.Player.Seek(0.001, TSeekFlags{sfFrame}, true);
  EXPECT_TRUE(p.SettlesAt(49));
  p.Player.Seek(10.0, TSeekFlags{}, true);
  EXPECT_TRUE(p.SettlesAt(49));
}

TEST(FFPlayerSeekTest, ForceRefreshShowsTheCurrentFrameAgain) {
  TWatchdog watchdog;
  std::atomic<int> positions{0};
  TStillPlayer p(true);
  p.Player.SetOnPosition([&](TObject*, int64_t) { ++positions; });
  p.Player.Seek(int64_t(1000000), TSeekFlags{}, true);
  ASSERT_TRUE(p.SettlesAt(25));
  ASSERT_TRUE(WaitFor([&] { return positions == 1; }));
  const size_t shown = p.Target.Frames().size();
  p.Player.VideoState()->force_refresh = 1;
  ASSERT_TRUE(WaitFor([&] { return p.Target.Frames().size() == shown + 1 && positions == 2; }));
  EXPECT_EQ(GrayFrameNumber(p.Target.Frames().back()), 25);
  EXPECT_EQ(p.Player.VideoState()->force_refresh, 0);
}

// A seek given up before its target shows the frame it reached, as there is nothing newer, but
// reports no position: a window following the player keeps its cursor where the user put it.
TEST(FFPlayerSeekTest, AnAbandonedSeekShowsItsFrameWithoutAPosition) {
  TWatchdog watchdog;
  std::atomic<bool> holding{false}, release{false};
  TStillPlayer p(true);
  ASSERT_TRUE(p.SettlesAt(0));
  // The video thread is held on the frame of a first seek while a second seek starts and is given up.
  p.Player.SetVideoHook(true);
  p.Player.SetOnVideoHook([&](TObject*, QImage& Image, int64_t, bool&) {
    if (GrayFrameNumber(Image) != 5) return;
    holding = true;
    release.wait(false);
  });
  p.Player.Seek(int64_t(5 * kFrame), TSeekFlags{}, false);
  ASSERT_TRUE(WaitFor([&] { return holding.load(); }));
  std::mutex lock;
  std::vector<int64_t> positions;
  p.Player.SetOnPosition([&](TObject*, int64_t PTS) {
    std::lock_guard guard(lock);
    positions.push_back(PTS);
  });
  p.Player.Seek(int64_t(40 * kFrame), TSeekFlags{}, false);
  p.Player.SeekAbort();
  release = true;
  release.notify_all();
  // The key frame before 40 is where the given-up seek got to.
  ASSERT_TRUE(WaitFor([&] { return p.Shown() == 25; }));
  EXPECT_EQ(p.Player.CurrentPTS(), 25 * kFrame);
  EXPECT_FALSE(p.Player.CurrentIsPosition());
  p.Player.Seek(int64_t(10 * kFrame), TSeekFlags{}, true);
  ASSERT_TRUE(p.SettlesAt(10));
  EXPECT_TRUE(p.Player.CurrentIsPosition());
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard guard(lock);
    return !positions.empty();
  }));
  std::lock_guard guard(lock);
  EXPECT_EQ(positions, std::vector<int64_t>{10 * kFrame});
}

TEST(FFPlayerSeekTest, SeekAbortEndsARunningSeek) {
  TWatchdog watchdog;
  // The hook of the sought frame holds the seek up until the test lets it go.
  std::atomic<bool> holding{false}, release{false};
  TStillPlayer p(true);
  p.Player.SetVideoHook(true);
  p.Player.SetOnVideoHook([&](TObject*, QImage& Image, int64_t, bool&) {
    if (GrayFrameNumber(Image) != 30) return;
    holding = true;
    release.wait(false);
  });
  std::atomic<bool> returned{false};
  std::thread seeker([&] {
    p.Player.Seek(int64_t(30 * kFrame), TSeekFlags{}, true);
    returned = true;
  });
  ASSERT_TRUE(WaitFor([&] { return holding.load(); }));
  EXPECT_TRUE(p.Player.Seeking());
  EXPECT_FALSE(returned);
  p.Player.SeekAbort();
  EXPECT_FALSE(p.Player.Seeking());
  EXPECT_TRUE(WaitFor([&] { return returned.load(); }));
  release = true;
  release.notify_all();
  seeker.join();
  // The player goes on: a later seek completes.
  p.Player.Seek(int64_t(10 * kFrame), TSeekFlags{}, true);
  EXPECT_TRUE(p.SettlesAt(10));
}

}  // namespace
