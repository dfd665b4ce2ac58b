// The chroma key: key-colour and pixel conversions, the per-pixel alpha, the direct path on bitmaps
// and the preview path on planes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "foundation/ImageUtils.h"
#include "support/SimdTargets.h"

namespace {

constexpr TColor kGreenKey = 0x0000FF00;        // TColor: red in the low byte
constexpr TColor32 kGreenPixel = 0xFF00FF00u;   // TColor32: red in bits 16 .. 23

TChromakeyContext Context(TColor Key, double Similarity, float Blend, uint8_t MinLum = 0, uint8_t MaxLum = 255) {
  TChromakeyContext c;
  c.chromakey_rgba = Key;
  c.chromakey_yuv[0] = ColorToY(Key);
  c.chromakey_yuv[1] = ColorToU(Key);
  c.chromakey_yuv[2] = ColorToV(Key);
  c.similarity = Similarity;
  c.blend = Blend;
  c.min_lum = MinLum;
  c.max_lum = MaxLum;
  return c;
}

// A frame of greenish pixels with noise, so that alphas spread over the soft band; colour bytes
// from Seed, alpha bytes set to 0x5A (the key replaces them).
void GreenishFrame(TBitmap32& b, int w, int h, uint32_t Seed) {
  b.SetSize(w, h);
  std::mt19937 gen(Seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t r = gen() % 256, g = 100 + gen() % 156, bl = gen() % 120;
      b.SetPixel(x, y, 0x5A000000u | r << 16 | g << 8 | bl);
    }
}

std::vector<uint8_t> Alphas(const TBitmap32& b) {
  std::vector<uint8_t> a;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) a.push_back(static_cast<uint8_t>(b.Pixel(x, y) >> 24));
  return a;
}

// The alphas keyed through the direct path on a copy of the frame.
std::vector<uint8_t> KeyedAlphas(const TBitmap32& Frame, const TChromakeyContext& Ctx) {
  TBitmap32 copy;
  copy.Assign(Frame);
  ApplyChromakeyToBitmap32(copy, Ctx);
  return Alphas(copy);
}

// The keying of planes (U and V subsampled by the shifts) from the per-pixel routines, position by
// position: the reference the fast loops must match.
std::vector<uint8_t> ReferenceOnPlanes(const TChromakeyPlanes& Planes, int w, int h, TChromakeyContext Ctx, int ShiftX,
                                       int ShiftY) {
  if (Ctx.blend > 1.0f) Ctx.blend = 1.0f;
  uint8_t u[9], v[9];
  for (int i = 0; i < 9; ++i) {
    u[i] = Ctx.chromakey_yuv[1];
    v[i] = Ctx.chromakey_yuv[2];
  }
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t luma = Planes.data[0][y * Planes.linesize[0] + x];
      if (luma < Ctx.min_lum || luma > Ctx.max_lum) {
        out.push_back(255);
        continue;
      }
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          GetPixelUV(Planes, x + dx, y + dy, w, h, ShiftX, ShiftY, u[(dy + 1) * 3 + dx + 1], v[(dy + 1) * 3 + dx + 1]);
      out.push_back(ChromakeyPixelAlpha(Ctx, u, v));
    }
  return out;
}

// The same for a frame at full resolution.
std::vector<uint8_t> ReferenceAlphas(const TBitmap32& Frame, const TChromakeyContext& Ctx) {
  TChromakeyPlanes planes;
  FillChromakeyPlanes(Frame, planes);
  return ReferenceOnPlanes(planes, Frame.Width(), Frame.Height(), Ctx, 0, 0);
}

}  // namespace

TEST(Chromakey, KeyColourUsesTheFullRangeFormulas) {
  struct Case {
    TColor key;
    int y, u, v;
  };
  const Case cases[] = {
      {kGreenKey, 150, 44, 21},
      {0x000000FF, 76, 85, 255},   // red: a negative sum shifted logically, low byte kept
      {0x00FF0000, 29, 255, 107},  // blue
      {0x00FFFFFF, 255, 128, 128},
      {0x00000000, 0, 128, 128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToY(c.key), c.y) << std::hex << c.key;
    EXPECT_EQ(ColorToU(c.key), c.u) << std::hex << c.key;
    EXPECT_EQ(ColorToV(c.key), c.v) << std::hex << c.key;
  }
}

