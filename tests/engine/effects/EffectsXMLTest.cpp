// The stored forms of a chain: the effects text, the older form, broken input, preset files and lists.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include "EffectStubs.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsSimple.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"
#include "support/PixelTestSupport.h"

using EffectStubs::TEffectStubsTest;
using EffectStubs::TStubEffect;

namespace {

using TEffectsXmlTest = TEffectStubsTest;

// Only the two angle-bracket references are turned back, which makes a chain's text readable as
// XML: "&#60;E&#62;" becomes "<E>". Any other reference stays for the XML reader to resolve.
QString XmlUnescaped(QString Text) {
  return Text.replace(QStringLiteral("&#60;"), QStringLiteral("<")).replace(QStringLiteral("&#62;"), QStringLiteral(">"));
}
// The reverse step, which gives hand-written XML the bracket-free shape that SaveToString returns.
// Ampersands are left alone, so a reference already in the text passes through unchanged.
QString XmlEscaped(QString Text) {
  return Text.replace(QLatin1Char('<'), QStringLiteral("&#60;")).replace(QLatin1Char('>'), QStringLiteral("&#62;"));
}

// Takes direct children only, in document order, so comparing the result checks the order as well
// as the names.
QStringList XmlChildNames(const TElementDocXML* E) {
  QStringList names;
  for (const TElementDocXML* c : E->Elements()) names << c->Name();
  return names;
}

// Points the program folder at a fresh temporary folder for one test.
class TPresetFolders : public TEffectStubsTest {
protected:
  // AppPath is saved before it is replaced, and replaced before the folders are made, so a folder
  // getter that builds on it already sees the temporary place. A favourites file left by an
  // earlier run would show up in the lists, so it is removed.
  void SetUp() override {
    TEffectStubsTest::SetUp();
    FSavedAppPath = AppPath;
    AppPath = FDir.path() + QLatin1Char('/');
    QDir().mkpath(TVideoEffectsManager::PresetsFolder());
    QDir().mkpath(TVideoEffectsManager::UserPresetsFolder());
    QFile::remove(TVideoEffectsManager::FavoritesFile());
  }
  // The files are deleted while AppPath still holds the test's value, so the getters name the same
  // places as in SetUp. Only then is the saved path put back.
  void TearDown() override {
    QFile::remove(TVideoEffectsManager::FavoritesFile());
    QDir(TVideoEffectsManager::UserPresetsFolder()).removeRecursively();
    AppPath = FSavedAppPath;
    TEffectStubsTest::TearDown();
  }
  // The folder must exist already, as QFile does not create it. A failed ASSERT leaves only this
  // helper: the test is marked as failed but its body runs on. The single byte written makes a
  // file that exists without being a preset container.
  static void Touch(const QString& File) {
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }

  QTemporaryDir FDir;
  QString FSavedAppPath;
};

}  // namespace

TEST(EffectsText, NewChainChildOrder) {
  TVideoEffectsManager chain;
  const QString text = chain.SaveToString();
  EXPECT_FALSE(text.contains(QLatin1Char('<')));
  EXPECT_FALSE(text.contains(QLatin1Char('>')));
  EXPECT_TRUE(XmlUnescaped(text).contains(QStringLiteral("UTF-16")));
  TProjectFile xml;
  ASSERT_TRUE(xml.SimploXML()->LoadFromString(XmlUnescaped(text)));
  TElementDocXML* root = xml.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), QStringLiteral("Settings"));
  ASSERT_EQ(XmlChildNames(root), QStringList{"Effects"});
  TElementDocXML* e = root->Elements()[0];
  // The whole list is compared, so a child that is added, lost or moved fails the test. It also
  // shows that a chain without image effects still writes its system effects.
  EXPECT_EQ(XmlChildNames(e), (QStringList{"CategoryIndex", "PresetIndex", "Alpha", "TRotate90RightEffect",
                                           "TRotate90LeftEffect", "TRotate180Effect", "TFlipHEffect", "TFlipVEffect",
                                           "TAutoLevelsEffect", "TSysBCSHEffect", "SpeedEffect", "VideoStabFilter"}));
  // The fallback 0 differs from both expected numbers, so an element that is missing cannot pass
  // by default.
  EXPECT_EQ(xml.ReadInteger(e, QStringLiteral("CategoryIndex"), 0), -1);
  EXPECT_EQ(xml.ReadInteger(e, QStringLiteral("Alpha"), 0), 100);
  EXPECT_EQ(xml.ReadString(xml.GetElementXML(QStringLiteral("TSysBCSHEffect"), e), QStringLiteral("E"), QString()),
            QStringLiteral("-1"));
}

