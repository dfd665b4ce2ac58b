// Saving and loading the generated project of 1,000 clips (BenchProject.h: the generator's shape). Reports SaveProject,
// SaveProjectBkp and LoadProject (warm file cache) warm and cold by phase, and the load with its
// caches switched off as the reference.
#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <algorithm>
#include <memory>

#include "BenchProject.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/timeline/TimeLineClasses.h"
#include "platform/raster/Bitmap32.h"

namespace {

// The first 16 bits of a digest of every storyboard picture and mini preview of a loaded project:
// the same number before and after a change shows that the load still draws the same pictures.
double ProjectModelBenchPictures(const TProjectSplicer& P) {
  QCryptographicHash H(QCryptographicHash::Sha1);
  const auto Add = [&H](const TBitmap32& B) {
    const int32_t Size[2] = {B.Width(), B.Height()};
    H.addData(QByteArrayView(reinterpret_cast<const char*>(Size), sizeof(Size)));
    if (!B.Empty())
      H.addData(QByteArrayView(reinterpret_cast<const char*>(B.Bits()), qsizetype(B.Width()) * B.Height() * 4));
  };
  TFrameList& Frames = P.StoryBoard->FrameList();
  for (int32_t i = 0; i < Frames.Count(); ++i) Add(*Frames.GetFrame(i)->Bitmap32);
  for (const auto& V : P.List) Add(V->PreviewMini());
  const QByteArray D = H.result();
  return double(uint32_t(uint8_t(D[0])) << 8 | uint8_t(D[1]));
}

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

// One load of the generated project into a fresh project object; only the load is timed (making and
// freeing the project object is not). The load's phases go to the counters, in seconds.
void ProjectModelBenchLoad(benchmark::State& State, TProjectModelBench& B, bool DropCaches) {
  TProjectLoadTimes Sum;
  bool Whole = true;  // every load brought back every clip the saved project has
  for (auto _ : State) {
    State.PauseTiming();
    if (DropCaches) DropProjectLoadCaches();
    auto Board = std::make_unique<TStoryboardModel>();
    auto L = std::make_unique<TProjectSplicer>();
    L->StoryBoard = Board.get();
    State.ResumeTiming();
    L->LoadProject(B.File, nullptr);
    benchmark::DoNotOptimize(L->List.size());
    State.PauseTiming();
    Whole = Whole && L->Count() == B.P->Count();
    const TProjectLoadTimes T = LastProjectLoadTimes();
    State.counters["pictures_digest"] = ProjectModelBenchPictures(*L);
    Sum.Parse += T.Parse;
    Sum.Clips += T.Clips;
    Sum.Probes += T.Probes;
    Sum.Pictures += T.Pictures;
    Sum.LayersTracks += T.LayersTracks;
    Sum.Names += T.Names;
    Sum.LongestEventGap = std::max(Sum.LongestEventGap, T.LongestEventGap);
    L.reset();
    Board.reset();
    State.ResumeTiming();
  }
  // A load that dropped clips would time only part of the work.
  if (!Whole) return State.SkipWithError("the load did not bring back the whole project");
  const double N = double(std::max<benchmark::IterationCount>(State.iterations(), 1));
  State.counters["parse_s"] = Sum.Parse / N;
  State.counters["clips_s"] = Sum.Clips / N;
  State.counters["probes_s"] = Sum.Probes / N;
  State.counters["pictures_s"] = Sum.Pictures / N;
  State.counters["layers_tracks_s"] = Sum.LayersTracks / N;
  State.counters["names_s"] = Sum.Names / N;
  State.counters["longest_event_gap_s"] = Sum.LongestEventGap;
}

// Warm: a load ran before, so the blank layer document every clip starts from is kept; the
// per-load caches (probes, frames, pictures) start empty in every load, as they always do.
void BM_ProjectLoadWarm(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  SetProjectLoadCachesEnabled(true);
  {
    TStoryboardModel Board;
    TProjectSplicer L;
    L.StoryBoard = &Board;
    L.LoadProject(B.File, nullptr);
  }
  ProjectModelBenchLoad(State, B, false);
}
BENCHMARK(BM_ProjectLoadWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

// Cold: the process-wide caches are dropped before every load, as at the program's first load.
// The operating system's file cache stays warm: it cannot be dropped from here.
void BM_ProjectLoadCold(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  SetProjectLoadCachesEnabled(true);
  ProjectModelBenchLoad(State, B, true);
}
BENCHMARK(BM_ProjectLoadCold)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the same load with every cache switched off (each clip unpacks the blank document,
// every video is probed and decoded for each of its clips, every photo decoded for its size).
// "cached_speedup" is its time over the warm cached load's, timed in the same run.
void BM_ProjectLoadUncached(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  auto Once = [&B] {
    TStoryboardModel Board;
    TProjectSplicer L;
    L.StoryBoard = &Board;
    L.LoadProject(B.File, nullptr);
    return LastProjectLoadTimes().Total;
  };
  SetProjectLoadCachesEnabled(true);
  Once();
  const double Cached = Once();
  SetProjectLoadCachesEnabled(false);
  ProjectModelBenchLoad(State, B, true);
  SetProjectLoadCachesEnabled(true);
  const double Uncached = LastProjectLoadTimes().Total;
  State.counters["cached_speedup"] = Cached > 0 ? Uncached / Cached : 0;
}
BENCHMARK(BM_ProjectLoadUncached)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
