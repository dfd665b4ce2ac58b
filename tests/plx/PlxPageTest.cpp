// The page and its crop frame: creation inside and outside a document, visibility as selection,
// painting and printing, resizing with its layers, reading and writing, and the crop frame's drag,
// darkening and dashed outline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxCropLayer.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxPage.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxUtils.h"
#include "plx/PlxView.h"
#include "plx/PlxXml.h"

namespace {

// Gives each test a view with one active page. The view owns the page and the page owns its
// layers, so freeing the view releases all of them and tests free just the pages they make without
// an owner.
class PlxPageTest : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    View = TPlxView::Create(nullptr);
    // Leaves the view with a single active page; Page below would be null without it.
    View->Empty();
    Page = View->GetActivePage();
  }
  void TearDown() override {
    // The view goes before the base class ends its own part, in the reverse order of SetUp.
    View->Free();
    PlxTest::TearDown();
  }
  // Creating the layer with the page as owner already puts it into the page's layers, so the
  // result must not be added or freed by the caller.
  TPlxLayerBitmap* AddLayer(const TFloatRect& Location) {
    auto* layer = TPlxLayerBitmap::Create(Page);
    layer->SetLocation(Location);
    return layer;
  }

  TPlxView* View = nullptr;
  TPlxPage* Page = nullptr;
};

TEST_F(PlxPageTest, AloneDefaults) {
  TPlxPage* page = TPlxPage::Create(nullptr);
  EXPECT_EQ(page->View(), nullptr);
  // A page starts hidden, in a document as well as alone, so that adding one does not take over
  // from the page being shown.
  EXPECT_FALSE(page->Visible());
  EXPECT_EQ(page->Location(), TFloatRect(0, 0, 800, 600));
  EXPECT_TRUE(page->BorderEnable());
  EXPECT_EQ(page->Border(), TFloatRect(1, 1, 1, 1));
  EXPECT_TRUE(page->MarginEnable());
  // The order is part of the default: the outline effect stands first and the bleed second, and
  // the saved list depends on both being present from the start.
  ASSERT_EQ(page->Effects()->Count(), 2);
  EXPECT_NE(dynamic_cast<TPlxEffectConture*>(page->Effects()->Item(0)), nullptr);
  EXPECT_NE(dynamic_cast<TPlxEffectBleed*>(page->Effects()->Item(1)), nullptr);
  EXPECT_EQ(page->Fill()->BackColor, 0xFFFFFFFFu);
  // A fill of 0 has no alpha, so a new page is clear although its back colour is opaque white.
  EXPECT_EQ(page->Fill()->Solid(), 0u);
  EXPECT_TRUE(page->IsPage());
  EXPECT_FALSE(page->CropMode());
  page->Free();
}

TEST_F(PlxPageTest, CreatedInADocumentLandsLastInItsPages) {
  TPlxPage* second = TPlxPage::Create(View);
  // The view and its page list are both accepted as owner, and both lead to the same list and the
  // same View.
  TPlxPage* third = TPlxPage::Create(View->Pages());
  ASSERT_EQ(View->Pages()->Count(), 3);
  EXPECT_EQ(View->Pages()->Item(1), second);
  EXPECT_EQ(View->Pages()->Item(2), third);
  EXPECT_EQ(second->View(), View);
  EXPECT_EQ(third->View(), View);
  EXPECT_FALSE(second->Visible());
  // The size of a page in a document is the document's format size.
  View->Format()->SetSize(TFloatPoint(320, 240));
  TPlxPage* fourth = TPlxPage::Create(View);
  EXPECT_EQ(fourth->LocationSize(), TFloatPoint(320, 240));
}