TEST_F(TEffectsXmlTest, RoundTripAlsoThroughAProjectDocument) {
  TVideoEffectsManager chain;
  auto curves = chain.CreateEffByType(eftCurvesEffect);
  // The cast is unchecked and relies on the fixture making a TStubEffect for this kind.
  static_cast<TStubEffect*>(curves.get())->Tag = 4;
  chain.AddImageEffect(std::move(curves));  // stays disabled
  auto sepia = std::make_unique<TSepiaEffect>();
  sepia->Enabled = true;
  // Cyrillic letters, spaces and an ampersand put the escaping to work on more than plain ASCII.
  sepia->SetMaskFile(QStringLiteral("/tmp/Маски & Co/старое.jpg"));
  chain.AddImageEffect(std::move(sepia));
  auto pixel = chain.CreateEffByType(eftPixelizedEffect);
  static_cast<TPixelizedEffect*>(pixel.get())->PixelW = 13;
  pixel->SetMasterAlpha(90);
  chain.AddImageEffect(std::move(pixel));
  chain.SetAlpha(35);
  chain.SetAngleRotate(-90);
  chain.FlipHEffect()->Enabled = true;
  chain.SysBCSHEffect()->SetValues({1, -2, 3, -4});
  chain.SysBCSHEffect()->SetAutoValues(true);
  chain.CategoryIndex = 2;
  chain.PresetIndex = 6;
  const QString text = chain.SaveToString();

  // The text as the value of a project document element, written out and read back.
  TProjectFile project;
  TElementDocXML* clip = project.AddElementXML(QStringLiteral("Clip"));
  // The text itself holds references such as "&#60;", so its ampersands must be protected when it
  // is written as a value. Were they resolved one level too far on reading, stored would hold real
  // brackets and differ from text.
  project.WriteString(clip, QStringLiteral("EffectsText"), text);
  TProjectFile reread;
  ASSERT_TRUE(reread.SimploXML()->LoadFromString(project.SimploXML()->AsString(true)));
  const QString stored = reread.ReadString(reread.GetRoot(), QStringLiteral("EffectsText"), QString());
  EXPECT_EQ(stored, text);

  for (const QString& t : {text, stored}) {
    TVideoEffectsManager read;
    read.LoadFromString(t, true, false);
    ASSERT_EQ(read.ImageEffectsCount(), 3);
    EXPECT_FALSE(read.GetImageEffect(0)->Enabled);
    // The lookup by kind must find the curves effect although it is disabled.
    EXPECT_EQ(read.CurvesEffect(), read.GetImageEffect(0));
    EXPECT_EQ(static_cast<TSepiaEffect*>(read.GetImageEffect(1))->MaskFile(), QStringLiteral("старое"));
    EXPECT_EQ(read.Alpha(), 35);
    EXPECT_EQ(read.AngleRotate(), -90);
    EXPECT_EQ(read.CategoryIndex, 2);
    // The mask keeps its bare name once read, so the second save differs only there.
    static_cast<TSepiaEffect*>(read.GetImageEffect(1))->SetMaskFile(QStringLiteral("/tmp/Маски & Co/старое.jpg"));
    // Comparing the whole text covers whatever the save writes that is not checked singly above,
    // without naming each field here.
    EXPECT_EQ(read.SaveToString(), text);
  }
}

