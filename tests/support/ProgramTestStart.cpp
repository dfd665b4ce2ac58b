#include "app/Application.h"
#include "app/Startup.h"
#include "support/TestStart.h"

void StartTestServices() { InitFoundation(); }
void EndTestServices() { FinalizeFoundation(); }
// The program's own application object, so that the main window's filter and exception handler run
// in the tests as in the program.
QApplication* MakeTestApplication(int& argc, char** argv) { return new TApplication(argc, argv); }
