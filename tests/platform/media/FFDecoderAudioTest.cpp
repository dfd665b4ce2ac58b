// Sound decoding of TFFDecoder: exact samples, times, conversion, seeks and the end.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/AudioTestSupport.h"
#include "platform/media/FFDecoder.h"
#include "support/MediaFixtures.h"

TEST(FFDecoderAudio, SamplesTimesAndSeeks) {
  const QString wav = IndexWav(QStringLiteral("dec48k.wav"), 48000, 2, 48000 * 2);
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(wav));
  EXPECT_FALSE(d.DecodeAudio(0 + 5));  // no such stream
  int64_t next = 0;
  bool exact = true;
  while (d.DecodeAudio()) {
    const TWaveInfo& w = d.WaveInfo();
    ASSERT_EQ(w.Channels, 2);
    ASSERT_EQ(w.SampleRate, 48000);
    ASSERT_EQ(w.Size, w.Samples * 4);
    const auto* s = reinterpret_cast<const int16_t*>(w.Buffer);
    EXPECT_NEAR(double(w.PTS), double(next) * 1e6 / 48000, 1.0);
    for (int32_t i = 0; i < w.Samples; ++i) exact = exact && FrameIndexOf(s + 2 * i) == next + i;
    next += w.Samples;
  }
  EXPECT_TRUE(exact);
  EXPECT_EQ(next, 96000);
  EXPECT_FALSE(d.DecodeAudio());

  // A seek lands at or before its target.
  for (int64_t target : {0LL, 500000LL, 1234567LL}) {
    ASSERT_TRUE(d.Seek(target, {}));
    ASSERT_TRUE(d.DecodeAudio());
    const TWaveInfo& w = d.WaveInfo();
    EXPECT_LE(w.PTS, target);
    const int64_t first = FrameIndexOf(reinterpret_cast<const int16_t*>(w.Buffer));
    EXPECT_EQ(first, std::llround(double(w.PTS) * 48000 / 1e6)) << target;
  }
}

TEST(FFDecoderAudio, ConvertsToTheWantedFormat) {
  // Mono at a quarter of full scale: both channels at the same level as floats at 48 kHz.
  const QString mono = MakeMediaFile(QStringLiteral("mono22k.wav"),
                                     {"-f", "lavfi", "-i", "aevalsrc=0.25*sin(2*PI*500*t):s=22050:d=1", "-c:a",
                                      "pcm_s16le"});
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(mono));
  d.SetDesireAudioChannels(2);
  d.SetDesireAudioSampleRate(48000);
  d.SetDesireAudioSampleFormat(AV_SAMPLE_FMT_FLTP);  // taken interleaved
  double peakL = 0, peakR = 0;
  int64_t frames = 0;
  while (d.DecodeAudio(-1)) {
    const TWaveInfo& w = d.WaveInfo();
    ASSERT_EQ(w.SampleFormat, AV_SAMPLE_FMT_FLT);
    ASSERT_EQ(w.SampleRate, 48000);
    const auto* f = reinterpret_cast<const float*>(w.Buffer);
    for (int32_t i = 0; i < w.Samples; ++i) {
      peakL = std::max(peakL, double(std::fabs(f[2 * i])));
      peakR = std::max(peakR, double(std::fabs(f[2 * i + 1])));
    }
    frames += w.Samples;
  }
  EXPECT_NEAR(peakL, 0.25, 0.01);
  EXPECT_NEAR(peakR, 0.25, 0.01);
  // The resampler's tail comes out at the end: the whole second is there.
  EXPECT_NEAR(double(frames), 48000.0, 48.0);

  // A file without sound has no audio stream to decode.
  TFFDecoder v;
  ASSERT_TRUE(v.LoadFile(MediaFixture(QStringLiteral("red.mp4"))));
  EXPECT_FALSE(v.DecodeAudio());
  EXPECT_FALSE(v.DecodeAudio(v.FirstVideoStreamIndex()));
}

TEST(FFDecoderAudio, SeeksOnTheSoundOfAVideoFile) {
  TFFDecoder D;
  // Pictures for 4 s with sound that starts 2 s after them.
  const QString Late = MakeMediaFile(QStringLiteral("dec-late.mp4"),
                                     {"-f", "lavfi", "-i", "color=c=red:s=64x48:r=25:d=4", "-itsoffset", "2", "-f",
                                      "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t):s=48000:d=2", "-c:v", "mpeg4",
                                      "-c:a", "aac", "-map", "0:v", "-map", "1:a"});
  ASSERT_TRUE(D.LoadFile(Late));
  D.SetDesireAudioChannels(2);
  for (const int64_t Target : {2500000LL, 3300000LL}) {
    ASSERT_TRUE(D.Seek(Target, {}));
    ASSERT_TRUE(D.DecodeAudio());
    EXPECT_LE(D.WaveInfo().PTS, Target);
    EXPECT_GT(D.WaveInfo().PTS, Target - 1000000);
    ASSERT_TRUE(D.Seek(Target, {sfAny}));
    ASSERT_TRUE(D.DecodeAudio());
    const TWaveInfo& W = D.WaveInfo();
    EXPECT_LE(W.PTS, Target);
    EXPECT_GT(W.PTS + int64_t(W.Samples) * 1000000 / W.SampleRate, Target);
  }
  EXPECT_FALSE(D.FrameInfo().Ready);  // no picture was decoded
}
