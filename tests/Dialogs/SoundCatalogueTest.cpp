/*
 * Builds small sounds folders on disk, loads them through TSoundCatalogue and checks the rows,
 * names, icons and paths that come out. MakeSounds writes the folder that every test starts from,
 * and the tests then replace or add single files to reach the damaged and user-supplied cases.
 * Load has to run before any lookup, and Fill, Presets and Icons share the row numbers of
 * Categories. The fixture keeps the registry in a test file, because loading also stores a version
 * there.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Dialogs/FrameAddSounds/SoundCatalogue.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "support/TestSupport.h"

namespace {

// The ASSERT macros return from the function they stand in, so this helper has to be void. A
// failed write leaves Put alone: the caller runs on, with the test already marked as failed.
void Put(const QString& Path, const QByteArray& Bytes) { ASSERT_TRUE(WriteTestFile(Path, Bytes)); }

// A sounds folder: base categories "all", "nature" and "city"; a pack "Pack1" (capital on purpose)
// with one category but two preset sections; a second pack after it.
QString MakeSounds(const QString& Name) {
  const QString S = MakeTestDir(Name) + QStringLiteral("Sounds/");
  Put(S + "CtgSoundNames.dat", "[russian]\nall=Все\nnature=Природа\ncity=\n");
  Put(S + "SoundNames.dat", "[russian]\nrain=Дождь\nwind2=Ветер 2\nwind10=Ветер 10\n");
  // The list mixes good entries with ones that must drop out: d has no file, e climbs out of the
  // folder and f is absolute. Rain stands under both nature and city, so that "all" has a
  // duplicate to merge.
  Put(S + "SoundPresetsCtg.dat",
      "[nature]\na=Base\\rain\nb=Base\\wind10.mp3\nc=Base\\wind2.mp3\nd=Base\\missing.mp3\ne=..\\..\\etc\\passwd\n"
      "f=/etc/passwd\n[city]\na=Base\\horn.mp3\nb=Base\\rain.mp3\n");
  // Three bytes are enough, as these tests look sounds up but don't decode them.
  for (const char* F : {"rain", "wind2", "wind10", "horn"}) Put(S + "Base/" + F + ".mp3", "ID3");
  Put(S + "01_all.png", "png");
  Put(S + "02_nature.png", "png");
  Put(S + "03_city.png", "png");
  Put(S + "WavePreview.png", "png");
  Put(S + "NewSounds.dat", "[21.1]\nName1=Base\\rain.mp3\n");
  Put(S + "NewSoundCtg.dat", "[21.1]\nName1=city\n");
  Put(S + "ADDITIONS/Pack1/Info/SoundsCtgName.dat", "[russian]\nbirds=Птицы\n");
  Put(S + "ADDITIONS/Pack1/Info/SoundNames.dat", "[russian]\nPack1\\owl=Сова\n");
  // Only birds is named in the pack's category list, so the crow under extra belongs to no row.
  Put(S + "ADDITIONS/Pack1/Info/SoundPresetsCtg.dat",
      "[birds]\na=ADDITIONS\\Pack1\\owl.mp3\n[extra]\na=ADDITIONS\\Pack1\\crow.mp3\n");
  // Pack2 gets no such picture, which is what makes its icon entry empty below.
  Put(S + "ADDITIONS/Pack1/Info/Icon_ctg.png", "png");
  Put(S + "ADDITIONS/Pack1/owl.mp3", "ID3");
  Put(S + "ADDITIONS/Pack1/crow.mp3", "ID3");
  Put(S + "ADDITIONS/Pack2/Info/SoundsCtgName.dat", "[russian]\nsea=Море\n");
  Put(S + "ADDITIONS/Pack2/Info/SoundPresetsCtg.dat", "[sea]\na=ADDITIONS\\Pack2\\wave\n");
  Put(S + "ADDITIONS/Pack2/wave.mp3", "ID3");
  return S;
}

// Keeps the order of the items, so comparing the result checks sorting as well as content.
QStringList Tops(const std::vector<TSoundItem>& Items) {
  QStringList L;
  for (const TSoundItem& I : Items) L << I.TopText;
  return L;
}

class SoundCatalogue : public testing::Test {
protected:
  void SetUp() override { TRegistry::SetFileName(MakeTestDir(QStringLiteral("sound-reg")) + QStringLiteral("reg.conf")); }
  void TearDown() override { TRegistry::SetFileName(QString()); }
};

}  // namespace

TEST_F(SoundCatalogue, CategoriesRowsNamesAndIcons) {
  const QString S = MakeSounds(QStringLiteral("sounds-a"));
  TSoundCatalogue C;
  C.Load(S, QString(), QStringLiteral("21.1"));
  // A pack named with a capital is found; its extra section takes no row of its own.
  EXPECT_EQ(C.Categories, (QStringList{"all", "nature", "city", "ADDITIONS\\birds", "ADDITIONS\\sea"}));
  // The number of base categories, and so the index of the first pack row: 0 to 2 are base rows
  // here, 3 and 4 are packs.
  EXPECT_EQ(C.InternalCtg, 3);
  ASSERT_EQ(C.Presets.size(), 5u);
  EXPECT_EQ(C.Presets[3], QStringList{"ADDITIONS\\Pack1\\owl.mp3"});
  // Presets keeps the entry as written; the extension is added only when Fill makes the items.
  EXPECT_EQ(C.Presets[4], QStringList{"ADDITIONS\\Pack2\\wave"});
  EXPECT_EQ(C.CategoryName("nature"), QStringLiteral("Природа"));
  // An empty value in the name list falls back to the key itself.
  EXPECT_EQ(C.CategoryName("city"), QStringLiteral("city"));
  EXPECT_EQ(C.CategoryName("ADDITIONS\\birds"), QStringLiteral("Птицы"));
  // Names are found whatever the case of the key asked for.
  EXPECT_EQ(C.SoundName("RAIN"), QStringLiteral("Дождь"));
  EXPECT_EQ(C.SoundName("ADDITIONS\\Pack1\\owl"), QStringLiteral("Сова"));
  ASSERT_EQ(C.Icons.size(), 5);
  EXPECT_TRUE(C.Icons[1].endsWith("02_nature.png"));
  EXPECT_TRUE(C.Icons[3].endsWith("Pack1/Info/Icon_ctg.png"));
  EXPECT_TRUE(C.Icons[4].isEmpty());
  EXPECT_TRUE(C.IsNewCtg("city"));
  EXPECT_FALSE(C.IsNewCtg("nature"));

  // A category: new first, then by name with 2 before 10; a path without extension means ".mp3";
  // missing files and paths leading out are left out.
  const auto Nature = C.Fill(1);
  // Six entries leave three. By name alone "Дождь" would come after both "Ветер" entries, so rain
  // in front shows that the new mark outranks the name.
  EXPECT_EQ(Tops(Nature), (QStringList{"Base\\rain.mp3", "Base\\wind2.mp3", "Base\\wind10.mp3"}));
  EXPECT_EQ(Nature[0].BottomText, QStringLiteral("rain"));
  EXPECT_EQ(Nature[0].Name, QStringLiteral("Дождь"));
  // "all": every base sound and the pack rows, by the first row that lists each.
  const QStringList All = Tops(C.Fill(0));
  // Four base sounds plus owl and wave; rain counts once although two categories list it.
  EXPECT_EQ(All.size(), 6);
  EXPECT_EQ(All.front(), QStringLiteral("Base\\rain.mp3"));
  EXPECT_LT(All.indexOf("Base\\wind10.mp3"), All.indexOf("Base\\horn.mp3"));  // nature's row before city's
  EXPECT_TRUE(All.contains("ADDITIONS\\Pack1\\owl.mp3"));
  EXPECT_TRUE(All.contains("ADDITIONS\\Pack2\\wave.mp3"));
  EXPECT_FALSE(All.contains("ADDITIONS\\Pack1\\crow.mp3"));
  const auto Owl = C.Fill(3);
  ASSERT_EQ(Owl.size(), 1u);
  EXPECT_EQ(Owl[0].BottomText, QStringLiteral("ADDITIONS\\Pack1\\owl"));
  EXPECT_EQ(Owl[0].Name, QStringLiteral("Сова"));
  // A row past the last of the five gives an empty list.
  EXPECT_TRUE(C.Fill(7).empty());

  // The second path leads back to a file that exists, yet it is refused for climbing out on the
  // way. "Base\none.mp3" stays inside but has no file, and gives the same empty answer.
  struct {
    const char* Top;
    bool Opens;
  } Paths[] = {{"Base\\rain.mp3", true},   {"..\\Sounds\\Base\\rain.mp3", false}, {"/etc/passwd", false},
               {"C:\\x.mp3", false},       {"Base\\none.mp3", false},             {"", false}};
  for (const auto& P : Paths) EXPECT_EQ(!C.FileOf(QString::fromUtf8(P.Top)).isEmpty(), P.Opens) << P.Top;
  // A link leading out of the folder is refused.
  const QString Outside = MakeTestDir(QStringLiteral("sounds-outside")) + QStringLiteral("secret.mp3");
  Put(Outside, "ID3");
  // The path's text stays inside the folder here, so only looking at where the link leads can
  // refuse it.
  ASSERT_TRUE(QFile::link(Outside, S + QStringLiteral("Base/link.mp3")));
  EXPECT_TRUE(C.FileOf(QStringLiteral("Base\\link.mp3")).isEmpty());

  // The prefix goes only in its lower-case spelling, while the extension goes in all three cases.
  EXPECT_EQ(TSoundCatalogue::UsageValue("base\\rain.mp3"), QStringLiteral("rain"));
  EXPECT_EQ(TSoundCatalogue::UsageValue("Base\\rain.mp3"), QStringLiteral("Base\\rain"));
  EXPECT_EQ(TSoundCatalogue::UsageValue("ADDITIONS\\Pack1\\owl.mp3"), QStringLiteral("ADDITIONS\\Pack1\\owl"));
}

TEST_F(SoundCatalogue, DamagedAndMissingCataloguesAndNameLines) {
  // A null Ctg means that no category file exists, and a null Names keeps the list MakeSounds
  // wrote. Internal is the expected count of base categories: in the last row "all" counts despite
  // its empty value, and the line with an empty key does not.
  struct {
    const char* Name;
    QByteArray Ctg;
    QByteArray Names;
    QStringList Categories;
    int32_t Internal;
  } Rows[] = {
      {"none", QByteArray(), QByteArray(), {"ADDITIONS\\birds", "ADDITIONS\\sea"}, 0},
      {"binary", QByteArrayLiteral("\x00\xff\xfe[russian\x01]\n=x\nall\n"), QByteArray(), {"ADDITIONS\\birds", "ADDITIONS\\sea"}, 0},
      {"empty section", "[russian]\n[other]\nx=y\n", "rain=Дождь из строк\n", {"ADDITIONS\\birds", "ADDITIONS\\sea"}, 0},
      {"key without value", "[russian]\nall=\n=Пусто\n", "[russian]\n", {"all", "ADDITIONS\\birds", "ADDITIONS\\sea"}, 1},
  };
  int n = 0;
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    const QString S = MakeSounds(QStringLiteral("sounds-bad-%1").arg(++n));
    // Has to come before the write below, or a row with a null Ctg would still load the good list.
    QFile::remove(S + "CtgSoundNames.dat");
    if (!R.Ctg.isNull()) Put(S + "CtgSoundNames.dat", R.Ctg);
    if (!R.Names.isNull()) Put(S + "SoundNames.dat", R.Names);
    TSoundCatalogue C;
    C.Load(S, QString(), QStringLiteral("21.1"));
    EXPECT_EQ(C.Categories, R.Categories);
    EXPECT_EQ(C.InternalCtg, R.Internal);
    EXPECT_EQ(C.Presets.size(), size_t(R.Categories.size()));
    // Without a base list every row is a pack row: the sea's sound is named by its folder.
    const auto Sea = C.Fill(int32_t(R.Categories.size()) - 1);
    // Pack2 comes after Pack1, so the sea is the last row however many base categories were read.
    ASSERT_EQ(Sea.size(), 1u);
    EXPECT_EQ(Sea[0].BottomText, QStringLiteral("ADDITIONS\\Pack2\\wave"));
  }
  // A name list without the language section is read as UTF-8 lines.
  const QString S = MakeSounds(QStringLiteral("sounds-lines"));
  Put(S + "SoundNames.dat", "rain=Дождь из строк\n");
  TSoundCatalogue C;
  C.Load(S, QString(), QStringLiteral("21.1"));
  EXPECT_EQ(C.SoundName("rain"), QStringLiteral("Дождь из строк"));
}

// The user's marker folder: a list without a version line gets one, once; links and folders are
// not read; a young file opens the marker's window.
TEST_F(SoundCatalogue, UserMarkerFiles) {
  const QString S = MakeSounds(QStringLiteral("sounds-user"));
  const QString User = MakeTestDir(QStringLiteral("sounds-userdata"));
  Put(User + "NewSounds/extra.dat", "Name1=Base\\horn.mp3\n");
  Put(User + "NewSounds/extra.ctg", "[21.1]\nName1=nature\n");
  const QString Elsewhere = MakeTestDir(QStringLiteral("sounds-elsewhere")) + QStringLiteral("linked.dat");
  // This list has no version line either, so following the link would show twice: wind2 marked as
  // new, and this file rewritten.
  Put(Elsewhere, "Name1=Base\\wind2.mp3\n");
  ASSERT_TRUE(QFile::link(Elsewhere, User + QStringLiteral("NewSounds/linked.dat")));
  // A folder with a list's name must be passed over like the link.
  QDir().mkpath(User + QStringLiteral("NewSounds/folder.dat"));
  TSoundCatalogue C;
  C.Load(S, User, QStringLiteral("21.1"));
  EXPECT_TRUE(C.IsNewSound("base\\HORN.mp3"));
  EXPECT_FALSE(C.IsNewSound("Base\\wind2.mp3"));
  EXPECT_TRUE(C.IsNewCtg("nature"));
  QFile F(User + "NewSounds/extra.dat");
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  // The version line is written back to the user's file, not just assumed in memory.
  EXPECT_EQ(F.readAll(), QByteArray("[21.1]\nName1=Base\\horn.mp3\n"));
  QFile L(Elsewhere);
  ASSERT_TRUE(L.open(QIODevice::ReadOnly));
  EXPECT_EQ(L.readAll(), QByteArray("Name1=Base\\wind2.mp3\n"));
  // The second load finds the version line in place and must not add another.
  TSoundCatalogue Again;
  Again.Load(S, User, QStringLiteral("21.1"));
  QFile F2(User + "NewSounds/extra.dat");
  ASSERT_TRUE(F2.open(QIODevice::ReadOnly));
  EXPECT_EQ(F2.readAll(), QByteArray("[21.1]\nName1=Base\\horn.mp3\n"));
  TRegistry Reg;
  ASSERT_TRUE(OpenProgramRegKey(&Reg));
  EXPECT_DOUBLE_EQ(Reg.ReadFloat(QStringLiteral("NewSoundsMaxVer"), -1), 21.1);
}
