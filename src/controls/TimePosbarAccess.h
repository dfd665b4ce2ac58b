// What a window reads of a position bar without including its block's declarations (whose
// enumerators share names with the timeline's).
#pragma once

#include <cstdint>

class QWidget;
class TTimePosbar;

// The bar's time position (ms); 0 without a bar.
int64_t TimePosbarPosition(const TTimePosbar* Bar);
// A new bar on Parent, as a widget for the window's layouts.
TTimePosbar* CreateTimePosbar(QWidget* Parent);
QWidget* TimePosbarWidget(TTimePosbar* Bar);
// The bar's colours: Background behind the ruler, the lanes and the scroll strip, Lines for the
// ruler's marks, its track and the strips' edges, Text for its labels (0xAARRGGBB).
void SetTimePosbarColors(TTimePosbar* Bar, uint32_t Background, uint32_t Lines, uint32_t Text);
// Shows or hides the time marks and labels over the bar's track.
void SetTimePosbarScaleShown(TTimePosbar* Bar, bool Shown);
