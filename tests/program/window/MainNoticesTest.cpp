// The main window's notices: the menu's update window (not greyed; without a host it says so), the
// update timer once per start, and what closing shows over runs 1 to 5 of a version: the review
// prompt's stages and answers, the two adverts, none after a prompt, and nothing for a close the
// system asked for.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include "Dialogs/DlgCaseReviewGood/DlgCaseReviewGood.h"
#include "Dialogs/DlgCrossSales/DlgCrossSales.h"
#include "Dialogs/DlgNewReview/DlgNewReview.h"
#include "Dialogs/DlgUpdates2/DlgUpdates2.h"
#include "engine/project/EditorRoutines.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "platform/widgets/ExtCtrls.h"
#include "program/MainWindowClips.h"
#include "program/window/Main.h"
#include "support/ModalSupport.h"
#include "support/NoticeSupport.h"
#include "support/TestClock.h"
#include "support/Watchdog.h"

namespace {

// Answers every notice window that comes up while it lives, the way Answer says, and records them.
class TNoticeAnswers {
public:
  std::function<void(QDialog*)> Answer = [](QDialog* D) { D->reject(); };
  QStringList Seen;
  TNoticeAnswers() {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!D || !D->isVisible() || FAnswered.contains(D)) return;
      FAnswered << D;
      auto* Later = D->findChild<QLabel*>(QStringLiteral("LabelRemindLater"));
      Seen << D->objectName() + (Later && !Later->isHidden() ? QStringLiteral("+later") : QString());
      // Answered from the window's own loop, so that a window the answer opens is met in turn.
      QTimer::singleShot(0, D, [this, D] { Answer(D); });
    });
    FTimer.start();
  }

private:
  QTimer FTimer;
  QList<QPointer<QDialog>> FAnswered;
};

class MainNotices : public ::testing::Test {
protected:
  void SetUp() override {
    // The painted hints and balloons count as seen, as in every other window test.
    TRegistry Reg;
    ASSERT_TRUE(OpenProgramRegKey(&Reg));
    for (const char* Seen : {"ShowFirstSave", "FormTransitionHintShow", "FormCuttingHintShow", "FormEffectsHintShow",
                             "FormTitlesHintShow", "FormTextTitlesHintShow", "FormHintHistoryShow",
                             "FormHintStretchInFrame", "FormHintVideoLayersShow"})
      Reg.WriteBool(QString::fromLatin1(Seen), true);
  }
  void TearDown() override { ReviewPromptShown = false; }
  bool Has(const QString& Name) {
    TRegistry Reg;
    EXPECT_TRUE(OpenProgramRegKey(&Reg));
    return Reg.ValueExists(Name) && Reg.ReadString(Name) != QLatin1String("false") && Reg.ReadString(Name) != QLatin1String("0");
  }
  // One run: a window made and closed by the user; the notices it showed.
  QStringList Run(TNoticeAnswers& Answers, int ExpectedRun) {
    Answers.Seen.clear();
    TMainWindowClips W;
    EXPECT_EQ(W.Form->RunsCountThisVersion, ExpectedRun);
    W.Form->close();
    return Answers.Seen;
  }
  TTestClock Clock{QDateTime(QDate(2027, 6, 1), QTime(12, 0))};
  TNoticeSite Site{QStringLiteral("main-notices")};
  TWatchdog Dog{300};
};

}  // namespace

