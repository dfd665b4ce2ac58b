// The audio engine through a device the test pulls from: exact positions, mixing, tempo and pitch,
// syncs on the engine's thread, contexts, device 0 and SDL's dummy device, bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/media/AudioEngine.h"
#include "platform/media/AudioTestSupport.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"

namespace {

// A context of the engine bound to a pulled device at Rate and Channels.
struct TEngineRun {
  std::shared_ptr<TTestSinkState> Sink = std::make_shared<TTestSinkState>();
  TAudioEngine& E = AudioEngine();
  uint32_t Context = 0;
  int32_t Channels;

  explicit TEngineRun(int32_t Rate = 48000, int32_t Channels_ = 2, int32_t Device = -1) : Channels(Channels_) {
    E.SetMixFormat(Rate, Channels, 1024);
    E.SetOutputFactory([Sink = Sink](int32_t) { return std::make_unique<TTestSink>(Sink); });
    Context = E.CreateContext();
    EXPECT_TRUE(E.Init(Context, Device));
  }
  ~TEngineRun() {
    E.DestroyContext(Context);
    E.SetOutputFactory(nullptr);
    E.SetTimeSource(nullptr);
    E.SetMixFormat(48000, 2, 1024);
  }
  // Pulls Frames frames once every playing stream has a block buffered.
  std::vector<int16_t> Pull(int32_t Frames) {
    EXPECT_TRUE(E.WaitBuffered(60));
    return Sink->Pull(Frames * Channels * 2);
  }
  uint32_t Open(const QString& File) {
    const uint32_t h = E.StreamCreateFile(Context, File);
    EXPECT_NE(h, 0u) << File.toStdString();
    return h;
  }
};

// Constant levels (fractions of full scale), 48 kHz, 1 s.
QString LevelFile(const QString& Name, const QString& Expr, int Channels = 2) {
  return MakeMediaFile(Name, {"-f", "lavfi", "-i", QStringLiteral("aevalsrc=%1:s=48000:d=1").arg(Expr), "-ac",
                              QString::number(Channels), "-c:a", "pcm_s16le"});
}

QString SineFile48(const QString& Name, int Hz, double Seconds) {
  return MakeMediaFile(Name, {"-f", "lavfi", "-i",
                              QStringLiteral("aevalsrc=0.5*sin(2*PI*%1*t)|0.5*sin(2*PI*%1*t):s=48000:d=%2")
                                  .arg(Hz)
                                  .arg(Seconds),
                              "-c:a", "pcm_s16le"});
}

// The frequency of channel 0 of interleaved stereo, from its rising zero crossings.
double Frequency(const std::vector<int16_t>& S, int32_t Rate) {
  int64_t first = -1, last = -1, count = 0;
  for (size_t i = 2; i < S.size(); i += 2)
    if (S[i - 2] < 0 && S[i] >= 0) {
      if (first < 0) first = int64_t(i / 2);
      last = int64_t(i / 2);
      ++count;
    }
  return count > 1 ? double(count - 1) * Rate / double(last - first) : 0;
}

}  // namespace

TEST(AudioEngine, PositionsAreExactAcrossPauseResumeAndStop) {
  TWatchdog watchdog;
  TEngineRun run;
  const QString wav = IndexWav(QStringLiteral("eng48k.wav"), 48000, 2, 48000 * 3);
  for (int64_t p : {int64_t(0), int64_t(12345), int64_t(100000)}) {
    const uint32_t h = run.Open(wav);
    EXPECT_EQ(run.E.GetLength(h), 48000 * 3 * 4);
    ASSERT_TRUE(run.E.SetPosition(h, p * 4));
    EXPECT_EQ(run.E.GetPosition(h), p * 4);
    ASSERT_TRUE(run.E.Play(h));
    int64_t pulled = 0;
    auto expectRun = [&](int32_t Frames) {
      const std::vector<int16_t> s = run.Pull(Frames);
      ASSERT_EQ(s.size(), size_t(Frames) * 2);
      for (int32_t k = 0; k < Frames; ++k)
        ASSERT_EQ(FrameIndexOf(&s[size_t(k) * 2]), p + pulled + k) << "start " << p << " frame " << k;
      pulled += Frames;
      EXPECT_EQ(run.E.GetPosition(h), (p + pulled) * 4);
    };
    auto expectSilence = [&] {
      const std::vector<int16_t> s = run.Pull(1024);
      EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; }));
      EXPECT_EQ(run.E.GetPosition(h), (p + pulled) * 4);
    };
    expectRun(1024);
    expectRun(700);
    ASSERT_TRUE(run.E.Pause(h));
    expectSilence();
    ASSERT_TRUE(run.E.Play(h));
    expectRun(1024);
    ASSERT_TRUE(run.E.Stop(h));
    expectSilence();
    ASSERT_TRUE(run.E.Play(h));
    expectRun(1024);
    expectRun(1024);
    EXPECT_TRUE(run.E.StreamFree(h));
    EXPECT_FALSE(run.E.StreamFree(h));
    EXPECT_EQ(TAudioEngine::LastError(), TAudioError::Handle);
  }
}

