// The first-time help in the editor: the painted hints of the first clips and of the transitions and
// effects pages (each shown once), the balloons of the editing buttons and of the Files page (shown,
// recorded when seen, each taking back only its own highlight), and the add command's file chooser
// with the desktop's cached thumbnails. The real window offscreen.
#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include "Dialogs/DlgTutorialHint/TutorialHint.h"
#include "Dialogs/DlgTutorialHint/TutorialHintMembers.h"
#include "program/window/Main.h"
#include "program/MainQueueSupport.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "controls/HintBalloon.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/raster/DesktopThumbnails.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/DesktopThumbnailSupport.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

void Forget(const QString& Value) {
  TRegistry Reg;
  if (OpenProgramRegKey(&Reg)) Reg.DeleteValue(Value);
}
bool Stored(const QString& Value) {
  TRegistry Reg;
  return OpenProgramRegKey(&Reg) && Reg.ValueExists(Value);
}

class MainHints : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
    static int Counter = 0;
    Folder = TestRootDir() + QStringLiteral("hints-%1/").arg(++Counter);
    QDir().mkpath(Folder);
  }
  void TearDown() override {
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
    // Later cases of the program see no painted hint, as at the program's start.
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg))
      for (const char* Seen : {"FormTransitionHintShow", "FormCuttingHintShow", "FormEffectsHintShow"})
        Reg.WriteBool(QString::fromLatin1(Seen), true);
  }
  std::unique_ptr<TMainForm> Window() {
    auto W = ShownMainWindow();
    W->OnMainWindowActive = [] { return true; };
    return W;
  }
  QString Png(const QString& Name, int Width, int Height, QRgb Colour = 0xFF4080C0u) {
    QImage P(Width, Height, QImage::Format_RGB32);
    P.fill(Colour);
    const QString Path = Folder + Name;
    P.save(Path);
    return Path;
  }
  QString Folder;
};

// Runs Act on the painted hint once it is open, remembering its targets.
void WhenHintOpen(TMainForm& W, QList<QRect>* Targets, std::function<void(TFormTutorialHint&)> Act) {
  QTimer::singleShot(0, &W, [&W, Targets, Act] {
    auto* Hint = W.findChild<TFormTutorialHint*>();
    ASSERT_NE(Hint, nullptr);
    if (Targets) *Targets = Hint->Targets;
    Act(*Hint);
  });
}

TEST_F(MainHints, TheFirstClipsShowTheCuttingHintOnce) {
  TWatchdog Watchdog;
  auto W = Window();
  W->AddFile(Png(QStringLiteral("a.png"), 64, 48));
  W->AddFile(Png(QStringLiteral("b.png"), 64, 48));
  RunAddMediaQueue(*W);
  ASSERT_EQ(W->Editor->Count(), 2);
  // Due from here on (the run's own timer is driven by hand below).
  W->TimerCuttingHint->SetEnabled(false);
  Forget(QStringLiteral("FormCuttingHintShow"));
  W->TimeLineEx->SelectFrame(1, false, false);
  QList<QRect> Targets;
  WhenHintOpen(*W, &Targets, [](TFormTutorialHint& H) {
    EXPECT_EQ(H.objectName(), QStringLiteral("FormCuttingHint"));
    QTest::mousePress(&H, Qt::LeftButton, {}, H.Targets.value(0).center());
  });
  W->TimerCuttingHintTimer();
  // A press on the square: the first clip is selected and the hint counts as followed.
  ASSERT_EQ(Targets.size(), 1);
  EXPECT_EQ(Targets[0].size(), QSize(67, 67));
  EXPECT_TRUE(QRect(W->TimeLineEx->mapTo(W.get(), QPoint(0, 0)), W->TimeLineEx->size()).intersects(Targets[0]));
  EXPECT_EQ(W->TimerCuttingHint->Tag, 2);
  EXPECT_EQ(W->TimeLineEx->FrameIndex(), 0);
  EXPECT_TRUE(Stored(QStringLiteral("FormCuttingHintShow")));
  EXPECT_EQ(W->findChild<TFormTutorialHint*>(), nullptr);
  // A second window repeating the steps shows nothing.
  auto Again = Window();
  Again->AddFile(Png(QStringLiteral("c.png"), 64, 48));
  RunAddMediaQueue(*Again);
  Again->TimerCuttingHintTimer();
  EXPECT_EQ(Again->TimerCuttingHint->Tag, 1);
}

