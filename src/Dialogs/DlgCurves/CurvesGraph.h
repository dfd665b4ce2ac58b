// CurvesGraph: the curve graph of the curves dialogs. The mouse rules are plain routines over the curves
// tool, in graph levels (x the input level, y the graph row with 0 at the top, so the output is
// 255 - y); TCurvesPicture shows one of the tool's pictures (graph or colour bar) and hands its mouse
// over in its own pixels.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/GimpTools.h"

class QComboBox;
class QGridLayout;
class QToolButton;
class TCurvesPicture;

// The level of a pointer at P on a graph side Size pixels long (a 3-pixel margin on each side):
// Round((P - 3) / (Size - 6) x 255), halves to even, clamped to 0 .. 255.
int32_t CurvesGraphLevel(int32_t P, int32_t Size);
// The slot a pointer at level X takes on Channel: the nearest used slot within 8 levels (the lower
// slot on a tie), else (X + 8) div 16.
int32_t CurvesChosenSlot(const TCurves& Curves, int32_t Channel, int32_t X);
// A press at (X, Y): a smooth channel grabs the chosen slot (its neighbours' x noted) and moves it
// there; a free channel sets the one entry. The curve is recalculated.
void CurvesGraphPress(TGimpCurvesTool32& Tool, int32_t X, int32_t Y);
// A move with the button held: the grabbed point follows between its neighbours (past one it is taken
// out, and comes back when the pointer returns); a free channel fills every entry from the last
// position to this one, rounded half to even.
void CurvesGraphMove(TGimpCurvesTool32& Tool, int32_t X, int32_t Y);
// The release: nothing grabbed any more.
void CurvesGraphRelease(TGimpCurvesTool32& Tool);
// The pointer's shape over the graph at level X: a cross on a free channel and over an empty chosen
// slot, the four arrows over a point or while one is held.
Qt::CursorShape CurvesGraphCursor(const TGimpCurvesTool32& Tool, int32_t X);

class TCurvesPicture : public QWidget {
  Q_OBJECT
public:
  TCurvesPicture(int32_t Width, int32_t Height, QWidget* Parent = nullptr);
  TBitmap32 Picture;
  // The pointer in the picture's pixels; Pressed tells whether the left button is held.
  std::function<void(int32_t X, int32_t Y)> OnPress;
  std::function<void(int32_t X, int32_t Y, bool Pressed)> OnMove;
  std::function<void(int32_t X, int32_t Y)> OnRelease;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  bool FDown = false;
};

// The parts both curves dialogs show, made the same way for both.
// The channel box: "Яркость", "Красный", "Зелёный", "Синий"; its item index is the channel.
QComboBox* NewCurvesChannelBox(QWidget* Parent);
// The smooth and free switches, one checkable group with the smooth one down.
void NewCurvesTypeButtons(QWidget* Parent, QToolButton*& Smooth, QToolButton*& Free);
// The 256 x 256 graph with the output bar at its left and the input bar under it.
QGridLayout* NewCurvesGraphGrid(QWidget* Parent, TCurvesPicture*& Graph, TCurvesPicture*& XRange,
                                TCurvesPicture*& YRange);
// Draws what Flags ask of Tool into the three pictures and has them repainted.
void CurvesGraphDraw(const TGimpCurvesTool32& Tool, uint32_t Flags, TCurvesPicture* Graph, TCurvesPicture* XRange,
                     TCurvesPicture* YRange);
