/*
 * Checks how drawables convert coordinates, store their data, print, and share mouse input through
 * a list. The tests run real objects against a stub drawable whose hit areas, cursors and failures
 * are plain fields, then read back the events it logged. A second stub plays the host and answers
 * print mode, viewport, design scale, dpi and units through callbacks. In the mouse tests a hit
 * test has to come first, because it chooses the active item that receives the later presses,
 * moves and releases.
 */
#include <gtest/gtest.h>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxGraphic.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxXml.h"

namespace {

// A drawable for the tests: hit where its rectangle (screen coordinates) holds the point, on its
// handles where its corner rectangle does; a layer when Layer is set, with a hover highlight.
class TTestDrawable : public TPlxGraphic {
  PLX_OBJECT_CLASS(TTestDrawable)

public:
  TFloatRect Rect{0, 0, 10, 10};
  bool HasRect = true;
  // All four edges are equal, and InRect leaves out the right and bottom edge, so by default no
  // point is on a corner.
  TFloatRect CornerRect{-1, -1, -1, -1};
  // Body and corner cursors differ by default, so the returned cursor tells which of the two
  // answered.
  TCursor Cursor = 5;
  TCursor CornerCursor = 9;
  // Points where the body is transparent: the bitmap test misses them, the relaxed test does not.
  bool TransparentBody = false;
  bool Layer = false;
  // Only the exact value 1 takes a layer out of hovering; see IsHoverLayer.
  float Transparent = 0;
  bool Hovered = false;
  // Number of bitmap hit tests that fail before one succeeds. Paint reads it without counting
  // down, so a test that makes Paint fail has to set it back to 0 itself.
  int ThrowsLeft = 0;
  TFloatPoint Size{0, 0};
  bool HasSize = false;
  QStringList Events;
  bool PrintModeSeen = false;

  // Failures are limited to the bitmap test, so a corner query without that flag neither throws
  // nor uses up ThrowsLeft. TransparentBody affects the body answer only; corners stay reachable.
  TCursor HitTest(const TFloatPoint& Point, TPlxHitTestFlag Flag) override {
    if (ThrowsLeft > 0 && Flag.testFlag(htf_Bitmap)) {
      --ThrowsLeft;
      throw Exception(QStringLiteral("hit test failed"));
    }
    if (Flag.testFlag(htf_Corner)) return InRect(CornerRect, Point) ? CornerCursor : crNone;
    return InRect(Rect, Point) && !TransparentBody ? Cursor : crNone;
  }
  TCursor RelaxedHitTest(const TFloatPoint& Point) override { return InRect(Rect, Point) ? Cursor : crNone; }
  // Value is written even when the answer is false, so a caller must go by the result and not by
  // the rectangle.
  bool HitRect(TFloatRect& Value) const override {
    Value = Rect;
    return HasRect;
  }
  bool PrintSize(TFloatPoint& Value) const override {
    Value = Size;
    return HasSize;
  }
  bool IsHoverLayer() const override { return Layer && Transparent != 1.0f; }
  void SetHoverHighlight() override {
    if (Layer && !Hovered) Hovered = true;
  }
  void ClearHoverHighlight() override {
    if (Layer && Hovered) Hovered = false;
  }
  void MouseDown(TMouseButton Button, TShiftState, const TFloatPoint&) override {
    Events << QStringLiteral("down %1").arg(int(Button));
  }
  void MouseUp(TMouseButton Button, TShiftState, const TFloatPoint&) override {
    Events << QStringLiteral("up %1").arg(int(Button));
  }
  void MouseClick(TMouseButton Button, TShiftState, const TFloatPoint&) override {
    Events << QStringLiteral("click %1").arg(int(Button));
  }
  void MouseMove(TShiftState, const TFloatPoint&) override { Events << QStringLiteral("move"); }
  // Records what the painter saw: the print mode at this moment, the flag as a number and the
  // buffer size. The name goes to the log shared by all drawables, which lets a test compare the
  // paint order of several items.
  void Paint(TBitmap32* Buffer, TPlxPaintFlag Flag) override {
    PrintModeSeen = GetPrintMode();
    Events << QStringLiteral("paint %1 %2x%3").arg(Flag.toInt()).arg(Buffer->Width()).arg(Buffer->Height());
    TestLog() << UniqueName();
    // Thrown last, so that a failing paint still leaves its event and the print mode it saw.
    if (ThrowsLeft > 0) throw Exception(QStringLiteral("paint failed"));
  }

private:
  // Left and top belong to the rectangle, right and bottom do not: with 0 to 10, the point 0 is
  // inside and 10 is outside.
  static bool InRect(const TFloatRect& R, const TFloatPoint& P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
  }
};

// The surroundings a document view gives its drawables.
struct THost {
  bool PrintMode = false;
  // Shift and Scale differ between X and Y, so a swapped axis shows up: (1, 1) becomes (1 x 2 + 5,
  // 1 x 3 + 7) = (7, 10).
  TFloatPoint Shift{5, 7};
  TFloatPoint Scale{2, 3};
  float Design = 4;

