// The resampler's rows against their one-value rules on every instruction set.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/raster/ResampleKernels.h"
#include "platform/base/MathUtils.h"
#include "support/SimdTargets.h"

namespace {

// Count weights summing to 16384, some negative as a cubic kernel's lobes are.
void ResampleTestWeights(TKissRandom& Random, int16_t* W, int32_t Count) {
  int32_t sum = 0;
  for (int32_t t = 0; t < Count; ++t) {
    // Each raw weight lies between -2000 and 10000.
    W[t] = static_cast<int16_t>(static_cast<int32_t>(Random.Next() % 12001) - 2000);
    sum += W[t];
  }
  // The remainder limits the step to 7999 either way, so W[0] ends between -9999 and 17999 and the
  // cast to int16_t cannot wrap.
  W[0] = static_cast<int16_t>(W[0] + (16384 - sum) % 8000);
}

}  // namespace

TEST(ResampleKernels, HorizontalRowsGiveTheRule) {
  using namespace ResampleKernels;
  struct TCase {
    int32_t Count;
    bool Contiguous;
  };
  // Contiguous taps read Count neighbouring pixels from first[k] on; indexed taps each have their
  // own source position in index. The indexed form is tested up to 6 taps, the contiguous one up
  // to 10.
  const TCase cases[] = {{2, true}, {4, true}, {6, true}, {10, true}, {2, false}, {4, false}, {6, false}};
  ForEachSimdTarget([&] {
    for (const TCase& c : cases)
      for (const int32_t len : {1, 3, 7, 15, 17, 1921})
        for (const int32_t start : {0, 1, 3})
          for (const int transparent : {-1, 0, 5}) {
            TKissRandom random;
            // The seed depends on the tap count, length, start and tap form, so a failure repeats
            // with the same data. The transparent setting is left out of it: its three runs share
            // pixels, taps and weights and differ only in the hole.
            random.X ^= static_cast<uint32_t>(c.Count * 977 + len * 7 + start + (c.Contiguous ? 0 : 50000));
            // The source is longer than the row, so that taps can start at varying places. For 4
            // taps and length 1 it has 10 pixels; first[k] is then 0 to 6, and the last tap reads
            // pixel 9 at most.
            const int32_t srcLen = len + c.Count + 5;
            std::vector<TColor32> src(static_cast<size_t>(srcLen + start));
            for (TColor32& p : src) p = random.Next() | 0xFF000000u;
            TColor32* s = src.data() + start;
            std::vector<int32_t> first(static_cast<size_t>(len)), index(static_cast<size_t>(len) * c.Count);
            std::vector<int16_t> weight(index.size());
            for (int32_t k = 0; k < len; ++k) {
              first[k] = static_cast<int32_t>(random.Next() % static_cast<uint32_t>(srcLen - c.Count + 1));
              for (int32_t t = 0; t < c.Count; ++t)
                index[static_cast<size_t>(k) * c.Count + t] = static_cast<int32_t>(random.Next() % static_cast<uint32_t>(srcLen));
              ResampleTestWeights(random, weight.data() + static_cast<size_t>(k) * c.Count, c.Count);
            }
            // -1 keeps the whole source opaque. The other values pick a destination pixel modulo
            // the length, so 5 with length 3 means pixel 2.
            if (transparent >= 0) {
              // A pixel that some destination pixel reads loses its opacity.
              const int32_t k = transparent % len;
              // The hole goes under tap 1 of pixel k, which exists because the smallest tap count
              // is 2.
              const int32_t at = c.Contiguous ? first[k] + 1 : index[static_cast<size_t>(k) * c.Count + 1];
              // Clearing the lowest alpha bit turns 255 into 254, the smallest step away from
              // opaque, so a check of the top bits alone would miss it.
              s[at] &= 0xFEFFFFFFu;
            }
            const TTapView view{c.Count, c.Contiguous, first.data(), index.data(), weight.data()};
            // Four int16_t values per pixel. The 7s before the start offset are a guard that the
            // kernel must leave as they are.
            std::vector<int16_t> out(static_cast<size_t>(4 * (len + start)), 7);
            const bool opaque = HorizontalRow(s, view, len, out.data() + 4 * start);
            // The row counts as opaque only if each pixel read by a tap has alpha 255, whatever
            // that tap's weight is. Several destination pixels may read the same hole.
            bool expectOpaque = true;
            for (int32_t k = 0; k < len; ++k)
              for (int32_t t = 0; t < c.Count; ++t) expectOpaque &= (TapPixel(s, view, k, t) >> 24) == 255;
            ASSERT_EQ(opaque, expectOpaque) << "taps " << c.Count << " length " << len;
            // The flat index splits into pixel and channel: with start 3, index 14 is pixel 0,
            // channel 2, while indexes 0 to 11 belong to the guard.
            for (int32_t i = 0; i < 4 * (len + start); ++i)
              ASSERT_EQ(out[static_cast<size_t>(i)], i < 4 * start ? 7 : HorizontalValue(s, view, i / 4 - start, i % 4))
                  << "taps " << c.Count << (c.Contiguous ? " run" : " indexed") << " length " << len << " at " << i;
          }
  });
}

