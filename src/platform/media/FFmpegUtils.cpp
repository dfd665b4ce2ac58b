#include "platform/media/FFmpegUtils.h"

#include "platform/base/FileNames.h"
#include "platform/base/MathUtils.h"
#include "platform/media/DVDTitleReader.h"

#include <QFile>
#include <QStringList>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {
std::mutex gSinkLock;  // guards gSink
std::shared_ptr<TFFLogSink> gSink;
thread_local int tSinkPrefix = 1;
thread_local TFFLogCapture* tCapture = nullptr;
thread_local int tPrintPrefix = 1;
thread_local QString tPartialLine;
std::atomic<int32_t> gAutoDecodeThreads{0};

QString CleanLogLine(QString line) {
  // "[Parsed_hue_0 @ 0x55d0c...]" -> "[Parsed_hue_0]": addresses change from run to run.
  static const QRegularExpression address(QStringLiteral(" @ 0x[0-9a-fA-F]+\\]"));
  line.replace(address, QStringLiteral("]"));
  return line.trimmed();
}

// Formats one piece of a log line as FFmpeg would ("[name @ 0x...] message"), but names only the
// object itself: FFmpeg's own formatter also names the parent of a context, read at an offset its
// class states, and some objects are bare class pointers on the stack (the flags of a scale filter
// are parsed through one), so that read goes through a stray pointer. Only the class pointer at
// the start of the object is read, and its item name asked.
void FormatLogLine(void* avcl, const char* fmt, va_list vl, char* buffer, size_t size, int& printPrefix) {
  size_t used = 0;
  buffer[0] = 0;
  if (printPrefix && avcl) {
    const AVClass* avc = *static_cast<const AVClass* const*>(avcl);
    if (avc) {
      const char* name = avc->item_name ? avc->item_name(avcl) : avc->class_name;
      const int n = std::snprintf(buffer, size, "[%s @ %p] ", name ? name : "?", avcl);
      used = n > 0 ? std::min(static_cast<size_t>(n), size - 1) : 0;
    }
  }
  std::vsnprintf(buffer + used, size - used, fmt, vl);
  const size_t length = std::strlen(buffer);
  // The next piece starts a line of its own when this one ends one.
  if (length > used) printPrefix = buffer[length - 1] == '\n';
}
}  // namespace

void FFLogCallback(void* avcl, int level, const char* fmt, va_list vl) {
  TFFLogCapture* capture = tCapture;
  if (!capture) {
    if (level > av_log_get_level()) return;
    std::shared_ptr<TFFLogSink> sink;
    {
      std::lock_guard lock(gSinkLock);
      sink = gSink;
    }
    if (sink) {
      char line[1024];
      va_list copy;
      va_copy(copy, vl);
      FormatLogLine(avcl, fmt, copy, line, sizeof line, tSinkPrefix);
      va_end(copy);
      const QString text = CleanLogLine(QString::fromUtf8(line));
      if (!text.isEmpty()) (*sink)(level, text);
      return;
    }
  }
  char buffer[1024];
  va_list copy;
  va_copy(copy, vl);
  FormatLogLine(avcl, fmt, copy, buffer, sizeof buffer, tPrintPrefix);
  va_end(copy);
  if (!capture) {
    std::fputs(buffer, stderr);
    return;
  }
  if (level > AV_LOG_ERROR) {
    // Warnings, information and debug lines are not kept, but a line they start still has to end.
    if (std::strchr(buffer, '\n')) tPartialLine.clear();
    return;
  }
  tPartialLine += QString::fromUtf8(buffer);
  if (!tPartialLine.endsWith(QLatin1Char('\n'))) return;
  const QString line = CleanLogLine(tPartialLine);
  tPartialLine.clear();
  if (!line.isEmpty()) capture->FLines.append(line);
}

void SetFFLogSink(TFFLogSink Sink) {
  std::lock_guard lock(gSinkLock);
  gSink = Sink ? std::make_shared<TFFLogSink>(std::move(Sink)) : nullptr;
}

void FFInitialize() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(FFLogCallback);
  });
}

QString FFErrorText(int errorCode) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(errorCode, text, sizeof text);
  return QString::fromUtf8(text);
}

TFFFramePtr FFAllocFrame() {
  TFFFramePtr frame(av_frame_alloc());
  if (!frame) throw std::bad_alloc();
  return frame;
}

TFFPacketPtr FFAllocPacket() {
  TFFPacketPtr packet(av_packet_alloc());
  if (!packet) throw std::bad_alloc();
  return packet;
}

TFFLogCapture::TFFLogCapture() : FOuter(tCapture) {
  FFInitialize();
  tCapture = this;
  tPartialLine.clear();
}

TFFLogCapture::~TFFLogCapture() {
  tCapture = FOuter;
  tPartialLine.clear();
}