  // The callbacks keep a pointer to this host, so it must outlive every call the drawable makes
  // through them. The tests declare the host before the drawable and free the drawable before the
  // host goes out of scope.
  void Wire(TPlxGraphic* g) {
    g->OnGetPrintMode = [this](TPlxGraphic*, bool& Mode) { Mode = PrintMode; };
    // Writes to the host's own flag, so a test can see from outside whether print mode was
    // switched back.
    g->OnSetPrintMode = [this](TPlxGraphic*, bool Mode) { PrintMode = Mode; };
    g->OnGetViewport = [this](TPlxGraphic*, TFloatPoint& S, TFloatPoint& C) {
      S = Shift;
      C = Scale;
    };
    g->OnGetDesign = [this](TPlxGraphic*, float& S) { S = Design; };
    g->OnGetDpi = [](TPlxGraphic*, float& D) { D = 300; };
    g->OnGetUnits = [](TPlxGraphic*, TPlxUnits& U) { U = u_Mm; };
  }
};

using PlxGraphic = PlxTest;

// The owner is the list under test. Items made later lie above earlier ones, so the order of the
// calls sets the stacking.
TTestDrawable* Drawable(TPlxObject* owner, const TFloatRect& rect) {
  TTestDrawable* d = TTestDrawable::Create(owner);
  d->Rect = rect;
  return d;
}

}  // namespace

TEST_F(PlxGraphic, WithoutCallbacksEverythingIsIdentity) {
  TPlxGraphic* g = TPlxGraphic::Create(nullptr);
  EXPECT_EQ(g->GetDpi(), 96);
  EXPECT_EQ(g->GetUnits(), u_Px);
  EXPECT_FALSE(g->GetPrintMode());
  EXPECT_EQ(g->GetDesign(), 1);
  EXPECT_EQ(g->ScreenToView(TFloatPoint(10, 20)), TFloatPoint(10, 20));
  EXPECT_EQ(g->ViewToScreen(TFloatPoint(10, 20), false), TFloatPoint(10, 20));
  // A plain drawable claims the point and gives the default cursor, unlike the stub, which answers
  // crNone outside its rectangle.
  EXPECT_EQ(g->HitTest(TFloatPoint(1, 1), htf_Bitmap), crDefault);
  g->SetPrintMode(true);  // nobody answers
  EXPECT_FALSE(g->GetPrintMode());
  g->Free();
}

TEST_F(PlxGraphic, ConversionsWithShiftFiveSevenAndScaleTwoThree) {
  THost host;
  TPlxGraphic* g = TPlxGraphic::Create(nullptr);
  host.Wire(g);
  struct TCase {
    const char* Name;
    TFloatRect Got;
    TFloatRect Expected;
  };
  // Pads points and single values with zeros to a rectangle, so that one table can hold all three
  // kinds of result.
  auto p = [](const TFloatPoint& v) { return TFloatRect(v.X, v.Y, 0, 0); };
  auto f = [](float v) { return TFloatRect(v, 0, 0, 0); };
  // With Mini both axes use the same factors, here 2 and 5: (1, 1) gives (7, 7) instead of (7,
  // 10), which keeps a square square. The design conversions multiply or divide by 4 and take no
  // part in shift or scale.
  const TCase cases[] = {
      {"point to screen", p(g->ViewToScreen(TFloatPoint(1, 1), false)), p(TFloatPoint(7, 10))},
      {"point to screen, Mini", p(g->ViewToScreen(TFloatPoint(1, 1), true)), p(TFloatPoint(7, 7))},
      {"single to screen", f(g->ViewToScreen(1.0f)), f(7)},
      {"point to view", p(g->ScreenToView(TFloatPoint(7, 10))), p(TFloatPoint(1, 1))},
      {"single to view", f(g->ScreenToView(7.0f)), f(1)},
      {"rect to screen", g->ViewToScreen(TFloatRect(1, 1, 2, 2), false), TFloatRect(7, 10, 9, 13)},
      {"rect to screen, Mini", g->ViewToScreen(TFloatRect(1, 1, 2, 2), true), TFloatRect(7, 7, 9, 9)},
      {"rect to view", g->ScreenToView(TFloatRect(7, 10, 9, 13)), TFloatRect(1, 1, 2, 2)},
      {"orig to design", f(g->OrigToDesign(2.0f)), f(8)},
      {"design to orig", g->DesignToOrig(TFloatRect(4, 8, 12, 16)), TFloatRect(1, 2, 3, 4)},
      {"point orig to design", p(g->OrigToDesign(TFloatPoint(1, 2))), p(TFloatPoint(4, 8))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Got, c.Expected);
  }
  EXPECT_EQ(g->GetDpi(), 300);
  EXPECT_EQ(g->GetUnits(), u_Mm);

  // In print mode the design scale is 1 and the viewport identity, whatever the callbacks say.
  host.PrintMode = true;
  EXPECT_EQ(g->GetDesign(), 1);
  EXPECT_EQ(g->ViewToScreen(TFloatPoint(1, 1), false), TFloatPoint(1, 1));
  EXPECT_EQ(g->ScreenToView(7.0f), 7);
  EXPECT_EQ(g->OrigToDesign(2.0f), 2);
  g->Free();
}

