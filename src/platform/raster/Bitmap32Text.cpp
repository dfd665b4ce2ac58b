// Text on TBitmap32. Glyph coverage comes from QPainter on an 8-bit mask at 96 dots per inch; our own
// loop lays the colour onto the bitmap with its combine mode, so colours under alpha 0 stay data and
// the clip rectangle holds.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Bitmap32Pixels.h"

namespace {

constexpr int kMaskDotsPerMeter = 3780;  // 96 dots per inch

QImage NewMask(int Width, int Height) {
  QImage mask(Width, Height, QImage::Format_Alpha8);
  mask.setDotsPerMeterX(kMaskDotsPerMeter);
  mask.setDotsPerMeterY(kMaskDotsPerMeter);
  return mask;
}

// A paint device of 96 dots per inch for measuring.
const QImage& MetricsDevice() {
  thread_local const QImage device = NewMask(1, 1);
  return device;
}

}  // namespace

int32_t TBitmap32::TextWidth(const QString& Text) const {
  return QFontMetrics(FFont, &MetricsDevice()).horizontalAdvance(Text);
}

int32_t TBitmap32::TextHeight(const QString&) const { return QFontMetrics(FFont, &MetricsDevice()).height(); }

TSize TBitmap32::TextExtent(const QString& Text) const {
  const QFontMetrics metrics(FFont, &MetricsDevice());
  return TSize(metrics.horizontalAdvance(Text), metrics.height());
}

void TBitmap32::RenderText(int32_t X, int32_t Y, const QString& Text, int32_t AALevel, TColor32 Color) {
  if (Text.isEmpty() || FClipRect.IsEmpty() || (Color >> 24) == 0) return;
  QFont font = FFont;
  font.setStyleStrategy(AALevel == 0 ? QFont::NoAntialias : QFont::PreferAntialias);
  const QFontMetrics metrics(font, &MetricsDevice());
  const int64_t baseline = static_cast<int64_t>(Y) + metrics.ascent();
  // Everything the glyphs may touch: their bounding box around the pen position, and the text cell,
  // with a pixel to spare for antialiasing; cut to the clip.
  const QRect box = metrics.boundingRect(Text);
  const int64_t left = std::min<int64_t>(static_cast<int64_t>(X) + box.left(), X) - 2;
  const int64_t top = std::min<int64_t>(baseline + box.top(), Y) - 2;
  const int64_t right = std::max<int64_t>(static_cast<int64_t>(X) + box.left() + box.width(),
                                          static_cast<int64_t>(X) + metrics.horizontalAdvance(Text)) + 2;
  const int64_t bottom = std::max<int64_t>(baseline + box.top() + box.height(), static_cast<int64_t>(Y) + metrics.height()) + 2;
  const int32_t l = static_cast<int32_t>(std::max<int64_t>(left, FClipRect.Left));
  const int32_t t = static_cast<int32_t>(std::max<int64_t>(top, FClipRect.Top));
  const int32_t r = static_cast<int32_t>(std::min<int64_t>(right, FClipRect.Right));
  const int32_t b = static_cast<int32_t>(std::min<int64_t>(bottom, FClipRect.Bottom));
  if (r <= l || b <= t) return;

  QImage mask = NewMask(r - l, b - t);
  mask.fill(0);
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::TextAntialiasing, AALevel != 0);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 255));
    painter.drawText(QPointF(static_cast<double>(static_cast<int64_t>(X) - l), static_cast<double>(baseline - t)), Text);
  }
  const TColor32 rgb = Color & 0x00FFFFFFu;
  const uint32_t alpha = Color >> 24;
  for (int32_t y = t; y < b; ++y) {
    const uchar* coverage = mask.constScanLine(y - t);
    TColor32* d = ScanLine(y) + l;
    for (int32_t x = 0; x < r - l; ++x) {
      const uint32_t c = coverage[x];
      if (c == 0) continue;
      const TColor32 f = rgb | (Bitmap32Pixels::Div255(alpha * c) << 24);
      d[x] = Bitmap32Pixels::CombineOne(FCombineMode, f, d[x]);
    }
  }
  Changed();
}