TEST_F(PlxPageTest, MakingASecondPageVisibleHidesTheFirst) {
  TPlxPage* second = TPlxPage::Create(View);
  int pageSignals = 0;
  View->OnChangeActivePage = [&](TPlxView*) { ++pageSignals; };
  second->SetVisible(true);
  EXPECT_FALSE(Page->Visible());
  ASSERT_EQ(View->GetActivePageCount(), 1);
  EXPECT_EQ(View->GetActivePage(), second);
  // At least one signal is asked for and not an exact number, since hiding one page and showing
  // another may each report a change.
  EXPECT_GT(pageSignals, 0);
  second->SetVisible(false);
  // Hiding the active page does not bring back the earlier one, so callers have to cope with a
  // view that has no active page.
  EXPECT_EQ(View->GetActivePageCount(), 0);
}

TEST_F(PlxPageTest, PrintLeavesTheScreenBackgroundAsItWas) {
  Page->Fill()->SetSolid(0xFF336699u);
  View->Resize(400, 300);
  TBitmap32 before;
  // A copy is needed because the page's own bitmap is what the print could change.
  before.Assign(*Page->Bitmap());
  ASSERT_FALSE(before.Empty());
  TBitmap32 print;
  Page->Print(&print);
  // The page's 800 by 600 plus a border of 1 on each side gives 802 by 602.
  EXPECT_EQ(print.Width(), 802);
  EXPECT_EQ(print.Height(), 602);
  EXPECT_EQ(print.Pixel(400, 300), 0xFF336699u);
  // The sizes must agree before the byte comparison, which would otherwise read past the end of
  // the smaller buffer.
  ASSERT_EQ(Page->Bitmap()->Width(), before.Width());
  ASSERT_EQ(Page->Bitmap()->Height(), before.Height());
  EXPECT_EQ(memcmp(Page->Bitmap()->Bits(), before.Bits(), size_t(before.Width()) * before.Height() * 4), 0);
  // The print must not leave its working bitmap behind on the page.
  EXPECT_TRUE(Page->TempBitmap()->Empty());
}

TEST_F(PlxPageTest, RepeatedPrintsDrawTheSameAndKeepThePage) {
  // Prints one after another (as a render prints every frame) give the same picture, whatever an
  // earlier print left behind, and leave the page's own picture and settings as they were.
  Page->Fill()->SetSolid(0x80336699u);
  AddLayer(TFloatRect(100, 60, 300, 200));
  View->Resize(400, 300);
  // The size checks come first and cut the expression short, so memcmp never reads beyond either
  // bitmap.
  auto same = [](const TBitmap32& A, const TBitmap32& B) {
    return A.Width() == B.Width() && A.Height() == B.Height() &&
           memcmp(A.Bits(), B.Bits(), size_t(A.Width()) * A.Height() * 4) == 0;
  };
  TBitmap32 screen;
  screen.Assign(*Page->Bitmap());
  const uint8_t alpha = Page->Bitmap()->MasterAlpha();
  const TDrawMode mode = Page->Bitmap()->DrawMode();
  // Three kinds of target: first is empty and gets its size from the print, other has a foreign
  // size and old content, and second is given the right size beforehand.
  TBitmap32 first, second, other(300, 200);
  other.Clear(0xFF102030u);
  Page->Print(&first);
  Page->Print(&other);
  second.SetSize(first.Width(), first.Height());
  Page->Print(&second);
  EXPECT_TRUE(same(first, second));
  EXPECT_TRUE(same(*Page->Bitmap(), screen));
  EXPECT_EQ(Page->Bitmap()->MasterAlpha(), alpha);
  EXPECT_EQ(Page->Bitmap()->DrawMode(), mode);
  // Without a fill a print starts from the page's picture of now, not from what the last print drew.
  Page->Fill()->SetSolid(0xFFCC2211u);
  // The colour was painted into the page's picture while the fill was on; switching the fill off
  // keeps that picture as the starting point.
  Page->Fill()->SetEnable(false);
  TBitmap32 unfilled;
  Page->Print(&unfilled);
  ASSERT_FALSE(unfilled.Empty());
  // The alpha byte is masked off, so this checks the colour alone.
  EXPECT_EQ(unfilled.Pixel(400, 300) & 0xFFFFFF, 0xCC2211u);
}

