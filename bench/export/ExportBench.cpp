// Saving a project as a video the way a user does, against the ffmpeg tool's graph of the same
// composition (RenderBenchExportProject): our side opens the project file in an offscreen main
// window, picks the HD kind from the File menu (for a size above 1280x720 the formats page's
// "MP4 HD (H.264)" entry), types the size on the quality page and saves; the
// tool encodes with the same libx264 preset file, video bit rate and AAC settings. Each side runs in
// a child process (ours: this program started again on the driver benchmark), on two pinned cores
// and on all of the process's cores.
//
// Reported: wall and CPU time and peak memory of each side (ours also as the median of its runs), our audio stage's share of our wall
// time, our whole export (the process's start to the closed file), the time from the file chosen to
// the first frame the encoder took, the ratio ours / tool; the x264 floor (the tool's libx264 alone,
// with the same settings, on the tool's composed frames decoded once, untimed, into raw yuv420p) and
// the target: our whole export <= max(0.8 x the tool, 1.05 x the floor); the timeline of our export
// (seconds since its process started: project ready, sound stage begun and ended, first frame to
// the encoder, last frame, file closed; medians); whether every run of ours wrote the same decoded
// sound and the same video packets (their checksums are printed). Photo frames use the renderer's
// CPU path where OpenGL is a software rasteriser. TM_EXPORT_BENCH_RUNS (default 1) sets the runs
// of each side (median).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "BenchMedia.h"
#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "engine/export/ExportPresets.h"
#include "program/window/Main.h"
#include "RenderProjects.h"
#include "export/ExportToolArgs.h"
#include "engine/media/RenderOpenGL.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/render/RenderJob.h"
#include "program/app/Startup.h"
#include "foundation/MessageDialog.h"
#include "foundation/Utils.h"
#include "foundation/Localization.h"
#include "support/ExportScript.h"

