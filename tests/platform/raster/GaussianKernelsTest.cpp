// The Gaussian blur's fixed-point row and column kernels against their scalar rule on every
// instruction set.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/raster/GaussianKernels.h"
#include "support/SimdTargets.h"

// Runs the blur kernels on random data and compares each output with a scalar rule worked out one
// value at a time, again for each instruction set. The first test covers the direct convolution
// along rows and down columns; the second covers the prefix sums, the weighted pair sums and the
// final mix to bytes. Inputs start one element into their buffers, so no kernel can count on
// aligned data. Lengths run from a single element to 1921, which leaves remainders after whole
// vector groups.
TEST(GaussianKernels, RowsAndColumnsGiveTheScalarSums) {
  using namespace GaussianKernels;
  std::mt19937 random(31);
  ForEachSimdTarget([&] {
    for (int taps : {3, 5, 37, 199})
      for (int n : {1, 3, 7, 15, 17, 33, 65, 1921}) {
        // Weights up to 32767 and values up to 32767 (saturating sums included).
        std::vector<int16_t> w(static_cast<size_t>(taps));
        // Three taps get the full weight range: 3 * 32767 * 32767 is about 3.2 billion, above the
        // signed 32-bit maximum, so the sum can saturate even with few taps.
        for (int16_t& v : w) v = static_cast<int16_t>(random() % (taps == 3 ? 32768 : 4000));
        // n outputs need n + taps - 1 inputs, and one more element is skipped for the unaligned
        // start: n = 3 with 5 taps takes 7 + 1.
        std::vector<int16_t> in(static_cast<size_t>(n + taps - 1 + 1));
        for (int16_t& v : in) v = static_cast<int16_t>(random() % 32768);
        std::vector<int16_t> out(static_cast<size_t>(n));
        ConvolveRow(in.data() + 1, w.data(), taps, out.data(), n);  // an unaligned start
        for (int x = 0; x < n; ++x) ASSERT_EQ(out[static_cast<size_t>(x)], ConvolveOne(in.data() + 1 + x, w.data(), taps)) << taps << " " << n << " " << x;

        std::vector<std::vector<int16_t>> rows(static_cast<size_t>(taps), std::vector<int16_t>(static_cast<size_t>(n + 1)));
        std::vector<const int16_t*> ptrs;
        // ptrs points into these buffers, so rows must not be resized once the pointers are taken.
        for (auto& r : rows) {
          for (int16_t& v : r) v = static_cast<int16_t>(random() % 32768);
          ptrs.push_back(r.data() + 1);
        }
        ConvolveColumns(ptrs.data(), w.data(), taps, out.data(), n);
        for (int x = 0; x < n; ++x) {
          // Gathers column x from top to bottom into one array, since ConvolveOne reads its values
          // side by side.
          std::vector<int16_t> column;
          for (int k = 0; k < taps; ++k) column.push_back(ptrs[static_cast<size_t>(k)][x]);
          ASSERT_EQ(out[static_cast<size_t>(x)], ConvolveOne(column.data(), w.data(), taps)) << taps << " " << n << " " << x;
        }
      }
  });
}

