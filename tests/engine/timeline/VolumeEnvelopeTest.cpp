// The volume envelope: interpolation, answers independent of earlier questions, the adding rules.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "engine/timeline/VolumeEnvelope.h"

namespace {

// An envelope of these points, appended as they are.
struct TEnvelope : TVolumeMapControl {
  // Passing false to AddPoint leaves the points in the order listed, which the sorting test needs:
  // its times 300, 100, 300, 100 must still be out of order when Sort runs.
  TEnvelope(std::initializer_list<TVolumePoint> Points) {
    for (const TVolumePoint& p : Points) AddPoint(p, false);
  }
};

}  // namespace

TEST(VolumeMapControl, VolumesAlongTheCurve) {
  TVolumeMapControl empty;
  // With no points the volume is 100 at any time, GetPoint(0) answers {0, 100} although there is
  // no such point, and the duration is the largest signed 32-bit value.
  EXPECT_EQ(empty.GetVolume(12345), 100);
  EXPECT_EQ(empty.GetPoint(0), (TVolumePoint{0, 100}));
  EXPECT_EQ(empty.MaxDuration(), 2147483647);

  TEnvelope one{{500, 30}};
  EXPECT_EQ(one.GetVolume(0), 30);
  EXPECT_EQ(one.GetVolume(9000), 30);

  TEnvelope e{{1000, 100}, {3000, 50}};
  // Outside the points the nearest end holds. At 2000, halfway, the line gives 100 + 0.5 * (50 -
  // 100) = 75.
  const std::pair<int64_t, int32_t> table[] = {{500, 100}, {1000, 100}, {2000, 75}, {3000, 50}, {9000, 50}};
  for (const auto& [time, volume] : table) EXPECT_EQ(e.GetVolume(time), volume) << time;

  // Halves round to the even neighbour: 0 -> 5 over 10 ms gives 2.5 at 5 ms.
  TEnvelope half{{0, 0}, {10, 5}};
  EXPECT_EQ(half.GetVolume(5), 2);
  TEnvelope half3{{0, 0}, {10, 7}};
  // 3.5 goes up to 4 while 2.5 above goes down to 2; rounding halves up would give 3 there, and
  // truncating would give 3 here.
  EXPECT_EQ(half3.GetVolume(5), 4);

  // Two points at one time: the earlier one's volume holds there.
  TEnvelope step{{0, 10}, {1000, 20}, {1000, 80}, {2000, 80}};
  EXPECT_EQ(step.GetVolume(1000), 20);
}

TEST(VolumeMapControl, SearchRestartsWhenTimeGoesBack) {
  TEnvelope e{{0, 0}, {1000, 100}, {2000, 0}, {3000, 100}};
  EXPECT_EQ(e.GetVolume(2500), 50);
  // Each question falls in an earlier segment than the last. Staying in the segment from 2000 to
  // 3000 would give -50 at 1500 instead of 50.
  EXPECT_EQ(e.GetVolume(1500), 50);
  EXPECT_EQ(e.GetVolume(500), 50);
  EXPECT_EQ(e.GetVolume(2750), 75);
  e.ResetLastBufferParams();
  EXPECT_EQ(e.GetVolume(250), 25);
}

