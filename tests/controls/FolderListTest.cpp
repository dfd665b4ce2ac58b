/*
 * Exercises the folder helpers on real files: extension tests, folder scans, unique folder names
 * and the loading of private fonts. Tests that touch the disk build their entries in a directory
 * from MakeTestDir and append names to it directly, so its path ends with a separator. The font
 * test works on Qt's application-wide font list and therefore measures changes against a starting
 * count.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStandardPaths>

#include "controls/FolderList.h"
#include "support/TestSupport.h"

// A table of names with the expected answer of each of the three tests. Only the last extension
// counts (a.jpg.txt is no picture), it must match as a whole (x.jpgx is none either), and a dot in
// a folder name, as in dir.d/x, is not an extension.
TEST(FolderList, TestsExtensionsWithoutRegardToCase) {
  struct TCase {
    const char* Name;
    bool Image, Video, Audio;
  } cases[] = {
      {"photo.JPG", true, false, false},   {"clip.MP4", false, true, false}, {"song.Wave", false, false, true},
      {"a.jpg.txt", false, false, false},  {"noext", false, false, false},   {"dir.d/x", false, false, false},
      {"x.tiff", true, false, false},      {"x.vfwcap", false, true, false}, {"x.flac", false, false, true},
      {"x.jpgx", false, false, false},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.Name);
    // The name is streamed into each check so that a failure tells which row of the table caused
    // it.
    EXPECT_EQ(IsImageFileExt(name), c.Image) << c.Name;
    EXPECT_EQ(IsVideoFileExt(name), c.Video) << c.Name;
    EXPECT_EQ(IsAudioFileExt(name), c.Audio) << c.Name;
  }
}

TEST(FolderList, ScanFolderListsFiltersLimitsAndSorts) {
  const QString dir = MakeTestDir(QStringLiteral("scan"));
  for (int i = 1; i <= 10; ++i) ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("p%1.png").arg(i), "x"));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("clip.mp4"), "x"));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("notes.txt"), "x"));
  ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("sub")));
  // A folder with a picture's extension shows whether a scan goes by the name or by the kind of
  // entry.
  ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("album.png")));

  // Stale entries reveal whether a call replaces a list or leaves it alone.
  QStringList folders{QStringLiteral("old")}, files{QStringLiteral("old")};
  // A missing folder makes the scan return false and leaves the file list as it was.
  EXPECT_FALSE(ScanFolder(dir + QStringLiteral("missing"), &folders, &files, -1, false, false));
  EXPECT_EQ(files, QStringList{QStringLiteral("old")});

  ASSERT_TRUE(ScanFolder(dir, &folders, &files, -1, false, false));
  EXPECT_EQ(folders, (QStringList{QStringLiteral("album.png"), QStringLiteral("sub")}));
  // Ten pictures, the clip and the notes make 12; the stale entry has been replaced and the two
  // folders are listed separately. A limit of -1 lists everything.
  ASSERT_EQ(files.size(), 12);
  EXPECT_EQ(files.first(), QStringLiteral("clip.mp4"));
  EXPECT_EQ(files.at(1), QStringLiteral("notes.txt"));
  EXPECT_EQ(files.at(2), QStringLiteral("p1.png"));
  EXPECT_EQ(files.at(3), QStringLiteral("p2.png"));
  // Numbers are compared by value, so p10 comes after p9 and not right after p1.
  EXPECT_EQ(files.last(), QStringLiteral("p10.png"));

  // Pictures only, at most 3: the first three by name (p1, p10, p2), then sorted; a folder passes by
  // its name.
  ASSERT_TRUE(ScanFolder(dir, &folders, &files, 3, true, false));
  EXPECT_EQ(files, (QStringList{QStringLiteral("p1.png"), QStringLiteral("p2.png"), QStringLiteral("p10.png")}));
  EXPECT_EQ(folders, QStringList{QStringLiteral("album.png")});

  // Without a folder list, folders count as files; a limit of 0 lists none.
  ASSERT_TRUE(ScanFolder(dir, nullptr, &files, -1, false, true));
  // The last flag keeps videos only, and album.png drops out because its name is not a video's.
  EXPECT_EQ(files, QStringList{QStringLiteral("clip.mp4")});
  ASSERT_TRUE(ScanFolder(dir, nullptr, &files, -1, true, false));
  EXPECT_EQ(files.first(), QStringLiteral("album.png"));
  ASSERT_TRUE(ScanFolder(dir, &folders, &files, 0, false, false));
  EXPECT_TRUE(files.isEmpty());
  // The limit applies to the files alone: both folders are still listed at 0.
  EXPECT_EQ(folders.size(), 2);

  QStringList subs{QStringLiteral("x")};
  ListSubfolders(dir, &subs);
  EXPECT_EQ(subs, (QStringList{QStringLiteral("album.png"), QStringLiteral("sub")}));
  // Unlike ScanFolder, which keeps the old entries on a missing folder, this call empties the
  // list.
  ListSubfolders(dir + QStringLiteral("missing"), &subs);
  EXPECT_TRUE(subs.isEmpty());
}

// The plain name is tried first, then the suffixes _0, _1 and so on, until no entry of any kind
// has that name. The result ends with a slash, and the folder itself is not created: the first
// call leaves N free for the file written next.
TEST(FolderList, UniqueFolderNameSkipsEveryExistingEntry) {
  const QString base = MakeTestDir(QStringLiteral("unique"));
  EXPECT_EQ(MakeUniqueFolderName(base, QStringLiteral("N")), base + QStringLiteral("N/"));
  // A file of that name is taken too, or the caller's folder creation would fail.
  ASSERT_TRUE(WriteTestFile(base + QStringLiteral("N"), "x"));
  EXPECT_EQ(MakeUniqueFolderName(base, QStringLiteral("N")), base + QStringLiteral("N_0/"));
  ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("N_0")));
  // The link points to nothing. QFile::exists follows links and would report it as absent, yet the
  // name is occupied, so N_1 has to be skipped as well.
  ASSERT_TRUE(QFile::link(base + QStringLiteral("nowhere"), base + QStringLiteral("N_1")));
  // Without its trailing slash the base must still give the same path, with the separator put in.
  EXPECT_EQ(MakeUniqueFolderName(base.chopped(1), QStringLiteral("N")), base + QStringLiteral("N_2/"));
}

// Loads a folder holding one real font, one file that only has a font's extension and one text
// file, so each load may add exactly one font.
TEST(FolderList, PrivateFontsAreAddedOnceAndRemoved) {
  const QString dir = MakeTestDir(QStringLiteral("fonts"));
  const QStringList systemFonts = {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                                   QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf")};
  QString source;
  // Takes the last path in the list that exists; with neither present there is nothing to copy and
  // the test is skipped.
  for (const QString& f : systemFonts)
    if (QFile::exists(f)) source = f;
  if (source.isEmpty()) GTEST_SKIP() << "no TrueType font on this system";
  // The upper-case extension checks that fonts are found without regard to case.
  ASSERT_TRUE(QFile::copy(source, dir + QStringLiteral("Mine.TTF")));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("broken.otf"), "not a font"));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("readme.txt"), "x"));

  const auto loadedCount = [] {
    int n = 0;
    // applicationFontFamilies returns an empty list for an id that is unknown or removed, so
    // probing the ids counts the fonts now loaded. Only ids 0 to 63 are seen.
    for (int id = 0; id < 64; ++id)
      if (!QFontDatabase::applicationFontFamilies(id).isEmpty()) ++n;
    return n;
  };
  const int start = loadedCount();
  LoadPrivateFonts(dir, false);
  EXPECT_EQ(loadedCount(), start + 1);
  LoadPrivateFonts(dir, false);  // already loaded: not again
  EXPECT_EQ(loadedCount(), start + 1);
  // With true the call takes the folder's fonts out again.
  LoadPrivateFonts(dir, true);
  EXPECT_EQ(loadedCount(), start);
  LoadPrivateFonts(dir, false);
  // Needs no folder: it removes whatever earlier calls have loaded.
  UnloadAllPrivateFonts();
  EXPECT_EQ(loadedCount(), start);
  LoadPrivateFonts(dir + QStringLiteral("missing/"), false);  // nothing, no crash
  EXPECT_EQ(loadedCount(), start);
}
