/*
 * Holds the process-wide number and date format and copies it in and out as a TFormatSettings.
 * Number code can load a separator without taking a lock, while the pattern strings are touched
 * only under gPatternMutex. The long time pattern passes through WithoutTimeZone both when it
 * comes from a locale and when a caller sets it.
 */
#include "platform/base/FormatSettings.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<char16_t> gDecimalSeparator{u'.'};
std::atomic<char16_t> gThousandSeparator{u','};
// Guards the two patterns.
std::mutex gPatternMutex;
QString gShortDateFormat = QStringLiteral("dd.MM.yyyy");
QString gLongTimeFormat = QStringLiteral("HH:mm:ss");

// Removes the time-zone fields ("t" runs outside quoted text) and the blanks in front of them.
QString WithoutTimeZone(const QString& pattern) {
  QString result;
  bool quoted = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // A doubled quote flips the state twice and so leaves it unchanged.
    if (c == QLatin1Char('\'')) quoted = !quoted;
    // The blanks before the field are already copied, so they are taken off the result again:
    // "HH:mm:ss t" becomes "HH:mm:ss".
    if (!quoted && c == QLatin1Char('t')) {
      while (result.endsWith(QLatin1Char(' '))) result.chop(1);
      continue;
    }
    result += c;
  }
  // Covers a field at the front: "t HH:mm" leaves " HH:mm", whose blank goes here.
  return result.trimmed();
}

// Keeps only the first UTF-16 unit of a separator that is given as a text.
QChar FirstChar(const QString& text, QChar fallback) { return text.isEmpty() ? fallback : text[0]; }

}  // namespace

TFormatSettings FormatSettingsFromLocale(const QLocale& locale) {
  TFormatSettings s;
  s.DecimalSeparator = FirstChar(locale.decimalPoint(), QLatin1Char('.'));
  s.ThousandSeparator = FirstChar(locale.groupSeparator(), QLatin1Char(','));
  s.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
  s.LongTimeFormat = WithoutTimeZone(locale.timeFormat(QLocale::LongFormat));
  return s;
}

TFormatSettings FormatSettings() {
  TFormatSettings s;
  s.DecimalSeparator = QChar(gDecimalSeparator.load());
  s.ThousandSeparator = QChar(gThousandSeparator.load());
  // The lock makes the two patterns a matching pair; the separators above are loaded one by one,
  // outside it.
  std::lock_guard lock(gPatternMutex);
  s.ShortDateFormat = gShortDateFormat;
  s.LongTimeFormat = gLongTimeFormat;
  return s;
}

void SetFormatSettings(const TFormatSettings& settings) {
  SetDecimalSeparator(settings.DecimalSeparator);
  SetThousandSeparator(settings.ThousandSeparator);
  std::lock_guard lock(gPatternMutex);
  gShortDateFormat = settings.ShortDateFormat;
  gLongTimeFormat = WithoutTimeZone(settings.LongTimeFormat);
}

QChar DecimalSeparator() { return QChar(gDecimalSeparator.load()); }
QChar ThousandSeparator() { return QChar(gThousandSeparator.load()); }
void SetDecimalSeparator(QChar separator) { gDecimalSeparator.store(separator.unicode()); }
void SetThousandSeparator(QChar separator) { gThousandSeparator.store(separator.unicode()); }
