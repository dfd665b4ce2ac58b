/*
 * Lets threads block on a condition variable until a flag guarded by FMutex is raised. The setters
 * change that flag under the lock and then notify. WaitFor counts itself in and out through
 * FWaiters, which lets the destructor keep the members alive until the last waiter has gone.
 */
#include "platform/base/Event.h"

#include <chrono>
#include <system_error>

TEvent::TEvent(bool ManualReset, bool InitialState) : FManualReset(ManualReset), FSignaled(InitialState) {}

TEvent::~TEvent() {
  std::unique_lock lock(FMutex);
  FAbandoned = true;
  FChanged.notify_all();
  // A woken waiter must take FMutex again to leave, so the members may not go before the count is
  // 0.
  FLeft.wait(lock, [this] { return FWaiters == 0; });
}

void TEvent::SetEvent() {
  std::lock_guard lock(FMutex);
  FSignaled = true;
  if (FManualReset)
    FChanged.notify_all();
  else
    FChanged.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard lock(FMutex);
  FSignaled = false;
}

void TEvent::Abandon() {
  std::lock_guard lock(FMutex);
  FAbandoned = true;
  FChanged.notify_all();
}

TWaitResult TEvent::WaitFor(uint32_t Timeout) {
  try {
    std::unique_lock lock(FMutex);
    ++FWaiters;
    const auto ready = [this] { return FAbandoned || FSignaled; };
    bool done;
    if (Timeout == INFINITE) {
      FChanged.wait(lock, ready);
      done = true;
    } else {
      done = FChanged.wait_for(lock, std::chrono::milliseconds(Timeout), ready);
    }
    TWaitResult result = wrTimeout;
    // Abandonment wins over a signal and leaves FSignaled unconsumed.
    if (FAbandoned) {
      result = wrAbandoned;
    } else if (done) {
      result = wrSignaled;
      // Cleared under the same lock that saw it set, so one signal lets one waiter through.
      if (!FManualReset) FSignaled = false;
    }
    if (--FWaiters == 0 && FAbandoned) FLeft.notify_all();
    return result;
  } catch (const std::system_error&) {
    return wrError;
  }
}

int TEvent::WaiterCount() {
  std::lock_guard lock(FMutex);
  return FWaiters;
}
