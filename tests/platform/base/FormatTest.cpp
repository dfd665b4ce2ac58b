#include <gtest/gtest.h>

#include <limits>

#include "platform/base/Format.h"
#include "support/TestSupport.h"

namespace {
// The table runs once as it is and once under a C library locale with a decimal comma.
class FormatTable : public ::testing::TestWithParam<const char*> {};
}  // namespace

TEST_P(FormatTable, FillsTextsAndIntegers) {
  TScopedNumericLocale locale(GetParam());
  ASSERT_TRUE(locale.Ok());
  EXPECT_EQ(Format(QStringLiteral("Поиск: найдено %d треков"), {12}), QStringLiteral("Поиск: найдено 12 треков"));
  EXPECT_EQ(Format(QStringLiteral("(%s, %d fps)"), {QStringLiteral("76.2 МБ"), 30}),
            QStringLiteral("(76.2 МБ, 30 fps)"));
  EXPECT_EQ(Format(QStringLiteral("DVD-диск \"%S\" не найден."), {QStringLiteral("Фильм")}),
            QStringLiteral("DVD-диск \"Фильм\" не найден."));
  EXPECT_EQ(Format(QStringLiteral("%%"), {}), QStringLiteral("%"));
  EXPECT_EQ(Format(QStringLiteral("100%% из %d"), {int64_t(1234567)}), QStringLiteral("100% из 1234567"));
  EXPECT_EQ(Format(QStringLiteral("%d"), {std::numeric_limits<int64_t>::min()}),
            QStringLiteral("-9223372036854775808"));
  EXPECT_EQ(Format(QStringLiteral("%D/%s"), {-5, "x"}), QStringLiteral("-5/x"));
  // A "%s" inside an argument is not filled again; extra arguments are ignored.
  EXPECT_EQ(Format(QStringLiteral("%s|%s"), {"%s", "b", "c"}), QStringLiteral("%s|b"));
}

TEST_P(FormatTable, RefusesMissingAndMismatchedArguments) {
  TScopedNumericLocale locale(GetParam());
  EXPECT_THROW(Format(QStringLiteral("Добавьте %s видео и %s фото."), {"1"}), EConvertError);  // too few
  EXPECT_THROW(Format(QStringLiteral("%d"), {"12"}), EConvertError);                           // a text for %d
  EXPECT_THROW(Format(QStringLiteral("%s"), {12}), EConvertError);                             // an integer for %s
  EXPECT_THROW(Format(QStringLiteral("%f"), {1}), EConvertError);  // not a supported sequence
  EXPECT_THROW(Format(QStringLiteral("50%"), {}), EConvertError);  // "%" at the end
  EXPECT_THROW(Format(QStringLiteral("%d"), {}), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(Locales, FormatTable, ::testing::Values("C", "ru_RU.UTF-8"));
