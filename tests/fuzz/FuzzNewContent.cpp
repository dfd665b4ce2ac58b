// New-content markers (TActionsNewTransitions, TActionsNewCtgTransitions): the INI list of names per
// program version read by both kinds of marker, whose version window lives in the settings.
#include "engine/content/ActionsCheckNew.h"
#include "fuzz/FuzzFloors.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  // The markers keep their version window in the program's settings.
  In.AllowWrites(FuzzRoot() + QStringLiteral("config"));
  const QString File = In.WriteFile(QStringLiteral("NewTransitions.ini"));
  TActionsNewTransitions Transitions;
  Transitions.LoadNewTransitionsFromFile(File, true);
  for (int32_t Tag = -1; Tag < 120; Tag += 7) Transitions.IsNewTransitions(Tag);
  TActionsNewCtgTransitions Categories;
  Categories.LoadNewCtgTransitionsFromFile(File, false);
  Categories.IsNewCtg(QStringLiteral("Main"));
  return 0;
}