TEST_F(PlxGraphic, CallbacksComeFromTheNearestDrawableAncestor) {
  THost host;
  TPlxGraphic* view = TPlxGraphic::Create(nullptr);
  host.Wire(view);
  TTestList* list = TTestList::Create(view);  // an owner that is no drawable is passed over
  TPlxGraphic* layer = TPlxGraphic::Create(list);
  // Only dpi is answered here, so that the next checks can tell this ancestor from view, which
  // answers 300.
  layer->OnGetDpi = [](TPlxGraphic*, float& D) { D = 72; };
  TPlxGraphic* child = TPlxGraphic::Create(layer);
  EXPECT_EQ(child->GetDpi(), 72);  // the nearest ancestor's, set after its creation
  // Inheritance works per callback: layer was given a dpi answer but no units, so the units come
  // from view further up.
  EXPECT_EQ(child->GetUnits(), u_Mm);
  EXPECT_EQ(child->ViewToScreen(TFloatPoint(1, 1), false), TFloatPoint(7, 10));
  // No ancestor sets this callback, so the child has none either.
  EXPECT_FALSE(bool(child->OnUpdateArea));
  TPlxGraphic* lone = TPlxGraphic::Create(nullptr);
  EXPECT_FALSE(bool(lone->OnGetDpi));
  lone->Free();
  child->Free();
  list->Free();
  view->Free();
}

TEST_F(PlxGraphic, DataIsStoredAndCopied) {
  TPlxGraphic* g = TPlxGraphic::Create(nullptr);
  QString text;
  ASSERT_TRUE(g->SaveToString(text));
  // An empty Data is left out of the stored text.
  EXPECT_FALSE(text.contains(QStringLiteral("Data=")));
  // The angle brackets would break the markup if they were written as they are, so the round trip
  // also covers escaping.
  g->Data = QStringLiteral("host <text>");
  // Changes a second property, so that the text holds Visible as well and the order of the two can
  // be compared.
  g->SetVisible(false);
  ASSERT_TRUE(g->SaveToString(text));
  EXPECT_LT(text.indexOf(QStringLiteral("Visible=")), text.indexOf(QStringLiteral("Data=")));
  TPlxGraphic* read = TPlxGraphic::Create(nullptr);
  ASSERT_TRUE(read->LoadFromString(text));
  EXPECT_EQ(read->Data, QStringLiteral("host <text>"));
  // Data is copied whatever class limits the copy.
  TPlxGraphic* copy = TPlxGraphic::Create(nullptr);
  // An object of another class, used as the limit that normally narrows which properties a copy
  // takes over.
  TPlxObject5* limit = TTestOther::Create(nullptr);
  copy->Assign(g, limit);
  EXPECT_EQ(copy->Data, QStringLiteral("host <text>"));
  g->Free();
  read->Free();
  copy->Free();
  limit->Free();
}

