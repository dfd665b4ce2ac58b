// Background waveform extraction: the decoding routine on fixtures made by the ffmpeg tool, the
// three list workers with their hand-overs, cancels and pauses, the one-file worker, and the
// timeline control that owns the workers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <initializer_list>
#include <sys/stat.h>
#include <vector>

#include "engine/project/ProjectLoadCache.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "platform/base/MainThread.h"
#include "platform/media/FFDecoder.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace {

// Runs the event loop until Done answers True (False when it never does: a guard, not a timing).
bool TwtPumpUntil(const std::function<bool()>& Done) { return WaitFor(Done, 120); }

// Runs the event loop until each worker has walked its lists once more and found nothing to do:
// every hand-over of its earlier work has reached the items by then, and nothing further comes
// until the lists change.
bool TwtSettle(std::initializer_list<const TWaveListWorker*> Workers) {
  std::vector<int64_t> Marks;
  for (const TWaveListWorker* W : Workers) Marks.push_back(W->IdleRounds());
  return WaitFor(
      [&] {
        size_t I = 0;
        for (const TWaveListWorker* W : Workers)
          if (W->IdleRounds() <= Marks[I++]) return false;
        return true;
      },
      120);
}

// 4 s of 48 kHz stereo PCM: silence, a -6 dBFS tone, silence, tone, one second each.
QString TwtToneWav() {
  return MakeMediaFile(QStringLiteral("wt-tone48k.wav"),
                       {"-f", "lavfi", "-i",
                        "aevalsrc=0.5*sin(2*PI*440*t)*gte(mod(t\\,2)\\,1)|0.5*sin(2*PI*440*t)*gte(mod(t\\,2)\\,1):s=48000:d=4",
                        "-c:a", "pcm_s16le"});
}

// 4 s of red pictures with AAC sound (a tone) that starts 2 s after the video.
QString TwtLateAudio() {
  return MakeMediaFile(QStringLiteral("wt-late.mp4"),
                       {"-f", "lavfi", "-i", "color=c=red:s=64x48:r=25:d=4", "-itsoffset", "2", "-f", "lavfi", "-i",
                        "aevalsrc=0.5*sin(2*PI*440*t):s=48000:d=2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", "-map", "0:v",
                        "-map", "1:a"});
}

// A long AAC file for extractions that are still running when the test acts.
QString TwtLongAac() {
  return MakeMediaFile(QStringLiteral("wt-long.m4a"),
                       {"-f", "lavfi", "-i", "sine=f=300:r=44100:d=240", "-ac", "2", "-c:a", "aac", "-b:a", "32k"});
}

// The index of the first peak from From on at or above Level, -1 for none.
int64_t TwtFirstAtLeast(const TWavePaintData& W, int64_t From, uint8_t Level) {
  for (int64_t I = std::max<int64_t>(From, 0); I < W.WaveDataPos && I < int64_t(W.WaveData.size()); ++I)
    if (W.WaveData[size_t(I)] >= Level) return I;
  return -1;
}

// The index of the first peak from From on below Level, -1 for none.
int64_t TwtFirstBelow(const TWavePaintData& W, int64_t From, uint8_t Level) {
  for (int64_t I = std::max<int64_t>(From, 0); I < W.WaveDataPos && I < int64_t(W.WaveData.size()); ++I)
    if (W.WaveData[size_t(I)] < Level) return I;
  return -1;
}

TWavePaintData TwtExtract(const QString& File, TWaveExtractRequest Request = {}) {
  TFFDecoder D;
  TWavePaintData W;
  Request.FileName = File;
  ExtractWaveFile(D, W, Request, {}, {});
  return W;
}

std::unique_ptr<TMusicTrack> TwtTrack(const QString& File, int64_t CutBegin, int64_t CutEnd, bool LoadFull = false) {
  auto T = std::make_unique<TMusicTrack>(nullptr);
  T->FileName = File;
  T->Duration = CutEnd;
  T->CutBegin = CutBegin;
  T->CutEnd = CutEnd;
  T->LoadFull = LoadFull;
  return T;
}

