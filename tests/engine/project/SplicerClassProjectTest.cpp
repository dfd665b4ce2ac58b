// The project object on a headless storyboard: List always equal to the frames.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/Consts.h"
#include "platform/base/Exceptions.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"

namespace {

// List holds exactly the frames' clips in frame order.
::testing::AssertionResult ProjectTestInvariant(const TProjectSplicer& P, const TStoryboardModel& S) {
  // FrameList() is not callable on a const board; the cast only serves reading here.
  const TFrameList& F = const_cast<TStoryboardModel&>(S).FrameList();
  // The sizes are compared first, so that the loop below can index List with frame numbers.
  if (int32_t(P.List.size()) != F.Count())
    return ::testing::AssertionFailure() << "List " << P.List.size() << " frames " << F.Count();
  for (int32_t i = 0; i < F.Count(); ++i)
    if (P.List[size_t(i)].get() != F.GetFrame(i)->DataPointer) return ::testing::AssertionFailure() << "at " << i;
  return ::testing::AssertionSuccess();
}

std::unique_ptr<TVideoItem> ProjectTestPhoto(int64_t Duration, int32_t Transition = 2000) {
  auto P = std::make_unique<TVideoItemPhoto>();
  P->Duration = Duration;
  P->Transition.Duration = Transition;
  return P;
}

std::unique_ptr<TVideoItem> ProjectTestVideo(int64_t Cut, float Speed, int32_t Transition = 0) {
  auto V = std::make_unique<TVideoItemFile>();
  // The cut begins at 1000 so that the cut length differs from CutEnd: a Cut of 4000 gives 1000 to
  // 5000, and code that took CutEnd for the length would show up.
  V->Duration = 60000;
  V->CutBegin = 1000;
  V->CutEnd = 1000 + Cut;
  V->UpdateVideo.SpeedVideo = Speed;
  V->Transition.Duration = Transition;
  return V;
}

class SplicerProjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The board has to be attached before NewProject, which resets the board's scale and record
    // selection as well as the project.
    Project.StoryBoard = &Board;
    Project.NewProject();
  }
  // Appends at the end, not as a drop, and returns the new clip's index.
  int32_t Add(std::unique_ptr<TVideoItem> V) { return Project.AddItem(std::move(V), false, true, -1, false, nullptr); }
  // A layer track on the overlay lane starting at Begin.
  TLayerTrack* AddLayer(TStoryboardModel& B, int64_t Begin) {
    auto L = std::make_unique<TLayerTrack>(&B.LayerLayers());
    L->CutBegin = Begin;
    L->CutEnd = Begin + 1000;
    // The raw pointer is taken before the move; the lane owns the track afterwards and the pointer
    // stays good as long as the lane keeps it.
    TLayerTrack* Raw = L.get();
    B.LayerLayers().AppendLayer(std::move(L));
    return Raw;
  }

  // The order of these members matters: they are destroyed in reverse, so the project goes first
  // while the host and board it points to still exist.
  TProjectHostRecorder Host;
  TStoryboardModel Board;
  TProjectSplicer Project{&Host};
};

}  // namespace

TEST_F(SplicerProjectTest, CreationAndNewProject) {
  // No storyboard is attached here, so these values come from the constructor alone.
  TProjectSplicer Fresh(&Host);
  EXPECT_EQ(Fresh.Name, QStringLiteral("Новый проект"));
  EXPECT_TRUE(Fresh.AutoRatio());
  EXPECT_EQ(Fresh.Ratio().X, 0);
  EXPECT_EQ(Fresh.MixVol(), 32);
  EXPECT_TRUE(Fresh.MixMusic());
  int32_t Major = -1, Minor = -1;
  GetProjectVersion(Major, Minor);
  EXPECT_EQ(Fresh.PrjMajor(), Major);
  EXPECT_EQ(Fresh.PrjMinor(), Minor);
  EXPECT_EQ(Fresh.Count(), 0);
  // SetUp has already run NewProject once; its recorded calls are dropped so that the list below
  // holds just those of the next one.
  Host.Calls.clear();
  const int32_t Resets = Board.ResetRecordsSelectCalls;
  Project.NewProject();
  EXPECT_EQ(Host.Calls, QStringList({QStringLiteral("PlayerVideoLayersSetLevelCount 0"),
                                     QStringLiteral("SetCaption Новый проект")}));
  EXPECT_TRUE(Project.ProjectFilesExists());
  EXPECT_EQ(Board.Scale, 12.0);
  EXPECT_EQ(Board.ResetRecordsSelectCalls, Resets + 1);
  // Without a host the calls are skipped.
  TProjectSplicer Alone;
  // This project has no storyboard either, so NewProject must cope with both pointers being null.
  Alone.NewProject();
  EXPECT_EQ(Alone.Name, QStringLiteral("Новый проект"));
}

