// The tool pages, the status bar and the player controls of the main window.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QStackedWidget>

#include "Dialogs/FrameAddFootages/FrameAddFootages.h"
#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "program/MainWindowClips.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"
#include "support/HttpTestServer.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"
#include "support/TrackingSupport.h"

namespace {

TEST(MainStatusBar, DurationAndRatioTexts) {
  struct TDuration {
    int64_t Ms;
    const char16_t* Text;
  };
  for (const TDuration c : {TDuration{3725900, u"01:02:05"}, TDuration{0, u"00:00:00"}, TDuration{999, u"00:00:00"},
                            TDuration{-5000, u"00:00:00"}, TDuration{360000000, u"100:00:00"}}) {
    SCOPED_TRACE(c.Ms);
    EXPECT_EQ(TMainForm::ProjectDurationText(c.Ms), QStringLiteral("Длительность проекта:  ") + QString::fromUtf16(c.Text));
  }
  EXPECT_EQ(TMainForm::RatioCaption(true, TPoint(16, 9)), QStringLiteral("Авто"));
  for (const TPoint r : {TPoint(16, 9), TPoint(5, 4), TPoint(4, 3), TPoint(9, 16), TPoint(4, 5), TPoint(3, 4),
                         TPoint(1, 1)})
    EXPECT_EQ(TMainForm::RatioCaption(false, r), QStringLiteral("%1:%2").arg(r.X).arg(r.Y));
  for (const TPoint r : {TPoint(21, 9), TPoint(32, 18), TPoint(0, 0), TPoint(-16, 9)})
    EXPECT_EQ(TMainForm::RatioCaption(false, r), QStringLiteral("X:Y")) << r.X << ":" << r.Y;
}

// Without clips the bar asks for clips and hides the count; with clips it counts them, shows them in
// order, and every ratio button shows the project's ratio.
TEST(MainStatusBar, FollowsTheClipsAndTheRatio) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  std::array<QPushButton, 3> others;
  F.ButtonPrjRatioTransition = &others[0];
  F.ButtonPrjRatioSound = &others[1];
  F.ButtonPrjRatioTitle = &others[2];
  F.UpdateStatusBar();
  EXPECT_EQ(F.LabelPrjDuration->Caption(), QStringLiteral("Добавьте клипы в проект..."));
  EXPECT_TRUE(F.LabelPrjClipCount->isHidden());
  EXPECT_TRUE(F.ImageShapeStatusBar2->isHidden());
  EXPECT_TRUE(F.LabelFPS->isHidden());

  W.AddClip(tiVideo, 1);
  W.AddClip(tiPhoto);
  W.AddClip(tiTitle);
  F.Editor->SetAutoRatio(false);
  F.Editor->SetRatio(21, 9);
  F.UpdateStatusBar();
  EXPECT_TRUE(F.LabelPrjDuration->Caption().startsWith(QStringLiteral("Длительность проекта:  ")));
  EXPECT_EQ(F.LabelPrjClipCount->Caption(), QStringLiteral("Добавлено клипов: 3"));
  EXPECT_FALSE(F.LabelPrjClipCount->isHidden());
  EXPECT_FALSE(F.ImageShapeStatusBar2->isHidden());
  F.PanelStatusBar->resize(900, 26);
  F.PanelStatusBar->layout()->activate();
  EXPECT_GE(F.LabelPrjClipCount->x(), F.ImageShapeStatusBar1->x() + F.ImageShapeStatusBar1->width());
  EXPECT_GE(F.ImageShapeStatusBar2->x(), F.LabelPrjClipCount->x() + F.LabelPrjClipCount->width());
  for (QPushButton* b : {qobject_cast<QPushButton*>(F.ButtonPrjRatio), &others[0], &others[1], &others[2]})
    EXPECT_EQ(b->text(), QStringLiteral("X:Y"));
  F.Editor->SetAutoRatio(true);
  F.UpdateStatusBar();
  for (QPushButton* b : {qobject_cast<QPushButton*>(F.ButtonPrjRatio), &others[0], &others[1], &others[2]})
    EXPECT_EQ(b->text(), QStringLiteral("Авто"));
  F.ButtonPrjRatioTransition = F.ButtonPrjRatioSound = F.ButtonPrjRatioTitle = nullptr;
}

