// The undo history on the generated project of 1,000 clips (BenchProject.h), in ms of processor
// time: AddRecord of each kind; the first Undo after a one-clip edit with the edit's own AddRecord
// (what an edit and its undo cost together); a second Undo; a Redo. Also the memory that 50 whole
// snapshots with one clip changed between them hold ("MB", each embedded record they share counted
// once; "sharedMB" those records alone). The aim for an undo step, the snapshot AddRecord adds
// included, is 16 ms of processor time ("targetMs" beside the undo figures).
#include <benchmark/benchmark.h>

#include "BenchProject.h"
#include "Units/project/ActionsHistorySplicer.h"
#include "Units/project/ProjectHost.h"

namespace {


struct THistoryBench {
  TModelOnlyHost Host;
  THistorySPManager H;
  TProjectModelBench* B = nullptr;
  int32_t Step = 0;

  // One Standard edit of one clip: its brightness.
  void EditOneClip() {
    H.AddRecord(thssrtStandard);
    H.Lock();
    TVideoItem* V = B->P->FrameItem(Step % 1000);
    V->UpdateVideo.Brightness = (V->UpdateVideo.Brightness + 7) % 100;
    ++Step;
    H.Unlock();
  }
};

THistoryBench* HistoryBenchData() {
  static THistoryBench D;
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return nullptr;
  if (!D.B) {
    D.B = &B;
    D.H.SetSPContainer(B.P.get());
    D.H.SetOwnerForm(&D.Host);
  }
  return &D;
}

void BM_HistoryAddRecord(benchmark::State& State) {
  THistoryBench* D = HistoryBenchData();
  if (!D) return State.SkipWithError("no fixtures");
  const auto Kind = THistorySPRecordType(State.range(0));
  D->H.Clear();
  D->H.AddRecord(Kind);  // the kind the next record takes
  for (auto _ : State) D->H.AddRecord(Kind);
  D->H.Clear();
}
BENCHMARK(BM_HistoryAddRecord)
    ->ArgName("kind")
    ->Arg(thssrtStandard)
    ->Arg(hssrtOnlyTracks)
    ->Arg(hssrtOnlyLayers)
    ->Arg(hssrtOnlyFrameTrack)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_HistoryEditAndFirstUndo(benchmark::State& State) {
  THistoryBench* D = HistoryBenchData();
  if (!D) return State.SkipWithError("no fixtures");
  D->H.Clear();
  for (auto _ : State) {
    D->EditOneClip();
    D->H.Undo();
  }
  State.counters["targetMs"] = 16;
  D->H.Clear();
}
BENCHMARK(BM_HistoryEditAndFirstUndo)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HistorySecondUndo(benchmark::State& State) {
  THistoryBench* D = HistoryBenchData();
  if (!D) return State.SkipWithError("no fixtures");
  D->H.Clear();
  for (auto _ : State) {
    State.PauseTiming();
    D->EditOneClip();
    D->EditOneClip();
    D->H.Undo();
    State.ResumeTiming();
    D->H.Undo();
  }
  State.counters["targetMs"] = 16;
  D->H.Clear();
}
BENCHMARK(BM_HistorySecondUndo)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HistoryRedo(benchmark::State& State) {
  THistoryBench* D = HistoryBenchData();
  if (!D) return State.SkipWithError("no fixtures");
  D->H.Clear();
  for (auto _ : State) {
    State.PauseTiming();
    D->EditOneClip();
    D->H.Undo();
    State.ResumeTiming();
    D->H.Redo();
  }
  State.counters["targetMs"] = 16;
  D->H.Clear();
}
BENCHMARK(BM_HistoryRedo)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HistoryFiftySnapshots(benchmark::State& State) {
  THistoryBench* D = HistoryBenchData();
  if (!D) return State.SkipWithError("no fixtures");
  for (auto _ : State) {
    D->H.Clear();
    for (int i = 0; i < HistoryMaxRecords; ++i) D->EditOneClip();
  }
  State.counters["MB"] = double(D->H.MemoryBytes()) / (1024.0 * 1024.0);
  State.counters["sharedMB"] = double(D->H.RecordStore().Bytes()) / (1024.0 * 1024.0);
  D->H.Clear();
}
BENCHMARK(BM_HistoryFiftySnapshots)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

namespace {

// A whole snapshot of the 1,000-clip project put back together from its store into the memory of
// the previous one, as a restore does ("MB": the container).
void BM_HistorySnapshotRebuild(benchmark::State& State) {
  THistoryBench* D = HistoryBenchData();
  if (!D) return State.SkipWithError("no fixtures");
  QByteArray Container;
  SaveSnapshotProject(Container, D->B->P.get());
  THistoryRecordStore Store;
  const THistoryPackedSnapshot Packed(Container, Store);
  if (Packed.Bytes() != Container) return State.SkipWithError("rebuilt snapshot differs");
  QByteArray Buffer;
  for (auto _ : State) {
    Packed.BytesInto(Buffer);
    benchmark::DoNotOptimize(Buffer.data());
  }
  State.counters["MB"] = double(Container.size()) / (1024.0 * 1024.0);
  State.counters["capacityMB"] = double(Container.capacity()) / (1024.0 * 1024.0);
  State.counters["records"] = double(Packed.SharedCount());
}
BENCHMARK(BM_HistorySnapshotRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
