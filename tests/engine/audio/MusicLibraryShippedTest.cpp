// The shipped music library: its writer gives the same bytes every run and stays small, and the
// library the build wrote loads whole: synthesised tracks of their files' own lengths, tracks only
// the service has, covers that read (one track without), the unlisted first values, one new track
// and one new category.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>

#include "engine/audio/MusicLibraryWriter.h"
#include "engine/audio/VlmMusicLibrary.h"
#include "engine/content/ActionsCheckNew.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/media/FFDecoder.h"
#include "support/TestSupport.h"

namespace {

// Maps every file read below Folder to its bytes, keyed by its path with the folder cut off, so
// the maps of two folders can be compared key by key. QMap keeps its keys sorted, so the order the
// iterator visits files in doesn't matter. A file that can't be opened is left out and shows up as
// a missing key.
QMap<QString, QByteArray> LibraryContents(const QString& Folder) {
  QMap<QString, QByteArray> Files;
  QDirIterator It(Folder, QDir::Files, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString F = It.next();
    QFile In(F);
    if (In.open(QIODevice::ReadOnly)) Files.insert(F.mid(Folder.size()), In.readAll());
  }
  return Files;
}

// A table of the writer's form: two synthesised tracks (one without cover) and one of the service.
const char* const WriterTable = R"({
  "version": "21.1",
  "axes": {"genre": [["none", "Без жанра"], ["ambient", "Эмбиент"]], "time": [["short", "Короткие"]]},
  "tracks": [
    {"file": "a.mp3", "title": "Первый", "cover": "a.png", "categories": {"genre": ["ambient"]},
     "colours": ["#102030", "#405060"], "synth": {"seconds": 3, "bpm": 120, "root": 48, "chords": [0, 5], "pad": true, "arp": true, "bass": true, "perc": true, "seed": 3}},
    {"file": "b.mp3", "title": "Второй", "cover": "", "categories": {"genre": ["ambient"]},
     "synth": {"seconds": 2, "bpm": 90, "root": 50, "minor": true, "pad": true, "seed": 5}},
    {"file": "c.mp3", "title": "Третий", "cover": "c.png", "colours": ["#000000", "#FFFFFF"], "service": {"seconds": 70}}
  ],
  "new_tracks": ["a.mp3"], "new_categories": ["ambient"]
})";

}  // namespace

TEST(MusicLibraryShipped, TheWriterGivesTheSameBytesEveryRun) {
  // Two separate output folders, so the second run can't pick up anything the first one left.
  const QString A = MakeTestDir(QStringLiteral("music-a")), B = MakeTestDir(QStringLiteral("music-b"));
  const QString Table = MakeTestDir(QStringLiteral("music-table")) + QStringLiteral("table.json");
  ASSERT_TRUE(WriteTestFile(Table, WriterTable));
  QString Error;
  ASSERT_TRUE(WriteMusicLibrary(Table, A, &Error)) << Error.toStdString();
  ASSERT_TRUE(WriteMusicLibrary(Table, B, &Error)) << Error.toStdString();
  const auto First = LibraryContents(A), Second = LibraryContents(B);
  EXPECT_EQ(First.size(), 14);  // 2 tracks, 2 covers, 7 category files, 2 new lists, the list
  // The key lists are compared before the bytes: the loop walks First alone and would miss a file
  // only Second has, and value() gives an empty array for a missing key, which would equal an
  // empty file.
  EXPECT_EQ(First.keys(), Second.keys());
  qint64 Total = 0;
  for (auto It = First.cbegin(); It != First.cend(); ++It) {
    EXPECT_EQ(It.value(), Second.value(It.key())) << It.key().toStdString();
    Total += It.value().size();
  }
  EXPECT_LT(Total, 100 * 1024);
  TVlmMusicLibrary L;
  L.LoadFromFolder(B, QStringLiteral("russian"), false);
  ASSERT_EQ(L.Count(), 3);
  // Tracks keep the table's order, so 1 is b.mp3. The table gives it no time value; "short" is
  // derived from its 2 seconds, as "long" is from the 70 of c.mp3.
  EXPECT_EQ(L.GetTrack(1)->GetCategoryValues(QStringLiteral("time")), QStringList{"short"});
  // Milliseconds: the service track has no audio file to measure, so its length comes from the
  // table, 70 s x 1000.
  EXPECT_EQ(L.GetTrack(2)->Duration, 70000);
  EXPECT_EQ(L.GetTrack(2)->GetCategoryValues(QStringLiteral("time")), QStringList{"long"});
  EXPECT_FALSE(WriteMusicLibrary(A + QStringLiteral("none.json"), A, &Error));
  EXPECT_FALSE(Error.isEmpty());
}

