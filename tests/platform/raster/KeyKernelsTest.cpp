// The chroma key rows against their one-value rules on every instruction set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/raster/KeyKernels.h"
#include "platform/base/MathUtils.h"
#include "support/SimdTargets.h"

using namespace KeyKernels;

TEST(KeyKernels, EveryColourGivesItsYuv) {
  // All 2^24 colours, a row of 4096 at a time (the alpha byte from the row number), 3 values off any
  // alignment; each row's expected values are worked out once for every instruction set.
  std::vector<TColor32> pixels(4096 + 3);
  std::vector<uint8_t> y(pixels.size()), u(pixels.size()), v(pixels.size()), a(pixels.size());
  std::vector<uint8_t> ey(pixels.size()), eu(pixels.size()), ev(pixels.size());
  for (uint32_t row = 0; row < 4096 && !HasFatalFailure(); ++row) {
    for (uint32_t i = 0; i < 4096; ++i) {
      pixels[3 + i] = ((row & 0xFF) << 24) | (row << 12) | i;
      YuvOf(pixels[3 + i], ey[3 + i], eu[3 + i], ev[3 + i]);
    }
    ForEachSimdTarget([&] {
      // Cleared for every instruction set, so that one that leaves a value unwritten is not
      // passed by the one before it.
      for (auto* plane : {&y, &u, &v, &a}) std::fill(plane->begin(), plane->end(), uint8_t{0x5A});
      YuvRow(pixels.data() + 3, y.data() + 3, u.data() + 3, v.data() + 3, a.data() + 3, 4096);
      for (size_t i = 3; i < pixels.size(); ++i)
        ASSERT_TRUE(y[i] == ey[i] && u[i] == eu[i] && v[i] == ev[i] && a[i] == (pixels[i] >> 24))
            << std::hex << pixels[i];
    });
  }
}

TEST(KeyKernels, EveryUAndVGivesItsDistance) {
  ForEachSimdTarget([&] {
    std::vector<uint8_t> u(65536 + 1), v(u.size());
    std::vector<float> d(u.size());
    for (uint32_t i = 0; i < 65536; ++i) {
      u[1 + i] = static_cast<uint8_t>(i >> 8);
      v[1 + i] = static_cast<uint8_t>(i);
    }
    for (const auto& [ku, kv] : {std::pair{0, 0}, {255, 255}, {43, 21}, {128, 200}}) {
      DistanceRow(u.data() + 1, v.data() + 1, d.data() + 1, 65536, ku, kv);
      for (size_t i = 1; i < u.size(); ++i) ASSERT_EQ(d[i], UvDistance(u[i], v[i], ku, kv)) << ku << "," << kv << " at " << i;
    }
    // The same from pixels, with their luma.
    TKissRandom random;
    for (const int32_t n : {1, 3, 7, 15, 17, 1921}) {
      std::vector<TColor32> pixels(static_cast<size_t>(n) + 1);
      for (TColor32& p : pixels) p = random.Next();
      std::vector<uint8_t> y(pixels.size(), 7);
      std::vector<float> dist(pixels.size(), -1);
      LumaDistanceRow(pixels.data() + 1, y.data() + 1, dist.data() + 1, n, 43, 21);
      ASSERT_EQ(y[0], 7);
      for (size_t i = 1; i < pixels.size(); ++i) {
        uint8_t ey, eu, ev;
        YuvOf(pixels[i], ey, eu, ev);
        ASSERT_EQ(y[i], ey) << "length " << n << " at " << i;
        ASSERT_EQ(dist[i], UvDistance(eu, ev, 43, 21)) << "length " << n << " at " << i;
      }
    }
  });
}

TEST(KeyKernels, AlphaRowsGiveTheInnerRule) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Soft edges of several widths, a hard edge, a similarity that is no number, luma windows.
  const TKeyRule rules[] = {{0.04, 0.1f, 16, 240}, {0.0, 1.0f, 0, 255}, {0.02, 0.00005f, 30, 200},
                            {nan, 0.5f, 0, 255},  {nan, 0.0f, 0, 255}, {0.1, 0.3f, 120, 121}};
  ForEachSimdTarget([&] {
    TKissRandom random;
    for (const TKeyRule& rule : rules)
      for (const int32_t n : {1, 3, 7, 15, 17, 1921}) {
        // Three rows of distances as the planes hold them (0 .. 361), some at 0 and at the top.
        std::vector<float> rows[3];
        for (std::vector<float>& r : rows) {
          r.resize(static_cast<size_t>(n) + 3);
          for (size_t i = 0; i < r.size(); ++i) {
            const uint32_t a = random.Next() % 256, b = random.Next() % 256;
            r[i] = i % 11 == 0 ? 0.0f : UvDistance(static_cast<int32_t>(a), static_cast<int32_t>(b), i % 7 == 0 ? 0 : 128, 128);
          }
        }
        std::vector<uint8_t> luma(static_cast<size_t>(n) + 3), alpha(luma.size(), 7);
        for (uint8_t& l : luma) l = static_cast<uint8_t>(random.Next());
        AlphaRow(alpha.data() + 2, luma.data() + 2, rows[0].data() + 2, rows[1].data() + 2, rows[2].data() + 2, n, rule);
        for (size_t i = 0; i < alpha.size(); ++i) {
          const bool inside = i >= 2 && i < static_cast<size_t>(n) + 2;
          ASSERT_EQ(alpha[i], inside ? InnerAlpha(rule, luma[i], rows[0].data() + i, rows[1].data() + i, rows[2].data() + i) : 7)
              << "similarity " << rule.Similarity << " blend " << rule.Blend << " length " << n << " at " << i;
        }
      }
  });
}

TEST(KeyKernels, SetAlphaRowReplacesOnlyTheAlphaByte) {
  ForEachSimdTarget([&] {
    TKissRandom random;
    for (const int32_t n : {1, 3, 7, 15, 17, 1921}) {
      std::vector<TColor32> pixels(static_cast<size_t>(n) + 1);
      std::vector<uint8_t> alpha(pixels.size());
      for (TColor32& p : pixels) p = random.Next();
      for (uint8_t& a : alpha) a = static_cast<uint8_t>(random.Next());
      std::vector<TColor32> got = pixels;
      SetAlphaRow(got.data() + 1, alpha.data() + 1, n);
      ASSERT_EQ(got[0], pixels[0]);
      for (size_t i = 1; i < pixels.size(); ++i)
        ASSERT_EQ(got[i], (pixels[i] & 0x00FFFFFFu) | (static_cast<TColor32>(alpha[i]) << 24)) << "length " << n << " at " << i;
    }
  });
}
