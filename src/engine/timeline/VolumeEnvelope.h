// The volume envelope of a clip, a music or voice piece or a video layer: points of (time in ms,
// volume in percent) between which the volume changes linearly. The lanes draw and edit it; the
// players, the mixer and the render ask it for the volume at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/base/Object.h"

struct TVolumePoint {
  int64_t Time = 0;     // ms in the item's own time base
  int32_t Volume = 100;  // percent, 100 = unchanged
  friend bool operator==(const TVolumePoint&, const TVolumePoint&) = default;
};

class TVolumeMapControl : public TObject {
public:
  TVolumeMapControl() { Clear(); }
  ~TVolumeMapControl() override = default;

  QString ClassName() const override { return QStringLiteral("TVolumeMapControl"); }

  // Removes every point; MaxDuration back to the largest 32-bit value.
  void Clear();
  // Kept for the callers that reset the search: GetVolume keeps no state between calls.
  void ResetLastBufferParams() {}
  // Copies Source's length and points (Source null: only clears).
  void Assign(const TVolumeMapControl* Source);

  // Appends Point (sorting afterwards when SortAfter) and answers the index it was appended at;
  // a negative time is refused with -1.
  int32_t AddPoint(const TVolumePoint& Point, bool SortAfter);
  // Adds a point at Time that leaves the curve as it is.
  int32_t AddDefPoint(int64_t Time);
  // The point at Index; (0, 100) out of range.
  TVolumePoint GetPoint(int32_t Index) const;
  // Replaces the point at Index; out of range does nothing.
  void SetPoint(int32_t Index, const TVolumePoint& Value);
  bool DelPoint(int32_t Index);
  // Orders the points by time; points of equal time keep their order.
  void Sort();
  int32_t Count() const { return static_cast<int32_t>(FPoints.size()); }
  const std::vector<TVolumePoint>& Points() const { return FPoints; }
  // Changes with every change of the points, and no two maps ever share a value unless one holds a
  // copy of the other's unchanged points: equal values mean equal points, without reading them.
  uint64_t PointsGeneration() const { return FGeneration; }

  // The volume in percent at Time, the same whatever was asked before. Readers may run together on
  // several threads; a change of the points needs its owner's coordination with them.
  int32_t GetVolume(int64_t Time) const;
  // Same length, same points in the same order.
  bool IsEqual(const TVolumeMapControl& Other) const;

  int64_t MaxDuration() const { return FMaxDuration; }
  void SetMaxDuration(int64_t Value) { FMaxDuration = Value; }

private:
  // The volume on the segment that ends at point J (J >= 1), rounded half to even.
  int32_t Interpolate(int32_t J, int64_t Time) const;

  std::vector<TVolumePoint> FPoints;
  int64_t FMaxDuration = 2147483647;
  // The points are in time order (binary search); otherwise GetVolume walks them from the first.
  bool FSorted = true;
  // Where the last answer was found: only where the search starts, never what it answers.
  mutable std::atomic<int32_t> FHint{-1};
  void UpdateSorted();
  // Called by every change of FPoints.
  void PointsChanged();

  uint64_t FGeneration = 0;
};
