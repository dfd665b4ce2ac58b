// The resamplers of TBitmap32 in stretched drawing and affine transforms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Bitmap32Resample.h"

namespace {

uint32_t A(TColor32 c) { return c >> 24; }
uint32_t R(TColor32 c) { return (c >> 16) & 0xFF; }
uint32_t G(TColor32 c) { return (c >> 8) & 0xFF; }
uint32_t B(TColor32 c) { return c & 0xFF; }

bool Near(TColor32 a, TColor32 b, int tolerance = 1) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

const TResamplerClass kAllClasses[] = {TResamplerClass::TNearestResampler, TResamplerClass::TLinearResampler,
                                       TResamplerClass::TDraftResampler, TResamplerClass::TKernelResampler};

// Src stretched onto a new bitmap of W x H (opaque draw, so the resampled pixels arrive as they are).
void Stretch(const TBitmap32& Src, TBitmap32& Dst, int W, int H) {
  Dst.SetSize(W, H);
  Dst.Clear(0);
  Dst.Draw(Dst.BoundsRect(), Src.BoundsRect(), Src);
}

}  // namespace

TEST(Bitmap32Resampler, OnePixelEnlargedStaysConstantForEveryResampler) {
  for (TResamplerClass cls : kAllClasses)
    for (TColor32 colour : {0xFF336699u, 0x80336699u, 0x01FFFFFFu, 0x00ABCDEFu}) {
      TBitmap32 src(1, 1), dst;
      src.SetPixel(0, 0, colour);
      src.SetResampler(TResampler(cls));
      Stretch(src, dst, 7, 5);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
          ASSERT_TRUE(Near(dst.Pixel(x, y), colour)) << int(cls) << " " << std::hex << colour << " got " << dst.Pixel(x, y);
    }
}

TEST(Bitmap32Resampler, TwoPixelGradientEnlargedIsMonotone) {
  for (TResamplerClass cls : {TResamplerClass::TLinearResampler, TResamplerClass::TKernelResampler,
                              TResamplerClass::TDraftResampler}) {
    TBitmap32 src(2, 1), dst;
    src.SetPixel(0, 0, 0xFF000000);
    src.SetPixel(1, 0, 0xFFFFFFFF);
    src.SetResampler(TResampler(cls));
    Stretch(src, dst, 16, 1);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF000000u) << int(cls);
    EXPECT_EQ(dst.Pixel(15, 0), 0xFFFFFFFFu) << int(cls);
    int distinct = 0;
    for (int x = 1; x < 16; ++x) {
      ASSERT_GE(R(dst.Pixel(x, 0)), R(dst.Pixel(x - 1, 0))) << int(cls) << " at " << x;
      ASSERT_EQ(A(dst.Pixel(x, 0)), 255u);
      if (R(dst.Pixel(x, 0)) != R(dst.Pixel(x - 1, 0))) ++distinct;
    }
    EXPECT_GE(distinct, 4) << "an interpolating resampler makes intermediate greys";
  }
}

TEST(Bitmap32Resampler, CheckerboardDraftedToHalfIsEvenGrey) {
  TBitmap32 src(4, 4), dst;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
  src.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  Stretch(src, dst, 2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(dst.Pixel(x, y), dst.Pixel(0, 0));
      EXPECT_NEAR(static_cast<int>(R(dst.Pixel(x, y))), 128, 1);
      EXPECT_EQ(R(dst.Pixel(x, y)), G(dst.Pixel(x, y)));
      EXPECT_EQ(A(dst.Pixel(x, y)), 255u);
    }
}

TEST(Bitmap32Resampler, ShrinkingAveragesInsteadOfSkipping) {
  // Thin one-pixel stripes every fourth column must not vanish or alias when shrunk by 4.
  TBitmap32 src(64, 4), dst;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) src.SetPixel(x, y, x % 4 == 0 ? 0xFFFFFFFF : 0xFF000000);
  for (TResamplerClass cls : {TResamplerClass::TLinearResampler, TResamplerClass::TDraftResampler,
                              TResamplerClass::TKernelResampler}) {
    src.SetResampler(TResampler(cls));
    Stretch(src, dst, 16, 1);
    for (int x = 2; x < 14; ++x) EXPECT_NEAR(static_cast<int>(R(dst.Pixel(x, 0))), 64, 12) << int(cls) << " at " << x;
  }
}

