// Writes the blank layer document every new clip starts from, "Data/ClearTemplate.acdt": one empty
// 720 x 408 page, packed by the layer engine's own writer.
// Usage: tm_make_clear_template <output file>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "engine/project/SplicerClass.h"
#include "plx/PlxObject.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tm_make_clear_template <output file>\n");
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(QFileInfo(file).path())) {
    std::fprintf(stderr, "tm_make_clear_template: cannot create the folder of %s\n", argv[1]);
    return 1;
  }
  InitPlxEngine();
  const bool written = WriteBlankLayerTemplate(file);
  FinalizePlxEngine();
  if (!written) {
    std::fprintf(stderr, "tm_make_clear_template: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
