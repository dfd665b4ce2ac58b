// Whole-project renders against the ffmpeg tool's hand-written graph of the same composition (see
// RenderProjects.h): libx264 with libx264-default.ffpreset's settings at the shipped preset's bit
// rate, yuv420p, AAC at 192 kbit/s 48 kHz on both sides; on two cores and on all of the process's
// cores (child processes inherit the cores; the tool gets -threads and -filter_complex_threads at the
// same count); median of 3 after a warm-up. The floor is the tool's x264 alone on the tool's composed
// frames, decoded once (untimed) into a raw yuv420p file.
//
// Reported per project and core count: wall and CPU time and peak memory of each side, our audio
// stage and video stage, the share of frames handed to the encoder as decoded, the floor, the ratios
// to the tool and to the floor and the target (wall <= max(0.8 x tool, 1.05 x floor)); the longest
// of the aborts at random frames (each must leave no file at the target); untimed: frames and
// duration of both outputs (ffprobe), our sound's length against our picture's, SSIM of our picture
// to the tool's.
//
// Our timed renders run each in a fresh process of this program (as the tool's do), so that its peak
// resident memory is the render's alone, not what earlier renders of this process left behind. Our
// stage split per composed frame: decode (a source's task from one picture to the next), compose and
// convert on the decode tasks and on the composer, the waits for queue places and frames, and the
// composer's wait for the main task between two frames (the task converts and encodes beside it),
// and the task's wait for the composer's frames; the composer's waits for a source's first frame are the stalls at
// clip boundaries. For the projects with overlay layers (D, E) the time the composer spends on
// them per frame (pass, video-layer pictures, print) and, of it, the wait for the video layers'
// read-ahead.
//
// TM_RENDER_BENCH_RUNS (default 3) and TM_RENDER_BENCH_ABORTS (default 20) shorten a run;
// TM_RENDER_BENCH_KEEP names a folder that keeps both outputs.
// A project drawing photo frames is timed in the renderer's CPU mode where OpenGL is a software
// rasteriser (no render node); its OpenGL time is reported beside it.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <map>
#include <memory>
#include <random>
#include <sys/resource.h>

#include "BenchMedia.h"
#include "RenderProjects.h"
#include "engine/media/RenderOpenGL.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/render/RenderJob.h"
#include "platform/media/DVDTitleReader.h"
#include "program/app/Startup.h"
#include "foundation/Utils.h"
#include "support/MediaFixtures.h"

