#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cmath>
#include <vector>

#include "platform/media/FFDecoder.h"
#include "platform/media/OfflineVoice.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace {

const QString Phrase = QStringLiteral("Привет! Это проверка голоса.");

std::vector<int16_t> Speak(const TOfflineVoiceParams& Params, int32_t* Rate = nullptr) {
  std::vector<int16_t> Samples;
  int32_t SampleRate = 0;
  QString Error;
  EXPECT_TRUE(OfflineVoiceSamples(Params, Samples, SampleRate, Error)) << Error.toStdString();
  if (Rate) *Rate = SampleRate;
  return Samples;
}

TOfflineVoiceParams Params(const QString& Text, int32_t Voice = 1, const QString& Mood = QStringLiteral("neutral"),
                           double Speed = 1.0) {
  TOfflineVoiceParams P;
  P.Text = Text;
  P.Voice = Voice;
  P.Mood = Mood;
  P.Speed = Speed;
  return P;
}

}  // namespace

// Each of the six voices speaks into an MP3 that opens as one mono sound stream of about the
// phrase's length; a female and a male voice do not sound alike.
TEST(OfflineVoice, EachVoiceWritesMonoMp3OfThePhrasesLength) {
  const QString Dir = MakeTestDir(QStringLiteral("offline_voice_rows"));
  for (int32_t Row = 0; Row < 6; ++Row) {
    SCOPED_TRACE(Row);
    const QString File = QDir(Dir).filePath(QStringLiteral("row%1.mp3").arg(Row));
    QString Error;
    ASSERT_TRUE(OfflineVoiceToMp3(Params(Phrase, Row), File, Error)) << Error.toStdString();
    TFFDecoder Decoder;
    ASSERT_TRUE(Decoder.LoadFile(File)) << Decoder.LastErrMsg().toStdString();
    EXPECT_EQ(Decoder.AudioStreamCount(), 1);
    EXPECT_EQ(Decoder.VideoStreamCount(), 0);
    const TAudioStreamInfo Info = Decoder.FirstAudioStreamInfo();
    EXPECT_EQ(Info.Channels, 1);
    EXPECT_TRUE(Info.CodecName.startsWith(QStringLiteral("mp3"))) << Info.CodecName.toStdString();
    const int64_t Us = Decoder.FileStreamInfo().Duration;
    EXPECT_GT(Us, 1000000);
    EXPECT_LT(Us, 8000000);
  }
  EXPECT_NE(Speak(Params(Phrase, 0)), Speak(Params(Phrase, 4)));
}

TEST(OfflineVoice, FasterSpeedGivesShorterSpeech) {
  const size_t Fast = Speak(Params(Phrase, 2, QStringLiteral("neutral"), 2.0)).size();
  const size_t Normal = Speak(Params(Phrase, 2, QStringLiteral("neutral"), 1.0)).size();
  const size_t Slow = Speak(Params(Phrase, 2, QStringLiteral("neutral"), 0.5)).size();
  EXPECT_LT(Fast, Normal);
  EXPECT_LT(Normal, Slow);
}

TEST(OfflineVoice, RateFollowsTheFactorWithinTheLibrarysRange) {
  const struct {
    double Speed;
    int32_t Rate;
  } Cases[] = {{0.5, 88}, {1.0, 175}, {1.2, 210}, {2.0, 350}, {0.1, 80}, {5.0, 450}, {std::nan(""), 175}};
  for (const auto& C : Cases) EXPECT_EQ(OfflineVoiceRate(C.Speed), C.Rate) << C.Speed;
}

TEST(OfflineVoice, MoodsSoundDifferent) {
  const auto Neutral = Speak(Params(Phrase, 1, QStringLiteral("neutral")));
  EXPECT_NE(Neutral, Speak(Params(Phrase, 1, QStringLiteral("good"))));
  EXPECT_NE(Neutral, Speak(Params(Phrase, 1, QStringLiteral("evil"))));
}

// The voice carries state from one synthesis to the next within a process (the phase of its
// pitch), but a fresh process speaks the same input into the same bytes: what makes the shipped
// samples the same every build. Each file is written by this program run again as its child.
const QString SpeechChildArg = QStringLiteral("--tm-offline-voice-child=");

