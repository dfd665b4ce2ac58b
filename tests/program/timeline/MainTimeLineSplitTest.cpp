// Split at the cursor and the timeline's selection and pointer handlers of the main window: the
// generated project opened in the real window offscreen, edited through the window's commands and
// real mouse events on the timeline control.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "program/window/Main.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "controls/PosBar.h"
#include "platform/widgets/CustomHint.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "platform/widgets/Label.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/PointerSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include "../MainQueueSupport.h"

namespace {

// The generated project file, made once for the whole program.
QString GeneratedProjectFile() {
  static const QString File = GenerateProjectFile(TestRootDir() + QStringLiteral("timeline-split/"),
                                                  TProjectShape::Small(), QStringLiteral("generated.prjnsp"));
  return File;
}

class MainTimeLineSplit : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    const QString File = GeneratedProjectFile();
    ASSERT_FALSE(File.isEmpty());
    W = ShownMainWindow();
    OpenSharedProject(*W, File);
    ASSERT_EQ(W->Editor->Count(), TProjectShape::Small().Clips);
    TL = W->TimeLineEx;
    // The generated overlay videos are bound to bitmap layers, which carry no video: without them the
    // tracks keep their own source in every snapshot. The overlay-video players let their layers go
    // first, as the window's own removals of layers have them do.
    W->fPlayerVideoLayers->ReleaseLayers();
    for (int32_t i = 0; i < TL->LayerVideoLayers().Count(); ++i) {
      TLayerTrack* T = TL->LayerVideoLayers().GetLayer(i);
      TPlxLayer* L = T->GetPlxLayerFromIndex(0);
      T->SetPlxLayerToIndex(0, nullptr);
      if (L) L->Free();
    }
    W->SaveTemplate();
    W->HistoryManager->Clear();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
  }
  // No transitions, so that every clip lies alone on the time line; start offsets recomputed.
  void WithoutTransitions() {
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
      TFrame* F = TL->FrameList().GetFrame(i);
      F->DataPointer->Transition.Duration = 0;
      F->SetEffectDuration(0);
    }
    W->InitTimesOffset();
  }
  // The cursor and the position bar at Pos ms.
  void PlaceCursor(int64_t Pos) {
    TL->SetTimePosition(Pos);
    W->SetProgressBarPosition(Pos);
  }
  void SelectClipOnly(int32_t Index) {
    TL->DeselectTracks();
    TL->DeselectLayers(-1);
    TL->SelectFrame(Index, false, false);
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) TL->FrameList().GetFrame(i)->SetSelect(i == Index);
  }
  // Selects a track quietly, keeping what else is selected.
  static void SelectTrack(TTrackList& List, int32_t Index) {
    const TNotifyEvent Handler = List.OnSelect;
    List.OnSelect = nullptr;
    List.GetTrack(Index)->SetSelect(true);
    List.SetLastSelectIndex(Index);
    List.OnSelect = Handler;
  }
  void SelectTrackOnly(TTrackList& List, int32_t Index) {
    TL->DeselectAll(-1);
    TL->DeselectTracks();
    TL->DeselectLayers(-1);
    SelectTrack(List, Index);
  }
  // Selects the overlay video quietly (selected through the control, a track with no text or
  // picture layer is deselected again).
  void SelectVideoLayerOnly(int32_t Index) {
    TL->DeselectAll(-1);
    TL->DeselectTracks();
    TL->DeselectLayers(-1);
    TlayersList& List = TL->LayerVideoLayers();
    const TNotifyEvent Handler = List.OnSelect;
    List.OnSelect = nullptr;
    List.GetLayer(Index)->SetSelect(true);
    List.SetLastSelectIndex(Index);
    List.OnSelect = Handler;
  }
  TVideoItemFile* Video() const { return dynamic_cast<TVideoItemFile*>(TL->FrameList().GetFrame(0)->DataPointer); }

  std::unique_ptr<TMainForm> W;
  TTimeLineEx* TL = nullptr;
};

}  // namespace

// ---- Split ----

