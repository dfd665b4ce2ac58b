#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <latch>
#include <thread>
#include <vector>

#include "FakeDecoder.h"
#include "engine/media/MediaProbe.h"
#include "support/OldLibScope.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

const QString kDvdName = QStringLiteral(
    "opendvd:/media/dvd|Title=1,FromChapter=1,ToChapter=12,AudioID=128,SubtitleID=0,"
    "AudioChannels=2,Deinterlace=-1");

// Registers a factory of fake old-back-end decoders for one test; `setup` prepares each one.
class TOldBackEnd {
public:
  explicit TOldBackEnd(std::function<void(TFakeDecoder&)> setup = {}) {
    RegisterOldDecoderFactory([this, setup] {
      auto d = std::make_unique<TFakeDecoder>();
      if (setup) setup(*d);
      ++Made;
      return std::unique_ptr<TDecoderCustom>(std::move(d));
    });
  }
  ~TOldBackEnd() { RegisterOldDecoderFactory(nullptr); }
  int Made = 0;
};

// No decoder of either kind may outlive a routine.
class HBVideoUtils : public ::testing::Test {
protected:
  void SetUp() override {
    FFBefore = TFFDecoder::LiveInstanceCount();
    FakeBefore = TFakeDecoder::Live;
  }
  void TearDown() override {
    EXPECT_EQ(TFFDecoder::LiveInstanceCount(), FFBefore);
    EXPECT_EQ(TFakeDecoder::Live, FakeBefore);
  }
  int FFBefore = 0;
  int FakeBefore = 0;
};

