// The transition tables and the catalogue on folders made at test time: the all view's order, the
// numbering by the tables when files are missing, categories and their entries, display names.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <memory>

#include "engine/content/ActionsCheckNew.h"
#include "engine/transitions/TransitionCatalogue.h"
#include "engine/transitions/TransitionTables.h"
#include "controls/ImageEnMView.h"
#include "foundation/NaturalSort.h"
#include "platform/base/Registry.h"
#include "platform/raster/ImageTransitions.h"
#include "support/TestSupport.h"

namespace TransitionCatalogueTests {

// Ties the three numberings together: the catalogue index 0..118, the effect number in PSEffects,
// and the thumbnail's file number. Indexes 0..58 are Main and 59..118 Gradient. Main file numbers
// have gaps, so index 7 is file 12: the numbers run 1, 2, 5, 7, 8, 9, 11, 12.
TEST(TransitionTables, IndexesEffectsAndFiles) {
  struct {
    int32_t Index, Effect;
    const char* Entry;
  } const cases[] = {{0, 119, "Main\\1.png"},       {7, 169, "Main\\12.png"},       {58, 180, "Main\\71.png"},
                     {59, 181, "Gradient\\1.png"}, {118, 240, "Gradient\\60.png"}, {8, 138, "Main\\13.png"}};
  for (const auto& c : cases) {
    EXPECT_EQ(TransitionStyles[static_cast<size_t>(c.Index)], c.Effect) << c.Index;
    EXPECT_EQ(TransitionEntryPath(c.Index), QString::fromLatin1(c.Entry));
  }
  // 119 is the effect number of index 0, but the argument is an index, and as an index it is one
  // past the end, hence -1.
  EXPECT_EQ(TransitionStyleOf(119), -1);
  EXPECT_EQ(TransitionStyleOf(-1), -1);
  // Mask numbers start at 0 while Gradient files start at 1, so index 59 (Gradient\1.png) has mask
  // 0. Index 58 is the last Main transition and has no mask.
  EXPECT_EQ(TransitionMaskNumber(59), 0);
  EXPECT_EQ(TransitionMaskNumber(58), -1);
  // The Main numbers: all of 1..71 but 3, 4, 6, 10, 15..20, 27 and 67, ascending.
  std::vector<int32_t> expected;
  // Twelve of the 71 numbers are left out, which leaves the 59 Main entries. The order matters as
  // much as the members, because the position in this list is the catalogue index.
  for (int32_t n = 1; n <= 71; ++n)
    if (n != 3 && n != 4 && n != 6 && n != 10 && (n < 15 || n > 20) && n != 27 && n != 67) expected.push_back(n);
  EXPECT_EQ(std::vector<int32_t>(MainTransitionNumbers.begin(), MainTransitionNumbers.end()), expected);
  // Every Main transition has a named effect of its own; every Gradient one a mask effect.
  for (int32_t i = 0; i < TransitionCount; ++i) {
    EXPECT_TRUE(PSEffectExists(TransitionStyles[static_cast<size_t>(i)])) << i;
    EXPECT_FALSE(PSEffects[TransitionStyles[static_cast<size_t>(i)]].Name.isEmpty()) << i;
  }
  EXPECT_EQ(PSEffects[TransitionStyles[8]].Name, QStringLiteral("Blind horizontally"));
}

// Gives each test a folder of its own and a thumbnail view for the catalogue to fill. Tests write
// files into Dir, run a catalogue on it, then read the result back from Browser: the bottom text
// is the name, the tag is the transition index.
class TransitionCatalogue : public testing::Test {
protected:
  // File names are appended straight to Dir, so it has to end in a separator. The registry is
  // redirected before a test makes its markers or catalogue.
  void SetUp() override {
    Dir = MakeTestDir(QStringLiteral("transitions"));
    TRegistry::SetFileName(Dir + QStringLiteral("reg.conf"));
    Browser = std::make_unique<TImageEnMView>();
    Browser->SetThumbWidth(40);
    Browser->SetThumbHeight(30);
  }
  // The registry file name is static and outlives the fixture, so it is cleared here to keep this
  // folder's path from reaching the next test.
  void TearDown() override { TRegistry::SetFileName(QString()); }

