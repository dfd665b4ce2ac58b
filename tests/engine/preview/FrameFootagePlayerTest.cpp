// The footage preview frame: a file asked for opens on its loader and plays into the still picture,
// the transport bar follows it, a file that appears after its request opens then, and the frame goes
// at once whatever its loader does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <thread>

#include "engine/preview/FrameFootagePlayer.h"
#include "engine/preview/PreviewLoader.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "platform/media/FFPlayer.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/MediaFixtures.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// The main window's still-preview area with the title transport bar, shown.
struct TFootageArea {
  TFootageArea() {
    Panel.resize(400, 300);
    Still = new TImage32(&Panel);
    Still->Bitmap().SetSize(8, 8);
    PlayButton = new QWidget(&Panel);
    PlayButton->hide();
    Bar = new TPosbar(&Panel);
    Bar->SetMax(0);
    Host.ProgressBar = 99;
    Play = new TImageButton(&Panel);
    Back = new TImageButton(&Panel);
    Next = new TImageButton(&Panel);
    Mute = new TImageButton(&Panel);
    Save = new TImageButton(&Panel);
    MainBar = new QWidget(&Panel);
    Controls = TStillPreviewControls{&Panel, Still, PlayButton, Bar, Play, Back, Next, Mute, Save, MainBar, &Host};
    for (QWidget* W : std::initializer_list<QWidget*>{Play, Back, Next, Mute, Save, MainBar}) W->setEnabled(false);
    Panel.show();
  }
  TProjectHostRecorder Host;
  QWidget Panel;
  TImage32* Still = nullptr;
  QWidget* PlayButton = nullptr;
  TPosbar* Bar = nullptr;
  TImageButton *Play = nullptr, *Back = nullptr, *Next = nullptr, *Mute = nullptr, *Save = nullptr;
  QWidget* MainBar = nullptr;
  TStillPreviewControls Controls;
};

bool Opened(TFramePlayerFootage& F, TFootageArea& A) {
  return WaitFor([&] { return !F.Loading() && A.Bar->Max() > 0 && F.TimerPreview->isActive(); }, 60);
}

}  // namespace

TEST(FootageFrame, DisplaySizesAndFrameDurations) {
  struct TRow {
    int32_t W, H, Num, Den;
    TPoint Size;
  };
  const TRow Rows[] = {
      {720, 576, 64, 45, {1024, 576}},   {320, 240, 0, 0, {320, 240}},      {320, 240, -4, 3, {320, 240}},
      {642, 360, 1, 1, {642, 360}},      {641, 480, 1, 1, {640, 480}},      {1366, 768, 1, 1, {1366, 768}},
      {0, 480, 1, 1, {0, 0}},            {640, 0, 1, 1, {0, 0}},            {-640, 480, 1, 1, {0, 0}},
      {100000, 1000, 100000, 1, {0, 0}},  // the width term past 32 bits, the width past any screen
      {4000, 3000, 2147483647, 2147483646, {4000, 3000}},
  };
  for (const TRow& R : Rows)
    EXPECT_EQ(FootageDisplaySize(R.W, R.H, R.Num, R.Den), R.Size) << R.W << "x" << R.H << " " << R.Num << ":" << R.Den;
  EXPECT_EQ(FootageFrameDuration(25, 1), 40000);
  EXPECT_EQ(FootageFrameDuration(30000, 1001), 33366);
  EXPECT_EQ(FootageFrameDuration(0, 0), 40000);
  EXPECT_EQ(FootageFrameDuration(-25, 1), 40000);
}

