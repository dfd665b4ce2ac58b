// The image source: properties and undo, paths in documents, loading at the drawing size, crops,
// masks, pushed frames, cache brackets, fitting, textures and pictures, animated GIFs and saving.
// Fixtures are written at test time with QImageWriter (GIFs with the test support's writer).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QImageReader>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "platform/base/Folders.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxGraphicEx.h"
#include "plx/PlxImage.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPacked.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxXml.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace {

uint32_t AlphaOf(TColor32 c) { return c >> 24; }

// A picture of one colour.
QImage Plain(int w, int h, QRgb colour) {
  // ARGB32 stores colour bytes independently of alpha. A premultiplied format would round them,
  // and a pixel such as 0x80112233 could not be compared bit for bit after a load.
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// A picture whose left part (x < split) is one colour and the rest another.
QImage Split(int w, int h, int split, QRgb left, QRgb right) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, x < split ? left : right);
  return image;
}

// A view at the end of the owner chain.
class TTestImageView : public TTestItem, public TPlxImageViewEvents {
  PLX_OBJECT_CLASS(TTestImageView)
};

// Gives each test its own folder, an owner that carries the history and an image below that owner.
// The history is a member by value, so it outlives the objects that point to it: gtest destroys
// the fixture after TearDown.
class PlxImage : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    Dir = MakeTestDir(QStringLiteral("plximage"));
    Owner = TTestItem::Create(nullptr);
    // The owner gets the history before the image is created under it, so the image's setters find
    // it through the owner.
    Owner->History = &History;
    Image = TPlxImage::Create(Owner);
    History.SetEnable(true);
    // Clearing comes last, so Count starts at zero for the test whatever the set-up above has
    // recorded.
    History.Clear();
  }
  void TearDown() override {
    // The image goes before its owner, the reverse of the order of creation in SetUp.
    Image->Free();
    Owner->Free();
    PlxTest::TearDown();
  }
  QString Write(const QString& Name, const QByteArray& Data) {
    // EXPECT is used because ASSERT needs a function that returns void. A failed write is reported
    // here and the path still comes back. Dir and Name are simply joined, so Dir has to end with a
    // separator; Name may hold subfolders, as in Elsewhere/b.png.
    EXPECT_TRUE(WriteTestFile(Dir + Name, Data));
    return Dir + Name;
  }
  // PNG is lossless, so tests can compare exact pixel values after a load. The JPEG fixtures are
  // judged by size and by the rough colour of their quadrants instead.
  QString Png(const QString& Name, const QImage& Picture) { return Write(Name, EncodedPicture(Picture, "png")); }
  // 1600 x 1200 quadrants as a JPEG.
  QString BigJpeg() { return Write(QStringLiteral("big.jpg"), EncodedPicture(Quadrants(1600, 1200), "jpeg", 90)); }
  QString Size(const TBitmap32& B) { return QStringLiteral("%1x%2").arg(B.Width()).arg(B.Height()); }

  QString Dir;
  TPlxHistory History;
  TTestItem* Owner = nullptr;
  TPlxImage* Image = nullptr;
};

// --- Properties, undo and copying -----------------------------------------------------------------

TEST_F(PlxImage, EqualValuesRecordNothing) {
  Image->SetFileName(QString());
  Image->SetCrop(TFloatRect(-0.5f, 0, 2, 1));  // clamps to the present (0, 0, 1, 1)
  Image->SetVideoDuration(0);
  Image->SetVideoCurrentTime(0);
  Image->SetVideoDuration(0);  // equal to VideoCurrentTime too
  Image->SetAutoProp(true);
  Image->SetAutoCrop(false);
  Image->SetMaskApply(false);
  Image->SetIsVideo(false);
  Image->SetVideoCutBgn(0);
  Image->SetVideoCutEnd(0);
  // One check at the end covers all the calls above: a single recorded step from one of them makes
  // it fail.
  EXPECT_EQ(History.Count(), 0);
}