TEST(Bitmap32Resampler, TransparentBorderAddsNoDarkFringe) {
  // An opaque red square inside a border of transparent black.
  TBitmap32 src(8, 8), dst;
  src.Clear(0x00000000);
  src.FillRect(2, 2, 6, 6, 0xFFFF0000);
  for (TResamplerClass cls : {TResamplerClass::TLinearResampler, TResamplerClass::TKernelResampler,
                              TResamplerClass::TDraftResampler}) {
    src.SetResampler(TResampler(cls));
    Stretch(src, dst, 32, 32);
    int partial = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const TColor32 p = dst.Pixel(x, y);
        if (A(p) == 0) continue;
        if (A(p) < 255) ++partial;
        ASSERT_GE(R(p), 254u) << int(cls) << " at " << x << "," << y << " alpha " << A(p);
        ASSERT_LE(G(p), 1u);
        ASSERT_LE(B(p), 1u);
      }
    EXPECT_GT(partial, 0) << "the edge is soft";
  }
}

TEST(Bitmap32Resampler, WhollyTransparentAreasKeepTheirColours) {
  TBitmap32 src(3, 3), dst;
  src.Clear(0x00123456);
  src.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  Stretch(src, dst, 10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_TRUE(Near(dst.Pixel(x, y), 0x00123456u)) << std::hex << dst.Pixel(x, y);
}

TEST(Bitmap32Resampler, EdgeAccessModesInStretching) {
  // Two pixels A and B enlarged four times: with clamped edges the outer quarter is pure A, with
  // wrapped edges it mixes in B from the other side, with transparent edges it fades out.
  const TColor32 a = 0xFF000000, b = 0xFFFFFFFF;
  TBitmap32 src(2, 1), dst;
  src.SetPixel(0, 0, a);
  src.SetPixel(1, 0, b);
  src.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  src.Resampler().PixelAccessMode = pamSafe;
  Stretch(src, dst, 8, 1);
  EXPECT_EQ(dst.Pixel(0, 0), a);
  src.Resampler().PixelAccessMode = pamWrap;
  Stretch(src, dst, 8, 1);
  EXPECT_GT(R(dst.Pixel(0, 0)), 20u);
  EXPECT_EQ(A(dst.Pixel(0, 0)), 255u);
  src.Resampler().PixelAccessMode = pamTransparentEdge;
  Stretch(src, dst, 8, 1);
  EXPECT_LT(A(dst.Pixel(0, 0)), 255u);
  EXPECT_EQ(R(dst.Pixel(0, 0)), 0u);  // faded, not lightened
  EXPECT_EQ(A(dst.Pixel(3, 0)), 255u);
}

TEST(Bitmap32Resampler, WrapAccessRepeatsThePictureUnderATransform) {
  TBitmap32 src(2, 2), dst(6, 6);
  const TColor32 px[4] = {0xFF110000, 0xFF002200, 0xFF000033, 0xFF444444};
  for (int i = 0; i < 4; ++i) src.SetPixel(i % 2, i / 2, px[i]);
  src.Resampler().PixelAccessMode = pamWrap;
  TAffineTransformation t;
  t.Translate(1, 0);
  Transform(dst, src, t);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.Pixel(x, y), px[((x + 1) % 2) + 2 * (y % 2)]) << x << "," << y;
  // An interpolating resampler over a repeated picture stays seamless: a uniform source stays uniform.
  src.Clear(0xFF808080);
  src.SetResampler(TResampler(TResamplerClass::TKernelResampler));
  src.Resampler().PixelAccessMode = pamWrap;
  t.Clear();
  t.Rotate(1, 1, 30);
  dst.Clear(0);
  Transform(dst, src, t);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_TRUE(Near(dst.Pixel(x, y), 0xFF808080u)) << x << "," << y;
}

TEST(Bitmap32Resampler, SettingsAreACopyableValue) {
  TBitmap32 a, b;
  a.SetResampler(TResampler(TResamplerClass::TKernelResampler));
  a.Resampler().PixelAccessMode = pamWrap;
  b.SetResampler(a.Resampler());
  EXPECT_EQ(b.Resampler(), a.Resampler());
  EXPECT_EQ(TResampler(TResamplerClass::TLinearResampler).PixelAccessMode, pamSafe);
  b.Resampler().PixelAccessMode = pamSafe;
  EXPECT_EQ(a.Resampler().PixelAccessMode, pamWrap);
}

