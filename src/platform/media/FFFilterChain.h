// A libavfilter chain between one source and one sink, as FFmpeg's "-vf" and "-af" texts describe
// it ("scale=w=160:h=-1,hue=s=0"). The decoder runs decoded frames through one; the option parser
// checks a chain by configuring it on a small stand-in input.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/media/FFmpegUtils.h"

// The most filters a chain may hold; a longer text is refused before libavfilter parses it.
inline constexpr int32_t FFMaxFilterCount = 1000;

// What the chain's source is fed with.
struct TFFVideoFilterInput {
  int32_t Width = 0;
  int32_t Height = 0;
  AVPixelFormat PixFmt = AV_PIX_FMT_NONE;
  AVRational TimeBase{1, 25};
  AVRational SampleAspect{0, 1};
  AVRational FrameRate{0, 1};  // 0/1 when unknown
};

// The input a stream's parameters announce (64x64 YUV 4:2:0 where they state no size or format).
TFFVideoFilterInput FFVideoFilterInputOf(const AVStream* Stream);

struct TFFAudioFilterInput {
  int32_t SampleRate = 44100;
  AVSampleFormat SampleFmt = AV_SAMPLE_FMT_FLTP;
  int32_t Channels = 2;
  uint64_t ChannelMask = 0;  // the channels' layout, 0 = the usual one for Channels
  AVRational TimeBase{1, 44100};
};

class TFFFilterChain {
public:
  TFFFilterChain() = default;
  TFFFilterChain(const TFFFilterChain&) = delete;
  TFFFilterChain& operator=(const TFFFilterChain&) = delete;

  // Builds and configures the graph "source -> chain -> sink". False with `error` in libavfilter's
  // words when the text does not parse or the graph refuses the input. A text libavfilter would
  // misread or spend unbounded work on is refused before it sees it: one holding a NUL character
  // (the library would read only what comes before it), and one of more than FFMaxFilterCount
  // filters (each ',' or ';' is counted as starting one, quoted or not).
  bool ConfigureVideo(const QString& chain, const TFFVideoFilterInput& input, QString& error);
  bool ConfigureAudio(const QString& chain, const TFFAudioFilterInput& input, QString& error);
  // Keeps the graph when it was built for frames of Frame's size and pixel format, else builds
  // `chain` anew for them (Rebuilt tells which).
  bool ConfigureVideoFor(const QString& chain, const AVFrame* Frame, AVRational TimeBase, AVRational FrameRate,
                         QString& error, bool* Rebuilt = nullptr);
  bool Configured() const { return FGraph != nullptr; }
  void Reset();
  // Threads of the graphs built from now on; 0 (default) lets libavfilter choose by the number of cores.
  void SetThreadCount(int32_t Value) { FThreadCount = Value < 0 ? 0 : Value; }

  // Feeds one frame (its references are taken over; the frame is left empty), or nullptr at the end
  // of the input. False when the graph refuses it.
  bool Push(AVFrame* frame);
  // Takes the next filtered frame into `frame`: 0, AVERROR(EAGAIN) (feed more) or AVERROR_EOF.
  int Pull(AVFrame* frame);

  // Hands a command to the graph's filters named or of the kind Target ("hue", "eq") while it runs,
  // in force from the next frame pushed: 0, or libavfilter's error (AVERROR(ENOSYS) when no filter
  // of the graph takes it). Only on the thread that pushes.
  int SendCommand(const QString& Target, const QString& Command, const QString& Arg);
  // The kinds and instance names of the graph's filters (empty before configuring).
  QStringList FilterNames() const;

  // Time base of the frames that Pull gives; for video, their size (0 before configuring).
  AVRational OutputTimeBase() const;
  int32_t OutputWidth() const;
  int32_t OutputHeight() const;
  // For audio, the rate and channel count of the frames that Pull gives.
  int32_t OutputSampleRate() const;
  int32_t OutputChannels() const;
  const TFFVideoFilterInput& VideoInput() const { return FVideoInput; }

private:
  int32_t FThreadCount = 0;
  bool Build(const QString& chain, const char* sourceName, const QByteArray& sourceArgs, const char* sinkName,
             QString& error);

  TFFFilterGraphPtr FGraph;
  AVFilterContext* FSource = nullptr;  // owned by FGraph
  AVFilterContext* FSink = nullptr;    // owned by FGraph
  TFFVideoFilterInput FVideoInput;
};

// Configures `chain` on a 64x64 YUV 4:2:0 video at 25 frames/s (audio: 44100 Hz stereo float),
// the checks of "-vf" and "-af". False with libavfilter's message in `error`.
bool CheckVideoFilterChain(const QString& chain, QString& error);
bool CheckAudioFilterChain(const QString& chain, QString& error);

// A file name as the value of a filter's option inside a chain text ("subtitles=" + it): escaped for
// both readings libavfilter makes of it, the option's value (\ ' : and blanks) and then the chain
// (\ ' [ ] , ; and blanks), so that every character of the name reaches the filter as it is.
QString FFFilterPathArgument(const QString& Path);
