/*
 * Checks the playlist mixer by rendering known tones and constant levels, mixing them, and
 * measuring the decoded result at chosen times. Small builders turn literal track rows into
 * playlists, and a runner starts a converter, waits for its finish or failure callback and hands
 * back the outcome. The first two tests cover helper routines and decoder reads on their own,
 * while the later ones go through the converter, including its stop, pause and failure paths. The
 * last test mixes the same playlists twice, once to a final file and once as a stream read by an
 * encoder, and demands equal samples.
 */
#include <gtest/gtest.h>
#include <soundtouch/SoundTouch.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "support/RenderAudioTestSupport.h"
#include "engine/audio/AudioPlaylist.h"
#include "engine/render/PlaylistMixer.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// The tests fill this by position, so the order of the fields is part of their data. For example
// {Level, 0, 2000, 0, 0, 0, 150, 2} means cut 0 to 2000 ms, no gap, no fades, volume 150 and gain
// 2.
struct TMixTrack {
  QString File;
  int64_t CutBegin = 0;  // ms
  int64_t CutEnd = 0;
  // Silence in ms put before the track, counted from the end of the previous one. Two tracks with
  // 1000 ms cuts and gaps of 500 sound at 0.5 to 1.5 s and 2.0 to 3.0 s.
  int64_t BeforeSilent = 0;
  int32_t FaderIn = 0;
  int32_t FaderOut = 0;
  int32_t Volume = 100;
  double Gain = 1;
  float Speed = 1;
};

// Allocates the playlist and its tracks with new and deletes neither; callers pass the result
// straight to TAllBassPlaylists::Add. An empty row list gives a playlist without tracks, which
// several tests rely on.
TBassPlaylist* MixPlaylist(const std::vector<TMixTrack>& Tracks) {
  auto* P = new TBassPlaylist();
  for (const TMixTrack& T : Tracks) {
    auto* B = new TBassTrack();
    B->FileName = T.File;
    B->CutBegin = T.CutBegin;
    B->CutEnd = T.CutEnd;
    B->BeforeSilent = T.BeforeSilent;
    B->FaderIn = T.FaderIn;
    B->FaderOut = T.FaderOut;
    B->VolumeTrack = T.Volume;
    B->GainVolume = T.Gain;
    B->Speed = T.Speed;
    P->Add(B);
  }
  return P;
}

// If the wait in RunMix runs out, Finished stays false and Error stays empty, so a test for
// failure must look at both.
struct TMixOutcome {
  bool Finished = false;
  QString Error;
  QString File;
};

TOldOutputOptions MixOptions(int Channels = 2, int Rate = 48000) {
  TOldOutputOptions OO;
  InitOldOutputOptions(OO);
  OO.AudioCodec = QStringLiteral("libmp3lame");
  OO.AudioChannels = Channels;
  OO.AudioSampleRate = Rate;
  return OO;
}

// Runs the converter on All into Dir and waits for its end.
TMixOutcome RunMix(TBassPlaylistsConverter& C, TAllBassPlaylists& All, const QString& Dir, int64_t Ms,
                   int Channels = 2, bool Forced = false) {
  // The callbacks stay set in C after this function returns, so they share ownership of the
  // outcome instead of referring to a local variable.
  auto R = std::make_shared<TMixOutcome>();
  // Callbacks have to be in place before StartConvert, which can report the finish before it
  // returns, as it does for a set without tracks.
  C.OnFinishConverter = [R](TObject*) { R->Finished = true; };
  // The wait below recognises a failure by a non-empty Error, so a failure without text is stored
  // as "?" to end the wait as well.
  C.OnFailure = [R](TObject*, const QString& E) { R->Error = E.isEmpty() ? QStringLiteral("?") : E; };
  // The name passed here mainly supplies the folder: the mix itself comes out as a WAV file under
  // another name, which is why the outcome takes it from OutputFile.
  C.StartConvert(Dir + QStringLiteral("/Clip.mp3"), &All, MixOptions(Channels), Ms, Forced);
  EXPECT_TRUE(WaitFor([&] { return R->Finished || !R->Error.isEmpty(); }, 60));
  R->File = C.OutputFile();
  return *R;
}

}  // namespace

