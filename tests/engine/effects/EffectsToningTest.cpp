// The routines the texture effects share, and the toning effect.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "engine/effects/EffectsShared.h"
#include "engine/effects/EffectsToning.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Tests the arithmetic and file handling the texture effects share, then the toning effect built
// on such textures. Small one-colour pictures are written to a test folder and painted over a grey
// frame, so expected pixels can be worked out by hand. Two kinds of caching matter here: the
// shared loader follows a changed file through its memo, while a toning effect keeps its prepared
// picture until the frame size changes. The order of writing, painting and resizing is therefore
// part of what is tested.
QString ToningTexture(const QString& Dir, const QString& Name, QRgb Colour) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Colour);
  const QString file = Dir + QLatin1Char('/') + Name;
  image.save(file, "PNG");
  return file;
}

// Resets the frame to opaque grey 100 at the wanted size. Returning the same bitmap lets a call
// stand inside OnPaint32, so each paint starts from known pixels and not from the previous result.
TBitmap32& ToningGrey(TBitmap32& B, int W, int H) {
  B.SetSize(W, H);
  B.Clear(Argb(255, 100, 100, 100));
  return B;
}

}  // namespace

TEST(EffectsShared, RebaseEffectTexturePath) {
  const QString dir = GetProgramDir();
  const QString m = QStringLiteral("Data/EffTextures/");
  struct Case {
    QString Path, Want;
  } cases[] = {
      {QString(), QString()},
      {QStringLiteral("D:\\Old\\Data\\EffTextures\\Paper\\1.jpg"), dir + QStringLiteral("Data/EffTextures/Paper/1.jpg")},
      {QStringLiteral("C:\\Pictures\\a.jpg"), QStringLiteral("C:/Pictures/a.jpg")},
      {QStringLiteral("/home/u/Data/EffTextures/NewMask/x.jpg"), dir + QStringLiteral("Data/EffTextures/NewMask/x.jpg")},
      {QStringLiteral("X:\\\\a\\\\Data\\EffTextures\\\\Toning\\\\t.jpg"), dir + QStringLiteral("Data/EffTextures/Toning/t.jpg")},
      {QStringLiteral("/data/effTextures/lower.jpg"), QStringLiteral("/data/effTextures/lower.jpg")},
  };
  // Backslashes become slashes first, then the part after the marker is joined to the program
  // folder, and doubled separators after it collapse. A path without the marker gets its slashes
  // turned and nothing more. The marker is case-sensitive, so /data/effTextures/ does not count.
  for (const Case& c : cases) EXPECT_EQ(RebaseEffectTexturePath(c.Path, m), c.Want) << c.Path.toStdString();
}

TEST(EffectsShared, ProductRuleOverAllPairs) {
  // The product is x * y / 255 rounded to nearest, for example 128 * 200 / 255 = 100.39, giving
  // 100. Since 255 is odd, no product falls exactly halfway, so the rounding mode for ties cannot
  // affect the result.
  for (uint32_t x = 0; x < 256; ++x)
    for (uint32_t y = 0; y < 256; ++y)
      ASSERT_EQ(EffProduct(x, y), static_cast<uint32_t>(std::nearbyint(x * y / 255.0))) << x << " " << y;
}

TEST(EffectsShared, SoftLightAndMaskBlend) {
  struct Case {
    int A, B, Want;
  } corners[] = {{0, 0, 0}, {255, 255, 255}, {0, 255, 255}, {255, 0, 0}, {128, 128, 127}, {127, 255, 255}};
  // The operands are not interchangeable: 0 with 255 gives 255, but 255 with 0 gives 0.
  for (const Case& c : corners) EXPECT_EQ(SoftLightChannel(c.A, c.B), c.Want) << c.A << " " << c.B;
  // The first operand selects the row of 256 entries and the second the column. Swapping them
  // would read the wrong blend.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(static_cast<int32_t>(SoftLightTable()[a * 256 + b]), SoftLightChannel(a, b));
  const TColor32 f = Argb(255, 200, 100, 0), b = Argb(77, 0, 100, 200);
  EXPECT_EQ(BlendColor32ByMask(f, b, 0), b);
  // At full weight the first colour comes back whole, alpha 255 included, whereas a weight in
  // between keeps the alpha 77 of the second.
  EXPECT_EQ(BlendColor32ByMask(f, b, 255), f);
  // Weight 128: 100 + 0, 50 + 50, 0 + 100 (each product rounded), alpha of B.
  EXPECT_EQ(BlendColor32ByMask(f, b, 128), Argb(77, 100, 100, 100));
}

