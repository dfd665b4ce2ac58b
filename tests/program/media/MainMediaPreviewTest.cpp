// The media browser's preview in the real window: a picture, a video and a sound selected; the
// video's play, rewind, bar drag, steps, mute, full screen and frame save; the sound's steps; the
// keys that reach the preview; and the project player coming back as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "Dialogs/DlgOptions/DlgOptions.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFilesThreads.h"
#include "program/window/Main.h"
#include "engine/audio/BassPlayer.h"
#include "engine/preview/FrameFootagePlayer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "foundation/Consts.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFPlayer.h"
#include "platform/media/PlayerTestSupport.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageWidgets.h"
#include "platform/widgets/Label.h"
#include "program/MediaBrowserSupport.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/PixelTestSupport.h"
#include "program/MainQueueSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// The fixture opens a generated project in a shown main window, fills the media browser with one
// picture, one video and one sound, and lets each test drive the preview by selecting items and
// calling the controls' handlers directly. The window, its browser frame and the preview player
// are shared state: Frame() and Grid() read them from W at each call, so they hold only while W
// lives. Much of the preview settles through the event loop, so tests wait with WaitFor before
// they check anything that loads or plays. A video test goes through SelectVideoLoaded first,
// because the bar and the buttons mean little before the player has its file.
class MainMediaPreview : public ::testing::Test {
public:
  void SetUp() override {
    // ProgramClosing and NewFilesQueue live outside the window, so what an earlier test left in
    // them would otherwise reach this one.
    ProgramClosing = false;
    NewFilesQueue.clear();
    Folder = MakeTestDir(QStringLiteral("mediapreview-files"));
    W = ShownMainWindow();
    // Code that asks this hook is told the window is active, whatever the desktop's focus does
    // while the test runs.
    W->OnMainWindowActive = [] { return true; };
    W->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(W.get()));
    TProjectShape S = TProjectShape::Small();
    // The Delete, double-click and clip-properties tests need clips on the timeline; the last of
    // them takes the clip at index 0.
    S.Clips = 2;
    const QString Project =
        GenerateProjectFile(TestRootDir() + QStringLiteral("mediapreview/"), S, QStringLiteral("preview.prjnsp"));
    ASSERT_FALSE(Project.isEmpty());
    OpenSharedProject(*W, Project);
    QApplication::processEvents();
    // Checked before anything else touches the browser, since Grid() dereferences Frame() without
    // a test.
    ASSERT_NE(Frame(), nullptr);
    W->ButtonImportFilesClick();
    QApplication::processEvents();
    Pic = Folder + QStringLiteral("still.png");
    // 96 by 64 gives the proportion 1.5, and the single colour survives any scaling, so the first
    // test can check both on the enlarged still.
    QImage I(96, 64, QImage::Format_RGB32);
    I.fill(QColor(200, 30, 40));
    ASSERT_TRUE(I.save(Pic, "PNG"));
    Video = Copy(QStringLiteral("gray.mp4"), QStringLiteral("gray.mp4"));
    Sound = Copy(QStringLiteral("audio.m4a"), QStringLiteral("sound.m4a"));
    W->FramePanelFilesNew->AddFiles({Pic, Video, Sound}, false);
    QApplication::processEvents();
    // The tests select items at once, so the setup ends only when the browser's items are in their
    // final state.
    ASSERT_TRUE(WaitFor([&] { return AllFinal(); }));
  }
  // GoogleTest calls this even after a failed ASSERT in SetUp, hence the test of W. Full screen is
  // left while the window still exists, and the queue is cleared after the window is gone, so that
  // whatever was queued up to then goes too.
  void TearDown() override {
    if (W && W->FIsFullScreen) W->SetFullScreen(false);
    W.reset();
    NewFilesQueue.clear();
  }
  TFrameProjectFiles* Frame() const { return W->ProjectFilesFrame(); }
  TImageEnMView& Grid() const { return *Frame()->ImageEnFiles; }
  QString Copy(const QString& Fixture, const QString& Name) const { return CopyMediaFixture(Folder, Fixture, Name); }
  bool AllFinal() const { return BrowserItemsFinal(Grid()); }
  // A failed ASSERT here leaves only this helper, not the calling test; the failure is recorded
  // and the test goes on. The events are processed so that reactions queued by the selection have
  // run before the caller checks.
  void Select(const QString& File) {
    const int32_t i = Frame()->ImageEnFilesFileExists(File);
    ASSERT_GE(i, 0);
    Grid().SetSelectedImage(i);
    QApplication::processEvents();
  }
  static bool Shown(const QWidget* P) { return P && P->isVisible(); }
  // Null as long as the browser frame has no video player, so callers either load a video first or
  // test the result, as Playing() does.
  TFFPlayer* Player() const {
    return Frame()->FFramePlayerVideo ? Frame()->FFramePlayerVideo->PlayerFootage() : nullptr;
  }
  // The video selected and opened by the preview player, its bar at the video's length.
  void SelectVideoLoaded() {
    // Four conditions together mean ready: the player exists, has finished loading, holds this
    // very file and not an earlier one, and the bar has taken over the length. The bar counts
    // milliseconds, so 2000 is the fixture's two seconds.
    Select(Video);
    ASSERT_TRUE(WaitFor([&] {
      return Frame()->FFramePlayerVideo && !Frame()->FFramePlayerVideo->Loading() &&
             Frame()->FFramePlayerVideo->FileName() == Video && W->ProgressBarTitle->Max() == 2000;
    }));
  }
  // No player counts as not playing, and so do both a paused and a stopped one.
  bool Playing() const { return Player() && !Player()->Paused() && Player()->PlayState() != psStop; }
  // Hands the key straight to the window's message handler, as if it had arrived for Receiver. The
  // result says whether the handler kept the event to itself, not whether the key did anything:
  // the tests here expect false even where the key plays, deletes or leaves full screen.
  bool Key(QObject* Receiver, int K) {
    QKeyEvent E(QEvent::KeyPress, K, Qt::NoModifier);
    return W->ApplicationEventsMessage(Receiver, &E);
  }

  std::unique_ptr<TMainForm> W;
  QString Folder, Pic, Video, Sound;
};

}  // namespace

