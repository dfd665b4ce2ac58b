// The sound of a session: everything the device's callback does (decoding,
// audio filters, resampling to the device's format, tempo, the hook, volume and mute).
#include <SDL2/SDL.h>
#include <soundtouch/SoundTouch.h>

#include <cmath>

#include "platform/media/FFPlayerSession.h"

namespace {

// Multiplying before dividing loses less than a microsecond: 1024 samples at 48000 Hz give 21333.
// A rate of zero or less gives 0 instead of a division by zero.
int64_t SamplesToUs(int64_t Samples, int32_t Rate) { return Rate > 0 ? Samples * 1000000 / Rate : 0; }

}  // namespace

bool TFFPlayer::InitSDL() {
  QString error;
  if (FFInitSDLAudio(error)) return true;
  LogNoSound(error);
  return false;
}

// Serves the trial filter chains built before any frame is decoded, when the decoder context may
// still have gaps; 44100 Hz, planar float and two channels fill them. The playing chain takes its
// format from a real frame in BuildAudioFilters.
TFFAudioFilterInput TFFPlayerSession::AudioFilterInput() const {
  const AVCodecContext* c = FAudioCodec.get();
  TFFAudioFilterInput input;
  input.SampleRate = c->sample_rate > 0 ? c->sample_rate : 44100;
  input.SampleFmt = c->sample_fmt != AV_SAMPLE_FMT_NONE ? c->sample_fmt : AV_SAMPLE_FMT_FLTP;
  input.Channels = c->ch_layout.nb_channels > 0 ? c->ch_layout.nb_channels : 2;
  // The mask is a member of a union and holds a value only for the native order; for other orders
  // just the channel count goes on.
  input.ChannelMask = c->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? c->ch_layout.u.mask : 0;
  input.TimeBase = AVRational{1, input.SampleRate};
  return input;
}

// Asks the device for the format that comes out of the owner's filters, then works with whatever
// FDevice reports back. When this returns false, Start goes on without sound.
bool TFFPlayerSession::OpenSound(QString& Error) {
  const bool own = static_cast<bool>(FOutputFactory);
  if (!own && !TFFPlayer::InitSDL()) {
    Error = QStringLiteral("SDL audio is not available");
    return false;
  }
  TFFAudioFilterInput input = AudioFilterInput();
  int32_t rate = input.SampleRate, channels = input.Channels;
  QString filters;
  {
    std::lock_guard lock(FOwner->FSettingsGuard);
    filters = FOwner->FAudioFilters;
  }
  if (!filters.isEmpty()) {
    TFFFilterChain probe;
    QString error;
    // A chain refused here is no error: the decoder's own rate and channel count are asked for
    // instead.
    if (probe.ConfigureAudio(filters, input, error)) {
      rate = probe.OutputSampleRate();
      channels = probe.OutputChannels();
    }
  }
  TFFAudioSpec wanted;
  wanted.SampleRate = std::clamp(rate, 8000, 192000);
  wanted.Channels = std::clamp(channels, 1, 8);
  // Keeps a buffer short at both ends: 1024 samples last about 21 ms at 48000 Hz, 512 last 32 ms
  // at 16000 Hz.
  wanted.BufferSamples = wanted.SampleRate > 32000 ? 1024 : 512;
  FOutput = own ? FOutputFactory() : FFCreateSDLAudioOutput();
  if (!FOutput || !FOutput->Open(
                      wanted, [this](uint8_t* Stream, int32_t Length) { AudioCallback(Stream, Length); }, FDevice,
                      Error)) {
    FOutput.reset();
    return false;
  }
  // Both values are divisors later on, so a device that opened without them is closed again.
  if (FDevice.SampleRate <= 0 || FDevice.Channels <= 0) {
    Error = QStringLiteral("The sound device answered no format");
    FOutput->Close();
    FOutput.reset();
    return false;
  }
  // Two bytes for each 16-bit sample, so a stereo frame has 4. The callback divides by this and
  // uses FTempo and both frames, so they are made before Start unpauses the output.
  FFrameBytes = 2 * FDevice.Channels;
  FTempo = std::make_unique<soundtouch::SoundTouch>();
  FTempo->setSampleRate(static_cast<uint>(FDevice.SampleRate));
  FTempo->setChannels(static_cast<uint>(FDevice.Channels));
  FAudioRaw = FFAllocFrame();
  FAudioFiltered = FFAllocFrame();
  return true;
}

