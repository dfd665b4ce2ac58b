// The shake and villus effects.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsShake.h"
#include "foundation/ContainerFile.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace {

// A folder of Count transparent PNG textures, each with one opaque block of its own colour.
QString ShakeVillusFolder(int Count) {
  const QString dir = MakeTestDir(QStringLiteral("villus%1").arg(Count));
  for (int i = 0; i < Count; ++i) {
    QImage image(32, 18, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The block sits in the top left corner and its red tells the textures apart: 5, 15, 25 and so
    // on. The rest stays transparent.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) image.setPixel(x, y, qRgba(10 * i + 5, 0, 0, 255));
    image.save(dir + QStringLiteral("/t%1.png").arg(i), "PNG");
  }
  // Two decoys: a directory whose name ends in .png and a text file. Neither may be counted as a
  // texture, which the count of 5 checks later.
  QDir(dir).mkdir(QStringLiteral("sub.png"));
  WriteTestFile(dir + QStringLiteral("/notes.txt"), "x");
  // The closing slash belongs to the path, since callers append names to it directly.
  return dir + QLatin1Char('/');
}

// The last argument is fixed, so each refill gives the same picture and two paints can be compared
// pixel by pixel.
void ShakeRandomFrame(TBitmap32& B, int W, int H) { FillRandom(B, W, H, 5); }

}  // namespace

TEST(ShakeVillusEffects, ShakeEdgeCases) {
  TShakeEffect shake;
  shake.SetShakeValX(4);
  shake.SetShakeValY(0);
  // The shaken side grows by twice its amplitude, 1920 + 8 = 1928, and the other follows in
  // proportion: 1080 * 1928 / 1920 = 1084.5, cut to 1084. Below, 1088 high gives 1934 wide in the
  // same way.
  EXPECT_EQ(shake.EnlargedSize(1920, 1080), TPoint(1928, 1084));
  shake.SetShakeValX(0);
  shake.SetShakeValY(4);
  EXPECT_EQ(shake.EnlargedSize(1920, 1080), TPoint(1934, 1088));

  // Both amplitudes 0: untouched.
  TBitmap32 frame, before;
  shake.SetShakeValY(0);
  ShakeRandomFrame(frame, 32, 18);
  before.Assign(frame);
  shake.OnPaint32(frame);
  EXPECT_EQ(Pixels(frame), Pixels(before));

  // Timed with SpeedShake 2: frames 2k and 2k + 1 share one offset; offsets stay in -4 .. 3; the
  // same time twice gives the same frame, times before the start stay inside the table.
  TVideoEffectsManager chain;
  chain.SetFrameDuration(40000);
  shake.SetVideoEffectsManager(&chain);
  shake.SetShakeValX(4);
  shake.SetSpeedShake(2);
  // Each f is even, so f and f + 1 form a pair. The negative ones matter: division towards zero
  // would put -4 and -3 into different pairs (-2 and -1), yet they must share an offset.
  for (int64_t f : {0, 2, 6, 998, -10 * 25, -4}) {
    chain.SetCurrentPTS(f * 40000);
    ShakeRandomFrame(frame, 32, 18);
    shake.OnPaint32(frame);
    const TPoint first = shake.Offset();
    std::vector<TColor32> a = Pixels(frame);
    chain.SetCurrentPTS((f + 1) * 40000);
    // The first paint has already moved the picture, so the frame is refilled before the second.
    ShakeRandomFrame(frame, 32, 18);
    shake.OnPaint32(frame);
    EXPECT_EQ(shake.Offset(), first) << f;
    EXPECT_EQ(Pixels(frame), a) << f;
    EXPECT_GE(first.X, -4);
    EXPECT_LE(first.X, 3);
    // With a vertical amplitude of 0 the picture may move sideways only.
    EXPECT_EQ(first.Y, 0);
  }
}

TEST(ShakeVillusEffects, VillusTimedAndLocked) {
  const QString folder = ShakeVillusFolder(5);
  TVillusEffect villus;
  villus.SetPathFiles(folder);
  villus.SetSpeedVillus(2);
  TVideoEffectsManager chain;
  chain.SetFrameDuration(33333);
  villus.SetVideoEffectsManager(&chain);
  TBitmap32 frame;
  std::vector<int> drawn;
  for (int f = 0; f < 12; ++f) {
    // The extra microsecond puts the time just past the frame's start: for f = 2 it is 66667, and
    // 66667 / 33333 gives 2.
    chain.SetCurrentPTS(static_cast<int64_t>(f) * 1000000 / 30 + 1);
    frame.SetSize(32, 18);
    frame.Clear(0xFF000000u);
    villus.OnPaint32(frame);
    drawn.push_back(villus.DrawnIndex());
  }
  EXPECT_EQ(villus.TextureCount(), 5);
  // At speed 2 a texture is drawn on even frames, number f / 2 modulo 5, so frame 10 is back at
  // texture 0. Odd frames draw nothing and report -1.
  EXPECT_EQ(drawn, (std::vector<int>{0, -1, 1, -1, 2, -1, 3, -1, 4, -1, 0, -1}));

  // Before the start of the clip nothing leaves the tables.
  chain.SetCurrentPTS(-10'000'000);
  villus.OnPaint32(frame);

  // Free-running with LockFrame: the same texture at the same place once more.
  TVillusEffect free;
  // No chain is set here, so there is no time to derive the texture from.
  free.SetPathFiles(folder);
  free.OnPaint32(frame);
  const int index = free.DrawnIndex();
  const TPoint at = free.DrawnAt();
  free.LockFrame = true;
  free.OnPaint32(frame);
  EXPECT_EQ(free.DrawnIndex(), index);
  EXPECT_EQ(free.DrawnAt(), at);
  // The lock holds for one paint, which clears it; it has to be set again for each repeat.
  EXPECT_FALSE(free.LockFrame);

  // A missing folder draws nothing.
  TVillusEffect none;
  none.SetPathFiles(folder + QStringLiteral("gone/"));
  frame.Clear(0xFF000000u);
  none.OnPaint32(frame);
  EXPECT_EQ(none.DrawnIndex(), -1);
  EXPECT_EQ(frame.Pixel(0, 0), 0xFF000000u);
}

TEST(ShakeVillusEffects, StoredLimits) {
  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("Effects"));
  TElementDocXML* e = xml.AddElementXML(QStringLiteral("TShakeEffect"), root);
  // Stored values out of range are replaced on loading: 1000 comes back as 4, -7 as 0 and a speed
  // of 0 as 1.
  xml.WriteInteger(e, QStringLiteral("ShakeValX"), 1000);
  xml.WriteInteger(e, QStringLiteral("ShakeValY"), -7);
  xml.WriteInteger(e, QStringLiteral("ShakeSpeed"), 0);
  TShakeEffect shake;
  // Loading is given the parent element and finds the effect's own entry below it by type name.
  shake.LoadFromXML(xml, root);
  EXPECT_EQ(shake.ShakeValX(), 4);
  EXPECT_EQ(shake.ShakeValY(), 0);
  EXPECT_EQ(shake.SpeedShake(), 1);
  TElementDocXML* v = xml.AddElementXML(QStringLiteral("TVillusEffect"), root);
  xml.WriteInteger(v, QStringLiteral("SpeedVillus"), 0);
  TVillusEffect villus;
  villus.LoadFromXML(xml, root);
  EXPECT_EQ(villus.SpeedVillus(), 1);
  // No folder was stored, so the path stays empty.
  EXPECT_TRUE(villus.PathFiles().isEmpty());
}
