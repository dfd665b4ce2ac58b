// Animated GIF pictures: the block walk, the composed frames, the animation and the renderer.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

#include "platform/raster/GifImage.h"
#include "support/TestSupport.h"

namespace {

// The tests build small GIF files in memory, write them to a temporary directory and read them
// back through the header walk, the frame decoder, the animated image and its renderer. All
// pictures are 4 x 4 and share one palette, so an expected pixel is a palette entry or a
// transparent one. Files that must not loop for ever are made by cutting or swapping the loop
// block in the encoded bytes. The animation is stepped by direct calls, so no test waits for a
// timer or needs an event loop.
const std::vector<QRgb> Palette = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF102030u};
// The length is given because the block ends in zero bytes, and a plain C string would stop at the
// first of them. The bytes must equal those the encoder writes, since the tests find the block by
// searching for it.
const QByteArray LoopForEver("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

class GifImage : public ::testing::Test {
protected:
  // A failed write is reported but does not stop the test; the path comes back either way.
  QString Write(const QString& Name, const QByteArray& Bytes) {
    const QString path = Dir.filePath(Name);
    EXPECT_TRUE(WriteTestFile(path, Bytes));
    return path;
  }
  // A 4 x 4 GIF of one frame per delay, frame k filled with palette entry k % 3.
  QByteArray Frames(const std::vector<int>& Delays, int Transparent = -1, int Disposal = 0) {
    std::vector<TTestGifFrame> frames;
    for (size_t k = 0; k < Delays.size(); ++k)
      frames.push_back({std::vector<uint8_t>(16, static_cast<uint8_t>(k % 3)), Delays[k], Transparent, Disposal});
    // Palette entry 3 is not used by these frames, as k % 3 gives 0, 1, 2, 0 and so on.
    return EncodedGif(4, 4, Palette, frames);
  }
  // Each test has its own fixture object and so its own directory, which lets two tests use the
  // same file name.
  QTemporaryDir Dir;
};

TEST_F(GifImage, TheBlockWalkReadsWhatTheHeaderSays) {
  // Half transparent: index 3 is the transparent colour of the first frame.
  std::vector<uint8_t> half(16, 0);
  // Pixels 8 to 15 are the lower two rows of the 4 x 4 picture.
  for (int i = 8; i < 16; ++i) half[static_cast<size_t>(i)] = 3;
  QByteArray once = Frames({5, 7});
  once.replace(LoopForEver, QByteArray());
  QByteArray loops = Frames({5, 7});
  // The loop count is stored low byte first, so 02 00 means 2.
  loops.replace(LoopForEver, QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x02\x00\x00", 19));
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    int32_t Count;
    // In milliseconds, while the file counts hundredths of a second: 10 becomes 100. A delay of 0
    // is passed on as 0 here; only the animation replaces it.
    std::vector<int32_t> Delays;
    // -1 without the loop block, 0 for endless looping, otherwise the stored count.
    int32_t Loop;
    // One keyed frame is enough: in keyed.gif only the first of the two has a transparent index.
    bool Transparent;
    TColor32 Colour;
    bool Restore;
  };
  const TCase cases[] = {
      {"plain.gif", Frames({10, 20, 0}), 3, {100, 200, 0}, 0, false, 0, false},
      {"once.gif", once, 2, {50, 70}, -1, false, 0, false},
      {"twice.gif", loops, 2, {50, 70}, 2, false, 0, false},
      {"keyed.gif", EncodedGif(4, 4, Palette, {{half, 4, 3, 2}, {half, 4, -1, 2}}), 2, {40, 40}, 0, true, 0xFF102030u, true},
      {"restore.gif", Frames({1, 1}, -1, 2), 2, {10, 10}, 0, false, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGifInfo info;
    ASSERT_TRUE(ReadGifInfo(Write(QString::fromLatin1(c.Name), c.Bytes), info));
    EXPECT_EQ(info.Width, 4);
    EXPECT_EQ(info.Height, 4);
    EXPECT_EQ(info.ImageCount, c.Count);
    EXPECT_EQ(info.Delays, c.Delays);
    EXPECT_EQ(info.LoopCount, c.Loop);
    EXPECT_EQ(info.Transparent, c.Transparent);
    EXPECT_EQ(info.TransparentColor, c.Colour);
    EXPECT_EQ(info.AllRestoreBackground, c.Restore);
  }
  TGifInfo info;
  // Wrong leading bytes and a missing file both give false.
  EXPECT_FALSE(ReadGifInfo(Write(QStringLiteral("no.gif"), QByteArray("PNG not a gif at all")), info));
  EXPECT_FALSE(ReadGifInfo(Dir.filePath(QStringLiteral("missing.gif")), info));
  // A file cut inside its second frame counts the images it got to.
  const QByteArray whole = Frames({1, 1});
  ASSERT_TRUE(ReadGifInfo(Write(QStringLiteral("cut.gif"), whole.left(whole.size() - 6)), info));
  EXPECT_EQ(info.ImageCount, 2);
}

TEST_F(GifImage, FramesComeComposedWithTheTransparentColourAsAlpha) {
  std::vector<uint8_t> half(16, 1);
  for (int i = 8; i < 16; ++i) half[static_cast<size_t>(i)] = 3;
  TGIFImage image;
  ASSERT_TRUE(image.LoadFromFile(Write(QStringLiteral("keyed.gif"), EncodedGif(4, 4, Palette, {{half, 4, 3, 0}}))));
  ASSERT_EQ(image.Count(), 1);
  const TBitmap32& frame = *image.Bitmap();
  // What keying the transparent colour out of an opaque frame gives: colour where it is not that
  // colour, nothing where it is.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(QStringLiteral("%1,%2").arg(x).arg(y).toStdString());
      // In the transparent half only the alpha is compared; the colour left under alpha 0 is not
      // part of the rule.
      if (y < 2)
        EXPECT_EQ(frame.Pixel(x, y), 0xFF00FF00u);
      else
        EXPECT_EQ(frame.Pixel(x, y) >> 24, 0u);
    }
}

TEST_F(GifImage, RefusedPastTheLimitAndWithoutFrames) {
  const QString file = Write(QStringLiteral("three.gif"), Frames({1, 1, 1}));
  TGIFImage image;
  // 3 frames of 4 x 4 x 4 bytes: refused one byte short of them, from the header already.
  EXPECT_FALSE(image.LoadFromFile(file, 3 * 64 - 1));
  // A refused load leaves no frames, and Bitmap answers null instead of an old picture.
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.Bitmap(), nullptr);
  EXPECT_TRUE(image.LoadFromFile(file, 3 * 64));
  EXPECT_EQ(image.Count(), 3);
  // A header without images, and a screen too large for any limit.
  EXPECT_FALSE(image.LoadFromFile(Write(QStringLiteral("empty.gif"), EncodedGif(4, 4, Palette, {}))));
  // The three frames loaded before are gone: a failed load also drops what the image held.
  EXPECT_TRUE(image.Empty());
  EXPECT_FALSE(image.LoadFromFile(Write(QStringLiteral("huge.gif"), EncodedGif(65535, 65535, Palette, {}))));
  TGifFrames frames;
  QSize screen;
  // The signature is right, but 11 bytes are fewer than the 13 of the signature and screen
  // descriptor together.
  EXPECT_FALSE(ReadGifFrames(Write(QStringLiteral("junk.gif"), QByteArray("GIF89a junk")), GifDecodeLimit(), frames, screen));
  EXPECT_TRUE(frames.empty());
}

