/*
 * Mixes playlists into one 16-bit sound in two ways that share the same track reader. For a file,
 * every non-empty playlist is first written to a merge file by a stage of its own, then a final
 * stage sums the merge files; for a stream, a worker sums the readers' blocks in memory ahead of
 * the task that reads them. Stage ends and stream failures return to the main thread as posted
 * calls carrying the run number and an alive flag, so those of a stopped run are dropped.
 * Playlists count in milliseconds, the readers in microseconds.
 */
#include "engine/render/PlaylistMixer.h"

#include "platform/media/DVDTitleReader.h"

#include <soundtouch/SoundTouch.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

#include "engine/audio/AudioPlaylist.h"
#include "foundation/Utils.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/MixKernels.h"

namespace {

// Assembles the sample byte by byte, low byte first, so neither the buffer's alignment nor the
// processor's byte order matters.
int16_t MixerLoadS16(const uint8_t* P) {
  return static_cast<int16_t>(static_cast<uint16_t>(P[0]) | (static_cast<uint16_t>(P[1]) << 8));
}

// The clamp comes before the narrowing: a sum of 40000 is stored as 32767, where a plain cast
// would wrap it to -25536.
void MixerStoreS16(uint8_t* P, int32_t V) {
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(V, -32768, 32767)));
  P[0] = static_cast<uint8_t>(u & 0xff);
  P[1] = static_cast<uint8_t>(u >> 8);
}

// The wave-input options of a stage's input.
QString MixerWaveInputOptions(int32_t SampleRate, int32_t Channels) {
  return QStringLiteral("-f waveinput -ar %1 -ac %2 -sample_fmt s16").arg(SampleRate).arg(Channels);
}

}  // namespace

// ---- Small routines ----

double MixerSaneSpeed(double Speed) { return std::isfinite(Speed) && Speed > 0 ? Speed : 1.0; }

void TEncodeTrackParams::Clear() {
  // Volume is a percentage, so its neutral value is 100 while the times and fades go to 0.
  BeginTime = EndTime = FaderIn = FaderOut = 0;
  Volume = 100;
  VolumeControlMap->Clear();
}

QString CodecToFileExt(const QString& AudioCodec, const QString& VideoCodec) {
  static const std::pair<const char*, const char*> Table[] = {
      {"libfaac", ".mp4"}, {"libmp3lame", ".mp3"}, {"libopencore_amrnb", ".amr"}, {"mp2", ".mp2"},
      {"ac3", ".ac3"},     {"libvorbis", ".ogg"},  {"wmav1", ".wma"},            {"wmav2", ".wma"},
      {"flac", ".flac"},   {"pcm_s16le", ".wav"},
  };
  // The table needs an exact match. Other "pcm_" codecs then share .wav, and for a codec still
  // unknown the video codec decides between .mp3 and .mkv.
  for (const auto& [Codec, Ext] : Table)
    if (AudioCodec == QLatin1String(Codec)) return QLatin1String(Ext);
  if (AudioCodec.contains(QLatin1String("pcm_"))) return QStringLiteral(".wav");
  return VideoCodec == QLatin1String("h263") ? QStringLiteral(".mp3") : QStringLiteral(".mkv");
}

QString MakeUniqueFileName(const QString& Folder, const QString& Name, const QString& Ext, const QStringList& Taken) {
  return GetUniqueFileName(Folder, Name, Ext, QStringLiteral("_"), Taken);
}

// Adds Src onto what Dst already holds, so the caller clears Dst before the first source. V is cut
// to 8 bits and 128 means full volume: a sample of 1000 at V = 64 adds 500. An odd byte at the end
// is left alone.
void MixPcm16(const uint8_t* Src, uint8_t* Dst, int32_t Bytes, int32_t V) {
  const int32_t v = static_cast<uint8_t>(V);
  if (v == 0 || !Src || !Dst) return;
  for (int32_t i = 0; i + 1 < Bytes; i += 2) {
    const int32_t s = MixerLoadS16(Src + i);
    const int32_t d = MixerLoadS16(Dst + i);
    MixerStoreS16(Dst + i, v == 128 ? d + s : d + s * v / 128);
  }
}

// Rounds up to whole sample frames: 32 bytes stay 32 in stereo (4 bytes a frame) but become 36
// with six channels (12 bytes a frame).
int32_t WholeFrameBytes(int32_t MinBytes, int32_t Channels) {
  const int32_t Frame = 2 * std::max(1, Channels);
  return (std::max(0, MinBytes) + Frame - 1) / Frame * Frame;
}

std::unique_ptr<soundtouch::SoundTouch> NewTempoChanger(int32_t Channels, int32_t SampleRate, double Speed) {
  auto Tempo = std::make_unique<soundtouch::SoundTouch>();
  Tempo->setChannels(static_cast<uint>(std::max(1, Channels)));
  Tempo->setSampleRate(static_cast<uint>(std::max(1, SampleRate)));
  AudioTempoSettings(*Tempo, MixerSaneSpeed(Speed));
  return Tempo;
}

void TempoPut(soundtouch::SoundTouch& Tempo, const uint8_t* Data, int32_t Frames, int32_t Channels) {
  if (Frames <= 0) return;
  std::vector<float> In(static_cast<size_t>(Frames) * static_cast<size_t>(Channels));
  // Every 16-bit value is exact in single precision, and so is its quotient by 2^15.
  for (size_t i = 0; i < In.size(); ++i) In[i] = static_cast<float>(MixerLoadS16(Data + 2 * i)) / 32768.0f;
  // SoundTouch counts one sample per channel set, so it is given the frame count and not the
  // number of values in the vector.
  Tempo.putSamples(In.data(), static_cast<uint>(Frames));
}

// Returns sample frames, not bytes, and possibly fewer than MaxFrames; just the frames that came
// are converted and written to Data.
int32_t TempoReceive(soundtouch::SoundTouch& Tempo, uint8_t* Data, int32_t MaxFrames, int32_t Channels) {
  if (MaxFrames <= 0) return 0;
  std::vector<float> Out(static_cast<size_t>(MaxFrames) * static_cast<size_t>(Channels));
  const auto Got = static_cast<int32_t>(Tempo.receiveSamples(Out.data(), static_cast<uint>(MaxFrames)));
  std::vector<int16_t> S(static_cast<size_t>(Got) * static_cast<size_t>(Channels));
  MixKernels::FloatToS16Row(Out.data(), S.data(), S.size());
  for (size_t i = 0; i < S.size(); ++i) MixerStoreS16(Data + 2 * i, S[i]);
  return Got;
}

// ---- A stage ----

