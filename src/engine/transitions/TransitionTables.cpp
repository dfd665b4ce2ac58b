/*
 * Converts a transition index to its effect number, mask number and thumbnail path, and a
 * thumbnail file number back to an index. MainTransitionNumbers and the first 59 entries of
 * TransitionStyles are matched by position, while the Gradient file and mask numbers follow from
 * fixed offsets. Input out of range gives -1 or an empty path, so callers must test the result
 * before using it.
 */
#include "engine/transitions/TransitionTables.h"

// The numbers have gaps (3, 4 and 6 are absent), so a position has to be searched for, not
// computed: file 12 sits at position 7.
const std::array<int32_t, MainTransitionCount> MainTransitionNumbers = {
    1,  2,  5,  7,  8,  9,  11, 12, 13, 14, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31,
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 68, 69, 70, 71};

const std::array<int32_t, TransitionCount> TransitionStyles = {
    // Main transitions
    119, 128, 84, 80, 58, 110, 16, 169, 138, 143, 168, 133, 134, 130, 129, 144, 116, 120, 31, 15,
    32, 14, 135, 136, 132, 131, 77, 65, 66, 76, 127, 126, 124, 125, 17, 137, 114, 115, 11, 12,
    28, 29, 10, 27, 37, 36, 35, 38, 52, 53, 54, 57, 56, 178, 177, 153, 167, 179, 180,
    // Gradient transitions: the mask effects 181..240
    181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200,
    201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220,
    221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240};

int32_t TransitionStyleOf(int32_t Index) {
  return Index >= 0 && Index < TransitionCount ? TransitionStyles[static_cast<size_t>(Index)] : -1;
}

int32_t MainTransitionIndex(int32_t N) {
  for (int32_t i = 0; i < MainTransitionCount; ++i)
    if (MainTransitionNumbers[static_cast<size_t>(i)] == N) return i;
  return -1;
}

int32_t GradientTransitionIndex(int32_t N) { return N >= 1 && N <= GradientTransitionCount ? N + 58 : -1; }

// Masks count from 0 but Gradient thumbnails from 1: index 61 has mask 2 and thumbnail 3.
int32_t TransitionMaskNumber(int32_t Index) {
  return Index >= MainTransitionCount && Index < TransitionCount ? Index - MainTransitionCount : -1;
}

QString TransitionEntryPath(int32_t Index) {
  if (Index < 0 || Index >= TransitionCount) return QString();
  if (Index < MainTransitionCount)
    return QStringLiteral("Main\\%1.png").arg(MainTransitionNumbers[static_cast<size_t>(Index)]);
  return QStringLiteral("Gradient\\%1.png").arg(Index - 58);
}
