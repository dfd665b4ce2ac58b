// The simple image effects and the rotations on small frames.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "engine/effects/EffectsRotate.h"
#include "engine/effects/EffectsSimple.h"
#include "foundation/Consts.h"
#include "foundation/ContainerFile.h"
#include "support/PixelTestSupport.h"

namespace {

// Paints simple effects and rotations on known pixels and compares the result with worked values
// or with the untouched frame. Single pixels go through a 1 x 1 bitmap; block sizes are measured
// from the corner of a random frame. Stored settings are tested by building an XML element,
// leaving out or spoiling a value and loading it. Effects paint in place, so the tests copy the
// source frame before each paint that needs it again.
TColor32 SimplePaintOne(TImageEffect& Effect, TColor32 Pixel) {
  TBitmap32 b(1, 1);
  b.SetPixel(0, 0, Pixel);
  Effect.OnPaint32(b);
  return b.Pixel(0, 0);
}

// The size of the block that holds pixel (0, 0): how far its colour reaches to the right and down.
std::pair<int, int> SimpleFirstBlock(const TBitmap32& B) {
  // Only the first row and the first column are followed, and the frame's edge ends the search, so
  // a frame of one colour gives its full size.
  int w = 1, h = 1;
  while (w < B.Width() && B.Pixel(w, 0) == B.Pixel(0, 0)) ++w;
  while (h < B.Height() && B.Pixel(0, h) == B.Pixel(0, 0)) ++h;
  return {w, h};
}

TElementDocXML* SimpleElement(TProjectFile& Xml, const QString& Name) {
  // The element belongs to the document, which must therefore live as long as the returned pointer
  // is used.
  TElementDocXML* root = Xml.AddElementXML(QStringLiteral("R"));
  return Xml.AddElementXML(Name, root);
}

}  // namespace

