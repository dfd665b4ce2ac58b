// The form's audio stages: the project audio render (its playlists mixed by the audio converter), the
// input options of a source, and the wave readers of the older audio path.
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "platform/media/FFDecoder.h"

#include "engine/project/ProjectHost.h"
#include "engine/render/RenderJob.h"
#include "engine/render/AudioConverter.h"
#include "engine/render/PlaylistMixer.h"
#include "foundation/AppLog.h"
#include "platform/base/MathUtils.h"

#include <soundtouch/SoundTouch.h>

// Starts the project's sound render through an audio converter, and answers a wave input's
// requests with blocks of 16-bit PCM. StartAudioCreateNew either streams the sound to a video
// stage begun at once, or converts first and goes on from the finish callback. The wave readers
// need their decoders set up beforehand: StartMainMixAudio opens one joined file for
// WIAMainMixReadWaveData, while InitAudioList opens one decoder per source for WIAReadWaveData.
// Both readers pull through WavePeek and WaveRead, which turn a missing audio stream into silence,
// and they share FBuffer, the decoder lists and the source index Numb.
void FillInputOptions(const TOldInputOptions& Source, TInputOptions& Options) {
  Options = TInputOptions();
  Options.FileName = Source.FileName;
  if (Source.TimeStart >= 0 && Source.TimeStart != AV_NOPTS_VALUE)
    Options.Options = QStringLiteral(" -ss ") + FormatFFmpegTime(Source.TimeStart);
}

// Has two exits: with SoundBesidePicture the video stage is started from here, otherwise the job
// goes on only when OnFinishConvert reaches AudioConverterFinishConvert.
void TfrmMain::StartAudioCreateNew() {
  FTimeline.Mark(rtSoundBegun);
  FConverterFinished = false;
  FConverterFinishedOld = false;
  if (Host) Host->UpdateVolumeMapMaxDuration();
  // An existing converter is reused if it has the right type; any other object, or none, is
  // replaced, which destroys the old one.
  auto* Converter = dynamic_cast<TAudioConverter*>(FAudioConverter.get());
  if (!Converter) {
    auto Made = std::make_unique<TAudioConverter>();
    Converter = Made.get();
    FAudioConverter = std::move(Made);
  }
  Converter->FillPlayLists(Project ? Project->StoryBoard : nullptr, Host);

  TOldOutputOptions OO;
  InitOldOutputOptions(OO);
  OO = ConvertOO;
  // The mixer's files go to the job's work folder in the process's temporary folder; this name only
  // fixes the folder.
  OO.FileName = EditPath + QFileInfo(EndFileName).completeBaseName() +
                CodecToFileExt(ConvertOO.AudioCodec, ConvertOO.VideoCodec);
  OO.Join = false;
  OO.TimeLength = FJob.ProjectDuration * 1000;

  TimerAudioProgress.stop();
  TimerAudioProgress.start();
  // The callbacks keep the generation of this run and compare it with FGeneration when they fire,
  // so a late call from an earlier run cannot finish or fail the current job.
  const uint64_t Generation = FGeneration;
  Converter->OnFinishConvert = [this, Generation](TObject*) {
    if (Generation != FGeneration) return;
    AudioConverterFinishConvert();
  };
  Converter->OnFailure = [this, Generation](TObject*, const QString& Error) {
    if (Generation == FGeneration) FailJob(Error);
  };
  if (SoundBesidePicture) {
    // The video stage starts now and reads the sound as it is mixed.
    Converter->OnStreamEnded = [this, Generation] {
      if (Generation == FGeneration) FTimeline.Mark(rtSoundEnded);
    };
    // StartVideoCreate follows whichever way this goes, so the stream's name and options have to
    // be stored before it.
    if (Converter->StartStream(OO, FJob.ProjectDuration)) {
      FAudioStageFile = Converter->StreamInputName();
      FAudioStageOptions = Converter->StreamInputOptions();
    } else {
      // No sound at all: the video has none.
      FTimeline.Mark(rtSoundEnded);
    }
    TimerAudioProgress.stop();
    StartVideoCreate();
    return;
  }
  // Without a dialog the start is not forced.
  const bool ForcedStart = Dialog && Dialog->PauseTag() == 1;
  Converter->StartConvert(OO.FileName, OO, FJob.ProjectDuration, ForcedStart);
}

