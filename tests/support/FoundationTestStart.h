// The process services' steps of the test start (support/TestStart.h), after the platform's.
#pragma once

#include "foundation/Utils.h"
#include "foundation/VlmLog.h"
#include "foundation/vx_AppDataManager.h"
#include "foundation/vx_Consts.h"
#include "foundation/vx_TempManager.h"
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