// One playlist read as the wave input of a task reads it: each track after its silence, with its
// cut, tempo, fades, volume, envelope and gain. MergeRead answers a block as a wave-input read does
// (bytes, or FFReadEnd once the output's length is reached); it runs on one thread at a time.
class TBassMergeReader {
public:
  TBassMergeReader(TBassPlaylistsConverter* AOwner, int32_t AChannels, int32_t ASampleRate)
      : Owner(AOwner), Channels(AChannels), SampleRate(ASampleRate) {}

  int32_t FrameBytes() const { return 2 * Channels; }
  int32_t MergeRead(uint8_t* Buffer, const TInputWaveInfo& Info);
  void ApplyVolume(uint8_t* Buffer, int32_t Bytes, int64_t TimeStamp) const;
  void CloseTrack();
  // Reads one block of the open track into Buffer (at most Count bytes), skipping what lies before
  // the cut; below 1 at the end.
  int32_t ReadTrack(uint8_t* Buffer, int32_t Count);
  void Log(const QString& Line) const { Owner->AddLog(Line); }

  TBassPlaylistsConverter* Owner;
  const int32_t Channels;
  const int32_t SampleRate;
  // AudioFiles and TracksParams run in parallel: the same index is the same track, and NewReader
  // appends to both together.
  std::vector<TSoundParams> AudioFiles;
  std::vector<std::unique_ptr<TEncodeTrackParams>> TracksParams;
  TVolumeMapControl PlaylistMap;
  // The open or next track. It moves forward and not back, so the time stamps given to MergeRead
  // must not decrease.
  int32_t IndexAudio = 0;
  std::unique_ptr<TFFDecoder> Decoder;
  // Set after a seek: the next ReadTrack still has to drop the samples before the cut.
  bool SkipToCut = false;
  // The tempo changer has been told to give out its rest; nothing more is read for this track.
  bool Flushed = false;
  std::unique_ptr<soundtouch::SoundTouch> Tempo;
  std::vector<uint8_t> Scratch;  // a block on its way into the tempo changer
  std::vector<uint8_t> Dropped;  // what lies before a cut
};

// One stage of the converter: an encoder task fed by a wave-input adapter, reading a playlist into
// its merge file, or (the final stage) summing the merge files.
class TBassMixStage {
public:
  TBassMixStage(TBassPlaylistsConverter* AOwner, int32_t APlaylistIndex)
      : Owner(AOwner),
        PlaylistIndex(APlaylistIndex),
        Channels(std::max(1, AOwner->FVideoOptions.AudioChannels)),
        SampleRate(std::max(1, AOwner->FVideoOptions.AudioSampleRate)) {}
  ~TBassMixStage() {
    // The encoder is stopped before the handler is taken away, because its worker calls that
    // handler, which uses this stage.
    Encoder->Stop(true);
    Adapter->OnReadWaveData = nullptr;
  }

  bool IsFinal() const { return PlaylistIndex < 0; }
  int32_t FrameBytes() const { return 2 * Channels; }
  int32_t FinalRead(uint8_t* Buffer, const TInputWaveInfo& Info);

  TBassPlaylistsConverter* Owner;
  const int32_t PlaylistIndex;  // -1 for the final stage
  const int32_t Channels;
  const int32_t SampleRate;
  QString FileName;
  // The share of this stage's own run, 0 to 1; UpdateProgress turns it into a share of the whole
  // conversion.
  std::atomic<float> Progress{0};
  // Set by StageEnded; the stage itself is freed later, at the next OnTimerStages.
  bool Ended = false;

  // A merge stage: its playlist.
  std::unique_ptr<TBassMergeReader> Reader;

  // The final stage: the merge files, opened on the worker.
  bool OpenMergeFiles();
  QStringList MergeFiles;
  bool Opened = false;
  QString Error;  // set on the worker before its read ends the input; read once the run ended
  std::vector<std::unique_ptr<TFFDecoder>> Decoders;
  // Bytes each decoder has ready in the current round, 0 for one that has ended.
  std::vector<int32_t> ReadSizes;
  std::vector<bool> ReachEOFs;
  std::vector<uint8_t> Scratch;

  // Declared last: stopped (and so no longer reading the fields above) before anything goes.
  std::unique_ptr<TWaveInputAdapter> Adapter = std::make_unique<TWaveInputAdapter>();
  std::unique_ptr<TFFEncoder> Encoder = std::make_unique<TFFEncoder>();
};

void TBassMergeReader::CloseTrack() {
  Decoder.reset();
  Tempo.reset();
  SkipToCut = false;
  Flushed = false;
}

int32_t TBassMergeReader::ReadTrack(uint8_t* Buffer, int32_t Count) {
  const TSoundParams& S = AudioFiles[static_cast<size_t>(IndexAudio)];
  if (SkipToCut) {
    // The seek lands in the block that holds the cut; what lies before it is dropped.
    SkipToCut = false;
    for (;;) {
      // With a null buffer the decoder is asked how many bytes of its current block are left.
      // W.Size - k is then what was already served, which gives the time of the next sample.
      const int32_t k = Decoder->ReadAudio(nullptr, INT32_MAX);
      if (k < 1) return k;
      const TWaveInfo& W = Decoder->WaveInfo();
      const int64_t Served = (W.Size - k) / FrameBytes();
      const int64_t At = W.PTS + Served * 1000000 / SampleRate;
      if (At >= S.CutBegin) break;
      // With the cut at 1000000 and the next sample at 990000, 48000 Hz gives 480 frames to drop,
      // after which the sample time equals the cut and the loop ends. A distance below one sample
      // rounds to 0, so at least one frame is dropped to keep the loop moving.
      const int64_t Drop = std::min<int64_t>(k / FrameBytes(), std::max<int64_t>(1, (S.CutBegin - At) * SampleRate / 1000000));
      // Apart from Scratch, which the tempo path reads the track into.
      Dropped.resize(static_cast<size_t>(Drop * FrameBytes()));
      if (Decoder->ReadAudio(Dropped.data(), static_cast<int32_t>(Drop * FrameBytes())) < 1) return -1;
    }
  }
  return Decoder->ReadAudio(Buffer, Count);
}

