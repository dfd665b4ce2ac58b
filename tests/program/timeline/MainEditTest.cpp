// The main window's edit commands (delete, move, duplicate, undo and redo) on a generated project
// opened in the window, as round trips through the history; the preview's seek target for a
// selected clip; the tool buttons and the clip pop-up against the selection; the clip icons after
// an update.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QMenu>
#include <functional>
#include <memory>
#include <vector>

#include "program/window/Main.h"
#include "program/MainWindowClips.h"
#include "engine/preview/Players.h"
#include "engine/overlay/OverlayDocument.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "foundation/SimploXML.h"
#include "foundation/MessageDialog.h"
#include "foundation/ContainerStream.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/MediaFixtures.h"
#include "support/ModalSupport.h"
#include "support/MainWindowSupport.h"
#include "support/ProjectGenerator.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// A generated project of Shape, saved once per shape and opened in a fresh window for each test.
class MainEdit : public ::testing::Test {
public:
  static TProjectShape Shape() {
    TProjectShape S = TProjectShape::Small();
    S.Clips = 6;
    S.OverlayTracks = 20;
    S.OverlayLevels = 2;
    return S;
  }
  static QString ProjectFile() {
    static const QString File =
        GenerateProjectFile(TestRootDir() + QStringLiteral("mainedit/"), Shape(), QStringLiteral("edit.prjnsp"));
    return File;
  }
  void SetUp() override {
    ProgramClosing = false;
    const QString File = ProjectFile();
    ASSERT_FALSE(File.isEmpty());
    W = ShownMainWindow();
    // Message boxes are counted and closed; the load's own progress window is left alone.
    int32_t Boxes = 0;
    QTimer Finder;
    Finder.setInterval(5);
    QObject::connect(&Finder, &QTimer::timeout, [&] {
      if (auto* Box = qobject_cast<TMessageForm*>(QApplication::activeModalWidget())) {
        ++Boxes;
        Box->done(-99);
      }
    });
    Finder.start();
    OpenSharedProject(*W, File);
    EXPECT_EQ(Boxes, 0);
    ASSERT_EQ(W->Editor->Count(), Shape().Clips);
    TL().SetLaneLinks(true, true, true, true);
    // The project holds the window's own overlay document from here on.
    W->SaveTemplate();
    W->HistoryManager->Clear();
    W->UndoRedoTestEnable();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
  }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  // Selects exactly the clips Indexes; the first is the current one.
  void SelectClips(const std::vector<int32_t>& Indexes) {
    TL().DeselectAll(-1);
    TL().SetFrameIndex(Indexes.empty() ? -1 : Indexes.front());
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) TL().FrameList().GetFrame(i)->SetSelect(false);
    for (int32_t i : Indexes) TL().FrameList().GetFrame(i)->SetSelect(true);
  }
  std::vector<const TVideoItem*> Order() {
    std::vector<const TVideoItem*> O;
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i) O.push_back(TL().FrameList().GetFrame(i)->DataPointer);
    return O;
  }
  std::unique_ptr<TMainForm> W;
};

// Each command leaves one new undo step whose undo gives the project before and redo the one after;
// the history is open again afterwards.
TEST_F(MainEdit, CommandsRoundTripThroughOneUndoStep) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Name;
    std::function<void(MainEdit&)> Run;
  };
  const std::vector<TCase> Cases{
      {"delete clips 1 and 3",
       [](MainEdit& T) {
         T.SelectClips({1, 3});
         T.W->SpeedButtonToolsDelClick();
       }},
      {"delete a music track",
       [](MainEdit& T) {
         T.SelectClips({});
         T.TL().SelectMusic(0);
         T.W->TimeLineDeleteDown(nullptr);
       }},
      {"delete the selected transitions",
       [](MainEdit& T) {
         T.SelectClips({2});
         T.TL().FrameList().GetFrame(1)->SetSelectEffect(true);
         T.TL().FrameList().GetFrame(2)->SetSelectEffect(true);
         T.W->TimeLineDeleteSelectedObjects();
       }},
      {"move clips 3 and 5 to the start",
       [](MainEdit& T) {
         T.SelectClips({3, 5});
         T.W->PopupMenuTimeLineMoveBeginClick();
       }},
      {"move clips 0 and 2 to the end",
       [](MainEdit& T) {
         T.SelectClips({0, 2});
         T.W->PopupMenuTimeLineMoveEndClick();
       }},
      {"duplicate clips 1 and 2",
       [](MainEdit& T) {
         T.SelectClips({1, 2});
         T.W->MenuItemEditDoubleClick(nullptr);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    if (HasFatalFailure()) return;
    const QStringList A = ProjectModel(*W->Editor);
    const int32_t Steps = W->HistoryManager->Count();
    C.Run(*this);
    const QStringList B = ProjectModel(*W->Editor);
    EXPECT_NE(A, B);
    EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);
    EXPECT_FALSE(W->HistoryManager->Locked());
    EXPECT_TRUE(W->SpeedButtonUndo->isEnabled());
    W->SpeedButtonUndoClick();
    EXPECT_TRUE(SameProject(*W->Editor, A));
    EXPECT_TRUE(W->SpeedButtonRedo->isEnabled());
    W->SpeedButtonRedoClick();
    EXPECT_TRUE(SameProject(*W->Editor, B));
    EXPECT_FALSE(W->HistoryManager->Locked());
    TearDown();
  }
}