TEST(BassPlaylistsConverter, NamesAndSmallRoutines) {
  // Both codecs decide the extension: aac alone gives .mkv, but aac together with h263 gives .mp3.
  // The names are compared as plain strings, so the rows pin the exact spelling.
  struct {
    const char* Audio;
    const char* Video;
    const char* Ext;
  } const Exts[] = {{"libfaac", "", ".mp4"},      {"libmp3lame", "", ".mp3"}, {"libopencore_amrnb", "", ".amr"},
                    {"mp2", "", ".mp2"},          {"ac3", "", ".ac3"},        {"libvorbis", "", ".ogg"},
                    {"wmav1", "", ".wma"},        {"wmav2", "", ".wma"},      {"flac", "", ".flac"},
                    {"pcm_s16le", "", ".wav"},    {"pcm_f32le", "", ".wav"},  {"aac", "", ".mkv"},
                    {"aac", "h263", ".mp3"},      {"", "libx264", ".mkv"}};
  for (const auto& E : Exts)
    EXPECT_EQ(CodecToFileExt(QLatin1String(E.Audio), QLatin1String(E.Video)), QLatin1String(E.Ext)) << E.Audio;

  QString Dir = MakeTestDir(QStringLiteral("mixer-names"));
  // The expected paths below add their own slash, so the folder must not end in one. The second
  // call passes the slash on purpose, to check that it is not doubled.
  if (Dir.endsWith('/')) Dir.chop(1);
  EXPECT_EQ(MakeUniqueFileName(Dir, QStringLiteral("MergeAudio"), QStringLiteral(".wav")), Dir + "/MergeAudio.wav");
  ASSERT_TRUE(WriteTestFile(Dir + "/MergeAudio.wav", "x"));
  // The plain name is tried first and numbering starts at 0, not 1. Writing the files between the
  // calls is what moves the answer on from MergeAudio to _0 and then _1.
  EXPECT_EQ(MakeUniqueFileName(Dir + "/", QStringLiteral("MergeAudio"), QStringLiteral(".wav")), Dir + "/MergeAudio_0.wav");
  ASSERT_TRUE(WriteTestFile(Dir + "/MergeAudio_0.wav", "x"));
  EXPECT_EQ(MakeUniqueFileName(Dir, QStringLiteral("MergeAudio"), QStringLiteral(".wav")), Dir + "/MergeAudio_1.wav");
  // Names of files still being written count as taken although no file has them yet.
  EXPECT_EQ(MakeUniqueFileName(Dir, QStringLiteral("MergeAudio"), QStringLiteral(".wav"), {Dir + "/MergeAudio_1.wav"}),
            Dir + "/MergeAudio_2.wav");
  // An empty folder must give a bare relative name; a leading slash would point to the root
  // directory instead.
  EXPECT_EQ(MakeUniqueFileName(QString(), QStringLiteral("A"), QStringLiteral(".mp3")), QStringLiteral("A.mp3"));

  // Mixing: v as an unsigned byte, 0 leaves the target, div truncates, the sum is clipped.
  struct {
    // Out is Dst + Src * (V mod 256) / 128, so 128 is full volume. With V 64, 1000 adds 500 to 5;
    // with 384 the byte is 128 and 100 passes unchanged; -3 at 64 is -1.5, which truncates to -1.
    int16_t Src, Dst;
    int32_t V;
    int16_t Out;
  } const Mixes[] = {{1000, 5, 128, 1005},   {1000, 5, 0, 5},          {1000, 5, 256, 5},       {1000, 5, 64, 505},
                     {-3, 0, 64, -1},        {30000, 30000, 128, 32767}, {-30000, -30000, 128, -32768},
                     {100, 0, 384, 100},     {-32768, 0, 127, -32512}};
  for (const auto& M : Mixes) {
    int16_t S = M.Src, D = M.Dst;
    // The length is in bytes, so 2 mixes exactly one 16-bit sample.
    MixPcm16(reinterpret_cast<const uint8_t*>(&S), reinterpret_cast<uint8_t*>(&D), 2, M.V);
    EXPECT_EQ(D, M.Out) << M.Src << " " << M.Dst << " " << M.V;
  }
  // Whole sample frames of at least 32 bytes.
  EXPECT_EQ(WholeFrameBytes(32, 1), 32);
  EXPECT_EQ(WholeFrameBytes(32, 2), 32);
  // Three 16-bit channels make a 6-byte frame, and 32 is no multiple of 6, so the size goes up to
  // 36. Likewise 10-byte frames give 40 and 14-byte frames give 42.
  EXPECT_EQ(WholeFrameBytes(32, 3), 36);
  EXPECT_EQ(WholeFrameBytes(32, 5), 40);
  EXPECT_EQ(WholeFrameBytes(32, 6), 36);
  EXPECT_EQ(WholeFrameBytes(32, 7), 42);

  // The tempo changer's sequence length by speed; speeds that are no speed count as 1.
  struct {
    double Speed;
    int Sequence;
  } const Tempos[] = {{1.5, 30}, {3, 10}, {0.8, 40}, {2, 20}, {1, 40}};
  for (const auto& T : Tempos)
    EXPECT_EQ(NewTempoChanger(2, 48000, T.Speed)->getSetting(SETTING_SEQUENCE_MS), T.Sequence) << T.Speed;
  // NaN needs its own row because every ordered comparison with it is false, so a plain test for
  // Speed <= 0 would let it through.
  for (double Bad : {0.0, -2.0, std::nan("")})
    EXPECT_EQ(NewTempoChanger(2, 48000, Bad)->getSetting(SETTING_SEQUENCE_MS), 40) << Bad;
}

