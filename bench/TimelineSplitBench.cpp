// A clip split at the cursor in the main window on the generator's 1,000-clip project, and the
// undo that follows it: CPU time of the user-interface thread, beside one whole-project snapshot
// (the one every such edit takes) timed in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <ctime>

#include "BenchProject.h"
#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "plx/PlxObject.h"

namespace {

double ThreadCpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) / 1e9;
}

}  // namespace

void BM_TimelineClipSplit(benchmark::State& State) {
  TProjectModelBench& B = ProjectModelBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  InitPlxEngine();
  // A benchmark has no user: any message box is closed.
  QTimer Closer;
  Closer.setInterval(50);
  QObject::connect(&Closer, &QTimer::timeout, [] {
    if (auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      if (D->inherits("TMessageForm")) D->reject();
  });
  Closer.start();
  auto Main = std::make_unique<TMainForm>();
  Main->resize(1200, 800);
  Main->show();
  Main->ProjectOpen(B.File);
  TTimeLineEx& TL = *Main->TimeLineEx;
  const int32_t Clips = TL.FrameList().Count();
  if (Clips != TProjectShape::Benchmark().Clips) return State.SkipWithError("the window did not open the project");
  TL.SetLaneLinks(true, true, true, true);
  const int32_t Index = Clips / 2;  // a video clip: each block of twenty begins with videos
  const int64_t Pos = TL.FrameList().GetFrame(Index)->DataPointer->time_offset_us / 1000 + 500;
  double Split = 0, Undo = 0, Snapshot = 0;
  bool EverySplit = true;
  for (auto _ : State) {
    TL.SelectFrame(Index, false, false);
    TL.SetTimePosition(Pos);
    Main->SetProgressBarPosition(Pos);
    double T = ThreadCpuSeconds();
    Main->SpeedButtonToolsDivideClick();
    Split += ThreadCpuSeconds() - T;
    EverySplit = EverySplit && TL.FrameList().Count() == Clips + 1;
    T = ThreadCpuSeconds();
    Main->HistoryManager->Undo();
    Undo += ThreadCpuSeconds() - T;
    EverySplit = EverySplit && TL.FrameList().Count() == Clips;
    T = ThreadCpuSeconds();
    Main->HistoryManager->AddRecord(thssrtStandard);
    Snapshot += ThreadCpuSeconds() - T;
    Main->HistoryManager->DelLastRecord();
  }
  Main->FormClose();
  Main.reset();
  if (!EverySplit) return State.SkipWithError("a split or its undo did not happen");
  const double N = double(State.iterations());
  State.counters["split_cpu_s"] = Split / N;
  State.counters["undo_cpu_s"] = Undo / N;
  State.counters["snapshot_cpu_s"] = Snapshot / N;
  State.counters["split_to_snapshot"] = Snapshot > 0 ? Split / Snapshot : 0;
  State.counters["undo_to_snapshot"] = Snapshot > 0 ? Undo / Snapshot : 0;
}
BENCHMARK(BM_TimelineClipSplit)->Unit(benchmark::kMillisecond)->Iterations(3);
