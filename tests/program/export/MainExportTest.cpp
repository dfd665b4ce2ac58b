#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <cmath>

#include "Dialogs/DlgCreateVideo/DlgCreateVideo.h"
#include "Dialogs/DlgCreateVideo/ExportTestSupport.h"
#include "Dialogs/DlgCreateVideo/FrameEditQuality.h"
#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "program/window/Main.h"
#include "program/MainWindowClips.h"
#include "engine/effects/EffectsManager.h"
#include "controls/ImageButton.h"
#include "foundation/MessageDialog.h"
#include "foundation/Localization.h"
#include "plx/PlxView.h"
#include "support/HttpTestServer.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"
#include "support/Watchdog.h"

namespace main_export_test {

// Runs Act, which opens the export dialog, and hands the dialog to Look before it is closed.
void WithExportDialog(const std::function<void()>& Act, const std::function<void(TFormCreateVideo*)>& Look) {
  WithModal<TFormCreateVideo, int>(
      [&] {
        Act();
        return 0;
      },
      [&](TFormCreateVideo* D) {
        if (Look) Look(D);
        D->CloseWithoutQuery();
      });
}

// The exported length of the timeline's clips.
TEST(MainExport, ExportDurationCountsHalfTransitions) {
  // Each transition counts half; one held to half of a short neighbour; never below zero.
  EXPECT_EQ(TMainForm::ExportDuration({{3000, 1000}, {2000, 1000}, {5000, 1000}}), 9000);
  EXPECT_EQ(TMainForm::ExportDuration({{3000, 5000}, {1000, 0}}), 3500);
  EXPECT_EQ(TMainForm::ExportDuration({}), 0);
}

// The save button fits the transitions (a video by its cut) and keeps the cursor in the project;
// the menu items leave them.
TEST(MainExport, TheSaveButtonFitsTransitionsTheMenuDoesNot) {
  TWatchdog Watchdog;
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  const int32_t Lengths[] = {4000, 1000, 3000};
  for (int32_t L : Lengths) {
    TFrame* Frame = W.AddClip(tiPhoto);
    Frame->SetDuration(L);
    Frame->DataPointer->Duration = L;
    Frame->SetMinEffectDuration(0);
    Frame->SetEffectDuration(1500);
    Frame->DataPointer->Transition.Duration = 1500;
  }
  const auto Transitions = [&] {
    std::vector<int32_t> T;
    for (int32_t i = 0; i < W.TimeLine().FrameList().Count(); ++i)
      T.push_back(W.TimeLine().FrameList().GetFrame(i)->DataPointer->Transition.Duration);
    return T;
  };
  WithExportDialog([&] { F.MenuItemFileCreateHDClick(); }, nullptr);
  EXPECT_EQ(Transitions(), (std::vector<int32_t>{1500, 1500, 1500}));

  F.Editor->UpdateFromTimeLine();
  W.TimeLine().SetTimePosition(F.Editor->GetProjectDuration());
  WithExportDialog([&] { F.ButtonConvertClick(); }, nullptr);
  EXPECT_EQ(Transitions(), (std::vector<int32_t>{500, 500, 1500}));
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(W.TimeLine().FrameList().GetFrame(i)->EffectDuration(), 500);
  EXPECT_LE(W.TimeLine().TimePosition(), F.Editor->GetProjectDuration());
  EXPECT_EQ(F.fFinalDuratiion, F.Editor->ProjectDuration() * 1000);

  // A ten-second video cut to two seconds holds its transition to one.
  TMainWindowClips V;
  TFrame* Clip = V.AddClip(tiVideo);
  auto* Item = static_cast<TVideoItemFile*>(Clip->DataPointer);
  Item->Duration = 10000;
  Item->CutBegin = 3000;
  Item->CutEnd = 5000;
  Item->Transition.Duration = 1800;
  Clip->SetMinEffectDuration(0);
  Clip->SetEffectDuration(1800);
  EXPECT_TRUE(V.Form->FitTransitions());
  EXPECT_EQ(Item->Transition.Duration, 1000);
  EXPECT_FALSE(V.Form->FitTransitions());
}

TEST(MainExport, AnEmptyStoryboardOnlyShowsTheMessage) {
  TWatchdog Watchdog;
  TMainWindowClips W;
  for (const auto& Act : std::vector<std::function<void()>>{[&] { W.Form->ButtonConvertClick(); },
                                                            [&] { W.Form->MenuItemFileCreateAviClick(); }}) {
    EXPECT_TRUE(ShownMessage(Act).startsWith(TxtInfoAddSlidesToProject));
    EXPECT_EQ(FormCreateVideo, nullptr);
  }
}

// The fixed kinds set up the quality page: the codec buttons hidden and pressed, 720 lines chosen, the
// upload panel only for the video site; the size of a turned first video.
TEST(MainExport, ModesSetUpTheQualityPage) {
  TWatchdog Watchdog;
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  TFrame* Clip = W.AddClip(tiVideo);
  TVideoEffectsManager Turn;
  Turn.SetAngleRotate(90);
  Clip->DataPointer->EffectsData = Turn.SaveToString();
  Clip->DataPointer->VideoSize = TFloatPoint(1280, 720);
  F.Editor->SetRatio(16, 9);

  TFormCreateVideo D(&F, F.Editor, &F);
  F.FLoadDataBase = false;
  F.ShowPagePresets(0, true);
  ASSERT_TRUE(F.FLoadDataBase);
  EXPECT_EQ(F.ModeSelect, -1);
  F.ShowPageQuality(0);
  EXPECT_EQ(F.VideoWidth(), 720);
  EXPECT_EQ(F.VideoHeigth(), 406);

  struct TMode {
    int32_t Mode;
    int32_t FirstHidden, Pressed;
  };
  for (const TMode m : {TMode{2, 4, 1}, TMode{3, 3, 1}, TMode{4, 3, 0}, TMode{5, 3, 0}, TMode{6, 3, 0}}) {
    SCOPED_TRACE(m.Mode);
    F.ShowPageQuality(m.Mode);
    TFrameQuality* Q = D.FrameQuality;
    ASSERT_NE(Q, nullptr);
    for (int32_t i = m.FirstHidden; i < 6; ++i) EXPECT_FALSE(Q->ButtonCodecs[size_t(i)]->isVisibleTo(Q)) << i;
    EXPECT_TRUE(Q->ButtonCodecs[size_t(m.Pressed)]->isChecked());
    // The first size of 720 lines the codec offers is chosen.
    for (const TPoint& S : Q->FFrameSizes)
      if (S.Y == 720) {
        EXPECT_EQ(Q->EditFrameSize->text(), QStringLiteral("%1x720").arg(S.X));
        break;
      }
    EXPECT_EQ(Q->sPanel4->isVisibleTo(Q), m.Mode == 4);
    EXPECT_EQ(F.ModeSelect, m.Mode);
    EXPECT_EQ(D.ModeIndex, m.Mode);
    EXPECT_EQ(D.CategoryIndex, 1);
    // The 16:9 project fits the full HD frame.
    EXPECT_EQ(F.VideoWidth(), 1920);
    EXPECT_EQ(F.VideoHeigth(), 1080);
  }
}

// The clips' layer pages as pictures: the dialog's frame size, else full HD, transparent where the
// document has no page; the overlay players' mute.
TEST(MainExport, LayerPicturesAndTheMuteQuery) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  W.AddClip(tiPhoto)->DataPointer->LayersData.clear();
  struct TRow {
    bool Dialog;
    QSize Want;
  };
  for (const TRow r : {TRow{false, {1920, 1080}}, TRow{true, {1280, 720}}}) {
    SCOPED_TRACE(r.Dialog);
    std::unique_ptr<TFormCreateVideo> D;
    if (r.Dialog) {
      D = std::make_unique<TFormCreateVideo>(&F, F.Editor, &F);
      D->VideoOO.FrameSize = QStringLiteral("1280x720");
    }
    F.GetImages();
    ASSERT_EQ(F.ImagePLX.size(), 1);
    EXPECT_TRUE(F.ImagePLX[0].endsWith(QStringLiteral("/ClearTemplate.png")));
    const QImage I(F.ImagePLX[0]);
    EXPECT_EQ(I.size(), r.Want);
    EXPECT_EQ(qAlpha(I.pixel(5, 5)), 0);
    EXPECT_EQ(F.LayerPictures(), F.ImagePLX);
  }
  struct TMute {
    bool LayersOn;
    int32_t MuteTag;
    bool Muted;
  };
  // Without the lane button the players stay mute.
  TImageButton* Own = F.ButtonVideoLayersOn;
  F.ButtonVideoLayersOn = nullptr;
  EXPECT_TRUE(F.GetMuteCallback());
  TImageButton Lane;
  F.ButtonVideoLayersOn = Own ? Own : &Lane;
  for (const TMute m : {TMute{false, 0, true}, TMute{false, 1, true}, TMute{true, 1, true}, TMute{true, 0, false}}) {
    F.ButtonVideoLayersOn->SetDown(m.LayersOn);
    F.ButtonMute->Tag = m.MuteTag;
    EXPECT_EQ(F.GetMuteCallback(), m.Muted) << m.LayersOn << m.MuteTag;
  }
  F.ButtonVideoLayersOn = Own;
}