// A whole-project step round trips the video-layer tracks too: each keeps the source, crop and
// sound it shows through undo and redo, whatever layer of the canvas it is bound to.
TEST_F(MainEdit, WholeStepKeepsEveryVideoLayerSource) {
  TWatchdog Watchdog;
  TlayersList& Videos = TL().LayerVideoLayers();
  ASSERT_GT(Videos.Count(), 0);
  const TVideoLayerTrack* V = Videos.GetVideoLayer(0);
  ASSERT_NE(V, nullptr);
  ASSERT_NE(V->GetPlxLayerFromIndex(0), nullptr);
  ASSERT_FALSE(V->VideoFileName.isEmpty());
  const QStringList A = ProjectModel(*W->Editor);
  THistorySPManager& H = *W->HistoryManager;
  H.AddRecord(thssrtStandard);
  H.Lock();
  SelectClips({1});
  W->SpeedButtonToolsDelClick();
  H.Unlock();
  const QStringList B = ProjectModel(*W->Editor);
  ASSERT_NE(A, B);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, A));
  W->SpeedButtonRedoClick();
  EXPECT_TRUE(SameProject(*W->Editor, B));
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, A));
}

// A delete that takes a video-layer track out of its linked lane frees the track's picture layer;
// undo makes that layer again, so that every lane entry is bound to a layer of the canvas and the
// restore runs to its end (no "Layer not found" in the log); redo frees it again.
TEST_F(MainEdit, UndoOfADeleteBringsBackTheVideoLayerItTookAway) {
  TWatchdog Watchdog;
  TlayersList& Videos = TL().LayerVideoLayers();
  ASSERT_EQ(Videos.Count(), 1);
  const int64_t LayerID = Videos.GetLayer(0)->GetPlxIDFromIndex(0);
  const QString Source = Videos.GetVideoLayer(0)->VideoFileName;
  // The clip under the track's start.
  const int64_t Begin = Videos.GetLayer(0)->CutBegin;
  int32_t Under = -1;
  for (int32_t i = 0; i < TL().FrameList().Count() && Under < 0; ++i) {
    const TVideoItem* I = TL().FrameList().GetFrame(i)->DataPointer;
    const int64_t Start = I->time_offset_us / 1000;
    if (Start <= Begin && Begin < Start + I->CutDuration()) Under = i;
  }
  ASSERT_GE(Under, 0);
  // Every entry of both lanes bound to a layer of the canvas with its own ID.
  const auto AllBound = [&] {
    for (TlayersList* Lane : {&TL().LayerLayers(), &TL().LayerVideoLayers()})
      for (int32_t i = 0; i < Lane->Count(); ++i)
        for (int64_t k = 0; k < Lane->GetLayer(i)->PlxCount(); ++k) {
          TPlxLayer* L = Lane->GetLayer(i)->GetPlxLayerFromIndex(k);
          if (!L || L->ID() != Lane->GetLayer(i)->GetPlxIDFromIndex(k)) return false;
        }
    return true;
  };
  TLogCapture Log;
  const QStringList A = ProjectModel(*W->Editor);
  SelectClips({Under});
  W->SpeedButtonToolsDelClick();
  const QStringList B = ProjectModel(*W->Editor);
  ASSERT_EQ(Videos.Count(), 0);
  EXPECT_EQ(FindLayerByID(W->PlxProjectView->View(), LayerID), nullptr);
  for (int32_t Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    W->SpeedButtonUndoClick();
    EXPECT_TRUE(SameProject(*W->Editor, A));
    ASSERT_EQ(Videos.Count(), 1);
    EXPECT_TRUE(AllBound());
    auto* P = dynamic_cast<TPlxLayerPicture*>(Videos.GetLayer(0)->GetPlxLayerFromIndex(0));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->ID(), LayerID);
    EXPECT_TRUE(P->Image()->IsVideo());
    EXPECT_EQ(P->Image()->FileName(), Source);
    W->SpeedButtonRedoClick();
    EXPECT_TRUE(SameProject(*W->Editor, B));
    EXPECT_EQ(Videos.Count(), 0);
    EXPECT_TRUE(AllBound());
  }
  EXPECT_EQ(Log.Lines.filter(QStringLiteral("Layer not found")), QStringList());
}

