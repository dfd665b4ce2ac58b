#include "support/FoundationTestStart.h"

void StartTestServices() { StartFoundationServices(); }
void EndTestServices() { EndFoundationServices(); }