// Answers one block of the playlist at Info.TimeStamp: silence in the gaps and after the last
// track, otherwise the current track's samples. The answer may be shorter than the block, and 0
// means that a track has just ended, not the output; a negative one ends the input.
int32_t TBassMergeReader::MergeRead(uint8_t* Buffer, const TInputWaveInfo& Info) {
  if (Owner->FEncodeStop) return FFReadEnd;
  const int64_t TimeStamp = Info.TimeStamp;
  // The output's length ends the input, not the last track, so a playlist that runs out early goes
  // on as silence up to here.
  if (TimeStamp >= Owner->FOutputDuration) return FFReadEnd;
  const int32_t FrameSize = Info.FrameSize / FrameBytes() * FrameBytes();
  if (FrameSize < 1) return FFReadEnd;
  int32_t Result = FrameSize;
  // The block starts as silence, so the early returns below need no further writing.
  std::memset(Buffer, 0, static_cast<size_t>(FrameSize));
  const auto Count = static_cast<int32_t>(TracksParams.size());
  if (IndexAudio >= Count) return Result;
  // A track is closed when its time is over even if its file has more sound; this is what applies
  // the end of the cut.
  if (!TracksParams[static_cast<size_t>(IndexAudio)] || TimeStamp >= TracksParams[static_cast<size_t>(IndexAudio)]->EndTime) {
    Log(QStringLiteral("[TBassPlaylistsConverter.MergeInputWaveData] (TimeStamp > EndTime) File close: ") +
        AudioFiles[static_cast<size_t>(IndexAudio)].FileName);
    CloseTrack();
    ++IndexAudio;
  }
  if (IndexAudio >= Count || !TracksParams[static_cast<size_t>(IndexAudio)] ||
      TimeStamp < TracksParams[static_cast<size_t>(IndexAudio)]->BeginTime)
    return Result;
  const TSoundParams& S = AudioFiles[static_cast<size_t>(IndexAudio)];
  // Silence that ends a track: whole sample frames, so that later samples keep their channels.
  const int32_t ShortSilence = std::min(FrameSize, WholeFrameBytes(32, Channels));
  if (!Decoder) {
    // A DVD title's name is no file: its open tells whether its folder can be read.
    if (!IsDVDFileName(S.FileName) && !QFileInfo::exists(S.FileName)) {
      Log(QStringLiteral("[TBassPlaylistsConverter.MergeInputWaveData] File not found: ") + S.FileName);
      ++IndexAudio;
      return ShortSilence;
    }
    auto D = std::make_unique<TFFDecoder>();
    D->SetDesireAudioChannels(Channels);
    D->SetDesireAudioSampleRate(SampleRate);
    D->SetDesireAudioSampleFormat(AV_SAMPLE_FMT_S16);
    D->SetSoundOnly(true);
    if (!D->LoadFile(S.FileName) || D->AudioStreamCount() < 1) {
      // A file that cannot be read, or has no sound, is silence over its span.
      Log(QStringLiteral("[TBassPlaylistsConverter.MergeInputWaveData] File not loaded: ") + S.FileName);
      ++IndexAudio;
      return Result;
    }
    Log(QStringLiteral("[TBassPlaylistsConverter.MergeInputWaveData] File loaded [%1]: ").arg(IndexAudio) + S.FileName);
    // The seek need not land exactly on the cut. A file with video is sought backward, so that the
    // block holding the cut is not passed over, and SkipToCut has ReadTrack remove the surplus.
    if (S.CutBegin > 0) {
      if (D->VideoStreamCount() > 0)
        D->Seek(S.CutBegin, {sfAny, sfBackward});
      else
        D->Seek(S.CutBegin, {sfAny});
      SkipToCut = true;
    }
    Decoder = std::move(D);
    Flushed = false;
    // A track at normal speed gets no tempo changer and its decoded samples go straight to
    // ApplyVolume.
    if (S.Speed != 1.0f) Tempo = NewTempoChanger(Channels, SampleRate, S.Speed);
  }
  if (!Tempo) {
    // While a cut is still pending, an empty answer here is not taken as the end; ReadTrack
    // decides that once it has skipped to the cut.
    if (Decoder->ReadAudio(nullptr, FrameSize) < 1 && !SkipToCut) {
      Log(QStringLiteral("[TBassPlaylistsConverter.MergeInputWaveData] Result = 0 File close: ") + S.FileName);
      CloseTrack();
      ++IndexAudio;
      return ShortSilence;
    }
    Result = ReadTrack(Buffer, FrameSize);
    if (Result < 1) {
      CloseTrack();
      ++IndexAudio;
      return ShortSilence;
    }
    ApplyVolume(Buffer, Result, TimeStamp);
    return Result;
  }
  // Finished samples are served first. When there are none, another block is fed in, and at the
  // end of the source the rest is flushed out once. Flushed keeps later passes from reading the
  // decoder again.
  for (;;) {
    if (Tempo->numSamples() > 0) {
      const int32_t Want = std::min<int32_t>(static_cast<int32_t>(Tempo->numSamples()), FrameSize / FrameBytes());
      Result = TempoReceive(*Tempo, Buffer, Want, Channels) * FrameBytes();
      ApplyVolume(Buffer, Result, TimeStamp);
      return Result;
    }
    Scratch.resize(static_cast<size_t>(FrameSize));
    const int32_t Got = Flushed ? -1 : ReadTrack(Scratch.data(), FrameSize);
    if (Got < 1) {
      if (!Flushed && Tempo->numUnprocessedSamples() > 0) {
        Tempo->flush();
        Flushed = true;
        continue;
      }
      // The tempo changer is drained: the track ends with no bytes this time.
      CloseTrack();
      ++IndexAudio;
      return 0;
    }
    TempoPut(*Tempo, Scratch.data(), Got / FrameBytes(), Channels);
  }
}

// Scales a block by one factor taken at its first sample, so fades and envelopes move in steps of
// a block. Track volume, envelope and playlist envelope are percentages that multiply: a volume of
// 50 with an envelope of 80 gives 0.4.
void TBassMergeReader::ApplyVolume(uint8_t* Buffer, int32_t Bytes, int64_t TimeStamp) const {
  const TEncodeTrackParams& P = *TracksParams[static_cast<size_t>(IndexAudio)];
  const TSoundParams& S = AudioFiles[static_cast<size_t>(IndexAudio)];
  // The envelope is looked up in source milliseconds, the start of the cut plus the time since the
  // track began.
  const int32_t E = P.VolumeControlMap->GetVolume((S.CutBegin + TimeStamp - P.BeginTime) / 1000);
  double f = P.Volume / 100.0 * E / 100.0;
  // With 250 ms left of a 1000 ms fade the factor is multiplied by 0.25. A fade of 0 skips the
  // division, because MergeRead serves a track just between its BeginTime and EndTime.
  if (P.EndTime - TimeStamp < P.FaderOut) f *= static_cast<double>(P.EndTime - TimeStamp) / static_cast<double>(P.FaderOut);
  if (TimeStamp - P.BeginTime < P.FaderIn)
    f *= static_cast<double>(TimeStamp - P.BeginTime) / static_cast<double>(P.FaderIn);
  const int32_t L = PlaylistMap.Count() > 0 ? PlaylistMap.GetVolume(TimeStamp / 1000) : 100;
  if (L != 100) f *= L / 100.0;
  if (!(f < 1) && !(S.GainVolume > 1)) return;
  if (S.GainVolume > 1) f *= S.GainVolume;
  const double Factor = static_cast<float>(std::max(0.0, f));
  for (int32_t i = 0; i + 1 < Bytes; i += 2) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode: 3 at a factor of
    // 0.5 gives 2, and 1 gives 0.
    const double v = std::nearbyint(MixerLoadS16(Buffer + i) * Factor);
    MixerStoreS16(Buffer + i, static_cast<int32_t>(std::clamp(v, -32768.0, 32767.0)));
  }
}

