#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "engine/audio/MicrophoneRecorder.h"
#include "platform/media/FFEncoder.h"
#include "support/AudioCaptureSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

// The user's choices become the encoder's output options.
TEST(MicrophoneRecorder, OutputOptionsOfTheChoices) {
  struct TCase {
    const char* Name;
    TMicRecordChoice Choice;
    const char* Ext;
    int32_t Channels, Rate, BitRate;
    const char* Has;
    const char* HasNot;
  };
  const TCase Cases[] = {
      {"WAV mono", {0, 0, "44100 Гц", "320 Кбит", false}, ".wav", 1, 44100, 705600, "-ac 1 -ar 44100 -c:a pcm_s16le -b:a 706k", nullptr},
      {"WAV stereo 48000 ignores the bit rate", {0, 1, "48000 Гц", "64 Кбит", true}, ".wav", 2, 48000, 1536000, "-b:a 1536k", nullptr},
      {"MP3", {1, 1, "44100 Гц", "256 Кбит", true}, ".mp3", 2, 44100, 256000, "-ac 2 -ar 44100 -c:a libmp3lame -b:a 256k", nullptr},
      {"FLAC passes no bit rate", {2, 0, "22050 Гц", "256 Кбит", false}, ".flac", 1, 22050, -1, "-c:a flac", "-b:a"},
      {"AAC", {3, 1, "32000 Гц", "128 Кбит", true}, ".m4a", 2, 32000, 128000, "-c:a aac -b:a 128k", nullptr},
      {"OGG capped at 192", {4, 1, "48000 Гц", "320 Кбит", true}, ".ogg", 2, 48000, 192000, "-c:a libvorbis -b:a 192k", nullptr},
      {"texts that are not numbers", {1, 0, "много", "Кбит", true}, ".mp3", 1, 44100, 128000, "-b:a 128k", nullptr}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TOldOutputOptions O;
    FillOutputOptions(C.Choice, O);
    EXPECT_EQ(O.FileExt, QLatin1String(C.Ext));
    EXPECT_EQ(O.AudioChannels, C.Channels);
    EXPECT_EQ(O.AudioSampleRate, C.Rate);
    EXPECT_EQ(O.AudioBitrate, C.BitRate);
    EXPECT_FALSE(O.AudioHook);
    TOutputOptions Out;
    MakeAudioOutputOptions(O, Out);
    EXPECT_TRUE(Out.Options.contains(QLatin1String(C.Has))) << Out.Options.toStdString();
    if (C.HasNot) {
      EXPECT_FALSE(Out.Options.contains(QLatin1String(C.HasNot))) << Out.Options.toStdString();
    }
  }
}

namespace {

TOldOutputOptions WavMono8000() {
  TOldOutputOptions O;
  FillOutputOptions({0, 0, "8000 Гц", "", false}, O);
  return O;
}

}  // namespace

