// Seeking the preview: the seek timer's debouncing counted in runs, the ways out of a run, requests
// of other threads, the seek thread, frame-exact positioning and the accuracy of waiting seeks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/preview/Players.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/media/FFPlayer.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"
#include "support/PreviewTick.h"
#include "support/TestSupport.h"

namespace {

// Handles events until the set has no seek pending or running.
bool SeekSettled(TPlayers& P) {
  return WaitFor([&] { return !P.TimerSeekEnabled() && P.TimerSeekTag() == 0 && !P.Seeking(false); }, 60);
}

// The item and its source time at project time Time.
int64_t SeekExpectedPTS(TPlayers& P, int64_t Time, int32_t& Index) {
  int64_t PTS = -1;
  P.TimeToCurrentPTS(Time, Index, PTS);
  return PTS;
}

}  // namespace

TEST(PlayersSeek, RequestsWithoutWaitingAreDebouncedIntoRuns) {
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  TPlayers& P = *T.P;
  int32_t AfterSeeks = 0;
  P.OnAfterSeek = [&](TObject*) { ++AfterSeeks; };
  // A burst: one run, for the last target.
  for (int i = 0; i < 10; ++i) P.Seek(100000 + i * 40000, false);
  EXPECT_EQ(P.SeekPosition(), 460000);
  EXPECT_TRUE(P.TimerSeekEnabled());
  ASSERT_TRUE(SeekSettled(P));
  EXPECT_EQ(P.SeekRuns(), 1);
  EXPECT_EQ(AfterSeeks, 1);
  EXPECT_EQ(P.MainPlayer()->CurrentPTS(), 440000);
  // A request made while a run waits for its player: exactly one more run, for the new target.
  bool Asked = false;
  P.MainPlayer()->SetOnPosition([&](TObject*, int64_t) {
    if (Asked || P.TimerSeekTag() != 1) return;
    Asked = true;
    EXPECT_TRUE(P.Seeking(true));
    P.Seek(1200000, false);
  });
  P.Seek(800000, false);
  ASSERT_TRUE(SeekSettled(P));
  EXPECT_TRUE(Asked);
  EXPECT_EQ(P.SeekRuns(), 3);
  EXPECT_EQ(P.MainPlayer()->CurrentPTS(), 1200000);
  EXPECT_EQ(AfterSeeks, 2);  // the run that ended with a newer request pending raises none
}

TEST(PlayersSeek, RequestsThatChangeNothingOrOnlyTheTimer) {
  struct TRow {
    const char* Name;
    bool Empty;
    bool Lock;
    int64_t Target;
    bool TimerAfter;
    int64_t PositionAfter;
    int32_t FileAfter;
  };
  // The first item's closing transition is 1.5 .. 2 s of the project.
  const TRow Rows[] = {
      {"empty storyboard", true, false, 500000, false, 0, -1},
      {"locked: the timer goes off, the target stays", false, true, 500000, false, 0, -1},
      {"inside a transition: no item is chosen before the run", false, false, 1600000, true, 1600000, -1},
      {"inside the second item: it is chosen at once", false, false, 2200000, true, 2200000, 1},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    TPreviewThreeClips T;
    if (R.Empty) {
      T.P = PreviewPlayers(T.B);
    } else {
      ASSERT_TRUE(T.MakeThreeClips());
    }
    std::vector<int32_t> Indexes;
    T.P->OnChangeFilePlayIndex = [&](int32_t I) { Indexes.push_back(I); };
    if (R.Lock) {
      T.P->TimerSeekEnable();
      T.P->SeekLock = true;
    }
    T.P->Seek(R.Target, false);
    EXPECT_EQ(T.P->TimerSeekEnabled(), R.TimerAfter);
    EXPECT_EQ(T.P->SeekPosition(), R.PositionAfter);
    EXPECT_EQ(T.P->FilePlayIndex(), R.FileAfter);
    EXPECT_EQ(Indexes.empty(), R.FileAfter < 0);
    T.P->SeekLock = false;
    T.P->TimerSeekDisable();
  }
}

