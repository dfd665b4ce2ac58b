// The box blur rows against their one-value rules on every instruction set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/raster/BlurKernels.h"
#include "platform/base/MathUtils.h"
#include "support/SimdTargets.h"

// Box passes down the columns of planes of odd widths at unaligned starts, against each value's
// window summed anew. The values are shape values (0 .. 65280), the top of the range in whole runs
// (averages at the top) and in runs of halves (sums at exact halves of the window).
TEST(BlurKernels, BoxPassesDownColumnsGiveTheirWindowsAverages) {
  using namespace BlurKernels;
  ForEachSimdTarget([&] {
    for (const int32_t radius : {1, 2, 7, 100})
      for (const int32_t len : {1, 3, 7, 15, 17, 1921})
        for (const int32_t height : {1, 2, 5, 40})
          for (const int32_t start : {0, 3}) {
            if (len == 1921 && radius == 100 && height < 40) continue;
            TKissRandom random;
            random.X ^= static_cast<uint32_t>(radius * 131 + len * 7 + height * 3 + start);
            const size_t stride = static_cast<size_t>(len + start + 2);
            std::vector<uint16_t> in(stride * static_cast<size_t>(height)), out(in.size(), 7);
            for (size_t i = 0; i < in.size(); ++i) {
              const size_t kind = (i / stride) % 3;
              in[i] = static_cast<uint16_t>(kind == 0 ? 65280 : kind == 1 ? ((i % 2) ? 65280 : 0) : random.Next() % 65281);
            }
            std::vector<uint32_t> sums(static_cast<size_t>(len));
            BoxColumns(in.data() + start, out.data() + start, stride, height, len, radius, sums.data());
            const float inv = 1.0f / static_cast<float>(2 * radius + 1);
            for (int32_t y = 0; y < height; ++y)
              for (size_t x = 0; x < stride; ++x) {
                const size_t i = static_cast<size_t>(y) * stride + x;
                if (x < static_cast<size_t>(start) || x >= static_cast<size_t>(start + len)) {
                  ASSERT_EQ(out[i], 7) << "outside the columns at " << x << "," << y;
                  continue;
                }
                uint32_t sum = 0;
                for (int32_t k = std::max(0, y - radius); k <= std::min(height - 1, y + radius); ++k)
                  sum += in[static_cast<size_t>(k) * stride + x];
                ASSERT_EQ(out[i], AverageValue(sum, inv)) << "radius " << radius << " length " << len << " at " << x << "," << y;
              }
          }
  });
}

TEST(BlurKernels, TransposeTurnsRowsIntoColumns) {
  ForEachSimdTarget([&] {
    for (const int32_t rows : {1, 7, 8, 9, 17, 33})
      for (const int32_t cols : {1, 8, 15, 17, 1921}) {
        TKissRandom random;
        random.X ^= static_cast<uint32_t>(rows * 31 + cols);
        // Both planes wider than the values they hold, the values starting off any alignment.
        const size_t inStride = static_cast<size_t>(cols) + 3, outStride = static_cast<size_t>(rows) + 5;
        std::vector<uint16_t> in(inStride * static_cast<size_t>(rows) + 1), out(outStride * static_cast<size_t>(cols) + 1, 9);
        for (uint16_t& v : in) v = static_cast<uint16_t>(random.Next());
        BlurKernels::Transpose(out.data() + 1, outStride, in.data() + 1, inStride, rows, cols);
        for (size_t c = 0; c < static_cast<size_t>(cols); ++c)
          for (size_t r = 0; r < outStride; ++r) {
            const uint16_t expected = r < static_cast<size_t>(rows) ? in[1 + r * inStride + c] : 9;
            ASSERT_EQ(out[1 + c * outStride + r], expected) << rows << "x" << cols << " at row " << r << " column " << c;
          }
        ASSERT_EQ(out[0], 9);
      }
  });
}

