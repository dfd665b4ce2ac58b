// The project object working on the timeline control as its storyboard.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"

namespace {

std::unique_ptr<TVideoItem> TlsPhoto(int64_t Duration, int32_t Transition = 2000) {
  auto P = std::make_unique<TVideoItemPhoto>();
  P->Duration = Duration;
  P->Transition.Duration = Transition;
  return P;
}

}  // namespace

TEST(TimeLineExStoryboard, TheProjectAddsDropsSelectsAndDeletesOnTheControl) {
  TTimeLineEx TimeLine;
  TimeLine.resize(800, 300);
  std::vector<int32_t> Selected;
  TimeLine.SetOnSelectFrame([&](TObject*) { Selected.push_back(TimeLine.FrameIndex()); });
  TProjectSplicer Project;
  Project.StoryBoard = &TimeLine;
  Project.NewProject();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Project.AddItem(TlsPhoto(5000), false, true, -1, false, nullptr), i);
  ASSERT_EQ(TimeLine.FrameList().Count(), 2);
  EXPECT_EQ(TimeLine.FrameList().GetFrame(1)->DataPointer, Project.List[1].get());
  EXPECT_EQ(TimeLine.FrameIndex(), 1);
  EXPECT_EQ(TimeLine.StoryBoardRatioX(), 4);

  // With the overlay lane linked, a drop before the second clip moves that lane past the drop point.
  EXPECT_FALSE(TimeLine.LayerLayersLink());
  TimeLine.TimeLineBlock->LayerLayers->SetLink(true);
  EXPECT_TRUE(TimeLine.LayerLayersLink());
  auto Layer = std::make_unique<TLayerTrack>(TimeLine.LayersList.get());
  Layer->CutBegin = 4000;
  Layer->CutEnd = 5000;
  TLayerTrack* After = Layer.get();
  TimeLine.LayersList->AppendLayer(std::move(Layer));
  ASSERT_EQ(Project.AddItem(TlsPhoto(10000), true, true, 1, false, nullptr), 1);
  EXPECT_EQ(After->CutBegin, 12000);
  Project.UpdateFromTimeLine();
  ASSERT_EQ(Project.Count(), 3);
  EXPECT_EQ(Project.GetProjectDuration(), 5000 + 10000 + 5000 - 2000 - 2000);

  // Selection through the interface raises the control's event only when asked.
  Selected.clear();
  TimeLine.SelectFrame(0, false, false);
  EXPECT_TRUE(Selected.empty());
  TimeLine.SelectFrame(2, true, false);
  EXPECT_EQ(Selected, std::vector<int32_t>{2});
  EXPECT_FALSE(TimeLine.FrameList().GetFrame(0)->Select());
  TimeLine.SelectFrame(7, false, false);
  EXPECT_EQ(TimeLine.FrameIndex(), -1);

  // Deleting the selected clips leaves frames and clips in step.
  TimeLine.FrameList().GetFrame(0)->SetSelect(true);
  TimeLine.FrameList().GetFrame(1)->SetSelect(true);
  TVideoItem* Last = Project.List[2].get();
  Project.Delete();
  ASSERT_EQ(Project.Count(), 1);
  ASSERT_EQ(TimeLine.FrameList().Count(), 1);
  EXPECT_EQ(TimeLine.FrameList().GetFrame(0)->DataPointer, Last);

  // A new project empties every lane of the control.
  Project.NewProject();
  EXPECT_EQ(TimeLine.FrameList().Count(), 0);
  EXPECT_EQ(TimeLine.LayersList->Count(), 0);
  EXPECT_EQ(TimeLine.FrameIndex(), -1);
  Project.StoryBoard = nullptr;
}