// Runs on the stage's worker. One unreadable merge file fails the whole mix: Error is filled
// before the input ends, and StageEnded reads it after the run.
bool TBassMixStage::OpenMergeFiles() {
  for (const QString& Name : MergeFiles) {
    auto D = std::make_unique<TFFDecoder>();
    D->SetDesireAudioChannels(Channels);
    D->SetDesireAudioSampleRate(SampleRate);
    D->SetDesireAudioSampleFormat(AV_SAMPLE_FMT_S16);
    D->SetSoundOnly(true);
    if (!D->LoadFile(Name) || D->AudioStreamCount() < 1) {
      Error = QStringLiteral("The mixed sound cannot be read: ") + (D->LastErrMsg().isEmpty() ? Name : D->LastErrMsg());
      return false;
    }
    Decoders.push_back(std::move(D));
  }
  ReadSizes.assign(Decoders.size(), 0);
  ReachEOFs.assign(Decoders.size(), false);
  return true;
}

int32_t TBassMixStage::FinalRead(uint8_t* Buffer, const TInputWaveInfo& Info) {
  if (Owner->FEncodeStop || !Error.isEmpty()) return FFReadEnd;
  if (!Opened) {
    // Set before the attempt, so a failed open is not tried again at the next read.
    Opened = true;
    if (!OpenMergeFiles()) return FFReadEnd;
  }
  const int32_t FrameSize = Info.FrameSize / FrameBytes() * FrameBytes();
  bool AllEnded = true;
  int32_t n = 0;
  for (size_t i = 0; i < Decoders.size(); ++i) {
    ReadSizes[i] = 0;
    if (ReachEOFs[i]) continue;
    const int32_t k = Decoders[i]->ReadAudio(nullptr, FrameSize);
    if (k < 1) {
      ReachEOFs[i] = true;
      Owner->AddLog(QStringLiteral("file reach EOF: ") + Decoders[i]->FileName(), true);
      continue;
    }
    ReadSizes[i] = k;
    AllEnded = false;
    // The round is as long as the shortest block on offer. With 4096 and 1024 bytes ready, both
    // give 1024 and the first keeps the other 3072 for later, so the files stay in step.
    n = n == 0 ? k : std::min(n, k);
  }
  if (AllEnded) {
    Owner->AddLog(QStringLiteral("all error or EOF"), true);
    return -32;
  }
  std::memset(Buffer, 0, static_cast<size_t>(n));
  Scratch.resize(static_cast<size_t>(n));
  // The sum is clipped after each file, so the order counts: 30000 + 10000 - 10000 gives 22767,
  // while 30000 - 10000 + 10000 gives 30000. The stream adds its lanes in the same playlist order
  // to get equal samples.
  for (size_t i = 0; i < Decoders.size(); ++i)
    if (ReadSizes[i] > 0 && Decoders[i]->ReadAudio(Scratch.data(), n) == n) MixPcm16(Scratch.data(), Buffer, n, 128);
  return n;
}

// ---- The mix as it is read ----

// Every non-empty playlist's reader, summed as the final stage sums their merge files, made by a
// worker of its own ahead of the task that reads the adapter: no file is written or read. Each
// reader is asked for its blocks as a merge task's wave input asks (the same sizes and time stamps),
// so that every sample equals the final file's. The worker keeps at most Capacity bytes ahead; a
// reader that finds none yet is asked again (the worker wakes it), so a slow mix holds the reader
// back and never gives it silence in place of sound.
class TBassMixStream {
public:
  TBassMixStream(TBassPlaylistsConverter* AOwner, std::vector<std::unique_ptr<TBassMergeReader>> Readers, int32_t AChannels,
                 int32_t ASampleRate, int64_t Duration)
      : Owner(AOwner),
        Channels(AChannels),
        SampleRate(ASampleRate),
        Total(av_rescale(Duration, ASampleRate, 1000000)),
        Capacity(int64_t(ASampleRate) * 2 * AChannels * 2) {
    // Every lane gets its own wave-input state, so each reader sees a clock that advances by what
    // that reader has delivered.
    for (auto& R : Readers) {
      TLane L;
      L.Reader = std::move(R);
      L.Info = WaveInputStart(SampleRate, Channels);
      L.Block.resize(static_cast<size_t>(L.Info.FrameSize));
      Lanes.push_back(std::move(L));
    }
    Adapter->OnReadWaveData = [this](TObject*, uint8_t* Buffer, TInputWaveInfo& Info) { return Read(Buffer, Info); };
  }
  ~TBassMixStream() {
    // The worker is joined before the adapter goes, because Run signals the adapter after every
    // block.
    Stop();
    Adapter.reset();
  }

  // The handlers have to be set before this: a short mix can end or fail before the call returns.
  void Start() { Worker = std::thread([this] { Run(); }); }
  // Ends the worker and waits for it; the reader is answered the end from now on.
  void Stop() {
    {
      std::lock_guard lock(Lock);
      // The flag changes under the lock, so the worker cannot miss the wake-up between testing its
      // condition and going to sleep. A second Stop, or one before Start, finds no joinable thread
      // and just returns.
      Stopped = true;
    }
    Wake.notify_all();
    if (Worker.joinable()) Worker.join();
  }
  void SetPaused(bool Value) {
    {
      std::lock_guard lock(Lock);
      Paused = Value;
    }
    Wake.notify_all();
  }
  bool Complete() const {
    std::lock_guard lock(Lock);
    // Ended alone says that the worker is done; the queue must also be empty, or the last samples
    // have not been taken yet.
    return Ended && Queued == 0 && Error.isEmpty();
  }
  // Needs no lock, since Made is atomic; an output of length 0 counts as complete.
  float Progress() const { return Total > 0 ? 100.0f * float(Made) / float(Total) : 100.0f; }

  int32_t FrameBytes() const { return 2 * Channels; }

