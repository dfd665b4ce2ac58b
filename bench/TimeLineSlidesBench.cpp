// The clip lane: a paint of the timeline view into 1920 x 400 over 1,000 clips with 160 x 90
// thumbnails, filled waveforms and five volume points each, with a skin of plain pictures, at the
// lowest zoom, zoom 1 and the highest, scrolled to the start, the middle and the end; and the work
// of one mouse move over the lane (UpdateVisibleSlides and FindNearBorderPosition) at the lowest
// zoom for 1,000 and 10,000 clips with five volume points each. CPU milliseconds per call, and the ratio against a plain copy of
// the 1920 x 400 buffer timed in the same run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "TimeLineBench.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageScrollBar.h"

namespace {

// The reference: a plain copy of the view's buffer.
double TlsCopyMs(const TBitmap32& Buffer) {
  std::vector<TColor32> copy(size_t(Buffer.Width()) * size_t(Buffer.Height()));
  return TimeLineBenchBestCpuMs(50, [&] {
    std::memcpy(copy.data(), Buffer.Bits(), copy.size() * sizeof(TColor32));
    benchmark::DoNotOptimize(copy.data());
  });
}

struct TTlsRig {
  std::unique_ptr<TTimeLineEx> C;
  TBitmap32List Skin;
  TBitmap32 Effect;

  // Media: thumbnails and waveforms (the layout reads neither).
  explicit TTlsRig(int Clips, bool Media = true) {
    C = std::make_unique<TTimeLineEx>();
    C->resize(1920, 400);
    C->SetMode(tlmTimeLine);
    TTimeLineBitmaps& s = *C->TimeLineBitmaps;
    s.Bitmap32List = &Skin;
    int32_t* nine[] = {&s.BitmapIdxFrameL,          &s.BitmapIdxFrameC,          &s.BitmapIdxFrameR,
                       &s.BitmapIdxFrameMoveL,      &s.BitmapIdxFrameMoveC,      &s.BitmapIdxFrameMoveR,
                       &s.BitmapIdxFrameDownL,      &s.BitmapIdxFrameDownC,      &s.BitmapIdxFrameDownR};
    for (int32_t* i : nine) *i = Pic(4, 98, 0xFF808080);
    int32_t* strip[] = {&s.BitmapIdxSlideTrackL,     &s.BitmapIdxSlideTrackC,     &s.BitmapIdxSlideTrackR,
                        &s.BitmapIdxSlideTrackMoveL, &s.BitmapIdxSlideTrackMoveC, &s.BitmapIdxSlideTrackMoveR,
                        &s.BitmapIdxSlideTrackDownL, &s.BitmapIdxSlideTrackDownC, &s.BitmapIdxSlideTrackDownR};
    for (int32_t* i : strip) *i = Pic(4, 27, 0xFF606060);
    for (int32_t* i : {&s.BitmapIdxTransitionNormal, &s.BitmapIdxTransitionMove, &s.BitmapIdxTransitionDown})
      *i = Pic(46, 46, 0xFF404040);
    s.BitmapIdxSoundLineMarker = Pic(9, 9, 0xFFFF00FF);
    s.BitmapSeparator = Pic(3, 60, 0xFF00FFFF);
    C->ChangeTimeLineBitmaps();
    Effect.SetSize(38, 38);
    Effect.Clear(0xFF00FF00);
    C->OnGetTransitionBitmap32 = [this](TObject*, int32_t, int32_t) { return &Effect; };
    TBitmap32 thumb(160, 90);
    thumb.Clear(0xFFFFFF00);
    for (int i = 0; i < Clips; ++i) {
      TFrame& f = *C->FrameList().GetFrame(C->FrameList().AddEmptyFrame());
      f.SetDuration(2000 + (i * 7919) % 8000);
      f.SetCutRight(f.Duration());
      f.SetEffectDuration(500 + (i * 104729) % 1500);
      f.Name = QStringLiteral("clip %1.mp4").arg(i);
      if (Media) f.SetBitmap32(thumb);
      for (int k = 0; k < 5; ++k) f.VolumeMapControl->AddPoint({f.Duration() * k / 4, 40 + 15 * k}, false);
      if (!Media) continue;
      TWavePaintData& w = *f.WavePaintData;
      w.FileName = QStringLiteral("a.wav");
      const int32_t peaks = f.Duration() * 441 / 1000 + 1;
      w.WaveData.resize(size_t(peaks));
      for (int32_t k = 0; k < peaks; ++k) w.WaveData[size_t(k)] = uint8_t((k * 37) & 0xFF);
      w.WaveDataPos = peaks;
      w.EndTime = f.Duration();
    }
    C->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    C->Resize();
  }
  int32_t Pic(int w, int h, TColor32 c) {
    TBitmap32& b = Skin.Add();
    b.SetSize(w, h);
    b.Clear(c);
    return Skin.Count() - 1;
  }
  TTimeLineLayerSlides& Lane() { return *C->TimeLineBlock->LayerSlides; }
};

void BM_TimeLineSlidesPaint(benchmark::State& State) {
  const int zoomIndex = int(State.range(0));
  const int where = int(State.range(1));
  TTlsRig r(1000);
  r.C->TimeLineBlock->SetScaleToIndex(zoomIndex);
  r.C->Resize();
  TImageScrollBar& bar = *r.C->ScrollBar;
  bar.SetPosition(where == 0 ? 0 : where == 1 ? (bar.Max() - bar.PageSize()) / 2 : bar.Max() - bar.PageSize());
  r.C->Resize();
  r.C->FLastMouseMove = TPoint(960, r.Lane().Top + 40);
  TBitmap32& buffer = r.C->TimeLineBuffer;
  double ours = 0, ref = 0;
  for (auto _ : State) {
    ours = TimeLineBenchBestCpuMs(20, [&] { r.C->TimeLineBlock->Paint(buffer); });
    ref = TlsCopyMs(buffer);
  }
  State.counters["cpu_ms"] = ours;
  State.counters["drawn_clips"] = double(r.Lane().SlidesVisible().size());
  State.counters["ratio_vs_copy"] = ours / ref;
}
BENCHMARK(BM_TimeLineSlidesPaint)
    ->ArgsProduct({{0, 11, 26}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Name("TimeLineSlides/Paint");

void BM_TimeLineSlidesMouseMove(benchmark::State& State) {
  const int clips = int(State.range(0));
  TTlsRig r(clips, false);
  r.C->TimeLineBlock->SetScaleToIndex(0);
  r.C->Resize();
  TTimeLineLayerSlides& lane = r.Lane();
  TBitmap32& buffer = r.C->TimeLineBuffer;
  int32_t x = 100;
  double ours = 0, ref = 0;
  for (auto _ : State) {
    ours = TimeLineBenchBestCpuMs(50, [&] {
      lane.UpdateVisibleSlides();
      int64_t time = 0;
      benchmark::DoNotOptimize(lane.FindNearBorderPosition(x, -1, time));
      x = x >= 1800 ? 100 : x + 7;
    });
    ref = TlsCopyMs(buffer);
  }
  State.counters["cpu_ms"] = ours;
  State.counters["drawn_clips"] = double(lane.SlidesVisible().size());
  State.counters["ratio_vs_copy"] = ours / ref;
}
BENCHMARK(BM_TimeLineSlidesMouseMove)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Name("TimeLineSlides/MouseMove");

}  // namespace
