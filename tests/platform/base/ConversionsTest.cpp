/*
 * Checks how numbers, integers and dates become text and are read back, under several pairs of
 * separators and C library locales. The parameterised tests run once per mode: the fixture puts
 * the mode's separators in force for the whole process before the body, and the tables, written
 * with "." and ",", are translated to them as they are read. The plain tests stand outside the
 * modes. The last one uses no table of texts: it compares the digits written with an exact decimal
 * expansion worked out separately through std::to_chars.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Conversions.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

namespace {

// One run of the tables: the process-wide separators and, optionally, the C library's numeric
// locale (which the conversions must ignore).
struct TNumberMode {
  char16_t Decimal;
  char16_t Thousand;
  const char* CLocale;  // nullptr: leave it
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the mode in
// its messages; without it the struct would be shown as raw bytes.
void PrintTo(const TNumberMode& m, std::ostream* os) {
  *os << "decimal '" << char(m.Decimal) << "' thousand '" << char(m.Thousand) << "' C locale "
      << (m.CLocale ? m.CLocale : "unchanged");
}

class NumberTexts : public ::testing::TestWithParam<TNumberMode> {
protected:
  void SetUp() override {
    // Starts from the settings in force, so a mode differs from them in the two separators only.
    TFormatSettings s = FormatSettings();
    s.DecimalSeparator = QChar(GetParam().Decimal);
    s.ThousandSeparator = QChar(GetParam().Thousand);
    FSettings = std::make_unique<TScopedFormatSettings>(s);
    if (GetParam().CLocale) {
      FLocale = std::make_unique<TScopedNumericLocale>(GetParam().CLocale);
      // A fatal failure in SetUp keeps the test body from running, so a missing locale is reported
      // here and not as a row of misleading mismatches.
      ASSERT_TRUE(FLocale->Ok()) << "locale " << GetParam().CLocale << " missing (scripts/setup makes it)";
    }
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp. FLocale is null in the modes that leave the locale
    // alone, and resetting it then does nothing.
    FLocale.reset();
    FSettings.reset();
  }

  // A text written with "." as decimal and "," as thousands separator, in this run's separators.
  QString Local(const char* text) const {
    QString s = QString::fromUtf8(text);
    // One pass, so that each character is replaced at most once. With the two separators swapped,
    // "1,234.5" becomes "1.234,5"; two replacements over the whole text, one after the other,
    // would turn both into the same character.
    for (QChar& c : s) {
      if (c == QLatin1Char('.'))
        c = QChar(GetParam().Decimal);
      else if (c == QLatin1Char(','))
        c = QChar(GetParam().Thousand);
    }
    return s;
  }

  std::unique_ptr<TScopedFormatSettings> FSettings;
  std::unique_ptr<TScopedNumericLocale> FLocale;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST_P(NumberTexts, FloatToStrUsesFifteenDigitsAndSwitchesToScientific) {
  // The form is chosen after rounding to 15 digits: 999999999999999.9 rounds up to a sixteen-digit
  // integer and so is written "1E15", while 123456789012345 still fits and stays plain. On the
  // small side 0.00001 is plain and 0.0000099 is scientific. The sum 0.1 + 0.2 lies slightly above
  // 0.3, a difference beyond the fifteenth digit.
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0.5, "0.5"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {1.5E-6, "1.5E-6"},
      {0.00001, "0.00001"},
      {0.0000099, "9.9E-6"},
      {123456789012345.0, "123456789012345"},
      {1E15, "1E15"},
      {999999999999999.9, "1E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      {-2.5, "-2.5"},
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {-1E-300, "-1E-300"},
      {0.000099999999999999999, "0.0001"},
      {std::nan(""), "NAN"},
      {kInf, "INF"},
      {-kInf, "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), Local(c.Text)) << c.Text;
}

TEST_P(NumberTexts, FixedFormatsRoundTheExactValueHalfAwayFromZero) {
  // Precision limits the significant digits and Digits sets the decimals shown. For 1.23456789
  // with 4 and 6, the value is first cut to 1.235 and then padded to "1.235000". With 8 digits
  // 123456789 cannot show its integer part, so the scientific form takes over.
  const struct {
    double Value;
    int Precision;
    int Digits;
    const char* Text;
  } cases[] = {
      {1.125, 15, 2, "1.13"},  // exactly half: away from zero
      {2.675, 15, 2, "2.67"},  // really 2.67499999...
      {-1.125, 15, 2, "-1.13"},
      {25, 8, 2, "25.00"},
      {0.5, 15, 0, "1"},
      {2.5, 15, 0, "3"},
      {-0.001, 15, 2, "0.00"},  // no minus sign on a zero
      {99.999, 15, 2, "100.00"},
      {9.995, 15, 2, "9.99"},
      {1.23456789, 4, 6, "1.235000"},    // at most Precision significant digits
      {123456789, 8, 2, "1.2345679E8"},  // integer part beyond Precision
      {std::nan(""), 15, 2, "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrF(c.Value, ffFixed, c.Precision, c.Digits), Local(c.Text)) << c.Text;
  EXPECT_EQ(FloatToStrF(1.0 / 3, ffGeneral, 4, 0), Local("0.3333"));
}

TEST_P(NumberTexts, FormatFloatPictures) {
  // A "0" forces a digit and a "#" shows one only if it is needed: 2 gives "2.0" with "0.0#" but
  // "2" with "0.##", and zero with a lone "#" gives an empty text. In the last row the eighteenth
  // decimal of the exact value would round to 6; the zeros show that fewer digits are kept than
  // the picture asks for.
  const struct {
    const char* Pattern;
    double Value;
    const char* Text;
  } cases[] = {
      {"0.00", 1.125, "1.13"},
      {"0.00", 2.675, "2.67"},
      {"0.00", -1.125, "-1.13"},
      {"0.00", -0.001, "0.00"},
      {"0.00", 0, "0.00"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", 999, "999"},
      {"0.##", 1.5, "1.5"},
      {"0.##", 2, "2"},
      {"0.0#", 2, "2.0"},
      {"00", 5, "05"},
      {"0", 1234, "1234"},
      {"#", 0, ""},
      {".00", 0.5, ".50"},
      {"0.000000000000000000", 0.1, "0.100000000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.Pattern), c.Value), Local(c.Text)) << c.Pattern << " " << c.Text;
  // Quoted and other literal text is copied, not read as placeholders or separators.
  EXPECT_EQ(FormatFloat(QStringLiteral("0.0 'сек., 0#'"), 1.25), Local("1.3") + QStringLiteral(" сек., 0#"));
  // The minus sign goes before the leading literal, not next to the digit.
  EXPECT_EQ(FormatFloat(QStringLiteral("x0x"), -7), QStringLiteral("-x7x"));
  EXPECT_EQ(FormatFloat(QString(), 0.25), Local("0.25"));
}

TEST_P(NumberTexts, StrToFloatReadsTheProcessSeparatorOnly) {
  // Blanks on both sides are allowed, and so is a missing digit on one side of the separator. A
  // number too small for a double reads as 0, whereas one too large ("1e400") is among the refused
  // texts below.
  const struct {
    const char* Text;
    double Value;
  } good[] = {
      {"0.5", 0.5}, {"1e3", 1000}, {"+2", 2},     {" 1.5 ", 1.5}, {"-2.5E-1", -0.25},
      {".5", 0.5},  {"5.", 5},     {"1E-400", 0}, {"0.1", 0.1},   {"123456789012345", 123456789012345.0},
  };
  for (const auto& c : good) {
    double v = -1;
    EXPECT_TRUE(TryStrToFloat(Local(c.Text), v)) << c.Text;
    EXPECT_EQ(v, c.Value) << c.Text;
    EXPECT_EQ(StrToFloat(Local(c.Text)), c.Value) << c.Text;
  }
  // Thousands separators are refused on reading, though FormatFloat writes them. So are the words
  // FloatToStr writes for NaN and the infinities, which means those values do not survive a round
  // trip.
  const char* bad[] = {"",    "1,000.5", "inf", "nan", "0x10", "1.5x", "1e400", ".",   "e5", "1e",
                       "--1", "1.2.3",   "INF", "NAN", "-INF", "1 5",  "$10",   "1e+", "+",  " "};
  for (const char* text : bad) {
    // The 7 is a marker: a refused text must leave the caller's variable as it was.
    double v = 7;
    EXPECT_FALSE(TryStrToFloat(Local(text), v)) << text;
    EXPECT_EQ(v, 7) << text;
    EXPECT_EQ(StrToFloatDef(Local(text), 3.5), 3.5) << text;
    EXPECT_THROW(StrToFloat(Local(text)), EConvertError) << text;
  }
  // The other separator is not a decimal separator.
  const QString other = GetParam().Decimal == u'.' ? QStringLiteral("0,5") : QStringLiteral("0.5");
  EXPECT_EQ(StrToFloatDef(other, -1), -1);
  // What FloatToStr writes reads back, to its 15 digits.
  for (double v : {1.0 / 3, -2.5e-7, 6.02214076e23, 0.1})
    EXPECT_NEAR(StrToFloat(FloatToStr(v)), v, std::fabs(v) * 1e-14);
}

TEST_P(NumberTexts, IntegerTextsTakeDecimalOrHexadecimalAndNothingElse) {
  // A sign goes before the hexadecimal prefix, and a leading blank is allowed. Sixteen hexadecimal
  // digits are taken as a 64-bit pattern, so all ones give -1 and not an overflow.
  const struct {
    const char* Text;
    int64_t Value;
  } good[] = {
      {"12", 12},
      {"-7", -7},
      {"+5", 5},
      {"$1F", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"-$1F", -31},
      {" 12", 12},
      {"0", 0},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"$FFFFFFFFFFFFFFFF", -1},
  };
  for (const auto& c : good) {
    int64_t v = 0;
    EXPECT_TRUE(TryStrToInt64(QString::fromUtf8(c.Text), v)) << c.Text;
    EXPECT_EQ(v, c.Value) << c.Text;
    EXPECT_EQ(StrToInt64Def(QString::fromUtf8(c.Text), -99), c.Value) << c.Text;
  }
  // Unlike the float reader, this one refuses a trailing blank. The two long decimals are one past
  // either end of the range, the long hexadecimal needs a 65th bit, and the last text has digits
  // that Unicode counts as decimal but that are not ASCII.
  const char* bad[] = {"12abc",
                       "",
                       "$",
                       "1.5",
                       "9223372036854775808",
                       "-9223372036854775809",
                       "0x",
                       "-",
                       "12 ",
                       "$10000000000000000",
                       "1 2",
                       "0x-1",
                       "$G",
                       "١٢"};
  for (const char* text : bad) {
    EXPECT_EQ(StrToInt64Def(QString::fromUtf8(text), -99), -99) << text;
    EXPECT_THROW(StrToInt64(QString::fromUtf8(text)), EConvertError) << text;
  }
  // The 32-bit readers: decimal within range, hexadecimal as a 32-bit pattern.
  EXPECT_EQ(StrToIntDef(QStringLiteral("2147483647"), 0), 2147483647);
  EXPECT_EQ(StrToIntDef(QStringLiteral("2147483648"), -1), -1);
  EXPECT_EQ(StrToIntDef(QStringLiteral("-2147483648"), 0), std::numeric_limits<int32_t>::min());
  // Eight F digits fill 32 bits and read as -1; the next text needs a 33rd bit, so the default
  // comes back.
  EXPECT_EQ(StrToIntDef(QStringLiteral("$FFFFFFFF"), 0), -1);
  EXPECT_EQ(StrToIntDef(QStringLiteral("$100000000"), 5), 5);
  EXPECT_THROW(StrToInt(QStringLiteral("x")), EConvertError);
}

// The third mode is the telling one for the locale: ru_RU writes a decimal comma while the process
// separator is a point, so a conversion that leaned on the C library would give "0,5" for "0.5".
INSTANTIATE_TEST_SUITE_P(Separators, NumberTexts,
                         ::testing::Values(TNumberMode{u'.', u',', nullptr}, TNumberMode{u',', u'.', nullptr},
                                           TNumberMode{u'.', u',', "ru_RU.UTF-8"},
                                           TNumberMode{u',', u' ', "ru_RU.UTF-8"}));

// A plain TEST can use this name beside the fixture because the parameterised suite is registered
// as "Separators/NumberTexts".
TEST(NumberTexts, ConversionErrorsCarryTheirClassName) {
  try {
    StrToFloat(QStringLiteral("abc"));
    FAIL();
  } catch (const Exception& e) {
    // Caught as the base class, so the name has to come from the object thrown and not from the
    // handler's type.
    EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
    EXPECT_TRUE(e.Message().contains(QStringLiteral("'abc'")));
  }
}

TEST(NumberTexts, WorkerThreadsFormatWhileTheSeparatorChanges) {
  TScopedFormatSettings settings(FormatSettings());
  std::atomic<bool> bad{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&bad] {
      for (int i = 0; i < 2000; ++i) {
        const QString s = FloatToStr(0.5);
        // Both separators are right, since a worker may format before or after any given change.
        // Any other text means it saw a half-made one.
        if (s != QStringLiteral("0.5") && s != QStringLiteral("0,5")) bad = true;
        if (FormatSettings().LongTimeFormat.isEmpty()) bad = true;
      }
    });
  // The separator alternates each round, and every hundredth round the whole settings are replaced
  // by a copy of themselves, so the workers meet both kinds of write.
  for (int i = 0; i < 2000; ++i) {
    SetDecimalSeparator(i % 2 ? QLatin1Char(',') : QLatin1Char('.'));
    if (i % 100 == 0) SetFormatSettings(FormatSettings());
  }
  for (auto& w : workers) w.join();
  EXPECT_FALSE(bad);
}

TEST(NumberTexts, DateAndTimeFollowThePatterns) {
  TFormatSettings s = FormatSettings();
  // Single letters are not padded and double ones are: the 5th of March gives "5.3", nine o'clock
  // gives "09".
  s.ShortDateFormat = QStringLiteral("d.M.yyyy");
  s.LongTimeFormat = QStringLiteral("HH:mm:ss");
  TScopedFormatSettings settings(s);
  const TDateTime t = EncodeDateTime(QDate(2024, 3, 5), QTime(9, 7, 0));
  EXPECT_EQ(DateToStr(t), QStringLiteral("5.3.2024"));
  EXPECT_EQ(TimeToStr(t), QStringLiteral("09:07:00"));
  // NaN stands for no date and gives an empty text.
  EXPECT_EQ(DateToStr(std::nan("")), QString());
}

namespace {

// The significant digits of a number text ("-1.25E-7" gives "125"), trailing zeros dropped.
std::string TextDigits(const QString& Text) {
  std::string d;
  for (const QChar c : Text) {
    // The digits of the exponent are not part of the number's own; signs and separators fall out
    // below, whichever separator is in force.
    if (c == QLatin1Char('E')) break;
    if (c.isDigit()) d += char(c.unicode());
  }
  // For a text of zeros alone the search finds nothing, min cuts its result to the length, and the
  // text becomes empty.
  d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
  while (!d.empty() && d.back() == '0') d.pop_back();
  return d;
}

// The first Keep significant digits of v's exact decimal expansion, rounded half away from zero.
std::string ExactRounded(double v, int Keep) {
  char buf[800];
  // With 766 decimals there are 767 significant digits, the most a double's exact expansion can
  // have, so nothing is rounded here. A shorter expansion could round once now and again below.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 766);
  std::string d(1, buf[0]);
  d.append(buf + 2, static_cast<size_t>(std::find(buf, r.ptr, 'e') - (buf + 2)));
  // Because the expansion is exact, the first dropped digit alone decides: 5 or more means at
  // least half. The index needs Keep to be below 767.
  const bool up = d[size_t(Keep)] >= '5';
  d.resize(size_t(Keep));
  if (up) {
    int i = Keep - 1;
    while (i >= 0 && d[size_t(i)] == '9') d[size_t(i--)] = '0';
    // A carry that runs off the front needs a new leading digit: "9996" kept to 3 digits becomes
    // "000", then "1000", and "1" once the zeros are dropped. The power of ten is lost, so the
    // comparison covers digits and not magnitude.
    if (i >= 0)
      ++d[size_t(i)];
    else
      d.insert(d.begin(), '1');
  }
  while (!d.empty() && d.back() == '0') d.pop_back();
  return d;
}

}  // namespace

// Numbers are written with the digits of their exact value, rounded half away from zero: at 15
// digits (FloatToStr) and at 18, the most a format keeps. Over every exponent, with values whose
// expansion is short (integers, halves), long, or rounds across a run of nines.
TEST(FloatTexts, DigitsAreThoseOfTheExactValueRoundedHalfAwayFromZero) {
  std::vector<double> Values = {0.1, 0.3, 2.0 / 3, 1e23, 5e-324, 1.7976931348623157e308, 1000000000000005.0,
                                123456789012345.5, 0.29999999999999999, 9.9999999999999995e-5, 0.5, 0.125,
                                4503599627370497.0, 1.0000000000000002, 999999999999999.9};
  // A shift-and-xor generator with a fixed start gives the same values on every run, so a failure
  // can be repeated. The start must not be zero, or every later value would be zero too.
  uint64_t Bits = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    Bits ^= Bits << 13;
    Bits ^= Bits >> 7;
    Bits ^= Bits << 17;
    double v = 0;
    // The random bits are taken as a double's own pattern, which spreads the values over the
    // exponents instead of crowding them near one size.
    std::memcpy(&v, &Bits, sizeof v);
    if (!std::isfinite(v) || v == 0) continue;
    Values.push_back(v);
    // Short expansions: a few binary digits at the same scale, and integers.
    int Exponent = 0;
    Values.push_back(std::ldexp(std::round(std::ldexp(std::frexp(v, &Exponent), 12)), Exponent - 12));
    // The 44 bits left fit a double's 53-bit significand, so the integer is exact.
    Values.push_back(double(Bits >> 20));
    // What documents hold most: floats widened, and decimals of a few digits.
    if (std::isfinite(float(v)) && float(v) != 0) Values.push_back(double(float(v)));
    // The 24 bits left, less 2^23, give thousandths from -8388.608 to 8388.607.
    Values.push_back(double(int64_t(Bits >> 40) - (int64_t(1) << 23)) / 1000);
  }
  for (const double v : Values) {
    // A failure prints the value in hexadecimal, which identifies the double exactly where a
    // decimal might not.
    ASSERT_EQ(TextDigits(FloatToStr(v)), ExactRounded(v, 15)) << std::hexfloat << v;
    ASSERT_EQ(TextDigits(FloatToStrF(v, ffGeneral, 18, 0)), ExactRounded(v, 18)) << std::hexfloat << v;
  }
}
