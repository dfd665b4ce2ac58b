#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include "Dialogs/DlgProgress/DlgProgress.h"

namespace {

// A shown top-level window, the owner and parent form of the progress window.
struct TProgressOwner {
  TProgressOwner() {
    Window.resize(600, 400);
    Window.show();
    (void)QTest::qWaitForWindowExposed(&Window);
  }
  QWidget Window;
};

}  // namespace

TEST(ProgressForm, HeightAndStopButtonFollowTheSettings) {
  TProgressOwner Owner;
  TProgressForm Form(nullptr);
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Загрузка..."));
  EXPECT_FALSE(Form.Stop);
  EXPECT_EQ(Form.ParentForm, nullptr);
  struct Row {
    bool Show;
    int Height;
  };
  for (const Row R : {Row{true, 120}, Row{false, 90}, Row{true, 120}}) {
    Form.ProgressBar->setRange(0, 10);
    Form.ProgressBar->setValue(7);
    Form.Stop = true;
    Form.SetSettingsDlg(&Owner.Window, R.Show);
    EXPECT_EQ(Form.height(), R.Height);
    EXPECT_EQ(Form.CancelBtn->isEnabled(), R.Show);
    EXPECT_EQ(Form.CancelBtn->isVisibleTo(&Form), R.Show);
    EXPECT_FALSE(Form.Stop);
    EXPECT_EQ(Form.ProgressBar->value(), 0);
  }
}

TEST(ProgressForm, WithoutStopButtonClosesAndReenablesTheParent) {
  TProgressOwner Owner;
  TProgressForm Form(nullptr);
  Form.SetSettingsDlg(&Owner.Window, false);
  Form.show();
  EXPECT_FALSE(Owner.Window.isEnabled());
  EXPECT_TRUE(Form.close());
  EXPECT_FALSE(Form.isVisible());
  EXPECT_FALSE(Form.Stop);
  EXPECT_TRUE(Owner.Window.isEnabled());
}

TEST(ProgressForm, WithStopButtonRefusesTheFirstCloseButStops) {
  TProgressOwner Owner;
  TProgressForm Form(nullptr);
  Form.SetSettingsDlg(&Owner.Window, true);
  Form.show();
  EXPECT_FALSE(Form.close());
  EXPECT_TRUE(Form.isVisible());
  EXPECT_TRUE(Form.Stop);
  EXPECT_FALSE(Form.CancelBtn->isEnabled());
  // The button is disabled now, so the next request closes it.
  EXPECT_TRUE(Form.close());
  EXPECT_TRUE(Owner.Window.isEnabled());
}

TEST(ProgressForm, SettingsWithoutParentKeepTheEarlierOne) {
  TProgressOwner Owner;
  TProgressForm Form(nullptr);
  Form.SetSettingsDlg(&Owner.Window, true);
  Form.SetSettingsDlg(nullptr, false);
  EXPECT_EQ(Form.ParentForm, &Owner.Window);
}

TEST(ProgressForm, StopButtonClickSetsStop) {
  TProgressOwner Owner;
  TProgressForm Form(nullptr);
  Form.SetSettingsDlg(&Owner.Window, true);
  Form.show();
  QTest::mouseClick(Form.CancelBtn, Qt::LeftButton);
  EXPECT_TRUE(Form.Stop);
  EXPECT_FALSE(Form.CancelBtn->isEnabled());
}

TEST(LoadProgress, WithoutOwnerShowsNothing) {
  TLoadProgress P(nullptr, 5, true);
  EXPECT_FALSE(P.Active());
  EXPECT_EQ(ProgressForm, nullptr);
  EXPECT_FALSE(P.Step(1));
}

TEST(LoadProgress, StopAnswersWhileEventsArePumpedAndTheWindowIsFreedAtTheEnd) {
  TProgressOwner Owner;
  {
    TLoadProgress P(&Owner.Window, 11, true);
    ASSERT_TRUE(P.Active());
    ASSERT_NE(ProgressForm, nullptr);
    EXPECT_TRUE(ProgressForm->isVisible());
    EXPECT_EQ(ProgressForm->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(ProgressForm->ProgressBar->maximum(), 10);
    EXPECT_FALSE(P.Step(1));
    // A click that waits in the queue reaches the button during the next step.
    QTimer::singleShot(0, ProgressForm->CancelBtn, [] { ProgressForm->CancelBtn->click(); });
    EXPECT_TRUE(P.Step(2));
    EXPECT_EQ(ProgressForm->ProgressBar->value(), 2);
  }
  EXPECT_EQ(ProgressForm, nullptr);
  EXPECT_TRUE(Owner.Window.isEnabled());
}

TEST(LoadProgress, ANestedLoaderExtendsTheBar) {
  TProgressOwner Owner;
  TLoadProgress Outer(&Owner.Window, 5, false);
  Outer.Step(3);
  TProgressForm* Shared = ProgressForm;
  {
    TLoadProgress Inner(&Owner.Window, 4, false);
    EXPECT_EQ(ProgressForm, Shared);
    EXPECT_EQ(Shared->ProgressBar->maximum(), 4 + 3);
    Inner.Step(2);
    EXPECT_EQ(Shared->ProgressBar->value(), 3 + 2);
  }
  // The inner loader did not create the window, so it stays.
  EXPECT_EQ(ProgressForm, Shared);
}

TEST(LoadProgress, PacedStepsLetTheEventsPassAtTheEndsAndAnswerAStopPressedBetween) {
  TProgressOwner Owner;
  TLoadProgress P(&Owner.Window, 6, true);
  ASSERT_TRUE(P.Active());
  // The first step always lets the events pass; with a pace no run can reach, the middle steps
  // never do, and the last one does again.
  EXPECT_FALSE(P.PacedStep(0, 1000000));
  EXPECT_TRUE(P.Pumped());
  EXPECT_EQ(ProgressForm->ProgressBar->value(), 0);
  QTimer::singleShot(0, ProgressForm->CancelBtn, [] { ProgressForm->CancelBtn->click(); });
  for (int32_t i = 1; i < 5; ++i) {
    EXPECT_FALSE(P.PacedStep(i, 1000000)) << i;
    EXPECT_FALSE(P.Pumped()) << i;
  }
  EXPECT_EQ(ProgressForm->ProgressBar->value(), 0);
  // The queued click reaches the button at the last step, which answers it.
  EXPECT_TRUE(P.PacedStep(5, 1000000));
  EXPECT_TRUE(P.Pumped());
  EXPECT_EQ(ProgressForm->ProgressBar->value(), 5);
  // A stop already pressed is answered by every later step, paced or not.
  EXPECT_TRUE(P.PacedStep(5, 1000000));
}
