// The process services' steps of the test start (support/TestStart.h), after the platform's.
#pragma once

#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/AppDataManager.h"
#include "foundation/Consts.h"
#include "foundation/TempManager.h"
#include "support/TestStart.h"

inline void StartFoundationServices() {
  StartPlatformServices();
  CreateAppLog();
  InitializeConsts();
  CreateTempManager();
  CreateAppDataManager();
  InitializeUtils();
}
inline void EndFoundationServices() {
  FreeAppDataManager();
  FreeTempManager();
  FinalizeConsts();
  FreeAppLog();
  EndPlatformServices();
}
