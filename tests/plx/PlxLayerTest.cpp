// Layers: defaults, transparency and its history, the alpha hit test, IDs in documents, the group
// move, selection, the hover highlight, handle drags with snapping, and the view's corner handles.
#include <gtest/gtest.h>

#include <cmath>

#include "plx/PlxEffect.h"
#include "plx/PlxFilter.h"
#include "plx/PlxLayerTestClasses.h"
#include "plx/PlxXml.h"

namespace {

// Positions pass through float rotation and scaling, so they are compared with a tolerance and not
// bit for bit.
void ExpectRectNear(const TFloatRect& A, const TFloatRect& B, float Tolerance = 1e-3f) {
  EXPECT_NEAR(A.Left, B.Left, Tolerance);
  EXPECT_NEAR(A.Top, B.Top, Tolerance);
  EXPECT_NEAR(A.Right, B.Right, Tolerance);
  EXPECT_NEAR(A.Bottom, B.Bottom, Tolerance);
}

// A drag of a layer's handle: press at From, move by Delta in one step, release.
void DragBy(TPlxLayer* Layer, const TFloatPoint& From, const TFloatPoint& Delta, TShiftState Shift = {}) {
  // The release is at the same point as the move, so it adds no further shift of its own.
  Layer->MouseDown(mbLeft, Shift, From);
  Layer->MouseMove(Shift, TFloatPoint(From.X + Delta.X, From.Y + Delta.Y));
  Layer->MouseUp(mbLeft, Shift, TFloatPoint(From.X + Delta.X, From.Y + Delta.Y));
}

}  // namespace

// The order of the effects matters as much as their number, since other code may reach them by
// index. The layer is 40 x 20 and has no margin here, so the bitmap and the buffer have just that
// size.
TEST_F(PlxLayerTest, ANewLayerHasItsDefaultsAndRendersItsContent) {
  auto* layer = AddLayer(TFloatRect(10, 10, 50, 30));
  EXPECT_EQ(layer->Page(), Page);
  EXPECT_EQ(layer->View(), &View);
  EXPECT_EQ(layer->Owner(), Page->Layers) << "a page given as owner hands the layer to its list";
  EXPECT_EQ(Page->Layers->IndexOf(layer), 0);
  ASSERT_EQ(layer->Filters()->Count(), 1);
  EXPECT_TRUE(dynamic_cast<TPlxFilterMask*>(layer->Filters()->Item(0)));
  ASSERT_EQ(layer->Effects()->Count(), 5);
  EXPECT_TRUE(dynamic_cast<TPlxEffectConture*>(layer->Effects()->Item(0)));
  EXPECT_TRUE(dynamic_cast<TPlxEffectFrame*>(layer->Effects()->Item(1)));
  EXPECT_TRUE(dynamic_cast<TPlxEffectGlow*>(layer->Effects()->Item(2)));
  EXPECT_TRUE(dynamic_cast<TPlxEffectShadow*>(layer->Effects()->Item(3)));
  EXPECT_TRUE(dynamic_cast<TPlxEffectReflect*>(layer->Effects()->Item(4)));
  EXPECT_EQ(layer->Transparent(), 0);
  EXPECT_EQ(layer->ID(), -1);
  EXPECT_TRUE(layer->HitAlpha());
  EXPECT_EQ(layer->HitAlphaSize(), 5);
  EXPECT_FALSE(layer->Prop());
  EXPECT_EQ(layer->DragMode(), ldm_None);
  EXPECT_EQ(layer->LayerAnimation(), laNone);
  EXPECT_EQ(layer->ProgressAnimation(), 1.0f);
  ASSERT_EQ(layer->Bitmap()->Width(), 40);
  ASSERT_EQ(layer->Buffer()->Width(), 40);
  ASSERT_EQ(layer->Buffer()->Height(), 20);
  EXPECT_EQ(layer->Buffer()->Pixel(0, 0), 0xFFFF0000u);
  // The first and last pixels together show that the content fills the buffer up to both edges.
  EXPECT_EQ(layer->Buffer()->Pixel(39, 19), 0xFFFF0000u);
}

