// The program's look: the application style sheet and the art, both in the program's Qt resources,
// and the drawing of the pictures that the picture-drawn controls show.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include "controls/SkinArt.h"

class TBitmap32;
class TImageButton;

// The resources live in the static core library, whose linker drops objects nothing refers to:
// the start routine calls this before anything reads them. Safe to call more than once.
void InitProgramResources();
// The application style sheet.
QString ApplicationStyleSheet();
// Gives Button its four looks of Icon (of the art) on a square of Size: a plain icon, a lit one on
// hover, the accent while pressed and a dim one when disabled; the same set again (of DownIcon when
// given) as the latched look, on an accent tile.
void SkinIconButton(TImageButton* Button, const QString& Icon, int32_t Size, int32_t IconSize,
                    const QString& DownIcon = QString());
// Copies Image into Bitmap (its size taken).
void ImageToBitmap32(const QImage& Image, TBitmap32& Bitmap);
