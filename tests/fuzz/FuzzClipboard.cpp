// The layer editor's clipboard data, both formats (kPlxClipboardPages, kPlxClipboardLayers): pasted
// into a document with one empty page, which is then painted. The first byte chooses the format.
#include <QMimeData>

#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxView.h"

TM_FUZZ_SERVICES(FuzzPlxServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size, TFuzzMode::InMemory);
  if (Size < 1) return 0;
  QMimeData Mime;
  Mime.setData(Data[0] & 1 ? kPlxClipboardLayers : kPlxClipboardPages,
               QByteArray(reinterpret_cast<const char*>(Data) + 1, qsizetype(Size - 1)));
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  if (View->PasteData(Mime, 10)) {
    View->Resize(48, 27);
    TBitmap32 Paint(48, 27);
    View->Paint(&Paint, pf_Bitmap);
  }
  View->Free();
  return 0;
}
