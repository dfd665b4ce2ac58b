// Writes the shipped stock footage into <program folder>/Templates/FOOTAGES/: the category names
// ("CtgFtgNames.dat"), the built-in list ("FootagesCtg.dat"), "BASE/" with the preview pictures and
// the seamless clips (".tsrclip", H.264 in MP4, 1280 x 720 at 25 fps, 5 seconds) drawn frame by
// frame from seeded generators and encoded by the program's own encoder, three previews whose clip
// is only on the footage server, and the pack "ADDITIONS/pack1/" (its catalogue files, icon and two
// clips); beside them "Templates/NewFootages.dat" and "Templates/NewFootageCtg.dat", and the shipped
// keyword index "Data/Keywords.dat". A preview is the clip's frame at 1 s as the program decodes it.
// Every motion is periodic over its clip, so a clip loops without a jump. The pack's icon is
// written last and marks a complete run.
// Usage: tm_make_footages <program folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ClipPainters.h"
#include "foundation/ImageUtils.h"
#include "foundation/UtilsPicture.h"
#include "platform/base/IniFile.h"
#include "program/app/Startup.h"

namespace {

constexpr int kW = 1280, kH = 720, kRate = 25, kSeconds = 5;
constexpr int kPackW = 640, kPackH = 360;
constexpr int kPreviewW = 480, kPreviewH = 270;
constexpr int64_t kPreviewMs = 1000;
constexpr double kTau = kClipTau;

// Drifting clouds: soft white puffs on a sky gradient, each circling once round the clip.
TClipPainter Clouds(int W, int H) {
  struct TPuff {
    double X, Y, R, Orbit, Phase;
  };
  std::vector<TPuff> puffs;
  TClipRandom r(11);
  for (int i = 0; i < 40; ++i) puffs.push_back({r.Range(0, W), r.Range(0, H * 0.7), r.Range(60, 160), r.Range(20, 60), r.Range(0, kTau)});
  return [=](QPainter& P, int, double T) {
    QLinearGradient sky(0, 0, 0, H);
    sky.setColorAt(0, QColor(60, 120, 200));
    sky.setColorAt(1, QColor(170, 210, 240));
    P.fillRect(0, 0, W, H, sky);
    for (const TPuff& p : puffs)
      SoftDot(P, p.X + p.Orbit * std::cos(kTau * T + p.Phase), p.Y + p.Orbit * 0.3 * std::sin(kTau * T + p.Phase), p.R,
              QColor(255, 255, 255, 120));
  };
}

// Bokeh: coloured discs of light breathing in turn on a dark field.
TClipPainter Bokeh(int W, int H) {
  struct TDisc {
    double X, Y, R, Phase;
    QColor C;
  };
  std::vector<TDisc> discs;
  TClipRandom r(12);
  const QColor tones[] = {QColor(255, 180, 80), QColor(255, 90, 120), QColor(120, 180, 255), QColor(255, 230, 150)};
  for (int i = 0; i < 45; ++i) discs.push_back({r.Range(0, W), r.Range(0, H), r.Range(30, 90), r.Range(0, kTau), tones[i % 4]});
  return [=](QPainter& P, int, double T) {
    P.fillRect(0, 0, W, H, QColor(12, 10, 24));
    P.setCompositionMode(QPainter::CompositionMode_Plus);
    for (const TDisc& d : discs) {
      QColor c = d.C;
      c.setAlpha(int(90 + 80 * std::sin(kTau * T + d.Phase)));
      SoftDot(P, d.X + 15 * std::sin(kTau * T + d.Phase), d.Y, d.R, c);
    }
  };
}

// Light rays: beams from the top corner sweeping to and fro.
TClipPainter Rays(int W, int H) {
  return [=](QPainter& P, int, double T) {
    QLinearGradient ground(0, 0, W, H);
    ground.setColorAt(0, QColor(40, 30, 10));
    ground.setColorAt(1, QColor(10, 10, 20));
    P.fillRect(0, 0, W, H, ground);
    P.setCompositionMode(QPainter::CompositionMode_Plus);
    P.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
      const double a = 0.25 + i * 0.13 + 0.06 * std::sin(kTau * T + i);
      QPolygonF beam;
      beam << QPointF(W * 0.1, -20) << QPointF(W * 0.1 + 2 * W * std::cos(a - 0.03), 2 * W * std::sin(a - 0.03))
           << QPointF(W * 0.1 + 2 * W * std::cos(a + 0.03), 2 * W * std::sin(a + 0.03));
      P.setBrush(QColor(255, 220, 150, 40 + 20 * (i % 3)));
      P.drawPolygon(beam);
    }
  };
}