QString TFFLogCapture::Text(const QString& fallback) const {
  return FLines.isEmpty() ? fallback : FLines.join(QStringLiteral("; "));
}

int64_t FFSatAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN + 1;
  return r;
}

int64_t FFSatSub(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN + 1;
  return r;
}

namespace {
bool CheckFrameLimits(const AVFormatContext* format, QString& error) {
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* par = format->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if (!FFFrameSizeAllowed(par->width, par->height)) {
      error = QStringLiteral(
                  "The picture size %1x%2 of stream %3 is beyond the supported limit (%4 pixels a side, "
                  "%5 pixels in all)")
                  .arg(par->width)
                  .arg(par->height)
                  .arg(i)
                  .arg(FFMaxFrameSide)
                  .arg(FFMaxFramePixels);
      return false;
    }
  }
  return true;
}
}  // namespace

namespace {
// The demuxers that open further inputs named inside the file (playlists, manifests, lists of
// files): a local file never gets them.
bool OpensFurtherInputs(const char* Names) {
  static const QStringList banned{QStringLiteral("hls"), QStringLiteral("dash"), QStringLiteral("concat"),
                                  QStringLiteral("imf")};
  for (const QString& name : QString::fromLatin1(Names ? Names : "").split(QLatin1Char(',')))
    if (banned.contains(name.trimmed())) return true;
  return false;
}

// Every demuxer name but those above, as the comma list "format_whitelist" takes. Checked before a
// demuxer reads its header, so a refused one never opens what it names.
const QByteArray& LocalFormatWhitelist() {
  static const QByteArray list = [] {
    QByteArray names;
    void* it = nullptr;
    while (const AVInputFormat* f = av_demuxer_iterate(&it)) {
      if (!f->name || OpensFurtherInputs(f->name)) continue;
      if (!names.isEmpty()) names += ',';
      names += f->name;
    }
    return names;
  }();
  return list;
}
}  // namespace

namespace {

// The streams a sound-only probe leaves out: every stream but the sound's, when the file has sound
// and each of those streams has its start and length from the header (so that the file's start and
// length come out as a full probe gives them); none otherwise.
std::vector<AVStream*> SoundOnlyProbeLeavesOut(AVFormatContext* Format) {
  std::vector<AVStream*> Out;
  bool Sound = false;
  for (unsigned i = 0; i < Format->nb_streams; ++i) {
    AVStream* st = Format->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      Sound = true;
      continue;
    }
    if (st->start_time == AV_NOPTS_VALUE || st->duration == AV_NOPTS_VALUE || st->duration <= 0) return {};
    Out.push_back(st);
  }
  return Sound ? Out : std::vector<AVStream*>();
}

}  // namespace

namespace {
// The checks and the stream probe after a demuxer read its header; Format gets the context.
bool FFProbeOpenedInput(const QString& FileName, TFFFormatContextPtr& format, TFFFormatContextPtr& Format,
                        QString& Error, TFFLogCapture& log, bool SoundOnly);
}  // namespace

void FFFreeCustomInput(AVIOContext* Pb) {
  if (!Pb) return;
  delete static_cast<TFFCustomInput*>(Pb->opaque);
  Pb->opaque = nullptr;
  av_freep(&Pb->buffer);
  avio_context_free(&Pb);
}

void FFCloseInput(AVFormatContext* Format) {
  AVIOContext* Own = Format && (Format->flags & AVFMT_FLAG_CUSTOM_IO) ? Format->pb : nullptr;
  avformat_close_input(&Format);
  FFFreeCustomInput(Own);
}