// A take paused twice over a file that was there: the file is replaced by the blocks before and
// after each pause, back to back. Without a microphone, or into a folder that is not there, the
// start fails with its reason and leaves nothing behind.
TEST(MicrophoneRecorder, TakesPausesAndFailedStarts) {
  TWatchdog Dog;
  TInjectedCapture Injected;
  const QString Dir = MakeTestDir(QStringLiteral("mic-take"));
  const QString File = Dir + QStringLiteral("Запись.wav");
  {
    QFile Old(File);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("old");
  }
  std::atomic<int32_t> Pause{0};
  TMicrophoneRecorder R(Pause);
  int Finished = 0;
  bool FinishedOk = false;
  R.OnFinished = [&](bool Ok, const QString&) {
    ++Finished;
    FinishedOk = Ok;
  };
  ASSERT_EQ(R.Prepare(WavMono8000(), File), TMicStart::Ok);
  EXPECT_TRUE(R.Paused());  // nothing is taken before the start
  R.Start();
  EXPECT_FALSE(R.Paused());
  for (int16_t Block = 1; Block <= 6; ++Block) {
    if (Block == 3 || Block == 5) R.PauseResume();  // 3 paused; 5 resumes
    TInjectedCapture::Push(Block, TAudioCapture::BlockFrames);
  }
  R.Stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Finished > 0; }, 120000));
  EXPECT_TRUE(FinishedOk);
  EXPECT_FALSE(R.Working());
  const std::vector<int16_t> S = WavSamples(File);
  const std::vector<int16_t> Kept{1, 2, 5, 6};
  ASSERT_EQ(S.size(), Kept.size() * TAudioCapture::BlockFrames);
  for (size_t b = 0; b < Kept.size(); ++b) EXPECT_EQ(S[b * TAudioCapture::BlockFrames + 7], Kept[b]) << b;
  EXPECT_EQ(QDir(Dir).entryList(QDir::Files | QDir::Hidden).size(), 1);

  // A cancelled take keeps the file that was there.
  ASSERT_EQ(R.Prepare(WavMono8000(), File), TMicStart::Ok);
  R.Start();
  TInjectedCapture::Push(9, TAudioCapture::BlockFrames);
  R.Cancel();
  EXPECT_EQ(WavSamples(File).size(), S.size());
  EXPECT_EQ(QDir(Dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
  EXPECT_EQ(Finished, 1);

  TTestCaptureSource::FailOpen = true;
  EXPECT_EQ(R.Prepare(WavMono8000(), Dir + QStringLiteral("b.wav")), TMicStart::NoMicrophone);
  TTestCaptureSource::FailOpen = false;
  EXPECT_EQ(R.Prepare(WavMono8000(), Dir + QStringLiteral("gone/c.wav")), TMicStart::NotWritable);
  EXPECT_FALSE(R.Capture().IsOpen());
  EXPECT_EQ(R.Encoder().TasksCount(), 0);
  EXPECT_EQ(QDir(Dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The take holds what the microphone sent and no more, in every format: a source that delivers
// 1.3 s of sound then stops gives a file of that length, never one filled up with silence (to a
// whole frame of its encoder, or to the time the take ran).
TEST(MicrophoneRecorder, ATakeIsNoLongerThanWhatWasCaptured) {
  TWatchdog Dog;
  TInjectedCapture Injected;
  const QString Dir = MakeTestDir(QStringLiteral("mic-take-length"));
  constexpr int32_t Rate = 22050;
  constexpr int32_t Frames = Rate * 13 / 10;  // not a whole number of blocks
  for (int32_t Format = 0; Format <= 4; ++Format) {
    TMicRecordChoice Choice{Format, 0, QStringLiteral("22050 Гц"), QStringLiteral("64 Кбит"), Format != 0 && Format != 2};
    TOldOutputOptions Options;
    FillOutputOptions(Choice, Options);
    SCOPED_TRACE(Options.FileExt.toStdString());
    const QString File = Dir + QStringLiteral("take") + Options.FileExt;
    std::atomic<int32_t> Pause{0};
    TMicrophoneRecorder R(Pause);
    bool Finished = false, FinishedOk = false;
    QString Error;
    R.OnFinished = [&](bool Ok, const QString& Why) {
      Finished = true;
      FinishedOk = Ok;
      Error = Why;
    };
    ASSERT_EQ(R.Prepare(Options, File), TMicStart::Ok);
    R.Start();
    TInjectedCapture::Push(1000, Frames);
    R.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished; }, 120000));
    ASSERT_TRUE(FinishedOk) << Error.toStdString();
    // The length a player gives the take: the samples decoded, the encoder's delay and padding left
    // out; an MPEG-4 file's decoder keeps its last frame whole, there it is the length the file states.
    const int64_t Decoded = DecodedAudioFrames(File);
    const double Stated =
        ProbeMediaHere(File).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    const double Length = Options.FileExt == QLatin1String(".m4a") ? Stated * Rate : double(Decoded);
    EXPECT_LE(Length, Frames + 0.5) << Decoded << " decoded, " << Stated << " s stated";
    // All of it is there: a lossy encoder may drop part of its last frame, never more than one.
    EXPECT_GE(Length, Frames - 2048);
  }
}
