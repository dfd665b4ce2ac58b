/*
 * Turns mouse positions on the curve graph into edits of the curves tool, and builds and paints
 * the widgets that show it. A picture widget reports raw pixels, its owner converts them with
 * CurvesGraphLevel, and the press, move and release routines then change the tool. Those three
 * share the tool's f_grab_point, where -1 means nothing is held, so a move has an effect only
 * between a press and a release. Drawing is separate: after an edit the caller runs
 * CurvesGraphDraw.
 */
#include "Dialogs/DlgCurves/CurvesGraph.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>

// On a side of 256 pixels, P = 3 gives 0, P = 253 gives 255, and P = 128 gives 127.5, which rounds
// to 128. A side of 6 or less has no room between the margins and would divide by zero or less.
int32_t CurvesGraphLevel(int32_t P, int32_t Size) {
  if (Size <= 6) return 0;
  const double v = std::nearbyint((P - 3) / static_cast<double>(Size - 6) * 255.0);
  return static_cast<int32_t>(std::clamp(v, 0.0, 255.0));
}

int32_t CurvesChosenSlot(const TCurves& Curves, int32_t Channel, int32_t X) {
  int32_t best = -1, distance = 0;
  for (int32_t slot = 0; slot < 17; ++slot) {
    const int32_t x = Curves.points[Channel][slot][0];
    if (x < 0) continue;
    const int32_t d = std::abs(X - x);
    if (best < 0 || d < distance) {
      best = slot;
      distance = d;
    }
  }
  if (best >= 0 && distance <= 8) return best;
  // No point is near, so the slot follows from the level: X = 100 gives 108 / 16 = 6, and X = 255
  // gives 16, the last of the 17 slots.
  return (X + 8) / 16;
}

void CurvesGraphPress(TGimpCurvesTool32& Tool, int32_t X, int32_t Y) {
  const int32_t c = Tool.f_channel;
  auto& points = Tool.f_curves.points[c];
  if (Tool.f_curves.curve_type[c] == 0) {
    const int32_t slot = CurvesChosenSlot(Tool.f_curves, c, X);
    // The limits are exclusive in CurvesGraphMove, so -1 and 256 leave levels 0 and 255 reachable
    // when there is no neighbour on that side.
    Tool.f_leftmost = -1;
    for (int32_t i = slot - 1; i >= 0; --i)
      if (points[i][0] != -1) {
        Tool.f_leftmost = points[i][0];
        break;
      }
    Tool.f_rightmost = 256;
    for (int32_t i = slot + 1; i < 17; ++i)
      if (points[i][0] != -1) {
        Tool.f_rightmost = points[i][0];
        break;
      }
    Tool.f_grab_point = slot;
    points[slot][0] = X;
    points[slot][1] = 255 - Y;
  } else {
    Tool.f_curves.curve[c][X] = static_cast<uint8_t>(255 - Y);
    Tool.f_grab_point = X;
    Tool.f_last = Y;
  }
  Tool.CalculateCurve();
}

void CurvesGraphMove(TGimpCurvesTool32& Tool, int32_t X, int32_t Y) {
  const int32_t c = Tool.f_channel;
  if (Tool.f_curves.curve_type[c] == 0) {
    if (Tool.f_grab_point < 0) return;
    auto& points = Tool.f_curves.points[c];
    // The point is taken out before anything is tested. Outside the limits it simply stays out
    // while f_grab_point remembers its slot; inside them its own old slot now counts as empty and
    // can be taken again.
    points[Tool.f_grab_point][0] = -1;
    if (Tool.f_leftmost < X && X < Tool.f_rightmost) {
      const int32_t slot = (X + 8) / 16;
      // A point that moves into another slot's range changes slot only if that one is empty;
      // otherwise it keeps its slot, so no other point is overwritten.
      if (points[slot][0] == -1) Tool.f_grab_point = slot;
      points[Tool.f_grab_point][0] = X;
      points[Tool.f_grab_point][1] = 255 - Y;
    }
    Tool.CalculateCurve();
    return;
  }
  if (Tool.f_grab_point == -1) return;
  int32_t x1, y1, x2, y2;
  // The ends are ordered by x so that the loop runs upwards whichever way the pointer went.
  // Filling the whole span leaves no gaps after a fast move: from (10, 100) to (14, 120), entry 12
  // gets row 110, so output 145.
  if (X < Tool.f_grab_point) {
    x1 = X, y1 = Y, x2 = Tool.f_grab_point, y2 = Tool.f_last;
  } else {
    x1 = Tool.f_grab_point, y1 = Tool.f_last, x2 = X, y2 = Y;
  }
  uint8_t* curve = Tool.f_curves.curve[c];
  if (x1 == x2) {
    curve[X] = static_cast<uint8_t>(255 - Y);
  } else {
    for (int32_t i = x1; i <= x2; ++i) {
      const double v = std::nearbyint(255 - (y1 + (y2 - y1) * static_cast<double>(i - x1) / (x2 - x1)));
      curve[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
  }
  Tool.f_grab_point = X;
  Tool.f_last = Y;
}

void CurvesGraphRelease(TGimpCurvesTool32& Tool) { Tool.f_grab_point = -1; }

// Uses the same slot choice as a press, so the shape tells beforehand whether a click will take a
// point or add one.
Qt::CursorShape CurvesGraphCursor(const TGimpCurvesTool32& Tool, int32_t X) {
  const int32_t c = Tool.f_channel;
  if (Tool.f_curves.curve_type[c] == 1) return Qt::CrossCursor;
  if (Tool.f_grab_point >= 0) return Qt::SizeAllCursor;
  const int32_t slot = CurvesChosenSlot(Tool.f_curves, c, X);
  return Tool.f_curves.points[c][slot][0] == -1 ? Qt::CrossCursor : Qt::SizeAllCursor;
}

TCurvesPicture::TCurvesPicture(int32_t Width, int32_t Height, QWidget* Parent) : QWidget(Parent) {
  setFixedSize(Width, Height);
  Picture.SetSize(Width, Height);
  // Without tracking, Qt sends moves only while a button is down, and the cursor could not follow
  // a hovering pointer.
  setMouseTracking(true);
}

void TCurvesPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!Picture.Empty()) Picture.DrawTo(p, 0, 0);
}

