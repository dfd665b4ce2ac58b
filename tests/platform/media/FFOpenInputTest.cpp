// Opening a local file: only regular files, and no demuxer that opens further inputs named inside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include "platform/media/FFmpegUtils.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

QString WriteOpenInputText(const QString& Path, const QByteArray& Content) {
  QFile F(Path);
  EXPECT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Content);
  return Path;
}

TEST(FFOpenInput, LocalFilesThatWouldReadOtherInputsOrBlockAreRefused) {
  TWatchdog Watchdog;
  const QString Folder = TestRootDir() + QStringLiteral("ffopeninput/");
  QDir().mkpath(Folder);
  const QString Video = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(Video.isEmpty());
  // A real segment beside the lists: opening them would succeed if the demuxers were allowed.
  QFile::remove(Folder + "segment.ts");
  ASSERT_TRUE(QFile::copy(MediaFixture(QStringLiteral("offset.ts")), Folder + "segment.ts"));
  const QString Fifo = Folder + "pipe.mp4";
  QFile::remove(Fifo);
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  struct TCase {
    const char* Name;
    QString File;
    QString Format;
    bool Opens;
  };
  const TCase Cases[] = {
      {"ordinary video", Video, {}, true},
      {"folder", Folder, {}, false},
      {"FIFO", Fifo, {}, false},
      {"HLS playlist", WriteOpenInputText(Folder + "hls.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\nsegment.ts\n#EXT-X-ENDLIST\n"),
       {}, false},
      {"concat list", WriteOpenInputText(Folder + "list.mp4", "ffconcat version 1.0\nfile 'segment.ts'\n"), {}, false},
      {"concat forced", Folder + "list.mp4", QStringLiteral("concat"), false},
      {"hls forced", Folder + "hls.mp4", QStringLiteral("hls"), false},
  };
  for (const TCase& C : Cases) {
    TFFFormatContextPtr Format;
    QString Error;
    EXPECT_EQ(FFOpenInputFile(C.File, C.Format, Format, Error), C.Opens) << C.Name << ": " << Error.toStdString();
    EXPECT_EQ(bool(Format), C.Opens) << C.Name;
    if (!C.Opens) {
      EXPECT_FALSE(Error.isEmpty()) << C.Name;
    }
  }
}

}  // namespace
