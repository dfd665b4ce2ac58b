// The first save of the generated project (BenchProject.h) after a load: no clip holds its packed
// layer document yet, as every load leaves them. Reports it against a later save of the same
// project (every pack kept), timed in the same run.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "BenchProject.h"

namespace {

void BM_ProjectFirstSave(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  const QString File = B.Dir.path() + QStringLiteral("/first.prjnsp");
  double First = 0;
  int64_t Runs = 0;
  for (auto _ : State) {
    State.PauseTiming();
    for (const auto& V : B.P->List) V->DropLayerPackCache();
    State.ResumeTiming();
    QElapsedTimer T;
    T.start();
    B.P->SaveProject(File, true, true);
    First += T.nsecsElapsed() / 1e9;
    ++Runs;
  }
  QElapsedTimer T;
  T.start();
  B.P->SaveProject(File, true, true);
  const double Later = T.nsecsElapsed() / 1e9;
  State.counters["first_save_s"] = Runs ? First / double(Runs) : 0;
  State.counters["later_save_s"] = Later;
  State.counters["first_over_later"] = Later > 0 && Runs ? First / double(Runs) / Later : 0;
}
BENCHMARK(BM_ProjectFirstSave)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
