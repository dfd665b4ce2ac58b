#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/RenderAudioTestSupport.h"
#include "RenderTestSupport.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// The form's own wave readers and main mix, with stand-in video stages.
class TWaveRenderForm : public TStageRenderForm {
public:
  using TStageRenderForm::TStageRenderForm;
  int32_t WIAReadWaveData(TObject* Sender, uint8_t* Buffer, TInputWaveInfo& Info) override {
    return Wave ? TStageRenderForm::WIAReadWaveData(Sender, Buffer, Info) : TfrmMain::WIAReadWaveData(Sender, Buffer, Info);
  }
  void StartMainMixAudio() override { TfrmMain::StartMainMixAudio(); }
};

// The rate and channel count must agree with those PullWave asks for, since its byte and time
// arithmetic assumes 48000 Hz stereo.
void WaveFormOptions(TfrmMain& F) {
  InitOldOutputOptions(F.ConvertOO);
  F.ConvertOO.AudioChannels = 2;
  F.ConvertOO.AudioSampleRate = 48000;
}

// Pulls the form's source-by-source sound as the encoder would, until the end; the samples, and
// the number of calls that answered 0.
std::vector<int16_t> PullWave(TfrmMain& F, int32_t* Zeros = nullptr, int32_t MaxCalls = 100000) {
  std::vector<int16_t> Out;
  TInputWaveInfo Info;
  Info.Channels = 2;
  Info.SampleRate = 48000;
  Info.FrameSize = 1024 * 4;
  std::vector<uint8_t> Block(size_t(Info.FrameSize));
  // The limit on calls ends the loop even if the form keeps answering 0 without getting anywhere.
  for (int32_t Call = 0; Call < MaxCalls; ++Call) {
    const int32_t n = F.WIAReadWaveData(nullptr, Block.data(), Info);
    // Just a negative answer is the end. A 0 means no data in this call, as when the form moves on
    // to the next source, so the loop goes on.
    if (n < 0) break;
    if (n == 0 && Zeros) ++*Zeros;
    EXPECT_LE(n, Info.FrameSize);
    const size_t At = Out.size();
    Out.resize(At + size_t(n) / 2);
    std::memcpy(Out.data() + At, Block.data(), size_t(n / 4) * 4);
    Info.TotalSize += n;
    // Bytes become frames and then microseconds, so one full block of 4096 bytes is 1024 frames
    // and moves the time to 21333. It has to be updated after the read, because the form is asked
    // for the block that begins at this time.
    Info.TimeStamp = Info.TotalSize / 4 * 1000000 / 48000;
    ++Info.FrameNumber;
  }
  return Out;
}

}  // namespace

TEST(RenderWaveInput, SourcesSpeedsAndEnds) {
  TWatchdog Watchdog(120);
  const QString A = RenderToneFile(QStringLiteral("wave-a.wav"), 440, 1);
  const QString Silent = MediaFixture(QStringLiteral("red.mp4"));
  struct {
    const char* Name;
    QString File;
    float Speed;
    TRenderAudioMode Mode;
    double ToneEnds;  // seconds of the 1 s tone in the output (then silence up to the end time, 1.2 s)
    double Tone;
  } const Rows[] = {
      {"speed 1", A, 1.0f, TRenderAudioMode::tmMixing, 1.0, 0.5},
      {"speed 2 mixing: half the frames", A, 2.0f, TRenderAudioMode::tmMixing, 0.5, 0.5},
      {"speed 2 replace: no tempo as the last source", A, 2.0f, TRenderAudioMode::tmReplace, 1.0, 0.5},
      {"no sound: silence until the end", Silent, 1.0f, TRenderAudioMode::tmMixing, 1.0, 0},
  };
  // Times in the form are in microseconds: the source is given 1 s and the output ends at 1.2 s,
  // which leaves 0.2 s of silence or more to check after the tone.
  for (const auto& R : Rows) {
    TWaveRenderForm F;
    ASSERT_TRUE(F.BeginJob());
    WaveFormOptions(F);
    F.VideoList.push_back(std::make_unique<TVideo>(&F));
    F.VideoList[0]->Audio.EndFile = R.File;
    F.VideoList[0]->FSpeedVideo = R.Speed;
    F.VideoList[0]->Audio.Mode = R.Mode;
    F.FReadSizeDecoder = {1000000};
    F.FFadeCount = 1200000;
    F.InitAudioList();
    // A tempo changer is created for any speed other than 1, even in the replace row. That row's
    // tone still lasts the full second, so the existence of the changer does not mean that it is
    // applied.
    EXPECT_EQ(F.ArrSoundTouch[0] != nullptr, R.Speed != 1.0f) << R.Name;
    const std::vector<int16_t> S = PullWave(F);
    EXPECT_NEAR(double(S.size()) / 2 / 48000, 1.2, 0.05) << R.Name;
    // Measured on the right channel shortly before the expected end and again just after it, so a
    // tone that is too short or too long fails.
    EXPECT_NEAR(RenderToneLevel(S, 2, 1, R.ToneEnds - 0.1, 0.05, 440), R.Tone, 0.05) << R.Name;
    EXPECT_LT(RenderToneLevel(S, 2, 1, R.ToneEnds + 0.05, 0.05, 440), 0.01) << R.Name;
  }
}

