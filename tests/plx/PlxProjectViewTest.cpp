// The editor control: defaults and the handle cursors, the cursor under the mouse, sizing the
// document with the control, presses and releases, focus and the arrow keys, and failures raised
// by the document or the host inside the event handlers.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QtTest/QTest>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxTestClasses.h"
#include "support/PointerSupport.h"

namespace {

// Drives a real TPlxProjectView in a shown Qt window and checks how it answers pointer, keyboard,
// resize and paint events. Each test gets a fresh window with the control between two text fields,
// so focus has somewhere to go on either side. Document() puts one layer in the control and
// repaints, ScreenPointOf() turns a corner of that layer into a pixel, and simulated events at
// that pixel run through the control into its view. The results are read from the control's
// handlers and from the state of the view and the layer.
class PlxProjectViewTest : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    Host = std::make_unique<QWidget>();
    Host->resize(700, 500);
    // Qt's tab order follows the order of creation, so it runs Before, Box, After. The arrow key
    // test depends on this, whatever the geometry says.
    Before = new QLineEdit(Host.get());
    Before->setGeometry(0, 0, 100, 20);
    Box = new TPlxProjectView(Host.get());
    Box->setGeometry(0, 30, 400, 300);
    After = new QLineEdit(Host.get());
    After->setGeometry(0, 340, 100, 20);
    Host->show();
    Host->activateWindow();
    (void)QTest::qWaitForWindowActive(Host.get());
  }
  void TearDown() override {
    // The window takes the control and its document with it, so it has to go before
    // PlxTest::TearDown restarts the engine those objects were made under.
    Host.reset();
    PlxTest::TearDown();
  }
  // A document of one page with a layer, fitted to the control.
  TPlxLayerBitmap* Document() {
    // A new view has no pages, so the document is set up before the active page is asked for as
    // the layer's owner.
    Box->View()->Empty();
    auto* layer = TPlxLayerBitmap::Create(Box->GetActivePage());
    layer->SetLocation(TFloatRect(100, 100, 300, 250));
    // Fitting happens during a paint. repaint() paints at once, where update() would only schedule
    // it, so the scale is settled when a test asks for screen points.
    Box->repaint();
    return layer;
  }
  // The result holds only for the view scale at the time of the call; after a paint that refits
  // the document it has to be worked out again.
  static QPoint ScreenPointOf(TPlxGraphic3* Layer, int32_t Corner) {
    const TFloatPoint p = Layer->ViewToScreen(Layer->GetCornerPosition(Corner), false);
    return QPoint(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
  }

  // Owns the three widgets below through Qt's parent link; their plain pointers dangle once it is
  // reset.
  std::unique_ptr<QWidget> Host;
  QLineEdit* Before = nullptr;
  TPlxProjectView* Box = nullptr;
  QLineEdit* After = nullptr;
};

TEST_F(PlxProjectViewTest, DefaultsAndHandleCursors) {
  EXPECT_EQ(Box->Options(), TPlxProjectViewOptions(pvo_WantArrowKeys) | pvo_AutoFocus);
  EXPECT_EQ(Box->ViewMode(), vm_Fit);
  EXPECT_EQ(Box->View()->Pages()->Count(), 0);
  EXPECT_FALSE(Box->MouseIsDown());
  // Entries 1 to 9 read as a three by three grid, row by row, with 5 in the middle. Opposite
  // handles share a cursor: 1 and 9 are crSizeNWSE, 3 and 7 are crSizeNESW.
  const TCursor cursors[12] = {crCross, crSizeNWSE, crSizeNS,   crSizeNESW, crSizeWE,    crSizeAll,
                               crSizeWE, crSizeNESW, crSizeNS, crSizeNWSE, crHandPoint, crHandPoint};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Box->View()->GetCorner(i)->Cursor, cursors[i]) << i;
  // Qt names the diagonals differently: SizeBDiagCursor runs from top right to bottom left, which
  // is NESW, and SizeFDiagCursor is the other one. They are easy to swap.
  const std::pair<TCursor, Qt::CursorShape> shapes[] = {
      {crDefault, Qt::ArrowCursor},       {crNone, Qt::BlankCursor},        {crCross, Qt::CrossCursor},
      {crSizeNESW, Qt::SizeBDiagCursor},  {crSizeNS, Qt::SizeVerCursor},    {crSizeNWSE, Qt::SizeFDiagCursor},
      {crSizeWE, Qt::SizeHorCursor},      {crDrag, Qt::DragMoveCursor},     {crHandPoint, Qt::PointingHandCursor},
      {crSizeAll, Qt::SizeAllCursor},
  };
  for (const auto& [cursor, shape] : shapes) EXPECT_EQ(CursorShapeOf(cursor), shape) << cursor;
}

