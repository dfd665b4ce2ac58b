// The sound-effects library of the "Файлы" page in the real window: its categories and grid over the
// shipped sounds, listening in the sound strip, an unreadable sound's message, and sounds joining
// the project by double click and by drags onto the lanes, one undo step and one usage event each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <memory>
#include <sys/stat.h>

#include "Dialogs/FrameAddSounds/FrameAddSounds.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "program/window/Main.h"
#include "program/MediaBrowserSupport.h"
#include "engine/audio/BassPlayer.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "platform/media/AudioEngine.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "controls/DragWindow.h"
#include "foundation/Consts.h"
#include "platform/widgets/Label.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TrackingSupport.h"
#include "support/Watchdog.h"

namespace {

class MainSoundLibrary : public TTrackingGateTest {
protected:
  void SetUp() override {
    TTrackingGateTest::SetUp();
    SetGate(Server.URL(QStringLiteral("t/")));
    ASSERT_TRUE(Start());
    ProgramClosing = false;
    W = ShownMainWindow();
    W->resize(1400, 900);
    TProjectShape Shape = TProjectShape::Small();
    Shape.Clips = 2;
    // Empty lanes: a sound's place is its drop's time.
    Shape.MusicTracks = 0;
    Shape.VoiceTracks = 0;
    const QString File =
        GenerateProjectFile(TestRootDir() + QStringLiteral("soundlibrary/"), Shape, QStringLiteral("sounds.prjnsp"));
    ASSERT_FALSE(File.isEmpty());
    OpenSharedProjectClosingMessages(*W, File);
    W->HistoryManager->Clear();
    W->Editor->Modified = false;
    W->UndoRedoTestEnable();
    ASSERT_NE(W->SoundsFrame(), nullptr);
    W->ButtonImportFilesClick();
    W->FramePanelFilesNew->ButtonAddSound->click();
    QApplication::processEvents();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
    TTrackingGateTest::TearDown();
  }
  TFrameAddSounds& S() const { return *W->SoundsFrame(); }
  // The window's sound strip, for a library made by the test.
  TSoundPreviewControls Strip() const {
    return {W->LabelSoundName,      W->LabelSoundTime,      W->ProgressBarSound, W->ButtonSoundPlay,
            W->ButtonBackSoundStep, W->ButtonNextSoundStep, W->BassPlayer.get()};
  }
  TImageEnMView& Grid() const { return *S().ImageEnSounds; }
  // A sounds folder of its own below the test folder Dir: one category and two 20-second tones,
  // "Высокий" and "Низкий"; empty when it cannot be made.
  static QString ToneFolder(const QString& Dir) {
    const QString Folder = MakeTestDir(Dir) + QStringLiteral("Sounds/");
    if (!WriteTestFile(Folder + QStringLiteral("CtgSoundNames.dat"), "[russian]\nall=Все\n") ||
        !WriteTestFile(Folder + QStringLiteral("SoundNames.dat"), "[russian]\nhigh=Высокий\nlow=Низкий\n") ||
        !QDir().mkpath(Folder + QStringLiteral("Base")))
      return QString();
    for (const char* Name : {"high", "low"}) {
      const QString Tone = MakeMediaFile(QStringLiteral("library-%1.mp3").arg(QLatin1String(Name)),
                                         {"-f", "lavfi", "-i", "sine=f=440:d=20", "-ac", "1", "-ar", "22050", "-b:a", "32k"});
      if (Tone.isEmpty() || !QFile::copy(Tone, Folder + QStringLiteral("Base/%1.mp3").arg(QLatin1String(Name))))
        return QString();
    }
    return Folder;
  }
  // A library of Folder on the window's media panel host, bound to the window's strip, shown.
  std::unique_ptr<TFrameAddSounds> ShownLibrary(const QString& Folder) const {
    auto* Host = dynamic_cast<IMediaPanelHost*>(W->FMediaPanelHost.get());
    if (!Host) return nullptr;
    auto F = std::make_unique<TFrameAddSounds>(Host, Folder, QString(), nullptr);
    F->BindPreviewControls(Strip());
    F->resize(700, 400);
    F->show();
    QApplication::processEvents();
    return F;
  }
  // A point on a cell's name, under its play area.
  QPoint NameOf(int32_t Index) const {
    return QPoint(Grid().ImageX(Index) + Grid().ThumbWidth() / 2, Grid().ImageY(Index) + Grid().ThumbHeight() - 8);
  }
  void Click(const QPoint& At) {
    GridMouse(Grid(), QEvent::MouseButtonPress, At);
    GridMouse(Grid(), QEvent::MouseButtonRelease, At);
  }
  // Moves the mouse, no button held.
  void Hover(const QPoint& At) {
    QWidget* V = Grid().viewport();
    QMouseEvent E(QEvent::MouseMove, QPointF(At), QPointF(V->mapToGlobal(At)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(V, &E);
  }
  // The events sent, as "name|value|", once the sender has finished.
  QStringList Events() {
    TTrackingAPI::FinalSDK();
    return SentUsageEvents(Server, {QStringLiteral("AddSound")});
  }

  THttpTestServer Server;
  std::unique_ptr<TMainForm> W;
};

// Where a lane's track I starts (its silence included).
int64_t StartOf(TTrackList& Lane, int32_t I) {
  int64_t T = 0;
  for (int32_t k = 0; k <= I; ++k) T += Lane.GetTrack(k)->SilenceDuration + (k < I ? Lane.GetTrack(k)->GetCutDuration() : 0);
  return T;
}

}  // namespace

// The tab shows the library: the categories with their names, the "all" view of every shipped sound
// with the new one first; choosing a category fills its sounds; selecting a sound loads it paused at
// 0 in the strip; the steps and the bar stop at both ends.
TEST_F(MainSoundLibrary, CategoriesGridAndTheSoundStrip) {
  TWatchdog Dog;
  TFramePanelFilesNew& P = *W->FramePanelFilesNew;
  EXPECT_EQ(P.Page(), TFramePanelFilesNew::pgSounds);
  EXPECT_TRUE(S().isVisible());
  EXPECT_TRUE(P.ButtonAddSound->isChecked());
  const TSoundCatalogue& C = S().Catalogue;
  ASSERT_GE(C.Categories.size(), 3);
  ASSERT_EQ(S().ListCtgSounds->count(), C.Categories.size());
  for (int32_t R = 0; R < C.Categories.size(); ++R)
    EXPECT_EQ(S().ListCtgSounds->item(R)->text(), C.CategoryName(C.Categories[R]));
  EXPECT_EQ(S().ListCtgSounds->currentRow(), 0);
  EXPECT_GE(S().PanelCtgSounds->width(), 155);
  ASSERT_EQ(Grid().ImageCount(), int32_t(C.Fill(0).size()));
  EXPECT_TRUE(C.IsNewSound(Grid().ImageTopText(0)));
  EXPECT_FALSE(C.IsNewSound(Grid().ImageTopText(1)));
  EXPECT_EQ(W->LabelSoundName->Caption(), QStringLiteral("Выберите звук для прослушивания"));

  // The back button returns to the page shown before (the browser: the project has media).
  S().ButtonBack->click();
  EXPECT_EQ(P.Page(), TFramePanelFilesNew::pgMyFiles);
  P.ButtonAddSound->click();
  ASSERT_EQ(P.Page(), TFramePanelFilesNew::pgSounds);

  // Another category: its own sounds.
  S().ListCtgSounds->setCurrentRow(1);
  EXPECT_EQ(Grid().ImageCount(), int32_t(C.Fill(1).size()));
  S().ListCtgSounds->setCurrentRow(0);
  ASSERT_GE(Grid().ImageCount(), 3);

  // Selecting loads the sound paused at 0 and shows the strip.
  TBassPlayer& Bass = *W->BassPlayer;
  Click(NameOf(1));
  EXPECT_EQ(Grid().SelectedImage(), 1);
  EXPECT_EQ(Bass.FileName(), S().ItemFile(1));
  EXPECT_NE(Bass.Mode(), bsmPlay);
  EXPECT_NE(Bass.Mode(), bsmClose);
  EXPECT_EQ(Bass.Position(), 0);
  EXPECT_EQ(W->LabelSoundName->Caption(), S().ItemName(1));
  EXPECT_TRUE(W->PanelPlayerSound->isVisible());
  // Once the short sound is decoded to its end the bar spans its true length.
  ASSERT_TRUE(AudioEngine().WaitDecoded(Bass.StreamHandle()));
  S().TimerSoundProgressTimer();
  EXPECT_EQ(W->ProgressBarSound->Max(), Bass.Length());

  // A key while several sounds are chosen takes the hover off; with one chosen a plain key keeps it.
  Hover(S().PlayArea(1).center());
  auto Key = [&](Qt::KeyboardModifiers Modifiers) {
    QKeyEvent E(QEvent::KeyPress, Qt::Key_Right, Modifiers);
    QApplication::sendEvent(&Grid(), &E);
  };
  Key(Qt::NoModifier);
  EXPECT_EQ(S().ImageEnSoundsMouseIndex(), 1);
  Key(Qt::ShiftModifier);
  EXPECT_EQ(S().ImageEnSoundsMouseIndex(), -1);
  Hover(S().PlayArea(1).center());
  Grid().SelectImage(2, true);
  Key(Qt::NoModifier);
  EXPECT_EQ(S().ImageEnSoundsMouseIndex(), -1);
  EXPECT_FALSE(S().SoundPlayerBtnEnter());
  Grid().SetSelectedImage(1);

  // Off the play area a click only selects.
  Hover(NameOf(1));
  EXPECT_EQ(S().ImageEnSoundsMouseIndex(), 1);
  EXPECT_FALSE(S().SoundPlayerBtnEnter());
  Click(NameOf(1));
  EXPECT_NE(Bass.Mode(), bsmPlay);

  // Another sound: loaded at 0. The strip's buttons run the library's handlers.
  Click(NameOf(2));
  ASSERT_EQ(Bass.FileName(), S().ItemFile(2));
  ASSERT_EQ(Bass.Position(), 0);
  ASSERT_TRUE(AudioEngine().WaitDecoded(Bass.StreamHandle()));
  S().TimerSoundProgressTimer();
  EXPECT_FALSE(W->ButtonBackSoundStep->isEnabled());
  EXPECT_TRUE(W->ButtonNextSoundStep->isEnabled());
  W->ButtonNextSoundStep->OnClick(W->ButtonNextSoundStep);
  EXPECT_EQ(Bass.Position(), 30);
  EXPECT_EQ(W->LabelSoundTime->Caption(), QStringLiteral("00:00:00.030"));
  EXPECT_TRUE(W->ButtonBackSoundStep->isEnabled());
  W->ButtonBackSoundStep->OnClick(W->ButtonBackSoundStep);
  EXPECT_EQ(Bass.Position(), 0);
  W->ButtonBackSoundStep->OnClick(W->ButtonBackSoundStep);
  EXPECT_EQ(Bass.Position(), 0);
  // The bar seeks; near the end the forward step stops at the length and is disabled. Once the end
  // is decoded, the length and the bar's span are what decodes.
  W->ProgressBarSound->SetPosition(W->ProgressBarSound->Max() - 20);
  W->ProgressBarSound->OnChangePosEnd(W->ProgressBarSound, msNone, W->ProgressBarSound->Max() - 20);
  ASSERT_TRUE(AudioEngine().WaitDecoded(Bass.StreamHandle()));
  S().TimerSoundProgressTimer();
  const int64_t Length = Bass.Length();
  ASSERT_GT(Length, 100);
  EXPECT_EQ(W->ProgressBarSound->Max(), Length);
  W->ProgressBarSound->SetPosition(Length - 20);
  W->ProgressBarSound->OnChangePosEnd(W->ProgressBarSound, msNone, Length - 20);
  EXPECT_EQ(Bass.Position(), Length - 20);
  EXPECT_FALSE(W->ButtonNextSoundStep->isEnabled());
  W->ButtonNextSoundStep->OnClick(W->ButtonNextSoundStep);
  EXPECT_EQ(Bass.Position(), Length);
  // Filling the grid again closes the sound; leaving the page stops the timer and the sound.
  S().ListCtgSounds->setCurrentRow(1);
  EXPECT_EQ(Bass.Mode(), bsmClose);
  EXPECT_EQ(W->LabelSoundName->Caption(), QStringLiteral("Выберите звук для прослушивания"));
  W->ButtonTitlesClick();
  S().TimerSoundProgressTimer();
  EXPECT_FALSE(S().TimerSoundProgress->Enabled());
}

// The hovered cell's play area plays its sound and pauses it; the play area of another cell plays
// that one instead; the strip's play button plays the chosen sound. (Long generated tones: a sound
// that ended would close itself.)
TEST_F(MainSoundLibrary, ThePlayAreaAndThePlayButtonPlayAndPause) {
  TWatchdog Dog;
  const QString Folder = ToneFolder(QStringLiteral("long-sounds"));
  ASSERT_FALSE(Folder.isEmpty());
  TOwnSoundDevice Device(*W);
  ASSERT_TRUE(Device.Ready);
  const std::unique_ptr<TFrameAddSounds> Library = ShownLibrary(Folder);
  ASSERT_TRUE(Library);
  TFrameAddSounds& F = *Library;
  TImageEnMView& G = *F.ImageEnSounds;
  ASSERT_EQ(G.ImageCount(), 2);
  EXPECT_EQ(F.ItemName(0), QStringLiteral("Высокий"));
  TBassPlayer& Bass = *W->BassPlayer;
  auto PlayArea = [&](int32_t Index) {
    const QPoint At = F.PlayArea(Index).center();
    QWidget* V = G.viewport();
    QMouseEvent Move(QEvent::MouseMove, QPointF(At), QPointF(V->mapToGlobal(At)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(V, &Move);
    EXPECT_EQ(F.ImageEnSoundsMouseIndex(), Index);
    EXPECT_TRUE(F.SoundPlayerBtnEnter());
    GridMouse(G, QEvent::MouseButtonPress, At);
    GridMouse(G, QEvent::MouseButtonRelease, At);
  };
  PlayArea(0);
  EXPECT_EQ(G.SelectedImage(), 0);
  EXPECT_EQ(Bass.FileName(), F.ItemFile(0));
  EXPECT_EQ(Bass.Mode(), bsmPlay);
  EXPECT_TRUE(W->ButtonSoundPlay->Down());
  EXPECT_EQ(W->LabelSoundName->Caption(), QStringLiteral("Высокий"));
  PlayArea(0);
  EXPECT_EQ(Bass.Mode(), bsmPause);
  EXPECT_FALSE(W->ButtonSoundPlay->Down());
  // Another cell's play area: its sound plays in place of the first.
  PlayArea(1);
  EXPECT_EQ(Bass.FileName(), F.ItemFile(1));
  EXPECT_EQ(Bass.Mode(), bsmPlay);
  F.ButtonSoundPlayClick();
  EXPECT_EQ(Bass.Mode(), bsmPause);
  F.ButtonSoundPlayClick();
  EXPECT_EQ(Bass.Mode(), bsmPlay);
  EXPECT_EQ(Bass.FileName(), F.ItemFile(1));
  Bass.Close();
}

// Without a sound output the first ▶ (the cell's or the strip's) says so in a message; the sound runs
// unheard and no later ▶ says it again.
TEST_F(MainSoundLibrary, NoSoundOutputIsToldOnce) {
  TWatchdog Dog;
  const QString Folder = ToneFolder(QStringLiteral("unheard-sounds"));
  ASSERT_FALSE(Folder.isEmpty());
  TOwnSoundDevice Device(*W, true);
  ASSERT_TRUE(Device.Ready);
  ASSERT_FALSE(W->BassPlayer->SoundOutput());
  const std::unique_ptr<TFrameAddSounds> Library = ShownLibrary(Folder);
  ASSERT_TRUE(Library);
  TFrameAddSounds& F = *Library;
  TImageEnMView& G = *F.ImageEnSounds;
  ASSERT_EQ(G.ImageCount(), 2);
  const QPoint At = F.PlayArea(0).center();
  QMouseEvent Move(QEvent::MouseMove, QPointF(At), QPointF(G.viewport()->mapToGlobal(At)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(G.viewport(), &Move);
  ASSERT_TRUE(F.SoundPlayerBtnEnter());
  QString Text;
  WithModal<TMessageForm, int>(
      [&] {
        GridMouse(G, QEvent::MouseButtonPress, At);
        GridMouse(G, QEvent::MouseButtonRelease, At);
        return 0;
      },
      [&](TMessageForm* Box) {
        for (QLabel* L : Box->findChildren<QLabel*>()) Text += L->text();
        Box->done(IDOK);
      });
  EXPECT_TRUE(Text.contains(QStringLiteral("нет доступного устройства вывода звука"))) << Text.toStdString();
  EXPECT_EQ(W->BassPlayer->FileName(), F.ItemFile(0));
  // The strip's ▶ pauses, plays again and plays another sound: no second message.
  EXPECT_EQ(ModalWindowsDuring([&] {
              F.ButtonSoundPlayClick();
              F.ButtonSoundPlayClick();
              G.SetSelectedImage(1);
              F.ButtonSoundPlayClick();
            }),
            0);
  EXPECT_EQ(W->BassPlayer->FileName(), F.ItemFile(1));
  W->BassPlayer->Close();
}

// On the Files panel the library shows the files' hint bar ("Звуки") in place of its own. A library on
// its own shows its hint bar until the user closes it; one made later keeps it closed.
TEST_F(MainSoundLibrary, HintBars) {
  TWatchdog Dog;
  EXPECT_TRUE(S().PanelHintFiles->isVisible());
  EXPECT_FALSE(S().PanelHintSounds->isVisible());
  auto* Host = dynamic_cast<IMediaPanelHost*>(W->FMediaPanelHost.get());
  ASSERT_NE(Host, nullptr);
  TFrameAddSounds First(Host, Host->SoundsFolder(), QString(), nullptr);
  EXPECT_FALSE(First.PanelHintSounds->isHidden());
  EXPECT_TRUE(First.PanelHintFiles->isHidden());
  First.ButtonCloseHintSounds->click();
  EXPECT_TRUE(First.PanelHintSounds->isHidden());
  TFrameAddSounds Later(Host, Host->SoundsFolder(), QString(), nullptr);
  EXPECT_TRUE(Later.PanelHintSounds->isHidden());
}

// A sound the browser plays pauses when the library's page shows, and the strip asks for a sound; the
// strip's buttons then run the library's handlers, back on the browser's page the browser's.
TEST_F(MainSoundLibrary, TheBrowsersSoundPausesOnTheLibrarysPage) {
  TWatchdog Dog;
  TOwnSoundDevice Device(*W);
  ASSERT_TRUE(Device.Ready);
  TFramePanelFilesNew& P = *W->FramePanelFilesNew;
  const QString Sound = CopyMediaFixture(MakeTestDir(QStringLiteral("library-browser")), QStringLiteral("audio.m4a"),
                                         QStringLiteral("browser.m4a"));
  P.AddFiles({Sound}, true);
  P.ButtonFilesClick();
  ASSERT_EQ(P.Page(), TFramePanelFilesNew::pgMyFiles);
  TImageEnMView& Files = *P.FFrameProjectFiles->ImageEnFiles;
  Files.SetSelectedImage(P.FFrameProjectFiles->ImageEnFilesFileExists(Sound));
  QApplication::processEvents();
  W->ButtonSoundPlay->OnClick(W->ButtonSoundPlay);
  TBassPlayer& Bass = *W->BassPlayer;
  ASSERT_EQ(Bass.Mode(), bsmPlay);
  ASSERT_EQ(Bass.FileName(), Sound);
  P.ButtonAddSound->click();
  EXPECT_NE(Bass.Mode(), bsmPlay);
  EXPECT_EQ(W->LabelSoundName->Caption(), QStringLiteral("Выберите звук для прослушивания"));
  // The play button plays the library's first sound, not the browser's.
  W->ButtonSoundPlay->OnClick(W->ButtonSoundPlay);
  EXPECT_EQ(Bass.FileName(), S().ItemFile(0));
  EXPECT_EQ(Bass.Mode(), bsmPlay);
  P.ButtonFilesClick();
  EXPECT_NE(Bass.Mode(), bsmPlay);
  W->ButtonSoundPlay->OnClick(W->ButtonSoundPlay);
  EXPECT_EQ(Bass.FileName(), Sound);
  Bass.Close();
}

// A library whose sounds do not read: a text file or an empty one gives the open message when played,
// a FIFO is never listed (nothing waits on it), and the project is left as it was.
TEST_F(MainSoundLibrary, AnUnreadableSoundShowsTheOpenMessage) {
  TWatchdog Dog;
  const QString Folder = MakeTestDir(QStringLiteral("bad-sounds")) + QStringLiteral("Sounds/");
  ASSERT_TRUE(WriteTestFile(Folder + QStringLiteral("CtgSoundNames.dat"), "[russian]\nall=Все\n"));
  ASSERT_TRUE(WriteTestFile(Folder + QStringLiteral("Base/text.mp3"), "this is no sound at all"));
  ASSERT_TRUE(WriteTestFile(Folder + QStringLiteral("Base/empty.mp3"), ""));
  ASSERT_EQ(mkfifo((Folder + QStringLiteral("Base/pipe.mp3")).toLocal8Bit().constData(), 0600), 0);
  auto* Host = dynamic_cast<IMediaPanelHost*>(W->FMediaPanelHost.get());
  ASSERT_NE(Host, nullptr);
  TFrameAddSounds F(Host, Folder, QString(), nullptr);
  F.BindPreviewControls(Strip());
  ASSERT_EQ(F.ImageEnSounds->ImageCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(F.ImageEnSounds->ImageTopText(i).toStdString());
    // Selecting shows nothing; playing names the fault.
    EXPECT_EQ(ModalWindowsDuring([&] { F.ImageEnSounds->SetSelectedImage(i); }), 0);
    QString Text;
    WithModal<TMessageForm, int>(
        [&] {
          F.ButtonSoundPlayClick();
          return 0;
        },
        [&](TMessageForm* Box) {
          for (QLabel* L : Box->findChildren<QLabel*>()) Text += L->text();
          Box->done(-99);
        });
    EXPECT_TRUE(Text.contains(QStringLiteral("Ошибка при открытии файла."))) << Text.toStdString();
    EXPECT_NE(W->BassPlayer->Mode(), bsmPlay);
  }
  EXPECT_FALSE(W->Editor->Modified);
  EXPECT_EQ(W->HistoryManager->Count(), 0);
}

// A double click appends a voice track; drags past 4 pixels land on the music lane as music at the
// drop's time, elsewhere on the timeline as voice, and outside it nowhere. Each addition is one undo
// step that undoes it, and one "AddSound" event per sound with its path below the sounds folder.
TEST_F(MainSoundLibrary, DoubleClickAndDragsOntoTheLanes) {
  TWatchdog Dog;
  TTimeLineEx& TL = *W->TimeLineEx;
  TTimeLineBlock& B = *TL.TimeLineBlock;
  TTrackList& Music = TL.LayerMusic();
  TTrackList& Voice = TL.LayerRecords();
  QStringList Expected;
  auto Sent = [&](int32_t Index) {
    Expected << QStringLiteral("AddSound|") + TSoundCatalogue::UsageValue(Grid().ImageTopText(Index)) + QLatin1Char('|');
  };
  // Every addition: one undo step, the project changed, and the undo takes it back.
  auto OneStep = [&](const std::function<void()>& Add, TTrackList& Lane, int32_t Tracks) {
    W->HistoryManager->Clear();
    const int32_t Steps = W->HistoryManager->Count(), Before = Lane.Count();
    const int32_t Others = Music.Count() + Voice.Count() - Before;
    W->Editor->Modified = false;
    Add();
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    EXPECT_EQ(Lane.Count(), Before + Tracks);
    EXPECT_EQ(Music.Count() + Voice.Count() - Lane.Count(), Others);
    EXPECT_EQ(W->HistoryManager->Count(), Steps + (Tracks > 0 ? 1 : 0));
    EXPECT_EQ(W->Editor->Modified, Tracks > 0);
    EXPECT_FALSE(MediaDragActive);
    EXPECT_FALSE(FormDrag);
    EXPECT_EQ(B.MovingMode, mmNone);
  };

  // Double click: a voice track after the last one, titled with the sound's name.
  Click(NameOf(1));
  OneStep(
      [&] {
        QWidget* V = Grid().viewport();
        QMouseEvent E(QEvent::MouseButtonDblClick, QPointF(NameOf(1)), QPointF(V->mapToGlobal(NameOf(1))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(V, &E);
      },
      Voice, 1);
  Sent(1);
  EXPECT_EQ(Voice.GetTrack(Voice.Count() - 1)->Title, S().ItemName(1));
  EXPECT_EQ(Voice.GetTrack(Voice.Count() - 1)->SilenceDuration, 0);
  W->HistoryStep(true);
  EXPECT_EQ(Voice.Count(), 0);

  auto LaneAt = [&](const TTimeLineLayer* Lane, int32_t X) { return LaneMiddle(TL, Lane, X, Grid().viewport()); };
  // Presses on cell Index, moves Start pixels, then to Where() (or stays) and releases there; the
  // timeline's time under the drop point.
  int64_t DropTime = -1;
  auto Drag = [&](int32_t Index, int32_t Start, const std::function<QPoint()>& Where) {
    const QPoint Press = NameOf(Index);
    return GridDrag(Grid(), Press, Start, Where, [&](const QPoint& At) {
      if (MediaDragActive && Where) {
        EXPECT_EQ(B.MovingMode, mmTrack);
      }
      const int32_t DragX = TL.mapFromGlobal(Grid().viewport()->mapToGlobal(At)).x() - (Press.x() - Grid().ImageX(Index));
      DropTime = TL.GetTimeForPosition(DragX);
    });
  };
  // A point of the lanes inside the clips' time (the cursor stays within the project).
  int32_t X = 0;
  while (X < TL.width() && TL.GetTimeForPosition(X) < 2000) ++X;
  Grid().SetSelectedImage(-1);
  // 4 pixels start nothing; 5 do; released where it started (over the grid) nothing joins.
  OneStep([&] { EXPECT_FALSE(Drag(2, 4, nullptr)); }, Music, 0);
  OneStep([&] { EXPECT_TRUE(Drag(2, 5, nullptr)); }, Music, 0);
  // On the music lane: a music track at the drop's time.
  OneStep([&] { EXPECT_TRUE(Drag(2, 5, [&] { return LaneAt(B.LayerMusic.get(), X); })); }, Music, 1);
  Sent(2);
  ASSERT_GE(Music.Count(), 1);
  int32_t Made = -1;
  for (int32_t i = 0; i < Music.Count(); ++i)
    if (Music.GetTrack(i)->Title == S().ItemName(2)) Made = i;
  ASSERT_GE(Made, 0);
  EXPECT_NEAR(double(StartOf(Music, Made)), double(DropTime), 1.0);
  EXPECT_EQ(W->ProgressBarPosition(), DropTime);
  // On the clip lane: a voice track.
  OneStep([&] { EXPECT_TRUE(Drag(2, 5, [&] { return LaneAt(B.LayerSlides.get(), X); })); }, Voice, 1);
  Sent(2);
  // Two selected sounds onto the music lane: two music tracks under one step.
  Grid().SetSelectedImage(0);
  Grid().SelectImage(3, true);
  OneStep([&] { EXPECT_TRUE(Drag(3, 5, [&] { return LaneAt(B.LayerMusic.get(), X + 300); })); }, Music, 2);
  Sent(0);
  Sent(3);
  // Undo takes the two back at once.
  const int32_t Tracks = Music.Count();
  W->HistoryStep(true);
  EXPECT_EQ(Music.Count(), Tracks - 2);
  EXPECT_EQ(Events(), Expected);
}