// ---- The wave input ----

int32_t TfrmMain::WaveAnswer(int32_t Result, const TInputWaveInfo& Info) {
  if (Result != FFReadAgain) {
    FWaveAgainCount = 0;
    return Result;
  }
  // A failure that recurs for the same block ends the input instead of asking for ever.
  if (Info.TimeStamp != FWaveAgainStamp) {
    FWaveAgainStamp = Info.TimeStamp;
    FWaveAgainCount = 0;
  }
  if (++FWaveAgainCount < 3) return FFReadAgain;
  FailJob(QStringLiteral("The sound could not be read at %1").arg(FormatFFmpegTime(Info.TimeStamp)));
  return FFReadEnd;
}

// Asks how many bytes a read would give, passing a null buffer so that nothing is copied. A
// decoder that is null or has no audio stream answers with the full Count, so to the callers it
// looks like a source that never ends.
int32_t TfrmMain::WavePeek(TFFDecoder* Decoder, int32_t Count) {
  if (!Decoder || Decoder->AudioStreamCount() < 1) return Count;
  return Decoder->ReadAudio(nullptr, Count);
}

// The reading partner of WavePeek: where that promises Count bytes for a missing audio stream,
// this one delivers them as zeros, which is silence in signed 16-bit samples. The result may be
// less than Count, so callers that need a full block have to loop.
int32_t TfrmMain::WaveRead(TFFDecoder* Decoder, uint8_t* Buffer, int32_t Count) {
  if (!Decoder || Decoder->AudioStreamCount() < 1) {
    if (Count > 0) std::memset(Buffer, 0, static_cast<size_t>(Count));
    return Count;
  }
  return Decoder->ReadAudio(Buffer, Count);
}

void TfrmMain::WIAReadClose(TObject*) { AddToLog(QStringLiteral("WaveInput read close")); }

// The parts are joined without a separator, so EditPath must end with one.
QString TfrmMain::MainMixFile(const QString& Name) const { return EditPath + Name; }

// ---- The main mix ----

void TfrmMain::StartMainMixAudio() {
  FFEncoder->OnProgress = ProgressHandler(&TfrmMain::EncoderAudioMixProgress);
  if (StopConvert) return;
  // The encoder stops before the decoders are freed, because the wave callbacks read from those
  // decoders.
  FFEncoder->Stop(true);
  FreeDecoders();
  // At least 1 for both, since they serve as divisors in the frame and time arithmetic. The
  // decoders' output and the wave input's options must use the same pair, as raw samples carry no
  // format of their own.
  const int32_t Channels = std::max(1, ConvertOO.AudioChannels);
  const int32_t Rate = std::max(1, ConvertOO.AudioSampleRate);
  const auto Open = [&](const QString& Name) {
    auto D = std::make_unique<TFFDecoder>();
    D->SetDesireAudioChannels(Channels);
    D->SetDesireAudioSampleRate(Rate);
    D->SetDesireAudioSampleFormat(AV_SAMPLE_FMT_S16);
    // A file that cannot be read takes part as silence.
    D->SetSoundOnly(true);
    if (!D->LoadFile(Name)) AddToLog(QStringLiteral("failed to load ") + Name);
    return D;
  };
  // The project list's join and the sources' join, as they were written.
  FFDecoders.push_back(Open(FOutAFile));
  // The per-decoder lists run in parallel by index, so the single joined file gets one entry in
  // each.
  FVolumes.push_back(128);
  FReadSizes.push_back(0);
  FReachEOFs.push_back(false);
  FNeedToReads.push_back(true);
  FFDecodersSrc.push_back(Open(FOutOFile));
  if (FFEncoder->TasksCount() > 0) FFEncoder->ClearTasks();

  const QString Input = QString::number(WIA->Id());
  // The wave input is addressed by its id in place of a file name, and the options state the very
  // format the decoders were asked for: s16 at Rate and Channels.
  const int32_t Task = FFEncoder->AddTask(
      Input, TInputOptions{Input, QStringLiteral("-f waveinput -ar %1 -ac %2 -sample_fmt s16").arg(Rate).arg(Channels),
                           QString()});
  if (Task < 0) {
    FailJob(FFEncoder->LastErrMsg());
    return;
  }
  TOldOutputOptions OO;
  InitOldOutputOptions(OO);
  OO.FrameSize = EditFrameSize;
  OO.FrameRate = EditFPS;
  OO.AudioCodec = QStringLiteral("flac");
  OO.AudioBitrate = 320000;
  OO.AudioSampleRate = ConvertOO.AudioSampleRate;
  OO.FileExt = QStringLiteral(".flac");
  OO.DisableVideo = true;
  OO.FileName = MainMixFile(QStringLiteral("Out.flac"));
  if (!SetAudioOutput(*FFEncoder, Task, OO)) return;
  FOutFile = OO.FileName;
  // The reading state starts afresh before the encoder runs, because its first request may come as
  // soon as Start is called. The stamp -1 stands for no failed block yet.
  Numb = 0;
  FCount = FReadSizeDecoder.empty() ? 0 : FReadSizeDecoder[0];
  FWaveAgainStamp = -1;
  FWaveAgainCount = 0;
  // InitAudioList sets this to false for the source-by-source reading.
  FWaveMainMix = true;
  FFEncoder->OnTerminate = TerminateHandler(&TfrmMain::MainMusicStartVideo);
  // StopConvert is tested again here because a stop may have arrived while the files were being
  // opened.
  if (!StopConvert) FFEncoder->Start(1);
}

