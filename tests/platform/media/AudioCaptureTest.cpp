#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>
#include <cmath>
#include <memory>
#include <cstring>
#include <vector>

#include "platform/media/AudioCapture.h"
#include "platform/media/FFAudioOutput.h"
#include "platform/media/FFEncoder.h"
#include "platform/media/FFInputAdapters.h"
#include "support/AudioCaptureSupport.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"


TEST(AudioCapture, PeakLevels) {
  struct TCase {
    const char* Name;
    std::vector<int16_t> Samples;
    int32_t Channels;
    int32_t Left, Right;
  };
  const TCase Cases[] = {{"mono goes left", {100, -200, 50}, 1, 200, 0},
                         {"stereo even left, odd right", {1, -2, 3, -4, -5, 0}, 2, 5, 4},
                         {"full scale", {-32768, 32767}, 2, 32768, 32767},
                         {"nothing", {}, 2, 0, 0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    int32_t L = -1, R = -1;
    GetPeakLevels(C.Samples.data(), static_cast<int32_t>(C.Samples.size() * 2), C.Channels, L, R);
    EXPECT_EQ(L, C.Left);
    EXPECT_EQ(R, C.Right);
  }
}

// Numbered blocks through an encoder's wave input into a WAV file: the blocks captured while the
// pause flag was set are missing and the others follow back to back; the partly filled last block is
// in the file; the meter saw every block, paused or not.
TEST(AudioCapture, PausedBlocksAreLeftOutOfTheTake) {
  TWatchdog Dog;
  TInjectedCapture Injected;
  std::atomic<int32_t> Pause{0};
  TAudioCapture Capture(Pause);
  std::vector<int32_t> Peaks;  // on the test's thread: the injected source delivers there
  Capture.OnBlock = [&](int32_t Left, int32_t Right, uint64_t Generation) {
    EXPECT_EQ(Right, 0);
    EXPECT_EQ(Generation, 1u);
    Peaks.push_back(Left);
  };
  QString Error;
  ASSERT_TRUE(Capture.Open(8000, 1, Error)) << Error.toStdString();
  TWaveInputAdapter Wave;
  Capture.AttachWaveInput(Wave);

  const QString File = MakeTestDir(QStringLiteral("capture")) + QStringLiteral("take.wav");
  TFFEncoder Encoder;
  const int32_t Task = Encoder.AddTask(QString::number(Wave.Id()), QStringLiteral("-f waveinput -ar 8000 -ac 1 -sample_fmt s16"));
  ASSERT_GE(Task, 0) << Encoder.LastErrMsg().toStdString();
  TOutputOptions Out;
  Out.Options = QStringLiteral("-c:a pcm_s16le");
  ASSERT_GE(Encoder.SetOutput(Task, File, Out), 0) << Encoder.LastErrMsg().toStdString();
  bool Ended = false;
  bool Failed = false;
  Encoder.OnTerminate = [&](TObject*, const TTerminateInfo& Info) {
    if (Info.Exception) Failed = true;
    if (Info.TaskIndex < 0) Ended = true;
  };
  Encoder.Start(1);

  const std::vector<int16_t> Kept = {1, 2, 3, 6, 7, 9, 10};
  for (int16_t Block = 1; Block <= 10; ++Block) {
    Pause.exchange(Block == 4 || Block == 5 || Block == 8 ? 1 : 0);
    TInjectedCapture::Push(Block, TAudioCapture::BlockFrames);
    QCoreApplication::processEvents();
  }
  Pause.exchange(0);
  TInjectedCapture::Push(11, 100);
  Capture.Close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ended; }, 120000));
  EXPECT_FALSE(Failed);
  Capture.DetachWaveInput();

  EXPECT_EQ(Peaks, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  const std::vector<int16_t> S = WavSamples(File);
  ASSERT_EQ(S.size(), Kept.size() * TAudioCapture::BlockFrames + 100);
  for (size_t b = 0; b < Kept.size(); ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(S[b * TAudioCapture::BlockFrames], Kept[b]);
    EXPECT_EQ(S[(b + 1) * TAudioCapture::BlockFrames - 1], Kept[b]);
  }
  EXPECT_EQ(S.back(), 11);
}

// No device: the open fails with its reason and a reader gets the end at once. A reopened capture
// counts a new generation; a full ring drops what does not fit and counts it.
TEST(AudioCapture, NoDeviceReopenAndOverflow) {
  TInjectedCapture Injected;
  std::atomic<int32_t> Pause{0};
  TAudioCapture Capture(Pause);
  uint8_t Buffer[4096];
  TTestCaptureSource::FailOpen = true;
  QString Error;
  EXPECT_FALSE(Capture.Open(8000, 1, Error));
  EXPECT_FALSE(Error.isEmpty());
  EXPECT_FALSE(Capture.IsOpen());
  EXPECT_EQ(Capture.ReadBlock(Buffer, sizeof(Buffer)), FFReadEnd);
  TTestCaptureSource::FailOpen = false;

  uint64_t Seen = 0;
  Capture.OnBlock = [&](int32_t, int32_t, uint64_t Generation) { Seen = Generation; };
  ASSERT_TRUE(Capture.Open(8000, 1, Error));
  const uint64_t First = Capture.Generation();
  EXPECT_EQ(Capture.ReadBlock(Buffer, sizeof(Buffer)), FFReadAgain);
  ASSERT_TRUE(Capture.Open(8000, 2, Error));
  EXPECT_EQ(Capture.Generation(), First + 1);
  // 8000 Hz for four seconds: 32 blocks fit; 40 are captured unread.
  for (int i = 0; i < 40; ++i) TInjectedCapture::Push(static_cast<int16_t>(i), TAudioCapture::BlockFrames * 2);
  EXPECT_EQ(Seen, First + 1);
  EXPECT_EQ(Capture.OverflowBytes(), int64_t(8) * TAudioCapture::BlockFrames * 4);
  Capture.Close();
  int Blocks = 0;
  int32_t Got;
  while ((Got = Capture.ReadBlock(Buffer, sizeof(Buffer))) > 0) {
    EXPECT_EQ(reinterpret_cast<int16_t*>(Buffer)[0], Blocks);  // the oldest are kept
    ++Blocks;
  }
  EXPECT_EQ(Got, FFReadEnd);
  EXPECT_EQ(Blocks, 32);
}

