// Writes the textures the texture effects read from the program folder, drawn here by our own code
// and saved by the program's own picture writer: texture masks, a light leak, toning and grain
// pictures, hair and scratch pictures, line textures, the protected-spot mask and the vignette
// masks. Every picture is small (at most 960 x 540, the line textures at their design sizes).
// Last comes Data/SyncTextures.dat, the table that maps the names older installations saved for
// these pictures to the pictures themselves; it marks a complete run.
// Usage: tm_make_effect_textures <program folder>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/UtilsPicture.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxUtils.h"

namespace {

using TTexPixel = std::function<TColor32(int32_t X, int32_t Y)>;

// Every picture written below Data/EffTextures/, by its path below that folder, for the sync table.
QStringList TexShipped;

bool TexWrite(const QString& Root, const QString& Name, int32_t W, int32_t H, const TTexPixel& Pixel) {
  TBitmap32 b(W, H);
  for (int32_t y = 0; y < H; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) row[x] = Pixel(x, y);
  }
  const QString file = Root + Name;
  QDir().mkpath(QFileInfo(file).path());
  if (!SaveBitmap32ToFile(&b, file, -1)) {
    std::fprintf(stderr, "tm_make_effect_textures: cannot write %s\n", qPrintable(file));
    return false;
  }
  static const QString effTextures = QStringLiteral("Data/EffTextures/");
  if (Name.startsWith(effTextures)) TexShipped << Name.mid(effTextures.size());
  return true;
}

// The sync table: each shipped texture under the names older installations stored for it (the former
// folder "Data\Textures\", which the readers turn into "Data\EffTextures\", below the default
// installation folders and in the form climbing from the program's working folder), mapped to its
// path below the program folder.
bool TexWriteSyncTable(const QString& Root) {
  static const char* const installs[] = {"C:\\Program Files\\TessaroMEDIA\\", "C:\\Program Files (x86)\\TessaroMEDIA\\", "..\\"};
  QString text;
  for (const QString& name : TexShipped) {
    QString back = name;
    back.replace(QLatin1Char('/'), QLatin1Char('\\'));
    for (const char* install : installs)
      text += QLatin1String(install) + QStringLiteral("Data\\Textures\\") + back + QStringLiteral(" == Data/EffTextures/") + name +
              QLatin1Char('\n');
  }
  QSaveFile out(Root + QStringLiteral("Data/SyncTextures.dat"));
  if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
    std::fprintf(stderr, "tm_make_effect_textures: cannot write the sync table\n");
    return false;
  }
  return true;
}

uint32_t TexByte(double V) { return static_cast<uint32_t>(std::clamp(std::lround(V), 0L, 255L)); }
TColor32 TexRgb(double R, double G, double B, double A = 255) {
  return TexByte(A) << 24 | TexByte(R) << 16 | TexByte(G) << 8 | TexByte(B);
}

// Smooth value noise: a grid of random values interpolated, so textures look organic.
struct TTexNoise {
  explicit TTexNoise(uint32_t Seed, int32_t Cells) : FCells(Cells), FValues(static_cast<size_t>((Cells + 1) * (Cells + 1))) {
    TPlxRandom r;
    r.X ^= Seed;
    for (double& v : FValues) v = r.Next() / 4294967295.0;
  }
  double At(double U, double V) const {
    const double x = U * FCells, y = V * FCells;
    const int32_t i = std::clamp(static_cast<int32_t>(x), 0, FCells - 1), j = std::clamp(static_cast<int32_t>(y), 0, FCells - 1);
    const double fx = x - i, fy = y - j;
    const auto g = [&](int32_t a, int32_t b) { return FValues[static_cast<size_t>(b * (FCells + 1) + a)]; };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return (g(i, j) * (1 - sx) + g(i + 1, j) * sx) * (1 - sy) + (g(i, j + 1) * (1 - sx) + g(i + 1, j + 1) * sx) * sy;
  }
  int32_t FCells;
  std::vector<double> FValues;
};

