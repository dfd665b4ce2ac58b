// The "Файлы" page's media browser with a thousand files (400 pictures, 300 short videos with sound,
// 300 sounds), each under a name of its own, in the real window offscreen. Reports, beside references
// timed in the same run:
//   "StallMs"   the longest gap of a 1 ms timer on the user-interface thread from InitImageEnFiles
//               until every item is final (target at most 50), with "StallCpuMs", that thread's
//               processor time within the gap (the rest is the scheduler on a busy machine), and
//               "CpuGapMs", the most processor time of any gap;
//   "xPlain"    the time until every thumbnail is made over the same decodes run back to back on one
//               plain thread (target within 1.2), with "UiCpuMs", the user-interface thread's
//               processor time until then (storing the results and picking the next items);
//   "xBareList" InitImageEnFiles with a sort by name over appending the same items to a bare grid and
//               sorting their names (target within 1.5).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <thread>

#include "BenchBoxCloser.h"
#include "BenchMedia.h"
#include "BenchStallMeter.h"
#include "Dialogs/FrameProjectFiles/FrameProjectFiles.h"
#include "program/window/Main.h"
#include "engine/project/SplicerClass.h"
#include "controls/ImageEnMView.h"
#include "foundation/NaturalSort.h"
#include "foundation/Consts.h"
#include "platform/media/FFDecoder.h"

