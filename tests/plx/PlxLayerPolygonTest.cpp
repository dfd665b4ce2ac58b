// Polygon, text and shape layers: the fit of the outline, the margin, the stored form, the text's
// table of values, the typing entrance and the nine shapes' outlines.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>
#include <thread>

#include "platform/base/StringList.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxCrc32.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxLayerTestClasses.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxXml.h"
#include "support/PixelTestSupport.h"

namespace {

// An empty update bracket closed at level 2, the level at which a layer draws its content again.
// Changes made straight on the outline, such as AddPoints on Polygon(), are followed by this call
// so that the bitmap and the adaptive outline catch up.
void PolygonTestRedraw(TPlxLayer* Layer) {
  Layer->BeginUpdate();
  Layer->EndUpdate(2);
}

// Sums over the contours, so an outline in several pieces gives one total and an empty polygon
// gives 0.
size_t PolygonTestPointCount(const TPolygon32& Polygon) {
  size_t n = 0;
  for (const auto& contour : Polygon.Points()) n += contour.size();
  return n;
}

}  // namespace

using PlxLayerPolygonTest = PlxLayerTest;

// The given outline has its own coordinates and the layer scales each axis on its own. Its box is
// 20 x 20 and the client 200 x 100, so x grows tenfold and y fivefold: (10, 10) lands at (101, 1)
// and (20, 30) at (201, 101).
TEST_F(PlxLayerPolygonTest, TheOutlineIsStretchedOntoTheClientUnlessItsBoxIsFlat) {
  auto* layer = AddLayer<TPlxLayerPolygon>(TFloatRect(0, 0, 202, 102));
  EXPECT_FALSE(layer->Prop());
  layer->Polygon()->AddPoints(FixedPoints({TFloatPoint(10, 10), TFloatPoint(20, 30), TFloatPoint(0, 30)}));
  PolygonTestRedraw(layer);
  const TFloatRect box = layer->AdaptivePolygon()->GetBoundingRect();
  EXPECT_NEAR(box.Left, 1, 1e-3);
  EXPECT_NEAR(box.Top, 1, 1e-3);
  EXPECT_NEAR(box.Right, 201, 1e-3);
  EXPECT_NEAR(box.Bottom, 101, 1e-3);
  // At y = 60 the triangle reaches about 59 to either side of x = 101, so (100, 60) lies well
  // inside. At y = 10 it reaches about 9, which leaves (5, 10) far outside.
  EXPECT_EQ(layer->Bitmap()->Pixel(100, 60), 0xFF000000u) << "filled inside";
  EXPECT_EQ(layer->Bitmap()->Pixel(5, 10) >> 24, 0u) << "outside stays clear";

  layer->Polygon()->Clear();
  // Both points have x = 5, so the box has no width to divide by. The points then keep their own
  // coordinates instead of being stretched.
  layer->Polygon()->AddPoints(FixedPoints({TFloatPoint(5, 5), TFloatPoint(5, 40)}));
  PolygonTestRedraw(layer);
  const TFloatRect flat = layer->AdaptivePolygon()->GetBoundingRect();
  EXPECT_EQ(flat.Left, 5);
  EXPECT_EQ(flat.Bottom, 40);
}

// The polygon layer stores how it is painted but not its points, so code that loads one has to
// give it an outline again before there is anything to draw.
TEST_F(PlxLayerPolygonTest, ASavedPolygonReloadsWithFillAndStrokeButNoOutline) {
  auto* layer = AddLayer<TPlxLayerPolygon>(TFloatRect(0, 0, 50, 40));
  layer->Polygon()->AddPoints(FixedPoints({TFloatPoint(0, 0), TFloatPoint(9, 0), TFloatPoint(0, 9)}));
  layer->Fill()->SetSolid(0xFF123456u);
  layer->Stroke()->SetEnable(true);
  layer->Stroke()->SetSolid(0xFF654321u);
  QString text;
  ASSERT_TRUE(layer->SaveToString(text));
  // The fill is written as a child element under its own class name. Renaming that class would
  // change the stored form.
  EXPECT_TRUE(text.contains(QStringLiteral("<TPlxFillPolygon"))) << text.toStdString();
  auto* loaded = TPlxLayerPolygon::Create(Page);
  ASSERT_TRUE(loaded->LoadFromString(text));
  EXPECT_EQ(loaded->Fill()->Solid(), 0xFF123456u);
  EXPECT_EQ(loaded->Stroke()->Solid(), 0xFF654321u);
  EXPECT_TRUE(loaded->Stroke()->Enable());
  // The saved layer had three points, so an empty list here shows that the outline is left out of
  // the text and not merely unchanged.
  EXPECT_TRUE(loaded->Polygon()->Points().empty());
}

