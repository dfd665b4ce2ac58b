// The transition index of a clip (0..118) and the tables that turn it into an effect of the image
// transitions and into its thumbnail. Stored projects hold these indexes: neither table may be
// reordered.
//   Main transitions, index 0..58: thumbnail "Transitions/Main/" + MainTransitionNumbers[i] + ".png",
//     effect TransitionStyles[i].
//   Gradient transitions, index 59..118: thumbnail "Transitions/Gradient/" + (i - 58) + ".png",
//     effect i + 122 (181..240), mask "Transitions/Mask/" + (i - 59) + ".jpg".
#pragma once

#include <QString>
#include <array>
#include <cstdint>

constexpr int32_t TransitionCount = 119;
constexpr int32_t MainTransitionCount = 59;
constexpr int32_t GradientTransitionCount = 60;

// The effect number of every transition index.
extern const std::array<int32_t, TransitionCount> TransitionStyles;
// The same table under the name the preview and render code use for it.
inline const std::array<int32_t, TransitionCount>& TransitionStyleTable = TransitionStyles;
// The file numbers of the Main thumbnails in transition-index order.
extern const std::array<int32_t, MainTransitionCount> MainTransitionNumbers;

// The effect number of a transition index; -1 outside 0..118.
int32_t TransitionStyleOf(int32_t Index);
// The position of file number N in MainTransitionNumbers; -1 when it is not there.
int32_t MainTransitionIndex(int32_t N);
// The index of Gradient file number N (1..60): N + 58; -1 otherwise.
int32_t GradientTransitionIndex(int32_t N);
// The mask file number of a transition index (i - 59 for the Gradient ones); -1 for the others.
int32_t TransitionMaskNumber(int32_t Index);
// The entry path of a transition index below the catalogue folder, with "\" ("Main\12.png",
// "Gradient\3.png"); empty outside 0..118.
QString TransitionEntryPath(int32_t Index);