// A seek request inside the clip the preview shows (a new frame size, the cursor moved within the
// clip) while the user has an overlay or video layer chosen leaves the choice as it is: no clip is
// selected and no item change is raised. Without a chosen layer it selects that clip, and a request
// into another clip selects the other clip whatever is chosen.
TEST(PlayersSeek, ASeekInsideTheShownClipLeavesAChosenLayerChosen) {
  enum TChosen { cNone, cOverlay, cVideo };
  for (const TChosen Chosen : {cNone, cOverlay, cVideo}) {
    SCOPED_TRACE(int(Chosen));
    TPreviewThreeClips T;
    ASSERT_TRUE(T.MakeThreeClips());
    TPlayers& P = *T.P;
    TStoryboardModel& Board = T.B.Board;
    P.Seek(200000, true);
    ASSERT_EQ(P.FilePlayIndex(), 0);
    Board.SelectFrame(-1, false, false);
    TlayersList& Lane = Chosen == cVideo ? Board.LayerVideoLayers() : Board.LayerLayers();
    if (Chosen != cNone) {
      auto Track = Chosen == cVideo ? std::unique_ptr<TLayerTrack>(std::make_unique<TVideoLayerTrack>(&Lane))
                                    : std::make_unique<TLayerTrack>(&Lane);
      Track->CutEnd = 5000;
      Track->SetSelect(true);
      Lane.AppendLayer(std::move(Track));
      Lane.SetLastSelectIndex(0);
    }
    std::vector<int32_t> Raised;
    P.OnChangeFilePlayIndex = [&](int32_t I) { Raised.push_back(I); };
    P.Seek(600000, false);
    ASSERT_TRUE(SeekSettled(P));
    EXPECT_EQ(P.MainPlayer()->CurrentPTS(), 600000);
    EXPECT_EQ(P.FilePlayIndex(), 0);
    if (Chosen == cNone) {
      EXPECT_EQ(Board.FrameIndex(), 0);
      EXPECT_EQ(Raised, std::vector<int32_t>{0});
    } else {
      EXPECT_EQ(Board.FrameIndex(), -1);
      EXPECT_TRUE(Raised.empty());
      EXPECT_EQ(Lane.LastSelectIndex(), 0);
      EXPECT_TRUE(Lane.GetLayer(0)->Select());
    }
    // Into the second clip: that clip is selected and shown.
    Raised.clear();
    P.Seek(2200000, false);
    ASSERT_TRUE(SeekSettled(P));
    EXPECT_EQ(Board.FrameIndex(), 1);
    EXPECT_EQ(P.FilePlayIndex(), 1);
    EXPECT_EQ(Raised, std::vector<int32_t>{1});
  }
}

TEST(PlayersSeek, AFreshlyOpenedItemIsSeekedToItsStartOnlyWhenForced) {
  for (const bool Forced : {false, true}) {
    SCOPED_TRACE(Forced);
    TPreviewThreeClips T;
    ASSERT_TRUE(T.MakeThreeClips());
    T.P->ForcedSeek = Forced;
    T.P->Seek(0, true);
    EXPECT_EQ(T.P->SeekRuns(), Forced ? 1 : 0);
    EXPECT_FALSE(T.P->ForcedSeek.load());
    EXPECT_EQ(T.P->MainPlayerContext()->IndexVideo(), 0);
    EXPECT_EQ(T.P->MainPlayer()->CurrentPTS(), 0);
    EXPECT_EQ(T.P->FilePlayIndex(), 0);
  }
}

TEST(PlayersSeek, ARunStartedWhilePlayingResumesPlaybackAtItsEnd) {
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  T.P->Seek(0, true);
  T.P->Resume();
  ASSERT_TRUE(T.P->Playing());
  // The main player's report of the run's own pause, handled while the run's end steps run (the
  // tag is down by then), ends no playback: the set plays on throughout.
  bool Reported = false, PlayingThroughout = true;
  T.P->OnAfterSeek = [&](TObject*) {
    TPlayerCustom* Main = T.P->MainPlayer();
    if (!Main) return;
    // The report comes while the main player stands paused, as the run left it (a slow machine's
    // position report may have let it go on already: it is paused again here).
    if (!Main->Paused()) Main->Pause();
    if (!WaitFor([&] { return Main->Paused(); }, 30)) return;
    Reported = true;
    T.P->PlayerStateEvent(Main, psPause);
    PlayingThroughout = PlayingThroughout && T.P->Playing();
  };
  T.P->Seek(600000, true);
  EXPECT_TRUE(Reported);
  EXPECT_TRUE(PlayingThroughout);
  EXPECT_TRUE(T.P->Playing());
  EXPECT_TRUE(WaitFor([&] { return !T.P->MainPlayer()->Paused(); }, 30));
  // A pause asked while the end steps run (the window's pause on a click or a drag of the bar)
  // holds: the run does not play on.
  T.P->OnAfterSeek = [&](TObject*) { T.P->Pause(); };
  T.P->Seek(900000, true);
  EXPECT_FALSE(T.P->Playing());
  EXPECT_TRUE(T.P->MainPlayer()->Paused());
  // A play asked during a run that began paused: the run plays when it ends.
  T.P->OnAfterSeek = nullptr;
  T.P->MainPlayer()->SetOnPosition([&](TObject*, int64_t) {
    if (T.P->TimerSeekTag() == 1 && !T.P->Playing()) T.P->Resume();
  });
  T.P->Seek(300000, true);
  EXPECT_TRUE(T.P->Playing());
  EXPECT_TRUE(WaitFor([&] { return !T.P->MainPlayer()->Paused(); }, 30));
  T.P->MainPlayer()->SetOnPosition(nullptr);
  T.P->Pause();
}

