// The desktop thumbnail cache read by the editor: names and URIs as the cache writes them, only
// current pictures served, bad entries refused, nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "platform/raster/DesktopThumbnails.h"
#include "support/DesktopThumbnailSupport.h"
#include "support/TestSupport.h"

namespace {

// A PNG of Size in Colour with the cache's two text entries.
QByteArray CachePng(const QSize& Size, QRgb Colour, const QString& Uri, qint64 MTime) {
  QImage Picture(Size, QImage::Format_ARGB32);
  Picture.fill(Colour);
  return CachedThumbnailPng(Picture, Uri, MTime);
}

// Every file below Folder with its size and time, to see that nothing changed.
QStringList Listing(const QString& Folder) {
  QStringList Out;
  // The System flag makes the walk list FIFOs and broken links too, not just plain files and
  // folders.
  QDirIterator It(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QFileInfo Info(It.next());
    Out << Info.filePath() + QLatin1Char(' ') + QString::number(Info.size()) + QLatin1Char(' ') +
               QString::number(Info.lastModified().toMSecsSinceEpoch());
  }
  // The iterator promises no order, so two listings are comparable only once sorted.
  Out.sort();
  return Out;
}

// Gives each test an empty thumbnail folder and a media folder of its own. A test makes a media
// file, plants an entry for it with Cache, and then asks DesktopThumbnail for the picture.
class DesktopThumbnails : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = DesktopThumbnailFolder();
    QDir(Folder).removeRecursively();
    Media = MakeTestDir(QStringLiteral("thumbs-media"));
  }
  QString MediaFile(const QString& Name) {
    const QString Path = Media + Name;
    // The content cannot be decoded as a picture or clip, so a picture returned for this file has
    // to come from the planted entry.
    EXPECT_TRUE(WriteTestFile(Path, QByteArray("not a real clip")));
    return Path;
  }
  // Returns void because ASSERT_TRUE leaves the function with a plain return. The entry's name is
  // derived from the media file's path, so File must be the path later passed to DesktopThumbnail.
  void Cache(const char* Size, const QString& File, const QByteArray& Png) {
    ASSERT_TRUE(WriteTestFile(Folder + QLatin1Char('/') + QLatin1String(Size) + QLatin1Char('/') +
                                  DesktopThumbnailName(File),
                              Png));
  }
  // Whole seconds, the unit in which the tests write an entry's time.
  static qint64 MTimeOf(const QString& File) { return QFileInfo(File).lastModified().toSecsSinceEpoch(); }
  QString Folder, Media;
};

TEST(DesktopThumbnailNames, UrisAndNamesAsTheCacheWritesThem) {
  struct TRow {
    const char* Path;
    const char* Uri;
    const char* Md5;
  };
  // Space, percent, hash, semicolon and the UTF-8 bytes of non-ASCII letters are percent-encoded,
  // while the punctuation in the last row stays as it is. That row has a null Md5, so just its URI
  // is checked.
  const TRow Rows[] = {
      {"/home/u/clip one.mp4", "file:///home/u/clip%20one.mp4", "25bcd4bc8e3eb51c72012815677316bf"},
      {"/tmp/100%.png", "file:///tmp/100%25.png", "8a004371214b77f20cdd27a950302c6a"},
      {"/tmp/a#b;c.jpg", "file:///tmp/a%23b%3Bc.jpg", "b739280acf54374c2623455df8b9fa51"},
      {"/tmp/Видео.mp4", "file:///tmp/%D0%92%D0%B8%D0%B4%D0%B5%D0%BE.mp4", "bd109af7f11f2e957f754b4ef144240b"},
      {"/x.png", "file:///x.png", "3a2191cd51024be52639450b2b9a8f80"},
      {"/t/a~b!$&'()*+,=:@.png", "file:///t/a~b!$&'()*+,=:@.png", nullptr},
  };
  for (const TRow& R : Rows) {
    const QString Path = QString::fromUtf8(R.Path);
    EXPECT_EQ(DesktopThumbnailUri(Path), QString::fromUtf8(R.Uri)) << R.Path;
    if (R.Md5) {
      EXPECT_EQ(DesktopThumbnailName(Path), QLatin1String(R.Md5) + QLatin1String(".png")) << R.Path;
    }
  }
}