// A dark hair or scratch: a thin wavy curve on a transparent picture.
TTexPixel TexHair(uint32_t Seed, bool White, int32_t W, int32_t H) {
  TPlxRandom r;
  r.X ^= Seed * 7919u;
  const double cx = W * (0.2 + 0.6 * (r.Next() / 4294967295.0));
  const double amp = W * 0.08, freq = 2 + (r.Next() % 4);
  const double c = White ? 240 : 20;
  return [=](int32_t X, int32_t Y) {
    const double curve = cx + amp * std::sin(Y * freq * 3.14159 / H);
    const double d = std::abs(X - curve);
    const double a = d < 1.5 ? 220 * (1.5 - d) / 1.5 : 0;
    return TexRgb(c, c, c, a);
  };
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_effect_textures <program folder>\n");
    return 2;
  }
  const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
  const QString tex = QStringLiteral("Data/EffTextures/");
  bool ok = true;
  constexpr int32_t W = 960, H = 540;

  // Texture masks: grunge of two noise scales in warm and cool tones.
  const struct {
    const char* Name;
    uint32_t Seed;
    double R, G, B;
  } masks[] = {{"NewMask/All/20 (7).jpg", 7, 1.0, 0.85, 0.6}, {"NewMask/All/21.jpg", 21, 0.6, 0.8, 1.0},
               {"NewMask/All/22.jpg", 22, 0.9, 0.9, 0.9}};
  for (const auto& m : masks) {
    const TTexNoise coarse(m.Seed, 6), fine(m.Seed + 100, 40);
    ok &= TexWrite(root, tex + QString::fromUtf8(m.Name), W, H, [&](int32_t x, int32_t y) {
      const double v = 255 * (0.65 * coarse.At(x / double(W), y / double(H)) + 0.35 * fine.At(x / double(W), y / double(H)));
      return TexRgb(v * m.R, v * m.G, v * m.B);
    });
  }
  // Classic masks: a fibrous paper, a woven canvas and a scratched film frame.
  {
    const TTexNoise fibre(81, 50), blot(82, 4);
    ok &= TexWrite(root, tex + QStringLiteral("NewMask/Classic/1.jpg"), W, H, [&](int32_t x, int32_t y) {
      const double u = x / double(W), v = y / double(H);
      const double t = 200 + 30 * blot.At(u, v) + 18 * (fibre.At(u * 0.3, v) - 0.5);
      return TexRgb(t, t * 0.95, t * 0.84);
    });
    const TTexNoise weave(83, 20);
    ok &= TexWrite(root, tex + QStringLiteral("NewMask/Classic/2.jpg"), W, H, [&](int32_t x, int32_t y) {
      const double warp = 0.5 + 0.5 * std::sin(x * 3.14159 / 3), weft = 0.5 + 0.5 * std::sin(y * 3.14159 / 3);
      const double t = 150 + 40 * ((x / 6 + y / 6) % 2 == 0 ? warp : weft) + 40 * weave.At(x / double(W), y / double(H));
      return TexRgb(t, t * 0.93, t * 0.8);
    });
    TPlxRandom r;
    r.X ^= 84u;
    std::vector<int32_t> scratches;
    for (int32_t k = 0; k < 9; ++k) scratches.push_back(static_cast<int32_t>(r.Next() % W));
    const TTexNoise dirt(85, 30);
    ok &= TexWrite(root, tex + QStringLiteral("NewMask/Classic/3.jpg"), W, H, [&](int32_t x, int32_t y) {
      double t = 170 + 50 * dirt.At(x / double(W), y / double(H));
      for (int32_t c : scratches)
        if (std::abs(x - c - static_cast<int32_t>(3 * std::sin(y / 40.0 + c))) < 2) t = 245;
      return TexRgb(t, t, t);
    });
  }
  // A horizontal light leak: a warm glow from the left edge, streaked.
  {
    const TTexNoise streak(32, 12);
    ok &= TexWrite(root, tex + QStringLiteral("Sunlight/Horizontal/32.jpg"), W, H, [&](int32_t x, int32_t y) {
      const double dx = x / double(W), dy = (y - H * 0.45) / double(H);
      const double glow = std::exp(-(dx * dx * 6 + dy * dy * 10)) * (0.8 + 0.2 * streak.At(0.1, y / double(H)));
      return TexRgb(255 * glow, 190 * glow, 90 * glow);
    });
  }
  // More light: a glow from the upper right corner, a rainbow streak and a slanted beam.
  ok &= TexWrite(root, tex + QStringLiteral("Sunlight/Horizontal/33.jpg"), W, H, [&](int32_t x, int32_t y) {
    const double dx = (W - x) / double(W), dy = y / double(H);
    const double glow = std::exp(-(dx * dx + dy * dy) * 5);
    return TexRgb(255 * glow, 220 * glow, 150 * glow);
  });
  ok &= TexWrite(root, tex + QStringLiteral("Sunlight/Horizontal/34.jpg"), W, H, [&](int32_t x, int32_t y) {
    const double d = (y - H * 0.35 - (x - W * 0.5) * 0.25) / (H * 0.12);
    const double band = std::exp(-d * d) * (0.4 + 0.6 * std::exp(-std::pow((x - W * 0.5) / (W * 0.4), 2)));
    const double h = std::clamp(d * 0.5 + 0.5, 0.0, 1.0) * 300;
    const QColor c = QColor::fromHsvF(h / 360, 0.8, 1.0);
    return TexRgb(255 * c.redF() * band, 255 * c.greenF() * band, 255 * c.blueF() * band);
  });
  ok &= TexWrite(root, tex + QStringLiteral("Sunlight/Horizontal/35.jpg"), W, H, [&](int32_t x, int32_t y) {
    const double d = (x - W * 0.25 - y * 0.6) / (W * 0.08);
    const double beam = std::exp(-d * d) * (1 - 0.5 * y / double(H));
    return TexRgb(255 * beam, 245 * beam, 210 * beam);
  });
  // Toning pictures: a paper tone and a two-colour wash.
  {
    const TTexNoise paper(3, 30);
    ok &= TexWrite(root, tex + QStringLiteral("Toning/1.jpg"), W, H, [&](int32_t x, int32_t y) {
      const double v = 200 + 40 * paper.At(x / double(W), y / double(H));
      return TexRgb(v, v * 0.92, v * 0.78);
    });
    ok &= TexWrite(root, tex + QStringLiteral("Toning/2.jpg"), W, H, [&](int32_t x, int32_t y) {
      const double t = (x + y) / double(W + H);
      return TexRgb(40 + 180 * t, 60 + 60 * t, 160 - 100 * t);
    });
  }
  // The toning browser's categories: two-colour washes and duotones, and paper tones.
  {
    const struct {
      const char* Name;
      double R0, G0, B0, R1, G1, B1;
      bool Diagonal;
    } washes[] = {{"Toning/All/1.jpg", 30, 90, 120, 250, 150, 60, false},  {"Toning/All/2.jpg", 230, 120, 160, 80, 120, 220, true},
                  {"Toning/All/3.jpg", 70, 30, 110, 240, 200, 90, false},  {"Toning/All/4.jpg", 40, 110, 60, 240, 230, 120, true},
                  {"Toning/Classic/1.jpg", 235, 222, 190, 215, 195, 155, true}, {"Toning/Classic/2.jpg", 200, 150, 95, 120, 80, 45, false},
                  {"Toning/Classic/3.jpg", 120, 160, 200, 30, 60, 110, true}};
    const TTexNoise paper(86, 20);
    for (const auto& w : washes) {
      const bool classic = QLatin1String(w.Name).startsWith(QLatin1String("Toning/Classic/"));
      ok &= TexWrite(root, tex + QString::fromUtf8(w.Name), W, H, [&](int32_t x, int32_t y) {
        double t = w.Diagonal ? (x + y) / double(W + H) : y / double(H);
        if (classic) t = std::clamp(t + 0.25 * (paper.At(x / double(W), y / double(H)) - 0.5), 0.0, 1.0);
        return TexRgb(w.R0 + (w.R1 - w.R0) * t, w.G0 + (w.G1 - w.G0) * t, w.B0 + (w.B1 - w.B0) * t);
      });
    }
  }
  // Grain pictures: fine noise around middle grey.
  for (uint32_t g = 1; g <= 2; ++g) {
    TPlxRandom r;
    r.X ^= g * 31u;
    ok &= TexWrite(root, tex + QStringLiteral("PhotoNoise/%1.jpg").arg(g), W, H, [&](int32_t, int32_t) {
      const double v = 128 + (static_cast<int32_t>(r.Next() % (g == 1 ? 60 : 100)) - (g == 1 ? 30 : 50));
      return TexRgb(v, v, v);
    });
  }
  // Clumped grain: the fine noise gathered into soft specks.
  {
    const TTexNoise clumps(33, 160);
    TPlxRandom r;
    r.X ^= 99u;
    ok &= TexWrite(root, tex + QStringLiteral("PhotoNoise/3.jpg"), W, H, [&](int32_t x, int32_t y) {
      const double v = 128 + 90 * (clumps.At(x / double(W), y / double(H)) - 0.5) + static_cast<int32_t>(r.Next() % 20) - 10;
      return TexRgb(v, v, v);
    });
  }
  // Hairs and scratches, dark and light, on transparent pictures.
  for (uint32_t i = 1; i <= 3; ++i) {
    ok &= TexWrite(root, tex + QStringLiteral("Villus/Black/%1.png").arg(i), W, H, TexHair(i, false, W, H));
    ok &= TexWrite(root, tex + QStringLiteral("Villus/White/%1.png").arg(i), W, H, TexHair(i + 10, true, W, H));
  }
  // Horizontal bands, 1920 x 40: a soft bright scan band and a dark one.
  ok &= TexWrite(root, tex + QStringLiteral("HLine/Line1.png"), 1920, 40, [](int32_t, int32_t y) {
    const double a = 120 * std::sin((y + 0.5) * 3.14159 / 40);
    return TexRgb(255, 255, 255, a);
  });
  ok &= TexWrite(root, tex + QStringLiteral("HLine/Line2.png"), 1920, 40, [](int32_t x, int32_t y) {
    const double a = 140 * std::sin((y + 0.5) * 3.14159 / 40) * (0.7 + 0.3 * std::sin(x / 37.0));
    return TexRgb(0, 0, 0, a);
  });
  // Vertical lines, 400 rows: thin lines at fixed columns that flicker from row to row.
  for (uint32_t v = 1; v <= 3; ++v) {
    TPlxRandom r;
    r.X ^= v * 977u;
    std::vector<int32_t> columns;
    for (uint32_t k = 0; k < 4 + v; ++k) columns.push_back(static_cast<int32_t>(r.Next() % W));
    std::vector<uint32_t> flicker(400);
    for (uint32_t& f : flicker) f = r.Next() % 200;
    ok &= TexWrite(root, tex + QStringLiteral("VLine/VLine%1.png").arg(v), W, 400, [&](int32_t x, int32_t y) {
      for (int32_t c : columns)
        if (std::abs(x - c) <= 1) return TexRgb(v == 2 ? 230 : 30, v == 2 ? 230 : 30, v == 2 ? 230 : 30, 40 + flicker[static_cast<size_t>(y)]);
      return TexRgb(0, 0, 0, 0);
    });
  }
  // The fill textures of text layers (the texture gallery's folder and the textured text styles):
  // wood grain, marble veins, a starry sky and flames, small tiles that repeat.
  {
    constexpr int32_t T = 128;
    const TTexNoise grain(41, 8), vein(42, 5), spark(43, 24), flame(44, 6);
    ok &= TexWrite(root, QStringLiteral("Data/Textures/Wood.jpg"), T, T, [&](int32_t x, int32_t y) {
      const double v = 0.5 + 0.5 * std::sin((y / double(T)) * 40 + 6 * grain.At(x / double(T), y / double(T)));
      return TexRgb(120 + 70 * v, 70 + 40 * v, 30 + 15 * v);
    });
    ok &= TexWrite(root, QStringLiteral("Data/Textures/Marble.jpg"), T, T, [&](int32_t x, int32_t y) {
      const double v = std::abs(std::sin((x + y) / double(T) * 9 + 8 * vein.At(x / double(T), y / double(T))));
      const double c = 175 + 80 * std::pow(v, 0.3);
      return TexRgb(c, c * 0.98, c * 0.95);
    });
    ok &= TexWrite(root, QStringLiteral("Data/Textures/Stars.jpg"), T, T, [&](int32_t x, int32_t y) {
      const double n = spark.At(x / double(T), y / double(T));
      const double star = n > 0.86 ? (n - 0.86) / 0.14 : 0;
      return TexRgb(20 + 235 * star, 24 + 231 * star, 70 + 185 * star);
    });
    ok &= TexWrite(root, QStringLiteral("Data/Textures/Fire.jpg"), T, T, [&](int32_t x, int32_t y) {
      const double h = 1 - y / double(T) + 0.4 * (flame.At(x / double(T), y / double(T)) - 0.5);
      const double t = std::clamp(h, 0.0, 1.0);
      return TexRgb(255, 60 + 190 * t, 20 + 60 * t * t);
    });
  }
  // The protected spot: black, opaque at the centre, fading out to the edge.
  ok &= TexWrite(root, QStringLiteral("Data/Mask.png"), 256, 256, [](int32_t x, int32_t y) {
    const double d = std::hypot(x - 127.5, y - 127.5) / 128;
    return TexRgb(0, 0, 0, d >= 1 ? 0 : 255 * (1 - d * d));
  });
  // Vignette masks: white centres fading to black edges, round, oval and soft.
  const double falloff[] = {1.0, 1.6, 0.7};
  for (int32_t v = 0; v < 3; ++v) {
    ok &= TexWrite(root, QStringLiteral("Resources/Vignette/%1.jpg").arg(v), W, H, [&](int32_t x, int32_t y) {
      const double dx = (x - W / 2.0) / (W / 2.0), dy = (y - H / 2.0) / (H / 2.0);
      const double d = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0);
      const double g = 255 * std::clamp(1 - std::pow(d, 2.0) * 2 * falloff[v] + 0.35, 0.0, 1.0);
      return TexRgb(g, g, g);
    });
  }
  // Old-photo masks, 640 x 360 grey: a paper tone darkened at the edges, with stains, scratches,
  // dust or creases of its own for each of the six.
  for (int32_t m = 0; m < 6; ++m) {
    constexpr int32_t MW = 640, MH = 360;
    const TTexNoise stains(51 + static_cast<uint32_t>(m), 5), grain(71 + static_cast<uint32_t>(m), 60);
    TPlxRandom r;
    r.X ^= 4099u * static_cast<uint32_t>(m + 1);
    std::vector<int32_t> scratches;
    for (int32_t k = 0; k < 3 + 2 * m; ++k) scratches.push_back(static_cast<int32_t>(r.Next() % MW));
    std::vector<std::pair<int32_t, int32_t>> dust;
    for (int32_t k = 0; k < 40 * (m + 1); ++k)
      dust.emplace_back(static_cast<int32_t>(r.Next() % MW), static_cast<int32_t>(r.Next() % MH));
    ok &= TexWrite(root, QStringLiteral("Resources/OldPhoto/%1.jpg").arg(m), MW, MH, [&](int32_t x, int32_t y) {
      const double dx = (x - MW / 2.0) / (MW / 2.0), dy = (y - MH / 2.0) / (MH / 2.0);
      const double edge = std::clamp(1.0 - 0.35 * (dx * dx + dy * dy) * (0.6 + 0.15 * m), 0.0, 1.0);
      double v = 225 * edge + 20 * (grain.At(x / double(MW), y / double(MH)) - 0.5);
      if (m % 2 == 1) v -= 45 * std::max(0.0, stains.At(x / double(MW), y / double(MH)) - 0.55) * 3;
      if (m >= 2)
        for (int32_t c : scratches)
          if (std::abs(x - c) < 1 + (c % 2)) v -= 70;
      if (m >= 3)
        for (const auto& [px, py] : dust)
          if (std::abs(x - px) <= 1 && std::abs(y - py) <= 1) v -= 90;
      if (m == 4 || m == 5) {
        const double crease = std::abs((x - MW * 0.3) * 0.4 - (y - MH * 0.5));
        if (crease < 1.5) v -= 50;
      }
      return TexRgb(std::clamp(v, 0.0, 255.0), std::clamp(v, 0.0, 255.0), std::clamp(v, 0.0, 255.0));
    });
  }
  // The sync table last, and only after every picture was written.
  return ok && TexWriteSyncTable(root) ? 0 : 1;
}