// Waves: bands of a sea rolling by a whole wavelength in a clip.
TClipPainter Waves(int W, int H) {
  return [=](QPainter& P, int, double T) {
    P.fillRect(0, 0, W, H, QColor(10, 40, 80));
    P.setPen(Qt::NoPen);
    for (int band = 0; band < 7; ++band) {
      QPainterPath path;
      const double base = H * (0.3 + band * 0.1);
      path.moveTo(0, H);
      for (int x = 0; x <= W; x += 16)
        path.lineTo(x, base + 18 * std::sin(kTau * (double(x) / W * 2 + T * (band % 2 ? 1 : 2))));
      path.lineTo(W, H);
      path.closeSubpath();
      P.setBrush(QColor(20 + band * 12, 80 + band * 14, 140 + band * 14, 140));
      P.drawPath(path);
    }
  };
}

// Particles: sparks circling slowly round the centre.
TClipPainter Particles(int W, int H) {
  struct TSpark {
    double Radius, Phase, Size;
    int Turns;
  };
  std::vector<TSpark> sparks;
  TClipRandom r(13);
  for (int i = 0; i < 160; ++i) sparks.push_back({r.Range(40, W * 0.6), r.Range(0, kTau), r.Range(3, 9), r.Whole(1, 2)});
  return [=](QPainter& P, int, double T) {
    P.fillRect(0, 0, W, H, QColor(8, 12, 20));
    P.setCompositionMode(QPainter::CompositionMode_Plus);
    for (const TSpark& s : sparks) {
      const double a = s.Phase + kTau * T * s.Turns;
      SoftDot(P, W / 2.0 + s.Radius * std::cos(a), H / 2.0 + s.Radius * 0.55 * std::sin(a), s.Size, QColor(120, 220, 255, 200));
    }
  };
}

// The previews of footage only the server has, drawn as one still.
void Sunset(QPainter& P, int W, int H) {
  QLinearGradient sky(0, 0, 0, H);
  sky.setColorAt(0, QColor(40, 20, 70));
  sky.setColorAt(0.6, QColor(250, 120, 60));
  sky.setColorAt(1, QColor(60, 30, 40));
  P.fillRect(0, 0, W, H, sky);
  SoftDot(P, W / 2.0, H * 0.62, H * 0.22, QColor(255, 220, 120, 255));
}

void Snowfall(QPainter& P, int W, int H) {
  P.fillRect(0, 0, W, H, QColor(30, 40, 70));
  TClipRandom r(14);
  for (int i = 0; i < 150; ++i) SoftDot(P, r.Range(0, W), r.Range(0, H), r.Range(2, 7), QColor(255, 255, 255, 220));
}

void Confetti(QPainter& P, int W, int H) {
  P.fillRect(0, 0, W, H, QColor(250, 245, 235));
  TClipRandom r(15);
  P.setPen(Qt::NoPen);
  const QColor tones[] = {QColor(230, 60, 80), QColor(60, 140, 230), QColor(250, 200, 40), QColor(60, 190, 110)};
  for (int i = 0; i < 120; ++i) {
    P.save();
    P.translate(r.Range(0, W), r.Range(0, H));
    P.rotate(r.Range(0, 180));
    P.setBrush(tones[i % 4]);
    P.drawRect(QRectF(-6, -3, 12, 6));
    P.restore();
  }
}

void WritePreview(const QImage& Frame, const QString& File) {
  TBitmap32 thumb;
  thumb.FromImage(Frame.convertToFormat(QImage::Format_ARGB32));
  ResizeBitmap32Fit(&thumb, kPreviewW, kPreviewH, true);
  if (!SaveBitmap32ToFile(&thumb, File, -1)) ClipFail(QStringLiteral("cannot write %1").arg(File));
}

void WriteFootage(const QString& Base, int W, int H, const TClipPainter& Paint, const QString& Preset) {
  const QString clip = Base + QStringLiteral(".tsrclip");
  EncodeClip(W, H, kRate, kSeconds * kRate, 0xFF000000u, Paint, clip, Preset);
  WritePreview(ClipFrameAt(clip, kPreviewMs), Base + QStringLiteral(".jpg"));
}

void WriteStill(const QString& Base, const std::function<void(QPainter&, int, int)>& Draw) {
  QImage image(kW, kH, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  Draw(p, kW, kH);
  p.end();
  WritePreview(image, Base + QStringLiteral(".jpg"));
}

void WriteText(const QString& File, const QByteArray& Text) {
  QDir().mkpath(QFileInfo(File).path());
  QFile f(File);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Text) != Text.size())
    ClipFail(QStringLiteral("cannot write %1").arg(File));
}