std::unique_ptr<TFrame> TwtClip(const QString& File, int32_t CutRight) {
  auto F = std::make_unique<TFrame>(nullptr);
  F->SetIsVideo(true);
  F->SetDuration(CutRight);
  F->SetCutRight(CutRight);
  F->WavePaintData->FileName = File;
  return F;
}

bool TwtCovered(const TMusicTrack* T) { return T->WavePaintData->EqualsTrack(T); }
bool TwtCovered(const TFrame* F) { return F->WavePaintData->EqualsTrack(F); }
bool TwtCovered(const TVideoLayerTrack* L) { return L->WavePaintData->EqualsTrack(L); }

// Every field and every peak of two caches.
void TwtExpectSameCache(const TWavePaintData& Got, const TWavePaintData& Want) {
  EXPECT_EQ(Got.FileName, Want.FileName);
  EXPECT_EQ(Got.StartTime, Want.StartTime);
  EXPECT_EQ(Got.EndTime, Want.EndTime);
  EXPECT_EQ(Got.PixelsPerSecond, Want.PixelsPerSecond);
  EXPECT_EQ(Got.SamplesPerPixels, Want.SamplesPerPixels);
  EXPECT_EQ(Got.Channels, Want.Channels);
  EXPECT_EQ(Got.SamplaRate, Want.SamplaRate);
  EXPECT_EQ(Got.WaveDataPos, Want.WaveDataPos);
  EXPECT_EQ(Got.IsErrorOpen, Want.IsErrorOpen);
  EXPECT_EQ(Got.EndTimeIsEndDecode, Want.EndTimeIsEndDecode);
  EXPECT_TRUE(Got.WaveData == Want.WaveData);
}

}  // namespace

// ---- The decoding routine ----

TEST(WaveExtract, TonePeaksAndEdges) {
  const TWavePaintData W = TwtExtract(TwtToneWav());
  EXPECT_FALSE(W.IsErrorOpen);
  EXPECT_TRUE(W.EndTimeIsEndDecode);
  EXPECT_EQ(W.Channels, 2);
  EXPECT_EQ(W.SamplaRate, 44100);
  EXPECT_EQ(W.PixelsPerSecond, 441);
  EXPECT_EQ(W.SamplesPerPixels, 200);
  EXPECT_EQ(W.StartTime, 0);
  EXPECT_EQ(W.EndTime, 4000);
  EXPECT_NEAR(W.WaveDataPos, 1764, 2);
  // Silence is 0, the tone at half scale about 128; edges at 1 s, 2 s and 3 s.
  EXPECT_EQ(*std::max_element(W.WaveData.begin(), W.WaveData.begin() + 438), 0);
  EXPECT_NEAR(TwtFirstAtLeast(W, 0, 64), 441, 1);
  EXPECT_NEAR(TwtFirstBelow(W, 445, 64), 882, 1);
  EXPECT_NEAR(TwtFirstAtLeast(W, 885, 64), 1323, 1);
  EXPECT_NEAR(W.WaveData[600], 128, 2);
  EXPECT_NEAR(W.WaveData[1500], 128, 2);
}

TEST(WaveExtract, ChannelsAndRates) {
  // Above two channels the layout stays and the rate becomes 44100 Hz unless it is a usual one.
  const QString Six32 = MakeMediaFile(QStringLiteral("wt-6ch32k.wav"),
                                      {"-f", "lavfi", "-i",
                                       "aevalsrc=0.5*sin(2*PI*440*t)*gte(t\\,10)|0|0|0|0|0:s=32000:d=12", "-c:a",
                                       "pcm_s16le"});
  const QString Six48 = MakeMediaFile(QStringLiteral("wt-6ch48k.wav"),
                                      {"-f", "lavfi", "-i", "aevalsrc=0|0|0|0|0|0.5*sin(2*PI*440*t):s=48000:d=1",
                                       "-c:a", "pcm_s16le"});
  // Mono reaches both channels at full level.
  const QString Mono32 = MakeMediaFile(QStringLiteral("wt-mono32k.wav"),
                                       {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t):s=32000:d=1", "-c:a",
                                        "pcm_s16le"});
  struct TCase {
    QString File;
    int32_t Channels, Rate, Pps;
    int64_t Edge;  // the first loud peak
  } Cases[] = {{Six32, 6, 44100, 441, 4410}, {Six48, 6, 48000, 480, 0}, {Mono32, 2, 44100, 441, 0}};
  for (const TCase& C : Cases) {
    const TWavePaintData W = TwtExtract(C.File);
    EXPECT_EQ(W.Channels, C.Channels) << C.File.toStdString();
    EXPECT_EQ(W.SamplaRate, C.Rate) << C.File.toStdString();
    EXPECT_EQ(W.PixelsPerSecond, C.Pps) << C.File.toStdString();
    EXPECT_EQ(W.SamplesPerPixels, 100 * C.Channels) << C.File.toStdString();
    EXPECT_NEAR(TwtFirstAtLeast(W, 0, 64), C.Edge, 1) << C.File.toStdString();
    EXPECT_NEAR(W.WaveData[size_t(C.Edge + 100)], 128, 2) << C.File.toStdString();
  }
}

