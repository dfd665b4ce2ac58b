// Quarter turns, flips and affine transforms of TBitmap32.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "support/PixelTestSupport.h"

namespace {

// Rows given top to bottom.
TBitmap32* Make(TBitmap32& b, int w, int h, const std::vector<TColor32>& pixels) {
  // The size comes first, as SetPixel needs the pixels to exist. The vector must hold at least w *
  // h values.
  b.SetSize(w, h);
  // With w = 3, i = 4 is column 1 of row 1.
  for (int i = 0; i < w * h; ++i) b.SetPixel(i % w, i / w, pixels[static_cast<size_t>(i)]);
  return &b;
}

// Six different values, so that every exchanged pair of pixels shows.
constexpr TColor32 a = 0xFF00000A, b = 0xFF00000B, c = 0xFF00000C, d = 0xFF00000D, e = 0xFF00000E, f = 0xFF00000F;

}  // namespace

TEST(Bitmap32Turn, QuarterTurnsAndFlipsOfAThreeByTwoBitmap) {
  // a b c
  // d e f
  struct Case {
    // A pointer to the member function lets one loop run all five operations through the same
    // checks.
    void (TBitmap32::*op)();
    int w, h;
    std::vector<TColor32> expected;
    const char* what;
  };
  const Case cases[] = {
      {&TBitmap32::Rotate90, 2, 3, {d, a, e, b, f, c}, "clockwise: the former bottom-left is at the top left"},
      {&TBitmap32::Rotate180, 3, 2, {f, e, d, c, b, a}, "half turn"},
      {&TBitmap32::Rotate270, 2, 3, {c, f, b, e, a, d}, "counter-clockwise"},
      {&TBitmap32::FlipHorz, 3, 2, {c, b, a, f, e, d}, "mirrored left to right"},
      {&TBitmap32::FlipVert, 3, 2, {d, e, f, a, b, c}, "mirrored top to bottom"},
  };
  for (const Case& k : cases) {
    TBitmap32 bmp;
    Make(bmp, 3, 2, {a, b, c, d, e, f});
    // A clip smaller than the bitmap, to show that each operation opens it to the full bounds
    // again, even the flips and the half turn, which keep the size.
    bmp.SetClipRect(TRect(1, 1, 2, 2));
    (bmp.*k.op)();
    EXPECT_EQ(bmp.Width(), k.w) << k.what;
    EXPECT_EQ(bmp.Height(), k.h) << k.what;
    EXPECT_EQ(Pixels(bmp), k.expected) << k.what;
    EXPECT_EQ(bmp.ClipRect(), bmp.BoundsRect()) << k.what;
  }
}

TEST(Bitmap32Turn, FourQuarterTurnsGiveTheOriginalBack) {
  TBitmap32 bmp;
  Make(bmp, 3, 2, {a, b, c, d, e, f});
  for (int i = 0; i < 4; ++i) bmp.Rotate90();
  EXPECT_EQ(Pixels(bmp), (std::vector<TColor32>{a, b, c, d, e, f}));
  // Opposite quarter turns cancel out, which on a bitmap that is not square also needs width and
  // height to be swapped back.
  bmp.Rotate90();
  bmp.Rotate270();
  EXPECT_EQ(Pixels(bmp), (std::vector<TColor32>{a, b, c, d, e, f}));
}

// Sizes across several of the tiles the pixels move in, with partial tiles at the edges.
TEST(Bitmap32Turn, LargeBitmapsTurnPixelForPixel) {
  for (const auto& [w, h] : {std::pair{70, 45}, std::pair{33, 97}, std::pair{64, 64}}) {
    TBitmap32 src(w, h);
    // No width reaches 1000, so y * 1000 + x gives each pixel a value of its own and a misplaced
    // one cannot go unnoticed.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) src.SetPixel(x, y, static_cast<TColor32>(y * 1000 + x));
    TBitmap32 cw, ccw;
    cw.Assign(src);
    cw.Rotate90();
    ccw.Assign(src);
    ccw.Rotate270();
    ASSERT_EQ(cw.Width(), h);
    ASSERT_EQ(ccw.Height(), w);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        // A clockwise turn takes (x, y) to (h - 1 - y, x): at 70 x 45 the bottom-left (0, 44) goes
        // to (0, 0). The other turn takes it to (y, w - 1 - x), so there the top-right (69, 0)
        // goes to (0, 0).
        ASSERT_EQ(cw.Pixel(h - 1 - y, x), src.Pixel(x, y)) << w << "x" << h << " at " << x << "," << y;
        ASSERT_EQ(ccw.Pixel(y, w - 1 - x), src.Pixel(x, y)) << w << "x" << h << " at " << x << "," << y;
      }
  }
}