// A relative width is a share of the client's smaller side, so the margin has to be worked out
// again whenever the client changes size.
TEST_F(PlxLayerPolygonTest, AShapesRelativeStrokeSetsTheMarginFromItsSmallerSide) {
  auto* shape = AddLayer<TPlxLayerShapeRhombus>(TFloatRect(0, 0, 50, 40));
  shape->Stroke()->SetEnable(true);
  shape->Stroke()->SetWidth(0.1f);
  shape->SetClient(TFloatRect(0, 0, 200, 100));
  // The smaller side of 200 x 100 is 100, which gives 0.1 * 100 / 1.2 + 1 = 9.333. The bottom
  // margin is the same as the left one, although the two sides of the client differ.
  EXPECT_NEAR(shape->Margin().Left, 0.1 * 100 / 1.2 + 1, 1e-3);
  EXPECT_NEAR(shape->Margin().Bottom, 0.1 * 100 / 1.2 + 1, 1e-3);
}

TEST_F(PlxLayerPolygonTest, APrintLeavesTheLayersOwnPictureWithOrWithoutAStroke) {
  // A print draws the layer at the print's size in its own bitmaps and then gives them back: the
  // stroke, drawn in a scratch bitmap of its own, never takes the place of the layer's picture.
  for (const bool stroked : {false, true}) {
    SCOPED_TRACE(stroked ? "stroked" : "filled only");
    auto* shape = AddLayer<TPlxLayerShapeRect>(TFloatRect(20, 10, 120, 70));
    shape->Stroke()->SetEnable(stroked);
    shape->Stroke()->SetWidth(4);
    PolygonTestRedraw(shape);
    // Copies are taken, not pointers, because the comparison after the prints needs the pixels as
    // they were before them.
    TBitmap32 picture, buffer;
    picture.Assign(*shape->Bitmap());
    buffer.Assign(*shape->Buffer());
    // An empty picture could not show whether a print had put another bitmap in its place.
    ASSERT_FALSE(picture.Empty());
    TBitmap32 first(200, 120), second(200, 120);
    first.Clear(0);
    second.Clear(0);
    shape->Print(&first);
    // Printing twice shows that the first print leaves nothing behind that changes the second,
    // such as a bitmap still at the print's size.
    shape->Print(&second);
    EXPECT_TRUE(SamePixels(first, second));
    EXPECT_TRUE(SamePixels(*shape->Bitmap(), picture));
    EXPECT_TRUE(SamePixels(*shape->Buffer(), buffer));
    // The layer belongs to the page's list, so it is freed here to let the second pass start
    // without it.
    shape->Free();
  }
}

// --- Text -----------------------------------------------------------------------------------------

class PlxLayerTextTest : public PlxLayerTest {
protected:
  TPlxLayerText* TextLayer(const QString& Text) {
    auto* layer = AddLayer<TPlxLayerText>(TFloatRect(0, 0, 120, 40));
    layer->Text()->SetText(Text);
    // The rectangle is set again after the text, so a test starts from 120 x 40 whatever setting
    // the text did to the layer's size.
    layer->SetPosition(TFloatRect(0, 0, 120, 40));
    return layer;
  }
};

// Text differs from a plain polygon layer in its defaults: proportions are kept, the gaps between
// letters can be hit, and the outline is not stretched onto the client.
TEST_F(PlxLayerTextTest, DefaultsAndTheShadowedTextKeepsAClearGround) {
  auto* layer = TextLayer(QStringLiteral("Hi"));
  EXPECT_TRUE(layer->Prop());
  EXPECT_FALSE(layer->HitAlpha());
  EXPECT_FALSE(layer->Adaptive());
  EXPECT_FLOAT_EQ(layer->Stroke()->Width(), 0.3f);
  layer->Fill()->SetSolid(0xFFFF0000u);
  PolygonTestRedraw(layer);
  EXPECT_EQ(layer->Bitmap()->Pixel(0, 0), 0x00FF0000u) << "the fill's colour at alpha 0";
  TPlxEffectShadow* shadow = nullptr;
  // The shadow is looked up by its type, so the test does not depend on its place in the list of
  // effects.
  for (TPlxObject* item : layer->Effects()->Items())
    if (auto* s = dynamic_cast<TPlxEffectShadow*>(item)) shadow = s;
  ASSERT_NE(shadow, nullptr);
  shadow->SetEnable(true);
  PolygonTestRedraw(layer);
  // The mask drops alpha and compares the colour alone: with the shadow on, the red of the fill
  // must be gone from the empty corner.
  EXPECT_EQ(layer->Bitmap()->Pixel(0, 0) & 0x00FFFFFFu, 0u) << "no prepared background";
}

