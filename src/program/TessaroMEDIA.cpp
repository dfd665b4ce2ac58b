// The program block: the application object, then the program's start, message loop and end.
#include <QApplication>

#include "program/app/MainProgram.h"
#include "program/app/Application.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("VLM Software"));
  QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
  QApplication::setApplicationDisplayName(QStringLiteral("TessaroMEDIA"));
  return ProgramRun();
}
