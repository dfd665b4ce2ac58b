// The music library in the real window, over a library made at test time and a music service the
// test starts on 127.0.0.1: opened from the Files page's button, the Video menu and the music lane's
// pop-up; a genre page, searches, listening from a cover; an installed and a served track added to
// the music lane in selection order as one undo step, and the project saved as a video with that
// music; the user's own collection (import, delete after the question) and favourites kept across
// runs; and the library with no service set, which fetches nothing and says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <atomic>
#include <memory>

#include "Dialogs/DlgMusicError/DlgMusicError.h"
#include "Dialogs/DlgMusicLibrary/DlgMusicLibrary.h"
#include "Dialogs/FramePanelFilesNew/FramePanelFilesNew.h"
#include "engine/audio/BassPlayer.h"
#include "engine/audio/VlmMusicLibraryUtils.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "platform/net/HttpClient.h"
#include "program/MediaBrowserSupport.h"
#include "program/export/CommandLineExport.h"
#include "program/window/Main.h"
#include "support/ChildProcess.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TrackingSupport.h"
#include "support/Watchdog.h"

namespace {

const QByteArray Signature("RORARAZIZ");

QString Line(const QStringList& Fields) { return QLatin1Char('"') + Fields.join(QStringLiteral("\",\"")) + QLatin1Char('"'); }

QByteArray Utf16Lines(const QStringList& Lines) {
  QByteArray B("\xFF\xFE", 2);
  for (const QString& L : Lines) {
    const QString S = L + QStringLiteral("\r\n");
    B.append(reinterpret_cast<const char*>(S.utf16()), S.size() * 2);
  }
  return B;
}

// A tone of a few seconds as MP3.
QString Tone(const char* Name, int Hz) {
  return MakeMediaFile(QStringLiteral("ml-%1.mp3").arg(QLatin1String(Name)),
                       {"-f", "lavfi", "-i", QStringLiteral("sine=f=%1:d=4").arg(Hz), "-ac", "1", "-ar", "22050", "-b:a", "32k"});
}

// The program's library of the test: 24 tracks "t<i>.mp3" titled "Тон <i>"; 21 of them hold the
// keyword "alpha", the last three "beta", every other one of the first 22 "gamma"; even tracks are of
// the genre "Эмбиент", odd ones "Поп". t0, t1 and t2 are installed (t0 with a cover); t23, the
// served one, only the service has.
QString ProgramLibrary(const QString& Name) {
  const QString F = MakeTestDir(Name) + QStringLiteral("Audio/MusicLibrary/");
  WriteTestFile(F + QStringLiteral("Genres.dat"), "[russian]\nnone=Без жанра\ng1=Эмбиент\ng2=Поп\n");
  WriteTestFile(F + QStringLiteral("Times.dat"), "[russian]\nshort=Короткие\n");
  QStringList Lines;
  for (int i = 0; i < 24; ++i) {
    QStringList Keys;
    if (i < 21) Keys << QStringLiteral("alpha");
    if (i >= 21) Keys << QStringLiteral("beta");
    if (i < 22 && i % 2 == 0) Keys << QStringLiteral("gamma");
    Lines << Line({QStringLiteral("t%1.mp3").arg(i), i == 1 ? QStringLiteral("Ансамбль") : QString(),
                   QStringLiteral("Тон %1").arg(i), QStringLiteral("4000"), Keys.join(QLatin1Char(' ')),
                   QStringLiteral("genre=g%1;time=short").arg(i % 2 ? 2 : 1), i == 0 ? QStringLiteral("t0.png") : QString(),
                   "0", "True", "False", "False"});
  }
  WriteTestFile(F + QStringLiteral("Tracks.dat"), Utf16Lines(Lines));
  QDir().mkpath(F + QStringLiteral("Audio"));
  QDir().mkpath(F + QStringLiteral("Cover"));
  const int Hz[] = {330, 440, 550};
  for (int i = 0; i < 3; ++i) QFile::copy(Tone(QStringLiteral("t%1").arg(i).toLatin1().constData(), Hz[i]),
                                          F + QStringLiteral("Audio/t%1.mp3").arg(i));
  QImage Cover(98, 98, QImage::Format_ARGB32);
  Cover.fill(QColor(0x20, 0x80, 0xD0));
  Cover.save(F + QStringLiteral("Cover/t0.png"));
  WriteTestFile(F + QStringLiteral("NewTracks.dat"), "[21.1]\nName1=t1.mp3\n");
  return F;
}

QStringList FileNamesOf(const TDynArrayOfLibraryTracks& Tracks) {
  QStringList Names;
  for (const TLibraryTrack* T : Tracks) Names << T->FileName;
  return Names;
}

// What the service sends for a file: the signature and every byte combined with its position.
QByteArray Coded(const QString& File) {
  QFile In(File);
  if (!In.open(QIODevice::ReadOnly)) return QByteArray();
  const QByteArray Audio = In.readAll();
  QByteArray B = Signature;
  for (qsizetype i = 0; i < Audio.size(); ++i) B.append(char(uint8_t(Audio[i]) ^ uint8_t(i & 0xFF)));
  return B;
}

class MainMusicLibrary : public TTrackingGateTest {
protected:
  void SetUp() override {
    TTrackingGateTest::SetUp();
    Program = ProgramLibrary(QStringLiteral("ml-program"));
    User = MakeTestDir(QStringLiteral("ml-user")) + QStringLiteral("Audio/MusicLibrary/");
    ProgramClosing = false;
    W = ShownMainWindow();
    W->resize(1400, 900);
    W->FMusicLibraryProgramFolder = Program;
    W->FMusicLibraryUserFolder = User;
    TProjectShape Shape = TProjectShape::Small();
    Shape.Clips = 2;
    Shape.MusicTracks = 0;
    Shape.VoiceTracks = 0;
    Shape.OverlayTracks = 0;
    Shape.VideoLayerTracks = 0;
    ProjectFile = GenerateProjectFile(MakeTestDir(QStringLiteral("ml-project")), Shape, QStringLiteral("music.prjnsp"));
    ASSERT_FALSE(ProjectFile.isEmpty());
    OpenSharedProjectClosingMessages(*W, ProjectFile);
    W->HistoryManager->Clear();
    W->Editor->Modified = false;
    W->UndoRedoTestEnable();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
    TTrackingGateTest::TearDown();
  }
  void SetMusicService(const QString& Base, const QString& Key) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    Reg.WriteString(QStringLiteral("MusicLibrary"), Base);
    Reg.WriteString(QStringLiteral("MusicLibraryKey"), Key);
  }
  // Opens the library by Open (a user's way in) and lets Act work in it.
  void InLibrary(const std::function<void()>& Open, const std::function<void(TFormMusicLibrary*)>& Act) {
    WithModal<TFormMusicLibrary, int>(
        [&] {
          Open();
          return 0;
        },
        [&](TFormMusicLibrary* D) {
          Paint(D);
          Act(D);
          if (D->isVisible()) D->ButtonCancel->click();
        });
  }
  void OpenFromFilesPage() {
    W->ButtonImportFilesClick();
    TFramePanelFilesNew& P = *W->FramePanelFilesNew;
    P.UpdateActionButtons();
    ASSERT_TRUE(P.ButtonMusicCollection->isEnabled());
    P.ButtonMusicCollection->click();
  }
  static void Paint(TFormMusicLibrary* D) {
    QApplication::processEvents();
    D->ListBoxTracks->viewport()->repaint();
  }
  static int Row(TFormMusicLibrary* D, const QString& Name) {
    for (int i = 0; i < D->CategoriesList.size(); ++i)
      if (TFormMusicLibrary::EntryName(D->CategoriesList[i]) == Name) return i;
    return -1;
  }
  static const TLibraryTrackDrawInfo* Card(TFormMusicLibrary* D, const QString& File) {
    for (const TLibraryTrackDrawInfo& I : D->CurrentTracksDrawInfo)
      if (I.Track && I.Track->FileName == File) return &I;
    return nullptr;
  }
  // A press and release at a point of the track list, as a user's click.
  static void Click(TFormMusicLibrary* D, const QPoint& At, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QWidget* V = D->ListBoxTracks->viewport();
    for (QEvent::Type T : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent E(T, QPointF(At), QPointF(V->mapToGlobal(At)), Qt::LeftButton,
                    T == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Modifiers);
      QApplication::sendEvent(V, &E);
    }
    Paint(D);
  }
  QString Program, User, ProjectFile;
  std::unique_ptr<TMainForm> W;
};

}  // namespace

