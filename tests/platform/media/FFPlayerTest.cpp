// The media player: opening, events, frames through the hook and to the screen, end of file.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/base/MainThread.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// What the handlers of a player saw, from any thread.
struct TEventLog {
  // Guards the vectors and the plain numbers Duration, Width and Height, which handlers write from
  // the player's threads as well as the main one. The atomic counters are raised without it.
  std::mutex Lock;
  std::vector<int> Frames;        // frame numbers through the video hook
  std::vector<int64_t> FramePTS;  // their times
  std::vector<QImage::Format> Formats;
  std::atomic<int> HookOnMainThread{0};
  std::vector<TPlayState> States;
  std::vector<int64_t> Positions;
  std::atomic<int> OpenEvents{0};
  std::atomic<int> FailedEvents{0};
  std::atomic<int> EventsOffMainThread{0};
  int64_t Duration = 0;
  int32_t Width = 0, Height = 0;

  // The handlers keep a pointer to this log, so it must stay at its address while the player can
  // still call them. A test may set a single handler again afterwards; the new one then takes the
  // place of the one set here.
  void Attach(TFFPlayer& Player) {
    // Update is left as it came, so this hook only watches and the picture goes on to the screen.
    Player.SetOnVideoHook([this](TObject* Sender, QImage& Image, int64_t PTS, bool&) {
      EXPECT_EQ(Sender->ClassName(), QStringLiteral("TFFPlayer"));
      if (IsMainThread()) ++HookOnMainThread;
      std::lock_guard lock(Lock);
      // The number is read out of the picture itself, so a lost, repeated or swapped frame shows
      // up even when its time looks right.
      Frames.push_back(GrayFrameNumber(Image));
      FramePTS.push_back(PTS);
      Formats.push_back(Image.format());
    });
    Player.SetOnState([this](TObject*, TPlayState State) {
      if (!IsMainThread()) ++EventsOffMainThread;
      std::lock_guard lock(Lock);
      States.push_back(State);
    });
    Player.SetOnPosition([this](TObject*, int64_t PTS) {
      if (!IsMainThread()) ++EventsOffMainThread;
      std::lock_guard lock(Lock);
      Positions.push_back(PTS);
    });
    // The last two parameters are a screen size the handler may choose. They are left alone here,
    // so attaching the log asks for no resize.
    Player.SetOnFileOpen([this](TObject*, int64_t D, int32_t W, int32_t H, int32_t&, int32_t&) {
      if (!IsMainThread()) ++EventsOffMainThread;
      ++OpenEvents;
      std::lock_guard lock(Lock);
      Duration = D;
      Width = W;
      Height = H;
    });
    Player.SetOnOpenFailed([this](TObject*) { ++FailedEvents; });
  }
  // Searches the whole history, not the present state: once a state has been reported the answer
  // stays true, even if others followed it.
  bool HasState(TPlayState S) {
    std::lock_guard lock(Lock);
    return std::find(States.begin(), States.end(), S) != States.end();
  }
  // Returns a copy made under the lock, so a test can compare it while the player's threads go on
  // appending.
  std::vector<int> FrameNumbers() {
    std::lock_guard lock(Lock);
    return Frames;
  }
};

