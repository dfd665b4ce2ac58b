/*
 * Exercises the reading and applying of text styles, the title catalogues and the number rules of
 * text layers, on real files in a temporary folder and real layers in a small document. A style
 * takes one path: INI text is parsed, read into a style with the layer supplying what the text
 * leaves out, then applied to that layer between the host's callbacks. The layer built here
 * therefore takes part in the expected values, and a change to it changes what many tests must
 * expect. The catalogue tests feed lists with good and bad lines and check which entries survive.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "engine/overlay/TextLayerRules.h"
#include "engine/overlay/TextStyles.h"
#include "engine/overlay/TitleCatalogue.h"
#include "platform/base/IniFile.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxStroke.h"
#include "plx/PlxView.h"
#include "platform/raster/Bitmap32.h"

namespace {

// A 1600 x 900 document with one text layer whose look is set to recognisable values. The reader
// falls back on the layer's own values, so the tests can tell a kept value such as 0xFF102030 from
// one read out of a file.
struct TStyleDoc {
  TPlxView* View = TPlxView::Create(nullptr);
  TPlxLayerText* Layer = nullptr;
  TStyleDoc() {
    View->Empty();
    View->Format()->SetSize(TFloatPoint(1600, 900));
    Layer = TPlxLayerText::Create(dynamic_cast<TPlxPage*>(View->Pages()->Item(0)));
    // Prop is off while font, text, height and box go in, and on once they are in place. Tests
    // that compare boxes read the location back afterwards instead of repeating these numbers.
    Layer->SetProp(false);
    Layer->Text()->SetFont(QStringLiteral("DejaVu Sans"));
    Layer->Text()->SetText(QStringLiteral("Hello"));
    Layer->Text()->SetHeight(40);
    Layer->SetLocation(TFloatRect(400, 300, 800, 400));
    Layer->SetProp(true);
    Layer->Fill()->SetSolid(0xFF102030u);
    Layer->Fill()->Gradient()->SetColors({0xFF000001u, 0xFF000002u});
    Layer->Fill()->Gradient()->SetStyle(gsDiamond);
    TPlxEffectShadow* s = TextLayerShadow(*Layer);
    // The shadow's smoothness and size below are fractions, so they are given with Persent on. The
    // huge blur test at the end switches it off to get a shadow counted in pixels.
    s->SetPersent(true);
    s->SetEnable(true);
    s->SetColor(0xFF111111u);
    s->SetTransparent(0.25f);
    s->SetSmooth(0.04f);
    s->SetAngle(0.5f);
    s->SetSize(0.07f);
    Layer->Stroke()->SetEnable(true);
    Layer->Stroke()->SetSolid(0xFF222222u);
    Layer->Stroke()->SetWidth(0.05f);
  }
  // The view is the one object released here: the layer was created on its page, so Layer must not
  // be used once the document goes out of scope.
  ~TStyleDoc() { View->Free(); }
};

// A temporary folder that plays the program folder or a catalogue folder. QTemporaryDir removes it
// with its contents when the test ends, so paths from Write are good only while this object lives.
struct TStyleFiles {
  QTemporaryDir Dir;
  // Writes the bytes as they are and returns the full path. The file is closed when f leaves
  // scope, so the content is on disk before the caller opens it. Write makes no folders: a name
  // with a subfolder needs an mkpath first.
  QString Write(const QString& Name, const QByteArray& Text) {
    const QString file = Dir.filePath(Name);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text);
    return file;
  }
  // Ends in a slash because the tests append file names directly to it.
  QString Folder() const { return Dir.path() + QLatin1Char('/'); }
};

// Counts the host's calls.
struct TCountingHost {
  int Open = 0, Close = 0, Changed = 0;
  // The callbacks hold a pointer to this object, so it must outlive the host made from it. The
  // counts add up over several applications when one object is used again.
  TTextStyleHost Host() {
    return {[this] { ++Open; }, [this] { ++Close; }, [this] { ++Changed; }};
  }
};

// The layer's look as a style file would state it, so that applying it changes nothing.
QByteArray SameLook(const QByteArray& Extra) {
  // The colours are the fixture's in decimal: 4279246896 is 0xFF102030 and 4279308561 is
  // 0xFF111111. Text, TextHeight and the two Lctn values differ from the layer on purpose, as they
  // are not part of the look. GrdStyle is left out and so falls back to the layer's. Extra goes in
  // before [Shadow], which puts its keys in [Main].
  return "[Main]\nText=Other sample\nFontName=DejaVu Sans\nFillMode=0\nColor=4279246896\n"
         "GrdColorCount=2\nGrdColor_0=4278190081\nGrdColor_1=4278190082\nTextHeight=99\nLctnWidth=123\n"
         "LctnHeight=45\n" +
         Extra +
         "[Shadow]\nColor=4279308561\nTransparent=0.25\nSmooth=0.04\nAngle=0.5\nSize=0.07\n"
         "[Stroke]\nColor=4280427042\nSize=0.05\n";
}

TEST(TextStyles, ReadingTheTable) {
  TStyleFiles F;
  // Write cannot create the texture's folder, and the row with a relative texture path needs the
  // file to exist below the program folder.
  QDir(F.Dir.path()).mkpath(QStringLiteral("Data/Textures"));
  F.Write(QStringLiteral("Data/Textures/T.jpg"), "x");
  struct Row {
    const char* Name;
    QByteArray Text;
    // A std::function and not a plain function pointer, because the texture row captures F to
    // build the path it expects.
    std::function<void(const TTextStyle&)> Check;
  };
  // Each row states only the keys it is about. In the gradient row three colours are asked for and
  // one is given: the first is 7 from the file, the second is the layer's 0xFF000002, and the
  // third is 0 because the layer has just two. 4294901760 is 0xFFFF0000, which does not fit a
  // signed 32-bit number.
  const Row rows[] = {
      {"red above the signed range", "[Main]\nColor=4294901760\n",
       [](const TTextStyle& s) { EXPECT_EQ(s.Color, 0xFFFF0000u); }},
      {"colour with a fraction rounds", "[Main]\nColor=255.6\n", [](const TTextStyle& s) { EXPECT_EQ(s.Color, 256u); }},
      {"texture scale with a comma", "[Main]\nTextureScail=1,5\n",
       [](const TTextStyle& s) { EXPECT_FLOAT_EQ(s.TextureScale, 1.5f); }},
      {"texture scale with a point", "[Main]\nTextureScail=1.5\n",
       [](const TTextStyle& s) { EXPECT_FLOAT_EQ(s.TextureScale, 1.5f); }},
      {"third gradient colour missing is 0", "[Main]\nGrdColorCount=3\nGrdColor_0=7\n",
       [](const TTextStyle& s) { EXPECT_EQ(s.GrdColors, (std::vector<TColor32>{7, 0xFF000002u, 0})); }},
      {"negative colour count", "[Main]\nGrdColorCount=-4\n", [](const TTextStyle& s) { EXPECT_TRUE(s.GrdColors.empty()); }},
      {"huge colour count", "[Main]\nGrdColorCount=2000000000\n",
       [](const TTextStyle& s) { EXPECT_EQ(s.GrdColors.size(), size_t(TextStyleMaxGradientColors)); }},
      {"fill mode out of range is solid", "[Main]\nFillMode=9\n",
       [](const TTextStyle& s) { EXPECT_EQ(s.FillMode, fm_Solid); }},
      {"missing fill mode is solid", "[Main]\nFontName=X\n", [](const TTextStyle& s) { EXPECT_EQ(s.FillMode, fm_Solid); }},
      {"gradient style out of range keeps the layer's", "[Main]\nGrdStyle=77\n",
       [](const TTextStyle& s) { EXPECT_EQ(s.GrdStyle, gsDiamond); }},
      {"flags default off, set bit by bit", "[Main]\nfsItalic=1\nfsStrikeOut=5\n",
       [](const TTextStyle& s) { EXPECT_EQ(s.Style, TFontStyles(fsItalic | fsStrikeOut)); }},
      {"no shadow section: off, values kept", "[Main]\n",
       [](const TTextStyle& s) {
         // A missing section turns the effect off although the layer has it on, while its colour
         // and size still come from the layer. The switch and the values are thus read by
         // different rules.
         EXPECT_FALSE(s.ShadowOn);
         EXPECT_EQ(s.ShadowColor, 0xFF111111u);
         EXPECT_FLOAT_EQ(s.ShadowSize, 0.07f);
         EXPECT_FALSE(s.StrokeOn);
         EXPECT_EQ(s.StrokeColor, 0xFF222222u);
       }},
      {"relative texture below the program folder", "[Main]\nTextureFile=Data/Textures/T.jpg\n",
       [&F](const TTextStyle& s) { EXPECT_EQ(s.TextureFile, F.Folder() + QStringLiteral("Data/Textures/T.jpg")); }},
      {"texture that exists nowhere stays as written", "[Main]\nTextureFile=Nope/X.jpg\n",
       [](const TTextStyle& s) { EXPECT_EQ(s.TextureFile, QStringLiteral("Nope/X.jpg")); }},
      {"zero, negative and broken boxes count as missing", "[Main]\nTextHeight=0\nLctnWidth=-3\nLctnHeight=nan\n",
       [](const TTextStyle& s) {
         // A box value that cannot be used is held as no value, so the applying code has one case
         // to test for and never divides by 0 or NaN taken from the file.
         EXPECT_FALSE(s.TextHeight);
         EXPECT_FALSE(s.LctnWidth);
         EXPECT_FALSE(s.LctnHeight);
       }},
      {"shadow smoothness beyond its range", "[Shadow]\nSmooth=3080\n",
       [](const TTextStyle& s) { EXPECT_FLOAT_EQ(s.ShadowSmooth, PlxTextMaxShadowSmooth); }},
      {"shadow smoothness below 0", "[Shadow]\nSmooth=-1\n", [](const TTextStyle& s) { EXPECT_EQ(s.ShadowSmooth, 0); }},
      {"shadow smoothness within its range", "[Shadow]\nSmooth=0.07\n",
       [](const TTextStyle& s) { EXPECT_FLOAT_EQ(s.ShadowSmooth, 0.07f); }},
      {"no INI at all: the tables' defaults", QByteArrayLiteral("\x00\x01\xff\xfe garbage"),
       [](const TTextStyle& s) {
         // QByteArrayLiteral takes its length from the literal, so the leading zero byte does not
         // cut the text short and the parser gets all of it. With nothing to read, the results are
         // the layer's own font, colour and text.
         EXPECT_EQ(s.FontName, QStringLiteral("DejaVu Sans"));
         EXPECT_EQ(s.Color, 0xFF102030u);
         EXPECT_EQ(s.Text, QStringLiteral("Hello"));
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    // A new document for each row, since the reader's fallbacks come from the layer and must be
    // the same for every row.
    TStyleDoc D;
    TIniSections ini = ParseIniText(r.Text);
    r.Check(ReadTextStyle(ini, *D.Layer, F.Folder()));
  }
}

TEST(TextStyles, ApplyingKeepsTextHeightAndCentreAndTakesTheLook) {
  TStyleFiles F;
  struct Row {
    const char* Name;
    QByteArray Main;
  };
  // The sample "Hello" was measured at a box twice as wide as the layer fits it: the layer's own
  // "Hello" comes out twice as wide as its height would give it. Broken boxes keep the layer's.
  const Row rows[] = {
      {"measured box", ""},
      {"zero width", "LctnWidth=0\n"},
      {"zero height", "LctnHeight=0\n"},
      {"negative text height", "TextHeight=-10\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TStyleDoc D;
    const TFloatRect r0 = D.Layer->Location();
    const float h0 = D.Layer->Text()->Height();
    // What the engine fits to "Hello" at the style's height, for the measured box.
    TStyleDoc M;
    M.Layer->SetProp(true);
    // The layer already holds "Hello", so the text is changed and set back: the box read next then
    // comes from setting this text, not from the rectangle given in the fixture.
    M.Layer->Text()->SetText(QStringLiteral("HelloHello"));
    M.Layer->Text()->SetText(QStringLiteral("Hello"));
    const TFloatRect fit = M.Layer->Location();
    QByteArray main = "[Main]\nText=Hello\nFontName=DejaVu Serif\nFillMode=1\nGrdStyle=9\nfsBold=1\nTextHeight=40\n";
    main += "LctnWidth=" + QByteArray::number(fit.Width() * 2) + "\nLctnHeight=" + QByteArray::number(fit.Height()) + "\n";
    // The row's line goes at the end of [Main], before [Stroke] starts a new section. The first
    // row adds nothing and leaves the measured box as written.
    main += r.Main;
    const QString file = F.Write(QStringLiteral("s.tdat"), main + "[Stroke]\nColor=4294967295\nSize=0.1\n");
    TCountingHost host;
    ASSERT_TRUE(ApplyTextStyleFile(*D.Layer, file, F.Folder(), false, host.Host()));
    // One application is one step for the host: each callback runs exactly once, however many
    // properties change.
    EXPECT_EQ(host.Open, 1);
    EXPECT_EQ(host.Close, 1);
    EXPECT_EQ(host.Changed, 1);
    // With the fourth argument false the text comes back with a line end after its last line. With
    // true it comes back as it was, as the caption test further down shows.
    EXPECT_EQ(D.Layer->Text()->Text(), QStringLiteral("Hello\r\n"));
    EXPECT_EQ(D.Layer->Text()->Font(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(D.Layer->Text()->Style(), TFontStyles(fsBold));
    EXPECT_EQ(D.Layer->Fill()->Mode(), fm_Gradient);
    // The file has no [Shadow] section, so the shadow goes off, but its size stays at 0.07 and is
    // there if the shadow is turned on again.
    EXPECT_FALSE(TextLayerShadow(*D.Layer)->Enable());
    EXPECT_FLOAT_EQ(TextLayerShadow(*D.Layer)->Size(), 0.07f);
    EXPECT_TRUE(D.Layer->Stroke()->Enable());
    EXPECT_EQ(D.Layer->Stroke()->Solid(), 0xFFFFFFFFu);
    EXPECT_TRUE(D.Layer->Prop());
    const TFloatRect r1 = D.Layer->Location();
    // A zero width or height used as a proportion would show up here as an infinite, NaN or empty
    // width.
    EXPECT_TRUE(std::isfinite(r1.Width()) && r1.Width() > 0);
    // Height and centre must hold to half a unit; the width is free, because the new font and the
    // measured box change the proportions.
    EXPECT_NEAR(r1.Height(), r0.Height(), 0.5);
    EXPECT_NEAR((r1.Left + r1.Right) / 2, (r0.Left + r0.Right) / 2, 0.5);
    EXPECT_NEAR((r1.Top + r1.Bottom) / 2, (r0.Top + r0.Bottom) / 2, 0.5);
    EXPECT_GT(D.Layer->Text()->Height(), 0);
    (void)h0;
  }
}

TEST(TextStyles, TheMeasuredBoxSetsTheProportions) {
  TStyleFiles F;
  // The sample's own size in the style's font at the style's height, stored twice as wide: the layer's
  // own text comes out twice as wide as that font would make it, at its old box height.
  const auto ownSize = [](const QString& Text) {
    // The text object is made without an owner, so it is freed by hand after CallSize has written
    // the width and height into w and h.
    TPlxText* t = TPlxText::Create(nullptr);
    t->SetFont(QStringLiteral("DejaVu Sans Mono"));
    t->SetHeight(40);
    t->SetText(Text);
    float w = 0, h = 0;
    t->CallSize(w, h, true);
    t->Free();
    return TFloatPoint(w, h);
  };
  const TFloatPoint sample = ownSize(QStringLiteral("Sample"));
  TStyleDoc D;
  const TFloatRect r0 = D.Layer->Location();
  const QString file = F.Write(QStringLiteral("w.tdat"), "[Main]\nText=Sample\nFontName=DejaVu Sans Mono\nTextHeight=40\nLctnWidth=" +
                                                           QByteArray::number(sample.X * 2) +
                                                           "\nLctnHeight=" + QByteArray::number(sample.Y) + "\n");
  // The empty host stands for a caller that wants no callbacks; applying must work without them.
  ASSERT_TRUE(ApplyTextStyleFile(*D.Layer, file, F.Folder(), false, {}));
  const TFloatRect r1 = D.Layer->Location();
  // Measured with the line end, because that is the text the layer holds after applying. If it
  // measured 100 by 50, the check below would expect a ratio of 2 x 100 / 50 = 4, give or take
  // 0.12.
  const TFloatPoint own = ownSize(QStringLiteral("Hello\r\n"));
  // The box holds the outline's margin too: within a few per cent of the text's own proportions.
  EXPECT_NEAR(r1.Width() / r1.Height(), 2 * own.X / own.Y, 0.03 * 2 * own.X / own.Y);
  EXPECT_NEAR(r1.Height(), r0.Height(), 0.5);
}

TEST(TextStyles, NothingChangedTakesNoStepAndKeepsTheLayer) {
  TStyleFiles F;
  TStyleDoc D;
  const QString file = F.Write(QStringLiteral("same.tdat"), SameLook(""));
  const TFloatRect r0 = D.Layer->Location();
  TCountingHost host;
  // False means that nothing was changed. The file is readable and names another sample, height
  // and box, so this also shows that those do not count as a difference.
  EXPECT_FALSE(ApplyTextStyleFile(*D.Layer, file, F.Folder(), false, host.Host()));
  EXPECT_EQ(host.Open + host.Close + host.Changed, 0);
  EXPECT_EQ(D.Layer->Location(), r0);
  // No line end was added: the text was not taken out and put back, as it is when a style is
  // really applied.
  EXPECT_EQ(D.Layer->Text()->Text(), QStringLiteral("Hello"));
  // One value more changes it.
  const QString bold = F.Write(QStringLiteral("bold.tdat"), SameLook("fsBold=1\n"));
  EXPECT_TRUE(ApplyTextStyleFile(*D.Layer, bold, F.Folder(), false, host.Host()));
  EXPECT_EQ(host.Changed, 1);
  // Missing and empty file names do nothing.
  EXPECT_FALSE(ApplyTextStyleFile(*D.Layer, QString(), F.Folder(), false, host.Host()));
  EXPECT_FALSE(ApplyTextStyleFile(*D.Layer, F.Folder() + QStringLiteral("none.tdat"), F.Folder(), false, host.Host()));
  // Still 1, from the bold style: a missing or empty file name is turned down before the host is
  // asked to open a step.
  EXPECT_EQ(host.Open, 1);
}

TEST(TextStyles, LinesComeBackOnceAndAnEmptyLayerKeepsItsBox) {
  TStyleFiles F;
  // The two styles differ in font from the layer and from each other, so both applications go
  // through and neither is skipped as no change.
  const QString a = F.Write(QStringLiteral("a.tdat"), "[Main]\nFontName=DejaVu Serif\n");
  const QString b = F.Write(QStringLiteral("b.tdat"), "[Main]\nFontName=DejaVu Sans Mono\n");
  {
    TStyleDoc D;
    D.Layer->Text()->SetText(QStringLiteral("A"));
    ASSERT_TRUE(ApplyTextStyleFile(*D.Layer, a, F.Folder(), false, {}));
    ASSERT_TRUE(ApplyTextStyleFile(*D.Layer, b, F.Folder(), false, {}));
    // Two applications leave one line end, not two: the one added by the first is not taken for a
    // line of text by the second.
    EXPECT_EQ(D.Layer->Text()->Text(), QStringLiteral("A\r\n"));
  }
  {
    TStyleDoc D;  // the default caption is put back as it was on a layer just made
    ASSERT_TRUE(ApplyTextStyleFile(*D.Layer, a, F.Folder(), true, {}));
    EXPECT_EQ(D.Layer->Text()->Text(), QStringLiteral("Hello"));
  }
  {
    TStyleDoc D;
    D.Layer->Text()->SetText(QString());
    // Read after the text is emptied, so that the comparison covers the style alone and not what
    // emptying the text did to the box.
    const TFloatRect r0 = D.Layer->Location();
    const float h0 = D.Layer->Text()->Height();
    // True although box and height stay: the font still changes on an empty layer. There is no
    // text to measure, so the measured box has nothing to work on.
    ASSERT_TRUE(ApplyTextStyleFile(*D.Layer, a, F.Folder(), false, {}));
    EXPECT_EQ(D.Layer->Location(), r0);
    EXPECT_FLOAT_EQ(D.Layer->Text()->Height(), h0);
    EXPECT_TRUE(D.Layer->Text()->Text().isEmpty());
  }
}

TEST(TextStyles, ListingPairsPreviewsWithStyleFiles) {
  TStyleFiles F;
  F.Write(QStringLiteral("b.png"), "x");
  F.Write(QStringLiteral("b.tdat"), "[Main]\n");
  F.Write(QStringLiteral("A.png"), "x");
  F.Write(QStringLiteral("A.tdat"), "[Main]\n");
  F.Write(QStringLiteral("lonely.png"), "x");
  F.Write(QStringLiteral("orphan.tdat"), "[Main]\n");
  // A style is listed only as a pair: lonely.png has no style file and orphan.tdat has no preview,
  // so both are left out.
  EXPECT_EQ(ListTextStylePreviews(F.Folder()), (QStringList{QStringLiteral("A.png"), QStringLiteral("b.png")}));
  // Only the last suffix is replaced, so a dot inside the name survives.
  EXPECT_EQ(TextStyleFileOf(F.Folder() + QStringLiteral("x.y.png")), F.Folder() + QStringLiteral("x.y.tdat"));
}

// ---- The catalogues ----

TEST(TitleCatalogue, NamesAndPresetLists) {
  TStyleFiles F;
  // Only the [russian] section counts. Keys and names are trimmed, a key with an empty name is
  // kept, and a line with an empty key is dropped, so four lines give three categories.
  const QString names = F.Write(QStringLiteral("TextCtgNames.dat"),
                                "[english]\nx=y\n[russian]\nall_text=Все\n  a  =  Первая \nb=\n =пусто\n");
  const auto cats = ReadCatalogueNames(names);
  ASSERT_EQ(cats.size(), 3u);
  EXPECT_EQ(cats[0].Key, QStringLiteral("all_text"));
  EXPECT_EQ(cats[1].Key, QStringLiteral("a"));
  EXPECT_EQ(cats[1].Name, QStringLiteral("Первая"));
  EXPECT_TRUE(cats[2].Name.isEmpty());
  EXPECT_TRUE(ReadCatalogueNames(F.Folder() + QStringLiteral("missing.dat")).empty());

  QDir(F.Dir.path()).mkpath(QStringLiteral("styles"));
  F.Write(QStringLiteral("styles/title01.png"), "x");
  F.Write(QStringLiteral("styles/two.png"), "x");
  // Each line is a category number, a space and a preview name. Three lines survive: the first two
  // and the last. The others lack the space, have no number, have one outside 0 to 2, name a path
  // instead of a file, or name a file that is not there.
  const QString list = F.Write(QStringLiteral("TextPresetsCtg.dat"),
                               "  2   Title01.PNG  \r\n"
                               "1 two.png\n"
                               "nospace\n"
                               " 1two.png\n"
                               "x two.png\n"
                               "-1 two.png\n"
                               "3 two.png\n"
                               "1 ../styles/two.png\n"
                               "1 missing.png\n"
                               "\n"
                               "2 two.png\n");
  const TPresetLists lists = ReadPresetLists(list, F.Folder() + QStringLiteral("styles"), 3);
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_TRUE(lists[0].isEmpty());
  EXPECT_EQ(lists[1], QStringList{QStringLiteral("two.png")});
  EXPECT_EQ(lists[2], (QStringList{QStringLiteral("title01.png"), QStringLiteral("two.png")}));
  EXPECT_TRUE(ReadPresetLists(list, F.Folder() + QStringLiteral("styles"), 0).empty());
  // A list that cannot be read still gives the asked number of categories, all empty, so a caller
  // may index by category without checking first.
  EXPECT_EQ(ReadPresetLists(F.Folder() + QStringLiteral("none"), F.Folder(), 2), TPresetLists(2));

  struct Row {
    int32_t Index;
    const char* Name;
    bool In;
  };
  // Names are asked without their suffix, which is passed apart, and case does not matter. The
  // indexes -1 and 3 lie outside the three lists and must answer false, not read past the end.
  for (const Row& r : {Row{2, "TITLE01", true}, Row{1, "title01", false}, Row{1, "Two", true}, Row{-1, "two", false},
                       Row{3, "two", false}}) {
    EXPECT_EQ(IsPresetInCategory(lists, r.Index, QString::fromUtf8(r.Name), QStringLiteral(".png")), r.In)
        << r.Index << r.Name;
  }
  EXPECT_EQ(PresetCategoryOf(lists, QStringLiteral("Title01"), QStringLiteral(".png")), 2);
  // The name "two" is listed in categories 1 and 2; the lower one is returned.
  EXPECT_EQ(PresetCategoryOf(lists, QStringLiteral("two"), QStringLiteral(".png")), 1);
  EXPECT_EQ(PresetCategoryOf(lists, QStringLiteral("none"), QStringLiteral(".png")), -1);
  // Category 7 does not exist and is passed over; the match comes from category 2.
  EXPECT_TRUE(IsPresetInCategories(lists, {7, 2}, QStringLiteral("title01"), QStringLiteral(".png")));
  EXPECT_FALSE(IsPresetInCategories(lists, {}, QStringLiteral("title01"), QStringLiteral(".png")));
}

TEST(TitleCatalogue, PacksInNaturalOrder) {
  TStyleFiles F;
  // Natural order compares the digits as numbers, so 2 comes before 10, where plain text order
  // would put p10 before p2. The names come back in lower case.
  for (const char* n : {"P10", "p2", "p1"}) QDir(F.Dir.path()).mkpath(QString::fromLatin1(n));
  EXPECT_EQ(TitlePackFolders(F.Folder()),
            (QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p10")}));
  const QString list = F.Write(QStringLiteral("TitlePresets.dat"), " a.jpg \n\n B.JPG\n");
  // Lines are trimmed and blank ones skipped, but the case is kept, unlike the names in the
  // category lists.
  EXPECT_EQ(ReadPackPresets(list), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("B.JPG")}));
}

// Names on disk in any case: the catalogues keep lower-cased names, and each existence test and open
// finds the file whatever the case of its name on disk.
TEST(TitleCatalogue, MixedCaseFilesStayInTheirCategories) {
  TStyleFiles F;
  for (const char* folder : {"styles", "Wedding/Info", "Trip/info", "Empty", "STANDART"})
    QDir(F.Dir.path()).mkpath(QString::fromLatin1(folder));
  F.Write(QStringLiteral("styles/Title01.PNG"), "x");
  F.Write(QStringLiteral("styles/two.png"), "x");
  F.Write(QStringLiteral("Wedding/Info/TitlePresets.dat"), "wedding\\rings.jpg\n");
  F.Write(QStringLiteral("Trip/info/titlepresets.DAT"), "trip\\road.jpg\n");
  F.Write(QStringLiteral("STANDART/Intro_Gold.jpg"), "x");
  F.Write(QStringLiteral("STANDART/intro_gold.ACDT"), "x");
  const QString list = F.Write(QStringLiteral("TextPresetsCtg.dat"), "  2   title01.png  \n1 TWO.PNG\n1 Nothing.png\n");
  const TPresetLists lists = ReadPresetLists(list, F.Folder() + QStringLiteral("styles"), 3);
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[1], QStringList{QStringLiteral("two.png")});
  EXPECT_EQ(lists[2], QStringList{QStringLiteral("title01.png")});
  EXPECT_EQ(PresetCategoryOf(lists, QStringLiteral("TITLE01"), QStringLiteral(".png")), 2);

  EXPECT_EQ(TitlePackFolders(F.Folder()),
            (QStringList{QStringLiteral("empty"), QStringLiteral("standart"), QStringLiteral("styles"),
                         QStringLiteral("trip"), QStringLiteral("wedding")}));
  struct Row {
    const char* Asked;
    const char* Found;  // "" when nothing is there
  };
  // The path asked for may differ in case in any part, folder or file; the answer is the spelling
  // on disk. The trip row differs in the pack's folder, in Info and in the file name at once.
  for (const Row& r : {Row{"wedding/Info/TitlePresets.dat", "Wedding/Info/TitlePresets.dat"},
                       Row{"trip/Info/TitlePresets.dat", "Trip/info/titlepresets.DAT"},
                       Row{"empty/Info/TitlePresets.dat", ""}, Row{"STANDART/Intro_Gold.acdt", "STANDART/intro_gold.ACDT"},
                       Row{"standart/intro_gold.jpg", "STANDART/Intro_Gold.jpg"}, Row{"styles/two.png", "styles/two.png"},
                       Row{"nowhere/two.png", ""}}) {
    // An empty Found becomes an empty path, which is what the search returns when some part of the
    // path has no match.
    const QString want = *r.Found ? F.Folder() + QString::fromLatin1(r.Found) : QString();
    EXPECT_EQ(MatchPathNoCase(F.Folder() + QString::fromLatin1(r.Asked)), want) << r.Asked;
  }
  // The chain needed for a pack: the folder name is lower case, as the pack listing gives it, so
  // the path must be matched to the disk before the file can be opened. The backslash in the entry
  // stays as written.
  EXPECT_EQ(ReadPackPresets(MatchPathNoCase(F.Folder() + QStringLiteral("trip/Info/TitlePresets.dat"))),
            QStringList{QStringLiteral("trip\\road.jpg")});
  EXPECT_TRUE(ReadPackPresets(MatchPathNoCase(F.Folder() + QStringLiteral("empty/Info/TitlePresets.dat"))).isEmpty());
}

}  // namespace

// ---- The text page's numbers ----

namespace {

// The way there is 108 x 0.4 x 430 / 1080 = 17.2, shown as 17. The way back from 17 gives about
// 106.7 and not 108, so a height does not survive the round trip through the shown size.
TEST(TextLayerRules, PointSizeBothWays) {
  // 108 units on a 1080 page at scale 0.4 shows 17; 17 gives 17 x 1080 / 0.4 / 430.
  EXPECT_EQ(TextPointSize(108, 1080, 0.4), 17);
  // A page or scale that is zero or not a number gives no size at all, so no infinite value can
  // reach the text box.
  EXPECT_EQ(TextPointSize(108, 1080, 0), std::nullopt);
  EXPECT_EQ(TextPointSize(108, 0, 0.4), std::nullopt);
  EXPECT_EQ(TextPointSize(108, std::nan(""), 0.4), std::nullopt);
  // A tie goes to the even number.
  EXPECT_EQ(TextPointSize(2.5 * 1080 / 430.0, 1080, 1), 2);
  struct Row {
    const char* Text;
    double Page, Scale;
    std::optional<double> Want;
  };
  const Row rows[] = {
      {"17", 1080, 0.4, 17 * 1080 / 0.4 / 430},
      {"", 1080, 0.4, 1 * 1080 / 0.4 / 430},   // an empty box counts as 1
      {"0", 1080, 0.4, 1 * 1080 / 0.4 / 430},  // so does a typed 0
      {"12a", 1080, 0.4, std::nullopt},        // no number: the height stays
      {"17", 1080, 0, std::nullopt},           // a canvas not laid out
      {"17", 0, 0.4, std::nullopt},            // an empty page
  };
  for (const Row& r : rows) {
    const std::optional<double> got = TextHeightOfSize(QString::fromLatin1(r.Text), r.Page, r.Scale);
    // Asserted before the values are compared, so that *r.Want is read only when the row has a
    // value.
    ASSERT_EQ(got.has_value(), r.Want.has_value()) << r.Text << " " << r.Page << " " << r.Scale;
    if (got) {
      EXPECT_NEAR(*got, *r.Want, 1e-6) << r.Text;
      EXPECT_TRUE(std::isfinite(*got));
    }
  }
}

TEST(TextLayerRules, FitKeepsProportionsInsideThePage) {
  const TFloatRect page(0, 0, 1000, 500);
  // A 4:1 box hanging 100 units over the right edge: clipped there, shrunk about its middle.
  const TFloatRect r = FitTextRect(TFloatRect(700, 200, 1100, 300), page);
  // The box is 400 by 100. Clipping at 1000 leaves a width of 300, and 4:1 then asks for a height
  // of 75, so it runs from 212.5 to 287.5 around the old middle of 250.
  EXPECT_FLOAT_EQ(r.Left, 700);
  EXPECT_FLOAT_EQ(r.Right, 1000);
  EXPECT_NEAR(r.Width() / r.Height(), 4, 1e-4);
  EXPECT_NEAR((r.Top + r.Bottom) / 2, 250, 1e-3);
  const TFloatRect inside(10, 10, 100, 50);
  EXPECT_EQ(FitTextRect(inside, page), inside);
  // A zero height keeps its width.
  const TFloatRect flat(900, 100, 1200, 100);
  // With a height of 0 there is no proportion to keep, so the box comes back as it was, even
  // though it runs past the page.
  EXPECT_EQ(FitTextRect(flat, page), flat);
}

TEST(TextLayerRules, TrackTitleJoinsTheTexts) {
  // Texts are joined by a space and a carriage return, and a line break inside a text becomes two
  // spaces.
  EXPECT_EQ(TextTrackTitle({QStringLiteral("Hello"), QStringLiteral("big\r\nworld")}),
            QStringLiteral("Hello \rbig  world"));
  // Texts that are empty or hold only blanks are dropped together with their separator, so the
  // title does not begin with one.
  EXPECT_EQ(TextTrackTitle({QString(), QStringLiteral(" \r\n "), QStringLiteral("x")}), QStringLiteral("x"));
}

}  // namespace


TEST(TextStyles, AHugeShadowBlurIsReadAsTheLargestAndPrints) {
  // A style whose shadow asked for a blur of thousands of pixels on a layer whose shadow counts in
  // pixels: the layer takes the largest blur the page offers, and the page prints it.
  TStyleFiles F;
  const QString file = F.Write(QStringLiteral("s.tdat"),
                               "[Main]\nFontName=DejaVu Serif\n[Shadow]\nColor=4278190080\nTransparent=0.5\n"
                               "Smooth=3080\nAngle=45\nSize=4\n");
  TStyleDoc D;
  // Set before applying, because the file says nothing about the unit: its Smooth and Size are
  // taken in the unit the layer's shadow already uses.
  TextLayerShadow(*D.Layer)->SetPersent(false);
  TCountingHost host;
  ASSERT_TRUE(ApplyTextStyleFile(*D.Layer, file, F.Folder(), false, host.Host()));
  EXPECT_TRUE(TextLayerShadow(*D.Layer)->Enable());
  EXPECT_FLOAT_EQ(TextLayerShadow(*D.Layer)->Smooth(), PlxTextMaxShadowSmooth);
  TBitmap32 b;
  b.SetSize(1600, 900);
  // The bitmap starts out as all zero, so every pixel that is not 0 afterwards was put there by
  // the print.
  b.Clear(0);
  dynamic_cast<TPlxPage*>(D.View->Pages()->Item(0))->Print(&b);
  int64_t drawn = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) drawn += b.Pixel(x, y) != 0;
  EXPECT_GT(drawn, 0) << "the text and its shadow are printed";
}
