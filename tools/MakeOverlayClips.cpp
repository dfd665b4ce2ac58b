// Writes the overlay videos of the video overlay effect into <program folder>/VEff/, drawn frame by
// frame from seeded generators and encoded by the program's own encoder (H.264 in MP4, one encoder
// thread, a key frame every second), so every run writes the same bytes. Beside each clip
// "<name>.tsrclip": "<name>.info" (the preview time, section "preview", key "time", in ms) and
// "<name>.jpg", the frame at that time decoded back and fitted to 232 x 152 for the browser.
// Every motion is periodic over its clip, so a clip loops without a jump. The last clip's picture
// is written last and marks a complete run.
// Usage: tm_make_overlay_clips <program folder>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "ClipPainters.h"
#include "program/app/Startup.h"
#include "foundation/UtilsPicture.h"
#include "foundation/ImageUtils.h"
#include "platform/base/IniFile.h"

namespace {

constexpr int kW = 640, kH = 360, kRate = 25;
constexpr int kThumbW = 232, kThumbH = 152;
constexpr int64_t kPreviewMs = 1000;
constexpr double kTau = kClipTau;

struct TOverlayClip {
  const char* Name;
  int Seconds;
  QRgb Ground;  // the field the clip is drawn on: black for the lightening modes, white for multiply
  TClipPainter Paint;
};

// Falling snow: flakes wrapping round the frame a whole number of times, swaying as they fall.
TClipPainter Snow() {
  struct TFlake {
    double X, Y, R, Sway, Phase;
    int Falls, Sways;
  };
  std::vector<TFlake> flakes;
  TClipRandom r(2);
  for (int i = 0; i < 220; ++i) {
    const double size = r.Next();
    flakes.push_back({r.Range(0, kW), r.Range(0, kH + 20), 1.2 + 3 * size, r.Range(4, 16), r.Range(0, kTau),
                      size > 0.5 ? 2 : 1, r.Whole(1, 2)});
  }
  return [flakes](QPainter& P, int, double T) {
    for (const TFlake& f : flakes) {
      const double y = std::fmod(f.Y + T * f.Falls * (kH + 20), kH + 20) - 10;
      const double x = f.X + f.Sway * std::sin(kTau * T * f.Sways + f.Phase);
      SoftDot(P, x, y, f.R * 1.6, QColor(255, 255, 255, 230));
    }
  };
}

// Drifting light leaks: large warm glows circling and breathing.
TClipPainter LightLeaks() {
  struct TLeak {
    double X, Y, Orbit, R, Phase;
    QColor C;
  };
  std::vector<TLeak> leaks;
  TClipRandom r(3);
  const QColor tones[] = {QColor(255, 140, 40), QColor(255, 70, 90), QColor(255, 200, 90), QColor(240, 90, 30)};
  for (const QColor& c : tones)
    leaks.push_back({r.Range(0, kW), r.Range(0, kH), r.Range(100, 180), r.Range(150, 260), r.Range(0, kTau), c});
  return [leaks](QPainter& P, int, double T) {
    P.setCompositionMode(QPainter::CompositionMode_Plus);
    for (const TLeak& l : leaks) {
      QColor c = l.C;
      const double a = kTau * 2 * T + l.Phase;  // twice round in a clip
      c.setAlpha(static_cast<int>(150 + 90 * std::sin(a)));
      SoftDot(P, l.X + l.Orbit * std::cos(a), l.Y + l.Orbit * 0.5 * std::sin(a), l.R, c);
    }
  };
}

// Film dust and scratches on white: specks that change every frame, hairs that come and go, and
// scratches wandering about their columns.
TClipPainter Dust() {
  struct TScratch {
    double X, Drift, Phase;
  };
  std::vector<TScratch> scratches;
  TClipRandom r(4);
  for (int i = 0; i < 4; ++i) scratches.push_back({r.Range(40, kW - 40), r.Range(3, 12), r.Range(0, kTau)});
  return [scratches](QPainter& P, int K, double T) {
    TClipRandom frame(400 + static_cast<uint32_t>(K));
    P.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
      const double g = frame.Range(20, 120);
      P.setBrush(QColor::fromRgbF(g / 255, g / 255, g / 255));
      P.drawEllipse(QPointF(frame.Range(0, kW), frame.Range(0, kH)), frame.Range(0.6, 2.2), frame.Range(0.6, 2.2));
    }
    if (frame.Next() < 0.3) {
      QPen hair(QColor(40, 40, 40), 1.2);
      P.setPen(hair);
      P.setBrush(Qt::NoBrush);
      const double x = frame.Range(0, kW), y = frame.Range(0, kH);
      QPainterPath path(QPointF(x, y));
      path.cubicTo(x + frame.Range(-30, 30), y + frame.Range(-30, 30), x + frame.Range(-30, 30), y + frame.Range(-30, 30),
                   x + frame.Range(-40, 40), y + frame.Range(-40, 40));
      P.drawPath(path);
    }
    for (const TScratch& s : scratches) {
      P.setPen(QPen(QColor(90, 90, 90, 200), 1.0));
      const double x = s.X + s.Drift * std::sin(kTau * T + s.Phase);
      P.drawLine(QPointF(x, 0), QPointF(x + 2, kH));
    }
  };
}

