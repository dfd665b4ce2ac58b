// The sound of the tools' renders: the postcard wizard's and the chroma-key tool's music cut and
// preparation, the source-by-source render, the replace-audio render and the joins, driven through
// the render form and checked in the track the video stage is given.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <soundtouch/SoundTouch.h>

#include "RenderToolAudioSupport.h"
#include "engine/media/OldBackend.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// A frame of the joined track's encoder: the track's length is checked to within it.
constexpr double kFrame = 0.05;

QString Clip5To500() { return ToolAudioClip(QStringLiteral("tool-clip-300-500.mov"), ToolTones(300, 1, 500), 6); }

}  // namespace

// ---- The postcard wizard's job ----

TEST(ToolAudio, PostcardMusicIsCutPreparedAndJoined) {
  TWatchdog Watchdog(600);
  // The clip sounds 300 Hz for its first second, 500 Hz after; its piece is 1 s .. 4 s of its 6 s.
  const QString Clip = Clip5To500();
  // The music: 44.1 kHz mono, so that its cut and the 48 kHz stereo silence meet in one task.
  const QString M1 = RenderToneFile(QStringLiteral("tool-m1000.wav"), 1000, 6, 44100, 1);
  const QString M2 = RenderToneFile(QStringLiteral("tool-m2000.wav"), 2000, 6, 44100, 1);
  const QString LongName = QString(116, QLatin1Char('n')) + QStringLiteral(".mp3");
  const QString M3 = RenderToneFile(LongName, 1000, 6);
  struct TRow {
    const char* Name;
    bool Music = true, Mix = false;
    int32_t Volume = 128;
    bool Two = false;
    int32_t Channels = 2;
    QString File;
    double Own = 0, Music1 = 0.5;  // the levels in the track of the clip's 500 Hz and the music
  };
  const TRow Rows[] = {
      {"music, mixing off", true, false, 128, false, 2, M1, 0, 0.5},
      {"mixing on at 64", true, true, 64, false, 2, M1, 0.25, 0.375},
      {"mixing on at 128", true, true, 128, false, 2, M1, 0, 0.5},
      {"no music: the sources' own sound", false, false, 128, false, 2, QString(), 0.5, 0},
      {"two pieces", true, false, 128, true, 2, M1, 0, 0.5},
      {"6 channels", true, false, 128, false, 6, M1, 0, 0.5},
      {"a name of 120 characters", true, false, 128, false, 2, M3, 0, 0.5},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    TRecordingRenderDialog D;
    TToolAudioForm F;
    F.Dialog = &D;
    F.Channels = R.Channels;
    ASSERT_TRUE(BeginToolJob(F, TRenderMode::rmWizard, R.Mix, R.Volume));
    ToolAudioOptions(F, R.Channels);
    // The tool's own choice: with music and mixing off the clip's sound is replaced.
    TVideo& V = AddToolSource(F, Clip, 1000000, 3000000,
                              R.Music && !R.Mix ? TRenderAudioMode::tmReplace : TRenderAudioMode::tmMixing);
    if (R.Music) AddToolMusic(V, R.File, 0, R.Two ? 1000000 : 2000000);
    if (R.Two) AddToolMusic(V, M2, 0, 1500000);
    F.CreateAudioVC();
    ASSERT_TRUE(WaitForToolSound(F)) << F.MSG_Convert_Exception.toStdString();
    ASSERT_TRUE(F.Stages.contains(QStringLiteral("video"))) << F.MSG_Convert_Exception.toStdString();
    EXPECT_EQ(F.Stages.contains(QStringLiteral("StartAudioCreate")), !R.Music);
    EXPECT_EQ(F.Stages.contains(QStringLiteral("StartAudioVCCreate")), R.Music);
    const QString Ext = R.Channels > 2 ? QStringLiteral(".ac3") : QStringLiteral(".mp3");
    EXPECT_EQ(F.Sound, F.EditPath + QStringLiteral("Out") + Ext);
    EXPECT_TRUE(V.Audio.EndFile.endsWith(Ext)) << V.Audio.EndFile.toStdString();
    EXPECT_NEAR(F.Seconds(), F.FFadeCount / 1e6, kFrame);
    EXPECT_EQ(F.FFadeCount, 3000000 - 10000);
    if (R.Music) {
      EXPECT_TRUE(V.Audio.AudioFiles[0].EndFile.startsWith(F.EditPath + QStringLiteral("0_0_")));
      if (R.File == M3) {
        EXPECT_EQ(V.Audio.AudioFiles[0].EndFile,
                  F.EditPath + QStringLiteral("0_0_") + QString(99, QLatin1Char('n')) + QStringLiteral("~.mp3.flac"));
      }
      // The pieces at their times, silence after them.
      const double End = R.Two ? 2.5 : 2.0;
      EXPECT_NEAR(F.Level(0.5, 1000), R.Music1, 0.05);
      if (R.Two) {
        EXPECT_NEAR(F.Level(1.5, 2000), 0.5, 0.05);
        EXPECT_LT(F.Level(0.5, 2000), 0.02);
        EXPECT_LT(F.Level(1.5, 1000), 0.02);
      }
      EXPECT_LT(F.Level(End + 0.2, 1000), 0.02);
      EXPECT_LT(F.Level(End + 0.2, 2000), 0.02);
    }
    // The clip's own sound from its piece's start (500 Hz, never the 300 Hz before it).
    EXPECT_NEAR(F.Level(0.5, 500), R.Own, 0.04);
    EXPECT_LT(F.Level(0.5, 300), 0.02);
    if (R.Channels > 2) {
      EXPECT_NEAR(F.Level(0.5, 1000, 1), R.Music1, 0.05);
    }
    ASSERT_TRUE(WaitForRenderEnd(F));
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess) << F.MSG_Convert_Exception.toStdString();
    EXPECT_FALSE(QFileInfo::exists(F.EditPath));
  }
}