TEST(Bitmap32Resampler, StretchedSourceWithMasterAlphaBlendsOnce) {
  TBitmap32 src(2, 2), dst(8, 8);
  src.Clear(0xFFFFFFFF);
  src.SetDrawMode(dmBlend);
  src.SetMasterAlpha(128);
  src.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  dst.Clear(0xFF000000);
  dst.Draw(dst.BoundsRect(), src.BoundsRect(), src);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_TRUE(Near(dst.Pixel(x, y), 0xBF808080u)) << std::hex << dst.Pixel(x, y);
}

TEST(Bitmap32Resampler, OpaqueAndTranslucentPicturesResampleAlike) {
  // Opaque pictures take a faster integer route. The same picture with alpha 254 in its first
  // column (so every row is translucent) takes the general route; away from that column both must
  // agree within one step, for every resampler, both ways, with clamped and wrapped edges.
  TBitmap32 opaque(37, 23), translucent;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x)
      opaque.SetPixel(x, y, 0xFF000000u | static_cast<TColor32>((x * 7919 + y * 104729) * 2654435761u >> 8));
  translucent.Assign(opaque);
  for (int y = 0; y < 23; ++y) translucent.SetPixel(0, y, (translucent.Pixel(0, y) & 0x00FFFFFF) | 0xFE000000u);
  const std::pair<int, int> sizes[] = {{101, 59}, {13, 9}, {37, 70}, {5, 23}};
  for (TResamplerClass cls : {TResamplerClass::TLinearResampler, TResamplerClass::TDraftResampler,
                              TResamplerClass::TKernelResampler})
    for (TPixelAccessMode mode : {pamSafe, pamWrap})
      for (const auto& [w, h] : sizes) {
        for (TBitmap32* b : {&opaque, &translucent}) {
          b->SetResampler(TResampler(cls));
          b->Resampler().PixelAccessMode = mode;
        }
        TBitmap32 a, b;
        Stretch(opaque, a, w, h);
        Stretch(translucent, b, w, h);
        const int skip = (w * 4 + 36) / 37;  // destination columns that sample the first source columns
        for (int y = 0; y < h; ++y)
          for (int x = skip; x < w - (mode == pamWrap ? skip : 0); ++x) {
            ASSERT_TRUE(Near(a.Pixel(x, y), b.Pixel(x, y) | 0xFF000000u))
                << int(cls) << " " << int(mode) << " " << w << "x" << h << " at " << x << "," << y << std::hex << " "
                << a.Pixel(x, y) << " " << b.Pixel(x, y);
            ASSERT_EQ(A(a.Pixel(x, y)), 255u);
          }
      }
}

TEST(Bitmap32Resampler, WorkerThreadsDrawTheirOwnBitmapsAsOneThreadWould) {
  // Each thread keeps its own scratch memory: stretching, transforming and text on separate bitmaps
  // at the same time give what one thread gives.
  auto work = [](int seed, TBitmap32& out) {
    TBitmap32 src(61, 47);
    for (int y = 0; y < 47; ++y)
      for (int x = 0; x < 61; ++x)
        src.SetPixel(x, y, static_cast<TColor32>((x * 31 + y * 17 + seed) * 2654435761u) | (seed % 2 ? 0xFF000000u : 0));
    src.SetResampler(TResampler(seed % 3 == 0 ? TResamplerClass::TKernelResampler : TResamplerClass::TLinearResampler));
    src.SetDrawMode(dmBlend);
    out.SetSize(150, 90);
    out.Clear(0xFF204060);
    for (int i = 0; i < 5; ++i) {
      out.Draw(TRect(i * 7, i * 3, 150 - i * 11, 90 - i * 5), src.BoundsRect(), src);
      TAffineTransformation t;
      t.Rotate(30, 20, 17.0 * (i + seed));
      Transform(out, src, t);
      out.RenderText(5, 5 + 10 * i, QStringLiteral("Frame"), i % 2, 0xC0FFFFFF);
    }
  };
  TBitmap32 sequential[4], parallel[4];
  for (int i = 0; i < 4; ++i) work(i, sequential[i]);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(work, i, std::ref(parallel[i]));
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 4; ++i)
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 150; ++x) ASSERT_EQ(parallel[i].Pixel(x, y), sequential[i].Pixel(x, y)) << i;
}

