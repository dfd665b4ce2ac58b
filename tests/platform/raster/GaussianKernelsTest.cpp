// The Gaussian blur's fixed-point row and column kernels against their scalar rule on every
// instruction set.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/raster/GaussianKernels.h"
#include "support/SimdTargets.h"

TEST(GaussianKernels, RowsAndColumnsGiveTheScalarSums) {
  using namespace GaussianKernels;
  std::mt19937 random(31);
  ForEachSimdTarget([&] {
    for (int taps : {3, 5, 37, 199})
      for (int n : {1, 3, 7, 15, 17, 33, 65, 1921}) {
        // Weights up to 32767 and values up to 32767 (saturating sums included).
        std::vector<int16_t> w(static_cast<size_t>(taps));
        for (int16_t& v : w) v = static_cast<int16_t>(random() % (taps == 3 ? 32768 : 4000));
        std::vector<int16_t> in(static_cast<size_t>(n + taps - 1 + 1));
        for (int16_t& v : in) v = static_cast<int16_t>(random() % 32768);
        std::vector<int16_t> out(static_cast<size_t>(n));
        ConvolveRow(in.data() + 1, w.data(), taps, out.data(), n);  // an unaligned start
        for (int x = 0; x < n; ++x) ASSERT_EQ(out[static_cast<size_t>(x)], ConvolveOne(in.data() + 1 + x, w.data(), taps)) << taps << " " << n << " " << x;

        std::vector<std::vector<int16_t>> rows(static_cast<size_t>(taps), std::vector<int16_t>(static_cast<size_t>(n + 1)));
        std::vector<const int16_t*> ptrs;
        for (auto& r : rows) {
          for (int16_t& v : r) v = static_cast<int16_t>(random() % 32768);
          ptrs.push_back(r.data() + 1);
        }
        ConvolveColumns(ptrs.data(), w.data(), taps, out.data(), n);
        for (int x = 0; x < n; ++x) {
          std::vector<int16_t> column;
          for (int k = 0; k < taps; ++k) column.push_back(ptrs[static_cast<size_t>(k)][x]);
          ASSERT_EQ(out[static_cast<size_t>(x)], ConvolveOne(column.data(), w.data(), taps)) << taps << " " << n << " " << x;
        }
      }
  });
}
