/*
 * Converts between Qt's dates and times and TDateTime, whose whole part counts days from an epoch
 * and whose fraction is the time of day; EncodeDateTime and DecodeDateTime must stay mirrors of
 * each other, and the current moment comes from the program's clock.
 */
#include "platform/base/DateTimeUtils.h"

#include "platform/base/Clock.h"

#include <cmath>

TDateTime EncodeDateTime(const QDate& date, const QTime& time) {
  if (!date.isValid()) return 0;
  const double days = static_cast<double>(date.toJulianDay() - DateTimeEpochJulianDay);
  const double fraction = TimeToDateTime(time);
  // Before the epoch the time still counts away from zero: day -2 at 06:00 is -2.25, not -1.75.
  return days >= 0 ? days + fraction : days - fraction;
}

TDateTime TimeToDateTime(const QTime& time) {
  if (!time.isValid()) return 0;
  return static_cast<double>(time.msecsSinceStartOfDay()) / static_cast<double>(MSecsPerDay);
}

bool DecodeDateTime(TDateTime value, QDate& date, QTime& time) {
  // Qt's Julian days reach far beyond any date a program stores; keep well inside them.
  if (!std::isfinite(value) || std::fabs(value) > 1.0e9) return false;
  double dayPart = std::trunc(value);
  int64_t days = static_cast<int64_t>(dayPart);
  // Dropping the sign reads -2.25 as day -2 and 0.25, so 06:00. Rounding, not truncating, keeps
  // binary error from costing a millisecond.
  int64_t msecs = static_cast<int64_t>(std::nearbyint(std::fabs(value - dayPart) * static_cast<double>(MSecsPerDay)));
  if (msecs >= MSecsPerDay) {
    // The time rounded up to midnight: that is the start of the next calendar day.
    msecs -= MSecsPerDay;
    days += 1;
  }
  date = QDate::fromJulianDay(days + DateTimeEpochJulianDay);
  time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
  return date.isValid() && time.isValid();
}

TDateTime QDateTimeToDateTime(const QDateTime& value) {
  // The 0 given here equals the epoch's midnight, so callers can't tell the two apart.
  if (!value.isValid()) return 0;
  const QDateTime local = value.toLocalTime();
  return EncodeDateTime(local.date(), local.time());
}

QDateTime DateTimeToQDateTime(TDateTime value) {
  QDate date;
  QTime time;
  if (!DecodeDateTime(value, date, time)) return QDateTime();
  return QDateTime(date, time, Qt::LocalTime);
}

TDateTime Now() { return QDateTimeToDateTime(ClockDateTime()); }

TDateTime Today() { return DateToDateTime(ClockDateTime().date()); }

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value) {
  // QDate itself accepts years outside this range. On failure Value keeps its old content.
  if (Year < 1 || Year > 9999) return false;
  const QDate date(Year, Month, Day);
  if (!date.isValid()) return false;
  Value = DateToDateTime(date);
  return true;
}
