// A layer document of 1280 x 720 with one page, beside the lanes of a headless storyboard: the
// ground of the layer clipboard's tests and benchmark.
#pragma once

#include "engine/project/StoryboardModel.h"
#include "plx/PlxObject.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

struct TLayerDocFixture {
  TPlxView* View = TPlxView::Create(nullptr);
  TStoryboardModel Board;
  TLayerDocFixture() {
    View->Empty();
    View->Format()->SetSize(TFloatPoint(1280, 720));
  }
  ~TLayerDocFixture() {
    // The tracks point at the document's layers: they go first.
    Board.LayerLayers().Clear();
    Board.LayerVideoLayers().Clear();
    View->Free();
  }
  TLayerDocFixture(const TLayerDocFixture&) = delete;
  TLayerDocFixture& operator=(const TLayerDocFixture&) = delete;
  TPlxPage* Page() const { return dynamic_cast<TPlxPage*>(View->Pages()->Item(0)); }
};