TEST_F(MainHints, TheCuttingHintWaitsForTheActiveWindow) {
  TWatchdog Watchdog;
  auto W = Window();
  W->OnMainWindowActive = [] { return false; };
  W->AddFile(Png(QStringLiteral("a.png"), 64, 48));
  RunAddMediaQueue(*W);
  Forget(QStringLiteral("FormCuttingHintShow"));
  EXPECT_EQ(W->ShowCuttingHint(TRect(0, 0, 67, 67)), 2);
  EXPECT_FALSE(Stored(QStringLiteral("FormCuttingHintShow")));
}

TEST_F(MainHints, TheTransitionsAndEffectsPagesShowTheirHintsOnce) {
  TWatchdog Watchdog;
  struct TRow {
    const char* Value;
    std::function<void(TMainForm&)> Open;
    std::function<void(TMainForm&)> Fire;
    std::function<QWidget*(TMainForm&)> Browser;
  };
  const TRow Rows[] = {
      {"FormTransitionHintShow", [](TMainForm& W) { W.ButtonTransitionsClick(); },
       [](TMainForm& W) { W.TimerTransitionHintTimer(); },
       [](TMainForm& W) -> QWidget* { return W.ImageEnMViewTransitions; }},
      {"FormEffectsHintShow", [](TMainForm& W) { W.ButtonEffectsClick(); },
       [](TMainForm& W) { W.TimerEffectsHintTimer(); },
       [](TMainForm& W) -> QWidget* { return W.BrowserImages; }},
  };
  for (const TRow& R : Rows) {
    const QString Value = QString::fromLatin1(R.Value);
    auto W = Window();
    // The pages open on a project with clips.
    W->AddFile(Png(QStringLiteral("p.png"), 64, 48));
    RunAddMediaQueue(*W);
    R.Open(*W);
    // The page armed its hint; the test fires it by hand once the hint is due.
    for (TTimer* T : {W->TimerTransitionHint, W->TimerEffectsHint})
      if (T) T->SetEnabled(false);
    Forget(Value);
    QList<QRect> Targets;
    bool NewsHeld = false;
    WhenHintOpen(*W, &Targets, [&](TFormTutorialHint& H) {
      NewsHeld = W->TimerStartNews && W->TimerStartNews->Tag == 1;
      QTest::keyClick(&H, Qt::Key_Escape);
    });
    R.Fire(*W);
    ASSERT_FALSE(Targets.isEmpty()) << R.Value;
    EXPECT_TRUE(NewsHeld) << R.Value;
    EXPECT_EQ(W->TimerStartNews->Tag, 0) << R.Value;
    // The browser's cell lies on the browser.
    QWidget* Browser = R.Browser(*W);
    ASSERT_NE(Browser, nullptr);
    const QRect BrowserRect(Browser->mapTo(W.get(), QPoint(0, 0)), Browser->size());
    EXPECT_TRUE(BrowserRect.intersects(Targets.last())) << R.Value;
    EXPECT_TRUE(Stored(Value)) << R.Value;
    // Again: nothing shows. A hint shown would run its own loop, where the posted look finds it; with
    // none shown the look runs once the fire is over.
    bool Shown = false;
    bool Looked = false;
    QTimer::singleShot(0, W.get(), [&] {
      Looked = true;
      if (auto* H = W->findChild<TFormTutorialHint*>()) {
        Shown = true;
        H->Done(2);
      }
    });
    R.Fire(*W);
    ASSERT_TRUE(WaitFor([&] { return Looked; })) << R.Value;
    EXPECT_FALSE(Shown) << R.Value;
  }
}

