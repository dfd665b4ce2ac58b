// The common ground of our FFmpeg layer: the library headers, owners for every FFmpeg object we
// allocate, error texts, and a per-thread capture of the libraries' log messages (so that an error
// can be reported in FFmpeg's own words).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/base/Types.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Sets up the libraries once per process (log routing); every entry point of the layer calls it.
void FFInitialize();

// FFmpeg's text for an error code ("Invalid data found when processing input").
QString FFErrorText(int errorCode);

// Media times of the layer are microseconds; AV_NOPTS_VALUE (the lowest 64-bit integer) is "no time".
inline constexpr AVRational FFMicroseconds{1, 1000000};

// The largest picture the layer decodes.
inline constexpr int32_t FFMaxFrameSide = 16384;
inline constexpr int64_t FFMaxFramePixels = int64_t(1) << 26;
inline bool FFFrameSizeAllowed(int64_t Width, int64_t Height) {
  return Width <= FFMaxFrameSide && Height <= FFMaxFrameSide && Width * Height <= FFMaxFramePixels;
}

// Sums and differences of times that a damaged file cannot make overflow.
int64_t FFSatAdd(int64_t a, int64_t b);
int64_t FFSatSub(int64_t a, int64_t b);
inline bool FFValidRational(AVRational r) { return r.num > 0 && r.den > 0; }

// Where the libraries' messages go that no TFFLogCapture takes (any thread may call it); an empty
// sink brings standard error back.
using TFFLogSink = std::function<void(int Level, const QString& Text)>;
void SetFFLogSink(TFFLogSink Sink);

// Owners. Each frees its object with the matching FFmpeg call.
// The reader behind an input context of our own (AVFMT_FLAG_CUSTOM_IO, its pb's opaque): freed
// with the context by FFFormatContextCloser, after the demuxer.
class TFFCustomInput {
public:
  virtual ~TFFCustomInput() = default;
};
// Frees an input context of our own: its reader, its buffer and itself.
void FFFreeCustomInput(AVIOContext* Pb);
// Closes an input and, when it reads through an input context of our own, frees that too.
void FFCloseInput(AVFormatContext* Format);
struct FFFormatContextCloser {
  void operator()(AVFormatContext* p) const { FFCloseInput(p); }
};
struct FFCodecContextFree {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FFFrameFree {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct FFPacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FFSwsFree {
  void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct FFFilterGraphFree {
  void operator()(AVFilterGraph* p) const { avfilter_graph_free(&p); }
};
struct FFFilterInOutFree {
  void operator()(AVFilterInOut* p) const { avfilter_inout_free(&p); }
};
struct FFDictionaryFree {
  void operator()(AVDictionary* p) const { av_dict_free(&p); }
};
struct FFSwrFree {
  void operator()(SwrContext* p) const { swr_free(&p); }
};

using TFFFormatContextPtr = std::unique_ptr<AVFormatContext, FFFormatContextCloser>;
using TFFCodecContextPtr = std::unique_ptr<AVCodecContext, FFCodecContextFree>;
using TFFFramePtr = std::unique_ptr<AVFrame, FFFrameFree>;
using TFFPacketPtr = std::unique_ptr<AVPacket, FFPacketFree>;
using TFFSwsPtr = std::unique_ptr<SwsContext, FFSwsFree>;
using TFFFilterGraphPtr = std::unique_ptr<AVFilterGraph, FFFilterGraphFree>;
using TFFFilterInOutPtr = std::unique_ptr<AVFilterInOut, FFFilterInOutFree>;
using TFFSwrPtr = std::unique_ptr<SwrContext, FFSwrFree>;

// Allocators that throw std::bad_alloc instead of answering null.
TFFFramePtr FFAllocFrame();
TFFPacketPtr FFAllocPacket();

// While an object of this class lives, the error messages that the libraries log on
// this thread are collected (instead of going to the process log). Nested captures each see the
// messages of their own time.
class TFFLogCapture {
public:
  TFFLogCapture();
  ~TFFLogCapture();
  TFFLogCapture(const TFFLogCapture&) = delete;
  TFFLogCapture& operator=(const TFFLogCapture&) = delete;

