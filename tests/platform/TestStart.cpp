/*
 * Passes the test program's start and end on to the platform services.
 */
#include "support/TestStart.h"

void StartTestServices() { StartPlatformServices(); }
void EndTestServices() { EndPlatformServices(); }
