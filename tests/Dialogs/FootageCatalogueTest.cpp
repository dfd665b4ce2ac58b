// The stock-footage catalogue on folders made by the test: the names file with and without its
// section, the built-in list's lines, the packs' sections and icons, the new-footage folder, the
// "All" order, item resolution, and entries that would lead out of the footage folder.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Dialogs/FrameAddFootages/FootageCatalogue.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "support/TestSupport.h"

namespace {

void Put(const QString& Path, const QByteArray& Bytes) { ASSERT_TRUE(WriteTestFile(Path, Bytes)); }

struct TFolders {
  QString Root, Program, User, Data;
};

// A program footage folder with four built-in categories besides "All", shipped pictures, a list
// with good and bad lines, and two packs (the first with two sections, a capital in its name).
TFolders MakeFootages(const QString& Name) {
  TFolders F;
  F.Root = MakeTestDir(Name);
  F.Program = F.Root + QStringLiteral("Templates/FOOTAGES/");
  F.User = F.Root + QStringLiteral("user/Templates/FOOTAGE/BASE/");
  F.Data = F.Root + QStringLiteral("data/");
  Put(F.Program + "CtgFtgNames.dat", "[russian]\nall=Все\nbg=Фоновые\nnature=Природа\ncinema=Кино\n");
  for (const char* P : {"clouds.jpg", "waves.jpg", "sunset.jpg", "rays.jpg"}) {
    Put(F.Program + "BASE/" + P, "jpg");
    Put(F.User + P, "jpg");
  }
  Put(F.User + "extra10.jpg", "jpg");
  Put(F.User + "extra2.jpg", "jpg");
  Put(F.Program + "FootagesCtg.dat",
      "1 Clouds.JPG\n2 waves.jpg\n 2  sunset.jpg \n1 missing.jpg\n9 rays.jpg\nx rays.jpg\n rays.jpg\nnoblank\n"
      "1 ../BASE/rays.jpg\n3 rays.jpg\n");
  Put(F.Program + "ADDITIONS/Pack1/Info/CtgFtgNames.dat", "[russian]\nfire=Огонь\nsnow=\n");
  Put(F.Program + "ADDITIONS/Pack1/Info/FootagesCtg.dat",
      "[fire]\na=ADDITIONS\\Pack1\\flame.jpg\nb=\n[snow]\na=ADDITIONS/Pack1/flake.jpg\n");
  Put(F.Program + "ADDITIONS/Pack1/Info/Icon_ctg.png", "png");
  Put(F.Program + "ADDITIONS/Pack1/flame.jpg", "jpg");
  Put(F.Program + "ADDITIONS/Pack1/flake.jpg", "jpg");
  Put(F.Program + "ADDITIONS/pack2/Info/CtgFtgNames.dat", "[russian]\nsea=Море\n");
  return F;
}

TFootageCatalogue Loaded(const TFolders& F) {
  TFootageCatalogue C;
  C.Load(F.Program, F.User, F.Data, QStringLiteral("21.1"));
  return C;
}

QStringList Names(const std::vector<TFootageItem>& Items) {
  QStringList L;
  for (const TFootageItem& I : Items) L << I.Name;
  return L;
}

TEST(FootageCatalogue, CategoriesListsAndPacks) {
  const TFolders F = MakeFootages(QStringLiteral("footage-catalogue"));
  const TFootageCatalogue C = Loaded(F);
  EXPECT_EQ(C.Categories, (QStringList{"Все", "Фоновые", "Природа", "Кино", "ADDITIONS\\fire", "ADDITIONS\\snow",
                                       "ADDITIONS\\sea"}));
  EXPECT_EQ(C.InternalCtg, 4);
  EXPECT_EQ(C.DisplayName(4), QStringLiteral("Огонь"));
  EXPECT_EQ(C.DisplayName(5), QStringLiteral("ADDITIONS\\snow"));  // no associated name
  ASSERT_EQ(C.Lists.size(), size_t(7));
  // Lower-cased names that exist in the shipped folder, indexes inside the list; a line without a
  // blank, with a blank first, with a non-numeric index or a name with a folder is dropped.
  EXPECT_EQ(C.Lists[1], (QStringList{"clouds.jpg"}));
  EXPECT_EQ(C.Lists[2], (QStringList{"waves.jpg", "sunset.jpg"}));
  EXPECT_EQ(C.Lists[3], (QStringList{"rays.jpg"}));
  // The pack's two sections fill two running categories; "\" becomes "/".
  EXPECT_EQ(C.Lists[4], (QStringList{"ADDITIONS/Pack1/flame.jpg"}));
  EXPECT_EQ(C.Lists[5], (QStringList{"ADDITIONS/Pack1/flake.jpg"}));
  EXPECT_TRUE(C.Lists[6].isEmpty());
  EXPECT_TRUE(C.Icons[4].endsWith(QStringLiteral("Pack1/Info/Icon_ctg.png")));
  EXPECT_TRUE(C.Icons[6].isEmpty());
  EXPECT_EQ(Names(C.CategoryItems(2)), (QStringList{"waves", "sunset"}));
  EXPECT_EQ(C.CategoryItems(2)[0].Preview, F.User + QStringLiteral("waves.jpg"));
  EXPECT_EQ(Names(C.CategoryItems(4)), (QStringList{"ADDITIONS/Pack1/flame"}));
  EXPECT_EQ(C.CategoryItems(4)[0].Preview, F.Program + QStringLiteral("ADDITIONS/Pack1/flame.jpg"));
}

TEST(FootageCatalogue, NamesFileWithoutSectionAndWithoutFile) {
  const QString Root = MakeTestDir(QStringLiteral("footage-names"));
  Put(Root + "a/CtgFtgNames.dat", "Все\n  Фоны \n\n   \nКино\n");
  TFootageCatalogue C;
  C.Load(Root + "a/", Root + "user/", QString(), QStringLiteral("21.1"));
  EXPECT_EQ(C.Categories, (QStringList{"Все", "  Фоны ", "Кино"}));  // untrimmed
  C.Load(Root + "b/", Root + "user/", QString(), QStringLiteral("21.1"));
  EXPECT_EQ(C.Categories, TFootageCatalogue::DesignCategories);
  EXPECT_EQ(C.InternalCtg, 6);
}

TEST(FootageCatalogue, AllViewListsFirstThenNaturalOrder) {
  const TFolders F = MakeFootages(QStringLiteral("footage-all"));
  const TFootageCatalogue C = Loaded(F);
  EXPECT_EQ(Names(C.AllItems()), (QStringList{"clouds", "waves", "sunset", "rays", "ADDITIONS/Pack1/flame",
                                              "ADDITIONS/Pack1/flake", "extra2", "extra10"}));
  EXPECT_EQ(C.FootageOrder(QStringLiteral("sunset.jpg")), (QPair<int32_t, int32_t>(2, 1)));
  EXPECT_EQ(C.FootageOrder(QStringLiteral("extra2.jpg")), (QPair<int32_t, int32_t>(7, 0)));
}

TEST(FootageCatalogue, ItemResolution) {
  const TFolders F = MakeFootages(QStringLiteral("footage-resolve"));
  Put(F.User + "Mixed.png", "png");
  Put(F.User + "dotted.name.jpg", "jpg");
  const TFootageCatalogue C = Loaded(F);
  EXPECT_EQ(C.FootageFile(QStringLiteral("waves")), F.User + QStringLiteral("waves.tsrclip"));
  EXPECT_EQ(C.FootageFile(QStringLiteral("dotted.name")), F.User + QStringLiteral("dotted.name.tsrclip"));
  // The base name is compared exactly.
  EXPECT_EQ(C.FootageFile(QStringLiteral("mixed")), QString());
  EXPECT_EQ(C.FootageFile(QStringLiteral("Mixed")), F.User + QStringLiteral("Mixed.tsrclip"));
  EXPECT_EQ(C.FootageFile(QStringLiteral("ADDITIONS\\Pack1\\flame")),
            F.Program + QStringLiteral("ADDITIONS/Pack1/flame.tsrclip"));
  EXPECT_EQ(C.FootageFile(QStringLiteral("none")), QString());
}

// Nothing a catalogue names outside the footage folder is read or becomes a footage file.
TEST(FootageCatalogue, EntriesLeadingOutAreDropped) {
  const TFolders F = MakeFootages(QStringLiteral("footage-unsafe"));
  const QString Outside = F.Root + QStringLiteral("outside/");
  Put(Outside + "x.jpg", "jpg");
  Put(Outside + "y.jpg", "jpg");
  ASSERT_TRUE(QFile::link(Outside, F.Program + QStringLiteral("ADDITIONS/Pack1/out")));
  ASSERT_TRUE(QFile::link(Outside + QStringLiteral("y.jpg"), F.Program + QStringLiteral("ADDITIONS/Pack1/y.jpg")));
  Put(F.Program + "ADDITIONS/Pack1/Info/FootagesCtg.dat",
      "[fire]\na=..\\..\\..\\x.jpg\nb=/etc/passwd\nc=C:\\x.jpg\nd=ADDITIONS\\Pack1\\out\\x.jpg\ne=ADDITIONS/Pack1/y.jpg\n"
      "f=ADDITIONS\\Pack1\\flame.jpg\n");
  const TFootageCatalogue C = Loaded(F);
  EXPECT_EQ(C.Lists[4], (QStringList{"ADDITIONS/Pack1/flame.jpg"}));
  struct TCase {
    const char* Name;
  };
  for (const TCase& T : {TCase{"../../../x"}, TCase{"/etc/passwd"}, TCase{"C:/x"}, TCase{"ADDITIONS/Pack1/out/x"},
                         TCase{"..\\outside\\x"}, TCase{"ADDITIONS/Pack1/y"}}) {
    SCOPED_TRACE(T.Name);
    EXPECT_EQ(C.FootageFile(QString::fromLatin1(T.Name)), QString());
  }
  EXPECT_FALSE(QFileInfo::exists(Outside + QStringLiteral("x.tsrclip")));
}

TEST(FootageCatalogue, NewMarkersAndTheNewFootageFolder) {
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("footage-reg")) + QStringLiteral("reg.conf"));
  struct TResetRegistry {
    ~TResetRegistry() { TRegistry::SetFileName(QString()); }
  } Reset;
  const TFolders F = MakeFootages(QStringLiteral("footage-new"));
  Put(F.Root + "Templates/NewFootages.dat", "[21.1]\nName1=Waves\n");
  Put(F.Root + "Templates/NewFootageCtg.dat", "[21.1]\nName1=Природа\n");
  // A fresh marker file without its version line gets one and moves the window; one with it stays.
  Put(F.Data + "NewFootages/extra.dat", "Name1=sunset\n");
  Put(F.Data + "NewFootages/fire.ctg", "[21.1]\nName1=ADDITIONS\\fire\n");
  Put(F.Data + "NewFootages/empty.dat", "");
  const TFootageCatalogue C = Loaded(F);
  EXPECT_TRUE(C.IsNewFootage(QStringLiteral("waves")));
  EXPECT_TRUE(C.IsNewFootage(QStringLiteral("sunset")));
  EXPECT_FALSE(C.IsNewFootage(QStringLiteral("clouds")));
  EXPECT_TRUE(C.IsNewCtg(2));
  EXPECT_TRUE(C.IsNewCtg(4));
  EXPECT_FALSE(C.IsNewCtg(1));
  EXPECT_TRUE(ReadTestFile(F.Data + "NewFootages/extra.dat").startsWith("[21.1]\n"));
  EXPECT_EQ(ReadTestFile(F.Data + "NewFootages/fire.ctg"), QByteArray("[21.1]\nName1=ADDITIONS\\fire\n"));
  EXPECT_TRUE(ReadTestFile(F.Data + "NewFootages/empty.dat").isEmpty());
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  EXPECT_DOUBLE_EQ(Reg.ReadFloat(QStringLiteral("NewFootagesMaxVer"), -1), 21.1);
}

}  // namespace