// Deleting several clips takes every selected clip's span out of the linked lanes, not only the
// current clip's.
TEST_F(MainEdit, DeletingSeveralClipsTakesEachSpanOutOfTheLinkedLanes) {
  TWatchdog Watchdog;
  // One music track across the whole project.
  TTrackList& Music = TL().LayerMusic();
  while (Music.Count() > 1) Music.DelTrack(Music.Count() - 1, false);
  TMusicTrack* Long = Music.GetTrack(0);
  Long->SilenceDuration = 0;
  Long->Duration = 60000;
  Long->CutBegin = 0;
  Long->CutEnd = 60000;
  W->InitTimesOffset();
  std::vector<std::pair<int64_t, int64_t>> Spans;
  int64_t Removed = 0;
  for (int32_t i : {1, 3}) {
    const TVideoItem* I = TL().FrameList().GetFrame(i)->DataPointer;
    const int64_t Start = I->time_offset_us / 1000;
    const int64_t End =
        Start + Round(double(I->CutDuration()) / EffectiveSpeed(I->UpdateVideo.SpeedVideo) - I->Transition.Duration);
    Spans.emplace_back(Start, End);
    Removed += End - Start;
  }
  int32_t Inside = 0;
  TlayersList& Overlay = TL().LayerLayers();
  for (int32_t i = 0; i < Overlay.Count(); ++i) {
    const int64_t B = Overlay.GetLayer(i)->CutBegin;
    for (const auto& [S, E] : Spans) Inside += S <= B && B < E;
  }
  ASSERT_GT(Inside, 0);
  const int32_t OverlayBefore = Overlay.Count();
  const std::vector<const TVideoItem*> Before = Order();
  SelectClips({1, 3});
  W->TimeLineDeleteSelectedObjects();
  EXPECT_EQ(Order(), (std::vector<const TVideoItem*>{Before[0], Before[2], Before[4], Before[5]}));
  EXPECT_EQ(Overlay.Count(), OverlayBefore - Inside);
  EXPECT_EQ(Music.GetAllTimeLength(true), 60000 - Removed);
}

// The moves give the documented orders; a move that changes nothing leaves no undo step.
TEST_F(MainEdit, MovesKeepTheSelectedClipsInOrderAndLeaveNoStepWhenNothingMoves) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Name;
    std::vector<int32_t> Selected;
    bool ToStart;
    std::vector<int32_t> Expected;
  };
  const std::vector<TCase> Cases{
      {"3 and 5 to the start", {3, 5}, true, {3, 5, 0, 1, 2, 4}},
      {"3 and 5 to the end", {3, 5}, false, {0, 1, 2, 4, 3, 5}},
      {"0 and 1 to the start", {0, 1}, true, {0, 1, 2, 3, 4, 5}},
      {"4 and 5 to the end", {4, 5}, false, {0, 1, 2, 3, 4, 5}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    W->HistoryManager->Clear();
    const std::vector<const TVideoItem*> Before = Order();
    const QStringList Model = ProjectModel(*W->Editor);
    SelectClips(C.Selected);
    if (C.ToStart)
      W->PopupMenuTimeLineMoveBeginClick();
    else
      W->PopupMenuTimeLineMoveEndClick();
    std::vector<const TVideoItem*> Expected;
    for (int32_t i : C.Expected) Expected.push_back(Before[size_t(i)]);
    EXPECT_EQ(Order(), Expected);
    EXPECT_FALSE(W->HistoryManager->Locked());
    const bool Moved = Expected != Before;
    EXPECT_EQ(W->HistoryManager->Count(), Moved ? 1 : 0);
    if (!Moved) {
      EXPECT_TRUE(SameProject(*W->Editor, Model));
    }
    EXPECT_EQ(TL().FrameIndex(), C.ToStart ? 0 : 5);
    // The project's list follows the timeline's order.
    for (int32_t i = 0; i < W->Editor->Count(); ++i) EXPECT_EQ(W->Editor->FrameItem(i), Expected[size_t(i)]);
  }
}

// Duplicating clips 1 and 2 gives 0, 1, 1', 2, 2', ...; the copies keep their source's kind and gain.
TEST_F(MainEdit, DuplicatePlacesEachCopyAfterItsSource) {
  TWatchdog Watchdog;
  TL().FrameList().GetFrame(1)->GainVolume = 1.5;
  const std::vector<const TVideoItem*> Before = Order();
  SelectClips({1, 2});
  W->PopupMenuTimeLineDoubleClick();
  const std::vector<const TVideoItem*> After = Order();
  ASSERT_EQ(After.size(), Before.size() + 2);
  EXPECT_EQ(After[0], Before[0]);
  EXPECT_EQ(After[1], Before[1]);
  EXPECT_EQ(After[3], Before[2]);
  EXPECT_EQ(After[5], Before[3]);
  for (int32_t i : {2, 4}) {
    EXPECT_NE(After[size_t(i)], After[size_t(i - 1)]);
    EXPECT_EQ(After[size_t(i)]->TypeItem, After[size_t(i - 1)]->TypeItem);
    EXPECT_EQ(After[size_t(i)]->CutDuration(), After[size_t(i - 1)]->CutDuration());
  }
  EXPECT_EQ(TL().FrameList().GetFrame(1)->GainVolume, 1.5);
  EXPECT_EQ(TL().FrameList().GetFrame(2)->GainVolume, 1.5);
  EXPECT_EQ(W->Editor->Count(), int32_t(After.size()));
}

