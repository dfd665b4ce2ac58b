// A small page and view for the layer tests: the page owns its layer list and its two grids, the
// view keeps twelve corner handles, the selection (one layer transforms, several move together)
// and a buffer whose resampler new layers take.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/base/StringList.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxGrid.h"
#include "plx/PlxLayer.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxView.h"

// Holds the selection in the order the layers were picked, so the front entry is the active one.
// SelectLayer and DeSelectLayer both end in Modes, which keeps the drag modes in step with the
// number of selected layers.
class TTestLayerView : public TPlxLayerViewLink {
public:
  TTestLayerView() {
    // The corners are made without an owner, so the destructor has to free them itself.
    for (auto*& corner : Corners) corner = TPlxViewCorner::Create(nullptr);
  }
  ~TTestLayerView() override {
    for (auto* corner : Corners) corner->Free();
  }
  // A copy would hold the same corner pointers and free them a second time.
  TTestLayerView(const TTestLayerView&) = delete;
  TTestLayerView& operator=(const TTestLayerView&) = delete;

  std::array<TPlxViewCorner*, 12> Corners{};
  std::vector<TPlxObject*> Active;
  bool Transparent = true;
  // Brackets counts every BeginViewUpdate and never goes down; OpenBrackets is back at zero once
  // each begin has had its end.
  int Brackets = 0;
  int OpenBrackets = 0;
  TBitmap32 Buffer;
  TStringList* Table = nullptr;

  TStringList* Database() const override { return Table; }
  TPlxViewCorner* GetCorner(int32_t Index) const override {
    return Index >= 0 && Index < 12 ? Corners[static_cast<size_t>(Index)] : nullptr;
  }
  TPlxObject* GetActiveLayer() const override { return Active.empty() ? nullptr : Active.front(); }
  std::vector<TPlxObject*> ActiveLayers() const override { return Active; }
  // With A selected, picking B without MultyMode sets A to ldm_None and leaves B alone in
  // ldm_Transform; with MultyMode both stay and get ldm_MultyTransform. A layer already in the
  // list is not added twice. The casts are unchecked, so only TPlxLayer objects may be passed.
  bool SelectLayer(TPlxObject* Layer, bool MultyMode) override {
    if (!MultyMode) {
      for (TPlxObject* item : Active) static_cast<TPlxLayer*>(item)->SetDragMode(ldm_None);
      Active.clear();
    }
    if (std::find(Active.begin(), Active.end(), Layer) == Active.end()) Active.push_back(Layer);
    Modes();
    return true;
  }
  void DeSelectLayer(TPlxObject* Layer, bool /*Signal*/) override {
    auto it = std::find(Active.begin(), Active.end(), Layer);
    if (it == Active.end()) return;
    // Erased before Modes runs, so that when two layers become one, the layer left over returns to
    // ldm_Transform. A layer that is not selected changes nothing.
    Active.erase(it);
    static_cast<TPlxLayer*>(Layer)->SetDragMode(ldm_None);
    Modes();
  }
  bool SelectLayerTranparent() const override { return Transparent; }
  void SetSelectLayerTranparent(bool Value) override { Transparent = Value; }
  void BeginViewUpdate() override {
    ++Brackets;
    ++OpenBrackets;
  }
  void EndViewUpdate(int32_t /*Level*/) override { --OpenBrackets; }
  const TBitmap32* ViewBuffer() const override { return &Buffer; }

private:
  void Modes() {
    for (TPlxObject* item : Active)
      static_cast<TPlxLayer*>(item)->SetDragMode(Active.size() == 1 ? ldm_Transform : ldm_MultyTransform);
  }
};

class TTestLayerPage : public TPlxGraphic3, public TPlxLayerPageLink {
  PLX_OBJECT_CLASS(TTestLayerPage)

public:
  TPlxLayerViewLink* View = nullptr;
  TPlxLayerCollection* Layers = nullptr;
  TPlxGridRect* Grid = nullptr;
  TPlxGridAngle* GridAngle = nullptr;

  TPlxLayerCollection* PageLayers() const override { return Layers; }
  TPlxGraphic2* PageGraphic() override { return this; }
  TPlxGridRect* PageGridRect() const override { return Grid; }
  TPlxGridAngle* PageGridAngle() const override { return GridAngle; }
  TPlxLayerViewLink* PageView() const override { return View; }

protected:
  // The base is built first, since the list and the grids take the page as their argument.
  void Construct() override {
    TPlxGraphic3::Construct();
    Layers = TPlxLayerCollection::Create(this);
    Grid = TPlxGridRect::Create(this);
    GridAngle = TPlxGridAngle::Create(this);
  }
  // Runs in the opposite sense to Construct: the parts go while the page they were made on is
  // still whole, and the base comes last.
  void Destruct() override {
    Layers->Free();
    Grid->Free();
    GridAngle->Free();
    TPlxGraphic3::Destruct();
  }
};

// A layer whose content is red on its left half and blue on its right half, so that a clipped draw
// and a squeezed one differ.
class TTestTwoColourLayer : public TPlxLayerBitmap {
  PLX_OBJECT_CLASS(TTestTwoColourLayer)

protected:
  void DrawBitmap(const TFloatRect& /*Location*/, const TFloatRect& /*Client*/) override {
    // The division rounds down, so a width of 5 gives half = 2 and the blue part gets the odd
    // column.
    const int32_t half = Bitmap()->Width() / 2;
    Bitmap()->FillRect(0, 0, half, Bitmap()->Height(), 0xFFFF0000u);
    Bitmap()->FillRect(half, 0, Bitmap()->Width(), Bitmap()->Height(), 0xFF0000FFu);
  }
};

// A page of 100 x 60 with a history, a view, and layers made on it.
class PlxLayerTest : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    RegisterPlxClass<TTestTwoColourLayer>();
    Page = TTestLayerPage::Create(nullptr);
    // The view and both histories are linked before a test can add its first layer.
    Page->View = &View;
    Page->SetLocation(TFloatRect(0, 0, 100, 60));
    Page->History = &History;
    Page->Layers->History = &History;
  }
  void TearDown() override {
    // The page points at the View and History members, so it has to go here, before the fixture
    // destroys them.
    Page->Free();
    PlxTest::TearDown();
  }
  template <class T = TPlxLayerBitmap>
  T* AddLayer(const TFloatRect& Position, float Angle = 0) {
    T* layer = T::Create(Page);
    layer->SetPosition(Position);
    layer->SetAngle(Angle);
    return layer;
  }
  // Clearing comes after enabling, so a test that calls this once its layers are set up starts
  // from an empty history.
  void StartHistory() {
    History.SetEnable(true);
    History.Clear();
  }

  TPlxHistory History;
  TTestLayerView View;
  TTestLayerPage* Page = nullptr;
};
