// The main window's view tick.
//
//   BM_PreviewLoopTick/size:S/case:C  one view tick of the window over the real preview engine, the
//                              frames composed already: S 0 = 800 x 450, 1 = 1920 x 1080; C 0 the plain
//                              picture, 1 the closing transition at p = 0.5 (a dissolve into the next
//                              clip's frame)
//
// Counters: tick_us (CPU microseconds of the user-interface thread per tick), ref_us (the same frame
// drawn with QPainter onto a page-sized picture, plus for case 1 the library's transition on the same
// two frames, timed in the same run) and ratio = tick_us / ref_us. Target: within 1.3x.
//
//   BM_PreviewLoopPlayback/cores:N  the window (offscreen, dummy sound, the 800 x 450 preview) plays a
//                              generated 20-s project from start to end: two 10.5-s 1080p25 H.264 clips
//                              (GOP 60, sound) joined by a 1-s mask transition, on N cores.
//
// Counters: pictures_per_s (new pictures the view ticks showed), dropped (source pictures of the
// playing clip never shown: gaps in the shown time stamps), dropped_pct (of the project's 500),
// longest_run (most pictures dropped in a row), player_dropped (of those, the ones the players never
// delivered to their rings), interval_p50_ms / interval_p99_ms (between new pictures, the item switch
// and the transition included), probe_late_p99_ms (lateness of a 10-ms timer on the user-interface
// thread), cpu_s_per_s (process CPU seconds per second of playback), ffmpeg_x_realtime (the ffmpeg
// program decoding the same clip scaled to 450 lines on the same cores, times real time). Targets: no
// dropped picture on 4 cores, at most 0.5 % and never two in a row on 2; interval p99 <= 40 ms;
// probe lateness p99 <= 16 ms.
//
//   BM_PreviewPausedChange      the window's 1920 x 1080 preview paused on a 1080p25 clip; each
//                              iteration mirrors the clip as the clip-properties panel does (the slot's
//                              chain, the ring emptied, the standing frame handed on again, the
//                              frames marked) and runs the view until the page shows the mirrored
//                              frame (the still composer's hand-over included).
//
// Counters: change_ms (wall milliseconds from the change to the page drawn), ref_ms (composing the
// same decoded frame directly with the slot's chain and drawing it onto a page-sized picture, timed
// in the same run), ratio = change_ms / ref_ms. Target: within 1.3x.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <thread>
#include <map>
#include <mutex>

#include "BenchMedia.h"
#include "engine/effects/EffectsManager.h"
#include "PreviewProbes.h"
#include "program/window/Main.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/Consts.h"
#include "program/routines/LibMainFormFrames.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxFormat.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/PreviewFixtures.h"

namespace {

double ThreadCpuUs() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return double(T.tv_sec) * 1e6 + double(T.tv_nsec) / 1e3;
}