TEST(AudioEngine, OtherRatesAndConversions) {
  TWatchdog watchdog;
  TEngineRun run;
  const QString wav44 = IndexWav(QStringLiteral("eng44k.wav"), 44100, 2, 44100 * 2);
  const uint32_t h = run.Open(wav44);
  EXPECT_EQ(run.E.GetLength(h), 44100 * 2 * 4);
  ASSERT_TRUE(run.E.Play(h));
  int64_t mixed = 0;
  for (int i = 0; i < 20; ++i) {
    run.Pull(1024);
    mixed += 1024;
    const double expected = double(mixed) * 44100 / 48000;
    EXPECT_NEAR(double(run.E.GetPosition(h) / 4), expected, 1.0) << mixed;
  }
  run.E.StreamFree(h);

  // Milliseconds and bytes at the stream's own rate.
  for (int rate : {8000, 11025, 22050, 44100, 48000, 96000}) {
    const QString f = MakeMediaFile(QStringLiteral("rate%1.wav").arg(rate),
                                    {"-f", "lavfi", "-i", QStringLiteral("anullsrc=r=%1:cl=mono").arg(rate), "-t",
                                     "0.5", "-c:a", "pcm_s16le"});
    const uint32_t s = run.Open(f);
    for (double sec : {0.0, 0.001, 0.3, 0.4999}) {
      const int64_t bytes = run.E.SecondsToBytes(s, sec);
      EXPECT_EQ(bytes, int64_t(std::floor(sec * rate + 1e-7)) * 2) << rate << " " << sec;
      EXPECT_NEAR(run.E.BytesToSeconds(s, bytes), sec, 1.0 / rate) << rate;
    }
    run.E.StreamFree(s);
  }
}

TEST(AudioEngine, MixesSumsAndClips) {
  TWatchdog watchdog;
  struct TCase {
    const char* A;
    float VolA;
    const char* B;  // nullptr: one stream
    float VolB;
    int ChannelsB;
    int16_t Left, Right;
  };
  const TCase cases[] = {
      {"0.25|-0.25", 1.0f, "0.25|0.25", 0.5f, 2, 8192 + 4096, -8192 + 4096},  // summed at their volumes
      {"0.75|-0.75", 1.0f, "0.75|-0.75", 1.0f, 2, 32767, -32768},              // clipped, not wrapped
      {"0.25|0.125", 1.5f, nullptr, 0, 2, 12288, 6144},                        // amplified
      {"0.25|0.25", 0.0f, "0.25", 1.0f, 1, 8192, 8192},                        // mono at unit gain
  };
  TEngineRun run;
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(n);
    const uint32_t a = run.Open(LevelFile(QStringLiteral("lvA%1.wav").arg(n), QString::fromLatin1(c.A)));
    ASSERT_TRUE(run.E.SetAttribute(a, TAudioAttribute::Volume, c.VolA));
    ASSERT_TRUE(run.E.Play(a));
    uint32_t b = 0;
    if (c.B) {
      b = run.Open(LevelFile(QStringLiteral("lvB%1.wav").arg(n), QString::fromLatin1(c.B), c.ChannelsB));
      ASSERT_TRUE(run.E.SetAttribute(b, TAudioAttribute::Volume, c.VolB));
      ASSERT_TRUE(run.E.Play(b));
    }
    const std::vector<int16_t> s = run.Pull(1024);
    EXPECT_EQ(s[200], c.Left);
    EXPECT_EQ(s[201], c.Right);
    run.E.StreamFree(a);
    if (b) run.E.StreamFree(b);
    ++n;
  }
}

