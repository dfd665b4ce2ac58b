// The update windows against a site the test starts on 127.0.0.1: what is asked, byte for byte; the
// picture window from the menu and from the start-up timer, announced, latest and failed in each way
// the network or the site can fail; cancel before the answer; an answer held while another window is
// active; no host; and the list window's answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "Dialogs/DlgUpdates/DlgUpdates.h"
#include "Dialogs/DlgUpdates/UpdateSchedule.h"
#include "Dialogs/DlgUpdates2/DlgUpdates2.h"
#include "Dialogs/DlgUpdates2/NoticePicture.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "support/ModalSupport.h"
#include "support/NoticeSupport.h"
#include "support/TestClock.h"
#include "support/Watchdog.h"

namespace {

// Markup that would pull in a local file if a window rendered it. It serves as a hint in the
// picture window and as a feature line in the list window, and both must show it as literal
// characters.
const QString UpdHostile = QStringLiteral("<b>x</b><img src=file:///etc/passwd>");

// The updates text of version Version with the given button lines.
QByteArray UpdUpdatesText(const QString& Version, const QStringList& Buttons, const QStringList& More = {}) {
  // The third line is the number of button lines, taken from Buttons, so lines in More fall after
  // the counted block. With UpdTwoAreas and two extra lines, the text is version, date, "3", three
  // areas, then the two extras.
  return NoticeUtf16Lines(QStringList{Version, QStringLiteral("01.02.2027"), QString::number(Buttons.size())} + Buttons + More);
}

// Fields are split by "|||": the command, its rectangle as left, top, right, bottom in picture
// pixels, the hint and an address. The rectangles fit the 120 x 60 picture: the first two meet at
// x = 60 and the third fills the bottom right corner.
const QStringList UpdTwoAreas{QStringLiteral("ButtonDownload|||(0,0,60,40)|||") + UpdHostile + QStringLiteral("|||"),
                           QStringLiteral("ButtonURL|||(60,0,120,40)|||Сайт|||file:///etc/passwd"),
                           QStringLiteral("ButtonClose|||(100,50,120,60)|||Закрыть|||")};

// What a check has left in the program's settings. Count stays -1 and Version empty when their
// values were not written, so a test can tell "not recorded" from a recorded number.
struct TUpdSchedule {
  bool Checked = false;
  int32_t Count = -1;
  QString Version;
};
// Opens the key afresh on each call, so it can be polled while a check runs. A key that does not
// open reads the same as a check that recorded nothing.
TUpdSchedule UpdSchedule() {
  TRegistry Reg;
  TUpdSchedule S;
  if (!OpenProgramRegKey(&Reg)) return S;
  S.Checked = Reg.ValueExists(QStringLiteral("CheckUpdates"));
  S.Count = Reg.ReadInteger(QStringLiteral("CheckUpdatesCount"), -1);
  S.Version = Reg.ReadString(QStringLiteral("LastVerCheckUpdates"), QString());
  return S;
}

class UpdateWindow : public ::testing::Test {
protected:
  // Pictures of both groups are served with different sizes, 120 x 60 and 90 x 50, so the size
  // shown tells which one was chosen. No updates text is served here; a test that needs one
  // supplies it.
  void SetUp() override {
    Site.SetHosts(Site.Server.URL());
    Site.Serve("/updates-full-1.png", PictureBytes(QSize(120, 60), "PNG"));
    Site.Serve("/updates-full-1-ab.png", PictureBytes(QSize(90, 50), "PNG"));
  }
  void TearDown() override {
    // The start-up check leaves its window alive after the test body, so it is deleted here, while
    // Site and Owner still exist. FromMenu deletes its own window, and the pointer is then null.
    delete FormUpdate2.data();
    delete FormUpdate.data();
  }
  // Opens the window from the menu's way in and hands it to Act once the check has answered.
  void FromMenu(const std::function<void(TFormUpdate2*)>& Act) {
    auto* Form = new TFormUpdate2(&Owner);
    // The global pointer is set before exec, as the menu path runs the window the test created
    // itself, whereas ShowUpdate2FormIfDue creates its own.
    FormUpdate2 = Form;
    WithModal<TFormUpdate2, int>([Form] { return Form->exec(); },
                                 [&](TFormUpdate2* W) {
                                   // A check ends in one of two visible ways: the cancel button
                                   // turns into a close button beside a message, or the picture
                                   // appears. Waiting for either lets one helper serve success and
                                   // failure.
                                   ASSERT_TRUE(WaitFor([W] { return W->ButtonCancel->text() == TxtInfoClose || W->Image32Client->isVisible(); }));
                                   Act(W);
                                   // Act may have closed the window through one of its areas. If
                                   // not, it is rejected here, since exec would otherwise not
                                   // return.
                                   if (W->isVisible()) W->reject();
                                 });
    delete Form;
  }
  // Folds both outcomes into one string, so a table row can name the expected message and a test
  // can ask for "picture".
  QString Answer(TFormUpdate2* W) { return W->Image32Client->isVisible() ? QStringLiteral("picture") : W->LabelCheck->text(); }

