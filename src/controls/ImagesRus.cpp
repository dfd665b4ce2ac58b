/*
 * Loads three pictures from disk into one widget and keeps that widget behind a global pointer.
 * The banner fills the top, and the other two pictures sit side by side below it.
 */
#include "controls/ImagesRus.h"

#include <QImage>

#include "foundation/UtilsBitmap.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/widgets/ImageWidgets.h"

TFrameImageRus* FrameImageRus = nullptr;

namespace {

QImage LoadResourcePicture(const QString& Name) {
  return QImage(AppPath + QStringLiteral("Resources/ImagesRus/") + Name);
}

}  // namespace

TFrameImageRus::TFrameImageRus(QWidget* Parent)
    : QWidget(Parent), ImageTop(new TImage(this)), ImageRusBox(new TImage(this)), Image32(new TImage32(this)) {
  ImageTop->setGeometry(0, 0, 700, 108);
  ImageRusBox->setGeometry(0, 108, 155, 223);
  ImageTop->SetPicture(TPicture(LoadResourcePicture(QStringLiteral("ImageTop.png"))));
  ImageRusBox->SetPicture(TPicture(LoadResourcePicture(QStringLiteral("ImageRusBox.png"))));
  Image32->Bitmap().FromImage(LoadResourcePicture(QStringLiteral("Image32.png")));
  // The size comes from the loaded bitmap, so this must follow FromImage.
  Image32->setGeometry(155, 108, Image32->Bitmap().Width(), Image32->Bitmap().Height());
  // Qt scales the whole window for high-DPI screens, so the pictures keep their pixel sizes.
  ScreenScale = 1;
  if (ScreenScale != 1) {
    ScaleImage(ImageTop, ScreenScale, true);
    ScaleImage(ImageRusBox, ScreenScale, true);
    ScaleImage32(Image32, ScreenScale, true);
  }
}

void InitImagesRus() {
  if (FrameImageRus) return;
  AppLog->LogI(QStringLiteral("ImagesRus: initialization bgn"));
  // Made without a parent, so no other widget deletes it; FinalizeImagesRus must.
  FrameImageRus = new TFrameImageRus;
  AppLog->LogI(QStringLiteral("ImagesRus: initialization end"));
}

void FinalizeImagesRus() {
  delete FrameImageRus;
  // Clearing the pointer makes a second call harmless and lets InitImagesRus build a new frame.
  FrameImageRus = nullptr;
}
