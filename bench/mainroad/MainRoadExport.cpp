// The main road's export figures: each project of MainRoadProjects saved as a video three ways, each
// in a child process of its own, pinned to two cores and then on every core this process may use:
// - ours: the whole program (the benchmark program's export driver opens the project in an
//   offscreen main window and saves it through the export dialog at the project's own size);
// - the tool: the ffmpeg tool on the generated graph of the same composition, encoding as ours did
//   (libx264 with our preset file and video bit rate, yuv420p, AAC at our audio settings);
// - the floor: libx264 alone encoding our output's frames, which a second ffmpeg decodes into a pipe
//   on the other cores (no file holds a whole project's raw frames), beside the tool's decode of the
//   project's inputs to a null output.
// After a warm-up run of ours and the tool (unless --no-warm-up), the median of the runs asked for
// (three by default). Every output is
// probed (frame count, duration within one frame) and ours is compared with the tool's (SSIM over
// the part of the frame both draw alike).
//
//   mainroad_export --json <file> [--runs N] [--no-warm-up] [--only <project name part>] [--cores two|all]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryFile>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchMedia.h"
#include "MainRoadProjects.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "program/app/Startup.h"
#include "export/ExportToolArgs.h"
#include "foundation/TempManager.h"

extern char** environ;

namespace {

// ---- Children ----

struct TChildRun {
  bool Ok = false;
  QString Error;
  double Wall = 0, Cpu = 0;
  int64_t Peak = 0;     // resident high-water mark, bytes
  QByteArray Output;    // standard output and error
};

// The cores this process may use.
std::vector<int> AllowedCores() {
  cpu_set_t Set;
  CPU_ZERO(&Set);
  std::vector<int> Cores;
  if (sched_getaffinity(0, sizeof Set, &Set) == 0)
    for (int i = 0; i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &Set)) Cores.push_back(i);
  return Cores;
}

// Program (looked up on PATH) with Args and the environment's Extra entries, started in a child
// bound to Cores (every thread it makes stays on them) at the scheduling priority Nice, with In as
// its standard input and Out and Err as its output (-1: /dev/null in, the log out); -1 when the
// fork failed.
pid_t SpawnPinned(const QString& Program, const QStringList& Args, const std::vector<int>& Cores, const QStringList& Extra,
                  int In, int Out, int Err, int Nice = 0) {
  std::vector<std::string> Argv{Program.toStdString()};
  for (const QString& A : Args) Argv.push_back(A.toStdString());
  std::vector<char*> ArgvP;
  for (std::string& A : Argv) ArgvP.push_back(A.data());
  ArgvP.push_back(nullptr);
  std::vector<std::string> Env;
  for (char** E = environ; *E; ++E) Env.emplace_back(*E);
  for (const QString& E : Extra) Env.push_back(E.toStdString());
  std::vector<char*> EnvP;
  for (std::string& E : Env) EnvP.push_back(E.data());
  EnvP.push_back(nullptr);
  cpu_set_t Set;
  CPU_ZERO(&Set);
  for (int C : Cores) CPU_SET(C, &Set);
  std::fflush(nullptr);
  const pid_t Pid = fork();
  if (Pid != 0) return Pid;
  if (!Cores.empty() && sched_setaffinity(0, sizeof Set, &Set) != 0) _exit(126);
  if (Nice != 0 && setpriority(PRIO_PROCESS, 0, Nice) != 0) _exit(126);
  if (In < 0) In = open("/dev/null", O_RDONLY);
  dup2(In, 0);
  dup2(Out, 1);
  dup2(Err, 2);
  // Nothing else of ours stays open in the program (a pipe's other end would never see its end).
  for (int Fd = 3; Fd < 1024; ++Fd) close(Fd);
  execvpe(ArgvP[0], ArgvP.data(), EnvP.data());
  _exit(127);
}