// Selected transitions are deleted alone, even with clips selected; deleting every clip stops the
// preview.
TEST_F(MainEdit, DeleteTakesTransitionsAloneAndAnEmptyProjectStopsThePreview) {
  TWatchdog Watchdog;
  SelectClips({1, 2});
  TL().FrameList().GetFrame(1)->SetSelectEffect(true);
  W->TimeLineDeleteSelectedObjects();
  EXPECT_EQ(W->Editor->Count(), Shape().Clips);
  EXPECT_EQ(TL().FrameList().GetFrame(1)->DataPointer->Transition.Duration, 0);
  EXPECT_NE(TL().FrameList().GetFrame(2)->DataPointer->Transition.Duration, 0);

  std::vector<int32_t> All;
  for (int32_t i = 0; i < Shape().Clips; ++i) All.push_back(i);
  SelectClips(All);
  W->TimeLineDeleteSelectedObjects();
  EXPECT_EQ(W->Editor->Count(), 0);
  EXPECT_EQ(TL().FrameList().Count(), 0);
  EXPECT_FALSE(W->TimerView->Enabled());
  EXPECT_FALSE(W->FFPlayers->Playing());
  EXPECT_FALSE(W->HistoryManager->Locked());
}

// While an edit holds the history open, undo and redo do nothing and show disabled.
TEST_F(MainEdit, UndoAndRedoWaitWhileAnEditHoldsTheHistoryOpen) {
  TWatchdog Watchdog;
  const QStringList A = ProjectModel(*W->Editor);
  SelectClips({3, 5});
  W->PopupMenuTimeLineMoveBeginClick();
  const QStringList B = ProjectModel(*W->Editor);
  QAction* MenuUndo = W->MenuItem(QStringLiteral("MenuItemUndo"));
  QAction* MenuRedo = W->MenuItem(QStringLiteral("MenuItemRedo"));
  ASSERT_NE(MenuUndo, nullptr);
  ASSERT_NE(MenuRedo, nullptr);

  W->FEditRunsOpen = 1;
  W->UndoRedoTestEnable();
  EXPECT_FALSE(W->SpeedButtonUndo->isEnabled());
  EXPECT_FALSE(MenuUndo->isEnabled());
  W->MenuItemUndoClick(nullptr);
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, B));
  W->FEditRunsOpen = 0;
  W->UndoRedoTestEnable();
  EXPECT_TRUE(MenuUndo->isEnabled());
  W->MenuItemUndoClick(nullptr);
  EXPECT_TRUE(SameProject(*W->Editor, A));

  W->FEditRunsOpen = 1;
  W->UndoRedoTestEnable();
  EXPECT_FALSE(W->SpeedButtonRedo->isEnabled());
  EXPECT_FALSE(MenuRedo->isEnabled());
  W->SpeedButtonRedoClick();
  EXPECT_TRUE(SameProject(*W->Editor, A));
  W->FEditRunsOpen = 0;
  W->UndoRedoTestEnable();
  EXPECT_TRUE(MenuRedo->isEnabled());
  W->MenuItemRedoClick(nullptr);
  EXPECT_TRUE(SameProject(*W->Editor, B));
}

// Undo with the history left locked once stores the current state first, so redo returns to it.
TEST_F(MainEdit, UndoOpensAHistoryLeftLockedOnce) {
  TWatchdog Watchdog;
  const QStringList A = ProjectModel(*W->Editor);
  SelectClips({3, 5});
  W->PopupMenuTimeLineMoveBeginClick();
  const QStringList B = ProjectModel(*W->Editor);
  W->HistoryManager->Lock();
  W->SpeedButtonUndoClick();
  EXPECT_TRUE(SameProject(*W->Editor, A));
  EXPECT_FALSE(W->HistoryManager->Locked());
  W->SpeedButtonRedoClick();
  EXPECT_TRUE(SameProject(*W->Editor, B));
}

