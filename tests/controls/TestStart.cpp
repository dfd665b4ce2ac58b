/*
 * Forwards the start and end hooks of the tests to the Plx services.
 */
#include "support/PlxTestStart.h"

void StartTestServices() { StartPlxServices(); }
void EndTestServices() { EndPlxServices(); }
