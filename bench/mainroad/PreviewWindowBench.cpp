// mainroad_preview: the real main window, pinned to two cores with SDL's dummy sound driver and
// the player view on its CPU path, plays the 60-s preview project from start to end: three
// 1080p30 H.264 + AAC clips of 21, 20 and 21 s (groups of 15 frames) joined by two 1-s dissolves,
// sepia on the second, opened from its project file. From the preview engine's counters: frames
// the view tick passed over and frames the players dropped (their decoders' drops and frames a
// full ring pushed out), over the frames due; the longest run of pictures missing on screen; the
// interval between new pictures (p99); the sound-to-picture offset (p99) of the frames shown while
// the sound played, from the first frame shown; the user-interface thread's lateness (p99) on a
// 10-ms probe timer. Beside them, in the same run on the same cores, the ffmpeg tool decoding the
// first clip scaled to the preview's size to its null output. Writes JSON with --json <file>.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <map>
#include <mutex>

#include "program/window/Main.h"
#include "program/app/MainProgram.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/media/RenderOpenGL.h"
#include "engine/media/OldBackend.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "PreviewProbes.h"
#include "WindowBench.h"
#include "controls/ImageButton.h"
#include "platform/widgets/ExtCtrls.h"
#include "support/PreviewFixtures.h"
#include "support/TestSupport.h"

namespace {

constexpr int64_t FrameUs = 33333;  // 30 frames a second

QString MakeClip(int32_t Seconds, int32_t Pitch) {
  const QString File = TestRootDir() + QStringLiteral("clip-%1s-%2.mp4").arg(Seconds).arg(Pitch);
  QProcess Tool;
  Tool.start(QStringLiteral("ffmpeg"),
             {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
              QStringLiteral("testsrc2=s=1920x1080:r=30:d=%1").arg(Seconds), "-f", "lavfi", "-i",
              QStringLiteral("sine=f=%1:d=%2").arg(Pitch).arg(Seconds), "-c:v", "libx264", "-preset", "ultrafast",
              "-pix_fmt", "yuv420p", "-g", "15", "-keyint_min", "15", "-sc_threshold", "0", "-c:a", "aac", "-shortest",
              File});
  if (!Tool.waitForFinished(600000) || Tool.exitCode() != 0) return QString();
  return File;
}

QString SepiaEffects() {
  TVideoEffectsManager M;
  auto E = std::make_unique<TSepiaEffect>();
  E->Enabled = true;
  M.AddImageEffect(std::move(E));
  return M.SaveToString();
}

// The project file of the three clips; "" when a clip could not be made or probed.
QString MakeProject() {
  const QString Clips[3] = {MakeClip(21, 440), MakeClip(20, 550), MakeClip(21, 660)};
  TPreviewBoard B;
  for (int i = 0; i < 3; ++i) {
    if (Clips[i].isEmpty()) return QString();
    TVideoItemFile* V = B.AddVideo(Clips[i]);
    if (!V) return QString();
    V->Transition.Index = 7;
    V->Transition.Duration = i < 2 ? 1000 : 0;
    if (i == 1) V->EffectsData = SepiaEffects();
  }
  B.LayOut();
  const QString File = TestRootDir() + QStringLiteral("preview60.prjnsp");
  B.Project.SaveProject(File, false, true);
  return QFile::exists(File) ? File : QString();
}

// Pictures missing between successive stamps of one item's run; the longest gap into Longest.
int64_t Gaps(const std::vector<int64_t>& Stamps, int64_t& Longest) {
  int64_t Missing = 0;
  for (size_t i = 1; i < Stamps.size(); ++i) {
    const int64_t Step = Stamps[i] - Stamps[i - 1];
    if (Step <= 0) continue;
    const int64_t Gap = (Step + FrameUs / 2) / FrameUs - 1;
    if (Gap <= 0) continue;
    Missing += Gap;
    Longest = std::max(Longest, Gap);
  }
  return Missing;
}

// The p-th offset (ms) of the merged counts (index: whole ms).
double CountsPercentile(const std::vector<int64_t>& Counts, double P) {
  int64_t Total = 0;
  for (int64_t C : Counts) Total += C;
  if (Total == 0) return 0;
  const int64_t Rank = static_cast<int64_t>(P * double(Total - 1) + 0.5);
  int64_t Seen = 0;
  for (size_t i = 0; i < Counts.size(); ++i) {
    Seen += Counts[i];
    if (Seen > Rank) return double(i) + 1;  // the upper edge of the bucket
  }
  return double(Counts.size());
}

}  // namespace

