// Small routines the layer engine's classes share: rectangle fitting and clamping, vector
// operations, the engine's random generator, float parsing, and path and folder routines.
#pragma once

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/base/FormatSettings.h"
#include "platform/base/MathUtils.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class TAffineTransformation;

// --- Geometry -----------------------------------------------------------------------------------

// Each coordinate rounded to the nearest integer, halves to the even neighbour.
TRect PlxRoundRect(const TFloatRect& Rect);
// The part of Rect with the proportions of a BoxWidth x BoxHeight box (note the order: height
// first). HAlign 0 puts it at Rect's left edge, 1 at its right edge, anything else centres it;
// VAlign 0 top, 1 bottom, else centred. Rect itself when a box side is below 1.
TFloatRect PlxFitRect(const TFloatRect& Rect, int32_t BoxHeight, int32_t BoxWidth, uint8_t HAlign, uint8_t VAlign);
// Mode 0: the largest size with Size's proportions inside Box; mode 1: the size with Size's
// proportions that covers Box, keeping Box's width or height. Box for any other mode or when a
// component is not above 0.
TFloatPoint PlxFitSize(const TFloatPoint& Box, const TFloatPoint& Size, int32_t Mode);
// (A.X / B.X, A.Y / B.Y); Kind 1: the smaller of the two on both axes, Kind 2: the larger. (1, 1)
// when a component is not above 0.
TFloatPoint PlxScaleFactors(const TFloatPoint& A, const TFloatPoint& B, int32_t Kind);
// x coordinates multiplied (divided) by Sx, y coordinates by Sy.
TFloatRect PlxScaleRect(const TFloatRect& R, float Sx, float Sy);
TFloatRect PlxUnscaleRect(const TFloatRect& R, float Sx, float Sy);
// (X cos a - Y sin a, Y cos a + X sin a), a = Angle in degrees. This turns the other way from the
// rotation of the layers' corner points.
TFloatPoint PlxRotatePoint(const TFloatPoint& P, float Angle);
// The angle in degrees, 0 <= angle < 360, from the vector Centre->A to the vector Centre->B.
float PlxVectorAngle(const TFloatPoint& A, const TFloatPoint& Centre, const TFloatPoint& B);
// The angle brought into [0, 360) (725 -> 5, -30 -> 330, 360 -> 0); a value that is not finite
// gives 0.
float PlxNormalizeAngle(float Value);
// The sign (1, -1 or 0) of (B - A) x (C - A).
int32_t PlxOrientation(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C);
// P strictly inside the triangle (points on an edge are outside).
bool PlxPointInTriangle(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& P);
// P inside the quadrilateral A-B-C-D (the hit test of a rotated rectangle given by its corners): inside
// the triangle A-B-C or A-C-D, or on the diagonal between them. Edges and corners are outside.
bool PlxPointInQuad(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& D,
                    const TFloatPoint& P);
// Min when Value < Min, else Max when Value > Max, else Value (Min is tested first).
int32_t PlxClampInt(int32_t Min, int32_t Value, int32_t Max);
float PlxClampFloat(float Min, float Value, float Max);
TFloatPoint PlxClampPoint(const TFloatPoint& Min, const TFloatPoint& Value, const TFloatPoint& Max);
TFloatRect PlxClampRect(float Min, const TFloatRect& Value, float Max);
// An ordinal read from a document or a history note: Value when it lies within 0 .. Max, else Def, so
// that stored values never index past an enumeration.
int32_t PlxStoredOrdinal(int64_t Value, int32_t Max, int32_t Def);

// --- Bitmaps -------------------------------------------------------------------------------------

// Resamples Bitmap in place to Width x Height through a linear resampler; with KeepAspect to the
// bitmap's own proportions fitted (centred, PlxFitRect) into that box and rounded. True without a
// change when the bitmap already has the size asked for; false only for no bitmap.
bool PlxResizeBitmap32(TBitmap32* Bitmap, int32_t Width, int32_t Height, bool KeepAspect);
// Dst takes a resampler of the class of Src's with Src's resampler settings.
void PlxCopyResampler(TBitmap32* Dst, const TBitmap32* Src);
// Gives Bitmap a new resampler of Class unless its resampler already is one.
void PlxSetResamplerClass(TBitmap32* Bitmap, TResamplerClass Class);
// As PlxSetResamplerClass, then sets the pixel access mode and, for a kernel resampler whose kernel
// is of another class, a new kernel of KernelClass.
void PlxSetBitmap32Resampler(TBitmap32* Bitmap, TResamplerClass ResamplerClass, TPixelAccessMode PixelAccessMode,
                             TKernelClass KernelClass);
// Dst takes Src's draw mode and combine mode.
void PlxCopyDrawMode(TBitmap32* Dst, const TBitmap32* Src);
void PlxSetDrawMode(TBitmap32* Bitmap, TDrawMode Mode);
void PlxSetDrawModes(TBitmap32* Bitmap, TDrawMode DrawMode, TCombineMode CombineMode);
// Transform(Dst, Src, T), with the same pixels. A map that only moves by whole pixels, for a source
// with a nearest resampler that does not wrap around, draws Src as a plain unscaled draw: every
// destination centre then lands on the centre of the one source pixel it shows.
void PlxTransform(TBitmap32& Dst, const TBitmap32& Src, const TAffineTransformation& T);
// Blends Color (its RGB) at alpha 255 - Transparency over the band of the widths Widths (left, top,
// right, bottom) around Rect, inside the clip: the top and bottom strips across the full width of
// the band, the left and right strips between them.
void PlxFillBand(TBitmap32* Bitmap, const TRect& Rect, const TRect& Widths, TColor32 Color, uint8_t Transparency);