::testing::AssertionResult IsPlaceholder(const TVideoStreamInfo& i) {
  if (i.Language.isEmpty() && i.CodecName.isEmpty() && i.StartTime == -1 && i.StartTimeScaled == -1 &&
      i.Duration == -1 && i.DurationScaled == -1 && i.BitRate == -1 && i.Height == -1 && i.Width == -1 &&
      i.DisplayAspectRatio == -1.0f && i.FrameRate.num == -1 && i.FrameRate.den == -1 && i.SAR.num == 0 &&
      i.DAR.num == 0 && i.SampleAspectRatio == 0 && i.PixFmt == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not the placeholder record (" << i.Width << "x" << i.Height << ", "
                                       << i.DurationScaled << ")";
}

}  // namespace

TEST_F(HBVideoUtils, IsDVDFileName) {
  EXPECT_TRUE(IsDVDFileName(kDvdName));
  EXPECT_TRUE(IsDVDFileName(QStringLiteral("OpenDVD:x")));
  EXPECT_TRUE(IsDVDFileName(QStringLiteral("OPENDVD:")));
  EXPECT_FALSE(IsDVDFileName(QStringLiteral("opendvd")));
  EXPECT_FALSE(IsDVDFileName(QStringLiteral("opendvd/x/y")));
  EXPECT_FALSE(IsDVDFileName(QStringLiteral("open")));
  EXPECT_FALSE(IsDVDFileName(QString()));
  EXPECT_FALSE(IsDVDFileName(QStringLiteral("/home/opendvd:x")));
}

TEST_F(HBVideoUtils, DvdNamesWithoutTheOldBackEnd) {
  // The old libraries are not loaded: every routine gives its failure answer.
  TOldLibScope Unbound(false);
  const auto Decoder = CreateDecoderForFile(kDvdName);
  ASSERT_NE(Decoder, nullptr);
  EXPECT_EQ(Decoder->Decoder(), nullptr);
  EXPECT_EQ(GetMediaDuration(kDvdName), -1);
  TPoint par(7, 7), dar(8, 8);
  EXPECT_FALSE(GetFileAspectInfo(kDvdName, par, dar));
  EXPECT_EQ(par, TPoint(7, 7));
  EXPECT_EQ(dar, TPoint(8, 8));
  TMetaInfo meta{45};
  EXPECT_TRUE(IsPlaceholder(GetFileVideoStreamInfo(kDvdName, QString(), &meta)));
  EXPECT_EQ(meta.AngleRotate, 45);
  QImage image;
  EXPECT_FALSE(GetVideoFrameBitmap(kDvdName, 0, image, QString()));
  // A DVD name never reaches our FFmpeg layer, a file never the old back-end.
  TDecoderNew pack;
  EXPECT_FALSE(LoadFileIntoDecoder(kDvdName, &pack));
  TFakeDecoder old;
  EXPECT_FALSE(LoadFileIntoDecoder(MediaFixture(QStringLiteral("gray.mp4")), &old));
  EXPECT_TRUE(old.Loaded.isEmpty());
  EXPECT_TRUE(LoadFileIntoDecoder(kDvdName, &old));
  EXPECT_FALSE(LoadFileIntoDecoder(kDvdName, nullptr));
}

TEST_F(HBVideoUtils, DvdNamesGoToTheOldBackEndOnly) {
  TOldBackEnd backEnd([](TFakeDecoder& d) {
    d.Streams[0] = FakeStream(720, 576, 3000, 3000000);
    d.File.Duration = 5000000;
    d.InfoText = QStringLiteral("Stream #0.0: Video: mpeg2video, 720x576 [PAR 64:45 DAR 16:9], 25 fps rotate: 90\r");
    d.Frame = QImage(4, 4, QImage::Format_RGB32);
    d.Frame.fill(Qt::red);
  });
  auto decoder = CreateDecoderForFile(kDvdName);
  ASSERT_NE(decoder, nullptr);
  EXPECT_NE(dynamic_cast<TFakeDecoder*>(decoder.get()), nullptr);
  decoder.reset();
  EXPECT_EQ(GetMediaDuration(kDvdName), 3000000);
  TPoint par, dar;
  EXPECT_TRUE(GetFileAspectInfo(kDvdName, par, dar));
  EXPECT_EQ(par, TPoint(64, 45));
  EXPECT_EQ(dar, TPoint(16, 9));
  TMetaInfo meta{45};
  const TVideoStreamInfo info = GetFileVideoStreamInfo(kDvdName, QString(), &meta);
  EXPECT_EQ(info.Height, 405);
  EXPECT_EQ(meta.AngleRotate, 45);  // ignored for DVD titles
  QImage image;
  EXPECT_TRUE(GetVideoFrameBitmap(kDvdName, 1000000, image, QString()));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
  // Ordinary files never reach the old back-end.
  const int made = backEnd.Made;
  const QString file = MediaFixture(QStringLiteral("gray.mp4"));
  EXPECT_EQ(GetMediaDuration(file), 2000000);
  EXPECT_TRUE(GetFileAspectInfo(file, par, dar));
  EXPECT_EQ(GetFileVideoStreamInfo(file, QString(), nullptr).Width, 320);
  EXPECT_TRUE(GetVideoFrameBitmap(file, 0, image, QString()));
  auto pack = CreateDecoderForFile(file);
  EXPECT_NE(dynamic_cast<TDecoderNew*>(pack.get()), nullptr);
  pack.reset();
  EXPECT_EQ(backEnd.Made, made);
}

TEST_F(HBVideoUtils, OldBackEndWhoseLibrariesDoNotLoad) {
  TOldBackEnd backEnd([](TFakeDecoder& d) {
    d.LibLoaded = false;
    d.LoadAVLibResult = false;
  });
  EXPECT_EQ(CreateDecoderForFile(kDvdName), nullptr);  // freed, not leaked (checked in TearDown)
  EXPECT_EQ(backEnd.Made, 1);
  EXPECT_EQ(GetMediaDuration(kDvdName), -1);
}

TEST_F(HBVideoUtils, DvdFrameAtTimeZeroIsTheFirstFrame) {
  TOldBackEnd backEnd([](TFakeDecoder& d) {
    d.Streams[0] = FakeStream(4, 4, 100, 100);
    d.Frame = QImage(4, 4, QImage::Format_RGB32);
    d.Frame.fill(Qt::green);
    d.SeekResult = false;
  });
  QImage image;
  EXPECT_TRUE(GetVideoFrameBitmap(kDvdName, 0, image, QString()));
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::green));
  // At a later time the seek decides: it fails here, so nothing is copied.
  QImage later;
  EXPECT_FALSE(GetVideoFrameBitmap(kDvdName, 500000, later, QString()));
  EXPECT_EQ(later.size(), QSize(4, 4));  // sized to the stream, not filled
}

TEST_F(HBVideoUtils, StreamCountsNeedAnOpenFile) {
  EXPECT_EQ(GetAudioStreamCount(nullptr), -1);
  EXPECT_EQ(GetVideoStreamCount(nullptr), -1);
  TDecoderNew d;
  EXPECT_EQ(GetAudioStreamCount(&d), -1);
  EXPECT_EQ(GetVideoStreamCount(&d), -1);
  ASSERT_TRUE(LoadFileIntoDecoder(MediaFixture(QStringLiteral("audio.m4a")), &d));
  EXPECT_EQ(GetAudioStreamCount(&d), 1);
  EXPECT_EQ(GetVideoStreamCount(&d), 0);
}