// Opens paused and checks three stages: what Open has set by the time it returns, what has arrived
// once the threads are idle, and what Stop clears.
TEST(FFPlayerTest, OpenPausedShowsTheFirstFrameOnceAndReportsTheFile) {
  TWatchdog watchdog;
  const QString file = MediaFixture(QStringLiteral("gray.mp4"));
  TEventLog log;  // outlives the player, whose threads write into it
  TFFPlayer player;
  log.Attach(player);
  player.SetVideoHook(true);
  TRecordingTarget target;
  ASSERT_TRUE(player.Open(file, &target, true)) << player.LastErrMsg().toStdString();
  EXPECT_EQ(player.PlayState(), psPause);
  EXPECT_TRUE(player.Paused());
  EXPECT_EQ(log.OpenEvents, 1);
  // Times are in microseconds: 50 frames at 25 per second last 2,000,000, and the container may
  // differ from that by up to a tenth of a second.
  EXPECT_NEAR(double(log.Duration), 2e6, 1e5);
  EXPECT_EQ(log.Width, 320);
  EXPECT_EQ(log.Height, 240);
  EXPECT_EQ(player.FrameWidth(), 320);
  EXPECT_EQ(player.FrameHeight(), 240);
  EXPECT_EQ(player.VideoFrameRate().num, 25);
  EXPECT_EQ(player.VideoFrameRate().den, 1);
  EXPECT_EQ(player.FileName(), file);
  EXPECT_EQ(player.Decoder()->FileName(), file);
  EXPECT_EQ(player.CurrentPTS(), 0);
  EXPECT_EQ(GrayFrameNumber(player.CurrentFrame()), 0);
  // Nothing more arrives while paused: the player's threads wait for a call.
  ASSERT_TRUE(WaitFor([&] { return player.Settled(); }));
  // Compared only after the player has settled. Without that wait a second frame could still be on
  // its way and "once" would prove nothing.
  EXPECT_EQ(log.FrameNumbers(), std::vector<int>{0});
  ASSERT_EQ(target.Frames().size(), 1u);
  EXPECT_EQ(GrayFrameNumber(target.Frames()[0]), 0);
  {
    // The block gives the lock back before Stop below. The mutex is not recursive, so a handler
    // run during Stop would otherwise wait for it forever.
    std::lock_guard lock(log.Lock);
    EXPECT_EQ(log.Positions, std::vector<int64_t>{0});
    ASSERT_FALSE(log.States.empty());
    EXPECT_EQ(log.States.back(), psPause);
  }
  EXPECT_EQ(log.EventsOffMainThread, 1);  // OnPosition from the display; the others inside Open
  player.Stop(true);
  // Stop takes away the state, the time and the picture but keeps the file name, which can still
  // be read afterwards.
  EXPECT_EQ(player.PlayState(), psStop);
  EXPECT_EQ(player.CurrentPTS(), AV_NOPTS_VALUE);
  EXPECT_TRUE(player.CurrentFrame().isNull());
  EXPECT_EQ(player.VideoState(), nullptr);
  EXPECT_EQ(player.FileName(), file);
}

TEST(FFPlayerTest, FilesThatCannotPlayFailWithOurMessageAndLeaveNothingRunning) {
  TWatchdog watchdog;
  const QString dir = MakeTestDir(QStringLiteral("bad"));
  ASSERT_TRUE(WriteTestFile(dir + "empty.mp4", QByteArray()));
  ASSERT_TRUE(WriteTestFile(dir + "text.mp4", QByteArray("this is no media file at all\n").repeated(50)));
  const QString gray = MediaFixture(QStringLiteral("gray.mp4"));
  // One picture 20000 wide and 16 high. That is 320,000 pixels, about four times a 320x240
  // picture, so it is the width and not the memory that stands out.
  const QString huge = MakeMediaFile(
      QStringLiteral("huge.mkv"),
      {"-f", "lavfi", "-i", "color=c=black:s=20000x16:r=1:d=1", "-c:v", "ffv1"});
  struct TCase {
    QString File;
    QString VideoFilters;
    QString AudioFilters;
  };
  // The first four cases fail because of the file. The last three use a file that plays well
  // elsewhere in these tests, so there the failure must come from the filter text.
  const std::vector<TCase> cases{
      {dir + "missing.mp4", "", ""}, {dir + "empty.mp4", "", ""},        {dir + "text.mp4", "", ""},
      {huge, "", ""},                {gray, "nosuchfilter=3", ""},       {gray, "", "volume=abc"},
      {gray, "scale=40000:40000", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File.toStdString() + " " + c.VideoFilters.toStdString() + c.AudioFilters.toStdString());
    TEventLog log;  // outlives the player, whose threads write into it
    TFFPlayer player;
    log.Attach(player);
    player.SetVideoFilters(c.VideoFilters);
    player.SetAudioFilters(c.AudioFilters);
    TRecordingTarget target;
    EXPECT_FALSE(player.Open(c.File, &target, false));
    // Read straight after Open with no wait: the failure event has to be raised before Open
    // returns, exactly once, and without an open event beside it.
    EXPECT_EQ(log.FailedEvents, 1);
    EXPECT_EQ(log.OpenEvents, 0);
    EXPECT_FALSE(player.LastErrMsg().isEmpty());
    EXPECT_EQ(player.PlayState(), psStop);
    EXPECT_EQ(player.CurrentPTS(), AV_NOPTS_VALUE);
    EXPECT_EQ(player.VideoState(), nullptr);
    EXPECT_TRUE(target.Frames().empty());
  }
}

