// Writes the shipped sound effects, "Data/Sounds/": synthesised sounds as MP3, their catalogues,
// icons, "new" lists and one add-on pack.
// Usage: tm_make_sound_effects <sounds folder>
#include <QApplication>
#include <cstdio>

#include "Dialogs/FrameAddSounds/SoundEffectsWriter.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_sound_effects <sounds folder>\n");
    return 2;
  }
  QString Error;
  if (!WriteSoundEffects(QString::fromLocal8Bit(argv[1]), &Error)) {
    std::fprintf(stderr, "tm_make_sound_effects: %s\n", qPrintable(Error));
    return 1;
  }
  return 0;
}
