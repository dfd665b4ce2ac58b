// The filter texts of the options and the effects ("-vf", "-af"): checked by libavfilter as the
// program checks a chain before it uses it (CheckVideoFilterChain, CheckAudioFilterChain). The first
// byte chooses the kind.
#include "fuzz/FuzzFloors.h"
#include "platform/media/FFFilterChain.h"

TM_FUZZ_SERVICES(FuzzPlatformServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size, TFuzzMode::InMemory);
  if (Size < 1) return 0;
  const QString Chain = QString::fromUtf8(reinterpret_cast<const char*>(Data) + 1, qsizetype(Size - 1));
  QString Error;
  if (Data[0] & 1) CheckAudioFilterChain(Chain, Error);
  else CheckVideoFilterChain(Chain, Error);
  return 0;
}
