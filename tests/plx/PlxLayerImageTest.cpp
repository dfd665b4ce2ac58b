// Picture layers: mirroring, the source's proportions, their stored form, new frames and the still
// preview of an animated picture.
#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "support/TestSupport.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayerTestClasses.h"
#include "plx/PlxXml.h"

namespace {

// A 3 x 2 picture whose six pixels all differ.
void LayerImageSixPixels(TBitmap32& b) {
  // The values run from 0x10 to 0x60 row by row under full alpha, so (2, 0) is 0xFF000030 and (0,
  // 1) is 0xFF000040. A misplaced pixel therefore shows which one it was.
  b.SetSize(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) b.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(0x10 * (1 + x + 3 * y)));
}

// Looks the class up by its registered name, so the tests create layers the way stored text names
// them. Gives null for an unknown name or for a class that is not a picture layer.
TPlxLayerImage* LayerImageByClass(const QString& ClassName, TPlxObject* Owner) {
  const TPlxClassInfo* info = FindPlxClass(ClassName);
  return info ? dynamic_cast<TPlxLayerImage*>(info->Create(Owner)) : nullptr;
}

}  // namespace

class PlxLayerImageTest : public PlxLayerTest {
protected:
  // A layer of 3 x 2 showing the six pixels as a video frame.
  TPlxLayerImage* VideoLayer(const TFloatRect& Position = TFloatRect(0, 0, 3, 2)) {
    // At the default position one picture pixel falls on one layer pixel, so colours can be
    // compared exactly. The image is marked as video before the frame is delivered, and the local
    // bitmap may go away on return because VideoFrameChange copies it.
    auto* layer = AddLayer<TPlxLayerImage>(Position);
    layer->Image()->SetIsVideo(true);
    TBitmap32 six;
    LayerImageSixPixels(six);
    layer->Image()->VideoFrameChange(six);
    return layer;
  }
};

TEST_F(PlxLayerImageTest, FlipsMirrorThePictureAndAFlipToItsValueRecordsNothing) {
  struct Case {
    bool X, Y;
  };
  TBitmap32 six;
  LayerImageSixPixels(six);
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    auto* layer = VideoLayer();
    // Started anew for each layer, once its frame is in place, so the count covers just the two
    // flip calls.
    StartHistory();
    layer->SetFlipX(c.X);
    layer->SetFlipY(c.Y);
    // Setting false on a layer that is not flipped changes nothing and leaves no record: the four
    // cases give 0, 1, 1 and 2.
    EXPECT_EQ(History.Count(), (c.X ? 1 : 0) + (c.Y ? 1 : 0));
    ASSERT_EQ(layer->Bitmap()->Width(), 3);
    ASSERT_EQ(layer->Bitmap()->Height(), 2);
    // Each axis is mirrored on its own. With both flips on, (0, 0) shows source pixel (2, 1),
    // which is 0xFF000060.
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x)
        EXPECT_EQ(layer->Bitmap()->Pixel(x, y), six.Pixel(c.X ? 2 - x : x, c.Y ? 1 - y : y))
            << c.X << c.Y << " at " << x << "," << y;
    // The source keeps the frame as it was delivered.
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(layer->Image()->Bitmap()->Pixel(x, y), six.Pixel(x, y));
    // FlipY is set last, so it is the one undone when both are on. X stays mirrored then and (0,
    // 0) shows (2, 0); after a single flip the undo brings back (0, 0).
    if (c.X || c.Y) {
      History.Undo();
      EXPECT_FALSE(c.Y ? layer->FlipY() : layer->FlipX()) << "undo restores the last flip";
      EXPECT_EQ(layer->Bitmap()->Pixel(0, 0), six.Pixel(c.Y ? (c.X ? 2 : 0) : 0, 0));
    }
  }
}

TEST_F(PlxLayerImageTest, AMirroredVideoFrameStaysMirroredAfterARedrawWithoutANewFrame) {
  auto* layer = VideoLayer();
  layer->SetFlipX(true);
  TBitmap32 six;
  LayerImageSixPixels(six);
  EXPECT_EQ(layer->Bitmap()->Pixel(0, 0), six.Pixel(2, 0));
  // The same frame is delivered unmirrored again, and the flip must apply to it without being set
  // anew.
  layer->Image()->VideoFrameChange(six);
  EXPECT_EQ(layer->Bitmap()->Pixel(0, 0), six.Pixel(2, 0)) << "a new frame is drawn mirrored at once";
  // Two redraws with no frame between them: a mirror written into the source would turn the
  // picture back on one redraw and over again on the next. The sizes 6 x 4 and 9 x 6 are whole
  // multiples of 3 x 2, and each differs from the last, so the bitmap is really redrawn.
  for (int i = 0; i < 2; ++i) {
    layer->SetPosition(TFloatRect(0, 0, 6.0f + 3 * i, 4.0f + 2 * i));
    ASSERT_EQ(layer->Bitmap()->Width(), 6 + 3 * i);
    EXPECT_EQ(layer->Bitmap()->Pixel(0, 0), six.Pixel(2, 0)) << "redraw " << i;
    EXPECT_EQ(layer->Bitmap()->Pixel(layer->Bitmap()->Width() - 1, 0), six.Pixel(0, 0));
    EXPECT_EQ(layer->Image()->Bitmap()->Pixel(0, 0), six.Pixel(0, 0)) << "the source is as delivered";
  }
}

