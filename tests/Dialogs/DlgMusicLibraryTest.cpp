// The music library's windows on a library made at test time: the list of categories, the cards and
// where a point falls on them, the page titles, the cover cache, and the progress window that fetches
// several tracks from a server the test starts on 127.0.0.1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "Dialogs/DlgMusicError/DlgMusicError.h"
#include "Dialogs/DlgMusicLibrary/DlgMusicLibrary.h"
#include "Dialogs/DlgMusicLibrary/MusicCoverLoader.h"
#include "Dialogs/DlgMusicProgress/DlgMusicProgress.h"
#include "engine/audio/VlmMusicLibrary.h"
#include "engine/audio/VlmMusicLibraryUtils.h"
#include "foundation/Localization.h"
#include "platform/base/MainThread.h"
#include "platform/base/Registry.h"
#include "support/HttpTestServer.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

QString Line(const QStringList& Fields) { return QLatin1Char('"') + Fields.join(QStringLiteral("\",\"")) + QLatin1Char('"'); }

QByteArray Utf16Lines(const QStringList& Lines) {
  QByteArray B("\xFF\xFE", 2);
  for (const QString& L : Lines) {
    const QString S = L + QStringLiteral("\r\n");
    B.append(reinterpret_cast<const char*>(S.utf16()), S.size() * 2);
  }
  return B;
}

QString TrackLine(const QString& File, const QString& Author, const QString& Title, int64_t Ms, const QString& Categories) {
  return Line({File, Author, Title, QString::number(Ms), QString(), Categories, QString(), "0", "True", "False", "False"});
}

// A library of N tracks: track i is "t<i>.mp3", titled "Трек <i>", its genre "g<i mod 3>", the first
// without author.
QString Library(const QString& Name, int N) {
  const QString F = MakeTestDir(Name);
  WriteTestFile(F + QStringLiteral("Genres.dat"), "[russian]\nnone=Без жанра\ng0=Рок & Ролл\ng1=Поп\ng2=Джаз\n");
  WriteTestFile(F + QStringLiteral("Moods.dat"), "[russian]\na=Первое\nb=Второе\nc=Третье\n");
  WriteTestFile(F + QStringLiteral("Times.dat"), "[russian]\nshort=Короткие\nlong=Длинные\n");
  WriteTestFile(F + QStringLiteral("Vocal.dat"), "[russian]\nnone=Без вокала\nyes=С вокалом\n");
  QStringList Lines;
  for (int i = 0; i < N; ++i)
    Lines << TrackLine(QStringLiteral("t%1.mp3").arg(i), i == 0 ? QString() : QStringLiteral("Автор %1").arg(i),
                       QStringLiteral("Трек %1").arg(i), i == 1 ? 3725000 : 30000,
                       QStringLiteral("genre=g%1;mood=b;time=short;vocal=yes").arg(i % 3));
  WriteTestFile(F + QStringLiteral("Tracks.dat"), Utf16Lines(Lines));
  QDir().mkpath(F + QStringLiteral("Audio"));
  QDir().mkpath(F + QStringLiteral("Cover"));
  return F;
}

class MusicLibraryWindow : public ::testing::Test {
protected:
  void SetUp() override { TRegistry::SetFileName(MakeTestDir(QStringLiteral("mlw-reg")) + QStringLiteral("reg.conf")); }
  void TearDown() override {
    Form.reset();
    TRegistry::SetFileName(QString());
  }
  void Open(const QString& Folder) {
    Form = std::make_unique<TFormMusicLibrary>();
    Form->MusicLibraryPath = Folder;
    Form->ProgramLibraryPath = Folder + QStringLiteral("program/");
    Form->InitLibrary();
    Form->show();
    Paint();
  }
  // The lists draw the cards, which records where they are.
  void Paint() {
    QApplication::processEvents();
    Form->ListBoxTracks->viewport()->repaint();
    Form->ListBoxCategories->viewport()->repaint();
  }
  int Row(const QString& Name) const {
    for (int i = 0; i < Form->CategoriesList.size(); ++i)
      if (TFormMusicLibrary::EntryName(Form->CategoriesList[i]) == Name) return i;
    return -1;
  }
  std::unique_ptr<TFormMusicLibrary> Form;
};

}  // namespace