TEST(FootageFrame, AFileOpensOnTheLoaderAndPlaysIntoTheStillPicture) {
  TWatchdog Dog(120);
  TFootageArea A;
  TFramePlayerFootage F(A.Controls);
  // An idle loader sleeps: no pass until a request.
  ASSERT_TRUE(WaitFor([&] { return F.Loader()->Idle(); }));
  EXPECT_EQ(F.Loader()->Passes(), 0);
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  F.ThreadPlayFootage(Gray);
  ASSERT_TRUE(Opened(F, A));
  EXPECT_EQ(F.FileName(), Gray);
  EXPECT_EQ(F.Size(), TPoint(320, 240));
  EXPECT_EQ(F.FrameDuration(), 40000);
  EXPECT_EQ(A.Bar->Max(), 2000);
  EXPECT_EQ(A.Bar->Position(), 0);
  EXPECT_FALSE(A.Back->isEnabled());
  for (QWidget* W : std::initializer_list<QWidget*>{A.Next, A.Play, A.Mute, A.Save, A.MainBar}) EXPECT_TRUE(W->isEnabled());
  EXPECT_TRUE(F.Loader()->LoadFileName().isEmpty());
  EXPECT_EQ(A.Host.ProgressBar, 0);
  // Opened paused at the start: nothing is copied in the first 50 ms.
  for (int i = 0; i < 3; ++i) F.TimerPreviewTimer();
  EXPECT_EQ(A.Still->Bitmap().Width(), 8);
  F.PlayerResume();
  ASSERT_TRUE(WaitFor([&] { return A.Still->Bitmap().Width() == 320 && GrayFrameNumber(A.Still->Bitmap().ToImage()) > 5; }, 30));
  // The same file asked for again while it plays: nothing is opened again.
  const int64_t Passes = F.Loader()->Passes();
  F.ThreadPlayFootage(Gray);
  ASSERT_TRUE(WaitFor([&] { return F.Loader()->Passes() == Passes + 1; }, 30));
  QApplication::processEvents();
  EXPECT_GT(F.PlayerFootage()->CurrentPTS(), 200000);
  // The end: back to the start, paused, the round play button shown.
  ASSERT_TRUE(WaitFor([&] { return A.PlayButton->isVisible(); }, 30));
  ASSERT_TRUE(WaitFor([&] { return F.PlayerFootage()->Paused() && F.PlayerFootage()->CurrentPTS() == 0; }, 30));
  F.PlayerStop();
  EXPECT_FALSE(F.IsPlayng());
}

TEST(FootageFrame, FootageProjectsPlayAtOnceAndOddWidthsCopyRowByRow) {
  TWatchdog Dog(120);
  const QString Project = MakeTestDir(QStringLiteral("footage")) + QStringLiteral("clip.tsrclip");
  QFile::remove(Project);
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), Project));
  struct TRow {
    QString File;
    bool PlaysAtOnce;
    int32_t Width;
  };
  const auto Sized = [](int W, int H) {
    return MakeMediaFile(QStringLiteral("footage%1.mp4").arg(W),
                         {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=%1x%2:r=25:d=1").arg(W).arg(H), "-c:v",
                          "libx264", "-pix_fmt", "yuv444p"});
  };
  const TRow Rows[] = {{Project, true, 320}, {Sized(642, 360), false, 642}, {Sized(1366, 768), false, 1366}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.File.toStdString());
    TFootageArea A;
    TFramePlayerFootage F(A.Controls);
    F.ThreadPlayFootage(R.File);
    ASSERT_TRUE(Opened(F, A));
    EXPECT_EQ(F.IsPlayng(), R.PlaysAtOnce);
    if (!R.PlaysAtOnce) F.PlayerResume();
    ASSERT_TRUE(WaitFor([&] { return A.Still->Bitmap().Width() == R.Width; }, 30));
    EXPECT_TRUE(A.Still->isVisible());
  }
}

TEST(FootageFrame, AFileThatAppearsAfterItsRequestOpens) {
  TWatchdog Dog(120);
  const QString Later = MakeTestDir(QStringLiteral("footage-later")) + QStringLiteral("downloading.mp4");
  QFile::remove(Later);
  TFootageArea A;
  TFramePlayerFootage F(A.Controls);
  F.ThreadPlayFootage(Later);
  ASSERT_TRUE(WaitFor([&] { return F.Loader()->Passes() >= 1 && !F.Loading(); }, 30));
  EXPECT_EQ(A.Bar->Max(), 0);
  EXPECT_FALSE(A.Play->isEnabled());
  // The download ends: the file is there under its name at once.
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), Later + QStringLiteral(".part")));
  ASSERT_TRUE(QFile::rename(Later + QStringLiteral(".part"), Later));
  ASSERT_TRUE(Opened(F, A));
  EXPECT_EQ(F.FileName(), Later);
  // A request that cannot open stops being tried once another comes.
  F.ThreadPlayFootage(QStringLiteral("/nonexistent/a.mp4"));
  F.ThreadPlayFootage(MediaFixture(QStringLiteral("red.mp4")));
  ASSERT_TRUE(WaitFor([&] { return F.FileName() == MediaFixture(QStringLiteral("red.mp4")) && !F.Loading(); }, 30));
}

TEST(FootageFrame, GoesAtOnceWhileItsLoaderWorks) {
  TWatchdog Dog(120);
  const QString Gray = MediaFixture(QStringLiteral("gray.mp4"));
  for (int i = 0; i < 6; ++i) {
    TFootageArea A;
    auto F = std::make_unique<TFramePlayerFootage>(A.Controls);
    F->ThreadPlayFootage(Gray);
    if (i % 2) WaitFor([&] { return F->Loading(); }, 5);
    if (i % 3 == 2) {
      WaitFor([&] { return F->TimerPreview->isActive(); }, 30);
      F->PlayerResume();
    }
    F.reset();
    QApplication::processEvents();
  }
}
