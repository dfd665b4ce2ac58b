// Audio playlists over a device the test pulls from: track times and positioning, silences, the
// short-file correction, the playlist limit, playing in order, and callbacks that come late or
// outlive the playlist.
#include "engine/audio/AudioPlaylist.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>

#include "platform/base/OneShotTimer.h"
#include "support/TestClock.h"
#include "platform/media/AudioTestSupport.h"
#include "platform/media/PlayerTestSupport.h"
#include "support/MediaFixtures.h"

namespace {

struct TPlaylistDevice {
  std::shared_ptr<TTestSinkState> Sink = std::make_shared<TTestSinkState>();
  TPlaylistDevice() {
    AudioEngine().SetMixFormat(48000, 2, 1024);
    AudioEngine().SetOutputFactory([Sink = Sink](int32_t) { return std::make_unique<TTestSink>(Sink); });
  }
  ~TPlaylistDevice() { AudioEngine().SetOutputFactory(nullptr); }
  void Pull() {
    AudioEngine().WaitBuffered(60);
    Sink->Pull(1024 * 4);
  }
};

// Silence of Seconds at 8 kHz mono.
QString Quiet(int Seconds) {
  return MakeMediaFile(QStringLiteral("quiet%1.wav").arg(Seconds),
                       {"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", QString::number(Seconds), "-c:a",
                        "pcm_s16le"});
}

QString WavShortFor() { return IndexWav(QStringLiteral("pl48k-short.wav"), 48000, 2, 4800); }

TBassTrack* Track(const QString& File, int64_t CutBegin, int64_t CutEnd, int64_t BeforeSilent) {
  auto* t = new TBassTrack();
  t->FileName = File;
  t->CutBegin = CutBegin;
  t->CutEnd = CutEnd;
  t->BeforeSilent = BeforeSilent;
  return t;
}

}  // namespace

TEST(BassPlaylist, TracksAndPositioning) {
  TWatchdog watchdog;
  TPlaylistDevice device;
  TBassPlaylist list;
  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list.Add(Track(Quiet(30), 0, 10000, 0)), 0);
  EXPECT_EQ(list.Add(Track(Quiet(30), 0, 20000, 5000)), 1);
  EXPECT_EQ(list.GetItem(-1), nullptr);
  EXPECT_EQ(list.GetItem(2), nullptr);
  EXPECT_EQ(list.GetDuration(), 35000);
  EXPECT_FALSE(list.FoundFaders());

  struct TCase {
    int64_t Time;
    int32_t Index;
    int64_t Silent, Position;
  };
  const TCase cases[] = {{12000, 1, 3000, 0}, {20000, 1, 0, 5000}, {500, 0, 0, 500},
                         {35000, -1, 0, 0},   {-1, -1, 0, 0},      {10000, 1, 5000, 0}};
  for (const TCase& c : cases) {
    list.SeekToTime(c.Time);
    EXPECT_EQ(list.TracksTimes(), (std::vector<int64_t>{0, 15000}));
    EXPECT_EQ(list.IndexTrack(), c.Index) << c.Time;
    if (c.Index < 0) {
      EXPECT_EQ(list.BassPlayer()->Mode(), bsmClose) << c.Time;
      continue;
    }
    EXPECT_EQ(list.SilentForPlay(), c.Silent) << c.Time;
    EXPECT_EQ(list.BassPlayer()->Position(), c.Position) << c.Time;
  }

  // A silence above 4 ms arms the timer; 4 ms plays at once. The timers' thread is held meanwhile,
  // so the 5 ms silence cannot end before it is looked at, however busy the machine.
  // (The latches are shared: the timers' thread may still be inside wait when the test moves on.)
  auto held = std::make_shared<std::latch>(1), release = std::make_shared<std::latch>(1);
  OneShotTimerSet(0, [held, release](uint32_t) {
    held->count_down();
    release->wait();
  });
  held->wait();
  list.SeekToTime(15000 - 5);
  list.Play();
  EXPECT_TRUE(list.TimerPending());
  EXPECT_FALSE(list.IsPlaying());
  list.SeekToTime(15000 - 4);
  EXPECT_FALSE(list.TimerPending());
  release->count_down();
  list.Play();
  EXPECT_FALSE(list.TimerPending());
  EXPECT_TRUE(list.IsPlaying());
  EXPECT_EQ(list.SilentForPlay(), 4);
  list.Pause();
  EXPECT_EQ(list.BassPlayer()->Mode(), bsmPause);
  list.Close();
  EXPECT_EQ(list.BassPlayer()->Mode(), bsmClose);
  EXPECT_TRUE(list.BassPlayer()->FileName().isEmpty());
}

