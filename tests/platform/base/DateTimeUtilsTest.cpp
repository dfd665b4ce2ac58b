/*
 * Checks the conversions between Qt's dates and TDateTime, a count of days from 1899-12-30 whose
 * fraction is the time of day. One table is run in both directions, whole moments are sent there
 * and back, and the remaining tests cover rounding to the millisecond and input that has no date.
 * Moments before the epoch recur because there the whole part is negative while the fraction still
 * runs forward.
 */
#include <gtest/gtest.h>

#include "platform/base/DateTimeUtils.h"

namespace {
struct DateCase {
  TDateTime value;
  QDate date;
  QTime time;
};

// Values that Delphi's own TDateTime arithmetic gives for these moments.
const DateCase kCases[] = {
    {0.0, QDate(1899, 12, 30), QTime(0, 0)},
    {1.0, QDate(1899, 12, 31), QTime(0, 0)},
    {2.75, QDate(1900, 1, 1), QTime(18, 0)},
    {-1.0, QDate(1899, 12, 29), QTime(0, 0)},
    // Before the epoch the fraction still counts forward from midnight.
    {-1.25, QDate(1899, 12, 29), QTime(6, 0)},
    {-36522.5, QDate(1800, 1, 1), QTime(12, 0)},
    {45356.0, QDate(2024, 3, 5), QTime(0, 0)},
    {45356.5, QDate(2024, 3, 5), QTime(12, 0)},
    {45356.999988425926, QDate(2024, 3, 5), QTime(23, 59, 59)},
};
}  // namespace

TEST(DateTimeUtils, EncodeAndDecodeMatchTheDayCount) {
  for (const DateCase& c : kCases) {
    // The tolerance of 1e-9 of a day is about 0.09 ms, well below the millisecond that decoding
    // rounds to.
    EXPECT_NEAR(EncodeDateTime(c.date, c.time), c.value, 1e-9) << c.date.toString().toStdString();
    QDate d;
    QTime t;
    ASSERT_TRUE(DecodeDateTime(c.value, d, t));
    EXPECT_EQ(d, c.date) << c.value;
    EXPECT_EQ(t, c.time) << c.value;
  }
}

TEST(DateTimeUtils, QDateTimeRoundTripsAcrossMidnightAndBeforeTheEpoch) {
  const QDateTime moments[] = {
      QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)),
      QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0, 0)),
      QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0, 1)),
      QDateTime(QDate(1899, 12, 29), QTime(23, 59, 59, 999)),
      QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0, 1)),
      QDateTime(QDate(1850, 6, 15), QTime(9, 7, 0)),
  };
  for (const QDateTime& m : moments) {
    const TDateTime v = QDateTimeToDateTime(m);
    // Equality can be exact: near 45000 days neighbouring doubles are less than a microsecond
    // apart, so rounding to the millisecond restores the moment.
    EXPECT_EQ(DateTimeToQDateTime(v), m) << m.toString(Qt::ISODateWithMs).toStdString() << " " << v;
  }
}

TEST(DateTimeUtils, RoundsToTheMillisecondAndCarriesIntoTheNextDay) {
  QDate d;
  QTime t;
  // 9:07:00 is 0.37986111... and must not come back as 9:06:59.999.
  ASSERT_TRUE(DecodeDateTime(45356.0 + (9.0 * 60 + 7) / 1440.0, d, t));
  EXPECT_EQ(t, QTime(9, 7, 0));
  // A hair before midnight rounds to the next day's midnight.
  ASSERT_TRUE(DecodeDateTime(45356.9999999999, d, t));
  // The value is 1e-10 of a day short, some 9 microseconds, so the time wraps to 0:00 and the day
  // must go up with it.
  EXPECT_EQ(d, QDate(2024, 3, 6));
  EXPECT_EQ(t, QTime(0, 0));
  // Before the epoch too: 1899-12-29 23:59:59.99999 is 1899-12-30 00:00.
  ASSERT_TRUE(DecodeDateTime(-1.9999999999, d, t));
  // The day is -1 and its fraction rounds up to a whole day, so the carry leads to day 0, although
  // the number itself lies next to -2.
  EXPECT_EQ(d, QDate(1899, 12, 30));
  EXPECT_EQ(t, QTime(0, 0));
  // Between -1 and 0 the day is the epoch itself.
  ASSERT_TRUE(DecodeDateTime(-0.5, d, t));
  EXPECT_EQ(d, QDate(1899, 12, 30));
  EXPECT_EQ(t, QTime(12, 0));
}

TEST(DateTimeUtils, ValuesOutsideTheCalendarAreRefused) {
  QDate d(2000, 1, 1);
  QTime t(1, 2, 3);
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300})
    EXPECT_FALSE(DecodeDateTime(v, d, t));
  // The date set at the start must survive every refused value; 1e300 is finite but far beyond the
  // calendar.
  EXPECT_EQ(d, QDate(2000, 1, 1));
  EXPECT_FALSE(DateTimeToQDateTime(std::numeric_limits<double>::infinity()).isValid());
  // An invalid date gives 0.0 and its time is dropped, so the result cannot be told from midnight
  // of the epoch.
  EXPECT_EQ(EncodeDateTime(QDate(), QTime(1, 0)), 0.0);
}

TEST(DateTimeUtils, TryEncodeDateAcceptsOnlyRealDates) {
  // Years run from 1 to 9999, and a day past the month's end is refused, not carried into the next
  // month.
  const std::tuple<int, int, int, bool> cases[] = {
      {2024, 3, 5, true},   {2024, 2, 29, true}, {2023, 2, 29, false}, {2024, 2, 31, false},
      {2024, 13, 1, false}, {2024, 0, 1, false}, {2024, 1, 0, false},  {1, 1, 1, true},
      {9999, 12, 31, true}, {0, 1, 1, false},    {10000, 1, 1, false}, {-5, 1, 1, false},
  };
  for (const auto& [y, m, d, valid] : cases) {
    // A marker that a refused date must leave in place.
    TDateTime value = -7;
    EXPECT_EQ(TryEncodeDate(y, m, d, value), valid) << y << "-" << m << "-" << d;
    EXPECT_EQ(value, valid ? DateToDateTime(QDate(y, m, d)) : -7) << y << "-" << m << "-" << d;
  }
  TDateTime v = 0;
  ASSERT_TRUE(TryEncodeDate(2024, 3, 5, v));
  // The loop compares with DateToDateTime; this fixed number would also expose an error common to
  // both functions.
  EXPECT_EQ(v, 45356.0);
}
