#include "platform/widgets/ImageWidgets.h"

#include <QPainter>

TImage::TImage(QWidget* Parent) : QWidget(Parent) {}

void TImage::SetPicture(const TPicture& Value) {
  FPicture.Assign(Value);
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FPicture.Draw(painter, 0, 0);
}

TImage32::TImage32(QWidget* Parent) : QWidget(Parent) {
  FBitmap.OnChange = [this](TBitmap32&) { update(); };
}

void TImage32::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FBitmap.DrawTo(painter, 0, 0);
}
