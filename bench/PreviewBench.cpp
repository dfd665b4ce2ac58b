// The preview engine on two cores with SDL's dummy sound driver.
//
//   BM_PreviewPlayback/case:0  a 20-s 1080p30 H.264 + AAC clip with a sepia effect played through the
//                              engine's main slot and drawn by the view tick every 20 ms into 800 x 450
//   BM_PreviewPlayback/case:1  the same clip with pan and zoom, decoded at 1280 x 720, OpenGL
//   BM_PreviewPlayback/case:2  the same on the CPU renderer
//
// Counters: dropped (frames that reached the ring and were never drawn, plus the pack's own dropped
// frames), late (frames first drawn when the next one was due already), the tick time p50 and p99 (ms)
// and the share of it spent composing. Target: 0 dropped in case 0; cases 1 and 2 are reported (the
// OpenGL here is Mesa's software rasteriser).
//
//   BM_PreviewCompose/size:S/case:C  FrameApplyEffects of one frame, S 0 = 800 x 450, 1 = 1920 x 1080;
//                              C 0 plain, 1 sepia, 2 turned and cropped, 3 a 4:3 picture with blurred bars
//
// Counters: ms per frame, the ms of a plain copy of a frame of that size timed in the same run and the
// ratio. Target at 800 x 450: every case at most 8 ms.
//
//   BM_PreviewProject/gop:G  a 62-s project of three 1080p30 H.264 + AAC clips of 21, 20 and 21 s
//                              (groups of G frames) joined by two 1-s dissolves, sepia on the second,
//                              at 800 x 450 with the effect threads on: played from 0 to the end
//                              through the engine and the view tick every 20 ms, then 100 seeded
//                              waiting seeks (into an item, into another, into a transition), each
//                              timed from the call to the first tick (10 ms apart) that draws a
//                              composed frame within one frame of the target
//
// Counters: dropped (decoded frames never drawn plus the packs' own), empty_ticks (ticks while playing
// that found nothing to draw), late, switches, wait_ms (time the main player waited for an unready
// slot), seek p50 and p95 overall and per kind, the p95 of the bare decoder's seek to the same
// source times and the ratio, and the longest Stop plus destruction. Targets with groups of 15:
// 0 dropped, 0 ms waiting, seek p95 below 50 ms; groups of 60 are reported.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "BenchMedia.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/media/RenderOpenGL.h"
#include "engine/preview/Players.h"
#include "foundation/Consts.h"
#include "support/PreviewFixtures.h"
#include "support/PreviewTick.h"

