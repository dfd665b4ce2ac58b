// The cutting tool's fragment arithmetic on the three frame grids a source has most often (25, 29.97
// and 23.976 frames a second): adding and deleting fragments, the markers set at the player, typed
// into the time fields and nudged by one frame, the seek of a dragged marker, the player's rounding,
// the frame duration and the rows' texts.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "foundation/Utils.h"

namespace {

constexpr std::array<int64_t, 3> kGrids{40000, 33366, 41708};

// A 6 s source: the bar from 0 to 6000 ms.
TCutMarkerRules Rules(int64_t fd) {
  TCutMarkerRules R;
  R.Grid.fd = fd;
  R.StartTime = 0;
  R.EndTime = 6000;
  R.FileDuration = 6000000;
  return R;
}

using TPair = std::pair<int64_t, int64_t>;

// One case of a rule: the markers before, the time given (typed or the player's), the markers after
// on each grid.
struct TRuleCase {
  const char* What;
  TPair From;
  int64_t Time;
  std::array<TPair, 3> Want;
};

void Check(const std::vector<TRuleCase>& Cases, int32_t (TCutMarkerRules::*Rule)(TCutMarkers&, int64_t) const) {
  for (const TRuleCase& C : Cases)
    for (size_t g = 0; g < kGrids.size(); ++g) {
      SCOPED_TRACE(std::string(C.What) + " at " + std::to_string(kGrids[g]));
      TCutMarkers M{C.From.first, C.From.second};
      (Rules(kGrids[g]).*Rule)(M, C.Time);
      EXPECT_EQ(TPair(M.Begin, M.End), C.Want[g]);
    }
}

void CheckNudge(const std::vector<TRuleCase>& Cases, int32_t (TCutMarkerRules::*Rule)(TCutMarkers&) const) {
  for (const TRuleCase& C : Cases)
    for (size_t g = 0; g < kGrids.size(); ++g) {
      SCOPED_TRACE(std::string(C.What) + " at " + std::to_string(kGrids[g]));
      TCutMarkers M{C.From.first, C.From.second};
      (Rules(kGrids[g]).*Rule)(M);
      EXPECT_EQ(TPair(M.Begin, M.End), C.Want[g]);
    }
}

std::vector<TCutRec> Cuts(std::initializer_list<TPair> Ranges) {
  std::vector<TCutRec> V;
  for (const TPair& R : Ranges) V.push_back(TCutRec{R.first, R.second, QImage()});
  return V;
}

}  // namespace

TEST(CuttingFragments, FrameGrid) {
  const TCutFrameGrid G40{40000}, G29{33366}, G23{41708};
  EXPECT_EQ(G40.fdm(), 40);
  EXPECT_EQ(G40.fdu(), 40);
  EXPECT_EQ(G29.fdm(), 33);
  EXPECT_EQ(G29.fdu(), 34);
  EXPECT_EQ(G23.fdu(), 42);
  // The start of the frame holding the time, in whole milliseconds.
  EXPECT_EQ(G40.Snap(1039), 1000);
  EXPECT_EQ(G29.Snap(1000), 967);   // frame 30 starts at 1000.98 ms
  EXPECT_EQ(G29.Snap(1001), 1000);
  EXPECT_EQ(G23.Snap(1000), 959);
  // Snap plus a frame when the frame's start lies a whole frame below.
  EXPECT_EQ(G29.SnapPlus(1000), 1000);
  EXPECT_EQ(G29.SnapPlus(999), 967);
}

TEST(CuttingFragments, AddingFillsGapsAndAppends) {
  struct TCase {
    const char* What;
    std::vector<TCutRec> Cuts;
    int32_t Selected;
    std::array<TCutAddPlan, 3> Want;  // index, begin, end, insert on each grid
  };
  const std::vector<TCase> Cases = {
      {"the first covers the source", {}, -1, {{{0, 0, 6000, false}, {0, 0, 6000, false}, {0, 0, 6000, false}}}},
      {"after the last row", Cuts({{0, 2000}}), 0,
       {{{1, 2000, 6000, false}, {1, 2000, 6000, false}, {1, 2000, 6000, false}}}},
      {"no row selected appends", Cuts({{0, 1000}, {3000, 4000}}), -1,
       {{{2, 4000, 6000, false}, {2, 4000, 6000, false}, {2, 4000, 6000, false}}}},
      {"a gap fills exactly", Cuts({{0, 1000}, {3000, 4000}}), 0,
       {{{1, 1000, 3000, true}, {1, 1000, 3000, true}, {1, 1000, 3000, true}}}},
      // Two frames are 80, 66 and 83 ms: a 70 ms gap is a gap only at 29.97 frames a second.
      {"a gap of 70 ms", Cuts({{0, 1000}, {1070, 4000}}), 0,
       {{{2, 4000, 6000, false}, {1, 1000, 1070, true}, {2, 4000, 6000, false}}}},
      {"a begin at the source's end takes the one before", Cuts({{500, 6000}}), 0,
       {{{1, 500, 6000, false}, {1, 500, 6000, false}, {1, 500, 6000, false}}}},
  };
  for (const TCase& C : Cases)
    for (size_t g = 0; g < kGrids.size(); ++g) {
      SCOPED_TRACE(std::string(C.What) + " at " + std::to_string(kGrids[g]));
      const TCutAddPlan P = PlanAddFragment(C.Cuts, C.Selected, kGrids[g], 6000000);
      EXPECT_EQ(P.Index, C.Want[g].Index);
      EXPECT_EQ(P.Begin, C.Want[g].Begin);
      EXPECT_EQ(P.End, C.Want[g].End);
      EXPECT_EQ(P.Insert, C.Want[g].Insert);
    }
}

