// Saving and loading the generated project of 1,000 clips (BenchProject.h). Reports SaveProject,
// SaveProjectBkp and LoadProject (warm file cache), in seconds.
#include <benchmark/benchmark.h>

#include "BenchProject.h"

namespace {

void BM_ProjectSave(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  for (auto _ : State) B.P->SaveProject(B.File, false, true);
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProjectSaveBkp(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  for (auto _ : State) {
    B.P->Modified = true;
    B.P->SaveProjectBkp();
  }
}
BENCHMARK(BM_ProjectSaveBkp)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProjectLoad(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  for (auto _ : State) {
    TStoryboardModel Board;
    TProjectSplicer L;
    L.StoryBoard = &Board;
    L.LoadProject(B.File, nullptr);
    benchmark::DoNotOptimize(L.List.size());
  }
}
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
