// The maker's news against a site on 127.0.0.1: when a check starts, an announcement shown once per
// number and never over a tutorial hint, its areas and links, the programs it ignores, and its title
// shown as plain text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QScreen>

#include "Dialogs/DlgVlmNews2/DlgVlmNews2.h"
#include "Dialogs/DlgUpdates2/NoticePicture.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "support/NoticeSupport.h"
#include "support/TestClock.h"
#include "support/Watchdog.h"

namespace {

// The window closed and freed (it frees itself once it closes).
bool NewsWindowGone() {
  // The window is freed by a deferred delete, which a plain processEvents at this level may leave
  // pending, so those events are delivered by hand. The check then relies on FormNews2 turning
  // null by itself once the window is destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return FormNews2.isNull();
}

// More goes after the fixed lines, and the first of two equal keys counts, so it can add keys but
// not override Active, NewsID or Title. Cases that need other values there write out the whole
// list.
QStringList NewsLines(int Id, const QStringList& More = {}) {
  return QStringList{QStringLiteral("Active=1"), QStringLiteral("NewsID=%1").arg(Id), QStringLiteral("Title=Новинка")} + More;
}

// The rectangle covers a single pixel on purpose: with one area the whole picture must react,
// whatever the rectangle says.
const QStringList NewsOneArea{"ButtonsCountA=1", "ButtonA1_URL=https://maker.example/sale.php", "ButtonA1_Rect=(0,0,1,1)"};
// Two halves side by side, 50 high in a picture 60 high, so the strip from y = 50 down belongs to
// neither. The second address is not a web one and must stay dead.
const QStringList NewsTwoAreas{"ButtonsCountA=2", "ButtonA1_URL=https://maker.example/a.php", "ButtonA1_Rect=(0,0,50,50)",
                           "ButtonA2_URL=file:///etc/passwd", "ButtonA2_Rect=(50,0,100,50)"};

class NewsWindow : public ::testing::Test {
protected:
  void SetUp() override {
    Site.SetHosts(Site.Server.URL());
    Site.Serve("/news2/news2_a.png", PictureBytes(QSize(100, 60), "PNG"));
    Site.Serve("/news2/news2_b.png", PictureBytes(QSize(80, 40), "PNG"));
    // The hook holds this fixture's address, so TearDown has to clear it before the fixture goes.
    OnNewsHintVisible = [this] { return HintOpen; };
  }
  void TearDown() override {
    OnNewsHintVisible = nullptr;
    // Frees a window the test left open, so that the next test starts without one. After a window
    // that never came up or has freed itself this deletes null, which does nothing.
    delete FormNews2.data();
  }
  // Opens the key on each call and hands back the same object, so a read or write can be chained
  // to it.
  static TRegistry* Key(TRegistry& Reg) {
    EXPECT_TRUE(OpenProgramRegKey(&Reg));
    return &Reg;
  }
  // Runs a check whose file is Lines; true when the window came up (it is then in FormNews2).
  bool Check(const QStringList& Lines) {
    Site.Serve("/news2/news2.dat", NoticeUtf16Lines(Lines));
    // The counts are taken before the start because one test may run several checks against the
    // same server. Two more of each are then awaited, the file and its picture, even for an
    // announcement that is turned down.
    const size_t Asked = Site.Server.Requests().size();
    const int64_t Posted = THttpClient::AnswersPosted();
    // False means either that no check started or that no window showed. Tests that care which
    // call StartNewsCheck themselves and compare the request counts.
    if (!StartNewsCheck(&Owner)) return false;
    // The picture is asked once the file's answer has been read on this thread.
    EXPECT_TRUE(WaitFor([&] { return Site.Server.Requests().size() >= Asked + 2 && THttpClient::AnswersPosted() >= Posted + 2; }));
    QCoreApplication::processEvents();
    return FormNews2 && FormNews2->isVisible();
  }
  // Moves the last check two days back, so that the next is due.
  void Later() {
    TRegistry Reg;
    Key(Reg)->WriteDateTime(QStringLiteral("VlmNews2Last"), Now() - 2);
  }
  // A window filled with Lines as if nothing had been shown before (each window keeps its number).
  std::unique_ptr<TFormNews2> Filled(const QStringList& Lines, bool& Shown, bool B = false) {
    // The cases reuse number 1, so a number remembered from the previous window would have the
    // next one refused as already shown.
    TRegistry Reg;
    Key(Reg)->DeleteValue(QStringLiteral("VlmNews2LastId"));
    Reg.CloseKey();
    auto Form = std::make_unique<TFormNews2>(&Owner);
    // The picture is passed in directly, so no request is made. The form is returned even when
    // refused, and Shown carries the verdict.
    Shown = Form->FillNews(Lines, DecodeNoticePicture(PictureBytes(QSize(100, 60), "PNG")), B);
    return Form;
  }