// The cases share one image, and each leaves its new value behind after the redo. A case must
// therefore set something that differs from the default and from what earlier cases left.
TEST_F(PlxImage, EachStoredPropertyIsOneStepThatUndoAndRedoRestore) {
  const QString mask = Png(QStringLiteral("mask.png"), Plain(4, 4, 0xFF808080u));
  struct TCase {
    const char* Name;
    std::function<void(TPlxImage*)> Set;
    // The getters return text so that strings, flags, numbers and crops go through the same
    // comparisons.
    std::function<QString(const TPlxImage*)> Get;
  };
  // The values are chosen to show damage. VideoDuration takes 2^40, whose low 32 bits are zero:
  // cut to 32 bits it would read as the default 0 and fail the check that the value changed.
  const std::vector<TCase> cases = {
      {"FileName", [](TPlxImage* i) { i->SetFileName(QStringLiteral("/x/a.png")); },
       [](const TPlxImage* i) { return i->FileName(); }},
      {"MaskFileName", [&](TPlxImage* i) { i->SetMaskFileName(mask); },
       [](const TPlxImage* i) {
         // A named mask is loaded (through the setter, also by undo and redo).
         if (i->MaskFileName().isEmpty()) return QString();
         // The mask's width is part of the compared text. After a redo that restored the name but
         // not the bitmap, the text would end in -1 instead of 4.
         return i->MaskFileName() + QString::number(i->MaskBitmap() ? i->MaskBitmap()->Width() : -1);
       }},
      {"MaskApply", [](TPlxImage* i) { i->SetMaskApply(true); },
       [](const TPlxImage* i) { return QString::number(i->MaskApply()); }},
      {"Crop", [](TPlxImage* i) { i->SetCrop(TFloatRect(0.25f, 0, 0.75f, 1)); },
       [](const TPlxImage* i) { return QStringLiteral("%1 %2").arg(i->Crop().Left).arg(i->Crop().Right); }},
      {"AutoCrop", [](TPlxImage* i) { i->SetAutoCrop(true); },
       [](const TPlxImage* i) { return QString::number(i->AutoCrop()); }},
      {"AutoProp", [](TPlxImage* i) { i->SetAutoProp(false); },
       [](const TPlxImage* i) { return QString::number(i->AutoProp()); }},
      {"IsVideo", [](TPlxImage* i) { i->SetIsVideo(true); },
       [](const TPlxImage* i) { return QString::number(i->IsVideo()); }},
      {"VideoDuration", [](TPlxImage* i) { i->SetVideoDuration(int64_t{1} << 40); },
       [](const TPlxImage* i) { return QString::number(i->VideoDuration()); }},
      {"VideoCutBgn", [](TPlxImage* i) { i->SetVideoCutBgn(-7); },
       [](const TPlxImage* i) { return QString::number(i->VideoCutBgn()); }},
      {"VideoCutEnd", [](TPlxImage* i) { i->SetVideoCutEnd(99); },
       [](const TPlxImage* i) { return QString::number(i->VideoCutEnd()); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString before = c.Get(Image);
    // The count is read afresh for each case, because the steps of earlier cases are still in the
    // history.
    const int32_t count = History.Count();
    c.Set(Image);
    EXPECT_EQ(History.Count(), count + 1);
    const QString after = c.Get(Image);
    EXPECT_NE(after, before);
    History.Undo();
    EXPECT_EQ(c.Get(Image), before);
    History.Redo();
    EXPECT_EQ(c.Get(Image), after);
  }
}

TEST_F(PlxImage, AssignLoadsTheMaskAndKeepsAutoProp) {
  const QString mask = Png(QStringLiteral("mask.png"), Plain(4, 4, 0xFF808080u));
  TPlxImage* source = TPlxImage::Create(nullptr);
  source->SetFileName(QStringLiteral("/pics/a.png"));
  source->SetMaskFileName(mask);
  // The target's default is true, so a source holding false shows whether Assign copies the flag.
  // The later check expects it still true.
  source->SetAutoProp(false);
  source->SetCrop(TFloatRect(0.1f, 0.2f, 0.3f, 0.4f));
  source->SetVideoCurrentTime(1234);
  Image->Assign(source);
  EXPECT_EQ(Image->FileName(), QStringLiteral("/pics/a.png"));
  EXPECT_EQ(Image->MaskFileName(), mask);
  ASSERT_NE(Image->MaskBitmap(), nullptr);
  EXPECT_EQ(Image->MaskBitmap()->Width(), 4);
  EXPECT_TRUE(Image->AutoProp());
  EXPECT_EQ(Image->Crop(), TFloatRect(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(Image->VideoCurrentTime(), 1234);
  source->Free();
}

// --- Paths in documents ---------------------------------------------------------------------------

class PlxImagePaths : public PlxImage {
protected:
  // The three folder lists point to separate subfolders of the test folder. A file placed beside
  // them, such as Elsewhere/b.png, therefore belongs to none of them.
  void SetUp() override {
    PlxImage::SetUp();
    PlxManager->FolderBase = QStringList{Dir + QStringLiteral("Data/")};
    PlxManager->FolderAdvance = QStringList{Dir + QStringLiteral("User/")};
    PlxManager->FolderTemp = QStringList{Dir + QStringLiteral("Temp/")};
  }
  // The attributes written for the image, "name=value" in order.
  QStringList Attributes(TPlxImage* I, TPlxPacked* Pack) {
    // A new document for each call keeps the attributes of two saves apart. With a null Pack the
    // image is saved without a container.
    TPlxXml xml;
    EXPECT_TRUE(I->Save(xml, Pack));
    QStringList list;
    for (const pugi::xml_attribute& a : xml.Root().Node().attributes())
      list << QString::fromUtf8(a.name()) + QLatin1Char('=') + QString::fromUtf8(a.value());
    return list;
  }
};

TEST_F(PlxImagePaths, ABaseFolderFileWritesOnlyItsRelativeName) {
  Image->SetFileName(Dir + QStringLiteral("Data/Pics/a.png"));
  // The whole list is compared, so an attribute written for a property still at its default would
  // fail too. The separator in the document is one backslash, while the name in memory uses
  // forward slashes. At this point the test has not yet written the picture, so shortening the
  // name does not depend on reading it.
  EXPECT_EQ(Attributes(Image, nullptr), QStringList{QStringLiteral("FileName=Pics\\a.png")});
  // And reads back to the file in the base folder.
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("Data/Pics/a.png"), EncodedPicture(Plain(2, 2, 0xFF000000u), "png")));
  TPlxImage* back = TPlxImage::Create(nullptr);
  ASSERT_TRUE(back->LoadFromString(QStringLiteral("<TPlxImage FileName=\"Pics\\a.png\"/>")));
  EXPECT_EQ(back->FileName(), Dir + QStringLiteral("Data/Pics/a.png"));
  back->Free();
}

TEST_F(PlxImagePaths, AFileOutsideEveryFolderTravelsInTheContainerOnce) {
  const QString file = Png(QStringLiteral("Elsewhere/b.png"), Plain(2, 2, 0xFF000000u));
  Image->SetFileName(file);
  // Both saves go into this same container. The second must find the block that the first one
  // added and give back the same name, or the picture would be stored twice.
  TPlxPacked* pack = TPlxPacked::Create(nullptr);
  const QStringList first = Attributes(Image, pack);
  const QStringList second = Attributes(Image, pack);
  ASSERT_EQ(first.size(), 1);
  // The stored name is eight upper-case hexadecimal digits plus the old extension, with no folder.
  // The digits themselves are not fixed here, only that both saves agree on them.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^FileName=[0-9A-F]{8}\\.png$")).match(first[0]).hasMatch())
      << first[0].toStdString();
  EXPECT_EQ(second, first);
  // The document file itself is no block of the container here: only the picture is.
  int32_t pictures = 0;
  for (int32_t i = 0; i < pack->Count(); ++i)
    if (auto* block = dynamic_cast<TPlxPackedBlockFile*>(pack->Item(i)); block && block->SrcName == file) ++pictures;
  EXPECT_EQ(pictures, 1);
  pack->Free();
}

TEST_F(PlxImagePaths, ATextureUnderTheProgramFolderIsStoredRelativeToIt) {
  // The process id in the name keeps test runs at the same time from writing to, or removing, each
  // other's folder. That matters because this folder lies in the shared program directory and not
  // under Dir.
  const QString folder = QStringLiteral("plximage-texture-%1/").arg(QCoreApplication::applicationPid());
  const QString file = GetProgramDir() + folder + QStringLiteral("t.png");
  ASSERT_TRUE(WriteTestFile(file, EncodedPicture(Plain(2, 2, 0xFF000000u), "png")));
  TPlxTexture* texture = TPlxTexture::Create(nullptr);
  texture->SetFileName(file);
  const QStringList attributes = Attributes(texture, nullptr);
  // The name keeps its forward slashes here, unlike that of a base folder file, which is written
  // with a backslash.
  EXPECT_EQ(attributes, QStringList{QStringLiteral("FileName=") + folder + QStringLiteral("t.png")});
  // Wherever the program lies, the relative name is found below its folder.
  TPlxTexture* back = TPlxTexture::Create(nullptr);
  ASSERT_TRUE(back->LoadFromString(QStringLiteral("<TPlxTexture FileName=\"%1t.png\"/>").arg(folder)));
  EXPECT_EQ(back->FileName(), file);
  back->Free();
  texture->Free();
  QDir(GetProgramDir() + folder).removeRecursively();
}

// --- Loading --------------------------------------------------------------------------------------

TEST_F(PlxImage, LoadsAtTheDrawingSizeUprightAndCropped) {
  const QString big = BigJpeg();
  // Orientation 6 means the stored picture is turned a quarter clockwise for display. Stored rows
  // RG and BW become BR and WG, and 64 x 32 becomes 32 x 64, which is where the expected look BRWG
  // comes from.
  const QByteArray sideways = JpegWithOrientation(EncodedPicture(Quadrants(64, 32), "jpeg", 95), 6);
  const QString jpg = Write(QStringLiteral("sideways.jpg"), sideways);
  const QString jpeg = Write(QStringLiteral("sideways.jpeg"), sideways);
  struct TCase {
    QString File;
    TPoint Size;
    TFloatRect Crop;
    bool Croped;
    QString Want;  // size
    std::string Look;
  };
  // Look lists the quadrants from the top left, row by row. With Croped false the crop is ignored
  // and all four colours remain at 200 x 150. A size of (0, 0) gives the full picture. The width
  // of 900 also gives full size: half of 1600 is 800, fewer pixels than asked for.
  const std::vector<TCase> cases = {
      // Asked for 150 x 100, decoded at 1/8 (200 x 150), the left half kept.
      {big, TPoint(100, 100), TFloatRect(0, 0, 0.5f, 1), true, QStringLiteral("100x150"), "RRBB"},
      {big, TPoint(100, 100), TFloatRect(0, 0, 0.5f, 1), false, QStringLiteral("200x150"), "RGBW"},
      {big, TPoint(0, 0), TFloatRect(0, 0, 1, 1), true, QStringLiteral("1600x1200"), "RGBW"},
      {big, TPoint(900, 100), TFloatRect(0, 0, 1, 1), true, QStringLiteral("1600x1200"), "RGBW"},
      {jpg, TPoint(0, 0), TFloatRect(0, 0, 1, 1), true, QStringLiteral("32x64"), "BRWG"},
      {jpeg, TPoint(0, 0), TFloatRect(0, 0, 1, 1), true, QStringLiteral("32x64"), "BRWG"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2x%3").arg(QFileInfo(c.File).fileName()).arg(c.Size.X).arg(c.Size.Y).toStdString());
    // The image is reused for all cases, so the crop is set before each load, even where it is the
    // full rectangle.
    Image->SetCrop(c.Crop);
    EXPECT_TRUE(Image->LoadImageEn(c.File, c.Size, c.Croped));
    EXPECT_EQ(Size(*Image->Bitmap()), c.Want);
    EXPECT_EQ(Look(*Image->Bitmap()), c.Look);
    EXPECT_EQ(Image->FileName(), c.File);
  }
  // The size is that of the upright picture, 32 x 64, although the file stores 64 x 32. It has to
  // agree with what a full load gives.
  EXPECT_EQ(Image->LoadImageEnSize(jpg), TPoint(32, 64));
  EXPECT_EQ(Image->LoadImageEnSize(jpeg), TPoint(32, 64));
  EXPECT_EQ(Image->LoadImageEnSize(big), TPoint(1600, 1200));
}

TEST_F(PlxImage, UnreadablePicturesGiveFalseAndAnEmptyBitmap) {
  const QString good = Png(QStringLiteral("good.png"), Plain(4, 4, 0xFF00FF00u));
  std::vector<TTestGifFrame> none;
  // The file named EMF holds a valid PNG, so its refusal rests on the name and not on the content.
  // The cut PNG keeps its 8 byte signature and 25 byte header chunk, 33 of the 60 bytes, so its
  // size can be read while its pixels cannot.
  const std::vector<QString> files = {
      Write(QStringLiteral("empty.jpg"), QByteArray()),
      Dir + QStringLiteral("missing.png"),
      Write(QStringLiteral("text.jpg"), QByteArray("no picture at all")),
      Write(QStringLiteral("drawing.EMF"), EncodedPicture(Plain(4, 4, 0xFF000000u), "png")),
      Write(QStringLiteral("cut.png"), EncodedPicture(Plain(64, 64, 0xFF00FF00u), "png").left(60)),
      // A header claiming 65535 x 65535 pixels is refused before any pixel memory.
      Write(QStringLiteral("huge.gif"), EncodedGif(65535, 65535, {0xFF000000u}, none)),
  };
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    // A good picture is loaded before each bad one. Without it the bitmap would still be empty
    // from the last failure, and the check below could not show that a failed load clears the old
    // picture.
    ASSERT_TRUE(Image->LoadImageEn(good, TPoint(0, 0), false));
    EXPECT_FALSE(Image->LoadImageEn(file, TPoint(10, 10), true));
    EXPECT_TRUE(Image->Bitmap()->Empty());
  }
  EXPECT_EQ(Image->LoadImageEnSize(Dir + QStringLiteral("missing.png")), TPoint(0, 0));
  EXPECT_EQ(Image->LoadImageEnSize(Dir + QStringLiteral("empty.jpg")), TPoint(0, 0));
}

TEST_F(PlxImage, PngAlphaStaysUnlessTheHandlerDecides) {
  const QString png = Png(QStringLiteral("alpha.png"), Split(4, 2, 2, 0x80112233u, 0xFF445566u));
  const QString jpg = Write(QStringLiteral("photo.jpg"), EncodedPicture(Plain(4, 2, 0xFF808080u), "jpeg", 95));
  ASSERT_TRUE(Image->LoadImageEn(png, false));
  EXPECT_EQ(Image->Bitmap()->Pixel(0, 0), 0x80112233u);
  EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(3, 0)), 0xFFu);
  // The handler gets the stored alpha of a PNG, opaque pixels of anything else, and alone decides.
  std::vector<uint32_t> seen;
  Image->OnPrepareAlphaChannel = [&](TPlxImage* Sender, TBitmap32& Bitmap) {
    EXPECT_EQ(Sender, Image);
    seen.push_back(AlphaOf(Bitmap.Pixel(0, 0)));
    // The mask 0x07 cuts an alpha of 255 down to 7 and leaves the colour bytes. Finding 7 after
    // the load shows that no later step overwrites what the handler decided.
    Bitmap.SetPixel(1, 1, Bitmap.Pixel(1, 1) & 0x07FFFFFFu);
  };
  ASSERT_TRUE(Image->LoadImageEn(png, false));
  ASSERT_TRUE(Image->LoadImageEn(jpg, false));
  // The list holds one entry per load in order, 0x80 from the PNG and 0xFF from the JPEG. It also
  // proves that the handler runs once per load; the load before it was set does not count.
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x80u, 0xFFu}));
  EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(1, 1)), 0x07u);
}

