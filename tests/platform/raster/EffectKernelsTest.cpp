// The texture effects' combine kernels against their scalar rules, on every instruction set.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/raster/EffectKernels.h"
#include "platform/base/MathUtils.h"
#include "support/SimdTargets.h"

namespace {

std::vector<TColor32> EffKernelRow(size_t N, uint32_t Seed) {
  TKissRandom random;
  random.X ^= Seed;
  std::vector<TColor32> row(N);
  for (TColor32& p : row) {
    p = random.Next();
    // Alphas 0 and 255 and their neighbours often, so every branch of the blend is taken.
    const uint32_t pick = random.Next() % 6;
    if (pick == 0) p &= 0x00FFFFFFu;
    if (pick == 1) p |= 0xFF000000u;
  }
  return row;
}

}  // namespace

TEST(EffectKernels, AllBytePairsOfTheChannelRules) {
  // The soft light's arithmetic form exists for every frame byte (else the kernels fall back to gathers).
  ASSERT_NE(SoftLightMultipliers(), nullptr);
  // Every pair of channel bytes, at full weight and in between, for each rule.
  std::vector<TColor32> f(65536), b(65536);
  for (uint32_t x = 0; x < 256; ++x)
    for (uint32_t y = 0; y < 256; ++y) {
      f[x * 256 + y] = 0xFF000000u | x << 16 | y << 8 | (255 - x);
      b[x * 256 + y] = 0x80000000u | y << 16 | x << 8 | (255 - y);
    }
  ForEachSimdTarget([&] {
    for (uint32_t m : {255u, 128u, 1u}) {
      for (int32_t rule : {0, 1, 2, 7}) {
        std::vector<TColor32> got = b;
        EffectKernels::MaskCombineRow(f.data(), got.data(), 65536, m, rule);
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], MaskCombinePixel(f[i], b[i], m, rule)) << rule << " " << i;
      }
      for (bool soft : {true, false}) {
        std::vector<TColor32> got = b;
        EffectKernels::NoiseCombineRow(f.data(), got.data(), 65536, m, soft);
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], NoiseCombinePixel(f[i], b[i], m, soft)) << soft << " " << i;
      }
    }
  });
}

TEST(EffectKernels, RandomRowsOfOddLengths) {
  ForEachSimdTarget([] {
    for (size_t n : {1u, 3u, 7u, 15u, 17u, 1921u}) {
      const std::vector<TColor32> layer = EffKernelRow(n + 1, 11 + static_cast<uint32_t>(n)), b = EffKernelRow(n + 1, 99);
      // The layer as it is, and with its first half transparent, where whole groups are passed over.
      std::vector<TColor32> halfClear = layer;
      for (size_t i = 0; i <= n / 2; ++i) halfClear[i] &= 0x00FFFFFFu;
      for (const std::vector<TColor32>* fp : {&layer, static_cast<const std::vector<TColor32>*>(&halfClear)})
      for (uint32_t m : {0u, 77u, 255u})
        for (const bool opaque : {false, true}) {
          const std::vector<TColor32>& f = *fp;
          const TColor32 alpha = opaque ? 0xFF000000u : 0;
          for (int32_t rule : {0, 1, 2, 5}) {
            std::vector<TColor32> got(b.begin() + 1, b.end());
            EffectKernels::MaskCombineRow(f.data() + 1, got.data(), static_cast<int32_t>(n), m, rule, opaque);
            for (size_t i = 0; i < n; ++i)
              ASSERT_EQ(got[i], MaskCombinePixel(f[i + 1], b[i + 1], m, rule) | alpha) << n << " " << i << " " << opaque;
          }
          for (bool soft : {true, false}) {
            std::vector<TColor32> got(b.begin() + 1, b.end());
            EffectKernels::NoiseCombineRow(f.data() + 1, got.data(), static_cast<int32_t>(n), m, soft, opaque);
            for (size_t i = 0; i < n; ++i)
              ASSERT_EQ(got[i], NoiseCombinePixel(f[i + 1], b[i + 1], m, soft) | alpha) << n << " " << i << " " << opaque;
          }
        }
    }
  });
}

// The grain's draws: sixteen streams stepped at once equal each stream stepped alone, for ranges
// where the double quotient reaches its top, a single value, no draw at all, and the widest range.
TEST(EffectKernels, NoiseDrawsEqualTheStreamsAlone) {
  using namespace EffectKernels;
  TNoiseStreams start;
  TKissRandom seed;
  for (int k = 0; k < kNoiseStreams; ++k) {
    start.X[k] = seed.Next();
    start.Y[k] = seed.Next() | 1u;
    start.Z[k] = seed.Next();
    start.C[k] = seed.Next() % 698769069u;
  }
  // A stream about to give 0xFFFFFFFF, where the quotient is exactly the range and is cut.
  uint32_t inverse = 69069u;  // of 69069 modulo 2^32, by Newton's steps
  for (int i = 0; i < 5; ++i) inverse *= 2u - 69069u * inverse;
  start.X[3] = (0xFFFFFFFFu - 12345u) * inverse;
  start.Y[3] = 0;
  start.Z[3] = 0;
  start.C[3] = 0;
  {
    TNoiseStreams s = start;
    EXPECT_EQ(NoiseDraw(s, 3, 75), 74);
    // The streams are the KISS generator.
    TKissRandom r{start.X[0], start.Y[0], start.Z[0], start.C[0]};
    s = start;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(NoiseDraw(s, 0, 75), std::min(r.NextInt(75), 74)) << i;
  }
  ForEachSimdTarget([&] {
    for (int32_t range : {75, 1, 256, 2147483647, 0, -5})
      for (int32_t steps : {1, 3, 300}) {
        TNoiseStreams vector = start, scalar = start;
        std::vector<int64_t> got(static_cast<size_t>(steps) * kNoiseStreams, 7), want = got;
        NoiseDrawsAdd(vector, steps, range, -37, got.data());
        for (int32_t j = 0; j < steps; ++j)
          for (int k = 0; k < kNoiseStreams; ++k) want[static_cast<size_t>(j * kNoiseStreams + k)] += NoiseDraw(scalar, k, range) - 37;
        ASSERT_EQ(got, want) << "range " << range << " steps " << steps;
        for (int k = 0; k < kNoiseStreams; ++k)
          ASSERT_TRUE(vector.X[k] == scalar.X[k] && vector.Y[k] == scalar.Y[k] && vector.Z[k] == scalar.Z[k] &&
                      vector.C[k] == scalar.C[k])
              << "stream " << k;
      }
  });
}