namespace {

class TBenchRenderForm : public TfrmMain {
public:
  TBenchRenderForm(TProjectSplicer* P) : TfrmMain(P, nullptr) {
    ShowMessage = [this](const QString& Text, uint32_t) { Message = Text; };
  }
  ~TBenchRenderForm() override { Shutdown(); }
  QString Message;
};

// The projects this benchmark runs: A, B and C, then D and E with overlay layers.
const TRenderBenchProject& RenderBenchProjectAt(size_t Index) {
  const std::vector<TRenderBenchProject>& Plain = RenderBenchProjects();
  return Index < Plain.size() ? Plain[Index] : RenderBenchOverlayProjects().at(Index - Plain.size());
}

void RenderBenchStart() {
  static const bool Started = [] {
    InitFoundation();
    return true;
  }();
  (void)Started;
}

int RenderBenchSetting(const char* Name, int Default) {
  const char* V = getenv(Name);
  return V && atoi(V) > 0 ? atoi(V) : Default;
}

TRenderJobRequest RenderBenchRequest(const TRenderBenchProject& Prj, const QString& Out) {
  TRenderJobRequest R;
  InitOldOutputOptions(R.VideoOO);
  R.VideoOO.FrameSize = QStringLiteral("%1x%2").arg(Prj.Width).arg(Prj.Height);
  R.VideoOO.VideoCodec = QStringLiteral("libx264");
  R.VideoOO.VideoPreset = QStringLiteral("LibAV2/libx264-default.ffpreset");
  R.VideoOO.VideoBitrate = int32_t(Prj.VideoBitrate);
  R.VideoOO.FrameRate = QString::number(Prj.Rate);
  R.VideoOO.AudioCodec = GetBestAacEncoder();
  R.VideoOO.AudioBitrate = 192000;
  R.VideoOO.AudioChannels = 2;
  R.VideoOO.AudioSampleRate = 48000;
  R.VideoOO.FileExt = QStringLiteral("mp4");
  R.EndFileName = Out;
  return R;
}

// Our stage figures, ms per composed frame (the stalls in ms, their count as it is).
using TStageMs = std::map<std::string, double>;

struct TRunFigures {
  TStageMs Stages;
  double Seconds = 0;
  double Cpu = 0;
  double AudioSeconds = 0;  // ours: until the video stage began
  int64_t PeakBytes = 0;    // ours: the high-water mark of the process that rendered; the tool's max RSS
  int64_t GrowthBytes = 0;  // ours: that mark less the process's high-water mark before the render
  double PassShare = 0;     // ours: of the frames the encoder took, those handed on as decoded
  bool Ok = false;
  QString Error;
};

// AbortAfterFrames >= 0: the job is stopped once the encoder took that many frames; Seconds is then
// how long the stop took, Ok that it left no file at the target.
TRunFigures RenderBenchOurs(const TRenderBenchProject& Prj, const QStringList& Media, const QString& Out,
                            bool CpuMode, int64_t AbortAfterFrames = -1) {
  RenderBenchStart();
  TRenderOpenGL::SetOpenGLForbidden(CpuMode);
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  Prj.Build(P, Media);
  TBenchRenderForm F(&P);
  TRunFigures R;
  const double Cpu0 = ProcessCpuSeconds();
  const Clock::time_point Start = Clock::now();
  const TRenderJobResult J = BuildProjectRenderJob(F, RenderBenchRequest(Prj, Out));
  if (J.Status != TRenderJobStart::rjsStarted) {
    R.Error = J.Message;
    TRenderOpenGL::SetOpenGLForbidden(false);
    return R;
  }
  // The main thread sleeps between events as the program's event loop does (a loop that only polled
  // would take a core from the render); the tick wakes it for the audio stage's end and the abort.
  QTimer Tick;
  Tick.setTimerType(Qt::PreciseTimer);
  Tick.start(1);
  while (F.Verdict() == TRenderVerdict::rvRunning) {
    if (R.AudioSeconds == 0 && F.FFEncoderMain->Working()) R.AudioSeconds = Seconds(Clock::now() - Start);
    if (AbortAfterFrames >= 0 && F.FMainFrames >= AbortAfterFrames) {
      const Clock::time_point Stop = Clock::now();
      F.ButtonStopClick();
      R.Seconds = Seconds(Clock::now() - Stop);
      R.Ok = !QFileInfo::exists(Out);
      TRenderOpenGL::SetOpenGLForbidden(false);
      return R;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  R.Seconds = Seconds(Clock::now() - Start);
  R.Cpu = ProcessCpuSeconds() - Cpu0;
  R.PassShare = F.FMainFrames > 0 ? double(F.FPassedFrames) / double(F.FMainFrames) : 0;
  const TRenderStageFigures& G = F.FStageFigures;
  const double PerFrame = 1e6 * double(std::max<int64_t>(1, F.FMainFrames));
  R.Stages = {{"decode", double(G.DecodeNs) / PerFrame},
              {"hook_compose", double(G.ComposeNs) / PerFrame},
              {"hook_convert", double(G.ConvertNs) / PerFrame},
              {"hook_wait", double(G.HookWaitNs) / PerFrame},
              {"composer_compose", double(G.ComposerComposeNs) / PerFrame},
              {"composer_convert", double(G.ComposerConvertNs) / PerFrame},
              {"composer_wait", double(G.ComposerWaitNs) / PerFrame},
              {"encode", double(G.EncodeNs) / PerFrame},
              {"boundary_stall_total", double(G.BoundaryStallNs) / 1e6},
              {"boundary_stall_max", double(G.BoundaryStallMaxNs) / 1e6},
              {"boundaries", double(G.Boundaries)},
              {"overlay", double(G.OverlayNs) / PerFrame},
              {"encoder_wait", double(F.FIA->Core()->TaskWaitNs) / PerFrame},
              {"reader_cpu", double(F.FIA->Core()->ReaderCpuNs) / PerFrame},
              {"encoder_worker_cpu", double(F.FIA->Core()->TaskCpuNs) / PerFrame},
              {"level_wait", double(G.LevelWaitNs) / PerFrame}};
  R.Ok = F.Verdict() == TRenderVerdict::rvSuccess;
  R.Error = F.MSG_Convert_Exception;
  TRenderOpenGL::SetOpenGLForbidden(false);
  return R;
}

// ---- Our render in a process of its own ----

QJsonObject RenderBenchFiguresJson(const TRunFigures& R) {
  QJsonObject O{{"seconds", R.Seconds}, {"cpu", R.Cpu},        {"audio", R.AudioSeconds},
                {"peak", double(R.PeakBytes)}, {"growth", double(R.GrowthBytes)}, {"pass", R.PassShare}, {"ok", R.Ok},
                {"error", R.Error}};
  QJsonObject S;
  for (const auto& [K, V] : R.Stages) S.insert(QString::fromStdString(K), V);
  O.insert(QStringLiteral("stages"), S);
  return O;
}

TRunFigures RenderBenchFiguresOf(const QJsonObject& O) {
  TRunFigures R;
  R.Seconds = O.value(QStringLiteral("seconds")).toDouble();
  R.Cpu = O.value(QStringLiteral("cpu")).toDouble();
  R.AudioSeconds = O.value(QStringLiteral("audio")).toDouble();
  R.PeakBytes = int64_t(O.value(QStringLiteral("peak")).toDouble());
  R.GrowthBytes = int64_t(O.value(QStringLiteral("growth")).toDouble());
  R.PassShare = O.value(QStringLiteral("pass")).toDouble();
  R.Ok = O.value(QStringLiteral("ok")).toBool();
  R.Error = O.value(QStringLiteral("error")).toString();
  const QJsonObject S = O.value(QStringLiteral("stages")).toObject();
  for (auto It = S.begin(); It != S.end(); ++It) R.Stages[It.key().toStdString()] = It.value().toDouble();
  return R;
}

constexpr const char* kRenderBenchChild = "TM_RENDER_BENCH_CHILD";

// The child's side: renders the project the environment names and writes its figures, with the
// process's resident high-water mark since it started. With "abort": N the render is stopped once
// the encoder took N frames, and the figures are those of the abort (a single abort looked at apart).
void RenderProjectsChild(benchmark::State& State) {
  const QJsonObject Job = QJsonDocument::fromJson(QByteArray(getenv(kRenderBenchChild))).object();
  const TRenderBenchProject& Prj = RenderBenchProjectAt(size_t(Job.value(QStringLiteral("project")).toInt()));
  QStringList Media;
  for (const QJsonValue V : Job.value(QStringLiteral("media")).toArray()) Media << V.toString();
  for (auto _ : State) {
    const int64_t Before = ProcessPeakResident();
    TRunFigures R = RenderBenchOurs(Prj, Media, Job.value(QStringLiteral("out")).toString(),
                                    Job.value(QStringLiteral("cpu")).toBool(),
                                    Job.value(QStringLiteral("abort")).toInteger(-1));
    R.PeakBytes = ProcessPeakResident();
    R.GrowthBytes = R.PeakBytes - Before;
    QFile F(Job.value(QStringLiteral("figures")).toString());
    if (F.open(QIODevice::WriteOnly)) F.write(QJsonDocument(RenderBenchFiguresJson(R)).toJson());
  }
}

// Registered only in the child, which the parent starts with a filter for it.
const bool RenderProjectsChildRegistered =
    getenv(kRenderBenchChild) && benchmark::RegisterBenchmark("RenderProjectsChild", RenderProjectsChild)->Iterations(1);

// The parent's side: our render of project Index in a child process on the parent's cores.
TRunFigures RenderBenchOursApart(size_t Index, const QStringList& Media, const QString& Out, bool CpuMode) {
  const QString Figures = Out + QStringLiteral(".figures.json");
  QFile::remove(Figures);
  const QJsonObject Job{{"project", int(Index)},
                        {"media", QJsonArray::fromStringList(Media)},
                        {"out", Out},
                        {"cpu", CpuMode},
                        {"figures", Figures}};
  QProcess Child;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QString::fromLatin1(kRenderBenchChild), QString::fromUtf8(QJsonDocument(Job).toJson(QJsonDocument::Compact)));
  Child.setProcessEnvironment(Env);
  Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^RenderProjectsChild/")});
  Child.waitForFinished(3600000);
  QFile F(Figures);
  TRunFigures R;
  if (F.open(QIODevice::ReadOnly)) R = RenderBenchFiguresOf(QJsonDocument::fromJson(F.readAll()).object());
  if (!R.Ok && R.Error.isEmpty()) R.Error = QString::fromLocal8Bit(Child.readAllStandardError()).right(600);
  QFile::remove(Figures);
  return R;
}

// Runs the ffmpeg tool with Args (after "-y"); its own figures (-benchmark) give CPU time and peak
// memory.
TRunFigures RenderBenchFFmpeg(const QStringList& Args) {
  TRunFigures R;
  QProcess Tool;
  const Clock::time_point Start = Clock::now();
  Tool.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-hide_banner", "-nostats", "-benchmark", "-y"} + Args);
  Tool.waitForFinished(3600000);
  R.Seconds = Seconds(Clock::now() - Start);
  const QString Err = QString::fromLocal8Bit(Tool.readAllStandardError());
  R.Ok = Tool.exitStatus() == QProcess::NormalExit && Tool.exitCode() == 0;
  const QRegularExpressionMatch T =
      QRegularExpression(QStringLiteral("bench: utime=([0-9.]+)s stime=([0-9.]+)s")).match(Err);
  if (T.hasMatch()) R.Cpu = T.captured(1).toDouble() + T.captured(2).toDouble();
  const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("bench: maxrss=(\\d+)\\s*[kK]i?B")).match(Err);
  if (M.hasMatch()) R.PeakBytes = M.captured(1).toLongLong() * 1024;
  if (!R.Ok) R.Error = Err.right(600);
  return R;
}

// The encoder settings both sides share, and the threads.
QStringList RenderBenchX264(const TRenderBenchProject& Prj, int Threads) {
  QStringList Args{"-c:v", "libx264", "-preset", "medium", "-profile:v", "high", "-b:v",
                   QString::number(Prj.VideoBitrate), "-pix_fmt", "yuv420p"};
  if (Threads > 0) Args << "-threads" << QString::number(Threads);
  return Args;
}

TRunFigures RenderBenchTool(const TRenderBenchProject& Prj, const QStringList& Media, const QString& Out, int Threads) {
  QStringList Args;
  if (Threads > 0) Args << "-filter_complex_threads" << QString::number(Threads);
  Args << Prj.ToolGraph(Media) << RenderBenchX264(Prj, Threads);
  Args << "-c:a" << "aac" << "-b:a" << "192k" << "-ar" << "48000" << Out;
  return RenderBenchFFmpeg(Args);
}

// The floor: x264 alone on the raw composed frames.
TRunFigures RenderBenchFloor(const TRenderBenchProject& Prj, const QString& Raw, const QString& Out, int Threads) {
  QStringList Args{"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", QStringLiteral("%1x%2").arg(Prj.Width).arg(Prj.Height),
                   "-r", QString::number(Prj.Rate), "-i", Raw};
  Args << RenderBenchX264(Prj, Threads) << "-an" << Out;
  return RenderBenchFFmpeg(Args);
}

struct TProbe {
  int Frames = -1;
  double VideoSeconds = -1, AudioSeconds = -1, FormatSeconds = -1;
};

TProbe RenderBenchProbe(const QString& File) {
  TProbe R;
  QProcess P;
  P.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-show_entries",
                                      "stream=codec_type,nb_read_frames,duration:format=duration", "-of", "json", File});
  if (!P.waitForFinished(600000) || P.exitCode() != 0) return R;
  const QJsonObject O = QJsonDocument::fromJson(P.readAllStandardOutput()).object();
  for (const QJsonValue V : O.value(QStringLiteral("streams")).toArray()) {
    const QJsonObject S = V.toObject();
    const double D = S.value(QStringLiteral("duration")).toString().toDouble();
    if (S.value(QStringLiteral("codec_type")).toString() == QLatin1String("video")) {
      R.Frames = S.value(QStringLiteral("nb_read_frames")).toString().toInt();
      R.VideoSeconds = D;
    } else if (S.value(QStringLiteral("codec_type")).toString() == QLatin1String("audio")) {
      R.AudioSeconds = D;
    }
  }
  R.FormatSeconds = O.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
  return R;
}

