/*
 * Gathers helpers for geometry, bitmap settings, random numbers, number reading, and paths and
 * folders. Most work on their arguments alone; the exceptions are a random generator per thread
 * and the global TempManager. Among the path helpers, PlxDiskPath turns backslashes into slashes,
 * and the functions that create, open or delete things pass their folder or file path through it
 * first. Deleting a folder and opening a file inside one work relative to open folder descriptors
 * and do not follow symbolic links below the starting folder. PlxSafeRelativeName returns names
 * with forward slashes, the form in which PlxOpenFileInFolder splits them.
 */
#include "plx/PlxUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <cmath>
#include <numbers>

#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/AppDataManager.h"
#include "foundation/TempManager.h"
#include "platform/base/Conversions.h"
#include "platform/base/FileNames.h"
#include "platform/base/Folders.h"
#include "platform/base/MathUtils.h"
#include "platform/base/TsanAnnotations.h"
#include "platform/raster/AffineTransformation.h"

// --- Geometry -----------------------------------------------------------------------------------

TRect PlxRoundRect(const TFloatRect& Rect) {
  // Each edge is rounded on its own, so the width can differ from the rounded width: 0.4 .. 2.6
  // becomes 0 .. 3, although 2.2 rounds to 2.
  return TRect(static_cast<int32_t>(Round(Rect.Left)), static_cast<int32_t>(Round(Rect.Top)),
               static_cast<int32_t>(Round(Rect.Right)), static_cast<int32_t>(Round(Rect.Bottom)));
}

TFloatRect PlxFitRect(const TFloatRect& Rect, int32_t BoxHeight, int32_t BoxWidth, uint8_t HAlign, uint8_t VAlign) {
  // The box sides are divisors below, so a box without a size hands Rect back. Note that the
  // height comes before the width in the parameters.
  if (BoxWidth < 1 || BoxHeight < 1) return Rect;
  const double W = static_cast<double>(Round(static_cast<double>(Rect.Right) - Rect.Left));
  const double H = static_cast<double>(Round(static_cast<double>(Rect.Bottom) - Rect.Top));
  const double boxWidth = BoxWidth;
  const double boxHeight = BoxHeight;
  double left, top, right, height;
  // A box 200 wide and 100 high in a square of 100 is relatively wider (2 against 1): it takes the
  // full width, gets h = 50 and sits from 25 to 75.
  if (boxWidth / boxHeight > W / H) {
    // The box is relatively wider: it takes Rect's width.
    const double h = W / (boxWidth / boxHeight);
    left = Rect.Left;
    right = left + W;
    height = static_cast<double>(Round(h));
    top = Rect.Top + (H - h) / 2;
  } else {
    const double w = H / (boxHeight / boxWidth);
    left = Rect.Left + (W - w) / 2;
    right = left + static_cast<double>(Round(w));
    height = H;
    top = Rect.Top;
  }
  double bottom = top + height;
  const double width = right - left;
  // 0 moves the box to the left edge and 1 to the right one; any other value keeps the centred
  // position from above. VAlign does the same with top and bottom.
  if (HAlign == 0) {
    left = Rect.Left;
    right = left + width;
  } else if (HAlign == 1) {
    right = Rect.Right;
    left = right - width;
  }
  if (VAlign == 0) {
    top = Rect.Top;
    bottom = top + height;
  } else if (VAlign == 1) {
    bottom = Rect.Bottom;
    top = bottom - height;
  }
  return TFloatRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                    static_cast<float>(bottom));
}

TFloatPoint PlxFitSize(const TFloatPoint& Box, const TFloatPoint& Size, int32_t Mode) {
  if (Box.X <= 0 || Box.Y <= 0 || Size.X <= 0 || Size.Y <= 0) return Box;
  // For a Box of 200 x 100 and a square Size, byHeight is 100 x 100 and byWidth 200 x 200. Mode 0
  // picks the one that fits inside Box, mode 1 the one that covers it, and other modes give up the
  // proportions.
  const bool boxWider = static_cast<double>(Box.X) / Box.Y > static_cast<double>(Size.X) / Size.Y;
  const TFloatPoint byHeight(static_cast<float>(static_cast<double>(Box.Y) * Size.X / Size.Y), Box.Y);
  const TFloatPoint byWidth(Box.X, static_cast<float>(static_cast<double>(Box.X) * Size.Y / Size.X));
  switch (Mode) {
    case 0:
      return boxWider ? byHeight : byWidth;
    case 1:
      return boxWider ? byWidth : byHeight;
    default:
      return Box;
  }
}