// The prefix sums and pair sums of the wide blurs: every instruction set gives the scalar rule's
// values, wrapping sums included.
TEST(GaussianKernels, PrefixAndPairSumsGiveTheScalarRule) {
  using namespace GaussianKernels;
  std::mt19937 random(7);
  ForEachSimdTarget([&] {
    for (int order : {0, 2})
      for (int n : {1, 3, 7, 17, 65, 131}) {
        // Columns: 5 rows extended by 3 above and below, read from an unaligned start.
        const int h = 5, pad = 3, rows = h + 2 * pad;
        std::vector<uint8_t> bytes(static_cast<size_t>(h * (n + 1)));
        for (uint8_t& v : bytes) v = static_cast<uint8_t>(random());
        // Filled with ones so that the zeros expected in the first line must have been written by
        // PrefixColumns. There is one line more than there are extended rows, 12 for 11.
        std::vector<uint32_t> sums(static_cast<size_t>((rows + 1) * n), 1u);
        PrefixColumns(bytes.data() + 1, static_cast<size_t>(n + 1), h, pad, order, sums.data(), static_cast<size_t>(n), n);
        for (int x = 0; x < n; ++x) {
          uint32_t s1 = 0, s2 = 0;
          ASSERT_EQ(sums[static_cast<size_t>(x)], 0u);
          for (int i = 0; i < rows; ++i) {
            // Rows outside the image repeat the nearest edge: i from 0 to 10 reads rows 0, 0, 0,
            // 0, 1, 2, 3, 4, 4, 4, 4.
            const int y = std::clamp(i - pad, 0, h - 1);
            PrefixStepOne(bytes[static_cast<size_t>(1 + y * (n + 1) + x)], s1, s2, s2, order);
            // Line i + 1 holds the sum after i + 1 steps, the line of zeros coming first.
            ASSERT_EQ(sums[static_cast<size_t>((i + 1) * n + x)], s2) << order << " " << n << " " << x << " " << i;
          }
        }
        // Rows of pixels: four 16-bit lanes each, extended by 4 pixels on both sides.
        std::vector<uint16_t> row(static_cast<size_t>(4 * n + 1));
        for (uint16_t& v : row) v = static_cast<uint16_t>(random() % 4081);
        std::vector<uint32_t> out(static_cast<size_t>(4 * (n + 8)));
        PrefixPixels16(row.data() + 1, n, 4, order, out.data());
        // Each of the four lanes keeps its own running sums; they must not mix.
        uint32_t s1[4] = {}, s2[4] = {};
        for (int i = 0; i < n + 8; ++i)
          for (int c = 0; c < 4; ++c) {
            // Here too the edge pixel is repeated. With n = 1 all nine output pixels are made from
            // pixel 0. Unlike the columns, the output has no leading zero entry.
            PrefixStepOne(row[static_cast<size_t>(1 + 4 * std::clamp(i - 4, 0, n - 1) + c)], s1[c], s2[c], s2[c], order);
            ASSERT_EQ(out[static_cast<size_t>(4 * i + c)], s2[c]) << order << " " << n << " " << i;
          }
      }
    for (int terms : {1, 3, 9})
      for (int n : {1, 3, 7, 15, 17, 33, 65, 1921}) {
        // Two arrays for each term: even indices go to lo and odd ones to hi, so arrays 0 and 1
        // form the first pair.
        std::vector<std::vector<uint32_t>> data(static_cast<size_t>(2 * terms), std::vector<uint32_t>(static_cast<size_t>(n + 1)));
        std::vector<const uint32_t*> lo, hi;
        std::vector<uint32_t> c(static_cast<size_t>(terms));
        for (uint32_t& v : c) v = static_cast<uint32_t>(random());  // any value: the sums wrap
        for (size_t k = 0; k < data.size(); ++k) {
          for (uint32_t& v : data[k]) v = static_cast<uint32_t>(random());
          (k % 2 ? hi : lo).push_back(data[k].data() + 1);
        }
        std::vector<uint16_t> got(static_cast<size_t>(n));
        // Adding 2^17, half of 2^18, before the shift by 18 rounds to nearest: a sum of 393216, or
        // 1.5 * 2^18, becomes 524288 and gives 2. After the shift a 32-bit value is at most 16383,
        // so the 16-bit result loses nothing.
        SumPairs16(lo.data(), hi.data(), c.data(), terms, 1u << 17, 18, got.data(), n);
        for (int x = 0; x < n; ++x)
          ASSERT_EQ(got[static_cast<size_t>(x)], static_cast<uint16_t>((SumPairsOne(lo.data(), hi.data(), c.data(), terms, x) + (1u << 17)) >> 18))
              << terms << " " << n << " " << x;
      }
    for (int pixels : {1, 3, 7, 15, 17, 1921}) {
      // n counts lanes, four to a pixel, and not pixels.
      const int n = 4 * pixels;
      std::vector<uint16_t> a(static_cast<size_t>(n + 1)), b(static_cast<size_t>(n + 1));
      for (uint16_t& v : a) v = static_cast<uint16_t>(random() % 4081);
      for (uint16_t& v : b) v = static_cast<uint16_t>(random() % 4081);
      std::vector<uint8_t> bytes(static_cast<size_t>(n + 1));
      for (uint8_t& v : bytes) v = static_cast<uint8_t>(random());
      // The fourth lane of each pixel must keep its old byte. Random old bytes make a stray write
      // there show, and each weight starts again from this copy.
      const std::vector<uint8_t> before = bytes;
      for (uint32_t weight = 0; weight <= 4; ++weight) {
        std::vector<uint8_t> mixed = before;
        MixToBytes(a.data() + 1, b.data() + 1, weight, mixed.data() + 1, n);
        for (int x = 0; x < n; ++x)
          ASSERT_EQ(mixed[static_cast<size_t>(x + 1)],
                    x % 4 == 3 ? before[static_cast<size_t>(x + 1)]
                               : MixToByteOne(a[static_cast<size_t>(x + 1)], b[static_cast<size_t>(x + 1)], weight))
              << pixels << " " << x << " " << weight;
      }
    }
  });
}
