// The per-time update of a title document: 50 layers with entry and exit movements, already in
// their state, updated at one time (the path every frame of every title takes in preview and
// export once a layer settles). Reports µs per update; target under 20 µs.
#include <benchmark/benchmark.h>

#include <atomic>

#include "Units/project/LibTitleAnimation.h"
#include "plx/PlxCollection.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

void BM_UpdateTemplateLayersAtTime(benchmark::State& State) {
  TPlxView* View = TPlxView::Create(nullptr);
  View->Empty();
  auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  for (int32_t i = 0; i < 50; ++i) {
    TPlxLayer* L = TPlxLayer::Create(Page);
    L->SetID(i);
    CreateLayerAnimRec(L, 10000);
    TLayerAnimRec* R = LayerAnimRec(L);
    R->CutBegin = 100 * i;
    R->CutEnd = 9000;
    R->AnimationIn = LayerAnimationBit(i % 2 ? atZoomIn : atArrival);
    R->AnimationOut = LayerAnimationBit(atZoomOut);
  }
  std::atomic<bool> Busy{false};
  int64_t Prev = -1, Next = -1;
  UpdateTemplateLayersAtTime(View, 7000, Prev, Next, 10000, Busy);
  for (auto _ : State) {
    UpdateTemplateLayersAtTime(View, 7000, Prev, Next, 10000, Busy);
    benchmark::DoNotOptimize(Next);
  }
  State.counters["us"] = benchmark::Counter(double(State.iterations()) * 1e-6,
                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  View->Free();
}
BENCHMARK(BM_UpdateTemplateLayersAtTime)->Unit(benchmark::kMicrosecond);

}  // namespace
