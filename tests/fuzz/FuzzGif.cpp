// GIF frames: a file loaded by a picture layer's image (TPlxImage), which decodes an animated GIF
// into its composed frames and steps through them.
#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImage.h"

TM_FUZZ_SERVICES(FuzzPlxServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  const QString File = In.WriteFile(QStringLiteral("input.gif"));
  TPlxImage* Image = TPlxImage::Create(nullptr);
  if (Image->LoadImageEn(File, TPoint(0, 0), false) && Image->AnimatedGIF()) {
    const int32_t Count = int32_t(Image->GifFrames().size());
    for (int32_t i = 0; i <= Count && i < 8; ++i) Image->SetGifFrameIndex(i);
    Image->SetGifFrameTime(Image->GifParams().Duration / 2);
    TBitmap32 First;
    Image->GetFirstGifBitmap(First);
  }
  Image->Free();
  return 0;
}
