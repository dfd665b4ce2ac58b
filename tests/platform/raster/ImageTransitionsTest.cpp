// The numbered image transitions: ends exact, the area respected, progress limited, the same bytes on
// every thread, reveals that only grow, golden pictures of a few designs, the external slots.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <thread>
#include <vector>
#include <zlib.h>

#include "platform/raster/ImageTransitions.h"
#include "platform/raster/MaskBlend.h"

namespace ImageTransitionsTests {

// The numbers of the designed built-in effects.
std::vector<int32_t> DesignedNumbers() {
  std::vector<int32_t> numbers;
  // The bound leaves out the mask effects, which exist too but draw nothing without a mask.
  for (int32_t n = 1; n < PSFirstMaskEffect; ++n)
    if (PSEffectExists(n)) numbers.push_back(n);
  return numbers;
}

// Two pictures that differ in every pixel (blue 40 against 220).
void MakeFrames(TBitmap32& Old, TBitmap32& New, int32_t W, int32_t H) {
  Old.SetSize(W, H);
  New.SetSize(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      // Red tells the column and green the row, so a shifted pixel can be told from its
      // neighbours. For the sizes used, up to 64 wide and 37 high, the values fit a byte: 63 * 4
      // and 36 * 7 are both 252.
      Old.SetPixel(x, y, Color32(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 7), 40));
      New.SetPixel(x, y, Color32(static_cast<uint8_t>(250 - x * 3), static_cast<uint8_t>(30 + y * 5), 220));
    }
}

// The CRC-32 of a 64 x 36 picture's pixel bytes.
uint32_t PictureCrc(const TBitmap32& Picture) {
  // The size is fixed, so Picture must be 64 x 36 with its rows stored without gaps.
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(Picture.Bits()), 64 * 36 * 4));
}

// A grey radial mask of W x H.
QImage RadialMask(int32_t W, int32_t H) {
  QImage m(W, H, QImage::Format_Grayscale8);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      // Measured from pixel centres and scaled to the picture, so the rings become ellipses when W
      // and H differ.
      const double dx = (x + 0.5) / W - 0.5, dy = (y + 0.5) / H - 0.5;
      // White at the centre, black from half the width or height outwards. In a 64 x 36 mask pixel
      // (32,18) is about 0.016 from the centre, which gives 0.968 * 255, rounded to 247; the
      // corners would fall below 0 and are clamped.
      m.scanLine(y)[x] = static_cast<uint8_t>(std::lround(std::clamp(1.0 - std::sqrt(dx * dx + dy * dy) * 2.0, 0.0, 1.0) * 255));
    }
  return m;
}

// Compares the upper left W x H pixels with their alpha and ignores the sizes of the pictures,
// which must both be at least that large.
bool SameArea(const TBitmap32& A, const TBitmap32& B, int32_t W, int32_t H) {
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      if (A.Pixel(x, y) != B.Pixel(x, y)) return false;
  return true;
}

// Display larger than the area, filled with a marker outside it, holding Old inside.
void Prepare(TBitmap32& Display, const TBitmap32& Old) {
  // For a 64 x 36 picture Display is 69 x 39, so an effect that takes the area's width for the
  // width of Display, or runs over an edge, hits the marker.
  Display.SetSize(Old.Width() + 5, Old.Height() + 3);
  Display.Clear(0xFF123456u);
  for (int32_t y = 0; y < Old.Height(); ++y)
    for (int32_t x = 0; x < Old.Width(); ++x) Display.SetPixel(x, y, Old.Pixel(x, y));
}

// Works only on a Display made by Prepare, whose marker colour it expects at each pixel right of
// or below the area.
bool OutsideUntouched(const TBitmap32& Display, int32_t W, int32_t H) {
  for (int32_t y = 0; y < Display.Height(); ++y)
    for (int32_t x = 0; x < Display.Width(); ++x)
      if ((x >= W || y >= H) && Display.Pixel(x, y) != 0xFF123456u) return false;
  return true;
}