// Undo and redo leave the preview's main player open on the clip under the cursor when the step
// leaves that clip as it is, so that the step's seek only seeks it; a slot whose clip only moved
// follows it to its new place and stays open; a slot whose clip the step reads again or deletes
// lets it go (no slot is left holding a clip the storyboard lacks), and the seek after the step
// opens the clip as it now stands.
TEST_F(MainEdit, UndoKeepsThePreviewPlayerOfTheClipItLeavesAlone) {
  TWatchdog Watchdog;
  // A colour change of clip Index as a one-clip command makes it.
  const auto Colour = [](int32_t Index) {
    return [Index](MainEdit& T) {
      THistorySPManager& H = *T.W->HistoryManager;
      H.AddRecord(thssrtStandard);
      H.TrustClipMarks();
      H.Lock();
      TVideoItem* V = T.TL().FrameList().GetFrame(Index)->DataPointer;
      V->UpdateVideo.Brightness = (V->UpdateVideo.Brightness + 7) % 100;
      V->MarkEdited();
      H.Unlock();
      T.W->UndoRedoTestEnable();
    };
  };
  struct TCase {
    const char* Name;
    std::function<void(MainEdit&)> Edit;
    bool Kept;  // the main player stays open through undo and redo
  };
  const std::vector<TCase> Cases{
      {"a colour change of clip 3, the cursor on clip 1", Colour(3), true},
      {"clip 4 deleted, the cursor on clip 1",
       [](MainEdit& T) {
         T.SelectClips({4});
         T.W->SpeedButtonToolsDelClick();
       },
       true},
      {"a colour change of clip 1 under the cursor", Colour(1), false},
      {"clip 4 moved to the start, the cursor on clip 1",
       [](MainEdit& T) {
         T.SelectClips({4});
         T.W->PopupMenuTimeLineMoveBeginClick();
       },
       true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A window made while another goes would find the program closing.
    TearDown();
    SetUp();
    if (HasFatalFailure()) return;
    TVideoItem* Cursor = TL().FrameList().GetFrame(1)->DataPointer;
    // The main player on the clip under the cursor, as a seek after a command leaves it.
    const auto SeekToCursor = [&] {
      W->InitTimesOffset();
      W->FFPlayersSeek(Cursor->time_offset_us + int64_t(Cursor->CutDuration()) * 500, true, false);
      TPlayerContext* Slot = W->FFPlayers->MainPlayerContext();
      WaitFor([&] { return Slot->VideoItem() == Cursor && !W->FFPlayers->Seeking(true); });
    };
    const auto NoStraySlot = [&] {
      for (int32_t s = 0; s < W->FFPlayers->Count(); ++s) {
        const TVideoItem* Held = W->FFPlayers->GetPlayerContext(s)->VideoItem();
        bool Present = !Held;
        for (int32_t i = 0; i < TL().FrameList().Count(); ++i) Present = Present || TL().FrameList().GetFrame(i)->DataPointer == Held;
        EXPECT_TRUE(Present) << "slot " << s;
        // A slot that holds a clip holds it at the clip's place.
        const int32_t At = W->FFPlayers->GetPlayerContext(s)->IndexVideo();
        if (Held) {
          EXPECT_TRUE(At >= 0 && At < TL().FrameList().Count() && TL().FrameList().GetFrame(At)->DataPointer == Held)
              << "slot " << s;
        }
      }
    };
    const QStringList A = ProjectModel(*W->Editor);
    C.Edit(*this);
    const QStringList B = ProjectModel(*W->Editor);
    ASSERT_NE(A, B);
    for (const bool Back : {true, false}) {
      SCOPED_TRACE(Back ? "undo" : "redo");
      SeekToCursor();
      TPlayerContext* Slot = W->FFPlayers->MainPlayerContext();
      ASSERT_EQ(Slot->VideoItem(), Cursor);
      TPlayerCustom* Player = Slot->FPlayer();
      ASSERT_NE(Player->PlayState(), psStop);
      if (Back)
        W->SpeedButtonUndoClick();
      else
        W->SpeedButtonRedoClick();
      EXPECT_TRUE(SameProject(*W->Editor, Back ? A : B));
      NoStraySlot();
      ASSERT_EQ(W->FFPlayers->MainPlayerContext(), Slot);
      if (C.Kept) {
        EXPECT_EQ(Slot->VideoItem(), Cursor);
        EXPECT_NE(Player->PlayState(), psStop);
      } else {
        EXPECT_EQ(Slot->VideoItem(), nullptr);
      }
      // The seek after the step has the clip under the cursor open again, as the project holds it.
      SeekToCursor();
      EXPECT_EQ(Slot->VideoItem(), Cursor);
      EXPECT_NE(Slot->FPlayer()->PlayState(), psStop);
      EXPECT_EQ(Slot->ItemCopy() ? Slot->ItemCopy()->UpdateVideo.Brightness : -1, Cursor->UpdateVideo.Brightness);
    }
    TearDown();
  }
}

// The preview seeks to the first picture after the incoming transition, or to the selected
// transition's start; clicking the clip the preview holds seeks nothing.
TEST_F(MainEdit, LoadVideoSeeksThePlayersToTheSelectedClip) {
  TWatchdog Watchdog;
  W->InitTimesOffset();
  for (int32_t i : {0, 1, 2}) {
    SCOPED_TRACE(i);
    SelectClips({i});
    W->SetFilePlayIndex(-1);
    W->LoadVideo();
    const TVideoItem* C = TL().FrameList().GetFrame(i)->DataPointer;
    EXPECT_EQ(W->FFPlayers->SeekPosition(), C->time_offset_us + W->LoadVideoOffset(i, false));
    EXPECT_EQ(W->ProgressBarPosition(), (C->time_offset_us + W->LoadVideoOffset(i, false)) / 1000);
  }
  // The same clip again: no seek.
  const int32_t Runs = W->FFPlayers->SeekRuns();
  W->SetFilePlayIndex(2);
  W->LoadVideo();
  EXPECT_EQ(W->FFPlayers->SeekRuns(), Runs);
}

TEST(MainLoadVideo, OffsetsFollowTheTransitionsAndTheFrameRate) {
  TMainWindowClips W;
  W.AddClip(tiVideo);
  W.AddClip(tiVideo);
  W.AddClip(tiPhoto);
  W.AddClip(tiVideo);
  auto Item = [&](int32_t i) { return W.Items[size_t(i)].get(); };
  Item(0)->Transition.Duration = 1000;
  auto* Second = static_cast<TVideoItemFile*>(Item(1));
  Second->TypeItem = tiVideo;
  Second->FrameRate = AVRational{25, 1};
  Item(1)->Transition.Duration = 600;
  Item(3)->Duration = 5000;
  Item(3)->Transition.Duration = 1500;
  struct TCase {
    int32_t Index;
    bool Transition;
    int64_t Expected;
  };
  const TCase Cases[] = {
      {0, false, 0},
      {1, false, 1000000 + 40000 + 1},
      {2, false, 600000 + 1},  // a picture: no frame length
      {3, true, 3500000},
  };
  for (const TCase& C : Cases) EXPECT_EQ(W.Form->LoadVideoOffset(C.Index, C.Transition), C.Expected) << C.Index;
}

// ---- Tool buttons and the clip pop-up ----

TEST(MainTools, ButtonsFollowTheSelection) {
  // The buttons' own rules; the buttons whose commands are not built yet stay greyed in the program.
  TEveryCommandBuilt Built;
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  F.Editor->SetRatio(16, 9);
  F.Editor->SetAutoRatio(false);
  const std::vector<std::pair<const char*, TImageButton*>> Buttons{
      {"cut", F.SpeedButtonToolsCut},          {"del", F.SpeedButtonToolsDel},
      {"divide", F.SpeedButtonToolsDivide},    {"rotate", F.SpeedButtonToolsRotate},
      {"panzoom", F.SpeedButtonToolsPanZoom},  {"crop", F.SpeedButtonToolsCrop},
      {"speed", F.SpeedButtonSpeed},           {"quality", F.SpeedButtonQuality},
      {"videolayer", F.SpeedButtonAddVideoLayer}, {"censor", F.SpeedButtonCensorship},
      {"stretch", F.SpeedButtonToolsStretchInFrame}, {"options", F.SpeedButtonOptions}};
  auto Enabled = [&] {
    F.SpeedButtonsToolsTestEnable();
    QStringList On;
    for (const auto& [Name, B] : Buttons) {
      EXPECT_NE(B, nullptr) << Name;
      if (B && B->isEnabled()) On << QString::fromLatin1(Name);
    }
    return On;
  };
  EXPECT_EQ(Enabled(), QStringList());
  W.AddClip(tiVideo);
  W.AddClip(tiPhoto);
  W.AddClip(tiTitle);
  W.AddClip(tiPhoto);
  W.Items[0]->VideoSize = TFloatPoint(1920, 1080);
  static_cast<TVideoItemPhoto*>(W.Items[1].get())->PhotoSize = TPoint(1600, 900);
  static_cast<TVideoItemPhoto*>(W.Items[3].get())->PhotoSize = TPoint(1000, 1000);
  W.Items[1]->PositionInfo.Tp = 1;
  W.Items[3]->PositionInfo.Tp = 0;
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    QStringList Expected;
  };
  const std::vector<TCase> Cases{
      {"nothing", [&] { W.SelectClip(-1); }, {"videolayer"}},
      {"video",
       [&] { W.SelectClip(0); },
       {"cut", "del", "rotate", "panzoom", "crop", "speed", "quality", "videolayer", "censor", "options"}},
      {"photo filling a 16:9 frame",
       [&] { W.SelectClip(1); },
       {"cut", "del", "rotate", "panzoom", "crop", "quality", "videolayer", "censor", "options"}},
      {"square photo filling the frame",
       [&] { W.SelectClip(3); },
       {"cut", "del", "rotate", "panzoom", "crop", "quality", "videolayer", "censor", "stretch", "options"}},
      {"photos of two placements",
       [&] {
         W.SelectClip(3);
         W.TimeLine().FrameList().GetFrame(1)->SetSelect(true);
       },
       {"cut", "del", "rotate", "panzoom", "crop", "quality", "videolayer", "censor", "options"}},
      {"title", [&] { W.SelectClip(2); }, {"cut", "del", "quality", "videolayer", "options"}},
      {"music only",
       [&] {
         W.SelectClip(-1);
         W.AddMusic(true);
       },
       {"cut", "del", "videolayer"}},
  };
  for (const TCase& C : Cases) {
    C.Select();
    EXPECT_EQ(Enabled(), C.Expected) << C.Name;
  }
  EXPECT_EQ(F.SpeedButtonToolsCut->toolTip(), QStringLiteral("Обрезать выбранный трек"));
}