TEST_F(PlxLayerTest, TransparencyClampsAndRecordsOneEntryPerChange) {
  auto* layer = AddLayer(TFloatRect(10, 10, 50, 30));
  StartHistory();
  struct Case {
    float Value;
    float Stored;
    int Entries;
  };
  // 1.5 is cut to 1 and recorded. Setting 1.0 then changes nothing and adds no entry, so the
  // comparison is made with the value after clamping. The repeated 0.25 at the end is the same
  // case without clamping.
  const Case cases[] = {{1.5f, 1, 1}, {1.0f, 1, 1}, {-0.2f, 0, 2}, {0.25f, 0.25f, 3}, {0.25f, 0.25f, 3}};
  for (const Case& c : cases) {
    layer->SetTransparent(c.Value);
    EXPECT_EQ(layer->Transparent(), c.Stored) << c.Value;
    EXPECT_EQ(History.Count(), c.Entries) << c.Value;
  }
  History.Undo();
  EXPECT_EQ(layer->Transparent(), 0);
  // The playback path stores without history and without an update.
  layer->FastChangeTransparent = true;
  // The odd colour serves as a marker: a redraw would paint over it, so finding it again below
  // proves that no update ran.
  layer->Buffer()->SetPixel(0, 0, 0x12345678u);
  layer->SetTransparent(0.7f);
  EXPECT_FLOAT_EQ(layer->Transparent(), 0.7f);
  EXPECT_EQ(History.Count(), 3);
  EXPECT_EQ(layer->Buffer()->Pixel(0, 0), 0x12345678u);
}

// The entrance is a state of playback and not of the document, so choosing one must not give the
// user a step to undo.
TEST_F(PlxLayerTest, LayerAnimationSetterRecordsNothing) {
  auto* layer = AddLayer(TFloatRect(10, 10, 50, 30));
  StartHistory();
  layer->SetLayerAnimation(laZoomIn);
  EXPECT_EQ(layer->LayerAnimation(), laZoomIn);
  EXPECT_EQ(History.Count(), 0);
}

// The hit test searches a square window around the point for a pixel that is opaque enough, so
// thin content can be hit from close by.
TEST_F(PlxLayerTest, BufferHitTestThresholdWindowAndSmallBuffers) {
  auto* layer = AddLayer(TFloatRect(0, 0, 20, 20));
  TBitmap32& b = *layer->Buffer();
  struct Case {
    TColor32 Pixel;
    bool Hit;
  };
  // The alpha must be above 0x20: 0x20 misses and 0x21 hits. The colours are white and black to
  // show that colour plays no part.
  for (const Case& c : {Case{0x20FFFFFFu, false}, Case{0x21000000u, true}}) {
    b.Clear(0);
    b.SetPixel(10, 10, c.Pixel);
    EXPECT_EQ(layer->BufferHitTest(TFloatPoint(10, 10)), c.Hit) << std::hex << c.Pixel;
    // The window reaches HitAlphaSize around the point, both bounds included.
    EXPECT_EQ(layer->BufferHitTest(TFloatPoint(15, 15)), c.Hit);
    // The window around x = 16 starts at 16 - 5 = 11, one column past the pixel at 10.
    EXPECT_FALSE(layer->BufferHitTest(TFloatPoint(16, 10)));
  }
  // A window of no width or height never hits: a 1-pixel buffer, a negative half size.
  layer->SetHitAlphaSize(-3);
  EXPECT_FALSE(layer->BufferHitTest(TFloatPoint(10, 10)));
  // The window's right edge would be 1e9 + 2e9 = 3e9, beyond a 32-bit integer, so the bounds have
  // to be limited before they become pixel indexes. Limited to the buffer, the window covers all
  // of it and finds the pixel.
  layer->SetHitAlphaSize(2000000000);
  EXPECT_TRUE(layer->BufferHitTest(TFloatPoint(1e9f, -1e9f))) << "a huge window only clamps";
  // NaN has no place among the pixels, so even the huge window must not count as a hit.
  EXPECT_FALSE(layer->BufferHitTest(TFloatPoint(NAN, 0)));
  // The pixels are all opaque now, so nothing but the shape of the window can cause the misses.
  b.SetSize(1, 20);
  b.Clear(0xFFFFFFFFu);
  EXPECT_FALSE(layer->BufferHitTest(TFloatPoint(0, 10)));
  EXPECT_FALSE(layer->BufferHitTest(TFloatRect(0, 0, 0, 19)));
}

