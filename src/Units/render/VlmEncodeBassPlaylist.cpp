/*
 * Mixes a set of playlists into one WAV file in two rounds. Every playlist with tracks gets a
 * merge stage that writes a temporary file, and a final stage then adds those files together. A
 * stage pairs an encoder with a wave-input adapter, whose read callback produces the samples on
 * the encoder's worker. The end of a stage is posted to the main thread, where OnTimerStages frees
 * it and starts what comes next. Stop flags end the reads, while a run number and a shared alive
 * flag make late posted calls do nothing. Times inside the stages are microseconds, playlist times
 * milliseconds.
 */
#include "Units/render/VlmEncodeBassPlaylist.h"

#include <soundtouch/SoundTouch.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Units/audio/VlmBassPlaylist.h"
#include "foundation/Utils.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/MixKernels.h"

namespace {

// Builds the value from little-endian bytes, so neither alignment nor the machine's byte order
// matters. The bytes 00 80 give 0x8000, which is -32768.
int16_t MixerLoadS16(const uint8_t* P) {
  return static_cast<int16_t>(static_cast<uint16_t>(P[0]) | (static_cast<uint16_t>(P[1]) << 8));
}

// Saturates instead of wrapping: 40000 is stored as 32767.
void MixerStoreS16(uint8_t* P, int32_t V) {
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(V, -32768, 32767)));
  P[0] = static_cast<uint8_t>(u & 0xff);
  P[1] = static_cast<uint8_t>(u >> 8);
}

// NaN, infinity, zero and negative speeds become 1.0; StartMergeStage divides by the result.
double MixerSaneSpeed(double Speed) { return std::isfinite(Speed) && Speed > 0 ? Speed : 1.0; }

// The wave-input options of a stage's input.
QString MixerWaveInputOptions(int32_t SampleRate, int32_t Channels) {
  return QStringLiteral("-f waveinput -ar %1 -ac %2 -sample_fmt s16").arg(SampleRate).arg(Channels);
}

}  // namespace

// ---- Small routines ----

void TEncodeTrackParams::Clear() {
  BeginTime = EndTime = FaderIn = FaderOut = 0;
  Volume = 100;
  VolumeControlMap->Clear();
}

// Exact names are tried first, then anything containing "pcm_", so "pcm_s24le" gives .wav. What
// remains depends on the video codec: .mp3 beside h263, otherwise .mkv.
QString CodecToFileExt(const QString& AudioCodec, const QString& VideoCodec) {
  static const std::pair<const char*, const char*> Table[] = {
      {"libfaac", ".mp4"}, {"libmp3lame", ".mp3"}, {"libopencore_amrnb", ".amr"}, {"mp2", ".mp2"},
      {"ac3", ".ac3"},     {"libvorbis", ".ogg"},  {"wmav1", ".wma"},            {"wmav2", ".wma"},
      {"flac", ".flac"},   {"pcm_s16le", ".wav"},
  };
  for (const auto& [Codec, Ext] : Table)
    if (AudioCodec == QLatin1String(Codec)) return QLatin1String(Ext);
  if (AudioCodec.contains(QLatin1String("pcm_"))) return QStringLiteral(".wav");
  return VideoCodec == QLatin1String("h263") ? QStringLiteral(".mp3") : QStringLiteral(".mkv");
}

// Tries Name, then Name_0, Name_1 and so on until no such file exists. The file is not created
// here, so the name is not reserved.
QString MakeUniqueFileName(const QString& Folder, const QString& Name, const QString& Ext) {
  QString Dir = Folder;
  if (!Dir.isEmpty() && !Dir.endsWith(QLatin1Char('/'))) Dir += QLatin1Char('/');
  QString Result = Dir + Name + Ext;
  for (int64_t i = 0; QFileInfo::exists(Result); ++i) Result = Dir + Name + QLatin1Char('_') + QString::number(i) + Ext;
  return Result;
}

