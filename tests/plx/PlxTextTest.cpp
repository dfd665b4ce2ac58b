/*
 * Checks the properties of TPlxText apart from layout: creation defaults, setter ranges, line
 * splitting, XML loading and saving, copying and undo. Values arrive by different routes with
 * different rules: setters clamp or wrap, while loading keeps plain numbers as read. Creation
 * defaults and document defaults also differ, so a saved element has to carry the values on which
 * the two disagree. A second fixture puts a text under an owner with a TPlxHistory, so that setter
 * calls leave undo notes and reach the owner.
 */
#include <gtest/gtest.h>

#include "plx/PlxTestClasses.h"
#include "plx/PlxText.h"
#include "plx/PlxXml.h"

namespace {

class PlxText : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    Text = TPlxText::Create(nullptr);
  }
  void TearDown() override {
    Text->Free();
    PlxTest::TearDown();
  }
  TPlxText* Text = nullptr;
};

// These are the values of a new object, not the meaning of an element that lacks the attributes:
// there the line offset is 0 and both alignments are centred.
TEST_F(PlxText, NewTextHasItsCreationDefaults) {
  EXPECT_EQ(Text->Font(), QStringLiteral("Arial"));
  EXPECT_EQ(Text->Height(), 10);
  EXPECT_EQ(Text->Style(), TFontStyles());
  EXPECT_EQ(Text->Scale(), TFloatPoint(1, 1));
  EXPECT_EQ(Text->Skew(), TFloatPoint(0, 0));
  EXPECT_EQ(Text->Angle(), 0);
  EXPECT_FLOAT_EQ(Text->LineOffset(), 0.3f);
  EXPECT_EQ(Text->HAlign(), tah_Left);
  EXPECT_EQ(Text->VAlign(), tav_Top);
  EXPECT_EQ(Text->Text(), QStringLiteral("Text"));
  EXPECT_EQ(Text->FontCharset(), 1);
  EXPECT_EQ(Text->Lines(), QStringList{QStringLiteral("Text")});
}

// Angles wrap into 0 up to but excluding 360, while the other values are clamped: height to
// 0..10000, scale to 0..100, skew to 0..1 and line offset to at least -1.
TEST_F(PlxText, SettersKeepTheirRanges) {
  Text->SetAngle(-30);
  EXPECT_FLOAT_EQ(Text->Angle(), 330);
  Text->SetAngle(720);
  EXPECT_EQ(Text->Angle(), 0);
  // At this size a float has no meaningful remainder by 360, so just the range is checked.
  Text->SetAngle(1e30f);
  EXPECT_GE(Text->Angle(), 0);
  EXPECT_LT(Text->Angle(), 360);
  Text->SetHeight(20000);
  EXPECT_EQ(Text->Height(), 10000);
  Text->SetHeight(-1);
  EXPECT_EQ(Text->Height(), 0);
  Text->SetScale(TFloatPoint(150, -1));
  EXPECT_EQ(Text->Scale(), TFloatPoint(100, 0));
  Text->SetSkew(TFloatPoint(2, -1));
  EXPECT_EQ(Text->Skew(), TFloatPoint(1, 0));
  Text->SetLineOffset(-2);
  EXPECT_EQ(Text->LineOffset(), -1);
}