  TBassPlaylistsConverter* Owner;
  const int32_t Channels;
  const int32_t SampleRate;
  const int64_t Total;     // sample frames of the output
  const int64_t Capacity;  // bytes made ahead at most
  std::function<void()> OnEnded;
  std::function<void(const QString& Error)> OnError;
  // Declared last: detached (no read runs any more) before the rest goes.
  std::unique_ptr<TWaveInputAdapter> Adapter = std::make_unique<TWaveInputAdapter>();

private:
  // One playlist's reader with the bytes it has made beyond what the sum has used. The worker
  // alone touches it, so it needs no lock.
  struct TLane {
    std::unique_ptr<TBassMergeReader> Reader;
    TInputWaveInfo Info;
    std::vector<uint8_t> Block;  // a read of the reader
    std::vector<uint8_t> Made;   // bytes read and not yet summed
    size_t At = 0;               // of Made, summed
    bool Ended = false;
  };

  // The reader's side of the adapter, on the reading task's worker.
  int32_t Read(uint8_t* Buffer, const TInputWaveInfo& Info) {
    int32_t Taken = 0;
    {
      std::lock_guard lock(Lock);
      // A stopped or failed mix never ends the stream: the task is stopped instead.
      if (Stopped || !Error.isEmpty()) return Stopped ? FFReadEnd : FFReadAgain;
      // Whole sample frames are handed out, so the channels keep their places from one read to the
      // next.
      const int32_t Want = Info.FrameSize / FrameBytes() * FrameBytes();
      while (Taken < Want && !Ready.empty()) {
        std::vector<uint8_t>& Front = Ready.front();
        const auto n = static_cast<int32_t>(std::min<size_t>(size_t(Want - Taken), Front.size() - FrontAt));
        std::memcpy(Buffer + Taken, Front.data() + FrontAt, static_cast<size_t>(n));
        Taken += n;
        FrontAt += static_cast<size_t>(n);
        if (FrontAt == Front.size()) {
          Ready.pop_front();
          FrontAt = 0;
        }
      }
      Queued -= Taken;
      // The end is reported after the queue has run dry, so samples made before Ended was set are
      // still delivered first.
      if (Taken == 0) return Ended ? FFReadEnd : FFReadAgain;
    }
    // Taking bytes may have made room below Capacity, which the worker waits for.
    Wake.notify_all();
    return Taken;
  }

  // Lane L holds at least Bytes not yet summed, or has ended.
  void Fill(TLane& L, size_t Bytes) {
    while (!L.Ended && L.Made.size() - L.At < Bytes) {
      // MergeRead may answer less than a block, or 0 between two tracks, so the loop asks again
      // until there are enough bytes; a negative answer ends the lane.
      const int32_t Answer = L.Reader->MergeRead(L.Block.data(), L.Info);
      if (Answer < 0) {
        L.Ended = true;
        break;
      }
      // Moves the lane's clock on by the bytes taken, so the next block is asked for at its proper
      // time.
      const int32_t Taken = WaveInputTake(L.Info, std::min(Answer, L.Info.FrameSize));
      L.Made.insert(L.Made.end(), L.Block.begin(), L.Block.begin() + Taken);
    }
  }

  void Run() {
    // An exception that left the thread's function would end the program, so both catches turn it
    // into an error of the mix.
    try {
      const int32_t BlockFrames = 1024;
      for (;;) {
        {
          std::unique_lock lock(Lock);
          // Waits until a whole block fits. For stereo at 48000 Hz Capacity is 384000 bytes, two
          // seconds, and a block is 4096, so work resumes once at most 379904 bytes are queued.
          Wake.wait(lock, [&] { return Stopped || (!Paused && Queued + BlockFrames * FrameBytes() <= Capacity); });
          if (Stopped) return;
        }
        const int64_t Left = Total - Made;
        // The last block is cut to what the output still needs; an output of length 0 gives an
        // empty sum, which ends the mix at once.
        const auto Frames = static_cast<int32_t>(std::min<int64_t>(BlockFrames, Left));
        std::vector<uint8_t> Sum;
        if (Frames > 0) {
          const auto Want = static_cast<size_t>(Frames) * static_cast<size_t>(FrameBytes());
          Sum.assign(Want, 0);
          // Sample by sample the clipped sum of every lane that still has that sample, in order.
          size_t Length = 0;
          for (TLane& L : Lanes) {
            // Decoding happens outside the lock, so a slow file does not keep Read from handing
            // out blocks already queued.
            Fill(L, Want);
            const size_t n = std::min(Want, L.Made.size() - L.At);
            MixPcm16(L.Made.data() + L.At, Sum.data(), static_cast<int32_t>(n), 128);
            L.At += n;
            Length = std::max(Length, n);
            // Used bytes are removed after more than 65536 have piled up, so the vector stays
            // bounded without moving its rest down at every block.
            if (L.At > (size_t(1) << 16)) {
              L.Made.erase(L.Made.begin(), L.Made.begin() + static_cast<std::ptrdiff_t>(L.At));
              L.At = 0;
            }
          }
          // The block shrinks to the longest lane. When no lane had anything left it is empty,
          // which also ends the mix.
          Sum.resize(Length);
        }
        const bool Last = Sum.empty() || Made + int64_t(Sum.size()) / FrameBytes() >= Total;
        {
          std::lock_guard lock(Lock);
          Made += int64_t(Sum.size()) / FrameBytes();
          Queued += int64_t(Sum.size());
          if (!Sum.empty()) Ready.push_back(std::move(Sum));
          // Set under the same lock as the last block's queuing, so a reader cannot see the end
          // before that block.
          Ended = Last;
        }
        // Wakes a reading task that was told to ask again, and after the last block lets it learn
        // of the end.
        Adapter->Signal();
        if (Last) {
          // The readers' decoders are done with.
          for (TLane& L : Lanes) L.Reader.reset();
          if (OnEnded) OnEnded();
          return;
        }
      }
    } catch (const std::exception& E) {
      Failed(ExceptionMessage(E));
    } catch (...) {
      Failed(QStringLiteral("The sound of the video could not be mixed"));
    }
  }

  void Failed(const QString& Text) {
    {
      std::lock_guard lock(Lock);
      // The stored text must not be empty, because Read and Complete take an empty Error to mean
      // that nothing failed.
      Error = Text.isEmpty() ? QStringLiteral("The sound of the video could not be mixed") : Text;
    }
    if (OnError) OnError(Text);
  }