namespace {

double PreviewBenchSeconds(Clock::duration D) { return std::chrono::duration<double>(D).count(); }

QString PreviewBenchClip() {
  return MakeBenchFile(QStringLiteral("preview-1080p30.mp4"),
                       {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=20", "-f", "lavfi", "-i", "sine=f=440:d=20",
                        "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "30", "-c:a", "aac",
                        "-shortest"});
}

QString PreviewBenchEffects(bool Sepia, int32_t Angle) {
  TVideoEffectsManager M;
  if (Angle) M.SetAngleRotate(Angle);
  if (Sepia) {
    auto E = std::make_unique<TSepiaEffect>();
    E->Enabled = true;
    M.AddImageEffect(std::move(E));
  }
  return M.SaveToString();
}

void BM_PreviewPlayback(benchmark::State& state) {
  const TTwoCores Cores;
  const QString Clip = PreviewBenchClip();
  if (Clip.isEmpty()) {
    state.SkipWithError("the ffmpeg tool could not make the clip");
    return;
  }
  const int64_t Case = state.range(0);
  const bool PanZoom = Case >= 1;
  TRenderOpenGL::SetOpenGLForbidden(Case == 2);
  const int32_t SavedHeight = MaxFrameFilterHeight.load();
  if (PanZoom) MaxFrameFilterHeight = 720;
  std::vector<double> Ticks, Composes;
  int64_t Dropped = 0, Late = 0, PackDropped = 0, Drawn = 0;
  for (auto _ : state) {
    TPreviewBoard B;
    TVideoItemFile* V = B.AddVideo(Clip);
    if (!V) {
      state.SkipWithError("the clip does not probe");
      break;
    }
    V->EffectsData = PreviewBenchEffects(true, 0);
    if (PanZoom) {
      V->PanZoomInfo.Apply = true;
      V->PanZoomInfo.RectBgn = TFloatRect(0, 0, 1, 1);
      V->PanZoomInfo.RectEnd = TFloatRect(0.25f, 0.25f, 0.75f, 0.75f);
    }
    std::mutex Lock;
    std::set<int64_t> Decoded;
    auto P = PreviewPlayers(B, 800, 450);
    P->OnVideoHook = [&](TObject*, QImage&, int64_t PTS, bool&) {
      std::lock_guard<std::mutex> L(Lock);
      Decoded.insert(PTS);
    };
    TPlayerContext* S = P->GetPlayerContext(0);
    if (!S->OpenFile(V, 0, PanZoom ? 1280 : 800, PanZoom ? 720 : 450)) {
      state.SkipWithError("the clip does not open");
      break;
    }
    P->SetFilePlayIndex(0);
    const int64_t FrameUs = S->FPlayer()->FrameDuration();
    const auto T0 = Clock::now();
    P->Resume();
    std::set<int64_t> Shown;
    TBitmap32 Page;
    auto Next = Clock::now();
    while (P->Playing() && PreviewBenchSeconds(Clock::now() - T0) < 60) {
      const auto Tick0 = Clock::now();
      TPreviewTickInfo Info;
      const bool Done = PreviewTick(*P, Page, &Info);
      const double TickMs = PreviewBenchSeconds(Clock::now() - Tick0) * 1000;
      if (Done) {
        Ticks.push_back(TickMs);
        Composes.push_back(Info.ComposeMs);
        if (Shown.insert(Info.PTS).second && Info.PlayerPTS >= Info.PTS + FrameUs) ++Late;
      }
      Next += std::chrono::milliseconds(20);
      while (Clock::now() < Next) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    state.SetIterationTime(PreviewBenchSeconds(Clock::now() - T0));
    P->PlayersStop(true, false);
    PackDropped += S->PlayerNew()->Pack()->Statistics().DroppedFrames;
    std::lock_guard<std::mutex> L(Lock);
    for (const int64_t PTS : Decoded)
      if (!Shown.count(PTS)) ++Dropped;
    Drawn += int64_t(Shown.size());
  }
  MaxFrameFilterHeight = SavedHeight;
  TRenderOpenGL::SetOpenGLForbidden(false);
  double TickSum = 0, ComposeSum = 0;
  for (double T : Ticks) TickSum += T;
  for (double C : Composes) ComposeSum += C;
  state.counters["drawn"] = double(Drawn);
  state.counters["dropped"] = double(Dropped + PackDropped);
  state.counters["pack_dropped"] = double(PackDropped);
  state.counters["late"] = double(Late);
  state.counters["tick_p50_ms"] = Percentile(Ticks, 0.5);
  state.counters["tick_p99_ms"] = Percentile(Ticks, 0.99);
  state.counters["compose_share"] = TickSum > 0 ? ComposeSum / TickSum : 0;
  if (Case == 0) state.counters["target_dropped"] = 0;
}

void BM_PreviewCompose(benchmark::State& state) {
  const QString Clip = PreviewBenchClip();
  if (Clip.isEmpty()) {
    state.SkipWithError("the ffmpeg tool could not make the clip");
    return;
  }
  const bool Large = state.range(0) == 1;
  const int64_t Case = state.range(1);
  const int32_t FW = Large ? 1920 : 800, FH = Large ? 1080 : 450;
  TPreviewBoard B;
  TVideoItemFile* V = B.AddVideo(Clip);
  if (!V) {
    state.SkipWithError("the clip does not probe");
    return;
  }
  V->EffectsData = PreviewBenchEffects(Case == 1, Case == 2 ? 90 : 0);
  if (Case == 2) {
    V->CropInfo.FApply = true;
    V->CropInfo.SrcSize = TPoint(1920, 1080);
    V->CropInfo.X = 240;
    V->CropInfo.Y = 135;
    V->CropInfo.W = 1440;
    V->CropInfo.H = 810;
  }
  if (Case == 3) V->BlurInfo.UseBackgroundBlur = true;
  auto P = PreviewPlayers(B, FW, FH);
  TPlayerContext* S = P->GetPlayerContext(0);
  if (!S->OpenFile(V, 0, FW, FH)) {
    state.SkipWithError("the clip does not open");
    return;
  }
  // The decoded frame at the slot's size (a 4:3 one for the bars).
  TFrameRec Frame;
  const int32_t W = Case == 3 ? FH * 4 / 3 : FW;
  Frame.BmpOrig.SetSize(W, FH);
  for (int32_t y = 0; y < FH; ++y)
    for (int32_t x = 0; x < W; ++x) Frame.BmpOrig.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
  Frame.PTS = 0;
  std::vector<double> Times;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      TFrameLock L(Frame, "bench");
      PFrameRec Rec = &Frame;
      S->FrameApplyEffects(Rec);
    }
    const double Ms = PreviewBenchSeconds(Clock::now() - t0) * 1000;
    Times.push_back(Ms);
    state.SetIterationTime(Ms / 1000);
  }
  // A plain copy of a frame of that size, in the same run.
  std::vector<double> Copies;
  TBitmap32 Copy;
  for (int32_t i = 0; i < 50; ++i) {
    const auto t0 = Clock::now();
    Copy.Assign(Frame.BmpOrig);
    benchmark::DoNotOptimize(Copy.Bits());
    Copies.push_back(PreviewBenchSeconds(Clock::now() - t0) * 1000);
  }
  const double Ms = Percentile(Times, 0.5), CopyMs = Percentile(Copies, 0.5);
  state.counters["ms_per_frame"] = Ms;
  state.counters["ms_p95"] = Percentile(Times, 0.95);
  state.counters["copy_ms"] = CopyMs;
  state.counters["ratio_to_copy"] = CopyMs > 0 ? Ms / CopyMs : 0;
  if (!Large) state.counters["target_ms"] = 8;
}

