// The program block: the application object, then the program's start, message loop and end.
//   TessaroMEDIA [project]                  the editor
//   TessaroMEDIA --version                  the version, without a display
//   TessaroMEDIA --export <project> <video> the project saved as a video, nothing shown
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "foundation/AppLog.h"
#include "program/app/MainProgram.h"
#include "program/app/Application.h"
#include "program/export/CommandLineExport.h"

int main(int argc, char** argv) {
  // Answered before the application object, which would need a display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("TessaroMEDIA %s\n", GetFileVersionText().toUtf8().constData());
    return 0;
  }
  TApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("VLM Software"));
  QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
  QApplication::setApplicationDisplayName(QStringLiteral("TessaroMEDIA"));
  const QStringList Arguments = QCoreApplication::arguments().mid(1);
  if (!Arguments.isEmpty() && Arguments.first() == QLatin1String("--export")) return ProgramExport(Arguments.mid(1));
  return ProgramRun(Arguments);
}
