/*
 * Checks shared helpers for names, settings text, colours, duration labels, text layers and run
 * counters, mostly through tables of inputs and expected answers. The name order is tried pair by
 * pair in both directions, then through whole sorts, including one under an order that contradicts
 * itself. The counter tests are the only ones with shared state: their fixture points the registry
 * at a file in a test folder before the test and takes that name back afterwards. Its helpers open
 * the program key anew on each call, so they see what the counters really stored.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <random>

#include "Units/foundation/vx_Consts.h"
#include "Units/project/SP_Lib.h"
#include "platform/base/Registry.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "support/TestSupport.h"

namespace {

// Ascending is the exact answer expected, -1, 0 or 1, not just its sign.
struct TNaturalCase {
  const char* A;
  const char* B;
  int Ascending;
};

}  // namespace

TEST(NaturalCompareText, OrdersNamesByNumbersBlanksAndCase) {
  // In "x7a" against "x007b" both numbers are 7, so both names move on by one character; that
  // leaves "a" against "07b", and the letter comes after the digit.
  const TNaturalCase cases[] = {
      {"clip2", "clip10", -1},
      {"clip10", "clip2", 1},
      {"a_b", "a b", 0},
      {"Mask", "mask", 0},
      {"  name ", "NAME", 0},
      {"a", "b", -1},
      {"ab", "a", 1},
      // Equal values move on by the shorter run, at the same position in both names.
      {"x007", "x7", 1},
      {"x7a", "x007b", 1},
      // Runs beyond 64 bits count as the largest value, so they compare equal to each other and
      // after every smaller run.
      {"n99999999999999999999", "n99999999999999999998", 0},
      {"n9223372036854775806", "n99999999999999999999", -1},
      {"", "a", -1},
      {"a", "", 1},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    const QString a = QString::fromUtf8(c.A), b = QString::fromUtf8(c.B);
    EXPECT_EQ(NaturalCompareText(a, b, sdAscending), c.Ascending) << c.A << " / " << c.B;
    // Descending reverses every answer but the empty-name rule.
    const int descending = (a.isEmpty() != b.isEmpty()) ? c.Ascending : -c.Ascending;
    // "clip2" against "clip10" turns from -1 to 1, but an empty name against "a" stays -1, so
    // empty names come first in either direction.
    EXPECT_EQ(NaturalCompareText(a, b, sdDescending), descending) << c.A << " / " << c.B;
  }
}

TEST(NaturalCompareText, SortingKeepsEveryNameUnderAnInconsistentOrder) {
  // "a" = "a ", "a " = "a_", yet "a" < "a_": no strict weak order. The sort must stay within the list
  // and keep each name.
  std::mt19937 random(23);
  // Few characters and short lengths make clashes between blanks, underscores and digit runs
  // frequent, and repeated names too. The fixed seed gives the same list on every run.
  const QChar alphabet[] = {u'a', u' ', u'_', u'0', u'1'};
  QStringList names;
  for (int i = 0; i < 1000; ++i) {
    QString name;
    const int length = 1 + static_cast<int>(random() % 6);
    for (int j = 0; j < length; ++j) name += alphabet[random() % 5];
    names.append(name);
  }
  QStringList sorted = names;
  SortNatural(sorted);
  ASSERT_EQ(sorted.size(), names.size());
  QStringList a = names, b = sorted;
  // Both copies are put into Qt's plain string order, which is consistent, so a lost or doubled
  // name shows up as a difference. The natural order itself is not checked here.
  a.sort();
  b.sort();
  EXPECT_EQ(a, b);
  QStringList descending = names;
  SortNatural(descending, sdDescending);
  b = descending;
  b.sort();
  EXPECT_EQ(a, b);
}

TEST(NaturalCompareText, SortsNumberedNames) {
  QStringList names = {QStringLiteral("a10"), QStringLiteral("A2"), QStringLiteral("a1")};
  SortNatural(names);
  // Numbers count by value and case is ignored, so "A2" stands between "a1" and "a10"; plain text
  // order would put "a10" before "a2".
  EXPECT_EQ(names, (QStringList{QStringLiteral("a1"), QStringLiteral("A2"), QStringLiteral("a10")}));
  SortNatural(names, sdDescending);
  EXPECT_EQ(names, (QStringList{QStringLiteral("a10"), QStringLiteral("A2"), QStringLiteral("a1")}));
}

// ---- Text styles, layer documents, usage labels, run counters ----

TEST(SpLibShared, ReadIniDoubleAcceptsOneSeparatorOfEitherKind) {
  const TIniSections ini = ParseIniText(
      "[Main]\ncomma=1,5\npoint=1.5\ntwo=1,5,5\nmixed=1.5,5\nword=abc\nempty=\nnegative=-2,25\n");
  // The fallback 7 differs from every number in the text, so a 7 proves the value was rejected or
  // not found. Section and key ignore case, and a key is not looked up in another section.
  struct {
    const char* Section;
    const char* Ident;
    double Want;
  } const cases[] = {{"Main", "comma", 1.5},    {"main", "POINT", 1.5},    {"Main", "two", 7},
                     {"Main", "mixed", 7},      {"Main", "word", 7},       {"Main", "empty", 7},
                     {"Main", "missing", 7},    {"Shadow", "comma", 7},    {"Main", "negative", -2.25}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ReadIniDouble(ini, QString::fromLatin1(c.Section), QString::fromLatin1(c.Ident), 7), c.Want)
        << c.Section << " " << c.Ident;
}

TEST(SpLibShared, ColorArraysEqualComparesLengthAndEveryColour) {
  EXPECT_TRUE(ColorArraysEqual({}, {}));
  EXPECT_TRUE(ColorArraysEqual({0xFF102030u, 0}, {0xFF102030u, 0}));
  EXPECT_FALSE(ColorArraysEqual({0xFF102030u, 0}, {0xFF102030u, 1}));
  EXPECT_FALSE(ColorArraysEqual({0xFF102030u}, {0xFF102030u, 0xFF102030u}));
  // A zero colour is still an element, so an empty array differs from one that holds a single 0.
  EXPECT_FALSE(ColorArraysEqual({}, {0}));
}

TEST(SpLibShared, DurationRangeLabelBoundaries) {
  // Each upper bound belongs to its own label: 300 seconds is still "1-5", and 301 is already
  // "6-10". Anything under a minute, negative values included, gives "<1".
  struct {
    int64_t Seconds;
    const char* Want;
  } const cases[] = {{-5, "<1"},           {0, "<1"},           {59, "<1"},           {60, "1-5"},
                     {300, "1-5"},         {301, "6-10"},       {600, "6-10"},        {601, "11-20"},
                     {1200, "11-20"},      {1201, "20-60"},     {3600, "20-60"},      {3601, "Более часа"},
                     {7200, "Более часа"}, {7201, "Более двух часов"}, {INT64_MAX, "Более двух часов"}};
  for (const auto& c : cases) EXPECT_EQ(GetDurationRangeLabel(c.Seconds), QString::fromUtf8(c.Want)) << c.Seconds;
}

TEST(SpLibShared, CountTextLayersWithTextOverEveryPageIncludingDeletedLayers) {
  // The casts choose the overload; a bare nullptr would fit both pointer types and not compile. A
  // null document counts as 0.
  EXPECT_EQ(CountTextLayersWithText(static_cast<const TPlxProjectView*>(nullptr)), 0);
  EXPECT_EQ(CountTextLayersWithText(static_cast<const TPlxView*>(nullptr)), 0);
  TPlxProjectView box;
  box.View()->Empty();
  TPlxPage* first = box.GetActivePage();
  ASSERT_NE(first, nullptr);
  TPlxLayerText::Create(first)->Text()->SetText(QStringLiteral("Заголовок"));
  TPlxLayerText::Create(first)->Text()->SetText(QString());  // no text
  TPlxLayerBitmap::Create(first);
  EXPECT_EQ(CountTextLayersWithText(&box), 1);
  TPlxPage* second = TPlxPage::Create(box.View());
  TPlxLayerText* kept = TPlxLayerText::Create(second);
  kept->Text()->SetText(QStringLiteral("x"));
  kept->SetDelete(true);  // deleted, kept for undo: still counted
  EXPECT_EQ(CountTextLayersWithText(&box), 2);
  // A headless document counts the same way.
  EXPECT_EQ(CountTextLayersWithText(static_cast<const TPlxView*>(box.View())), 2);
}

class SpLibRuns : public testing::Test {
protected:
  void SetUp() override { TRegistry::SetFileName(MakeTestDir(QStringLiteral("splibruns")) + QStringLiteral("reg.conf")); }
  void TearDown() override { TRegistry::SetFileName(QString()); }
  // ASSERT_TRUE may stand here because the function returns void; when it fails it leaves only
  // this helper, not the calling test. Stored returns a value and so has to use EXPECT_TRUE.
  static void Store(const QString& Name, const QString& Value) {
    TRegistry reg;
    ASSERT_TRUE(OpenProgramRegKey(&reg));
    reg.WriteString(Name, Value);
  }
  static QString Stored(const QString& Name) {
    TRegistry reg;
    EXPECT_TRUE(OpenProgramRegKey(&reg));
    // The default "-" lets a test tell a value that was never written from a stored number.
    return reg.ReadString(Name, QStringLiteral("-"));
  }
};

TEST_F(SpLibRuns, CountStartsPerVersion) {
  // Version 21.1 counts in Runs2110 and RunsTools2110; the first start writes 1 to both.
  EXPECT_EQ(GetRunsToolsCounter(false), 0);
  // Asking with false only reads: it answers 0 and leaves the value unwritten.
  EXPECT_EQ(Stored(QStringLiteral("RunsTools2110")), QStringLiteral("-"));
  EXPECT_EQ(IncRunsCounter(), 1);
  EXPECT_EQ(GetRunsToolsCounter(true), 1);
  EXPECT_EQ(Stored(QStringLiteral("Runs2110")), QStringLiteral("1"));
  EXPECT_EQ(Stored(QStringLiteral("RunsTools2110")), QStringLiteral("1"));
  EXPECT_EQ(IncRunsCounter(), 2);
  // The second start raised its own count to 2 and left the tools count at 1.
  EXPECT_EQ(GetRunsToolsCounter(false), 1);
  // A stored value of 0 or less counts as 0, so the next start writes 1.
  for (const char* low : {"0", "-7"}) {
    Store(QStringLiteral("Runs2110"), QString::fromLatin1(low));
    EXPECT_EQ(IncRunsCounter(), 1) << low;
  }
  Store(QStringLiteral("RunsTools2110"), QStringLiteral("2147483647"));
  // The count stops at the largest 32-bit value instead of wrapping to a negative one.
  EXPECT_EQ(GetRunsToolsCounter(true), 2147483647);
  // A value of the wrong type reaches the caller.
  Store(QStringLiteral("Runs2110"), QStringLiteral("many"));
  // The exception comes before any write, so the unreadable text stays in place and is not
  // replaced by 1.
  EXPECT_THROW(IncRunsCounter(), ERegistryException);
  EXPECT_EQ(Stored(QStringLiteral("Runs2110")), QStringLiteral("many"));
}
