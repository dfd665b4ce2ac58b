// The player window: playing a file to its end and again, seeking by the bar, full screen, saving the
// current frame, a file that cannot play, and adding the file to the project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "engine/preview/PlayerFrm.h"
#include "controls/PosBar.h"
#include "foundation/Utils.h"
#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/RenderTarget.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/PointerSupport.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// A window over File, shown and playing (or failed to open).
struct TShownPlayer {
  // Nothing here calls play: showing the window is what starts the file. The name and the host are
  // therefore set before show().
  explicit TShownPlayer(const QString& File) {
    Window.NameFile = File;
    Window.Host = &Host;
    Window.show();
  }
  // Waits until the file really runs; false means it didn't get there in the time given. Player()
  // may still be null while the window opens its file, so it is tested first. A file with a
  // picture must also have delivered a frame, while one of frame width 0, such as a sound file,
  // passes without one.
  bool Playing() {
    return WaitFor(
        [&] {
          return Window.Player() && Window.Player()->PlayState() == psPlay && Window.Duration() > 0 &&
                 (Window.Player()->FrameWidth() == 0 || !Window.Player()->CurrentFrame().isNull());
        },
        30);
  }
  // Declared before Window, so it is destroyed after it: the window holds a pointer to this host.
  TProjectHostRecorder Host;
  TPlayerFrm Window;
};

}  // namespace

TEST(PlayerWindow, PlaysToTheEndShowsTheEndPanelAndStartsAgain) {
  TWatchdog Dog(120);
  TShownPlayer S(MediaFixture(QStringLiteral("gray.mp4")));
  TPlayerFrm& W = S.Window;
  ASSERT_TRUE(S.Playing());
  EXPECT_EQ(W.TimeLabel->text(), QStringLiteral("00:00:00 / 00:00:02"));
  // Duration() counts microseconds and the bar milliseconds, so the two-second clip gives a bar of
  // about 2000.
  EXPECT_EQ(W.ProgressBar->Max(), W.Duration() / 1000);
  EXPECT_TRUE(W.PlayButton->isChecked());
  // Two rounds, one for each way to restart: the repeat button, then null standing for the play
  // button. The cast gives both list entries one type, which the braced list needs.
  for (QPushButton* Again : {W.Refresh, static_cast<QPushButton*>(nullptr)}) {
    // 1.8 s into a clip of 2 s, so the end comes after a fraction of a second.
    W.Player()->Seek(int64_t(1800000), TSeekFlags{}, true);
    ASSERT_TRUE(WaitFor([&] { return W.sPanel2->isVisible(); }, 30));
    // Rewound to the start, paused, the bar off.
    EXPECT_TRUE(W.Player()->Paused());
    EXPECT_EQ(W.Player()->CurrentPTS(), 0);
    EXPECT_FALSE(W.PlayButton->isChecked());
    EXPECT_FALSE(W.ProgressBar->isEnabled());
    // "Повторить" or play starts from the start again.
    if (Again)
      Again->click();
    else
      W.PlayButton->click();
    // The panel and the bar change within the click itself, so they are checked without waiting;
    // the resumed playback is waited for.
    EXPECT_FALSE(W.sPanel2->isVisible());
    EXPECT_TRUE(W.ProgressBar->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !W.Player()->Paused() && W.PlayButton->isChecked(); }, 30));
    // A position below the 1.8 s sought above tells a restart from a resume near the end.
    EXPECT_LT(W.Player()->CurrentPTS(), 1800000);
  }
}

