#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "foundation/UtilsGeometry.h"
#include "foundation/ImageUtils.h"
#include "platform/base/Exceptions.h"

TEST(UtilsGeometry, EdgeCasesOfTheFits) {
  struct Case {
    TRect box;
    int a, b;
    TAlignment h;
    TVerticalAlignment v;
    bool cover;
    TRect expected;
    const char* what;
  };
  const Case cases[] = {
      {TRect(0, 0, 1920, 1080), 4, 3, taCenter, taVerticalCenter, false, TRect(240, 0, 1680, 1080), "4:3 centred in 1080p"},
      {TRect(0, 0, 1920, 1080), 4, 3, taLeftJustify, taVerticalCenter, false, TRect(0, 0, 1440, 1080), "left"},
      {TRect(0, 0, 1920, 1080), 4, 3, taRightJustify, taVerticalCenter, false, TRect(480, 0, 1920, 1080), "right"},
      {TRect(0, 0, 400, 400), 16, 9, taCenter, taVerticalCenter, false, TRect(0, 88, 400, 313), "87.5 rounds to 88"},
      {TRect(0, 0, 400, 400), 16, 9, taCenter, taAlignTop, false, TRect(0, 0, 400, 225), "top"},
      {TRect(0, 0, 400, 400), 16, 9, taCenter, taAlignBottom, false, TRect(0, 175, 400, 400), "bottom"},
      {TRect(0, 0, 400, 400), 16, 9, static_cast<TAlignment>(7), static_cast<TVerticalAlignment>(9), false,
       TRect(0, 88, 400, 313), "other alignment values centre"},
      {TRect(10, 20, 330, 200), 16, 9, taCenter, taVerticalCenter, false, TRect(10, 20, 330, 200), "own aspect"},
      {TRect(0, 0, 400, 300), 16, 9, taCenter, taVerticalCenter, true, TRect(-67, 0, 466, 300), "cover 16:9 in 4:3"},
      {TRect(0, 0, 300, 400), 16, 9, taCenter, taVerticalCenter, true, TRect(-206, 0, 505, 400), "cover of a tall box"},
      {TRect(0, 0, 400, 100), 16, 9, taCenter, taVerticalCenter, true, TRect(0, -62, 400, 163), "cover of a wide box"},
      {TRect(0, 0, 400, 300), 0, 9, taCenter, taVerticalCenter, false, TRect(0, 0, 400, 300), "aspect width 0"},
      {TRect(0, 0, 400, 300), 16, -9, taCenter, taVerticalCenter, false, TRect(0, 0, 400, 300), "negative aspect"},
      {TRect(0, 0, 400, 300), -16, 9, taCenter, taVerticalCenter, true, TRect(0, 0, 400, 300), "cover, negative"},
      {TRect(0, 0, 400, 300), 16, 0, taCenter, taVerticalCenter, true, TRect(0, 0, 400, 300), "cover, height 0"},
      {TRect(5, 5, 5, 300), 16, 9, taCenter, taVerticalCenter, false, TRect(5, 5, 5, 300), "box of zero width"},
      {TRect(5, 5, 100, 2), 16, 9, taCenter, taVerticalCenter, true, TRect(5, 5, 100, 2), "box of negative height"},
      {TRect(0, 0, 400, 300), 1, INT_MAX, taCenter, taVerticalCenter, true, TRect(0, INT_MIN, 400, INT_MAX),
       "an absurd cover saturates"},
  };
  for (const Case& c : cases) {
    const TRect got = c.cover ? CenterRectToAspect(c.box, c.a, c.b) : AspectFitRect(c.box, c.a, c.b, c.h, c.v);
    EXPECT_EQ(got, c.expected) << c.what << ": " << got.Left << "," << got.Top << "," << got.Right << "," << got.Bottom;
    if (!c.cover) {
      EXPECT_EQ(AlignRectToAspect(c.box, c.a, c.b, c.h, c.v), got) << c.what;
    }
  }
}

