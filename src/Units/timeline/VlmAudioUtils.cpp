#include "Units/timeline/VlmAudioUtils.h"

#include "platform/base/MathUtils.h"

void TVolumeMapControl::Clear() {
  FPoints.clear();
  FMaxDuration = 2147483647;
  ResetLastBufferParams();
}

void TVolumeMapControl::Assign(const TVolumeMapControl* Source) {
  Clear();
  if (!Source) return;
  FMaxDuration = Source->FMaxDuration;
  FPoints = Source->FPoints;
}

int32_t TVolumeMapControl::AddPoint(const TVolumePoint& Point, bool SortAfter) {
  if (Point.Time < 0) return -1;
  const int32_t index = Count();
  FPoints.push_back(Point);
  if (SortAfter) Sort();
  return index;
}

int32_t TVolumeMapControl::Interpolate(int32_t J, int64_t Time) const {
  const TVolumePoint& a = FPoints[size_t(J - 1)];
  const TVolumePoint& b = FPoints[size_t(J)];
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
  return AddPoint({Time, Interpolate(j, Time)}, true);
}

TVolumePoint TVolumeMapControl::GetPoint(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return TVolumePoint{};
  return FPoints[size_t(Index)];
}

void TVolumeMapControl::SetPoint(int32_t Index, const TVolumePoint& Value) {
  if (Index < 0 || Index >= Count()) return;
  FPoints[size_t(Index)] = Value;
}

bool TVolumeMapControl::DelPoint(int32_t Index) {
  if (Index < 0 || Index >= Count()) return false;
  FPoints.erase(FPoints.begin() + Index);
  return true;
}

void TVolumeMapControl::Sort() {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t i = 1; i < FPoints.size(); ++i)
      if (FPoints[i - 1].Time > FPoints[i].Time) {
        std::swap(FPoints[i - 1], FPoints[i]);
        swapped = true;
      }
  }
}

int32_t TVolumeMapControl::GetVolume(int64_t Time) const {
  const int32_t n = Count();
  if (n == 0) return 100;
  if (n == 1) return FPoints.front().Volume;
  const int32_t hint = FLastPoint.load(std::memory_order_relaxed);
  int32_t start = hint >= 0 ? hint : 0;
  if (hint > 0 && hint < n && Time < FPoints[size_t(hint - 1)].Time) start = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t j = start; j < n; ++j) {
      if (Time > FPoints[size_t(j)].Time) continue;
      FLastPoint.store(j, std::memory_order_relaxed);
      if (j == 0) return FPoints.front().Volume;
      if (FPoints[size_t(j)].Time == FPoints[size_t(j - 1)].Time) return FPoints[size_t(j - 1)].Volume;
      return Interpolate(j, Time);
    }
    if (Time >= FPoints.back().Time) return FPoints.back().Volume;
    if (start == 0) break;
    start = 0;
  }
  return 100;
}

bool TVolumeMapControl::IsEqual(const TVolumeMapControl& Other) const {
  return FMaxDuration == Other.FMaxDuration && FPoints == Other.FPoints;
}
