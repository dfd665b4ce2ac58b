// New-content markers: version texts, the version window kept in the registry, list loading, tests by
// name and by transition tag.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <iterator>
#include <memory>

#include "engine/content/ActionsCheckNew.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "platform/base/DateTimeUtils.h"
#include "platform/base/Registry.h"
#include "support/TestSupport.h"

namespace ActionsCheckNewTests {

// Tests the new-content markers against a registry file and list files written into a test
// directory. A marker settles its version window as it is constructed, from the version text and
// the values stored under its prefix, so a test seeds the registry first and builds the marker
// afterwards. The loaders then take names from a list file according to that window, and the IsNew
// methods look up a name, a transition index or a grid image among them. Registry state is shared
// through a process-wide file name, which the fixture sets before each test and resets after it.
class ActionsCheckNew : public testing::Test {
protected:
  void SetUp() override {
    Dir = MakeTestDir(QStringLiteral("newmarkers"));
    TRegistry::SetFileName(Dir + QStringLiteral("reg.conf"));
  }
  // Runs after a failed ASSERT too, so the static file name does not carry this test's directory
  // into the next one.
  void TearDown() override { TRegistry::SetFileName(QString()); }

  // Writes all three values, so nothing of an earlier window under that prefix is left. A failed
  // ASSERT here leaves only this helper; the calling test goes on.
  void Store(double MaxVer, double MinVer, TDateTime MaxDate, const QString& Prefix = QStringLiteral("NewTransitions")) {
    TRegistry reg;
    ASSERT_TRUE(OpenProgramRegKey(&reg));
    reg.WriteFloat(Prefix + QStringLiteral("MaxVer"), MaxVer);
    reg.WriteFloat(Prefix + QStringLiteral("MinVer"), MinVer);
    reg.WriteDateTime(Prefix + QStringLiteral("MaxDate"), MaxDate);
    reg.CloseKey();
  }
  // A missing value reads as -1, which no expected version or date equals. Dates can be read this
  // way too, because TDateTime is a floating-point count of days. EXPECT is used since ASSERT
  // cannot stand in a function that returns a value.
  double Stored(const QString& Name) {
    TRegistry reg;
    EXPECT_TRUE(OpenProgramRegKey(&reg));
    return reg.ReadFloat(Name, -1);
  }