// Fills Buffer from the last decoder and returns the bytes given. Once the file has run out it
// keeps giving silence until the time stamp passes FFadeCount, which is what ends the input. An
// exception while reading asks for the block again.
int32_t TfrmMain::WIAMainMixReadWaveData(TObject*, uint8_t* Buffer, TInputWaveInfo& Info) {
  bool Mix = false;
  try {
    FinishConvert = Info.TimeStamp;
    Mix = FJob.MixMusic;
  } catch (...) {
    AddToLog(QStringLiteral("TfrmMain.WIAMainMixReadWaveData exception"));
    return 0;
  }
  try {
    if (Info.TimeStamp > FFadeCount || FFDecoders.empty()) return FFReadEnd;
    const size_t L = FFDecoders.size() - 1;
    const int32_t FS = Info.FrameSize;
    int32_t n = WavePeek(FFDecoders[L].get(), FS);
    // Nothing left to read still yields a full block of FrameSize, zeroed below.
    if (n <= 0) n = FS;
    EnsureWaveBuffer(n);
    std::memset(Buffer, 0, static_cast<size_t>(n));
    // The project's default mix volume is full, so the clips' sound takes part at 0.
    constexpr int32_t DefaultMixVolume = 128;
    if (Mix && L < FFDecodersSrc.size()) {
      std::vector<uint8_t> Own(static_cast<size_t>(n));
      int32_t Got = 0;
      // A read may stop at a decoded block's border, so it is repeated until n bytes are there or
      // the source ends.
      while (Got < n) {
        const int32_t r = WaveRead(FFDecodersSrc[L].get(), Own.data() + Got, n - Got);
        if (r <= 0) break;
        Got += r;
      }
      if (Got > 0) MixPcm16(Own.data(), Buffer, Got, std::max(0, 128 - DefaultMixVolume));
    }
    int32_t Got = 0;
    try {
      Got = WaveRead(FFDecoders[L].get(), FBuffer.get(), n);
    } catch (...) {
      Got = 0;
    }
    // Buffer already holds zeros, plus any clip sound mixed in, so it can go out as it is.
    if (Got <= 0) return n;
    if (Mix)
      MixPcm16(FBuffer.get(), Buffer, Got, std::clamp(DefaultMixVolume, 0, 128));
    else
      std::memcpy(Buffer, FBuffer.get(), static_cast<size_t>(Got));
    return Got;
  } catch (...) {
    return FFReadAgain;
  }
}

// ---- Source by source ----

