// The vector rows of compositing with a blend mode against the one-pixel rules, on every instruction set.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/PixelTestSupport.h"
#include "support/SimdTargets.h"
#include "platform/raster/CompositeKernels.h"

namespace {

// Checks the row compositor against a one-pixel reference for each listed blend mode. The
// reference takes the mode's colour from a function pointer and lays it over the base with the
// limited top alpha; the row kernel gets the mode as a number. One test pins which modes have a
// row form, one runs exhaustive byte pairs into a separate output, and one composes short and
// unaligned rows in place. The kernel runs once per instruction set, and its pixels must match the
// reference exactly.
struct TModeCase {
  int32_t Mode;
  TColor32 (*Colour)(TColor32 Top, TColor32 Base);
};

// The mode is a template argument of the colour rule, so a loop over modes needs this table of
// instantiations. The order of entries does not matter, but the set does: it must equal the modes
// for which HasRow is true, here 0 to 30.
const TModeCase kModes[] = {
    {0, &CompositeKernels::ModeColourOne<0>},   {1, &CompositeKernels::ModeColourOne<1>},
    {2, &CompositeKernels::ModeColourOne<2>},   {4, &CompositeKernels::ModeColourOne<4>},
    {5, &CompositeKernels::ModeColourOne<5>},   {6, &CompositeKernels::ModeColourOne<6>},
    {7, &CompositeKernels::ModeColourOne<7>},   {8, &CompositeKernels::ModeColourOne<8>},
    {9, &CompositeKernels::ModeColourOne<9>},   {10, &CompositeKernels::ModeColourOne<10>},
    {11, &CompositeKernels::ModeColourOne<11>}, {12, &CompositeKernels::ModeColourOne<12>},
    {3, &CompositeKernels::ModeColourOne<3>},   {13, &CompositeKernels::ModeColourOne<13>},
    {14, &CompositeKernels::ModeColourOne<14>}, {15, &CompositeKernels::ModeColourOne<15>},
    {16, &CompositeKernels::ModeColourOne<16>}, {29, &CompositeKernels::ModeColourOne<29>},
    {17, &CompositeKernels::ModeColourOne<17>}, {18, &CompositeKernels::ModeColourOne<18>},
    {19, &CompositeKernels::ModeColourOne<19>}, {20, &CompositeKernels::ModeColourOne<20>},
    {21, &CompositeKernels::ModeColourOne<21>}, {22, &CompositeKernels::ModeColourOne<22>},
    {23, &CompositeKernels::ModeColourOne<23>}, {24, &CompositeKernels::ModeColourOne<24>},
    {25, &CompositeKernels::ModeColourOne<25>}, {26, &CompositeKernels::ModeColourOne<26>},
    {27, &CompositeKernels::ModeColourOne<27>}, {28, &CompositeKernels::ModeColourOne<28>},
    {30, &CompositeKernels::ModeColourOne<30>},
};

// The weight is the smaller of the top's alpha and the opacity, not their product: with opacity
// 128, a top alpha of 200 gives 128 and one of 77 stays 77.
TColor32 Rule(const TModeCase& C, TColor32 Top, TColor32 Base, uint32_t Opacity) {
  const uint32_t ta = Top >> 24;
  return CompositeKernels::OverPixel(C.Colour(Top, Base), Base, ta < Opacity ? ta : Opacity);
}

// Works out the rule for every pixel once, then runs the row on every instruction set and expects
// the rule's pixels.
void ExpectRowEqualsRule(const TModeCase& C, const std::vector<TColor32>& Top, const std::vector<TColor32>& Base,
                         uint32_t Opacity) {
  std::vector<TColor32> want(Top.size()), got(Top.size());
  for (size_t i = 0; i < Top.size(); ++i) want[i] = Rule(C, Top[i], Base[i], Opacity);
  ForEachSimdTarget([&] {
    // Refilled for each instruction set, so a pixel the kernel fails to write cannot pass on the
    // result of the previous run.
    std::fill(got.begin(), got.end(), 0x12345678u);
    CompositeKernels::CompositeRow(C.Mode, Base.data(), Top.data(), got.data(), static_cast<int32_t>(Top.size()),
                                   Opacity);
    const size_t i = FirstDifference(got, want);
    // An index equal to the size means no difference. Asserting only on a mismatch avoids 65536
    // assertions for each row.
    if (i < got.size()) {
      ASSERT_EQ(got[i], want[i]) << "mode " << C.Mode << " opacity " << Opacity << " at " << i << std::hex << " top "
                                 << Top[i] << " base " << Base[i];
    }
  });
}

}  // namespace

