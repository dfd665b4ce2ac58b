// The preview engine playing a clip through its main slot, drawn by the headless view tick.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <vector>

#include "engine/preview/Players.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"
#include "support/PreviewTick.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include "platform/media/FFPlayer.h"

TEST(PlayersPlayback, GrayClipPlaysToItsEndAndEveryDrawnFrameShowsItsNumber) {
  TWatchdog Dog(120);
  TPreviewBoard B;
  TVideoItemFile* V = B.AddVideo(MediaFixture(QStringLiteral("gray.mp4")));
  ASSERT_NE(V, nullptr);
  // No closing transition: the last item would fade to black over it.
  V->Transition.Duration = 0;
  B.LayOut();
  std::vector<int64_t> Positions;
  std::vector<TPlayState> States;
  TPlayers P(nullptr, &B.Board);
  P.SetFrameWidth(160);
  P.SetFrameHeight(90);
  P.OnPosition = [&](TObject*, int64_t PTS) { Positions.push_back(PTS); };
  P.OnState = [&](TObject*, TPlayState S) { States.push_back(S); };
  TPlayerContext* Slot = P.GetPlayerContext(0);
  ASSERT_TRUE(Slot->OpenFile(V, 0, 120, 90));
  P.SetFilePlayIndex(0);
  ASSERT_TRUE(WaitFor([&] { return !Positions.empty(); }, 30));
  P.Resume();
  ASSERT_TRUE(P.Playing());
  TBitmap32 Page;
  int Drawn = 0;
  int64_t LastPTS = -1, TickedPTS = INT64_MIN;
  while (P.Playing()) {
    // A tick once the player has shown another frame, or stands at its end; what the player has
    // reported runs first.
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitFor(
        [&] {
          TPlayerCustom* Main = P.MainPlayer();
          return !P.Playing() || !Main || Main->CurrentPTS() != TickedPTS || Main->Paused() ||
                 Main->PlayState() == psEnd;
        },
        60));
    TickedPTS = P.MainPlayer() ? P.MainPlayer()->CurrentPTS() : INT64_MIN;
    TPreviewTickInfo Info;
    if (PreviewTick(P, Page, &Info)) {
      ++Drawn;
      const int N = int((Info.PTS + 20000) / 40000);
      const QImage Image = Page.ToImage();
      EXPECT_EQ(GrayFrameNumber(Image), N);
      EXPECT_EQ(qAlpha(Image.pixel(5, 45)), 255);
      EXPECT_EQ(Image.pixel(5, 45) & 0xFFFFFF, 0u);  // the bars
      EXPECT_GE(Info.PTS, LastPTS);
      LastPTS = Info.PTS;
    }
  }
  EXPECT_FALSE(P.Playing());
  EXPECT_GT(Drawn, 20);
  EXPECT_TRUE(std::is_sorted(Positions.begin(), Positions.end()));
  EXPECT_GE(Positions.back(), 1900000);
  EXPECT_NE(std::find(States.begin(), States.end(), psEnd), States.end());
}