TEST_F(PlxImage, CraftedCropsLoadAtABoundedSize) {
  const QString big = BigJpeg();
  const std::vector<TFloatRect> crops = {
      TFloatRect(-1000, 0, 1000, 1),
      TFloatRect(1000, 0, -1000, 1),
      TFloatRect(1e30f, 0, 1e30f, 1),
      TFloatRect(-1e30f, -1e30f, 1e30f, 1e30f),
      TFloatRect(std::nanf(""), 0, 1, std::numeric_limits<float>::infinity()),
  };
  for (const TFloatRect& crop : crops) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(crop.Left).arg(crop.Top).arg(crop.Right).arg(crop.Bottom).toStdString());
    TPlxImage* image = TPlxImage::Create(nullptr);
    // The crop comes from document text because SetCrop clamps to the range 0 to 1, as the test of
    // equal values shows. The cases cover too wide, reversed, zero width, huge and not-a-number
    // rectangles.
    ASSERT_TRUE(image->LoadFromString(
        QStringLiteral("<TPlxImage FileName=\"%1\" Crop.X1=\"%2\" Crop.Y1=\"%3\" Crop.X2=\"%4\" Crop.Y2=\"%5\"/>")
            .arg(big)
            .arg(crop.Left)
            .arg(crop.Top)
            .arg(crop.Right)
            .arg(crop.Bottom)));
    // The size to decode depends on the visible share of the picture, so a crop of almost no width
    // could ask for an enormous one. The result may not exceed the source's 1600 x 1200. An empty
    // bitmap passes as well, since the return value is not checked.
    image->ReloadImageEn(TPoint(100, 100), true);
    EXPECT_LE(image->Bitmap()->Width(), 1600);
    EXPECT_LE(image->Bitmap()->Height(), 1200);
    // The stored value round-trips as it was read.
    const TFloatRect stored = image->Crop();
    TPlxImage* copy = TPlxImage::Create(nullptr);
    QString text;
    ASSERT_TRUE(image->SaveToString(text));
    ASSERT_TRUE(copy->LoadFromString(text));
    // NaN does not compare equal to itself, so the round trip of that case cannot be tested with
    // an equality check.
    if (!std::isnan(stored.Left)) {
      EXPECT_EQ(copy->Crop().Left, stored.Left);
    }
    copy->Free();
    image->Free();
  }
}

