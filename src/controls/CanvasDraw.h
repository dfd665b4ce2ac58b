// Placing a caption, a picture or a 32-bit bitmap inside a cell of an owner-drawn list, filling a
// cell with a two-colour gradient, and text drawing with the flags of the windows' text routine.
#pragma once

#include <QFlags>
#include <QString>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/raster/Gradient.h"

class QPainter;
class TBitmap32;
class TPicture;

// Horizontal: 0 left, 1 right, 2 centre. Vertical: 0 top, 1 bottom, 2 centre.
enum TTextFormats : uint32_t {
  tfBottom = 1u << 0,
  tfCalcRect = 1u << 1,
  tfCenter = 1u << 2,
  tfEditControl = 1u << 3,
  tfEndEllipsis = 1u << 4,
  tfPathEllipsis = 1u << 5,
  tfExpandTabs = 1u << 6,
  tfExternalLeading = 1u << 7,
  tfLeft = 1u << 8,
  tfModifyString = 1u << 9,
  tfNoClip = 1u << 10,
  tfNoPrefix = 1u << 11,
  tfRight = 1u << 12,
  tfRtlReading = 1u << 13,
  tfSingleLine = 1u << 14,
  tfTop = 1u << 15,
  tfVerticalCenter = 1u << 16,
  tfWordBreak = 1u << 17,
};
Q_DECLARE_FLAGS(TTextFormat, TTextFormats)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTextFormat)

// Draws Text into Rect with the painter's font and pen. Without tfNoPrefix "&" underlines the next
// character ("&&" is one "&"). tfEndEllipsis / tfPathEllipsis cut the text at its end / middle
// with "…" to fit the width; tfModifyString gives the text as cut back in Text. tfCalcRect draws
// nothing and gives the rectangle the text needs in Rect (left and top kept).
void DrawTextRect(QPainter& Canvas, TRect& Rect, QString& Text, TTextFormat Format);
// The text in the rectangle shrunk by 2 pixels, aligned, never clipped; with WordWrap broken into
// lines, otherwise one line ending in an ellipsis. "&" is drawn as it stands.
void DrawTextAligned(QPainter& Canvas, const QString& Text, const TRect& Rect, int32_t Horizontal, int32_t Vertical,
                     bool WordWrap);
// The picture aligned in the rectangle (2 pixels from the left or right edge). Nothing for none.
void DrawGraphicAligned(QPainter& Canvas, const TRect& Rect, const TPicture* Picture, int32_t Horizontal,
                        int32_t Vertical);
// The bitmap aligned as DrawGraphicAligned places a picture, blended by its alpha over what the
// canvas shows. Nothing for none.
void DrawBitmap32Aligned(QPainter& Canvas, const TRect& Rect, const TBitmap32* Bitmap, int32_t Horizontal,
                         int32_t Vertical);
// Fills the rectangle with the shared gradient from StartColor to EndColor.
void DrawGradientRect(QPainter& Canvas, const TRect& Rect, TColor StartColor, TColor EndColor,
                      TGradientStyle Style);
// The offset of an item of Size in a cell of CellSize along one axis: 2, CellSize - Size - 2 or
// centred horizontally; 0, CellSize - Size or centred vertically.
int32_t AlignedOffset(int32_t CellSize, int32_t Size, int32_t Alignment, bool Horizontal);
