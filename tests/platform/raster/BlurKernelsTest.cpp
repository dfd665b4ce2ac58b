// The box blur rows against their one-value rules on every instruction set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/raster/BlurKernels.h"
#include "plx/PlxUtils.h"
#include "support/SimdTargets.h"

TEST(BlurKernels, RowsOfEveryLengthGiveTheRule) {
  using namespace BlurKernels;
  ForEachSimdTarget([&] {
    for (const int32_t radius : {1, 2, 7, 100, 5461})
      for (const int len : {1, 3, 7, 15, 17, 1921})
        for (const int start : {0, 1, 3}) {
          TPlxRandom random;
          random.X ^= static_cast<uint32_t>(radius * 131 + len * 7 + start);
          const uint32_t window = 2 * static_cast<uint32_t>(radius) + 1;
          const float inv = 1.0f / static_cast<float>(window);
          // Sums as a box of shape values can make them: up to 65280 per value of the window, the
          // top of that range and exact multiples (halves of the average) included.
          std::vector<uint32_t> sums(static_cast<size_t>(len + start));
          for (size_t i = 0; i < sums.size(); ++i) {
            const uint32_t top = 65280u * window;
            sums[i] = i % 5 == 0 ? top - static_cast<uint32_t>(i) : (i % 5 == 1 ? window * (random.Next() % 65281) + window / 2
                                                                                : random.Next() % (top + 1));
          }
          std::vector<uint16_t> out(sums.size(), 7), row(sums.size());
          for (uint16_t& v : row) v = static_cast<uint16_t>(random.Next());
          AverageRow(out.data() + start, sums.data() + start, len, inv);
          for (int i = 0; i < len + start; ++i)
            ASSERT_EQ(out[i], i < start ? 7 : AverageValue(sums[i], inv)) << "radius " << radius << " length " << len << " at " << i;
          // Running totals that wrap past 2^32 along the row, each window's sum below the top.
          const int32_t span = static_cast<int32_t>(std::min<uint32_t>(window, 40));
          std::vector<uint32_t> prefix(static_cast<size_t>(len + start + span));
          prefix[0] = 0xFFFF0000u;
          for (size_t i = 1; i < prefix.size(); ++i) prefix[i] = prefix[i - 1] + random.Next() % 65281;
          WindowAverageRow(out.data() + start, prefix.data() + start, len, span, inv);
          for (int i = start; i < len + start; ++i)
            ASSERT_EQ(out[i], AverageValue(prefix[i + span] - prefix[i], inv)) << "window " << span << " length " << len << " at " << i;
          std::vector<uint32_t> added = sums, subtracted = sums;
          AddRow(added.data() + start, row.data() + start, len);
          SubtractRow(subtracted.data() + start, row.data() + start, len);
          for (int i = 0; i < len + start; ++i) {
            ASSERT_EQ(added[i], i < start ? sums[i] : sums[i] + row[i]) << "length " << len << " at " << i;
            ASSERT_EQ(subtracted[i], i < start ? sums[i] : sums[i] - row[i]) << "length " << len << " at " << i;
          }
        }
  });
}