TEST_F(DesktopThumbnails, OnlyACurrentPictureOfTheFileIsServed) {
  const QString File = MediaFile(QStringLiteral("clip 100%#;Видео.mp4"));
  const QString Uri = DesktopThumbnailUri(QFileInfo(File).absoluteFilePath());
  const qint64 T = MTimeOf(File);
  struct TRow {
    const char* What;
    const char* SizeFolder;
    QString Uri;
    qint64 MTime;
    bool Served;
  };
  // The refused rows each differ from the first in one field, so a refusal can be put down to that
  // field. The last row shows that the lookup goes on to another folder when normal has no entry.
  const TRow Rows[] = {
      {"current", "normal", Uri, T, true},
      {"stale time", "normal", Uri, T - 5, false},
      {"foreign uri", "normal", QStringLiteral("file:///elsewhere.mp4"), T, false},
      {"no uri", "normal", QString(), T, false},
      {"no time", "normal", Uri, -1, false},
      {"only large", "large", Uri, T, true},
  };
  for (const TRow& R : Rows) {
    // Without this an entry from the row before could answer, such as a current one in normal
    // during the row for large.
    QDir(Folder).removeRecursively();
    Cache(R.SizeFolder, File, CachePng(QSize(100, 50), 0xFF20C040u, R.Uri, R.MTime));
    // Taken after the entry is planted and before the lookup, so a difference afterwards can come
    // only from the lookup.
    const QStringList Before = Listing(Folder);
    const QImage Got = DesktopThumbnail(File, 94, 94);
    EXPECT_EQ(!Got.isNull(), R.Served) << R.What;
    if (R.Served) {
      // Fitted inside the request, keeping its shape.
      EXPECT_EQ(Got.size(), QSize(94, 47)) << R.What;
      // A 100 by 50 picture fitted into 94 by 94 is scaled by 0.94 to 94 by 47. The sampled pixel
      // is well inside, away from edges that scaling could alter.
      EXPECT_EQ(QColor(Got.pixel(40, 20)), QColor(0x20, 0xC0, 0x40)) << R.What;
    }
    EXPECT_EQ(Listing(Folder), Before) << R.What;
  }
}

TEST_F(DesktopThumbnails, TheSmallestCoveringFolderComesFirst) {
  const QString File = MediaFile(QStringLiteral("pick.png"));
  const QString Uri = DesktopThumbnailUri(QFileInfo(File).absoluteFilePath());
  // The two colours tell which folder answered: 94 fits into the 128 picture and gives red, 200
  // does not and gives blue.
  Cache("normal", File, CachePng(QSize(128, 128), 0xFFFF0000u, Uri, MTimeOf(File)));
  Cache("large", File, CachePng(QSize(256, 256), 0xFF0000FFu, Uri, MTimeOf(File)));
  EXPECT_EQ(QColor(DesktopThumbnail(File, 94, 94).pixel(5, 5)), QColor(Qt::red));
  EXPECT_EQ(QColor(DesktopThumbnail(File, 200, 200).pixel(5, 5)), QColor(Qt::blue));
  // Nothing covers 600: the larger folders first, then the smaller ones.
  EXPECT_EQ(QColor(DesktopThumbnail(File, 600, 600).pixel(5, 5)), QColor(Qt::blue));
}

TEST_F(DesktopThumbnails, BadCacheEntriesGiveNoPicture) {
  const QString File = MediaFile(QStringLiteral("bad.mp4"));
  const QString Uri = DesktopThumbnailUri(QFileInfo(File).absoluteFilePath());
  // Its URI and time are both current, so the truncated half is refused for its damage and not as
  // stale.
  const QByteArray Good = CachePng(QSize(64, 64), 0xFF808080u, Uri, MTimeOf(File));
  const QString Entry = Folder + QStringLiteral("/normal/") + DesktopThumbnailName(File);
  struct TRow {
    const char* What;
    QByteArray Data;
  };
  // The oversized entry also has the right URI and time, and is over the limit on one side only.
  const TRow Rows[] = {
      {"truncated", Good.left(Good.size() / 2)},
      {"not a png", QByteArray("GIF89a not really")},
      {"empty", QByteArray()},
      {"above 1024 a side", CachePng(QSize(1100, 8), 0xFF808080u, Uri, MTimeOf(File))},
  };
  for (const TRow& R : Rows) {
    QDir(Folder).removeRecursively();
    ASSERT_TRUE(WriteTestFile(Entry, R.Data));
    EXPECT_TRUE(DesktopThumbnail(File, 94, 94).isNull()) << R.What;
  }
  // A FIFO in the picture's place is never opened (opening it would wait for a writer).
  QDir(Folder).removeRecursively();
  // The folder was just removed, and mkfifo does not create missing parents.
  ASSERT_TRUE(QDir().mkpath(Folder + QStringLiteral("/normal")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Entry).constData(), 0600), 0);
  EXPECT_TRUE(DesktopThumbnail(File, 94, 94).isNull());
  // A link cannot be made while the name is still taken.
  QFile::remove(Entry);
  // Nor through a link to one.
  const QString Fifo = Media + QStringLiteral("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  // The FIFO is the target and Entry the link, so the lookup has to judge what the link leads to.
  ASSERT_TRUE(QFile::link(Fifo, Entry));
  EXPECT_TRUE(DesktopThumbnail(File, 94, 94).isNull());
  // A missing file has no picture.
  EXPECT_TRUE(DesktopThumbnail(Media + QStringLiteral("gone.mp4"), 94, 94).isNull());
}

TEST_F(DesktopThumbnails, ARelativeCacheHomeIsIgnored) {
  // The value is put back before the last check, because the other tests find their folder through
  // it. The check in between is an EXPECT, so a failure there does not skip the restore.
  const QByteArray Was = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", "relative/cache");
  EXPECT_EQ(DesktopThumbnailFolder(), QDir::homePath() + QStringLiteral("/.cache/thumbnails"));
  qputenv("XDG_CACHE_HOME", Was);
  // This relies on the variable having held an absolute path when the test began.
  EXPECT_EQ(DesktopThumbnailFolder(), QDir::cleanPath(QString::fromLocal8Bit(Was)) + QStringLiteral("/thumbnails"));
}

}  // namespace
