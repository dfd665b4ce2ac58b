// The main road end to end in the real program: started through the routines main() calls, driven
// only through what a user reaches (menus, buttons, the timeline and the position bar with the mouse,
// the inline editor, the dialogs), the model read only to check a step. A shipped intro from the
// titles page opens a new project; generated media follow it, are trimmed, split and joined by a
// transition, get a shipped lower third over a clip, play in the preview, are saved and reopened
// unchanged and exported to a file whose pictures, the titles' among them, match the preview's; a
// damaged project gives its
// error and the program closes cleanly. A failing step names itself and keeps its pictures, the video
// and a grab of the window in the build tree's scenario-failure folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Dialogs/DlgAfterTitles/DlgAfterTitles.h"
#include "Dialogs/DlgCrop/DlgCrop.h"
#include "Dialogs/DlgCutVideo/DlgCutVideo.h"
#include "Dialogs/DlgFormCreateProject/DlgFormCreateProject.h"
#include "Dialogs/DlgStart/DlgStart.h"
#include "Dialogs/DlgWizardProject/DlgWizardProject.h"
#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "program/window/Main.h"
#include "program/app/MainProgram.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/transitions/TransitionTables.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/NumberEdits.h"
#include "controls/PosBar.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "foundation/TempManager.h"
#include "foundation/Localization.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/ChildProcess.h"
#include "support/ExportScript.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/PixelTestSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

constexpr int64_t FrameMs = 40;  // one frame at 25 frames a second

// The saved video's frame that shows the clip frame the preview shows at Ms, a clip frame's start:
// the first of the video's frames from Ms on (the same time when the clip's frames are the video's).
int64_t VideoFrameAt(int64_t Ms) { return (Ms + FrameMs - 1) / FrameMs * FrameMs; }

// ---- Media ----

// A 5-s 640 x 360 clip at 25 frames a second whose smooth gradients move all over from frame to frame,
// with a tone of its own pitch.
QString MovingClip(const QString& Name, const QString& Pattern, int Pitch) {
  return MakeMediaFile(Name, {"-f", "lavfi", "-i", QStringLiteral("color=c=black:s=640x360:r=25:d=5,format=yuv420p,geq=") + Pattern,
                              "-f", "lavfi", "-i", QStringLiteral("sine=f=%1:sample_rate=48000:d=5").arg(Pitch), "-c:v",
                              "libx264", "-preset", "ultrafast", "-crf", "12", "-g", "25", "-pix_fmt", "yuv420p", "-c:a",
                              "aac", "-shortest"});
}

// ---- Pictures ----


// The largest difference of one colour channel between two pictures of one size (256: sizes differ).
int LargestDifference(const QImage& A, const QImage& B) {
  if (A.isNull() || A.size() != B.size()) return 256;
  int Worst = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x)
      for (int s : {0, 8, 16})
        Worst = std::max(Worst, std::abs(int((A.pixel(x, y) >> s) & 255) - int((B.pixel(x, y) >> s) & 255)));
  return Worst;
}

// The frame of File at Ms (a frame boundary), scaled to Size with the bicubic scaler, as RGB.
QImage FileFrame(const QString& File, int64_t Ms, QSize Size) {
  const QString Png = QStringLiteral("%1-%2.png").arg(File).arg(Ms);
  QFile::remove(Png);
  // Starting 10 ms early makes the frame that begins at Ms the first one kept.
  const double From = std::max<double>(0, double(Ms - 10) / 1000.0);
  RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-ss", QString::number(From, 'f', 3), "-i", File, "-frames:v", "1",
                                   "-vf", QStringLiteral("scale=%1:%2:flags=bicubic").arg(Size.width()).arg(Size.height()),
                                         "-pix_fmt", "rgb24", Png});
  return QImage(Png).convertToFormat(QImage::Format_RGB32);
}

// Where a title's own pixels are: those where With (the preview's picture with the title) and
// Without (the same frame without it) differ plainly. Share: the part of the picture they take;
// Nearer: the part of them at which Own lies nearer With than Without.
struct TTitlePixels {
  double Share = 0, Nearer = 0;
};
TTitlePixels TitlePixels(const QImage& Own, const QImage& With, const QImage& Without) {
  TTitlePixels R;
  if (Own.size() != With.size() || With.size() != Without.size() || With.isNull()) return R;
  int64_t Title = 0, Near = 0;
  for (int y = 0; y < With.height(); ++y)
    for (int x = 0; x < With.width(); ++x) {
      const QRgb o = Own.pixel(x, y), a = With.pixel(x, y), b = Without.pixel(x, y);
      int Apart = 0, ToWith = 0, ToWithout = 0;
      for (int s : {0, 8, 16}) {
        const int ov = int((o >> s) & 255), av = int((a >> s) & 255), bv = int((b >> s) & 255);
        Apart = std::max(Apart, std::abs(av - bv));
        ToWith += std::abs(ov - av);
        ToWithout += std::abs(ov - bv);
      }
      if (Apart <= 64) continue;
      ++Title;
      Near += ToWith < ToWithout ? 1 : 0;
    }
  R.Share = double(Title) / (double(With.width()) * double(With.height()));
  R.Nearer = Title > 0 ? double(Near) / double(Title) : 0;
  return R;
}

// ---- The project model ----

// The first clip of Kind ("title", "photo") opens a project: read back, its picture size is the
// frame's, Size (1080 rows) in the shape it was saved in. Its line of the model Expected becomes that.
void ReadBackAtFrameHeight(QStringList& Expected, const QString& Kind, TPoint Size) {
  const QRegularExpression Line(QStringLiteral("^  %1 .* size (\\d+)x(\\d+)$").arg(Kind));
  for (QString& L : Expected)
    if (const QRegularExpressionMatch M = Line.match(L); M.hasMatch()) {
      EXPECT_NEAR(double(Size.X) / Size.Y, M.captured(1).toDouble() / M.captured(2).toDouble(), 0.01);
      L.replace(M.capturedStart(1), M.capturedEnd(2) - M.capturedStart(1), QStringLiteral("%1x%2").arg(Size.X).arg(Size.Y));
      return;
    }
}

// ---- The window ----

// Sends a left-button gesture to a widget as the mouse does it.
void Mouse(QWidget* W, QEvent::Type Type, QPoint P) {
  const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent E(Type, QPointF(P), QPointF(W->mapToGlobal(P)), Qt::LeftButton, Held, Qt::NoModifier);
  QApplication::sendEvent(W, &E);
}
void Click(QWidget* W, QPoint P) {
  Mouse(W, QEvent::MouseButtonPress, P);
  Mouse(W, QEvent::MouseButtonRelease, P);
  QApplication::processEvents();
}
void Drag(QWidget* W, QPoint From, QPoint To) {
  Mouse(W, QEvent::MouseButtonPress, From);
  const int Steps = 8;
  for (int i = 1; i <= Steps; ++i) Mouse(W, QEvent::MouseMove, From + (To - From) * i / Steps);
  Mouse(W, QEvent::MouseButtonRelease, To);
  QApplication::processEvents();
}
void ClickButton(QWidget* B) {
  ASSERT_NE(B, nullptr);
  ASSERT_TRUE(B->isEnabled()) << B->objectName().toStdString() << " is disabled";
  QTest::mouseClick(B, Qt::LeftButton, Qt::NoModifier, B->rect().center());
}