TEST(PlayerWindow, DraggingTheBarSeeksLaterAndAtReleaseThenResumes) {
  TWatchdog Dog(120);
  TShownPlayer S(MediaFixture(QStringLiteral("gray.mp4")));
  TPlayerFrm& W = S.Window;
  ASSERT_TRUE(S.Playing());
  TPosbar* Bar = W.ProgressBar;
  const int y = Bar->height() / 2;
  // The press at a quarter of the bar pauses at once; the move to the half and the release at
  // three quarters then give growing positions.
  QTest::mousePress(Bar, Qt::LeftButton, {}, QPoint(Bar->width() / 4, y));
  EXPECT_TRUE(W.Player()->Paused());
  EXPECT_FALSE(W.PlayButton->isChecked());
  ASSERT_TRUE(MovePointerTo(Bar, QPoint(Bar->width() / 2, y)));
  EXPECT_TRUE(W.TimerSeekPosition->isActive());
  // Kept for the comparisons below, in milliseconds: the label takes it divided by 1000, the
  // player's position is it times 1000.
  const int64_t Moved = W.SeekPosition();
  EXPECT_GT(Moved, 0);
  EXPECT_TRUE(W.TimeLabel->text().startsWith(SecondsToTimeText(Moved / 1000, true)));
  // The seek comes after the pause in moving.
  ASSERT_TRUE(WaitFor([&] { return !W.TimerSeekPosition->isActive(); }, 30));
  // Within 40 ms of the position asked for, as a seek needn't land exactly on it.
  EXPECT_NEAR(double(W.Player()->CurrentPTS()), Moved * 1000.0, 40000);
  EXPECT_TRUE(W.Player()->Paused());
  // At the release: a seek at once and playing again.
  QTest::mouseRelease(Bar, Qt::LeftButton, {}, QPoint(Bar->width() * 3 / 4, y));
  EXPECT_GT(W.SeekPosition(), Moved);
  EXPECT_FALSE(W.Player()->Paused());
  EXPECT_TRUE(W.PlayButton->isChecked());
  // Only a lower bound: playback has resumed, so the position may already have moved on. No wait
  // comes before it, which shows that the release doesn't go through the timer.
  EXPECT_GE(W.Player()->CurrentPTS(), W.SeekPosition() * 1000 - 40000);
}

TEST(PlayerWindow, FullScreenAndBackKeepsTheGeometryAndEscapeOnlyLeavesIt) {
  TWatchdog Dog(120);
  TShownPlayer S(MediaFixture(QStringLiteral("gray.mp4")));
  TPlayerFrm& W = S.Window;
  ASSERT_TRUE(S.Playing());
  W.setGeometry(40, 50, 700, 520);
  QApplication::processEvents();
  // Read back after the events rather than taken from the numbers above, since the window system
  // may adjust them.
  const QRect Normal = W.geometry();
  // Escape in a normal window does nothing: the window stays.
  QTest::keyClick(&W, Qt::Key_Escape);
  // A QDialog closes on Escape by default, so the window has to handle the key itself to stay.
  EXPECT_TRUE(W.isVisible());
  EXPECT_FALSE(W.FullScreenWanted());
  W.FullScreenButton->click();
  EXPECT_TRUE(W.FullScreenWanted());
  EXPECT_TRUE(W.isFullScreen());
  EXPECT_FALSE(W.sPanel4->isVisible());
  EXPECT_TRUE(W.PanelHint->isVisible());
  EXPECT_EQ(W.FullScreenButton->toolTip(), TxtClipRestoreToWindow);
  // The control bar slides in from below the screen.
  ASSERT_TRUE(WaitFor([&] { return W.PlayerBottomPanel->y() + W.PlayerBottomPanel->height() <= W.height(); }, 30));
  QTest::keyClick(&W, Qt::Key_Escape);
  EXPECT_FALSE(W.FullScreenWanted());
  EXPECT_FALSE(W.isFullScreen());
  EXPECT_TRUE(W.isVisible());
  // The restored geometry may arrive with events, so they are handled before comparing.
  QApplication::processEvents();
  EXPECT_EQ(W.geometry(), Normal);
  EXPECT_TRUE(W.sPanel4->isVisible());
  EXPECT_FALSE(W.PanelHint->isVisible());
  EXPECT_EQ(W.FullScreenButton->toolTip(), TxtClipFullScreen);
}