// The pack's icon: a small star on a transparent square.
void WriteIcon(const QString& File) {
  QImage icon(21, 21, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 200, 60));
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    const double a = -kTau / 4 + i * kTau / 10, r = i % 2 ? 4.2 : 10;
    star << QPointF(10.5 + r * std::cos(a), 10.5 + r * std::sin(a));
  }
  p.drawPolygon(star);
  p.end();
  if (!icon.save(File, "PNG")) ClipFail(QStringLiteral("cannot write %1").arg(File));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_footages <program folder>\n");
    return 2;
  }
  const QString program = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
  const QString folder = program + QStringLiteral("Templates/FOOTAGES/");
  const QString base = folder + QStringLiteral("BASE/");
  const QString pack = folder + QStringLiteral("ADDITIONS/pack1/");
  InitFoundation();
  int result = 0;
  try {
    // The marker of a complete run goes first, so a broken run never leaves it behind.
    QFile::remove(pack + QStringLiteral("Info/Icon_ctg.png"));
    if (!QDir().mkpath(base) || !QDir().mkpath(pack + QStringLiteral("Info"))) ClipFail(QStringLiteral("cannot create %1").arg(folder));
    QTemporaryDir work;
    const QString preset = work.filePath(QStringLiteral("x264.ffpreset"));
    QFile f(preset);
    if (!work.isValid() || !f.open(QIODevice::WriteOnly) ||
        f.write("preset=veryfast\ncrf=33\ng=25\nkeyint_min=25\nsc_threshold=0\nbf=0\ni_qfactor=1\n") < 0)
      ClipFail(QStringLiteral("cannot write the encoder settings"));
    f.close();
    WriteText(folder + QStringLiteral("CtgFtgNames.dat"),
              "[russian]\nall=Все\nbg=Фоновые\nnature=Природа\nholiday=Праздники\nabstract=Абстракции\n");
    WriteText(folder + QStringLiteral("FootagesCtg.dat"),
              "1 clouds.jpg\n1 bokeh.jpg\n2 waves.jpg\n2 sunset.jpg\n2 snowfall.jpg\n3 confetti.jpg\n3 bokeh.jpg\n"
              "4 particles.jpg\n4 rays.jpg\n");
    WriteFootage(base + QStringLiteral("clouds"), kW, kH, Clouds(kW, kH), preset);
    WriteFootage(base + QStringLiteral("bokeh"), kW, kH, Bokeh(kW, kH), preset);
    WriteFootage(base + QStringLiteral("rays"), kW, kH, Rays(kW, kH), preset);
    WriteFootage(base + QStringLiteral("waves"), kW, kH, Waves(kW, kH), preset);
    WriteFootage(base + QStringLiteral("particles"), kW, kH, Particles(kW, kH), preset);
    WriteStill(base + QStringLiteral("sunset"), Sunset);
    WriteStill(base + QStringLiteral("snowfall"), Snowfall);
    WriteStill(base + QStringLiteral("confetti"), Confetti);
    WriteText(pack + QStringLiteral("Info/CtgFtgNames.dat"), "[russian]\nstars=Звёздное небо\n");
    WriteText(pack + QStringLiteral("Info/FootagesCtg.dat"),
              "[stars]\n1=ADDITIONS\\pack1\\stars.jpg\n2=ADDITIONS\\pack1\\glow.jpg\n");
    WriteFootage(pack + QStringLiteral("stars"), kPackW, kPackH, Particles(kPackW, kPackH), preset);
    WriteFootage(pack + QStringLiteral("glow"), kPackW, kPackH, Bokeh(kPackW, kPackH), preset);
    WriteText(program + QStringLiteral("Templates/NewFootages.dat"), "[21.1]\nName1=bokeh\n");
    WriteText(program + QStringLiteral("Templates/NewFootageCtg.dat"), "[21.1]\nName1=ADDITIONS\\stars\n");
    WriteText(program + QStringLiteral("Data/Keywords.dat"),
              "/Templates/FOOTAGES/BASE/clouds.tsrclip=облака небо фон\n"
              "/Templates/FOOTAGES/BASE/bokeh.tsrclip=боке огни праздник\n"
              "/Templates/FOOTAGES/BASE/rays.tsrclip=лучи свет\n"
              "/Templates/FOOTAGES/BASE/waves.tsrclip=волны море вода\n"
              "/Templates/FOOTAGES/BASE/particles.tsrclip=частицы искры абстракция\n");
    WriteIcon(pack + QStringLiteral("Info/Icon_ctg.png"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tm_make_footages: %s\n", e.what());
    result = 1;
  }
  FinalizeFoundation();
  return result;
}
