// The crop window: the rectangle's mapping through the clip's turn and flips, the proportions, the
// band's drags, and the window itself on a photo and a video made at test time: what it opens
// with, what it stores, and that a change typed just before "Сохранить" is the one stored.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Dialogs/DlgCrop/DlgCrop.h"
#include "engine/project/SplicerClass.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "controls/RubberbandLayer.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"

namespace {

// X, Y, W and H are a corner and a size, unlike the edge-based TRect and TFloatRect used further
// down. FApply and SrcSize keep their defaults, so a test that needs a stored crop sets both
// itself.
TCropInfo Rect(int32_t X, int32_t Y, int32_t W, int32_t H) {
  TCropInfo C;
  C.X = X, C.Y = Y, C.W = W, C.H = H;
  return C;
}

// A 320 x 240 photo that is already placed (Tp = 1) and whose crop is the whole picture. Tests
// change single fields of it, so the sizes here are the base for the numbers they expect: 312 as
// the largest X, 180 as the 16:9 height, 49 play steps for the 5000 ms.
std::unique_ptr<TVideoItemPhoto> Photo() {
  auto P = std::make_unique<TVideoItemPhoto>();
  P->PhotoFile = MediaFixture(QStringLiteral("halves.jpg"));
  P->PhotoSize = TPoint(320, 240);
  P->OrigSize = P->PhotoSize;
  P->Duration = 5000;
  P->PositionInfo.Tp = 1;
  P->PositionInfo.Width = 320;
  P->PositionInfo.Height = 240;
  P->CropInfo.W = 320;
  P->CropInfo.H = 240;
  return P;
}

// Shows the window on Item and runs Act inside it.
int32_t ShowOn(TVideoItem& Item, TPoint Ratio, const std::function<void(TFormCrop*)>& Act) {
  // Returns what ShowCropVideoItem returns: 1 after ButtonApply, 2 after ButtonClose. The start
  // position is fixed at 0, so a test that needs another one calls ShowCropVideoItem itself.
  return WithModal<TFormCrop, int32_t>([&] { return ShowCropVideoItem(Item, 0, nullptr, Ratio); }, Act);
}

// The boxes hold display coordinates, that is, the rectangle as seen after the clip's turn, in the
// order x, y, w, h. On a turned clip they differ from the stored CropInfo.
std::array<int32_t, 4> Boxes(TFormCrop* F) {
  return {F->CropXEdit->Value(), F->CropYEdit->Value(), F->CropWEdit->Value(), F->CropHEdit->Value()};
}

// A test video of W x H and Seconds made at test time, loaded into V with its place on the frame
// (the whole frame) set.
bool LoadCropVideo(TVideoItemFile& V, const QString& Name, int32_t W, int32_t H, const char* Seconds) {
  // Seconds is text so that a fraction such as "0.6" reaches ffmpeg as written. W and H have to be
  // even, because libx264 refuses odd sizes with yuv420p.
  const QString File = MakeMediaFile(
      Name, QStringList{"-f", "lavfi", "-i", QStringLiteral("testsrc=s=%1x%2:r=25:d=%3").arg(W).arg(H).arg(QLatin1String(Seconds)),
                        "-c:v", "libx264", "-pix_fmt", "yuv420p"});
  // A failed load is reported by the return value, which callers must assert before they show the
  // window on V.
  if (!V.LoadFromFileVideo(File)) return false;
  // Tp = 1 marks the clip as placed. With 0 the window would open with the project's proportions
  // instead of the clip's own rectangle.
  V.PositionInfo.Tp = 1;
  V.PositionInfo.Width = W;
  V.PositionInfo.Height = H;
  return true;
}

}  // namespace

