#include "platform/base/Clock.h"

#include <QElapsedTimer>
#include <atomic>
#include <mutex>

namespace {

// Whether a test stands the clock; read without the lock by every caller.
std::atomic<bool> gTestClockSet{false};
// Guards the test clock's moment and its monotonic count.
std::mutex gTestClockLock;
QDateTime gTestAt;
int64_t gTestMonotonic = 0;

int64_t SystemMonotonicMs() {
  static const QElapsedTimer Start = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return Start.elapsed();
}

}  // namespace

QDateTime ClockDateTime() {
  if (gTestClockSet.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> L(gTestClockLock);
    if (gTestClockSet.load(std::memory_order_relaxed)) return gTestAt.toLocalTime();
  }
  return QDateTime::currentDateTime();
}

QDateTime ClockDateTimeUtc() {
  if (gTestClockSet.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> L(gTestClockLock);
    if (gTestClockSet.load(std::memory_order_relaxed)) return gTestAt.toUTC();
  }
  return QDateTime::currentDateTimeUtc();
}

int64_t ClockMonotonicMs() {
  if (gTestClockSet.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> L(gTestClockLock);
    if (gTestClockSet.load(std::memory_order_relaxed)) return gTestMonotonic;
  }
  return SystemMonotonicMs();
}

void SetTestClock(const QDateTime& At) {
  std::lock_guard<std::mutex> L(gTestClockLock);
  // The monotonic count goes on from where the readers saw it last, so that no elapsed time
  // measured across the change comes out negative.
  if (!gTestClockSet.load(std::memory_order_relaxed)) gTestMonotonic = SystemMonotonicMs();
  gTestAt = At;
  gTestClockSet.store(true, std::memory_order_release);
}

void AdvanceTestClock(int64_t Ms) {
  if (Ms <= 0) return;
  std::lock_guard<std::mutex> L(gTestClockLock);
  if (!gTestClockSet.load(std::memory_order_relaxed)) return;
  gTestAt = gTestAt.addMSecs(Ms);
  gTestMonotonic += Ms;
}

void ClearTestClock() {
  std::lock_guard<std::mutex> L(gTestClockLock);
  gTestClockSet.store(false, std::memory_order_release);
}
