// The vignette and film-grain effects.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsVignette.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"
#include "plx/PlxUtils.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Checks the vignette and the film grain on small frames of one colour, with mask pictures written
// on the spot. Vignette tests cover the mask, the margin and the pulse that follows the time of
// the chain. Grain tests compare the fast noise passes with a plain loop, which needs the random
// generator of the thread to be saved, set and put back in order. The last tests store effects and
// read them back, checking that mask paths lead into the current program folder.
QString VignettePicture(const QString& Name, int W, int H, QRgb Colour) {
  const QString dir = MakeTestDir(QStringLiteral("vignette"));
  QImage image(W, H, QImage::Format_RGB32);
  image.fill(Colour);
  const QString file = dir + QLatin1Char('/') + Name;
  image.save(file, "PNG");
  return file;
}

// Gives the bitmap its size and colour anew and returns it, so it can be passed straight into a
// paint that must not see earlier results.
TBitmap32& VignetteFrame(TBitmap32& B, int W, int H, TColor32 C) {
  B.SetSize(W, H);
  B.Clear(C);
  return B;
}

}  // namespace

TEST(VignetteGrainEffects, VignetteEdgeCases) {
  const TColor32 grey = Argb(255, 100, 110, 120);
  TBitmap32 frame;
  TVignetteEffect fresh;
  // Without a mask file there is nothing to darken with, so the frame must come back untouched.
  fresh.OnPaint32(VignetteFrame(frame, 16, 9, grey));
  EXPECT_EQ(frame.Pixel(0, 0), grey);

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
    // The mask scales the frame: black takes the colour to 0 while alpha stays 255, and white
    // leaves the colour as it was. The 8x8 mask also has to be stretched to cover the 16x9 frame.
    EXPECT_EQ(frame.Pixel(8, 4), c.Want) << c.Name;
  }
  // Scales of 80 and 120 lie equally far from 100 and give the same margin, while 100 gives none.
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
  struct Case {
    int Smooth;
    std::vector<int> Want;
  } cases[] = {{3, {0, 1, 2, 4, 5, 6, 8, 9, 9, 8, 6, 5, 4, 3, 2, 0, 0}}, {9, {0, 5, 9, 4, 0, 5, 9, 4}}};
  // The index swings between 0 and 9, and the smoothing number sets the pace. With 3 it climbs
  // over seven frames and rests on 9 for two; with 9 it repeats 0, 5, 9, 4 every four frames.
  for (const Case& c : cases) {
    v.SetSmoothScale(c.Smooth);
    for (size_t f = 0; f < c.Want.size(); ++f) {
      chain.SetCurrentPTS(static_cast<int64_t>(f) * 40000);
      EXPECT_EQ(v.DinIndex(), c.Want[f]) << c.Smooth << " frame " << f;
    }
  }
  // Before the start of the clip and with hostile smoothing nothing leaves the table.
  v.SetSmoothScale(11);
  EXPECT_EQ(v.SmoothScale(), 10);
  // At 40000 a frame this time is frame -250. A remainder of a negative number is negative in C++,
  // so the index must be brought back into 0 to 9 before the table is read.
  chain.SetCurrentPTS(-10'000'000);
  const int32_t i = v.DinIndex();
  EXPECT_GE(i, 0);
  EXPECT_LE(i, 9);
}