// ---- The chroma-key tool's job ----

TEST(ToolAudio, ChromakeySoundRunsFromTheClipsStartTwoSecondsPastItsCut) {
  TWatchdog Watchdog(600);
  // The clip sounds 300 Hz up to 10 s, 500 Hz after; its cut is 10 s .. 20 s.
  const QString Clip = ToolAudioClip(QStringLiteral("tool-chroma.mov"), ToolTones(300, 10, 500), 22);
  const QString Music = RenderToneFile(QStringLiteral("tool-chroma-m.wav"), 1000, 12);
  for (const bool Mix : {false, true}) {
    SCOPED_TRACE(Mix);
    TRecordingRenderDialog D;
    TToolAudioForm F;
    F.Dialog = &D;
    ASSERT_TRUE(BeginToolJob(F, TRenderMode::rmChromakey, Mix, 64));
    ToolAudioOptions(F);
    TVideo& V = AddToolSource(F, Clip, 10000000, 10000000, Mix ? TRenderAudioMode::tmMixing : TRenderAudioMode::tmReplace);
    AddToolMusic(V, Music, 0, 10000000);
    F.StartChromakey();
    ASSERT_TRUE(WaitForToolSound(F));
    ASSERT_TRUE(F.Stages.contains(QStringLiteral("video"))) << F.MSG_Convert_Exception.toStdString();
    EXPECT_EQ(V.TimeLength, 22000000);
    EXPECT_EQ(V.TimeStart, 10000000);
    // The prepared sound has no start: the music from 0 s, silence to 22 s.
    ASSERT_EQ(F.Prepared.size(), 1u);
    EXPECT_NEAR(double(F.Prepared[0].size()) / 2 / 48000, 22, kFrame);
    EXPECT_NEAR(F.Seconds(), 22 - 0.01, kFrame);
    EXPECT_NEAR(F.Level(5, 1000), Mix ? 0.375 : 0.5, 0.05);
    EXPECT_LT(F.Level(11, 1000), 0.02);
    // The clip's own sound from its cut on (500 Hz), under the music, at the tool's volume.
    EXPECT_NEAR(F.Level(5, 500), Mix ? 0.25 : 0, 0.04);
    EXPECT_LT(F.Level(5, 300), 0.02);
    ASSERT_TRUE(WaitForRenderEnd(F));
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess);
  }
}

// ---- Source by source ----

TEST(ToolAudio, SourceBySourceRender) {
  TWatchdog Watchdog(600);
  const QString A = ToolAudioClip(QStringLiteral("tool-src-440.mov"), ToolTone(440), 10);
  const QString B = ToolAudioClip(QStringLiteral("tool-src-1000.mov"), ToolTone(1000), 4);
  const QString Mute = ToolAudioClip(QStringLiteral("tool-src-mute.mov"), QString(), 2);
  const QString List = RenderToneFile(QStringLiteral("tool-src-list.wav"), 2000, 6);
  enum TCase { cTransition, cSilentVideo, cSixChannels, cProjectList };
  for (const TCase C : {cTransition, cSilentVideo, cSixChannels, cProjectList}) {
    SCOPED_TRACE(int(C));
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    if (C == cProjectList) P.AudioList->AudioFiles.push_back(TAudioFile{List, List, 0, 6000, QString()});
    TRecordingRenderDialog D;
    TToolAudioForm F(&P);
    F.Dialog = &D;
    F.Channels = C == cSixChannels ? 6 : 2;
    ASSERT_TRUE(F.BeginJob());
    ToolAudioOptions(F, F.Channels);
    if (C == cSilentVideo) {
      AddToolSource(F, Mute, 0, 2000000);
    } else {
      AddToolSource(F, A, 0, 10000000).Transition.Duration = 3000000;
      AddToolSource(F, B, 0, 4000000);
    }
    F.StartAudioCreate();
    ASSERT_TRUE(WaitForToolSound(F));
    ASSERT_TRUE(F.Stages.contains(QStringLiteral("video"))) << F.MSG_Convert_Exception.toStdString();
    switch (C) {
      case cTransition:
      case cSixChannels:
        // The transition is cut to half of the shorter source: 8 s .. 10 s.
        EXPECT_EQ(F.VideoList[0]->Transition.Duration, 2000000);
        ASSERT_GE(F.FFadePositions.size(), 1u);
        EXPECT_EQ(F.FFadePositions[0].StartTime, 8000000);
        EXPECT_EQ(F.FFadePositions[0].EndTime, 10000000);
        EXPECT_EQ(F.Stages, (QStringList{QStringLiteral("StartAudioCreate"), QStringLiteral("JoinAudioFile"),
                             QStringLiteral("video")}));
        EXPECT_NEAR(F.Seconds(), 11.98, kFrame);
        EXPECT_NEAR(F.Level(5, 440), 0.5, 0.05);
        EXPECT_NEAR(F.Level(9, 440, 0, 0.02), 0.25, 0.06);
        EXPECT_NEAR(F.Level(9, 1000, 0, 0.02), 0.25, 0.06);
        EXPECT_NEAR(F.Level(11, 1000), 0.5, 0.05);
        EXPECT_LT(F.Level(11, 440), 0.02);
        if (C == cSixChannels) {
          EXPECT_TRUE(F.VideoList[0]->Audio.EndFile.endsWith(QStringLiteral(".ac3")));
          EXPECT_EQ(F.Sound, F.EditPath + QStringLiteral("Out.ac3"));
        } else {
          EXPECT_TRUE(F.VideoList[0]->Audio.EndFile.endsWith(QStringLiteral(".mp3")));
          EXPECT_EQ(F.Sound, F.EditPath + QStringLiteral("Out.mp3"));
        }
        break;
      case cSilentVideo:
        // Silence covering the source and 2 s.
        EXPECT_EQ(F.VideoList[0]->Audio.Mode, TRenderAudioMode::tmReplace);
        ASSERT_EQ(F.Prepared.size(), 1u);
        EXPECT_NEAR(double(F.Prepared[0].size()) / 2 / 48000, 4, kFrame);
        EXPECT_NEAR(F.Seconds(), 1.99, kFrame);
        EXPECT_TRUE(std::all_of(F.Samples.begin(), F.Samples.end(), [](int16_t s) { return s == 0; }));
        break;
      case cProjectList:
        // Only the project's list is joined into the track; the sources' tasks are not started.
        EXPECT_FALSE(F.Stages.contains(QStringLiteral("JoinAudioFile")));
        EXPECT_EQ(F.FConverter->TasksCount(), 2);
        EXPECT_FALSE(F.FConverter->Working());
        EXPECT_EQ(F.Sound, F.EditPath + QStringLiteral("Out.mp3"));
        EXPECT_NEAR(F.Level(3, 2000), 0.5, 0.05);
        EXPECT_LT(F.Level(3, 440), 0.02);
        break;
    }
    ASSERT_TRUE(WaitForRenderEnd(F));
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess);
  }
}