TEST(BassPlaylist, ShortFilesAndTheLimit) {
  TWatchdog watchdog;
  TPlaylistDevice device;
  {
    // An 8 s file cut to 10 s: the track ends at 8 s and the next keeps its place.
    TBassPlaylist list;
    list.Add(Track(Quiet(8), 0, 10000, 0));
    list.Add(Track(Quiet(30), 0, 5000, 1000));
    list.SeekToTime(100);
    EXPECT_EQ(list.GetItem(0)->CutEnd, 8000);
    EXPECT_EQ(list.GetItem(1)->BeforeSilent, 3000);
    EXPECT_EQ(list.TracksTimes(), (std::vector<int64_t>{0, 11000}));
  }
  {
    // The limit shortens the track that crosses it.
    TBassPlaylist list;
    list.Add(Track(Quiet(30), 0, 5000, 10000));
    list.SetMaxDurationPlayList(12000);
    list.SeekToTime(10500);
    EXPECT_EQ(list.IndexTrack(), 0);
    EXPECT_EQ(list.BassPlayer()->MaxPosition(), 2000);
  }
  {
    // A track whose sound starts past the limit is not opened, neither by a seek nor by the end
    // of the track before it.
    TBassPlaylist list;
    std::atomic<int> changes{0};
    list.SetOnChangePlayIndex([&](TObject*, int32_t, int64_t) { ++changes; });
    list.Add(Track(WavShortFor(), 0, 100, 0));
    list.Add(Track(Quiet(60), 30000, 40000, 12900));
    list.SetMaxDurationPlayList(12000);
    list.SeekToTime(13500);
    EXPECT_EQ(list.IndexTrack(), -1);
    EXPECT_EQ(list.BassPlayer()->Mode(), bsmClose);
    list.SeekToTime(0);
    ASSERT_EQ(list.IndexTrack(), 0);
    list.Play();
    for (int i = 0; i < 10 && list.BassPlayer()->StreamHandle(); ++i) device.Pull();
    ASSERT_TRUE(WaitFor([&] { return list.BassPlayer()->Mode() == bsmClose; }));
    // The syncs of the sound pulled, and what they posted, have run.
    ASSERT_TRUE(WaitFor([&] { return !AudioEngine().SyncsPending(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.BassPlayer()->Mode(), bsmClose);
    EXPECT_EQ(list.IndexTrack(), 0);
    EXPECT_EQ(changes.load(), 0);
  }
}

TEST(BassPlaylist, TrackCopiesAndLists) {
  TBassTrack a;
  a.FileName = QStringLiteral("/x/Трек.mp3");
  a.CutBegin = 10;
  a.CutEnd = 2;
  a.FaderIn = 7;
  a.Speed = 1.5f;
  a.GainVolume = 0.5;
  EXPECT_TRUE(a.IsEmpty());
  TBassTrack b;
  b.Assign(&a);
  EXPECT_TRUE(b.EqualsTrack(&a));
  EXPECT_EQ(b.Speed, 1.5f);
  EXPECT_EQ(b.GainVolume, 0.5);
  b.FileName = QStringLiteral("/x/трек.mp3");
  EXPECT_FALSE(b.EqualsTrack(&a));
  EXPECT_FALSE(b.EqualsTrack(nullptr));
  b.Clear();
  EXPECT_EQ(b.Speed, 1.0f);
  EXPECT_EQ(b.VolumeTrack, 100);

  TPlaylistDevice device;
  TAllBassPlaylists all;
  auto* p = new TBassPlaylist();
  p->Add(Track(Quiet(8), 0, 4, 0));
  EXPECT_FALSE(p->GetItem(0)->IsEmpty());
  p->GetItem(0)->CutEnd = 3;
  EXPECT_TRUE(p->GetItem(0)->IsEmpty());
  p->GetItem(0)->FaderOut = 1;
  EXPECT_TRUE(p->FoundFaders());
  EXPECT_EQ(all.Add(p), 0);
  EXPECT_EQ(all.Add(nullptr), -1);
  auto* q = new TBassPlaylist();
  q->Assign(p);
  q->Add(Track(Quiet(8), 0, 100, 0));
  all.Add(q);
  EXPECT_EQ(all.GetCountTracks(), 3);
  all.Delete(5);
  all.Delete(p);
  EXPECT_EQ(all.GetCountTracks(), 2);
  q->Delete(7);
  q->Delete(q->GetItem(0));
  EXPECT_EQ(q->Count(), 1);
}

// Four tracks with silences play in order: the second and third directly, the fourth by
// re-seeking to the host's time.
TEST(BassPlaylist, PlaysItsTracksInOrder) {
  TWatchdog watchdog;
  TTestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::LocalTime));
  TPlaylistDevice device;
  TBassPlaylist list;
  const QString wav = IndexWav(QStringLiteral("pl48k.wav"), 48000, 2, 48000);
  list.Add(Track(wav, 10, 200, 0));  // frame 0 is silent, the first track starts after it
  list.Add(Track(wav, 300, 500, 30));
  list.Add(Track(wav, 600, 800, 40));
  list.Add(Track(wav, 900, 950, 20));
  std::mutex lock;
  std::vector<std::pair<int32_t, int64_t>> changes;
  list.SetOnChangePlayIndex([&](TObject*, int32_t Next, int64_t Silent) {
    std::lock_guard l(lock);
    changes.emplace_back(Next, Silent);
  });
  std::atomic<int> fixes{0};
  list.SetOnFixTime([&](TObject*) {
    ++fixes;
    return int64_t(190 + 30 + 200 + 40 + 200 + 20);  // where the fourth track's sound starts
  });
  list.SeekToTime(0);
  list.Play();
  // Runs of consecutive frames heard: where each began and ended.
  std::vector<std::pair<int64_t, int64_t>> runs;
  // The silences between the tracks run on the timers' clock, which the test moves past each one
  // it finds: the device is pulled until the last track was heard (the limit only guards against a
  // hang).
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(list.IndexTrack() == 3 && list.BassPlayer()->Mode() == bsmClose) &&
         std::chrono::steady_clock::now() < guard) {
    if (list.TimerPending()) {
      clock.Advance(1000);
      ASSERT_TRUE(WaitFor([&] { return OneShotTimersWaiting() && list.CallbacksRunning() == 0; }));
    }
    AudioEngine().WaitBuffered(60);
    const std::vector<int16_t> s = device.Sink->Pull(1024 * 4);
    for (size_t k = 0; k + 1 < s.size(); k += 2) {
      if (!s[k] && !s[k + 1]) continue;
      const int64_t f = FrameIndexOf(&s[k]);
      if (!runs.empty() && runs.back().second + 1 == f)
        runs.back().second = f;
      else
        runs.emplace_back(f, f);
    }
  }
  EXPECT_EQ(list.IndexTrack(), 3);
  {
    std::lock_guard l(lock);
    EXPECT_EQ(changes, (std::vector<std::pair<int32_t, int64_t>>{{1, 30}, {2, 40}}));
  }
  EXPECT_EQ(fixes.load(), 1);
  // Each track from its cut's first frame to its cut's last, however late the thread that closes it
  // runs.
  const std::pair<int64_t, int64_t> cuts[] = {{10, 200}, {300, 500}, {600, 800}, {900, 950}};
  ASSERT_EQ(runs.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(runs[i].first, cuts[i].first * 48) << i;
    EXPECT_EQ(runs[i].second + 1, cuts[i].second * 48) << i;
  }
}

