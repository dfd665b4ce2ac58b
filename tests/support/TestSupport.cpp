/*
 * Gives tests their scratch folders, files, encoded pictures and waits. MakeTestDir hands out
 * folders below the test root, whose name carries the process id, so RemoveStaleTestRoots in a
 * later process can tell whether the owner still runs. WriteTestFile does the plain writing, and
 * both the growing file and the stale save sibling build on it. The picture routines return bytes
 * and touch no file.
 */
#include "support/TestSupport.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <QtEndian>
#include <chrono>
#include <cerrno>
#include <clocale>
#include <limits>
#include <thread>

#include "platform/base/AtomicFile.h"

QString TestRootPrefix(int64_t Pid) { return QStringLiteral("tessaromedia-test-%1-").arg(Pid); }

void RemoveStaleTestRoots(const QString& Base) {
  // Has to stay in step with TestRootPrefix: "tessaromedia-test-4321-aB3x" yields 4321, while a
  // name with nothing after the second dash does not match.
  static const QRegularExpression Name(QStringLiteral("^tessaromedia-test-([0-9]+)-[^/]+$"));
  const QDir Dir(Base);
  for (const QString& Entry : Dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QRegularExpressionMatch Match = Name.match(Entry);
    if (!Match.hasMatch()) continue;
    bool Ok = false;
    const qlonglong Pid = Match.captured(1).toLongLong(&Ok);
    // The range is checked before the number is narrowed to pid_t, and zero or less is refused
    // because kill would take it as a process group.
    if (!Ok || Pid <= 0 || Pid > std::numeric_limits<pid_t>::max() || Pid == getpid()) continue;
    // A process that runs (ours or another user's) keeps its folder.
    if (kill(static_cast<pid_t>(Pid), 0) == 0 || errno != ESRCH) continue;
    const QFileInfo Info(Dir.filePath(Entry));
    // The link test is needed because ownerId describes the target of a link. Folders of other
    // users in a shared temporary folder stay.
    if (Info.isSymLink() || Info.ownerId() != getuid()) continue;
    QDir(Info.filePath()).removeRecursively();
  }
}

QString MakeTestDir(const QString& name) {
  QDir root(TestRootDir());
  root.mkpath(QStringLiteral("work"));
  // A second call with the name "a" finds work/a-0 taken and returns work/a-1. The exists test
  // matters because mkpath also succeeds on a folder that is already there.
  for (int i = 0;; ++i) {
    const QString candidate = QStringLiteral("work/%1-%2").arg(name).arg(i);
    if (!root.exists(candidate) && root.mkpath(candidate)) return root.filePath(candidate) + QLatin1Char('/');
  }
}

bool WriteTestFile(const QString& path, const QByteArray& data) {
  // QFile creates the file but not the folders above it.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(data) == data.size();
}

// FHeld mirrors the file's content, and FWritten tells a file never written from one written
// empty, so a first Set with no bytes still creates it.
bool TGrowingTestFile::Set(const QByteArray& data) {
  if (FWritten && data == FHeld) return true;
  if (FWritten && data.size() > FHeld.size() && data.startsWith(FHeld)) {
    QFile f(FPath);
    // From "abc" to "abcde" only "de" is appended; going to "ab" or "abX" falls through to a full
    // rewrite.
    const qsizetype tail = data.size() - FHeld.size();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(data.constData() + FHeld.size(), tail) != tail)
      return false;
    FHeld.append(data.constData() + FHeld.size(), tail);
    return true;
  }
  if (!WriteTestFile(FPath, data)) return false;
  // A copy: the caller's bytes may be borrowed (QByteArray::fromRawData).
  FHeld = QByteArray(data.constData(), data.size());
  FWritten = true;
  return true;
}

QByteArray EncodedPicture(const QImage& image, const char* format, int quality) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality != -1) writer.setQuality(quality);
  // A failed write may leave part of a picture in the buffer, so those bytes are dropped.
  return writer.write(image) ? buffer.data() : QByteArray();
}