// ---- The replace-audio render ----

namespace {

// The old back-end's decoder for one test: a decoder of our own over plain files.
struct TStandInOldDecoder {
  TStandInOldDecoder() {
    RegisterOldDecoderFactory([] { return std::unique_ptr<TDecoderCustom>(std::make_unique<TDecoderNew>()); });
  }
  ~TStandInOldDecoder() { RegisterOldDecoderFactory(nullptr); }
};

}  // namespace

TEST(ToolAudio, OriginalAudioRender) {
  TWatchdog Watchdog(600);
  const TStandInOldDecoder OldDecoder;
  const QString A = ToolAudioClip(QStringLiteral("tool-orig-440.mov"), ToolTone(440), 14);
  const QString B = ToolAudioClip(QStringLiteral("tool-orig-1000.mov"), ToolTone(1000), 4);
  const QString Mute = ToolAudioClip(QStringLiteral("tool-orig-mute.mov"), QString(), 3);
  // Picture, then two sound streams: 440 Hz (stream 1, the default) and 1000 Hz (stream 2).
  const QString TwoStreams = MakeMediaFile(
      QStringLiteral("tool-orig-streams.mov"),
      {"-f", "lavfi", "-i", "color=c=black:s=32x24:r=5:d=4", "-f", "lavfi", "-i",
       "aevalsrc='0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t)':s=48000:d=4", "-f", "lavfi", "-i",
       "aevalsrc='0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t)':s=48000:d=4", "-map", "0", "-map", "1", "-map", "2",
       "-c:v", "mpeg4", "-c:a", "pcm_s16le"});
  const QString Music = RenderToneFile(QStringLiteral("tool-orig-list.wav"), 2000, 6);
  enum TCase { cSpeed, cNoSound, cDvdAndFile, cStream, cStreamDvd, cProjectMix };
  for (const TCase C : {cSpeed, cNoSound, cDvdAndFile, cStream, cStreamDvd, cProjectMix}) {
    SCOPED_TRACE(int(C));
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    // A project list makes the replace-audio preparation cut and join; mixed in only in cProjectMix.
    P.AudioList->AudioFiles.push_back(TAudioFile{Music, QString(), 0, 3000, QString()});
    P.SetMixMusic(C == cProjectMix);
    TRecordingRenderDialog D;
    TToolAudioForm F(&P);
    F.Dialog = &D;
    ASSERT_TRUE(F.BeginJob());
    ToolAudioOptions(F);
    bool BothEnded = false;
    F.OnJoin = [&] { BothEnded = !F.FConverter->Working() && !F.FConverterOld->Working(); };
    switch (C) {
      case cSpeed:
        AddToolSource(F, A, 0, 10000000).FSpeedVideo = 2;
        break;
      case cNoSound:
        AddToolSource(F, Mute, 0, 2000000);
        break;
      case cDvdAndFile:
        AddToolSource(F, A, 0, 3000000).isDVD = true;
        AddToolSource(F, B, 0, 3000000);
        break;
      case cStream:
      case cStreamDvd: {
        TVideo& V = AddToolSource(F, TwoStreams, 0, 3000000);
        V.ActiveAudioStreamIndex = 2;
        V.DefaultAudioStreamIndex = 1;
        V.isDVD = C == cStreamDvd;
        break;
      }
      case cProjectMix:
        AddToolSource(F, A, 0, 3000000);
        break;
    }
    F.StartReplaceAudioCreate();
    ASSERT_TRUE(WaitForToolSound(F));
    ASSERT_TRUE(F.Stages.contains(QStringLiteral("video"))) << F.MSG_Convert_Exception.toStdString();
    EXPECT_TRUE(F.Stages.contains(QStringLiteral("StartAudioCreateOriginal")));
    EXPECT_TRUE(BothEnded);
    // The project list's entry was cut (its times in ms made µs) for the join that may mix it in.
    ASSERT_EQ(F.Job().AudioFiles.size(), 1u);
    EXPECT_EQ(F.Job().AudioFiles[0].EndFile,
              F.EditPath + QStringLiteral("0_%1_tool-orig-list.wav.flac").arg(F.VideoList.size()));
    switch (C) {
      case cSpeed:
        // 10 s at speed 2: 5 s on the time line, 12 s of the source prepared.
        EXPECT_EQ(F.VideoList[0]->TimeLength, 5000000);
        EXPECT_NEAR(double(F.Prepared[0].size()) / 2 / 48000, 12, kFrame);
        EXPECT_NEAR(F.Seconds(), 4.99, kFrame);
        EXPECT_NEAR(F.Level(2.5, 440), 0.5, 0.08);
        break;
      case cNoSound:
        EXPECT_EQ(F.VideoList[0]->Audio.Mode, TRenderAudioMode::tmReplace);
        EXPECT_NEAR(F.Seconds(), 1.99, kFrame);
        EXPECT_TRUE(std::all_of(F.Samples.begin(), F.Samples.end(), [](int16_t s) { return s == 0; }));
        break;
      case cDvdAndFile:
        // The title's file is named by a GUID and written by the older back-end.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("/0[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.flac$"))
                        .match(F.VideoList[0]->Audio.EndFile)
                        .hasMatch())
            << F.VideoList[0]->Audio.EndFile.toStdString();
        EXPECT_EQ(F.FConverterOld->TasksCount(), 1);
        EXPECT_NEAR(F.Seconds(), 5.98, kFrame);
        EXPECT_NEAR(F.Level(1.5, 440), 0.5, 0.05);
        EXPECT_NEAR(F.Level(4.5, 1000), 0.5, 0.05);
        EXPECT_LT(F.Level(4.5, 440), 0.02);
        break;
      case cStream:
      case cStreamDvd:
        EXPECT_NEAR(F.Level(1.5, 1000), 0.5, 0.05);
        EXPECT_LT(F.Level(1.5, 440), 0.02);
        break;
      case cProjectMix:
        // The sources' track "Out_O", the list's "Out_A", then the main mix of both.
        EXPECT_EQ(F.Stages, (QStringList{QStringLiteral("StartAudioCreateOriginal"), QStringLiteral("JoinAudioFile"),
                                         QStringLiteral("StartAddPrjAudioCreate"), QStringLiteral("StartMainMixAudio"),
                                         QStringLiteral("video")}));
        EXPECT_EQ(F.FOutOFile, F.EditPath + QStringLiteral("Out_O.mp3"));
        EXPECT_EQ(F.FOutAFile, F.EditPath + QStringLiteral("Out_A.mp3"));
        EXPECT_EQ(F.Sound, F.EditPath + QStringLiteral("Out.flac"));
        EXPECT_NEAR(F.Level(1.5, 2000), 0.5, 0.05);
        break;
    }
    ASSERT_TRUE(WaitForRenderEnd(F));
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess);
  }
}