TEST(AudioEngine, TempoAndPitch) {
  TWatchdog watchdog;
  TEngineRun run;
  const QString sine = SineFile48(QStringLiteral("eng1k.wav"), 1000, 2);
  struct TCase {
    float Tempo, Pitch;
    double Hz;
    double Frames;
  };
  for (const TCase& c : {TCase{1.25f, 0, 1000, 96000 / 1.25}, TCase{1.0f, 12, 2000, 96000}}) {
    const uint32_t h = run.Open(sine);
    ASSERT_TRUE(run.E.SetAttribute(h, TAudioAttribute::Tempo, c.Tempo));
    ASSERT_TRUE(run.E.SetAttribute(h, TAudioAttribute::Pitch, c.Pitch));
    std::atomic<bool> ended{false};
    ASSERT_NE(run.E.SetSync(h, TAudioSyncKind::End, 0, [&](uint32_t, uint32_t, void*) { ended = true; }, nullptr),
              0u);
    ASSERT_TRUE(run.E.Play(h));
    std::vector<int16_t> all;
    int64_t frames = 0;
    while (!ended && frames < 200000) {
      const std::vector<int16_t> s = run.Pull(1024);
      all.insert(all.end(), s.begin(), s.end());
      frames += 1024;
      if (frames == 40960) {
        // The position counts source frames: tempo times what was heard, less what is in the tempo
        // changer's own buffer.
        EXPECT_NEAR(double(run.E.GetPosition(h) / 4), 40960.0 * c.Tempo, 6000.0);
      }
      WaitFor([&] { return ended.load() || run.Sink->Open; }, 1);
    }
    WaitFor([&] { return ended.load(); });
    EXPECT_TRUE(ended);
    // The sound's own length: the last pulled block holds its end.
    int64_t last = int64_t(all.size() / 2) - 1;
    while (last > 0 && all[size_t(last) * 2] == 0 && all[size_t(last) * 2 + 1] == 0) --last;
    EXPECT_NEAR(double(last + 1), c.Frames, 1024 + 2048) << c.Tempo;
    std::vector<int16_t> middle(all.begin() + 2 * 8192, all.begin() + 2 * 40960);
    EXPECT_NEAR(Frequency(middle, 48000), c.Hz, c.Hz * 0.01);
    run.E.StreamFree(h);
  }
}

TEST(AudioEngine, SyncsRunOnTheSyncThread) {
  TWatchdog watchdog;
  TEngineRun run;
  const QString wav = IndexWav(QStringLiteral("eng48k-short.wav"), 48000, 2, 10000);
  const uint32_t h = run.Open(wav);
  std::mutex lock;
  std::vector<std::string> fired;
  std::atomic<int> ends{0};
  std::thread::id endThread;
  const std::thread::id self = std::this_thread::get_id();
  auto note = [&](const char* What) {
    return [&, What](uint32_t, uint32_t Stream, void* User) {
      std::lock_guard l(lock);
      EXPECT_EQ(Stream, h);
      EXPECT_EQ(User, &run);
      fired.emplace_back(What);
    };
  };
  run.E.SetSync(h, TAudioSyncKind::Position, 3000 * 4, note("pos3000"), &run);
  run.E.SetSync(h, TAudioSyncKind::Position, 6000 * 4, note("pos6000"), &run);
  const uint32_t removed = run.E.SetSync(h, TAudioSyncKind::Position, 2000 * 4, note("removed"), &run);
  run.E.SetSync(h, TAudioSyncKind::End, 0,
                [&](uint32_t, uint32_t, void*) {
                  {
                    std::lock_guard l(lock);
                    endThread = std::this_thread::get_id();
                    fired.emplace_back("end");
                  }
                  ++ends;
                },
                &run);
  EXPECT_TRUE(run.E.RemoveSync(h, removed));
  EXPECT_FALSE(run.E.RemoveSync(h, removed));
  ASSERT_TRUE(run.E.Play(h));
  // Blocks of 500 frames, each with its sound buffered: positions move by exactly that much.
  for (int i = 0; i < 7; ++i) run.Pull(500);  // crosses 3000 in the seventh
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard l(lock);
    return fired.size() == 1;
  }));
  // A seek past a position sync does not fire it.
  run.E.SetPosition(h, 7000 * 4);
  for (int i = 0; i < 5; ++i) run.Pull(500);
  EXPECT_EQ(run.E.GetPosition(h), 9500 * 4);
  ASSERT_TRUE(WaitFor([&] { return !run.E.SyncsPending(); }));  // every sync of the frames pulled has run
  EXPECT_EQ(ends.load(), 0);
  run.Pull(500);  // the last frame (9999) is pulled here
  ASSERT_TRUE(WaitFor([&] { return ends.load() == 1; }));
  run.Pull(1024);
  run.Pull(1024);
  ASSERT_TRUE(WaitFor([&] { return !run.E.SyncsPending(); }));
  std::lock_guard l(lock);
  EXPECT_EQ(fired, (std::vector<std::string>{"pos3000", "end"}));
  EXPECT_EQ(ends.load(), 1);
  EXPECT_NE(endThread, self);
  EXPECT_EQ(run.E.GetPosition(h), 10000 * 4);
}

