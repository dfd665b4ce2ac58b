// The facts of an input file: estimated video bit rates, audio stream names and choice, copies.
#include <gtest/gtest.h>

#include "engine/export/ExportPresets.h"
#include "engine/media/DVDPlugIn.h"
#include "platform/media/FFDecoder.h"
#include "support/MediaFixtures.h"

// Files made here: a video stream the container gives no bit rate for (Matroska) beside audio of a
// known rate, and a video of two audio streams.
TEST(InputInfo, VideoWithoutBitRateGetsWhatTheFileLeavesOverItsAudio) {
  const QString File = MakeMediaFile(
      QStringLiteral("ii-estimate.mkv"),
      {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2",
       "-c:v", "mpeg4", "-b:v", "400k", "-c:a", "pcm_s16le", "-ac", "2", "-shortest"});
  TFFDecoder D;
  ASSERT_TRUE(D.LoadFile(File));
  TInputInfo Info;
  Info.ReadFromDecoder(D);
  ASSERT_EQ(Info.VideoStreams.size(), 1u);
  ASSERT_EQ(Info.AudioStreams.size(), 1u);
  const int64_t Audio = Info.AudioStreams[0].BitRate;
  ASSERT_GT(Audio, 0);
  ASSERT_GT(Info.FileStreamInfo.BitRate, Audio);
  // The container's total less the sound: the only stream without a rate takes the rest.
  EXPECT_EQ(Info.VideoStreams[0].BitRate, Info.FileStreamInfo.BitRate - Audio);
}

TEST(InputInfo, TwoAudioStreamsAreNamedChosenAndCopied) {
  const QString File = MakeMediaFile(
      QStringLiteral("ii-two-audio.mkv"),
      {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=1", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1",
       "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=1", "-map", "0", "-map", "1", "-map", "2",
       "-c:v", "mpeg4", "-c:a:0", "pcm_s16le", "-ac:a:0", "2", "-c:a:1", "pcm_s16le", "-ac:a:1", "1",
       "-metadata:s:a:1", "language=rus", "-shortest"});
  TFFDecoder D;
  ASSERT_TRUE(D.LoadFile(File));
  TInputInfo Info;
  Info.ReadFromDecoder(D);
  ASSERT_EQ(Info.AudioStreams.size(), 2u);
  const QStringList Names = Info.GetAudioStreamsNames();
  ASSERT_EQ(Names.size(), 2);
  EXPECT_TRUE(Names[0].endsWith(QStringLiteral(" Stereo"))) << Names[0].toStdString();
  EXPECT_TRUE(Names[1].endsWith(QStringLiteral(" Mono (rus)"))) << Names[1].toStdString();

  const int32_t First = Info.AudioParams.FirstAudioStream;
  ASSERT_GE(First, 0);
  Info.AudioParams.RemoveAudio = true;
  Info.AudioParams.ReplaceAudio = true;
  Info.SetActiveAudioStream(-1);
  EXPECT_EQ(Info.AudioParams.ActiveAudioStream, First);
  EXPECT_TRUE(Info.AudioParams.RemoveAudio);
  Info.SetActiveAudioStream(1);
  EXPECT_EQ(Info.AudioParams.ActiveAudioStream, First + 1);
  EXPECT_FALSE(Info.AudioParams.RemoveAudio);
  EXPECT_FALSE(Info.AudioParams.ReplaceAudio);

  TInputInfo Copy;
  Copy.Interlaced = true;
  Copy.CopyFrom(Info);
  EXPECT_EQ(Copy.IO.FileName, File);
  EXPECT_EQ(Copy.AudioParams.ActiveAudioStream, First + 1);
  EXPECT_EQ(Copy.GetAudioStreamsNames(), Names);
  EXPECT_EQ(Copy.VideoStreams.size(), 1u);
  // Not copied: the subtitles' choice and the interlacing.
  EXPECT_TRUE(Copy.Interlaced);
}

// The default sound is the stream FFmpeg finds best: here the second one, the first being marked for
// the hearing impaired; the first stays the base of the choice by position.
TEST(InputInfo, TheDefaultAudioStreamIsTheBestOne) {
  const QString File = MakeMediaFile(
      QStringLiteral("ii-best-audio.mkv"),
      {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=1", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1",
       "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=1", "-map", "0", "-map", "1", "-map", "2",
       "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-disposition:a:0", "hearing_impaired", "-shortest"});
  TFFDecoder D;
  ASSERT_TRUE(D.LoadFile(File));
  TInputInfo Info;
  Info.ReadFromDecoder(D);
  ASSERT_EQ(Info.AudioStreams.size(), 2u);
  const int32_t First = D.FirstAudioStreamIndex();
  EXPECT_EQ(Info.AudioParams.FirstAudioStream, First);
  EXPECT_EQ(Info.AudioParams.DefaultAudioStream, First + 1);
  EXPECT_EQ(Info.AudioParams.ActiveAudioStream, First + 1);
  Info.SetActiveAudioStream(0);
  EXPECT_EQ(Info.AudioParams.ActiveAudioStream, First);
  EXPECT_EQ(Info.AudioParams.DefaultAudioStream, First + 1);
}