TFloatPoint PlxScaleFactors(const TFloatPoint& A, const TFloatPoint& B, int32_t Kind) {
  // The factors bring B to the size of A. Sizes that are not positive give (1, 1), which also
  // keeps zero out of the divisors.
  if (A.X <= 0 || A.Y <= 0 || B.X <= 0 || B.Y <= 0) return TFloatPoint(1, 1);
  TFloatPoint result(A.X / B.X, A.Y / B.Y);
  // Kind 1 takes the smaller factor for both axes and Kind 2 the larger: 200 x 100 over 100 x 100
  // gives (2, 1), then (1, 1) or (2, 2).
  if (Kind == 1) {
    const float v = std::min(result.X, result.Y);
    result = TFloatPoint(v, v);
  } else if (Kind == 2) {
    const float v = std::max(result.X, result.Y);
    result = TFloatPoint(v, v);
  }
  return result;
}

TFloatRect PlxScaleRect(const TFloatRect& R, float Sx, float Sy) {
  return TFloatRect(R.Left * Sx, R.Top * Sy, R.Right * Sx, R.Bottom * Sy);
}

TFloatRect PlxUnscaleRect(const TFloatRect& R, float Sx, float Sy) {
  // Reverses PlxScaleRect apart from rounding, so neither factor may be zero.
  return TFloatRect(R.Left / Sx, R.Top / Sy, R.Right / Sx, R.Bottom / Sy);
}

TFloatPoint PlxRotatePoint(const TFloatPoint& P, float Angle) {
  // Angle is in degrees. Turning (1, 0) by 90 gives (0, 1), which is clockwise where Y grows
  // downwards.
  const double a = Angle * std::numbers::pi / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  return TFloatPoint(static_cast<float>(P.X * c - P.Y * s), static_cast<float>(P.Y * c + P.X * s));
}

float PlxVectorAngle(const TFloatPoint& A, const TFloatPoint& Centre, const TFloatPoint& B) {
  const double ux = static_cast<double>(A.X) - Centre.X;
  const double uy = static_cast<double>(A.Y) - Centre.Y;
  const double vx = static_cast<double>(B.X) - Centre.X;
  const double vy = static_cast<double>(B.Y) - Centre.Y;
  double product = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
  // A point lying on Centre makes the product 0. With 1 in its place the cosine is 0, and the
  // result is 90 degrees instead of a division by zero.
  if (product == 0) product = 1;
  double cosine = (ux * vx + uy * vy) / product;
  // Rounding can carry the cosine slightly past 1, where acos gives NaN; values this close are set
  // to exactly 1 or -1.
  if (std::fabs(cosine) > 1 - 1e-12) cosine = cosine < 0 ? -1 : 1;
  double angle = std::acos(cosine);
  // acos reaches only 0 .. 180, so the sign of the cross product picks the other half. About the
  // origin, from (1, 0) to (0, -1) is 90 and to (0, 1) is 270.
  if (vx * uy - vy * ux < 0) angle = 2 * std::numbers::pi - angle;
  return static_cast<float>(angle * 180.0 / std::numbers::pi);
}

float PlxNormalizeAngle(float Value) {
  if (!std::isfinite(Value)) return 0;
  double angle = std::fmod(static_cast<double>(Value), 360.0);
  // fmod keeps the sign of its argument, so -450 leaves -90 and becomes 270.
  if (angle < 0) angle += 360.0;
  const float result = static_cast<float>(angle);
  // A tiny negative angle such as -1e-9 lands just below 360 in double and rounds up to 360 as a
  // float, which would break the range 0 <= angle < 360.
  return result >= 360.0f ? 0.0f : result;
}

