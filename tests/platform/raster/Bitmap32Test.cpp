// Size, pixels, settings, copies, QImage views, change notification and lock of TBitmap32.
#include <gtest/gtest.h>

#include <QImage>
#include <climits>

#include "platform/base/Exceptions.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/SystemColors.h"

TEST(Bitmap32, ANewBitmapIsOpaqueBlendNearestAtFullMasterAlpha) {
  TBitmap32 b;
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.DrawMode(), dmOpaque);
  EXPECT_EQ(b.CombineMode(), cmBlend);
  EXPECT_EQ(b.MasterAlpha(), 255);
  EXPECT_EQ(b.Resampler().Class, TResamplerClass::TNearestResampler);
}

// The fill and the narrowed clip are set up first so that the second call with 3 x 2 can be seen
// to keep both, while the later change to 4 x 5 drops both.
TEST(Bitmap32, SetSizeZeroesNewPixelsAndResetsTheClip) {
  TBitmap32 b(3, 2);
  b.Clear(0xFFFFFFFF);
  b.SetClipRect(TRect(1, 1, 2, 2));
  b.SetSize(3, 2);  // the same size changes nothing
  EXPECT_EQ(b.Pixel(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(b.ClipRect(), TRect(1, 1, 2, 2));
  b.SetSize(4, 5);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 5);
  EXPECT_EQ(b.ClipRect(), TRect(0, 0, 4, 5));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(b.Pixel(x, y), 0u);
  // One unusable dimension empties the whole bitmap: for -4 x 5 the height is not kept at 5 but
  // becomes 0 as well.
  b.SetSize(-4, 5);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  b.SetSize(7, 0);
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap32, SizesThatCannotBeAllocatedRaiseAndKeepTheBitmap) {
  TBitmap32 b(2, 2);
  b.Clear(0xFF010203);
  // The sizes go wrong in different places. 2^20 x 2^20 is 2^40 pixels, which wraps to 0 in 32
  // bits and would pass for an empty bitmap, and INT_MAX x INT_MAX wraps to 1. INT_MAX x 1 still
  // fits as a pixel count, but at four bytes a pixel it needs almost 8 GiB.
  const std::pair<int, int> sizes[] = {{INT_MAX, INT_MAX}, {1 << 20, 1 << 20}, {INT_MAX, 1}};
  for (const auto& [w, h] : sizes) {
    try {
      b.SetSize(w, h);
      // Reached only if SetSize returned. FAIL leaves the test by returning rather than throwing,
      // so the handler below cannot swallow it.
      FAIL() << w << " x " << h;
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("Not enough memory"))) << e.Message().toStdString();
    }
    // The same bitmap serves the next size, so each failed call must leave its dimensions and
    // pixels as they were.
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Pixel(1, 1), 0xFF010203u);
  }
}

TEST(Bitmap32, ClearIgnoresTheClipAndCheckedAccessStaysInside) {
  TBitmap32 b(3, 3);
  b.SetClipRect(TRect(1, 1, 2, 2));
  b.Clear(0x11223344);
  EXPECT_EQ(b.Pixel(0, 0), 0x11223344u);
  EXPECT_EQ(b.PixelS(-1, 0), 0u);
  EXPECT_EQ(b.PixelS(3, 2), 0u);
  // (2, 2) lies outside the clip, whose right and bottom edges are exclusive, but inside the
  // bitmap: checked reads are bounded by the bitmap alone.
  EXPECT_EQ(b.PixelS(2, 2), 0x11223344u);
  // Checked writes are bounded by the clip as well, so this one is dropped although (0, 0) is a
  // pixel of the bitmap.
  b.SetPixelS(0, 0, 1);
  b.SetPixelS(1, 1, 2);
  b.SetPixelS(INT_MIN, INT_MAX, 3);
  EXPECT_EQ(b.Pixel(0, 0), 0x11223344u);
  EXPECT_EQ(b.Pixel(1, 1), 2u);
  b.SetClipRect(TRect(-5, 2, 50, 1));  // cut to the bitmap; inverted gives an empty clip
  EXPECT_TRUE(b.ClipRect().IsEmpty());
  b.SetClipRect(TRect(-5, -5, 50, 50));
  EXPECT_EQ(b.ClipRect(), b.BoundsRect());
}