// The buffer is silenced first because FillSound mixes into it and may stop early. Exceptions end
// here, so that none unwinds into the device's code.
void TFFPlayerSession::AudioCallback(uint8_t* Stream, int32_t Length) {
  TThreadMark mark(this);
  std::memset(Stream, 0, static_cast<size_t>(Length));
  try {
    // The sound waits (silent) until the clock starts from the first picture.
    if (!FStop && !FVideoState->paused && !FSteppingFlag && !Starting(FTime->NowUs())) FillSound(Stream, Length);
  } catch (const std::exception& e) {
    TFFPlayer::LogNoSound(QStringLiteral("sound stopped: %1").arg(QString::fromUtf8(e.what())));
  }
}

// Plays FBlock piece by piece and asks ProduceBlock for the next when it runs out, then sets the
// clock. FBlockPos counts bytes across callbacks: with 4096 wanted and 1000 left in the block,
// 1000 are mixed and 3096 come from new blocks.
void TFFPlayerSession::FillSound(uint8_t* Stream, int32_t Length) {
  // Muted sound is still decoded and counted below, so the clock goes on as if it were heard.
  const int volume = FOwner->FMute ? 0 : FOwner->FAudioVolume.load();
  int32_t written = 0;
  bool more = true;
  while (written < Length) {
    if (FBlockPos >= FBlock.size() * sizeof(int16_t)) {
      if (!ProduceBlock()) {
        more = false;
        break;
      }
    }
    const size_t available = FBlock.size() * sizeof(int16_t) - FBlockPos;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(available, size_t(Length - written)));
    // Mixing into silence at volume 128 copies the samples unchanged; volume 0 leaves silence.
    if (volume > 0)
      SDL_MixAudioFormat(Stream + written, reinterpret_cast<const Uint8*>(FBlock.data()) + FBlockPos, AUDIO_S16SYS,
                         static_cast<Uint32>(n), volume);
    written += n;
    FBlockPos += static_cast<size_t>(n);
  }

  // The clock: the media time at the end of what the device has, less what it has not played yet.
  const int64_t now = FTime->NowUs();
  const double speed = FOwner->FPlaybackSpeed;
  // A mere lack of packets leaves FAudioDrained false, so a gap in reading is not taken for the
  // end; samples left in FTempo also hold the end back.
  const bool finished = !more && FAudioDrained && (!FTempoActive || FTempo->numSamples() == 0);
  {
    std::lock_guard lock(FClockMutex);
    // After a seek the old block may still be in use; its time must not reach the clock of the new
    // serial.
    if (FBlockPTS != AV_NOPTS_VALUE && FAudioSerial == FLastSerial) {
      // With 4-byte frames at 48000 Hz, 4096 bytes are 1024 frames or 21333 us; a block made at
      // tempo 2.0 covers 42666 us of the file. FBlockTempo is used because the owner's speed may
      // have changed since.
      const int64_t played = static_cast<int64_t>(FBlockPos) / FFrameBytes;
      const int64_t end = FFSatAdd(FBlockPTS, static_cast<int64_t>(SamplesToUs(played, FDevice.SampleRate) * FBlockTempo));
      const int64_t latency =
          static_cast<int64_t>(SamplesToUs(FOutput->LatencyBytes() / FFrameBytes, FDevice.SampleRate) * speed);
      FAudioClock.Set(FFSatSub(end, finished ? 0 : latency), now, FAudioSerial);
      // MasterClock falls back to FExternal once the sound has finished, so it is kept level here
      // and time goes on without a jump.
      if (FOwner->FSyncType == stAudio) FExternal.Set(FAudioClock.Pts, now, FAudioSerial);
    }
    if (finished && FAudioSerial == FLastSerial) FAudioFinished = true;
  }
  // Wake locks FDisplayMutex, so it comes after FClockMutex is released. The display may be
  // waiting to learn that the sound has finished.
  Wake();
}

// True means FBlock holds new samples. ConvertAudio also answers false when it trimmed the whole
// frame or fed it to FTempo, so the loop goes round again and looks for stretched output first.
bool TFFPlayerSession::ProduceBlock() {
  for (;;) {
    if (FStop) return false;
    if (TakeTempoOutput()) return true;
    AVFrame* frame = NextAudioFrame();
    if (!frame) {
      // SoundTouch holds back input too short to process; a flush brings it out for the next pass.
      // FTempoFlushed keeps an empty result from flushing for ever.
      if (FAudioDrained && FTempoActive && !FTempoFlushed) {
        FTempo->flush();
        FTempoFlushed = true;
        continue;
      }
      return false;
    }
    const bool ready = ConvertAudio(frame);
    av_frame_unref(frame);
    if (ready) return true;
  }
}