// Before a project's run only the titles' documents are read and the slides' pages drawn (a slide's
// video is made from its page): no other picture is drawn, the list keeps one entry a clip, and each
// title takes its own document's animation, not the one of the clip read before it.
TEST(MainExport, PreparingTheLayersDrawsNoPictureAndSetsEachTitlesAnimation) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  TPlxView* Doc = TPlxView::Create(nullptr);
  Doc->UserData = QStringLiteral("<Template><TotalDuration>1000</TotalDuration></Template>");
  QString Moving;
  ASSERT_TRUE(Doc->SaveToString(Moving));
  Doc->Free();
  auto* Animated = dynamic_cast<TVideoItemTitles*>(W.AddClip(tiTitle)->DataPointer);
  auto* Still = dynamic_cast<TVideoItemTitles*>(W.AddClip(tiTitle)->DataPointer);
  ASSERT_TRUE(Animated && Still);
  Animated->LayersData = Moving;
  Still->LayersData.clear();
  ASSERT_NE(W.AddClip(tiSlide), nullptr);
  for (const bool Pictures : {false, true}) {
    SCOPED_TRACE(Pictures);
    Animated->FAnimatedLayers = false;
    Still->FAnimatedLayers = true;
    F.ImagePLX.clear();
    if (Pictures)
      F.GetImages();
    else
      F.PrepareLayers();
    ASSERT_EQ(F.ImagePLX.size(), 3);
    EXPECT_EQ(F.ImagePLX[0].isEmpty(), !Pictures);
    EXPECT_EQ(F.ImagePLX[1].isEmpty(), !Pictures);
    EXPECT_TRUE(QFileInfo(F.ImagePLX[2]).isFile());
    EXPECT_TRUE(Animated->FAnimatedLayers);
    EXPECT_FALSE(Still->FAnimatedLayers);
  }
}

