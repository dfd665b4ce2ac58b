// The program's clock: a test stands it at a moment, every reader (Now, Today, the monotonic count)
// follows it, it moves only when moved, and the system's clocks come back when it is cleared.
#include <gtest/gtest.h>

#include <QDateTime>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/DateTimeUtils.h"
#include "support/TestClock.h"

namespace {

TEST(Clock, EveryReaderFollowsTheTestClockUntilItIsCleared) {
  const QDateTime At(QDate(2026, 12, 31), QTime(23, 59, 59, 500), Qt::LocalTime);
  {
    TTestClock Clock(At);
    const int64_t Start = ClockMonotonicMs();
    EXPECT_EQ(ClockDateTime(), At);
    EXPECT_EQ(ClockDateTimeUtc(), At.toUTC());
    EXPECT_EQ(DateTimeToQDateTime(Now()), At);
    EXPECT_EQ(DateTimeToQDateTime(Today()).date(), QDate(2026, 12, 31));
    // Standing still: a second read gives the same moment.
    EXPECT_EQ(ClockMonotonicMs(), Start);
    // Moved on past midnight: the date, Today and the monotonic count go with it; a step back is refused.
    Clock.Advance(750);
    Clock.Advance(-5000);
    EXPECT_EQ(ClockDateTime(), At.addMSecs(750));
    EXPECT_EQ(DateTimeToQDateTime(Today()).date(), QDate(2027, 1, 1));
    EXPECT_EQ(ClockMonotonicMs(), Start + 750);
    // Set again: the date jumps, the monotonic count does not go back.
    Clock.Set(At.addDays(-400));
    EXPECT_EQ(ClockDateTime(), At.addDays(-400));
    EXPECT_EQ(ClockMonotonicMs(), Start + 750);
  }
  // The system's clocks again.
  const QDateTime Before = QDateTime::currentDateTime();
  const QDateTime Read = ClockDateTime();
  const QDateTime After = QDateTime::currentDateTime();
  EXPECT_LE(Before, Read);
  EXPECT_LE(Read, After);
}

TEST(Clock, ReadersOnOtherThreadsSeeTheMomentSetAndNeverATornOne) {
  const QDateTime At(QDate(2030, 6, 1), QTime(12, 0), Qt::UTC);
  TTestClock Clock(At);
  std::atomic<bool> Wrong{false};
  std::vector<std::thread> Readers;
  for (int t = 0; t < 4; ++t)
    Readers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        const QDateTime R = ClockDateTimeUtc();
        if (R < At || R > At.addMSecs(1000)) Wrong = true;
      }
    });
  for (int i = 0; i < 1000; ++i) Clock.Advance(1);
  for (auto& R : Readers) R.join();
  EXPECT_FALSE(Wrong.load());
  EXPECT_EQ(ClockDateTimeUtc(), At.addMSecs(1000));
}

TEST(Clock, AWatcherSeesEveryChangeATestMakesAfterItIsMadeAndNoneOnceUnwatched) {
  const QDateTime At(QDate(2030, 6, 1), QTime(12, 0), Qt::UTC);
  std::vector<int64_t> Seen;  // the monotonic count each wake read, -1 when no test stood the clock
  const uint64_t Id = ClockWatch([&] { Seen.push_back(ClockStoodByTest() ? ClockMonotonicMs() : -1); });
  EXPECT_NE(Id, 0u);
  int64_t Start = 0;
  {
    TTestClock Clock(At);
    Start = ClockMonotonicMs();
    Clock.Advance(0);  // no change
    Clock.Advance(250);
  }
  EXPECT_EQ(Seen, (std::vector<int64_t>{Start, Start + 250, -1}));
  ClockUnwatch(Id);
  TTestClock Again(At);
  Again.Advance(10);
  EXPECT_EQ(Seen.size(), 3u);
}

}  // namespace
