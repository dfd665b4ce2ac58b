/*
 * Checks XML reading and writing at three depths: single attribute values, notes within a TPlxXml
 * document, and whole object trees saved and loaded as text or files. The value tests drive two
 * tables through ReadAs and WriteAs, each row on a fresh document, while a TLocaleScope holds the
 * locale under test. The note tests call TPlxXmlNote directly and look at the pugixml node beneath
 * it, so what was stored is checked apart from what reads back. The document tests build trees
 * from the test classes, whose objects are freed by hand through their topmost owner.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <clocale>
#include <cmath>
#include <limits>

#include "plx/PlxObjectEx.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxXml.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers compare the
// result with content they know.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the test body under the C library's and Qt's locale of the given name and the process-wide
// format settings taken from it, restoring "C" afterwards.
class TLocaleScope {
public:
  // Enter runs while the argument of mSettings is being built, so both locales are already
  // switched when the format settings are taken from the returned QLocale.
  explicit TLocaleScope(const char* name) : mSettings(FormatSettingsFromLocale(Enter(name))) {}
  // The body runs before mSettings is destroyed, so the C library and Qt are back on "C" by the
  // time the scoped format settings end.
  ~TLocaleScope() {
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
  }

private:
  static QLocale Enter(const char* name) {
    std::setlocale(LC_ALL, name);
    // Qt wants the name without its encoding: "ru_RU.UTF-8" is cut at the dot to "ru_RU", while
    // "C" has no dot and passes unchanged.
    const QLocale locale(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0));
    QLocale::setDefault(locale);
    return locale;
  }
  TScopedFormatSettings mSettings;
};

// Picks which overload of GetProperty or SetProperty a table row exercises.
enum TKind { kBool, kInt, kColor, kFloat, kString };

// Def and Expected are doubles so that one table serves every kind: a double holds each 32-bit
// integer, each colour and each float exactly, which lets the test compare with plain equality.
struct TReadCase {
  TKind Kind;
  const char* Text;  // nullptr: no attribute
  double Def;
  double Expected;
};

struct TWriteCase {
  TKind Kind;
  double Value;
  double Def;
  const char* Expected;  // nullptr: nothing written
};

// The cast of def selects the overload, and the result is widened back to double for comparison.
// Booleans come back as 1 or 0. No table row uses kString, because strings have a test of their
// own.
double ReadAs(const TPlxXmlNote& note, TKind kind, double def) {
  const QString name = QStringLiteral("A");
  switch (kind) {
    case kBool:
      return note.GetProperty(name, def != 0) ? 1 : 0;
    case kInt:
      return note.GetProperty(name, static_cast<int32_t>(def));
    case kColor:
      return note.GetProperty(name, static_cast<TColor32>(def));
    case kFloat:
      return note.GetProperty(name, static_cast<float>(def));
    case kString:
      break;
  }
  return 0;
}

// Value and default are narrowed to the same type before the call, so the "equal to the default"
// decision is made on what the overload really receives, for example 0.1f and not 0.1.
void WriteAs(TPlxXmlNote& note, TKind kind, double value, double def) {
  const QString name = QStringLiteral("A");
  switch (kind) {
    case kBool:
      note.SetProperty(name, value != 0, def != 0);
      break;
    case kInt:
      note.SetProperty(name, static_cast<int32_t>(value), static_cast<int32_t>(def));
      break;
    case kColor:
      note.SetProperty(name, static_cast<TColor32>(value), static_cast<TColor32>(def));
      break;
    case kFloat:
      note.SetProperty(name, static_cast<float>(value), static_cast<float>(def));
      break;
    case kString:
      break;
  }
}

// NaN differs from itself, which is what the last two write rows depend on.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Text that does not parse gives the default, which is why "yes" appears with both defaults.
// Integers outside 32 bits count as unparsable: 2147483648 is one above the largest int32_t and
// gives 9. Colours keep their low 32 bits instead: "-1" becomes 4294967295 and "$1FF00FF00"
// becomes $FF00FF00. Floats accept a point or a comma, but NaN, infinity and values too large for
// a float, such as 1e300, give the default.
const TReadCase kReadCases[] = {
    {kBool, "-1", 0, 1},        {kBool, "0", 1, 0},          {kBool, "1", 0, 1},
    {kBool, "true", 0, 1},      {kBool, "FALSE", 1, 0},      {kBool, "2.5", 0, 1},
    {kBool, "yes", 1, 1},       {kBool, "yes", 0, 0},        {kBool, nullptr, 1, 1},
    {kBool, "", 1, 1},          {kInt, "42", 0, 42},         {kInt, "-7", 0, -7},
    {kInt, "$1F", 0, 31},       {kInt, "abc", 5, 5},         {kInt, "1.5", 5, 5},
    {kInt, "2147483648", 9, 9}, {kInt, nullptr, 3, 3},       {kColor, "$FF00FF00", 0, 4278255360.0},
    {kColor, "-1", 0, 4294967295.0}, {kColor, "4278255360", 0, 4278255360.0},
    {kColor, "$1FF00FF00", 0, 4278255360.0}, {kColor, "red", 7, 7},
    {kFloat, "1.5", 0, 1.5},    {kFloat, "1,5", 0, 1.5},     {kFloat, "72.5", 96, 72.5},
    {kFloat, "-2E3", 0, -2000}, {kFloat, "abc", 96, 96},     {kFloat, "NAN", 3, 3},
    {kFloat, "nan", 3, 3},      {kFloat, "INF", 3, 3},       {kFloat, "1e300", 3, 3},
    {kFloat, "1.2.3", 3, 3},    {kFloat, nullptr, 96, 96},
};

// Colours are written as eight hex digits with leading zeros, so 16711680 becomes "$00FF0000".
// Floats are widened to double and written with up to 15 significant digits, so 0.1f shows its
// rounding as 0.100000001490116. A NaN is written even when the default is NaN, since the two do
// not compare equal.
const TWriteCase kWriteCases[] = {
    {kBool, 1, 0, "-1"},
    {kBool, 0, 0, nullptr},
    {kBool, 0, 1, "0"},
    {kInt, -7, 0, "-7"},
    {kInt, 3, 3, nullptr},
    {kColor, 4278255360.0, 0, "$FF00FF00"},
    {kColor, 16711680.0, 4294967295.0, "$00FF0000"},
    {kColor, 4294967295.0, 4294967295.0, nullptr},
    {kFloat, 0.1, 0, "0.100000001490116"},
    {kFloat, 96, 0, "96"},
    {kFloat, 1.5, 0, "1.5"},
    {kFloat, 0.5, 0, "0.5"},
    {kFloat, -2.25, 0, "-2.25"},
    {kFloat, 1e20, 0, "1.00000002004088E20"},
    {kFloat, 1.5e-6, 0, "1.50000005305628E-6"},
    {kFloat, 96, 96, nullptr},
    {kFloat, kNaN, 0, "NAN"},
    {kFloat, kNaN, kNaN, "NAN"},
};

// The parameter is the locale name handed to TLocaleScope.
class PlxXmlValues : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(PlxXmlValues, EncodeAndDecodeTheSameUnderEveryLocale) {
  TLocaleScope locale(GetParam());
  // Stops the run if the locale did not take effect; otherwise the comma run would silently repeat
  // the point run and prove nothing.
  ASSERT_EQ(DecimalSeparator(), QLatin1Char(std::string(GetParam()) == "C" ? '.' : ','));
  for (const TReadCase& c : kReadCases) {
    TPlxXml xml;
    TPlxXmlNote root = xml.Root();
    // A string equal to its default is not written, so the default here is a control character
    // that no row uses. That way the row with empty text really gets an empty attribute, which
    // differs from the nullptr rows with none.
    if (c.Text) root.SetProperty(QStringLiteral("A"), QString::fromLatin1(c.Text), QStringLiteral("\x01"));
    EXPECT_EQ(ReadAs(root, c.Kind, c.Def), c.Expected) << "kind " << c.Kind << " text " << (c.Text ? c.Text : "(none)");
  }
  for (const TWriteCase& c : kWriteCases) {
    TPlxXml xml;
    TPlxXmlNote root = xml.Root();
    WriteAs(root, c.Kind, c.Value, c.Def);
    // A missing attribute comes back from pugixml as an empty handle that tests as false, so "not
    // written" can be told from "written empty".
    const pugi::xml_attribute attribute = root.Node().attribute("A");
    if (!c.Expected) {
      EXPECT_FALSE(attribute) << "kind " << c.Kind << " value " << c.Value;
      continue;
    }
    ASSERT_TRUE(attribute) << "kind " << c.Kind << " value " << c.Value;
    EXPECT_STREQ(attribute.value(), c.Expected);
    // Written values read back (a NaN as the default).
    const double back = ReadAs(root, c.Kind, 12345);
    // "NAN" is refused on reading, so the default 12345 comes back. Other floats are compared
    // after narrowing: 0.1 was stored as 0.1f, and the 15 digits written must restore exactly that
    // float.
    if (std::isnan(c.Value))
      EXPECT_EQ(back, 12345);
    else
      EXPECT_EQ(back, c.Kind == kFloat ? static_cast<double>(static_cast<float>(c.Value)) : c.Value);
  }
}

// Test names may hold only letters, digits and underscores, so "ru_RU.UTF-8" cannot serve as one.
// The names go by position instead: index 0 must stay the locale with the decimal point.
INSTANTIATE_TEST_SUITE_P(Locales, PlxXmlValues, ::testing::Values("C", "ru_RU.UTF-8"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Point" : "Comma"); });

TEST(PlxXmlNote, StringsAreWrittenUnlessEqualToTheDefaultAndReadAsTheyStand) {
  TPlxXml xml;
  TPlxXmlNote root = xml.Root();
  root.SetProperty(QStringLiteral("Same"), QStringLiteral("x"), QStringLiteral("x"));
  root.SetProperty(QStringLiteral("Text"), QStringLiteral("a<b>&\"c\"\tРус"), QString());
  EXPECT_FALSE(root.Node().attribute("Same"));
  EXPECT_EQ(root.GetProperty(QStringLiteral("Text"), QStringLiteral("d")), QStringLiteral("a<b>&\"c\"\tРус"));
  EXPECT_EQ(root.GetProperty(QStringLiteral("Missing"), "d"), QStringLiteral("d"));
  // An empty string that differs from the default is written as an empty attribute and reads back
  // empty. For strings, present but empty is not the same as missing, unlike the boolean row with
  // empty text, which gives the default.
  root.SetProperty(QStringLiteral("Empty"), QString(), QStringLiteral("d"));
  EXPECT_EQ(root.GetProperty(QStringLiteral("Empty"), QStringLiteral("d")), QString());
}

// Each component is its own attribute and is left out when it equals the same component of the
// default. Wide differs in X alone, so just Wide.X is stored; Box matches entirely and leaves no
// trace.
TEST(PlxXmlNote, CompoundValuesCompareAndWriteEachComponent) {
  TPlxXml xml;
  TPlxXmlNote root = xml.Root();
  root.SetProperty(QStringLiteral("Size"), TFloatPoint(800, 600), TFloatPoint(800, 600));
  root.SetProperty(QStringLiteral("Wide"), TFloatPoint(1920, 600), TFloatPoint(800, 600));
  root.SetProperty(QStringLiteral("Margin"), TFloatRect(5, 5, 7.5f, 5), TFloatRect(5, 5, 5, 5));
  root.SetProperty(QStringLiteral("Cell"), TPoint(-1, 2), TPoint(0, 0));
  root.SetProperty(QStringLiteral("Box"), TRect(1, 2, 3, 4), TRect(1, 2, 3, 4));
  QStringList names;
  for (const pugi::xml_attribute& a : root.Node().attributes()) names << QString::fromUtf8(a.name());
  EXPECT_EQ(names, (QStringList{QStringLiteral("Wide.X"), QStringLiteral("Margin.X2"), QStringLiteral("Cell.X"),
                                QStringLiteral("Cell.Y")}));
  // Wide.Y was not stored, so 600 comes from the default passed here. A reader must therefore pass
  // the same default as the writer, or the omitted components change.
  EXPECT_EQ(root.GetProperty(QStringLiteral("Wide"), TFloatPoint(800, 600)), TFloatPoint(1920, 600));
  EXPECT_EQ(root.GetProperty(QStringLiteral("Margin"), TFloatRect(5, 5, 5, 5)), TFloatRect(5, 5, 7.5f, 5));
  EXPECT_EQ(root.GetProperty(QStringLiteral("Cell"), TPoint(9, 9)), TPoint(-1, 2));
  EXPECT_EQ(root.GetProperty(QStringLiteral("Box"), TRect(1, 2, 3, 4)), TRect(1, 2, 3, 4));
}

TEST(PlxXmlNote, ChildrenAreFoundByExactNameAndCreatedInOrder) {
  TPlxXml xml;
  xml.LoadFromString(QStringLiteral("<R><!-- c --><a/>text<B/><b/></R>"));
  const TPlxXmlNote root = xml.Root();
  EXPECT_EQ(root.Name(), QStringLiteral("R"));
  // The four children are a, the text, B and b; text counts as a child, so the positions below
  // include it.
  EXPECT_EQ(root.ChildCount(), 4);  // comments are dropped by the reader
  EXPECT_FALSE(root.ChildNodes()[1].IsElement());
  // Index 3 is b. A search that ignored case would stop at B, index 2.
  EXPECT_EQ(root.FindNote(QStringLiteral("b")).Node(), root.ChildNodes()[3].Node());
  EXPECT_TRUE(root.FindNote(QStringLiteral("c")).IsNull());
  TPlxXmlNote added = xml.Root().CreateNote(QStringLiteral("New"));
  EXPECT_EQ(xml.Root().ChildNodes().back(), added);
}

// --- Whole documents --------------------------------------------------------------------------------

using PlxXmlDocument = PlxTest;

// Fixes the saved form byte for byte: attribute order, two-space indents, escaping, and the
// omission of values that equal their defaults. Any change to the writer's layout shows up here.
TEST_F(PlxXmlDocument, ASavedTreeHasTheExactExpectedText) {
  TTestPage* page = TTestPage::Create(nullptr);
  page->Count = 3;
  TTestItem* first = TTestItem::Create(page->Items());
  TTestItem* deleted = TTestItem::Create(page->Items());
  TTestItem* last = TTestDerivedItem::Create(page->Items());
  first->SetData(QStringLiteral("A \"quoted\" <text>"));
  first->Color = 0x00FF0000u;
  // The item stays in the list but must be absent from the saved text.
  deleted->SetDelete(true);
  last->SetVisible(false);
  last->SetSize(TFloatPoint(1920, 600));
  last->Weight = 0.1f;
  last->Lines << QStringLiteral("one");

  QString text;
  ASSERT_TRUE(page->SaveToString(text));
  EXPECT_EQ(text, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<TTestPage Count=\"3\">\n"
                                 "  <TTestList>\n"
                                 "    <TTestItem Data=\"A &quot;quoted&quot; &lt;text>\" Color=\"$00FF0000\" />\n"
                                 "    <TTestDerivedItem Visible=\"0\" Weight=\"0.100000001490116\" Size.X=\"1920\">\n"
                                 "      <Line>one</Line>\n"
                                 "    </TTestDerivedItem>\n"
                                 "  </TTestList>\n"
                                 "</TTestPage>\n"));

  // Only deleted items: no list element at all.
  first->SetDelete(true);
  last->SetDelete(true);
  ASSERT_TRUE(page->SaveToString(text));
  EXPECT_EQ(text, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TTestPage Count=\"3\" />\n"));
  page->Free();
}

// Equal text alone would not reveal data lost on the first save, since both texts would lack it,
// so the loaded values are checked as well.
TEST_F(PlxXmlDocument, SaveToStringThenLoadFromStringGivesTheSameText) {
  TTestPage* page = TTestPage::Create(nullptr);
  // An XML parser turns a carriage return and line feed into a single line feed unless the
  // carriage return is written as a character reference, so this text survives only if the writer
  // escapes it.
  page->SetData(QStringLiteral("line 1\r\nline 2\nend"));
  page->SetVisible(false);
  for (int i = 0; i < 3; ++i) {
    TTestItem* item = TTestItem::Create(page->Items());
    item->SetData(QString::number(i));
    item->Weight = 0.25f * static_cast<float>(i);
  }
  TTestItem* spaced = TTestItem::Create(page->Items());
  // A line of one blank, a line with an inner line break and an empty line are the ones a reader
  // could trim, split or drop; all three must return, in order.
  spaced->Lines << QStringLiteral(" ") << QStringLiteral("first\r\nsecond") << QString();
  QString text;
  ASSERT_TRUE(page->SaveToString(text));

  TTestPage* copy = TTestPage::Create(nullptr);
  ASSERT_TRUE(copy->LoadFromString(text));
  QString again;
  ASSERT_TRUE(copy->SaveToString(again));
  EXPECT_EQ(again, text);
  EXPECT_EQ(copy->Data(), QStringLiteral("line 1\r\nline 2\nend"));
  EXPECT_FALSE(copy->Visible());
  ASSERT_EQ(copy->Items()->Count(), 4);
  const auto* loaded = static_cast<const TTestItem*>(copy->Items()->Item(3));
  EXPECT_EQ(loaded->Lines, (QStringList{QStringLiteral(" "), QStringLiteral("first\r\nsecond"), QString()}));
  EXPECT_EQ(copy->Items()->Item(0)->Owner(), copy->Items());
  page->Free();
  copy->Free();
}

TEST_F(PlxXmlDocument, ReadingEndsWithOneLevelTwoRunAndReplacesTheListItems) {
  TTestPage* page = TTestPage::Create(nullptr);
  TTestItem* old = TTestItem::Create(page->Items());
  // The name is taken now because loading destroys the old item; afterwards it serves to find that
  // item's destruction in the log.
  const QString oldName = old->UniqueName();
  page->Runs = 0;
  // Emptied so that the last level seen below can come only from the load.
  page->Levels.clear();
  ASSERT_TRUE(page->LoadFromString(QStringLiteral(
      "<TTestPage Data=\"p\"><TTestList><TTestItem Data=\"a\"/><TTestItem Data=\"b\"/></TTestList></TTestPage>")));
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + oldName), 1);
  ASSERT_EQ(page->Items()->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(page->Items()->Item(1))->Data(), QStringLiteral("b"));
  EXPECT_EQ(page->Levels.back(), 2);
  // Zero shows that every update begun during the load was also ended.
  EXPECT_EQ(page->UpdateCount(), 0);
  page->Free();
}

// Of the elements in the list, two TTestItem and the TTestBadReader become items. The stray text,
// the comment, TUnknown, TPlxHistoryNote and the lower-case ttestitem add nothing, and an item
// whose reading fails does not make the whole load fail.
TEST_F(PlxXmlDocument, TheListReaderSkipsUnknownElementsAndKeepsItemsThatFailToRead) {
  TTestList* list = TTestList::Create(nullptr);
  ASSERT_TRUE(list->LoadFromString(QStringLiteral(
      "<TTestList>text<TTestItem Data=\"1\"/><!-- note --><TUnknown Data=\"x\"/><TPlxHistoryNote/>"
      "<ttestitem/><TTestBadReader Visible=\"0\"/><TTestItem Data=\"2\"><Inner/></TTestItem></TTestList>")));
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(static_cast<TTestItem*>(list->Item(0))->Data(), QStringLiteral("1"));
  // Read up to its failure: the attribute read before it stays.
  EXPECT_EQ(list->Item(1)->ClassName(), QStringLiteral("TTestBadReader"));
  EXPECT_FALSE(static_cast<TPlxObject5*>(list->Item(1))->Visible());
  EXPECT_EQ(static_cast<TTestItem*>(list->Item(2))->Data(), QStringLiteral("2"));
  list->Free();
}

// The root's name must match the class exactly, case included. Both attributes differ from a new
// item's values, so reading even one of them would show.
TEST_F(PlxXmlDocument, ARootOfAnotherClassIsRefusedAndNothingIsRead) {
  TTestItem* item = TTestItem::Create(nullptr);
  EXPECT_FALSE(item->LoadFromString(QStringLiteral("<TTestOther Visible=\"0\" Data=\"x\"/>")));
  EXPECT_FALSE(item->LoadFromString(QStringLiteral("<ttestitem Visible=\"0\" Data=\"x\"/>")));
  EXPECT_TRUE(item->Visible());
  EXPECT_EQ(item->Data(), QString());
  TTestList* list = TTestList::Create(nullptr);
  TTestItem::Create(list);
  EXPECT_FALSE(list->LoadFromString(QStringLiteral("<TTestPage><TTestItem/></TTestPage>")));
  // The old item is still there, so the root is checked before the list is emptied.
  EXPECT_EQ(list->Count(), 1);
  list->Free();
  item->Free();
}

// Covers empty text, text without markup, cut-off and mismatched tags, and a declaration or byte
// order mark with no root after it. TPlxXml throws on bad input, whereas the object's
// LoadFromString must answer false; an escaping exception would fail the test.
TEST_F(PlxXmlDocument, BrokenOrEmptyTextIsRefusedWithoutAnException) {
  TTestItem* item = TTestItem::Create(nullptr);
  for (const char* text : {"", "garbage", "<TTestItem", "<TTestItem Data=\"x\"></TTestOther>", "<?xml version=\"1.0\"?>",
                           "<TTestItem Data=\"x\" Data=\"y\"", "\xEF\xBB\xBF", "<a><b></a>"}) {
    EXPECT_FALSE(item->LoadFromString(QString::fromUtf8(text))) << text;
  }
  EXPECT_EQ(item->Data(), QString());
  // No DOCTYPE or external entity is followed.
  EXPECT_TRUE(item->LoadFromString(QStringLiteral(
      "<!DOCTYPE TTestItem SYSTEM \"http://127.0.0.1:9/x.dtd\"><TTestItem Data=\"&amp;ok\"/>")));
  EXPECT_EQ(item->Data(), QStringLiteral("&ok"));
  item->Free();
}

TEST_F(PlxXmlDocument, FilesInUtf8AndUtf16WithAByteOrderMarkLoad) {
  const QString folder = MakeTestDir(QStringLiteral("xml"));
  const QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<TTestItem Data=\"Привет\"/>\r\n");
  QByteArray utf16("\xFF\xFE", 2);
  const QString text16 = body.arg(QStringLiteral("utf-16"));
  // Writes each UTF-16 unit low byte first, as the FF FE mark announces: "П", U+041F, becomes 1F
  // 04.
  for (const QChar ch : text16) {
    utf16.append(static_cast<char>(ch.unicode() & 0xFF));
    utf16.append(static_cast<char>(ch.unicode() >> 8));
  }
  const std::pair<const char*, QByteArray> files[] = {
      {"plain.xml", body.arg(QStringLiteral("utf-8")).toUtf8()},
      {"bom.xml", QByteArray("\xEF\xBB\xBF") + body.arg(QStringLiteral("utf-8")).toUtf8()},
      {"utf16.xml", utf16},
  };
  for (const auto& [name, bytes] : files) {
    // The name is appended without a separator, so the folder path from MakeTestDir has to end
    // with one.
    const QString path = folder + QString::fromLatin1(name);
    ASSERT_TRUE(WriteTestFile(path, bytes));
    // A new item for each file keeps the text of one load from passing as the result of the next.
    TTestItem* item = TTestItem::Create(nullptr);
    EXPECT_TRUE(item->Load(path)) << name;
    EXPECT_EQ(item->Data(), QStringLiteral("Привет")) << name;
    item->Free();
  }
  TTestItem* item = TTestItem::Create(nullptr);
  EXPECT_FALSE(item->Load(folder + QStringLiteral("missing.xml")));
  EXPECT_FALSE(item->Load(folder));
  item->Free();
}

TEST_F(PlxXmlDocument, SaveWritesUtf8WithoutAByteOrderMarkAndFailsForAMissingFolder) {
  const QString folder = MakeTestDir(QStringLiteral("save"));
  TTestItem* item = TTestItem::Create(nullptr);
  item->SetData(QStringLiteral("Привет"));
  ASSERT_TRUE(item->Save(folder + QStringLiteral("doc.xml")));
  const QByteArray bytes = ReadAll(folder + QStringLiteral("doc.xml"));
  EXPECT_EQ(bytes, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TTestItem Data=\"") +
                       QStringLiteral("Привет").toUtf8() + "\" />\n");
  // Saving again replaces the content.
  item->SetData(QStringLiteral("b"));
  ASSERT_TRUE(item->Save(folder + QStringLiteral("doc.xml")));
  // The new text is shorter than the old, so an overwrite that did not cut the file would leave a
  // tail behind.
  EXPECT_EQ(ReadAll(folder + QStringLiteral("doc.xml")),
            QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TTestItem Data=\"b\" />\n"));

  EXPECT_FALSE(item->Save(folder + QStringLiteral("no/such/folder/doc.xml")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("no")));
  // Hidden entries are listed too, so a leftover temporary file from any of the saves would be
  // found.
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("doc.xml")});
  item->Free();
}

TEST_F(PlxXmlDocument, ASaveThatFailsPartWayLeavesThePreviousFileAsItWas) {
  const QString folder = MakeTestDir(QStringLiteral("failing"));
  const QString path = folder + QStringLiteral("doc.xml");
  TTestItem* item = TTestItem::Create(nullptr);
  item->SetData(QStringLiteral("old"));
  ASSERT_TRUE(item->Save(path));
  const QByteArray before = ReadAll(path);
  // A document far larger than the file-size limit of the child process that saves it.
  item->SetData(QString(200000, QLatin1Char('x')));

  // The size limit applies to a whole process and its hard part cannot normally be raised again,
  // so the failing save runs in a child and the test process keeps its own limits.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process at the limit. When ignored, the write fails with an
    // error instead, and Save gets the chance to report it.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The exit code is 0 when Save returned false, as it should here. _exit skips the exit
    // handlers and stream buffers copied from the parent, which would otherwise run or be flushed
    // twice.
    _exit(item->Save(path) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code, so this must hold before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed save reported success";
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("doc.xml")});
  item->Free();
}

TEST(PlxXml, WritingUtf16GivesAByteOrderMarkAndReadsBack) {
  TPlxXml xml;
  // Root() hands out a note that refers to the document, so changes made through this temporary
  // stay in xml.
  xml.Root().SetName(QStringLiteral("Doc"));
  xml.Root().SetProperty(QStringLiteral("T"), QStringLiteral("Ω"), QString());
  xml.SetEncoding(QStringLiteral("utf-16"));
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  xml.SaveToStream(buffer);
  const QByteArray bytes = buffer.data();
  ASSERT_GE(bytes.size(), 4);
  // The length is given because the expected bytes end in a zero: FF FE, then "<" as 3C 00.
  // Without it the array would stop before that zero.
  EXPECT_EQ(bytes.left(4), QByteArray("\xFF\xFE<\0", 4));
  // Saving left the position at the end of the buffer, where a load would find nothing to read.
  buffer.seek(0);
  TPlxXml back;
  back.LoadFromStream(buffer);
  EXPECT_EQ(back.Encoding(), QStringLiteral("utf-16"));
  EXPECT_EQ(back.Root().GetProperty(QStringLiteral("T"), QString()), QStringLiteral("Ω"));
  EXPECT_THROW(back.LoadFromString(QStringLiteral("<a>")), EPlxXmlError);
  // A failed read leaves the document as it was.
  EXPECT_EQ(back.Root().Name(), QStringLiteral("Doc"));
}
