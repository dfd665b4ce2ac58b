// The cutting tool's encode against the ffmpeg tool, on a 2-minute 1920 x 1080 25 fps H.264 source
// (a key frame every 50 frames) with AAC sound, made at bench time, cut into four fragments (two of
// them overlapping). Each side runs in a child process (ours: this program started again on the
// driver benchmark, which runs the render form's cutting job as the export dialog starts it), on two
// pinned cores and on all of the process's cores; TM_CUTTING_BENCH_RUNS (default 1) sets the runs of
// each side (medians). As in ExportBench, our wall time is the job's inside the child, the tool's that
// of its processes.
//
// Lossless: our copy in the source's format (two fragments at a time) against `ffmpeg -ss B -i SRC
// -t L -c copy -sn` for the same fragments, two at a time; goal ours <= 1.2 x the tool; "bit_exact"
// tells whether every pair's packets are the same, their times too (-f framemd5 of both streams).
// Re-encode: our encode at a format preset's settings (libx264 with the preset file, its bit rate,
// AAC) against the tool with the same preset file, bit rate and AAC (ToolVideoEncoderArgs), the same
// parallelism; goal ours <= 1.0 x the tool; the SSIM of each pair is printed.
//
// TM_CUTTING_BENCH_SHORT=1 runs the same on a 12 s 320 x 180 source with fragments a tenth as long:
// a check that every step of the benchmark works, whose figures say nothing.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "BenchMedia.h"
#include "engine/render/RenderCodecs.h"
#include "engine/render/RenderCutting.h"
#include "engine/render/RenderDialog.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderModes.h"
#include "export/ExportToolArgs.h"
#include "foundation/Consts.h"
#include "foundation/MessageDialog.h"
#include "foundation/Utils.h"
#include "program/app/Startup.h"