TEST_F(PlxPageTest, PrintOverAFrameLeavesItWhereThePageHoldsNoAlpha) {
  // A render prints the page over every frame: where the page's own picture has no alpha the frame
  // keeps its pixels exactly, and where it has (a coloured fill, a fill faded toward its opaque back
  // colour) the frame takes them, whatever an earlier print was.
  AddLayer(TFloatRect(100, 60, 300, 200));
  View->Resize(400, 300);
  // Has the size of a full print, 800 + 2 by 600 + 2, so the page is drawn over the frame instead
  // of replacing a bitmap of another size.
  TBitmap32 frame(802, 602);
  // Fixed start value for a simple number sequence that wraps at 32 bits, so the noise is the same
  // on each run. Noise shows a change that could go unseen on a plain colour.
  uint32_t seed = 7;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The shift leaves 24 bits for the colour, and the alpha is set to opaque.
      frame.SetPixel(x, y, 0xFF000000u | (seed >> 8));
    }
  struct TCase {
    const char* Name;
    TColor32 Solid;
    float Transparent;
    bool Kept;         // the frame's pixels outside the layer stay as they were
    TColor32 Probe;    // else the pixel at the probe point (0: any change)
  };
  // The rows share one page and depend on their order: a clear fill after an opaque one has to
  // keep the frame again, which fails if an earlier print leaves its colour behind.
  const TCase cases[] = {
      {"clear fill", 0, 0, true, 0},
      {"clear fill half faded toward its back colour", 0, 0.5f, true, 0},
      {"clear fill wholly faded to its opaque back colour", 0, 1, false, 0xFFFFFFFFu},
      {"opaque fill", 0xFF112233u, 0, false, 0xFF112233u},
      {"clear fill after an opaque one", 0, 0, true, 0},
      {"half transparent fill", 0x80336699u, 0, false, 0},
      {"opaque fill after a clear one", 0xFF445566u, 0, false, 0xFF445566u},
  };
  // Leaves 10 pixels around the layer unchecked, so its edges and the page's border offset do not
  // disturb the result.
  const auto outside = [](int x, int y) { return x < 90 || x > 310 || y < 50 || y > 210; };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Page->Fill()->SetSolid(c.Solid);
    Page->Fill()->SetTransparent(c.Transparent);
    TBitmap32 print;
    // Each row starts from a fresh copy of the frame, so one row's drawing cannot hide in the
    // next.
    print.Assign(frame);
    Page->Print(&print);
    ASSERT_EQ(print.Width(), frame.Width());
    bool kept = true;
    for (int y = 0; y < frame.Height() && kept; ++y)
      for (int x = 0; x < frame.Width() && kept; ++x)
        if (outside(x, y) && print.Pixel(x, y) != frame.Pixel(x, y)) kept = false;
    EXPECT_EQ(kept, c.Kept);
    // A probe of 0 skips the exact colour. With Kept false the row then asks just for some change,
    // as for the half transparent fill, whose result depends on the noise below it.
    if (c.Probe) {
      EXPECT_EQ(print.Pixel(600, 400), c.Probe);
    }
  }
}

TEST_F(PlxPageTest, ResizingScalesTheLayersWithOneHistoryEntry) {
  TPlxLayerBitmap* a = AddLayer(TFloatRect(100, 60, 300, 200));
  TPlxLayerBitmap* b = AddLayer(TFloatRect(0, 0, 800, 600));
  // Drops the steps recorded while the layers were added, so that the count below belongs to the
  // resize.
  View->History->Clear();
  Page->SetLocation(TFloatRect(0, 0, 400, 300));
  // Both sides of the page are halved, so each edge of the layer is halved too: 100, 60, 300, 200
  // becomes 50, 30, 150, 100.
  EXPECT_EQ(a->Location(), TFloatRect(50, 30, 150, 100));
  EXPECT_EQ(b->Location(), TFloatRect(0, 0, 400, 300));
  ASSERT_EQ(View->History->Count(), 1);
  TPlxHistoryNote* note = View->History->Note(0);
  // The one step holds values of the page alone. The layers follow from the page's size and must
  // not be recorded as well.
  for (const QString& name : note->NameValue()) EXPECT_TRUE(name.startsWith(Page->UniqueName() + ".")) << name.toStdString();
  // Recording must be on again after the resize, or later changes would be lost to undo.
  EXPECT_TRUE(View->History->Enable());
}