// Each of the four turns is combined with each of the four flip pairs, taken to display
// coordinates and back to the source. The frame is not square and the four rectangle values
// differ, so an exchanged axis or side shows up.
TEST(CropMapping, RoundTripsOverEveryTurnAndFlip) {
  const TPoint S(1920, 1080);
  const TCropInfo Stored = Rect(100, 50, 640, 360);
  struct TRow {
    // Quarter turns clockwise: 1 is 90 degrees, 3 is 270. For R = 1 the stored (100, 50, 640, 360)
    // becomes x = 1080 - 360 - 50 = 670, y = 100, with width and height exchanged.
    int32_t R;
    std::array<int32_t, 4> Display;  // x, y, w, h
  } Rows[] = {
      {0, {100, 50, 640, 360}},
      {1, {1080 - 360 - 50, 100, 360, 640}},
      {2, {1920 - 640 - 100, 1080 - 360 - 50, 640, 360}},
      {3, {50, 1920 - 640 - 100, 360, 640}},
  };
  for (const TRow& Row : Rows) {
    for (int32_t Flips = 0; Flips < 4; ++Flips) {
      // Bit 0 of Flips is the horizontal flip and bit 1 the vertical one, so 0 to 3 covers none,
      // H, V and both.
      const bool H = Flips & 1, V = Flips & 2;
      SCOPED_TRACE(testing::Message() << "r " << Row.R << " H " << H << " V " << V);
      TCropInfo C = Stored;
      CropSourceToDisplay(C, S, Row.R);
      // The table holds positions without flips, so it is compared directly only here; the flipped
      // cases are derived from it below.
      if (Flips == 0) {
        EXPECT_EQ((std::array{C.X, C.Y, C.W, C.H}), Row.Display);
      }
      // The flips work on the already turned rectangle, which is why they come after
      // CropSourceToDisplay and need the turn to know the frame's sides.
      CropApplyFlips(C, S, Row.R, H, V);
      // Mirrored inside the turned frame.
      const int32_t A = (Row.R % 2) ? S.Y : S.X, B = (Row.R % 2) ? S.X : S.Y;
      // For R = 1 the turned frame is 1080 wide, so x = 670 mirrors to 1080 - 360 - 670 = 50. The
      // size does not change.
      if (H) {
        EXPECT_EQ(C.X, A - Row.Display[2] - Row.Display[0]);
      }
      if (V) {
        EXPECT_EQ(C.Y, B - Row.Display[3] - Row.Display[1]);
      }
      // Mirroring twice gives the rectangle back, so the same call undoes the flips. It has to run
      // before CropDisplayToSource, which knows only the turn.
      CropApplyFlips(C, S, Row.R, H, V);
      CropDisplayToSource(C, S, Row.R);
      EXPECT_EQ((std::array{C.X, C.Y, C.W, C.H}), (std::array{Stored.X, Stored.Y, Stored.W, Stored.H}));
    }
  }
  // Any other turn leaves the rectangle as it is.
  TCropInfo C = Stored;
  CropSourceToDisplay(C, S, 7);
  EXPECT_EQ(C.X, Stored.X);
  EXPECT_EQ(C.W, Stored.W);
}

// The numbers differ between neighbouring fields, so a value copied into the wrong field fails the
// test. The copy goes out and back, so a field lost in either direction shows as well.
TEST(CropMapping, RecordsCopyFieldByField) {
  TCropInfo A = Rect(1, 2, 3, 4);
  A.FApply = true;
  A.SrcSize = TPoint(5, 6);
  A.AngleRotate = 90;
  A.ProportionsIndex = 3;
  TVLCropInfo B;
  CropInfoToVLCropInfo(B, A);
  TCropInfo C;
  VLCropInfoToCropInfo(C, B);
  EXPECT_TRUE(C.FApply);
  EXPECT_EQ(C.SrcSize, TPoint(5, 6));
  EXPECT_EQ(C.AngleRotate, 90);
  EXPECT_EQ((std::array{C.X, C.Y, C.W, C.H, C.ProportionsIndex}), (std::array{1, 2, 3, 4, 3}));
}