// Answers the file dialog a command opens: the folder of the first name, the names typed into its
// name box (quoted, as the dialog lists several), then its accept button.
void AnswerFileDialog(const std::function<void()>& Command, const QStringList& Files) {
  WithModal<QFileDialog, int>(
      [&] {
        Command();
        return 0;
      },
      [&](QFileDialog* D) {
        QLineEdit* Edit = D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(Edit, nullptr);
        // Typed into the name box, as a user does: the names choose their rows in the list and the
        // rows chosen last time are let go.
        D->activateWindow();
        Edit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(WaitFor([&] { return Edit->hasFocus(); }));
        ASSERT_TRUE(TypeFileNames(D, Files)) << "the dialog does not offer every file";
        QTimer::singleShot(0, D, [D] { static_cast<QDialog*>(D)->accept(); });
      });
}

// Presses the button Caption of the message box the command opens and gives the box's text.
QString AnswerMessage(const std::function<void()>& Command, const QString& Caption) {
  QString Text;
  WithModal<TMessageForm, int>(
      [&] {
        Command();
        return 0;
      },
      [&](TMessageForm* Box) {
        if (QLabel* L = Box->findChild<QLabel*>(QStringLiteral("Message"))) Text = L->text();
        for (QPushButton* B : Box->findChildren<QPushButton*>())
          if (B->text() == Caption) {
            QTimer::singleShot(0, B, [B] { B->click(); });
            return;
          }
        ADD_FAILURE() << "no button " << Caption.toStdString() << " on the box \"" << Text.toStdString() << "\"";
        CloseModalWindow(Box);
      });
  return Text;
}

}  // namespace

// The window's position bar and its point that shows Ms (PositionBar.cpp).
QWidget* PositionBarOf(TMainForm& W);
QPoint PositionBarPointOf(TMainForm& W, int64_t Ms);

namespace {

// The threads of this process as "id name".
QStringList ProcessThreads() {
  QStringList Threads;
  for (QDirIterator It(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot); It.hasNext();) {
    const QString Task = It.next();
    QFile Name(Task + QStringLiteral("/comm"));
    if (Name.open(QIODevice::ReadOnly))
      Threads << QFileInfo(Task).fileName() + QLatin1Char(' ') + QString::fromUtf8(Name.readAll()).trimmed();
  }
  return Threads;
}

class Scenario : public ::testing::Test {
protected:
  TMainForm* W = nullptr;
  QString Folder, ClipA, ClipB, Photo;
  QString Saved, Video;
  // The pictures the player view showed at the three times, and those times (frame boundaries).
  std::vector<QImage> Kept;
  std::vector<int64_t> KeptTimes;
  std::vector<QPoint> KeptClicks;
  std::vector<int> KeptSteps;
  // The two titles' times among KeptTimes (the intro's, the lower third's) and the frames at them
  // without the title: the intro's page before its layers come in, the clip before the lower third.
  size_t IntroKept = 0, LowerThirdKept = 0;
  QImage IntroWithout, LowerThirdWithout;

  void TearDown() override {
    if (HasFailure()) KeepEvidence();
    if (W) ProgramEnd();
    ProgramClosing = false;
  }

  // The pictures, the video and a grab of the window, in the build tree.
  void KeepEvidence() {
    QString Dir = qEnvironmentVariable("TM_SCENARIO_KEEP");
    if (Dir.isEmpty()) Dir = QDir::currentPath() + QStringLiteral("/scenario-failure");
    QDir(Dir).removeRecursively();
    QDir().mkpath(Dir);
    for (size_t i = 0; i < Kept.size(); ++i) Kept[i].save(QStringLiteral("%1/preview-%2ms.png").arg(Dir).arg(KeptTimes[i]));
    if (!IntroWithout.isNull()) IntroWithout.save(Dir + QStringLiteral("/preview-intro-without.png"));
    if (!LowerThirdWithout.isNull()) LowerThirdWithout.save(Dir + QStringLiteral("/preview-lower-third-without.png"));
    if (!Video.isEmpty() && QFileInfo::exists(Video)) QFile::copy(Video, Dir + QStringLiteral("/video.mp4"));
    for (const QString& F : QDir(Folder).entryList({QStringLiteral("*.png")}, QDir::Files)) QFile::copy(Folder + F, Dir + QLatin1Char('/') + F);
    if (W) W->grab().save(Dir + QStringLiteral("/window.png"));
    std::fprintf(stderr, "scenario: the failed run's pictures, video and window are in %s\n", qPrintable(Dir));
  }

  // Runs one step; false (the test goes no further) when it failed.
  bool Step(const char* Name, const std::function<void()>& Body) {
    SCOPED_TRACE(Name);
    Body();
    if (HasFailure()) {
      ADD_FAILURE() << "the scenario failed at " << Name;
      return false;
    }
    return true;
  }

  TTimeLineEx& TL() const { return *W->TimeLineEx; }
  TTimeLineBlock& Block() const { return *TL().TimeLineBlock; }
  TProjectSplicer& P() const { return *W->Editor; }
  QAction* Item(const char* Name) const { return W->MenuItem(QString::fromLatin1(Name)); }
  void Trigger(const char* Name) {
    QAction* A = Item(Name);
    ASSERT_NE(A, nullptr) << Name;
    ASSERT_TRUE(A->isEnabled()) << Name << " is disabled";
    A->trigger();
  }
  // No seek of the preview posted, running or landing: a click on the position bar posts its seek to
  // the seek timer, and a frame step pressed before that seek has run would be undone when it lands.
  bool SeekDone() const {
    const QTimer* Timer = W->FFPlayers->TimerSeek();
    return !(Timer && Timer->isActive()) && !W->FFPlayers->Seeking(true);
  }
  // The add-media run has ended.
  bool AddRunDone() const {
    return NewFilesQueue.empty() && (!W->TimerAddNewFiles || !W->TimerAddNewFiles->Enabled()) && TL().isEnabled();
  }

  // The first client point of the clip lane whose hit test satisfies Want; (-1, -1) when none.
  QPoint FindInClipLane(const std::function<bool(const THitTestInfoSlide&)>& Want) const {
    const TTimeLineLayerSlides& L = *Block().LayerSlides;
    const int Top = std::max(L.Top, Block().LayerTime->Height());
    const int Bottom = std::min(L.Top + L.Height(), TL().height());
    for (int y = Top; y < Bottom; ++y)
      for (int x = 0; x < TL().width(); ++x)
        if (Want(L.HitTestClient(TPoint(x, y), -1))) return QPoint(x, y);
    return QPoint(-1, -1);
  }
  // The x on row Y of the timeline whose time lies nearest to Ms.
  int TimeLineX(int64_t Ms, int Y) const {
    int Best = 0;
    int64_t BestGap = INT64_MAX;
    for (int x = 0; x < TL().width(); ++x) {
      const int64_t Gap = std::llabs(Block().GetTimeFromMousePos(x, Y) - Ms);
      if (Gap < BestGap) BestGap = Gap, Best = x;
    }
    return Best;
  }

