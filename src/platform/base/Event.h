// TEvent: an event object that threads of this process wait on.
//
// A manual-reset event stays signalled until ResetEvent and releases every waiter; an automatic
// one releases a single waiter and resets itself. Abandon() (and the destructor) ends every wait
// with wrAbandoned, now and later; the destructor returns only after every waiter has left.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// "No time limit" for WaitFor.
constexpr uint32_t INFINITE = 0xFFFFFFFFu;

class TEvent {
public:
  explicit TEvent(bool ManualReset = false, bool InitialState = false);
  ~TEvent();
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  // Waits until the event is signalled, abandoned or Timeout milliseconds have passed.
  TWaitResult WaitFor(uint32_t Timeout = INFINITE);
  // Wakes every waiter with wrAbandoned; every later wait also ends so.
  void Abandon();
  // How many threads wait on the event now.
  int WaiterCount();

private:
  // FMutex guards every field below; FChanged wakes the waiters, FLeft the destructor.
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::condition_variable FLeft;
  const bool FManualReset;
  bool FSignaled;
  bool FAbandoned = false;
  int FWaiters = 0;
};