TEST(WaveExtract, LateSoundAndSeeks) {
  const QString Late = TwtLateAudio();
  // Whole: the two seconds without sound are silence, the tone begins at peak 882.
  const TWavePaintData Whole = TwtExtract(Late);
  EXPECT_FALSE(Whole.IsErrorOpen);
  EXPECT_EQ(Whole.StartTime, 0);
  EXPECT_NEAR(TwtFirstAtLeast(Whole, 0, 64), 882, 3);
  // From a cut at 1500 ms: peak 0 lies at the seek target 1400 ms, the tone still at 2 s.
  TWaveExtractRequest R;
  R.SeekMs = 1500;
  const TWavePaintData Cut = TwtExtract(Late, R);
  EXPECT_EQ(Cut.StartTime, 1400);
  EXPECT_TRUE(Cut.EqualsTrack(Late, 1500, 3500));
  EXPECT_NEAR(TwtFirstAtLeast(Cut, 0, 64), 265, 3);
  // A cut inside the tone file: the tone edge at 3 s stays where it belongs.
  R.SeekMs = 2500;
  const TWavePaintData Tone = TwtExtract(TwtToneWav(), R);
  EXPECT_LE(Tone.StartTime, 2400);
  EXPECT_NEAR(TwtFirstAtLeast(Tone, 0, 64) + Tone.StartTime * 441 / 1000, 1323, 2);
}

TEST(WaveExtract, FilesWithoutUsableSound) {
  const QString Dir = MakeTestDir(QStringLiteral("wt-bad"));
  const QString Text = Dir + QStringLiteral("text.mp3");
  ASSERT_TRUE(WriteTestFile(Text, QByteArray("this is no sound at all\n").repeated(40)));
  const QString Empty = Dir + QStringLiteral("empty.wav");
  ASSERT_TRUE(WriteTestFile(Empty, QByteArray()));
  const QString Fifo = Dir + QStringLiteral("fifo.wav");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const QByteArray Mp4 = ReadTestFile(TwtLateAudio());
  const QString Truncated = Dir + QStringLiteral("truncated.mp4");
  ASSERT_TRUE(WriteTestFile(Truncated, Mp4.left(Mp4.size() / 2)));
  const QByteArray Wav = ReadTestFile(TwtToneWav());
  const QString ShortWav = Dir + QStringLiteral("short.wav");
  ASSERT_TRUE(WriteTestFile(ShortWav, Wav.left(Wav.size() / 2)));
  struct TCase {
    QString File;
    bool Failed;
  } Cases[] = {{Dir + QStringLiteral("missing.wav"), true}, {Text, true}, {Empty, true}, {Fifo, true},
               {Truncated, true}, {ShortWav, false}};
  for (const TCase& C : Cases) {
    const TWavePaintData W = TwtExtract(C.File);
    EXPECT_EQ(W.IsErrorOpen, C.Failed) << C.File.toStdString();
  }
  // A file cut short ends where its sound ends, covering the claimed length.
  const TWavePaintData Short = TwtExtract(ShortWav);
  EXPECT_TRUE(Short.EndTimeIsEndDecode);
  EXPECT_NEAR(Short.WaveDataPos, 882, 2);
  // A file without sound covers with no peaks.
  const TWavePaintData Silent = TwtExtract(MediaFixture(QStringLiteral("red.mp4")));
  EXPECT_FALSE(Silent.IsErrorOpen);
  EXPECT_TRUE(Silent.EndTimeIsEndDecode);
  EXPECT_EQ(Silent.WaveDataPos, 0);
}