TEST(MusicLibraryTexts, PluralFormsAndLengths) {
  struct Case {
    int N;
    const char* Form;
  };
  for (const Case& C : {Case{1, "one"}, Case{21, "one"}, Case{101, "one"}, Case{3, "few"}, Case{24, "few"},
                        Case{122, "few"}, Case{0, "many"}, Case{5, "many"}, Case{11, "many"}, Case{12, "many"},
                        Case{111, "many"}, Case{112, "many"}, Case{20, "many"}}) {
    SCOPED_TRACE(C.N);
    EXPECT_EQ(GetPluralForm(C.N, QStringLiteral("many"), QStringLiteral("one"), QStringLiteral("few")), QLatin1String(C.Form));
  }
  // Minutes are taken modulo 60: 62 minutes 5 seconds shows 2:05.
  EXPECT_EQ(TFormMusicLibrary::DurationText(3725000), QStringLiteral("Длительность: 2:05"));
  EXPECT_EQ(TFormMusicLibrary::DurationText(59999), QStringLiteral("Длительность: 0:59"));
}

// The categories: the three fixed entries with their counts, then per axis the values from the
// second on (all of the time axis), never the vocal and rating axes; group headers double a row.
TEST_F(MusicLibraryWindow, CategoriesAndPageTitles) {
  Open(Library(QStringLiteral("mlw-ctg"), 7));
  const QStringList& E = Form->CategoriesList;
  ASSERT_GE(E.size(), 3);
  EXPECT_EQ(E[0], TxtTimelineAllTracks + QStringLiteral("\\7"));
  EXPECT_EQ(E[1], TxtTimelineFavorites + QStringLiteral("\\0"));
  EXPECT_EQ(E[2], TxtTimelineMyCollection + QStringLiteral("\\0"));
  QStringList Names;
  for (int i = 3; i < E.size(); ++i) Names << TFormMusicLibrary::EntryName(E[i]);
  EXPECT_EQ(Names, (QStringList{"Рок & Ролл", "Поп", "Джаз", "Короткие", "Длинные", "Второе", "Третье"}));
  EXPECT_EQ(TFormMusicLibrary::EntryCount(E[3]), 3);  // g0: tracks 0, 3, 6
  EXPECT_EQ(TFormMusicLibrary::EntryIndex(E[3]), 1);
  EXPECT_EQ(Form->ListBoxCategories->visualRect(Form->ListBoxCategories->model()->index(0, 0)).height(), 56);
  EXPECT_EQ(Form->ListBoxCategories->visualRect(Form->ListBoxCategories->model()->index(1, 0)).height(), 28);
  EXPECT_EQ(Form->ListBoxCategories->visualRect(Form->ListBoxCategories->model()->index(3, 0)).height(), 56);
  EXPECT_EQ(Form->ListBoxCategories->visualRect(Form->ListBoxCategories->model()->index(4, 0)).height(), 28);
  // All tracks: seven give four rows.
  EXPECT_EQ(Form->LabelCategory->text(), TxtTimelineMusicCatalogColumn + QStringLiteral(" - ") + TxtTimelineAllTracks);
  EXPECT_EQ(Form->CurrentTracks.size(), 7u);
  EXPECT_EQ(Form->ListBoxTracks->count(), 4);
  // A genre page: its title; the second line of a card is the author, or the genre without one.
  Form->ListBoxCategories->setCurrentRow(Row(QStringLiteral("Рок & Ролл")));
  EXPECT_EQ(Form->LabelCategory->text(), TxtTimelineMusicGenre + QStringLiteral(" - Рок & Ролл"));
  EXPECT_EQ(Form->CurrentGenre, QStringLiteral("Рок & Ролл"));
  EXPECT_EQ(Form->ListBoxTracks->count(), 2);
  // The empty favourites: "(пусто)"; my collection: the panel with its button.
  Form->ListBoxCategories->setCurrentRow(1);
  EXPECT_TRUE(Form->PanelEmpty->isVisible());
  EXPECT_EQ(Form->LabelEmpty->text(), TxtTimelineEmptyList);
  Form->ListBoxCategories->setCurrentRow(2);
  EXPECT_FALSE(Form->PanelEmpty->isVisible());
  EXPECT_TRUE(Form->PanelEmptyMyCollection->isVisible());
  EXPECT_TRUE(Form->ButtonAddUserTracks1->isVisible());
  // A search that finds nothing; a search leaves again when the box is cleared.
  Form->EditSearch->setText(QStringLiteral("нет такого"));
  EXPECT_TRUE(Form->SearchMode);
  EXPECT_EQ(Form->LabelCategory->text(), QStringLiteral("Поиск: найдено 0 треков"));
  EXPECT_EQ(Form->LabelEmpty->text(), TxtTimelineNoTracksFound);
  Form->EditSearch->setText(QStringLiteral("джаз"));
  EXPECT_EQ(Form->LabelCategory->text(), QStringLiteral("Поиск: найдено 2 трека"));
  Form->ButtonSearchClearClick();
  EXPECT_FALSE(Form->SearchMode);
  EXPECT_TRUE(Form->EditSearch->text().isEmpty());
}