// A cut stops the sound at its frame even while the sync thread is held up; a seek past it plays on.
TEST(AudioEngine, CutStopsTheSoundAtItsFrame) {
  TWatchdog watchdog;
  TEngineRun run;
  const QString wav = IndexWav(QStringLiteral("eng48k-short.wav"), 48000, 2, 10000);
  const uint32_t h = run.Open(wav);
  std::latch entered(1), release(1);
  std::atomic<int> cuts{0};
  // The callback of an earlier position keeps the sync thread busy until the test lets it go.
  run.E.SetSync(h, TAudioSyncKind::Position, 1000 * 4,
                [&](uint32_t, uint32_t, void*) {
                  entered.count_down();
                  release.wait();
                },
                nullptr);
  run.E.SetSync(h, TAudioSyncKind::Cut, 3000 * 4, [&](uint32_t, uint32_t, void*) { ++cuts; }, nullptr);
  ASSERT_TRUE(run.E.Play(h));
  int64_t last = -1;
  for (int i = 0; i < 12; ++i) {
    const std::vector<int16_t> s = run.Pull(500);
    for (size_t k = 0; k + 1 < s.size(); k += 2)
      if (s[k] || s[k + 1]) last = FrameIndexOf(&s[k]);
  }
  entered.wait();
  EXPECT_EQ(last, 2999);
  EXPECT_EQ(run.E.GetPosition(h), 3000 * 4);
  release.count_down();
  ASSERT_TRUE(WaitFor([&] { return cuts.load() == 1; }));
  run.E.SetPosition(h, 4000 * 4);
  const std::vector<int16_t> after = run.Pull(500);
  ASSERT_EQ(after.size(), 1000u);
  EXPECT_EQ(FrameIndexOf(&after[0]), 4000);
  EXPECT_EQ(FrameIndexOf(&after[998]), 4499);
  EXPECT_EQ(cuts.load(), 1);
}

// An end handler frees its stream, opens the next and plays it while the main thread waits for it.
TEST(AudioEngine, SyncCallbackMayCallTheEngine) {
  TWatchdog watchdog;
  TEngineRun run;
  const QString wav = IndexWav(QStringLiteral("eng48k-short.wav"), 48000, 2, 10000);
  const uint32_t first = run.Open(wav);
  std::mutex lock;
  std::condition_variable done;
  uint32_t next = 0;
  bool finished = false;
  run.E.SetSync(first, TAudioSyncKind::End, 0,
                [&](uint32_t, uint32_t Stream, void*) {
                  run.E.StreamFree(Stream);
                  const uint32_t h = run.E.StreamCreateFile(run.Context, wav);
                  run.E.SetPosition(h, 5000 * 4);
                  run.E.Play(h);
                  std::lock_guard l(lock);
                  next = h;
                  finished = true;
                  done.notify_all();
                },
                nullptr);
  ASSERT_TRUE(run.E.Play(first));
  for (int i = 0; i < 10; ++i) run.Pull(1000);
  {
    std::unique_lock l(lock);
    ASSERT_TRUE(done.wait_for(l, std::chrono::seconds(60), [&] { return finished; }));
  }
  ASSERT_NE(next, 0u);
  const std::vector<int16_t> s = run.Pull(100);
  EXPECT_EQ(FrameIndexOf(&s[0]), 5000);
  EXPECT_EQ(FrameIndexOf(&s[198]), 5099);
  run.E.StreamFree(next);
}

