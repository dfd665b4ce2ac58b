// The catalogues' keyword index: the search's words, the edits of the index, the user's search texts,
// the first start's copy of the shipped index and the rewrite that never costs the user's copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "engine/content/Keywords.h"
#include "support/TestSupport.h"

namespace {

struct TFolders {
  QString Program, User;
};

TFolders MakeFolders(const QString& Name) {
  const QString Root = MakeTestDir(Name);
  TFolders F{Root + QStringLiteral("program/"), Root + QStringLiteral("user/")};
  EXPECT_TRUE(WriteTestFile(F.Program + "Data/Keywords.dat",
                            "/Templates/a.tsrclip=wedding love story\n/Templates/b.tsrclip=love\n"
                            "/Templates/c.tsrclip=ab ÄPFEL\n/Templates/gone.tsrclip=love wedding\n"));
  for (const char* N : {"a", "b", "c"}) EXPECT_TRUE(WriteTestFile(F.Program + "Templates/" + N + ".tsrclip", "x"));
  return F;
}

}  // namespace

TEST(CardKeywords, TheSearchFindsFilesHoldingEveryWord) {
  const TFolders F = MakeFolders(QStringLiteral("keywords-search"));
  TCardKeywords K(F.Program, F.User);
  const QString A = F.Program + QStringLiteral("Templates/a.tsrclip"), B = F.Program + QStringLiteral("Templates/b.tsrclip");
  const QString C = F.Program + QStringLiteral("Templates/c.tsrclip");
  struct TCase {
    const char* Text;
    QStringList Found;
  };
  const TCase Cases[] = {
      {"Love, wedding!", {A}},           // two words; the missing file's line is skipped
      {"love", {A, B}},                  //
      {"a,b", {C}},                      // punctuation deleted, not replaced: one word AB
      {"  love   wedding ", {A}},        // leading and doubled blanks
      {",.;:?!", {}},                    // only punctuation
      {"äpfel", {C}},                    // upper-cased by the locale's rules
      {"", {}},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Text);
    QStringList Found{QStringLiteral("stale")};
    K.FillPathesKeywordExist(QString::fromUtf8(T.Text), Found, 1);
    EXPECT_EQ(Found, T.Found);
  }
  EXPECT_EQ(TCardKeywords::SplitWords(QLatin1Char(' '), QStringLiteral("  a  b c ")), (TWordsArr{"a", "b", "c"}));
}

TEST(CardKeywords, EditsOfTheIndex) {
  const TFolders F = MakeFolders(QStringLiteral("keywords-edits"));
  TCardKeywords K(F.Program, F.User);
  const QString A = F.Program + QStringLiteral("Templates/a.tsrclip");
  EXPECT_EQ(K.KeyOf(A), QStringLiteral("/Templates/a.tsrclip"));
  EXPECT_TRUE(K.IsKeywordsApply(A));
  EXPECT_EQ(K.ShowKeywords(A), QStringLiteral("wedding love story"));
  K.ApplyNewKeywords(A, QStringLiteral("sea"));
  EXPECT_EQ(K.ShowKeywords(A), QStringLiteral("sea"));
  const int Lines = int(K.KeyList.size());
  // Another letter case is another key: a second line.
  K.ApplyNewKeywords(F.Program + QStringLiteral("Templates/A.tsrclip"), QStringLiteral("x"));
  EXPECT_EQ(K.KeyList.size(), Lines + 1);
  // Empty words remove an indexed file's line and append "key=" for another.
  K.ApplyNewKeywords(A, QString());
  EXPECT_FALSE(K.IsKeywordsApply(A));
  EXPECT_EQ(K.KeyList.size(), Lines);
  K.ApplyNewKeywords(F.Program + QStringLiteral("Templates/new.tsrclip"), QString());
  EXPECT_EQ(K.KeyList.back(), QStringLiteral("/Templates/new.tsrclip="));
  // The user's search texts: kept sorted, once in any letter case; a blank text still rewrites.
  K.SaveUserKeyWords(QStringLiteral(" Love "));
  K.SaveUserKeyWords(QStringLiteral("LOVE"));
  K.SaveUserKeyWords(QStringLiteral("apple"));
  QFile::remove(F.User + QStringLiteral("kwds.dat"));
  K.SaveUserKeyWords(QStringLiteral("  "));
  EXPECT_EQ(K.UserKWList, (QStringList{"apple", "Love"}));
  EXPECT_EQ(ReadTestFile(F.User + QStringLiteral("kwds.dat")), QByteArray("\xEF\xBB\xBF" "apple\r\nLove\r\n"));
}

// A first start copies the shipped index; a second keeps the user's; the end's rewrite goes through a
// sibling, so one that cannot be written leaves the user's index whole.
TEST(CardKeywords, TheUsersIndexIsCopiedOnceAndNeverLost) {
  const TFolders F = MakeFolders(QStringLiteral("keywords-copy"));
  {
    TCardKeywords K(F.Program, F.User);
    EXPECT_EQ(ReadTestFile(F.User + QStringLiteral("Keywords.dat")), ReadTestFile(F.Program + QStringLiteral("Data/Keywords.dat")));
    K.ApplyNewKeywords(F.Program + QStringLiteral("Templates/b.tsrclip"), QStringLiteral("mine"));
  }
  ASSERT_TRUE(WriteTestFile(F.Program + "Data/Keywords.dat", "/Templates/b.tsrclip=shipped again\n"));
  {
    TCardKeywords K(F.Program, F.User);
    EXPECT_EQ(K.ShowKeywords(F.Program + QStringLiteral("Templates/b.tsrclip")), QStringLiteral("mine"));
    // The folder refuses new files: the rewrite fails and the user's copy stays as it was.
    const QByteArray Before = ReadTestFile(F.User + QStringLiteral("Keywords.dat"));
    K.ApplyNewKeywords(F.Program + QStringLiteral("Templates/b.tsrclip"), QStringLiteral("lost?"));
    ASSERT_EQ(chmod(QFile::encodeName(F.User).constData(), 0500), 0);
    if (QFile Probe(F.User + QStringLiteral("probe")); !Probe.open(QIODevice::WriteOnly)) {
      EXPECT_ANY_THROW(K.SaveKW());
      EXPECT_EQ(ReadTestFile(F.User + QStringLiteral("Keywords.dat")), Before);
    }
    chmod(QFile::encodeName(F.User).constData(), 0700);
  }
  // An index over the cap is not read.
  ASSERT_TRUE(WriteTestFile(F.User + "Keywords.dat", QByteArray(int(TCardKeywords::MaxIndexBytes) + 1, 'x')));
  TCardKeywords Big(F.Program, F.User);
  EXPECT_TRUE(Big.KeyList.isEmpty());
  Big.KeyListPath.clear();  // nothing written over it at the end
}