// Each split kind: one undo step of its kind; undo gives the project before, redo the one after;
// the halves meet at the cursor.
TEST_F(MainTimeLineSplit, EachSplitIsOneStepThatUndoAndRedoRestore) {
  TWatchdog Watchdog;
  WithoutTransitions();
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    int64_t Pos;
    THistorySPRecordType Kind;
    std::function<void()> CheckAfter;
  };
  TTrackList& Music = TL->LayerMusic();
  TTrackList& Voice = TL->LayerRecords();
  const int64_t MusicStart = Music.GetOffsetTimeTrack(1);
  const int64_t PhotoStart = TL->FrameList().GetFrame(1)->DataPointer->time_offset_us / 1000;
  const std::vector<TCase> Cases = {
      {"video clip", [&] { SelectClipOnly(0); }, 700, thssrtStandard,
       [&] {
         auto* A = dynamic_cast<TVideoItemFile*>(TL->FrameList().GetFrame(0)->DataPointer);
         auto* B = dynamic_cast<TVideoItemFile*>(TL->FrameList().GetFrame(1)->DataPointer);
         ASSERT_TRUE(A && B);
         EXPECT_EQ(A->CutEnd, B->CutBegin);
         EXPECT_EQ(A->CutEnd, A->CutBegin + 700);
         EXPECT_EQ(A->Transition.Duration, 0);
       }},
      {"photo", [&] { SelectClipOnly(1); }, PhotoStart + 1000, thssrtStandard,
       [&] {
         const TVideoItem* A = TL->FrameList().GetFrame(1)->DataPointer;
         const TVideoItem* B = TL->FrameList().GetFrame(2)->DataPointer;
         EXPECT_EQ(A->Duration, 1000);
         EXPECT_EQ(B->TypeItem, tiPhoto);
         // Pan and zoom: the two motions meet at the rectangle shown at the cut.
         if (A->PanZoomInfo.Apply) {
           EXPECT_EQ(A->PanZoomInfo.PresetIndex, 1);
           EXPECT_EQ(B->PanZoomInfo.PresetIndex, 1);
           EXPECT_TRUE(A->PanZoomInfo.PresetName.isEmpty());
           EXPECT_EQ(A->PanZoomInfo.RectEnd.Left, B->PanZoomInfo.RectBgn.Left);
           EXPECT_EQ(A->PanZoomInfo.RectEnd.Bottom, B->PanZoomInfo.RectBgn.Bottom);
         }
       }},
      {"music track", [&] { SelectTrackOnly(Music, 1); }, MusicStart + 300, hssrtOnlyTracks,
       [&] {
         EXPECT_EQ(Music.GetTrack(1)->CutEnd, Music.GetTrack(2)->CutBegin);
         EXPECT_EQ(Music.GetOffsetTimeTrack(2), MusicStart + 300);
         EXPECT_EQ(Music.GetTrack(2)->SilenceDuration, 0);
         EXPECT_EQ(Music.GetTrack(2)->FaderIn, 0);
         EXPECT_EQ(Music.GetTrack(1)->FaderOut, 0);
       }},
      {"voice track", [&] { SelectTrackOnly(Voice, 0); }, Voice.GetOffsetTimeTrack(0) + 450, hssrtOnlyTracks,
       [&] { EXPECT_EQ(Voice.Count(), 2); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Select();
    PlaceCursor(C.Pos);
    ASSERT_TRUE(W->ButtonDivideTestEnable());
    const QStringList A = ProjectModel(*W->Editor);
    const int32_t Index = W->HistoryManager->HistoryIndex();
    const int32_t Steps = Index < 0 ? W->HistoryManager->Count() : std::min(W->HistoryManager->Count(), Index);
    W->SpeedButtonToolsDivideClick();
    EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
    EXPECT_EQ(W->HistoryManager->LastRecordType(), C.Kind);
    EXPECT_FALSE(W->HistoryManager->Locked());
    C.CheckAfter();
    const QStringList B = ProjectModel(*W->Editor);
    EXPECT_NE(A, B);
    W->HistoryManager->Undo();
    EXPECT_TRUE(SameProject(*W->Editor, A));
    W->HistoryManager->Redo();
    EXPECT_TRUE(SameProject(*W->Editor, B));
    W->HistoryManager->Undo();
  }
}

// The test and the command agree on and beside every bound: an offered position splits with one
// step, a refused one changes neither the project nor the history (a redo stays possible).
TEST_F(MainTimeLineSplit, PositionsOnAndBesideEveryBound) {
  TWatchdog Watchdog;
  WithoutTransitions();
  TVideoItemFile* V = Video();
  ASSERT_NE(V, nullptr);
  V->CutBegin = 0;
  V->CutEnd = 1800;
  TFrame* F0 = TL->FrameList().GetFrame(0);
  F0->SetCutLeft(0);
  F0->SetCutRight(1800);
  F0->SetDuration(1800);
  W->InitTimesOffset();
  const int64_t PhotoStart = TL->FrameList().GetFrame(1)->DataPointer->time_offset_us / 1000;
  const int64_t PhotoLength = TL->FrameList().GetFrame(1)->DataPointer->Duration;
  TTrackList& Music = TL->LayerMusic();
  const int64_t MusicStart = Music.GetOffsetTimeTrack(0);
  const int64_t MusicLength = Music.GetTrack(0)->CutEnd - Music.GetTrack(0)->CutBegin;
  TTrackList& Voice = TL->LayerRecords();
  const int64_t VoiceStart = Voice.GetOffsetTimeTrack(0);
  const int64_t VoiceLength = Voice.GetTrack(0)->CutEnd - Voice.GetTrack(0)->CutBegin;

  // A redo tail the refused cases must keep: one split undone.
  SelectClipOnly(0);
  V->FrameRate = AVRational{25, 1};
  PlaceCursor(900);
  W->SpeedButtonToolsDivideClick();
  ASSERT_EQ(TL->FrameList().Count(), TProjectShape::Small().Clips + 1);
  W->HistoryManager->Undo();
  ASSERT_EQ(TL->FrameList().Count(), TProjectShape::Small().Clips);
  ASSERT_TRUE(W->HistoryManager->RedoActive());
  V = Video();
  F0 = TL->FrameList().GetFrame(0);

  struct TCase {
    const char* Name;
    std::function<void()> Prepare;
    int64_t Pos;
    bool Offered;
  };
  const auto VideoAt = [&](int32_t Num, int32_t Den, float Speed) {
    return [&, Num, Den, Speed] {
      V = Video();
      V->FrameRate = AVRational{Num, Den};
      V->UpdateVideo.SpeedVideo = Speed;
      W->InitTimesOffset();
      SelectClipOnly(0);
    };
  };
  const std::vector<TCase> Cases = {
      // 25 frames per second: f = 40, 40 < t < 1800 - 80.
      {"video, one frame in", VideoAt(25, 1, 1), 40, false},
      {"video, past one frame", VideoAt(25, 1, 1), 41, true},
      {"video, before the last two frames", VideoAt(25, 1, 1), 1719, true},
      {"video, on the last two frames", VideoAt(25, 1, 1), 1720, false},
      // Speed 2: the upper bound halves.
      {"video at speed 2, below", VideoAt(25, 1, 2), 859, true},
      {"video at speed 2, on", VideoAt(25, 1, 2), 860, false},
      // A damaged speed counts as 1.
      {"video at speed 0, below", VideoAt(25, 1, 0), 1719, true},
      {"video at speed NaN, on", VideoAt(25, 1, std::numeric_limits<float>::quiet_NaN()), 1720, false},
      // No rate stated: f = 0.
      {"video without a rate, start", VideoAt(0, 0, 1), 0, false},
      {"video without a rate, one in", VideoAt(0, 0, 1), 1, true},
      // 30000/1001 frames per second: f = 33.
      {"video at 29.97, on f", VideoAt(30000, 1001, 1), 33, false},
      {"video at 29.97, past f", VideoAt(30000, 1001, 1), 34, true},
      {"photo, start", [&] { SelectClipOnly(1); }, PhotoStart, false},
      {"photo, one in", [&] { SelectClipOnly(1); }, PhotoStart + 1, true},
      {"photo, one before its end", [&] { SelectClipOnly(1); }, PhotoStart + PhotoLength - 1, true},
      {"music, start", [&] { SelectTrackOnly(Music, 0); }, MusicStart, false},
      {"music, one in", [&] { SelectTrackOnly(Music, 0); }, MusicStart + 1, true},
      {"music, one before its end", [&] { SelectTrackOnly(Music, 0); }, MusicStart + MusicLength - 1, true},
      {"music, end", [&] { SelectTrackOnly(Music, 0); }, MusicStart + MusicLength, false},
      {"voice, start", [&] { SelectTrackOnly(Voice, 0); }, VoiceStart, false},
      {"voice, end", [&] { SelectTrackOnly(Voice, 0); }, VoiceStart + VoiceLength, false},
      {"voice, one in", [&] { SelectTrackOnly(Voice, 0); }, VoiceStart + 1, true},
      // The generated overlay video holds no picture layer: offered by the test, but nothing to cut.
      {"video layer, 99 in", [&] { SelectVideoLayerOnly(0); }, TL->LayerVideoLayers().GetLayer(0)->CutBegin + 99, false},
      {"video layer, end - 101", [&] { SelectVideoLayerOnly(0); }, TL->LayerVideoLayers().GetLayer(0)->CutEnd - 99, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Prepare();
    PlaceCursor(C.Pos);
    EXPECT_EQ(W->ButtonDivideTestEnable(), C.Offered);
    const QStringList Before = ProjectModel(*W->Editor);
    const int32_t Steps = W->HistoryManager->Count();
    const int32_t Index = W->HistoryManager->HistoryIndex();
    W->SpeedButtonToolsDivideClick();
    EXPECT_FALSE(W->HistoryManager->Locked());
    if (C.Offered) {
      EXPECT_EQ(W->HistoryManager->Count(), Index + 1);
      EXPECT_FALSE(SameProject(*W->Editor, Before));
      W->HistoryManager->Undo();
      EXPECT_TRUE(SameProject(*W->Editor, Before));
      // Each undo leaves a redo tail again.
      ASSERT_TRUE(W->HistoryManager->RedoActive());
    } else {
      EXPECT_EQ(W->HistoryManager->Count(), Steps);
      EXPECT_EQ(W->HistoryManager->HistoryIndex(), Index);
      EXPECT_TRUE(W->HistoryManager->RedoActive());
      EXPECT_TRUE(SameProject(*W->Editor, Before));
    }
  }
}

// The split tool button and the clip pop-up's "Разделить клип" both give the split command.
TEST_F(MainTimeLineSplit, TheToolButtonAndThePopupItemSplit) {
  TWatchdog Watchdog;
  WithoutTransitions();
  const int32_t Clips = TL->FrameList().Count();
  SelectClipOnly(0);
  PlaceCursor(900);
  W->SpeedButtonsToolsTestEnable();
  ASSERT_TRUE(W->SpeedButtonToolsDivide->isEnabled());
  QTest::mouseClick(W->SpeedButtonToolsDivide, Qt::LeftButton);
  EXPECT_EQ(TL->FrameList().Count(), Clips + 1);
  W->HistoryManager->Undo();
  ASSERT_EQ(TL->FrameList().Count(), Clips);
  SelectClipOnly(0);
  PlaceCursor(900);
  W->PopupMenuTimeLinePopup();
  QAction* Item = W->PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineDivide"));
  ASSERT_NE(Item, nullptr);
  ASSERT_TRUE(Item->isEnabled());
  Item->trigger();
  EXPECT_EQ(TL->FrameList().Count(), Clips + 1);
}

// The video-layer bounds of the test (inclusive, 100 ms in from each end) and the choice between
// kinds: a selected clip wins in the test, a selected track in the command; nothing with an empty
// clip track or while a clip is being changed.
TEST_F(MainTimeLineSplit, WhatTheTestOffers) {
  TWatchdog Watchdog;
  WithoutTransitions();
  TLayerTrack* O = TL->LayerVideoLayers().GetLayer(0);
  for (const auto& [Pos, Offered] : std::vector<std::pair<int64_t, bool>>{
           {O->CutBegin + 99, false}, {O->CutBegin + 100, true}, {O->CutEnd - 100, true}, {O->CutEnd - 99, false}}) {
    SCOPED_TRACE(Pos);
    SelectVideoLayerOnly(0);
    PlaceCursor(Pos);
    EXPECT_EQ(W->ButtonDivideTestEnable(), Offered);
    O->SetSelect(false);
    EXPECT_FALSE(W->ButtonDivideTestEnable());
  }

  // A clip and a music track selected: the test looks at the clip, the command splits the track.
  TTrackList& Music = TL->LayerMusic();
  SelectClipOnly(1);
  SelectTrack(Music, 0);
  PlaceCursor(Music.GetOffsetTimeTrack(0) + 1);  // inside the music track, at the start of the video clip
  ASSERT_LT(Music.GetOffsetTimeTrack(0) + 1, TL->FrameList().GetFrame(1)->DataPointer->time_offset_us / 1000);
  EXPECT_FALSE(W->ButtonDivideTestEnable());
  const int32_t Tracks = Music.Count();
  const int32_t Clips = TL->FrameList().Count();
  W->SpeedButtonToolsDivideClick();
  EXPECT_EQ(Music.Count(), Tracks + 1);
  EXPECT_EQ(TL->FrameList().Count(), Clips);

  SelectClipOnly(0);
  PlaceCursor(500);
  EXPECT_TRUE(W->ButtonDivideTestEnable());
  W->FBgnChangeFrame = true;
  EXPECT_FALSE(W->ButtonDivideTestEnable());
  W->FBgnChangeFrame = false;

  // With an empty clip track no track splits.
  TMainForm Empty;
  auto Track = std::make_unique<TMusicTrack>(&Empty.TimeLineEx->LayerMusic());
  Track->Duration = Track->CutEnd = 5000;
  Empty.TimeLineEx->LayerMusic().AddTrack(std::move(Track), true);
  Empty.TimeLineEx->LayerMusic().GetTrack(0)->SetSelect(true);
  Empty.TimeLineEx->LayerMusic().SetLastSelectIndex(0);
  Empty.TimeLineEx->SetTimePosition(1000);
  EXPECT_FALSE(Empty.ButtonDivideTestEnable());
  Empty.SpeedButtonToolsDivideClick();
  EXPECT_EQ(Empty.TimeLineEx->LayerMusic().Count(), 1);
}

// The usage events of the splits go once per run, however many splits follow.
// The first half loses its transition, the second keeps the one to the next clip.
TEST_F(MainTimeLineSplit, UsageFlagsAreSetOnceAndTheTransitionStaysAtTheEnd) {
  TWatchdog Watchdog;
  EXPECT_FALSE(W->fSplitVideoEndFlag);
  EXPECT_FALSE(W->fSplitAudioEndFlag);
  const int32_t Transition = TL->FrameList().GetFrame(0)->DataPointer->Transition.Duration;
  ASSERT_GT(Transition, 0);
  for (int64_t Pos : {300, 150}) {
    SelectClipOnly(0);
    PlaceCursor(Pos);
    W->SpeedButtonToolsDivideClick();
  }
  ASSERT_EQ(TL->FrameList().Count(), TProjectShape::Small().Clips + 2);
  EXPECT_EQ(TL->FrameList().GetFrame(0)->DataPointer->Transition.Duration, 0);
  EXPECT_EQ(TL->FrameList().GetFrame(1)->DataPointer->Transition.Duration, 0);
  // The second half of the first split keeps the clip's transition as it was, however short the
  // first half before it.
  EXPECT_EQ(TL->FrameList().GetFrame(2)->DataPointer->Transition.Duration, Transition);
  EXPECT_TRUE(W->fSplitVideoEndFlag);
  EXPECT_FALSE(W->fSplitAudioEndFlag);
  SelectTrackOnly(TL->LayerMusic(), 0);
  PlaceCursor(TL->LayerMusic().GetOffsetTimeTrack(0) + 10);
  W->SpeedButtonToolsDivideClick();
  EXPECT_TRUE(W->fSplitAudioEndFlag);
}

// With the lanes linked to the clips, a split moves no linked layer: the second half keeps the
// clip's transition, longer than either half, so nothing after the clip shifts.
TEST_F(MainTimeLineSplit, ASplitMovesNoLinkedLayerInsideItsClip) {
  TWatchdog Watchdog;
  TL->SetLaneLinks(true, true, true, true);
  // The 2-s video first, its transition longer than half of either half.
  TFrame* F = TL->FrameList().GetFrame(0);
  ASSERT_EQ(F->DataPointer->TypeItem, tiVideo);
  F->DataPointer->Transition.Duration = 800;
  F->SetEffectDuration(800);
  W->InitTimesOffset();
  const int64_t End = F->DataPointer->CutDuration();
  ASSERT_GE(End, 1700);
  TlayersList& Layers = TL->LayerLayers();
  std::vector<std::pair<int64_t, int64_t>> Before;
  for (int32_t i = 0; i < Layers.Count(); ++i)
    Before.emplace_back(Layers.GetLayer(i)->CutBegin, Layers.GetLayer(i)->CutEnd);
  SelectClipOnly(0);
  PlaceCursor(End / 2);
  W->SpeedButtonToolsDivideClick();
  ASSERT_EQ(TL->FrameList().Count(), TProjectShape::Small().Clips + 1);
  ASSERT_EQ(TL->FrameList().GetFrame(1)->DataPointer->Transition.Duration, 800);
  // Every overlay starts inside the video, ahead of its transition: none moves.
  for (int32_t i = 0; i < Layers.Count(); ++i) {
    ASSERT_LT(Before[size_t(i)].first, End - 400);
    EXPECT_EQ(Layers.GetLayer(i)->CutBegin, Before[size_t(i)].first) << "layer " << i;
    EXPECT_EQ(Layers.GetLayer(i)->CutEnd, Before[size_t(i)].second) << "layer " << i;
  }
}

// ---- Selection ----

// Indexes outside their lists reach the handlers from events: nothing happens.
TEST_F(MainTimeLineSplit, IndexesOutsideTheListsDoNothing) {
  TWatchdog Watchdog;
  TCustomHint* Hint = TL->BallonHint;
  TTimeLineLayerTracks* Music = TL->TimeLineBlock->LayerMusic.get();
  const int32_t Clips = TL->FrameList().Count();
  const int32_t Tracks = TL->LayerMusic().Count();
  for (int32_t Index : {-1, Clips, Clips + 100}) {
    SCOPED_TRACE(Index);
    Hint->SetTitle(QString());
    W->TimeLineSlideMouseEnter(TL, Index);
    EXPECT_EQ(Hint->Title(), QString());
    W->TimeLineTrackMouseEnter(TL, Music, Index < 0 ? Index : Tracks + Index);
    EXPECT_EQ(Hint->Title(), QString());
    W->TimeLineTrackMouseEnter(TL, nullptr, 0);
    EXPECT_EQ(Hint->Title(), QString());
  }
  TL->LayerLayers().SetLastSelectIndex(TL->LayerLayers().Count() + 3);
  W->SpeedButtonToolsDelHint = QStringLiteral("kept");
  W->TimeLineSelectLayer(TL);
  EXPECT_EQ(W->SpeedButtonToolsDelHint, QStringLiteral("kept"));
  TL->LayerLayers().SetLastSelectIndex(-1);
  TL->SetFrameIndex(-1);
  W->TimeLineSelectFrame(TL);
  EXPECT_EQ(W->SpeedButtonToolsDelHint, QStringLiteral("kept"));
}

// Selecting an overlay track makes its first text or picture layer the view's active one; a match
// of another kind is passed over; a track with none is deselected. Selecting a clip then deselects
// the view's layers when a layer list has no selected track.
TEST_F(MainTimeLineSplit, LayerSelectionDrivesTheOverlayView) {
  TWatchdog Watchdog;
  TPlxView* View = W->PlxView();
  ASSERT_NE(View, nullptr);
  auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  ASSERT_NE(Page, nullptr);
  TlayersList& Overlay = TL->LayerLayers();
  struct TCase {
    const char* Name;
    std::vector<int> Kinds;  // 0 bitmap, 1 text, 2 picture: the layers bound to the track, in page order
    int Active;              // index in Kinds of the layer that becomes active, -1 none
  };
  const std::vector<TCase> Cases = {
      {"text", {1}, 0},
      {"picture after a bitmap", {0, 2}, 1},
      {"text after a bitmap, then a picture", {0, 1, 2}, 1},
      {"bitmap only", {0}, -1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    View->UnSelectLayer(false);
    TLayerTrack* T = Overlay.GetLayer(0);
    T->ClearPlxData();
    std::vector<TPlxLayer*> Made;
    for (int K : C.Kinds) {
      TPlxLayer* L = K == 0 ? static_cast<TPlxLayer*>(TPlxLayerBitmap::Create(Page))
                            : K == 1 ? static_cast<TPlxLayer*>(TPlxLayerText::Create(Page))
                                     : static_cast<TPlxLayer*>(TPlxLayerPicture::Create(Page));
      L->SetID(9000 + int64_t(Made.size()));
      T->AddPlxLayer(L->ID(), L);
      Made.push_back(L);
    }
    TL->SelectLayer(0);
    EXPECT_EQ(View->GetActiveLayer(), C.Active < 0 ? nullptr : Made[size_t(C.Active)]);
    EXPECT_EQ(T->Select(), C.Active >= 0);
    EXPECT_EQ(W->SpeedButtonToolsDelHint, QStringLiteral("Удалить выделенные титры из проекта"));
    if (C.Active >= 0) {
      // A clip selected while the video-layer lane has no selected track: the view's layers go.
      ASSERT_LT(TL->LayerVideoLayers().LastSelectIndex(), 0);
      TL->SelectFrame(0, true, false);
      EXPECT_EQ(View->GetActiveLayerCount(), 0);
    }
    T->ClearPlxData();
    for (TPlxLayer* L : Made) L->Free();
  }
}

// The delete button's hint follows what is selected.
TEST_F(MainTimeLineSplit, DeleteHintFollowsTheSelection) {
  TWatchdog Watchdog;
  // The transitions after the first Count clips marked selected, then the clip selection event.
  const auto SelectTransitions = [&](int32_t Count) {
    TL->SelectFrame(0, false, false);
    for (int32_t i = 0; i < Count; ++i) TL->FrameList().GetFrame(i)->FSelectEffect = true;
    W->TimeLineSelectFrame(TL);
  };
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    const char* Hint;
  };
  const std::vector<TCase> Cases = {
      {"one transition", [&] { SelectTransitions(1); }, "Удалить выделенный переход"},
      {"two transitions", [&] { SelectTransitions(2); }, "Удалить выделенные переходы"},
      {"a clip", [&] { TL->SelectFrame(1, true, false); }, "Удалить выделенные клипы из проекта"},
      {"a music track", [&] { TL->SelectMusic(0); }, "Удалить выделенные аудиофайлы из проекта"},
      {"an overlay layer", [&] { TL->SelectLayer(0); }, "Удалить выделенные титры из проекта"},
      {"a video layer", [&] { TL->SelectVideoLayer(0); }, "Удалить выделенные клипы из проекта"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TL->DeselectAll(-1);
    TL->DeselectTracks();
    TL->DeselectLayers(-1);
    W->SpeedButtonToolsDelHint.clear();
    C.Select();
    EXPECT_EQ(W->SpeedButtonToolsDelHint, QString::fromUtf8(C.Hint));
  }
}

// In storyboard mode fast selections load the preview once, 100 ms after the last.
TEST_F(MainTimeLineSplit, FastSelectionsLoadThePreviewOnce) {
  TWatchdog Watchdog;
  TTimer* Timer = W->TimerLoadVideo;
  ASSERT_NE(Timer, nullptr);
  // The handler stays on the window's timer after this body ends (the window closes in TearDown,
  // where its players' stops let events through): it holds its own counter and reaches nothing of
  // the fixture.
  const auto Loads = std::make_shared<int>(0);
  Timer->OnTimer = [Timer, Loads](TObject*) {
    Timer->SetEnabled(false);
    ++*Loads;
  };
  TL->SetMode(tlmStoryBoard);
  for (int32_t i : {0, 1, 2, 3, 0}) TL->SelectFrame(i, true, false);
  EXPECT_EQ(*Loads, 0);
  EXPECT_TRUE(Timer->Enabled());
  ASSERT_TRUE(WaitFor([&] { return *Loads > 0; }));
  // The load stopped the timer and nothing queued arms it again: no later load comes.
  QCoreApplication::processEvents();
  EXPECT_FALSE(Timer->Enabled());
  EXPECT_EQ(*Loads, 1);
}

// A press on the lanes pauses a playing preview and its release resumes it; a trim in between
// (which clears the resume request) leaves it paused. Every press pauses the layer-visibility pass
// once and its end resumes it, also when the release never came.
TEST_F(MainTimeLineSplit, PressPausesAndReleaseResumes) {
  TWatchdog Watchdog;
  const QPoint Lanes(400, TL->height() / 2);
  struct TCase {
    const char* Name;
    bool TrimBetween;
    bool PlaysAfter;
  };
  for (const TCase& C : {TCase{"release resumes", false, true}, TCase{"a trim keeps it paused", true, false}}) {
    SCOPED_TRACE(C.Name);
    W->SetProgressBarPosition(0);
    W->ButtonPlayClick(W->ButtonPlay);
    ASSERT_TRUE(WaitFor([&] { return W->FFPlayers->Playing(); }, 60));
    QTest::mousePress(TL, Qt::LeftButton, Qt::NoModifier, Lanes);
    EXPECT_FALSE(W->FFPlayers->Playing());
    EXPECT_TRUE(W->FTimeLineMouseDown);
    EXPECT_EQ(W->LayerVisibilityPauses(), 1);
    if (C.TrimBetween) W->FFPlayers->SetTag(0);
    QTest::mouseRelease(TL, Qt::LeftButton, Qt::NoModifier, Lanes);
    EXPECT_FALSE(W->FTimeLineMouseDown);
    EXPECT_EQ(W->LayerVisibilityPauses(), 0);
    EXPECT_EQ(WaitFor([&] { return W->FFPlayers->Playing(); }, C.PlaysAfter ? 60 : 1), C.PlaysAfter);
    if (W->FFPlayers->Playing()) W->ButtonPlayClick();
    ASSERT_TRUE(WaitFor([&] { return !W->FFPlayers->Playing(); }, 60));
  }
  // Two presses without a release between pause once; the end of the gesture resumes.
  W->TimeLineMouseDown(TL, mbLeft, {}, 400, 10);
  W->TimeLineMouseDown(TL, mbLeft, {}, 400, 10);
  EXPECT_EQ(W->LayerVisibilityPauses(), 1);
  W->TimeLineEndPress();
  EXPECT_EQ(W->LayerVisibilityPauses(), 0);
  EXPECT_FALSE(W->FTimeLineMouseDown);
}

// Lane icons in the header and item hints: the lane's name below the pointer 100 ms later, nothing
// for a slide, "Титры" and the length for a title; the lane header buttons stay beside their lanes.
TEST_F(MainTimeLineSplit, HintsAndHeaderButtons) {
  TWatchdog Watchdog;
  TCustomHint* Hint = TL->BallonHint;
  ASSERT_NE(Hint, nullptr);
  const TTimeLineBlock& B = *TL->TimeLineBlock;
  const TTimeLineLayer* MusicLane = B.LayerMusic.get();
  ASSERT_TRUE(MusicLane && MusicLane->Icon && MusicLane->Icon->Width() > 0);
  const int32_t X = (45 - MusicLane->Icon->Width()) / 2 + 1;
  const int32_t Y = MusicLane->Top + MusicLane->Height() / 2;
  EXPECT_EQ(W->TimeLineLaneIconHint(X, Y), QStringLiteral("Основная звуковая дорожка"));
  EXPECT_EQ(W->TimeLineLaneIconHint(80, Y), QString());
  TL->FLastMouseMove = TPoint(X, Y);
  W->TimeLineMouseMove(TL, {}, X, Y);
  EXPECT_EQ(Hint->Title(), QStringLiteral("Основная звуковая дорожка"));
  ASSERT_TRUE(WaitFor([&] { return Hint->isVisible(); }));
  EXPECT_GT(Hint->Point().Y, TL->mapToGlobal(QPoint(X, Y)).y() + 24);
  W->TimeLineMouseMove(TL, {}, 80, Y);
  EXPECT_FALSE(Hint->Showing());

  for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
    const TVideoItem* V = TL->FrameList().GetFrame(i)->DataPointer;
    SCOPED_TRACE(int(V->TypeItem));
    Hint->SetTitle(QString());
    W->TimeLineSlideMouseEnter(TL, i);
    if (V->TypeItem == tiSlide) {
      EXPECT_EQ(Hint->Title(), QString());
    }
    if (V->TypeItem == tiTitle) {
      EXPECT_EQ(Hint->Title(), TMainForm::TimeLineItemHint(QStringLiteral("Титры"), V->Duration * 1000));
    }
    W->TimeLineSlideMouseLeave(TL, i);
    EXPECT_EQ(Hint->Title(), QString());
  }
  EXPECT_EQ(TMainForm::TimeLineItemHint(QStringLiteral("a.mp4"), 3723004000),
            QStringLiteral("  a.mp4  \n  01:02:03.004  "));

  // Header buttons: the pair around the middle of a lane, a lone "on" button centred.
  TImageButton On(W.get()), Link(W.get());
  On.resize(20, 16);
  Link.resize(20, 16);
  W->ButtonMusicOn = &On;
  W->ButtonMusicLink = &Link;
  Link.show();
  W->TimeLineVertScrollBarOnChange(nullptr);
  const int32_t Mid = MusicLane->Top + MusicLane->Height() / 2;
  EXPECT_EQ(On.y(), Mid - 16 - 2);
  EXPECT_EQ(Link.y(), Mid + 2);
  Link.hide();
  W->TimeLineVertScrollBarOnChange(nullptr);
  EXPECT_EQ(On.y(), MusicLane->Top + (MusicLane->Height() - 16) / 2);
  W->ButtonMusicOn = nullptr;
  W->ButtonMusicLink = nullptr;
}

// The overlay lanes' switches follow their lanes as the lanes scroll and are not shown over the ruler
// once their lane has scrolled up under it; they come back with the lane.
TEST_F(MainTimeLineSplit, LaneSwitchesStayOffTheRuler) {
  TWatchdog Watchdog;
  const TTimeLineBlock& B = *TL->TimeLineBlock;
  TImageScrollBar* Bar = TL->VertScrollBar;
  ASSERT_NE(Bar, nullptr);
  // A timeline lower than its lanes, so that they scroll.
  TL->resize(TL->width(), B.LayerTime->Height() + B.LayerLayers->Height() + B.LayerVideoLayers->Height() + 40);
  TL->UpdateVertScrollBar();
  ASSERT_GT(Bar->Max(), Bar->PageSize());
  const int32_t RulerBottom = B.LayerTime->Top + B.LayerTime->Height();
  struct TSwitches {
    const char* Name;
    const TTimeLineLayer* Lane;
    TImageButton* On;
    TImageButton* Link;
  };
  const TSwitches Lanes[] = {{"overlay", B.LayerLayers.get(), W->ButtonLayersOn, W->ButtonLayersLink},
                             {"video", B.LayerVideoLayers.get(), W->ButtonVideoLayersOn, W->ButtonVideoLayersLink}};
  const auto Check = [&](const char* Where) {
    for (const TSwitches& L : Lanes) {
      SCOPED_TRACE(std::string(Where) + " " + L.Name);
      ASSERT_TRUE(L.On && L.Link);
      const int32_t Mid = L.Lane->Top + L.Lane->Height() / 2;
      const bool Tall = L.Lane->Height() >= 2 * L.On->height() + 4;
      EXPECT_EQ(L.On->y(), Mid - L.On->height() - 2);
      EXPECT_EQ(L.Link->y(), Mid + 2);
      EXPECT_EQ(L.On->isVisibleTo(W.get()), Tall && L.On->y() >= RulerBottom);
      EXPECT_EQ(L.Link->isVisibleTo(W.get()), Tall && L.Link->y() >= RulerBottom);
    }
  };
  Bar->SetPosition(0);
  W->TimeLineVertScrollBarOnChange(nullptr);
  Check("top");
  // The overlay lane scrolled up under the ruler, the video lane still below it.
  Bar->SetPosition(B.LayerVideoLayers->Top - RulerBottom);
  W->TimeLineVertScrollBarOnChange(nullptr);
  ASSERT_LT(B.LayerLayers->Top + B.LayerLayers->Height(), RulerBottom + 2);
  Check("scrolled");
  EXPECT_FALSE(W->ButtonLayersOn->isVisibleTo(W.get()));
  EXPECT_FALSE(W->ButtonLayersLink->isVisibleTo(W.get()));
  Bar->SetPosition(0);
  W->TimeLineVertScrollBarOnChange(nullptr);
  Check("back");
}

// The lanes' switches stand beside the lanes only: the storyboard, chosen by its button, shows none of
// them over its tiles, and the timeline's button brings them back beside their lanes.
TEST_F(MainTimeLineSplit, LaneSwitchesShowOnlyWithTheLanes) {
  TWatchdog Watchdog;
  const std::vector<TImageButton*> Switches{W->ButtonLayersOn, W->ButtonLayersLink, W->ButtonVideoLayersOn,
                                            W->ButtonVideoLayersLink, W->ButtonMusicOn, W->ButtonRecordsOn};
  const auto Shown = [&] {
    std::vector<bool> R;
    for (TImageButton* B : Switches) R.push_back(B && B->isVisibleTo(W.get()));
    return R;
  };
  QTest::mouseClick(W->ButtonModeTimeLine, Qt::LeftButton);
  ASSERT_EQ(TL->Mode(), tlmTimeLine);
  const std::vector<bool> WithLanes = Shown();
  EXPECT_EQ(WithLanes, std::vector<bool>(Switches.size(), true));
  QTest::mouseClick(W->ButtonModeStoryBoard, Qt::LeftButton);
  ASSERT_EQ(TL->Mode(), tlmStoryBoard);
  TL->repaint();
  EXPECT_EQ(Shown(), std::vector<bool>(Switches.size(), false));
  QTest::mouseClick(W->ButtonModeTimeLine, Qt::LeftButton);
  ASSERT_EQ(TL->Mode(), tlmTimeLine);
  EXPECT_EQ(Shown(), WithLanes);
}

// An overlay video bound to a picture layer that shows a video: refused positions leave project and
// history alone; an offered one cuts the track and its video at the cursor in one overlay step,
// the exit animation moving to the second half, and undo and redo restore both sides.
TEST_F(MainTimeLineSplit, OverlayVideoSplitsWithItsPictureLayer) {
  TWatchdog Watchdog;
  TPlxView* View = W->PlxView();
  auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  ASSERT_NE(Page, nullptr);
  TlayersList& Lane = TL->LayerVideoLayers();
  auto* O = dynamic_cast<TVideoLayerTrack*>(Lane.GetLayer(0));
  ASSERT_NE(O, nullptr);
  TPlxLayerPicture* L = TPlxLayerPicture::Create(Page);
  L->SetID(O->GetPlxIDFromIndex(0));
  L->Image()->SetFileName(O->VideoFileName);
  L->Image()->SetIsVideo(true);
  L->Image()->SetVideoDuration(O->VideoMaxDuration);
  L->Image()->SetVideoCutBgn(O->VideoCutBgn);
  L->Image()->SetVideoCutEnd(O->VideoCutEnd);
  O->SetPlxLayerToIndex(0, L);
  O->GetPlxRecFromIndex(0)->AnimationOut = 1u << atZoomOut;
  W->SaveTemplate();
  W->HistoryManager->Clear();
  const int64_t Begin = O->CutBegin, End = O->CutEnd, VideoBgn = O->VideoCutBgn, VideoEnd = O->VideoCutEnd;
  for (int64_t Pos : {Begin + 99, End - 99}) {
    SCOPED_TRACE(Pos);
    SelectVideoLayerOnly(0);
    PlaceCursor(Pos);
    EXPECT_FALSE(W->ButtonDivideTestEnable());
    const QStringList Before = ProjectModel(*W->Editor);
    W->SpeedButtonToolsDivideClick();
    EXPECT_EQ(W->HistoryManager->Count(), 0);
    EXPECT_EQ(Lane.Count(), 1);
    EXPECT_TRUE(SameProject(*W->Editor, Before));
  }
  const int64_t x = Begin + 700;
  SelectVideoLayerOnly(0);
  PlaceCursor(x);
  ASSERT_TRUE(W->ButtonDivideTestEnable());
  const QStringList A = ProjectModel(*W->Editor);
  W->SpeedButtonToolsDivideClick();
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_EQ(W->HistoryManager->LastRecordType(), hssrtOnlyLayers);
  EXPECT_FALSE(W->HistoryManager->Locked());
  ASSERT_EQ(Lane.Count(), 2);
  auto* N = dynamic_cast<TVideoLayerTrack*>(Lane.GetLayer(0) == O ? Lane.GetLayer(1) : Lane.GetLayer(0));
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(O->CutBegin, Begin);
  EXPECT_EQ(O->CutEnd, x);
  EXPECT_EQ(N->CutBegin, x);
  EXPECT_EQ(N->CutEnd, End);
  EXPECT_EQ(O->VideoCutBgn, VideoBgn);
  EXPECT_EQ(O->VideoCutEnd, VideoBgn + (x - Begin) * 1000);
  EXPECT_EQ(N->VideoCutBgn, O->VideoCutEnd);
  EXPECT_EQ(N->VideoCutEnd, VideoEnd);
  EXPECT_EQ(N->VideoFileName, O->VideoFileName);
  EXPECT_EQ(O->GetPlxRecFromIndex(0)->AnimationOut, 0u);
  EXPECT_EQ(N->GetPlxRecFromIndex(0)->AnimationOut, 1u << atZoomOut);
  const QStringList B = ProjectModel(*W->Editor);
  W->HistoryManager->Undo();
  EXPECT_TRUE(SameProject(*W->Editor, A));
  W->HistoryManager->Redo();
  EXPECT_TRUE(SameProject(*W->Editor, B));
}

// Cut ends are kept inside the video: the image takes the track's cut end; one past the video's
// length is pulled back to it, and the track's cut end and length follow.
TEST_F(MainTimeLineSplit, VideoLayerCutEndsStayInsideTheirVideo) {
  TWatchdog Watchdog;
  auto* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
  ASSERT_NE(Page, nullptr);
  auto* O = dynamic_cast<TVideoLayerTrack*>(TL->LayerVideoLayers().GetLayer(0));
  ASSERT_NE(O, nullptr);
  TPlxLayerPicture* L = TPlxLayerPicture::Create(Page);
  L->SetID(O->GetPlxIDFromIndex(0));
  L->Image()->SetFileName(O->VideoFileName);
  L->Image()->SetIsVideo(true);
  O->SetPlxLayerToIndex(0, L);
  struct TCase {
    int64_t Duration, TrackEnd, ImageEnd, CutEnd;
  };
  const int64_t Bgn = 100000, Begin = O->CutBegin;
  const TCase Cases[] = {
      {2000000, 1500000, 1500000, -1},                              // inside: the image follows the track
      {2000000, 2600000, 2000000, Begin + (2000000 - Bgn) / 1000},  // past the end: pulled back
      {2000000, 2000000, 2000000, -1},                              // at the end: left alone
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.TrackEnd);
    const int64_t CutEnd = O->CutEnd;
    L->Image()->SetVideoDuration(C.Duration);
    L->Image()->SetVideoCutBgn(Bgn);
    O->VideoCutBgn = Bgn;
    O->VideoCutEnd = C.TrackEnd;
    W->CorrectVideoLayersCutting();
    EXPECT_EQ(L->Image()->VideoCutEnd(), C.ImageEnd);
    EXPECT_EQ(O->VideoCutEnd, C.ImageEnd);
    EXPECT_EQ(O->CutEnd, C.CutEnd < 0 ? CutEnd : C.CutEnd);
  }
}

// Two clips joined by a transition share its time, and the preview's seek to the pressed time
// reports the earlier one: a press on the first visible pixel of a clip after the transition's tile
// (inside that shared time) still selects the pressed clip, after the seek as well.
TEST_F(MainTimeLineSplit, APressAfterATransitionsTileSelectsThePressedClip) {
  TWatchdog Watchdog;
  TL->SetMode(tlmTimeLine);
  for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
    TFrame* F = TL->FrameList().GetFrame(i);
    F->DataPointer->Transition.Duration = 1000;
    F->SetEffectDuration(1000);
  }
  W->InitTimesOffset();
  TL->TimeLineBlock->SetScale(30);
  TL->Resize();
  const TTimeLineLayerSlides& L = *TL->TimeLineBlock->LayerSlides;
  for (int32_t i = 1; i < TL->FrameList().Count(); ++i) {
    SCOPED_TRACE(i);
    TRect Box, Tile;
    for (const TSlideDrawInfo& e : L.SlidesVisible()) {
      if (e.Index == i) Box = e.Rect;
      if (e.Index == i - 1) Tile = e.TransitionRect;
    }
    ASSERT_FALSE(Box.IsEmpty());
    const QPoint P(std::max(Box.Left, Tile.Right + 1), Box.Top + 10);
    // Inside the time both clips play.
    ASSERT_TRUE(W->ClipCoversPos(i - 1, TL->GetTimeForPosition(P.x())));
    QTest::mousePress(TL, Qt::LeftButton, Qt::NoModifier, P);
    QTest::mouseRelease(TL, Qt::LeftButton, Qt::NoModifier, P);
    EXPECT_EQ(TL->FrameIndex(), i);
    ASSERT_TRUE(WaitFor([&] { return !W->FFPlayers->Seeking(true) && W->FFPlayers->FilePlayIndex() >= 0; }));
    // The seek has landed and its report of the clip shown has run.
    ASSERT_TRUE(WaitPreviewSettled(*W));
    EXPECT_EQ(TL->FrameIndex(), i);
  }
}

