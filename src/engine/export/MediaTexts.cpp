/*
 * Turns a microsecond count into clock text by integer division, so leftover fractions are cut
 * off, not rounded.
 */
#include "engine/export/MediaTexts.h"

QString FormatTimeWithSeparator(int64_t Time, bool WithMilliseconds, QChar Separator) {
  if (Time < 70000) Time = 0;
  // 3661234567 gives s = 3661 and ms = 234, hence "01:01:01.234" with ':'.
  const int64_t s = Time / 1000000, ms = (Time % 1000000) / 1000;
  const auto Two = [](int64_t V) { return QStringLiteral("%1").arg(V, 2, 10, QLatin1Char('0')); };
  QString Text = Two(s / 3600) + Separator + Two(s / 60 % 60) + Separator + Two(s % 60);
  if (WithMilliseconds) Text += QLatin1Char('.') + QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
  return Text;
}
