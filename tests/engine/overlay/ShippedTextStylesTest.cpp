// The text styles the build writes into Data/LabelStyles, one row per style found there: each reads
// through the style reader to the values its file holds, in a family shipped in Resources/Fonts; on a
// layer with Russian and Latin text it prints; applied again it changes nothing; its preview is what
// a fresh print of it gives. The text catalogue lists shipped styles only, and every style in it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

#include "engine/overlay/TextStyles.h"
#include "controls/FolderList.h"
#include "foundation/Consts.h"
#include "platform/base/IniFile.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/PixelTestSupport.h"

namespace {

QString ShippedStylesFolder() { return AppPath + QStringLiteral("Data/LabelStyles/"); }

QStringList ShippedStyleFiles() {
  return QDir(ShippedStylesFolder()).entryList({QStringLiteral("*.tdat")}, QDir::Files, QDir::Name);
}

QString StyleValue(const TIniSections& Ini, const char* Key) {
  return ReadIniString(Ini, QStringLiteral("Main"), QLatin1String(Key));
}

TColor32 StyleColour(const TIniSections& Ini, const QString& Section, const QString& Key) {
  return static_cast<TColor32>(ReadIniString(Ini, Section, Key).toUInt());
}

struct TStyledDoc {
  TPlxView* View = TPlxView::Create(nullptr);
  TPlxLayerText* Layer = nullptr;
  TStyledDoc() {
    View->Empty();
    View->Format()->SetSize(TFloatPoint(960, 540));
    Layer = TPlxLayerText::Create(dynamic_cast<TPlxPage*>(View->Pages()->Item(0)));
    Layer->SetProp(false);
    Layer->Text()->SetText(QStringLiteral("Привет, World"));
    Layer->SetLocation(TFloatRect(100, 180, 860, 360));
    Layer->SetProp(true);
  }
  ~TStyledDoc() { View->Free(); }
  int InkedPixels() const {
    TBitmap32 b(960, 540);
    b.Clear(0);
    dynamic_cast<TPlxPage*>(View->Pages()->Item(0))->Print(&b);
    const QImage image = b.ToImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 128;
    return n;
  }
};

}  // namespace

TEST(ShippedTextStyles, EachReadsPrintsAppliesOnceAndMatchesItsPreview) {
  const QStringList files = ShippedStyleFiles();
  ASSERT_FALSE(files.isEmpty()) << ShippedStylesFolder().toStdString();
  LoadPrivateFonts(AppPath + QStringLiteral("Resources/Fonts/"), false);
  const QStringList shipped = PrivateFontFamilies();
  ASSERT_FALSE(shipped.isEmpty());
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const QString path = ShippedStylesFolder() + file;
    TIniSections ini;
    ASSERT_TRUE(ReadIniFile(path, ini));
    TStyledDoc doc;
    const TTextStyle style = ReadTextStyle(ini, *doc.Layer, AppPath);
    // The file's own values, read back.
    EXPECT_EQ(style.FontName, StyleValue(ini, "FontName"));
    EXPECT_TRUE(shipped.contains(style.FontName)) << style.FontName.toStdString();
    EXPECT_EQ(QFontInfo(QFont(style.FontName)).family(), style.FontName) << "drawn in its own family";
    EXPECT_EQ(int(style.FillMode), StyleValue(ini, "FillMode").toInt());
    EXPECT_EQ(style.Color, StyleColour(ini, QStringLiteral("Main"), QStringLiteral("Color")));
    EXPECT_EQ(style.Style.testFlag(fsBold), StyleValue(ini, "fsBold") == QLatin1String("1"));
    EXPECT_EQ(style.Style.testFlag(fsItalic), StyleValue(ini, "fsItalic") == QLatin1String("1"));
    if (style.FillMode == fm_Gradient) {
      EXPECT_EQ(int(style.GrdStyle), StyleValue(ini, "GrdStyle").toInt());
      ASSERT_EQ(int(style.GrdColors.size()), StyleValue(ini, "GrdColorCount").toInt());
      for (size_t i = 0; i < style.GrdColors.size(); ++i)
        EXPECT_EQ(style.GrdColors[i], StyleColour(ini, QStringLiteral("Main"), QStringLiteral("GrdColor_%1").arg(i)));
    }
    if (style.FillMode == fm_Texture) {
      EXPECT_TRUE(QFileInfo(StyleValue(ini, "TextureFile")).isRelative()) << "resolves on any machine";
      EXPECT_TRUE(QFileInfo(style.TextureFile).isFile()) << style.TextureFile.toStdString();
    }
    EXPECT_EQ(style.ShadowOn, FindIniSection(ini, QStringLiteral("Shadow")) != nullptr);
    EXPECT_EQ(style.StrokeOn, FindIniSection(ini, QStringLiteral("Stroke")) != nullptr);
    if (style.StrokeOn) {
      EXPECT_EQ(style.StrokeColor, StyleColour(ini, QStringLiteral("Stroke"), QStringLiteral("Color")));
    }

    // On a layer of Russian and Latin text: it prints; applied again it changes nothing.
    ASSERT_TRUE(ApplyTextStyleFile(*doc.Layer, path, AppPath, true, {}));
    EXPECT_EQ(doc.Layer->Text()->Text(), QStringLiteral("Привет, World"));
    EXPECT_GT(doc.InkedPixels(), 500);
    EXPECT_TRUE(TextStyleKeepsLook(ReadTextStyle(ini, *doc.Layer, AppPath), *doc.Layer));
    const TFloatRect box = doc.Layer->Location();
    EXPECT_FALSE(ApplyTextStyleFile(*doc.Layer, path, AppPath, true, {}));
    EXPECT_EQ(doc.Layer->Location().Width(), box.Width());

    // The preview beside it is a fresh print of it.
    const QImage preview(ShippedStylesFolder() + QFileInfo(file).completeBaseName() + QStringLiteral(".png"));
    ASSERT_EQ(preview.size(), QSize(TextStylePreviewWidth, TextStylePreviewHeight));
    const QImage fresh = PrintTextStylePreview(path, StyleValue(ini, "Text"), AppPath);
    EXPECT_LT(MeanPictureDifference(preview.convertToFormat(QImage::Format_ARGB32),
                                    fresh.convertToFormat(QImage::Format_ARGB32), true),
              1.0);
  }
  UnloadAllPrivateFonts();
}