TEST_F(PlxLayerTextTest, TheDatabaseTagTakesItsValueFromTheViewsTable) {
  TStringList table;
  // The table mixes the three line ends, holds one name twice in different case, has a value with
  // an equals sign in it and ends with a name without a value. The cases below lean on each of
  // these.
  table.SetText(QStringLiteral("Name=Anna\r\nname=Other\nCity=Kazan=Volga\rEmpty="));
  View.Table = &table;
  struct Case {
    const char* Tag;
    const char* Text;
  };
  // NAME finds "Name" because case is ignored, and the first of the two entries wins, so the value
  // is Anna and not Other. A value starts after the first equals sign, hence "Kazan=Volga". An
  // unknown name empties the text, while an empty tag leaves it alone.
  const Case cases[] = {{"NAME", "Anna"}, {"City", "Kazan=Volga"}, {"Missing", ""}, {"Empty", ""}, {"", "kept"}};
  for (const Case& c : cases) {
    // A new layer per case makes "kept" the starting text, so a result cannot be left over from
    // the case before.
    auto* layer = TextLayer(QStringLiteral("kept"));
    layer->SetDatabaseTag(QString::fromUtf8(c.Tag));
    EXPECT_EQ(layer->Text()->Text(), QString::fromUtf8(c.Text)) << c.Tag;
  }
  auto* layer = TextLayer(QStringLiteral("x"));
  StartHistory();
  layer->SetDatabaseTag(QStringLiteral("City"));
  // The number of entries is read and not assumed, since one call changes both the tag and the
  // text. Undoing that many must bring both back.
  const int32_t entries = History.Count();
  EXPECT_GE(entries, 1);
  layer->SetDatabaseTag(QStringLiteral("City"));
  EXPECT_EQ(History.Count(), entries) << "the same tag records nothing";
  for (int32_t i = 0; i < entries; ++i) History.Undo();
  EXPECT_TRUE(layer->DatabaseTag().isEmpty());
  EXPECT_EQ(layer->Text()->Text(), QStringLiteral("x"));
  // Loading stores the tag without asking the table; a copy does not take it.
  QString text;
  layer->SetDatabaseTag(QStringLiteral("Name"));
  // The text is changed after the tag has filled in "Anna". Loading with the table still set must
  // then give "own"; a loader that asked the table would give "Anna".
  layer->Text()->SetText(QStringLiteral("own"));
  ASSERT_TRUE(layer->SaveToString(text));
  auto* loaded = TPlxLayerText::Create(Page);
  ASSERT_TRUE(loaded->LoadFromString(text));
  EXPECT_EQ(loaded->DatabaseTag(), QStringLiteral("Name"));
  EXPECT_EQ(loaded->Text()->Text(), QStringLiteral("own"));
  auto* copy = TPlxLayerText::Create(Page);
  copy->Assign(layer);
  // Assign carries the text over without the tag, so the copy is not tied to the table.
  EXPECT_TRUE(copy->DatabaseTag().isEmpty());
  EXPECT_EQ(copy->Text()->Text(), QStringLiteral("own"));
  // The table is a local of this test, so the view lets go of it here. The rest of the test also
  // needs a view without one.
  View.Table = nullptr;
  auto* alone = TextLayer(QStringLiteral("stay"));
  alone->SetDatabaseTag(QStringLiteral("Name"));
  EXPECT_EQ(alone->Text()->Text(), QStringLiteral("stay")) << "no table: the tag is only stored";
}

