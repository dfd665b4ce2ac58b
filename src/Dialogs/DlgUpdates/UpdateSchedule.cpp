/*
 * Decides from three settings values whether the site should be asked again, and updates them
 * after an answer. UpdateCheckDue reads them and applies UpdateCheckDueAt; RecordUpdateCheck and
 * RecordAnnouncedVersion write them. Exceptions stop here: a failed read means not due, a failed
 * write is given up silently.
 */
#include "Dialogs/DlgUpdates/UpdateSchedule.h"

#include <algorithm>
#include <cmath>

#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "platform/base/Registry.h"

namespace {

const QString ScheduleCheckValue = QStringLiteral("CheckUpdates");
const QString ScheduleCountValue = QStringLiteral("CheckUpdatesCount");
const QString ScheduleVersionValue = QStringLiteral("LastVerCheckUpdates");

// A date value, absent when missing or not a number.
std::optional<TDateTime> ScheduleReadDate(TRegistry& Reg, const QString& Name) {
  if (!Reg.ValueExists(Name)) return std::nullopt;
  // NaN as the default makes an unreadable value fail the finite test below.
  const double V = Reg.ReadFloat(Name, std::nan(""));
  if (!std::isfinite(V)) return std::nullopt;
  return V;
}

}  // namespace

int64_t WholeDaysBetween(TDateTime A, TDateTime B, int64_t Default) {
  const double D = std::fabs(A - B);
  // Filters NaN, infinity and huge gaps before the cast, which is undefined for values int64_t
  // cannot hold.
  if (!std::isfinite(D) || D > 1e9) return Default;
  return static_cast<int64_t>(std::trunc(D));
}

bool UpdateCheckDueAt(std::optional<TDateTime> LastCheck, std::optional<int32_t> Count, TDateTime At) {
  // Used when there is no last check: 5 is past the 4-day limit, so the check is due.
  int64_t Days = 5;
  int32_t Times = 999;
  if (LastCheck) {
    Days = WholeDaysBetween(At, *LastCheck, 5);
    Times = Count.value_or(0);
  }
  // Two days after a check, a count of 5 is due and a count of 6 is not; after five days both are
  // due.
  return !(Days <= 4 && Times >= 6);
}

bool UpdateCheckDue() {
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return false;
    const std::optional<TDateTime> Last = ScheduleReadDate(Reg, ScheduleCheckValue);
    std::optional<int32_t> Count;
    if (Reg.ValueExists(ScheduleCountValue)) Count = Reg.ReadInteger(ScheduleCountValue, 0);
    Reg.CloseKey();
    return UpdateCheckDueAt(Last, Count, Now());
  } catch (...) {
    return false;
  }
}

float ReadVersionNumber(const QString& Text, float Default) {
  TFormatSettings Format = FormatSettings();
  // Changes a local copy, so "21.20" reads the same under a locale with a decimal comma.
  Format.DecimalSeparator = QLatin1Char('.');
  double V = 0;
  if (!TryStrToFloat(Text, V, Format) || !std::isfinite(V)) return Default;
  return static_cast<float>(V);
}

float ProgramVersionNumber() { return ReadVersionNumber(ProjectVersion, 1.0f); }

void RecordUpdateCheck() {
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return;
    Reg.WriteDateTime(ScheduleCheckValue, Now());
    Reg.CloseKey();
  } catch (...) {
  }
}

QString AnnouncedVersionText(float SiteVersion) { return QString::number(double(SiteVersion), 'f', 2); }

void RecordAnnouncedVersion(float SiteVersion) {
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return;
    const QString Text = AnnouncedVersionText(SiteVersion);
    int32_t Count = Reg.ReadInteger(ScheduleCountValue, 0);
    // Another version restarts the count: 6 for "21.20" becomes 1 once "21.30" is announced.
    if (Reg.ValueExists(ScheduleVersionValue) && Reg.ReadString(ScheduleVersionValue, QString()) != Text) Count = 0;
    Reg.WriteString(ScheduleVersionValue, Text);
    // A stored 6 is cut to 5 and written as 6 again, so the count stops there.
    Reg.WriteInteger(ScheduleCountValue, std::clamp(Count, 0, 5) + 1);
    Reg.CloseKey();
  } catch (...) {
  }
}

TUpdateAnswer EvaluateVersionLines(const QStringList& Lines) {
  if (Lines.size() < 3 || Lines[0].trimmed() == ProjectVersion) return TUpdateAnswer::Latest;
  const float App = ProgramVersionNumber();
  const float Site = ReadVersionNumber(Lines[0], App);
  // Versions compare as decimal numbers, so 21.3 ranks above 21.25. An unreadable site version
  // takes the program's own number and counts as latest.
  return Site > App ? TUpdateAnswer::Newer : TUpdateAnswer::Latest;
}