TEST(BassPlaylistsConverter, ReadAudioServesDecodedBlocks) {
  const QString Wav = RenderToneFile(QStringLiteral("mix-read.wav"), 440, 0.5);
  TFFDecoder D;
  D.SetDesireAudioChannels(2);
  D.SetDesireAudioSampleRate(48000);
  ASSERT_TRUE(D.LoadFile(Wav));
  // With a null buffer ReadAudio tells how many bytes it could serve, capped by the size asked
  // for. Asking for 1 MiB therefore shows the whole decoded block, while asking for 8 answers 8.
  const int32_t Peek = D.ReadAudio(nullptr, 1 << 20);
  ASSERT_GT(Peek, 0);
  EXPECT_EQ(D.ReadAudio(nullptr, 1 << 20), Peek);  // a peek consumes nothing
  EXPECT_EQ(D.ReadAudio(nullptr, 8), 8);
  uint8_t Small[8];
  EXPECT_EQ(D.ReadAudio(Small, 8), 8);
  EXPECT_EQ(D.ReadAudio(nullptr, 1 << 20), Peek - 8);
  // A request for no bytes answers 0, which stays distinct from the -1 that marks the end.
  EXPECT_EQ(D.ReadAudio(Small, 0), 0);
  // Starts at 8 for the two stereo frames already taken into Small. Half a second at 48000 Hz with
  // 4 bytes per frame must then add up to 96000 bytes.
  int64_t Total = 8;
  std::vector<uint8_t> B(1 << 16);
  for (int32_t n; (n = D.ReadAudio(B.data(), int32_t(B.size()))) > 0;) Total += n;
  EXPECT_EQ(Total, 48000 / 2 * 4);
  EXPECT_EQ(D.ReadAudio(B.data(), 4), -1);
  EXPECT_EQ(D.ReadAudio(nullptr, 4), -1);

  // AAC: the whole sound comes out, and a file without sound answers the end at once.
  TFFDecoder A;
  A.SetDesireAudioChannels(2);
  A.SetDesireAudioSampleRate(48000);
  ASSERT_TRUE(A.LoadFile(MediaFixture(QStringLiteral("audio.m4a"))));
  int64_t AacTotal = 0;
  for (int32_t n; (n = A.ReadAudio(B.data(), 4096)) > 0;) {
    EXPECT_LE(n, 4096);
    AacTotal += n;
  }
  EXPECT_NEAR(double(AacTotal) / 4 / 48000, 2.0, 0.05);
  TFFDecoder V;
  ASSERT_TRUE(V.LoadFile(MediaFixture(QStringLiteral("red.mp4"))));
  // Only a fixture without an audio stream can show the immediate end, so the checks depend on the
  // stream count.
  if (V.AudioStreamCount() == 0) {
    EXPECT_EQ(V.ReadAudio(nullptr, 4096), -1);
    EXPECT_EQ(V.ReadAudio(B.data(), 4096), -1);
  }
}

