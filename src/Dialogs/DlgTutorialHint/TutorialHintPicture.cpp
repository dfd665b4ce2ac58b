/*
 * Paints the parts of a hint straight into the pixels of an ARGB32 picture whose colours are not
 * premultiplied. Start lays the veil, Highlight and DiscCut lower its alpha to let the window show
 * through, Blend lays antialiased art over it, and text is copied in as opaque pixels. The pixel
 * loops are limited to the picture's rectangle, so parts placed partly or wholly outside are cut
 * off. A later part changes the pixels of earlier ones, so callers choose the order.
 */
#include "Dialogs/DlgTutorialHint/TutorialHintPicture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace TutorialHintPicture {

namespace {

// Source-over of Colour on one pixel of a not premultiplied picture.
QRgb Over(QRgb Dst, QRgb Src) {
  // Colours are weighted by alpha and divided by the resulting alpha to stay unpremultiplied.
  // White at alpha 128 over black at 128 gives alpha 128 + 63 = 191 and channels of 255 * 128 /
  // 191 = 170.
  const int sa = qAlpha(Src), da = qAlpha(Dst);
  if (sa == 255 || da == 0) return Src;
  if (sa == 0) return Dst;
  const int oa = sa + da * (255 - sa) / 255;
  if (oa == 0) return 0;
  auto Mix = [&](int s, int d) { return (s * sa + d * da * (255 - sa) / 255) / oa; };
  return qRgba(Mix(qRed(Src), qRed(Dst)), Mix(qGreen(Src), qGreen(Dst)), Mix(qBlue(Src), qBlue(Dst)), oa);
}

// Draws a small picture made by Paint (in premultiplied form) over Picture at TopLeft.
template <class F>
void Blend(QImage& Picture, const QPoint& TopLeft, const QSize& Size, F Paint) {
  QImage Art(Size, QImage::Format_ARGB32);
  Art.fill(0);
  {
    // The inner scope ends the painter before the art's pixels are read.
    QPainter P(&Art);
    P.setRenderHint(QPainter::Antialiasing);
    Paint(P);
  }
  // Source columns count from TopLeft, not from the clipped edge: with TopLeft.x() at -5, picture
  // column 0 takes art column 5.
  const QRect Inside = QRect(TopLeft, Size) & Picture.rect();
  for (int y = Inside.top(); y <= Inside.bottom(); ++y) {
    auto* Row = reinterpret_cast<QRgb*>(Picture.scanLine(y));
    const auto* Src = reinterpret_cast<const QRgb*>(Art.constScanLine(y - TopLeft.y()));
    for (int x = Inside.left(); x <= Inside.right(); ++x) Row[x] = Over(Row[x], Src[x - TopLeft.x()]);
  }
}

// Replaces pixels without blending and writes Colour's alpha as it is, so the result is opaque
// only when Colour is.
void FillOpaque(QImage& Picture, const QRect& R, QRgb Colour) {
  const QRect Inside = R & Picture.rect();
  for (int y = Inside.top(); y <= Inside.bottom(); ++y) {
    auto* Row = reinterpret_cast<QRgb*>(Picture.scanLine(y));
    for (int x = Inside.left(); x <= Inside.right(); ++x) Row[x] = Colour;
  }
}

// Copies the text of a black-filled Block at At: the fill is left out, the rest written opaque.
void CopyText(QImage& Picture, const QImage& Block, const QRect& At) {
  const QRect Inside = At & Picture.rect();
  for (int y = Inside.top(); y <= Inside.bottom(); ++y) {
    auto* Row = reinterpret_cast<QRgb*>(Picture.scanLine(y));
    const auto* Src = reinterpret_cast<const QRgb*>(Block.constScanLine(y - At.y()));
    for (int x = Inside.left(); x <= Inside.right(); ++x) {
      const QRgb S = Src[x - At.x()];
      // The alpha byte is ignored in the test. A grey edge pixel such as 0x404040 is kept and made
      // opaque, while pure black counts as fill, so black text would vanish.
      if ((S & 0xFFFFFFu) != 0) Row[x] = S | 0xFF000000u;
    }
  }
}

}  // namespace

// Halves go to the even neighbour in the default rounding mode: 112.5 gives 112 and 121.5 gives
// 122.
int RoundEven(double X) { return static_cast<int>(std::nearbyint(X)); }

QImage Start(const QSize& Size) {
  // A negative side becomes 0; the picture is then null and the pixel loops have nothing to do.
  QImage Picture(Size.expandedTo(QSize(0, 0)), QImage::Format_ARGB32);
  Picture.fill(VeilColour);
  return Picture;
}

