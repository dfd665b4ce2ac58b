// The program's start: from the start routine to the main window exposed (offscreen), the median of
// 10 starts, beside an empty QMainWindow under the same style sheet shown in the same run. Counters:
// the window's ms, the empty window's ms and their ratio. Target: the start under 0.8 s warm.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "program/window/Main.h"
#include "program/app/MainProgram.h"
#include "program/window/MainSkin.h"
#include "foundation/Consts.h"

namespace {

// Processes events until Window is exposed (on the offscreen platform: once it was shown).
void StartupBenchWaitExposed(QWidget* Window) {
  while (!Window->windowHandle() || !Window->windowHandle()->isExposed())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents();
}

double StartupBenchMedian(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values.empty() ? 0 : Values[Values.size() / 2];
}

void BM_ProgramStartToExposed(benchmark::State& State) {
  std::vector<double> program, empty;
  for (auto _ : State) {
    program.clear();
    empty.clear();
    for (int i = 0; i < 10; ++i) {
      QElapsedTimer timer;
      timer.start();
      TMainForm* window = ProgramStart();
      if (!window) {
        State.SkipWithError("the main window was not created");
        return;
      }
      StartupBenchWaitExposed(window);
      program.push_back(timer.nsecsElapsed() / 1e6);
      ProgramEnd();
      ProgramClosing = false;

      timer.restart();
      {
        QMainWindow plain;
        plain.setStyleSheet(ApplicationStyleSheet());
        plain.resize(1112, 730);
        plain.show();
        StartupBenchWaitExposed(&plain);
        empty.push_back(timer.nsecsElapsed() / 1e6);
      }
    }
  }
  const double p = StartupBenchMedian(program), e = StartupBenchMedian(empty);
  State.counters["start_ms"] = p;
  State.counters["empty_window_ms"] = e;
  State.counters["ratio"] = e > 0 ? p / e : 0;
}
BENCHMARK(BM_ProgramStartToExposed)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