// The bound holds when a document is read and depends on the unit: a relative blur is brought into
// 0 .. PlxTextMaxShadowSmooth, while a blur in pixels is taken as it stands, so 7 stays 7.
TEST_F(PlxLayerTextTest, AReadShadowBlursByAtMostATenthOfTheText) {
  struct Case {
    const char* Name;
    bool Persent;
    float Stored, Read;
  };
  const Case cases[] = {
      {"relative within range", true, 0.04f, 0.04f},
      {"relative far beyond", true, 3080, PlxTextMaxShadowSmooth},
      {"relative just beyond", true, 0.5f, PlxTextMaxShadowSmooth},
      {"relative below 0", true, -2, 0},
      {"in pixels: kept", false, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* layer = TextLayer(QStringLiteral("Hi"));
    TPlxEffectShadow* shadow = nullptr;
    for (TPlxObject* item : layer->Effects()->Items())
      if (auto* s = dynamic_cast<TPlxEffectShadow*>(item)) shadow = s;
    ASSERT_NE(shadow, nullptr);
    // The unit is set on the layer before saving, so the text already carries it and the stored
    // blur is the one value that the test has to put in.
    shadow->SetPersent(c.Persent);
    shadow->SetEnable(true);
    QString text;
    ASSERT_TRUE(layer->SaveToString(text));
    // The stored value as a document written elsewhere may hold it.
    const QString smooth = QStringLiteral("Smooth=\"%1\"").arg(double(c.Stored));
    // The attribute goes in right behind the element's name, and the third group puts back the
    // space or bracket that was matched there. The number is written with six significant digits,
    // so 0.04f appears as 0.04.
    text.replace(QRegularExpression(QStringLiteral("(<TPlxEffectShadow[^>]*?)( Smooth=\"[^\"]*\")?( |/>|>)")),
                 QStringLiteral("\\1 ") + smooth + QStringLiteral("\\3"));
    // Without this check, a pattern that no longer matches would leave the layer's own blur in the
    // text and the case would test nothing.
    ASSERT_TRUE(text.contains(smooth)) << text.toStdString();
    auto* loaded = TPlxLayerText::Create(Page);
    ASSERT_TRUE(loaded->LoadFromString(text));
    TPlxEffectShadow* back = nullptr;
    for (TPlxObject* item : loaded->Effects()->Items())
      if (auto* s = dynamic_cast<TPlxEffectShadow*>(item)) back = s;
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->Smooth(), c.Read);
  }
}

// While the entrance runs, Paint builds the outline from the first letters and leaves it in the
// layer's polygon. That makes the polygon comparable with one drawn for a known number of letters.
TEST_F(PlxLayerTextTest, TheTypingEntranceShowsTheFirstLettersUntilTheNextRedraw) {
  struct Case {
    float P;
    int32_t Letters;
  };
  // Spaces are not counted: 3 letters at 0.5 give 2, at 0.34 give 1.
  for (const Case c : {Case{0.5f, 2}, Case{0.34f, 1}, Case{1.0f, 3}}) {
    auto* layer = TextLayer(QStringLiteral("a b c"));
    TPolygon32 expected;
    TFloatRect client = layer->Client();
    TFloatRect location = layer->Location();
    TPlxGraphic2::LocalLocation(location, client);
    TFloatRect filter;
    // The expected outline comes from the same text object with an explicit limit on the letters,
    // drawn into a polygon of its own so that the layer is not touched before Paint.
    layer->Text()->DrawPolygon(expected, client, c.Letters, filter);
    layer->SetLayerAnimation(laCharByCharIn);
    layer->SetProgressAnimation(c.P);
    TBitmap32 target;
    target.SetSize(200, 100);
    target.Clear(0);
    layer->Paint(&target, pf_Bitmap);
    EXPECT_EQ(layer->Polygon()->Points().size(), expected.Points().size()) << c.P;
    const TFloatRect shown = layer->Polygon()->GetBoundingRect(), want = expected.GetBoundingRect();
    // The right edge is compared as well as the number of contours, because a different letter
    // could have as many contours as the expected one.
    EXPECT_FLOAT_EQ(shown.Right, want.Right) << c.P;
    // Matching outlines do not prove that anything reached the target, so one pixel that is not
    // clear is looked for in the layer's 120 x 40 area.
    bool any = false;
    for (int32_t y = 0; y < 40 && !any; ++y)
      for (int32_t x = 0; x < 120 && !any; ++x) any = (target.Pixel(x, y) >> 24) != 0;
    EXPECT_TRUE(any);
  }
  auto* layer = TextLayer(QStringLiteral("a b c"));
  TPolygon32 full;
  // The full outline is copied first, because the Paint below replaces the layer's polygon with
  // that of a single letter.
  full.Assign(*layer->Polygon());
  layer->SetLayerAnimation(laCharByCharIn);
  layer->SetProgressAnimation(0.34f);
  TBitmap32 target;
  target.SetSize(200, 100);
  layer->Paint(&target, pf_Bitmap);
  // The animation and its progress of 0.34 are still set here, so it is the update alone that
  // brings the remaining letters back.
  PolygonTestRedraw(layer);
  EXPECT_EQ(layer->Polygon()->Points().size(), full.Points().size()) << "a level-2 update brings the full text";
}

// --- Shapes ---------------------------------------------------------------------------------------

using PlxLayerShapeTest = PlxLayerTest;