// A silence timer that fires while the owner re-positions does not start the new track early.
TEST(BassPlaylist, LateSilenceDoesNotStartTheNextTrack) {
  TWatchdog watchdog;
  TPlaylistDevice device;
  TTestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::LocalTime));
  TBassPlaylist list;
  list.Add(Track(Quiet(30), 0, 10000, 20));
  list.SeekToTime(0);
  list.Play();
  ASSERT_TRUE(list.TimerPending());
  // The timers have looked at the clock as it stands: each due one has fired, and its callback
  // either has run or waits for the playlist.
  const auto settled = [&] { return OneShotTimersWaiting() || list.CallbacksRunning() > 0; };
  // The re-positioning closes the player, whose OnPause runs inside it: the first silence ends
  // meanwhile, so that a timer still armed for it fires while the playlist is being re-positioned.
  std::atomic<bool> once{false}, fired{false};
  list.BassPlayer()->SetOnPause([&](TObject*) {
    if (once.exchange(true)) return;
    clock.Advance(1000);
    fired = WaitFor(settled);
  });
  list.SeekToTime(5);
  EXPECT_TRUE(fired);
  EXPECT_EQ(list.SilentForPlay(), 15);
  // Long past both silences, with every late callback run, nothing plays.
  clock.Advance(1000);
  ASSERT_TRUE(WaitFor([&] { return list.CallbacksRunning() == 0 && OneShotTimersWaiting(); }));
  EXPECT_EQ(list.BassPlayer()->Mode(), bsmOpen);
  EXPECT_FALSE(list.IsPlaying());
}

