/*
 * Checks which folder under Templates/TITLES each number leads to, comparing only the path's end
 * because its beginning depends on where the program lies.
 */
#include <gtest/gtest.h>

#include "engine/content/TitleTemplatesPath.h"

TEST(TitleTemplatesPath, NamesTheProgramsTitleFolders) {
  EXPECT_TRUE(GetTitleTemplatesPath(3).endsWith(QStringLiteral("/Templates/TITLES/")));
  EXPECT_TRUE(GetTitleTemplatesPath(1).endsWith(QStringLiteral("/Templates/TITLES/STANDART/")));
  EXPECT_TRUE(GetTitleTemplatesPathByType(1).endsWith(QStringLiteral("/Templates/TITLES/SINGLE/")));
  EXPECT_TRUE(GetTitleTemplatesPathByType(0).endsWith(QStringLiteral("/Templates/TITLES/")));
}