// V is a volume in 128ths, of which the low eight bits count; 128 adds the source unchanged. With
// d = 1000, s = 600 and V = 64 the result is 1000 + 300 = 1300. An odd last byte is left alone.
void MixPcm16(const uint8_t* Src, uint8_t* Dst, int32_t Bytes, int32_t V) {
  const int32_t v = static_cast<uint8_t>(V);
  if (v == 0 || !Src || !Dst) return;
  for (int32_t i = 0; i + 1 < Bytes; i += 2) {
    const int32_t s = MixerLoadS16(Src + i);
    const int32_t d = MixerLoadS16(Dst + i);
    MixerStoreS16(Dst + i, v == 128 ? d + s : d + s * v / 128);
  }
}

// Rounds up to whole sample frames: 32 bytes stay 32 in stereo, but with six channels a frame has
// 12 bytes and the result is 36.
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

// SoundTouch counts one sample per channel set, so it is given Frames and not the length of In.
// Data must hold Frames * Channels 16-bit values.
void TempoPut(soundtouch::SoundTouch& Tempo, const uint8_t* Data, int32_t Frames, int32_t Channels) {
  if (Frames <= 0) return;
  std::vector<float> In(static_cast<size_t>(Frames) * static_cast<size_t>(Channels));
  // Every 16-bit value is exact in single precision, and so is its quotient by 2^15.
  for (size_t i = 0; i < In.size(); ++i) In[i] = static_cast<float>(MixerLoadS16(Data + 2 * i)) / 32768.0f;
  Tempo.putSamples(In.data(), static_cast<uint>(Frames));
}

// May return fewer frames than asked for; just those are converted and written. Data needs room
// for MaxFrames frames.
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

class TBassMixStage {
public:
  TBassMixStage(TBassPlaylistsConverter* AOwner, int32_t APlaylistIndex)
      : Owner(AOwner),
        PlaylistIndex(APlaylistIndex),
        Channels(std::max(1, AOwner->FVideoOptions.AudioChannels)),
        SampleRate(std::max(1, AOwner->FVideoOptions.AudioSampleRate)) {}
  // The encoder is stopped first because its worker may still be inside the read callback that the
  // next line clears.
  ~TBassMixStage() {
    Encoder->Stop(true);
    Adapter->OnReadWaveData = nullptr;
  }

  bool IsFinal() const { return PlaylistIndex < 0; }
  // Two bytes per 16-bit sample, so 4 in stereo. Channels is at least 1, which keeps the many
  // divisions by this value valid.
  int32_t FrameBytes() const { return 2 * Channels; }
  int32_t MergeRead(uint8_t* Buffer, const TInputWaveInfo& Info);
  int32_t FinalRead(uint8_t* Buffer, const TInputWaveInfo& Info);
  void ApplyVolume(uint8_t* Buffer, int32_t Bytes, int64_t TimeStamp) const;
  void CloseTrack();
  // Reads one block of the open track into Buffer (at most Count bytes), skipping what lies before
  // the cut; below 1 at the end.
  int32_t ReadTrack(uint8_t* Buffer, int32_t Count);
  void Log(const QString& Line) const { Owner->AddLog(Line); }

  TBassPlaylistsConverter* Owner;
  const int32_t PlaylistIndex;  // -1 for the final stage
  const int32_t Channels;
  const int32_t SampleRate;
  QString FileName;
  std::atomic<float> Progress{0};
  // Set by StageEnded; the stage itself is freed later, in OnTimerStages.
  bool Ended = false;

  // A merge stage.
  std::vector<TSoundParams> AudioFiles;
  // Runs parallel to AudioFiles: IndexAudio selects the same track in both, so they must be filled
  // together.
  std::vector<std::unique_ptr<TEncodeTrackParams>> TracksParams;
  TVolumeMapControl PlaylistMap;
  int32_t IndexAudio = 0;
  std::unique_ptr<TFFDecoder> Decoder;
  // Set after a seek to the cut and cleared by the first ReadTrack that follows.
  bool SkipToCut = false;
  // True once the tempo changer was flushed at the end of the source; from then on the track is
  // not read any more.
  bool Flushed = false;
  std::unique_ptr<soundtouch::SoundTouch> Tempo;

