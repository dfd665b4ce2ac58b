// Bitmap conversion and scaling of the utility module: conversions between the picture classes and
// TBitmap32, the resize routines, a crop by fractions, picture scaling, the repair of packed 24-bit
// rows, the measuring of the pixels a text covers, and a few window-pixel routines.
#pragma once

#include <QList>
#include <QRgb>
#include <QString>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Picture.h"

class QWidget;
class TImage;
class TImage32;

// A colour triple: blue, green, red.
struct TRGBTriple {
  uint8_t rgbtBlue = 0;
  uint8_t rgbtGreen = 0;
  uint8_t rgbtRed = 0;
  friend bool operator==(const TRGBTriple&, const TRGBTriple&) = default;
};

// --- Conversions ---

// Sizes Bitmap32 to the bitmap, zeroes every alpha, then copies the picture: an image with alpha brings
// its alpha bytes, one without stays at alpha 0.
void BitmapToBitmap32(const TBitmap& Bitmap, TBitmap32& Bitmap32);
// Copies the four bytes of every pixel of a 32-bit bitmap (alpha included) inside one update bracket:
// one change notification. A bitmap of another depth is taken as opaque.
void CopyBitmapToBitmap32(const TBitmap& Bitmap, TBitmap32& Bitmap32);
// The PNG becomes the 32-bit bitmap with an alpha channel taken from the top byte of every pixel.
void BitmapToPngImage(const TBitmap& Bitmap, TPngImage& Png);
// The PNG becomes the bitmap's colours with its alpha bytes.
void Bitmap32ToPngImage(const TBitmap32& Bitmap32, TGraphic& Png);
// Sizes Bitmap32 to the PNG and copies its pixels: alpha 255 for a PNG without alpha.
void PngImageToBitmap32(const TPngImage& Png, TBitmap32& Bitmap32);
// Blue, green and red of the colour, system colours resolved.
TRGBTriple ColorToRGBTriple(TColor Color);
// Spreads the rows of a 24-bit picture whose pixels were filled tightly packed (row i at 3 * Width * i
// bytes from the start) into its padded rows. Other pictures, and widths that are a multiple of 4,
// are left alone.
void FixPackedBitmapRows(TBitmap& Bitmap);

// --- Resizing and cropping ---

// Resizes Bitmap to Width x Height (with Fit: to the largest size of its own aspect ratio inside that
// box) through a linear resampler. Colours and alpha of the resampled picture are written as they are.
// False only for a null bitmap; a bitmap that already has the requested size is left alone.
bool ResizeBitmap32(TBitmap32* Bitmap, int32_t Width, int32_t Height, bool Fit);
// Destination becomes Source resized to Width x Height (fitted with Fit), through a resampler of the
// class of Source's; with the requested size equal to Source's it becomes a copy of Source.
bool ResizeBitmap32Into(TBitmap32* Source, TBitmap32* Destination, int32_t Width, int32_t Height, bool Fit);
// Crops Bitmap in place to the fractions (0 .. 1) of its width and height; fractions outside 0 .. 1
// are clamped, and an empty result or the whole bitmap changes nothing. Pixels are copied exactly.
void CropBitmap32ByFractions(TBitmap32& Bitmap, const TFloatRect& Fractions);

// The resize the routines above share: Bitmap becomes its own picture stretched to Width x Height
// through a linear resampler.
void ResampleBitmap32(TBitmap32& Bitmap, int32_t Width, int32_t Height);
// Dst is sized to Width x Height, cleared to transparent black and receives all of Src stretched over
// it with Src's resampler, draw mode and master alpha. A blended source is combined by merging, which
// onto transparent black writes the resampled colour and alpha as they are.
void StretchBitmap32Into(TBitmap32& Src, TBitmap32& Dst, int32_t Width, int32_t Height);

// --- Scaling of pictures ---

// Round(Length x Factor) as a size; raises Exception when it is beyond any bitmap.
int32_t ScaledLength(int32_t Length, double Factor);
// A factor that scales: finite and above 0.
bool UsableScaleFactor(double Factor);
// Scales the graphic of a control's picture to Width x Height in place, keeping its own format and its
// transparency mark; an empty picture stays as it is.
void ResizePicture(TPicture& Picture, int32_t Width, int32_t Height);
// ResizePicture to the picture's own size x Factor.
void ScalePicture(TPicture& Picture, double Factor);

// Scales the picture by Factor, and the control by the same factor when asked. A factor of exactly
// 1, of 0 or less, or not finite changes nothing.
void ScaleImage(TImage* Image, double Factor, bool ResizeControl);
// Scales the bitmap by Factor; the control takes the bitmap's new size when asked.
void ScaleImage32(TImage32* Image, double Factor, bool ResizeControl);
// Scales the graphic to exactly Width x Height, keeping its own format (a picture without alpha stays
// opaque).
void ResizeGraphic(TGraphic& Graphic, int32_t Width, int32_t Height);

// --- Other routines ---

// The columns a text really covers: (left offset of the first drawn column, 0, width of the drawn
// columns, text height). A text that draws nothing gives (scratch width, 0, -scratch width, height).
TRect MeasureTextBounds(const TFont& Font, TColor32 Color, const QString& Text, int32_t AALevel);
// A colour table of 256 greys, made once.
const QList<QRgb>& GetGrayPalette();
// Bitmap becomes a picture of the widget; 0 for no widget, else 1.
int32_t CaptureWindowToBitmap(QWidget* Window, TBitmap& Bitmap);
// The colour of a pixel of the widget (nullptr: of the screen); 0xFFFFFFFF when there is none.
TColor GetWindowPixel(QWidget* Window, int32_t X, int32_t Y);