TEST(Chromakey, PixelsUseTheLimitedRangeFormulasRoundedToEven) {
  uint8_t y, u, v;
  PixelToYUV(kGreenPixel, y, u, v);
  EXPECT_EQ(y, 145);
  EXPECT_EQ(u, 54);
  EXPECT_EQ(v, 34);
  // Every colour against the formulas in doubles.
  const auto expect = [](int sum) {
    const int r = static_cast<int>(std::nearbyint(sum / 1000.0));
    return r < 0 ? 0 : (r > 255 ? 255 : r);
  };
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        PixelToYUV(0xA5000000u | r << 16 | g << 8 | b, y, u, v);
        ASSERT_EQ(y, expect(257 * r + 504 * g + 98 * b + 16000)) << r << " " << g << " " << b;
        ASSERT_EQ(u, expect(-148 * r - 291 * g + 439 * b + 128000)) << r << " " << g << " " << b;
        ASSERT_EQ(v, expect(439 * r - 368 * g - 71 * b + 128000)) << r << " " << g << " " << b;
      }
}

TEST(Chromakey, UniformGreenAgainstAGreenKey) {
  // Each position lies sqrt(10^2 + 13^2) from the key: the mean / 255 of an inner pixel is about
  // 0.064. A corner reads four positions of the frame and keeps the key's own values at the other
  // five, so its distance is 4/9 of that.
  struct Case {
    double similarity;
    float blend;
    uint8_t inner, corner;
  };
  const Case cases[] = {
      {0, 0, 255, 255},  // hard: farther than 0
      {0.1, 0, 0, 0},    // hard: within 0.1
      {0, 1.0f, 16, 7},  // soft: Round(0.0643 x 255), Round(0.0286 x 255)
      {0, 3.0f, 16, 7},  // a blend of 3.0 acts as 1.0
      {0.1, 0.5f, 0, 0}, // soft, below the band
  };
  for (const Case& c : cases) {
    TBitmap32 frame(6, 5);
    frame.Clear(kGreenPixel);
    const TChromakeyContext ctx = Context(kGreenKey, c.similarity, c.blend);
    ApplyChromakeyToBitmap32(frame, ctx);
    EXPECT_EQ(ctx.blend, c.blend) << "the caller's context stays";
    EXPECT_EQ(frame.Pixel(0, 0) >> 24, c.corner) << c.similarity << " " << c.blend;
    for (int y = 1; y < 4; ++y)
      for (int x = 1; x < 5; ++x) ASSERT_EQ(frame.Pixel(x, y) >> 24, c.inner) << c.similarity << " " << c.blend;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(frame.Pixel(x, y) & 0xFFFFFF, kGreenPixel & 0xFFFFFF) << "colours stay";
  }
}

TEST(Chromakey, LumaWindowIsNeverKeyed) {
  TBitmap32 frame(5, 1);
  frame.Clear(kGreenPixel);                // Y 145
  frame.SetPixel(1, 0, 0xFF000000u);       // black: Y 16
  frame.SetPixel(3, 0, 0xFFFFFFFFu);       // white: Y 235
  struct Case {
    uint8_t minLum, maxLum;
    uint8_t black, green, white;
  };
  const Case cases[] = {
      {17, 255, 255, 0, 0},   // black below min_lum
      {16, 255, 0, 0, 0},     // exactly min_lum is keyed
      {0, 234, 0, 0, 255},    // white above max_lum
      {0, 235, 0, 0, 0},
      {146, 144, 255, 255, 255},
  };
  for (const Case& c : cases) {
    TBitmap32 f;
    f.Assign(frame);
    // A similarity that keys everything else.
    ApplyChromakeyToBitmap32(f, Context(kGreenKey, 10, 0, c.minLum, c.maxLum));
    EXPECT_EQ(f.Pixel(1, 0) >> 24, c.black) << int(c.minLum) << ".." << int(c.maxLum);
    EXPECT_EQ(f.Pixel(4, 0) >> 24, c.green) << int(c.minLum) << ".." << int(c.maxLum);
    EXPECT_EQ(f.Pixel(3, 0) >> 24, c.white) << int(c.minLum) << ".." << int(c.maxLum);
  }
}