// Probes run side by side (the add-media workers, an open's prefetch, the waveform workers, the
// media browser): every file with sound keeps its sound stream whatever else is being opened.
TEST_F(HBVideoUtils, FilesWithSoundProbedSideBySideKeepTheirSound) {
  struct TProbed {
    int32_t Audio = -2, FirstAudio = -2;
    bool operator==(const TProbed&) const = default;
  };
  const auto Probe = [](const QString& File) {
    TProbed R;
    std::unique_ptr<TDecoderCustom> D = CreateDecoderForFile(File);
    if (D && LoadFileIntoDecoder(File, D.get())) {
      R.Audio = GetAudioStreamCount(D.get());
      R.FirstAudio = D->FirstAudioStreamIndex();
      D->CloseFile();
    }
    return R;
  };
  const QString Dir = MakeTestDir(QStringLiteral("soundsidebyside"));
  std::vector<QString> Files;
  std::vector<TProbed> Alone;
  for (const char* Name : {"gray.mp4", "gray.mkv", "audiofirst.mp4", "offset.ts", "h264-gop50.ts", "audio.m4a"}) {
    const QString Fixture = MediaFixture(QString::fromLatin1(Name));
    ASSERT_FALSE(Fixture.isEmpty()) << Name;
    const TProbed One = Probe(Fixture);
    ASSERT_GE(One.Audio, 1) << Name;
    ASSERT_GE(One.FirstAudio, 0) << Name;
    for (int Copy = 0; Copy < 4; ++Copy) {
      const QString File = Dir + QStringLiteral("%1-%2.").arg(Copy).arg(Files.size()) + QFileInfo(Fixture).suffix();
      ASSERT_TRUE(QFile::copy(Fixture, File));
      Files.push_back(File);
      Alone.push_back(One);
    }
  }
  constexpr int kThreads = 8;
  std::vector<std::vector<TProbed>> Answers(kThreads, std::vector<TProbed>(Files.size()));
  std::latch Start(kThreads);
  std::vector<std::thread> Threads;
  for (int t = 0; t < kThreads; ++t)
    Threads.emplace_back([&, t] {
      Start.arrive_and_wait();
      // Each thread goes round the files from a place of its own, so that every file is opened
      // beside others of every kind.
      for (size_t k = 0; k < Files.size(); ++k) {
        const size_t i = (k + size_t(t) * 3) % Files.size();
        Answers[size_t(t)][i] = Probe(Files[i]);
      }
    });
  for (std::thread& T : Threads) T.join();
  for (int t = 0; t < kThreads; ++t)
    for (size_t i = 0; i < Files.size(); ++i)
      EXPECT_EQ(Answers[size_t(t)][i], Alone[i])
          << "thread " << t << ", " << Files[i].toStdString() << ": " << Answers[size_t(t)][i].Audio
          << " sound streams, the first at " << Answers[size_t(t)][i].FirstAudio;
}

TEST_F(HBVideoUtils, AspectInfo) {
  const QString sar0 = MediaFixture(QStringLiteral("sar0.mp4"));
  TPoint par(5, 5), dar(5, 5);
  EXPECT_FALSE(GetDecoderAspectInfo(nullptr, par, dar));
  TDecoderNew d;
  EXPECT_FALSE(GetDecoderAspectInfo(&d, par, dar));
  EXPECT_EQ(par, TPoint(5, 5));
  ASSERT_TRUE(d.LoadFile(sar0));
  EXPECT_FALSE(GetDecoderAspectInfo(&d, par, dar));
  EXPECT_EQ(par, TPoint(1, 1));
  EXPECT_EQ(dar, TPoint(0, 0));
  par = dar = TPoint(5, 5);
  EXPECT_TRUE(GetFileAspectInfo(sar0, par, dar));
  EXPECT_EQ(par, TPoint(1, 1));
  EXPECT_EQ(dar, TPoint(0, 0));

  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("sar64x45.mp4"))));
  EXPECT_TRUE(GetDecoderAspectInfo(&d, par, dar));
  EXPECT_EQ(dar, TPoint(16, 9));
  EXPECT_TRUE(GetFileAspectInfo(MediaFixture(QStringLiteral("gray.mp4")), par, dar));
  EXPECT_EQ(dar, TPoint(4, 3));

  par = dar = TPoint(5, 5);
  EXPECT_FALSE(GetFileAspectInfo(QStringLiteral("/no/such/file.mp4"), par, dar));
  EXPECT_EQ(par, TPoint(5, 5));
  EXPECT_EQ(dar, TPoint(5, 5));
}

