/*
 * Exercises three numeric entry fields, for integers, decimals and durations, through the same
 * events a user causes: typed keys, step calls, wheel turns and loss of focus. The text is the
 * source of the value: Value reads it on demand, may fall back to the last good value and may even
 * rewrite the text, so the order of the Value and Text checks matters. SetValue clamps to the
 * bounds at once, whereas typed or assigned text stays out of range until the field is left. The
 * decimal separator is shared by the whole process, so tests that change it do so through a scoped
 * object.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <cmath>

#include "controls/ControlTestSupport.h"
#include "controls/NumberEdits.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"
#include "support/TestSupport.h"

namespace {

// Sets the process-wide decimal separator for the lifetime of the object.
class TSpinScopedSeparator {
public:
  // FOld takes the current separator before the body replaces it. The destructor puts it back even
  // when a failed ASSERT leaves the test early, so later tests do not inherit a comma.
  explicit TSpinScopedSeparator(QChar Separator) : FOld(DecimalSeparator()) { SetDecimalSeparator(Separator); }
  ~TSpinScopedSeparator() { SetDecimalSeparator(FOld); }

private:
  QChar FOld;
};

// Delta is the vertical angle in Qt's units, where 120 is one notch of a common wheel. sendEvent
// delivers the event before it returns, so the caller can check the value straight away.
void SpinWheel(QWidget* Widget, int Delta) {
  QWheelEvent event(QPointF(5, 5), Widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Widget, &event);
}

// Hands the focus-out event directly to the widget, so its leave handling runs even if the window
// never became active and the widget never had the focus.
void SpinLeave(QWidget* Widget) {
  QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(Widget, &event);
}

// Gives the edit the keyboard focus inside its shown, active window.
void SpinFocus(QWidget* Edit) {
  // A widget has the focus only while its window is active, hence the activation and the wait
  // before setFocus. The result of the wait is dropped, so a test that depends on the focus should
  // check hasFocus itself.
  Edit->window()->activateWindow();
  (void)QTest::qWaitForWindowActive(Edit->window());
  Edit->setFocus();
}

}  // namespace

TEST(DurationSpinEdit, WritesDurations) {
  // The seconds keep at least one decimal and lose further trailing zeros, and fields after a
  // colon are padded to two digits. For example 3661250 ms is 1 h, 1 min and 1.25 s, written
  // 1:01:01.25, while 7005 ms has no colon and stays 7.005.
  const struct {
    int64_t Ms;
    const char* Text;
  } cases[] = {{0, "0.0"},         {5000, "5.0"},           {45500, "45.5"},
               {59999, "59.999"},  {60000, "1:00.0"},       {65000, "1:05.0"},
               {600000, "10:00.0"}, {3600000, "1:00:00.0"}, {3661250, "1:01:01.25"},
               {7005, "7.005"},     {36005000, "10:00:05.0"}};
  // With a comma as the user's separator the expected texts still have a dot: this conversion does
  // not follow the setting.
  TSpinScopedSeparator comma(QLatin1Char(','));
  for (const auto& c : cases) EXPECT_EQ(TsDurationSpinEdit::DurationToStr(c.Ms), QString::fromUtf8(c.Text)) << c.Ms;
}

// The last field is seconds, the one before it minutes, then hours. "1:2:3:4" gives 2 h + 3 min +
// 4 s = 7384 s, so a fourth field adds nothing. An empty first field counts as 0, as in ":30", but
// an empty middle or last field after a colon is an error. Half milliseconds are not rounded up:
// 0.0025 s gives 2.
TEST(DurationSpinEdit, ReadsDurationsFromTheRight) {
  const struct {
    const char* Text;
    bool Ok;
    int64_t Ms;
  } cases[] = {{"1:30", true, 90000},
               {"1:02:03.5", true, 3723500},
               {"2,5", true, 2500},
               {"1:2:3:4", true, 7384000},
               {"90", true, 90000},
               {":30", true, 30000},
               {"", true, 0},
               {"abc", true, 0},
               {".", true, 0},
               {"0.0005", true, 0},
               {"0.0025", true, 2},
               {"1:", false, 0},
               {":", false, 0},
               {"1::2", false, 0},
               // Fields beyond their ranges read as 0; a total beyond 64 bits fails.
               {"99999999999:0", true, 0},
               {"1:2.5:0", true, 3600000},
               {"99999999999999999999", true, 0},
               {"9223372036854775:0:0", true, 0},
               {"9220000000000000", true, 9220000000000000000},
               {"2000000000:0:9220000000000000", false, 0}};
  // The last two rows sit on either side of the 64-bit limit of about 9.2234e18 ms.
  // 9220000000000000 s is 9.22e18 ms and fits; another 2000000000 h adds 7.2e15 ms, and the total
  // of 9.2272e18 fails.
  for (const auto& c : cases) {
    // Starts at -1, a value no row expects, so a successful call that left the output unset would
    // show.
    int64_t ms = -1;
    EXPECT_EQ(TsDurationSpinEdit::TryStrToDuration(QString::fromUtf8(c.Text), ms), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(ms, c.Ms) << c.Text;
    }
  }
  EXPECT_THROW(TsDurationSpinEdit::StrToDuration(QStringLiteral("1::2")), EConvertError);
  TSpinScopedSeparator comma(QLatin1Char(','));
  // The comma is the active separator here, yet both the dot and the comma are read as the decimal
  // mark.
  EXPECT_EQ(TsDurationSpinEdit::StrToDuration(QStringLiteral("1.5")), 1500);
  EXPECT_EQ(TsDurationSpinEdit::StrToDuration(QStringLiteral("1,5")), 1500);
}

TEST(VxSpinEdit, ReadsAndWritesIntegerValues) {
  // The host is declared before the fields. Locals are destroyed in reverse order, so each field
  // leaves its parent before the host goes; otherwise the parent would delete an object that lives
  // on the stack.
  THostWindow host;
  TsVxSpinEdit edit(host());
  edit.SetMinValue(0);
  edit.SetMaxValue(100);
  edit.SetAddChar(QStringLiteral("%"));
  edit.SetText(QStringLiteral("50%"));
  EXPECT_EQ(edit.Value(), 50);
  EXPECT_EQ(edit.LastGoodValue(), 50);
  // Unreadable number: the last good value, written back since MinValue >= 0.
  edit.SetText(QStringLiteral("5-3"));
  // This read is what restores the text, so it has to come before the check of Text.
  EXPECT_EQ(edit.Value(), 50);
  EXPECT_EQ(edit.Text(), QStringLiteral("50%"));
  // Unlike "5-3", this text reads as 0 instead of the last good value, and it is left as it
  // stands.
  edit.SetText(QStringLiteral("x7"));
  EXPECT_EQ(edit.Value(), 0);
  EXPECT_EQ(edit.Text(), QStringLiteral("x7"));
  edit.SetText(QString());
  EXPECT_EQ(edit.Value(), 0);
  edit.SetText(QStringLiteral("150"));
  EXPECT_EQ(edit.Value(), 150);  // not clamped until the field is left
  edit.SetValue(150);  // equals the value read: nothing happens
  EXPECT_EQ(edit.Text(), QStringLiteral("150"));
  // 200 differs from the 150 read from the text, so it is stored, clamped to 100 and written with
  // the suffix.
  edit.SetValue(200);
  EXPECT_EQ(edit.Text(), QStringLiteral("100%"));
  edit.SetValue(-4);
  EXPECT_EQ(edit.Text(), QStringLiteral("0%"));
  // Too large for an int. The read gives 0, the value left by SetValue(-4), and writes it back
  // with the suffix.
  edit.SetText(QStringLiteral("99999999999"));
  EXPECT_EQ(edit.Value(), 0);
  EXPECT_EQ(edit.Text(), QStringLiteral("0%"));
  EXPECT_EQ(edit.TextTrim(), QStringLiteral("0"));

  // A negative minimum keeps the unreadable text.
  TsVxSpinEdit negative(host());
  negative.SetMinValue(-10);
  negative.SetMaxValue(10);
  negative.SetValue(7);
  negative.SetText(QStringLiteral("5-3"));
  EXPECT_EQ(negative.Value(), 7);
  EXPECT_EQ(negative.Text(), QStringLiteral("5-3"));

  // Equal bounds never clamp.
  TsVxSpinEdit free(host());
  // No bounds are set on this field, so the large negative number passes unchanged.
  free.SetValue(-123456);
  EXPECT_EQ(free.Value(), -123456);
  // A new suffix is applied to the text at once, without another SetValue.
  free.SetAddChar(QStringLiteral(" сек."));
  EXPECT_EQ(free.Text(), QStringLiteral("-123456 сек."));
}

TEST(VxSpinEdit, ReadOfAnUnreadableTextEndsInTheChangeHandler) {
  THostWindow host;
  TsVxSpinEdit edit(host());
  edit.SetMaxValue(10);
  edit.SetValue(4);
  int changes = 0;
  QList<int> reads;
  // Reading Value inside the handler makes it nest. "1-" raises the first change; the read puts
  // back "4", which raises a second change whose own read finds a good number and ends the chain.
  // The outer append runs after the inner one, so the last entry is the outer read, which must
  // also be 4.
  edit.OnChange = [&](TObject*) {
    ++changes;
    reads.append(edit.Value());
  };
  edit.SetText(QStringLiteral("1-"));
  EXPECT_EQ(edit.Text(), QStringLiteral("4"));
  EXPECT_GE(changes, 2);
  EXPECT_EQ(reads.last(), 4);
}

TEST(DecimalSpinEdit, ReadsAndWritesDecimalValues) {
  THostWindow host;
  TsVxDecimalSpinEdit edit(host());
  edit.SetMinValue(0);
  edit.SetMaxValue(10);
  edit.SetText(QStringLiteral("1,5"));
  EXPECT_DOUBLE_EQ(edit.Value(), 1.5);
  // The decimal field returns the last good value but keeps the unreadable text even with a
  // minimum of 0, where the integer field would rewrite it.
  edit.SetText(QStringLiteral("abc"));
  EXPECT_DOUBLE_EQ(edit.Value(), 1.5);
  EXPECT_EQ(edit.Text(), QStringLiteral("abc"));
  edit.SetValue(2.5);
  EXPECT_EQ(edit.Text(), QStringLiteral("2.50"));
  edit.SetValue(20);
  EXPECT_EQ(edit.Text(), QStringLiteral("10.00"));
  // Values that are not finite leave the text at the 10.00 to which 20 was clamped.
  edit.SetValue(std::nan(""));
  edit.SetValue(INFINITY);
  EXPECT_EQ(edit.Text(), QStringLiteral("10.00"));
  // Changing the number of places reformats the text immediately.
  edit.SetDecimalPlaces(1);
  EXPECT_EQ(edit.Text(), QStringLiteral("10.0"));
  edit.SetAddChar(QStringLiteral(" x"));
  EXPECT_EQ(edit.Text(), QStringLiteral("10.0 x"));
  TSpinScopedSeparator comma(QLatin1Char(','));
  // 2.25 is exact in binary, so this is a true tie, and it rounds up to 2,3. Reading then gives
  // 2.3 and not 2.25, because only the text is kept.
  edit.SetValue(2.25);
  EXPECT_EQ(edit.Text(), QStringLiteral("2,3 x"));
  EXPECT_DOUBLE_EQ(edit.Value(), 2.3);
}

TEST(DurationSpinEdit, ReadsAndWritesDurationValues) {
  THostWindow host;
  TsDurationSpinEdit edit(host());
  edit.SetMinValue(1000);
  edit.SetMaxValue(100000);
  // An empty field reads as the minimum here, although the bare conversion turns an empty text
  // into 0.
  EXPECT_EQ(edit.Value(), 1000);  // empty
  edit.SetText(QStringLiteral("1:05.5"));
  EXPECT_EQ(edit.Value(), 65500);
  edit.SetText(QStringLiteral("1::2"));
  EXPECT_EQ(edit.Value(), 65500);
  EXPECT_EQ(edit.Text(), QStringLiteral("1:05.5"));
  // Clamped to 100000 ms, which is 1 min 40 s.
  edit.SetValue(500000);
  EXPECT_EQ(edit.Text(), QStringLiteral("1:40.0"));
  // Three minutes exceed the maximum of 100000 ms, yet the read returns them as typed; only the
  // focus loss below brings the text back to 1:40.0.
  edit.SetText(QStringLiteral("3:00"));
  EXPECT_EQ(edit.Value(), 180000);
  SpinLeave(&edit);
  EXPECT_EQ(edit.Text(), QStringLiteral("1:40.0"));
}

TEST(VxSpinEdit, FiltersKeys) {
  THostWindow host;
  // A minus is accepted only at the start and only once: it is refused at caret 2 of "12" and in
  // front of "-12". With both digits selected it replaces them, which leaves a lone "-". A dot is
  // refused in an integer field.
  struct TCase {
    const char* Text;
    int SelStart, SelLength;
    char Key;
    const char* After;
  } cases[] = {
      {"12", 2, 0, '-', "12"}, {"12", 0, 0, '-', "-12"}, {"-12", 0, 0, '-', "-12"}, {"12", 0, 2, '-', "-"},
      {"12", 2, 0, 'a', "12"}, {"12", 2, 0, '3', "123"}, {"12", 2, 0, '.', "12"},
  };
  for (const auto& c : cases) {
    TsVxSpinEdit edit(host());
    edit.show();
    // A negative minimum keeps a lone "-" as typed (a non-negative one rewrites what does not read).
    edit.SetMinValue(-100);
    edit.SetMaxValue(100);
    edit.SetText(QString::fromUtf8(c.Text));
    edit.SetSelStart(c.SelStart);
    edit.SetSelLength(c.SelLength);
    // Confirms that the caret and the selection took effect, since the expected result of the key
    // depends on both.
    ASSERT_EQ(edit.SelStart(), c.SelStart);
    ASSERT_EQ(edit.SelLength(), c.SelLength);
    QTest::keyClick(&edit, c.Key);
    EXPECT_EQ(edit.Text(), QString::fromUtf8(c.After)) << c.Text << " + " << c.Key;
  }
  // OnKeyPress sees allowed keys only and may swallow them.
  TsVxSpinEdit edit(host());
  edit.show();
  QString seen;
  edit.OnKeyPress = [&](TObject*, QChar& Key) {
    seen += Key;
    // Setting Key to the null character swallows the key, so the 7 is seen by the handler but
    // never reaches the text.
    if (Key == QLatin1Char('7')) Key = QChar(0);
  };
  QTest::keyClicks(&edit, QStringLiteral("a17"));
  EXPECT_EQ(seen, QStringLiteral("17"));
  EXPECT_EQ(edit.Text(), QStringLiteral("1"));
  // Without the editor nothing edits the text, but the steps work.
  edit.SetEditorEnabled(false);
  // The caret goes after the digit for Backspace and before it for Delete, so each key would have
  // something to remove if editing were still possible.
  edit.SetSelStart(1);
  QTest::keyClick(&edit, '5');
  QTest::keyClick(&edit, Qt::Key_Backspace);
  edit.SetSelStart(0);
  QTest::keyClick(&edit, Qt::Key_Delete);
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), QStringLiteral("1"));
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.Text(), QStringLiteral("2"));
  // PageUp is no step key here: the value stays at the 2 that Up produced.
  QTest::keyClick(&edit, Qt::Key_PageUp);
  EXPECT_EQ(edit.Text(), QStringLiteral("2"));
}

TEST(VxSpinEdit, EnterIsNotTypedButReachesTheDefaultButton) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new TsVxSpinEdit(&dialog);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  // A dialog clicks its default button when Return reaches it unhandled, so the click count shows
  // that the field let the key through.
  ok->setDefault(true);
  layout->addWidget(edit);
  layout->addWidget(ok);
  int clicks = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
  dialog.show();
  SpinFocus(edit);
  edit->SetText(QStringLiteral("5"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->Text(), QStringLiteral("5"));
  EXPECT_EQ(clicks, 1);
}

TEST(DecimalSpinEdit, FiltersKeys) {
  THostWindow host;
  struct TCase {
    // The separator is refused when the text already has one, when there are no decimal places,
    // and in front of a minus: "-1" with the caret at 0 stays, with the caret at 1 it becomes
    // "-.1". A minus also needs AllowNegative. A typed comma turns into the dot that is the
    // current separator.
    const char* Text;
    int SelStart;
    int Places;
    bool Negative;
    char Key;
    const char* After;
  } cases[] = {
      {"1", 1, 2, true, '.', "1."},   {"1.5", 3, 2, true, '.', "1.5"}, {"1", 1, 0, true, '.', "1"},
      {"-1", 0, 2, true, '.', "-1"},  {"-1", 1, 2, true, '.', "-.1"},   {"1", 0, 2, false, '-', "1"},
      {"1", 0, 2, true, '-', "-1"},   {"1", 1, 2, true, ',', "1."},    {"1", 1, 2, true, 'x', "1"},
      {"1.5", 3, 2, true, ',', "1.5"}, {"1", 1, 0, true, ',', "1"},
  };
  for (const auto& c : cases) {
    TsVxDecimalSpinEdit edit(host());
    edit.show();
    edit.SetDecimalPlaces(c.Places);
    edit.SetAllowNegative(c.Negative);
    edit.SetText(QString::fromUtf8(c.Text));
    edit.SetSelStart(c.SelStart);
    QTest::keyClick(&edit, c.Key);
    EXPECT_EQ(edit.Text(), QString::fromUtf8(c.After)) << c.Text << " + " << c.Key;
  }
  // Either separator typed becomes the user's one; the decimal field raises no OnKeyPress.
  TSpinScopedSeparator comma(QLatin1Char(','));
  TsVxDecimalSpinEdit edit(host());
  edit.show();
  int presses = 0;
  edit.OnKeyPress = [&](TObject*, QChar&) { ++presses; };
  // The dot is entered as a comma, the comma typed next is then a second separator and is dropped,
  // and the 5 follows, which gives 1,5.
  QTest::keyClicks(&edit, QStringLiteral("1.,5"));
  EXPECT_EQ(edit.Text(), QStringLiteral("1,5"));
  EXPECT_EQ(presses, 0);
}

TEST(SpinEdits, StepThroughButtonsKeysAndFields) {
  THostWindow host(600, 200);
  TsVxSpinEdit integer(host());
  integer.SetMaxValue(8);
  integer.SetIncrement(3);
  integer.SetValue(4);
  integer.stepBy(1);
  EXPECT_EQ(integer.Value(), 7);
  // 7 + 3 = 10 is clamped to the maximum of 8; three steps down then give 8 - 9 = -1, clamped to
  // 0.
  integer.stepBy(1);
  EXPECT_EQ(integer.Value(), 8);
  integer.stepBy(-3);
  EXPECT_EQ(integer.Value(), 0);
  int ups = 0;
  // An assigned OnUpClick takes the place of the built-in step: the handler runs once and the
  // value stays 0.
  integer.OnUpClick = [&](TObject*) { ++ups; };
  integer.stepBy(1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(integer.Value(), 0);
  // The handler is removed first, so that read-only alone is what stops the next step.
  integer.OnUpClick = nullptr;
  integer.SetReadOnly(true);
  integer.stepBy(1);
  EXPECT_EQ(integer.Value(), 0);

  TsVxDecimalSpinEdit decimal(host());
  decimal.SetIncrement(0.25);
  decimal.SetValue(1.5);
  decimal.stepBy(1);
  EXPECT_EQ(decimal.Text(), QStringLiteral("1.75"));

  // The caret chooses the unit: an hour, a minute, or half a second in the seconds field. A step
  // down is done only if the value is larger than the unit, so 1:05:00.0 can lose an hour but
  // 1:00:00.0 cannot.
  const struct {
    const char* Text;
    int Caret;
    bool Up;
    const char* After;
    int CaretAfter;
  } durations[] = {
      {"1:05:00.0", 0, true, "2:05:00.0", 0},   // hours: a whole hour
      {"1:05:00.0", 0, false, "5:00.0", -4},    // 3900000 > 3600000
      {"1:00:00.0", 0, false, "1:00:00.0", 0},  // not larger: nothing
      {"1:05:00.0", 3, true, "1:06:00.0", 3},   // minutes
      {"1:00.0", 0, false, "1:00.0", 0},        // 60000 is not larger than a minute
      {"1:05:00.0", 9, true, "1:05:00.5", 9},   // seconds
      {"59.5", 4, true, "1:00.0", 6},           // the caret keeps its distance from the end
  };
  for (const auto& c : durations) {
    TsDurationSpinEdit edit(host());
    edit.SetText(QString::fromUtf8(c.Text));
    edit.SetSelStart(c.Caret);
    edit.stepBy(c.Up ? 1 : -1);
    EXPECT_EQ(edit.Text(), QString::fromUtf8(c.After)) << c.Text;
    // The caret is kept by its distance from the end. When the text becomes shorter than that
    // distance, as when the hours disappear, it stops at 0.
    EXPECT_EQ(edit.SelStart(), std::max(c.CaretAfter, 0)) << c.Text;
  }

  // Widening: a right-aligned field keeps its right edge.
  TsDurationSpinEdit right(host());
  right.SetAlignment(taRightJustify);
  // The field is far too narrow and its right edge is at 300 + 20 = 320. The step to 1:00.0 widens
  // it, so x has to move left to keep that edge.
  right.setGeometry(300, 10, 20, 24);
  right.SetValue(59500);
  right.stepBy(1);
  EXPECT_EQ(right.width(), right.GetOptimalWidth());
  EXPECT_EQ(right.x() + right.width(), 320);
  // With the default alignment the field grows to the right instead, and x stays at 300.
  TsDurationSpinEdit left(host());
  left.setGeometry(300, 50, 20, 24);
  left.SetValue(1000);
  left.stepBy(1);
  EXPECT_EQ(left.x(), 300);
  EXPECT_EQ(left.width(), left.GetOptimalWidth());
}

TEST(SpinEdits, WheelStepsPerWholeNotch) {
  THostWindow host;
  TsVxSpinEdit integer(host());
  integer.SetIncrement(2);
  integer.SetValue(0);
  // Two notches of increment 2 make 4.
  SpinWheel(&integer, 240);
  EXPECT_EQ(integer.Value(), 4);
  SpinWheel(&integer, -120);
  EXPECT_EQ(integer.Value(), 2);
  // Half a notch changes nothing yet but is remembered: the second 60 completes the 120 and gives
  // one step.
  SpinWheel(&integer, 60);
  EXPECT_EQ(integer.Value(), 2);
  SpinWheel(&integer, 60);
  EXPECT_EQ(integer.Value(), 4);

  TsDurationSpinEdit duration(host());
  duration.SetValue(10000);
  // The text is "10.0", with seconds only, so even a caret at 0 steps by half a second: two
  // notches up add 1000 ms, one down takes 500.
  duration.SetSelStart(0);
  SpinWheel(&duration, 240);
  EXPECT_EQ(duration.Value(), 11000);
  SpinWheel(&duration, -120);
  EXPECT_EQ(duration.Value(), 10500);
}

TEST(SpinEdits, LeavingTheFieldClamps) {
  THostWindow host;
  TsVxSpinEdit integer(host());
  integer.SetMinValue(0);
  integer.SetMaxValue(100);
  integer.SetAddChar(QStringLiteral("%"));
  integer.SetText(QStringLiteral("150%"));
  int exits = 0;
  integer.OnExit = [&](TObject*) { ++exits; };
  // Leaving the field clamps 150 to 100 and writes the suffix again, and OnExit is still raised,
  // exactly once.
  SpinLeave(&integer);
  EXPECT_EQ(integer.Text(), QStringLiteral("100%"));
  EXPECT_EQ(exits, 1);
  TsVxDecimalSpinEdit decimal(host());
  decimal.SetMinValue(1);
  decimal.SetMaxValue(2);
  decimal.SetText(QStringLiteral("0.5"));
  SpinLeave(&decimal);
  EXPECT_EQ(decimal.Text(), QStringLiteral("1.00"));
}

TEST(SpinEdits, TypingKeepsTheSuffixAtTheEnd) {
  THostWindow host;
  const struct {
    const char* Suffix;
    const char* Before;
    const char* After;
  } cases[] = {{"%", "50%", "505%"}, {" сек.", "50 сек.", "505 сек."}};
  for (const auto& c : cases) {
    TsVxSpinEdit edit(host());
    edit.show();
    edit.SetAddChar(QString::fromUtf8(c.Suffix));
    edit.SetValue(50);
    ASSERT_EQ(edit.Text(), QString::fromUtf8(c.Before));
    SpinFocus(&edit);
    ASSERT_TRUE(edit.hasFocus());
    // The caret starts behind the suffix, where a plain edit would append. The digit must land
    // before the suffix and leave the caret at 3, right after "505". The longer suffix shows that
    // its length is not assumed to be one character.
    edit.SetSelStart(static_cast<int>(edit.Text().size()));
    QTest::keyClick(&edit, '5');
    EXPECT_EQ(edit.Text(), QString::fromUtf8(c.After));
    EXPECT_EQ(edit.SelStart(), 3);
  }
  TsVxDecimalSpinEdit decimal(host());
  decimal.show();
  decimal.SetAddChar(QStringLiteral("%"));
  decimal.SetValue(1);
  SpinFocus(&decimal);
  decimal.SetSelStart(static_cast<int>(decimal.Text().size()));
  // The text is "1.00%" before the key. The third decimal remains, so typing is not cut to the two
  // places that SetValue writes.
  QTest::keyClick(&decimal, '5');
  EXPECT_EQ(decimal.Text(), QStringLiteral("1.005%"));
}
