// Writes the desktop integration files beside the program: the desktop entry, the MIME package of
// the project files and the icons (our own art drawn at the desktop's icon sizes).
//   MakeDesktopFiles <output folder>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "program/window/MainSkin.h"
#include "program/routines/LibMainFormFiles.h"

namespace {

bool WriteText(const QString& FileName, const QString& Text) {
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(Text.toUtf8()) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: MakeDesktopFiles <output folder>\n");
    return 2;
  }
  // The icons are drawn from the program's own art, which lives in its resources.
  InitProgramResources();
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString icons = out + QStringLiteral("/icons/hicolor");
  bool ok = QDir().mkpath(out);
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString folder = icons + QStringLiteral("/%1x%1").arg(size);
    ok = ok && QDir().mkpath(folder + QStringLiteral("/apps")) && QDir().mkpath(folder + QStringLiteral("/mimetypes"));
    ok = ok && SkinArt(QStringLiteral("logo"), size, size).save(folder + QStringLiteral("/apps/com.vlmsoftware.TessaroMEDIA.png"));
    ok = ok && SkinArt(QStringLiteral("projectfile"), size, size)
                   .save(folder + QStringLiteral("/mimetypes/com.vlmsoftware.TessaroMEDIA-project.png"));
  }
  ok = ok && WriteText(out + QStringLiteral("/com.vlmsoftware.TessaroMEDIA.xml"), ProjectMimePackageText());
  // Written last: the build's mark that the set is complete.
  ok = ok && WriteText(out + QStringLiteral("/com.vlmsoftware.TessaroMEDIA.desktop"),
                       DesktopEntryWithExec(QStringLiteral("tessaromedia %f")));
  if (!ok) std::fprintf(stderr, "MakeDesktopFiles: cannot write the files into %s\n", argv[1]);
  return ok ? 0 : 1;
}