TEST_F(SplicerProjectTest, AddingGivesIdsFramesAndPictures) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Add(ProjectTestPhoto(4000)), i);
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
  // IDs start at 1 and follow the order of adding, so here they are one above the index.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Project.List[size_t(i)]->ID(), i + 1);
  // Each added clip becomes the current frame and the earlier selection is dropped.
  EXPECT_EQ(Board.FrameIndex(), 2);
  EXPECT_FALSE(Board.FrameList().GetFrame(0)->Select());
  TFrame* F = Board.FrameList().GetFrame(2);
  EXPECT_EQ(F->Duration(), 4000);
  EXPECT_EQ(F->EffectDuration(), 2000);
  EXPECT_EQ(F->EffectGroup(), 1);
  EXPECT_EQ(F->CutMode, CuttingBit(ctLeft) | CuttingBit(ctRight));
  // A picture given by the caller is fitted to the storyboard's ratio in place.
  TBitmap32 Given(400, 300);
  Given.Clear(0xFF0000FFu);
  ASSERT_EQ(Project.AddItem(ProjectTestPhoto(1000), false, true, -1, false, &Given), 3);
  // The caller's own bitmap is changed, from 400 x 300 to 4 x 3, so a caller that still needs the
  // picture has to pass a copy.
  EXPECT_EQ(Given.Width(), 4);
  EXPECT_EQ(Given.Height(), 3);
  TFrame* G = Board.FrameList().GetFrame(3);
  EXPECT_LE(G->Bitmap32->Width(), Board.GetFrameWidth());
  EXPECT_FALSE(Project.List[3]->PreviewMini().Empty());
  // A null clip is refused with -1 and adds neither a list entry nor a frame.
  EXPECT_EQ(Project.AddItem(nullptr, false, true, -1, false, nullptr), -1);
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
  EXPECT_GT(Board.InvalidateCalls, 0);
  EXPECT_GT(Board.ResizeCalls, 0);
}

TEST_F(SplicerProjectTest, VideoFrameWithoutARate) {
  auto V = std::make_unique<TVideoItemFile>();
  // With a rate of 0/0 and no frame duration there is nothing to derive a frame length from; the
  // minimum length must become 0 rather than come from a division by zero.
  V->FrameRate = AVRational{0, 0};
  V->FFrameDuration = 0;
  V->CutEnd = 3000;
  V->Duration = 3000;
  ASSERT_EQ(Add(std::move(V)), 0);
  EXPECT_EQ(Board.FrameList().GetFrame(0)->MinDuration(), 0);
  EXPECT_TRUE(Board.FrameList().GetFrame(0)->IsVideo());
}

