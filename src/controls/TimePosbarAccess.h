// What a window reads of a position bar without including its block's declarations (whose
// enumerators share names with the timeline's).
#pragma once

#include <cstdint>
#include <functional>

class QWidget;
class TTimePosbar;

// The bar's time position (ms); 0 without a bar.
int64_t TimePosbarPosition(const TTimePosbar* Bar);
// Moves the bar's position to Value (ms), kept inside its range; nothing without a bar.
void SetTimePosbarPosition(TTimePosbar* Bar, int64_t Value);
// The end of the bar's range (ms, its Max); 0 without a bar.
int64_t TimePosbarMax(const TTimePosbar* Bar);
void SetTimePosbarMax(TTimePosbar* Bar, int64_t Value);
// The bar's Tag (the window's flag of a drag in progress); 0 without a bar.
int32_t TimePosbarTag(const TTimePosbar* Bar);
void SetTimePosbarTag(TTimePosbar* Bar, int32_t Value);
// Calls Begin, Moving and End with the bar's position (ms) when the user starts, moves and ends a
// drag of its thumb.
void SetTimePosbarDragHandlers(TTimePosbar* Bar, std::function<void(int64_t)> Begin,
                               std::function<void(int64_t)> Moving, std::function<void(int64_t)> End);
// A new bar on Parent, as a widget for the window's layouts.
TTimePosbar* CreateTimePosbar(QWidget* Parent);
QWidget* TimePosbarWidget(TTimePosbar* Bar);
// The bar's colours: Background behind the ruler, the lanes and the scroll strip, Lines for the
// ruler's marks, its track and the strips' edges, Text for its labels (0xAARRGGBB).
void SetTimePosbarColors(TTimePosbar* Bar, uint32_t Background, uint32_t Lines, uint32_t Text);
// A round thumb of Diameter pixels centred on the track of a bar too short for markers (a taller bar
// takes a skin's playhead picture): Normal when still, Active (0xAARRGGBB) under the pointer and
// while dragged.
void SetTimePosbarKnob(TTimePosbar* Bar, int32_t Diameter, uint32_t Normal, uint32_t Active);
// Shows or hides the time marks and labels over the bar's track.
void SetTimePosbarScaleShown(TTimePosbar* Bar, bool Shown);