// A left press while a painted hint is open reaches the window's filter first: the transitions hint
// closes and lets the press through to the transitions browser underneath; the cutting and effects
// hints take a left press anywhere as followed (1), while another button outside the targets keeps
// the hint's own answer.
TEST_F(MainHints, ALeftPressOnAnOpenHintIsFollowedOrPassedThrough) {
  TWatchdog Watchdog;
  auto W = Window();
  W->AddFile(Png(QStringLiteral("p.png"), 64, 48));
  RunAddMediaQueue(*W);
  struct TRow {
    const char* Name;
    const char* Value;
    Qt::MouseButton Button;
    int Result;
  };
  const TRow Rows[] = {
      {"cutting, left press outside", "FormCuttingHintShow", Qt::LeftButton, 1},
      {"cutting, right press outside", "FormCuttingHintShow", Qt::RightButton, 7},
      {"effects, left press outside", "FormEffectsHintShow", Qt::LeftButton, 1},
      {"effects, right press outside", "FormEffectsHintShow", Qt::RightButton, 2},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    const QString Value = QString::fromLatin1(R.Value);
    Forget(Value);
    WhenHintOpen(*W, nullptr, [&](TFormTutorialHint& H) {
      QTest::mousePress(&H, R.Button, {}, QPoint(H.width() / 2, H.height() - 3));
    });
    const int Result = Value == QStringLiteral("FormCuttingHintShow")
                           ? W->ShowCuttingHint(TRect(0, 0, 67, 67))
                           : ShowEffectsHint(*W, nullptr, QRect(0, 0, 30, 30));
    EXPECT_EQ(Result, R.Result);
    EXPECT_EQ(W->findChild<TFormTutorialHint*>(), nullptr);
    QTest::mouseRelease(W.get(), R.Button, {}, QPoint(W->width() / 2, W->height() - 3));
  }

  // The transitions hint: the press on its lit cell selects that cell in the browser.
  W->ButtonTransitionsClick();
  if (W->TimerTransitionHint) W->TimerTransitionHint->SetEnabled(false);
  TImageEnMView* Browser = W->ImageEnMViewTransitions;
  ASSERT_GT(Browser->ImageCount(), 1);
  Browser->SetSelectedImage(-1);
  Forget(QStringLiteral("FormTransitionHintShow"));
  QPoint Pressed;
  WhenHintOpen(*W, nullptr, [&](TFormTutorialHint& H) {
    ASSERT_FALSE(H.Targets.isEmpty());
    Pressed = H.Targets[0].center();
    QTest::mousePress(&H, Qt::LeftButton, {}, Pressed);
  });
  W->TimerTransitionHintTimer();
  EXPECT_EQ(W->findChild<TFormTutorialHint*>(), nullptr);
  QApplication::processEvents();
  QTest::mouseRelease(W.get(), Qt::LeftButton, {}, Pressed);
  const QPoint InBrowser = Browser->viewport()->mapFrom(W.get(), Pressed);
  const int Cell = Browser->ImageAtPos(InBrowser.x(), InBrowser.y());
  ASSERT_GE(Cell, 0);
  EXPECT_EQ(Browser->SelectedImage(), Cell);
  EXPECT_EQ(W->focusWidget(), Browser);
}

// The start-up notices' timer: it waits while the start window shows (asked again in 5 s), runs the
// notices once the window is gone (Tag 1, off), and while a painted hint holds it (Tag 1) only shortens
// its wait; an activation arms it while the notices are still to come.
TEST_F(MainHints, TheNoticesTimerWaitsForTheStartWindowAndRunsOnce) {
  TWatchdog Watchdog;
  auto W = Window();
  TTimer* T = W->TimerStartNews;
  ASSERT_NE(T, nullptr);
  struct TRow {
    const char* Name;
    bool StartShown;
    int32_t Tag;
    bool Enabled;
    int32_t TagAfter;
    bool EnabledAfter;
    int32_t Interval;
  };
  const TRow Rows[] = {
      {"start window shown", true, 0, true, 0, true, 5000},
      {"start window gone", false, 0, true, 1, false, 5000},
      {"held by a hint", false, 1, true, 1, true, 2000},
      {"held by a hint, off", false, 1, false, 1, false, 2000},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    ASSERT_NE(W->sPanelStart, nullptr);
    W->sPanelStart->setVisible(R.StartShown);
    T->Tag = R.Tag;
    T->SetInterval(5000);
    T->SetEnabled(R.Enabled);
    W->TimerStartNewsTimer();
    EXPECT_EQ(T->Tag, R.TagAfter);
    EXPECT_EQ(T->Enabled(), R.EnabledAfter);
    EXPECT_EQ(T->Interval(), R.Interval);
  }
  W->sPanelStart->hide();
  for (const int32_t Tag : {0, 1}) {
    T->SetEnabled(false);
    T->Tag = Tag;
    W->ApplicationEventsActivate();
    EXPECT_EQ(T->Enabled(), Tag == 0) << Tag;
  }
  T->SetEnabled(false);
}

