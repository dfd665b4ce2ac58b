/*
 * Checks the decoder wrapper TDecoderNew against fixture files whose gray level encodes the frame
 * number, so a test can tell exactly which picture a call ended on. A file is loaded first, then
 * Decode or CopyToBitmap moves the position, and copying without a time shows the current frame.
 * The last tests cover who frees the wrapped decoder and which decoder the factory creates.
 */
#include <gtest/gtest.h>

#include "engine/media/OldBackend.h"
#include "support/MediaFixtures.h"

namespace {
// Copies without a time, so it reads the current frame without asking for a position; -1 means
// there was no picture.
int Shown(TDecoderCustom& d) {
  QImage image;
  return d.CopyToBitmap(image) ? GrayFrameNumber(image) : -1;
}
}  // namespace

TEST(TDecoderNew, PassesThroughToItsDecoder) {
  TDecoderNew d;
  ASSERT_NE(d.Decoder(), nullptr);
  EXPECT_TRUE(d.LoadAVLib(QStringLiteral("/x/LibAV2/"), true));
  EXPECT_TRUE(d.AVLibLoaded());
  // Audio is stream 0 and video stream 1 here, so a wrapper that assumed video at index 0 would
  // fail the checks below.
  const QString file = MediaFixture(QStringLiteral("audiofirst.mp4"));
  ASSERT_TRUE(d.LoadFile(file));
  EXPECT_EQ(d.FileName(), file);
  EXPECT_TRUE(d.ForceFormat().isEmpty());
  EXPECT_TRUE(d.FormatName().startsWith(QStringLiteral("mov,mp4")));
  EXPECT_EQ(d.VideoStreamCount(), 1);
  EXPECT_EQ(d.FirstVideoStreamIndex(), 1);
  EXPECT_EQ(d.AudioStreamCount(), 1);
  EXPECT_EQ(d.FirstAudioStreamIndex(), 0);
  EXPECT_EQ(d.SubtitleStreamCount(), 0);
  EXPECT_EQ(d.FirstSubtitleStreamIndex(), -1);
  EXPECT_EQ(d.VideoStreamInfo(1).Width, 320);
  // Stream 0 is audio; asked for as video it yields a record marked by a duration of -1.
  EXPECT_EQ(d.VideoStreamInfo(0).DurationScaled, -1);
  EXPECT_EQ(d.AudioStreamInfo(0).Channels, 1);
  EXPECT_EQ(d.FirstVideoStreamInfo().Height, 240);
  EXPECT_EQ(d.FirstAudioStreamInfo().SampleRate, 44100);
  EXPECT_EQ(d.FileHandle(), static_cast<TFFDecoder*>(d.Decoder())->FileHandle());
  EXPECT_EQ(d.FileInfoText(), d.FFDecoder()->FileInfoText());
  EXPECT_GT(d.FileStreamInfo().Duration, 0);
  ASSERT_TRUE(d.Decode(-1));
  EXPECT_EQ(d.GetFrameInfo().StreamIndex, 1);
  EXPECT_EQ(d.FrameInfo().PTS, 0);
  EXPECT_TRUE(d.GetBitmapPtr());
  EXPECT_TRUE(d.Seek(1000000, {sfAny}));
  d.CloseFile();
  EXPECT_TRUE(d.FileName().isEmpty());
}

TEST(TDecoderNew, PositionedDecodeAndCopy) {
  TDecoderNew d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("gray.mp4"))));
  QImage image;
  // The first frame at or after the time.
  ASSERT_TRUE(d.CopyToBitmap(image, 1500000));
  // Frames are 40 ms apart: 1500000 µs falls between frame 37 at 1480000 and frame 38 at 1520000,
  // so the later one is taken.
  EXPECT_EQ(GrayFrameNumber(image), 38);
  ASSERT_TRUE(d.CopyToBitmap(image, 1520000));
  EXPECT_EQ(GrayFrameNumber(image), 38);
  // Going back to an earlier time must work too: 400000 / 40000 = 10.
  ASSERT_TRUE(d.CopyToBitmap(image, 400000));
  EXPECT_EQ(GrayFrameNumber(image), 10);
  // Decode with a time ends one frame further.
  ASSERT_TRUE(d.Decode(-1, 1500000));
  EXPECT_EQ(Shown(d), 39);
  // Time 0: the sought frame, no decoding forward.
  ASSERT_TRUE(d.CopyToBitmap(image, 0));
  EXPECT_EQ(GrayFrameNumber(image), 0);
  ASSERT_TRUE(d.Decode(-1, 0));
  EXPECT_EQ(Shown(d), 1);
  // Past the end: the last frame, and Decode has nothing more.
  ASSERT_TRUE(d.CopyToBitmap(image, 5000000));
  EXPECT_EQ(GrayFrameNumber(image), 49);
  // The seek already stops at frame 49, the last of 50, so the further frame Decode wants does not
  // exist.
  EXPECT_FALSE(d.Decode(-1, 5000000));
}

TEST(TDecoderNew, PositionedCallsOnAFileThatCannotSeek) {
  TDecoderNew d;
  ASSERT_TRUE(d.LoadFile(MediaFixture(QStringLiteral("raw.h264"))));
  // Three decodes leave frame 2 current, counting from 0.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(d.Decode(-1));
  QImage image;
  // Whatever frame is current; Decode takes the next one.
  ASSERT_TRUE(d.CopyToBitmap(image, 1000000));
  EXPECT_EQ(GrayFrameNumber(image), 2);
  ASSERT_TRUE(d.Decode(-1, 1000000));
  EXPECT_EQ(Shown(d), 3);
}

TEST(TDecoderNew, ViewAroundAHoldersDecoder) {
  // Counts are compared with this starting value, so decoders alive elsewhere do not disturb the
  // test.
  const int before = TFFDecoder::LiveInstanceCount();
  auto* owned = new TFFDecoder();
  {
    auto* view = new TDecoderNew(owned);
    EXPECT_EQ(view->Decoder(), owned);
    // Without the detach, deleting the view would free the decoder that is counted and wrapped
    // again below.
    view->DetachDecoder();  // the holder keeps its decoder
    delete view;
  }
  EXPECT_EQ(TFFDecoder::LiveInstanceCount(), before + 1);
  {
    TDecoderNew view(owned);  // a view that owns it frees it
  }
  EXPECT_EQ(TFFDecoder::LiveInstanceCount(), before);
  {
    TDecoderNew own;
    EXPECT_EQ(TFFDecoder::LiveInstanceCount(), before + 1);
  }
  EXPECT_EQ(TFFDecoder::LiveInstanceCount(), before);
}

TEST(TDecoderCustom, TheOldBackEndsDecoderUnlessATestRegistersAnother) {
  EXPECT_NE(dynamic_cast<TDecoderOld*>(CreateOldDecoder().get()), nullptr);
  // The registration outlasts this statement, so the null below is needed to bring the default
  // back; otherwise later callers would get TDecoderNew.
  RegisterOldDecoderFactory([] { return std::unique_ptr<TDecoderCustom>(new TDecoderNew()); });
  EXPECT_NE(dynamic_cast<TDecoderNew*>(CreateOldDecoder().get()), nullptr);
  RegisterOldDecoderFactory(nullptr);
  EXPECT_NE(dynamic_cast<TDecoderOld*>(CreateOldDecoder().get()), nullptr);
}
