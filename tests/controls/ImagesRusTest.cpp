// The shared pictures frame.
#include <gtest/gtest.h>

#include <QDir>

#include "controls/ImagesRus.h"
#include "foundation/Consts.h"
#include "platform/widgets/ImageWidgets.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

TEST(ImagesRus, StartsWithTwoLogLinesAndEndsFreeingTheFrame) {
  TLogCapture log;
  // A value other than 1, so that the check below proves InitImagesRus sets the scale rather than
  // finding it already right.
  ScreenScale = 2;
  InitImagesRus();
  ASSERT_NE(FrameImageRus, nullptr);
  EXPECT_EQ(ScreenScale, 1.0f);
  EXPECT_EQ(log.Lines.filter(QStringLiteral("ImagesRus")),
            QStringList({QStringLiteral("I: ImagesRus: initialization bgn"),
                         QStringLiteral("I: ImagesRus: initialization end")}));
  TFrameImageRus* frame = FrameImageRus;
  InitImagesRus();
  EXPECT_EQ(FrameImageRus, frame) << "made once";
  FinalizeImagesRus();
  EXPECT_EQ(FrameImageRus, nullptr);
  // Runs with FrameImageRus already null, so a second finalization has to be harmless.
  FinalizeImagesRus();
}

TEST(ImagesRus, PicturesComeFromTheResourcesFolderWhenPresent) {
  // AppPath is shared by the whole process, so it is kept here and put back at the end of the
  // test.
  const QString savedAppPath = AppPath;
  AppPath = MakeTestDir(QStringLiteral("program"));
  {
    // The folder does not exist yet, and a frame built now must still come up, with empty
    // pictures. The block destroys it before the files are written.
    TFrameImageRus empty;
    EXPECT_TRUE(empty.ImageTop->Picture().Empty());
    EXPECT_TRUE(empty.ImageRusBox->Picture().Empty());
    EXPECT_TRUE(empty.Image32->Bitmap().Empty());
  }
  // The path is joined without a slash, so AppPath is taken to end with one.
  ASSERT_TRUE(QDir().mkpath(AppPath + QStringLiteral("Resources/ImagesRus")));
  QImage banner(700, 108, QImage::Format_RGB32);
  banner.fill(0xFF204060);
  QImage box(155, 223, QImage::Format_ARGB32);
  // Half-transparent red: reading back 0x80FF0000 shows that the alpha survives the trip through
  // the PNG file.
  box.fill(0x80FF0000);
  QImage about(40, 30, QImage::Format_RGB32);
  about.fill(0xFF00FF00);
  ASSERT_TRUE(banner.save(AppPath + QStringLiteral("Resources/ImagesRus/ImageTop.png")));
  ASSERT_TRUE(box.save(AppPath + QStringLiteral("Resources/ImagesRus/ImageRusBox.png")));
  ASSERT_TRUE(about.save(AppPath + QStringLiteral("Resources/ImagesRus/Image32.png")));
  {
    TFrameImageRus frame;
    EXPECT_EQ(frame.ImageTop->Picture().Width(), 700);
    EXPECT_EQ(frame.ImageRusBox->Picture().Graphic().pixel(5, 5), 0x80FF0000u);
    EXPECT_EQ(frame.Image32->Bitmap().Width(), 40);
    EXPECT_EQ(frame.Image32->Bitmap().Pixel(3, 3), 0xFF00FF00u);
    // The control takes the size of the bitmap it loaded.
    EXPECT_EQ(frame.Image32->size(), QSize(40, 30));
  }
  AppPath = savedAppPath;
}