TEST_F(SplicerProjectTest, DropMovesLanesAndTimeOffsets) {
  // Zero, negative and not-a-number speeds must shift everything exactly as speed 1 does, which is
  // why the expected values below do not depend on the row.
  for (float Speed : {1.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    TStoryboardModel B;
    TProjectSplicer P;
    P.StoryBoard = &B;
    P.AddItem(ProjectTestPhoto(5000), false, true, -1, false, nullptr);
    P.AddItem(ProjectTestPhoto(5000), false, true, -1, false, nullptr);
    // These offsets are in microseconds: the second clip starts at 5000 - 2000 = 3000 ms, that is
    // 3000000.
    P.List[1]->time_offset_abs = P.List[1]->time_offset_us = 3000000;
    // The dividing point is 3000 + 2000 / 2 = 4000 ms. A layer at 3999 stays and one at 4000
    // moves, so the two tracks test both sides of the limit.
    TLayerTrack* Before = AddLayer(B, 3999);
    TLayerTrack* After = AddLayer(B, 4000);
    auto Music = std::make_unique<TMusicTrack>(&B.LayerMusic());
    // A music track's place on the time line is its leading silence, so a drop moves it through
    // SilenceDuration and leaves the cuts alone: 4500 + 8000 = 12500.
    Music->SilenceDuration = 4500;
    Music->CutEnd = 1000;
    TMusicTrack* M = Music.get();
    B.LayerMusic().AddTrack(std::move(Music), true);
    auto Photo = ProjectTestPhoto(10000);
    Photo->UpdateVideo.SpeedVideo = Speed;
    TVideoItem* Dropped = Photo.get();
    ASSERT_EQ(P.AddItem(std::move(Photo), true, true, 1, false, nullptr), 1) << Speed;
    EXPECT_EQ(B.FrameList().GetFrame(1)->DataPointer, Dropped);
    // The second clip's start plus half the first clip's transition, moved by 8000 ms.
    EXPECT_EQ(Before->CutBegin, 3999) << Speed;
    // The dropped clip adds its 10000 ms less the 2000 ms its transition overlaps, which is 8000;
    // 4000 becomes 12000.
    EXPECT_EQ(After->CutBegin, 12000) << Speed;
    EXPECT_EQ(M->SilenceDuration, 12500) << Speed;
    // The dropped clip takes over the start of the clip it pushed away, and that clip moves on by
    // 8000000 to 11000000.
    EXPECT_EQ(Dropped->time_offset_us, 3000000);
    TVideoItem* Second = B.FrameList().GetFrame(2)->DataPointer;
    EXPECT_EQ(Second->time_offset_abs, 11000000) << Speed;
    EXPECT_EQ(Second->time_offset_us, 11000000) << Speed;
    // A drop appends to List; the caller repairs the order.
    EXPECT_FALSE(ProjectTestInvariant(P, B));
    P.UpdateFromTimeLine();
    EXPECT_TRUE(ProjectTestInvariant(P, B));
    EXPECT_EQ(P.GetProjectDuration(), 5000 + 10000 + 5000 - 2000 - 2000);
  }
}

TEST_F(SplicerProjectTest, DropPastTheEndAppendsAndMovesNothing) {
  Add(ProjectTestPhoto(5000));
  TLayerTrack* L = AddLayer(Board, 0);
  // Index 7 lies past the single frame, so the clip is appended at 1. Nothing is pushed along, and
  // List needs no repair because the new clip is last in both orders.
  ASSERT_EQ(Project.AddItem(ProjectTestPhoto(5000), true, true, 7, false, nullptr), 1);
  EXPECT_EQ(L->CutBegin, 0);
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
}

TEST_F(SplicerProjectTest, ADropIntoOneProjectLeavesAnotherProjectsLayers) {
  TStoryboardModel OtherBoard;
  TProjectSplicer Other;
  Other.StoryBoard = &OtherBoard;
  Add(ProjectTestPhoto(5000));
  Add(ProjectTestPhoto(5000));
  TLayerTrack* Mine = AddLayer(Board, 100);
  Other.AddItem(ProjectTestPhoto(5000), false, true, -1, false, nullptr);
  Other.AddItem(ProjectTestPhoto(5000), false, true, -1, false, nullptr);
  TLayerTrack* Theirs = AddLayer(OtherBoard, 100);
  Other.AddItem(ProjectTestPhoto(5000), true, true, 0, false, nullptr);
  EXPECT_EQ(Mine->CutBegin, 100);
  // A drop at index 0 shifts by 5000 - 2000 = 3000, so 100 becomes 3100 on the board that received
  // the clip and nowhere else.
  EXPECT_EQ(Theirs->CutBegin, 3100);
}

TEST_F(SplicerProjectTest, ProjectDuration) {
  // A transition between two clips is limited to half of the shorter one. With 10000 and 3000 a
  // transition of 2000 shrinks to 1500, giving 13000 - 1500 = 11500; one of 1000 fits and gives
  // 12000. The last row shows that the order of the two makes no difference.
  const struct {
    int64_t First, Second;
    int32_t Transition;
    int64_t Total;
  } Rows[] = {{10000, 3000, 2000, 11500}, {10000, 3000, 1000, 12000}, {3000, 10000, 2000, 11500}};
  for (const auto& R : Rows) {
    Project.NewProject();
    Add(ProjectTestPhoto(R.First, R.Transition));
    Add(ProjectTestPhoto(R.Second, 5000));  // the last clip's transition never counts
    EXPECT_EQ(Project.GetProjectDuration(), R.Total) << R.First << " " << R.Transition;
    EXPECT_EQ(Project.ProjectDuration(), R.Total);
  }
  // A clip that meets its other neighbour without a transition (the halves of a split clip) gives
  // the transition on its one side its whole length; a first or last clip gives half.
  const struct {
    // In the first row the 2000 ms clip has a transition on one side only and can give all 2000.
    // In the second row it has one on each side and gives 1000 to each. In the last row the
    // opening 1000 ms clip gives just half, so its 2000 ms transition becomes 500.
    std::vector<std::pair<int64_t, int32_t>> Clips;  // length, transition
    int64_t Total;
  } Joined[] = {{{{4000, 2000}, {2000, 0}, {4000, 2000}, {4000, 2000}}, 14000 - 2000 - 2000},
                {{{4000, 2000}, {2000, 2000}, {4000, 2000}, {4000, 2000}}, 14000 - 1000 - 1000 - 2000},
                {{{4000, 0}, {1000, 1000}, {4000, 2000}}, 9000 - 1000},
                {{{1000, 2000}, {4000, 0}, {4000, 2000}}, 9000 - 500}};
  for (const auto& R : Joined) {
    Project.NewProject();
    for (const auto& [Length, Transition] : R.Clips) Add(ProjectTestPhoto(Length, Transition));
    EXPECT_EQ(Project.GetProjectDuration(), R.Total) << R.Clips.size() << " clips, the second " << R.Clips[1].first;
  }
  for (float Speed : {2.0f, 1.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Project.NewProject();
    Add(ProjectTestVideo(4000, Speed));
    // Speed 2 halves the 4000 ms cut to 2000; the unusable speeds count as 1 instead of giving an
    // endless or negative length.
    EXPECT_EQ(Project.GetProjectDuration(), Speed == 2.0f ? 2000 : 4000) << Speed;
  }
}

TEST_F(SplicerProjectTest, DeletingSelectedClips) {
  for (int i = 0; i < 4; ++i) Add(ProjectTestPhoto(1000 + i));
  TVideoItem* Fourth = Project.List[3].get();
  // Adding left the fourth clip selected; without clearing that, Delete would remove it along with
  // the two chosen here.
  Board.SelectFrame(-1, false, false);
  Board.FrameList().GetFrame(1)->SetSelect(true);
  Board.FrameList().GetFrame(2)->SetSelect(true);
  Project.Delete();
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
  ASSERT_EQ(Project.Count(), 2);
  // The selection passes to the frame that moved into the place of the first deleted one, here the
  // former fourth clip at index 1.
  EXPECT_EQ(Board.FrameIndex(), 1);
  EXPECT_EQ(Board.FrameList().GetFrame(1)->DataPointer, Fourth);
  EXPECT_GT(Board.SelectEventCalls, 0);
  for (int i = 0; i < 2; ++i) Board.FrameList().GetFrame(i)->SetSelect(true);
  Project.Delete();
  EXPECT_EQ(Project.Count(), 0);
  // With no frames left the current index must be -1, not a stale 0.
  EXPECT_EQ(Board.FrameIndex(), -1);
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
  // By index: out of range does nothing, no other frame gets selected.
  Add(ProjectTestPhoto(1000));
  Add(ProjectTestPhoto(1000));
  Project.Delete(5);
  Project.Delete(-1);
  EXPECT_EQ(Project.Count(), 2);
  Project.Delete(0);
  EXPECT_EQ(Project.Count(), 1);
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
}

TEST_F(SplicerProjectTest, InsertLeavesListUntilRepaired) {
  Add(ProjectTestPhoto(1000));
  Add(ProjectTestPhoto(1000));
  TBitmap32 Picture(40, 30);
  Picture.Clear(0xFFFF0000u);
  // Inserting puts the clip on the board alone, while AddItem also appends to List. Until
  // UpdateFromTimeLine runs, an index into List and a frame number can mean different clips, so go
  // by the returned pointer.
  TVideoItem* V = Project.InsertItem(1, ProjectTestPhoto(2000), true, false, false, &Picture);
  ASSERT_NE(V, nullptr);
  EXPECT_EQ(Picture.Width(), 40);  // the caller's picture stays as it is
  EXPECT_EQ(Project.Count(), 2);
  EXPECT_EQ(Board.FrameList().GetFrame(1)->DataPointer, V);
  EXPECT_EQ(V->ID(), 3);
  Project.UpdateFromTimeLine();
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
}

// The clip list follows the frames in any order, each clip once; a clip whose frame went is kept
// aside, not freed, and comes back with its frame.
TEST_F(SplicerProjectTest, TheClipListFollowsTheFramesInAnyOrder) {
  for (int i = 0; i < 6; ++i) Add(ProjectTestPhoto(1000 + 100 * i));
  TFrameList& Frames = Board.FrameList();
  // The moves build on each other: both full-length directions, a neighbour swap, two inner moves
  // and a move onto itself, with List checked after each one.
  const std::vector<std::pair<int32_t, int32_t>> Moves = {{0, 5}, {5, 0}, {2, 3}, {4, 1}, {1, 4}, {3, 3}};
  for (const auto& [From, To] : Moves) {
    Frames.MoveFrame(From, To);
    Project.UpdateFromTimeLine();
    ASSERT_TRUE(ProjectTestInvariant(Project, Board)) << From << " -> " << To;
  }
  // Takes the frames off the board without destroying them, so the clips they point at can be
  // followed while the board is being refilled.
  std::vector<std::unique_ptr<TFrame>> Owned = Frames.ClearWithoutFree();
  TVideoItem* Gone = Owned[2]->DataPointer;
  for (size_t k = 0; k < Owned.size(); ++k)
    if (k != 2) Frames.AddFrame(std::move(Owned[k]));
  Project.UpdateFromTimeLine();
  ASSERT_EQ(Project.Count(), 5);
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
  Frames.AddFrame(std::move(Owned[2]));
  Project.UpdateFromTimeLine();
  ASSERT_EQ(Project.Count(), 6);
  // The frame returned at the end, so its clip is now at index 5. The same address proves that the
  // clip was kept and not rebuilt.
  EXPECT_EQ(Project.FrameItem(5), Gone);
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
}

TEST_F(SplicerProjectTest, CopyAndDuplicate) {
  // A titles clip whose picture lies in its own work folder.
  auto T = std::make_unique<TVideoItemTitles>();
  // The picture must lie in the clip's own work folder, because the copy is expected to get its
  // own file and a path rewritten to its own folder.
  const QString Picture = T->PlxTempDir() + QStringLiteral("title.png");
  QImage I(16, 9, QImage::Format_ARGB32);
  I.fill(Qt::yellow);
  ASSERT_TRUE(I.save(Picture));
  T->TitleFile = Picture;
  T->TitleSize = TPoint(16, 9);
  T->TitleTemplateFile = QStringLiteral("/somewhere/Intro.acdt");
  T->Transition.Duration = 1500;
  T->Data = QStringLiteral("data");
  T->Tag = 7;
  TVideoItem* Source = T.get();
  Add(ProjectTestPhoto(1000));
  Add(std::move(T));
  Add(ProjectTestPhoto(1000));
  // The copy goes directly behind its source, at index 2, and List is already in frame order
  // without a separate repair.
  Project.DoubleItem(1, false);
  ASSERT_EQ(Project.Count(), 4);
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
  auto* Copy = dynamic_cast<TVideoItemTitles*>(Project.List[2].get());
  ASSERT_NE(Copy, nullptr);
  EXPECT_NE(Copy, Source);
  EXPECT_NE(Copy->PlxTempDir(), Source->PlxTempDir());
  EXPECT_EQ(Copy->TitleFile, Copy->PlxTempDir() + QStringLiteral("title.png"));
  EXPECT_TRUE(QFileInfo::exists(Copy->TitleFile));
  // Just the file name of the template is kept and joined to the copy's folder. The file itself is
  // not checked, since the source path is merely a made-up one.
  EXPECT_EQ(Copy->TitleTemplateFile, Copy->PlxTempDir() + QStringLiteral("Intro.acdt"));
  EXPECT_EQ(Copy->Transition.Duration, 1500);
  EXPECT_EQ(Copy->Data, QStringLiteral("data"));
  EXPECT_EQ(Copy->Tag, -1);  // not copied
  EXPECT_EQ(Copy->ID(), 4);
  // The test set neither of these on the source; duplicating a titles clip has to leave the copy
  // with layer data and a PLX file on disk.
  EXPECT_FALSE(Copy->LayersData.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(Copy->ProjectPLX));

  // A video copy takes its cuts and sound but not its probe-only fields; censorship areas go along.
  TVideoItemFile A, B;
  A.VideoFile = QStringLiteral("/v.mp4");
  A.CutBegin = 10;
  A.CutEnd = 20;
  A.Mute = true;
  A.PARInfo = TPoint(3, 3);
  A.Censors()->AddCensorship();
  // CopyItem is static and works on clips that belong to no project or board.
  TProjectSplicer::CopyItem(&A, &B);
  EXPECT_EQ(B.VideoFile, A.VideoFile);
  EXPECT_EQ(B.CutEnd, 20);
  EXPECT_TRUE(B.Mute);
  EXPECT_EQ(B.PARInfo.X, 0);
  EXPECT_EQ(B.Censors()->Count(), 1);
  TVideoItemPhoto Photo;
  // Source and target must be of the same kind; a video copied onto a photo throws instead of
  // copying the shared fields.
  EXPECT_THROW(TProjectSplicer::CopyItem(&A, &Photo), Exception);
}

TEST_F(SplicerProjectTest, TextLayersAndRatio) {
  Add(ProjectTestPhoto(1000));
  // An index of -1 and a clip without layer data both count as zero text layers.
  EXPECT_EQ(Project.GetCountTextLayers(-1), 0);
  EXPECT_EQ(Project.GetCountTextLayers(0), 0);
  {
    // PLX objects are released through Free(), so the smart pointer needs its own deleter in place
    // of delete.
    std::unique_ptr<TPlxView, void (*)(TPlxView*)> V(TPlxView::Create(nullptr), [](TPlxView* X) { X->Free(); });
    V->Empty();
    auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
    TPlxLayerText::Create(Page)->Text()->SetText(QStringLiteral("One"));
    // A text layer with an empty text is not counted, hence 1 and not 2 below.
    TPlxLayerText::Create(Page)->Text()->SetText(QString());
    ASSERT_TRUE(TVideoItem::SavePlxTemplateToString(V.get(), Project.List[0]->LayersData));
  }
  EXPECT_EQ(Project.GetCountTextLayers(0), 1);
  // Layer data that cannot be read counts as no text layers and must not throw.
  Project.List[0]->LayersData = QStringLiteral("broken");
  EXPECT_EQ(Project.GetCountTextLayers(0), 0);
  Project.SetRatio(16, 9);
  EXPECT_EQ(Project.Ratio().X, 16);
  Project.SetRatio(TPoint(16, 9));
  EXPECT_EQ(Project.Ratio().Y, 9);
  // The project holds just a photo at this point, so there is no video to find and the answer is
  // -1.
  EXPECT_EQ(Project.GetFirstVideoIndex(), -1);
  Add(ProjectTestVideo(1000, 1));
  EXPECT_EQ(Project.GetFirstVideoIndex(), 1);
}

TEST_F(SplicerProjectTest, UpdateItemSetsIconsAndPicture) {
  // Each setting lights one icon: the 1000 ms cut out of 60000 the cut icon, speed 1.5 the speed
  // icon, and the two lines below pan and zoom and improvement.
  auto V = ProjectTestVideo(1000, 1.5f);
  V->PanZoomInfo.Apply = true;
  V->UpdateVideo.Brightness = 5;
  Add(std::move(V));
  int Calls = 0;
  Project.OnAfterUpdateItem = [&](int32_t Index, TVideoItem*, TBitmap32*) {
    EXPECT_EQ(Index, 0);
    ++Calls;
  };
  // Without a clip or picture the selected frame is updated, which is the one just added.
  Project.UpdateItem(nullptr, nullptr);
  EXPECT_EQ(Calls, 1);
  const TFrame* F = Board.FrameList().GetFrame(0);
  EXPECT_TRUE(F->IconsVisible[iiPanZoom]);
  EXPECT_TRUE(F->IconsVisible[iiSpeed]);
  EXPECT_TRUE(F->IconsVisible[iiCut]);
  EXPECT_TRUE(F->IconsVisible[iiImprove]);
  EXPECT_TRUE(ProjectTestInvariant(Project, Board));
  Board.SelectFrame(-1, false, false);
  // With nothing selected there is no clip to fall back on, so the call does nothing and the
  // handler is not run again.
  Project.UpdateItem(nullptr, nullptr);
  EXPECT_EQ(Calls, 1);
}
