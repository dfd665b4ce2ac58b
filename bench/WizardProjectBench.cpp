// The slideshow wizard with 200 photos (1920 x 1080 and 4000 x 3000 JPEGs, every fourth upright only
// by its EXIF turn) and the style "Простые": the time from "ГОТОВО" until every clip shows its
// storyboard picture and the preview its first frame, and the longest stall of the user-interface
// thread, beside the main window's add-media queue adding the same 200 files, timed the same way in
// the same run (goals: at most 1.0 x the queue, no stall over 50 ms). Also adding the 200 on the
// wizard's files page: the time to the last thumbnail and its longest stall (goal 50 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <memory>

#include "BenchBoxCloser.h"
#include "BenchMedia.h"
#include "BenchStallMeter.h"
#include "Dialogs/DlgWizardProject/DlgWizardProject.h"
#include "controls/ImageEnMView.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "platform/widgets/ExtCtrls.h"
#include "program/window/Main.h"
#include "support/TestSupport.h"

namespace {

// The 200 photos, each under a name of its own.
QStringList WizardBenchPhotos() {
  static QStringList Files;
  if (!Files.isEmpty()) return Files;
  const QString Small = MakeBenchFile(QStringLiteral("wizard-1920x1080.jpg"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=1920x1080", "-frames:v", "1"});
  const QString Large = MakeBenchFile(QStringLiteral("wizard-4000x3000.jpg"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=4000x3000", "-frames:v", "1"});
  if (Small.isEmpty() || Large.isEmpty()) return Files;
  // Stored lying down with the EXIF turn that stands it up.
  const QString Turned = Small.left(Small.size() - 4) + QStringLiteral("-exif.jpg");
  if (!QFile::exists(Turned) && !WriteTestFile(Turned, JpegWithOrientation(ReadTestFile(Small), 6))) return Files;
  QStringList All;
  for (int i = 0; i < 200; ++i) {
    const QString Copy = BenchFileCopy(i % 4 == 3 ? Turned : i % 2 == 0 ? Small : Large, i);
    if (Copy.isEmpty()) return Files;
    All << Copy;
  }
  Files = All;
  return Files;
}

bool EveryClipHasItsPicture(TMainForm& W) {
  TFrameList& Frames = W.TimeLineEx->FrameList();
  for (int32_t i = 0; i < Frames.Count(); ++i)
    if (Frames.GetFrame(i)->Bitmap32->Empty()) return false;
  return true;
}

// The project's pictures are all there and the preview holds its first clip.
bool ProjectShown(TMainForm& W, int32_t Clips) {
  return W.Editor->Count() == Clips && NewFilesQueue.empty() && (!W.TimerAddNewFiles || !W.TimerAddNewFiles->Enabled()) &&
         ThumbnailQueueCount() == 0 && !ThumbnailThreadBusy() && EveryClipHasItsPicture(W) &&
         (!W.TimerLoadVideo || !W.TimerLoadVideo->Enabled()) && W.FFPlayers && !W.FFPlayers->Seeking(true) &&
         W.FFPlayers->FilePlayIndex() >= 0;
}

struct TRunFigures {
  double Seconds = 0;
  double LongestStallMs = 0;
  double LongestStallCpuMs = 0;
  bool Whole = true;
};

// Start begins the work; the run lasts until Done holds.
void TimeRun(const std::function<void()>& Start, const std::function<bool()>& Done, TRunFigures& F) {
  auto Stalls = std::make_unique<TBenchStallMeter>();
  QElapsedTimer Run;
  Run.start();
  Start();
  while (!Done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  F.Seconds += Run.nsecsElapsed() / 1e9;
  Stalls->Stop();
  F.LongestStallMs = std::max(F.LongestStallMs, Stalls->LongestMs());
  F.LongestStallCpuMs = std::max(F.LongestStallCpuMs, Stalls->LongestCpuMs());
}

std::unique_ptr<TMainForm> NewBenchWindow() {
  auto W = std::make_unique<TMainForm>();
  W->resize(1200, 800);
  W->show();
  QCoreApplication::processEvents();
  // The one-time hint over the first clips was seen: it would wait for a click.
  if (W->TimerCuttingHint) W->TimerCuttingHint->Tag = 1;
  return W;
}

}  // namespace

void BM_WizardProjectGenerate200(benchmark::State& State) {
  const QStringList Files = WizardBenchPhotos();
  if (Files.size() != 200) return State.SkipWithError("no fixtures");
  TBenchBoxCloser Closer;
  TRunFigures Queue, Wizard;
  for (auto _ : State) {
    State.PauseTiming();
    // The reference: the main window's add-media queue.
    {
      auto W = NewBenchWindow();
      TimeRun([&] { W->AddFiles(Files); }, [&] { return ProjectShown(*W, 200); }, Queue);
      Queue.Whole = Queue.Whole && W->Editor->Count() == 200;
      W->FormClose();
    }
    // The closed window stopped the storyboard's renderer as the program's end does; the next
    // window starts it again.
    ProgramClosing = false;
    auto W = NewBenchWindow();
    std::unique_ptr<TMainForm::IProjectWizard> Made = TMainForm::WizardFactory.Make(TMainForm::wkSlideshow);
    auto* F = Made ? qobject_cast<TFormWizardProject*>(Made->Window()) : nullptr;
    if (!F) return State.SkipWithError("no wizard");
    // The files as the files page holds them once their thumbnails are made.
    for (const QString& File : Files) {
      F->BrowserFiles->AppendImage(File);
      TWizardFileItem& Item = F->FileItems[size_t(AddWizardFileItem(F->FileItems))];
      Item.FileName = File;
      Item.Duration = 7000;
    }
    F->ButtonTransitionClick(F->ButtonSimpleTransition);
    State.ResumeTiming();
    TimeRun([&] { Made->GenerateProject(*W); }, [&] { return ProjectShown(*W, 200); }, Wizard);
    State.PauseTiming();
    Wizard.Whole = Wizard.Whole && W->Editor->Count() == 200;
    Made.reset();
    W->Editor->Modified = false;
    W->FormClose();
    W.reset();
    ProgramClosing = false;
    State.ResumeTiming();
  }
  if (!Queue.Whole || !Wizard.Whole) return State.SkipWithError("not every photo became a clip");
  const double N = double(State.iterations());
  State.counters["to_shown_s"] = Wizard.Seconds / N;
  State.counters["queue_to_shown_s"] = Queue.Seconds / N;
  State.counters["ratio_to_queue"] = Queue.Seconds > 0 ? Wizard.Seconds / Queue.Seconds : 0;
  State.counters["ratio_goal"] = 1.0;
  State.counters["longest_stall_ms"] = Wizard.LongestStallMs;
  State.counters["stall_cpu_ms"] = Wizard.LongestStallCpuMs;
  State.counters["queue_longest_stall_ms"] = Queue.LongestStallMs;
  State.counters["stall_goal_ms"] = 50;
}
BENCHMARK(BM_WizardProjectGenerate200)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WizardFilesPage200(benchmark::State& State) {
  const QStringList Files = WizardBenchPhotos();
  if (Files.size() != 200) return State.SkipWithError("no fixtures");
  TBenchBoxCloser Closer;
  TRunFigures Page;
  for (auto _ : State) {
    State.PauseTiming();
    auto W = NewBenchWindow();
    std::unique_ptr<TMainForm::IProjectWizard> Made = TMainForm::WizardFactory.Make(TMainForm::wkSlideshow);
    auto* F = Made ? qobject_cast<TFormWizardProject*>(Made->Window()) : nullptr;
    if (!F) return State.SkipWithError("no wizard");
    F->show();
    QCoreApplication::processEvents();
    State.ResumeTiming();
    TimeRun([&] { F->AddFiles(Files, false); },
            [&] {
              if (F->BrowserFiles->ImageCount() != 200) return false;
              for (int32_t i = 0; i < 200; ++i)
                if (!F->BrowserFiles->HasThumbnail(i)) return false;
              return true;
            },
            Page);
    State.PauseTiming();
    Page.Whole = Page.Whole && F->FileItems.size() == 200;
    F->hide();
    Made.reset();
    W->FormClose();
    W.reset();
    ProgramClosing = false;
    State.ResumeTiming();
  }
  if (!Page.Whole) return State.SkipWithError("not every photo came in");
  const double N = double(State.iterations());
  State.counters["to_last_thumbnail_s"] = Page.Seconds / N;
  State.counters["longest_stall_ms"] = Page.LongestStallMs;
  State.counters["stall_cpu_ms"] = Page.LongestStallCpuMs;
  State.counters["stall_goal_ms"] = 50;
}
BENCHMARK(BM_WizardFilesPage200)->Unit(benchmark::kMillisecond)->Iterations(1);