// A resized page takes its crop frame along as it does its layers: a frame that covered the page
// covers it after (as a page read back from its file has it, so a resized document saved and read
// back is the same document), and a chosen crop keeps its place on the page.
TEST_F(PlxPageTest, ResizingScalesTheCropFrame) {
  // The chosen crop shows the factors: 684 / 720 is 0.95, so 72 becomes 68.4 and 360 becomes 342,
  // and 385 / 408 takes 102 to 96.25 and 306 to 288.75.
  struct Row {
    const char* Name;
    bool Mode;
    TFloatRect Before, Expected;
  } const Rows[] = {
      {"off, covering the page", false, TFloatRect(0, 0, 720, 408), TFloatRect(0, 0, 684, 385)},
      {"a chosen crop", true, TFloatRect(72, 102, 360, 306), TFloatRect(68.4f, 96.25f, 342, 288.75f)},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    // The size is set before the crop, because the page still has the size of the previous row and
    // resizing it would scale a crop that was set first.
    Page->SetLocation(TFloatRect(0, 0, 720, 408));
    Page->SetCropMode(R.Mode);
    Page->SetCropLocation(R.Before);
    Page->SetLocation(TFloatRect(0, 0, 684, 385));
    const TFloatRect Crop = Page->CropLocation();
    // The edges are compared one by one with a float tolerance, as factors such as 0.95 have no
    // exact binary form.
    EXPECT_FLOAT_EQ(Crop.Left, R.Expected.Left);
    EXPECT_FLOAT_EQ(Crop.Top, R.Expected.Top);
    EXPECT_FLOAT_EQ(Crop.Right, R.Expected.Right);
    EXPECT_FLOAT_EQ(Crop.Bottom, R.Expected.Bottom);
    QString Before, After;
    // Saving, reading into a page without a document and saving again must give the same text, so
    // any difference in how the crop is scaled and how it is read back shows up here.
    ASSERT_TRUE(Page->SaveToString(Before));
    TPlxPage* Read = TPlxPage::Create(nullptr);
    ASSERT_TRUE(Read->LoadFromString(Before));
    ASSERT_TRUE(Read->SaveToString(After));
    Read->Free();
    EXPECT_EQ(After, Before);
  }
}

TEST_F(PlxPageTest, ResizingAPageWithoutSizeLeavesItsLayers) {
  TPlxLayerBitmap* a = AddLayer(TFloatRect(10, 10, 20, 20));
  Page->SetLocation(TFloatRect(0, 0, 0, 600));
  // The old width is 0, so there is no ratio to scale by and the layers have to be left alone
  // instead of dividing by zero.
  Page->SetLocation(TFloatRect(0, 0, 400, 300));
  EXPECT_EQ(a->Location().Left, 0);  // the first change squeezed it to no width
  EXPECT_TRUE(View->History->Enable());
  Page->SetLocation(TFloatRect(0, 0, 400, 0));
  const TFloatRect kept = a->Location();
  // The same with an old height of 0: the layer stays where it was, and recording has to be on
  // again on this path too.
  Page->SetLocation(TFloatRect(0, 0, 800, 600));
  EXPECT_EQ(a->Location(), kept);
  EXPECT_TRUE(View->History->Enable());
}