// The cursor line stands where the cursor is after a seek, a step and a stretch of playing (read
// from the control's picture), the position bar agrees with it, and a split cuts there.
TEST_F(MainTimeLineSplit, TheCursorLineShowsWhereTheSplitCuts) {
  TWatchdog Watchdog;
  WithoutTransitions();
  TL->SetMode(tlmTimeLine);
  TL->TimeLineBlock->SetScale(60);
  TL->Resize();
  const TBitmap32* Line = TL->TimeLineBlock->LayerThumb->ThumbDrawer.NormalDrawer.BitmapLeft();
  ASSERT_NE(Line, nullptr) << "the skin gives the cursor its picture";
  const QRgb LineColour = Line->Pixel(Line->Width() / 2, Line->Height() / 2) & 0xFFFFFF;
  TTimeLineLayerSlides& Clips = *TL->TimeLineBlock->LayerSlides;
  // The columns of the clip lane's middle row drawn in the line's colour.
  const auto DrawnColumns = [&] {
    const QImage Shot = TL->grab().toImage();
    const int Y = Clips.Top + Clips.Height() / 2;
    std::vector<int> Xs;
    for (int X = TimeLineHeaderWidth; X < Shot.width(); ++X)
      if ((Shot.pixel(X, Y) & 0xFFFFFF) == LineColour) Xs.push_back(X);
    return Xs;
  };
  // The preview's seeks and its delayed reload (after an undo) are over.
  const auto Settle = [&] {
    ASSERT_TRUE(WaitFor([&] {
      return !W->FFPlayers->Seeking(true) && !W->FFPlayers->TimerSeekEnabled() && !W->TimerLoadVideo->Enabled();
    }));
    QCoreApplication::processEvents();
  };
  struct TStep {
    const char* Name;
    std::function<void()> Act;
  };
  const TStep Steps[] = {
      {"seek", [&] {
         W->SetProgressBarPosition(600);
         W->ProgressBarChangePosEnd(600);
       }},
      {"step", [&] {
         W->ButtonNextStepClick(W->ButtonNextStep);
       }},
      {"play", [&] {
         const int64_t From = W->ProgressBarPosition();
         W->ButtonPlayClick(W->ButtonPlay);
         ASSERT_TRUE(WaitFor([&] { return W->FFPlayers->Playing() && W->ProgressBarPosition() > From + 100; }));
         W->ButtonPlayClick(W->ButtonPlay);
         ASSERT_TRUE(WaitFor([&] { return !W->FFPlayers->Playing(); }));
       }},
  };
  // The opened project's preview is loaded before the first step.
  Settle();
  int64_t Last = -1;
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.Name);
    SelectClipOnly(0);
    S.Act();
    Settle();
    EXPECT_TRUE(WaitFor([&] { return TL->TimePosition() != Last; })) << "the step moved the cursor";
    Settle();
    const int64_t T = TL->TimePosition();
    Last = T;
    EXPECT_EQ(W->ProgressBarPosition(), T);
    const int X = TimeLineHeaderWidth + TimeToContentPixels(T, TL->TimeLineBlock->Scale()) - TL->ScrollBar->Position();
    const std::vector<int> Xs = DrawnColumns();
    EXPECT_TRUE(std::find(Xs.begin(), Xs.end(), X) != Xs.end()) << "the line at x = " << X;
    EXPECT_LE(Xs.size(), 3u);
    // The split's new clip starts at the line's time (to the video's frame). Where playing stops
    // depends on the machine's pace, so the split is made in the clip under the line; should the
    // line stop on a bound where no split is offered, the playing step has nothing to cut.
    int32_t Under = -1;
    for (int32_t i = 0; i < TL->FrameList().Count() && Under < 0; ++i)
      if (W->ClipCoversPos(i, T)) Under = i;
    ASSERT_GE(Under, 0);
    SelectClipOnly(Under);
    const bool Offered = W->ButtonDivideTestEnable();
    if (!Offered && std::string(S.Name) == "play") continue;
    ASSERT_TRUE(Offered);
    W->SpeedButtonToolsDivideClick();
    ASSERT_EQ(TL->FrameList().Count(), TProjectShape::Small().Clips + 1);
    W->InitTimesOffset();
    EXPECT_NEAR(TL->FrameList().GetFrame(Under + 1)->DataPointer->time_offset_us / 1000, T, 40);
    W->HistoryManager->Undo();
    ASSERT_EQ(TL->FrameList().Count(), TProjectShape::Small().Clips);
    Settle();
  }
}