TEST(VolumeMapControl, AddingDeletingSorting) {
  TEnvelope e{{1000, 100}, {3000, 50}};
  // A negative time is refused with -1 and adds nothing.
  EXPECT_EQ(e.AddPoint({-1, 10}, true), -1);
  EXPECT_EQ(e.Count(), 2);

  // The new point takes the curve's volume at its time, 75, and lands in time order. The result 2
  // is the count before adding, not the point's index, which is 1.
  EXPECT_EQ(e.AddDefPoint(2000), 2);
  ASSERT_EQ(e.Count(), 3);
  EXPECT_EQ(e.GetPoint(0), (TVolumePoint{1000, 100}));
  EXPECT_EQ(e.GetPoint(1), (TVolumePoint{2000, 75}));
  EXPECT_EQ(e.GetPoint(2), (TVolumePoint{3000, 50}));

  TEnvelope f{{1000, 80}, {3000, 50}};
  EXPECT_EQ(f.AddDefPoint(0), 2);
  EXPECT_EQ(f.GetPoint(0), (TVolumePoint{0, 80}));
  EXPECT_EQ(f.AddDefPoint(5000), 3);
  EXPECT_EQ(f.GetPoint(3), (TVolumePoint{5000, 50}));

  TVolumeMapControl g;
  EXPECT_EQ(g.AddDefPoint(400), 0);
  EXPECT_EQ(g.AddDefPoint(900), 1);
  EXPECT_EQ(g.GetPoint(0), (TVolumePoint{400, 100}));
  EXPECT_EQ(g.GetPoint(1), (TVolumePoint{900, 100}));

  // Sorting keeps points of equal time in their order.
  TEnvelope s{{300, 1}, {100, 2}, {300, 3}, {100, 4}};
  s.Sort();
  const TVolumePoint sorted[] = {{100, 2}, {100, 4}, {300, 1}, {300, 3}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.GetPoint(i), sorted[i]) << i;

  EXPECT_FALSE(s.DelPoint(4));
  EXPECT_FALSE(s.DelPoint(-1));
  EXPECT_TRUE(s.DelPoint(0));
  // Deleting index 0 moves the later points down by one.
  EXPECT_EQ(s.GetPoint(0), (TVolumePoint{100, 4}));
  // An index past the end is ignored, so the count below is still 3.
  s.SetPoint(7, {1, 1});
  s.SetPoint(0, {50, 60});
  EXPECT_EQ(s.GetPoint(0), (TVolumePoint{50, 60}));
  EXPECT_EQ(s.Count(), 3);
}

TEST(VolumeMapControl, AssignClearAndEquality) {
  TEnvelope a{{0, 100}, {2000, 40}};
  a.SetMaxDuration(9000);
  TVolumeMapControl b;
  b.Assign(&a);
  EXPECT_TRUE(b.IsEqual(a));
  EXPECT_EQ(b.MaxDuration(), 9000);
  b.SetPoint(1, {2000, 41});
  EXPECT_FALSE(b.IsEqual(a));
  // Assigning null empties the map and restores the default duration, the same state that Clear
  // leaves in a.
  b.Assign(nullptr);
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(b.MaxDuration(), 2147483647);
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.MaxDuration(), 2147483647);
  EXPECT_TRUE(a.IsEqual(b));
}

// Equal generations mean equal points: a copy shares its source's, every change of the points
// takes one no map has had.
TEST(VolumeMapControl, PointsGenerationFollowsEveryChange) {
  TEnvelope a{{0, 100}, {2000, 40}, {1000, 70}};
  TVolumeMapControl b;
  EXPECT_NE(a.PointsGeneration(), b.PointsGeneration());
  b.Assign(&a);
  EXPECT_EQ(b.PointsGeneration(), a.PointsGeneration());
  std::set<uint64_t> Seen{a.PointsGeneration()};
  // The changes run in this order on the same map, so each starts from what the previous left;
  // Clear comes last because DelPoint(1) needs points.
  const std::pair<const char*, std::function<void(TVolumeMapControl&)>> Changes[] = {
      {"AddPoint", [](TVolumeMapControl& m) { m.AddPoint({3000, 10}, false); }},
      {"AddDefPoint", [](TVolumeMapControl& m) { m.AddDefPoint(500); }},
      {"SetPoint", [](TVolumeMapControl& m) { m.SetPoint(0, {0, 90}); }},
      {"Sort", [](TVolumeMapControl& m) { m.Sort(); }},
      {"DelPoint", [](TVolumeMapControl& m) { m.DelPoint(1); }},
      {"Clear", [](TVolumeMapControl& m) { m.Clear(); }},
  };
  for (const auto& [Name, Change] : Changes) {
    SCOPED_TRACE(Name);
    Change(b);
    // Seen keeps all earlier generations, so returning to an old value fails too, not just
    // repeating the latest.
    EXPECT_TRUE(Seen.insert(b.PointsGeneration()).second);
  }
  // Out-of-range requests change nothing.
  const uint64_t Before = b.PointsGeneration();
  b.SetPoint(5, {0, 1});
  b.DelPoint(5);
  EXPECT_EQ(b.PointsGeneration(), Before);
}

