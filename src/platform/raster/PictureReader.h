// How the program reads picture files: one QImageReader set-up shared by the picture loaders and
// TBitmap32::LoadFromFile.
//
// The format is found from the file's content (a ".png" that holds a JPEG reads as the JPEG), or
// forced to one format; orientation tags are never applied by the reader (the loaders turn pictures
// themselves). Before any pixel memory is taken, the size the header declares (or the reduced size,
// when one is set) is checked: a side of 0 or a decode above PictureAllocationLimitMB at 4 bytes per
// pixel is refused at once. Readers whose format cannot tell the size from the header fall back on
// Qt's own limit, set process-wide by InitPictureReaders.
//
// A JPEG's header can declare any size whatever data follows it, and the decoder then works through
// every declared block (from data that is not there when the file is cut short: the reader then
// feeds it an end marker, so the missing blocks come out grey without being read). Huffman coding
// spends at least one bit on every 8x8 block of every component (its DC code), so a real JPEG holds
// at most 512 pixels per byte of its file, however plain its picture. A JPEG that declares more
// than PictureMaxPixelsPerJpegByte pixels per byte of its file is refused before decoding, which
// keeps the work of any JPEG in proportion to its file's size.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <cstdint>

class TBitmap32;

// The largest decode allowed, in megabytes (a 512-megabyte picture is about 134 megapixels).
constexpr int32_t PictureAllocationLimitMB = 512;

// Declared pixels per byte of file beyond which a JPEG is refused (twice what Huffman coding can reach).
constexpr int64_t PictureMaxPixelsPerJpegByte = 1024;

// Raises Qt's process-wide decode limit to PictureAllocationLimitMB. Called once at start-up, before
// any thread decodes.
void InitPictureReaders();

// True when a JPEG that declares Size may come from a file of FileBytes bytes (see above).
bool JpegSizeFitsFile(const QSize& Size, int64_t FileBytes);

// True when a picture of Size may be decoded: both sides above 0 and Width x Height x 4 bytes within
// the limit (64-bit arithmetic).
bool PictureDecodeFits(const QSize& Size);

// Points Reader at FileName with the program's settings. Format empty: the format is decided from the
// content; else that format only.
void SetUpPictureReader(QImageReader& Reader, const QString& FileName, const QByteArray& Format = {});

// True for the formats the program reads (BMP, GIF, ICO and CUR, JPEG, PNG, PBM/PGM/PPM, SVG, TGA,
// TIFF, WBMP, WebP, XBM, XPM), by the name Qt gives them, in any letter case.
bool PictureFormatRead(const QByteArray& Format);

// Reads the picture (at the scaled size when one is set), in the format the reader delivers;
// TBitmap32::FromImage turns it into pixels (the stored alpha when the picture has an alpha channel,
// else 255; colour bytes as stored). A null image when the picture cannot be read, its content is in
// a format the program does not read (another of Qt's image plug-ins, such as ICNS: PictureFormatRead),
// its header declares an empty picture, its decode is too large, or it is a JPEG declaring more pixels
// than its file can hold; Error (when given) then receives the reader's message ("Invalid image
// format" for a refused format or size).
QImage ReadPicture(QImageReader& Reader, QString* Error = nullptr);

// The turn the picture loaders apply: the orientation tag of every picture whose content is JPEG,
// whatever its file extension; none for other formats.
QImageIOHandler::Transformations JpegPictureTransformation(QImageReader& Reader);

// A JPEG with both maxima above 0 is decoded at the picture's size divided by the largest of 8, 4
// and 2 that keeps each side of the upright picture (Turned: a quarter turn follows) at or above its
// maximum; JPEG decoders deliver the rounded-up size at such scales. Other formats, and a JPEG that
// no scale fits, keep their own size. Full is the size the header declares.
void SetReducedDecode(QImageReader& Reader, const QSize& Full, bool Turned, int32_t MaxWidth, int32_t MaxHeight);

// The EXIF orientation (2 .. 8) of a reader's transformation; 0 for none.
int32_t ExifOrientationOf(QImageIOHandler::Transformations Transformation);

// Turns Bitmap upright by the transformation: mirror and flip first, then a quarter turn clockwise
// (the meaning of the EXIF orientations 2 .. 8).
void ApplyPictureTransformation(TBitmap32& Bitmap, QImageIOHandler::Transformations Transformation);