  std::vector<TLane> Lanes;  // the worker's
  // Counts sample frames of the output, unlike the Made of a lane, which holds bytes.
  std::atomic<int64_t> Made{0};  // sample frames made (the worker writes it)
  mutable std::mutex Lock;  // guards every field below
  std::condition_variable Wake;
  std::deque<std::vector<uint8_t>> Ready;
  // Bytes of the front block already handed out; it returns to 0 whenever that block is removed.
  size_t FrontAt = 0;
  // Bytes in Ready not yet handed out, the used part of the front block already taken off.
  int64_t Queued = 0;
  bool Ended = false;
  bool Stopped = false;
  bool Paused = false;
  QString Error;
  std::thread Worker;
};

// ---- The converter ----

TBassPlaylistsConverter::TBassPlaylistsConverter() = default;

TBassPlaylistsConverter::~TBassPlaylistsConverter() {
  *FAlive = false;
  // FAlive is shared with the posted calls, so one that runs after this object is gone returns
  // before touching it. The stream and the stages are ended before the merge files are deleted, as
  // they may still read or write them.
  FStop = true;
  FEncodeStop = true;
  FStream.reset();
  FreeStages();
  DeleteMergeFiles();
}

// Stage and mix workers call this too, so OnLog can run on their threads. It is called outside the
// lock, so a handler may call Log. Lines without Keep go to the handler alone and are not stored.
void TBassPlaylistsConverter::AddLog(const QString& Line, bool Keep) {
  if (Keep) {
    std::lock_guard lock(FLogLock);
    FLog << Line;
  }
  if (OnLog) OnLog(Line);
}

QStringList TBassPlaylistsConverter::Log() const {
  std::lock_guard lock(FLogLock);
  return FLog;
}

QString TBassPlaylistsConverter::StartConvert(const QString& OutFileName, TAllBassPlaylists* AllTrackList,
                                              const TOldOutputOptions& OO, int64_t TotalDuration, bool ForcedStart) {
  {
    std::lock_guard lock(FLogLock);
    FLog.clear();
  }
  FStream.reset();
  FWorking = false;
  FPaused = false;
  FStop = false;
  if (!AllTrackList || AllTrackList->GetCountTracks() < 1) {
    // Nothing to mix counts as finished, and the event comes before StartConvert returns.
    if (OnFinishConverter) OnFinishConverter(this);
    return QString();
  }
  FWorking = true;
  FVideoOptions = OO;
  // Until the final stage starts this holds the caller's name, whose folder takes the merge files;
  // StartFinalStage then puts the real output name here.
  FOutputFile = OutFileName;
  FOutputDuration = std::max<int64_t>(0, TotalDuration) * 1000;
  FAllPlaylists = AllTrackList;
  FPlaylistCount = static_cast<int32_t>(AllTrackList->List.size());
  FMergesDone = 0;
  FActivePlaylistIndex = 0;
  FConvertedAudioMerge.clear();
  FEncodeStop = false;
  FEncodeProgress = 0;
  FinalAudioStarting = false;
  // Calls posted by an earlier run carry the old number and are dropped when they arrive.
  ++FRun;
  if (ForcedStart)
    OnTimerStages();
  else
    PostStages();
  return QFileInfo::exists(FOutputFile) ? FOutputFile : QString();
}

bool TBassPlaylistsConverter::StartStream(TAllBassPlaylists* AllTrackList, const TOldOutputOptions& OO,
                                          int64_t TotalDuration) {
  {
    std::lock_guard lock(FLogLock);
    FLog.clear();
  }
  // Stop sets FStop and FEncodeStop, so both are cleared after it; with FEncodeStop still set the
  // readers would end at their first block.
  Stop();
  FStream.reset();
  FStop = false;
  FEncodeStop = false;
  FPaused = false;
  FEncodeProgress = 0;
  if (!AllTrackList || AllTrackList->GetCountTracks() < 1) return false;
  ++FRun;
  FVideoOptions = OO;
  FOutputFile.clear();
  FOutputDuration = std::max<int64_t>(0, TotalDuration) * 1000;
  FAllPlaylists = AllTrackList;
  FPlaylistCount = static_cast<int32_t>(AllTrackList->List.size());
  FConvertedAudioMerge.clear();
  std::vector<std::unique_ptr<TBassMergeReader>> Readers;
  // Playlists without tracks get no lane. The readers are built here, on the calling thread, so
  // the worker does not walk the playlists itself.
  for (int32_t i = 0; i < FPlaylistCount; ++i)
    if (TBassPlaylist* P = AllTrackList->List.value(i); P && P->Count() > 0) Readers.push_back(NewReader(i));
  FStream = std::make_unique<TBassMixStream>(this, std::move(Readers), std::max(1, OO.AudioChannels),
                                             std::max(1, OO.AudioSampleRate), FOutputDuration);
  FStream->OnEnded = [this] {
    FEncodeProgress = 100;
    if (OnStreamEnded) OnStreamEnded();
  };
  // Raised on the mix worker, but Fail stops the stream and so joins that worker, which cannot
  // join itself; the failure is therefore posted to the main thread.
  FStream->OnError = [this, Run = FRun, Alive = FAlive](const QString& Error) {
    PostToMainThread([this, Run, Alive, Error] {
      if (!*Alive || Run != FRun || FStop) return;
      Fail(Error);
    });
  };
  FWorking = true;
  FStream->Start();
  return true;
}

TWaveInputAdapter* TBassPlaylistsConverter::StreamInput() const { return FStream ? FStream->Adapter.get() : nullptr; }

QString TBassPlaylistsConverter::StreamInputOptions() const {
  return FStream ? MixerWaveInputOptions(FStream->SampleRate, FStream->Channels) : QString();
}

bool TBassPlaylistsConverter::StreamComplete() const { return FStream && FStream->Complete(); }

// A stream reports the samples it has made; a file conversion reports the value UpdateProgress
// keeps. Both run from 0 to 100.
float TBassPlaylistsConverter::EncodeProgress() const { return FStream ? FStream->Progress() : FEncodeProgress.load(); }

void TBassPlaylistsConverter::PostStages() {
  if (FStop) return;
  PostToMainThread([this, Run = FRun, Alive = FAlive] {
    // Alive is tested first, because FRun and FStop belong to an object that may no longer exist.
    if (!*Alive || Run != FRun || FStop) return;
    OnTimerStages();
  });
}

