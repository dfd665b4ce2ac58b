// The per-pixel operations and the layer effects' shadows on full-HD frames of random opaque content.
// Each operation runs on a fresh copy of the frame (the copy is not timed) and reports megapixels per
// second; "PlainCopy" copies one frame in the same run, the reference for the memory-bound ones. The
// shadows report milliseconds per 1080p layer at radius 4, 16 and 48.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "plx/PlxFlatFilter.h"
#include "plx/PlxImageBridge.h"
#include "plx/PlxUtils.h"

namespace {

using TClock = std::chrono::steady_clock;
// Both the buffer size and the pixel count behind every MPix/s figure: 1920 * 1080 = 2,073,600
// pixels.
constexpr int kWidth = 1920, kHeight = 1080;

// The seed is mixed into the generator's starting state, so the frame (1), the mask (2) and the
// layer (3) get different content. The OR sets alpha to 255 and keeps the random colour:
// 0x12345678 becomes 0xFF345678.
void FillRandomOpaque(TBitmap32& B, uint32_t Seed) {
  B.SetSize(kWidth, kHeight);
  TPlxRandom random;
  random.X ^= Seed;
  const size_t n = static_cast<size_t>(kWidth) * kHeight;
  for (size_t i = 0; i < n; ++i) B.Bits()[i] = random.Next() | 0xFF000000u;
}

const TBitmap32& Frame() {
  // Built on the first call and shared by later ones. It is handed out as const because every
  // benchmark copies from it, and a changed pixel would alter the input of those that run
  // afterwards.
  static TBitmap32 frame;
  if (frame.Empty()) FillRandomOpaque(frame, 1);
  return frame;
}

const TBitmap32& Mask() {
  static TBitmap32 mask;
  if (mask.Empty()) FillRandomOpaque(mask, 2);
  return mask;
}

void Restore(TBitmap32& B, const TBitmap32& From) {
  // The size is set again each time because an operation may have changed it, as a quarter turn
  // can. The single copy relies on the pixels lying in one block without row padding: 1920 * 1080
  // * 4 = 8,294,400 bytes.
  B.SetSize(From.Width(), From.Height());
  std::memcpy(B.Bits(), From.Bits(), static_cast<size_t>(From.Width()) * From.Height() * sizeof(TColor32));
}

// Times Op on a fresh copy of Source per iteration and reports megapixels per second of the frame;
// answers the average time of one call in milliseconds.
double Run(benchmark::State& State, const TBitmap32& Source, const std::function<void(TBitmap32&)>& Op) {
  // Declared outside the loop so that its storage can be reused by the next Restore instead of
  // being allocated per iteration.
  TBitmap32 work;
  double seconds = 0;
  for (auto _ : State) {
    // Done before the clock is read, which keeps the copy out of the result; it also means an
    // operation never sees its own earlier output.
    Restore(work, Source);
    const auto t0 = TClock::now();
    Op(work);
    const auto t1 = TClock::now();
    benchmark::DoNotOptimize(work.Bits());
    const double s = std::chrono::duration<double>(t1 - t0).count();
    seconds += s;
    State.SetIterationTime(s);
  }
  const double iterations = static_cast<double>(State.iterations());
  // Counts the fixed frame size, whatever size Op leaves behind. Example: 100 iterations in 0.5 s
  // give 2,073,600 * 100 / 0.5 / 1e6 = 414.72.
  State.counters["MPix/s"] = double(kWidth) * kHeight * iterations / seconds / 1e6;
  return iterations > 0 ? seconds * 1000 / iterations : 0;
}

// Frame() is evaluated before Run starts its loop, so filling the random frame is not timed. The
// average that Run answers is dropped here; only Shadow uses it.
void RunOnFrame(benchmark::State& State, const std::function<void(TBitmap32&)>& Op) { Run(State, Frame(), Op); }

void BM_PlainCopy(benchmark::State& State) {
  // Allocated once, ahead of the loop, so the reference measures the copy and not an allocation.
  TBitmap32 dst(kWidth, kHeight);
  RunOnFrame(State, [&](TBitmap32& B) {
    std::memcpy(dst.Bits(), B.Bits(), static_cast<size_t>(kWidth) * kHeight * sizeof(TColor32));
  });
}

void BM_Grayscale(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { GrayscaleBitmap32(B); }); }
void BM_Sepia(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { SepiaBitmap32(B, 0); }); }
void BM_Invert(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { InvertBitmap32(B); }); }
void BM_Lighten(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { LightenBitmap32(B, 60); }); }
void BM_Darken(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { DarkenBitmap32(B, 60); }); }
void BM_Monochrome(benchmark::State& State) {
  RunOnFrame(State, [](TBitmap32& B) { MonochromeBitmap32(B, 127, 0xFFFFFFFF, 0xFF000000, true); });
}
void BM_RotateChannels(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { RotateChannelsBitmap32(B, true); }); }
void BM_BlendColor(benchmark::State& State) {
  // The colour's alpha is 0xC0, 192 of 255, so it is a partly transparent one.
  RunOnFrame(State, [](TBitmap32& B) { BlendColorBitmap32(B, 0xC0FF8000, 0); });
}
void BM_TintByMask(benchmark::State& State) {
  RunOnFrame(State, [](TBitmap32& B) { TintBitmap32ByMask(B, Mask(), 0xFF0080FF, false); });
}
void BM_AlphaFromMask(benchmark::State& State) {
  RunOnFrame(State, [](TBitmap32& B) { AlphaFromMaskBitmap32(B, Mask(), true, false); });
}
void BM_CorrectHsl(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { CorrectHslBitmap32(B, 40, 60, -20); }); }
void BM_ApplyBCS(benchmark::State& State) {
  TBCSCorrectLut lut;
  MakeBCSCorrectLut(lut, 10, 30, 20);  // built once, outside the timed loop
  RunOnFrame(State, [&](TBitmap32& B) { ApplyBCSCorrectLut(B, lut); });
}
// A frame of one colour leaves the levels alone after its histograms: the histogram pass by itself.
void BM_AutoLevelsHistogram(benchmark::State& State) {
  TBitmap32 flat(kWidth, kHeight);
  flat.Clear(0xFF406080);
  // Calls Run directly because the source must be the flat frame, not the random one from
  // RunOnFrame.
  Run(State, flat, [](TBitmap32& B) { AutoLevelsBitmap32(B, 1); });
}
// The random frame goes through the same call with the same argument as the flat one, so the gap
// between the two results indicates the cost of applying the levels.
void BM_AutoLevelsHistogramAndApply(benchmark::State& State) {
  RunOnFrame(State, [](TBitmap32& B) { AutoLevelsBitmap32(B, 1); });
}
void BM_Emboss(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { EmbossBitmap32(B, 30, 45, 2, true); }); }
void BM_Pixelate(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { PixelateBitmap32(B, 16, 16); }); }
// Source and destination are the same bitmap, so this times the in-place case.
void BM_Jitter(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { JitterBitmap32(B, B, 4); }); }
void BM_Noise(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { AddNoiseBitmap32(B, -50, 50); }); }
void BM_FlipHorizontal(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { FlipBitmap32(B, true, false); }); }
void BM_FlipVertical(benchmark::State& State) { RunOnFrame(State, [](TBitmap32& B) { FlipBitmap32(B, false, true); }); }
void BM_QuarterTurn(benchmark::State& State) {
  RunOnFrame(State, [](TBitmap32& B) { RotateBitmap32By90(B, false, true, TRect()); });
}
void BM_Crop(benchmark::State& State) {
  // Kept across iterations so that later crops can reuse its storage. The MPix/s figure still
  // counts the whole source frame, not the cropped area.
  TBitmap32 dst;
  RunOnFrame(State, [&](TBitmap32& B) { CropBitmap32(dst, B, TFloatRect(0.1f, 0.1f, 0.9f, 0.9f)); });
}

