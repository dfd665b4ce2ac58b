// Pictures through the program's picture reader (every format Qt reads here, told from the content):
// loaded whole, loaded reduced to a thumbnail's size, and asked for their size and EXIF turn.
#include "foundation/UtilsPicture.h"
#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"

TM_FUZZ_SERVICES(FuzzFoundationServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  const QString File = In.WriteFile(QStringLiteral("input.jpg"));
  TBitmap32 Whole;
  LoadPictureToBitmap32(&Whole, File, 0, 0);
  TBitmap32 Thumbnail;
  TPoint Full(160, 120);
  LoadPictureToBitmap32WithSize(&Thumbnail, File, Full);
  int32_t W = 0, H = 0;
  GetPictureSize(File, W, H);
  GetExifOrientation(File);
  return 0;
}
