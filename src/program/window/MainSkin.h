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
// Copies Image into Bitmap (its size taken).
void ImageToBitmap32(const QImage& Image, TBitmap32& Bitmap);