// CR LF is one break, while a lone CR or LF is a break of its own, so "a\r\r\nb" has an empty line
// in the middle. A break ends its line without opening another: "a\n" is one line and "a\n\n" is
// two. Empty text has no lines, but a single break gives one empty line.
TEST_F(PlxText, LinesSplitAtEveryKindOfBreak) {
  struct TCase {
    const char* Text;
    QStringList Lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\n", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\nb", {"", "b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Text->SetText(QString::fromUtf8(c.Text));
    EXPECT_EQ(Text->Lines(), c.Lines);
  }
}

TEST_F(PlxText, NewTextWritesTheValuesWhoseDocumentDefaultsDiffer) {
  TPlxXml xml;
  ASSERT_TRUE(Text->Save(xml, nullptr));
  const TPlxXmlNote root = xml.Root();
  // The fallback of 9 matches no expected value, so a missing attribute fails the check and cannot
  // pass for a stored one.
  EXPECT_FLOAT_EQ(root.GetProperty(QStringLiteral("LineOffset"), 9.0f), 0.3f);
  EXPECT_EQ(root.GetProperty(QStringLiteral("HAlign"), int32_t{9}), 0);
  EXPECT_EQ(root.GetProperty(QStringLiteral("VAlign"), int32_t{9}), 0);
  EXPECT_EQ(root.Text(), QStringLiteral("Text"));
  // These values equal their document defaults and are left out when saving.
  for (const char* absent : {"Font", "Height", "Bold", "Italic", "Scale.X", "Skew.X", "Angle", "FontCharset"})
    EXPECT_FALSE(root.Node().attribute(absent)) << absent;
}

TEST_F(PlxText, ElementWithoutAlignmentIsCentred) {
  ASSERT_TRUE(Text->LoadFromString(QStringLiteral("<TPlxText>Hello</TPlxText>")));
  EXPECT_EQ(Text->HAlign(), tah_Center);
  EXPECT_EQ(Text->VAlign(), tav_Center);
  EXPECT_EQ(Text->LineOffset(), 0);
  EXPECT_EQ(Text->Text(), QStringLiteral("Hello"));
  EXPECT_EQ(Text->Lines(), QStringList{QStringLiteral("Hello")});
}

TEST_F(PlxText, LoadingStoresValuesAsReadAndSplitsLines) {
  // Set beforehand to show that loading replaces the style: bold and underline must be gone
  // afterwards.
  Text->SetStyle(fsUnderline | fsBold);
  // An XML parser turns a literal CR LF into a lone LF, so the breaks are written as character
  // references. Scale.Y and Skew.X are left out on purpose and must read as 1 and 0.
  ASSERT_TRUE(Text->LoadFromString(QStringLiteral(
      "<TPlxText Font=\"DejaVu Sans\" Height=\"20000\" Italic=\"-1\" Scale.X=\"150\" Skew.Y=\"3\" Angle=\"725\" "
      "LineOffset=\"-4\" HAlign=\"2\" VAlign=\"0\" FontCharset=\"204\">"
      "Первая&#13;&#10;Вторая&#10;</TPlxText>")));
  EXPECT_EQ(Text->Font(), QStringLiteral("DejaVu Sans"));
  // The setter would give 10000 here. Likewise, a scale of 150 stays above 100 and an angle of 725
  // is not wrapped to 5.
  EXPECT_EQ(Text->Height(), 20000);
  EXPECT_EQ(Text->Style(), TFontStyles(fsItalic));
  EXPECT_EQ(Text->Scale(), TFloatPoint(150, 1));
  EXPECT_EQ(Text->Skew(), TFloatPoint(0, 3));
  EXPECT_EQ(Text->Angle(), 725);
  EXPECT_EQ(Text->LineOffset(), -4);
  EXPECT_EQ(Text->HAlign(), tah_Right);
  EXPECT_EQ(Text->VAlign(), tav_Top);
  EXPECT_EQ(Text->FontCharset(), 204);
  EXPECT_EQ(Text->Lines(), (QStringList{QStringLiteral("Первая"), QStringLiteral("Вторая")}));
}

// Unlike the plain numbers, alignments and the charset are checked on loading: 7, -1 and 300 name
// no valid value, so the document defaults replace them.
TEST_F(PlxText, StoredOrdinalsOutsideTheirRangeReadAsDefaults) {
  ASSERT_TRUE(Text->LoadFromString(
      QStringLiteral("<TPlxText HAlign=\"7\" VAlign=\"-1\" FontCharset=\"300\">x</TPlxText>")));
  EXPECT_EQ(Text->HAlign(), tah_Center);
  EXPECT_EQ(Text->VAlign(), tav_Center);
  EXPECT_EQ(Text->FontCharset(), 1);
}

TEST_F(PlxText, OnlyBoldAndItalicAreSaved) {
  Text->SetStyle(fsBold | fsUnderline | fsStrikeOut);
  Text->SetText(QStringLiteral("a\r\nb"));
  QString saved;
  ASSERT_TRUE(Text->SaveToString(saved));
  TPlxText* copy = TPlxText::Create(nullptr);
  ASSERT_TRUE(copy->LoadFromString(saved));
  EXPECT_EQ(copy->Style(), TFontStyles(fsBold));
  EXPECT_EQ(copy->Text(), QStringLiteral("a\r\nb"));
  EXPECT_EQ(copy->Lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  // The document defaults are 0 and centred, so these two hold in the copy because saving wrote
  // them out.
  EXPECT_FLOAT_EQ(copy->LineOffset(), 0.3f);
  EXPECT_EQ(copy->HAlign(), tah_Left);
  copy->Free();
}

// Assign carries the strikeout bit over, which saving would drop. The charset is set to 204 in the
// source and must remain 1 in the copy.
TEST_F(PlxText, AssignCopiesAllButTheCharset) {
  Text->SetFont(QStringLiteral("DejaVu Serif"));
  Text->SetHeight(40);
  Text->SetStyle(fsItalic | fsStrikeOut);
  Text->SetScale(TFloatPoint(2, 3));
  Text->SetSkew(TFloatPoint(0.5f, 0.25f));
  Text->SetAngle(15);
  Text->SetLineOffset(-0.5f);
  Text->SetHAlign(tah_Right);
  Text->SetVAlign(tav_Bottom);
  Text->SetText(QStringLiteral("x\ny"));
  Text->SetFontCharset(204);
  TPlxText* copy = TPlxText::Create(nullptr);
  copy->Assign(Text);
  EXPECT_EQ(copy->Font(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(copy->Height(), 40);
  EXPECT_EQ(copy->Style(), fsItalic | fsStrikeOut);
  EXPECT_EQ(copy->Scale(), TFloatPoint(2, 3));
  EXPECT_EQ(copy->Skew(), TFloatPoint(0.5f, 0.25f));
  EXPECT_EQ(copy->Angle(), 15);
  EXPECT_EQ(copy->LineOffset(), -0.5f);
  EXPECT_EQ(copy->HAlign(), tah_Right);
  EXPECT_EQ(copy->VAlign(), tav_Bottom);
  EXPECT_EQ(copy->Lines(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
  EXPECT_EQ(copy->FontCharset(), 1);
  copy->Free();
}

// The owner gets its history before the text is created under it. The history is enabled and
// cleared last, so each test starts with no notes from the setup.
class PlxTextHistory : public PlxText {
protected:
  void SetUp() override {
    PlxText::SetUp();
    Owner = TTestItem::Create(nullptr);
    Owner->History = &History;
    Owned = TPlxText::Create(Owner);
    History.SetEnable(true);
    History.Clear();
  }
  void TearDown() override {
    // The text is freed before its owner. The history is a member of the fixture and so outlives
    // both.
    Owned->Free();
    Owner->Free();
    PlxText::TearDown();
  }
  TPlxHistory History;
  TTestItem* Owner = nullptr;
  TPlxText* Owned = nullptr;
};

TEST_F(PlxTextHistory, UndoAndRedoRestoreTextAndLines) {
  Owned->SetText(QStringLiteral("first\nsecond"));
  Owned->SetText(QStringLiteral("third"));
  // Lines are derived from the text, so undo has to split again and not just put the string back.
  History.Undo();
  EXPECT_EQ(Owned->Text(), QStringLiteral("first\nsecond"));
  EXPECT_EQ(Owned->Lines(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
  History.Undo();
  EXPECT_EQ(Owned->Lines(), QStringList{QStringLiteral("Text")});
  History.Redo();
  History.Redo();
  EXPECT_EQ(Owned->Lines(), QStringList{QStringLiteral("third")});
}

TEST_F(PlxTextHistory, StyleNoteHoldsBoldAndItalicAndUndoKeepsTheOtherBits) {
  Owned->SetStyle(fsBold);
  ASSERT_EQ(History.Count(), 1);
  TPlxHistoryNote* note = History.Note(0);
  TPlxVariant undo, redo;
  // One style change makes one note with several named values. "Style" itself holds 0; the real
  // state sits in "Style.Bold" and "Style.Italic".
  ASSERT_TRUE(note->GetValue(Owned, QStringLiteral("Style"), undo, redo));
  EXPECT_EQ(redo, TPlxVariant(int64_t{0}));
  ASSERT_TRUE(note->GetValue(Owned, QStringLiteral("Style.Bold"), undo, redo));
  EXPECT_EQ(redo, TPlxVariant(true));
  EXPECT_EQ(undo, TPlxVariant(false));
  ASSERT_TRUE(note->GetValue(Owned, QStringLiteral("Style.Italic"), undo, redo));
  EXPECT_EQ(redo, TPlxVariant(false));

  Owned->SetStyle(fsItalic | fsUnderline);
  // Before the undo the style is italic and underline. The note sets bold and clears italic but
  // does not know underline, which gives bold and underline.
  History.Undo();
  // Bold and italic come back; underline, never recorded, stays.
  EXPECT_EQ(Owned->Style(), fsBold | fsUnderline);
  History.Redo();
  EXPECT_EQ(Owned->Style(), fsItalic | fsUnderline);
}

TEST_F(PlxTextHistory, EveryRecordedPropertyUndoes) {
  Owned->SetFont(QStringLiteral("DejaVu Sans"));
  Owned->SetHeight(33);
  Owned->SetScale(TFloatPoint(2, 2));
  Owned->SetSkew(TFloatPoint(0.5f, 0));
  Owned->SetAngle(90);
  Owned->SetLineOffset(0);
  Owned->SetHAlign(tah_Center);
  Owned->SetVAlign(tav_Bottom);
  Owned->SetFontCharset(0);
  // Nine setter calls leave nine notes; Scale and Skew count once each although they hold two
  // coordinates.
  EXPECT_EQ(History.Count(), 9);
  while (History.UndoEnable()) History.Undo();
  EXPECT_EQ(Owned->Font(), QStringLiteral("Arial"));
  EXPECT_EQ(Owned->Height(), 10);
  EXPECT_EQ(Owned->Scale(), TFloatPoint(1, 1));
  EXPECT_EQ(Owned->Skew(), TFloatPoint(0, 0));
  EXPECT_EQ(Owned->Angle(), 0);
  EXPECT_FLOAT_EQ(Owned->LineOffset(), 0.3f);
  EXPECT_EQ(Owned->HAlign(), tah_Left);
  EXPECT_EQ(Owned->VAlign(), tav_Top);
  EXPECT_EQ(Owned->FontCharset(), 1);
  // Equal values record nothing.
  Owned->SetFont(QStringLiteral("Arial"));
  Owned->SetHeight(10);
  // Everything has been undone by now, so an available undo could come just from the two calls
  // above.
  EXPECT_FALSE(History.UndoEnable());
}

TEST_F(PlxTextHistory, ChangesMakeTheOwnerRebuild) {
  // Emptied so that the last level seen comes from SetAngle and not from the setup.
  Owner->Levels.clear();
  Owned->SetAngle(10);
  ASSERT_FALSE(Owner->Levels.empty());
  EXPECT_EQ(Owner->Levels.back(), 2);
}

}  // namespace