// A playlist destroyed while its silence callback runs waits for it.
TEST(BassPlaylist, DestroyedWhileItsSilenceCallbackRuns) {
  TWatchdog watchdog;
  TPlaylistDevice device;
  auto list = std::make_unique<TBassPlaylist>();
  list->Add(Track(Quiet(30), 0, 10000, 20));
  list->VolumeMapControl()->AddPoint({0, 100}, false);
  std::latch entered(1);
  std::atomic<bool> done{false};
  TBassPlaylist* const whole = list.get();
  list->SetOnGetTotalTimeEvent([&](TObject*, int64_t& Time) {
    Time = 0;
    entered.count_down();
    // The callback ends once the destructor has begun, and waits for it.
    done = WaitFor([&] { return whole->Detached(); });
  });
  list->SeekToTime(0);
  list->Play();
  entered.wait();  // the silence is over: the timer's callback plays the player
  list.reset();
  EXPECT_TRUE(done);
}

// The owner re-positions and closes while ends and silences fire on their own threads.
TEST(BassPlaylist, RepositioningWhileCallbacksFire) {
  TWatchdog watchdog;
  TPlaylistDevice device;
  TBassPlaylist list;
  const QString wav = IndexWav(QStringLiteral("pl48k.wav"), 48000, 2, 48000);
  for (int i = 0; i < 12; ++i) list.Add(Track(wav, 100, 110 + 5 * (i % 3), 3 + 4 * (i % 2)));
  list.SetOnFixTime([](TObject*) { return int64_t(60); });
  std::atomic<bool> stop{false};
  std::thread puller([&] {
    while (!stop) {
      device.Sink->Pull(256 * 4);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const int64_t duration = list.GetDuration();
  for (int round = 0; round < 60; ++round) {
    list.SeekToTime((round * 37) % duration);
    list.Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 7));
    if (round % 5 == 0) list.Close();
  }
  list.Close();
  stop = true;
  puller.join();
  EXPECT_EQ(list.BassPlayer()->Mode(), bsmClose);
  EXPECT_FALSE(list.TimerPending());
}