bool FFOpenInputFile(const QString& FileName, const QString& FormatName, TFFFormatContextPtr& Format, QString& Error,
                     const AVIOInterruptCB* Interrupt, bool SoundOnly) {
  Format.reset();
  TFFLogCapture log;
  if (FileName.isEmpty()) {
    Error = QStringLiteral("No file name given");
    return false;
  }
  // A DVD title name: the title's chapters as one program stream.
  if (IsDVDFileName(FileName)) {
    AVFormatContext* Title = nullptr;
    if (!DVDOpenTitleFormat(FileName, Title, Error, Interrupt)) return false;
    TFFFormatContextPtr Opened(Title);
    return FFProbeOpenedInput(FileName, Opened, Format, Error, log, false);
  }
  const AVInputFormat* forced = nullptr;
  if (!FormatName.isEmpty()) {
    forced = av_find_input_format(FormatName.toUtf8().constData());
    if (!forced) {
      Error = QStringLiteral("Unknown input format \"%1\"").arg(FormatName);
      return false;
    }
  }
  // A local path goes to the file protocol as it stands, so that no part of a name ("concat:",
  // "subfile,") is read as a protocol; a URL keeps its own scheme.
  const bool isUrl = FileName.contains(QStringLiteral("://"));
  const QByteArray url = isUrl ? FileName.toUtf8() : QByteArray("file:") + QFile::encodeName(FileName);
  // A missing file is left to the open, which names the error.
  if (!isUrl && QFile::exists(FileName) && !IsRegularFile(FileName)) {
    Error = QStringLiteral("Cannot open \"%1\": not a regular file").arg(FileName);
    return false;
  }
  if (!isUrl && forced && OpensFurtherInputs(forced->name)) {
    Error = QStringLiteral("Cannot open \"%1\": the format \"%2\" is not opened from a local file")
                .arg(FileName, QString::fromLatin1(forced->name));
    return false;
  }
  AVDictionary* openOptions = nullptr;
  if (!isUrl) {
    av_dict_set(&openOptions, "protocol_whitelist", "file", 0);
    if (!forced) av_dict_set(&openOptions, "format_whitelist", LocalFormatWhitelist().constData(), 0);
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) throw std::bad_alloc();
  if (Interrupt) raw->interrupt_callback = *Interrupt;
  int r = avformat_open_input(&raw, url.constData(), forced, &openOptions);  // frees raw on failure
  av_dict_free(&openOptions);
  if (r < 0) {
    Error = QStringLiteral("Cannot open \"%1\": %2").arg(FileName, log.Text(FFErrorText(r)));
    return false;
  }
  TFFFormatContextPtr format(raw);
  return FFProbeOpenedInput(FileName, format, Format, Error, log, SoundOnly);
}

namespace {
bool FFProbeOpenedInput(const QString& FileName, TFFFormatContextPtr& format, TFFFormatContextPtr& Format,
                        QString& Error, TFFLogCapture& log, bool SoundOnly) {
  if (!CheckFrameLimits(format.get(), Error)) return false;

  // Decoders opened while probing refuse pictures beyond the limit before they allocate one.
  std::vector<AVDictionary*> probeOptions(format->nb_streams, nullptr);
  for (AVDictionary*& d : probeOptions) av_dict_set_int(&d, "max_pixels", FFMaxFramePixels, 0);
  const std::vector<AVStream*> leftOut = SoundOnly ? SoundOnlyProbeLeavesOut(format.get()) : std::vector<AVStream*>();
  for (AVStream* st : leftOut) st->discard = AVDISCARD_ALL;
  const int r = avformat_find_stream_info(format.get(), probeOptions.empty() ? nullptr : probeOptions.data());
  for (AVStream* st : leftOut) st->discard = AVDISCARD_DEFAULT;
  for (AVDictionary*& d : probeOptions) av_dict_free(&d);
  if (r < 0) {
    Error = QStringLiteral("Cannot read the streams of \"%1\": %2").arg(FileName, log.Text(FFErrorText(r)));
    return false;
  }
  if (!CheckFrameLimits(format.get(), Error)) return false;
  if (format->nb_streams == 0) {
    Error = QStringLiteral("\"%1\" holds no audio or video stream").arg(FileName);
    return false;
  }
  // A DVD title lasts as long as its chain plays.
  if (const int64_t Title = DVDTitleDurationOf(format.get()); Title != AV_NOPTS_VALUE) format->duration = Title;
  Format = std::move(format);
  return true;
}
}  // namespace

bool FFStreamIs(const AVFormatContext* Format, int32_t Index, AVMediaType Type) {
  if (!Format || Index < 0 || static_cast<unsigned>(Index) >= Format->nb_streams) return false;
  const AVStream* st = Format->streams[Index];
  // A cover picture is no video.
  return st->codecpar->codec_type == Type &&
         !(Type == AVMEDIA_TYPE_VIDEO && (st->disposition & AV_DISPOSITION_ATTACHED_PIC));
}

int32_t FFStreamRotation(const AVStream* Stream) {
  size_t size = 0;
  const uint8_t* matrix = av_stream_get_side_data(Stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (matrix && size >= 9 * sizeof(int32_t)) {
    const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isfinite(angle)) {
      const int64_t n = -Round(angle);
      return static_cast<int32_t>(((n % 360) + 360) % 360);
    }
    return 0;
  }
  const AVDictionaryEntry* e = av_dict_get(Stream->metadata, "rotate", nullptr, 0);
  bool ok = false;
  const int64_t tagged = e ? QString::fromUtf8(e->value).toLongLong(&ok) : 0;
  return ok ? static_cast<int32_t>(((tagged % 360) + 360) % 360) : 0;
}

