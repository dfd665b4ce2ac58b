// The timeline control at 1920 x 400 in timeline mode over the synthetic project: a full repaint
// (block paint and copy) at three zooms and three scroll positions with 1,000 and 10,000 clips, a
// scroll step, a zoom step and a cursor tick of the preview, in CPU milliseconds per call against a
// reference timed in the same run (a QPainter fill and drawImage of a 1920 x 400 ARGB32 image). The
// lanes' own figures follow: music and voice, overlay layers, and the 100 video layers of the
// project in view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QCoreApplication>
#include <algorithm>
#include <ctime>
#include <memory>
#include <random>

#include "TimeLineBench.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineEx.h"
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

// Scrolls to the start (0), middle (1) or end (2), times a full repaint into the state's cpu_ms and
// answers the reference time.
double TlcScrolledRepaint(TTimeLineEx& C, int Where, benchmark::State& State) {
  TImageScrollBar& bar = *C.ScrollBar;
  bar.SetPosition(Where == 0 ? 0 : Where == 1 ? (bar.Max() - bar.PageSize()) / 2 : bar.Max() - bar.PageSize());
  double ours = 0, ref = 0;
  for (auto _ : State) {
    ours = TimeLineBenchBestCpuMs(20, [&] { C.repaint(); });
    ref = TlcReferenceMs();
  }
  State.counters["cpu_ms"] = ours;
  return ref;
}

