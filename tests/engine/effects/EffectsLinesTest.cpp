// The horizontal and vertical line effects.
#include <gtest/gtest.h>

#include <QImage>

#include "engine/effects/EffectsLines.h"
#include "engine/effects/EffectsManager.h"
#include "foundation/ContainerFile.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace {

// A W x H texture whose row y has red = y mod 256, green = y div 256; every third row transparent.
QString LinesTexture(const QString& Name, int W, int H) {
  const QString dir = MakeTestDir(QStringLiteral("lines"));
  QImage image(W, H, QImage::Format_ARGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) image.setPixel(x, y, y % 3 == 2 ? qRgba(0, 0, 0, 0) : qRgba(y % 256, y / 256, 7, 255));
  const QString file = dir + QLatin1Char('/') + Name;
  image.save(file, "PNG");
  return file;
}

TBitmap32& LinesFrame(TBitmap32& B, int W, int H) {
  B.SetSize(W, H);
  B.Clear(Argb(255, 50, 60, 70));
  return B;
}

}  // namespace

TEST(LineEffects, HorizontalEdgeCases) {
  const QString texture = LinesTexture(QStringLiteral("h.png"), 1920, 40);
  TBitmap32 frame;
  // Free-running upwards: starts at 1080, rises 5 pixels a frame, continues 1080 lower once above -40.
  THorizLineEffect h;
  h.SetLineFile(texture);
  ASSERT_EQ(h.OrigLine().Height(), 40);
  h.Init(TPoint(1920, 1080));
  EXPECT_EQ(h.LineY(0), 1080);
  for (int k = 0; k < 224; ++k) h.OnPaint32(LinesFrame(frame, 1920, 1080));
  EXPECT_EQ(h.LineY(0), 1080 - 5 * 224);
  h.OnPaint32(LinesFrame(frame, 1920, 1080));
  EXPECT_EQ(h.LineY(0), -45 + 1080);

  // Four lines start 270 pixels apart.
  THorizLineEffect four;
  four.SetLineFile(texture);
  four.SetCountLines(4);
  four.Init(TPoint(1920, 1080));
  EXPECT_EQ(four.LineY(1), 270);
  EXPECT_EQ(four.LineY(2), 540);
  EXPECT_EQ(four.LineY(3), 810);
  four.SetCountLines(1000);
  EXPECT_EQ(four.CountLines(), 64);

  // Timed upwards with a delay equal to the crossing time: out for 216 frames, then back in.
  TVideoEffectsManager chain;
  chain.SetFrameDuration(40000);
  THorizLineEffect timed;
  timed.SetVideoEffectsManager(&chain);
  timed.SetLineFile(texture);
  timed.SpeedShift = -5;
  timed.RepeatDelayFrames = 216;
  const struct {
    int64_t Frame;
    double Y;
  } cases[] = {{0, 1080}, {216, 0}, {300, -420}, {431, -1075}, {432, 1080}, {-10 * 25, 1080 - 5 * 182}};
  for (const auto& c : cases) {
    chain.SetCurrentPTS(c.Frame * 40000);
    timed.OnPaint32(LinesFrame(frame, 1920, 1080));
    EXPECT_EQ(timed.LineY(0), c.Y) << c.Frame;
  }
  // No speed: the lines stay where they were spread.
  timed.SpeedShift = 0;
  timed.OnPaint32(LinesFrame(frame, 1280, 720));
  // The same time twice gives the same frame.
  timed.SpeedShift = 7;
  TBitmap32 again;
  chain.SetCurrentPTS(123 * 40000);
  timed.OnPaint32(LinesFrame(frame, 1280, 720));
  timed.OnPaint32(LinesFrame(again, 1280, 720));
  EXPECT_EQ(Pixels(frame), Pixels(again));
}

TEST(LineEffects, VerticalWindow) {
  const QString texture = LinesTexture(QStringLiteral("v.png"), 64, 400);
  TVideoEffectsManager chain;
  chain.SetFrameDuration(40000);
  TBitmap32 frame;
  const auto windowRow = [](const TVertLineEffect& V, int K) { return V.Window().Pixel(3, K); };
  const auto textureRow = [](int Y) -> TColor32 {
    return Y % 3 == 2 ? 0u : Argb(255, Y % 256, Y / 256, 7);
  };
  struct Case {
    int64_t Frame;
    int Delta;
    int First;
  } cases[] = {{10, 22, 60}, {64, 22, 384}, {-10 * 25, 22, 100}, {0, 500, 0}, {62, 22, 372}, {63, 21, 378}};
  for (const Case& c : cases) {
    TVertLineEffect v;
    v.SetVideoEffectsManager(&chain);
    v.SetLineFile(texture);
    v.DeltaHeight = c.Delta;
    chain.SetCurrentPTS(c.Frame * 40000);
    v.OnPaint32(LinesFrame(frame, 64, 36));
    const int rows = std::min(c.Delta, 400);
    ASSERT_EQ(v.Window().Height(), rows) << c.Frame;
    for (int k = 0; k < rows; ++k) ASSERT_EQ(windowRow(v, k), textureRow((c.First + k) % 400)) << c.Frame << " row " << k;
  }
  // The second frame equals a fresh effect's: no old line ghosts in the reused window.
  TVertLineEffect used, fresh;
  for (TVertLineEffect* v : {&used, &fresh}) {
    v->SetVideoEffectsManager(&chain);
    v->SetLineFile(texture);
  }
  chain.SetCurrentPTS(1 * 40000);
  used.OnPaint32(LinesFrame(frame, 64, 36));
  chain.SetCurrentPTS(2 * 40000);
  TBitmap32 a, b;
  used.OnPaint32(LinesFrame(a, 64, 36));
  fresh.OnPaint32(LinesFrame(b, 64, 36));
  EXPECT_EQ(Pixels(a), Pixels(b));
}

TEST(LineEffects, StoredForms) {
  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("Effects"));
  TElementDocXML* e = xml.AddElementXML(QStringLiteral("THorizLineEffect"), root);
  xml.WriteString(e, QStringLiteral("DeltaY"), QStringLiteral("1,5"));
  xml.WriteInteger(e, QStringLiteral("CountLines"), 0);
  xml.WriteString(e, QStringLiteral("PrcLineHeight"), QStringLiteral("0"));
  THorizLineEffect h;
  h.LoadFromXML(xml, root);
  EXPECT_EQ(h.DeltaY(), 1.0);
  EXPECT_EQ(h.CountLines(), 1);
  EXPECT_EQ(h.PrcLineHeight(), 1.0);
}
