// What the application's input filter adds to each event the program dispatches: a pointer move
// and a key press delivered to the timeline, and a paint of the play button, each timed with the
// main window's filter in place and without it, in alternating blocks of the same run. The counters
// give nanoseconds per event both ways and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>

#include "BenchBoxCloser.h"
#include "program/window/Main.h"
#include "engine/timeline/TimeLineEx.h"
#include "program/app/Application.h"
#include "controls/ImageButton.h"

namespace {

enum TFilterEventKind { fekMouseMove, fekPaint, fekKey };

void RunFilterBench(benchmark::State& State, TFilterEventKind Kind) {
  TApplication* App = TApplication::Instance();
  if (!App) return State.SkipWithError("the program's application object is not running");
  TBenchBoxCloser Closer;
  TMainForm Main;
  Main.resize(1200, 800);
  Main.show();
  QCoreApplication::processEvents();
  if (!App->MessageFilter) return State.SkipWithError("the window installed no filter");
  QWidget* Timeline = Main.TimeLineEx;
  QWidget* Painted = Main.ButtonPlay;
  const auto Filter = App->MessageFilter;
  constexpr int32_t Block = 2000;
  int64_t WithNs = 0, WithoutNs = 0, Events = 0;
  int32_t X = 0;
  auto Dispatch = [&] {
    switch (Kind) {
      case fekMouseMove: {
        X = (X + 1) % 200;
        const QPointF P(20 + X, 30);
        QMouseEvent E(QEvent::MouseMove, P, Timeline->mapToGlobal(P), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Timeline, &E);
        break;
      }
      case fekPaint: Painted->repaint(); break;
      case fekKey: {
        QKeyEvent E(QEvent::KeyPress, Qt::Key_F20, Qt::NoModifier);
        QApplication::sendEvent(Timeline, &E);
        break;
      }
    }
  };
  QElapsedTimer T;
  // One block each way per iteration, in turns first, so that neither side always runs warm.
  auto TimeBlock = [&](bool WithFilter) {
    App->MessageFilter = WithFilter ? Filter : nullptr;
    T.start();
    for (int32_t i = 0; i < Block; ++i) Dispatch();
    (WithFilter ? WithNs : WithoutNs) += T.nsecsElapsed();
  };
  bool FilterFirst = true;
  for (auto _ : State) {
    TimeBlock(FilterFirst);
    TimeBlock(!FilterFirst);
    FilterFirst = !FilterFirst;
    Events += Block;
  }
  App->MessageFilter = Filter;
  Main.FormClose();
  if (Events == 0) return;
  State.counters["ns_with_filter"] = double(WithNs) / Events;
  State.counters["ns_without"] = double(WithoutNs) / Events;
  State.counters["ratio"] = WithoutNs > 0 ? double(WithNs) / WithoutNs : 0;
}

}  // namespace

void BM_MessageFilterMouseMove(benchmark::State& State) { RunFilterBench(State, fekMouseMove); }
void BM_MessageFilterPaint(benchmark::State& State) { RunFilterBench(State, fekPaint); }
void BM_MessageFilterKey(benchmark::State& State) { RunFilterBench(State, fekKey); }
BENCHMARK(BM_MessageFilterMouseMove)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_MessageFilterPaint)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_MessageFilterKey)->Unit(benchmark::kMillisecond)->Iterations(40);
