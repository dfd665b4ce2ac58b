// Rounding as the program's arithmetic expects it.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/base/Exceptions.h"

[[noreturn]] void RaiseInvalidFloatToInt(double value);

// Rounds to the nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
// A value that is not finite or does not fit into 64 bits raises EInvalidOp.
inline int64_t Round(double value) {
  if (!(std::fabs(value) < 9223372036854775808.0)) RaiseInvalidFloatToInt(value);
  return static_cast<int64_t>(std::nearbyint(value));
}

// Drops the fraction (toward zero). A value that is not finite or does not fit raises EInvalidOp.
inline int64_t Trunc(double value) {
  if (!(std::fabs(value) < 9223372036854775808.0)) RaiseInvalidFloatToInt(value);
  return static_cast<int64_t>(value);
}
