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