TEST_F(PlxPageTest, SavesFillAndCropAlwaysAndListsOnlyWhenFilled) {
  TPlxXml xml;
  TPlxXmlNote root = xml.Root();
  ASSERT_TRUE(Page->SaveNote(root, nullptr));
  EXPECT_TRUE(root.FindNote(QStringLiteral("TPlxFill")));
  EXPECT_TRUE(root.FindNote(QStringLiteral("TPlxCropLayer")));
  // The page has no layers and no filters, so neither list is written; the effect list is, because
  // of its two defaults.
  EXPECT_FALSE(root.FindNote(QStringLiteral("TPlxLayerCollection")));
  EXPECT_FALSE(root.FindNote(QStringLiteral("TPlxFilterCollection")));
  EXPECT_TRUE(root.FindNote(QStringLiteral("TPlxEffectCollection")));

  // Read back from an element with no effect list: the default effects are gone.
  TPlxXml bare;
  bare.LoadFromString(QStringLiteral("<TPlxPage Location.X2=\"300\" Location.Y2=\"200\"/>"));
  TPlxPage* page = TPlxPage::Create(nullptr);
  ASSERT_TRUE(page->LoadNote(bare.Root(), nullptr));
  // Empty lists are not saved, so a missing list has to be read as an empty one. Keeping the
  // defaults would bring back effects that had been removed.
  EXPECT_EQ(page->Effects()->Count(), 0);
  // Without a crop element the frame is off and covers the page.
  EXPECT_FALSE(page->CropMode());
  EXPECT_EQ(page->CropLocation(), page->Location());
  page->Free();
}

TEST_F(PlxPageTest, RoundTripKeepsLayersCropAndVisibility) {
  AddLayer(TFloatRect(10, 20, 110, 70));
  Page->SetCropMode(true);
  Page->SetCropLocation(TFloatRect(5, 6, 205, 106));
  QString text;
  ASSERT_TRUE(Page->SaveToString(text));
  TPlxPage* page = TPlxPage::Create(nullptr);
  ASSERT_TRUE(page->LoadFromString(text));
  ASSERT_EQ(page->Layers()->Count(), 1);
  EXPECT_EQ(static_cast<TPlxLayerBitmap*>(page->Layers()->Item(0))->Location(), TFloatRect(10, 20, 110, 70));
  EXPECT_TRUE(page->CropMode());
  EXPECT_EQ(page->CropLocation(), TFloatRect(5, 6, 205, 106));
  // A page made without a document starts hidden, so this value comes from the saved text.
  EXPECT_TRUE(page->Visible());
  page->Free();
}

TEST_F(PlxPageTest, HitTestOfDisabledAndEmptyPages) {
  View->Resize(800, 600);
  // An enabled page answers with the default cursor where no layer lies, while a disabled one
  // answers with none.
  EXPECT_EQ(Page->HitTest(TFloatPoint(100, 100), htf_Bitmap), crDefault);
  Page->SetEnable(false);
  EXPECT_EQ(Page->HitTest(TFloatPoint(100, 100), htf_Bitmap), crNone);
}

TEST_F(PlxPageTest, PressOnEmptyAreaDeselectsOnceAndReachesTheCropFrame) {
  View->Resize(800, 600);
  TPlxLayerBitmap* layer = AddLayer(TFloatRect(10, 10, 60, 60));
  View->SelectLayer(layer, false);
  int signalCount = 0;
  // Attached after the layer was selected, so the count holds just the signal of the press.
  View->OnChangeActiveLayer = [&](TPlxView*) { ++signalCount; };
  const TFloatPoint empty(700, 500);
  View->HitTest(empty, htf_Bitmap);
  View->MouseDown(mbLeft, TShiftState(), empty);
  EXPECT_EQ(View->GetActiveLayerCount(), 0);
  EXPECT_EQ(signalCount, 1);
  // One press does two things: it clears the selection and also goes on to the crop frame, whose
  // drag lasts until the button is released.
  EXPECT_TRUE(Page->CropLayer()->Drag());
  View->MouseUp(mbLeft, TShiftState(), empty);
  EXPECT_FALSE(Page->CropLayer()->Drag());
}