TEST(SimpleEffects, PixelTable) {
  TGrayScaleEffect grey;
  TNegativeEffect negative;
  TMonochromeEffect mono;
  TLightnessEffect light;
  TDarknessEffect dark;
  TSepiaEffect sepia;
  TRotateChannelEffect avatar;
  struct Case {
    const char* Name;
    TImageEffect* Effect;
    TColor32 In, Want;
  };
  // Worked values: the negative is 255 minus each channel, 255 - 16 = 239. Lighten and darken move
  // a channel by 80, so 0 becomes 80 and 255 becomes 175. Monochrome also makes the pixel opaque,
  // and the channel rotation gives red the old green, green the old blue and blue the old red.
  const Case cases[] = {
      {"grey of red", &grey, Argb(255, 255, 0, 0), Argb(255, 60, 60, 60)},
      {"negative", &negative, Argb(255, 16, 32, 48), Argb(255, 239, 223, 207)},
      {"monochrome of half-transparent white", &mono, Argb(128, 255, 255, 255), 0xFFFFFFFFu},
      {"monochrome of dark", &mono, Argb(128, 10, 10, 10), 0xFF000000u},
      {"lighten 0", &light, Argb(255, 0, 0, 0), Argb(255, 80, 80, 80)},
      {"darken 255", &dark, Argb(255, 255, 255, 255), Argb(255, 175, 175, 175)},
      {"sepia of black", &sepia, Argb(255, 0, 0, 0), Argb(255, 49, 0, 0)},
      {"channel rotation", &avatar, Argb(255, 1, 2, 3), Argb(255, 2, 3, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(SimplePaintOne(*c.Effect, c.In), c.Want) << c.Name;
}

TEST(SimpleEffects, PixelisationBlocks) {
  TBitmap32 frame;
  FillRandom(frame, 40, 40, 3);
  // With all pixels opaque, blocks differ by colour alone.
  frame.ResetAlpha(255);

  TPixelizedEffect fresh;
  fresh.Auto = false;
  TBitmap32 b;
  b.Assign(frame);
  fresh.OnPaint32(b);
  // Two defaults exist: a new effect uses blocks of 20, while one loaded from an element without a
  // stored size uses 10, as checked next.
  EXPECT_EQ(SimpleFirstBlock(b), std::make_pair(20, 20));

  TProjectFile xml;
  TElementDocXML* el = SimpleElement(xml, QStringLiteral("TPixelizedEffect"));
  xml.WriteBoolean(el, QStringLiteral("Auto"), false);
  TPixelizedEffect read;
  read.LoadFromXMLElement(xml, el);
  b.Assign(frame);
  read.OnPaint32(b);
  EXPECT_EQ(SimpleFirstBlock(b), std::make_pair(10, 10));

  // Automatic blocks: 1/64 of the larger side; none below 64 pixels.
  TPixelizedEffect automatic;
  automatic.Init(TPoint(1920, 1080));
  // 1920 / 64 = 30, used for both sides so that blocks are square.
  EXPECT_EQ(automatic.PixelW, 30);
  EXPECT_EQ(automatic.PixelH, 30);
  b.Assign(frame);
  // Init left blocks of 30, which would change this 40 x 40 frame. It stays as it is because the
  // paint works the size out again from the frame: 40 / 64 gives 0.
  automatic.OnPaint32(b);
  EXPECT_EQ(Pixels(b), Pixels(frame));

  // A stored block of 0 or below leaves the frame unchanged.
  for (int px : {0, -3}) {
    TPixelizedEffect stored;
    stored.Auto = false;
    // Only the width is spoilt; one bad side is enough to leave the frame alone.
    stored.PixelW = px;
    b.Assign(frame);
    stored.OnPaint32(b);
    EXPECT_EQ(Pixels(b), Pixels(frame)) << px;
  }

  // (clip width - 1) a multiple of the block: this frame's blocks are one wider, the setting stays.
  TBitmap32 wide;
  FillRandom(wide, 41, 10, 4);
  TPixelizedEffect five;
  five.Auto = false;
  five.PixelW = five.PixelH = 5;
  five.OnPaint32(wide);
  // 41 - 1 = 40 is a multiple of 5, so blocks of 6 are used for this frame.
  EXPECT_EQ(SimpleFirstBlock(wide).first, 6);
  EXPECT_EQ(five.PixelW, 5);
}

TEST(SimpleEffects, BCSHTableAndHue) {
  TBitmap32 frame;
  FillRandom(frame, 16, 16, 5);
  TBCSHEffect fresh;
  EXPECT_TRUE(fresh.Enabled);
  TBitmap32 b;
  b.Assign(frame);
  fresh.OnPaint32(b);
  // New values are all neutral, so an enabled effect still changes nothing.
  EXPECT_EQ(Pixels(b), Pixels(frame));

  TProjectFile xml;
  TElementDocXML* el = SimpleElement(xml, QStringLiteral("TBCSHEffect"));
  xml.WriteBoolean(el, QStringLiteral("A"), true);
  TBCSHEffect automatic;
  automatic.LoadFromXMLElement(xml, el);
  EXPECT_TRUE(automatic.AutoValues());
  b.Assign(frame);
  automatic.OnPaint32(b);
  EXPECT_NE(Pixels(b), Pixels(frame));

  // A copy takes the automatic flag with its table, even when the values are equal.
  TBCSHEffect copy;
  // Both effects hold the same neutral values, so a copy that skipped its work on equal values
  // would lose the automatic correction.
  copy.CopyFrom(&automatic);
  TBitmap32 c;
  c.Assign(frame);
  copy.OnPaint32(c);
  EXPECT_EQ(Pixels(c), Pixels(b));

  TBCSHEffect hue;
  // Only the last value, the hue, is set, so the change comes from it alone.
  hue.SetValues({0, 0, 0, 90});
  b.Assign(frame);
  hue.OnPaint32(b);
  EXPECT_NE(Pixels(b), Pixels(frame));
}

TEST(SimpleEffects, StoredDefaultsAndSepiaMaskNames) {
  TProjectFile xml;
  TElementDocXML* el = SimpleElement(xml, QStringLiteral("THSLCorrectEffect"));
  THSLCorrectEffect hsl;
  EXPECT_EQ(hsl.Saturation, 70);
  hsl.LoadFromXMLElement(xml, el);
  // An absent saturation loads as 0, not as the 70 a new effect starts with. Old settings depend
  // on the difference.
  EXPECT_EQ(hsl.Saturation, 0);

  const QString folder = AppPath + QStringLiteral("Resources/OldPhoto/");
  struct Case {
    const char* Stored;
    QString Want;
  };
  // Stored paths come from other machines, so just the base name counts. A numeric name is rebuilt
  // in the program's own folder, always with .jpg, even from 3.png; any other name is kept bare,
  // without folder and extension.
  const Case cases[] = {
      {"D:\\Other\\Masks\\7.jpg", folder + QStringLiteral("7.jpg")},
      {"/home/u/masks/3.png", folder + QStringLiteral("3.jpg")},
      {"C:\\Masks\\grain.jpg", QStringLiteral("grain")},
      {"C:\\Masks\\ab.jpg", QStringLiteral("ab")},
  };
  for (const Case& c : cases) {
    TProjectFile doc;
    TElementDocXML* s = SimpleElement(doc, QStringLiteral("TSepiaEffect"));
    doc.WriteString(s, QStringLiteral("F"), QString::fromUtf8(c.Stored));
    TSepiaEffect sepia;
    sepia.LoadFromXMLElement(doc, s);
    EXPECT_EQ(sepia.MaskFile(), c.Want) << c.Stored;
  }
  TProjectFile doc;
  TSepiaEffect sepia;
  sepia.LoadFromXMLElement(doc, SimpleElement(doc, QStringLiteral("TSepiaEffect")));
  // With no mask stored at all, mask 0 is chosen.
  EXPECT_EQ(sepia.MaskFile(), folder + QStringLiteral("0.jpg"));
}

TEST(SimpleEffects, SepiaMaskDarkensAndAMissingMaskOnlyTones) {
  const QString dir = QDir::tempPath() + QStringLiteral("/sepia-mask");
  QDir().mkpath(dir);
  QImage mask(4, 4, QImage::Format_RGB32);
  mask.fill(qRgb(0, 0, 0));
  // PNG is lossless, so the mask stays exactly black; JPEG might shift it.
  const QString maskFile = dir + QStringLiteral("/mask.png");
  ASSERT_TRUE(mask.save(maskFile));

  TBitmap32 frame(8, 8);
  frame.Clear(Argb(255, 200, 200, 200));
  TSepiaEffect missing;
  missing.SetMaskFile(dir + QStringLiteral("/none.png"));
  TBitmap32 toned;
  toned.Assign(frame);
  missing.OnPaint32(toned);
  // The 1 x 1 paint uses the same effect without a mask, so equality means that toning was the
  // only step.
  EXPECT_EQ(toned.Pixel(3, 3), SimplePaintOne(missing, Argb(255, 200, 200, 200)));
  EXPECT_NE(toned.Pixel(3, 3), Argb(255, 49, 0, 0));

  // A black mask, scaled to the frame, darkens every pixel to black before the toning.
  TSepiaEffect masked;
  masked.SetMaskFile(maskFile);
  masked.OnPaint32(frame);
  // The 4 x 4 mask is held at the size of the painted frame.
  EXPECT_EQ(masked.Mask().Width(), 8);
  // 49, 0, 0 is the tone of black from the pixel table. Toning before masking would end in plain
  // black instead.
  EXPECT_EQ(frame.Pixel(3, 3), Argb(255, 49, 0, 0));
}

TEST(SimpleEffects, JitterRadiusAndWhiteBalance) {
  TJitterEffect jitter;
  jitter.Init(TPoint(1280, 720));
  EXPECT_EQ(jitter.Radius(), 7);

  TAutoWhiteBalanceEffect balance;
  // A grey ramp from 0 to 252 has no colour cast, so balancing must leave it alone and must not
  // stretch it to 255 either.
  TBitmap32 grey(64, 4);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 4; ++y) grey.SetPixel(x, y, Argb(255, x * 4, x * 4, x * 4));
  const auto before = Pixels(grey);
  balance.OnPaint32(grey);
  EXPECT_EQ(Pixels(grey), before);
}

TEST(RotationEffects, TurnsAndAreas) {
  TBitmap32 frame;
  // The sides differ, so a turn that failed to swap width and height would show.
  FillRandom(frame, 1920, 1080, 9);
  const TColor32 topLeft = frame.Pixel(0, 0), topRight = frame.Pixel(1919, 0), bottomLeft = frame.Pixel(0, 1079);

  TRotate90LeftEffect left;
  TBitmap32 b;
  b.Assign(frame);
  left.OnPaint32(b);
  ASSERT_EQ(b.Width(), 1080);
  ASSERT_EQ(b.Height(), 1920);
  EXPECT_EQ(b.Pixel(0, 0), topRight);
  // Source (j, i) goes to (i, width - 1 - j).
  EXPECT_EQ(b.Pixel(5, 1919 - 17), frame.Pixel(17, 5));

  TRotate90RightEffect right;
  b.Assign(frame);
  right.OnPaint32(b);
  ASSERT_EQ(b.Width(), 1080);
  EXPECT_EQ(b.Pixel(0, 0), bottomLeft);

  TBitmap32 small;
  FillRandom(small, 200, 120, 10);
  // Right and bottom are exclusive: the area is 100 x 50 and the turned result, 50 x 100, holds
  // that area only. Its bottom left pixel (10, 69) comes to (0, 0) and its top right one (109, 20)
  // to (49, 99).
  right.FAreaRotate = TRect(10, 20, 110, 70);
  b.Assign(small);
  right.OnPaint32(b);
  ASSERT_EQ(b.Width(), 50);
  ASSERT_EQ(b.Height(), 100);
  EXPECT_EQ(b.Pixel(0, 0), small.Pixel(10, 69));
  EXPECT_EQ(b.Pixel(49, 99), small.Pixel(109, 20));

  TRotate180Effect half;
  b.Assign(frame);
  half.OnPaint32(b);
  EXPECT_EQ(b.Width(), 1920);
  EXPECT_EQ(b.Pixel(1919, 1079), topLeft);
  // A half turn mirrors both axes: (33, 44) goes to (1886, 1035).
  EXPECT_EQ(b.Pixel(1919 - 33, 1079 - 44), frame.Pixel(33, 44));

  EXPECT_EQ(half.EFType(), eftNone);
  EXPECT_EQ(left.Name(), QStringLiteral("Повернуть на 90 против часовой"));
  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("R"));
  left.SaveToXML(xml, root);
  ASSERT_EQ(root->Elements().size(), 1u);
  EXPECT_EQ(root->Elements()[0]->Elements().size(), 2u);
}