bool FFOpenStreamDecoder(const AVFormatContext* Format, int32_t Index, int32_t Threads, TFFCodecContextPtr& Codec,
                         QString& Error) {
  Codec.reset();
  const AVStream* st = Format->streams[Index];
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) {
    Error = QStringLiteral("No decoder for the %1 stream %2")
                .arg(QString::fromUtf8(avcodec_get_name(st->codecpar->codec_id)))
                .arg(Index);
    return false;
  }
  TFFLogCapture log;
  TFFCodecContextPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) throw std::bad_alloc();
  int r = avcodec_parameters_to_context(ctx.get(), st->codecpar);
  if (r >= 0) {
    ctx->pkt_timebase = st->time_base;
    ctx->thread_count = Threads != 0 ? Threads : gAutoDecodeThreads.load();
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ctx->max_pixels = FFMaxFramePixels;
    r = avcodec_open2(ctx.get(), codec, nullptr);
  }
  if (r < 0) {
    Error = QStringLiteral("Cannot open the decoder of stream %1: %2").arg(Index).arg(log.Text(FFErrorText(r)));
    return false;
  }
  Codec = std::move(ctx);
  return true;
}

void FFSetAutoDecodeThreads(int32_t Threads) { gAutoDecodeThreads = std::max(Threads, 0); }

bool FFSeekDemuxer(AVFormatContext* Format, int32_t Stream, int64_t Us, int64_t StartUs, bool AtStart) {
  const AVRational base = Stream >= 0 ? Format->streams[Stream]->time_base : AVRational{1, AV_TIME_BASE};
  const int64_t ts = av_rescale_q(FFSatAdd(Us, StartUs), FFMicroseconds, base);
  int r = av_seek_frame(Format, Stream, ts, AVSEEK_FLAG_BACKWARD);
  if (r < 0) r = avformat_seek_file(Format, Stream, INT64_MIN, ts, AtStart ? INT64_MAX : ts, 0);
  return r >= 0;
}

bool FFSeekForCopy(AVFormatContext* Format, int64_t Us, int64_t StartUs) {
  int64_t ts = FFSatAdd(Us, StartUs);
  if (!(Format->iformat->flags & AVFMT_SEEK_TO_PTS))
    for (unsigned i = 0; i < Format->nb_streams; ++i)
      if (Format->streams[i]->codecpar->video_delay) {
        ts = FFSatSub(ts, 3 * AV_TIME_BASE / 23);
        break;
      }
  return avformat_seek_file(Format, -1, INT64_MIN, ts, ts, 0) >= 0;
}

namespace {

// One packet as it was read: enough to know it again after another seek.
struct TPacketMark {
  int64_t Pos = -1;
  int64_t Pts = AV_NOPTS_VALUE;
  int64_t Dts = AV_NOPTS_VALUE;
};

TPacketMark MarkOf(const AVPacket* Packet) { return TPacketMark{Packet->pos, Packet->pts, Packet->dts}; }

bool IsMarked(const AVPacket* Packet, const TPacketMark& Mark) {
  return Packet->pos == Mark.Pos && Packet->pts == Mark.Pts && Packet->dts == Mark.Dts;
}

// Times of a packet in µs from the start of the file: when it is shown (its presentation time, else
// its decode time) and when it is decoded (the other way round).
int64_t PacketUs(const AVStream* St, int64_t Ts, int64_t StartUs) {
  return Ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : FFSatSub(av_rescale_q(Ts, St->time_base, FFMicroseconds), StartUs);
}
int64_t ShownUs(const AVStream* St, const AVPacket* P, int64_t StartUs) {
  return PacketUs(St, P->pts != AV_NOPTS_VALUE ? P->pts : P->dts, StartUs);
}
int64_t DecodedUs(const AVStream* St, const AVPacket* P, int64_t StartUs) {
  return PacketUs(St, P->dts != AV_NOPTS_VALUE ? P->dts : P->pts, StartUs);
}

// What the packets after a seek hold: the first key frame of the stream, and the last one shown at
// or before the target. The scan ends at the first packet of the stream decoded after the target
// (no key frame shown at or before it can follow: a frame is never shown before it is decoded).
struct TKeyScan {
  bool HasFirst = false;
  TPacketMark First;
  bool HasBest = false;
  TPacketMark Best;
};

TKeyScan ScanKeyPackets(AVFormatContext* Format, int32_t Stream, int64_t Us, int64_t StartUs, AVPacket* Packet) {
  const AVStream* st = Format->streams[Stream];
  TKeyScan scan;
  while (av_read_frame(Format, Packet) >= 0) {
    if (Packet->stream_index != Stream) {
      av_packet_unref(Packet);
      continue;
    }
    const int64_t decoded = DecodedUs(st, Packet, StartUs);
    if (Packet->flags & AV_PKT_FLAG_KEY) {
      const int64_t shown = ShownUs(st, Packet, StartUs);
      if (!scan.HasFirst) {
        scan.HasFirst = true;
        scan.First = MarkOf(Packet);
      }
      if (shown == AV_NOPTS_VALUE || shown <= Us) {
        scan.HasBest = true;
        scan.Best = MarkOf(Packet);
      }
    }
    av_packet_unref(Packet);
    if (decoded != AV_NOPTS_VALUE && decoded > Us) break;
  }
  return scan;
}

// Reads on to the marked packet of the stream, which stays in Packet. False when it is passed or
// the file ends first.
bool ReadToMarkedPacket(AVFormatContext* Format, int32_t Stream, const TPacketMark& Mark, AVPacket* Packet,
                        const std::function<void(AVPacket*)>& OtherPacket) {
  const AVStream* st = Format->streams[Stream];
  const int64_t markDecoded = PacketUs(st, Mark.Dts != AV_NOPTS_VALUE ? Mark.Dts : Mark.Pts, 0);
  while (av_read_frame(Format, Packet) >= 0) {
    if (Packet->stream_index != Stream) {
      if (OtherPacket) OtherPacket(Packet);
      av_packet_unref(Packet);
      continue;
    }
    if (IsMarked(Packet, Mark)) return true;
    const bool passed = Mark.Pos >= 0 && Packet->pos >= 0
                            ? Packet->pos > Mark.Pos
                            : markDecoded != AV_NOPTS_VALUE && DecodedUs(st, Packet, 0) > markDecoded;
    av_packet_unref(Packet);
    if (passed) return false;
  }
  return false;
}

}  // namespace

