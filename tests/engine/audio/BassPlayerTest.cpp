// The audio player over the engine with a device the test pulls from: its state table, the play
// window and its edge cases, the volume step, measuring files, and the callbacks that outlive a
// stream or the player.
#include "engine/audio/BassPlayer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <latch>
#include <thread>

#include "engine/timeline/VolumeEnvelope.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "platform/media/AudioTestSupport.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"

namespace {

// The engine's default device becomes a device the test pulls from.
struct TPulledDevice {
  std::shared_ptr<TTestSinkState> Sink = std::make_shared<TTestSinkState>();
  TPulledDevice() {
    AudioEngine().SetMixFormat(48000, 2, 1024);
    AudioEngine().SetOutputFactory([Sink = Sink](int32_t) { return std::make_unique<TTestSink>(Sink); });
  }
  ~TPulledDevice() { AudioEngine().SetOutputFactory(nullptr); }
  void Pull(int Blocks = 1) {
    for (int i = 0; i < Blocks; ++i) {
      AudioEngine().WaitBuffered(60);
      Sink->Pull(1024 * 4);
    }
  }
};

// 48 kHz stereo, 3 s, frames carrying their index.
QString Wav3s() { return IndexWav(QStringLiteral("bp48k.wav"), 48000, 2, 48000 * 3); }
QString WavShort() { return IndexWav(QStringLiteral("bp48k-short.wav"), 48000, 2, 4800); }

struct TPlayerRun : TPulledDevice {
  TBassPlayer Player;
  std::atomic<int> Pauses{0};
  std::atomic<int> Ends{0};
  TPlayerRun() {
    EXPECT_TRUE(Player.Init(0));
    Player.SetOnPause([this](TObject*) { ++Pauses; });
    Player.SetOnEndPlaying([this](TObject*) { ++Ends; });
  }
};

}  // namespace

TEST(BassPlayer, StateTable) {
  TWatchdog watchdog;
  TPlayerRun run;
  TBassPlayer& p = run.Player;
  EXPECT_EQ(p.Mode(), bsmClose);
  EXPECT_FALSE(p.Play());
  EXPECT_FALSE(p.Pause());
  EXPECT_FALSE(p.Stop());
  EXPECT_FALSE(p.Close());
  EXPECT_EQ(run.Pauses.load(), 0);

  p.SetFileName(Wav3s());
  ASSERT_NE(p.Open(), 0u);
  EXPECT_EQ(p.Mode(), bsmOpen);
  EXPECT_EQ(p.Length(), 3000);
  EXPECT_TRUE(p.Play());
  EXPECT_EQ(p.Mode(), bsmPlay);
  run.Pull(10);
  EXPECT_EQ(p.Position(), Round(10 * 1024 / 48.0));
  EXPECT_TRUE(p.Pause());
  EXPECT_EQ(p.Mode(), bsmPause);
  EXPECT_EQ(run.Pauses.load(), 1);
  EXPECT_TRUE(p.Play());
  EXPECT_TRUE(p.Stop());
  EXPECT_EQ(p.Mode(), bsmPause);
  EXPECT_EQ(p.Position(), 0);
  EXPECT_EQ(run.Pauses.load(), 2);
  const uint32_t first = p.StreamHandle();
  ASSERT_NE(p.Open(), 0u);  // an open player closes first
  EXPECT_NE(p.StreamHandle(), first);
  EXPECT_EQ(run.Pauses.load(), 3);
  EXPECT_TRUE(p.Close());
  EXPECT_EQ(p.Mode(), bsmClose);
  EXPECT_EQ(p.StreamHandle(), 0u);
  EXPECT_EQ(p.Length(), 0);
  EXPECT_EQ(p.Position(), 0);

  // The end of the file closes the player and then raises OnEndPlaying on the sync thread.
  p.SetFileName(WavShort());
  std::atomic<bool> onOtherThread{false};
  const std::thread::id self = std::this_thread::get_id();
  p.SetOnEndPlaying([&](TObject* Sender) {
    EXPECT_EQ(Sender, &p);
    EXPECT_EQ(p.Mode(), bsmClose);
    onOtherThread = std::this_thread::get_id() != self;
    ++run.Ends;
  });
  ASSERT_NE(p.Open(), 0u);
  ASSERT_TRUE(p.Play());
  for (int i = 0; i < 10 && run.Ends == 0; ++i) {
    run.Pull();
    WaitFor([&] { return run.Ends > 0; }, 0.02);
  }
  ASSERT_TRUE(WaitFor([&] { return run.Ends == 1; }));
  EXPECT_TRUE(onOtherThread);
  EXPECT_EQ(p.Mode(), bsmClose);
}

