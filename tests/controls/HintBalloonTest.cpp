// The hint balloon: its fade-in steps, a show on a visible balloon only moving it, the abort of a
// showing whose feature went away, and the ways it closes.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "controls/HintBalloon.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// The alpha after each fade-in step until the show timer stops.
std::vector<int> Fade(THintBalloon& B) {
  std::vector<int> Steps;
  while (B.TimerShow->Enabled()) {
    B.TimerShowTimer();
    Steps.push_back(B.Alpha());
  }
  return Steps;
}

// A shown window the balloons lie on.
class HintBalloons : public ::testing::Test {
protected:
  void SetUp() override {
    Window.resize(600, 400);
    Window.show();
  }
  QWidget Window;
};

TEST_F(HintBalloons, FadeInSteps) {
  THintBalloon Five(&Window, QSize(235, 60), false);
  Five.ShowAt(QPoint(100, 200));
  const std::vector<int> A = Fade(Five);
  ASSERT_EQ(A.size(), 51u);
  EXPECT_EQ(A.front(), 5);
  EXPECT_EQ(A[49], 250);
  EXPECT_EQ(A.back(), 255);
  THintBalloon Ten(&Window, QSize(334, 72), true);
  Ten.FadeStep = 10;
  Ten.ShowAt(QPoint(500, 300));
  const std::vector<int> B = Fade(Ten);
  ASSERT_GE(B.size(), 3u);
  EXPECT_EQ(B.front(), 10);
  EXPECT_EQ(std::vector<int>(B.end() - 3, B.end()), (std::vector<int>{250, 254, 255}));
  // The pointer's corner lies at the anchor: lower left, or lower right for the right pointer.
  EXPECT_EQ(Five.geometry().bottomLeft() + QPoint(0, 1), QPoint(100, 200));
  EXPECT_EQ(Ten.geometry().bottomRight() + QPoint(1, 1), QPoint(500, 300));
}

TEST_F(HintBalloons, AShowOnAVisibleBalloonOnlyMovesIt) {
  THintBalloon B(&Window, QSize(235, 60), false);
  B.ShowAt(QPoint(50, 100));
  Fade(B);
  B.ShowAt(QPoint(80, 150));
  EXPECT_FALSE(B.TimerShow->Enabled());
  EXPECT_EQ(B.Alpha(), 255);
  EXPECT_EQ(B.pos(), QPoint(80, 150 - B.height()));
}

TEST_F(HintBalloons, ClosesAbortedOrSeen) {
  struct TRow {
    const char* What;
    std::function<void(THintBalloon&)> Close;
    bool Aborted;
  };
  bool Feature = true;
  const TRow Rows[] = {
      {"feature gone while fading", [&](THintBalloon& B) { Feature = false; B.TimerShowTimer(); }, true},
      {"close timer", [](THintBalloon& B) { Fade(B); B.TimerCloseTimer(); }, false},
      {"close mark", [](THintBalloon& B) { Fade(B); QTest::mouseClick(&B, Qt::LeftButton, {}, B.CloseMark().center()); }, false},
      {"press elsewhere", [&](THintBalloon& B) { Fade(B); QTest::mousePress(&Window, Qt::LeftButton, {}, QPoint(590, 5)); }, false},
  };
  for (const TRow& R : Rows) {
    Feature = true;
    THintBalloon B(&Window, QSize(215, 60), false);
    B.OnFadeStep = [&] { return Feature; };
    std::vector<bool> Closed;
    B.OnClosed = [&](bool Aborted) { Closed.push_back(Aborted); };
    B.ShowAt(QPoint(100, 300));
    // A press elsewhere while the balloon fades in does not close it.
    QTest::mousePress(&Window, Qt::LeftButton, {}, QPoint(590, 5));
    EXPECT_TRUE(Closed.empty()) << R.What;
    R.Close(B);
    EXPECT_EQ(Closed, std::vector<bool>{R.Aborted}) << R.What;
  }
}

// At 120 pixels per inch (factor 1.25) the undo balloon is 294 x 75 with a 64-pixel body and its
// pointer between (16, 64), (26, 75), (28, 75) and (38, 64).
TEST_F(HintBalloons, ScaledShape) {
  THintBalloon B(&Window, QSize(235, 60), false, 1.25);
  EXPECT_EQ(B.size(), QSize(294, 75));
  const QRegion M = B.mask();
  EXPECT_TRUE(M.contains(QPoint(150, 63)));
  EXPECT_FALSE(M.contains(QPoint(150, 65)));
  EXPECT_TRUE(M.contains(QPoint(27, 66)));
  EXPECT_FALSE(M.contains(QPoint(5, 70)));
  EXPECT_FALSE(M.contains(QPoint(45, 66)));
}

}  // namespace