TEST(PlayersPlayback, ThreeClipsPlayThroughWithASwitchAtEachBoundaryAndNoWaitForASlot) {
  TPreviewProcessors Processors(8);
  TPreviewThreeClips T;
  ASSERT_TRUE(T.MakeThreeClips());
  TPlayers& P = *T.P;
  P.Seek(0, true);
  ASSERT_EQ(P.FilePlayIndex(), 0);
  std::vector<int32_t> Indexes;
  std::vector<float> MaxProgress(3, 0.0f), MinProgress(3, 1.0f);
  bool Waited = false;
  const auto Sample = [&] {
    const int32_t File = P.FilePlayIndex();
    if (File < 0 || File > 2) return;
    MaxProgress[size_t(File)] = std::max(MaxProgress[size_t(File)], P.ProgressTransition());
    MinProgress[size_t(File)] = std::min(MinProgress[size_t(File)], P.ProgressTransition());
    Waited = Waited || P.WaitReadyNextPlayerFlag();
  };
  // The furthest position the set has told of its main player.
  int64_t Told = INT64_MIN;
  P.OnPosition = [&](TObject*, int64_t PTS) {
    Told = std::max(Told, PTS);
    Sample();
  };
  P.OnChangeFilePlayIndex = [&](int32_t I) {
    Indexes.push_back(I);
    Told = INT64_MIN;
  };
  P.Resume();
  ASSERT_TRUE(P.Playing());
  EXPECT_TRUE(P.IsReadyAllPlayers());
  TBitmap32 Page;
  std::vector<int32_t> Shown;
  TPlayerCustom* TickedMain = nullptr;
  int64_t TickedMainPTS = INT64_MIN, TickedNextPTS = INT64_MIN;
  while (P.Playing()) {
    // A tick reads the players as they stand and may hand the main slot on: it comes once a player
    // has shown a frame since the last one and the set has been told of the main player's frame,
    // so that the progress the set reports keeps up with what the tick goes by.
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitFor(
        [&] {
          if (!P.Playing()) return true;
          TPlayerCustom* Main = P.MainPlayer();
          if (!Main) return true;
          const int64_t MainPTS = Main->CurrentPTS();
          TPlayerCustom* Next = P.GetNextPlayer();
          const int64_t NextPTS = Next ? Next->CurrentPTS() : INT64_MIN;
          const bool Moved = Main != TickedMain || MainPTS != TickedMainPTS || NextPTS != TickedNextPTS ||
                             Main->Paused() || Main->PlayState() == psEnd;
          return Moved && Told >= MainPTS;
        },
        60));
    TickedMain = P.MainPlayer();
    TickedMainPTS = TickedMain ? TickedMain->CurrentPTS() : INT64_MIN;
    TickedNextPTS = P.GetNextPlayer() ? P.GetNextPlayer()->CurrentPTS() : INT64_MIN;
    TPreviewTickInfo Info;
    if (PreviewTick(P, Page, &Info) && (Shown.empty() || Shown.back() != Info.FilePlayIndex))
      Shown.push_back(Info.FilePlayIndex);
    Sample();
  }
  EXPECT_FALSE(P.Playing());
  EXPECT_EQ(P.FilePlayIndex(), 2);
  EXPECT_EQ(Shown, (std::vector<int32_t>{0, 1, 2}));
  std::vector<int32_t> Distinct;
  for (int32_t I : Indexes)
    if (Distinct.empty() || Distinct.back() != I) Distinct.push_back(I);
  EXPECT_EQ(Distinct, (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(Waited);
  // Each clip's progress starts at 0 and runs on through the clip's closing transition.
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(MinProgress[size_t(i)], 0.0f) << i;
    EXPECT_GE(MaxProgress[size_t(i)], 0.9f) << i;
  }
}

TEST(PlayersPlayback, TheSetGoesWhilePlayingSeekingLoadingAndComposing) {
  TPreviewProcessors Processors(8);
  enum TMode { Playing, Seeking, Loading, Composing };
  for (const TMode Mode : {Playing, Seeking, Loading, Composing}) {
    SCOPED_TRACE(int(Mode));
    TPreviewThreeClips T;
    ASSERT_TRUE(T.MakeThreeClips());
    TPlayers& P = *T.P;
    P.Seek(0, true);
    switch (Mode) {
      case Playing:
        P.Resume();
        WaitFor([&] { return P.MainPlayer()->CurrentPTS() > 200000; }, 30);
        break;
      case Seeking:
        P.Seek(3200000, false);  // pending on the timer
        P.MainPlayer()->Seek(int64_t(1500000), TSeekFlags{sfBackward}, false);
        break;
      case Loading:
        P.GetPlayerContext(1)->StartLoad(T.B.Item(2), 2, 120, 90);
        P.GetPlayerContext(2)->StartLoad(T.B.Item(1), 1, 120, 90);
        break;
      case Composing:
        P.Resume();
        WaitFor([&] { return P.MainPlayerContext()->EffectThread()->ComposedFrames() > 2; }, 30);
        break;
    }
    T.P.reset();  // the fixture's watchdog guards it
  }
}
