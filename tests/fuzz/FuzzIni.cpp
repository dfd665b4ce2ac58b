// INI files: the text reader of the platform (ParseIniText, ReadIniFile) and the layer engine's
// tree of sections and keys (TPlxIni::Load); what was read is written and read again.
#include "fuzz/FuzzFloors.h"
#include "platform/base/IniFile.h"
#include "plx/PlxIni.h"

TM_FUZZ_SERVICES(FuzzPlxServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  ParseIniText(FormatIniText(ParseIniText(In.Bytes())));
  const QString File = In.WriteFile(QStringLiteral("input.ini"));
  TIniSections FromFile;
  ReadIniFile(File, FromFile);
  ReadIniString(FromFile, QStringLiteral("russian"), QStringLiteral("Name1"));
  TPlxIni* Ini = TPlxIni::Create(nullptr);
  Ini->Load(File);
  Ini->Free();
  return 0;
}