// With no file open, the control calls must return without waiting for threads that were never
// started, and the getters must answer with zero, null or "no time".
TEST(FFPlayerTest, CallsWithNothingOpenAnswerNeutralValues) {
  TFFPlayer player;
  player.Pause();
  player.Resume();
  player.TogglePause();
  // The cast picks the integer overload of Seek, while 0.5 in the next call picks the floating
  // point one, so both are covered.
  player.Seek(int64_t(500000), TSeekFlags{}, true);
  player.Seek(0.5, TSeekFlags{sfFrame}, true);
  player.StepToNextFrame();
  player.SeekPreviousFrame();
  player.SeekAbort();
  player.RecreateScreen();
  // Both forms of Stop run one after the other, so stopping an already stopped player is covered
  // too.
  player.Stop(true);
  player.Stop(false);
  EXPECT_EQ(player.PlayState(), psStop);
  EXPECT_FALSE(player.Paused());
  EXPECT_FALSE(player.Seeking());
  EXPECT_EQ(player.CurrentPTS(), AV_NOPTS_VALUE);
  EXPECT_TRUE(player.CurrentFrame().isNull());
  EXPECT_EQ(player.GetBitmapPtr(), nullptr);
  EXPECT_EQ(player.GetRGBConverterDIB(), nullptr);
  EXPECT_EQ(player.FrameWidth(), 0);
  EXPECT_EQ(player.VideoFrameRate().num, 0);
  EXPECT_EQ(player.VideoState(), nullptr);
}

TEST(FFPlayerTest, SettingsKeepTheirRanges) {
  TFFPlayer player;
  EXPECT_EQ(player.ClassName(), QStringLiteral("TFFPlayer"));
  EXPECT_TRUE(player.AutoRotate());
  EXPECT_FALSE(player.AudioHook());
  EXPECT_EQ(player.AudioVolume(), 128);
  // The volume is held between 0 and 128: 300 reads back as 128 and -5 as 0.
  player.SetAudioVolume(300);
  EXPECT_EQ(player.AudioVolume(), 128);
  player.SetAudioVolume(-5);
  EXPECT_EQ(player.AudioVolume(), 0);
  // A depth of 16 reads back as 32, while 24 is kept. These are the two depths the parameterised
  // tests below run with.
  player.SetVideoHookBitsPixel(16);
  EXPECT_EQ(player.VideoHookBitsPixel(), 32);
  player.SetVideoHookBitsPixel(24);
  EXPECT_EQ(player.VideoHookBitsPixel(), 24);
  // An unknown driver name is not taken over; the getter must not echo it.
  player.SetVideoDriver(QStringLiteral("directx"));
  EXPECT_NE(player.VideoDriver(), QStringLiteral("directx"));
  // The setter stores the text as given. Filter text that cannot work is found at Open, as the
  // failing cases above show.
  player.SetVideoFilters(QStringLiteral("hflip"));
  EXPECT_EQ(player.VideoFilters(), QStringLiteral("hflip"));
}

// Every frame once, in order, off the main thread, in both depths; then the end.
class FFPlayerDepthTest : public ::testing::TestWithParam<int> {};

