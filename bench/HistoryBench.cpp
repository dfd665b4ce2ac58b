// The undo history on the generated project of 1,000 clips (BenchProject.h), in ms of processor
// time: AddRecord of each kind; the first Undo after a one-clip edit with the edit's own AddRecord
// (what an edit and its undo cost together); a second Undo; a Redo. Also the memory that 50 whole
// snapshots with one clip changed between them hold ("MB", each embedded record they share counted
// once; "sharedMB" those records alone). The aim for an undo step, the snapshot AddRecord adds
// included, is 16 ms of processor time ("targetMs" beside the undo figures). And the autosave's
// part on the window's thread against the whole project file written there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "BenchProject.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SplicerClass.h"
#include "platform/base/Registry.h"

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

// The 20-second autosave at 1,000 clips after a one-clip edit, in real time: the part the window's
// thread keeps (the project's state taken; the copy's thread writes it out) against a reference
// timed in the same rounds, the whole project file written into memory on the window's thread as
// the copy was before ("refMs", "ratio" = the part / the reference). The first copy after an open
// writes every clip's element: "firstMs" (untimed in the rounds). With the clips prepared as the
// idle window prepares them once the project is modified (6 ms slices, the longest
// "prepareSliceMs"), a first copy after an open and a one-clip edit takes "preparedFirstMs".
void BM_AutosaveWindowThread(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  TRegistry::SetFileName(B.Dir.path() + QStringLiteral("/reg.conf"));
  TProjectSplicer& P = *B.P;
  using TClock = std::chrono::steady_clock;
  auto Ms = [](TClock::time_point From) { return std::chrono::duration<double, std::milli>(TClock::now() - From).count(); };
  P.WaitBackupWritten();
  P.Modified = true;
  TClock::time_point T = TClock::now();
  P.SaveProjectBkpLater();
  const double First = Ms(T);
  P.WaitBackupWritten();
  double Part = 0, Reference = 0;
  int64_t Rounds = 0;
  for (auto _ : State) {
    TVideoItem* V = P.FrameItem(int32_t(Rounds * 37 % std::max(1, P.Count())));
    V->UpdateVideo.Brightness = (V->UpdateVideo.Brightness + 7) % 100;
    V->MarkEdited();
    P.Modified = true;
    T = TClock::now();
    benchmark::DoNotOptimize(P.ProjectFileBytes(true));
    Reference += Ms(T);
    T = TClock::now();
    P.SaveProjectBkpLater();
    const double Took = Ms(T);
    P.WaitBackupWritten();
    State.SetIterationTime(Took / 1000);
    Part += Took;
    ++Rounds;
  }
  P.Modified = false;
  if (Rounds == 0) return;
  State.counters["refMs"] = Reference / double(Rounds);
  State.counters["ratio"] = Reference > 0 ? Part / Reference : 0;
  State.counters["firstMs"] = First;
  State.counters["targetMs"] = 5;
  TStoryboardModel Board;
  TProjectSplicer Opened;
  Opened.StoryBoard = &Board;
  Opened.LoadProject(B.File, nullptr);
  Opened.Modified = true;
  double Slice = 0;
  for (int32_t Left = 1; Left > 0;) {
    T = TClock::now();
    Left = Opened.PrepareBackupClips(6);
    Slice = std::max(Slice, Ms(T));
  }
  if (TVideoItem* V = Opened.FrameItem(0)) {
    V->UpdateVideo.Brightness = (V->UpdateVideo.Brightness + 7) % 100;
    V->MarkEdited();
  }
  T = TClock::now();
  Opened.SaveProjectBkpLater();
  State.counters["preparedFirstMs"] = Ms(T);
  State.counters["prepareSliceMs"] = Slice;
  Opened.WaitBackupWritten();
  Opened.Modified = false;
}
BENCHMARK(BM_AutosaveWindowThread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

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

namespace {

// The commands a user repeats most, as the main window's edit paths make them (one record, the
// trust the command declares, the lock, the change, the unlock), on a project loaded from the
// benchmark's file and cut to Clips clips. Each step: the command, its undo, its redo (timed
// apart), then an untimed undo so that the project stays the same size.
struct TCommandBench {
  TStoryboardModel Board;
  TProjectSplicer P;
  TModelOnlyHost Host;
  THistorySPManager H;

  TCommandBench(const QString& File, int32_t Clips) {
    P.StoryBoard = &Board;
    P.LoadProject(File, nullptr);
    for (int32_t i = Board.FrameList().Count() - 1; i >= Clips; --i) P.Delete(i);
    H.SetSPContainer(&P);
    H.SetOwnerForm(&Host);
    H.Clear();
    // What the window does while it is idle after an open.
    const auto T0 = std::chrono::steady_clock::now();
    H.PrepareClipRecords(1e9);
    PrepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  }
  int32_t Count() { return Board.FrameList().Count(); }
  double PrepareMs = 0;

  // Linked: the overlay tracks after the clip follow a trim, as they do with the overlay lane
  // linked to the clips.
  void Command(int32_t Kind, int32_t I, bool Linked = false) {
    H.AddRecord(thssrtStandard);
    H.TrustClipMarks();
    H.Lock();
    TFrame* F = Board.FrameList().GetFrame(I);
    TVideoItem* V = F->DataPointer;
    if (Linked && Kind == 0) {
      int64_t End = 0;
      for (int32_t k = 0; k <= I; ++k) End += Board.FrameList().GetFrame(k)->CutRight() - Board.FrameList().GetFrame(k)->CutLeft();
      const int64_t Shift = std::max(F->CutLeft() + 100, F->CutRight() - 40) - F->CutRight();
      for (int32_t k = 0; k < Board.LayerLayers().Count(); ++k)
        if (TLayerTrack* L = Board.LayerLayers().GetLayer(k); L->CutBegin >= End) {
          L->CutBegin += Shift;
          L->CutEnd += Shift;
        }
    }
    switch (Kind) {
      case 0: {  // a trim of the right edge
        const int32_t Cut = std::max(F->CutLeft() + 100, F->CutRight() - 40);
        F->SetCutRight(Cut);
        F->SetDuration(Cut - F->CutLeft());
        if (V->TypeItem == tiVideo)
          static_cast<TVideoItemFile*>(V)->CutEnd = Cut;
        else
          V->Duration = Cut - F->CutLeft();
        break;
      }
      case 1:  // a move five places on
        Board.FrameList().MoveFrame(I, std::min(I + 5, Count() - 1));
        P.UpdateFromTimeLine();
        break;
      case 2: {  // a split in the middle
        P.DoubleItem(I, false);
        V->MarkEdited();
        const int32_t Half = F->CutLeft() + (F->CutRight() - F->CutLeft()) / 2;
        TFrame* G = Board.FrameList().GetFrame(I + 1);
        F->SetCutRight(Half);
        F->SetDuration(Half - F->CutLeft());
        if (G) {
          G->SetCutLeft(Half);
          G->SetDuration(G->CutRight() - Half);
        }
        break;
      }
      case 3:  // a delete
        P.Delete(I);
        break;
      default:  // a transition's length and kind
        F->SetEffectDuration(F->Duration() / 4);
        F->SetEffectIndex((F->EffectIndex() + 1) % 8);
        V->Transition.Index = F->EffectIndex();
        break;
    }
    H.Unlock();
  }
};

double Percentile95(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V[std::min(V.size() - 1, size_t(std::ceil(0.95 * double(V.size()))) - 1)];
}

struct TCommandTimes {
  double Record = 0, Undo = 0, Redo = 0;  // p95, ms
};

TCommandTimes TimeCommand(TCommandBench& C, int32_t Kind, int32_t Steps, bool Linked = false) {
  using Clock = std::chrono::steady_clock;
  const auto Ms = [](Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); };
  std::vector<double> Records, Undos, Redos;
  // One step first: the present state at the first undo after an open.
  C.Command(Kind, 10, Linked);
  C.H.Undo();
  for (int32_t s = 0; s < Steps; ++s) {
    const int32_t I = 10 + (s * 37) % std::max(1, C.Count() - 20);
    C.Command(Kind, I, Linked);
    Records.push_back(C.H.LastRecordMs());
    auto T0 = Clock::now();
    C.H.Undo();
    Undos.push_back(Ms(Clock::now() - T0));
    T0 = Clock::now();
    C.H.Redo();
    Redos.push_back(Ms(Clock::now() - T0));
    C.H.Undo();
  }
  return {Percentile95(Records), Percentile95(Undos), Percentile95(Redos)};
}

// The p95 figures of Times, the reference's undo and redo under their names, and "ratio": the
// undo over the reference's.
void SetCommandCounters(benchmark::State& State, const TCommandTimes& Times, const TCommandTimes& Reference,
                        const char* ReferenceUndo, const char* ReferenceRedo) {
  State.counters["record_ms"] = Times.Record;
  State.counters["undo_ms"] = Times.Undo;
  State.counters["redo_ms"] = Times.Redo;
  State.counters[ReferenceUndo] = Reference.Undo;
  State.counters[ReferenceRedo] = Reference.Redo;
  State.counters["ratio"] = Reference.Undo > 0 ? Times.Undo / Reference.Undo : 0;
}

// Undo and redo of one command at 1,000 clips against the same at 100 clips, p95 of 30 steps in ms
// (the aim: 16 for an undo or redo, 5 for the edit's record, the history's own AddRecord; "ratio" the undo at 1,000 clips over
// the undo at 100, aim 1.2). "whole_undo_ms": the same undo with every record kept whole, as the
// history kept them before records were kept by parts (p95 of 5 steps).
void BM_HistoryCommand(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  const auto Kind = int32_t(State.range(0));
  TCommandTimes Large, Small, Whole;
  for (auto _ : State) {
    State.PauseTiming();
    {
      TCommandBench C(B.File, 100);
      Small = TimeCommand(C, Kind, 30);
    }
    {
      TCommandBench C(B.File, 1000);
      C.H.SetIncremental(false);
      Whole = TimeCommand(C, Kind, 5);
    }
    TCommandBench C(B.File, 1000);
    State.ResumeTiming();
    Large = TimeCommand(C, Kind, 30);
    State.counters["prepare_ms"] = C.PrepareMs;
  }
  SetCommandCounters(State, Large, Small, "undo_100_ms", "redo_100_ms");
  State.counters["redo_ratio"] = Small.Redo > 0 ? Large.Redo / Small.Redo : 0;
  State.counters["whole_undo_ms"] = Whole.Undo;
  State.counters["whole_record_ms"] = Whole.Record;
}
BENCHMARK(BM_HistoryCommand)
    ->ArgName("trim0_move1_split2_delete3_transition4")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The record of an edit at 1,000 clips after a change of the project's head alone (the layer
// parameters text, which the window writes again after every undo) against the record after a
// one-clip trim, whose head is the one written before: ms each, mean of the rounds ("ratio": the
// changed head over the kept one). A changed head is written afresh; a kept one only keyed.
void BM_HistoryRecordHeadChanged(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  TCommandBench C(B.File, 1000);
  C.P.PlxParamsLayers = QString(20000, QLatin1Char('a'));
  C.Command(0, 10);
  double Changed = 0, Kept = 0;
  int64_t Rounds = 0;
  for (auto _ : State) {
    C.P.PlxParamsLayers.replace(0, 12, QString::number(Rounds).rightJustified(12, QLatin1Char('0')));
    C.Command(0, 10 + int32_t(Rounds * 37 % 900));
    Changed += C.H.LastRecordMs();
    C.Command(0, 20 + int32_t(Rounds * 37 % 900));
    Kept += C.H.LastRecordMs();
    ++Rounds;
  }
  if (Rounds == 0) return;
  State.counters["changed_ms"] = Changed / double(Rounds);
  State.counters["kept_ms"] = Kept / double(Rounds);
  State.counters["ratio"] = Kept > 0 ? Changed / Kept : 0;
}
BENCHMARK(BM_HistoryRecordHeadChanged)->Unit(benchmark::kMillisecond)->Iterations(30);

// A one-clip trim at 1,000 clips whose linked overlay tracks after the clip move with it (the
// project's 200 overlay tracks on a linked lane) against the same trim with the lane unlinked, p95
// of 30 steps in ms: the undo of a linked trim reads the moved lane back, so it costs what the
// lanes hold rather than what the clips hold.
void BM_HistoryLinkedTrim(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  TCommandTimes Linked, Unlinked;
  for (auto _ : State) {
    State.PauseTiming();
    {
      TCommandBench C(B.File, 1000);
      Unlinked = TimeCommand(C, 0, 30);
    }
    TCommandBench C(B.File, 1000);
    State.ResumeTiming();
    Linked = TimeCommand(C, 0, 30, true);
  }
  SetCommandCounters(State, Linked, Unlinked, "unlinked_undo_ms", "unlinked_redo_ms");
}
BENCHMARK(BM_HistoryLinkedTrim)->Unit(benchmark::kMillisecond)->Iterations(1);

// The memory of a history of 50 one-clip trims at 1,000 clips against one whole snapshot of the
// project, both with their pictures shared once ("ratio": the history over the snapshot; the aim is
// 1.2). The trims run twice as often as the history keeps records.
void BM_HistoryFiftyTrims(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  TCommandBench C(B.File, 1000);
  for (auto _ : State)
    for (int32_t s = 0; s < 2 * HistoryMaxRecords; ++s) C.Command(0, 10 + (s * 17) % (C.Count() - 20));
  THistoryRecordStore Store;
  THistorySPRecord Whole;
  Whole.FillFromSplicer(&C.P, &C.Host, &Store);
  const double One = double(Whole.OwnBytes() + Store.Bytes());
  State.counters["MB"] = double(C.H.MemoryBytes()) / (1024.0 * 1024.0);
  State.counters["wholeMB"] = One / (1024.0 * 1024.0);
  State.counters["ratio"] = One > 0 ? double(C.H.MemoryBytes()) / One : 0;
}
BENCHMARK(BM_HistoryFiftyTrims)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