TEST(PlxFillBandTest, FillsTheFourStripsAroundTheRectangle) {
  TBitmap32 b(10, 10);
  b.Clear(0xFFFFFFFFu);
  // The second rectangle holds band widths and not a position: 1 on the left, 2 above, 1 on the
  // right and 0 below. Around 3 to 7 the band therefore covers x from 2 to 7 and y from 1 to 6,
  // without the inside.
  PlxFillBand(&b, TRect(3, 3, 7, 7), TRect(1, 2, 1, 0), 0x7F7F7Fu, 127);
  struct Probe {
    int X, Y;
    bool Banded;
  };
  // The points lie on both sides of each edge: 2, 1 is the band's outer corner and 2, 0 is just
  // above it, while 5, 7 stays white because the lower width is 0.
  const Probe probes[] = {{2, 1, true},  {7, 2, true},  {2, 5, true},  {7, 6, true},  {1, 1, false},
                          {5, 5, false}, {2, 0, false}, {8, 5, false}, {5, 7, false}, {2, 7, false}};
  for (const Probe& p : probes) {
    const TColor32 c = b.Pixel(p.X, p.Y);
    if (p.Banded) {
      // About half of grey 7F over white gives a value strictly between the two, so the band is
      // blended and not copied.
      EXPECT_LT(c & 0xFFu, 0xFFu) << p.X << "," << p.Y;
      EXPECT_GT(c & 0xFFu, 0x7Fu) << p.X << "," << p.Y;
    } else {
      EXPECT_EQ(c, 0xFFFFFFFFu) << p.X << "," << p.Y;
    }
  }
}

// --- Crop frame -----------------------------------------------------------------------------------

TEST(PlxDashedLine, DashesAlternateAndTheRestRunsToTheEnd) {
  TBitmap32 b(40, 3);
  b.Clear(0);
  // With a dash of 10 the line is drawn from 0 to 10, left out to 20 and drawn for the remaining
  // 5. The loops skip the pixels at the dash ends, where the drawing may touch either side.
  PlxDrawDashedLine(b, TFloatPoint(0, 1), TFloatPoint(25, 1), 10, 0xFFFFFFFFu);
  for (int x = 1; x < 9; ++x) EXPECT_NE(b.Pixel(x, 1), 0u) << x;
  for (int x = 11; x < 19; ++x) EXPECT_EQ(b.Pixel(x, 1), 0u) << x;
  for (int x = 21; x < 25; ++x) EXPECT_NE(b.Pixel(x, 1), 0u) << x;
  for (int x = 26; x < 40; ++x) EXPECT_EQ(b.Pixel(x, 1), 0u) << x;
}

TEST(PlxDashedLine, HugeAndNonFiniteLinesAreBounded) {
  TBitmap32 b(40, 3);
  b.Clear(0);
  // A side far beyond any buffer is walked only where it meets the clip; the parity stays.
  PlxDrawDashedLine(b, TFloatPoint(-1e12f, 1), TFloatPoint(1e12f, 1), 10, 0xFFFFFFFFu);
  int drawn = 0;
  for (int x = 0; x < 40; ++x) drawn += b.Pixel(x, 1) != 0;
  // Half of the 40 pixels would be 20; the wide limits allow for any phase, since floats this
  // large cannot hold single pixels.
  EXPECT_GT(drawn, 10);
  EXPECT_LT(drawn, 30);
  TBitmap32 c(10, 10);
  c.Clear(0);
  PlxDrawDashedLine(c, TFloatPoint(NAN, 1), TFloatPoint(5, 1), 10, 0xFFFFFFFFu);
  PlxDrawDashedLine(c, TFloatPoint(0, 1), TFloatPoint(5, 1), INFINITY, 0xFFFFFFFFu);
  // A dash length of 0 would never advance along the line, so it has to draw nothing and return,
  // as do the non-finite values above.
  PlxDrawDashedLine(c, TFloatPoint(0, 1), TFloatPoint(5, 1), 0, 0xFFFFFFFFu);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(c.Pixel(x, 1), 0u);
}