TEST(RenderWaveInput, CrossFadeBetweenSources) {
  TWatchdog Watchdog(120);
  const QString A = RenderToneFile(QStringLiteral("wave-x440.wav"), 440, 1);
  const QString B = RenderToneFile(QStringLiteral("wave-x1000.wav"), 1000, 1);
  TWaveRenderForm F;
  ASSERT_TRUE(F.BeginJob());
  WaveFormOptions(F);
  for (const QString& File : {A, B}) {
    F.VideoList.push_back(std::make_unique<TVideo>(&F));
    F.VideoList.back()->Audio.EndFile = File;
  }
  F.VideoList[0]->Transition.Duration = 200000;
  // The fade takes the last 0.2 s of the first source. The second one starts at 0.8 s, so two
  // sources of 1 s give 1.8 s of sound, not 2.
  F.FFadePositions = {{800000, 1000000}};
  F.FReadSizeDecoder = {1000000, 1000000};
  F.FCount = 1000000;
  // Works out to 1780000, slightly less than 1.8 s, which the tolerance of 0.03 s on the length
  // covers.
  F.FFadeCount = 2000000 - 2 * 10000 - 200000;
  F.InitAudioList();

  // In the window the outgoing source goes from 128 to 0 and the incoming from 0 to 128.
  int32_t Zeros = 0;
  const std::vector<int16_t> S = PullWave(F, &Zeros);
  EXPECT_EQ(F.Numb, 1);
  EXPECT_EQ(Zeros, 1);  // the call past the window advanced to the next source
  EXPECT_NEAR(double(S.size()) / 2 / 48000, 1.8, 0.03);
  struct {
    double At, L440, L1000;
  } const Table[] = {{0.4, 0.5, 0}, {0.81, 0.5, 0.0}, {0.9, 0.25, 0.25}, {0.99, 0.0, 0.5}, {1.4, 0, 0.5}};
  // At 0.9 s the fade is halfway and both weights are near 64 of 128, so each tone of 0.5 drops to
  // 0.25. The short window of 0.01 s keeps the level nearly constant while it is measured.
  for (const auto& T : Table) {
    EXPECT_NEAR(RenderToneLevel(S, 2, 0, T.At, 0.01, 440), T.L440, 0.08) << T.At;
    EXPECT_NEAR(RenderToneLevel(S, 2, 0, T.At, 0.01, 1000), T.L1000, 0.08) << T.At;
  }
}

TEST(RenderWaveInput, ARecurringFailureEndsTheInputAndTheJob) {
  TRecordingRenderDialog D;
  TWaveRenderForm F;
  F.Dialog = &D;
  ASSERT_TRUE(F.BeginJob());
  int32_t Calls = 0;
  // Fails on each call, so the count shows how often the form really asked its source.
  F.Wave = [&Calls](uint8_t*, TInputWaveInfo&) {
    ++Calls;
    return FFReadAgain;
  };
  TInputWaveInfo Info;
  Info.Channels = 2;
  Info.FrameSize = 4096;
  std::vector<uint8_t> Block(4096);
  Info.TimeStamp = 5000;
  EXPECT_EQ(F.WIA->OnReadWaveData(nullptr, Block.data(), Info), FFReadAgain);
  Info.TimeStamp = 6000;  // a new block starts the count again
  EXPECT_EQ(F.WIA->OnReadWaveData(nullptr, Block.data(), Info), FFReadAgain);
  EXPECT_EQ(F.WIA->OnReadWaveData(nullptr, Block.data(), Info), FFReadAgain);
  // The third failure in a row at time stamp 6000 becomes the end. The failure at 5000 does not
  // count towards it, which is why four calls are needed in all.
  EXPECT_EQ(F.WIA->OnReadWaveData(nullptr, Block.data(), Info), FFReadEnd);
  EXPECT_EQ(Calls, 4);
  // Events are processed before the checks so that the dialog's end, expected exactly once, has
  // been delivered.
  RenderTestProcessEvents();
  EXPECT_EQ(F.Verdict(), TRenderVerdict::rvFailed);
  EXPECT_EQ(D.Ends, 1);
  EXPECT_EQ(F.Messages.size(), 1);
}