TEST_F(GifImage, TheAnimationStepsLoopsAndStops) {
  TGIFImage image;
  ASSERT_TRUE(image.LoadFromFile(Write(QStringLiteral("loop.gif"), Frames({10, 0, 1}))));
  std::vector<int32_t> seen;
  image.OnChange = [&](TGIFImage* Sender) {
    EXPECT_EQ(Sender, &image);
    seen.push_back(Sender->CurrentIndex());
  };
  EXPECT_EQ(image.ShownDelay(0), 100);
  EXPECT_EQ(image.ShownDelay(1), 100) << "a frame without delay stays 100 ms";
  EXPECT_EQ(image.ShownDelay(2), 20) << "at least 20 ms";
  image.SetAnimate(true);
  ASSERT_NE(image.Timer(), nullptr);
  EXPECT_TRUE(image.Timer()->isActive());
  EXPECT_EQ(image.Timer()->interval(), 100);
  // Starting at frame 0, four steps over three frames pass 1, 2, 0 and 1, so the wrap is included.
  for (int i = 0; i < 4; ++i) image.Step();
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0, 1}));
  // Frame 1 is current and stores no delay, so the interval is its shown 100 ms, not 0.
  EXPECT_EQ(image.Timer()->interval(), 100);
  image.SetAnimate(false);
  EXPECT_FALSE(image.Timer()->isActive());
  // An index past the end goes to frame 0 and is not wrapped, as 7 % 3 would have kept frame 1.
  // This change is the fifth report.
  image.SetCurrentIndex(7);
  EXPECT_EQ(image.CurrentIndex(), 0);
  image.SetCurrentIndex(0);
  EXPECT_EQ(seen.size(), 5u) << "only a change of frame is reported";

  // Without the looping extension the picture plays once and stays on its last frame.
  QByteArray onceBytes = Frames({1, 1});
  onceBytes.replace(LoopForEver, QByteArray());
  TGIFImage once;
  ASSERT_TRUE(once.LoadFromFile(Write(QStringLiteral("once.gif"), onceBytes)));
  once.SetAnimate(true);
  once.Step();
  EXPECT_EQ(once.CurrentIndex(), 1);
  // The step past the last frame ends the playing: the index stays, Animate turns false and the
  // timer stops.
  once.Step();
  EXPECT_EQ(once.CurrentIndex(), 1);
  EXPECT_FALSE(once.Animate());
  EXPECT_FALSE(once.Timer()->isActive());

  // A still picture never starts a timer.
  TGIFImage still;
  ASSERT_TRUE(still.LoadFromFile(Write(QStringLiteral("still.gif"), Frames({5}))));
  still.SetAnimate(true);
  EXPECT_TRUE(still.Timer() == nullptr || !still.Timer()->isActive());
}