bool FFSeekKeyPacket(AVFormatContext* Format, int32_t Stream, int64_t Us, int64_t StartUs, int64_t StreamStartUs,
                     AVPacket* KeyPacket, const std::function<void(AVPacket*)>& OtherPacket) {
  av_packet_unref(KeyPacket);
  const bool byteSeek = !(Format->iformat->flags & AVFMT_NO_BYTE_SEEK);
  // A target before the first frame asks for the first key frame.
  const int64_t target = std::max(Us, StreamStartUs);
  TFFPacketPtr packet = FFAllocPacket();
  int64_t back = 0;
  for (;;) {
    const int64_t at = FFSatSub(target, back);
    const bool atStart = at <= StreamStartUs;
    // How this attempt reaches its point; done again to come back to the key frame found there.
    bool fromFileStart = false;
    auto seek = [&] {
      if (fromFileStart) return av_seek_frame(Format, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
      return FFSeekDemuxer(Format, Stream, atStart ? StreamStartUs : at, StartUs, atStart);
    };
    if (!seek()) return false;
    TKeyScan scan = ScanKeyPackets(Format, Stream, target, StartUs, packet.get());
    if (!scan.HasBest && atStart && byteSeek) {
      // A demuxer that compares decode times may stop after the first key frame even when asked for
      // the stream's start: the file's first byte is before every frame.
      fromFileStart = true;
      if (!seek()) return false;
      scan = ScanKeyPackets(Format, Stream, target, StartUs, packet.get());
    }
    if (!scan.HasBest && !atStart) {
      back = back == 0 ? 1000000 : FFSatAdd(back, back);
      continue;
    }
    if (!scan.HasBest && !scan.HasFirst) {
      // No key frame at all: the stream's packets start at the beginning and decode to nothing.
      return seek();
    }
    // The nearest key frame at or before the target; at the start of the file the first one, when
    // even that one lies after the target.
    const TPacketMark key = scan.HasBest ? scan.Best : scan.First;
    if (seek() && ReadToMarkedPacket(Format, Stream, key, KeyPacket, OtherPacket)) return true;
    av_packet_unref(KeyPacket);
    // The demuxer came back elsewhere: its byte position finds the packet again where it can.
    if (byteSeek && key.Pos >= 0 && av_seek_frame(Format, -1, key.Pos, AVSEEK_FLAG_BYTE) >= 0 &&
        ReadToMarkedPacket(Format, Stream, key, KeyPacket, OtherPacket))
      return true;
    av_packet_unref(KeyPacket);
    return seek();
  }
}

namespace {
// The converter's vector loops store whole blocks of up to this many pixels a row.
constexpr size_t kConverterBlock = 64;

// The bytes a row needs so that the converter's block stores stay within it.
size_t ConverterRowBytes(int32_t Width, QImage::Format Format) {
  const size_t Depth = QImage::toPixelFormat(Format).bitsPerPixel();
  const size_t Pixels = (size_t(Width) + kConverterBlock - 1) / kConverterBlock * kConverterBlock;
  return (Pixels * Depth / 8 + 3) & ~size_t(3);
}
}  // namespace

QImage FFNewImage(int32_t Width, int32_t Height, QImage::Format Format) {
  if (Width <= 0 || Height <= 0) return QImage();
  const size_t Line = ConverterRowBytes(Width, Format);
  if (Line > size_t(std::numeric_limits<qsizetype>::max() / 2) / size_t(Height)) return QImage();
  auto* Data = static_cast<uint8_t*>(std::malloc(Line * size_t(Height) + FFConverterPadding));
  if (!Data) return QImage();
  QImage Image(Data, Width, Height, qsizetype(Line), Format, [](void* P) { std::free(P); }, Data);
  if (Image.isNull()) std::free(Data);
  return Image;
}

bool FFPrepareImage(QImage& Image, int32_t Width, int32_t Height, QImage::Format Format, QString& Error) {
  // A picture made elsewhere (a QImage of its own) may end right after its last pixel: the
  // converter would store past it, so only one whose rows leave room for the blocks is kept.
  if (Image.width() == Width && Image.height() == Height && Image.format() == Format && Image.isDetached() &&
      size_t(Image.bytesPerLine()) >= ConverterRowBytes(Width, Format))
    return true;
  Image = FFNewImage(Width, Height, Format);
  if (!Image.isNull()) return true;
  Error = QStringLiteral("Not enough memory for a %1x%2 picture").arg(Width).arg(Height);
  return false;
}

bool TFFFrameConverter::GivesOpaque(int Format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(Format));
  // Only YUV and grey pictures: a packed RGB source may carry an unused byte the scaler copies.
  return d && !(d->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL |
                            AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BAYER));
}

