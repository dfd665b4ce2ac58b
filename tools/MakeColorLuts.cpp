// Writes the lookup tables the colour correction ships with into <folder> (the program's
// "Resources/Filters/ColorCorrection/lut/"), through the correction's own table writer.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/raster/ColorCorrection.h"

namespace {

using TLutRule = std::function<void(double R, double G, double B, double Out[3])>;

// Red varies fastest, then green, then blue, so entry (r, g, b) starts at 3 * (r + N * (g + N *
// b)). N must be at least 2, because the grid step divides by N - 1.
ColorCorrection::TLut3D MakeLutTable(int32_t N, const TLutRule& Rule) {
  ColorCorrection::TLut3D t;
  t.N = N;
  t.Triples.reserve(static_cast<size_t>(N) * N * N * 3);
  for (int32_t b = 0; b < N; ++b)
    for (int32_t g = 0; g < N; ++g)
      for (int32_t r = 0; r < N; ++r) {
        // Left unset here, so a rule has to assign all three channels.
        double out[3];
        Rule(r / double(N - 1), g / double(N - 1), b / double(N - 1), out);
        // Clamping comes before scaling, since a result above 1 would wrap in 16 bits; 0.5 is
        // stored as 32768.
        for (double v : out) t.Triples.push_back(static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)));
      }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tm_make_color_luts <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
  if (!QDir().mkpath(folder)) return 1;
  const struct {
    const char* Name;
    int32_t N;
    TLutRule Rule;
  } tables[] = {
      {"Neutral.cube.bin", 33, [](double r, double g, double b, double o[3]) { o[0] = r, o[1] = g, o[2] = b; }},
      {"Warm.cube.bin", 33,
       [](double r, double g, double b, double o[3]) {
         // An exponent below 1 lifts the midtones and one above 1 lowers them: 0.5 becomes about
         // 0.555 in red and 0.400 in blue.
         o[0] = std::pow(r, 0.85);
         o[1] = g;
         o[2] = std::pow(b, 1.2) * 0.92;
       }},
      {"Faded.cube.bin", 17,
       [](double r, double g, double b, double o[3]) {
         const double l = 0.299 * r + 0.587 * g + 0.114 * b;
         const double in[3] = {r, g, b};
         // Keeps 60 % of each channel's distance from the luma, then squeezes the range into 0.08
         // to 0.92. Pure red gives about 0.684 in red and 0.180 in the others.
         for (int c = 0; c < 3; ++c) o[c] = 0.08 + 0.84 * (l + (in[c] - l) * 0.6);
       }},
  };
  // The first failure ends the run; tables written before it stay in the folder.
  for (const auto& t : tables)
    if (!ColorCorrection::WriteLut3DFile(folder + QLatin1String(t.Name), MakeLutTable(t.N, t.Rule))) {
      std::fprintf(stderr, "cannot write %s\n", t.Name);
      return 1;
    }
  return 0;
}