TEST(CompositeKernels, ModesWithAVectorFormAreTheOnesListed) {
  // The range reaches past both ends of the table, so -1 and 31 to 43 must be refused. A mode that
  // gains a row form needs an entry in kModes, or this fails.
  for (int32_t mode = -1; mode <= 43; ++mode) {
    bool listed = false;
    for (const TModeCase& c : kModes) listed = listed || c.Mode == mode;
    EXPECT_EQ(CompositeKernels::HasRow(mode), listed) << mode;
  }
}

TEST(CompositeKernels, EveryPairOfVaryingBytesGivesTheRule) {
  // All pairs of a colour byte over alphas that reach every case of the alpha step, then all pairs of
  // top and base alpha with colours from a table; each in both orders, so that groups of lanes share
  // the top's byte or the base's.
  const uint32_t alphaPairs[][2] = {{255, 255}, {128, 255}, {0, 0}, {128, 0}, {200, 77}};
  const TColor32 colours[][2] = {{0x00C08040, 0x00205090}, {0x0001FE7F, 0x0080FF01}};
  std::vector<TColor32> top(65536), base(65536);
  for (const TModeCase& c : kModes)
    for (uint32_t opacity : {255u, 128u})
      for (bool swapped : {false, true}) {
        for (const auto& a : alphaPairs) {
          for (uint32_t i = 0; i < 65536; ++i) {
            // For i = 0x1234 the plain order gives top 0x12 and base 0x34, so 256 neighbouring
            // pixels share the top byte; swapped, they share the base byte.
            const uint32_t tc = swapped ? i & 0xFF : i >> 8, bc = swapped ? i >> 8 : i & 0xFF;
            // The three channels differ, so a mix-up of channels shows: tc = 0x12 gives red 0x12,
            // green 0xED and blue 0x48.
            top[i] = Argb(a[0], tc, 255 - tc, tc ^ 0x5A);
            base[i] = Argb(a[1], bc, bc ^ 0xA5, 255 - bc);
          }
          ExpectRowEqualsRule(c, top, base, opacity);
        }
        for (const auto& colour : colours) {
          for (uint32_t i = 0; i < 65536; ++i) {
            const uint32_t ta = swapped ? i & 0xFF : i >> 8, ba = swapped ? i >> 8 : i & 0xFF;
            // The table colours have a zero top byte, so the alpha can simply be or-ed in.
            top[i] = (ta << 24) | colour[0];
            base[i] = (ba << 24) | colour[1];
          }
          ExpectRowEqualsRule(c, top, base, opacity);
        }
      }
}

TEST(CompositeKernels, RowsOfOddLengthsAtUnalignedStartsGiveTheRule) {
  ForEachSimdTarget([&] {
    TKissRandom random;
    for (const TModeCase& c : kModes)
      for (uint32_t opacity : {255u, 200u, 0u})
        for (int32_t n : {1, 3, 7, 15, 17, 1921})
          for (int32_t start : {0, 1, 3}) {
            std::vector<TColor32> top(static_cast<size_t>(n + start)), base(top.size());
            for (size_t i = 0; i < top.size(); ++i) {
              // Base pixels 0 to 4 are opaque, 5 to 9 have alpha 0 and 10 to 14 have random alpha,
              // then it repeats. Runs of five do not line up with power-of-two lane groups, so
              // groups also mix the kinds.
              const uint32_t run = static_cast<uint32_t>(i / 5) % 3;
              top[i] = random.Next();
              base[i] = run == 0 ? random.Next() | 0xFF000000u : run == 1 ? random.Next() & 0x00FFFFFFu : random.Next();
            }
            // Composed in place over the base, as a composite into the base itself does.
            std::vector<TColor32> got = base;
            CompositeKernels::CompositeRow(c.Mode, got.data() + start, top.data() + start, got.data() + start, n, opacity);
            for (int32_t i = 0; i < n; ++i) {
              const size_t k = static_cast<size_t>(start + i);
              // The expected value must come from base, since got has already been overwritten.
              ASSERT_EQ(got[k], Rule(c, top[k], base[k], opacity))
                  << "mode " << c.Mode << " opacity " << opacity << " n " << n << " start " << start << " at " << i;
            }
            // Pixels before the start are not part of the row and must keep their values.
            for (int32_t i = 0; i < start; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], base[static_cast<size_t>(i)]);
          }
  });
}
