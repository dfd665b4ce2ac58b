// The timeline control's clip edits and selection: selected-index rules of removals, removing the
// selection, moves with their event, the selection counts and the index properties.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"

namespace {

// A control over N empty clips of 1000 + index ms without transitions.
std::unique_ptr<TTimeLineEx> TleControl(int N) {
  auto C = std::make_unique<TTimeLineEx>();
  C->resize(800, 300);
  // Each clip gets its own length, 1000, 1001, 1002 and so on, so a test can tell by Duration()
  // which clips are left after an edit and in what order.
  for (int i = 0; i < N; ++i) {
    TFrame* F = C->AddEmptyFrame();
    F->SetCutRight(1000 + i);
    F->SetDuration(1000 + i);
    // With no transitions a clip starts at the plain sum of the lengths before it, which the start
    // time in the move test counts on.
    F->SetEffectDuration(0);
  }
  return C;
}

}  // namespace

TEST(TimeLineExEdit, RemovingAClipKeepsTheSelectedIndexOnItsClip) {
  struct Case {
    int32_t Selected, Removed, After;
  };
  // In order: a removal before the selected clip (2 becomes 1), of the selected clip itself (-1),
  // behind it (1 stays 1), and with nothing selected (-1 stays -1).
  for (const Case& K : std::vector<Case>{{2, 0, 1}, {2, 2, -1}, {1, 3, 1}, {-1, 0, -1}}) {
    auto C = TleControl(4);
    C->SetFrameIndex(K.Selected);
    // Fetched before the removal, so the check compares the clip object and not just a number. It
    // is used only when After is 0 or more, so never after its own clip was removed.
    TFrame* Kept = C->FrameList().GetFrame(K.Selected);
    ASSERT_TRUE(C->DelFrame(K.Removed));
    EXPECT_EQ(C->FrameList().Count(), 3);
    EXPECT_EQ(C->FrameIndex(), K.After) << K.Selected << " " << K.Removed;
    if (K.After >= 0) {
      EXPECT_EQ(C->FrameList().GetFrame(K.After), Kept);
    }
  }
  auto C = TleControl(2);
  // Indexes past the end and below zero are refused with false, and the list keeps both clips.
  EXPECT_FALSE(C->DelFrame(5));
  EXPECT_FALSE(C->DelFrame(-1));
  EXPECT_EQ(C->FrameList().Count(), 2);
}

TEST(TimeLineExEdit, ClearSelectionRemovesTheSelectedClipsOnly) {
  auto C = TleControl(4);
  C->FrameList().GetFrame(0)->SetSelect(true);
  C->FrameList().GetFrame(2)->SetSelect(true);
  EXPECT_EQ(C->IsSelect(), 2);
  EXPECT_TRUE(C->ClearSelection());
  ASSERT_EQ(C->FrameList().Count(), 2);
  // The lengths 1001 and 1003 show that the old clips 1 and 3 survived and kept their order.
  EXPECT_EQ(C->FrameList().GetFrame(0)->Duration(), 1001);
  EXPECT_EQ(C->FrameList().GetFrame(1)->Duration(), 1003);
  EXPECT_EQ(C->FrameIndex(), -1);
  // No clip is selected any more, so the second call answers false and removes nothing.
  EXPECT_FALSE(C->ClearSelection());
  EXPECT_EQ(C->FrameList().Count(), 2);
  // Clear answers whether there was a clip.
  EXPECT_TRUE(C->Clear());
  EXPECT_FALSE(C->Clear());
}