TEST_F(HBVideoUtils, ParseRotateMetadata) {
  struct TCase {
    QString Text;
    int32_t Rotation;
  } cases[] = {
      {QStringLiteral("rotate   :   90\r\nInput #0"), 90},
      {QStringLiteral("Stream #0\r\n  rotate: 270"), 270},
      {QStringLiteral("rotate: 270 and more"), 270},
      {QStringLiteral("rotate          : 180\r\n      rotate          : 90\r\n"), 180},  // the first counts
      {QStringLiteral("rotate: abc\r\n"), 0},
      {QStringLiteral("rotate: 90deg\r\n"), 0},
      {QStringLiteral("no rotation here"), 0},
      {QStringLiteral("Rotate: 90\r\n"), 0},  // case matters
      {QStringLiteral("rotate"), 0},
      {QStringLiteral("rotate:-90\r"), -90},
      {QString(), 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseRotateMetadata(c.Text), c.Rotation) << c.Text.toStdString();
}

TEST_F(HBVideoUtils, RotationOfTheFixtures) {
  TMetaInfo meta{45};
  const TVideoStreamInfo info = GetFileVideoStreamInfo(MediaFixture(QStringLiteral("rotated.mp4")), QString(), &meta);
  EXPECT_EQ(meta.AngleRotate, 270);  // ffprobe: rotation 90 (counter-clockwise)
  EXPECT_EQ(info.Width, 320);
  meta.AngleRotate = 45;
  GetFileVideoStreamInfo(MediaFixture(QStringLiteral("gray.mp4")), QString(), &meta);
  EXPECT_EQ(meta.AngleRotate, 0);
  // A title that says otherwise does not count: the stream's own line comes first.
  const QString titled =
      MakeMediaFile(QStringLiteral("titled rotate 90.mp4"),
                    {"-i", MediaFixture(QStringLiteral("gray.mp4")), "-c", "copy", "-metadata", "title=rotate: 90"});
  TDecoderNew d;
  ASSERT_TRUE(d.LoadFile(titled));
  meta.AngleRotate = 45;
  GetDecoderVideoStreamInfo(&d, &meta);
  EXPECT_EQ(meta.AngleRotate, 0);
  // Without MetaInfo nothing is read.
  EXPECT_EQ(GetDecoderVideoStreamInfo(&d, nullptr).Width, 320);
}

TEST_F(HBVideoUtils, DvdAspectTexts) {
  struct TCase {
    const char* Text;
    TPoint Par;
    TPoint Dar;
    bool Result;
  } cases[] = {
      {"Video: mpeg2video, 720x576 [PAR 64:45 DAR 16:9], 25 fps", {64, 45}, {16, 9}, true},
      {"720x576 [SAR 64:45 DAR 16:9]", {1, 1}, {16, 9}, true},
      {"720x576, 25 fps", {0, 0}, {0, 0}, true},          // no "DAR"
      {"[PAR 64:45 DAR 16:9]", {64, 45}, {16, 9}, true},  // no "," or blank after
      {"[PAR 64:45 DAR 16:9", {64, 45}, {16, 9}, true},   // no delimiter at all
      {"PAR 8:9 DAR 4:3, 25 fps", {8, 9}, {4, 3}, true},
      {"PAR 8:9 DAR 4:3 more", {8, 9}, {4, 3}, true},
      {"DAR 4:3]", {1, 1}, {4, 3}, true},
      {"PAR 1 DAR 16]", {1, 1}, {1, 1}, true},        // no ":"
      {"PAR x:45 DAR 16:9]", {1, 1}, {7, 7}, false},  // a number that does not convert
      {"PAR 64:45 DAR 16:y]", {64, 45}, {1, 1}, false},
  };
  for (const auto& c : cases) {
    TPoint par(1, 1), dar(7, 7);
    EXPECT_EQ(ParseDVDAspectText(QString::fromLatin1(c.Text), par, dar), c.Result) << c.Text;
    EXPECT_EQ(par, c.Par) << c.Text;
    EXPECT_EQ(dar, c.Dar) << c.Text;
  }
  struct TDisplayCase {
    const char* Text;
    TPoint Ratio;
  } display[] = {
      {"[PAR 64:45 DAR 16:9], 25 fps", {16, 9}},
      {"[PAR 64:45 DAR 16:9, 25 fps", {1, 1}},  // no "]"
      {"DAR 16]", {1, 1}},                      // no ":"
      {"no ratio", {0, 0}},
      {"DAR a:9]", {0, 0}},
  };
  for (const auto& c : display) EXPECT_EQ(ParseDVDDisplayAspect(QString::fromLatin1(c.Text)), c.Ratio) << c.Text;
}

TEST_F(HBVideoUtils, GivenDecoderScansForAStreamWithALength) {
  TFakeDecoder d;
  ASSERT_TRUE(d.LoadFile(QStringLiteral("x.mp4")));
  d.First = 1;
  d.Count = 3;
  d.File.Duration = 9000000;
  d.Streams[1] = FakeStream(320, 240, -1, -1);
  d.Streams[2] = FakeStream(640, 480, 100, 200);
  d.Streams[3] = FakeStream(800, 600, 300, 400);
  // The first stream with a length in index order wins, its durations kept.
  TVideoStreamInfo info = GetDecoderVideoStreamInfo(&d, nullptr);
  EXPECT_EQ(info.Width, 640);
  EXPECT_EQ(info.DurationScaled, 200);
  EXPECT_EQ(info.Duration, 100);
  EXPECT_FALSE(d.Calls.contains(QStringLiteral("VideoStreamInfo(3)")));
  // Only Duration says so: still a length.
  d.Streams[2] = FakeStream(640, 480, 100, -1);
  EXPECT_EQ(GetDecoderVideoStreamInfo(&d, nullptr).Width, 640);
  // None has one: the first stream with the container's duration.
  d.Streams[2] = FakeStream(640, 480, 0, 0);
  d.Streams[3] = FakeStream(800, 600, -1, 0);
  info = GetDecoderVideoStreamInfo(&d, nullptr);
  EXPECT_EQ(info.Width, 320);
  EXPECT_EQ(info.DurationScaled, 9000000);
  EXPECT_EQ(info.Duration, 9000000);  // step 7: Duration from the container too
  // The first stream states a length: its record with the container's duration in DurationScaled.
  d.Streams[1] = FakeStream(320, 240, 50, 60);
  info = GetDecoderVideoStreamInfo(&d, nullptr);
  EXPECT_EQ(info.Duration, 50);
  EXPECT_EQ(info.DurationScaled, 9000000);
  // The rotation: written only when a number follows "rotate".
  for (const auto& [text, angle] : std::vector<std::pair<QString, int32_t>>{
           {QStringLiteral("no rotation\r\n"), 45},
           {QStringLiteral("rotate: abc\r\n"), 45},
           {QStringLiteral("Rotate: 90\r\n"), 45},
           {QStringLiteral("rotate   : 90\r\nrotate: 180\r\n"), 90},
       }) {
    d.InfoText = text;
    TMetaInfo meta{45};
    GetDecoderVideoStreamInfo(&d, &meta);
    EXPECT_EQ(meta.AngleRotate, angle) << text.toStdString();
  }
  // No video or no file: placeholders.
  d.First = -1;
  EXPECT_TRUE(IsPlaceholder(GetDecoderVideoStreamInfo(&d, nullptr)));
  d.First = 1;
  d.CloseFile();
  EXPECT_TRUE(IsPlaceholder(GetDecoderVideoStreamInfo(&d, nullptr)));
  EXPECT_TRUE(IsPlaceholder(GetDecoderVideoStreamInfo(nullptr, nullptr)));
  EXPECT_TRUE(IsPlaceholder(GetFFDecoderVideoStreamInfo(nullptr, nullptr)));
  EXPECT_EQ(d.Closed, 1);  // never closed by the routine
}

TEST_F(HBVideoUtils, DisplayHeight) {
  struct TCase {
    int32_t Width, Height;
    AVRational Dar;
    int32_t Expected;
  } cases[] = {
      {720, 576, {16, 9}, 405}, {720, 480, {4, 3}, 540},  {720, 576, {1, 1}, 576},
      {720, 576, {0, 0}, 576},  {720, 576, {16, 0}, 576}, {2, 9, {4, 1}, 0},  // 0.5 rounds to even
      {6, 9, {4, 1}, 2},                                                      // 1.5 rounds to even
      {10, 9, {4, 1}, 2},                                                     // 2.5 rounds to even
  };
  for (const auto& c : cases) {
    TFakeDecoder d;
    d.LoadFile(QStringLiteral("x.mp4"));
    d.Streams[0] = FakeStream(c.Width, c.Height, 10, 10, c.Dar);
    EXPECT_EQ(GetDecoderVideoStreamInfo(&d, nullptr).Height, c.Expected) << c.Width << " " << c.Dar.num;
  }
  EXPECT_EQ(GetFileVideoStreamInfo(MediaFixture(QStringLiteral("sar64x45.mp4")), QString(), nullptr).Height, 405);
  TDecoderNew d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("sar64x45.mp4"))));
  EXPECT_EQ(GetDecoderVideoStreamInfo(&d, nullptr).Height, 405);
  EXPECT_EQ(GetFFDecoderVideoStreamInfo(d.FFDecoder(), nullptr).Height, 405);
}