TEST_F(MainMediaPreview, EachKindShowsItsPreviewAndTheProjectPlayerComesBackAsItWas) {
  TWatchdog Dog;
  // Kept to show at the end that browsing through previews did not move the project's own play
  // position.
  const int64_t Position = W->TimeLineEx->TimePosition();
  ASSERT_TRUE(Shown(W->PanelPlayer));
  struct TCase {
    // File points at the fixture's member. Still expects the still's panel, Bar the video's
    // controls and Sound the sound's panel; a video sets the first two.
    QString* File;
    bool Still, Bar, Sound;
  };
  const TCase Cases[] = {{&Pic, true, false, false}, {&Video, true, true, false}, {&Sound, false, false, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File->toStdString());
    Select(*C.File);
    if (C.Still) {
      const TBitmap32& B = W->PreviewTitleSlideImage->Bitmap();
      if (*C.File == Pic) {
        // A picture's still keeps its proportions at 1080 lines and more, in its own colour.
        EXPECT_TRUE(WaitFor([&] {
          // At 1080 lines the width should be 1620, as 1620 / 1080 = 1.5; the tolerance of 0.01
          // leaves room for rounding to whole pixels.
          return B.Height() >= 1080 && std::abs(double(B.Width()) / B.Height() - 1.5) < 0.01 &&
                 B.ToImage().pixelColor(B.Width() / 2, B.Height() / 2) == QColor(200, 30, 40);
        })) << B.Width() << "x" << B.Height();
      } else {
        // A video's still is its player's frame once the player paints it, whether or not the
        // browser's picture of the first frame came before: the video's first frame, at its size.
        TFFDecoder Decoder;
        // The expected frame is decoded here by a separate decoder, so the comparison does not
        // rest on the preview's own player.
        TBitmap32 First;
        ASSERT_TRUE(DecodeFirstFrame(Decoder, Video, First));
        EXPECT_TRUE(WaitFor([&] {
          return Frame()->FFramePlayerVideo && Frame()->FFramePlayerVideo->StillPainted &&
                 B.Width() == First.Width() && B.Height() == First.Height();
        })) << B.Width() << "x" << B.Height();
        // A wrong size has been reported just above; the pictures are compared only when their
        // sizes agree.
        if (B.Width() == First.Width() && B.Height() == First.Height()) {
          EXPECT_LT(MeanPictureDifference(B.ToImage(), First.ToImage()), 1.5);
        }
      }
      // Shown whole and centred in the player's place, whatever its size.
      const QRectF Shown = W->PreviewTitleSlideImage->BitmapRect();
      // Inside this block Shown is the rectangle and hides the helper of that name; the checks
      // after the block call the helper again.
      const QRectF Area = QRectF(W->PreviewTitleSlideImage->rect());
      // The half pixel on each side admits fractional edges that come from scaling the picture to
      // the area.
      EXPECT_TRUE(Area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(Shown)) << Shown.width() << "x" << Shown.height();
      EXPECT_NEAR(Shown.center().x(), Area.center().x(), 1.0);
      EXPECT_NEAR(Shown.center().y(), Area.center().y(), 1.0);
    }
    EXPECT_EQ(Shown(W->PanelTitleSlidePreview), C.Still);
    // The bottom bar belongs to the video alone: the picture has Still without Bar, the sound has
    // neither.
    EXPECT_EQ(Shown(W->PanelPlayerTitleBottom), C.Still && C.Bar);
    EXPECT_EQ(Shown(W->ButtonPlayFootage), C.Bar);
    EXPECT_EQ(Shown(W->PanelPlayerSound), C.Sound);
    EXPECT_FALSE(Shown(W->PanelPlayer));
    // The position bar of what plays is there to see and to drag.
    if (C.Bar) {
      EXPECT_GT(W->ProgressBarTitle->height(), 8);
    }
    if (C.Sound) {
      EXPECT_GT(W->ProgressBarSound->height(), 8);
    }
    if (C.Sound) {
      EXPECT_EQ(W->LabelSoundName->Caption(), QStringLiteral("sound.m4a"));
      // The sound's length gets 50 ms of slack, while the video's bar must show 2000 exactly.
      EXPECT_NEAR(double(W->ProgressBarSound->Max()), 2000.0, 50.0);
      EXPECT_TRUE(W->ButtonSoundPlay->isEnabled());
      EXPECT_EQ(W->BassPlayer->Mode(), bsmOpen);  // nothing plays yet
    }
  }
  // Two items at once start no preview: the sound stays.
  Grid().SelectImage(Frame()->ImageEnFilesFileExists(Pic), true);
  QApplication::processEvents();
  EXPECT_TRUE(Shown(W->PanelPlayerSound));
  // Nothing selected: the project player as it was.
  Grid().Deselect();
  // The selection handler is called by hand with -1, meaning no item, so the check does not depend
  // on Deselect reporting the change.
  Frame()->ImageEnFilesImageSelect(-1);
  QApplication::processEvents();
  EXPECT_TRUE(Shown(W->PanelPlayer));
  EXPECT_FALSE(Shown(W->PanelTitleSlidePreview));
  EXPECT_FALSE(Shown(W->PanelPlayerSound));
  EXPECT_EQ(W->TimeLineEx->TimePosition(), Position);
}

