// Preparing the slots after the main slot and handing the main slot on, with the real players over
// three generated clips.
#include <gtest/gtest.h>

#include <QTimer>
#include <vector>

#include "engine/preview/Players.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

namespace {

// Opens item Index in the main slot paused and makes it the playing item.
bool PrepareOpenMain(TPreviewThreeClips& T, int32_t Index) {
  TPlayerContext* Main = T.P->MainPlayerContext();
  if (!Main->OpenFile(T.B.Item(Index), Index, 120, 90)) return false;
  T.P->SetFilePlayIndex(Index);
  return true;
}

const void* PrepareSession(TPlayerContext* Slot) { return Slot->PlayerNew()->Pack()->VideoState().get(); }

}  // namespace

TEST(PlayersPrepare, PreparePlayersFillsTheSlotsAfterTheMainOneUpToTheLastItem) {
  struct TRow {
    int32_t File;
    std::vector<int32_t> Expected;  // the items of slots 0, 1, 2 afterwards
  };
  const TRow Rows[] = {{0, {0, 1, 2}}, {1, {1, 2, -1}}, {2, {2, -1, -1}}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.File);
    TPreviewThreeClips T;
    ASSERT_TRUE(T.MakeThreeClips());
    ASSERT_TRUE(PrepareOpenMain(T, R.File));
    T.P->PreparePlayers();
    EXPECT_FALSE(T.P->IsBusy());
    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(T.P->GetPlayerContext(s)->IndexVideo(), R.Expected[size_t(s)]) << s;
    EXPECT_EQ(T.P->IsReadyAllPlayers(), R.File == 0);
  }
}

TEST(PlayersPrepare, ACallWhileAPrepareRunsDoesNothingAndLogsNothing) {
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  // The second item starts inside its file, so the prepare waits for a seek and handles events.
  T.B.Item(1)->CutBegin = 1000;
  T.B.LayOut();
  ASSERT_TRUE(PrepareOpenMain(T, 0));
  TLogCapture Log;
  bool Nested = false;
  QString BusyWith;
  int NestedLines = -1;
  QTimer::singleShot(0, [&] {
    Nested = true;
    BusyWith = T.P->IsBusyStr();
    const int Before = int(Log.Lines.size());
    T.P->PreparePlayers();
    T.P->PrepareNextPlayer();
    T.P->MainPlayerSeek(0);
    NestedLines = int(Log.Lines.size()) - Before;
  });
  T.P->PreparePlayers();
  ASSERT_TRUE(Nested);
  EXPECT_EQ(BusyWith, QStringLiteral("PreparePlayers"));
  EXPECT_EQ(NestedLines, 0);
  EXPECT_FALSE(T.P->IsBusy());
  EXPECT_TRUE(T.P->IsBusyStr().isEmpty());
  EXPECT_EQ(T.P->GetPlayerContext(1)->IndexVideo(), 1);
  // Positioned a frame lead before its start.
  EXPECT_EQ(T.P->GetPlayerContext(1)->FPlayer()->CurrentPTS(), 960000);
}

TEST(PlayersPrepare, ASlotHoldingTheItemIsOnlySeekedWhenItsPlayerStandsInsideTheWindow) {
  // The second item starts at 1 s: the window is 1 s - 4 x 39 ms .. 1 s + 39 ms, both ends included.
  struct TRow {
    int64_t StandsAt;
    bool Reused;
  };
  const TRow Rows[] = {{880000, true}, {840000, false}, {1000000, true}, {1040000, false}};
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  T.B.Item(1)->CutBegin = 1000;
  T.B.LayOut();
  ASSERT_TRUE(PrepareOpenMain(T, 0));
  T.P->PreparePlayers();
  TPlayerContext* Next = T.P->GetPlayerContext(1);
  ASSERT_EQ(Next->IndexVideo(), 1);
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.StandsAt);
    Next->FPlayer()->Seek(R.StandsAt, TSeekFlags{sfBackward}, true);
    ASSERT_EQ(Next->FPlayer()->CurrentPTS(), R.StandsAt);
    const void* Before = PrepareSession(Next);
    T.P->PreparePlayers();
    EXPECT_EQ(PrepareSession(Next) == Before, R.Reused);
    EXPECT_EQ(Next->IndexVideo(), 1);
    EXPECT_EQ(Next->FPlayer()->CurrentPTS(), 960000);
  }
}