// Random pixels with alphas from a small table of edges (0, 1, 254, 255) and random ones.
TColor32 BlurTestPixel(TKissRandom& Random) {
  static constexpr uint32_t kAlphas[] = {0, 1, 128, 254, 255};
  const uint32_t pick = Random.Next() % 8;
  const uint32_t alpha = pick < 5 ? kAlphas[pick] : Random.Next() % 256;
  return (alpha << 24) | (Random.Next() & 0x00FFFFFFu);
}

TEST(BlurKernels, ShapeAndShadowRowsGiveTheirPixelRules) {
  using namespace BlurKernels;
  ForEachSimdTarget([&] {
    for (const int len : {1, 3, 7, 15, 17, 1921})
      for (const int start : {0, 1, 3}) {
        TKissRandom random;
        random.X ^= static_cast<uint32_t>(len * 7 + start);
        const size_t n = static_cast<size_t>(len + start);
        std::vector<TColor32> pixels(n);
        for (TColor32& p : pixels) p = BlurTestPixel(random);
        std::vector<uint16_t> shape(n, 9);
        ShapeRow(shape.data() + start, pixels.data() + start, len);
        for (size_t i = 0; i < n; ++i)
          ASSERT_EQ(shape[i], i < static_cast<size_t>(start) ? 9 : ShapeValue(pixels[i])) << "length " << len << " at " << i;
        // Shape values of every size the blur makes, the ends included.
        for (size_t i = 0; i < n; ++i) shape[i] = static_cast<uint16_t>(i % 7 == 0 ? (i % 2 ? 65280 : 0) : random.Next() % 65281);
        for (const uint32_t intensity : {1u, 37u, 100u}) {
          const TColor32 rgb = random.Next() & 0x00FFFFFFu;
          std::vector<TColor32> under(n, 0x12345678u);
          SoftShadowRow(under.data() + start, shape.data() + start, pixels.data() + start, len, rgb, intensity);
          for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(under[i], i < static_cast<size_t>(start) ? 0x12345678u : SoftShadowPixel(shape[i], pixels[i], rgb, intensity))
                << "intensity " << intensity << " at " << i;
        }
        const TColor32 colour = random.Next();
        std::vector<TColor32> inner = pixels;
        InnerShadowRow(inner.data() + start, shape.data() + start, len, colour);
        for (size_t i = 0; i < n; ++i)
          ASSERT_EQ(inner[i], i < static_cast<size_t>(start) ? pixels[i] : InnerShadowPixel(shape[i], pixels[i], colour)) << "at " << i;
      }
  });
}

// The shadow alpha and the inner shadow's weight in their exact integer forms, over every shape value
// and every intensity or alpha.
TEST(BlurKernels, ShadowWeightsOfEveryShapeValueGiveTheirRules) {
  // (under an opaque black picture a shadow pixel is black at ShadowAlpha, or the picture's colour at 0)
  using namespace BlurKernels;
  ForEachSimdTarget([&] {
    std::vector<uint16_t> shape(65536);
    for (size_t s = 0; s < shape.size(); ++s) shape[s] = static_cast<uint16_t>(s);
    std::vector<TColor32> picture(shape.size(), 0xFF000000u), under(shape.size());
    for (uint32_t intensity = 0; intensity <= 100; ++intensity) {
      SoftShadowRow(under.data(), shape.data(), picture.data(), 65536, 0, intensity);
      for (uint32_t s = 0; s < 65536; ++s)
        ASSERT_EQ(under[s], SoftShadowPixel(s, 0xFF000000u, 0, intensity)) << "shape " << s << " intensity " << intensity;
    }
    // A white pixel of every alpha under black: the colour left is 255 minus the weight.
    std::vector<TColor32> pixels(65281);
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
      std::fill(pixels.begin(), pixels.end(), (alpha << 24) | 0x00FFFFFFu);
      InnerShadowRow(pixels.data(), shape.data(), 65281, 0xFF000000u);
      for (uint32_t s = 0; s <= 65280; ++s)
        ASSERT_EQ(pixels[s], InnerShadowPixel(s, (alpha << 24) | 0x00FFFFFFu, 0xFF000000u)) << "shape " << s << " alpha " << alpha;
    }
  });
}
