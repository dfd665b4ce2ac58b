// The layer engine's step of the test start (support/TestStart.h), after the process services'.
#pragma once

#include "plx/PlxObject.h"
#include "support/FoundationTestStart.h"

inline void StartPlxServices() {
  StartFoundationServices();
  InitPlxEngine();
}
inline void EndPlxServices() {
  FinalizePlxEngine();
  EndFoundationServices();
}
