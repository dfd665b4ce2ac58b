// Picture loading and saving of the utility module: the loaders that turn any readable picture file
// into a TBitmap32 (reduced while decoding, turned upright by its orientation tag, fitted into a
// maximum size), header-only size and orientation probing, PNG loading, saving a TBitmap32 as a
// picture file, and the conversions between TBitmap32 and TIEBitmap.
//
// The loaders report ordinary failures through their text (empty on success):
//   "Bitmap32 for LoadPictureToBitmap32 is nil"   no bitmap given; nothing changes
//   "File not found"                              no such file; the bitmap keeps its picture (the Ex
//                                                 loader has emptied it already)
//   "Invalid image format"                        no reader for the content (metafiles included), a
//                                                 broken or empty picture, or a declared size beyond
//                                                 the decode limit; the bitmap keeps its picture
//   "LoadPictureToBitmap32: " + message           an Exception of our own code while the picture is
//                                                 taken over (e.g. memory for the pixels)
// Whenever a file was read or found invalid, the bitmap's draw mode becomes dmBlend.
//
// Every call uses readers of its own, so the routines run on any thread as long as each thread works
// on its own bitmap.
#pragma once

#include <QString>
#include <memory>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/IEBitmap.h"

// Loads the picture. When MaxWidth and MaxHeight are both above 0, a JPEG is decoded at 1/2, 1/4 or
// 1/8 of its size as long as neither side falls below its maximum; a picture taller than MaxHeight is
// then resized to fit MaxWidth x MaxHeight (only the height is compared).
QString LoadPictureToBitmap32(TBitmap32* Bitmap, const QString& FileName, int32_t MaxWidth, int32_t MaxHeight);
// As LoadPictureToBitmap32 with Size as the maxima; Size receives the picture's full size from its
// header (before any reduction; width and height exchanged for a picture turned by a quarter), and
// the fit compares with that, so the picture arrives at its reduced decoding size. Every extension
// takes the content-detected path.
QString LoadPictureToBitmap32WithSize(TBitmap32* Bitmap, const QString& FileName, TPoint& Size);
// As LoadPictureToBitmap32, but the bitmap is emptied first and never fitted. UseThumbnail allows a
// reduced decode in place of the whole picture, which the maxima already give.
QString LoadPictureToBitmap32Ex(TBitmap32* Bitmap, const QString& FileName, int32_t MaxWidth, int32_t MaxHeight,
                                bool UseThumbnail);

// The size of a ".jpg" file (lower-cased extension) from its header, exchanged for a picture turned
// by a quarter. Width and Height are -1 and the result false for any other file, a missing one, or a
// header that cannot be read.
bool GetPictureSize(const QString& FileName, int32_t& Width, int32_t& Height);
// The EXIF orientation of the picture (2 .. 8); 0 for none, orientation 1, or a file that cannot be read.
int32_t GetExifOrientation(const QString& FileName);

// Reads the file as PNG into Bitmap (alpha 255 where the PNG has none). False for a null bitmap;
// raises Exception with the reader's message when the file cannot be read as PNG.
bool LoadPngToBitmap32(TBitmap32* Bitmap, const QString& FileName);

// Saves Bitmap in the format its file extension names: colour bytes as stored, alpha where the format
// keeps it (PNG), dropped where not (JPEG). Dpi other than -1 sets the resolution. The file is
// written beside the target and replaces it only when complete, so a failed save leaves no new file
// and an old one intact. False for a null or empty bitmap, an extension no writer knows, or any
// failure.
bool SaveBitmap32ToFile(TBitmap32* Bitmap, const QString& FileName, int32_t Dpi);
// How SaveBitmap32ToFile writes: Quality (0 .. 100, -1 for the writer's default) and Optimize
// (optimal Huffman tables) for JPEG; Alpha false saves every pixel opaque (no alpha channel even
// where the format keeps one); Dpi other than -1 sets the resolution.
struct TPictureSaveOptions {
  int32_t Quality = -1;
  bool Optimize = false;
  bool Alpha = true;
  int32_t Dpi = -1;
};
// The same save with those settings.
bool SaveBitmap32ToFile(const TBitmap32& Bitmap, const QString& FileName, const TPictureSaveOptions& Options);
// The same save.
bool SaveBitmap32ToFileEx(TBitmap32* Bitmap, const QString& FileName, int32_t Dpi);

// A new TIEBitmap of the bitmap's size: its colour bytes, and an alpha channel of its alpha bytes
// unless the bitmap is empty.
std::unique_ptr<TIEBitmap> Bitmap32ToIEBitmap(const TBitmap32& Bitmap);
// The same; an empty bitmap gives an empty TIEBitmap at once.
std::unique_ptr<TIEBitmap> ConvertBitmap32ToIEBitmap(const TBitmap32& Bitmap);
// A new TBitmap32 of the TIEBitmap's colours, with its alpha channel or alpha 255; empty when the
// TIEBitmap has no pixels.
std::unique_ptr<TBitmap32> IEBitmapToBitmap32(const TIEBitmap& Bitmap);
