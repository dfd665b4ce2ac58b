#include "engine/overlay/LayerAnimationTimes.h"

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

// The text dialog's animation area for an in item and an out item: which fields are enabled and
// which rows show.
TEST(LayerAnimationTimes, TextDialogPanelsFollowTheChosenItems) {
  using In = TTextInDirection;
  using Out = TTextOutDirection;
  struct Row {
    const char* Name;
    int32_t InItem, OutItem;
    TTextAnimationPanels Want;  // in duration, out list, out duration, in row, in motion, out row, out motion
  };
  const Row Rows[] = {
      {"nothing chosen", 0, 0, {false, true, false, In::None, false, Out::None, false}},
      {"only an exit", 0, 1, {false, true, true, In::None, false, Out::None, true}},
      {"fade in", 1, 0, {true, true, false, In::None, true, Out::None, false}},
      {"running line: no exit, no durations, its direction", 6, 0, {false, false, false, In::RunLineHoriz, false, Out::None, false}},
      {"a stale exit beside a running line: its list off, its rows by its item", 6, 3, {false, false, false, In::RunLineHoriz, false, Out::None, true}},
      {"vertical line", 7, 0, {false, false, false, In::RunLineVert, false, Out::None, false}},
      {"zoom in: motion only", 8, 0, {true, true, false, In::None, true, Out::None, false}},
      {"draw by direction", 9, 0, {true, true, false, In::TypeDraw, true, Out::None, false}},
      {"unwrapping roll", 11, 0, {true, true, false, In::TypeDraw, true, Out::None, false}},
      {"diagonal line: the corner, no motion", 12, 0, {false, false, false, In::StartCorner, false, Out::None, false}},
      {"from a corner: the corner and the motion", 13, 0, {true, true, false, In::StartCorner, true, Out::None, false}},
      {"typewriter: neither row", 14, 0, {true, true, false, In::None, false, Out::None, false}},
      {"zoom out: motion only", 14, 6, {true, true, true, In::None, false, Out::None, true}},
      {"erase by direction", 1, 7, {true, true, true, In::None, true, Out::TypeErase, true}},
      {"folding roll", 1, 9, {true, true, true, In::None, true, Out::TypeErase, true}},
      {"to a corner", 1, 10, {true, true, true, In::None, true, Out::MoveToCorner, true}},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    EXPECT_EQ(TextAnimationPanels(R.InItem, R.OutItem), R.Want);
  }
  for (int32_t Item = 0; Item <= 14; ++Item)
    EXPECT_EQ(TextInAnimationIsRunLine(Item), Item == 6 || Item == 7 || Item == 12) << Item;
}

// The text dialog's durations on a 5-second layer with a 1-second fade out (fields 0.1 .. 5.0):
// a typed entrance makes the exit give way, never below its minimum.
TEST(LayerAnimationTimes, TextDialogDurationsOnAFiveSecondLayer) {
  const TAnimDurationRange Field{0.1, 5.0};
  struct Row {
    double Typed;
    int64_t In, Out;
  } const Rows[] = {{4.5, 4500, 500}, {20, 4900, 100}, {2.0, 2000, 1000}, {0.0, 100, 1000}};
  for (const Row& R : Rows) {
    const TAnimDurationFit F = FitAnimationDuration(R.Typed, Field, Field, true, 1000, 5000);
    EXPECT_EQ(F.Time, R.In) << R.Typed;
    EXPECT_EQ(F.Other, R.Out) << R.Typed;
  }
}