bool TFFFrameConverter::Convert(const AVFrame* Frame, uint8_t* const Dst[4], const int DstStride[4],
                                AVPixelFormat DstFormat, QString& Error) {
  const int key[4] = {Frame->width, Frame->height, Frame->format, DstFormat};
  if (!FSws || !std::equal(key, key + 4, FKey)) {
    FSws.reset(sws_getContext(Frame->width, Frame->height, static_cast<AVPixelFormat>(Frame->format), Frame->width,
                              Frame->height, DstFormat, SWS_BILINEAR, nullptr, nullptr, nullptr));
    std::copy(key, key + 4, FKey);
    FColorspace = FRange = -1;
  }
  SwsContext* sws = FSws.get();
  if (!sws) {
    Error = QStringLiteral("Cannot convert pictures of format %1")
                .arg(QString::fromUtf8(av_get_pix_fmt_name(static_cast<AVPixelFormat>(Frame->format))));
    return false;
  }
  // Colour matrix and range as the frame states them (BT.601, limited range when it does not).
  const int colorspace = Frame->colorspace;
  const int range = Frame->color_range;
  if (colorspace != FColorspace || range != FRange) {
    int* invTable = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(sws, &invTable, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) >=
        0) {
      const int space =
          colorspace == AVCOL_SPC_UNSPECIFIED || colorspace == AVCOL_SPC_RGB ? SWS_CS_DEFAULT : colorspace;
      const int full = range == AVCOL_RANGE_JPEG ? 1 : (range == AVCOL_RANGE_MPEG ? 0 : srcRange);
      sws_setColorspaceDetails(sws, sws_getCoefficients(space), full, table, dstRange, brightness, contrast,
                               saturation);
    }
    FColorspace = colorspace;
    FRange = range;
  }
  sws_scale(sws, Frame->data, Frame->linesize, 0, Frame->height, Dst, DstStride);
  return true;
}

namespace {

// Sets the YUV side's colour matrix and range of Frame on a scaler between its format and RGB.
void FFSetYuvColour(SwsContext* Sws, const AVFrame* Frame, bool YuvIsSource) {
  int* invTable = nullptr;
  int* table = nullptr;
  int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
  if (sws_getColorspaceDetails(Sws, &invTable, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) < 0)
    return;
  const int space = Frame->colorspace == AVCOL_SPC_UNSPECIFIED || Frame->colorspace == AVCOL_SPC_RGB
                        ? SWS_CS_DEFAULT
                        : Frame->colorspace;
  int& range = YuvIsSource ? srcRange : dstRange;
  range = Frame->color_range == AVCOL_RANGE_JPEG ? 1 : (Frame->color_range == AVCOL_RANGE_MPEG ? 0 : range);
  if (YuvIsSource)
    invTable = const_cast<int*>(sws_getCoefficients(space));
  else
    table = const_cast<int*>(sws_getCoefficients(space));
  sws_setColorspaceDetails(Sws, invTable, srcRange, table, dstRange, brightness, contrast, saturation);
}

// Where Part's pixels of each plane of a picture of Format begin (bytes from the plane's start at
// Linesize) and how many bytes and rows they take.
struct TPlanePart {
  ptrdiff_t Offset = 0;
  int Bytes = 0;
  int Rows = 0;
};

int FFPlaneParts(int Format, const int Linesize[4], const TRect& Part, TPlanePart Out[4]) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(Format));
  int steps[4] = {0, 0, 0, 0};
  av_image_fill_max_pixsteps(steps, nullptr, d);
  const int planes = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(Format));
  for (int p = 0; p < planes; ++p) {
    const bool chroma = p != d->comp[0].plane && (p == d->comp[1].plane || p == d->comp[2].plane);
    const int hs = chroma ? d->log2_chroma_w : 0, vs = chroma ? d->log2_chroma_h : 0;
    Out[p].Offset = ptrdiff_t(Part.Top >> vs) * Linesize[p] + ptrdiff_t(Part.Left >> hs) * steps[p];
    Out[p].Bytes = (AV_CEIL_RSHIFT(Part.Right, hs) - (Part.Left >> hs)) * steps[p];
    Out[p].Rows = AV_CEIL_RSHIFT(Part.Bottom, vs) - (Part.Top >> vs);
  }
  return planes;
}

}  // namespace