TEST(OfflineVoice, SameInputGivesTheSameBytesInAFreshProcess) {
  const QString Dir = MakeTestDir(QStringLiteral("offline_voice_same"));
  QByteArray First;
  for (const char* Name : {"a.mp3", "b.mp3"}) {
    const QString File = QDir(Dir).filePath(QLatin1String(Name));
    const TProgramRun Child = RunProgram(QCoreApplication::applicationFilePath(),
                                         {QStringLiteral("--gtest_filter=OfflineVoice.ChildSpeaksIntoAFile"),
                                          SpeechChildArg + File});
    ASSERT_TRUE(Child.Started);
    ASSERT_EQ(Child.ExitCode, 0) << Child.Output.toStdString();
    ASSERT_TRUE(Child.Output.contains("[       OK ] OfflineVoice.ChildSpeaksIntoAFile")) << Child.Output.toStdString();
    const QByteArray Bytes = ReadTestFile(File);
    ASSERT_FALSE(Bytes.isEmpty());
    if (First.isEmpty())
      First = Bytes;
    else
      EXPECT_EQ(Bytes, First);
  }
}

TEST(OfflineVoice, ChildSpeaksIntoAFile) {
  const QString File = ChildArgument(SpeechChildArg);
  if (File.isEmpty()) GTEST_SKIP() << "run by SameInputGivesTheSameBytesInAFreshProcess as its child";
  QString Error;
  ASSERT_TRUE(OfflineVoiceToMp3(Params(Phrase, 3, QStringLiteral("good"), 1.5), File, Error)) << Error.toStdString();
}

// Markup is text: "<speak>" is read out, not taken as a tag, so it lengthens the speech.
TEST(OfflineVoice, MarkupIsSpokenAsText) {
  const size_t Plain = Speak(Params(QStringLiteral("да"))).size();
  const size_t Tagged = Speak(Params(QStringLiteral("<speak>да</speak>"))).size();
  EXPECT_GT(Tagged, Plain * 2);
}

// Long and odd texts end: 5,000 characters of words, one 5,000-letter word, control characters
// and emoji are spoken or refused, never hang.
TEST(OfflineVoice, LongAndOddTextsEnd) {
  QString Words;
  while (Words.size() < 5000) Words += QStringLiteral("Съешь же ещё этих мягких французских булок. ");
  Words.truncate(5000);
  const QString Odd = QStringLiteral("Привет \x01\x02\t\x1b 😀🎬 конец");
  for (const QString& Text : {Words, QString(5000, QChar(u'а')), Odd}) {
    std::vector<int16_t> Samples;
    int32_t Rate = 0;
    QString Error;
    if (OfflineVoiceSamples(Params(Text), Samples, Rate, Error))
      EXPECT_FALSE(Samples.empty());
    else
      EXPECT_FALSE(Error.isEmpty());
  }
  int32_t Rate = 0;
  const auto Long = Speak(Params(Words), &Rate);
  ASSERT_GT(Rate, 0);
  EXPECT_GT(Long.size() / size_t(Rate), 60u);  // minutes of speech, not a cut-off
}

TEST(OfflineVoice, BlankTextAndStopFail) {
  std::vector<int16_t> Samples;
  int32_t Rate = 0;
  QString Error;
  EXPECT_FALSE(OfflineVoiceSamples(Params(QStringLiteral(" \r\n ")), Samples, Rate, Error));
  EXPECT_FALSE(Error.isEmpty());
  const std::atomic<bool> Stop{true};
  Error.clear();
  EXPECT_FALSE(OfflineVoiceSamples(Params(Phrase), Samples, Rate, Error, &Stop));
  EXPECT_TRUE(Samples.empty());
  EXPECT_FALSE(Error.isEmpty());
  const QString File = QDir(MakeTestDir(QStringLiteral("offline_voice_stop"))).filePath(QStringLiteral("s.mp3"));
  EXPECT_FALSE(EncodeSpeechMp3(std::vector<int16_t>(22050, 100), 22050, File, Error, &Stop));
  EXPECT_FALSE(QFile::exists(File));
}
