// When the update check is due, how a version from the site compares with the program's, and the
// settings values behind both ("CheckUpdates", "CheckUpdatesCount", "LastVerCheckUpdates"); both
// update windows read and write them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "platform/base/DateTimeUtils.h"

class TRegistry;

// Whole days between two moments, either way, fractions dropped; a value that is not finite gives
// Default.
int64_t WholeDaysBetween(TDateTime A, TDateTime B, int64_t Default = 0);

// The due rule: not due only when the last good check is at most 4 whole days old and the announced
// version was announced at least 6 times. Without a last check it is always due.
bool UpdateCheckDueAt(std::optional<TDateTime> LastCheck, std::optional<int32_t> Count, TDateTime At);
// The rule over the settings, at Now(); false when the program's key does not open.
bool UpdateCheckDue();

// A version text read as a decimal number with "." as separator (single precision); Default when
// unreadable.
float ReadVersionNumber(const QString& Text, float Default);
// The program's version as a number (1 when unreadable).
float ProgramVersionNumber();

// A good answer was received: "CheckUpdates" := now.
void RecordUpdateCheck();
// A newer version was announced: "LastVerCheckUpdates" := the version with two decimals and ".",
// "CheckUpdatesCount" := the count for that version, 1 .. 6 (it restarts on another version).
void RecordAnnouncedVersion(float SiteVersion);
// The two-decimal text of a version ("21.20").
QString AnnouncedVersionText(float SiteVersion);

// The answer of the version file (list window): latest for fewer than 3 lines, a first line equal
// to the program's version once trimmed, or a version not strictly greater.
enum class TUpdateAnswer { Failed, Latest, Newer };
TUpdateAnswer EvaluateVersionLines(const QStringList& Lines);
