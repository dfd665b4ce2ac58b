// The layer document: a new and an emptied document, fitting the active pages into the buffer,
// selection of pages and layers with the layers' drag modes, group alignment and centring, the
// name=value table, painting without a widget, the host's frame hook, and loading and saving.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "platform/raster/Bitmap32.h"
#include "plx/PlxFill.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/PixelTestSupport.h"

namespace {

// Keeps the frames a document shows.
class TTestViewCanvas : public TPlxViewCanvas {
public:
  void DrawFrame(const TBitmap32& Frame) override {
    ++Frames;
    Last.Assign(Frame);
  }
  int Frames = 0;
  TBitmap32 Last;
};

class PlxViewTest : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    View = TPlxView::Create(nullptr);
  }
  void TearDown() override {
    View->Free();
    PlxTest::TearDown();
  }
  TPlxPage* Page() const { return View->GetActivePage(); }
  template <class T = TPlxLayerBitmap>
  T* AddLayer(const TFloatRect& Position) {
    T* layer = T::Create(Page());
    layer->SetPosition(Position);
    return layer;
  }

  TPlxView* View = nullptr;
};

TEST_F(PlxViewTest, NewAndEmptiedDocument) {
  EXPECT_EQ(View->ViewMode(), vm_Fit);
  EXPECT_EQ(View->ViewScale(), TFloatPoint(1, 1));
  EXPECT_EQ(View->ViewShift(), TFloatPoint(0, 0));
  EXPECT_EQ(View->Color(), 0xFF000000u);
  EXPECT_EQ(View->Pages()->Count(), 0);
  EXPECT_EQ(View->GetCorner(12), nullptr);
  EXPECT_EQ(View->GetCorner(-1), nullptr);
  EXPECT_NE(View->GetCorner(11), nullptr);
  View->Empty();
  ASSERT_EQ(View->Pages()->Count(), 1);
  EXPECT_TRUE(Page()->Visible());
  EXPECT_EQ(View->GetActivePageCount(), 1);
  EXPECT_EQ(View->History->Count(), 0);
  EXPECT_TRUE(View->History->Enable());
  // Emptying again replaces the page.
  TPlxPage* first = Page();
  AddLayer(TFloatRect(0, 0, 10, 10));
  View->Empty();
  ASSERT_EQ(View->Pages()->Count(), 1);
  EXPECT_EQ(Page()->Layers()->Count(), 0);
  (void)first;
}

TEST_F(PlxViewTest, FittingModes) {
  View->Empty();
  Page()->SetLocation(TFloatRect(0, 0, 640, 480));
  View->History->Clear();
  ASSERT_EQ(Page()->Position(), TFloatRect(-1, -1, 641, 481));
  View->Resize(800, 450);
  EXPECT_NEAR(View->ViewScale().X, 450.0 / 482, 1e-4);
  EXPECT_NEAR(View->ViewScale().Y, 450.0 / 482, 1e-4);
  EXPECT_NEAR(View->ViewShift().X, 100.31, 0.01);
  EXPECT_NEAR(View->ViewShift().Y, 0, 1e-4);
  // A caller's scale holds only until the next update run.
  View->SetViewScale(TFloatPoint(2, 2));
  EXPECT_NEAR(View->ViewScale().X, 450.0 / 482, 1e-4);

  View->SetViewMode(vm_Stretch);
  EXPECT_NEAR(View->ViewScale().X, 800.0 / 642, 1e-4);
  EXPECT_NEAR(View->ViewScale().Y, 450.0 / 482, 1e-4);

  View->SetViewMode(vm_Custom);
  View->SetViewScale(TFloatPoint(2, 3));
  View->SetViewShift(TFloatPoint(5, 6));
  View->Resize(300, 200);
  EXPECT_EQ(View->ViewScale(), TFloatPoint(2, 3));
  EXPECT_EQ(View->ViewShift(), TFloatPoint(5, 6));
  EXPECT_EQ(View->History->Count(), 0);
}