TPlxPage* BenchFirstPage(TMainForm& Main) {
  TPlxView* View = Main.PlxProjectView->View();
  return View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

// A window over B's storyboard with a W x H preview and its player set P, the items timed and the
// position bar as long as the project.
std::unique_ptr<TMainForm> BenchPreviewWindow(TPreviewBoard& B, int32_t W, int32_t H, std::unique_ptr<TPlayers>& P) {
  auto Main = std::make_unique<TMainForm>();
  Main->Editor = &B.Project;
  Main->TimeLine = &B.Board;
  Main->PanelPLX->resize(W, H);
  Main->PlxProjectView->setGeometry(0, 0, W, H);
  Main->SetFrameWidth(W);
  Main->SetFrameHeight(H);
  TPlxView* View = Main->PlxProjectView->View();
  View->Empty();
  View->Format()->SetSize(TFloatPoint(W, H));
  View->ApplyPageSize(TFloatPoint(W, H));
  P = PreviewPlayers(B, W, H);
  Main->FFPlayers = P.get();
  Main->ConnectPlayersEvents();
  Main->InitTimesOffset();
  SetTimePosbarMax(Main->ProgressBar, B.Project.GetProjectDuration());
  return Main;
}

void BM_PreviewLoopTick(benchmark::State& state) {
  const TTwoCores Cores;
  ProgramClosing = false;
  const int32_t W = state.range(0) == 0 ? 800 : 1920;
  const int32_t H = state.range(0) == 0 ? 450 : 1080;
  const bool Transition = state.range(1) == 1;
  TPreviewBoard B;
  const QString File = MediaFixture(QStringLiteral("gray.mp4"));
  for (int i = 0; i < 2; ++i) {
    TVideoItemFile* V = B.AddVideo(File);
    if (!V) {
      state.SkipWithError("the clip did not probe");
      return;
    }
    V->Transition.Duration = 500;
    V->Transition.Index = 0;
  }
  B.LayOut();
  std::unique_ptr<TPlayers> P;
  auto Main = BenchPreviewWindow(B, W, H, P);
  Main->FFPlayersSeek(Transition ? 1400000 : 800000, true, true);
  // Seeks land outside transitions: frame steps go into it, and the next slot is made ready.
  for (int i = 0; Transition && i < 10 && P->MainPlayer()->CurrentPTS() < 1550000; ++i) Main->ButtonNextStepClick();
  if (TPlayerContext* Ns = P->GetNextPlayerContext(); Transition && Ns)
    for (int i = 0; i < 3000 && !Ns->isReady(); ++i) TPlayers::WaitStep();
  P->SetProgressTransition(0.5f);
  TPlxPage* Page = BenchFirstPage(*Main);
  if (!Page || !Page->Bitmap()) {
    state.SkipWithError("no page");
    Main->FFPlayers = Main->FPlayersOwned.get();
    P.reset();
    return;
  }
  // One tick composes the frames (a standing one beside this thread); the timed ones draw them.
  Main->FUpdatePosition = true;
  Main->TimerViewTimer();
  TPlayerContext* Slot = P->MainPlayerContext();
  for (int i = 0; i < 3000 && Slot->ComposingStill(); ++i) TPlayers::WaitStep();
  QCoreApplication::processEvents();
  TBitmap32 Frame, Next;
  Frame.Assign(Slot->Frame(Slot->IdxFramePlay()).BmpEff);
  if (TPlayerContext* N = P->GetNextPlayerContext()) Next.Assign(N->Frame(N->IdxFramePlay()).BmpEff);
  if (Next.Width() != Frame.Width() || Next.Height() != Frame.Height()) {
    Next.SetSize(Frame.Width(), Frame.Height());
    Next.Clear(0xFF000000u);
  }
  // The picture the timed ticks must draw: the transition's or the plain frame.
  const bool Blended = Page->Bitmap()->Pixel(W / 2, H / 2) != Frame.Pixel(Frame.Width() / 2, Frame.Height() / 2);
  state.counters["transition_drawn"] = Blended ? 1 : 0;
  double Tick = 0, Ref = 0;
  int64_t N = 0;
  QImage Target(W, H, QImage::Format_ARGB32);
  const QImage FrameImage = Frame.ToImage();
  TBitmap32 Src, Dst;
  for (auto _ : state) {
    Main->FUpdatePosition = true;
    // A page that holds the tick's frame already is left as it is: each timed tick draws it anew.
    Page->Bitmap()->Changed();
    const double T0 = ThreadCpuUs();
    Main->TimerViewTimer();
    const double T1 = ThreadCpuUs();
    // The reference: the same drawing by Qt (and the transition by the library).
    if (Transition) {
      Src.Assign(Frame);
      Dst.Assign(Next);
      DrawTransitionFrame(0.5, Src, Dst, Src.Width(), Src.Height(), TMainForm::PreviewTransitionEffect(0), nullptr);
    }
    {
      QPainter Painter(&Target);
      Painter.setCompositionMode(QPainter::CompositionMode_Source);
      if (Transition)
        Painter.drawImage(0, 0, Src.ToImage());
      else
        Painter.drawImage(0, 0, FrameImage);
    }
    const double T2 = ThreadCpuUs();
    Tick += T1 - T0;
    Ref += T2 - T1;
    ++N;
  }
  state.counters["tick_us"] = Tick / double(std::max<int64_t>(N, 1));
  state.counters["ref_us"] = Ref / double(std::max<int64_t>(N, 1));
  state.counters["ratio"] = Ref > 0 ? Tick / Ref : 0;
  Main->FFPlayers = Main->FPlayersOwned.get();
  P.reset();
  Main.reset();
  ProgramClosing = false;
}
// Pictures missing between successive time stamps of one run (25 frames/s); a stamp going back
// starts a new run. Adds them to Dropped and keeps the longest gap in Longest.
void CountGaps(const std::vector<int64_t>& Stamps, int64_t& Dropped, int64_t& Longest) {
  for (size_t i = 1; i < Stamps.size(); ++i) {
    const int64_t Step = Stamps[i] - Stamps[i - 1];
    if (Step <= 0) continue;
    const int64_t Gap = (Step + 20000) / 40000 - 1;
    if (Gap <= 0) continue;
    Dropped += Gap;
    Longest = std::max(Longest, Gap);
  }
}

void BM_PreviewLoopPlayback(benchmark::State& state) {
  const TTwoCores Cores(int(state.range(0)));
  ProgramClosing = false;
  const QStringList Clip{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "60", "-keyint_min",
                         "60", "-sc_threshold", "0", "-c:a", "aac", "-shortest"};
  const QString First = MakeBenchFile(QStringLiteral("loop-a.mp4"), QStringList{"-f", "lavfi", "-i",
                                                                                "testsrc2=s=1920x1080:r=25:d=10.5",
                                                                                "-f", "lavfi", "-i", "sine=f=440:d=10.5"} +
                                                                        Clip);
  const QString Second = MakeBenchFile(QStringLiteral("loop-b.mp4"), QStringList{"-f", "lavfi", "-i",
                                                                                 "testsrc=s=1920x1080:r=25:d=10.5",
                                                                                 "-f", "lavfi", "-i", "sine=f=660:d=10.5"} +
                                                                         Clip);
  if (First.isEmpty() || Second.isEmpty()) {
    state.SkipWithError("the ffmpeg program made no clips");
    return;
  }
  TPreviewBoard B;
  TVideoItemFile* A = B.AddVideo(First);
  TVideoItemFile* Bv = B.AddVideo(Second);
  if (!A || !Bv) {
    state.SkipWithError("the clips did not probe");
    return;
  }
  A->Transition.Duration = 1000;
  A->Transition.Index = 59;  // the first mask transition
  Bv->Transition.Duration = 0;
  B.LayOut();
  constexpr int32_t W = 800, H = 450;
  std::unique_ptr<TPlayers> P;
  auto Main = BenchPreviewWindow(B, W, H, P);
  // The pictures each player put into its ring (the players' own drops show as gaps there).
  std::mutex StoredLock;
  std::map<TObject*, std::vector<int64_t>> Stored;
  const auto Hook = P->OnVideoHook;
  P->OnVideoHook = [&, Hook](TObject* Sender, QImage& Bitmap, int64_t PTS, bool& Update) {
    {
      std::lock_guard<std::mutex> L(StoredLock);
      Stored[Sender].push_back(PTS);
    }
    if (Hook) Hook(Sender, Bitmap, PTS, Update);
  };
  Main->FFPlayersSeek(0, true, true);
  QElapsedTimer Wall;
  // The pictures the view ticks showed: the main slot's play frame after each tick.
  std::vector<TShownPicture> Shown;
  RecordShownPictures(Main.get(), P.get(), Wall, Shown);
  TLatenessProbe Probe(Wall);
  double PlayedMs = 0, Cpu = 0;
  bool Ended = false;
  for (auto _ : state) {
    QEventLoop Loop;
    QTimer Watch;
    Watch.setInterval(20);
    bool Started = false;
    double StartMs = 0;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
      const double Now = double(Wall.nsecsElapsed()) / 1e6;
      if (!Started && P->Playing()) {
        Started = true;
        StartMs = Now;
      }
      if ((Started && !P->Playing()) || Now > 90000) {
        Ended = Started && !P->Playing();
        PlayedMs = Now - StartMs;
        Loop.quit();
      }
    });
    Wall.start();
    const double Cpu0 = ProcessCpuSeconds();
    Watch.start();
    Probe.Start();
    Main->ButtonPlayClick();
    Loop.exec();
    Probe.Stop();
    Cpu = ProcessCpuSeconds() - Cpu0;
  }
  if (!Ended) state.SkipWithError("the project did not play to its end");
  // Drops on screen, item by item; the players' own apart.
  int64_t Dropped = 0, Longest = 0, PlayerDropped = 0, PlayerLongest = 0;
  std::map<int32_t, std::vector<int64_t>> ByItem;
  for (const TShownPicture& S : Shown) ByItem[S.Item].push_back(S.PTS);
  for (const auto& [Item, Stamps] : ByItem) CountGaps(Stamps, Dropped, Longest);
  {
    std::lock_guard<std::mutex> L(StoredLock);
    for (const auto& [Sender, Stamps] : Stored) CountGaps(Stamps, PlayerDropped, PlayerLongest);
  }
  std::vector<double> Intervals;
  for (size_t i = 1; i < Shown.size(); ++i) Intervals.push_back(Shown[i].AtMs - Shown[i - 1].AtMs);
  const double Seconds = std::max(PlayedMs, 1.0) / 1000.0;
  state.counters["pictures_per_s"] = double(Shown.size()) / Seconds;
  state.counters["dropped"] = double(Dropped);
  state.counters["dropped_pct"] = 100.0 * double(Dropped) / 500.0;
  state.counters["longest_run"] = double(Longest);
  state.counters["player_dropped"] = double(PlayerDropped);
  state.counters["interval_p50_ms"] = Percentile(Intervals, 0.5);
  state.counters["interval_p99_ms"] = Percentile(Intervals, 0.99);
  state.counters["probe_late_p99_ms"] = Percentile(Probe.Late, 0.99);
  state.counters["cpu_s_per_s"] = Cpu / Seconds;
  state.counters["played_s"] = Seconds;
  // The ffmpeg program on the same cores: the first clip decoded and scaled to 450 lines.
  {
    QProcess Ff;
    const auto T0 = Clock::now();
    Ff.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", First, "-vf", "scale=-2:450", "-f", "null", "-"});
    const bool Done = Ff.waitForFinished(300000) && Ff.exitCode() == 0;
    const double Took = std::chrono::duration<double>(Clock::now() - T0).count();
    state.counters["ffmpeg_x_realtime"] = Done && Took > 0 ? 10.5 / Took : 0;
  }
  Main->FFPlayers = Main->FPlayersOwned.get();
  P.reset();
  Main.reset();
  ProgramClosing = false;
}
void BM_PreviewPausedChange(benchmark::State& state) {
  ProgramClosing = false;
  const int32_t W = 1920, H = 1080;
  const QString File = MakeBenchVideoWithTone(QStringLiteral("paused-1080p.mp4"), QStringLiteral("1920x1080"));
  TPreviewBoard B;
  TVideoItemFile* V = File.isEmpty() ? nullptr : B.AddVideo(File);
  if (!V) {
    state.SkipWithError("the clip could not be made");
    return;
  }
  B.LayOut();
  std::unique_ptr<TPlayers> P;
  auto Main = BenchPreviewWindow(B, W, H, P);
  const auto End = [&] {
    Main->FFPlayers = Main->FPlayersOwned.get();
    P.reset();
    Main.reset();
    ProgramClosing = false;
  };
  Main->FFPlayersSeek(800000, true, false);
  TPlxPage* Page = BenchFirstPage(*Main);
  TPlayerContext* Slot = P->MainPlayerContext();
  TVideoEffectsManager* Chain = Slot ? Slot->EffectsManager() : nullptr;
  TImageEffect* Flip = Chain ? Chain->FlipHEffect() : nullptr;
  if (!Page || !Page->Bitmap() || !Flip) {
    state.SkipWithError("no page or no mirror in the slot's chain");
    return End();
  }
  // The view runs until the page is drawn anew: the view tick, the still composer beside this
  // thread, the tick its end posts.
  const auto ShowAnew = [&] {
    const uint64_t Before = Page->Bitmap()->ContentGeneration();
    Main->FUpdatePosition = true;
    Main->TimerViewTimer();
    for (int i = 0; i < 200000 && Page->Bitmap()->ContentGeneration() == Before; ++i) {
      if (Slot->ComposingStill())
        std::this_thread::yield();
      else
        QCoreApplication::processEvents();
    }
    return Page->Bitmap()->ContentGeneration() != Before;
  };
  if (!ShowAnew()) {
    state.SkipWithError("the paused frame was not shown");
    return End();
  }
  using Clock = std::chrono::steady_clock;
  double Change = 0, Ref = 0;
  int64_t N = 0;
  bool On = false;
  TBitmap32 Drawn(W, H);
  for (auto _ : state) {
    On = !On;
    const auto T0 = Clock::now();
    {
      std::lock_guard<std::recursive_mutex> L(Chain->CS());
      Flip->Enabled = On;
    }
    Slot->RefreshItemCopy();
    Slot->ClearFrames(P->PlxViewColor());
    Slot->RefrCurrentFrame();
    Slot->ResetProcessedFrames();
    const bool Shown = ShowAnew();
    const auto T1 = Clock::now();
    if (!Shown) {
      state.SkipWithError("the changed frame was not shown");
      return End();
    }
    // The reference: the same decoded frame composed with the same chain and drawn.
    TFrameRec Copy;
    {
      TFrameRec& F = Slot->Frame(Slot->IdxFramePlay());
      TFrameLock Lock(F, "BM_PreviewPausedChange");
      Copy.BmpOrig.Assign(F.BmpOrig);
      Copy.PTS = F.PTS.load();
    }
    const auto T2 = Clock::now();
    PFrameRec R = &Copy;
    Slot->FrameApplyEffects(R);
    Copy.BmpEff.SetDrawMode(dmOpaque);
    Drawn.Draw((W - Copy.BmpEff.Width()) / 2, (H - Copy.BmpEff.Height()) / 2, Copy.BmpEff);
    const auto T3 = Clock::now();
    Change += std::chrono::duration<double, std::milli>(T1 - T0).count();
    Ref += std::chrono::duration<double, std::milli>(T3 - T2).count();
    ++N;
  }
  state.counters["change_ms"] = Change / double(std::max<int64_t>(N, 1));
  state.counters["ref_ms"] = Ref / double(std::max<int64_t>(N, 1));
  state.counters["ratio"] = Ref > 0 ? Change / Ref : 0;
  End();
}

BENCHMARK(BM_PreviewLoopPlayback)->ArgName("cores")->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(BM_PreviewPausedChange)->Iterations(40)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PreviewLoopTick)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"size", "case"})->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
