// Adding 100 dropped files (80 short videos with sound, 20 photos) through the main window's queue:
// the time until the storyboard shows the last picture, the longest stall of the user-interface
// thread and the slowest step, beside a reference timed in the same run: the same files probed and
// composed back to back on one thread. Beside it, 20 queued title templates (a 1920-wide page, two
// texts and a picture each): their longest stall, to be read beside the videos' (aim: 50 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "BenchMedia.h"
#include "BenchBoxCloser.h"
#include "BenchStallMeter.h"
#include "program/window/Main.h"
#include "engine/project/AddMediaPreparer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "foundation/Consts.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/TestSupport.h"
#include "support/TitleTemplatePack.h"

namespace {

// 80 videos of 2 s at 640 x 360 with sound and 20 photos, each under a name of its own.
QStringList AddMediaBenchFiles() {
  static QStringList Files;
  if (!Files.isEmpty()) return Files;
  const QString Video = MakeBenchVideoWithTone(QStringLiteral("addmedia-640x360.mp4"), QStringLiteral("640x360"));
  const QString Photo = MakeBenchFile(QStringLiteral("addmedia-photo.jpg"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=1920x1080", "-frames:v", "1"});
  if (Video.isEmpty() || Photo.isEmpty()) return Files;
  QStringList All;
  for (int i = 0; i < 100; ++i) {
    const bool IsVideo = i % 5 != 4;
    const QString Copy = BenchFileCopy(IsVideo ? Video : Photo, i);
    if (Copy.isEmpty()) return Files;
    All << Copy;
  }
  Files = All;
  return Files;
}

bool EveryFrameHasItsPicture(TMainForm& W) {
  TFrameList& Frames = W.TimeLineEx->FrameList();
  for (int32_t i = 0; i < Frames.Count(); ++i)
    if (Frames.GetFrame(i)->Bitmap32->Empty()) return false;
  return true;
}

// What the queue's runs of one benchmark measured.
struct TQueueRunFigures {
  double RunSeconds = 0;
  int64_t LongestStallNs = 0, SlowestStepNs = 0;
  double LongestStallCpuMs = 0;  // the window thread's own CPU time in its longest stall
  bool Whole = true;  // every run made a clip of each record
};

// Start queues the records; the run lasts until every clip shows its picture.
void TimeQueueRun(TMainForm& W, int32_t Records, const std::function<void()>& Start, TQueueRunFigures& F) {
  auto Stalls = std::make_unique<TBenchStallMeter>();
  QElapsedTimer Run;
  Run.start();
  Start();
  while (!(NewFilesQueue.empty() && W.TimerAddNewFiles->Tag == 0 && !W.TimerAddNewFiles->Enabled() &&
           ThumbnailQueueCount() == 0 && !ThumbnailThreadBusy() && EveryFrameHasItsPicture(W)))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  F.RunSeconds += Run.nsecsElapsed() / 1e9;
  Stalls->Stop();
  F.LongestStallNs = std::max(F.LongestStallNs, int64_t(Stalls->LongestMs() * 1e6));
  F.LongestStallCpuMs = std::max(F.LongestStallCpuMs, Stalls->LongestCpuMs());
  F.SlowestStepNs = std::max(F.SlowestStepNs, W.FAddStepLongestNs);
  F.Whole = F.Whole && W.Editor->Count() == Records;
}

}  // namespace

void BM_AddMediaDrop100(benchmark::State& State) {
  const QStringList Files = AddMediaBenchFiles();
  if (Files.size() != 100) return State.SkipWithError("no fixtures");
  TBenchBoxCloser Closer;
  double ReferenceSeconds = 0;
  TQueueRunFigures F;
  for (auto _ : State) {
    State.PauseTiming();
    auto W = std::make_unique<TMainForm>();
    W->resize(1200, 800);
    W->show();
    QCoreApplication::processEvents();
    // The reference: every file probed and composed on this thread, one after the other.
    QElapsedTimer R;
    R.start();
    for (const QString& File : Files) {
      TAddMediaJob Job;
      Job.Tag = File.endsWith(QLatin1String(".jpg")) ? 1 : 0;
      Job.FileName = File;
      Job.ComposeSize = W->Editor->ComposeSize();
      Job.FrameSize = TPoint(W->TimeLine->GetFrameWidth(), W->TimeLine->GetFrameHeight());
      benchmark::DoNotOptimize(TAddMediaPreparer::Prepare(Job));
    }
    ReferenceSeconds += R.nsecsElapsed() / 1e9;
    State.ResumeTiming();

    TimeQueueRun(*W, Files.size(), [&] {
      W->IsDragPhotosOrVideos = true;
      DropClipIndex = 0;
      W->AddFiles(Files);
    }, F);
    State.PauseTiming();
    W->FormClose();
    W.reset();
    State.ResumeTiming();
  }
  // A run that dropped files would time only part of the work.
  if (!F.Whole) return State.SkipWithError("not every file became a clip");
  const double N = double(State.iterations());
  State.counters["pool"] = TAddMediaPreparer::PoolSizeForProcess();
  State.counters["to_last_picture_s"] = F.RunSeconds / N;
  State.counters["reference_s"] = ReferenceSeconds / N;
  State.counters["ratio_to_reference"] = ReferenceSeconds > 0 ? F.RunSeconds / ReferenceSeconds : 0;
  State.counters["longest_stall_ms"] = F.LongestStallNs / 1e6;
  State.counters["slowest_step_ms"] = F.SlowestStepNs / 1e6;
}
BENCHMARK(BM_AddMediaDrop100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AddMediaTitles20(benchmark::State& State) {
  const QString Folder = MakeTestDir(QStringLiteral("addmedia-titles"));
  QStringList Titles;
  for (int i = 0; i < 20; ++i) {
    const QString T = PackTitleTemplate(Folder, QStringLiteral("title%1").arg(i), TTitleTemplateShape{1920, 1080, 2, true},
                                        TitleTemplateDescription(5000));
    if (T.isEmpty()) return State.SkipWithError("no title templates");
    Titles << T;
  }
  TBenchBoxCloser Closer;
  TQueueRunFigures F;
  for (auto _ : State) {
    State.PauseTiming();
    auto W = std::make_unique<TMainForm>();
    W->resize(1200, 800);
    W->show();
    QCoreApplication::processEvents();
    State.ResumeTiming();
    // The queue is made by an add of nothing; the title records follow, as the titles page queues them.
    TimeQueueRun(*W, Titles.size(), [&] {
      W->AddFiles({});
      W->TimerAddNewFiles->SetEnabled(false);
      int32_t Number = 0;
      for (const QString& T : Titles) W->EnqueueNewFile(2, ++Number, T);
      W->TimerAddNewFiles->SetEnabled(true);
    }, F);
    State.PauseTiming();
    W->FormClose();
    W.reset();
    State.ResumeTiming();
  }
  if (!F.Whole) return State.SkipWithError("not every template became a clip");
  State.counters["to_last_picture_s"] = F.RunSeconds / double(State.iterations());
  State.counters["longest_stall_ms"] = F.LongestStallNs / 1e6;
  State.counters["StallCpuMs"] = F.LongestStallCpuMs;
  State.counters["slowest_step_ms"] = F.SlowestStepNs / 1e6;
  State.counters["stall_target_ms"] = 50;
}
BENCHMARK(BM_AddMediaTitles20)->Unit(benchmark::kMillisecond)->Iterations(1);
