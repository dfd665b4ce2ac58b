/*
 * Checks the INI reader and writer as a pair: text becomes an ordered list of sections and keys,
 * and that list becomes text again. Most expectations go through Describe, which flattens the
 * parsed list to one line so that order, names and values are compared together. Small tables fix
 * the parsing rules, larger generated texts check that the same rules hold with many names, and
 * the last test covers files on disk, including reads and writes that fail.
 */
#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"
#include "platform/base/IniFile.h"
#include "support/TestSupport.h"

namespace {

// "section: key=value; key=value | section: ..." for compact expectations.
QString Describe(const TIniSections& sections) {
  // A section without keys still contributes its name and a colon, so "Empty: " in an expectation
  // means the section was kept.
  QStringList parts;
  for (const TIniSection& section : sections) {
    QStringList keys;
    for (const TIniKey& key : section.Keys) keys << key.Name + QLatin1Char('=') + key.Value;
    parts << section.Name + QStringLiteral(": ") + keys.join(QStringLiteral("; "));
  }
  return parts.join(QStringLiteral(" | "));
}

}  // namespace

TEST(IniFile, ReadingRules) {
  struct TCase {
    const char* Name;
    QByteArray Text;
    const char* Expected;
  };
  // Only one outer pair of quotes is removed: ""two"" becomes "two", while "open has no closing
  // quote and stays as it is. A line splits at its first equals sign, so k=v=w gives the key k
  // with the value v=w, and a line with nothing before the sign is dropped.
  const TCase cases[] = {
      {"file order, not alphabetical", "[Z]\nb=2\na=1\n[A]\nz=3\n", "Z: b=2; a=1 | A: z=3"},
      {"trimmed keys and values, one pair of quotes removed",
       "[ S ]\n  key  =  some value  \nq=\" padded \"\ns='x'\nqq=\"\"two\"\"\nhalf=\"open\n",
       "S: key=some value; q= padded ; s=x; qq=\"two\"; half=\"open"},
      {"comments, lines without = and keys before any section are skipped",
       "orphan=1\n; note=1\n[S]\njust text\n;k=2\n=empty key\nk=v=w\n", "S: k=v=w"},
      {"a repeated section continues the first, a repeated key keeps its first value",
       "[S]\na=1\n[T]\nb=2\n[s]\nA=9\nc=3\n", "S: a=1; c=3 | T: b=2"},
      {"byte-order mark and CR LF read like a plain file", "\xEF\xBB\xBF[S]\r\na=1\r\nb= 2 \r\n", "S: a=1; b=2"},
      {"a section without keys is kept when reading", "[Empty]\n[S]\na=1\n", "Empty:  | S: a=1"},
      {"a header without its bracket", "[Open\nk=v\n", "Open: k=v"},
      {"UTF-8 texts", "[Раздел]\nКлюч=Значение\n", "Раздел: Ключ=Значение"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Describe(ParseIniText(c.Text)), QString::fromUtf8(c.Expected));
  }
}

TEST(IniFile, GarbageLoadsWhatItCan) {
  // The line of invalid bytes has no equals sign and is skipped, as is the 1 MiB run of x. The
  // malformed value of b does not cost the key, so a, b, long and c remain, which makes four.
  QByteArray text("[S]\na=1\n\xFF\xFE\x80 broken\nb=\xC3\x28\n");
  text += QByteArray(1 << 20, 'x') + "\nlong=" + QByteArray(100000, 'y') + "\nc=3\n";
  const TIniSections sections = ParseIniText(text);
  ASSERT_EQ(sections.size(), 1u);
  ASSERT_EQ(sections[0].Keys.size(), 4u);
  EXPECT_EQ(sections[0].Keys[0].Value, QStringLiteral("1"));
  // Only the name is checked here; how the invalid bytes of the value are decoded is left open.
  EXPECT_EQ(sections[0].Keys[1].Name, QStringLiteral("b"));
  EXPECT_EQ(sections[0].Keys[2].Value.size(), 100000);
  EXPECT_EQ(sections[0].Keys[3].Value, QStringLiteral("3"));
}