TEST(WaveExtract, FileLongerThanItsClaimGrowsTheCache) {
  // A raw stream states no length: the cache grows as the peaks arrive.
  const QString Raw = MakeMediaFile(QStringLiteral("wt-raw.mp3"),
                                    {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t):s=44100:d=3", "-c:a", "libmp3lame", "-f", "mp3",
                                     "-write_xing", "0"});
  const TWavePaintData W = TwtExtract(Raw);
  EXPECT_FALSE(W.IsErrorOpen);
  EXPECT_GE(W.WaveDataPos, 1300);
  EXPECT_GE(int64_t(W.WaveData.size()), int64_t(W.WaveDataPos) - 1);
  EXPECT_GT(W.WaveData[1000], 100);
}

// ---- The list workers ----

TEST(WaveWorkers, TracksClipsAndVideosGetCoveringCachesOnce) {
  const QString Late = TwtLateAudio();
  const QString Tone = TwtToneWav();
  TTrackList Music, Records;
  TMusicTrack* Cut = Music.GetTrack(Music.AddTrack(TwtTrack(Late, 1500, 3500), true));
  TMusicTrack* Voice = Records.GetTrack(Records.AddTrack(TwtTrack(Tone, 0, 4000), true));
  TMusicTrack* Missing = Music.GetTrack(Music.AddTrack(TwtTrack(Late + QStringLiteral(".gone"), 0, 1000), true));
  TFrameList Clips;
  TFrame* Clip = Clips.GetFrame(Clips.AddFrame(TwtClip(Late, 4000)));
  TFrame* Mute = Clips.GetFrame(Clips.AddFrame(TwtClip(MediaFixture(QStringLiteral("red.mp4")), 400)));
  TlayersList Videos;
  auto V = std::make_unique<TVideoLayerTrack>(&Videos);
  V->WavePaintData->FileName = Tone;
  V->VideoCutBgn = 500000;
  V->VideoCutEnd = 3500000;
  TVideoLayerTrack* Video = V.get();
  Videos.AppendLayer(std::move(V));

  TThreadExtractWaves TrackWorker(nullptr, &Music, &Records);
  TThreadExtractFrameWaves ClipWorker(nullptr, &Clips);
  TThreadExtractVideoLayerWaves VideoWorker(nullptr, &Videos);
  TrackWorker.Start();
  ClipWorker.Start();
  VideoWorker.Start();
  ASSERT_TRUE(TwtPumpUntil([&] {
    return TwtCovered(Cut) && TwtCovered(Voice) && Missing->WavePaintData->IsErrorOpen && TwtCovered(Clip) &&
           TwtCovered(Mute) && Video->WavePaintData->EqualsTrack(Video);
  }));
  // Each is extracted once: further rounds leave the caches alone.
  const uint8_t* Peaks[] = {Cut->WavePaintData->WaveData.data(), Voice->WavePaintData->WaveData.data(),
                            Clip->WavePaintData->WaveData.data(), Video->WavePaintData->WaveData.data()};
  const int32_t Positions[] = {Cut->WavePaintData->WaveDataPos, Voice->WavePaintData->WaveDataPos,
                               Clip->WavePaintData->WaveDataPos, Mute->WavePaintData->WaveDataPos};
  ASSERT_TRUE(TwtSettle({&TrackWorker, &ClipWorker, &VideoWorker}));
  EXPECT_EQ(Peaks[0], Cut->WavePaintData->WaveData.data());
  EXPECT_EQ(Peaks[1], Voice->WavePaintData->WaveData.data());
  EXPECT_EQ(Peaks[2], Clip->WavePaintData->WaveData.data());
  EXPECT_EQ(Peaks[3], Video->WavePaintData->WaveData.data());
  EXPECT_EQ(Positions[3], 0);
  EXPECT_EQ(Mute->WavePaintData->WaveDataPos, 0);
  EXPECT_TRUE(Missing->WavePaintData->IsErrorOpen);
  // Tone edges in place: the cut track's cache starts at 1400 ms, the clip's at the file start.
  EXPECT_EQ(Cut->WavePaintData->StartTime, 1400);
  EXPECT_NEAR(TwtFirstAtLeast(*Cut->WavePaintData, 0, 64), 265, 3);
  EXPECT_NEAR(TwtFirstAtLeast(*Clip->WavePaintData, 0, 64), 882, 3);
  EXPECT_NEAR(TwtFirstAtLeast(*Voice->WavePaintData, 0, 64), 441, 1);
  // A track trimmed further out than its cache is extracted anew.
  Cut->CutBegin = 500;
  ASSERT_TRUE(TwtPumpUntil([&] { return TwtCovered(Cut); }));
  EXPECT_EQ(Cut->WavePaintData->StartTime, 0);
}

