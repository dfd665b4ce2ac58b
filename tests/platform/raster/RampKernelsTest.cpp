// The shading row kernels against their one-pixel rule on every instruction set.
#include <gtest/gtest.h>

#include <vector>

#include "platform/raster/RampKernels.h"
#include "support/PixelTestSupport.h"
#include "support/SimdTargets.h"

// Shades random rows with AddRgbRow and AddRgbRowEach once per SIMD target and compares them
// element by element with AddRgbPixel, the scalar rule both must match. A start offset of 1 or 3
// pixels shifts the row inside its buffer, and the pixels before it must come back unchanged.
TEST(RampKernels, RowsOfEveryLengthGiveTheRule) {
  using namespace RampKernels;
  ForEachSimdTarget([&] {
    for (int len : {1, 3, 7, 15, 17, 1921})
      for (int start : {0, 1, 3})
        for (int amount : {-300, -255, -64, -1, 0, 1, 37, 255, 400}) {
          TBitmap32 source;
          FillRandom(source, len + start, 1, static_cast<uint32_t>(len * 7 + start));
          std::vector<TColor32> row(source.Bits(), source.Bits() + len + start);
          AddRgbRow(row.data() + start, len, amount);
          std::vector<TColor32> each(source.Bits(), source.Bits() + len + start);
          std::vector<int16_t> amounts(static_cast<size_t>(len + start));
          // The offsets cycle through -26, -13, 0, 13 and 26, so neighbouring pixels need
          // different amounts. With -300 they span -326 to -274, well inside int16_t.
          for (size_t i = 0; i < amounts.size(); ++i) amounts[i] = static_cast<int16_t>(amount + static_cast<int>(i % 5) * 13 - 26);
          AddRgbRowEach(each.data() + start, len, amounts.data() + start);
          for (int i = 0; i < len + start; ++i) {
            const TColor32 p = source.Bits()[i];
            ASSERT_EQ(row[i], i < start ? p : AddRgbPixel(p, amount)) << len << " " << start << " " << amount << " at " << i;
            ASSERT_EQ(each[i], i < start ? p : AddRgbPixel(p, amounts[static_cast<size_t>(i)]))
                << "each " << len << " " << start << " " << amount << " at " << i;
          }
        }
  });
}