void BM_TimeLineRepaint(benchmark::State& State) {
  const int zoomIndex = int(State.range(0));
  const int where = int(State.range(1));
  const int clips = int(State.range(2));
  auto c = TlcControl(clips);
  c->TimeLineBlock->SetScaleToIndex(zoomIndex);
  c->Resize();
  const double ref = TlcScrolledRepaint(*c, where, State);
  State.counters["visible_clips"] = double(c->TimeLineBlock->LayerSlides->SlidesVisible().size());
  State.counters["ratio_vs_fill_draw"] = State.counters["cpu_ms"] / ref;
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

// ---- The cursor while playing ----

// A preview tick moves the cursor 40 ms (25 frames a second) and the control shows it, over 1,000
// clips at a zoom where 40 ms moves the line by a pixel or more: the paint time per tick with the
// cursor's line, against the timeline's paint per tick without it (a whole repaint, which every
// tick cost before the line was drawn on its own), and against the same ticks with a cursor that
// has no picture (nothing drawn, the columns still kept and shown).
void BM_TimeLineCursorTick(benchmark::State& State) {
  TBitmap32List skin;
  TBitmap32& picture = skin.Add();
  picture.SetSize(15, 60);
  picture.Clear(0);
  for (int y = 0; y < 60; ++y) picture.SetPixel(7, y, 0xFFFF6A3D);
  for (int y = 0; y < 18; ++y)
    for (int x = 1; x < 14; ++x) picture.SetPixel(x, y, 0xFFFF6A3D);
  picture.SetDrawMode(dmBlend);
  const auto ticks = [](TTimeLineEx& C) {
    constexpr int Ticks = 50;
    int64_t t = 0;
    return TimeLineBenchBestCpuMs(1, [&] {
             for (int i = 0; i < Ticks; ++i) {
               t = (t + 40) % 60000;
               C.SetTimePosition(t);
               QCoreApplication::processEvents();
             }
           }) /
           Ticks;
  };
  auto withLine = TlcControl(1000);
  auto without = TlcControl(1000);
  for (TTimeLineEx* c : {withLine.get(), without.get()}) {
    c->TimeLineBlock->SetScaleToIndex(14);  // 8 pixels a second
    c->Resize();
    c->ScrollBar->SetPosition(0);
  }
  withLine->TimeLineBitmaps->Bitmap32List = &skin;
  withLine->TimeLineBitmaps->BitmapIdxThumbNormal = 0;
  withLine->ChangeTimeLineBitmaps();
  withLine->Resize();
  for (TTimeLineEx* c : {withLine.get(), without.get()}) {
    c->repaint();
    QCoreApplication::processEvents();
  }
  double line = 0, none = 0, whole = 0;
  for (auto _ : State) {
    line = ticks(*withLine);
    none = ticks(*without);
    whole = TimeLineBenchBestCpuMs(5, [&] { withLine->repaint(); });
  }
  State.counters["cpu_ms_per_tick"] = line;
  State.counters["cpu_ms_per_tick_without_line"] = whole;
  State.counters["ratio_vs_without_line"] = line / whole;
  State.counters["cpu_ms_per_tick_no_picture"] = none;
}
BENCHMARK(BM_TimeLineCursorTick)->Iterations(1)->Unit(benchmark::kMillisecond)->Name("TimeLineControl/CursorTick");

// ---- Music and voice lanes ----

// The reference of a Height-high control: a fill and a drawImage of that size.
double TlcTracksReferenceMs(int Height) {
  QImage target(1920, Height, QImage::Format_ARGB32_Premultiplied);
  QImage picture(1920, Height, QImage::Format_ARGB32);
  picture.fill(0xFF808080);
  return TimeLineBenchBestCpuMs(20, [&] {
    QPainter p(&target);
    p.fillRect(target.rect(), Qt::lightGray);
    p.drawImage(0, 0, picture);
  });
}

// The control over the synthetic project at 1920 x Height, its music and voice pieces repeated
// Repeat times.
std::unique_ptr<TTimeLineEx> TlcTracksControl(int Height, int Repeat) {
  auto c = TlcControl(1000);
  c->resize(1920, Height);
  c->WavesPauseExtract();
  for (TTrackList* list : {c->TrackList.get(), c->RecordsTrackList.get()}) {
    const int n = list->Count();
    for (int r = 1; r < Repeat; ++r)
      for (int i = 0; i < n; ++i) {
        auto t = std::make_unique<TMusicTrack>(list);
        t->Assign(list->GetTrack(i));
        list->AddTrack(std::move(t), true);
      }
  }
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  c->Resize();
  return c;
}

// ---- Overlay-layer lane ----

// The control at 1920 x Height with the project's 500 layers repeated Copies times one after the
// other (each copy on the same levels, shifted by the layers' whole length).
std::unique_ptr<TTimeLineEx> TlcLayerControl(int Height, int Copies) {
  auto c = TlcControl(1000);
  c->resize(1920, Height);
  TlayersList& layers = *c->LayersList;
  const int n = layers.Count();
  const int64_t span = layers.GetAllTimeLength();
  for (int k = 1; k < Copies; ++k)
    for (int i = 0; i < n; ++i) {
      auto t = std::make_unique<TLayerTrack>(&layers);
      const TLayerTrack& s = *layers.GetLayer(i);
      t->CutBegin = s.CutBegin + k * span;
      t->CutEnd = s.CutEnd + k * span;
      t->Level = s.Level;
      t->Title = QStringLiteral("Layer %1").arg(i);
      layers.AppendLayer(std::move(t));
    }
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  c->Resize();
  return c;
}

void TlcTracksMouse(TTimeLineEx& C, QEvent::Type Type, QPoint P) {
  const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent e(Type, QPointF(P), QPointF(C.mapToGlobal(P)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(&C, &e);
}

// A full repaint with every lane in view: zoom index, scroll place (start, middle, end), control
// height, and the pieces repeated 1 or 10 times.
void BM_TimeLineTracksRepaint(benchmark::State& State) {
  const int zoomIndex = int(State.range(0));
  const int where = int(State.range(1));
  const int height = int(State.range(2));
  const int repeat = int(State.range(3));
  auto c = TlcTracksControl(height, repeat);
  c->TimeLineBlock->SetScaleToIndex(zoomIndex);
  c->Resize();
  TImageScrollBar& bar = *c->ScrollBar;
  bar.SetPosition(where == 0 ? 0 : where == 1 ? (bar.Max() - bar.PageSize()) / 2 : bar.Max() - bar.PageSize());
  c->Resize();
  double ours = 0, ref = 0;
  for (auto _ : State) {
    ours = TimeLineBenchBestCpuMs(10, [&] { c->repaint(); });
    ref = TlcTracksReferenceMs(height);
  }
  State.counters["cpu_ms"] = ours;
  State.counters["drawn_pieces"] = double(c->TimeLineBlock->LayerMusic->VisibleTracks().size() +
                                          c->TimeLineBlock->LayerRecords->VisibleTracks().size());
  State.counters["ratio_vs_fill_draw"] = ours / ref;
}
BENCHMARK(BM_TimeLineTracksRepaint)
    ->ArgsProduct({{0, 11, 26}, {0, 1, 2}, {400, 800}, {1, 10}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Name("TimeLineControl/TracksRepaint");

// One step of a piece drag at zoom 1: a pointer move (drop target, magnet, relayout of the drag) and
// the repaint it asks for.
void BM_TimeLineTrackDragStep(benchmark::State& State) {
  auto c = TlcTracksControl(800, int(State.range(0)));
  c->TimeLineBlock->SetScaleToIndex(11);
  c->TimeLineBlock->UseMagneticTracks = true;
  c->Resize();
  TTimeLineLayerTracks& lane = *c->TimeLineBlock->LayerMusic;
  const TRect r = lane.VisibleTracks().front().Rect;
  const QPoint from((r.Left + r.Right) / 2, r.Top + r.Height() / 2);
  TlcTracksMouse(*c, QEvent::MouseButtonPress, from);
  TlcTracksMouse(*c, QEvent::MouseMove, from + QPoint(20, 0));
  int step = 0;
  double ours = 0, ref = 0;
  for (auto _ : State) {
    ours = TimeLineBenchBestCpuMs(10, [&] {
      TlcTracksMouse(*c, QEvent::MouseMove, from + QPoint(20 + 300 * (++step % 4), 0));
      c->TimeLineBlock->Resize();
      c->repaint();
    });
    ref = TlcTracksReferenceMs(800);
  }
  TlcTracksMouse(*c, QEvent::MouseButtonRelease, from + QPoint(20, 0));
  State.counters["cpu_ms"] = ours;
  State.counters["ratio_vs_fill_draw"] = ours / ref;
}
BENCHMARK(BM_TimeLineTrackDragStep)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Name("TimeLineControl/TrackDragStep");

void BM_TimeLineLayersRepaint(benchmark::State& State) {
  const int zoomIndex = int(State.range(0));
  const int where = int(State.range(1));
  auto c = TlcLayerControl(int(State.range(2)), int(State.range(3)));
  c->TimeLineBlock->SetScaleToIndex(zoomIndex);
  c->Resize();
  const double ref = TlcScrolledRepaint(*c, where, State);
  State.counters["levels"] = double(c->TimeLineBlock->LayerLayers->GetMaxLevel() + 1);
  State.counters["drawn_layers"] = double(c->TimeLineBlock->LayerLayers->VisibleLayers().size());
  State.counters["ratio_vs_fill_draw"] = State.counters["cpu_ms"] / ref;
}
BENCHMARK(BM_TimeLineLayersRepaint)
    ->ArgsProduct({{0, 11, 26}, {0, 1, 2}, {400, 800}, {1, 10}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Name("TimeLineControl/LayersRepaint");

// One step of a layer drag: a move of the pressed layer (magnet search, drag window) and the
// repaint that follows.
void BM_TimeLineLayerDragStep(benchmark::State& State) {
  auto c = TlcLayerControl(800, int(State.range(0)));
  c->TimeLineBlock->SetScaleToIndex(11);
  c->Resize();
  TTimeLineLayerLayers& lane = *c->TimeLineBlock->LayerLayers;
  auto send = [&](QEvent::Type Type, QPoint P) {
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(Type, QPointF(P), QPointF(c->mapToGlobal(P)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(c.get(), &e);
  };
  QPoint p(-1, -1);
  for (const TLayerDrawInfo& e : lane.VisibleLayers())
    if (e.Rect.Left > 200 && e.Rect.Width() > 40 && e.Rect.Right < 1800) {
      p = QPoint(e.Rect.Left + 20, e.Rect.Top + 10);
      break;
    }
  double ours = 0, ref = 0;
  for (auto _ : State) {
    send(QEvent::MouseButtonPress, p);
    send(QEvent::MouseMove, p + QPoint(10, 0));
    int k = 0;
    ours = TimeLineBenchBestCpuMs(20, [&] {
      send(QEvent::MouseMove, p + QPoint(++k % 2 ? 40 : 80, 20));
      c->repaint();
    });
    send(QEvent::MouseButtonRelease, p + QPoint(80, 20));
    ref = TlcReferenceMs();
  }
  State.counters["cpu_ms"] = ours;
  State.counters["ratio_vs_fill_draw"] = ours / ref;
}
BENCHMARK(BM_TimeLineLayerDragStep)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->Name("TimeLineControl/LayerDragStep");

// ---- Video-layer lane ----

// The control at 1920 x Height with the project's 100 video layers, each with a thumbnail, a filled
// waveform cache over its source and three volume points, as after loading and extraction; the
// overlay layers are left out so that the video lane lies in view.
std::unique_ptr<TTimeLineEx> TlcVideoLayerControl(int Height) {
  auto c = TlcControl(1000);
  c->resize(1920, Height);
  c->LayersList->Clear();
  std::mt19937 rng(7);
  TlayersList& videos = *c->VideoLayersList;
  for (int i = 0; i < videos.Count(); ++i) {
    TVideoLayerTrack& t = *videos.GetVideoLayer(i);
    t.VideoFileName = QStringLiteral("video%1.mp4").arg(i);
    t.VideoMaxDuration = t.VideoCutEnd;
    t.BitmapPreview = std::make_unique<TBitmap32>();
    t.BitmapPreview->SetSize(64, 36);
    t.BitmapPreview->Clear(0xFF000000u | (rng() & 0xFFFFFFu));
    TWavePaintData& w = *t.WavePaintData;
    w.FileName = t.VideoFileName;
    w.StartTime = 0;
    w.EndTime = t.VideoCutEnd / 1000;
    w.WaveData.resize(size_t(w.EndTime * w.PixelsPerSecond / 1000));
    for (uint8_t& v : w.WaveData) v = uint8_t(rng() % 256);
    w.WaveDataPos = int32_t(w.WaveData.size());
    const int64_t len = t.VideoCutEnd / 1000;
    t.VolumeMapControl->AddPoint(TVolumePoint{0, 100}, true);
    t.VolumeMapControl->AddPoint(TVolumePoint{len / 2, 60}, true);
    t.VolumeMapControl->AddPoint(TVolumePoint{len, 100}, true);
  }
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  c->Resize();
  return c;
}

// A full repaint with the video lane in view: zoom -1 fits the 100 layers to the width (all in view
// and wide enough for their waveforms and points), zoom index 0 draws all of them a few pixels
// wide, index 11 a few of them wide.
void BM_TimeLineVideoLayersRepaint(benchmark::State& State) {
  const int zoomIndex = int(State.range(0));
  const int height = int(State.range(1));
  auto c = TlcVideoLayerControl(height);
  if (zoomIndex < 0)
    c->TimeLineBlock->SetScale(1790.0 / (TimeLinePixelsPerSecond * double(c->VideoLayersList->GetAllTimeLength()) / 1000.0));
  else
    c->TimeLineBlock->SetScaleToIndex(zoomIndex);
  c->ScrollBar->SetPosition(0);
  c->Resize();
  double ours = 0, ref = 0;
  for (auto _ : State) {
    ours = TimeLineBenchBestCpuMs(10, [&] { c->repaint(); });
    ref = TlcTracksReferenceMs(height);
  }
  const TTimeLineLayerVideoLayers& lane = *c->TimeLineBlock->LayerVideoLayers;
  int inView = 0;
  for (const TLayerDrawInfo& e : lane.VisibleLayers()) inView += e.Rect.Right > TimeLineHeaderWidth && e.Rect.Left < 1920;
  State.counters["cpu_ms"] = ours;
  State.counters["video_layers_in_view"] = inView;
  State.counters["ratio_vs_fill_draw"] = ours / ref;
}
BENCHMARK(BM_TimeLineVideoLayersRepaint)
    ->ArgsProduct({{-1, 0, 11}, {400, 800}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Name("TimeLineControl/VideoLayersRepaint");

}  // namespace
