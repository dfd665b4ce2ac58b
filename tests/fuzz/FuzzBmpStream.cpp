// The BMP stream decoder of undo snapshots and clip pictures (DecodeBmp32, ReadBmp32): a picture
// that decodes is encoded again and must decode to the same pixels.
#include <QBuffer>
#include <cstring>

#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

TM_FUZZ_SERVICES(FuzzPlatformServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size, TFuzzMode::InMemory);
  TBitmap32 Picture;
  if (!DecodeBmp32(In.Bytes(), Picture)) return 0;
  for (const bool TopDown : {false, true}) {
    TBitmap32 Again;
    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    if (!WriteBmp32(&Stream, Picture, TopDown) || !Stream.seek(0) || !ReadBmp32(&Stream, Again))
      FuzzFail("a decoded picture does not come back through the stream");
    if (Again.Width() != Picture.Width() || Again.Height() != Picture.Height() ||
        (!Picture.Empty() &&
         std::memcmp(Again.Bits(), Picture.Bits(), size_t(Picture.Width()) * size_t(Picture.Height()) * 4) != 0))
      FuzzFail("a decoded picture comes back with other pixels");
  }
  return 0;
}