TEST(Chromakey, PixelAlphaOfTheSoftBand) {
  TChromakeyContext ctx = Context(kGreenKey, -0.25, 0.5f);
  uint8_t u[9], v[9];
  for (int i = 0; i < 9; ++i) {
    u[i] = ctx.chromakey_yuv[1];
    v[i] = ctx.chromakey_yuv[2];
  }
  EXPECT_EQ(ChromakeyPixelAlpha(ctx, u, v), 128) << "half the band: Round(127.5) = 128";
  ctx.similarity = 0;
  EXPECT_EQ(ChromakeyPixelAlpha(ctx, u, v), 0);
  ctx.blend = 0.0001f;  // not above 0.0001: hard threshold
  ctx.similarity = -0.25;
  EXPECT_EQ(ChromakeyPixelAlpha(ctx, u, v), 255);
  ctx.similarity = 0;
  EXPECT_EQ(ChromakeyPixelAlpha(ctx, u, v), 0) << "d = 0 is not above 0";
  ctx.blend = 0.5f;
  ctx.similarity = std::nan("");
  EXPECT_EQ(ChromakeyPixelAlpha(ctx, u, v), 0) << "no number gives no alpha rather than undefined behaviour";

  // The farthest neighbourhood: every position at (0, 0) against key U 44, V 21.
  for (int i = 0; i < 9; ++i) u[i] = v[i] = 0;
  ctx = Context(kGreenKey, 0, 1.0f);
  // Nine times sqrt(44^2 + 21^2) = 438.79; / 2295 = 0.19119; x 255 = 48.75.
  EXPECT_EQ(ChromakeyPixelAlpha(ctx, u, v), 49);
}

TEST(Chromakey, BorderPixelsKeepThePreviousValues) {
  TBitmap32 frame;
  GreenishFrame(frame, 3, 3, 11);
  const TChromakeyContext ctx = Context(kGreenKey, 0.02, 0.3f);
  TChromakeyPlanes planes;
  FillChromakeyPlanes(frame, planes);
  // The first corner sees the key's own values outside the frame.
  const uint8_t ku = ctx.chromakey_yuv[1], kv = ctx.chromakey_yuv[2];
  const uint8_t* U = planes.data[1];
  const uint8_t* V = planes.data[2];
  const uint8_t u[9] = {ku, ku, ku, ku, U[0], U[1], ku, U[3], U[4]};
  const uint8_t v[9] = {kv, kv, kv, kv, V[0], V[1], kv, V[3], V[4]};
  const std::vector<uint8_t> keyed = KeyedAlphas(frame, ctx);
  EXPECT_EQ(keyed[0], ChromakeyPixelAlpha(ctx, u, v));
  // Every pixel as the per-pixel routines give it, for frames of many shapes, some pixels outside
  // the luma window.
  for (const auto& [w, h] : {std::pair{1, 1}, {1, 6}, {6, 1}, {2, 2}, {3, 3}, {7, 6}, {16, 9}}) {
    GreenishFrame(frame, w, h, static_cast<uint32_t>(w * 31 + h));
    const TChromakeyContext window = Context(kGreenKey, 0.05, 0.4f, 120, 170);
    EXPECT_EQ(KeyedAlphas(frame, window), ReferenceAlphas(frame, window)) << w << " x " << h;
  }
}

TEST(Chromakey, PreviewPathGivesTheDirectPathsAlpha) {
  TBitmap32 frame;
  GreenishFrame(frame, 19, 11, 5);
  const TChromakeyContext ctx = Context(kGreenKey, 0.03, 3.0f, 100, 200);
  TChromakeyPlanes planes;
  FillChromakeyPlanes(frame, planes);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(planes.linesize[p], 19);
  EXPECT_EQ(planes.data[3][0], 0x5A) << "plane 3 holds the frame's alpha";
  ChromakeyMaskRows(planes, 19, 11, ctx, 0, 0);
  EXPECT_EQ(ctx.blend, 3.0f);
  const std::vector<uint8_t> mask(planes.data[3], planes.data[3] + 19 * 11);
  EXPECT_EQ(mask, KeyedAlphas(frame, ctx));
}

