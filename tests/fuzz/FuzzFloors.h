// The services a fuzz target starts, by the floor of its reader: each starts its floor's steps and
// those below it in the program's order (as the test programs do, support/TestStart.h), so that a
// target links only its floor's library and those below. Only the one a target names is compiled
// into it.
#pragma once

#include "program/app/Startup.h"
#include "foundation/TempManager.h"
#include "fuzz/FuzzSupport.h"
#include "support/PlxTestStart.h"

// The platform: number formats, the HTTP client, the picture readers' limit.
inline TFuzzServices FuzzPlatformServices() { return {StartPlatformServices, nullptr}; }

// The process services: the log, constants, the temporary-file registry (emptied after each
// input), the data folder.
inline void FuzzClearTempFiles() {
  if (TempManager) TempManager->ClearFiles();
}
inline TFuzzServices FuzzFoundationServices() { return {StartFoundationServices, FuzzClearTempFiles}; }

// The layer engine on top of the process services.
inline TFuzzServices FuzzPlxServices() { return {StartPlxServices, FuzzClearTempFiles}; }

// Everything the program starts (program/app/Startup.h).
inline TFuzzServices FuzzProgramServices() { return {InitFoundation, FuzzClearTempFiles}; }