// Moves the conversion one step on: frees ended stages, starts the merges that may run, and once
// no stage is left starts the final one or finishes. It runs again after the end of each stage.
void TBassPlaylistsConverter::OnTimerStages() {
  if (FStop) return;
  // Stages that ended are freed: their encoders have stopped.
  std::erase_if(FStages, [](const std::unique_ptr<TBassMixStage>& S) { return S->Ended; });
  // Without Parallel one merge runs at a time. The index is advanced before the start, so no
  // playlist is begun twice.
  while (FActivePlaylistIndex < FPlaylistCount && !FEncodeStop && (Parallel || FStages.empty())) {
    const int32_t Index = FActivePlaylistIndex++;
    TBassPlaylist* Playlist = FAllPlaylists->List.value(Index);
    if (!Playlist || Playlist->Count() < 1) {
      // An empty playlist counts as done, so that the merges together still fill the first half of
      // the progress.
      ++FMergesDone;
      continue;
    }
    // A failed start has already gone through Fail, which stopped the run and freed the stages, so
    // nothing more may be started.
    if (!StartMergeStage(Index)) return;
  }
  if (!FStages.empty()) return;
  // No stage is left here, so with FinalAudioStarting set the final file is complete and the merge
  // files can go. The state is cleared before the event, so its handler finds an idle converter.
  if (FinalAudioStarting || FEncodeStop) {
    FreeStages();
    DeleteMergeFiles();
    FWorking = false;
    FPaused = false;
    FEncodeProgress = 100;
    if (OnFinishConverter) OnFinishConverter(this);
    return;
  }
  StartFinalStage();
}

TOutputOptions TBassPlaylistsConverter::MakeStageOutput(const QString& Name, QString& FileName) const {
  TOldOutputOptions O;
  InitOldOutputOptions(O);
  // Merge files and the final file are uncompressed, so the second pass adds no coding loss.
  O.AudioCodec = QStringLiteral("pcm_s16le");
  O.AudioChannels = FVideoOptions.AudioChannels;
  O.AudioSampleRate = FVideoOptions.AudioSampleRate;
  O.FileExt = QStringLiteral(".wav");
  O.TimeLength = FOutputDuration;
  O.DisableVideo = true;
  // A stage's file appears only once it is complete: the names of the merges begun count as taken.
  FileName = MakeUniqueFileName(QFileInfo(FOutputFile).path(), Name, QStringLiteral(".wav"), FConvertedAudioMerge);
  O.FileName = FileName;
  TOutputOptions Output;
  MakeAudioOutputOptions(O, Output);
  // Lets FFmpeg switch to the RF64 header when a WAV outgrows its 4 GB size fields; at 48000 Hz
  // stereo, 192000 bytes a second, that is after about 6.2 hours.
  AppendOutputOption(QStringLiteral("-rf64 auto"), Output);
  return Output;
}

bool TBassPlaylistsConverter::LaunchStage(std::unique_ptr<TBassMixStage> Stage, const QString& Name) {
  // S stays valid after the unique_ptr moves into FStages, since the stage itself does not move.
  TBassMixStage* S = Stage.get();
  S->Adapter->OnReadWaveData = [S](TObject*, uint8_t* Buffer, TInputWaveInfo& Info) {
    return S->IsFinal() ? S->FinalRead(Buffer, Info) : S->Reader->MergeRead(Buffer, Info);
  };
  const int32_t Task = S->Encoder->AddTask(QString::number(S->Adapter->Id()),
                                           TInputOptions{QString::number(S->Adapter->Id()),
                                                         MixerWaveInputOptions(S->SampleRate, S->Channels), QString()});
  const TOutputOptions Output = MakeStageOutput(Name, S->FileName);
  // The stage is not in FStages yet, so Fail does not free it here; it goes when this function
  // returns.
  if (Task < 0 || S->Encoder->SetOutput(Task, S->FileName, Output) < 0) {
    const QString Error = S->Encoder->LastErrMsg();
    AddLog(QStringLiteral("[TBassPlaylistsConverter.CreateMergeAudio] Cannot do convert, error: ") + Error);
    if (QFileInfo::exists(S->FileName)) QFile::remove(S->FileName);
    Fail(Error.isEmpty() ? QStringLiteral("The sound of the video cannot be written: ") + S->FileName : Error);
    return false;
  }
  // Recorded before the encoder starts, so the next merge avoids the name and a Stop during this
  // run deletes the file.
  if (!S->IsFinal()) FConvertedAudioMerge << S->FileName;
  S->Encoder->OnProgress = [this, S, Run = FRun](TObject*, TProgressInfo* Info) {
    if (Run != FRun || FStop || !Info) return;
    S->Progress = Info->TotalDuration > 0 ? std::clamp(static_cast<float>(Info->CurrentDuration) /
                                                           static_cast<float>(Info->TotalDuration),
                                                       0.0f, 1.0f)
                                          : 1.0f;
    UpdateProgress();
    // A stage started after a pause is held at its first report.
    if (FPaused && S->Encoder->Working() && !S->Encoder->Paused()) S->Encoder->Pause();
  };
  // The stage may be freed by what its end starts: the end is handled by a call of its own.
  S->Encoder->OnTerminate = [this, S, Run = FRun, Alive = FAlive](TObject*, const TTerminateInfo& Info) {
    PostToMainThread([this, S, Run, Alive, Info] {
      // Stop raises FRun before it frees the stages, so this test also keeps a stale call from
      // using S after its stage is gone.
      if (!*Alive || Run != FRun || FStop) return;
      StageEnded(S, Info);
    });
  };
  // Added before the start, so that the first progress report already finds the stage in the list.
  FStages.push_back(std::move(Stage));
  S->Encoder->Start(1);
  if (OnStage) OnStage(S->PlaylistIndex, true);
  if (FWorking && FPaused) S->Encoder->Pause();
  return true;
}