THintBalloon* Balloon(TMainForm& W, const char* Name) {
  return W.findChild<THintBalloon*>(QStringLiteral("FormHint") + QLatin1String(Name));
}

void FadeIn(THintBalloon* B) {
  while (B && B->TimerShow->Enabled()) B->TimerShowTimer();
}

TEST_F(MainHints, TheFirstEditShowsTheUndoBalloonUntilSeen) {
  TWatchdog Watchdog;
  Forget(QStringLiteral("FormHintHistoryShow"));
  Forget(QStringLiteral("FormHintStretchInFrame"));
  ProgramOptions.FormHintHistory = true;
  auto W = Window();
  W->HistoryManager->Lock();
  W->HistoryManager->Unlock();
  THintBalloon* B = Balloon(*W, "History");
  ASSERT_NE(B, nullptr);
  EXPECT_TRUE(B->isVisible());
  // Its pointer beside the undo button, the button highlighted.
  const QPoint Undo = W->SpeedButtonUndo->mapTo(W.get(), QPoint(13, 5));
  EXPECT_EQ(B->geometry().bottomLeft() + QPoint(0, 1), Undo);
  EXPECT_TRUE(W->SpeedButtonUndo->Highlighted());
  FadeIn(B);
  // Another balloon closing leaves the undo button's highlight alone.
  ProgramOptions.FormHintStretchInFrame = true;
  W->SpeedButtonToolsStretchInFrame->setEnabled(true);
  W->ShowToolHint(QStringLiteral("StretchInFrame"), TPoint(0, 0));
  THintBalloon* Stretch = Balloon(*W, "StretchInFrame");
  ASSERT_NE(Stretch, nullptr);
  EXPECT_TRUE(W->SpeedButtonToolsStretchInFrame->Highlighted());
  W->CloseToolHint(QStringLiteral("StretchInFrame"));
  EXPECT_FALSE(W->SpeedButtonToolsStretchInFrame->Highlighted());
  EXPECT_TRUE(W->SpeedButtonUndo->Highlighted());
  // Aborted: not seen.
  EXPECT_TRUE(ProgramOptions.FormHintStretchInFrame);
  EXPECT_FALSE(Stored(QStringLiteral("FormHintStretchInFrame")));
  // The undo balloon's close timer: seen, recorded and never shown again.
  B->TimerCloseTimer();
  EXPECT_FALSE(W->SpeedButtonUndo->Highlighted());
  EXPECT_FALSE(ProgramOptions.FormHintHistory);
  EXPECT_TRUE(Stored(QStringLiteral("FormHintHistoryShow")));
  auto Again = Window();
  Again->HistoryManager->Lock();
  Again->HistoryManager->Unlock();
  EXPECT_EQ(Balloon(*Again, "History"), nullptr);
  Forget(QStringLiteral("FormHintHistoryShow"));
}

