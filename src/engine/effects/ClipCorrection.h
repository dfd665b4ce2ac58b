// ClipCorrection: the colour-correction settings of one clip (automatic enhancement, grayscale and
// negative, seven sliders, a 3-D lookup table and an overall opacity), applied to frames through the
// correction routines of the raster core (platform/raster/ColorCorrection.h). The routines are
// reached through the five entry-point pointers, bound on the first Prepare; a missing one makes
// OnPaint refuse the frame.
//
// Per video frame a caller runs AvrBrightClear, BlurBitmapDelete, Prepare(frame), OnPaint(frame); a
// still picture only Prepare and OnPaint. The class does not lock: a user that reaches one object
// from several threads holds CS() around the whole sequence.
#pragma once

#include <QString>
#include <climits>
#include <cstdint>
#include <mutex>

#include "platform/raster/Bitmap32.h"

class TElementDocXML;
class TProjectFile;

using TAutoImproveProcDLL = void (*)(int32_t, int32_t, uint32_t*, int32_t, int32_t);
using TColorCorrectionProcDLL = void (*)(int32_t, int32_t, uint32_t*, uint32_t*, int32_t, int32_t, int32_t, int32_t,
                                         int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
using TBlurProcDLL = void (*)(int32_t, int32_t, uint32_t*);
using TAvrBrightProcDLL = void (*)(int32_t, int32_t, uint32_t*, int32_t*);
using TLut3DProcDLL = void (*)(int32_t, int32_t, uint32_t*, const char*, int32_t);

// The folder of the lookup tables beside the program ("Resources/Filters/ColorCorrection/lut/").
QString Lut3DFolder();
// The path of a stored table name inside Lut3DFolder(), or "" for a name that is not a plain file
// name ending in ".cube.bin" ("/", "\" or ".." in it) or that resolves outside the folder (a link).
QString Lut3DPresetPath(const QString& Name);

class TVlmQtEffects {
public:
  TVlmQtEffects();
  ~TVlmQtEffects();
  TVlmQtEffects(const TVlmQtEffects&) = delete;
  TVlmQtEffects& operator=(const TVlmQtEffects&) = delete;

  // Resets the chosen groups (Alpha never), forgets the average brightness, empties the blurred copy.
  void Clear(bool ClearAuto, bool ClearOthers, bool ClearLuts);
  // Clear(all), then every setting but Alpha from Source (none for nullptr).
  void CopyFrom(const TVlmQtEffects* Source);
  bool IsActiveColorCorrection() const;
  bool IsActive() const { return AutoEnhancement || IsActiveColorCorrection(); }
  void AvrBrightClear() { AvrBright = INT32_MIN; }
  void BlurBitmapDelete() { BlurBitmap.SetSize(0, 0); }

  // Binds the entry points when not bound yet, then measures the average brightness (Contrast) and
  // makes the blurred copy (Clarity) when the settings need them and they are not made yet. A
  // picture of another size than the last one makes both anew. Always true.
  bool Prepare(TBitmap32& Bitmap32);
  // Applies the settings to the frame in place (at Alpha below 100 through a copy drawn over it with
  // the frame's draw mode). False, frame untouched, when an entry point is missing; false when the
  // processing raised.
  bool OnPaint(TBitmap32& ABitmap32);

  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) const;
  void LoadFromXML(TProjectFile& XML, TElementDocXML* RootElement);
  // The settings as a text without angle brackets ("" when all are neutral), and back; a text that
  // does not parse leaves the reset settings.
  QString SaveToString() const;
  void LoadFromString(const QString& Str);

  int32_t Alpha() const { return FAlpha; }
  // Cut to 0 .. 100.
  void SetAlpha(int32_t Value);
  std::recursive_mutex& CS() { return FCS; }

  bool AutoEnhancement = false;
  int32_t AutoLight = 50;
  int32_t AutoColor = 50;
  bool GrayscaleMode = false;
  bool NegativeMode = false;
  int32_t Saturation = 0;
  int32_t Vibrance = 0;
  int32_t Clarity = 0;
  int32_t Temperature = 0;
  int32_t Tint = 0;
  int32_t Exposition = 0;
  int32_t Contrast = 0;
  bool Lut3DActive = false;
  QString Lut3DPreset;
  int32_t Lut3DOpacity = 100;

  // The entry points, bound by the first Prepare (DLLLoaded); tests may replace them.
  bool DLLLoaded = false;
  TAutoImproveProcDLL AutoImproveProcDLL = nullptr;
  TColorCorrectionProcDLL ColorCorrectionProcDLL = nullptr;
  TBlurProcDLL BlurProcDLL = nullptr;
  TAvrBrightProcDLL AvrBrightProcDLL = nullptr;
  TLut3DProcDLL Lut3DProcDLL = nullptr;

  // The current picture's average brightness (INT32_MIN: not measured) and blurred copy.
  int32_t AvrBright = INT32_MIN;
  TBitmap32 BlurBitmap;

private:
  // The corrected copy that a partial Alpha blends back, kept while the frame size stays.
  TBitmap32 FAlphaCopy;
  void LoadDLL();

  int32_t FAlpha = 100;
  TPoint FPictureSize{-1, -1};
  std::recursive_mutex FCS;
};