TEST(CuttingFragments, Deleting) {
  struct TCase {
    std::vector<TCutRec> Cuts;
    int32_t Selected;
    int32_t Select;  // the row selected after, -1 nothing deleted
    std::vector<TPair> Left;
  };
  const std::vector<TCase> Cases = {
      {Cuts({{0, 1}, {2, 3}, {4, 5}}), 1, 1, {{0, 1}, {4, 5}}},
      {Cuts({{0, 1}, {2, 3}, {4, 5}}), 2, 1, {{0, 1}, {2, 3}}},  // the last: the new last is selected
      {Cuts({{0, 1}}), 0, -1, {{0, 1}}},                          // one fragment always stays
      {Cuts({{0, 1}, {2, 3}}), -1, -1, {{0, 1}, {2, 3}}},
  };
  for (TCase C : Cases) {
    EXPECT_EQ(DeleteFragmentAt(C.Cuts, C.Selected), C.Select);
    std::vector<TPair> Left;
    for (const TCutRec& R : C.Cuts) Left.emplace_back(R.CutBegin, R.CutEnd);
    EXPECT_EQ(Left, C.Left);
  }
}

TEST(CuttingFragments, MarkersSetAtThePlayer) {
  Check({{"begin inside", {1000, 4000}, 2500, {{{2480, 4000}, {2469, 4000}, {2460, 4000}}}},
         {"begin past the end pushes the end a second on", {1000, 4000}, 4500,
          {{{4480, 5480}, {4471, 5472}, {4462, 5463}}}},
         {"begin past the end near the source's end", {1000, 4000}, 5500, {{{5480, 6000}, {5472, 6000}, {5463, 6000}}}},
         {"begin on a whole-millisecond frame start", {3000, 4000}, 800, {{{800, 4000}, {800, 4000}, {792, 4000}}}}},
        &TCutMarkerRules::SetBeginAtPlayer);
  Check({{"end inside", {1000, 4000}, 2500, {{{1000, 2480}, {1000, 2469}, {1000, 2460}}}},
         {"end before the begin pulls the begin a second back", {3000, 4000}, 2000,
          {{{1000, 2000}, {967, 1968}, {959, 1960}}}},
         {"end before the begin near the start", {3000, 4000}, 800, {{{0, 800}, {0, 800}, {0, 792}}}}},
        &TCutMarkerRules::SetEndAtPlayer);
}

TEST(CuttingFragments, TypedTimesCommit) {
  Check({{"before the end", {1000, 4000}, 2500, {{{2480, 4000}, {2469, 4000}, {2460, 4000}}}},
         {"past the end pushes it a frame on", {1000, 4000}, 4500, {{{4480, 4520}, {4471, 4504}, {4462, 4504}}}},
         {"past the end within a second of the source's end", {1000, 4000}, 5500,
          {{{5480, 6000}, {5472, 6000}, {5463, 6000}}}},
         // The begin goes to the start of the frame holding EndTime - fdm - 1.
         {"at or past the source's end", {1000, 4000}, 7000, {{{5920, 6000}, {5939, 6000}, {5922, 6000}}}}},
        &TCutMarkerRules::CommitBegin);
  Check({{"after the begin", {1000, 4000}, 3000, {{{1000, 3000}, {1000, 2969}, {1000, 2961}}}},
         {"within a frame of the begin pushes it a frame back", {1000, 4000}, 1010,
          {{{960, 1000}, {967, 1000}, {959, 1000}}}},
         {"within a frame of a begin near the start", {200, 4000}, 220, {{{0, 200}, {0, 200}, {0, 208}}}},
         {"in the first frame: one frame long", {200, 4000}, 10, {{{0, 40}, {0, 33}, {0, 41}}}},
         {"past the source's end", {1000, 4000}, 6500, {{{1000, 6000}, {1000, 6000}, {1000, 6000}}}}},
        &TCutMarkerRules::CommitEnd);
}

