// What the main window adds to a project load when it opens the generator's 1,000-clip project
// (stopping the players, clearing the views, rebuilding the timeline and the canvas), against the
// project object's own load timed in the same run; and a change of the project's ratio. The
// window's thumbnail renderer finishes its queue outside the timed steps.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "BenchBoxCloser.h"
#include "program/window/Main.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "plx/PlxObject.h"
#include "support/ProjectGenerator.h"

namespace {

// The generator's 1,000-clip project, its overlay and video-layer tracks too, saved once.
struct TMainProjectBench {
  QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/tessaromedia-bench-main-XXXXXX")};
  QString File;
  bool Ok = false;
};

TMainProjectBench& MainProjectBenchData() {
  static TMainProjectBench B;
  static bool Made = false;
  if (Made) return B;
  Made = true;
  InitPlxEngine();  // the class registry that reads the titles' and the canvas's layer documents
  const TProjectShape Shape = TProjectShape::Benchmark();
  const TGeneratedMedia Media = GenerateProjectMedia(B.Dir.path() + QStringLiteral("/media/"), Shape);
  if (!Media.Ok) return B;
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  GenerateProject(P, Media, Shape);
  B.File = B.Dir.path() + QStringLiteral("/bench.prjnsp");
  P.SaveProject(B.File, false, true);
  B.Ok = QFile::exists(B.File);
  return B;
}

// A shown window for one benchmark, closed (its threads ended) when the benchmark ends, so that no
// window outlives the benchmark that made it, nor the application.
struct TBenchWindow {
  TMainForm Main;
  TBenchWindow() {
    Main.resize(1200, 800);
    Main.show();
  }
  ~TBenchWindow() { Main.FormClose(); }
};

// Drops what the last command queued for the window's thumbnail renderer (the renderer's own work
// is timed elsewhere) and waits for the picture it is on, so that it does not run beside the next
// timed step.
void SettleThumbnails() {
  ThumbnailQueueClear();
  while (ThumbnailThreadBusy()) QThread::msleep(2);
  QCoreApplication::processEvents();
}

}  // namespace

void BM_MainProjectOpen(benchmark::State& State) {
  TMainProjectBench& B = MainProjectBenchData();
  TBenchBoxCloser Closer;
  if (!B.Ok) return State.SkipWithError("no fixtures");
  TBenchWindow Window;
  TMainForm& Main = Window.Main;
  double OpenSeconds = 0, LoadSeconds = 0;
  // After every open the window holds what the project object loads, and that is every clip.
  bool Whole = true;
  for (auto _ : State) {
    QElapsedTimer T;
    T.start();
    Main.ProjectOpen(B.File);
    OpenSeconds += T.nsecsElapsed() / 1e9;
    State.PauseTiming();
    SettleThumbnails();
    {
      TStoryboardModel Board;
      TProjectSplicer L;
      L.StoryBoard = &Board;
      QElapsedTimer R;
      R.start();
      L.LoadProject(B.File, nullptr);
      LoadSeconds += R.nsecsElapsed() / 1e9;
      Whole = Whole && L.Count() == TProjectShape::Benchmark().Clips && Main.Editor->Count() == L.Count() &&
              Main.TimeLine->LayerLayers().Count() == Board.LayerLayers().Count() &&
              Main.TimeLine->LayerVideoLayers().Count() == Board.LayerVideoLayers().Count();
    }
    SettleThumbnails();
    State.ResumeTiming();
  }
  // An open that failed or dropped tracks would time only part of the work.
  if (!Whole) return State.SkipWithError("the window did not open the whole project");
  const double N = double(State.iterations());
  State.counters["open_s"] = OpenSeconds / N;
  State.counters["load_reference_s"] = LoadSeconds / N;
  State.counters["added_s"] = (OpenSeconds - LoadSeconds) / N;
  State.counters["ratio_to_load"] = LoadSeconds > 0 ? OpenSeconds / LoadSeconds : 0;
}
BENCHMARK(BM_MainProjectOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MainRatioChange(benchmark::State& State) {
  TMainProjectBench& B = MainProjectBenchData();
  TBenchBoxCloser Closer;
  if (!B.Ok) return State.SkipWithError("no fixtures");
  TBenchWindow Window;
  TMainForm& Main = Window.Main;
  Main.ProjectOpen(B.File);
  SettleThumbnails();
  bool Square = false;
  for (auto _ : State) {
    Square = !Square;
    Main.CheckRatioMenuItem(Square ? rmi1x1 : rmi16x9);
    Main.MI_RatioClick();
    State.PauseTiming();
    SettleThumbnails();
    State.ResumeTiming();
  }
  State.counters["clips"] = Main.Editor->Count();
  // The clips' previews that the commands left to do between events, done at once.
  QElapsedTimer T;
  T.start();
  Main.FlushMiniPreviews();
  State.counters["previews_after_s"] = T.nsecsElapsed() / 1e9;
}
BENCHMARK(BM_MainRatioChange)->Unit(benchmark::kMillisecond)->Iterations(4);
