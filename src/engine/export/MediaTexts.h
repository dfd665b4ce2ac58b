// MediaTexts: small text routines around media files.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

// Time (microseconds) as hours, minutes and seconds of at least two digits joined by Separator, with
// "." and three digits of milliseconds when WithMilliseconds; a time below 70 ms (every negative one
// too) shows as zero, and hours are not limited to two digits ("100:00:00").
QString FormatTimeWithSeparator(int64_t Time, bool WithMilliseconds, QChar Separator);