  // What the player view shows: the frame with the overlay layers over it.
  QImage Shown() const {
    TPlxView* V = W->PlxProjectView ? W->PlxProjectView->View() : nullptr;
    if (!V || !V->Buffer() || V->Buffer()->Empty()) return QImage();
    return V->Buffer()->ToImage().copy(0, 0, W->FrameWidth(), W->FrameHeight()).convertToFormat(QImage::Format_RGB32);
  }
  // Waits until the preview stands still: no seek under way, the position drawn, and the picture
  // the same over two view ticks.
  QImage SettledPicture() {
    QImage Last;
    int Same = 0;
    EXPECT_TRUE(WaitFor([&] {
      if (!SeekDone() || W->FUpdatePosition) {
        Same = 0;
        return false;
      }
      const QImage Now = Shown();
      Same = !Now.isNull() && Now == Last ? Same + 1 : 0;
      Last = Now;
      return Same >= 3;
    }, 120)) << "the preview did not settle";
    return Last;
  }
  // Clicks the position bar where it shows Ms; the position the bar took.
  int64_t ClickPositionBar(QPoint At) {
    Click(PositionBarOf(*W), At);
    return W->ProgressBarPosition();
  }
  QPoint PositionBarPoint(int64_t Ms) const { return PositionBarPointOf(*W, Ms); }
  // Puts the preview on the frame that begins at T: the bar's pixel a little before the time, then
  // the next-frame button up to that frame. The point clicked and the presses it took.
  void BarThenSteps(int64_t T, QPoint& At, int& Steps) {
    At = PositionBarPoint(T - 3 * FrameMs);
    ClickPositionBar(At);
    ASSERT_TRUE(WaitFor([&] { return SeekDone(); }));
    ASSERT_LT(W->ProgressBarPosition(), T);
    Steps = 0;
    while (W->ProgressBarPosition() < T && Steps < 20) {
      ClickButton(W->ButtonNextStep);
      ASSERT_TRUE(WaitFor([&] { return SeekDone(); }));
      ++Steps;
    }
  }