// Players read one envelope from their own threads while nobody edits it.
TEST(VolumeMapControl, ConcurrentReadersAgree) {
  TEnvelope e{{0, 0}, {1000, 100}, {2000, 0}};
  std::vector<int32_t> expected;
  for (int64_t t = 0; t < 2000; ++t) {
    // A new envelope for each time means no earlier question can affect the expected volume.
    TEnvelope alone{{0, 0}, {1000, 100}, {2000, 0}};
    expected.push_back(alone.GetVolume(t));
  }
  EXPECT_EQ(expected[250], 25);
  EXPECT_EQ(expected[1750], 25);
  std::atomic<int> wrong{0};
  auto reader = [&](int64_t Offset) {
    for (int64_t t = 0; t < 2000; ++t) {
      // The offset makes the two readers ask about different times at each step; the wrap still
      // takes each through all 2000.
      const int64_t time = (t + Offset) % 2000;
      if (e.GetVolume(time) != expected[size_t(time)]) ++wrong;
    }
  };
  std::thread a(reader, 0), b(reader, 777);
  // Both threads use locals by reference, so they must finish before wrong is read and the test
  // returns.
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(VolumeMapControl, AnswerDoesNotDependOnEarlierQuestions) {
  TEnvelope fresh{{1000, 50}, {1000, 80}, {2000, 0}};
  EXPECT_EQ(fresh.GetVolume(1000), 50);
  EXPECT_EQ(fresh.GetVolume(1500), 40);
  // After 1500 used the segment starting at {1000, 80}, time 1000 must still give the earlier
  // point's 50, not 80.
  EXPECT_EQ(fresh.GetVolume(1000), 50);

  // Against a walk from the first point, over sorted and unsorted points and any query order.
  auto reference = [](const TVolumeMapControl& e, int64_t t) {
    const int32_t n = e.Count();
    if (n == 0) return 100;
    if (n == 1) return e.GetPoint(0).Volume;
    for (int32_t j = 0; j < n; ++j) {
      // The first point not earlier than t ends the segment. Every point before it is earlier than
      // t, even in unsorted lists, so a.Time < t <= b.Time.
      if (t > e.GetPoint(j).Time) continue;
      if (j == 0) return e.GetPoint(0).Volume;
      const TVolumePoint a = e.GetPoint(j - 1), b = e.GetPoint(j);
      if (a.Time == b.Time) return a.Volume;
      return static_cast<int32_t>(std::nearbyint(a.Volume + double(t - a.Time) / double(b.Time - a.Time) * (b.Volume - a.Volume)));
    }
    return t >= e.GetPoint(n - 1).Time ? e.GetPoint(n - 1).Volume : 100;
  };
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    TVolumeMapControl e;
    const int n = static_cast<int>(rng() % 8);
    // Times are multiples of 100 up to 4900, so duplicates occur; every third round leaves the
    // points unsorted.
    for (int i = 0; i < n; ++i) e.AddPoint({int64_t(rng() % 50) * 100, int32_t(rng() % 201)}, round % 3 != 0);
    // Overwriting a point can break the time order even in rounds that added theirs sorted.
    if (round % 5 == 0 && n > 1) e.SetPoint(int32_t(rng() % n), {int64_t(rng() % 50) * 100, 7});
    for (int q = 0; q < 60; ++q) {
      // Times run from -100 to 5099, reaching past both ends of the possible points.
      const int64_t t = int64_t(rng() % 5200) - 100;
      ASSERT_EQ(e.GetVolume(t), reference(e, t)) << "round " << round << " t " << t;
    }
  }
}
