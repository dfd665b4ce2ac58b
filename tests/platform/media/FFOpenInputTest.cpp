// Opening a local file: only regular files, and no demuxer that opens further inputs named inside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <vector>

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

// The render skips the alpha reset after a conversion the converter calls opaque: every such
// conversion must leave alpha at 255, also in a row's tail that no vector block covers.
TEST(FFFrameConverter, FormatsCalledOpaqueConvertToOpaqueAlpha) {
  const struct {
    AVPixelFormat Format;
    bool Opaque;
  } Cases[] = {{AV_PIX_FMT_YUV420P, true},  {AV_PIX_FMT_YUVJ420P, true}, {AV_PIX_FMT_NV12, true},
               {AV_PIX_FMT_YUV444P, true},  {AV_PIX_FMT_GRAY8, true},    {AV_PIX_FMT_YUV420P10LE, true},
               {AV_PIX_FMT_YUVA420P, false}, {AV_PIX_FMT_BGR0, false},   {AV_PIX_FMT_BGRA, false},
               {AV_PIX_FMT_PAL8, false},    {AV_PIX_FMT_RGB24, false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(av_get_pix_fmt_name(C.Format));
    EXPECT_EQ(TFFFrameConverter::GivesOpaque(C.Format), C.Opaque);
    if (!C.Opaque) continue;
    TFFFramePtr F = FFAllocFrame();
    F->width = 37;
    F->height = 9;
    F->format = C.Format;
    ASSERT_GE(av_frame_get_buffer(F.get(), 0), 0);
    for (int p = 0; p < 4 && F->buf[p]; ++p)
      for (size_t i = 0; i < F->buf[p]->size; ++i) F->buf[p]->data[i] = static_cast<uint8_t>(i * 7 + p * 31);
    std::vector<uint32_t> Out(size_t(37) * 9 + FFConverterPadding, 0);
    uint8_t* Dst[4] = {reinterpret_cast<uint8_t*>(Out.data()), nullptr, nullptr, nullptr};
    const int Stride[4] = {37 * 4, 0, 0, 0};
    QString Error;
    TFFFrameConverter Converter;
    ASSERT_TRUE(Converter.Convert(F.get(), Dst, Stride, AV_PIX_FMT_BGRA, Error)) << Error.toStdString();
    for (size_t i = 0; i < size_t(37) * 9; ++i) ASSERT_EQ(Out[i] >> 24, 0xFFu) << "pixel " << i;
  }
}

}  // namespace