TEST_F(MainHints, TheStretchBalloonBlinksTheBlackBarMarkUntilItCloses) {
  TWatchdog Watchdog;
  Forget(QStringLiteral("FormHintStretchInFrame"));
  ProgramOptions.FormHintStretchInFrame = ProgramOptions.HintStretchInFrame = true;
  auto W = Window();
  W->SpeedButtonToolsStretchInFrame->setEnabled(true);
  W->ShowToolHint(QStringLiteral("StretchInFrame"), TPoint(100, 300));
  THintBalloon* B = Balloon(*W, "StretchInFrame");
  ASSERT_NE(B, nullptr);
  FadeIn(B);
  EXPECT_TRUE(ProgramOptions.MarkPlayerBlackArea);
  EXPECT_TRUE(B->TimerClose->Enabled());
  auto* Blink = B->findChild<TTimer*>(QStringLiteral("TimerPlayer"));
  ASSERT_NE(Blink, nullptr);
  std::vector<bool> Marks;
  for (int i = 0; i < 4; ++i) {
    W->FSource32Update = false;
    Blink->OnTimer(Blink);
    Marks.push_back(ProgramOptions.MarkPlayerBlackArea);
    EXPECT_TRUE(W->FSource32Update);
  }
  EXPECT_EQ(Marks, (std::vector<bool>{false, true, false, true}));
  // A second show on the visible balloon only moves it and takes the highlight away.
  W->ShowToolHint(QStringLiteral("StretchInFrame"), W->ToolHintPoint(W.get(), 200, 300));
  EXPECT_EQ(B->pos(), QPoint(200, 300 - B->height()));
  EXPECT_FALSE(W->SpeedButtonToolsStretchInFrame->Highlighted());
  QTest::mouseClick(B, Qt::LeftButton, {}, B->CloseMark().center());
  EXPECT_FALSE(ProgramOptions.MarkPlayerBlackArea);
  EXPECT_FALSE(Blink->Enabled());
  EXPECT_FALSE(ProgramOptions.FormHintStretchInFrame);
  EXPECT_FALSE(ProgramOptions.HintStretchInFrame);
  EXPECT_TRUE(Stored(QStringLiteral("FormHintStretchInFrame")));
  Forget(QStringLiteral("FormHintStretchInFrame"));
}

// The motion balloon counts by the clip selected at its close: a photo's retires the video's too, a
// video's leaves the photo's due; the overlay-video balloon closed on an empty timeline is not counted.
TEST_F(MainHints, BalloonsRecordWhatWasSeenAtTheirClose) {
  TWatchdog Watchdog;
  const QStringList Values{QStringLiteral("FormHintPanZoomVideoShow"), QStringLiteral("FormHintPanZoomPhotoShow"),
                           QStringLiteral("FormHintVideoLayersShow")};
  auto W = Window();
  W->AddFile(MediaFixture(QStringLiteral("gray.mp4")));
  W->AddFile(Png(QStringLiteral("photo.png"), 64, 48));
  RunAddMediaQueue(*W);
  ASSERT_EQ(W->Editor->Count(), 2);
  struct TRow {
    const char* What;
    const char* Balloon;
    int Clip;  // selected before the show; -1 for an emptied timeline at the close
    bool Video, Photo, Layers;  // the flags after the close
    QStringList Written;
  };
  const TRow Rows[] = {
      {"motion on the photo", "PanZoom", 1, false, false, true, {Values[0], Values[1]}},
      {"motion on the video", "PanZoom", 0, false, true, true, {Values[0]}},
      {"overlay video", "VideoLayers", 0, true, true, false, {Values[2]}},
  };
  for (const TRow& R : Rows) {
    for (const QString& V : Values) Forget(V);
    ProgramOptions.FormHintPanZoomVideo = ProgramOptions.FormHintPanZoomPhoto = true;
    ProgramOptions.FormHintVideoLayers = true;
    W->TimeLineEx->SelectFrame(R.Clip, false, false);
    W->ShowToolHint(QString::fromLatin1(R.Balloon), TPoint(0, 0));
    THintBalloon* B = Balloon(*W, R.Balloon);
    ASSERT_NE(B, nullptr) << R.What;
    ASSERT_TRUE(B->isVisible()) << R.What;
    B->TimerCloseTimer();
    EXPECT_EQ(ProgramOptions.FormHintPanZoomVideo, R.Video) << R.What;
    EXPECT_EQ(ProgramOptions.FormHintPanZoomPhoto, R.Photo) << R.What;
    EXPECT_EQ(ProgramOptions.FormHintVideoLayers, R.Layers) << R.What;
    for (const QString& V : Values) EXPECT_EQ(Stored(V), R.Written.contains(V)) << R.What << " " << V.toStdString();
  }
  for (const QString& V : Values) Forget(V);
}