void Highlight(QImage& Picture, const QRect& T, int A) {
  if (T.isEmpty()) return;
  const QRect Inside = T & Picture.rect();
  const QRgb Fill = qRgba(255, 255, 255, A);
  for (int y = Inside.top(); y <= Inside.bottom(); ++y) {
    auto* Row = reinterpret_cast<QRgb*>(Picture.scanLine(y));
    // The alpha is masked bit by bit, not capped: 255 becomes 50, but 128 becomes 0. The window
    // shows through, tinted by what colour is left.
    for (int x = Inside.left(); x <= Inside.right(); ++x) Row[x] = Over(Row[x], Fill) & 0x32FFFFFFu;
  }
  // The frame comes after the masking, or it would fade as well. It lies inside T, two pixels
  // thick; bottom() and right() are the last row and column, hence the - 1. A side outside the
  // picture is left out, not moved to the edge.
  FillOpaque(Picture, QRect(T.left(), T.top(), T.width(), 2), AmberColour);
  FillOpaque(Picture, QRect(T.left(), T.bottom() - 1, T.width(), 2), AmberColour);
  FillOpaque(Picture, QRect(T.left(), T.top(), 2, T.height()), AmberColour);
  FillOpaque(Picture, QRect(T.right() - 1, T.top(), 2, T.height()), AmberColour);
}

void DiscCut(QImage& Picture, const QPoint& TopLeft) {
  QImage Mask(DiscSize, DiscSize, QImage::Format_ARGB32);
  Mask.fill(0);
  {
    QPainter P(&Mask);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Qt::NoPen);
    P.setBrush(Qt::white);
    P.drawEllipse(QRectF(0.5, 0.5, DiscSize - 1, DiscSize - 1));
  }
  for (int j = 0; j < DiscSize; ++j)
    for (int i = 0; i < DiscSize; ++i) {
      const QPoint At = TopLeft + QPoint(i, j);
      // Any coverage counts, so the cut has a hard edge. Ring's line, which covers the outer two
      // pixels, is drawn over it.
      if (qAlpha(Mask.pixel(i, j)) == 0 || !Picture.rect().contains(At)) continue;
      auto* Row = reinterpret_cast<QRgb*>(Picture.scanLine(At.y()));
      Row[At.x()] &= 0x32FFFFFFu;
    }
}

void Ring(QImage& Picture, const QPoint& TopLeft) {
  Blend(Picture, TopLeft, QSize(DiscSize, DiscSize), [](QPainter& P) {
    P.setPen(QPen(QColor::fromRgba(AmberColour), 2));
    P.drawEllipse(QRectF(1, 1, DiscSize - 2, DiscSize - 2));
  });
}