TEST_F(HBVideoUtils, FileVideoStreamInfoOfTheFixtures) {
  // A stream with its own length: its record unchanged.
  TVideoStreamInfo info = GetFileVideoStreamInfo(MediaFixture(QStringLiteral("gray.mp4")), QString(), nullptr);
  EXPECT_EQ(info.DurationScaled, 2000000);
  EXPECT_EQ(info.Width, 320);
  EXPECT_EQ(info.Height, 240);
  EXPECT_EQ(info.CodecName, QStringLiteral("h264"));
  // No stream lengths: the container's, in both durations.
  info = GetFileVideoStreamInfo(MediaFixture(QStringLiteral("gray.mkv")), QString(), nullptr);
  TFFDecoder probe;
  ASSERT_TRUE(probe.LoadFile(MediaFixture(QStringLiteral("gray.mkv"))));
  EXPECT_EQ(info.DurationScaled, probe.FileStreamInfo().Duration);
  EXPECT_EQ(info.Duration, probe.FileStreamInfo().Duration);
  // The given-decoder form puts the container's length in DurationScaled only.
  TVideoStreamInfo given = GetFFDecoderVideoStreamInfo(&probe, nullptr);
  EXPECT_EQ(given.DurationScaled, probe.FileStreamInfo().Duration);
  probe.CloseFile();
  // Failures: placeholders.
  EXPECT_TRUE(IsPlaceholder(GetFileVideoStreamInfo(QStringLiteral("/no/such.mp4"), QString(), nullptr)));
  EXPECT_TRUE(IsPlaceholder(GetFileVideoStreamInfo(MediaFixture(QStringLiteral("audio.m4a")), QString(), nullptr)));
  EXPECT_TRUE(IsPlaceholder(
      GetFileVideoStreamInfo(MediaFixture(QStringLiteral("gray.mp4")), QStringLiteral("nosuchfilter"), nullptr)));
}

