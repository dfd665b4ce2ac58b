// The updates text of the picture update window: line 1 the newest version, line 2 its date, line 3
// the count of button lines that follow; an optional A/B test ("AB-Test") with a campaign mark
// ("AB-UTM", "UTM1-A=…", "UTM1-B=…").
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/Types.h"

// One clickable area of the picture: the rectangle in picture pixels (right and bottom exclusive;
// -1 where no value was given), the command ("ButtonDownload", "ButtonURL", "ButtonClose", compared
// with case), the tooltip and the command's argument.
struct TButtonInfo {
  TRect Rect{-1, -1, -1, -1};
  QString CmdType;
  QString Hint;
  QString DataStr;
};
using TButtonInfoDynArray = std::vector<TButtonInfo>;

// A button line: fields separated by "|||"; the rectangle "(l,t,r,b)" with its first "(" dropped
// and its first ")" a separator.
TButtonInfo ParseButtonInfo(const QString& Line);

// Whether a point lies in the rectangle (left and top inclusive, right and bottom exclusive).
bool ButtonRectContains(const TRect& Rect, int32_t X, int32_t Y);
// The index of the last button whose rectangle holds the point, -1 for none.
int32_t ButtonIndexAt(const TButtonInfoDynArray& Buttons, int32_t X, int32_t Y);

struct TUpdatesText {
  float AppVersion = -1;
  float SiteVersion = -1;
  QString SiteVersionStr;
  bool ActiveABTest = false;  // group B
  QString UTMMarkAB;
  TButtonInfoDynArray Buttons;
};

// Parses the lines. Group answers the A/B group (true for B) of the first line when the text holds
// an A/B test; it is asked at most once.
TUpdatesText ParseUpdatesText(QStringList Lines, const std::function<bool(const QString& SiteVersionStr)>& Group);

// The settings value that keeps the A/B group of a version: "VlmCheckUpdatesAB-" + the first line,
// or "" when the line is not a version (digits and points, at most 16 characters), which keeps
// nothing.
QString UpdatesABValueName(const QString& SiteVersionStr);
// The group of a version: the stored one, or drawn from the minute (odd: B) and kept when the value
// name is a version's.
bool UpdatesABGroup(const QString& SiteVersionStr);

// The first value of a name=value line with that name (case ignored), "" when none.
QString NoticeValue(const QStringList& Lines, const QString& Name, bool* Found = nullptr);