TEST(EffectsText, EmptyTextFlags) {
  struct Case {
    bool Sys, OnlySys;
    int Count;
    bool SysOn, AutoOn;
  };
  // Every row starts with two enabled negatives, a rotation of 180 and auto levels on. OnlySys
  // alone keeps both image effects and resets the system ones; Sys alone clears both groups; with
  // neither flag the image effects go and the system ones stay.
  const Case cases[] = {{false, true, 2, false, false}, {true, false, 0, false, false}, {false, false, 0, true, true}};
  for (const Case& c : cases) {
    TVideoEffectsManager chain;
    for (int i = 0; i < 2; ++i) {
      auto e = chain.CreateEffByType(eftNegativeEffect);
      e->Enabled = true;
      chain.AddImageEffect(std::move(e));
    }
    chain.SetAngleRotate(180);
    chain.AutoLevels()->Enabled = true;
    chain.LoadFromString(QString(), c.Sys, c.OnlySys);
    EXPECT_EQ(chain.ImageEffectsCount(), c.Count) << c.Sys << c.OnlySys;
    // An emptied chain returns null here, hence the test before the access. In the first row the
    // two effects survive but come out disabled, though they were enabled before the load.
    EXPECT_EQ(chain.GetImageEffect(0) ? chain.GetImageEffect(0)->Enabled : false, false);
    EXPECT_EQ(chain.AngleRotate() != 0, c.SysOn);
    EXPECT_EQ(chain.AutoLevels()->Enabled, c.AutoOn);
  }
}

TEST_F(TEffectsXmlTest, OlderFormUnknownNamesAndHugeCounts) {
  // Each ElInfo names the kind of the El with the same number. Slot 0 agrees and brings Tag 9;
  // slot 1 names a frame shift but holds a gray scale body, and it must add nothing.
  const QString older = QStringLiteral(
      "<Settings><Settings>"
      "<Inner><CategoryIndex>1</CategoryIndex><Alpha>80</Alpha><ElCount>%1</ElCount>"
      "<ElInfo0><Elinfo_Type>eftToning_Effect</Elinfo_Type></ElInfo0>"
      "<ElInfo1><Elinfo_Type>eftFrameShiftEffect</Elinfo_Type></ElInfo1>"
      "<El0><TToningEffect><E>-1</E><Tag>9</Tag></TToningEffect></El0>"
      "<El1><TGrayScaleEffect><E>-1</E></TGrayScaleEffect></El1>"
      "</Inner><ElCount>2</ElCount></Settings></Settings>");
  // The second count is the largest 32-bit int, while the text has two slots. Both runs must give
  // the same single effect, so the stored number alone cannot decide how many are made.
  for (const char* count : {"2", "2147483647"}) {
    TVideoEffectsManager chain;
    chain.LoadFromString(XmlEscaped(older.arg(QLatin1String(count))), true, false);
    ASSERT_EQ(chain.ImageEffectsCount(), 1) << count;
    EXPECT_EQ(static_cast<TStubEffect*>(chain.GetImageEffect(0))->Tag, 9);
    EXPECT_EQ(chain.Alpha(), 80);
    EXPECT_EQ(chain.CategoryIndex, 1);
  }

  TVideoEffectsManager chain;
  chain.LoadFromString(XmlEscaped(QStringLiteral(
                           "<Settings><Effects><tgrayscaleeffect><E>-1</E></tgrayscaleeffect>"
                           "<TNoSuchEffect/><TRotate180Effect><E>-1</E></TRotate180Effect>"
                           "<TNegativeEffect><E>-1</E></TNegativeEffect></Effects></Settings>")),
                       true, false);
  // Of the four elements only the last becomes an image effect. The lower-case name is not
  // matched, the unknown one is skipped without ending the read, and the rotation goes to the
  // chain's angle.
  ASSERT_EQ(chain.ImageEffectsCount(), 1);
  EXPECT_EQ(chain.GetImageEffect(0)->ClassName(), QStringLiteral("TNegativeEffect"));
  EXPECT_EQ(chain.AngleRotate(), 180);
}