  // The final stage: the merge files, opened on the worker.
  bool OpenMergeFiles();
  QStringList MergeFiles;
  bool Opened = false;
  QString Error;  // set on the worker before its read ends the input; read once the run ended
  std::vector<std::unique_ptr<TFFDecoder>> Decoders;
  // This and ReachEOFs hold one entry per decoder, sized in OpenMergeFiles.
  std::vector<int32_t> ReadSizes;
  std::vector<bool> ReachEOFs;
  std::vector<uint8_t> Scratch;

  // Declared last: stopped (and so no longer reading the fields above) before anything goes.
  std::unique_ptr<TWaveInputAdapter> Adapter = std::make_unique<TWaveInputAdapter>();
  std::unique_ptr<TFFEncoder> Encoder = std::make_unique<TFFEncoder>();
};

// Leaves IndexAudio alone; callers advance it themselves. Resetting both flags keeps the state of
// one track from reaching the next.
void TBassMixStage::CloseTrack() {
  Decoder.reset();
  Tempo.reset();
  SkipToCut = false;
  Flushed = false;
}

int32_t TBassMixStage::ReadTrack(uint8_t* Buffer, int32_t Count) {
  const TSoundParams& S = AudioFiles[static_cast<size_t>(IndexAudio)];
  if (SkipToCut) {
    // The seek lands in the block that holds the cut; what lies before it is dropped.
    SkipToCut = false;
    for (;;) {
      // A null buffer serves as a look ahead: it tells how many bytes the block still holds
      // without taking them.
      const int32_t k = Decoder->ReadAudio(nullptr, INT32_MAX);
      if (k < 1) return k;
      const TWaveInfo& W = Decoder->WaveInfo();
      // Frames already taken from the block shift its time stamp to that of the next unread frame.
      // At 48000 Hz, with a block at 1000000 and the cut at 1010000, At is 1000000 and 480 frames
      // are dropped; the next round finds At at 1010000 and stops.
      const int64_t Served = (W.Size - k) / FrameBytes();
      const int64_t At = W.PTS + Served * 1000000 / SampleRate;
      if (At >= S.CutBegin) break;
      // At least one frame goes each round, since a gap of 10 microseconds would round down to 0
      // frames and the loop would not advance. The upper limit keeps the drop inside the block.
      const int64_t Drop = std::min<int64_t>(k / FrameBytes(), std::max<int64_t>(1, (S.CutBegin - At) * SampleRate / 1000000));
      Scratch.resize(static_cast<size_t>(Drop * FrameBytes()));
      if (Decoder->ReadAudio(Scratch.data(), static_cast<int32_t>(Drop * FrameBytes())) < 1) return -1;
    }
  }
  return Decoder->ReadAudio(Buffer, Count);
}