TEST(Chromakey, PlanesAreReusedOrReplacedBySize) {
  TBitmap32 frame;
  GreenishFrame(frame, 4, 3, 1);
  // Caller planes that fit are written in place.
  std::vector<uint8_t> own[4];
  TChromakeyPlanes planes;
  for (int p = 0; p < 4; ++p) {
    own[p].assign(12, 0xEE);
    planes.data[p] = own[p].data();
    planes.linesize[p] = 4;
    planes.bufsize[p] = 12;
  }
  planes.linesize[2] = 5;  // another line size: replaced
  FillChromakeyPlanes(frame, planes);
  EXPECT_EQ(planes.data[0], own[0].data());
  EXPECT_NE(own[0][11], 0xEE);
  EXPECT_NE(planes.data[2], own[2].data());
  EXPECT_EQ(planes.linesize[2], 4);
  EXPECT_EQ(own[2][0], 0xEE) << "the caller's buffer is left alone";
  // A larger frame replaces every plane.
  GreenishFrame(frame, 8, 8, 2);
  FillChromakeyPlanes(frame, planes);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(planes.linesize[p], 8);
    EXPECT_GE(planes.bufsize[p], 64);
  }
  ChromakeyMaskRows(planes, 8, 8, Context(kGreenKey, 0.02, 0.5f), 0, 0);
  const std::vector<uint8_t> mask(planes.data[3], planes.data[3] + 64);
  EXPECT_EQ(mask, KeyedAlphas(frame, Context(kGreenKey, 0.02, 0.5f)));
}

TEST(Chromakey, SubsampledPlanes) {
  // U and V at half or quarter resolution; a uniform picture keys as at full resolution.
  const int w = 9, h = 7;
  TBitmap32 uniform(w, h);
  uniform.Clear(kGreenPixel);
  const std::vector<uint8_t> want = KeyedAlphas(uniform, Context(kGreenKey, 0, 1.0f));
  for (const int shift : {1, 2}) {
    const int cw = ((w - 1) >> shift) + 1, ch = ((h - 1) >> shift) + 1;
    uint8_t y0, u0, v0;
    PixelToYUV(kGreenPixel, y0, u0, v0);
    std::vector<uint8_t> Y(w * h, y0), U(cw * ch, u0), V(cw * ch, v0), A(w * h, 7);
    TChromakeyPlanes planes;
    planes.data[0] = Y.data(), planes.linesize[0] = w, planes.bufsize[0] = w * h;
    planes.data[1] = U.data(), planes.linesize[1] = cw, planes.bufsize[1] = cw * ch;
    planes.data[2] = V.data(), planes.linesize[2] = cw, planes.bufsize[2] = cw * ch;
    planes.data[3] = A.data(), planes.linesize[3] = w, planes.bufsize[3] = w * h;
    ChromakeyMaskRows(planes, w, h, Context(kGreenKey, 0, 1.0f), shift, shift);
    EXPECT_EQ(A, want) << shift;
  }
}

TEST(Chromakey, MaskRowsRefusesPlanesItWouldReadOutside) {
  const int w = 6, h = 4;
  struct Case {
    const char* what;
    int width, height, shiftX, shiftY;
    int ySize, uvSize, uvLine, alphaLine;
  };
  const Case cases[] = {
      {"Y plane too small", w, h, 0, 0, w * h - 1, w * h, w, w},
      {"U and V planes too small", w, h, 0, 0, w * h, w * h - 1, w, w},
      {"U and V line narrower than the frame", w, h, 0, 0, w * h, w * h, w - 1, w},
      {"alpha line size not the width", w, h, 0, 0, w * h, w * h, w, w + 1},
      {"shift 3", w, h, 3, 0, w * h, w * h, w, w},
      {"negative shift", w, h, 0, -1, w * h, w * h, w, w},
      {"a taller frame than the planes", w, h + 1, 0, 0, w * h, w * h, w, w},
      {"no size", 0, h, 0, 0, w * h, w * h, w, w},
  };
  for (const Case& c : cases) {
    // Buffers of exactly the declared sizes, so that AddressSanitizer sees any read beyond them.
    std::vector<uint8_t> Y(c.ySize, 150), U(c.uvSize, 44), V(c.uvSize, 21), A(w * h + w, 7);
    TChromakeyPlanes planes;
    planes.data[0] = Y.data(), planes.linesize[0] = w, planes.bufsize[0] = c.ySize;
    planes.data[1] = U.data(), planes.linesize[1] = c.uvLine, planes.bufsize[1] = c.uvSize;
    planes.data[2] = V.data(), planes.linesize[2] = c.uvLine, planes.bufsize[2] = c.uvSize;
    planes.data[3] = A.data(), planes.linesize[3] = c.alphaLine, planes.bufsize[3] = w * h;
    ChromakeyMaskRows(planes, c.width, c.height, Context(kGreenKey, 0.5, 0), c.shiftX, c.shiftY);
    for (uint8_t a : A) ASSERT_EQ(a, 7) << c.what;
  }
  TChromakeyPlanes none;
  ChromakeyMaskRows(none, 4, 4, Context(kGreenKey, 0.5, 0), 0, 0);  // no planes at all
}