TEST(ToolAudio, CutPiecesOfOneMusicFileNeverShareAName) {
  TWatchdog Watchdog(600);
  // Entry 11 of source 1 and entry 1 of source 11 cut two pieces of one file: 440 Hz, then 1000 Hz.
  const QString Tones = MakeMediaFile(QStringLiteral("tool-pair-tones.wav"),
                                      {"-f", "lavfi", "-i",
                                       "aevalsrc='0.5*sin(2*PI*if(lt(t,1),440,1000)*t)|0.5*sin(2*PI*if(lt(t,1),440,1000)*t)':s=48000:d=2"});
  ASSERT_FALSE(Tones.isEmpty());
  const QString Mute = ToolAudioClip(QStringLiteral("tool-pair-mute.mov"), QString(), 2);
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  TRecordingRenderDialog D;
  TToolAudioForm F(&P);
  F.Dialog = &D;
  ASSERT_TRUE(F.BeginJob());
  ToolAudioOptions(F);
  for (int i = 0; i < 12; ++i) {
    TVideo& V = AddToolSource(F, Mute, 0, 1000000, TRenderAudioMode::tmReplace);
    const int Entries = i == 1 ? 12 : (i == 11 ? 2 : 0);
    // Pieces without length stand in for the entries before: they cut nothing.
    for (int j = 0; j < Entries; ++j) AddToolMusic(V, Tones, 0, 0);
    if (i == 1) V.Audio.AudioFiles[11].TimeLength = 500000;
    if (i == 11) {
      V.Audio.AudioFiles[1].TimeStart = 1000000;
      V.Audio.AudioFiles[1].TimeLength = 500000;
    }
  }
  F.StartReplaceAudioCreate();
  ASSERT_TRUE(WaitForToolSound(F));
  ASSERT_TRUE(F.Stages.contains(QStringLiteral("video"))) << F.MSG_Convert_Exception.toStdString();
  EXPECT_NE(F.VideoList[1]->Audio.AudioFiles[11].EndFile, F.VideoList[11]->Audio.AudioFiles[1].EndFile);
  // Each source lasts 0.99 s in the track: source 1's piece at 0.99 s, source 11's at 10.89 s.
  EXPECT_NEAR(F.Level(1.2, 440), 0.5, 0.05);
  EXPECT_LT(F.Level(1.2, 1000), 0.02);
  EXPECT_NEAR(F.Level(11.1, 1000), 0.5, 0.05);
  EXPECT_LT(F.Level(11.1, 440), 0.02);
  EXPECT_LT(F.Level(5, 440), 0.02);
  ASSERT_TRUE(WaitForRenderEnd(F));
}

