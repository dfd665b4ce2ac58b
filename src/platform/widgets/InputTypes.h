// The small types of pointer input that windowless objects take: the mouse button of a press or
// release, the modifiers and buttons held during an event, and the number of a mouse cursor.
#pragma once

#include <vector>

#include <QFlags>
#include <Qt>
#include <cstdint>

// The button of a press or release. The two extra buttons are the side buttons of a mouse.
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle, mbExtra1, mbExtra2 };

// The modifiers and mouse buttons held during a pointer event; ssDouble marks the press of a double
// click.
enum TShiftStateItem : uint16_t {
  ssShift = 0x01,
  ssAlt = 0x02,
  ssCtrl = 0x04,
  ssLeft = 0x08,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// A mouse cursor by number: 0 is the default cursor; negative numbers are the built-in shapes, of
// which -1 shows no cursor.
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crCross = -3;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
// The drag cursor: the default cursor of the layer editor's handles.
constexpr TCursor crDrag = -12;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// The shapes the program registered, numbered from 1 (user-interface thread only).
inline std::vector<Qt::CursorShape>& RegisteredCursorShapes() {
  static std::vector<Qt::CursorShape> Shapes;
  return Shapes;
}
// Registers Shape under the next free positive number and answers it.
inline TCursor RegisterCursorShape(Qt::CursorShape Shape) {
  RegisteredCursorShapes().push_back(Shape);
  return TCursor(RegisteredCursorShapes().size());
}
// The number of the program's own cursor (the copy-drag pointer), registered by the main window.
inline TCursor CustomCursor = crDefault;

// The Qt shape of a cursor number; numbers without a shape of their own show the arrow.
inline Qt::CursorShape CursorShapeOf(TCursor Cursor) {
  if (Cursor > 0 && size_t(Cursor) <= RegisteredCursorShapes().size()) return RegisteredCursorShapes()[size_t(Cursor) - 1];
  switch (Cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}
