// The per-time update of a title document: 50 layers with entry and exit movements, already in
// their state, updated at one time (the path every frame of every title takes in preview and
// export once a layer settles). Reports µs per update; target under 20 µs.
// Also ms to write and read the sections of a music lane of 1,000 tracks and of an overlay lane of
// 1,000 layer tracks.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

#include "engine/project/LibTitleAnimation.h"
#include "engine/project/SplicerClassLayers.h"
#include "engine/project/SplicerClassTracks.h"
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

// A music lane of 1,000 tracks (one small file, two envelope points each): ms to write its section
// and to read it back into an empty lane.

namespace {

// Times Write() (argument 0) or Read(Text) (argument 1) of a lane's section Text.
template <class TWrite, class TRead>
void SectionBenchLoop(benchmark::State& State, TWrite Write, TRead Read) {
  const QString Text = Write();
  for (auto _ : State) {
    if (State.range(0) == 1)
      Read(Text);
    else
      benchmark::DoNotOptimize(Write().size());
  }
}

void BM_MusicSection1000(benchmark::State& State) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("song.mp3"));
  {
    QFile F(File);
    F.open(QIODevice::WriteOnly);
    F.write("x");
  }
  TTrackList Lane;
  for (int32_t i = 0; i < 1000; ++i) {
    auto T = std::make_unique<TMusicTrack>(&Lane);
    T->ID = i;
    T->FileName = File;
    T->Title = QStringLiteral("Track %1").arg(i);
    T->CutEnd = 3000;
    T->VolumeMapControl->AddPoint({0, 100}, true);
    T->VolumeMapControl->AddPoint({3000, 50}, true);
    Lane.AddTrack(std::move(T), false);
  }
  SectionBenchLoop(
      State, [&Lane] { return SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane); },
      [](const QString& Text) {
        TTrackList Back;
        LoadTracksFromString(Text, Back, nullptr, true);
        benchmark::DoNotOptimize(Back.Count());
      });
}
BENCHMARK(BM_MusicSection1000)->Arg(0)->Arg(1)->ArgNames({"read"})->Unit(benchmark::kMillisecond);

// An overlay lane of 1,000 layer tracks (two layer records with entry and exit movements each): ms
// to write its section and to read it back into an empty lane.

void BM_LayerSection1000(benchmark::State& State) {
  TlayersList Lane;
  for (int32_t i = 0; i < 1000; ++i) {
    auto T = std::make_unique<TLayerTrack>(&Lane);
    T->ID = i;
    T->Level = i % 4;
    T->Title = QStringLiteral("Layer %1").arg(i);
    T->CutBegin = int64_t(i) * 1000;
    T->CutEnd = T->CutBegin + 4000;
    for (int64_t r = 0; r < 2; ++r) {
      T->AddPlxLayer(int64_t(i) * 2 + r, nullptr);
      TPlxRec& R = T->FArrPlxData.back();
      R.Transparent = 0.25;
      R.AnimationIn = LayerAnimationBit(atZoomIn);
      R.AnimationOut = LayerAnimationBit(atZoomOut);
      R.AnimTimeIn = R.AnimTimeOut = 500;
      R.LayerCutEnd = 4000;
    }
    Lane.AppendLayer(std::move(T));
  }
  SectionBenchLoop(
      State, [&Lane] { return SaveLayersToString(Lane, false); },
      [](const QString& Text) {
        TlayersList Back;
        LoadLayersFromString(Text, Back, false, nullptr);
        benchmark::DoNotOptimize(Back.Count());
      });
}
BENCHMARK(BM_LayerSection1000)->Arg(0)->Arg(1)->ArgNames({"read"})->Unit(benchmark::kMillisecond);

}  // namespace
