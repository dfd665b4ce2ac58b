// What a window reads of a position bar without including its block's declarations (whose
// enumerators share names with the timeline's).
#pragma once

#include <cstdint>

class TTimePosbar;

// The bar's time position (ms); 0 without a bar.
int64_t TimePosbarPosition(const TTimePosbar* Bar);
