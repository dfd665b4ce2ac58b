// The desktop's thumbnail cache (DesktopThumbnail): a cached picture read for a file, its PNG chunks
// walked for the size and the file's address and time before anything is decoded.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "fuzz/FuzzFloors.h"
#include "platform/raster/DesktopThumbnails.h"

TM_FUZZ_SERVICES(FuzzPlatformServices())

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  const QString Media = In.WriteFile(QStringLiteral("clip.png"), QByteArray("a file with a cached picture"));
  const QString Cache = DesktopThumbnailFolder();
  In.AllowWrites(Cache);
  QDir().mkpath(Cache + QStringLiteral("/normal"));
  const QString Entry =
      Cache + QStringLiteral("/normal/") + DesktopThumbnailName(QFileInfo(Media).absoluteFilePath());
  {
    QFile F(Entry);
    if (F.open(QIODevice::WriteOnly)) F.write(reinterpret_cast<const char*>(Data), qsizetype(Size));
  }
  const QImage Got = DesktopThumbnail(Media, 128, 128);
  if (!Got.isNull() && (Got.width() > 128 || Got.height() > 128)) FuzzFail("a thumbnail larger than asked for");
  QFile::remove(Entry);
  return 0;
}
