/*
 * Turns SVG art from the Qt resources into ARGB32 pictures and dresses buttons with them.
 * SkinIconButton asks SkinTile for one picture per button state, SkinTile paints the rounded fill
 * and centres on it the tinted icon it gets from SkinArt, and SkinArt registers the resources
 * before it reads.
 */
#include "Units/look/SkinArt.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "controls/ImageButton.h"

// Stays at global scope, since Q_INIT_RESOURCE cannot be used inside a namespace.
static void InitTessaroResources() { Q_INIT_RESOURCE(TessaroMEDIA); }

void InitProgramResources() {
  // The initialiser of a function-local static runs once, even with several threads calling.
  static const bool done = (InitTessaroResources(), true);
  (void)done;
}

QImage SkinArt(const QString& Name, int32_t W, int32_t H, const QColor& Tint) {
  InitProgramResources();
  if (W <= 0 || H <= 0) return QImage();
  QImageReader reader(QStringLiteral(":/art/%1.svg").arg(Name));
  // Set before read(), so the vector art is rasterised at the final size instead of being
  // stretched afterwards.
  reader.setScaledSize(QSize(W, H));
  QImage image = reader.read();
  if (image.isNull()) return image;
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // SourceIn multiplies the tint by the alpha already there: with an opaque tint, a pixel of alpha
  // 128 stays at 128. The block also ends the painter before the image is converted.
  if (Tint.isValid()) {
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), Tint);
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

QImage SkinTile(int32_t W, int32_t H, const QColor& Fill, int32_t Radius, const QString& Icon, int32_t IconSize,
                const QColor& IconColor) {
  QImage image(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  if (Fill.alpha() > 0) {
    QPainterPath path;
    // The half-pixel inset keeps the antialiased edge inside the picture: W = 32 spans 0.5 to
    // 31.5.
    path.addRoundedRect(QRectF(0.5, 0.5, W - 1.0, H - 1.0), Radius, Radius);
    p.fillPath(path, Fill);
  }
  if (!Icon.isEmpty() && IconSize > 0) {
    const QImage icon = SkinArt(Icon, IconSize, IconSize, IconColor);
    // A 20 pixel icon on a 32 pixel tile starts at 6.
    p.drawImage((W - IconSize) / 2, (H - IconSize) / 2, icon);
  }
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

const QColor SkinIcon(0xC9, 0xD1, 0xDC);
const QColor SkinIconHover(0xFF, 0xFF, 0xFF);
const QColor SkinAccent(0x3B, 0x82, 0xF6);
const QColor SkinDisabled(0x5A, 0x61, 0x6D);

void SkinIconButton(TImageButton* Button, const QString& Icon, int32_t Size, int32_t IconSize,
                    const QString& DownIcon) {
  if (!Button) return;
  const QString down = DownIcon.isEmpty() ? Icon : DownIcon;
  Button->setFixedSize(Size, Size);
  Button->SetNormalImage(TPicture(SkinTile(Size, Size, Qt::transparent, 6, Icon, IconSize, SkinIcon)));
  Button->SetMoveImage(TPicture(SkinTile(Size, Size, QColor(0x2C, 0x32, 0x3D), 6, Icon, IconSize, SkinIconHover)));
  Button->SetDownImage(TPicture(SkinTile(Size, Size, QColor(0x2C, 0x32, 0x3D), 6, Icon, IconSize, SkinAccent)));
  Button->SetDisabledImage(TPicture(SkinTile(Size, Size, Qt::transparent, 6, Icon, IconSize, SkinDisabled)));
  Button->SetNormalImage2(TPicture(SkinTile(Size, Size, QColor(0x25, 0x3D, 0x66), 6, down, IconSize, SkinIconHover)));
  Button->SetMoveImage2(TPicture(SkinTile(Size, Size, QColor(0x2D, 0x4B, 0x7D), 6, down, IconSize, SkinIconHover)));
  Button->SetDownImage2(TPicture(SkinTile(Size, Size, SkinAccent, 6, down, IconSize, SkinIconHover)));
  Button->SetDisabledImage2(TPicture(SkinTile(Size, Size, Qt::transparent, 6, down, IconSize, SkinDisabled)));
}