  // "Сохранить видео" answered by S: the dialog opens on its kinds, and the HD kind leads to the
  // quality page. Whether the HD kind was chosen.
  bool SaveVideoInHD(TExportScript& S) {
    bool KindChosen = false;
    QTimer Kinds;
    Kinds.setInterval(10);
    QObject::connect(&Kinds, &QTimer::timeout, [&] {
      auto* D = qobject_cast<TFormCreateVideo*>(QApplication::activeModalWidget());
      if (!D || KindChosen || !D->ButtonHDVideo->isVisible()) return;
      KindChosen = true;
      QTimer::singleShot(0, D, [D] { D->ButtonHDVideo->click(); });
    });
    Kinds.start();
    S.Run([&] { ClickButton(W->ButtonConvert); });
    Kinds.stop();
    return KindChosen;
  }
  // The titles page on the row Row of its full-frame and overlay categories, chosen with the mouse;
  // the browser's tile named Name (-1: not there).
  int OpenTitleCategory(int Row, const QString& Name) {
    ClickButton(W->ButtonTitles);
    QListWidget* L = W->ListBoxTitleCtg;
    EXPECT_TRUE(L && L->isVisible() && Row < L->count()) << "no title category " << Row;
    if (HasFailure()) return -1;
    L->scrollToItem(L->item(Row));
    QTest::mouseClick(L->viewport(), Qt::LeftButton, Qt::NoModifier, L->visualItemRect(L->item(Row)).center());
    QApplication::processEvents();
    EXPECT_EQ(L->currentRow(), Row);
    EXPECT_TRUE(W->ImageEnTitles->isVisible());
    for (int i = 0; i < W->ImageEnTitles->ImageCount(); ++i)
      if (W->ImageEnTitles->ImageBottomText(i) == Name) return i;
    ADD_FAILURE() << "no title " << Name.toStdString() << " in category " << Row;
    return -1;
  }
  // A double click on the browser's tile Index (its press shows the template over the player first).
  void DoubleClickTitle(int Index) {
    TImageEnMView* B = W->ImageEnTitles;
    B->SetViewY(std::max(0, B->ImageY(Index) + B->ViewY() - 4));
    QApplication::processEvents();
    const QPoint At(B->ImageX(Index) + B->ThumbWidth() / 2, B->ImageY(Index) + B->ThumbHeight() / 2);
    ASSERT_EQ(B->ImageAtPos(At.x(), At.y()), Index);
    QTest::mouseClick(B->viewport(), Qt::LeftButton, Qt::NoModifier, At);
    QTest::mouseDClick(B->viewport(), Qt::LeftButton, Qt::NoModifier, At);
  }
  // Runs Add, which adds a title, and answers the texts window it offers: Text (when given) typed
  // into its first field, then the apply button. The texts it offered.
  QStringList AnswerTitleTexts(const std::function<void()>& Add, const QString& Text) {
    QStringList Offered;
    WithModal<TFormAfterTitles, int>(
        [&] {
          Add();
          return 0;
        },
        [&](TFormAfterTitles* D) {
          for (QLineEdit* E : D->EditText)
            if (E && !E->isHidden()) Offered << E->text();
          if (!Text.isEmpty()) {
            D->EditText[0]->setFocus(Qt::MouseFocusReason);
            D->EditText[0]->selectAll();
            D->EditText[0]->insert(Text);  // typed over the chosen text
          }
          D->ButtonApply->click();
        });
    return Offered;
  }
};

TEST_F(Scenario, TheMainRoadFromNewProjectToExport) {
  TWatchdog Watchdog(600);
  Folder = MakeTestDir(QStringLiteral("scenario"));
  ClipA = MovingClip(QStringLiteral("scenario-a.mp4"),
                     QStringLiteral("lum='116+90*sin((X+8*N)/40)':cb='128+60*cos((Y+4*N)/25)':cr='128+60*sin(X/40)'"), 440);
  ClipB = MovingClip(QStringLiteral("scenario-b.mp4"),
                     QStringLiteral("lum='116+90*cos((Y+6*N)/30)':cb='128+60*sin((X+5*N)/35)':cr='128-50*cos(X/50)'"), 880);
  Photo = MakeMediaFile(QStringLiteral("scenario-photo.jpg"),
                        {"-f", "lavfi", "-i", "color=c=black:s=1600x1200:d=1,format=yuv420p,geq=lum='40+X/10':cb='90+Y/10':cr='200-X/16'",
                         "-frames:v", "1", "-update", "1", "-q:v", "2"});
  ASSERT_FALSE(ClipA.isEmpty() || ClipB.isEmpty() || Photo.isEmpty());
  // The media sit in the project's own folder, named as a user's files are.
  for (QString* F : {&ClipA, &ClipB, &Photo}) {
    const QString Copy = Folder + QFileInfo(*F).fileName();
    ASSERT_TRUE(QFile::copy(*F, Copy));
    *F = Copy;
  }

  const QStringList ThreadsBefore = ProcessThreads();
  if (!Step("step 1: start and a new project", [&] {
        W = ProgramStart();
        ASSERT_NE(W, nullptr);
        W->resize(1280, 860);
        ASSERT_TRUE(WaitFor([&] { return W->isVisible() && !W->TimerStart->Enabled(); }));
        Trigger("MI_NewProject");
        EXPECT_EQ(P().Count(), 0);
        EXPECT_EQ(TL().FrameList().Count(), 0);
        EXPECT_FALSE(W->SpeedButtonUndo->isEnabled());
      }))
    return;

  if (!Step("step 2: an intro from the titles page at the project's start", [&] {
        const int Tile = OpenTitleCategory(1, QStringLiteral("intro_sunset"));
        ASSERT_GE(Tile, 0);
        const QStringList Offered = AnswerTitleTexts(
            [&] {
              DoubleClickTitle(Tile);
              ASSERT_TRUE(WaitFor([&] { return P().Count() == 1 && AddRunDone(); }, 120));
            },
            QStringLiteral("Дорога"));
        EXPECT_FALSE(Offered.isEmpty()) << "the texts window offered no text";
        ASSERT_EQ(P().Count(), 1);
        auto* Intro = dynamic_cast<TVideoItemTitles*>(P().List[0].get());
        ASSERT_NE(Intro, nullptr) << "the intro is no title clip";
        EXPECT_EQ(W->HistoryManager->Count(), 1);
        EXPECT_TRUE(W->SpeedButtonUndo->isEnabled());
        // Back to the media page.
        ClickButton(W->ButtonImportFiles);
      }))
    return;

  if (!Step("step 3: add two clips and a photo", [&] {
        AnswerFileDialog([&] { Trigger("MenuItemProjectAddVideo"); }, {ClipA, ClipB, Photo});
        ASSERT_TRUE(WaitFor([&] { return P().Count() == 4 && AddRunDone(); }, 120));
        ASSERT_EQ(P().Count(), 4);
        auto* A = dynamic_cast<TVideoItemFile*>(P().List[1].get());
        auto* B = dynamic_cast<TVideoItemFile*>(P().List[2].get());
        auto* C = dynamic_cast<TVideoItemPhoto*>(P().List[3].get());
        ASSERT_TRUE(A && B && C) << "the clips are not a video, a video and a photo";
        EXPECT_EQ(QFileInfo(A->VideoFile).fileName(), QFileInfo(ClipA).fileName());
        EXPECT_EQ(QFileInfo(B->VideoFile).fileName(), QFileInfo(ClipB).fileName());
        EXPECT_EQ(QFileInfo(C->PhotoFile).fileName(), QFileInfo(Photo).fileName());
        EXPECT_EQ(W->HistoryManager->Count(), 2);
        EXPECT_TRUE(W->SpeedButtonUndo->isEnabled());
        // A new project follows its clips' shape (16:9 here, the intro's as the videos').
        EXPECT_TRUE(P().AutoRatio());
        EXPECT_EQ(int64_t(P().Ratio().X) * 9, int64_t(P().Ratio().Y) * 16);
      }))
    return;

  if (!Step("step 4: trim the first clip's right edge by one second", [&] {
        ClickButton(W->ButtonModeTimeLine);
        ASSERT_EQ(TL().Mode(), tlmTimeLine);
        TL().Resize();
        QApplication::processEvents();
        TFrame* F = TL().FrameList().GetFrame(1);
        const int64_t CutBefore = F->CutRight(), LengthBefore = P().GetProjectDuration();
        const QPoint Edge = FindInClipLane([](const THitTestInfoSlide& h) { return h.IsSeparatorRight && h.SlideIndex == 1; });
        ASSERT_NE(Edge, QPoint(-1, -1)) << "no right edge of the first clip in view";
        const int64_t At = Block().GetTimeFromMousePos(Edge.x(), Edge.y());
        const QPoint To(TimeLineX(At - 1000, Edge.y()), Edge.y());
        Drag(&TL(), Edge, To);
        ASSERT_TRUE(WaitFor([&] { return !W->HistoryManager->Locked(); }));
        EXPECT_NEAR(double(CutBefore - F->CutRight()), 1000.0, double(FrameMs));
        EXPECT_NEAR(double(LengthBefore - P().GetProjectDuration()), 1000.0, double(FrameMs));
        EXPECT_LE(2 * P().List[1]->Transition.Duration, F->CutRight() - F->CutLeft());
      }))
    return;

  if (!Step("step 5: split the second clip, undo and redo", [&] {
        TVideoItem* Second = P().List[2].get();
        const int64_t Start = Second->time_offset_us / 1000;
        const int64_t Middle = Start + (TL().FrameList().GetFrame(2)->CutRight() - TL().FrameList().GetFrame(2)->CutLeft()) / 2;
        const int RulerY = Block().LayerTime->Height() / 2;
        Click(&TL(), QPoint(TimeLineX(Middle, RulerY), RulerY));
        ASSERT_TRUE(WaitFor([&] { return std::llabs(W->ProgressBarPosition() - Middle) < 200 && SeekDone(); }))
            << "the cursor went to " << W->ProgressBarPosition() << " ms, not near " << Middle;
        const QStringList Before = ProjectModel(P());
        ClickButton(W->SpeedButtonToolsDivide);
        ASSERT_EQ(P().Count(), 5);
        const QStringList After = ProjectModel(P());
        ClickButton(W->SpeedButtonUndo);
        EXPECT_EQ(P().Count(), 4);
        EXPECT_TRUE(SameProject(P(), Before)) << "undo";
        ClickButton(W->SpeedButtonRedo);
        EXPECT_EQ(P().Count(), 5);
        EXPECT_TRUE(SameProject(P(), After)) << "redo";
        EXPECT_EQ(TL().FrameList().Count(), 5);
      }))
    return;

  if (!Step("step 6: a one-second transition typed into the timeline", [&] {
        // New clips carry the 2-s transition of index 0, which both the preview and the export draw
        // as "Fade".
        EXPECT_EQ(P().List[1]->Transition.Index, 0);
        EXPECT_EQ(TransitionStyleOf(P().List[1]->Transition.Index), 119);
        EXPECT_EQ(P().List[4]->Transition.Index, 0);
        TL().Resize();
        QApplication::processEvents();
        const int64_t LengthBefore = P().GetProjectDuration();
        const int64_t Was = P().List[1]->Transition.Duration;
        const auto FindDuration = [&] {
          return FindInClipLane([](const THitTestInfoSlide& h) {
            return h.IsTransition && h.SlideIndex == 1 && h.IsBtnEffect == btnNone && h.Cursor == crHandPoint;
          });
        };
        // A transition's tile takes at most its share of the view: the user zooms in until its
        // duration shows.
        QPoint Tile = FindDuration();
        for (int i = 0; i < 12 && Tile == QPoint(-1, -1) && W->ButtonZoomIn->isEnabled(); ++i) {
          QTest::mouseClick(W->ButtonZoomIn, Qt::LeftButton);
          QApplication::processEvents();
          Tile = FindDuration();
        }
        ASSERT_NE(Tile, QPoint(-1, -1)) << "no duration text on the transition after the first clip";
        Click(&TL(), Tile);
        ASSERT_TRUE(TL().Editor->isVisible()) << "the inline editor did not open";
        QTest::keyClick(TL().Editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(TL().Editor, QStringLiteral("1"));
        QTest::keyClick(TL().Editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(TL().Editor->isVisible());
        EXPECT_EQ(P().List[1]->Transition.Duration, 1000);
        EXPECT_EQ(TL().FrameList().GetFrame(1)->EffectDuration(), 1000);
        EXPECT_EQ(P().GetProjectDuration(), LengthBefore + (Was - 1000));
      }))
    return;

  // The start of the clip Clip's frame Into its length: behind the intro, and after a split, a clip's
  // frames need not begin on the project's.
  const auto OnClipFrame = [&](size_t Clip, int64_t Into) {
    const TVideoItem& C = *P().List[Clip];
    return C.time_offset_us / 1000 + (C.CutBegin + Into) / FrameMs * FrameMs - C.CutBegin;
  };
  // The lower third goes over the second part of the split clip; the time inside it, where its
  // layers have come in.
  const auto LowerThirdStart = [&] { return OnClipFrame(3, 200); };
  const auto LowerThirdTime = [&] { return OnClipFrame(3, 1800); };

  // The three times: inside the first clip (once the intro's transition to it is over), the middle
  // of the transition after it, on the photo; then the titles' times: the intro's, once its layers
  // have come in and before its transition, and the lower third's.
  const auto PictureTimes = [&] {
    const TVideoItem* Intro = P().List[0].get();
    const TVideoItem* First = P().List[1].get();
    const TVideoItem* Photo_ = P().List[4].get();
    const int64_t FirstStart = First->time_offset_us / 1000;
    return std::vector<int64_t>{OnClipFrame(1, Intro->Transition.Duration + 500), OnClipFrame(2, First->Transition.Duration / 2),
                                (Photo_->time_offset_us / 1000 + P().GetProjectDuration()) / 2 / FrameMs * FrameMs,
                                (FirstStart - 400) / FrameMs * FrameMs, LowerThirdTime()};
  };

  if (!Step("step 7: a lower third from the titles page over the split clip", [&] {
        // The frame it is to cover, as it shows without it; then the cursor where it begins.
        QPoint At;
        int Steps = 0;
        BarThenSteps(LowerThirdTime(), At, Steps);
        if (HasFailure()) return;
        LowerThirdWithout = SettledPicture();
        BarThenSteps(LowerThirdStart(), At, Steps);
        if (HasFailure()) return;
        const int32_t Tracks = TL().LayerLayers().Count(), Records = W->HistoryManager->Count();
        const int64_t Length = P().GetProjectDuration(), Cursor = W->ProgressBarPosition();
        const int Tile = OpenTitleCategory(4, QStringLiteral("lower_third_line"));
        ASSERT_GE(Tile, 0);
        const QStringList Offered = AnswerTitleTexts([&] { DoubleClickTitle(Tile); }, QString());
        EXPECT_FALSE(Offered.isEmpty()) << "the texts window offered no text";
        ASSERT_TRUE(WaitFor([&] { return !W->HistoryManager->Locked(); }));
        // Overlay layers: a new track at the cursor, one undo step, the clips as they were.
        EXPECT_GT(TL().LayerLayers().Count(), Tracks);
        bool AtCursor = false;
        for (int32_t i = 0; i < TL().LayerLayers().Count(); ++i) AtCursor = AtCursor || TL().LayerLayers().GetLayer(i)->CutBegin == Cursor;
        EXPECT_TRUE(AtCursor) << "no overlay track begins at the cursor, " << Cursor << " ms";
        EXPECT_EQ(W->HistoryManager->Count(), Records + 1);
        EXPECT_EQ(P().Count(), 5);
        EXPECT_EQ(P().GetProjectDuration(), Length);
        // The new text layer opens its property page in place of the player; its close button gives
        // the player back.
        ClickButton(W->findChild<QWidget*>(QStringLiteral("ButtonOptionsCloseText")));
        QApplication::processEvents();
        BarThenSteps(LowerThirdTime(), At, Steps);
        if (HasFailure()) return;
        const QImage With = SettledPicture();
        EXPECT_GT(TitlePixels(With, With, LowerThirdWithout).Share, 0.002) << "the preview does not show the lower third";
      }))
    return;

  if (!Step("step 8: play through, then pictures at five times", [&] {
        std::vector<int32_t> Items;
        W->OnFilePlayIndexChanged = [&](int32_t I) {
          if (Items.empty() || Items.back() != I) Items.push_back(I);
        };
        ClickPositionBar(PositionBarPoint(0));
        ASSERT_TRUE(WaitFor([&] { return SeekDone(); }));
        ClickButton(W->ButtonPlay);
        ASSERT_TRUE(WaitFor([&] { return W->FFPlayers->Playing(); }));
        ASSERT_TRUE(WaitFor([&] { return !W->FFPlayers->Playing() && !W->ButtonPlay->Down(); }, 240));
        W->OnFilePlayIndexChanged = nullptr;
        EXPECT_TRUE(std::is_sorted(Items.begin(), Items.end())) << ::testing::PrintToString(Items);
        for (int32_t I : {1, 2, 3, 4}) EXPECT_NE(std::find(Items.begin(), Items.end(), I), Items.end()) << "item " << I;
        EXPECT_EQ(W->FFPlayers->FilePlayIndex(), 4);
        EXPECT_FALSE(W->ButtonPlay->Down());
        // The end's reports may still be on their way when the button comes up.
        WaitFor([&] { return W->ProgressBarPosition() == P().GetProjectDuration(); });
        EXPECT_EQ(W->ProgressBarPosition(), P().GetProjectDuration());

        IntroKept = 3;
        LowerThirdKept = 4;
        for (int64_t T : PictureTimes()) {
          QPoint At;
          int Steps = 0;
          BarThenSteps(T, At, Steps);
          if (HasFailure()) return;
          KeptClicks.push_back(At);
          KeptSteps.push_back(Steps);
          // A still picture (the photo, the intro once its layers are in) steps by frames from where
          // the bar put it; its picture is the same all along.
          if (Kept.size() != 2 && Kept.size() != IntroKept) {
            EXPECT_EQ(W->ProgressBarPosition(), T);
          }
          KeptTimes.push_back(VideoFrameAt(W->ProgressBarPosition()));
          Kept.push_back(SettledPicture());
          ASSERT_FALSE(Kept.back().isNull());
        }
        // The intro's page at its start, before its layers come in.
        ClickPositionBar(PositionBarPoint(0));
        ASSERT_TRUE(WaitFor([&] { return SeekDone(); }));
        ASSERT_LT(W->ProgressBarPosition(), FrameMs);
        IntroWithout = SettledPicture();
        EXPECT_GT(TitlePixels(Kept[IntroKept], Kept[IntroKept], IntroWithout).Share, 0.01) << "the intro's layers do not show";
      }))
    return;

  if (!Step("step 9: save as, a new project, and the saved one opened again", [&] {
        Saved = Folder + QStringLiteral("road.prjnsp");
        AnswerFileDialog([&] { Trigger("MenuItemFileSaveProjectAs"); }, {Saved});
        ASSERT_TRUE(QFileInfo::exists(Saved));
        EXPECT_EQ(P().PrjFileName(), Saved);
        const QStringList Model = ProjectModel(P());
        std::vector<int64_t> Lengths;
        for (int32_t i = 0; i < TL().FrameList().Count(); ++i) Lengths.push_back(TL().FrameList().GetFrame(i)->Duration());
        Trigger("MI_NewProject");
        ASSERT_EQ(P().Count(), 0);
        AnswerFileDialog([&] { Trigger("MenuItemFileOpenProject"); }, {Saved});
        ASSERT_TRUE(WaitFor([&] { return !W->FProjectBusy && P().Count() == 5; }));
        // The open loads the current clip into the preview; the user looks once that is done.
        ASSERT_TRUE(WaitFor([&] { return !W->TimerLoadVideo->Enabled() && SeekDone(); }));
        SettledPicture();
        // The intro opens the project: read back, its picture size is the frame's, 1080 rows high in
        // the same shape (as a project whose first clip is a title is read); all else as saved.
        QStringList Expected = Model;
        const auto* Intro = dynamic_cast<const TVideoItemTitles*>(P().List[0].get());
        ASSERT_NE(Intro, nullptr);
        EXPECT_EQ(Intro->TitleSize.Y, 1080);
        ReadBackAtFrameHeight(Expected, QStringLiteral("title"), Intro->TitleSize);
        EXPECT_TRUE(SameProject(P(), Expected));
        ASSERT_EQ(TL().FrameList().Count(), 5);
        for (int32_t i = 0; i < 5; ++i) {
          EXPECT_EQ(TL().FrameList().GetFrame(i)->DataPointer, P().List[size_t(i)].get()) << "clip " << i;
          EXPECT_EQ(TL().FrameList().GetFrame(i)->Duration(), Lengths[size_t(i)]) << "clip " << i;
        }
        for (size_t i = 0; i < Kept.size(); ++i) {
          SCOPED_TRACE(testing::Message() << "picture at " << KeptTimes[i] << " ms");
          ClickPositionBar(KeptClicks[i]);
          ASSERT_TRUE(WaitFor([&] { return SeekDone(); }));
          for (int k = 0; k < KeptSteps[i]; ++k) {
            ClickButton(W->ButtonNextStep);
            ASSERT_TRUE(WaitFor([&] { return SeekDone(); }));
          }
          EXPECT_EQ(VideoFrameAt(W->ProgressBarPosition()), KeptTimes[i]);
          const QImage Again = SettledPicture();
          EXPECT_LE(LargestDifference(Again, Kept[i]), 1);
          if (HasFailure()) Again.save(Folder + QStringLiteral("reopened-%1ms.png").arg(KeptTimes[i]));
        }
      }))
    return;

  if (!Step("step 10: save the video in HD", [&] {
        Video = Folder + QStringLiteral("road");
        TExportScript S;
        S.Target = Video;
        QString Size;
        S.Choose = [&](TFormCreateVideo* D) { Size = D->FrameQuality->EditFrameSize->text(); };
        EXPECT_TRUE(SaveVideoInHD(S));
        EXPECT_EQ(Size, QStringLiteral("1280x720"));
        EXPECT_EQ(S.Messages, QStringList{TxtMessageConversionFinished});
        EXPECT_EQ(S.EndPage, TFormCreateVideo::pageEndConvert);
        Video += QStringLiteral(".mp4");
        ASSERT_TRUE(QFileInfo::exists(Video)) << Video.toStdString();
        EXPECT_EQ(S.EndFile, Video);

        const QJsonObject Probe = ProbeMedia(Video);
        EXPECT_TRUE(Probe.value("format").toObject().value("format_name").toString().contains(QStringLiteral("mp4")));
        bool HasVideo = false, HasAudio = false;
        for (const QJsonValue& V : Probe.value("streams").toArray()) {
          const QJsonObject St = V.toObject();
          if (St.value("codec_type").toString() == QLatin1String("video")) {
            HasVideo = true;
            EXPECT_EQ(St.value("codec_name").toString(), QStringLiteral("h264"));
            EXPECT_EQ(St.value("pix_fmt").toString(), QStringLiteral("yuv420p"));
            EXPECT_EQ(St.value("width").toInt(), 1280);
            EXPECT_EQ(St.value("height").toInt(), 720);
          } else if (St.value("codec_type").toString() == QLatin1String("audio")) {
            HasAudio = true;
            EXPECT_EQ(St.value("codec_name").toString(), QStringLiteral("aac"));
          }
        }
        EXPECT_TRUE(HasVideo && HasAudio);
        const double Seconds = Probe.value("format").toObject().value("duration").toString().toDouble();
        // Also when the last clip fades out (to the black source after it) the video ends with the project.
        EXPECT_NEAR(Seconds * 1000, double(P().GetProjectDuration()), double(FrameMs));

        for (size_t i = 0; i < Kept.size(); ++i) {
          SCOPED_TRACE(testing::Message() << "frame at " << KeptTimes[i] << " ms");
          const QImage Own = FileFrame(Video, KeptTimes[i], Kept[i].size());
          const double Near = ImagePsnr(Own, Kept[i]);
          EXPECT_GE(Near, 28.0);
          if (i < 2) {  // the moving ones
            EXPECT_GT(Near, ImagePsnr(FileFrame(Video, KeptTimes[i] - 500, Kept[i].size()), Kept[i]));
            EXPECT_GT(Near, ImagePsnr(FileFrame(Video, KeptTimes[i] + 500, Kept[i].size()), Kept[i]));
          }
          // The titles show in the video where they show in the preview: the frame lies nearer the
          // preview's picture than the same frame without the title, also at the title's own pixels.
          const QImage* Without = i == IntroKept ? &IntroWithout : i == LowerThirdKept ? &LowerThirdWithout : nullptr;
          if (Without) {
            EXPECT_GT(Near, ImagePsnr(Own, *Without));
            const TTitlePixels Title = TitlePixels(Own, Kept[i], *Without);
            EXPECT_GT(Title.Share, 0.002);
            EXPECT_GE(Title.Nearer, 0.9) << "the title's pixels in the video";
            if (HasFailure()) Own.save(Folder + QStringLiteral("video-%1ms.png").arg(KeptTimes[i]));
          }
        }
      }))
    return;

  if (!Step("step 11: a damaged project, then closing", [&] {
        const QString Damaged = Folder + QStringLiteral("damaged.prjnsp");
        ASSERT_TRUE(QFile::copy(Saved, Damaged));
        {
          QFile F(Damaged);
          ASSERT_TRUE(F.open(QIODevice::ReadWrite));
          ASSERT_TRUE(F.resize(F.size() / 3));
        }
        const QString Text = AnswerMessage([&] { AnswerFileDialog([&] { Trigger("MenuItemFileOpenProject"); }, {Damaged}); },
                                           QStringLiteral("OK"));
        EXPECT_EQ(Text, QStringLiteral("Ошибка загрузки проекта. Файл проекта поврежден."));
        ASSERT_TRUE(WaitFor([&] { return !W->FProjectBusy; }));
        EXPECT_TRUE(W->isEnabled());
        // The window keeps working: the photo goes in once more.
        const int32_t Before = P().Count();
        AnswerFileDialog([&] { Trigger("MenuItemProjectAddVideo"); }, {Photo});
        ASSERT_TRUE(WaitFor([&] { return P().Count() > Before && AddRunDone(); }, 120))
            << "clips " << P().Count() << " (" << Before << " before), queued " << NewFilesQueue.size() << ", timer "
            << (W->TimerAddNewFiles && W->TimerAddNewFiles->Enabled()) << ", timeline enabled " << TL().isEnabled();
        EXPECT_EQ(P().Count(), Before + 1) << "the add chose more files than the one typed";

        const QString TempFolder = TempManager->TempPath();
        const QString Question = AnswerMessage([&] { W->close(); }, QStringLiteral("Нет"));
        EXPECT_EQ(Question, TxtMessageProjectChangedSave);
        EXPECT_FALSE(W->isVisible());
        ProgramEnd();
        // Every thread the program started has been joined; the idle painting threads of Qt's own
        // pool end with the application object.
        // A joined thread may still be listed by the system for a moment after its join returned.
        QStringList Running;
        const auto NoneLeft = [&] {
          Running.clear();
          for (const QString& T : ProcessThreads())
            if (!ThreadsBefore.contains(T) && !T.endsWith(QStringLiteral(" Thread (pooled)"))) Running << T;
          return Running.isEmpty();
        };
        WaitFor(NoneLeft, 10);
        EXPECT_EQ(Running, QStringList()) << "threads left after the program closed";
        W = nullptr;
        EXPECT_EQ(MainForm, nullptr);
        // What the run made in the temporary folder went with it.
        QStringList Left;
        for (QDirIterator It(TempFolder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); It.hasNext();)
          Left << It.next();
        EXPECT_EQ(Left, QStringList());
      }))
    return;
}

}  // namespace

namespace {

// The colour at the fractions (Fx, Fy) of a picture.
QColor At(const QImage& I, double Fx, double Fy) {
  return QColor(I.pixel(std::clamp(int(Fx * I.width()), 0, I.width() - 1), std::clamp(int(Fy * I.height()), 0, I.height() - 1)));
}
// Near: each channel within 40 of the colour.
bool Near(const QColor& A, const QColor& B) {
  return std::abs(A.red() - B.red()) <= 40 && std::abs(A.green() - B.green()) <= 40 && std::abs(A.blue() - B.blue()) <= 40;
}

}  // namespace

// From File → "Быстрое создание видео": three photos (one portrait, one upright only by its EXIF
// turn), a video trimmed, turned and muted, a photo cropped, "Простые", "ГОТОВО"; the project's
// clips, saved and reopened alike, previewed and exported with the pictures where they belong.
TEST_F(Scenario, TheSlideshowWizardFromTheMenuToAVideo) {
  TWatchdog Watchdog(600);
  Folder = MakeTestDir(QStringLiteral("slideshow"));
  const QColor Red(220, 40, 40), Green(40, 190, 60), Blue(40, 60, 220), Yellow(230, 220, 40);
  QStringList Files;
  {
    QImage Wide(320, 240, QImage::Format_RGB32);
    Wide.fill(Red);
    Files << Folder + QStringLiteral("Море.png");
    ASSERT_TRUE(WriteTestFile(Files.back(), EncodedPicture(Wide, "png")));
    QImage Tall(240, 320, QImage::Format_RGB32);
    Tall.fill(Green);
    Files << Folder + QStringLiteral("Горы.jpg");
    ASSERT_TRUE(WriteTestFile(Files.back(), EncodedPicture(Tall, "jpeg", 95)));
    // Stored lying down, left half blue and right half yellow; its EXIF turn (a quarter clockwise)
    // stands it up with the blue on top.
    QImage Lying(320, 240, QImage::Format_RGB32);
    Lying.fill(Yellow);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 160; ++x) Lying.setPixel(x, y, Blue.rgb());
    Files << Folder + QStringLiteral("Лес.jpg");
    ASSERT_TRUE(WriteTestFile(Files.back(), JpegWithOrientation(EncodedPicture(Lying, "jpeg", 95), 6)));
    Files << Folder + QStringLiteral("Прогулка.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("gray.mp4")), Files.back()));
  }

  if (!Step("step 1: start, the wizard from the File menu", [&] {
        W = ProgramStart();
        ASSERT_NE(W, nullptr);
        W->resize(1280, 860);
        ASSERT_TRUE(WaitFor([&] { return W->isVisible() && !W->TimerStart->Enabled(); }));
        Trigger("MI_NewProject");
        ASSERT_EQ(P().Count(), 0);
      }))
    return;

  if (!Step("step 2: the files, their edits, the style and \"ГОТОВО\"", [&] {
        const bool Shown = ActInModal<TFormWizardProject>([&] { Trigger("ItemNewWizardProject"); }, [&](TFormWizardProject* F) {
          EXPECT_FALSE(F->ButtonNext->isEnabled());
          AnswerFileDialog([&] { ClickButton(F->ButtonAddPhotos1); }, Files);
          ASSERT_EQ(F->FileItems.size(), 4u);
          TImageEnMView* B = F->BrowserFiles;
          // The video trimmed to 0.4 .. 1.6 s from its time panel.
          B->viewport()->repaint();
          const TRect Panel = F->BrowserTimePanels.at(3);
          ActInModal<TFormCutVideo>([&] {
            Click(B->viewport(), QPoint((Panel.Left + Panel.Right) / 2, (Panel.Top + Panel.Bottom) / 2));
            ASSERT_TRUE(WaitFor([&] { return F->TimerClickForTimePanel->Tag == -1; }));
          }, [](TFormCutVideo* D) {
            D->ProgressBar->SetCutBegin(400000);
            D->ProgressBar->SetCutEnd(1600000);
            D->CutModified = true;  // as the handles' drag leaves it
            ClickButton(D->ButtonSave);
          });
          EXPECT_EQ(F->FileItems[3].CutBegin, 400);
          EXPECT_EQ(F->FileItems[3].Duration, 1200);
          // Turned a quarter and muted with the buttons over it.
          Click(B->viewport(), QPoint(B->ImageX(3) + 20, B->ImageY(3) + 110));
          ASSERT_TRUE(F->ButtonRotate->isVisible());
          ClickButton(F->ButtonRotate);
          ClickButton(F->ButtonMute);
          EXPECT_EQ(F->FileItems[3].RotateAngle, 90);
          EXPECT_TRUE(F->FileItems[3].IsVideoMute);
          // The first photo cropped to its left half.
          Click(B->viewport(), QPoint(B->ImageX(0) + 20, B->ImageY(0) + 110));
          ActInModal<TFormCrop>([&] { ClickButton(F->ButtonCrop); }, [](TFormCrop* C) {
            C->CropWEdit->setFocus();
            C->CropWEdit->SetValue(160);
            ClickButton(C->ButtonApply);
          });
          EXPECT_TRUE(F->FileItems[0].CropInfo.FApply);
          // On to the transitions, "Простые", on to the effects and "ГОТОВО".
          ClickButton(F->ButtonNext);
          ClickButton(F->ButtonSkip);
          ClickButton(F->ButtonSkip);
          ASSERT_EQ(F->ActivePageIndex(), 3);
          ClickButton(F->ButtonSimpleTransition);
          ClickButton(F->ButtonNext);
          ClickButton(F->ButtonFinish);
        });
        ASSERT_TRUE(Shown);
        ASSERT_TRUE(WaitFor([&] { return P().Count() == 4 && !W->FProjectBusy; }, 120));
      }))
    return;

  // Where each clip shows alone (no transition): the middle of that stretch, ms.
  std::vector<int64_t> Middles;
  if (!Step("step 3: the project the wizard built", [&] {
        ASSERT_EQ(TL().FrameList().Count(), 4);
        const std::vector<TVideoItemType> Kinds{tiPhoto, tiPhoto, tiPhoto, tiVideo};
        const std::vector<int32_t> Set =
            TFormWizardProject::ReadTransitionSet(TFormWizardProject::TransitionSetsFolder() + QStringLiteral("Simple.dat"), TransitionCount);
        ASSERT_GE(Set.size(), 4u);
        for (int32_t i = 0; i < 4; ++i) {
          const TVideoItem* C = P().List[size_t(i)].get();
          EXPECT_EQ(C->TypeItem, Kinds[size_t(i)]) << i;
          EXPECT_EQ(C->Transition.Index, Set[size_t(i)]) << i;
          EXPECT_EQ(TL().FrameList().GetFrame(i)->EffectIndex(), Set[size_t(i)]) << i;
          if (i < 3) {
            EXPECT_EQ(C->Duration, 7000) << i;
          }
        }
        EXPECT_TRUE(P().List[0]->CropInfo.FApply);
        EXPECT_EQ(P().List[0]->CropInfo.W, 160);
        EXPECT_EQ(dynamic_cast<TVideoItemPhoto*>(P().List[2].get())->PhotoSize, TPoint(240, 320));
        auto* V = dynamic_cast<TVideoItemFile*>(P().List[3].get());
        ASSERT_NE(V, nullptr);
        EXPECT_EQ(V->CutBegin, 400);
        EXPECT_EQ(V->CutEnd, 1600);
        EXPECT_EQ(V->GetAngleRotate(), 90);
        EXPECT_TRUE(V->Mute);
        EXPECT_EQ(W->fTrkTpPrj, 3);
        EXPECT_EQ(int64_t(P().Ratio().X) * 9, int64_t(P().Ratio().Y) * 16);
        // Every clip gets its storyboard picture.
        ASSERT_TRUE(WaitFor([] { return ThumbnailPicturesSettled(); }, 120));
        for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(TL().FrameList().GetFrame(i)->Bitmap32->Empty()) << i;
        W->InitTimesOffset();
        for (int32_t i = 0; i < 4; ++i) {
          const TVideoItem* C = P().List[size_t(i)].get();
          const int64_t Start = C->time_offset_us / 1000;
          const int64_t In = i > 0 ? P().List[size_t(i - 1)]->Transition.Duration : 0;
          // The last clip's transition plays too: into the black after the project.
          const int64_t Out = C->Transition.Duration;
          // A clip as short as the video may be all transitions: it shows alone where the one ends
          // and the other begins.
          ASSERT_LE(In + Out, C->CutDuration()) << "clip " << i;
          Middles.push_back(VideoFrameAt(Start + In + (C->CutDuration() - In - Out) / 2));
        }
      }))
    return;

  // The pictures: red, green, blue over yellow standing up, the turned video's frame standing up.
  const auto CheckPicture = [&](const QImage& I, int32_t Clip, int64_t SourceMs) {
    SCOPED_TRACE(Clip);
    ASSERT_FALSE(I.isNull());
    switch (Clip) {
      case 0: EXPECT_TRUE(Near(At(I, 0.5, 0.5), Red)) << At(I, 0.5, 0.5).name().toStdString(); break;
      case 1: EXPECT_TRUE(Near(At(I, 0.5, 0.5), Green)) << At(I, 0.5, 0.5).name().toStdString(); break;
      case 2:
        EXPECT_TRUE(Near(At(I, 0.5, 0.3), Blue)) << At(I, 0.5, 0.3).name().toStdString();
        EXPECT_TRUE(Near(At(I, 0.5, 0.7), Yellow)) << At(I, 0.5, 0.7).name().toStdString();
        EXPECT_LT(At(I, 0.2, 0.5).value(), 30);  // a portrait in the 16:9 frame: bars at the sides
        break;
      default:
        EXPECT_NEAR(GrayFrameNumber(I), int(SourceMs / FrameMs), 2);
        EXPECT_LT(At(I, 0.2, 0.5).value(), 30);  // turned: it stands up between bars
        break;
    }
  };
  const auto SourceMs = [&](int32_t Clip, int64_t Ms) {
    const TVideoItem* C = P().List[size_t(Clip)].get();
    return Ms - C->time_offset_us / 1000 + C->CutBegin;
  };

  if (!Step("step 4: the preview at each clip's middle", [&] {
        for (int32_t i = 0; i < 4; ++i) {
          ClickPositionBar(PositionBarPoint(Middles[size_t(i)]));
          ASSERT_TRUE(WaitFor([&] { return SeekDone(); }));
          const QImage Picture = SettledPicture();
          CheckPicture(Picture, i, SourceMs(i, W->ProgressBarPosition()));
          if (HasFailure()) Picture.save(Folder + QStringLiteral("preview-%1.png").arg(i));
        }
      }))
    return;

  if (!Step("step 5: saved and reopened alike", [&] {
        Saved = Folder + QStringLiteral("slideshow.prjnsp");
        AnswerFileDialog([&] { Trigger("MenuItemFileSaveProjectAs"); }, {Saved});
        ASSERT_TRUE(QFileInfo::exists(Saved));
        const QStringList Model = ProjectModel(P());
        Trigger("MI_NewProject");
        ASSERT_EQ(P().Count(), 0);
        AnswerFileDialog([&] { Trigger("MenuItemFileOpenProject"); }, {Saved});
        ASSERT_TRUE(WaitFor([&] { return !W->FProjectBusy && P().Count() == 4; }));
        // The first photo opens the project: read back, its picture size is the frame's, 1080 rows
        // high in the same shape (as a project whose first clip is a photo is read); all else as saved.
        QStringList Expected = Model;
        const auto* First = dynamic_cast<const TVideoItemPhoto*>(P().List[0].get());
        ASSERT_NE(First, nullptr);
        EXPECT_EQ(First->PhotoSize.Y, 1080);
        ReadBackAtFrameHeight(Expected, QStringLiteral("photo"), First->PhotoSize);
        EXPECT_TRUE(SameProject(P(), Expected));
      }))
    return;

  if (!Step("step 6: the video", [&] {
        Video = Folder + QStringLiteral("slideshow");
        TExportScript S;
        S.Target = Video;
        EXPECT_TRUE(SaveVideoInHD(S));
        EXPECT_EQ(S.Messages, QStringList{TxtMessageConversionFinished});
        Video += QStringLiteral(".mp4");
        ASSERT_TRUE(QFileInfo::exists(Video));
        const QJsonObject Probe = ProbeMedia(Video);
        int Videos = 0;
        for (const QJsonValue& V : Probe.value("streams").toArray()) {
          const QJsonObject St = V.toObject();
          if (St.value("codec_type").toString() != QLatin1String("video")) continue;
          ++Videos;
          EXPECT_EQ(St.value("width").toInt() * 9, St.value("height").toInt() * 16);
        }
        EXPECT_EQ(Videos, 1);
        const double Seconds = Probe.value("format").toObject().value("duration").toString().toDouble();
        EXPECT_NEAR(Seconds * 1000, double(P().GetProjectDuration()), double(FrameMs));
        W->InitTimesOffset();
        for (int32_t i = 0; i < 4; ++i) {
          const QImage Frame = FileFrame(Video, Middles[size_t(i)], QSize(640, 360));
          CheckPicture(Frame, i, SourceMs(i, Middles[size_t(i)]));
          if (HasFailure()) Frame.save(Folder + QStringLiteral("video-%1.png").arg(i));
        }
      }))
    return;
}

// The start window's "Конструктор видео" cancelled: the empty project stays as it was.
TEST_F(Scenario, TheWizardCardCancelledLeavesTheEmptyProject) {
  TWatchdog Watchdog(300);
  W = ProgramStart();
  ASSERT_NE(W, nullptr);
  ASSERT_TRUE(WaitFor([&] { return W->isVisible() && !W->TimerStart->Enabled(); }));
  if (!W->FormStart || !W->StartWindowVisible()) W->ShowStartWindow();
  ASSERT_TRUE(W->FormStart && W->StartWindowVisible());
  ASSERT_EQ(P().Count(), 0);
  ASSERT_FALSE(P().Modified);
  int Wizards = 0;
  // The chooser, the wizard (cancelled), the chooser shown again (closed).
  int Choosers = 0;
  QTimer Answer;
  Answer.setInterval(10);
  QPointer<QWidget> Last;
  QObject::connect(&Answer, &QTimer::timeout, [&] {
    QWidget* M = QApplication::activeModalWidget();
    if (!M || !M->isVisible() || M == Last) return;
    Last = M;
    if (auto* C = qobject_cast<TFormCreateProject*>(M)) {
      ++Choosers;
      QTimer::singleShot(0, C, [C, &Choosers, &Last] {
        if (Choosers == 1) C->ButtonWizardProject->OnClick(C->ButtonWizardProject);
        else C->ButtonFormClose->OnClick(C->ButtonFormClose);
        Last = nullptr;
      });
    } else if (auto* F = qobject_cast<TFormWizardProject*>(M)) {
      ++Wizards;
      QTimer::singleShot(0, F, [F] { F->ButtonClose->click(); });
    }
  });
  Answer.start();
  ClickButton(W->FormStart->ButtonNewProject);
  Answer.stop();
  EXPECT_EQ(Wizards, 1);
  EXPECT_EQ(Choosers, 2);
  EXPECT_EQ(P().Count(), 0);
  EXPECT_FALSE(P().Modified);
}