TEST(WaveWorkers, RemovedAndChangedItemsMidExtraction) {
  const QString Long = TwtLongAac();
  const QString Tone = TwtToneWav();
  TTrackList Music, Records;
  TMusicTrack* Track = Music.GetTrack(Music.AddTrack(TwtTrack(Long, 0, 240000, true), true));
  TFrameList Clips;
  TFrame* Clip = Clips.GetFrame(Clips.AddFrame(TwtClip(Long, 240000)));
  TThreadExtractWaves TrackWorker(nullptr, &Music, &Records);
  TThreadExtractFrameWaves ClipWorker(nullptr, &Clips);
  TrackWorker.Start();
  ClipWorker.Start();
  // The first partial hand-overs arrive: both are being decoded.
  ASSERT_TRUE(TwtPumpUntil([&] {
    return Track->WavePaintData->WaveDataPos > 0 && Clip->WavePaintData->WaveDataPos > 0;
  }));
  std::vector<std::unique_ptr<TMusicTrack>> Removed = Music.ClearWithoutFree();
  const int32_t RemovedPos = Track->WavePaintData->WaveDataPos;
  Clip->WavePaintData->Clear();
  Clip->SetCutRight(4000);
  Clip->WavePaintData->FileName = Tone;
  // The changed clip gets the new file's peaks, never the old file's.
  ASSERT_TRUE(TwtPumpUntil([&] { return TwtCovered(Clip) && Clip->WavePaintData->EndTimeIsEndDecode; }));
  EXPECT_EQ(Clip->WavePaintData->FileName, Tone);
  EXPECT_NEAR(Clip->WavePaintData->WaveDataPos, 1764, 2);
  EXPECT_NEAR(TwtFirstAtLeast(*Clip->WavePaintData, 0, 64), 441, 1);
  ASSERT_TRUE(TwtSettle({&TrackWorker, &ClipWorker}));
  EXPECT_EQ(Clip->WavePaintData->FileName, Tone);
  EXPECT_NEAR(Clip->WavePaintData->WaveDataPos, 1764, 2);
  // The removed track received nothing after it left its list.
  EXPECT_EQ(Track->WavePaintData->WaveDataPos, RemovedPos);
  EXPECT_FALSE(Track->WavePaintData->EndTimeIsEndDecode);
}

TEST(WaveWorkers, PauseStopsOnlyNewWork) {
  const QString Long = TwtLongAac();
  const QString Tone = TwtToneWav();
  TTrackList Music, Records;
  TMusicTrack* First = Music.GetTrack(Music.AddTrack(TwtTrack(Long, 0, 240000, true), true));
  TThreadExtractWaves Worker(nullptr, &Music, &Records);
  Worker.Start();
  ASSERT_TRUE(TwtPumpUntil([&] { return First->WavePaintData->WaveDataPos > 0; }));
  Worker.PauseExtract();
  TMusicTrack* Second = Music.GetTrack(Music.AddTrack(TwtTrack(Tone, 0, 4000), true));
  // The running extraction goes on to the end; the new track waits.
  ASSERT_TRUE(TwtPumpUntil([&] { return First->WavePaintData->EndTimeIsEndDecode; }));
  ASSERT_TRUE(TwtSettle({&Worker}));
  EXPECT_TRUE(Second->WavePaintData->IsEmpty());
  Worker.ResumeExtract();
  ASSERT_TRUE(TwtPumpUntil([&] { return TwtCovered(Second); }));
  EXPECT_TRUE(TwtCovered(First));
}

