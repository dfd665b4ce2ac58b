/*
 * Checks TFFDecoder on video against three references: ffprobe's report, frame numbers drawn into
 * the pictures, and the decoder's own pass from the start. Most tests follow one path: LoadFile,
 * perhaps Seek, then Decode, after which FrameInfo, CopyToBitmap and GetBitmapPtr describe the
 * current frame. That frame is state inside the decoder, so anything needed from it later must be
 * saved before the next Decode. Times are in microseconds, and the gray clips run at 25 frames a
 * second, so frame n of gray.mp4 starts at n * 40000.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <cmath>

#include "platform/media/FFDecoder.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// Rounds instead of truncating, because a decimal such as "1.96" has no exact double and could
// otherwise land one microsecond low. Text that is no number gives 0.
int64_t SecondsTextToUs(const QString& text) { return std::llround(text.toDouble() * 1e6); }

// "30000/1001" split at '/' gives {30000, 1001}. A field that ffprobe leaves out arrives as empty
// text, splits into one part and gives 0/0, which is also how the decoder reports an unknown
// ratio.
AVRational RationalText(const QString& text, QChar separator) {
  const QStringList parts = text.split(separator);
  if (parts.size() != 2) return AVRational{0, 0};
  return AVRational{parts[0].toInt(), parts[1].toInt()};
}

::testing::AssertionResult SameRational(AVRational a, AVRational b) {
  // Compares the fields and not the quotient: 50/2 does not match 25/1, while 0/0 matches itself,
  // which a comparison by division could not offer.
  if (a.num == b.num && a.den == b.den) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.num << ":" << a.den << " vs " << b.num << ":" << b.den;
}

// The frame number shown after Decode.
int CurrentFrame(TFFDecoder& d) {
  QImage image;
  // No frame has the number -1, so a missing picture fails the caller's comparison instead of
  // passing as frame 0.
  if (!d.CopyToBitmap(image)) return -1;
  return GrayFrameNumber(image);
}

}  // namespace

// Stream facts of every fixture as ffprobe sees them.
class FFDecoderStreamFacts : public ::testing::TestWithParam<const char*> {};

// Walks ffprobe's stream list and asks the decoder for the same index each time, counting the
// kinds on the way. The counts and first indices are compared after the loop, so a stream the
// decoder misses or sorts wrongly shows there.
TEST_P(FFDecoderStreamFacts, MatchFFprobe) {
  const QString file = MediaFixture(QString::fromLatin1(GetParam()));
  ASSERT_FALSE(file.isEmpty());
  const QJsonObject probe = ProbeMedia(file);
  const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
  // With an empty list the loop below would check nothing and the test could pass on a failed
  // probe.
  ASSERT_FALSE(streams.isEmpty());

  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(file)) << d.LastErrMsg().toStdString();
  EXPECT_EQ(d.FileName(), file);

  // -1 stands for "none found", the value the decoder returns for a kind of stream the file lacks.
  int videoCount = 0, audioCount = 0, firstVideo = -1, firstAudio = -1;
  for (const QJsonValue& v : streams) {
    const QJsonObject s = v.toObject();
    const int index = s.value(QStringLiteral("index")).toInt();
    const QString type = s.value(QStringLiteral("codec_type")).toString();
    SCOPED_TRACE("stream " + std::to_string(index));
    if (type == QLatin1String("video")) {
      ++videoCount;
      if (firstVideo < 0) firstVideo = index;
      const TVideoStreamInfo info = d.GetVideoStreamInfos(index);
      EXPECT_EQ(info.CodecName, s.value(QStringLiteral("codec_name")).toString());
      EXPECT_EQ(info.Width, s.value(QStringLiteral("width")).toInt());
      EXPECT_EQ(info.Height, s.value(QStringLiteral("height")).toInt());
      // ffprobe omits the key when the stream has no duration of its own; the decoder must then
      // say -1 and not borrow the file's duration. The tolerance of 1 covers rounding in ffprobe's
      // decimal text.
      if (s.contains(QStringLiteral("duration"))) {
        EXPECT_NEAR(info.DurationScaled, SecondsTextToUs(s.value(QStringLiteral("duration")).toString()), 1);
      } else {
        EXPECT_EQ(info.DurationScaled, -1);
      }
      // The scaled and unscaled durations must be unknown together; a caller may test either one.
      if (info.DurationScaled < 0) {
        EXPECT_EQ(info.Duration, -1);
      }
      // The average rate comes first, and the r_frame_rate only when the average is 0/0. The
      // decoder has to choose in the same order for the ratios to match field by field.
      AVRational rate = RationalText(s.value(QStringLiteral("avg_frame_rate")).toString(), QLatin1Char('/'));
      if (rate.num == 0) rate = RationalText(s.value(QStringLiteral("r_frame_rate")).toString(), QLatin1Char('/'));
      EXPECT_TRUE(SameRational(info.FrameRate, rate));
      const QString sar = s.value(QStringLiteral("sample_aspect_ratio")).toString();
      const QString dar = s.value(QStringLiteral("display_aspect_ratio")).toString();
      EXPECT_TRUE(SameRational(info.SAR, RationalText(sar, QLatin1Char(':'))));
      EXPECT_TRUE(SameRational(info.DAR, RationalText(dar, QLatin1Char(':'))));
    } else if (type == QLatin1String("audio")) {
      ++audioCount;
      if (firstAudio < 0) firstAudio = index;
      const TAudioStreamInfo info = d.GetAudioStreamInfos(index);
      EXPECT_EQ(info.Channels, s.value(QStringLiteral("channels")).toInt());
      // ffprobe writes the sample rate as a JSON string, unlike width or channels. Calling toInt
      // on the JSON value directly would give 0.
      EXPECT_EQ(info.SampleRate, s.value(QStringLiteral("sample_rate")).toString().toInt());
      if (s.contains(QStringLiteral("duration"))) {
        EXPECT_NEAR(info.DurationScaled, SecondsTextToUs(s.value(QStringLiteral("duration")).toString()), 1);
      } else {
        EXPECT_EQ(info.DurationScaled, -1);
      }
      // An audio stream is no video stream.
      const TVideoStreamInfo none = d.GetVideoStreamInfos(index);
      // An index of the wrong kind gives a blank record, with -1 for unknown times and 0 for
      // sizes, not the facts of some other stream.
      EXPECT_EQ(none.DurationScaled, -1);
      EXPECT_EQ(none.Duration, -1);
      EXPECT_EQ(none.Width, 0);
      EXPECT_EQ(none.Height, 0);
    }
  }
  EXPECT_EQ(d.VideoStreamCount(), videoCount);
  EXPECT_EQ(d.AudioStreamCount(), audioCount);
  EXPECT_EQ(d.FirstVideoStreamIndex(), firstVideo);
  EXPECT_EQ(d.FirstAudioStreamIndex(), firstAudio);
  EXPECT_EQ(d.SubtitleStreamCount(), 0);
  EXPECT_EQ(d.FirstSubtitleStreamIndex(), -1);

  const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
  if (format.contains(QStringLiteral("duration"))) {
    EXPECT_NEAR(d.FileStreamInfo().Duration, SecondsTextToUs(format.value(QStringLiteral("duration")).toString()), 1);
  }
  if (format.contains(QStringLiteral("start_time"))) {
    EXPECT_NEAR(d.FileStreamInfo().StartTime, SecondsTextToUs(format.value(QStringLiteral("start_time")).toString()),
                1);
  }

  // The shortcut for the first video stream must give the same blank record when there is no such
  // stream.
  if (videoCount == 0) {
    const TVideoStreamInfo none = d.FirstVideoStreamInfo();
    EXPECT_EQ(none.DurationScaled, -1);
    EXPECT_EQ(none.Width, 0);
  }

  // Rotation: the first line names the first video stream's, as ffprobe's display matrix has it.
  const QString text = d.FileInfoText();
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
  // Equal counts mean that no line ends in a bare "\n": each "\n" is the second half of a "\r\n".
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(QLatin1Char('\n')));
  if (firstVideo >= 0) {
    int rotation = 0;
    // ffprobe lists streams in index order, so the stream index also serves as the array position.
    const QJsonArray sideData = streams[firstVideo].toObject().value(QStringLiteral("side_data_list")).toArray();
    for (const QJsonValue& sd : sideData) {
      // The decoder's angle has the opposite sign and lies in 0..359. An ffprobe value of 90
      // becomes -90, then 270; -90 becomes 90. Adding 360 before the second remainder is needed
      // because % keeps the sign of a negative number in C++.
      if (sd.toObject().contains(QStringLiteral("rotation")))
        rotation = ((-sd.toObject().value(QStringLiteral("rotation")).toInt()) % 360 + 360) % 360;
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("rotate          : %1\r\n").arg(rotation))) << text.toStdString();
  } else {
    EXPECT_FALSE(text.contains(QStringLiteral("rotate")));
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FFDecoderStreamFacts,
                         ::testing::Values("gray.mp4", "gray.mkv", "audiofirst.mp4", "sar64x45.mp4", "sar0.mp4",
                                           "rotated.mp4", "offset.ts", "audio.m4a", "raw.h264", "red.mp4"),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique: "gray.mp4" becomes "gray_mp4". Two
                           // fixtures that differ only in punctuation would collide.
                           std::string name = info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Pins literal values, so these checks do not depend on how ffprobe's output is parsed. One
// decoder loads all the files in turn, which also shows that each LoadFile replaces the facts of
// the file before.
TEST(FFDecoder, KnownFactsOfTheFixtures) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("rotated.mp4"))));
  EXPECT_TRUE(d.FileInfoText().startsWith(QStringLiteral("rotate          : 270\r\n")));
  // The six leading spaces tell this line from the summary at the start of the text: the angle has
  // to appear a second time, further down.
  EXPECT_TRUE(d.FileInfoText().contains(QStringLiteral("      rotate          : 270\r\n")));

  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("sar64x45.mp4"))));
  EXPECT_TRUE(SameRational(d.FirstVideoStreamInfo().SAR, AVRational{64, 45}));
  // The display ratio is the sample ratio times width over height: 64/45 * 5/4 = 16/9.
  EXPECT_TRUE(SameRational(d.FirstVideoStreamInfo().DAR, AVRational{16, 9}));
  EXPECT_TRUE(d.FileInfoText().startsWith(QStringLiteral("rotate          : 0\r\n")));

  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("sar0.mp4"))));
  EXPECT_TRUE(SameRational(d.FirstVideoStreamInfo().SAR, AVRational{0, 0}));
  EXPECT_TRUE(SameRational(d.FirstVideoStreamInfo().DAR, AVRational{0, 0}));

  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mkv"))));
  // This Matroska file gives a duration for the file as a whole but none for its video stream, so
  // the two must be kept apart.
  EXPECT_EQ(d.FirstVideoStreamInfo().DurationScaled, -1);
  EXPECT_GT(d.FileStreamInfo().Duration, 1900000);

  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4"))));
  const TVideoStreamInfo v = d.FirstVideoStreamInfo();
  EXPECT_EQ(v.DurationScaled, 2000000);
  EXPECT_EQ(v.StartTimeScaled, 0);
  EXPECT_TRUE(SameRational(v.FrameRate, AVRational{25, 1}));
}

TEST(FFDecoder, DecodeOfTheFirstVideoStreamSkipsAudio) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("audiofirst.mp4"))));
  ASSERT_EQ(d.FirstVideoStreamIndex(), 1);
  // A refused Decode must not use up pictures: the loop below still has to count all 50.
  EXPECT_FALSE(d.Decode(0));  // the audio stream
  int frames = 0;
  int64_t last = -1;
  while (d.Decode(-1)) {
    EXPECT_EQ(d.FrameInfo().StreamIndex, 1);
    EXPECT_TRUE(d.FrameInfo().Ready);
    EXPECT_GT(d.FrameInfo().PTS, last);
    last = d.FrameInfo().PTS;
    ++frames;
  }
  EXPECT_EQ(frames, 50);
  // The last frame stays current after the end.
  EXPECT_EQ(d.FrameInfo().PTS, 1960000);
  // The failed Decode that ended the loop must not clear the picture; a second failed call below
  // must not either.
  EXPECT_EQ(CurrentFrame(d), 49);
  EXPECT_FALSE(d.Decode(-1));
  EXPECT_EQ(CurrentFrame(d), 49);
}

TEST(FFDecoder, FramesComeOutAtTheirTimes) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4"))));
  for (int n = 0; n < 50; ++n) {
    ASSERT_TRUE(d.Decode(-1));
    EXPECT_EQ(d.FrameInfo().PTS, n * 40000);
    EXPECT_EQ(CurrentFrame(d), n);
    // A key frame comes every 25 frames, so 0 and 25 are the key frames that the seek tests on
    // this clip expect to land on.
    EXPECT_EQ(d.FrameInfo().KeyFrame, n % 25 == 0) << n;
    EXPECT_EQ(d.FrameInfo().Width, 320);
    EXPECT_NE(d.FrameInfo().Data[0], nullptr);
  }
}

// The unit of Target depends on Flags: microseconds by default, a frame number with sfFrame, a
// byte offset with sfByte.
struct TSeekCase {
  int64_t Target;
  TSeekFlags Flags;
  int ExpectedFrame;
};

TEST(FFDecoder, SeekFlagsOnAGop25Clip) {
  // Without sfAny a seek falls back to the key frame at or before the target; with it, to the
  // frame showing at that time. For 1500000, 1500000 / 40000 = 37.5, so frame 37 with sfAny and
  // key frame 25 without. 990000 lies in frame 24, whose key frame is 0.
  const TSeekCase cases[] = {
      {1500000, {}, 25},                                    // key frame at or before 1.5 s
      {1500000, {sfBackward}, 25}, {1500000, {sfAny}, 37},  // 1.48 s <= 1.5 s < 1.52 s
      {1520000, {sfAny}, 38},      {990000, {}, 0},        {1000000, {}, 25},
      {990000, {sfAny}, 24},       {-5000000, {}, 0},  // before the first frame
      {-5000000, {sfAny}, 0},      {0, {sfAny}, 0},        {1980000, {sfAny}, 49},
      {60000000, {sfAny}, 49},                        // past the end: the last frame
      {30, {sfFrame}, 25},                            // frame numbers
      {30, {sfFrame, sfAny}, 30},  {0, {sfByte}, 0},  // byte position
  };
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4"))));
  // The decoder is shared by all cases, so each seek starts from wherever the last one stopped,
  // the end of the file included.
  for (const TSeekCase& c : cases) {
    SCOPED_TRACE("target " + std::to_string(c.Target));
    ASSERT_TRUE(d.Seek(c.Target, c.Flags));
    ASSERT_TRUE(d.Decode(-1));
    EXPECT_EQ(CurrentFrame(d), c.ExpectedFrame);
    EXPECT_EQ(d.FrameInfo().PTS, c.ExpectedFrame * 40000);
    // Decoding goes on from there.
    if (c.ExpectedFrame < 49) {
      // Skipped for frame 49, the last one, which has no successor.
      ASSERT_TRUE(d.Decode(-1));
      EXPECT_EQ(CurrentFrame(d), c.ExpectedFrame + 1);
    }
  }
}

// Every frame of files whose demuxers seek by decode times or stop on any packet (transport streams
// with B-frames), of one whose times start at 10 s and of an MP4: an exact seek to a frame's start,
// or into its interval, gives that frame's pixels; a key-frame seek gives the nearest key frame at
// or before it. Pictures are compared with the decoder's own pass from the start.
class FFDecoderSeekEveryFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(FFDecoderSeekEveryFrame, MatchesTheForwardPass) {
  const QString file = MediaFixture(QString::fromLatin1(GetParam()));
  ASSERT_FALSE(file.isEmpty());
  const TForwardPass pass = DecodeForward(file);
  const size_t count = pass.Pictures.size();
  ASSERT_GE(count, 50u);
  // The index of the latest key frame starts at 0 below, which is right only if frame 0 is a key
  // frame.
  ASSERT_TRUE(pass.Keys[0]);
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(file));
  size_t key = 0;
  for (size_t n = 0; n < count; ++n) {
    if (pass.Keys[n]) key = n;
    // The last frame has no successor to end its interval, so one frame at 25 a second, 40000, is
    // assumed.
    const int64_t next = n + 1 < count ? pass.Times[n + 1] : pass.Times[n] + 40000;
    // Frame 24 of gray.mp4 covers 960000 up to 1000000. Exact seeks to 960000 and 980000 must both
    // give frame 24, while key-frame seeks to 960000 and to 999999, the last microsecond before
    // key frame 25, must still give frame 0.
    struct {
      int64_t Target;
      TSeekFlags Flags;
      size_t Expected;
    } cases[] = {
        {pass.Times[n], {sfAny}, n},
        {(pass.Times[n] + next) / 2, {sfAny}, n},
        {pass.Times[n], {}, key},
        {next - 1, {sfBackward}, key},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "frame " << n << " target " << c.Target << " any "
                                      << c.Flags.Contains(sfAny));
      ASSERT_TRUE(d.Seek(c.Target, c.Flags));
      ASSERT_TRUE(d.Decode(-1));
      EXPECT_EQ(d.FrameInfo().PTS, pass.Times[c.Expected]);
      QImage image;
      ASSERT_TRUE(d.CopyToBitmap(image));
      // The time alone is not enough: a frame decoded without its reference pictures can carry the
      // right time and wrong pixels.
      EXPECT_TRUE(image == pass.Pictures[c.Expected]);
      // Decoding goes on with the next frame.
      if (c.Expected + 1 < count) {
        // The following frame shows that the seek neither dropped nor repeated pictures that were
        // still waiting to be put in display order.
        ASSERT_TRUE(d.Decode(-1));
        EXPECT_EQ(d.FrameInfo().PTS, pass.Times[c.Expected + 1]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, FFDecoderSeekEveryFrame,
                         ::testing::Values("mpeg2-gop12.ts", "h264-gop12.ts", "h264-gop50.ts", "h264-start10.ts",
                                           "gray.mp4"),
                         [](const auto& info) {
                           // Replaces just '-' and '.', giving "h264_gop12_ts" for
                           // "h264-gop12.ts". A fixture name with other punctuation needs another
                           // replacement here, or GoogleTest rejects it.
                           QString name = QString::fromLatin1(info.param);
                           name.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
                           return name.toStdString();
                         });

TEST(FFDecoder, ExtremeSeekTargetsStayInTheFile) {
  for (const char* name : {"gray.mp4", "offset.ts"}) {
    SCOPED_TRACE(name);
    TFFDecoder d;
    ASSERT_TRUE(d.LoadFile(MediaFixture(QString::fromLatin1(name))));
    // At the ends of the int64 range, adding a start time or converting units can overflow, so the
    // target has to be limited first. offset.ts matters here because its stored times start above
    // 10 s.
    const int64_t extremes[] = {INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1};
    for (int64_t t : extremes) {
      for (TSeekFlags flags : {TSeekFlags{}, TSeekFlags{sfAny}, TSeekFlags{sfFrame}, TSeekFlags{sfFrame, sfAny}}) {
        ASSERT_TRUE(d.Seek(t, flags));
        ASSERT_TRUE(d.Decode(-1));
        const int n = CurrentFrame(d);
        // Low targets give frame 0. High ones give the last frame, 49, with sfAny, and the last
        // key frame, 25, without it.
        EXPECT_TRUE(n == 0 || n == 25 || n == 49) << t << " -> " << n;
      }
      // A byte position past the end leaves nothing to decode, but nothing breaks either.
      if (d.Seek(t, {sfByte})) d.Decode(-1);
    }
  }
}

TEST(FFDecoder, SeekInMatroskaAndAfterTheEnd) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mkv"))));
  // Runs to the end first, so that the seek below has to bring the decoder back from its finished
  // state.
  while (d.Decode(-1)) {
  }
  // Matroska moves the video by the audio's priming delay; frame n starts at start + n * 40 ms.
  const int64_t start = d.FirstVideoStreamInfo().StartTimeScaled;
  // If the start were 0, the sums below would no longer show that seek targets include it.
  EXPECT_GT(start, 0);
  ASSERT_TRUE(d.Seek(start + 1200000, {sfAny}));
  ASSERT_TRUE(d.Decode(-1));
  EXPECT_EQ(CurrentFrame(d), 30);
  EXPECT_EQ(d.FrameInfo().PTS, start + 1200000);
  // One millisecond before frame 30 starts, frame 29 is still showing.
  ASSERT_TRUE(d.Seek(start + 1199000, {sfAny}));
  ASSERT_TRUE(d.Decode(-1));
  EXPECT_EQ(CurrentFrame(d), 29);

  ASSERT_TRUE(d.Seek(500000, {}));
  ASSERT_TRUE(d.Decode(-1));
  EXPECT_EQ(CurrentFrame(d), 0);
}

TEST(FFDecoder, TransportStreamPositionsStartNearZero) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("offset.ts"))));
  // Two time scales meet here: the file's StartTime stays as stored, over 10 s, while stream
  // starts, PTS and seek targets count from near zero. OriginalPTS keeps the stored value of a
  // frame.
  EXPECT_GT(d.FileStreamInfo().StartTime, 10000000);  // as stored
  EXPECT_GE(d.FirstVideoStreamInfo().StartTimeScaled, 0);
  EXPECT_LT(d.FirstVideoStreamInfo().StartTimeScaled, 100000);
  ASSERT_TRUE(d.Decode(-1));
  EXPECT_GE(d.FrameInfo().PTS, 0);
  EXPECT_LT(d.FrameInfo().PTS, 100000);
  EXPECT_GT(d.FrameInfo().OriginalPTS, 10 * 90000);  // as stored, in 90 kHz units
  EXPECT_EQ(CurrentFrame(d), 0);

  // The first frame need not be at exactly 0, so later targets are built from its actual time.
  const int64_t first = d.FrameInfo().PTS;
  ASSERT_TRUE(d.Seek(first + 1000000, {sfAny}));
  ASSERT_TRUE(d.Decode(-1));
  EXPECT_EQ(CurrentFrame(d), 25);
  EXPECT_EQ(d.FrameInfo().PTS, first + 1000000);
  ASSERT_TRUE(d.Seek(first + 1500000, {}));
  ASSERT_TRUE(d.Decode(-1));
  EXPECT_EQ(CurrentFrame(d), 25);

  // Byte positions: the position of a key frame's packet gives that frame.
  const int64_t position = d.FrameInfo().Position;
  // Read while key frame 25 is current. The Decode that follows replaces FrameInfo and moves on,
  // so the byte seek really has to go back.
  EXPECT_GT(position, 0);
  ASSERT_TRUE(d.Decode(-1));
  ASSERT_TRUE(d.Seek(position, {sfByte}));
  ASSERT_TRUE(d.Decode(-1));
  EXPECT_EQ(CurrentFrame(d), 25);
  ASSERT_TRUE(d.Seek(0, {sfByte}));
  ASSERT_TRUE(d.Decode(-1));
  EXPECT_EQ(CurrentFrame(d), 0);
}

// Both refused seeks come before any decoding, and the loop must still deliver every frame from 0
// on: a failed Seek may not disturb the reading position.
TEST(FFDecoder, RawStreamDecodesButCannotSeek) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("raw.h264"))));
  EXPECT_FALSE(d.Seek(1000000, {}));
  EXPECT_FALSE(d.Seek(0, {sfAny}));
  int frames = 0;
  while (d.Decode(-1)) {
    EXPECT_EQ(CurrentFrame(d), frames);
    ++frames;
  }
  EXPECT_EQ(frames, 50);
}

TEST(FFDecoder, RedFrameIn32And24Bits) {
  for (int bits : {32, 24}) {
    SCOPED_TRACE(bits);
    TFFDecoder d;
    ASSERT_TRUE(d.SetBitmapBitsPixel(bits));
    ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("red.mp4"))));
    ASSERT_TRUE(d.Decode(-1));
    QImage image;
    ASSERT_TRUE(d.CopyToBitmap(image));
    EXPECT_EQ(image.format(), bits == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
    EXPECT_EQ(image.size(), QSize(320, 240));
    // The two corners and the centre would show a picture that is shifted or not filled to its
    // last row. The margins of 5 allow for the lossy way from YUV to RGB.
    for (QPoint p : {QPoint(0, 0), QPoint(160, 120), QPoint(319, 239)}) {
      const QColor c = image.pixelColor(p);
      EXPECT_GE(c.red(), 250);
      EXPECT_LE(c.green(), 5);
      EXPECT_LE(c.blue(), 5);
    }
    // The bytes in memory: B, G, R(, 255) as a Windows bitmap has them.
    const uchar* px = image.constScanLine(120) + 160 * (bits / 8);
    // The pointer is at pixel 160 of row 120, 640 bytes into the row at 32 bits and 480 at 24.
    // Blue comes first in both layouts.
    EXPECT_LE(px[0], 5);
    EXPECT_GE(px[2], 250);
    if (bits == 32) {
      EXPECT_EQ(px[3], 255);
    }

    const PBitmap bitmap = d.GetBitmapPtr();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->bmWidth, 320);
    EXPECT_EQ(bitmap->bmHeight, 240);
    EXPECT_EQ(bitmap->bmBitsPixel, bits);
    // Rows may be padded, so a row is at least 1280 or 960 bytes long. Stepping between rows has
    // to use bmWidthBytes and not the width.
    EXPECT_GE(bitmap->bmWidthBytes, 320 * bits / 8);
    const uchar* bp = static_cast<const uchar*>(bitmap->bmBits) + 120 * bitmap->bmWidthBytes + 160 * (bits / 8);
    EXPECT_GE(bp[2], 250);
    // FrameInfo points into the bitmap's own memory and not at a second copy. Its Size counts
    // whole rows, padding included.
    EXPECT_EQ(d.FrameInfo().Buffer, bitmap->bmBits);
    EXPECT_EQ(d.FrameInfo().Size, bitmap->bmWidthBytes * 240);
  }
  TFFDecoder d;
  EXPECT_FALSE(d.SetBitmapBitsPixel(16));
  EXPECT_FALSE(d.SetBitmapBitsPixel(8));
  // A refused depth leaves the default of 32 in place.
  EXPECT_EQ(d.BitmapBitsPixel(), 32);
}

TEST(FFDecoder, CopyToBitmapReallocatesOnlyWhenSizeOrFormatDiffer) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4"))));
  ASSERT_TRUE(d.Decode(-1));
  QImage image(320, 240, QImage::Format_RGB32);
  // constBits reads the address without detaching; bits() could itself move the pixels and spoil
  // the comparison.
  const uchar* before = image.constBits();
  ASSERT_TRUE(d.CopyToBitmap(image));
  EXPECT_EQ(image.constBits(), before);
  ASSERT_TRUE(d.Decode(-1));
  ASSERT_TRUE(d.CopyToBitmap(image));
  EXPECT_EQ(image.constBits(), before);
  EXPECT_EQ(GrayFrameNumber(image), 1);
  // A picture shared with another keeps the other's pixels intact.
  const QImage kept = image;
  // image and kept share one buffer at this point, so the decoder has to leave that buffer alone
  // and write frame 2 elsewhere.
  ASSERT_TRUE(d.Decode(-1));
  ASSERT_TRUE(d.CopyToBitmap(image));
  EXPECT_EQ(GrayFrameNumber(kept), 1);
  EXPECT_EQ(GrayFrameNumber(image), 2);
  // The wrong size is replaced.
  QImage small(10, 10, QImage::Format_RGB32);
  ASSERT_TRUE(d.CopyToBitmap(small));
  EXPECT_EQ(small.size(), QSize(320, 240));
}

TEST(FFDecoder, BitmapHandleKeepsItsPixelsWhileHeld) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4"))));
  ASSERT_TRUE(d.Decode(-1));
  PBitmap first = d.GetBitmapPtr();
  ASSERT_TRUE(first);
  EXPECT_EQ(d.GetBitmapPtr(), first);  // converted once per frame
  ASSERT_TRUE(d.Decode(-1));
  PBitmap second = d.GetBitmapPtr();
  ASSERT_TRUE(second);
  // first is still held, so frame 1 must go into another buffer; writing over the old one would
  // change the picture under its holder.
  EXPECT_NE(second->bmBits, first->bmBits);
  EXPECT_EQ(GrayFrameNumber(first->Pixels), 0);
  EXPECT_EQ(GrayFrameNumber(second->Pixels), 1);
  // Once nobody else holds it, the decoder reuses its buffer.
  const void* bits = second->bmBits;
  // Both handles must be released before the next Decode. A handle still held on the second buffer
  // would rule out its reuse, and the address check below would fail.
  first.reset();
  second.reset();
  ASSERT_TRUE(d.Decode(-1));
  PBitmap third = d.GetBitmapPtr();
  EXPECT_EQ(third->bmBits, bits);
  EXPECT_EQ(GrayFrameNumber(third->Pixels), 2);
  // After a GetBitmapPtr, CopyToBitmap gives the same picture.
  QImage image;
  ASSERT_TRUE(d.CopyToBitmap(image));
  EXPECT_EQ(GrayFrameNumber(image), 2);
}

TEST(FFDecoder, VideoFiltersRunBeforeConversion) {
  TFFDecoder d;
  // Set before LoadFile, which builds the chain. A height of -1 keeps the proportions: 320x240 at
  // width 160 gives 120.
  d.SetVideoFilters(QStringLiteral("scale=w=160:h=-1"));
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4"))));
  EXPECT_EQ(d.FirstVideoStreamInfo().Width, 320);  // the stream as coded
  int frames = 0;
  while (d.Decode(-1)) {
    EXPECT_EQ(d.FrameInfo().PTS, frames * 40000);
    ++frames;
  }
  // The count stays at 50, so no frame is left behind in the filters at the end of the file.
  EXPECT_EQ(frames, 50);
  EXPECT_EQ(d.FrameInfo().Width, 160);
  QImage image;
  ASSERT_TRUE(d.CopyToBitmap(image));
  EXPECT_EQ(image.size(), QSize(160, 120));
  EXPECT_EQ(GrayFrameNumber(image), 49);
  // Seeking resets the chain.
  ASSERT_TRUE(d.Seek(1000000, {sfAny}));
  ASSERT_TRUE(d.Decode(-1));
  ASSERT_TRUE(d.CopyToBitmap(image));
  EXPECT_EQ(GrayFrameNumber(image), 25);
  EXPECT_EQ(d.FrameInfo().PTS, 1000000);
}

TEST(FFDecoder, RefusedFilterChainFailsTheLoad) {
  TFFDecoder d;
  // Not a valid filter description as a whole. SetVideoFilters only takes the text; the refusal
  // comes from LoadFile, with an error that names the filter and no file left open.
  d.SetVideoFilters(QStringLiteral("hue=s=0\" -y -i \"x"));
  EXPECT_FALSE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4"))));
  EXPECT_TRUE(d.LastErrMsg().contains(QStringLiteral("hue"))) << d.LastErrMsg().toStdString();
  EXPECT_TRUE(d.FileName().isEmpty());
}

TEST(FFDecoder, FileWithoutVideo) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("audio.m4a"))));
  EXPECT_EQ(d.VideoStreamCount(), 0);
  EXPECT_EQ(d.FirstVideoStreamIndex(), -1);
  EXPECT_EQ(d.AudioStreamCount(), 1);
  EXPECT_FALSE(d.Decode(-1));
  // Stream 0 exists but holds sound, so naming it outright must fail just as the automatic choice
  // does.
  EXPECT_FALSE(d.Decode(0));
  QImage image;
  EXPECT_FALSE(d.CopyToBitmap(image));
  EXPECT_FALSE(d.GetBitmapPtr());
  EXPECT_FALSE(d.FrameInfo().Ready);
}

TEST(FFDecoder, BadFilesGiveAClearError) {
  const QString dir = MakeTestDir(QStringLiteral("bad"));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("empty.mp4"), QByteArray()));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("text.mp4"), QByteArray("this is not a video\n").repeated(100)));
  // Expect is a part of the message that must follow the "Cannot open" prefix. The directory case
  // leaves it unset, so there only the prefix with the path is checked.
  struct TCase {
    QString File;
    QString Expect;
  } cases[] = {
      {dir + QStringLiteral("missing.mp4"), QStringLiteral("No such file")},
      {dir + QStringLiteral("empty.mp4"), QStringLiteral("moov atom not found")},
      {dir + QStringLiteral("text.mp4"), QStringLiteral("moov atom not found")},
      {dir, QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    TFFDecoder d;
    EXPECT_FALSE(d.LoadFile(c.File));
    EXPECT_TRUE(d.LastErrMsg().startsWith(QStringLiteral("Cannot open \"%1\": ").arg(c.File)))
        << d.LastErrMsg().toStdString();
    EXPECT_TRUE(d.LastErrMsg().contains(c.Expect)) << d.LastErrMsg().toStdString();
    // After a failed load the decoder must behave as one without a file: each call refuses or
    // reports nothing.
    EXPECT_FALSE(d.Decode(-1));
    EXPECT_FALSE(d.Seek(0, {}));
    EXPECT_EQ(d.VideoStreamCount(), 0);
    EXPECT_EQ(d.FirstVideoStreamIndex(), -1);
    EXPECT_TRUE(d.FileInfoText().isEmpty());
  }
  TFFDecoder d;
  EXPECT_FALSE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4")), QStringLiteral("nosuchformat")));
  EXPECT_TRUE(d.LastErrMsg().contains(QStringLiteral("nosuchformat")));
  // The same decoder loads successfully after the failure, now with a format name that exists and
  // fits the file.
  EXPECT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mkv")), QStringLiteral("matroska")));
  EXPECT_EQ(d.ForceFormat(), QStringLiteral("matroska"));
}

namespace {
// In a child process: no file descriptor can be opened any more; exits 7 when LoadFile fails with
// a clear message.
[[noreturn]] void LoadWithoutFileDescriptors(const QString& file) {
  TFFDecoder d;
  // dup returns the lowest free number and the limit is then set to it, while new descriptors must
  // stay below the limit. With 0 to 2 open, dup gives 3, and the limit of 3 allows only numbers
  // already in use. The decoder is created earlier, so only LoadFile meets the limit.
  const int fd = dup(0);  // the lowest free descriptor
  if (fd >= 0) close(fd);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(fd);
  setrlimit(RLIMIT_NOFILE, &limit);
  const bool loaded = d.LoadFile(file);
  const bool clear = d.LastErrMsg().startsWith(QStringLiteral("Cannot open"));
  // _exit ends the child at once, without exit handlers or static destructors. Code 7 needs both
  // the refusal and the clear message; anything else gives 1.
  _exit(!loaded && clear ? 7 : 1);
}
}  // namespace

TEST(FFDecoder, UnreadableFileFailsCleanly) {
  // As root every file is readable, so the failure to open is injected.
  const QString file = MediaFixture(QStringLiteral("gray.mp4"));
  ASSERT_FALSE(file.isEmpty());
  // The "threadsafe" style starts the test program anew for the child instead of continuing from a
  // bare fork, which matters once threads are running. The lowered limit stays in that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LoadWithoutFileDescriptors(file), ::testing::ExitedWithCode(7), "");
}

TEST(FFDecoder, TruncatedFileDecodesWhatIsThere) {
  QFile source(MediaFixture(QStringLiteral("gray.mkv")));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray all = source.readAll();
  const QString cut = MakeTestDir(QStringLiteral("cut")) + QStringLiteral("cut.mkv");
  ASSERT_TRUE(WriteTestFile(cut, all.left(all.size() / 2)));
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(cut)) << d.LastErrMsg().toStdString();
  int frames = 0;
  while (d.Decode(-1)) ++frames;
  // Half of the file must give more than a few frames but not all 50. The cut then counts as an
  // ordinary end: Decode keeps returning false and the last picture stays available.
  EXPECT_GT(frames, 5);
  EXPECT_LT(frames, 50);
  EXPECT_FALSE(d.Decode(-1));
  QImage image;
  EXPECT_TRUE(d.CopyToBitmap(image));
}

TEST(FFDecoder, AbsurdDimensionsAreRefusedBeforeAnyFrame) {
  const QString dir = MakeTestDir(QStringLiteral("huge"));
  // 16000 x 16000 in 4:2:0 needs 384000000 bytes a frame, but the file holds only 4096 after the
  // header. The refusal must therefore rest on the header's dimensions.
  QByteArray y4m("YUV4MPEG2 W16000 H16000 F25:1 Ip A1:1 C420jpeg\nFRAME\n");
  y4m += QByteArray(4096, '\x80');
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("huge.y4m"), y4m));
  // 20000 x 2 is only 40000 pixels, so a limit on the area alone would let it through; the length
  // of a side must be limited too.
  QByteArray wide("YUV4MPEG2 W20000 H2 F25:1 Ip A1:1 C420jpeg\nFRAME\n");
  wide += QByteArray(4096, '\x80');
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("wide.y4m"), wide));
  for (const char* name : {"huge.y4m", "wide.y4m"}) {
    TFFDecoder d;
    EXPECT_FALSE(d.LoadFile(dir + QLatin1String(name)));
    EXPECT_TRUE(d.LastErrMsg().contains(QStringLiteral("beyond the supported limit"))) << d.LastErrMsg().toStdString();
  }
}

TEST(FFDecoder, LibraryFlagAndLiveInstances) {
  EXPECT_TRUE(TFFDecoder::LoadAVLib(QStringLiteral("/nowhere/LibAV2/")));
  EXPECT_TRUE(TFFDecoder::AVLibLoaded());
  // Counted relative to the instances already alive, so the test does not rely on there being
  // none.
  const int before = TFFDecoder::LiveInstanceCount();
  {
    TFFDecoder a, b;
    EXPECT_EQ(TFFDecoder::LiveInstanceCount(), before + 2);
  }
  EXPECT_EQ(TFFDecoder::LiveInstanceCount(), before);
}

// CloseFile must undo both the load and the decoded frame: the name, the handle, the stream facts
// and the current picture all go back to their empty values.
TEST(FFDecoder, CloseFileForgetsEverything) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4"))));
  ASSERT_TRUE(d.Decode(-1));
  d.CloseFile();
  EXPECT_TRUE(d.FileName().isEmpty());
  EXPECT_EQ(d.FileHandle(), nullptr);
  EXPECT_FALSE(d.FrameInfo().Ready);
  EXPECT_FALSE(d.Decode(-1));
  QImage image;
  EXPECT_FALSE(d.CopyToBitmap(image));
  EXPECT_EQ(d.FirstVideoStreamInfo().DurationScaled, -1);
}