// Waits for a child; its wall time from Start, CPU time and peak memory from the kernel's account,
// its output from Log.
TChildRun WaitChild(const QString& Program, pid_t Pid, std::chrono::steady_clock::time_point Start, QTemporaryFile& Log) {
  TChildRun R;
  int Status = 0;
  rusage Usage{};
  wait4(Pid, &Status, 0, &Usage);
  R.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  R.Cpu = double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
          double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
  R.Peak = int64_t(Usage.ru_maxrss) * 1024;
  QFile In(Log.fileName());
  if (In.open(QIODevice::ReadOnly)) R.Output = In.readAll();
  R.Ok = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
  if (!R.Ok) R.Error = QStringLiteral("%1 ended with %2: %3")
                           .arg(QFileInfo(Program).fileName())
                           .arg(WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status))
                           .arg(QString::fromLocal8Bit(R.Output.right(400)));
  return R;
}

// Runs Program with Args bound to Cores, with the environment's Extra entries.
TChildRun RunPinned(const QString& Program, const QStringList& Args, const std::vector<int>& Cores,
                    const QStringList& Extra = {}) {
  TChildRun R;
  QTemporaryFile Log;
  if (!Log.open()) {
    R.Error = QStringLiteral("no log file");
    return R;
  }
  const auto Start = std::chrono::steady_clock::now();
  const pid_t Pid = SpawnPinned(Program, Args, Cores, Extra, -1, Log.handle(), Log.handle());
  if (Pid < 0) {
    R.Error = QStringLiteral("fork failed");
    return R;
  }
  return WaitChild(Program, Pid, Start, Log);
}

// The ffmpeg tool writing raw frames (ProducerArgs end with the output "-") into a pipe that a
// second ffmpeg reads as its input ("-i -" in ConsumerArgs): the consumer bound to Cores, the
// producer to Spare (the cores outside Cores; on Cores at the lowest priority when there are none),
// so that the consumer's figures are its own work. The consumer's run; Producer gets the producer's.
TChildRun RunPiped(const QStringList& ProducerArgs, const QStringList& ConsumerArgs, const std::vector<int>& Cores,
                   const std::vector<int>& Spare, TChildRun& Producer) {
  const QString Tool = QStringLiteral("ffmpeg");
  TChildRun R;
  QTemporaryFile Log, ProducerLog;
  int Pipe[2];
  if (!Log.open() || !ProducerLog.open() || pipe(Pipe) != 0) {
    R.Error = QStringLiteral("no log file or pipe");
    return R;
  }
  // The largest pipe this user may have: fewer wakes for each frame.
  fcntl(Pipe[1], F_SETPIPE_SZ, 1 << 20);
  const auto Start = std::chrono::steady_clock::now();
  const pid_t P = SpawnPinned(Tool, ProducerArgs, Spare.empty() ? Cores : Spare, {}, -1, Pipe[1], ProducerLog.handle(),
                              Spare.empty() ? 19 : 0);
  const pid_t C = P < 0 ? -1 : SpawnPinned(Tool, ConsumerArgs, Cores, {}, Pipe[0], Log.handle(), Log.handle());
  close(Pipe[0]);
  close(Pipe[1]);
  if (P < 0 || C < 0) {
    if (P > 0) Producer = WaitChild(Tool, P, Start, ProducerLog);
    R.Error = QStringLiteral("fork failed");
    return R;
  }
  R = WaitChild(Tool, C, Start, Log);
  Producer = WaitChild(Tool, P, Start, ProducerLog);
  if (R.Ok && !Producer.Ok) {
    R.Ok = false;
    R.Error = QStringLiteral("the frames' producer: ") + Producer.Error;
  }
  return R;
}

QString Text(const QByteArray& Bytes) { return QString::fromLocal8Bit(Bytes); }

