// The timeline control at 1920 x 400 in timeline mode over the synthetic project: a full repaint
// (block paint and copy) at three zooms and three scroll positions with 1,000 and 10,000 clips, a
// scroll step and a zoom step, in CPU milliseconds per call against a reference timed in the same
// run (a QPainter fill and drawImage of a 1920 x 400 ARGB32 image).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QCoreApplication>
#include <algorithm>
#include <ctime>
#include <memory>

#include "TimeLineBench.h"
#include "Units/timeline/TimeLineBlockSlides.h"
#include "Units/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"

namespace {

// The reference: what any widget of that size pays to show a prepared picture.
double TlcReferenceMs() {
  QImage target(1920, 400, QImage::Format_ARGB32_Premultiplied);
  QImage picture(1920, 400, QImage::Format_ARGB32);
  picture.fill(0xFF808080);
  return TimeLineBenchBestCpuMs(20, [&] {
    QPainter p(&target);
    p.fillRect(target.rect(), Qt::lightGray);
    p.drawImage(0, 0, picture);
  });
}

// A shown control owning the synthetic project, its clips repeated to Clips.
std::unique_ptr<TTimeLineEx> TlcControl(int Clips) {
  TTimeLineBenchProject project;
  auto c = std::make_unique<TTimeLineEx>();
  c->resize(1920, 400);
  c->SetMode(tlmTimeLine);
  for (int i = 0; i < Clips; ++i) {
    auto f = std::make_unique<TFrame>(&c->FrameList());
    const TFrame& s = *project.Frames.GetFrame(i % project.Frames.Count());
    f->SetDuration(s.Duration());
    f->SetCutRight(s.Duration());
    f->SetEffectDuration(s.EffectDuration());
    c->FrameList().AddFrame(std::move(f));
  }
  for (auto& t : project.Music.ClearWithoutFree()) c->TrackList->AddTrack(std::move(t), true);
  for (auto& t : project.Voice.ClearWithoutFree()) c->RecordsTrackList->AddTrack(std::move(t), true);
  for (auto& t : project.Layers.ClearWithoutFree()) c->LayersList->AppendLayer(std::move(t));
  for (auto& t : project.VideoLayers.ClearWithoutFree()) c->VideoLayersList->AppendLayer(std::move(t));
  c->show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  c->Resize();
  return c;
}

void BM_TimeLineRepaint(benchmark::State& State) {
  const int zoomIndex = int(State.range(0));
  const int where = int(State.range(1));
  const int clips = int(State.range(2));
  auto c = TlcControl(clips);
  c->TimeLineBlock->SetScaleToIndex(zoomIndex);
  c->Resize();
  TImageScrollBar& bar = *c->ScrollBar;
  bar.SetPosition(where == 0 ? 0 : where == 1 ? (bar.Max() - bar.PageSize()) / 2 : bar.Max() - bar.PageSize());
  double ours = 0, ref = 0;
  for (auto _ : State) {
    ours = TimeLineBenchBestCpuMs(20, [&] { c->repaint(); });
    ref = TlcReferenceMs();
  }
  State.counters["cpu_ms"] = ours;
  State.counters["visible_clips"] = double(c->TimeLineBlock->LayerSlides->SlidesVisible().size());
  State.counters["ratio_vs_fill_draw"] = ours / ref;
}
BENCHMARK(BM_TimeLineRepaint)
    ->ArgsProduct({{0, 11, 26}, {0, 1, 2}, {1000, 10000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Name("TimeLineControl/Repaint");

void BM_TimeLineScrollStep(benchmark::State& State) {
  auto c = TlcControl(1000);
  double ours = 0, ref = 0;
  for (auto _ : State) {
    c->ScrollBar->SetPosition(0);
    ours = TimeLineBenchBestCpuMs(20, [&] {
      c->ArrowButtonMouseUp(c->ArrowButton2, mbLeft, {}, 0, 0);  // a step, relayout and request
      c->repaint();
    });
    ref = TlcReferenceMs();
  }
  State.counters["cpu_ms"] = ours;
  State.counters["ratio_vs_fill_draw"] = ours / ref;
}
BENCHMARK(BM_TimeLineScrollStep)->Iterations(1)->Unit(benchmark::kMillisecond)->Name("TimeLineControl/ScrollStep");

void BM_TimeLineZoomStep(benchmark::State& State) {
  auto c = TlcControl(1000);
  TImageButton up, down;
  c->SetButtonScaleUp(&up);
  c->SetButtonScaleDown(&down);
  c->TimeLineBlock->SetTimePositionDirect(600000);
  double ours = 0, ref = 0;
  for (auto _ : State) {
    ours = TimeLineBenchBestCpuMs(10, [&] {
      up.OnClick(&up);
      c->repaint();
      down.OnClick(&down);
      c->repaint();
    });
    ref = TlcReferenceMs();
  }
  State.counters["cpu_ms"] = ours;
  State.counters["ratio_vs_fill_draw"] = ours / ref;
}
BENCHMARK(BM_TimeLineZoomStep)->Iterations(1)->Unit(benchmark::kMillisecond)->Name("TimeLineControl/ZoomStep");

}  // namespace