TEST(Bitmap32Affine, RotationSenseIsCounterClockwiseOnScreen) {
  TAffineTransformation t;
  t.Rotate(0, 0, 90);
  const TFloatPoint p = t.Transform(TFloatPoint(1, 0));
  EXPECT_NEAR(p.X, 0, 1e-6);
  EXPECT_NEAR(p.Y, -1, 1e-6);  // right turns to up, y pointing down
  // In fixed point the quarter turn must come out exact, without the tolerance the floating-point
  // result gets.
  const TFixedPoint q = t.Transform(TFixedPoint(FixedOne, 0));
  EXPECT_EQ(q, TFixedPoint(0, -FixedOne));
  // About a centre, then moved: operations apply in the order they were added.
  t.Clear();
  t.Rotate(10, 10, 90);
  t.Translate(5, 0);
  // (20, 10) lies 10 to the right of the centre and turns to 10 above it, (10, 0); the move then
  // gives (15, 0). Moving first would have led to (10, -5).
  const TFloatPoint r = t.Transform(TFloatPoint(20, 10));
  EXPECT_NEAR(r.X, 15, 1e-5);
  EXPECT_NEAR(r.Y, 0, 1e-5);
  // Operations accumulate, so without Clear the scaling would come on top of the rotation and the
  // move above.
  t.Clear();
  t.Scale(2, 3);
  t.Translate(1, 1);
  // 1 * 2 + 1 = 3 and 1 * 3 + 1 = 4; in the opposite order it would be (4, 6).
  EXPECT_EQ(t.Transform(TFloatPoint(1, 1)), TFloatPoint(3, 4));
}

TEST(Bitmap32Affine, TurnOfASquareByPlus90AboutItsCentreEqualsRotate270) {
  // An even size puts the centre of rotation on a corner between pixels, an odd one in the middle
  // of a pixel. Both must hit every source pixel exactly, without a shift by one.
  for (int n : {4, 5}) {
    TBitmap32 src(n, n), dst(n, n), expected;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) src.SetPixel(x, y, 0xFF000000u | static_cast<TColor32>(y * n + x));
    expected.Assign(src);
    expected.Rotate270();
    TAffineTransformation t;
    // For n = 4 the centre of pixel (3, 0) is (3.5, 0.5), which turns about (2, 2) to (0.5, 0.5),
    // so the top-right pixel becomes the top-left one, just as Rotate270 does it.
    t.Rotate(n / 2.0, n / 2.0, 90);
    Transform(dst, src, t);
    EXPECT_EQ(Pixels(dst), Pixels(expected)) << n;
  }
}

TEST(Bitmap32Affine, TransformedBoundsOfASquareTurned45Degrees) {
  TAffineTransformation t;
  t.Rotate(5, 5, 45);
  const TFloatRect r = t.GetTransformedBounds(TFloatRect(0, 0, 10, 10));
  // Half the diagonal of the square, about 7.07. The corners now point along the axes, so the
  // bounds run from -2.07 to 12.07 both ways.
  const float h = 5 * std::sqrt(2.0f);
  EXPECT_NEAR(r.Left, 5 - h, 1e-4);
  EXPECT_NEAR(r.Top, 5 - h, 1e-4);
  EXPECT_NEAR(r.Right, 5 + h, 1e-4);
  EXPECT_NEAR(r.Bottom, 5 + h, 1e-4);
}

TEST(Bitmap32Affine, UncoveredPixelsAndPixelsOutsideTheClipStayAsTheyAre) {
  TBitmap32 src(4, 4), dst(12, 12);
  src.Clear(0xFFFF0000);
  dst.Clear(0x00123456);
  dst.SetClipRect(TRect(0, 0, 12, 6));
  TAffineTransformation t;
  t.Rotate(2, 2, 45);
  // The turned square is now centred on (6, 6) and reaches about 2.83 pixels each way, so the
  // clip, which ends before row 6, cuts it in half.
  t.Translate(4, 4);
  Transform(dst, src, t);
  int covered = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const TColor32 p = dst.Pixel(x, y);
      if (y >= 6) {
        ASSERT_EQ(p, 0x00123456u) << x << "," << y;
      }
      // There is no third possibility: pixels at the slanted edge are either fully drawn or left
      // alone, never mixed.
      if (p == 0xFFFF0000u) {
        ++covered;
      } else {
        ASSERT_EQ(p, 0x00123456u) << x << "," << y;
      }
    }
  // About half of the 16 pixels should be left. The lower limit rules out a draw that did almost
  // nothing, the upper one a draw that ignored the clip.
  EXPECT_GT(covered, 4);
  EXPECT_LT(covered, 16);
}

