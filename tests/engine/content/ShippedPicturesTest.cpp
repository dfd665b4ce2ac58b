// The picture catalogue and masks the program ships beside itself, as the build wrote them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <cstring>

#include "platform/base/IniFile.h"
#include "platform/raster/GifImage.h"

namespace {

// The path hangs on the program's own folder, not on the current directory, so the tests may be
// started from anywhere. A trailing slash in Relative is kept, and callers that append a file name
// rely on it.
QString Folder(const QString& Relative) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + Relative; }

// The sort order matters: the icons are matched to the categories by their place in this list. A
// folder that does not exist gives an empty list, so the callers' count checks catch a wrong path.
QStringList Listed(const QString& Dir, const QStringList& Filters) {
  return QDir(Dir).entryList(Filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

}  // namespace

TEST(ShippedPictures, EveryCategoryHasANameAnIconAndPicturesThatRead) {
  const QString root = Folder(QStringLiteral("Data/Pictures/"));
  TIniSections names;
  ASSERT_TRUE(ReadIniFile(root + QStringLiteral("PicturesCtgNames.dat"), names));
  const TIniSection* russian = FindIniSection(names, QStringLiteral("russian"));
  ASSERT_NE(russian, nullptr);
  ASSERT_GE(russian->Keys.size(), 6u);
  // "all" has a name and an icon but no folder of its own, which is why the loop below skips its
  // pictures.
  EXPECT_EQ(russian->Keys.back().Name, QStringLiteral("all"));
  // One icon per category of the catalogue's own names file, paired by listing order.
  const QStringList icons = Listed(root, {QStringLiteral("*.png")});
  // The loop indexes the icons by key number, so a differing count has to end the test here.
  ASSERT_EQ(static_cast<size_t>(icons.size()), russian->Keys.size());
  for (size_t i = 0; i < russian->Keys.size(); ++i) {
    const TIniKey& key = russian->Keys[i];
    SCOPED_TRACE(key.Name.toStdString());
    EXPECT_FALSE(key.Value.isEmpty());
    // Only the end of the file name is compared, so an icon may carry a prefix that puts it in its
    // place in the order.
    EXPECT_TRUE(icons[static_cast<qsizetype>(i)].endsWith(key.Name.toLower() + QStringLiteral(".png")));
    const QImage icon(root + icons[static_cast<qsizetype>(i)]);
    EXPECT_LE(icon.width(), 21);
    // An icon that failed to load has width 0 and passes the width check; it fails here, as a null
    // image has no alpha channel.
    EXPECT_TRUE(icon.hasAlphaChannel());
    if (key.Name == QLatin1String("all")) continue;
    const QStringList pictures = Listed(root + key.Name, {QStringLiteral("*.png"), QStringLiteral("*.gif")});
    EXPECT_GE(pictures.size(), 4);
    EXPECT_LE(pictures.size(), 6);
    for (const QString& p : pictures) {
      QImageReader reader(root + key.Name + QLatin1Char('/') + p);
      // One read takes only the first frame of an animated GIF.
      const QImage img = reader.read();
      EXPECT_FALSE(img.isNull()) << p.toStdString();
      EXPECT_TRUE(img.hasAlphaChannel()) << p.toStdString();
    }
  }
}

TEST(ShippedPictures, TheAnimatedStickerHasATransparentColourAndAPreview) {
  const QString gif = Folder(QStringLiteral("Data/Pictures/holidays/sparkle.gif"));
  TGifInfo info;
  ASSERT_TRUE(ReadGifInfo(gif, info));
  EXPECT_EQ(info.ImageCount, 12);
  EXPECT_TRUE(info.Transparent);
  EXPECT_EQ(info.LoopCount, 0);
  TGIFImage image;
  ASSERT_TRUE(image.LoadFromFile(gif));
  EXPECT_EQ(image.Count(), 12);
  // The corner is the field: see-through; the frames differ from each other.
  EXPECT_EQ(image.Frame(0).Bitmap.Pixel(0, 0) >> 24, 0u);
  // Looks for one frame that differs from the first and stops there. The byte count takes four
  // bytes a pixel with no gaps between rows, and frames of the image's full size.
  bool moves = false;
  for (int32_t k = 1; k < image.Count() && !moves; ++k)
    moves = std::memcmp(image.Frame(0).Bitmap.Bits(), image.Frame(k).Bitmap.Bits(),
                        size_t(image.Width()) * size_t(image.Height()) * 4) != 0;
  EXPECT_TRUE(moves);
  // The suffix is not a usual one, so the format is named.
  const QImage preview(Folder(QStringLiteral("Data/Pictures/holidays/sparkle.spng")), "PNG");
  EXPECT_FALSE(preview.isNull());
}

TEST(ShippedPictures, MarkersThePackAndTheMasks) {
  const QString root = Folder(QStringLiteral("Data/Pictures/"));
  for (const char* file : {"NewPictures.dat", "NewPicturesCtg.dat"}) {
    TIniSections s;
    ASSERT_TRUE(ReadIniFile(root + QString::fromLatin1(file), s)) << file;
    ASSERT_EQ(s.size(), 1u);
    // The section's name is taken from the file itself; only the key Name1 is fixed.
    EXPECT_FALSE(ReadIniString(s, s[0].Name, QStringLiteral("Name1")).isEmpty());
  }
  TIniSections s;
  ASSERT_TRUE(ReadIniFile(root + QStringLiteral("NewPictures.dat"), s));
  const QString marked = ReadIniString(s, s[0].Name, QStringLiteral("Name1"));
  // The marker holds a path with backslashes, which would not lead into a folder on every
  // platform. The text is copied first because replace changes it in place.
  EXPECT_TRUE(QFileInfo::exists(root + QString(marked).replace(QLatin1Char('\\'), QLatin1Char('/'))));

  TIniSections pack;
  ASSERT_TRUE(ReadIniFile(root + QStringLiteral("ADDITIONS/Info/PicturesCtgNames.dat"), pack));
  EXPECT_EQ(ReadIniString(pack, QStringLiteral("russian"), QStringLiteral("ADDITIONS")), QStringLiteral("Дополнения"));
  EXPECT_EQ(Listed(root + QStringLiteral("ADDITIONS/Info"), {QStringLiteral("*.png")}).size(), 1);
  EXPECT_GE(Listed(root + QStringLiteral("ADDITIONS"), {QStringLiteral("*.png")}).size(), 4);

  const QStringList masks = Listed(Folder(QStringLiteral("Resources/Masks")), {QStringLiteral("*.png")});
  // The exact count keeps the loop from passing on an empty list.
  ASSERT_EQ(masks.size(), 5);
  for (const QString& m : masks) {
    const QImage img(Folder(QStringLiteral("Resources/Masks/")) + m);
    // A mask that cannot be read fails here too, since a null image is not greyscale.
    EXPECT_TRUE(img.isGrayscale()) << m.toStdString();
  }
}