// Runs in the callback when the restart leaves the queue, between the packets of the two
// positions. A new decoder is put in place before the flush, and whatever the filters, resampler
// and tempo held from before is dropped.
void TFFPlayerSession::AudioRestart(const TFFRestart& Restart) {
  if (Restart.AudioCodec && *Restart.AudioCodec) {
    FAudioCodec = std::move(*Restart.AudioCodec);
    FPlayedAudioStream = Restart.AudioStream;
  }
  avcodec_flush_buffers(FAudioCodec.get());
  FAudioSerial = Restart.Serial;
  // ConvertAudio cuts the sound before this time. The first restart has AV_NOPTS_VALUE here and
  // cuts nothing.
  FAudioTrim = Restart.Target;
  FNextAudioPTS = AV_NOPTS_VALUE;
  FAudioFilter.Reset();
  FAudioFilterText = Restart.AudioFilters;
  FAudioFilterFailed = false;
  FAudioFilterEnded = false;
  FAudioDecoderEnded = false;
  FAudioDrained = false;
  FResampler.Reset();
  FTempo->clear();
  FTempoValue = FOwner->FPlaybackSpeed;
  FTempo->setTempo(FTempoValue);
  FTempoActive = FTempoValue != 1.0;
  FTempoFlushed = false;
  FTempoInEnd = AV_NOPTS_VALUE;
  FBlock.clear();
  FBlockPos = 0;
  FBlockPTS = AV_NOPTS_VALUE;
  FDiffAverage = 0;
  FDiffCount = 0;
  std::lock_guard lock(FClockMutex);
  // With no time set, MasterClock does not follow the sound until FillSound has played from a
  // block of the new serial.
  FAudioClock.Pts = AV_NOPTS_VALUE;
  FAudioClock.Serial = Restart.Serial;
  FAudioFinished = false;
}

// Built once after a restart, from the first decoded frame, and kept until AudioRestart resets it.
// After a refusal FAudioFilterFailed stops further tries.
bool TFFPlayerSession::BuildAudioFilters(const AVFrame* Frame) {
  if (FAudioFilter.Configured()) return true;
  TFFAudioFilterInput input;
  input.SampleRate = Frame->sample_rate;
  input.SampleFmt = static_cast<AVSampleFormat>(Frame->format);
  input.Channels = Frame->ch_layout.nb_channels;
  input.ChannelMask = Frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? Frame->ch_layout.u.mask : 0;
  input.TimeBase = FFormat->streams[FPlayedAudioStream]->time_base;
  QString error;
  if (FAudioFilter.ConfigureAudio(FAudioFilterText, input, error)) return true;
  // A chain set for a later seek that libavfilter refuses: the sound goes on unfiltered.
  FOwner->SetLastError(QStringLiteral("Audio filters \"%1\": %2").arg(FAudioFilterText, error));
  FAudioFilterFailed = true;
  return false;
}

// Works from the end of the pipeline backwards: filter output, decoder output, then a new packet.
// FAudioFrameBase is set to the time base of the frame returned, which ProduceBlock unreferences.
// A null result means a stop, an empty queue or, with FAudioDrained set, the end.
AVFrame* TFFPlayerSession::NextAudioFrame() {
  AVCodecContext* codec = FAudioCodec.get();
  for (;;) {
    if (FStop) return nullptr;
    // Until the restart of the newest seek arrives, what the queue holds belongs before it.
    const bool stale = FAudioSerial != FLastSerial;
    const bool filtering = !FAudioFilterText.isEmpty() && !FAudioFilterFailed;
    if (!stale) {
      if (filtering && FAudioFilter.Configured()) {
        const int r = FAudioFilter.Pull(FAudioFiltered.get());
        if (r >= 0) {
          FAudioFrameBase = FAudioFilter.OutputTimeBase();
          return FAudioFiltered.get();
        }
        if (r == AVERROR_EOF) {
          FAudioDrained = true;
          return nullptr;
        }
      }
      if (FAudioDecoderEnded) {
        if (filtering && FAudioFilter.Configured() && !FAudioFilterEnded) {
          FAudioFilterEnded = true;
          // A null frame flushes the chain: the samples it delayed come out through Pull before
          // AVERROR_EOF.
          FAudioFilter.Push(nullptr);
          continue;
        }
        FAudioDrained = true;
        return nullptr;
      }
      const int r = avcodec_receive_frame(codec, FAudioRaw.get());
      if (r == 0) {
        // When the chain cannot be built, the frame already decoded falls through and is played as
        // it is.
        if (filtering && BuildAudioFilters(FAudioRaw.get())) {
          AVFrame* raw = FAudioRaw.get();
          if (raw->pts == AV_NOPTS_VALUE) raw->pts = raw->best_effort_timestamp;
          if (!FAudioFilter.Push(raw)) av_frame_unref(raw);
          continue;
        }
        FAudioFrameBase = FFormat->streams[FPlayedAudioStream]->time_base;
        return FAudioRaw.get();
      }
      if (r == AVERROR_EOF) {
        FAudioDecoderEnded = true;
        continue;
      }
    }
    // The decoder wants a packet.
    TFFQueueItem item;
    {
      std::lock_guard lock(FQueueMutex);
      if (!FAudioQueue.Pop(item)) return nullptr;  // nothing read yet: silence for now
      // The reader may be asleep on full queues, and this has just made room.
      FReaderWake.notify_all();
    }
    if (item.Kind == TFFQueueItem::kRestart) {
      AudioRestart(*item.Restart);
      // The restart may have replaced the decoder, which leaves the old pointer dangling.
      codec = FAudioCodec.get();
    } else if (!stale) {
      // A null packet starts the draining: the decoder gives its last frames and then AVERROR_EOF.
      avcodec_send_packet(codec, item.Kind == TFFQueueItem::kEnd ? nullptr : item.Packet.get());
    }
  }
}