// The zoom buttons, the slider and Ctrl with the wheel step through the same zoom steps and the
// slider shows the step.
TEST_F(MainTimeLineSplit, TheZoomControlsStepTheScaleAndTheSliderFollows) {
  TWatchdog Watchdog;
  TL->SetMode(tlmTimeLine);
  TTimeLineBlock& B = *TL->TimeLineBlock;
  TPosbar* Slider = W->PosbarZoom;
  ASSERT_EQ(Slider->Max(), TimeLineScaleCount - 1);
  const int Middle = 11;
  struct TWay {
    const char* Name;
    std::function<void(bool In)> Zoom;
  };
  const QPoint Pointer(500, TL->height() / 2);
  const TWay Ways[] = {
      {"buttons", [&](bool In) { QTest::mouseClick(In ? W->ButtonZoomIn : W->ButtonZoomOut, Qt::LeftButton); }},
      {"slider", [&](bool In) {
         const int To = Slider->Position() + (In ? 1 : -1);
         // A click on the bar where the next step lies.
         for (int X = 0; X < Slider->width(); ++X) {
           QTest::mouseClick(Slider, Qt::LeftButton, Qt::NoModifier, QPoint(X, Slider->height() / 2));
           if (Slider->Position() == To) return;
         }
         ADD_FAILURE() << "no place of the slider shows step " << To;
       }},
      {"wheel", [&](bool In) {
         QWheelEvent E(QPointF(Pointer), QPointF(TL->mapToGlobal(Pointer)), QPoint(), QPoint(0, In ? 120 : -120),
                       Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(TL, &E);
       }},
  };
  for (const TWay& Way : Ways) {
    SCOPED_TRACE(Way.Name);
    B.SetScaleToIndex(Middle);
    TL->Resize();
    TL->ScrollBar->SetPosition(0);
    B.SetTimePosition(1500);
    ASSERT_EQ(Slider->Position(), Middle);
    for (bool In : {true, true, false}) {
      const int Before = Slider->Position();
      Way.Zoom(In);
      const int Want = Before + (In ? 1 : -1);
      EXPECT_DOUBLE_EQ(B.Scale(), TimeLineScales[Want]);
      EXPECT_EQ(Slider->Position(), Want);
    }
  }
}

// ---- Split in a project of clips joined by transitions ----

namespace split_shape {

// A 4-s 160 x 120 video with sound at 25 frames a second, and a picture, made at test time.
QString SplitShapeVideo() {
  return MakeMediaFile(QStringLiteral("split-shape-4s.mp4"),
                       QStringList{"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=4", "-f", "lavfi", "-i",
                                   "sine=f=440:d=4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                   "-c:a", "aac", "-shortest"});
}

QString SplitShapePicture() {
  const QString File = MakeTestDir(QStringLiteral("split-shape")) + QStringLiteral("photo.png");
  QImage I(160, 120, QImage::Format_RGB32);
  I.fill(QColor(40, 120, 200));
  EXPECT_TRUE(I.save(File));
  return File;
}

// What a clip holds on the time line: its kind, its cuts or length, its transition and its start.
struct TSplitClipTimes {
  int32_t Type;
  int64_t CutBegin, CutEnd, Duration;
  int32_t Transition, EffectDuration;
  int64_t Start;
  bool operator==(const TSplitClipTimes&) const = default;
};
std::ostream& operator<<(std::ostream& S, const TSplitClipTimes& C) {
  return S << "{type " << C.Type << ", cuts " << C.CutBegin << ".." << C.CutEnd << ", length " << C.Duration
           << ", transition " << C.Transition << "/" << C.EffectDuration << ", start " << C.Start << "}";
}

// Five 4-s videos and a 6-s photo, added through the window's add-media queue, every clip with a 2-s
// transition: the videos start at 0, 2, 4 and 6 s, the photo at 8 s, the last video at 12 s; the
// project is 16 s long. The timeline shows 25 pixels a second, one pixel to a video frame.
class MainSplitShape : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
    const QString Video = SplitShapeVideo(), Photo = SplitShapePicture();
    ASSERT_FALSE(Video.isEmpty());
    W = ShownMainWindow();
    W->resize(1400, 900);
    W->AddFiles({Video, Video, Video, Video, Photo, Video});
    RunAddMediaQueue(*W);
    TL = W->TimeLineEx;
    ASSERT_EQ(TL->FrameList().Count(), 6);
    TFrame* P = TL->FrameList().GetFrame(4);
    ASSERT_EQ(P->DataPointer->TypeItem, tiPhoto);
    P->DataPointer->Duration = 6000;
    P->SetDuration(6000);
    P->SetCutRight(P->CutLeft() + 6000);
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
      TFrame* F = TL->FrameList().GetFrame(i);
      F->DataPointer->Transition.Duration = 2000;
      F->SetEffectDuration(2000);
    }
    W->InitTimesOffset();
    TL->SetMode(tlmTimeLine);
    TL->TimeLineBlock->SetScale(12.5);
    TL->Resize();
    TL->ScrollBar->SetPosition(0);
    W->UpdateStatusBar();
    ASSERT_TRUE(WaitPreviewSettled(*W));
    W->HistoryManager->Clear();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
  }
  std::vector<TSplitClipTimes> Times() const {
    std::vector<TSplitClipTimes> Out;
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
      const TFrame* F = TL->FrameList().GetFrame(i);
      const TVideoItem* V = F->DataPointer;
      const auto* VF = dynamic_cast<const TVideoItemFile*>(V);
      Out.push_back({int32_t(V->TypeItem), VF ? VF->CutBegin : 0, VF ? VF->CutEnd : 0, VF ? 0 : V->Duration,
                     V->Transition.Duration, F->EffectDuration(), V->time_offset_us / 1000});
    }
    return Out;
  }
  // The project's model with each clip's lines as one group, its number taken out, so that the clips
  // after a split compare with what they were one place earlier; the other lines in Rest.
  static std::vector<QStringList> ClipGroups(const QStringList& Model, QStringList& Rest) {
    static const QRegularExpression Number(QStringLiteral("^clip [0-9]+ "));
    std::vector<QStringList> Groups;
    bool InClip = false;
    for (QString Line : Model) {
      if (Line.startsWith(QStringLiteral("clip "))) {
        Groups.emplace_back();
        Groups.back() << Line.replace(Number, QStringLiteral("clip "));
        InClip = true;
      } else if (InClip && Line.startsWith(QStringLiteral("  "))) {
        Groups.back() << Line;
      } else {
        InClip = false;
        Rest << Line;
      }
    }
    return Groups;
  }
  // The x of a time on the control, the timeline scrolled to its start.
  int32_t XOf(int64_t Ms) const {
    return TimeLineHeaderWidth + TimeToContentPixels(Ms, TL->TimeLineBlock->Scale()) - TL->ScrollBar->Position();
  }
  // A click as a user gives it: the pointer moved there first.
  void ClickAt(QPoint At) {
    ASSERT_TRUE(MovePointerTo(TL, At));
    QTest::mouseClick(TL, Qt::LeftButton, Qt::NoModifier, At);
    QApplication::processEvents();
  }
  // A click on the clip lane at a time, then on the ruler at another: the clip selected, the cursor
  // there; the preview's seek to it is over.
  void SelectAndPlaceCursor(int64_t ClipAt, int64_t CursorAt) {
    const TTimeLineLayerSlides& Lane = *TL->TimeLineBlock->LayerSlides;
    ClickAt(QPoint(XOf(ClipAt), Lane.Top + Lane.Height() / 2));
    ClickAt(QPoint(XOf(CursorAt), 10));
    ASSERT_TRUE(WaitPreviewSettled(*W));
    QApplication::processEvents();
  }
  std::unique_ptr<TMainForm> W;
  TTimeLineEx* TL = nullptr;
};

}  // namespace split_shape