QByteArray JpegWithOrientation(const QByteArray& jpeg, uint16_t orientation) {
  // The length is given because the literal contains a NUL. "II" announces little-endian numbers,
  // hence le16 and le32 below.
  QByteArray tiff("II*\0", 4);
  const auto le32 = [](uint32_t v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
  const auto le16 = [](uint16_t v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; };
  // Offsets count from the start of the TIFF header, which is 8 bytes long, so the IFD follows it
  // directly.
  tiff += le32(8);  // first IFD
  tiff += le16(1);  // one entry
  // Tag, type SHORT, count 1, then the value: it takes the first two bytes of a four-byte field,
  // and le16(0) fills the rest.
  tiff += le16(0x0112) + le16(3) + le32(1) + le16(orientation) + le16(0);
  tiff += le32(0);  // no next IFD
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xFF\xE1", 2);
  QByteArray length(2, '\0');
  // JPEG lengths are big-endian and count their own two bytes but not the marker: 6 + 26 bytes of
  // payload give 34.
  qToBigEndian(static_cast<uint16_t>(payload.size() + 2), length.data());
  segment += length + payload;
  return jpeg.left(2) + segment + jpeg.mid(2);
}

namespace {

// LZW data of 8-bit indexes written as 9-bit literal codes, with a clear code often enough that the
// code width never grows.
QByteArray GifLzw(const std::vector<uint8_t>& indexes) {
  QByteArray bytes;
  uint32_t bits = 0;
  int count = 0;
  // Packs codes from the lowest bit up. The clear code 256 emits 0x00 and leaves one bit set;
  // index 5 then makes 1 | 5 << 1 = 11, which goes out as 0x0B with two bits left.
  const auto put = [&](uint32_t code) {
    bits |= code << count;
    count += 9;
    while (count >= 8) {
      bytes += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  int run = 0;
  put(256);
  for (const uint8_t index : indexes) {
    // A decoder adds an entry per code after the first, starting at 258. 250 literals bring it to
    // 507 at most, short of the 512 where codes widen to 10 bits.
    if (run == 250) {
      put(256);
      run = 0;
    }
    put(index);
    ++run;
  }
  put(257);
  if (count > 0) bytes += static_cast<char>(bits & 0xFF);
  QByteArray blocks;
  // GIF sub-blocks hold at most 255 bytes after their length byte: 600 bytes become 255, 255 and
  // 90, and a zero length ends them.
  for (qsizetype i = 0; i < bytes.size(); i += 255) {
    const QByteArray part = bytes.mid(i, 255);
    blocks += static_cast<char>(part.size());
    blocks += part;
  }
  return blocks + QByteArray(1, '\0');
}

}  // namespace

QByteArray EncodedGif(int width, int height, const std::vector<QRgb>& palette, const std::vector<TTestGifFrame>& frames) {
  const auto le16 = [](int v) { QByteArray b(2, '\0'); qToLittleEndian(static_cast<uint16_t>(v), b.data()); return b; };
  QByteArray gif("GIF89a");
  gif += le16(width) + le16(height);
  gif += static_cast<char>(0xF7);  // a global table of 256 entries
  gif += QByteArray(2, '\0');
  // The flag byte promises 256 entries, so a shorter palette is filled up with black and colours
  // beyond 256 are ignored.
  for (int i = 0; i < 256; ++i) {
    const QRgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
    gif += static_cast<char>(qRed(c));
    gif += static_cast<char>(qGreen(c));
    gif += static_cast<char>(qBlue(c));
  }
  // A loop count of 0 repeats the animation for ever.
  gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (const TTestGifFrame& frame : frames) {
    gif += QByteArray("\x21\xF9\x04", 3);
    // Disposal 2 with a transparent index gives 2 << 2 | 1 = 9. Index 0 can be transparent too,
    // hence the test against -1 rather than 0.
    gif += static_cast<char>((frame.Disposal << 2) | (frame.Transparent >= 0 ? 1 : 0));
    gif += le16(frame.Delay);
    gif += static_cast<char>(frame.Transparent >= 0 ? frame.Transparent : 0);
    gif += '\0';
    gif += '\x2C';
    gif += le16(0) + le16(0) + le16(width) + le16(height);
    gif += '\0';
    // The minimum code size of 8 bits fixes the clear code at 256 and the end code at 257, as
    // GifLzw writes them.
    gif += '\x08';
    gif += GifLzw(frame.Indexes);
  }
  gif += '\x3B';
  return gif;
}

QByteArray ReadTestFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString MakeStaleSaveSibling(const QString& target, const QByteArray& content) {
  QString name;
  {
    // The block ends the object before the content is written, so its destructor cannot affect the
    // file left behind.
    TAtomicFile file(target);
    file.Open();
    name = file.TempName();
  }
  if (!WriteTestFile(name, content)) return QString();
  return name;
}

TScopedNumericLocale::TScopedNumericLocale(const char* name) {
  // The returned string may be overwritten by the next setlocale, so it is copied before the
  // switch. An unknown name changes nothing, and restoring is then harmless.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  FOld = old ? QByteArray(old) : QByteArray("C");
  FOk = std::setlocale(LC_NUMERIC, name) != nullptr;
}

TScopedNumericLocale::~TScopedNumericLocale() { std::setlocale(LC_NUMERIC, FOld.constData()); }

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

bool WaitFor(const std::function<bool()>& Condition, double Seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  // The condition is tested before the clock, so one that already holds succeeds even with Seconds
  // at 0.
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // Lets queued signals and timers run, which the condition may depend on. It returns at once
    // when nothing is pending, so the sleep keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