TEST_F(PlxGraphic, PrintSizesAnEmptyBufferAndSwitchesPrintModeBack) {
  THost host;
  TTestDrawable* d = TTestDrawable::Create(nullptr);
  host.Wire(d);
  // The print size is rounded to whole pixels: 100.4 gives 100 and 50.6 gives 51.
  d->Size = TFloatPoint(100.4f, 50.6f);
  d->HasSize = true;
  TBitmap32 buffer;
  d->Print(&buffer);
  EXPECT_EQ(buffer.Width(), 100);
  EXPECT_EQ(buffer.Height(), 51);
  EXPECT_EQ(d->Events, QStringList{QStringLiteral("paint 4 100x51")});
  // The flag was on while Paint ran and is off again in the host afterwards, so Print switches it
  // around the paint.
  EXPECT_TRUE(d->PrintModeSeen);
  EXPECT_FALSE(host.PrintMode);

  // A buffer with a size keeps it; print mode that was on stays on.
  TBitmap32 sized(20, 30);
  host.PrintMode = true;
  d->Events.clear();
  d->Print(&sized);
  EXPECT_EQ(d->Events, QStringList{QStringLiteral("paint 4 20x30")});
  EXPECT_TRUE(host.PrintMode);
  host.PrintMode = false;

  // A failing paint still switches print mode back.
  d->ThrowsLeft = 1;
  EXPECT_THROW(d->Print(&sized), Exception);
  EXPECT_FALSE(host.PrintMode);
  // Paint does not count this down, so without the reset the later prints could still throw.
  d->ThrowsLeft = 0;

  // No size, a zero or a negative size: the buffer stays empty and nothing is painted.
  for (const TFloatPoint size : {TFloatPoint(0, 10), TFloatPoint(-5, 10), TFloatPoint(0.4f, 10), TFloatPoint(10, -1)}) {
    // One bad side is enough, even if the other is 10. The width 0.4 is positive but rounds to 0,
    // so it counts as empty too.
    d->Size = size;
    d->Events.clear();
    // Each pass needs a new buffer, because Print keeps the size of a buffer that already has one.
    TBitmap32 empty;
    d->Print(&empty);
    EXPECT_TRUE(empty.Empty());
    EXPECT_TRUE(d->Events.isEmpty());
  }
  d->HasSize = false;
  TBitmap32 empty;
  d->Print(&empty);
  EXPECT_TRUE(empty.Empty());
  d->Free();
}

TEST_F(PlxGraphic, ListPaintsVisibleItemsFromBottomToTop) {
  TPlxGraphicList* list = TPlxGraphicList::Create(nullptr);
  TTestDrawable* a = TTestDrawable::Create(list);
  TTestDrawable* b = TTestDrawable::Create(list);
  TTestDrawable* c = TTestDrawable::Create(list);
  TTestOther::Create(list);  // no drawable
  b->SetVisible(false);
  TBitmap32 buffer(4, 4);
  // The log is shared, so whatever was written during creation must go before the order is
  // compared.
  TestLog().clear();
  list->Paint(&buffer, pf_Bitmap);
  // Creation order is bottom to top. The hidden item is skipped, and so is the object that is no
  // drawable.
  EXPECT_EQ(TestLog(), (QStringList{a->UniqueName(), c->UniqueName()}));
  list->Free();
}

TEST_F(PlxGraphic, EveryReleaseIsAClickAndMovesNeedAHeldButton) {
  TPlxGraphicList* list = TPlxGraphicList::Create(nullptr);
  TTestDrawable* d = Drawable(list, TFloatRect(0, 0, 10, 10));
  // The hit test returns the cursor and, as a side effect, makes the item under the point active.
  EXPECT_EQ(list->HitTest(TFloatPoint(5, 5)), 5);
  ASSERT_EQ(list->Active(), d);

  // The point is over the active item, but no button is held, so the move is dropped.
  list->MouseMove(TShiftState(), TFloatPoint(6, 6));
  EXPECT_TRUE(d->Events.isEmpty());
  // The shift state passed in is empty: the list keeps its own set of held buttons from the
  // presses and releases.
  list->MouseDown(mbRight, TShiftState(), TFloatPoint(5, 5));
  EXPECT_TRUE(list->Buttons().Contains(mbRight));
  list->MouseMove(TShiftState(ssRight), TFloatPoint(6, 6));
  // The release is far outside the item's rectangle. It still goes to the active item and still
  // counts as a click.
  list->MouseUp(mbRight, TShiftState(), TFloatPoint(50, 50));
  EXPECT_TRUE(list->Buttons().Empty());
  EXPECT_EQ(d->Events, (QStringList{QStringLiteral("down 1"), QStringLiteral("move"), QStringLiteral("up 1"),
                                    QStringLiteral("click 1")}));

  // A side button is passed on but neither held nor a click.
  d->Events.clear();
  list->MouseDown(mbExtra1, TShiftState(), TFloatPoint(5, 5));
  EXPECT_TRUE(list->Buttons().Empty());
  list->MouseUp(mbExtra1, TShiftState(), TFloatPoint(5, 5));
  EXPECT_EQ(d->Events, (QStringList{QStringLiteral("down 3"), QStringLiteral("up 3")}));

  // A freed active item is no longer active.
  d->Free();
  EXPECT_EQ(list->Active(), nullptr);
  // With no active item there is nobody to pass these to; both calls must simply return.
  list->MouseDown(mbLeft, TShiftState(), TFloatPoint(5, 5));
  list->MouseUp(mbLeft, TShiftState(), TFloatPoint(5, 5));
  list->Free();
}

