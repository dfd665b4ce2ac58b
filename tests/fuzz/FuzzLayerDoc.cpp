// Layer documents (the titles' and overlays' XML) and their classes (pages, layers, effects,
// gradients, texts as the document holds them): a file loaded as a document, its first page sized and
// printed onto a small picture and the view painted, as a host that only renders does; a file whose
// root is a gradient is loaded as the gradient file a document refers to.
#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxGradient.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "plx/PlxXml.h"

TM_FUZZ_SERVICES(FuzzPlxServices())

namespace {

void FuzzRenderView(TPlxView* View) {
  if (View->Pages()->Count() == 0) return;
  auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  if (!Page) return;
  View->SelectPage(Page, false);
  View->ApplyPageSize(TFloatPoint(64, 36));
  TBitmap32 Print(64, 36);
  Page->Print(&Print);
  View->Resize(48, 27);
  TBitmap32 Paint(48, 27);
  View->Paint(&Paint, pf_Bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  const QString File = In.WriteFile(QStringLiteral("input.xml"));
  QString RootName;
  try {
    TPlxXml Xml;
    Xml.LoadFromData(In.Bytes());
    RootName = Xml.Root().Name();
  } catch (const EPlxXmlError&) {
    // Not well-formed: the document's own load below meets the same text.
  }
  if (RootName == TPlxGradient::StaticClassName()) {
    TPlxGradient* Gradient = TPlxGradient::Create(nullptr);
    Gradient->Load(File);
    Gradient->Free();
    return 0;
  }
  TPlxView* View = TPlxView::Create(nullptr);
  if (View->Load(File)) FuzzRenderView(View);
  View->Free();
  return 0;
}