TEST_F(PlxLayerTest, ATransparentLayerIsHitOnlyWhileTheViewSelectsTransparentLayers) {
  auto* base = TPlxLayer::Create(Page);
  base->SetPosition(TFloatRect(0, 0, 40, 20));
  auto* bitmap = AddLayer(TFloatRect(0, 0, 40, 20));
  // The first entry of Corners supplies the cursor for the body of a layer that is not selected.
  // An unusual value makes a hit easy to tell from a default cursor.
  View.Corners[0]->Cursor = -30;
  // Both classes are put through the same cases because the bitmap layer has an alpha test on top
  // of the rectangle test of the base layer.
  for (TPlxLayer* layer : {base, static_cast<TPlxLayer*>(bitmap)}) {
    layer->SetTransparent(1);
    View.Transparent = true;
    EXPECT_EQ(layer->HitTest(TFloatPoint(10, 10), htf_Bitmap), -30) << layer->ClassName().toStdString();
    View.Transparent = false;
    EXPECT_EQ(layer->HitTest(TFloatPoint(10, 10), htf_Bitmap), crNone) << layer->ClassName().toStdString();
    // Half transparent is still hit while the view leaves transparent layers out; that switch
    // matters for a layer that cannot be seen at all.
    layer->SetTransparent(0.5f);
    EXPECT_EQ(layer->HitTest(TFloatPoint(10, 10), htf_Bitmap), -30) << layer->ClassName().toStdString();
    layer->SetEnable(false);
    EXPECT_EQ(layer->HitTest(TFloatPoint(10, 10), htf_Bitmap), crNone);
  }
  // The base rule: left and top inside, right and bottom outside.
  base->SetEnable(true);
  EXPECT_EQ(base->HitTest(TFloatPoint(0, 0), htf_Bitmap), -30);
  EXPECT_EQ(base->HitTest(TFloatPoint(40, 10), htf_Bitmap), crNone);
}

TEST_F(PlxLayerTest, IdsRoundTripThroughDocumentsWithTheirFull64Bits) {
  struct Case {
    int64_t ID;
    const char* Attribute;
  };
  // -1 stands for no ID and is not written, while 0 is a real ID and is. The last value does not
  // fit in 32 bits, so a reader that narrows it would be caught.
  const Case cases[] = {{-1, nullptr}, {0, "0"}, {2147483647, "2147483647"}, {5000000000, "5000000000"}};
  for (const Case& c : cases) {
    auto* layer = AddLayer(TFloatRect(0, 0, 40, 20));
    layer->SetID(c.ID);
    QString text;
    ASSERT_TRUE(layer->SaveToString(text));
    if (c.Attribute)
      EXPECT_TRUE(text.contains(QStringLiteral("ID=\"%1\"").arg(QString::fromLatin1(c.Attribute)))) << text.toStdString();
    else
      EXPECT_FALSE(text.contains(QStringLiteral(" ID="))) << text.toStdString();
    // A new layer already has -1, so for the first case the missing attribute must leave that
    // value in place.
    auto* loaded = TPlxLayerBitmap::Create(Page);
    ASSERT_TRUE(loaded->LoadFromString(text));
    EXPECT_EQ(loaded->ID(), c.ID);
    EXPECT_FALSE(loaded->Prop());
    EXPECT_EQ(loaded->Filters()->Count(), 1);
    EXPECT_EQ(loaded->Effects()->Count(), 5);
  }
  // Old documents: a negative value reads back as it was written.
  auto* old = AddLayer(TFloatRect(0, 0, 40, 20));
  // Only -1 means no ID; other negative numbers are kept and not folded into it.
  ASSERT_TRUE(old->LoadFromString(QStringLiteral("<TPlxLayerBitmap ID=\"-5\"/>")));
  EXPECT_EQ(old->ID(), -5);
}

// Reading replaces the lists made on creation instead of adding to them, so an element without
// children ends with no filter and no effect. This is how a layer whose lists were emptied
// survives a round trip.
TEST_F(PlxLayerTest, LoadingWithoutChildrenEmptiesTheListsAndPropDefaultsToTrue) {
  auto* layer = AddLayer(TFloatRect(0, 0, 40, 20));
  ASSERT_TRUE(layer->LoadFromString(QStringLiteral("<TPlxLayerBitmap Transparent=\"0.5\" HitAlpha=\"0\" "
                                                   "HitAlphaSize=\"9\"/>")));
  EXPECT_EQ(layer->Filters()->Count(), 0);
  EXPECT_EQ(layer->Effects()->Count(), 0);
  EXPECT_TRUE(layer->Prop());
  EXPECT_FALSE(layer->HitAlpha());
  EXPECT_EQ(layer->HitAlphaSize(), 9);
  EXPECT_FLOAT_EQ(layer->Transparent(), 0.5f);
  QString text;
  ASSERT_TRUE(layer->SaveToString(text));
  // True is stored as -1, so a reader has to accept that form as well as look for a missing
  // attribute.
  EXPECT_TRUE(text.contains(QStringLiteral("Prop=\"-1\""))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("TPlxFilterCollection")));
}