TEST(MainTools, ClipPopupFollowsTheSelection) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  QMenu* Menu = F.PopupMenuTimeLine();
  ASSERT_NE(Menu, nullptr);
  auto Item = [&](const char* Name) {
    QAction* A = F.PopupMenuTimeLineItem(QString::fromLatin1(Name));
    EXPECT_NE(A, nullptr) << Name;
    return A;
  };
  W.AddClip(tiVideo)->SetDuration(5000);
  W.AddClip(tiVideo, 0)->SetDuration(3000);
  W.AddClip(tiTitle)->SetDuration(3000);

  // A transition between clips of 5000 and 3000 ms: only lengths up to 1500 ms fit.
  W.SelectClip(0);
  W.TimeLine().FrameList().GetFrame(0)->SetSelectEffect(true);
  ASSERT_EQ(W.TimeLine().EffectIndex(), 0);
  F.PopupMenuTimeLinePopup();
  EXPECT_TRUE(Item("MI_EffectsDurations")->isVisible());
  EXPECT_FALSE(Item("PopupMenuTimeLineEdit")->isVisible());
  EXPECT_TRUE(Item("MI_EffectsDur1")->isEnabled());
  EXPECT_FALSE(Item("MI_EffectsDur2")->isEnabled());
  EXPECT_FALSE(Item("MI_EffectsDur10")->isEnabled());
  EXPECT_TRUE(Item("MI_EffectsDurEnter")->isEnabled());
  // The transition after the last clip is checked against that clip only.
  W.TimeLine().FrameList().GetFrame(2)->SetDuration(4000);
  W.TimeLine().FrameList().GetFrame(0)->SetSelectEffect(false);
  W.SelectClip(2);
  W.TimeLine().FrameList().GetFrame(2)->SetSelectEffect(true);
  F.PopupMenuTimeLinePopup();
  EXPECT_TRUE(Item("MI_EffectsDur2")->isEnabled());
  EXPECT_FALSE(Item("MI_EffectsDur3")->isEnabled());

  struct TCase {
    const char* Name;
    std::function<void()> Select;
    std::vector<std::pair<const char*, bool>> Expected;
  };
  const std::vector<TCase> Cases{
      {"video without sound",
       [&] { W.SelectClip(1); },
       {{"PopupMenuTimeLineEdit", true},
        {"PopupMenuTimeLineMoveBegin", true},
        {"PopupMenuTimeLineMoveEnd", true},
        {"PopupMenuTimeLineDelete", true},
        {"PopupMenuTimeLineSpeed", true},
        {"PopupMenuTimeLineSound", false},
        {"PopupMenuTimeLineVolume", false},
        {"PopupMenuTimeLineDivide", false},
        {"PopupMenuTimeLineInfo", true}}},
      {"first clip",
       [&] { W.SelectClip(0); },
       {{"PopupMenuTimeLineMoveBegin", false}, {"PopupMenuTimeLineMoveEnd", true}}},
      {"title",
       [&] { W.SelectClip(2); },
       {{"PopupMenuTimeLineInfo", false},
        {"PopupMenuTimeLineRotate", false},
        {"PopupMenuTimeLineMoveEnd", false},
        {"PopupMenuTimeLineSpeed", false}}},
      {"music track",
       [&] {
         W.SelectClip(-1);
         W.AddMusic(true);
       },
       {{"PopupMenuTimeLineInfo", true}, {"PopupMenuTimeLineEdit", false}, {"PopupMenuTimeLineDouble", true}}},
  };
  W.TimeLine().FrameList().GetFrame(2)->SetSelectEffect(false);
  for (const TCase& C : Cases) {
    C.Select();
    F.PopupMenuTimeLinePopup();
    EXPECT_TRUE(Item("PopupMenuTimeLineEdit")->isVisible()) << C.Name;
    EXPECT_FALSE(Item("MI_EffectsDurations")->isVisible()) << C.Name;
    for (const auto& [Name, On] : C.Expected) EXPECT_EQ(Item(Name)->isEnabled(), On) << C.Name << " " << Name;
  }
}