TRect TFFPartConverter::PartOf(const AVFrame* Frame, const TRect& Area, int32_t Margin) {
  const AVPixFmtDescriptor* d = Frame ? av_pix_fmt_desc_get(static_cast<AVPixelFormat>(Frame->format)) : nullptr;
  if (!d || !TFFFrameConverter::GivesOpaque(Frame->format) || (d->flags & AV_PIX_FMT_FLAG_BITSTREAM) ||
      !((d->flags & AV_PIX_FMT_FLAG_PLANAR) || d->nb_components == 1))
    return TRect();
  const int64_t W = Frame->width, H = Frame->height;
  int64_t L = std::max<int64_t>(Area.Left, 0), T = std::max<int64_t>(Area.Top, 0);
  int64_t R = std::min<int64_t>(Area.Right, W), B = std::min<int64_t>(Area.Bottom, H);
  if (R <= L || B <= T) return TRect();
  const int64_t M = std::max<int32_t>(Margin, 0), gx = int64_t(1) << d->log2_chroma_w,
                gy = int64_t(1) << d->log2_chroma_h;
  L = std::max<int64_t>(L - M, 0) / gx * gx;
  T = std::max<int64_t>(T - M, 0) / gy * gy;
  R = std::min((R + M + gx - 1) / gx * gx, W);
  B = std::min((B + M + gy - 1) / gy * gy, H);
  return TRect(int32_t(L), int32_t(T), int32_t(R), int32_t(B));
}

