/*
 * Holds a volume curve as a list of points and finds the volume at a time by linear interpolation
 * between two neighbours. Edits of the points give the map a new generation number and keep
 * FSorted usable, and GetVolume reads that flag to choose between a hinted binary search and a
 * plain walk. An empty map answers 100, and in an ordered map times outside the points take the
 * volume of the nearer end.
 */
#include "engine/timeline/VolumeEnvelope.h"

#include <algorithm>
#include <atomic>

#include "platform/base/MathUtils.h"

void TVolumeMapControl::UpdateSorted() {
  FSorted = std::is_sorted(FPoints.begin(), FPoints.end(),
                           [](const TVolumePoint& A, const TVolumePoint& B) { return A.Time < B.Time; });
}

void TVolumeMapControl::PointsChanged() {
  // One counter serves all maps, so two separate edits never yield the same number. Only
  // uniqueness matters, not ordering with other memory, hence the relaxed increment; the first
  // value handed out is 1.
  static std::atomic<uint64_t> Generations{0};
  FGeneration = Generations.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TVolumeMapControl::Clear() {
  PointsChanged();
  FPoints.clear();
  FMaxDuration = 2147483647;
  FSorted = true;
}

void TVolumeMapControl::Assign(const TVolumeMapControl* Source) {
  Clear();
  if (!Source) return;
  FMaxDuration = Source->FMaxDuration;
  FPoints = Source->FPoints;
  FSorted = Source->FSorted;
  // Taken last, because Clear above has already given this map a fresh number; equal points then
  // carry equal generations.
  FGeneration = Source->FGeneration;
}

int32_t TVolumeMapControl::AddPoint(const TVolumePoint& Point, bool SortAfter) {
  if (Point.Time < 0) return -1;
  const int32_t index = Count();
  FPoints.push_back(Point);
  PointsChanged();
  if (SortAfter)
    Sort();
  else
    FSorted = FSorted && (index == 0 || FPoints[size_t(index - 1)].Time <= Point.Time);
  return index;
}

int32_t TVolumeMapControl::Interpolate(int32_t J, int64_t Time) const {
  const TVolumePoint& a = FPoints[size_t(J - 1)];
  const TVolumePoint& b = FPoints[size_t(J)];
  // With points (0, 100) and (1000, 50), time 250 gives 87.5 and answers 88, while 750 gives 62.5
  // and answers 62. The two times must differ, or this divides by zero.
  const double v = double(a.Volume) +
                   double(Time - a.Time) / double(b.Time - a.Time) * double(b.Volume - a.Volume);
  return static_cast<int32_t>(Round(v));
}

int32_t TVolumeMapControl::AddDefPoint(int64_t Time) {
  const int32_t n = Count();
  if (n == 0) return AddPoint({Time, 100}, false);
  if (Time <= FPoints.front().Time) return AddPoint({Time, FPoints.front().Volume}, true);
  if (Time >= FPoints.back().Time) return AddPoint({Time, FPoints.back().Volume}, true);
  int32_t j = 1;
  while (j < n && Time > FPoints[size_t(j)].Time) ++j;
  // The tests above leave a time strictly between the first and last point, so j stops inside the
  // list and point j - 1 lies strictly before Time.
  return AddPoint({Time, Interpolate(j, Time)}, true);
}

TVolumePoint TVolumeMapControl::GetPoint(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return TVolumePoint{};
  return FPoints[size_t(Index)];
}

void TVolumeMapControl::SetPoint(int32_t Index, const TVolumePoint& Value) {
  if (Index < 0 || Index >= Count()) return;
  FPoints[size_t(Index)] = Value;
  PointsChanged();
  // A replaced time can break the order or restore it, so the whole list is checked again.
  UpdateSorted();
}

bool TVolumeMapControl::DelPoint(int32_t Index) {
  if (Index < 0 || Index >= Count()) return false;
  FPoints.erase(FPoints.begin() + Index);
  // Removing a point cannot disturb an existing order, so FSorted may stay as it is.
  PointsChanged();
  return true;
}

void TVolumeMapControl::Sort() {
  std::stable_sort(FPoints.begin(), FPoints.end(),
                   [](const TVolumePoint& A, const TVolumePoint& B) { return A.Time < B.Time; });
  PointsChanged();
  FSorted = true;
}

int32_t TVolumeMapControl::GetVolume(int64_t Time) const {
  const int32_t n = Count();
  if (n == 0) return 100;
  if (n == 1) return FPoints.front().Volume;
  // The first point at or after Time, searched from the first point.
  int32_t j;
  if (FSorted) {
    // In time order the answer is the lower bound, which is unique: the segment of the previous
    // question is tried first (a run of rising times stays on it), then a binary search.
    const int32_t h = FHint.load(std::memory_order_relaxed);
    // The hint may be stale after an edit, so it is checked against the current count and times
    // before use. With points at 0, 1000 and 2000 and hint 1, time 900 stays on segment 1, and
    // 1500 moves on to segment 2 by the next test.
    if (h >= 1 && h < n && FPoints[size_t(h - 1)].Time < Time && Time <= FPoints[size_t(h)].Time) {
      j = h;
    } else if (h >= 0 && h + 1 < n && FPoints[size_t(h)].Time < Time && Time <= FPoints[size_t(h + 1)].Time) {
      j = h + 1;
    } else {
      j = static_cast<int32_t>(std::lower_bound(FPoints.begin(), FPoints.end(), Time,
                                                [](const TVolumePoint& P, int64_t T) { return P.Time < T; }) -
                               FPoints.begin());
    }
    if (j != h) FHint.store(j, std::memory_order_relaxed);
  } else {
    j = 0;
    while (j < n && Time > FPoints[size_t(j)].Time) ++j;
  }
  if (j < n) {
    if (j == 0) return FPoints.front().Volume;
    if (FPoints[size_t(j)].Time == FPoints[size_t(j - 1)].Time) return FPoints[size_t(j - 1)].Volume;
    return Interpolate(j, Time);
  }
  if (Time >= FPoints.back().Time) return FPoints.back().Volume;
  return 100;
}

bool TVolumeMapControl::IsEqual(const TVolumeMapControl& Other) const {
  return FMaxDuration == Other.FMaxDuration && FPoints == Other.FPoints;
}
