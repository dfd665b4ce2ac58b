// The effects text a clip, a track or a layer carries (TVideoEffectsManager::LoadFromString): read
// into a chain in each of the three ways the program reads it, then the chain applied to a small
// frame, so that a stored value that no setter would take shows in the painting.
#include "engine/effects/EffectsManager.h"
#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size, TFuzzMode::InMemory);
  if (Size < 1) return 0;
  const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data) + 1, qsizetype(Size - 1));
  TVideoEffectsManager Chain;
  Chain.LoadFromString(Text, (Data[0] & 1) != 0, (Data[0] & 2) != 0);
  TBitmap32 Frame;
  FuzzFillFrame(Frame, 16, 12);
  Chain.Prepare(TPoint(Frame.Width(), Frame.Height()));
  Chain.OnOutputPaint(Frame, (Data[0] & 4) != 0);
  Chain.SaveToString();
  return 0;
}
