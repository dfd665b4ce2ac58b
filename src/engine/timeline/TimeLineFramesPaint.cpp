/*
 * Keeps an owned list of frame data together with the clip settings it belongs to, so that a
 * caller can tell whether the stored frames still fit a given clip. The list takes ownership
 * through unique_ptr and hands out plain pointers, which die with their item on Put, Delete or
 * Clear. Index access goes through one range check that throws EListError.
 */
#include "engine/timeline/TimeLineFramesPaint.h"

#include "engine/timeline/TimeLineClasses.h"
#include "platform/base/Exceptions.h"
#include "platform/raster/Bitmap32.h"

TFrameData::TFrameData() = default;
TFrameData::~TFrameData() = default;

void TFrameDataList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("Индекс списка вне границ (%1)").arg(Index));
}

int32_t TFrameDataList::Add(std::unique_ptr<TFrameData> Item) {
  FItems.push_back(std::move(Item));
  return Count() - 1;
}

void TFrameDataList::Insert(int32_t Index, std::unique_ptr<TFrameData> Item) {
  // An index equal to Count() is let through and appends: with 3 items, 0 to 3 are accepted and 4
  // throws.
  if (Index != Count()) CheckIndex(Index);
  FItems.insert(FItems.begin() + Index, std::move(Item));
}

TFrameData* TFrameDataList::First() const { return Get(0); }
// On an empty list this asks for index -1 and First for 0, so both throw instead of returning
// null.
TFrameData* TFrameDataList::Last() const { return Get(Count() - 1); }

TFrameData* TFrameDataList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].get();
}

void TFrameDataList::Put(int32_t Index, std::unique_ptr<TFrameData> Item) {
  CheckIndex(Index);
  FItems[static_cast<size_t>(Index)] = std::move(Item);
}

void TFrameDataList::Delete(int32_t Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

TFramesPaintData::TFramesPaintData(TFrame* OwnerPtr)
    : FramesData(std::make_unique<TFrameDataList>()), FOwner(OwnerPtr) {
  // The list is already created by the initializer, so Clear only empties it and sets the starting
  // values.
  Clear();
}

TFramesPaintData::~TFramesPaintData() = default;

void TFramesPaintData::Clear() {
  CutLeft = CutRight = TimeBgn = TimeEnd = 0;
  FrameRate = AVRational{25, -1};
  if (FramesData) FramesData->Clear();
  FileName.clear();
  EndTimeIsEndDecode = false;
  IsErrorOpen = false;
}

bool TFramesPaintData::IsEmpty() const { return FileName.isEmpty() || !FramesData || FramesData->Count() == 0; }

bool TFramesPaintData::EqualsFrame(const TFrame* Frame, int64_t ATimeBgn, int64_t ATimeEnd, double AScale,
                                   int32_t AAngle) const {
  // A null frame counts as equal, whatever the other arguments are.
  if (!Frame) return true;
  if (Frame->CutLeft() != CutLeft || Frame->CutRight() != CutRight) return false;
  // File names are compared without regard to case.
  if (Frame->FileName.toLower() != FileName.toLower()) return false;
  // The scale must match exactly, with no tolerance for rounding.
  return AScale == FScale && AAngle == Angle && ATimeBgn == TimeBgn && ATimeEnd == TimeEnd;
}