bool TFFPartConverter::Prepare(const AVFrame* Frame, const TRect& Part, QString& Error) {
  const int w = Part.Width(), h = Part.Height();
  const int key[4] = {w, h, Frame->format, Frame->colorspace * 4 + Frame->color_range};
  if (FToBgra && FFromBgra && std::equal(key, key + 4, FKey)) return true;
  FToBgra.reset();
  FFromBgra.reset();
  FBgra = FFAllocFrame();
  FYuv = FFAllocFrame();
  std::fill(FKey, FKey + 4, -1);
  if (!FBgra || !FYuv) throw std::bad_alloc();
  const auto fmt = static_cast<AVPixelFormat>(Frame->format);
  FBgra->format = AV_PIX_FMT_BGRA;
  FYuv->format = fmt;
  for (AVFrame* f : {FBgra.get(), FYuv.get()}) {
    f->width = w;
    f->height = h;
    if (av_frame_get_buffer(f, 0) < 0) throw std::bad_alloc();
  }
  FToBgra.reset(sws_getContext(w, h, fmt, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
  FFromBgra.reset(sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, fmt, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!FToBgra || !FFromBgra) {
    Error = QStringLiteral("Cannot convert pictures of format %1").arg(QString::fromUtf8(av_get_pix_fmt_name(fmt)));
    return false;
  }
  FFSetYuvColour(FToBgra.get(), Frame, true);
  FFSetYuvColour(FFromBgra.get(), Frame, false);
  std::copy(key, key + 4, FKey);
  return true;
}

void TFFPartConverter::CopyPlanes(const AVFrame* From, AVFrame* To, const TRect& FromPart, const TRect& ToPart) {
  TPlanePart f[4], t[4];
  const int planes = FFPlaneParts(From->format, From->linesize, FromPart, f);
  FFPlaneParts(To->format, To->linesize, ToPart, t);
  for (int p = 0; p < planes; ++p)
    av_image_copy_plane(To->data[p] + t[p].Offset, To->linesize[p], From->data[p] + f[p].Offset, From->linesize[p],
                        std::min(f[p].Bytes, t[p].Bytes), std::min(f[p].Rows, t[p].Rows));
}

bool TFFPartConverter::ToBgra(const AVFrame* Frame, const TRect& Part, uint8_t* Bgra, int32_t Stride,
                              QString& Error) {
  if (Part.IsEmpty() || !Prepare(Frame, Part, Error)) return Part.IsEmpty();
  const TRect Own(0, 0, Part.Width(), Part.Height());
  CopyPlanes(Frame, FYuv.get(), Part, Own);
  sws_scale(FToBgra.get(), FYuv->data, FYuv->linesize, 0, Own.Bottom, FBgra->data, FBgra->linesize);
  av_image_copy_plane(Bgra + ptrdiff_t(Part.Top) * Stride + ptrdiff_t(Part.Left) * 4, Stride, FBgra->data[0],
                      FBgra->linesize[0], Own.Right * 4, Own.Bottom);
  return true;
}

bool TFFPartConverter::FromBgra(const uint8_t* Bgra, int32_t Stride, const TRect& Part, AVFrame* Frame,
                                QString& Error) {
  if (Part.IsEmpty() || !Prepare(Frame, Part, Error)) return Part.IsEmpty();
  const TRect Own(0, 0, Part.Width(), Part.Height());
  av_image_copy_plane(FBgra->data[0], FBgra->linesize[0], Bgra + ptrdiff_t(Part.Top) * Stride + ptrdiff_t(Part.Left) * 4,
                      Stride, Own.Right * 4, Own.Bottom);
  sws_scale(FFromBgra.get(), FBgra->data, FBgra->linesize, 0, Own.Bottom, FYuv->data, FYuv->linesize);
  CopyPlanes(FYuv.get(), Frame, Own, Part);
  return true;
}

bool TFFFrameConverter::ConvertTo(const AVFrame* Frame, int32_t BitsPixel, QImage& Image, QString& Error) {
  const QImage::Format format = BitsPixel == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
  if (!FFPrepareImage(Image, Frame->width, Frame->height, format, Error)) return false;
  uint8_t* dst[4] = {Image.bits(), nullptr, nullptr, nullptr};
  const int stride[4] = {static_cast<int>(Image.bytesPerLine()), 0, 0, 0};
  return Convert(Frame, dst, stride, BitsPixel == 24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA, Error);
}

bool TFFResampler::Prepare(const AVFrame* Frame, AVSampleFormat OutFormat, int32_t OutRate, int32_t OutChannels) {
  const int64_t mask = Frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? int64_t(Frame->ch_layout.u.mask) : 0;
  const int64_t key[6] = {Frame->format, Frame->sample_rate, Frame->ch_layout.nb_channels, mask,
                          int64_t(OutFormat) << 32 | OutChannels, OutRate};
  if (FSwr && std::equal(key, key + 6, FKey)) return true;
  FSwr.reset();
  AVChannelLayout out{};
  av_channel_layout_default(&out, OutChannels);
  SwrContext* swr = nullptr;
  const int r = swr_alloc_set_opts2(&swr, &out, OutFormat, OutRate, const_cast<AVChannelLayout*>(&Frame->ch_layout),
                                    static_cast<AVSampleFormat>(Frame->format), Frame->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&out);
  FSwr.reset(swr);
  if (r < 0 || !FSwr) {
    FSwr.reset();
    return false;
  }
  if (Frame->ch_layout.nb_channels == 1 && OutChannels > 1) {
    // Mono is heard at its own level on every channel (the library's default lowers it by 3 dB).
    std::vector<double> matrix(size_t(OutChannels), 1.0);
    if (swr_set_matrix(FSwr.get(), matrix.data(), 1) < 0) {
      FSwr.reset();
      return false;
    }
  }
  if (swr_init(FSwr.get()) < 0) {
    FSwr.reset();
    return false;
  }
  std::copy(key, key + 6, FKey);
  return true;
}

int TFFResampler::Convert(const AVFrame* Frame, AVSampleFormat OutFormat, int32_t OutRate, int32_t OutChannels,
                          std::vector<uint8_t>& Out) {
  if (Frame) {
    if (Frame->sample_rate <= 0 || Frame->nb_samples <= 0 || Frame->ch_layout.nb_channels <= 0) {
      Out.clear();
      return -1;
    }
    if (!Prepare(Frame, OutFormat, OutRate, OutChannels)) {
      Out.clear();
      return -1;
    }
  } else if (!FSwr) {
    Out.clear();
    return 0;
  }
  const int in = Frame ? Frame->nb_samples : 0;
  const int capacity = swr_get_out_samples(FSwr.get(), in) + 32;
  if (capacity <= 0) {
    Out.clear();
    return 0;
  }
  const size_t frameBytes = size_t(av_get_bytes_per_sample(OutFormat)) * size_t(OutChannels);
  // The buffer only grows: what the last block left in it is written over, not cleared first.
  if (Out.size() < size_t(capacity) * frameBytes) Out.resize(size_t(capacity) * frameBytes);
  uint8_t* out[1] = {Out.data()};
  const int got = swr_convert(FSwr.get(), out, capacity,
                              Frame ? const_cast<const uint8_t**>(Frame->extended_data) : nullptr, in);
  if (got < 0) {
    Out.clear();
    return -1;
  }
  Out.resize(size_t(got) * frameBytes);
  return got;
}

int64_t TFFResampler::DelayUs() const { return FSwr ? swr_get_delay(FSwr.get(), 1000000) : 0; }
