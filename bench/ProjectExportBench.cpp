// The project export's copy of a few hundred MB of media (warm page cache): its chunked copy into
// temporary siblings renamed into place, against QFile::copy of the same files, timed in the same
// run. Reports both rates in MB/s and their ratio (target: at least 0.9).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "program/export/ProjectExportCopy.h"

namespace {

struct TExportBenchData {
  QTemporaryDir Dir;
  TTaggedFileList Media;
  int64_t Bytes = 0;
  bool Ok = false;
};

TExportBenchData& ExportBenchData() {
  static TExportBenchData D = [] {
    TExportBenchData B;
    if (!B.Dir.isValid()) return B;
    // Twelve files of 32 MB of varied bytes, one of each kind's names.
    QByteArray Block(1 << 20, '\0');
    for (int i = 0; i < Block.size(); ++i) Block[i] = char((i * 2654435761u) >> 24);
    for (int f = 0; f < 12; ++f) {
      const QString Name = B.Dir.path() + QStringLiteral("/src/clip%1.mp4").arg(f);
      QDir().mkpath(B.Dir.path() + QStringLiteral("/src"));
      QFile F(Name);
      if (!F.open(QIODevice::WriteOnly)) return B;
      for (int m = 0; m < 32; ++m) {
        Block[0] = char(m + f);
        F.write(Block);
      }
      F.close();
      B.Media.push_back({Name, f % 3 == 0 ? FileTagAudio : FileTagVideo});
      B.Bytes += int64_t(32) << 20;
    }
    B.Ok = true;
    return B;
  }();
  return D;
}

void BM_ProjectExportCopy(benchmark::State& State) {
  TExportBenchData& B = ExportBenchData();
  if (!B.Ok) return State.SkipWithError("no fixtures");
  double Export = 0, Reference = 0;
  int64_t Runs = 0;
  for (auto _ : State) {
    State.PauseTiming();
    const QString Out = B.Dir.path() + QStringLiteral("/out%1/").arg(Runs);
    const QString Ref = B.Dir.path() + QStringLiteral("/ref%1/").arg(Runs);
    QDir().mkpath(Ref);
    const auto Plan = PlanProjectExport(B.Media, {}, MakeExportFolders(Out));
    State.ResumeTiming();
    QElapsedTimer T;
    T.start();
    TProjectExportCopy Copy(Plan, nullptr, nullptr);
    Copy.Start();
    Copy.Wait();
    Export += T.nsecsElapsed() / 1e9;
    State.PauseTiming();
    T.restart();
    for (const TTaggedFile& F : B.Media) QFile::copy(F.FileName, Ref + QFileInfo(F.FileName).fileName());
    Reference += T.nsecsElapsed() / 1e9;
    QDir(Out).removeRecursively();
    QDir(Ref).removeRecursively();
    ++Runs;
    State.ResumeTiming();
  }
  const double MB = double(B.Bytes) / (1 << 20);
  const double ExportRate = Export > 0 ? MB * double(Runs) / Export : 0;
  const double ReferenceRate = Reference > 0 ? MB * double(Runs) / Reference : 0;
  State.counters["export_MBps"] = ExportRate;
  State.counters["qfile_copy_MBps"] = ReferenceRate;
  State.counters["export_over_qfile"] = ReferenceRate > 0 ? ExportRate / ReferenceRate : 0;
}
BENCHMARK(BM_ProjectExportCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