// SDL's own capture, through its disk driver: the microphone is a raw file of a tone. Without that
// file SDL refuses the capture, which is the "no microphone" case.
TEST(AudioCapture, SDLDiskDriverCapturesTheToneAndRefusesWithoutInput) {
  TWatchdog Dog;
  const QString Dir = MakeTestDir(QStringLiteral("capture-disk"));
  const QString Tone = Dir + QStringLiteral("tone.raw");
  {
    std::vector<int16_t> S(8000 * 3);
    for (size_t i = 0; i < S.size(); ++i) S[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 440 * double(i) / 8000));
    QFile F(Tone);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(reinterpret_cast<const char*>(S.data()), qint64(S.size() * 2));
  }
  QString Error;
  ASSERT_TRUE(FFInitSDLAudio(Error)) << Error.toStdString();
  setenv("SDL_DISKAUDIOFILE", qPrintable(Dir + QStringLiteral("out.raw")), 1);
  setenv("SDL_DISKAUDIODELAY", "5", 1);
  FFFinishSDLDeviceCloses();
  ASSERT_EQ(SDL_AudioInit("disk"), 0) << SDL_GetError();
  struct TBack {
    ~TBack() {
      unsetenv("SDL_DISKAUDIOFILEIN");
      FFFinishSDLDeviceCloses();
      SDL_AudioInit(nullptr);
    }
  } Back;

  std::atomic<int32_t> Pause{0};
  {
    setenv("SDL_DISKAUDIOFILEIN", qPrintable(Dir + QStringLiteral("missing.raw")), 1);
    TAudioCapture Capture(Pause);
    EXPECT_FALSE(Capture.Open(8000, 1, Error));
    EXPECT_FALSE(Error.isEmpty());
  }
  setenv("SDL_DISKAUDIOFILEIN", qPrintable(Tone), 1);
  TAudioCapture Capture(Pause);
  std::atomic<int32_t> Loudest{0};
  Capture.OnBlock = [&](int32_t Left, int32_t, uint64_t) { Loudest = std::max(Loudest.load(), Left); };
  ASSERT_TRUE(Capture.Open(8000, 1, Error)) << Error.toStdString();
  std::vector<int16_t> Block(TAudioCapture::BlockFrames);
  int32_t Got = FFReadAgain;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Got = Capture.ReadBlock(reinterpret_cast<uint8_t*>(Block.data()), int32_t(Block.size() * 2));
        return Got != FFReadAgain;
      },
      60000));
  Capture.Close();
  ASSERT_EQ(Got, TAudioCapture::BlockFrames * 2);
  // The tone's first samples, as written.
  for (int i = 0; i < 100; ++i)
    EXPECT_NEAR(Block[size_t(i)], 10000 * std::sin(2 * M_PI * 440 * i / 8000.0), 1.0) << i;
  EXPECT_GE(Loudest.load(), 9900);

  // Sound devices by SDL's list; video devices by the folder's "name" files.
  QStringList Names{QStringLiteral("kept")};
  const QString Root = Dir + QStringLiteral("v4l");
  EXPECT_FALSE(EnumCaptureDevices(Names, 0, Root));
  EXPECT_EQ(Names, QStringList{QStringLiteral("kept")});
  for (const char* Cam : {"video0", "video1"}) {
    QDir().mkpath(Root + QLatin1Char('/') + QLatin1String(Cam));
    QFile F(Root + QLatin1Char('/') + QLatin1String(Cam) + QStringLiteral("/name"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(QByteArray("Camera ") + Cam + "\n");
  }
  EXPECT_TRUE(EnumCaptureDevices(Names, 0, Root));
  EXPECT_EQ(Names, (QStringList{QStringLiteral("kept"), QStringLiteral("Camera video0"), QStringLiteral("Camera video1")}));
}

// A playback device's Close returns with no call of its callback running and none to come, though
// SDL closes the device on a thread of its own afterwards; the next device opens meanwhile.
TEST(AudioCapture, NoPlaybackCallbackRunsAfterItsOutputClosed) {
  QString Error;
  ASSERT_TRUE(FFInitSDLAudio(Error)) << Error.toStdString();
  for (int32_t Round = 0; Round < 3; ++Round) {
    std::atomic<int32_t> Calls{0}, Late{0};
    std::atomic<bool> Closed{false};
    std::unique_ptr<TFFAudioOutput> Out = FFCreateSDLAudioOutput();
    TFFAudioSpec Wanted, Got;
    Wanted.SampleRate = 48000;
    Wanted.Channels = 2;
    Wanted.BufferSamples = 1024;
    ASSERT_TRUE(Out->Open(
        Wanted,
        [&](uint8_t* Stream, int32_t Length) {
          if (Closed) ++Late;
          ++Calls;
          std::memset(Stream, 0, size_t(Length));
        },
        Got, Error))
        << Error.toStdString();
    Out->SetPaused(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Calls.load() >= 2; }, 60000));
    Out->Close();
    Closed = true;
    Out.reset();
    FFFinishSDLDeviceCloses();
    EXPECT_EQ(Late.load(), 0) << "round " << Round;
  }
}
