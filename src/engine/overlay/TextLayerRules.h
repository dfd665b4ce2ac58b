// The text layer's property page in numbers: the point size a text height shows as and back, the
// fit of a text box into the page, the timeline title of a track's texts, and the page's bars.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/base/Types.h"

// Nearest whole number, a tie to the even one.
int32_t RoundEven(double Value);

// The point size of a text of Height on a page of PageHeight shown at the vertical scale ScaleY:
// Round(Height / PageHeight x ScaleY x 430); empty when the page height or the scale is zero or no
// number (a hidden or not laid-out canvas), or the result is no number.
std::optional<int32_t> TextPointSize(double Height, double PageHeight, double ScaleY);

// The text height the size box's text gives: an empty text counts as 1, a whole number below 1 as 1;
// empty (the height stays) for a text that is no whole number, and for a zero or broken page height
// or scale.
std::optional<double> TextHeightOfSize(const QString& Text, double PageHeight, double ScaleY);

// R kept inside Page with its proportions: clipped at the sides, then shrunk about its middle. A
// rectangle inside the page, or one of zero height, comes back as it is.
TFloatRect FitTextRect(const TFloatRect& R, const TFloatRect& Page);

// Text on one line: every carriage return and line feed a blank, trimmed.
QString OneLineText(const QString& Text);

// The title a track shows for its texts: each text on one line (breaks become blanks, trimmed), the
// non-empty ones joined by a blank and a carriage return.
QString TextTrackTitle(const QStringList& Texts);