TEST_F(PlxViewTest, FormatSizeSetsEveryPageInOneStep) {
  View->Empty();
  TPlxPage* second = TPlxPage::Create(View);
  TPlxLayerBitmap* layer = AddLayer(TFloatRect(100, 100, 300, 300));
  View->SetDesignScale(2);
  View->History->Clear();
  View->Format()->SetSize(TFloatPoint(400, 300));
  // Stored units: the design scale plays no part.
  View->SetDesignScale(1);
  EXPECT_EQ(Page()->LocationSize(), TFloatPoint(400, 300));
  EXPECT_EQ(second->LocationSize(), TFloatPoint(400, 300));
  EXPECT_EQ(layer->Location(), TFloatRect(50, 50, 150, 150));
  TPlxHistoryNote* last = View->History->Note(View->History->Count() - 1);
  ASSERT_NE(last, nullptr);
  int locations = 0;
  for (const QString& name : last->NameValue()) locations += name.endsWith(QStringLiteral(".Location"));
  EXPECT_EQ(locations, 2);
}

TEST_F(PlxViewTest, PageSelection) {
  View->Empty();
  TPlxPage* first = Page();
  TPlxPage* second = TPlxPage::Create(View);
  int signalCount = 0;
  View->OnChangeActivePage = [&](TPlxView*) { ++signalCount; };
  // Selecting the active page again answers false but still signalCount.
  EXPECT_FALSE(View->SelectPage(first, false));
  EXPECT_EQ(signalCount, 1);
  EXPECT_TRUE(View->SelectPage(second, true));
  EXPECT_EQ(View->GetActivePageCount(), 2);
  EXPECT_EQ(View->GetActivePage(), second);  // topmost first
  EXPECT_FALSE(View->SelectPage(second, true));
  EXPECT_FALSE(second->Visible());
  EXPECT_TRUE(View->SelectPage(second, false));
  EXPECT_FALSE(first->Visible());
  EXPECT_EQ(View->GetActivePageCount(), 1);
  EXPECT_FALSE(View->SelectPage(nullptr, false));
}

TEST_F(PlxViewTest, DeselectingAPageThatIsNotActiveStillDeselectsLayers) {
  View->Empty();
  TPlxPage* other = TPlxPage::Create(View);
  TPlxLayerBitmap* layer = AddLayer(TFloatRect(0, 0, 50, 50));
  View->SelectLayer(layer, false);
  View->DeSelectPage(other, false);
  EXPECT_EQ(View->GetActiveLayerCount(), 0);
  EXPECT_EQ(layer->DragMode(), ldm_None);
}