// A layer: an opaque ellipse on a transparent 1080p buffer.
const TBitmap32& Layer() {
  static TBitmap32 layer;
  if (layer.Empty()) {
    FillRandomOpaque(layer, 3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Distances from the centre (960, 540) in units of the half axes, 800 and 420. Pixel (160,
        // 540) gives dx = -1 and a sum of 1, so it stays opaque; pixel (960, 100) gives dy = -440
        // / 420, a sum of about 1.10, and becomes transparent. This leaves margins of about 160
        // pixels at the sides and 120 above and below, more than the largest radius of 48.
        const double dx = (x - kWidth / 2.0) / 800, dy = (y - kHeight / 2.0) / 420;
        // Clears the alpha only; the random colour stays in the transparent pixels.
        if (dx * dx + dy * dy > 1) layer.SetPixel(x, y, layer.Pixel(x, y) & 0x00FFFFFFu);
      }
  }
  return layer;
}

void Shadow(benchmark::State& State, bool Inner) {
  // Reads the value given by Arg at registration, so a benchmark that calls Shadow has to be
  // registered with at least one.
  const float radius = static_cast<float>(State.range(0));
  // Run also sets its MPix/s counter; its answer, the average milliseconds per call, becomes this
  // one. Layer() is evaluated before the timed loop.
  State.counters["ms/layer"] = Run(State, Layer(), [&](TBitmap32& B) {
    if (Inner) InnerShadowBitmap32(B, 0xFF000000, radius, TFloatPoint(6, 6), false);
    else SoftShadowBitmap32(B, 0xFF000000, radius, TFloatPoint(6, 6), 0.2f, false);
  });
}

void BM_SoftShadow(benchmark::State& State) { Shadow(State, false); }
void BM_InnerShadow(benchmark::State& State) { Shadow(State, true); }

}  // namespace