// --- Masks and pushed frames ----------------------------------------------------------------------

TEST_F(PlxImage, TheMaskCapsAlphaByItsBlueByte) {
  // The result is the smaller of the two values: the picture's alpha is 0xC8, or 200, and the
  // mask's blue byte is 0x64, or 100, which leaves 100. The second mask has 240, so 200 stays. The
  // colour bytes do not change in either case.
  const QString picture = Png(QStringLiteral("p.png"), Plain(4, 4, 0xC8102030u));
  // Bright red and green, blue 100: a luminance mask would give about 232.
  Image->SetMaskFileName(Png(QStringLiteral("m.png"), Plain(4, 4, 0xFFFFFF64u)));
  Image->SetMaskApply(true);
  ASSERT_TRUE(Image->LoadImageEn(picture, false));
  EXPECT_EQ(Image->Bitmap()->Pixel(1, 1), 0x64102030u);
  // A mask above the alpha leaves it.
  Image->SetMaskFileName(Png(QStringLiteral("m2.png"), Plain(4, 4, 0xFF0000F0u)));
  ASSERT_TRUE(Image->LoadImageEn(picture, false));
  EXPECT_EQ(Image->Bitmap()->Pixel(1, 1), 0xC8102030u);
}

TEST_F(PlxImage, ACroppedPictureIsMaskedAfterTheCropAnUncroppedOneBefore) {
  const QString picture = Png(QStringLiteral("p.png"), Plain(8, 4, 0xFF102030u));
  // With the crop, the eight mask columns shrink onto four picture columns, so column 3 falls in
  // the white half and stays opaque. Without it, mask and picture match one to one and column 3 is
  // still black. Masking before the crop would make the whole cropped picture transparent.
  Image->SetMaskFileName(Png(QStringLiteral("m.png"), Split(8, 4, 4, 0xFF000000u, 0xFFFFFFFFu)));
  Image->SetMaskApply(true);
  Image->SetCrop(TFloatRect(0, 0, 0.5f, 1));
  ASSERT_TRUE(Image->LoadImageEn(picture, true));
  ASSERT_EQ(Size(*Image->Bitmap()), QStringLiteral("4x4"));
  EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(0, 1)), 0u);
  EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(3, 1)), 255u) << "the whole mask covers the visible part";
  ASSERT_TRUE(Image->LoadImageEn(picture, false));
  EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(3, 1)), 0u);
  EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(7, 1)), 255u);
}

TEST_F(PlxImage, MetaAngleTurnsTheMaskByQuarters) {
  const QString picture = Png(QStringLiteral("p.png"), Plain(4, 4, 0xFF102030u));
  // Left half black, right half white; a quarter turn counter-clockwise brings white to the top.
  Image->SetMaskFileName(Png(QStringLiteral("m.png"), Split(4, 2, 2, 0xFF000000u, 0xFFFFFFFFu)));
  Image->SetMaskApply(true);
  struct TCase {
    int32_t Angle;
    uint32_t TopLeft, BottomLeft, TopRight;
  };
  // An angle of 45 is no quarter turn and gives the same result as 0, and 270 gives the same as
  // -90. Three corners are enough to tell all four positions of the white half apart.
  for (const TCase& c : {TCase{90, 255, 0, 255}, TCase{45, 0, 0, 255}, TCase{0, 0, 0, 255}, TCase{-90, 0, 255, 0},
                         TCase{270, 0, 255, 0}, TCase{180, 255, 255, 0}}) {
    SCOPED_TRACE(c.Angle);
    Image->MetaAngle = c.Angle;
    ASSERT_TRUE(Image->LoadImageEn(picture, false));
    EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(0, 0)), c.TopLeft);
    EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(0, 3)), c.BottomLeft);
    EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(3, 0)), c.TopRight);
  }
}