  // The colour of the thumbnail picture of a transition index.
  static QRgb ColourOf(int32_t Index) { return qRgb(Index * 2, 255 - Index * 2, (Index * 37) & 0xFF); }

  // Every thumbnail but the Main files of Skip.
  void WriteThumbnails(int32_t SkipMain = -1) {
    // SkipMain is a file number, not an index: 12 leaves out Main/12.png, which is index 7. The
    // default -1 matches no file. Entries use backslashes, which are turned into slashes to make a
    // path.
    for (int32_t i = 0; i < TransitionCount; ++i) {
      QString entry = TransitionEntryPath(i);
      entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
      if (entry == QStringLiteral("Main/%1.png").arg(SkipMain)) continue;
      QImage picture(16, 12, QImage::Format_RGB32);
      // One flat colour per index, so a single pixel tells which transition an icon was drawn
      // from.
      picture.fill(ColourOf(i));
      ASSERT_TRUE(WriteTestFile(Dir + entry, EncodedPicture(picture, "png")));
    }
  }
  void Write(const char* Name, const QByteArray& Data) { ASSERT_TRUE(WriteTestFile(Dir + QString::fromLatin1(Name), Data)); }

  std::vector<QString> Names() const {
    std::vector<QString> names;
    for (int32_t i = 0; i < Browser->ImageCount(); ++i) names.push_back(Browser->ImageBottomText(i));
    return names;
  }
  std::vector<int32_t> Tags() const {
    std::vector<int32_t> tags;
    for (int32_t i = 0; i < Browser->ImageCount(); ++i) tags.push_back(Browser->ImageTag(i));
    return tags;
  }
  // Each item's tag is the index the tables give its name.
  void ExpectTagsFollowNames() const {
    // An entry such as "Main\12.png" loses its four-character extension and its capitals to match
    // the item text "main\12".
    for (int32_t i = 0; i < Browser->ImageCount(); ++i) {
      QString entry = TransitionEntryPath(Browser->ImageTag(i));
      entry.chop(4);
      EXPECT_EQ(entry.toLower(), Browser->ImageBottomText(i)) << i;
    }
  }