TEST(RenderMainMix, MixesTheTracksAndStartsTheVideo) {
  TWatchdog Watchdog(240);
  // The first two cases differ in the music mixing setting and must sound the same; the others
  // take away an input, stop before the start, or block the output.
  enum TCase { cMix, cPlain, cMissing, cStopped, cBadOutput };
  for (TCase C : {cMix, cPlain, cMissing, cStopped, cBadOutput}) {
    SCOPED_TRACE(int(C));
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    P.SetMixMusic(C != cPlain);
    TRecordingRenderDialog D;
    TWaveRenderForm F(&P);
    F.Dialog = &D;
    ASSERT_TRUE(F.BeginJob());
    WaveFormOptions(F);
    F.EditFrameSize = QStringLiteral("320x240");
    F.EditFPS = QStringLiteral("25");
    if (C != cMissing) {
      ASSERT_TRUE(QFile::copy(RenderToneFile(QStringLiteral("mix-out-a.flac"), 440, 1), F.MainMixFile("Out_A.flac")));
    }
    ASSERT_TRUE(QFile::copy(RenderToneFile(QStringLiteral("mix-out-o.flac"), 1000, 1), F.MainMixFile("Out_O.flac")));
    if (C == cBadOutput) {
      // A folder with the output's name keeps the encoder from creating the file there.
      ASSERT_TRUE(QDir().mkpath(F.MainMixFile("Out.flac")));
    }
    // The names the joins wrote.
    F.FOutAFile = F.MainMixFile("Out_A.flac");
    // Both names are set even when Out_A.flac was not copied, so in that case the mix meets a name
    // without a file behind it.
    F.FOutOFile = F.MainMixFile("Out_O.flac");
    F.FFadeCount = 1000000;
    F.FReadSizeDecoder = {1000000};
    QString Audio;
    // Takes the file name at the moment the video stage starts, which proves that the audio result
    // was already set by then.
    F.Bodies[QStringLiteral("StartVideoCreate")] = [&] { Audio = F.FAudioStageFile; };
    if (C == cStopped) F.StopConvert = true;
    F.StartMainMixAudio();
    if (C == cStopped) {
      // The mix runs only after StopConvert was set, so it must return without adding a task to
      // the encoder.
      EXPECT_FALSE(F.FFEncoder->Working());
      EXPECT_EQ(F.FFEncoder->TasksCount(), 0);
      continue;
    }
    if (C == cBadOutput) {
      // Here the wait is for the failed verdict, since the video stage, which marks success in the
      // other cases, must not be reached.
      EXPECT_TRUE(WaitFor([&] { return F.Verdict() == TRenderVerdict::rvFailed; }, 60));
      RenderTestProcessEvents();
      EXPECT_FALSE(F.Stages.contains(QStringLiteral("StartVideoCreate")));
      EXPECT_EQ(D.Ends, 1);
      continue;
    }
    ASSERT_TRUE(WaitFor([&] { return F.Stages.contains(QStringLiteral("StartVideoCreate")); }, 60));
    ASSERT_EQ(Audio, F.MainMixFile("Out.flac"));
    const std::vector<int16_t> S = RenderDecodeAll(Audio);
    EXPECT_NEAR(double(S.size()) / 2 / 48000, 1.0, 0.05);
    // The clips' sound is read but mixed at 0; a missing track file is silence.
    EXPECT_NEAR(RenderToneLevel(S, 2, 0, 0.5, 0.05, 440), C == cMissing ? 0 : 0.5, 0.03);
    EXPECT_LT(RenderToneLevel(S, 2, 0, 0.5, 0.05, 1000), 0.01);
    F.FailJob(QStringLiteral("done"));
    RenderTestProcessEvents();
  }
}
