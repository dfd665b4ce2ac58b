// The overlay canvas of the main window: the visibility pass over the synthetic timeline's 500
// overlay and 100 video-layer tracks (one canvas layer each) at a still time and with every layer
// fading, against a plain walk over the same entries; and one overlay undo step of a moved picture
// (the parameters document of 100 layers written and the other state's read back, half texts, half
// 640 x 480 pictures).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>

#include "program/window/Main.h"
#include "TimeLineBench.h"
#include "engine/project/LibTitleAnimation.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"

namespace {

struct TOverlayBenchWindow {
  TStoryboardModel Board;
  TProjectSplicer Project;
  TMainForm Main;

  TOverlayBenchWindow() {
    Main.Editor = &Project;
    Main.TimeLine = &Board;
    Main.PlxProjectView->setGeometry(0, 0, 1280, 720);
    View()->Empty();
    View()->Format()->SetSize(TFloatPoint(1280, 720));
    View()->ApplyPageSize(TFloatPoint(1280, 720));
  }
  TPlxView* View() const { return Main.PlxProjectView->View(); }
  TPlxPage* Page() const { return dynamic_cast<TPlxPage*>(View()->Pages()->Item(0)); }
};

// The synthetic timeline's lanes on the window's storyboard, a canvas layer per track; with Fading
// every track spans 0 .. 200 s and fades in over its whole span.
void OverlayBenchLanes(TOverlayBenchWindow& W, bool Fading) {
  TTimeLineBenchProject P;
  int64_t ID = 1;
  auto Move = [&](TlayersList& From, TlayersList& To, bool Video) {
    while (From.Count() > 0) {
      std::unique_ptr<TLayerTrack> T = From.ExtractLayer(0);
      T->Parent = &To;
      TPlxLayer* L;
      if (Video) {
        auto* Picture = TPlxLayerPicture::Create(W.Page());
        Picture->Image()->SetIsVideo(true);
        L = Picture;
      } else {
        auto* Text = TPlxLayerText::Create(W.Page());
        Text->Text()->SetText(QStringLiteral("Layer %1").arg(ID));
        L = Text;
      }
      L->SetID(ID);
      L->SetLocation(TFloatRect(10, 10, 210, 110));
      T->ClearPlxData();
      T->AddPlxLayer(ID, L);
      if (Fading) {
        T->CutBegin = 0;
        T->CutEnd = 200000;
        T->FArrPlxData[0].AnimationIn = LayerAnimationBit(atArrival);
        T->FArrPlxData[0].AnimTimeIn = 200000;
      }
      To.AppendLayer(std::move(T));
      ++ID;
    }
  };
  Move(P.Layers, W.Board.LayerLayers(), false);
  Move(P.VideoLayers, W.Board.LayerVideoLayers(), true);
}

// The reference: a walk over the same entries reading what the pass reads.
double OverlayBenchWalk(TOverlayBenchWindow& W, int64_t Time) {
  double Sum = 0;
  for (TlayersList* Lane : {&W.Board.LayerLayers(), &W.Board.LayerVideoLayers()})
    for (int32_t i = 0; i < Lane->Count(); ++i) {
      const TLayerTrack* T = Lane->GetLayer(i);
      for (const TPlxRec& R : T->FArrPlxData)
        if (R.PlxLayer && T->CutBegin <= Time && Time <= T->CutEnd)
          Sum += R.PlxLayer->Transparent() + R.PlxLayer->ProgressAnimation() + R.Transparent;
    }
  return Sum;
}

void BM_OverlayPass(benchmark::State& State) {
  const bool Fading = State.range(0) == 1;
  TOverlayBenchWindow W;
  OverlayBenchLanes(W, Fading);
  int64_t Time = 100000, Prev = -1, Next = -1;
  W.Main.PlxUpdateVisibleLayer(Time, Prev, Next, false);
  double Pass = 0, Walk = 0, Sink = 0;
  for (auto _ : State) {
    Pass = TimeLineBenchBestCpuMs(20, [&] {
      // Fading: every pass at a new time, so every layer changes.
      if (Fading) ++Time;
      W.Main.PlxUpdateVisibleLayer(Time, Prev, Next, false);
    });
    Walk = TimeLineBenchBestCpuMs(20, [&] { Sink += OverlayBenchWalk(W, Time); });
  }
  benchmark::DoNotOptimize(Sink);
  State.counters["us_per_pass"] = Pass * 1000;
  State.counters["target_us"] = Fading ? 4000 : 1000;
  State.counters["ratio_vs_walk"] = Walk > 0 ? Pass / Walk : 0;
}
BENCHMARK(BM_OverlayPass)->Arg(0)->Arg(1)->Iterations(1)->Name("Overlay/Pass");

void BM_OverlayUndoStep(benchmark::State& State) {
  TOverlayBenchWindow W;
  const QString Folder = TestRootDir() + QStringLiteral("overlay-bench/");
  QDir().mkpath(Folder);
  auto Track = std::make_unique<TLayerTrack>(&W.Board.LayerLayers());
  Track->CutEnd = 10000;
  for (int64_t i = 1; i <= 100; ++i) {
    TPlxLayer* L;
    if (i % 2) {
      auto* Text = TPlxLayerText::Create(W.Page());
      Text->Text()->SetText(QStringLiteral("Text layer %1").arg(i));
      L = Text;
    } else {
      const QString File = Folder + QStringLiteral("p%1.png").arg(i);
      QImage Picture(640, 480, QImage::Format_RGB32);
      Picture.fill(QColor(int(i) * 2, 100, 200));
      Picture.save(File, "PNG");
      auto* P = TPlxLayerPicture::Create(W.Page());
      P->Image()->SetFileName(File);
      L = P;
    }
    L->SetID(i);
    L->SetLocation(TFloatRect(float(i), float(i), float(i) + 320, float(i) + 240));
    Track->AddPlxLayer(i, L);
  }
  W.Board.LayerLayers().AppendLayer(std::move(Track));
  W.Main.LoadPlxParamsLayersFromString(W.Main.GetPLXParamsLayers());
  // An undo and a redo of moving one picture: each step writes the document of the canvas as it
  // stands (the snapshot) and reads the other one back.
  const QString Before = W.Main.GetPLXParamsLayers();
  TPlxLayer* Moved = dynamic_cast<TPlxLayer*>(W.Page()->Layers()->Item(1));
  Moved->SetLocation(TFloatRect(300, 200, 620, 440));
  const QString After = W.Main.GetPLXParamsLayers();
  bool Back = true;
  double Step = 0;
  for (auto _ : State)
    Step = TimeLineBenchBestCpuMs(4, [&] {
      benchmark::DoNotOptimize(W.Main.GetPLXParamsLayers());
      W.Main.LoadPlxParamsLayersFromString(Back ? Before : After);
      Back = !Back;
    });
  State.counters["ms_per_step"] = Step;
  State.counters["target_ms"] = 16;
}
BENCHMARK(BM_OverlayUndoStep)->Iterations(1)->Name("Overlay/UndoStep");

}  // namespace