TEST_F(PlxGraphic, HeldButtonKeepsActiveAndCursor) {
  TPlxGraphicList* list = TPlxGraphicList::Create(nullptr);
  TTestDrawable* a = Drawable(list, TFloatRect(0, 0, 10, 10));
  TTestDrawable* b = Drawable(list, TFloatRect(20, 0, 30, 10));
  b->Cursor = 7;
  EXPECT_EQ(list->HitTest(TFloatPoint(5, 5)), 5);
  list->MouseDown(mbLeft, TShiftState(), TFloatPoint(5, 5));
  // The point lies over the other item, but the held button freezes the choice: item and cursor
  // stay those of the press.
  EXPECT_EQ(list->HitTest(TFloatPoint(25, 5)), 5);
  EXPECT_EQ(list->Active(), a);
  list->MouseUp(mbLeft, TShiftState(), TFloatPoint(25, 5));
  // Releasing does not choose a new item by itself; the next hit test does.
  EXPECT_EQ(list->HitTest(TFloatPoint(25, 5)), 7);
  EXPECT_EQ(list->Active(), b);
  // Nothing under the point: no active item and crNone.
  EXPECT_EQ(list->HitTest(TFloatPoint(15, 5)), crNone);
  EXPECT_EQ(list->Active(), nullptr);
  list->Free();
}