TEST(WaveWorkers, ItemsOfOneFileTakeOneDecode) {
  const QString Late = TwtLateAudio();
  const QString Tone = TwtToneWav();
  // Clips and overlay videos of two files, each cut its own way.
  struct TCut {
    QString File;
    int32_t CutLeft, CutRight;
  } Cuts[] = {{Late, 0, 4000}, {Tone, 500, 3500}, {Late, 1500, 2500}, {Tone, 0, 4000}, {Late, 3000, 4000}};
  const TWavePaintData Alone[] = {TwtExtract(Late), TwtExtract(Tone)};
  // With the load caches off every item is decoded on its own: the same caches, one decode each.
  for (const bool Caches : {true, false}) {
    SCOPED_TRACE(Caches);
    SetProjectLoadCachesEnabled(Caches);
    TFrameList Clips;
    TlayersList Videos;
    std::vector<TFrame*> ClipOf;
    std::vector<TVideoLayerTrack*> VideoOf;
    for (const TCut& C : Cuts) {
      auto F = TwtClip(C.File, C.CutRight);
      F->SetCutLeft(C.CutLeft);
      ClipOf.push_back(Clips.GetFrame(Clips.AddFrame(std::move(F))));
      auto V = std::make_unique<TVideoLayerTrack>(&Videos);
      V->WavePaintData->FileName = C.File;
      V->VideoCutBgn = int64_t(C.CutLeft) * 1000;
      V->VideoCutEnd = int64_t(C.CutRight) * 1000;
      VideoOf.push_back(V.get());
      Videos.AppendLayer(std::move(V));
    }
    TThreadExtractFrameWaves ClipWorker(nullptr, &Clips);
    TThreadExtractVideoLayerWaves VideoWorker(nullptr, &Videos);
    ClipWorker.Start();
    VideoWorker.Start();
    const bool Settled = TwtPumpUntil([&] {
      for (size_t i = 0; i < ClipOf.size(); ++i)
        if (!TwtCovered(ClipOf[i]) || !ClipOf[i]->WavePaintData->EndTimeIsEndDecode || !TwtCovered(VideoOf[i]) ||
            !VideoOf[i]->WavePaintData->EndTimeIsEndDecode)
          return false;
      return true;
    });
    const bool Idle = Settled && TwtSettle({&ClipWorker, &VideoWorker});
    SetProjectLoadCachesEnabled(true);
    ASSERT_TRUE(Settled);
    ASSERT_TRUE(Idle);
    EXPECT_EQ(ClipWorker.Extractions(), Caches ? 2 : 5);
    EXPECT_EQ(VideoWorker.Extractions(), Caches ? 2 : 5);
    // Each cache is the one decoding its file alone gives; the items of one file hold one block of peaks.
    for (size_t i = 0; i < ClipOf.size(); ++i) {
      SCOPED_TRACE(i);
      const size_t First = Cuts[i].File == Late ? 0 : 1;
      const TWavePaintData& Clip = *ClipOf[i]->WavePaintData;
      const TWavePaintData& Video = *VideoOf[i]->WavePaintData;
      TwtExpectSameCache(Clip, Alone[First]);
      TwtExpectSameCache(Video, Alone[First]);
      EXPECT_EQ(Clip.WaveData.SharesWith(ClipOf[First]->WavePaintData->WaveData), Caches || i == First);
      EXPECT_EQ(Video.WaveData.SharesWith(VideoOf[First]->WavePaintData->WaveData), Caches || i == First);
    }
  }
}

