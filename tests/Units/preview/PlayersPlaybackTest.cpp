// The preview engine playing a clip through its main slot, drawn by the headless view tick.
#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <vector>

#include "Units/preview/Players.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"
#include "support/PreviewTick.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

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
  // Declared after the two vectors, so it is destroyed before them and its handlers, which hold
  // references to both, can't outlive them.
  TPlayers P(nullptr, &B.Board);
  P.SetFrameWidth(160);
  P.SetFrameHeight(90);
  P.OnPosition = [&](TObject*, int64_t PTS) { Positions.push_back(PTS); };
  P.OnState = [&](TObject*, TPlayState S) { States.push_back(S); };
  TPlayerContext* Slot = P.GetPlayerContext(0);
  ASSERT_TRUE(Slot->OpenFile(V, 0, 120, 90));
  P.SetFilePlayIndex(0);
  // The handlers were set before the file was opened, so the first position can't be missed;
  // playback starts only once it has arrived.
  ASSERT_TRUE(WaitFor([&] { return !Positions.empty(); }, 30));
  P.Resume();
  ASSERT_TRUE(P.Playing());
  TBitmap32 Page;
  int Drawn = 0;
  int64_t LastPTS = -1;
  const auto Start = std::chrono::steady_clock::now();
  while (P.Playing() && std::chrono::steady_clock::now() - Start < std::chrono::seconds(60)) {
    TPreviewTickInfo Info;
    if (PreviewTick(P, Page, &Info)) {
      ++Drawn;
      // Adding half of the 40000 step rounds to the nearest frame: 79999 and 80000 both give 2.
      const int N = int((Info.PTS + 20000) / 40000);
      const QImage Image = Page.ToImage();
      EXPECT_EQ(GrayFrameNumber(Image), N);
      // The 120-wide picture in the 160-wide frame leaves 20 pixels on each side, so x = 5 lies in
      // the left bar.
      EXPECT_EQ(qAlpha(Image.pixel(5, 45)), 255);
      EXPECT_EQ(Image.pixel(5, 45) & 0xFFFFFF, 0u);  // the bars
      // Equal times are allowed, since a tick may draw the same frame again.
      EXPECT_GE(Info.PTS, LastPTS);
      LastPTS = Info.PTS;
    }
    // The condition never holds, so this is just a short pause between ticks.
    WaitFor([] { return false; }, 0.02);
  }
  EXPECT_FALSE(P.Playing());
  EXPECT_GT(Drawn, 20);
  EXPECT_TRUE(std::is_sorted(Positions.begin(), Positions.end()));
  EXPECT_GE(Positions.back(), 1900000);
  EXPECT_NE(std::find(States.begin(), States.end(), psEnd), States.end());
}