// The layer takes over the data together with the function that frees it, and calls that function
// once as it goes.
TEST_F(PlxLayerTest, UserDataIsFreedWithTheLayerAndAThrowingDeleterIsIgnored) {
  int freed = 0;
  auto* layer = AddLayer(TFloatRect(0, 0, 40, 20));
  layer->SetUserData(&freed, [](void* Data) { ++*static_cast<int*>(Data); });
  auto* other = AddLayer(TFloatRect(0, 0, 40, 20));
  // An exception that left Free would break off the destruction of the layer halfway, so it has to
  // be caught inside.
  other->SetUserData(&freed, [](void*) { throw Exception(QStringLiteral("Ошибка")); });
  layer->Free();
  EXPECT_EQ(freed, 1);
  EXPECT_NO_THROW(other->Free());
}

// The layer that is dragged passes its shift on to the other selected ones. One of the three is
// turned, and its rectangle must move by the same page distance as the rest, not along its own
// axes.
TEST_F(PlxLayerTest, AGroupOfThreeLayersMovesByTheSameAmountAsOneStep) {
  TPlxLayerBitmap* layers[] = {AddLayer(TFloatRect(0, 0, 40, 20)), AddLayer(TFloatRect(50, 10, 60, 50), 30),
                               AddLayer(TFloatRect(20, 30, 90, 55))};
  for (auto* layer : layers) View.SelectLayer(layer, true);
  // The mode is checked in a loop of its own, after the whole selection is made, because it
  // depends on more than one layer being selected.
  for (auto* layer : layers) ASSERT_EQ(layer->DragMode(), ldm_MultyTransform);
  TFloatRect before[3];
  for (int i = 0; i < 3; ++i) before[i] = layers[i]->Position();
  StartHistory();
  layers[1]->MouseDown(mbLeft, {}, TFloatPoint(55, 20));
  layers[1]->MouseMove({}, TFloatPoint(62, 18));
  // Two moves, first by (7, -2) and then to (15, -5) from the press. The end must be the whole
  // distance from the press and not the sum of 7 and 15.
  layers[1]->MouseMove({}, TFloatPoint(70, 15));
  layers[1]->MouseUp(mbLeft, {}, TFloatPoint(70, 15));
  for (int i = 0; i < 3; ++i) {
    const TFloatRect& b = before[i];
    ExpectRectNear(layers[i]->Position(), TFloatRect(b.Left + 15, b.Top - 5, b.Right + 15, b.Bottom - 5));
    EXPECT_FALSE(layers[i]->Drag());
    // The flags are checked on the two followers too, since a flag left set there would disturb
    // their next drag.
    EXPECT_FALSE(layers[i]->Force());
  }
  // The press opens a bracket at the view and the release must close it, or later changes would go
  // on nesting into this step.
  EXPECT_EQ(View.OpenBrackets, 0);
  EXPECT_EQ(History.Count(), 1) << "the layers' changes nest into one step";
  History.Undo();
  for (int i = 0; i < 3; ++i) ExpectRectNear(layers[i]->Position(), before[i]);
}

TEST_F(PlxLayerTest, HidingASelectedLayerDeselectsItAndClickingSelects) {
  auto* a = AddLayer(TFloatRect(0, 0, 40, 20));
  auto* b = AddLayer(TFloatRect(50, 0, 90, 20));
  a->MouseClick(mbLeft, {}, TFloatPoint(10, 10));
  ASSERT_EQ(View.GetActiveLayer(), a);
  // Shift adds to the selection, where the plain click above replaced it.
  b->MouseClick(mbLeft, ssShift, TFloatPoint(60, 10));
  ASSERT_EQ(View.Active.size(), 2u);
  a->SetVisible(false);
  EXPECT_EQ(View.Active, std::vector<TPlxObject*>{b});
  // With one layer left, b goes back from the group mode to the mode for a single layer, so its
  // handles work again.
  EXPECT_EQ(b->DragMode(), ldm_Transform);
  // Showing a layer again does not bring back its selection.
  a->SetVisible(true);
  EXPECT_EQ(View.Active.size(), 1u);
  // A click on a transparent pixel inside the rectangle still selects.
  a->Buffer()->Clear(0);
  a->MouseClick(mbLeft, {}, TFloatPoint(10, 10));
  EXPECT_EQ(View.GetActiveLayer(), a);
  EXPECT_TRUE(a->HitAlpha());
}