TEST(PlayerWindow, SavedFramesReadBackByTheirExtension) {
  TWatchdog Dog(120);
  // The folder and the clip's own extension are dropped: "/v/clip.avi" with "jpg" becomes
  // "clip.jpg" after the frame number.
  EXPECT_EQ(TPlayerFrm::ProposedFrameName(12345, QStringLiteral("/v/clip.avi"), QStringLiteral("jpg")),
            QStringLiteral("Кадр 12345 из clip.jpg"));
  const QString Clip = MakeTestDir(QStringLiteral("player-frames")) + QStringLiteral("clip.mp4");
  // Frames are saved beside the clip, so the test plays a copy in its own folder. QFile::copy
  // doesn't overwrite, hence the removal of a copy left by an earlier run.
  QFile::remove(Clip);
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), Clip));
  TShownPlayer S(Clip);
  TPlayerFrm& W = S.Window;
  ASSERT_TRUE(S.Playing());
  struct TRow {
    const char* Name;
    QByteArray Format;
  };
  // An extension of bmp in either case gives a BMP; the others here give a JPEG, even under the
  // name frame4.png.
  const TRow Rows[] = {{"frame.bmp", "bmp"}, {"FRAME2.BMP", "bmp"}, {"frame3.jpg", "jpeg"}, {"frame4.png", "jpeg"}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    QString Proposed;
    const QString Target = QFileInfo(Clip).absolutePath() + QLatin1Char('/') + QLatin1String(R.Name);
    WithModal<QFileDialog, int>(
        [&] {
          // The click opens the file dialog; the second callback works on it while it is open.
          W.CameraButton->click();
          return 0;
        },
        [&](QFileDialog* D) {
          // Typed into the name box as a user does, then accepted.
          QLineEdit* Edit = D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          ASSERT_NE(Edit, nullptr);
          // Read before the typed name replaces it.
          Proposed = Edit->text();
          D->activateWindow();
          Edit->setFocus(Qt::MouseFocusReason);
          ASSERT_TRUE(WaitFor([&] { return Edit->hasFocus(); }));
          Edit->setText(QLatin1String(R.Name));
          // Queued, so that this callback returns before the dialog closes. The cast is needed
          // because accept() is protected in QFileDialog but public in QDialog.
          QTimer::singleShot(0, D, [D] { static_cast<QDialog*>(D)->accept(); });
        });
    EXPECT_TRUE(Proposed.startsWith(QStringLiteral("Кадр "))) << Proposed.toStdString();
    EXPECT_TRUE(Proposed.endsWith(QStringLiteral(" из clip.jpg"))) << Proposed.toStdString();
    QImageReader Reader(Target);
    // Without this the reader would go by the extension first, and frame4.png holds JPEG data.
    Reader.setDecideFormatFromContent(true);
    EXPECT_EQ(Reader.format(), R.Format);
    const QImage Read = Reader.read();
    // The clip's own frame size, whatever the size of the window.
    EXPECT_EQ(Read.size(), QSize(320, 240));
    // The player plays on.
    EXPECT_TRUE(WaitFor([&] { return !W.Player()->Paused(); }, 30));
  }
}

TEST(PlayerWindow, AFileThatCannotPlayIsReportedAndTheControlsGoOff) {
  TWatchdog Dog(60);
  for (const QString& File : {QStringLiteral("/nonexistent/video.mp4"), MakeTestDir(QStringLiteral("player-bad")) +
                                                                           QStringLiteral("empty.mp4")}) {
    // Creates the empty file of the second round; in the first the folder doesn't exist, so
    // nothing is created and the path stays missing.
    QFile(File).open(QIODevice::WriteOnly);
    QString Shown;
    const int Boxes = AnswerModalsDuring<TMessageForm>(
        [&] {
          // Built inside the callback because the error box appears while the window opens its
          // file, and has to be answered then.
          TShownPlayer S(File);
          EXPECT_TRUE(WaitFor([&] { return !S.Window.PlayButton->isEnabled(); }, 30));
          EXPECT_FALSE(S.Window.ProgressBar->isEnabled());
          EXPECT_TRUE(S.Window.isVisible());
        },
        [&](TMessageForm* Box) {
          // Copied out before done(), as the box may be gone afterwards.
          Shown = Box->findChild<QLabel*>(QStringLiteral("Message"))->text();
          Box->done(IDOK);
        });
    EXPECT_EQ(Boxes, 1);
    EXPECT_TRUE(Shown.startsWith(TxtMessageCannotOpenForPlayback)) << Shown.toStdString();
  }
}

TEST(PlayerWindow, AnMp3IsNeverDeinterlacedAndAddingQueuesTheFile) {
  TWatchdog Dog(60);
  const QString Song =
      MakeMediaFile(QStringLiteral("song.mp3"), {"-f", "lavfi", "-i", "sine=f=440:d=1", "-c:a", "libmp3lame"});
  ASSERT_FALSE(Song.isEmpty());
  TShownPlayer S(Song);
  S.Host.Deinterlacing = true;
  ASSERT_TRUE(S.Playing());
  // The host asks for deinterlacing, yet the filter string holds the colour filter alone.
  EXPECT_EQ(S.Window.Player()->VideoFilters().trimmed(), QStringLiteral("hue=b=0.00:s=1.00:H=0.00"));
  S.Window.BitBtnAddPrj->click();
  EXPECT_TRUE(S.Host.Calls.contains(QStringLiteral("AddFileToProject ") + Song));
  // Adding the file also closes the window, with the accepted result.
  EXPECT_FALSE(S.Window.isVisible());
  EXPECT_EQ(S.Window.result(), QDialog::Accepted);
}
