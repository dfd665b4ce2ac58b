// The one clock the program reads: the date and time of day, and a monotonic count of milliseconds
// for elapsed times. It follows the system's clocks; a test stands it still at a moment of its choice
// and moves it on by hand, and every reader (Now() and Today() among them) follows without being told.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <functional>

// The local date and time.
QDateTime ClockDateTime();
// The same moment in UTC.
QDateTime ClockDateTimeUtc();
// Milliseconds on a clock that never goes back (its start is arbitrary).
int64_t ClockMonotonicMs();

// Stands the clock at At (a local or UTC moment): from now on the date and time read At and the
// monotonic count stands still, until AdvanceTestClock moves both on or ClearTestClock gives the
// system's clocks back. Meant for tests; safe from any thread.
void SetTestClock(const QDateTime& At);
void AdvanceTestClock(int64_t Ms);
void ClearTestClock();

// Calls Wake each time a test sets, moves or clears the clock, on the thread that did, after the
// clock has changed (never under the clock's own lock): what waits for a time on this clock wakes
// and reads it afresh. Answers an id for ClockUnwatch (never 0).
uint64_t ClockWatch(std::function<void()> Wake);
// Once it returns, Wake of Id neither runs nor comes again.
void ClockUnwatch(uint64_t Id);
// True while a test stands the clock: time moves only when the test moves it.
bool ClockStoodByTest();