TEST_F(HBVideoUtils, MediaDuration) {
  EXPECT_EQ(GetMediaDuration(QStringLiteral("/no/such/file.mp4")), -1);
  EXPECT_EQ(GetMediaDuration(MediaFixture(QStringLiteral("gray.mp4"))), 2000000);
  TFFDecoder probe;
  ASSERT_TRUE(probe.LoadFile(MediaFixture(QStringLiteral("gray.mkv"))));
  EXPECT_EQ(GetMediaDuration(MediaFixture(QStringLiteral("gray.mkv"))), probe.FileStreamInfo().Duration);
  ASSERT_TRUE(probe.LoadFile(MediaFixture(QStringLiteral("audio.m4a"))));
  EXPECT_EQ(GetMediaDuration(MediaFixture(QStringLiteral("audio.m4a"))), probe.FileStreamInfo().Duration);
}

TEST_F(HBVideoUtils, MediaDurationPassesExceptionsAfterFreeing) {
  TOldBackEnd backEnd([](TFakeDecoder& d) { d.ThrowInFirstInfo = true; });
  EXPECT_THROW(GetMediaDuration(kDvdName), std::runtime_error);
  // TearDown checks that the decoder was freed.
}

TEST_F(HBVideoUtils, ExceptionsInsideTheCatchingRoutines) {
  TFakeDecoder d;
  d.LoadFile(QStringLiteral("x"));
  d.ThrowInInfoText = true;
  d.Streams[0] = FakeStream(320, 240, 10, 10);
  TMetaInfo meta{33};
  // The exception ends the routine: what it had is the placeholder record.
  EXPECT_TRUE(IsPlaceholder(GetDecoderVideoStreamInfo(&d, &meta)));
  EXPECT_EQ(meta.AngleRotate, 33);
  TOldBackEnd backEnd([](TFakeDecoder& f) {
    f.ThrowInInfoText = true;  // the DVD paths empty the text
    f.Streams[0] = FakeStream(720, 576, 10, 10);
  });
  TPoint par, dar;
  EXPECT_TRUE(GetFileAspectInfo(kDvdName, par, dar));
  EXPECT_EQ(par, TPoint(0, 0));
  EXPECT_EQ(dar, TPoint(0, 0));
  EXPECT_EQ(GetFileVideoStreamInfo(kDvdName, QString(), nullptr).Height, 576);
}