TEST_P(FFPlayerDepthTest, PlayingToTheEndHooksEveryFrameOnceInOrder) {
  TWatchdog watchdog;
  const QString file = MediaFixture(QStringLiteral("gray.mp4"));
  TEventLog log;  // outlives the player, whose threads write into it
  TFFPlayer player;
  log.Attach(player);
  player.SetVideoHook(true);
  // With dropping off, a slow machine makes the pictures late instead of skipping some, so the
  // exact list of 50 can be demanded even at four times the speed.
  player.Setframedrop(0);
  player.SetVideoHookBitsPixel(GetParam());
  player.SetPlaybackSpeed(4);  // the test need not take the file's own length
  TRecordingTarget target;
  ASSERT_TRUE(player.Open(file, &target, false)) << player.LastErrMsg().toStdString();
  EXPECT_EQ(player.PlayState(), psPlay);
  ASSERT_TRUE(WaitFor([&] { return player.PlayState() == psEnd; }));
  std::vector<int> expected(50);
  for (int i = 0; i < 50; ++i) expected[size_t(i)] = i;
  // FrameNumbers() takes the log's lock itself, so it must be called before the lock_guard below;
  // the other way round the test would block on its own mutex.
  EXPECT_EQ(log.FrameNumbers(), expected);
  EXPECT_EQ(log.HookOnMainThread, 0);
  std::lock_guard lock(log.Lock);
  // At 25 frames a second one frame lasts 40000 microseconds, so frame 49 has the time 1,960,000.
  // The times stay those of the file although it plays four times as fast.
  for (size_t i = 0; i < log.FramePTS.size(); ++i) EXPECT_EQ(log.FramePTS[i], int64_t(i) * 40000);
  for (QImage::Format f : log.Formats)
    EXPECT_EQ(f, GetParam() == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
  // The hook let every picture through, so the screen must have received the same 50.
  EXPECT_EQ(target.Frames().size(), 50u);
  EXPECT_TRUE(player.VideoState()->eof);
  EXPECT_EQ(player.DroppedFrames(), 0);
}

// Runs each test of the suite once per depth, and GetParam() gives the bits per pixel.
INSTANTIATE_TEST_SUITE_P(Depths, FFPlayerDepthTest, ::testing::Values(32, 24));

// Pictures scaled by the filters to widths the converter's vector loops do not divide: each stays
// within its own memory (a store past the last row once broke the heap).
TEST_P(FFPlayerDepthTest, FramesOfAnyWidthPlayToTheEnd) {
  TWatchdog watchdog;
  for (const int width : {120, 100, 36}) {
    TEventLog log;
    TFFPlayer player;
    log.Attach(player);
    player.SetVideoHook(true);
    player.Setframedrop(0);
    player.SetVideoHookBitsPixel(GetParam());
    player.SetPlaybackSpeed(4);
    // A height of -1 keeps the proportions: from 320x240 the widths 120, 100 and 36 give the
    // heights 90, 75 and 27.
    player.SetVideoFilters(QStringLiteral("scale=w=%1:h=-1").arg(width));
    ASSERT_TRUE(player.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, false));
    ASSERT_TRUE(WaitFor([&] { return player.PlayState() == psEnd; }));
    EXPECT_EQ(log.FrameNumbers().size(), 50u) << width;
    // The frame width reported is the one after the filters, not the file's 320.
    EXPECT_EQ(player.FrameWidth(), width);
  }
}

TEST(FFPlayerTest, TheHookDecidesWhatTheScreenShows) {
  TWatchdog watchdog;
  const QString file = MediaFixture(QStringLiteral("gray.mp4"));
  TFFPlayer player;
  player.SetVideoHook(true);
  player.SetPlaybackSpeed(4);
  // Odd frames stay off the screen; even frames are replaced by a smaller red picture.
  player.SetOnVideoHook([](TObject*, QImage& Image, int64_t, bool& Update) {
    const int n = GrayFrameNumber(Image);
    // For an odd frame the hook returns with the picture untouched, which is why frame 49 can
    // still be read as the current frame at the end.
    if (n % 2) {
      Update = false;
      return;
    }
    QImage red(160, 120, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    // The red pictures look alike, so the frame number travels with each as text and lets the test
    // tell which frames reached the screen.
    red.setText(QStringLiteral("n"), QString::number(n));
    // Assigning through the reference replaces the picture, and the new one may differ in size
    // from the frame.
    Image = red;
  });
  TRecordingTarget target;
  ASSERT_TRUE(player.Open(file, &target, false));
  ASSERT_TRUE(WaitFor([&] { return player.PlayState() == psEnd; }));
  const std::vector<QImage> shown = target.Frames();
  // Of the frames 0 to 49 the 25 even ones are shown, so the picture at position i carries the
  // number 2 * i; position 3 carries 6.
  ASSERT_EQ(shown.size(), 25u);
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].size(), QSize(160, 120));
    EXPECT_EQ(shown[i].pixelColor(80, 60), QColor(255, 0, 0));
    EXPECT_EQ(shown[i].text(QStringLiteral("n")), QString::number(2 * i));
  }
  // The current frame is the last one as the hook left it (frame 49: not shown, still current).
  EXPECT_EQ(GrayFrameNumber(player.CurrentFrame()), 49);
}