// --- Random numbers -----------------------------------------------------------------------------

// Each thread has its own KISS generator, starting from the same four words, so a run gives the same
// sequence every time and threads never share state. Bulk callers (noise, jitter) take the thread's
// generator once with PlxThreadRandom() and draw from it in their loops.
using TPlxRandom = TKissRandom;

// The calling thread's generator.
TPlxRandom& PlxThreadRandom();
uint32_t PlxRandom();
int32_t PlxRandomInt(uint32_t N);
int32_t PlxRandomRange(int32_t Min, int32_t Max);

// --- Text and numbers ---------------------------------------------------------------------------

// The number in S, read with "." or "," as decimal separator; Def when S is no finite number
// ("nan", "inf" and values beyond a Single included).
float PlxStrToFloatDef(const QString& S, float Def);

// The number format of the engine's documents: "." as decimal separator whatever the locale and
// the process-wide settings say.
const TFormatSettings& PlxDocumentFormat();

// --- Paths and folders --------------------------------------------------------------------------
// Routines that answer disk paths use "/" and end folders with "/"; the routines that make stored
// names keep "\" as the stored documents write it. Paths given to them may use either separator.

// The process's private temporary folder.
QString PlxGetTempFolder();
// The folder of a shell folder number: 26 application data, 5 documents, 13 music, 14 videos,
// 39 pictures; any other number gives the application-data folder. Created when missing.
QString PlxGetSpecialFolder(int32_t CSIDL);
// The system location of the shell folder numbers the layer engine knows (5, 13, 14, 39); false
// for any other number.
bool PlxSpecialFolderLocation(int32_t CSIDL, QStandardPaths::StandardLocation& Location);
// The text after the last "/" or "\", cut before its last "." (a name without "." stays whole).
QString PlxFileNameWithoutExt(const QString& Path);
// The folder part of Path without its drive, with "\": "C:\Pics\Red\a.png" gives "Pics\Red\", an
// absolute "/Pics/Red/a.png" likewise, a relative "Pics\a.png" gives "Pics".
QString PlxExtractRelativeFolder(const QString& Path);
// Every "\" replaced by "/": a stored name as a path on disk.
QString PlxDiskPath(const QString& Path);
// PlxDiskPath with a "/" at its end ("" becomes "/").
QString PlxDiskFolder(const QString& Folder);
// Every "/" replaced by "\".
QString PlxBackslashPath(const QString& Path);
// PlxBackslashPath, then "\" appended unless the text as given ends with "\"; "" stays "".
QString PlxIncludeTrailingBackslash(const QString& Path);
// Base/Name/ when nothing of that name exists, else the first free Base/Name_0/, Base/Name_1/ ...
// Creates nothing.
QString PlxMakeUniqueFolderName(const QString& Base, const QString& Name);
// Base/Name + Ext when free, else the first free Base/Name_0 + Ext, Base/Name_1 + Ext ... Creates nothing.
QString PlxMakeUniqueFileName(const QString& Base, const QString& Name, const QString& Ext);
// Creates an empty file, with its missing folders. False when the file exists (it stays unchanged)
// or cannot be created.
bool PlxCreateEmptyFile(const QString& FileName);
// Creates Folder with every missing level. False at once when it exists already, and when a level
// cannot be created.
bool PlxForceFolders(const QString& Folder);
// Deletes everything inside Folder and, with RemoveFolder, the folder itself. A subfolder is
// emptied and removed; a symbolic link (to a folder too) is removed as a link, never followed.
// ClearAttributes first gives each subfolder the owner's full rights so that it can be emptied.
// StopOnError ends at the first entry that cannot be deleted. False when anything could not be
// deleted; true for a folder that does not exist.
bool PlxDeleteFolder(const QString& Folder, bool ClearAttributes, bool StopOnError, bool RemoveFolder);

// The relative disk path ("/" between the parts) of a stored name that names a file below the
// folder it is joined to, or "" when it could lead elsewhere: a name that is empty, absolute, starts
// with a drive ("C:"), has a ".." part, ends with a separator or holds a NUL character is refused.
// "\" and "/" both separate parts.
QString PlxSafeRelativeName(const QString& StoredName);
// Opens for reading and writing the file Name (a result of PlxSafeRelativeName) below the folder
// Folder, making its missing subfolders. No symbolic link below Folder is followed, neither a
// subfolder nor the file itself, so the file opened always lies inside Folder. An existing file is
// opened as it is unless MustBeNew is set, which refuses it. Only regular files are opened. Nil
// when the file cannot be opened, with the reason (an errno value, EEXIST for a file that
// MustBeNew refused) in Error when given.
std::unique_ptr<QFile> PlxOpenFileInFolder(const QString& Folder, const QString& Name, bool MustBeNew,
                                           int* Error = nullptr);

// True when Name is not empty and names a regular file.
bool PlxFileExists(const QString& Name);
