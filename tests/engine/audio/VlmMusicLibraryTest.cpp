// The music library's model: track lines, category files, the axis and text searches, the names on
// the music service, the merges, the track list's encodings and bounds, names that would lead out of
// the library, and the refresh of the user's copy from the program's library.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/audio/VlmMusicLibrary.h"
#include "foundation/Consts.h"
#include "foundation/Utils.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/DateTimeUtils.h"
#include "platform/base/Registry.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace {

// Eleven quoted fields joined by commas.
QString Line(const QStringList& Fields) { return QLatin1Char('"') + Fields.join(QStringLiteral("\",\"")) + QLatin1Char('"'); }

QStringList Fields(const QString& File, const QString& Categories = QString(), const QString& Cover = QString()) {
  return {File, QStringLiteral("Автор"), QStringLiteral("Название"), QStringLiteral("1000"), QStringLiteral("слово"),
          Categories, Cover, QStringLiteral("0"), QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("False")};
}

// The bytes of a track list in UTF-16 LE with its mark, CR LF after every line.
QByteArray Utf16Lines(const QStringList& Lines) {
  QByteArray B("\xFF\xFE", 2);
  for (const QString& L : Lines) {
    const QString S = L + QStringLiteral("\r\n");
    B.append(reinterpret_cast<const char*>(S.utf16()), S.size() * 2);
  }
  return B;
}

// A library folder made at test time: the genre and mood axes and the given track lines.
QString LibraryFolder(const QString& Name, const QStringList& Lines) {
  const QString F = MakeTestDir(Name);
  WriteTestFile(F + QStringLiteral("Genres.dat"),
                "[russian]\nnone=Без жанра\nRock=Рок & Ролл\nrockabilly=Рокабилли\npop=Поп\n");
  WriteTestFile(F + QStringLiteral("Moods.dat"), "[russian]\nnone=Без\ncalm=Спокойная\nhappy=Радостная\n");
  WriteTestFile(F + QStringLiteral("Ratings.dat"), "[russian]\n0=Без оценки\n5=Пятёрка\n");
  WriteTestFile(F + QStringLiteral("Tracks.dat"), Utf16Lines(Lines));
  QDir().mkpath(F + QStringLiteral("Audio"));
  QDir().mkpath(F + QStringLiteral("Cover"));
  return F;
}

QStringList FileNames(const TDynArrayOfLibraryTracks& Tracks) {
  QStringList Names;
  for (const TLibraryTrack* T : Tracks) Names << T->FileName;
  return Names;
}

QStringList FileNames(const TVlmMusicLibrary& L) {
  QStringList Names;
  for (int32_t i = 0; i < L.Count(); ++i) Names << L.GetTrack(i)->FileName;
  return Names;
}

}  // namespace

