/*
 * Pins the numeric helpers to exact results at ties, range limits and values that are not finite.
 * Round and Trunc raise when no 64-bit result exists, whereas RoundToInt32 returns INT32_MIN. Ties
 * go to the even neighbour in both rounding functions but away from zero in MulDiv. One further
 * test covers the name and message that exceptions report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/base/MathUtils.h"

TEST(MathUtils, RoundHalvesGoToEvenAndOthersToNearest) {
  struct Case {
    double value;
    int64_t expected;
  };
  // The last value is 2^52 + 1, where doubles are 1 apart; adding 0.5 and truncating would give
  // the next even number instead.
  const Case cases[] = {
      {0.5, 0},   {1.5, 2},    {2.5, 2},     {3.5, 4},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
      {0.49, 0},  {0.51, 1},   {-0.51, -1},  {2.4, 2},   {-2.6, -3}, {0.0, 0},   {-0.0, 0},
      {1e15 + 0.5, 1000000000000000}, {4503599627370497.0, 4503599627370497},
  };
  for (const Case& c : cases) EXPECT_EQ(Round(c.value), c.expected) << c.value;
}

TEST(MathUtils, RoundToInt32RoundsHalvesToEvenAndGivesIntMinOutsideTheRange) {
  struct Case {
    double value;
    int32_t expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // 0.49999999999999994 plus 0.5 rounds up to 1.0 in double arithmetic, so adding and truncating
  // would fail here. 2147483647.5 ties to 2147483648, which does not fit, while -2147483647.5 ties
  // to -2147483648, which does and equals INT32_MIN.
  const Case cases[] = {
      {0.5, 0},           {1.5, 2},           {2.5, 2},          {-0.5, 0},          {-1.5, -2},
      {-2.5, -2},         {0.49999999999999994, 0},              {254.5, 254},       {255.5, 256},
      {2147483646.5, 2147483646},            {2147483647.0, INT32_MAX},              {2147483647.5, INT32_MIN},
      {-2147483648.0, INT32_MIN},            {-2147483647.5, -2147483648LL},         {1e20, INT32_MIN},
      {-1e20, INT32_MIN}, {nan, INT32_MIN},   {inf, INT32_MIN},  {-inf, INT32_MIN},  {-0.0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.expected) << c.value;
  // Inside the range it is std::nearbyint, on values spread over every magnitude.
  uint64_t x = 88172645463325252ull;
  // The xorshift sequence starts from a fixed seed, so a failure repeats. Dividing by 2^0 to 2^61
  // spreads the values over many magnitudes.
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const double v = static_cast<double>(static_cast<int64_t>(x)) / static_cast<double>(1ull << (x % 62));
    // Larger values are skipped because casting an out-of-range double to int32_t is undefined.
    if (std::fabs(v) >= 2147483647.0) continue;
    ASSERT_EQ(RoundToInt32(v), static_cast<int32_t>(std::nearbyint(v))) << v;
  }
}

TEST(MathUtils, TruncDropsTheFractionTowardZero) {
  EXPECT_EQ(Trunc(2.9), 2);
  EXPECT_EQ(Trunc(-2.9), -2);
  EXPECT_EQ(Trunc(-0.1), 0);
  EXPECT_EQ(Trunc(1e18), 1000000000000000000);
}

TEST(MathUtils, ValuesWithoutAnIntegerRaiseInsteadOfOverflowing) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), 1e19, -1e19}) {
    EXPECT_THROW(Round(v), EInvalidOp) << v;
    EXPECT_THROW(Trunc(v), EInvalidOp) << v;
  }
}

TEST(Exceptions, ClassNameAndMessageFollowTheDerivedClass) {
  try {
    throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
    EXPECT_EQ(e.Message(), QStringLiteral("'x' is not a valid integer value"));
    EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
  }
  Exception base(QStringLiteral("Ошибка"));
  EXPECT_EQ(base.ClassName(), QStringLiteral("Exception"));
  EXPECT_EQ(QString::fromUtf8(base.what()), QStringLiteral("Ошибка"));
}

TEST(MathUtils, MulDivRoundsHalvesAwayFromZeroOverA64BitProduct) {
  struct Case {
    int32_t Value, Numerator, Denominator, Expected;
  };
  // 5 * 1 / 2 is 2.5 and gives 3, with a negative sign -3. 100000 * 100000 exceeds 32 bits before
  // the division brings it back, and a zero denominator gives -1.
  const Case cases[] = {
      {300, 50, 100, 150},          {5, 1, 2, 3},       {-5, 1, 2, -3},   {7, 1, 3, 2},
      {100000, 100000, 100000, 100000}, {5, 1, -2, -3}, {1, 1, 0, -1},    {0, 5, 7, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.Value, c.Numerator, c.Denominator), c.Expected)
        << c.Value << " * " << c.Numerator << " / " << c.Denominator;
}
