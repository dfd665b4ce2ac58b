// Opening a local file: only regular files, and no demuxer that opens further inputs named inside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <functional>
#include <vector>

#include "platform/media/FFDecoder.h"
#include "platform/media/FFOpenAhead.h"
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

// A part goes to BGRA and back through pictures of its own: nothing outside it is read into the
// caller's pixels or written back into the frame, and a colour drawn in it comes back in the frame's
// own matrix and range.
TEST(FFPartConverter, APartGoesThereAndBackLeavingTheRestAsItWas) {
  const struct {
    AVPixelFormat Format;
    AVColorSpace Space;
    AVColorRange Range;
  } Cases[] = {{AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED},
               {AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
               {AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG},
               {AV_PIX_FMT_NV12, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG},
               {AV_PIX_FMT_YUV422P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
               {AV_PIX_FMT_YUV420P10LE, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}};
  const int W = 100, H = 60;
  const TRect Area(31, 21, 50, 36);
  for (const auto& C : Cases) {
    SCOPED_TRACE(::testing::Message() << av_get_pix_fmt_name(C.Format) << " " << int(C.Space) << " " << int(C.Range));
    TFFFramePtr F = FFAllocFrame();
    F->width = W;
    F->height = H;
    F->format = C.Format;
    F->colorspace = C.Space;
    F->color_range = C.Range;
    ASSERT_GE(av_frame_get_buffer(F.get(), 0), 0);
    // A smooth picture, made from BGRA by the whole-frame way back.
    std::vector<uint32_t> Source(size_t(W) * H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) Source[size_t(y) * W + x] = 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | 90u;
    {
      TFFSwsPtr Sws(sws_getContext(W, H, AV_PIX_FMT_BGRA, W, H, C.Format, SWS_BILINEAR, nullptr, nullptr, nullptr));
      const uint8_t* Src[4] = {reinterpret_cast<const uint8_t*>(Source.data()), nullptr, nullptr, nullptr};
      const int Stride[4] = {W * 4, 0, 0, 0};
      sws_scale(Sws.get(), Src, Stride, 0, H, F->data, F->linesize);
    }
    const TRect Part = TFFPartConverter::PartOf(F.get(), Area, 4);
    const AVPixFmtDescriptor* D = av_pix_fmt_desc_get(C.Format);
    EXPECT_EQ(Part.Left % (1 << D->log2_chroma_w), 0);
    EXPECT_EQ(Part.Top % (1 << D->log2_chroma_h), 0);
    EXPECT_TRUE(Part.Left <= Area.Left - 4 && Part.Top <= Area.Top - 4 && Part.Right >= Area.Right + 4 &&
                Part.Bottom >= Area.Bottom + 4);
    EXPECT_TRUE(Part.Right - Part.Left < 30 && Part.Bottom - Part.Top < 26);
    // There: the whole-frame converter's pixels inside the area, the caller's own elsewhere.
    std::vector<uint32_t> Whole(size_t(W) * H + FFConverterPadding), Out(size_t(W) * H, 0x12345678u);
    uint8_t* Dst[4] = {reinterpret_cast<uint8_t*>(Whole.data()), nullptr, nullptr, nullptr};
    const int DstStride[4] = {W * 4, 0, 0, 0};
    QString Error;
    TFFFrameConverter WholeConverter;
    ASSERT_TRUE(WholeConverter.Convert(F.get(), Dst, DstStride, AV_PIX_FMT_BGRA, Error));
    TFFPartConverter Converter;
    ASSERT_TRUE(Converter.ToBgra(F.get(), Part, reinterpret_cast<uint8_t*>(Out.data()), W * 4, Error)) << Error.toStdString();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint32_t P = Out[size_t(y) * W + x];
        if (!Part.Contains(TPoint(x, y))) {
          ASSERT_EQ(P, 0x12345678u) << x << "," << y;
        } else if (Area.Contains(TPoint(x, y))) {
          ASSERT_EQ(P, Whole[size_t(y) * W + x]) << x << "," << y;
        } else {
          ASSERT_EQ(P >> 24, 0xFFu) << x << "," << y;
        }
      }
    // Back: red drawn in the area; the frame's planes change only inside the part.
    for (int y = Area.Top; y < Area.Bottom; ++y)
      for (int x = Area.Left; x < Area.Right; ++x) Out[size_t(y) * W + x] = 0xFFFF0000u;
    TFFFramePtr Before = FFAllocFrame();
    ASSERT_GE(av_frame_ref(Before.get(), F.get()), 0);
    ASSERT_GE(av_frame_make_writable(F.get()), 0);
    ASSERT_TRUE(Converter.FromBgra(reinterpret_cast<const uint8_t*>(Out.data()), W * 4, Part, F.get(), Error));
    int Steps[4] = {0, 0, 0, 0};
    av_image_fill_max_pixsteps(Steps, nullptr, D);
    for (int p = 0; p < av_pix_fmt_count_planes(C.Format); ++p) {
      const bool Chroma = p > 0;
      const int Hs = Chroma ? D->log2_chroma_w : 0, Vs = Chroma ? D->log2_chroma_h : 0;
      for (int y = 0; y < AV_CEIL_RSHIFT(H, Vs); ++y)
        for (int x = 0; x < AV_CEIL_RSHIFT(W, Hs) * Steps[p]; ++x) {
          const bool Inside = y >= (Part.Top >> Vs) && y < AV_CEIL_RSHIFT(Part.Bottom, Vs) &&
                              x >= (Part.Left >> Hs) * Steps[p] && x < AV_CEIL_RSHIFT(Part.Right, Hs) * Steps[p];
          if (!Inside) {
            ASSERT_EQ(F->data[p][y * F->linesize[p] + x], Before->data[p][y * Before->linesize[p] + x])
                << "plane " << p << " at " << x << "," << y;
          }
        }
    }
    ASSERT_TRUE(WholeConverter.Convert(F.get(), Dst, DstStride, AV_PIX_FMT_BGRA, Error));
    const uint32_t Red = Whole[size_t(Area.Top + 6) * W + Area.Left + 8];
    EXPECT_GE(int(Red >> 16 & 255), 245);
    EXPECT_LE(int(Red >> 8 & 255), 10);
    EXPECT_LE(int(Red & 255), 10);
  }
  // Formats without planes of their own, and areas off the picture, have no part.
  TFFFramePtr F = FFAllocFrame();
  F->width = 64;
  F->height = 48;
  for (AVPixelFormat Format : {AV_PIX_FMT_BGR0, AV_PIX_FMT_BGRA, AV_PIX_FMT_YUVA420P, AV_PIX_FMT_PAL8, AV_PIX_FMT_YUYV422}) {
    F->format = Format;
    EXPECT_TRUE(TFFPartConverter::PartOf(F.get(), TRect(10, 10, 20, 20), 4).IsEmpty()) << av_get_pix_fmt_name(Format);
  }
  F->format = AV_PIX_FMT_YUV420P;
  EXPECT_TRUE(TFFPartConverter::PartOf(F.get(), TRect(64, 0, 80, 20), 4).IsEmpty());
  EXPECT_TRUE(TFFPartConverter::PartOf(F.get(), TRect(10, 10, 10, 20), 4).IsEmpty());
  EXPECT_EQ(TFFPartConverter::PartOf(F.get(), TRect(-5, 40, 3, 60), 4), TRect(0, 36, 8, 48));
}

// The packets of an opened file to its end: their count and their bytes.
std::pair<int64_t, int64_t> OpenInputPackets(AVFormatContext* Format) {
  std::pair<int64_t, int64_t> R{0, 0};
  TFFPacketPtr P = FFAllocPacket();
  while (av_read_frame(Format, P.get()) >= 0) {
    ++R.first;
    R.second += P->size;
    av_packet_unref(P.get());
  }
  return R;
}

// A file opened ahead is taken once, by its own name, while it is unchanged, and reads to its end as
// the file opened there and then; anything else (another name, a file changed since, one that is no
// media, one let go) leaves the caller to open it.
TEST(FFOpenInput, AFileOpenedAheadIsTakenOnceWhileUnchanged) {
  TWatchdog Watchdog;
  const QString Folder = TestRootDir() + QStringLiteral("ffopenahead/");
  QDir().mkpath(Folder);
  // Far more than the probe reads: most of it is read after the file was taken.
  const QString Made = MakeMediaFile(QStringLiteral("open-ahead.mp4"),
                                     {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=4", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p"});
  ASSERT_FALSE(Made.isEmpty());
  const QString Video = Folder + QStringLiteral("clip.mp4"), Other = Folder + QStringLiteral("other.mp4");
  for (const QString& F : {Video, Other}) {
    QFile::remove(F);
    ASSERT_TRUE(QFile::copy(Made, F));
  }
  std::pair<int64_t, int64_t> Whole;
  {
    TFFFormatContextPtr Fresh;
    QString Error;
    ASSERT_TRUE(FFOpenInputFile(Video, QString(), Fresh, Error)) << Error.toStdString();
    Whole = OpenInputPackets(Fresh.get());
  }
  const QString Text = WriteOpenInputText(Folder + QStringLiteral("text.mp4"), "no pictures here");
  struct TCase {
    const char* Name;
    QString Ahead, Taken;
    std::function<void()> Between;
    bool Takes;
  };
  const std::vector<TCase> Cases = {
      {"the same file", Video, Video, nullptr, true},
      {"another file", Video, Other, nullptr, false},
      {"no media", Text, Text, nullptr, false},
      {"let go", Video, Video, [] { FFDropOpenedAhead(); }, false},
      {"changed since",
       Video,
       Video,
       [&] {
         QFile F(Video);
         ASSERT_TRUE(F.open(QIODevice::Append));
         F.write(QByteArray(16, '\0'));
       },
       false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    FFOpenAhead(C.Ahead);
    if (C.Between) C.Between();
    TFFFormatContextPtr Format;
    EXPECT_EQ(FFTakeOpenedAhead(C.Taken, Format), C.Takes);
    if (!C.Takes) continue;
    ASSERT_TRUE(Format);
    EXPECT_EQ(OpenInputPackets(Format.get()), Whole);
    TFFFormatContextPtr Again;
    EXPECT_FALSE(FFTakeOpenedAhead(C.Taken, Again));
  }
  FFDropOpenedAhead();
}

// A file opened for its sound alone gives the sound, the start and the length a full open gives,
// from the start and after a seek as the mixers seek; where the header tells the other streams'
// start and length (MP4) its probe decodes no picture (their pixel format stays unknown), elsewhere
// it is probed in full.
TEST(FFOpenInput, ASoundOnlyOpenGivesTheSameSoundWithoutDecodingPictures) {
  TWatchdog Watchdog;
  struct TCase {
    const char* File;
    bool DecodesNoPicture;
  };
  for (const TCase& C : {TCase{"gray.mp4", true}, TCase{"audiofirst.mp4", true}, TCase{"gray.mkv", false},
                         TCase{"offset.ts", false}}) {
    SCOPED_TRACE(C.File);
    const QString File = MediaFixture(QString::fromLatin1(C.File));
    ASSERT_FALSE(File.isEmpty());
    // The whole sound, then the sound from 0.3 s on, as 16-bit stereo at 44.1 kHz.
    const auto Sound = [&](bool SoundOnly, int32_t& PixelFormat, TFileStreamInfo& Info) {
      QByteArray Out;
      for (const int64_t From : {int64_t(-1), int64_t(300000)}) {
        TFFDecoder D;
        D.SetSoundOnly(SoundOnly);
        D.SetDesireAudioChannels(2);
        D.SetDesireAudioSampleRate(44100);
        D.SetDesireAudioSampleFormat(AV_SAMPLE_FMT_S16);
        EXPECT_TRUE(D.LoadFile(File)) << D.LastErrMsg().toStdString();
        if (D.FirstVideoStreamIndex() < 0 || D.AudioStreamCount() < 1) {
          ADD_FAILURE() << "no picture or no sound";
          return Out;
        }
        PixelFormat = D.FileHandle()->streams[D.FirstVideoStreamIndex()]->codecpar->format;
        Info = D.FileStreamInfo();
        if (From >= 0) {
          EXPECT_TRUE(D.Seek(From, {sfAny, sfBackward}));
        }
        uint8_t Block[4096];
        for (int32_t Got; (Got = D.ReadAudio(Block, sizeof Block)) > 0;) Out.append(reinterpret_cast<char*>(Block), Got);
        Out.append("|");
      }
      return Out;
    };
    int32_t FullFormat = -1, OnlyFormat = -1;
    TFileStreamInfo Full, Only;
    const QByteArray Whole = Sound(false, FullFormat, Full);
    const QByteArray Alone = Sound(true, OnlyFormat, Only);
    EXPECT_GT(Whole.size(), 1000);
    EXPECT_TRUE(Whole == Alone);
    EXPECT_EQ(Only.StartTime, Full.StartTime);
    EXPECT_EQ(Only.Duration, Full.Duration);
    EXPECT_GE(FullFormat, 0);
    EXPECT_EQ(OnlyFormat < 0, C.DecodesNoPicture);
  }
}

}  // namespace

