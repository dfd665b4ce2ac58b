// The timeline control's requests as the window answers them: the double-clicks (the title editor,
// the player or the transitions page, an envelope point under the pointer), the lanes' plus buttons,
// the transition icons, the lane buttons of a new project, and the layers of the tracks a clip delete
// takes with it; the exception log behind the window's handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <vector>

#include "program/window/Main.h"
#include "platform/widgets/Forms.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "engine/transitions/TransitionCatalogue.h"
#include "platform/base/Exceptions.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxCollection.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/MainWindowSupport.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// A title editor that answers as a test tells it, changing the document and the effects.
class TTitleEditorDouble : public TMainForm::ITitleEditor {
public:
  explicit TTitleEditorDouble(int32_t Answer) : FAnswer(Answer) {}
  int32_t Exec() override {
    ++Shown;
    TemplateData += QStringLiteral("<!-- edited -->");
    FEffectsData = QStringLiteral("<Effects><Changed/></Effects>");
    return FAnswer;
  }
  void SetDuration(int64_t Ms) override { Duration = Ms; }
  static inline int32_t Shown = 0;
  int64_t Duration = 0;

private:
  int32_t FAnswer;
};

class MainTimeLineEvents : public ::testing::Test {
public:
  static QString ProjectFile() {
    TProjectShape S = TProjectShape::Small();
    S.Clips = 4;
    S.OverlayTracks = 4;
    static const QString File =
        GenerateProjectFile(TestRootDir() + QStringLiteral("mainevents/"), S, QStringLiteral("events.prjnsp"));
    return File;
  }
  void SetUp() override {
    ProgramClosing = false;
    ASSERT_FALSE(ProjectFile().isEmpty());
    W = ShownMainWindow();
    OpenSharedProject(*W, ProjectFile());
    ASSERT_GT(W->Editor->Count(), 0);
    W->HistoryManager->Clear();
  }
  void TearDown() override {
    TMainForm::TitleEditorFactory = nullptr;
    W.reset();
    ProgramClosing = false;
  }
  TTimeLineEx& TL() { return *W->TimeLineEx; }
  int32_t TitleIndex() {
    for (int32_t i = 0; i < TL().FrameList().Count(); ++i)
      if (TL().FrameList().GetFrame(i)->DataPointer->TypeItem == tiTitle) return i;
    return -1;
  }
  std::unique_ptr<TMainForm> W;
};

}  // namespace

// A title opens the title editor: applying changes its document and its effects in one step, also
// when the preview's main slot holds another clip; closing without applying changes nothing. Any
// other clip shows the player, a transition the transitions page.
TEST_F(MainTimeLineEvents, DoubleClicksOpenWhatTheItemNeeds) {
  TWatchdog Watchdog;
  const int32_t T = TitleIndex();
  ASSERT_GE(T, 0);
  TVideoItem* Title = TL().FrameList().GetFrame(T)->DataPointer;
  const QString Document = Title->LayersData;
  struct TCase {
    const char* Name;
    int32_t Answer;
    bool Changed;
  };
  for (const TCase& C : {TCase{"closed without applying", mrCancel, false}, TCase{"applied", mrYes, true}}) {
    SCOPED_TRACE(C.Name);
    TMainForm::TitleEditorFactory = [&](TMainForm&) { return std::make_unique<TTitleEditorDouble>(C.Answer); };
    TTitleEditorDouble::Shown = 0;
    // The preview shows the first clip, which is not the title.
    TL().SelectFrame(T == 0 ? 1 : 0, false, false);
    W->LoadVideo();
    TL().SelectFrame(T, false, false);
    const int32_t Steps = W->HistoryManager->Count();
    TL().OnDblClickFrame(&TL(), T);
    EXPECT_EQ(TTitleEditorDouble::Shown, 1);
    EXPECT_EQ(Title->LayersData != Document, C.Changed);
    EXPECT_EQ(Title->EffectsData == QStringLiteral("<Effects><Changed/></Effects>"), C.Changed);
    EXPECT_EQ(W->HistoryManager->Count(), Steps + (C.Changed ? 1 : 0));
    EXPECT_FALSE(W->HistoryManager->Locked());
  }
  W->SpeedButtonUndoClick();
  EXPECT_EQ(Title->LayersData, Document);

  const int32_t Other = T == 0 ? 1 : 0;
  TL().SelectFrame(Other, false, false);
  TL().OnDblClickFrame(&TL(), Other);
  EXPECT_TRUE(W->TimerShowOptions->Enabled());
  W->TimerShowOptions->SetEnabled(false);
  TL().FrameList().GetFrame(Other)->SetSelectEffect(true);
  TL().FrameList().SetLastSelectIndex(Other);
  TL().OnDblClickFrame(&TL(), Other);
  EXPECT_EQ(W->ActivePageIndex(), 3);
}