// The parts of a card: the cover, the favourite mark, the rest of the card, nothing between cards.
TEST_F(MusicLibraryWindow, WhereAPointFallsOnACard) {
  Open(Library(QStringLiteral("mlw-parts"), 7));
  ASSERT_EQ(Form->CurrentTracksDrawInfo.size(), 7u);
  const TLibraryTrackDrawInfo First = Form->CurrentTracksDrawInfo[0];
  const TLibraryTrackDrawInfo Second = Form->CurrentTracksDrawInfo[1];
  ASSERT_EQ(First.Track, Form->CurrentTracks[0]);
  EXPECT_EQ(First.TrackRect.height(), TFormMusicLibrary::CardHeight);
  EXPECT_EQ(First.CoverRect, QRect(First.TrackRect.left() + 4, First.TrackRect.top() + 4, 98, 98));
  EXPECT_EQ(First.FavoritesRect.size(), QSize(20, 20));
  EXPECT_TRUE(First.RatingRect.isEmpty());
  struct Case {
    QPoint At;
    int Index;
    TTrackPart Part;
  };
  const int Between = (First.TrackRect.right() + Second.TrackRect.left()) / 2;
  for (const Case& C : {Case{First.CoverRect.center(), 0, tpCover}, Case{First.FavoritesRect.center(), 0, tpFavorites},
                        Case{QPoint(First.TrackRect.left() + 150, First.TrackRect.top() + 20), 0, tpCard},
                        Case{Second.CoverRect.center(), 1, tpCover}, Case{QPoint(Between, First.TrackRect.center().y()), -1, tpNone}}) {
    int32_t Index = -9;
    TLibraryTrack* Track = nullptr;
    TTrackPart Part = tpRating;
    Form->GetTrackAtPos(C.At, Index, Track, Part);
    EXPECT_EQ(Index, C.Index);
    EXPECT_EQ(Part, C.Part);
    EXPECT_EQ(Track, C.Index >= 0 ? Form->CurrentTracks[size_t(C.Index)] : nullptr);
  }
  // A press on the favourite mark selects the track and marks it; the count follows.
  Form->ListBoxTracksMouseDown(mbLeft, {}, First.FavoritesRect.center().x(), First.FavoritesRect.center().y());
  EXPECT_TRUE(Form->CurrentTracks[0]->IsFavorites);
  EXPECT_EQ(Form->SelectTracks, TDynArrayOfLibraryTracks{Form->CurrentTracks[0]});
  EXPECT_EQ(TFormMusicLibrary::EntryCount(Form->CategoriesList[1]), 1);
  EXPECT_TRUE(Form->ButtonAdd->isEnabled());
  // Ctrl adds a second card to the selection and takes it off again.
  Form->ListBoxTracksMouseDown(mbLeft, ssCtrl, Second.TrackRect.left() + 150, Second.TrackRect.top() + 20);
  EXPECT_EQ(Form->SelectTracks.size(), 2u);
  Form->ListBoxTracksMouseDown(mbLeft, ssCtrl, Second.TrackRect.left() + 150, Second.TrackRect.top() + 20);
  EXPECT_EQ(Form->SelectTracks.size(), 1u);
}