  QString Dir;
};

TEST_F(ActionsCheckNew, VersionStrToFloat) {
  struct {
    const char* Text;
    // The text is read as one decimal number, so "21.10" equals "21.1". Text that is not a number
    // as a whole, such as "21.1.0" with its second point, gives 1.
    double Value;
  } const cases[] = {{"21.1", 21.1}, {"21.10", 21.1}, {"21.1.0", 1}, {"", 1}, {"abc", 1}, {"7", 7}, {" 9.5", 9.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(VersionStrToFloat(QString::fromLatin1(c.Text)), c.Value) << c.Text;
}

TEST_F(ActionsCheckNew, VersionWindowAcrossRuns) {
  // Taken once, while the marker reads the clock later; the 0.01 day tolerance allows about 14
  // minutes between them.
  const TDateTime now = Now();
  {  // first run: the window [1, 21.1] for 20 days, stored
    TActionsNewTransitions marker(QStringLiteral("21.1"));
    EXPECT_DOUBLE_EQ(marker.MinVersion, 1);
    EXPECT_DOUBLE_EQ(marker.MaxVersion, 21.1);
    EXPECT_NEAR(marker.DateOutNewTransitions(), now + 20, 0.01);
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("NewTransitionsMaxVer")), 21.1);
    EXPECT_NEAR(Stored(QStringLiteral("NewTransitionsMaxDate")), now + 20, 0.01);
  }
  struct {
    const char* Name;
    // DateOffset is in days from now. A newer version sets a new end 20 days ahead, but the lower
    // bound moves only if the old window has ended: 21.1 followed by 21.2 gives [21.1, 21.2] after
    // the end date and [1, 21.2] before it. In the 2020 row the stored maximum becomes 9, so
    // version 10 is newer and 9 becomes the lower bound.
    double MaxVer, MinVer, DateOffset;
    const char* Version;
    double ExpectMin, ExpectMax, ExpectDateOffset;
  } const cases[] = {
      {"same version again", 21.1, 1, 5, "21.1", 1, 21.1, 5},
      {"newer after the end date", 21.1, 1, -1, "21.2", 21.1, 21.2, 20},
      {"newer before the end date", 21.1, 1, 5, "21.2", 1, 21.2, 20},
      {"a stored 2020 counts as 9", 2020, 1, -1, "10", 9, 10, 20},
      {"a downgrade changes nothing", 22, 3, 5, "21.1", 3, 22, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Store(c.MaxVer, c.MinVer, now + c.DateOffset);
    TActionsNewTransitions marker(QString::fromLatin1(c.Version));
    EXPECT_DOUBLE_EQ(marker.MinVersion, c.ExpectMin);
    EXPECT_DOUBLE_EQ(marker.MaxVersion, c.ExpectMax);
    EXPECT_NEAR(marker.DateOutNewTransitions(), now + c.ExpectDateOffset, 0.01);
    EXPECT_NEAR(Stored(QStringLiteral("NewTransitionsMaxDate")), now + c.ExpectDateOffset, 0.01);
  }
}

TEST_F(ActionsCheckNew, WrongTypesKeepTheDefaults) {
  TRegistry reg;
  ASSERT_TRUE(OpenProgramRegKey(&reg));
  // Text stands where a date is expected; the marker must still construct, with the window of a
  // first run.
  reg.WriteString(QStringLiteral("NewTransitionsMaxDate"), QStringLiteral("soon"));
  reg.CloseKey();
  TActionsNewTransitions marker(QStringLiteral("21.1"));
  EXPECT_DOUBLE_EQ(marker.MinVersion, 1);
  EXPECT_DOUBLE_EQ(marker.MaxVersion, 21.1);
  EXPECT_GT(marker.DateOutNewTransitions(), Now());
}

TEST_F(ActionsCheckNew, ListsByNameAndByTag) {
  const QString list = Dir + QStringLiteral("NewTransitions.dat");
  // With the window [1, 21.1], section 22.0 is too new, while the section whose name is no number
  // still counts. Numbering must run on from Name1: Name4 is dropped because Name3 is missing, and
  // section 19.5 gives nothing although it lies in the window.
  ASSERT_TRUE(WriteTestFile(list, "[21.1]\nName1=169\nName2=Main\\12\nName4=gap\n[22.0]\nName1=future\n"
                                  "[notanumber]\nName1=Old\n[19.5]\nName2=noname1\n"));
  TActionsNewTransitions marker(QStringLiteral("21.1"));
  marker.LoadNewTransitionsFromFile(list, true);
  // Names are kept in lower case, which is what lets the lookup below ignore case.
  EXPECT_EQ(marker.StringsNames, (QStringList{QStringLiteral("169"), QStringLiteral("main\\12"), QStringLiteral("old")}));
  EXPECT_TRUE(marker.IsNewTransitions(QStringLiteral("MAIN\\12")));
  EXPECT_FALSE(marker.IsNewTransitions(QStringLiteral("future")));
  EXPECT_TRUE(marker.IsNewTransitions(7));  // index 7 is effect 169
  EXPECT_FALSE(marker.IsNewTransitions(0));
  EXPECT_FALSE(marker.IsNewTransitions(119));
  EXPECT_FALSE(marker.IsNewTransitions(-1));
  TImageEnMView browser;
  browser.AppendImage();
  // The image's tag carries the transition index, so this image leads to effect 169 as the direct
  // call with 7 does.
  browser.SetImageTag(0, 7);
  EXPECT_TRUE(marker.IsNewTransitions(&browser, 0));
  EXPECT_FALSE(marker.IsNewTransitions(&browser, 1));
  EXPECT_FALSE(marker.IsNewTransitions(static_cast<const TImageEnMView*>(nullptr), 0));
  // Loading again without clearing appends; a missing file with clearing empties.
  marker.LoadNewTransitionsFromFile(list, false);
  // Duplicates are kept: three names loaded twice make six.
  EXPECT_EQ(marker.StringsNames.size(), 6);
  marker.LoadNewTransitionsFromFile(Dir + QStringLiteral("missing.dat"), true);
  EXPECT_TRUE(marker.StringsNames.isEmpty());
}

TEST_F(ActionsCheckNew, NothingLoadsAfterTheEndDate) {
  const QString list = Dir + QStringLiteral("NewTransitionCtg.dat");
  ASSERT_TRUE(WriteTestFile(list, "[21.1]\nName1=Gradients\n"));
  // The version equals the stored maximum, so the constructor does not extend the date and the
  // window stays ended.
  Store(21.1, 1, Now() - 1, QStringLiteral("NewCtgTransitions"));
  TActionsNewCtgTransitions late(QStringLiteral("21.1"));
  late.LoadNewCtgTransitionsFromFile(list, true);
  EXPECT_FALSE(late.IsNewCtg(QStringLiteral("gradients")));
  Store(21.1, 1, Now() + 1, QStringLiteral("NewCtgTransitions"));
  // A second marker is needed, as the first one took its end date before this Store.
  TActionsNewCtgTransitions inTime(QStringLiteral("21.1"));
  inTime.LoadNewCtgTransitionsFromFile(list, true);
  EXPECT_TRUE(inTime.IsNewCtg(QStringLiteral("GRADIENTS")));
}

// The catalogues' markers: each keeps its own registry window and loads its own list.
TEST_F(ActionsCheckNew, SoundFootageAndMusicMarkers) {
  const QString list = Dir + QStringLiteral("NewKinds.dat");
  ASSERT_TRUE(WriteTestFile(list, "[21.1]\nName1=Base\\Rain.mp3\nName2=ADDITIONS\\Pack1\\\n"));
  struct TRow {
    const char* Prefix;
    // Each call loads with clearing, so the second call in the loop below does not pile up names.
    std::function<bool(const QString&)> Loaded;  // loads the list, answers the name test
  };
  const QString Version = QStringLiteral("21.1");
  TActionsNewSounds sounds(Version);
  TActionsNewCtgSounds ctgSounds(Version);
  TActionsNewFootages footages(Version);
  TActionsNewCtgFootages ctgFootages(Version);
  TActionsNewMusics musics(Version);
  TActionsNewCtgMusics ctgMusics(Version);
  const TRow Rows[] = {
      {"NewSounds", [&](const QString& N) { sounds.LoadNewSoundsFromFile(list, true); return sounds.IsNewSounds(N); }},
      {"NewCtgSounds", [&](const QString& N) { ctgSounds.LoadNewCtgSoundsFromFile(list, true); return ctgSounds.IsNewCtg(N); }},
      {"NewFootages", [&](const QString& N) { footages.LoadNewFootagesFromFile(list, true); return footages.IsNewFootage(N); }},
      {"NewCtgFootages", [&](const QString& N) { ctgFootages.LoadNewCtgFootagesFromFile(list, true); return ctgFootages.IsNewCtg(N); }},
      {"NewMusics", [&](const QString& N) { musics.LoadNewMusicsFromFile(list, true); return musics.IsNewMusics(N); }},
      {"NewCtgMusics", [&](const QString& N) { ctgMusics.LoadNewCtgMusicsFromFile(list, true); return ctgMusics.IsNewCtg(N); }},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Prefix);
    EXPECT_TRUE(R.Loaded(QStringLiteral("base\\RAIN.mp3")));
    EXPECT_FALSE(R.Loaded(QStringLiteral("Base\\Wind.mp3")));
    // The window is kept under the marker's own names.
    EXPECT_DOUBLE_EQ(Stored(QString::fromLatin1(R.Prefix) + QStringLiteral("MaxVer")), 21.1);
  }
}

// The grid tests: sounds by top text or its folder; footage by the last two folders of the file.
TEST_F(ActionsCheckNew, GridItemsByTopTextAndByFolder) {
  const QString list = Dir + QStringLiteral("NewGrid.dat");
  // An entry ending in a backslash names a folder and matches the files directly in it.
  ASSERT_TRUE(WriteTestFile(list, "[21.1]\nName1=Base\\Rain.mp3\nName2=ADDITIONS\\Pack1\\\nName3=nature\\sea\\\n"));
  TActionsNewSounds sounds(QStringLiteral("21.1"));
  sounds.LoadNewSoundsFromFile(list, true);
  TActionsNewFootages footages(QStringLiteral("21.1"));
  footages.LoadNewFootagesFromFile(list, true);
  struct {
    const char* Text;
    bool ByTopText;
    // The folder test uses just the last two folders, so C:\Footage\Nature\Sea\wave.tsrclip
    // matches nature\sea\. The top text test compares the whole folder, so the same row fails
    // there. Forward slashes in a file name match too.
    bool ByFolder;
  } Rows[] = {
      {"BASE\\rain.mp3", true, false},
      {"Base\\wind.mp3", false, false},
      {"ADDITIONS\\Pack1\\Drops.mp3", true, true},
      {"ADDITIONS\\Pack2\\Drops.mp3", false, false},
      {"/opt/tm/Templates/Nature/Sea/wave.tsrclip", false, true},
      {"C:\\Footage\\Nature\\Sea\\wave.tsrclip", false, true},
      {"Nature\\Sea\\wave.tsrclip", true, true},
      {"Sea\\wave.tsrclip", false, false},
      {"wave.tsrclip", false, false},
  };
  TImageEnMView grid;
  for (const auto& R : Rows) {
    const int32_t i = grid.AppendImage();
    grid.SetImageTopText(i, QString::fromUtf8(R.Text));
    grid.SetImageFileName(i, QString::fromUtf8(R.Text));
  }
  for (int32_t i = 0; i < int32_t(std::size(Rows)); ++i) {
    SCOPED_TRACE(Rows[i].Text);
    EXPECT_EQ(sounds.IsNewSounds(&grid, i), Rows[i].ByTopText);
    EXPECT_EQ(footages.IsNewFootage(&grid, i), Rows[i].ByFolder);
  }
  // One past the last image answers false, as does a null grid.
  EXPECT_FALSE(sounds.IsNewSounds(&grid, int32_t(std::size(Rows))));
  EXPECT_FALSE(footages.IsNewFootage(nullptr, 0));
  // The result keeps its closing backslash, the form folder entries have in the list.
  EXPECT_EQ(TActionsNewBase::LastTwoFolders(QStringLiteral("a\\b\\c\\d.x")), QStringLiteral("b\\c\\"));
  EXPECT_EQ(TActionsNewBase::LastTwoFolders(QStringLiteral("c\\d.x")), QStringLiteral("c\\"));
}

}  // namespace ActionsCheckNewTests
