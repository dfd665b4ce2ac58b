// The program block: starts the application, shows the main window and runs the message loop.
#include <QApplication>

#include "Main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("VLM Software"));
  QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
  QApplication::setApplicationDisplayName(QStringLiteral("TessaroMEDIA"));

  TMainForm mainForm;
  mainForm.show();
  return app.exec();
}