TEST(CuttingFragments, OneFrameNudges) {
  CheckNudge({{"begin earlier", {1000, 4000}, 0, {{{960, 4000}, {934, 4000}, {917, 4000}}}},
              {"begin earlier at the start stays", {0, 4000}, 0, {{{0, 4000}, {0, 4000}, {0, 4000}}}},
              {"begin earlier near the start", {20, 60}, 0, {{{0, 60}, {0, 60}, {0, 60}}}}},
             &TCutMarkerRules::BeginEarlier);
  CheckNudge({{"begin later", {1000, 4000}, 0, {{{1040, 4000}, {1034, 4000}, {1042, 4000}}}},
              {"begin later onto the end pushes it", {3960, 4000}, 0, {{{4000, 4040}, {3970, 4000}, {3961, 4003}}}},
              {"begin later onto the source's end", {5950, 6000}, 0, {{{5960, 6000}, {5972, 6000}, {5964, 6000}}}}},
             &TCutMarkerRules::BeginLater);
  CheckNudge({{"end earlier", {1000, 4000}, 0, {{{1000, 3960}, {1000, 3937}, {1000, 3920}}}},
              {"end earlier from the source's end", {1000, 6000}, 0, {{{1000, 5960}, {1000, 5966}, {1000, 5958}}}},
              {"end earlier onto the begin pushes it", {3960, 4000}, 0, {{{3920, 3960}, {3960, 3993}, {3878, 3920}}}}},
             &TCutMarkerRules::EndEarlier);
  CheckNudge({{"end later", {1000, 4000}, 0, {{{1000, 4040}, {1000, 4003}, {1000, 4003}}}},
              {"end later at the source's end stays", {1000, 6000}, 0, {{{1000, 6000}, {1000, 6000}, {1000, 6000}}}}},
             &TCutMarkerRules::EndLater);
}

TEST(CuttingFragments, DraggedMarkersSeekAndPositionsRound) {
  // A marker dragged to 1000 ms shows the frame that starts at or before it in whole milliseconds.
  EXPECT_EQ(Rules(40000).DragSeekTarget(1000), 1000000);
  EXPECT_EQ(Rules(40000).DragSeekTarget(1039), 1000000);
  EXPECT_EQ(Rules(33366).DragSeekTarget(1000), 1000980);  // frame 30 starts at 1000.98 ms: it is shown
  EXPECT_EQ(Rules(33366).DragSeekTarget(999), 967614);
  // The player's position goes to the nearest frame, never past the bar's end.
  EXPECT_EQ(Rules(40000).RoundPosition(1020000), 1000000);
  EXPECT_EQ(Rules(40000).RoundPosition(1020001), 1040000);
  EXPECT_EQ(Rules(33366).RoundPosition(1000000), 1000980);
  EXPECT_EQ(Rules(40000).RoundPosition(7000000), 6000000);
}

TEST(CuttingFragments, FrameDuration) {
  struct TCase {
    double Seconds;
    bool Interlaced;
    AVRational Rate;
    int32_t Want;
  };
  const TCase Cases[] = {
      {0.04, false, {25, 1}, 40000},
      {1001.0 / 30000, false, {30000, 1001}, 33366},
      {0, false, {24000, 1001}, 41708},            // no duration: the rate's
      {0.04, true, {30000, 1001}, 33366},          // interlaced: the rate's
      {0, false, {0, 1}, 40000},                   // no rate
      {0, false, {25, 0}, 40000},
      {std::numeric_limits<double>::quiet_NaN(), false, {0, 0}, 40000},
      {std::numeric_limits<double>::infinity(), false, {0, 0}, 40000},
  };
  for (const TCase& C : Cases) EXPECT_EQ(CutFrameDuration(C.Seconds, C.Interlaced, C.Rate), C.Want) << C.Seconds;
}

TEST(CuttingFragments, RowTexts) {
  EXPECT_EQ(CutRowTimesText(61000, 3723500), QStringLiteral("00:01:01 - 01:02:03"));
  EXPECT_EQ(CutRowLengthText(999), QStringLiteral("(999 мс)"));
  EXPECT_EQ(CutRowLengthText(0), QStringLiteral("(0 мс)"));
  EXPECT_EQ(CutRowLengthText(1005), QStringLiteral("(1 сек.5 мс)"));
  EXPECT_EQ(CutRowLengthText(59999), QStringLiteral("(59 сек.999 мс)"));
  EXPECT_EQ(CutRowLengthText(60000), QLatin1Char('(') + MicrosecondsToDurationText(60000000) + QLatin1Char(')'));
  EXPECT_EQ(CutRowLengthText(3725000), QLatin1Char('(') + MicrosecondsToDurationText(3725000000) + QLatin1Char(')'));
  EXPECT_EQ(CutTimeText(3723045), QStringLiteral("01:02:03.045"));
  EXPECT_EQ(CutTimeText(-5), QStringLiteral("00:00:00.000"));
}
