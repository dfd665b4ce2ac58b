// A file's thumbnail: the desktop's current cached picture first, else the picture itself (fitted),
// and nothing for a file that is no picture or video.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "Dialogs/DlgHintStretchInFrame/ShellThumbnail.h"
#include "platform/raster/DesktopThumbnails.h"
#include "support/DesktopThumbnailSupport.h"
#include "support/TestSupport.h"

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
