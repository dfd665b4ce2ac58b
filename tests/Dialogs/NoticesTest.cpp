// The rules of the notices, as tables: when the update check is due, how versions compare and are
// kept, the UTF-16 lines of the site's texts, button lines, the A/B test and its campaign mark, which
// addresses may open, and which downloaded pictures are shown.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTextDocument>
#include <cmath>
#include <optional>

#include "Dialogs/DlgBuyTemplates/DlgBuyTemplates.h"
#include "Dialogs/DlgCrossSales/DlgCrossSales.h"
#include "Dialogs/DlgNewReview/DlgNewReview.h"
#include "Dialogs/DlgUpdates/UpdateSchedule.h"
#include "Dialogs/DlgVlmNews2/DlgVlmNews2.h"
#include "Dialogs/DlgUpdates2/NoticeDownloads.h"
#include "Dialogs/DlgUpdates2/UpdatesText.h"
#include "foundation/Consts.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Registry.h"
#include "support/NoticeSupport.h"
#include "support/TestClock.h"
#include "support/TestSupport.h"

namespace {

// Sends the settings of each test to a file in a test directory, so that the stored counts, dates
// and groups stay out of the user's own. TearDown takes the file name back, or later tests would
// go on using it.
class Notices : public ::testing::Test {
protected:
  void SetUp() override { TRegistry::SetFileName(MakeTestDir(QStringLiteral("notices-reg")) + QStringLiteral("reg.conf")); }
  void TearDown() override { TRegistry::SetFileName(QString()); }
};

}  // namespace

// The check is held back only when both conditions hold: the last one lies less than 5 days away
// and the count has reached 6. With 4 days and a count of 6 it waits; with 1 day and a count of 5
// it is due.
TEST_F(Notices, TheUpdateCheckIsDueUnlessRecentAndAnnouncedSixTimes) {
  // TDateTime counts days, with the time as the fraction, so .5 is noon and whole or broken days
  // can be subtracted directly.
  const TDateTime At = 46000.5;
  struct TCase {
    // A negative value puts the last check in the future, as after the clock was set back. The
    // distance counts in both directions: -4.5 still waits, -5 is due.
    std::optional<double> DaysAgo;
    std::optional<int32_t> Count;
    bool Due;
  };
  const TCase Cases[] = {
      {std::nullopt, std::nullopt, true}, {4, 6, false},   {5, 6, true},    {1, 5, true},  {1, std::nullopt, true},
      {4.99, 6, false},                    {-4.5, 6, false}, {-5.0, 6, true}, {0, 7, false}, {5, std::nullopt, true},
  };
  for (const TCase& C : Cases) {
    std::optional<TDateTime> Last;
    if (C.DaysAgo) Last = At - *C.DaysAgo;
    EXPECT_EQ(UpdateCheckDueAt(Last, C.Count, At), C.Due)
        << (C.DaysAgo ? *C.DaysAgo : -1) << " days, count " << C.Count.value_or(-1);
  }
  // Over the settings: a value of the wrong kind reads as none.
  TTestClock Clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  EXPECT_TRUE(UpdateCheckDue());
  // Four days and a count of 6 repeat the first waiting row of the table, this time read from the
  // settings.
  Reg.WriteDateTime(QStringLiteral("CheckUpdates"), Now() - 4);
  Reg.WriteInteger(QStringLiteral("CheckUpdatesCount"), 6);
  Reg.CloseKey();
  EXPECT_FALSE(UpdateCheckDue());
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  // The count of 6 is still stored, so the check becomes due only because the text no longer gives
  // a last date.
  Reg.WriteString(QStringLiteral("CheckUpdates"), QStringLiteral("yesterday"));
  Reg.CloseKey();
  EXPECT_TRUE(UpdateCheckDue());
}

