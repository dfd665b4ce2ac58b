/*
 * Drives nested update brackets, cache brackets and grouped undo on small test objects and reads
 * their counters back. An item counts its BeginUpdate calls and runs when the outermost EndUpdate
 * brings the count to zero, with the highest level given on the way; the run then passes on to the
 * list that owns the item. Creating an object in a list already makes a run, so counters are reset
 * before the steps under test. Freeing a list takes its items along, so an item held by a list is
 * not freed by itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include "plx/PlxHistory.h"
#include "plx/PlxObjectEx.h"
#include "plx/PlxTestClasses.h"

using PlxUpdate = PlxTest;

// Brackets opened and closed in a given order on an item inside a list.
struct TBracketCase {
  // Becomes part of the generated test name, so it has to be unique in the table and made of
  // letters and digits.
  const char* Name;
  std::vector<int> Steps;  // >= 0: EndUpdate(level); -1: BeginUpdate; -2: list BeginUpdate; -3: list EndUpdate(0)
  int ItemRuns;
  // The level each run received, in the order of the runs, so its length equals ItemRuns.
  std::vector<int32_t> ItemLevels;
  int ListRuns;
  int32_t CountAfter;
  int32_t LevelAfter = 0;  // a level given without a run stays pending for the next run
};

class PlxBrackets : public PlxTest, public ::testing::WithParamInterface<TBracketCase> {};

TEST_P(PlxBrackets, RunOnceWhenTheOutermostBracketCloses) {
  const TBracketCase& c = GetParam();
  TTestList* list = TTestList::Create(nullptr);
  TTestItem* item = TTestItem::Create(list);
  // Creation has already run the item and the list once; without the reset those runs would be
  // added to the expected ones.
  item->Runs = 0;
  item->Levels.clear();
  list->Runs = 0;
  for (int step : c.Steps) {
    if (step == -1)
      item->BeginUpdate();
    else if (step == -2)
      list->BeginUpdate();
    else if (step == -3)
      list->EndUpdate(0);
    else
      item->EndUpdate(step);
  }
  EXPECT_EQ(item->Runs, c.ItemRuns);
  EXPECT_EQ(item->Levels, c.ItemLevels);
  EXPECT_EQ(item->UpdateLevel(), c.LevelAfter);
  EXPECT_EQ(item->UpdateCount(), c.CountAfter);
  EXPECT_EQ(list->Runs, c.ListRuns);
  list->Free();
}

// In the row with steps 1, -1, 0 the stray close leaves the count at 0 and level 1 pending; the
// bracket after it closes with 0, and the run takes the higher 1.
INSTANTIATE_TEST_SUITE_P(
    Table, PlxBrackets,
    ::testing::Values(
        TBracketCase{"NestedKeepsTheHighestLevel", {-1, -1, 1, 0}, 1, {1}, 1, 0},
        TBracketCase{"LoneBracket", {-1, 2}, 1, {2}, 1, 0},
        TBracketCase{"EndWithoutBeginRunsNothing", {0, 2}, 0, {}, 0, 0, 2},
        TBracketCase{"EndWithoutBeginDoesNotCountBelowZero", {1, -1, 0}, 1, {1}, 1, 0},
        TBracketCase{"OwnerInsideItsBracketRunsWhenItCloses", {-2, -1, 2, -3}, 1, {2}, 1, 0},
        TBracketCase{"TwoRunsInsideOwnerBracketGiveOneOwnerRun", {-2, -1, 2, -1, 0, -3}, 2, std::vector<int32_t>{2, 0}, 1,
                     0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlxUpdate, ARunNeverReentersItself) {
  TTestItem* item = TTestItem::Create(nullptr);
  item->Runs = 0;
  item->ReenterInUpdate = true;
  item->BeginUpdate();
  item->EndUpdate(2);
  EXPECT_EQ(item->Runs, 1);
  EXPECT_FALSE(item->Updating());
  item->Free();
}

TEST_F(PlxUpdate, AThrowingDoUpdateStillRunsAfterUpdateAndClearsTheRunningFlag) {
  TTestList* list = TTestList::Create(nullptr);
  TTestItem* item = TTestItem::Create(list);
  item->ThrowInUpdate = true;
  item->AfterUpdates = 0;
  list->Runs = 0;
  item->BeginUpdate();
  EXPECT_THROW(item->EndUpdate(2), Exception);
  // The exception leaves EndUpdate, yet the item's closing step and the owner's run have both
  // happened by then, and level 2 is cleared so it cannot leak into the next run.
  EXPECT_EQ(item->AfterUpdates, 1);
  EXPECT_EQ(list->Runs, 1);
  EXPECT_EQ(item->UpdateLevel(), 0);
  EXPECT_FALSE(item->Updating());
  // The next bracket runs again.
  item->ThrowInUpdate = false;
  item->Runs = 0;
  item->BeginUpdate();
  item->EndUpdate(1);
  EXPECT_EQ(item->Runs, 1);
  list->Free();
}

TEST_F(PlxUpdate, EachPropertyChangeRunsOnceAndChangesInAnOuterBracketRunOnce) {
  TTestItem* item = TTestItem::Create(nullptr);
  item->Runs = 0;
  item->SetVisible(false);
  EXPECT_EQ(item->Runs, 1);
  item->SetVisible(false);  // unchanged: nothing
  EXPECT_EQ(item->Runs, 1);
  // Each setter closes a bracket of its own inside this one, so the count stays above zero until
  // the last line. That line gives level 0, so the 2 in Levels comes from the setters.
  item->BeginUpdate();
  item->SetVisible(true);
  item->SetEnable(false);
  item->SetData(QStringLiteral("x"));
  item->EndUpdate(0);
  EXPECT_EQ(item->Runs, 2);
  EXPECT_EQ(item->Levels.back(), 2);
  item->Free();
}

TEST_F(PlxUpdate, DeletingHidesAndRestoringShows) {
  TTestItem* item = TTestItem::Create(nullptr);
  item->Runs = 0;
  item->SetDelete(true);
  EXPECT_TRUE(item->Delete());
  EXPECT_FALSE(item->Visible());
  // SetDelete changes two properties, Delete and Visible, but makes a single run for both.
  EXPECT_EQ(item->Runs, 1);
  item->SetDelete(true);
  EXPECT_EQ(item->Runs, 1);
  item->SetDelete(false);
  EXPECT_FALSE(item->Delete());
  EXPECT_TRUE(item->Visible());
  item->Free();
}

TEST_F(PlxUpdate, CacheBracketsOnlyCount) {
  TTestItem* item = TTestItem::Create(nullptr);
  item->BeginCache(nullptr, TRect(0, 0, 10, 10));
  item->BeginCache(nullptr, TRect(0, 0, 10, 10));
  EXPECT_EQ(item->CacheRef(), 2);
  item->EndCache();
  item->EndCache();
  // A third close after two opens: the count has to stay at 0, since at -1 the next BeginCache
  // would end at 0 instead of 1.
  item->EndCache();
  // An unbalanced close is ignored: the next bracket is the outermost again.
  EXPECT_EQ(item->CacheRef(), 0);
  item->BeginCache(nullptr, TRect(0, 0, 10, 10));
  EXPECT_EQ(item->CacheRef(), 1);
  item->Free();
}

TEST_F(PlxUpdate, ListsAndObjectsTakeTheHistoryOfTheirOwner) {
  auto history = std::make_unique<TPlxHistory>();
  TTestPage* page = TTestPage::Create(nullptr);
  EXPECT_EQ(page->History, nullptr);
  // Set before the children are made, because an object takes the history from its owner at
  // creation.
  page->History = history.get();
  TTestList* list = TTestList::Create(page);
  TTestItem* item = TTestItem::Create(list);
  TTestItem* member = TTestItem::Create(item);
  EXPECT_EQ(list->History, history.get());
  EXPECT_EQ(item->History, history.get());
  EXPECT_EQ(member->History, history.get());
  // Its owner is an item and not a list, so it has a history but no position.
  EXPECT_EQ(member->Index(), -1);
  member->Free();
  list->Free();
  page->Free();
}

TEST_F(PlxUpdate, ForceGroupsEveryChangeIntoOneUndoStep) {
  auto history = std::make_unique<TPlxHistory>();
  TTestItem* item = TTestItem::Create(nullptr);
  item->History = history.get();
  history->SetEnable(true);
  item->SetForce(true);
  item->SetData(QStringLiteral("a"));
  item->SetData(QStringLiteral("b"));
  item->SetSize(TFloatPoint(10, 20));
  EXPECT_EQ(history->Count(), 0);
  item->SetForce(false);
  ASSERT_EQ(history->Count(), 1);
  history->Undo();
  // One undo goes back past both "a" and "b" to the empty start value, and takes the size back to
  // its initial 800 by 600 as well.
  EXPECT_EQ(item->Data(), QString());
  EXPECT_EQ(item->Size(), TFloatPoint(800, 600));
  history->Redo();
  EXPECT_EQ(item->Data(), QStringLiteral("b"));
  EXPECT_EQ(item->Size(), TFloatPoint(10, 20));
  item->Free();
}
