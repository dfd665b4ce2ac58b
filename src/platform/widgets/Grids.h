// The string grid: cells of text in columns and rows of default sizes with one-pixel grid lines,
// scrolled by TopRow and LeftCol, a current cell and a selection, painted cell by cell through
// OnDrawCell (after the grid's own background and text) on a QPainter.
//
// Pointer: a press selects the cell under it and raises OnMouseDown (a double click's press carries
// ssDouble and raises OnDblClick first); releases and moves raise OnMouseUp and OnMouseMove. The
// wheel runs DoMouseWheelDown / DoMouseWheelUp once per whole 120 units.
#pragma once

#include <QPainter>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/base/Object.h"
#include "platform/base/Types.h"
#include "platform/widgets/Controls.h"

struct TGridRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

enum TGridDrawStateItem : uint8_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = uint8_t;

using TDrawCellEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                          TGridDrawState State, QPainter& Canvas)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;

class TStringGrid : public QWidget, public TObject {
  Q_OBJECT
public:
  explicit TStringGrid(QWidget* Parent = nullptr);
  QString ClassName() const override { return QString::fromLatin1(metaObject()->className()); }

  int32_t ColCount() const { return FColCount; }
  void SetColCount(int32_t Value);
  int32_t RowCount() const { return FRowCount; }
  void SetRowCount(int32_t Value);
  int32_t DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int32_t Value);
  int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int32_t Value);
  int32_t GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int32_t Value);
  // Kept within the rows (columns).
  int32_t TopRow() const { return FTopRow; }
  void SetTopRow(int32_t Value);
  int32_t LeftCol() const { return FLeftCol; }
  void SetLeftCol(int32_t Value);
  // The current cell; setting it selects only that cell.
  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }
  void SetCurrent(int32_t ACol, int32_t ARow);
  TGridRect Selection() const { return FSelection; }
  void SetSelection(const TGridRect& Value);
  QString Cells(int32_t ACol, int32_t ARow) const;
  void SetCells(int32_t ACol, int32_t ARow, const QString& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);

  // The cell's rectangle in client coordinates; empty when the cell is not visible.
  TRect CellRect(int32_t ACol, int32_t ARow) const;
  // The cell under a client point; -1, -1 outside every cell.
  void MouseToCell(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow) const;

  TDrawCellEvent OnDrawCell;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;

protected:
  // Paints every visible cell.
  virtual void Paint(QPainter& Canvas);
  // Selects the cell under the point and raises OnMouseDown.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // Raise their events; when not handled, the top row moves by one. True when handled.
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);

  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;

private:
  int32_t FColCount = 5;
  int32_t FRowCount = 5;
  int32_t FDefaultColWidth = 64;
  int32_t FDefaultRowHeight = 24;
  int32_t FGridLineWidth = 1;
  int32_t FTopRow = 0;
  int32_t FLeftCol = 0;
  int32_t FCol = 0;
  int32_t FRow = 0;
  TGridRect FSelection;
  TColor FColor = 0xFFFFFF;
  std::map<std::pair<int32_t, int32_t>, QString> FCells;
  int32_t FWheelDelta = 0;
  bool FPressed = false;
};
