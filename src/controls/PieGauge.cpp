/*
 * Composes the gauge off screen and copies it to the canvas in one step. Render starts from black,
 * combines the drawn pie into it by exclusive or, and then does the same with the text, white on
 * black, so the letters invert the colours under them. The setters keep the progress between the
 * bounds, and both the wedge and the text take their value from PercentDone.
 */
#include "controls/PieGauge.h"

#include <QPainter>
#include <cmath>

#include "platform/base/Conversions.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/MathUtils.h"

namespace {

// Exclusive or of Source into Target (same size, RGB32): on black it copies, under white it
// inverts.
void PieXorInto(QImage& Target, const QImage& Source) {
  for (int y = 0; y < Target.height(); ++y) {
    auto* t = reinterpret_cast<uint32_t*>(Target.scanLine(y));
    const auto* s = reinterpret_cast<const uint32_t*>(Source.constScanLine(y));
    // The exclusive or would cancel the two opaque alpha bytes, so alpha is set again by hand.
    for (int x = 0; x < Target.width(); ++x) t[x] = 0xFF000000u | ((t[x] ^ s[x]) & 0x00FFFFFFu);
  }
}

QImage PieBlackBitmap(int Width, int Height) {
  // A QImage without width or height is null and cannot be painted on, so each side is at least 1.
  QImage image(std::max(Width, 1), std::max(Height, 1), QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

[[noreturn]] void PieRangeError(int64_t Low, int64_t High) {
  throw EInvalidOperation(QStringLiteral("Value must be between %1 and %2").arg(Low).arg(High));
}

}  // namespace

TPieGauge::TPieGauge(QWidget* Parent) : TGraphicControl(Parent) {
  // Render fills every pixel, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(100, 100);
}

double TPieGauge::PercentOf(double A, double B, bool Exact) {
  if (B == 0) return 0;
  const double p = A * 100.0 / B;
  return Exact ? p : std::trunc(p);
}

double TPieGauge::PercentDone() const {
  // The range is taken in 64 bits because the difference of two 32-bit bounds can overflow. With
  // Digits at 0 the percentage is whole, so the wedge also moves in steps of one percent.
  return PercentOf(FCurValue - FMinValue, double(int64_t(FMaxValue) - int64_t(FMinValue)), FDigits != 0);
}

// repaint() draws at once instead of waiting for the event loop, so progress shows even during
// work that blocks the loop.
void TPieGauge::Changed() { repaint(); }

void TPieGauge::SetMinValue(int32_t Value) {
  if (Value == FMinValue) return;
  if (Value > FMaxValue) PieRangeError(-2147483647, int64_t(FMaxValue) - 1);
  FMinValue = Value;
  // The progress follows the bound so that it never lies below the minimum.
  if (FCurValue < Value) FCurValue = Value;
  Changed();
}

void TPieGauge::SetMaxValue(int32_t Value) {
  if (Value == FMaxValue) return;
  if (Value < FMinValue) PieRangeError(int64_t(FMinValue) + 1, 2147483647);
  FMaxValue = Value;
  if (FCurValue > Value) FCurValue = Value;
  Changed();
}

void TPieGauge::SetProgress(double Value) {
  // NaN would pass through the clamp and be stored, since comparisons with it are false.
  if (!std::isfinite(Value)) return;
  const double v = std::clamp(Value, double(FMinValue), double(FMaxValue));
  if (v == FCurValue) return;
  const double before = PercentDone();
  FCurValue = v;
  // With a range of 0 to 100000 and no digits, going from 1000 to 1500 stays at 1 percent and
  // paints nothing.
  if (PercentDone() != before) Changed();
}

void TPieGauge::AddProgress(int32_t Value) {
  SetProgress(FCurValue + Value);
  Changed();
}

void TPieGauge::SetShowText(bool Value) {
  if (Value == FShowText) return;
  FShowText = Value;
  Changed();
}

void TPieGauge::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  Changed();
}

void TPieGauge::SetForeColor(TColor Value) {
  if (Value == FForeColor) return;
  FForeColor = Value;
  Changed();
}

void TPieGauge::SetBackColor(TColor Value) {
  if (Value == FBackColor) return;
  FBackColor = Value;
  Changed();
}

void TPieGauge::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TPieGauge::SetPicture(const TPicture* Value) {
  // Null leaves the present picture in place.
  if (!Value) return;
  FPicture.Assign(*Value);
  update();
}

void TPieGauge::SetCountSectors(int32_t Value) { FCountSectors = std::clamp(Value, 1, 20); }

void TPieGauge::SetPrecision(int32_t Value) {
  if (Value == FPrecision) return;
  FPrecision = Value;
  Changed();
}

void TPieGauge::SetDigits(int32_t Value) {
  if (Value == FDigits) return;
  FDigits = Value;
  Changed();
}

QString TPieGauge::PercentText() const {
  // Precision and Digits are stored as given and limited here, where they are used.
  QString text = FloatToStrF(PercentDone(), ffFixed, std::clamp(FPrecision, 1, 18), std::clamp(FDigits, 0, 18)) +
                 QLatin1Char('%');
  text.replace(DecimalSeparator(), QLatin1Char('.'));
  return text;
}

void TPieGauge::DrawPie(QImage& Bitmap, const TRect& R) const {
  // The extra pixel makes W and H equal R.Right and R.Bottom under either border style: at width
  // 100 a bordered R runs from 1 to 99, and 98 + 1 is 99.
  const int32_t extra = FBorderStyle == bsSingle ? 1 : 0;
  const int32_t W = R.Right - R.Left + extra;
  const int32_t H = R.Bottom - R.Top + extra;
  QPainter canvas(&Bitmap);
  canvas.fillRect(QRect(R.Left, R.Top, R.Width(), R.Height()), QColorOf(FColor));
  // The two colours change places for the single wedge only; a ring of sectors ignores
  // InvertColor.
  const bool swap = FInvertColor && FCountSectors == 1;
  TPen pen;
  pen.SetColor(FBackColor);
  pen.SetWidth(1);
  TBrush brush;
  brush.SetColor(swap ? FForeColor : FBackColor);
  SelectPenAndBrush(canvas, pen, brush);
  CanvasEllipse(canvas, R.Left, R.Top, W, H);
  const double percent = PercentDone();
  // At 0 percent the wedge would end on the same rim point as at 100, the top, so the empty gauge
  // must skip the wedge.
  if (percent > 0) {
    brush.SetColor(swap ? FBackColor : FForeColor);
    SelectPenAndBrush(canvas, pen, brush);
    const int32_t rx = W / 2, ry = H / 2;
    // Angle 0 is the left end of the disc, and growing angles run clockwise over the top.
    const auto point = [&](double a) {
      return TPoint(int32_t(Round(rx * (1 - std::cos(a)))), int32_t(Round(ry * (1 - std::sin(a)))));
    };
    // The half turns the start to the top: 0 percent gives pi / 2, and 25 percent gives pi, the
    // right end.
    const double c = (percent / 50.0 + 0.5) * M_PI;
    if (FCountSectors == 1) {
      const TPoint p = point(c);
      CanvasPie(canvas, R.Left, R.Top, W, H, p.X, p.Y, rx, 0);
    } else {
      // The wedges are spread evenly from c, with 15 degrees on either side of their middle. Four
      // sectors at 25 percent point right, down, left and up; from 12 sectors on they leave no
      // gaps.
      for (int32_t i = 0; i < FCountSectors; ++i) {
        const double a = c + i * 2 * M_PI / FCountSectors;
        const TPoint p1 = point(a + M_PI / 12), p2 = point(a - M_PI / 12);
        CanvasPie(canvas, R.Left, R.Top, W, H, p1.X, p1.Y, p2.X, p2.Y);
      }
    }
  }
  if (FPicture.Width() >= 1 && !FPicture.Empty()) {
    // Transparency is set on a copy, so the host's picture keeps its own setting.
    TPicture picture;
    picture.Assign(FPicture);
    picture.SetTransparent(true);
    picture.StretchDraw(canvas, R);
  }
}

void TPieGauge::DrawPercentText(QImage& Work, const TRect& R) const {
  QImage text = PieBlackBitmap(Work.width(), Work.height());
  {
    // The block ends this painter before PieXorInto reads the image's pixels.
    QPainter canvas(&text);
    QFont f = font();
    // Smoothed edges would be grey, and grey combined by exclusive or gives stray colours around
    // the letters.
    f.setStyleStrategy(QFont::NoAntialias);
    canvas.setFont(f);
    canvas.setPen(Qt::white);
    const QFontMetrics metrics(f);
    const QString s = PercentText();
    const int x = (R.Right - R.Left - metrics.horizontalAdvance(s) + 1) / 2;
    const int y = (R.Bottom - R.Top - metrics.height() + 1) / 2;
    canvas.setClipRect(QRect(R.Left, R.Top, R.Width(), R.Height()));
    // drawText expects the baseline, hence the ascent added to the top of the centred line.
    canvas.drawText(x, y + metrics.ascent(), s);
  }
  PieXorInto(Work, text);
}

QImage TPieGauge::Render() const {
  QImage work = PieBlackBitmap(width(), height());
  TRect r(0, 0, width(), height());
  // The pie stays one pixel inside the control, and the black left around it is the border.
  if (FBorderStyle == bsSingle) r = TRect(1, 1, width() - 1, height() - 1);
  QImage pie = PieBlackBitmap(work.width(), work.height());
  DrawPie(pie, r);
  PieXorInto(work, pie);
  if (FShowText) DrawPercentText(work, r);
  return work;
}

void TPieGauge::Paint(QPainter& Canvas) { Canvas.drawImage(0, 0, Render()); }
