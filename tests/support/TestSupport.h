// Helpers shared by every test program.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

// The fresh folder of this test process; XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR point below it.
// Removed when the process ends.
QString TestRootDir();

// The scratch folders of test processes below Base (the temporary folder the process was started
// with) are named "tessaromedia-test-<process id>-<random>". A process killed before its end leaves
// its folder behind: RemoveStaleTestRoots removes those whose process is no longer running; a folder
// of a running process, or one whose name carries no process id, stays.
QString TestRootPrefix(int64_t Pid);
void RemoveStaleTestRoots(const QString& Base);

// A new empty folder below the test root, named after `name` and made unique. Ends with "/".
QString MakeTestDir(const QString& name);

// Writes `data` to `path`, creating missing folders. False when it cannot.
bool WriteTestFile(const QString& path, const QByteArray& data);

// A file that a test sets to one content after another (cuts of a file, say): Set writes only what
// differs from what the file holds, appending when the new content extends the old.
class TGrowingTestFile {
public:
  explicit TGrowingTestFile(const QString& path) : FPath(path) {}
  // False when the file cannot be written.
  bool Set(const QByteArray& data);

private:
  QString FPath;
  QByteArray FHeld;
  bool FWritten = false;
};

// The picture encoded by Qt's writer in the format ("png", "jpeg", "bmp" ...), at the quality when
// not -1; empty when the writer fails.
QByteArray EncodedPicture(const QImage& image, const char* format, int quality = -1);

// The JPEG with an APP1 segment right after its SOI marker: "Exif", a little-endian TIFF header and
// one IFD entry 0x0112 (orientation) of the given value. Qt's writer turns pixels instead of tagging.
QByteArray JpegWithOrientation(const QByteArray& jpeg, uint16_t orientation);

// One frame of a GIF written by EncodedGif: a palette index per pixel of the whole logical screen,
// row by row; the delay in hundredths of a second; the transparent index (-1 for none); the
// disposal method (0 .. 3).
struct TTestGifFrame {
  std::vector<uint8_t> Indexes;
  int Delay = 0;
  int Transparent = -1;
  int Disposal = 0;
};

// A GIF89a of width x height with a global palette (up to 256 colours, RGB) and the frames, each with
// a graphic control extension (Qt has no GIF writer).
QByteArray EncodedGif(int width, int height, const std::vector<QRgb>& palette, const std::vector<TTestGifFrame>& frames);

// The bytes of the file at `path`; empty when it cannot be read.
QByteArray ReadTestFile(const QString& path);

// A temporary sibling of `target` holding `content`, left as a save that was killed before its
// rename leaves it (named through a TAtomicFile opened and dropped, so it follows the naming,
// whatever it is). Its path.
QString MakeStaleSaveSibling(const QString& target, const QByteArray& content = "partial");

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

// Waits (processing the main thread's events) until Condition holds; false after Seconds, which only
// guards against a hang: a test never relies on how soon a condition comes.
bool WaitFor(const std::function<bool()>& Condition, double Seconds = 60);