// Manual time is required because Run reports each iteration through SetIterationTime. The macro
// ends without a semicolon so that the shadow benchmarks can chain Arg calls onto it.
#define TM_FRAME_BENCH(name) BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)
TM_FRAME_BENCH(BM_PlainCopy);
TM_FRAME_BENCH(BM_Grayscale);
TM_FRAME_BENCH(BM_Sepia);
TM_FRAME_BENCH(BM_Invert);
TM_FRAME_BENCH(BM_Lighten);
TM_FRAME_BENCH(BM_Darken);
TM_FRAME_BENCH(BM_Monochrome);
TM_FRAME_BENCH(BM_RotateChannels);
TM_FRAME_BENCH(BM_BlendColor);
TM_FRAME_BENCH(BM_TintByMask);
TM_FRAME_BENCH(BM_AlphaFromMask);
TM_FRAME_BENCH(BM_CorrectHsl);
TM_FRAME_BENCH(BM_ApplyBCS);
TM_FRAME_BENCH(BM_AutoLevelsHistogram);
TM_FRAME_BENCH(BM_AutoLevelsHistogramAndApply);
TM_FRAME_BENCH(BM_Emboss);
TM_FRAME_BENCH(BM_Pixelate);
TM_FRAME_BENCH(BM_Jitter);
TM_FRAME_BENCH(BM_Noise);
TM_FRAME_BENCH(BM_FlipHorizontal);
TM_FRAME_BENCH(BM_FlipVertical);
TM_FRAME_BENCH(BM_QuarterTurn);
TM_FRAME_BENCH(BM_Crop);
// Registers three separate runs, one for each radius.
TM_FRAME_BENCH(BM_SoftShadow)->Arg(4)->Arg(16)->Arg(48);
TM_FRAME_BENCH(BM_InnerShadow)->Arg(4)->Arg(16)->Arg(48);