// The inked bounds of a picture (pixels not fully transparent).
QRect InkedBounds(const QImage& Picture) {
  const QImage p = Picture.convertToFormat(QImage::Format_ARGB32);
  QRect r;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (qAlpha(p.pixel(x, y)) != 0) r |= QRect(x, y, 1, 1);
  return r;
}

// A style's tile shows its whole sample, clear of the tile's edges. A line is placed by its origin and
// the layer draws only inside its box, so a first letter whose outline begins well right of the
// origin (an italic's, or one after a blank) pushed the last letter past the box, which cut it: the
// sample after a no-break space now gives the picture the plain sample gives, and that picture keeps
// a margin on every side.
TEST(ShippedTextStyles, EachTileShowsItsWholeSampleInsideTheTile) {
  const QStringList files = ShippedStyleFiles();
  ASSERT_FALSE(files.isEmpty());
  LoadPrivateFonts(AppPath + QStringLiteral("Resources/Fonts/"), false);
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const QString path = ShippedStylesFolder() + file;
    TIniSections ini;
    ASSERT_TRUE(ReadIniFile(path, ini));
    const QString sample = StyleValue(ini, "Text");
    const QImage plain = PrintTextStylePreview(path, sample, AppPath).convertToFormat(QImage::Format_ARGB32);
    const QImage pushed =
        PrintTextStylePreview(path, QChar(0x00A0) + sample, AppPath).convertToFormat(QImage::Format_ARGB32);
    EXPECT_LT(MeanPictureDifference(plain, pushed, true), 1.0);
    const QRect ink = InkedBounds(plain);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(plain.rect().adjusted(2, 2, -2, -2).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    // The shown tile is this picture over the tile's colour.
    const QImage tile(ShippedStylesFolder() + QFileInfo(file).completeBaseName() + QStringLiteral(".png"));
    EXPECT_EQ(InkedBounds(tile), ink);
  }
  UnloadAllPrivateFonts();
}

TEST(ShippedTextStyles, TheCatalogueListsShippedStylesOnlyAndEveryOne) {
  const QString ctg = AppPath + QStringLiteral("Data/TitleImageCtg/");
  QFile list(ctg + QStringLiteral("TextPresetsCtg.dat"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  TIniSections names;
  ASSERT_TRUE(ReadIniFile(ctg + QStringLiteral("TextCtgNames.dat"), names));
  const TIniSection* russian = FindIniSection(names, QStringLiteral("russian"));
  ASSERT_NE(russian, nullptr);
  QStringList listed;
  for (const QByteArray& raw : list.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty()) continue;
    SCOPED_TRACE(line.toStdString());
    const int space = line.indexOf(QLatin1Char(' '));
    ASSERT_GT(space, 0);
    const int category = line.left(space).toInt();
    EXPECT_GT(category, 0) << "no style sits under \"all_text\"";
    EXPECT_LT(category, int(russian->Keys.size()));
    const QString png = line.mid(space + 1);
    EXPECT_TRUE(QFileInfo(ShippedStylesFolder() + png).isFile());
    listed << QFileInfo(png).completeBaseName();
  }
  for (const QString& file : ShippedStyleFiles())
    EXPECT_TRUE(listed.contains(QFileInfo(file).completeBaseName())) << file.toStdString() << " sits in no category";
}

TEST(ShippedTextStyles, ShippedNamesAreLowerCaseAscii) {
  static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]+(\\.[a-z0-9]+)?$"));
  for (const QString& folder : {ShippedStylesFolder(), AppPath + QStringLiteral("Templates/TITLES/")}) {
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo entry(it.next());
      // A pack's "Info" files keep the names the readers look for.
      if (entry.path().endsWith(QLatin1String("/Info"))) continue;
      EXPECT_TRUE(plain.match(entry.fileName()).hasMatch()) << entry.absoluteFilePath().toStdString();
    }
  }
  const QDir packs(AppPath + QStringLiteral("Templates/TITLES/ADDITIONS/"));
  for (const QString& pack : packs.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    EXPECT_TRUE(plain.match(pack).hasMatch()) << pack.toStdString();
}