void DoubleArrow(QImage& Picture, const QPoint& TopLeft) {
  // ShowCuttingHint centres this art with its own literal 26, so the two widths must change
  // together.
  Blend(Picture, TopLeft, QSize(26, 13), [](QPainter& P) {
    P.setPen(QPen(QColor::fromRgba(AmberColour), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.drawLine(QPointF(2, 6.5), QPointF(24, 6.5));
    P.drawPolyline(QPolygonF({QPointF(7, 1.5), QPointF(2, 6.5), QPointF(7, 11.5)}));
    P.drawPolyline(QPolygonF({QPointF(19, 1.5), QPointF(24, 6.5), QPointF(19, 11.5)}));
  });
}

// Callers place arrows and texts by these sizes, so a change here moves the layouts as well.
QSize ArrowSize(int Kind) { return Kind == 0 ? QSize(35, 35) : QSize(33, 37); }

void Arrow(QImage& Picture, int Kind, const QPoint& TopLeft) {
  const QSize Size = ArrowSize(Kind);
  Blend(Picture, TopLeft, Size, [Kind, Size](QPainter& P) {
    P.setPen(QPen(QColor::fromRgba(AmberColour), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double W = Size.width(), H = Size.height();
    QPainterPath Stroke;
    QPolygonF Head;
    // The head's middle point is the tip: (29, 32) for kind 0, (6, 34) for kind 1 and (3, 6) for
    // the rest. The painter has no brush by default, so the open curve is stroked and not filled.
    if (Kind == 0) {  // from the upper left, bending right and down
      Stroke.moveTo(3, 4);
      Stroke.quadTo(W - 6, 4, W - 6, H - 4);
      Head << QPointF(W - 12, H - 10) << QPointF(W - 6, H - 3) << QPointF(W - 1, H - 10);
    } else if (Kind == 1) {  // from the upper right, bending left and down
      Stroke.moveTo(W - 3, 4);
      Stroke.quadTo(6, 4, 6, H - 4);
      Head << QPointF(1, H - 10) << QPointF(6, H - 3) << QPointF(12, H - 10);
    } else {  // from the lower right, rising and bending left
      Stroke.moveTo(W - 4, H - 3);
      Stroke.quadTo(W - 4, 6, 4, 6);
      Head << QPointF(10, 1) << QPointF(3, 6) << QPointF(10, 12);
    }
    P.drawPath(Stroke);
    P.drawPolyline(Head);
  });
}

QFont HintFont(int PixelSize, bool Bold) {
  // Qt substitutes another font where this one is not installed, so text widths must be measured,
  // not assumed. A pixel size does not vary with the screen's DPI.
  QFont Font(QStringLiteral("Noto Sans"));
  Font.setPixelSize(PixelSize);
  Font.setBold(Bold);
  return Font;
}

QList<TTextLine> Lines(const QStringList& Texts, const QFont& Font, QSize* BlockSize) {
  const QFontMetrics M(Font);
  QList<TTextLine> Out;
  int Width = 0, Y = 0;
  for (const QString& T : Texts) {
    Out.append({T, Font, Y});
    Width = std::max(Width, M.horizontalAdvance(T));
    Y += M.height();
  }
  // The block is at least 2.1 lines high. With lines of 27, one or two lines give 57 and three
  // give 81. BlockSize may be null.
  if (BlockSize) *BlockSize = QSize(Width, std::max(RoundEven(2.1 * M.height()), Y));
  return Out;
}

QRect TextBlock(QImage& Picture, const QList<TTextLine>& Lines, const QSize& BlockSize, int X, int Y) {
  if (BlockSize.isEmpty()) return QRect();
  // Only the right edge is kept, with a margin of 5: a block 300 wide at X 800 in a picture 1000
  // wide moves to 695. A block wider than the picture gets a negative X and loses its left part.
  if (X + BlockSize.width() > Picture.width() - 5) X = Picture.width() - 5 - BlockSize.width();
  // White text on black: the black fill is left out, every other pixel written opaque.
  QImage Block(BlockSize, QImage::Format_ARGB32);
  Block.fill(0xFF000000u);
  {
    QPainter P(&Block);
    P.setRenderHint(QPainter::TextAntialiasing);
    P.setPen(Qt::white);
    for (const TTextLine& L : Lines) {
      P.setFont(L.Font);
      // drawText takes the baseline while L.Y is the line's top, so the ascent is added.
      P.drawText(QPoint(0, L.Y + QFontMetrics(L.Font).ascent()), L.Text);
    }
  }
  const QRect At(X, Y, BlockSize.width(), BlockSize.height());
  CopyText(Picture, Block, At);
  return At;
}

// The four lines overwrite the old ones with a plain colour, so the hover state can be switched in
// a finished picture without redrawing the rest.
void CloseButtonFrame(QImage& Picture, const QRect& Button, bool Hover) {
  const QRgb C = Hover ? 0xFFFFFFFFu : CloseFrameColour;
  FillOpaque(Picture, QRect(Button.left(), Button.top(), Button.width(), 1), C);
  FillOpaque(Picture, QRect(Button.left(), Button.bottom(), Button.width(), 1), C);
  FillOpaque(Picture, QRect(Button.left(), Button.top(), 1, Button.height()), C);
  FillOpaque(Picture, QRect(Button.right(), Button.top(), 1, Button.height()), C);
}

QRect CloseButton(QImage& Picture, int M, int D, double Scale, bool Hover) {
  const QFont Font = HintFont(RoundEven(16 * Scale));
  const QString Text = QStringLiteral("Закрыть подсказку");
  const QFontMetrics FM(Font);
  // As wide as the design asks, wider when the font's text would not fit past the cross.
  const QSize Size(std::max(RoundEven(CloseWidth * Scale), RoundEven(40 * Scale) + FM.horizontalAdvance(Text) +
                                                                RoundEven(12 * Scale)),
                   RoundEven(CloseHeight * Scale));
  // M is the gap to the picture's right edge and D the one to its top: in a picture 1000 wide, a
  // button 200 wide with M 22 starts at 778.
  const QRect Button(Picture.width() - M - Size.width(), D, Size.width(), Size.height());
  CloseButtonFrame(Picture, Button, Hover);
  // The cross is given in unscaled coordinates and the painter scales its line width too. It ends
  // at x 33, which is why the text starts no earlier than 40.
  Blend(Picture, Button.topLeft(), Size, [Scale](QPainter& P) {
    P.scale(Scale, Scale);
    P.setPen(QPen(Qt::white, 2));
    P.drawLine(QPointF(19, 16), QPointF(33, 30));
    P.drawLine(QPointF(33, 16), QPointF(19, 30));
  });
  const int OffsetTextX = Scale == 1.0 ? 12 : RoundEven(15 * Scale);
  // Centred past the cross, never over it (a wider fallback font).
  const int TX = std::max((Size.width() - FM.horizontalAdvance(Text)) / 2 + OffsetTextX, RoundEven(40 * Scale));
  const int TY = (Size.height() - FM.height()) / 2;
  // The text is drawn like a text block, without the block's own clamp.
  QImage Block(Size, QImage::Format_ARGB32);
  Block.fill(0xFF000000u);
  {
    QPainter P(&Block);
    P.setPen(Qt::white);
    P.setFont(Font);
    P.drawText(QPoint(TX, TY + FM.ascent()), Text);
  }
  // CopyText skips the black fill, so the cross drawn before stays. The returned rectangle becomes
  // the hint's CloseRect, used for both the press and the hover test.
  CopyText(Picture, Block, Button);
  return Button;
}

}  // namespace TutorialHintPicture