TEST(MusicLibraryShipped, TheBuiltLibraryLoadsWhole) {
  // The registry file name is process-wide, so it is redirected before the library and the lists
  // of new items are created.
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("music-shipped-reg")) + QStringLiteral("reg.conf"));
  const QString Folder = AppPath + QStringLiteral("Audio/MusicLibrary/");
  TVlmMusicLibrary L;
  L.LoadFromFolder(Folder, QStringLiteral("russian"), false);
  ASSERT_GE(L.Count(), 9);
  qint64 Bytes = 0;
  for (const QByteArray& B : LibraryContents(Folder)) Bytes += B.size();
  EXPECT_LT(Bytes, 2 * 1024 * 1024);
  int Installed = 0, Served = 0, WithoutCover = 0;
  for (int32_t i = 0; i < L.Count(); ++i) {
    const TLibraryTrack* T = L.GetTrack(i);
    SCOPED_TRACE(T->FileName.toStdString());
    EXPECT_FALSE(T->Title.isEmpty());
    EXPECT_FALSE(T->Genre.isEmpty());
    EXPECT_EQ(T->GetCategoryValues(QStringLiteral("time")).size(), 1);
    const QString Audio = Folder + QStringLiteral("Audio/") + T->FileName;
    // Whether the audio file exists decides the kind of track. Length could not: the two ranges
    // checked below overlap between 40000 and 40500 ms.
    if (QFileInfo::exists(Audio)) {
      ++Installed;
      TFFDecoder D;
      ASSERT_TRUE(D.LoadFile(Audio)) << D.LastErrMsg().toStdString();
      EXPECT_EQ(D.AudioStreamCount(), 1);
      // The decoder's duration is divided by 1000 to reach the library's milliseconds, and the
      // match is exact, with no tolerance.
      EXPECT_EQ(T->Duration, D.FileStreamInfo().Duration / 1000);
      EXPECT_GE(T->Duration, 20000);
      EXPECT_LE(T->Duration, 40500);
    } else {
      ++Served;
      EXPECT_GT(T->Duration, 40000);
    }
    if (T->Cover.isEmpty()) {
      ++WithoutCover;
    } else {
      const QImage Cover(Folder + QStringLiteral("Cover/") + T->Cover);
      // An image that is missing or can't be read has size 0x0, so this check covers loading as
      // well.
      EXPECT_EQ(Cover.size(), QSize(98, 98));
    }
  }
  // Each track raises either Installed or Served, so 5 + 4 also fixes the library at exactly 9
  // tracks. A change to the shipped set has to change these numbers.
  EXPECT_EQ(Installed, 5);
  EXPECT_EQ(Served, 4);
  EXPECT_EQ(WithoutCover, 1);
  // The first value of the category, genre, tempo and mood axes is the one the list leaves out.
  for (TLibraryCategory* Axis : {&L.CategoryCategories(), &L.CategoryGenres(), &L.CategoryTempo(), &L.CategoryMoods()}) {
    SCOPED_TRACE(Axis->Tag().toStdString());
    ASSERT_GE(Axis->Count(), 3);
    EXPECT_EQ(Axis->GetValue(0), QStringLiteral("none"));
    // The value is offered by the axis, yet no track may carry it.
    EXPECT_TRUE(L.SearchTracks(Axis, QStringLiteral("none")).empty());
  }
  // The time axis stays out of the loop above and is checked by its count alone.
  EXPECT_GE(L.CategoryTimes().Count(), 2);
  TActionsNewMusics NewTracks(QStringLiteral("21.1"));
  NewTracks.LoadNewMusicsFromFile(Folder + QStringLiteral("NewTracks.dat"), true);
  TActionsNewCtgMusics NewCategories(QStringLiteral("21.1"));
  NewCategories.LoadNewCtgMusicsFromFile(Folder + QStringLiteral("NewAudioCtg.dat"), true);
  int New = 0;
  // Counted over the loaded tracks, so a listed name that matches no track's FileName adds nothing
  // and the sum would stay 0.
  for (int32_t i = 0; i < L.Count(); ++i) New += NewTracks.IsNewMusics(L.GetTrack(i)->FileName) ? 1 : 0;
  EXPECT_EQ(New, 1);
  int NewAxis = 0;
  // A value is counted once per axis that holds it: a new tag present in two of these four axes
  // would give 2 and fail.
  for (TLibraryCategory* Axis : {&L.CategoryCategories(), &L.CategoryGenres(), &L.CategoryTempo(), &L.CategoryMoods()})
    for (const QString& V : Axis->Values()) NewAxis += NewCategories.IsNewCtg(V) ? 1 : 0;
  EXPECT_EQ(NewAxis, 1);
  TRegistry::SetFileName(QString());
}