// Returns how many samples the block should last; more slow the sound down, fewer hurry it. With
// sound 40 ms ahead at 48000 Hz, 1024 samples would become 2944, which the limit of a tenth holds
// to 1126.
int32_t TFFPlayerSession::Compensation(int32_t Samples, int32_t InRate) {
  if (FOwner->FSyncType == stAudio) return Samples;
  int64_t diff;
  {
    std::lock_guard lock(FClockMutex);
    const int64_t now = FTime->NowUs();
    if (FAudioClock.Serial != FAudioSerial || FAudioClock.Pts == AV_NOPTS_VALUE) return Samples;
    const int64_t master = MasterClock(now, FAudioSerial);
    if (master == AV_NOPTS_VALUE) return Samples;
    diff = FAudioClock.Value(now) - master;
  }
  // An average over about twenty blocks; far apart clocks (more than 10 s) are not bent.
  constexpr double kCoef = 0.7943282347242815;  // exp(log(0.01) / 20)
  if (std::llabs(diff) > 10000000) {
    FDiffAverage = 0;
    FDiffCount = 0;
    return Samples;
  }
  // A steady difference d sums up towards d / (1 - kCoef), and the factor below turns it back into
  // d: a constant 30000 us reads about 29700 after 20 blocks.
  FDiffAverage = double(diff) + kCoef * FDiffAverage;
  if (++FDiffCount < 20) return Samples;
  const double average = FDiffAverage * (1.0 - kCoef);
  // One device buffer is tolerated: 1024 samples at 48000 Hz are 21333 us.
  const double threshold = 1e6 * FDevice.BufferSamples / FDevice.SampleRate;
  if (std::fabs(average) < threshold) return Samples;
  const int32_t wanted = Samples + static_cast<int32_t>(double(diff) * InRate / 1e6);
  return std::clamp(wanted, Samples * 9 / 10, Samples * 11 / 10);
}