TEST(PlayersSeek, WaitingSeeksLandWithinOneFrameOfTheirTarget) {
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  TPlayers& P = *T.P;
  // The project is 5 s long: items at 0, 1.5 and 3 s, transitions 1.5 .. 2 and 3 .. 3.5 s.
  std::mt19937 Random(64);
  std::uniform_int_distribution<int64_t> Time(0, 4960000);
  TBitmap32 Page;
  for (int i = 0; i < 50; ++i) {
    const int64_t Target = i < 3 ? int64_t(1600000 + i * 1500000) : Time(Random);  // into transitions first
    SCOPED_TRACE(Target);
    int32_t Index = -1;
    const int64_t Expected = SeekExpectedPTS(P, Target, Index);
    P.Seek(Target, true);
    ASSERT_EQ(P.FilePlayIndex(), Index);
    ASSERT_EQ(P.MainPlayerContext()->IndexVideo(), Index);
    EXPECT_LE(std::abs(P.MainPlayer()->CurrentPTS() - Expected), 40000);
    TPreviewTickInfo Info;
    ASSERT_TRUE(WaitFor([&] { return PreviewTick(P, Page, &Info); }, 30));
    EXPECT_LE(std::abs(Info.PTS - Expected), 40000);
  }
}

TEST(PlayersSeek, MainPlayerSeekLandsOnTheFrameAndEndsPastTheLastOne) {
  TWatchdog Dog(120);
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  TPlayers& P = *T.P;
  P.Seek(0, true);
  // The target is the time less one frame lead (39 ms); the frame shown holds it.
  struct TRow {
    int64_t APTS;
    int64_t Shown;
  };
  const TRow Rows[] = {{1000000, 960000}, {1020000, 960000}, {1080000, 1040000}, {400000, 360000}, {5000000, 1960000}, {0, 0}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.APTS);
    P.MainPlayerSeek(R.APTS);
    EXPECT_FALSE(P.IsBusy());
    EXPECT_EQ(P.MainPlayer()->CurrentPTS(), R.Shown);
    TPlayerContext* Slot = P.MainPlayerContext();
    EXPECT_EQ(Slot->Frame(Slot->IdxFramePlay()).PTS.load(), std::max<int64_t>(0, R.APTS - 39000));
  }
}

TEST(PlayersSeek, TheFifteenSecondGuardOfAWaitingRun) {
  // The guard's clock jumps past 15 s once the player's seek has been asked for.
  for (const bool VideoStateGone : {false, true}) {
    SCOPED_TRACE(VideoStateGone);
    TPreviewThreeClips T;
    ASSERT_TRUE(T.MakeThreeClips());
    TPlayers& P = *T.P;
    P.Seek(0, true);
    P.PrepareNextPlayer();
    std::atomic<int> Calls{0};
    TFFPlayer* Pack = P.MainPlayerContext()->PlayerNew()->Pack();
    P.SeekClockMs = [&]() -> int64_t {
      if (Calls.fetch_add(1) == 0) return 0;
      if (VideoStateGone && Pack->VideoState()) Pack->Stop(false);
      return 16000;
    };
    P.Seek(1000000, true);
    P.SeekClockMs = nullptr;
    if (VideoStateGone) {
      // The slot is given up; the next one becomes the main slot and the seek is tried again.
      EXPECT_EQ(P.MainPlayerIndex(), 1);
      EXPECT_TRUE(P.TimerSeekEnabled());
      P.TimerSeekDisable();
    } else {
      // The seek is abandoned once; the player stands where the abort left it.
      EXPECT_EQ(P.MainPlayerIndex(), 0);
      EXPECT_FALSE(P.MainPlayer()->Seeking());
      EXPECT_EQ(P.TimerSeekTag(), 0);
    }
  }
}

