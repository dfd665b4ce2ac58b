/*
 * Checks how preset files are listed, named, read, written and fitted onto a picture. The file
 * cases fill a test folder of their own and compare what the preset functions return, so they
 * share no state and can run in any order. The shape and fit cases are plain calculation on paths
 * and rectangles. The last case reads the shipped presets instead, and so depends on the installed
 * resources being found.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cmath>

#include "engine/panzoom/PanZoomPresets.h"
#include "foundation/ContainerFile.h"
#include "support/TestSupport.h"

namespace {

// Compares side by side, so a failure shows which side is off. A tolerance of 0 demands exact
// equality and is used where a rectangle must come back untouched.
void ExpectRect(const TFloatRect& Got, const TFloatRect& Want, double Tolerance, const char* What) {
  EXPECT_NEAR(Got.Left, Want.Left, Tolerance) << What;
  EXPECT_NEAR(Got.Top, Want.Top, Tolerance) << What;
  EXPECT_NEAR(Got.Right, Want.Right, Tolerance) << What;
  EXPECT_NEAR(Got.Bottom, Want.Bottom, Tolerance) << What;
}

// A preset container whose values are the given texts, as another writer may have stored them.
QString RawPreset(const QString& File, const std::vector<std::pair<QString, QString>>& Values) {
  // The texts go into the container directly, not through WritePanZoomPresetFile, so a row can
  // store malformed numbers or leave tags out.
  TProjectFile F;
  F.SetFileName(File);
  F.OpenFile(false, 0, false);
  TElementDocXML* Root = F.AddElementXML(QStringLiteral("PanZoomPreset"));
  for (const auto& [Tag, Text] : Values) F.WriteString(Root, Tag, Text);
  F.FlushXML();
  F.CloseFile();
  return File;
}

}  // namespace

// A picture whose .dat is missing is passed over, but a missing picture ends the listing. In the
// first row number 2 has only its picture, so 1 and 3 are listed; in the third row there is no
// Preset2.png, so 3 is never reached although it is complete.
TEST(PanZoomPresets, TheBrowserListsNumbersUpToTheFirstMissingPicture) {
  struct Row {
    const char* Name;
    QStringList Files;
    QList<int> Listed;
  };
  const Row Rows[] = {
      {"gap in the middle", {"Preset1.png", "Preset1.dat", "Preset2.png", "Preset3.png", "Preset3.dat"}, {1, 3}},
      {"no first picture", {"Preset2.png", "Preset2.dat"}, {}},
      {"stops at the gap", {"Preset1.png", "Preset1.dat", "Preset3.png", "Preset3.dat"}, {1}},
      {"empty folder", {}, {}},
  };
  int Case = 0;
  for (const Row& R : Rows) {
    // A new folder for each row keeps the files of one row out of the next. Names are appended
    // without a separator, so the folder text has to end in one.
    const QString Folder = MakeTestDir(QStringLiteral("pzscan%1").arg(Case++));
    // The content "x" is neither a picture nor a container: the listing goes by the files'
    // presence alone.
    for (const QString& F : R.Files) ASSERT_TRUE(WriteTestFile(Folder + F, QByteArray("x")));
    QStringList Want;
    for (int N : R.Listed) Want << PanZoomPresetFile(Folder, N, QStringLiteral(".png"));
    EXPECT_EQ(ScanPanZoomPresets(Folder), Want) << R.Name;
  }
  // A folder named like a picture does not count as one.
  const QString Folder = MakeTestDir(QStringLiteral("pzscandir"));
  ASSERT_TRUE(QDir().mkpath(Folder + QStringLiteral("Preset1.png")));
  // With the data file present, the empty result can only come from Preset1.png being a folder.
  ASSERT_TRUE(WriteTestFile(Folder + QStringLiteral("Preset1.dat"), QByteArray("x")));
  EXPECT_TRUE(ScanPanZoomPresets(Folder).isEmpty());
}

// Unlike the browser's listing, a gap does not end this one: 2 is missing, yet 3 and 8 are
// returned. Number 9 exists but lies past the limit of eight.
TEST(PanZoomPresets, IconsOfTheFirstEightPresetsOnly) {
  const QString Folder = MakeTestDir(QStringLiteral("pzicons"));
  for (int N : {1, 3, 8, 9}) ASSERT_TRUE(WriteTestFile(PanZoomPresetFile(Folder, N, QStringLiteral(".spng")), "x"));
  EXPECT_EQ(PanZoomPresetIcons(Folder), QStringList({PanZoomPresetFile(Folder, 1, QStringLiteral(".spng")),
                                                     PanZoomPresetFile(Folder, 3, QStringLiteral(".spng")),
                                                     PanZoomPresetFile(Folder, 8, QStringLiteral(".spng"))}));
}

// Only values of the [russian] section count, in file order. The first key is dropped whatever it
// is called ("title" or "0"), outer blanks are trimmed and "||" becomes a single blank.
TEST(PanZoomPresets, NameListSkipsItsFirstKey) {
  const QString Folder = MakeTestDir(QStringLiteral("pznames"));
  struct Row {
    const char* Name;
    QByteArray Text;
    QStringList Names;
  };
  // The last row passes its length because the bytes begin with a zero; without it QByteArray
  // would stop there and the file would be empty.
  const Row Rows[] = {
      {"title first", "[russian]\ntitle=Движение\nfirst=Наезд\nsecond=  Отъезд||вправо  \n", {"Наезд", "Отъезд вправо"}},
      {"other sections", "[english]\na=b\nc=d\n[russian]\n0=x\n1=Один\n", {"Один"}},
      {"no russian section", "[english]\na=b\nc=d\n", {}},
      {"not a list", QByteArray("\x00\x01\x02", 3), {}},
  };
  int Case = 0;
  for (const Row& R : Rows) {
    const QString File = Folder + QStringLiteral("names%1.dat").arg(Case++);
    ASSERT_TRUE(WriteTestFile(File, R.Text));
    EXPECT_EQ(ReadMotionPresetNames(File), R.Names) << R.Name;
  }
  EXPECT_TRUE(ReadMotionPresetNames(Folder + QStringLiteral("missing.dat")).isEmpty());
}

TEST(PanZoomPresets, WrittenPresetsReadBack) {
  const QString Folder = MakeTestDir(QStringLiteral("pzrw"));
  TPanZoomPresetData Written;
  Written.Start = TFloatRect(0.1f, 0.2f, 0.9f, 0.65f);
  Written.End = TFloatRect(0.25f, 0.25f, 0.75f, 0.53125f);
  Written.Motion = mtBounceOut;
  WritePanZoomPresetFile(Folder + QStringLiteral("a.dat"), Written, true);
  TPanZoomPresetData Read;
  ASSERT_TRUE(ReadPanZoomPresetFile(Folder + QStringLiteral("a.dat"), Read));
  ExpectRect(Read.Start, Written.Start, 1e-6, "start");
  ExpectRect(Read.End, Written.End, 1e-6, "end");
  EXPECT_EQ(Read.Motion, mtBounceOut);
  // The editor's own save writes no motion: it reads back as linear.
  WritePanZoomPresetFile(Folder + QStringLiteral("b.dat"), Written, false);
  // Read still holds mtBounceOut from the first file, so getting mtLinear proves that the reader
  // resets a motion the file does not store instead of leaving the old one.
  ASSERT_TRUE(ReadPanZoomPresetFile(Folder + QStringLiteral("b.dat"), Read));
  EXPECT_EQ(Read.Motion, mtLinear);
}

TEST(PanZoomPresets, BadPresetFiles) {
  const QString Folder = MakeTestDir(QStringLiteral("pzbad"));
  struct Row {
    const char* Name;
    // Tag and stored text. The R1 tags are the sides of Start; no row stores a side of End, which
    // is why End is expected to be the full picture throughout.
    std::vector<std::pair<QString, QString>> Values;
    TFloatRect Start;
    TMotionType Motion;
  };
  // A side that is missing or not a number falls back alone: "abc" gives left 0 while right stays
  // 0.5. A rectangle that is unusable as a whole falls back entirely: 0.8 to 0.2 is inverted, and
  // 1e300 is a number but does not fit a float, so the valid right side of 0.5 is lost with it. A
  // motion outside the known values becomes linear.
  const Row Rows[] = {
      {"decimal commas", {{"R1L", "0,25"}, {"R1T", "0.5"}, {"R1R", "0,75"}, {"R1B", "1"}}, {0.25f, 0.5f, 0.75f, 1},
       mtLinear},
      {"sides missing", {{"R1L", "0.5"}}, {0.5f, 0, 1, 1}, mtLinear},
      {"inverted", {{"R1L", "0.8"}, {"R1R", "0.2"}}, {0, 0, 1, 1}, mtLinear},
      {"not a number", {{"R1L", "abc"}, {"R1R", "0.5"}}, {0, 0, 0.5f, 1}, mtLinear},
      {"beyond single precision", {{"R1L", "1e300"}, {"R1R", "0.5"}}, {0, 0, 1, 1}, mtLinear},
      {"motion out of range", {{"TpMotion", "9"}}, {0, 0, 1, 1}, mtLinear},
      {"motion negative", {{"TpMotion", "-1"}}, {0, 0, 1, 1}, mtLinear},
      {"motion kept", {{"TpMotion", "5"}}, {0, 0, 1, 1}, mtCubicOut},
  };
  int Case = 0;
  for (const Row& R : Rows) {
    const QString File = RawPreset(Folder + QStringLiteral("p%1.dat").arg(Case++), R.Values);
    TPanZoomPresetData Read;
    // Bad values do not make the read fail; a container that opens counts as read, with defaults
    // filled in.
    ASSERT_TRUE(ReadPanZoomPresetFile(File, Read)) << R.Name;
    ExpectRect(Read.Start, R.Start, 1e-6, R.Name);
    ExpectRect(Read.End, TFloatRect(0, 0, 1, 1), 1e-6, R.Name);
    EXPECT_EQ(Read.Motion, R.Motion) << R.Name;
  }
  // Missing, not a container, a folder: false and the preset as it was.
  ASSERT_TRUE(WriteTestFile(Folder + QStringLiteral("junk.dat"), QByteArray("not a container")));
  ASSERT_TRUE(QDir().mkpath(Folder + QStringLiteral("dir.dat")));
  for (const char* Name : {"missing.dat", "junk.dat", "dir.dat"}) {
    // Both values differ from the reader's defaults (the full picture and linear), so a failed
    // read that still wrote defaults would be noticed.
    TPanZoomPresetData Kept;
    Kept.Start = TFloatRect(0.1f, 0.1f, 0.2f, 0.2f);
    Kept.Motion = mtCubicIn;
    EXPECT_FALSE(ReadPanZoomPresetFile(Folder + QLatin1String(Name), Kept)) << Name;
    ExpectRect(Kept.Start, TFloatRect(0.1f, 0.1f, 0.2f, 0.2f), 0, Name);
    EXPECT_EQ(Kept.Motion, mtCubicIn) << Name;
  }
}

// The lowest gap is taken, not the number after the highest: with 1, 2 and 4 in use the answer is
// 3, not 5. An empty folder starts at 1.
TEST(PanZoomPresets, NextFreeNumber) {
  const QString Folder = MakeTestDir(QStringLiteral("pznext"));
  EXPECT_EQ(NextFreePanZoomPresetNumber(Folder), 1);
  for (int N : {1, 2, 4}) ASSERT_TRUE(WriteTestFile(PanZoomPresetFile(Folder, N, QStringLiteral(".dat")), "x"));
  EXPECT_EQ(NextFreePanZoomPresetNumber(Folder), 3);
}

// The answer depends on the path text: the Horz folder and number 3 or 4, with either kind of
// slash and with .dat or .png. Preset33 guards against matching only the start of the number, and
// a bare file name without its folder does not qualify.
TEST(PanZoomPresets, PresetsThatKeepTheirShape) {
  const struct {
    const char* File;
    bool Keeps;
  } Rows[] = {{"/p/Resources/PanZoomPresets/Horz/Preset3.dat", true},
              {"/p/Resources/PanZoomPresets/Horz/Preset4.png", true},
              {"Resources\\PanZoomPresets\\Horz\\Preset4.dat", true},
              {"/p/Resources/PanZoomPresets/Vert/Preset3.dat", false},
              {"/p/Resources/PanZoomPresets/Horz/Preset5.dat", false},
              {"/p/Resources/PanZoomPresets/Horz/Preset33.dat", false},
              {"Preset3.dat", false}};
  for (const auto& R : Rows) EXPECT_EQ(PanZoomPresetKeepsShape(QLatin1String(R.File)), R.Keeps) << R.File;
}

TEST(PanZoomPresets, FitOnThePicture) {
  const TPoint Terms = PanZoomAspectTerms(16.0 / 9.0);
  // The ratio is given as thousandths over 1000, rounded: 16 / 9 = 1.7778 gives 1778. Zero and NaN
  // fall back to the same 16:9 terms, so later divisions never meet them.
  EXPECT_EQ(Terms, TPoint(1778, 1000));
  EXPECT_EQ(PanZoomAspectTerms(0), TPoint(1778, 1000));
  EXPECT_EQ(PanZoomAspectTerms(std::nan("")), TPoint(1778, 1000));
  EXPECT_EQ(PanZoomAspectTerms(4.0 / 3.0), TPoint(1333, 1000));
  // W and H are the picture in pixels and Want is in pixels too, though the preset is in
  // fractions. Fitting keeps the width and splits the spare height evenly: 1919.88 / 1.778 =
  // 1079.80 leaves 0.20 of 1080, so 0.10 above and below.
  const struct {
    const char* Name;
    double W, H;
    bool Expand;
    TFloatRect Want;
  } Rows[] = {
      // Expanded to (-0.12, 0, 1919.88, 1080), clamped to (0, 0, 1919.88, 1080), then fitted.
      {"1920 x 1080", 1920, 1080, true, {0, 0.101f, 1919.88f, 1079.899f}},
      // Widened it would outgrow the picture, so it is fitted as it is: 1440 wide and 1440 / 1.778
      // high, centred.
      {"1440 x 1080", 1440, 1080, true, {0, 135.05f, 1440, 944.95f}},
      // Without the expansion the whole 1440 x 1080 is fitted directly.
      {"1440 x 1080 kept", 1440, 1080, false, {0, 135.05f, 1440, 944.95f}},
  };
  for (const auto& R : Rows) {
    const TFloatRect Got =
        FitPanZoomPresetRect(TFloatRect(0, 0, 1, 1), R.W, R.H, Terms.X, Terms.Y, R.Expand, taCenter, taVerticalCenter);
    ExpectRect(Got, R.Want, 0.01, R.Name);
  }
  // A half-height band on a portrait picture: expanded to the frame's shape, it outgrows the width.
  const TFloatRect Band = FitPanZoomPresetRect(TFloatRect(0.25f, 0.25f, 0.75f, 0.5f), 1080, 1920, Terms.X, Terms.Y,
                                               true, taCenter, taVerticalCenter);
  EXPECT_GE(Band.Left, 0);
  EXPECT_LE(Band.Right, 1080);
  // The band starts as 540 x 480 pixels, a ratio of 1.125, so this passes only if it was really
  // reshaped. Its exact position is left open.
  EXPECT_NEAR((Band.Right - Band.Left) / (Band.Bottom - Band.Top), 1.778, 0.002);
  // A zoom to the middle on a portrait picture: the whole picture and its middle 60 % give the widest
  // strip of the frame's shape and one 60 % as wide about the same centre, not the same strip twice.
  {
    const TFloatRect Whole =
        FitPanZoomPresetRect(TFloatRect(0, 0, 1, 1), 90, 160, Terms.X, Terms.Y, true, taCenter, taVerticalCenter);
    const TFloatRect Middle = FitPanZoomPresetRect(TFloatRect(0.2f, 0.2f, 0.8f, 0.8f), 90, 160, Terms.X, Terms.Y, true,
                                                   taCenter, taVerticalCenter);
    // 90 / 1.778 = 50.62 high, leaving 109.38 of 160, half of it (54.69) above the strip.
    ExpectRect(Whole, TFloatRect(0, 54.69f, 90, 105.31f), 0.01, "portrait whole");
    // The middle 60 % is 54 x 96 pixels. Widening it to the frame's shape would take 96 * 1.778 =
    // 170.7, more than the 90 available, so its width of 54 stays and the height becomes 30.37
    // about the centre at 80.
    ExpectRect(Middle, TFloatRect(18, 64.81f, 72, 95.19f), 0.01, "portrait middle");
  }
  // No picture: the fractions as they are.
  ExpectRect(FitPanZoomPresetRect(TFloatRect(0.1f, 0.2f, 0.3f, 0.4f), 0, 1080, Terms.X, Terms.Y, true, taCenter,
                                  taVerticalCenter),
             TFloatRect(0.1f, 0.2f, 0.3f, 0.4f), 0, "no picture");
}

TEST(PanZoomPresets, ShippedMotionsLoad) {
  const QStringList Names = ReadMotionPresetNames(MotionNamePresetsFile());
  // At least the user's own motion and one preset; the test stops here otherwise, since the counts
  // below are derived from this list.
  ASSERT_GE(Names.size(), 2) << MotionNamePresetsFile().toStdString();
  for (const QString& Name : Names) {
    EXPECT_FALSE(Name.isEmpty());
    EXPECT_FALSE(Name.contains(QStringLiteral("||"))) << Name.toStdString();
  }
  for (bool Vert : {false, true}) {
    const QString Folder = PanZoomPresetsFolder(Vert);
    const QStringList Pictures = ScanPanZoomPresets(Folder);
    // Every preset has a name in the list (item 0 is the user's own motion).
    EXPECT_EQ(Pictures.size(), Names.size() - 1) << Folder.toStdString();
    // The first eight presets must each have an icon. The type is spelled out because size() and 8
    // differ in type and std::min could not deduce one.
    EXPECT_EQ(PanZoomPresetIcons(Folder).size(), std::min<qsizetype>(Pictures.size(), 8));
    for (int i = 0; i < Pictures.size(); ++i) {
      TPanZoomPresetData Preset;
      // An impossible start: the check for Left >= 0 passes only if the reader really filled the
      // rectangle.
      Preset.Start = TFloatRect(-1, -1, -1, -1);
      // Picture i is taken to be preset i + 1, which holds only while the shipped numbers have no
      // gap. If 2 lacked its data file, the list would be 1, 3 and reading number 2 would fail
      // here.
      ASSERT_TRUE(ReadPanZoomPresetFile(PanZoomPresetFile(Folder, i + 1, QStringLiteral(".dat")), Preset));
      EXPECT_GE(Preset.Start.Left, 0);
      EXPECT_LE(Preset.End.Right, 1);
      EXPECT_FALSE(Preset.Start == Preset.End) << "preset " << i + 1 << " does not move";
      // A picture that cannot be decoded has width 0, so this also proves that the file loads.
      EXPECT_EQ(QImage(Pictures[i]).width(), 120);
    }
  }
  // The two landscape presets that keep their shape are among them.
  EXPECT_TRUE(QFileInfo::exists(PanZoomPresetFile(PanZoomPresetsFolder(false), 4, QStringLiteral(".dat"))));
}