TEST_F(PlxImage, PushedFramesAreOpaqueThenCappedAndTheScaledMaskFollowsTheSize) {
  Image->SetFileName(Png(QStringLiteral("video.png"), Plain(2, 2, 0xFF000000u)));
  Image->SetIsVideo(true);
  Image->SetMaskFileName(Png(QStringLiteral("m.png"), Split(4, 4, 2, 0xFF0000C8u, 0xFFFFFFFFu)));
  Image->SetMaskApply(true);
  int calls = 0;
  Image->LayerChangeCalback = [&](TPlxImage* Sender) {
    EXPECT_EQ(Sender, Image);
    ++calls;
  };
  TBitmap32 frame(4, 4);
  frame.Clear(0x0A112233u);
  Image->VideoFrameChange(frame);
  // A TBitmap32 frame keeps its own alpha. The mask allows 0xC8 on this side, and 0x0A is already
  // below that, so the pixel comes through unchanged.
  EXPECT_EQ(Image->Bitmap()->Pixel(0, 0), 0x0A112233u);
  // A 32-bit frame of the same size: alpha 255 first, then the mask caps it.
  for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32}) {
    QImage pushed(4, 4, format);
    pushed.fill(0x0A445566u);
    Image->VideoFrameChange(pushed);
    // The order shows in the alpha: 0x0A is first raised to 255 and then capped to 0xC8. Capping
    // first would have left 0x0A or 255. Column 3 lies under the white half of the mask and stays
    // at 255.
    EXPECT_EQ(Image->Bitmap()->Pixel(0, 0), 0xC8445566u);
    EXPECT_EQ(Image->Bitmap()->Pixel(3, 3), 0xFF445566u);
  }
  EXPECT_EQ(calls, 3);
  // The scaled mask is kept while the size stays: a new angle shows only after a size change.
  Image->MetaAngle = 180;
  QImage opaque(4, 4, QImage::Format_RGB32);
  opaque.fill(Qt::white);
  Image->VideoFrameChange(opaque);
  EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(3, 0)), 0xFFu) << "not rebuilt";
  EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(0, 0)), 0xC8u);
  // The new width forces the scaled mask to be rebuilt, now with the angle of 180, so the 0xC8
  // half moves to the right. The 24-bit format also checks that frames which are not 32 bits wide
  // are accepted.
  QImage other(8, 4, QImage::Format_RGB888);
  other.fill(Qt::white);
  Image->VideoFrameChange(other);
  EXPECT_EQ(Size(*Image->Bitmap()), QStringLiteral("8x4"));
  EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(7, 0)), 0xC8u) << "rebuilt and turned";
  EXPECT_EQ(AlphaOf(Image->Bitmap()->Pixel(0, 0)), 0xFFu);
}

TEST_F(PlxImage, TheFrameProviderFillsTheBitmapAtTheVideoTime) {
  // The content is plain text, so any pixels that appear must have come from the provider.
  const QString video = Write(QStringLiteral("clip.mp4"), QByteArray("not decoded here"));
  Image->SetFileName(video);
  Image->SetIsVideo(true);
  Image->SetVideoCurrentTime(4321);
  Image->SetCrop(TFloatRect(0.5f, 0, 1, 1));
  std::vector<int64_t> times;
  bool deliver = true;
  Image->LoadFrameExternalProc = [&](TPlxImage*, const QString& FileName, int64_t CurTime, TBitmap32& Bitmap) {
    EXPECT_EQ(FileName, video);
    times.push_back(CurTime);
    if (deliver)
      Bitmap.FromImage(Split(10, 4, 5, 0xFFFF0000u, 0xFF0000FFu));
    else
      Bitmap.SetSize(0, 0);
  };
  TBitmap32 surface(40, 40);
  Image->BeginCache(&surface, surface.BoundsRect());
  // The provider delivers 10 x 4 pixels, and the crop keeps the right half: 5 x 4, all blue. The
  // crop is thus applied to delivered frames just as it is to decoded files.
  EXPECT_EQ(Size(*Image->Bitmap()), QStringLiteral("5x4"));
  EXPECT_EQ(Image->Bitmap()->Pixel(0, 0), 0xFF0000FFu);
  Image->EndCache();
  EXPECT_TRUE(Image->Bitmap()->Empty()) << "a video with a provider unloads";
  deliver = false;
  EXPECT_FALSE(Image->LoadImageEn(video, TPoint(40, 40), true));
  // Two entries mean one request from the bracket and one from the direct load, both at
  // VideoCurrentTime. Closing the bracket asks for no frame.
  EXPECT_EQ(times, (std::vector<int64_t>{4321, 4321}));
  EXPECT_EQ(Image->FileName(), video);
}

// --- Cache brackets -------------------------------------------------------------------------------

TEST_F(PlxImage, CacheBracketsLoadAtTheirSizeAndUnloadAtTheEnd) {
  Image->SetFileName(BigJpeg());
  TBitmap32 surface(100, 100);
  surface.SetDrawMode(dmBlend);
  surface.SetCombineMode(cmMerge);
  surface.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  // An unbalanced close leaves no trace: the next bracket is the outermost and loads.
  Image->EndCache();
  Image->EndCache();
  EXPECT_EQ(Image->CacheRef(), 0);
  Image->BeginCache(&surface, TRect(0, 0, 100, 100));
  EXPECT_EQ(Size(*Image->Bitmap()), QStringLiteral("200x150"));
  // The bitmap takes its draw mode, combine mode and resampler from the surface it will be drawn
  // on, so a caller has to set these before opening the bracket.
  EXPECT_EQ(Image->Bitmap()->DrawMode(), dmBlend);
  EXPECT_EQ(Image->Bitmap()->CombineMode(), cmMerge);
  EXPECT_EQ(Image->Bitmap()->Resampler().Class, TResamplerClass::TLinearResampler);
  Image->BeginCache(&surface, TRect(0, 0, 1600, 1200));
  EXPECT_EQ(Size(*Image->Bitmap()), QStringLiteral("200x150")) << "only the outermost bracket loads";
  Image->EndCache();
  EXPECT_FALSE(Image->Bitmap()->Empty());
  Image->EndCache();
  EXPECT_TRUE(Image->Bitmap()->Empty());
  // A provider-less video keeps the frame it was given, and reports it without loading.
  Image->SetIsVideo(true);
  TBitmap32 frame(3, 3);
  Image->VideoFrameChange(frame);
  // True here means that a frame is present, not that a file was read. The 3 x 3 size checked
  // below would be lost if the big JPEG, still the file name, were loaded.
  EXPECT_TRUE(Image->ReloadImageEn(TPoint(10, 10), true));
  Image->BeginCache(&surface, surface.BoundsRect());
  Image->EndCache();
  EXPECT_EQ(Size(*Image->Bitmap()), QStringLiteral("3x3"));
}

// --- Fitting image and layer ----------------------------------------------------------------------