// The counts are fixed numbers, so a change to how finely a curve is divided shows up here. A star
// has two points per beam: 10 points for its 5 beams.
TEST_F(PlxLayerShapeTest, EachKindBuildsItsNumberOfPoints) {
  struct Case {
    QString Class;
    size_t Points;
  };
  const Case cases[] = {{TPlxLayerShapeArrow::StaticClassName(), 7},   {TPlxLayerShapeRect::StaticClassName(), 104},
                        {TPlxLayerShapeStar::StaticClassName(), 10},   {TPlxLayerShapeCircle::StaticClassName(), 100},
                        {TPlxLayerShapeSemicircle::StaticClassName(), 51}, {TPlxLayerShapeArc::StaticClassName(), 102},
                        {TPlxLayerShapeParallelogram::StaticClassName(), 4},
                        {TPlxLayerShapeTrapeze::StaticClassName(), 4}, {TPlxLayerShapeRhombus::StaticClassName(), 4}};
  for (const Case& c : cases) {
    // The shapes are made through the class table by name, which also checks that each one is
    // registered.
    const TPlxClassInfo* info = FindPlxClass(c.Class);
    ASSERT_NE(info, nullptr) << c.Class.toStdString();
    auto* shape = dynamic_cast<TPlxLayerShape*>(info->Create(Page));
    ASSERT_NE(shape, nullptr);
    // Setting the position is what makes the shape build its outline; no points are added from
    // outside as with a plain polygon.
    shape->SetPosition(TFloatRect(0, 0, 202, 102));
    EXPECT_EQ(PolygonTestPointCount(*shape->Polygon()), c.Points) << c.Class.toStdString();
    // The outline's box covers the client exactly.
    const TFloatRect box = shape->AdaptivePolygon()->GetBoundingRect();
    const TFloatRect client = shape->Client();
    EXPECT_NEAR(box.Width(), client.Width(), 0.01) << c.Class.toStdString();
    EXPECT_NEAR(box.Height(), client.Height(), 0.01) << c.Class.toStdString();
  }
  auto* rect = AddLayer<TPlxLayerShapeRect>(TFloatRect(0, 0, 50, 40));
  // With no radius the rounded corners fall away and one point per corner is left, 4 in place of
  // 104.
  rect->SetRadius(0);
  EXPECT_EQ(PolygonTestPointCount(*rect->Polygon()), 4u);
}

// The setters bring a value into range instead of refusing it, so the getter may return something
// other than what was set. The star's beams, for example, are held to 3 .. 1000.
TEST_F(PlxLayerShapeTest, SettersClampAndUndoRestores) {
  auto* star = AddLayer<TPlxLayerShapeStar>(TFloatRect(0, 0, 50, 40));
  auto* rect = AddLayer<TPlxLayerShapeRect>(TFloatRect(0, 0, 50, 40));
  auto* arc = AddLayer<TPlxLayerShapeArc>(TFloatRect(0, 0, 50, 40));
  auto* trapeze = AddLayer<TPlxLayerShapeTrapeze>(TFloatRect(0, 0, 50, 40));
  auto* arrow = AddLayer<TPlxLayerShapeArrow>(TFloatRect(0, 0, 50, 40));
  auto* para = AddLayer<TPlxLayerShapeParallelogram>(TFloatRect(0, 0, 50, 40));
  star->SetBeamCount(2);
  EXPECT_EQ(star->BeamCount(), 3);
  star->SetBeamCount(5000);
  EXPECT_EQ(star->BeamCount(), 1000);
  star->SetBeamSize(2);
  EXPECT_FLOAT_EQ(star->BeamSize(), 0.99f);
  rect->SetRadius(0.8f);
  EXPECT_FLOAT_EQ(rect->Radius(), 0.5f);
  arc->SetThickness(0);
  EXPECT_FLOAT_EQ(arc->Thickness(), 0.01f);
  // The two parts of a point are clamped on their own: (2, -3) becomes (1, -1), and the arrow's
  // (-1, 7) becomes (0, 1).
  trapeze->SetSlope(TFloatPoint(2, -3));
  EXPECT_EQ(trapeze->Slope().X, 1);
  EXPECT_EQ(trapeze->Slope().Y, -1);
  arrow->SetSize(TFloatPoint(-1, 7));
  EXPECT_EQ(arrow->Size().X, 0);
  EXPECT_EQ(arrow->Size().Y, 1);
  arrow->SetSlope(-9);
  EXPECT_FLOAT_EQ(arrow->Slope(), -0.5f);
  // Comparisons with NaN are false, so a plain minimum and maximum cannot be relied on to stop it.
  // The slope must still come out as a usable number.
  para->SetSlope(std::nanf(""));
  EXPECT_FLOAT_EQ(para->Slope(), 0.1f);

  // The 5 is set before the history starts, so the change to 7 is the one recorded and a single
  // Undo leads back to 5.
  star->SetBeamCount(5);
  StartHistory();
  star->SetBeamCount(7);
  EXPECT_EQ(PolygonTestPointCount(*star->Polygon()), 14u);
  History.Undo();
  EXPECT_EQ(star->BeamCount(), 5);
  EXPECT_EQ(PolygonTestPointCount(*star->Polygon()), 10u) << "undo redraws the star";
}

