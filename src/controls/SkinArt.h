// The program's look for every window: the colours of the application style sheet that painted
// controls use, and the art (the SVG set in the program's resources, read at run time; the program
// registers the resources before any window is made).
#pragma once

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QString>
#include <cstdint>

#include "platform/base/Types.h"

class TImageButton;
class TImageScrollBar;
class TPosbar;

// Icons, lit icons, the accent (latched, selected, progress) and disabled icons.
inline const QColor SkinIcon(0xC9, 0xD1, 0xDC);
inline const QColor SkinIconHover(0xFF, 0xFF, 0xFF);
inline const QColor SkinAccent(0x3B, 0x82, 0xF6);
inline const QColor SkinDisabled(0x5A, 0x61, 0x6D);
// Panels from the darkest (lists, the timeline's lanes) to the lightest (the buttons' face, which no
// page's background exceeds); hover and selection fills; borders; texts.
inline const QColor SkinPanelDark(0x16, 0x18, 0x1D);
inline const QColor SkinPanel(0x1B, 0x1E, 0x24);
inline const QColor SkinHeader(0x23, 0x28, 0x31);
inline const QColor SkinLightestPanel(0x2B, 0x30, 0x3A);
inline const QColor SkinHover(0x2C, 0x32, 0x3D);
inline const QColor SkinSelection(0x25, 0x3D, 0x66);
// The menus' fill (the application style sheet's menus).
inline const QColor SkinMenu(0x22, 0x26, 0x2E);
inline const QColor SkinBorder(0x35, 0x3B, 0x47);
inline const QColor SkinText(0xD6, 0xDC, 0xE5);
inline const QColor SkinTextDim(0x8B, 0x94, 0xA3);
// The timeline's cursor: warm, so that it stands out over the blue clips and the dark lanes.
inline const QColor SkinPlayhead(0xFF, 0x6A, 0x3D);

// Colour as a TColor (0x00BBGGRR) for the controls that take one.
inline TColor SkinTColor(const QColor& C) {
  return static_cast<TColor>(C.red() | (C.green() << 8) | (C.blue() << 16));
}

// The picture Name of the art (":/art/" + Name + ".svg") drawn at W x H; with a valid Tint every
// drawn pixel takes that colour and keeps its coverage. A null image for an unknown name.
QImage SkinArt(const QString& Name, int32_t W, int32_t H, const QColor& Tint = QColor());
// The eyedropper cursor: the pipette drawn light on a dark rim (it shows on any picture), its hot
// spot on the tip, bottom left.
QCursor PipetteCursor();
// A W x H picture: a rounded fill in Fill (transparent Fill: none) with Icon (of the art, IconSize
// square, in IconColor) centred on it; no icon for an empty name.
QImage SkinTile(int32_t W, int32_t H, const QColor& Fill, int32_t Radius, const QString& Icon = QString(),
                int32_t IconSize = 0, const QColor& IconColor = QColor());
// Gives Button its four looks of Icon (of the art) on a square of Size: a plain icon, a lit one on
// hover, the accent while pressed and a dim one when disabled; the same set again (of DownIcon when
// given) as the latched look, on an accent tile.
void SkinIconButton(TImageButton* Button, const QString& Icon, int32_t Size, int32_t IconSize,
                    const QString& DownIcon = QString());
// A new icon button of Parent named Name, Size pixels square, with the looks of SkinIconButton (the
// icon 10 pixels smaller than the button), Tag and, when given, the hint.
TImageButton* NewSkinIconButton(QWidget* Parent, const char* Name, const QString& Icon, int32_t Size, int32_t Tag = 0,
                                const QString& Hint = QString(), const QString& DownIcon = QString());
// A position bar in the look: a slim dark track, the part up to the knob in the accent colour and a
// round light knob.
// A bar in cut mode as the trim and motion windows show it: its colours, 8 pixels thick, no
// magnet, the two cut handles and the position line.
void SkinCutPosbar(TPosbar* Bar);
void SkinPosbar(TPosbar* Bar);
// A scroll bar in the look, for its kind (set the kind first): a dark track as thick as the bar
// with a slim groove, and a rounded thumb, lighter under the pointer and in the accent colour
// while it is dragged.
void SkinScrollBar(TImageScrollBar* Bar);
// A cut handle of a trimming bar, 10 pixels wide and Height high: a flag whose straight edge (the
// right one for the left handle) stands on the cut, in Fill with an Edge outline.
QImage SkinCutHandle(bool Left, int32_t Height, const QColor& Fill, const QColor& Edge);
// The thumb of a trimming bar: a white line on a dark strip, 3 pixels wide and Height high.
QImage SkinPositionLine(int32_t Height);
