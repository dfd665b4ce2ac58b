#include <gtest/gtest.h>

#include <QWheelEvent>
#include <QtTest/QTest>

#include "controls/ControlTestSupport.h"
#include "controls/OwnerDrawGrid.h"

namespace {

void GridWheel(QWidget* Widget, int Delta, QPoint Pos = QPoint(20, 20)) {
  QWheelEvent event(QPointF(Pos), Widget->mapToGlobal(QPointF(Pos)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                    Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Widget, &event);
}

// A grid of three columns of 130 x 124 cells, as the preset page sets it up.
void GridSetUp(TVXStringGrid& Grid, int Rows, int Height) {
  Grid.SetColCount(3);
  Grid.SetRowCount(Rows);
  Grid.SetDefaultColWidth(130);
  Grid.SetDefaultRowHeight(124);
  Grid.resize(3 * 131, Height);
  Grid.show();
}

}  // namespace

TEST(VXStringGrid, IgnoresSinglePressesAndSelectsOnDoubleClick) {
  THostWindow host(500, 400);
  TVXStringGrid grid(host());
  GridSetUp(grid, 4, 300);
  int downs = 0, dbl = 0;
  grid.OnMouseDown = [&](TObject*, TMouseButton, TShiftState Shift, int32_t, int32_t) {
    ++downs;
    EXPECT_TRUE(Shift & ssDouble);
  };
  grid.OnDblClick = [&](TObject*) { ++dbl; };
  const QPoint cell(131 + 20, 125 + 20);  // column 1, row 1
  QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, cell);
  EXPECT_EQ(grid.Col(), 0);
  EXPECT_EQ(grid.Row(), 0);
  EXPECT_EQ(downs, 0);
  QTest::mouseDClick(&grid, Qt::LeftButton, Qt::NoModifier, cell);
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(dbl, 1);
}

TEST(VXStringGrid, WheelScrollsByRowsAndKeepsTheHoverTracking) {
  THostWindow host(500, 700);
  TVXStringGrid grid(host());
  GridSetUp(grid, 4, 300);
  QList<QPoint> moves;
  grid.OnMouseMove = [&](TObject*, TShiftState Shift, int32_t X, int32_t Y) {
    EXPECT_TRUE(Shift & ssShift);
    moves.append(QPoint(X, Y));
  };
  // Up at the first row: no scroll, but a move for the host.
  GridWheel(&grid, 120);
  EXPECT_EQ(grid.TopRow(), 0);
  ASSERT_EQ(moves.size(), 1);
  EXPECT_EQ(moves.last(), QPoint(20, 20));
  GridWheel(&grid, -120);
  EXPECT_EQ(grid.TopRow(), 1);
  // The second notch finds the last row fully visible with room to spare: no further scroll.
  GridWheel(&grid, -240);
  EXPECT_EQ(grid.TopRow(), 2);
  GridWheel(&grid, -120);
  EXPECT_EQ(grid.TopRow(), 2);
  EXPECT_EQ(moves.size(), 5);
  GridWheel(&grid, 120);
  EXPECT_EQ(grid.TopRow(), 1);

  // All rows visible with more than 10 pixels to spare: no scroll down.
  TVXStringGrid tall(host());
  GridSetUp(tall, 2, 2 * 125 + 20);
  GridWheel(&tall, -120);
  EXPECT_EQ(tall.TopRow(), 0);
  // Less than 10 pixels to spare: it scrolls.
  TVXStringGrid tight(host());
  GridSetUp(tight, 2, 2 * 125 + 5);
  GridWheel(&tight, -120);
  EXPECT_EQ(tight.TopRow(), 1);
}

TEST(VXStringGrid, FramesTheSelectionInItsColourOverTheHostsCells) {
  THostWindow host(500, 400);
  TVXStringGrid grid(host());
  GridSetUp(grid, 2, 260);
  grid.SetColor(0x00FF00);  // green (0x00BBGGRR)
  grid.OnDrawCell = [](TObject*, int32_t, int32_t, const TRect& Rect, TGridDrawState, QPainter& Canvas) {
    Canvas.fillRect(QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()), Qt::red);
  };
  grid.SetCurrent(1, 0);
  const QImage image = Grab(&grid);
  const TRect cell = grid.CellRect(1, 0);
  EXPECT_EQ(PixelAt(image, cell.Left, cell.Top + 50), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(image, cell.Right - 1, cell.Top + 50), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(image, cell.Left + 50, cell.Top + 50), 0xFFFF0000u);
  EXPECT_EQ(grid.CellRect(0, 5), TRect());
}