// ---- The join ----

TEST(ToolAudio, JoinOfTwoPreparedFiles) {
  TWatchdog Watchdog(300);
  const QString A = RenderToneFile(QStringLiteral("tool-join-a.flac"), 440, 7);
  const QString B = RenderToneFile(QStringLiteral("tool-join-b.flac"), 1000, 6);
  for (const int32_t Channels : {2, 6}) {
    SCOPED_TRACE(Channels);
    TRecordingRenderDialog D;
    TToolAudioForm F;
    F.Dialog = &D;
    F.Channels = Channels;
    ASSERT_TRUE(F.BeginJob());
    ToolAudioOptions(F, Channels);
    AddToolSource(F, A, 0, 5000000).Transition.Duration = 1000000;
    AddToolSource(F, B, 0, 4000000);
    F.VideoList[0]->Audio.EndFile = A;
    F.VideoList[1]->Audio.EndFile = B;
    F.FFadePositions = {{4000000, 5000000}};
    F.FReadSizeDecoder = {5000000, 4000000};
    F.JoinAudioFile();
    EXPECT_EQ(F.FFadeCount, 7980000);
    EXPECT_EQ(F.ProgressBarAudio.Max, 798);
    ASSERT_TRUE(WaitForToolSound(F));
    ASSERT_TRUE(F.Stages.contains(QStringLiteral("video"))) << F.MSG_Convert_Exception.toStdString();
    EXPECT_EQ(F.Sound, F.EditPath + (Channels > 2 ? QStringLiteral("Out.ac3") : QStringLiteral("Out.mp3")));
    EXPECT_NEAR(F.Seconds(), 7.98, kFrame);
    // The cross-fade: 440 Hz from 128 down to 0, 1000 Hz up, over 4 s .. 5 s.
    const struct {
      double At, L440, L1000;
    } Table[] = {{2, 0.5, 0}, {4.25, 0.375, 0.125}, {4.5, 0.25, 0.25}, {4.75, 0.125, 0.375}, {6, 0, 0.5}};
    for (const auto& T : Table) {
      EXPECT_NEAR(F.Level(T.At, 440, 0, 0.02), T.L440, 0.06) << T.At;
      EXPECT_NEAR(F.Level(T.At, 1000, 0, 0.02), T.L1000, 0.06) << T.At;
    }
    ASSERT_TRUE(WaitForRenderEnd(F));
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvSuccess);
  }
}

TEST(ToolAudio, AnAbortBeforeTheJoinStartsNothing) {
  TToolAudioForm F;
  ASSERT_TRUE(F.BeginJob());
  ToolAudioOptions(F);
  AddToolSource(F, QStringLiteral("none.flac"), 0, 5000000).Transition.Duration = 1000000;
  AddToolSource(F, QStringLiteral("none.flac"), 0, 4000000);
  F.StopConvert = true;
  F.JoinAudioFile();
  EXPECT_EQ(F.FFadeCount, 7980000);
  EXPECT_EQ(F.ProgressBarAudio.Max, 798);
  EXPECT_EQ(F.FFEncoder->TasksCount(), 0);
  EXPECT_FALSE(F.FFEncoder->Working());
  EXPECT_TRUE(F.FOutFile.isEmpty());
}

