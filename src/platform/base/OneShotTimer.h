// One-shot timers on the steady clock: a callback runs once on the timers' own thread after its
// delay. Kill cancels a timer that has not fired; it never waits for a callback that is running.
#pragma once

#include <cstdint>
#include <functional>

// Arms a timer; answers its id (never 0).
uint32_t OneShotTimerSet(int64_t DelayMs, std::function<void(uint32_t Id)> Callback);
// True when the timer was pending and will not fire.
bool OneShotTimerKill(uint32_t Id);