TEST(PlayersSeek, ARunWhoseSeekIsGivenUpFromOutsideSeeksAgain) {
  // The main player's seek given up behind the set's back while a run waits for it (as a realign of
  // the canvas can): the run must not take the frame from before the seek for its landing, or the
  // cursor jumps to that frame's time.
  TWatchdog Dog(120);
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  TPlayers& P = *T.P;
  P.Seek(0, true);
  ASSERT_EQ(P.MainPlayer()->CurrentPTS(), 0);
  TFFPlayer* Pack = P.MainPlayerContext()->PlayerNew()->Pack();
  ASSERT_TRUE(Pack->VideoHook());
  // The seek's frames wait in the decoder's hook: the abort below always comes while the player seeks,
  // and the frame it aimed at is not shown before the run has decided.
  std::promise<void> Release;
  std::shared_future<void> Released = Release.get_future().share();
  std::atomic<bool> Gated{true};
  const auto Open = [&] {
    if (Gated.exchange(false)) Release.set_value();
  };
  struct TOpenAtEnd {
    std::function<void()> F;
    ~TOpenAtEnd() { F(); }
  } OpenAtEnd{Open};
  const TFFVideoHookEvent Kept = Pack->OnVideoHook();
  Pack->SetOnVideoHook([&, Kept](TObject* Sender, QImage& Frame, int64_t PTS, bool& Update) {
    if (Gated.load()) Released.wait();
    if (Kept) Kept(Sender, Frame, PTS, Update);
  });
  std::atomic<int> Reads{0};
  P.SeekClockMs = [&]() -> int64_t {
    // The guard's clock is read as a wait begins and then only while the player seeks: the first
    // wait's second read gives the seek up from outside the run; a second wait opens the hook.
    const int Read = Reads.fetch_add(1);
    if (Read == 1) Pack->SeekAbort();
    if (Read >= 2) Open();
    return 0;
  };
  std::vector<int64_t> Reported;
  P.OnAfterSeek = [&](TObject*) {
    Reported.push_back(P.MainPlayer()->CurrentPTS());
    Open();
  };
  P.Seek(1000000, false);
  ASSERT_TRUE(SeekSettled(P));
  P.SeekClockMs = nullptr;
  P.OnAfterSeek = nullptr;
  EXPECT_GE(Reads.load(), 2) << "the run waited for its player";
  int32_t Index = -1;
  const int64_t Expected = SeekExpectedPTS(P, 1000000, Index);
  EXPECT_EQ(P.FilePlayIndex(), Index);
  // The end of the seek is told once, with the frame of the target, not the one from before it.
  ASSERT_EQ(Reported.size(), 1u);
  EXPECT_GT(Reported[0], Expected - 40000);
  EXPECT_LE(Reported[0], Expected);
  EXPECT_EQ(P.MainPlayer()->CurrentPTS(), Reported[0]);
  Pack->SetOnVideoHook(Kept);
}

TEST(PlayersSeek, OtherThreadsOnlyRecordTheirRequestsWhileARunWaits) {
  TWatchdog Dog(120);
  auto T = std::make_unique<TPreviewThreeClips>();
  ASSERT_TRUE(T->MakeThreeClips());
  TPlayers& P = *T->P;
  P.Seek(0, true);
  // Inside the run, a worker seeks with the lock set, aborts, and asks the seek thread for a seek.
  bool InRun = false;
  P.MainPlayer()->SetOnPosition([&](TObject*, int64_t) {
    if (InRun || P.TimerSeekTag() != 1) return;
    InRun = true;
    std::thread Worker([&] {
      P.SeekLock = true;
      P.Seek(300000, false);
      P.SeekLock = false;
      P.SeekAbort(true);
      P.SeekTherad()->StartSeek(900000, false, true);
    });
    Worker.join();  // returns: no worker call waits for this thread
    EXPECT_TRUE(P.SeekTherad()->StartSeekState());
  });
  P.Seek(1000000, false);
  ASSERT_TRUE(WaitFor([&] { return InRun && P.SeekTherad()->Runs() == 1 && P.TimerSeekTag() == 0; }, 60));
  ASSERT_TRUE(SeekSettled(P));
  EXPECT_EQ(P.SeekPosition(), 900000);
  EXPECT_EQ(P.MainPlayer()->CurrentPTS(), 880000);
  // A request to a destroyed engine is dropped; destroying it returns.
  P.SeekTherad()->StartSeek(200000, false, true);
  T.reset();
  QCoreApplication::processEvents();
}