// Asking the list also changes state: it marks the layer under the point as hovered, and the next
// question that misses takes the mark away.
TEST_F(PlxLayerTest, TheListHitTestHoversALayerAndClearsItButNeverAnInvisibleOne) {
  auto* layer = AddLayer(TFloatRect(0, 0, 40, 20));
  EXPECT_NE(Page->Layers->HitTest(TFloatPoint(10, 10)), crNone);
  EXPECT_EQ(layer->DragMode(), ldm_HitTest);
  Page->Layers->HitTest(TFloatPoint(90, 50));
  EXPECT_EQ(layer->DragMode(), ldm_None);
  layer->SetTransparent(1);
  // A fully transparent layer gets no highlight, because a frame would otherwise appear around
  // something the user cannot see.
  Page->Layers->HitTest(TFloatPoint(10, 10));
  EXPECT_EQ(layer->DragMode(), ldm_None);
  // The relaxed question restores what it changes.
  View.Transparent = false;
  layer->SetTransparent(0);
  // The buffer is cleared and the view leaves transparent layers out, so an ordinary test would
  // miss. The relaxed one eases both rules for its own question and then has to put them back.
  layer->Buffer()->Clear(0);
  EXPECT_NE(layer->RelaxedHitTest(TFloatPoint(10, 10)), crNone);
  EXPECT_TRUE(layer->HitAlpha());
  EXPECT_FALSE(View.Transparent);
}

// --- Handle drags -------------------------------------------------------------------------------

TEST_F(PlxLayerTest, ResizeHandlesWithAndWithoutProportions) {
  struct Case {
    const char* Name;
    TFloatRect Start;
    int Handle;  // 1 .. 9
    TFloatPoint Delta;
    bool Prop;
    TFloatRect Expected;
  };
  // With kept proportions the width decides: 200 x 100 grows to 230 wide, so 115 high and a bottom
  // of 125, although the mouse moved just 10 down. The top handle ignores the 5 sideways. A left
  // edge pulled to 410 stops at 200, which leaves a width of 10.
  const Case cases[] = {
      {"right-bottom", {10, 10, 210, 110}, 9, {30, 10}, false, {10, 10, 240, 120}},
      {"right-bottom kept", {10, 10, 210, 110}, 9, {30, 10}, true, {10, 10, 240, 125}},
      {"top", {10, 10, 210, 110}, 2, {5, -20}, false, {10, -10, 210, 110}},
      {"left past the right edge", {10, 10, 210, 110}, 4, {400, 0}, false, {200, 10, 210, 110}},
  };
  for (const Case& c : cases) {
    auto* layer = AddLayer(c.Start);
    layer->SetProp(c.Prop);
    View.SelectLayer(layer, false);
    // Handles are numbered from 1 in the cases and in DragCorner, but GetCornerPosition counts
    // from 0.
    const TFloatPoint from = layer->GetCornerPosition(c.Handle - 1);
    DragBy(layer, from, c.Delta);
    ExpectRectNear(layer->Position(), c.Expected);
    View.DeSelectLayer(layer, false);
  }
}

// A layer turns around its centre, and a resize moves that centre. The position must therefore be
// corrected on each move, or the corner opposite the dragged one would drift.
TEST_F(PlxLayerTest, TheAnchorCornerStaysOnARotatedLayerAndAWholeDragIsOneChange) {
  auto* layer = AddLayer(TFloatRect(20, 20, 120, 70), 30);
  View.SelectLayer(layer, false);
  const TFloatPoint anchor = layer->GetCornerPosition(0);
  StartHistory();
  const TFloatPoint from = layer->GetCornerPosition(8);
  layer->MouseDown(mbLeft, {}, from);
  layer->MouseMove({}, TFloatPoint(from.X + 12, from.Y + 4));
  // The second move turns back upwards, so an error that builds up from move to move would show at
  // the anchor.
  layer->MouseMove({}, TFloatPoint(from.X + 25, from.Y - 6));
  layer->MouseUp(mbLeft, {}, TFloatPoint(from.X + 25, from.Y - 6));
  EXPECT_NEAR(layer->GetCornerPosition(0).X, anchor.X, 1e-3);
  EXPECT_NEAR(layer->GetCornerPosition(0).Y, anchor.Y, 1e-3);
  EXPECT_GT(layer->PositionWidth(), 100.5f);
  EXPECT_EQ(layer->CornerAlign(), -1);
  // Both moves fall between one press and one release, so they make a single step to undo.
  EXPECT_EQ(History.Count(), 1);
  // The content was redrawn at the new size once the drag ended.
  EXPECT_EQ(layer->Bitmap()->Width(), static_cast<int32_t>(std::nearbyint(layer->LocationWidth())));
}

