// Writes the effect presets the program ships that the build makes itself: "No_Effects.eff", the
// preset of a chain without effects, written by the chain's own preset writer.
// Usage: tm_make_presets <presets folder>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "Units/effects/vx_EffectsManager.h"
#include "platform/base/Exceptions.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_presets <presets folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "tm_make_presets: cannot create %s\n", argv[1]);
    return 1;
  }
  try {
    TVideoEffectsManager chain;
    chain.SavePresetToFile(folder + QStringLiteral("/No_Effects.eff"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tm_make_presets: %s\n", e.what());
    return 1;
  }
  return 0;
}
