// Time, duration, size and number texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "foundation/Utils.h"
#include "foundation/DesktopShell.h"
#include "support/ServiceSupport.h"

namespace {

// Pins the exact output of the text formatters and parsers in foundation/Utils.h. PointText and
// ParsedFloat flatten non-text results to a QString, so that one table can compare every kind of
// call. The fixture installs the format settings before the table runs and drops them afterwards,
// and its parameter is the decimal separator. The plain tests further down do not use the fixture,
// so they run under whatever settings the process already has. They cover padding, malformed
// input, extreme values and rounding.
QString PointText(const TPoint& p) { return QStringLiteral("(%1, %2)").arg(p.X).arg(p.Y); }

// Joins the return flag and the output value, so a case checks both at once. The value starts at
// -1, so a failed parse that left it untouched would read "false -1" and not the expected "false
// 0". QString::number ignores the locale, so the result has a dot under either separator.
QString ParsedFloat(const QString& text) {
  double value = -1;
  const bool ok = TryParseFloat(text, value);
  return (ok ? QStringLiteral("true ") : QStringLiteral("false ")) + QString::number(value);
}

// The whole table of formats runs once per decimal separator of the process.
class TimeAndNumberTexts : public ::testing::TestWithParam<char16_t> {
protected:
  // Starts from a copy of the current settings, so that only the two separators differ from what
  // the process had.
  void SetUp() override {
    TFormatSettings s = FormatSettings();
    s.DecimalSeparator = QChar(GetParam());
    // Takes the character that is not the decimal separator; if both were the same, a grouped
    // number could not be told from a fraction.
    s.ThousandSeparator = GetParam() == u'.' ? QLatin1Char(',') : QLatin1Char('.');
    // Held by the fixture because a local object would be destroyed when SetUp returns, before the
    // test body runs.
    FSettings = std::make_unique<TScopedFormatSettings>(s);
  }
  void TearDown() override { FSettings.reset(); }
  // A text written with "." in the separator of this run.
  QString Local(const char* text) const {
    // Decoded as UTF-8 because the expected size units are Cyrillic.
    QString s = QString::fromUtf8(text);
    // Replaces every dot, so the text may hold no dot except the decimal one. "1.50 КБ" becomes
    // "1,50 КБ" in the comma run, but "01 мин. 05 сек." would lose the dots of its abbreviations
    // and must not pass through here.
    s.replace(QLatin1Char('.'), QChar(GetParam()));
    return s;
  }

  // Null outside the span from SetUp to TearDown.
  std::unique_ptr<TScopedFormatSettings> FSettings;
};

}  // namespace