TEST(Bitmap32, ResetAlphaKeepsColours) {
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, 0x00ABCDEF);
  b.SetPixel(1, 0, 0x80123456);
  b.ResetAlpha();
  EXPECT_EQ(b.Pixel(0, 0), 0xFFABCDEFu);
  // The given alpha replaces the old one instead of scaling it; without an argument it is 255.
  b.ResetAlpha(0);
  EXPECT_EQ(b.Pixel(1, 0), 0x00123456u);
}

// The settings of a all differ from those of a new bitmap, so b must have received them from a,
// and c must have kept its own. c starts without pixels, so it also has to take over the size.
TEST(Bitmap32, AssignCopiesSettingsAndAssignPixelsOnlyPixels) {
  TBitmap32 a(2, 2), b, c;
  a.Clear(0x80102030);
  a.SetDrawMode(dmBlend);
  a.SetCombineMode(cmMerge);
  a.SetMasterAlpha(77);
  a.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  b.Assign(a);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Pixel(1, 1), 0x80102030u);
  EXPECT_EQ(b.DrawMode(), dmBlend);
  EXPECT_EQ(b.CombineMode(), cmMerge);
  EXPECT_EQ(b.MasterAlpha(), 77);
  EXPECT_EQ(b.Resampler(), a.Resampler());
  c.AssignPixels(a);
  EXPECT_EQ(c.Pixel(1, 1), 0x80102030u);
  EXPECT_EQ(c.DrawMode(), dmOpaque);
  EXPECT_EQ(c.MasterAlpha(), 255);
  EXPECT_EQ(c.Resampler().Class, TResamplerClass::TNearestResampler);
}

// Taking gives what Assign gives, notifies once and leaves the source empty with its settings.
TEST(Bitmap32, AssignTakingGivesWhatAssignGivesAndEmptiesTheSource) {
  TBitmap32 a(3, 2), b(5, 5), c;
  a.Clear(0x80102030);
  // One pixel in the last corner differs from the rest, so that a wrong row or column order shows
  // in the comparison.
  a.SetPixel(2, 1, 0xFF0000FFu);
  a.SetDrawMode(dmBlend);
  a.SetCombineMode(cmMerge);
  a.SetMasterAlpha(77);
  a.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  // This copy has to be made before the taking, because a has no pixels left to compare with
  // afterwards.
  c.Assign(a);
  b.SetClipRect(TRect(1, 1, 2, 2));
  int Changes = 0;
  // The handler is attached after the clip is set, so the count covers AssignTaking alone.
  b.OnChange = [&Changes](TBitmap32&) { ++Changes; };
  b.AssignTaking(a);
  EXPECT_EQ(Changes, 1);
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(b.ClipRect(), b.BoundsRect());
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(b.Pixel(x, y), c.Pixel(x, y));
  EXPECT_EQ(b.DrawMode(), dmBlend);
  EXPECT_EQ(b.CombineMode(), cmMerge);
  EXPECT_EQ(b.MasterAlpha(), 77);
  EXPECT_EQ(b.Resampler(), c.Resampler());
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.Bits(), nullptr);
  EXPECT_EQ(a.DrawMode(), dmBlend);
  a.SetSize(1, 1);  // the emptied source is usable again
  EXPECT_EQ(a.Pixel(0, 0), 0u);
}

TEST(Bitmap32, ImageViewSharesThePixelsAtNinetySixDpi) {
  TBitmap32 b(3, 2);
  QImage view = b.ImageView();
  ASSERT_EQ(view.format(), QImage::Format_ARGB32);
  // The same address proves that the image is a view and not a copy.
  EXPECT_EQ(view.constBits(), reinterpret_cast<const uchar*>(b.Bits()));
  EXPECT_EQ(view.logicalDpiX(), 96);
  EXPECT_EQ(view.logicalDpiY(), 96);
  // A non-const scanLine makes QImage copy its data first if another image shares it or if it was
  // built on read-only memory. The write reaches b only because neither holds here.
  reinterpret_cast<TColor32*>(view.scanLine(1))[2] = 0x01020304;
  EXPECT_EQ(b.Pixel(2, 1), 0x01020304u);
  // Memory order B, G, R, A.
  const uchar* bytes = reinterpret_cast<const uchar*>(b.ScanLine(1) + 2);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
}

