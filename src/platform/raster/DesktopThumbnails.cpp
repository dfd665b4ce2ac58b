/*
 * Looks up a ready-made picture of a file in the cache. DesktopThumbnail turns the path into a URI
 * and a hashed name, then tries that name in the size folders until ReadCurrent accepts a picture.
 * ReadCurrent reads the PNG's size and text entries first and decodes the image only when size,
 * URI and modification time fit. A missing file and a stale entry alike end in a null image, so
 * the caller learns no reason.
 */
#include "platform/raster/DesktopThumbnails.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <cstring>

namespace {

struct TSizeFolder {
  const char* Name;
  int Side;
};
// Must stay sorted by side, ending with LargestSide: DesktopThumbnail searches upwards and has the
// bounds 3 and 4 as literals, so a new entry needs those changed too.
constexpr TSizeFolder SizeFolders[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
constexpr int LargestSide = 1024;

// A regular file (after links): FIFOs, devices and sockets are never opened.
bool IsRegular(const QString& Path) {
  struct stat St{};
  return ::stat(QFile::encodeName(Path).constData(), &St) == 0 && S_ISREG(St.st_mode);
}

// The size and the text entries of a PNG, read from its chunks before anything is decoded: tEXt
// entries and uncompressed iTXt ones. False when the data is no whole PNG.
struct TPngHead {
  quint32 Width = 0, Height = 0;
  QHash<QString, QString> Text;
};
bool ReadPngHead(const QByteArray& Data, TPngHead& Head) {
  static const char Signature[] = "\x89PNG\r\n\x1a\n";
  if (Data.size() < 8 || std::memcmp(Data.constData(), Signature, 8) != 0) return false;
  qsizetype At = 8;
  bool First = true;
  while (At + 12 <= Data.size()) {
    const quint32 Length = qFromBigEndian<quint32>(Data.constData() + At);
    // The 12 bytes are length, type and checksum; the loop condition keeps the difference from
    // going below zero. In 33 bytes with At 8, 13 are left, just enough for a 13-byte IHDR.
    if (Length > quint64(Data.size() - At - 12)) return false;
    const QByteArray Type = Data.mid(At + 4, 4);
    const QByteArray Body = Data.mid(At + 8, Length);
    if (First) {
      if (Type != "IHDR" || Length < 8) return false;
      Head.Width = qFromBigEndian<quint32>(Body.constData());
      Head.Height = qFromBigEndian<quint32>(Body.constData() + 4);
      First = false;
    } else if (Type == "tEXt") {
      const qsizetype Nul = Body.indexOf('\0');
      if (Nul > 0) Head.Text.insert(QString::fromLatin1(Body.left(Nul)), QString::fromLatin1(Body.mid(Nul + 1)));
    } else if (Type == "iTXt") {
      // keyword, 0, compression flag, method, language, 0, translated keyword, 0, text (UTF-8)
      const qsizetype Nul = Body.indexOf('\0');
      // Flag and method must both exist before the language is sought at Nul + 3; compressed text
      // is skipped.
      if (Nul > 0 && Nul + 2 < Body.size() && Body.at(Nul + 1) == 0) {
        const qsizetype Lang = Body.indexOf('\0', Nul + 3);
        const qsizetype Trans = Lang < 0 ? -1 : Body.indexOf('\0', Lang + 1);
        if (Trans >= 0) Head.Text.insert(QString::fromLatin1(Body.left(Nul)), QString::fromUtf8(Body.mid(Trans + 1)));
      }
    } else if (Type == "IEND") {
      return true;
    }
    At += 12 + qsizetype(Length);
  }
  return false;
}

// The cached picture at Path when it describes Uri at MTime.
QImage ReadCurrent(const QString& Path, const QString& Uri, qint64 MTime) {
  if (!IsRegular(Path)) return QImage();
  QFile File(Path);
  // A picture of 1024 a side never takes more than this.
  constexpr qint64 LargestFile = 16 * 1024 * 1024;
  if (!File.open(QIODevice::ReadOnly) || File.size() > LargestFile) return QImage();
  // The cap holds even if the file has grown since size() was asked.
  const QByteArray Data = File.read(LargestFile);
  TPngHead Head;
  if (!ReadPngHead(Data, Head)) return QImage();
  // Checked before decoding, so a header claiming huge sides does not make the decoder allocate
  // for them.
  if (Head.Width == 0 || Head.Height == 0 || Head.Width > LargestSide || Head.Height > LargestSide) return QImage();
  if (Head.Text.value(QStringLiteral("Thumb::URI")) != Uri) return QImage();
  bool Ok = false;
  // A missing entry reads as an empty string, which does not convert, so the picture counts as
  // stale.
  const qint64 Stored = Head.Text.value(QStringLiteral("Thumb::MTime")).trimmed().toLongLong(&Ok);
  if (!Ok || Stored != MTime) return QImage();
  return QImage::fromData(Data, "png");
}

}  // namespace

QString DesktopThumbnailUri(const QString& AbsolutePath) {
  static const QByteArray Kept = QByteArrayLiteral("-._~!$&'()*+,=:@/");
  QByteArray Out = "file://";
  for (const char C : AbsolutePath.toUtf8()) {
    // Unsigned, so bytes from 0x80 on stay positive for the hex digits: a space becomes %20, the
    // UTF-8 bytes C3 A4 become %C3%A4.
    const auto U = static_cast<unsigned char>(C);
    if ((U >= 'a' && U <= 'z') || (U >= 'A' && U <= 'Z') || (U >= '0' && U <= '9') || Kept.contains(C))
      Out += C;
    else
      Out += '%' + QByteArray::number(U, 16).rightJustified(2, '0').toUpper();
  }
  return QString::fromLatin1(Out);
}

QString DesktopThumbnailName(const QString& AbsolutePath) {
  return QString::fromLatin1(
             QCryptographicHash::hash(DesktopThumbnailUri(AbsolutePath).toUtf8(), QCryptographicHash::Md5).toHex()) +
         QStringLiteral(".png");
}

QString DesktopThumbnailFolder() {
  const QString Env = qEnvironmentVariable("XDG_CACHE_HOME");
  const QString Base = !Env.isEmpty() && QDir::isAbsolutePath(Env) ? Env : QDir::homePath() + QStringLiteral("/.cache");
  return QDir::cleanPath(Base) + QStringLiteral("/thumbnails");
}

QImage DesktopThumbnail(const QString& FileName, int Width, int Height) {
  if (FileName.isEmpty() || Width <= 0 || Height <= 0) return QImage();
  const QFileInfo Info(FileName);
  if (!Info.exists()) return QImage();
  // The hash depends on every character, so dot segments and doubled slashes must go first; links
  // are not resolved.
  const QString Absolute = QDir::cleanPath(Info.absoluteFilePath());
  const QString Uri = DesktopThumbnailUri(Absolute);
  const QString Name = DesktopThumbnailName(Absolute);
  const qint64 MTime = Info.lastModified().toSecsSinceEpoch();
  const QString Folder = DesktopThumbnailFolder();
  // The smallest folder that covers the request first, then the larger ones, then the smaller.
  const int Need = std::max(Width, Height);
  int First = 0;
  while (First < 3 && SizeFolders[First].Side < Need) ++First;
  QList<int> Order;
  // A 300 x 200 request needs 300, so First is 2 (512) and the order is 2, 3, 1, 0. Above 1024
  // First stays 3, giving 3, 2, 1, 0.
  for (int i = First; i < 4; ++i) Order << i;
  for (int i = First - 1; i >= 0; --i) Order << i;
  for (const int i : Order) {
    const QImage Picture =
        ReadCurrent(Folder + QLatin1Char('/') + QLatin1String(SizeFolders[i].Name) + QLatin1Char('/') + Name, Uri, MTime);
    if (Picture.isNull()) continue;
    // A picture that already fits is returned as it is, never enlarged; one of 512 x 256 for 300 x
    // 200 is shrunk to 300 x 150.
    if (Picture.width() <= Width && Picture.height() <= Height) return Picture;
    return Picture.scaled(Width, Height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return QImage();
}
