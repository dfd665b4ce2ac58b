// Levels and curves records as the effects XML stores them (TLevelsEffect, TCurvesEffect): a
// document's root read as the record of each effect, which is then applied to a small frame.
#include "engine/effects/EffectsLevelsCurves.h"
#include "foundation/ContainerFile.h"
#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size, TFuzzMode::InMemory);
  TProjectFile Doc;
  Doc.SimploXML()->LoadFromString(QString::fromUtf8(In.Bytes()));
  TElementDocXML* Root = Doc.GetRoot();
  if (!Root) return 0;
  TBitmap32 Frame;
  FuzzFillFrame(Frame, 16, 12);
  TLevelsEffect Levels;
  Levels.LoadFromXMLElement(Doc, Root);
  Levels.OnPaint32(Frame);
  TCurvesEffect Curves;
  Curves.LoadFromXMLElement(Doc, Root);
  Curves.OnPaint32(Frame);
  return 0;
}