  TTestClock Clock{QDateTime(QDate(2027, 4, 5), QTime(9, 30))};
  TNoticeSite Site{QStringLiteral("news")};
  QWidget Owner;
  bool HintOpen = false;
  TWatchdog Dog;
};

}  // namespace

TEST_F(NewsWindow, ACheckStartsEveryTwoDaysWhileTheNewsIsOn) {
  TRegistry Reg;
  Key(Reg)->WriteBool(QStringLiteral("VlmNews2Check"), false);
  const int64_t Before = THttpClient::RequestsStarted();
  EXPECT_FALSE(StartNewsCheck(&Owner));
  EXPECT_EQ(THttpClient::RequestsStarted(), Before);
  Key(Reg)->WriteBool(QStringLiteral("VlmNews2Check"), true);
  // 1.9 days is 1 day 21 h 36 min, just short of due; exactly 2 days, below, is enough.
  Key(Reg)->WriteDateTime(QStringLiteral("VlmNews2Last"), Now() - 1.9);
  EXPECT_FALSE(StartNewsCheck(&Owner));
  EXPECT_EQ(THttpClient::RequestsStarted(), Before);
  Key(Reg)->WriteDateTime(QStringLiteral("VlmNews2Last"), Now() - 2);
  EXPECT_TRUE(Check(NewsLines(1, NewsOneArea)));
  EXPECT_DOUBLE_EQ(Key(Reg)->ReadFloat(QStringLiteral("VlmNews2Last"), 0), Now());
  // Without the maker's site nothing is asked.
  FormNews2->close();
  // Makes the check due again, so that the time since the last one cannot be what stops it.
  Later();
  Site.SetHosts(QString());
  const int64_t Quiet = THttpClient::RequestsStarted();
  EXPECT_FALSE(StartNewsCheck(&Owner));
  EXPECT_EQ(THttpClient::RequestsStarted(), Quiet);
}

TEST_F(NewsWindow, EachAnnouncementShowsOnce) {
  TRegistry Reg;
  Key(Reg)->WriteInteger(QStringLiteral("VlmNews2LastId"), 5);
  EXPECT_FALSE(Check(NewsLines(5, NewsOneArea)));
  EXPECT_EQ(Key(Reg)->ReadInteger(QStringLiteral("VlmNews2LastId"), -1), 5);
  Later();
  ASSERT_TRUE(Check(NewsLines(6, NewsOneArea)));
  EXPECT_EQ(FormNews2->LabelTitle->text(), QStringLiteral("Новинка"));
  EXPECT_EQ(FormNews2->Image32->size(), QSize(100, 60));
  FormNews2->CheckBoxShowNews->setChecked(false);
  FormNews2->ButtonClose->click();
  // Closing only schedules the freeing, so the wait lets the window finish before the stored
  // values are read.
  ASSERT_TRUE(WaitFor(NewsWindowGone));
  EXPECT_EQ(Key(Reg)->ReadInteger(QStringLiteral("VlmNews2LastId"), -1), 6);
  EXPECT_FALSE(Key(Reg)->ReadBool(QStringLiteral("VlmNews2Check"), true));
  // The unticked box has switched the news off. Unless it is on again no check would start, and
  // the refusal below would say nothing about the number.
  Key(Reg)->WriteBool(QStringLiteral("VlmNews2Check"), true);
  Later();
  EXPECT_FALSE(Check(NewsLines(6, NewsOneArea)));
  Later();
  // Number 9 is new and has an area with an address, so only Active=0 can refuse it; the stored
  // number must stay 6.
  EXPECT_FALSE(Check({"Active=0", "NewsID=9", "ButtonsCountA=1", "ButtonA1_URL=https://maker.example/"}));
  EXPECT_EQ(Key(Reg)->ReadInteger(QStringLiteral("VlmNews2LastId"), -1), 6);
}

