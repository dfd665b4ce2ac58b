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
#include <libswscale/swscale.h>
}

#include <QString>
#include <QStringList>
#include <cstdarg>
#include <cstdint>
#include <memory>

// Sets up the libraries once per process (log routing); every entry point of the layer calls it.
void FFInitialize();

// FFmpeg's text for an error code ("Invalid data found when processing input").
QString FFErrorText(int errorCode);

// Media times of the layer are microseconds; AV_NOPTS_VALUE (the lowest 64-bit integer) is "no time".
inline constexpr AVRational FFMicroseconds{1, 1000000};

// Owners. Each frees its object with the matching FFmpeg call.
struct FFFormatContextCloser {
  void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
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

using TFFFormatContextPtr = std::unique_ptr<AVFormatContext, FFFormatContextCloser>;
using TFFCodecContextPtr = std::unique_ptr<AVCodecContext, FFCodecContextFree>;
using TFFFramePtr = std::unique_ptr<AVFrame, FFFrameFree>;
using TFFPacketPtr = std::unique_ptr<AVPacket, FFPacketFree>;
using TFFSwsPtr = std::unique_ptr<SwsContext, FFSwsFree>;
using TFFFilterGraphPtr = std::unique_ptr<AVFilterGraph, FFFilterGraphFree>;
using TFFFilterInOutPtr = std::unique_ptr<AVFilterInOut, FFFilterInOutFree>;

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
