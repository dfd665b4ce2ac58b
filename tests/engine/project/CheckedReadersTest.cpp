// Bounded values and numbered children of project elements.
#include <gtest/gtest.h>

#include <limits>

#include "engine/project/CheckedReaders.h"
#include "foundation/MemoryDataFileClass.h"

TEST(CheckedReaders, NumberedChildrenComeFromTheNamesPresent) {
  TDataXML Doc;
  TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("R"));
  // "Item_x", "Item_" and "Item_-1" carry no plain number, "Item_9" is not below the count of 5,
  // and the twenty nines do not fit an int64_t, so none of them may turn up. "item_1" differs in
  // case alone and joins in the any-case calls.
  for (const char* Name : {"Item_2", "Item_0", "Item_02", "Item_x", "Item_", "item_1", "Item_2", "Item_9", "Other_1",
                           "Item_-1", "Item_99999999999999999999"})
    Doc.WriteString(Root, QString::fromLatin1(Name), QString::fromLatin1(Name) + QStringLiteral("!"));
  // Entries come ordered by number, not by place: "Item_0" is written second yet is entry 0.
  // "Item_02" adds no second entry for 2.
  const auto Exact = NumberedChildren(Root, QStringLiteral("Item_"), 5);
  ASSERT_EQ(Exact.size(), 2u);
  EXPECT_EQ(Exact[0].first, 0);
  EXPECT_EQ(Exact[1].first, 2);
  EXPECT_EQ(Exact[1].second, Root->Elements()[0]);  // the first of the two "Item_2"
  const auto AnyCase = NumberedChildren(Root, QStringLiteral("Item_"), 5, true);
  ASSERT_EQ(AnyCase.size(), 3u);
  EXPECT_EQ(AnyCase[1].first, 1);
  // A count of 2^62 walks only what is there; counts below 1 walk nothing.
  EXPECT_EQ(NumberedChildren(Root, QStringLiteral("Item_"), int64_t(1) << 62).size(), 3u);
  EXPECT_TRUE(NumberedChildren(Root, QStringLiteral("Item_"), 0).empty());
  EXPECT_TRUE(NumberedChildren(nullptr, QStringLiteral("Item_"), 5).empty());
}

TEST(CheckedReaders, ValuesOutsideTheirLimitsReadAsTheDefault) {
  TDataXML Doc;
  TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("R"));
  // This is 2^62, which still fits an int64_t, so the upper limit has to refuse it rather than an
  // overflow.
  Doc.WriteString(Root, QStringLiteral("Big"), QStringLiteral("4611686018427387904"));
  Doc.WriteString(Root, QStringLiteral("Ok"), QStringLiteral("12"));
  Doc.WriteString(Root, QStringLiteral("NaN"), QStringLiteral("NAN"));
  Doc.WriteString(Root, QStringLiteral("Inf"), QStringLiteral("INF"));
  Doc.WriteString(Root, QStringLiteral("Half"), QStringLiteral("0,5"));
  EXPECT_EQ(ReadCheckedInteger(Doc, Root, QStringLiteral("Big"), 7, 0, kCheckedMaxTime), 7);
  EXPECT_EQ(ReadCheckedInteger(Doc, Root, QStringLiteral("ok"), 7, 0, 100), 12);
  EXPECT_EQ(ReadCheckedInteger(Doc, Root, QStringLiteral("Ok"), 7, 0, 10), 7);
  // NaN compares false with both limits, so a check for "below or above" would let it through.
  EXPECT_EQ(ReadCheckedReal(Doc, Root, QStringLiteral("NaN"), 1.5, 0, 10), 1.5);
  // With an infinite upper limit the range cannot refuse INF; the default shows that non-finite
  // values are refused as such.
  EXPECT_EQ(ReadCheckedReal(Doc, Root, QStringLiteral("Inf"), 1.5, 0, std::numeric_limits<double>::infinity()), 1.5);
  EXPECT_EQ(ReadCheckedReal(Doc, Root, QStringLiteral("Half"), 1.5, 0, 10), 0.5);
  enum TSmall : uint8_t { sA, sB, sC };
  // 12 lies above sC, which is 2, and gives the default sB instead of being clamped to sC.
  EXPECT_EQ(ReadCheckedEnum(Doc, Root, QStringLiteral("Ok"), sB, sC), sB);
  EXPECT_EQ(ReadCheckedEnum(Doc, Root, QStringLiteral("Missing"), sC, sC), sC);
}