  TTestClock Clock{QDateTime(QDate(2027, 2, 3), QTime(10, 20))};  // an even minute: group A
  TNoticeSite Site{QStringLiteral("update-window")};
  QWidget Owner;
  TWatchdog Dog;
};

}  // namespace

TEST_F(UpdateWindow, AnnouncedFromTheMenu) {
  Site.Serve("/updates2.txt", UpdUpdatesText(QStringLiteral("21.2"), UpdTwoAreas,
                                          {QStringLiteral("AB-UTM"), QStringLiteral("UTM1-A=utm_source=soft&utm_medium=a")}));
  TNoticeUrlCatcher Catcher;
  FromMenu([&](TFormUpdate2* W) {
    ASSERT_EQ(Answer(W), QStringLiteral("picture"));
    EXPECT_EQ(W->Image32Client->size(), QSize(120, 60));
    // The picture fills the control unscaled, so the click points below are also picture
    // coordinates.
    EXPECT_EQ(W->Image32Client->PictureRect(), QRect(0, 0, 120, 60));
    // The hint shows its markup as text.
    HoverAt(W->Image32Client, QPoint(10, 10));
    // The tooltip is read back as rich text. Had the markup not been escaped, its tags would
    // vanish here and the plain text would differ from UpdHostile.
    QTextDocument Doc;
    Doc.setHtml(W->Image32Client->toolTip());
    EXPECT_EQ(Doc.toPlainText(), UpdHostile);
    EXPECT_EQ(W->Image32Client->cursor().shape(), Qt::PointingHandCursor);
    // The download area opens the download page with the mark; a file named by the site opens
    // nothing; a press on one area released on another does nothing.
    ClickAt(W->Image32Client, QPoint(10, 10));
    ClickAt(W->Image32Client, QPoint(70, 10));
    EXPECT_TRUE(W->isVisible());
    // Two areas were clicked but one address was caught: the file: address of the second area was
    // dropped, and neither click closed the window.
    ASSERT_EQ(Catcher.Urls.size(), 1);
    EXPECT_EQ(Catcher.Urls[0].toString(), Site.Server.URL(QStringLiteral("download.php?utm_source=soft&utm_medium=a")));
    // The close area closes.
    ClickAt(W->Image32Client, QPoint(110, 55));
    EXPECT_FALSE(W->isVisible());
  });
  EXPECT_TRUE(Update2Cancelled);
  // Asked: the text, then group A's picture, each a plain GET.
  const std::vector<THttpTestRequest> Requests = Site.Server.Requests();
  ASSERT_EQ(Site.Paths(), QStringList({"/updates2.txt", "/updates-full-1.png"}));
  for (const THttpTestRequest& R : Requests) {
    EXPECT_EQ(R.Method, QByteArray("GET"));
    EXPECT_TRUE(R.Body.isEmpty());
    // The complete header list is compared, so an added header such as a user agent would fail the
    // test.
    const QList<QPair<QByteArray, QByteArray>> Expected{{"Host", "127.0.0.1:" + QByteArray::number(Site.Server.Port())},
                                                          {"Accept", "*/*"}};
    EXPECT_EQ(R.Headers, Expected);
  }
  const TUpdSchedule S = UpdSchedule();
  EXPECT_TRUE(S.Checked);
  EXPECT_EQ(S.Count, 1);
  // The site's text says "21.2", while the stored version has two digits after the point.
  EXPECT_EQ(S.Version, QStringLiteral("21.20"));
  // No A/B test: no group kept.
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  // The value name carries the version as the text spells it, "21.2", not the stored "21.20".
  EXPECT_FALSE(Reg.ValueExists(QStringLiteral("VlmCheckUpdatesAB-21.2")));
}