using namespace split_shape;

// A cut anywhere a split is offered, the window driven as a user drives it (a click on the clip, on
// the ruler, on the split button): in a video, in the photo, beside and inside the transitions and
// near the project's ends. The clip under the cursor becomes two, the first half without a
// transition to the second. Each half keeps the one transition it touches (the first the one into
// the clip, the second the clip's own) and may give it its whole length: where it can, every other
// clip, every transition, the music lane and the project's length keep their values. Only a cut
// inside a transition shortens that transition to the half's length, and what follows it moves by
// the difference. The cursor stays at the cut, where the second half starts; one undo step gives the
// project before.
TEST_F(MainSplitShape, ASplitChangesOnlyTheSplitClip) {
  TWatchdog Watchdog;
  // The music and voice lanes, linked to the clips: a music track from 10.5 s to 13.5 s, a voice
  // track in the project's last second, from 15.2 s to 15.7 s.
  TL->SetLaneLinks(true, true, true, true);
  for (const auto& [Lane, Start, Length] : {std::tuple{&TL->LayerMusic(), 10500, 3000}, std::tuple{&TL->LayerRecords(), 15200, 500}}) {
    auto T = std::make_unique<TMusicTrack>(Lane);
    T->FileName = SplitShapeVideo();
    T->Duration = 4000;
    T->CutBegin = 0;
    T->CutEnd = Length;
    T->SilenceDuration = Start;
    Lane->AddTrack(std::move(T), true);
  }
  W->HistoryManager->Clear();
  struct TCase {
    const char* Name;
    int64_t Cut;
    int32_t Clip;  // the clip under the cut
    int32_t Into;  // the transition into the first half afterwards
    int32_t Own;   // the second half's transition afterwards
  };
  // Cuts in the videos lie on their frames (25 a second).
  const TCase Cases[] = {
      {"in the photo, 2 s in, where the transition into it ends", 10000, 4, 2000, 2000},
      {"in the photo's middle", 11000, 4, 2000, 2000},
      {"in the photo, a frame after the transition into it", 10040, 4, 2000, 2000},
      {"in the photo, a frame before the transition out of it", 11960, 4, 2000, 2000},
      {"in the first video, a frame before its transition begins", 1960, 0, 0, 2000},
      {"just after the project's start", 80, 0, 0, 2000},
      {"just before the project's end", 15880, 5, 2000, 120},
      {"in a video, inside the transition into it", 3000, 1, 1000, 2000},
      {"in a video, past its first frame", 2080, 1, 80, 2000},
      {"in the photo, inside the transition into it", 9000, 4, 1000, 2000},
      {"in the last video, inside the transition into it", 13000, 5, 1000, 2000},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::vector<TSplitClipTimes> Before = Times();
    const QStringList Model = ProjectModel(*W->Editor);
    ASSERT_EQ(W->Editor->GetProjectDuration(), 16000);
    const QString Shown = W->LabelPrjDuration->Caption();
    const int64_t Music = TL->LayerMusic().GetOffsetTimeTrack(0), Voice = TL->LayerRecords().GetOffsetTimeTrack(0);
    const TSplitClipTimes& Old = Before[size_t(C.Clip)];
    const int32_t InOld = C.Clip > 0 ? Before[size_t(C.Clip - 1)].Transition : 0;
    const bool Last = C.Clip + 1 == int32_t(Before.size());
    // The clip is clicked where it is drawn, between the middles of its transitions, away from the
    // cut (the cursor's mark stands where the click put it).
    const int64_t Box0 = Old.Start + InOld / 2;
    const int64_t Box1 = Old.Start + Old.Duration + Old.CutEnd - Old.CutBegin - (Last ? 0 : Old.Transition / 2);
    SelectAndPlaceCursor(C.Cut < (Box0 + Box1) / 2 ? Box0 + (Box1 - Box0) * 3 / 4 : Box0 + (Box1 - Box0) / 4, C.Cut);
    ASSERT_EQ(TL->TimePosition(), C.Cut);
    ASSERT_EQ(W->ProgressBarPosition(), C.Cut);
    ASSERT_EQ(TL->FrameIndex(), C.Clip);
    ASSERT_TRUE(W->SpeedButtonToolsDivide->isEnabled());
    // The steps kept once the split has cut off what an undo left to redo.
    const int32_t Index = W->HistoryManager->HistoryIndex();
    const int32_t Steps = Index < 0 ? W->HistoryManager->Count() : std::min(W->HistoryManager->Count(), Index);
    QTest::mouseClick(W->SpeedButtonToolsDivide, Qt::LeftButton);
    ASSERT_EQ(TL->FrameList().Count(), int32_t(Before.size()) + 1);
    EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);

    // How far the clips after each half move: by what the transition into the first half gave up,
    // and after the second by what its own gave up.
    const int64_t Shift = InOld - C.Into, After2 = Shift + (Last ? 0 : Old.Transition - C.Own);
    const std::vector<TSplitClipTimes> After = Times();
    for (int32_t i = 0; i < int32_t(Before.size()); ++i) {
      if (i == C.Clip) continue;
      TSplitClipTimes Want = Before[size_t(i)];
      if (i == C.Clip - 1) Want.Transition = Want.EffectDuration = C.Into;
      if (i > C.Clip) Want.Start += After2;
      EXPECT_EQ(After[size_t(i < C.Clip ? i : i + 1)], Want) << "clip " << i;
    }
    const TSplitClipTimes& First = After[size_t(C.Clip)];
    const TSplitClipTimes& Second = After[size_t(C.Clip + 1)];
    EXPECT_EQ(First.Start, Old.Start + Shift);
    EXPECT_EQ(First.Transition, 0);
    EXPECT_EQ(First.EffectDuration, 0);
    EXPECT_EQ(Second.Transition, C.Own);
    EXPECT_EQ(Second.EffectDuration, C.Own);
    EXPECT_EQ(Second.Start, C.Cut + Shift);
    EXPECT_EQ(W->Editor->GetProjectDuration(), 16000 + After2);
    if (After2 == 0) {
      EXPECT_EQ(W->LabelPrjDuration->Caption(), Shown);
    }
    EXPECT_EQ(TL->TimePosition(), C.Cut + Shift);
    EXPECT_EQ(W->ProgressBarPosition(), C.Cut + Shift);
    // The tracks follow the clips only where they start after the middle of a transition that gave
    // up some of its length into a clip after it (the last clip's own leads nowhere).
    const int64_t Middle = C.Clip > 0 ? Old.Start + InOld / 2 : 0;
    EXPECT_EQ(TL->LayerMusic().GetOffsetTimeTrack(0), Music + (Shift != 0 && Music >= Middle ? Shift : 0));
    EXPECT_EQ(TL->LayerRecords().GetOffsetTimeTrack(0), Voice + (Shift != 0 && Voice >= Middle ? Shift : 0));

    // The model of every other clip is what it was; with nothing moved, the lanes and the project's
    // settings are too.
    QStringList RestBefore, RestAfter;
    const std::vector<QStringList> GroupsBefore = ClipGroups(Model, RestBefore);
    const std::vector<QStringList> GroupsAfter = ClipGroups(ProjectModel(*W->Editor), RestAfter);
    ASSERT_EQ(GroupsAfter.size(), GroupsBefore.size() + 1);
    for (int32_t i = 0; i < int32_t(GroupsBefore.size()); ++i) {
      if (i == C.Clip || (i == C.Clip - 1 && Shift != 0)) continue;
      EXPECT_EQ(GroupsAfter[size_t(i < C.Clip ? i : i + 1)], GroupsBefore[size_t(i)]) << "clip " << i;
    }
    if (Shift == 0) {
      EXPECT_EQ(RestAfter, RestBefore);
    }

    ASSERT_TRUE(W->SpeedButtonUndo->isEnabled());
    QTest::mouseClick(W->SpeedButtonUndo, Qt::LeftButton);
    EXPECT_TRUE(SameProject(*W->Editor, Model));
    W->InitTimesOffset();
    EXPECT_EQ(Times(), Before);
    ASSERT_TRUE(WaitPreviewSettled(*W));
  }
}

