// Packed layer files (TPlxPacked::UnPack): a file unpacked into a fresh folder. Afterwards nothing
// exists outside that folder and no link was made (the walk of FuzzSupport). The header's size and
// checksum are put right for inputs that keep the version the writer puts first, so that the fuzzer
// reaches the blocks; other inputs meet the checks as they are.
#include <QtEndian>

#include "fuzz/FuzzFloors.h"
#include "plx/PlxCrc32.h"
#include "plx/PlxPacked.h"

TM_FUZZ_SERVICES(FuzzPlxServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  QByteArray Bytes = In.Bytes();
  if (Bytes.size() >= 12 && qFromLittleEndian<uint32_t>(Bytes.constData()) == 0x00010000u) {
    qToLittleEndian<uint32_t>(uint32_t(Bytes.size()), Bytes.data() + 4);
    qToLittleEndian<uint32_t>(~PlxCrc32Update(0xFFFFFFFFu, Bytes.constData() + 12, Bytes.size() - 12),
                              Bytes.data() + 8);
  }
  const QString File = In.WriteFile(QStringLiteral("input.acdt"), Bytes);
  const QString Out = In.OutFolder(QStringLiteral("out"));
  TPlxPacked* Pack = TPlxPacked::Create(nullptr);
  Pack->UnPack(File, Out);
  Pack->Free();
  return 0;
}
