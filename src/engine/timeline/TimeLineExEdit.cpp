// The timeline control's clip edits and selection: adding, inserting, removing, reordering and
// selecting clips, the selection counts and the index properties. The list-level work is the
// timeline model's; the control adds the selected-index rules, the scroll bars and the repaint.
#include <algorithm>

#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"

// ---- Clips ----

TFrame* TTimeLineEx::AddEmptyFrame() { return FFrameList->GetFrame(FFrameList->AddEmptyFrame()); }

// Takes ownership of the clip and returns the index the list gave it. A null clip gives -1 and
// leaves the list, the scroll bar and the picture as they were.
int32_t TTimeLineEx::AddFrame(std::unique_ptr<TFrame> Frame) {
  if (!Frame) return -1;
  // The parent has to be set before the call below: std::move hands the clip over, and Frame is
  // null afterwards.
  Frame->Parent = FFrameList.get();
  const int32_t Result = FFrameList->AddFrame(std::move(Frame));
  InvalidateComponent(true);
  UpdateHorizScrollBar();
  return Result;
}

// The index is clamped to 0..Count, with Count itself allowed, which means "after the last clip".
// With three clips, -2 inserts at 0 and 9 inserts at 3.
TFrame* TTimeLineEx::InsertEmptyFrame(int32_t Index) {
  return FFrameList->GetFrame(FFrameList->InsertEmptyFrame(std::clamp(Index, 0, FFrameList->Count())));
}

// Turns the index into a clip and leaves the removal to DelFrameItem; false means there was no
// clip at Index.
bool TTimeLineEx::DelFrame(int32_t Index) {
  TFrame* Frame = FFrameList->GetFrame(Index);
  if (!Frame) return false;
  DelFrameItem(Frame);
  return true;
}

// Removes the selected clips and tells whether there were any. The editor is closed first, because
// it remembers its clip by index and the indexes are about to shift.
bool TTimeLineEx::ClearSelection() {
  CloseEditor();
  FFrameList->SetLastSelectIndex(-1);
  bool Removed = false;
  // Runs from the end because a removal shifts the later clips down. With clips 1 and 2 selected,
  // 2 goes first and 1 is still at its place; counting up, the clip that slides into the gap would
  // be skipped.
  for (int32_t i = FFrameList->Count() - 1; i >= 0; --i)
    if (FFrameList->GetFrame(i)->Select()) {
      FFrameList->DelFrame(i);
      Removed = true;
    }
  InvalidateComponent(false);
  UpdateVertScrollBar();
  UpdateHorizScrollBar();
  return Removed;
}

// The host hears of the move before the list is touched, so it still sees the old order. It is
// told even when the list then returns false.
bool TTimeLineEx::MoveFrame(int32_t OldIndex, int32_t NewIndex, bool UpdateComponent) {
  if (OnBeforeMoveFrame) OnBeforeMoveFrame(this, OldIndex, NewIndex);
  const bool Result = FFrameList->MoveFrame(OldIndex, NewIndex);
  // A caller that makes several moves in a row can pass false and do one repaint and one scroll
  // bar update at the end.
  if (UpdateComponent) {
    InvalidateComponent(false);
    UpdateHorizScrollBar();
  }
  return Result;
}

// The leading :: reaches the model's free function; without it the name would find this method.
// Nothing is repainted here, unlike in MoveFrame.
bool TTimeLineEx::MoveSelection(int32_t OldIndex, int32_t NewIndex) {
  return ::MoveSelection(*FFrameList, OldIndex, NewIndex, BeforeMoveFrameHandler());
}

// Wraps the host's event for the model, which knows nothing of the control. Without a host handler
// the result is empty, so the model must test it before calling. The lambda holds this and must
// not outlive the control.
TBeforeMoveFrameEvent TTimeLineEx::BeforeMoveFrameHandler() {
  if (!OnBeforeMoveFrame) return {};
  return [this](int32_t OldIndex, int32_t NewIndex) {
    // Tested again on each call, since the host may clear its handler while a series of moves is
    // running.
    if (OnBeforeMoveFrame) OnBeforeMoveFrame(this, OldIndex, NewIndex);
  };
}