// The SSIM of A's picture to B's (all planes), -1 when it cannot be measured.
double RenderBenchSsim(const QString& A, const QString& B) {
  QProcess P;
  P.start(QStringLiteral("ffmpeg"), {"-nostdin", "-hide_banner", "-nostats", "-i", A, "-i", B, "-lavfi",
                                     "[0:v][1:v]ssim", "-f", "null", "-"});
  if (!P.waitForFinished(1800000) || P.exitCode() != 0) return -1;
  const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("All:([0-9.]+)"))
                                        .match(QString::fromLocal8Bit(P.readAllStandardError()));
  return M.hasMatch() ? M.captured(1).toDouble() : -1;
}

// Writes our project file with the model's own writer.
bool RenderBenchWriteProject(const TRenderBenchProject& Prj, const QStringList& Media, const QString& File) {
  RenderBenchStart();
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  Prj.Build(P, Media);
  try {
    P.SaveProject(File, false, false);
  } catch (...) {
    return false;
  }
  return QFileInfo(File).size() > 0;
}

double Median(const std::vector<TRunFigures>& Runs, double TRunFigures::*Field) {
  std::vector<double> V;
  for (const TRunFigures& R : Runs) V.push_back(R.*Field);
  return V.empty() ? 0 : Percentile(V, 0.5);
}