TEST_F(PlxImage, ApplyToCropsToTheLayerOrShapesTheLayer) {
  const QString wide = Png(QStringLiteral("wide.png"), Plain(400, 200, 0xFF000000u));
  TPlxGraphic3* layer = TPlxGraphic3::Create(nullptr);
  layer->SetLocation(TFloatRect(0, 0, 100, 100));
  Image->SetFileName(wide);
  Image->SetAutoCrop(true);
  Image->ApplyTo(layer);
  EXPECT_EQ(Image->ImageSize(), TPoint(400, 200));
  // A picture of 2:1 in a square layer keeps 200 of its 400 columns, centred: 100 / 400 = 0.25 and
  // 300 / 400 = 0.75. The layer itself does not move.
  EXPECT_EQ(Image->Crop(), TFloatRect(0.25f, 0, 0.75f, 1));
  EXPECT_EQ(layer->Location(), TFloatRect(0, 0, 100, 100));
  Image->SetAutoCrop(false);
  Image->ApplyTo(layer);
  // Now the layer gives way: 100 wide at 2:1 is 50 high, centred at (100 - 50) / 2 = 25. The
  // proportions are those of the whole picture; the square crop set before would have left the
  // layer as it was.
  EXPECT_EQ(layer->Location(), TFloatRect(0, 25, 100, 75));
  // A new file name clears the measured size; an unreadable one changes nothing.
  Image->SetFileName(Dir + QStringLiteral("missing.png"));
  EXPECT_EQ(Image->ImageSize(), TPoint(0, 0));
  Image->ApplyTo(layer);
  EXPECT_EQ(layer->Location(), TFloatRect(0, 25, 100, 75));
  layer->Free();
}

TEST_F(PlxImage, TheViewHearsOfLoadsThroughFiveLinksOnly) {
  const QString picture = Png(QStringLiteral("p.png"), Plain(2, 2, 0xFF000000u));
  for (const int links : {5, 4}) {
    SCOPED_TRACE(links);
    TTestImageView* view = TTestImageView::Create(nullptr);
    int calls = 0;
    view->OnLoadPlxImageFile = [&](TPlxImage* I) {
      EXPECT_FALSE(I->Bitmap()->Empty());
      ++calls;
    };
    TPlxObject* owner = view;
    std::vector<TTestItem*> chain;
    // One item fewer than links is created, because the step from the image to its owner counts as
    // well. For 5 this is image, four items, view. With 4 links the view is nearer and still hears
    // nothing, so the distance must match exactly.
    for (int i = 0; i < links - 1; ++i) {
      chain.push_back(TTestItem::Create(owner));
      owner = chain.back();
    }
    TPlxImage* image = TPlxImage::Create(owner);
    ASSERT_TRUE(image->LoadImageEn(picture, false));
    EXPECT_EQ(calls, links == 5 ? 1 : 0);
    image->Free();
    // The items are freed from the image's end of the chain back to the view, so each goes before
    // its owner.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Free();
    view->Free();
  }
}

// --- Textures and pictures ------------------------------------------------------------------------

TEST_F(PlxImage, TexturesTileFromTheCornerWithTheLastRowAndColumnCut) {
  // A 100 x 100 picture whose top-left 10 x 10 corner is red.
  QImage tileImage = Plain(100, 100, 0xFF00FF00u);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) tileImage.setPixel(x, y, 0xFFFF0000u);
  const QString file = Png(QStringLiteral("tile.png"), tileImage);
  TPlxTexture* texture = TPlxTexture::Create(nullptr);
  texture->SetFileName(file);
  TBitmap32 buffer(1000, 550);
  buffer.Clear(0xFF000000u);
  buffer.SetResampler(TResampler(TResamplerClass::TNearestResampler));
  texture->Draw(&buffer);
  EXPECT_TRUE(texture->Bitmap()->Empty()) << "the bracket closed";
  // Tiles of 100 x 100: 10 across, 5 down and a sixth row cut to 50 pixels.
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j < 10; ++j) {
      // In the last row this probes y = 505 and shows that the tile is cut and not squeezed.
      // Squeezed into 50 pixels, its red corner would end at row 504 and the probe would be green.
      EXPECT_EQ(buffer.Pixel(j * 100 + 5, i * 100 + 5), 0xFFFF0000u) << i << " " << j;
      EXPECT_EQ(buffer.Pixel(j * 100 + 50, std::min(i * 100 + 40, 549)), 0xFF00FF00u) << i << " " << j;
    }
  // A tile that rounds below one pixel, and a scale that is no number, draw nothing.
  for (const float scale : {0.0001f, std::nanf(""), -1.0f}) {
    texture->SetScale(scale);
    buffer.Clear(0xFF000000u);
    texture->Draw(&buffer);
    EXPECT_EQ(buffer.Pixel(5, 5), 0xFF000000u) << scale;
  }
  // A tile larger than the buffer: the picture stretched into it, clipped.
  texture->SetScale(1e30f);
  texture->Draw(&buffer);
  // Red in the middle of the buffer means that just the tile's corner is visible. A picture fitted
  // to the buffer would show its own pixel (50, 54) here, which is green.
  EXPECT_EQ(buffer.Pixel(500, 300), 0xFFFF0000u);
  texture->SetScale(2);
  texture->Draw(&buffer);
  // The scale refers to the buffer and not to the picture. Twice the buffer's width of 1000 gives
  // a tile of 2000 whose red corner covers 200 pixels, so 150 is red and 250 green. Twice the
  // picture's 100 pixels would give a corner of 20.
  EXPECT_EQ(buffer.Pixel(150, 150), 0xFFFF0000u);
  EXPECT_EQ(buffer.Pixel(250, 250), 0xFF00FF00u);
  texture->Free();
}

