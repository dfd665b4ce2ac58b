// How often a project's load lets the window's events pass.
#pragma once

#include <atomic>
#include <cstdint>

// The milliseconds between two passes of the window's events while a project's elements are read
// (at the first and the last element they always pass). 0 lets them pass between every two elements,
// as a test that acts between them needs.
extern std::atomic<int32_t> ProjectLoadEventPaceMs;