TEST_F(MainMediaPreview, VideoPlaysPausesRewindsAtTheEndAndSteps) {
  TWatchdog Dog;
  SelectVideoLoaded();
  // Play through the bar's button, then pause it again.
  W->ButtonTitlePlay->OnClick(W->ButtonTitlePlay);
  EXPECT_TRUE(W->ButtonTitlePlay->Down());
  EXPECT_FALSE(Shown(W->ButtonPlayFootage));
  // Passing 200 ms shows that playback really moves the bar, and leaves room for a whole step back
  // below.
  ASSERT_TRUE(WaitFor([&] { return W->ProgressBarTitle->Position() > 200; }));
  W->ButtonTitlePlay->OnClick(W->ButtonTitlePlay);
  EXPECT_FALSE(W->ButtonTitlePlay->Down());
  EXPECT_TRUE(Shown(W->ButtonPlayFootage));
  EXPECT_FALSE(Playing());
  // Steps: one frame on, one frame back.
  const int64_t At = W->ProgressBarTitle->Position();
  W->ButtonBackTitleStep->OnClick(W->ButtonBackTitleStep);
  // A frame is 40 ms here, so from 240 the step goes to 200; the maximum keeps a step near the
  // start at 0. The bar follows at once, without waiting.
  EXPECT_EQ(W->ProgressBarTitle->Position(), std::max<int64_t>(0, At - 40));
  const int64_t Back = W->ProgressBarTitle->Position();
  W->ButtonNextTitleStep->OnClick(W->ButtonNextTitleStep);
  ASSERT_TRUE(WaitFor([&] {
    // The step forward shows on the bar only once the progress handler has read the player. It is
    // called on each try, so the wait does not depend on the timer running while the video is
    // paused.
    Frame()->TimerVideoProgressTimer();
    return W->ProgressBarTitle->Position() > Back;
  }));
  EXPECT_FALSE(Playing());
  // Within a frame and a half of the end, play starts again from the beginning.
  W->ProgressBarTitle->SetPosition(W->ProgressBarTitle->Max() - 50);
  // A frame and a half is 60 ms, so the zone begins at 1940, and 1950 lies inside it.
  W->ButtonTitlePlay->OnClick(W->ButtonTitlePlay);
  // Below 200 instead of exactly 0, as playing may already have advanced the bar.
  EXPECT_LT(W->ProgressBarTitle->Position(), 200);
  EXPECT_TRUE(Playing());
  // Selecting another item pauses it.
  Select(Pic);
  EXPECT_FALSE(Playing());
  EXPECT_FALSE(Shown(W->PanelPlayerTitleBottom));
}