namespace {

bool SoftwareOpenGL() {
  return QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

// ---- Our side, in the child ----

// When this process started, on the steady clock of RenderNowNs (the kernel's start time of the
// process, in ticks since boot, moved onto the steady clock); 0 when it cannot be read.
int64_t ProcessStartNs() {
  QFile F(QStringLiteral("/proc/self/stat"));
  if (!F.open(QIODevice::ReadOnly)) return 0;
  const QByteArray Stat = F.readAll();
  // The fields after the program's name (which may hold blanks) begin after its ")".
  const QList<QByteArray> Fields = Stat.mid(Stat.lastIndexOf(')') + 2).split(' ');
  if (Fields.size() < 20) return 0;
  const double StartSinceBoot = double(Fields[19].toLongLong()) / double(sysconf(_SC_CLK_TCK));
  timespec Boot{};
  clock_gettime(CLOCK_BOOTTIME, &Boot);
  const int64_t Now = RenderNowNs();
  return Now - int64_t((double(Boot.tv_sec) + double(Boot.tv_nsec) / 1e9 - StartSinceBoot) * 1e9);
}

// Seconds from Start to At, -1 for a mark never reached.
double SinceStart(int64_t Start, int64_t At) { return At > 0 ? double(At - Start) / 1e9 : -1; }

// What the driver is asked: the project, the output, and what the quality page is given (the
// frame size typed; the frame rate, audio rate and audio bit rate picked when set) and the items the
// project must open with.
struct TExportJob {
  QString Project, Out;
  QString Size = QStringLiteral("1920x1080");
  int Rate = 0, AudioRate = 0, AudioKbit = 0, Items = 4;
};

// Reads "project|output[|size|rate|items|audio rate|audio kbit/s]".
TExportJob ExportJobOf(const QString& Text) {
  const QStringList F = Text.split(QLatin1Char('|'));
  TExportJob J;
  if (F.size() < 2) return J;
  J.Project = F[0];
  J.Out = F[1];
  if (F.size() >= 7) {
    J.Size = F[2];
    J.Rate = F[3].toInt();
    J.Items = F[4].toInt();
    J.AudioRate = F[5].toInt();
    J.AudioKbit = F[6].toInt();
  }
  return J;
}

// Side Index (0 width, 1 height) of a "WxH" text, 0 when unreadable.
int SizePartOf(const QString& Size, int Index) { return Size.section(QLatin1Char('x'), Index, Index).toInt(); }

// Picks Text in Box when it is offered.
void PickText(QComboBox* Box, const QString& Text) {
  const int Index = Box->findText(Text);
  if (Index >= 0) Box->setCurrentIndex(Index);
}

// Opens the project, saves it as HD video at the job's size into its output, and returns its figures
// as JSON.
QJsonObject ExportAsAUser(const TExportJob& Job) {
  const QString& Project = Job.Project;
  const QString& Out = Job.Out;
  QJsonObject R;
  const int64_t Start = ProcessStartNs();
  InitFoundation();
  TRenderOpenGL::SetOpenGLForbidden(SoftwareOpenGL());
  ProgramClosing = false;
  TMainForm W;
  W.resize(1280, 800);
  W.show();
  const int64_t OpenBegun = RenderNowNs();
  W.ProjectOpen(Project);
  const int64_t ProjectReady = RenderNowNs();
  if (!W.Editor || W.Editor->Count() != Job.Items) {
    R["error"] = QStringLiteral("the project did not open");
    return R;
  }
  double AudioStage = -1;
  TOldOutputOptions Used;
  QElapsedTimer Clock;
  TExportScript S;
  S.Target = Out;
  // The HD kind's page holds sizes up to 1280 x 720: a larger video is saved as the user would save
  // it, through the formats page's "MP4 HD (H.264)" entry.
  const bool Large = SizePartOf(Job.Size, 0) > 1280 || SizePartOf(Job.Size, 1) > 720;
  S.Choose = [&Job, &W, Large](TFormCreateVideo* D) {
    // The formats page opens on the last format saved: the entry is chosen on the presets page and
    // its quality page shown, as the presets page's Next does.
    const QString HD = QStringLiteral("MP4 HD (H.264)");
    if (Large && (D->ActivePage() == TFormCreateVideo::pagePresets || D->FrameQuality->EditDevice->FullName != HD)) {
      TFramePagePresets* P = D->FramePagePresets;
      for (int32_t g = 0; g < 16 && P->LastFormatPresets->FullName != HD; ++g) {
        const TGroupDevices* G = P->DatabasePresets->GetGroup(P->Category, g);
        if (!G) continue;
        for (int32_t i = 0; i < G->CountDevices(); ++i)
          if (G->GetDevice(i)->FullName == HD) {
            P->SelectGroup(g);
            P->SelectDevice(i);
            break;
          }
      }
      W.ShowPageQuality(1);
      D->SetActivePage(TFormCreateVideo::pageQuality);
    }
    TFrameQuality* Q = D->FrameQuality;
    if (Job.Rate > 0 || Job.AudioRate > 0 || Job.AudioKbit > 0) {
      if (Job.Rate > 0) PickText(Q->ComboBoxFPS, QString::number(Job.Rate));
      if (Job.AudioRate > 0) PickText(Q->ComboBoxSamples, QString::number(Job.AudioRate));
      if (Job.AudioKbit > 0) Q->ComboBoxBitrates->setEditText(QString::number(Job.AudioKbit));
      Q->SaveFromOtherParams();
    }
    Q->EditFrameSize->setText(Job.Size);
    Q->SetFrameSize(Q->EditFrameSize);
  };
  S.OnRun = [&](TFormCreateVideo* D) {
    Used = D->VideoOO;
    if (AudioStage < 0 && D->GaugeVideo() > 0) AudioStage = double(Clock.nsecsElapsed()) / 1e9;
  };
  const double Cpu0 = ProcessCpuSeconds();
  Clock.start();
  const int64_t Command = RenderNowNs();
  S.Run([&] {
    if (Large)
      W.MenuItemFileCreateFormatsClick();
    else
      W.MenuItemFileCreateHDClick();
  });
  const double Wall = double(Clock.nsecsElapsed()) / 1e9;
  // The timeline, seconds since the process started.
  const TRenderTimes T = LastRenderTimes();
  QJsonObject Line{{"open", SinceStart(Start, OpenBegun)},          {"project_ready", SinceStart(Start, ProjectReady)},
                   {"command", SinceStart(Start, Command)},         {"save", SinceStart(Start, S.FileChosen)},
                   {"job", SinceStart(Start, T[rtJobBegun])},
                   {"sound_begun", SinceStart(Start, T[rtSoundBegun])}, {"sound_ended", SinceStart(Start, T[rtSoundEnded])},
                   {"video_begun", SinceStart(Start, T[rtVideoBegun])}, {"first_frame", SinceStart(Start, T[rtFirstFrame])},
                   {"last_frame", SinceStart(Start, T[rtLastFrame])},   {"file_closed", SinceStart(Start, T[rtFileClosed])}};
  R["timeline"] = Line;
  const QStringList& Messages = S.Messages;
  R["ok"] = Messages == QStringList{TxtMessageConversionFinished} && QFileInfo(Out).size() > 0;
  if (!R["ok"].toBool()) R["error"] = Messages.join(QStringLiteral(" / "));
  R["wall"] = Wall;
  R["cpu"] = ProcessCpuSeconds() - Cpu0;
  R["peak"] = double(ProcessPeakResident());
  R["audio"] = AudioStage;
  R["preset"] = Used.VideoPreset;
  R["vbitrate"] = Used.VideoBitrate;
  R["abitrate"] = Used.AudioBitrate;
  R["arate"] = Used.AudioSampleRate;
  R["achannels"] = Used.AudioChannels;
  R["acodec"] = Used.AudioCodec;
  return R;
}

// The driver: runs only when the parent names a project (TM_EXPORT_BENCH_DRIVER, see ExportJobOf).
void ExportBenchDriver(benchmark::State& State) {
  const TExportJob Job = ExportJobOf(QString::fromLocal8Bit(qgetenv("TM_EXPORT_BENCH_DRIVER")));
  for (auto _ : State) {
    if (Job.Project.isEmpty()) {
      State.SkipWithError("started by ExportBench or the main road's export only");
      return;
    }
    const QJsonObject R = ExportAsAUser(Job);
    printf("EXPORT_BENCH %s\n", QJsonDocument(R).toJson(QJsonDocument::Compact).constData());
    fflush(stdout);
  }
}

// ---- The parent ----

struct TSide {
  double Wall = 0, Cpu = 0, Audio = 0;
  double Whole = 0, ToFirstFrame = 0;  // ours: process start to the closed file; the file chosen to the first frame
  int64_t Peak = 0;
  bool Ok = false;
  QString Error;
  QJsonObject Used;
};

TSide RunOurs(const QString& Project, const QString& Out) {
  TSide S;
  QFile::remove(Out);
  QProcess P;
  QProcessEnvironment E = QProcessEnvironment::systemEnvironment();
  E.insert(QStringLiteral("TM_EXPORT_BENCH_DRIVER"), Project + QLatin1Char('|') + Out);
  P.setProcessEnvironment(E);
  P.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^ExportBenchDriver")});
  P.waitForFinished(3600000);
  const QString Text = QString::fromLocal8Bit(P.readAllStandardOutput());
  const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("EXPORT_BENCH (\\{.*\\})")).match(Text);
  if (!M.hasMatch()) {
    S.Error = QString::fromLocal8Bit(P.readAllStandardError()).right(600);
    return S;
  }
  const QJsonObject R = QJsonDocument::fromJson(M.captured(1).toUtf8()).object();
  S.Ok = R["ok"].toBool();
  S.Error = R["error"].toString();
  S.Wall = R["wall"].toDouble();
  S.Cpu = R["cpu"].toDouble();
  S.Audio = R["audio"].toDouble();
  const QJsonObject Line = R["timeline"].toObject();
  S.Whole = Line["file_closed"].toDouble();
  S.ToFirstFrame = Line["first_frame"].toDouble() - Line["save"].toDouble();
  S.Peak = int64_t(R["peak"].toDouble());
  S.Used = R;
  return S;
}

// The ffmpeg tool with Args (after "-y"); its own figures (-benchmark) give CPU time and peak memory.
TSide RunFFmpeg(const QStringList& Args) {
  TSide S;
  QProcess Tool;
  QElapsedTimer Clock;
  Clock.start();
  Tool.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-hide_banner", "-nostats", "-benchmark", "-y"} + Args);
  Tool.waitForFinished(3600000);
  S.Wall = double(Clock.nsecsElapsed()) / 1e9;
  const QString Err = QString::fromLocal8Bit(Tool.readAllStandardError());
  S.Ok = Tool.exitStatus() == QProcess::NormalExit && Tool.exitCode() == 0;
  const QRegularExpressionMatch T =
      QRegularExpression(QStringLiteral("bench: utime=([0-9.]+)s stime=([0-9.]+)s")).match(Err);
  if (T.hasMatch()) S.Cpu = T.captured(1).toDouble() + T.captured(2).toDouble();
  const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("bench: maxrss=(\\d+)\\s*[kK]i?B")).match(Err);
  if (M.hasMatch()) S.Peak = M.captured(1).toLongLong() * 1024;
  if (!S.Ok) S.Error = Err.right(600);
  return S;
}