TEST(ToolAudio, DecoderListsTempoAndTheClipsOwnSoundPositioned) {
  TWatchdog Watchdog(120);
  const QString Tones = ToolAudioClip(QStringLiteral("tool-list-tones.mov"), ToolTones(300, 5, 500), 8);
  // Sound that starts 3 s into its file.
  const QString Late = MakeMediaFile(QStringLiteral("tool-list-late.mkv"),
                                     {"-f", "lavfi", "-i", "color=c=black:s=32x24:r=5:d=6", "-itsoffset", "3", "-f",
                                      "lavfi", "-i", "aevalsrc='0.5*sin(2*PI*700*t)|0.5*sin(2*PI*700*t)':s=48000:d=3",
                                      "-c:v", "mpeg4", "-c:a", "flac"});
  ASSERT_FALSE(Late.isEmpty());
  TToolAudioForm F;
  ASSERT_TRUE(BeginToolJob(F, TRenderMode::rmWizard, true, 64));
  ToolAudioOptions(F);
  EXPECT_TRUE(F.Job().ToolMixMusic);
  EXPECT_EQ(F.Job().ToolMixVolume, 64);
  const struct {
    QString File;
    int64_t Start;
    float Speed;
    int32_t Sequence;  // the tempo processor's sequence (ms), 0 for none
    int Frequency;     // what the clip's own sound begins with
  } Rows[] = {
      {Tones, 0, 1.0f, 0, 300},            // no seek at all
      {Tones, 6000000, 1.5f, 30, 500},     // past 5 s: only the 500 Hz
      {Tones, 4500000, 3.0f, 10, 300},     // half a second of 300 Hz left
      {Late, 2000000, 0.5f, 40, 700},      // the seek lands past 2 s: from the start, forwards
  };
  for (const auto& R : Rows) {
    TVideo& V = AddToolSource(F, R.File, R.Start, 1000000);
    V.FSpeedVideo = R.Speed;
    V.Audio.EndFile = R.File;
  }
  F.InitAudioList();
  ASSERT_EQ(F.FFDecoders.size(), 4u);
  ASSERT_EQ(F.FFDecodersSrc.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& R = Rows[i];
    EXPECT_EQ(F.FVolumes[i], 128);
    EXPECT_TRUE(F.FNeedToReads[i]);
    if (R.Sequence == 0) {
      EXPECT_EQ(F.ArrSoundTouch[i], nullptr);
    } else {
      ASSERT_NE(F.ArrSoundTouch[i], nullptr);
      EXPECT_EQ(F.ArrSoundTouch[i]->getSetting(SETTING_SEQUENCE_MS), R.Sequence);
    }
    // The first 0.1 s of the clip's own sound.
    std::vector<int16_t> S(4800 * 2);
    int32_t Got = 0;
    while (Got < int32_t(S.size() * 2)) {
      const int32_t n = F.FFDecodersSrc[i]->ReadAudio(reinterpret_cast<uint8_t*>(S.data()) + Got, int32_t(S.size() * 2) - Got);
      if (n <= 0) break;
      Got += n;
    }
    ASSERT_EQ(Got, int32_t(S.size() * 2));
    EXPECT_NEAR(RenderToneLevel(S, 2, 0, 0, 0.1, R.Frequency), 0.5, 0.05);
  }
}

TEST(ToolAudio, ThePiecesEndComesFromTheFrameFoundThere) {
  TWatchdog Watchdog(120);
  // Pictures every 0.2 s up to 12 s, then from 20 s to 20.6 s.
  const QString Jump = MakeMediaFile(
      QStringLiteral("tool-jump.mov"),
      {"-f", "lavfi", "-i", "color=c=black:s=32x24:r=5:d=13", "-vf", "setpts='if(gt(N,60),N+39,N)'",
       "-fps_mode", "passthrough", "-c:v", "mpeg4"});
  ASSERT_FALSE(Jump.isEmpty());
  const struct {
    int64_t Start, Length, Expected;
  } Rows[] = {
      {0, 12500000, 12000000},   // the last picture before the end lies in its last second
      {0, 15000000, 15000000},   // the picture found (12 s) lies before the last second: the length stays
      {5000000, 10000000, 10000000},  // the same from a start of 5 s
      {5000000, 7500000, 7000000},
      {0, 30000000, 20800000},   // past the file: to the end of its pictures
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(testing::Message() << R.Start << " + " << R.Length);
    TToolAudioForm F;
    ASSERT_TRUE(BeginToolJob(F, TRenderMode::rmWizard));
    ToolAudioOptions(F);
    AddToolSource(F, Jump, R.Start, R.Length, TRenderAudioMode::tmReplace);
    F.StartAudioVCCreate();
    EXPECT_EQ(F.VideoList[0]->TimeStart, R.Start);
    EXPECT_NEAR(double(F.VideoList[0]->TimeLength), double(R.Expected), 1000);
    F.ButtonStopClick();
  }
}

// ---- Refusals ----

