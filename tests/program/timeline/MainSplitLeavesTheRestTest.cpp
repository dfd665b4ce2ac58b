// Split at the cursor in a project of clips joined by transitions, made from files at test time and
// added through the window's add-media queue: the split changes the split clip alone; every other
// clip, every transition and the project's length keep their values, and the cursor stays at the cut.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "program/window/Main.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "platform/widgets/Label.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include "../MainQueueSupport.h"

namespace split_leaves_the_rest {

// A 4-s 160 x 120 video with sound, and a picture.
QString FourSecondVideo() {
  return MakeMediaFile(QStringLiteral("split-rest-4s.mp4"),
                       QStringList{"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=4", "-f", "lavfi", "-i",
                                   "sine=f=440:d=4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                   "-c:a", "aac", "-shortest"});
}

QString Picture() {
  const QString File = MakeTestDir(QStringLiteral("split-rest")) + QStringLiteral("photo.png");
  QImage I(160, 120, QImage::Format_RGB32);
  I.fill(QColor(40, 120, 200));
  EXPECT_TRUE(I.save(File));
  return File;
}

// What a clip holds on the time line: its kind, its cuts or length, its transition and its start.
struct TClipTimes {
  int32_t Type;
  int64_t CutBegin, CutEnd, Duration;
  int32_t Transition, EffectDuration;
  int64_t Start;
  bool operator==(const TClipTimes&) const = default;
};
std::ostream& operator<<(std::ostream& S, const TClipTimes& C) {
  return S << "{type " << C.Type << ", cuts " << C.CutBegin << ".." << C.CutEnd << ", length " << C.Duration
           << ", transition " << C.Transition << "/" << C.EffectDuration << ", start " << C.Start << "}";
}

class MainSplitLeavesTheRest : public ::testing::Test {
protected:
  void SetUp() override {
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
    const QString Video = FourSecondVideo(), Photo = Picture();
    ASSERT_FALSE(Video.isEmpty());
    W = ShownMainWindow();
    // Three videos, the photo, two videos.
    W->AddFiles({Video, Video, Video, Photo, Video, Video});
    RunAddMediaQueue(*W);
    TL = W->TimeLineEx;
    ASSERT_EQ(TL->FrameList().Count(), 6);
    TL->SetMode(tlmTimeLine);
    // A 10-s photo; every clip but the last with a 2-s transition: the videos start at 0, 2 and 4 s,
    // the photo at 6 s, the last two at 14 and 16 s; the project is 20 s long.
    TFrame* P = TL->FrameList().GetFrame(3);
    P->DataPointer->Duration = 10000;
    P->SetDuration(10000);
    P->SetCutRight(P->CutLeft() + 10000);
    for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
      TFrame* F = TL->FrameList().GetFrame(i);
      const int32_t D = i + 1 < TL->FrameList().Count() ? 2000 : 0;
      F->DataPointer->Transition.Duration = D;
      F->SetEffectDuration(D);
    }
    W->InitTimesOffset();
    TL->Resize();
    W->UpdateStatusBar();
    W->HistoryManager->Clear();
  }
  void TearDown() override {
    W.reset();
    ProgramClosing = false;
    ProgramOptions = TProgramOptions();
    NewFilesQueue.clear();
  }
  std::vector<TClipTimes> Times() const {
    std::vector<TClipTimes> Out;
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
  // after a split compare with what they were one place earlier.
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
  std::unique_ptr<TMainForm> W;
  TTimeLineEx* TL = nullptr;
};

}  // namespace split_leaves_the_rest


using namespace split_leaves_the_rest;

// A cut anywhere a split is offered: in a video, in the photo, beside the transitions and near the
// project's ends. The clip under the cursor becomes two; every other clip keeps its values and its
// place, every transition keeps its length (the first half has none to the second, the second keeps
// the clip's own), the project keeps its length, the cursor stays at the cut, where the second half
// starts; one undo step gives the project before.
TEST_F(MainSplitLeavesTheRest, ASplitChangesOnlyTheSplitClip) {
  TWatchdog Watchdog;
  struct TCase {
    const char* Name;
    int64_t Cut;
    int32_t Clip;  // the clip under the cut
  };
  // Cuts in the videos lie on their frames (25 a second), where the cursor stands after a seek.
  const TCase Cases[] = {
      {"in a video", 3000, 1},
      {"in the photo", 11000, 3},
      {"in the photo, its first half as long as the transitions around it", 10000, 3},
      {"in the photo, its second half as long as the transitions around it", 12000, 3},
      {"in a video, past its first frame", 2080, 1},
      {"in a video, a frame before the next one starts", 3960, 1},
      {"just after the project's start", 80, 0},
      {"just before the project's end", 19880, 5},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::vector<TClipTimes> Before = Times();
    const QStringList Model = ProjectModel(*W->Editor);
    const int64_t Length = W->Editor->GetProjectDuration();
    const QString Shown = W->LabelPrjDuration->Caption();
    ASSERT_EQ(Length, 20000);
    TL->SelectFrame(C.Clip, true, true);
    TL->SetTimePosition(C.Cut);
    W->SetProgressBarPosition(C.Cut);
    W->SpeedButtonsToolsTestEnable();
    ASSERT_TRUE(W->SpeedButtonToolsDivide->isEnabled());
    // The steps kept once the split has cut off what an undo left to redo.
    const int32_t Index = W->HistoryManager->HistoryIndex();
    const int32_t Steps = Index < 0 ? W->HistoryManager->Count() : std::min(W->HistoryManager->Count(), Index);
    QTest::mouseClick(W->SpeedButtonToolsDivide, Qt::LeftButton);
    ASSERT_EQ(TL->FrameList().Count(), int32_t(Before.size()) + 1);
    EXPECT_EQ(W->HistoryManager->Count(), Steps + 1);

    const std::vector<TClipTimes> After = Times();
    for (int32_t i = 0; i < int32_t(Before.size()); ++i) {
      if (i == C.Clip) continue;
      SCOPED_TRACE(i);
      EXPECT_EQ(After[size_t(i < C.Clip ? i : i + 1)], Before[size_t(i)]);
    }
    const TClipTimes& First = After[size_t(C.Clip)];
    const TClipTimes& Second = After[size_t(C.Clip + 1)];
    const TClipTimes& Old = Before[size_t(C.Clip)];
    EXPECT_EQ(First.Start, Old.Start);
    EXPECT_EQ(First.Transition, 0);
    EXPECT_EQ(First.EffectDuration, 0);
    EXPECT_EQ(Second.Transition, Old.Transition);
    EXPECT_EQ(Second.EffectDuration, Old.EffectDuration);
    EXPECT_EQ(Second.Start, C.Cut);
    EXPECT_EQ(W->Editor->GetProjectDuration(), Length);
    EXPECT_EQ(W->LabelPrjDuration->Caption(), Shown);
    EXPECT_EQ(TL->TimePosition(), C.Cut);
    EXPECT_EQ(W->ProgressBarPosition(), C.Cut);

    // The model of every other clip, of the tracks and of the layers is what it was.
    QStringList RestBefore, RestAfter;
    const std::vector<QStringList> GroupsBefore = ClipGroups(Model, RestBefore);
    const std::vector<QStringList> GroupsAfter = ClipGroups(ProjectModel(*W->Editor), RestAfter);
    ASSERT_EQ(GroupsAfter.size(), GroupsBefore.size() + 1);
    for (int32_t i = 0; i < int32_t(GroupsBefore.size()); ++i) {
      if (i == C.Clip) continue;
      EXPECT_EQ(GroupsAfter[size_t(i < C.Clip ? i : i + 1)], GroupsBefore[size_t(i)]) << "clip " << i;
    }
    EXPECT_EQ(RestAfter, RestBefore);

    W->HistoryManager->Undo();
    EXPECT_TRUE(SameProject(*W->Editor, Model));
    W->InitTimesOffset();
    EXPECT_EQ(Times(), Before);
  }
}