// The first line of a program's answer, empty when it could not run.
QString FirstLine(const QString& Program, const QStringList& Args) {
  const TChildRun R = RunPinned(Program, Args, {});
  return Text(R.Output).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// ---- Outputs ----

struct TProbe {
  int64_t Frames = -1;
  double Duration = -1;
  int Width = 0, Height = 0;
};

TProbe ProbeVideo(const QString& File) {
  TProbe P;
  const TChildRun R = RunPinned(QStringLiteral("ffprobe"),
                                {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                                 "stream=nb_read_packets,duration,width,height", "-of", "json", File},
                                {});
  const QJsonArray Streams = QJsonDocument::fromJson(R.Output).object()["streams"].toArray();
  if (Streams.isEmpty()) return P;
  const QJsonObject S = Streams[0].toObject();
  P.Frames = S["nb_read_packets"].toString().toLongLong();
  P.Duration = S["duration"].toString().toDouble();
  P.Width = S["width"].toInt();
  P.Height = S["height"].toInt();
  return P;
}

// SSIM of A against B over the middle Width columns (the whole frame when 0); -1 when unknown.
double Ssim(const QString& A, const QString& B, int Width) {
  const QString Crop = Width > 0 ? QStringLiteral("crop=%1:ih,").arg(Width) : QString();
  const TChildRun R = RunPinned(QStringLiteral("ffmpeg"),
                                {"-nostdin", "-hide_banner", "-i", A, "-i", B, "-lavfi",
                                 QStringLiteral("[0:v]%1setsar=1[a];[1:v]%1setsar=1[b];[a][b]ssim").arg(Crop), "-f",
                                 "null", "-"},
                                {});
  const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("All:([0-9.]+)")).match(Text(R.Output));
  return M.hasMatch() ? M.captured(1).toDouble() : -1;
}

// ---- One project ----

double Median(std::vector<double> V) { return V.empty() ? 0 : Percentile(std::move(V), 0.5); }

struct TSideRuns {
  std::vector<double> Wall, Cpu;
  int64_t Peak = 0;
  void Add(double W, double C, int64_t P) {
    Wall.push_back(W);
    Cpu.push_back(C);
    Peak = std::max(Peak, P);
  }
};

struct TProjectRun {
  explicit TProjectRun(const TMainRoadProject& Project) : M(Project) {}
  const TMainRoadProject& M;
  QString Folder, ProjectFile, Bench;
  QStringList Media, Graph;
  int Items = 0;     // the storyboard's items
  QJsonObject Used;  // what our export used, from its driver
  QStringList Problems;

  const TRenderBenchProject& P() const { return M.Project; }

  // Our export in a child of the benchmark program.
  TChildRun Ours(const std::vector<int>& Cores, const QString& Out, QJsonObject& Figures) {
    QFile::remove(Out);
    const QString Job = QStringList{ProjectFile, Out, QStringLiteral("%1x%2").arg(P().Width).arg(P().Height),
                                    QString::number(P().Rate), QString::number(Items), "48000", "192"}
                            .join(QLatin1Char('|'));
    TChildRun R = RunPinned(Bench, {QStringLiteral("--benchmark_filter=^ExportBenchDriver/")}, Cores,
                            {QStringLiteral("TM_EXPORT_BENCH_DRIVER=") + Job, QStringLiteral("SDL_AUDIODRIVER=dummy"),
                             QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("EGL_PLATFORM=surfaceless")});
    const QRegularExpressionMatch Found = QRegularExpression(QStringLiteral("EXPORT_BENCH (\\{.*\\})")).match(Text(R.Output));
    if (!Found.hasMatch()) {
      R.Ok = false;
      if (R.Error.isEmpty()) R.Error = Text(R.Output.right(400));
      return R;
    }
    Figures = QJsonDocument::fromJson(Found.captured(1).toUtf8()).object();
    if (!Figures["ok"].toBool()) {
      R.Ok = false;
      R.Error = QStringLiteral("our export: ") + Figures["error"].toString();
    }
    return R;
  }

