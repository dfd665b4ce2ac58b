// The icon sheets of the preset database (TPreviewIconsManager): a sheet picture read as sheet 1 of a
// set and icons copied out of it at positions the database would store, some of them taken from the
// input's last bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include "engine/export/PresetIcons.h"
#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  FuzzedDataProvider Provider(Data, Size);
  std::vector<TPreviewIconPos> Positions{{0, 0, 16, 16, 1}, {16, 0, 16, 16, 1}, {112, 112, 16, 16, 1}};
  for (int i = 0; i < 3; ++i)
    Positions.push_back({Provider.ConsumeIntegral<int16_t>(), Provider.ConsumeIntegral<int16_t>(),
                         Provider.ConsumeIntegral<int16_t>(), Provider.ConsumeIntegral<int16_t>(),
                         Provider.ConsumeIntegralInRange<int32_t>(-1, 2)});
  const std::vector<uint8_t> Sheet = Provider.ConsumeRemainingBytes<uint8_t>();
  const QString Folder = In.OutFolder(QStringLiteral("icons"));
  In.WriteFile(QStringLiteral("icons/GroupIcons1.png"),
               QByteArray(reinterpret_cast<const char*>(Sheet.data()), qsizetype(Sheet.size())));
  TPreviewIconsManager Icons(16, 128, Folder, QStringLiteral("GroupIcons"));
  Icons.Start(true);
  for (const TPreviewIconPos& Pos : Positions) {
    TBitmap32 Icon;
    Icons.GetImage(Pos, &Icon);
  }
  Icons.Finish();
  return 0;
}