// A frame handed over inside an open update bracket is drawn once the bracket closes (moved in or
// copied), and the frame moved in leaves its source empty and the image's own settings as they were.
TEST_F(PlxLayerImageTest, AFrameInsideABracketIsDrawnWhenItCloses) {
  // Both ways of handing over a frame must draw the same; they differ in what is left of the
  // caller's bitmap.
  for (const bool Take : {false, true}) {
    auto* layer = VideoLayer();
    layer->SetFlipX(true);
    TBitmap32 six;
    LayerImageSixPixels(six);
    // The top row now differs from the frame VideoLayer delivered, so the check of (0, 0) fails if
    // the old frame is still shown. The bottom row is the same in both frames.
    for (int32_t x = 0; x < 3; ++x) six.SetPixel(x, 0, 0xFF00FF00u + uint32_t(x));
    TBitmap32 expected;
    // Kept before the handover, because a take empties the bitmap the expected colours come from.
    expected.Assign(six);
    // Set on the image's own bitmap: a take that swapped in the whole bitmap, settings included,
    // would lose the 200.
    layer->Image()->Bitmap()->SetMasterAlpha(200);
    layer->BeginUpdate();
    if (Take)
      layer->Image()->VideoFrameTake(six);
    else
      layer->Image()->VideoFrameChange(six);
    layer->EndUpdate(0);
    // The colours mirrored (the image's master alpha of 200 weighs on the drawn alpha).
    EXPECT_EQ(layer->Bitmap()->Pixel(0, 0) & 0xFFFFFFu, expected.Pixel(2, 0) & 0xFFFFFFu) << "take " << Take;
    EXPECT_EQ(layer->Bitmap()->Pixel(2, 1) & 0xFFFFFFu, expected.Pixel(0, 1) & 0xFFFFFFu) << "take " << Take;
    EXPECT_EQ(layer->Image()->Bitmap()->MasterAlpha(), 200) << "take " << Take;
    // A take leaves the caller with an empty bitmap, a change leaves it filled.
    EXPECT_EQ(six.Empty(), Take);
  }
}

// The link works one way. Turning Prop off also turns the image's AutoProp off, but turning it on
// changes nothing there, so AutoProp has to be switched back on the image itself.
TEST_F(PlxLayerImageTest, PropFalseSwitchesAutoPropOffAndTrueLeavesIt) {
  auto* layer = AddLayer<TPlxLayerImage>(TFloatRect(0, 0, 30, 20));
  EXPECT_TRUE(layer->Prop());
  EXPECT_TRUE(layer->Image()->AutoProp());
  layer->SetProp(false);
  EXPECT_FALSE(layer->Image()->AutoProp());
  layer->SetProp(true);
  EXPECT_FALSE(layer->Image()->AutoProp());
  layer->Image()->SetAutoProp(true);
  // Repeated with AutoProp on, to show that a true value does not clear it either.
  layer->SetProp(true);
  EXPECT_TRUE(layer->Image()->AutoProp());
}