TEST(EffectsText, StoredAlphaIsClampedAndBrokenTextsLeaveTheReset) {
  TBitmap32 frame, negative;
  FillRandom(frame, 8, 8, 2);
  frame.ResetAlpha(255);
  negative.Assign(frame);
  InvertBitmap32(negative);
  // Alpha is held to 0..100: 250 becomes 100 and the frame turns fully negative, -7 becomes 0 and
  // the frame stays as it was.
  for (auto [stored, want] : {std::pair{250, 100}, {-7, 0}}) {
    TVideoEffectsManager chain;
    chain.LoadFromString(XmlEscaped(QStringLiteral("<Settings><Effects><Alpha>%1</Alpha><TNegativeEffect><E>-1</E>"
                                                   "</TNegativeEffect></Effects></Settings>")
                                        .arg(stored)),
                         true, false);
    EXPECT_EQ(chain.Alpha(), want);
    TBitmap32 b;
    // Painting changes the bitmap in place, so each round works on its own copy.
    b.Assign(frame);
    chain.OnOutputPaint(b, false);
    EXPECT_EQ(Pixels(b), Pixels(want == 100 ? negative : frame)) << stored;
  }

  // A valid text is made first, so that its half below is broken by the cut alone.
  const QString good = [] {
    TVideoEffectsManager c;
    auto e = c.CreateEffByType(eftGrayScaleEffect);
    e->Enabled = true;
    c.AddImageEffect(std::move(e));
    return c.SaveToString();
  }();
  // In turn: no XML, a text cut short, well-formed XML under another root name, a lone bracket,
  // and 200 unpaired surrogates, which are not valid UTF-16.
  const QString broken[] = {QStringLiteral("not xml at all"), good.left(good.size() / 2),
                            XmlEscaped(QStringLiteral("<Project><TGrayScaleEffect><E>-1</E></TGrayScaleEffect></Project>")),
                            QStringLiteral("&#60;"), QString(200, QChar(0xD800))};
  for (const QString& t : broken) {
    TVideoEffectsManager chain;
    auto e = chain.CreateEffByType(eftNegativeEffect);
    chain.AddImageEffect(std::move(e));
    chain.SetAlpha(30);
    chain.LoadFromString(t, true, false);
    // Only an upper bound is checked, as the broken texts fail at different points of the read.
    EXPECT_LE(chain.ImageEffectsCount(), 1);
    // The loading mark must be down again even when the read fails.
    EXPECT_FALSE(chain.Loading());
  }
}

TEST_F(TPresetFolders, CategoriesListsAndFavourites) {
  // The folders are made out of order, so the sorted list below cannot come from the order of
  // creation.
  for (const char* name : {"beta", "Alpha", "gamma"}) QDir().mkpath(TVideoEffectsManager::PresetsFolder() + "/" + name);
  // Index 0 stands for the favourites whatever its name; "beta" is index 1.
  Touch(TVideoEffectsManager::PresetsFolder() + "/Alpha/A.eff");
  Touch(TVideoEffectsManager::PresetsFolder() + "/beta/b.eff");
  Touch(TVideoEffectsManager::PresetsFolder() + "/beta/A.eff");
  // Neither this file, for its extension, nor the folder below, despite its ".eff" name, may
  // appear in the list.
  Touch(TVideoEffectsManager::PresetsFolder() + "/beta/notes.txt");
  QDir().mkpath(TVideoEffectsManager::PresetsFolder() + "/beta/sub.eff");
  Touch(TVideoEffectsManager::UserPresetsFolder() + "/mine.eff");

  TVideoEffectsManager chain;
  chain.LoadPresetCategoryes();
  EXPECT_EQ(chain.CategoryesList, (QStringList{"Alpha", "beta", "gamma", "UserEffects"}));

  // The entry shows whether the list was touched. The valid indices are 0 to 3, so -1 and 4 leave
  // it alone, while index 0 empties it because there is no favourites file yet.
  QStringList list{"kept"};
  chain.LoadPresetListByIdx(-1, list);
  chain.LoadPresetListByIdx(4, list);
  EXPECT_EQ(list, QStringList{"kept"});
  chain.LoadPresetListByIdx(0, list);
  EXPECT_TRUE(list.isEmpty());

  chain.LoadPresetListByIdx(1, list);
  EXPECT_EQ(list, (QStringList{TVideoEffectsManager::PresetsFolder() + "/beta/A.eff",
                               TVideoEffectsManager::PresetsFolder() + "/beta/b.eff"}));
  chain.LoadPresetListByIdx(3, list);
  EXPECT_EQ(list, QStringList{TVideoEffectsManager::UserPresetsFolder() + "/mine.eff"});

  QFile favorites(TVideoEffectsManager::FavoritesFile());
  ASSERT_TRUE(favorites.open(QIODevice::WriteOnly));
  // Lines are relative to the presets folder, with backslashes and CRLF ends. The first two become
  // full paths, even the one whose file is missing; the last two climb out of the folder through
  // ".." and give no entry.
  favorites.write("\\Alpha\\A.eff\r\n\\Alpha\\missing.eff\r\n\\..\\..\\etc\\passwd\r\n/x/../../y.eff\r\n");
  // Closing flushes QFile's buffer; without it the chain could read an incomplete file.
  favorites.close();
  chain.LoadPresetListByIdx(0, list);
  EXPECT_EQ(list, (QStringList{TVideoEffectsManager::PresetsFolder() + "/Alpha/A.eff",
                               TVideoEffectsManager::PresetsFolder() + "/Alpha/missing.eff"}));

  // The grid gets one placeholder per existing file, plus the preset without effects on request.
  Touch(TVideoEffectsManager::PresetsFolder() + "/No_Effects.eff");
  TImageEnMView grid;
  grid.SetThumbWidth(120);
  grid.SetThumbHeight(100);
  TBitmap32List previews;
  TBitmap32 original(160, 90);
  original.Clear(Argb(255, 200, 0, 0));
  chain.LoadPresetImageByIDx(previews, &original, 0, &grid, Argb(255, 0, 0, 255), true);
  // The favourites name two files but only A.eff exists, so there is one placeholder, and the
  // requested preset without effects follows it at index 1.
  ASSERT_EQ(grid.ImageCount(), 2);
  EXPECT_EQ(previews.Count(), 2);
  EXPECT_EQ(grid.ImageFileName(1), TVideoEffectsManager::PresetsFolder() + "/No_Effects.eff");
  const TBitmap32& p = previews.Bitmap(0);
  EXPECT_GT(p.Width(), 0);
  // A 160 by 90 picture is limited by the width of a 120 by 100 cell: 120 wide makes it about 67
  // high. The centre therefore shows the picture and the bottom row the fill colour.
  EXPECT_EQ(p.Pixel(p.Width() / 2, p.Height() / 2), Argb(255, 200, 0, 0));
  EXPECT_EQ(p.Pixel(p.Width() / 2, p.Height() - 1), Argb(255, 0, 0, 255));
}