TEST_F(PlxImage, PicturesStretchContainOrCover) {
  // 400 x 200, red on its left quarter.
  const QString file = Png(QStringLiteral("pic.png"), Split(400, 200, 100, 0xFFFF0000u, 0xFF00FF00u));
  TPlxPicture* picture = TPlxPicture::Create(nullptr);
  picture->SetFileName(file);
  struct TCase {
    TPlxPictureMode Mode;
    TColor32 At10x10, At10x50, At60x50;
  };
  constexpr TColor32 none = 0xFF000000u, red = 0xFFFF0000u, green = 0xFF00FF00u;
  // Stretched to 100 x 100, the red quarter covers x 0 to 24 at all heights. Contained, it has the
  // same columns, but y = 10 lies above the picture and keeps the background. Covering moves the
  // red quarter out on the left, so all three probes are green.
  for (const TCase& c : {TCase{pm_Stretch, red, red, green}, TCase{pm_Center, none, red, green},
                         TCase{pm_Fit, green, green, green}}) {
    SCOPED_TRACE(int{c.Mode});
    picture->SetMode(c.Mode);
    TBitmap32 buffer(100, 100);
    buffer.Clear(none);
    buffer.SetResampler(TResampler(TResamplerClass::TNearestResampler));
    picture->Draw(&buffer);
    EXPECT_EQ(buffer.Pixel(10, 10), c.At10x10);
    EXPECT_EQ(buffer.Pixel(10, 50), c.At10x50);
    EXPECT_EQ(buffer.Pixel(60, 50), c.At60x50);
  }
  // pm_Center draws into (0, 25, 100, 75); pm_Fit into (-50, 0, 150, 100), so x 0 shows x 100.
  picture->SetMode(pm_Fit);
  QString text;
  ASSERT_TRUE(picture->SaveToString(text));
  // The mode is stored as its number, so changing the order of the enumeration would change the
  // meaning of saved documents.
  EXPECT_TRUE(text.contains(QStringLiteral("Mode=\"2\"")));
  TPlxPicture* copy = TPlxPicture::Create(nullptr);
  copy->Assign(picture);
  EXPECT_EQ(copy->Mode(), pm_Fit);
  copy->Free();
  picture->Free();
}

// --- Animated GIFs --------------------------------------------------------------------------------

class PlxImageGif : public PlxImage {
protected:
  // Frame i is filled with palette index i, so its colour tells which frame is shown: red, green,
  // blue. The palette has three entries, which limits Delays to three. GIF delays count hundredths
  // of a second, so 10 means 100 milliseconds.
  QString Gif(const QString& Name, const std::vector<int>& Delays) {
    std::vector<TTestGifFrame> frames;
    for (size_t i = 0; i < Delays.size(); ++i) {
      TTestGifFrame f;
      f.Indexes.assign(4 * 4, static_cast<uint8_t>(i));
      f.Delay = Delays[i];
      frames.push_back(f);
    }
    return Write(Name, EncodedGif(4, 4, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, frames));
  }
};

TEST_F(PlxImageGif, FramesFollowTheTime) {
  ASSERT_TRUE(Image->LoadImageEn(Gif(QStringLiteral("var.gif"), {10, 10, 50}), false));
  ASSERT_TRUE(Image->AnimatedGIF());
  EXPECT_EQ(Image->GifParams().DelayTime, 100);
  EXPECT_EQ(Image->GifParams().FrameRatMode, frmVar);
  EXPECT_EQ(Image->GifParams().Duration, 700);
  EXPECT_EQ(Image->GifParams().ImageCount, 3);
  EXPECT_EQ(Image->Bitmap()->Pixel(0, 0), 0xFFFF0000u);
  int calls = 0;
  Image->LayerChangeCalback = [&](TPlxImage*) { ++calls; };
  struct TCase {
    int32_t Time, Frame;
    TColor32 Colour;
  };
  // The frames end at 100, 200 and 700 ms. A time of exactly 100 still belongs to frame 0, and 101
  // to frame 1. Beyond the end the time wraps, 750 - 700 = 50, and a negative time gives frame 0.
  for (const TCase& c : {TCase{150, 1, 0xFF00FF00u}, TCase{650, 2, 0xFF0000FFu}, TCase{750, 0, 0xFFFF0000u},
                         TCase{-5, 0, 0xFFFF0000u}, TCase{100, 0, 0xFFFF0000u}, TCase{101, 1, 0xFF00FF00u}}) {
    SCOPED_TRACE(c.Time);
    EXPECT_EQ(Image->GetGifTimeIndex(c.Time), c.Frame);
    Image->SetGifFrameTime(c.Time);
    EXPECT_EQ(Image->GifFrameIndex(), c.Frame);
    EXPECT_EQ(Image->Bitmap()->Pixel(1, 1), c.Colour);
  }
  // The changes are 0 to 1, 1 to 2, 2 to 0 and, at 101, 0 to 1 again. The times -5 and 100 keep
  // frame 0 and raise no call.
  EXPECT_EQ(calls, 4) << "a change of frame only";
  Image->SetGifFrameIndex(99);
  EXPECT_EQ(Image->GifFrameIndex(), 0);
  Image->SetGifFrameIndex(2);
  // The time of a frame is the sum of the delays before it, 100 + 100, so setting an index also
  // moves the time.
  EXPECT_EQ(Image->GifFrameTime(), 200);
  // The frame stays between brackets.
  TBitmap32 surface(4, 4);
  // An animated GIF keeps its bitmap when the outermost bracket closes, unlike the still picture
  // in the bracket test. Otherwise the chosen frame would be lost after each drawing.
  Image->BeginCache(&surface, surface.BoundsRect());
  Image->EndCache();
  EXPECT_EQ(Image->Bitmap()->Pixel(1, 1), 0xFF0000FFu);
}

TEST_F(PlxImageGif, FramesWithoutDelayPlayFortyMilliseconds) {
  ASSERT_TRUE(Image->LoadImageEn(Gif(QStringLiteral("zero.gif"), {0, 0}), false));
  EXPECT_EQ(Image->GifParams().DelayTime, 40);
  EXPECT_EQ(Image->GifParams().FrameRatMode, frmConst);
  EXPECT_EQ(Image->GetGifTimeIndex(50), 1);
  EXPECT_EQ(Image->GifParams().Duration, 80);
  // The largest time leaves 47 after division by 80, and 47 / 40 gives frame 1. The case would
  // show an overflow in the search through the frames.
  EXPECT_EQ(Image->GetGifTimeIndex(std::numeric_limits<int32_t>::max()), (std::numeric_limits<int32_t>::max() % 80) / 40);
  // A still picture has no frames.
  TPlxImage* still = TPlxImage::Create(nullptr);
  ASSERT_TRUE(still->LoadImageEn(Png(QStringLiteral("still.png"), Plain(2, 2, 0xFF000000u)), false));
  EXPECT_EQ(still->GifFrameIndex(), -1);
  EXPECT_EQ(still->GifFrameTime(), 0);
  EXPECT_EQ(still->GetGifTimeIndex(500), 0);
  TBitmap32 first;
  EXPECT_FALSE(still->GetFirstGifBitmap(first));
  still->Free();
  // A one-frame GIF is a still picture.
  TPlxImage* one = TPlxImage::Create(nullptr);
  ASSERT_TRUE(one->LoadImageEn(Gif(QStringLiteral("one.gif"), {10}), false));
  EXPECT_FALSE(one->AnimatedGIF());
  one->Free();
}