TEST(Bitmap32Affine, SingularOrNonFiniteTransformsDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  TBitmap32 src(4, 4), dst(8, 8);
  src.Clear(0xFFFFFFFF);
  std::vector<TAffineTransformation> transforms(6);
  transforms[0].Scale(0, 1);
  transforms[1].Rotate(2, 2, nan);
  transforms[2].Translate(inf, 0);
  // Each factor is above zero as a double, but their product is too small for one and becomes 0,
  // so the transform cannot be inverted.
  transforms[3].Scale(1e-320, 1e-320);
  transforms[4].Rotate(nan, 0, 30);
  transforms[5].Scale(1e300, 1e300);
  // Every argument is finite; it is the accumulated 1e600 that overflows.
  transforms[5].Scale(1e300, 1e300);
  for (size_t i = 0; i < transforms.size(); ++i) {
    dst.Clear(0x00000000);
    Transform(dst, src, transforms[i]);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(dst.Pixel(x, y), 0u) << i;
  }
}

TEST(Bitmap32Affine, ExtremeButFiniteTransformsStayInsideTheBuffers) {
  TBitmap32 src(3, 3), dst(16, 16);
  src.Clear(0xFF00FF00);
  const TResamplerClass classes[] = {TResamplerClass::TNearestResampler, TResamplerClass::TLinearResampler,
                                     TResamplerClass::TKernelResampler};
  for (TResamplerClass cls : classes)
    for (TPixelAccessMode mode : {pamUnsafe, pamSafe, pamWrap, pamTransparentEdge}) {
      src.SetResampler(TResampler(cls));
      // Set after SetResampler, which replaces the whole resampler and with it the access mode.
      src.Resampler().PixelAccessMode = mode;
      for (double s : {1e-9, 1e9, -3.0}) {
        TAffineTransformation t;
        t.Translate(-1e12, 7e11);
        // The two factors cancel in area while stretching the axes in opposite ways. With s = 1e-9
        // the vertical offset of 7e11 grows to 7e20, more than a 64-bit integer can hold.
        t.Scale(s, 1 / s);
        t.Rotate(8, 8, 33);
        Transform(dst, src, t);
        t.Clear();
        t.Scale(s, s);
        Transform(dst, src, t);
      }
    }
  // The colours are not compared: the test passes if all combinations run through without a stray
  // memory access bringing it down.
  SUCCEED();
}

TEST(Bitmap32Affine, MapRectTakesThreeCornersOntoAParallelogram) {
  TAffineTransformation t;
  // The three points receive the top-left, top-right and bottom-left corners of the rectangle, in
  // this order.
  t.MapRect(TFloatRect(0, 0, 4, 2), TFloatPoint(10, 20), TFloatPoint(10, 12), TFloatPoint(12, 20));
  EXPECT_EQ(t.Transform(TFloatPoint(0, 0)), TFloatPoint(10, 20));
  EXPECT_EQ(t.Transform(TFloatPoint(4, 0)), TFloatPoint(10, 12));
  EXPECT_EQ(t.Transform(TFloatPoint(0, 2)), TFloatPoint(12, 20));
  // The fourth corner is not given but follows from the others: (10, 12) + (12, 20) - (10, 20) =
  // (12, 12).
  EXPECT_EQ(t.Transform(TFloatPoint(4, 2)), TFloatPoint(12, 12));
  // An identity placement draws the bitmap unchanged; a flat source is singular and draws nothing.
  TBitmap32 src(3, 2), dst(3, 2);
  // These values all have alpha 0, so only an opaque draw carries them over unchanged.
  Make(src, 3, 2, {1, 2, 3, 4, 5, 6});
  src.SetDrawMode(dmOpaque);
  t.MapRect(TFloatRect(0, 0, 3, 2), TFloatPoint(0, 0), TFloatPoint(3, 0), TFloatPoint(0, 2));
  Transform(dst, src, t);
  EXPECT_EQ(Pixels(dst), Pixels(src));
  // A rectangle of width 0 gives no horizontal scale to work with, so there is no way back from
  // the destination to the source.
  t.MapRect(TFloatRect(0, 0, 0, 2), TFloatPoint(0, 0), TFloatPoint(3, 0), TFloatPoint(0, 2));
  EXPECT_FALSE(t.Invertible());
}
