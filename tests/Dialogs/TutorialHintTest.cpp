// The painted first-time hints: their pictures (veil, lightened and framed targets, texts kept inside
// the window, the cutting disc) and their show sequence over a window of the test's own (shown once,
// results by key and press, the notices' timer held and given back on every way out).
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "Dialogs/DlgTutorialHint/HintHost.h"
#include "Dialogs/DlgTutorialHint/TutorialHint.h"
#include "Dialogs/DlgTutorialHint/TutorialHintMembers.h"
#include "Dialogs/DlgTutorialHint/TutorialHintPicture.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

using namespace TutorialHintPicture;

int AlphaAt(const QImage& P, int X, int Y) { return qAlpha(P.pixel(X, Y)); }

// The highest alpha inside R less its 2-pixel frame.
int MaxInnerAlpha(const QImage& P, const QRect& R) {
  int Max = 0;
  const QRect Inner = R.adjusted(2, 2, -2, -2) & P.rect();
  for (int y = Inner.top(); y <= Inner.bottom(); ++y)
    for (int x = Inner.left(); x <= Inner.right(); ++x) Max = std::max(Max, AlphaAt(P, x, y));
  return Max;
}

TEST(TutorialHintPicture, TargetsAreLightenedAndFramedWhereverTheyLie) {
  struct TRow {
    const char* What;
    QRect Target;
  };
  const QSize Size(400, 300);
  const TRow Rows[] = {{"inside", QRect(50, 60, 80, 40)},
                       {"at the right edge", QRect(360, 100, 80, 40)},
                       {"partly negative", QRect(-30, -20, 80, 60)},
                       {"empty", QRect()}};
  for (const TRow& R : Rows) {
    QImage P = Start(Size);
    Highlight(P, R.Target, 0x82);
    // The veil outside the target is untouched.
    EXPECT_EQ(P.pixel(200, 290), VeilColour) << R.What;
    if (R.Target.isEmpty()) {
      EXPECT_EQ(P.pixel(0, 0), VeilColour) << R.What;
      continue;
    }
    const QRect Inside = R.Target & P.rect();
    EXPECT_LE(MaxInnerAlpha(P, R.Target), 0x32) << R.What;
    // The frame is opaque amber on the target's inside edge where it lies in the picture.
    if (R.Target.top() >= 0) {
      EXPECT_EQ(P.pixel(Inside.center().x(), R.Target.top()), AmberColour) << R.What;
    }
    if (R.Target.bottom() < Size.height()) {
      EXPECT_EQ(P.pixel(Inside.center().x(), R.Target.bottom() - 1), AmberColour) << R.What;
    }
  }
}

TEST(TutorialHintPicture, TextBlocksStayFiveInsideTheRightEdge) {
  QImage P = Start(QSize(300, 200));
  QSize Block;
  const auto Lines = TutorialHintPicture::Lines(
      {QStringLiteral("Для добавления перехода"), QStringLiteral("перетащите его между двумя клипами")},
      HintFont(20), &Block);
  const int H = QFontMetrics(HintFont(20)).height();
  EXPECT_EQ(Block.height(), RoundEven(2.1 * H));
  EXPECT_EQ(Lines[1].Y, H);
  const QRect At = TextBlock(P, Lines, Block, 250, 40);
  EXPECT_EQ(At.x() + At.width(), std::min(300 - 5, 250 + Block.width()));
  EXPECT_EQ(At.y(), 40);
  // Only the text's own pixels are written, opaque; the block's fill stays the veil.
  int Opaque = 0;
  for (int y = At.top(); y <= At.bottom(); ++y)
    for (int x = std::max(0, At.left()); x <= At.right(); ++x) {
      const QRgb C = P.pixel(x, y);
      EXPECT_TRUE(C == VeilColour || qAlpha(C) == 255);
      Opaque += qAlpha(C) == 255;
    }
  EXPECT_GT(Opaque, 0);
  for (int y = 0; y < P.height(); ++y) EXPECT_EQ(P.pixel(299, y), VeilColour);
}

TEST(TutorialHintPicture, TheCuttingDiscIsCutUnderItsRing) {
  QImage P = Start(QSize(200, 200));
  DiscCut(P, QPoint(50, 50));
  // Inside the disc the alpha drops; the square's corners outside the disc keep the veil.
  EXPECT_EQ(AlphaAt(P, 50 + 33, 50 + 33), qAlpha(VeilColour) & 0x32);
  EXPECT_EQ(P.pixel(51, 51), VeilColour);
  Ring(P, QPoint(50, 50));
  EXPECT_GT(AlphaAt(P, 50 + 33, 51), qAlpha(VeilColour) & 0x32);  // the ring over the disc's edge
  // A disc partly outside the picture writes only its inside part.
  QImage Edge = Start(QSize(40, 40));
  DiscCut(Edge, QPoint(-30, -30));
  EXPECT_EQ(Edge.size(), QSize(40, 40));
  EXPECT_EQ(AlphaAt(Edge, 2, 2), qAlpha(VeilColour) & 0x32);
}