TEST_F(PlxLayerImageTest, EachPictureClassRoundTripsWithItsSourceAndFlags) {
  struct Case {
    QString Class;
    bool Flags;
  };
  // The plain class carries the flags at their defaults and the two others carry them set, so both
  // the omitted and the written form are read back.
  const Case cases[] = {{TPlxLayerImage::StaticClassName(), false},
                        {TPlxLayerLogo::StaticClassName(), true},
                        {TPlxLayerPicture::StaticClassName(), true}};
  for (const Case& c : cases) {
    auto* layer = LayerImageByClass(c.Class, Page);
    ASSERT_NE(layer, nullptr);
    layer->SetPosition(TFloatRect(0, 0, 30, 20));
    // The path is stored and copied as text, so no such file has to exist.
    layer->Image()->SetFileName(QStringLiteral("/nowhere/pic.png"));
    layer->SetFlipX(c.Flags);
    layer->SetFlipY(c.Flags);
    layer->SetSticker(c.Flags);
    QString text;
    ASSERT_TRUE(layer->SaveToString(text));
    // A flag at its default of false is left out of the text, and loading without the attribute
    // must give false again.
    EXPECT_EQ(text.contains(QStringLiteral("FlipX=")), c.Flags) << text.toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("Sticker=")), c.Flags);
    // The picture's source is stored as an element of its own inside the layer's.
    EXPECT_TRUE(text.contains(QStringLiteral("<TPlxImage"))) << text.toStdString();
    auto* loaded = LayerImageByClass(c.Class, Page);
    ASSERT_TRUE(loaded->LoadFromString(text)) << "the same class reads its element";
    EXPECT_EQ(loaded->ClassName(), c.Class);
    EXPECT_EQ(loaded->FlipX(), c.Flags);
    EXPECT_EQ(loaded->FlipY(), c.Flags);
    EXPECT_EQ(loaded->Sticker(), c.Flags);
    EXPECT_EQ(loaded->Image()->FileName(), QStringLiteral("/nowhere/pic.png"));
    auto* copy = LayerImageByClass(c.Class, Page);
    copy->Assign(layer);
    EXPECT_EQ(copy->FlipY(), c.Flags);
    EXPECT_EQ(copy->Image()->FileName(), layer->Image()->FileName());
  }
}

TEST_F(PlxLayerImageTest, AMissingPictureDrawsEmpty) {
  auto* layer = AddLayer<TPlxLayerImage>(TFloatRect(0, 0, 30, 20));
  layer->Image()->SetFileName(QStringLiteral("/nowhere/missing.png"));
  layer->SetFlipX(true);
  // A missing file still leaves a bitmap of some size. Without this check the loop below would
  // pass on an empty one without comparing a pixel.
  ASSERT_FALSE(layer->Bitmap()->Empty());
  for (int32_t y = 0; y < layer->Bitmap()->Height(); ++y)
    for (int32_t x = 0; x < layer->Bitmap()->Width(); ++x) ASSERT_EQ(layer->Bitmap()->Pixel(x, y), 0u);
}

// --- The still preview of an animated picture ---------------------------------------------------

class PlxLayerGifPreviewTest : public PlxLayerImageTest {
protected:
  // The base fixture is set up first, since the tests here build their layers with its page.
  void SetUp() override {
    PlxLayerImageTest::SetUp();
    Dir = MakeTestDir(QStringLiteral("plxlayergif"));
  }
  // A 200 x 100 GIF of two frames: red, then green; the first frame's left column transparent.
  QString Gif(const QString& Name) {
    // The indexes point into the palette given to EncodedGif: 0 is red, 1 green and 2 blue. The
    // blue is never seen, as the first frame names entry 2 transparent and uses it in column 0
    // alone (index y * 200).
    std::vector<TTestGifFrame> frames(2);
    frames[0].Indexes.assign(200 * 100, 0);
    for (int y = 0; y < 100; ++y) frames[0].Indexes[static_cast<size_t>(y) * 200] = 2;
    frames[0].Transparent = 2;
    frames[0].Delay = 10;
    frames[1].Indexes.assign(200 * 100, 1);
    frames[1].Delay = 10;
    const QString path = Dir + Name;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(WriteTestFile(path, EncodedGif(200, 100, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, frames)));
    return path;
  }
  // The flip is set and taken back, so the layer ends up loaded and unmirrored.
  TPlxLayerImage* GifLayer(const QString& Path) {
    auto* layer = AddLayer<TPlxLayerImage>(TFloatRect(0, 0, 40, 20));
    layer->Image()->SetFileName(Path);
    layer->SetFlipX(true);  // a level-2 update loads the picture
    layer->SetFlipX(false);
    return layer;
  }
  // File names are appended with no separator between, so this path has to end in one for the
  // files to land inside the directory.
  QString Dir;
};

TEST_F(PlxLayerGifPreviewTest, AStillPictureGivesNoPreviewAndLeavesTheBitmapAsItWas) {
  QImage png(4, 4, QImage::Format_ARGB32);
  png.fill(0xFF112233u);
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("still.png"), EncodedPicture(png, "png")));
  auto* layer = GifLayer(Dir + QStringLiteral("still.png"));
  TBitmap32 bmp;
  // Filled beforehand, so a call that fails after clearing or resizing the bitmap is noticed.
  LayerImageSixPixels(bmp);
  EXPECT_FALSE(layer->GetPreviewGifBitmap(bmp));
  TBitmap32 six;
  LayerImageSixPixels(six);
  ASSERT_EQ(bmp.Width(), 3);
  for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(bmp.Pixel(x, 1), six.Pixel(x, 1));
}