TEST(VignetteGrainEffects, GrainEdgeCases) {
  const TColor32 grey = Argb(200, 30, 140, 220);
  TBitmap32 frame;
  TPhotoNoise_Effect flat;
  flat.NoiseVal = 0;
  flat.OnPaint32(VignetteFrame(frame, 16, 9, grey));
  // With no noise the grain is a flat 4E grey, soft-lit with the frame and blended in at weight
  // 77. The frame starts with alpha 200, and the paint makes it opaque, hence the final OR.
  const TColor32 want = BlendColor32ByMask((SoftLightPixel(0xFF4E4E4Eu, grey) & 0xFFFFFFu) | 0xFF000000u, grey, 77);
  EXPECT_EQ(frame.Pixel(3, 3), want | 0xFF000000u);

  TPhotoNoise_Effect missing;
  missing.PHNType = phnMask;
  missing.SetMaskFile(QStringLiteral("/nonexistent/grain.png"));
  missing.OnPaint32(VignetteFrame(frame, 16, 9, grey));
  // A missing picture leaves the colours alone, but the alpha still goes from 200 to 255.
  EXPECT_EQ(frame.Pixel(3, 3), grey | 0xFF000000u);

  TPhotoNoise_Effect turned;
  turned.PHNType = phnMask;
  turned.SetMaskFile(VignettePicture(QStringLiteral("g.png"), 18, 32, qRgb(128, 128, 128)));
  turned.OnPaint32(VignetteFrame(frame, 32, 18, grey));
  EXPECT_EQ(turned.MaskImage().Width(), 32);
  // The same effect now gets an upright frame. The fitted mask must follow the new shape, not stay
  // at the 32 pixels of the first paint.
  turned.OnPaint32(VignetteFrame(frame, 18, 32, grey));
  EXPECT_EQ(turned.MaskImage().Width(), 18);

  // The overlay rule at its branch points.
  EXPECT_EQ(OverlayPixel(Argb(9, 255, 0, 100), Argb(7, 127, 128, 255)),
            Argb(7, (255 * 127) >> 7, 255 - ((255 * 127) >> 7), 255));
}

// The grain's noise passes are drawn by several generators jumped ahead in the thread's run: the
// pixels and the thread's generator afterwards equal plain draws one pixel after another.
TEST(VignetteGrainEffects, NoisePassesEqualDrawsInTurn) {
  struct TCase {
    int W, H;
    int32_t Range;
    std::vector<bool> Shifted;
  };
  // The sizes include a single pixel and odd counts, which do not divide evenly among several
  // generators. The ranges include 1, 0, a negative one and the largest 32-bit number.
  const TCase cases[] = {{1, 1, 75, {false}},          {3, 5, 75, {false, false, false}}, {17, 9, 256, {true, false}},
                         {64, 33, 1, {false, true}},   {7, 3, 0, {false, false}},         {5, 5, -5, {true}},
                         {1921, 3, 75, {false, false, false}}, {9, 2, 2147483647, {true, false, true, false}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " range " << c.Range << " passes " << c.Shifted.size());
    TBitmap32 source(c.W, c.H);
    for (int i = 0; i < c.W * c.H; ++i) source.Bits()[i] = 0x80000000u + 0x010305u * static_cast<uint32_t>(i);
    // Start from a state no earlier test left, and put the thread's generator back afterwards.
    const TPlxRandom saved = PlxThreadRandom();
    TPlxRandom start = saved;
    // The number of skipped draws depends on the case, so the cases do not share one starting
    // point. For 1x1 with range 75 it is 1 + 5 + 3 = 9.
    for (int k = 0; k < c.W + c.Range % 7 + 3; ++k) start.Next();
    TPlxRandom reference = start;
    TBitmap32 want;
    want.Assign(source);
    for (const bool shifted : c.Shifted) {
      const int64_t half = c.Range / 2;
      for (int i = 0; i < c.W * c.H; ++i) {
        // One draw serves the three colour channels of a pixel. A range of 0 or less takes no draw
        // at all, so the generator must stand still there.
        const int64_t r = c.Range > 0 ? std::min(reference.NextInt(static_cast<uint32_t>(c.Range)), c.Range - 1) : 0;
        // For range 75 the half is 37, so plain passes shift by -37 to 37 and shifted ones by 37
        // to 111. For range -5 the half is -2, so the channels still move by 2. A negative offset
        // wraps in 32 bits, which keeps its low byte right.
        const auto o = static_cast<uint32_t>(shifted ? r + half : r - half);
        const TColor32 p = want.Bits()[i];
        // Channels wrap and are not clamped: 250 + 37 = 287 becomes 31. The alpha byte is left out
        // of the sum.
        want.Bits()[i] = (p & 0xFF000000u) | (((p >> 16) + o) & 0xFF) << 16 | (((p >> 8) + o) & 0xFF) << 8 | ((p + o) & 0xFF);
      }
    }
    TBitmap32 got;
    got.Assign(source);
    PlxThreadRandom() = start;
    // The vector of bool is packed and cannot be passed as an array, so the flags are copied out.
    // Four places suffice for the longest case; a longer one needs a larger array.
    bool flags[4];
    for (size_t p = 0; p < c.Shifted.size(); ++p) flags[p] = c.Shifted[p];
    TPhotoNoise_Effect::AddUniformNoisePasses(got, c.Range, flags, static_cast<int>(c.Shifted.size()));
    const TPlxRandom after = PlxThreadRandom();
    // The state after the passes is read first and the thread's own generator restored before the
    // checks, so later tests are not affected by this one.
    PlxThreadRandom() = saved;
    EXPECT_EQ(std::memcmp(got.Bits(), want.Bits(), sizeof(TColor32) * static_cast<size_t>(c.W * c.H)), 0);
    // Equal state means the same number of draws was used up, so random code running later on this
    // thread continues as it would after the plain loop.
    EXPECT_TRUE(after.X == reference.X && after.Y == reference.Y && after.Z == reference.Z && after.C == reference.C);
  }
}