TEST_F(MainNotices, TheMenuOpensTheUpdateWindow) {
  TMainWindowClips W;
  QAction* Item = W.Form->MenuItem(QStringLiteral("MenuItemHelpUpdate"));
  ASSERT_NE(Item, nullptr);
  EXPECT_TRUE(W.Form->CommandWindowAvailable(QStringLiteral("MenuItemHelpUpdate")));
  EXPECT_TRUE(Item->isEnabled());
  // Without a host the window says so and nothing is sent.
  const int64_t Before = THttpClient::RequestsStarted();
  QString Text;
  WithModal<TFormUpdate2, bool>([&] { Item->trigger(); return true; },
                                [&](TFormUpdate2* F) {
                                  Text = F->LabelCheck->text();
                                  F->ButtonCancel->click();
                                });
  EXPECT_EQ(Text, TxtMessageUpdatesHostNotSet);
  EXPECT_EQ(THttpClient::RequestsStarted(), Before);
  EXPECT_TRUE(FormUpdate2.isNull());
  // With one, the check's answer.
  Site.SetHosts(Site.Server.URL());
  Site.Serve("/updates2.txt", NoticeUtf16Lines({ProjectVersion, "d", "1", "ButtonClose|||(0,0,9,9)"}));
  WithModal<TFormUpdate2, bool>([&] { Item->trigger(); return true; },
                                [&](TFormUpdate2* F) {
                                  ASSERT_TRUE(WaitFor([F] { return F->ButtonCancel->text() == TxtInfoClose; }));
                                  Text = F->LabelCheck->text();
                                  F->reject();
                                });
  EXPECT_EQ(Text, TxtMessageLatestVersion);
}

TEST_F(MainNotices, TheUpdateTimerRunsOncePerStart) {
  TMainWindowClips W;
  ASSERT_NE(W.Form->TimerUpdateProgram, nullptr);
  EXPECT_EQ(W.Form->TimerUpdateProgram->Interval(), 5000);
  EXPECT_TRUE(W.Form->TimerUpdateProgram->Enabled());
  // Without a host: switched off, nothing asked.
  const int64_t Before = THttpClient::RequestsStarted();
  W.Form->TimerUpdateProgramTimer();
  EXPECT_FALSE(W.Form->TimerUpdateProgram->Enabled());
  EXPECT_EQ(THttpClient::RequestsStarted(), Before);
  EXPECT_TRUE(FormUpdate2.isNull());
  // With one, a hidden window asks and shows only a newer version.
  Site.SetHosts(Site.Server.URL());
  Site.Serve("/updates2.txt", NoticeUtf16Lines({"99.5", "d", "1", "ButtonClose|||(0,0,9,9)"}));
  Site.Serve("/updates-full-1.png", PictureBytes(QSize(64, 48), "PNG"));
  W.Form->TimerUpdateProgramTimer();
  ASSERT_TRUE(WaitFor([] { return FormUpdate2 && FormUpdate2->isVisible(); }));
  EXPECT_EQ(FormUpdate2->parentWidget(), W.Form.get());
  FormUpdate2->ButtonCancelClick();
  EXPECT_EQ(Site.Paths(), QStringList({"/updates2.txt", "/updates-full-1.png"}));
}

TEST_F(MainNotices, AdvertsComeAtTheThirdAndFifthClose) {
  Site.SetHosts(Site.Server.URL());
  TNoticeAnswers Answers;
  const QStringList Expected[] = {{}, {}, {"CrossSalesForm"}, {}, {"CrossSalesForm"}};
  for (int Run1 = 1; Run1 <= 5; ++Run1) {
    EXPECT_EQ(Run(Answers, Run1), Expected[Run1 - 1]) << "run " << Run1;
    EXPECT_EQ(Has(QStringLiteral("CSShowing")), Run1 >= 3) << Run1;
    EXPECT_EQ(Has(QStringLiteral("CSKXShowing")), Run1 >= 5) << Run1;
  }
  EXPECT_EQ(Run(Answers, 6), QStringList());
}

TEST_F(MainNotices, WithoutASiteNoAdvertAndNoMark) {
  TNoticeAnswers Answers;
  for (int Run1 = 1; Run1 <= 5; ++Run1) EXPECT_TRUE(Run(Answers, Run1).isEmpty());
  EXPECT_FALSE(Has(QStringLiteral("CSShowing")));
  EXPECT_FALSE(Has(QStringLiteral("LastReviewDate_2110")));
}