  // The messages, one per line, without the libraries' object addresses.
  const QStringList& Lines() const { return FLines; }
  // The lines joined by "; ", or `fallback` when nothing was logged.
  QString Text(const QString& fallback = QString()) const;

private:
  friend void FFLogCallback(void*, int, const char*, va_list);
  TFFLogCapture* FOuter;
  QStringList FLines;
};

// Opening files, streams and decoders: what the decoder and the player share.

// Opens FileName for reading (FormatName empty = probe the format, else force that demuxer) and
// reads its stream parameters. A local path goes to the file protocol as it stands and must name a
// regular file (no FIFO, device or folder); the demuxers that open further inputs named inside a
// file (hls, dash, concat, imf) are refused for it before they read their header. Pictures
// beyond the size limit are refused before any is decoded. Interrupt, when given, lets a reader
// thread abandon blocking reads. False with Error in our words (and FFmpeg's) when it cannot.
// SoundOnly (for a reader of the sound alone): the probe decodes no picture, the other streams being
// left out of it, so their parameters are those the header gives (a picture's pixel format stays
// unknown); the file's start and length stay those of a full probe (a file whose other streams do
// not have their start and length from the header is probed in full). Every stream is read again
// afterwards.
bool FFOpenInputFile(const QString& FileName, const QString& FormatName, TFFFormatContextPtr& Format, QString& Error,
                     const AVIOInterruptCB* Interrupt = nullptr, bool SoundOnly = false);

// True when stream Index of Format exists and is of Type; a cover picture attached to an audio file
// is no video stream.
bool FFStreamIs(const AVFormatContext* Format, int32_t Index, AVMediaType Type);

// The rotation of a stream in degrees clockwise, 0..359: the negated angle of its display matrix
// (which counts counter-clockwise), else a "rotate" tag.
int32_t FFStreamRotation(const AVStream* Stream);

// Opens a decoder for stream Index of Format (Threads 0 = as many as FFmpeg chooses, unless
// FFSetAutoDecodeThreads fixed the number). Video decoders refuse pictures beyond the size limit.
bool FFOpenStreamDecoder(const AVFormatContext* Format, int32_t Index, int32_t Threads, TFFCodecContextPtr& Codec,
                         QString& Error);

// The number of threads a decoder opened with Threads 0 starts instead of FFmpeg's choice, which
// follows the number of cores; 0 (the default) leaves the choice to FFmpeg. The tests fix it, so
// that a machine with few cores runs FFmpeg's frame threads as a machine with many does.
void FFSetAutoDecodeThreads(int32_t Threads);

// Positions the demuxer on the key frame at or before Us (microseconds from the start of the file,
// whose container starts at StartUs) of stream Stream (-1 = the container's default). With AtStart
// the first packet of the stream is wanted, whatever its time.
bool FFSeekDemuxer(AVFormatContext* Format, int32_t Stream, int64_t Us, int64_t StartUs, bool AtStart);
// The seek of an input "-ss" as the ffmpeg tool makes it for a stream copy: every stream of the file
// positioned together, by the container's default stream, on the key frame at or before Us
// (microseconds from the file's start, whose container starts at StartUs); for a container that
// seeks by decode times and holds delayed (B-) frames, 3/23 s earlier, so that the key frame shown
// at Us is not passed.
bool FFSeekForCopy(AVFormatContext* Format, int64_t Us, int64_t StartUs);

// Positions the demuxer on the key frame of video stream Stream nearest at or before Us (µs from
// the start of the file, whose container starts at StartUs; StreamStartUs is where the stream's
// first frame lies, a target before it asks for the stream's first key frame), for every kind of
// container: some demuxers compare decode times or stop on any packet, so the packets after a
// seek are read to find the key frames really there, seeking further back (by a growing step,
// down to the start of the file) while the first of them lies after the target. That key frame's
// packet comes back in KeyPacket, and the next packet read follows it; packets of other streams
// read on the way before it go to OtherPacket when given. KeyPacket stays empty when the stream
// holds no key frame (at the end of the file) or the demuxer cannot come back to it: the packets
// then start at a point before the target. False when the demuxer cannot seek at all.
bool FFSeekKeyPacket(AVFormatContext* Format, int32_t Stream, int64_t Us, int64_t StartUs, int64_t StreamStartUs,
                     AVPacket* KeyPacket, const std::function<void(AVPacket*)>& OtherPacket = {});

// Converts decoded sound into interleaved samples of one format, rate and channel count, keeping
// one resampler for as long as the input keeps its format, rate and layout. Mono input goes to
// every output channel at unit gain.
class TFFResampler {
public:
  // Converts Frame (null: drains what the resampler still holds) into Out, resized to what was
  // written; answers the frames written, 0 when nothing came out, -1 when the input cannot be
  // converted.
  int Convert(const AVFrame* Frame, AVSampleFormat OutFormat, int32_t OutRate, int32_t OutChannels,
              std::vector<uint8_t>& Out);
  // Microseconds of input the resampler holds that have not come out yet.
  int64_t DelayUs() const;
  // The resampler of the last input (null before one); a player bends its rate through it.
  SwrContext* Context() const { return FSwr.get(); }
  void Reset() { FSwr.reset(); }

private:
  bool Prepare(const AVFrame* Frame, AVSampleFormat OutFormat, int32_t OutRate, int32_t OutChannels);