TEST(VignetteGrainEffects, StoredForms) {
  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("Effects"));
  TElementDocXML* e = xml.AddElementXML(QStringLiteral("TVignetteEffect"), root);
  xml.WriteString(e, QStringLiteral("F"), QStringLiteral("C:\\Any\\Resources\\Vignette\\2.jpg"));
  xml.WriteInteger(e, QStringLiteral("MasterAlpha"), 900);
  TVignetteEffect v;
  v.LoadFromXML(xml, root);
  EXPECT_EQ(v.MaskFile(), GetProgramDir() + QStringLiteral("Resources/Vignette/2.jpg"));
  EXPECT_EQ(v.MasterAlpha(), 255);
  // The element holds just a path and a strength, so these values show the defaults that remain
  // when a tag is absent.
  EXPECT_EQ(v.Opacity(), 255);
  EXPECT_EQ(v.Scale(), 100);
  EXPECT_EQ(v.SmoothScale(), 3);
}

// A grain picture stored by a chain written under another program folder (or an older installation)
// is read from this program folder; a stored path without the texture folder stays as it is, and a
// missing picture paints nothing, as before.
TEST(VignetteGrainEffects, StoredGrainPictureIsReadFromThisProgramFolder) {
  const QString shipped = GetProgramDir() + QStringLiteral("Data/EffTextures/PhotoNoise/1.jpg");
  ASSERT_TRUE(QFileInfo::exists(shipped));
  const QString own = VignettePicture(QStringLiteral("own-grain.png"), 32, 18, qRgb(20, 20, 20));
  const struct {
    QString Stored, Read;
    bool Paints;
  } cases[] = {
      {QStringLiteral("/opt/elsewhere/Data/EffTextures/PhotoNoise/1.jpg"), shipped, true},
      {QStringLiteral("C:\\Program Files\\TessaroMEDIA\\Data\\EffTextures\\PhotoNoise\\1.jpg"), shipped, true},
      {QStringLiteral("Data/EffTextures/PhotoNoise/1.jpg"), shipped, true},
      {own, own, true},
      {QStringLiteral("/nonexistent/grain.png"), QStringLiteral("/nonexistent/grain.png"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored.toStdString());
    TVideoEffectsManager writer;
    auto grain = std::make_unique<TPhotoNoise_Effect>();
    grain->Enabled = true;
    // The mask type makes the grain read its picture; drawn noise would change the frame whatever
    // the path.
    grain->PHNType = phnMask;
    grain->SetMaskFile(c.Stored);
    writer.AddImageEffect(std::move(grain));
    TVideoEffectsManager reader;
    reader.LoadFromString(writer.SaveToString(), true, false);
    ASSERT_EQ(reader.ImageEffectsCount(), 1);
    // The checked cast proves that the reader rebuilt the grain class from the text before its
    // path is looked at.
    const auto* read = dynamic_cast<const TPhotoNoise_Effect*>(reader.GetImageEffect(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->MaskFile(), c.Read);
    TBitmap32 frame;
    // The frame starts opaque because the grain sets alpha to 255 even when its picture is
    // missing. A lower alpha would count as a change in the comparison and spoil the last case.
    VignetteFrame(frame, 32, 18, Argb(255, 90, 140, 200));
    const std::vector<TColor32> before = Pixels(frame);
    reader.OnOutputPaint(frame, false);
    EXPECT_EQ(Pixels(frame) != before, c.Paints);
  }
}
