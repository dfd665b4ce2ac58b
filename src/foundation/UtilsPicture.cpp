/*
 * Moves pictures between files and TBitmap32 through Qt's image readers and writers. The three
 * loaders are thin fronts over one routine with a fixed order: header size and orientation, set-up
 * of a reduced decode, reading, turning upright, then fitting. The size and orientation probes use
 * the same reader set-up but stop before reading pixels. Saving goes the other way, from the
 * bitmap through a QImage into a file that takes the target's place only on commit.
 */
#include "foundation/UtilsPicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include "foundation/UtilsBitmap.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileNames.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/PictureReader.h"

namespace {

const QString kNilBitmap = QStringLiteral("Bitmap32 for LoadPictureToBitmap32 is nil");
const QString kFileNotFound = QStringLiteral("File not found");
const QString kInvalidFormat = QStringLiteral("Invalid image format");

// Selects what differs between the loaders: WithSize takes no notice of the extension, and Ex
// empties the bitmap first and skips the fit.
enum class TLoader { Plain, WithSize, Ex };

// The leading dot stays in the result: callers compare with ".jpg", and the save strips it with
// mid(1).
QString LowerExtension(const QString& FileName) { return ExtractFileExt(FileName).toLower(); }

bool FileExists(const QString& FileName) { return !FileName.isEmpty() && QFileInfo(FileName).isFile(); }

bool QuarterTurn(QImageIOHandler::Transformations Transformation) {
  // Qt builds its transformations from bits, and the 90-degree bit is also set in the 270-degree
  // turn and in both mirrored quarter turns, so this one test covers all four.
  return Transformation & QImageIOHandler::TransformationRotate90;
}

// FullSize must not be null for WithSize, whose fit reads it. It is written once the header has
// been read, before the pixels are, so it can hold a size even when the load then fails. For a
// missing file it keeps the caller's values.
QString LoadPicture(TLoader Loader, TBitmap32* Bitmap, const QString& FileName, int32_t MaxWidth, int32_t MaxHeight,
                    TPoint* FullSize) {
  if (!Bitmap) return kNilBitmap;
  if (Loader == TLoader::Ex) Bitmap->SetSize(0, 0);
  if (!FileExists(FileName)) return kFileNotFound;
  try {
    const QString ext = LowerExtension(FileName);
    const bool byExtension = Loader != TLoader::WithSize;
    // No reader exists for metafiles.
    if (byExtension && (ext == QLatin1String(".wmf") || ext == QLatin1String(".emf"))) {
      Bitmap->SetDrawMode(dmBlend);
      return kInvalidFormat;
    }
    // Mask files are JPEG files of another extension; they are read as they are stored.
    const bool mask = byExtension && ext == QLatin1String(".mask");
    QImageReader reader;
    SetUpPictureReader(reader, FileName, mask ? QByteArray("jpeg") : QByteArray());
    const QSize full = reader.size();
    const QImageIOHandler::Transformations transformation =
        mask ? QImageIOHandler::TransformationNone : JpegPictureTransformation(reader);
    const bool turned = QuarterTurn(transformation);
    // The turn is passed along because full is the size as stored, while the maxima apply to the
    // upright picture.
    SetReducedDecode(reader, full, turned, MaxWidth, MaxHeight);
    if (FullSize) {
      *FullSize = full.isValid() ? TPoint(full.width(), full.height()) : TPoint(0, 0);
      // A picture stored as 4000 x 3000 with a quarter turn is reported as 3000 x 4000.
      if (turned) std::swap(FullSize->X, FullSize->Y);
    }

    const QImage image = ReadPicture(reader);
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
      Bitmap->SetDrawMode(dmBlend);
      return kInvalidFormat;
    }
    Bitmap->FromImage(image);
    // This has to come before the fit, which compares the height of the upright picture.
    ApplyPictureTransformation(*Bitmap, transformation);
    if (Loader == TLoader::Plain) {
      // With maxima of 800 x 600, a 1600 x 1200 picture ends at 800 x 600, while a 1600 x 500 one
      // keeps its size because its height is within the limit.
      if (MaxHeight > 0 && Bitmap->Height() > MaxHeight) ResizeBitmap32(Bitmap, MaxWidth, MaxHeight, true);
    } else if (Loader == TLoader::WithSize) {
      // FullSize no longer holds the maxima here but the header's size, so a picture decoded at or
      // below that height is left alone. A header without a size gives 0 and skips the fit.
      if (FullSize->Y > 0 && Bitmap->Height() > FullSize->Y) ResizeBitmap32(Bitmap, FullSize->X, FullSize->Y, true);
    }
    Bitmap->SetDrawMode(dmBlend);
    return QString();
  } catch (const Exception& e) {
    return QStringLiteral("LoadPictureToBitmap32: ") + e.Message();
  }
}

}  // namespace

QString LoadPictureToBitmap32(TBitmap32* Bitmap, const QString& FileName, int32_t MaxWidth, int32_t MaxHeight) {
  return LoadPicture(TLoader::Plain, Bitmap, FileName, MaxWidth, MaxHeight, nullptr);
}

