// What the build-time writers of looping clips share (the overlay videos, the stock footage): a
// seeded generator, a soft dot, and a clip drawn frame by frame by a painter and encoded by the
// program's own encoder (H.264 in MP4, one encoder thread), so every run writes the same bytes; and
// the frame a written clip shows at a time, as the program decodes it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "EncodeFrames.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFOptions.h"
#include "plx/PlxUtils.h"

constexpr double kClipTau = 6.283185307179586;

// A seeded generator of numbers in [0, 1).
struct TClipRandom {
  explicit TClipRandom(uint32_t Seed) { R.X ^= Seed * 2654435761u; }
  double Next() { return R.Next() / 4294967296.0; }
  double Range(double A, double B) { return A + (B - A) * Next(); }
  int Whole(int A, int B) { return A + static_cast<int>(R.Next() % static_cast<uint32_t>(B - A + 1)); }
  TPlxRandom R;
};

// Draws frame K of N (the phase T = K / N runs once round the clip).
using TClipPainter = std::function<void(QPainter& P, int K, double T)>;

inline void SoftDot(QPainter& P, double X, double Y, double R, const QColor& C) {
  QRadialGradient g(X, Y, R);
  g.setColorAt(0, C);
  QColor edge = C;
  edge.setAlpha(0);
  g.setColorAt(1, edge);
  P.setPen(Qt::NoPen);
  P.setBrush(g);
  P.drawEllipse(QPointF(X, Y), R, R);
}

inline void ClipFail(const QString& Text) { throw std::runtime_error(Text.toStdString()); }

// Frames frames of Width x Height at Rate, each drawn by Paint over Ground, encoded into Target with
// the x264 settings of PresetFile.
inline void EncodeClip(int Width, int Height, int Rate, int Frames, QRgb Ground, const TClipPainter& Paint,
                       const QString& Target, const QString& PresetFile) {
  TFrameInputAdapter input;
  input.OnReadFrameCanvas = [&](TObject*, TBitmap32& Canvas, TInputFrameInfo& Info) -> int32_t {
    if (Info.FrameNumber >= Frames) return FFReadEnd;
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int k = static_cast<int>(Info.FrameNumber);
    Paint(p, k, double(k) / Frames);
    p.end();
    Canvas.FromImage(image);
    return 0;
  };
  if (EncodeFrames(input, QStringLiteral("-f frameinput -s %1x%2 -r %3").arg(Width).arg(Height).arg(Rate), Target,
                   QStringLiteral("-c:v libx264 -pix_fmt yuv420p -threads 1 -fpre %1 -f mp4").arg(QuoteFFOptionValue(PresetFile))) != 0)
    ClipFail(QStringLiteral("cannot encode %1").arg(Target));
}

// The frame of the clip File at TimeMs as the program decodes it.
inline QImage ClipFrameAt(const QString& File, int64_t TimeMs) {
  TFFDecoder decoder;
  decoder.SetBitmapBitsPixel(32);
  decoder.SetDecodeThreadCount(1);
  if (!decoder.LoadFile(File) || decoder.FirstVideoStreamIndex() < 0) ClipFail(QStringLiteral("cannot read back %1").arg(File));
  bool ok = decoder.Decode(-1);
  while (ok && decoder.FrameInfo().PTS < TimeMs * 1000) ok = decoder.Decode(-1);
  QImage frame;
  if (!ok || !decoder.CopyToBitmap(frame)) ClipFail(QStringLiteral("no frame at %1 ms of %2").arg(TimeMs).arg(File));
  return frame;
}