// The save button sends a pending effect once; the site item marks the site export for the time of
// its dialog.
class MainExportUsage : public TTrackingGateTest {
protected:
  void SetUp() override {
    TTrackingGateTest::SetUp();
    SetGate(Server.URL(QStringLiteral("t/")));
    ASSERT_TRUE(Start());
  }
  QStringList Events(const QString& Name) {
    TTrackingAPI::FinalSDK();
    return SentUsageEvents(Server, {Name});
  }
  THttpTestServer Server;
};

TEST_F(MainExportUsage, TheEffectIsSentOnceAndTheSiteMarkLastsTheDialog) {
  TWatchdog Watchdog;
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  W.AddClip(tiPhoto);
  F.fEffectFlag = true;
  F.fCtgEffect = 2;
  F.fPresetNameEffect = QStringLiteral("Сепия");
  WithExportDialog([&] { F.ButtonConvertClick(); }, nullptr);
  WithExportDialog([&] { F.ButtonConvertClick(); }, nullptr);
  EXPECT_FALSE(F.fEffectFlag);
  EXPECT_EQ(F.fCtgEffect, -1);
  QString During;
  WithExportDialog([&] { F.MenuItemFileCreateInternetClick(); }, [&](TFormCreateVideo*) { During = F.SaveYouTubeParamTracker(); });
  EXPECT_EQ(During, QStringLiteral("MainMenu"));
  EXPECT_TRUE(F.SaveYouTubeParamTracker().isEmpty());
  EXPECT_EQ(Events(QStringLiteral("AddEffect")), QStringList{QStringLiteral("AddEffect|2|Сепия")});
}

}  // namespace main_export_test