TEST(PlayersSeek, StartSeekCancelsAPendingRun) {
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  TPlayers& P = *T.P;
  P.Seek(0, true);
  P.Seek(1200000, false);
  ASSERT_TRUE(P.TimerSeekEnabled());
  P.SeekTherad()->StartSeek(400000, false, false);
  EXPECT_FALSE(P.TimerSeekEnabled());
  ASSERT_TRUE(WaitFor([&] { return P.SeekTherad()->Runs() == 1; }, 30));
  ASSERT_TRUE(SeekSettled(P));
  EXPECT_EQ(P.MainPlayer()->CurrentPTS(), 400000);
  EXPECT_EQ(P.SeekRuns(), 1);
}

TEST(PlayersSeek, SeeksOutsideTheProjectAndItemsRemovedWhileASeekWaits) {
  TWatchdog Dog(120);
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  TPlayers& P = *T.P;
  // Before the start: the first item's start; past the end: the last item, at most its length.
  P.Seek(-500000, true);
  EXPECT_EQ(P.FilePlayIndex(), 0);
  EXPECT_EQ(P.MainPlayer()->CurrentPTS(), 0);
  P.Seek(90000000, true);
  EXPECT_EQ(P.FilePlayIndex(), 2);
  EXPECT_EQ(P.MainPlayer()->CurrentPTS(), 1960000);
  // A waiting request whose items go away before the run: the run ends without a hang.
  P.Seek(3200000, false);
  T.B.Project.Clear();
  P.StoryboardChanged();
  ASSERT_TRUE(WaitFor([&] { return !P.TimerSeekEnabled() && P.TimerSeekTag() == 0; }, 60));
}

TEST(PlayersSeek, ThePlayerReportsTheStateOfItsSeek) {
  TWatchdog Dog(60);
  TFFPlayer Player;
  EXPECT_FALSE(Player.SeekRequestPending());
  EXPECT_FALSE(Player.ExactSeekRunning());
  EXPECT_FALSE(Player.SeekAbortPending());
  Player.ResetSeekingFlag();  // nothing open: nothing happens
  // The video thread holds the seek's frame in the hook until the running seek has been looked at.
  std::mutex GateLock;
  std::condition_variable Gate;
  bool Held = false, Released = false;
  Player.SetVideoHook(true);
  Player.SetOnVideoHook([&](TObject*, QImage&, int64_t APTS, bool&) {
    if (APTS < 1000000) return;
    std::unique_lock Lock(GateLock);
    Held = true;
    Gate.notify_all();
    Gate.wait(Lock, [&] { return Released; });
  });
  ASSERT_TRUE(Player.Open(MediaFixture(QStringLiteral("gray.mp4")), nullptr, true));
  Player.Seek(int64_t(1000000), TSeekFlags{sfBackward}, false);
  {
    std::unique_lock Lock(GateLock);
    Gate.wait(Lock, [&] { return Held; });
  }
  // Until its frame is shown the seek is exact and running; the flag is kept.
  EXPECT_TRUE(Player.Seeking());
  EXPECT_TRUE(Player.ExactSeekRunning());
  Player.ResetSeekingFlag();
  EXPECT_TRUE(Player.Seeking());
  {
    std::lock_guard Lock(GateLock);
    Released = true;
  }
  Gate.notify_all();
  ASSERT_TRUE(WaitFor([&] { return !Player.Seeking(); }, 30));
  EXPECT_EQ(Player.CurrentPTS(), 1000000);
  EXPECT_FALSE(Player.ExactSeekRunning());
  EXPECT_FALSE(Player.SeekRequestPending());
  // An abort is pending until the video thread has seen it, or a newer seek supersedes it.
  Player.Seek(int64_t(200000), TSeekFlags{sfBackward}, false);
  Player.SeekAbort();
  EXPECT_FALSE(Player.Seeking());
  Player.Seek(int64_t(400000), TSeekFlags{sfBackward}, true);
  EXPECT_FALSE(Player.SeekAbortPending());
  EXPECT_EQ(Player.CurrentPTS(), 400000);
  // A byte seek is not exact: once the reader took it, the flag can be cleared.
  Player.Seek(int64_t(0), TSeekFlags{sfByte}, false);
  ASSERT_TRUE(WaitFor([&] { return !Player.SeekRequestPending(); }, 30));
  EXPECT_FALSE(Player.ExactSeekRunning());
  Player.ResetSeekingFlag();
  EXPECT_FALSE(Player.Seeking());
  Player.Stop(true);
}