TEST_F(PlxLayerTest, RotationSnapsToTheAngleGridAndAFullTurnIsStoredAsZero) {
  struct Case {
    float Target;
    float Expected;
  };
  // 88 is 2 from 90 and 357 is 3 from 360, so both snap; 84 is 6 away from 90 and stays. The 360
  // is then stored as 0.
  for (const Case& c : {Case{88, 90}, Case{84, 84}, Case{357, 0}}) {
    auto* layer = AddLayer(TFloatRect(20, 20, 80, 40));
    View.SelectLayer(layer, false);
    const TFloatPoint centre = layer->GetCornerPosition(4);
    const TFloatPoint from = layer->GetCornerPosition(9);
    // The handle sits straight above the centre (90 degrees); the mouse turns to Target + 90.
    const float a = (c.Target + 90) * static_cast<float>(M_PI) / 180;
    // The y axis points down, so the radius is the centre's y less the handle's, and the sine is
    // subtracted below. For a target of 88 the mouse goes to 178 degrees on the circle.
    const float r = centre.Y - from.Y;
    const TFloatPoint to(centre.X + r * std::cos(a), centre.Y - r * std::sin(a));
    layer->MouseDown(mbLeft, {}, from);
    // Ten is the rotation handle. If the press had caught another one, the drag would resize and
    // the angle check would mislead.
    ASSERT_EQ(layer->DragCorner(), 10);
    layer->MouseMove({}, to);
    layer->MouseUp(mbLeft, {}, to);
    EXPECT_NEAR(layer->Angle(), c.Expected, 1e-3) << c.Target;
    View.DeSelectLayer(layer, false);
  }
}

TEST_F(PlxLayerTest, CtrlTogglesProportionsWhileHeldAndEachToggleIsRecorded) {
  auto* layer = AddLayer(TFloatRect(10, 10, 210, 110));
  View.SelectLayer(layer, false);
  StartHistory();
  const TFloatPoint from = layer->GetCornerPosition(8);
  layer->MouseDown(mbLeft, {}, from);
  // The key is read from the shift state of each move, so it can go down and up again within one
  // drag.
  layer->MouseMove(ssCtrl, TFloatPoint(from.X + 10, from.Y));
  EXPECT_TRUE(layer->Prop());
  layer->MouseMove({}, TFloatPoint(from.X + 20, from.Y));
  EXPECT_FALSE(layer->Prop());
  layer->MouseUp(mbLeft, {}, TFloatPoint(from.X + 20, from.Y));
  // The changes of proportions and of size lie in the same bracket and end up as one step.
  ASSERT_EQ(History.Count(), 1);
  History.Undo();
  ExpectRectNear(layer->Position(), TFloatRect(10, 10, 210, 110));
}

// Grid lines run along the page's axes, and the edges of a turned layer do not, so there is
// nothing for them to snap to.
TEST_F(PlxLayerTest, GridSnapAppliesOnlyToUnrotatedLayers) {
  Page->Grid->SetEnable(true);
  Page->Grid->SetCenter(false);
  for (float angle : {0.0f, 30.0f}) {
    auto* layer = AddLayer(TFloatRect(10, 10, 150, 60), angle);
    View.SelectLayer(layer, false);
    // 45 units along the layer's own x axis: 195 is within the magnet of the line at 200.
    const TFloatPoint a = layer->GetCornerPosition(3), b = layer->GetCornerPosition(5);
    const float len = std::hypot(b.X - a.X, b.Y - a.Y);
    // The vector between the left and right handles is scaled to a length of 45, which makes the
    // drag the same for both angles when seen from the layer. Unturned, 150 + 45 = 195 snaps to
    // 200; turned, the width becomes 140 + 45 = 185.
    DragBy(layer, b, TFloatPoint(45 * (b.X - a.X) / len, 45 * (b.Y - a.Y) / len));
    if (angle == 0)
      EXPECT_FLOAT_EQ(layer->Position().Right, 200);
    else
      EXPECT_NEAR(layer->PositionWidth(), 185, 1e-3);
    View.DeSelectLayer(layer, false);
  }
}

