// Sections written again after changes: the text a writer gives back from what it kept must be the
// text a fresh writer makes, at every change.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <vector>

#include "engine/project/SectionTextCache.h"

struct TSectionChange {
  const char* Name;
  std::function<void()> Change;
};

// Write makes the section of the lane the changes act on. Before each change the section written
// again is the one written last; after it, the section equals a fresh writer's and differs from
// the one before.
inline void ExpectSectionFollowsChanges(const std::function<QString()>& Write, const std::vector<TSectionChange>& Cases) {
  QString Before = Write();
  for (const TSectionChange& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(Write(), Before);
    C.Change();
    const QString After = Write();
    ForgetSectionTexts();
    EXPECT_EQ(After, Write());
    EXPECT_NE(After, Before);
    Before = After;
  }
}
