#include "support/PeakMemory.h"

#include <QByteArray>
#include <QFile>
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TM_PEAK_MEMORY_HOOKS 1
#else
#define TM_PEAK_MEMORY_HOOKS 0
#endif

#if TM_PEAK_MEMORY_HOOKS
// The allocator interface every sanitizer runtime exports (its header does not come with the compiler).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void*, size_t),
                                              void (*Free)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* Pointer);
}
#endif

namespace {

#if TM_PEAK_MEMORY_HOOKS

// The live heap bytes counted since the measurement began (frees of older blocks count down), and
// their highest value; hooks count only while Counting is set. Every thread allocates through them.
std::atomic<bool> PeakMemoryCounting{false};
std::atomic<int64_t> PeakMemoryLive{0};
std::atomic<int64_t> PeakMemoryHigh{0};

void PeakMemoryOnMalloc(const volatile void*, size_t Size) {
  if (!PeakMemoryCounting.load(std::memory_order_relaxed)) return;
  const int64_t Now = PeakMemoryLive.fetch_add(int64_t(Size), std::memory_order_relaxed) + int64_t(Size);
  int64_t High = PeakMemoryHigh.load(std::memory_order_relaxed);
  while (Now > High && !PeakMemoryHigh.compare_exchange_weak(High, Now, std::memory_order_relaxed)) {
  }
}

void PeakMemoryOnFree(const volatile void* Pointer) {
  if (!Pointer || !PeakMemoryCounting.load(std::memory_order_relaxed)) return;
  PeakMemoryLive.fetch_sub(int64_t(__sanitizer_get_allocated_size(Pointer)), std::memory_order_relaxed);
}

#else

// A "Name:   N kB" line of /proc/self/status, in bytes; -1 when missing.
int64_t PeakMemoryStatus(const QByteArray& Status, const char* Name) {
  for (const QByteArray& Line : Status.split('\n'))
    if (Line.startsWith(Name)) {
      bool Ok = false;
      const int64_t KiB = Line.mid(qsizetype(qstrlen(Name))).trimmed().split(' ').value(0).toLongLong(&Ok);
      return Ok ? KiB * 1024 : -1;
    }
  return -1;
}

QByteArray PeakMemoryReadStatus() {
  QFile F(QStringLiteral("/proc/self/status"));
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

#endif

}  // namespace

int64_t PeakMemoryGrowth(const std::function<void()>& Body) {
#if TM_PEAK_MEMORY_HOOKS
  // A runtime holds a few hook slots: these are installed once for the process.
  static const bool Installed = __sanitizer_install_malloc_and_free_hooks(PeakMemoryOnMalloc, PeakMemoryOnFree) != 0;
  if (!Installed) {
    Body();
    return -1;
  }
  PeakMemoryLive.store(0);
  PeakMemoryHigh.store(0);
  PeakMemoryCounting.store(true);
  Body();
  PeakMemoryCounting.store(false);
  return PeakMemoryHigh.load();
#else
  // "5" sets the high-water mark back to the present resident size.
  QFile Clear(QStringLiteral("/proc/self/clear_refs"));
  const bool Reset = Clear.open(QIODevice::WriteOnly) && Clear.write("5") == 1;
  Clear.close();
  const int64_t Before = PeakMemoryStatus(PeakMemoryReadStatus(), "VmRSS:");
  Body();
  const int64_t High = PeakMemoryStatus(PeakMemoryReadStatus(), "VmHWM:");
  if (!Reset || Before < 0 || High < 0) return -1;
  return High - Before;
#endif
}
