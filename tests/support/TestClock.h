// The program's clock stood still by a test for as long as the object lives; the system's clocks come
// back when it goes.
#pragma once

#include <QDateTime>
#include <cstdint>

#include "platform/base/Clock.h"

class TTestClock {
public:
  TTestClock() = default;
  explicit TTestClock(const QDateTime& At) { SetTestClock(At); }
  ~TTestClock() { ClearTestClock(); }
  TTestClock(const TTestClock&) = delete;
  TTestClock& operator=(const TTestClock&) = delete;

  void Set(const QDateTime& At) { SetTestClock(At); }
  void Advance(int64_t Ms) { AdvanceTestClock(Ms); }
};