TEST_F(Notices, VersionsCompareAsDecimalNumbersUnderAnySeparator) {
  // The separator belongs to the whole process and is put back after the loop, before the version
  // lines are evaluated.
  const QChar Saved = DecimalSeparator();
  for (QChar Separator : {QLatin1Char('.'), QLatin1Char(',')}) {
    SetDecimalSeparator(Separator);
    // The two fallbacks differ on purpose: if neither text could be read, the results would be -1
    // and -2 and the comparison would fail.
    EXPECT_EQ(ReadVersionNumber(QStringLiteral("21.10"), -1), ReadVersionNumber(QStringLiteral("21.1"), -2));
    // As decimal numbers 21.10 equals 21.1 and is therefore below 21.9, unlike in a comparison
    // part by part.
    EXPECT_GT(ReadVersionNumber(QStringLiteral("21.9"), -1), ReadVersionNumber(QStringLiteral("21.10"), -1));
    EXPECT_EQ(ReadVersionNumber(QStringLiteral("x"), 7.5f), 7.5f);
    // The announced text keeps its point and two digits under a comma too, so a stored version
    // compares equal whatever the separator is.
    EXPECT_EQ(AnnouncedVersionText(21.2f), QStringLiteral("21.20"));
  }
  SetDecimalSeparator(Saved);
  const QStringList Feature{QStringLiteral("01.01.2027"), QStringLiteral("f")};
  struct TCase {
    QStringList Lines;
    TUpdateAnswer Answer;
  };
  // Only a readable number above the program's own gives Newer, and only with a date and at least
  // one feature line after it. The last row announces 99.0 but has no feature, so it counts as
  // Latest.
  const TCase Cases[] = {
      {QStringList{QStringLiteral("21.2")} + Feature, TUpdateAnswer::Newer},
      {QStringList{QStringLiteral("21.10")} + Feature, TUpdateAnswer::Latest},
      {QStringList{QStringLiteral("21.1 ")} + Feature, TUpdateAnswer::Latest},
      {QStringList{QStringLiteral("21.0")} + Feature, TUpdateAnswer::Latest},
      {QStringList{QStringLiteral("new")} + Feature, TUpdateAnswer::Latest},
      {{QStringLiteral("99.0"), QStringLiteral("01.01.2027")}, TUpdateAnswer::Latest},
  };
  for (const TCase& C : Cases) EXPECT_EQ(EvaluateVersionLines(C.Lines), C.Answer) << C.Lines.join('|').toStdString();
}

TEST_F(Notices, AnAnnouncedVersionIsCountedUpToSixAndRestartsOnAnother) {
  // Reads the stored state through a registry object of its own, closed again before the next
  // record. The -1 tells a missing count from a stored 0.
  const auto State = [] {
    TRegistry Reg;
    EXPECT_TRUE(OpenProgramRegKey(&Reg));
    return std::pair{Reg.ReadString(QStringLiteral("LastVerCheckUpdates")), Reg.ReadInteger(QStringLiteral("CheckUpdatesCount"), -1)};
  };
  RecordAnnouncedVersion(21.2f);
  EXPECT_EQ(State(), std::pair(QStringLiteral("21.20"), 1));
  RecordAnnouncedVersion(21.2f);
  EXPECT_EQ(State().second, 2);
  // Another version starts again at 1 instead of adding to the 2 reached so far.
  RecordAnnouncedVersion(21.3f);
  EXPECT_EQ(State(), std::pair(QStringLiteral("21.30"), 1));
  // One announcement is already counted, so eight more would make 9; the count stops at 6, the
  // value from which the update check is held back.
  for (int i = 0; i < 8; ++i) RecordAnnouncedVersion(21.3f);
  EXPECT_EQ(State().second, 6);
}