TEST_F(PlxImageGif, TransparencyComesFromTheDecoderNotFromTheColour) {
  // Index 1 opaque red, index 0 the same red marked transparent (and the background): left half 1,
  // right half 0.
  TTestGifFrame frame;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) frame.Indexes.push_back(x < 2 ? 1 : 0);
  // Both palette entries are the same red, so a decoder result judged by colour would also clear
  // the left half. The index alone tells the two halves apart.
  frame.Transparent = 0;
  frame.Delay = 10;
  // In the GIF format, disposal 2 clears the frame's area to the background before the next one is
  // drawn. The second, identical frame therefore has a transparent right half too.
  frame.Disposal = 2;
  const QString file = Write(QStringLiteral("transparent.gif"),
                             EncodedGif(4, 4, {0xFFFF0000u, 0xFFFF0000u}, {frame, frame}));
  const auto check = [](const TBitmap32& B, const char* Where) {
    SCOPED_TRACE(Where);
    ASSERT_EQ(B.Width(), 4);
    EXPECT_EQ(B.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(AlphaOf(B.Pixel(3, 0)), 0u);
  };
  ASSERT_TRUE(Image->LoadImageEn(file, false));
  ASSERT_TRUE(Image->AnimatedGIF());
  EXPECT_TRUE(Image->GifParams().FlagTranspColor);
  check(*Image->Bitmap(), "load");
  Image->SetGifFrameTime(150);
  EXPECT_EQ(Image->GifFrameIndex(), 1);
  check(*Image->Bitmap(), "GifFrameTime");
  TBitmap32 first;
  ASSERT_TRUE(Image->GetFirstGifBitmap(first));
  check(first, "GetFirstGifBitmap");
  EXPECT_EQ(first.DrawMode(), dmBlend);
  EXPECT_EQ(first.CombineMode(), cmMerge);
}

TEST_F(PlxImageGif, AWorkerLoadsWhileTheMainThreadWaitsForIt) {
  const QString file = Gif(QStringLiteral("worker.gif"), {10, 20});
  bool loaded = false;
  // The main thread does nothing but wait in join, so a load that needed the main thread to handle
  // something would hang here. The join also makes it correct to read the plain flag loaded
  // afterwards.
  std::thread worker([&] { loaded = Image->LoadImageEn(file, false); });
  worker.join();
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(Image->AnimatedGIF());
  EXPECT_EQ(Size(*Image->Bitmap()), QStringLiteral("4x4"));
  // A header read first gives the size; the next load reads the frames without decoding again.
  TPlxImage* probed = TPlxImage::Create(nullptr);
  EXPECT_EQ(probed->LoadImageEnSize(file), TPoint(4, 4));
  EXPECT_TRUE(probed->AnimatedGIF());
  EXPECT_EQ(probed->GifParams().DelayTime, 100);
  // After the header alone, the first delay of 100 ms stands for all frames, so 150 falls in frame
  // 1. The true duration of 100 + 200 = 300 ms is known after the full load.
  EXPECT_EQ(probed->GetGifTimeIndex(150), 1) << "header parameters only";
  ASSERT_TRUE(probed->LoadImageEn(file, false));
  EXPECT_EQ(probed->GifParams().Duration, 300);
  probed->Free();
}

// --- Saving ---------------------------------------------------------------------------------------

TEST_F(PlxImage, SavesScaledWithQualityAndAlphaOnRequest) {
  ASSERT_TRUE(Image->LoadImageEn(Png(QStringLiteral("wide.png"), Split(400, 100, 200, 0x80FF0000u, 0xFF0000FFu)), false));
  // Neither of the two folders exists yet, so the save has to create the whole path.
  const QString scaled = Dir + QStringLiteral("out/deeper/scaled.png");
  ASSERT_TRUE(Image->SaveImageEn(scaled, 200, nullptr));
  EXPECT_EQ(QImageReader(scaled).size(), QSize(200, 50));
  // Scaling works on a copy: the file is 200 x 50 while the image keeps its 400 x 100 pixels.
  EXPECT_EQ(Size(*Image->Bitmap()), QStringLiteral("400x100"));
  // Alpha only when asked for.
  EXPECT_EQ(qAlpha(QImage(scaled).pixel(10, 10)), 255);
  TPlxImageParam* prop = TPlxImageParam::Create(nullptr);
  prop->Alpha = true;
  ASSERT_TRUE(Image->SaveImageEn(Dir + QStringLiteral("alpha.png"), prop));
  EXPECT_EQ(qAlpha(QImage(Dir + QStringLiteral("alpha.png")).pixel(10, 10)), 0x80);
  // JPEG quality.
  ASSERT_TRUE(Image->LoadImageEn(BigJpeg(), false));
  prop->JPEG.Compress = 30;
  ASSERT_TRUE(Image->SaveImageEn(Dir + QStringLiteral("q30.jpg"), prop));
  prop->JPEG.Compress = 95;
  ASSERT_TRUE(Image->SaveImageEn(Dir + QStringLiteral("q95.jpg"), prop));
  // The sizes are compared with each other and not with fixed numbers, which would depend on the
  // JPEG encoder.
  EXPECT_LT(QFileInfo(Dir + QStringLiteral("q30.jpg")).size(), QFileInfo(Dir + QStringLiteral("q95.jpg")).size());
  prop->Free();
}

TEST_F(PlxImage, AFailedSaveLeavesNoNewFileAndTheOldOneAsItWas) {
  const QByteArray old("the previous picture");
  const QString existing = Write(QStringLiteral("old.png"), old);
  const QString unknown = Write(QStringLiteral("old.xyz"), old);
  const QString fresh = Dir + QStringLiteral("fresh/new.png");
  // Empty bitmap.
  EXPECT_FALSE(Image->SaveImageEn(existing, nullptr));
  EXPECT_FALSE(Image->SaveImageEn(fresh, 100, nullptr));
  ASSERT_TRUE(Image->LoadImageEn(Png(QStringLiteral("p.png"), Plain(4, 4, 0xFF000000u)), false));
  // A size below 1, and a format no writer knows.
  EXPECT_FALSE(Image->SaveImageEn(existing, 0, nullptr));
  EXPECT_FALSE(Image->SaveImageEn(fresh, -5, nullptr));
  EXPECT_FALSE(Image->SaveImageEn(unknown, nullptr));
  EXPECT_EQ(ReadTestFile(existing), old);
  EXPECT_EQ(ReadTestFile(unknown), old);
  EXPECT_FALSE(QFileInfo::exists(fresh));
  // The three files are old.png, old.xyz and p.png. The listing covers Dir alone and not its
  // subfolders; the check above deals with the file in fresh.
  EXPECT_EQ(QDir(Dir).entryList(QDir::Files).size(), 3) << "no temporary file left";
}

}  // namespace
