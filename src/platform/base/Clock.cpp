#include "platform/base/Clock.h"

#include <QElapsedTimer>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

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

// The test clock's moment and monotonic count when a test stands it, nothing otherwise.
std::optional<std::pair<QDateTime, int64_t>> TestClockNow() {
  if (!gTestClockSet.load(std::memory_order_acquire)) return std::nullopt;
  std::lock_guard<std::mutex> L(gTestClockLock);
  if (!gTestClockSet.load(std::memory_order_relaxed)) return std::nullopt;
  return std::make_pair(gTestAt, gTestMonotonic);
}

// The watchers of the clock's changes. The lock is held while they are called, so that ClockUnwatch
// returns only once none runs.
struct TClockWatchers {
  std::mutex Lock;
  std::map<uint64_t, std::function<void()>> Wakes;
  uint64_t NextId = 0;
};

TClockWatchers& ClockWatchers() {
  static TClockWatchers Watchers;
  return Watchers;
}

void WakeClockWatchers() {
  TClockWatchers& W = ClockWatchers();
  std::lock_guard<std::mutex> L(W.Lock);
  for (auto& Wake : W.Wakes) Wake.second();
}

}  // namespace

QDateTime ClockDateTime() {
  if (const auto Test = TestClockNow()) return Test->first.toLocalTime();
  return QDateTime::currentDateTime();
}

QDateTime ClockDateTimeUtc() {
  if (const auto Test = TestClockNow()) return Test->first.toUTC();
  return QDateTime::currentDateTimeUtc();
}

int64_t ClockMonotonicMs() {
  if (const auto Test = TestClockNow()) return Test->second;
  return SystemMonotonicMs();
}

void SetTestClock(const QDateTime& At) {
  {
    std::lock_guard<std::mutex> L(gTestClockLock);
    // The monotonic count goes on from where the readers saw it last, so that no elapsed time
    // measured across the change comes out negative.
    if (!gTestClockSet.load(std::memory_order_relaxed)) gTestMonotonic = SystemMonotonicMs();
    gTestAt = At;
    gTestClockSet.store(true, std::memory_order_release);
  }
  WakeClockWatchers();
}

void AdvanceTestClock(int64_t Ms) {
  if (Ms <= 0) return;
  {
    std::lock_guard<std::mutex> L(gTestClockLock);
    if (!gTestClockSet.load(std::memory_order_relaxed)) return;
    gTestAt = gTestAt.addMSecs(Ms);
    gTestMonotonic += Ms;
  }
  WakeClockWatchers();
}

void ClearTestClock() {
  {
    std::lock_guard<std::mutex> L(gTestClockLock);
    gTestClockSet.store(false, std::memory_order_release);
  }
  WakeClockWatchers();
}

bool ClockStoodByTest() { return gTestClockSet.load(std::memory_order_acquire); }

uint64_t ClockWatch(std::function<void()> Wake) {
  TClockWatchers& W = ClockWatchers();
  std::lock_guard<std::mutex> L(W.Lock);
  const uint64_t Id = ++W.NextId;
  W.Wakes.emplace(Id, std::move(Wake));
  return Id;
}

void ClockUnwatch(uint64_t Id) {
  TClockWatchers& W = ClockWatchers();
  std::lock_guard<std::mutex> L(W.Lock);
  W.Wakes.erase(Id);
}
