#include "Units/overlay/LayerAnimationTimes.h"

#include <gtest/gtest.h>

TEST(LayerAnimationTimes, FitLeavesRoomForTheOtherSideAndTheEditedFieldWins) {
  struct Row {
    double Value;
    bool OtherSet;
    int64_t OtherTime, Span;
    int64_t Time, Other;
    bool Changed;
  };
  const TAnimDurationRange In{0.1, 5.0}, Out{0.5, 5.0};
  const Row Rows[] = {
      {2.0, false, 3000, 4000, 2000, 3000, false},  // no exit: only the own range counts
      {9.0, false, 0, 4000, 5000, 0, false},        // above the maximum
      {0.0, false, 0, 4000, 100, 0, false},         // below the minimum
      {9.0, true, 1000, 10000, 4500, 1000, false},  // room left for the exit's minimum
      {3.0, true, 2000, 4000, 3000, 1000, true},    // the exit gives way
      {3.9, true, 2000, 4000, 3900, 500, true},     // ... never below its minimum
      {1.2345, true, 0, 4000, 1234, 0, false},      // whole ms, truncated
  };
  for (const Row& R : Rows) {
    const TAnimDurationFit F = FitAnimationDuration(R.Value, In, Out, R.OtherSet, R.OtherTime, R.Span);
    EXPECT_EQ(F.Time, R.Time) << R.Value;
    EXPECT_EQ(F.Other, R.Other) << R.Value;
    EXPECT_EQ(F.OtherChanged, R.Changed) << R.Value;
  }
}

TEST(LayerAnimationTimes, StepsStayInTheRange) {
  const TAnimDurationRange R{0.5, 2.0};
  EXPECT_DOUBLE_EQ(StepAnimationDuration(0.2, R, 0.1, true), 0.5);
  EXPECT_DOUBLE_EQ(StepAnimationDuration(1.0, R, 0.5, true), 1.5);
  EXPECT_DOUBLE_EQ(StepAnimationDuration(1.9, R, 0.5, true), 2.0);
  EXPECT_DOUBLE_EQ(StepAnimationDuration(0.6, R, 0.5, false), 0.5);
  EXPECT_DOUBLE_EQ(StepAnimationDuration(1.5, R, 0.5, false), 1.0);
}

TEST(LayerAnimationTimes, BothSidesAnimatedNeverExceedTheShownSpan) {
  // Both fields 0.1 .. 3 s over a 3-s span, the other side 1 s.
  struct Row {
    double Value;
    bool OtherSet;
    int64_t Time, Other;
  };
  const TAnimDurationRange Field{0.1, 3.0};
  const Row Rows[] = {
      {2.5, true, 2500, 500},    // the other side gives way
      {3.0, true, 2900, 100},    // room for its minimum, down to that minimum
      {3.0, false, 3000, 1000},  // no other animation: the whole span, the other time as it was
      {0.05, true, 100, 1000},   // below the minimum
      {7.0, false, 3000, 1000},  // above the maximum: the span
      {7.0, true, 2900, 100},    // ... less the other side's minimum
  };
  for (const Row& R : Rows) {
    const TAnimDurationFit F = FitAnimationDuration(R.Value, Field, Field, R.OtherSet, 1000, 3000);
    EXPECT_EQ(F.Time, R.Time) << R.Value << " " << R.OtherSet;
    EXPECT_EQ(F.Other, R.Other) << R.Value << " " << R.OtherSet;
    EXPECT_LE(F.Time + (R.OtherSet ? F.Other : 0), 3000);
  }
  // A span shorter than both minima or reversed: no time below its minimum, none negative.
  for (int64_t Span : {50, 0, -500}) {
    const TAnimDurationFit F = FitAnimationDuration(2.0, {0.1, 0.1}, {0.1, 0.1}, true, 1000, Span);
    EXPECT_EQ(F.Time, 100) << Span;
    EXPECT_EQ(F.Other, 100) << Span;
  }
  // Up from a value shown below the minimum gives the minimum, not the minimum plus a step.
  EXPECT_DOUBLE_EQ(StepAnimationDuration(0.05, Field, 0.5, true), 0.1);
  EXPECT_DOUBLE_EQ(StepAnimationDuration(2.8, Field, 0.5, true), 3.0);
}