double MedianStage(const std::vector<TRunFigures>& Runs, const std::string& Key) {
  std::vector<double> V;
  for (const TRunFigures& R : Runs)
    if (R.Stages.count(Key)) V.push_back(R.Stages.at(Key));
  return V.empty() ? 0 : Percentile(V, 0.5);
}

int64_t Largest(const std::vector<TRunFigures>& Runs, int64_t TRunFigures::*Field = &TRunFigures::PeakBytes) {
  int64_t M = 0;
  for (const TRunFigures& R : Runs) M = std::max(M, R.*Field);
  return M;
}

bool SoftwareOpenGL() { return QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty(); }

void RenderProjectsBench(benchmark::State& State) {
  const TRenderBenchProject& Prj = RenderBenchProjectAt(size_t(State.range(1)));
  // The overlay projects' media include pictures our layer engine draws.
  RenderBenchStart();
  const QStringList Media = Prj.Media();
  if (Media.isEmpty()) {
    State.SkipWithError("the ffmpeg tool made no media");
    return;
  }
  const int Runs = RenderBenchSetting("TM_RENDER_BENCH_RUNS", 3);
  const int Aborts = RenderBenchSetting("TM_RENDER_BENCH_ABORTS", 20);
  std::unique_ptr<TTwoCores> Cores;
  if (State.range(0) == 2) Cores = std::make_unique<TTwoCores>();
  const int Threads = State.range(0) == 2 ? 2 : GetProcessorCount();
  const QString Folder = QFileInfo(Media[0]).path() + QStringLiteral("/rp-out/");
  QDir().mkpath(Folder);
  const QString Ours = Folder + Prj.Name + QStringLiteral("-ours.mp4");
  const QString Tool = Folder + Prj.Name + QStringLiteral("-tool.mp4");
  const QString Floor = Folder + Prj.Name + QStringLiteral("-floor.mp4");
  const QString Raw = Folder + Prj.Name + QStringLiteral(".yuv");
  // Photo frames on a software rasteriser: the CPU mode is timed, OpenGL only reported.
  const bool CpuMode = Prj.UsesOpenGL && SoftwareOpenGL();
  for (auto _ : State) {
    const bool Written = RenderBenchWriteProject(Prj, Media, Folder + Prj.Name + QStringLiteral(".prjnsp"));
    // Warm-up.
    const TRunFigures Warm = RenderBenchOurs(Prj, Media, Ours, CpuMode);
    if (!Warm.Ok) {
      State.SkipWithError(("our render failed: " + Warm.Error).toStdString().c_str());
      return;
    }
    const TRunFigures ToolWarm = RenderBenchTool(Prj, Media, Tool, Threads);
    if (!ToolWarm.Ok) {
      State.SkipWithError(("the tool failed: " + ToolWarm.Error).toStdString().c_str());
      return;
    }
    std::vector<TRunFigures> O, T, F;
    bool Ok = true;
    for (int i = 0; i < Runs; ++i) {
      const TRunFigures R = RenderBenchOursApart(size_t(State.range(1)), Media, Ours, CpuMode);
      Ok = Ok && R.Ok;
      O.push_back(R);
      T.push_back(RenderBenchTool(Prj, Media, Tool, Threads));
    }

    if (!Ok) State.SkipWithError("our render failed");
    // The floor on the tool's composed frames.
    if (RenderBenchDecodeRaw(Tool, Raw))
      for (int i = 0; i < Runs; ++i) F.push_back(RenderBenchFloor(Prj, Raw, Floor, Threads));
    QFile::remove(Raw);
    // The OpenGL figure where the CPU mode was timed.
    double OpenGLSeconds = 0;
    if (CpuMode) {
      const TRunFigures G = RenderBenchOurs(Prj, Media, Folder + QStringLiteral("gl.mp4"), false);
      OpenGLSeconds = G.Ok ? G.Seconds : -1;
      QFile::remove(Folder + QStringLiteral("gl.mp4"));
    }
    // Aborts at random frames: every one returns, and leaves no file at the target.
    std::mt19937 Random(72);
    double LongestAbort = 0;
    std::vector<double> AbortTimes;
    bool AbortsClean = true;
    for (int i = 0; i < Aborts; ++i) {
      const QString Target = Folder + QStringLiteral("abort.mp4");
      QFile::remove(Target);
      const TRunFigures R = RenderBenchOurs(
          Prj, Media, Target, CpuMode,
          std::uniform_int_distribution<int64_t>(0, int64_t(Prj.Seconds * Prj.Rate) - 1)(Random));
      LongestAbort = std::max(LongestAbort, R.Seconds);
      AbortTimes.push_back(R.Seconds);
      AbortsClean = AbortsClean && R.Ok;
    }
    const double OM = Median(O, &TRunFigures::Seconds), TM = Median(T, &TRunFigures::Seconds);
    const double FM = Median(F, &TRunFigures::Seconds);
    const double Target = std::max(0.8 * TM, 1.05 * FM);
    const double AudioM = Median(O, &TRunFigures::AudioSeconds);
    State.SetIterationTime(OM);
    State.counters["threads"] = Threads;
    // Our thread count as the program finds it: two under the two cores.
    State.counters["ours_processor_count"] = GetProcessorCount();
    State.counters["ours_s"] = OM;
    State.counters["ours_cpu_s"] = Median(O, &TRunFigures::Cpu);
    State.counters["ours_peak_MB"] = double(Largest(O)) / 1e6;
    State.counters["ours_growth_MB"] = double(Largest(O, &TRunFigures::GrowthBytes)) / 1e6;
    State.counters["ours_audio_stage_s"] = AudioM;
    State.counters["ours_video_stage_s"] = OM - AudioM;
    State.counters["audio_share"] = OM > 0 ? AudioM / OM : 0;
    State.counters["pass_through_share"] = Median(O, &TRunFigures::PassShare);
    State.counters["tool_s"] = TM;
    State.counters["tool_cpu_s"] = Median(T, &TRunFigures::Cpu);
    State.counters["tool_peak_MB"] = double(Largest(T)) / 1e6;
    State.counters["floor_s"] = FM;
    State.counters["floor_cpu_s"] = Median(F, &TRunFigures::Cpu);
    State.counters["ratio_to_tool"] = TM > 0 ? OM / TM : 0;
    State.counters["ratio_to_floor"] = FM > 0 ? OM / FM : 0;
    State.counters["target_s"] = Target;
    State.counters["meets_target"] = OM <= Target ? 1 : 0;
    State.counters["cpu_mode"] = CpuMode ? 1 : 0;
    if (CpuMode) State.counters["ours_opengl_s"] = OpenGLSeconds;
    for (const char* Key : {"decode", "hook_compose", "hook_convert", "hook_wait", "composer_compose",
                            "composer_convert", "composer_wait", "encode", "encoder_wait", "reader_cpu",
                            "encoder_worker_cpu", "overlay", "level_wait"})
      State.counters[std::string("ms_per_frame_") + Key] = MedianStage(O, Key);
    State.counters["boundary_stall_total_ms"] = MedianStage(O, "boundary_stall_total");
    State.counters["boundary_stall_max_ms"] = MedianStage(O, "boundary_stall_max");
    State.counters["boundaries"] = MedianStage(O, "boundaries");
    State.counters["ours_to_tool_cpu"] = Median(T, &TRunFigures::Cpu) > 0 ? Median(O, &TRunFigures::Cpu) / Median(T, &TRunFigures::Cpu) : 0;
    State.counters["median_abort_ms"] = AbortTimes.empty() ? 0 : Percentile(AbortTimes, 0.5) * 1000;
    State.counters["longest_abort_ms"] = LongestAbort * 1000;
    State.counters["aborts"] = Aborts;
    State.counters["aborts_clean"] = AbortsClean ? 1 : 0;
    State.counters["project_file"] = Written ? 1 : 0;
    // Untimed checks.
    const TProbe PO = RenderBenchProbe(Ours), PT = RenderBenchProbe(Tool);
    State.counters["expected_frames"] = std::ceil(Prj.Seconds * Prj.Rate - 1e-6);
    State.counters["ours_frames"] = PO.Frames;
    State.counters["tool_frames"] = PT.Frames;
    State.counters["ours_duration_s"] = PO.FormatSeconds;
    State.counters["tool_duration_s"] = PT.FormatSeconds;
    // Our sound against our picture, in AAC frames of 1024 samples.
    State.counters["ours_sound_gap_frames"] = std::abs(PO.AudioSeconds - PO.VideoSeconds) * 48000 / 1024;
    State.counters["ssim_to_tool"] = RenderBenchSsim(Ours, Tool);
    // Both outputs kept for a look when asked.
    if (const char* Keep = getenv("TM_RENDER_BENCH_KEEP")) {
      QDir().mkpath(QString::fromLocal8Bit(Keep));
      for (const QString& File : {Ours, Tool}) {
        const QString To = QString::fromLocal8Bit(Keep) + QLatin1Char('/') + QFileInfo(File).fileName();
        QFile::remove(To);
        QFile::copy(File, To);
      }
    }
  }
}