TEST(MainTools, LanePopupsFollowTheSelectionAndTheClipboard) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  auto Enabled = [&](QMenu* Menu, const char* Name) {
    QAction* A = Menu->findChild<QAction*>(QString::fromLatin1(Name));
    EXPECT_NE(A, nullptr) << Name;
    return A && A->isEnabled();
  };
  auto Layer = [&](const char* Name) {
    F.PopupMenuTimeLineLayerPopup();
    return Enabled(F.PopupMenuTimeLineLayer, Name);
  };
  auto CopyLayers = [](const QString& Class) {
    TProjectStream Stream;
    TElementDocXML* Root = Stream.AddElementXML(QStringLiteral("CutLayer"));
    Stream.WriteString(Stream.AddElementXML(QStringLiteral("LayerItem"), Root), QStringLiteral("ClassName"), Class);
    Stream.FlushXML();
    Stream.CopyToClipboard();
  };
  // The window deselects an overlay track that holds no text or picture when it is selected; only the
  // menu's state is under test here.
  W.TimeLine().SetOnSelectLayer(nullptr);
  TlayersList& Overlay = W.TimeLine().LayerLayers();
  auto Track = std::make_unique<TLayerTrack>(&Overlay);
  Track->CutEnd = 1000;
  TLayerTrack* T = Track.get();
  Overlay.AppendLayer(std::move(Track));
  T->SetSelect(true);
  for (const char* Name : {"ItemDeleteLayer", "ItemDoubleLayer", "ItemLayerAnimation", "ItemCutLayer", "ItemCopyLayer"})
    EXPECT_TRUE(Layer(Name)) << Name;
  T->SetSelect(false);
  TlayersList& Videos = W.TimeLine().LayerVideoLayers();
  auto VideoTrack = std::make_unique<TVideoLayerTrack>(&Videos);
  VideoTrack->CutEnd = 1000;
  TVideoLayerTrack* V = VideoTrack.get();
  Videos.AppendLayer(std::move(VideoTrack));
  V->SetSelect(true);
  EXPECT_TRUE(Layer("ItemDeleteLayer"));
  EXPECT_FALSE(Layer("ItemCutLayer"));
  EXPECT_FALSE(Layer("ItemCopyLayer"));

  // Paste wants copied tracks of a known class and clips to lay them over.
  CopyLayers(QStringLiteral("TVideoLayerTrack"));
  EXPECT_FALSE(Layer("ItemPasteLayer"));
  W.AddClip(tiPhoto);
  EXPECT_TRUE(Layer("ItemPasteLayer"));
  EXPECT_EQ(F.PopupMenuTimeLineLayer->findChild<QAction*>(QStringLiteral("ItemPasteLayer"))->property("Tag"), 0);
  CopyLayers(QStringLiteral("TLayerTrack"));
  EXPECT_TRUE(Layer("ItemPasteLayer"));
  EXPECT_EQ(F.PopupMenuTimeLineLayer->findChild<QAction*>(QStringLiteral("ItemPasteLayer"))->property("Tag"), 1);
  CopyLayers(QStringLiteral("TMusicTrack"));
  EXPECT_FALSE(Layer("ItemPasteLayer"));
  QGuiApplication::clipboard()->clear();

  // The sound pop-up away from every clip and layer: nothing to act on.
  W.TimeLine().SenderPopupMenuLastMousePos = TPoint(-100, -100);
  F.PopupMenuTimeLineSlideTrackPopup();
  for (const char* Name :
       {"ItemAddVolumePoint", "ItemDelVolumePoint", "ItemResetVolumePoints", "ItemSlideSound", "ItemSlideVolume"})
    EXPECT_FALSE(Enabled(F.PopupMenuTimeLineSlideTrack, Name)) << Name;
  EXPECT_EQ(F.PopupMenuTimeLineSlideTrack->findChild<QAction*>(QStringLiteral("ItemSlideSound"))->text(),
            QStringLiteral("Выключить звук"));
}