TEST_F(HBVideoUtils, FrameBitmapTimes) {
  const QString file = MediaFixture(QStringLiteral("gray.mp4"));
  struct TCase {
    int64_t Time;
    int Frame;
  } cases[] = {
      {0, 0},
      {40000, 1},
      {1000000, 25},
      {1020000, 25},
      {1039999, 25},
      {1040000, 26},
      {1500000, 37},
      {1960000, 49},
      {2000000, 49},   // the stream's end: its last frame
      {10000000, 49},  // past the end: clamped, the last frame
      {-5000000, 0},
      {std::numeric_limits<int64_t>::min(), 0},
      {std::numeric_limits<int64_t>::max(), 49},
  };
  for (const TCase& c : cases) {
    QImage image;
    EXPECT_TRUE(GetVideoFrameBitmap(file, c.Time, image, QString())) << c.Time;
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(GrayFrameNumber(image), c.Frame) << c.Time;
  }
}

TEST_F(HBVideoUtils, FrameBitmapOtherFiles) {
  QImage image;
  // A raw stream cannot seek: its first frame through a reopen.
  EXPECT_TRUE(GetVideoFrameBitmap(MediaFixture(QStringLiteral("raw.h264")), 1000000, image, QString()));
  EXPECT_EQ(GrayFrameNumber(image), 0);
  // Filters apply.
  EXPECT_TRUE(GetVideoFrameBitmap(MediaFixture(QStringLiteral("gray.mp4")), 1000000, image,
                                  QStringLiteral("scale=w=160:h=-1")));
  EXPECT_EQ(image.size(), QSize(160, 120));
  EXPECT_EQ(GrayFrameNumber(image), 25);
  // The transport stream with its offset: times count from the file's start (where the audio
  // begins); the video's first frame follows at its own start.
  const QString ts = MediaFixture(QStringLiteral("offset.ts"));
  TFFDecoder probe;
  ASSERT_TRUE(probe.LoadFile(ts));
  const int64_t start = probe.FirstVideoStreamInfo().StartTimeScaled;
  probe.CloseFile();
  EXPECT_TRUE(GetVideoFrameBitmap(ts, start + 1000000, image, QString()));
  EXPECT_EQ(GrayFrameNumber(image), 25);
  EXPECT_TRUE(GetVideoFrameBitmap(ts, start + 999999, image, QString()));
  EXPECT_EQ(GrayFrameNumber(image), 24);
  // Failures.
  QImage none;
  EXPECT_FALSE(GetVideoFrameBitmap(QStringLiteral("/no/such.mp4"), 0, none, QString()));
  EXPECT_FALSE(GetVideoFrameBitmap(MediaFixture(QStringLiteral("audio.m4a")), 0, none, QString()));
  EXPECT_FALSE(GetVideoFrameBitmap(MediaFixture(QStringLiteral("gray.mp4")), 0, none, QStringLiteral("nosuch")));
}

