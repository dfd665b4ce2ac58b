// The add-on templates check over the days after the first start, against a site on 127.0.0.1: at
// most one check a day, the third-day window once, the catalogue on growth only, a failed check that
// keeps the count, and nothing at all in a run with the review prompt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "Dialogs/DlgBuyTemplates/DlgBuyTemplates.h"
#include "Dialogs/DlgNewReview/DlgNewReview.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "support/NoticeSupport.h"
#include "support/TestClock.h"
#include "support/Watchdog.h"

namespace {

class TemplatesCheck : public ::testing::Test {
protected:
  void SetUp() override { Site.SetHosts(Site.Server.URL()); }
  void TearDown() override {
    ReviewPromptShown = false;
    delete FormBuyTemplates.data();
  }
  double Value(const QString& Name) {
    TRegistry Reg;
    EXPECT_TRUE(OpenProgramRegKey(&Reg));
    return Reg.ValueExists(Name) ? Reg.ReadFloat(Name, -1) : -1;
  }
  struct TStart {
    bool Result = false;   // what the start answered
    bool Asked = false;    // the count file was fetched
    bool Window = false;   // the third-day window came up
  };
  // A start Days after the first, the site offering Count (a 404 for -1).
  TStart StartAt(double Days, int Count) {
    Clock.Set(First.addMSecs(qint64(Days * 86400000.0)));
    if (Count >= 0) {
      Site.Serve("/data-template.txt", NoticeUtf16Text(std::u16string(u" ") + std::u16string(QString::number(Count).toStdU16String())));
    } else {
      THttpTestReply Missing;
      Missing.Status = 404;
      Site.Serve("/data-template.txt", Missing);
    }
    TStart S;
    S.Result = StartNewTemplatesCheck(&Owner);
    // A started check ends by dating itself.
    S.Asked = Owner.findChild<TThreadCheckNewTemplates*>() != nullptr;
    if (S.Asked) {
      EXPECT_TRUE(WaitFor([&] { return Value(QStringLiteral("LastCheckNewTemplates")) == Now(); }));
    }
    QCoreApplication::processEvents();
    S.Window = FormBuyTemplates && FormBuyTemplates->isVisible();
    if (S.Window) FormBuyTemplates->ButtonClose->click();
    return S;
  }

  QDateTime First{QDate(2027, 5, 1), QTime(9, 0)};
  TTestClock Clock{First};
  TNoticeSite Site{QStringLiteral("templates")};
  QWidget Owner;
  TWatchdog Dog;
};

}  // namespace

TEST_F(TemplatesCheck, TheDaysAfterTheFirstStart) {
  TNoticeUrlCatcher Catcher;
  // The first start dates both values and asks nothing.
  EXPECT_FALSE(StartNewTemplatesCheck(&Owner));
  EXPECT_EQ(Value(QStringLiteral("FirstCheckNewTemplates")), Now());
  EXPECT_EQ(Value(QStringLiteral("LastCheckNewTemplates")), Now());
  EXPECT_TRUE(Site.Server.Requests().empty());
  // Less than a whole day later: nothing.
  Clock.Set(First.addSecs(23 * 3600));
  EXPECT_FALSE(StartNewTemplatesCheck(&Owner));
  EXPECT_TRUE(Site.Server.Requests().empty());
  // Two days: checked, nothing shown, 10 kept.
  TStart S = StartAt(2, 10);
  EXPECT_TRUE(S.Asked);
  EXPECT_FALSE(S.Result || S.Window);
  EXPECT_EQ(Value(QStringLiteral("LastCountTemplates")), 10);
  // Three days: the window, once.
  S = StartAt(3, 10);
  EXPECT_TRUE(S.Result && S.Window);
  EXPECT_EQ(Value(QStringLiteral("FormThanksDay3")), Now());
  EXPECT_TRUE(Catcher.Urls.isEmpty());
  // More templates: the catalogue opens; the same number again: nothing.
  S = StartAt(4, 12);
  EXPECT_FALSE(S.Result || S.Window);
  ASSERT_EQ(Catcher.Urls.size(), 1);
  EXPECT_EQ(Catcher.Urls[0].toString(), NewTemplatesURL());
  StartAt(5, 12);
  EXPECT_EQ(Catcher.Urls.size(), 1);
  // A failed check keeps the count: the next unchanged number is no growth.
  S = StartAt(6, -1);
  EXPECT_TRUE(S.Asked);
  EXPECT_EQ(Value(QStringLiteral("LastCountTemplates")), 12);
  StartAt(7, 12);
  EXPECT_EQ(Catcher.Urls.size(), 1);
  EXPECT_EQ(Site.Server.Requests().size(), 6u);
}

TEST_F(TemplatesCheck, FewTemplatesOrAReviewPromptShowNothing) {
  TNoticeUrlCatcher Catcher;
  StartNewTemplatesCheck(&Owner);
  TStart S = StartAt(3, 3);
  EXPECT_TRUE(S.Result);  // the window was due, the count was not enough
  EXPECT_FALSE(S.Window);
  EXPECT_LT(Value(QStringLiteral("FormThanksDay3")), 0);
  // With the review prompt shown in this run nothing shows and nothing is saved.
  ReviewPromptShown = true;
  const double Saved = Value(QStringLiteral("LastCheckNewTemplates"));
  Clock.Set(First.addDays(5));
  Site.Serve("/data-template.txt", NoticeUtf16Text(u"40"));
  const int64_t Posted = THttpClient::AnswersPosted();
  EXPECT_TRUE(StartNewTemplatesCheck(&Owner));
  ASSERT_TRUE(WaitFor([&] { return THttpClient::AnswersPosted() > Posted; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(FormBuyTemplates.isNull());
  EXPECT_EQ(Value(QStringLiteral("LastCheckNewTemplates")), Saved);
  EXPECT_TRUE(Catcher.Urls.isEmpty());
  // Without the site's address nothing is asked or written.
  ReviewPromptShown = false;
  Site.SetHosts(QString());
  TNoticeSite Empty{QStringLiteral("templates-empty")};
  const int64_t Started = THttpClient::RequestsStarted();
  EXPECT_FALSE(StartNewTemplatesCheck(&Owner));
  EXPECT_EQ(THttpClient::RequestsStarted(), Started);
  EXPECT_LT(Value(QStringLiteral("FirstCheckNewTemplates")), 0);
}
