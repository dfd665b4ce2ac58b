/*
 * Compares easing curves, rounding, size ratios, rectangle sizes and the cut before an XML
 * declaration with values worked out by hand. The tests call free functions and share no state, so
 * they can run in any order. Curves are checked at their ends first and then at points inside
 * single arcs, where a wrong constant shows. The table tests print the failing row's input, since
 * one assertion line serves all rows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/project/EditorRoutines.h"

TEST(SP_LibEasing, EndPointsAndMiddles) {
  using TEase = float (*)(float);
  const TEase Plain[] = {EaseSineInOut, EaseCubicIn, EaseCubicOut, EaseCubicInOut};
  for (TEase E : Plain) {
    EXPECT_FLOAT_EQ(E(0), 0);
    EXPECT_FLOAT_EQ(E(1), 1);
  }
  // The amplitude scales the dips below 1 and must not move the end points, so both amplitudes
  // have to start at 0 and end at 1.
  for (float C : {1.0f, EaseBounceAmplitude}) {
    EXPECT_FLOAT_EQ(EaseBounceOut(0, C), 0);
    EXPECT_FLOAT_EQ(EaseBounceOut(1, C), 1);
    EXPECT_FLOAT_EQ(EaseBounceIn(0, C), 0);
    EXPECT_FLOAT_EQ(EaseBounceIn(1, C), 1);
    EXPECT_FLOAT_EQ(EaseBounceInOut(0, C), 0);
    EXPECT_FLOAT_EQ(EaseBounceInOut(1, C), 1);
  }
  // 0.5 lies in the second arc, centred on 1.5/2.75: 7.5625 * (0.5 - 0.545455)^2 is 0.015625,
  // which leaves a dip of 0.25 - 0.015625 = 0.234375. Amplitude 1.3 gives 1 - 1.3 * 0.234375 =
  // 0.695312, and amplitude 1 gives 0.765625.
  EXPECT_NEAR(EaseBounceOut(0.5f, 1.3f), 0.695312, 5e-7);
  EXPECT_NEAR(EaseBounceOut(0.5f, 1.0f), 0.765625, 5e-7);
  EXPECT_FLOAT_EQ(EaseBounceInOut(0.5f, 1.3f), 0.5f);
  EXPECT_FLOAT_EQ(EaseCubicInOut(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(EaseSineInOut(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(EaseCubicIn(0.5f), 0.125f);
  EXPECT_FLOAT_EQ(EaseCubicOut(0.5f), 0.875f);
  // The first half is 4t^3, so 0.25 gives 4 * 0.015625 = 0.0625; the second half mirrors it, so
  // 0.75 gives 1 - 0.0625.
  EXPECT_FLOAT_EQ(EaseCubicInOut(0.25f), 0.0625f);
  EXPECT_FLOAT_EQ(EaseCubicInOut(0.75f), 0.9375f);
  // The first arc is the same for every amplitude; the dips deepen with it.
  EXPECT_FLOAT_EQ(EaseBounceOut(0.2f, 1.3f), EaseBounceOut(0.2f, 1.0f));
  // This is the bottom of the second arc, where the dip is the full 0.25 times the amplitude: 1 -
  // 1.3 * 0.25 = 0.675.
  EXPECT_NEAR(EaseBounceOut(1.5f / 2.75f, 1.3f), 0.675, 1e-6);
  EXPECT_NEAR(EaseBounceOut(1.5f / 2.75f, 1.0f), 0.75, 1e-6);
}

TEST(SP_LibEasing, BounceCurveGivesItsBaseOnlyAtOne) {
  EXPECT_FLOAT_EQ(EaseBounceCurve(1, 2, 1.3f), 2);
  // Just below 1 the last arc gives its own value, not the base.
  const float Near = EaseBounceCurve(0.98f, 2, 1.3f);
  EXPECT_NE(Near, 2.0f);
  // The last arc is centred on 2.625/2.75 with a depth of 0.015625. At 0.98 the dip is 1.3 *
  // (0.015625 - 0.0049), so the value is about 1.986.
  EXPECT_NEAR(Near, 2 - 1.3 * (0.015625 - 7.5625 * std::pow(0.98 - 2.625 / 2.75, 2)), 1e-5);
}

// Choices 2 and 3 use the bounce amplitude 1.3. Numbers outside the table of curves, here 7 and
// -1, give T back unchanged.
TEST(SP_LibEasing, ChoiceByNumber) {
  const struct {
    int32_t Choice;
    float T, Expected;
  } Rows[] = {
      {0, 0.3f, 0.3f},           {1, 0.5f, 0.5f},    {2, 0.5f, EaseBounceOut(0.5f, 1.3f)},
      {3, 0.25f, EaseBounceInOut(0.25f, 1.3f)}, {4, 0.5f, 0.125f}, {5, 0.5f, 0.875f},
      {6, 0.25f, 0.0625f},       {7, 0.3f, 0.3f},    {-1, 0.3f, 0.3f},
  };
  for (const auto& R : Rows) EXPECT_FLOAT_EQ(EaseByChoice(R.Choice, R.T), R.Expected) << R.Choice;
}

// The halves rule out rounding to even, which would turn 2.5 into 2 and -0.5 into 0; -3.7 rules
// out truncation.
TEST(SP_LibRatio, RoundHalfAwayFromZero) {
  const std::pair<double, int64_t> Rows[] = {{2.49, 2}, {-0.5, -1}, {2.5, 3}, {-2.5, -3}, {0.5, 1}, {1.4999, 1}, {-3.7, -4}};
  for (const auto& [X, R] : Rows) EXPECT_EQ(RoundHalfAwayFromZero(X), R) << X;
}

// The rows fit a rule that scales the narrower size's height up to the wider width, rounds it and
// compares it with the wider size's height. For 640x480 against 720x576 that is 480 * 720 / 640 =
// 540, which is 36 pixels short, yet tolerance 10 accepts it: the tolerance is not a count of
// pixels.
TEST(SP_LibRatio, SameRatioTable) {
  const struct {
    TPoint A, B;
    int32_t Tolerance;
    bool Same;
  } Rows[] = {
      {{1920, 1080}, {1280, 720}, 0, true},
      {{1920, 1080}, {1366, 768}, 0, true},   // 1079.47 rounds to 1079: within one pixel
      {{1366, 768}, {1920, 1080}, 0, false},  // the wider second size gets no slack
      {{40, 30}, {39, 29}, 0, true},          // exact rounding gives 30
      {{40, 30}, {39, 28}, 0, false},         // narrow sizes get no slack either
      {{640, 480}, {720, 576}, 0, false},
      {{640, 480}, {720, 576}, 10, true},
      {{1920, 1080}, {1920, 0}, 0, false},
      {{100, 0}, {100, 0}, 0, true},
      // A zero width compares like a zero height.
      {{1920, 1080}, {0, 1080}, 0, false},
      {{0, 1080}, {1920, 1080}, 0, false},
      {{0, 1080}, {0, 1080}, 0, true},
      // Products beyond 32 bits.
      {{50000, 50000}, {49999, 50000}, 0, true},
      {{49999, 50000}, {50000, 50000}, 0, false},  // wider: 50001 rounds, no slack
  };
  for (const auto& R : Rows)
    EXPECT_EQ(SameRatio(R.A, R.B, R.Tolerance), R.Same)
        << R.A.X << "x" << R.A.Y << " " << R.B.X << "x" << R.B.Y << " " << R.Tolerance;
}

TEST(SP_LibRatio, RectangleSizes) {
  EXPECT_EQ(RectWidth(TRect(10, 20, 110, 70)), 100);
  EXPECT_EQ(RectHeight(TRect(10, 20, 110, 70)), 50);
  EXPECT_FLOAT_EQ(FloatRectWidth(TFloatRect(0.25f, 0, 0.75f, 1)), 0.5f);
  EXPECT_FLOAT_EQ(FloatRectHeight(TFloatRect(0, 0.1f, 1, 0.6f)), 0.5f);
}

TEST(SP_LibTemplate, CutBeforeXmlDeclaration) {
  qsizetype N = -1;
  // The position handed back counts from 1: the declaration follows one character and gives 2.
  // With no "encoding" in the text, the declaration is found by its "version".
  EXPECT_EQ(CutBeforeXmlDeclaration(QStringLiteral("\xFEFF<?xml version=\"1.0\"?><a/>"), &N),
            QStringLiteral("<?xml version=\"1.0\"?><a/>"));
  EXPECT_EQ(N, 2);
  // "encoding" is looked for first, wherever "version" stands.
  EXPECT_EQ(CutBeforeXmlDeclaration(QStringLiteral("<?xml version x <?xml encoding y"), &N),
            QStringLiteral("<?xml encoding y"));
  EXPECT_EQ(N, 17);
  EXPECT_EQ(CutBeforeXmlDeclaration(QStringLiteral("junk <a/>"), &N), QStringLiteral("junk <a/>"));
  // 0 means that no declaration was found and the text came back whole. N still held 17 from the
  // call before, so the function must write it in this case too.
  EXPECT_EQ(N, 0);
}