// Reading keeps a count that the setter would refuse, and the bound is applied when the outline is
// built. A document therefore does not change by being opened and saved.
TEST_F(PlxLayerShapeTest, StoredStarCountsAreDrawnWithinTheSettersBound) {
  struct Case {
    const char* Count;
    size_t Points;
  };
  // Too few beams are not raised to 3: one beam gives 2 points, and zero or fewer give none. Two
  // thousand million is cut to 1000 beams, so 2000 points; doubling the raw count would not even
  // fit in 32 bits.
  const Case cases[] = {{"1", 2}, {"0", 0}, {"-4", 0}, {"2000000000", 2000}};
  for (const Case& c : cases) {
    auto* star = AddLayer<TPlxLayerShapeStar>(TFloatRect(0, 0, 50, 40));
    ASSERT_TRUE(star->LoadFromString(QStringLiteral("<TPlxLayerShapeStar BeamCount=\"%1\" Prop=\"0\"/>")
                                         .arg(QString::fromLatin1(c.Count))));
    // The new size makes the star build its outline from the count just read.
    star->SetPosition(TFloatRect(0, 0, 60, 50));
    EXPECT_EQ(PolygonTestPointCount(*star->Polygon()), c.Points) << c.Count;
    QString text;
    ASSERT_TRUE(star->SaveToString(text));
    EXPECT_TRUE(text.contains(QStringLiteral("BeamCount=\"%1\"").arg(QString::fromLatin1(c.Count))))
        << "the stored count is written back as read";
  }
}

// An arrow has two sets of defaults: a new one starts with 0.2 and 0.3, while one read without the
// attributes gets 0.1 and 0.1.
TEST_F(PlxLayerShapeTest, ArrowDefaultsTrapezeAndHeadOnlyArrow) {
  auto* arrow = AddLayer<TPlxLayerShapeArrow>(TFloatRect(0, 0, 50, 40));
  EXPECT_EQ(arrow->Size().X, 0.2f);
  EXPECT_EQ(arrow->Size().Y, 0.3f);
  ASSERT_TRUE(arrow->LoadFromString(QStringLiteral("<TPlxLayerShapeArrow/>")));
  EXPECT_EQ(arrow->Size().X, 0.1f);
  EXPECT_EQ(arrow->Size().Y, 0.1f);
  QString text;
  ASSERT_TRUE(arrow->SaveToString(text));
  // A size equal to the reading default is left out of the text. The writer and the reader must
  // agree on that 0.1, or an arrow would change its size on the way through a document.
  EXPECT_FALSE(text.contains(QStringLiteral("Size."))) << text.toStdString();

  // A head as long as the client: no shaft, the base at x = 0 and the outer corners at -s.
  arrow->SetSize(TFloatPoint(1, 0.3f));
  arrow->SetSlope(0.1f);
  arrow->SetPosition(TFloatRect(0, 0, 102, 52));
  // This refers to the contour inside the layer, so nothing that rebuilds the outline may come
  // between here and the last use of head.
  const auto& head = arrow->Polygon()->Points().front();
  ASSERT_EQ(head.size(), 7u);
  EXPECT_EQ(FloatPoint(head[1]).X, 0);
  // The client is 100 wide (102 less 1 on either side), so a slope of 0.1 puts the corner at -0.1
  // * 100 = -10.
  EXPECT_NEAR(FloatPoint(head[2]).X, -10, 1e-3);

  auto* trapeze = AddLayer<TPlxLayerShapeTrapeze>(TFloatRect(0, 0, 50, 40));
  // With the equal sides turned off, the two parts of the slope act apart, which lets one corner
  // be pushed outwards alone.
  trapeze->SetIsosceles(false);
  trapeze->SetSlope(TFloatPoint(0.1f, -0.2f));
  trapeze->SetPosition(TFloatRect(0, 0, 102, 52));
  const auto& t = trapeze->Polygon()->Points().front();
  ASSERT_EQ(t.size(), 4u);
  // The negative slope adds 0.2 * 100 = 20 to a top edge that would end at 99, so the raw outline
  // reaches 119.
  EXPECT_NEAR(FloatPoint(t[1]).X, 99 + 20, 1e-3) << "the top-right corner lies right of w";
  const TFloatRect box = trapeze->AdaptivePolygon()->GetBoundingRect();
  // The raw outline is wider than the client, yet after stretching its box must be just as wide as
  // the client again.
  EXPECT_NEAR(box.Right, trapeze->Client().Right - trapeze->Client().Left + box.Left, 0.01);
}