TEST(TutorialHintPicture, TheCloseButtonAndItsHover) {
  for (const double Scale : {1.0, 1.5}) {
    QImage P = Start(QSize(800, 300));
    const QImage Before = P;
    const int M = RoundEven(22 * Scale), D = RoundEven(32 * Scale);
    const QRect B = CloseButton(P, M, D, Scale);
    // The design's size, wider only where the font's text needs it: nothing is drawn past the frame.
    EXPECT_GE(B.width(), RoundEven(197 * Scale));
    EXPECT_EQ(B.height(), RoundEven(46 * Scale));
    const QRect Right(B.right() + 1, B.top(), P.width() - B.right() - 1, B.height());
    EXPECT_EQ(P.copy(Right), Before.copy(Right));
    const QRect Left(0, B.top(), B.left(), B.height());
    EXPECT_EQ(P.copy(Left), Before.copy(Left));
    // The whole text fits inside the frame: its rightmost light pixel stands clear of the frame.
    int Rightmost = -1;
    for (int Y = B.top() + 1; Y < B.bottom(); ++Y)
      for (int X = B.left() + 1; X < B.right(); ++X)
        if (qGray(P.pixel(X, Y)) > 160) Rightmost = std::max(Rightmost, X);
    EXPECT_GT(Rightmost, B.center().x());
    EXPECT_LT(Rightmost, B.right() - 2);
    EXPECT_EQ(B.x() + B.width(), 800 - M);
    EXPECT_EQ(B.y(), D);
    EXPECT_EQ(P.pixel(B.center().x(), B.top()), CloseFrameColour);
    const QImage Text = P.copy(B.adjusted(1, 1, -1, -1));
    CloseButtonFrame(P, B, true);
    EXPECT_EQ(P.pixel(B.center().x(), B.top()), 0xFFFFFFFFu);
    // The hover changes the frame only; the text stays.
    EXPECT_EQ(P.copy(B.adjusted(1, 1, -1, -1)), Text);
  }
  EXPECT_EQ(RoundEven(22.5), 22);
  EXPECT_EQ(RoundEven(49.5), 50);
}

// ---- The show sequence ----

class THost : public IHintHost {
public:
  THost() {
    Window.resize(800, 600);
    Window.show();
    News.SetInterval(5000);
  }
  QWidget* HintWindow() override { return &Window; }
  TTimer* HintNewsTimer() override { return &News; }
  QWidget Window;
  TTimer News;
};

void Forget(const char* Value) {
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  Reg.DeleteValue(QString::fromLatin1(Value));
}
bool Stored(const char* Value) {
  TRegistry Reg;
  return OpenProgramRegKey(&Reg) && Reg.ValueExists(QString::fromLatin1(Value));
}

// Runs Act on the hint once it is open (its event loop runs).
void WhenOpen(QWidget& Window, std::function<void(TFormTutorialHint&)> Act) {
  QTimer::singleShot(0, &Window, [&Window, Act] {
    auto* Hint = Window.findChild<TFormTutorialHint*>();
    ASSERT_NE(Hint, nullptr);
    Act(*Hint);
  });
}

