/*
 * Exercises a polygon fill by painting it onto small 32-bit bitmaps and comparing exact pixel
 * values, then checks its cache, growth, XML, assignment and undo behaviour. Properties are set
 * first, then Draw or DrawPolygon renders them, and what lands in the bitmap and its MasterAlpha
 * is the evidence. BeginCache and EndCache come in nested pairs, and Cache() is non-null just
 * inside the outermost pair. Tests that need undo or an owner use the history fixture with its
 * History, Owner and Owned, while the others use a fill with no owner that the fixture frees.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <vector>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxImage.h"
#include "plx/PlxOwnedHistory.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxXml.h"
#include "support/TestSupport.h"

namespace {

constexpr TColor32 kFillTestBlack = 0xFF000000u;
constexpr TColor32 kFillTestWhite = 0xFFFFFFFFu;

// Corners run from (X, Y) along the top, down the right side and back along the bottom, so the
// closing edge is the left one at x = X. The growth test relies on this order to know which edge
// an open contour lacks.
TArrayOfFixedPoint FillTestSquare(double X, double Y, double Side) {
  return FixedPoints({{float(X), float(Y)}, {float(X + Side), float(Y)}, {float(X + Side), float(Y + Side)},
                      {float(X), float(Y + Side)}});
}

// The surface a fill paints over, as far as its rendering depends on it.
struct TFillTestSurface {
  // These defaults are the starting surface of the kept-rendering test, whose cases alter one
  // member between two paintings.
  int32_t Width = 40;
  int32_t Height = 20;
  TResamplerClass Resampler = TResamplerClass::TLinearResampler;
  TDrawMode DrawMode = dmBlend;
};

// Every pixel of a cleared surface after Fill has painted a rectangle over all of it.
std::vector<TColor32> FillTestPaint(TPlxFill* Fill, const TFillTestSurface& Surface) {
  // A new bitmap is built on every call, so two results differ just by the fill and the surface
  // settings, not by pixels left from an earlier painting.
  TBitmap32 buffer(Surface.Width, Surface.Height);
  buffer.SetResampler(TResampler(Surface.Resampler));
  buffer.SetDrawMode(Surface.DrawMode);
  buffer.Clear(0);
  const auto w = static_cast<float>(Surface.Width), h = static_cast<float>(Surface.Height);
  TPolygon32 polygon;
  // The corners lie exactly on the surface bounds, so the rectangle reaches all the pixels that
  // are compared.
  polygon.AddPoints(FixedPoints({{0, 0}, {w, 0}, {w, h}, {0, h}}));
  Fill->DrawPolygon(&buffer, polygon);
  // The pixels are copied out row after row, because the bitmap is destroyed on return.
  return {buffer.Bits(), buffer.Bits() + static_cast<size_t>(Surface.Width) * Surface.Height};
}

// Fixture holding one fill that belongs to no owner, made anew for each test.
class PlxFillTest : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    Fill = TPlxFillPolygon::Create(nullptr);
  }
  void TearDown() override {
    // Nothing else owns the fill, so it has to be freed here, before the base fixture is torn
    // down.
    Fill->Free();
    PlxTest::TearDown();
  }
  // Two clearly different opaque end colours make the position within the gradient readable from a
  // pixel.
  void UseGradient() {
    Fill->SetMode(fm_Gradient);
    Fill->Gradient()->SetColors({kFillTestBlack, kFillTestWhite});
  }
  TPlxFillPolygon* Fill = nullptr;
};

TEST_F(PlxFillTest, DrawPaintsTintsAndSetsTheMasterAlpha) {
  // Without a back colour the transparency goes into the buffer's MasterAlpha: 0.5 gives 255 x 0.5
  // = 127.5, cut to 127. With a back colour it is mixed into the pixels instead and MasterAlpha
  // stays 255. A disabled fill touches neither, so the buffer keeps its clear colour.
  struct TCase {
    const char* Name;
    TPlxFillMode Mode;
    TColor32 Back;
    float Transparent;
    bool Enabled;
    TColor32 Pixel;  // 0 when the gradient decides
    uint8_t MasterAlpha;
  } cases[] = {
      {"solid", fm_Solid, 0, 0, true, 0xFF102030u, 255},
      {"gradient half transparent", fm_Gradient, 0, 0.5f, true, 0, 127},
      {"back colour, opaque", fm_Solid, kFillTestBlack, 0, true, 0xFF102030u, 255},
      {"back colour, invisible", fm_Solid, kFillTestBlack, 1, true, kFillTestBlack, 255},
      // W = 255 - 127: each channel (128 x 0) shr 8 + (127 x 0x10..) shr 8.
      {"back colour, half", fm_Solid, kFillTestBlack, 0.5f, true, 0xFF070F17u, 255},
      {"disabled", fm_Solid, 0, 0.5f, false, 0x12345678u, 255},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // One fill serves all the cases, so each property a case depends on is written again here;
    // otherwise the previous row's back colour or transparency would carry over.
    Fill->SetMode(c.Mode);
    Fill->Gradient()->SetColors({kFillTestBlack, kFillTestWhite});
    Fill->SetSolid(0xFF102030u);
    Fill->BackColor = c.Back;
    Fill->SetTransparent(c.Transparent);
    Fill->SetEnable(c.Enabled);
    TBitmap32 buffer(64, 8);
    buffer.Clear(0x12345678u);
    Fill->Draw(&buffer);
    EXPECT_EQ(buffer.MasterAlpha(), c.MasterAlpha);
    if (c.Pixel) {
      EXPECT_EQ(buffer.Pixel(0, 0), c.Pixel);
      EXPECT_EQ(buffer.Pixel(63, 7), c.Pixel);
    } else {
      // The gradient's exact colours are not fixed here, just that the two ends of a row differ.
      EXPECT_NE(buffer.Pixel(0, 4), buffer.Pixel(63, 4));
    }
  }
}

TEST_F(PlxFillTest, StoredTransparencyOutsideItsRangeDrawsAsTheNearestEnd) {
  // A stored 2 draws like 1, giving alpha 0, and -1 draws like 0, giving 255. NaN, which compares
  // false with both ends of the range, must also come out as fully opaque.
  for (const auto& [text, alpha] : {std::pair{"2", 0}, std::pair{"-1", 255}, std::pair{"NAN", 255}}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Fill->LoadFromString(QStringLiteral("<TPlxFillPolygon Transparent=\"%1\"/>").arg(text)));
    TBitmap32 buffer(4, 4);
    Fill->Draw(&buffer);
    EXPECT_EQ(buffer.MasterAlpha(), alpha);
  }
}

TEST_F(PlxFillTest, TextureAndPictureModesPaintTheirSource) {
  const QString file = MakeTestDir(QStringLiteral("fill_sources")) + QStringLiteral("red.png");
  // The source is 8 x 8 and the buffer 32 x 16, so the sample at (30, 14) proves that both modes
  // paint beyond the source's own size.
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(0xFFFF0000u);
  ASSERT_TRUE(WriteTestFile(file, EncodedPicture(image, "png")));
  Fill->Texture()->SetFileName(file);
  Fill->Picture()->SetFileName(file);
  for (TPlxFillMode mode : {fm_Texture, fm_Picture}) {
    SCOPED_TRACE(int(mode));
    Fill->SetMode(mode);
    // The end of the previous round left a black back colour and full transparency, which would
    // turn this first drawing black.
    Fill->BackColor = 0;
    Fill->SetTransparent(0);
    TBitmap32 buffer(32, 16);
    buffer.Clear(0);
    Fill->Draw(&buffer);
    EXPECT_EQ(buffer.Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(buffer.Pixel(30, 14), 0xFFFF0000u);
    // A visible back colour takes the transparency as a tint.
    Fill->BackColor = kFillTestBlack;
    // Full transparency over a back colour shows that colour alone, while the buffer itself stays
    // opaque.
    Fill->SetTransparent(1);
    Fill->Draw(&buffer);
    EXPECT_EQ(buffer.Pixel(30, 14), kFillTestBlack);
    EXPECT_EQ(buffer.MasterAlpha(), 255);
  }
}

TEST_F(PlxFillTest, OnePatternRunsAcrossEveryContour) {
  UseGradient();
  // Drawing over a whole buffer of the same size gives the colour expected at each x. The contours
  // must match it at their own positions, which they would not if the gradient restarted in each
  // square.
  TBitmap32 reference(100, 20);
  Fill->Draw(&reference);
  TBitmap32 buffer(100, 20);
  buffer.Clear(0);
  TPolygon32 polygon;
  polygon.AddPoints(FillTestSquare(10, 5, 10));
  // Ends the first contour; without it the second square's points would continue the first one.
  polygon.NewLine();
  polygon.AddPoints(FillTestSquare(60, 5, 10));
  Fill->DrawPolygon(&buffer, polygon);
  for (int x : {12, 17, 62, 67}) EXPECT_EQ(buffer.Pixel(x, 10), reference.Pixel(x, 10)) << x;
  // x = 40 lies between the squares, which cover 10 to 20 and 60 to 70.
  EXPECT_EQ(buffer.Pixel(40, 10), 0u);
  // Drawing outside a cache bracket leaves no cache visible afterwards.
  EXPECT_EQ(Fill->Cache(), nullptr);
  // A disabled fill leaves the buffer as it is.
  Fill->SetEnable(false);
  TBitmap32 untouched(100, 20);
  untouched.Clear(0);
  Fill->DrawPolygon(&untouched, polygon);
  EXPECT_EQ(untouched.Pixel(15, 10), 0u);
}

// The solid colour changes between the outer and the inner BeginCache, so the cached pixel tells
// whether the inner call rebuilt it. It must keep the first colour until the outer EndCache, and
// the next bracket must then show the second one.
TEST_F(PlxFillTest, OnlyTheOutermostCacheBracketBuildsAndFrees) {
  TBitmap32 surface(8, 8);
  surface.SetDrawMode(dmBlend);
  Fill->SetSolid(0xFF112233u);
  Fill->BeginCache(&surface, TRect(0, 0, 8, 8));
  ASSERT_NE(Fill->Cache(), nullptr);
  EXPECT_EQ(Fill->Cache()->DrawMode(), dmBlend);
  Fill->SetSolid(0xFF445566u);
  Fill->BeginCache(&surface, TRect(0, 0, 8, 8));
  EXPECT_EQ(Fill->Cache()->Pixel(3, 3), 0xFF112233u);
  Fill->EndCache();
  ASSERT_NE(Fill->Cache(), nullptr);
  // The surface takes the colours under alpha 0.
  surface.Clear(0xFFFFFFFFu);
  // An empty rectangle does not mean an empty area: the surface is still filled with the cached
  // colours.
  Fill->PrepareSurface(&surface, TRect());
  EXPECT_EQ(surface.Pixel(5, 5), 0x00112233u);
  EXPECT_EQ(Fill->Cache()->DrawMode(), dmBlend);
  Fill->EndCache();
  EXPECT_EQ(Fill->Cache(), nullptr);
  Fill->BeginCache(&surface, TRect(0, 0, 8, 8));
  EXPECT_EQ(Fill->Cache()->Pixel(3, 3), 0xFF445566u);
  Fill->EndCache();
}

TEST_F(PlxFillTest, DrawIntoARectangleStretchesTheWholeFill) {
  Fill->SetSolid(0xFF0000FFu);
  TBitmap32 buffer(20, 20);
  buffer.Clear(0);
  // The arguments are edges, not a size: left 4.4 lands on column 4, top 4.6 on row 5, and the
  // right and bottom edges at 10 are exclusive. Hence (4, 5) is painted while (4, 4) and (10, 10)
  // are not.
  Fill->Draw(&buffer, TFloatRect(4.4f, 4.6f, 10, 10));
  EXPECT_EQ(buffer.Pixel(4, 5), 0xFF0000FFu);
  EXPECT_EQ(buffer.Pixel(4, 4), 0u);
  EXPECT_EQ(buffer.Pixel(10, 10), 0u);
  EXPECT_EQ(Fill->Cache(), nullptr);
}

// DrawPolygon rewrites the polygon it is given. A closed end yields two contours, an outer and an
// inner one, and the alternate fill mode leaves the space between them painted and the middle
// empty. The other two ends yield a single outline around the open path.
TEST_F(PlxFillTest, GrowthReplacesEachContourByItsBand) {
  Fill->SetGrowEnable(true);
  Fill->SetGrowWidth(2);
  TBitmap32 buffer(40, 40);
  for (const auto& [end, contours] : {std::pair{fes_Closed, 2}, std::pair{fes_Butt, 1}, std::pair{fes_Rounded, 1}}) {
    SCOPED_TRACE(int(end));
    Fill->SetEndStyle(end);
    // Built again in every round, because the previous drawing replaced its points and its fill
    // mode.
    TPolygon32 polygon;
    // Starts from the other fill mode so that the switch to pfAlternate can be seen; antialiasing,
    // in contrast, must survive.
    polygon.SetFillMode(pfWinding);
    polygon.SetAntialiased(true);
    polygon.AddPoints(FillTestSquare(10, 10, 20));
    buffer.Clear(0);
    Fill->DrawPolygon(&buffer, polygon);
    EXPECT_EQ(int(polygon.Points().size()), contours);
    EXPECT_EQ(polygon.FillMode(), pfAlternate);
    EXPECT_TRUE(polygon.Antialiased());
    // The band covers the edges, not the inside; other ends leave the contour open, without its last
    // edge.
    EXPECT_EQ(buffer.Pixel(20, 10), kFillTestWhite);
    EXPECT_EQ(buffer.Pixel(20, 20), 0u);
    // (10, 20) lies on the left side of the square, which is the closing edge, so it is painted
    // just for the closed end.
    EXPECT_EQ(buffer.Pixel(10, 20) == kFillTestWhite, end == fes_Closed);
  }
}

TEST_F(PlxFillTest, GrowWidthIsHeldWithinItsRange) {
  // The width is clamped to 1 through 10000: 0.2 becomes 1, 20000 becomes 10000 and 7.5 passes
  // unchanged.
  for (const auto& [value, stored] : {std::pair{0.2f, 1.0f}, std::pair{20000.0f, 10000.0f}, std::pair{7.5f, 7.5f}}) {
    Fill->SetGrowWidth(value);
    EXPECT_EQ(Fill->GrowWidth(), stored);
  }
  // Transparency is clamped to 0 through 1 by its setter.
  Fill->SetTransparent(3);
  EXPECT_EQ(Fill->Transparent(), 1);
  Fill->SetTransparent(-3);
  EXPECT_EQ(Fill->Transparent(), 0);
}

// An attribute is written when its value differs from the document default, not from the value at
// creation. A new fill therefore writes its join and end styles but omits Solid and GrowWidth.
// Changing a document default would change what existing documents without that attribute load as.
TEST_F(PlxFillTest, DocumentDefaultsDifferFromCreation) {
  QString xml;
  ASSERT_TRUE(Fill->SaveToString(xml));
  EXPECT_TRUE(xml.contains(QStringLiteral("JoinStyle=\"1\""))) << xml.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("EndStyle=\"3\""))) << xml.toStdString();
  EXPECT_FALSE(xml.contains(QStringLiteral("Solid="))) << xml.toStdString();
  EXPECT_FALSE(xml.contains(QStringLiteral("GrowWidth="))) << xml.toStdString();

  // An element without attributes resets the styles to the document defaults, which are not the
  // ones the fill was created with.
  ASSERT_TRUE(Fill->LoadFromString(QStringLiteral("<TPlxFillPolygon/>")));
  EXPECT_EQ(Fill->JoinStyle(), fjs_Bevelled);
  EXPECT_EQ(Fill->EndStyle(), fes_Squared);
  EXPECT_EQ(Fill->Solid(), kFillTestWhite);
  EXPECT_EQ(Fill->Mode(), fm_Solid);

  // A full round trip, the gradient travelling as a child element; the back colour is not saved.
  UseGradient();
  Fill->SetSolid(0xFF00FF00u);
  Fill->SetTransparent(0.25f);
  Fill->SetGrowEnable(true);
  Fill->SetGrowWidth(3);
  Fill->SetJoinStyle(fjs_Mitered);
  Fill->SetEndStyle(fes_Butt);
  Fill->BackColor = 0xFF123456u;
  ASSERT_TRUE(Fill->SaveToString(xml));
  TPlxFillPolygon* copy = TPlxFillPolygon::Create(nullptr);
  ASSERT_TRUE(copy->LoadFromString(xml));
  EXPECT_EQ(copy->Mode(), fm_Gradient);
  EXPECT_EQ(copy->Gradient()->Colors(), (TArrayOfColor32{kFillTestBlack, kFillTestWhite}));
  EXPECT_EQ(copy->Solid(), 0xFF00FF00u);
  EXPECT_EQ(copy->Transparent(), 0.25f);
  EXPECT_TRUE(copy->GrowEnable());
  EXPECT_EQ(copy->GrowWidth(), 3);
  EXPECT_EQ(copy->JoinStyle(), fjs_Mitered);
  EXPECT_EQ(copy->EndStyle(), fes_Butt);
  EXPECT_EQ(copy->BackColor, 0u);
  copy->Free();
}

// Transparent and BackColor hold non-default values in the source, so finding 0 in the copy shows
// that Assign skipped them rather than copied a zero.
TEST_F(PlxFillTest, AssignLeavesBackColourAndTransparencyBehind) {
  UseGradient();
  Fill->SetSolid(0xFF00FF00u);
  Fill->SetTransparent(0.5f);
  Fill->SetGrowWidth(4);
  Fill->BackColor = 0xFF123456u;
  TPlxFillPolygon* copy = TPlxFillPolygon::Create(nullptr);
  copy->Assign(Fill);
  EXPECT_EQ(copy->Mode(), fm_Gradient);
  EXPECT_EQ(copy->Solid(), 0xFF00FF00u);
  EXPECT_EQ(copy->Gradient()->Colors().size(), 2u);
  EXPECT_EQ(copy->GrowWidth(), 4);
  EXPECT_EQ(copy->Transparent(), 0);
  EXPECT_EQ(copy->BackColor, 0u);
  copy->Free();
}

using PlxFillHistoryTest = PlxOwnedHistoryTest<TPlxFillPolygon>;

TEST_F(PlxFillHistoryTest, UndoAndRedoRestoreEveryRecordedProperty) {
  TPlxFillPolygon* fill = Owned;
  // Each entry gives a name, an edit and a test for the edited value. The edit must differ from
  // the value the fill starts with, or undoing it could not be told from doing nothing.
  ExpectUndoRedo(History, {
      {"Mode", [&] { fill->SetMode(fm_Picture); }, [&] { return fill->Mode() == fm_Picture; }},
      {"Solid", [&] { fill->SetSolid(0x80102030u); }, [&] { return fill->Solid() == 0x80102030u; }},
      {"Transparent", [&] { fill->SetTransparent(0.75f); }, [&] { return fill->Transparent() == 0.75f; }},
      {"GrowEnable", [&] { fill->SetGrowEnable(true); }, [&] { return fill->GrowEnable(); }},
      {"GrowWidth", [&] { fill->SetGrowWidth(12); }, [&] { return fill->GrowWidth() == 12; }},
      {"JoinStyle", [&] { fill->SetJoinStyle(fjs_Mitered); }, [&] { return fill->JoinStyle() == fjs_Mitered; }},
      {"EndStyle", [&] { fill->SetEndStyle(fes_Butt); }, [&] { return fill->EndStyle() == fes_Butt; }},
  });
  // The back colour is a plain field.
  const int32_t before = History.Count();
  fill->BackColor = 0xFF000000u;
  EXPECT_EQ(History.Count(), before);
}

// A fill keeps its solid or gradient rendering between cache brackets: a change of anything the
// rendering depends on, made through a setter, a plain field or undo, must show at the next drawing as
// it shows from a fill that never drew before.
TEST_F(PlxFillHistoryTest, AKeptRenderingGivesWayToEveryChange) {
  using TChange = std::function<void(TPlxFill*, TFillTestSurface&)>;
  // Setup may be null and runs before the first painting; it creates the state in which Change can
  // show. A new solid colour, for example, is invisible in gradient mode, and a back colour is
  // invisible at transparency 0. Visible says whether Change has to alter the pixels.
  struct TCase {
    const char* Name;
    TChange Setup;
    TChange Change;
    bool Visible;
  } cases[] = {
      {"nothing", nullptr, [](TPlxFill*, TFillTestSurface&) {}, false},
      {"solid colour", [](TPlxFill* F, TFillTestSurface&) { F->SetMode(fm_Solid); },
       [](TPlxFill* F, TFillTestSurface&) { F->SetSolid(0xFF405060u); }, true},
      {"back colour", [](TPlxFill* F, TFillTestSurface&) { F->SetTransparent(0.5f); },
       [](TPlxFill* F, TFillTestSurface&) { F->BackColor = kFillTestBlack; }, true},
      {"transparency", nullptr, [](TPlxFill* F, TFillTestSurface&) { F->SetTransparent(0.25f); }, true},
      {"mode", nullptr, [](TPlxFill* F, TFillTestSurface&) { F->SetMode(fm_Solid); }, true},
      {"enable", nullptr, [](TPlxFill* F, TFillTestSurface&) { F->SetEnable(false); }, true},
      {"colours", nullptr,
       [](TPlxFill* F, TFillTestSurface&) { F->Gradient()->SetColors({0xFF00FF00u, 0xFFFF00FFu}); }, true},
      {"style", nullptr, [](TPlxFill* F, TFillTestSurface&) { F->Gradient()->SetStyle(gsRadialC); }, true},
      {"shift", nullptr, [](TPlxFill* F, TFillTestSurface&) { F->Gradient()->SetShift(0.5f); }, true},
      {"angle", nullptr, [](TPlxFill* F, TFillTestSurface&) { F->Gradient()->SetAngle(30); }, true},
      {"reverse", nullptr, [](TPlxFill* F, TFillTestSurface&) { F->Gradient()->SetReverse(true); }, true},
      {"undone colours", [](TPlxFill* F, TFillTestSurface&) { F->Gradient()->SetColors({0xFF00FF00u, 0xFFFF00FFu}); },
       [&](TPlxFill*, TFillTestSurface&) { History.Undo(); }, true},
      {"surface size", nullptr, [](TPlxFill*, TFillTestSurface& S) { S.Width = 60; }, true},
      {"surface resampler", nullptr,
       [](TPlxFill*, TFillTestSurface& S) { S.Resampler = TResamplerClass::TNearestResampler; }, true},
      {"surface draw mode", [](TPlxFill* F, TFillTestSurface&) { F->SetTransparent(0.5f); },
       [](TPlxFill*, TFillTestSurface& S) { S.DrawMode = dmOpaque; }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFillTestSurface surface;
    // Created under Owner so that its edits reach History. The undone-colours case needs its Setup
    // to be the last recorded edit, since History.Undo() must take back exactly that one.
    auto* fill = TPlxFillPolygon::Create(Owner);
    fill->SetMode(fm_Gradient);
    fill->Gradient()->SetColors({kFillTestBlack, kFillTestWhite, 0xFF2040C0u});
    fill->SetSolid(0xFF102030u);
    if (c.Setup) c.Setup(fill, surface);
    const std::vector<TColor32> before = FillTestPaint(fill, surface);
    // Painting twice without a change must give equal pixels, whether or not the rendering was
    // kept.
    EXPECT_EQ(FillTestPaint(fill, surface), before) << "a second drawing without a change";
    c.Change(fill, surface);
    const std::vector<TColor32> after = FillTestPaint(fill, surface);
    auto* fresh = TPlxFillPolygon::Create(nullptr);
    // The reference is a fill that has never drawn, so it has no kept rendering. Assign does not
    // carry transparency or back colour, so these are copied by hand, and the enabled state is set
    // explicitly as well.
    fresh->Assign(fill);
    fresh->SetTransparent(fill->Transparent());
    fresh->BackColor = fill->BackColor;
    fresh->SetEnable(fill->Enable());
    EXPECT_EQ(after, FillTestPaint(fresh, surface));
    if (c.Visible) {
      // Without this check a case whose change has no effect on the pixels would pass even if the
      // old rendering were used again.
      EXPECT_NE(after, before) << "the case must change the pixels";
    }
    fresh->Free();
    fill->Free();
  }
}

TEST_F(PlxFillTest, APreparedSurfaceHoldsEveryCachedColourAtAlphaZero) {
  UseGradient();
  Fill->Gradient()->SetAngle(20);
  Fill->SetTransparent(0.3f);
  // Odd widths leave a tail after the blocks the copy works in.
  for (int32_t width : {1, 17, 37}) {
    SCOPED_TRACE(width);
    TBitmap32 surface(width, 5);
    surface.SetDrawMode(dmBlend);
    surface.SetResampler(TResampler(TResamplerClass::TLinearResampler));
    // Opaque white differs from any expected result, which has alpha 0, so a pixel the copy missed
    // is detected.
    surface.Clear(0xFFFFFFFFu);
    Fill->BeginCache(&surface, surface.BoundsRect());
    ASSERT_NE(Fill->Cache(), nullptr);
    // Preparing the surface must leave the cache with the draw mode and resampler taken from it,
    // as the checks after the loop confirm.
    Fill->PrepareSurface(&surface, TRect());
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < width; ++x)
        ASSERT_EQ(surface.Pixel(x, y), Fill->Cache()->Pixel(x, y) & 0x00FFFFFFu) << x << "," << y;
    EXPECT_EQ(Fill->Cache()->DrawMode(), dmBlend);
    EXPECT_EQ(Fill->Cache()->Resampler().Class, TResamplerClass::TLinearResampler);
    Fill->EndCache();
  }
}

TEST_F(PlxFillHistoryTest, ChangesMakeTheOwnerRebuild) {
  // Entries from the set-up are dropped first, so whatever is found afterwards was added by
  // SetSolid.
  Owner->Levels.clear();
  Owned->SetSolid(0xFF000000u);
  ASSERT_FALSE(Owner->Levels.empty());
  EXPECT_EQ(Owner->Levels.back(), 2);
}

}  // namespace
