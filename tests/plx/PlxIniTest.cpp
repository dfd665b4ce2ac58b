/*
 * Tests INI documents and the language values read from them. The fixture gives each test a
 * directory and an empty document; tests fill it by loading a file or by building sections and
 * keys in memory, then check the object tree, the saved bytes or a flattened string. The last test
 * uses its own TPlxLang instead, which must be given a file name before an empty-name load can
 * succeed.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>

#include "plx/PlxIni.h"
#include "plx/PlxLang.h"
#include "plx/PlxTestClasses.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace {

// "section: key=value; ... | ..." of a loaded document.
QString Describe(const TPlxIni* ini) {
  // Order is kept, so one string comparison checks names, values and sequence together; a document
  // without sections gives an empty string. The casts are unchecked and rely on the lists holding
  // only sections and keys.
  QStringList parts;
  for (TPlxObject* item : ini->Sections()->Items()) {
    auto* section = static_cast<TPlxIniSection*>(item);
    QStringList keys;
    for (TPlxObject* k : section->Keys()->Items()) {
      auto* key = static_cast<TPlxIniKey*>(k);
      keys << key->Name() + QLatin1Char('=') + key->Value();
    }
    parts << section->Name() + QStringLiteral(": ") + keys.join(QStringLiteral("; "));
  }
  return parts.join(QStringLiteral(" | "));
}

class PlxIni : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    Dir = MakeTestDir(QStringLiteral("plxini"));
    Ini = TPlxIni::Create(nullptr);
  }
  void TearDown() override {
    // Runs before the base teardown, the reverse of SetUp, and also after a failed ASSERT, which
    // only leaves the test body.
    Ini->Free();
    PlxTest::TearDown();
  }
  QString Dir;
  TPlxIni* Ini = nullptr;
};

}  // namespace

TEST_F(PlxIni, LoadsSectionsAndKeysInFileOrderAndSavesThemBack) {
  // zeta precedes alpha so that a sorted list would fail, and "b=" checks that an empty value
  // survives.
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("a.ini"), "[Main]\nzeta=1\nalpha=two words\n[Extra]\nk=v\nb=\n"));
  ASSERT_TRUE(Ini->Load(Dir + QStringLiteral("a.ini")));
  EXPECT_EQ(Describe(Ini), QStringLiteral("Main: zeta=1; alpha=two words | Extra: k=v; b="));
  ASSERT_TRUE(Ini->Save(Dir + QStringLiteral("b.ini")));
  // A second object proves that the data came from the file and not from memory.
  TPlxIni* again = TPlxIni::Create(nullptr);
  ASSERT_TRUE(again->Load(Dir + QStringLiteral("b.ini")));
  EXPECT_EQ(Describe(again), Describe(Ini));
  again->Free();

  // Loading again replaces what was there.
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("c.ini"), "\xEF\xBB\xBF[Other]\r\nx=1\r\n"));
  // Neither the UTF-8 byte order mark nor the CR of each line ending may end up in a name or
  // value.
  ASSERT_TRUE(Ini->Load(Dir + QStringLiteral("c.ini")));
  EXPECT_EQ(Describe(Ini), QStringLiteral("Other: x=1"));
  // A failed load also empties the document; the section from c.ini must not remain.
  EXPECT_FALSE(Ini->Load(Dir + QStringLiteral("missing.ini")));
  EXPECT_EQ(Ini->Sections()->Count(), 0);
}

TEST_F(PlxIni, FindComparesExactly) {
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("a.ini"), "[Main]\nKey=1\n"));
  ASSERT_TRUE(Ini->Load(Dir + QStringLiteral("a.ini")));
  ASSERT_NE(Ini->Find(QStringLiteral("Main")), nullptr);
  EXPECT_EQ(Ini->Find(QStringLiteral("main")), nullptr);
  EXPECT_NE(Ini->Find(QStringLiteral("Main"))->Find(QStringLiteral("Key")), nullptr);
  EXPECT_EQ(Ini->Find(QStringLiteral("Main"))->Find(QStringLiteral("key")), nullptr);
}

TEST_F(PlxIni, AnEmptySectionIsNotWritten) {
  // Passing the owning list to Create is enough to add the item; no separate add call follows.
  TPlxIniSection* empty = TPlxIniSection::Create(Ini->Sections());
  empty->SetName(QStringLiteral("Empty"));
  TPlxIniSection* full = TPlxIniSection::Create(Ini->Sections());
  full->SetName(QStringLiteral("Full"));
  TPlxIniKey* key = TPlxIniKey::Create(full->Keys());
  key->SetName(QStringLiteral("k"));
  key->SetValue(QStringLiteral("v"));
  ASSERT_TRUE(Ini->Save(Dir + QStringLiteral("a.ini")));
  EXPECT_EQ(ReadTestFile(Dir + QStringLiteral("a.ini")), QByteArray("[Full]\nk=v\n"));
}

TEST_F(PlxIni, AFailedSaveLeavesTheOldFile) {
  const QString file = Dir + QStringLiteral("a.ini");
  ASSERT_TRUE(WriteTestFile(file, "[Old]\nk=v\n"));
  TPlxIniSection* section = TPlxIniSection::Create(Ini->Sections());
  section->SetName(QStringLiteral("New"));
  TPlxIniKey* key = TPlxIniKey::Create(section->Keys());
  key->SetName(QStringLiteral("big"));
  key->SetValue(QString(100000, QLatin1Char('x')));
  // The 100000-character value cannot fit in 4096 bytes, so the write must fail partway. The
  // lambda maps a failed Save to 0, the expected code.
  const int code = RunWithFileSizeLimit(4096, [&] { return Ini->Save(file) ? 1 : 0; });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadTestFile(file), QByteArray("[Old]\nk=v\n"));
  EXPECT_FALSE(Ini->Save(Dir + QStringLiteral("missing/a.ini")));
}

TEST_F(PlxIni, LanguageValues) {
  ASSERT_NE(PlxLanguage, nullptr);
  TPlxLang* lang = TPlxLang::Create(nullptr);
  EXPECT_EQ(lang->StringList(), (QStringList{QStringLiteral("Caption"), QStringLiteral("Hint")}));
  EXPECT_EQ(lang->IntegerList(), QStringList{QStringLiteral("ItemIndex")});
  EXPECT_TRUE(lang->ExtendedList().isEmpty());
  EXPECT_TRUE(lang->IgnoreList().isEmpty());

  const QString file = Dir + QStringLiteral("lang.ini");
  ASSERT_TRUE(WriteTestFile(file, "[Form]\nWord=\"  word  \"\nBlank=\"   \"\nEmpty=\n"));
  // An empty name loads the file set as FileName.
  EXPECT_FALSE(lang->Load(QString()));
  // The load above fails because no FileName is set yet.
  lang->SetFileName(file);
  ASSERT_TRUE(lang->Load(QString()));

  QString value = QStringLiteral("unchanged");
  EXPECT_TRUE(lang->GetValue(QStringLiteral("Form"), QStringLiteral("Word"), value));
  EXPECT_EQ(value, QStringLiteral("word"));
  // A value that is blank after trimming counts as absent, and the output argument stays
  // untouched, so a caller can preset a default.
  value = QStringLiteral("unchanged");
  for (const char* key : {"Blank", "Empty", "Missing"}) {
    EXPECT_FALSE(lang->GetValue(QStringLiteral("Form"), QString::fromLatin1(key), value)) << key;
    EXPECT_EQ(value, QStringLiteral("unchanged")) << key;
  }
  EXPECT_FALSE(lang->GetValue(QStringLiteral("form"), QStringLiteral("Word"), value));

  // SetValue changes existing keys only, even one whose value is empty; it adds no key or section.
  EXPECT_TRUE(lang->SetValue(QStringLiteral("Form"), QStringLiteral("Empty"), QStringLiteral("now")));
  EXPECT_FALSE(lang->SetValue(QStringLiteral("Form"), QStringLiteral("New"), QStringLiteral("x")));
  EXPECT_FALSE(lang->SetValue(QStringLiteral("Nowhere"), QStringLiteral("Word"), QStringLiteral("x")));
  ASSERT_TRUE(lang->Save(QString()));
  // Word keeps its quotes and padding, so GetValue's trimming does not alter the stored text.
  EXPECT_EQ(ReadTestFile(file), QByteArray("[Form]\nWord=\"  word  \"\nBlank=\"   \"\nEmpty=now\n"));
  lang->Free();
}
