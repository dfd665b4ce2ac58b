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
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "BenchMedia.h"
#include "Units/effects/vx_EffectsManager.h"
#include "Units/effects/vx_EffectsSimple.h"
#include "Units/media/RenderOpenGL.h"
#include "Units/preview/Players.h"
#include "foundation/vx_Consts.h"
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

}  // namespace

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