  QString Dir;
  // The catalogue gets only the raw pointer. The fixture keeps ownership, so the view outlives the
  // catalogue local to a test.
  std::unique_ptr<TImageEnMView> Browser;
};

TEST_F(TransitionCatalogue, AllViewFollowsTheSortListThenNewThenNaturalOrder) {
  WriteThumbnails();
  // The byte order mark, the mixed case and the CRLF line ends must all be tolerated: the first
  // entry still has to match main\12.
  Write("SortAllTransitions.dat", QByteArray("\xEF\xBB\xBF") + "Main\\12.png\r\nGRADIENT\\3.png\r\nmain\\1.png\r\n");
  // The file lists effect numbers, not indexes. Effect 181 is index 59, so 182 is index 60.
  Write("NewTransitions.dat", "[21.1]\nName1=182\n");  // gradient\2
  TActionsNewTransitions marker(QStringLiteral("21.1"));
  marker.LoadNewTransitionsFromFile(Dir + QStringLiteral("NewTransitions.dat"), true);
  TTransitionCatalogue catalogue(Dir, Browser.get(), &marker, nullptr);
  catalogue.LoadTransitions();
  EXPECT_EQ(catalogue.TransitionSortLst.size(), 3);
  ASSERT_EQ(Browser->ImageCount(), TransitionCount);
  EXPECT_EQ(Tags()[0], 60);  // the new one goes first after loading
  catalogue.LoadTransitionsToCtg(0);
  ASSERT_EQ(Browser->ImageCount(), TransitionCount);
  const std::vector<QString> names = Names();
  EXPECT_EQ(names[0], QStringLiteral("main\\12"));
  EXPECT_EQ(names[1], QStringLiteral("gradient\\3"));
  EXPECT_EQ(names[2], QStringLiteral("main\\1"));
  EXPECT_EQ(names[3], QStringLiteral("gradient\\2"));  // new among the unlisted
  EXPECT_EQ(names[4], QStringLiteral("gradient\\1"));
  EXPECT_EQ(names[5], QStringLiteral("gradient\\4"));  // natural order: 4 before 10
  // From here on neither the sort list nor the marker has a say, so each name must sort strictly
  // before the next. A strict comparison also rules out duplicates.
  for (size_t i = 5; i + 1 < names.size(); ++i) EXPECT_LT(NaturalCompareText(names[i], names[i + 1]), 0) << i;
  ExpectTagsFollowNames();
  std::vector<int32_t> tags = Tags();
  // Sorted, the tags must be exactly 0..118: transitions moved to the front are not repeated
  // further down, and none is lost.
  std::sort(tags.begin(), tags.end());
  for (int32_t i = 0; i < TransitionCount; ++i) EXPECT_EQ(tags[static_cast<size_t>(i)], i);
}

// Runs without markers too, both pointers being null. Natural order puts the gradient folder
// before main, so the view runs from gradient\1 to main\71.
TEST_F(TransitionCatalogue, WithoutASortListEverythingLoadsInNaturalOrder) {
  WriteThumbnails();
  TTransitionCatalogue catalogue(Dir, Browser.get(), nullptr, nullptr);
  catalogue.LoadTransitions();
  EXPECT_TRUE(catalogue.TransitionSortLst.isEmpty());
  catalogue.LoadTransitionsToCtg(0);
  const std::vector<QString> names = Names();
  ASSERT_EQ(names.size(), 119u);
  EXPECT_EQ(names.front(), QStringLiteral("gradient\\1"));
  EXPECT_EQ(names.back(), QStringLiteral("main\\71"));
  for (size_t i = 0; i + 1 < names.size(); ++i) EXPECT_LT(NaturalCompareText(names[i], names[i + 1]), 0) << i;
  ExpectTagsFollowNames();
}

TEST_F(TransitionCatalogue, AMissingThumbnailShiftsNoNumbers) {
  WriteThumbnails(12);
  TTransitionCatalogue catalogue(Dir, Browser.get(), nullptr, nullptr);
  catalogue.LoadTransitions();
  EXPECT_EQ(Browser->ImageCount(), 118);
  ExpectTagsFollowNames();
  catalogue.LoadTransitionsToCtg(0);
  EXPECT_EQ(Browser->ImageCount(), 118);
  ExpectTagsFollowNames();
  // The view drops the missing item, but the icon list keeps a slot per transition, and slot 7
  // stays empty. Were the gap closed, slot 8 would hold the picture of index 9.
  ASSERT_EQ(catalogue.Bitmap32ListEffects1.Count(), TransitionCount);
  EXPECT_TRUE(catalogue.Bitmap32ListEffects1[7].Empty());
  // Icon 8 is still "Blind horizontally", drawn from Main/13.png.
  const TBitmap32& icon = catalogue.Bitmap32ListEffects1[8];
  ASSERT_FALSE(icon.Empty());
  EXPECT_LE(icon.Width(), TTransitionCatalogue::IconWidth);
  EXPECT_LE(icon.Height(), TTransitionCatalogue::IconHeight);
  // The mask drops the alpha byte. The centre is sampled to stay clear of the icon's edges; index
  // 8 gives red 16, green 239, blue 40.
  EXPECT_EQ(icon.Pixel(icon.Width() / 2, icon.Height() / 2) & 0xFFFFFFu, ColourOf(8) & 0xFFFFFFu);
  EXPECT_EQ(PSEffects[TransitionStyles[8]].Name, QStringLiteral("Blind horizontally"));
}

TEST_F(TransitionCatalogue, CategoriesEntriesAndNames) {
  WriteThumbnails();
  // Section names match in any case and blanks around "=" are dropped. A key with an empty value,
  // or one found only in another language's section, falls back to the key itself.
  Write("TransitionsCtgNames.dat", "[RUSSIAN]\nall=\xD0\x92\xD1\x81\xD0\xB5\ngradients = \xD0\x93\xD1\x80\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B\n"
                                   "basic=\n[english]\nother=Other\n");
  // Of the ten basic entries four survive: 1, 2, 3 and 9. The others have a path that does not
  // start with a known folder, a number that is no number, or one the tables lack (3 and 99).
  Write("TransitionsPresetsCtg.dat",
        "[Gradients]\n1=Gradient\\7.png\n2= Gradient\\3.png \n3=\n"
        "[basic]\n1=Main\\12\n2=Gradient\\7.png\n3=Gradient\\3.png\n4=..\\Main\\1.png\n5=Other\\1.png\n6=Main\\x.png\n"
        "7=Main\\3.png\n8=/Main/1.png\n9=Main\\13.png\n10=Main\\99.png\n");
  TTransitionCatalogue catalogue(Dir, Browser.get(), nullptr, nullptr);
  catalogue.ListCtgTransitionsInit();
  // "all" is no section of the presets file but takes position 0, so the file's sections start at
  // 1. Their names come out in lower case.
  EXPECT_EQ(catalogue.ListBoxTransitionCtg, (QStringList{QStringLiteral("all"), QStringLiteral("gradients"), QStringLiteral("basic")}));
  EXPECT_EQ(catalogue.ListBoxTransitionCtgItemIndex, 0);
  EXPECT_EQ(catalogue.GetTransitionCategoryName(QStringLiteral("gradients")), QStringLiteral("Градиенты"));
  EXPECT_EQ(catalogue.GetTransitionCategoryName(QStringLiteral("basic")), QStringLiteral("basic"));
  EXPECT_EQ(catalogue.GetTransitionCategoryName(QStringLiteral("other")), QStringLiteral("other"));
  catalogue.LoadTransitions();

  catalogue.LoadTransitionsToCtg(1);
  // Gradient\7.png is 59 + 6 = 65 and Gradient\3.png is 61. The blanks around the second are
  // trimmed and the empty third entry gives no item.
  EXPECT_EQ(Tags(), (std::vector<int32_t>{65, 61}));
  catalogue.LoadTransitionsToCtg(2);  // the folder word decides, in every category
  EXPECT_EQ(Tags(), (std::vector<int32_t>{7, 65, 61, 8}));
  EXPECT_EQ(Names(), (std::vector<QString>{QStringLiteral("main\\12"), QStringLiteral("gradient\\7"),
                                           QStringLiteral("gradient\\3"), QStringLiteral("main\\13")}));
  // An index past the last category empties the view instead of leaving the four items of the
  // previous one.
  catalogue.LoadTransitionsToCtg(7);
  EXPECT_EQ(Browser->ImageCount(), 0);

  // The name is given without extension and compared in any case, but the listed entry must carry
  // its extension. Indexes outside the list answer false.
  EXPECT_TRUE(catalogue.TestTransitionToCtg(2, QStringLiteral("MAIN\\13")));
  EXPECT_TRUE(catalogue.TestTransitionToCtg(1, QStringLiteral("gradient\\7")));
  EXPECT_FALSE(catalogue.TestTransitionToCtg(2, QStringLiteral("main\\12")));  // listed without extension
  EXPECT_FALSE(catalogue.TestTransitionToCtg(1, QStringLiteral("main\\13")));
  EXPECT_FALSE(catalogue.TestTransitionToCtg(-1, QStringLiteral("main\\13")));
  EXPECT_FALSE(catalogue.TestTransitionToCtg(3, QStringLiteral("main\\13")));
}

TEST_F(TransitionCatalogue, MissingFilesGiveEmptyLists) {
  TTransitionCatalogue catalogue(Dir, Browser.get(), nullptr, nullptr);
  catalogue.ListCtgTransitionsInit();
  EXPECT_TRUE(catalogue.ListBoxTransitionCtg.isEmpty());
  EXPECT_TRUE(catalogue.TransitionsLst.empty());
  catalogue.LoadTransitions();
  EXPECT_EQ(Browser->ImageCount(), 0);
  EXPECT_EQ(catalogue.Bitmap32ListEffects1.Count(), TransitionCount);
  catalogue.LoadTransitionsToCtg(0);
  EXPECT_EQ(Browser->ImageCount(), 0);
  // A thumbnail that does not load leaves its icon empty but keeps its item.
  Write("Main/1.png", "not a picture");
  // Loading again on the same catalogue replaces the earlier result. The item depends on the file
  // being there, the icon on its picture being readable.
  catalogue.LoadTransitions();
  EXPECT_EQ(Browser->ImageCount(), 1);
  EXPECT_TRUE(catalogue.Bitmap32ListEffects1[0].Empty());
}

}  // namespace TransitionCatalogueTests
