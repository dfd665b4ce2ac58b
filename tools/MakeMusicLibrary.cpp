// Writes the shipped music library, "Audio/MusicLibrary/": synthesised tracks as MP3, their covers,
// the category files, the "new" lists and the track list, from the readable table
// tools/music/Catalogue.json.
// Usage: tm_make_music_library <table> <library folder>
#include <QApplication>
#include <cstdio>

#include "engine/audio/MusicLibraryWriter.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: tm_make_music_library <table> <library folder>\n");
    return 2;
  }
  QString Error;
  if (!WriteMusicLibrary(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &Error)) {
    std::fprintf(stderr, "tm_make_music_library: %s\n", qPrintable(Error));
    return 1;
  }
  return 0;
}