TEST(BassPlayer, WindowAndEdgeCases) {
  TWatchdog watchdog;
  TPlayerRun run;
  TBassPlayer& p = run.Player;
  p.SetFileName(Wav3s());
  struct TFadeCase {
    int64_t Min, Max, In, Out, WantIn, WantOut;
    bool Sync2;
  };
  const TFadeCase fades[] = {
      {0, 4000, 3000, 3000, 2000, 2000, false},  // Max beyond the length: no window sync
      {0, 0, 500, 700, 0, 0, false},             // no window end: no fades
      {500, 1000, 300, 300, 250, 250, true},
      {0, 2000, 100, 200, 100, 200, true},
  };
  for (const TFadeCase& c : fades) {
    p.SetMinPosition(c.Min);
    p.SetMaxPosition(c.Max);
    p.SetFaderIn(c.In);
    p.SetFaderOut(c.Out);
    ASSERT_NE(p.Open(), 0u);
    EXPECT_EQ(p.FaderIn(), c.WantIn) << c.Max;
    EXPECT_EQ(p.FaderOut(), c.WantOut) << c.Max;
    EXPECT_EQ(p.PlaySync2() != 0, c.Sync2) << c.Max;
    EXPECT_NE(p.PlaySync1(), 0u);
    EXPECT_TRUE(p.Close());
    EXPECT_EQ(p.MaxPosition(), 0);  // Close clears the window
    EXPECT_EQ(p.MinPosition(), 0);
  }
  p.SetFaderIn(0);
  p.SetFaderOut(0);

  ASSERT_NE(p.Open(), 0u);
  const std::pair<int64_t, int64_t> positions[] = {{-5, 0}, {1234, 1234}, {999999, 3000}, {2999, 2999}};
  for (const auto& [set, got] : positions) {
    p.SetPosition(set);
    EXPECT_EQ(p.Position(), got) << set;
  }

  // Volume: stored level, mute, values past the ends.
  p.SetVolume(150);
  EXPECT_EQ(p.Volume(), 150);
  float attribute = 0;
  AudioEngine().GetAttribute(p.StreamHandle(), TAudioAttribute::Volume, attribute);
  EXPECT_FLOAT_EQ(attribute, 1.5f);
  p.SetVolume(-10);
  AudioEngine().GetAttribute(p.StreamHandle(), TAudioAttribute::Volume, attribute);
  EXPECT_EQ(attribute, 0.0f);
  p.SetVolume(80);
  p.SetMute(true);
  EXPECT_EQ(p.Volume(), 80);
  AudioEngine().GetAttribute(p.StreamHandle(), TAudioAttribute::Volume, attribute);
  EXPECT_EQ(attribute, 0.0f);
  p.SetVolume(50);
  AudioEngine().GetAttribute(p.StreamHandle(), TAudioAttribute::Volume, attribute);
  EXPECT_EQ(attribute, 0.0f);
  p.SetMute(false);
  EXPECT_EQ(p.Volume(), 50);
  AudioEngine().GetAttribute(p.StreamHandle(), TAudioAttribute::Volume, attribute);
  EXPECT_FLOAT_EQ(attribute, 0.5f);

  // A player closed by its end opens again when a position is set.
  p.Close();
  p.SetPosition(0);
  EXPECT_EQ(p.Mode(), bsmClose);
  p.SetPosition(700);
  EXPECT_EQ(p.Mode(), bsmOpen);
  EXPECT_EQ(p.Position(), 700);
  EXPECT_EQ(p.MaxPosition(), 0);

  // Without the library: every operation that needs it raises; Close and Lock do not.
  EXPECT_TRUE(p.FreeBass());
  EXPECT_FALSE(p.IsBassLoaded());
  EXPECT_EQ(p.ErrorCode(), -17);
  EXPECT_FALSE(p.Close());
  p.Lock();
  p.UnLock();
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { p.Open(); }, [&] { p.Play(); }, [&] { p.Position(); }, [&] { p.Length(); },
           [&] { p.SetVolume(3); }, [&] { p.ClearParams(); }}) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Не найден компонент для воспроизведения аудио."));
    }
  }
  EXPECT_TRUE(p.ReInit());
  EXPECT_TRUE(p.IsBassLoaded());
  EXPECT_EQ(p.ErrorCode(), 0);
  TBassPlayer fresh;
  EXPECT_EQ(fresh.ErrorCode(), -17);
}