TEST_F(PlxProjectViewTest, CursorOverEmptyAreaAndOverALayer) {
  TPlxLayerBitmap* layer = Document();
  // Corner positions are not numbered like the view's handles: position 4 shows crCross here,
  // while handle 4 has crSizeWE.
  ASSERT_TRUE(MovePointerTo(Box, ScreenPointOf(layer, 4)));
  EXPECT_EQ(Box->Cursor(), crCross);
  EXPECT_EQ(Box->cursor().shape(), Qt::CrossCursor);
  ASSERT_TRUE(MovePointerTo(Box, QPoint(390, 290)));
  EXPECT_EQ(Box->Cursor(), crDefault);
  EXPECT_EQ(Box->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PlxProjectViewTest, ResizingSizesTheBufferAndTheNextPaintRefits) {
  Document();
  int resizes = 0;
  Box->OnResize = [&](TObject*) { ++resizes; };
  // The window is visible, so Qt delivers the resize event inside this call. The buffer is checked
  // before any paint, the scale only after one.
  Box->resize(640, 360);
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(Box->View()->Buffer()->Width(), 640);
  EXPECT_EQ(Box->View()->Buffer()->Height(), 360);
  Box->repaint();
  // The height limits the fit: 360 / 602 is about 0.598, and the same factor is expected for X
  // below.
  EXPECT_NEAR(Box->ViewScale().Y, 360.0 / 602, 1e-4);
  // A scale written in vm_Fit lasts until the next paint; in vm_Custom it stays.
  Box->SetViewScale(TFloatPoint(2, 2));
  Box->repaint();
  EXPECT_NEAR(Box->ViewScale().X, 360.0 / 602, 1e-4);
  Box->SetViewMode(vm_Custom);
  Box->SetViewScale(TFloatPoint(2, 2));
  Box->repaint();
  EXPECT_EQ(Box->ViewScale(), TFloatPoint(2, 2));
}

TEST_F(PlxProjectViewTest, ClickSelectsAndAReleaseWithoutPressDoesNothing) {
  TPlxLayerBitmap* layer = Document();
  int ups = 0, downs = 0, selections = 0;
  Box->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++ups; };
  Box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    ++downs;
    EXPECT_TRUE(Box->MouseIsDown());
  };
  Box->View()->OnChangeActiveLayer = [&](TPlxView*) { ++selections; };
  // No press came before this release, so the control must drop it without calling OnMouseUp.
  QTest::mouseRelease(Box, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_EQ(ups, 0);
  const QPoint centre = ScreenPointOf(layer, 4);
  ASSERT_TRUE(MovePointerTo(Box, centre));
  QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(Box->MouseIsDown());
  EXPECT_EQ(Box->GetActiveLayer(), layer);
  EXPECT_GE(selections, 1);
  EXPECT_EQ(layer->DragMode(), ldm_Transform);
  // A drag of the selected layer moves it by the mouse's way in document units.
  const TFloatRect before = layer->Location();
  ASSERT_TRUE(MovePointerTo(Box, centre));
  QTest::mousePress(Box, Qt::LeftButton, Qt::NoModifier, centre);
  ASSERT_TRUE(MovePointerTo(Box, centre + QPoint(30, 0)));
  QTest::mouseRelease(Box, Qt::LeftButton, Qt::NoModifier, centre + QPoint(30, 0));
  // The fit scale is at most about 300 / 602, so 30 pixels are some 60 document units or more; 20
  // is a loose lower bound. Top must match exactly because the pointer did not move vertically.
  EXPECT_GT(layer->Location().Left, before.Left + 20);
  EXPECT_EQ(layer->Location().Top, before.Top);
}