TEST_F(NewsWindow, ATutorialHintOnScreenPutsTheNewsOff) {
  HintOpen = true;
  EXPECT_FALSE(Check(NewsLines(3, NewsOneArea)));
  TRegistry Reg;
  // The stored time is set exactly two days back rather than to now, so the next start checks
  // again, and the number is not marked as shown.
  EXPECT_DOUBLE_EQ(Key(Reg)->ReadFloat(QStringLiteral("VlmNews2Last"), 0), Now() - 2);
  EXPECT_FALSE(Key(Reg)->ValueExists(QStringLiteral("VlmNews2LastId")));
}

TEST_F(NewsWindow, OneAreaIsThePictureAndItsClickCloses) {
  TNoticeUrlCatcher Catcher;
  ASSERT_TRUE(Check(NewsLines(1, NewsOneArea)));
  // Far outside the area's own (0,0,1,1), yet it must open the address.
  ClickAt(FormNews2->Image32, QPoint(90, 50));
  ASSERT_EQ(Catcher.Urls.size(), 1);
  EXPECT_EQ(Catcher.Urls[0].toString(),
            QStringLiteral("https://maker.example/sale.php?utm_source=soft2news&utm_medium=full&utm_campaign=TessaroMEDIA"));
  ASSERT_TRUE(WaitFor(NewsWindowGone));
}

TEST_F(NewsWindow, TwoAreasKeepTheWindowAndOnlyWebAddressesOpen) {
  TNoticeUrlCatcher Catcher;
  ASSERT_TRUE(Check(NewsLines(1, NewsTwoAreas + QStringList{"TestNameA=a b&c#d"})));
  ClickAt(FormNews2->Image32, QPoint(70, 10));  // the file area is dead
  EXPECT_TRUE(Catcher.Urls.isEmpty());
  ClickAt(FormNews2->Image32, QPoint(10, 10));
  ASSERT_EQ(Catcher.Urls.size(), 1);
  // Compared fully encoded: a bare & in TestNameA would start another parameter and a bare # would
  // cut the rest off as a fragment.
  EXPECT_EQ(Catcher.Urls[0].toString(QUrl::FullyEncoded),
            QStringLiteral("https://maker.example/a.php?utm_source=soft2news&utm_medium=full&utm_campaign=TessaroMEDIA"
                           "&utm_term=a%20b%26c%23d"));
  ClickAt(FormNews2->Image32, QPoint(10, 55));  // below both areas
  EXPECT_EQ(Catcher.Urls.size(), 1);
  EXPECT_TRUE(FormNews2 && FormNews2->isVisible());
}