TEST(TimeLineExEdit, MovesRaiseTheirEventBeforeTheClipMoves) {
  auto C = TleControl(3);
  std::vector<std::pair<int32_t, int32_t>> Seen;
  TFrame* First = C->FrameList().GetFrame(0);
  C->OnBeforeMoveFrame = [&](TObject* Sender, int32_t Old, int32_t New) {
    EXPECT_EQ(Sender, C.get());
    // The clip still at index Old proves the timing: before the move index 0 holds 1000 ms, after
    // it the same index would hold 1001 ms.
    EXPECT_EQ(C->FrameList().GetFrame(Old)->Duration(), 1000 + Old) << "raised after the move";
    Seen.emplace_back(Old, New);
  };
  EXPECT_TRUE(C->MoveFrame(0, 2, true));
  // The target is the index the clip has afterwards, so moving 0 to 2 in a list of three puts it
  // last.
  EXPECT_EQ(C->FrameList().GetFrame(2), First);
  EXPECT_EQ(Seen, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
  // The start of a clip follows the new order: 1001 + 1002 ms before the moved one.
  EXPECT_DOUBLE_EQ(C->GetPreviusDuration(First), 2003);
  // A null clip is refused with -1. The real one becomes number 3, and the insert at 99 is then
  // cut back to the end of the four clips, index 4.
  EXPECT_EQ(C->AddFrame(nullptr), -1);
  EXPECT_EQ(C->AddFrame(std::make_unique<TFrame>(nullptr)), 3);
  TFrame* Appended = C->InsertEmptyFrame(99);
  EXPECT_EQ(Appended, C->FrameList().GetFrame(4));
}

TEST(TimeLineExEdit, SelectionCountsAndIndexProperties) {
  auto C = TleControl(3);
  EXPECT_EQ(C->EffectIndex(), -1);
  C->SetFrameIndex(1);
  C->FrameList().GetFrame(1)->SetSelectEffect(true);
  EXPECT_EQ(C->EffectIndex(), 1);
  EXPECT_EQ(C->IsTransitionSelect(), 1);
  EXPECT_TRUE(C->SelectAll());
  EXPECT_EQ(C->IsSelect(), 3);

  // The list takes over the track, so the raw pointer is read before the move. The generic
  // parameter keeps the concrete type, which lets the second call return a TVideoLayerTrack.
  auto AddLayer = [](TlayersList& List, auto Track) {
    auto* Raw = Track.get();
    List.AppendLayer(std::move(Track));
    return Raw;
  };
  TLayerTrack* Overlay = AddLayer(*C->LayersList, std::make_unique<TLayerTrack>(C->LayersList.get()));
  TVideoLayerTrack* Video =
      AddLayer(*C->VideoLayersList, std::make_unique<TVideoLayerTrack>(C->VideoLayersList.get()));
  EXPECT_EQ(C->FirstSelectLayer(), nullptr);
  Video->SetSelect(true);
  EXPECT_EQ(C->FirstSelectLayer(), Video);  // no overlay layer selected: the video layer
  EXPECT_EQ(C->FirstSelectVideoLayer(), Video);
  Overlay->SetSelect(true);
  // The overlay layer wins although the video layer was selected first and still is, as both
  // counts of 1 show.
  EXPECT_EQ(C->FirstSelectLayer(), Overlay);
  EXPECT_EQ(C->IsLayersSelect(), 1);
  EXPECT_EQ(C->IsVideoLayersSelect(), 1);

  auto Music = std::make_unique<TMusicTrack>(C->TrackList.get());
  Music->CutEnd = 1000;
  TMusicTrack* M = Music.get();
  C->TrackList->AddTrack(std::move(Music), true);
  M->SetSelect(true);
  EXPECT_EQ(C->IsTracksSelect(), 1);
  EXPECT_EQ(C->IsRecordsSelect(), 0);
  EXPECT_EQ(C->IsTrackListSelect(nullptr), 0);
  // Selecting a clip through the control drops the track selection.
  C->SelectFrame(0, false, false);
  EXPECT_EQ(C->IsTracksSelect(), 0);
  EXPECT_EQ(C->IsSelect(), 1);
  C->SetLayerIndex(0);
  EXPECT_EQ(C->LayerIndex(), 0);
  C->SetVideoLayerIndex(0);
  EXPECT_EQ(C->VideoLayerIndex(), 0);
  EXPECT_EQ(C->TrackIndex(), C->TrackList->LastSelectIndex());
}

TEST(TimeLineExEdit, LaneLayersOverARemovedClipGoThroughTheHostsEvent) {
  auto C = TleControl(3);
  // Both lists get layers at 200 to 500 and 1500 to 1800 ms. Clip 0 covers 0 to 1000 ms, so only
  // the first layer of each list lies over it.
  for (TlayersList* List : {C->LayersList.get(), C->VideoLayersList.get()}) {
    for (int64_t Begin : {200, 1500}) {
      auto L = std::make_unique<TLayerTrack>(List);
      L->CutBegin = Begin;
      L->CutEnd = Begin + 300;
      List->AppendLayer(std::move(L));
    }
  }
  std::vector<std::pair<TObject*, int64_t>> Freed;
  // The start time is noted as a plain value, since the layer is about to be deleted.
  C->OnBeforeDelLayer = [&](TObject* Sender, TLayerTrack* Layer) { Freed.emplace_back(Sender, Layer->CutBegin); };
  // Each lane works on its own list.
  C->DelLayersToFrame(C->TimeLineBlock->LayerVideoLayers.get(), 0);
  EXPECT_EQ(Freed, (std::vector<std::pair<TObject*, int64_t>>{{C.get(), 200}}));
  EXPECT_EQ(C->VideoLayersList->Count(), 1);
  EXPECT_EQ(C->LayersList->Count(), 2);
  // The interval 0 to 1000 takes the overlay layer at 200 and leaves the one at 1500, with one
  // more event.
  C->DelLayersToTimeInterval(C->TimeLineBlock->LayerLayers.get(), 0, 1000, false, 0);
  EXPECT_EQ(Freed.size(), 2u);
  EXPECT_EQ(C->LayersList->Count(), 1);
  // Past the clips or without a lane nothing happens.
  C->DelLayersToFrame(C->TimeLineBlock->LayerLayers.get(), 5);
  C->DelLayersToFrameItem(nullptr, C->FrameList().GetFrame(0));
  EXPECT_EQ(C->LayersList->Count(), 1);
  EXPECT_EQ(Freed.size(), 2u);
}
