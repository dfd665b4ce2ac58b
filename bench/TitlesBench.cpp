// The titles page's cost. (1) The window made and exposed with the shipped title templates, their
// catalogues and browsers, beside the same window over a program folder without them, in the same
// run: "ratio_to_empty" (aim: 1.2 at most) and "added_ms" (aim: under 100). (2) Five templates
// dropped on the storyboard through the titles browser: the user-interface thread's longest stall,
// beside the add queue's run of the same five: "drop_stall_ms" (aim: 50 at most) and
// "ratio_to_queue" (aim: 1.2 at most).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QWindow>
#include <memory>

#include "BenchBoxCloser.h"
#include "BenchStallMeter.h"
#include "program/window/Main.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "platform/widgets/ExtCtrls.h"
#include <QListWidget>
#include "foundation/Consts.h"
#include "program/routines/LibMainFormFiles.h"

namespace {

// Points AppPath at the program's own folder (the shipped content) while it lives.
struct TShippedAppPath {
  QString Saved = AppPath;
  TShippedAppPath() { AppPath = QCoreApplication::applicationDirPath() + QLatin1Char('/'); }
  ~TShippedAppPath() { AppPath = Saved; }
};

// A program folder of links to the real one's entries, without the title templates and their
// catalogues.
QString ProgramFolderWithoutTitles(const QString& Real) {
  const QString Mirror = QDir::tempPath() + QStringLiteral("/tm-titles-bench-empty/");
  QDir(Mirror).removeRecursively();
  QDir().mkpath(Mirror);
  for (const QFileInfo& E : QDir(Real).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    if (E.fileName() != QLatin1String("Templates") && E.fileName() != QLatin1String("Data")) {
      QFile::link(E.absoluteFilePath(), Mirror + E.fileName());
      continue;
    }
    QDir().mkpath(Mirror + E.fileName());
    for (const QFileInfo& F : QDir(E.absoluteFilePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
      if (F.fileName() != QLatin1String("TITLES") && F.fileName() != QLatin1String("TitleImageCtg") &&
          F.fileName() != QLatin1String("NewTitles.dat"))
        QFile::link(F.absoluteFilePath(), Mirror + E.fileName() + QLatin1Char('/') + F.fileName());
  }
  return Mirror;
}

double ExposedWindowMs() {
  QElapsedTimer T;
  T.start();
  auto W = std::make_unique<TMainForm>();
  W->resize(1200, 800);
  W->show();
  while (!W->windowHandle() || !W->windowHandle()->isExposed()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents();
  const double Ms = double(T.nsecsElapsed()) / 1e6;
  W->FormClose();
  W.reset();
  ProgramClosing = false;
  return Ms;
}

void BM_TitlesWindowCreation(benchmark::State& State) {
  const TShippedAppPath Shipped_;
  const QString Saved = AppPath;
  const QString Empty = ProgramFolderWithoutTitles(Saved);
  TBenchBoxCloser Closer;
  double Shipped = 0, Without = 0;
  for (auto _ : State) {
    AppPath = Empty;
    Without += ExposedWindowMs();
    AppPath = Saved;
    Shipped += ExposedWindowMs();
  }
  AppPath = Saved;
  const double N = double(State.iterations());
  State.counters["shipped_ms"] = Shipped / N;
  State.counters["without_ms"] = Without / N;
  State.counters["ratio_to_empty"] = Without > 0 ? Shipped / Without : 0;
  State.counters["added_ms"] = (Shipped - Without) / N;
}
BENCHMARK(BM_TitlesWindowCreation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TitlesDropFive(benchmark::State& State) {
  const TShippedAppPath Shipped;
  TBenchBoxCloser Closer;
  double DropStall = 0, QueueStall = 0;
  for (auto _ : State) {
    auto W = std::make_unique<TMainForm>();
    W->resize(1200, 800);
    W->show();
    W->ShowDlgAfterTitles = false;
    QCoreApplication::processEvents();
    W->ButtonTitlesClick();
    W->ListBoxTitleCtg->setCurrentRow(0);
    W->ListBoxTitleCtgClick();
    if (W->ImageEnTitles->ImageCount() < 5) return State.SkipWithError("fewer than five shipped templates");
    for (int32_t i = 0; i < 5; ++i) W->ImageEnTitles->SelectImage(i, true);
    {
      TBenchStallMeter Meter;
      W->AddNewFile(true, 0, W->ImageEnTitles);
      QCoreApplication::processEvents();
      Meter.Stop();
      DropStall = std::max(DropStall, Meter.LongestMs());
    }
    if (W->TimeLineEx->FrameList().Count() != 5) return State.SkipWithError("the drop gave no five clips");
    {
      TBenchStallMeter Meter;
      W->AddFiles({});
      W->TimerAddNewFiles->SetEnabled(false);
      for (int32_t i = 0; i < 5; ++i) W->EnqueueNewFile(2, i, W->TitleQueueName(W->ImageEnTitles, i));
      W->TimerAddNewFiles->SetEnabled(true);
      while (!NewFilesQueue.empty() || W->TimerAddNewFiles->Tag != 0 || W->TimerAddNewFiles->Enabled())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      Meter.Stop();
      QueueStall = std::max(QueueStall, Meter.LongestMs());
    }
    W->FormClose();
    W.reset();
    ProgramClosing = false;
  }
  State.counters["drop_stall_ms"] = DropStall;
  State.counters["queue_stall_ms"] = QueueStall;
  State.counters["ratio_to_queue"] = QueueStall > 0 ? DropStall / QueueStall : 0;
  State.counters["stall_target_ms"] = 50;
}
BENCHMARK(BM_TitlesDropFive)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