// A device no context uses any more runs on until the events it posted have fired: a context freed,
// or freed and bound again, while its end handler still runs keeps the device going, and the
// device closes once the handler has returned.
TEST(AudioEngine, TheDeviceRunsUntilEveryPendingEventFired) {
  TWatchdog watchdog;
  const QString wav = IndexWav(QStringLiteral("eng48k-short.wav"), 48000, 2, 10000);
  for (bool rebind : {false, true}) {
    SCOPED_TRACE(rebind ? "freed and bound again" : "freed");
    TEngineRun run;
    struct THeld {
      std::mutex Lock;
      std::condition_variable Changed;
      bool Entered = false;
      bool Released = false;
      void Release() {
        {
          std::lock_guard l(Lock);
          Released = true;
        }
        Changed.notify_all();
      }
      ~THeld() { Release(); }  // never leaves the sync thread held
    };
    auto held = std::make_shared<THeld>();
    const uint32_t h = run.Open(wav);
    run.E.SetSync(h, TAudioSyncKind::End, 0,
                  [held](uint32_t, uint32_t, void*) {
                    std::unique_lock l(held->Lock);
                    held->Entered = true;
                    held->Changed.notify_all();
                    held->Changed.wait(l, [&] { return held->Released; });
                  },
                  nullptr);
    ASSERT_TRUE(run.E.Play(h));
    for (int i = 0; i < 11; ++i) run.Pull(1000);
    {
      std::unique_lock l(held->Lock);
      ASSERT_TRUE(held->Changed.wait_for(l, std::chrono::seconds(60), [&] { return held->Entered; }));
    }
    // The handler runs: Free drops the context's streams at once and does not wait for it.
    ASSERT_TRUE(run.E.Free(run.Context));
    EXPECT_EQ(run.E.GetPosition(h), -1);
    EXPECT_TRUE(run.Sink->Open.load());
    EXPECT_FALSE(run.Sink->Pull(400).empty());
    uint32_t next = 0;
    if (rebind) {
      // Bound again meanwhile: the running device is the context's again.
      ASSERT_TRUE(run.E.Init(run.Context, -1));
      next = run.Open(wav);
      ASSERT_TRUE(run.E.SetPosition(next, 2000 * 4));
      ASSERT_TRUE(run.E.Play(next));
    }
    held->Release();
    if (rebind) {
      const std::vector<int16_t> s = run.Pull(100);
      ASSERT_EQ(s.size(), 200u);
      EXPECT_EQ(FrameIndexOf(&s[0]), 2000);
      // The released handler's end, and whatever closing it would do, is over.
      ASSERT_TRUE(WaitFor([&] { return !run.E.SyncsPending(); }));
      EXPECT_TRUE(run.Sink->Open.load());
      run.E.StreamFree(next);
    } else {
      EXPECT_TRUE(WaitFor([&] { return !run.Sink->Open.load(); }));
    }
    EXPECT_EQ(run.Sink->Opens.load(), 1);
  }
}

// The engine's sync thread, by its name.
int AudioSyncThreads() {
  int n = 0;
  for (const QString& Task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile Name(QStringLiteral("/proc/self/task/%1/comm").arg(Task));
    if (Name.open(QIODevice::ReadOnly) && Name.readAll().trimmed() == "AudioSync") ++n;
  }
  return n;
}