// A texture read again is the picture the file holds now: the same pixels and drawing as a fresh
// decode while the file stays, the new picture once it is written over, nothing once it is gone.
TEST(EffectsShared, TextureReadAgainFollowsItsFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = ToningTexture(dir.path(), QStringLiteral("t.png"), qRgb(10, 20, 30));
  TEffTextureMemo memo;
  TBitmap32 first, again;
  ASSERT_TRUE(LoadEffectTexture(first, file, memo));
  // The draw mode is set beforehand so that a read through the memo has to bring the mode back
  // too, not just the pixels.
  again.SetDrawMode(dmOpaque);
  ASSERT_TRUE(LoadEffectTexture(again, file, memo));
  EXPECT_EQ(again.Width(), first.Width());
  EXPECT_EQ(again.DrawMode(), first.DrawMode());
  EXPECT_EQ(again.Pixel(3, 3), first.Pixel(3, 3));
  // Written over with another colour and size (a later time of change).
  QImage other(4, 6, QImage::Format_RGB32);
  other.fill(qRgb(200, 100, 50));
  ASSERT_TRUE(other.save(file, "PNG"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // Two writes in quick succession may carry the same time of change on a coarse file system.
  // Moving the time five seconds ahead makes the change visible whatever the clock's step.
  f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
  f.close();
  TBitmap32 changed;
  ASSERT_TRUE(LoadEffectTexture(changed, file, memo));
  EXPECT_EQ(changed.Width(), 4);
  EXPECT_EQ(changed.Height(), 6);
  // The colour 200, 100, 50 is C8, 64, 32 in hexadecimal. The alpha byte is masked off because the
  // picture was stored without one.
  EXPECT_EQ(changed.Pixel(1, 1) & 0xFFFFFFu, 0xC86432u);
  ASSERT_TRUE(QFile::remove(file));
  TBitmap32 gone;
  // The memo still knows this path, yet it must not serve the old picture, and the target has to
  // stay empty.
  EXPECT_FALSE(LoadEffectTexture(gone, file, memo));
  EXPECT_TRUE(gone.Empty());
}

TEST(EffectsShared, RandomStaysBelowItsRange) {
  // An empty or negative range gives 0, so callers may pass a computed range without checking it
  // first.
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-4), 0);
  EXPECT_EQ(Random(1), 0);
  for (int i = 0; i < 2000; ++i) {
    const int32_t r = Random(5);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 5);
  }
}