TEST(ResampleKernels, VerticalRowsAndOpacityGiveTheRule) {
  using namespace ResampleKernels;
  ForEachSimdTarget([&] {
    // One tap is the degenerate case of a single weighted row, and 9 gives an odd count above the
    // even ones.
    for (const int32_t taps : {1, 2, 4, 6, 9})
      for (const int32_t len : {1, 3, 7, 15, 17, 1921})
        for (const int32_t start : {0, 1, 3}) {
          TKissRandom random;
          random.X ^= static_cast<uint32_t>(taps * 131 + len * 7 + start);
          // Rows as the horizontal pass leaves them: bytes with 6 fraction bits, over- and undershoot
          // around the edges of a cubic kernel included.
          std::vector<std::vector<int16_t>> rows(static_cast<size_t>(taps));
          std::vector<const int16_t*> rowPtr;
          for (auto& r : rows) {
            r.resize(static_cast<size_t>(4 * (len + start)));
            // The values run from -1500 to 17500. An opaque byte is 255 * 64 = 16320 here, so the
            // range reaches about -23 to 273 in byte terms and the packing has to clamp at both
            // ends.
            for (int16_t& v : r) v = static_cast<int16_t>(static_cast<int32_t>(random.Next() % 19001) - 1500);
            // The pointer is taken after the resize, and the outer vector no longer grows, so it
            // stays valid for the kernel call.
            rowPtr.push_back(r.data() + 4 * start);
          }
          std::vector<int16_t> weights(static_cast<size_t>(taps));
          ResampleTestWeights(random, weights.data(), taps);
          std::vector<TColor32> out(static_cast<size_t>(len + start), 0x01020304u);
          VerticalRow(rowPtr.data(), weights.data(), taps, len, out.data() + start);
          for (int32_t k = 0; k < len + start; ++k) {
            TColor32 expect = 0x01020304u;
            // Pixels before the start keep the fill value. The others are assembled from four
            // separate channel results, channel c going to bits 8 * c and up.
            if (k >= start) {
              expect = 0;
              for (int c = 0; c < 4; ++c)
                expect |= static_cast<TColor32>(VerticalValue(rowPtr.data(), weights.data(), taps, 4 * (k - start) + c)) << (8 * c);
            }
            ASSERT_EQ(out[static_cast<size_t>(k)], expect) << "taps " << taps << " length " << len << " at " << k;
          }
          // Opacity of a row segment, with one pixel short of opaque at either end or in the middle.
          std::vector<TColor32> pixels(static_cast<size_t>(len + start));
          for (TColor32& p : pixels) p = random.Next() | 0xFF000000u;
          ASSERT_TRUE(RowOpaque(pixels.data() + start, len));
          // With length 1 the three positions are the same pixel; with 1921 they are 0, 960 and
          // 1920, so both the first pixel and a leftover tail are covered.
          for (const int32_t at : {0, len / 2, len - 1}) {
            std::vector<TColor32> holed = pixels;
            // This clears the top alpha bit, turning 255 into 127, and leaves the colour alone.
            holed[static_cast<size_t>(start + at)] &= 0x7FFFFFFFu;
            ASSERT_FALSE(RowOpaque(holed.data() + start, len)) << "length " << len << " hole at " << at;
          }
        }
  });
}

