// A file's thumbnail: the desktop's current cached picture first, else the picture itself or a video's
// first frame fitted into the asked square (never enlarged), and nothing for what has no picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "Dialogs/DlgHintStretchInFrame/ShellThumbnail.h"
#include "platform/raster/DesktopThumbnails.h"
#include "support/DesktopThumbnailSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

TEST(ShellThumbnail, PicturesAndVideosFitTheSquareOthersGiveNone) {
  const QString Folder = MakeTestDir(QStringLiteral("shell-thumbnail"));
  QImage Wide(400, 100, QImage::Format_RGB32);
  Wide.fill(Qt::green);
  const QString Picture = Folder + QStringLiteral("wide.png");
  ASSERT_TRUE(Wide.save(Picture));
  QImage Small(20, 10, QImage::Format_RGB32);
  Small.fill(Qt::green);
  const QString Tiny = Folder + QStringLiteral("tiny.png");
  ASSERT_TRUE(Small.save(Tiny));
  const QString Text = Folder + QStringLiteral("notes.mp4");
  {
    QFile F(Text);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("not a video");
  }

  const QImage P = GetShellThumbnail(Picture, 94, 94);
  ASSERT_FALSE(P.isNull());
  EXPECT_EQ(P.width(), 94);
  EXPECT_NEAR(P.height(), 24, 1);
  EXPECT_EQ(QColor(P.pixel(47, 11)).green(), 255);
  EXPECT_EQ(GetShellThumbnail(Tiny, 94, 94).size(), QSize(20, 10));  // never enlarged

  const QImage V = GetShellThumbnail(MediaFixture(QStringLiteral("red.mp4")), 90, 90);
  ASSERT_FALSE(V.isNull());
  EXPECT_LE(V.width(), 90);
  EXPECT_LE(V.height(), 90);
  const QColor Mid(V.pixel(V.width() / 2, V.height() / 2));
  EXPECT_GT(Mid.red(), 200);
  EXPECT_LT(Mid.green(), 60);

  EXPECT_TRUE(GetShellThumbnail(Text, 94, 94).isNull());
  EXPECT_TRUE(GetShellThumbnail(MediaFixture(QStringLiteral("audio.m4a")), 94, 94).isNull());
  EXPECT_TRUE(GetShellThumbnail(Folder + QStringLiteral("missing.png"), 94, 94).isNull());
  EXPECT_TRUE(GetShellThumbnail(Folder, 94, 94).isNull());
}

namespace {

TEST(ShellThumbnail, TheCacheFirstThenThePictureItself) {
  const QString Folder = MakeTestDir(QStringLiteral("shell-thumbnail"));
  const QString File = Folder + QStringLiteral("wide picture.png");
  QImage Own(300, 100, QImage::Format_RGB32);
  Own.fill(QColor(200, 20, 20));
  ASSERT_TRUE(Own.save(File));
  QDir(DesktopThumbnailFolder()).removeRecursively();
  // Nothing cached: the picture itself, fitted inside the request.
  QImage Got = GetShellThumbnail(File, 94, 94);
  EXPECT_EQ(Got.size(), QSize(94, 31));
  EXPECT_EQ(QColor(Got.pixel(40, 15)), QColor(200, 20, 20));
  // A current cached picture wins.
  QImage Cached(128, 128, QImage::Format_RGB32);
  Cached.fill(QColor(20, 200, 20));
  const QString Absolute = QFileInfo(File).absoluteFilePath();
  ASSERT_TRUE(WriteTestFile(DesktopThumbnailFolder() + QStringLiteral("/normal/") + DesktopThumbnailName(Absolute),
                            CachedThumbnailPng(Cached, DesktopThumbnailUri(Absolute),
                                               QFileInfo(File).lastModified().toSecsSinceEpoch())));
  Got = GetShellThumbnail(File, 94, 94);
  EXPECT_EQ(Got.size(), QSize(94, 94));
  EXPECT_EQ(QColor(Got.pixel(40, 40)), QColor(20, 200, 20));
  // A file that is neither, and one that is gone: nothing.
  const QString Text = Folder + QStringLiteral("notes.txt");
  ASSERT_TRUE(WriteTestFile(Text, QByteArray("text")));
  EXPECT_TRUE(GetShellThumbnail(Text, 94, 94).isNull());
  EXPECT_TRUE(GetShellThumbnail(Folder + QStringLiteral("gone.png"), 94, 94).isNull());
  QDir(DesktopThumbnailFolder()).removeRecursively();
}

}  // namespace
