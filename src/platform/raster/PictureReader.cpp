/*
 * Sets up QImageReader objects and guards their decoding. A caller points a reader at a file with
 * SetUpPictureReader, may ask for a smaller JPEG decode with SetReducedDecode, and then calls
 * ReadPicture, which checks format and declared size before it decodes. The orientation is fetched
 * separately and applied to the finished bitmap, because the reader's own turning is switched off.
 */
#include "platform/raster/PictureReader.h"

#include <algorithm>
#include <iterator>

#include "platform/raster/Bitmap32.h"

void InitPictureReaders() { QImageReader::setAllocationLimit(PictureAllocationLimitMB); }

bool PictureDecodeFits(const QSize& Size) {
  if (Size.width() <= 0 || Size.height() <= 0) return false;
  const int64_t pixels = static_cast<int64_t>(Size.width()) * static_cast<int64_t>(Size.height());
  // The limit comes to 134217728 pixels, so 16384 x 8192 just passes.
  return pixels <= static_cast<int64_t>(PictureAllocationLimitMB) * 1024 * 1024 / 4;
}

bool JpegSizeFitsFile(const QSize& Size, int64_t FileBytes) {
  if (Size.width() <= 0 || Size.height() <= 0 || FileBytes <= 0) return false;
  const int64_t pixels = static_cast<int64_t>(Size.width()) * static_cast<int64_t>(Size.height());
  // Rounds the bytes needed up: 1920 x 1080 is 2073600 pixels and needs 2025 bytes, and one pixel
  // more would need 2026.
  return (pixels + PictureMaxPixelsPerJpegByte - 1) / PictureMaxPixelsPerJpegByte <= FileBytes;
}

void SetUpPictureReader(QImageReader& Reader, const QString& FileName, const QByteArray& Format) {
  Reader.setFileName(FileName);
  Reader.setAutoTransform(false);
  if (Format.isEmpty()) {
    Reader.setDecideFormatFromContent(true);
  } else {
    Reader.setDecideFormatFromContent(false);
    Reader.setFormat(Format);
  }
}

bool PictureFormatRead(const QByteArray& Format) {
  static const QByteArray Formats[] = {"bmp",  "cur", "gif", "ico",  "jpeg", "jpg", "pbm", "pgm", "png", "ppm",
                                       "svg",  "svgz", "tga", "tif", "tiff", "wbmp", "webp", "xbm", "xpm"};
  return std::find(std::begin(Formats), std::end(Formats), Format.toLower()) != std::end(Formats);
}

QImage ReadPicture(QImageReader& Reader, QString* Error) {
  // Content in a format of another installed plug-in (an icon file of the ICNS kind) is refused
  // before its reader parses it.
  const QByteArray format = Reader.format();
  // An empty format, where the reader recognised nothing, passes on to the read below, so that
  // Error gets the reader's own message.
  if (!format.isEmpty() && !PictureFormatRead(format)) {
    if (Error) *Error = QStringLiteral("Invalid image format");
    return QImage();
  }
  const QSize full = Reader.size();
  // The memory check uses the reduced size, since that is what gets decoded. The JPEG check below
  // uses the full size, because the file has to account for every declared pixel even in a reduced
  // decode.
  const QSize declared = Reader.scaledSize().isValid() ? Reader.scaledSize() : full;
  // An invalid size means the format cannot tell it before decoding; Qt's own limit applies then.
  const bool refused =
      (declared.isValid() && !PictureDecodeFits(declared)) ||
      (full.isValid() && Reader.format() == "jpeg" && Reader.device() &&
       !JpegSizeFitsFile(full, Reader.device()->size()));
  if (refused) {
    if (Error) *Error = QStringLiteral("Invalid image format");
    return QImage();
  }
  QImage image = Reader.read();
  if (image.isNull() && Error) *Error = Reader.errorString();
  return image;
}

namespace {

bool IsJpeg(QImageReader& Reader) { return Reader.format() == "jpeg"; }

int32_t CeilDiv(int32_t Value, int32_t Divisor) { return (Value + Divisor - 1) / Divisor; }

}  // namespace

QImageIOHandler::Transformations JpegPictureTransformation(QImageReader& Reader) {
  return IsJpeg(Reader) ? Reader.transformation() : QImageIOHandler::TransformationNone;
}

void SetReducedDecode(QImageReader& Reader, const QSize& Full, bool Turned, int32_t MaxWidth, int32_t MaxHeight) {
  if (MaxWidth <= 0 || MaxHeight <= 0 || !IsJpeg(Reader) || Full.width() <= 0 || Full.height() <= 0) return;
  // The maxima refer to the upright picture, so a quarter turn swaps the stored sides before they
  // are compared.
  const int32_t uprightW = Turned ? Full.height() : Full.width();
  const int32_t uprightH = Turned ? Full.width() : Full.height();
  // The strongest reduction is tried first. A stored 4000 x 3000 with Turned set and maxima of 700
  // x 900 is 3000 x 4000 upright: 8 gives 375 x 500, too small, and 4 gives 750 x 1000, which
  // fits.
  for (const int32_t d : {8, 4, 2}) {
    if (CeilDiv(uprightW, d) >= MaxWidth && CeilDiv(uprightH, d) >= MaxHeight) {
      // The reader scales before the turn, so it gets the size in stored orientation, 1000 x 750
      // in that example.
      Reader.setScaledSize(QSize(CeilDiv(Full.width(), d), CeilDiv(Full.height(), d)));
      return;
    }
  }
}

int32_t ExifOrientationOf(QImageIOHandler::Transformations Transformation) {
  switch (static_cast<int>(Transformation)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 0;
  }
}

// The transformation is a set of flags: a half turn is mirror plus flip, and 270 degrees is all
// three steps. The quarter turn must stay last, because after it the horizontal and vertical axes
// have changed places and a single mirror or flip would act on the wrong one.
void ApplyPictureTransformation(TBitmap32& Bitmap, QImageIOHandler::Transformations Transformation) {
  if (Transformation & QImageIOHandler::TransformationMirror) Bitmap.FlipHorz();
  if (Transformation & QImageIOHandler::TransformationFlip) Bitmap.FlipVert();
  if (Transformation & QImageIOHandler::TransformationRotate90) Bitmap.Rotate90();
}