TEST(WaveWorkers, FileChangedOnDiskIsDecodedAgain) {
  const QString Dir = MakeTestDir(QStringLiteral("wt-changed"));
  const QString File = Dir + QStringLiteral("sound.wav");
  ASSERT_TRUE(WriteTestFile(File, ReadTestFile(TwtToneWav())));
  const QString Shorter = MakeMediaFile(QStringLiteral("wt-tone2s.wav"),
                                        {"-f", "lavfi", "-i", "sine=f=700:r=44100:d=2", "-ac", "2", "-c:a", "pcm_s16le"});
  TFrameList Clips;
  TThreadExtractFrameWaves Worker(nullptr, &Clips);
  Worker.Start();
  const auto AddAndSettle = [&](int32_t CutRight) {
    TFrame* F = Clips.GetFrame(Clips.AddFrame(TwtClip(File, CutRight)));
    EXPECT_TRUE(TwtPumpUntil([&] { return TwtCovered(F) && F->WavePaintData->EndTimeIsEndDecode; }));
    return F;
  };
  TFrame* First = AddAndSettle(4000);
  // The unchanged file: a later clip takes the kept result.
  TFrame* Second = AddAndSettle(3000);
  EXPECT_EQ(Worker.Extractions(), 1);
  TwtExpectSameCache(*Second->WavePaintData, *First->WavePaintData);
  // Rewritten with other sound: the next clip gets the new sound, the clips that had theirs keep it.
  ASSERT_TRUE(WriteTestFile(File, ReadTestFile(Shorter)));
  TFrame* Third = AddAndSettle(2000);
  EXPECT_EQ(Worker.Extractions(), 2);
  TwtExpectSameCache(*Third->WavePaintData, TwtExtract(File));
  EXPECT_EQ(First->WavePaintData->EndTime, 4000);
  // A list without the file lets its result go: a clip of it added later decodes it again.
  Clips.Clear();
  ASSERT_TRUE(TwtSettle({&Worker}));
  AddAndSettle(2000);
  EXPECT_EQ(Worker.Extractions(), 3);
}

TEST(WaveWorkers, FailedFileMarksEachOfItsClips) {
  const QString Dir = MakeTestDir(QStringLiteral("wt-failed"));
  const QString Text = Dir + QStringLiteral("text.mp3");
  ASSERT_TRUE(WriteTestFile(Text, QByteArray("this is no sound at all\n").repeated(40)));
  const QByteArray Mp4 = ReadTestFile(TwtLateAudio());
  const QString Truncated = Dir + QStringLiteral("truncated.mp4");
  ASSERT_TRUE(WriteTestFile(Truncated, Mp4.left(Mp4.size() / 2)));
  const QString Files[] = {Dir + QStringLiteral("missing.wav"), Text, Truncated};
  TFrameList Clips;
  std::vector<TFrame*> Failed;
  for (int32_t Round = 0; Round < 3; ++Round)
    for (const QString& F : Files) Failed.push_back(Clips.GetFrame(Clips.AddFrame(TwtClip(F, 1000 + 500 * Round))));
  TFrame* Good = Clips.GetFrame(Clips.AddFrame(TwtClip(TwtToneWav(), 4000)));
  TThreadExtractFrameWaves Worker(nullptr, &Clips);
  Worker.Start();
  ASSERT_TRUE(TwtPumpUntil([&] {
    for (const TFrame* F : Failed)
      if (!F->WavePaintData->IsErrorOpen) return false;
    return TwtCovered(Good);
  }));
  ASSERT_TRUE(TwtSettle({&Worker}));
  EXPECT_EQ(Worker.Extractions(), 4);
  EXPECT_FALSE(Good->WavePaintData->IsErrorOpen);
}

