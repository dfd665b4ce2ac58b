// The media player's running video filters told new values while a file plays: the frames that
// follow change without a seek, and a command no filter of the graph takes is refused.
#include <gtest/gtest.h>

#include "platform/media/FFPlayer.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"

namespace ffplayer_filter_command_test {

constexpr int64_t kFrame = 40000;  // gray.mp4: 25 frames/s, frame N has luma 16 + 4N

// What the hook saw: each frame's time and the green of its centre pixel.
struct TSeen {
  std::mutex Lock;
  std::vector<int64_t> PTS;
  std::vector<int> Green;
  size_t Count() {
    std::lock_guard lock(Lock);
    return PTS.size();
  }
};

// gray.mp4 playing with a clock moved by hand, its video through `Chain`.
struct TChainPlayer {
  std::shared_ptr<TManualClock> Clock = std::make_shared<TManualClock>();
  std::shared_ptr<TTestSinkState> Sink = std::make_shared<TTestSinkState>();
  TSeen Seen;  // outlives the player, whose video thread writes into it
  TRecordingTarget Target;
  TFFPlayer Player;

  explicit TChainPlayer(const QString& Chain) {
    Player.SetTimeSource(Clock);
    Player.SetAudioOutputFactory(TestSinkFactory(Sink));
    Player.SetDisableAudio(true);  // the picture runs on the clock alone
    Player.SetSyncType(stExternal);
    Player.Setframedrop(0);
    Player.SetVideoHook(true);
    Player.SetOnVideoHook([this](TObject*, QImage& Image, int64_t PTS, bool&) {
      std::lock_guard lock(Seen.Lock);
      Seen.PTS.push_back(PTS);
      Seen.Green.push_back(Image.pixelColor(Image.width() / 2, Image.height() / 2).green());
    });
    Player.SetVideoFilters(Chain);
    EXPECT_TRUE(Player.Open(MediaFixture(QStringLiteral("gray.mp4")), &Target, false))
        << Player.LastErrMsg().toStdString();
  }
  // Moves the clock until the file has ended.
  bool PlayToTheEnd() {
    return WaitFor([&] {
      Clock->Advance(kFrame);
      return Player.PlayState() == psEnd;
    });
  }
};

// The grey a frame of gray.mp4 shows unfiltered.
int PlainGreen(size_t Frame) { return int(std::lround(4.0 * double(Frame) * 255.0 / 219.0)); }

TEST(FFPlayerFilterCommandTest, APlayingFileChangesFromTheNextFramesWithoutASeek) {
  TWatchdog watchdog;
  // The chain as the preview writes it: the equaliser, then the hue filter.
  TChainPlayer p(QStringLiteral("eq=1:0:1, hue=b=0.00:s=1.00:H=0.00"));
  ASSERT_EQ(p.Player.PlayState(), psPlay);
  // The video thread runs ahead of the still clock: some frames are filtered before the command.
  ASSERT_TRUE(WaitFor([&] { return p.Seen.Count() >= 3; }));
  EXPECT_TRUE(p.Player.SendFilterCommand(QStringLiteral("hue"), QStringLiteral("b"), QStringLiteral("5")));
  ASSERT_TRUE(p.PlayToTheEnd());

  std::lock_guard lock(p.Seen.Lock);
  // Every frame once, in order: no seek started the file again.
  ASSERT_EQ(p.Seen.PTS.size(), 50u);
  for (size_t i = 0; i < p.Seen.PTS.size(); ++i) EXPECT_EQ(p.Seen.PTS[i], int64_t(i) * kFrame) << i;
  // The frames before the command are plain, all after it brighter, and the change came in time.
  size_t first = 0;
  while (first < p.Seen.Green.size() && std::abs(p.Seen.Green[first] - PlainGreen(first)) <= 4) ++first;
  EXPECT_GE(first, 3u);
  EXPECT_LT(first, 50u);
  for (size_t i = first; i < p.Seen.Green.size(); ++i)
    EXPECT_GT(p.Seen.Green[i], std::min(PlainGreen(i) + 60, 250)) << "frame " << i;
}

TEST(FFPlayerFilterCommandTest, CommandsNoFilterOfTheGraphTakesAreRefused) {
  TWatchdog watchdog;
  {
    TFFPlayer idle;
    EXPECT_FALSE(idle.SendFilterCommand(QStringLiteral("hue"), QStringLiteral("b"), QStringLiteral("1")));
  }
  struct TCase {
    const char* Chain;
    const char* Target;
    bool Taken;
  };
  const std::vector<TCase> cases{
      {"scale=w=160:h=-1", "hue", false},  // the graph has no such filter
      {"", "hue", false},                  // no graph at all
      {"hue=b=0", "", false},              // no target
      {"eq=1:0:1, hue=b=0", "eq", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Chain);
    TChainPlayer p(QString::fromLatin1(c.Chain));
    ASSERT_TRUE(WaitFor([&] { return p.Seen.Count() >= 1; }));
    EXPECT_EQ(p.Player.SendFilterCommand(QString::fromLatin1(c.Target), QStringLiteral("contrast"),
                                         QStringLiteral("1.5")),
              c.Taken);
    // Refused or taken, the file plays on to its end.
    ASSERT_TRUE(p.PlayToTheEnd());
    EXPECT_EQ(p.Seen.Count(), 50u);
  }
}

}  // namespace
