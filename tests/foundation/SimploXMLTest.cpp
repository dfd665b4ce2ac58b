/*
 * Checks an XML reader and writer, the element tree between them and the text helpers they rest
 * on. Texts are loaded into a tree and compared through a compact picture of it, while trees built
 * by hand are compared with the text they write. A second reader, built here from ScanTags' item
 * list, serves as the reference for thousands of pieced-together texts. Further tests cover very
 * deep and very long input, on a small thread stack where depth matters, and files in several
 * encodings, including loads and saves that fail.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "foundation/SimploXML.h"
#include "foundation/SimploXMLUtils.h"
#include "support/TestSupport.h"

namespace {
const QString Decl16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n");
const QString Decl8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");

// A compact picture of a tree: name, "=" and the quoted text when there is one, children in
// braces; siblings separated by ";".
QString Dump(const TElementDocXML* e);
// Dump and DumpChildren call each other once per level, so they suit shallow trees only. An
// element r holding a with the text x and an empty b gives r{a="x";b}.
QString DumpChildren(const TElementDocXML* e) {
  QStringList parts;
  for (const TElementDocXML* c : e->Elements()) parts << Dump(c);
  return parts.join(QLatin1Char(';'));
}
QString Dump(const TElementDocXML* e) {
  QString s = e->Name();
  // An element without text and one with an empty text look the same in the picture.
  if (!e->Text().isEmpty()) s += QStringLiteral("=\"") + e->Text() + QLatin1Char('"');
  if (!e->Elements().empty()) s += QLatin1Char('{') + DumpChildren(e) + QLatin1Char('}');
  return s;
}
// Doc() is a holder above the top-level elements. Only its children are pictured, so a text set on
// the holder itself does not show.
QString DumpDoc(const TSimploXML& xml) { return DumpChildren(xml.Doc()); }

struct ReadCase {
  const char16_t* Text;
  const char16_t* Tree;
};

// A closing tag counts only when it names the innermost open element; any other becomes a child
// that stays open. In <r></q></r> the /q opens inside r, and /r then opens inside /q, which gives
// r{/q{/r}}.
const ReadCase kReadCases[] = {
    {u"<a>x</a>", u"a=\"x\""},
    {u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<a>a &lt; b</a>", u"a=\"a < b\""},
    {u"<r><a>&lt;x&gt; &amp;lt; &lt;gt;</a></r>", u"r{a=\"<x> &amp;lt; <gt;\"}"},
    // Blank texts (all characters up to U+0020) vanish; other texts keep their blanks, and a
    // no-break space is no blank.
    {u"<r><a> \t\r\n</a><b> x </b><c>\u00A0</c></r>", u"r{a;b=\" x \";c=\"\u00A0\"}"},
    {u"<r><a></a><b/><x /></r>", u"r{a;b;x }"},
    // The last item is not read at a top-level boundary.
    {u"<a/>", u""},
    {u"<?xml version=\"1.0\"?><a/>", u""},
    {u"<a/><b/>", u"a;b"},
    {u"<r></r><x/>", u"r"},
    {u"<r></r><b/><c>", u"r;b;c"},
    {u"<r></r><c>", u"r"},
    {u"<r><a>1</a></r>t<x/>", u"r{a=\"1\"};x"},
    {u"<a></a></><b></b>", u"a;b"},
    {u"<r>", u""},
    {u"<r>x", u""},
    {u"no markup at all", u""},
    {u"lead<r>x</r>", u"r=\"x\""},
    // CDATA in any letter case; an unterminated opening loses "<!" and the rest is text.
    {u"<a><![CDATA[1<2]]></a>", u"a=\"1<2\""},
    {u"<a>x<![cdata[<b>]]>y</a>", u"a=\"x<b>y\""},
    {u"<r>a<![CDATA[b</r>", u"r=\"a[CDATA[b\""},
    // Trailing text and an unfinished tag are dropped.
    {u"<r><a>x</a></r>tail", u"r{a=\"x\"}"},
    {u"<r><a>x</a></r><b", u"r{a=\"x\"}"},
    {u"<r><a>x</a><b", u"r{a=\"x\"}"},
    // Unmatched and foreign markup becomes elements.
    {u"<r></q></r>", u"r{/q{/r}}"},
    {u"<r><a/b/></r>", u"r{a/b/{/r}}"},
    {u"<r><a x=1>v</a></r>", u"r{a x=1=\"v\"{/a{/r}}}"},
    {u"<r><!-- c --></r>", u"r{!-- c --{/r}}"},
    {u"<r><a<b>x</a<b></r>", u"r{a<b=\"x\"}"},
    // A later text replaces an earlier one; the text stays ahead of the children.
    {u"<a>1<b></b>2</a>", u"a=\"2\"{b}"},
    // A text that looks like the closing tag is still a text.
    {u"<r><a>/a</a></r>", u"r{a=\"/a\"}"},
    {u"<r><a>/r</a></r>", u"r{a=\"/r\"}"},
    // Texts whose characters are UTF-8 bytes are decoded; texts holding other characters stay.
    {u"<a>Ã©</a>", u"a=\"é\""},
    {u"<a>Её</a>", u"a=\"Её\""},
    {u"<a>Привет</a>", u"a=\"Привет\""},
    {u"<a>ЁÃ©</a>", u"a=\"ЁÃ©\""},
    {u"<a>plain ASCII</a>", u"a=\"plain ASCII\""},
    {u"<a>é</a>", u"a=\"é\""},     // a lone Latin-1 byte is no UTF-8
    {u"<a>Ã</a>", u"a=\"Ã\""},     // a cut sequence neither
    {u"<Ã©>x</Ã©>", u"Ã©=\"x\""},  // names are never decoded
};

TEST(SimploXML, ReadsTextIntoTree) {
  for (const ReadCase& c : kReadCases) {
    const QString text = QString::fromUtf16(c.Text);
    TSimploXML xml;
    // Loading succeeds for every row, also where the tree comes out empty: broken or missing
    // markup is not an error.
    EXPECT_TRUE(xml.LoadFromString(text)) << text.toStdString();
    EXPECT_EQ(DumpDoc(xml), QString::fromUtf16(c.Tree)) << text.toStdString();
  }
}

// The reader's rules applied to ScanTags' whole list, as the header states them: the reference the
// reader's one pass must agree with on any text.
QString ReferenceTree(const QString& Text) {
  const TTagList items = ScanTags(Text);
  TElementDocXML holder;
  // The stack of open elements, innermost last. The holder at the bottom is never popped, so
  // back() is valid throughout.
  std::vector<TElementDocXML*> open{&holder};
  size_t cursor = 0;
  while (cursor < items.size() && !items[cursor].IsTag) ++cursor;
  // Starting at the top level means the very first tag is read only if another item follows it, so
  // <a/> alone gives an empty tree.
  bool atTop = true;
  // At a top-level boundary one item must remain beyond the next. In <r></r><x/> the cursor is 2
  // of 3 items after /r, 3 < 3 fails and x is dropped. In <r></r><b/><c> 3 < 4 lets b in; b ends
  // the boundary state, so c is read as well.
  while (atTop ? cursor + 1 < items.size() : cursor < items.size()) {
    atTop = false;
    TElementDocXML* current = open.back();
    const TTagRecord& item = items[cursor++];
    // The holder has an empty name, so </> at the top level matches it as a closing tag. Nothing
    // is popped, but the reader is at a boundary again.
    if (item.IsTag && item.Text == QLatin1Char('/') + current->Name()) {
      if (open.size() > 1) open.pop_back();
      atTop = open.size() == 1;
    } else if (item.IsTag) {
      // Only a tag whose first slash is its last character closes itself. In a/b/ the first slash
      // is at 1 and the last character at 3, so it opens an element named a/b/.
      const qsizetype slash = item.Text.indexOf(QLatin1Char('/'));
      if (slash >= 0 && slash == item.Text.size() - 1)
        current->AddElement(item.Text.left(slash));
      else
        open.push_back(current->AddElement(item.Text));
    } else {
      // The text replaces an earlier one of the same element. Between top-level elements the
      // current element is the holder, which is why its text is part of the result.
      current->SetText(DecodeElementText(item.Text));
    }
  }
  return DumpChildren(&holder) + QLatin1Char('|') + holder.Text();
}

TEST(SimploXML, ReadsAnyTextAsTheRulesSay) {
  // Texts pieced from the markup's own fragments: every mix of closings, self-closings, CDATA and
  // escapes at and below the top level.
  const QStringList pieces = {QStringLiteral("<a>"),  QStringLiteral("</a>"),      QStringLiteral("<b/>"),
                              QStringLiteral("</>"),  QStringLiteral("<"),         QStringLiteral(">"),
                              QStringLiteral("x"),    QStringLiteral(" "),         QStringLiteral("&lt;"),
                              QStringLiteral("/"),    QStringLiteral("<![CDATA["), QStringLiteral("]]>"),
                              QStringLiteral("<?xml?>")};
  // A fixed seed gives the same texts in every run, so a failure can be repeated. The unsigned
  // arithmetic wraps at 32 bits by design of the language.
  uint32_t seed = 12345;
  for (int round = 0; round < 4000; ++round) {
    QString text;
    // The top four bits give 0 to 15, so a text has 1 to 16 pieces and is never empty.
    const int n = 1 + int((seed = seed * 1664525u + 1013904223u) >> 28);
    for (int i = 0; i < n; ++i) text += pieces[int((seed = seed * 1664525u + 1013904223u) >> 16) % pieces.size()];
    TSimploXML xml;
    xml.LoadFromString(text);
    // The holder's own text is compared too, since the picture leaves it out.
    EXPECT_EQ(DumpDoc(xml) + QLatin1Char('|') + xml.Doc()->Text(), ReferenceTree(text)) << text.toStdString();
  }
}

TEST(SimploXML, EmptyTextFailsClearsAndReports) {
  TSimploXML xml;
  xml.CreateRoot(QStringLiteral("old"));
  int calls = 0;
  TSimploXML* sender = nullptr;
  // The handler receives the document that failed; the counter shows one report for one failed
  // load.
  xml.OnXMLError = [&](TSimploXML* s) {
    ++calls;
    sender = s;
  };
  EXPECT_FALSE(xml.LoadFromString(QString()));
  EXPECT_EQ(xml.Root(), nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, &xml);
  // Broken markup is no failure.
  EXPECT_TRUE(xml.LoadFromString(QStringLiteral("<<<>>>")));
  EXPECT_EQ(calls, 1);
}

TEST(SimploXML, LoadReplacesTheWholeDocument) {
  TSimploXML xml;
  // Two top-level elements are loaded first, so a load that replaced only the root would leave b
  // behind.
  ASSERT_TRUE(xml.LoadFromString(QStringLiteral("<a></a><b></b>")));
  ASSERT_TRUE(xml.LoadFromString(QStringLiteral("<c></c>")));
  EXPECT_EQ(DumpDoc(xml), QStringLiteral("c"));
}

// Builds the tree of a compact picture's shape by hand.
struct WriteCase {
  const char* Name;
  // Runs after the mode has been set, on an otherwise fresh document.
  std::function<void(TSimploXML&)> Build;
  // True writes the first top-level element alone, false writes all of them.
  bool OnlyRoot;
  TUTFType Mode;
  QString Expected;
};

TEST(SimploXML, WritesTreeAsText) {
  const WriteCase cases[] = {
      {"empty", [](TSimploXML&) {}, false, UTF16, QString()},
      {"empty utf8", [](TSimploXML&) {}, true, UTF8, QString()},
      {"one element",
       [](TSimploXML& x) {
         x.CreateRoot(QStringLiteral("a"));
         x.Root()->SetText(QStringLiteral("x"));
       },
       true, UTF16, Decl16 + QStringLiteral("<a>x</a>")},
      {"escaping",
       [](TSimploXML& x) {
         x.CreateRoot(QStringLiteral("x<y>"));
         // The ampersand is written as it is. A literal &lt; in a text therefore looks the same in
         // the output as an escaped bracket.
         x.Root()->SetText(QStringLiteral("a < b & c > d &lt;"));
       },
       true, UTF16, Decl16 + QStringLiteral("<x&lt;y&gt;>a &lt; b & c &gt; d &lt;</x&lt;y&gt;>")},
      {"text before children, empty elements as pairs",
       [](TSimploXML& x) {
         x.CreateRoot(QStringLiteral("r"));
         x.Root()->AddElement(QStringLiteral("a"));
         TElementDocXML* b = x.Root()->AddElement(QStringLiteral("b"));
         b->AddElement(QStringLiteral("c"));
         // The text is set after the child was added and still comes out ahead of it: an element
         // has one text, with no place among its children.
         b->SetText(QStringLiteral("t"));
       },
       true, UTF16, Decl16 + QStringLiteral("<r><a></a><b>t<c></c></b></r>")},
      {"only the root",
       [](TSimploXML& x) {
         x.CreateRoot(QStringLiteral("a"));
         x.Doc()->AddElement(QStringLiteral("b"));
       },
       true, UTF16, Decl16 + QStringLiteral("<a></a>")},
      {"every top-level element",
       [](TSimploXML& x) {
         x.CreateRoot(QStringLiteral("a"));
         x.Doc()->AddElement(QStringLiteral("b"));
       },
       false, UTF16, Decl16 + QStringLiteral("<a></a><b></b>")},
      {"utf8 texts become bytes, names stay",
       [](TSimploXML& x) {
         x.CreateRoot(QStringLiteral("Ё"));
         // In this mode each UTF-8 byte of a text becomes one character: Е is U+0415, bytes D0 95,
         // and ё is U+0451, bytes D1 91. The name Ё is left alone, and the bracket is still
         // escaped.
         x.Root()->SetText(QStringLiteral("Её<"));
       },
       true, UTF8, Decl8 + QStringLiteral("<Ё>\u00D0\u0095\u00D1\u0091&lt;</Ё>")},
  };
  for (const WriteCase& c : cases) {
    TSimploXML xml;
    xml.UTFType = c.Mode;
    c.Build(xml);
    EXPECT_EQ(xml.AsString(c.OnlyRoot), c.Expected) << c.Name;
  }
}

TEST(SimploXML, TreesSurviveWriteAndRead) {
  // In UTF8 mode the texts are written as bytes and must be decoded again on reading, so the same
  // tree has to come back both ways.
  for (TUTFType mode : {UTF16, UTF8}) {
    TSimploXML xml;
    xml.UTFType = mode;
    xml.CreateRoot(QStringLiteral("r"));
    TElementDocXML* r = xml.Root();
    r->AddElement(QStringLiteral("a"))->SetText(QStringLiteral("/a"));
    r->AddElement(QStringLiteral("r"))->SetText(QStringLiteral("/r"));
    r->AddElement(QStringLiteral("cyr"))->SetText(QStringLiteral("Её Привет"));
    // Escaping the angle brackets keeps the CDATA opening and the tag inside this text from being
    // read as markup.
    r->AddElement(QStringLiteral("mix"))->SetText(QStringLiteral("a<b>&c ]]> <![CDATA["));
    // A text that begins like the declaration is a text all the same.
    r->AddElement(QStringLiteral("decl"))->SetText(QStringLiteral("?xml version=\"1.0\"?><a/>"));
    TElementDocXML* deep = r->AddElement(QStringLiteral("n"));
    // Three nested elements share one name, so each closing tag must end just the innermost of
    // them.
    deep->AddElement(QStringLiteral("n"))->AddElement(QStringLiteral("n"))->SetText(QStringLiteral("leaf"));
    const QString before = DumpDoc(xml);
    TSimploXML back;
    ASSERT_TRUE(back.LoadFromString(xml.AsString(true)));
    EXPECT_EQ(DumpDoc(back), before) << mode;
  }
}

TEST(SimploXML, ElementOperations) {
  TElementDocXML e(QStringLiteral("p"));
  e.AddElement(QStringLiteral("a"));
  e.AddElement(QStringLiteral("b"));
  // An index below zero inserts at the front and one beyond the end appends; neither fails.
  EXPECT_EQ(e.InsertElement(-5, QStringLiteral("first"))->Name(), QStringLiteral("first"));
  e.InsertElement(99, QStringLiteral("last"));
  e.InsertElement(2, QStringLiteral("A"));
  EXPECT_EQ(DumpChildren(&e), QStringLiteral("first;a;A;b;last"));
  // The list is now first, a, a, A, b, last, with the new a ahead of the old one.
  e.InsertElement(1, QStringLiteral("a"));
  // The search respects letter case, so A is left out, and it keeps the order of the children.
  const TBlockDocXML as = e.ElementsByName(QStringLiteral("a"));
  ASSERT_EQ(as.size(), 2u);
  EXPECT_EQ(as[0], e.Elements()[1]);
  EXPECT_EQ(as[1], e.Elements()[2]);
  EXPECT_TRUE(e.ElementsByName(QStringLiteral("B")).empty());
  EXPECT_FALSE(e.Delete(-1));
  // With six children the valid indexes are 0 to 5. Unlike inserting, deleting does not clamp the
  // index but returns false.
  EXPECT_FALSE(e.Delete(6));
  // The child makes the next deletion remove a subtree and not just a single element.
  e.Elements()[0]->AddElement(QStringLiteral("child"));
  EXPECT_TRUE(e.Delete(0));
  EXPECT_EQ(DumpChildren(&e), QStringLiteral("a;a;A;b;last"));
  e.SetText(QStringLiteral("t"));
  // Clear removes the children only; the name and the text stay.
  e.Clear();
  EXPECT_TRUE(e.Elements().empty());
  EXPECT_EQ(e.Name(), QStringLiteral("p"));
  EXPECT_EQ(e.Text(), QStringLiteral("t"));
}

TEST(SimploXML, CreateRootReplacesTheDocument) {
  TSimploXML xml;
  EXPECT_EQ(xml.Root(), nullptr);
  EXPECT_EQ(xml.UTFType, UTF16);
  ASSERT_TRUE(xml.LoadFromString(QStringLiteral("<a></a><b></b>")));
  xml.CreateRoot(QStringLiteral("c"));
  EXPECT_EQ(DumpDoc(xml), QStringLiteral("c"));
  EXPECT_EQ(xml.Root()->Name(), QStringLiteral("c"));
  xml.Clear();
  EXPECT_EQ(xml.Root(), nullptr);
  // A document without elements writes nothing at all, not even the declaration.
  EXPECT_EQ(xml.AsString(false), QString());
}

// 50,000 levels on a thread whose stack is far too small for a walk that recurses per level.
void* DeepNesting(void* result) {
  constexpr int Depth = 50000;
  QString text;
  for (int i = 0; i < Depth; ++i) text += QStringLiteral("<e>");
  text += QStringLiteral("x");
  for (int i = 0; i < Depth; ++i) text += QStringLiteral("</e>");
  bool ok = true;
  {
    // The inner block ends the document's life on this thread, so its destructor runs on the small
    // stack as well, before the result is stored.
    TSimploXML xml;
    // Outcomes are gathered in one flag handed back through the pointer. After the first failure
    // the && skips the remaining steps.
    ok = ok && xml.LoadFromString(text);
    int depth = 0;
    // Follows the first child in a loop, because recursing here would use up the stack the test is
    // about.
    for (const TElementDocXML* e = xml.Root(); e; e = e->Elements().empty() ? nullptr : e->Elements()[0]) {
      ++depth;
      if (e->Elements().empty()) ok = ok && e->Text() == QStringLiteral("x");
    }
    ok = ok && depth == Depth;
    // The input holds no blanks and no self-closing tags, so the writer must give back exactly the
    // same text after the declaration.
    ok = ok && xml.AsString(true) == Decl16 + text;
    xml.Clear();
    ok = ok && xml.Root() == nullptr;
    ok = ok && xml.LoadFromString(text);  // freed by the destructor this time
  }
  {
    // The same depth without a document around it: deleting the top child has to free the whole
    // chain beneath it.
    TElementDocXML top;
    TElementDocXML* e = &top;
    for (int i = 0; i < Depth; ++i) e = e->AddElement(QStringLiteral("e"));
    TElementDocXML* first = top.Elements()[0];
    ok = ok && top.Delete(0) && top.Elements().empty() && first != nullptr;
  }
  *static_cast<bool*>(result) = ok;
  return nullptr;
}

TEST(SimploXML, DeepNestingNeedsNoCallStack) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 256 KB shared by 50,000 levels is about 5 bytes for each, less than any call frame needs.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  bool ok = false;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, DeepNesting, &ok), 0);
  // The thread writes to ok on this function's stack, so it must have ended before ok is read.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(ok);
}

TEST(SimploXML, ManyUnterminatedCDataOpeningsStayLinear) {
  // Searching for "]]>" again after every opening would take hours here.
  constexpr int Count = 200000;
  QString text = QStringLiteral("<r>");
  // Nine characters each, 1.8 million in all. A new search to the end for each opening would pass
  // over some 180 billion characters.
  for (int i = 0; i < Count; ++i) text += QStringLiteral("<![CDATA[");
  text += QStringLiteral("</r>");
  TSimploXML xml;
  ASSERT_TRUE(xml.LoadFromString(text));
  ASSERT_NE(xml.Root(), nullptr);
  EXPECT_EQ(xml.Root()->Text(), QStringLiteral("[CDATA[").repeated(Count));
}

TEST(SimploXMLUtils, ScanTagsKeepsKindsAndOrder) {
  // Declarations are dropped wherever they stand, and so is the unfinished <c at the end. Plain
  // text and CDATA next to each other join into one item, t<1<x>, while blanks inside a tag are
  // kept. The ?xml t after <b/> has no bracket of its own and stays a text.
  const TTagList items = ScanTags(u"<?xml v?> lead<a>t&lt;1<![CDATA[<x>]]></a  ><b/>?xml t<?xml x?>tail<c");
  // The loop below indexes expected by item, so the count has to match before it runs.
  ASSERT_EQ(items.size(), 7u);
  const std::pair<bool, QString> expected[] = {{false, QStringLiteral(" lead")},  {true, QStringLiteral("a")},
                                               {false, QStringLiteral("t<1<x>")}, {true, QStringLiteral("/a  ")},
                                               {true, QStringLiteral("b/")},      {false, QStringLiteral("?xml t")},
                                               {false, QStringLiteral("tail")}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].IsTag, expected[i].first) << i;
    EXPECT_EQ(items[i].Text, expected[i].second) << i;
  }
}

// Every "<" and ">" escaped, in place, whatever surrounds them (runs of them, at either end, none);
// "&" and the other characters kept as they are.
TEST(SimploXMLUtils, EscapingReplacesEveryAngleBracketInPlace) {
  // Short texts are walked and long ones searched: the hex run makes many of them long.
  const QStringList pieces = {QStringLiteral("<"),   QStringLiteral(">"),  QStringLiteral("ab"), QStringLiteral("&"),
                              QStringLiteral("&lt;"), QStringLiteral("0F"), QStringLiteral("Ё"),  QStringLiteral("="),
                              QStringLiteral("00FF00FF00FF00FF00FF00FF00FF00FF")};
  uint32_t seed = 777;
  for (int round = 0; round < 2000; ++round) {
    QString text, expected;
    // The top five bits give 0 to 31 pieces, so the empty text turns up as well.
    const int n = int((seed = seed * 1664525u + 1013904223u) >> 27);
    for (int i = 0; i < n; ++i) text += pieces[int((seed = seed * 1664525u + 1013904223u) >> 16) % pieces.size()];
    for (const QChar c : text)
      expected += c == u'<' ? QStringLiteral("&lt;") : c == u'>' ? QStringLiteral("&gt;") : QString(c);
    ASSERT_EQ(EscapeXMLText(text), expected) << text.toStdString();
  }
}

TEST(SimploXMLUtils, Utf8Validation) {
  // The two range cases sit right at the limits: ED A0 80 would be U+D800, the first surrogate,
  // and F4 90 80 80 would be U+110000, one past the last code point.
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"ascii", true},
      {"\xC3\xA9", true},
      {"\xD0\x81", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},              // cut
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xA9", false},              // continuation without a start
      {"\xFF", false},
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(IsValidUtf8(bytes, qstrlen(bytes)), valid) << bytes;
}

TEST(SimploXML, SaveAsFileKeepsEveryCharacter) {
  // The path comes with its trailing separator, so file names are simply appended.
  const QString dir = MakeTestDir(QStringLiteral("xml-save"));
  const QString name = dir + QStringLiteral("doc.xml");
  TSimploXML xml;
  xml.CreateRoot(QStringLiteral("Проект"));
  xml.Root()->AddElement(QStringLiteral("a"))->SetText(QStringLiteral("Её Привет € 😀"));
  // The line feed is written to the file as CR LF, and loading does not turn it back, so the text
  // read below differs from the one set here.
  xml.Root()->AddElement(QStringLiteral("b"))->SetText(QStringLiteral("line1\nline2"));
  ASSERT_TRUE(xml.SaveAsFile(name));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The declaration follows the document's mode, UTF-16 by default, while the file itself holds
  // UTF-8 behind a byte order mark.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<"));
  EXPECT_TRUE(bytes.endsWith("</Проект>\r\n"));
  EXPECT_TRUE(bytes.contains("line1\r\nline2"));

  TSimploXML back;
  ASSERT_TRUE(back.LoadFromFile(name));
  ASSERT_NE(back.Root(), nullptr);
  EXPECT_EQ(back.Root()->Name(), QStringLiteral("Проект"));
  EXPECT_EQ(back.Root()->Elements()[0]->Text(), QStringLiteral("Её Привет € 😀"));
  EXPECT_EQ(back.Root()->Elements()[1]->Text(), QStringLiteral("line1\r\nline2"));
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.xml")});
}

TEST(SimploXML, LoadFromFileReadsEachEncoding) {
  const QString dir = MakeTestDir(QStringLiteral("xml-load"));
  const QString body = QStringLiteral("<a>Её é</a>");
  QByteArray utf16le("\xFF\xFE");
  QByteArray utf16be("\xFE\xFF");
  // Each code unit is split by hand: Е, U+0415, becomes 15 04 in one order and 04 15 in the other.
  // Appending single chars also lets the zero bytes of ASCII characters through.
  for (QChar c : body) {
    utf16le.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    utf16be.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xFF));
  }
  const std::pair<QByteArray, QString> cases[] = {
      {QByteArray("\xEF\xBB\xBF") + body.toUtf8(), QStringLiteral("Её é")},
      {body.toUtf8(), QStringLiteral("Её é")},  // valid UTF-8 without a mark
      {utf16le, QStringLiteral("Её é")},
      {utf16be, QStringLiteral("Её é")},
      {QByteArray("<a>caf\xE9</a>"), QStringLiteral("café")},  // no valid UTF-8: Latin-1
  };
  int i = 0;
  for (const auto& [bytes, text] : cases) {
    // The counter moves on here, so the messages below show the file's number plus one.
    const QString name = dir + QString::number(i++) + QStringLiteral(".xml");
    ASSERT_TRUE(WriteTestFile(name, bytes));
    TSimploXML xml;
    ASSERT_TRUE(xml.LoadFromFile(name)) << i;
    ASSERT_NE(xml.Root(), nullptr) << i;
    EXPECT_EQ(xml.Root()->Text(), text) << i;
  }
}

TEST(SimploXML, LoadFromFileOfMissingFileClearsTheDocument) {
  TSimploXML xml;
  xml.CreateRoot(QStringLiteral("old"));
  // The folder exists and only the file is missing. The load still drops the old root, so no stale
  // tree is left after a failure.
  EXPECT_FALSE(xml.LoadFromFile(MakeTestDir(QStringLiteral("xml-missing")) + QStringLiteral("none.xml")));
  EXPECT_EQ(xml.Root(), nullptr);
}

TEST(SimploXML, SaveAsFileFailureKeepsTheOldFile) {
  const QString dir = MakeTestDir(QStringLiteral("xml-fail"));
  TSimploXML xml;
  xml.CreateRoot(QStringLiteral("r"));
  EXPECT_FALSE(xml.SaveAsFile(dir + QStringLiteral("missing-folder/doc.xml")));
  // A folder in the target's place cannot be replaced by a file.
  ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("taken")));
  EXPECT_FALSE(xml.SaveAsFile(dir + QStringLiteral("taken")));
  EXPECT_TRUE(QFileInfo(dir + QStringLiteral("taken")).isDir());
  // Only files are listed, so the folder does not appear; an empty list shows that the failed
  // saves left no temporary file here.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
}
}  // namespace