TEST_F(MainMediaPreview, TheEndOfTheVideoRewindsAndAPlayAfterItStartsAgain) {
  TWatchdog Dog;
  SelectVideoLoaded();
  // A drag is played out by its handlers in their order: begin, new position, end. 1800 is 200 ms
  // before the end and so outside the 60 ms in which play would restart at once; the video has to
  // run to its real end.
  W->ProgressBarTitle->OnChangePosBegin(W->ProgressBarTitle, msProgress, 1800);
  W->ProgressBarTitle->SetPosition(1800);
  W->ProgressBarTitle->OnChangePosEnd(W->ProgressBarTitle, msProgress, 1800);
  W->ButtonTitlePlay->OnClick(W->ButtonTitlePlay);
  // Nobody clicks here: the button coming up by itself is the sign that the end was reached.
  ASSERT_TRUE(WaitFor([&] { return !W->ButtonTitlePlay->Down(); }));
  EXPECT_TRUE(Shown(W->ButtonPlayFootage));
  EXPECT_EQ(W->ProgressBarTitle->Position(), 0);
  W->ButtonTitlePlay->OnClick(W->ButtonTitlePlay);
  EXPECT_TRUE(W->ButtonTitlePlay->Down());
  ASSERT_TRUE(WaitFor([&] { return W->ProgressBarTitle->Position() > 100; }));
}

TEST_F(MainMediaPreview, ABarDragWhilePlayingPausesSeeksToTheReleaseAndResumes) {
  TWatchdog Dog;
  SelectVideoLoaded();
  W->ButtonTitlePlay->OnClick(W->ButtonTitlePlay);
  ASSERT_TRUE(Playing());
  TPosbar* Bar = W->ProgressBarTitle;
  Bar->OnChangePosBegin(Bar, msProgress, Bar->Position());
  EXPECT_FALSE(Playing());
  // Tag is 1 from the start of the drag until the release sets it back to 0.
  EXPECT_EQ(Bar->Tag, 1);
  for (int64_t P : {400, 700, 900}) {
    Bar->SetPosition(P);
    Bar->OnChangePosMoving(Bar, msProgress, P);
    // Each move leaves the seek timer running, so seeking is deferred while the bar is being
    // dragged.
    EXPECT_TRUE(Frame()->SeekTimer->Enabled());
    QApplication::processEvents();
  }
  Bar->SetPosition(1200);
  Bar->OnChangePosEnd(Bar, msProgress, 1200);
  EXPECT_EQ(Bar->Tag, 0);
  // The release has to stop the timer, or a seek left over from the drag, say to 900, could come
  // after the one to 1200.
  EXPECT_FALSE(Frame()->SeekTimer->Enabled());
  EXPECT_TRUE(W->ButtonTitlePlay->Down());
  EXPECT_TRUE(Playing());
  // Playback goes on from the release, not from the drag's start.
  ASSERT_TRUE(WaitFor([&] { return Bar->Position() > 1200; }));
  EXPECT_LT(Bar->Position(), 2000);
  // The first eight characters are hours, minutes and seconds; anything from 1200 to 1999 ms reads
  // 00:00:01.
  EXPECT_EQ(W->LabelTitleTime->Caption().left(8), QStringLiteral("00:00:01"));
}

