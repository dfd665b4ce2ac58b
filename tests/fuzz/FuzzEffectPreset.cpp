// Effect presets (".eff" containers, TVideoEffectsManager::LoadPresetFromFile): a file read into a
// chain, which is then applied to a small frame.
#include "engine/effects/EffectsManager.h"
#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  TVideoEffectsManager Chain;
  Chain.LoadPresetFromFile(In.WriteFile(QStringLiteral("input.eff")));
  TBitmap32 Frame;
  FuzzFillFrame(Frame, 16, 12);
  Chain.Prepare(TPoint(Frame.Width(), Frame.Height()));
  Chain.OnOutputPaint(Frame, false);
  return 0;
}