// The float path's vertical sums and packing, on premultiplied rows as the resampler makes them:
// colours up to 255 times the alpha sum, alpha sums from 0 (a fully transparent area) up, negative
// lobes of a cubic kernel, and weight sums below 1 where an edge left taps out.
TEST(ResampleKernels, PremultipliedRowsGiveTheRule) {
  ForEachSimdTarget([&] {
    TKissRandom random;
    for (const int32_t n : {1, 3, 7, 15, 17, 1921}) {
      // Every alpha class: transparent, opaque and in between, at an unaligned start.
      std::vector<TColor32> src(static_cast<size_t>(n) + 1);
      for (TColor32& p : src) {
        const uint32_t kind = random.Next() % 3;
        const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : random.Next() % 256;
        p = (alpha << 24) | (random.Next() & 0xFFFFFFu);
      }
      // One extra float on each side holds -1 as a guard, and writing from index 1 makes the
      // destination unaligned as well.
      std::vector<float> got(4 * static_cast<size_t>(n) + 2, -1.0f);
      ResampleKernels::PremultiplyRow(src.data() + 1, n, got.data() + 1);
      ASSERT_EQ(got[0], -1.0f);
      ASSERT_EQ(got.back(), -1.0f);
      for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
        float want[4];
        ResampleKernels::PremultiplyPixel(src[k + 1], want);
        for (size_t c = 0; c < 4; ++c)
          ASSERT_EQ(got[1 + 4 * k + c], want[c]) << "length " << n << " pixel " << k << " channel " << c;
      }
    }
  });
}

TEST(ResampleKernels, FloatRowsGiveTheRule) {
  ForEachSimdTarget([&] {
    TKissRandom random;
    const auto unit = [&random] { return static_cast<float>(random.Next() % 100001) / 100000.0f; };
    for (const int32_t n : {1, 3, 7, 15, 17, 1921}) {
      // Index 0 is a guard in front of the row, so pixel k has its channels at 1 + 4 * k to 4 + 4
      // * k.
      const size_t values = 4 * static_cast<size_t>(n) + 1;
      std::vector<float> acc(values), row(values), xSum4(values);
      for (size_t i = 1; i < values; i += 4) {
        const uint32_t kind = random.Next() % 4;
        // The alpha sum is zero for about a quarter of the pixels, exactly kAlphaFloor for another
        // quarter and above it for the rest, so both sides of the threshold and the threshold
        // itself are met.
        const float a = kind == 0 ? 0.0f : kind == 1 ? ResampleKernels::kAlphaFloor : unit() * 255.0f + ResampleKernels::kAlphaFloor;
        // The factor runs from -0.1 to 1.1, so dividing by the alpha sum gives colours from about
        // -25 to 280, below and above the byte range.
        for (int c = 0; c < 3; ++c) acc[i + static_cast<size_t>(c)] = (unit() * 1.2f - 0.1f) * 255.0f * a;
        acc[i + 3] = a;
        for (int c = 0; c < 4; ++c) row[i + static_cast<size_t>(c)] = unit() * 300.0f - 20.0f;
        // About a third of the pixels get a weight sum below or at 1 drawn at random. It is
        // repeated in all four lanes, the layout PackRow takes.
        const float sum = random.Next() % 3 == 0 ? unit() : 1.0f;
        for (int c = 0; c < 4; ++c) xSum4[i + static_cast<size_t>(c)] = sum;
      }
      for (const float w : {1.0f, 0.37f, -0.0625f}) {
        // Each weight starts from a fresh copy, so the sums do not build up from one weight to the
        // next.
        std::vector<float> got = acc;
        ResampleKernels::AccumulateRow(got.data() + 1, row.data() + 1, 4 * n, w);
        ASSERT_EQ(got[0], acc[0]);
        // The comparison is exact, without a tolerance, so the kernel has to round the product and
        // the sum just as this expression does.
        for (size_t i = 1; i < values; ++i) ASSERT_EQ(got[i], acc[i] + row[i] * w) << "length " << n << " at " << i;
      }
      // PackRow receives the vertical and horizontal weight sums apart, while PackPixel takes
      // their product: 0.6 and 0.5 make 0.3.
      for (const float ySum : {1.0f, 0.6f}) {
        std::vector<TColor32> out(static_cast<size_t>(n) + 1, 0x12345678u);
        ResampleKernels::PackRow(out.data() + 1, acc.data() + 1, n, ySum, xSum4.data() + 1);
        ASSERT_EQ(out[0], 0x12345678u);
        for (size_t k = 0; k < static_cast<size_t>(n); ++k)
          ASSERT_EQ(out[k + 1], ResampleKernels::PackPixel(acc.data() + 1 + 4 * k, ySum * xSum4[1 + 4 * k]))
              << "length " << n << " pixel " << k;
      }
    }
  });
}
