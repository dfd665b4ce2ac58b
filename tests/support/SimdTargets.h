// Runs a test body once per instruction set that the vector kernels were built for and this machine
// has, so that every dispatched path is compared with its scalar rule, not only the widest one.
#pragma once

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>

template <class TBody>
void ForEachSimdTarget(TBody Body) {
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    SCOPED_TRACE(hwy::TargetName(target));
    Body();
  }
  hwy::SetSupportedTargetsForTest(0);
}