int main(int argc, char** argv) {
  const QString Pinned = PrepareWindowBenchProcess(2);
  const QString Json = JsonArgument(argc, argv);
  int Status = 0;
  {
    QApplication App(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VLM Software"));
    QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
    TRenderOpenGL::SetOpenGLForbidden(true);  // the player view's CPU path
    TMainForm* Main = ProgramStart();
    if (!Main) {
      std::fprintf(stderr, "mainroad_preview: the main window was not created\n");
      return 1;
    }
    const QJsonObject Machine = WindowBenchMachine(Pinned);
    std::printf("mainroad_preview: making the clips\n");
    std::fflush(stdout);
    const QString Project = MakeProject();
    if (Project.isEmpty()) {
      std::fprintf(stderr, "mainroad_preview: the ffmpeg tool could not make the clips\n");
      ProgramEnd();
      return 1;
    }
    Main->OpenProjectFile(Project);
    TPlayers* P = Main->FFPlayers;
    if (Main->Editor->Count() != 3 || !P ||
        !WaitEvents([&] { return P->MainPlayerContext() && !P->Seeking(true) && !P->IsBusy(); }, 60)) {
      std::fprintf(stderr, "mainroad_preview: the project did not open\n");
      ProgramEnd();
      return 1;
    }
    WaitEvents([] { return false; }, 2);  // the first picture and the slots' preparation settle
    const int32_t W = Main->FrameWidth(), H = Main->FrameHeight();

    QElapsedTimer Wall;
    Wall.start();
    // The new pictures the view ticks showed: the main slot's play frame after each tick.
    std::vector<TShownPicture> Shown;
    const auto Tick = RecordShownPictures(Main, P, Wall, Shown);
    TLatenessProbe Probe(Wall);
    int64_t PassedBefore = 0, OverflowBefore = 0;
    for (int32_t s = 0; s < 3; ++s) {
      PassedBefore += P->GetPlayerContext(s)->PassedOverFrames();
      OverflowBefore += P->GetPlayerContext(s)->RingOverflowFrames();
    }
    // The decoders' counts start at each open: kept per slot as they stand before each switch.
    std::map<int32_t, TFFPlayerStatistics> PackStats;
    auto KeepPackStats = [&] {
      for (int32_t s = 0; s < 3; ++s)
        if (TPlayerNew* N = P->GetPlayerContext(s)->PlayerNew(); N && N->Pack()) {
          TFFPlayerStatistics St = N->Pack()->Statistics();
          TFFPlayerStatistics& Kept = PackStats[s * 100 + P->GetPlayerContext(s)->IndexVideo()];
          if (St.ShownFrames >= Kept.ShownFrames) Kept = St;
        }
    };
    QTimer Keeper;
    Keeper.setInterval(50);
    QObject::connect(&Keeper, &QTimer::timeout, KeepPackStats);
    std::printf("mainroad_preview: playing\n");
    std::fflush(stdout);
    Probe.Start();
    Keeper.start();
    const double Cpu0 = double(clock()) / CLOCKS_PER_SEC;
    ClickWidget(Main->ButtonPlay);
    const bool Started = WaitEvents([&] { return P->Playing(); }, 30);
    const double StartMs = Wall.nsecsElapsed() / 1e6;
    const bool Ended = Started && WaitEvents([&] { return !P->Playing(); }, 200);
    const double PlayedS = (Wall.nsecsElapsed() / 1e6 - StartMs) / 1000;
    const double CpuS = double(clock()) / CLOCKS_PER_SEC - Cpu0;
    KeepPackStats();
    Probe.Stop();
    Keeper.stop();
    Main->TimerView->OnTimer = Tick;
    if (!Ended) {
      std::fprintf(stderr, "mainroad_preview: the project did not play to its end\n");
      Status = 1;
    }

    int64_t Passed = -PassedBefore, Overflow = -OverflowBefore, Decoder = 0;
    for (int32_t s = 0; s < 3; ++s) {
      Passed += P->GetPlayerContext(s)->PassedOverFrames();
      Overflow += P->GetPlayerContext(s)->RingOverflowFrames();
    }
    std::vector<int64_t> Offsets;
    for (const auto& [Key, St] : PackStats) {
      Decoder += St.DroppedFrames;
      if (Offsets.size() < St.AVOffsetMsCounts.size()) Offsets.resize(St.AVOffsetMsCounts.size());
      for (size_t i = 0; i < St.AVOffsetMsCounts.size(); ++i) Offsets[i] += St.AVOffsetMsCounts[i];
    }
    // Frames due: each item's run of shown stamps from its first to its last.
    std::map<int32_t, std::vector<int64_t>> ByItem;
    for (const TShownPicture& S : Shown) ByItem[S.Item].push_back(S.PTS);
    int64_t Due = 0, Missing = 0, Longest = 0;
    for (auto& [Item, Stamps] : ByItem) {
      Missing += Gaps(Stamps, Longest);
      const auto [Lo, Hi] = std::minmax_element(Stamps.begin(), Stamps.end());
      Due += (*Hi - *Lo + FrameUs / 2) / FrameUs + 1;
    }
    std::vector<double> Intervals;
    for (size_t i = 1; i < Shown.size(); ++i) Intervals.push_back(Shown[i].AtMs - Shown[i - 1].AtMs);

    // The ffmpeg tool decoding the first clip at the preview's size, on the same cores.
    double ToolFps = 0;
    {
      const QString First = TestRootDir() + QStringLiteral("clip-21s-440.mp4");
      QProcess Tool;
      QElapsedTimer T;
      T.start();
      Tool.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", First, "-an", "-vf",
                                            QStringLiteral("scale=%1:%2").arg(W).arg(H), "-f", "null", "-"});
      if (Tool.waitForFinished(600000) && Tool.exitCode() == 0) ToolFps = 21.0 * 30.0 / (T.nsecsElapsed() / 1e9);
    }

    const QString Size = QStringLiteral("%1 x %2").arg(W).arg(H);
    const double PictureRate = PlayedS > 0 ? double(Shown.size()) / PlayedS : 0;
    std::vector<TBenchRow> Rows{
        {QStringLiteral("preview: frames dropped by the view tick"), double(Passed), double(Due), QStringLiteral("0"),
         QStringLiteral("frames"),
         QStringLiteral("frames the view tick passed over unshown, over the frames due (the reference); ") + Size},
        {QStringLiteral("preview: frames dropped by the players"), double(Decoder + Overflow), double(Due),
         QStringLiteral("0"), QStringLiteral("frames"),
         QStringLiteral("decoder drops %1 + frames a full ring pushed out %2, over the frames due").arg(Decoder).arg(Overflow)},
        {QStringLiteral("preview: pictures missing on screen"), double(Missing), double(Due), QStringLiteral("0"),
         QStringLiteral("frames"),
         QStringLiteral("gaps in the stamps of the pictures shown, item by item; longest run %1").arg(Longest)},
        {QStringLiteral("preview: longest run of missing pictures"), double(Longest), 1, QStringLiteral("0"),
         QStringLiteral("frames"), QStringLiteral("reference: one frame")},
        {QStringLiteral("preview: picture interval p99"), BenchPercentile(Intervals, 0.99), FrameUs / 1000.0,
         QStringLiteral("<= 40 ms"), QStringLiteral("ms"),
         QStringLiteral("between new pictures shown; reference: the frame duration; p50 %1 ms; %2 pictures/s")
             .arg(BenchPercentile(Intervals, 0.5), 0, 'f', 1)
             .arg(PictureRate, 0, 'f', 1)},
        {QStringLiteral("preview: A/V drift p99"), CountsPercentile(Offsets, 0.99), FrameUs / 1000.0,
         QStringLiteral("<= 20 ms"), QStringLiteral("ms"),
         QStringLiteral("sound clock against the frame shown, from the first frame shown (1-ms buckets, upper edge); "
                        "reference: the frame duration")},
        {QStringLiteral("preview: UI lateness p99"), BenchPercentile(Probe.Late, 0.99), 10, QStringLiteral("<= 16 ms"),
         QStringLiteral("ms"), QStringLiteral("lateness of a 10-ms probe timer; reference: its interval")},
        {QStringLiteral("preview: ffmpeg tool decode-only rate"), ToolFps, 30, QStringLiteral("reported"),
         QStringLiteral("frames/s"),
         QStringLiteral("the first clip scaled to %1 to its null output, same cores; reference: the project's 30 "
                        "frames/s; our playback used %2 CPU s per s")
             .arg(Size)
             .arg(PlayedS > 0 ? CpuS / PlayedS : 0, 0, 'f', 2)}};
    if (!WriteWindowBenchReport(Json, QStringLiteral("Preview"), Machine, Rows)) Status = 1;
    ProgramEnd();
  }
  EndWindowBenchProcess();
  return Status;
}