// The export of a project of one 2-minute PAL DVD clip against the same title's VOB as a file clip,
// in the same run: "ratio" = the file's seconds / the DVD's, goal 1 / 1.05 or more.
void DVDExportBench(benchmark::State& State) {
  RenderBenchStart();
  const QString Folder = MakeBenchDVD(QStringLiteral("dvd120"), 120);
  if (Folder.isEmpty()) {
    State.SkipWithError("the ffmpeg or dvdauthor tool could not make the DVD");
    return;
  }
  TDVDParam Param{};
  Param.Title = 1;
  Param.AudioID = 0x80;
  Param.AudioChannels = 2;
  Param.deinterlace = -1;
  const QString Title = MakeDVDTitleName(Folder + QStringLiteral("VIDEO_TS"), Param);
  const QString Vob = Folder + QStringLiteral("VIDEO_TS/VTS_01_1.VOB");
  const auto Project = [](const QString& Source, bool Dvd) {
    TRenderBenchProject Prj;
    Prj.Name = Dvd ? QStringLiteral("dvd") : QStringLiteral("vob");
    Prj.Seconds = 120;
    Prj.Width = 720;
    Prj.Height = 576;
    Prj.VideoBitrate = 2500000;
    Prj.Media = [Source] { return QStringList{Source}; };
    Prj.Build = [Dvd](TProjectSplicer& P, const QStringList& Media) {
      auto V = std::make_unique<TVideoItemFile>();
      if (Dvd)
        V->LoadFromDVDFileVideo(Media[0]);
      else
        V->LoadFromFileVideo(Media[0]);
      P.AddItem(std::move(V), false, true, -1, false, nullptr);
    };
    return Prj;
  };
  const QString Out = Folder + QStringLiteral("export/");
  QDir().mkpath(Out);
  double DvdSeconds = 0, FileSeconds = 0;
  bool Ok = true;
  bool DvdFirst = true;
  for (auto _ : State) {
    TRunFigures D, F;
    TakeTurns(
        DvdFirst,
        [&] { D = RenderBenchOurs(Project(Title, true), {Title}, Out + QStringLiteral("dvd.mp4"), false); },
        [&] { F = RenderBenchOurs(Project(Vob, false), {Vob}, Out + QStringLiteral("vob.mp4"), false); });
    Ok = Ok && D.Ok && F.Ok;
    DvdSeconds += D.Seconds;
    FileSeconds += F.Seconds;
    State.SetIterationTime(D.Seconds);
  }
  if (!Ok) State.SkipWithError("an export failed");
  State.counters["dvd_s"] = DvdSeconds / double(State.iterations());
  State.counters["vob_s"] = FileSeconds / double(State.iterations());
  State.counters["ratio"] = DvdSeconds > 0 ? FileSeconds / DvdSeconds : 0;
  State.counters["goal_ratio"] = 1 / 1.05;
}

}  // namespace

BENCHMARK(DVDExportBench)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

// Arguments: cores (2, or 0 for all of the process's cores), the project's index (A, B, C, D, E).
BENCHMARK(RenderProjectsBench)
    ->ArgsProduct({{2, 0}, {0, 1, 2, 3, 4}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
