// The image player's title document over a headless layer view: the template loader and the layer
// animation of the project model do the work; no widget is made, so it runs on any thread.
#include "engine/media/ImagePlayerDocument.h"

#include <vector>

#include "engine/project/LibTitleAnimation.h"
#include "engine/project/EditorRoutines.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

// Forwards the document's calls to one view that it owns. Layers are addressed by a flat index
// over all pages, resolved anew on each call, so no layer pointer is kept between calls and a
// reload cannot leave a stale one here.
class TImagePlayerPlxDocument : public TImagePlayerDocument {
public:
  TImagePlayerPlxDocument() : FView(TPlxView::Create(nullptr)) {}
  // The view is released through its own Free, the counterpart of Create, which is why FView is a
  // plain pointer. Copying is disabled because two owners would free it twice.
  ~TImagePlayerPlxDocument() override { FView->Free(); }
  TImagePlayerPlxDocument(const TImagePlayerPlxDocument&) = delete;
  TImagePlayerPlxDocument& operator=(const TImagePlayerPlxDocument&) = delete;

  TPlxView* View() const { return FView; }

  // Success needs both the loader's return value and its Accepted flag. Units and dpi are set
  // before that is checked, so the format is in pixels at 96 dpi after a failed load as well.
  bool LoadTemplate(const QString& TemplateValue, const QString& TempPath) override {
    bool Accepted = false;
    const bool Done = LoadTemplateFromString(FView, TemplateValue, TempPath, QString(), QString(), &Accepted);
    FView->Format()->SetUnits(u_Px);
    FView->Format()->SetDpi(96);
    if (Done && Accepted) return true;
    // What could not be read leaves an empty document.
    FView->UnSelectLayer(false);
    // The selection is dropped while the pages still exist; they are cleared next.
    FView->UnSelectPage(false);
    FView->Pages()->Clear(true);
    FView->UserData.clear();
    return false;
  }
  TFloatPoint FormatSize() const override { return FView->Format()->Size(); }
  void SetFormatSize(const TFloatPoint& Size) override { FView->Format()->SetSize(Size); }
  // Read from the view's buffer, so it reports the buffer's real size and not the last value given
  // to SetHostSize.
  TPoint HostSize() const override { return TPoint{FView->Buffer()->Width(), FView->Buffer()->Height()}; }
  void SetHostSize(const TPoint& Size) override { FView->Resize(Size.X, Size.Y); }
  void SetViewScale(const TFloatPoint& Scale) override { FView->SetViewScale(Scale); }
  int32_t PageCount() const override { return FView->Pages()->Count(); }
  QString UserData() const override { return FView->UserData; }
  void ApplyAnimation(const QString& Description, int64_t DurationMs) override {
    LoadLayersAnimationFromString(FView, Description, DurationMs);
  }
  void UpdateLayers(int64_t TimeMs, int64_t& PrevMs, int64_t& NextMs, int64_t DurationMs,
                    std::atomic<bool>& Lock) override {
    UpdateTemplateLayersAtTime(FView, TimeMs, PrevMs, NextMs, DurationMs, Lock);
  }
  // Without a first page Bitmap is left as it was, so the caller has to clear it beforehand if
  // that matters.
  void PrintFirstPage(TBitmap32& Bitmap) override {
    if (auto* Page = FView->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(FView->Pages()->Item(0)) : nullptr)
      Page->Print(&Bitmap);
  }
  void Paint(TBitmap32& Bitmap) override { FView->Paint(&Bitmap, pf_Bitmap); }
  int32_t LayerCount() const override { return static_cast<int32_t>(Layers().size()); }
  TFloatPoint LayerLocationSize(int32_t Index) const override {
    TPlxLayer* L = Layer(Index);
    return L ? L->LocationSize() : TFloatPoint(0, 0);
  }
  void SetLayerLocationSize(int32_t Index, const TFloatPoint& Size) override {
    if (TPlxLayer* L = Layer(Index)) L->SetLocationSize(Size);
  }
  // An index out of range gives a null layer, and dynamic_cast of null is null, so the answer is
  // then false.
  bool LayerKeepsProportions(int32_t Index) const override {
    TPlxLayer* L = Layer(Index);
    return dynamic_cast<TPlxLayerImage*>(L) || dynamic_cast<TPlxLayerText*>(L);
  }
  // Only bitmap layers carry this flag; other layers and bad indexes read as false, and
  // SetLayerProp ignores them.
  bool LayerProp(int32_t Index) const override {
    auto* L = dynamic_cast<TPlxLayerBitmap*>(Layer(Index));
    return L && L->Prop();
  }
  void SetLayerProp(int32_t Index, bool Value) override {
    if (auto* L = dynamic_cast<TPlxLayerBitmap*>(Layer(Index))) L->SetProp(Value);
  }

private:
  // Gives the flat order behind every layer index. With 2 layers on the first page and 3 on the
  // second, index 3 is the second page's second layer. Adding or removing layers or pages shifts
  // the indexes after them.
  std::vector<TPlxLayer*> Layers() const {
    std::vector<TPlxLayer*> Result;
    for (int32_t p = 0; p < FView->Pages()->Count(); ++p) {
      auto* Page = dynamic_cast<TPlxPage*>(FView->Pages()->Item(p));
      if (!Page) continue;
      for (int32_t i = 0; i < Page->Layers()->Count(); ++i)
        if (auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i))) Result.push_back(L);
    }
    return Result;
  }
  // Walks all pages on every call, so a loop over all layers costs the square of their number.
  TPlxLayer* Layer(int32_t Index) const {
    const std::vector<TPlxLayer*> All = Layers();
    return Index >= 0 && Index < static_cast<int32_t>(All.size()) ? All[static_cast<size_t>(Index)] : nullptr;
  }

  TPlxView* FView;
};

}  // namespace

std::unique_ptr<TImagePlayerDocument> NewImagePlayerPlxDocument() {
  return std::make_unique<TImagePlayerPlxDocument>();
}

// The pointer stays owned by the document and is valid only as long as the document lives.
TPlxView* ImagePlayerDocumentView(TImagePlayerDocument* Document) {
  auto* D = dynamic_cast<TImagePlayerPlxDocument*>(Document);
  return D ? D->View() : nullptr;
}