void TfrmMain::InitAudioList() {
  FreeDecoders();
  const int32_t Channels = std::max(1, ConvertOO.AudioChannels);
  const int32_t Rate = std::max(1, ConvertOO.AudioSampleRate);
  const size_t Count = VideoList.size();
  FVolumes.assign(Count, 128);
  FReadSizes.assign(Count, 0);
  FReachEOFs.assign(Count, false);
  FNeedToReads.assign(Count, true);
  const auto NewDecoder = [&] {
    auto D = std::make_unique<TFFDecoder>();
    D->SetDesireAudioChannels(Channels);
    D->SetDesireAudioSampleRate(Rate);
    D->SetDesireAudioSampleFormat(AV_SAMPLE_FMT_S16);
    D->SetSoundOnly(true);
    return D;
  };
  for (const auto& V : VideoList) {
    // A source whose sound cannot be read takes part as silence.
    auto D = NewDecoder();
    if (V && !D->LoadFile(V->Audio.EndFile)) AddToLog(QStringLiteral("failed to load ") + V->Audio.EndFile);
    FFDecoders.push_back(std::move(D));
    // Only a source with a changed speed gets a tempo processor; a null slot means its sound is
    // read directly.
    const bool Tempo = V && V->FSpeedVideo != 1.0f;
    ArrSoundTouch.push_back(Tempo ? NewTempoChanger(Channels, Rate, V->FSpeedVideo) : nullptr);
    if (!FJob.ToolMixMusic) continue;
    // The clip's own sound from where its piece starts, mixed under the music.
    auto Src = NewDecoder();
    if (!V || !Src->LoadFile(V->FileName))
      AddToLog(QStringLiteral("failed to load ") + (V ? V->FileName : QString()));
    else if (V->TimeStart > 0)
      PositionSoundDecoder(*Src, V->TimeStart);
    FFDecodersSrc.push_back(std::move(Src));
  }
  Numb = 0;
  FWaveMainMix = false;
  FWaveAgainStamp = -1;
  FWaveAgainCount = 0;
}

namespace {

// The sample frames in Bytes.
int32_t WaveFrames(int32_t Bytes, int32_t Channels) { return Bytes / 2 / Channels; }

// The end (µs) of the decoder's last block of sound.
int64_t WaveBlockEnd(const TWaveInfo& W) {
  // For example, 1024 samples at 48000 Hz from PTS 2000000 end at 2000000 + 21333 = 2021333. The
  // 64-bit cast matters: 4096 samples times 1000000 no longer fit in 32 bits.
  return W.PTS + int64_t(W.Samples) * 1000000 / std::max(1, W.SampleRate);
}

}  // namespace

// Brings the decoder to time T (µs) in three steps: seek, decode forward to the block that reaches
// T, then read away that block's part before T. A T of zero or less leaves the decoder where it
// is.
void TfrmMain::PositionSoundDecoder(TFFDecoder& Decoder, int64_t T) {
  if (T <= 0) return;
  const int32_t Channels = std::max(1, ConvertOO.AudioChannels);
  const int32_t Rate = std::max(1, ConvertOO.AudioSampleRate);
  Decoder.Seek(T, {sfBackward});
  bool Decoded = Decoder.DecodeAudio();
  if (Decoded && Decoder.WaveInfo().PTS != AV_NOPTS_VALUE && Decoder.WaveInfo().PTS > T) {
    // The seek landed beyond T: from the start again, 10 s before T, forwards.
    const QString File = Decoder.FileName();
    Decoder.CloseFile();
    if (!Decoder.LoadFile(File)) return;
    Decoder.Seek(std::max<int64_t>(0, T - 10000000), {});
    Decoded = false;
  }
  // A block that ends before T is passed over whole; the loop stops at the first one whose end
  // reaches T, at the end of the sound, or on a stop.
  while (!StopConvert && (!Decoded || WaveBlockEnd(Decoder.WaveInfo()) < T)) {
    if (!Decoder.DecodeAudio()) break;
    Decoded = true;
  }
  if (!Decoded || StopConvert) return;
  // The rest of the block before T is read and dropped, in whole sample frames.
  const int64_t P = Decoder.WaveInfo().PTS;
  const double BytesPerMs = double(Rate) * Channels * 2 / 1000.0;
  // At 44100 Hz stereo a millisecond is 176.4 bytes, so 7 ms give 1234. The next line cuts that to
  // 1232, a multiple of the 4-byte frame; a cut inside a frame would swap the channels or split a
  // sample.
  int64_t Bytes = static_cast<int64_t>(BytesPerMs * double((T - P) / 1000));
  Bytes -= Bytes % (int64_t(Channels) * 2);
  // Room for one second of sound; a longer stretch is dropped in several turns.
  std::vector<uint8_t> Second(size_t(Rate) * size_t(Channels) * 2);
  while (Bytes > 0 && !StopConvert) {
    const int32_t Got = Decoder.ReadAudio(Second.data(), static_cast<int32_t>(std::min<int64_t>(Bytes, int64_t(Second.size()))));
    if (Got <= 0) break;
    Bytes -= Got;
    // The decoder has moved on to a block that starts at T or later, so reading further would lose
    // wanted sound.
    if (Decoder.WaveInfo().PTS >= T) break;
  }
}