TEST_F(PlxProjectViewTest, FocusFollowsTheAutoFocusOption) {
  Document();
  Before->setFocus();
  ASSERT_TRUE(Before->hasFocus());
  // SetOptions replaces the whole set, so this switches pvo_AutoFocus off and the click must leave
  // the focus where it was.
  Box->SetOptions(pvo_WantArrowKeys);
  QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_TRUE(Before->hasFocus());
  Box->SetOptions(TPlxProjectViewOptions(pvo_WantArrowKeys) | pvo_AutoFocus);
  QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_TRUE(Box->hasFocus());
}

TEST_F(PlxProjectViewTest, ArrowKeysReachTheHostOrMoveTheFocus) {
  Document();
  std::vector<int> keys;
  Box->OnKeyDown = [&](TObject*, int& Key, TShiftState) { keys.push_back(Key); };
  Box->setFocus();
  ASSERT_TRUE(Box->hasFocus());
  QTest::keyClick(Box, Qt::Key_Right);
  QTest::keyClick(Box, Qt::Key_Up);
  EXPECT_TRUE(Box->hasFocus());
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Right, Qt::Key_Up}));
  // Without pvo_WantArrowKeys, Down goes to the next widget and Left to the previous one. Neither
  // key reaches OnKeyDown, so the list still has two entries at the end.
  Box->SetOptions(pvo_AutoFocus);
  QTest::keyClick(Box, Qt::Key_Down);
  EXPECT_TRUE(After->hasFocus());
  Box->setFocus();
  QTest::keyClick(Box, Qt::Key_Left);
  EXPECT_TRUE(Before->hasFocus());
  EXPECT_EQ(keys.size(), 2u);
}

TEST_F(PlxProjectViewTest, FailuresNeverLeaveTheEventHandlers) {
  TPlxLayerBitmap* layer = Document();
  // The layer is selected before the throwing handler is set; otherwise this direct call, which is
  // outside any event, could raise the failure in the test itself.
  Box->View()->SelectLayer(layer, false);
  // The document fails while the press deselects; the host fails on every event.
  Box->View()->OnChangeActiveLayer = [](TPlxView*) { throw Exception(QStringLiteral("document failure")); };
  // The host throws standard exceptions and the document the engine's own Exception, so both kinds
  // have to be stopped. Qt does not support exceptions that pass through its event delivery.
  Box->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { throw std::runtime_error("down"); };
  Box->OnMouseMove = [](TObject*, TShiftState, int32_t, int32_t) { throw std::runtime_error("move"); };
  Box->OnMouseUp = [](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { throw std::runtime_error("up"); };
  Box->OnClick = [](TObject*) { throw std::runtime_error("click"); };
  const QPoint empty(380, 280);
  ASSERT_TRUE(MovePointerTo(Box, empty));
  QTest::mousePress(Box, Qt::LeftButton, Qt::NoModifier, empty);
  // The button state must follow the real button although the handlers threw: set after the failed
  // press, cleared after the failed release.
  EXPECT_TRUE(Box->MouseIsDown());
  ASSERT_TRUE(MovePointerTo(Box, empty + QPoint(-5, -5)));
  QTest::mouseRelease(Box, Qt::LeftButton, Qt::NoModifier, empty + QPoint(-5, -5));
  EXPECT_FALSE(Box->MouseIsDown());
  Box->repaint();
}

}  // namespace
