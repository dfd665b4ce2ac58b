#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

#include "Main.h"
#include "MainWindowClips.h"
#include "platform/raster/Bitmap32.h"
#include "support/TestSupport.h"

// The saved picture's format follows the name: ".bmp" in any case our own bitmap file, ".jpg" and
// ".jpeg" JPEG; a folder that cannot be written gives the reason and leaves no file.
TEST(MainFrameSave, TheNameChoosesTheFormat) {
  const QString Dir = MakeTestDir(QStringLiteral("frame-save"));
  TBitmap32 Picture;
  Picture.SetSize(64, 36);
  Picture.Clear(0xFF2040C0);
  struct TCase {
    const char* Name;
    QByteArray Format;  // as the file's bytes say
  };
  const TCase Cases[] = {{"a.bmp", "bmp"}, {"b.BMP", "bmp"}, {"c.jpeg", "jpeg"}, {"d.jpg", "jpeg"}, {"e.png", "png"}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString File = Dir + QString::fromLatin1(C.Name);
    QString Error;
    ASSERT_TRUE(TMainForm::SaveFramePicture(Picture, File, Error)) << Error.toStdString();
    QImageReader Reader(File);
    Reader.setDecideFormatFromContent(true);
    EXPECT_EQ(Reader.format(), C.Format);
    const QImage Back = Reader.read();
    ASSERT_EQ(Back.size(), QSize(64, 36));
    const QColor Centre = Back.pixelColor(32, 18);
    EXPECT_NEAR(Centre.red(), 0x20, 8);
    EXPECT_NEAR(Centre.green(), 0x40, 8);
    EXPECT_NEAR(Centre.blue(), 0xC0, 8);
  }
  const QString Locked = MakeTestDir(QStringLiteral("frame-save-locked"));
  QFile::setPermissions(Locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  QString Error;
  const bool Saved = TMainForm::SaveFramePicture(Picture, Locked + QStringLiteral("x.jpg"), Error);
  QFile::setPermissions(Locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Root writes anywhere: then only the success is checked.
  if (!Saved) {
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Locked + QStringLiteral("x.jpg")));
  }
  // An extension no writer knows is a failure with its reason, not an empty file.
  EXPECT_FALSE(TMainForm::SaveFramePicture(Picture, Dir + QStringLiteral("f.xyz"), Error));
  EXPECT_FALSE(Error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("f.xyz")));
}

// The save dialog proposes JPEG and adds "jpg" to a name typed without an extension; the camera
// button with nothing in the player does nothing.
TEST(MainFrameSave, DialogAndEmptyPlayer) {
  TMainWindowClips W;
  QFileDialog* Dialog = W.Form->SaveFrameDialog();
  EXPECT_EQ(Dialog->defaultSuffix(), QStringLiteral("jpg"));
  EXPECT_EQ(Dialog->acceptMode(), QFileDialog::AcceptSave);
  ASSERT_EQ(Dialog->nameFilters().size(), 2);
  EXPECT_TRUE(Dialog->nameFilters()[0].contains(QStringLiteral("*.jpeg")));
  EXPECT_TRUE(Dialog->nameFilters()[1].contains(QStringLiteral("*.bmp")));
  W.Form->ButtonFrameSaveClick();
  EXPECT_FALSE(Dialog->isVisible());
}
