// Playback control and the handlers of the players' events: the closing transition of an item, the end
// of the project, state changes, opened files and reports that come late. One table of cases; each
// row builds its set afresh and calls the handlers as the players would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/preview/Players.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// Photos of 3 s (the first with a closing transition of Transition ms, a second one unless the first
// is alone) on a set whose main slot 0 holds the first, opened paused.
struct TEventsSet {
  TEventsSet(int32_t Transition, bool Alone) {
    const QString Picture = PreviewPicture(QStringLiteral("events.png"), 64, 48, 0xFF808080u);
    First = B.AddPhoto(Picture, {64, 48});
    First->Transition.Duration = Transition;
    if (!Alone) B.AddPhoto(Picture, {64, 48});
    B.LayOut();
    P = PreviewPlayers(B);
    P->OnPosition = [this](TObject*, int64_t PTS) { Reported.push_back(PTS); };
    P->OnState = [this](TObject*, TPlayState S) { States.push_back(S); };
    P->OnBeforePlay = [this](TObject*) { ++BeforePlay; };
    P->OnFileOpen = [this](TObject*, int64_t, int32_t, int32_t, int32_t&, int32_t&) { ++FileOpens; };
    Main = P->GetPlayerContext(0);
    Opened = Main->OpenFile(First, 0, 160, 90);
    P->SetFilePlayIndex(0);
    Player = Main->FPlayer();
    States.clear();
    FileOpens = 0;
  }

  std::vector<int64_t> Reported;
  std::vector<TPlayState> States;
  int BeforePlay = 0;
  int FileOpens = 0;
  TPreviewBoard B;
  TVideoItemPhoto* First = nullptr;
  std::unique_ptr<TPlayers> P;
  TPlayerContext* Main = nullptr;
  TPlayerCustom* Player = nullptr;
  bool Opened = false;
};

struct TEventsCase {
  const char* Name;
  int32_t Transition;
  bool Alone;
  std::function<void(TEventsSet&)> Run;
};

class PlayersEvents : public ::testing::TestWithParam<TEventsCase> {};

// The end of the only item: playback pauses, the end is reported, the progress is 1 only with a
// transition.
void EventsAtTheEnd(TEventsSet& T, float Progress) {
  T.P->Resume();
  ASSERT_TRUE(T.P->Playing());
  T.P->PlayerPositionEvent(T.Player, 2900000);
  EXPECT_TRUE(T.P->Playing());
  // A player that ran past the end: the end is reported.
  T.P->PlayerPositionEvent(T.Player, 3500000);
  EXPECT_FALSE(T.P->Playing());
  EXPECT_EQ(T.P->ProgressTransition(), Progress);
  EXPECT_TRUE(T.Player->Paused());
  EXPECT_EQ(T.Reported.back(), 3000000);
  EXPECT_FALSE(T.States.empty());  // Pause reports the main player's state
}

