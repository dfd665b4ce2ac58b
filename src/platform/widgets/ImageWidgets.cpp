#include "platform/widgets/ImageWidgets.h"

#include <QPainter>
#include <cmath>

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

TImgView32::TImgView32(QWidget* Parent) : QWidget(Parent) {
  FBitmap.OnChange = [this](TBitmap32&) { update(); };
}

void TImgView32::SetScale(float Value) {
  if (!std::isfinite(Value) || Value <= 0 || Value == FScale) return;
  FScale = Value;
  update();
}

void TImgView32::paintEvent(QPaintEvent*) {
  if (FBitmap.Empty()) return;
  QPainter painter(this);
  const double w = FBitmap.Width() * double(FScale), h = FBitmap.Height() * double(FScale);
  painter.translate((width() - w) / 2.0, (height() - h) / 2.0);
  painter.scale(FScale, FScale);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  FBitmap.DrawTo(painter, 0, 0);
}