// The rectangles are edges (left, top, right, bottom), and the frame is 320 x 240 for every row.
// The side named by Changed leads and the other follows from the ratio; if that one would leave
// the frame, it is cut at the border and the leading side is computed again.
TEST(CropProportions, FitTheRectangleToTheRatioInsideTheFrame) {
  struct TRow {
    const char* Name;
    TRect In;
    // 4 means the width was changed, 5 the height; they pick the side that leads.
    int32_t Changed;
    TPoint Ratio;
    int32_t R;
    // Two traces: width 400 at 4:3 asks for a height of 300, but from top 100 only 140 remain, so
    // the width becomes 140 * 4 / 3 = 186.67, rounded to 187. Height 90 at 16:9 asks for a width
    // of 160, but from left 200 only 120 remain, so the height becomes 67.5, rounded to 68.
    TRect Out;
  } Rows[] = {
      {"width, 16:9", {0, 0, 320, 100}, 4, {16, 9}, 0, {0, 0, 320, 180}},
      {"width, 16:9, half away from zero", {0, 0, 10, 100}, 4, {16, 9}, 0, {0, 0, 10, 6}},  // 5.625
      {"width, 4:3 past the bottom", {0, 100, 400, 110}, 4, {4, 3}, 0, {0, 100, 187, 240}},
      {"height, 16:9", {0, 0, 10, 90}, 5, {16, 9}, 0, {0, 0, 160, 90}},
      {"height past the right side", {200, 0, 210, 90}, 5, {16, 9}, 0, {200, 0, 320, 68}},  // 67.5 to even
      {"width, quarter turn: the ratio as named", {0, 0, 90, 10}, 4, {9, 16}, 1, {0, 0, 90, 51}},
      {"height, quarter turn: the exchanged ratio", {0, 0, 10, 160}, 5, {9, 16}, 1, {0, 0, 90, 160}},
      {"no ratio", {3, 4, 50, 60}, 4, {-1, -1}, 0, {3, 4, 50, 60}},
      {"a zero term", {3, 4, 50, 60}, 5, {0, 9}, 0, {3, 4, 50, 60}},
  };
  for (const TRow& Row : Rows) EXPECT_EQ(FitRectToRatio(Row.In, Row.Changed, Row.Ratio, Row.R, TPoint(320, 240)), Row.Out) << Row.Name;
}

TEST(CropWindow, OpensAPhotoWithItsRectangleAndTheLookOfTheBand) {
  auto P = Photo();
  P->CropInfo = Rect(20, 10, 200, 150);
  P->CropInfo.FApply = true;
  P->CropInfo.SrcSize = TPoint(320, 240);
  const int32_t R = ShowOn(*P, TPoint(16, 9), [](TFormCrop* F) {
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Кадрирование фото"));
    EXPECT_EQ(Boxes(F), (std::array{20, 10, 200, 150}));
    EXPECT_EQ(F->CropWEdit->MaxValue(), 320);
    EXPECT_EQ(F->CropHEdit->MaxValue(), 240);
    // The limit for X is 320 - 8 and for Y 240 - 8: room is kept for the smallest rectangle, 8
    // pixels a side.
    EXPECT_EQ(F->CropXEdit->MaxValue(), 312);
    EXPECT_EQ(F->CropYEdit->MaxValue(), 232);
    EXPECT_EQ(F->CropProportionsBox->count(), 4);
    EXPECT_FALSE(F->PanelPlayerBottom->isVisible());
    EXPECT_EQ(F->PreviewImage->Bitmap().Width(), 320);
    EXPECT_TRUE(F->CropLayer->CropMode());
    // The band's location is in edges: 20 + 200 = 220 and 10 + 150 = 160.
    EXPECT_EQ(F->CropLayer->Location(), TFloatRect(20, 10, 220, 160));
    // The picture: red on the left, blue on the right.
    const TColor32 Left = F->PreviewImage->Bitmap().Pixel(40, 120), Right = F->PreviewImage->Bitmap().Pixel(280, 120);
    // JPEG does not keep colours exactly, so the red and blue bytes are compared with a threshold.
    EXPECT_GT((Left >> 16) & 0xFF, 200u);
    EXPECT_GT(Right & 0xFF, 200u);
    F->ButtonClose->click();
  });
  EXPECT_EQ(R, 2);
  EXPECT_EQ(P->CropInfo.X, 20);
}

TEST(CropWindow, AWidthTypedJustBeforeSavingIsTheOneStored) {
  auto P = Photo();
  const int32_t R = ShowOn(*P, TPoint(16, 9), [](TFormCrop* F) {
    F->CropWEdit->setFocus();
    F->CropWEdit->SetValue(200);  // the band follows; the record waits for its timer
    // The running timer proves that the new width has not reached the record yet, so the click on
    // ButtonApply has to store the pending change itself.
    EXPECT_TRUE(F->EffectsUpdateTimer->isActive());
    F->ButtonApply->click();
  });
  EXPECT_EQ(R, 1);
  EXPECT_EQ(P->CropInfo.W, 200);
  EXPECT_EQ(P->CropInfo.H, 240);
  EXPECT_TRUE(P->CropInfo.FApply);
  EXPECT_EQ(P->CropInfo.SrcSize, TPoint(320, 240));
  // The placement keeps the rectangle's shape.
  EXPECT_EQ(P->PositionInfo.Height, 384);
}