TEST(ImageTransitions, EveryDesignKeepsItsEndsAreaAndLimits) {
  const std::vector<int32_t> numbers = DesignedNumbers();
  ASSERT_EQ(numbers.size(), 60u);  // the catalogue's 59 and the default style
  // The second size has an odd width and height, which catches halves and strips that only add up
  // for even sizes.
  for (const auto& [w, h] : {std::pair{64, 36}, std::pair{63, 37}}) {
    TBitmap32 old, next, display, reference;
    MakeFrames(old, next, w, h);
    for (const int32_t n : numbers) {
      SCOPED_TRACE(testing::Message() << "effect " << n << " " << w << "x" << h);
      // 100 for most uses, but 200 for effect 179, so the end is asked for and not assumed.
      const int32_t end = PSEffectMaxProgress(n);
      const TPSEffectProc proc = PSEffects[n].Proc;
      for (const int32_t p : {0, -5}) {
        Prepare(display, old);
        proc(display, next, w, h, 0, 0, p, nullptr);
        EXPECT_TRUE(SameArea(display, old, w, h)) << "progress " << p;
        EXPECT_TRUE(OutsideUntouched(display, w, h));
      }
      // 300 lies beyond both 100 and 200, so it tests the upper limit for either kind of effect.
      for (const int32_t p : {end, 300}) {
        Prepare(display, old);
        proc(display, next, w, h, 0, 0, p, nullptr);
        EXPECT_TRUE(SameArea(display, next, w, h)) << "progress " << p;
        EXPECT_TRUE(OutsideUntouched(display, w, h));
      }
      // With an end of 100 these are 1, 33, 50 and 99. What a half-done picture looks like depends
      // on the design, so only the surroundings are checked.
      for (const int32_t p : {1, end / 3, end / 2, end - 1}) {
        Prepare(display, old);
        // An Image wider than the area: the area is what counts.
        proc(display, next, w, h, 0, 0, p, nullptr);
        EXPECT_TRUE(OutsideUntouched(display, w, h)) << "progress " << p;
      }
    }
  }
}

TEST(ImageTransitions, RevealsOnlyGrow) {
  const int32_t reveals[] = {17, 16, 11, 28, 12, 53, 54, 84, 80, 58, 110, 167, 144, 116, 114, 115, 137, 138,
                             143, 153, 77, 65, 66, 76, 169, 128, 124, 125, 126, 127};
  TBitmap32 old, next, display;
  MakeFrames(old, next, 64, 36);
  for (const int32_t n : reveals) {
    // One flag per pixel, set once the pixel has shown the new picture.
    std::vector<bool> shown(64 * 36, false);
    for (int32_t p = 0; p <= 100; ++p) {
      // Display goes back to the old picture before each progress. Without this, pixels drawn at
      // an earlier progress would remain and a shrinking reveal would go unnoticed.
      display.AssignPixels(old);
      PSEffects[n].Proc(display, next, 64, 36, 0, 0, p, nullptr);
      for (int32_t y = 0; y < 36; ++y)
        for (int32_t x = 0; x < 64; ++x) {
          // Equality proves the new picture, because the two frames differ in each pixel.
          const bool isNew = display.Pixel(x, y) == next.Pixel(x, y);
          ASSERT_TRUE(isNew || !shown[y * 64 + x]) << "effect " << n << " progress " << p << " at " << x << "," << y;
          shown[y * 64 + x] = isNew;
        }
    }
  }
}

TEST(ImageTransitions, TwoThreadsDrawTheSameBytes) {
  TBitmap32 old, next;
  MakeFrames(old, next, 64, 36);
  const QImage mask = RadialMask(64, 36);
  std::vector<int32_t> numbers = DesignedNumbers();
  // 200 is a mask effect, added so that the mask blend runs on the threads as well.
  numbers.push_back(200);
  // Each call draws into its own display and its own list; the threads share only the two frames,
  // the mask and the numbers, which they read.
  auto drawAll = [&](std::vector<uint32_t>& Crcs) {
    TBitmap32 display;
    for (const int32_t n : numbers)
      for (const int32_t p : {13, 50, 87}) {
        display.AssignPixels(old);
        PSEffects[n].Proc(display, next, 64, 36, 0, 0, p, &mask);
        Crcs.push_back(PictureCrc(display));
      }
  };
  std::vector<uint32_t> a, b, c;
  std::thread t1([&] { drawAll(a); });
  std::thread t2([&] { drawAll(b); });
  t1.join();
  t2.join();
  // A third run on the main thread, after both have ended, shows that the concurrent runs match an
  // undisturbed one.
  drawAll(c);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
}