namespace cutting_bench {

// The short check's run (the child sees it as the parent does).
bool ShortRun() { return qEnvironmentVariableIntValue("TM_CUTTING_BENCH_SHORT") == 1; }

// The four fragments (milliseconds): one, one overlapping it, two more; a tenth of them in the short
// check.
std::vector<std::pair<int64_t, int64_t>> Fragments() {
  std::vector<std::pair<int64_t, int64_t>> F{{10000, 40000}, {35000, 60000}, {70000, 95000}, {100000, 120000}};
  if (ShortRun())
    for (auto& [B, E] : F) B /= 10, E /= 10;
  return F;
}

TPoint SourceSize() { return ShortRun() ? TPoint(320, 180) : TPoint(1920, 1080); }

QString CuttingSource() {
  const TPoint Size = SourceSize();
  const QString Seconds = ShortRun() ? QStringLiteral("12") : QStringLiteral("120");
  return MakeBenchFile(ShortRun() ? QStringLiteral("cutting-12s.mp4") : QStringLiteral("cutting-2min.mp4"),
                       {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=%1x%2:r=25:d=").arg(Size.X).arg(Size.Y) + Seconds,
                        "-f", "lavfi", "-i", "sine=f=440:d=" + Seconds, "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                        "yuv420p", "-g", "50", "-keyint_min", "50", "-sc_threshold", "0", "-c:a", "aac", "-shortest"});
}

// The re-encode of a format preset: H.264 with the default x264 preset file at 8 Mbit/s, AAC.
TOldOutputOptions PresetOptions() {
  TOldOutputOptions O;
  InitOldOutputOptions(O);
  O.FileExt = QStringLiteral(".mp4");
  O.VideoCodec = QStringLiteral("libx264");
  O.VideoPreset = QStringLiteral("libx264-default.ffpreset");
  O.FrameSize = QStringLiteral("%1x%2").arg(SourceSize().X).arg(SourceSize().Y);
  O.FrameRate = QStringLiteral("25");
  O.VideoBitrate = 8000000;
  O.AudioCodec = QStringLiteral("aac");
  O.AudioBitrate = 192000;
  O.AudioSampleRate = 48000;
  O.AudioChannels = 2;
  return O;
}

// A dialog that only waits for the job's end.
class TBenchDialog : public IRenderDialog {
public:
  int32_t GaugePrepareFiles() const override { return 0; }
  void SetGaugePrepareFiles(int32_t) override {}
  int32_t GaugeAudio() const override { return 0; }
  void SetGaugeAudio(int32_t) override {}
  int32_t GaugeVideo() const override { return 0; }
  void SetGaugeVideo(int32_t) override {}
  void EndConvert(TfrmMain* Sender) override {
    Ended = true;
    Verdict = Sender->Verdict();
  }
  bool HasPreview() const override { return false; }
  void SetPreview(const TBitmap32&) override {}
  void EnableTimerClose() override {}
  int32_t PauseTag() const override { return 0; }
  void CloseWithoutQuery() override {}
  bool Ended = false;
  TRenderVerdict Verdict = TRenderVerdict::rvNone;
};

// ---- Our side, in the child ----

QJsonObject CutAsTheTool(bool Copy, const QString& Source, const QString& Out) {
  InitFoundation();
  QJsonObject R;
  SetCuttingVideoOpen(true);
  SetCuttingSourceFormat(Copy);
  TBenchDialog D;
  TfrmMain F;
  F.Dialog = &D;
  QStringList Messages;
  F.ShowMessage = [&Messages](const QString& Text, uint32_t) { Messages << Text; };
  F.AskMessage = [](const QString&, uint32_t) { return IDYES; };
  TCuttingJobRequest J;
  J.VideoOO = PresetOptions();
  J.FrameRate = QStringLiteral("25");
  J.EndFileName = Out;
  J.Source.FileName = Source;
  J.Source.Size = SourceSize();
  J.Cuts = Fragments();
  const double Cpu0 = ProcessCpuSeconds();
  QElapsedTimer Clock;
  Clock.start();
  BuildCuttingRenderJob(F, J);
  while (!D.Ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  R["wall"] = double(Clock.nsecsElapsed()) / 1e9;
  R["cpu"] = ProcessCpuSeconds() - Cpu0;
  R["peak"] = double(ProcessPeakResident());
  R["ok"] = D.Verdict == TRenderVerdict::rvSuccess;
  R["error"] = Messages.join(QStringLiteral(" / ")) + F.MSG_Convert_Exception;
  R["preset"] = ResolveRenderPreset(PresetOptions().VideoPreset);
  R["vbitrate"] = PresetOptions().VideoBitrate;
  R["abitrate"] = PresetOptions().AudioBitrate;
  R["arate"] = PresetOptions().AudioSampleRate;
  R["achannels"] = PresetOptions().AudioChannels;
  SetCuttingSourceFormat(false);
  SetCuttingVideoOpen(false);
  return R;
}

// Runs only when the parent names a job: "copy|source|output" or "encode|source|output".
void CuttingBenchDriver(benchmark::State& State) {
  const QStringList Job = QString::fromLocal8Bit(qgetenv("TM_CUTTING_BENCH_DRIVER")).split(QLatin1Char('|'));
  for (auto _ : State) {
    if (Job.size() != 3) {
      State.SkipWithError("started by CuttingBench only");
      return;
    }
    const QJsonObject R = CutAsTheTool(Job[0] == QLatin1String("copy"), Job[1], Job[2]);
    printf("CUTTING_BENCH %s\n", QJsonDocument(R).toJson(QJsonDocument::Compact).constData());
    fflush(stdout);
  }
}

// ---- The parent ----

struct TSide {
  double Wall = 0, Cpu = 0;
  bool Ok = false;
  QString Error;
  QJsonObject Used;
};

TSide RunOurs(bool Copy, const QString& Source, const QString& Out) {
  TSide S;
  QProcess P;
  QProcessEnvironment E = QProcessEnvironment::systemEnvironment();
  E.insert(QStringLiteral("TM_CUTTING_BENCH_DRIVER"),
           QString(Copy ? "copy" : "encode") + QLatin1Char('|') + Source + QLatin1Char('|') + Out);
  E.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  P.setProcessEnvironment(E);
  P.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^CuttingBenchDriver")});
  P.waitForFinished(3600000);
  const QString Text = QString::fromLocal8Bit(P.readAllStandardOutput());
  const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("CUTTING_BENCH (\\{.*\\})")).match(Text);
  if (!M.hasMatch()) {
    S.Error = QString::fromLocal8Bit(P.readAllStandardError()).right(600);
    return S;
  }
  S.Used = QJsonDocument::fromJson(M.captured(1).toUtf8()).object();
  S.Ok = S.Used["ok"].toBool();
  S.Error = S.Used["error"].toString();
  S.Wall = S.Used["wall"].toDouble();
  S.Cpu = S.Used["cpu"].toDouble();
  return S;
}

// The ffmpeg tool on every fragment, two processes at a time; wall time of the whole and their CPU.
TSide RunTool(const std::vector<QStringList>& Jobs) {
  TSide S;
  S.Ok = true;
  QElapsedTimer Clock;
  Clock.start();
  for (size_t i = 0; i < Jobs.size(); i += 2) {
    std::vector<std::unique_ptr<QProcess>> Running;
    for (size_t k = i; k < std::min(Jobs.size(), i + 2); ++k) {
      auto P = std::make_unique<QProcess>();
      P->start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-hide_banner", "-nostats", "-benchmark", "-y"} + Jobs[k]);
      Running.push_back(std::move(P));
    }
    for (auto& P : Running) {
      P->waitForFinished(3600000);
      const QString Err = QString::fromLocal8Bit(P->readAllStandardError());
      if (P->exitCode() != 0) {
        S.Ok = false;
        S.Error = Err.right(600);
      }
      const QRegularExpressionMatch T = QRegularExpression(QStringLiteral("bench: utime=([0-9.]+)s stime=([0-9.]+)s")).match(Err);
      if (T.hasMatch()) S.Cpu += T.captured(1).toDouble() + T.captured(2).toDouble();
    }
  }
  S.Wall = double(Clock.nsecsElapsed()) / 1e9;
  return S;
}

QString Seconds(int64_t Ms) { return QString::number(Ms / 1000.0, 'f', 3); }

// The packets of both streams as ffmpeg's framemd5 prints them: stream, times, size and hash.
QStringList PacketHashesOf(const QString& File) {
  QProcess P;
  P.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", File, "-map", "0:v:0", "-map", "0:a:0", "-c", "copy", "-f",
                                     "framemd5", "-"});
  P.waitForFinished(600000);
  QStringList H;
  for (const QByteArray& Line : P.readAllStandardOutput().split('\n'))
    if (!Line.isEmpty() && !Line.startsWith('#')) H << QString::fromLatin1(Line);
  return H;
}

// The SSIM of two videos (the "All" figure of ffmpeg's ssim filter), -1 when it cannot be read.
double SsimOf(const QString& A, const QString& B) {
  QProcess P;
  P.start(QStringLiteral("ffmpeg"), {"-nostdin", "-hide_banner", "-i", A, "-i", B, "-lavfi", "[0:v][1:v]ssim", "-f", "null", "-"});
  P.waitForFinished(600000);
  const QRegularExpressionMatch M =
      QRegularExpression(QStringLiteral("All:([0-9.]+)")).match(QString::fromLocal8Bit(P.readAllStandardError()));
  return M.hasMatch() ? M.captured(1).toDouble() : -1;
}

double Median(std::vector<TSide>& V, double TSide::*Field) {
  std::vector<double> X;
  for (const TSide& S : V) X.push_back(S.*Field);
  return X.empty() ? 0 : Percentile(X, 0.5);
}

// Arguments: 1 copy, 0 re-encode; cores (2, or 0 for all of the process's cores).
void CuttingBench(benchmark::State& State) {
  const bool Copy = State.range(0) == 1;
  const QString Source = CuttingSource();
  if (Source.isEmpty()) {
    State.SkipWithError("the ffmpeg tool made no source");
    return;
  }
  const char* RunsText = getenv("TM_CUTTING_BENCH_RUNS");
  const int Runs = RunsText && atoi(RunsText) > 0 ? atoi(RunsText) : 1;
  std::unique_ptr<TTwoCores> Cores;
  if (State.range(1) == 2) Cores = std::make_unique<TTwoCores>();
  const QString Folder = QFileInfo(Source).path() + QStringLiteral("/cutting-out/");
  QDir(Folder).removeRecursively();
  QDir().mkpath(Folder);
  const QString Ours = Folder + QStringLiteral("ours.mp4");
  for (auto _ : State) {
    const auto Cuts = Fragments();
    std::vector<TSide> O, T;
    for (int r = 0; r < Runs; ++r) {
      O.push_back(RunOurs(Copy, Source, Ours));
      if (!O.back().Ok) {
        State.SkipWithError(("our cut failed: " + O.back().Error).toStdString().c_str());
        return;
      }
      std::vector<QStringList> Jobs;
      for (size_t i = 0; i < Cuts.size(); ++i) {
        QStringList A{"-ss", Seconds(Cuts[i].first), "-i", Source, "-t",
                      Seconds(Cuts[i].second - Cuts[i].first)};
        if (Copy)
          A << "-c" << "copy" << "-sn";
        else
          A << ToolVideoEncoderArgs(O.back().Used, 0) << ToolAudioEncoderArgs(O.back().Used);
        A << Folder + QStringLiteral("tool 0%1.mp4").arg(i + 1);
        Jobs.push_back(A);
      }
      T.push_back(RunTool(Jobs));
      if (!T.back().Ok) {
        State.SkipWithError(("the tool failed: " + T.back().Error).toStdString().c_str());
        return;
      }
    }
    const double OW = Median(O, &TSide::Wall), TW = Median(T, &TSide::Wall);
    const double Goal = Copy ? 1.2 : 1.0;
    State.SetIterationTime(OW);
    State.counters["ours_s"] = OW;
    State.counters["ours_cpu_s"] = Median(O, &TSide::Cpu);
    State.counters["tool_s"] = TW;
    State.counters["tool_cpu_s"] = Median(T, &TSide::Cpu);
    State.counters["ratio_to_tool"] = TW > 0 ? OW / TW : 0;
    State.counters["goal_ratio"] = Goal;
    State.counters["meets_goal"] = TW > 0 && OW / TW <= Goal ? 1 : 0;
    bool Exact = true;
    for (size_t i = 0; i < Cuts.size(); ++i) {
      const QString A = Folder + QStringLiteral("ours 0%1.mp4").arg(i + 1), B = Folder + QStringLiteral("tool 0%1.mp4").arg(i + 1);
      if (Copy) {
        Exact = Exact && !PacketHashesOf(A).isEmpty() && PacketHashesOf(A) == PacketHashesOf(B);
      } else {
        const double Ssim = SsimOf(A, B);
        State.counters["ssim_" + std::to_string(i + 1)] = Ssim;
        printf("CUTTING_BENCH fragment %zu SSIM %.6f\n", i + 1, Ssim);
      }
    }
    if (Copy) {
      State.counters["bit_exact"] = Exact ? 1 : 0;
      printf("CUTTING_BENCH lossless bit-exact: %s\n", Exact ? "yes" : "no");
    }
    printf("CUTTING_BENCH %s on %s cores: ours %.2f s, tool %.2f s, ratio %.3f (goal <= %.1f)\n",
           Copy ? "lossless" : "re-encode", State.range(1) == 2 ? "2" : "all", OW, TW, TW > 0 ? OW / TW : 0, Goal);
    fflush(stdout);
  }
}

}  // namespace cutting_bench

using cutting_bench::CuttingBench;
using cutting_bench::CuttingBenchDriver;

// Our side of CuttingBench (does nothing when started on its own).
BENCHMARK(CuttingBenchDriver)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CuttingBench)->Args({1, 2})->Args({1, 0})->Args({0, 2})->Args({0, 0})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