// A double-click on a track without envelope points puts one at the pointer's time inside the
// control, wherever the window stands on the screen; a track with points gets none and no step.
TEST_F(MainTimeLineEvents, ADoubleClickPutsAPointWhereThePointerIs) {
  TWatchdog Watchdog;
  W->move(300, 200);
  TL().SetMode(tlmTimeLine);
  TL().Resize();
  TTimeLineLayerTracks* Lane = TL().TimeLineBlock->LayerMusic.get();
  TMusicTrack* Track = TL().LayerMusic().GetTrack(0);
  ASSERT_NE(Track, nullptr);
  Track->VolumeMapControl->Clear();
  TL().SetScale(10);
  TL().Resize();
  int32_t X = -1;
  for (int32_t x = 100; x < TL().width() && X < 0; x += 5) {
    int32_t Index = -1;
    int64_t Time = 0;
    Lane->GetTrackFromPos(TPoint(x, Lane->Top + 5), Index, Time);
    if (Index == 0 && Time > 0) X = x;
  }
  ASSERT_GE(X, 0);
  int32_t Index = -1;
  int64_t Expected = 0;
  TL().FLastMouseMove = TPoint(X, Lane->Top + 5);
  Lane->GetTrackFromPos(TL().FLastMouseMove, Index, Expected);
  TL().OnDblClickTrack(Lane, 0);
  ASSERT_EQ(Track->VolumeMapControl->Count(), 1);
  EXPECT_EQ(Track->VolumeMapControl->GetPoint(0).Time, Expected);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  TL().OnDblClickTrack(Lane, 0);
  EXPECT_EQ(Track->VolumeMapControl->Count(), 1);
  EXPECT_EQ(W->HistoryManager->Count(), 1);
}

// The plus buttons, the transition icons and the lane buttons of a new project.
TEST_F(MainTimeLineEvents, PlusButtonsIconsAndANewProjectsLanes) {
  TWatchdog Watchdog;
  W->SetActivePageIndex(0);
  TL().OnAddLayerClick(&TL(), &TL().LayerLayers());
  EXPECT_EQ(W->ActivePageIndex(), 1);
  if (W->TransitionCatalogue->Bitmap32ListEffects1.Count() == 0) W->TransitionCatalogue->Bitmap32ListEffects1.Add();
  for (int32_t Group : {0, 2}) EXPECT_EQ(TL().OnGetTransitionBitmap32(&TL(), Group, 0), nullptr);
  EXPECT_NE(TL().OnGetTransitionBitmap32(&TL(), 1, 0), nullptr);
  for (int32_t Index : {-1, 100000}) EXPECT_EQ(TL().OnGetTransitionBitmap32(&TL(), 1, Index), nullptr);
  for (bool Voice : {false, true}) {
    SCOPED_TRACE(Voice);
    TL().SetLaneLinks(false, false, true, Voice);
    W->SetDown(pobMusicOn, false);
    W->Editor->Modified = false;
    W->MI_NewProjectClick(false);
    EXPECT_TRUE(TL().LayerLayersLink());
    EXPECT_TRUE(TL().LayerVideoLayersLink());
    EXPECT_FALSE(TL().MusicTracksLink());
    EXPECT_EQ(TL().RecordsTracksLink(), Voice);
    EXPECT_TRUE(W->Down(pobMusicOn));
    OpenSharedProject(*W, ProjectFile());
  }
}

// Deleting a clip takes the tracks over its span off the linked lanes, and their layers off the
// canvas.
TEST_F(MainTimeLineEvents, AClipDeleteLeavesNoLayerOfItsTracksOnTheCanvas) {
  TWatchdog Watchdog;
  TL().SetLaneLinks(true, true, true, true);
  TPlxPage* Page = dynamic_cast<TPlxPage*>(W->PlxView()->Pages()->Item(0));
  const auto Bound = [&] {
    int32_t N = 0;
    for (TlayersList* L : {&TL().LayerLayers(), &TL().LayerVideoLayers()})
      for (int32_t i = 0; i < L->Count(); ++i)
        for (int64_t j = 0; j < L->GetLayer(i)->PlxCount(); ++j) N += L->GetLayer(i)->GetPlxLayerFromIndex(j) != nullptr;
    return N;
  };
  ASSERT_EQ(Page->Layers()->Count(), Bound());
  const int32_t Tracks = TL().LayerLayers().Count() + TL().LayerVideoLayers().Count();
  TL().DeselectAll(-1);
  TL().SetFrameIndex(0);
  TL().FrameList().GetFrame(0)->SetSelect(true);
  W->SpeedButtonToolsDelClick();
  ASSERT_LT(TL().LayerLayers().Count() + TL().LayerVideoLayers().Count(), Tracks);
  EXPECT_EQ(Page->Layers()->Count(), Bound());
  EXPECT_EQ(W->HistoryManager->Count(), 1);
  EXPECT_FALSE(W->HistoryManager->Locked());
}

// An exception that leaves a handler reaches the application's handler, which records it.
TEST_F(MainTimeLineEvents, HandlersHandTheirExceptionsToTheLog) {
  ASSERT_NE(W->Logger, nullptr);
  W->RunHandler([] { throw EInOutError(QStringLiteral("disk gone")); });
  ASSERT_EQ(W->Logger->Info().size(), 1u);
  EXPECT_EQ(W->Logger->Info().front().ExceptClass, QStringLiteral("EInOutError"));
}
