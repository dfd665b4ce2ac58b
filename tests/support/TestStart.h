// What a test program starts before its first test and ends after its last, in the program's own
// order (program/app/Startup.cpp). The programs of the program's floors start everything through
// InitFoundation (support/ProgramTestStart.cpp); a lower floor's program links nothing above its floor,
// so it starts the steps of its floor and those below (tests/<floor>/TestStart.cpp), each floor
// adding its steps to the ones below through the inline routines here and beside it.
#pragma once

#include <QLocale>
#include <clocale>

#include "platform/base/FormatSettings.h"
#include "platform/net/HttpClient.h"
#include "platform/raster/PictureReader.h"

// Defined once per test program.
void StartTestServices();
void EndTestServices();
// The application object of the test program: a plain QApplication, unless the program defines its
// own (the programs of the program's floors make the program's TApplication).
class QApplication;
QApplication* MakeTestApplication(int& argc, char** argv);

// The platform's steps.
inline void StartPlatformServices() {
  std::setlocale(LC_NUMERIC, "C");
  SetFormatSettings(FormatSettingsFromLocale(QLocale::system()));
  THttpClient::Initialize();
  InitPictureReaders();
}
inline void EndPlatformServices() { THttpClient::Finalize(); }