int32_t PlxOrientation(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C) {
  // The differences are taken in double to limit rounding near zero, where the sign decides. (0,
  // 0), (1, 0), (0, 1) gives 1; swapping the last two gives -1.
  const double cross = (static_cast<double>(B.X) - A.X) * (static_cast<double>(C.Y) - A.Y) -
                       (static_cast<double>(B.Y) - A.Y) * (static_cast<double>(C.X) - A.X);
  return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

bool PlxPointInTriangle(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& P) {
  const int32_t o1 = PlxOrientation(A, B, P);
  const int32_t o2 = PlxOrientation(B, C, P);
  const int32_t o3 = PlxOrientation(C, A, P);
  // Three equal signs mean inside, whichever way round the corners run. A point on an edge yields
  // a 0 and counts as outside.
  return o1 != 0 && o1 == o2 && o2 == o3;
}

bool PlxPointInQuad(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& D,
                    const TFloatPoint& P) {
  // Splits the quadrilateral along A-C, so the corners must be given in order around it. Points on
  // the diagonal itself belong to neither triangle and are settled below.
  if (PlxPointInTriangle(A, B, C, P) || PlxPointInTriangle(A, C, D, P)) return true;
  // The diagonal A-C is inside the quadrilateral (the centre of a rectangle lies on it) when B and D
  // lie on its two sides; a point strictly between A and C on it is inside.
  if (PlxOrientation(A, C, P) != 0) return false;
  const int32_t sideB = PlxOrientation(A, C, B);
  if (sideB == 0 || sideB != -PlxOrientation(A, C, D)) return false;
  // t is the projection of P onto A-C, scaled by that side's length, so it runs from 0 at A to the
  // squared length at C. The strict comparison leaves both corners out.
  const double t = (static_cast<double>(P.X) - A.X) * (static_cast<double>(C.X) - A.X) +
                   (static_cast<double>(P.Y) - A.Y) * (static_cast<double>(C.Y) - A.Y);
  const double length = (static_cast<double>(C.X) - A.X) * (static_cast<double>(C.X) - A.X) +
                        (static_cast<double>(C.Y) - A.Y) * (static_cast<double>(C.Y) - A.Y);
  return t > 0 && t < length;
}

int32_t PlxClampInt(int32_t Min, int32_t Value, int32_t Max) {
  if (Value < Min) return Min;
  if (Value > Max) return Max;
  return Value;
}

float PlxClampFloat(float Min, float Value, float Max) {
  // A NaN fails both comparisons and comes back unchanged.
  if (Value < Min) return Min;
  if (Value > Max) return Max;
  return Value;
}

int32_t PlxStoredOrdinal(int64_t Value, int32_t Max, int32_t Def) {
  // Tested in 64 bits before narrowing: 4294967297 falls back to Def, where a bare cast to 32 bits
  // would turn it into 1.
  return Value >= 0 && Value <= Max ? static_cast<int32_t>(Value) : Def;
}

TFloatPoint PlxClampPoint(const TFloatPoint& Min, const TFloatPoint& Value, const TFloatPoint& Max) {
  return TFloatPoint(PlxClampFloat(Min.X, Value.X, Max.X), PlxClampFloat(Min.Y, Value.Y, Max.Y));
}

TFloatRect PlxClampRect(float Min, const TFloatRect& Value, float Max) {
  return TFloatRect(PlxClampFloat(Min, Value.Left, Max), PlxClampFloat(Min, Value.Top, Max),
                    PlxClampFloat(Min, Value.Right, Max), PlxClampFloat(Min, Value.Bottom, Max));
}

// --- Bitmaps -------------------------------------------------------------------------------------

bool PlxResizeBitmap32(TBitmap32* Bitmap, int32_t Width, int32_t Height, bool KeepAspect) {
  if (!Bitmap) return false;
  // A bitmap that already has the size is not resampled, so its pixels stay exactly as they are.
  if (Bitmap->Width() == Width && Bitmap->Height() == Height) return true;
  // The requested size becomes a frame to fit into: a 400 x 200 bitmap asked for 100 x 100 ends up
  // as 100 x 50. Only the size of the fitted rectangle is used, so its alignment does not matter.
  if (KeepAspect) {
    const TRect fitted = PlxRoundRect(PlxFitRect(TFloatRect(0, 0, static_cast<float>(Width), static_cast<float>(Height)),
                                                 Bitmap->Height(), Bitmap->Width(), 2, 2));
    Width = fitted.Width();
    Height = fitted.Height();
  }
  ResampleBitmap32(*Bitmap, Width, Height);
  return true;
}

void PlxCopyResampler(TBitmap32* Dst, const TBitmap32* Src) {
  if (Dst && Src) Dst->SetResampler(Src->Resampler());
}

void PlxSetResamplerClass(TBitmap32* Bitmap, TResamplerClass Class) {
  // A resampler of the right class stays in place with its settings; replacing it would reset
  // them.
  if (Bitmap && Bitmap->Resampler().Class != Class) Bitmap->SetResampler(TResampler(Class));
}

void PlxSetBitmap32Resampler(TBitmap32* Bitmap, TResamplerClass ResamplerClass, TPixelAccessMode PixelAccessMode,
                             TKernelClass KernelClass) {
  if (!Bitmap) return;
  // The class comes first, because a new resampler would discard a pixel access mode set before
  // it. The reference below is taken after that for the same reason.
  PlxSetResamplerClass(Bitmap, ResamplerClass);
  TResampler& resampler = Bitmap->Resampler();
  resampler.PixelAccessMode = PixelAccessMode;
  if (resampler.Class == TResamplerClass::TKernelResampler && resampler.Kernel != KernelClass)
    resampler.Kernel = KernelClass;
}

void PlxCopyDrawMode(TBitmap32* Dst, const TBitmap32* Src) {
  if (!Dst || !Src) return;
  Dst->SetDrawMode(Src->DrawMode());
  Dst->SetCombineMode(Src->CombineMode());
}

void PlxTransform(TBitmap32& Dst, const TBitmap32& Src, const TAffineTransformation& T) {
  const double* m = T.Matrix();
  // Whole-pixel moves well inside the coordinate range, where the inverse map is exact.
  constexpr double kLimit = 1 << 30;
  // True when the matrix neither scales, turns nor skews and moves by whole pixels. Each target
  // pixel then matches exactly one source pixel, so a plain Draw at (m[2], m[5]) can replace the
  // transformation.
  const bool shift = m[0] == 1 && m[1] == 0 && m[3] == 0 && m[4] == 1 && m[2] == std::floor(m[2]) &&
                     m[5] == std::floor(m[5]) && std::fabs(m[2]) < kLimit && std::fabs(m[5]) < kLimit;
  // Other resamplers, and wrapped access that reads beyond the source's edges, still need the full
  // transformation.
  if (!shift || Src.Resampler().Class != TResamplerClass::TNearestResampler ||
      Src.Resampler().PixelAccessMode == pamWrap)
    return Transform(Dst, Src, T);
  if (Dst.Empty() || Src.Empty() || Dst.ClipRect().IsEmpty()) return;
  Dst.Draw(static_cast<int32_t>(m[2]), static_cast<int32_t>(m[5]), Src);
}

void PlxFillBand(TBitmap32* Bitmap, const TRect& Rect, const TRect& Widths, TColor32 Color, uint8_t Transparency) {
  if (!Bitmap) return;
  // Replaces the alpha in Color: transparency 0 gives 255, fully opaque, and 255 gives 0.
  const TColor32 c = (Color & 0x00FFFFFFu) | (static_cast<TColor32>(255 - Transparency) << 24);
  auto hold = [](int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
  // Computed in 64 bits, since an edge near the integer limit plus a width could overflow; hold
  // then brings the sum back into range.
  const int64_t l = int64_t{Rect.Left} - Widths.Left, t = int64_t{Rect.Top} - Widths.Top;
  const int64_t r = int64_t{Rect.Right} + Widths.Right, b = int64_t{Rect.Bottom} + Widths.Bottom;
  // The top and bottom strips take the corners and the side strips run only between them. With
  // widths that are not negative no pixel is painted twice, which a half transparent colour would
  // show.
  Bitmap->FillRectTS(hold(l), hold(t), hold(r), Rect.Top, c);
  Bitmap->FillRectTS(hold(l), Rect.Bottom, hold(r), hold(b), c);
  Bitmap->FillRectTS(hold(l), Rect.Top, Rect.Left, Rect.Bottom, c);
  Bitmap->FillRectTS(Rect.Right, Rect.Top, hold(r), Rect.Bottom, c);
}

void PlxSetDrawMode(TBitmap32* Bitmap, TDrawMode Mode) {
  if (Bitmap) Bitmap->SetDrawMode(Mode);
}

void PlxSetDrawModes(TBitmap32* Bitmap, TDrawMode DrawMode, TCombineMode CombineMode) {
  if (!Bitmap) return;
  Bitmap->SetDrawMode(DrawMode);
  Bitmap->SetCombineMode(CombineMode);
}

// --- Random numbers -----------------------------------------------------------------------------

TPlxRandom& PlxThreadRandom() {
  // One generator per thread needs no locking, but the returned reference must not be handed to
  // another thread.
  thread_local TPlxRandom generator;
  return generator;
}

uint32_t PlxRandom() { return PlxThreadRandom().Next(); }
int32_t PlxRandomInt(uint32_t N) { return PlxThreadRandom().NextInt(N); }
int32_t PlxRandomRange(int32_t Min, int32_t Max) { return PlxThreadRandom().NextRange(Min, Max); }

// --- Text and numbers ---------------------------------------------------------------------------

const TFormatSettings& PlxDocumentFormat() {
  static const TFormatSettings settings;  // "." and ","
  return settings;
}

float PlxStrToFloatDef(const QString& S, float Def) {
  // The services refuse texts that are no finite number, so a NaN default marks a failure.
  const float result = static_cast<float>(StrToFloatDefAnySep(S, std::numeric_limits<double>::quiet_NaN()));
  return std::isfinite(result) ? result : Def;
}

// --- Paths and folders --------------------------------------------------------------------------

namespace {

bool Exists(const QString& Path) {
  struct stat info;
  // lstat looks at the entry itself, so a link whose target is gone still counts as taken when a
  // free name is sought.
  return ::lstat(QFile::encodeName(Path).constData(), &info) == 0;
}

}  // namespace

QString PlxGetTempFolder() {
  // The system's folder only before the services start or when no private folder can be made.
  if (TempManager && !TempManager->TempPath().isEmpty()) return TempManager->TempPath();
  return GetSystemTempDir();
}

bool PlxSpecialFolderLocation(int32_t CSIDL, QStandardPaths::StandardLocation& Location) {
  switch (CSIDL) {
    case 5:
      Location = QStandardPaths::DocumentsLocation;
      return true;
    case 13:
      Location = QStandardPaths::MusicLocation;
      return true;
    case 14:
      Location = QStandardPaths::MoviesLocation;
      return true;
    case 39:
      Location = QStandardPaths::PicturesLocation;
      return true;
    default:
      // Location is left untouched here; PlxGetSpecialFolder relies on that and keeps the general
      // data folder it set beforehand.
      return false;
  }
}

QString PlxGetSpecialFolder(int32_t CSIDL) {
  QStandardPaths::StandardLocation location = QStandardPaths::GenericDataLocation;
  PlxSpecialFolderLocation(CSIDL, location);
  QString folder = QStandardPaths::writableLocation(location);
  // A folder that is unknown or cannot be created is replaced by the general data folder.
  if (folder.isEmpty() || !ForceFolderPath(folder)) {
    folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ForceFolderPath(folder);
  }
  return PlxDiskFolder(folder);
}

QString PlxFileNameWithoutExt(const QString& Path) {
  // Without any separator both searches give -1, so the name starts at 0 and is the whole path.
  const qsizetype slash = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
  QString name = Path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // Only the last extension goes: "b.tar.gz" becomes "b.tar", and ".profile" becomes an empty
  // name.
  if (dot >= 0) name.truncate(dot);
  return name;
}

QString PlxExtractRelativeFolder(const QString& Path) {
  // Positions counted from 0: D the last ":", S the last separator.
  const qsizetype d = Path.lastIndexOf(QLatin1Char(':'));
  // For "C:\a\b.txt" start is 3 and s is 4, which gives "a\". For "C:\b.txt" s lies before start
  // and the result is empty. A relative "a/b.txt" takes the last branch and gives "a".
  const qsizetype s = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
  QString result;
  // A drive "C:\" is dropped, and so is the leading "/" of an absolute path.
  qsizetype start = -1;
  if (d >= 0)
    start = d + 2;
  else if (Path.startsWith(QLatin1Char('/')))
    start = 1;
  if (start >= 0)
    result = s >= start ? Path.mid(start, s - start + 1) : QString();
  else
    result = s > 0 ? Path.left(s) : QString();
  return PlxBackslashPath(result);
}

QString PlxDiskPath(const QString& Path) {
  QString result = Path;
  result.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return result;
}

QString PlxDiskFolder(const QString& Folder) { return IncludeTrailingPathDelimiter(PlxDiskPath(Folder)); }

QString PlxBackslashPath(const QString& Path) {
  QString result = Path;
  result.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return result;
}

QString PlxIncludeTrailingBackslash(const QString& Path) {
  // An empty path stays empty; a lone backslash would turn it into the root.
  if (Path.isEmpty()) return Path;
  QString result = PlxBackslashPath(Path);
  if (!Path.endsWith(QLatin1Char('\\'))) result += QLatin1Char('\\');
  return result;
}

QString PlxMakeUniqueFolderName(const QString& Base, const QString& Name) {
  const QString base = PlxDiskFolder(Base);
  QString candidate = base + Name;
  // Tries the plain name first, then Name_0, Name_1 and so on. Nothing is created here, so making
  // the folder is left to the caller.
  for (int64_t n = 0; Exists(candidate); ++n) candidate = base + Name + QLatin1Char('_') + QString::number(n);
  return candidate + QLatin1Char('/');
}

QString PlxMakeUniqueFileName(const QString& Base, const QString& Name, const QString& Ext) {
  const QString base = PlxDiskFolder(Base);
  QString candidate = base + Name + Ext;
  // The number goes before the extension: after "a.txt" comes "a_0.txt".
  for (int64_t n = 0; Exists(candidate); ++n) candidate = base + Name + QLatin1Char('_') + QString::number(n) + Ext;
  return candidate;
}

bool PlxCreateEmptyFile(const QString& FileName) {
  const QString path = PlxDiskPath(FileName);
  if (path.isEmpty() || Exists(path)) return false;
  const QByteArray native = QFile::encodeName(path);
  auto create = [&native]() {
    // O_EXCL makes the call fail if the file has appeared since the check above, so true means
    // that this call created it.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  };
  if (create()) return true;
  // The parent folder is made only after a first attempt has failed, and then the file is tried
  // once more.
  if (!ForceFolderPath(QFileInfo(path).absolutePath())) return false;
  return create();
}

bool PlxForceFolders(const QString& Folder) {
  const QString path = PlxDiskPath(Folder);
  // A folder that already exists gives false, so true tells the caller that it was made by this
  // call.
  if (path.isEmpty() || QFileInfo(path).isDir()) return false;
  return ForceFolderPath(QFileInfo(path).absoluteFilePath()) && QFileInfo(path).isDir();
}

namespace {

// Empties the folder open as Dir (owned by this call) without following symbolic links.
bool DeleteFolderEntries(int Dir, bool ClearAttributes, bool StopOnError) {
  // From here on the listing owns Dir, and closedir closes both. Only when fdopendir fails must
  // the descriptor be closed by hand.
  DIR* listing = ::fdopendir(Dir);
  if (!listing) {
    ::close(Dir);
    return false;
  }
  bool ok = true;
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat info;
    bool deleted = false;
    // Does not follow links, so a link to a folder is not taken for a folder and its target keeps
    // its contents.
    if (::fstatat(Dir, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(info.st_mode)) {
        const int sub = TsanOpenAt(Dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
          // Adds read, write and search rights for the owner, which removing the entries requires;
          // the other permission bits stay.
          if (ClearAttributes) ::fchmod(sub, (info.st_mode & 07777) | S_IRWXU);
          // The recursive call closes sub. The folder itself goes only after everything in it
          // went, as a folder that is not empty cannot be removed.
          deleted = DeleteFolderEntries(sub, ClearAttributes, StopOnError) && ::unlinkat(Dir, name, AT_REMOVEDIR) == 0;
        }
      } else {
        // Files and links (also links to folders) go as they are.
        deleted = ::unlinkat(Dir, name, 0) == 0;
      }
    } else {
      deleted = errno == ENOENT;  // gone already
    }
    if (!deleted) {
      // Without StopOnError the remaining entries are still deleted, but the result stays false.
      ok = false;
      if (StopOnError) break;
    }
  }
  ::closedir(listing);
  return ok;
}

}  // namespace

bool PlxDeleteFolder(const QString& Folder, bool ClearAttributes, bool StopOnError, bool RemoveFolder) {
  // Trailing slashes are cut off because with one lstat would follow a link to its target. A lone
  // "/" is kept.
  QString path = PlxDiskPath(Folder);
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  if (path.isEmpty()) return false;
  const QByteArray native = QFile::encodeName(path);
  struct stat info;
  // A folder that does not exist counts as deleted.
  if (::lstat(native.constData(), &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) {
    // A link to a folder is never entered: it is removed as a link when the folder is to go.
    if (!S_ISLNK(info.st_mode)) return false;
    return RemoveFolder && ::unlink(native.constData()) == 0;
  }
  const int dir = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return false;
  if (ClearAttributes) ::fchmod(dir, (info.st_mode & 07777) | S_IRWXU);
  // After any failure the folder is kept, even when RemoveFolder is set.
  if (!DeleteFolderEntries(dir, ClearAttributes, StopOnError)) return false;
  if (RemoveFolder) return ::rmdir(native.constData()) == 0;
  return true;
}

QString PlxSafeRelativeName(const QString& StoredName) {
  const QString name = PlxDiskPath(StoredName);
  // An empty result means refused. A NUL is refused because it would cut the name short once it
  // becomes a C string.
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('/')) ||
      name.contains(QChar(u'\0')))
    return QString();
  if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].unicode() < 128 && name[0].isLetter())
    return QString();
  // Only a whole part ".." is refused: "a/../b" fails, while "a..b" passes.
  for (const QStringView part : QStringView(name).split(QLatin1Char('/')))
    if (part == QLatin1String("..")) return QString();
  return name;
}

