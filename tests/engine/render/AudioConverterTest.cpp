/*
 * Checks how the sound of a project is laid out into playlists and mixed into one audio file.
 * Clips go into a splicer and lanes into the storyboard it points to; FillPlayLists turns both
 * into tracks with cuts, silences, fades and volumes, which are compared row by row. The full run
 * goes through a form: BeginJob first, then StartAudioCreateNew, which mixes and hands the file to
 * a recorded video stage. Each source there has its own tone, so its level can be measured inside
 * the mix.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/RenderAudioTestSupport.h"
#include "RenderTestSupport.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/StoryboardModel.h"
#include "engine/render/AudioConverter.h"
#include "engine/timeline/TimeLineClasses.h"
#include "support/ProjectHostRecorder.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// Buttons other than the overlay one read as pressed. EnvelopeUpdates is never reset, so a test
// that shares one host between runs has to expect a growing count.
class TConverterTestHost : public TProjectHostRecorder {
public:
  bool Down(TProjectOnButton B) override { return B == pobVideoLayersOn ? VideoLayersOn : true; }
  void UpdateVolumeMapMaxDuration() override { ++EnvelopeUpdates; }
  bool VideoLayersOn = true;
  int EnvelopeUpdates = 0;
};

// A small video (64 x 48, black) with a tone of Frequency Hz, Seconds long; Frequency 0: no sound.
QString ConverterVideo(const QString& Name, int Frequency, double Seconds) {
  QStringList Args = {"-f", "lavfi", "-i", QStringLiteral("color=c=black:s=64x48:r=10:d=%1").arg(Seconds)};
  // Without this second input the file has no audio stream at all. The amplitude of 0.5 is the
  // base of the levels expected from the mix.
  if (Frequency > 0)
    Args << "-f" << "lavfi" << "-i"
         << QStringLiteral("aevalsrc=0.5*sin(2*PI*%1*t)|0.5*sin(2*PI*%1*t):s=48000:d=%2").arg(Frequency).arg(Seconds)
         << "-c:a" << "aac";
  Args << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-pix_fmt" << "yuv420p";
  return MakeMediaFile(Name, Args);
}

// Appends a clip of the file to the project; Transition: its transition length (ms).
TVideoItem* AddConverterClip(TProjectSplicer& P, const QString& File, int64_t Transition) {
  std::unique_ptr<TVideoItem> Item;
  if (File.isEmpty()) {
    Item = CreateVideoItem(tiPhoto);
    Item->Duration = 2000;
  } else {
    auto V = std::make_unique<TVideoItemFile>();
    EXPECT_TRUE(V->LoadFromFileVideo(File));
    Item = std::move(V);
  }
  // The project takes the clip over; the returned pointer lets a caller set volume, mute or delay
  // afterwards. An empty file name yields a photo, which must not be cast to TVideoItemFile.
  return AddRenderTestItem(P, std::move(Item), Transition);
}

// Rows are filled by position and neighbouring numbers share a type, so swapping two values still
// compiles. Times are in milliseconds, Volume is in percent.
struct TTrackRow {
  QString File;
  int64_t CutBegin, CutEnd, BeforeSilent;
  int32_t FaderIn, FaderOut, Volume;
};

std::vector<TTrackRow> TracksOf(const TBassPlaylist* P) {
  std::vector<TTrackRow> Rows;
  for (int32_t i = 0; i < P->Count(); ++i) {
    const TBassTrack* T = P->GetItem(i);
    Rows.push_back({QFileInfo(T->FileName).fileName(), T->CutBegin, T->CutEnd, T->BeforeSilent, T->FaderIn, T->FaderOut,
                    T->VolumeTrack});
  }
  return Rows;
}

void ExpectTracks(const TBassPlaylist* P, const std::vector<TTrackRow>& Expected, const char* Name) {
  const std::vector<TTrackRow> Got = TracksOf(P);
  // A wrong count ends only this helper, before the loop could index past the shorter list; the
  // calling test goes on.
  ASSERT_EQ(Got.size(), Expected.size()) << Name;
  for (size_t i = 0; i < Got.size(); ++i) {
    SCOPED_TRACE(std::string(Name) + " track " + std::to_string(i));
    EXPECT_EQ(Got[i].File, Expected[i].File);
    EXPECT_EQ(Got[i].CutBegin, Expected[i].CutBegin);
    EXPECT_EQ(Got[i].CutEnd, Expected[i].CutEnd);
    EXPECT_EQ(Got[i].BeforeSilent, Expected[i].BeforeSilent);
    EXPECT_EQ(Got[i].FaderIn, Expected[i].FaderIn);
    EXPECT_EQ(Got[i].FaderOut, Expected[i].FaderOut);
    EXPECT_EQ(Got[i].Volume, Expected[i].Volume);
  }
}

std::unique_ptr<TMusicTrack> ConverterMusic(TTrackList& Lane, const QString& File, int64_t Begin, int64_t End,
                                            int64_t Silence, int32_t In, int32_t Out) {
  auto T = std::make_unique<TMusicTrack>(&Lane);
  T->FileName = File;
  T->CutBegin = Begin;
  T->CutEnd = End;
  T->SilenceDuration = Silence;
  T->FaderIn = In;
  T->FaderOut = Out;
  return T;
}

}  // namespace

TEST(AudioConverter, FillPlayListsLaysTheProjectOut) {
  TWatchdog Watchdog(240);
  const QString V1 = ConverterVideo(QStringLiteral("conv-v1.mp4"), 440, 3);
  const QString V2 = ConverterVideo(QStringLiteral("conv-v2.mp4"), 660, 3);
  const QString Mute = ConverterVideo(QStringLiteral("conv-silent.mp4"), 0, 3);
  TStoryboardModel Board;
  TProjectSplicer P;
  P.StoryBoard = &Board;
  // Clips: V1, V2, a photo of 2 s, V1 with a delay of -500 ms, a video without sound, V2 muted,
  // V2 with a delay of +500 ms; transitions of 1 s, the photo's 500 ms.
  AddConverterClip(P, V1, 1000);
  AddConverterClip(P, V2, 1000);
  AddConverterClip(P, QString(), 500);
  auto* Late = static_cast<TVideoItemFile*>(AddConverterClip(P, V1, 1000));
  // A negative delay moves the cut and not the start: 0 to 3000 becomes 500 to 3500. A positive
  // one, as on the last clip, keeps the cut and adds 500 to the silence before it. Volume 96 of
  // 128 becomes 75 percent.
  Late->FAudioDelayRelativeToVideo = -500;
  Late->Volume = 96;
  // This clip and the muted one after it give no track but still take 3000 ms each, which the
  // start of the last clip has to include.
  AddConverterClip(P, Mute, 0);
  AddConverterClip(P, V2, 0)->Mute = true;
  auto* Delayed = static_cast<TVideoItemFile*>(AddConverterClip(P, V2, 0));
  Delayed->FAudioDelayRelativeToVideo = 500;

  TTrackList& Music = Board.LayerMusic();
  Music.Volume = 60;
  Music.AddTrack(ConverterMusic(Music, QStringLiteral("/m/a.mp3"), 0, 5000, 0, 3000, 2000), false);
  Music.AddTrack(ConverterMusic(Music, QStringLiteral("/m/b.mp3"), 1000, 4000, 700, 100, 200), false);
  TTrackList& Voice = Board.LayerRecords();
  // The voice track's own fades of 1 and 2 give way to these lane lengths; the music lane sets
  // none here, and its tracks keep their own.
  Voice.FadersStart = 400;
  Voice.FadersEnd = 600;
  Voice.AddTrack(ConverterMusic(Voice, QStringLiteral("/m/v.wav"), 0, 2000, 1500, 1, 2), false);

  TlayersList& Lane = Board.LayerVideoLayers();
  // Begin and End are milliseconds on the timeline, VideoBgn and VideoEnd microseconds in the
  // file, so 1000000 becomes a cut at 1000. At level 0 the first layer ends at 1000 + 2000 = 3000
  // and the next starts at 5000 + 500, which leaves a silence of 2500. The muted layer gives no
  // track.
  const struct {
    int32_t Level;
    int64_t Begin, End, VideoBgn, VideoEnd, Delay;
    int32_t Volume;
    bool Mute;
  } Layers[] = {{1, 4000, 6000, 1000000, 3000000, 0, 128, false},
                {0, 1000, 3000, 0, 2000000, -500, 96, false},
                {0, 5000, 6000, 0, 1000000, 500, 128, false},
                {1, 500, 900, 0, 400000, 0, 128, true}};
  for (const auto& L : Layers) {
    auto T = std::make_unique<TVideoLayerTrack>(&Lane);
    T->Level = L.Level;
    T->CutBegin = L.Begin;
    T->CutEnd = L.End;
    T->VideoFileName = V1;
    T->VideoCutBgn = L.VideoBgn;
    T->VideoCutEnd = L.VideoEnd;
    T->AudioDelayRelativeToVideo = L.Delay;
    T->AudioVolume = L.Volume;
    T->Mute = L.Mute;
    Lane.AddLayerKeepLevel(std::move(T), true);
  }

  TConverterTestHost Host;
  TAudioConverter C;
  // A leftover envelope point that the filling has to remove; the count of 0 is checked further
  // down.
  C.PlayerForMusic->VolumeMapControl()->AddPoint({0, 50}, true);
  C.FillPlayLists(&Board, &Host);
  ExpectTracks(C.PlayerForMusic, {{"a.mp3", 0, 5000, 0, 3000, 2000, 60}, {"b.mp3", 1000, 4000, 700, 100, 200, 60}},
               "music");
  ExpectTracks(C.PlayerForRecords, {{"v.wav", 0, 2000, 1500, 400, 600, 100}}, "voice");
  EXPECT_EQ(C.PlayerForMusic->VolumeMapControl()->Count(), 0);
  // Clip lengths: 3000 each, the photo 2000. Clips 1 and 4 on clips 1; 2 and 7 on clips 2.
  // Clip 4 starts at 3000 - 1000 + 3000 - 1000 + 2000 - 500 = 5500, i.e. 5500 - 3000 after clip 1.
  // Clip 7 starts at 5500 + 3000 - 1000 + 3000 + 3000 = 13500, i.e. 13500 - 5000 after clip 2, plus
  // its delay.
  const QString N1 = QFileInfo(V1).fileName(), N2 = QFileInfo(V2).fileName();
  // A transition belongs to the clip it ends, so a clip fades out over its own and in over that of
  // the clip before: the fourth fades in over the photo's 500 and out over its own 1000.
  ExpectTracks(C.PlayerForSlides1, {{N1, 0, 3000, 0, 0, 1000, 100}, {N1, 500, 3500, 2500, 500, 1000, 75}}, "clips 1");
  ExpectTracks(C.PlayerForSlides2, {{N2, 0, 3000, 2000, 1000, 1000, 100}, {N2, 0, 3000, 9000, 0, 0, 100}}, "clips 2");
  EXPECT_EQ(C.PlayerForTransitions->Count(), 0);
  ASSERT_EQ(C.PlayersForLayers.size(), 2u);
  ExpectTracks(C.PlayersForLayers[0], {{N1, 500, 2500, 1000, 0, 0, 75}, {N1, 0, 1000, 2500, 0, 0, 100}}, "level 0");
  ExpectTracks(C.PlayersForLayers[1], {{N1, 1000, 3000, 4000, 0, 0, 100}}, "level 1");
  // Music, voice, two clip lists, transitions and one list for each level; without overlay sound
  // the level lists drop out and five remain.
  ASSERT_EQ(C.AllPlayLists.List.size(), 7);
  EXPECT_EQ(C.AllPlayLists.List[0], C.PlayerForMusic);
  EXPECT_EQ(C.AllPlayLists.List[5], C.PlayersForLayers[0]);

  // Muted lanes and overlay sound off: those playlists stay empty, the clips still sound.
  Host.MusicMuted = true;
  Host.RecordsMuted = true;
  Host.VideoLayersOn = false;
  // The same converter is filled again, so the old tracks have to go first: the first clip list
  // must hold two tracks, not four.
  C.FillPlayLists(&Board, &Host);
  EXPECT_EQ(C.PlayerForMusic->Count(), 0);
  EXPECT_EQ(C.PlayerForRecords->Count(), 0);
  EXPECT_TRUE(C.PlayersForLayers.empty());
  EXPECT_EQ(C.AllPlayLists.List.size(), 5);
  EXPECT_EQ(C.PlayerForSlides1->Count(), 2);
  // Fades switched off in the music lane.
  Host.MusicMuted = false;
  Music.FadersEnabled = false;
  C.FillPlayLists(&Board, &Host);
  EXPECT_EQ(C.PlayerForMusic->GetItem(0)->FaderIn, 0);
  EXPECT_EQ(C.PlayerForMusic->GetItem(0)->FaderOut, 0);
}

TEST(AudioConverter, FillInputOptions) {
  // Start is in microseconds. Zero still writes an explicit seek; a negative value writes none,
  // and AV_NOPTS_VALUE is itself the lowest negative 64-bit number.
  const struct {
    int64_t Start;
    const char* Options;
  } Rows[] = {{-1, ""}, {0, " -ss 00:00:00.000"}, {1500000, " -ss 00:00:01.500"}, {AV_NOPTS_VALUE, ""}};
  for (const auto& R : Rows) {
    TOldInputOptions In;
    In.FileName = QStringLiteral("/a/\"б\".mp4");
    In.TimeStart = R.Start;
    In.ExtOptions = QStringLiteral("-x");
    // Filled beforehand, so that a field left untouched would show. The "-x" of the input must not
    // reach the options.
    TInputOptions Out{QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old")};
    FillInputOptions(In, Out);
    EXPECT_EQ(Out.FileName, In.FileName);
    EXPECT_EQ(Out.Options, QLatin1String(R.Options)) << R.Start;
    EXPECT_TRUE(Out.Presets.isEmpty());
  }
}

// The form's project audio render with a stand-in video stage.
class TAudioRenderForm : public TStageRenderForm {
public:
  using TStageRenderForm::TStageRenderForm;
  // Calls TfrmMain past the stage form, so the audio stage really runs while the video stage is
  // only recorded.
  void StartAudioCreateNew() override { TfrmMain::StartAudioCreateNew(); }
};

TEST(AudioConverter, TheProjectsSoundBecomesTheJobsAudio) {
  TWatchdog Watchdog(240);
  const QString V1 = ConverterVideo(QStringLiteral("conv-j1.mp4"), 440, 3);
  const QString V2 = ConverterVideo(QStringLiteral("conv-j2.mp4"), 1000, 3);
  const QString Tune = RenderToneFile(QStringLiteral("conv-music.wav"), 2500, 6);
  const QString Talk = RenderToneFile(QStringLiteral("conv-voice.wav"), 3300, 2);
  TStoryboardModel Board;
  TConverterTestHost Host;
  TProjectSplicer P(&Host);
  P.StoryBoard = &Board;
  // Every lane at half volume, so that the sum never clips.
  AddConverterClip(P, V1, 1000)->Volume = 64;
  AddConverterClip(P, V2, 0)->Volume = 64;
  TTrackList& Music = Board.LayerMusic();
  Music.Volume = 50;
  auto M = ConverterMusic(Music, Tune, 0, 5000, 0, 1000, 1000);
  M->VolumeMapControl->AddPoint({0, 100}, true);
  M->VolumeMapControl->AddPoint({2000, 100}, true);
  // Two points 1 ms apart make a step: full level up to 2000, half from 2001 on, where a wider gap
  // would give a slope.
  M->VolumeMapControl->AddPoint({2001, 50}, true);
  Music.AddTrack(std::move(M), false);
  TTrackList& Voice = Board.LayerRecords();
  Voice.FadersEnabled = false;
  Voice.Volume = 50;
  Voice.AddTrack(ConverterMusic(Voice, Talk, 0, 1000, 3000, 0, 0), false);

  for (int Run = 0; Run < 3; ++Run) {
    // Run 0 goes through, run 1 is stopped, run 2 starts paused. The dialog is declared before the
    // form that points to it, so it is destroyed after it.
    TRecordingRenderDialog D;
    TAudioRenderForm F(&P, &Host);
    F.Dialog = &D;
    // The sound mixed into a file before the video stage (the order the overlapped export matches).
    F.SoundBesidePicture = false;
    F.ConvertOO = TOldOutputOptions();
    InitOldOutputOptions(F.ConvertOO);
    F.ConvertOO.AudioCodec = QStringLiteral("libmp3lame");
    F.ConvertOO.AudioChannels = 2;
    F.ConvertOO.AudioSampleRate = 48000;
    F.EndFileName = MakeTestDir(QStringLiteral("conv-job")) + QStringLiteral("Clip.mp4");
    ASSERT_TRUE(F.BeginJob());
    QString Audio;
    F.Bodies[QStringLiteral("StartVideoCreate")] = [&] {
      Audio = F.FAudioStageFile;
    };
    if (Run == 2) D.Pause = 1;
    F.StartAudioCreateNew();
    EXPECT_EQ(Host.EnvelopeUpdates, Run + 1);
    if (Run == 1) {
      // A stop while the mix runs: no video stage, nothing left.
      F.ButtonStopClick();
      RenderTestProcessEvents();
      // The condition never holds, so this is a fixed wait in which a video stage started by
      // mistake would show up.
      WaitFor([] { return false; }, 0.3);
      EXPECT_FALSE(F.Stages.contains(QStringLiteral("StartVideoCreate")));
      EXPECT_FALSE(QDir(F.EditPath).exists());
      continue;
    }
    if (Run == 2) {
      // Started paused (the export dialog pauses the converter right after the start): the first
      // stage is held until the resume.
      ASSERT_TRUE(F.FAudioConverter);
      ASSERT_TRUE(F.FAudioConverter->Working());
      F.FAudioConverter->Pause();
      EXPECT_TRUE(F.FAudioConverter->Paused());
      WaitFor([] { return false; }, 0.3);
      EXPECT_FALSE(F.Stages.contains(QStringLiteral("StartVideoCreate")));
      F.FAudioConverter->Resume();
    }
    ASSERT_TRUE(WaitFor([&] { return F.Stages.contains(QStringLiteral("StartVideoCreate")); }, 60));
    ASSERT_FALSE(Audio.isEmpty());
    EXPECT_EQ(QFileInfo(Audio).fileName(), QStringLiteral("FinalMerge.wav"));
    EXPECT_TRUE(Audio.startsWith(F.EditPath));
    if (Run == 0) {
      // The project lasts 5 s: 3 + 3 - 1.
      EXPECT_EQ(F.Job().ProjectDuration, 5000);
      const std::vector<int16_t> S = RenderDecodeAll(Audio);
      EXPECT_NEAR(double(S.size()) / 2 / 48000, 5.0, 1024.0 / 48000);
      struct {
        // Half volume gives 0.5 x 0.5 = 0.25. At 2.5 s clip 1 is halfway out and clip 2 halfway
        // in, 0.125 each; at 4.5 s the music is 0.25 x 0.5 for the envelope x 0.5 for the fade =
        // 0.0625.
        double At, L440, L1000, L2500, L3300;
      } const Table[] = {
          {0.5, 0.25, 0, 0.125, 0},       // clip 1, music fading in
          {1.2, 0.25, 0, 0.25, 0},        // clip 1 and music
          {2.5, 0.125, 0.125, 0.125, 0},  // the transition: clip 1 out, clip 2 in; the envelope halves the music
          {3.5, 0, 0.25, 0.125, 0.25},    // clip 2, music at half, voice
          {4.5, 0, 0.25, 0.0625, 0},      // music fading out
      };
      for (const auto& T : Table) {
        EXPECT_NEAR(RenderToneLevel(S, 2, 0, T.At, 0.05, 440), T.L440, 0.03) << T.At;
        EXPECT_NEAR(RenderToneLevel(S, 2, 0, T.At, 0.05, 1000), T.L1000, 0.03) << T.At;
        EXPECT_NEAR(RenderToneLevel(S, 2, 0, T.At, 0.05, 2500), T.L2500, 0.03) << T.At;
        EXPECT_NEAR(RenderToneLevel(S, 2, 0, T.At, 0.05, 3300), T.L3300, 0.03) << T.At;
      }
    }
    // Ending the job has to remove the mixed file with it, once pending events have run. The
    // stopped run never gets here.
    F.FailJob(QStringLiteral("done"));
    RenderTestProcessEvents();
    EXPECT_FALSE(QFileInfo::exists(Audio));
  }
}