TEST(NoticeTexts, Utf16LinesEndAtEachBreakAndLoseAnOddByte) {
  struct TCase {
    QByteArray Bytes;
    bool SkipFirstTwo;
    QStringList Lines;
  };
  // The pair \r\n is one break, while \n\r is two and leaves an empty line between them. A break
  // at the end adds no empty last line. Skipping drops the first two bytes whatever they are, so
  // "ab" without a byte order mark loses its first letter.
  const TCase Cases[] = {
      {NoticeUtf16Text(u"a\r\nb\r\n"), false, {"a", "b"}},
      {NoticeUtf16Text(u"a\rb\nc"), false, {"a", "b", "c"}},
      {NoticeUtf16Text(u"a\r\n\r\nb"), false, {"a", "", "b"}},
      {NoticeUtf16Text(u"a\n\rb"), false, {"a", "", "b"}},
      {NoticeUtf16Text(u"ab", false), false, {"ab"}},
      {NoticeUtf16Text(u"ab", false), true, {"b"}},
      {NoticeUtf16Text(u"ab") + QByteArray("c", 1), false, {"ab"}},
      {QByteArray(), false, {}},
      {QByteArray("\xFF\xFE", 2), true, {}},
      {NoticeUtf16Text(u"Версия 21.2"), false, {QStringLiteral("Версия 21.2")}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(NoticeTextLines(C.Bytes, C.SkipFirstTwo), C.Lines) << C.Bytes.toHex().toStdString();
}

TEST(NoticeTexts, ButtonLinesReadTheirFieldsAndRectangle) {
  struct TCase {
    QString Line;
    TRect Rect;
    QString Cmd, Hint, Data;
  };
  // The fields between the bars are command, rectangle, hint and data; further ones are ignored,
  // so the last row yields d and not e. A bad edge becomes -1 and the rest of the line is kept. A
  // missing closing bracket costs the last number, as 60 in the third row, whereas a missing
  // opening bracket costs nothing.
  const TCase Cases[] = {
      {"ButtonDownload|||(10,20,110,60)|||Скачать|||x", {10, 20, 110, 60}, "ButtonDownload", "Скачать", "x"},
      {"ButtonURL|||(10,20,110)|||h", {10, 20, 110, -1}, "ButtonURL", "h", ""},
      {"ButtonURL|||(10,20,110,60", {10, 20, 110, -1}, "ButtonURL", "", ""},
      {"ButtonURL|||10,20,110,60)", {10, 20, 110, 60}, "ButtonURL", "", ""},
      {"ButtonClose|||(a,20,99999999999,40)", {-1, 20, -1, 40}, "ButtonClose", "", ""},
      {"ButtonClose", {-1, -1, -1, -1}, "ButtonClose", "", ""},
      {"|||||||||d|||e", {-1, -1, -1, -1}, "", "", "d"},
  };
  for (const TCase& C : Cases) {
    const TButtonInfo B = ParseButtonInfo(C.Line);
    EXPECT_EQ(std::tuple(B.Rect.Left, B.Rect.Top, B.Rect.Right, B.Rect.Bottom),
              std::tuple(C.Rect.Left, C.Rect.Top, C.Rect.Right, C.Rect.Bottom))
        << C.Line.toStdString();
    EXPECT_EQ(std::tuple(B.CmdType, B.Hint, B.DataStr), std::tuple(C.Cmd, C.Hint, C.Data)) << C.Line.toStdString();
  }
  // Right and bottom edges outside; the later of two overlapping areas wins; a missing edge never hits.
  const TButtonInfoDynArray Buttons{ParseButtonInfo("A|||(0,0,50,50)"), ParseButtonInfo("B|||(40,40,100,100)"),
                                    ParseButtonInfo("C|||(0,60,30)")};
  EXPECT_EQ(ButtonIndexAt(Buttons, 0, 0), 0);
  EXPECT_EQ(ButtonIndexAt(Buttons, 45, 45), 1);
  EXPECT_EQ(ButtonIndexAt(Buttons, 100, 50), -1);
  EXPECT_EQ(ButtonIndexAt(Buttons, 50, 10), -1);
  EXPECT_EQ(ButtonIndexAt(Buttons, 49, 10), 0);
  EXPECT_EQ(ButtonIndexAt(Buttons, 10, 70), -1);
}

TEST_F(Notices, UpdatesTextGroupsAndMarks) {
  // Counts the calls of the group callbacks across all the parses below, to show that the group is
  // asked for only when the text holds an A/B test.
  int Asked = 0;
  // Makes a callback with a fixed answer: true stands for group B, false for group A.
  const auto Group = [&Asked](bool B) {
    return [&Asked, B](const QString&) {
      ++Asked;
      return B;
    };
  };
  // A count far past the lines gives the lines there are.
  TUpdatesText T = ParseUpdatesText({"21.2", "d", "2147483647", "ButtonClose|||(0,0,1,1)", "ButtonURL|||(1,1,2,2)"}, Group(false));
  EXPECT_EQ(T.Buttons.size(), 2u);
  EXPECT_FLOAT_EQ(T.SiteVersion, 21.2f);
  EXPECT_EQ(Asked, 0);  // no A/B test: no group
  // "AB-Test" on line 6, group B: lines 3 to 6 go, B's count follows the marker.
  const QStringList AB{"21.2", "d", "1", "ButtonDownload|||(0,0,5,5)", "UTM1-A=utm_source=a", "ab-test",
                       "2", "ButtonURL|||(0,0,9,9)", "ButtonClose|||(9,9,19,19)", "AB-UTM", "UTM1-B=utm_source=b", "utm1-b=second"};
  T = ParseUpdatesText(AB, Group(true));
  EXPECT_TRUE(T.ActiveABTest);
  ASSERT_EQ(T.Buttons.size(), 2u);
  EXPECT_EQ(T.Buttons[1].CmdType, QStringLiteral("ButtonClose"));
  // The key is given twice for B, the second time in lower case; the first one counts.
  EXPECT_EQ(T.UTMMarkAB, QStringLiteral("utm_source=b"));
  T = ParseUpdatesText(AB, Group(false));
  // Group A keeps the count of 1 before the marker, so only the download button belongs to it.
  ASSERT_EQ(T.Buttons.size(), 1u);
  EXPECT_EQ(T.UTMMarkAB, QStringLiteral("utm_source=a"));
  // Each of the two parses with a marker asks exactly once. A second question within one parse
  // could otherwise mix the buttons of one group with the mark of the other.
  EXPECT_EQ(Asked, 2);
  // Too short a text leaves the versions unread.
  EXPECT_LT(ParseUpdatesText({"21.2"}, Group(false)).SiteVersion, 0);
  // The first parameter needs a question mark; an address that already has a query gets an
  // ampersand.
  EXPECT_EQ(AppendQuery(QStringLiteral("https://s/download.php"), QStringLiteral("utm_source=x")),
            QStringLiteral("https://s/download.php?utm_source=x"));
  EXPECT_EQ(AppendQuery(QStringLiteral("https://s/d.php?a=1"), QStringLiteral("b=2")), QStringLiteral("https://s/d.php?a=1&b=2"));
}

TEST_F(Notices, TheABGroupIsKeptPerVersionOnlyForAVersionText) {
  TTestClock Clock(QDateTime(QDate(2026, 3, 10), QTime(12, 7)));
  EXPECT_TRUE(UpdatesABGroup(QStringLiteral("21.2")));  // odd minute: B, kept
  // Minute 8 is even and would choose A. Version 21.2 stays in B because its choice was stored a
  // minute ago, while 21.3 is new and gets A.
  Clock.Set(QDateTime(QDate(2026, 3, 10), QTime(12, 8)));
  EXPECT_TRUE(UpdatesABGroup(QStringLiteral("21.2")));
  EXPECT_FALSE(UpdatesABGroup(QStringLiteral("21.3")));
  // None of these may become the name of a stored value: they hold characters other than digits
  // and a point, are empty, or are too long. UpdatesABGroup is called all the same, so that the
  // list of names below shows that it stored nothing for them.
  for (const char* Line : {"../a\\b", "21.2=1", "", "12345678901234567", "21,2"}) {
    EXPECT_TRUE(UpdatesABValueName(QString::fromLatin1(Line)).isEmpty()) << Line;
    UpdatesABGroup(QString::fromLatin1(Line));
  }
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  QStringList Kept;
  for (const QString& N : Reg.GetValueNames())
    if (N.startsWith(QStringLiteral("VlmCheckUpdatesAB-"), Qt::CaseInsensitive)) Kept << N;
  // Sorted so that the comparison does not depend on the order in which the registry lists its
  // names.
  Kept.sort();
  EXPECT_EQ(Kept, QStringList({"VlmCheckUpdatesAB-21.2", "VlmCheckUpdatesAB-21.3"}));
}

TEST(NoticeAddresses, OnlyWebAddressesOpen) {
  struct TCase {
    const char* Address;
    bool Web;
  };
  // An address needs the http or https scheme, in any case of letters, and a host: "http:/nohost"
  // fails for want of one.
  const TCase Cases[] = {
      {"https://tessaro.example/download.php?x=1", true}, {"http://127.0.0.1:8080/a", true}, {"HTTPS://Example.org/", true},
      {"file:///etc/passwd", false}, {"/etc/passwd", false}, {"C:\\Windows\\notepad.exe", false},
      {"tessaro-run:calc", false}, {"javascript:alert(1)", false}, {"", false}, {"http:/nohost", false},
      {"ftp://example.org/", false},
  };
  for (const TCase& C : Cases) EXPECT_EQ(IsWebAddress(QString::fromLatin1(C.Address)), C.Web) << C.Address;
  // Has to exist before the first OpenWebAddress call, as it collects the addresses that are let
  // through. Their number must match the rows marked as web addresses.
  TNoticeUrlCatcher Catcher;
  for (const TCase& C : Cases) OpenWebAddress(QString::fromLatin1(C.Address));
  int Web = 0;
  for (const TCase& C : Cases) Web += C.Web;
  EXPECT_EQ(Catcher.Urls.size(), Web);
  for (const QUrl& U : Catcher.Urls) EXPECT_TRUE(U.scheme().startsWith(QStringLiteral("http"), Qt::CaseInsensitive));
}

TEST(NoticeAddresses, TooltipsShowMarkupLiterally) {
  const QString Hostile = QStringLiteral("<b>x</b><img src=file:///etc/passwd>");
  QTextDocument Doc;
  // The tooltip text is read back as HTML, as a rich text tooltip would be. It equals the input
  // only if the markup was escaped; otherwise the tags would vanish from the plain text.
  Doc.setHtml(PlainToolTip(Hostile));
  EXPECT_EQ(Doc.toPlainText(), Hostile);
  EXPECT_TRUE(PlainToolTip(QString()).isEmpty());
}

TEST(NoticePictures, OnlyPngAndJpegWithinTheLimitsAreShown) {
  const QByteArray Png = PictureBytes(QSize(40, 30), "PNG");
  const QImage Shown = DecodeNoticePicture(Png);
  ASSERT_FALSE(Shown.isNull());
  EXPECT_EQ(Shown.size(), QSize(40, 30));
  EXPECT_EQ(DecodeNoticePicture(PictureBytes(QSize(16, 8), "JPEG")).size(), QSize(16, 8));
  // A side of 2048 is still accepted and 2049, in the list below, is not.
  EXPECT_EQ(DecodeNoticePicture(PictureBytes(QSize(2048, 1), "PNG")).size(), QSize(2048, 1));
  // BMP and GIF are refused although their pictures are small and complete. The two PNGs with
  // altered headers declare sizes beyond the limit or of zero, and the halved file shows that a
  // partly decoded picture is not returned.
  for (const QByteArray& Bad : {PictureBytes(QSize(8, 8), "BMP"), PictureBytes(QSize(8, 8), "GIF"),
                                PictureBytes(QSize(2049, 1), "PNG"), PngDeclaring(Png, 60000, 60000), PngDeclaring(Png, 0, 30),
                                Png.left(Png.size() / 2), QByteArray("GIF89a not a picture"), QByteArray()})
    EXPECT_TRUE(DecodeNoticePicture(Bad).isNull()) << Bad.left(16).toHex().toStdString();
}

TEST(NewsRules, RectanglesIgnoredProgramsAndTheCampaignCode) {
  // The fallback for every text that is not a full rectangle.
  const TRect Whole(0, 0, 640, 400);
  struct TCase {
    const char* Text;
    TRect Rect;
  };
  // Stricter than the button lines: exactly four numbers that fit 32 bits, inside both brackets,
  // with blanks allowed around them. One bad part rejects the whole text instead of turning a
  // single edge into -1.
  const TCase Cases[] = {
      {"(1,2,3,4)", {1, 2, 3, 4}},   {"( 1, 2 ,3,4)", {1, 2, 3, 4}}, {"(1,2,3)", Whole},     {"(1,2,3,4", Whole},
      {"1,2,3,4)", Whole},           {"(1,2,3,4,5)", Whole},         {"(1,2,x,4)", Whole},   {"", Whole},
      {"(1,2,3,99999999999)", Whole}, {"()", Whole},
  };
  for (const TCase& C : Cases) {
    const TRect R = ParseNewsRect(QString::fromLatin1(C.Text), Whole);
    EXPECT_EQ(std::tuple(R.Left, R.Top, R.Right, R.Bottom), std::tuple(C.Rect.Left, C.Rect.Top, C.Rect.Right, C.Rect.Bottom))
        << C.Text;
  }
  // Name and edition must both match, in any case of letters. A blank before the comma or a third
  // field already makes it another program.
  EXPECT_TRUE(NewsIgnoresThisProgram(QStringLiteral("TessaroMEDIA,full")));
  EXPECT_TRUE(NewsIgnoresThisProgram(QStringLiteral("tessaromedia,Full")));
  for (const char* Other : {"TessaroMEDIA", "TessaroMEDIA,trial", "Other,full", "TessaroMEDIA ,full", "TessaroMEDIA,full,x"})
    EXPECT_FALSE(NewsIgnoresThisProgram(QString::fromLatin1(Other))) << Other;
  EXPECT_EQ(NewsCampaignCode(), QStringLiteral("TessaroMEDIA"));
}

TEST(ReviewRules, VersionKeyAndStages) {
  struct TKey {
    const char* Version;
    const char* Key;
  };
  // The dots are dropped, and one 0 is added when fewer than two characters follow the first dot.
  // So 21.1 and 21.10 share the key 2110, 21. becomes 210, and 21 without a dot stays as it is.
  for (const TKey K : {TKey{"21.1", "2110"}, TKey{"21.10", "2110"}, TKey{"21.25", "2125"}, TKey{"3.1.2", "312"}, TKey{"21", "21"},
                       TKey{"21.", "210"}})
    EXPECT_EQ(ReviewVersionKey(QString::fromLatin1(K.Version)), QString::fromLatin1(K.Key)) << K.Version;
  const TDateTime First = 46000.25;
  struct TCase {
    double DaysLater;
    bool SecondStage;
    int32_t Count;
    TReviewStage Stage;
  };
  // The first stage starts 5 days after the first date and the second after 15, each only while
  // the count is below 3. The distance has no sign, so -15 days, a first date in the future, also
  // reaches the second stage.
  const TCase Cases[] = {
      {4.99, false, 0, TReviewStage::NotDue}, {5, false, 0, TReviewStage::First},    {30, false, 2, TReviewStage::First},
      {30, false, 3, TReviewStage::NotDue},   {14.9, true, 1, TReviewStage::NotDue}, {15, true, 1, TReviewStage::Second},
      {-15, true, 1, TReviewStage::Second},   {15, true, 3, TReviewStage::NotDue},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(ReviewStageAt(First, C.SecondStage, C.Count, First + C.DaysLater), C.Stage) << C.DaysLater << " " << C.SecondStage;
  // Without a first date there is nothing to count from, so even 99 days make no stage due.
  EXPECT_EQ(ReviewStageAt(std::nullopt, false, 0, First + 99), TReviewStage::NotDue);
}

TEST(AdvertRules, TheDeadlineIsTheFifteenthOrTheMonthsEnd) {
  struct TCase {
    QDate Day;
    const char* Text;
  };
  // Up to and including the 15th the deadline is the 15th; from the 16th on it is the last day of
  // that month. February shows the leap year, 29 in 2028 and 28 in 2027, and April 30 is its own
  // deadline.
  const TCase Cases[] = {
      {QDate(2027, 3, 15), "15 марта"},   {QDate(2027, 3, 16), "31 марта"},   {QDate(2028, 2, 20), "29 февраля"},
      {QDate(2027, 2, 20), "28 февраля"}, {QDate(2027, 1, 1), "15 января"},   {QDate(2027, 4, 30), "30 апреля"},
      {QDate(2027, 12, 31), "31 декабря"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(CrossSalesDeadlineText(C.Day), QString::fromUtf8(C.Text)) << C.Text;
}

TEST(TemplatesRules, TheCountTextSkipsTwoBytesAndIsTrimmed) {
  struct TCase {
    QByteArray Bytes;
    int32_t Count;
  };
  // The first two bytes are dropped unread, so a 7 without a byte order mark is lost and gives 0.
  // An odd last byte is ignored: 12 followed by a single byte stays 12. Text that is no number, or
  // one beyond 32 bits, also gives 0.
  const TCase Cases[] = {
      {NoticeUtf16Text(u"  25 \r\n"), 25}, {NoticeUtf16Text(u"7"), 7},      {NoticeUtf16Text(u"7", false), 0}, {NoticeUtf16Text(u"x1"), 0},
      {NoticeUtf16Text(u"12") + QByteArray("3", 1), 12}, {QByteArray(), 0}, {QByteArray("\xFF", 1), 0},
      {NoticeUtf16Text(u"99999999999"), 0},
  };
  for (const TCase& C : Cases) EXPECT_EQ(DecodeTemplatesCountText(C.Bytes), C.Count) << C.Bytes.toHex().toStdString();
}
