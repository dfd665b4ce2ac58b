/*
 * Renders the program's artwork into pictures and hands them to the controls. SkinArt turns an SVG
 * resource into a tinted image, SkinTile sets it on a rounded fill, and SkinIconButton makes eight
 * such tiles for a button. The cut handle and position line go to SkinCutPosbar, and
 * ScrollBarPieces cuts the strips that SkinScrollBar assigns. Pictures are made for the size known
 * at the call, so a control whose size changes later keeps the old ones until it is skinned again.
 */
#include "controls/SkinArt.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPainterPath>
#include <algorithm>

#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "controls/PosBar.h"

QImage SkinArt(const QString& Name, int32_t W, int32_t H, const QColor& Tint) {
  if (W <= 0 || H <= 0) return QImage();
  QImageReader reader(QStringLiteral(":/art/%1.svg").arg(Name));
  // The size is set before reading, so the SVG is rasterized at W x H and not scaled afterwards as
  // pixels.
  reader.setScaledSize(QSize(W, H));
  QImage image = reader.read();
  if (image.isNull()) return image;
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (Tint.isValid()) {
    QPainter p(&image);
    // SourceIn multiplies the tint by the alpha already in the image: a half-covered edge pixel
    // stays half covered, and empty pixels stay empty.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), Tint);
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

QCursor PipetteCursor() {
  constexpr int32_t Size = 24;
  const QImage Light = SkinArt(QStringLiteral("pipette"), Size, Size, QColor(Qt::white));
  const QImage Dark = SkinArt(QStringLiteral("pipette"), Size, Size, QColor(Qt::black));
  if (Light.isNull()) return QCursor(Qt::CrossCursor);
  // One spare pixel on each side leaves room for the dark rim around the 24-pixel icon.
  QImage Picture(Size + 2, Size + 2, QImage::Format_ARGB32_Premultiplied);
  Picture.fill(Qt::transparent);
  QPainter P(&Picture);
  // The dark copy is drawn at the eight offsets around (1, 1), and the light one then covers the
  // middle, which leaves a rim one pixel wide.
  for (int32_t dx = 0; dx <= 2; ++dx)
    for (int32_t dy = 0; dy <= 2; ++dy)
      if (dx != 1 || dy != 1) P.drawImage(dx, dy, Dark);
  P.drawImage(1, 1, Light);
  P.end();
  return QCursor(QPixmap::fromImage(Picture), 4, Size - 3);
}

QImage SkinTile(int32_t W, int32_t H, const QColor& Fill, int32_t Radius, const QString& Icon, int32_t IconSize,
                const QColor& IconColor) {
  // At least one pixel each way, because a QImage without area is null and cannot be painted on.
  QImage image(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  if (Fill.alpha() > 0) {
    QPainterPath path;
    // The half-pixel inset keeps the antialiased edge inside the image. Qt limits the radius to
    // half the side: a 14-pixel tile has a 13-pixel rectangle, so radius 7 becomes 6.5 and the
    // fill is a disc.
    path.addRoundedRect(QRectF(0.5, 0.5, W - 1.0, H - 1.0), Radius, Radius);
    p.fillPath(path, Fill);
  }
  if (!Icon.isEmpty() && IconSize > 0) {
    const QImage icon = SkinArt(Icon, IconSize, IconSize, IconColor);
    p.drawImage((W - IconSize) / 2, (H - IconSize) / 2, icon);
  }
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QImage SkinCutHandle(bool Left, int32_t Height, const QColor& Fill, const QColor& Edge) {
  QImage I(10, Height, QImage::Format_ARGB32_Premultiplied);
  I.fill(Qt::transparent);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  // With Height 16 the left handle has its upright edge at x = 9.5 from 0.5 to 15.5, and its top
  // slopes down to 6.4 at x = 0.5. Coordinates on half pixels let the one-pixel outline fill whole
  // pixels on the straight edges.
  const double B = Height - 0.5, Slant = Height * 0.4;
  const QPolygonF Shape = Left ? QPolygonF{{9.5, 0.5}, {9.5, B}, {0.5, B}, {0.5, Slant}}
                               : QPolygonF{{0.5, 0.5}, {0.5, B}, {9.5, B}, {9.5, Slant}};
  P.setPen(QPen(Edge, 1));
  P.setBrush(Fill);
  P.drawPolygon(Shape);
  return I;
}

QImage SkinPositionLine(int32_t Height) {
  QImage I(3, Height, QImage::Format_ARGB32_Premultiplied);
  I.fill(QColor(0x0B, 0x0D, 0x12));
  QPainter P(&I);
  P.fillRect(1, 0, 1, Height, Qt::white);
  return I;
}

void SkinPosbar(TPosbar* Bar) {
  if (!Bar) return;
  Bar->SetBackColor(SkinTColor(QColor(0x2B, 0x33, 0x3A)));
  Bar->SetForeColor(SkinTColor(SkinAccent));
  // The border has the track's colour, so no separate outline stands out.
  Bar->SetBorderColor(SkinTColor(QColor(0x2B, 0x33, 0x3A)));
  Bar->SetSize(4);
  Bar->SetThumbImage(TPicture(SkinTile(14, 14, QColor(0xE8, 0xEC, 0xF2), 7)));
  Bar->SetThumbMoveImage(TPicture(SkinTile(14, 14, SkinAccent.lighter(130), 7)));
}

void SkinCutPosbar(TPosbar* Bar) {
  if (!Bar) return;
  Bar->SetStyle(pbsGauge);
  Bar->SetCutMode(true);
  // The bar starts with the empty range 0 to 0. SetMin and SetMax leave the cut points alone, so a
  // new bar's CutEnd of 100 must be brought down by its own setter.
  Bar->SetMin(0);
  Bar->SetMax(0);
  Bar->SetCutBegin(0);
  Bar->SetCutEnd(0);
  Bar->SetPosition(0);
  Bar->SetBackColor(SkinTColor(SkinLightestPanel));
  Bar->SetBorderColor(SkinTColor(SkinBorder));
  Bar->SetForeColor(SkinTColor(SkinAccent));
  Bar->SetSize(8);
  Bar->SetUseMagnetization(false);
  Bar->SetCutLeftImage(TPicture(SkinCutHandle(true, 16, SkinAccent, Qt::white)));
  Bar->SetCutRightImage(TPicture(SkinCutHandle(false, 16, SkinAccent, Qt::white)));
  Bar->SetThumbImage(TPicture(SkinPositionLine(24)));
  // Room for the 24-pixel position line, the tallest of the three pictures, with two pixels to
  // spare.
  Bar->setMinimumHeight(26);
}

namespace {

// The three pieces of a scroll bar's skin along the bar: a first cap, a one-pixel middle that the
// bar stretches and a last cap, cut from one rounded body Thick across.
struct TScrollPieces {
  QImage First, Middle, Last;
};

TScrollPieces ScrollBarPieces(bool Horizontal, int32_t Thick, const QColor& Back, int32_t Body, const QColor& Fill) {
  constexpr int32_t Cap = 4;
  // Nine pixels along the bar: 0 to 3 for the first cap, 4 for the middle and 5 to 8 for the last.
  // The stretched middle pixel lies where the body is thickest.
  const int32_t Along = Cap * 2 + 1;
  QImage image(Horizontal ? Along : Thick, Horizontal ? Thick : Along, QImage::Format_ARGB32_Premultiplied);
  // Without a valid Back the surroundings stay transparent, so a thumb lets the track show around
  // it.
  image.fill(Back.isValid() ? Back : QColor(Qt::transparent));
  {
    // The inner scope ends the painter before the image is converted and replaced.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the body across the bar: Thick 16 and Body 12 leave 2 pixels on each side.
    const double Inset = (Thick - Body) / 2.0;
    const QRectF R = Horizontal ? QRectF(0, Inset, Along, Body) : QRectF(Inset, 0, Body, Along);
    QPainterPath path;
    path.addRoundedRect(R, Body / 2.0, Body / 2.0);
    p.fillPath(path, Fill);
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  const auto Cut = [&](int32_t From, int32_t Length) {
    return Horizontal ? image.copy(From, 0, Length, Thick) : image.copy(0, From, Thick, Length);
  };
  return {Cut(0, Cap), Cut(Cap, 1), Cut(Cap + 1, Cap)};
}

}  // namespace

void SkinScrollBar(TImageScrollBar* Bar) {
  if (!Bar) return;
  const bool H = Bar->Kind() == sbHorizontal;
  // The thickness is read here, so the bar needs its final size as well as its kind before the
  // call. A bar 16 thick gets a 12-pixel thumb and a 5-pixel groove; the lower limits keep very
  // thin bars drawable.
  const int32_t Thick = std::max(H ? Bar->height() : Bar->width(), 4);
  const int32_t ThumbBody = std::max(Thick - 4, 2);
  const TScrollPieces Track = ScrollBarPieces(H, Thick, SkinPanelDark, std::max(Thick / 3, 2), SkinLightestPanel);
  const TScrollPieces Normal = ScrollBarPieces(H, Thick, QColor(), ThumbBody, QColor(0x4A, 0x52, 0x60));
  const TScrollPieces Move = ScrollBarPieces(H, Thick, QColor(), ThumbBody, QColor(0x63, 0x6C, 0x7C));
  const TScrollPieces Down = ScrollBarPieces(H, Thick, QColor(), ThumbBody, SkinAccent);
  // Each picture set: its pieces, then the setters of its middle and of its two ends along the bar.
  using TSet = void (TImageScrollBar::*)(const TPicture&);
  // Pieces is a reference to one of the local sets above, which outlive the loop that uses it.
  struct TPart {
    const TScrollPieces& Pieces;
    TSet Middle, First, Last;
  };
  using B = TImageScrollBar;
  const TPart Parts[] = {
      {Track, &B::SetBackgroundC, H ? &B::SetBackgroundL : &B::SetBackgroundT, H ? &B::SetBackgroundR : &B::SetBackgroundB},
      {Normal, &B::SetThumbC, H ? &B::SetThumbL : &B::SetThumbT, H ? &B::SetThumbR : &B::SetThumbB},
      {Move, &B::SetThumbMoveC, H ? &B::SetThumbMoveL : &B::SetThumbMoveT, H ? &B::SetThumbMoveR : &B::SetThumbMoveB},
      {Down, &B::SetThumbDownC, H ? &B::SetThumbDownL : &B::SetThumbDownT, H ? &B::SetThumbDownR : &B::SetThumbDownB},
  };
  for (const TPart& P : Parts) {
    (Bar->*P.Middle)(TPicture(P.Pieces.Middle));
    (Bar->*P.First)(TPicture(P.Pieces.First));
    (Bar->*P.Last)(TPicture(P.Pieces.Last));
  }
  Bar->update();
}

TImageButton* NewSkinIconButton(QWidget* Parent, const char* Name, const QString& Icon, int32_t Size, int32_t Tag,
                                const QString& Hint, const QString& DownIcon) {
  auto* B = new TImageButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  // With Size 10 or less the icon size is not positive, and SkinTile then draws no icon.
  SkinIconButton(B, Icon, Size, Size - 10, DownIcon);
  B->setFixedSize(Size, Size);
  B->Tag = Tag;
  if (!Hint.isEmpty()) B->setToolTip(Hint);
  return B;
}

void SkinIconButton(TImageButton* Button, const QString& Icon, int32_t Size, int32_t IconSize,
                    const QString& DownIcon) {
  if (!Button) return;
  const QString down = DownIcon.isEmpty() ? Icon : DownIcon;
  Button->setFixedSize(Size, Size);
  Button->SetNormalImage(TPicture(SkinTile(Size, Size, Qt::transparent, 6, Icon, IconSize, SkinIcon)));
  Button->SetMoveImage(TPicture(SkinTile(Size, Size, QColor(0x2C, 0x32, 0x3D), 6, Icon, IconSize, SkinIconHover)));
  Button->SetDownImage(TPicture(SkinTile(Size, Size, QColor(0x2C, 0x32, 0x3D), 6, Icon, IconSize, SkinAccent)));
  Button->SetDisabledImage(TPicture(SkinTile(Size, Size, Qt::transparent, 6, Icon, IconSize, SkinDisabled)));
  // In the latched set the accent fills the pressed tile, while in the first set it colours the
  // pressed icon. The disabled tile is transparent in both, so without a DownIcon a disabled
  // button looks the same latched or not.
  Button->SetNormalImage2(TPicture(SkinTile(Size, Size, QColor(0x25, 0x3D, 0x66), 6, down, IconSize, SkinIconHover)));
  Button->SetMoveImage2(TPicture(SkinTile(Size, Size, QColor(0x2D, 0x4B, 0x7D), 6, down, IconSize, SkinIconHover)));
  Button->SetDownImage2(TPicture(SkinTile(Size, Size, SkinAccent, 6, down, IconSize, SkinIconHover)));
  Button->SetDisabledImage2(TPicture(SkinTile(Size, Size, Qt::transparent, 6, down, IconSize, SkinDisabled)));
}
