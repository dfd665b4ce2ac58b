// The program block: starts the application and its services, shows the main window and runs the
// message loop.
#include <QApplication>

#include "Main.h"
#include "Units/foundation/Foundation.h"
#include "controls/FolderList.h"
#include "controls/ImagesRus.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("VLM Software"));
  QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
  QApplication::setApplicationDisplayName(QStringLiteral("TessaroMEDIA"));
  InitFoundation();
  LoadPrivateFonts(PrivateFontsFolder(), false);
  InitImagesRus();

  int result;
  {
    TMainForm mainForm;
    mainForm.show();
    result = app.exec();
  }
  FinalizeImagesRus();
  LoadPrivateFonts(PrivateFontsFolder(), true);
  UnloadAllPrivateFonts();
  FinalizeFoundation();
  return result;
}