// The cover cache keeps 50 covers; the 51st drops the oldest, which a later drawing asks for anew. A
// cover that does not read, or is larger than the cap, is tried once and then shows the note.
TEST(MusicCoverLoader, FiftyCoversAndTheOnesThatDoNotRead) {
  TWatchdog Dog;
  const QString F = MakeTestDir(QStringLiteral("covers"));
  QImage Small(4, 4, QImage::Format_ARGB32);
  Small.fill(Qt::red);
  ASSERT_TRUE(QDir().mkpath(F + QStringLiteral("Cover")));
  for (int i = 0; i < 52; ++i) ASSERT_TRUE(Small.save(F + QStringLiteral("Cover/c%1.png").arg(i)));
  ASSERT_TRUE(WriteTestFile(F + QStringLiteral("Cover/broken.png"), "\x89PNG\r\n\x1a\nnot a picture"));
  QImage Huge(5000, 5000, QImage::Format_Mono);
  Huge.fill(0);
  ASSERT_TRUE(Huge.save(F + QStringLiteral("Cover/huge.png")));
  QImage Wide(200, 100, QImage::Format_ARGB32);
  Wide.fill(Qt::blue);
  ASSERT_TRUE(Wide.save(F + QStringLiteral("Cover/wide.png")));
  TThreadLoadCoverTracks Loader(F, 98);
  int Loaded = 0;
  Loader.OnLoadCover = [&] { ++Loaded; };
  QImage Canvas(98, 98, QImage::Format_ARGB32_Premultiplied);
  QPainter P(&Canvas);
  const auto Draw = [&](const QString& Name) { return Loader.DrawCoverPngImage(Name, P, 0, 0); };
  // Not there yet, then drawn once the loader has it (the name in any letter case).
  EXPECT_FALSE(Draw(QStringLiteral("Wide.PNG")));
  ASSERT_TRUE(WaitFor([&] { return Draw(QStringLiteral("wide.png")); }));
  EXPECT_EQ(Canvas.pixelColor(50, 20), QColor(Qt::blue));
  EXPECT_NE(Canvas.pixelColor(50, 70), QColor(Qt::blue));  // 200 x 100 fits as 98 x 49
  for (const char* Bad : {"broken.png", "huge.png", "missing.png"}) {
    SCOPED_TRACE(Bad);
    EXPECT_FALSE(Draw(QLatin1String(Bad)));
    ASSERT_TRUE(WaitFor([&] { return Loader.LoadCount(QLatin1String(Bad)) == 1 && Loaded >= 1; }));
  }
  EXPECT_FALSE(Draw(QStringLiteral("")));
  for (int i = 0; i < 50; ++i) Draw(QStringLiteral("c%1.png").arg(i));
  // Drawing a cached name does not reorder the cache.
  ASSERT_TRUE(WaitFor([&] {
    bool All = true;
    for (int i = 0; i < 50; ++i) All = Draw(QStringLiteral("c%1.png").arg(i)) && All;
    return All;
  }));
  QStringList Names = Loader.CachedNames();
  ASSERT_EQ(Names.size(), 50);
  EXPECT_EQ(Names.first(), QStringLiteral("c0.png"));
  Draw(QStringLiteral("c50.png"));
  Names = Loader.CachedNames();
  ASSERT_EQ(Names.size(), 50);
  EXPECT_EQ(Names.first(), QStringLiteral("c1.png"));
  EXPECT_FALSE(Names.contains(QStringLiteral("c0.png")));
  // Every request is served; the dropped one comes again when it is drawn again.
  ASSERT_TRUE(WaitFor([&] { return Draw(QStringLiteral("c50.png")); }));
  EXPECT_FALSE(Draw(QStringLiteral("c0.png")));
  ASSERT_TRUE(WaitFor([&] { return Draw(QStringLiteral("c0.png")); }));
  EXPECT_EQ(Loader.LoadCount(QStringLiteral("c0.png")), 2);
  EXPECT_EQ(Loader.LoadCount(QStringLiteral("c50.png")), 1);
}

