// The program's own mask-transition routine: the gradient transitions (image-transition effects
// 181..240) blend the old picture into the new one through a grey mask picture, and every place that
// draws one — the transitions page's preview, the project preview's player slots and the render —
// goes through MaskTransitionProc installed in the 60 external slots, and builds its masks with
// BuildTransitionMask, so that all of them give the same picture for the same mask and moment.
//
// TransitionMaskBitmap is the page's mask, used when a caller passes none: an immutable picture
// published whole, so that a thread drawing with it keeps the picture it took for its call while the
// page puts a new one in place.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/MaskBlend.h"

namespace MaskTransitions {

// The width of the soft edge in mask grey levels.
constexpr int32_t MaskSmoothing = MaskBlend::MaskSmoothing;

// The mask of a W x H picture from the grey picture File: the picture scaled with a linear resampler
// to exactly (W raised to a multiple of 4) x H without keeping its proportions; mask byte (x, y) is
// the blue channel of scaled pixel (x, y). Null when the file is missing or no picture, or the size is
// not 1..16384 on both axes.
std::shared_ptr<const QImage> BuildTransitionMask(const QString& File, int32_t W, int32_t H);

// The mask picture of effect Number (181..240) in folder Folder ("…/Transitions/Mask/"): Folder + (Number
// - 181) + ".jpg"; empty for other numbers.
QString TransitionMaskFile(const QString& Folder, int32_t Number);

// The page's mask (null when none was built).
std::shared_ptr<const QImage> TransitionMaskBitmap();
void SetTransitionMaskBitmap(std::shared_ptr<const QImage> Mask);

// The routine of the external slots: Display holds the old picture and receives the blend towards
// Image over (0, 0, W, H) at Progress percent. Mask null takes the page's mask for this call; no mask
// at all (or an empty one) leaves Display as it was. Slot, X and Y are not used. Never throws.
void MaskTransitionProc(int32_t Slot, TBitmap32& Display, const TBitmap32& Image, int32_t W, int32_t H, int32_t X,
                        int32_t Y, int32_t Progress, const QImage* Mask);

// Puts MaskTransitionProc in slots 1..60 (start-up); the other takes it out again and drops the page's
// mask (the end of the run).
void InstallMaskTransitions();
void UninstallMaskTransitions();

}  // namespace MaskTransitions