TEST_F(MainNotices, TheReviewPromptsStagesAndAnswers) {
  Site.SetHosts(Site.Server.URL());
  for (const char* Page : {"ProblemsForm", "ReviewPage1", "ReviewPage2"})
    SetHostSetting(QString::fromLatin1(Page), Site.Server.URL(QString::fromLatin1(Page)));
  TNoticeAnswers Answers;
  TNoticeUrlCatcher Catcher;
  const QDateTime Start = QDateTime(QDate(2027, 6, 1), QTime(12, 0));
  // The first close only dates the version.
  EXPECT_TRUE(Run(Answers, 1).isEmpty());
  EXPECT_TRUE(Has(QStringLiteral("LastReviewDate_2110")));
  Clock.Set(Start.addDays(4));
  EXPECT_TRUE(Run(Answers, 2).isEmpty());
  // Five days on: the first prompt with its remind-later link, and no advert after it, though due.
  Clock.Set(Start.addDays(5));
  Answers.Answer = [](QDialog* D) { static_cast<TFormNewReview*>(D)->ButtonCloseClick(); };
  EXPECT_EQ(Run(Answers, 3), QStringList({"FormNewReview+later"}));
  EXPECT_FALSE(Has(QStringLiteral("CSShowing")));
  {
    TRegistry Reg;
    ASSERT_TRUE(OpenProgramRegKey(&Reg));
    EXPECT_EQ(Reg.ReadInteger(QStringLiteral("RemindLaterCount_2110"), -1), 1);
    EXPECT_TRUE(Reg.ValueExists(QStringLiteral("ReviewShow5Days_2110")));
    EXPECT_FALSE(Reg.ValueExists(QStringLiteral("ReviewNoShow_2110")));
  }
  ReviewPromptShown = false;  // a new run
  // Fourteen days after the first: nothing but the advert now due; fifteen: the second prompt, no link.
  Clock.Set(Start.addDays(14));
  Answers.Answer = [](QDialog* D) { D->reject(); };
  EXPECT_EQ(Run(Answers, 4), QStringList({"CrossSalesForm"}));
  Clock.Set(Start.addDays(15));
  // "Отличная программа!", then a site: a positive answer that opens the site's page.
  Answers.Answer = [](QDialog* D) {
    if (auto* R = qobject_cast<TFormNewReview*>(D)) return R->ButtonExcellent->click();
    if (auto* C = qobject_cast<TFormCaseReviewGood*>(D)) return C->ButtonOtzovik->click();
    D->reject();
  };
  EXPECT_EQ(Run(Answers, 5), QStringList({"FormNewReview", "FormCaseReviewGood"}));
  EXPECT_TRUE(Has(QStringLiteral("ReviewNoShow_2110")));
  ASSERT_EQ(Catcher.Urls.size(), 1);
  EXPECT_EQ(Catcher.Urls[0].toString(), Site.Server.URL(QStringLiteral("ReviewPage1")));
  ReviewPromptShown = false;
  // Closed for good: the next close shows only the second advert, now due.
  Clock.Set(Start.addDays(40));
  EXPECT_EQ(Run(Answers, 6), QStringList({"CrossSalesForm"}));
  EXPECT_TRUE(Has(QStringLiteral("CSKXShowing")));
}

TEST_F(MainNotices, ASystemCloseShowsNothing) {
  Site.SetHosts(Site.Server.URL());
  SetHostSetting(QStringLiteral("ProblemsForm"), Site.Server.URL(QStringLiteral("problems")));
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  Reg.WriteInteger(QStringLiteral("Runs") + VersionDigitsSuffix(ProjectVersion), 4);
  Reg.WriteDateTime(QStringLiteral("LastReviewDate_2110"), Now() - 30);
  Reg.CloseKey();
  TNoticeAnswers Answers;
  TMainWindowClips W;
  EXPECT_EQ(W.Form->RunsCountThisVersion, 5);
  EXPECT_TRUE(W.Form->CloseRequestedBySystem());
  EXPECT_TRUE(Answers.Seen.isEmpty());
  EXPECT_FALSE(Has(QStringLiteral("CSShowing")));
  EXPECT_FALSE(ReviewPromptShown);
}