TEST(BassPlayer, VolumeStep) {
  TWatchdog watchdog;
  TPlayerRun run;
  TBassPlayer& p = run.Player;
  p.SetFileName(Wav3s());
  p.Lock();  // the timer's steps stay out of the way
  TVolumeMapControl main, track;
  main.AddPoint({0, 100}, false);
  main.AddPoint({10000, 0}, false);
  track.AddPoint({0, 100}, false);
  track.AddPoint({2000, 50}, false);
  struct TCase {
    int64_t Min, Max, In, Out;
    bool Main, Event, Track;
    int32_t MaxVolume;
    int64_t Position;
    int32_t Want;
  };
  const TCase cases[] = {
      {0, 2000, 1000, 0, false, false, false, 100, 250, 25},     // fade in
      {0, 2000, 0, 1000, false, false, false, 100, 1500, 50},    // fade out
      {0, 2000, 0, 1000, false, false, false, 100, 0, 100},      // fade in 0 at MinPosition
      {0, 2000, 1500, 1500, false, false, false, 100, 500, 50},  // fades halved by Open to 1000 each
      {0, 2000, 1000, 1000, false, false, false, 100, 1000, 100},  // where they meet: neither
      {0, 0, 0, 0, true, true, false, 100, 100, 75},             // main envelope at project 2500
      {0, 0, 0, 0, true, false, false, 100, 100, 100},           // main envelope without its event
      {0, 0, 0, 0, false, false, true, 100, 1000, 75},           // track envelope at the file position
      {0, 0, 0, 0, true, true, true, 100, 1000, 56},             // 75 x 75 / 100 = 56.25
      {0, 0, 0, 0, false, false, true, 50, 1000, 38},            // 37.5 to the even 38
      {0, 0, 0, 0, false, false, false, 70, 1000, 70},           // steady level: MaxVolume
  };
  int n = 0;
  for (const TCase& c : cases) {
    p.Close();  // a window set while a stream is open is lost by the next Open
    p.SetMinPosition(c.Min);
    p.SetMaxPosition(c.Max);
    p.SetFaderIn(c.In);
    p.SetFaderOut(c.Out);
    p.SetMaxVolume(c.MaxVolume);
    p.SetVolumeMapControlMain(c.Main ? &main : nullptr);
    p.SetVolumeMapControlTrack(c.Track ? &track : nullptr);
    p.SetOnGetTotalTimeEvent(c.Event ? TOnGetTotalTimeEvent([](TObject*, int64_t& T) { T = 2500; }) : nullptr);
    p.UnLock();
    ASSERT_NE(p.Open(), 0u);
    p.Lock();
    p.SetVolume(100);
    p.SetPosition(c.Position);
    p.UnLock();
    p.VolumeStep();
    p.Lock();
    EXPECT_EQ(p.Volume(), c.Want) << "case " << n;
    ++n;
  }
  p.UnLock();
}