// Same scheme as BeforeMoveFrameHandler: empty without a host handler, and tested again at the
// time of the call.
TBeforeDelLayerEvent TTimeLineEx::BeforeDelLayerHandler() {
  if (!OnBeforeDelLayer) return {};
  return [this](TLayerTrack* Layer) {
    if (OnBeforeDelLayer) OnBeforeDelLayer(this, Layer);
  };
}

void TTimeLineEx::DelLayersToFrame(TTimeLineLayerLayers* LayerLayers, int32_t Index) {
  if (const TFrame* Frame = FFrameList->GetFrame(Index)) DelLayersToFrameItem(LayerLayers, Frame);
}

// A null lane, a lane without a layer list or a null clip makes this a no-op. The other lane
// methods below guard their lane in the same way, so callers may pass a lane that is not there.
void TTimeLineEx::DelLayersToFrameItem(TTimeLineLayerLayers* LayerLayers, const TFrame* Frame) {
  if (!LayerLayers || !LayerLayers->Layers || !Frame) return;
  ::DelLayersToFrameItem(*LayerLayers->Layers, *FFrameList, Frame, BeforeDelLayerHandler());
}

void TTimeLineEx::DelLayersToTimeInterval(TTimeLineLayerLayers* LayerLayers, int64_t TimeStart, int64_t TimeEnd,
                                          bool FlagMove, int64_t TimeTransition) {
  if (!LayerLayers || !LayerLayers->Layers) return;
  ::DelLayersToTimeInterval(*LayerLayers->Layers, TimeStart, TimeEnd, FlagMove, TimeTransition,
                            BeforeDelLayerHandler());
}

// The layers arrive in List as owning pointers, so the caller holds them until it gives them to
// BackMoveLayers or drops them.
void TTimeLineEx::ExtractLayersToInterval(TTimeLineLayerLayers* LayerLayers,
                                          std::vector<std::unique_ptr<TLayerTrack>>* List, int64_t TimeStart,
                                          int64_t TimeEnd) {
  if (!LayerLayers || !LayerLayers->Layers || !List) return;
  ::ExtractLayersToInterval(*LayerLayers->Layers, List, TimeStart, TimeEnd);
}

void TTimeLineEx::BackMoveLayers(TTimeLineLayerLayers* LayerLayers, std::vector<std::unique_ptr<TLayerTrack>>&& List,
                                 bool& ChangeMaxLevel) {
  // Set before the guard, so the caller reads a definite value even when there is no lane. On that
  // early return List has not been moved from, and its layers stay with the caller.
  ChangeMaxLevel = false;
  if (!LayerLayers || !LayerLayers->Layers) return;
  ::BackMoveLayers(*LayerLayers->Layers, std::move(List), ChangeMaxLevel,
                   [LayerLayers](int32_t StartLevel) { LayerLayers->LayersIncLevel(StartLevel, false, -1); });
}

// The layer list cannot make room for a new level in the lane by itself, so it gets a callback to
// the lane's LayersIncLevel with the level to start from. BackMoveLayers passes the same callback.
void TTimeLineEx::MoveLayers(TTimeLineLayerLayers* LayerLayers, int64_t TimeStart, int64_t TimeMove) {
  if (!LayerLayers || !LayerLayers->Layers) return;
  ::MoveLayers(*LayerLayers->Layers, TimeStart, TimeMove,
               [LayerLayers](int32_t StartLevel) { LayerLayers->LayersIncLevel(StartLevel, false, -1); });
}

void TTimeLineEx::MoveLayersInInterval(TTimeLineLayerLayers* LayerLayers, int64_t TimeStart, int64_t TimeEnd,
                                       int64_t TimeMove) {
  if (!LayerLayers || !LayerLayers->Layers) return;
  ::MoveLayersInInterval(*LayerLayers->Layers, TimeStart, TimeEnd, TimeMove);
}

void TTimeLineEx::MoveLayersForSpeed(TTimeLineLayerLayers* LayerLayers, int64_t TimeStart, int64_t TimeEnd,
                                     double SpeedOld, double SpeedNew) {
  if (!LayerLayers || !LayerLayers->Layers) return;
  ::MoveLayersForSpeed(*LayerLayers->Layers, TimeStart, TimeEnd, SpeedOld, SpeedNew);
}

