// The fade and mask-blend row kernels against their scalar rules, on every instruction set.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/SimdTargets.h"
#include "platform/raster/TransitionKernels.h"

namespace TransitionKernelsTests {

// Every pair of bytes (old in the low 8 bits of the index, new in the high 8), in all four channels,
// with the channels of a pixel differing so that a mixed-up byte shows.
void AllPairs(std::vector<TColor32>& O, std::vector<TColor32>& N) {
  O.resize(65536);
  N.resize(65536);
  // For i = 0x0A03 the old byte is 3 and the new one 10. The old pixel then holds 3, 252, 21 and 3
  // from the lowest channel up, and the new one 10, 245, 70 and 10.
  for (uint32_t i = 0; i < 65536; ++i) {
    const uint32_t o = i & 0xFF, n = i >> 8;
    O[i] = o | ((255 - o) << 8) | (((o * 7) & 0xFF) << 16) | (o << 24);
    N[i] = n | ((255 - n) << 8) | (((n * 7) & 0xFF) << 16) | (n << 24);
  }
}

TEST(TransitionKernels, FadeRuleRoundsHalvesToEven) {
  // The halves show the rounding: 0 to 1 at 50 percent is 0.5 and goes down to 0, while 0 to 3 is
  // 1.5 and goes up to 2. Between 9 and 10 the 9.5 becomes 10 in both directions. 200 to 0 at 25
  // percent is exactly 150.
  struct {
    uint32_t O, N, P, Expected;
  } const cases[] = {
      {0, 255, 0, 0}, {0, 255, 100, 255}, {0, 1, 50, 0}, {0, 3, 50, 2}, {10, 9, 50, 10}, {9, 10, 50, 10}, {200, 0, 25, 150},
  };
  for (const auto& c : cases) EXPECT_EQ(TransitionKernels::FadeByte(c.O, c.N, c.P), c.Expected) << c.O << " " << c.N << " " << c.P;
}

TEST(TransitionKernels, FadeRowEqualsRuleForEveryPairAndProgress) {
  std::vector<TColor32> o, n;
  AllPairs(o, n);
  ForEachSimdTarget([&] {
    std::vector<TColor32> got(o.size());
    // Progress is a whole percentage, and both ends are included: 0 has to give the old picture
    // and 100 the new one.
    for (uint32_t p = 0; p <= 100; ++p) {
      TransitionKernels::FadeRow(got.data(), o.data(), n.data(), static_cast<int32_t>(o.size()), p);
      for (size_t i = 0; i < o.size(); ++i)
        ASSERT_EQ(got[i], TransitionKernels::FadePixel(o[i], n[i], p)) << "p " << p << " at " << i;
    }
  });
}

TEST(TransitionKernels, MaskBlendRowEqualsRuleForEveryPairLevelAndSmoothing) {
  std::vector<TColor32> o, n;
  AllPairs(o, n);
  std::vector<uint8_t> m(o.size());
  // The fixed seed gives the same mask on each run, and the mask is shared by all targets.
  std::mt19937 rng(33);
  for (auto& v : m) v = static_cast<uint8_t>(rng());
  ForEachSimdTarget([&] {
    std::vector<TColor32> got(o.size());
    // The smoothing widths include powers of two as well as 100 and 255, and level -40 lies below
    // the range of a mask byte.
    for (const int32_t s : {64, 1, 2, 128, 100, 255})
      for (const int32_t l : {0, 127, 179, 255, -40}) {
        TransitionKernels::MaskBlendRow(got.data(), o.data(), n.data(), m.data(), static_cast<int32_t>(o.size()), l, s);
        // The expected pixel takes two steps: MaskWeight turns mask byte, level and smoothing into
        // a weight, and MaskBlendPixel mixes old and new by it.
        for (size_t i = 0; i < o.size(); ++i)
          ASSERT_EQ(got[i], TransitionKernels::MaskBlendPixel(o[i], n[i], TransitionKernels::MaskWeight(m[i], l, s), s))
              << "S " << s << " L " << l << " at " << i;
      }
  });
}

TEST(TransitionKernels, OddLengthsAtUnalignedStartsInPlace) {
  std::mt19937 rng(7);
  ForEachSimdTarget([&] {
    for (const int32_t len : {1, 3, 7, 15, 17, 1921})
      for (const int32_t start : {0, 1, 3}) {
        std::vector<TColor32> o(len + start), n(len + start);
        std::vector<uint8_t> m(len + start);
        for (auto& v : o) v = rng();
        for (auto& v : n) v = rng();
        for (auto& v : m) v = static_cast<uint8_t>(rng());
        // The original old row in o stays untouched, as the expected values are computed from it
        // after the kernels have run.
        std::vector<TColor32> fade = o, blend = o;  // in place: the result overwrites the old row
        // Source and destination are the same row, so a kernel must load a block of old pixels
        // before storing over it and must not go back to pixels already written.
        TransitionKernels::FadeRow(fade.data() + start, fade.data() + start, n.data() + start, len, 37);
        TransitionKernels::MaskBlendRow(blend.data() + start, blend.data() + start, n.data() + start, m.data() + start, len, 100, 64);
        for (int32_t i = 0; i < len; ++i) {
          const size_t k = static_cast<size_t>(start + i);
          ASSERT_EQ(fade[k], TransitionKernels::FadePixel(o[k], n[k], 37)) << len << " " << start << " " << i;
          ASSERT_EQ(blend[k], TransitionKernels::MaskBlendPixel(o[k], n[k], TransitionKernels::MaskWeight(m[k], 100, 64), 64));
        }
      }
  });
}

}  // namespace TransitionKernelsTests
