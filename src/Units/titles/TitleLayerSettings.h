// The title editor's layer settings without a window: how the pages' control values and a layer's
// properties convert into each other, the defaults of a new layer, the fit of a text to its box and
// where a dropped text style lands. Pure functions, shared by the editor's pages and their tests.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// ---- Page values and layer properties: transparency, shadows, outlines, shapes ----

// ---- New layers, the text fit and the style drop point ----