TEST(BassPlaylistsConverter, MixesPlaylistsIntoOneLosslessFile) {
  TWatchdog Watchdog(240);
  const QString Dir = MakeTestDir(QStringLiteral("mixer-mix"));
  const QString A = RenderToneFile(QStringLiteral("mix-a440.wav"), 440, 3);
  const QString B = RenderToneFile(QStringLiteral("mix-b1000.m4a"), 1000, 3);
  const QString C = RenderToneFile(QStringLiteral("mix-c2500.wav"), 2500, 3);

  // Playlist 1: A from 0.5 s for 1 s; then C after 0.5 s more for 1 s (cut 1..2 s of the file).
  // Playlist 2: empty. Playlist 3: a missing file, then B from 1.0 s to the end, crossing it;
  // a later track is dropped.
  std::vector<QByteArray> Runs;
  // The playlists are mixed once in parallel and once serially, and both files are kept to prove
  // that the order in which the work ends does not affect the result.
  for (bool Parallel : {true, false}) {
    TAllBassPlaylists All;
    All.Add(MixPlaylist({{A, 0, 1000, 500}, {C, 1000, 2000, 500}}));
    All.Add(MixPlaylist({}));
    // The missing file still takes up its 300 ms as silence, so with the gap of 700 ms B starts at
    // 1.0 s. B would last until 4.0 s, past the 3 s mix, which leaves no room for the A after it.
    All.Add(MixPlaylist({{Dir + "/missing.wav", 0, 300, 0}, {B, 0, 3000, 700}, {A, 0, 1000, 0}}));
    TBassPlaylistsConverter Conv;
    Conv.Parallel = Parallel;
    const TMixOutcome R = RunMix(Conv, All, Dir, 3000);
    ASSERT_TRUE(R.Finished) << R.Error.toStdString();
    EXPECT_EQ(QFileInfo(R.File).fileName(), QStringLiteral("FinalMerge.wav"));
    // The intermediate merge files have to be gone once the finish is reported, both from the
    // converter's list and from the folder.
    EXPECT_TRUE(Conv.ConvertedAudioMerge().isEmpty());
    EXPECT_EQ(QDir(Dir).entryList({QStringLiteral("MergeAudio*")}, QDir::Files).size(), 0);
    EXPECT_FLOAT_EQ(Conv.EncodeProgress(), 100);
    const std::vector<int16_t> S = RenderDecodeAll(R.File);
    EXPECT_NEAR(double(S.size()) / 2 / 48000, 3.0, 1024.0 / 48000);
    // Rows lie away from the starts and ends of tracks. At 1.3 s A (0.5 to 1.5 s) and B (from 1.0
    // s) overlap, so both tones show 0.5; at 1.7 s A is over and C has not begun.
    struct {
      double At;
      double L440, L1000, L2500;
    } const Table[] = {{0.1, 0, 0, 0}, {0.7, 0.5, 0, 0}, {1.3, 0.5, 0.5, 0}, {1.7, 0, 0.5, 0}, {2.3, 0, 0.5, 0.5}};
    for (const auto& T : Table) {
      for (int Ch = 0; Ch < 2; ++Ch) {
        EXPECT_NEAR(RenderToneLevel(S, 2, Ch, T.At, 0.05, 440), T.L440, 0.03) << T.At;
        EXPECT_NEAR(RenderToneLevel(S, 2, Ch, T.At, 0.05, 1000), T.L1000, 0.03) << T.At;
        EXPECT_NEAR(RenderToneLevel(S, 2, Ch, T.At, 0.05, 2500), T.L2500, 0.03) << T.At;
      }
    }
    QFile F(R.File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    Runs.push_back(F.readAll());
    F.close();
    // Clears the folder so that the second run is held to the same file name as the first.
    QFile::remove(R.File);
  }
  // Compares whole files, so the WAV headers must match along with the samples.
  EXPECT_EQ(Runs[0], Runs[1]);
}

TEST(BassPlaylistsConverter, VolumeFadesGainClippingAndTempo) {
  TWatchdog Watchdog(240);
  const QString Dir = MakeTestDir(QStringLiteral("mixer-volume"));
  const QString Level = RenderLevelFile(QStringLiteral("mix-level.wav"), 0.1, 2);    // 3277
  const QString Full = RenderLevelFile(QStringLiteral("mix-full.wav"), 0.95, 2);     // 31130
  const QString Tone = RenderToneFile(QStringLiteral("mix-t600.wav"), 600, 3);
  struct TCase {
    const char* Name;
    std::vector<std::vector<TMixTrack>> Lists;
    double At;          // seconds
    int32_t Expected;   // the sample there
  };
  // Volume above 100 counts only with a gain: 150 alone leaves 3277, while 150 with gain 2 gives
  // 3277 * 1.5 * 2 = 9831. The clipping case needs two separate lists, since tracks of one list
  // follow each other; 31130 twice is 62260, cut to 32767.
  const TCase Cases[] = {
      {"150 % without gain is not amplified", {{{Level, 0, 2000, 0, 0, 0, 150, 1}}}, 1.0, 3277},
      {"150 % with gain 2 is scaled by 3", {{{Level, 0, 2000, 0, 0, 0, 150, 2}}}, 1.0, 9831},
      {"50 %", {{{Level, 0, 2000, 0, 0, 0, 50, 1}}}, 1.0, 1638},
      {"two full-scale files clip", {{{Full, 0, 2000}}, {{Full, 0, 2000}}}, 1.0, 32767},
      {"fade-in of 1 s at its middle", {{{Level, 0, 2000, 0, 1000, 0}}}, 0.5, 1638},
  };
  for (const TCase& C : Cases) {
    TAllBassPlaylists All;
    for (const auto& L : C.Lists) All.Add(MixPlaylist(L));
    TBassPlaylistsConverter Conv;
    const TMixOutcome R = RunMix(Conv, All, Dir, 2000);
    ASSERT_TRUE(R.Finished) << C.Name;
    const std::vector<int16_t> S = RenderDecodeAll(R.File);
    // Converts seconds to the index of a left sample in interleaved stereo: 1.0 s is frame 48000,
    // index 96000. Multiplying by 2 after the cast keeps the index on a frame boundary.
    const auto At = size_t(C.At * 48000) * 2;
    ASSERT_LT(At, S.size()) << C.Name;
    // Fades change per block: the sample is within one block's step of the middle.
    EXPECT_NEAR(S[At], C.Expected, std::abs(C.Expected) * 0.03 + 1) << C.Name;
    QFile::remove(R.File);
  }

  // Speed 1.5: a 3 s cut lasts 2 s and keeps its pitch.
  TAllBassPlaylists All;
  // The mix still lasts 3 s while the track ends at 3 / 1.5 = 2 s. The tone must therefore be
  // present at 1.9 s and gone at 2.2 s, and finding it at 600 Hz shows that the pitch did not rise
  // to 900.
  All.Add(MixPlaylist({{Tone, 0, 3000, 0, 0, 0, 100, 1, 1.5f}}));
  TBassPlaylistsConverter Conv;
  const TMixOutcome R = RunMix(Conv, All, Dir, 3000);
  ASSERT_TRUE(R.Finished);
  const std::vector<int16_t> S = RenderDecodeAll(R.File);
  EXPECT_NEAR(RenderToneLevel(S, 2, 0, 1.0, 0.05, 600), 0.5, 0.06);
  EXPECT_NEAR(RenderToneLevel(S, 2, 0, 1.9, 0.05, 600), 0.5, 0.06);
  EXPECT_LT(RenderToneLevel(S, 2, 0, 2.2, 0.05, 600), 0.02);
}

TEST(BassPlaylistsConverter, SilenceOfAMissingTrackKeepsChannelsInPlace) {
  TWatchdog Watchdog(120);
  const QString Dir = MakeTestDir(QStringLiteral("mixer-six"));
  // A different tone per channel makes any shift visible. Six 16-bit channels make 12-byte frames,
  // so silence that ended inside a frame would move the following tones to other channels.
  const int Freqs[6] = {300, 500, 700, 1100, 1300, 1700};
  QStringList Exprs;
  for (int F : Freqs) Exprs << QStringLiteral("0.5*sin(2*PI*%1*t)").arg(F);
  const QString Six = MakeMediaFile(QStringLiteral("mix-six.wav"),
                                    {"-f", "lavfi", "-i", QStringLiteral("aevalsrc=%1:s=48000:d=2:c=5.1").arg(Exprs.join('|'))});
  TAllBassPlaylists All;
  // The missing track gives 500 ms of silence before Six, so the measurement at 1.0 s reads Six
  // half a second into its sound.
  All.Add(MixPlaylist({{Dir + "/gone.wav", 0, 500}, {Six, 0, 2000}}));
  TBassPlaylistsConverter Conv;
  const TMixOutcome R = RunMix(Conv, All, Dir, 2000, 6);
  ASSERT_TRUE(R.Finished);
  const std::vector<int16_t> S = RenderDecodeAll(R.File, 48000, 6);
  for (int Ch = 0; Ch < 6; ++Ch) {
    EXPECT_NEAR(RenderToneLevel(S, 6, Ch, 1.0, 0.05, Freqs[Ch]), 0.5, 0.03) << Ch;
    // Also looks for the next channel's tone, wrapping from the last to the first, so that a
    // mixture of channels fails even if the right tone is present.
    EXPECT_LT(RenderToneLevel(S, 6, Ch, 1.0, 0.05, Freqs[(Ch + 1) % 6]), 0.02) << Ch;
  }
}

TEST(BassPlaylistsConverter, EmptySetFailuresStopAndPause) {
  TWatchdog Watchdog(240);
  const QString Dir = MakeTestDir(QStringLiteral("mixer-faults"));
  const QString Tone = RenderToneFile(QStringLiteral("mix-f440.wav"), 440, 2);
  {
    // No track at all: finished at once, no file.
    TAllBassPlaylists All;
    All.Add(MixPlaylist({}));
    TBassPlaylistsConverter Conv;
    bool Finished = false;
    Conv.OnFinishConverter = [&](TObject*) { Finished = true; };
    // The empty return value and the flag are checked without any wait: with nothing to mix, the
    // finish callback runs inside StartConvert.
    EXPECT_TRUE(Conv.StartConvert(Dir + "/x.mp3", &All, MixOptions(), 1000, false).isEmpty());
    EXPECT_TRUE(Finished);
    EXPECT_TRUE(Conv.OutputFile().isEmpty());
  }
  {
    // A merge output that cannot be written fails at once.
    TAllBassPlaylists All;
    All.Add(MixPlaylist({{Tone, 0, 1000}}));
    TBassPlaylistsConverter Conv;
    const TMixOutcome R = RunMix(Conv, All, Dir + "/no/such/folder", 1000, 2, true);
    EXPECT_FALSE(R.Finished);
    EXPECT_FALSE(R.Error.isEmpty());
  }
  {
    // Stop in the gap before a stage: no finish, no file; pause and resume in the gap: the next
    // stage runs unpaused to its end.
    for (bool ResumeInGap : {false, true}) {
      TAllBassPlaylists All;
      All.Add(MixPlaylist({{Tone, 0, 1000}}));
      All.Add(MixPlaylist({{Tone, 0, 1000}}));
      TBassPlaylistsConverter Conv;
      Conv.Parallel = false;
      bool Finished = false;
      QString Error;
      Conv.OnFinishConverter = [&](TObject*) { Finished = true; };
      Conv.OnFailure = [&](TObject*, const QString& E) { Error = E; };
      Conv.StartConvert(Dir + "/x.mp3", &All, MixOptions(), 1000, false);
      if (ResumeInGap) {
        Conv.Pause();
        Conv.Resume();
        EXPECT_FALSE(Conv.Paused());
        EXPECT_TRUE(WaitFor([&] { return Finished || !Error.isEmpty(); }, 60));
        EXPECT_TRUE(Finished) << Error.toStdString();
      } else {
        Conv.Stop();
        EXPECT_FALSE(Conv.Working());
        // The condition is never true, so this simply lets time pass in which a late finish or
        // failure callback could still show up.
        WaitFor([] { return false; }, 0.3);
        EXPECT_FALSE(Finished);
        EXPECT_TRUE(Error.isEmpty());
        EXPECT_EQ(QDir(Dir).entryList({QStringLiteral("*.wav")}, QDir::Files).size(), 0);
      }
    }
  }
  {
    // Paused from the start: nothing finishes until the resume.
    TAllBassPlaylists All;
    All.Add(MixPlaylist({{Tone, 0, 1000}}));
    TBassPlaylistsConverter Conv;
    bool Finished = false;
    Conv.OnFinishConverter = [&](TObject*) { Finished = true; };
    Conv.StartConvert(Dir + "/x.mp3", &All, MixOptions(), 1000, true);
    Conv.Pause();
    WaitFor([] { return false; }, 0.3);
    EXPECT_FALSE(Finished);
    Conv.Resume();
    EXPECT_TRUE(WaitFor([&] { return Finished; }, 60));
    QFile::remove(Conv.OutputFile());
  }
}

TEST(BassPlaylistsConverter, AMergeUnderAFileSizeLimitFailsAndLeavesNoFile) {
  TWatchdog Watchdog(120);
  const QString Tone = RenderToneFile(QStringLiteral("mix-f440.wav"), 440, 2);
  const QString Limited = MakeTestDir(QStringLiteral("mixer-limit"));
  // The lambda reports by return code: 1 if the mix finished or gave no error, 2 if a file was
  // left behind, 0 if all is well. Two seconds of stereo need 384000 bytes, far above the 20000
  // allowed; the tone is rendered beforehand, outside the limit.
  const int Code = RunWithFileSizeLimit(20000, [&] {
    TAllBassPlaylists All;
    All.Add(MixPlaylist({{Tone, 0, 2000}}));
    TBassPlaylistsConverter Conv;
    const TMixOutcome R = RunMix(Conv, All, Limited, 2000);
    if (R.Finished || R.Error.isEmpty()) return 1;
    return QDir(Limited).entryList(QDir::Files).isEmpty() ? 0 : 2;
  });
  EXPECT_EQ(Code, 0);
}

namespace {

// The stream of the playlists as a task reads it: its wave input written to a 16-bit WAV file.
// The samples; Complete: the stream counted every sample as read.
std::vector<int16_t> ReadMixStream(TAllBassPlaylists& All, const QString& Dir, int64_t Ms, int Channels, bool& Complete) {
  TBassPlaylistsConverter Conv;
  QString Error;
  Conv.OnFailure = [&](TObject*, const QString& E) { Error = E; };
  // Complete is left untouched on this path, so the caller must set it to false beforehand.
  if (!Conv.StartStream(&All, MixOptions(Channels), Ms)) return {};
  EXPECT_TRUE(Conv.Working());
  TFFEncoder E;
  // Events are not passed to the main thread, so OnTerminate may run on another one; hence the
  // atomic flag.
  E.TriggerEventInMainThread = false;
  std::atomic<bool> Ended{false};
  E.OnTerminate = [&](TObject*, const TTerminateInfo& Info) {
    // A negative index is taken as the end of the whole encoder run; an index from 0 up concerns a
    // single task and must not end the wait.
    if (Info.TaskIndex < 0) Ended = true;
  };
  const QString Out = Dir + QStringLiteral("/stream.wav");
  // The encoder finds the mixer's wave input by its id written as text in place of a file name,
  // and the options that go with it come from the converter.
  const int32_t Task = E.AddTask(QString::number(Conv.StreamInput()->Id()), Conv.StreamInputOptions());
  EXPECT_GE(Task, 0) << E.LastErrMsg().toStdString();
  TOutputOptions O;
  O.Options = QStringLiteral("-c:a pcm_s16le");
  EXPECT_GE(E.SetOutput(Task, Out, O), 0) << E.LastErrMsg().toStdString();
  E.Start(1);
  EXPECT_TRUE(WaitFor([&] { return Ended.load(); }, 60));
  EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
  Complete = Conv.StreamComplete();
  const std::vector<int16_t> S = RenderDecodeAll(Out, 48000, Channels);
  QFile::remove(Out);
  return S;
}

}  // namespace

// The sound mixed as it is read holds every sample of the final file the stages write: tempo, cuts
// inside decoded blocks (MP3 blocks hold 1152 samples), fades, gain, a missing file, clipping sums,
// six channels, tracks crossing the end.
TEST(BassPlaylistsConverter, TheStreamHoldsTheFinalFilesSamples) {
  TWatchdog Watchdog(300);
  const QString Dir = MakeTestDir(QStringLiteral("mixer-stream"));
  const QString A = RenderToneFile(QStringLiteral("ms-a440.wav"), 440, 3);
  const QString B = RenderToneFile(QStringLiteral("ms-b1000.m4a"), 1000, 3);
  const QString M = RenderToneFile(QStringLiteral("ms-m700.mp3"), 700, 3, 44100);
  const QString Full = RenderLevelFile(QStringLiteral("ms-full.wav"), 0.95, 2);
  const QString Six = RenderToneFile(QStringLiteral("ms-six.wav"), 500, 2, 48000, 6);
  struct TCase {
    const char* Name;
    std::vector<std::vector<TMixTrack>> Lists;
    int64_t Ms;
    int Channels = 2;
  };
  // The lengths make tracks meet the limits. In the tempo case M lasts 2167 / 1.5, about 1445 ms,
  // and B after a 100 ms gap 1150 / 0.8, about 1438 ms; together that is some 2982 ms, so B
  // crosses the end at 2700.
  const TCase Cases[] = {
      {"tracks after silences, a missing file, an empty list, a track crossing the end",
       {{{A, 0, 1000, 500}, {B, 1000, 2000, 500}}, {}, {{Dir + "/missing.wav", 0, 300, 0}, {B, 0, 3000, 700}, {A, 0, 1000}}},
       3000},
      {"tempo and cuts inside decoded blocks",
       {{{M, 333, 2500, 0, 0, 0, 100, 1, 1.5f}, {B, 250, 1400, 100, 0, 0, 100, 1, 0.8f}}, {{M, 1017, 2900, 200}}},
       2700},
      {"fades, volume and gain; two full-scale lists clip",
       {{{A, 0, 2000, 0, 700, 900, 60, 1}, {Full, 0, 1500, 0, 0, 0, 150, 2}}, {{Full, 0, 2000}}, {{Full, 100, 2000, 0, 300, 300}}},
       3500},
      {"six channels", {{{Six, 200, 2000, 100, 400, 400}}, {{Six, 0, 1000, 900}}}, 2000, 6},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The two ways get freshly built playlists and their own converter, so nothing the first run
    // changes in its tracks can reach the second.
    std::vector<int16_t> Serial, Streamed;
    {
      TAllBassPlaylists All;
      for (const auto& L : C.Lists) All.Add(MixPlaylist(L));
      TBassPlaylistsConverter Conv;
      const TMixOutcome R = RunMix(Conv, All, Dir, C.Ms, C.Channels);
      ASSERT_TRUE(R.Finished) << R.Error.toStdString();
      Serial = RenderDecodeAll(R.File, 48000, C.Channels);
      QFile::remove(R.File);
    }
    {
      TAllBassPlaylists All;
      for (const auto& L : C.Lists) All.Add(MixPlaylist(L));
      bool Complete = false;
      Streamed = ReadMixStream(All, Dir, C.Ms, C.Channels, Complete);
      EXPECT_TRUE(Complete);
    }
    ASSERT_FALSE(Serial.empty());
    // Must stop the test on a mismatch, because the loop below indexes Streamed up to the size of
    // Serial.
    ASSERT_EQ(Streamed.size(), Serial.size());
    // Finding the first difference gives one failure with a useful position instead of one for
    // each differing sample.
    size_t First = 0;
    while (First < Serial.size() && Serial[First] == Streamed[First]) ++First;
    EXPECT_EQ(First, Serial.size()) << "the first sample that differs";
  }
  // No track at all: no stream.
  TAllBassPlaylists Empty;
  Empty.Add(MixPlaylist({}));
  TBassPlaylistsConverter Conv;
  EXPECT_FALSE(Conv.StartStream(&Empty, MixOptions(), 1000));
  EXPECT_EQ(Conv.StreamInput(), nullptr);
}