TEST(MusicLibraryTrack, LinesParseAsTheTableSays) {
  struct Case {
    const char* Name;
    QString Text;
    bool Empty;       // cleared
    QString File;
    int64_t Duration;
    int Rating;
    bool FromSite, Favorite, User;
  };
  const QString Ten = QStringLiteral("\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"");
  const Case Cases[] = {
      {"a name and ten empty fields", QStringLiteral("\"a.mp3\",") + Ten, false, QStringLiteral("a.mp3"), 0, 0, true, false, false},
      {"ten quoted fields", Line(Fields(QStringLiteral("a.mp3")).mid(0, 10)), true, QString(), 0, 0, true, false, false},
      {"no quotes around", Fields(QStringLiteral("a.mp3")).join(QStringLiteral("\",\"")), true, QString(), 0, 0, true, false, false},
      {"empty text", QString(), true, QString(), 0, 0, true, false, false},
      {"a lone quote", QStringLiteral("\""), true, QString(), 0, 0, true, false, false},
      {"a length that is no number", Line({"b.mp3", "", "", "12s", "", "", "", "1", "true", "TRUE", "FaLsE"}), false,
       QStringLiteral("b.mp3"), 0, 1, true, true, false},
      {"a rating of 300 in 8 bits", Line({"c.mp3", "", "", "5000", "", "", "", "300", "0", "2", "-1"}), false,
       QStringLiteral("c.mp3"), 5000, 44, false, true, true},
      {"Booleans that do not convert", Line({"d.mp3", "", "", "7", "", "", "", "x", "yes", "no", ""}), false,
       QStringLiteral("d.mp3"), 7, 0, true, false, false},
      {"fields past the eleventh", Line(Fields(QStringLiteral("e.mp3")) + QStringList{"extra", "more"}), false,
       QStringLiteral("e.mp3"), 1000, 0, true, false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLibraryTrack T;
    T.Author = QStringLiteral("was here");
    T.LoadFromString(C.Text);
    EXPECT_EQ(T.FileName, C.File);
    EXPECT_EQ(T.Duration, C.Duration);
    EXPECT_EQ(T.Rating, C.Rating);
    EXPECT_EQ(T.IsFromSite, C.FromSite);
    EXPECT_EQ(T.IsFavorites, C.Favorite);
    EXPECT_EQ(T.IsUserTrack, C.User);
    EXPECT_EQ(T.IsEmpty(), C.Empty);
    if (C.Empty) {
      EXPECT_TRUE(T.Author.isEmpty());
    }
  }
  // A line reads back as it was written.
  TLibraryTrack T;
  T.LoadFromString(Line(Fields(QStringLiteral("f.mp3"), QStringLiteral("genre=pop;mood=calm"), QStringLiteral("f.png"))));
  TLibraryTrack Copy;
  Copy.Assign(&T);
  EXPECT_EQ(Copy.SaveToString(), T.SaveToString());
  EXPECT_EQ(T.SaveToString(), Line(Fields(QStringLiteral("f.mp3"), QStringLiteral("genre=pop;mood=calm"), QStringLiteral("f.png"))));
  EXPECT_EQ(T.Genre, QStringLiteral("pop"));
}

TEST(MusicLibraryTrack, CategoryValuesTitlesAndServiceNames) {
  TLibraryTrack T;
  T.Categories = QStringLiteral("genre=rock;mood=calm;genre=pop;genres=x");
  // An item "begins with" the axis name: so a longer axis name counts as well.
  EXPECT_EQ(T.GetCategoryValues(QStringLiteral("genre")), (QStringList{"rock", "pop", "=x"}));
  T.SetCategoryValues(QStringLiteral("mood"), {QStringLiteral("happy"), QStringLiteral("epic")});
  EXPECT_EQ(T.Categories, QStringLiteral("genre=rock;genre=pop;genres=x;mood=happy;mood=epic"));
  TLibraryTrack Empty;
  Empty.SetCategoryValue(QStringLiteral("tempo"), QStringLiteral("fast"));
  EXPECT_EQ(Empty.Categories, QStringLiteral("tempo=fast"));

  struct Case {
    QString File, Author, Title, Hashed, Shown;
  };
  const auto Md5 = [](const QByteArray& B) { return QString::fromLatin1(QCryptographicHash::hash(B, QCryptographicHash::Md5).toHex()); };
  const Case Cases[] = {
      {"song.mp3", "Band", "Song", Md5("song.mp3||Band||Song") + ".mp3", "Band - Song"},
      // Every unit above 127 is a "?" (the Cyrillic letters too).
      {"песня.mp3", "Автор", "Песня", Md5("?????.mp3||?????||?????") + ".mp3", "Автор - Песня"},
      {"noext", "", "Title", Md5("noext||||Title"), "Title"},
      {"a.b.flac", "Only", "", Md5("a.b.flac||Only||") + ".flac", "a.b.flac"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.File.toStdString());
    TLibraryTrack H;
    H.FileName = C.File;
    H.Author = C.Author;
    H.Title = C.Title;
    EXPECT_EQ(H.GetHashFileName(), C.Hashed);
    EXPECT_EQ(H.GetTitleStr(), C.Shown);
  }
}

TEST(MusicLibraryCategory, FilesSectionsAndLookUps) {
  const QString F = MakeTestDir(QStringLiteral("music-axis"));
  WriteTestFile(F + QStringLiteral("Moods.dat"),
                "[english]\n[russian]\nCALM=Спокойная\nÄrger=Злость\nempty=\nhappy=Радостная\n");
  TLibraryCategory Axis(QStringLiteral("mood"));
  // A section without keys falls back on "russian"; keys lower-cased in A to Z only.
  Axis.LoadFromFile(F + QStringLiteral("Moods.dat"), QStringLiteral("english"));
  EXPECT_EQ(Axis.Values(), (QStringList{"calm", "Ärger", "empty", "happy"}));
  EXPECT_EQ(Axis.GUIValues(), (QStringList{"Спокойная", "Злость", "", "Радостная"}));
  EXPECT_EQ(Axis.IndexOf(QStringLiteral("CaLm")), 0);
  EXPECT_EQ(Axis.IndexOf(QString()), -1);
  EXPECT_EQ(Axis.GetGUIValue(QStringLiteral("HAPPY")), QStringLiteral("Радостная"));
  EXPECT_TRUE(Axis.GetGUIValue(7).isEmpty());
  EXPECT_TRUE(Axis.GetValue(-1).isEmpty());
  EXPECT_EQ(Axis.SearchValues(QStringLiteral("СПОК")), QStringList{"calm"});
  EXPECT_EQ(Axis.SearchValues(QStringLiteral("ая")), (QStringList{"calm", "happy"}));
  QStringList Items{QStringLiteral("x")};
  Axis.FillToItems(&Items);
  EXPECT_EQ(Items.size(), 5);
  // A missing or broken file leaves the axis empty.
  Axis.LoadFromFile(F + QStringLiteral("none.dat"), QStringLiteral("russian"));
  EXPECT_EQ(Axis.Count(), 0);
  WriteTestFile(F + QStringLiteral("Broken.dat"), QByteArray("\x00\x01[rus\nno section", 18));
  Axis.LoadFromFile(F + QStringLiteral("Broken.dat"), QStringLiteral("russian"));
  EXPECT_EQ(Axis.Count(), 0);
}

TEST(MusicLibrary, AxisAndTextSearches) {
  const QString F = LibraryFolder(
      QStringLiteral("music-search"),
      {Line({"1.mp3", "Ансамбль", "Вечер", "1", "тишина", "genre=rock;mood=calm", "", "5", "True", "False", "False"}),
       Line({"2.mp3", "Band", "Day", "1", "", "genre=rockabilly", "", "0", "True", "True", "False"}),
       Line({"3.mp3", "", "ЯРКИЙ ДЕНЬ", "1", "", "genre=pop;genre=rock", "", "0", "True", "False", "True"}),
       Line({"4.mp3", "", "Ночь", "1", "", "Genre=rock;rating=5", "", "5", "True", "True", "True"})});
  TVlmMusicLibrary L;
  L.LoadFromFolder(F, QStringLiteral("russian"), false);
  ASSERT_EQ(L.Count(), 4);
  // The display name of the first genre with "&" doubled; a value off the axis gives none.
  EXPECT_EQ(L.GetTrack(0)->Genre, QStringLiteral("Рок && Ролл"));
  EXPECT_EQ(L.GetTrack(2)->Genre, QStringLiteral("Поп"));
  EXPECT_TRUE(L.GetTrack(3)->Genre.isEmpty());

  struct AxisCase {
    TLibraryCategory* Axis;
    QString Value;
    QStringList Found;
  };
  const AxisCase Axes[] = {
      // A case-sensitive substring: a value finds the longer ones that begin with it.
      {&L.CategoryGenres(), "rock", {"1.mp3", "2.mp3", "3.mp3"}},
      {&L.CategoryGenres(), "rockabilly", {"2.mp3"}},
      {&L.CategoryGenres(), "Rock", {}},
      {&L.CategoryMoods(), "calm", {"1.mp3"}},
      {nullptr, "rock", {"1.mp3", "2.mp3", "3.mp3", "4.mp3"}},
      {&L.CategoryGenres(), "", {"1.mp3", "2.mp3", "3.mp3", "4.mp3"}},
  };
  for (const AxisCase& C : Axes) {
    SCOPED_TRACE(C.Value.toStdString());
    EXPECT_EQ(FileNames(L.SearchTracks(C.Axis, C.Value)), C.Found);
  }
  struct TextCase {
    QString Text;
    QStringList Found;
  };
  const TextCase Texts[] = {
      {"вечер", {"1.mp3"}},              // the title, lower-cased
      {"ансамбль", {"1.mp3"}},           // the author
      {"ТИШИНА", {"1.mp3"}},             // the keywords
      {"день", {"3.mp3"}},               // full Unicode lower-casing of the title
      {"ролл", {"1.mp3", "2.mp3", "3.mp3"}},  // the genre's display name in another case ("rock" prefix)
      {"радостная", {}},                  // an axis value no track holds
      {"пятёрка", {}},                    // never the rating axis
      {"day", {"2.mp3"}},
  };
  for (const TextCase& C : Texts) {
    SCOPED_TRACE(C.Text.toStdString());
    EXPECT_EQ(FileNames(L.SearchTracks(C.Text)), C.Found);
  }
  EXPECT_EQ(FileNames(L.SearchFavoritesTracks()), (QStringList{"2.mp3", "4.mp3"}));
  EXPECT_EQ(FileNames(L.SearchUserTracks()), (QStringList{"3.mp3", "4.mp3"}));
  EXPECT_EQ(FileNames(L.SearchUserRating(QStringLiteral("5"))), (QStringList{"1.mp3", "4.mp3"}));
  EXPECT_EQ(FileNames(L.SearchUserRating(QStringLiteral("x"))), (QStringList{"2.mp3", "3.mp3"}));
}

TEST(MusicLibrary, ListOperationsAndMerges) {
  TVlmMusicLibrary L;
  for (const char* Name : {"a.mp3", "b.mp3", "a.mp3"}) {
    auto T = std::make_unique<TLibraryTrack>();
    T->FileName = QLatin1String(Name);
    L.AddTrack(std::move(T));
  }
  EXPECT_EQ(L.AddTrack(nullptr), -1);
  TLibraryTrack Favourite, Other, Own;
  Favourite.FileName = QStringLiteral("a.mp3");
  Other.FileName = QStringLiteral("gone.mp3");
  Own.FileName = QStringLiteral("own.mp3");
  Own.Author = QStringLiteral("Я");
  Own.Title = QStringLiteral("Своё");
  Own.Duration = 4321;
  Own.Categories = QStringLiteral("genre=pop");
  Own.Rating = 3;
  Own.IsFavorites = true;
  // The first of a file name becomes the favourite; a vanished one is lost.
  L.SetFavoritesTracks({&Favourite, &Other});
  EXPECT_TRUE(L.GetTrack(0)->IsFavorites);
  EXPECT_FALSE(L.GetTrack(2)->IsFavorites);
  L.SetUserTracks({&Own});
  ASSERT_EQ(L.Count(), 4);
  const TLibraryTrack* Added = L.GetTrack(3);
  EXPECT_EQ(Added->SaveToString(), Line({"own.mp3", "Я", "Своё", "4321", "", "", "", "0", "False", "False", "True"}));
  EXPECT_EQ(L.SearchTracks(QStringLiteral("своё")).size(), 1u);  // its search texts are kept
  EXPECT_TRUE(L.MoveTrack(3, 0));
  EXPECT_FALSE(L.MoveTrack(1, 1));
  EXPECT_FALSE(L.MoveTrack(0, 9));
  EXPECT_EQ(FileNames(L), (QStringList{"own.mp3", "a.mp3", "b.mp3", "a.mp3"}));
  EXPECT_TRUE(L.DelTrack(L.GetTrack(2)));
  EXPECT_FALSE(L.DelTrack(&Own));
  EXPECT_FALSE(L.DelTrack(7));
  EXPECT_EQ(L.Count(), 3);
  L.GetTrack(1)->Cover = QStringLiteral("cover.png");
  EXPECT_EQ(L.CheckCoverFileName(QStringLiteral("/x/COVER.PNG")), 1);
  EXPECT_EQ(L.CheckCoverFileName(QStringLiteral("none.png")), -1);
}

// The list's encodings: UTF-16 of either byte order or UTF-8 by their marks, 8-bit text as UTF-8
// when it is valid and Windows-1251 otherwise; lines ended by CR LF, LF or CR.
TEST(MusicLibrary, TrackListEncodingsAndItsWriting) {
  const QString A = Line(Fields(QStringLiteral("один.mp3")));
  const QString B = Line(Fields(QStringLiteral("два.mp3")));
  QByteArray Be("\xFE\xFF", 2);
  for (const QString& L : {A, B})
    for (const QChar C : L + QStringLiteral("\n")) Be.append(char(C.unicode() >> 8)).append(char(C.unicode() & 0xFF));
  struct Case {
    const char* Name;
    QByteArray Bytes;
  };
  const Case Cases[] = {
      {"UTF-16 LE", Utf16Lines({A, B})},
      {"UTF-16 BE", Be},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + A.toUtf8() + "\r\n" + B.toUtf8()},
      {"UTF-8 without mark", A.toUtf8() + "\r" + B.toUtf8() + "\r\n"},
      {"Windows-1251", StringToAnsiCodePage(A + QStringLiteral("\n") + B + QStringLiteral("\n"), 1251)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString F = LibraryFolder(QStringLiteral("music-enc"), {});
    ASSERT_TRUE(WriteTestFile(F + QStringLiteral("Tracks.dat"), C.Bytes));
    TVlmMusicLibrary L;
    L.LoadFromFolder(F, QStringLiteral("russian"), false);
    EXPECT_EQ(FileNames(L), (QStringList{"один.mp3", "два.mp3"}));
    ASSERT_EQ(L.Count(), 2);
    EXPECT_EQ(L.GetTrack(0)->Author, QStringLiteral("Автор"));
  }
  // Written: UTF-16 LE with its mark, CR LF after every line, the last one too.
  const QString F = LibraryFolder(QStringLiteral("music-write"), {A, B});
  TVlmMusicLibrary L;
  L.LoadFromFolder(F, QString(), false);
  QFile::remove(F + QStringLiteral("Tracks.dat"));
  ASSERT_TRUE(L.SaveToFolder(F));
  EXPECT_EQ(ReadTestFile(F + QStringLiteral("Tracks.dat")), Utf16Lines({A, B}));
  // With EditorMode a track whose audio file is missing is dropped.
  ASSERT_TRUE(WriteTestFile(F + QStringLiteral("Audio/два.mp3"), "x"));
  L.LoadFromFolder(F, QString(), true);
  EXPECT_EQ(FileNames(L), QStringList{"два.mp3"});
  // A missing folder: an empty library, and nothing is written into a folder that is not there.
  L.LoadFromFolder(F + QStringLiteral("none/"), QString(), false);
  EXPECT_EQ(L.Count(), 0);
  EXPECT_FALSE(L.SaveToFolder(F + QStringLiteral("none/")));
  EXPECT_FALSE(QFileInfo::exists(F + QStringLiteral("none")));
}

// A line longer than 64 KiB ends the list there; the lines before it stay.
TEST(MusicLibrary, AnOverlongLineEndsTheList) {
  const QString Long = Line(Fields(QStringLiteral("long.mp3"), QString(40000, QLatin1Char('x'))));
  const QString F = LibraryFolder(QStringLiteral("music-long"),
                                  {Line(Fields(QStringLiteral("1.mp3"))), Long, Line(Fields(QStringLiteral("3.mp3")))});
  TVlmMusicLibrary L;
  L.LoadFromFolder(F, QStringLiteral("russian"), false);
  EXPECT_EQ(FileNames(L), QStringList{"1.mp3"});
  // Just under the bound the line is a track like any other.
  const QString Fits = Line(Fields(QStringLiteral("fits.mp3"), QString(30000, QLatin1Char('x'))));
  WriteTestFile(F + QStringLiteral("Tracks.dat"), Utf16Lines({Fits, Line(Fields(QStringLiteral("3.mp3")))}));
  L.LoadFromFolder(F, QStringLiteral("russian"), false);
  EXPECT_EQ(FileNames(L), (QStringList{"fits.mp3", "3.mp3"}));
}

// A file or cover name that is not one plain file name of its folder drops its track, so nothing
// outside the library is read, written or deleted through it.
TEST(MusicLibrary, NamesThatLeadOutOfTheLibraryDropTheirTrack) {
  const QString Outside = MakeTestDir(QStringLiteral("music-outside"));
  ASSERT_TRUE(WriteTestFile(Outside + QStringLiteral("victim.mp3"), "keep"));
  const QStringList Files{"../victim.mp3", "sub/x.mp3", "sub\\x.mp3", "/abs.mp3", "..", ".", "link.mp3", "inside.mp3", "ok.mp3"};
  QStringList Lines;
  for (const QString& N : Files) Lines << Line(Fields(N));
  for (const QString Cover : {"../c.png", "/c.png", "a/c.png", "coverlink.png", "good.png"})
    Lines << Line(Fields(QStringLiteral("with-") + QFileInfo(Cover).fileName() + QStringLiteral(".mp3"), QString(), Cover));
  const QString F = LibraryFolder(QStringLiteral("music-unsafe"), Lines);
  ASSERT_TRUE(QFile::link(Outside + QStringLiteral("victim.mp3"), F + QStringLiteral("Audio/link.mp3")));
  ASSERT_TRUE(QFile::link(Outside + QStringLiteral("victim.mp3"), F + QStringLiteral("Cover/coverlink.png")));
  ASSERT_TRUE(WriteTestFile(F + QStringLiteral("Audio/real.mp3"), "r"));
  ASSERT_TRUE(QFile::link(F + QStringLiteral("Audio/real.mp3"), F + QStringLiteral("Audio/inside.mp3")));
  TVlmMusicLibrary L;
  L.LoadFromFolder(F, QStringLiteral("russian"), false);
  EXPECT_EQ(FileNames(L), (QStringList{"inside.mp3", "ok.mp3", "with-good.png.mp3"}));
  // Writing the list back keeps only those, and the file outside is as it was.
  ASSERT_TRUE(L.SaveToFolder(F));
  L.LoadFromFolder(F, QStringLiteral("russian"), false);
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(ReadTestFile(Outside + QStringLiteral("victim.mp3")), QByteArray("keep"));
}

// A folder that refuses the write keeps the old list whole.
TEST(MusicLibrary, AFailedSaveKeepsTheOldList) {
  const QString Old = Line(Fields(QStringLiteral("old.mp3")));
  const QString F = LibraryFolder(QStringLiteral("music-refuse"), {Old});
  TVlmMusicLibrary L;
  for (int i = 0; i < 200; ++i) {
    auto T = std::make_unique<TLibraryTrack>();
    T->FileName = QStringLiteral("new%1.mp3").arg(i);
    L.AddTrack(std::move(T));
  }
  const int Saved = RunWithFileSizeLimit(4096, [&] { return L.SaveToFolder(F) ? 1 : 0; });
  EXPECT_EQ(Saved, 0);
  EXPECT_EQ(ReadTestFile(F + QStringLiteral("Tracks.dat")), Utf16Lines({Old}));
  EXPECT_EQ(QDir(F).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
}

namespace {

// A program library and a user folder made at test time, with the program's settings of their own.
class MusicLibraryRefresh : public ::testing::Test {
protected:
  void SetUp() override {
    TRegistry::SetFileName(MakeTestDir(QStringLiteral("music-reg")) + QStringLiteral("reg.conf"));
    MusicLibraryAppID = QStringLiteral("NONE_ID");
    Program = LibraryFolder(QStringLiteral("music-program"),
                            {Line(Fields(QStringLiteral("p1.mp3"))), Line(Fields(QStringLiteral("p2.mp3")))});
    WriteTestFile(Program + QStringLiteral("Audio/p1.mp3"), "one");
    WriteTestFile(Program + QStringLiteral("Cover/p1.png"), "cover");
    User = MakeTestDir(QStringLiteral("music-user")) + QStringLiteral("Audio/MusicLibrary/");
    Params.AppID = QStringLiteral("TESSAR");
    Params.SrcPath = Program;
    Params.DstAppDataPath = User;
    Params.Language = QStringLiteral("russian");
  }
  void TearDown() override { TRegistry::SetFileName(QString()); }
  // The program's list is replaced and dated later than the stored copy time.
  void UpdateProgram(const QStringList& Lines) {
    const QString File = Program + QStringLiteral("Tracks.dat");
    WriteTestFile(File, Utf16Lines(Lines));
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    TRegistry Reg;
    ASSERT_TRUE(OpenProgramRegKey(&Reg));
    const QDateTime Stored = DateTimeToQDateTime(Reg.ReadDateTime(QStringLiteral("LastUpdateTrackBase"), 0));
    ASSERT_TRUE(F.setFileTime(Stored.addSecs(60), QFileDevice::FileModificationTime));
  }
  TDynArrayOfLibraryTracks Load(TVlmMusicLibrary& L) {
    L.LoadFromFolder(User, QStringLiteral("russian"), false);
    TDynArrayOfLibraryTracks All;
    for (int32_t i = 0; i < L.Count(); ++i) All.push_back(L.GetTrack(i));
    return All;
  }
  // The user marks p1 a favourite and adds a track of their own.
  void UserChanges() {
    TVlmMusicLibrary L;
    Load(L);
    ASSERT_GE(L.Count(), 1);
    L.GetTrack(0)->IsFavorites = true;
    auto Own = std::make_unique<TLibraryTrack>();
    Own->FileName = QStringLiteral("own.mp3");
    Own->Title = QStringLiteral("Своё");
    Own->IsFromSite = false;
    Own->IsUserTrack = true;
    Own->IsFavorites = true;
    L.AddTrack(std::move(Own));
    ASSERT_TRUE(L.SaveToFolder(User));
    WriteTestFile(User + QStringLiteral("Audio/own.mp3"), "mine");
  }
  QString Program, User;
  TFormMusicLibraryParams Params;
};

}  // namespace

TEST_F(MusicLibraryRefresh, FirstStartCopiesASecondCopiesNothing) {
  UpdateLocalMusicLibrary(Params);
  EXPECT_EQ(MusicLibraryAppID, QStringLiteral("TESSAR"));
  EXPECT_EQ(ReadTestFile(User + QStringLiteral("Tracks.dat")), ReadTestFile(Program + QStringLiteral("Tracks.dat")));
  EXPECT_EQ(ReadTestFile(User + QStringLiteral("Audio/p1.mp3")), QByteArray("one"));
  EXPECT_EQ(ReadTestFile(User + QStringLiteral("Cover/p1.png")), QByteArray("cover"));
  EXPECT_EQ(ReadTestFile(User + QStringLiteral("Genres.dat")), ReadTestFile(Program + QStringLiteral("Genres.dat")));
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  EXPECT_EQ(Reg.ReadDateTime(QStringLiteral("LastUpdateTrackBase"), 0),
            QDateTimeToDateTime(QFileInfo(Program + QStringLiteral("Tracks.dat")).lastModified()));
  // Unchanged, the program's library copies nothing: the user's list stays as the user left it.
  UserChanges();
  const QByteArray Mine = ReadTestFile(User + QStringLiteral("Tracks.dat"));
  WriteTestFile(Program + QStringLiteral("Audio/p1.mp3"), "changed");
  UpdateLocalMusicLibrary(Params);
  EXPECT_EQ(ReadTestFile(User + QStringLiteral("Tracks.dat")), Mine);
  EXPECT_EQ(ReadTestFile(User + QStringLiteral("Audio/p1.mp3")), QByteArray("one"));
}

TEST_F(MusicLibraryRefresh, AnUpdatedListKeepsFavouritesAndOwnTracks) {
  UpdateLocalMusicLibrary(Params);
  UserChanges();
  // The new list drops p2 and adds p3; p1 stays.
  UpdateProgram({Line(Fields(QStringLiteral("p3.mp3"))), Line(Fields(QStringLiteral("p1.mp3")))});
  UpdateLocalMusicLibrary(Params);
  TVlmMusicLibrary L;
  const TDynArrayOfLibraryTracks All = Load(L);
  EXPECT_EQ(FileNames(All), (QStringList{"p3.mp3", "p1.mp3", "own.mp3"}));
  EXPECT_EQ(FileNames(L.SearchFavoritesTracks()), (QStringList{"p1.mp3", "own.mp3"}));
  EXPECT_EQ(FileNames(L.SearchUserTracks()), QStringList{"own.mp3"});
  EXPECT_EQ(ReadTestFile(User + QStringLiteral("Audio/own.mp3")), QByteArray("mine"));
  // A favourite whose file the new list no longer has is lost.
  UpdateProgram({Line(Fields(QStringLiteral("p3.mp3")))});
  UpdateLocalMusicLibrary(Params);
  Load(L);
  EXPECT_EQ(FileNames(L.SearchFavoritesTracks()), QStringList{"own.mp3"});
}

// A program library without "Cover/": the refresh ends with an error to the caller and stores no
// time, but the user's favourites and own tracks are still there.
TEST_F(MusicLibraryRefresh, AMissingCoverFolderKeepsTheUsersTracks) {
  UpdateLocalMusicLibrary(Params);
  UserChanges();
  ASSERT_TRUE(QDir(Program + QStringLiteral("Cover")).removeRecursively());
  UpdateProgram({Line(Fields(QStringLiteral("p1.mp3"))), Line(Fields(QStringLiteral("p4.mp3")))});
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  const TDateTime Before = Reg.ReadDateTime(QStringLiteral("LastUpdateTrackBase"), 0);
  MusicLibraryAppID = QStringLiteral("NONE_ID");
  EXPECT_THROW(UpdateLocalMusicLibrary(Params), EInOutError);
  EXPECT_EQ(Reg.ReadDateTime(QStringLiteral("LastUpdateTrackBase"), 0), Before);
  EXPECT_EQ(MusicLibraryAppID, QStringLiteral("NONE_ID"));
  TVlmMusicLibrary L;
  Load(L);
  EXPECT_EQ(FileNames(L.SearchFavoritesTracks()), (QStringList{"p1.mp3", "own.mp3"}));
  EXPECT_EQ(FileNames(L.SearchUserTracks()), QStringList{"own.mp3"});
  // A program folder that is not there has no newer list: nothing changes.
  Params.SrcPath = Program + QStringLiteral("none/");
  const QByteArray Mine = ReadTestFile(User + QStringLiteral("Tracks.dat"));
  UpdateLocalMusicLibrary(Params);
  EXPECT_EQ(ReadTestFile(User + QStringLiteral("Tracks.dat")), Mine);
  // Without a list of the user's the copy is due, and a missing program folder is an error.
  Params.DstAppDataPath = MakeTestDir(QStringLiteral("music-user2"));
  EXPECT_THROW(UpdateLocalMusicLibrary(Params), EInOutError);
  EXPECT_FALSE(QFileInfo::exists(Params.DstAppDataPath + QStringLiteral("Tracks.dat")));
}

// The category list's counts, made in one pass, are those of the axis searches, also for items the
// fast comparison cannot read (a longer or unknown axis name, an item holding a second "=").
TEST(MusicLibrary, CountsMatchTheSearches) {
  const QString F = LibraryFolder(
      QStringLiteral("music-count"),
      {Line(Fields("1.mp3", "genre=rock;mood=calm")), Line(Fields("2.mp3", "genre=rockabilly;genre=pop")),
       Line(Fields("3.mp3", "subgenre=rock")), Line(Fields("4.mp3", "genre=pop=rock;mood=happy")),
       Line(Fields("5.mp3", "Genre=rock")), Line(Fields("6.mp3", "")), Line(Fields("7.mp3", "mood=calmer;genre=none"))});
  TVlmMusicLibrary L;
  L.LoadFromFolder(F, QStringLiteral("russian"), false);
  ASSERT_EQ(L.Count(), 7);
  for (TLibraryCategory* Axis : {&L.CategoryGenres(), &L.CategoryMoods()}) {
    const std::vector<int32_t> Counts = L.CountTracks(*Axis);
    ASSERT_EQ(int32_t(Counts.size()), Axis->Count());
    for (int32_t i = 0; i < Axis->Count(); ++i) {
      SCOPED_TRACE((Axis->Tag() + QLatin1Char('=') + Axis->GetValue(i)).toStdString());
      EXPECT_EQ(size_t(Counts[size_t(i)]), L.SearchTracks(Axis, Axis->GetValue(i)).size());
    }
  }
  EXPECT_EQ(L.CountTracks(L.CategoryGenres())[1], 3);  // rock: 1, 2 (rockabilly) and 3 (subgenre)
}