TEST_F(MainMediaPreview, MuteChangesOnlyTheButtonUntilAVideoPlays) {
  TWatchdog Dog;
  Select(Pic);
  W->ButtonMuteTitle->OnClick(W->ButtonMuteTitle);
  // With no player to hold it, the muted state is kept in the button's Tag, 1 for muted. The
  // tooltip names what the next click does, so a muted button offers to turn the sound on.
  EXPECT_EQ(W->ButtonMuteTitle->Tag, 1);
  EXPECT_EQ(W->ButtonMuteTitle->toolTip(), QStringLiteral("Включить звук"));
  EXPECT_TRUE(Frame()->FFramePlayerVideo.isNull());
  SelectVideoLoaded();
  W->ButtonTitlePlay->OnClick(W->ButtonTitlePlay);
  // The mute chosen before any player existed has to reach the new player by the time it plays.
  EXPECT_TRUE(Player()->Mute());
  W->ButtonMuteTitle->OnClick(W->ButtonMuteTitle);
  EXPECT_EQ(W->ButtonMuteTitle->Tag, 0);
  EXPECT_EQ(W->ButtonMuteTitle->toolTip(), QStringLiteral("Выключить звук"));
  EXPECT_FALSE(Player()->Mute());
}

TEST_F(MainMediaPreview, FullScreenInAndOutByButtonAndEscape) {
  TWatchdog Dog;
  SelectVideoLoaded();
  // Taken before full screen, so that leaving can be checked to restore the same state, maximized
  // or not.
  const Qt::WindowStates Before = W->windowState();
  W->ButtonTitlePlay->OnClick(W->ButtonTitlePlay);
  W->ButtonPlayFullScreenTitle->OnClick(W->ButtonPlayFullScreenTitle);
  EXPECT_TRUE(W->FIsFullScreen);
  EXPECT_FALSE(Shown(W->PanelTimeLine));
  EXPECT_TRUE(Shown(W->PanelTitleSlidePreview));
  EXPECT_EQ(W->ButtonPlayFullScreenTitle->toolTip(), QStringLiteral("Выйти из полноэкранного режима"));
  // Playing went on across the switch.
  EXPECT_TRUE(W->ButtonTitlePlay->Down());
  EXPECT_FALSE(Key(W.get(), Qt::Key_Escape));
  EXPECT_FALSE(W->FIsFullScreen);
  EXPECT_TRUE(Shown(W->PanelTimeLine));
  // The active flag is masked out on both sides, since focus may change during the switch without
  // the window's layout state being wrong.
  EXPECT_EQ(W->windowState() & ~Qt::WindowActive, Before & ~Qt::WindowActive);
  EXPECT_EQ(W->ButtonPlayFullScreenTitle->toolTip(), QStringLiteral("Развернуть плеер на весь экран"));
  // In and out again by the button.
  W->ButtonPlayFullScreenTitle->OnClick(W->ButtonPlayFullScreenTitle);
  EXPECT_TRUE(W->FIsFullScreen);
  W->ButtonPlayFullScreenTitle->OnClick(W->ButtonPlayFullScreenTitle);
  EXPECT_FALSE(W->FIsFullScreen);
}