void TTimeLineEx::MoveTracks(TTimeLineLayerTracks* LayerTracks, int64_t TimeStart, int64_t TimeMove) {
  if (!LayerTracks || !LayerTracks->Tracks) return;
  ::MoveTracks(*LayerTracks->Tracks, TimeStart, TimeMove);
}

void TTimeLineEx::DelTracksToTimeInterval(TTimeLineLayerTracks* LayerTracks, int64_t TimeStart, int64_t TimeEnd,
                                          bool FlagMove) {
  if (!LayerTracks || !LayerTracks->Tracks) return;
  ::DelTracksToTimeInterval(*LayerTracks->Tracks, TimeStart, TimeEnd, FlagMove);
}

double TTimeLineEx::GetPreviusDuration(const TFrame* Frame) const { return ::GetPreviusDuration(*FFrameList, Frame); }

// ---- Selection ----

bool TTimeLineEx::SelectAll() {
  // Only the clips' own flags are set; the list's last selected index stays where it was.
  for (int32_t i = 0; i < FFrameList->Count(); ++i) FFrameList->GetFrame(i)->SetSelect(true);
  InvalidateComponent(false);
  return FFrameList->Count() > 0;
}

// Returns the number of selected clips, not just yes or no; 0 means none.
int32_t TTimeLineEx::IsSelect() const {
  int32_t n = 0;
  for (int32_t i = 0; i < FFrameList->Count(); ++i) n += FFrameList->GetFrame(i)->Select() ? 1 : 0;
  return n;
}

// A transition has a selection flag of its own, so this count is independent of IsSelect.
int32_t TTimeLineEx::IsTransitionSelect() const {
  int32_t n = 0;
  for (int32_t i = 0; i < FFrameList->Count(); ++i) n += FFrameList->GetFrame(i)->SelectEffect() ? 1 : 0;
  return n;
}

namespace TimeLineExEdit {
int32_t SelectedLayers(const TlayersList& List) {
  int32_t n = 0;
  for (int32_t i = 0; i < List.Count(); ++i) n += List.GetLayer(i)->Select() ? 1 : 0;
  return n;
}
// First in list order, which need not be the one selected last; null when nothing is selected.
TLayerTrack* FirstSelected(const TlayersList& List) {
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List.GetLayer(i)->Select()) return List.GetLayer(i);
  return nullptr;
}
}  // namespace TimeLineExEdit

int32_t TTimeLineEx::IsLayersSelect() const { return TimeLineExEdit::SelectedLayers(*LayersList); }
int32_t TTimeLineEx::IsVideoLayersSelect() const { return TimeLineExEdit::SelectedLayers(*VideoLayersList); }
int32_t TTimeLineEx::IsTracksSelect() const { return IsTrackListSelect(TrackList.get()); }
int32_t TTimeLineEx::IsRecordsSelect() const { return IsTrackListSelect(RecordsTrackList.get()); }

// A missing list counts as one with nothing selected.
int32_t TTimeLineEx::IsTrackListSelect(const TTrackList* Tracks) const {
  if (!Tracks) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < Tracks->Count(); ++i) n += Tracks->GetTrack(i)->Select() ? 1 : 0;
  return n;
}

// Ordinary layers win over video layers: the second list is searched only when the first has no
// selected layer.
TLayerTrack* TTimeLineEx::FirstSelectLayer() const {
  if (TLayerTrack* Layer = TimeLineExEdit::FirstSelected(*LayersList)) return Layer;
  return TimeLineExEdit::FirstSelected(*VideoLayersList);
}

TLayerTrack* TTimeLineEx::FindLayerTrack(const TPlxLayer* Layer) const {
  return Layer && TimeLineBlock ? TimeLineBlock->FindLayerTrack(Layer) : nullptr;
}

// Does no hit test of its own. It reads what each lane stored at its latest one, so the answer is
// only as fresh as the last mouse event that reached the lanes.
bool TTimeLineEx::LastHitOnCropButton() const {
  if (!TimeLineBlock) return false;
  const TTimeLineBlock& B = *TimeLineBlock;
  return (B.LayerSlides && B.LayerSlides->LastHitTestInfo().IsBtnEffect == btnCrop) ||
         (B.LayerLayers && B.LayerLayers->LastHitTestInfo().IsBtnEffect == btnCrop) ||
         (B.LayerVideoLayers && B.LayerVideoLayers->LastHitTestInfo().IsBtnEffect == btnCrop);
}