TEST(ImageTransitions, NamesNumbersAndTheDefaultStyle) {
  EXPECT_EQ(PSEffects[119].Name, QStringLiteral("Fade"));
  // Names are compared letter by letter, so these spellings are part of what callers get.
  EXPECT_EQ(PSEffects[135].Name, QStringLiteral("Push and sqeeze down"));
  EXPECT_EQ(PSEffects[76].Name, QStringLiteral("Unven shred from bottom"));
  EXPECT_EQ(PSEffects[181].Name, QStringLiteral("Mask external effect 000"));
  // The names count from 000 at number 181, so number 240 carries 240 - 181 = 59.
  EXPECT_EQ(PSEffects[240].Name, QStringLiteral("Mask external effect 059"));
  EXPECT_TRUE(PSEffects[1].Name.isEmpty());
  EXPECT_TRUE(PSEffects[0].Name.isEmpty());
  EXPECT_TRUE(PSEffects[241].Name.isEmpty());
  EXPECT_FALSE(PSEffectExists(1));
  EXPECT_FALSE(PSEffectExists(0));
  EXPECT_FALSE(PSEffectExists(241));
  EXPECT_TRUE(PSEffectExists(51));
  EXPECT_TRUE(PSEffectExists(240));
  EXPECT_EQ(PSEffectMaxProgress(179), 200);
  EXPECT_EQ(PSEffectMaxProgress(17), 100);
  // Numbers without a design draw as style 51.
  TBitmap32 old, next, a, b;
  MakeFrames(old, next, 64, 36);
  // 1 is a gap in the catalogue, while 0, 300 and -7 lie outside it: PSEffects must accept such an
  // index and still give a usable Proc.
  for (const int32_t n : {1, 0, 300, -7}) {
    a.AssignPixels(old);
    b.AssignPixels(old);
    PSEffects[n].Proc(a, next, 64, 36, 0, 0, 40, nullptr);
    PSEffects[51].Proc(b, next, 64, 36, 0, 0, 40, nullptr);
    EXPECT_TRUE(SameArea(a, b, 64, 36)) << n;
  }
}

TEST(ImageTransitions, EmptyAreasAndSmallerImages) {
  TBitmap32 old, next, display;
  MakeFrames(old, next, 64, 36);
  // A width of zero and a negative height both count as nothing to draw, even at progress 50.
  for (const auto& [w, h] : {std::pair{0, 36}, std::pair{64, -1}}) {
    display.AssignPixels(old);
    PSEffects[129].Proc(display, next, w, h, 0, 0, 50, nullptr);
    EXPECT_TRUE(SameArea(display, old, 64, 36));
  }
  // An image smaller than the area: the area is cut to it.
  TBitmap32 small(20, 10);
  small.Clear(0xFFFFFFFFu);
  display.AssignPixels(old);
  PSEffects[17].Proc(display, small, 64, 36, 0, 0, 100, nullptr);
  // (19,9) is the last pixel of the 20 x 10 image; the next two checks look just right of it and
  // just below it, where the old picture must remain.
  EXPECT_EQ(display.Pixel(19, 9), 0xFFFFFFFFu);
  EXPECT_EQ(display.Pixel(20, 9), old.Pixel(20, 9));
  EXPECT_EQ(display.Pixel(5, 10), old.Pixel(5, 10));
}

// A slot is set as a plain function that cannot capture anything, so what it was called with is
// kept here for the test to read.
std::vector<TColor32> ExternalSeen;
void RecordingSlot(int32_t Slot, TBitmap32& Display, const TBitmap32&, int32_t W, int32_t H, int32_t, int32_t,
                   int32_t Progress, const QImage* Mask) {
  ExternalSeen = {static_cast<TColor32>(Slot), static_cast<TColor32>(W), static_cast<TColor32>(H),
                  static_cast<TColor32>(Progress), Mask != nullptr ? 1u : 0u};
  // A mark in the picture shows that the slot drew on the caller's Display.
  Display.SetPixel(0, 0, 0xFFABCDEFu);
}

