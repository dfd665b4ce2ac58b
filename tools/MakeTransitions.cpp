// Writes the generated part of the transition catalogue into the program's "Transitions/" folder:
// the two sample pictures "A.jpg" and "B.jpg", sixty grey masks "Mask/<k>.jpg" (ramps, radial,
// elliptic and diamond shapes, sweeps, spirals, blinds, waves, smooth noise) and the thumbnails
// "Main/<n>.png" and "Gradient/<n>.png", each drawn by the program's own transition from A to B.
// Usage: tm_make_transitions <Transitions folder>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/transitions/TransitionTables.h"
#include "foundation/UtilsBitmap.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/ImageTransitions.h"

namespace {

constexpr double Pi = std::numbers::pi;

uint32_t Hash(uint32_t X, uint32_t Y, uint32_t Seed) {
  uint32_t h = X * 0x8DA6B343u ^ Y * 0xD8163841u ^ Seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// Smooth value noise in [0, 1] at (X, Y) in lattice units.
double Noise(double X, double Y, uint32_t Seed) {
  const double x0 = std::floor(X), y0 = std::floor(Y);
  const double tx = X - x0, ty = Y - y0;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const auto v = [&](double Dx, double Dy) {
    return (Hash(static_cast<uint32_t>(x0 + Dx), static_cast<uint32_t>(y0 + Dy), Seed) & 0xFFFF) / 65535.0;
  };
  const double top = v(0, 0) + (v(1, 0) - v(0, 0)) * sx, bottom = v(0, 1) + (v(1, 1) - v(0, 1)) * sx;
  return top + (bottom - top) * sy;
}

double Fraction(double V) { return V - std::floor(V); }

// Clockwise from Start (in turns, 0 = twelve o'clock) around the centre, in [0, 1).
double Turn(double Dx, double Dy, double Start) { return Fraction(std::atan2(Dx, -Dy) / (2 * Pi) + 1 - Start); }

// Mask k at (Fx, Fy) in [0, 1]^2 with the picture's aspect A (width / height): 1 turns first.
double MaskValue(int K, double Fx, double Fy, double A) {
  const double dx = Fx - 0.5, dy = Fy - 0.5;
  if (K < 8) {  // ramps in eight directions
    const double angle = K * Pi / 4;
    const double c = std::cos(angle), s = std::sin(angle);
    const double reach = (std::fabs(c) + std::fabs(s)) / 2;
    return 0.5 - (dx * c + dy * s) / (2 * reach);
  }
  if (K < 14) {  // radial, elliptic, diamond: out from the centre, then in to it
    const double ex = K < 10 ? dx * A : dx, ey = dy;
    double r;
    if (K < 12) r = std::sqrt(ex * ex + ey * ey) / (K < 10 ? std::sqrt(A * A + 1) / 2 : std::sqrt(0.5));
    else r = std::fabs(dx) + std::fabs(dy);
    r = std::min(r, 1.0);
    return (K % 2 == 0) ? 1 - r : r;
  }
  if (K < 18) return 1 - Turn(dx * A, dy, (K - 14) * 0.25);  // sweeps from four starts
  if (K < 24) {  // spirals: one to three arms, either way
    const int arms = 1 + (K - 18) / 2;
    const double r = std::sqrt(dx * dx * A * A + dy * dy);
    const double t = Turn(dx * A, dy, 0) * arms + ((K % 2 == 0) ? r * 1.5 : -r * 1.5);
    return 0.75 * (1 - Fraction(t)) + 0.25 * (1 - std::min(r * 2, 1.0));
  }
  if (K < 30) {  // blinds: 4, 8 or 12 slats, across or down, with a slow ramp
    const int count = 4 * (1 + (K - 24) / 2);
    const double along = (K % 2 == 0) ? Fy : Fx;
    return 0.8 * (1 - Fraction(along * count)) + 0.2 * (1 - along);
  }
  if (K < 36) {  // waves: a wavy front moving across or down
    const double freq = 2 + (K - 30) / 2 * 1.5;
    const bool across = K % 2 == 0;
    const double front = (across ? Fx : Fy) + 0.08 * std::sin(2 * Pi * freq * (across ? Fy : Fx));
    return std::clamp(1.0 - (front + 0.08) / 1.16, 0.0, 1.0);
  }
  // Smooth noise of several grains, the later ones mixed with a ramp.
  const double scale = 3 + ((K - 36) % 6) * 2;
  const uint32_t seed = static_cast<uint32_t>(K) * 7919u;
  double n = 0.65 * Noise(Fx * scale * A, Fy * scale, seed) + 0.35 * Noise(Fx * scale * 2 * A, Fy * scale * 2, seed + 1);
  if (K >= 48) n = 0.5 * n + 0.5 * MaskValue((K - 48) % 8, Fx, Fy, A);
  return n;
}

QImage MaskPicture(int K, int W, int H) {
  QImage mask(W, H, QImage::Format_Grayscale8);
  double low = 1, high = 0;
  std::vector<double> values(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double v = MaskValue(K, (x + 0.5) / W, (y + 0.5) / H, static_cast<double>(W) / H);
      values[static_cast<size_t>(y) * W + x] = v;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  const double range = std::max(high - low, 1e-9);  // stretched over the whole grey scale
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      mask.scanLine(y)[x] = static_cast<uint8_t>(std::lround((values[static_cast<size_t>(y) * W + x] - low) / range * 255));
  return mask;
}

// Sample A: a sky over hills with a sun. Sample B: rings over a diagonal purple-teal gradient.
void DrawSample(TBitmap32& B, bool First) {
  const int w = B.Width(), h = B.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double fx = (x + 0.5) / w, fy = (y + 0.5) / h;
      double r, g, b;
      if (First) {
        r = 40 + 200 * fy;
        g = 80 + 110 * fy;
        b = 200 - 90 * fy;
        const double sx = (fx - 0.7) * w / h, sy = fy - 0.3;
        if (sx * sx + sy * sy < 0.012) r = 255, g = 220, b = 90;
        const double hill = 0.68 + 0.07 * std::sin(fx * 9) + 0.03 * std::sin(fx * 23 + 1);
        if (fy > hill) r = 30 + 40 * fx, g = 110 - 50 * (fy - hill), b = 40;
      } else {
        const double t = (fx + fy) / 2;
        r = 120 + 100 * (1 - t);
        g = 40 + 150 * t;
        b = 160 + 60 * t;
        const double dx = (fx - 0.35) * w / h, dy = fy - 0.5;
        if (Fraction(std::sqrt(dx * dx + dy * dy) * 8) < 0.35) r = 250, g = 240, b = 200;
      }
      B.SetPixel(x, y, Color32(static_cast<uint8_t>(std::clamp(r, 0.0, 255.0)), static_cast<uint8_t>(std::clamp(g, 0.0, 255.0)),
                               static_cast<uint8_t>(std::clamp(b, 0.0, 255.0))));
    }
}

bool Save(const QImage& Image, const QString& File, int Quality) {
  QImageWriter writer(File);
  if (Quality >= 0) writer.setQuality(Quality);
  if (writer.write(Image)) return true;
  std::fprintf(stderr, "tm_make_transitions: cannot write %s: %s\n", qPrintable(File), qPrintable(writer.errorString()));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_transitions <Transitions folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
  for (const char* sub : {"Main", "Gradient", "Mask"})
    if (!QDir().mkpath(folder + QLatin1String(sub))) {
      std::fprintf(stderr, "tm_make_transitions: cannot create %s%s\n", argv[1], sub);
      return 1;
    }
  TBitmap32 a(640, 360), b(640, 360);
  DrawSample(a, true);
  DrawSample(b, false);
  bool ok = Save(a.ToImage().convertToFormat(QImage::Format_RGB32), folder + QStringLiteral("A.jpg"), 90) &&
            Save(b.ToImage().convertToFormat(QImage::Format_RGB32), folder + QStringLiteral("B.jpg"), 90);
  for (int k = 0; k < GradientTransitionCount && ok; ++k)
    ok = Save(MaskPicture(k, 320, 180), folder + QStringLiteral("Mask/%1.jpg").arg(k), 95);

  constexpr int ThumbW = 128, ThumbH = 72;
  TBitmap32 smallA, smallB, frame;
  ResizeBitmap32Into(&a, &smallA, ThumbW, ThumbH, false);
  ResizeBitmap32Into(&b, &smallB, ThumbW, ThumbH, false);
  for (int32_t i = 0; i < TransitionCount && ok; ++i) {
    const int32_t effect = TransitionStyles[static_cast<size_t>(i)];
    const QImage mask = i < MainTransitionCount ? QImage() : MaskPicture(TransitionMaskNumber(i), ThumbW, ThumbH);
    const int32_t progress = PSEffectMaxProgress(effect) == 200 ? 70 : 45;
    DrawTransition(effect, smallA, smallB, progress, frame, mask.isNull() ? nullptr : &mask);
    QString entry = TransitionEntryPath(i);
    entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
    ok = Save(frame.ToImage().convertToFormat(QImage::Format_RGB32), folder + entry, -1);
  }
  return ok ? 0 : 1;
}
