// The texture mask and light effects.
#include <gtest/gtest.h>

#include <QImage>

#include "engine/effects/EffectsMask.h"
#include "foundation/ContainerFile.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace {

QString MaskTexture(const QString& Name, int W, int H, QRgb Colour) {
  const QString dir = MakeTestDir(QStringLiteral("masktex"));
  QImage image(W, H, QImage::Format_ARGB32);
  image.fill(Colour);
  const QString file = dir + QLatin1Char('/') + Name;
  image.save(file, "PNG");
  return file;
}

TBitmap32& MaskFrame(TBitmap32& B, int W, int H, TColor32 C) {
  B.SetSize(W, H);
  B.Clear(C);
  return B;
}

}  // namespace

TEST(MaskLightEffects, EdgeCases) {
  const TColor32 grey = Argb(255, 90, 120, 150);
  const QString white = MaskTexture(QStringLiteral("white.png"), 8, 8, qRgb(255, 255, 255));
  const QString black = MaskTexture(QStringLiteral("black.png"), 8, 8, qRgb(0, 0, 0));
  TBitmap32 frame;
  struct Case {
    const char* Name;
    QString Texture;
    int Rule, Alpha;
    // Worked from grey 90, 120, 150: rule 7 at alpha 128 goes about half way to white, so red is
    // 90 + 165 * 128 / 255 = 172.8, stored as 173.
    TColor32 Want;
  } cases[] = {
      {"screen with white", white, 2, 255, Argb(255, 255, 255, 255)},
      {"add with black", black, 0, 255, grey},
      {"rule 7 at 255", black, 7, 255, Argb(255, 255, 255, 255)},
      {"rule 7 at 128", black, 7, 128, Argb(255, 173, 188, 203)},
      {"soft light with black", black, 1, 255, Argb(255, 31, 56, 88)},
      {"missing texture", white + QStringLiteral(".gone"), 2, 255, grey},
  };
  for (const Case& c : cases) {
    TNewCoolMaskEffect mask;
    mask.SetEffImage(c.Texture);
    mask.SetInsideMaskEffectIndex(c.Rule);
    mask.SetMasterAlpha(c.Alpha);
    mask.OnPaint32(MaskFrame(frame, 16, 9, grey));
    EXPECT_EQ(frame.Pixel(7, 4), c.Want) << c.Name;
  }
  // Soft light of black over each channel: 2b*0/255 + Trunc((b/255)^2 * 255).
  EXPECT_EQ(SoftLightChannel(0, 90), 31);

  // Not filling, left and bottom: a square texture sits at the bottom-left, full height.
  TNewCoolMaskEffect fit;
  fit.SetEffImage(white);
  fit.SetInsideMaskEffectIndex(2);
  fit.SetFillImage(false);
  fit.SetFitImageTypeH(0);
  fit.SetFitImageTypeV(1);
  // At full height the square covers 18 of the 32 columns, so x = 2 lies on it and x = 25 beyond
  // it.
  fit.OnPaint32(MaskFrame(frame, 32, 18, grey));
  EXPECT_EQ(frame.Pixel(2, 17), Argb(255, 255, 255, 255));
  EXPECT_EQ(frame.Pixel(25, 5), grey);

  // Light: the zoom rectangle and the protected square.
  TNewCoolLightEffect light;
  light.SetMaskZoom(200);
  // 200 percent is 2000 x 1000 around the same centre, so 500 hangs over at left and right and 250
  // at top and bottom.
  EXPECT_EQ(light.ZoomRect(1000, 500), TRect(-500, -250, 1500, 750));
  light.SetMaskZoom(0);
  EXPECT_EQ(light.MaskZoom(), 1);
  light.SetSecureSize(50);
  // The square's side is half the height, 450, not half the width; centred on (800, 450) it
  // reaches 225 each way.
  EXPECT_EQ(light.SecureRect(1600, 900), TRect(575, 225, 1025, 675));

  // A white light over black turns it white; a missing one leaves the frame.
  TNewCoolLightEffect lit;
  lit.SetEffImage(white);
  lit.SetMaskSaturation(0);
  lit.OnPaint32(MaskFrame(frame, 16, 9, Argb(255, 0, 0, 0)));
  EXPECT_EQ(frame.Pixel(8, 4), Argb(255, 255, 255, 255));
  lit.SetEffImage(QString());
  // The same effect is used again, so this also checks that the white texture loaded before is let
  // go.
  lit.OnPaint32(MaskFrame(frame, 16, 9, grey));
  EXPECT_EQ(frame.Pixel(8, 4), grey);
}

TEST(MaskLightEffects, StoredForms) {
  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("Effects"));
  TNewCoolMaskEffect mask;
  mask.SetFitImageTypeV(0);
  mask.SetEffImage(QStringLiteral("C:\\x\\Data\\Textures\\NewMask\\All\\a.jpg"));
  mask.SaveToXML(xml, root);
  TNewCoolMaskEffect read;
  read.LoadFromXML(xml, root);
  EXPECT_EQ(read.FitImageTypeV(), 0);
  // The part before Data is not kept: the drive goes, backslashes become slashes and Textures
  // turns into EffTextures, while the rest of the path stays.
  EXPECT_TRUE(read.EffImage().endsWith(QStringLiteral("/Data/EffTextures/NewMask/All/a.jpg")));
  EXPECT_FALSE(read.EffImage().contains(QStringLiteral("C:")));
}