// The shape a split leaves is one the project keeps: the fit before saving a video changes nothing,
// and the project saved and opened again has every clip, transition and length it had (halves that
// hold a transition as long as themselves, and one a cut inside a transition shortened).
TEST_F(MainSplitShape, ASplitProjectOpensAgainAsItWasSaved) {
  TWatchdog Watchdog;
  struct TCut {
    int64_t At, ClickAt;
  };
  for (const TCut& C : {TCut{10000, 12000}, TCut{1960, 750}, TCut{2080, 4500}}) {
    SelectAndPlaceCursor(C.ClickAt, C.At);
    const int32_t Clips = TL->FrameList().Count();
    QTest::mouseClick(W->SpeedButtonToolsDivide, Qt::LeftButton);
    ASSERT_EQ(TL->FrameList().Count(), Clips + 1) << C.At;
    ASSERT_TRUE(WaitPreviewSettled(*W));
  }
  W->InitTimesOffset();
  const std::vector<TSplitClipTimes> Split = Times();
  const int64_t Length = W->Editor->GetProjectDuration();
  ASSERT_EQ(Length, 16000 + 1920);
  EXPECT_FALSE(W->FitTransitions());
  EXPECT_EQ(Times(), Split);
  const QStringList Model = ProjectModel(*W->Editor);
  const QString File = MakeTestDir(QStringLiteral("split-shape-saved")) + QStringLiteral("split.prjnsp");
  W->Editor->SaveProject(File, false, false);
  ASSERT_TRUE(QFile::exists(File));

  W.reset();
  ProgramClosing = false;
  W = ShownMainWindow();
  OpenSharedProject(*W, File);
  TL = W->TimeLineEx;
  QStringList RestSaved, RestOpened;
  EXPECT_EQ(ClipGroups(ProjectModel(*W->Editor), RestOpened), ClipGroups(Model, RestSaved));
  W->InitTimesOffset();
  EXPECT_EQ(Times(), Split);
  EXPECT_EQ(W->Editor->GetProjectDuration(), Length);
}