namespace {

const QByteArray Signature("RORARAZIZ");

// Three catalogue tracks on a server of the test's own, fetched by the progress window.
class MusicProgressWindow : public ::testing::Test {
protected:
  void SetUp() override {
    TRegistry::SetFileName(MakeTestDir(QStringLiteral("mpw-reg")) + QStringLiteral("reg.conf"));
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\") + HostsGroup, true));
    Reg.WriteString(QStringLiteral("MusicLibrary"), Server.URL());
    Folder = MakeTestDir(QStringLiteral("mpw"));
    QDir().mkpath(Folder + QStringLiteral("Temp"));
    QDir().mkpath(Folder + QStringLiteral("Audio"));
    for (int i = 0; i < 3; ++i) {
      Tracks[i].FileName = QStringLiteral("s%1.mp3").arg(i);
      Tracks[i].Title = QStringLiteral("Song %1").arg(i);
    }
    ShowMusicErrorHook = [this](const QString& Text) { Errors << Text; };
  }
  void TearDown() override {
    ShowMusicErrorHook = nullptr;
    TRegistry::SetFileName(QString());
  }
  // The window over the three tracks; the bar's values as it showed them.
  int Run(TFormMusicProgress& W, std::vector<int>& Values) {
    W.Key = QStringLiteral("k");
    W.MusicLibraryPath = Folder;
    W.Tracks = {&Tracks[0], &Tracks[1], &Tracks[2]};
    QObject::connect(W.ProgressBar, &QProgressBar::valueChanged, [&Values](int V) { Values.push_back(V); });
    return W.exec();
  }
  THttpTestServer Server;
  TScopedNoProxy NoProxy;
  QString Folder;
  TLibraryTrack Tracks[3];
  QStringList Errors;
};

}  // namespace

