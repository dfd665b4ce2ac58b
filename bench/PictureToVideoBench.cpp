// The slides' pre-render: ten 1920 x 1080 stills of 4 s each made into their own videos (libx264 at
// the HD preset's 8 Mbit/s, 25 frames a second, parts of five as a project export makes them)
// against the ffmpeg tool encoding the same stills one after another (-loop 1, the same codec, bit
// rate, size and rate). On two pinned cores and on all of the process's cores (the tool gets
// -threads at the same count); median of 3 after a warm-up. Target: ours <= 1.1 x the tool.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "BenchMedia.h"
#include "Dialogs/DlgCreateVideo/PictureToVideo.h"
#include "program/app/Startup.h"
#include "foundation/Utils.h"

namespace {

constexpr int kSlides = 10;
constexpr int64_t kSlideUs = 4000000;
constexpr int32_t kSlideBitrate = 8000000;

// Ten 1920 x 1080 JPEG photos, each of its own colours.
QStringList PictureToVideoStills() {
  QStringList Files;
  for (int i = 0; i < kSlides; ++i)
    Files << MakeBenchFile(QStringLiteral("p2v-still%1.jpg").arg(i),
                           {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=1920x1080:r=1,hue=h=%1,format=rgb24").arg(i * 36),
                            "-frames:v", "1", "-q:v", "3"});
  return Files.contains(QString()) ? QStringList() : Files;
}

// Our pre-render of the stills into Folder; the seconds it took, < 0 when it failed.
double PictureToVideoOurs(const QStringList& Stills, const QString& Folder) {
  QDir(Folder).removeRecursively();
  QDir().mkpath(Folder);
  TPictureToVideo P;
  InitOldOutputOptions(P.VideoOO);
  P.VideoOO.VideoCodec = QStringLiteral("libx264");
  P.VideoOO.VideoBitrate = kSlideBitrate;
  P.VideoOO.FrameRate = QStringLiteral("25");
  P.FrameRate = QStringLiteral("25");
  P.FrameSize = QStringLiteral("1920x1080");
  P.TempFolder = Folder;
  for (const QString& Still : Stills) {
    TPictureToVideoSlide S;
    S.Picture = Still;
    P.Slides.push_back(S);
    P.PicDurration.push_back(kSlideUs);
    P.Durration.push_back(kSlideUs);
  }
  int End = 0;
  P.OnDone = [&] { End = 1; };
  P.OnFailed = [&] { End = -1; };
  const Clock::time_point Start = Clock::now();
  P.Convert();
  while (End == 0) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  const double S = Seconds(Clock::now() - Start);
  return End > 0 && P.ListPicVideo.size() == kSlides ? S : -1;
}

// The tool's encode of the same stills, one file after another; the seconds it took, < 0 when it
// failed.
double PictureToVideoTool(const QStringList& Stills, const QString& Folder, int Threads) {
  QDir(Folder).removeRecursively();
  QDir().mkpath(Folder);
  const Clock::time_point Start = Clock::now();
  for (int i = 0; i < Stills.size(); ++i) {
    QStringList Args{"-nostdin", "-v", "error", "-y", "-loop", "1", "-framerate", "25", "-t",
                     QString::number(double(kSlideUs) / 1e6), "-i", Stills[i], "-c:v", "libx264", "-b:v",
                     QString::number(kSlideBitrate), "-s", "1920x1080", "-r", "25", "-pix_fmt", "yuv420p"};
    if (Threads > 0) Args << "-threads" << QString::number(Threads);
    Args << Folder + QStringLiteral("still%1.mkv").arg(i);
    QProcess Tool;
    Tool.start(QStringLiteral("ffmpeg"), Args);
    if (!Tool.waitForFinished(600000) || Tool.exitCode() != 0) return -1;
  }
  return Seconds(Clock::now() - Start);
}

double MedianOf(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

// Argument: cores (2, or 0 for all of the process's cores).
void PictureToVideoBench(benchmark::State& State) {
  static const bool Started = [] {
    InitFoundation();
    return true;
  }();
  (void)Started;
  const QStringList Stills = PictureToVideoStills();
  if (Stills.isEmpty()) {
    State.SkipWithError("the ffmpeg tool made no stills");
    return;
  }
  std::unique_ptr<TTwoCores> Cores;
  if (State.range(0) == 2) Cores = std::make_unique<TTwoCores>();
  const int Threads = State.range(0) == 2 ? 2 : GetProcessorCount();
  const QString Folder = QFileInfo(Stills[0]).path() + QStringLiteral("/p2v-out/");
  const QString Ours = Folder + QStringLiteral("ours/"), Tool = Folder + QStringLiteral("tool/");
  for (auto _ : State) {
    // Warm-up.
    if (PictureToVideoOurs(Stills, Ours) < 0 || PictureToVideoTool(Stills, Tool, Threads) < 0) {
      State.SkipWithError("a warm-up failed");
      return;
    }
    std::vector<double> O, T;
    for (int i = 0; i < 3; ++i) {
      O.push_back(PictureToVideoOurs(Stills, Ours));
      T.push_back(PictureToVideoTool(Stills, Tool, Threads));
    }
    if (*std::min_element(O.begin(), O.end()) < 0 || *std::min_element(T.begin(), T.end()) < 0) {
      State.SkipWithError("a run failed");
      return;
    }
    const double OM = MedianOf(O), TM = MedianOf(T);
    State.SetIterationTime(OM);
    State.counters["threads"] = Threads;
    State.counters["ours_s"] = OM;
    State.counters["tool_s"] = TM;
    State.counters["ratio_to_tool"] = TM > 0 ? OM / TM : 0;
    State.counters["meets_target"] = OM <= 1.1 * TM ? 1 : 0;
  }
  QDir(Folder).removeRecursively();
}

}  // namespace

BENCHMARK(PictureToVideoBench)->Arg(2)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