std::unique_ptr<QFile> PlxOpenFileInFolder(const QString& Folder, const QString& Name, bool MustBeNew, int* Error) {
  auto fail = [Error](int error) {
    if (Error) *Error = error;
    return std::unique_ptr<QFile>();
  };
  QStringList parts;
  for (const QString& part : Name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (part != QLatin1String(".")) parts << part;
  // Empty and "." parts have been dropped by now, so a name made up of nothing else has no file
  // left to open.
  if (parts.isEmpty() || parts.contains(QStringLiteral(".."))) return fail(EINVAL);
  // Folder must exist already and may itself be a link; the ban on links applies to the parts
  // below it.
  int dir = ::open(QFile::encodeName(PlxDiskPath(Folder)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(errno);
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    const QByteArray part = QFile::encodeName(parts[i]);
    // Missing folders on the way are created, and one that is already there is fine. If the entry
    // is a file or a link, opening it as a folder below fails.
    if (::mkdirat(dir, part.constData(), 0777) != 0 && errno != EEXIST) {
      const int error = errno;
      ::close(dir);
      return fail(error);
    }
    const int sub = TsanOpenAt(dir, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved before the close, which may overwrite errno. The parent is closed as soon as the child
    // is open, so the walk holds one folder descriptor between steps.
    const int error = errno;
    ::close(dir);
    if (sub < 0) return fail(error);
    dir = sub;
  }
  // There is no O_TRUNC, so without MustBeNew an existing file keeps its contents. O_NONBLOCK
  // keeps the open from waiting on a special file, which the type check below then rejects.
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (MustBeNew ? O_EXCL : 0);
  const int fd = TsanOpenAt(dir, QFile::encodeName(parts.last()).constData(), flags, 0666);
  const int error = errno;
  ::close(dir);
  if (fd < 0) return fail(error);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(EINVAL);
  }
  // Blocking again: the descriptor is a regular file.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto file = std::make_unique<QFile>();
  // AutoCloseHandle passes the descriptor to the QFile, so it closes with the file; only when this
  // open fails is it still ours to close.
  if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(EIO);
  }
  if (Error) *Error = 0;
  return file;
}

// QFileInfo follows links, so a link to a file counts as a file, and one without a target does
// not.
bool PlxFileExists(const QString& Name) { return !Name.isEmpty() && QFileInfo(Name).isFile(); }