// A length typed on a storyboard transition tile, as a user types it: a click on the tile's length,
// the keys, Enter. A length its clips cannot take gives the longest they can (half of the clip
// before it and of the one after it) and the balloon over the tile says why and what was set; a
// length that fits is taken as typed and nothing is said.
TEST_F(MainSplitShape, ATypedTransitionLengthTooLongTakesTheLongestAndSaysWhy) {
  TWatchdog Watchdog;
  TL->SetMode(tlmStoryBoard);
  TL->Resize();
  struct TCase {
    const char* Keys;
    int32_t Length;
    bool Told;
  };
  for (const TCase& C : {TCase{"30", 2000, true}, TCase{"1,5", 1500, false}, TCase{"7", 2000, true}}) {
    SCOPED_TRACE(C.Keys);
    // The preview's seek after the last edit is over; the storyboard shows its start.
    ASSERT_TRUE(WaitPreviewSettled(*W));
    TL->ScrollBar->SetPosition(0);
    TL->repaint();
    const TFrameImageInfo* Tile = nullptr;
    for (const TFrameImageInfo& T : TL->CurrentFrames)
      if (T.Index == 1) Tile = &T;
    ASSERT_NE(Tile, nullptr) << "the second clip's tile is shown";
    const QPoint At((Tile->EffectTimeRect.Left + Tile->EffectTimeRect.Right) / 2,
                    (Tile->EffectTimeRect.Top + Tile->EffectTimeRect.Bottom) / 2);
    ASSERT_TRUE(TL->rect().contains(At)) << At.x() << "," << At.y() << " in " << TL->width() << "x" << TL->height();
    ClickAt(At);
    ASSERT_TRUE(TL->EditorShown());
    QWidget* Typed = QApplication::focusWidget();
    ASSERT_NE(Typed, nullptr);
    QTest::keyClicks(Typed, QString::fromLatin1(C.Keys));
    QTest::keyClick(Typed, Qt::Key_Return);
    EXPECT_FALSE(TL->EditorShown());
    const TFrame* F = TL->FrameList().GetFrame(1);
    EXPECT_EQ(F->EffectDuration(), C.Length);
    EXPECT_EQ(F->DataPointer->Transition.Duration, C.Length);
    EXPECT_EQ(TL->BallonHint->isVisible(), C.Told);
    if (C.Told) {
      EXPECT_TRUE(TL->BallonHint->Title().contains(QStringLiteral("не дольше половины"))) << TL->BallonHint->Title().toStdString();
      EXPECT_TRUE(TL->BallonHint->Title().contains(QStringLiteral("2.0 сек."))) << TL->BallonHint->Title().toStdString();
    }
    TL->BallonHint->HideHint();
  }
}

