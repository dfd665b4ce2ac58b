// The output record an encoder task takes: the output file, its FFmpeg option text (parsed by
// TFFOptions) and the hooks through which the program sees or feeds the frames and samples.
#pragma once

#include <QString>
#include <cstdint>

struct TOutputOptions {
  QString FileName;
  QString Options;  // FFmpeg output options, UTF-8 when passed on
  QString Presets;
  bool AudioInputHook = false;
  bool AudioOutputHook = false;
  bool VideoInputHook = false;
  bool VideoOutputHook = false;
  int32_t VideoHookBitsPixel = 0;  // 24 or 32 for hooked frames
  // The output hook gets the filtered frame itself (THookInfo::Frame) in the output's "-pix_fmt"
  // (BGRA when none is named); its Bitmap is filled only when the hook asks for it.
  bool VideoOutputFrame = false;
  bool FrameInputHook = false;
  bool FrameOutputHook = false;
  // The task fails, and its file is not made, when none of the input's pictures lies in the output's
  // range: a cut that begins where a damaged input has already stopped gives no empty file.
  bool RequirePictures = false;
  int32_t Tag = 0;
  void* Data = nullptr;
};
