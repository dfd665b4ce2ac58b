// How far the process's memory rises at its highest while a piece of a test runs: for tests that
// bound what a file can make the program allocate.
//
// In a plain build it is the growth of the resident set: its high-water mark (VmHWM), reset through
// /proc/self/clear_refs just before the piece runs, less the resident size at that moment. The
// sanitizers' allocators keep freed memory aside for a while and map shadow memory for what is
// allocated, which the resident set shows as well; there the heap's live bytes are followed through
// the allocator's hooks instead, and the growth is their highest count since the piece began.
#pragma once

#include <cstdint>
#include <functional>

// Runs Body and returns the growth in bytes; -1 when the process cannot measure it (Body has run).
int64_t PeakMemoryGrowth(const std::function<void()>& Body);
