#include "app/Startup.h"
#include "support/TestStart.h"

void StartTestServices() { InitFoundation(); }
void EndTestServices() { FinalizeFoundation(); }