TEST_F(PlxLayerShapeTest, EveryKindRoundTripsAndDrawsTheSameOnAWorkerThread) {
  const QString classes[] = {TPlxLayerPolygon::StaticClassName(),
                             TPlxLayerText::StaticClassName(),
                             TPlxLayerImage::StaticClassName(),
                             TPlxLayerLogo::StaticClassName(),
                             TPlxLayerPicture::StaticClassName(),
                             TPlxLayerShapeArrow::StaticClassName(),
                             TPlxLayerShapeRect::StaticClassName(),
                             TPlxLayerShapeStar::StaticClassName(),
                             TPlxLayerShapeCircle::StaticClassName(),
                             TPlxLayerShapeSemicircle::StaticClassName(),
                             TPlxLayerShapeParallelogram::StaticClassName(),
                             TPlxLayerShapeTrapeze::StaticClassName(),
                             TPlxLayerShapeRhombus::StaticClassName(),
                             TPlxLayerShapeArc::StaticClassName()};
  for (const QString& name : classes) {
    const TPlxClassInfo* info = FindPlxClass(name);
    ASSERT_NE(info, nullptr) << name.toStdString();
    auto* layer = dynamic_cast<TPlxLayerBitmap*>(info->Create(Page));
    ASSERT_NE(layer, nullptr);
    // The image kinds and the plain polygon get no content on purpose; they are the layers
    // expected to stay blank further down.
    if (auto* text = dynamic_cast<TPlxLayerText*>(layer)) text->Text()->SetText(QStringLiteral("Ab"));
    if (auto* polygon = dynamic_cast<TPlxLayerPolygon*>(layer)) {
      polygon->Fill()->SetSolid(0xFF2080C0u);
      polygon->Stroke()->SetEnable(true);
    }
    layer->SetPosition(TFloatRect(3, 4, 83, 54));
    QString text;
    ASSERT_TRUE(layer->SaveToString(text));
    // A shape's margin follows its client, so each drawing starts from the state that was saved.
    PolygonTestRedraw(layer);
    // A copy is kept, so later work on the layer cannot change what the loaded ones are compared
    // with.
    TBitmap32 before;
    before.Assign(*layer->Buffer());
    auto* loaded = dynamic_cast<TPlxLayerBitmap*>(info->Create(Page));
    // Loading closes with a level-2 update, which draws.
    ASSERT_TRUE(loaded->LoadFromString(text)) << name.toStdString();
    EXPECT_TRUE(SamePixels(before, *loaded->Buffer())) << name.toStdString();
    // The layer is created here, on the thread that owns the page, and the worker does the loading
    // and drawing. The join follows at once, so the two threads do not touch the page at the same
    // time.
    auto* other = dynamic_cast<TPlxLayerBitmap*>(info->Create(Page));
    TBitmap32 worker;
    std::thread([&] {
      // If loading fails, worker stays empty and the comparison after the join reports it; no
      // assertion is made inside the thread.
      if (other->LoadFromString(text)) worker.Assign(*other->Buffer());
    }).join();
    EXPECT_TRUE(SamePixels(before, worker)) << name.toStdString();
    bool drawn = false;
    for (int32_t y = 0; y < before.Height() && !drawn; ++y)
      for (int32_t x = 0; x < before.Width() && !drawn; ++x) drawn = (before.Pixel(x, y) >> 24) != 0;
    // Two blank buffers would also be equal, so this checks which kinds really draw: shapes and
    // text do, while a polygon without points and image layers without a picture do not.
    EXPECT_EQ(drawn, dynamic_cast<TPlxLayerShape*>(layer) || dynamic_cast<TPlxLayerText*>(layer))
        << name.toStdString();
  }
}

// --- Redrawing ------------------------------------------------------------------------------------

namespace {

// The usual CRC-32 form, started with all bits set and inverted at the end. It runs over width *
// height * 4 bytes of memory as one block, and the product is formed in 64 bits.
uint32_t PolygonTestCrc(const TBitmap32& Bitmap) {
  return ~PlxCrc32Update(0xFFFFFFFFu, Bitmap.Bits(), int64_t{Bitmap.Width()} * Bitmap.Height() * 4);
}

}  // namespace

