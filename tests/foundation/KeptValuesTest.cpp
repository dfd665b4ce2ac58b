// Values kept by key within a budget of bytes.
#include <gtest/gtest.h>

#include "foundation/KeptValues.h"

// The least recently used value goes first; a refused find leaves the order as it was; a value
// over a quarter of the budget is not kept, and keeping it drops what its key held.
TEST(KeptValues, TheLeastRecentlyUsedGoesFirst) {
  TKeptValues<int> Kept(400);
  Kept.Keep("a", 1, 99);  // 100 bytes with its key
  Kept.Keep("b", 2, 99);
  Kept.Keep("c", 3, 99);
  ASSERT_EQ(Kept.Find("a").value_or(0), 1);             // a is now the newest
  EXPECT_FALSE(Kept.Find("b", [](int) { return false; }));  // refused: b stays the oldest
  Kept.Keep("d", 4, 99);
  Kept.Keep("e", 5, 99);  // over the budget: b goes
  EXPECT_FALSE(Kept.Find("b"));
  EXPECT_EQ(Kept.Find("a").value_or(0), 1);
  EXPECT_EQ(Kept.Find("e").value_or(0), 5);
  Kept.Keep("a", 6, 101);  // 102 bytes: over a quarter, so a holds nothing
  EXPECT_FALSE(Kept.Find("a"));
  Kept.Clear();
  EXPECT_FALSE(Kept.Find("e"));
}