// The sync thread runs while a context exists and is joined with the last one; a later context
// starts it again and its syncs fire.
TEST(AudioEngine, TheSyncThreadLivesWithTheContexts) {
  TWatchdog watchdog;
  TAudioEngine& E = AudioEngine();
  EXPECT_EQ(AudioSyncThreads(), 0);
  const uint32_t a = E.CreateContext();
  EXPECT_EQ(AudioSyncThreads(), 1);
  const uint32_t b = E.CreateContext();
  EXPECT_EQ(AudioSyncThreads(), 1);
  E.DestroyContext(a);
  EXPECT_EQ(AudioSyncThreads(), 1);
  E.DestroyContext(b);
  EXPECT_EQ(AudioSyncThreads(), 0);
  {
    TEngineRun run;
    EXPECT_EQ(AudioSyncThreads(), 1);
    const uint32_t h = run.Open(IndexWav(QStringLiteral("eng48k-short.wav"), 48000, 2, 10000));
    std::atomic<int> ends{0};
    run.E.SetSync(h, TAudioSyncKind::End, 0, [&](uint32_t, uint32_t, void*) { ++ends; }, nullptr);
    ASSERT_TRUE(run.E.Play(h));
    for (int i = 0; i < 11; ++i) run.Pull(1000);
    EXPECT_TRUE(WaitFor([&] { return ends.load() == 1; }));
  }
  EXPECT_EQ(AudioSyncThreads(), 0);
}

TEST(AudioEngine, ContextsAreIndependent) {
  TWatchdog watchdog;
  TEngineRun run;
  const QString wav = IndexWav(QStringLiteral("eng48k.wav"), 48000, 2, 48000 * 3);
  const uint32_t h = run.Open(wav);
  ASSERT_TRUE(run.E.Play(h));
  run.Pull(1000);

  const uint32_t other = run.E.CreateContext();
  ASSERT_TRUE(run.E.Init(other, -1));
  const uint32_t o = run.E.StreamCreateFile(other, wav);
  ASSERT_NE(o, 0u);
  ASSERT_TRUE(run.E.SetAttribute(o, TAudioAttribute::Volume, 0));
  ASSERT_TRUE(run.E.Play(o));
  run.Pull(24);
  // Re-initialising the other context frees its streams only.
  ASSERT_TRUE(run.E.Init(other, -1));
  EXPECT_EQ(run.E.GetPosition(o), -1);
  std::vector<int16_t> s = run.Pull(100);
  EXPECT_EQ(FrameIndexOf(&s[0]), 1024);
  ASSERT_TRUE(run.E.Free(other));
  s = run.Pull(100);
  EXPECT_EQ(FrameIndexOf(&s[0]), 1124);
  EXPECT_EQ(run.E.StreamCreateFile(other, wav), 0u);
  EXPECT_EQ(TAudioEngine::LastError(), TAudioError::NotInitialised);
  run.E.DestroyContext(other);
  s = run.Pull(100);
  EXPECT_EQ(FrameIndexOf(&s[0]), 1224);
}

TEST(AudioEngine, DeviceZeroFollowsTheClock) {
  TWatchdog watchdog;
  auto clock = std::make_shared<TManualClock>();
  AudioEngine().SetTimeSource(clock);
  TEngineRun run(48000, 2, 0);
  const QString wav = IndexWav(QStringLiteral("eng48k-short.wav"), 48000, 2, 10000);
  const uint32_t h = run.Open(wav);
  std::atomic<bool> ended{false};
  run.E.SetSync(h, TAudioSyncKind::End, 0, [&](uint32_t, uint32_t, void*) { ended = true; }, nullptr);
  ASSERT_TRUE(run.E.Play(h));
  ASSERT_TRUE(run.E.WaitBuffered(60));
  clock->Advance(100000);  // 0.1 s: 4800 frames
  ASSERT_TRUE(WaitFor([&] { return run.E.GetPosition(h) == 4800 * 4; }));
  for (int i = 0; i < 20 && !ended; ++i) {
    run.E.WaitBuffered(60);
    clock->Advance(20000);
    WaitFor([&] { return ended.load(); }, 0.05);
  }
  EXPECT_TRUE(WaitFor([&] { return ended.load(); }));
  EXPECT_EQ(run.E.GetPosition(h), 10000 * 4);
}