TEST_F(MainMediaPreview, FrameSaveWritesTheShownPictureByItsExtension) {
  TWatchdog Dog;
  SelectVideoLoaded();
  ASSERT_TRUE(WaitFor([&] { return W->PreviewTitleSlideImage->Bitmap().Height() > 0; }));
  // The proposed name is the word for a frame, the file's base name and the position. The time is
  // written with dashes because a colon is not allowed in Windows file names.
  EXPECT_EQ(Frame()->FrameSaveName(), QStringLiteral("Кадр gray (00-00-00.000)"));
  struct TCase {
    QString Name;
    QByteArray Signature;
  };
  // The signatures are the opening bytes of each format, so a file written in one format under the
  // other's extension fails. The capital BMP checks that the extension's case does not matter.
  const TCase Cases[] = {{QStringLiteral("frame.BMP"), QByteArray("BM")},
                         {QStringLiteral("frame.png"), QByteArray("\x89PNG", 4)}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name.toStdString());
    const QString Target = Folder + C.Name;
    // With no earlier file in place, the bytes read below must come from this save, and no
    // question about overwriting can come up.
    QFile::remove(Target);
    QString Proposed;
    int32_t Saved = 0, Others = 0;
    // The click blocks in modal dialogs until the second function answers them. It listens for any
    // QDialog, so that the file dialog, the form after saving and an unexpected box are all caught
    // and told apart.
    AnswerModalsDuring<QDialog>(
        [&] { W->ButtonFrameSaveTitle->OnClick(W->ButtonFrameSaveTitle); },
        [&](QDialog* D) {
          if (auto* F = qobject_cast<QFileDialog*>(D)) {
            // This is the object name of the edit inside Qt's own file dialog; a native dialog
            // would have no such child.
            auto* Edit = F->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            Proposed = Edit->text();
            F->setDirectory(Folder);
            Edit->setText(Target);
            // QFileDialog declares accept() protected while QDialog's is public. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(F)->accept();
          } else if (qobject_cast<TFormFinalSave*>(D)) {
            ++Saved;
            D->reject();
          } else {
            ++Others;
            // An unexpected dialog is closed with a code that is neither accepted nor rejected,
            // and the count makes the test fail instead of hanging.
            D->done(-99);
          }
        });
    EXPECT_EQ(Others, 0);
    // Only the start is compared, so the dialog may add an extension to the name.
    EXPECT_TRUE(Proposed.startsWith(QStringLiteral("Кадр gray (00-00-00.000)"))) << Proposed.toStdString();
    EXPECT_EQ(Saved, 1);
    EXPECT_TRUE(ReadTestFile(Target).startsWith(C.Signature));
    EXPECT_TRUE(W->ButtonFrameSaveTitle->isEnabled());
    EXPECT_FALSE(QImage(Target).isNull());
  }
  // A cancelled dialog resumes the playing it paused.
  W->ButtonTitlePlay->OnClick(W->ButtonTitlePlay);
  AnswerModalsDuring<QFileDialog>([&] { W->ButtonFrameSaveTitle->OnClick(W->ButtonFrameSaveTitle); },
                                  [](QFileDialog* F) { F->reject(); });
  EXPECT_TRUE(W->ButtonTitlePlay->Down());
  EXPECT_TRUE(Playing());
}

