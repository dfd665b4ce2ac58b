#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>

#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "program/window/Main.h"
#include "program/FrameSaveSupport.h"
#include "program/MainOverlaySupport.h"
#include "program/MainWindowClips.h"
#include "controls/ImageButton.h"
#include "platform/raster/Bitmap32.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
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

namespace {

// Pixels whose colour differs by more than 40 in a channel.
int32_t DifferentPixels(const TBitmap32& A, const TBitmap32& B) {
  int32_t Count = 0;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x)
      for (int Shift : {0, 8, 16})
        if (std::abs(int((A.Pixel(x, y) >> Shift) & 0xFF) - int((B.Pixel(x, y) >> Shift) & 0xFF)) > 40) {
          ++Count;
          break;
        }
  return Count;
}

}  // namespace

// A real anamorphic clip, 720 x 576 shown at 16 : 9 in a project of 1024 x 576: the picture is
// saved at 1024 x 576, and a text layer over the position is in it and in the saved file. Saving
// while playing leaves the preview paused; Cancel while playing plays on. The proposed name, accepted as it stands, is a JPEG
// file although it ends in the position's milliseconds.
TEST(MainFrameSave, AClipsPictureWithItsOverlayInTheFile) {
  const QString Clip = MakeMediaFile(QStringLiteral("snapshot-720x576.mp4"),
                                     {"-f", "lavfi", "-i", "color=c=0x204060:s=720x576:r=25:d=3", "-c:v", "libx264",
                                      "-pix_fmt", "yuv420p", "-g", "25"});
  ASSERT_FALSE(Clip.isEmpty());
  TPreviewWindow W;
  TVideoItemFile* V = W.B.AddVideo(Clip);
  ASSERT_NE(V, nullptr);
  V->DARUserInfo = TPoint(16, 9);
  W.Main.SetVideoWidth(1024);
  W.Main.SetVideoHeigth(576);
  W.MakePlayers(720, 576);
  W.Main.FFPlayersSeek(400000, true, true);
  ASSERT_EQ(W.P->FilePlayIndex(), 0);

  TBitmap32 Plain;
  ASSERT_TRUE(W.Main.CurrentFramePicture(Plain));
  EXPECT_EQ(Plain.Width(), 1024);
  EXPECT_EQ(Plain.Height(), 576);
  W.AddText(1, QStringLiteral("ТЕКСТ"), TFloatRect(100, 100, 700, 350));
  TBitmap32 Titled;
  ASSERT_TRUE(W.Main.CurrentFramePicture(Titled));
  ASSERT_EQ(Titled.Width(), 1024);
  ASSERT_EQ(Titled.Height(), 576);
  EXPECT_GT(DifferentPixels(Plain, Titled), 100) << "the text is not in the picture";

  const QString Dir = MakeTestDir(QStringLiteral("frame-save-clip"));
  // Each run: play, press the camera, answer the file dialog (a name or Cancel) and the window
  // after the save.
  struct TCase {
    const char* Name;  // typed in the dialog; none: the proposed name
    bool Save;
    bool WantPlaying;
  };
  const TCase Cases[] = {{"save", true, false}, {"cancel", false, true}, {nullptr, true, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name ? C.Name : "proposed");
    W.Main.ButtonPlayClick(W.Main.ButtonPlay);
    ASSERT_TRUE(WaitFor([&] { return W.P->Playing(); }, 60));
    QString File = C.Name ? Dir + QString::fromLatin1(C.Name) + QStringLiteral(".jpg") : QString();
    // The name typed as a user types it, or the one proposed.
    const int FinalShown = AnswerFrameSave([&] { W.Main.ButtonFrameSaveClick(); }, C.Save, Dir, C.Name ? File : QString());
    EXPECT_EQ(FinalShown, C.Save ? 1 : 0);
    if (C.WantPlaying) {
      EXPECT_TRUE(WaitFor([&] { return W.P->Playing(); }, 60));
      W.Main.ButtonPlayClick(W.Main.ButtonPlay);
      ASSERT_TRUE(WaitFor([&] { return !W.P->Playing(); }, 60));
    } else {
      WaitFor([] { return false; }, 0.2);
      EXPECT_FALSE(W.P->Playing());
      EXPECT_FALSE(W.Main.ButtonPlay->Down());
    }
    if (!C.Name) {
      const QStringList Made = QDir(Dir).entryList({QStringLiteral("Кадр snapshot-720x576 (*).jpg")}, QDir::Files);
      ASSERT_EQ(Made.size(), 1);
      File = Dir + Made.constFirst();
    }
    EXPECT_EQ(QFileInfo::exists(File), C.Save);
    if (!C.Save) continue;
    TBitmap32 Back;
    Back.LoadFromFile(File);
    ASSERT_EQ(Back.Width(), 1024);
    ASSERT_EQ(Back.Height(), 576);
    // The file holds the titled picture (the paused frame may be a later one of the same colour).
    EXPECT_LT(DifferentPixels(Back, Titled), 1024 * 576 / 100);
    EXPECT_GT(DifferentPixels(Back, Plain), 100);
  }
}
