// Whole-project renders against the ffmpeg tool's hand-written graph of the same composition (see
// RenderProjects.h): libx264 with libx264-default.ffpreset's settings at 4 Mbit/s, yuv420p, AAC at
// 192 kbit/s 48 kHz on both sides; on two cores and on all of the process's cores (the tool with
// -threads and -filter_complex_threads at the same count); median of 3 after a warm-up. Reported:
// wall time of each side and their ratio, our audio stage's share, the share of frames handed to the
// encoder as decoded, our peak memory growth, frames and duration of both outputs (probed), and the
// longest of 20 aborts at random frames.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <memory>
#include <random>

#include "BenchMedia.h"
#include "RenderProjects.h"
#include "Units/project/SplicerClass.h"
#include "Units/project/StoryboardModel.h"
#include "Units/render/MainUnit.h"
#include "app/Startup.h"
#include "foundation/Utils.h"
#include "support/MediaFixtures.h"
#include "support/PeakMemory.h"

namespace {

class TBenchRenderForm : public TfrmMain {
public:
  TBenchRenderForm(TProjectSplicer* P) : TfrmMain(P, nullptr) {
    ShowMessage = [this](const QString& Text, uint32_t) { Message = Text; };
  }
  ~TBenchRenderForm() override { Shutdown(); }
  QString Message;
};

void RenderBenchStart() {
  static const bool Started = [] {
    InitFoundation();
    return true;
  }();
  (void)Started;
}

TRenderJobRequest RenderBenchRequest(const QString& Out) {
  TRenderJobRequest R;
  InitOldOutputOptions(R.VideoOO);
  R.VideoOO.FrameSize = QStringLiteral("1280x720");
  R.VideoOO.VideoCodec = QStringLiteral("libx264");
  R.VideoOO.VideoPreset = QStringLiteral("LibAV2/libx264-default.ffpreset");
  R.VideoOO.VideoBitrate = 4000000;
  R.VideoOO.FrameRate = QStringLiteral("25");
  R.VideoOO.AudioCodec = GetBestAacEncoder();
  R.VideoOO.AudioBitrate = 192000;
  R.VideoOO.AudioChannels = 2;
  R.VideoOO.AudioSampleRate = 48000;
  R.VideoOO.FileExt = QStringLiteral("mp4");
  R.EndFileName = Out;
  return R;
}

struct TOurRun {
  double Seconds = 0;
  double AudioSeconds = 0;  // until the video stage began
  double PassShare = 0;     // of the frames the encoder took, those handed on as decoded
  bool Ok = false;
  QString Error;
};

// AbortAfterFrames >= 0: the job is stopped once the encoder took that many frames; Seconds is then
// how long the stop took.
TOurRun RenderBenchOurs(const TRenderBenchProject& Prj, const QStringList& Media, const QString& Out,
                        int64_t AbortAfterFrames = -1) {
  RenderBenchStart();
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  Prj.Build(P, Media);
  TBenchRenderForm F(&P);
  TOurRun R;
  const Clock::time_point Start = Clock::now();
  const TRenderJobResult J = BuildProjectRenderJob(F, RenderBenchRequest(Out));
  if (J.Status != TRenderJobStart::rjsStarted) {
    R.Error = J.Message;
    return R;
  }
  while (F.Verdict() == TRenderVerdict::rvRunning) {
    if (R.AudioSeconds == 0 && F.FFEncoderMain->Working()) R.AudioSeconds = Seconds(Clock::now() - Start);
    if (AbortAfterFrames >= 0 && F.FMainFrames >= AbortAfterFrames) {
      const Clock::time_point Stop = Clock::now();
      F.ButtonStopClick();
      R.Seconds = Seconds(Clock::now() - Stop);
      R.Ok = !QFileInfo::exists(Out);
      return R;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  R.Seconds = Seconds(Clock::now() - Start);
  R.PassShare = F.FMainFrames > 0 ? double(F.FPassedFrames) / double(F.FMainFrames) : 0;
  R.Ok = F.Verdict() == TRenderVerdict::rvSuccess;
  R.Error = F.MSG_Convert_Exception;
  return R;
}

double RenderBenchTool(const TRenderBenchProject& Prj, const QStringList& Media, const QString& Out, int Threads) {
  QStringList Args = {"-nostdin", "-v", "error", "-y"};
  if (Threads > 0) Args << "-filter_complex_threads" << QString::number(Threads);
  Args << Prj.ToolGraph(Media);
  Args << "-c:v" << "libx264" << "-preset" << "medium" << "-profile:v" << "high" << "-b:v" << "4M" << "-pix_fmt"
       << "yuv420p";
  if (Threads > 0) Args << "-threads" << QString::number(Threads);
  Args << "-c:a" << "aac" << "-b:a" << "192k" << "-ar" << "48000" << Out;
  const Clock::time_point Start = Clock::now();
  QProcess Tool;
  Tool.start(QStringLiteral("ffmpeg"), Args);
  Tool.waitForFinished(3600000);
  return Tool.exitCode() == 0 ? Seconds(Clock::now() - Start) : -1;
}

int RenderBenchFrames(const QString& File) {
  const QJsonArray Streams = ProbeMediaHere(File).value(QStringLiteral("streams")).toArray();
  for (const QJsonValue S : Streams)
    if (S.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
      return S.toObject().value(QStringLiteral("nb_frames")).toString().toInt();
  return -1;
}

void RenderProjectsBench(benchmark::State& State) {
  const TRenderBenchProject& Prj = RenderBenchProjects().at(size_t(State.range(1)));
  const QStringList Media = Prj.Media();
  if (Media.isEmpty()) {
    State.SkipWithError("the ffmpeg tool made no media");
    return;
  }
  std::unique_ptr<TTwoCores> Cores;
  if (State.range(0) == 2) Cores = std::make_unique<TTwoCores>();
  const int Threads = State.range(0) == 2 ? 2 : GetProcessorCount();
  const QString Folder = QFileInfo(Media[0]).path() + QStringLiteral("/rp-out/");
  QDir().mkpath(Folder);
  const QString Ours = Folder + Prj.Name + QStringLiteral("-ours.mp4");
  const QString Tool = Folder + Prj.Name + QStringLiteral("-tool.mp4");
  for (auto _ : State) {
    RenderBenchOurs(Prj, Media, Ours);
    RenderBenchTool(Prj, Media, Tool, Threads);
    std::vector<double> O, T, Audio, Pass;
    int64_t Peak = 0;
    bool Ok = true;
    for (int i = 0; i < 3; ++i) {
      TOurRun R;
      Peak = std::max(Peak, PeakMemoryGrowth([&] { R = RenderBenchOurs(Prj, Media, Ours); }));
      Ok = Ok && R.Ok;
      O.push_back(R.Seconds);
      Audio.push_back(R.Seconds > 0 ? R.AudioSeconds / R.Seconds : 0);
      Pass.push_back(R.PassShare);
      T.push_back(RenderBenchTool(Prj, Media, Tool, Threads));
    }
    if (!Ok) State.SkipWithError("our render failed");
    // Aborts at random frames: every one returns, and leaves no file at the target.
    std::mt19937 Random(72);
    double LongestAbort = 0;
    bool AbortsClean = true;
    for (int i = 0; i < 20; ++i) {
      const QString Target = Folder + QStringLiteral("abort.mp4");
      QFile::remove(Target);
      const TOurRun R = RenderBenchOurs(Prj, Media, Target,
                                        std::uniform_int_distribution<int64_t>(0, int64_t(Prj.Seconds * 25) - 1)(Random));
      LongestAbort = std::max(LongestAbort, R.Seconds);
      AbortsClean = AbortsClean && R.Ok;
    }
    const double OM = Percentile(O, 0.5), TM = Percentile(T, 0.5);
    State.SetIterationTime(OM);
    State.counters["ours_s"] = OM;
    State.counters["tool_s"] = TM;
    State.counters["ratio_to_tool"] = TM > 0 ? OM / TM : 0;
    State.counters["audio_share"] = Percentile(Audio, 0.5);
    State.counters["pass_through_share"] = Percentile(Pass, 0.5);
    State.counters["ours_peak_MB"] = double(Peak) / 1e6;
    State.counters["ours_frames"] = RenderBenchFrames(Ours);
    State.counters["tool_frames"] = RenderBenchFrames(Tool);
    State.counters["longest_abort_ms"] = LongestAbort * 1000;
    State.counters["aborts_clean"] = AbortsClean ? 1 : 0;
  }
}

}  // namespace

// Arguments: cores (2, or 0 for all of the process's cores), the project's index.
BENCHMARK(RenderProjectsBench)
    ->Args({2, 0})
    ->Args({0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