TEST(MainTools, ModeButtonsSwitchTheViewAndShowTheActiveOneLatched) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  W.AddClip(tiPhoto);
  W.SelectClip(0);
  F.ButtonModeStoryboardClick(F.ButtonModeStoryBoard);
  EXPECT_EQ(W.TimeLine().Mode(), tlmStoryBoard);
  EXPECT_EQ(F.PanelTimeLine->minimumHeight(), F.PanelStatusBar->height() + 216);
  EXPECT_TRUE(F.ButtonModeStoryBoard->Down());
  EXPECT_FALSE(F.ButtonModeTimeLine->Down());
  EXPECT_EQ(W.TimeLine().ScrollMinMarginsLeft, 0);
  F.ButtonModeStoryboardClick(F.ButtonModeTimeLine);
  EXPECT_EQ(W.TimeLine().Mode(), tlmTimeLine);
  EXPECT_TRUE(F.ButtonModeTimeLine->Down());
  EXPECT_FALSE(F.ButtonModeStoryBoard->Down());
  EXPECT_EQ(W.TimeLine().ScrollMinMarginsLeft, 90);
  EXPECT_GT(F.PanelTimeLine->minimumHeight(), F.PanelStatusBar->height() + 113);
}

// ---- Clip icons after an update ----

TEST(MainItemUpdate, IconsFollowTheClip) {
  TMainWindowClips W;
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  auto File = std::make_unique<TVideoItemFile>();
  ASSERT_TRUE(File->LoadFromFileVideo(Video));
  TVideoItemFile* V = File.get();
  TFrame* Frame = W.Form->TimeLineEx->AddEmptyFrame();
  Frame->DataPointer = V;
  W.Items.push_back(std::move(File));
  const int64_t Full = V->CutEnd;
  ASSERT_GT(Full, 1);
  struct TCase {
    const char* Name;
    std::function<void()> Set;
    bool Cut, Improve, Speed;
  };
  const std::vector<TCase> Cases{
      {"whole clip", [&] {}, false, false, false},
      {"cut 1 ms at the start", [&] { V->CutBegin = 1; }, true, false, false},
      {"brightness", [&] { V->CutBegin = 0; V->UpdateVideo.Brightness = 5; }, false, true, false},
      {"stabilised, double speed",
       [&] {
         V->UpdateVideo.Brightness = 0;
         V->UpdateVideo.VideoStabFilter = 1;
         V->UpdateVideo.SpeedVideo = 2;
       },
       false, true, true},
  };
  for (const TCase& C : Cases) {
    C.Set();
    TBitmap32 Preview;
    W.Form->AfterUpdateItem(0, V, &Preview);
    EXPECT_EQ(Frame->IconsVisible[iiCut], C.Cut) << C.Name;
    EXPECT_EQ(Frame->IconsVisible[iiImprove], C.Improve) << C.Name;
    EXPECT_EQ(Frame->IconsVisible[iiSpeed], C.Speed) << C.Name;
    EXPECT_FALSE(Frame->IconsVisible[iiEffect]) << C.Name;
    EXPECT_FALSE(Preview.Empty()) << C.Name;
  }
  // Without a picture only the icons change.
  V->Mute = true;
  W.Form->AfterUpdateItem(0, V, nullptr);
  EXPECT_TRUE(Frame->IconsVisible[iiMute]);
}

}  // namespace