TEST_F(PlxLayerTest, HandleCursorsTurnWithTheLayer) {
  auto* layer = AddLayer(TFloatRect(20, 20, 80, 60));
  const TCursor cursors[] = {-101, -102, -103, -104, -105, -106, -107, -108, -109, -110};
  // The handles take entries 1 to 10, since entry 0 belongs to the body. Ten different values show
  // exactly which entry answered.
  for (int i = 0; i < 10; ++i) View.Corners[static_cast<size_t>(i + 1)]->Cursor = cursors[i];
  View.SelectLayer(layer, false);
  const TPlxHitTestFlag corner = htf_Corner;
  EXPECT_EQ(layer->HitTest(layer->GetCornerPosition(1), corner), -102);
  layer->SetAngle(45);
  // Top (handle 2) takes the cursor of its neighbour in the turning list: the left-top one.
  EXPECT_EQ(layer->HitTest(layer->GetCornerPosition(1), corner), -101);
  EXPECT_EQ(layer->HitTest(layer->GetCornerPosition(4), corner), -105) << "the move handle never turns";
  EXPECT_EQ(layer->HitTest(layer->GetCornerPosition(9), corner), -110) << "nor the rotation handle";
  // Without alpha, transparent pixels inside the turned rectangle are hit.
  layer->Buffer()->Clear(0);
  const TPlxHitTestFlag body = htf_Bitmap;
  EXPECT_EQ(layer->HitTest(layer->GetCornerPosition(4), body), crNone);
  layer->SetHitAlpha(false);
  // The body of a selected layer answers with the cursor of the move handle, not with that of
  // entry 0.
  EXPECT_EQ(layer->HitTest(layer->GetCornerPosition(4), body), -105);
  // The point lies in the unturned rectangle 20 .. 80 by 20 .. 60 but not in the turned one: seen
  // along the layer's axes it is about 34 from the centre, outside both half sides of 30 and 20.
  EXPECT_EQ(layer->HitTest(TFloatPoint(21, 21), body), crNone);
}

TEST(PlxViewCorner, HandleRectanglesHitsAndPainting) {
  InitPlxEngine();
  auto* corner = TPlxViewCorner::Create(nullptr);
  EXPECT_EQ(corner->Cursor, crDrag);
  // The handle reaches 5 around its point and is widened to whole pixels: 5.5 goes down to 5 and
  // 15.5 up to 16. Right and bottom are exclusive, hence 17 and 25 + 1 = 26.
  EXPECT_EQ(corner->HandleRect(TFloatPoint(10.5f, 20)), TRect(5, 15, 17, 26));
  EXPECT_EQ(corner->HitTest(TFloatPoint(15, 25), TFloatPoint(10, 20)), crDrag);
  // The hit test uses the exact distance and not the widened rectangle: 5 away still hits and 5.5
  // does not.
  EXPECT_EQ(corner->HitTest(TFloatPoint(15.5f, 20), TFloatPoint(10, 20)), crNone);
  TBitmap32 target(40, 40);
  target.Clear(0);
  corner->Paint(&target, TFloatPoint(20, 20), 0);
  // The centre shows the fill, the pixel 5 away on the diagonal shows the outline, and the one 6
  // away is untouched.
  EXPECT_EQ(target.Pixel(20, 20), corner->FillColor);
  EXPECT_EQ(target.Pixel(15, 15), corner->StrokeColor);
  EXPECT_EQ(target.Pixel(14, 14), 0u);
  // An image handle of 16 x 16 is drawn 8 around its point but hit up to 16 away.
  corner->Style = vcs_Image;
  corner->Image()->Bitmap()->SetSize(16, 16);
  corner->Image()->Bitmap()->Clear(0xFF00FF00u);
  EXPECT_EQ(corner->HitTest(TFloatPoint(36, 20), TFloatPoint(20, 20)), crDrag);
  EXPECT_EQ(corner->HitTest(TFloatPoint(37, 20), TFloatPoint(20, 20)), crNone);
  target.Clear(0);
  corner->Paint(&target, TFloatPoint(20, 20), 0);
  EXPECT_EQ(target.Pixel(12, 12), 0xFF00FF00u);
  // Sixteen pixels centred on 20 run from 12 to 27, so 11 and 28 are the first ones outside.
  EXPECT_EQ(target.Pixel(27, 27), 0xFF00FF00u);
  EXPECT_EQ(target.Pixel(28, 28), 0u);
  EXPECT_EQ(target.Pixel(11, 20), 0u);
  // No style: never hit, never drawn.
  corner->Style = vcs_None;
  target.Clear(0);
  corner->Paint(&target, TFloatPoint(20, 20), 0);
  EXPECT_EQ(target.Pixel(20, 20), 0u);
  EXPECT_EQ(corner->HitTest(TFloatPoint(20, 20), TFloatPoint(20, 20)), crNone);
  EXPECT_TRUE(corner->HandleRect(TFloatPoint(20, 20)).IsEmpty());
  // The corner was created without an owner, so it has to be freed by hand.
  corner->Free();
  InitPlxEngine();
}