TEST(Bitmap32, CopiesInAndOutKeepColoursUnderAlphaZero) {
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, 0x00FF8040);
  b.SetPixel(1, 0, 0x80FF8040);
  const QImage out = b.ToImage();
  EXPECT_EQ(out.format(), QImage::Format_ARGB32);
  // Format_ARGB32 stores colour and alpha independently. A premultiplied format would have turned
  // the colour under alpha 0 into black.
  EXPECT_EQ(out.pixel(0, 0), 0x00FF8040u);
  TBitmap32 c;
  c.FromImage(out);
  EXPECT_EQ(c.Pixel(0, 0), 0x00FF8040u);
  EXPECT_EQ(c.Pixel(1, 0), 0x80FF8040u);
  // A format without alpha comes in fully opaque.
  QImage rgb(1, 1, QImage::Format_BGR888);
  rgb.setPixel(0, 0, qRgb(1, 2, 3));
  c.FromImage(rgb);
  EXPECT_EQ(c.Pixel(0, 0), 0xFF010203u);
  QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
  // Premultiplying rounds: 200 * 128 / 255 gives 100, and 100 * 255 / 128 gives back 199. Hence
  // the tolerance of 1 for the colour, while the alpha must be exact.
  premultiplied.setPixel(0, 0, qPremultiply(qRgba(200, 100, 50, 128)));
  c.FromImage(premultiplied);
  EXPECT_NEAR(int((c.Pixel(0, 0) >> 16) & 0xFF), 200, 1);
  EXPECT_EQ(c.Pixel(0, 0) >> 24, 128u);
  c.FromImage(QImage());
  EXPECT_TRUE(c.Empty());
}

TEST(Bitmap32, OnChangeIsRaisedOnceAtTheEndOfTheOutermostBracket) {
  TBitmap32 b(2, 2);
  int changes = 0;
  b.OnChange = [&](TBitmap32&) { ++changes; };
  b.Clear(1);
  EXPECT_EQ(changes, 1);
  b.BeginUpdate();
  b.BeginUpdate();
  b.Clear(2);
  b.FillRectS(0, 0, 1, 1, 3);
  b.EndUpdate();
  EXPECT_EQ(changes, 1);
  // Changed inside a bracket is held back too, and joins the Clear and the FillRectS in one single
  // notification.
  b.Changed();
  b.EndUpdate();
  EXPECT_EQ(changes, 2);
  // The pending change must have been used up by the notification above, or this bracket would
  // raise it again.
  b.BeginUpdate();
  b.EndUpdate();
  EXPECT_EQ(changes, 2) << "an empty bracket raises nothing";
  b.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(b.UpdateCount(), 0);
}

// Both locks are taken on one thread, so a lock that is not reentrant would hang here and not
// report a failure. Arriving at the end is the check.
TEST(Bitmap32, LockIsReentrant) {
  TBitmap32 b;
  b.Lock();
  b.Lock();
  b.Unlock();
  b.Unlock();
  SUCCEED();
}

TEST(Bitmap32, ColourConversions) {
  EXPECT_EQ(Color32(0x000000FFu), 0xFFFF0000u);  // TColor red is the low byte
  EXPECT_EQ(Color32(0x00123456u), 0xFF563412u);
  EXPECT_EQ(Color32(0xFF, 0x80, 0x01, 0x40), 0x40FF8001u);
  // The alpha 0x80 is dropped and red and blue change places: red 0x56 ends up in the low byte.
  EXPECT_EQ(WinColor(0x80563412u), 0x00123456u);
  EXPECT_EQ(Color32(clWindowText) >> 24, 255u);
  // The actual colour depends on the system, so it is compared with its resolved value and not
  // with a constant.
  EXPECT_EQ(Color32(clWindowText), Color32(ColorToRGB(clWindowText)));
  // An index without a system colour resolves to black.
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), 0u);
}

TEST(Bitmap32List, OwnsItsBitmaps) {
  TBitmap32List list;
  list.Add().SetSize(2, 2);
  list.Add().SetSize(3, 3);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1].Width(), 3);
  // Later bitmaps move down by one: the one of width 3 goes from index 1 to 0. The next call, with
  // an index past the end, changes nothing.
  list.Delete(0);
  list.Delete(5);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Bitmap(0).Width(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}