TEST_F(UpdateWindow, GroupBShowsItsOwnPicture) {
  // Minute 21 is odd, which puts this run in group B; the fixture's 10:20 gives group A.
  Clock.Set(QDateTime(QDate(2027, 2, 3), QTime(10, 21)));
  // The text holds two sets of areas, each with its own count: one ButtonClose first, then one
  // ButtonDownload after "AB-Test" for group B.
  Site.Serve("/updates2.txt",
             NoticeUtf16Lines({"21.2", "d", "1", "ButtonClose|||(0,0,5,5)", "AB-Test", "1", "ButtonDownload|||(0,0,90,50)"}));
  FromMenu([&](TFormUpdate2* W) {
    ASSERT_EQ(Answer(W), QStringLiteral("picture"));
    EXPECT_EQ(W->Image32Client->size(), QSize(90, 50));
    // One button, the download one, shows that group B's areas replace the first set instead of
    // being added to it.
    ASSERT_EQ(W->Buttons.size(), 1u);
    EXPECT_EQ(W->Buttons[0].CmdType, QStringLiteral("ButtonDownload"));
  });
  EXPECT_EQ(Site.Paths(), QStringList({"/updates2.txt", "/updates-full-1-ab.png"}));
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  // The default is false, so a missing value fails here as well. True records group B.
  EXPECT_TRUE(Reg.ReadBool(QStringLiteral("VlmCheckUpdatesAB-21.2"), false));
}

TEST_F(UpdateWindow, LatestAndFailedAnswersFromTheMenu) {
  const QByteArray Newer = UpdUpdatesText(QStringLiteral("21.2"), UpdTwoAreas);
  THttpTestReply Cut;
  Cut.Body = Newer;
  // Half of the body is sent, so a valid text arrives incomplete and must count as a failure, not
  // as a shorter text.
  Cut.CutAfter = Newer.size() / 2;
  THttpTestReply Silent;
  Silent.Action = THttpTestAction::Never;
  THttpTestReply Missing;
  Missing.Status = 404;
  // Checked and Count show how far a check got. An unusable text leaves false and -1, a latest
  // version true and -1. A newer version whose picture fails leaves true and 1: the announcement
  // is recorded before the picture is accepted, although the window reports that it cannot check.
  struct TCase {
    const char* Name;
    THttpTestReply Text;
    // Empty means that no picture is served at all.
    QByteArray Picture;
    QString Answer;
    bool Checked;  // "CheckUpdates" written
    int32_t Count;
  };
  const auto Body = [](const QByteArray& B) {
    THttpTestReply A;
    A.Body = B;
    return A;
  };
  const QByteArray Png = PictureBytes(QSize(120, 60), "PNG");
  // "21.10" equals 21.1, so it is not newer. A text without areas fails even when its version is
  // 21.1, so missing areas outweigh the version comparison. The UTF-8 row has valid content in the
  // wrong encoding. The two PngDeclaring rows test the dimensions a picture claims for itself.
  const TCase Cases[] = {
      {"latest", Body(UpdUpdatesText(QStringLiteral("21.1"), {UpdTwoAreas[2]})), Png, TxtMessageLatestVersion, true, -1},
      {"21.10 is 21.1", Body(UpdUpdatesText(QStringLiteral("21.10"), {UpdTwoAreas[2]})), Png, TxtMessageLatestVersion, true, -1},
      {"no areas", Body(UpdUpdatesText(QStringLiteral("21.2"), {})), Png, TxtMessageCannotCheckUpdates, false, -1},
      {"no areas, not newer", Body(UpdUpdatesText(QStringLiteral("21.1"), {})), Png, TxtMessageCannotCheckUpdates, false, -1},
      {"404", Missing, Png, TxtMessageCannotCheckUpdates, false, -1},
      {"cut short", Cut, Png, TxtMessageCannotCheckUpdates, false, -1},
      {"never answers", Silent, Png, TxtMessageCannotCheckUpdates, false, -1},
      {"UTF-8 text", Body(QByteArray("21.2\r\nd\r\n1\r\nButtonClose|||(0,0,5,5)\r\n")), Png, TxtMessageCannotCheckUpdates, false, -1},
      {"bitmap picture", Body(Newer), PictureBytes(QSize(20, 20), "BMP"), TxtMessageCannotCheckUpdates, true, 1},
      {"60000 x 60000", Body(Newer), PngDeclaring(Png, 60000, 60000), TxtMessageCannotCheckUpdates, true, 1},
      {"zero size", Body(Newer), PngDeclaring(Png, 0, 0), TxtMessageCannotCheckUpdates, true, 1},
      {"no picture", Body(Newer), QByteArray(), TxtMessageCannotCheckUpdates, true, 1},
  };
  // Keeps the "never answers" row short: the read gives up after 200 ms.
  NoticeReadTimeoutMs = 200;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new site for each row also starts with an empty schedule; otherwise the date written by
    // "latest" would still be there when a later row expects none.
    TNoticeSite Fresh{QStringLiteral("update-answers")};
    Fresh.SetHosts(Fresh.Server.URL());
    Fresh.Serve("/updates2.txt", C.Text);
    if (!C.Picture.isEmpty()) Fresh.Serve("/updates-full-1.png", C.Picture);
    FromMenu([&](TFormUpdate2* W) {
      EXPECT_EQ(Answer(W), C.Answer);
      EXPECT_EQ(W->ButtonCancel->text(), TxtInfoClose);
    });
    const TUpdSchedule S = UpdSchedule();
    EXPECT_EQ(S.Checked, C.Checked);
    EXPECT_EQ(S.Count, C.Count);
  }
  // A port nobody listens on.
  TNoticeSite Dead{QStringLiteral("update-dead")};
  Dead.SetHosts(QStringLiteral("http://127.0.0.1:%1/").arg(DeadTcpPort()));
  FromMenu([&](TFormUpdate2* W) { EXPECT_EQ(Answer(W), TxtMessageCannotCheckUpdates); });
  EXPECT_FALSE(UpdSchedule().Checked);
}