TEST(ToolAudio, ARefusedStepEndsTheJob) {
  TWatchdog Watchdog(300);
  const QString Clip = ToolAudioClip(QStringLiteral("tool-refuse.mov"), ToolTone(440), 3);
  const QString Music = RenderToneFile(QStringLiteral("tool-refuse-m.wav"), 1000, 2);
  const QString Text = MakeTestDir(QStringLiteral("tool-refuse")) + QStringLiteral("tool-refuse.txt");
  ASSERT_TRUE(WriteTestFile(Text, "not a sound"));
  enum TRoutine { rCut, rPrepare, rSources, rOriginal, rJoin, rProjectList };
  enum TFault { fTask, fOutput, fFolder };
  struct TRow {
    TRoutine Routine;
    TFault Fault;
  };
  const TRow Rows[] = {
      {rCut, fTask},      {rCut, fOutput},      {rCut, fFolder},      {rPrepare, fTask},     {rPrepare, fOutput},
      {rPrepare, fFolder}, {rSources, fTask},   {rSources, fOutput},  {rSources, fFolder},   {rOriginal, fTask},
      {rOriginal, fOutput}, {rOriginal, fFolder}, {rJoin, fOutput},    {rJoin, fFolder},      {rProjectList, fTask},
      {rProjectList, fOutput}, {rProjectList, fFolder},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(testing::Message() << "routine " << int(R.Routine) << ", fault " << int(R.Fault));
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    // The project's list, for the routine that joins it.
    if (R.Routine == rProjectList)
      P.AudioList->AudioFiles.push_back(TAudioFile{Music, R.Fault == fTask ? Text : Music, 0, 1000, QString()});
    TRecordingRenderDialog D;
    TToolAudioForm F(&P);
    F.Dialog = &D;
    ASSERT_TRUE(BeginToolJob(F, R.Routine == rCut || R.Routine == rPrepare ? TRenderMode::rmWizard : TRenderMode::rmProject));
    ToolAudioOptions(F);
    const bool TextTask = R.Fault == fTask;
    TVideo& V = AddToolSource(F, TextTask && (R.Routine == rSources || R.Routine == rOriginal) ? Text : Clip, 0, 2000000,
                              R.Routine == rCut || R.Routine == rPrepare ? TRenderAudioMode::tmReplace
                                                                         : TRenderAudioMode::tmMixing);
    QString Blocked;  // the output that is made a folder
    switch (R.Routine) {
      case rCut:
        AddToolMusic(V, TextTask ? Text : Music, 0, 1000000);
        Blocked = F.EditPath + QStringLiteral("0_0_tool-refuse-m.wav.flac");
        break;
      case rPrepare:
        AddToolMusic(V, Music, 0, 1000000);
        V.Audio.AudioFiles[0].EndFile = TextTask ? Text : Music;
        Blocked = F.EditPath + QStringLiteral("0tool-refuse.mov.mp3");
        break;
      case rSources:
      case rOriginal:
        Blocked = F.EditPath + QStringLiteral("0tool-refuse.mov.mp3");
        break;
      case rJoin:
        V.Audio.EndFile = Music;
        F.FReadSizeDecoder = {2000000};
        Blocked = F.EditPath + QStringLiteral("Out.mp3");
        break;
      case rProjectList:
        F.FFadeCount = 2000000;
        Blocked = F.EditPath + QStringLiteral("Out_A.mp3");
        break;
    }
    if (R.Fault == fOutput) {
      ASSERT_TRUE(QDir().mkpath(Blocked));
    }
    if (R.Fault == fFolder) {
      // The work folder gone, and a file where it was: it cannot be made again.
      ASSERT_TRUE(QDir(F.EditPath).removeRecursively());
      ASSERT_TRUE(WriteTestFile(QDir::cleanPath(F.EditPath), "x"));
    }
    switch (R.Routine) {
      case rCut: F.CreateAudioVC(); break;
      case rPrepare: F.StartAudioVCCreate(); break;
      case rSources: F.StartAudioCreate(); break;
      case rOriginal: F.StartAudioCreateOriginal(); break;
      case rJoin: F.JoinAudioFile(); break;
      case rProjectList: F.StartAddPrjAudioCreate(); break;
    }
    ASSERT_TRUE(WaitForRenderEnd(F));
    RenderTestProcessEvents();
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvFailed);
    EXPECT_EQ(D.Ends, 1);
    EXPECT_EQ(F.Messages.size(), 1);
    if (R.Fault == fFolder && R.Routine != rJoin && R.Routine != rProjectList) {
      EXPECT_EQ(F.Messages.value(0), QStringLiteral("Не удалось создать папку."));
    }
    EXPECT_FALSE(F.Stages.contains(QStringLiteral("video")));
    EXPECT_FALSE(F.FConverter->Working());
    EXPECT_FALSE(F.FFEncoder->Working());
    EXPECT_TRUE(F.ArrFiles.isEmpty());
    QFile::remove(QDir::cleanPath(F.EditPath));
    QDir(F.EditPath).removeRecursively();
  }
}