bool TFFPlayerSession::ConvertAudio(AVFrame* Frame) {
  const int32_t inRate = Frame->sample_rate;
  const int32_t nb = Frame->nb_samples;
  if (inRate <= 0 || nb <= 0) return false;
  int64_t ts = Frame->pts != AV_NOPTS_VALUE ? Frame->pts : Frame->best_effort_timestamp;
  int64_t pts = ts != AV_NOPTS_VALUE ? FFSatSub(av_rescale_q(ts, FAudioFrameBase, FFMicroseconds), FStartUs)
                                     : (FNextAudioPTS != AV_NOPTS_VALUE ? FNextAudioPTS : 0);
  FNextAudioPTS = FFSatAdd(pts, SamplesToUs(nb, inRate));

  const int32_t wanted = Compensation(nb, inRate);
  // Both numbers count output samples: from 44100 to 48000 Hz, 1024 samples wanted as 1126 mean
  // 111 more over 1225.
  if (wanted != nb && FResampler.Context())
    swr_set_compensation(FResampler.Context(), static_cast<int>(int64_t(wanted - nb) * FDevice.SampleRate / inRate),
                         static_cast<int>(int64_t(wanted) * FDevice.SampleRate / inRate));
  const int32_t channels = FDevice.Channels;
  const int got = FResampler.Convert(Frame, AV_SAMPLE_FMT_S16, FDevice.SampleRate, channels, FConvertedBytes);
  if (got <= 0) return false;
  FConverted.resize(size_t(got) * channels);
  std::memcpy(FConverted.data(), FConvertedBytes.data(), FConvertedBytes.size());

  // Samples before the target of the last seek (or the picture the sound was aligned to) go.
  int64_t trim = FAudioTrim;
  // The exchange takes the value Resume left, so it cuts the sound only once; the later of the two
  // times wins.
  const int64_t align = FAudioAlign.exchange(AV_NOPTS_VALUE);
  if (align != AV_NOPTS_VALUE && (trim == AV_NOPTS_VALUE || align > trim)) trim = align;
  FAudioTrim = AV_NOPTS_VALUE;
  if (trim != AV_NOPTS_VALUE && pts < trim) {
    // A block at 9.99 s with a target of 10 s loses 480 samples per channel at 48000 Hz, and pts
    // moves on by 10000 us.
    const int64_t drop = (trim - pts) * FDevice.SampleRate / 1000000;
    if (drop >= got) {
      FAudioTrim = trim;  // the next block may still lie before it
      return false;
    }
    FConverted.erase(FConverted.begin(), FConverted.begin() + drop * channels);
    pts = FFSatAdd(pts, SamplesToUs(drop, FDevice.SampleRate));
  }

  const double speed = FOwner->FPlaybackSpeed;
  // Once on, the tempo stage stays on until the next restart, even back at 1.0, as FTempo may
  // still hold samples that must play first.
  if (speed != 1.0) FTempoActive = true;
  if (!FTempoActive) {
    EmitBlock(FConverted, pts, 1.0);
    return true;
  }
  if (speed != FTempoValue) {
    FTempoValue = speed;
    FTempo->setTempo(speed);
  }
  const size_t count = FConverted.size() / size_t(channels);
  FFloat.resize(FConverted.size());
  for (size_t i = 0; i < FConverted.size(); ++i) FFloat[i] = FConverted[i] * (1.0f / 32768.0f);
  FTempo->putSamples(FFloat.data(), static_cast<uint>(count));
  // TakeTempoOutput counts back from this end, since SoundTouch carries no times.
  FTempoInEnd = FFSatAdd(pts, SamplesToUs(static_cast<int64_t>(count), FDevice.SampleRate));
  FTempoFlushed = false;
  return false;
}

// Finds the start of the ready samples by counting back: input ending at 5.0 s, less 4800
// unprocessed samples (0.1 s at 48000 Hz), less 2400 ready ones that cover 0.1 s at tempo 2.0,
// gives 4.8 s.
bool TFFPlayerSession::TakeTempoOutput() {
  if (!FTempoActive) return false;
  const uint ready = FTempo->numSamples();
  if (ready == 0) return false;
  const int32_t channels = FDevice.Channels;
  // The ready samples end where the input not yet processed begins.
  const int64_t unprocessed = FTempo->numUnprocessedSamples();
  const int64_t pts = FTempoInEnd == AV_NOPTS_VALUE
                          ? 0
                          : FFSatSub(FTempoInEnd, SamplesToUs(unprocessed, FDevice.SampleRate) +
                                                      static_cast<int64_t>(SamplesToUs(ready, FDevice.SampleRate) *
                                                                           FTempoValue));
  FFloat.resize(size_t(ready) * channels);
  const uint got = FTempo->receiveSamples(FFloat.data(), ready);
  if (got == 0) return false;
  FConverted.resize(size_t(got) * channels);
  for (size_t i = 0; i < FConverted.size(); ++i) {
    const long v = std::lrint(FFloat[i] * 32768.0f);
    // Stretched sound can pass full scale; without the limit the cast would turn a peak into its
    // opposite.
    FConverted[i] = static_cast<int16_t>(std::clamp<long>(v, -32768, 32767));
  }
  EmitBlock(FConverted, std::max<int64_t>(pts, 0), FTempoValue);
  return true;
}

void TFFPlayerSession::EmitBlock(std::vector<int16_t>& Samples, int64_t PTS, double Tempo) {
  // The swap gives the old block's storage back to the caller's vector for reuse. The hook below
  // gets the new block before any of it is mixed.
  FBlock.swap(Samples);
  FBlockPos = 0;
  FBlockPTS = PTS;
  FBlockTempo = Tempo;
  if (FOwner->FAudioHook)
    FOwner->CallAudioHook(PTS, FBlock.data(), static_cast<int32_t>(FBlock.size() * sizeof(int16_t)),
                          FDevice.SampleRate, FDevice.Channels);
}