// Redraws reuse the fills' renderings, draw unturned layers by whole pixels and leave the clearing of
// the bitmap to the fill's surface. The pixels are those these layers have always had (the sums were
// taken from the drawing that rendered everything anew each time), on the first redraw and after.
TEST_F(PlxLayerShapeTest, RedrawsKeepThePixelsTheLayersAlwaysHad) {
  // The history also takes in the set-up below. The loop undoes just its own last two changes, so
  // those earlier entries stay in place.
  StartHistory();
  // The edges lie between whole pixels, so the sum also covers how a fractional position is
  // rounded.
  auto* rounded = AddLayer<TPlxLayerShapeRect>(TFloatRect(3.3f, 4.6f, 83.7f, 58.2f));
  rounded->SetRounded(true);
  rounded->Fill()->SetMode(fm_Gradient);
  rounded->Fill()->Gradient()->SetColors({0xFFFF0000u, 0xFFFFFF00u, 0xFF0000FFu});
  rounded->Fill()->Gradient()->SetStyle(gsRadialC);
  rounded->Fill()->Gradient()->SetAngle(25);
  rounded->Fill()->SetTransparent(0.2f);
  // Absolute widths: a relative one sets the margin from the client, which the margin moves.
  rounded->Stroke()->SetEnable(true);
  rounded->Stroke()->SetPersent(false);
  rounded->Stroke()->SetWidth(2);
  rounded->Stroke()->SetStyle(ss_Dash);

  auto* star = AddLayer<TPlxLayerShapeStar>(TFloatRect(10, 5, 70, 55), 30);
  star->Fill()->SetSolid(0xFF20A040u);
  star->Fill()->SetGrowEnable(true);
  star->Fill()->SetGrowWidth(3);
  star->Stroke()->SetEnable(true);
  star->Stroke()->SetPersent(false);
  star->Stroke()->SetWidth(1.5f);

  auto* triangle = AddLayer<TPlxLayerPolygon>(TFloatRect(10, 10, 90, 50));
  triangle->Polygon()->AddPoints(FixedPoints({TFloatPoint(0, 0), TFloatPoint(8, 0), TFloatPoint(4, 6)}));
  triangle->Fill()->SetMode(fm_Gradient);
  triangle->Fill()->Gradient()->SetColors({0xFF000000u, 0xFFFFFFFFu});
  triangle->Fill()->Gradient()->SetReverse(true);
  triangle->Fill()->SetTransparent(0.4f);

  auto* text = AddLayer<TPlxLayerText>(TFloatRect(0, 0, 120, 40));
  // The font is named because the sum depends on the exact outlines of the letters, and another
  // font would give other pixels.
  text->Text()->SetFont(QStringLiteral("DejaVu Sans"));
  text->Text()->SetText(QStringLiteral("Ab\ncd"));
  text->SetPosition(TFloatRect(2, 3, 122, 43));
  text->Stroke()->SetEnable(true);
  text->Fill()->SetSolid(0xFFF0E0C0u);

  struct TCase {
    const char* Name;
    TPlxLayerPolygon* Layer;
    uint32_t Crc;
  } cases[] = {
      {"rounded gradient", rounded, 508690820u},
      {"turned star", star, 3526442139u},
      {"triangle", triangle, 3046117259u},
      {"text", text, 2271828215u},
  };
  // Four redraws per layer: the first renders, the second may reuse what is stored, the third must
  // notice the new colours, and the fourth must return to the old picture.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PolygonTestRedraw(c.Layer);
    EXPECT_EQ(PolygonTestCrc(*c.Layer->Buffer()), c.Crc);
    PolygonTestRedraw(c.Layer);
    EXPECT_EQ(PolygonTestCrc(*c.Layer->Buffer()), c.Crc) << "the second redraw";
    // Both colours are changed because some cases paint with the solid one and others with the
    // gradient; either way one of the two shows. They make two history entries, matched by the two
    // Undo calls.
    c.Layer->Fill()->SetSolid(0xFF0000FFu);
    c.Layer->Fill()->Gradient()->SetColors({0xFF00FF00u, 0xFF0000FFu});
    PolygonTestRedraw(c.Layer);
    EXPECT_NE(PolygonTestCrc(*c.Layer->Buffer()), c.Crc) << "a new colour shows";
    History.Undo();
    History.Undo();
    PolygonTestRedraw(c.Layer);
    EXPECT_EQ(PolygonTestCrc(*c.Layer->Buffer()), c.Crc) << "undone";
  }

  // A frame of the typing entrance draws the first letters through the same steps.
  text->SetLayerAnimation(laCharByCharIn);
  text->SetProgressAnimation(0.5f);
  TBitmap32 frame(200, 100);
  frame.Clear(0);
  text->Paint(&frame, pf_Bitmap);
  EXPECT_EQ(PolygonTestCrc(frame), 1373304310u);
}
