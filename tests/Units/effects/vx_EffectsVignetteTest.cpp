// The vignette and film-grain effects.
#include <gtest/gtest.h>

#include <QImage>

#include "Units/effects/vx_EffectsManager.h"
#include "Units/effects/vx_EffectsVignette.h"
#include "Units/foundation/vx_ProjectFile.h"
#include "platform/base/Folders.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Writes a W by H picture of one colour into the test folder and returns its path. PNG is
// lossless, so an effect that loads it gets exactly the colour given here.
QString VignettePicture(const QString& Name, int W, int H, QRgb Colour) {
  const QString dir = MakeTestDir(QStringLiteral("vignette"));
  QImage image(W, H, QImage::Format_RGB32);
  image.fill(Colour);
  const QString file = dir + QLatin1Char('/') + Name;
  image.save(file, "PNG");
  return file;
}

// Sizes and fills the frame, then hands back the same bitmap, so the call can stand inside
// OnPaint32(...) and no paint sees the pixels of the one before.
TBitmap32& VignetteFrame(TBitmap32& B, int W, int H, TColor32 C) {
  B.SetSize(W, H);
  B.Clear(C);
  return B;
}

}  // namespace

TEST(VignetteGrainEffects, VignetteEdgeCases) {
  const TColor32 grey = Argb(255, 100, 110, 120);
  TBitmap32 frame;
  // An effect that was given no mask file must leave the frame as it was.
  TVignetteEffect fresh;
  fresh.OnPaint32(VignetteFrame(frame, 16, 9, grey));
  EXPECT_EQ(frame.Pixel(0, 0), grey);

  // At full opacity and scale 100 a black mask turns the pixel opaque black, while a white one
  // keeps the frame's colour.
  struct Case {
    const char* Name;
    QRgb Mask;
    TColor32 Want;
  } cases[] = {{"black mask", qRgb(0, 0, 0), Argb(255, 0, 0, 0)}, {"white mask", qRgb(255, 255, 255), grey}};
  for (const Case& c : cases) {
    TVignetteEffect v;
    v.SetMaskFile(VignettePicture(QStringLiteral("m.png"), 8, 8, c.Mask));
    v.SetOpacity(255);
    v.SetScale(100);
    v.OnPaint32(VignetteFrame(frame, 16, 9, grey));
    EXPECT_EQ(frame.Pixel(8, 4), c.Want) << c.Name;
  }
  // The margin depends on the distance from 100, not on its direction: 80 and 120 both give 200,
  // which is 20 percent of 1000, the mean of 1280 and 720.
  EXPECT_EQ(TVignetteEffect::Margin(80, 1280, 720), 200);
  EXPECT_EQ(TVignetteEffect::Margin(120, 1280, 720), 200);
  EXPECT_EQ(TVignetteEffect::Margin(100, 1280, 720), 0);
}

TEST(VignetteGrainEffects, DynamicVignetteFollowsTime) {
  TVideoEffectsManager chain;
  chain.SetFrameDuration(40000);
  TVignetteEffect v;
  v.SetVideoEffectsManager(&chain);
  v.SetDinamicScale(true);
  // Want holds one table index per frame. Smoothing 3 climbs to 9 and comes back over 17 frames;
  // smoothing 9 repeats 0, 5, 9, 4 every four frames.
  struct Case {
    int Smooth;
    std::vector<int> Want;
  } cases[] = {{3, {0, 1, 2, 4, 5, 6, 8, 9, 9, 8, 6, 5, 4, 3, 2, 0, 0}}, {9, {0, 5, 9, 4, 0, 5, 9, 4}}};
  for (const Case& c : cases) {
    v.SetSmoothScale(c.Smooth);
    for (size_t f = 0; f < c.Want.size(); ++f) {
      // The effect takes its time from the manager. Going back to 0 for the second case must
      // restart the index at 0, although the effect object is the same.
      chain.SetCurrentPTS(static_cast<int64_t>(f) * 40000);
      EXPECT_EQ(v.DinIndex(), c.Want[f]) << c.Smooth << " frame " << f;
    }
  }
  // Before the start of the clip and with hostile smoothing nothing leaves the table.
  v.SetSmoothScale(11);
  EXPECT_EQ(v.SmoothScale(), 10);
  chain.SetCurrentPTS(-10'000'000);
  const int32_t i = v.DinIndex();
  EXPECT_GE(i, 0);
  EXPECT_LE(i, 9);
}

TEST(VignetteGrainEffects, GrainEdgeCases) {
  const TColor32 grey = Argb(200, 30, 140, 220);
  TBitmap32 frame;
  TPhotoNoise_Effect flat;
  // Without noise the result can be computed: the fixed grey is soft-lit with the frame colour,
  // then blended with it at weight 77.
  flat.NoiseVal = 0;
  flat.OnPaint32(VignetteFrame(frame, 16, 9, grey));
  const TColor32 want = BlendColor32ByMask((SoftLightPixel(0xFF4E4E4Eu, grey) & 0xFFFFFFu) | 0xFF000000u, grey, 77);
  EXPECT_EQ(frame.Pixel(3, 3), want | 0xFF000000u);

  TPhotoNoise_Effect missing;
  missing.PHNType = phnMask;
  missing.SetMaskFile(QStringLiteral("/nonexistent/grain.png"));
  missing.OnPaint32(VignetteFrame(frame, 16, 9, grey));
  // A mask that can't be loaded leaves the colour alone, but the alpha of 200 still becomes 255.
  EXPECT_EQ(frame.Pixel(3, 3), grey | 0xFF000000u);

  TPhotoNoise_Effect turned;
  turned.PHNType = phnMask;
  turned.SetMaskFile(VignettePicture(QStringLiteral("g.png"), 18, 32, qRgb(128, 128, 128)));
  turned.OnPaint32(VignetteFrame(frame, 32, 18, grey));
  // The mask is stored as 18 by 32, yet its width follows the frame: 32 for the wide frame, then
  // 18 again for the tall one painted by the same object.
  EXPECT_EQ(turned.MaskImage().Width(), 32);
  turned.OnPaint32(VignetteFrame(frame, 18, 32, grey));
  EXPECT_EQ(turned.MaskImage().Width(), 18);

  // The overlay rule at its branch points.
  EXPECT_EQ(OverlayPixel(Argb(9, 255, 0, 100), Argb(7, 127, 128, 255)),
            Argb(7, (255 * 127) >> 7, 255 - ((255 * 127) >> 7), 255));
}

TEST(VignetteGrainEffects, StoredForms) {
  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("Effects"));
  TElementDocXML* e = xml.AddElementXML(QStringLiteral("TVignetteEffect"), root);
  // An absolute path from another machine is rebased: the part from Resources on is kept, under
  // this program's folder and with forward slashes.
  xml.WriteString(e, QStringLiteral("F"), QStringLiteral("C:\\Any\\Resources\\Vignette\\2.jpg"));
  xml.WriteInteger(e, QStringLiteral("MasterAlpha"), 900);
  TVignetteEffect v;
  // The parent element is passed, not e: the effect finds its own element below it. MasterAlpha
  // 900 is limited to 255, and the values absent from the element read 255, 100 and 3.
  v.LoadFromXML(xml, root);
  EXPECT_EQ(v.MaskFile(), GetProgramDir() + QStringLiteral("Resources/Vignette/2.jpg"));
  EXPECT_EQ(v.MasterAlpha(), 255);
  EXPECT_EQ(v.Opacity(), 255);
  EXPECT_EQ(v.Scale(), 100);
  EXPECT_EQ(v.SmoothScale(), 3);
}
