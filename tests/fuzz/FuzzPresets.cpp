// The export preset database files (TDatabasePresets::LoadFromPath): the first byte chooses which
// file of the set the rest becomes ("Presets.dat" in the program's folder; "User.dat", "Last.dat" or
// "Recent.lst" in the user's), the others being missing. The tree is then listed as the export
// wizard lists it.
#include <QFile>

#include "engine/export/ExportPresets.h"
#include "fuzz/FuzzFloors.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  if (Size < 1) return 0;
  static const char* const Names[] = {"Presets.dat", "User.dat", "Last.dat", "Recent.lst"};
  const int Which = Data[0] % 4;
  const QString Program = In.OutFolder(QStringLiteral("program"));
  const QString User = In.OutFolder(QStringLiteral("user"));
  QFile::copy(In.WriteFile(QStringLiteral("input"), QByteArray(reinterpret_cast<const char*>(Data) + 1, qsizetype(Size - 1))),
              (Which == 0 ? Program : User) + QString::fromLatin1(Names[Which]));
  TDatabasePresets Database;
  Database.LoadFromPath(Program, User);
  PresetsTreeText(Database);
  for (int32_t Section = 0; Section < Database.CountSections(); ++Section) {
    QStringList Groups;
    Database.GetGroups(Groups, Section, true);
    for (int32_t Group = 0; Group < Database.CountGroups(Section) && Group < 4; ++Group) {
      QStringList Devices;
      Database.GetDevices(Devices, Section, Group, 0);
    }
  }
  Database.FindDevices(QStringLiteral("a"), 0);
  return 0;
}