TEST(ToningEffect, EdgeCases) {
  const QString dir = MakeTestDir(QStringLiteral("toning"));
  TBitmap32 frame;

  // The default gradient at 140/255 over grey.
  TToningEffect toning;
  toning.OnPaint32(ToningGrey(frame, 64, 36));
  ASSERT_EQ(toning.ToningBitmap().Width(), 64);
  for (int y = 0; y < 36; y += 7)
    for (int x = 0; x < 64; x += 9) {
      const TColor32 t = toning.ToningBitmap().Pixel(x, y), p = frame.Pixel(x, y);
      for (int s = 0; s < 24; s += 8) {
        // The default strength 140 leaves 255 - 140 = 115 for the grey. A gradient byte of 255
        // gives (140 * 255 + 115 * 100) / 255 = 185.1, and a byte of 0 gives 45.1. The tolerance
        // of 1 leaves room for rounding.
        const double want = (140.0 * ((t >> s) & 0xFF) + 115.0 * 100) / 255.0;
        EXPECT_NEAR((p >> s) & 0xFF, want, 1.0) << x << "," << y;
      }
    }

  // Solid black at 255 in mode 0 turns the frame black.
  TToningEffect solid;
  solid.SetEffType(tt_solid);
  solid.SetColorSolid(0);
  solid.SetMasterAlpha(255);
  solid.OnPaint32(ToningGrey(frame, 16, 9));
  EXPECT_EQ(frame.Pixel(5, 5), Argb(255, 0, 0, 0));

  // Limits of the setters.
  solid.SetRenderOperaton(50);
  // The setters clamp to the last valid number, so 50 ends at 42, and gradient types stay within 0
  // to 23.
  EXPECT_EQ(solid.RenderOperaton(), 42);
  solid.SetGradientType(-3);
  EXPECT_EQ(solid.GradientType(), 0);
  solid.SetGradientType(30);
  EXPECT_EQ(solid.GradientType(), 23);

  // Style 0 has no pattern: frame unchanged.
  TToningEffect custom;
  custom.SetGradientType(0);
  custom.OnPaint32(ToningGrey(frame, 16, 9));
  EXPECT_EQ(frame.Pixel(3, 3), Argb(255, 100, 100, 100));

  // A missing texture leaves the frame unchanged, before and after a size change.
  TToningEffect image;
  image.SetEffType(tt_image);
  image.SetMasterAlpha(255);
  image.SetEffImage(dir + QStringLiteral("/missing.png"));
  // The second width makes the effect prepare its picture again, so the failed load is met twice
  // and must be harmless both times.
  for (int w : {16, 32}) {
    image.OnPaint32(ToningGrey(frame, w, 9));
    EXPECT_EQ(frame.Pixel(1, 1), Argb(255, 100, 100, 100)) << w;
  }
  // A texture that is no picture does the same.
  WriteTestFile(dir + QStringLiteral("/broken.png"), QByteArray("not a picture"));
  image.SetEffImage(dir + QStringLiteral("/broken.png"));
  image.OnPaint32(ToningGrey(frame, 16, 9));
  EXPECT_EQ(frame.Pixel(1, 1), Argb(255, 100, 100, 100));

  // A texture replaced on disk shows only after a size change.
  const QString red = ToningTexture(dir, QStringLiteral("t.png"), qRgb(255, 0, 0));
  image.SetEffImage(red);
  image.OnPaint32(ToningGrey(frame, 16, 9));
  EXPECT_EQ(frame.Pixel(4, 4), Argb(255, 255, 0, 0));
  ToningTexture(dir, QStringLiteral("t.png"), qRgb(0, 0, 255));
  // Same size, so the prepared red picture is used again although the file is now blue. The width
  // of 20 below is what forces a new read.
  image.OnPaint32(ToningGrey(frame, 16, 9));
  EXPECT_EQ(frame.Pixel(4, 4), Argb(255, 255, 0, 0));
  image.OnPaint32(ToningGrey(frame, 20, 9));
  EXPECT_EQ(frame.Pixel(4, 4), Argb(255, 0, 0, 255));
}

TEST(ToningEffect, StoredForm) {
  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("Effects"));
  TToningEffect source;
  source.Enabled = true;
  source.SetEffType(tt_solid);
  source.SetColorSolid(0x123456);
  source.SetRenderOperaton(11);
  source.SetEffImage(QStringLiteral("D:\\Old\\Data\\Textures\\Paper\\1.jpg"));
  source.SaveToXML(xml, root);
  TToningEffect read;
  read.LoadFromXML(xml, root);
  EXPECT_TRUE(read.Enabled);
  EXPECT_EQ(read.EffType(), tt_solid);
  EXPECT_EQ(read.ColorSolid(), 0x123456u);
  EXPECT_EQ(read.RenderOperaton(), 11);
  EXPECT_EQ(read.MasterAlpha(), 140);
  // The strength was never set, so it reads back as the default 140. The old folder Data\Textures
  // is also recognised and becomes Data/EffTextures under the program folder.
  EXPECT_EQ(read.EffImage(), GetProgramDir() + QStringLiteral("Data/EffTextures/Paper/1.jpg"));
}
