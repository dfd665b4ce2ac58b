// Seeking the paused preview in and around a transition: the view shows the picture of the time
// the position bar was set to, both clips at their own frames of that time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "controls/TimePosbarAccess.h"
#include "engine/preview/Players.h"
#include "program/MainOverlaySupport.h"
#include "program/window/Main.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// The grey of gray.mp4's frame N (luma 16 + 4N in the limited range).
int SeekGrayOf(int64_t N) { return int(std::lround(4.0 * double(N) * 255.0 / 219.0)); }

// The share of B's pixels whose grey lies within 6 (about one frame of gray.mp4) of Grey.
double SeekShareOf(const TBitmap32& B, int Grey) {
  int64_t N = 0;
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x)
      if (std::abs(int(B.Pixel(x, y) & 0xFF) - Grey) <= 6) ++N;
  return B.Empty() ? 0 : double(N) / (double(B.Width()) * B.Height());
}

// The share of B's pixels that are neither black (the bars) nor within 6 of one of the two greys.
double SeekShareOfOthers(const TBitmap32& B, int First, int Second) {
  int64_t N = 0;
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x) {
      const int G = int(B.Pixel(x, y) & 0xFF);
      if (G > 6 && std::abs(G - First) > 6 && std::abs(G - Second) > 6) ++N;
    }
  return B.Empty() ? 0 : double(N) / (double(B.Width()) * B.Height());
}

}  // namespace

// Two 2-s clips of numbered frames joined by a 0.5-s transition, the position bar clicked at times
// before, inside (near its start, middle and end, out of order) and after it. Each time the page
// shows the frames of that time: before and after the transition the one clip's frame alone,
// inside it the outgoing clip's frame and, once the transition has gone far enough to show it, the
// incoming clip's frame of that time (not its first frame), and no other picture.
TEST(MainPreviewSeek, ClicksInAndAroundATransitionShowThatTime) {
  TPreviewWindow W;
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(Gray.isEmpty());
  TVideoItemFile* A = W.B.AddVideo(Gray);
  TVideoItemFile* B = W.B.AddVideo(Gray);
  ASSERT_TRUE(A && B);
  A->Transition.Duration = 500;
  A->Transition.Index = -1;  // the set's own picture transition, no mask
  B->Transition.Duration = 0;
  W.MakePlayers();
  ASSERT_EQ(B->time_offset_us, 1500000);
  // Frame centres, so that each time names one frame of each clip; the first click goes straight
  // into the transition, with the incoming clip not open yet.
  for (const int64_t Ms : {1740, 1020, 1580, 1980, 1660, 2100, 1540, 1260, 1820}) {
    SCOPED_TRACE(Ms);
    // A click on the bar: the press and the release at the same place.
    SetTimePosbarPosition(W.Main.ProgressBar, Ms);
    W.Main.ProgressBarChangePosBegin(Ms);
    W.Main.ProgressBarChangePosEnd(Ms);
    ASSERT_TRUE(WaitFor([&] { return !W.P->Seeking(true) && !W.P->TimerSeekEnabled() && !W.P->IsBusy(); }, 60));
    TickPreview(W.Main);
    const int64_t Us = Ms * 1000;
    const bool Out = Us < 2000000, In = Us >= B->time_offset_us;
    const int OutGrey = Out ? SeekGrayOf(Us / 40000) : -100;
    const int InGrey = In ? SeekGrayOf((Us - B->time_offset_us) / 40000) : -100;
    const double Progress = In && Out ? double(Us - B->time_offset_us) / 500000.0 : 0;
    const TBitmap32& Shown = *W.Page()->Bitmap();
    ASSERT_FALSE(Shown.Empty());
    EXPECT_LT(SeekShareOfOthers(Shown, OutGrey, InGrey), 0.01) << "a picture of another time is shown";
    if (Out && Progress < 0.85) {
      EXPECT_GT(SeekShareOf(Shown, OutGrey), 0.05) << "no outgoing frame " << OutGrey;
    }
    if (In && (!Out || Progress > 0.15)) {
      EXPECT_GT(SeekShareOf(Shown, InGrey), 0.05) << "no incoming frame " << InGrey;
    }
  }
}