TEST(FFPlayerTest, EventsComeOnTheMainThreadOnlyWhenAsked) {
  TWatchdog watchdog;
  const QString file = MediaFixture(QStringLiteral("gray.mp4"));
  for (const bool mainThread : {false, true}) {
    SCOPED_TRACE(mainThread);
    TEventLog log;  // outlives the player, whose threads write into it
    TFFPlayer player;
    log.Attach(player);
    player.SetVideoHook(true);
    player.SetTriggerEventInMainThread(mainThread);
    player.SetPlaybackSpeed(8);
    ASSERT_TRUE(player.Open(file, nullptr, false));
    // Waits for the end event in the log, not for PlayState(): an event posted to the main thread
    // may be handled later than the state changes.
    ASSERT_TRUE(WaitFor([&] { return log.HasState(psEnd); }));
    EXPECT_EQ(log.HookOnMainThread, 0);  // hooks stay on the player's threads
    if (mainThread)
      EXPECT_EQ(log.EventsOffMainThread, 0);
    else
      EXPECT_GT(log.EventsOffMainThread, 0);
    std::lock_guard lock(log.Lock);
    // One position event per frame in both modes, so posting to the main thread must neither merge
    // nor lose any.
    EXPECT_EQ(log.Positions.size(), 50u);
  }
}

TEST(FFPlayerTest, OpenFromAWorkerPostsFileOpenToTheMainThread) {
  TWatchdog watchdog;
  const QString file = MediaFixture(QStringLiteral("gray.mp4"));
  TEventLog log;  // outlives the player, whose threads write into it
  TFFPlayer player;
  log.Attach(player);
  player.SetTriggerEventInMainThread(true);
  // A screen size chosen by the handler becomes a resize request.
  player.SetOnFileOpen([&](TObject*, int64_t, int32_t, int32_t, int32_t& W, int32_t& H) {
    EXPECT_TRUE(IsMainThread());
    ++log.OpenEvents;
    W = 640;
    H = 480;
  });
  TRecordingTarget target;
  // A plain bool is enough, because join() makes the worker's write visible before the test reads
  // it.
  bool opened = false;
  std::thread worker([&] { opened = player.Open(file, &target, true); });
  // The main thread is blocked here and handles no events, so Open must not wait for the main
  // thread, or both would hang.
  worker.join();
  EXPECT_TRUE(opened);
  // Still zero: the event has been posted, but the main thread has had no chance to handle it
  // before WaitFor below.
  EXPECT_EQ(log.OpenEvents, 0);
  ASSERT_TRUE(WaitFor([&] { return log.OpenEvents == 1; }));
  EXPECT_EQ(target.Resize(), QSize(640, 480));
}

