// A clip's colour-correction settings (TVlmQtEffects::LoadFromString), applied to a small frame at
// a partial opacity; the table a setting names is looked up inside the program's table folder only.
#include "engine/effects/ClipCorrection.h"
#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size, TFuzzMode::InMemory);
  TVlmQtEffects Correction;
  Correction.LoadFromString(QString::fromUtf8(In.Bytes()));
  Correction.SetAlpha(70);
  TBitmap32 Frame;
  FuzzFillFrame(Frame, 16, 12);
  Correction.Prepare(Frame);
  Correction.OnPaint(Frame);
  Correction.SaveToString();
  return 0;
}
