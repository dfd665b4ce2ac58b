// The program block: starts the application and its services, shows the main window and runs the
// message loop.
#include <QApplication>

#include "Libs/Tracking/TrackingSDK.h"
#include "Main.h"
#include "app/Startup.h"
#include "controls/FolderList.h"
#include "controls/ImagesRus.h"
#include "foundation/vx_localization.h"
#include "platform/base/Folders.h"

int main(int argc, char** argv) {
  // Qt needs the application object before the first widget is created and until the last one is
  // gone, so it is declared first.
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("VLM Software"));
  QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
  QApplication::setApplicationDisplayName(QStringLiteral("TessaroMEDIA"));
  InitFoundation();
  TTrackingAPI::InitSDK(QStringLiteral("TESSAR"), ProjectVersion, ProjectABVersion,
                        GetUserAppDataDir() + QStringLiteral("Logs/TESSAR/"), QString());
  LoadPrivateFonts(PrivateFontsFolder(), false);
  InitImagesRus();

  int result;
  {
    // The inner block destroys the main window as soon as the message loop ends, before the
    // tracking, images, fonts and foundation it may still use are shut down below.
    TMainForm mainForm;
    mainForm.show();
    result = app.exec();
  }
  TTrackingAPI::FinalSDK();
  FinalizeImagesRus();
  LoadPrivateFonts(PrivateFontsFolder(), true);
  UnloadAllPrivateFonts();
  FinalizeFoundation();
  return result;
}