TEST_F(MainHints, TheOverlayVideoBalloonOnAnEmptyTimelineIsNotCounted) {
  TWatchdog Watchdog;
  Forget(QStringLiteral("FormHintVideoLayersShow"));
  ProgramOptions.FormHintVideoLayers = true;
  auto W = Window();
  W->AddFile(Png(QStringLiteral("one.png"), 64, 48));
  RunAddMediaQueue(*W);
  W->ShowToolHint(QStringLiteral("VideoLayers"), TPoint(0, 0));
  THintBalloon* B = Balloon(*W, "VideoLayers");
  ASSERT_NE(B, nullptr);
  W->TimeLineEx->SelectFrame(0, false, false);
  W->Editor->Modified = false;
  W->TimeLineDeleteSelectedFrames();
  ASSERT_EQ(W->TimeLineEx->FrameList().Count(), 0);
  B->TimerCloseTimer();
  EXPECT_TRUE(ProgramOptions.FormHintVideoLayers);
  EXPECT_FALSE(Stored(QStringLiteral("FormHintVideoLayersShow")));
}

TEST_F(MainHints, TheFilesPageInfoBalloonIsNewEachTime) {
  TWatchdog Watchdog;
  auto W = Window();
  // The Files page's info button: the balloon's pointer at the button.
  TFrameProjectFiles* Files = W->ProjectFilesFrame();
  ASSERT_NE(Files, nullptr);
  ASSERT_NE(Files->ButtonInfo, nullptr);
  Files->ButtonInfo->click();
  THintBalloon* First = Balloon(*W, "Info");
  ASSERT_NE(First, nullptr);
  const QPoint Button =
      Files->ButtonInfo->mapTo(W.get(), QPoint(Files->ButtonInfo->width() / 2, Files->ButtonInfo->height() / 2 - 2));
  EXPECT_EQ(First->geometry().bottomRight() + QPoint(1, 1), Button);
  const QPoint At = W->mapToGlobal(QPoint(600, 400));
  FadeIn(First);
  W->ShowHintInfo(At);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  THintBalloon* Second = Balloon(*W, "Info");
  ASSERT_NE(Second, nullptr);
  EXPECT_EQ(Second->Alpha(), 0);
  EXPECT_TRUE(Second->TimerShow->Enabled());
}

TEST_F(MainHints, TheFileChooserShowsCachedThumbnails) {
  TWatchdog Watchdog;
  const QString File = Png(QStringLiteral("chosen.png"), 40, 30, 0xFF102030u);
  // The desktop's cache holds a green picture of it.
  QImage Cached(128, 96, QImage::Format_ARGB32);
  Cached.fill(0xFF00C000u);
  const QString Absolute = QFileInfo(File).absoluteFilePath();
  const QByteArray Data =
      CachedThumbnailPng(Cached, DesktopThumbnailUri(Absolute), QFileInfo(File).lastModified().toSecsSinceEpoch());
  ASSERT_TRUE(WriteTestFile(DesktopThumbnailFolder() + QStringLiteral("/normal/") + DesktopThumbnailName(Absolute), Data));
  auto W = Window();
  QColor Seen;
  QTimer::singleShot(0, W.get(), [&] {
    auto* D = W->findChild<QFileDialog*>(QStringLiteral("OpenDialogFiles"));
    ASSERT_NE(D, nullptr);
    ASSERT_NE(D->iconProvider(), nullptr);
    const QImage Icon = D->iconProvider()->icon(QFileInfo(File)).pixmap(64, 64).toImage();
    Seen = QColor(Icon.pixel(Icon.width() / 2, Icon.height() / 2));
    D->reject();
  });
  W->TimeLineDblClickHintFrame(nullptr);
  EXPECT_EQ(Seen, QColor(0, 0xC0, 0));
}

}  // namespace
