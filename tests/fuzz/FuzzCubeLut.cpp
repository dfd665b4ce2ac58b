// The colour correction's lookup tables (".cube.bin", ReadLut3DFile): a file read through the cache
// of tables and applied to a small picture.
#include <vector>

#include "fuzz/FuzzFloors.h"
#include "platform/raster/ColorCorrection.h"

TM_FUZZ_SERVICES(FuzzPlatformServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  const QString File = In.WriteFile(QStringLiteral("table.cube.bin"));
  if (const auto Table = ColorCorrection::ReadLut3DFile(File)) {
    if (Table->N < 2 || Table->N > 65 || Table->Triples.size() != size_t(3) * Table->N * Table->N * Table->N)
      FuzzFail("a table of the wrong size was read");
  }
  std::vector<uint32_t> Pixels(8 * 4);
  for (size_t i = 0; i < Pixels.size(); ++i) Pixels[i] = 0xFF000000u | uint32_t(i * 0x0A1B2C);
  ColorCorrection::lut3d(8, 4, Pixels.data(), File.toUtf8().constData(), 60);
  return 0;
}