// The main road: browse, search, listen, and add an installed and a served track.
TEST_F(MainMusicLibrary, BrowseSearchListenAndAddTwoTracks) {
  TWatchdog Dog;
  THttpTestServer Music;
  Music.SetReply([Served = Coded(Program + QStringLiteral("Audio/t2.mp3"))](const THttpTestRequest& R) {
    THttpTestReply A;
    A.Body = R.Target.endsWith("&playing=0") ? Served : QByteArray();
    return A;
  });
  SetMusicService(Music.URL(), QStringLiteral("k&y"));
  THttpTestServer Gate;
  SetGate(Gate.URL(QStringLiteral("t/")));
  ASSERT_TRUE(Start());
  TOwnSoundDevice Device(*W);
  ASSERT_TRUE(Device.Ready);
  TTrackList& Lane = W->TimeLineEx->LayerMusic();
  ASSERT_EQ(Lane.Count(), 0);
  QStringList Titles;
  InLibrary([&] { OpenFromFilesPage(); }, [&](TFormMusicLibrary* D) {
    EXPECT_EQ(D->size(), QSize(914, 612));
    EXPECT_EQ(D->MusicLibraryPath, User);
    ASSERT_EQ(D->CurrentTracks.size(), 24u);
    // A genre page.
    D->ListBoxCategories->setCurrentRow(Row(D, QStringLiteral("Поп")));
    EXPECT_EQ(D->LabelCategory->text(), QStringLiteral("Жанр - Поп"));
    EXPECT_EQ(D->CurrentTracks.size(), 12u);
    // Searches: one, few and many.
    for (const auto& [Text, Title] : {std::pair{"alpha", "Поиск: найден 21 трек"}, std::pair{"beta", "Поиск: найдено 3 трека"},
                                      std::pair{"gamma", "Поиск: найдено 11 треков"}}) {
      D->EditSearch->setText(QLatin1String(Text));
      EXPECT_EQ(D->LabelCategory->text(), QString::fromUtf8(Title));
    }
    D->ButtonSearchClearClick();
    D->ListBoxCategories->setCurrentRow(0);
    Paint(D);
    // A click on a cover plays its track, a second pauses it.
    TBassPlayer& Bass = *W->BassPlayer;
    const TLibraryTrackDrawInfo* T0 = Card(D, QStringLiteral("t0.mp3"));
    ASSERT_NE(T0, nullptr);
    Click(D, T0->CoverRect.center());
    EXPECT_EQ(Bass.Mode(), bsmPlay);
    EXPECT_EQ(Bass.FileName(), User + QStringLiteral("Audio/t0.mp3"));
    ASSERT_NE(D->LastBassTrack, nullptr);
    EXPECT_EQ(D->LastBassTrack->FileName, QStringLiteral("t0.mp3"));
    EXPECT_TRUE(D->PanelPlayer->isVisible());
    Click(D, Card(D, QStringLiteral("t0.mp3"))->CoverRect.center());
    EXPECT_EQ(Bass.Mode(), bsmPause);
    // One installed and one served track, in this order; the selection keeps across pages.
    Click(D, QPoint(Card(D, QStringLiteral("t1.mp3"))->TrackRect.left() + 150, Card(D, QStringLiteral("t1.mp3"))->TrackRect.top() + 20));
    EXPECT_FALSE(D->PanelPlayer->isVisible());
    D->EditSearch->setText(QStringLiteral("beta"));
    Paint(D);
    const TLibraryTrackDrawInfo* Served = Card(D, QStringLiteral("t23.mp3"));
    ASSERT_NE(Served, nullptr);
    Click(D, QPoint(Served->TrackRect.left() + 150, Served->TrackRect.top() + 20), Qt::ControlModifier);
    ASSERT_EQ(D->SelectTracks.size(), 2u);
    EXPECT_EQ(D->SelectTracks[0]->FileName, QStringLiteral("t1.mp3"));
    for (const TLibraryTrack* T : D->SelectTracks) Titles << T->GetTitleStr();
    const int64_t Before = THttpClient::RequestsStarted();
    D->ButtonAdd->click();
    EXPECT_FALSE(D->isVisible());
    EXPECT_GE(THttpClient::RequestsStarted(), Before + 1);
  });
  // The served track was fetched and restored; both are on the music lane, in selection order.
  ASSERT_EQ(Music.Requests().size(), 1u);
  const QByteArray Target = Music.Requests()[0].Target;
  EXPECT_TRUE(Target.startsWith("/get.php?key=k%26y&id=TESSAR&h=")) << Target.toStdString();
  EXPECT_TRUE(Target.endsWith("&preview=0&playing=0"));
  EXPECT_EQ(ReadTestFile(User + QStringLiteral("Audio/t23.mp3")), ReadTestFile(Program + QStringLiteral("Audio/t2.mp3")));
  EXPECT_TRUE(QDir(User + QStringLiteral("Temp")).entryList(QDir::Files | QDir::Hidden).isEmpty());
  ASSERT_EQ(Lane.Count(), 2);
  EXPECT_EQ(Lane.GetTrack(0)->FileName, User + QStringLiteral("Audio/t1.mp3"));
  EXPECT_EQ(Lane.GetTrack(1)->FileName, User + QStringLiteral("Audio/t23.mp3"));
  EXPECT_EQ(QStringList({Lane.GetTrack(0)->Title, Lane.GetTrack(1)->Title}), Titles);
  EXPECT_EQ(Titles[0], QStringLiteral("Ансамбль - Тон 1"));
  EXPECT_GT(Lane.GetTrack(0)->Duration, 3000);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_TRUE(W->Editor->Modified);
  W->SpeedButtonUndoClick();
  EXPECT_EQ(Lane.Count(), 0);
  W->SpeedButtonRedoClick();
  ASSERT_EQ(Lane.Count(), 2);
  TTrackingAPI::FinalSDK();
  EXPECT_TRUE(SentUsageEvents(Gate, {QStringLiteral("AddMusic")}).contains(QStringLiteral("AddMusic|Collection|")))
      << SentUsageEvents(Gate, {QStringLiteral("AddMusic")}).join(QLatin1Char(' ')).toStdString();

  // Saved as a video, the music plays where the clips are silent (the photo after the video clip,
  // from about 2 s on).
  const QString Saved = MakeTestDir(QStringLiteral("ml-export")) + QStringLiteral("with-music.prjnsp");
  W->Editor->SaveProject(Saved, false, true);
  W.reset();
  ProgramClosing = false;
  const QString Video = QFileInfo(Saved).absolutePath() + QStringLiteral("/with-music.mp4");
  ASSERT_EQ(ProgramExport({Saved, Video}), 0);
  ProgramClosing = false;
  const TProgramRun Level = RunProgram(QStringLiteral("ffmpeg"), {"-hide_banner", "-ss", "2.8", "-t", "0.6", "-i", Video,
                                                                  "-af", "volumedetect", "-f", "null", "-"});
  const QString Report = QString::fromUtf8(Level.Output);
  const qsizetype At = Report.indexOf(QStringLiteral("max_volume: "));
  ASSERT_GE(At, 0) << Report.toStdString();
  EXPECT_GT(Report.mid(At + 12).section(QLatin1Char(' '), 0, 0).toDouble(), -40.0) << Report.toStdString();
}