TEST(CropWindow, UntouchedAcceptanceChangesNothingEvenTurnedAndMirrored) {
  auto P = Photo();
  P->SetAngleRotate(90);
  bool H = false, V = false;
  P->GetAngleRotate(H, V);
  P->CropInfo = Rect(30, 20, 160, 120);
  P->CropInfo.FApply = true;
  P->CropInfo.SrcSize = TPoint(320, 240);
  // Set so that the test can see whether accepting clears it. An unchanged rectangle must leave it
  // on, while a changed one turns it off, as the reset test expects.
  P->PanZoomInfo.Apply = true;
  const TCropInfo Before = P->CropInfo;
  const TPositionInfo Place = P->PositionInfo;
  const int32_t R = ShowOn(*P, TPoint(16, 9), [](TFormCrop* F) {
    // Turned right: (X, Y, W, H) shows as (Sh - H - Y, X, H, W) on a 240 x 320 frame.
    EXPECT_EQ(Boxes(F), (std::array{240 - 120 - 20, 30, 120, 160}));
    EXPECT_EQ(F->CropWEdit->MaxValue(), 240);
    EXPECT_EQ(F->PreviewImage->Bitmap().Width(), 240);
    F->ButtonApply->click();
  });
  EXPECT_EQ(R, 1);
  // The way back from the display gives X = 30 from the shown y, and Y = 240 - 120 - 100 = 20 from
  // the shown x.
  EXPECT_EQ((std::array{P->CropInfo.X, P->CropInfo.Y, P->CropInfo.W, P->CropInfo.H}), (std::array{30, 20, 160, 120}));
  EXPECT_EQ(P->CropInfo.SrcSize, Before.SrcSize);
  EXPECT_TRUE(P->PanZoomInfo.Apply);
  EXPECT_EQ(P->PositionInfo.Width, Place.Width);
  EXPECT_EQ(P->PositionInfo.Height, Place.Height);
}

TEST(CropWindow, ResetGivesTheWholeFrameWhichIsStoredAsNoCrop) {
  auto P = Photo();
  P->CropInfo = Rect(30, 20, 160, 120);
  P->CropInfo.FApply = true;
  P->CropInfo.SrcSize = TPoint(320, 240);
  P->PanZoomInfo.Apply = true;
  ShowOn(*P, TPoint(16, 9), [](TFormCrop* F) {
    F->MoreClearButton->click();
    EXPECT_EQ(Boxes(F), (std::array{0, 0, 320, 240}));
    EXPECT_EQ(F->CropProportionsBox->currentIndex(), 0);
    F->ButtonApply->click();
  });
  // A rectangle that covers the whole frame needs no crop, so FApply goes off although the record
  // had it on when the window opened.
  EXPECT_FALSE(P->CropInfo.FApply);
  EXPECT_EQ((std::array{P->CropInfo.X, P->CropInfo.Y, P->CropInfo.W, P->CropInfo.H}), (std::array{0, 0, 320, 240}));
  EXPECT_FALSE(P->PanZoomInfo.Apply);
}

TEST(CropWindow, ProportionsListFollowsTheProjectAndKeepsTheBoxesInBounds) {
  struct TRow {
    const char* Name;
    TPoint Ratio;
    // StoredIndex is the record's entry, Count the length of the list and OpenIndex the entry
    // selected on opening. With four entries the valid indexes are 0 to 3, so a stored 4 fits only
    // a project whose ratio adds a fifth.
    int32_t StoredIndex, Count, OpenIndex;
  } Rows[] = {
      {"21:9 adds the project's entry", {21, 9}, 4, 5, 4},
      {"16:9: an index of 4 falls back to 0", {16, 9}, 4, 4, 0},
      {"4:3", {4, 3}, 3, 4, 3},
      {"a zero term counts as 16:9", {0, 9}, 1, 4, 1},
  };
  for (const TRow& Row : Rows) {
    auto P = Photo();
    P->CropInfo.ProportionsIndex = Row.StoredIndex;
    ShowOn(*P, Row.Ratio, [&](TFormCrop* F) {
      EXPECT_EQ(F->CropProportionsBox->count(), Row.Count) << Row.Name;
      EXPECT_EQ(F->CropProportionsBox->currentIndex(), Row.OpenIndex) << Row.Name;
      F->ButtonClose->click();
    });
  }
  // Choosing 16:9 gives the largest centred 16:9 rectangle; the boxes never leave their bounds.
  auto P = Photo();
  ShowOn(*P, TPoint(16, 9), [](TFormCrop* F) {
    // Index 2 is 16:9: the full width of 320 gives a height of 180, centred at y = (240 - 180) / 2
    // = 30.
    F->CropProportionsBox->setCurrentIndex(2);
    EXPECT_EQ(Boxes(F), (std::array{0, 30, 320, 180}));
    EXPECT_TRUE(F->CropLayer->Proportional());
    // Values outside the range are typed on purpose: a width below 8, a negative X and an X beyond
    // 312. Only the bounds are checked, not the exact result.
    F->CropWEdit->SetValue(2);
    EXPECT_GE(F->CropWEdit->Value(), 8);
    F->CropXEdit->SetValue(-5);
    EXPECT_GE(F->CropXEdit->Value(), 0);
    F->CropXEdit->SetValue(5000);
    EXPECT_LE(F->CropXEdit->Value(), 312);
    F->ButtonClose->click();
  });
}

