// The silence the audio render fills its sources' sound with, as the build wrote it beside the program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "platform/media/FFDecoder.h"

TEST(ShippedSilence, SixtySecondsOfZeroSamplesAt48kHzStereo) {
  TFFDecoder D;
  ASSERT_TRUE(D.LoadFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Media/Silent.flac")));
  ASSERT_EQ(D.AudioStreamCount(), 1);
  const TAudioStreamInfo Info = D.FirstAudioStreamInfo();
  EXPECT_EQ(Info.SampleRate, 48000);
  EXPECT_EQ(Info.Channels, 2);
  EXPECT_EQ(Info.CodecName, QStringLiteral("flac"));
  // Sixteen-bit samples fix the size at two bytes each, and in signed samples zero is silence, so
  // the bytes can be tested directly.
  D.SetDesireAudioSampleFormat(AV_SAMPLE_FMT_S16);
  std::vector<uint8_t> Block(65536);
  int64_t Bytes = 0;
  bool Silent = true;
  for (;;) {
    const int32_t n = D.ReadAudio(Block.data(), static_cast<int32_t>(Block.size()));
    if (n < 1) break;
    Bytes += n;
    for (int32_t i = 0; i < n; ++i) Silent = Silent && Block[size_t(i)] == 0;
  }
  // 48000 × 60 × 2 channels × 2 bytes = 11,520,000. This also rules out an empty read, which would
  // leave Silent true.
  EXPECT_EQ(Bytes, int64_t(48000) * 60 * 2 * 2);
  EXPECT_TRUE(Silent);
}