void TCurvesPicture::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  FDown = true;
  const QPoint at = Event->position().toPoint();
  if (OnPress) OnPress(at.x(), at.y());
}

void TCurvesPicture::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint at = Event->position().toPoint();
  if (OnMove) OnMove(at.x(), at.y(), FDown);
}

void TCurvesPicture::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton || !FDown) return;
  FDown = false;
  const QPoint at = Event->position().toPoint();
  if (OnRelease) OnRelease(at.x(), at.y());
}

QComboBox* NewCurvesChannelBox(QWidget* Parent) {
  auto* box = new QComboBox(Parent);
  box->setObjectName(QStringLiteral("cmbbxCurvesChannel"));
  box->addItems({QStringLiteral("Яркость"), QStringLiteral("Красный"), QStringLiteral("Зелёный"), QStringLiteral("Синий")});
  return box;
}

void NewCurvesTypeButtons(QWidget* Parent, QToolButton*& Smooth, QToolButton*& Free) {
  Smooth = new QToolButton(Parent);
  Smooth->setObjectName(QStringLiteral("spdbtnSmoothCurve"));
  Smooth->setText(QStringLiteral("∿"));
  Smooth->setToolTip(QStringLiteral("Гладкая кривая"));
  Free = new QToolButton(Parent);
  Free->setObjectName(QStringLiteral("spdbtnFreeCurve"));
  Free->setText(QStringLiteral("✎"));
  Free->setToolTip(QStringLiteral("Кривая от руки"));
  // The group is exclusive by default, so checking one switch releases the other.
  auto* types = new QButtonGroup(Parent);
  for (QToolButton* b : {Smooth, Free}) {
    b->setCheckable(true);
    types->addButton(b);
  }
  Smooth->setChecked(true);
}

QGridLayout* NewCurvesGraphGrid(QWidget* Parent, TCurvesPicture*& Graph, TCurvesPicture*& XRange,
                                TCurvesPicture*& YRange) {
  constexpr int32_t Size = 256;
  // The grid has no parent yet: the caller must add it to a layout, which then owns it. The
  // pictures belong to Parent.
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  YRange = new TCurvesPicture(12, Size, Parent);
  YRange->setObjectName(QStringLiteral("img32YRange"));
  Graph = new TCurvesPicture(Size, Size, Parent);
  Graph->setObjectName(QStringLiteral("img32Graph"));
  XRange = new TCurvesPicture(Size, 12, Parent);
  XRange->setObjectName(QStringLiteral("img32XRange"));
  grid->addWidget(YRange, 0, 0);
  grid->addWidget(Graph, 0, 1);
  grid->addWidget(XRange, 1, 1);
  return grid;
}

void CurvesGraphDraw(const TGimpCurvesTool32& Tool, uint32_t Flags, TCurvesPicture* Graph, TCurvesPicture* XRange,
                     TCurvesPicture* YRange) {
  Tool.curves_update(Flags, &Graph->Picture, &XRange->Picture, &YRange->Picture);
  Graph->update();
  XRange->update();
  YRange->update();
}