TEST_F(NewsWindow, TheAnnouncementDecidesWhoSeesIt) {
  const QString Hostile = QStringLiteral("<b>x</b><img src=file:///etc/passwd>");
  struct TCase {
    const char* Name;
    QStringList Lines;
    bool Shown;
  };
  // Ignored programs are read from number 1 up to the first gap, so IgnoreApp3 without IgnoreApp2
  // has no effect. Name and edition match without regard to case, and both must match. 99999999999
  // does not fit 32 bits and counts as no number.
  const TCase Cases[] = {
      {"another program", NewsLines(1, NewsOneArea + QStringList{"IgnoreApp1=OtherApp,full"}), true},
      {"this program", NewsLines(1, NewsOneArea + QStringList{"IgnoreApp1=tessaromedia,FULL"}), false},
      {"this program second", NewsLines(1, NewsOneArea + QStringList{"IgnoreApp1=OtherApp,full", "IgnoreApp2=TessaroMEDIA,full"}), false},
      {"behind a gap", NewsLines(1, NewsOneArea + QStringList{"IgnoreApp1=OtherApp,full", "IgnoreApp3=TessaroMEDIA,full"}), true},
      {"another edition", NewsLines(1, NewsOneArea + QStringList{"IgnoreApp1=TessaroMEDIA,trial"}), true},
      {"no areas", NewsLines(1, {"ButtonsCountA=0"}), false},
      {"an area without address", NewsLines(1, {"ButtonsCountA=1", "ButtonA1_Rect=(0,0,5,5)"}), false},
      {"count past the lines", NewsLines(1, {"ButtonsCountA=2147483647", "ButtonA1_URL=https://m.example/"}), true},
      {"id unreadable", {"Active=1", "NewsID=99999999999", "ButtonsCountA=1", "ButtonA1_URL=https://m.example/"}, false},
      {"active not exactly 1", {"Active=1 ", "NewsID=3", "ButtonsCountA=1", "ButtonA1_URL=https://m.example/"}, false},
      {"keys without case, the first counts",
       {"active=1", "NEWSID=4", "NewsID=1", "buttonscounta=1", "buttona1_url=https://m.example/", "Title=" + Hostile}, true},
  };
  for (const TCase& C : Cases) {
    bool Shown = false;
    const auto Form = Filled(C.Lines, Shown);
    EXPECT_EQ(Shown, C.Shown) << C.Name;
    if (Shown) {
      EXPECT_GT(Form->FLastShowNewsId, 0) << C.Name;
    }
  }
  bool Shown = false;
  // Row 10 is the last one, so rows added before it shift this index. Its NEWSID=4 comes before
  // NewsID=1 and wins.
  const auto Form = Filled(Cases[10].Lines, Shown);
  EXPECT_EQ(Form->FLastShowNewsId, 4);
  EXPECT_EQ(Form->LabelTitle->text(), Hostile);
  EXPECT_EQ(Form->LabelTitle->textFormat(), Qt::PlainText);
  // Group B only when the file has an A/B test; a bad rectangle is the whole picture.
  const QStringList AB = NewsLines(1, NewsOneArea + QStringList{"AB=1", "ButtonsCountB=2", "ButtonB1_URL=https://b.example/1",
                                                       "ButtonB1_Rect=(0,0,10)", "ButtonB2_URL=https://b.example/2",
                                                       "ButtonB2_Rect=(10,10,20,20)"});
  const auto B = Filled(AB, Shown, true);
  ASSERT_EQ(B->ButtonRects.size(), 2u);
  // "(0,0,10)" lacks a number, so the area takes the full width of 100.
  EXPECT_EQ(B->ButtonRects[0].Right, 100);
  EXPECT_EQ(B->ButtonIndexAt(QPoint(15, 15)), 0);  // the first area from the start wins
  // The right edge is exclusive: x = 99 is the last column inside.
  EXPECT_EQ(B->ButtonIndexAt(QPoint(100, 10)), -1);
  // Without AB=1 the request for group B is ignored and group A's address is used.
  const auto A = Filled(NewsLines(1, NewsOneArea + QStringList{"ButtonsCountB=2"}), Shown, true);
  EXPECT_EQ(A->ButtonURLs, QStringList({"https://maker.example/sale.php"}));
}

// The window drags by its bars; the grab point stays inside the work area to the right and below.
TEST_F(NewsWindow, TheBarsDragTheWindowWithinTheWorkArea) {
  bool Shown = false;
  const auto Form = Filled(NewsLines(1, NewsOneArea), Shown);
  ASSERT_TRUE(Shown);
  Form->show();
  Form->move(10, 10);
  const QRect Area = Form->screen()->availableGeometry();
  QWidget* Bar = Form->PanelTitle;
  const QPoint Grab = Bar->mapToGlobal(QPoint(5, 5));
  const auto Send = [Bar](QEvent::Type Type, const QPoint& Global, Qt::MouseButtons Buttons) {
    // The local point is worked out anew for each event, because the bar moves along with the
    // window.
    QMouseEvent E(Type, QPointF(Bar->mapFromGlobal(Global)), QPointF(Global), Qt::LeftButton, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Bar, &E);
  };
  Send(QEvent::MouseButtonPress, Grab, Qt::LeftButton);
  Send(QEvent::MouseMove, Grab + QPoint(30, 20), Qt::LeftButton);
  EXPECT_EQ(Form->pos(), QPoint(40, 30));
  // Far past the right and bottom edges: the grab point stops at them.
  Send(QEvent::MouseMove, QPoint(Area.right() + 500, Area.bottom() + 500), Qt::LeftButton);
  // The window shifts by as much as the grab point does, here from Grab to the corner of the work
  // area.
  EXPECT_EQ(Form->pos(), QPoint(10, 10) + QPoint(Area.right(), Area.bottom()) - Grab);
  Send(QEvent::MouseButtonRelease, QPoint(Area.right(), Area.bottom()), Qt::NoButton);
  const QPoint After = Form->pos();
  // Back at the grab point a drag still running would return the window to (10, 10).
  Send(QEvent::MouseMove, Grab, Qt::NoButton);
  EXPECT_EQ(Form->pos(), After);
}