  TChildRun Tool(const std::vector<int>& Cores, const QString& Out) {
    return RunPinned(QStringLiteral("ffmpeg"),
                     QStringList{"-nostdin", "-hide_banner", "-nostats", "-y"} + Graph + ToolVideoEncoderArgs(Used, 0) +
                         ToolAudioEncoderArgs(Used) + QStringList{Out},
                     Cores);
  }

  // libx264 alone on our output's frames, decoded by a second ffmpeg into a pipe (Producer: that
  // decode), so that no file holds the raw frames of a whole project.
  TChildRun Floor(const std::vector<int>& Cores, const std::vector<int>& Spare, const QString& Ours, const QString& Out,
                  TChildRun& Producer) {
    // The frames as our file has them (a file of another size than the project's is reported apart).
    const TProbe Probe = ProbeVideo(Ours);
    const QStringList Decode{"-nostdin", "-v", "error", "-i", Ours, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"};
    const QStringList Encode = QStringList{"-nostdin", "-hide_banner", "-nostats", "-y", "-f", "rawvideo", "-pix_fmt",
                                           "yuv420p", "-s", QStringLiteral("%1x%2").arg(Probe.Width).arg(Probe.Height),
                                           "-framerate", QString::number(P().Rate), "-i", "-"} +
                               ToolVideoEncoderArgs(Used, 0) + QStringList{"-an", Out};
    return RunPiped(Decode, Encode, Cores, Spare, Producer);
  }

  // The tool decoding every input of the graph to a null output.
  TChildRun Decode(const std::vector<int>& Cores) {
    const qsizetype End = Graph.indexOf(QStringLiteral("-filter_complex"));
    QStringList Args{"-nostdin", "-hide_banner", "-nostats", "-y"};
    Args << Graph.mid(0, End);
    const qsizetype Inputs = Graph.mid(0, End).count(QStringLiteral("-i"));
    for (qsizetype i = 0; i < Inputs; ++i) Args << "-map" << QStringLiteral("%1:v?").arg(i) << "-map" << QStringLiteral("%1:a?").arg(i);
    Args << "-f" << "null" << "-";
    return RunPinned(QStringLiteral("ffmpeg"), Args, Cores);
  }

  // The project's frame size, and frames and duration of File within one frame of the project's.
  bool CheckOutput(const QString& Side, const QString& File) {
    const TProbe Probe = ProbeVideo(File);
    const int64_t Want = int64_t(P().Seconds * P().Rate + 0.5);
    const bool Ok = Probe.Frames >= Want - 1 && Probe.Frames <= Want + 1 &&
                    std::abs(Probe.Duration - P().Seconds) <= 1.0 / P().Rate + 1e-6 && Probe.Width == P().Width &&
                    Probe.Height == P().Height;
    if (!Ok)
      Problems << QStringLiteral("%1: %2x%3, %4 frames, %5 s (want %6x%7, %8 frames, %9 s)")
                      .arg(Side)
                      .arg(Probe.Width)
                      .arg(Probe.Height)
                      .arg(Probe.Frames)
                      .arg(Probe.Duration)
                      .arg(P().Width)
                      .arg(P().Height)
                      .arg(Want)
                      .arg(P().Seconds);
    return Ok;
  }
};

QJsonObject Row(const QString& Figure, double Value, double Reference, const QString& Target, const QString& Unit,
                const QString& Note, int Met = -1) {
  QJsonObject R{{"figure", Figure},
                {"value", Value},
                {"reference", Reference},
                {"ratio", Reference > 0 ? Value / Reference : 0},
                {"target", Target},
                {"unit", Unit},
                {"note", Note}};
  if (Met >= 0) R["met"] = Met == 1;
  return R;
}

QString Fixed(double V, int Digits = 2) { return QString::number(V, 'f', Digits); }

// CoreSets: 1 two pinned cores only, 2 all cores only, 3 both.
void RunProject(const TMainRoadProject& M, const QString& Bench, int Runs, bool Warm, int CoreSets, QJsonArray& Rows) {
  TProjectRun Run(M);
  Run.Bench = Bench;
  const TRenderBenchProject& P = M.Project;
  std::fprintf(stderr, "%s: making media\n", qPrintable(P.Name));
  Run.Media = P.Media();
  if (Run.Media.isEmpty()) {
    Rows << Row(P.Name + QStringLiteral(": media"), 0, 0, QString(), QString(), QStringLiteral("the ffmpeg tool made no media"), 0);
    return;
  }
  Run.Folder = QFileInfo(Run.Media[0]).path() + QLatin1Char('/') + P.Name + QLatin1Char('/');
  QDir().mkpath(Run.Folder);
  Run.ProjectFile = Run.Folder + P.Name + QStringLiteral(".prjnsp");
  {
    TStoryboardModel Board;
    TProjectSplicer Project;
    Project.StoryBoard = &Board;
    P.Build(Project, Run.Media);
    Project.SaveProject(Run.ProjectFile, false, false);
    Run.Items = Project.Count();
  }
  Run.Graph = P.ToolGraph(Run.Media);
  const std::vector<int> All = AllowedCores();
  const std::vector<int> Two(All.begin(), All.begin() + std::min<size_t>(2, All.size()));
  const QString Ours = Run.Folder + QStringLiteral("ours.mp4"), Tool = Run.Folder + QStringLiteral("tool.mp4"),
                Floor = Run.Folder + QStringLiteral("floor.mp4");
  auto Fail = [&](const QString& What, const TChildRun& R) {
    std::fprintf(stderr, "%s: %s failed: %s\n", qPrintable(P.Name), qPrintable(What), qPrintable(R.Error));
    Rows << Row(P.Name + QStringLiteral(": ") + What, 0, 0, QString(), QString(), R.Error.left(300), 0);
  };
  // Ours first, which tells the encoder settings the others use; the floor encodes its frames.
  QJsonObject Figures;
  TChildRun R;
  int64_t OursPeak = 0;
  auto Prepare = [&](const std::vector<int>& Cores) {
    R = Run.Ours(Cores, Ours, Figures);
    if (!R.Ok) return false;
    OursPeak = R.Peak;
    Run.Used = Figures;
    return true;
  };
  if (Warm) {
    std::fprintf(stderr, "%s: warm-up\n", qPrintable(P.Name));
    if (!Prepare(All)) return Fail(QStringLiteral("the warm-up"), R);
    R = Run.Tool(All, Tool);
    if (!R.Ok) return Fail(QStringLiteral("the tool"), R);
  }
  for (const bool Pinned : {true, false}) {
    if (!(CoreSets & (Pinned ? 1 : 2))) continue;
    const std::vector<int>& Cores = Pinned ? Two : All;
    std::vector<int> Spare;
    for (int C : All)
      if (std::find(Cores.begin(), Cores.end(), C) == Cores.end()) Spare.push_back(C);
    const QString Where = Pinned ? QStringLiteral("2 cores") : QStringLiteral("%1 cores").arg(All.size());
    TSideRuns O, T, F, D, Fed;
    std::vector<double> Audio, Command;
    // Our timeline's marks (seconds since our process started), run by run.
    std::map<QString, std::vector<double>> Marks;
    for (int i = 0; i < Runs; ++i) {
      std::fprintf(stderr, "%s, %s: run %d of %d\n", qPrintable(P.Name), qPrintable(Where), i + 1, Runs);
      if (Run.Used.isEmpty()) {
        if (!Prepare(Cores)) return Fail(QStringLiteral("our export"), R);
      } else {
        R = Run.Ours(Cores, Ours, Figures);
        if (!R.Ok) return Fail(QStringLiteral("our export"), R);
        OursPeak = R.Peak;
      }
      // Ours: the whole export, from the process's start to the closed file (the program starts,
      // opens the project, is told to save it and writes it).
      const QJsonObject Line = Figures["timeline"].toObject();
      for (auto It = Line.begin(); It != Line.end(); ++It) Marks[It.key()].push_back(It.value().toDouble());
      O.Add(Line["file_closed"].toDouble(), Figures["cpu"].toDouble(), OursPeak);
      Command.push_back(Figures["wall"].toDouble());
      Audio.push_back(Figures["audio"].toDouble());
      Run.CheckOutput(QStringLiteral("ours (%1)").arg(Where), Ours);
      R = Run.Tool(Cores, Tool);
      if (!R.Ok) return Fail(QStringLiteral("the tool"), R);
      T.Add(R.Wall, R.Cpu, R.Peak);
      Run.CheckOutput(QStringLiteral("the tool (%1)").arg(Where), Tool);
      TChildRun Producer;
      R = Run.Floor(Cores, Spare, Ours, Floor, Producer);
      if (!R.Ok) return Fail(QStringLiteral("libx264 alone"), R);
      F.Add(R.Wall, R.Cpu, R.Peak);
      Fed.Add(Producer.Wall, Producer.Cpu, Producer.Peak);
      Run.CheckOutput(QStringLiteral("libx264 alone (%1)").arg(Where), Floor);
      R = Run.Decode(Cores);
      if (!R.Ok) return Fail(QStringLiteral("the decode"), R);
      D.Add(R.Wall, R.Cpu, R.Peak);
    }
    const double OW = Median(O.Wall), TW = Median(T.Wall), FW = Median(F.Wall), DC = Median(D.Cpu);
    const double FloorS = std::max(FW, (Median(F.Cpu) + DC) / double(Cores.size()));
    const double Limit = std::max(0.8 * TW, 1.05 * FloorS);
    const QString Name = P.Name + QStringLiteral(", ") + Where + QStringLiteral(": ");
    const double AudioS = Median(Audio);
    const auto Mark = [&](const char* Key) { return Median(Marks[QLatin1String(Key)]); };
    std::vector<double> ToFirst;
    for (size_t i = 0; i < Marks["first_frame"].size() && i < Marks["save"].size(); ++i)
      ToFirst.push_back(Marks["first_frame"][i] - Marks["save"][i]);
    const double FirstS = Median(ToFirst);
    Rows << Row(Name + QStringLiteral("export wall time"), OW, TW,
                QStringLiteral("≤ %1 s (max of 0.8 × tool %2 s, 1.05 × floor %3 s)").arg(Fixed(Limit), Fixed(0.8 * TW), Fixed(1.05 * FloorS)),
                QStringLiteral("s"),
                QStringLiteral("ours from the process's start to the closed file; ours / limit %1; from the menu command "
                               "to the end page %2 s; before the first video frame %3 s")
                    .arg(Fixed(OW / Limit), Fixed(Median(Command)), Fixed(AudioS)),
                OW <= Limit ? 1 : 0)
         << Row(Name + QStringLiteral("save to first frame"), FirstS, 0, QStringLiteral("≤ 0.5 s"), QStringLiteral("s"),
                QStringLiteral("from the file dialog's answer to the first frame the encoder took; from the job's "
                               "start %1 s")
                    .arg(Fixed(Mark("first_frame") - Mark("job"))),
                FirstS <= 0.5 ? 1 : 0)
         << Row(Name + QStringLiteral("timeline"), Mark("file_closed"), 0, QString(), QStringLiteral("s"),
                QStringLiteral("medians, s since our process started: project opened %1–%2, menu command %3, file "
                               "chosen %4, job %5, sound %6–%7, video stage %8, first frame %9, last frame %10, file closed "
                               "%11")
                    .arg(Fixed(Mark("open")), Fixed(Mark("project_ready")), Fixed(Mark("command")), Fixed(Mark("save")),
                         Fixed(Mark("job")), Fixed(Mark("sound_begun")), Fixed(Mark("sound_ended")),
                         Fixed(Mark("video_begun")), Fixed(Mark("first_frame")))
                    .arg(Fixed(Mark("last_frame")), Fixed(Mark("file_closed"))))
         << Row(Name + QStringLiteral("× real time"), OW > 0 ? P.Seconds / OW : 0, TW > 0 ? P.Seconds / TW : 0, QString(),
                QStringLiteral("×"), QStringLiteral("project %1 s; reference: the tool").arg(Fixed(P.Seconds, 1)))
         << Row(Name + QStringLiteral("CPU time"), Median(O.Cpu), Median(T.Cpu), QString(), QStringLiteral("s"),
                QStringLiteral("ours: the export in the program; the tool: its whole process"))
         << Row(Name + QStringLiteral("peak memory"), double(O.Peak) / 1048576, double(T.Peak) / 1048576,
                QStringLiteral("≤ 1024 MB"), QStringLiteral("MB"),
                QStringLiteral("ours: the whole program (window, project, export); reference: the tool"),
                O.Peak <= 1024LL * 1048576 ? 1 : 0)
         << Row(Name + QStringLiteral("floor"), FloorS, FW, QString(), QStringLiteral("s"),
                QStringLiteral("max(libx264 alone %1 s wall, (its CPU %2 s + the tool's decode CPU %3 s) / %4 cores); "
                               "reference: libx264 alone; its peak %5 MB; it read our output's frames from a pipe, "
                               "decoded with %6 s CPU %7")
                    .arg(Fixed(FW), Fixed(Median(F.Cpu)), Fixed(DC))
                    .arg(Cores.size())
                    .arg(Fixed(double(F.Peak) / 1048576, 0))
                    .arg(Fixed(Median(Fed.Cpu)))
                    .arg(Spare.empty() ? QStringLiteral("on the same cores at the lowest priority")
                                       : QStringLiteral("on the %1 other cores").arg(Spare.size())));
    const double S = Ssim(Ours, Tool, M.SameWidth);
    Rows << Row(Name + QStringLiteral("SSIM ours against the tool"), S, 0.97,
                QStringLiteral("≥ 0.97"), QString(),
                (M.SameWidth > 0 ? QStringLiteral("the middle %1 columns (the bars are blurred differently); ").arg(M.SameWidth)
                                 : QString()) +
                    QStringLiteral("frame size, and frame count and duration within one frame: %1")
                        .arg(Run.Problems.isEmpty() ? QStringLiteral("all outputs") : Run.Problems.join(QStringLiteral("; "))),
                S >= 0.97 && Run.Problems.isEmpty() ? 1 : 0);
    Run.Problems.clear();
  }
  Rows << Row(P.Name + QStringLiteral(": encoder settings"), Run.Used["vbitrate"].toDouble() / 1000, 0, QString(),
              QStringLiteral("kbit/s"),
              QStringLiteral("video bit rate from our quality page; preset %1; AAC %2 kbit/s %3 Hz %4 ch; %5x%6 at %7 frames/s")
                  .arg(QFileInfo(Run.Used["preset"].toString()).fileName())
                  .arg(Run.Used["abitrate"].toInt() / 1000)
                  .arg(Run.Used["arate"].toInt())
                  .arg(Run.Used["achannels"].toInt())
                  .arg(P.Width)
                  .arg(P.Height)
                  .arg(P.Rate));
}

QJsonObject Machine() {
  QJsonObject M;
  QFile Cpu(QStringLiteral("/proc/cpuinfo"));
  if (Cpu.open(QIODevice::ReadOnly)) {
    const QRegularExpressionMatch Model = QRegularExpression(QStringLiteral("model name\\s*:\\s*([^\\n]+)")).match(Text(Cpu.readAll()));
    if (Model.hasMatch()) M["cpu"] = Model.captured(1).trimmed();
  }
  M["cores_online"] = int(sysconf(_SC_NPROCESSORS_ONLN));
  M["cores_allowed"] = int(AllowedCores().size());
  M["memory_MB"] = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGE_SIZE)) / 1048576;
  M["kernel"] = QSysInfo::kernelVersion();
  M["os"] = QSysInfo::prettyProductName();
  QFile Load(QStringLiteral("/proc/loadavg"));
  if (Load.open(QIODevice::ReadOnly)) M["load_at_start"] = Text(Load.readAll()).trimmed();
  M["ffmpeg"] = FirstLine(QStringLiteral("ffmpeg"), {"-hide_banner", "-version"});
  M["libx264"] = Text(RunPinned(QStringLiteral("dpkg-query"), {"-W", "-f", "${Package} ${Version}; ", "libx264-*"}, {}).Output).trimmed();
  M["libavcodec"] = QStringLiteral("%1.%2.%3 (ours, linked)")
                        .arg(LIBAVCODEC_VERSION_MAJOR)
                        .arg(LIBAVCODEC_VERSION_MINOR)
                        .arg(LIBAVCODEC_VERSION_MICRO);
  M["qt"] = QString::fromLatin1(qVersion());
  M["note"] = QStringLiteral("a shared machine: other builds ran beside this one, so the figures are noisy");
  return M;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("EGL_PLATFORM", "surfaceless", 0);
  QApplication App(argc, argv);
  QString JsonFile, Only;
  // The run script passes no options: TM_MAINROAD_RUNS and TM_MAINROAD_WARM_UP=0 set them there.
  int Runs = qEnvironmentVariableIntValue("TM_MAINROAD_RUNS") > 0 ? qEnvironmentVariableIntValue("TM_MAINROAD_RUNS") : 3;
  bool Warm = qgetenv("TM_MAINROAD_WARM_UP") != "0";
  int CoreSets = 3;
  const QStringList Args = App.arguments();
  for (qsizetype i = 1; i < Args.size(); ++i) {
    if (Args[i] == QLatin1String("--json") && i + 1 < Args.size()) JsonFile = Args[++i];
    else if (Args[i] == QLatin1String("--runs") && i + 1 < Args.size()) Runs = std::max(1, Args[++i].toInt());
    else if (Args[i] == QLatin1String("--only") && i + 1 < Args.size()) Only = Args[++i];
    else if (Args[i] == QLatin1String("--no-warm-up")) Warm = false;
    else if (Args[i] == QLatin1String("--cores") && i + 1 < Args.size() &&
             (Args[i + 1] == QLatin1String("two") || Args[i + 1] == QLatin1String("all")))
      CoreSets = Args[++i] == QLatin1String("two") ? 1 : 2;
    else {
      std::fprintf(stderr, "usage: mainroad_export --json <file> [--runs N] [--no-warm-up] [--only <project name part>] [--cores two|all]\n");
      return 2;
    }
  }
  if (JsonFile.isEmpty()) {
    std::fprintf(stderr, "usage: mainroad_export --json <file> [--runs N] [--no-warm-up] [--only <project name part>] [--cores two|all]\n");
    return 2;
  }
  const QString Bench = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_tessaromedia");
  QJsonArray Rows;
  QJsonObject Out{{"section", QStringLiteral("Export")}, {"machine", Machine()}};
  if (!QFileInfo(Bench).isExecutable()) {
    Rows << Row(QStringLiteral("export"), 0, 0, QString(), QString(), QStringLiteral("bench_tessaromedia is not built beside this program"), 0);
  } else {
    CreateTempManager();
    InitFoundation();
    for (const TMainRoadProject& M : MainRoadProjects())
      if (Only.isEmpty() || M.Project.Name.contains(Only)) RunProject(M, Bench, Runs, Warm, CoreSets, Rows);
    FreeTempManager();
  }
  Out["runs"] = Runs;
  Out["warm_up"] = Warm;
  Out["rows"] = Rows;
  QFile F(JsonFile);
  if (!F.open(QIODevice::WriteOnly) || F.write(QJsonDocument(Out).toJson()) < 0) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(JsonFile));
    return 1;
  }
  return 0;
}