TEST_F(PlxLayerGifPreviewTest, TheFirstFrameCroppedWhenThereIsNoCompanion) {
  auto* layer = GifLayer(Gif(QStringLiteral("a.gif")));
  ASSERT_TRUE(layer->Image()->AnimatedGIF());
  TBitmap32 bmp;
  ASSERT_TRUE(layer->GetPreviewGifBitmap(bmp));
  ASSERT_EQ(bmp.Width(), 200);
  ASSERT_EQ(bmp.Height(), 100);
  // Column 0 is the transparent one, and red in the middle tells the first frame from the green
  // second.
  EXPECT_EQ(bmp.Pixel(0, 5) >> 24, 0u) << "the frame's transparency";
  EXPECT_EQ(bmp.Pixel(100, 50), 0xFFFF0000u);
  // The crop is given in fractions of the picture: 0.25 to 0.75 of 200 leaves 100 columns, 0 to 1
  // keeps all 100 rows.
  layer->Image()->SetCrop(TFloatRect(0.25f, 0, 0.75f, 1));
  ASSERT_TRUE(layer->GetPreviewGifBitmap(bmp));
  EXPECT_EQ(bmp.Width(), 100);
  EXPECT_EQ(bmp.Height(), 100);
  // An unreadable companion counts as absent.
  ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("a.spng"), QByteArray("not a picture")));
  // The same result as before the bad file was written: first frame, cropped, and no failure.
  ASSERT_TRUE(layer->GetPreviewGifBitmap(bmp));
  EXPECT_EQ(bmp.Width(), 100);
  EXPECT_EQ(bmp.Pixel(50, 50), 0xFFFF0000u);
}

TEST_F(PlxLayerGifPreviewTest, TheCompanionIsCompositedOverBlackAndKeepsItsAlpha) {
  struct Case {
    QImage::Format Format;
    TColor32 Expected;
  };
  // Colour x alpha over black, then the PNG's alpha when it has one.
  const Case cases[] = {{QImage::Format_ARGB32, 0x80006440u}, {QImage::Format_RGB32, 0xFF00C880u}};
  for (const Case& c : cases) {
    const QString gif = Gif(QStringLiteral("b.gif"));
    QImage png(6, 3, c.Format);
    png.fill(c.Format == QImage::Format_ARGB32 ? 0x8000C880u : 0xFF00C880u);
    // The companion has the GIF's name with another extension. It is written before the layer
    // loads, and each round replaces the pair of the one before.
    ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("b.spng"), EncodedPicture(png, "png")));
    auto* layer = GifLayer(gif);
    TBitmap32 bmp;
    ASSERT_TRUE(layer->GetPreviewGifBitmap(bmp));
    // The size is the companion's, not the GIF's 200 x 100, which shows where the pixels came
    // from.
    ASSERT_EQ(bmp.Width(), 6);
    ASSERT_EQ(bmp.Height(), 3);
    EXPECT_EQ(bmp.Pixel(2, 1), c.Expected);
  }
}

TEST_F(PlxLayerGifPreviewTest, AWorkerThreadGetsTheMainThreadsPreviewAndLeavesTheLayer) {
  auto* layer = GifLayer(Gif(QStringLiteral("c.gif")));
  layer->SetFlipY(true);
  // A copy taken before the thread starts, as the check is that a preview made elsewhere leaves
  // the layer's drawn bitmap alone.
  TBitmap32 before;
  before.Assign(*layer->Bitmap());
  TBitmap32 worker;
  bool ok = false;
  // Joined at once, so the flag and the bitmap are read only after the thread has finished and
  // need no lock.
  std::thread([&] { ok = layer->GetPreviewGifBitmap(worker); }).join();
  ASSERT_TRUE(ok);
  ASSERT_EQ(layer->Bitmap()->Width(), before.Width());
  for (int32_t y = 0; y < before.Height(); ++y)
    for (int32_t x = 0; x < before.Width(); ++x) ASSERT_EQ(layer->Bitmap()->Pixel(x, y), before.Pixel(x, y));
  // Made after the layer was compared, so that a change by this call cannot be taken for one by
  // the worker.
  TBitmap32 main;
  ASSERT_TRUE(layer->GetPreviewGifBitmap(main));
  ASSERT_EQ(main.Width(), worker.Width());
  ASSERT_EQ(main.Height(), worker.Height());
  for (int32_t y = 0; y < main.Height(); ++y)
    for (int32_t x = 0; x < main.Width(); ++x) ASSERT_EQ(main.Pixel(x, y), worker.Pixel(x, y)) << x << "," << y;
  EXPECT_EQ(main.Pixel(0, 5) >> 24, 0u);
}