// The transition a half of a split clip holds with its whole length is one the length commands
// take as it is: the clip lane's pop-up offers that length (and not a longer one), and its editor,
// opened from the pop-up and left with Enter, keeps it and says nothing.
TEST_F(MainSplitShape, AHalfsWholeLengthTransitionIsKeptByTheLengthCommands) {
  TWatchdog Watchdog;
  SelectAndPlaceCursor(12000, 10000);
  QTest::mouseClick(W->SpeedButtonToolsDivide, Qt::LeftButton);
  ASSERT_EQ(TL->FrameList().Count(), 7);
  ASSERT_TRUE(WaitPreviewSettled(*W));
  TFrame* Into = TL->FrameList().GetFrame(3);
  ASSERT_EQ(Into->DataPointer->Transition.Duration, 2000);
  ASSERT_EQ(TL->FrameList().GetFrame(4)->Duration(), 2000);
  TL->Resize();
  TL->repaint();
  // The transition into the first half, on the clip lane.
  const TTimeLineLayerSlides& Lane = *TL->TimeLineBlock->LayerSlides;
  QPoint At(-1, -1);
  for (int32_t y = Lane.Top; y < Lane.Top + Lane.Height() && At.x() < 0; ++y)
    for (int32_t x = TimeLineHeaderWidth; x < TL->width() && At.x() < 0; ++x) {
      const THitTestInfoSlide H = Lane.HitTestClient(TPoint(x, y), -1);
      if (H.IsTransition && H.TransitionSlideIndex == 3 && H.IsBtnEffect == btnNone) At = QPoint(x, y);
    }
  ASSERT_NE(At, QPoint(-1, -1)) << "the transition is shown";
  const QStringList Model = ProjectModel(*W->Editor);

  ASSERT_TRUE(MovePointerTo(TL, At));
  QTest::mouseClick(TL, Qt::RightButton, Qt::NoModifier, At);
  QApplication::processEvents();
  QMenu* Menu = W->PopupMenuTimeLine();
  ASSERT_TRUE(Menu && Menu->isVisible());
  QAction* Lengths = W->PopupMenuTimeLineItem(QStringLiteral("MI_EffectsDurations"));
  QAction* Two = W->PopupMenuTimeLineItem(QStringLiteral("MI_EffectsDur2"));
  QAction* Three = W->PopupMenuTimeLineItem(QStringLiteral("MI_EffectsDur3"));
  QAction* Typed = W->PopupMenuTimeLineItem(QStringLiteral("MI_EffectsDurEnter"));
  ASSERT_TRUE(Lengths && Two && Three && Typed && Lengths->menu());
  EXPECT_TRUE(Two->isEnabled());
  EXPECT_FALSE(Three->isEnabled());
  // "Задать вручную" from the submenu, as a user picks it.
  QTest::mouseMove(Menu, Menu->actionGeometry(Lengths).center());
  QTest::mouseClick(Menu, Qt::LeftButton, Qt::NoModifier, Menu->actionGeometry(Lengths).center());
  QMenu* Sub = Lengths->menu();
  ASSERT_TRUE(WaitFor([&] { return Sub->isVisible(); }));
  QTest::mouseMove(Sub, Sub->actionGeometry(Typed).center());
  QTest::mouseClick(Sub, Qt::LeftButton, Qt::NoModifier, Sub->actionGeometry(Typed).center());
  ASSERT_TRUE(WaitFor([&] { return TL->EditorShown(); }));
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == TL->Editor; }));
  QTest::keyClick(TL->Editor, Qt::Key_Return);
  EXPECT_FALSE(TL->EditorShown());
  EXPECT_EQ(Into->DataPointer->Transition.Duration, 2000);
  EXPECT_EQ(Into->EffectDuration(), 2000);
  EXPECT_FALSE(TL->BallonHint->isVisible());
  QStringList RestBefore, RestAfter;
  EXPECT_EQ(ClipGroups(ProjectModel(*W->Editor), RestAfter), ClipGroups(Model, RestBefore));
}