TEST_F(MusicProgressWindow, ThreeTracksMoveTheBarAThirdEach) {
  TWatchdog Dog;
  Server.SetReply([](const THttpTestRequest& R) {
    THttpTestReply A;
    // Added tracks are asked for as such.
    A.Body = R.Target.endsWith("&playing=0") ? Signature + QByteArray(1000, 'a') : QByteArray();
    return A;
  });
  TFormMusicProgress W;
  std::vector<int> Values;
  EXPECT_EQ(Run(W, Values), QDialog::Accepted);
  EXPECT_NE(std::find(Values.begin(), Values.end(), 33), Values.end());
  EXPECT_NE(std::find(Values.begin(), Values.end(), 67), Values.end());
  EXPECT_EQ(Values.back(), 100);
  EXPECT_TRUE(std::is_sorted(Values.begin(), Values.end()));
  EXPECT_EQ(Server.Requests().size(), 3u);
  EXPECT_EQ(QDir(Folder + QStringLiteral("Audio")).entryList(QDir::Files).size(), 3);
  EXPECT_TRUE(QDir(Folder + QStringLiteral("Temp")).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(Errors.isEmpty());
}

// Cancel while the second track is fetched closes the window at once, and nothing of that download
// reaches it afterwards.
TEST_F(MusicProgressWindow, CancelDuringTheSecondClosesAtOnce) {
  TWatchdog Dog;
  std::atomic<int> Seen{0};
  Server.SetReply([&Seen](const THttpTestRequest&) {
    THttpTestReply A;
    A.Body = Signature + QByteArray(100, 'b');
    if (++Seen == 2) A.Action = THttpTestAction::Never;
    return A;
  });
  TFormMusicProgress W;
  QTimer Press;
  Press.setInterval(5);
  QObject::connect(&Press, &QTimer::timeout, [&] {
    if (Server.Requests().size() < 2 || !W.isVisible()) return;
    Press.stop();
    W.ButtonCancel->click();
  });
  Press.start();
  std::vector<int> Values;
  EXPECT_EQ(Run(W, Values), QDialog::Rejected);
  EXPECT_EQ(W.LastDownloadThread, nullptr);
  EXPECT_FALSE(W.ButtonCancel->isEnabled());
  const int Shown = W.ProgressBar->value();
  ASSERT_TRUE(WaitFor([] { return TDownloadTrackThread::RunningCount() == 0; }));
  RunPostedCalls();
  EXPECT_EQ(W.ProgressBar->value(), Shown);
  EXPECT_TRUE(Errors.isEmpty());
  EXPECT_EQ(QDir(Folder + QStringLiteral("Audio")).entryList(QDir::Files), QStringList{"s0.mp3"});
}

// A track the service does not have ends the window with the not-found message and its detail.
TEST_F(MusicProgressWindow, AMissingTrackShowsTheServicesDetail) {
  TWatchdog Dog;
  std::atomic<int> Seen{0};
  Server.SetReply([&Seen](const THttpTestRequest&) {
    THttpTestReply A;
    A.Body = Signature + QByteArray(10, 'c');
    if (++Seen == 2) {
      A.Status = 404;
      A.Body.clear();
      A.Reason = "Not Found:{track is gone}";
    }
    return A;
  });
  TFormMusicProgress W;
  std::vector<int> Values;
  EXPECT_EQ(Run(W, Values), QDialog::Rejected);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_EQ(Errors[0], TxtTimelineMusicFileNotFound + QStringLiteral("\r\n\r\n(track is gone)\r\n\r\n") +
                           TxtTimelineMusicContactSupport);
  EXPECT_EQ(Server.Requests().size(), 2u);
}

// A press on a row only partly shown picks its card and leaves the list where it was.
TEST_F(MusicLibraryWindow, APressOnAPartlyShownRowDoesNotScroll) {
  Open(Library(QStringLiteral("mlw-scroll"), 12));
  ASSERT_EQ(Form->ListBoxTracks->count(), 6);
  QWidget* V = Form->ListBoxTracks->viewport();
  // The last row the list shows in part.
  int Row = -1;
  for (int r = 0; r < Form->ListBoxTracks->count(); ++r) {
    const QRect R = Form->ListBoxTracks->visualRect(Form->ListBoxTracks->model()->index(r, 0));
    if (R.top() < V->height() && R.bottom() >= V->height()) Row = r;
  }
  ASSERT_GE(Row, 0);
  const int Scrolled = Form->ListBoxTracks->verticalScrollBar()->value();
  const TLibraryTrackDrawInfo Card = Form->CurrentTracksDrawInfo[size_t(2 * Row)];
  ASSERT_FALSE(Card.TrackRect.isEmpty());
  const QPoint At(Card.TrackRect.left() + 150, Card.TrackRect.top() + 10);
  for (QEvent::Type T : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent E(T, QPointF(At), QPointF(V->mapToGlobal(At)), Qt::LeftButton,
                  T == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(V, &E);
  }
  QApplication::processEvents();
  EXPECT_EQ(Form->ListBoxTracks->verticalScrollBar()->value(), Scrolled);
  EXPECT_EQ(Form->SelectTracks, TDynArrayOfLibraryTracks{Card.Track});
}

// The error window: the message with the line asking to turn to support; its support button says
// so when no site is set.
TEST(MusicErrorWindow, SupportWithoutASite) {
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("mew-reg")) + QStringLiteral("reg.conf"));
  QString Shown, Told;
  TModalScript Script({[&](QWidget* W) {
                         auto* F = qobject_cast<TFormMusicError*>(W);
                         if (F) Shown = F->LabelMessage->text();
                         if (F) F->SupportButton->click();
                       },
                       TModalScript::Ok()});
  Script.Windows << QStringLiteral("FormMusicError");
  ShowMusicError(nullptr, QStringLiteral("Текст"));
  EXPECT_EQ(Shown, QStringLiteral("Текст\r\n\r\n") + TxtTimelineMusicContactSupport);
  ASSERT_EQ(Script.Texts.size(), 2);
  EXPECT_EQ(Script.Texts[1], TxtClipSupportAddressNotSet);
  TRegistry::SetFileName(QString());
}
