/*
 * Checks number reading from INI text, colour list comparison, duration labels, the count of text
 * layers and the counters of program starts. The first tests work on values built in memory. The
 * counter tests go through the registry class, which their fixture points at a file in a test
 * directory. Within the counter test each step builds on the values the step before stored, so its
 * order matters.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "engine/project/EditorRoutines.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "support/TestSupport.h"

// ---- Text styles, layer documents, usage labels, run counters ----

TEST(SpLibShared, ReadIniDoubleAcceptsOneSeparatorOfEitherKind) {
  const TIniSections ini = ParseIniText(
      "[Main]\ncomma=1,5\npoint=1.5\ntwo=1,5,5\nmixed=1.5,5\nword=abc\nempty=\nnegative=-2,25\n");
  struct {
    const char* Section;
    const char* Ident;
    double Want;
  } const cases[] = {{"Main", "comma", 1.5},    {"main", "POINT", 1.5},    {"Main", "two", 7},
                     {"Main", "mixed", 7},      {"Main", "word", 7},       {"Main", "empty", 7},
                     {"Main", "missing", 7},    {"Shadow", "comma", 7},    {"Main", "negative", -2.25}};
  // The default 7 is a number no entry holds, so a 7 can only mean that the value was refused or
  // not found. "main" and "POINT" show that section and name are matched without regard to case.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ReadIniDouble(ini, QString::fromLatin1(c.Section), QString::fromLatin1(c.Ident), 7), c.Want)
        << c.Section << " " << c.Ident;
}

TEST(SpLibShared, ColorArraysEqualComparesLengthAndEveryColour) {
  EXPECT_TRUE(ColorArraysEqual({}, {}));
  EXPECT_TRUE(ColorArraysEqual({0xFF102030u, 0}, {0xFF102030u, 0}));
  EXPECT_FALSE(ColorArraysEqual({0xFF102030u, 0}, {0xFF102030u, 1}));
  EXPECT_FALSE(ColorArraysEqual({0xFF102030u}, {0xFF102030u, 0xFF102030u}));
  EXPECT_FALSE(ColorArraysEqual({}, {0}));
}

// The input is in seconds and the labels are in minutes. Each range includes its upper end: 300 is
// still "1-5" and 301 starts "6-10", just as 3600 and 7200 stay below the two open-ended labels.
// Negative durations fall into the lowest range.
TEST(SpLibShared, DurationRangeLabelBoundaries) {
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
  // The cast picks the overload; a bare nullptr would fit both pointer types and not compile.
  EXPECT_EQ(CountTextLayersWithText(static_cast<const TPlxProjectView*>(nullptr)), 0);
  EXPECT_EQ(CountTextLayersWithText(static_cast<const TPlxView*>(nullptr)), 0);
  TPlxProjectView box;
  box.View()->Empty();
  TPlxPage* first = box.GetActivePage();
  // The page is used to create layers right after this, so the test has to stop here if emptying
  // the document left no active page.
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

// The registry file name is a static setting that outlives a test, so it is set before each test
// and reset after it. This keeps the counters away from the user's own settings and from other
// tests.
class SpLibRuns : public testing::Test {
protected:
  void SetUp() override { TRegistry::SetFileName(MakeTestDir(QStringLiteral("splibruns")) + QStringLiteral("reg.conf")); }
  void TearDown() override { TRegistry::SetFileName(QString()); }
  static void Store(const QString& Name, const QString& Value) {
    TRegistry reg;
    // A fatal assertion needs a function returning void, and it leaves just this helper, not the
    // test that called it. Stored returns a value and therefore uses EXPECT_TRUE.
    ASSERT_TRUE(OpenProgramRegKey(&reg));
    reg.WriteString(Name, Value);
  }
  static QString Stored(const QString& Name) {
    TRegistry reg;
    EXPECT_TRUE(OpenProgramRegKey(&reg));
    // The "-" stands for a value that does not exist, which tells it apart from a stored "0".
    return reg.ReadString(Name, QStringLiteral("-"));
  }
};

TEST_F(SpLibRuns, CountStartsPerVersion) {
  // Version 21.1 counts in Runs2110 and RunsTools2110; the first start writes 1 to both.
  EXPECT_EQ(GetRunsToolsCounter(false), 0);
  // Asking for the counter with false must not create it.
  EXPECT_EQ(Stored(QStringLiteral("RunsTools2110")), QStringLiteral("-"));
  EXPECT_EQ(IncRunsCounter(), 1);
  EXPECT_EQ(GetRunsToolsCounter(true), 1);
  EXPECT_EQ(Stored(QStringLiteral("Runs2110")), QStringLiteral("1"));
  EXPECT_EQ(Stored(QStringLiteral("RunsTools2110")), QStringLiteral("1"));
  // The second start moves the run counter to 2 and leaves the tools counter at 1.
  EXPECT_EQ(IncRunsCounter(), 2);
  EXPECT_EQ(GetRunsToolsCounter(false), 1);
  // A stored value of 0 or less counts as 0, so the next start writes 1.
  for (const char* low : {"0", "-7"}) {
    Store(QStringLiteral("Runs2110"), QString::fromLatin1(low));
    EXPECT_EQ(IncRunsCounter(), 1) << low;
  }
  Store(QStringLiteral("RunsTools2110"), QStringLiteral("2147483647"));
  // This is the largest int32_t; it has to come back as it is, not wrapped to a negative number.
  EXPECT_EQ(GetRunsToolsCounter(true), 2147483647);
  // A value of the wrong type reaches the caller.
  Store(QStringLiteral("Runs2110"), QStringLiteral("many"));
  EXPECT_THROW(IncRunsCounter(), ERegistryException);
  // The exception comes before anything is written, so the unreadable value is still there
  // afterwards.
  EXPECT_EQ(Stored(QStringLiteral("Runs2110")), QStringLiteral("many"));
}