TEST(MainPlayerControls, EnabledOnlyWithClipsAndLabelGreyOnlyWithoutClips) {
  // The row's own rule; the buttons whose commands are not built yet stay greyed in the program.
  TEveryCommandBuilt Built;
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  auto controls = [&] {
    return std::vector<QWidget*>{F.ButtonPlay, F.ButtonBackStep, F.ButtonNextStep, TimePosbarWidget(F.ProgressBar),
                                 F.ButtonFrameSave, F.ButtonPlayFullScreen, F.ButtonMute};
  };
  auto labelColour = [&] {
    F.LabelTime->ensurePolished();
    return F.LabelTime->palette().color(QPalette::WindowText);
  };
  F.EnablePlayerConrtols(true);
  for (QWidget* w : controls()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(labelColour(), QColor(172, 172, 172));
  W.AddClip(tiVideo, 1);
  F.EnablePlayerConrtols(false);
  for (QWidget* w : controls()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(labelColour(), QColor(0xC9, 0xD1, 0xDC));
  F.EnablePlayerConrtols(true);
  for (QWidget* w : controls()) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

// On a project without clips the layers button shows its notice and the page shown stays, with its
// button and notch; with clips it opens the layers page.
TEST(MainPages, LayersButtonNeedsClips) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  F.ButtonTitlesClick();
  const int32_t notch = F.PanelNotch->y();
  bool downDuringNotice = false;
  int32_t notchDuringNotice = -1;
  QString notice;
  WithModal<QDialog, int>(
      [&] {
        F.PageButtonClick(2);
        return 0;
      },
      [&](QDialog* Dialog) {
        downDuringNotice = F.ButtonLayers->Down();
        notchDuringNotice = F.PanelNotch->y();
        for (QLabel* l : Dialog->findChildren<QLabel*>()) notice += l->text();
        Dialog->done(0);
      });
  EXPECT_TRUE(notice.contains(QStringLiteral("Пожалуйста, добавьте слайды, видео или фотографии в проект.")));
  EXPECT_TRUE(downDuringNotice);
  EXPECT_EQ(notchDuringNotice, 16 + 2 * 75);
  EXPECT_EQ(F.ActivePageIndex(), 1);
  EXPECT_TRUE(F.ButtonTitles->Down());
  EXPECT_FALSE(F.ButtonLayers->Down());
  EXPECT_EQ(F.PanelNotch->y(), notch);

  W.AddClip(tiPhoto);
  EXPECT_EQ(ModalWindowsDuring([&] { F.PageButtonClick(2); }), 0);
  EXPECT_EQ(F.ActivePageIndex(), 2);
  EXPECT_TRUE(F.ButtonLayers->Down());
}

// The notch sits beside the active button; halves of its centring round to even.
TEST(MainPages, NotchFollowsTheButtonHeight) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  struct TCase {
    int32_t Height, Index, Top;
  };
  for (const TCase c : {TCase{75, 0, 16}, TCase{75, 3, 241}, TCase{70, 0, 14}, TCase{70, 2, 154}, TCase{69, 1, 82}}) {
    SCOPED_TRACE(c.Height * 10 + c.Index);
    F.ButtonImportFiles->resize(F.ButtonImportFiles->width(), c.Height);
    F.MoveNotch(c.Index);
    EXPECT_EQ(F.PanelNotch->y(), c.Top);
  }
}

// A page's content panel shows on its page only, the page control when none does; the transitions
// and effects pages arm their one-time hints (not once a hint is done), the effects page stops the
// transitions hint and leaving it stops its own.
TEST(MainPages, ContentPanelsAndHintsFollowThePage) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  W.AddClip(tiPhoto);  // the effects page opens on a project with clips
  QWidget* titles = F.PanelTitlesMain;
  ASSERT_TRUE(titles);
  F.ButtonTitlesClick();
  EXPECT_FALSE(titles->isHidden());
  EXPECT_TRUE(F.PageControl->isHidden());
  F.ButtonEffectsClick();
  EXPECT_TRUE(titles->isHidden());
  EXPECT_FALSE(F.PanelEffects->isHidden());
  EXPECT_TRUE(F.PageControl->isHidden());
  F.ButtonLayersClick();
  EXPECT_TRUE(F.PanelEffects->isHidden());
  EXPECT_FALSE(F.PanelPicturesMain->isHidden());
  EXPECT_TRUE(F.PageControl->isHidden());
  F.PanelContainerOptions->show();  // a property page open: the page button closes it, as the others do
  F.ButtonTitlesClick();
  EXPECT_TRUE(F.PanelContainerOptions->isHidden());
  EXPECT_FALSE(titles->isHidden());

  ASSERT_NE(F.TimerTransitionHint, nullptr);
  ASSERT_NE(F.TimerEffectsHint, nullptr);
  EXPECT_EQ(F.TimerTransitionHint->Interval(), 100);
  EXPECT_FALSE(F.TimerTransitionHint->Enabled());
  F.ButtonTransitionsClick();
  EXPECT_TRUE(F.TimerTransitionHint->Enabled());
  F.ButtonEffectsClick();
  EXPECT_FALSE(F.TimerTransitionHint->Enabled());
  EXPECT_TRUE(F.TimerEffectsHint->Enabled());
  F.ButtonImportFilesClick();
  EXPECT_FALSE(F.TimerEffectsHint->Enabled());
  F.TimerTransitionHint->Tag = 1;  // shown already
  F.ButtonTransitionsClick();
  EXPECT_FALSE(F.TimerTransitionHint->Enabled());
}

