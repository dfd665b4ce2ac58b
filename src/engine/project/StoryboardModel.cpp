/*
 * Carries out storyboard operations directly on in-memory lists and counts repaints, scrolls and
 * selection events instead of performing them. The selected index is not stored here: FrameIndex
 * works it out from the frame list on each call.
 */
#include "engine/project/StoryboardModel.h"

#include <algorithm>

#include "engine/timeline/TimeLineEditing.h"

TStoryboardModel::TStoryboardModel()
    : FFrames(std::make_unique<TFrameList>()),
      FLayers(std::make_unique<TlayersList>(this)),
      FVideoLayers(std::make_unique<TlayersList>(this)),
      FMusic(std::make_unique<TTrackList>()),
      FRecords(std::make_unique<TTrackList>()) {}

TStoryboardModel::~TStoryboardModel() = default;

int32_t TStoryboardModel::InsertFrame(int32_t Index, std::unique_ptr<TFrame> Frame) {
  // A negative Index is passed on as 0, so -1 means the front, not the end.
  const int32_t Result = FFrames->InsertFrame(std::max(0, Index), std::move(Frame));
  ++RepaintCalls;
  return Result;
}

void TStoryboardModel::DelFrameItem(TFrame* Frame) {
  if (!DelFrameKeepingSelection(*FFrames, Frame)) return;
  ++RepaintCalls;
}

bool TStoryboardModel::Clear() {
  // Taken before the lists are emptied; it looks at frames alone, so a board holding just music
  // returns false.
  const bool Had = FFrames->Count() > 0;
  FFrames->Clear();
  FFrames->SetLastSelectIndex(-1);
  FLayers->Clear();
  FVideoLayers->Clear();
  FMusic->Clear(true, false);
  FRecords->Clear(true, true);
  ++RepaintCalls;
  return Had;
}

int32_t TStoryboardModel::FrameIndex() const {
  return SelectedFrameIndex(*FFrames);
}

void TStoryboardModel::SetFrameIndex(int32_t Value) { SelectFrame(Value, false, false); }

void TStoryboardModel::SelectFrame(int32_t Index, bool CallEvent, bool MoveToFrame) {
  for (int32_t i = 0; i < FFrames->Count(); ++i)
    if (FFrames->GetFrame(i)->Select()) FFrames->GetFrame(i)->SetSelect(false);
  // When GetFrame finds nothing at Index, no frame stays selected and the last-select index is
  // reset too.
  if (TFrame* Frame = FFrames->GetFrame(Index))
    Frame->SetSelect(true);
  else
    FFrames->SetLastSelectIndex(-1);
  if (CallEvent) ++SelectEventCalls;
  if (MoveToFrame) ++ScrollCalls;
  ++RepaintCalls;
}

void TStoryboardModel::SetFrameSize(int32_t Width, int32_t Height) {
  // Both sides stay at least 1: a size of 0 by 90 is kept as 1 by 90.
  FFrameWidth = std::max(1, Width);
  FFrameHeight = std::max(1, Height);
}

void TStoryboardModel::MoveLayers(TlayersList& Layers, int64_t TimeStart, int64_t TimeMove) {
  ::MoveLayers(Layers, TimeStart, TimeMove, nullptr);
}

// Without the :: this method would call itself with the same three arguments, endlessly.
void TStoryboardModel::MoveTracks(TTrackList& Tracks, int64_t TimeStart, int64_t TimeMove) {
  ::MoveTracks(Tracks, TimeStart, TimeMove);
}