// The other ways in: the Video menu's item and the music lane's pop-up item, neither greyed.
TEST_F(MainMusicLibrary, TheMenuAndTheLanePopUpOpenIt) {
  TWatchdog Dog;
  W->ApplyCommandAvailability();
  QAction* Menu = W->findChild<QAction*>(QStringLiteral("MenuItemVideoAudioCollection"));
  ASSERT_NE(Menu, nullptr);
  W->MainMenuVideoDrawItem();
  W->ApplyCommandAvailability();
  EXPECT_TRUE(Menu->isEnabled());
  EXPECT_TRUE(W->CommandWindowAvailable(QStringLiteral("ItemMusicCollection")));
  int Opened = 0;
  InLibrary([&] { Menu->trigger(); }, [&](TFormMusicLibrary*) { ++Opened; });
  InLibrary([&] { W->ItemMusicCollectionClick(); }, [&](TFormMusicLibrary*) { ++Opened; });
  EXPECT_EQ(Opened, 2);
  EXPECT_EQ(W->TimeLineEx->LayerMusic().Count(), 0);
  EXPECT_EQ(W->HistoryManager->Count(), 0);
}

// The user's own collection and the favourites: imported, deleted after the question, and kept for
// the next time the library opens.
TEST_F(MainMusicLibrary, OwnCollectionAndFavouritesAreKept) {
  TWatchdog Dog;
  const QString Import = MakeTestDir(QStringLiteral("ml-import")) + QStringLiteral("01_Artist_-_Song.mp3");
  ASSERT_TRUE(QFile::copy(Tone("import", 660), Import));
  InLibrary([&] { OpenFromFilesPage(); }, [&](TFormMusicLibrary* D) {
    D->ListBoxCategories->setCurrentRow(2);
    EXPECT_TRUE(D->PanelEmptyMyCollection->isVisible());
    D->AddUserTrackFiles({Import});
    D->AddUserTrackFiles({Import});
    const TDynArrayOfLibraryTracks Own = D->VlmMusicLibrary->SearchUserTracks();
    ASSERT_EQ(Own.size(), 2u);
    EXPECT_EQ(Own[0]->FileName, QStringLiteral("01_Artist_-_Song.mp3"));
    EXPECT_EQ(Own[1]->FileName, QStringLiteral("01_Artist_-_Song_0.mp3"));
    EXPECT_EQ(Own[0]->Author, QStringLiteral("Artist"));
    EXPECT_EQ(Own[0]->Title, QStringLiteral("Song"));
    EXPECT_GT(Own[0]->Duration, 3000);
    EXPECT_EQ(ReadTestFile(User + QStringLiteral("Audio/01_Artist_-_Song_0.mp3")), ReadTestFile(Import));
    EXPECT_TRUE(D->PanelMyCollectionTop->isVisible());
    EXPECT_EQ(TFormMusicLibrary::EntryCount(D->CategoriesList[2]), 2);
    // The copy goes after the question.
    Paint(D);
    const TLibraryTrackDrawInfo* Copy = Card(D, QStringLiteral("01_Artist_-_Song_0.mp3"));
    ASSERT_NE(Copy, nullptr);
    Click(D, QPoint(Copy->TrackRect.left() + 150, Copy->TrackRect.top() + 20));
    EXPECT_TRUE(D->ButtonDelUserTracks->isEnabled());
    {
      TModalScript No({TModalScript::No()});
      D->ButtonDelUserTracks->click();
      EXPECT_EQ(No.Texts, QStringList{TxtClipDeleteTracksFromCollection});
    }
    EXPECT_EQ(D->VlmMusicLibrary->SearchUserTracks().size(), 2u);
    Paint(D);
    {
      TModalScript Yes({TModalScript::Yes()});
      D->ButtonDelUserTracks->click();
      EXPECT_EQ(Yes.Seen(), 1);
    }
    EXPECT_EQ(D->VlmMusicLibrary->SearchUserTracks().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(User + QStringLiteral("Audio/01_Artist_-_Song_0.mp3")));
    EXPECT_TRUE(QFileInfo::exists(User + QStringLiteral("Audio/01_Artist_-_Song.mp3")));
    // A favourite among the catalogue's tracks.
    D->ListBoxCategories->setCurrentRow(0);
    Paint(D);
    const TLibraryTrackDrawInfo* T2 = Card(D, QStringLiteral("t2.mp3"));
    ASSERT_NE(T2, nullptr);
    Click(D, T2->FavoritesRect.center());
    EXPECT_EQ(TFormMusicLibrary::EntryCount(D->CategoriesList[1]), 1);
  });
  // Closed and opened again: the favourite and the own track are there.
  InLibrary([&] { OpenFromFilesPage(); }, [&](TFormMusicLibrary* D) {
    EXPECT_EQ(FileNamesOf(D->VlmMusicLibrary->SearchFavoritesTracks()), QStringList{"t2.mp3"});
    EXPECT_EQ(FileNamesOf(D->VlmMusicLibrary->SearchUserTracks()), QStringList{"01_Artist_-_Song.mp3"});
  });
  EXPECT_EQ(W->TimeLineEx->LayerMusic().Count(), 0);
}

