/*
 * Checks the mask filter, which lowers a bitmap's alpha to the brightness of a picture, and the
 * collection that runs filters by pass. The fixture builds a layer with an undo history, a
 * collection on that layer, one mask in it and a 20 x 20 opaque buffer. Tests write small picture
 * files, give the path to the mask's image, call Apply on the mask itself or through the
 * collection, and read pixels back. The last test leaves drawing aside for undo, the text form and
 * copying.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "support/CraftedJpeg.h"
#include "support/TestSupport.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFilter.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxXml.h"

namespace {

// Alpha is 255, so after masking the alpha byte reads directly as the mask's value; the three
// colour bytes differ, so a mix-up between them would show.
constexpr TColor32 kFilterTestPixel = 0xFF336699u;

// A layer stand-in (the test item, with a history) owning a filter list with one mask filter.
class PlxFilters : public PlxTest {
protected:
  // Creation goes from owner to owned: layer, collection, mask. Clearing after SetEnable starts
  // the undo list at zero, on which the exact count of 2 in the undo test depends.
  void SetUp() override {
    PlxTest::SetUp();
    Dir = MakeTestDir(QStringLiteral("plxfilter"));
    Layer = TTestItem::Create(nullptr);
    Layer->History = &History;
    Filters = TPlxFilterCollection::Create(Layer);
    Mask = TPlxFilterMask::Create(Filters);
    History.SetEnable(true);
    History.Clear();
    Buffer.SetSize(20, 20);
    Buffer.Clear(kFilterTestPixel);
  }
  void TearDown() override {
    Filters->Free();
    Layer->Free();
    PlxTest::TearDown();
  }
  // A PNG mask of one colour.
  QString Solid(const QString& Name, QRgb Colour) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Colour);
    EXPECT_TRUE(WriteTestFile(Dir + Name, EncodedPicture(image, "png")));
    return Dir + Name;
  }
  // Masks the default rectangle with a mask of Colour and answers the alpha inside and outside it.
  std::pair<uint32_t, uint32_t> MaskWith(QRgb Colour, bool Inverse) {
    // Masking can only lower alpha, so without this a 0 left by one case would spoil the next that
    // expects 255.
    Buffer.Clear(kFilterTestPixel);
    // One file name is rewritten with a new colour for each case, so the right result also needs
    // the picture to be read from disk again on each Apply.
    Mask->Image()->SetFileName(Solid(QStringLiteral("mask.png"), Colour));
    Mask->SetInverse(Inverse);
    // The mask is still disabled here; calling it directly works all the same, since skipping
    // disabled filters is left to the collection.
    Mask->Apply(Buffer, TFloatRect(5, 5, 15, 15));
    return {Buffer.Pixel(10, 10) >> 24, Buffer.Pixel(4, 10) >> 24};
  }
  bool Untouched() const {
    for (int32_t y = 0; y < Buffer.Height(); ++y)
      for (int32_t x = 0; x < Buffer.Width(); ++x)
        if (Buffer.Pixel(x, y) != kFilterTestPixel) return false;
    return true;
  }

  QString Dir;
  TPlxHistory History;
  TTestItem* Layer = nullptr;
  TPlxFilterCollection* Filters = nullptr;
  TPlxFilterMask* Mask = nullptr;
  TBitmap32 Buffer;
};

TEST_F(PlxFilters, NewFilterIsADisabledPreMask) {
  EXPECT_FALSE(Mask->Enable());
  EXPECT_EQ(Mask->Types(), ft_Pre);
  EXPECT_FALSE(Mask->Inverse());
  ASSERT_NE(Mask->Image(), nullptr);
  EXPECT_EQ(Mask->Image()->Owner(), Mask);
}

// The weights 61, 174 and 21 add up to 256, so white gives 255 x 256 shr 8 = 255 and leaves an
// opaque pixel alone. Inverse takes 255 minus the luminance: blue gives 20, inverted 235.
TEST_F(PlxFilters, MaskLowersAlphaToTheMasksLuminance) {
  struct TCase {
    QRgb Colour;
    bool Inverse;
    uint32_t Inside;
  } cases[] = {
      {0xFFFFFFFFu, false, 255}, {0xFF000000u, false, 0}, {0xFFFFFFFFu, true, 0}, {0xFF000000u, true, 255},
      // The luminance (61 R + 174 G + 21 B) shr 8, not the blue byte.
      {0xFF0000FFu, false, 20},  {0xFF0000FFu, true, 235}, {0xFF00FF00u, false, 173},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Colour << " " << c.Inverse);
    const auto [inside, outside] = MaskWith(c.Colour, c.Inverse);
    EXPECT_EQ(inside, c.Inside);
    EXPECT_EQ(outside, 255u);
    EXPECT_EQ(Buffer.Pixel(10, 10) & 0x00FFFFFFu, kFilterTestPixel & 0x00FFFFFFu);
    // Every pixel outside the rectangle stays.
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        if (x < 5 || x >= 15 || y < 5 || y >= 15) {
          ASSERT_EQ(Buffer.Pixel(x, y), kFilterTestPixel) << x << "," << y;
        }
      }
    // The picture is not kept between drawings.
    EXPECT_TRUE(Mask->Image()->Bitmap()->Empty());
  }
  // An alpha already below the luminance stays.
  Buffer.Clear(0x40336699u);
  Mask->SetInverse(false);
  // Grey 0x80 has luminance 128 and the alpha is 0x40 = 64; the lower of the two, 64, remains.
  Mask->Image()->SetFileName(Solid(QStringLiteral("grey.png"), 0xFF808080u));
  Mask->Apply(Buffer, TFloatRect(0, 0, 20, 20));
  EXPECT_EQ(Buffer.Pixel(10, 10), 0x40336699u);
}

TEST_F(PlxFilters, BadMasksAndRectanglesChangeNothing) {
  // This picture is black and would take alpha to 0 wherever it was applied, so an unchanged
  // buffer really shows that nothing was drawn.
  const QString white = Solid(QStringLiteral("white.png"), 0xFF000000u);
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("empty.png"), QByteArray()));
  // A correct 8-byte PNG signature and six bytes that are no chunk, so a decoder that goes by the
  // signature fails only later. The length is given by hand: 8 + 6 = 14.
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\nbroken", 14)));
  // The header claims 65000 x 65000 for a 16 x 16 picture; at four bytes a pixel that is about
  // 16.9 GB, so the declared size cannot be taken at its word.
  const QByteArray huge = WithDeclaredJpegSize(SolidGrayJpeg(16, 16), 65000, 65000);
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("huge.jpg"), huge));
  const QString files[] = {Dir + QStringLiteral("missing.png"), Dir + QStringLiteral("empty.png"),
                           Dir + QStringLiteral("broken.png"), Dir + QStringLiteral("huge.jpg")};
  const TRect clip(1, 2, 18, 19);
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    Buffer.SetClipRect(clip);
    Mask->Image()->SetFileName(file);
    Mask->Apply(Buffer, TFloatRect(5, 5, 15, 15));
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(Buffer.ClipRect(), clip);
  }
  // A black mask over rectangles with no whole pixel, or not finite, applies nothing but still unloads.
  Mask->Image()->SetFileName(white);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // In turn: 5 to 5.4 is less than a pixel, zero height, both edges reversed, infinite, not a
  // number, and finite but far beyond the int32 range.
  const TFloatRect rects[] = {{5, 5, 5.4f, 15}, {5, 5, 15, 5}, {15, 15, 5, 5}, {0, 0, inf, 10}, {nan, 0, 10, 10},
                              {-1e30f, -1e30f, 1e30f, 1e30f}};
  for (const TFloatRect& rect : rects) {
    SCOPED_TRACE(testing::Message() << rect.Left << " " << rect.Top << " " << rect.Right << " " << rect.Bottom);
    // Loading beforehand gives the Empty check below its meaning: the picture is there before
    // Apply and has to be gone after it.
    ASSERT_TRUE(Mask->Image()->ReloadImageEn(TPoint(8, 8), false));
    Mask->Apply(Buffer, rect);
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(Mask->Image()->Bitmap()->Empty());
    EXPECT_EQ(Buffer.ClipRect(), clip);
  }
  // A rectangle beyond the bitmap is cut to it; the mask is read from the clip's top-left.
  Mask->Apply(Buffer, TFloatRect(-5, -5, 25, 25));
  EXPECT_EQ(Buffer.Pixel(10, 10) >> 24, 0u);
  EXPECT_EQ(Buffer.Pixel(0, 0) >> 24, 0u);  // the filter's own clip, not the buffer's
  EXPECT_EQ(Buffer.Pixel(19, 19) >> 24, 0u);
  EXPECT_EQ(Buffer.ClipRect(), clip);
}

TEST_F(PlxFilters, TheListRunsTheEnabledFiltersOfOnePass) {
  Mask->Image()->SetFileName(Solid(QStringLiteral("black.png"), 0xFF000000u));
  auto* post = TPlxFilterMask::Create(Filters);
  post->Image()->SetFileName(Mask->Image()->FileName());
  post->SetTypes(ft_Post);
  post->SetInverse(true);  // a black inverse mask changes nothing
  // Disabled: skipped.
  Filters->Apply(Buffer, TFloatRect(5, 5, 15, 15), ft_Pre);
  EXPECT_TRUE(Untouched());
  Mask->SetEnable(true);
  post->SetEnable(true);
  post->SetInverse(false);
  // The two passes get separate corners: (2, 2) lies only in the first and (12, 12) only in the
  // second, so each result can be put down to its pass.
  Filters->Apply(Buffer, TFloatRect(0, 0, 10, 10), ft_Post);
  EXPECT_EQ(Buffer.Pixel(2, 2) >> 24, 0u);
  EXPECT_EQ(Buffer.Pixel(12, 12), kFilterTestPixel);
  Filters->Apply(Buffer, TFloatRect(10, 10, 20, 20), ft_Pre);
  EXPECT_EQ(Buffer.Pixel(12, 12) >> 24, 0u);
  EXPECT_EQ(Buffer.Pixel(2, 12), kFilterTestPixel);
}

TEST_F(PlxFilters, UndoSaveLoadCopyAndUpdate) {
  Layer->Levels.clear();
  Mask->SetTypes(ft_Post);
  Mask->SetInverse(true);
  ASSERT_FALSE(Layer->Levels.empty());
  EXPECT_EQ(Layer->Levels.back(), 2);
  EXPECT_EQ(History.Count(), 2);
  History.Undo();
  History.Undo();
  EXPECT_EQ(Mask->Types(), ft_Pre);
  EXPECT_FALSE(Mask->Inverse());
  History.Redo();
  History.Redo();
  EXPECT_EQ(Mask->Types(), ft_Post);
  EXPECT_TRUE(Mask->Inverse());

  Mask->Image()->SetFileName(QStringLiteral("mask.png"));
  QString text;
  ASSERT_TRUE(Filters->SaveToString(text));
  EXPECT_TRUE(text.contains(QLatin1String("<TPlxFilterCollection")));
  EXPECT_TRUE(text.contains(QLatin1String("<TPlxImage")));
  auto* loaded = TPlxFilterCollection::Create(Layer);
  ASSERT_TRUE(loaded->LoadFromString(text));
  ASSERT_EQ(loaded->Count(), 1);
  auto* back = dynamic_cast<TPlxFilterMask*>(loaded->Item(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Types(), ft_Post);
  EXPECT_TRUE(back->Inverse());
  EXPECT_FALSE(back->Enable());
  EXPECT_EQ(back->Image()->FileName(), QStringLiteral("mask.png"));
  QString again;
  ASSERT_TRUE(loaded->SaveToString(again));
  EXPECT_EQ(again, text);
  // Defaults write nothing of their own; a crafted pass reads as the first.
  auto* fresh = TPlxFilterMask::Create(loaded);
  QString freshText;
  ASSERT_TRUE(fresh->SaveToString(freshText));
  EXPECT_FALSE(freshText.contains(QLatin1String("Types=")));
  EXPECT_FALSE(freshText.contains(QLatin1String("Inverse=")));
  ASSERT_TRUE(fresh->LoadFromString(QStringLiteral(R"(<TPlxFilterMask Types="7"/>)")));
  EXPECT_EQ(fresh->Types(), ft_Pre);

  auto* copy = TPlxFilterMask::Create(loaded);
  copy->Assign(Mask);
  EXPECT_EQ(copy->Types(), ft_Post);
  EXPECT_TRUE(copy->Inverse());
  EXPECT_EQ(copy->Image()->FileName(), QStringLiteral("mask.png"));
  // Frees fresh and copy too, which were created into this collection; it has to go before
  // TearDown frees the layer.
  loaded->Free();
}

}  // namespace
