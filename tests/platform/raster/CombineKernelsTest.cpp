// The vector combine rows of TBitmap32 against the one-pixel rules, on every instruction set.
#include <gtest/gtest.h>

#include <vector>

#include "support/PixelTestSupport.h"
#include "support/SimdTargets.h"
#include "platform/raster/Bitmap32Pixels.h"
#include "platform/raster/CombineKernels.h"

namespace {

using TRowFunc = void (*)(const TColor32*, TColor32*, int32_t, uint32_t);

struct TCombineCase {
  const char* Name;
  TRowFunc Kernel;
  TColor32 (*Rule)(TColor32, TColor32, uint32_t);
};

template <bool Merge>
TColor32 Rule(TColor32 F, TColor32 B, uint32_t M) {
  if (M == 255) return Merge ? Bitmap32Pixels::MergePixel<true>(F, B, M) : Bitmap32Pixels::BlendPixel<true>(F, B, M);
  return Merge ? Bitmap32Pixels::MergePixel<false>(F, B, M) : Bitmap32Pixels::BlendPixel<false>(F, B, M);
}

const TCombineCase kCases[] = {
    {"blend", &CombineKernels::BlendRow, &Rule<false>},
    {"merge", &CombineKernels::MergeRow, &Rule<true>},
};
const uint32_t kMasters[] = {255, 254, 128, 77, 1, 0};

// Works out the rule for every pixel once, then runs the kernel over Src onto Dst on every
// instruction set and expects the rule's pixels.
void ExpectRowEqualsRule(const TCombineCase& C, const std::vector<TColor32>& Src, const std::vector<TColor32>& Dst,
                         uint32_t M) {
  std::vector<TColor32> want(Src.size()), got(Src.size());
  for (size_t i = 0; i < Src.size(); ++i) want[i] = C.Rule(Src[i], Dst[i], M);
  ForEachSimdTarget([&] {
    got = Dst;
    C.Kernel(Src.data(), got.data(), static_cast<int32_t>(Src.size()), M);
    const size_t i = FirstDifference(got, want);
    if (i < got.size()) {
      ASSERT_EQ(got[i], want[i]) << C.Name << " M " << M << " at " << i << " F " << std::hex << Src[i] << " B "
                                 << Dst[i];
    }
  });
}

}  // namespace

TEST(CombineKernels, EveryPairOfVaryingBytesGivesTheRule) {
  // All 256 x 256 pairs of source and background alpha with colours from a table, then all pairs of a
  // colour byte at alphas from a table; each in both orders, so that groups of lanes share the source
  // alpha (the skipped and copied groups) or the background alpha (the groups onto opaque pixels).
  const TColor32 colours[][2] = {{0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}, {0xC08040, 0x205090}, {0x01FE7F, 0x80FF01}};
  const uint32_t alphas[] = {0, 1, 127, 128, 254, 255};
  std::vector<TColor32> src(65536), dst(65536);
  for (const TCombineCase& c : kCases)
    for (uint32_t m : kMasters)
      for (bool swapped : {false, true}) {
        for (const auto& colour : colours) {
          for (uint32_t i = 0; i < 65536; ++i) {
            const uint32_t fa = swapped ? i & 0xFF : i >> 8, ba = swapped ? i >> 8 : i & 0xFF;
            src[i] = (fa << 24) | colour[0];
            dst[i] = (ba << 24) | colour[1];
          }
          ExpectRowEqualsRule(c, src, dst, m);
        }
        for (uint32_t fa : alphas)
          for (uint32_t ba : alphas) {
            for (uint32_t i = 0; i < 65536; ++i) {
              const uint32_t fc = swapped ? i & 0xFF : i >> 8, bc = swapped ? i >> 8 : i & 0xFF;
              src[i] = Argb(fa, fc, 255 - fc, fc ^ 0x5A);
              dst[i] = Argb(ba, bc, bc ^ 0xA5, 255 - bc);
            }
            ExpectRowEqualsRule(c, src, dst, m);
          }
      }
}

TEST(CombineKernels, RowsOfOddLengthsAtUnalignedStartsGiveTheRule) {
  // Runs of transparent, opaque and partial source pixels over opaque, clear and partial backgrounds.
  ForEachSimdTarget([&] {
    TKissRandom random;
    for (const TCombineCase& c : kCases)
      for (uint32_t m : kMasters)
        for (int32_t n : {1, 3, 7, 15, 17, 1921})
          for (int32_t start : {0, 1, 3}) {
            std::vector<TColor32> src(static_cast<size_t>(n + start)), dst(src.size());
            for (size_t i = 0; i < src.size(); ++i) {
              const uint32_t run = static_cast<uint32_t>(i / 5) % 4, bgRun = static_cast<uint32_t>(i / 9) % 3;
              const TColor32 f = random.Next(), b = random.Next();
              src[i] = run == 0 ? f & 0x00FFFFFFu : run == 1 ? f | 0xFF000000u : f;
              dst[i] = bgRun == 0 ? b | 0xFF000000u : bgRun == 1 ? b & 0x00FFFFFFu : b;
            }
            const std::vector<TColor32> s(src.begin() + start, src.end()), d(dst.begin() + start, dst.end());
            // The kernel on the unaligned rows themselves, so its loads start where the row does.
            std::vector<TColor32> got = dst;
            c.Kernel(src.data() + start, got.data() + start, n, m);
            for (int32_t i = 0; i < n; ++i)
              ASSERT_EQ(got[static_cast<size_t>(start + i)], c.Rule(s[static_cast<size_t>(i)], d[static_cast<size_t>(i)], m))
                  << c.Name << " M " << m << " n " << n << " start " << start << " at " << i;
            for (int32_t i = 0; i < start; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], dst[static_cast<size_t>(i)]);
          }
  });
}