TEST_F(UpdateWindow, WithoutAHostNothingIsSent) {
  Site.SetHosts(QString());
  // The counter also includes requests of earlier tests, so only its change means anything.
  const int64_t Before = THttpClient::RequestsStarted();
  FromMenu([&](TFormUpdate2* W) {
    EXPECT_EQ(W->LabelCheck->text(), TxtMessageUpdatesHostNotSet);
    EXPECT_EQ(W->ButtonCancel->text(), TxtInfoClose);
  });
  ShowUpdate2FormIfDue(&Owner);
  // Without a host the start-up path does not even create the hidden window.
  EXPECT_EQ(FormUpdate2.data(), nullptr);
  EXPECT_EQ(THttpClient::RequestsStarted(), Before);
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  // Nothing is recorded either, so the missing host does not pass for a completed check.
  EXPECT_TRUE(Reg.GetValueNames().isEmpty());
}

TEST_F(UpdateWindow, CancelBeforeTheAnswerDropsIt) {
  std::mutex Gate;
  std::condition_variable Opened;
  bool Release = false;
  std::atomic<bool> Arrived{false};
  // The reply is held at the server until Release is set, which keeps the request unanswered for
  // as long as the test needs.
  Site.Server.SetReply([&](const THttpTestRequest&) {
    Arrived = true;
    std::unique_lock Lock(Gate);
    Opened.wait(Lock, [&] { return Release; });
    THttpTestReply A;
    A.Body = UpdUpdatesText(QStringLiteral("21.2"), UpdTwoAreas);
    return A;
  });
  auto* Form = new TFormUpdate2(&Owner);
  FormUpdate2 = Form;
  WithModal<TFormUpdate2, int>([Form] { return Form->exec(); },
                               [&](TFormUpdate2* W) {
                                 // Cancelling only after the request has arrived makes sure it is
                                 // under way, not merely queued.
                                 ASSERT_TRUE(WaitFor([&] { return Arrived.load(); }));
                                 EXPECT_EQ(W->LabelCheck->text(), QStringLiteral("Проверка наличия обновлений..."));
                                 W->ButtonCancel->click();
                               });
  EXPECT_TRUE(Update2Cancelled);
  // Read before the reply is released; read later, it might already include the late answer, and
  // the wait below would not end.
  const int64_t Posted = THttpClient::AnswersPosted();
  {
    // Release changes under the mutex, so the waiting reply cannot miss the notification between
    // its test and its sleep.
    std::lock_guard Lock(Gate);
    Release = true;
  }
  Opened.notify_all();
  ASSERT_TRUE(WaitFor([&] { return THttpClient::AnswersPosted() > Posted; }));
  // Gives the posted answer its chance to be handled while the window still exists; the dropped
  // answer must then have written nothing and asked for no picture.
  QCoreApplication::processEvents();
  delete Form;
  EXPECT_FALSE(UpdSchedule().Checked);
  EXPECT_EQ(Site.Paths(), QStringList({"/updates2.txt"}));
}