TEST(WaveWorkers, ClipsLeavingWhileTheirFileDecodes) {
  const QString Long = TwtLongAac();
  TFrameList Clips;
  Clips.AddFrame(TwtClip(Long, 240000));
  Clips.AddFrame(TwtClip(Long, 120000));
  Clips.AddFrame(TwtClip(Long, 60000));
  TThreadExtractFrameWaves Worker(nullptr, &Clips);
  Worker.Start();
  // The first clip leaves the list mid-decode (kept alive here), the next one is freed mid-decode.
  TFrame* Kept = Clips.GetFrame(0);
  ASSERT_TRUE(TwtPumpUntil([&] { return Kept->WavePaintData->WaveDataPos > 0; }));
  std::vector<std::unique_ptr<TFrame>> Left = Clips.ClearWithoutFree();
  const int32_t KeptPos = Kept->WavePaintData->WaveDataPos;
  Clips.AddFrame(std::move(Left[1]));
  Clips.AddFrame(std::move(Left[2]));
  TFrame* Freed = Clips.GetFrame(0);
  ASSERT_TRUE(TwtPumpUntil([&] { return Freed->WavePaintData->WaveDataPos > 0; }));
  ASSERT_TRUE(Clips.DelFrame(Freed));
  TFrame* Last = Clips.GetFrame(0);
  ASSERT_TRUE(TwtPumpUntil([&] { return TwtCovered(Last) && Last->WavePaintData->EndTimeIsEndDecode; }));
  ASSERT_TRUE(TwtSettle({&Worker}));
  EXPECT_EQ(Kept->WavePaintData->WaveDataPos, KeptPos);
  EXPECT_FALSE(Kept->WavePaintData->EndTimeIsEndDecode);
  EXPECT_EQ(Worker.Extractions(), 3);
  TwtExpectSameCache(*Last->WavePaintData, TwtExtract(Long));
}

TEST(WaveWorkers, DestroyingTheControlMidExtractionReturns) {
  const QString Long = TwtLongAac();
  TMusicTrack* Track = nullptr;
  std::unique_ptr<TMusicTrack> Kept;
  {
    auto Control = std::make_unique<TTimeLineEx>(nullptr);
    Control->resize(800, 400);
    Track = Control->TrackList->GetTrack(Control->TrackList->AddTrack(TwtTrack(Long, 0, 240000, true), true));
    Control->FrameList().AddFrame(TwtClip(Long, 240000));
    ASSERT_TRUE(TwtPumpUntil([&] { return Track->WavePaintData->WaveDataPos > 0; }));
    // Keep the track past the control; hand-overs still queued must not reach it.
    Kept = std::move(Control->TrackList->ClearWithoutFree().front());
    Control->TrackList->AddTrack(TwtTrack(Long, 0, 240000, true), true);
    Control.reset();
  }
  const int32_t Pos = Kept->WavePaintData->WaveDataPos;
  // Every call the workers had queued runs before one queued now.
  bool QueuedRan = false;
  PostToMainThread([&] { QueuedRan = true; });
  ASSERT_TRUE(TwtPumpUntil([&] { return QueuedRan; }));
  EXPECT_EQ(Kept->WavePaintData->WaveDataPos, Pos);
  EXPECT_FALSE(TracksExtracting.load());
  EXPECT_FALSE(ClipsExtracting.load());
}

TEST(WaveWorkers, OneFileWorkerReportsEachHandOver) {
  TThreadExtractWaveForTrack Worker(nullptr);
  int32_t Reports = 0;
  Worker.OnFinishExtract = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &Worker);
    ++Reports;
  };
  Worker.WavePaintData.FileName = TwtToneWav();
  Worker.WavePaintData.StartTime = 1500;
  Worker.WavePaintData.EndTime = 3500;
  Worker.Start();
  EXPECT_FALSE(Worker.IsComplete);
  EXPECT_EQ(Worker.WavePaintData.WaveData.size(), 882u);  // sized on the UI thread before the thread runs
  ASSERT_TRUE(TwtPumpUntil([&] { return Reports > 0; }));
  Worker.Stop();
  Worker.Wait();
  EXPECT_TRUE(Worker.IsComplete);
  const TWavePaintData& W = Worker.WavePaintData;
  EXPECT_EQ(W.StartTime, 1500);
  // The tone ends at 2 s and starts again at 3 s: peaks 220 and 661 from 1.5 s.
  EXPECT_NEAR(TwtFirstBelow(W, 0, 64), 220, 2);
  EXPECT_NEAR(TwtFirstAtLeast(W, 230, 64), 661, 2);
}
