// The texts window's rules without the window: reading (trimming), the field plan, the line breaks a
// one-line field gives back, and the fit of a changed layer into the first page.
#include "engine/titles/TitleTexts.h"

#include <gtest/gtest.h>

TEST(TitleTexts, TrimmingTakesBlanksAndControlCharacters) {
  const struct {
    const char* Text;
    const char* Trimmed;
  } Rows[] = {{"  Hi \r\n", "Hi"}, {"\t\x01Hi there\x1f", "Hi there"}, {"A\r\nB", "A\r\nB"}, {" \r\n ", ""}, {"", ""}};
  for (const auto& R : Rows) EXPECT_EQ(TrimTitleText(QString::fromUtf8(R.Text)), QString::fromUtf8(R.Trimmed)) << R.Text;
}

TEST(TitleTexts, OneFieldPerTextAtMostEight) {
  using K = TTitleTextField;
  const struct {
    const char* Name;
    QStringList Texts;
    bool TV;
    bool BigMemo;
    QString BigMemoText;
    std::vector<std::pair<K, QString>> Fields;  // the first fields; the rest none
  } Rows[] = {
      {"one line", {"Hello"}, false, false, {}, {{K::Edit, "Hello"}}},
      {"two lines alone: the big memo", {"One\r\nTwo"}, false, true, "One\nTwo", {}},
      {"two lines alone on a TV title: a memo of its own", {"One\r\nTwo"}, true, false, {}, {{K::Memo, "One\nTwo"}}},
      {"a multi-line text beside another: folded", {"A", "B\r\nC"}, false, false, {}, {{K::Edit, "A"}, {K::Edit, "B C"}}},
      {"TV: only multi-line texts get memos", {"A", "B\r\nC"}, true, false, {}, {{K::Edit, "A"}, {K::Memo, "B\nC"}}},
      {"no texts", {}, false, false, {}, {}},
      {"ten texts, eight fields",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       false,
       false,
       {},
       {{K::Edit, "1"}, {K::Edit, "2"}, {K::Edit, "3"}, {K::Edit, "4"}, {K::Edit, "5"}, {K::Edit, "6"}, {K::Edit, "7"}, {K::Edit, "8"}}},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    const TTitleTextsPlan P = PlanTitleTextFields(R.Texts, R.TV);
    EXPECT_EQ(P.BigMemo, R.BigMemo);
    EXPECT_EQ(P.BigMemoText, R.BigMemoText);
    for (size_t i = 0; i < P.Fields.size(); ++i) {
      const K Kind = i < R.Fields.size() ? R.Fields[i].first : K::None;
      EXPECT_EQ(P.Fields[i].Kind, Kind) << i;
      if (i < R.Fields.size()) {
        EXPECT_EQ(P.Fields[i].Text, R.Fields[i].second) << i;
      }
    }
  }
  EXPECT_EQ(PlanTitleTextFields({QStringLiteral("A"), QStringLiteral("B\r\nC\r\nD")}, true).Fields[1].Lines, 3);
}

// What a one-line field gives back: untouched, the text as it was (its own blanks kept); edited, the
// blanks from the start become line breaks until the old number of lines is reached.
TEST(TitleTexts, OneLineFieldsGiveTheirLineBreaksBack) {
  const struct {
    const char* Old;
    const char* Field;
    const char* New;
  } Rows[] = {
      {"B\r\nC", "B C", "B\r\nC"},                             // untouched
      {"Hello world\r\nfoo", "Hello world foo", "Hello world\r\nfoo"},  // untouched, blanks of its own
      {"A B\r\nC D\r\nE", "A B C D E", "A B\r\nC D\r\nE"},     // untouched, three lines
      {"B\r\nC", "X Y Z", "X\r\nY Z"},                         // typed: breaks from the start
      {"Hello world\r\nfoo", "Hello world bar", "Hello\r\nworld bar"},
      {"A\r\nB\r\nC", "X Y", "X\r\nY"},                        // fewer blanks than lines
      {"One line", "Other text", "Other text"},                // one line stays one line
      {"B\r\nC", "", ""},
  };
  for (const auto& R : Rows)
    EXPECT_EQ(TitleTextFromOneLine(QString::fromUtf8(R.Field), QString::fromUtf8(R.Old)), QString::fromUtf8(R.New))
        << R.Old << " / " << R.Field;
  EXPECT_EQ(TitleTextFromEditor(QStringLiteral("A\nB\r\nC")), QStringLiteral("A\r\nB\r\nC"));
  EXPECT_EQ(TitleTextToEditor(QStringLiteral("A\r\nB")), QStringLiteral("A\nB"));
}

TEST(TitleTexts, ChangedLayersStayInsideThePage) {
  const TFloatRect P(0, 0, 1280, 720);
  const struct {
    const char* Name;
    TFloatRect R, Want;
  } Rows[] = {
      {"inside", {100, 100, 500, 300}, {100, 100, 500, 300}},
      {"past the right edge: clamped, height kept in proportion", {1000, 100, 1560, 200}, {1000, 125, 1280, 175}},
      {"past the bottom: clamped, width kept in proportion", {100, 600, 300, 800}, {140, 600, 260, 720}},
      {"no height: left as it is", {1000, 100, 1600, 100}, {1000, 100, 1600, 100}},
      {"no width: left as it is", {1300, 100, 1300, 200}, {1300, 100, 1300, 200}},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    const TFloatRect F = FitTitleTextIntoPage(R.R, P);
    EXPECT_FLOAT_EQ(F.Left, R.Want.Left);
    EXPECT_FLOAT_EQ(F.Top, R.Want.Top);
    EXPECT_FLOAT_EQ(F.Right, R.Want.Right);
    EXPECT_FLOAT_EQ(F.Bottom, R.Want.Bottom);
  }
}