// With no service set the library works with what is installed: listening to or adding a track only
// the service has says so and sends nothing; installed tracks are added as usual.
TEST_F(MainMusicLibrary, WithoutAServiceNothingIsSent) {
  TWatchdog Dog;
  TOwnSoundDevice Device(*W);
  ASSERT_TRUE(Device.Ready);
  TTrackList& Lane = W->TimeLineEx->LayerMusic();
  InLibrary([&] { OpenFromFilesPage(); }, [&](TFormMusicLibrary* D) {
    const int64_t Before = THttpClient::RequestsStarted();
    D->EditSearch->setText(QStringLiteral("beta"));
    Paint(D);
    const TLibraryTrackDrawInfo* Served = Card(D, QStringLiteral("t23.mp3"));
    ASSERT_NE(Served, nullptr);
    {
      TModalScript Told({TModalScript::Ok()});
      Click(D, Served->CoverRect.center());
      EXPECT_EQ(Told.Texts, QStringList{TxtClipMusicLibraryAddressNotSet});
    }
    EXPECT_EQ(D->LastDownloadThread, nullptr);
    EXPECT_NE(W->BassPlayer->Mode(), bsmPlay);
    // The served track and an installed one: the add says so and the window stays.
    D->ButtonSearchClearClick();
    D->ListBoxCategories->setCurrentRow(0);
    Paint(D);
    Click(D, QPoint(Card(D, QStringLiteral("t2.mp3"))->TrackRect.left() + 150, Card(D, QStringLiteral("t2.mp3"))->TrackRect.top() + 20),
          Qt::ControlModifier);
    ASSERT_EQ(D->SelectTracks.size(), 2u);
    {
      TModalScript Told({TModalScript::Ok()});
      D->ButtonAdd->click();
      EXPECT_EQ(Told.Texts, QStringList{TxtClipMusicLibraryAddressNotSet});
    }
    EXPECT_TRUE(D->isVisible());
    EXPECT_EQ(THttpClient::RequestsStarted(), Before);
    // The installed one alone is added.
    Click(D, QPoint(Card(D, QStringLiteral("t2.mp3"))->TrackRect.left() + 150, Card(D, QStringLiteral("t2.mp3"))->TrackRect.top() + 20));
    ASSERT_EQ(D->SelectTracks.size(), 1u);
    D->ButtonAdd->click();
    EXPECT_FALSE(D->isVisible());
    EXPECT_EQ(THttpClient::RequestsStarted(), Before);
  });
  ASSERT_EQ(Lane.Count(), 1);
  EXPECT_EQ(Lane.GetTrack(0)->FileName, User + QStringLiteral("Audio/t2.mp3"));
}