// Files with many keys and sections: every name is found again by its case-folded form, so a
// repeated key keeps its first value and a repeated section continues the first, at any size.
TEST(IniFile, ManyKeysAndSectionsKeepTheRules) {
  struct TCase {
    const char* Name;
    int Sections;       // sections written
    int Keys;           // distinct keys of each section
    bool Repeats;       // every key and section is written a second time, in upper case
  };
  const TCase cases[] = {
      {"40,000 keys in one section", 1, 40000, false},
      {"20,000 empty sections", 20000, 0, false},
      {"10,000 keys, each repeated in another case", 1, 10000, true},
      {"2,000 sections of 10 keys, each section repeated", 2000, 10, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray text;
    // The second pass writes the same names in upper case with values raised by 1000000, so key5
    // is first 5 and then 1000005. A repeat that replaced the first value would therefore be
    // noticed.
    for (int pass = 0; pass < (c.Repeats ? 2 : 1); ++pass) {
      for (int s = 0; s < c.Sections; ++s) {
        text += (pass ? "[SECTION" : "[section") + QByteArray::number(s) + "]\n";
        for (int k = 0; k < c.Keys; ++k)
          text += (pass ? "KEY" : "key") + QByteArray::number(k) + "=" + QByteArray::number(pass * 1000000 + k) + "\n";
      }
    }
    const TIniSections sections = ParseIniText(text);
    ASSERT_EQ(sections.size(), size_t(c.Sections));
    // About seven sections and thirteen keys are sampled instead of all of them. The max keeps the
    // step at 1 or more: with a single section 1 / 7 is 0 and the loop would never end.
    for (int s = 0; s < c.Sections; s += std::max(1, c.Sections / 7)) {
      EXPECT_EQ(sections[s].Name, QStringLiteral("section%1").arg(s));
      ASSERT_EQ(sections[s].Keys.size(), size_t(c.Keys));
      for (int k = 0; k < c.Keys; k += std::max(1, c.Keys / 13)) {
        EXPECT_EQ(sections[s].Keys[k].Name, QStringLiteral("key%1").arg(k));
        EXPECT_EQ(sections[s].Keys[k].Value, QString::number(k)) << "the first value wins";
      }
    }
  }
  // Letter case is folded beyond ASCII.
  EXPECT_EQ(Describe(ParseIniText("[Раздел]\nКлюч=1\n[РАЗДЕЛ]\nКЛЮЧ=2\nstraße=3\nSTRASSE=4\n")),
            QStringLiteral("Раздел: Ключ=1; straße=3; STRASSE=4"));
}

TEST(IniFile, WritingRoundTripsAndLeavesOutEmptySections) {
  const TIniSections sections = {
      {QStringLiteral("B"), {{QStringLiteral("z"), QStringLiteral("1")}, {QStringLiteral("a"), QStringLiteral(" x ")}}},
      {QStringLiteral("Empty"), {}},
      {QStringLiteral("A"), {{QStringLiteral("q"), QStringLiteral("\"quoted\"")}, {QStringLiteral("e"), QString()}}},
  };
  const QByteArray text = FormatIniText(sections);
  // Values with outer spaces or quotes are written inside an extra pair, because the reader trims
  // and then strips one pair. " x " would otherwise come back as x, and "quoted" would lose its
  // own quotes.
  EXPECT_EQ(text, QByteArray("[B]\nz=1\na=\" x \"\n\n[A]\nq=\"\"quoted\"\"\ne=\n"));
  EXPECT_EQ(Describe(ParseIniText(text)), QStringLiteral("B: z=1; a= x  | A: q=\"quoted\"; e="));

  const QString dir = MakeTestDir(QStringLiteral("ini"));
  WriteIniFile(dir + QStringLiteral("a.ini"), sections);
  TIniSections read;
  ASSERT_TRUE(ReadIniFile(dir + QStringLiteral("a.ini"), read));
  EXPECT_EQ(Describe(read), Describe(ParseIniText(text)));
  EXPECT_FALSE(ReadIniFile(dir + QStringLiteral("none.ini"), read));
  // The list still held the sections of the successful read, so a failed read must clear it.
  EXPECT_TRUE(read.empty());
  EXPECT_FALSE(ReadIniFile(dir, read));
  // The writer does not create a missing parent folder; it raises.
  EXPECT_THROW(WriteIniFile(dir + QStringLiteral("missing/a.ini"), sections), Exception);
}