TEST(Chromakey, FramesOfAlternatingSizesKeyAsWithFreshPlanes) {
  TBitmap32 a, b;
  GreenishFrame(a, 13, 7, 3);
  GreenishFrame(b, 5, 17, 4);
  const TChromakeyContext ctx = Context(kGreenKey, 0.02, 0.6f, 90, 220);
  std::vector<uint8_t> freshA, freshB;
  std::thread([&] { freshA = KeyedAlphas(a, ctx); }).join();
  std::thread([&] { freshB = KeyedAlphas(b, ctx); }).join();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(KeyedAlphas(a, ctx), freshA) << round;
    EXPECT_EQ(KeyedAlphas(b, ctx), freshB) << round;
  }
}

TEST(Chromakey, TwoThreadsKeyAtOnce) {
  TBitmap32 a, b;
  GreenishFrame(a, 64, 36, 8);
  GreenishFrame(b, 48, 80, 9);
  const TChromakeyContext ctx = Context(kGreenKey, 0.03, 0.5f, 80, 230);
  const std::vector<uint8_t> wantA = KeyedAlphas(a, ctx);
  const std::vector<uint8_t> wantB = KeyedAlphas(b, ctx);
  const auto worker = [&ctx](const TBitmap32& frame, const std::vector<uint8_t>& want, int& mismatches) {
    for (int i = 0; i < 40; ++i)
      if (KeyedAlphas(frame, ctx) != want) ++mismatches;
  };
  int badA = 0, badB = 0;
  std::thread ta(worker, std::cref(a), std::cref(wantA), std::ref(badA));
  std::thread tb(worker, std::cref(b), std::cref(wantB), std::ref(badB));
  ta.join();
  tb.join();
  EXPECT_EQ(badA, 0);
  EXPECT_EQ(badB, 0);
}

// Frames wide enough for the vector rows, on every instruction set: both paths give the per-pixel
// routines' alphas, pixels outside the luma window among them, U and V at full, half and quarter
// resolution.
TEST(Chromakey, WideFramesKeyAsThePerPixelRoutines) {
  const TChromakeyContext soft = Context(kGreenKey, 0.05, 0.4f, 120, 230);
  const TChromakeyContext hard = Context(kGreenKey, 0.1, 0.0f);
  ForEachSimdTarget([&] {
    for (const auto& [w, h] : {std::pair{37, 5}, {1921, 3}, {66, 9}}) {
      TBitmap32 frame;
      GreenishFrame(frame, w, h, static_cast<uint32_t>(w + h));
      for (const TChromakeyContext& ctx : {soft, hard}) {
        EXPECT_EQ(KeyedAlphas(frame, ctx), ReferenceAlphas(frame, ctx)) << w << " x " << h;
        for (const int shift : {0, 1, 2}) {
          TChromakeyPlanes planes;
          FillChromakeyPlanes(frame, planes);
          // U and V of every 2^shift-th pixel packed at the start of their planes.
          const int cw = ((w - 1) >> shift) + 1, ch = ((h - 1) >> shift) + 1;
          for (int p = 1; p <= 2; ++p) {
            for (int r = 0; r < ch; ++r)
              for (int c = 0; c < cw; ++c) planes.data[p][r * cw + c] = planes.data[p][(r << shift) * w + (c << shift)];
            planes.linesize[p] = cw;
          }
          const std::vector<uint8_t> want = ReferenceOnPlanes(planes, w, h, ctx, shift, shift);
          ChromakeyMaskRows(planes, w, h, ctx, shift, shift);
          EXPECT_EQ(std::vector<uint8_t>(planes.data[3], planes.data[3] + w * h), want) << w << " x " << h << " shift " << shift;
        }
      }
    }
  });
}