TEST(CropWindow, ANeverPlacedClipOpensWithTheProjectsProportions) {
  auto P = Photo();
  // With Tp = 0 the window picks the list entry by the project's ratio and fits the rectangle to
  // it.
  P->PositionInfo.Tp = 0;
  ShowOn(*P, TPoint(4, 3), [](TFormCrop* F) {
    EXPECT_EQ(F->CropProportionsBox->currentIndex(), 3);
    EXPECT_EQ(Boxes(F), (std::array{0, 0, 320, 240}));  // 4:3 is the whole picture
    F->ButtonClose->click();
  });
  // The first window was closed without saving, so the clip still counts as never placed and the
  // second one chooses again, now 16:9.
  ShowOn(*P, TPoint(16, 9), [](TFormCrop* F) {
    EXPECT_EQ(F->CropProportionsBox->currentIndex(), 2);
    EXPECT_EQ(Boxes(F), (std::array{0, 30, 320, 180}));
    F->ButtonApply->click();
  });
  // 320 x 180 is smaller than the picture, so it is stored as a real crop even though nobody
  // edited it. Accepting also marks the clip as placed.
  EXPECT_TRUE(P->CropInfo.FApply);
  EXPECT_EQ(P->CropInfo.H, 180);
  EXPECT_EQ(P->PositionInfo.Tp, 1);
}

TEST(CropWindow, DragsOfTheBandStayInsideThePicture) {
  auto P = Photo();
  ShowOn(*P, TPoint(16, 9), [](TFormCrop* F) {
    struct TRow {
      const char* Name;
      bool Proportional;
      // Old is the band before the drag and New what the mouse asks for, both in edges. A move
      // keeps the size and is shifted back: {250, 200, 350, 250} goes 30 left and 10 up. A free
      // resize only cuts the dragged edge, and a proportional one shrinks both sides with the
      // opposite corner fixed, so 400 x 225 becomes 320 x 180.
      TFloatRect Old, New;
      TRBDragState State;
      TFloatRect Out;
    } Rows[] = {
        {"move past the left", false, {10, 10, 110, 60}, {-20, 10, 80, 60}, dsMove, {0, 10, 100, 60}},
        {"move past the bottom right", false, {10, 10, 110, 60}, {250, 200, 350, 250}, dsMove, {220, 190, 320, 240}},
        {"free resize past the right", false, {10, 10, 110, 60}, {10, 10, 400, 60}, dsSizeR, {10, 10, 320, 60}},
        {"proportional bottom-right past the right", true, {0, 0, 160, 90}, {0, 0, 400, 225}, dsSizeBR, {0, 0, 320, 180}},
        {"proportional top-left past the top", true, {160, 90, 320, 180}, {140, -10, 320, 180}, dsSizeTL, {0, 0, 320, 180}},
    };
    for (const TRow& Row : Rows) {
      // All rows share one window, so the mode has to be set again for each.
      F->CropLayer->SetProportional(Row.Proportional);
      TFloatRect N = Row.New;
      // N goes in as the wanted rectangle and comes back corrected. The boxes must already show
      // the corrected one when the call returns.
      F->CropLayerResizing(Row.Old, N, Row.State);
      EXPECT_EQ(N, Row.Out) << Row.Name;
      EXPECT_EQ(Boxes(F)[0], int32_t(Row.Out.Left)) << Row.Name;
      EXPECT_EQ(Boxes(F)[2], int32_t(Row.Out.Right - Row.Out.Left)) << Row.Name;
    }
    F->ButtonClose->click();
  });
}