TEST_F(PlxViewTest, LayerSelectionSetsDragModes) {
  View->Empty();
  TPlxLayerBitmap* bitmap = AddLayer(TFloatRect(0, 0, 50, 50));
  TPlxLayerCurve* curve = AddLayer<TPlxLayerCurve>(TFloatRect(60, 0, 110, 50));
  int signalCount = 0;
  View->OnChangeActiveLayer = [&](TPlxView*) { ++signalCount; };
  struct Step {
    const char* Name;
    TPlxObject* Layer;
    bool Multy;
    bool Result;
    TPlxLayerDragMode Bitmap, Curve;
    int Count;
  };
  const Step steps[] = {
      {"bitmap alone", bitmap, false, true, ldm_Transform, ldm_None, 1},
      {"curve joins", curve, true, true, ldm_MultyTransform, ldm_MultyTransform, 2},
      {"bitmap leaves the group", bitmap, true, false, ldm_None, ldm_Polygon, 1},
      {"bitmap again alone", bitmap, false, true, ldm_Transform, ldm_None, 1},
      {"bitmap selected again", bitmap, false, false, ldm_Transform, ldm_None, 1},
      {"curve alone", curve, false, true, ldm_None, ldm_Polygon, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    EXPECT_EQ(View->SelectLayer(s.Layer, s.Multy), s.Result);
    EXPECT_EQ(bitmap->DragMode(), s.Bitmap);
    EXPECT_EQ(curve->DragMode(), s.Curve);
    EXPECT_EQ(View->GetActiveLayerCount(), s.Count);
  }
  EXPECT_GT(signalCount, 0);
  View->UnSelectLayer(true);
  EXPECT_EQ(View->GetActiveLayerCount(), 0);
  EXPECT_EQ(curve->DragMode(), ldm_None);
}

TEST_F(PlxViewTest, AlignAndCentreTheSelectedLayers) {
  View->Empty();
  TPlxLayerBitmap* a = AddLayer(TFloatRect(10, 10, 60, 40));
  TPlxLayerBitmap* b = AddLayer(TFloatRect(30, 100, 130, 180));
  View->SelectLayer(a, true);
  View->SelectLayer(b, true);
  struct Case {
    const char* Name;
    TPlxViewLayerAlign Mode;
    TFloatRect A, B;
  };
  const Case cases[] = {
      {"left", vla_Left, TFloatRect(10, 10, 60, 40), TFloatRect(10, 100, 110, 180)},
      {"right", vla_Right, TFloatRect(80, 10, 130, 40), TFloatRect(30, 100, 130, 180)},
      {"top", vla_Top, TFloatRect(10, 10, 60, 40), TFloatRect(30, 10, 130, 90)},
      {"bottom", vla_Bottom, TFloatRect(10, 150, 60, 180), TFloatRect(30, 100, 130, 180)},
      {"min width", vla_MinWidth, TFloatRect(10, 10, 60, 40), TFloatRect(30, 100, 80, 180)},
      {"max width", vla_MaxWidth, TFloatRect(10, 10, 110, 40), TFloatRect(30, 100, 130, 180)},
      {"min height", vla_MinHeight, TFloatRect(10, 10, 60, 40), TFloatRect(30, 100, 130, 130)},
      {"max height", vla_MaxHeight, TFloatRect(10, 10, 60, 90), TFloatRect(30, 100, 130, 180)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    a->SetPosition(TFloatRect(10, 10, 60, 40));
    b->SetPosition(TFloatRect(30, 100, 130, 180));
    const int32_t before = View->History->Current();
    View->LayerAlign(TFloatRect(0, 0, 1, 1), c.Mode);
    EXPECT_EQ(a->Position(), c.A);
    EXPECT_EQ(b->Position(), c.B);
    EXPECT_EQ(View->History->Current(), before + 1);
    View->History->Undo();
    EXPECT_EQ(a->Position(), TFloatRect(10, 10, 60, 40));
    EXPECT_EQ(b->Position(), TFloatRect(30, 100, 130, 180));
  }
  // Centring the group (10, 10, 130, 180) on (0, 0, 400, 400): the group's centre (70, 95) moves to
  // (200, 200).
  View->LayerCenter(TFloatRect(0, 0, 400, 400), vlc_Horizontal);
  EXPECT_EQ(a->Position(), TFloatRect(140, 10, 190, 40));
  View->LayerCenter(TFloatRect(0, 0, 400, 400), vlc_Vertical);
  EXPECT_EQ(b->Position(), TFloatRect(160, 205, 260, 285));
  View->LayerCenter(TFloatRect(0, 0, 200, 200), vlc_Absolute);
  EXPECT_EQ(a->Position(), TFloatRect(40, 15, 90, 45));
  // A group without width changes nothing.
  View->UnSelectLayer(false);
  TPlxLayerBitmap* thin = AddLayer(TFloatRect(5, 5, 5, 50));
  View->SelectLayer(thin, false);
  const TFloatRect thinBefore = thin->Position();
  View->LayerCenter(TFloatRect(0, 0, 400, 400), vlc_Absolute);
  EXPECT_EQ(thin->Position(), thinBefore);
}

TEST_F(PlxViewTest, DatabaseFeedsTaggedTextsAndUndoesAsOneStep) {
  View->Empty();
  TPlxPage* second = TPlxPage::Create(View);
  auto* t1 = TPlxLayerText::Create(Page());
  auto* t2 = TPlxLayerText::Create(second);
  auto* untagged = TPlxLayerText::Create(Page());
  t1->SetDatabaseTag(QStringLiteral("Name"));
  t2->SetDatabaseTag(QStringLiteral("name"));
  untagged->Text()->SetText(QStringLiteral("keep"));
  View->History->Clear();
  View->Database()->Add(QStringLiteral("Name=Анна"));
  EXPECT_EQ(t1->Text()->Text(), QStringLiteral("Анна"));
  EXPECT_EQ(t2->Text()->Text(), QStringLiteral("Анна"));
  EXPECT_EQ(untagged->Text()->Text(), QStringLiteral("keep"));
  ASSERT_EQ(View->History->Count(), 1);
  View->History->Undo();
  EXPECT_EQ(View->Database()->Count(), 0);
  EXPECT_EQ(t1->Text()->Text(), QString());
  EXPECT_EQ(t2->Text()->Text(), QString());
  View->History->Redo();
  EXPECT_EQ(t1->Text()->Text(), QStringLiteral("Анна"));
}

TEST_F(PlxViewTest, PaintsWithoutACanvasAndFlushesWithOne) {
  View->Empty();
  Page()->Fill()->SetSolid(0xFF204060u);
  AddLayer(TFloatRect(100, 100, 200, 200));
  View->Resize(600, 300);
  TBitmap32 painted(600, 300);
  View->Paint(&painted, pf_Bitmap);
  EXPECT_TRUE(SamePixels(painted, *View->Buffer()));
  EXPECT_EQ(painted.Pixel(20, 150), 0xFF000000u);  // the background colour beside the page
  EXPECT_NE(painted.Pixel(300, 150), 0xFF000000u);
  TTestViewCanvas canvas;
  View->Canvas = &canvas;
  View->Resize(400, 301);
  EXPECT_GE(canvas.Frames, 1);
  EXPECT_EQ(canvas.Last.Width(), 400);
  EXPECT_EQ(canvas.Last.Height(), 301);
  View->Canvas = nullptr;
}

TEST_F(PlxViewTest, Paint32HandlerMayReplaceTheFrame) {
  View->Empty();
  TTestViewCanvas canvas;
  View->Canvas = &canvas;
  View->OnPaint32 = [](std::unique_ptr<TBitmap32>& Bitmap) {
    auto other = std::make_unique<TBitmap32>(7, 5);
    other->Clear(0xFF00FF00u);
    Bitmap = std::move(other);
  };
  View->Resize(100, 80);
  ASSERT_GE(canvas.Frames, 1);
  EXPECT_EQ(canvas.Last.Width(), 7);
  EXPECT_EQ(canvas.Last.Pixel(3, 3), 0xFF00FF00u);
  View->Canvas = nullptr;
}

TEST_F(PlxViewTest, SaveAndLoadKeepPagesTableAndUserData) {
  QTemporaryDir dir;
  View->Empty();
  AddLayer(TFloatRect(10, 10, 90, 90));
  View->Database()->Add(QStringLiteral("A=1"));
  View->UserData = QStringLiteral("host data");
  const QString file = dir.filePath(QStringLiteral("doc.xml"));
  ASSERT_TRUE(View->Save(file));
  TPlxView* other = TPlxView::Create(nullptr);
  ASSERT_TRUE(other->Load(file));
  ASSERT_EQ(other->Pages()->Count(), 1);
  EXPECT_EQ(other->GetActivePageCount(), 0);
  auto* page = static_cast<TPlxPage*>(other->Pages()->Item(0));
  EXPECT_TRUE(page->Visible());
  EXPECT_EQ(page->Layers()->Count(), 1);
  EXPECT_EQ(other->Database()->Values(QStringLiteral("A")), QStringLiteral("1"));
  EXPECT_EQ(other->UserData, QStringLiteral("host data"));
  EXPECT_EQ(other->History->Count(), 0);
  other->Free();
}

TEST_F(PlxViewTest, LoadFailuresAnswerFalseAndTheDocumentStillPaints) {
  QTemporaryDir dir;
  View->Empty();
  AddLayer(TFloatRect(10, 10, 90, 90));
  const QString broken = dir.filePath(QStringLiteral("broken.xml"));
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<TPlxView><TPlxPageCollection><TPlxPage");
  f.close();
  for (const QString& name : {dir.filePath(QStringLiteral("missing.xml")), dir.path(), broken}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(View->Load(name));
    EXPECT_EQ(View->History->Count(), 0);
    View->Resize(64, 48);
    TBitmap32 b(64, 48);
    View->Paint(&b, pf_Bitmap);
  }
}

TEST_F(PlxViewTest, OtherClassesInTheListsAreSkipped) {
  const QString text = QStringLiteral(
      "<TPlxView><TPlxPageCollection>"
      "<TPlxView/><TPlxGridRect/>"
      "<TPlxPage Visible=\"-1\"><TPlxLayerCollection><TPlxView/><TPlxPage/><TPlxLayerBitmap/></TPlxLayerCollection>"
      "</TPlxPage></TPlxPageCollection></TPlxView>");
  ASSERT_TRUE(View->LoadFromString(text));
  ASSERT_EQ(View->Pages()->Count(), 1);
  auto* page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Layers()->Count(), 1);
  View->SelectPage(page, false);
  View->Resize(80, 60);
  TBitmap32 b(80, 60);
  View->Paint(&b, pf_Bitmap);
}

}  // namespace
