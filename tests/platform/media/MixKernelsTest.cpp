// The audio mixer's vector rows against their scalar rules, on every instruction set.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/media/MixKernels.h"
#include "support/SimdTargets.h"

namespace {

// Rows of odd lengths at unaligned starts, so that heads and tails are covered.
const size_t kMixRowLengths[] = {1, 3, 7, 15, 17, 1921};

// Random samples around full scale, with the edges that matter: zero, the clip points, halves
// between two integers (rounded to even) and values far outside the range.
std::vector<float> MixTestSamples(size_t N, uint32_t Seed) {
  // The generator is seeded by the caller, so a failing row can be produced again with the same
  // numbers.
  std::mt19937 random(Seed);
  // Beyond full scale on both sides: about three samples in eight lie outside -1 to 1.
  std::uniform_real_distribution<float> level(-1.6f, 1.6f);
  const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, 32767.0f / 32768, 32767.5f / 32768, -32768.5f / 32768,
                         0.5f / 32768, 1.5f / 32768, 2.5f / 32768, -0.5f / 32768, -2.5f / 32768, 1e30f, -1e30f};
  std::vector<float> s(N);
  // Every fifth sample is an edge value: index 0 takes the first, index 5 the second, index 65 the
  // fourteenth, and index 70 starts over. The short rows therefore hold a few edges and the row of
  // 1921 holds all of them.
  for (size_t i = 0; i < N; ++i) s[i] = i % 5 == 0 ? edges[(i / 5) % std::size(edges)] : level(random);
  return s;
}

// Equal bits, or two zeros of either sign. A vector row may thus give -0 where the scalar rule
// gives 0, but no other difference passes, not even in the last bit.
bool MixSameFloat(float A, float B) { return std::memcmp(&A, &B, sizeof A) == 0 || (A == 0 && B == 0); }

}  // namespace

TEST(MixKernels, RowsGiveTheScalarRules) {
  ForEachSimdTarget([&] {
    for (size_t n : kMixRowLengths)
      for (size_t offset : {size_t(0), size_t(1), size_t(3)})
        for (float volume : {1.0f, 0.5f, 0.1f, 1.5f, 0.0f}) {
          const std::vector<float> src = MixTestSamples(n + offset, uint32_t(n * 7 + offset));
          // Another seed, so that the row added to is not the row being added.
          const std::vector<float> base = MixTestSamples(n + offset, uint32_t(n * 7 + offset + 1000));
          // 9.0 marks places that must stay untouched; the elements before the offset are checked
          // against it below.
          std::vector<float> scaled(n + offset, 9.0f), summed = base;
          MixKernels::ScaleRow(src.data() + offset, scaled.data() + offset, n, volume);
          MixKernels::AccumulateRow(src.data() + offset, summed.data() + offset, n, volume);
          for (size_t i = 0; i < offset; ++i) {
            ASSERT_EQ(scaled[i], 9.0f) << "written before the row";
            ASSERT_EQ(summed[i], base[i]) << "written before the row";
          }
          for (size_t i = offset; i < n + offset; ++i) {
            const float product = MixKernels::ScaleSample(src[i], volume);
            // The product is rounded to float before the sum. A row that used a fused multiply-add
            // would skip that rounding and could differ in the last bit.
            const float sum = base[i] + product;
            ASSERT_TRUE(MixSameFloat(scaled[i], product)) << "n " << n << " at " << i << " volume " << volume;
            ASSERT_TRUE(MixSameFloat(summed[i], sum)) << "n " << n << " at " << i << " volume " << volume;
          }
        }
  });
}

TEST(MixKernels, ConversionClipsAndRoundsHalvesToEven) {
  // The rule itself: clipped at full scale, halves to even.
  const std::pair<float, int16_t> rule[] = {
      {0.0f, 0},        {1.0f, 32767},         {-1.0f, -32768},        {2.0f, 32767},       {-7.0f, -32768},
      {0.5f / 32768, 0}, {1.5f / 32768, 2},    {2.5f / 32768, 2},      {-2.5f / 32768, -2}, {1e30f, 32767},
      {NAN, -32768},     {32766.5f / 32768, 32766}, {-32767.5f / 32768, -32768},
  };
  // The scalar function is checked first, because the rows below are judged by it. Samples are
  // scaled by 32768: 1.0 would be 32768 and is clipped to 32767, 32766.5 goes to the even 32766,
  // and -32767.5 to -32768.
  for (const auto& [in, out] : rule) EXPECT_EQ(MixKernels::FloatToS16Sample(in), out) << in;
  ForEachSimdTarget([&] {
    for (size_t n : kMixRowLengths)
      for (size_t offset : {size_t(0), size_t(1), size_t(5)}) {
        const std::vector<float> src = MixTestSamples(n + offset, uint32_t(n * 13 + offset));
        std::vector<int16_t> out(n + offset, 1234);
        MixKernels::FloatToS16Row(src.data() + offset, out.data() + offset, n);
        for (size_t i = 0; i < offset; ++i) ASSERT_EQ(out[i], 1234) << "written before the row";
        for (size_t i = offset; i < n + offset; ++i)
          ASSERT_EQ(out[i], MixKernels::FloatToS16Sample(src[i])) << "n " << n << " at " << i << " value " << src[i];
      }
  });
}

TEST(MixKernels, LargestMagnitudeGivesTheScalarRule) {
  ForEachSimdTarget([&] {
    std::mt19937 random(37);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (size_t n : kMixRowLengths)
      for (size_t offset : {size_t(0), size_t(1), size_t(3)})
        for (int16_t edge : {int16_t(0), int16_t(-32768), int16_t(32767), int16_t(-1)}) {
          // Quiet samples with one edge value placed at the start, the middle or the end.
          for (size_t at : {size_t(0), n / 2, n - 1}) {
            // The offset is in bytes, so 1 and 3 put the samples at odd addresses. Two filler
            // bytes read as one sample have the magnitude 21589, louder than the quiet samples, so
            // a read before the row can show in the result.
            std::vector<uint8_t> bytes(2 * n + offset, 0xAB);
            for (size_t i = 0; i < n; ++i) {
              // Dividing by 64 keeps the others within -512 to 511. An edge at full scale must
              // then win wherever it stands, while with 0 or -1 the quiet samples decide.
              const int16_t v = i == at ? edge : int16_t(sample(random) / 64);
              bytes[offset + 2 * i] = uint8_t(uint16_t(v) & 0xFF);
              bytes[offset + 2 * i + 1] = uint8_t(uint16_t(v) >> 8);
            }
            // Wider than a sample, because the magnitude of -32768 is 32768, which int16_t cannot
            // hold.
            int32_t want = 0;
            for (size_t i = 0; i < n; ++i) want = std::max(want, MixKernels::AbsS16Sample(bytes.data() + offset + 2 * i));
            ASSERT_EQ(MixKernels::MaxAbsS16Row(bytes.data() + offset, n), want)
                << "n " << n << " offset " << offset << " edge " << edge << " at " << at;
          }
        }
    // An empty row has the magnitude 0, and its pointer may be null, so nothing may be read.
    EXPECT_EQ(MixKernels::MaxAbsS16Row(nullptr, 0), 0);
  });
  // Low byte first, 0x00 and 0x80 make -32768.
  EXPECT_EQ(MixKernels::AbsS16Sample(std::array<uint8_t, 2>{0x00, 0x80}.data()), 32768);
}
