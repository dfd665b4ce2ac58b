// The colour correction's saturation, vibrance and clarity kernels against their one-pixel rules on
// every instruction set.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/raster/CorrectionKernels.h"
#include "support/PixelTestSupport.h"
#include "support/SimdTargets.h"

// Collects kernel and rule pairs in one list, then runs every pair over random rows of several
// lengths and starts on each instruction set. Kernels and rules are wrapped to one signature with
// a second, blurred picture, which only clarity reads; the others ignore it. The lookup tables are
// filled before the forms built on them and stay alive until the last run.
TEST(CorrectionKernels, RowsOfEveryLengthGiveTheRule) {
  using namespace CorrectionKernels;
  struct TCorrCase {
    const char* Name;
    std::function<void(TColor32*, const TColor32*, int32_t)> Kernel;
    std::function<TColor32(TColor32, TColor32)> Rule;
  };
  std::vector<TCorrCase> cases;
  // The same k serves two ranges: saturation takes it as it is, 0 to 512, while clarity takes k -
  // 256, so 300 becomes 44 and the ends are -256 and 256.
  for (int k : {0, 1, 128, 255, 256, 300, 512}) {
    cases.push_back({"saturate", [k](TColor32* r, const TColor32*, int32_t n) { SaturateRow(r, n, k); },
                     [k](TColor32 p, TColor32) { return SaturatePixel(p, k); }});
    cases.push_back({"clarity", [k](TColor32* r, const TColor32* b, int32_t n) { ClarityRow(r, b, n, k - 256); },
                     [k](TColor32 p, TColor32 b) { return ClarityPixel(p, b, k - 256); }});
  }
  for (int v : {-256, -100, -1, 1, 77, 256})
    cases.push_back({"vibrance", [v](TColor32* r, const TColor32*, int32_t n) { VibranceRow(r, n, v); },
                     [v](TColor32 p, TColor32) { return VibrancePixel(p, v); }});
  // 3-D tables of random values at the smallest, odd, usual and largest sizes, at several blends.
  std::vector<std::vector<uint16_t>> luts;
  uint32_t seed = 12345;
  for (int n : {2, 17, 33, 65}) {
    std::vector<uint16_t> t(static_cast<size_t>(3 * n * n * n));
    // The fixed seed makes the tables the same on every run; the unsigned product wraps, and the
    // upper 16 bits become the entry.
    for (auto& v : t) v = static_cast<uint16_t>((seed = seed * 1103515245u + 12345u) >> 16);
    luts.push_back(std::move(t));
  }
  // The kernel's arithmetic grid positions hold for every size a table file may have.
  for (int n = 2; n <= 65; ++n) {
    TLut3DForm f;
    // No table is needed here, because only the Arithmetic flag is looked at and no pixel is run
    // through this form.
    Lut3DFormSet(f, nullptr, n, 1);
    EXPECT_TRUE(f.Arithmetic) << n;
  }
  std::vector<std::shared_ptr<TLut3DForm>> forms;
  for (const auto& t : luts)
    for (float blend : {1.0f, 0.8f, 0.37f}) {
      // Both lambdas hold the form by shared pointer, so kernel and rule work from the same one.
      auto f = std::make_shared<TLut3DForm>();
      // Recovers the edge from the entry count: 14739 entries / 3 = 4913, whose cube root is 17.
      // Rounding matters, since a root just below 17 would otherwise be cut to 16.
      const int n = static_cast<int>(std::lround(std::cbrt(static_cast<double>(t.size() / 3))));
      Lut3DFormSet(*f, t.data(), n, blend);
      forms.push_back(f);
      cases.push_back({"lut", [f](TColor32* r, const TColor32*, int32_t len) { Lut3DRow(*f, r, len); },
                       [f](TColor32 p, TColor32) { return Lut3DPixel(p, *f); }});
    }
  ForEachSimdTarget([&] {
    for (const TCorrCase& c : cases)
      for (int len : {1, 3, 7, 15, 17, 1921})
        for (int start : {0, 1, 3}) {
          TBitmap32 source, blurred;
          FillRandom(source, len + start, 1, static_cast<uint32_t>(len * 5 + start));
          FillRandom(blurred, len + start, 1, static_cast<uint32_t>(len * 3 + start + 100));
          // The kernel changes its row in place, so it works on a copy and source still holds the
          // rule's input.
          std::vector<TColor32> row(source.Bits(), source.Bits() + len + start);
          c.Kernel(row.data() + start, blurred.Bits() + start, len);
          for (int i = 0; i < len; ++i)
            ASSERT_EQ(row[static_cast<size_t>(start + i)], c.Rule(source.Bits()[start + i], blurred.Bits()[start + i]))
                << c.Name << " length " << len << " start " << start << " pixel " << i;
        }
  });
}