TEST_F(MainMediaPreview, SoundStepsStayInsideTheFileAndPlayFollowsThePlayer) {
  TWatchdog Dog;
  TOwnSoundDevice Device(*W);
  // The steps and the play states below need a working output, so the test stops here without one.
  ASSERT_TRUE(Device.Ready);
  Select(Sound);
  TBassPlayer& Bass = *W->BassPlayer;
  const int64_t Length = Bass.Length();
  // A sound longer than a second keeps the cases at the start and at the end clear of each other.
  ASSERT_GT(Length, 1000);
  struct TCase {
    int64_t From;
    TImageButton* Button;
    int64_t Want;
  };
  // A step is 30 ms and is clamped to the file: 0 goes to 30 and 40 back to 10, while 10 back
  // would be -20 and stops at 0, and 10 ms before the end a step forward stops at Length.
  const TCase Cases[] = {{0, W->ButtonNextSoundStep, 30},
                         {40, W->ButtonBackSoundStep, 10},
                         {10, W->ButtonBackSoundStep, 0},
                         {Length - 10, W->ButtonNextSoundStep, Length}};
  for (const TCase& C : Cases) {
    Bass.SetPosition(C.From);
    C.Button->OnClick(C.Button);
    EXPECT_NEAR(double(Bass.Position()), double(C.Want), 2.0) << C.From;
    // The player's length and the bar's maximum may differ slightly, so the bar is expected at the
    // player's position capped by its own maximum.
    EXPECT_EQ(W->ProgressBarSound->Position(), std::min(Bass.Position(), W->ProgressBarSound->Max()));
  }
  // 30 ms or less before the end: no further step.
  Bass.SetPosition(W->ProgressBarSound->Max() - 30);
  // Called directly, so the buttons and the time label are brought up to date without waiting for
  // the timer.
  Frame()->TimerSoundProgressTimer();
  EXPECT_FALSE(W->ButtonNextSoundStep->isEnabled());
  EXPECT_TRUE(W->ButtonBackSoundStep->isEnabled());
  Bass.SetPosition(0);
  Frame()->TimerSoundProgressTimer();
  EXPECT_FALSE(W->ButtonBackSoundStep->isEnabled());
  EXPECT_EQ(W->LabelSoundTime->Caption(), QStringLiteral("00:00:00.000"));
  // Space plays and pauses the sound preview.
  Frame()->ImageEnFiles->setFocus();
  EXPECT_FALSE(Key(Frame()->ImageEnFiles, Qt::Key_Space));
  EXPECT_EQ(Bass.Mode(), bsmPlay);
  EXPECT_TRUE(W->ButtonSoundPlay->Down());
  EXPECT_FALSE(Key(Frame()->ImageEnFiles, Qt::Key_Space));
  EXPECT_EQ(Bass.Mode(), bsmPause);
  EXPECT_FALSE(W->ButtonSoundPlay->Down());
  // A double click on the play button: its first click plays, the double click leaves it paused.
  W->ButtonSoundPlay->OnClick(W->ButtonSoundPlay);
  ASSERT_EQ(Bass.Mode(), bsmPlay);
  W->ButtonSoundPlay->OnDblClick(W->ButtonSoundPlay);
  EXPECT_EQ(Bass.Mode(), bsmPause);
  EXPECT_FALSE(W->ButtonSoundPlay->Down());
  // A file that cannot be opened says so.
  const QString Broken = Folder + QStringLiteral("broken.mp3");
  // The extension is a sound's but the content is 4096 equal letters, so the file can be listed
  // and selected yet not opened.
  ASSERT_TRUE(WriteTestFile(Broken, QByteArray(4096, 'x')));
  W->FramePanelFilesNew->AddFiles({Broken}, false);
  Select(Broken);
  int32_t Boxes = 0;
  // Play must report the failure in exactly one box; the answer closes it so that the click can
  // return.
  AnswerModalsDuring<QDialog>([&] { W->ButtonSoundPlay->OnClick(W->ButtonSoundPlay); },
                              [&](QDialog* D) {
                                ++Boxes;
                                D->reject();
                              });
  EXPECT_EQ(Boxes, 1);
}

TEST_F(MainMediaPreview, SpaceAndDeleteReachTheBrowser) {
  TWatchdog Dog;
  SelectVideoLoaded();
  Frame()->ImageEnFiles->setFocus();
  EXPECT_FALSE(Key(Frame()->ImageEnFiles, Qt::Key_Space));
  EXPECT_TRUE(W->ButtonTitlePlay->Down());
  EXPECT_FALSE(Key(Frame()->ImageEnFiles, Qt::Key_Space));
  EXPECT_FALSE(W->ButtonTitlePlay->Down());
  // Delete with the focus on the grid removes its selection (with a clip selected on the timeline,
  // as the key asks for one).
  W->TimeLineEx->SelectFrame(0, false, false);
  ASSERT_GT(W->TimeLineEx->IsSelect(), 0);
  Frame()->ImageEnFiles->setFocus();
  QApplication::processEvents();
  const int32_t Count = Grid().ImageCount();
  const int32_t Clips = W->TimeLineEx->FrameList().Count();
  // With both a clip and a browser item selected, the focus decides: the grid loses one item and
  // the timeline keeps its clips.
  EXPECT_FALSE(Key(Frame()->ImageEnFiles, Qt::Key_Delete));
  EXPECT_EQ(Grid().ImageCount(), Count - 1);
  EXPECT_EQ(Frame()->ImageEnFilesFileExists(Video), -1);
  EXPECT_EQ(W->TimeLineEx->FrameList().Count(), Clips);
}