TEST(UtilsGeometry, FloatFitsRoundOnlyWhatTheySay) {
  // Contain fit without rounding.
  TFloatRect r = FitFloatRectToAspect(TFloatRect(0, 0, 400, 400), 16, 9, taCenter, taVerticalCenter);
  EXPECT_FLOAT_EQ(r.Top, 87.5f);
  EXPECT_FLOAT_EQ(r.Bottom, 312.5f);
  r = FitFloatRectToAspect(TFloatRect(0, 0, 100, 100), 3, 1, taCenter, taAlignBottom);
  EXPECT_FLOAT_EQ(r.Bottom, 100);
  EXPECT_FLOAT_EQ(r.Top, 100 - (r.Bottom - r.Top));
  EXPECT_NEAR(r.Bottom - r.Top, 33.3333f, 1e-4);
  r = FitFloatRectToAspect(TFloatRect(10, 10, 110, 60), 1, 1, taRightJustify, taVerticalCenter);
  EXPECT_EQ(r, TFloatRect(60, 10, 110, 60));
  // Cover: only the grown side is rounded, positions keep their fractions.
  r = CenterFloatRectToAspect(TFloatRect(0, 0, 400, 300), 16, 9);
  EXPECT_NEAR(r.Left, -66.6667f, 1e-3);
  EXPECT_FLOAT_EQ(r.Right - r.Left, 533.0f);
  EXPECT_FLOAT_EQ(r.Top, 0);
  EXPECT_FLOAT_EQ(r.Bottom, 300);
  r = CenterFloatRectToAspect(TFloatRect(0, 0, 400, 100), 16, 9);
  EXPECT_NEAR(r.Top, -62.5f, 1e-4);
  EXPECT_FLOAT_EQ(r.Bottom - r.Top, 225.0f);
  // Unchanged boxes.
  EXPECT_EQ(CenterFloatRectToAspect(TFloatRect(0, 0, 4, 3), 0, 9), TFloatRect(0, 0, 4, 3));
  EXPECT_EQ(FitFloatRectToAspect(TFloatRect(0, 0, 0, 3), 16, 9, taCenter, taVerticalCenter), TFloatRect(0, 0, 0, 3));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TFloatRect bad(0, 0, nan, 3);
  const TFloatRect got = CenterFloatRectToAspect(bad, 16, 9);
  EXPECT_EQ(got.Left, 0);
  EXPECT_TRUE(std::isnan(got.Right));
}

TEST(UtilsGeometry, WidthsRoundingAndAngles) {
  EXPECT_EQ(WidthOfRect(TRect(-5, 2, 10, 9)), 15);
  EXPECT_EQ(HeightOfRect(TRect(-5, 2, 10, 9)), 7);
  EXPECT_FLOAT_EQ(WidthOfFloatRect(TFloatRect(0.5f, 0, 2, 1)), 1.5f);
  EXPECT_FLOAT_EQ(HeightOfFloatRect(TFloatRect(0, 0.25f, 2, 1)), 0.75f);
  EXPECT_EQ(RoundFloatRect(TFloatRect(0.5f, 1.5f, 2.5f, -0.5f)), TRect(0, 2, 2, 0));
  EXPECT_EQ(RoundFloatRect(TFloatRect(87.5f, 312.5f, -1.5f, 3.49f)), TRect(88, 312, -2, 3));
  EXPECT_THROW(RoundFloatRect(TFloatRect(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0)), EInvalidOp);
  EXPECT_THROW(RoundFloatRect(TFloatRect(0, 3e9f, 0, 0)), EInvalidOp);
  EXPECT_FLOAT_EQ(VectorAngleDegrees(TPoint(10, 0), TPoint(0, 0)), 0);
  EXPECT_FLOAT_EQ(VectorAngleDegrees(TPoint(0, 10), TPoint(0, 0)), 90);
  EXPECT_FLOAT_EQ(VectorAngleDegrees(TPoint(-10, 0), TPoint(0, 0)), 180);
  EXPECT_FLOAT_EQ(VectorAngleDegrees(TPoint(0, 0), TPoint(0, 10)), -90);
  EXPECT_FLOAT_EQ(VectorAngleDegrees(TPoint(INT_MAX, 0), TPoint(INT_MIN, 0)), 0);
}