TVideoLayerTrack* TTimeLineEx::FirstSelectVideoLayer() const {
  // The cast is unchecked and relies on VideoLayersList holding nothing but TVideoLayerTrack
  // objects. A null result passes through it unchanged.
  return static_cast<TVideoLayerTrack*>(TimeLineExEdit::FirstSelected(*VideoLayersList));
}

void TTimeLineEx::SelectEffect(int32_t Index, bool CallEvent) {
  if (FFrameList->Count() == 0) {
    FFrameList->SetLastSelectIndex(-1);
  } else if (FMode == tlmTimeLine) {
    TimeLineBlock->SelectEffect(Index, CallEvent, true);
  } else {
    StoryBoard->SelectEffect(Index, CallEvent);
  }
  // Runs in all three cases, so a selected track is dropped even when there are no clips.
  DeselectTracks();
  InvalidateComponent(false);
}

// The common steps of selecting a layer or track: everything else is deselected, and with no
// clips only the clip list's selected index is reset; otherwise the active block (or always the
// timeline block, without a storyboard step) selects item Index.
void TTimeLineEx::SelectItemOfLane(void (TTimeLineBlock::*TimeLineStep)(int32_t),
                                   bool (TStoryBoardBlock::*StoryBoardStep)(int32_t), int32_t Index) {
  // The deselecting comes before the step below; the other way round it would wipe out the
  // selection just made.
  DeselectAll(-1);
  DeselectLayers(-1);
  DeselectTracks();
  if (FFrameList->Count() == 0)
    FFrameList->SetLastSelectIndex(-1);
  else if (FMode == tlmTimeLine || !StoryBoardStep)
    (TimeLineBlock.get()->*TimeLineStep)(Index);
  else
    (StoryBoard.get()->*StoryBoardStep)(Index);
  InvalidateComponent(false);
}

void TTimeLineEx::SelectLayer(int32_t Index) {
  SelectItemOfLane(&TTimeLineBlock::SelectLayer, &TStoryBoardBlock::SelectLayer, Index);
}

void TTimeLineEx::SelectVideoLayer(int32_t Index) {
  SelectItemOfLane(&TTimeLineBlock::SelectVideoLayer, &TStoryBoardBlock::SelectVideoLayer, Index);
}

void TTimeLineEx::SelectMusic(int32_t Index) {
  SelectItemOfLane(&TTimeLineBlock::SelectMusic, &TStoryBoardBlock::SelectMusic, Index);
}

// The null storyboard step sends the call to the timeline block in storyboard mode too.
void TTimeLineEx::SelectRecord(int32_t Index) { SelectItemOfLane(&TTimeLineBlock::SelectRecord, nullptr, Index); }

void TTimeLineEx::ScrollToFrame(int32_t Index) {
  if (FFrameList->Count() == 0) return;
  if (FMode == tlmTimeLine)
    TimeLineBlock->MoveToFrame(Index);
  else
    StoryBoard->MoveToFrame(Index);
}

// ---- Index properties ----

int32_t TTimeLineEx::LayerIndex() const { return LayersList->LastSelectIndex(); }
// Stores the index only: no layer's selection flag is changed and no repaint is asked for here.
void TTimeLineEx::SetLayerIndex(int32_t Value) { LayersList->SetLastSelectIndex(Value); }
int32_t TTimeLineEx::VideoLayerIndex() const { return VideoLayersList->LastSelectIndex(); }
void TTimeLineEx::SetVideoLayerIndex(int32_t Value) { VideoLayersList->SetLastSelectIndex(Value); }
int32_t TTimeLineEx::TrackIndex() const { return TrackList->LastSelectIndex(); }
int32_t TTimeLineEx::RecordIndex() const { return RecordsTrackList->LastSelectIndex(); }

// The last selected clip's index, but only if that clip's transition is selected. With last index
// 2 the result is 2 when clip 2 has its transition selected and -1 otherwise, even if another
// clip's transition is selected.
int32_t TTimeLineEx::EffectIndex() const {
  const int32_t Index = FFrameList->LastSelectIndex();
  const TFrame* Frame = FFrameList->GetFrame(Index);
  return Frame && Frame->SelectEffect() ? Index : -1;
}
