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

void TImage32::SetBitmapAlign(TBitmapAlign Value) {
  if (Value == FBitmapAlign) return;
  FBitmapAlign = Value;
  update();
}

void TImage32::SetScaleMode(TScaleMode Value) {
  if (Value == FScaleMode) return;
  FScaleMode = Value;
  update();
}

void TImage32::SetColor(TColor Value) {
  FHasColor = true;
  FColor = Value;
  update();
}

QRectF TImage32::BitmapRect() const {
  const double bw = FBitmap.Width(), bh = FBitmap.Height(), cw = width(), ch = height();
  if (FBitmap.Empty() || cw <= 0 || ch <= 0) return QRectF();
  if (FScaleMode == smStretch) return QRectF(0, 0, cw, ch);
  double scale = 1;
  if (FScaleMode == smResize || FScaleMode == smOptimal) scale = std::min(cw / bw, ch / bh);
  if (FScaleMode == smOptimal) scale = std::min(scale, 1.0);
  const double w = bw * scale, h = bh * scale;
  if (FBitmapAlign == baCenter) return QRectF((cw - w) / 2, (ch - h) / 2, w, h);
  return QRectF(0, 0, w, h);
}

void TImage32::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (FHasColor) painter.fillRect(rect(), QColor::fromRgb(Color32(FColor)));
  const QRectF target = BitmapRect();
  if (target.isEmpty()) return;
  if (target.size() == QSizeF(FBitmap.Width(), FBitmap.Height())) {
    FBitmap.DrawTo(painter, int32_t(std::lround(target.left())), int32_t(std::lround(target.top())));
    return;
  }
  painter.translate(target.topLeft());
  painter.scale(target.width() / FBitmap.Width(), target.height() / FBitmap.Height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform,
                        FBitmap.Resampler().Class != TResamplerClass::TNearestResampler);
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