TEST(BassPlayer, MeasuresFiles) {
  TWatchdog watchdog;
  TPlayerRun run;
  const QStringList codecs[] = {{"m.wav", "pcm_s16le"}, {"m.flac", "flac"}, {"m.mp3", "libmp3lame"},
                                {"m.m4a", "aac"},       {"m.opus", "libopus"}};
  QStringList files;
  for (const QStringList& c : codecs)
    files << MakeMediaFile(c[0], {"-f", "lavfi", "-i", "sine=f=440:r=48000:d=1", "-c:a", c[1]});
  files << MediaFixture(QStringLiteral("gray.mp4"));
  const int64_t lengths[] = {1000, 1000, 1000, 1000, 1000, 2000};
  for (int i = 0; i < files.size(); ++i) {
    TBassPlayer& p = run.Player;
    p.Close();
    p.SetFaderIn(0);
    p.SetFaderOut(0);
    p.SetMinPosition(0);
    p.SetMaxPosition(0);
    p.SetVolume(100);
    p.SetFileName(files[i]);
    EXPECT_NE(p.Open(), 0u) << files[i].toStdString();
    EXPECT_NEAR(double(p.Length()), double(lengths[i]), 60.0) << files[i].toStdString();
    EXPECT_TRUE(p.Close());
  }
  // Bad input leaves the player closed.
  run.Player.SetFileName(QStringLiteral("/nonexistent/file.mp3"));
  EXPECT_EQ(run.Player.Open(), 0u);
  EXPECT_EQ(run.Player.Mode(), bsmClose);
  EXPECT_EQ(run.Player.ErrorCode(), int32_t(TAudioError::File));
  run.Player.SetFileName(MediaFixture(QStringLiteral("red.mp4")));
  EXPECT_EQ(run.Player.Open(), 0u);
  EXPECT_EQ(run.Player.ErrorCode(), int32_t(TAudioError::Format));
}

// A player destroyed while its end handler runs waits for the handler before it frees itself.
TEST(BassPlayer, DestroyedWhileItsEndHandlerRuns) {
  TWatchdog watchdog;
  TPulledDevice device;
  auto p = std::make_unique<TBassPlayer>();
  ASSERT_TRUE(p->Init(0));
  p->SetFileName(WavShort());
  std::latch entered(1);
  std::atomic<bool> handlerDone{false};
  p->SetOnEndPlaying([&](TObject* Sender) {
    entered.count_down();
    // The handler ends once the destructor has begun, and waits for it; the player is still whole.
    const auto* Player = static_cast<TBassPlayer*>(Sender);
    EXPECT_TRUE(WaitFor([&] { return Player->Detached(); }));
    EXPECT_EQ(Player->Mode(), bsmClose);
    handlerDone = true;
  });
  ASSERT_NE(p->Open(), 0u);
  ASSERT_TRUE(p->Play());
  for (int i = 0; i < 6; ++i) device.Pull();
  entered.wait();
  p.reset();
  EXPECT_TRUE(handlerDone);
}

// An end sync still on its way when the player is closed and opens the next stream does nothing.
TEST(BassPlayer, LateSyncLeavesTheNextStreamAlone) {
  TWatchdog watchdog;
  TPlayerRun run;
  TBassPlayer& p = run.Player;
  // A stream of another context holds the sync thread on a latch.
  TAudioEngine& e = AudioEngine();
  const uint32_t context = e.CreateContext();
  ASSERT_TRUE(e.Init(context, -1));
  const uint32_t blocker = e.StreamCreateFile(context, Wav3s());
  std::latch held(1), release(1);
  e.SetSync(blocker, TAudioSyncKind::Position, 100 * 4, [&](uint32_t, uint32_t, void*) {
    held.count_down();
    release.wait();
  }, nullptr);
  e.SetAttribute(blocker, TAudioAttribute::Volume, 0);
  ASSERT_TRUE(e.Play(blocker));
  p.SetFileName(WavShort());
  ASSERT_NE(p.Open(), 0u);
  ASSERT_TRUE(p.Play());
  for (int i = 0; i < 6; ++i) run.Pull();  // the end of the short file is queued behind the blocker
  held.wait();
  p.Close();
  p.SetFileName(Wav3s());
  ASSERT_NE(p.Open(), 0u);
  ASSERT_TRUE(p.Play());
  const uint32_t stream = p.StreamHandle();
  release.count_down();
  run.Pull(2);
  // The late end and what it posted have run.
  ASSERT_TRUE(WaitFor([&] { return !e.SyncsPending(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(p.Mode(), bsmPlay);
  EXPECT_EQ(p.StreamHandle(), stream);
  EXPECT_EQ(run.Ends.load(), 0);
  e.DestroyContext(context);
}