TSide RunTool(const TRenderBenchProject& Prj, const QStringList& Media, const QJsonObject& Used, const QString& Out,
              int Threads) {
  QStringList Args;
  if (Threads > 0) Args << "-filter_complex_threads" << QString::number(Threads);
  Args << Prj.ToolGraph(Media) << ToolVideoEncoderArgs(Used, Threads) << ToolAudioEncoderArgs(Used) << Out;
  return RunFFmpeg(Args);
}

// The floor: the tool's x264 alone, with our export's settings, on the raw composed frames.
TSide RunFloor(const TRenderBenchProject& Prj, const QString& Raw, const QJsonObject& Used, const QString& Out,
               int Threads) {
  QStringList Args{"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", QStringLiteral("%1x%2").arg(Prj.Width).arg(Prj.Height),
                   "-r", QString::number(Prj.Rate), "-i", Raw};
  Args << ToolVideoEncoderArgs(Used, Threads) << "-an" << Out;
  return RunFFmpeg(Args);
}

// The MD5 of File's first stream of Kind ("a": decoded sound as 16-bit samples; "v": the packets as
// written), empty when it cannot be read.
QString ExportChecksum(const QString& File, const QString& Kind) {
  QStringList Args{"-nostdin", "-v", "error", "-i", File, "-map", QStringLiteral("0:%1:0").arg(Kind)};
  if (Kind == QLatin1String("v")) Args << "-c" << "copy";
  Args << "-f" << "md5" << "-";
  QProcess P;
  P.start(QStringLiteral("ffmpeg"), Args);
  if (!P.waitForFinished(600000) || P.exitCode() != 0) return QString();
  return QString::fromLatin1(P.readAllStandardOutput()).trimmed();
}

