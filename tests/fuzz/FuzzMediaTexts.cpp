// The texts media information is read from: a file information text's "rotate" line
// (ParseRotateMetadata) and a DVD title's aspect text (ParseDVDAspectText, ParseDVDDisplayAspect).
#include "engine/media/MediaProbe.h"
#include "fuzz/FuzzFloors.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size, TFuzzMode::InMemory);
  const QString Text = QString::fromUtf8(In.Bytes());
  ParseRotateMetadata(Text);
  TPoint PAR, DAR;
  ParseDVDAspectText(Text, PAR, DAR);
  ParseDVDDisplayAspect(Text);
  return 0;
}