const TEventsCase EventsCases[] = {
    {"NextSlotNotReadyHoldsTheMainPlayerInTheTransition", 1000, false,
     [](TEventsSet& T) {
       T.P->Resume();
       ASSERT_TRUE(T.P->Playing());
       EXPECT_EQ(T.BeforePlay, 1);
       ASSERT_FALSE(T.Player->Paused());
       // Inside the transition (from 2 s) with the next slot not ready (Resume prepared it: it is
       // marked as loading again).
       T.P->GetPlayerContext(1)->SetisReady(false);
       T.P->PlayerPositionEvent(T.Player, 2200000);
       EXPECT_TRUE(T.P->WaitReadyNextPlayerFlag());
       EXPECT_TRUE(T.Player->Paused());
       EXPECT_TRUE(T.P->Playing());
       // The paused main player's report does not end playback while it waits.
       T.P->PlayerStateEvent(T.Player, psPause);
       EXPECT_TRUE(T.P->Playing());
       EXPECT_EQ(T.States.back(), psPause);
       EXPECT_EQ(T.Reported, (std::vector<int64_t>{2200000}));
     }},
    {"AReportWhileASeekRunsChangesNothing", 0, false,
     [](TEventsSet& T) {
       T.P->SetTimerSeekTag(1);
       T.P->PlayerPositionEvent(T.Player, 500000);
       EXPECT_TRUE(T.Reported.empty());
       EXPECT_EQ(T.Main->CurrentPTS(), 0);
     }},
    {"PositionsNeverGoBackWhilePlaying", 0, false,
     [](TEventsSet& T) {
       T.P->Resume();
       T.Reported.clear();
       T.P->PlayerPositionEvent(T.Player, 1000000);
       T.P->PlayerPositionEvent(T.Player, 500000);  // a report from before the last
       T.P->PlayerPositionEvent(T.Player, 1200000);
       EXPECT_EQ(T.Reported, (std::vector<int64_t>{1000000, 1000000, 1200000}));
       // Without a transition the progress stays 0 up to the end.
       T.P->PlayerPositionEvent(T.Player, 2990000);
       EXPECT_EQ(T.P->ProgressTransition(), 0.0f);
     }},
    {"TheEndOfTheLastItemWithoutTransition", 0, true, [](TEventsSet& T) { EventsAtTheEnd(T, 0.0f); }},
    {"TheEndOfTheLastItemWithTransition", 500, true, [](TEventsSet& T) { EventsAtTheEnd(T, 1.0f); }},
    {"ResumeBeyondTheItemsEndDoesNothing", 0, false,
     [](TEventsSet& T) {
       T.Player->Seek(2900000, TSeekFlags{sfBackward}, true);
       T.First->Duration = 1000;
       T.P->Resume();
       EXPECT_FALSE(T.P->Playing());
       EXPECT_EQ(T.BeforePlay, 0);
     }},
    {"PlayersStopCanKeepTheMainPlayer", 0, false,
     [](TEventsSet& T) {
       TPlayerContext* Next = T.P->GetPlayerContext(1);
       ASSERT_TRUE(Next->OpenFile(T.B.Item(1), 1, 160, 90));
       T.P->Resume();
       T.P->PlayersStop(true, true);
       EXPECT_EQ(T.P->FilePlayIndex(), -1);
       EXPECT_NE(T.Player->PlayState(), psStop);
       EXPECT_EQ(Next->FPlayer()->PlayState(), psStop);
       EXPECT_EQ(Next->IndexVideo(), -1);
     }},
    {"FileOpenOfTheNextSlotBlanksItsRingOnly", 0, false,
     [](TEventsSet& T) {
       T.P->SetPlxViewColor(0x0000FF);
       TPlayerContext* Next = T.P->GetPlayerContext(1);
       ASSERT_TRUE(Next->OpenFile(T.B.Item(1), 1, 160, 90));
       ASSERT_NE(Next->Frame(0).PTS.load(), PlayersNoPTS);
       int32_t W = 0, H = 0;
       // A late report of an open whose first frame is in the ring already: the frame stays.
       T.P->PlayerFileOpenEvent(Next->FPlayer(), 0, 64, 48, W, H);
       EXPECT_NE(Next->Frame(0).PTS.load(), PlayersNoPTS);
       // A report before any frame of the open blanks the ring in the view colour.
       auto* Gone = static_cast<TVideoItemPhoto*>(T.B.Item(1));
       Gone->PhotoFile = QStringLiteral("/nowhere/gone.png");
       EXPECT_FALSE(Next->OpenFile(Gone, 1, 160, 90));
       T.P->PlayerFileOpenEvent(Next->FPlayer(), 0, 64, 48, W, H);
       {
         TFrameLock L(Next->Frame(2), "test");
         EXPECT_EQ(Next->Frame(2).BmpOrig.Pixel(0, 0), 0xFFFF0000u);
         EXPECT_EQ(Next->Frame(2).BmpEff.Pixel(0, 0), 0xFFFF0000u);
         // Drawn over since: the next blank covers it again.
         Next->Frame(2).BmpOrig.SetPixel(5, 5, 0xFF00FF00u);
         Next->Frame(2).BmpEff.SetPixel(5, 5, 0xFF00FF00u);
       }
       T.P->PlayerFileOpenEvent(Next->FPlayer(), 0, 64, 48, W, H);
       {
         TFrameLock L(Next->Frame(2), "test");
         EXPECT_EQ(Next->Frame(2).BmpOrig.Pixel(5, 5), 0xFFFF0000u);
         EXPECT_EQ(Next->Frame(2).BmpEff.Pixel(5, 5), 0xFFFF0000u);
       }
       // A blank of another colour.
       T.P->SetPlxViewColor(0x00FF00);
       T.P->PlayerFileOpenEvent(Next->FPlayer(), 0, 64, 48, W, H);
       for (int32_t i = 0; i < PlayersRingSize; ++i) {
         TFrameLock L(Next->Frame(i), "test");
         EXPECT_EQ(Next->Frame(i).BmpOrig.Pixel(0, 0), 0xFF00FF00u);
         EXPECT_EQ(Next->Frame(i).BmpEff.Pixel(0, 0), 0xFF00FF00u);
       }
       // Only the main slot's opens reach the owner.
       EXPECT_EQ(T.FileOpens, 0);
       T.P->PlayerFileOpenEvent(T.Player, 0, 64, 48, W, H);
       EXPECT_EQ(T.FileOpens, 1);
     }},
    {"ALateStopReportAfterAReopenBlanksNothing", 0, false,
     [](TEventsSet& T) {
       ASSERT_NE(T.Main->Frame(0).PTS.load(), PlayersNoPTS);
       // The player was stopped and opened again before its stop report arrived.
       T.P->PlayerStateEvent(T.Player, psStop);
       EXPECT_NE(T.Main->Frame(0).PTS.load(), PlayersNoPTS);
       // A stop report of a stopped main player empties its ring.
       T.Player->Stop(true);
       T.P->PlayerStateEvent(T.Player, psStop);
       EXPECT_EQ(T.Main->Frame(0).PTS.load(), PlayersNoPTS);
     }},
};

}  // namespace

TEST_P(PlayersEvents, Holds) {
  TWatchdog Dog;
  TEventsSet T(GetParam().Transition, GetParam().Alone);
  ASSERT_TRUE(T.Opened);
  GetParam().Run(T);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayersEvents, ::testing::ValuesIn(EventsCases),
                         [](const ::testing::TestParamInfo<TEventsCase>& Info) { return std::string(Info.param.Name); });