// Every checksum read and all equal.
bool ExportAllSame(const QStringList& Sums) {
  return !Sums.isEmpty() && !Sums.contains(QString()) && Sums.count(Sums.first()) == Sums.size();
}

double MedianOfTimeline(const std::vector<TSide>& V, const char* Key) {
  std::vector<double> X;
  for (const TSide& S : V) X.push_back(S.Used["timeline"].toObject()[QLatin1String(Key)].toDouble());
  return X.empty() ? 0 : Percentile(X, 0.5);
}

double MedianOf(std::vector<TSide>& V, double TSide::*Field) {
  std::vector<double> X;
  for (const TSide& S : V) X.push_back(S.*Field);
  return X.empty() ? 0 : Percentile(X, 0.5);
}

void ExportBench(benchmark::State& State) {
  const TRenderBenchProject Prj = RenderBenchExportProject();
  const QStringList Media = Prj.Media();
  if (Media.isEmpty()) {
    State.SkipWithError("the ffmpeg tool made no media");
    return;
  }
  const char* RunsText = getenv("TM_EXPORT_BENCH_RUNS");
  const int Runs = RunsText && atoi(RunsText) > 0 ? atoi(RunsText) : 1;
  std::unique_ptr<TTwoCores> Cores;
  if (State.range(0) == 2) Cores = std::make_unique<TTwoCores>();
  const int Threads = State.range(0) == 2 ? 2 : GetProcessorCount();
  const QString Folder = QFileInfo(Media[0]).path() + QStringLiteral("/export-out/");
  QDir().mkpath(Folder);
  const QString Project = Folder + QStringLiteral("export.prjnsp");
  {
    InitFoundation();
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    Prj.Build(P, Media);
    P.SaveProject(Project, false, false);
  }
  for (auto _ : State) {
    std::vector<TSide> O, T, F;
    QStringList Sounds, Pictures;
    for (int i = 0; i < Runs; ++i) {
      O.push_back(RunOurs(Project, Folder + QStringLiteral("ours.mp4")));
      if (!O.back().Ok) {
        State.SkipWithError(("our export failed: " + O.back().Error).toStdString().c_str());
        return;
      }
      Sounds << ExportChecksum(Folder + QStringLiteral("ours.mp4"), QStringLiteral("a"));
      Pictures << ExportChecksum(Folder + QStringLiteral("ours.mp4"), QStringLiteral("v"));
      T.push_back(RunTool(Prj, Media, O.back().Used, Folder + QStringLiteral("tool.mp4"), Threads));
      if (!T.back().Ok) {
        State.SkipWithError(("the tool failed: " + T.back().Error).toStdString().c_str());
        return;
      }
    }
    // The floor on the tool's composed frames.
    const QString Raw = Folder + QStringLiteral("frames.yuv");
    if (RenderBenchDecodeRaw(Folder + QStringLiteral("tool.mp4"), Raw))
      for (int i = 0; i < Runs; ++i)
        F.push_back(RunFloor(Prj, Raw, O.back().Used, Folder + QStringLiteral("floor.mp4"), Threads));
    QFile::remove(Raw);
    QFile::remove(Folder + QStringLiteral("floor.mp4"));
    printf("EXPORT_BENCH_CHECKSUMS sound %s picture %s\n", qPrintable(Sounds.join(QLatin1Char(' '))),
           qPrintable(Pictures.join(QLatin1Char(' '))));
    fflush(stdout);
    const double OW = MedianOf(O, &TSide::Wall), TW = MedianOf(T, &TSide::Wall);
    const double Audio = MedianOf(O, &TSide::Audio);
    State.SetIterationTime(OW);
    State.counters["threads"] = Threads;
    State.counters["ours_s"] = OW;
    State.counters["ours_cpu_s"] = MedianOf(O, &TSide::Cpu);
    int64_t OP = 0, TP = 0;
    for (const TSide& S : O) OP = std::max(OP, S.Peak);
    for (const TSide& S : T) TP = std::max(TP, S.Peak);
    State.counters["ours_peak_MB"] = double(OP) / 1e6;
    std::vector<double> Peaks;
    for (const TSide& S : O) Peaks.push_back(double(S.Peak));
    State.counters["ours_peak_median_MB"] = Percentile(Peaks, 0.5) / 1e6;
    State.counters["ours_audio_stage_s"] = Audio;
    State.counters["audio_share"] = OW > 0 ? Audio / OW : 0;
    State.counters["ours_whole_s"] = MedianOf(O, &TSide::Whole);
    State.counters["save_to_first_frame_s"] = MedianOf(O, &TSide::ToFirstFrame);
    State.counters["tool_s"] = TW;
    State.counters["tool_cpu_s"] = MedianOf(T, &TSide::Cpu);
    State.counters["tool_peak_MB"] = double(TP) / 1e6;
    State.counters["ratio_to_tool"] = TW > 0 ? OW / TW : 0;
    const double Whole = MedianOf(O, &TSide::Whole), FW = MedianOf(F, &TSide::Wall);
    const double Target = std::max(0.8 * TW, 1.05 * FW);
    State.counters["floor_s"] = FW;
    State.counters["floor_cpu_s"] = MedianOf(F, &TSide::Cpu);
    State.counters["whole_ratio_to_tool"] = TW > 0 ? Whole / TW : 0;
    State.counters["whole_ratio_to_floor"] = FW > 0 ? Whole / FW : 0;
    State.counters["target_s"] = Target;
    State.counters["meets_target"] = F.empty() ? -1 : Whole <= Target ? 1 : 0;
    for (const char* Key : {"project_ready", "save", "sound_begun", "sound_ended", "video_begun", "first_frame",
                            "last_frame", "file_closed"})
      State.counters[std::string("t_") + Key + "_s"] = MedianOfTimeline(O, Key);
    State.counters["same_sound_every_run"] = ExportAllSame(Sounds) ? 1 : 0;
    State.counters["same_picture_every_run"] = ExportAllSame(Pictures) ? 1 : 0;
    State.counters["cpu_path"] = SoftwareOpenGL() ? 1 : 0;
    State.counters["video_kbit_s"] = O.back().Used["vbitrate"].toDouble() / 1000;
  }
}

}  // namespace

// Our side of ExportBench (does nothing when started on its own).
BENCHMARK(ExportBenchDriver)->Iterations(1)->Unit(benchmark::kSecond);
// Argument: cores (2, or 0 for all of the process's cores).
BENCHMARK(ExportBench)->Arg(2)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