// Sparkles: small stars that twinkle in turn and drift round little circles.
TClipPainter Sparkles() {
  struct TStar {
    double X, Y, Size, Phase;
    int Twinkles;
  };
  std::vector<TStar> stars;
  TClipRandom r(5);
  for (int i = 0; i < 70; ++i) stars.push_back({r.Range(0, kW), r.Range(0, kH), r.Range(4, 12), r.Range(0, kTau), r.Whole(1, 3)});
  return [stars](QPainter& P, int, double T) {
    P.setCompositionMode(QPainter::CompositionMode_Plus);
    for (const TStar& s : stars) {
      const double b = std::pow(std::max(0.0, std::sin(kTau * T * s.Twinkles + s.Phase)), 3);
      if (b < 0.02) continue;
      const double x = s.X + 6 * std::cos(kTau * T + s.Phase), y = s.Y + 6 * std::sin(kTau * T + s.Phase);
      const int a = static_cast<int>(255 * b);
      SoftDot(P, x, y, s.Size * 0.6, QColor(255, 245, 200, a));
      P.setPen(QPen(QColor(255, 250, 220, a), 1.0));
      P.drawLine(QPointF(x - s.Size * b, y), QPointF(x + s.Size * b, y));
      P.drawLine(QPointF(x, y - s.Size * b), QPointF(x, y + s.Size * b));
    }
  };
}

// Rain: slanted streaks falling fast, each wrapping round the frame a whole number of times.
TClipPainter Rain() {
  struct TDrop {
    double X, Y, Length;
    int Falls;
    int Grey;
  };
  std::vector<TDrop> drops;
  TClipRandom r(6);
  for (int i = 0; i < 150; ++i) drops.push_back({r.Range(0, kW + 60), r.Range(0, kH + 60), r.Range(10, 26), r.Whole(5, 9), r.Whole(120, 200)});
  return [drops](QPainter& P, int, double T) {
    for (const TDrop& d : drops) {
      const double y = std::fmod(d.Y + T * d.Falls * (kH + 60), kH + 60) - 30;
      const double x = std::fmod(d.X - (y + 30) * 0.2 + kW + 60, kW + 60) - 30;
      P.setPen(QPen(QColor(d.Grey, d.Grey, std::min(255, d.Grey + 40)), 1.2));
      P.drawLine(QPointF(x, y), QPointF(x + d.Length * 0.2, y + d.Length));
    }
  };
}

void Fail(const QString& Text) { ClipFail(Text); }

void WriteClip(const TOverlayClip& Clip, const QString& Folder, const QString& PresetFile) {
  const QString base = Folder + QString::fromLatin1(Clip.Name);
  const QString target = base + QStringLiteral(".tsrclip");
  EncodeClip(kW, kH, kRate, Clip.Seconds * kRate, Clip.Ground, Clip.Paint, target, PresetFile);
  WriteIniFile(base + QStringLiteral(".info"), {{QStringLiteral("preview"), {{QStringLiteral("time"), QString::number(kPreviewMs)}}}});
  // The browser's picture: the frame at the preview time as the program decodes it.
  TBitmap32 thumb;
  thumb.FromImage(ClipFrameAt(target, kPreviewMs).convertToFormat(QImage::Format_ARGB32));
  ResizeBitmap32Fit(&thumb, kThumbW, kThumbH, true);
  if (!SaveBitmap32ToFile(&thumb, base + QStringLiteral(".jpg"), -1)) Fail(QStringLiteral("cannot write %1.jpg").arg(base));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_overlay_clips <program folder>\n");
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QStringLiteral("/VEff/");
  // Snow stays "02", the effect's default, as stored chains name it.
  const TOverlayClip clips[] = {
      {"02", 3, 0xFF000000u, Snow()},     {"03", 4, 0xFF000000u, LightLeaks()}, {"04", 3, 0xFFFFFFFFu, Dust()},
      {"05", 3, 0xFF000000u, Sparkles()}, {"06", 4, 0xFF000000u, Rain()},
  };
  InitFoundation();
  int result = 0;
  try {
    if (!QDir().mkpath(folder)) Fail(QStringLiteral("cannot create %1").arg(folder));
    // The marker of a complete run goes first, so a broken run never leaves it behind.
    QFile::remove(folder + QString::fromLatin1(clips[std::size(clips) - 1].Name) + QStringLiteral(".jpg"));
    QTemporaryDir work;
    const QString preset = work.filePath(QStringLiteral("x264.ffpreset"));
    QFile f(preset);
    // A key frame every second: the preview seek decodes at most a second.
    if (!work.isValid() || !f.open(QIODevice::WriteOnly) ||
        f.write("preset=veryfast\ncrf=30\ng=25\nkeyint_min=25\nsc_threshold=0\nbf=0\ni_qfactor=1\n") < 0)
      Fail(QStringLiteral("cannot write the encoder settings"));
    f.close();
    for (const TOverlayClip& c : clips) WriteClip(c, folder, preset);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tm_make_overlay_clips: %s\n", e.what());
    result = 1;
  }
  FinalizeFoundation();
  return result;
}
