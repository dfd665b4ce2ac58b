// Rounding as the program's arithmetic expects it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/Exceptions.h"

[[noreturn]] void RaiseInvalidFloatToInt(double value);

// Rounds to the nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
// A value that is not finite or does not fit into 64 bits raises EInvalidOp.
inline int64_t Round(double value) {
  if (!(std::fabs(value) < 9223372036854775808.0)) RaiseInvalidFloatToInt(value);
  return static_cast<int64_t>(std::nearbyint(value));
}

// Rounds to the nearest integer, halves to the even neighbour, into 32 bits without a library call:
// adding 1.5 x 2^52 leaves the rounded value in the low bits of the sum (the default rounding mode).
// A value that does not fit, or no number, gives INT32_MIN, as the processor's own conversion does.
inline int32_t RoundToInt32(double V) {
  if (!(std::fabs(V) < 2147483648.0)) return INT32_MIN;
  const double t = V + 6755399441055744.0;
  uint64_t bits;
  std::memcpy(&bits, &t, sizeof bits);
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// Rounds to the nearest integer, halves to the even neighbour, held within the 32-bit range (an
// infinity gives that end); no number gives 0. For pixel positions computed from untrusted times.
inline int32_t RoundToInt32Saturated(double V) {
  if (std::isnan(V)) return 0;
  if (V >= 2147483647.0) return INT32_MAX;
  if (V <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(std::nearbyint(V));
}

// 64-bit sums and differences that stop at the type's ends instead of overflowing.
inline int64_t SatAdd(int64_t A, int64_t B) {
  int64_t r;
  if (__builtin_add_overflow(A, B, &r)) return B > 0 ? INT64_MAX : INT64_MIN;
  return r;
}
inline int64_t SatSub(int64_t A, int64_t B) {
  int64_t r;
  if (__builtin_sub_overflow(A, B, &r)) return B < 0 ? INT64_MAX : INT64_MIN;
  return r;
}

// Drops the fraction (toward zero). A value that is not finite or does not fit raises EInvalidOp.
inline int64_t Trunc(double value) {
  if (!(std::fabs(value) < 9223372036854775808.0)) RaiseInvalidFloatToInt(value);
  return static_cast<int64_t>(value);
}

// Value x Numerator / Denominator over a 64-bit product, rounded to the nearest integer with halves
// away from zero; -1 for a Denominator of 0 (the result the old system call gives).
inline int32_t MulDiv(int32_t Value, int32_t Numerator, int32_t Denominator) {
  if (Denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(Value) * Numerator;
  int64_t divisor = Denominator;
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  const int64_t half = divisor / 2;
  const int64_t q = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
  return static_cast<int32_t>(q);
}

// Marsaglia's KISS generator: a congruential part X, a shift register Y and a multiply-with-carry part
// Z with carry C. The same four starting words give the same sequence every time.
struct TKissRandom {
  uint32_t X = 123456789;
  uint32_t Y = 362436000;
  uint32_t Z = 521288629;
  uint32_t C = 7654321;

  uint32_t Next() {
    X = 69069u * X + 12345u;
    Y ^= Y << 13;
    Y ^= Y >> 17;
    Y ^= Y << 5;
    const uint64_t t = 698769069ull * Z + C;
    C = static_cast<uint32_t>(t >> 32);
    Z = static_cast<uint32_t>(t);
    return X + Y + Z;
  }
  // Trunc(Next / 4294967295.0 x N): 0 .. N, N only when Next gives 0xFFFFFFFF.
  int32_t NextInt(uint32_t N) { return static_cast<int32_t>(static_cast<int64_t>(Next() / 4294967295.0 * N)); }
  // Min + Trunc(Next / 4294967295.0 x (Max - Min)).
  int32_t NextRange(int32_t Min, int32_t Max) {
    const double span = static_cast<double>(Max) - static_cast<double>(Min);
    return static_cast<int32_t>(Min + static_cast<int64_t>(Next() / 4294967295.0 * span));
  }
};
