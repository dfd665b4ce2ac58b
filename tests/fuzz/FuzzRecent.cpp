// The recent-projects and recent-records lists (TRecentFile): list files read, an entry pushed to
// the top of each, and the lists written back beside them.
#include "engine/project/SplicerClassRecent.h"
#include "fuzz/FuzzFloors.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  const QString Projects = In.WriteFile(QStringLiteral("ListProjects.txt"));
  const QString Records = In.WriteFile(QStringLiteral("ListRecords.txt"));
  In.AllowWrites(In.Folder());
  TRecentFile Lists;
  Lists.FileNameProjects = Projects;
  Lists.FileNameRecords = Records;
  Lists.LoadRecentLists();
  PushRecentName(Lists.RecentListProjects, QStringLiteral("/projects/Фильм.prjnsp"));
  PushRecentName(Lists.RecentListRecords, QStringLiteral("/records/1.wav"));
  Lists.SaveRecentLists();
  return 0;
}
