// The program's look on the boxes every part of the program shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <functional>
#include <memory>

#include "Dialogs/DlgFileNotFound/DlgFileNotFound.h"
#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "foundation/ExceptionDlg.h"
#include "foundation/MessageDialog.h"
#include "program/window/MainSkin.h"
#include "support/PixelTestSupport.h"

namespace {

// The application in the program's look for the life of the object, as the start routine sets it.
class TLookedApplication {
public:
  TLookedApplication() : FBefore(qApp->styleSheet()) { qApp->setStyleSheet(ApplicationStyleSheet()); }
  ~TLookedApplication() { qApp->setStyleSheet(FBefore); }

private:
  QString FBefore;
};

QImage ShownIcon(const QDialog& Box, const char* Label) {
  const auto* Image = Box.findChild<QLabel*>(QString::fromLatin1(Label));
  return Image ? Image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

}  // namespace

// Each kind of message box, and the other boxes that ask, warn or report, shows the look's own icon
// of its kind (a disc or triangle in the kind's colour), not the toolkit's.
TEST(MainSkin, BoxesShowTheLooksIconOfTheirKind) {
  TLookedApplication Look;
  const auto Message = [](TMsgDlgType Kind) {
    return [Kind]() -> std::unique_ptr<QDialog> {
      return BuildMessageForm(QStringLiteral("Текст сообщения"), Kind, {mbOK}, mbOK, QString());
    };
  };
  const struct {
    const char* Name;
    std::function<std::unique_ptr<QDialog>()> Make;
    const char* Label;
    int32_t Size;
    const char* Art;
    QRgb Colour;
  } Cases[] = {
      {"question", Message(mtConfirmation), "Image", 32, "msgquestion", 0x3B82F6},
      {"information", Message(mtInformation), "Image", 32, "msginfo", 0x3B82F6},
      {"warning", Message(mtWarning), "Image", 32, "msgwarning", 0xF5A524},
      {"error", Message(mtError), "Image", 32, "msgerror", 0xE5484D},
      {"the last save's question", [] { return std::make_unique<TFormFinalSave>(); }, "ImageIcon", 32, "msgquestion",
       0x3B82F6},
      {"a missing file", [] { return std::make_unique<TFormFileNotFound>(); }, "ImageInfo", 48, "msgwarning", 0xF5A524},
      {"the error report", [] { return std::make_unique<TExceptionForm>(); }, "ImageIcon", 32, "msgerror", 0xE5484D},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::unique_ptr<QDialog> Box = C.Make();
    const QImage Shown = ShownIcon(*Box, C.Label);
    const QImage Art = SkinArt(QString::fromLatin1(C.Art), C.Size, C.Size);
    ASSERT_FALSE(Art.isNull());
    ASSERT_EQ(Shown.size(), Art.size());
    EXPECT_LT(MeanPictureDifference(Shown, Art, true), 2.0);
    // Low on the left, inside the shape and clear of its sign: the kind's colour.
    const QRgb Fill = Shown.pixel(C.Size / 4, C.Size * 13 / 16);
    EXPECT_EQ(qAlpha(Fill), 255);
    EXPECT_EQ(Fill & 0xFFFFFF, C.Colour) << std::hex << (Fill & 0xFFFFFF);
  }
  // A box of no kind shows no icon.
  EXPECT_EQ(BuildMessageForm(QStringLiteral("Текст"), mtCustom, {mbOK}, mbOK, QString())->findChild<QLabel*>(
                QStringLiteral("Image")),
            nullptr);
}