// Every time inside a frame (its start, its middle, the last microsecond before the next frame)
// gives that frame, whether the video starts with its container or after it (the sound's priming in
// a transport stream, the B-frame delay in an MP4 without edit list), with and without B-frames. The
// forward pass of the decoder says which picture belongs to which time. The frames looked at: the
// first ones, those around the second key frame and the last.
TEST_F(HBVideoUtils, FrameBitmapInsideEveryFrame) {
  const QStringList source{"-f", "lavfi", "-i", "testsrc2=s=96x64:r=25:d=0.6"};
  const QStringList sound{"-f", "lavfi", "-i", "sine=f=440:d=0.6"};
  const QStringList h264{"-c:v", "libx264",     "-pix_fmt", "yuv420p",       "-g",
                         "12",   "-keyint_min", "12",       "-sc_threshold", "0"};
  const QStringList aac{"-c:a", "aac", "-shortest"};
  const QStringList bf0{"-bf", "0"}, bf2{"-bf", "2"};
  struct TFile {
    const char* Name;
    QStringList Args;
    bool Late;  // the video starts after the container
  } files[] = {
      {"late-bf2.ts", source + sound + h264 + bf2 + aac, true},
      {"late-bf0.ts", source + sound + h264 + bf0 + aac, true},
      {"start-bf2.ts", source + h264 + bf2, false},
      {"start-bf2.mp4", source + sound + h264 + bf2 + aac, false},
      {"start-bf0.mp4", source + sound + h264 + bf0 + aac, false},
      {"late-bf2.mp4", source + sound + h264 + bf2 + aac + QStringList{"-use_editlist", "0"}, true},
  };
  for (const TFile& f : files) {
    const QString file = MakeMediaFile(QString::fromLatin1(f.Name), f.Args);
    ASSERT_FALSE(file.isEmpty());
    const TForwardPass pass = DecodeForward(file);
    ASSERT_EQ(pass.Times.size(), 15u) << f.Name;
    EXPECT_EQ(pass.Times.front() > 0, f.Late) << f.Name << " starts at " << pass.Times.front();
    for (const size_t k : {0, 1, 2, 11, 12, 13, 14}) {
      const int64_t start = pass.Times[k];
      const int64_t next = k + 1 < pass.Times.size() ? pass.Times[k + 1] : start + 40000;
      for (const int64_t time : {start, start + (next - start) / 2, next - 1}) {
        QImage image;
        ASSERT_TRUE(GetVideoFrameBitmap(file, time, image, QString())) << f.Name << " at " << time;
        EXPECT_EQ(image, pass.Pictures[k]) << f.Name << ": frame " << k << " wanted at " << time;
      }
    }
    // Before the video starts: its first frame.
    if (f.Late) {
      QImage image;
      ASSERT_TRUE(GetVideoFrameBitmap(file, pass.Times.front() - 1, image, QString()));
      EXPECT_EQ(image, pass.Pictures.front()) << f.Name;
    }
  }
}

// A caller's picture of the frame's size, whose memory ends right after its last pixel (as a plain
// QImage's does), is never written past: a width no block of the converter divides used to run its
// last row beyond the picture.
TEST_F(HBVideoUtils, FrameBitmapStaysInsideTheCallersPicture) {
  const QString file = MakeMediaFile(QStringLiteral("width200.mp4"),
                                     {"-f", "lavfi", "-i", "testsrc2=s=200x120:r=25:d=0.2", "-c:v", "libx264",
                                      "-pix_fmt", "yuv420p"});
  ASSERT_FALSE(file.isEmpty());
  constexpr int kWidth = 200, kHeight = 120;
  constexpr size_t kPixels = size_t(kWidth) * 4 * kHeight, kGuard = 4096;
  std::vector<uint8_t> memory(kPixels + kGuard, 0xAB);
  {
    QImage image(memory.data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGB32, [](void*) {}, nullptr);
    ASSERT_TRUE(image.isDetached());
    ASSERT_TRUE(GetVideoFrameBitmap(file, 0, image, QString()));
    EXPECT_EQ(image.size(), QSize(kWidth, kHeight));
  }
  size_t written = 0;
  for (size_t i = kPixels; i < memory.size(); ++i) written += memory[i] != 0xAB;
  EXPECT_EQ(written, 0u) << "bytes written past the picture's end";
}

TEST_F(HBVideoUtils, ADVDTitleIsProbedThroughTheOldBackEnd) {
  TOldLibScope Bound(true);
  const QString Title = DVDTitleNameIn(DVDFixture(QStringLiteral("pal")), 1, 1, 3, 0x80);
  EXPECT_NEAR(GetMediaDuration(Title), 3000000, 40000);
  TPoint Par, Dar;
  ASSERT_TRUE(GetFileAspectInfo(Title, Par, Dar));
  EXPECT_EQ(Par, TPoint(64, 45));
  EXPECT_EQ(Dar, TPoint(16, 9));
  const TVideoStreamInfo Info = GetFileVideoStreamInfo(Title, QString(), nullptr);
  EXPECT_EQ(Info.Width, 720);
  EXPECT_EQ(Info.Height, 405);
  QImage Frame;
  ASSERT_TRUE(GetVideoFrameBitmap(Title, 1000000, Frame, QString()));
  EXPECT_EQ(Frame.size(), QSize(720, 576));
  // Frame 25 of luma 16 + 75.
  EXPECT_NEAR(qGray(Frame.pixel(360, 288)), qRound(75 * 255.0 / 219.0), 10);
}