TEST_F(TPresetFolders, PresetFilesAndPreviews) {
  TVideoEffectsManager preset;
  auto e = preset.CreateEffByType(eftNegativeEffect);
  e->Enabled = true;
  preset.AddImageEffect(std::move(e));
  preset.SetAlpha(55);
  preset.SetAngleRotate(180);
  const QString file = TVideoEffectsManager::UserPresetsFolder() + "/neg.eff";
  preset.SavePresetToFile(file);

  TVideoEffectsManager chain;
  // These system settings differ from the preset's own, so the checks after the load can tell
  // which side won: image effects and alpha come from the file, rotation and brightness stay.
  chain.SetAngleRotate(90);
  chain.SysBCSHEffect()->SetValues({3, 0, 0, 0});
  chain.LoadPresetFromFile(file);
  EXPECT_EQ(chain.ImageEffectsCount(), 1);
  EXPECT_EQ(chain.Alpha(), 55);
  EXPECT_EQ(chain.AngleRotate(), 90);
  EXPECT_EQ(chain.SysBCSHEffect()->Values().Brightness, 3);

  // A missing preset changes nothing; one that is not a container leaves no image effects.
  chain.LoadPresetFromFile(file + "-missing");
  EXPECT_EQ(chain.ImageEffectsCount(), 1);
  Touch(file + ".bad");
  chain.LoadPresetFromFile(file + ".bad");
  EXPECT_EQ(chain.ImageEffectsCount(), 0);

  // Read as a preset root, the system effects come back too.
  TProjectFile doc;
  doc.SetFileName(file);
  doc.OpenFile(true, 0, true);
  TVideoEffectsManager all;
  // The same file that left the angle at 90 above now yields its stored 180, because this call
  // asks for the system effects as well.
  all.LoadFromXML(doc, doc.GetRoot(), true, false);
  EXPECT_EQ(all.AngleRotate(), 180);

  TBitmap32 original(1920, 1080);
  original.Clear(Argb(255, 10, 20, 30));
  const QString png = FDir.path() + "/preview.png";
  // With -1 for both sides the preview picks its own size: 1920 by 1080 divided by 12 is 160 by
  // 90. Reading the file back also proves it was written, as a QImage that fails to load has size
  // 0 by 0.
  preset.SavePreview(png, &original, -1, -1);
  const QImage written(png);
  EXPECT_EQ(written.size(), QSize(160, 90));
}
