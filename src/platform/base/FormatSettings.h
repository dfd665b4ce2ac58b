// The process-wide number and date format: decimal and thousands separators, the short date and
// the long time pattern. Every number text of the program (FloatToStr, StrToFloat, FormatFloat ...)
// is made and read with these settings, never with the C library's locale, so a Russian desktop
// cannot turn "0.5" into 0.
//
// The settings start from the user's locale (InitFoundation) and the main window switches the
// separators to "." and "," when it is created. Any thread may read them at any time; the
// separators are atomics, the patterns sit behind a mutex.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

struct TFormatSettings {
  QChar DecimalSeparator = QLatin1Char('.');
  QChar ThousandSeparator = QLatin1Char(',');
  // QDate::toString pattern of the short date, e.g. "dd.MM.yyyy".
  QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
  // QTime::toString pattern of the long time, e.g. "HH:mm:ss"; never holds a time-zone field.
  QString LongTimeFormat = QStringLiteral("HH:mm:ss");
};

// The settings of a locale: its decimal point, group separator, short date and long time (the
// latter without its time-zone field).
TFormatSettings FormatSettingsFromLocale(const QLocale& locale);

// A copy of the process-wide settings.
TFormatSettings FormatSettings();
// Replaces the process-wide settings.
void SetFormatSettings(const TFormatSettings& settings);

QChar DecimalSeparator();
QChar ThousandSeparator();
void SetDecimalSeparator(QChar separator);
void SetThousandSeparator(QChar separator);