namespace {

struct TSampledBlend {
  TDrawMode Draw;
  TCombineMode Combine;
  uint8_t Alpha;
};

// Src, set to the class, edge mode and blend, drawn through Inverse onto a patterned W x H
// destination inside Area by Transform and by TransformSampled: the pixels must be the same.
::testing::AssertionResult SameAsSampling(TBitmap32& Src, TResamplerClass Class, TPixelAccessMode Mode,
                                          const TSampledBlend& Blend, const double Inverse[6], int W, int H,
                                          const TRect& Area) {
  Src.SetResampler(TResampler(Class));
  Src.Resampler().PixelAccessMode = Mode;
  Src.SetDrawMode(Blend.Draw);
  Src.SetCombineMode(Blend.Combine);
  Src.SetMasterAlpha(Blend.Alpha);
  TBitmap32 fast(W, H), sampled(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) fast.SetPixel(x, y, static_cast<TColor32>((x * 7 + y * 13 + 5) * 40503u) | 0x30000000u);
  sampled.Assign(fast);
  fast.SetClipRect(Area);
  sampled.SetClipRect(Area);
  Bitmap32Resample::Transform(fast, Area, Inverse, Src);
  Bitmap32Resample::TransformSampled(sampled, Area, Inverse, Src);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (fast.Pixel(x, y) != sampled.Pixel(x, y))
        return ::testing::AssertionFailure() << "class " << int(Class) << " mode " << int(Mode) << " draw "
                                             << int(Blend.Draw) << " combine " << int(Blend.Combine) << " alpha "
                                             << int(Blend.Alpha) << " at " << x << "," << y;
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Bitmap32Resampler, WholePixelMovesGiveWhatSamplingGives) {
  // A picture drawn at its own size, moved by whole pixels, is copied and combined without sampling;
  // every pixel must equal what sampling each destination pixel through the resampler gives: every
  // resampler, edge mode, draw and combine mode and master alpha, at moves that clip on each side or
  // leave nothing, onto an odd-sized destination with a clip rectangle of its own.
  TBitmap32 src(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      TColor32 c = static_cast<TColor32>((x * 37 + y * 101 + 11) * 2654435761u);
      if ((x + y) % 4 == 0) c |= 0xFF000000u;  // opaque and translucent pixels, alpha 0 among them
      if (x == 3 && y == 2) c &= 0x00FFFFFFu;
      src.SetPixel(x, y, c);
    }
  const TPixelAccessMode kModes[] = {pamUnsafe, pamSafe, pamWrap, pamTransparentEdge};
  const struct {
    int64_t Dx, Dy;  // source pixel offset from the destination pixel
  } kMoves[] = {{0, 0}, {-4, -3}, {-9, -6}, {3, 2}, {-10, 1}, {2, -7}, {-14, -3}, {-20, -20}, {9, 0}, {-1, -8}};
  const TSampledBlend kBlends[] = {{dmOpaque, cmBlend, 255}, {dmBlend, cmBlend, 255}, {dmBlend, cmBlend, 97},
                                   {dmBlend, cmBlend, 0},    {dmBlend, cmMerge, 255}, {dmBlend, cmMerge, 160}};
  for (TResamplerClass cls : kAllClasses)
    for (TPixelAccessMode mode : kModes)
      for (const auto& blend : kBlends)
        for (const auto& move : kMoves)
          for (bool clipped : {false, true}) {
            const double inverse[6] = {1, 0, double(move.Dx), 0, 1, double(move.Dy)};
            ASSERT_TRUE(SameAsSampling(src, cls, mode, blend, inverse, 13, 11,
                                       clipped ? TRect(2, 1, 10, 9) : TRect(0, 0, 13, 11)))
                << "move " << move.Dx << "," << move.Dy << " clipped " << clipped;
          }
}

TEST(Bitmap32Resampler, MapsAlongTheAxesGiveWhatSamplingGives) {
  // A map that scales and moves along the axes alone (a layer a fraction of a pixel taller than its
  // picture, a flipped or enlarged picture) finds each column's and row's taps once; every pixel must
  // equal what sampling each destination pixel on its own gives, for every resampler and edge mode.
  TBitmap32 src(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      TColor32 c = static_cast<TColor32>((x * 41 + y * 97 + 3) * 2654435761u);
      if ((x + 2 * y) % 3 == 0) c |= 0xFF000000u;
      if (x == 4 && y == 3) c &= 0x00FFFFFFu;
      src.SetPixel(x, y, c);
    }
  const TPixelAccessMode kModes[] = {pamUnsafe, pamSafe, pamWrap, pamTransparentEdge};
  const struct {
    double Inverse[6];
  } kMaps[] = {
      {{1, 0, 0, 0, 1.00266667, 0}},       // 240 rows into 239.36
      {{1.00355875, 0, 0, 0, 1, -0.25}},   // wider by a fraction, moved by a quarter pixel
      {{0.5, 0, 0.3, 0, 0.5, -1.7}},       // enlarged twice
      {{2.25, 0, -3, 0, 1.75, 1.1}},       // reduced
      {{-1, 0, 9, 0, 1, 0}},               // mirrored
      {{0.37, 0, -2.5, 0, -0.61, 8.2}},    // upside down and enlarged
      {{1, 0, 0.5, 0, 1, 0.5}},            // half a pixel each way
  };
  const TSampledBlend kBlends[] = {{dmOpaque, cmBlend, 255}, {dmBlend, cmBlend, 255}, {dmBlend, cmMerge, 160}};
  for (TResamplerClass cls : kAllClasses)
    for (TPixelAccessMode mode : kModes)
      for (const auto& blend : kBlends)
        for (size_t k = 0; k < std::size(kMaps); ++k)
          for (bool clipped : {false, true})
            ASSERT_TRUE(SameAsSampling(src, cls, mode, blend, kMaps[k].Inverse, 17, 13,
                                       clipped ? TRect(3, 2, 14, 10) : TRect(0, 0, 17, 13)))
                << "map " << k << " clipped " << clipped;
}

TEST(Bitmap32Resampler, TranslatedPictureKeepsItsPixels) {
  // Through the affine transform: a kernel-resampled picture moved by whole pixels arrives unchanged,
  // a move by a fraction is still interpolated.
  TBitmap32 src(9, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) src.SetPixel(x, y, 0xFF000000u | static_cast<TColor32>((x * 53 + y * 29) * 2654435761u));
  src.SetResampler(TResampler(TResamplerClass::TKernelResampler));
  TBitmap32 dst(20, 15);
  dst.Clear(0xFF000000u);
  TAffineTransformation t;
  t.Translate(5, 4);
  Transform(dst, src, t);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(dst.Pixel(x + 5, y + 4), src.Pixel(x, y)) << x << "," << y;
  dst.Clear(0xFF000000u);
  t.Clear();
  t.Translate(5.5, 4);
  Transform(dst, src, t);
  int differing = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) differing += dst.Pixel(x + 5, y + 4) != src.Pixel(x, y);
  EXPECT_GT(differing, 27);
}