QString LoadPictureToBitmap32WithSize(TBitmap32* Bitmap, const QString& FileName, TPoint& Size) {
  const TPoint maxima = Size;
  return LoadPicture(TLoader::WithSize, Bitmap, FileName, maxima.X, maxima.Y, &Size);
}

QString LoadPictureToBitmap32Ex(TBitmap32* Bitmap, const QString& FileName, int32_t MaxWidth, int32_t MaxHeight,
                                bool UseThumbnail) {
  // Qt offers no embedded thumbnails: a permitted thumbnail is the reduced decode the maxima give.
  Q_UNUSED(UseThumbnail);
  return LoadPicture(TLoader::Ex, Bitmap, FileName, MaxWidth, MaxHeight, nullptr);
}

bool GetPictureSize(const QString& FileName, int32_t& Width, int32_t& Height) {
  // Set before the checks, so that every early return leaves -1 in both.
  Width = -1;
  Height = -1;
  // The extension may be in any case, but ".jpeg" does not pass.
  if (!FileExists(FileName) || LowerExtension(FileName) != QLatin1String(".jpg")) return false;
  QImageReader reader;
  SetUpPictureReader(reader, FileName);
  const QSize size = reader.size();
  if (!size.isValid()) return false;
  const bool turned = QuarterTurn(JpegPictureTransformation(reader));
  Width = turned ? size.height() : size.width();
  Height = turned ? size.width() : size.height();
  return true;
}

int32_t GetExifOrientation(const QString& FileName) {
  if (!FileExists(FileName)) return 0;
  QImageReader reader;
  SetUpPictureReader(reader, FileName);
  return ExifOrientationOf(reader.transformation());
}

bool LoadPngToBitmap32(TBitmap32* Bitmap, const QString& FileName) {
  if (!Bitmap) return false;
  QImageReader reader;
  SetUpPictureReader(reader, FileName, QByteArray("png"));
  QString error;
  const QImage png = ReadPicture(reader, &error);
  if (png.isNull()) throw Exception(error);
  PngImageToBitmap32(png, *Bitmap);
  return true;
}

bool SaveBitmap32ToFile(TBitmap32* Bitmap, const QString& FileName, int32_t Dpi) {
  if (!Bitmap) return false;
  TPictureSaveOptions options;
  options.Dpi = Dpi;
  return SaveBitmap32ToFile(*Bitmap, FileName, options);
}

bool SaveBitmap32ToFile(const TBitmap32& Bitmap, const QString& FileName, const TPictureSaveOptions& Options) {
  if (Bitmap.Empty()) return false;
  // "Photo.PNG" gives "png", the lower-case form in which Qt lists its formats.
  const QByteArray format = LowerExtension(FileName).mid(1).toLatin1();
  if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) return false;
  try {
    QImage image = Bitmap.ToImage();
    if (image.isNull()) return false;
    if (!Options.Alpha) {
      // Colour bytes as stored, every pixel opaque.
      for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] |= 0xFF000000u;
      }
      // This only relabels the pixels and leaves their bytes alone. Qt expects 0xFF in the top
      // byte of this format, hence the loop before it.
      image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    if (Options.Dpi != -1) {
      // Qt counts dots per metre and an inch is 0.0254 m: 300 dpi becomes 11811.
      const int dotsPerMetre = static_cast<int>(Round(Options.Dpi / 0.0254));
      image.setDotsPerMeterX(dotsPerMetre);
      image.setDotsPerMeterY(dotsPerMetre);
    }
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, format);
    if (Options.Quality != -1) writer.setQuality(Options.Quality);
    writer.setOptimizedWrite(Options.Optimize);
    if (!writer.write(image)) {
      file.cancelWriting();
      return false;
    }
    // Errors that show only when the data is flushed or the file is put in place also end up in
    // this result.
    return file.commit();
  } catch (const Exception&) {
    return false;
  }
}

bool SaveBitmap32ToFileEx(TBitmap32* Bitmap, const QString& FileName, int32_t Dpi) {
  return SaveBitmap32ToFile(Bitmap, FileName, Dpi);
}

std::unique_ptr<TIEBitmap> Bitmap32ToIEBitmap(const TBitmap32& Bitmap) {
  auto result = std::make_unique<TIEBitmap>(Bitmap.Width(), Bitmap.Height());
  if (!result->Empty()) CopyBitmap32ToIEBitmap(Bitmap, *result);
  return result;
}

std::unique_ptr<TIEBitmap> ConvertBitmap32ToIEBitmap(const TBitmap32& Bitmap) {
  if (Bitmap.Empty()) return std::make_unique<TIEBitmap>();
  return Bitmap32ToIEBitmap(Bitmap);
}

std::unique_ptr<TBitmap32> IEBitmapToBitmap32(const TIEBitmap& Bitmap) {
  auto result = std::make_unique<TBitmap32>();
  CopyIEBitmapToBitmap32(Bitmap, *result);
  return result;
}