TEST(FFPlayerTest, ATruncatedFilePlaysWhatIsThereThenEnds) {
  TWatchdog watchdog;
  // Matroska keeps its track headers ahead of the data, so the first half of the file can still be
  // opened. An MP4 with its index at the end could not.
  const QString source = MediaFixture(QStringLiteral("gray.mkv"));
  QFile in(source);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray all = in.readAll();
  const QString cut = MakeTestDir(QStringLiteral("cut")) + "cut.mkv";
  ASSERT_TRUE(WriteTestFile(cut, all.left(all.size() / 2)));
  TEventLog log;  // outlives the player, whose threads write into it
  TFFPlayer player;
  log.Attach(player);
  player.SetVideoHook(true);
  player.SetPlaybackSpeed(4);
  ASSERT_TRUE(player.Open(cut, nullptr, false));
  ASSERT_TRUE(WaitFor([&] { return player.PlayState() == psEnd; }));
  const std::vector<int> frames = log.FrameNumbers();
  // How many frames fit into half the bytes depends on the encoder, so the count has loose bounds.
  // What must hold is that the frames start at 0 and have no gap.
  ASSERT_GT(frames.size(), 5u);
  EXPECT_LT(frames.size(), 50u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], int(i));
}

TEST(FFPlayerTest, SoundOnlyAndPictureOnlyFilesPlay) {
  TWatchdog watchdog;
  {
    // No video stream: sound only, no video hook, no frame size.
    std::atomic<int> blocks{0};
    TEventLog log;  // outlives the player, whose threads write into it
    TFFPlayer player;
    log.Attach(player);
    player.SetVideoHook(true);
    auto sink = std::make_shared<TTestSinkState>();
    player.SetAudioOutputFactory(TestSinkFactory(sink));
    player.SetAudioHook(true);
    player.SetOnAudioHook([&](TObject*, int64_t, int16_t*, int32_t, int32_t, int32_t) { ++blocks; });
    ASSERT_TRUE(player.Open(MediaFixture(QStringLiteral("audio.m4a")), nullptr, false));
    EXPECT_EQ(player.FrameWidth(), 0);
    EXPECT_EQ(player.VideoFrameRate().num, 0);
    // The test plays the part of the sound card: each poll takes one block, and the sound moves on
    // as blocks are taken. Without the Pull the end would not come.
    EXPECT_TRUE(WaitFor([&] {
      sink->Pull(sink->BlockBytes());
      return player.PlayState() == psEnd;
    }));
    EXPECT_GT(blocks, 50);
    EXPECT_TRUE(log.FrameNumbers().empty());
  }
  {
    // No audio stream (DisableAudio): the picture runs on the external clock.
    TEventLog log;  // outlives the player, whose threads write into it
    TFFPlayer player;
    log.Attach(player);
    player.SetVideoHook(true);
    player.SetDisableAudio(true);
    player.SetPlaybackSpeed(4);
    ASSERT_TRUE(player.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, false));
    // An index of -1 means that no sound stream is in use.
    EXPECT_EQ(player.AudioStreamIndex(), -1);
    ASSERT_TRUE(WaitFor([&] { return player.PlayState() == psEnd; }));
    EXPECT_EQ(log.FrameNumbers().size(), 50u);
  }
}

TEST(FFPlayerTest, ASoundDeviceThatCannotOpenLeavesThePictureSilent) {
  TWatchdog watchdog;
  class TBrokenDevice : public TFFAudioOutput {
  public:
    // Reports the failure both ways the interface offers, by text and by result. The other methods
    // are empty because no device was ever opened.
    bool Open(const TFFAudioSpec&, TFFAudioCallback, TFFAudioSpec&, QString& Error) override {
      Error = QStringLiteral("no device");
      return false;
    }
    void SetPaused(bool) override {}
    void Close() override {}
    int32_t LatencyBytes() const override { return 0; }
  };
  TEventLog log;  // outlives the player, whose threads write into it
  TFFPlayer player;
  log.Attach(player);
  player.SetVideoHook(true);
  player.SetPlaybackSpeed(4);
  player.SetAudioOutputFactory([] { return std::make_unique<TBrokenDevice>(); });
  // Open still succeeds: a missing device costs only the sound, whereas a bad sound filter, as in
  // the failing cases above, makes Open fail.
  ASSERT_TRUE(player.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, false));
  EXPECT_EQ(player.AudioStreamIndex(), -1);
  ASSERT_TRUE(WaitFor([&] { return player.PlayState() == psEnd; }));
  EXPECT_EQ(log.FrameNumbers().size(), 50u);
}

}  // namespace
