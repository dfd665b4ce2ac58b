// Helpers shared by every test program.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <ostream>

// The fresh folder of this test process; XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR point below it.
// Removed when the process ends.
QString TestRootDir();

// A new empty folder below the test root, named after `name` and made unique. Ends with "/".
QString MakeTestDir(const QString& name);

// Writes `data` to `path`, creating missing folders. False when it cannot.
bool WriteTestFile(const QString& path, const QByteArray& data);

// The picture encoded by Qt's writer in the format ("png", "jpeg", "bmp" ...), at the quality when
// not -1; empty when the writer fails.
QByteArray EncodedPicture(const QImage& image, const char* format, int quality = -1);

// A JPEG with an APP1 segment right after the SOI marker: "Exif", a little-endian TIFF header and one
// IFD entry 0x0112 (orientation, SHORT) of the given value. Qt's writer turns pixels instead of
// tagging them, so tests splice the tag in.
QByteArray WithOrientation(const QByteArray& Jpeg, uint16_t Orientation);

// The bytes of the file at `path`; empty when it cannot be read.
QByteArray ReadTestFile(const QString& path);

// Switches the C library's LC_NUMERIC to `name` (e.g. "ru_RU.UTF-8", whose decimal separator is
// ",") for the lifetime of the object. Ok() tells whether the locale exists.
class TScopedNumericLocale {
public:
  explicit TScopedNumericLocale(const char* name);
  ~TScopedNumericLocale();
  TScopedNumericLocale(const TScopedNumericLocale&) = delete;
  TScopedNumericLocale& operator=(const TScopedNumericLocale&) = delete;
  bool Ok() const { return FOk; }

private:
  QByteArray FOld;
  bool FOk = false;
};

// Failure messages show texts as UTF-8.
void PrintTo(const QString& text, std::ostream* os);