// A picture selected in the browser with a click shows its preview in the player's place and moves
// nothing: the work area keeps its width and the grid its columns, so a double click on the same
// place lands on the same picture and adds it once, opening no window.
TEST_F(MainMediaPreview, SelectionKeepsTheLayoutAndADoubleClickAddsOnce) {
  TWatchdog Watchdog;
  // A fixed size makes the widths and the columns measured before and after the selection
  // comparable.
  W->resize(1600, 900);
  ASSERT_TRUE(WaitFor([&] { return W->width() == 1600; }));
  ASSERT_TRUE(WaitPreviewSettled(*W));
  // Columns come from whole-number division, so 700 over 160 gives 4. The width of the work area
  // is kept as well, because a change smaller than a column would not show in that number.
  const int32_t Work = W->PanelWork->width(), Columns = Grid().viewport()->width() / Grid().ThumbWidth();
  const int32_t i = Frame()->ImageEnFilesFileExists(Pic);
  ASSERT_GE(i, 0);
  // The middle of the thumbnail, in the viewport's coordinates. The same point is used for the
  // click and the later double click, which is what makes a shift of the layout visible.
  const QPoint At(Grid().ImageX(i) + Grid().ThumbWidth() / 2, Grid().ImageY(i) + Grid().ThumbHeight() / 2);
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, At);
  ASSERT_TRUE(WaitFor([&] { return Shown(W->PanelTitleSlidePreview); }));
  QApplication::processEvents();
  EXPECT_EQ(W->PanelWork->width(), Work);
  EXPECT_EQ(Grid().viewport()->width() / Grid().ThumbWidth(), Columns);
  EXPECT_EQ(Grid().ImageAtPos(At.x(), At.y()), i);
  EXPECT_FALSE(Shown(W->PanelPlayer));

  const int32_t Clips = W->Editor->Count();
  // Emptied so that the run below adds only what the double click queues.
  NewFilesQueue.clear();
  EXPECT_EQ(ModalWindowsDuring([&] {
              QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, At);
              // The queue runs inside the counted call, so a window opened while adding counts
              // too, not just one opened by the double click.
              RunAddMediaQueue(*W);
            }),
            0);
  ASSERT_EQ(W->Editor->Count(), Clips + 1);
  // Clips was the old count, so it is now the index of the newly appended item.
  ASSERT_NE(W->Editor->FrameItem(Clips), nullptr);
  EXPECT_EQ(W->Editor->FrameItem(Clips)->MediaFile(), Pic);
  EXPECT_EQ(W->PanelWork->width(), Work);

  // The project player back in its place: the work area still as wide.
  W->PlayerShow();
  QApplication::processEvents();
  EXPECT_TRUE(Shown(W->PanelPlayer));
  EXPECT_EQ(W->PanelWork->width(), Work);
}

// The clip-properties panel opened on the Files page and closed with "Применить" or its ×: the Files
// page comes back alone, not beside the page control as well.
TEST_F(MainMediaPreview, ClosingTheClipPropertiesShowsTheFilesPageOnce) {
  TWatchdog Watchdog;
  QWidget* Files = W->findChild<QWidget*>(QStringLiteral("PanelFiles"));
  ASSERT_NE(Files, nullptr);
  // The starting point the closes must return to: the Files page visible by itself, opened by the
  // fixture's import click, with the page control hidden.
  ASSERT_TRUE(Shown(Files));
  ASSERT_FALSE(Shown(W->PageControl));
  // The two ways to close are functions because FormOptions is read when one is called, after
  // ShowFormOptions and the check that the form exists.
  const std::vector<std::pair<const char*, std::function<void()>>> Closes{
      {"Применить", [&] { FormOptions->ButtonOptionsClose->click(); }},
      {"×", [&] { QTest::mouseClick(FormOptions->ButtonClose, Qt::LeftButton); }},
  };
  for (const auto& [Name, Close] : Closes) {
    SCOPED_TRACE(Name);
    // Each pass makes the first clip current and selected again, so the second way of closing does
    // not rest on what the first left behind.
    W->TimeLineEx->SetFrameIndex(0);
    W->TimeLineEx->FrameList().GetFrame(0)->SetSelect(true);
    W->ShowFormOptions(-1, QStringLiteral("TimelineTools"));
    ASSERT_NE(FormOptions, nullptr);
    ASSERT_TRUE(Shown(W->PanelContainerOptions));
    EXPECT_FALSE(Shown(Files));
    Close();
    QApplication::processEvents();
    EXPECT_FALSE(Shown(W->PanelContainerOptions));
    EXPECT_TRUE(Shown(Files));
    EXPECT_FALSE(Shown(W->PageControl));
  }
}