QString PreviewProjectClip(int32_t Seconds, int32_t Gop) {
  return MakeBenchFile(QStringLiteral("project-%1s-g%2.mp4").arg(Seconds).arg(Gop),
                       {"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=1920x1080:r=30:d=%1").arg(Seconds), "-f",
                        "lavfi", "-i", QStringLiteral("sine=f=440:d=%1").arg(Seconds), "-c:v", "libx264", "-preset",
                        "ultrafast", "-pix_fmt", "yuv420p", "-g", QString::number(Gop), "-keyint_min",
                        QString::number(Gop), "-sc_threshold", "0", "-c:a", "aac", "-shortest"});
}

void BM_PreviewProject(benchmark::State& state) {
  const TTwoCores Cores;
  const int32_t Gop = int32_t(state.range(0));
  const QString Clips[3] = {PreviewProjectClip(21, Gop), PreviewProjectClip(20, Gop), PreviewProjectClip(21, Gop)};
  for (const QString& C : Clips)
    if (C.isEmpty()) {
      state.SkipWithError("the ffmpeg tool could not make the clips");
      return;
    }
  const TPreviewProcessors Processors(8);  // the effect threads are on
  std::vector<double> Seeks[4];            // all, same item, other item, transition
  std::vector<double> Bare;
  int64_t Dropped = 0, Empty = 0, Late = 0, Switches = 0;
  double WaitMs = 0, StopMs = 0;
  for (auto _ : state) {
    TPreviewBoard B;
    for (int i = 0; i < 3; ++i) {
      TVideoItemFile* V = B.AddVideo(Clips[i]);
      if (!V) {
        state.SkipWithError("a clip does not probe");
        return;
      }
      V->Transition.Index = 7;
      V->Transition.Duration = i < 2 ? 1000 : 0;
      if (i == 1) V->EffectsData = PreviewBenchEffects(true, 0);
    }
    B.LayOut();
    auto P = PreviewPlayers(B, 800, 450);
    std::mutex Lock;
    std::set<std::pair<int32_t, int64_t>> Decoded;
    P->OnVideoHook = [&](TObject* Sender, QImage&, int64_t PTS, bool&) {
      std::lock_guard<std::mutex> L(Lock);
      Decoded.insert({P->GetPlayerIndex(Sender), PTS});
    };
    P->OnChangeFilePlayIndex = [&](int32_t) { ++Switches; };
    P->Seek(0, true);
    std::set<std::pair<int32_t, int64_t>> Shown;
    TBitmap32 Page;
    const auto T0 = Clock::now();
    P->Resume();
    auto Next = Clock::now();
    Clock::time_point WaitBegan{};
    while (P->Playing() && PreviewBenchSeconds(Clock::now() - T0) < 150) {
      TPreviewTickInfo Info;
      if (PreviewTick(*P, Page, &Info)) {
        if (Shown.insert({P->MainPlayerIndex(), Info.PTS}).second && Info.PlayerPTS >= Info.PTS + 33333) ++Late;
      } else if (!Info.Switched) {
        ++Empty;
      }
      const bool Waiting = P->WaitReadyNextPlayerFlag();
      if (Waiting && WaitBegan == Clock::time_point{}) WaitBegan = Clock::now();
      if (!Waiting && WaitBegan != Clock::time_point{}) {
        WaitMs += PreviewBenchSeconds(Clock::now() - WaitBegan) * 1000;
        WaitBegan = {};
      }
      Next += std::chrono::milliseconds(20);
      while (Clock::now() < Next) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    state.SetIterationTime(PreviewBenchSeconds(Clock::now() - T0));
    for (int32_t s = 0; s < 3; ++s) Dropped += P->GetPlayerContext(s)->PlayerNew()->Pack()->Statistics().DroppedFrames;
    {
      std::lock_guard<std::mutex> L(Lock);
      for (const auto& D : Decoded)
        if (!Shown.count(D)) ++Dropped;
    }
    // Waiting seeks: into the playing item, into another one, into a transition.
    std::mt19937 Random(64);
    std::uniform_int_distribution<int64_t> Pick(0, 59900000);
    std::vector<std::unique_ptr<TBareDecoder>> References;
    for (const QString& C : Clips) References.push_back(std::make_unique<TBareDecoder>(C, 2));
    for (int i = 0; i < 100; ++i) {
      int64_t Target = Pick(Random);
      if (i % 5 == 4) Target = (i % 2 ? 20000000 : 39000000) + Pick(Random) % 1000000;  // a dissolve
      int32_t Index = -1;
      int64_t Source = -1;
      P->TimeToCurrentPTS(Target, Index, Source);
      const int32_t Before = P->FilePlayIndex();
      const bool Transition = (Target >= 20000000 && Target < 21000000) || (Target >= 39000000 && Target < 40000000);
      const int Kind = Transition ? 3 : Index == Before ? 1 : 2;
      const auto S0 = Clock::now();
      P->Seek(Target, true);
      for (;;) {
        TPreviewTickInfo Info;
        if (PreviewTick(*P, Page, &Info) && std::abs(Info.PTS - Source) <= 33334) break;
        if (PreviewBenchSeconds(Clock::now() - S0) > 10) break;
        const auto Until = Clock::now() + std::chrono::milliseconds(10);
        while (Clock::now() < Until) {
          QCoreApplication::processEvents();
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      const double Ms = PreviewBenchSeconds(Clock::now() - S0) * 1000;
      Seeks[0].push_back(Ms);
      Seeks[Kind].push_back(Ms);
      if (Index >= 0 && Index < 3) {
        const auto B0 = Clock::now();
        References[size_t(Index)]->SeekTo(Source);
        Bare.push_back(PreviewBenchSeconds(Clock::now() - B0) * 1000);
      }
    }
    // Stop and destruction while playing.
    P->Resume();
    const auto D0 = Clock::now();
    P->Stop();
    P.reset();
    StopMs = std::max(StopMs, PreviewBenchSeconds(Clock::now() - D0) * 1000);
  }
  state.counters["dropped"] = double(Dropped);
  state.counters["empty_ticks"] = double(Empty);
  state.counters["late"] = double(Late);
  state.counters["switches"] = double(Switches);
  state.counters["wait_ms"] = WaitMs;
  state.counters["seek_p50_ms"] = Percentile(Seeks[0], 0.5);
  state.counters["seek_p95_ms"] = Percentile(Seeks[0], 0.95);
  state.counters["seek_same_p95_ms"] = Percentile(Seeks[1], 0.95);
  state.counters["seek_other_p95_ms"] = Percentile(Seeks[2], 0.95);
  state.counters["seek_transition_p95_ms"] = Percentile(Seeks[3], 0.95);
  state.counters["bare_seek_p95_ms"] = Percentile(Bare, 0.95);
  state.counters["p95_ratio_to_bare"] = Percentile(Seeks[0], 0.95) / std::max(Percentile(Bare, 0.95), 1e-6);
  state.counters["stop_ms"] = StopMs;
  if (Gop == 15) {
    state.counters["target_dropped"] = 0;
    state.counters["target_wait_ms"] = 0;
    state.counters["target_seek_p95_ms"] = 50;
  }
}

}  // namespace

BENCHMARK(BM_PreviewProject)->Arg(15)->Arg(60)->ArgName("gop")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PreviewPlayback)
    ->DenseRange(0, 2)
    ->ArgName("case")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PreviewCompose)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->ArgNames({"size", "case"})
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