  TFFSwrPtr FSwr;
  int64_t FKey[6] = {-1, -1, -1, -1, -1, -1};  // input format, rate, channels, layout mask; output
};

// Bytes a picture the converter writes into needs beyond its last row: the converter's vector loops
// store whole blocks of pixels, so a row whose width no block divides runs past the picture's end.
constexpr size_t FFConverterPadding = 256;
// A new picture of that size and format whose rows leave room for the converter's blocks (a row
// may be longer than its pixels) and whose memory reaches FFConverterPadding bytes beyond its last
// row; null when there is no memory for it.
QImage FFNewImage(int32_t Width, int32_t Height, QImage::Format Format);
// Makes Image a picture of its own of that size and format, keeping it when it is one already and
// its rows leave the converter room (a plain QImage whose width no block divides does not), new
// ones from FFNewImage. False with Error when there is no memory for it.
bool FFPrepareImage(QImage& Image, int32_t Width, int32_t Height, QImage::Format Format, QString& Error);

// Converts decoded pictures into packed RGB, keeping one scaler for as long as the pictures keep
// their size and format. The colour matrix and range are taken from each frame (BT.601, limited
// range when it states none).
class TFFFrameConverter {
public:
  // Whether a conversion of pictures of Format into packed RGB with alpha leaves every alpha at 255:
  // the scaler writes opaque alpha for a YUV or grey format that carries none (no alpha plane).
  static bool GivesOpaque(int Format);

  bool Convert(const AVFrame* Frame, uint8_t* const Dst[4], const int DstStride[4], AVPixelFormat DstFormat,
               QString& Error);
  // Converts into Image (made anew only when its size or format differ, or it is shared): 32 bits
  // give QImage::Format_RGB32, 24 bits Format_BGR888.
  bool ConvertTo(const AVFrame* Frame, int32_t BitsPixel, QImage& Image, QString& Error);

private:
  TFFSwsPtr FSws;
  int FKey[4] = {0, 0, -1, -1};  // width, height, source and target pixel formats of FSws
  int FColorspace = -1;
  int FRange = -1;
};

// Converts a part of a planar YUV frame into 32-bit BGRA pixels and back, so that drawing on a small
// part of a decoded picture leaves the rest of it as decoded. Both ways go through pictures of the
// part's own size, so neither the frame nor the caller's pixels are read or written outside the part.
// The colour matrix and range are the frame's (BT.601, limited range when it states none).
class TFFPartConverter {
public:
  // The part of Frame that holds Area (clipped to the frame) grown by Margin on each side, its edges
  // on the format's chroma grid; empty when Area misses the frame or the format is not planar YUV.
  static TRect PartOf(const AVFrame* Frame, const TRect& Area, int32_t Margin);
  // Frame's Part (from PartOf) into the same place of a picture of Frame's size whose rows of
  // 4-byte pixels lie Stride bytes apart from Bgra, every alpha 255.
  bool ToBgra(const AVFrame* Frame, const TRect& Part, uint8_t* Bgra, int32_t Stride, QString& Error);
  // The same place of that picture back into Frame's Part; Frame must be writable.
  bool FromBgra(const uint8_t* Bgra, int32_t Stride, const TRect& Part, AVFrame* Frame, QString& Error);

private:
  bool Prepare(const AVFrame* Frame, const TRect& Part, QString& Error);
  static void CopyPlanes(const AVFrame* From, AVFrame* To, const TRect& FromPart, const TRect& ToPart);

  TFFSwsPtr FToBgra, FFromBgra;
  TFFFramePtr FBgra, FYuv;  // the part's own pictures
  int FKey[4] = {0, 0, -1, -1};  // part width, height, the frame's pixel format and colour (space * 4 + range)
};