// One real-time test: SDL's dummy driver plays a short file to its end.
TEST(AudioEngine, SdlDummyDevicePlaysToTheEnd) {
  TWatchdog watchdog;
  AudioEngine().SetOutputFactory(nullptr);
  TAudioEngine& e = AudioEngine();
  const uint32_t context = e.CreateContext();
  ASSERT_TRUE(e.Init(context, -1));
  const uint32_t h = e.StreamCreateFile(context, SineFile48(QStringLiteral("eng-short.wav"), 440, 0.3));
  ASSERT_NE(h, 0u);
  std::atomic<bool> ended{false};
  e.SetSync(h, TAudioSyncKind::End, 0, [&](uint32_t, uint32_t, void*) { ended = true; }, nullptr);
  ASSERT_TRUE(e.Play(h));
  EXPECT_TRUE(WaitFor([&] { return ended.load(); }));
  EXPECT_EQ(e.GetPosition(h), e.GetLength(h));
  e.DestroyContext(context);
}

TEST(AudioEngine, BadInputIsRefused) {
  TWatchdog watchdog;
  TEngineRun run;
  const QString dir = MakeTestDir(QStringLiteral("engbad"));
  auto write = [&](const QString& Name, const QByteArray& Bytes) {
    QFile f(dir + Name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
    return dir + Name;
  };
  const QString fifo = dir + QStringLiteral("pipe.wav");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QDir().mkpath(dir + QStringLiteral("folder.mp3"));
  const std::pair<QString, TAudioError> cases[] = {
      {dir + QStringLiteral("missing.mp3"), TAudioError::File},
      {dir + QStringLiteral("folder.mp3"), TAudioError::File},
      {fifo, TAudioError::File},
      {write(QStringLiteral("empty.mp3"), QByteArray()), TAudioError::Format},
      {write(QStringLiteral("text.mp3"), QByteArray("just some words, no sound at all\n").repeated(50)),
       TAudioError::Format},
      {MediaFixture(QStringLiteral("red.mp4")), TAudioError::Format},
      {QString(), TAudioError::File},
      // Streams outside 1..64 channels or 1..768000 Hz.
      {IndexWav(QStringLiteral("eng-65ch.wav"), 48000, 65, 100), TAudioError::Format},
      {IndexWav(QStringLiteral("eng-800k.wav"), 800000, 2, 100), TAudioError::Format},
  };
  for (const auto& [file, error] : cases) {
    EXPECT_EQ(run.E.StreamCreateFile(run.Context, file), 0u) << file.toStdString();
    EXPECT_EQ(TAudioEngine::LastError(), error) << file.toStdString();
  }

  // Any name opens the file it names.
  const QString plain = IndexWav(QStringLiteral("eng48k-short.wav"), 48000, 2, 10000);
  for (const QString& name : {QStringLiteral("Звук \"в кавычках\".wav"), QStringLiteral("concat:a|b.wav")}) {
    ASSERT_TRUE(QFile::copy(plain, dir + name));
    const uint32_t h = run.E.StreamCreateFile(run.Context, dir + name);
    EXPECT_NE(h, 0u) << name.toStdString();
    EXPECT_EQ(run.E.GetLength(h), 10000 * 4);
    run.E.StreamFree(h);
  }

  // Attributes out of range or not finite; positions clamped.
  const uint32_t h = run.Open(plain);
  const std::pair<TAudioAttribute, float> bad[] = {
      {TAudioAttribute::Volume, -0.1f},  {TAudioAttribute::Volume, NAN},     {TAudioAttribute::Tempo, 0.2f},
      {TAudioAttribute::Tempo, 4.5f},    {TAudioAttribute::Pitch, 25.0f},    {TAudioAttribute::Pitch, INFINITY},
  };
  for (const auto& [attribute, value] : bad) {
    EXPECT_FALSE(run.E.SetAttribute(h, attribute, value)) << value;
    EXPECT_EQ(TAudioEngine::LastError(), TAudioError::Parameter);
  }
  float v = 0;
  ASSERT_TRUE(run.E.GetAttribute(h, TAudioAttribute::Volume, v));
  EXPECT_EQ(v, 1.0f);
  ASSERT_TRUE(run.E.SetPosition(h, -40));
  EXPECT_EQ(run.E.GetPosition(h), 0);
  ASSERT_TRUE(run.E.SetPosition(h, 1 << 30));
  EXPECT_EQ(run.E.GetPosition(h), 10000 * 4);
  run.E.StreamFree(h);
  EXPECT_EQ(run.E.GetPosition(h), -1);
  EXPECT_EQ(TAudioEngine::LastError(), TAudioError::Handle);
}

// A stream whose container states its length (AAC in MP4, whose last block is padded) keeps that
// length once the decoding has reached the end: a step to the end lands on it, not past it.
TEST(AudioEngine, StatedLengthHoldsPastThePadding) {
  TWatchdog watchdog;
  TEngineRun run;
  const uint32_t h = run.Open(MediaFixture(QStringLiteral("audio.m4a")));
  const int64_t stated = run.E.GetLength(h);
  ASSERT_GT(stated, 0);
  std::atomic<bool> ended{false};
  run.E.SetSync(h, TAudioSyncKind::End, 0, [&](uint32_t, uint32_t, void*) { ended = true; }, nullptr);
  ASSERT_TRUE(run.E.SetPosition(h, stated - run.E.SecondsToBytes(h, 0.05)));
  ASSERT_TRUE(run.E.Play(h));
  // The end is heard only after the worker decoded the last block.
  while (!ended) run.Pull(1024);
  EXPECT_EQ(run.E.GetLength(h), stated);
  ASSERT_TRUE(run.E.SetPosition(h, stated + run.E.SecondsToBytes(h, 0.03)));
  EXPECT_EQ(run.E.GetPosition(h), stated);
  run.E.StreamFree(h);
}

// An MP3's container counts the encoder's padding; a paused stream sent near its end has, once its
// decoding rests, the length that decodes. No such stream: no wait.
TEST(AudioEngine, ShortMp3TakesItsDecodedLengthWhilePaused) {
  TWatchdog watchdog;
  TEngineRun run;
  const QString file = MakeMediaFile(QStringLiteral("eng-short.mp3"), {"-f", "lavfi", "-i", "sine=f=440:d=0.6", "-ac", "1",
                                                                        "-ar", "22050", "-c:a", "libmp3lame", "-b:a", "48k"});
  ASSERT_FALSE(file.isEmpty());
  const uint32_t h = run.Open(file);
  ASSERT_NE(h, 0u);
  const double stated = run.E.BytesToSeconds(h, run.E.GetLength(h));
  ASSERT_TRUE(run.E.SetPosition(h, run.E.SecondsToBytes(h, 0.5)));
  ASSERT_TRUE(run.E.WaitDecoded(h));
  const double decoded = run.E.BytesToSeconds(h, run.E.GetLength(h));
  EXPECT_NEAR(decoded, 0.6, 0.002);
  EXPECT_LE(decoded, stated);
  ASSERT_TRUE(run.E.SetPosition(h, 1 << 30));
  EXPECT_EQ(run.E.GetPosition(h), run.E.GetLength(h));
  run.E.StreamFree(h);
  EXPECT_FALSE(run.E.WaitDecoded(h, 0.01));
}

// A truncated file plays what decodes, and its length becomes what was decoded.
TEST(AudioEngine, TruncatedFileEndsAtItsRealEnd) {
  TWatchdog watchdog;
  TEngineRun run;
  const QString full = IndexWav(QStringLiteral("eng48k.wav"), 48000, 2, 48000 * 3);
  const QString cut = MakeTestDir(QStringLiteral("engcut")) + QStringLiteral("cut.wav");
  {
    QFile in(full), out(cut);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
    out.write(in.read(44 + 20000 * 4));
  }
  const uint32_t h = run.Open(cut);
  std::atomic<bool> ended{false};
  run.E.SetSync(h, TAudioSyncKind::End, 0, [&](uint32_t, uint32_t, void*) { ended = true; }, nullptr);
  ASSERT_TRUE(run.E.Play(h));
  for (int i = 0; i < 30 && !ended; ++i) {
    run.Pull(1024);
    WaitFor([&] { return ended.load(); }, 0.01);
  }
  EXPECT_TRUE(WaitFor([&] { return ended.load(); }));
  EXPECT_EQ(run.E.GetLength(h), 20000 * 4);
  EXPECT_EQ(run.E.GetPosition(h), 20000 * 4);
  run.E.StreamFree(h);
}