TEST(ImageTransitions, MaskEffectsCallTheirSlotOrTheMaskBlend) {
  TBitmap32 old, next, display;
  MakeFrames(old, next, 64, 36);
  const QImage mask = RadialMask(64, 36);
  // Slots count from 1: number 183 calls slot 183 - 180 = 3, although the names begin at 000.
  SetPSExternalEffect(3, &RecordingSlot);
  EXPECT_EQ(PSExternalEffect(3), &RecordingSlot);
  display.AssignPixels(old);
  PSEffects[183].Proc(display, next, 64, 36, 0, 0, 42, &mask);
  EXPECT_EQ(ExternalSeen, (std::vector<TColor32>{3, 64, 36, 42, 1}));
  EXPECT_EQ(display.Pixel(0, 0), 0xFFABCDEFu);
  // Null brings the built-in mask blend back. The slot outlives this test, so leaving the recorder
  // in it would change later draws of effect 183.
  SetPSExternalEffect(3, nullptr);
  // The default: the mask blend; no mask leaves Display.
  display.AssignPixels(old);
  PSEffects[183].Proc(display, next, 64, 36, 0, 0, 42, nullptr);
  EXPECT_TRUE(SameArea(display, old, 64, 36));
  TBitmap32 expected;
  expected.AssignPixels(old);
  // The expected picture comes straight from the mask blend, so the effect must pass on its area,
  // progress and mask unchanged.
  MaskBlend::MaskTransition(expected, next, 64, 36, 42, &mask);
  display.AssignPixels(old);
  PSEffects[183].Proc(display, next, 64, 36, 0, 0, 42, &mask);
  EXPECT_TRUE(SameArea(display, expected, 64, 36));
}

TEST(ImageTransitions, DrawTransitionCopiesTheEnds) {
  TBitmap32 old, next, dst;
  MakeFrames(old, next, 64, 36);
  // The target has no size yet; a progress below 0 must still fill it with the whole old picture.
  DrawTransition(119, old, next, -3, dst, nullptr);
  EXPECT_TRUE(SameArea(dst, old, 64, 36));
  DrawTransition(119, old, next, 100, dst, nullptr);
  EXPECT_TRUE(SameArea(dst, next, 64, 36));
  DrawTransition(179, old, next, 100, dst, nullptr);  // half-way of the dual fade: black
  EXPECT_EQ(dst.Pixel(10, 10), 0xFF000000u);
  // This effect's end is reached at 200, not at 100.
  DrawTransition(180, old, next, 200, dst, nullptr);
  EXPECT_TRUE(SameArea(dst, next, 64, 36));
}

// Golden pictures: the CRC-32 of the 64 x 36 result. A mismatch writes the picture as a PNG and prints
// its path.
TEST(ImageTransitions, GoldenPictures) {
  struct TGolden {
    int32_t Number;
    int32_t Progress;
    uint32_t Crc;
  };
  const TGolden goldens[] = {
#include "ImageTransitionsGolden.inc"
  };
  TBitmap32 old, next, dst;
  MakeFrames(old, next, 64, 36);
  const QImage mask = RadialMask(64, 36);
  QTemporaryDir dir;
  for (const TGolden& g : goldens) {
    // Only the mask effects, from 181 on, get the mask.
    DrawTransition(g.Number, old, next, g.Progress, dst, g.Number > 180 ? &mask : nullptr);
    const uint32_t crc = PictureCrc(dst);
    if (crc != g.Crc) {
      const QString path = dir.filePath(QStringLiteral("effect%1_%2.png").arg(g.Number).arg(g.Progress));
      dst.ToImage().save(path);
      // Otherwise the directory would be deleted at the end of the test and the printed path would
      // lead nowhere.
      dir.setAutoRemove(false);
      // The failure is recorded without leaving the loop, so one run lists all pictures that
      // changed.
      ADD_FAILURE() << "effect " << g.Number << " progress " << g.Progress << ": CRC 0x" << std::hex << crc
                    << ", picture in " << path.toStdString();
    }
  }
}

}  // namespace ImageTransitionsTests