TEST(Bitmap32Resampler, AKeptStretchDrawsWhatAFreshOneDraws) {
  // A draw that keeps its resampled pixels gives, draw after draw, exactly what a draw without
  // keeping gives onto the same background: a changed background, master alpha or combine mode is
  // combined again, and changed source pixels, places, sizes or resamplers are resampled again.
  TBitmap32 src(41, 23);
  const auto paintSource = [&](uint32_t seed) {
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) {
        seed = seed * 1664525u + 1013904223u;
        src.SetPixel(x, y, (x == 0 ? 0x80000000u : 0xFF000000u) | (seed >> 8));
      }
  };
  paintSource(1);
  src.SetDrawMode(dmBlend);
  src.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  src.Resampler().PixelAccessMode = pamTransparentEdge;
  TRect place(3, 2, 46, 27);
  TColor32 background = 0xFF203040u;
  struct TStep {
    const char* Name;
    std::function<void()> Change;
  };
  const TStep steps[] = {
      {"first draw", [] {}},
      {"same again", [] {}},
      {"another background", [&] { background = 0xFFA0B0C0u; }},
      {"master alpha", [&] { src.SetMasterAlpha(100); }},
      {"merge", [&] { src.SetCombineMode(cmMerge); }},
      {"one source pixel", [&] { src.SetPixel(20, 11, 0xFF00FF00u); }},
      {"whole source", [&] { paintSource(7); }},
      {"moved", [&] { place = TRect(5, 1, 48, 26); }},
      {"resized", [&] { place = TRect(0, 0, 50, 30); }},
      {"kernel", [&] { src.SetResampler(TResampler(TResamplerClass::TKernelResampler)); }},
      {"safe edge", [&] { src.Resampler().PixelAccessMode = pamSafe; }},
      {"same again at the end", [] {}},
  };
  TStretchKeep keep;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change();
    TBitmap32 kept(52, 31), fresh(52, 31);
    kept.Clear(background);
    fresh.Clear(background);
    kept.Draw(place, src.BoundsRect(), src, &keep);
    fresh.Draw(place, src.BoundsRect(), src);
    for (int y = 0; y < fresh.Height(); ++y)
      for (int x = 0; x < fresh.Width(); ++x)
        ASSERT_EQ(kept.Pixel(x, y), fresh.Pixel(x, y)) << "at " << x << "," << y;
  }
}