std::unique_ptr<TBassMergeReader> TBassPlaylistsConverter::NewReader(int32_t PlaylistIndex) {
  TBassPlaylist* Playlist = FAllPlaylists->List.value(PlaylistIndex);
  auto Reader = std::make_unique<TBassMergeReader>(this, std::max(1, FVideoOptions.AudioChannels),
                                                   std::max(1, FVideoOptions.AudioSampleRate));
  Reader->PlaylistMap.Assign(Playlist->VolumeMapControl());
  // The end of the previous track in microseconds, from which the next track's silence is counted.
  int64_t a = 0;
  for (int32_t i = 0; i < Playlist->Count(); ++i) {
    const TBassTrack* T = Playlist->GetItem(i);
    if (!T) continue;
    TSoundParams S;
    S.FileName = T->FileName;
    S.Speed = static_cast<float>(MixerSaneSpeed(T->Speed));
    S.GainVolume = std::isfinite(T->GainVolume) ? std::clamp(T->GainVolume, 0.0, 100.0) : 1.0;
    S.CutBegin = std::max<int64_t>(0, T->CutBegin) * 1000;
    // A cut whose end lies before its start becomes an empty track instead of one with a negative
    // length.
    S.CutEnd = std::max(S.CutBegin, std::max<int64_t>(0, T->CutEnd) * 1000);
    const int64_t Cut = S.CutEnd - S.CutBegin;
    // The length in the output: a cut of 10000 ms at speed 2 lasts 5000000 microseconds.
    S.Duration = static_cast<int64_t>(static_cast<double>(Cut / 1000) / S.Speed * 1000.0);
    S.Tag = i;
    auto P = std::make_unique<TEncodeTrackParams>();
    // For a cut of 1000 ms, fades of 800 and 600 do not fit together, so both become 500.
    P->FaderIn = std::max<int64_t>(0, T->FaderIn) * 1000;
    P->FaderOut = std::max<int64_t>(0, T->FaderOut) * 1000;
    // Fades that do not fit share the source cut.
    if (Cut < P->FaderIn + P->FaderOut) P->FaderIn = P->FaderOut = Cut / 2;
    P->Volume = std::clamp(T->VolumeTrack, 0, 10000);
    // The silence may be negative, as it is after a transition on the clip playlists, and then
    // pulls the start back; the start cannot go below 0.
    P->BeginTime = std::max<int64_t>(0, a + T->BeforeSilent * 1000);
    P->EndTime = P->BeginTime + S.Duration;
    if (T->VolumeMapControlTrack) P->VolumeControlMap->Assign(T->VolumeMapControlTrack);
    a = P->EndTime;
    const bool Crosses = FOutputDuration < P->EndTime;
    // The fade-out is measured from EndTime, so a track cut off by the output's length still fades
    // out before that end. The tracks after it are left out.
    if (Crosses) P->EndTime = FOutputDuration;
    Reader->AudioFiles.push_back(std::move(S));
    Reader->TracksParams.push_back(std::move(P));
    if (Crosses) break;
  }
  return Reader;
}

bool TBassPlaylistsConverter::StartMergeStage(int32_t PlaylistIndex) {
  auto Stage = std::make_unique<TBassMixStage>(this, PlaylistIndex);
  Stage->Reader = NewReader(PlaylistIndex);
  return LaunchStage(std::move(Stage), QStringLiteral("MergeAudio"));
}

bool TBassPlaylistsConverter::StartFinalStage() {
  auto Stage = std::make_unique<TBassMixStage>(this, -1);
  if (FConvertedAudioMerge.isEmpty()) {
    Fail(QStringLiteral("No sound was mixed"));
    return false;
  }
  // The merge files are opened by the stage's worker at its first read, so that the next stage
  // follows the last merge at once.
  Stage->MergeFiles = FConvertedAudioMerge;
  // Set before the launch, because UpdateProgress uses it to place the final stage in the second
  // half.
  FinalAudioStarting = true;
  TBassMixStage* S = Stage.get();
  if (!LaunchStage(std::move(Stage), QStringLiteral("FinalMerge"))) return false;
  FOutputFile = S->FileName;
  return true;
}

void TBassPlaylistsConverter::StageEnded(TBassMixStage* Stage, const TTerminateInfo& Info) {
  // The end of the whole run is the report with a negative task index; those of single tasks are
  // passed over.
  if (Info.TaskIndex >= 0) return;
  // Tested before Finished: a merge file that could not be opened ends the input like a normal
  // end, so the run itself may count as finished.
  if (!Stage->Error.isEmpty()) {
    Fail(Stage->Error);
    return;
  }
  if (!Info.Finished) {
    // A stage whose run died leaves no usable sound.
    Fail(Info.ExceptionMsg.isEmpty() ? QStringLiteral("The sound of the video was not finished") : Info.ExceptionMsg);
    return;
  }
  Stage->Ended = true;
  Stage->Progress = 1;
  if (OnStage) OnStage(Stage->PlaylistIndex, false);
  if (!Stage->IsFinal()) ++FMergesDone;
  UpdateProgress();
  PostStages();
}

void TBassPlaylistsConverter::UpdateProgress() {
  if (FPlaylistCount < 1) {
    FEncodeProgress = 100;
    return;
  }
  if (FinalAudioStarting) {
    float p = 0;
    for (const auto& S : FStages)
      if (S->IsFinal()) p = S->Progress;
    FEncodeProgress = p * 50 + 50;
    return;
  }
  // The merges share the first 50 percent. With four playlists each is worth 12.5, so two done and
  // a third at 0.4 give 25 + 5 = 30; a final stage at 0.5 gives 75.
  const auto x = static_cast<float>(50.0 / FPlaylistCount);
  float Sum = x * static_cast<float>(FMergesDone);
  // Ended stages are left out, since FMergesDone already counts them.
  for (const auto& S : FStages)
    if (!S->Ended) Sum += S->Progress * x;
  FEncodeProgress = std::min(Sum, 50.0f);
}

void TBassPlaylistsConverter::Fail(const QString& Error) {
  // Read before Stop, which clears it; a second failure of the same run then raises no further
  // event.
  const bool WasWorking = FWorking;
  Stop();
  if (FinalAudioStarting && QFileInfo::exists(FOutputFile)) QFile::remove(FOutputFile);
  if (WasWorking && OnFailure) OnFailure(this, Error);
}

void TBassPlaylistsConverter::FreeStages() {
  // Every encoder is stopped before the first stage is freed.
  for (auto& S : FStages) S->Encoder->Stop(true);
  FStages.clear();
}

void TBassPlaylistsConverter::DeleteMergeFiles() {
  for (const QString& Name : FConvertedAudioMerge)
    if (QFileInfo::exists(Name)) QFile::remove(Name);
  FConvertedAudioMerge.clear();
}

void TBassPlaylistsConverter::Stop() {
  // Both flags go up before the waiting starts: FEncodeStop makes the readers answer the end at
  // their next block, so the encoders' workers finish soon.
  FStop = true;
  FEncodeStop = true;
  ++FRun;
  if (FStream) FStream->Stop();
  FreeStages();
  DeleteMergeFiles();
  FWorking = false;
}

void TBassPlaylistsConverter::Pause() {
  // Remembered even when no stage runs, so LaunchStage can hold one that starts later.
  FPaused = true;
  if (FStream) FStream->SetPaused(true);
  for (const auto& S : FStages)
    if (S->Encoder->Working() && !S->Encoder->Paused()) S->Encoder->Pause();
}

void TBassPlaylistsConverter::Resume() {
  // Cleared before the encoders resume; otherwise a progress report could pause them again.
  FPaused = false;
  if (FStream) FStream->SetPaused(false);
  for (const auto& S : FStages)
    if (S->Encoder->Working() && S->Encoder->Paused()) S->Encoder->Resume();
}

bool TBassPlaylistsConverter::Working() const { return FWorking; }

bool TBassPlaylistsConverter::Paused() const { return FPaused; }
