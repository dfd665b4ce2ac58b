#pragma once
// The drawing of a tutorial hint's picture: a dark veil over the whole window with the targets cut
// out, lightened and framed in amber, arrows, white text blocks and the close button. Works on a
// 32-bit ARGB picture (not premultiplied); every write stays inside the picture.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QStringList>

namespace TutorialHintPicture {

constexpr QRgb VeilColour = 0xC60C0C0C;  // the 0xE60C0C0C tile at master alpha 220
constexpr QRgb AmberColour = 0xFFFFC66F;
constexpr QRgb CloseFrameColour = 0xFFAFAFAF;
constexpr int CloseWidth = 197, CloseHeight = 46;
constexpr int DiscSize = 67;

// A clear picture of Size covered by the veil.
QImage Start(const QSize& Size);
// Lightens T (fill alpha A, then every alpha AND 0x32) and frames it in amber on its inside edge.
void Highlight(QImage& Picture, const QRect& T, int A = 0x32);
// The cutting square: pixels under the disc of T's top-left square drop to alpha AND 0x32.
void DiscCut(QImage& Picture, const QPoint& TopLeft);
void Ring(QImage& Picture, const QPoint& TopLeft);
void DoubleArrow(QImage& Picture, const QPoint& TopLeft);
// The arrows: Kind 0 sweeping down (35 x 35), 1 sweeping down-left (33 x 37), 2 sweeping up-left
// (33 x 37). Their sizes for the layout.
QSize ArrowSize(int Kind);
void Arrow(QImage& Picture, int Kind, const QPoint& TopLeft);
// The text font of the hints.
QFont HintFont(int PixelSize, bool Bold = false);
// One line of a text block: its text, font and top inside the block.
struct TTextLine {
  QString Text;
  QFont Font;
  int Y = 0;
};
// Lines of one font under each other; the block is R(2.1 h) high for one or two lines.
QList<TTextLine> Lines(const QStringList& Texts, const QFont& Font, QSize* BlockSize);
// A text block of BlockSize at (X, Y), pushed left so that its right edge stays 5 pixels inside the
// picture (never moved up or down); only the text's own pixels are written, opaque. Returns the
// rectangle it took.
QRect TextBlock(QImage& Picture, const QList<TTextLine>& Lines, const QSize& BlockSize, int X, int Y);
// The close button at the top right with right margin M and top D; Hover draws the white frame.
// Returns its rectangle.
QRect CloseButton(QImage& Picture, int M, int D, double Scale = 1.0, bool Hover = false);
// The button's frame alone (the hover change), text untouched.
void CloseButtonFrame(QImage& Picture, const QRect& Button, bool Hover);
// R(x): nearest integer, halves to the even neighbour.
int RoundEven(double X);

}  // namespace TutorialHintPicture