TEST_F(PlxPageTest, CropFrameDarkensOutsideWhateverTheFlags) {
  TPlxCropLayer* crop = Page->CropLayer();
  Page->SetCropMode(true);
  Page->SetCropLocation(TFloatRect(20, 20, 60, 60));
  // Both flags must darken the point outside the frame and leave the one inside white, so the
  // darkening does not hang on which of them is passed.
  for (TPlxPaintFlag flag : {TPlxPaintFlag(pf_Bitmap), TPlxPaintFlag(pf_Corner)}) {
    TBitmap32 b(100, 100);
    b.Clear(0xFFFFFFFFu);
    crop->Paint(&b, flag);
    EXPECT_NE(b.Pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(b.Pixel(40, 40), 0xFFFFFFFFu);
  }
  // A frame over the whole page darkens nothing inside the page.
  Page->SetCropLocation(Page->Location());
  View->SetViewMode(vm_Custom);
  TBitmap32 b(802, 602);
  b.Clear(0xFFFFFFFFu);
  crop->Paint(&b, pf_Bitmap);
  EXPECT_EQ(b.Pixel(400, 300), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(100, 100), 0xFFFFFFFFu);
}

TEST_F(PlxPageTest, CropFrameRotationHandleIsInert) {
  View->SetViewMode(vm_Custom);
  View->Resize(900, 700);
  TPlxCropLayer* crop = Page->CropLayer();
  Page->SetCropLocation(TFloatRect(100, 100, 300, 200));
  const TFloatRect before = crop->Location();
  // Position 9 is the rotation handle, taken in screen coordinates because the mouse calls expect
  // those.
  const TFloatPoint handle = crop->ViewToScreen(crop->GetCornerPosition(9), false);
  crop->MouseDown(mbLeft, TShiftState(), handle);
  // DragCorner is one higher than the position index, so 9 is reported as 10. The press is
  // accepted, yet the move after it changes neither place nor angle.
  EXPECT_EQ(crop->DragCorner(), 10);
  crop->MouseMove(TShiftState(), TFloatPoint(handle.X + 40, handle.Y + 30));
  crop->MouseUp(mbLeft, TShiftState(), TFloatPoint(handle.X + 40, handle.Y + 30));
  EXPECT_EQ(crop->Location(), before);
  EXPECT_EQ(crop->Angle(), 0);
  // The move handle drags it.
  const TFloatPoint centre = crop->ViewToScreen(crop->GetCornerPosition(4), false);
  crop->MouseDown(mbLeft, TShiftState(), centre);
  crop->MouseMove(TShiftState(), TFloatPoint(centre.X + 10, centre.Y + 5));
  crop->MouseUp(mbLeft, TShiftState(), TFloatPoint(centre.X + 10, centre.Y + 5));
  // Only a change is checked, as the distance on the page depends on the zoom of the view.
  EXPECT_NE(crop->Location(), before);
}

TEST_F(PlxPageTest, CropFrameReadsMissingAttributesAsTheirDefaults) {
  TPlxCropLayer* crop = Page->CropLayer();
  // Both values are moved away from their defaults first, so the test fails if reading skips a
  // missing attribute instead of resetting it.
  crop->SetHitAlpha(false);
  crop->SetProp(true);
  TPlxXml xml;
  xml.LoadFromString(QStringLiteral("<TPlxCropLayer CropMode=\"-1\"/>"));
  ASSERT_TRUE(crop->LoadNote(xml.Root(), nullptr));
  EXPECT_TRUE(crop->HitAlpha());
  EXPECT_FALSE(crop->Prop());
  // The attribute is present here, and -1 reads as true.
  EXPECT_TRUE(crop->CropMode());
  EXPECT_EQ(crop->DragMode(), cdm_Transform);
}

TEST_F(PlxPageTest, CropModeIsUndoneAndRedone) {
  View->History->Clear();
  Page->SetCropMode(true);
  // Switching the mode makes exactly one step, so a single undo returns to the initial off state.
  ASSERT_EQ(View->History->Count(), 1);
  View->History->Undo();
  EXPECT_FALSE(Page->CropMode());
  View->History->Redo();
  EXPECT_TRUE(Page->CropMode());
}

}  // namespace
