// Short runs of independent work on threads of their own, as many as the process may use.
#pragma once

#include <cstdint>
#include <functional>

// The processors this process may run on (its affinity mask; the machine's count where the mask
// cannot be read), at least 1.
int32_t AllowedProcessorCount();

// Puts the calling thread below the window's: it takes Nice as its nice value and runs as batch
// work, which takes its share of the processors by that value but never takes a processor from a
// running thread when it wakes. A worker the window thread wakes in the middle of an event then
// waits for a free processor, or its turn, rather than stopping the window. Threads it starts
// afterwards (a decoder's) inherit both.
void LowerThisWorkerThread(int32_t Nice);
// Puts the calling thread in the scheduler's idle class: it runs on what processor time no other
// thread wants, for derived pictures (thumbnails, waveforms) that the window shows when they come.
// Threads it starts afterwards inherit the class.
void IdleThisWorkerThread();

// Calls Work(i) for every i in [0, Count), on up to Threads threads (AllowedProcessorCount() when
// Threads <= 0), the calling thread one of them; returns once every call has returned. Each i is
// taken once, in rising order of start. Work must not throw (what it throws is dropped).
void RunOnWorkers(int32_t Count, int32_t Threads, const std::function<void(int32_t)>& Work);