TEST(CropWindow, APhotoPlaysInStepsAndStopsBackAtTheStart) {
  auto P = Photo();
  ShowOn(*P, TPoint(16, 9), [](TFormCrop* F) {
    F->ButtonPlayClick();
    EXPECT_EQ(F->PlayState, psPlay);
    int32_t Ticks = 0;
    // The timer's handler is called directly, so the test does not wait five seconds. The limit of
    // 100 ends the loop if playing never stops.
    while (F->PlayState == psPlay && Ticks < 100) {
      F->TimerPlayPhotoTimer();
      ++Ticks;
    }
    // 5000 ms in 100 ms steps: back at 0 once fewer than 151 ms remain.
    EXPECT_EQ(Ticks, 49);
    EXPECT_EQ(F->ProgressBar->Position(), 0);
    EXPECT_FALSE(F->TimerPlayPhoto->isActive());
    EXPECT_EQ(F->LabelTime->text(), QStringLiteral("00:00 / 00:05"));
    F->ButtonClose->click();
  });
}

// The player's play button, clicked, shows pause while the video plays and play again once the
// video has played to its end.
TEST(CropWindow, ThePlayButtonShowsPauseWhileTheVideoPlays) {
  TVideoItemFile V;
  ASSERT_TRUE(LoadCropVideo(V, QStringLiteral("crop-video-short.mp4"), 160, 90, "0.6"));
  ShowOn(V, TPoint(16, 9), [](TFormCrop* F) {
    // The button is not necessarily enabled as soon as the window opens, and a click on a disabled
    // button would do nothing.
    ASSERT_TRUE(WaitFor([&] { return F->ButtonPlay->isEnabled(); }));
    EXPECT_FALSE(F->ButtonPlay->Down());
    // A real mouse event instead of ButtonPlayClick(), so the button's own reaction to the click
    // takes part and must not upset the Down state set by the player.
    QTest::mouseClick(F->ButtonPlay, Qt::LeftButton, Qt::NoModifier, F->ButtonPlay->rect().center());
    EXPECT_EQ(F->PlayState, psPlay);
    EXPECT_TRUE(F->ButtonPlay->Down()) << "pause while playing";
    EXPECT_TRUE(WaitFor([&] { return !F->ButtonPlay->Down(); })) << "play at the end";
    EXPECT_NE(F->PlayState, psPlay);
    F->ButtonClose->click();
  });
}

TEST(CropWindow, AVideoOpensAtItsPositionWithThePlayerBar) {
  TVideoItemFile V;
  ASSERT_TRUE(LoadCropVideo(V, QStringLiteral("crop-video.mp4"), 320, 180, "2"));
  // Called directly because ShowOn starts at 0 and this clip has to open at a later position.
  const int32_t R = WithModal<TFormCrop, int32_t>([&] { return ShowCropVideoItem(V, 1000000, nullptr, TPoint(16, 9)); },
                                                  [](TFormCrop* F) {
                                                    EXPECT_EQ(F->windowTitle(), QStringLiteral("Кадрирование видео"));
                                                    EXPECT_TRUE(F->PanelPlayerBottom->isVisible());
                                                    EXPECT_TRUE(F->ProgressBar->isEnabled());
                                                    // The bar counts in milliseconds, so the two seconds
                                                    // give 2000.
                                                    EXPECT_EQ(F->ProgressBar->Max(), 2000);
                                                    EXPECT_EQ(F->PreviewImage->Bitmap().Width(), 320);
                                                    EXPECT_EQ(Boxes(F), (std::array{0, 0, 320, 180}));
                                                    F->CropHEdit->setFocus();
                                                    F->CropHEdit->SetValue(100);
                                                    F->ButtonApply->click();
                                                  });
  EXPECT_EQ(R, 1);
  EXPECT_EQ(V.CropInfo.H, 100);
  // The source size was not set by the test; accepting a changed rectangle fills it from the
  // video, so the crop can be scaled later.
  EXPECT_EQ(V.CropInfo.SrcSize, TPoint(320, 180));
  EXPECT_TRUE(V.CropInfo.FApply);
}
