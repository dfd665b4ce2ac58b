/*
 * Checks a pie-shaped gauge through its getters and through single pixels of the image that Render
 * returns. PiePoint turns an angle and a share of the radius into a pixel position, and PieAt
 * reads that pixel for comparison with the two pie colours. The tests carry a gauge from step to
 * step, so an expectation often rests on setters called well before it, and moving a step can
 * change later results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "controls/ControlTestSupport.h"
#include "controls/PieGauge.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"

namespace {

constexpr QRgb kPieFore = 0xFF000000u;  // black
constexpr QRgb kPieBack = 0xFFFFFFFFu;  // white

// A point of the disc at Degrees clockwise from twelve o'clock, at Fraction of the radius.
QPoint PiePoint(const TPieGauge& Gauge, double Degrees, double Fraction = 0.6) {
  const double a = Degrees * M_PI / 180.0;
  const double r = Gauge.width() / 2.0 * Fraction;
  // Minus the cosine because y grows downwards. For a 101 x 101 gauge, 45 degrees and 0.6: r is
  // 30.3, giving (71, 29).
  return QPoint(int(Gauge.width() / 2.0 + r * std::sin(a)), int(Gauge.height() / 2.0 - r * std::cos(a)));
}

// Alpha is forced to opaque so that only the colour channels decide a comparison.
QRgb PieAt(const QImage& Image, QPoint P) { return Image.pixel(P) | 0xFF000000u; }

}  // namespace

TEST(PieGauge, WritesPercentagesAndKeepsItsLimits) {
  THostWindow host;
  TPieGauge gauge(host());
  gauge.SetProgress(42.7);
  // With no digits the percentage is cut, not rounded: 42.7 gives 42.
  EXPECT_EQ(gauge.PercentText(), QStringLiteral("42%"));
  EXPECT_DOUBLE_EQ(gauge.PercentDone(), 42);
  gauge.SetDigits(1);
  EXPECT_EQ(gauge.PercentText(), QStringLiteral("42.7%"));
  {
    // The separator is shared program state, so it is put back for later tests; the gauge's text
    // keeps its point regardless.
    const QChar old = DecimalSeparator();
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(gauge.PercentText(), QStringLiteral("42.7%"));
    SetDecimalSeparator(old);
  }
  // Values that are not finite are ignored, while finite ones beyond the range are clamped to it.
  gauge.SetProgress(NAN);
  gauge.SetProgress(INFINITY);
  EXPECT_DOUBLE_EQ(gauge.Progress(), 42.7);
  gauge.SetProgress(1000);
  EXPECT_DOUBLE_EQ(gauge.Progress(), 100);

  EXPECT_THROW(gauge.SetMaxValue(-5), EInvalidOperation);
  try {
    gauge.SetMinValue(200);
    ADD_FAILURE();
  } catch (const EInvalidOperation& e) {
    // The upper bound named is the maximum less one, 100 - 1 = 99.
    EXPECT_EQ(e.Message(), QStringLiteral("Value must be between -2147483647 and 99"));
  }
  EXPECT_EQ(gauge.MinValue(), 0);
  EXPECT_EQ(gauge.MaxValue(), 100);
  gauge.SetMaxValue(50);
  EXPECT_DOUBLE_EQ(gauge.Progress(), 50);
  // Minimum equal to maximum is accepted; the empty range reads as 0 % instead of dividing by
  // zero.
  gauge.SetMinValue(50);
  EXPECT_DOUBLE_EQ(gauge.PercentDone(), 0);

  TPieGauge wide(host());
  wide.SetMinValue(INT32_MIN);
  wide.SetMaxValue(INT32_MAX);
  wide.SetProgress(0);
  // The span of 2^32 - 1 overflows 32-bit arithmetic; 0 lies about halfway.
  EXPECT_NEAR(wide.PercentDone(), 50, 1);
  try {
    wide.SetMaxValue(INT32_MIN);
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Value must be between -2147483647 and 2147483647"));
  }

  gauge.SetCountSectors(0);
  EXPECT_EQ(gauge.CountSectors(), 1);
  gauge.SetCountSectors(25);
  EXPECT_EQ(gauge.CountSectors(), 20);
}

TEST(PieGauge, RepaintsOnlyWhenThePercentChanges) {
  THostWindow host;
  TPieGauge gauge(host());
  gauge.show();
  // Created after show(), and read straight after each setter without running the event loop, so
  // the repaint has to happen at once.
  TPaintCounter counter(&gauge);
  gauge.SetProgress(10.2);
  EXPECT_EQ(counter.Count, 1);
  gauge.SetProgress(10.7);  // still 10 %
  EXPECT_EQ(counter.Count, 1);
  EXPECT_DOUBLE_EQ(gauge.Progress(), 10.7);
  // Adding nothing still repaints, unlike a SetProgress that leaves the whole percent unchanged.
  gauge.AddProgress(0);
  EXPECT_EQ(counter.Count, 2);
}

TEST(PieGauge, DrawsTheWedgeClockwiseFromTwelve) {
  THostWindow host;
  TPieGauge gauge(host());
  gauge.SetShowText(false);
  gauge.resize(101, 101);
  // 0 %: only the disc.
  QImage image = gauge.Render();
  for (const double deg : {10.0, 100.0, 200.0, 300.0}) EXPECT_EQ(PieAt(image, PiePoint(gauge, deg)), kPieBack) << deg;
  EXPECT_EQ(PieAt(image, QPoint(0, 0)), 0xFF000000u);  // the bsSingle frame stays black
  // 25 %: the top-right quarter.
  gauge.SetProgress(25);
  image = gauge.Render();
  EXPECT_EQ(PieAt(image, PiePoint(gauge, 45)), kPieFore);
  for (const double deg : {135.0, 225.0, 315.0}) EXPECT_EQ(PieAt(image, PiePoint(gauge, deg)), kPieBack) << deg;
  // 100 %: the whole disc.
  gauge.SetProgress(100);
  image = gauge.Render();
  for (const double deg : {10.0, 100.0, 200.0, 300.0}) EXPECT_EQ(PieAt(image, PiePoint(gauge, deg)), kPieFore) << deg;
  // Inverted colours swap disc and wedge.
  gauge.SetInvertColor(true);
  gauge.SetProgress(25);
  image = gauge.Render();
  EXPECT_EQ(PieAt(image, PiePoint(gauge, 45)), kPieBack);
  EXPECT_EQ(PieAt(image, PiePoint(gauge, 225)), kPieFore);
  // Three sectors of 30 degrees, centred at 90, 210 and 330 degrees for 25 %.
  gauge.SetInvertColor(false);
  // 25 % is 90 degrees, shared out as 3 x 30. The sector around 90 covers 75 to 105, so the points
  // at 30, 150 and 270 fall midway between sectors.
  gauge.SetCountSectors(3);
  gauge.repaint();
  image = gauge.Render();
  for (const double deg : {90.0, 210.0, 330.0}) EXPECT_EQ(PieAt(image, PiePoint(gauge, deg, 0.8)), kPieFore) << deg;
  for (const double deg : {30.0, 150.0, 270.0}) EXPECT_EQ(PieAt(image, PiePoint(gauge, deg, 0.8)), kPieBack) << deg;
  // Without a border the disc reaches the edge.
  gauge.SetBorderStyle(bsNone);
  image = gauge.Render();
  // Twelve o'clock lies between the sectors ending at 345 and starting at 75 degrees, so black
  // here could only be the frame.
  EXPECT_NE(PieAt(image, QPoint(50, 0)), 0xFF000000u);
}

TEST(PieGauge, WritesItsTextInTheInverseColour) {
  THostWindow host;
  TPieGauge gauge(host());
  gauge.resize(101, 101);
  gauge.SetProgress(50);
  const QImage image = gauge.Render();
  // The text sits over the middle, where the right half is black and the left half white: inverted
  // text pixels are white over the black wedge and black over the white disc.
  int whiteOnRight = 0, blackOnLeft = 0;
  // Column 50, where the halves meet, is left out. Any hit suffices, as the exact glyph pixels
  // depend on the font.
  for (int y = 40; y < 60; ++y) {
    for (int x = 51; x < 70; ++x) whiteOnRight += (PieAt(image, QPoint(x, y)) == kPieBack);
    for (int x = 30; x < 50; ++x) blackOnLeft += (PieAt(image, QPoint(x, y)) == kPieFore);
  }
  EXPECT_GT(whiteOnRight, 0);
  EXPECT_GT(blackOnLeft, 0);
}