// Produces the next piece of one playlist and returns its size in bytes. A call delivers sound
// from at most one track; gaps and the time after the last track are silence.
int32_t TBassMixStage::MergeRead(uint8_t* Buffer, const TInputWaveInfo& Info) {
  if (Owner->FEncodeStop) return FFReadEnd;
  const int64_t TimeStamp = Info.TimeStamp;
  if (TimeStamp >= Owner->FOutputDuration) return FFReadEnd;
  // Cuts the request down to whole sample frames: 4099 bytes become 4096 in stereo.
  const int32_t FrameSize = Info.FrameSize / FrameBytes() * FrameBytes();
  if (FrameSize < 1) return FFReadEnd;
  int32_t Result = FrameSize;
  // Clearing first means that each later return of the full size without a read delivers silence.
  std::memset(Buffer, 0, static_cast<size_t>(FrameSize));
  const auto Count = static_cast<int32_t>(TracksParams.size());
  // Silence goes on until the time stamp reaches FOutputDuration, so a short playlist still yields
  // a merge file of the full length.
  if (IndexAudio >= Count) return Result;
  // A track is closed at its EndTime even if its file has more sound. Without this the source
  // would run on past its cut or past the end of the output.
  if (!TracksParams[static_cast<size_t>(IndexAudio)] || TimeStamp >= TracksParams[static_cast<size_t>(IndexAudio)]->EndTime) {
    Log(QStringLiteral("[TBassPlaylistsConverter.MergeInputWaveData] (TimeStamp > EndTime) File close: ") +
        AudioFiles[static_cast<size_t>(IndexAudio)].FileName);
    CloseTrack();
    ++IndexAudio;
  }
  // Still before the start of the track. The test is made once per block, so a track begins with
  // the first read whose time stamp has reached BeginTime.
  if (IndexAudio >= Count || !TracksParams[static_cast<size_t>(IndexAudio)] ||
      TimeStamp < TracksParams[static_cast<size_t>(IndexAudio)]->BeginTime)
    return Result;
  const TSoundParams& S = AudioFiles[static_cast<size_t>(IndexAudio)];
  // Silence that ends a track: whole sample frames, so that later samples keep their channels.
  const int32_t ShortSilence = std::min(FrameSize, WholeFrameBytes(32, Channels));
  if (!Decoder) {
    // The short silence moves time on a little; the BeginTime of the next track then keeps the
    // rest of this span silent.
    if (!QFileInfo::exists(S.FileName)) {
      Log(QStringLiteral("[TBassPlaylistsConverter.MergeInputWaveData] File not found: ") + S.FileName);
      ++IndexAudio;
      return ShortSilence;
    }
    auto D = std::make_unique<TFFDecoder>();
    // The decoder is asked for the stage's own format, because the frame arithmetic and the volume
    // code assume 16-bit samples with this channel count and rate.
    D->SetDesireAudioChannels(Channels);
    D->SetDesireAudioSampleRate(SampleRate);
    D->SetDesireAudioSampleFormat(AV_SAMPLE_FMT_S16);
    if (!D->LoadFile(S.FileName) || D->AudioStreamCount() < 1) {
      // A file that cannot be read, or has no sound, is silence over its span.
      Log(QStringLiteral("[TBassPlaylistsConverter.MergeInputWaveData] File not loaded: ") + S.FileName);
      ++IndexAudio;
      return Result;
    }
    Log(QStringLiteral("[TBassPlaylistsConverter.MergeInputWaveData] File loaded [%1]: ").arg(IndexAudio) + S.FileName);
    if (S.CutBegin > 0) {
      if (D->VideoStreamCount() > 0)
        D->Seek(S.CutBegin, {sfAny, sfBackward});
      else
        D->Seek(S.CutBegin, {sfAny});
      // A seek need not land on the cut exactly, so ReadTrack has to drop the samples before it.
      SkipToCut = true;
    }
    Decoder = std::move(D);
    Flushed = false;
    // At normal speed no tempo changer is made, and the samples go straight from the decoder into
    // the buffer.
    if (S.Speed != 1.0f) Tempo = NewTempoChanger(Channels, SampleRate, S.Speed);
  }
  if (!Tempo) {
    // Detects the end before reading. While a skip is pending this test does not close the track,
    // since ReadTrack looks ahead itself and reports the end through its result.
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
  // Hands out stretched sound that is ready before reading more. Otherwise it feeds the tempo
  // changer and tries again, as one block of source may not yet yield any output.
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
      // At the end of the source the tempo changer may still hold unprocessed sound. One flush
      // pushes it out, the loop delivers it, and with Flushed set the next empty round ends the
      // track.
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

// Scales a block by one factor taken at its start: track volume, track map, fades, playlist map
// and gain multiplied together. IndexAudio must still point at the track that was read.
void TBassMixStage::ApplyVolume(uint8_t* Buffer, int32_t Bytes, int64_t TimeStamp) const {
  const TEncodeTrackParams& P = *TracksParams[static_cast<size_t>(IndexAudio)];
  const TSoundParams& S = AudioFiles[static_cast<size_t>(IndexAudio)];
  // The track's map is asked at the cut begin plus the time since the track started, in
  // milliseconds; the playlist's map below is asked at the output time.
  const int32_t E = P.VolumeControlMap->GetVolume((S.CutBegin + TimeStamp - P.BeginTime) / 1000);
  // Both values are percentages: volume 80 with map value 50 gives 0.4.
  double f = P.Volume / 100.0 * E / 100.0;
  // With 500000 left of a 2000000 fade the factor is 0.25. MergeRead has closed the track by
  // EndTime, so the time left is positive and the test holds only for a FaderOut above 0, which
  // rules out a division by zero. The fade-in works the same way from BeginTime.
  if (P.EndTime - TimeStamp < P.FaderOut) f *= static_cast<double>(P.EndTime - TimeStamp) / static_cast<double>(P.FaderOut);
  if (TimeStamp - P.BeginTime < P.FaderIn)
    f *= static_cast<double>(TimeStamp - P.BeginTime) / static_cast<double>(P.FaderIn);
  // A playlist without volume points counts as 100 percent.
  const int32_t L = PlaylistMap.Count() > 0 ? PlaylistMap.GetVolume(TimeStamp / 1000) : 100;
  if (L != 100) f *= L / 100.0;
  if (!(f < 1) && !(S.GainVolume > 1)) return;
  if (S.GainVolume > 1) f *= S.GainVolume;
  const double Factor = static_cast<float>(std::max(0.0, f));
  for (int32_t i = 0; i + 1 < Bytes; i += 2) {
    const double v = std::nearbyint(MixerLoadS16(Buffer + i) * Factor);
    // The limit is applied while the value is still a double, because converting one outside the
    // int32_t range is undefined.
    MixerStoreS16(Buffer + i, static_cast<int32_t>(std::clamp(v, -32768.0, 32767.0)));
  }
}

// Runs on the worker, so a failure is left in Error for StageEnded to report on the main thread.
bool TBassMixStage::OpenMergeFiles() {
  for (const QString& Name : MergeFiles) {
    auto D = std::make_unique<TFFDecoder>();
    D->SetDesireAudioChannels(Channels);
    D->SetDesireAudioSampleRate(SampleRate);
    D->SetDesireAudioSampleFormat(AV_SAMPLE_FMT_S16);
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

// Works in two passes: the first finds how much every running file can give, the second reads that
// same amount from each. If one file offers 4096 bytes and another 1024, both give 1024 and the
// first keeps the rest for the next call, so the files stay in step.
int32_t TBassMixStage::FinalRead(uint8_t* Buffer, const TInputWaveInfo& Info) {
  if (Owner->FEncodeStop || !Error.isEmpty()) return FFReadEnd;
  if (!Opened) {
    // Set before the attempt, so the files are opened once even if that fails.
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
    n = n == 0 ? k : std::min(n, k);
  }
  if (AllEnded) {
    Owner->AddLog(QStringLiteral("all error or EOF"), true);
    return -32;
  }
  std::memset(Buffer, 0, static_cast<size_t>(n));
  Scratch.resize(static_cast<size_t>(n));
  // Volume 128 adds the files at full level. The sum is limited after each file, so loud passages
  // clip at the 16-bit range instead of wrapping.
  for (size_t i = 0; i < Decoders.size(); ++i)
    if (ReadSizes[i] > 0 && Decoders[i]->ReadAudio(Scratch.data(), n) == n) MixPcm16(Scratch.data(), Buffer, n, 128);
  return n;
}

// ---- The converter ----

TBassPlaylistsConverter::TBassPlaylistsConverter() = default;

TBassPlaylistsConverter::~TBassPlaylistsConverter() {
  *FAlive = false;
  // The flags make running reads return early, so that stopping the encoders does not wait for the
  // whole mix. The merge files are deleted last, after the stages that use them are gone.
  FStop = true;
  FEncodeStop = true;
  FreeStages();
  DeleteMergeFiles();
}

// Called from workers as well as the main thread, hence the lock around the kept lines. OnLog is
// called outside that lock, on the calling thread, so a handler may call Log() but has to cope
// with worker threads.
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

// Without tracks OnFinishConverter is called before this returns. Otherwise the end is reported
// later by OnFinishConverter or OnFailure, and the returned name merely tells whether a file of
// the requested name exists now.
QString TBassPlaylistsConverter::StartConvert(const QString& OutFileName, TAllBassPlaylists* AllTrackList,
                                              const TOldOutputOptions& OO, int64_t TotalDuration, bool ForcedStart) {
  {
    std::lock_guard lock(FLogLock);
    FLog.clear();
  }
  FWorking = false;
  FPaused = false;
  FStop = false;
  if (!AllTrackList || AllTrackList->GetCountTracks() < 1) {
    if (OnFinishConverter) OnFinishConverter(this);
    return QString();
  }
  FWorking = true;
  FVideoOptions = OO;
  FOutputFile = OutFileName;
  // Milliseconds to microseconds: 5000 becomes 5000000. A negative duration counts as 0.
  FOutputDuration = std::max<int64_t>(0, TotalDuration) * 1000;
  FAllPlaylists = AllTrackList;
  FPlaylistCount = static_cast<int32_t>(AllTrackList->List.size());
  FMergesDone = 0;
  FActivePlaylistIndex = 0;
  FConvertedAudioMerge.clear();
  FEncodeStop = false;
  FEncodeProgress = 0;
  FinalAudioStarting = false;
  // Calls posted by an earlier run carry the old number and are dropped.
  ++FRun;
  if (ForcedStart)
    OnTimerStages();
  else
    PostStages();
  return QFileInfo::exists(FOutputFile) ? FOutputFile : QString();
}

void TBassPlaylistsConverter::PostStages() {
  if (FStop) return;
  // Alive is a shared copy and is tested first, because the converter may be gone when the call
  // runs and its members must not be touched then.
  PostToMainThread([this, Run = FRun, Alive = FAlive] {
    if (!*Alive || Run != FRun || FStop) return;
    OnTimerStages();
  });
}

void TBassPlaylistsConverter::OnTimerStages() {
  if (FStop) return;
  // Stages that ended are freed: their encoders have stopped.
  std::erase_if(FStages, [](const std::unique_ptr<TBassMixStage>& S) { return S->Ended; });
  // Without Parallel a merge starts only when no stage is left, so starting one ends the loop; the
  // next call, after that stage ended, starts another.
  while (FActivePlaylistIndex < FPlaylistCount && !FEncodeStop && (Parallel || FStages.empty())) {
    const int32_t Index = FActivePlaylistIndex++;
    TBassPlaylist* Playlist = FAllPlaylists->List.value(Index);
    if (!Playlist || Playlist->Count() < 1) {
      // An empty playlist counts as merged, otherwise the progress of the first round could not
      // reach 50.
      ++FMergesDone;
      continue;
    }
    // A failed start has already gone through Fail, which stopped the run and freed the stages.
    if (!StartMergeStage(Index)) return;
  }
  if (!FStages.empty()) return;
  // No stage is left here. If the final one had been started, it has ended and the run is
  // complete; if not, all merges are done and the final stage follows.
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
  O.AudioCodec = QStringLiteral("pcm_s16le");
  O.AudioChannels = FVideoOptions.AudioChannels;
  O.AudioSampleRate = FVideoOptions.AudioSampleRate;
  O.FileExt = QStringLiteral(".wav");
  O.TimeLength = FOutputDuration;
  O.DisableVideo = true;
  // FOutputFile supplies just the folder; the stage's file gets a name of its own that does not
  // exist yet.
  FileName = MakeUniqueFileName(QFileInfo(FOutputFile).path(), Name, QStringLiteral(".wav"));
  O.FileName = FileName;
  TOutputOptions Output;
  MakeAudioOutputOptions(O, Output);
  // Sizes in a plain WAV header are 32-bit, which 48000 Hz stereo fills after about 6.2 hours.
  // This option lets the muxer switch to RF64 when the file grows beyond that.
  AppendOutputOption(QStringLiteral("-rf64 auto"), Output);
  return Output;
}

// Takes the stage over: on success it ends up in FStages, on failure it is destroyed on return and
// Fail has ended the run.
bool TBassPlaylistsConverter::LaunchStage(std::unique_ptr<TBassMixStage> Stage, const QString& Name) {
  TBassMixStage* S = Stage.get();
  S->Adapter->OnReadWaveData = [S](TObject*, uint8_t* Buffer, TInputWaveInfo& Info) {
    return S->IsFinal() ? S->FinalRead(Buffer, Info) : S->MergeRead(Buffer, Info);
  };
  const int32_t Task = S->Encoder->AddTask(QString::number(S->Adapter->Id()),
                                           TInputOptions{QString::number(S->Adapter->Id()),
                                                         MixerWaveInputOptions(S->SampleRate, S->Channels), QString()});
  const TOutputOptions Output = MakeStageOutput(Name, S->FileName);
  if (Task < 0 || S->Encoder->SetOutput(Task, S->FileName, Output) < 0) {
    const QString Error = S->Encoder->LastErrMsg();
    AddLog(QStringLiteral("[TBassPlaylistsConverter.CreateMergeAudio] Cannot do convert, error: ") + Error);
    if (QFileInfo::exists(S->FileName)) QFile::remove(S->FileName);
    Fail(Error.isEmpty() ? QStringLiteral("The sound of the video cannot be written: ") + S->FileName : Error);
    return false;
  }
  // Noted before the encoder starts, so that Stop also deletes a merge file that is only partly
  // written.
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
    // Info is copied because the reference ends with the callback, while the posted call runs
    // later.
    PostToMainThread([this, S, Run, Alive, Info] {
      if (!*Alive || Run != FRun || FStop) return;
      StageEnded(S, Info);
    });
  };
  // The stage must be in the list before it starts, since UpdateProgress finds its share there. S
  // stays valid, as the move changes just the owner.
  FStages.push_back(std::move(Stage));
  S->Encoder->Start(1);
  if (OnStage) OnStage(S->PlaylistIndex, true);
  if (FWorking && FPaused) S->Encoder->Pause();
  return true;
}

// Lays the tracks of one playlist on the output's time line, one after another, turning
// milliseconds into microseconds. OnTimerStages calls it just for playlists with at least one
// item.
bool TBassPlaylistsConverter::StartMergeStage(int32_t PlaylistIndex) {
  TBassPlaylist* Playlist = FAllPlaylists->List.value(PlaylistIndex);
  auto Stage = std::make_unique<TBassMixStage>(this, PlaylistIndex);
  Stage->PlaylistMap.Assign(Playlist->VolumeMapControl());
  int64_t a = 0;
  for (int32_t i = 0; i < Playlist->Count(); ++i) {
    const TBassTrack* T = Playlist->GetItem(i);
    if (!T) continue;
    TSoundParams S;
    S.FileName = T->FileName;
    S.Speed = static_cast<float>(MixerSaneSpeed(T->Speed));
    S.GainVolume = std::isfinite(T->GainVolume) ? std::clamp(T->GainVolume, 0.0, 100.0) : 1.0;
    S.CutBegin = std::max<int64_t>(0, T->CutBegin) * 1000;
    // The end of the cut is never before its begin, so Cut and the duration cannot be negative.
    S.CutEnd = std::max(S.CutBegin, std::max<int64_t>(0, T->CutEnd) * 1000);
    const int64_t Cut = S.CutEnd - S.CutBegin;
    // The time on the output, after the change of speed: a cut of 10 s at speed 2 takes 5 s.
    S.Duration = static_cast<int64_t>(static_cast<double>(Cut / 1000) / S.Speed * 1000.0);
    S.Tag = i;
    auto P = std::make_unique<TEncodeTrackParams>();
    P->FaderIn = std::max<int64_t>(0, T->FaderIn) * 1000;
    P->FaderOut = std::max<int64_t>(0, T->FaderOut) * 1000;
    // Fades that do not fit share the source cut.
    if (Cut < P->FaderIn + P->FaderOut) P->FaderIn = P->FaderOut = Cut / 2;
    P->Volume = std::clamp(T->VolumeTrack, 0, 10000);
    // The silence before a track counts from the end of the previous one, and the start is kept
    // from falling below 0.
    P->BeginTime = std::max<int64_t>(0, a + T->BeforeSilent * 1000);
    P->EndTime = P->BeginTime + S.Duration;
    if (T->VolumeMapControlTrack) P->VolumeControlMap->Assign(T->VolumeMapControlTrack);
    a = P->EndTime;
    // A track that passes the end of the output is shortened and is the last one added. The
    // fade-out counts back from EndTime, so with a 10 s output a track from 8 s to 14 s with a 2 s
    // fade fades from 8 s to 10 s.
    const bool Crosses = FOutputDuration < P->EndTime;
    if (Crosses) P->EndTime = FOutputDuration;
    Stage->AudioFiles.push_back(std::move(S));
    Stage->TracksParams.push_back(std::move(P));
    if (Crosses) break;
  }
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
  // Tells OnTimerStages that the next time no stage is left the run is over, and moves
  // UpdateProgress to its second half.
  FinalAudioStarting = true;
  TBassMixStage* S = Stage.get();
  if (!LaunchStage(std::move(Stage), QStringLiteral("FinalMerge"))) return false;
  // The result has a unique name that may differ from the requested one, so the real name replaces
  // it here.
  FOutputFile = S->FileName;
  return true;
}

// A task index of 0 or more reports a single task; the stage is done only when the whole run ends.
// Error is tested before Finished because the final read merely ends its input when a merge file
// cannot be opened.
void TBassPlaylistsConverter::StageEnded(TBassMixStage* Stage, const TTerminateInfo& Info) {
  if (Info.TaskIndex >= 0) return;
  if (!Stage->Error.isEmpty()) {
    Fail(Stage->Error);
    return;
  }
  if (!Info.Finished) {
    // A stage whose run died leaves no usable sound.
    Fail(Info.ExceptionMsg.isEmpty() ? QStringLiteral("The sound of the video was not finished") : Info.ExceptionMsg);
    return;
  }
  // From here UpdateProgress no longer counts the stage's own share, since FMergesDone takes it
  // over below.
  Stage->Ended = true;
  Stage->Progress = 1;
  if (OnStage) OnStage(Stage->PlaylistIndex, false);
  if (!Stage->IsFinal()) ++FMergesDone;
  UpdateProgress();
  PostStages();
}

// The merges fill 0 to 50 and the final stage 50 to 100. With two playlists each is worth 25: one
// done and one at 0.4 give 35. The final stage at 0.5 gives 75.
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
  const auto x = static_cast<float>(50.0 / FPlaylistCount);
  float Sum = x * static_cast<float>(FMergesDone);
  for (const auto& S : FStages)
    if (!S->Ended) Sum += S->Progress * x;
  FEncodeProgress = std::min(Sum, 50.0f);
}

// FWorking is read before Stop clears it. A further failure of the same run then finds it false,
// so OnFailure is called once per run.
void TBassPlaylistsConverter::Fail(const QString& Error) {
  const bool WasWorking = FWorking;
  Stop();
  if (FinalAudioStarting && QFileInfo::exists(FOutputFile)) QFile::remove(FOutputFile);
  if (WasWorking && OnFailure) OnFailure(this, Error);
}

void TBassPlaylistsConverter::FreeStages() {
  for (auto& S : FStages) S->Encoder->Stop(true);
  FStages.clear();
}

// Call it after FreeStages, as the encoders write these files and the final stage reads them.
void TBassPlaylistsConverter::DeleteMergeFiles() {
  for (const QString& Name : FConvertedAudioMerge)
    if (QFileInfo::exists(Name)) QFile::remove(Name);
  FConvertedAudioMerge.clear();
}

// The flags and the new run number come first, so that reads end and posted calls are dropped
// while the stages are being freed. Neither OnFinishConverter nor OnFailure is called from here.
void TBassPlaylistsConverter::Stop() {
  FStop = true;
  FEncodeStop = true;
  ++FRun;
  FreeStages();
  DeleteMergeFiles();
  FWorking = false;
}

// The wish to pause is kept even when no encoder is working; a stage started later is paused by
// LaunchStage or at its first progress report.
void TBassPlaylistsConverter::Pause() {
  FPaused = true;
  for (const auto& S : FStages)
    if (S->Encoder->Working() && !S->Encoder->Paused()) S->Encoder->Pause();
}

void TBassPlaylistsConverter::Resume() {
  // Cleared before the encoders go on, because a progress report that still saw it set would pause
  // them again.
  FPaused = false;
  for (const auto& S : FStages)
    if (S->Encoder->Working() && S->Encoder->Paused()) S->Encoder->Resume();
}

bool TBassPlaylistsConverter::Working() const { return FWorking; }

bool TBassPlaylistsConverter::Paused() const { return FPaused; }