// Feeds decoded blocks into source i's tempo processor until it can give sound, and returns the
// bytes placed in FBuffer. With Partial it takes whatever is ready, up to Target frames; without
// it, it waits for all of Target. LastPeek returns the last peeked size, which callers use when
// the result is 0.
int32_t TfrmMain::TempoFill(int32_t i, int32_t Target, bool Partial, int32_t FS, int32_t Channels, int32_t& LastPeek) {
  soundtouch::SoundTouch& P = *ArrSoundTouch[static_cast<size_t>(i)];
  TFFDecoder* D = FFDecoders[static_cast<size_t>(i)].get();
  int32_t Received = 0;
  const auto Take = [&] {
    const auto Held = static_cast<int32_t>(P.numSamples());
    if (Partial) {
      if (Held > 0) Received = TempoReceive(P, FBuffer.get(), std::min(Held, Target), Channels);
    } else if (Held >= Target) {
      Received = TempoReceive(P, FBuffer.get(), Target, Channels);
    }
  };
  while (Received == 0) {
    int32_t k = 0;
    try {
      k = WavePeek(D, FS);
    } catch (...) {
      AppLog->LogE(Partial ? QStringLiteral("WIAReadWaveData Exception ReadAudio(nil)")
                           : QStringLiteral("WIAReadWaveData Exception ReadAudio(nil) [2]"));
      k = 0;
    }
    LastPeek = k;
    // At the end of the source, flush pushes out what the processor still holds back. Without
    // Partial, a remainder shorter than Target is not taken and the result is 0.
    if (k <= 0) {
      P.flush();
      Take();
      break;
    }
    // FBuffer serves as input here and as output in Take, which works because the samples are
    // copied into the processor first. The zeroing also supplies the silent frame returned if the
    // read gives nothing: Received = 1 then ends the loop with 2 * Channels zero bytes.
    std::memset(FBuffer.get(), 0, static_cast<size_t>(k));
    const int32_t Got = WaveRead(D, FBuffer.get(), k);
    if (Got > 0)
      TempoPut(P, FBuffer.get(), WaveFrames(Got, Channels), Channels);
    else
      Received = 1;
    if (Received == 0) Take();
  }
  return Received * 2 * Channels;
}

