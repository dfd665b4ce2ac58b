// A fixture for undo tests of an engine object owned by an item with a history, and a table runner
// that changes, undoes and redoes one recorded property per row.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "plx/PlxTestClasses.h"

template <class T>
class PlxOwnedHistoryTest : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    Owner = TTestItem::Create(nullptr);
    Owner->History = &History;
    Owned = T::Create(Owner);
    History.SetEnable(true);
    History.Clear();
  }
  void TearDown() override {
    Owned->Free();
    Owner->Free();
    PlxTest::TearDown();
  }
  TPlxHistory History;
  TTestItem* Owner = nullptr;
  T* Owned = nullptr;
};

struct TPlxUndoCase {
  const char* Name;
  std::function<void()> Change;
  std::function<bool()> Changed;
};

// Every change is one history step that undo takes back and redo makes again.
inline void ExpectUndoRedo(TPlxHistory& History, std::initializer_list<TPlxUndoCase> Cases) {
  for (const TPlxUndoCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    const int32_t before = History.Count();
    c.Change();
    ASSERT_TRUE(c.Changed());
    EXPECT_EQ(History.Count(), before + 1);
    History.Undo();
    EXPECT_FALSE(c.Changed());
    History.Redo();
    EXPECT_TRUE(c.Changed());
  }
}
