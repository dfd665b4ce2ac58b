// One-shot timers on the program's clock (platform/base/Clock.h): a callback runs once on the
// timers' own thread after its delay. Kill cancels a timer that has not fired; it never waits for a
// callback that is running.
#pragma once

#include <cstdint>
#include <functional>

// Arms a timer; answers its id (never 0).
uint32_t OneShotTimerSet(int64_t DelayMs, std::function<void(uint32_t Id)> Callback);
// True when the timer was pending and will not fire.
bool OneShotTimerKill(uint32_t Id);
// True when the timers' thread waits with no timer due and no callback running: no timer fires
// until a new one is armed or the clock moves on.
bool OneShotTimersWaiting();
