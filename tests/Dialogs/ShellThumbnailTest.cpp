// A file's thumbnail for the pictures of files being placed: pictures and a video's first frame fitted
// into the asked square, nothing for what has no picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "Dialogs/DlgHintStretchInFrame/ShellThumbnail.h"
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
  EXPECT_EQ(P.size(), QSize(94, 24));
  EXPECT_EQ(QColor(P.pixel(47, 12)).green(), 255);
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