TEST_F(PlxGraphic, HitTestPrefersNestedItemsAndCorners) {
  struct TCase {
    const char* Name;
    TFloatRect Lower, Upper;
    TFloatPoint Point;
    bool UpperCorner;
    int Expected;  // 0 lower, 1 upper
  };
  // A lower item wins over the upper one only if its rectangle lies wholly within the upper one's.
  // 2 to 8 fits into 0 to 10, while 2 to 12 ends beyond 10 and loses. Corners are asked before
  // bodies, so a handle of the upper item beats the nesting rule.
  const TCase cases[] = {
      {"a lower item inside the upper one wins", {2, 2, 8, 8}, {0, 0, 10, 10}, {5, 5}, false, 0},
      {"equal rectangles count as inside", {0, 0, 10, 10}, {0, 0, 10, 10}, {5, 5}, false, 0},
      {"a lower item sticking out loses", {2, 2, 12, 8}, {0, 0, 10, 10}, {5, 5}, false, 1},
      {"a corner of the upper item wins over a nested body", {2, 2, 8, 8}, {0, 0, 10, 10}, {5, 5}, true, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlxGraphicList* list = TPlxGraphicList::Create(nullptr);
    TTestDrawable* lower = Drawable(list, c.Lower);
    TTestDrawable* upper = Drawable(list, c.Upper);
    lower->Cursor = 1;
    upper->Cursor = 2;
    // Covers the tested point (5, 5), so the upper item answers with its corner cursor.
    if (c.UpperCorner) upper->CornerRect = TFloatRect(4, 4, 6, 6);
    const TCursor cursor = list->HitTest(c.Point);
    EXPECT_EQ(list->Active(), c.Expected == 0 ? lower : upper);
    EXPECT_EQ(cursor, c.Expected == 0 ? 1 : (c.UpperCorner ? upper->CornerCursor : 2));
    list->Free();
  }
}

TEST_F(PlxGraphic, HoverHighlightFollowsTheActiveLayerAndSkipsTransparentOnes) {
  TPlxGraphicList* list = TPlxGraphicList::Create(nullptr);
  TTestDrawable* a = Drawable(list, TFloatRect(0, 0, 10, 10));
  TTestDrawable* b = Drawable(list, TFloatRect(20, 0, 30, 10));
  TTestDrawable* clear = Drawable(list, TFloatRect(40, 0, 50, 10));
  for (TTestDrawable* d : {a, b, clear}) d->Layer = true;
  clear->Transparent = 1;

  list->HitTest(TFloatPoint(5, 5));
  EXPECT_TRUE(a->Hovered);
  list->HitTest(TFloatPoint(25, 5));
  EXPECT_FALSE(a->Hovered);
  EXPECT_TRUE(b->Hovered);
  // A fully transparent layer is hit and active, but never hovered.
  EXPECT_EQ(list->HitTest(TFloatPoint(45, 5)), 5);
  EXPECT_EQ(list->Active(), clear);
  EXPECT_FALSE(clear->Hovered);
  // Moving onto a layer that cannot be hovered still takes the highlight off the previous one.
  EXPECT_FALSE(b->Hovered);
  list->Free();
}

TEST_F(PlxGraphic, RelaxedSearchFindsTheInnermostLayerOverTransparentPixels) {
  TPlxGraphicList* list = TPlxGraphicList::Create(nullptr);
  // Created first and so at the very bottom: it can win only by lying inside the others, not by
  // stacking.
  TTestDrawable* inner = Drawable(list, TFloatRect(10, 10, 90, 90));
  TTestDrawable* outer = Drawable(list, TFloatRect(0, 0, 100, 100));
  TTestDrawable* top = Drawable(list, TFloatRect(0, 0, 100, 100));
  TTestDrawable* invisible = Drawable(list, TFloatRect(20, 20, 30, 30));
  for (TTestDrawable* d : {outer, inner, top, invisible}) {
    d->Layer = true;
    d->TransparentBody = true;
  }
  top->Transparent = 1;  // not considered at all
  // Its rectangle lies inside inner's. If hidden items took part, it would be the innermost
  // candidate, and the search would then miss at (50, 50).
  invisible->SetVisible(false);
  // Differs from the default 5, so the returned cursor proves that inner answered.
  inner->Cursor = 3;
  // The point misses every body; the relaxed search takes the innermost of the nested layers.
  EXPECT_EQ(list->HitTest(TFloatPoint(50, 50)), 3);
  EXPECT_EQ(list->Active(), inner);
  EXPECT_TRUE(inner->Hovered);
  // Over the outer layer only, the innermost candidate is asked and misses: nothing.
  EXPECT_EQ(list->HitTest(TFloatPoint(5, 5)), crNone);
  EXPECT_EQ(list->Active(), nullptr);
  EXPECT_FALSE(inner->Hovered);
  EXPECT_FALSE(outer->Hovered);
  list->Free();
}

TEST_F(PlxGraphic, BodySearchRunsAgainWhenItRaises) {
  TPlxGraphicList* list = TPlxGraphicList::Create(nullptr);
  TTestDrawable* d = Drawable(list, TFloatRect(0, 0, 10, 10));
  // The first run throws and brings the counter to 0, so the repeated run finds the item.
  d->ThrowsLeft = 1;
  EXPECT_EQ(list->HitTest(TFloatPoint(5, 5)), 5);
  EXPECT_EQ(list->Active(), d);
  // Two failures use up the first run and its repeat. A third run would succeed, so the exception
  // shows that there is just one repeat.
  d->ThrowsLeft = 2;
  EXPECT_THROW(list->HitTest(TFloatPoint(5, 5)), Exception);
  list->Free();
}

TEST_F(PlxGraphic, EngineRegistersItsClassesInModuleOrder) {
  InitPlxEngine();
  const char* order[] = {"TPlxHistory",     "TPlxGraphic", "TPlxGraphicList", "TPlxFormat",          "TPlxFormatPage",
                         "TPlxFormatPrint", "TPlxPacked",  "TPlxPackedBlock", "TPlxPackedBlockFile", "TPlxIniKey",
                         "TPlxIniSection",  "TPlxIni",     "TPlxLang"};
  const TPlxClassInfo* previous = nullptr;
  for (const char* name : order) {
    SCOPED_TRACE(name);
    const TPlxClassInfo* info = FindPlxClass(QString::fromLatin1(name));
    // Must stop the test on a miss, since the lines below read through the pointer.
    ASSERT_NE(info, nullptr);
    if (previous) {
      // Checked from the second class on; the first in the order is not required to have a
      // creator.
      EXPECT_NE(info->Create, nullptr);
      // One registry: a later registration lies further on.
      EXPECT_GT(info, previous);
    }
    previous = info;
  }
}