TEST(PlayersPrepare, SwitchHandsTheMainSlotOnAndReloadsTheOldOneWithTheItemAfterTheNext) {
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  // A fourth clip, so that the slot left behind has an item to load.
  ASSERT_NE(T.B.AddVideo(MediaFixture(QStringLiteral("gray.mp4"))), nullptr);
  ASSERT_TRUE(PrepareOpenMain(T, 0));
  T.P->PreparePlayers();
  std::vector<int32_t> Indexes;
  std::vector<std::pair<int32_t, int32_t>> Changes;
  T.P->OnChangeFilePlayIndex = [&](int32_t I) { Indexes.push_back(I); };
  T.P->OnChangePlayer = [&](TPlayerContext* Old, TPlayerContext* New) {
    Changes.emplace_back(Old ? Old->SlotIndex() : -1, New ? New->SlotIndex() : -1);
  };
  T.P->SwitchPlayer();
  EXPECT_EQ(T.P->MainPlayerIndex(), 1);
  EXPECT_EQ(T.P->FilePlayIndex(), 1);
  EXPECT_EQ(Indexes, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(Changes, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
  EXPECT_FALSE(T.P->FlagSwitch());
  EXPECT_TRUE(T.P->GetPlayerContext(0)->FPlayer()->Mute());
  // The old main slot loads item 3 in the background.
  TPlayerContext* Old = T.P->GetPlayerContext(0);
  ASSERT_TRUE(WaitFor([&] { return Old->LoadVideoTherad() && Old->LoadVideoTherad()->Finished(); }, 60));
  EXPECT_TRUE(Old->LoadVideoTherad()->Opened());
  EXPECT_EQ(Old->IndexVideo(), 3);
}

TEST(PlayersPrepare, SwitchAtTheEdges) {
  struct TRow {
    const char* Name;
    int32_t File;           // the playing item
    int32_t MainHolds;      // the item the main slot holds
    bool SeekTimerOn;
    int32_t FileAfter;      // FilePlayIndex afterwards
    int32_t MainAfter;      // the main slot afterwards
  };
  const TRow Rows[] = {
      {"last item: pause, the main slot stays", 2, 2, false, 2, 0},
      {"after a seek the main slot holds another item: only the index follows", 1, 0, false, 0, 0},
      {"... and not even that while a seek is pending", 1, 0, true, 1, 0},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    TPreviewThreeClips T;
    ASSERT_TRUE(T.MakeThreeClips());
    ASSERT_TRUE(PrepareOpenMain(T, R.MainHolds));
    T.P->SetFilePlayIndex(R.File);
    if (R.SeekTimerOn) T.P->TimerSeekEnable();
    T.P->SwitchPlayer();
    EXPECT_EQ(T.P->FilePlayIndex(), R.FileAfter);
    EXPECT_EQ(T.P->MainPlayerIndex(), R.MainAfter);
    EXPECT_FALSE(T.P->Playing());
    T.P->TimerSeekDisable();
  }
}

TEST(PlayersPrepare, ANextVideoStandingAtItsCutEndIsRewoundWhenItBecomesTheMainOne) {
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  T.B.Item(1)->CutBegin = 400;
  static_cast<TVideoItemFile*>(T.B.Item(1))->CutEnd = 1200;
  T.B.LayOut();
  ASSERT_TRUE(PrepareOpenMain(T, 0));
  T.P->PrepareNextPlayer();
  TPlayerContext* Next = T.P->GetPlayerContext(1);
  ASSERT_EQ(Next->IndexVideo(), 1);
  Next->FPlayer()->Seek(1200000, TSeekFlags{sfBackward}, true);
  T.P->SwitchPlayer();
  EXPECT_EQ(T.P->MainPlayerIndex(), 1);
  EXPECT_EQ(Next->FPlayer()->CurrentPTS(), 400000);
}

TEST(PlayersPrepare, SetMainPlayerIndexWithoutAHandlerKeepsThePlayingItem) {
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  T.P->SetFilePlayIndex(1);
  T.P->SetMainPlayerIndex(2);
  EXPECT_EQ(T.P->MainPlayerIndex(), 2);
  EXPECT_EQ(T.P->FilePlayIndex(), 1);
  T.P->IncPlayerIndex();
  EXPECT_EQ(T.P->MainPlayerIndex(), 0);
}

// A prepare of the slot that already holds the next item only seeks it, whether the preview is
// smaller than the source (its picture scaled down to the preview) or larger (the source decoded
// at its own size): reopening it on every seek costs an open of the file each time.
TEST(PlayersPrepare, ASecondPrepareOfTheNextItemKeepsItsPlayerOpenAtEverySize) {
  for (const TPoint Preview : {TPoint(160, 90), TPoint(1280, 720)}) {
    SCOPED_TRACE(Preview.X);
    TPreviewThreeClips T;
    ASSERT_TRUE(T.MakeThreeClips(Preview.X, Preview.Y));
    ASSERT_TRUE(PrepareOpenMain(T, 0));
    T.P->PrepareNextPlayer();
    TPlayerContext* Next = T.P->GetPlayerContext(1);
    ASSERT_EQ(Next->IndexVideo(), 1);
    const void* Before = PrepareSession(Next);
    ASSERT_NE(Before, nullptr);
    T.P->PrepareNextPlayer();
    EXPECT_EQ(PrepareSession(Next), Before);
    EXPECT_EQ(Next->IndexVideo(), 1);
    // A slot that let its clip go opens it again.
    Next->Stop(true);
    T.P->PrepareNextPlayer();
    EXPECT_EQ(Next->IndexVideo(), 1);
    EXPECT_NE(Next->FPlayer()->PlayState(), psStop);
  }
}
