#include "controls/CanvasDraw.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Picture.h"

namespace {

// The process's one gradient, made on first use.
TGradient& CanvasDrawGradient() {
  static TGradient gradient;
  return gradient;
}

// "&x" -> "x", "&&" -> "&" (what the mnemonic display leaves as characters).
QString CanvasDrawStripPrefix(const QString& Text) {
  QString out;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text.at(i) == QLatin1Char('&') && i + 1 < Text.size()) ++i;
    out += Text.at(i);
  }
  return out;
}

}  // namespace

int32_t AlignedOffset(int32_t CellSize, int32_t Size, int32_t Alignment, bool Horizontal) {
  switch (Alignment) {
    case 0: return Horizontal ? 2 : 0;
    case 1: return Horizontal ? CellSize - Size - 2 : CellSize - Size;
    default: return (CellSize - Size) / 2;
  }
}

void DrawTextRect(QPainter& Canvas, TRect& Rect, QString& Text, TTextFormat Format) {
  int flags = 0;
  if (Format & tfRight)
    flags |= Qt::AlignRight;
  else if (Format & tfCenter)
    flags |= Qt::AlignHCenter;
  else
    flags |= Qt::AlignLeft;
  if (Format & tfBottom)
    flags |= Qt::AlignBottom;
  else if (Format & tfVerticalCenter)
    flags |= Qt::AlignVCenter;
  else
    flags |= Qt::AlignTop;
  if (Format & tfSingleLine) flags |= Qt::TextSingleLine;
  if ((Format & tfWordBreak) && !(Format & tfSingleLine)) flags |= Qt::TextWordWrap;
  if (Format & tfExpandTabs) flags |= Qt::TextExpandTabs;
  if (Format & tfNoClip) flags |= Qt::TextDontClip;
  const bool prefix = !(Format & tfNoPrefix);
  if (prefix) flags |= Qt::TextShowMnemonic;

  const QFontMetrics metrics(Canvas.font());
  const QRect box(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  QString shown = Text;
  const Qt::TextElideMode elide = (Format & tfPathEllipsis)  ? Qt::ElideMiddle
                                  : (Format & tfEndEllipsis) ? Qt::ElideRight
                                                             : Qt::ElideNone;
  if (elide != Qt::ElideNone) {
    // Eliding works on the characters shown, so a mnemonic text is elided without its markers.
    const QString plain = prefix ? CanvasDrawStripPrefix(Text) : Text;
    if (metrics.horizontalAdvance(plain) > box.width()) {
      shown = metrics.elidedText(plain, elide, std::max(box.width(), 0));
      if (prefix) shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }
    if (Format & tfModifyString) Text = prefix ? CanvasDrawStripPrefix(shown) : shown;
  }
  if (Format & tfCalcRect) {
    if (Format & tfSingleLine) {
      Rect.Right = Rect.Left + metrics.horizontalAdvance(prefix ? CanvasDrawStripPrefix(shown) : shown);
      Rect.Bottom = Rect.Top + metrics.height();
      return;
    }
    const QRect needed = metrics.boundingRect(QRect(box.left(), box.top(), std::max(box.width(), 1), 100000),
                                              flags & ~(Qt::AlignVCenter | Qt::AlignBottom), shown);
    Rect.Right = Rect.Left + needed.width();
    Rect.Bottom = Rect.Top + needed.height();
    return;
  }
  Canvas.save();
  if (Format & tfRtlReading) Canvas.setLayoutDirection(Qt::RightToLeft);
  Canvas.drawText(box, flags, shown);
  Canvas.restore();
}

void DrawTextAligned(QPainter& Canvas, const QString& Text, const TRect& Rect, int32_t Horizontal, int32_t Vertical,
                     bool WordWrap) {
  Canvas.save();
  Canvas.setBrush(Qt::NoBrush);
  Canvas.setBackgroundMode(Qt::TransparentMode);
  TRect r(Rect.Left + 2, Rect.Top + 2, Rect.Right - 2, Rect.Bottom - 2);
  TTextFormat format = tfNoPrefix | tfNoClip;
  format |= Horizontal == 1 ? tfRight : Horizontal == 2 ? tfCenter : tfLeft;
  format |= Vertical == 1 ? tfBottom : Vertical == 2 ? tfVerticalCenter : tfTop;
  format |= WordWrap ? TTextFormat(tfWordBreak) : (tfSingleLine | tfEndEllipsis);
  QString text = Text;
  DrawTextRect(Canvas, r, text, format);
  Canvas.restore();
}

void DrawGraphicAligned(QPainter& Canvas, const TRect& Rect, const TPicture* Picture, int32_t Horizontal,
                        int32_t Vertical) {
  if (!Picture || Picture->Empty()) return;
  Picture->Draw(Canvas, Rect.Left + AlignedOffset(Rect.Width(), Picture->Width(), Horizontal, true),
                Rect.Top + AlignedOffset(Rect.Height(), Picture->Height(), Vertical, false));
}

void DrawBitmap32Aligned(QPainter& Canvas, const TRect& Rect, const TBitmap32* Bitmap, int32_t Horizontal,
                         int32_t Vertical) {
  if (!Bitmap || Bitmap->Empty()) return;
  // Blended by the bitmap's own draw mode over what the canvas shows.
  Bitmap->DrawTo(Canvas, Rect.Left + AlignedOffset(Rect.Width(), Bitmap->Width(), Horizontal, true),
                 Rect.Top + AlignedOffset(Rect.Height(), Bitmap->Height(), Vertical, false));
}

void DrawGradientRect(QPainter& Canvas, const TRect& Rect, TColor StartColor, TColor EndColor,
                      TGradientStyle Style) {
  TGradient& gradient = CanvasDrawGradient();
  gradient.BeginUpdate();
  gradient.SetStyle(Style);
  gradient.SetStartColor(StartColor);
  gradient.SetEndColor(EndColor);
  gradient.EndUpdate();
  if (Rect.IsEmpty()) return;
  Canvas.drawImage(QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()), gradient.Pattern());
}