// A library that cannot be refreshed (no program library) is reported in the program's words and
// adds nothing; no error report comes up.
TEST_F(MainMusicLibrary, ALibraryThatCannotOpenIsReported) {
  TWatchdog Dog;
  W->FMusicLibraryProgramFolder = MakeTestDir(QStringLiteral("ml-none")) + QStringLiteral("missing/");
  TModalScript Told({TModalScript::Ok()});
  OpenFromFilesPage();
  ASSERT_EQ(Told.Texts.size(), 1);
  EXPECT_TRUE(Told.Texts[0].startsWith(TxtClipMusicLibraryOpenFailed)) << Told.Texts[0].toStdString();
  EXPECT_GT(Told.Texts[0].size(), TxtClipMusicLibraryOpenFailed.size() + 4);
  EXPECT_EQ(W->TimeLineEx->LayerMusic().Count(), 0);
  EXPECT_EQ(W->HistoryManager->Count(), 0);
}

// What the service sends without the signature is no track: listening and adding both say the
// service has no such file (with the reason), and nothing reaches the audio folder. Closing the
// window while a track is fetched ends that download at once.
TEST_F(MainMusicLibrary, AnAnswerWithoutTheSignatureIsNoTrack) {
  TWatchdog Dog;
  THttpTestServer Music;
  std::atomic<bool> Hold{false};
  Music.SetReply([&Hold](const THttpTestRequest&) {
    THttpTestReply A;
    A.Body = "ID3 this is an mp3 as it is, not as the service codes it";
    if (Hold) A.Action = THttpTestAction::Never;
    return A;
  });
  SetMusicService(Music.URL(), QStringLiteral("key"));
  TOwnSoundDevice Device(*W);
  ASSERT_TRUE(Device.Ready);
  QStringList Errors;
  ShowMusicErrorHook = [&Errors](const QString& Text) { Errors << Text; };
  const QString NotFound = TxtTimelineMusicFileNotFound + QStringLiteral("\r\n\r\n(VLM: 404 Signature)\r\n\r\n") +
                           TxtTimelineMusicContactSupport;
  InLibrary([&] { OpenFromFilesPage(); }, [&](TFormMusicLibrary* D) {
    D->EditSearch->setText(QStringLiteral("beta"));
    Paint(D);
    const TLibraryTrackDrawInfo* Served = Card(D, QStringLiteral("t23.mp3"));
    ASSERT_NE(Served, nullptr);
    // Listening: the ring shows while it is fetched, then the message; nothing plays.
    Click(D, Served->CoverRect.center());
    ASSERT_NE(D->LastDownloadThread, nullptr);
    EXPECT_EQ(D->LastDownloadTrack->FileName, QStringLiteral("t23.mp3"));
    ASSERT_TRUE(WaitFor([&] { return !Errors.isEmpty(); }));
    EXPECT_EQ(Errors, QStringList{NotFound});
    EXPECT_EQ(D->LastDownloadThread, nullptr);
    EXPECT_NE(W->BassPlayer->Mode(), bsmPlay);
    // Adding: the same message, and the window stays.
    Errors.clear();
    D->ButtonAdd->click();
    EXPECT_EQ(Errors, QStringList{NotFound});
    EXPECT_TRUE(D->isVisible());
    EXPECT_EQ(QDir(User + QStringLiteral("Audio")).entryList(QDir::Files).filter(QStringLiteral("t23")), QStringList());
    EXPECT_TRUE(QDir(User + QStringLiteral("Temp")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A download under way when the window closes ends with it and reports nothing.
    Hold = true;
    Errors.clear();
    Paint(D);
    Click(D, Card(D, QStringLiteral("t23.mp3"))->CoverRect.center());
    ASSERT_NE(D->LastDownloadThread, nullptr);
    ASSERT_TRUE(Music.WaitForRequests(3));
    D->ButtonCancel->click();
  });
  ASSERT_TRUE(WaitFor([] { return TDownloadTrackThread::RunningCount() == 0; }));
  RunPostedCalls();
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('|')).toStdString();
  ShowMusicErrorHook = nullptr;
  EXPECT_EQ(W->TimeLineEx->LayerMusic().Count(), 0);
}