// Serves one block per call from the source at Numb. The last source, and one before its window,
// plays through Alone; inside a window two sources are mixed; after it Numb moves on. The result
// is a byte count, FFReadEnd, or FFReadAgain after an exception.
int32_t TfrmMain::WIAReadWaveData(TObject*, uint8_t* Buffer, TInputWaveInfo& Info) {
  try {
    FinishConvert = Info.TimeStamp;
    const int64_t TS = Info.TimeStamp;
    const int32_t FS = Info.FrameSize;
    const int32_t ch = std::max(1, Info.Channels);
    const auto Count = static_cast<int32_t>(FFDecoders.size());
    // Lengthens a list to the number of decoders with a neutral value and never shortens it, so
    // the indexing below stays in range.
    const auto Grow = [Count](auto& List, auto Value) {
      if (static_cast<int32_t>(List.size()) < Count) List.resize(static_cast<size_t>(Count), Value);
    };
    Grow(FReadSizes, 0);
    Grow(FVolumes, 128);
    Grow(FReachEOFs, false);
    Grow(FNeedToReads, true);
    ArrSoundTouch.resize(std::max(ArrSoundTouch.size(), static_cast<size_t>(Count)));
    // Availability of the current and the next source.
    for (int32_t i = 0; i <= Numb + 1 && i < Count; ++i) {
      if (!FFDecoders[size_t(i)]) continue;
      // The flag is cleared when a source runs out, so it is neither peeked nor logged again and
      // counts as 0 bytes from then on.
      if (FNeedToReads[size_t(i)]) {
        int32_t k = 0;
        try {
          k = WavePeek(FFDecoders[size_t(i)].get(), FS);
        } catch (...) {
          k = 0;
        }
        FReadSizes[size_t(i)] = k;
        if (k <= 0) {
          AddToLog(QStringLiteral("file reach EOF: ") + FFDecoders[size_t(i)]->FileName());
          FReachEOFs[size_t(i)] = true;
          FNeedToReads[size_t(i)] = false;
        }
      } else {
        FReadSizes[size_t(i)] = 0;
      }
    }
    // Passing FFadeCount ends the input only at the last source.
    if (TS > FFadeCount && Numb + 1 >= Count) return FFReadEnd;
    if (Count < 1 || Numb >= Count) return FFReadEnd;
    EnsureWaveBuffer(FS);
    // The block is the smallest amount on offer, so that both sources of a window can cover it:
    // with FrameSize 4096, 4096 bytes from the current source and 2304 from the next, chunk is
    // 2304. A source with nothing to give does not count.
    int32_t chunk = FS;
    for (int32_t i = Numb; i <= Numb + 1 && i < Count; ++i)
      if (i >= 0 && FReadSizes[size_t(i)] > 0) chunk = std::min(chunk, FReadSizes[size_t(i)]);
    const auto Source = [this](int32_t i) -> TVideo* {
      return i >= 0 && i < static_cast<int32_t>(VideoList.size()) ? VideoList[size_t(i)].get() : nullptr;
    };
    // Which reads go through the tempo processor: steps of the last source and before a window
    // (Window false) use it only in mode tmMixing; inside a window, in every mode but
    // tmReplaceMixing.
    const auto Tempo = [&](int32_t i, bool Window) -> soundtouch::SoundTouch* {
      TVideo* V = Source(i);
      if (!V || V->FSpeedVideo == 1.0f || !ArrSoundTouch[size_t(i)]) return nullptr;
      const bool Uses = Window ? V->Audio.Mode != TRenderAudioMode::tmReplaceMixing : V->Audio.Mode == TRenderAudioMode::tmMixing;
      return Uses ? ArrSoundTouch[size_t(i)].get() : nullptr;
    };
    TFFDecoder* Current = FFDecoders[size_t(Numb)].get();
    // The tools' mix mode: the clip's own sound under the music, at the tool's volume.
    const bool MixMode = FJob.ToolMixMusic;
    const int32_t ToolVolume = std::clamp(FJob.ToolMixVolume, 0, 128);
    // The last source, or the current one before its window: its own sound alone.
    const auto Alone = [&](bool Last) -> int32_t {
      soundtouch::SoundTouch* P = Tempo(Numb, false);
      int32_t n = P && static_cast<int32_t>(P->numSamples()) >= WaveFrames(chunk, ch) ? chunk : WavePeek(Current, chunk);
      if (n <= 0) n = FS;
      std::memset(Buffer, 0, static_cast<size_t>(FS));
      int32_t b = 0;
      int32_t LastPeek = n;
      bool EmptyFill = false;
      try {
        if (!P) {
          b = WaveRead(Current, FBuffer.get(), chunk);
        } else if (P->numSamples() > 0) {
          b = 2 * ch *
              TempoReceive(*P, FBuffer.get(), std::min(static_cast<int32_t>(P->numSamples()), WaveFrames(FS, ch)), ch);
        } else {
          b = TempoFill(Numb, WaveFrames(FS, ch), true, FS, ch, LastPeek);
          EmptyFill = b == 0;
        }
      } catch (...) {
      }
      if (b <= 0) {
        // Before its window a source that has ended gives silence, so that the time goes on to the
        // window; the last source's end ends the sound.
        if (!Last) return FS;
        return EmptyFill ? LastPeek : n;
      }
      if (!MixMode) {
        std::memcpy(Buffer, FBuffer.get(), static_cast<size_t>(b));
        return b;
      }
      if (!Last) {
        MixPcm16(FBuffer.get(), Buffer, b, FVolumes[size_t(Numb)]);
        return b;
      }
      // The tool mixes its music with the clip's own sound: as much of the clip's sound as the music
      // gave, under it.
      const int32_t Own = 128 - ToolVolume;
      if (Own > 0 && Numb < static_cast<int32_t>(FFDecodersSrc.size()) && FFDecodersSrc[size_t(Numb)]) {
        if (FOwnSound.size() < size_t(b)) FOwnSound.resize(size_t(b));
        std::memset(FOwnSound.data(), 0, size_t(b));
        int32_t Got = 0;
        while (Got < b) {
          const int32_t r = WaveRead(FFDecodersSrc[size_t(Numb)].get(), FOwnSound.data() + Got, b - Got);
          if (r <= 0) break;
          Got += r;
        }
        if (Got > 0) MixPcm16(FOwnSound.data(), Buffer, Got, Own);
      }
      MixPcm16(FBuffer.get(), Buffer, b, 128 - (128 - ToolVolume) / 2);
      return b;
    };
    if (Numb == Count - 1) return Alone(true);
    const bool HasFade = Numb < static_cast<int32_t>(FFadePositions.size());
    const TFade Fade = HasFade ? FFadePositions[size_t(Numb)] : TFade{};
    if (HasFade && Fade.StartTime <= TS && TS <= Fade.EndTime) {
      // Inside the cross-fade: the outgoing source fades out while the next one fades in.
      std::memset(Buffer, 0, static_cast<size_t>(chunk));
      int32_t LastB = 0;
      int32_t Requested = chunk;
      for (int32_t i : {std::max(Numb, 0), Numb + 1}) {
        // A source that has ended is left out, and the other one still plays with its fading
        // volume.
        if (i >= Count || FReadSizes[size_t(i)] <= 0) continue;
        soundtouch::SoundTouch* P = Tempo(i, true);
        int32_t b = 0;
        if (P && static_cast<int32_t>(P->numSamples()) >= WaveFrames(chunk, ch)) {
          b = 2 * ch * TempoReceive(*P, FBuffer.get(), WaveFrames(chunk, ch), ch);
        } else if (!P) {
          b = WaveRead(FFDecoders[size_t(i)].get(), FBuffer.get(), chunk);
          Requested = chunk;
        } else {
          int32_t LastPeek = chunk;
          // Partial is false here: the two sources must line up inside the window, so a full chunk
          // is wanted.
          b = TempoFill(i, WaveFrames(chunk, ch), false, FS, ch, LastPeek);
          if (b == 0) Requested = LastPeek;
        }
        TVideo* Out = Source(std::max(Numb, 0));
        const int32_t Duration = Out ? Out->Transition.Duration : 0;
        // The outgoing volume falls from 128 to 0 with the time left: a quarter of Duration left
        // gives 32, and the incoming source gets 128 - 32 = 96. Without a duration v is 0, and the
        // incoming source is at full volume at once.
        const int32_t v =
            Duration > 0 ? static_cast<int32_t>(std::clamp<int64_t>(
                               Round(static_cast<double>(Fade.EndTime - TS) / Duration * 128), 0, 128))
                         : 0;
        FVolumes[size_t(Numb)] = v;
        FVolumes[size_t(Numb + 1)] = 128 - v;
        if (b > 0) MixPcm16(FBuffer.get(), Buffer, b, FVolumes[size_t(i)]);
        LastB = b;
      }
      return LastB > 0 ? LastB : Requested;
    }
    if (HasFade && TS < Fade.StartTime) return Alone(false);
    if (HasFade && TS > FCount - Fade.EndTime) {
      // Only the position changes in this call: no sound is written, and the next request is
      // worked out from the new source.
      ++Numb;
      if (Numb < static_cast<int32_t>(FReadSizeDecoder.size())) FCount += FReadSizeDecoder[size_t(Numb)];
      return 0;
    }
    return FFReadEnd;
  } catch (...) {
    // WaveAnswer counts this answer per time stamp.
    return FFReadAgain;
  }
}