TEST_F(PlxLayerTest, CoordinatesStartInsideThePageBorderAndTheDefaultPlaceIsCentred) {
  auto* layer = AddLayer(TFloatRect(0, 0, 40, 20));
  layer->OnGetViewport = [](TPlxGraphic*, TFloatPoint& Shift, TFloatPoint& Scale) {
    Shift = TFloatPoint(10, 20);
    Scale = TFloatPoint(2, 3);
  };
  TFloatPoint set;
  layer->OnSetViewport = [&](TPlxGraphic*, const TFloatPoint& Shift, const TFloatPoint&) { set = Shift; };
  Page->SetBorder(TFloatRect(5, 7, 1, 1));
  TFloatPoint shift, scale;
  layer->GetViewport(shift, scale);
  // The border is scaled before it is added to the shift: 10 + 5 * 2 = 20 and 20 + 7 * 3 = 41.
  // SetViewport takes the same amounts off again, so the handler receives (10, 20).
  EXPECT_EQ(shift, TFloatPoint(20, 41));
  layer->SetViewport(TFloatPoint(20, 41), TFloatPoint(2, 3));
  EXPECT_EQ(set, TFloatPoint(10, 20));
  // Turning the border off keeps its sizes but takes them out of the reckoning, so the shift comes
  // through as the handler gave it.
  Page->SetBorderEnable(false);
  layer->GetViewport(shift, scale);
  EXPECT_EQ(shift, TFloatPoint(10, 20));
  layer->OnGetViewport = nullptr;
  layer->DefaultLocation(0.5f, 0.5f);
  // The result is half as wide and high as the page and centred on it: 50 x 30 with the centre at
  // (50, 30).
  ExpectRectNear(layer->Position(), TFloatRect(25, 15, 75, 45));
  // Without a page nothing moves.
  auto* alone = TPlxLayerBitmap::Create(nullptr);
  alone->DefaultLocation(0.5f, 0.5f);
  ExpectRectNear(alone->Position(), TFloatRect(0, 0, 100, 100));
  EXPECT_EQ(alone->HitTest(TFloatPoint(10, 10), htf_Bitmap), crNone) << "no view, no cursor";
  // Without a page there is no list to free the layer, so the test does it.
  alone->Free();
}

TEST_F(PlxLayerTest, AssignCopiesTheStoredStateButNotTheDragOrAnimation) {
  auto* from = AddLayer(TFloatRect(0, 0, 40, 20));
  from->SetTransparent(0.25f);
  from->SetHitAlpha(false);
  from->SetHitAlphaSize(7);
  from->SetID(42);
  from->SetProp(true);
  from->SetLayerAnimation(laZoomIn);
  // The source keeps 4 effects while the target still has 5, so a count of 4 after the copy shows
  // that the list is replaced and not merged.
  from->Effects()->Item(0)->Free();
  auto* to = AddLayer(TFloatRect(50, 0, 90, 20));
  to->Assign(from);
  EXPECT_FLOAT_EQ(to->Transparent(), 0.25f);
  EXPECT_FALSE(to->HitAlpha());
  EXPECT_EQ(to->HitAlphaSize(), 7);
  // The ID is copied like the rest, so the two layers share it until someone sets a new one.
  EXPECT_EQ(to->ID(), 42);
  EXPECT_TRUE(to->Prop());
  EXPECT_EQ(to->Effects()->Count(), 4);
  // The running entrance stays with the source; a copy starts without one.
  EXPECT_EQ(to->LayerAnimation(), laNone);
  EXPECT_EQ(to->View(), &View);
}
