// Short runs of independent work on threads of their own, as many as the process may use.
#pragma once

#include <cstdint>
#include <functional>

// The processors this process may run on (its affinity mask; the machine's count where the mask
// cannot be read), at least 1.
int32_t AllowedProcessorCount();

// Calls Work(i) for every i in [0, Count), on up to Threads threads (AllowedProcessorCount() when
// Threads <= 0), the calling thread one of them; returns once every call has returned. Each i is
// taken once, in rising order of start. Work must not throw (what it throws is dropped).
void RunOnWorkers(int32_t Count, int32_t Threads, const std::function<void(int32_t)>& Work);
