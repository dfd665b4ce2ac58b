/*
 * Pins how typed values are stored as element text in an XML document and what the readers make of
 * text they did not write. A test either plants raw text through OneValue and reads it, or calls a
 * typed writer, checks the stored text and reads it back. Text that is missing or unreadable gives
 * the caller's default. A null parent makes the value readers look under the root, whereas
 * WriteString refuses it and AddElementXML and WriteStream start a new document. Number formats
 * follow the process's format settings, so tests that depend on them fix the separator for their
 * scope.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>

#include "foundation/MemoryDataFileClass.h"
#include "platform/base/Conversions.h"
#include "support/ServiceSupport.h"

namespace {
// Starts from the current settings and changes both separators together, so that they never
// coincide: '.' gets ',' for thousands, ',' gets '.'.
TFormatSettings WithSeparator(char separator) {
  TFormatSettings s = FormatSettings();
  s.DecimalSeparator = QLatin1Char(separator);
  s.ThousandSeparator = QLatin1Char(separator == '.' ? ',' : '.');
  return s;
}

// A document whose root "R" holds one child "V" with the given text.
struct OneValue {
  // AddElementXML without a parent makes "R" the root, which is where a read with a null parent
  // then finds "V".
  explicit OneValue(const QString& text) {
    data.AddElementXML(QStringLiteral("R"))->AddElement(QStringLiteral("V"))->SetText(text);
  }
  TDataXML data;
};

TEST(TypedXML, BooleansReadAnyNumberAndTrueFalse) {
  // Fixes the decimal separator, so that the "0,5" row shows a comma being read while the process
  // uses a dot.
  TScopedFormatSettings dot(WithSeparator('.'));
  // Each text is read with both defaults. Equal columns mean the text was understood; false and
  // true side by side mean the default came back, as for "yes", "1x" and the empty text. A number
  // is true unless it is zero, so 0.5 and 2 are true and 0.0 is false.
  const std::tuple<const char*, bool, bool> cases[] = {
      // text, read with default false, read with default true
      {"-1", true, true},    {"1", true, true},       {"2", true, true},       {"0.5", true, true},
      {"0,5", true, true},   {"TRUE", true, true},    {"true", true, true},    {"0", false, false},
      {"0.0", false, false}, {"false", false, false}, {"FaLsE", false, false}, {"yes", false, true},
      {"", false, true},     {"1x", false, true},
  };
  for (const auto& [text, withFalse, withTrue] : cases) {
    OneValue v(QString::fromUtf8(text));
    EXPECT_EQ(v.data.ReadBoolean(nullptr, QStringLiteral("V"), false), withFalse) << text;
    // The lower-case "v" must find "V": this reader ignores the case of names.
    EXPECT_EQ(v.data.ReadBoolean(nullptr, QStringLiteral("v"), true), withTrue) << text;
  }
  TDataXML d;
  TElementDocXML* r = d.AddElementXML(QStringLiteral("R"));
  d.WriteBoolean(r, QStringLiteral("T"), true);
  d.WriteBoolean(r, QStringLiteral("F"), false);
  // True is stored as -1, not 1 or "true". A program that reads these documents must accept any
  // non-zero number.
  EXPECT_EQ(r->Elements()[0]->Text(), QStringLiteral("-1"));
  EXPECT_EQ(r->Elements()[1]->Text(), QStringLiteral("0"));
  EXPECT_TRUE(d.ReadBoolean(r, QStringLiteral("T"), false));
  EXPECT_FALSE(d.ReadBoolean(r, QStringLiteral("F"), true));
  EXPECT_TRUE(d.ReadBoolean(r, QStringLiteral("missing"), true));
}

TEST(TypedXML, IntegersAndWords) {
  // ReadWord keeps the low 32 bits of the 64-bit value: -5 becomes 2^32 - 5 = 0xFFFFFFFB, and
  // 4294967297 = 2^32 + 1 becomes 1. One past INT64_MAX does not wrap but gives the default, as
  // does a number with letters after it. Both "$" and "0x" introduce hexadecimal.
  const std::tuple<const char*, int64_t, uint32_t> cases[] = {
      // text, ReadInteger with default 7, ReadWord with default 7
      {"42", 42, 42},
      {"-5", -5, 0xFFFFFFFBu},
      {"$1F", 31, 31},
      {"0x1F", 31, 31},
      {"12abc", 7, 7},
      {"", 7, 7},
      {"4294967297", 4294967297LL, 1},
      {"9223372036854775807", INT64_MAX, 0xFFFFFFFFu},
      {"9223372036854775808", 7, 7},
  };
  for (const auto& [text, integer, word] : cases) {
    OneValue v(QString::fromUtf8(text));
    EXPECT_EQ(v.data.ReadInteger(nullptr, QStringLiteral("V"), 7), integer) << text;
    EXPECT_EQ(v.data.ReadWord(nullptr, QStringLiteral("V"), 7), word) << text;
  }
  TDataXML d;
  TElementDocXML* r = d.AddElementXML(QStringLiteral("R"));
  // The lowest value has no positive counterpart in 64 bits, so a conversion that negates first
  // would fail here.
  d.WriteInteger(r, QStringLiteral("I"), INT64_MIN);
  EXPECT_EQ(r->Elements()[0]->Text(), QStringLiteral("-9223372036854775808"));
  EXPECT_EQ(d.ReadInteger(r, QStringLiteral("I"), 0), INT64_MIN);
}

TEST(TypedXML, DoublesUseTheProcessSeparatorAndReadBoth) {
  for (char separator : {'.', ','}) {
    // Declared inside the loop, so the settings of one round end before the next round sets its
    // own.
    TScopedFormatSettings scoped(WithSeparator(separator));
    TDataXML d;
    TElementDocXML* r = d.AddElementXML(QStringLiteral("R"));
    d.WriteDouble(r, QStringLiteral("Half"), 0.5);
    d.WriteDouble(r, QStringLiteral("Tiny"), 1.5e-6);
    EXPECT_EQ(r->Elements()[0]->Text(), separator == '.' ? QStringLiteral("0.5") : QStringLiteral("0,5"));
    // Small values are written with an exponent, and the separator applies to the mantissa.
    EXPECT_EQ(r->Elements()[1]->Text(), separator == '.' ? QStringLiteral("1.5E-6") : QStringLiteral("1,5E-6"));
    // Reading takes either separator whatever the process uses, so a document written under one
    // setting opens under the other.
    for (const char* text : {"0.5", "0,5"}) {
      r->Elements()[0]->SetText(QString::fromUtf8(text));
      EXPECT_EQ(d.ReadDouble(r, QStringLiteral("half"), 9), 0.5) << separator << text;
    }
    EXPECT_EQ(d.ReadDouble(r, QStringLiteral("Tiny"), 9), 1.5e-6);
    // A missing value gives the default after its trip through 15 significant digits.
    const double third = d.ReadDouble(r, QStringLiteral("missing"), 1.0 / 3.0);
    EXPECT_NE(third, 1.0 / 3.0);
    EXPECT_EQ(third, 0.333333333333333);
    // Both separators in one number are refused, in either round: thousands grouping is not read,
    // and the default 2 comes back.
    r->Elements()[0]->SetText(QStringLiteral("1,000.5"));
    EXPECT_EQ(d.ReadDouble(r, QStringLiteral("Half"), 2), 2);
    r->Elements()[0]->SetText(QStringLiteral("abc"));
    EXPECT_EQ(d.ReadDouble(r, QStringLiteral("Half"), 2), 2);
  }
}

TEST(TypedXML, DateTimesWriteDateAndTimeAndReadTheDate) {
  TDataXML d;
  TElementDocXML* r = d.AddElementXML(QStringLiteral("R"));
  const TDateTime moment = EncodeDateTime(QDate(2024, 3, 5), QTime(9, 7, 0));
  d.WriteDateTime(r, QStringLiteral("When"), moment);
  // The 600 ms are cut off, not rounded. Rounding up would carry the moment into the year 2000.
  d.WriteDateTime(r, QStringLiteral("Late"), EncodeDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 600)));
  EXPECT_EQ(r->Elements()[0]->Text(), QStringLiteral("5.3.2024 9:7:0"));
  EXPECT_EQ(r->Elements()[1]->Text(), QStringLiteral("31.12.1999 23:59:59"));
  // The stored 9:7:0 is dropped on reading: the result is the day at midnight.
  EXPECT_EQ(d.ReadDateTime(r, QStringLiteral("when"), 0), DateToDateTime(QDate(2024, 3, 5)));

  const TDateTime def = DateToDateTime(QDate(2000, 1, 1));
  // An invalid QDate marks rows where the whole default must come back. "5.3" takes its year from
  // the default, and "5.x.2024" still gives a date, in January. A day that the month lacks is not
  // moved to a near one: 29.2 holds in 2024 but not in 2023. Years 0 and 10000 are refused.
  const std::pair<const char*, QDate> cases[] = {
      {"5.3.2024 9:7:0", QDate(2024, 3, 5)},
      {"5.3", QDate(2000, 3, 5)},
      {"5.3.", QDate(2000, 3, 5)},
      {"5.x.2024", QDate(2024, 1, 5)},
      {"7.8.2021.99", QDate(2021, 8, 7)},
      {"29.2.2024", QDate(2024, 2, 29)},
      {"31.2.2024", QDate()},
      {"29.2.2023", QDate()},
      {"0.3.2024", QDate()},
      {"5.3.0", QDate()},
      {"5.3.10000", QDate()},
      {"ab", QDate()},
      {"5.", QDate()},
      {"", QDate()},
  };
  for (const auto& [text, date] : cases) {
    OneValue v(QString::fromUtf8(text));
    const TDateTime expected = date.isValid() ? DateToDateTime(date) : def;
    EXPECT_EQ(v.data.ReadDateTime(nullptr, QStringLiteral("V"), def), expected) << text;
  }
}

TEST(TypedXML, StringsAreEscapedAndNamesMatchAsEachReaderSays) {
  TDataXML d;
  TElementDocXML* r = d.AddElementXML(QStringLiteral("R"));
  d.WriteString(r, QStringLiteral("Version"), QStringLiteral("a<b>&c"));
  // A second write under the same name leaves the first element as it was, and the reads below
  // return the first.
  d.WriteString(r, QStringLiteral("Version"), QStringLiteral("second"));
  // The writer escapes the angle brackets but leaves "&" alone.
  EXPECT_EQ(r->Elements()[0]->Text(), QStringLiteral("a&lt;b&gt;&c"));
  EXPECT_EQ(d.ReadString(r, QStringLiteral("VERSION"), QString()), QStringLiteral("a<b>&c"));
  EXPECT_EQ(d.ReadString(nullptr, QStringLiteral("version"), QString()), QStringLiteral("a<b>&c"));
  // The default passes through the same unescaping as stored text, so a caller's "&lt;" comes back
  // as "<".
  EXPECT_EQ(d.ReadString(r, QStringLiteral("none"), QStringLiteral("&lt;x&gt;")), QStringLiteral("<x>"));
  // GetElementXML needs the exact case, unlike ReadString and TagExists, which accept "VERSION"
  // here.
  EXPECT_EQ(d.GetElementXML(QStringLiteral("VERSION")), nullptr);
  EXPECT_EQ(d.GetElementXML(QStringLiteral("Version")), r->Elements()[0]);
  EXPECT_EQ(d.GetElementXML(QString()), nullptr);
  EXPECT_TRUE(d.TagExists(nullptr, QStringLiteral("VERSION")));
  EXPECT_FALSE(d.TagExists(r, QStringLiteral("Versions")));
  // The whole document survives its text form.
  TDataXML back;
  ASSERT_TRUE(back.SimploXML()->LoadFromString(d.SimploXML()->AsString(true)));
  EXPECT_EQ(back.ReadString(nullptr, QStringLiteral("Version"), QString()), QStringLiteral("a<b>&c"));
}

TEST(TypedXML, NoRootGivesDefaultsAndWritersNeedAParent) {
  TDataXML d;
  EXPECT_EQ(d.GetRoot(), nullptr);
  EXPECT_EQ(d.ReadString(nullptr, QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(d.ReadInteger(nullptr, QStringLiteral("a"), 3), 3);
  EXPECT_FALSE(d.TagExists(nullptr, QStringLiteral("a")));
  EXPECT_EQ(d.GetElementXML(QStringLiteral("a")), nullptr);
  EXPECT_THROW(d.WriteString(nullptr, QStringLiteral("a"), QStringLiteral("x")), Exception);
  // The refused write must not leave a root behind.
  EXPECT_EQ(d.GetRoot(), nullptr);
}

TEST(TypedXML, AddElementWithoutParentReplacesTheDocument) {
  TDataXML d;
  TElementDocXML* r = d.AddElementXML(QStringLiteral("Old"));
  d.WriteInteger(r, QStringLiteral("A"), 1);
  TElementDocXML* n = d.AddElementXML(QStringLiteral("New"));
  EXPECT_EQ(d.GetRoot(), n);
  EXPECT_EQ(d.SimploXML()->Doc()->Elements().size(), 1u);
  // Nothing of the old document is carried over: the value "A" went with its root.
  EXPECT_TRUE(n->Elements().empty());
  TElementDocXML* child = d.AddElementXML(QStringLiteral("Child"), n);
  EXPECT_EQ(n->Elements()[0], child);
}

TEST(TypedXML, HexStreams) {
  TDataXML d;
  TElementDocXML* r = d.AddElementXML(QStringLiteral("R"));
  QBuffer source;
  // The length is given because the data starts with a zero byte, at which a plain C string would
  // end.
  source.setData(QByteArray("\x00\xAB\xFF", 3));
  source.open(QIODevice::ReadOnly);
  // Writing must begin at the start of the source, not at its position: all three bytes are
  // expected although the position is 2. Afterwards the source stands at 0.
  source.seek(2);
  d.WriteStream(r, QStringLiteral("S"), &source);
  EXPECT_EQ(source.pos(), 0);
  TElementDocXML* s = d.GetElementXML(QStringLiteral("S"));
  ASSERT_NE(s, nullptr);
  // The element's own text is the byte count; the bytes are in a child as two upper-case digits
  // each.
  EXPECT_EQ(s->Text(), QStringLiteral("3"));
  EXPECT_EQ(d.ReadString(s, QStringLiteral("StreamData"), QString()), QStringLiteral("00ABFF"));

  QBuffer dst;
  dst.open(QIODevice::ReadWrite);
  // Longer than the three bytes to come, so a reader that wrote over the start without truncating
  // would leave a tail.
  dst.write("previous content");
  EXPECT_EQ(d.ReadStream(r, QStringLiteral("S"), &dst), 3);
  EXPECT_EQ(dst.data(), QByteArray("\x00\xAB\xFF", 3));
  EXPECT_EQ(dst.pos(), 0);
  EXPECT_EQ(d.ReadStream(r, QStringLiteral("s"), &dst), 0);  // exact name only
  EXPECT_EQ(d.ReadStream(r, QStringLiteral("S"), nullptr), 0);

  const std::pair<const char*, QByteArray> cases[] = {
      {"ABC", QByteArray("\xAB")},  // the odd digit is dropped
      {"abff", QByteArray("\xAB\xFF")},
      {"", QByteArray()},
  };
  for (const auto& [hex, bytes] : cases) {
    // The count in the element still says 3 while the digits change, and the result follows the
    // digits: "ABC" gives one byte.
    s->Elements()[0]->SetText(QString::fromUtf8(hex));
    EXPECT_EQ(d.ReadStream(r, QStringLiteral("S"), &dst), bytes.size()) << hex;
    EXPECT_EQ(dst.data(), bytes) << hex;
  }
  // A pair that is not hexadecimal raises and leaves the destination alone.
  dst.buffer() = "keep";
  // The first pair is valid and the second is not, so a reader that wrote pair by pair would
  // already have changed the destination when it raised.
  s->Elements()[0]->SetText(QStringLiteral("AB0G"));
  EXPECT_THROW(d.ReadStream(r, QStringLiteral("S"), &dst), EConvertError);
  EXPECT_EQ(dst.data(), QByteArray("keep"));
  // Without a parent the stream element replaces the document.
  d.WriteStream(nullptr, QStringLiteral("Only"), &source);
  EXPECT_EQ(d.GetRoot()->Name(), QStringLiteral("Only"));
  d.WriteStream(r, QStringLiteral("none"), nullptr);
}

TEST(TypedXML, ClearEmptiesTheStreamAndKeepsTheDocument) {
  TDataXML d;
  d.AddElementXML(QStringLiteral("R"));
  // Moves the position as well as the size, so that Clear has both to reset.
  d.Stream()->write("bytes");
  d.Clear();
  EXPECT_EQ(d.Stream()->size(), 0);
  EXPECT_EQ(d.Stream()->pos(), 0);
  // The stream and the element tree are separate: emptying one leaves the root in place.
  ASSERT_NE(d.GetRoot(), nullptr);
}
}  // namespace
