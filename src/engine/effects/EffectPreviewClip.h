// The effect preview clip's parts as routines over plain inputs: the frame geometry of a video,
// slide or title clip, the encoder's filter text, the progress percentage, the output name, and the
// composition of one decoded frame in the project frame. The window's command (MainEffectPreviewClip)
// runs the encoder with them.
#pragma once

#include <QString>
#include <cstdint>

#include "engine/media/ConversionTypes.h"
#include "platform/base/Types.h"

class TBitmap32;
class TVideoEffectsManager;

// The clip facts the preview reads (sizes in pixels; a DAR of a term 0 is none).
struct TPreviewClipInput {
  bool VideoFile = false;
  TPoint VideoSize;    // the picture's size
  TPoint OrigSize;
  TPoint OrigDARInfo;  // the source's own display aspect
  TPoint DARInfo;      // the display aspect set on the clip
  int32_t Angle = 0;   // the chain's turn in degrees
  TCropInfo Crop;
  int32_t Tp = 1;  // placement: 0 fill, 1 fit, 2 own rectangle
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  TPoint Ratio;  // the project's, a term 0 while automatic
};

struct TPreviewClipGeometry {
  TPoint Size;     // the picture's size, height by the source's display aspect
  TPoint Frame;    // the encoded frame (at most 1280 x 720)
  TPoint PLXSize;  // the project frame at the preview's scale (placed modes)
  TPoint Overlay;  // the size a video-overlay effect draws at
};

// Turned: a quarter turn either way.
bool PreviewClipTurned(int32_t Angle);
// The geometry, computed once before encoding. Zero sizes give a zero frame (no preview clip).
TPreviewClipGeometry PreviewClipGeometry(const TPreviewClipInput& In);
// The output's "-vf" option: crop, flips, the turn (a half turn too, so the preview shows the
// clip as the project does), then the scale to Frame (and the display aspect after a crop).
QString PreviewClipFilterOption(const TCropInfo& Crop, bool HFlip, bool VFlip, int32_t Angle, TPoint Frame);
// The progress bar's percentage, 0 .. 100, of CurrentUs encoded: of 15 s without a total, of the
// clip's length (a video file with a length) within the total, else of the total.
int32_t PreviewClipProgress(int64_t CurrentUs, int64_t TotalUs, bool VideoFile, int64_t DurationMs);
// A new name in Folder (ending with "/"): a GUID without braces, "-" as "_", ".mkv".
QString PreviewClipFileName(const QString& Folder);
// One decoded frame T (already cropped, mirrored, turned and scaled to Frame by the filter graph)
// composed into B (Frame's size): restored proportions, placed as the project places it, painted
// by Chain (may be null) inside where the picture lies, the layers (may be empty) blended on top.
void PreviewClipComposeFrame(TBitmap32& T, const TPreviewClipInput& In, const TPreviewClipGeometry& G,
                             TVideoEffectsManager* Chain, const TBitmap32* Layers, TBitmap32& B);

// A photo's still picture, made once before encoding.
struct TPreviewPhotoStill {
  TPoint Size;      // the frame size (the input's "-s")
  TRect ImageRect;  // where the picture lies in the frame
  TRect EffectRect; // where the chain paints, in the placed picture
};
// T is the loaded photo (reduced as the window loads it); it is cut by In.Crop (clamped to the picture),
// painted by Static (the chain's lasting part; may be empty), placed as In.Tp places it on a canvas of
// T's own size (Background, when UseBackground, around it; else transparent) and drawn into Out.
// VideoSize is the window's frame, used when the project ratio has a term below 1.
using TPreviewStaticPaint = void (*)(TBitmap32& Bitmap, void* Data);
TPreviewPhotoStill PreviewClipPhotoStill(TBitmap32& T, const TPreviewClipInput& In, TPoint VideoSize,
                                         bool UseBackground, TColor32 Background, TPreviewStaticPaint Static,
                                         void* StaticData, TBitmap32& Out);