TEST(TutorialHintShow, ResultsByKeyAndPressAndShownOnce) {
  const QRect Cell(100, 120, 90, 70);
  struct TRow {
    const char* What;
    bool Cutting;
    std::function<void(TFormTutorialHint&)> Act;
    int Result;
  };
  const TRow Rows[] = {
      {"key", false, [](TFormTutorialHint& H) { QTest::keyClick(&H, Qt::Key_Space); }, 2},
      {"press inside", false, [&](TFormTutorialHint& H) { QTest::mousePress(&H, Qt::LeftButton, {}, Cell.center()); }, 1},
      {"press outside", false, [](TFormTutorialHint& H) { QTest::mousePress(&H, Qt::LeftButton, {}, QPoint(700, 500)); }, 2},
      {"cutting key", true, [](TFormTutorialHint& H) { QTest::keyClick(&H, Qt::Key_Escape); }, 2},
      {"cutting inside", true, [&](TFormTutorialHint& H) { QTest::mousePress(&H, Qt::RightButton, {}, Cell.center()); }, 1},
      {"cutting outside", true, [](TFormTutorialHint& H) { QTest::mousePress(&H, Qt::LeftButton, {}, QPoint(5, 590)); }, 7},
  };
  for (const TRow& R : Rows) {
    THost Host;
    const char* Value = R.Cutting ? "FormCuttingHintShow" : "FormTransitionHintShow";
    Forget(Value);
    Host.News.SetEnabled(true);
    bool NewsHeld = false;
    WhenOpen(Host.Window, [&](TFormTutorialHint& H) {
      // While open the notices wait, the hint covers the window and the value is already there.
      NewsHeld = !Host.News.Enabled() && Host.News.Tag == 1 && Stored(Value) &&
                 (R.Cutting ? IsCuttingHintVisible() : IsTransitionHintVisible()) && H.geometry().topLeft() == QPoint(0, 0);
      R.Act(H);
    });
    const int Result = R.Cutting ? ShowCuttingHint(Host, QRect(Cell.topLeft(), QSize(67, 67)).translated(
                                                             (Cell.width() - 67) / 2, 0),
                                                   0)
                                 : ShowTransitionHint(Host, Cell);
    EXPECT_EQ(Result, R.Result) << R.What;
    EXPECT_TRUE(NewsHeld) << R.What;
    EXPECT_TRUE(Host.News.Enabled()) << R.What;
    EXPECT_EQ(Host.News.Tag, 0) << R.What;
    EXPECT_EQ(Host.Window.findChild<TFormTutorialHint*>(), nullptr) << R.What;
    EXPECT_FALSE(IsTransitionHintVisible() || IsCuttingHintVisible()) << R.What;
    // Once shown, never again: the timer and the window are not touched.
    Host.News.Tag = 5;
    Host.News.SetEnabled(false);
    EXPECT_EQ(R.Cutting ? ShowCuttingHint(Host, Cell, 0) : ShowTransitionHint(Host, Cell), 2) << R.What;
    EXPECT_EQ(Host.News.Tag, 5) << R.What;
    EXPECT_FALSE(Host.News.Enabled()) << R.What;
  }
}

TEST(TutorialHintShow, AMinimisedWindowGetsNoHintAndNothingWritten) {
  THost Host;
  Forget("FormTransitionHintShow");
  Host.Window.showMinimized();
  EXPECT_EQ(ShowTransitionHint(Host, QRect(10, 10, 50, 50)), 2);
  EXPECT_FALSE(Stored("FormTransitionHintShow"));
}

// A failing composition must not leave the notices stopped for the rest of the run.
TEST(TutorialHintShow, AFailingCompositionGivesTheNoticesBack) {
  THost Host;
  Forget("FormTestHintShow");
  Host.News.SetEnabled(true);
  EXPECT_THROW(ShowTutorialHint(Host, QStringLiteral("FormTestHintShow"), true,
                                [](TFormTutorialHint&) { throw std::runtime_error("compose"); }),
               std::runtime_error);
  EXPECT_TRUE(Host.News.Enabled());
  EXPECT_EQ(Host.News.Tag, 0);
  EXPECT_EQ(Host.Window.findChild<TFormTutorialHint*>(), nullptr);
  EXPECT_FALSE(IsTutorialHintVisible(QStringLiteral("FormTestHintShow")));
  Forget("FormTestHintShow");
}

// Targets stay on their controls wherever the window lies, left of or above the primary screen too.
TEST(TutorialHintShow, TargetsLieOnTheirControlsWhereverTheWindowIs) {
  for (const QPoint At : {QPoint(-1500, 40), QPoint(0, 0)}) {
    THost Host;
    Host.Window.move(At);
    QListWidget List(&Host.Window);
    List.setGeometry(20, 30, 150, 200);
    List.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    List.show();
    const QRect Cell(300, 40, 90, 70);
    Forget("FormEffectsHintShow");
    QList<QRect> Targets;
    QImage Picture;
    WhenOpen(Host.Window, [&](TFormTutorialHint& H) {
      Targets = H.Targets;
      Picture = H.Picture;
      QTest::keyClick(&H, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowEffectsHint(Host, &List, Cell), 2);
    ASSERT_EQ(Targets.size(), 2);
    const int Rows = 3 * List.sizeHintForRow(0);
    EXPECT_EQ(Targets[0].topLeft(), QPoint(20, 30)) << At.x();
    EXPECT_EQ(Targets[0].height(), std::min(200, Rows)) << At.x();
    EXPECT_EQ(Targets[1], Cell) << At.x();
    EXPECT_EQ(Picture.pixel(Cell.center().x(), Cell.top()), AmberColour) << At.x();
    EXPECT_EQ(Picture.pixel(20 + 10, 30), AmberColour) << At.x();
  }
}

}  // namespace
