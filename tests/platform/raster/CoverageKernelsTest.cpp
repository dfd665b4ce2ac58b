// The polygon filler's coverage rows against their one-pixel rules on every instruction set.
#include <gtest/gtest.h>

#include <vector>

#include "platform/raster/CoverageKernels.h"
#include "platform/base/MathUtils.h"
#include "support/SimdTargets.h"

using namespace CoverageKernels;

// Every pair of source alpha and coverage, the colour bytes and the coverage's lower bytes from a small
// table (QPainter leaves them 0, but only the top byte may count).
TEST(CoverageKernels, EveryPairOfAlphaAndCoverageGivesTheRule) {
  // The top byte is zero in each colour, so an alpha can be ORed in below. The low bytes 0x00,
  // 0xFF and 0x7F also go into the coverage's lowest byte, where they must not change a result.
  const TColor32 colours[] = {0x00000000u, 0x00FFFFFFu, 0x0080017Fu};
  ForEachSimdTarget([&] {
    std::vector<uint32_t> coverage(65536);
    std::vector<TColor32> pattern(65536), dest(65536), out(65536);
    for (const TColor32 colour : colours) {
      for (uint32_t i = 0; i < 65536; ++i) {
        // The high byte of i is the alpha and the low byte the coverage, so 65536 entries hold
        // each pair once: i = 0x80FF gives alpha 0x80 with coverage 0xFF.
        pattern[i] = ((i >> 8) << 24) | colour;
        coverage[i] = ((i & 0xFF) << 24) | (colour & 0xFF);
        // The wrapped product shifted right by 8 scatters the colour bytes and leaves the top byte
        // zero, so the OR sets the destination alpha to exactly i & 0xFF.
        dest[i] = ((i * 2654435761u) >> 8) | ((i & 0xFF) << 24);
      }
      PatternRow(out.data(), coverage.data(), pattern.data(), 65536);
      for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(out[i], CoveredPixel(pattern[i], coverage[i])) << i;
      // Steps of 51 hit both ends: 0, 51, 102, 153, 204, 255.
      for (uint32_t alpha = 0; alpha < 256; alpha += 51) {
        const TColor32 c = (alpha << 24) | colour;
        ColourRow(out.data(), coverage.data(), 65536, c);
        for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(out[i], CoveredPixel(c, coverage[i])) << alpha << " " << i;
      }
      // OpaquePatternRow blends in place, so it works on a copy and dest keeps the old pixels that
      // the rule needs.
      std::vector<TColor32> blended = dest;
      OpaquePatternRow(blended.data(), coverage.data(), pattern.data(), 65536);
      for (uint32_t i = 0; i < 65536; ++i)
        ASSERT_EQ(blended[i], CoveredOpaquePixel(pattern[i], dest[i], coverage[i])) << std::hex << pattern[i] << " " << dest[i];
    }
  });
}

TEST(CoverageKernels, RowsOfOddLengthsAtUnalignedStartsGiveTheRule) {
  ForEachSimdTarget([&] {
    TKissRandom random;
    for (const int32_t n : {1, 3, 7, 15, 17, 1921})
      for (const int32_t start : {0, 1, 3}) {
        const size_t size = static_cast<size_t>(n + start);
        std::vector<uint32_t> coverage(size);
        std::vector<TColor32> pattern(size), dest(size);
        for (size_t i = 0; i < size; ++i) {
          // Full and zero coverage come at fixed places in each group of four, with two random
          // values after them, so a group mixes the extremes with partial coverage.
          coverage[i] = (i % 4 == 0 ? 255u : i % 4 == 1 ? 0u : random.Next() % 256) << 24;
          pattern[i] = random.Next();
          dest[i] = random.Next();
        }
        const TColor32 colour = random.Next();
        // The 7s mark pixels not yet written: those before start must still be 7 after ColourRow,
        // just as blended must still equal dest there.
        std::vector<TColor32> out(size, 7), blended = dest;
        ColourRow(out.data() + start, coverage.data() + start, n, colour);
        OpaquePatternRow(blended.data() + start, coverage.data() + start, pattern.data() + start, n);
        for (size_t i = 0; i < size; ++i) {
          const bool inside = i >= static_cast<size_t>(start);
          ASSERT_EQ(out[i], inside ? CoveredPixel(colour, coverage[i]) : 7u) << "length " << n << " at " << i;
          ASSERT_EQ(blended[i], inside ? CoveredOpaquePixel(pattern[i], dest[i], coverage[i]) : dest[i]) << "at " << i;
        }
        PatternRow(out.data() + start, coverage.data() + start, pattern.data() + start, n);
        for (size_t i = static_cast<size_t>(start); i < size; ++i)
          ASSERT_EQ(out[i], CoveredPixel(pattern[i], coverage[i])) << "length " << n << " at " << i;
      }
  });
}

// Spans of rows with runs of zeros at either end, inside, or throughout, against a plain scan.
TEST(CoverageKernels, CoveredSpansAreThePlainScansSpans) {
  ForEachSimdTarget([&] {
    TKissRandom random;
    for (const int32_t n : {0, 1, 3, 7, 15, 17, 40, 1921})
      for (int trial = 0; trial < 20; ++trial) {
        // One extra element in front makes the row start one pixel past the vector's own start;
        // pixel i therefore sits at index i + 1.
        std::vector<uint32_t> row(static_cast<size_t>(n) + 1, 0);
        const int32_t lead = n == 0 ? 0 : static_cast<int32_t>(random.Next() % static_cast<uint32_t>(n + 1));
        const int32_t tail = n == 0 ? 0 : static_cast<int32_t>(random.Next() % static_cast<uint32_t>(n + 1));
        // The OR with 1 keeps a covered pixel from being zero by chance. When lead + tail reaches
        // n the loop does not run and the whole row stays zero.
        for (int32_t i = lead; i < n - tail; ++i) row[static_cast<size_t>(i) + 1] = random.Next() % 3 == 0 ? 0 : random.Next() | 1u;
        if (trial == 1 && n > 0) row[static_cast<size_t>(n)] = 0x01000000u;  // only the last pixel
        // The expected bounds are never negative, so a bound that CoveredSpan leaves unwritten
        // fails the comparison.
        int32_t first = -1, last = -1;
        CoveredSpan(row.data() + 1, n, first, last);
        // The span is half open: l is one past the last covered pixel, which is why the scan back
        // reads row[l] for pixel l - 1. A row of zeros gives f = l = n, and n = 0 gives 0 and 0.
        int32_t f = 0, l = n;
        while (f < n && row[static_cast<size_t>(f) + 1] == 0) ++f;
        while (l > f && row[static_cast<size_t>(l)] == 0) --l;
        ASSERT_EQ(first, f) << "length " << n << " trial " << trial;
        ASSERT_EQ(last, l) << "length " << n << " trial " << trial;
      }
  });
}