TEST_F(GifImage, TheRendererDrawsTheCurrentFrame) {
  std::vector<uint8_t> half(16, 0);
  for (int i = 8; i < 16; ++i) half[static_cast<size_t>(i)] = 3;
  TGIFImage image;
  ASSERT_TRUE(image.LoadFromFile(
      Write(QStringLiteral("two.gif"), EncodedGif(4, 4, Palette, {{half, 4, 3, 0}, {std::vector<uint8_t>(16, 2), 4, 3, 0}}))));
  TGIFRenderer renderer(image);
  TBitmap32 target(8, 8);
  target.Clear(0xFFFFFFFFu);
  // The frame is scaled to twice its size, so target pixel (1,1) lies in the red upper half and
  // (6,6) in the transparent lower half.
  ASSERT_TRUE(renderer.Draw(target, TRect(0, 0, 8, 8)));
  EXPECT_EQ(target.Pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(target.Pixel(6, 6), 0xFFFFFFFFu) << "the transparent part shows what lies below";
  image.SetCurrentIndex(1);
  // The renderer follows the image's current frame without being told of the change.
  EXPECT_EQ(renderer.FrameIndex(), 1);
  target.Clear(0xFFFFFFFFu);
  // The frame is placed at the rectangle's corner and covers 2 to 5 both ways, so (5,5) is its
  // last pixel and (6,6) is outside.
  ASSERT_TRUE(renderer.Draw(target, TRect(2, 2, 2, 2)));
  EXPECT_EQ(target.Pixel(2, 2), 0xFF0000FFu) << "an empty rectangle draws the frame's own size";
  EXPECT_EQ(target.Pixel(6, 6), 0xFFFFFFFFu);
  EXPECT_EQ(target.Pixel(5, 5), 0xFF0000FFu);
  TGIFImage empty;
  TGIFRenderer none(empty);
  // An image without frames draws nothing and reports false.
  EXPECT_FALSE(none.Draw(target, TRect(0, 0, 8, 8)));
}

}  // namespace