namespace {

QStringList MediaBrowserBenchFiles() {
  static QStringList Files;
  if (!Files.isEmpty()) return Files;
  const QString Video = MakeBenchVideoWithTone(QStringLiteral("browser-320x240.mp4"), QStringLiteral("320x240"));
  const QString Photo = MakeBenchFile(QStringLiteral("browser-photo.jpg"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=1280x720", "-frames:v", "1"});
  const QString Sound = MakeBenchFile(QStringLiteral("browser-sound.m4a"),
                                      {"-f", "lavfi", "-i", "sine=f=440:d=2", "-c:a", "aac"});
  if (Video.isEmpty() || Photo.isEmpty() || Sound.isEmpty()) return Files;
  QStringList All;
  for (int i = 0; i < 1000; ++i) {
    const QString& Source = i < 400 ? Photo : i < 700 ? Video : Sound;
    const QString Copy = BenchFileCopy(Source, i);
    if (Copy.isEmpty()) return Files;
    All << Copy;
  }
  Files = All;
  return Files;
}

// Whether every item of the grid is final (state 1 or 4). A final state stays while the list does,
// so each look goes on from the first item the last one found not final: the wait costs the
// user-interface thread next to nothing, however often its meter wakes it.
class TAllFinal {
public:
  bool operator()(const TImageEnMView& Grid) {
    while (FFrom < Grid.ImageCount())
      if (const int32_t State = Grid.ImageTag(FFrom) / 10; State == 1 || State == 4)
        ++FFrom;
      else
        return false;
    return true;
  }

private:
  int32_t FFrom = 0;
};

}  // namespace

void BM_MediaBrowser1000(benchmark::State& State) {
  const QStringList Files = MediaBrowserBenchFiles();
  if (Files.size() != 1000) return State.SkipWithError("no fixtures");
  TBenchBoxCloser Closer;
  double AllMs = 0, PlainMs = 0, InitMs = 0, BareMs = 0, StallMs = 0, StallCpuMs = 0, CpuGapMs = 0, UiCpuMs = 0;
  for (auto _ : State) {
    auto W = std::make_unique<TMainForm>();
    W->resize(1200, 800);
    W->show();
    W->ButtonImportFilesClick();
    QCoreApplication::processEvents();
    TFrameProjectFiles* Frame = W->ProjectFilesFrame();
    if (!Frame) return State.SkipWithError("no browser");
    Frame->fTypeSortFiles = tsfName;
    Frame->fSortingDirection = sdAscending;
    W->Editor->ProjectFiles() = Files;

    // Every thumbnail made by the browser's worker, the user-interface thread watched by a 1 ms timer.
    QElapsedTimer Whole;
    Whole.start();
    TBenchStallMeter Stalls;
    const double UiCpuAtStart = BenchThreadCpuMs();
    Frame->InitImageEnFiles();
    TAllFinal AllFinal;
    // Waits for each event (the meter's ticks come every millisecond). The overload with a time
    // limit never waits: it would spin this thread for the whole run, taking processor time from
    // the worker on a busy machine.
    while (!AllFinal(*Frame->ImageEnFiles)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    AllMs += double(Whole.nsecsElapsed()) / 1e6;
    UiCpuMs += BenchThreadCpuMs() - UiCpuAtStart;
    Stalls.Stop();
    if (Stalls.LongestMs() > StallMs) {
      StallMs = Stalls.LongestMs();
      StallCpuMs = Stalls.LongestCpuMs();
    }
    CpuGapMs = std::max(CpuGapMs, Stalls.MostCpuMs());

    // The list alone: rebuilt from nothing and sorted by name.
    if (Frame->ThreadPreview) Frame->ThreadPreview->StopLoad();
    Frame->ClearImageEnFiles();
    QElapsedTimer Init;
    Init.start();
    Frame->InitImageEnFiles();
    InitMs += double(Init.nsecsElapsed()) / 1e6;
    if (Frame->ThreadPreview) Frame->ThreadPreview->StopLoad();

    // The reference list: the same items appended to a bare grid, their names sorted.
    {
      TImageEnMView Bare;
      TBitmap32 Stub;
      Stub.SetSize(140, 104);
      QElapsedTimer B;
      B.start();
      Bare.LockPaint();
      for (const QString& F : Files) {
        const int32_t i = Bare.AppendImage();
        Bare.SetImage(i, Stub);
        Bare.SetImageTopText(i, F);
        Bare.SetImageBottomText(i, QFileInfo(F).fileName());
      }
      QStringList Names;
      for (int32_t i = 0; i < Bare.ImageCount(); ++i) Names << Bare.ImageBottomText(i);
      std::sort(Names.begin(), Names.end(),
                [](const QString& A, const QString& Z) { return NaturalCompareText(A, Z, sdAscending) < 0; });
      Bare.UnlockPaint();
      benchmark::DoNotOptimize(Names.size());
      BareMs += double(B.nsecsElapsed()) / 1e6;
    }
    W.reset();

    // The reference decodes: every item's thumbnail made back to back on one plain thread.
    TBitmap32 Placeholder;
    Placeholder.SetSize(140, 104);
    QElapsedTimer P;
    P.start();
    std::thread Plain([&] {
      TFFDecoder FrameDecoder, ProbeDecoder;
      for (const QString& F : Files) {
        TPreviewJob Job;
        Job.FileName = F;
        Job.Kind = TFrameProjectFiles::KindOfFile(F);
        benchmark::DoNotOptimize(TThreadPreview::Load(Job, FrameDecoder, ProbeDecoder, Placeholder, nullptr).Success);
      }
    });
    Plain.join();
    PlainMs += double(P.nsecsElapsed()) / 1e6;
  }
  State.counters["StallMs"] = StallMs;
  State.counters["StallCpuMs"] = StallCpuMs;
  State.counters["CpuGapMs"] = CpuGapMs;
  State.counters["xPlain"] = PlainMs > 0 ? AllMs / PlainMs : 0;
  State.counters["xBareList"] = BareMs > 0 ? InitMs / BareMs : 0;
  State.counters["AllMs"] = AllMs / double(State.iterations());
  State.counters["InitMs"] = InitMs / double(State.iterations());
  State.counters["UiCpuMs"] = UiCpuMs / double(State.iterations());
}
BENCHMARK(BM_MediaBrowser1000)->Unit(benchmark::kMillisecond)->Iterations(1);
