// The codec choices every encode of the render form makes alike (the project's video stage, the
// cutting tool's fragments, the chroma-key tool's video): the export pages' codec names turned into
// the encoders' names, the preset file looked up beside the program, and the hardware encoders the
// program options switch on.
#pragma once

#include <QString>

#include "engine/media/ConversionTypes.h"

struct TProgramOptions;

// Whose names are normalised: the project's video stage takes "x264" as "libx264"; the tools take it
// as "h264" and also know "divx" (MPEG-4 with the DivX tag, "vstrict=unofficial" put first in
// ExtOptions).
enum class TRenderCodecNames : uint8_t { rcnProject, rcnTool };

// "xvid" becomes "libxvid"; "x264" H.264 with the preset "libx264-default"; for the tools "divx" as
// above. Other names stay.
void NormaliseRenderVideoCodec(TOldOutputOptions& Options, TRenderCodecNames Names);

// The preset file a name stands for: the file of that name (its file-name part) in the program's
// "LibAV2" folder with its full path when it is there; else the name as it is when it names an
// existing file; else empty. An empty name stays empty.
QString ResolveRenderPreset(const QString& Preset);

// The hardware encoder the program options put in place of Codec: the first of GPU_Nvidia,
// GPU_Amd, GPU_Intel that is set decides ("libx264" and "libx265" for each, "mjpeg" and
// "mpeg2video" for Intel's too); other names, and every name without such an option, stay.
QString HardwareRenderVideoCodec(const QString& Codec, const TProgramOptions& Options);
// One of the eight names HardwareRenderVideoCodec gives.
bool IsHardwareRenderVideoCodec(const QString& Codec);
// A hardware encoder cannot take the mobile preset: with Codec one of the eight, every
// "mobile.ffpreset" in Preset becomes "libx264-default.ffpreset", cleared when no such file exists.
QString HardwarePreset(const QString& Codec, const QString& Preset);

// The encoder names whose pictures always go as yuv420p (the profiles of the shipped x264 presets
// refuse the others).
bool RenderCodecNeedsYuv420(const QString& Codec);
