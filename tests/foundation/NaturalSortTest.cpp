#include <gtest/gtest.h>

#include <QStringList>
#include <random>

#include "foundation/NaturalSort.h"

namespace {

struct TNaturalCase {
  const char* A;
  const char* B;
  int Ascending;
};

}  // namespace

TEST(NaturalCompareText, OrdersNamesByNumbersBlanksAndCase) {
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
    EXPECT_EQ(NaturalCompareText(a, b, sdDescending), descending) << c.A << " / " << c.B;
  }
}

TEST(NaturalCompareText, SortingKeepsEveryNameUnderAnInconsistentOrder) {
  // "a" = "a ", "a " = "a_", yet "a" < "a_": no strict weak order. The sort must stay within the list
  // and keep each name.
  std::mt19937 random(23);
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
  EXPECT_EQ(names, (QStringList{QStringLiteral("a1"), QStringLiteral("A2"), QStringLiteral("a10")}));
  SortNatural(names, sdDescending);
  EXPECT_EQ(names, (QStringList{QStringLiteral("a10"), QStringLiteral("A2"), QStringLiteral("a1")}));
}
