/*
 * Tests page and print formats: clamping in setters, undo and redo, loading and saving as XML, and
 * copying with Assign. The fixture gives every test a new print format owned by a test view, with
 * one history that counts the recorded steps. A size change runs from the setter through the
 * history to the view, which notes the size and the step count it finds at that moment. Values and
 * steps build up within a test and the checks compare exact counts, so adding or moving a setter
 * call shifts the later numbers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "plx/PlxFormat.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxXml.h"
#include "support/TestSupport.h"

namespace {

// A document-view-like owner that lays out its pages after its format's size.
class TTestView : public TTestItem, public TPlxFormatSizeListener {
  PLX_OBJECT_CLASS(TTestView)

public:
  std::vector<TFloatPoint> Sizes;
  std::vector<int32_t> NotesRecorded;
  // Reads the size back from the format instead of taking it as an argument, so the entry proves
  // the new value was already stored when the call came. The step count is noted at the same
  // moment; -1 marks a view without a history.
  void FormatSizeChanged(TPlxFormatPage* Format) override {
    Sizes.push_back(Format->Size());
    NotesRecorded.push_back(History ? History->Count() : -1);
  }
};

// A view with a recording history and its print format.
class PlxFormat : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    History = std::make_unique<TPlxHistory>();
    View = TTestView::Create(nullptr);
    View->History = History.get();
    Format = TPlxFormatPrint::Create(View);
    // Recording is switched on last, so nothing done while the view and format are created can
    // enter the counts that the tests compare.
    History->SetEnable(true);
  }
  void TearDown() override {
    // The format goes before the view that owns it, and the history goes after both because the
    // view holds a plain pointer to it.
    Format->Free();
    View->Free();
    History.reset();
    PlxTest::TearDown();
  }
  QString Xml(TPlxObject4* object) {
    QString text;
    // A failed save is reported but does not stop the test; the caller still gets whatever text
    // there is.
    EXPECT_TRUE(object->SaveToString(text));
    return text;
  }
  std::unique_ptr<TPlxHistory> History;
  TTestView* View = nullptr;
  TPlxFormatPrint* Format = nullptr;
};

}  // namespace

TEST_F(PlxFormat, SettersClampAndRecordOnlyRealChanges) {
  // Both sides are out of range: 20000 drops to 10000 and -5 rises to 0. Setting (10000, 0)
  // afterwards equals the stored value, so the count stays at 1.
  Format->SetSize(TFloatPoint(20000, -5));
  EXPECT_EQ(Format->Size(), TFloatPoint(10000, 0));
  EXPECT_EQ(History->Count(), 1);
  Format->SetSize(TFloatPoint(10000, 0));
  EXPECT_EQ(History->Count(), 1);

  struct TCase {
    const char* Name;
    std::function<void()> Set;
    std::function<bool()> Check;
  };
  // Each entry must really change its property, since the loop expects exactly one new step from
  // the first call. The lambdas capture by reference and run while the fixture is alive.
  const TCase cases[] = {
      {"grid size up to 1000", [&] { Format->SetGridSize(TFloatPoint(1500, 10)); },
       [&] { return Format->GridSize() == TFloatPoint(1000, 10); }},
      {"paper size up to 10000", [&] { Format->SetPaperSize(TFloatPoint(-1, 12000)); },
       [&] { return Format->PaperSize() == TFloatPoint(0, 10000); }},
      {"border up to 10000", [&] { Format->SetBorder(TFloatPoint(3, 10001)); },
       [&] { return Format->Border() == TFloatPoint(3, 10000); }},
      {"margin side by side", [&] { Format->SetMargin(TFloatRect(-1, 2, 20000, 4)); },
       [&] { return Format->Margin() == TFloatRect(0, 2, 10000, 4); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int32_t before = History->Count();
    c.Set();
    EXPECT_TRUE(c.Check());
    EXPECT_EQ(History->Count(), before + 1);
    c.Set();  // the clamped value again
    EXPECT_EQ(History->Count(), before + 1);
  }
  // The margin is compared as a whole: one changed side is a change.
  Format->SetMargin(TFloatRect(0, 2, 10000, 5));
  // One step from the size, four from the table and one from this margin make 6.
  EXPECT_EQ(History->Count(), 6);
}

TEST_F(PlxFormat, UndoAndRedoRestoreEveryProperty) {
  Format->SetDpi(300);
  History->Undo();
  EXPECT_EQ(Format->Dpi(), 96);
  History->Redo();
  EXPECT_EQ(Format->Dpi(), 300);

  Format->SetUnits(u_Inch);
  Format->SetFormatName(QStringLiteral("A4"));
  Format->SetProducerName(QStringLiteral("Maker"));
  Format->SetModelName(QStringLiteral("Model"));
  Format->SetMargin(TFloatRect(1, 2, 3, 4));
  Format->SetPaperSize(TFloatPoint(100, 200));
  // Six undos match the six setters since the Dpi was redone, so the Dpi step itself stays
  // applied. The values expected below are the defaults of a new print format.
  for (int i = 0; i < 6; ++i) History->Undo();
  EXPECT_EQ(Format->Units(), u_Px);
  EXPECT_EQ(Format->FormatName(), QString());
  EXPECT_EQ(Format->ProducerName(), QString());
  EXPECT_EQ(Format->ModelName(), QString());
  EXPECT_EQ(Format->Margin(), TFloatRect(5, 5, 5, 5));
  EXPECT_EQ(Format->PaperSize(), TFloatPoint(210, 297));
  for (int i = 0; i < 6; ++i) History->Redo();
  EXPECT_EQ(Format->Units(), u_Inch);
  EXPECT_EQ(Format->FormatName(), QStringLiteral("A4"));
  EXPECT_EQ(Format->ModelName(), QStringLiteral("Model"));
  EXPECT_EQ(Format->Margin(), TFloatRect(1, 2, 3, 4));
}

TEST_F(PlxFormat, SizeTellsTheViewAfterStoringButUndoAndReadingDoNot) {
  Format->SetSize(TFloatPoint(1920, 1080));
  // Stops the test here if the view was not told, because the next lines index the first entry.
  ASSERT_EQ(View->Sizes.size(), 1u);
  EXPECT_EQ(View->Sizes[0], TFloatPoint(1920, 1080));
  // The size's own undo step is recorded before the view resizes its pages.
  EXPECT_EQ(View->NotesRecorded[0], 1);
  History->Undo();
  EXPECT_EQ(Format->Size(), TFloatPoint(800, 600));
  EXPECT_EQ(View->Sizes.size(), 1u);
  TPlxXml xml;
  // Only X is given, so Y is 600, its default. X stays above the setter's limit of 10000, as
  // loading does not clamp.
  xml.LoadFromString(QStringLiteral("<TPlxFormatPrint Size.X=\"20000\"/>"));
  ASSERT_TRUE(Format->Load(xml, nullptr));
  EXPECT_EQ(Format->Size(), TFloatPoint(20000, 600));  // stored as read
  EXPECT_EQ(View->Sizes.size(), 1u);
  // A page format owned by something else tells nobody.
  TTestItem* page = TTestItem::Create(nullptr);
  TPlxFormatPage* pageFormat = TPlxFormatPage::Create(page);
  pageFormat->SetSize(TFloatPoint(10, 10));
  EXPECT_EQ(pageFormat->Size(), TFloatPoint(10, 10));
  pageFormat->Free();
  page->Free();
}

TEST_F(PlxFormat, AttributesAndDefaults) {
  // A new print format has no name and writes no attribute at all.
  EXPECT_EQ(Format->FormatName(), QString());
  // Drops the first line of the saved text, so that an equals sign there cannot fail the check for
  // attributes below.
  const QString element = Xml(Format).section(QLatin1Char('\n'), 1).trimmed();
  EXPECT_TRUE(element.startsWith(QStringLiteral("<TPlxFormatPrint"))) << element.toStdString();
  EXPECT_FALSE(element.contains(QLatin1Char('='))) << element.toStdString();

  // A new page format is "Standart" and says so; one read without "Format" is nameless.
  TPlxFormatPage* page = TPlxFormatPage::Create(nullptr);
  EXPECT_EQ(page->FormatName(), QStringLiteral("Standart"));
  EXPECT_TRUE(Xml(page).contains(QStringLiteral("Format=\"Standart\"")));
  TPlxXml xml;
  xml.LoadFromString(QStringLiteral("<TPlxFormatPage Dpi=\"72.5\" Units=\"2\"/>"));
  ASSERT_TRUE(page->Load(xml, nullptr));
  EXPECT_EQ(page->FormatName(), QString());
  EXPECT_FLOAT_EQ(page->Dpi(), 72.5f);
  EXPECT_EQ(page->Units(), u_Cm);
  // A decimal comma is accepted as well as a point. Units that are not a number fall back to u_Px,
  // replacing the u_Cm from the previous load, and the absent Size.X gives 800.
  xml.LoadFromString(QStringLiteral("<TPlxFormatPage Dpi=\"72,5\" Units=\"x\" Size.Y=\"1\"/>"));
  ASSERT_TRUE(page->Load(xml, nullptr));
  EXPECT_FLOAT_EQ(page->Dpi(), 72.5f);
  EXPECT_EQ(page->Units(), u_Px);
  EXPECT_EQ(page->Size(), TFloatPoint(800, 1));
  // An unreadable Dpi returns to the default 96 rather than keeping the 72.5 loaded before, which
  // also shows that "72,5" was really parsed above.
  xml.LoadFromString(QStringLiteral("<TPlxFormatPage Dpi=\"many\" Units=\"9\"/>"));
  ASSERT_TRUE(page->Load(xml, nullptr));
  EXPECT_EQ(page->Dpi(), 96);
  EXPECT_EQ(page->Units(), u_Px);

  // Written attributes read back into a fresh format; only changed values are written.
  Format->SetSize(TFloatPoint(1920, 600));
  Format->SetProducerName(QStringLiteral("Maker"));
  Format->SetMargin(TFloatRect(5, 5, 5, 7));
  Format->SetDpi(72.5f);
  const QString text = Xml(Format);
  EXPECT_TRUE(text.contains(QStringLiteral("Size.X=\"1920\"")));
  EXPECT_FALSE(text.contains(QStringLiteral("Size.Y")));
  EXPECT_TRUE(text.contains(QStringLiteral("Producer=\"Maker\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("Margin.Y2=\"7\"")));
  EXPECT_FALSE(text.contains(QStringLiteral("Margin.X1")));
  TPlxFormatPrint* read = TPlxFormatPrint::Create(nullptr);
  ASSERT_TRUE(read->LoadFromString(text));
  EXPECT_EQ(read->Size(), TFloatPoint(1920, 600));
  EXPECT_EQ(read->ProducerName(), QStringLiteral("Maker"));
  EXPECT_EQ(read->Margin(), TFloatRect(5, 5, 5, 7));
  EXPECT_FLOAT_EQ(read->Dpi(), 72.5f);
  // A page format's element is refused by a print format.
  EXPECT_FALSE(read->LoadFromString(Xml(page)));
  read->Free();
  page->Free();
}

TEST_F(PlxFormat, AssignCopiesEachLevelItsClassesShare) {
  TPlxFormatPrint* from = TPlxFormatPrint::Create(nullptr);
  from->SetDpi(150);
  from->SetFormatName(QStringLiteral("A5"));
  from->SetSize(TFloatPoint(5, 6));
  from->SetModelName(QStringLiteral("M"));
  from->SetGridSize(TFloatPoint(2, 3));
  TPlxFormatPage* page = TPlxFormatPage::Create(nullptr);
  // The source is a print format and the target a page format, so only what both classes have can
  // be copied.
  page->Assign(from);
  EXPECT_EQ(page->Dpi(), 150);
  EXPECT_EQ(page->FormatName(), QStringLiteral("A5"));
  EXPECT_EQ(page->Size(), TFloatPoint(5, 6));
  // The second argument only sets how far the copy goes: values still come from the first, so the
  // size becomes (5, 6) while the model name "M" is left out. The call without it then copies the
  // model name too.
  Format->Assign(from, page);  // limited to the page format's levels
  EXPECT_EQ(Format->Size(), TFloatPoint(5, 6));
  EXPECT_EQ(Format->ModelName(), QString());
  Format->Assign(from);
  EXPECT_EQ(Format->ModelName(), QStringLiteral("M"));
  EXPECT_EQ(Format->GridSize(), TFloatPoint(2, 3));
  from->Free();
  page->Free();
}