TEST_F(UpdateWindow, TheStartUpCheckShowsOnlyANewerVersion) {
  // Latest: the hidden window never shows, the check is dated.
  Site.Serve("/updates2.txt", UpdUpdatesText(QStringLiteral("21.1"), {UpdTwoAreas[2]}));
  ShowUpdate2FormIfDue(&Owner);
  ASSERT_NE(FormUpdate2.data(), nullptr);
  // A latest version changes nothing on screen, so the recorded check is the sign that it has
  // finished.
  ASSERT_TRUE(WaitFor([] { return UpdSchedule().Checked; }));
  EXPECT_FALSE(FormUpdate2->isVisible());
  // Failed: nothing shows and nothing is written.
  TNoticeSite Failing{QStringLiteral("update-timer-fail")};
  Failing.SetHosts(Failing.Server.URL());
  // Taken before the check starts. A failed start-up check shows and writes nothing, so the posted
  // answer is the one event to wait for.
  const int64_t Posted = THttpClient::AnswersPosted();
  ShowUpdate2FormIfDue(&Owner);
  ASSERT_TRUE(WaitFor([&] { return THttpClient::AnswersPosted() > Posted; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(FormUpdate2->isVisible());
  EXPECT_FALSE(UpdSchedule().Checked);
  // Newer: the borderless, modal window of the picture.
  Failing.Serve("/updates2.txt", UpdUpdatesText(QStringLiteral("21.2"), UpdTwoAreas));
  Failing.Serve("/updates-full-1.png", PictureBytes(QSize(120, 60), "PNG"));
  ShowUpdate2FormIfDue(&Owner);
  ASSERT_TRUE(WaitFor([] { return FormUpdate2 && FormUpdate2->isVisible(); }));
  EXPECT_TRUE(FormUpdate2->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(FormUpdate2->windowModality(), Qt::ApplicationModal);
  // The borderless window takes exactly the picture's size.
  EXPECT_EQ(FormUpdate2->size(), QSize(120, 60));
  EXPECT_EQ(UpdSchedule().Count, 1);
  // While it is the active window, another due check does not start.
  const int64_t Started = THttpClient::RequestsStarted();
  FormUpdate2->activateWindow();
  // Not every desktop grants activation on request, so this part runs only where the window really
  // became active.
  if (QApplication::activeWindow() == FormUpdate2) {
    ShowUpdate2FormIfDue(&Owner);
    EXPECT_EQ(THttpClient::RequestsStarted(), Started);
  }
  FormUpdate2->ButtonCancelClick();
  // Announced six times and checked just now: not due, nothing asked.
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  Reg.WriteInteger(QStringLiteral("CheckUpdatesCount"), 6);
  // Closed before the next check reads the count. The date recorded by the announcement above is
  // still in place.
  Reg.CloseKey();
  const int64_t Quiet = THttpClient::RequestsStarted();
  ShowUpdate2FormIfDue(&Owner);
  EXPECT_EQ(THttpClient::RequestsStarted(), Quiet);
}

TEST_F(UpdateWindow, AnAnswerWaitsWhileAnotherWindowIsActive) {
  Site.Serve("/updates2.txt", UpdUpdatesText(QStringLiteral("21.2"), UpdTwoAreas));
  // Stands in for another window being active. The answer arrives but is held, and the window must
  // stay hidden until the flag turns true.
  Site.MomentGood = false;
  ShowUpdate2FormIfDue(&Owner);
  ASSERT_TRUE(WaitFor([] { return CheckUpdatesThread && CheckUpdatesThread->Waiting(); }));
  EXPECT_FALSE(FormUpdate2->isVisible());
  Site.MomentGood = true;
  ASSERT_TRUE(WaitFor([] { return FormUpdate2 && FormUpdate2->isVisible(); }));
  EXPECT_FALSE(CheckUpdatesThread->Waiting());
  FormUpdate2->ButtonCancelClick();
}

TEST_F(UpdateWindow, TheListWindowAnswers) {
  struct TCase {
    QByteArray Text;
    QString Answer;  // "" for the announcement
    int Features;
  };
  // A version, a date and seven features; the window has room for five, so "f6" and "f7" must not
  // appear.
  const QStringList Nine{"21.2", "01.02.2027", "f1", "f2", "f3", UpdHostile, "f5", "f6", "f7"};
  // A newer version without features counts as latest, and the space in "21.1 " does not matter.
  // In the last row there is no byte order mark, so the two skipped bytes are the first "2" and
  // the version reads "1.2", which is not newer.
  const TCase Cases[] = {
      {NoticeUtf16Lines(Nine), QString(), 5},
      {NoticeUtf16Lines({"21.2", "01.02.2027", "f1", "f2"}), QString(), 2},
      {NoticeUtf16Lines({"21.2", "01.02.2027"}), TxtMessageLatestVersion, 0},
      {NoticeUtf16Lines({"21.1 ", "01.02.2027", "f1"}), TxtMessageLatestVersion, 0},
      // The first two bytes are skipped as they stand, mark or not.
      {NoticeUtf16Lines({"21.2", "01.02.2027", "f1"}, false), TxtMessageLatestVersion, 0},
  };
  for (const TCase& C : Cases) {
    TNoticeSite Fresh{QStringLiteral("update-list")};
    Fresh.SetHosts(Fresh.Server.URL());
    Fresh.Serve("/updates.txt", C.Text);
    auto* Form = new TFormUpdate(&Owner);
    FormUpdate = Form;
    WithModal<TFormUpdate, int>([Form] { return Form->exec(); },
                                [&](TFormUpdate* W) {
                                  ASSERT_TRUE(WaitFor([W] { return W->ButtonCancel->text() == TxtInfoClose || W->PanelClient->isVisible(); }));
                                  if (C.Answer.isEmpty()) {
                                    EXPECT_TRUE(W->PanelClient->isVisible());
                                    EXPECT_EQ(W->LabelVersion->text(), QStringLiteral("21.2"));
                                    // All five labels are checked. With two features, i = 1
                                    // expects "• f2" and i = 2 onwards expects empty text.
                                    for (int i = 0; i < 5; ++i)
                                      EXPECT_EQ(W->Labels[size_t(i)]->text(),
                                                i < C.Features ? QStringLiteral("• ") + Nine[i + 2] : QString());
                                    // Labels[3] holds the markup line in the first row, so it must
                                    // not be treated as rich text.
                                    EXPECT_EQ(W->Labels[3]->textFormat(), Qt::PlainText);
                                  } else {
                                    EXPECT_EQ(W->LabelCheck->text(), C.Answer);
                                  }
                                  W->reject();
                                });
    delete Form;
    EXPECT_TRUE(UpdSchedule().Checked);
    // Here each row dates the check, but only an announcement is counted; -1 means that no count
    // was written.
    EXPECT_EQ(UpdSchedule().Count, C.Answer.isEmpty() ? 1 : -1);
  }
}

// A picture larger than the screen shows scaled down, and its areas are found through the control.
TEST_F(UpdateWindow, ALargePictureIsScaledAndItsAreasMapped) {
  Site.Serve("/updates2.txt", UpdUpdatesText(QStringLiteral("21.2"), {QStringLiteral("ButtonDownload|||(1000,750,2000,1500)|||d|||")}));
  Site.Serve("/updates-full-1.png", PictureBytes(QSize(2000, 1500), "PNG"));
  TNoticeUrlCatcher Catcher;
  ShowUpdate2FormIfDue(&Owner);
  ASSERT_TRUE(WaitFor([] { return FormUpdate2 && FormUpdate2->isVisible(); }));
  TFormUpdate2* W = FormUpdate2;
  const QSize Room = W->screen()->availableGeometry().size();
  // Scaling happens only if the picture exceeds the screen in some direction; on a larger screen
  // the test would prove nothing.
  ASSERT_TRUE(Room.width() < 2000 || Room.height() < 1500) << "a screen this large needs a larger picture";
  EXPECT_LE(W->width(), Room.width());
  EXPECT_LE(W->height(), Room.height());
  const QRect Drawn = W->Image32Client->PictureRect();
  // The tolerance covers rounding to whole pixels when the 4:3 picture is scaled.
  EXPECT_NEAR(double(Drawn.width()) / Drawn.height(), 2000.0 / 1500.0, 0.01);
  // A point in the drawn picture's top-left quarter misses the area; one in its bottom-right hits it.
  ClickAt(W->Image32Client, Drawn.topLeft() + QPoint(Drawn.width() / 4, Drawn.height() / 4));
  EXPECT_TRUE(Catcher.Urls.isEmpty());
  // Points are fractions of the drawn picture, so the scale does not matter: three quarters maps
  // to about (1500,1125), inside the area, while one quarter maps to about (500,375), outside it.
  ClickAt(W->Image32Client, Drawn.topLeft() + QPoint(Drawn.width() * 3 / 4, Drawn.height() * 3 / 4));
  EXPECT_EQ(Catcher.Urls.size(), 1);
  W->ButtonCancelClick();
}
