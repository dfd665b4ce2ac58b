#include "Units/titles/TitleLayerSettings.h"

#include <algorithm>
#include <cmath>

// ---- Page values and layer properties: transparency, shadows, outlines, shapes ----

// ---- New layers, the text fit and the style drop point ----
