// Project files through the project loader (TProjectSplicer::LoadProject): clips of every kind,
// tracks, layer sections, censorship key points, video items, on a headless storyboard without a
// window (so no question is asked about missing media). A load that fails says so with its
// documented error.
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "fuzz/FuzzFloors.h"

// The name of the input's file: its extension decides how the loader takes it.
#ifndef TM_FUZZ_PROJECT_FILE
#define TM_FUZZ_PROJECT_FILE "input.prjnsp"
#endif

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  // Besides the clips' work folders (temporary), a load names the next autosave copy in the user's
  // data folder and keeps it in the settings.
  In.AllowWrites(FuzzRoot() + QStringLiteral("data/VLM Software/TessaroMEDIA"));
  In.AllowWrites(FuzzRoot() + QStringLiteral("config"));
  const QString File = In.WriteFile(QStringLiteral(TM_FUZZ_PROJECT_FILE));
  TStoryboardModel Board;
  TProjectSplicer Project;
  Project.StoryBoard = &Board;
  try {
    Project.LoadProject(File, nullptr);
  } catch (const EProjectLoadError&) {
    // "The project file is damaged", as documented.
  }
  Project.GetProjectDuration();
  return 0;
}
