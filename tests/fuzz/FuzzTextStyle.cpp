// Text styles (".tdat", ApplyTextStyleFile): the input as a style file applied to the text layer of
// a small page, once with the shadow measured in fractions of the text (as the program makes its
// text layers) and once in pixels, each printed afterwards, so that every value the style gave the
// layer is drawn.
#include "engine/overlay/TextStyles.h"
#include "fuzz/FuzzFloors.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

TM_FUZZ_SERVICES(FuzzProgramServices())

namespace {

void StyleAndPrint(const QString& File, const QString& Folder, bool RelativeShadow, bool KeepText) {
  constexpr int32_t W = 160, H = 90;
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  View->Format()->SetSize(TFloatPoint(W, H));
  auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  TPlxLayerText* Layer = TPlxLayerText::Create(Page);
  Layer->SetProp(false);
  Layer->Text()->SetText(QStringLiteral("Ab\r\ncd"));
  Layer->Text()->SetHeight(20);
  Layer->SetLocation(TFloatRect(20, 20, 140, 70));
  Layer->SetProp(true);
  if (TPlxEffectShadow* Shadow = TextLayerShadow(*Layer)) Shadow->SetPersent(RelativeShadow);
  ApplyTextStyleFile(*Layer, File, Folder, KeepText, {});
  TBitmap32 Print(W, H);
  Print.Clear(0);
  Page->Print(&Print);
  View->Free();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  const QString File = In.WriteFile(QStringLiteral("style.tdat"));
  StyleAndPrint(File, In.Folder(), true, false);
  StyleAndPrint(File, In.Folder(), false, true);
  return 0;
}
