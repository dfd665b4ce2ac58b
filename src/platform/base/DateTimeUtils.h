// TDateTime: days since 1899-12-30 00:00 local time, the fraction being the time of day.
// Before the epoch the integer part counts days backwards while the fraction still runs forward
// from midnight: -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

using TDateTime = double;

constexpr int64_t MSecsPerDay = 86400000;
// The Julian day of 1899-12-30, day 0 of TDateTime.
constexpr int64_t DateTimeEpochJulianDay = 2415019;

// A calendar date and time of day as a TDateTime. An invalid date gives 0, an invalid time counts as midnight.
TDateTime EncodeDateTime(const QDate& date, const QTime& time);
inline TDateTime DateToDateTime(const QDate& date) { return EncodeDateTime(date, QTime(0, 0)); }
// Time of day only (the fraction of a day, date part 0).
TDateTime TimeToDateTime(const QTime& time);

// Splits a TDateTime into date and time of day, rounded to the millisecond first (a time that
// rounds up to midnight moves to the next day). False (and nothing changed) for a value that is not
// finite or lies outside the calendar Qt can represent.
bool DecodeDateTime(TDateTime value, QDate& date, QTime& time);

// Conversions to and from local QDateTime values.
TDateTime QDateTimeToDateTime(const QDateTime& value);
QDateTime DateTimeToQDateTime(TDateTime value);  // invalid QDateTime when DecodeDateTime fails

TDateTime Now();
TDateTime Today();

// The TDateTime of a calendar date at midnight. False (and Value unchanged) unless the year lies
// in 1..9999 and month and day form a real date (31.2 and 29.2 of a common year do not).
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value);