TEST(ToolAudio, BadInput) {
  TWatchdog Watchdog(300);
  const QString Clip = ToolAudioClip(QStringLiteral("tool-bad.mov"), ToolTone(440), 3);
  const QString Music = RenderToneFile(QStringLiteral("tool-bad-m.wav"), 1000, 2);
  // A prepared music file that is missing: the message, the export dialog closes, the job ends.
  {
    TRecordingRenderDialog D;
    TToolAudioForm F;
    F.Dialog = &D;
    ASSERT_TRUE(BeginToolJob(F, TRenderMode::rmWizard));
    ToolAudioOptions(F);
    TVideo& V = AddToolSource(F, Clip, 0, 2000000, TRenderAudioMode::tmReplace);
    AddToolMusic(V, QStringLiteral("/music/Песня.mp3"), 0, 1000000);
    V.Audio.AudioFiles[0].EndFile = F.EditPath + QStringLiteral("gone.flac");
    F.StartAudioVCCreate();
    ASSERT_TRUE(WaitForRenderEnd(F));
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvFailed);
    ASSERT_EQ(F.Messages.size(), 1);
    EXPECT_EQ(F.Messages[0], QStringLiteral("Не удалось обработать аудио-файл  \"Песня.mp3\"\r\nПроцесс конвертации будет остановлен."));
    EXPECT_EQ(D.Closes, 1);
    EXPECT_EQ(D.Ends, 1);
  }
  // Without the silence file no source can be filled: the job ends, naming it.
  {
    TRecordingRenderDialog D;
    TToolAudioForm F;
    F.Dialog = &D;
    ASSERT_TRUE(BeginToolJob(F, TRenderMode::rmWizard));
    ToolAudioOptions(F);
    F.SilenceFile = MakeTestDir(QStringLiteral("tool-bad")) + QStringLiteral("no-silence.flac");
    AddToolSource(F, Clip, 0, 2000000, TRenderAudioMode::tmReplace);
    F.StartAudioVCCreate();
    ASSERT_TRUE(WaitForRenderEnd(F));
    EXPECT_EQ(F.Verdict(), TRenderVerdict::rvFailed);
    EXPECT_TRUE(F.MSG_Convert_Exception.contains(F.SilenceFile));
    EXPECT_EQ(D.Ends, 1);
  }
  // A speed of 0 or no number counts as 1.
  for (const float Speed : {0.0f, std::nanf("")}) {
    TStoryboardModel Board;
    TProjectSplicer P;
    P.StoryBoard = &Board;
    TToolAudioForm F(&P);
    ASSERT_TRUE(F.BeginJob());
    ToolAudioOptions(F);
    AddToolSource(F, Clip, 0, 2000000).FSpeedVideo = Speed;
    F.StartAudioCreateOriginal();
    EXPECT_EQ(F.VideoList[0]->TimeLength, 2000000);
    EXPECT_EQ(F.VideoList[0]->TimeStart, 0);
    F.ButtonStopClick();
  }
  // A music file cut short: its piece ends where the file does and silence fills the rest. A piece
  // without length: silence only.
  const QString Short = MakeTestDir(QStringLiteral("tool-bad-short")) + QStringLiteral("short.wav");
  {
    QFile Whole(RenderToneFile(QStringLiteral("tool-bad-whole.wav"), 1000, 2));
    ASSERT_TRUE(Whole.open(QIODevice::ReadOnly));
    // The header still says 2 s; the samples end after 1 s.
    const QByteArray Bytes = Whole.readAll();
    const qsizetype Data = Bytes.indexOf("data");
    ASSERT_GT(Data, 0);
    ASSERT_TRUE(WriteTestFile(Short, Bytes.left(Data + 8 + 48000 * 4)));
  }
  const struct {
    QString File;
    int64_t Length;
    double Tone;  // the level of the music in the first second
  } Pieces[] = {{Short, 2000000, 0.5}, {Music, 0, 0}};
  for (const auto& R : Pieces) {
    SCOPED_TRACE(R.File.toStdString());
    TToolAudioForm F;
    ASSERT_TRUE(BeginToolJob(F, TRenderMode::rmWizard));
    ToolAudioOptions(F);
    TVideo& V = AddToolSource(F, Clip, 0, 2000000, TRenderAudioMode::tmReplace);
    AddToolMusic(V, R.File, 0, R.Length);
    F.CreateAudioVC();
    ASSERT_TRUE(WaitForToolSound(F));
    ASSERT_TRUE(F.Stages.contains(QStringLiteral("video"))) << F.MSG_Convert_Exception.toStdString();
    EXPECT_NEAR(F.Seconds(), 1.99, kFrame);
    EXPECT_NEAR(F.Level(0.5, 1000), R.Tone, 0.05);
    EXPECT_LT(F.Level(1.5, 1000), 0.02);
    EXPECT_LT(F.Level(1, 440), 0.001);
    ASSERT_TRUE(WaitForRenderEnd(F));
  }
}

// ---- The tools' choice and the test list ----

TEST(ToolAudio, TheToolsMixChoiceCountsOnlyWhileTheToolIsOpen) {
  SetWizardMixMusic(true, 40);
  SetChromakeyMixMusic(true, 90);
  EXPECT_FALSE(WizardMixMusic());
  EXPECT_EQ(WizardMixVolume(), 128);
  EXPECT_FALSE(IsChromakeyMixMusic());
  EXPECT_EQ(GetChromakeyMusicVolume(), 128);
  SetWizardActive(true);
  EXPECT_TRUE(WizardMixMusic());
  EXPECT_EQ(WizardMixVolume(), 40);
  SetWizardActive(false);
  SetChromakeyOpen(true);
  EXPECT_TRUE(IsChromakeyMixMusic());
  EXPECT_EQ(GetChromakeyMusicVolume(), 90);
  // A project job never mixes the tools' choice in.
  SetChromakeyOpen(false);
  TToolAudioForm F;
  ASSERT_TRUE(F.BeginJob());
  EXPECT_FALSE(F.Job().ToolMixMusic);
  EXPECT_EQ(F.Job().ToolMixVolume, 128);
  SetWizardMixMusic(false, 128);
  SetChromakeyMixMusic(false, 128);
}

TEST(ToolAudio, TheTestListMakesOneSourcePerLine) {
  const QString A = ToolAudioClip(QStringLiteral("tool-list-a.mov"), ToolTone(440), 2);
  const QString B = ToolAudioClip(QStringLiteral("tool-list-b.mov"), ToolTone(1000), 3);
  TToolAudioForm F;
  ASSERT_TRUE(F.BeginJob());
  F.ListBox1 = QStringList{A};
  F.InitVideoList();
  EXPECT_EQ(F.VideoList.size(), 1u);
  EXPECT_FALSE(F.ButtonAudioItemsEnabled);
  F.ListBox1 = QStringList{A, B};
  F.InitVideoList();
  ASSERT_EQ(F.VideoList.size(), 2u);
  EXPECT_TRUE(F.ButtonAudioItemsEnabled);
  for (int i = 0; i < 2; ++i) {
    const TVideo& V = *F.VideoList[size_t(i)];
    EXPECT_EQ(V.FileName, F.ListBox1[i]);
    EXPECT_EQ(V.Audio.EndFile, F.ListBox1[i]);
    EXPECT_EQ(V.Tag(), i);
    EXPECT_EQ(V.TimeStart, 0);
    EXPECT_NEAR(double(V.TimeLength), (i == 0 ? 2e6 : 3e6), 1e5);
    EXPECT_EQ(V.TimeLength, V.FileDuration);
    EXPECT_EQ(V.Transition.Index, 0);
    EXPECT_EQ(V.Transition.Duration, 2000000);
  }
}
