// Files from the file manager dragged over the timeline of the generator's 1,000-clip project: one
// drag-over step (the window's mapping, the marker's move and the repaint it asks for) beside a plain
// repaint of the same timeline, in alternating blocks of the same run, in ms of processor time of the
// user-interface thread. Aims: a step at most 1.3 times the plain repaint and under 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "BenchClock.h"
#include "BenchProjectWindow.h"
#include "engine/timeline/TimeLineBlockSlides.h"

void BM_TimelineDropOver(benchmark::State& State) {
  TMainForm* W = BenchProjectWindow();
  if (!W) return State.SkipWithError("no fixtures or the project did not open whole");
  QTemporaryDir Dir;
  const QString Video = Dir.filePath(QStringLiteral("dropped.mp4"));
  {
    QFile F(Video);
    if (!F.open(QIODevice::WriteOnly)) return State.SkipWithError("no temporary file");
  }
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(Video)});
  TTimeLineEx& TL = *W->TimeLineEx;
  TL.ScrollToFrame(400);
  TL.Resize();
  const TTimeLineLayerSlides& Lane = *TL.TimeLineBlock->LayerSlides;
  const int Y = Lane.Top + Lane.Height() / 2;
  auto At = [&](int X) { return QPointF(TL.mapTo(W, QPoint(X, Y))); };
  {
    QDragEnterEvent Enter(At(200).toPoint(), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Enter);
  }
  if (!W->IsDragPhotosOrVideos) return State.SkipWithError("the window did not take the drag as one of videos");
  constexpr int Block = 20;
  double DragMs = 0, PaintMs = 0;
  int64_t Steps = 0;
  int X = 100;
  auto Step = [&] {
    X = X >= TL.width() - 100 ? 100 : X + 7;
    QDragMoveEvent Move(At(X).toPoint(), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Move);
    TL.repaint();
  };
  bool DragFirst = true;
  for (auto _ : State) {
    for (bool Drag : {DragFirst, !DragFirst}) {
      const double T = BenchThreadCpu([&] {
        for (int i = 0; i < Block; ++i) {
          if (Drag)
            Step();
          else
            TL.repaint();
        }
      });
      (Drag ? DragMs : PaintMs) += T;
    }
    DragFirst = !DragFirst;
    Steps += Block;
  }
  QDragLeaveEvent Leave;
  QApplication::sendEvent(W, &Leave);
  BenchCloseProjectWindow();
  if (Steps == 0) return;
  State.counters["drag_step_ms"] = DragMs / double(Steps);
  State.counters["repaint_ms"] = PaintMs / double(Steps);
  State.counters["ratio"] = PaintMs > 0 ? DragMs / PaintMs : 0;
  State.counters["ratio_target"] = 1.3;
  State.counters["step_target_ms"] = 16;
}
BENCHMARK(BM_TimelineDropOver)->Unit(benchmark::kMillisecond)->Iterations(10);