// Names of audio streams by codec text and channels, without a file.
TEST(InputInfo, AudioNamesFollowCodecChannelsAndLanguage) {
  struct TCase {
    const char* Codec;
    int32_t Channels;
    const char* Language;
    const char* Name;
  };
  const TCase Cases[] = {{"aac (LC)", 2, "", "AAC Stereo"},      {"libfaad (x)", 6, " en ", "AAC 5.1 (en)"},
                         {"mp3", 2, "", " Stereo"},               {"ac3 (x)", 4, "", "AC3 4Ch"},
                         {"opus (y) (z)", 1, "deu", "OPUS Mono (deu)"}};
  TInputInfo Info;
  for (const TCase& C : Cases) {
    TAudioStreamInfo A;
    A.CodecName = QString::fromLatin1(C.Codec);
    A.Channels = C.Channels;
    A.Language = QString::fromLatin1(C.Language);
    Info.AudioStreams.push_back(A);
  }
  const QStringList Names = Info.GetAudioStreamsNames();
  ASSERT_EQ(Names.size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Names[i], QString::fromLatin1(Cases[i].Name)) << i;
}

// A DVD title's facts: its item's sound entries named and chosen by their index, the choice
// written into the name, the item copied along.
TEST(InputInfo, ADVDTitlesSoundIsNamedAndChosenAmongItsEntries) {
  LoadDVDPlugIn(QString());
  TDVDRipper Ripper;
  const QString Folder = DVDFixture(QStringLiteral("pal"));
  ASSERT_EQ(Ripper.OpenDVDFolder(Folder), QString());
  const TDVDItem& Item = Ripper.DVDItems()[0];
  const QString Name = Ripper.GetDVDParams(0, -1);
  TFFDecoder D;
  ASSERT_TRUE(D.LoadFile(Name));
  TInputInfo I;
  I.ReadFromDecoder(D, &Item);
  EXPECT_EQ(I.AudioParams.FirstAudioStream, 0);
  EXPECT_EQ(I.AudioParams.ActiveAudioStream, 0);
  EXPECT_EQ(I.GetAudioStreamsNames(), (QStringList{QStringLiteral("AC3 Stereo (en)"), QStringLiteral("MPA Stereo (ru)")}));
  I.SetActiveAudioStream(1);
  EXPECT_EQ(I.AudioParams.ActiveAudioStream, 1);
  EXPECT_EQ(I.IO.FileName, SetDVDAudioID(Name, Item, 1));
  EXPECT_TRUE(I.IO.FileName.contains(QStringLiteral(",AudioID=192,")));
  TInputInfo Copy;
  Copy.CopyFrom(I);
  EXPECT_EQ(Copy.DVDItem.Title.AudioCount, 2);
  EXPECT_EQ(Copy.GetAudioStreamsNames().size(), 2);
  // A title the name's sound ID does not belong to: the ID is kept as the choice.
  TDVDItem Other = Item;
  Other.Title.AudioCount = 0;
  TInputInfo Unmatched;
  Unmatched.ReadFromDecoder(D, &Other);
  EXPECT_EQ(Unmatched.AudioParams.ActiveAudioStream, 128);
  EXPECT_TRUE(Unmatched.GetAudioStreamsNames().isEmpty());
}

// Through the old back-end's decoder a DVD title's sub-pictures come from its item.
TEST(InputInfo, ADVDTitlesSubPicturesComeFromItsItem) {
  LoadDVDPlugIn(QString());
  TDVDRipper Ripper;
  ASSERT_EQ(Ripper.OpenDVDFolder(DVDFixture(QStringLiteral("pal"))), QString());
  TDVDItem Item = Ripper.DVDItems()[0];
  Item.Title.SubtitleCount = 2;
  Item.Title.Subtitles[0] = TDVDSubtitle{dfSUB, 0x20, {}, "en"};
  Item.Title.Subtitles[1] = TDVDSubtitle{dfSUB, 0x21, {}, "ru"};
  TDecoderOld D;
  ASSERT_TRUE(D.LoadFile(Ripper.GetDVDParams(0, -1)));
  TInputInfo I;
  I.ReadFromDecoder(D, &Item);
  ASSERT_EQ(I.SubtitleStreams.size(), 2u);
  EXPECT_EQ(I.SubtitleStreams[1].Language, QStringLiteral("ru"));
  EXPECT_EQ(I.SubtitleStreams[0].CodecName, QStringLiteral("dtSUB"));
  EXPECT_EQ(I.FirstSubtitleStream(), 1);
  EXPECT_EQ(I.GetAudioStreamsNames().size(), 2);
  EXPECT_EQ(I.VideoStreams.size(), 1u);
  EXPECT_GT(I.VideoStreams[0].BitRate, 0);
}