// Usage events of the pages reach the tracking gate: the applied effect once when its page is left,
// the footage work once when the files page is left.
class MainPagesUsage : public TTrackingGateTest {
protected:
  void SetUp() override {
    TTrackingGateTest::SetUp();
    SetGate(Server.URL(QStringLiteral("t/")));
    ASSERT_TRUE(Start());
  }
  // The events sent, as "name|value1|value2", once the sender has finished.
  QStringList Events() {
    TTrackingAPI::FinalSDK();
    return SentUsageEvents(Server, {QStringLiteral("AddEffect"), QStringLiteral("FootageWork")});
  }
  THttpTestServer Server;
};

TEST_F(MainPagesUsage, EffectAndFootageEventsAreSentOnceOnLeaving) {
  TMainWindowClips W;
  TMainForm& F = *W.Form;
  W.AddClip(tiPhoto);
  F.ButtonEffectsClick();
  F.fEffectFlag = true;
  F.fCtgEffect = 3;
  F.fPresetNameEffect = QStringLiteral("Тёплый");
  F.ButtonEffectsClick();  // staying on the page sends nothing
  F.ButtonImportFilesClick();
  F.ButtonTitlesClick();
  EXPECT_FALSE(F.fEffectFlag);
  EXPECT_EQ(F.fCtgEffect, -1);
  EXPECT_TRUE(F.fPresetNameEffect.isEmpty());

  F.ButtonImportFilesClick();
  ASSERT_NE(F.FootageFrame(), nullptr);
  F.FootageFrame()->SetFootageStatus(fstPreview);
  F.ButtonImportFilesClick();  // still on the files page
  F.ButtonTransitionsClick();
  EXPECT_EQ(F.FootageFrame()->FootageStatus(), fstNone);
  F.ButtonEffectsClick();
  // The page sends "Preview " with its blank; the tracking client trims the values it sends.
  EXPECT_EQ(Events(), (QStringList{QStringLiteral("AddEffect|3|Тёплый"), QStringLiteral("FootageWork|Preview|")}));
}

}  // namespace