// Expectations not wrapped in Local must hold under both separators: FormatMilliseconds keeps its
// dot in the comma run, while FormatFileSize follows the setting. Some rows pin limits: "01:75:30"
// holds minutes at 59, giving 3600 + 3540 + 30 = 7170. Digits after the dot are a count of
// milliseconds, so "3.5" ends in 5 ms and "3.500" in 500 ms. 973 KB is already shown as 0.95 МБ,
// while 950 KB stays in КБ. CountSubstring does not count overlaps, so "ana" occurs once in
// "banana".
TEST_P(TimeAndNumberTexts, EveryFormatIsExact) {
  // Milliseconds in an hour and in a minute; being constexpr, they can be read by the lambdas
  // below without a capture.
  constexpr int64_t H = 3600000, M = 60000;
  const struct {
    const char* Call;
    // A stored call, since each lambda has a type of its own; it runs in the loop, next to its
    // label.
    std::function<QString()> Text;
    QString Expected;
  } cases[] = {
      {"FormatMilliseconds(1500)", [] { return FormatMilliseconds(1500); }, "1.5"},
      {"FormatMilliseconds(1000)", [] { return FormatMilliseconds(1000); }, "1.0"},
      {"FormatMilliseconds(59990)", [] { return FormatMilliseconds(59990); }, "59.99"},
      {"FormatMilliseconds(61230)", [] { return FormatMilliseconds(61230); }, "1:01.23"},
      {"FormatMilliseconds(1 h)", [] { return FormatMilliseconds(H); }, "1:00:00.0"},
      {"FormatMilliseconds(1:02:03.4)", [] { return FormatMilliseconds(H + 2 * M + 3400); }, "1:02:03.4"},
      {"FormatMilliseconds(10 min)", [] { return FormatMilliseconds(10 * M); }, "10:00.0"},
      {"FormatMilliseconds(1:10:00.05)", [] { return FormatMilliseconds(H + 10 * M + 50); }, "1:10:00.05"},
      {"FormatMilliseconds(10 h)", [] { return FormatMilliseconds(10 * H); }, "10:00:00.0"},
      {"FormatSeconds(59)", [] { return FormatSeconds(59); }, "00:59"},
      {"FormatSeconds(3725)", [] { return FormatSeconds(3725); }, "01:02:05"},
      {"SecondsToTimeText(125, false)", [] { return SecondsToTimeText(125, false); }, "02:05"},
      {"SecondsToTimeText(125, true)", [] { return SecondsToTimeText(125, true); }, "00:02:05"},
      {"SecondsToTimeText(360000, false)", [] { return SecondsToTimeText(360000, false); }, "100:00:00"},
      {"MillisecondsToTimeText(5250, f, f, t)", [] { return MillisecondsToTimeText(5250, false, false, true); },
       "05.250"},
      {"MillisecondsToTimeText(5250, f, t, f)", [] { return MillisecondsToTimeText(5250, false, true, false); },
       "00:05"},
      {"MillisecondsToTimeText(1:00:05.25, f, f, t)",
       [] { return MillisecondsToTimeText(H + 5250, false, false, true); }, "01:00:05"},
      {"MillisecondsToTimeText(65007, f, f, t)", [] { return MillisecondsToTimeText(65007, false, false, true); },
       "01:05.007"},
      {"MillisecondsToTimeText(5250, t, f, t)", [] { return MillisecondsToTimeText(5250, true, false, true); },
       "00:00:05"},
      {"MicrosecondsToTimeText(65.4321 s, f, t)", [] { return MicrosecondsToTimeText(65432100, false, true); },
       "01:05.432"},
      {"MicrosecondsToTimeText(65.4321 s, t, f)", [] { return MicrosecondsToTimeText(65432100, true, false); },
       "00:01:05"},
      {"MicrosecondsToTimeText(0.9999996 s, f, t)", [] { return MicrosecondsToTimeText(999999, false, true); },
       "00:00.1000"},
      {"MicrosecondsToTimeText((2^32 + 65) s, f, f)",
       [] { return MicrosecondsToTimeText((int64_t(1) << 32) * 1000000 + 65000000, false, false); }, "01:05"},
      {"MicrosecondsToDurationText(65000000)", [] { return MicrosecondsToDurationText(65000000); }, "01 мин. 05 сек."},
      {"MicrosecondsToDurationText(1:02:05)", [] { return MicrosecondsToDurationText(3725000000); },
       "01 ч. 02 мин. 05 сек."},
      {"TimeTextToSeconds(01:75:30)", [] { return QString::number(TimeTextToSeconds(QStringLiteral("01:75:30"))); },
       "7170"},
      {"TimeTextToMilliseconds(1:02:03.5)",
       [] { return QString::number(TimeTextToMilliseconds(QStringLiteral("1:02:03.5"))); },
       QString::number(H + 2 * M + 3005)},
      {"TimeTextToMilliseconds(1:02:03.500)",
       [] { return QString::number(TimeTextToMilliseconds(QStringLiteral("1:02:03.500"))); },
       QString::number(H + 2 * M + 3500)},
      {"TimeTextToMilliseconds(90)", [] { return QString::number(TimeTextToMilliseconds(QStringLiteral("90"))); },
       "90000"},
      {"TimeTextToMilliseconds()", [] { return QString::number(TimeTextToMilliseconds(QString())); }, "-1"},
      {"TimeTextToMilliseconds(3.5  )", [] { return QString::number(TimeTextToMilliseconds(QStringLiteral("3.5  "))); },
       "3500"},
      {"FormatFileSize(1536)", [] { return FormatFileSize(1536); }, Local("1.50 КБ")},
      {"FormatFileSize(973 KB)", [] { return FormatFileSize(973 * 1024); }, Local("0.95 МБ")},
      {"FormatFileSize(1152)", [] { return FormatFileSize(1152); }, Local("1.13 КБ")},
      {"FormatFileSize(950 KB)", [] { return FormatFileSize(950 * 1024); }, Local("950.00 КБ")},
      {"FormatFileSize(0)", [] { return FormatFileSize(0); }, Local("0.00 КБ")},
      {"FormatFileSize(3 GB)", [] { return FormatFileSize(int64_t(3) << 30); }, Local("3.00 ГБ")},
      {"FormatFloatFraction(2.5, 2, .)", [] { return FormatFloatFraction(2.5f, 2, QLatin1Char('.')); }, "2.50"},
      {"FormatFloatFraction(3.0, 2, .)", [] { return FormatFloatFraction(3.0f, 2, QLatin1Char('.')); }, "3"},
      {"FormatFloatFraction(3.0, 1, .)", [] { return FormatFloatFraction(3.0f, 1, QLatin1Char('.')); }, "3.0"},
      {"FormatFloatRounded(1.999, 2, ,)", [] { return FormatFloatRounded(1.999f, 2, QLatin1Char(',')); }, "2"},
      {"FormatFloatRounded(2.345, 1, ,)", [] { return FormatFloatRounded(2.345f, 1, QLatin1Char(',')); }, "2,3"},
      {"ParseSizeText(1280X720)", [] { return PointText(ParseSizeText(QStringLiteral("1280X720"))); }, "(1280, 720)"},
      {"ParseSizeText(16:9)", [] { return PointText(ParseSizeText(QStringLiteral("16:9"))); }, "(16, 9)"},
      {"ParseSizeText(720х576)", [] { return PointText(ParseSizeText(QStringLiteral("720х576"))); }, "(720, 576)"},
      {"ParseSizeText(720Х576)", [] { return PointText(ParseSizeText(QStringLiteral("720Х576"))); }, "(720, 576)"},
      {"ParseSizeText(4*3)", [] { return PointText(ParseSizeText(QStringLiteral("4*3"))); }, "(4, 3)"},
      {"ParseSizeText(1920)", [] { return PointText(ParseSizeText(QStringLiteral("1920"))); }, "(1920, 0)"},
      {"SizeToText(1920, 1080)", [] { return SizeToText(TPoint(1920, 1080)); }, "1920x1080"},
      {"TryParseFloat(1,5)", [] { return ParsedFloat(QStringLiteral("1,5")); }, "true 1.5"},
      {"TryParseFloat(1,5,6)", [] { return ParsedFloat(QStringLiteral("1,5,6")); }, "false 0"},
      {"TryParseFloat(1.5)", [] { return ParsedFloat(QStringLiteral("1.5")); }, "true 1.5"},
      {"StrToFloatAnySep(2.5)", [] { return QString::number(StrToFloatAnySep(QStringLiteral("2.5"))); }, "2.5"},
      {"StrToFloatAnySep(2,5)", [] { return QString::number(StrToFloatAnySep(QStringLiteral("2,5"))); }, "2.5"},
      {"CountSubstring(aa, aaaa)",
       [] { return QString::number(CountSubstring(QStringLiteral("aa"), QStringLiteral("aaaa"))); }, "2"},
      {"CountSubstring(ana, banana)",
       [] { return QString::number(CountSubstring(QStringLiteral("ana"), QStringLiteral("banana"))); }, "1"},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the label names the row that
  // failed.
  for (const auto& c : cases) EXPECT_EQ(c.Text(), c.Expected) << c.Call;
}

INSTANTIATE_TEST_SUITE_P(Separators, TimeAndNumberTexts, ::testing::Values(u'.', u','));

TEST(Padding, TwoDigitsOnlyForOneCharacterAndWidthAtLeast) {
  EXPECT_EQ(PadTwoDigits(7), QStringLiteral("07"));
  EXPECT_EQ(PadTwoDigits(0), QStringLiteral("00"));
  // The minus sign counts as a character, so "-5" is already two wide and gets no zero.
  EXPECT_EQ(PadTwoDigits(-5), QStringLiteral("-5"));
  EXPECT_EQ(PadTwoDigits(123), QStringLiteral("123"));
  EXPECT_EQ(PadIntToWidth(5, 3), QStringLiteral("005"));
  EXPECT_EQ(PadIntToWidth(1234, 3), QStringLiteral("1234"));
  // 2^40 does not fit in 32 bits, so this fails if the value is narrowed on the way.
  EXPECT_EQ(IntToStrZeroPad(int64_t(1) << 40, 2), QStringLiteral("1099511627776"));
  EXPECT_EQ(PadIntWithZeros(7, 0), QStringLiteral("7"));
}

TEST(TimeTexts, TypedTimesTakeAnyText) {
  // Blanks are zeros; only eight characters make a time.
  EXPECT_EQ(TimeTextToSeconds(QStringLiteral(" 1: 2: 3")), 3723);
  // The tab and the newline do not count towards the eight characters, but the spaces in the next
  // case do and make that text invalid.
  EXPECT_EQ(TimeTextToSeconds(QStringLiteral("\t01:02:03\n")), 3723);
  EXPECT_EQ(TimeTextToSeconds(QStringLiteral(" 01:02:03 ")), 0);
  EXPECT_EQ(TimeTextToSeconds(QStringLiteral("1:2:3")), 0);
  // Seconds above 59 are held at 59, so the result is 3779.
  EXPECT_EQ(TimeTextToSeconds(QStringLiteral("01:02:99")), 3600 + 120 + 59);
  EXPECT_EQ(TimeTextToSeconds(QStringLiteral("ab:cd:ef")), 0);
  // Empty text gives 0 here, whereas TimeTextToMilliseconds answers -1 for it.
  EXPECT_EQ(TimeTextToSeconds(QString()), 0);

  // Fields before the hours count nothing; junk counts 0.
  EXPECT_EQ(TimeTextToMilliseconds(QStringLiteral("1:2:3:4")), (2 * 3600 + 3 * 60 + 4) * 1000);
  EXPECT_EQ(TimeTextToMilliseconds(QStringLiteral("x:30")), 30000);
  EXPECT_EQ(TimeTextToMilliseconds(QStringLiteral("junk")), 0);
  EXPECT_EQ(TimeTextToMilliseconds(QStringLiteral(":")), 0);
  EXPECT_EQ(TimeTextToMilliseconds(QStringLiteral(".")), 0);
  // With a second dot the fraction "5.5" counts 0, which leaves the one whole second.
  EXPECT_EQ(TimeTextToMilliseconds(QStringLiteral("1.5.5")), 1000);
  // The empty seconds field counts 0 and ".25" adds 25 ms, giving 120025.
  EXPECT_EQ(TimeTextToMilliseconds(QStringLiteral("2:.25")), 2 * 60000 + 25);
  // A field too large for 32 bits counts 0; it neither wraps nor saturates.
  EXPECT_EQ(TimeTextToMilliseconds(QStringLiteral("99999999999:0")), 0);
}

TEST(TimeTexts, ExtremeTimesFormatWithoutFault) {
  constexpr int64_t Max = std::numeric_limits<int64_t>::max();
  constexpr int64_t Min = std::numeric_limits<int64_t>::min();
  // Min has no positive counterpart in 64 bits, so a formatter that simply negates its input would
  // overflow on it. The small negatives cover less than a second, more than a second and a whole
  // hour.
  for (const int64_t value : {Max, Min, int64_t(-1), int64_t(-1500), int64_t(-3600000)}) {
    // Only a non-empty result is required for these values; the wording is left open.
    EXPECT_FALSE(FormatMilliseconds(value).isEmpty()) << value;
    EXPECT_FALSE(SecondsToTimeText(value, false).isEmpty()) << value;
    EXPECT_FALSE(MillisecondsToTimeText(value, false, true, true).isEmpty()) << value;
    EXPECT_FALSE(MicrosecondsToTimeText(value, false, true).isEmpty()) << value;
    EXPECT_FALSE(MicrosecondsToDurationText(value).isEmpty()) << value;
  }
  // Whole seconds are the low 32 bits of the 64-bit count.
  EXPECT_EQ(MicrosecondsToDurationText(((int64_t(1) << 32) + 3725) * 1000000), QStringLiteral("01 ч. 02 мин. 05 сек."));
}

TEST(NumberTexts, ParsersTakeAnyText) {
  EXPECT_EQ(StrToFloatAnySep(QStringLiteral("abc")), 0);
  EXPECT_EQ(StrToFloatAnySep(QStringLiteral("1,000.5")), 0);  // two separators
  // The fallback is returned only when parsing fails, as the next case shows with a valid number.
  EXPECT_EQ(StrToFloatDefAnySep(QStringLiteral("x"), 7), 7);
  EXPECT_EQ(StrToFloatDefAnySep(QStringLiteral("-0,25"), 7), -0.25);
  // Set to 9 so that the zero checked afterwards proves that a failed parse overwrites the output.
  double value = 9;
  EXPECT_FALSE(TryParseFloat(QString(), value));
  EXPECT_EQ(value, 0);
  value = 9;
  // Trailing junk rejects the whole text; the readable prefix 1.5 is not kept.
  EXPECT_FALSE(TryParseFloat(QStringLiteral("1.5x"), value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ParseSizeText(QString()), TPoint(0, 0));
  EXPECT_EQ(ParseSizeText(QStringLiteral("x")), TPoint(0, 0));
  // Each side is read on its own, so an unreadable width becomes 0 and the height survives.
  EXPECT_EQ(ParseSizeText(QStringLiteral("abcx720")), TPoint(0, 720));
  // The split is at the first separator, which leaves "1080x5" as an unreadable height.
  EXPECT_EQ(ParseSizeText(QStringLiteral("1920x1080x5")), TPoint(1920, 0));
  EXPECT_EQ(ParseSizeText(QStringLiteral("99999999999x5")), TPoint(0, 5));
  // An empty needle, the first argument, counts as no match instead of matching at every position.
  EXPECT_EQ(CountSubstring(QString(), QStringLiteral("abc")), 0);
  EXPECT_EQ(CountSubstring(QStringLiteral("ab"), QString()), 0);
  EXPECT_EQ(CountSubstring(QStringLiteral("a"), QStringLiteral("banana")), 3);
}

TEST(NumberTexts, FractionDigitsComeFromTheSinglePrecisionFraction) {
  EXPECT_EQ(FormatFloatFraction(1.25f, 1, QLatin1Char('.')), QStringLiteral("1.2"));  // 2.5 rounds to even
  // The fraction gives 5 hundredths, which must be padded to "05"; without the zero the text would
  // read 12,5.
  EXPECT_EQ(FormatFloatFraction(12.05f, 2, QLatin1Char(',')), QStringLiteral("12,05"));
  EXPECT_EQ(FormatFloatFraction(0.5f, 3, QLatin1Char('.')), QStringLiteral("0.500"));
  // A whole number loses its fraction at two digits but keeps ".0" at one, as the next case shows.
  EXPECT_EQ(FormatFloatRounded(2.0f, 2, QLatin1Char('.')), QStringLiteral("2"));
  EXPECT_EQ(FormatFloatRounded(2.0f, 1, QLatin1Char('.')), QStringLiteral("2.0"));
  // 0.125 is exact in binary and lies halfway, so it goes to the even digit, 0.12;
  // FormatFileSize(1152) in the table takes 1.125 up to 1.13.
  EXPECT_EQ(FormatFloatRounded(0.125f, 2, QLatin1Char('.')), QStringLiteral("0.12"));
}
