/*
 * Opens one media file through FFmpeg and hands out its pictures and its sound block by block,
 * with times in microseconds from the file's start. LoadFile opens the demuxer and fills the
 * stream records and the info text; Decode then runs packets through codec and optional filter
 * graph into the current frame, which the bitmap methods convert on request. DecodeAudio takes its
 * own path through a sound codec and the resampler, and ReadAudio serves bytes from its last
 * block. Both paths read the same demuxer and drop packets of streams they do not decode, so one
 * instance follows one path at a time. Seek moves that demuxer, and whatever codecs, filter and
 * pending frames still hold from the old position has to be cleared with it.
 */
#include "platform/media/FFDecoder.h"
#include "platform/media/DVDTitleReader.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <new>

#include "platform/base/MathUtils.h"

// LoadAVLib raises this flag. The constructor initializes FFmpeg as well but leaves the flag
// alone, so a living decoder does not by itself make AVLibLoaded true.
std::atomic<bool> TFFDecoder::FAVLibLoaded{false};
std::atomic<int> TFFDecoder::FLiveInstances{0};

namespace {

// With no flags av_dict_get compares the whole key without regard to letter case. A missing key
// gives a null string, which callers test with isEmpty just like an empty value.
QString Tag(const AVDictionary* dict, const char* key) {
  const AVDictionaryEntry* e = av_dict_get(dict, key, nullptr, 0);
  return e ? QString::fromUtf8(e->value) : QString();
}

// The order of keys is their priority, and a key that is present with an empty value is passed
// over in favour of the next one.
QString FirstTag(const AVDictionary* dict, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const QString value = Tag(dict, key);
    if (!value.isEmpty()) return value;
  }
  return QString();
}

// Saturates instead of wrapping: a bit rate of 3000000000 becomes 2147483647, not a negative
// number.
int32_t ClampToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Seek targets are kept where every sum with the file's start stays representable.
constexpr int64_t kTargetLimit = INT64_MAX / 4;

// "25 fps" as FFmpeg's dump writes rates.
QString RateText(double d, const char* postfix) {
  // The rate is judged in rounded hundredths, which decides how many decimals are shown. 23.976
  // gives 2398, not a multiple of 100, so "23.98"; 25 gives 2500, so "25"; 90000 gives 9000000, a
  // multiple of 100000, so "90k".
  const uint64_t v = static_cast<uint64_t>(std::llround(d * 100));
  QString number;
  // A rate below 0.005 rounds to zero hundredths and gets four decimals, so that 0.004 still shows
  // as "0.0040".
  if (!v)
    number = QString::asprintf("%1.4f", d);
  else if (v % 100)
    number = QString::asprintf("%3.2f", d);
  else if (v % (100 * 1000))
    number = QString::asprintf("%1.0f", d);
  else
    number = QString::asprintf("%1.0fk", d / 1000);
  return number + QLatin1Char(' ') + QLatin1String(postfix);
}

// Metadata lines "    key             : value"; a value over several lines continues under its colon.
void AppendMetadata(QStringList& lines, const AVDictionary* dict, const QString& indent,
                    const QStringList& leading = {}) {
  // Entries given by the caller come before the dictionary's own and are enough to bring out the
  // heading even when the dictionary is empty.
  QStringList entries = leading;
  const AVDictionaryEntry* e = nullptr;
  // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry; passing the previous entry back
  // in moves on to the next.
  while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX))) {
    // A stream's language already stands in its "Stream" line, and its rotation comes in through
    // the leading entries, so neither is repeated here.
    if (std::strcmp(e->key, "language") == 0 || std::strcmp(e->key, "rotate") == 0) continue;
    const QString key = QString::fromUtf8(e->key).leftJustified(16, QLatin1Char(' '));
    QString value = QString::fromUtf8(e->value);
    // The CR LF pairs must be replaced first. Replacing lone CRs first would turn each pair into
    // two line feeds and add an empty continuation line.
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList parts = value.split(QLatin1Char('\n'));
    // split returns at least one part even for an empty value, so first() is valid here.
    entries << indent + QStringLiteral("  ") + key + QStringLiteral(": ") + parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
      entries << indent + QStringLiteral("  ") + QString(16, QLatin1Char(' ')) + QStringLiteral(": ") + parts[i];
  }
  if (entries.isEmpty()) return;
  lines << indent + QStringLiteral("Metadata:");
  lines << entries;
}

// The codec context serves to format the text and is not opened as a decoder, so a stream whose
// codec has no decoder can still be described.
QString StreamCodecText(const AVStream* st) {
  TFFCodecContextPtr ctx(avcodec_alloc_context3(nullptr));
  if (!ctx) throw std::bad_alloc();
  if (avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0) return QStringLiteral("Unknown");
  ctx->pkt_timebase = st->time_base;
  char text[512] = {};
  avcodec_string(text, sizeof text, ctx.get(), 0);
  return QString::fromUtf8(text);
}

}  // namespace

// Packet and frames are allocated once and reused for every file. The instance is counted last, so
// a constructor left by an exception, for which no destructor runs, leaves the count right.
TFFDecoder::TFFDecoder() {
  FFInitialize();
  FPacket = FFAllocPacket();
  FWork = FFAllocFrame();
  FFrame = FFAllocFrame();
  FAudioFrame = FFAllocFrame();
  ++FLiveInstances;
}

TFFDecoder::~TFFDecoder() {
  CloseFile();
  --FLiveInstances;
}

bool TFFDecoder::AVLibLoaded() { return FAVLibLoaded.load(); }

// Path has no effect and the answer is always true; the call initializes FFmpeg and records that
// it was asked for.
bool TFFDecoder::LoadAVLib(const QString& Path) {
  Q_UNUSED(Path);
  FFInitialize();
  FAVLibLoaded.store(true);
  return true;
}

int TFFDecoder::LiveInstanceCount() { return FLiveInstances.load(); }

// Depths other than 24 and 32 are refused without changing anything. A new depth sets the bitmap's
// serial to 0, so the next GetBitmapPtr converts the current frame again without decoding.
bool TFFDecoder::SetBitmapBitsPixel(int32_t Value) {
  if (Value != 32 && Value != 24) return false;
  if (Value != FBitmapBitsPixel) {
    FBitmapBitsPixel = Value;
    FBitmapSerial = 0;
  }
  return true;
}

// Setting the same text keeps the running graph and the frames inside it. A new text drops both,
// and Decode builds the new graph from the next raw frame; a text that cannot be used is therefore
// reported there, not here.
void TFFDecoder::SetVideoFilters(const QString& Value) {
  if (Value == FVideoFilters) return;
  FVideoFilters = Value;
  FFilter.Reset();
  FFilterEnded = false;
}

// The filters really run: for a DVD title name the title's own filter goes before the user's text.
// The result can be non-empty while FVideoFilters is empty, so decoding has to test this and not
// the field.
QString TFFDecoder::ActiveVideoFilters() const {
  return FFileName.isEmpty() ? FVideoFilters : DVDTitleVideoFilters(FFileName, FVideoFilters);
}

QString TFFDecoder::FormatName() const {
  return FFormat && FFormat->iformat ? QString::fromUtf8(FFormat->iformat->name) : QString();
}

// CloseFile leaves FLastErrMsg alone, so the message outlives the cleanup. The constant false lets
// callers write "return Fail(...)".
bool TFFDecoder::Fail(const QString& message) {
  FLastErrMsg = message;
  CloseFile();
  return false;
}

// Brings the decoder back to its state without a file and may be called when none is open. The
// user's settings (filters, bitmap depth, desired sound format) stay for the next file, and so
// does FAudioAsked.
void TFFDecoder::CloseFile() {
  ResetAudio();
  FAudioCodec.reset();
  FAudioStream = -1;
  FCodec.reset();
  FVideoStream = -1;
  FPending.clear();
  FFilter.Reset();
  FFilterEnded = false;
  FInputEnded = false;
  FWaitKeyFrame = false;
  FSkipBefore = AV_NOPTS_VALUE;
  FLastRawTime = AV_NOPTS_VALUE;
  av_frame_unref(FFrame.get());
  av_frame_unref(FWork.get());
  av_packet_unref(FPacket.get());
  FHasFrame = false;
  FFrameInfo = TFrameInfo();
  // The format goes after both codecs and the filter graph, and after the frames and the packet
  // have given up their data.
  FFormat.reset();
  FFileName.clear();
  FTitleAudioChannels = 0;
  FForceFormat.clear();
  FFileInfoText.clear();
  FFileStreamInfo = TFileStreamInfo();
  FVideoInfos.clear();
  FAudioInfos.clear();
  FSubtitleInfos.clear();
  FRotations.clear();
  FVideoStreamCount = FAudioStreamCount = FSubtitleStreamCount = 0;
  FFirstVideoStreamIndex = FFirstAudioStreamIndex = FFirstSubtitleStreamIndex = -1;
  FStartUs = 0;
  // FBitmap itself is kept so that its memory can serve the next file; serial 0 marks its pixels
  // as out of date. FFrameSerial is not set back, so frames of the next file go on counting
  // upward.
  FBitmapSerial = 0;
}

// An earlier file is closed even when the new one then fails to open, so false always leaves the
// decoder without a file and with the reason in FLastErrMsg.
bool TFFDecoder::LoadFile(const QString& FileName, const QString& FormatName) {
  CloseFile();
  FLastErrMsg.clear();
  QString error;
  // The callback receives this object's address, so the decoder must not move while the file is
  // open. With no FInterrupt set at this moment a null callback is passed on.
  const AVIOInterruptCB interrupt{&TFFDecoder::InterruptCallback, this};
  if (!FFOpenInputFile(FileName, FormatName, FFormat, error, FInterrupt ? &interrupt : nullptr, FSoundOnly))
    return Fail(error);

  // The name is stored only after a successful open, and before the filter check below, because
  // ActiveVideoFilters looks at it to recognize a DVD title.
  FFileName = FileName;
  FForceFormat = FormatName;
  TDVDTitleDecoding Title;
  FTitleAudioChannels = DVDTitleDecodingOf(FileName, Title) ? Title.AudioChannels : 0;
  // The zero point of all times given out. For a file that starts at 1400000 µs, a frame stamped
  // 1440000 is reported at 40000; seek targets get the same amount added back.
  FStartUs = FFormat->start_time != AV_NOPTS_VALUE ? FFormat->start_time : 0;
  // The stream records come first: the info text reads the rotations and the first video index
  // they set.
  BuildStreamInfos();
  BuildFileInfoText();

  // A filter chain the stream's pictures cannot pass is reported now rather than at every frame.
  if (!ActiveVideoFilters().isEmpty() && FFirstVideoStreamIndex >= 0) {
    // The probe is a throwaway chain, so FFilter stays unconfigured until a real frame arrives. It
    // is built from the parameters of the first video stream; other streams are first checked when
    // decoded.
    TFFFilterChain probe;
    probe.SetThreadCount(FDecodeThreadCount);
    if (!probe.ConfigureVideo(ActiveVideoFilters(), FFVideoFilterInputOf(FFormat->streams[FFirstVideoStreamIndex]),
                              error))
      return Fail(QStringLiteral("Video filters \"%1\": %2").arg(ActiveVideoFilters(), error));
  }
  return true;
}

void TFFDecoder::BuildStreamInfos() {
  const AVFormatContext* fmt = FFormat.get();
  FFileStreamInfo = TFileStreamInfo();
  // In these records -1 stands for an unknown start or duration and 0 for an unknown bit rate.
  FFileStreamInfo.StartTime = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : -1;
  FFileStreamInfo.Duration = fmt->duration != AV_NOPTS_VALUE ? fmt->duration : -1;
  FFileStreamInfo.BitRate = fmt->bit_rate > 0 ? fmt->bit_rate : 0;
  FFileStreamInfo.Title = Tag(fmt->metadata, "title");
  FFileStreamInfo.Author = FirstTag(fmt->metadata, {"author", "artist"});
  FFileStreamInfo.Copyright = Tag(fmt->metadata, "copyright");
  FFileStreamInfo.Comment = Tag(fmt->metadata, "comment");
  FFileStreamInfo.Album = Tag(fmt->metadata, "album");
  FFileStreamInfo.Year = FirstTag(fmt->metadata, {"date", "year"});
  FFileStreamInfo.Track = Tag(fmt->metadata, "track");
  FFileStreamInfo.Genre = Tag(fmt->metadata, "genre");

  // The records are as long as the stream list and share its indexes, so a stream number works in
  // each of them; the entries of streams of another kind keep their defaults.
  const unsigned n = fmt->nb_streams;
  FVideoInfos.assign(n, TVideoStreamInfo());
  FAudioInfos.assign(n, TAudioStreamInfo());
  FSubtitleInfos.assign(n, TSubtitleStreamInfo());
  FRotations.assign(n, 0);
  for (unsigned i = 0; i < n; ++i) {
    AVStream* st = fmt->streams[i];
    const AVCodecParameters* par = st->codecpar;
    const QString language = Tag(st->metadata, "language");
    const QString codecName = QString::fromUtf8(avcodec_get_name(par->codec_id));
    // What video and audio records share.
    auto fillCommon = [&](auto& info) {
      info.Language = language;
      info.CodecName = codecName;
      // StartTime stays in the stream's own time base, StartTimeScaled is in microseconds from the
      // file's start. With a base of 1/90000 and a file start of 1400000 µs, 135000 becomes
      // 1500000 and then 100000.
      info.StartTime = st->start_time != AV_NOPTS_VALUE ? st->start_time : -1;
      info.StartTimeScaled = st->start_time != AV_NOPTS_VALUE
                                 ? FFSatSub(av_rescale_q(st->start_time, st->time_base, FFMicroseconds), FStartUs)
                                 : 0;
      // A duration of zero counts as unknown, so the scaled value below is either positive in the
      // stream's units or -1.
      info.Duration = st->duration != AV_NOPTS_VALUE && st->duration > 0 ? st->duration : -1;
      info.DurationScaled = info.Duration > 0 ? av_rescale_q(info.Duration, st->time_base, FFMicroseconds) : -1;
      info.BitRate = ClampToInt32(par->bit_rate);
    };
    // Uses the same test as Decode, so the first video index chosen here is one that Decode
    // accepts.
    if (StreamIs(static_cast<int32_t>(i), AVMEDIA_TYPE_VIDEO)) {
      TVideoStreamInfo& v = FVideoInfos[i];
      fillCommon(v);
      v.Width = par->width;
      v.Height = par->height;
      const AVRational sar = av_guess_sample_aspect_ratio(FFormat.get(), st, nullptr);
      if (FFValidRational(sar) && par->width > 0 && par->height > 0) {
        v.SAR = sar;
        // The display ratio is picture size times pixel ratio, reduced: 720x576 with pixels of
        // 16:15 gives 11520:8640, thus 4:3. The products are made in 64 bits so that large
        // pictures cannot overflow them.
        av_reduce(&v.DAR.num, &v.DAR.den, int64_t(par->width) * sar.num, int64_t(par->height) * sar.den, 1024 * 1024);
        v.SampleAspectRatio = static_cast<float>(av_q2d(v.SAR));
        v.DisplayAspectRatio = static_cast<float>(av_q2d(v.DAR));
      } else {
        // Without a usable pixel ratio both fractions are 0/0, and the display ratio is taken as
        // if pixels were square: 1280x720 gives about 1.78. A height of 0 gives 0 instead of a
        // division by zero.
        v.SAR = AVRational{0, 0};
        v.DAR = AVRational{0, 0};
        v.SampleAspectRatio = 0;
        v.DisplayAspectRatio = par->height > 0 ? static_cast<float>(double(par->width) / par->height) : 0.0f;
      }
      v.PixFmt = static_cast<AVPixelFormat>(par->format);
      // The average rate is preferred and the base rate stands in for it. When neither is valid
      // the rate stays 0/0, and Seek then refuses a seek by frame number.
      if (FFValidRational(st->avg_frame_rate))
        v.FrameRate = st->avg_frame_rate;
      else if (FFValidRational(st->r_frame_rate))
        v.FrameRate = st->r_frame_rate;
      else
        v.FrameRate = AVRational{0, 0};
      FRotations[i] = FFStreamRotation(st);
      ++FVideoStreamCount;
      if (FFirstVideoStreamIndex < 0) FFirstVideoStreamIndex = static_cast<int32_t>(i);
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      TAudioStreamInfo& a = FAudioInfos[i];
      fillCommon(a);
      a.Channels = par->ch_layout.nb_channels;
      a.SampleRate = par->sample_rate;
      a.SampleFormat = static_cast<AVSampleFormat>(par->format);
      ++FAudioStreamCount;
      if (FFirstAudioStreamIndex < 0) FFirstAudioStreamIndex = static_cast<int32_t>(i);
    } else if (par->codec_type == AVMEDIA_TYPE_SUBTITLE) {
      TSubtitleStreamInfo& s = FSubtitleInfos[i];
      s.Language = language;
      s.CodecName = codecName;
      const AVCodecDescriptor* desc = avcodec_descriptor_get(par->codec_id);
      // 1 marks text subtitles; 0 covers bitmap subtitles and codecs FFmpeg has no description of.
      s.SubFormat = desc && (desc->props & AV_CODEC_PROP_TEXT_SUB) ? 1 : 0;
      ++FSubtitleStreamCount;
      if (FFirstSubtitleStreamIndex < 0) FFirstSubtitleStreamIndex = static_cast<int32_t>(i);
    }
  }
}

void TFFDecoder::BuildFileInfoText() {
  const AVFormatContext* fmt = FFormat.get();
  QStringList lines;
  auto rotateLine = [](const QString& indent, int32_t n) {
    return indent + QStringLiteral("rotate").leftJustified(16, QLatin1Char(' ')) + QStringLiteral(": ") +
           QString::number(n);
  };
  // With a video stream the text opens with its rotation, ahead of the "Input" line, and the line
  // is written for a rotation of 0 too.
  if (FFirstVideoStreamIndex >= 0) lines << rotateLine(QString(), FRotations[FFirstVideoStreamIndex]);
  // Both values go into a single arg call, which replaces the markers in one pass; a "%1" inside
  // the file name is therefore left as it is.
  lines << QStringLiteral("Input #0, %1, from '%2':").arg(FormatName(), FFileName);
  AppendMetadata(lines, fmt->metadata, QStringLiteral("  "));

  QString durationLine = QStringLiteral("  Duration: ");
  if (fmt->duration != AV_NOPTS_VALUE) {
    // Adds half of a hundredth of a second so that the cut to two decimals rounds: 5996000 µs
    // becomes 6001000 and prints as 00:00:06.00. The addition is left out where it would overflow.
    const int64_t d = fmt->duration + (fmt->duration <= INT64_MAX - 5000 ? 5000 : 0);
    const int64_t secs = d / AV_TIME_BASE, us = d % AV_TIME_BASE;
    durationLine += QString::asprintf("%02lld:%02lld:%02lld.%02lld", static_cast<long long>(secs / 3600),
                                      static_cast<long long>((secs / 60) % 60), static_cast<long long>(secs % 60),
                                      static_cast<long long>((100 * us) / AV_TIME_BASE));
  } else {
    durationLine += QStringLiteral("N/A");
  }
  if (fmt->start_time != AV_NOPTS_VALUE) {
    // The sign is printed on its own because the whole seconds of a small negative start are 0:
    // -500000 would otherwise lose its minus and now reads "-0.500000".
    const int64_t s = fmt->start_time;
    durationLine += QString::asprintf(", start: %s%lld.%06lld", s < 0 ? "-" : "",
                                      static_cast<long long>(std::llabs(s / AV_TIME_BASE)),
                                      static_cast<long long>(std::llabs(s % AV_TIME_BASE)));
  }
  durationLine += fmt->bit_rate > 0
                      ? QString::asprintf(", bitrate: %lld kb/s", static_cast<long long>(fmt->bit_rate / 1000))
                      : QStringLiteral(", bitrate: N/A");
  lines << durationLine;

  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* st = fmt->streams[i];
    QString line = QStringLiteral("  Stream #0:%1").arg(i);
    // Formats that number their streams themselves, such as MPEG program streams, get that number
    // in hex, for example "[0xe0]".
    if (fmt->iformat->flags & AVFMT_SHOW_IDS) line += QStringLiteral("[0x%1]").arg(st->id, 0, 16);
    const QString language = Tag(st->metadata, "language");
    if (!language.isEmpty()) line += QStringLiteral("(%1)").arg(language);
    line += QStringLiteral(": ") + StreamCodecText(st);
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      if (FFValidRational(st->avg_frame_rate)) line += QStringLiteral(", ") + RateText(av_q2d(st->avg_frame_rate), "fps");
      if (FFValidRational(st->r_frame_rate)) line += QStringLiteral(", ") + RateText(av_q2d(st->r_frame_rate), "tbr");
      if (FFValidRational(st->time_base)) line += QStringLiteral(", ") + RateText(1 / av_q2d(st->time_base), "tbn");
    }
    if (st->disposition & AV_DISPOSITION_DEFAULT) line += QStringLiteral(" (default)");
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) line += QStringLiteral(" (attached pic)");
    lines << line;
    // A rotated stream gets a rotate entry made from FRotations, in the place of the stream's own
    // tag that AppendMetadata leaves out.
    const bool rotated = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && FRotations[i] != 0;
    AppendMetadata(lines, st->metadata, QStringLiteral("    "),
                   rotated ? QStringList{rotateLine(QStringLiteral("      "), FRotations[i])} : QStringList{});
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // A display matrix is nine 32-bit numbers; a shorter block is ignored rather than read past
    // its end.
    if (matrix && size >= 9 * sizeof(int32_t)) {
      lines << QStringLiteral("    Side data:");
      lines << QString::asprintf("      displaymatrix: rotation of %.2f degrees",
                                 av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix)));
    }
  }
  FFileInfoText.clear();
  for (const QString& l : lines) FFileInfoText += l + QStringLiteral("\r\n");
}

// The getters below index their records right after this test, so it is also their bounds check.
bool TFFDecoder::StreamIs(int32_t Index, AVMediaType Type) const { return FFStreamIs(FFormat.get(), Index, Type); }

// An index that is not a video stream yields an empty record whose times are -1, the same mark for
// "unknown" that real records use.
TVideoStreamInfo TFFDecoder::GetVideoStreamInfos(int32_t Index) const {
  if (StreamIs(Index, AVMEDIA_TYPE_VIDEO)) return FVideoInfos[Index];
  TVideoStreamInfo none;
  none.StartTime = none.StartTimeScaled = none.Duration = none.DurationScaled = -1;
  return none;
}

TAudioStreamInfo TFFDecoder::GetAudioStreamInfos(int32_t Index) const {
  if (StreamIs(Index, AVMEDIA_TYPE_AUDIO)) return FAudioInfos[Index];
  TAudioStreamInfo none;
  none.StartTime = none.StartTimeScaled = none.Duration = none.DurationScaled = -1;
  return none;
}

TSubtitleStreamInfo TFFDecoder::GetSubtitleStreamInfos(int32_t Index) const {
  return StreamIs(Index, AVMEDIA_TYPE_SUBTITLE) ? FSubtitleInfos[Index] : TSubtitleStreamInfo();
}

// ---------------------------------------------------------------------------------------------
// Decoding

bool TFFDecoder::OpenVideoCodec(int32_t StreamIndex) {
  // Asking for the stream already open keeps the codec with the frames it holds, so repeated
  // Decode calls carry on where the last one stopped.
  if (FCodec && FVideoStream == StreamIndex) return true;
  // The old codec is dropped before the new one is tried. If opening fails there is no codec and
  // no current stream, and the next call tries again from the start.
  FCodec.reset();
  FVideoStream = -1;
  ResetPipeline(false);
  QString error;
  TFFCodecContextPtr ctx;
  if (!FFOpenStreamDecoder(FFormat.get(), StreamIndex, FDecodeThreadCount, ctx, error)) {
    FLastErrMsg = error;
    return false;
  }
  const AVCodecDescriptor* desc = avcodec_descriptor_get(FFormat->streams[StreamIndex]->codecpar->codec_id);
  // In an intra-only codec every picture decodes by itself, so IsKeyFrame accepts each one even if
  // the decoder sets no key flag.
  FIntraOnly = desc && (desc->props & AV_CODEC_PROP_INTRA_ONLY);
  FCodec = std::move(ctx);
  FVideoStream = StreamIndex;
  return true;
}

// Has to follow every move of the demuxer. Frames left in codec, queue or graph belong to the old
// position, and the flush also lets a codec that was drained at the end take packets again. The
// current picture in FFrame stays available.
void TFFDecoder::ResetPipeline(bool waitForKeyFrame) {
  if (FCodec) avcodec_flush_buffers(FCodec.get());
  FPending.clear();
  FFilter.Reset();
  FFilterEnded = false;
  FInputEnded = false;
  FWaitKeyFrame = waitForKeyFrame;
  FSkipBefore = AV_NOPTS_VALUE;
  FLastRawTime = AV_NOPTS_VALUE;
  av_frame_unref(FWork.get());
}

bool TFFDecoder::IsKeyFrame(const AVFrame* frame) const {
  return frame->key_frame || frame->pict_type == AV_PICTURE_TYPE_I || FIntraOnly;
}

// Relative to the file's start, as seek targets are, so the two can be compared directly. Needs a
// current video stream, whose time base it uses.
int64_t TFFDecoder::RawFrameTime(const AVFrame* frame) const {
  const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  return FFSatSub(av_rescale_q(ts, FFormat->streams[FVideoStream]->time_base, FFMicroseconds), FStartUs);
}

// Reads packets until one of the decoded stream is accepted by the codec; at the end of the input
// the codec is told to drain. Answers 0, or AVERROR_EOF when the codec has been told already.
int TFFDecoder::SendNextPacket() {
  // The codec is told of the end once; from then on this answer tells NextRawFrame that no more
  // input will come.
  if (FInputEnded) return AVERROR_EOF;
  for (;;) {
    const int r = av_read_frame(FFormat.get(), FPacket.get());
    if (r < 0) {
      // The end of the file, or a read error: whatever the codec holds still comes out.
      FInputEnded = true;
      avcodec_send_packet(FCodec.get(), nullptr);
      return 0;
    }
    // Packets of other streams are lost here, sound included, since nothing queues them for
    // DecodeAudio.
    if (FPacket->stream_index != FVideoStream) {
      av_packet_unref(FPacket.get());
      continue;
    }
    const int s = avcodec_send_packet(FCodec.get(), FPacket.get());
    av_packet_unref(FPacket.get());
    // The packet has been released by now in either case. On EAGAIN the caller goes back to take
    // frames out of the codec instead of reading on through the input.
    if (s >= 0 || s == AVERROR(EAGAIN)) return 0;
    // A damaged packet is skipped; the next one may decode.
  }
}

// The next frame out of the codec (pending frames first). 0, or a negative error at the end.
int TFFDecoder::NextRawFrame(AVFrame* frame) {
  // Pending frames were put here by a seek; they have passed the checks below and have their times
  // already, so they skip both.
  if (!FPending.empty()) {
    av_frame_move_ref(frame, FPending.front().get());
    FPending.pop_front();
    return 0;
  }
  for (;;) {
    const int r = avcodec_receive_frame(FCodec.get(), frame);
    if (r == 0) {
      // After a seek by bytes decoding may begin between key frames, where pictures refer to ones
      // not decoded; they are dropped up to the first key frame.
      if (FWaitKeyFrame && !IsKeyFrame(frame)) {
        av_frame_unref(frame);
        continue;
      }
      FWaitKeyFrame = false;
      // Frames without a time stamp follow the previous one.
      int64_t t = RawFrameTime(frame);
      // Drops the pictures shown before the key frame a seek started from. The first frame kept
      // ends the skipping, and so does one without a time stamp, since it cannot be compared.
      if (FSkipBefore != AV_NOPTS_VALUE && t != AV_NOPTS_VALUE && t < FSkipBefore) {
        av_frame_unref(frame);
        continue;
      }
      FSkipBefore = AV_NOPTS_VALUE;
      if (t == AV_NOPTS_VALUE) {
        // The missing time is the previous one plus one frame: 40000 µs at 25 fps, and the same
        // 40000 when no rate is known. The first frame after a reset gets 0.
        const AVStream* st = FFormat->streams[FVideoStream];
        const AVRational rate = FFValidRational(st->avg_frame_rate) ? st->avg_frame_rate : st->r_frame_rate;
        const int64_t step = FFValidRational(rate) ? av_rescale_q(1, av_inv_q(rate), FFMicroseconds) : 40000;
        t = FLastRawTime == AV_NOPTS_VALUE ? 0 : FFSatAdd(FLastRawTime, step);
        // The invented time is written back in the stream's units with the file's start added, so
        // TakeFrame, RawFrameTime and the filter graph treat it like a real stamp.
        frame->best_effort_timestamp = av_rescale_q(FFSatAdd(t, FStartUs), FFMicroseconds, st->time_base);
      }
      FLastRawTime = t;
      return 0;
    }
    if (r != AVERROR(EAGAIN)) return r;
    if (SendNextPacket() < 0) return AVERROR_EOF;
  }
}

// Runs for each raw frame, because the frame itself is what the graph is configured for. On
// failure the reason is in FLastErrMsg and Decode gives the frame up.
bool TFFDecoder::EnsureFilter(const AVFrame* frame) {
  const AVStream* st = FFormat->streams[FVideoStream];
  const AVRational rate = FFValidRational(st->avg_frame_rate) ? st->avg_frame_rate : st->r_frame_rate;
  QString error;
  bool rebuilt = false;
  if (!FFilter.ConfigureVideoFor(ActiveVideoFilters(), frame, st->time_base, rate, error, &rebuilt)) {
    FLastErrMsg = QStringLiteral("Video filters \"%1\": %2").arg(ActiveVideoFilters(), error);
    return false;
  }
  // A new graph has not been told of the end yet, so Decode must be able to drain it later.
  if (rebuilt) FFilterEnded = false;
  return true;
}

// Moves the picture's reference out of frame, which is left blank for reuse. The plane pointers in
// FFrameInfo point into FFrame, so they hold until the next frame is taken or the file is closed.
void TFFDecoder::TakeFrame(AVFrame* frame, AVRational timeBase, bool filtered) {
  av_frame_unref(FFrame.get());
  av_frame_move_ref(FFrame.get(), frame);
  FHasFrame = true;
  // A new serial makes a bitmap converted from the previous picture out of date without touching
  // it.
  ++FFrameSerial;
  AVFrame* f = FFrame.get();
  TFrameInfo& info = FFrameInfo;
  info = TFrameInfo();
  info.PixFmt = static_cast<AVPixelFormat>(f->format);
  info.Width = f->width;
  info.Height = f->height;
  info.KeyFrame = f->key_frame != 0;
  info.Interlaced = f->interlaced_frame != 0;
  info.TopFieldFirst = f->top_field_first != 0;
  info.PictType = f->pict_type;
  // The graph sets pts, in its own output time base. The best-effort stamp may still be the input
  // frame's, so it is used for unfiltered frames only.
  const int64_t ts =
      filtered ? f->pts : (f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts);
  // A frame without any time keeps AV_NOPTS_VALUE here, not the -1 used in the stream records.
  info.PTS = ts != AV_NOPTS_VALUE ? FFSatSub(av_rescale_q(ts, timeBase, FFMicroseconds), FStartUs) : AV_NOPTS_VALUE;
  info.OriginalPTS = f->pts;
  info.OriginalDTS = f->pkt_dts;
  info.StreamIndex = FVideoStream;
  info.Position = f->pkt_pos;
  info.Ready = true;
  for (int i = 0; i < 4; ++i) {
    info.Data[i] = f->data[i];
    info.LineSize[i] = f->linesize[i];
  }
}

bool TFFDecoder::Decode(int32_t StreamIndex) {
  if (!FFormat) return false;
  const int32_t index = StreamIndex < 0 ? FFirstVideoStreamIndex : StreamIndex;
  if (!StreamIs(index, AVMEDIA_TYPE_VIDEO) || !OpenVideoCodec(index)) return false;
  const AVStream* st = FFormat->streams[index];

  const bool filtering = !ActiveVideoFilters().isEmpty();
  AVFrame* work = FWork.get();
  for (;;) {
    if (filtering && FFilter.Configured()) {
      // The graph is emptied before new input goes in, because one input frame can give several
      // output frames or none.
      const int r = FFilter.Pull(work);
      if (r >= 0) {
        // A filter can enlarge the picture, so the size limit is checked again on what comes out.
        const int64_t w = work->width, h = work->height;
        if (!FFFrameSizeAllowed(w, h)) {
          av_frame_unref(work);
          FLastErrMsg = QStringLiteral("The filtered picture size %1x%2 is beyond the supported limit").arg(w).arg(h);
          return false;
        }
        TakeFrame(work, FFilter.OutputTimeBase(), true);
        return true;
      }
      if (r == AVERROR_EOF) return false;
      // The graph was told of the end and still gives nothing, so the stream is finished.
      if (FFilterEnded) return false;
    }
    const int r = NextRawFrame(work);
    if (r < 0) {
      // When the codec runs out, the graph is told so once and the loop pulls what it still holds,
      // such as frames kept by a deinterlacer. FFilterEnded prevents a second end mark.
      if (filtering && FFilter.Configured() && !FFilterEnded) {
        FFilterEnded = true;
        FFilter.Push(nullptr);
        continue;
      }
      return false;
    }
    if (!filtering) {
      TakeFrame(work, st->time_base, false);
      return true;
    }
    if (!EnsureFilter(work)) {
      av_frame_unref(work);
      return false;
    }
    // The graph goes by pts, while NextRawFrame leaves its best or invented time in
    // best_effort_timestamp; without the copy, frames lacking a pts would enter untimed.
    work->pts = work->best_effort_timestamp;
    if (!FFilter.Push(work)) {
      av_frame_unref(work);
      return false;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Seeking

bool TFFDecoder::CanSeek() const {
  // Pipes and live streams, whose input cannot be positioned by bytes, are ruled out first, as are
  // formats that carry no time stamps.
  if (!FFormat || !FFormat->pb || !(FFormat->pb->seekable & AVIO_SEEKABLE_NORMAL)) return false;
  if (FFormat->iformat->flags & AVFMT_NOTIMESTAMPS) return false;
  // A raw elementary stream states no start time anywhere: it has no time line to seek on.
  if (FFormat->start_time != AV_NOPTS_VALUE) return true;
  // The container may state no start while one of its streams does; a single such stream is
  // enough.
  for (unsigned i = 0; i < FFormat->nb_streams; ++i)
    if (FFormat->streams[i]->start_time != AV_NOPTS_VALUE) return true;
  return false;
}

// Positions the pipeline so that the next raw frame is the key frame nearest at or before Target
// (µs from the start of the file), or the first frame when nothing lies before the target. Should
// the first frame decoded from there still start after the target, the demuxer is positioned from
// further back, by a growing step, until the stream's start.
bool TFFDecoder::SeekToKeyFrame(int64_t Target) {
  const AVStream* st = FFormat->streams[FVideoStream];
  const int64_t streamStart = st->start_time != AV_NOPTS_VALUE
                                  ? FFSatSub(av_rescale_q(st->start_time, st->time_base, FFMicroseconds), FStartUs)
                                  : 0;
  // How far before Target to look. It grows as 0, 1, 2, 4, 8 seconds, so with a target of 10 s and
  // a stream start of 0 the tries are at 10, 9, 8, 6 and 2 s, then before the start, which is the
  // last.
  int64_t back = 0;
  for (;;) {
    const int64_t t = FFSatSub(Target, back);
    if (!FFSeekKeyPacket(FFormat.get(), FVideoStream, t, FStartUs, streamStart, FPacket.get())) return false;
    // The flush comes after the demuxer has moved and before the key packet is sent. It leaves
    // FPacket alone, so the packet found by the seek is still there below.
    ResetPipeline(true);
    if (FPacket->data) {
      // Decoding starts at the key frame itself: frames shown before it (the leading pictures of an
      // open group, which refer to frames not decoded) are dropped, the key frame and all after kept.
      const int64_t ts = FPacket->pts != AV_NOPTS_VALUE ? FPacket->pts : FPacket->dts;
      // The packet itself marks the starting point, so there is no need to wait for a picture
      // flagged as key; the skip time below takes over that job.
      FWaitKeyFrame = false;
      FSkipBefore =
          ts != AV_NOPTS_VALUE ? FFSatSub(av_rescale_q(ts, st->time_base, FFMicroseconds), FStartUs) : AV_NOPTS_VALUE;
      avcodec_send_packet(FCodec.get(), FPacket.get());
      av_packet_unref(FPacket.get());
    }
    AVFrame* work = FWork.get();
    const int got = NextRawFrame(work);
    // The frame is compared with Target, not with the earlier position t, as any frame at or
    // before the target will do. Once t has reached the stream's start, the first frame is taken
    // whatever its time.
    if (got == 0 && (t <= streamStart || RawFrameTime(work) <= Target)) {
      TFFFramePtr key = FFAllocFrame();
      av_frame_move_ref(key.get(), work);
      // Queued and not made current: the next Decode returns it through the filter graph like any
      // other frame.
      FPending.push_back(std::move(key));
      return true;
    }
    av_frame_unref(work);
    if (t <= streamStart) {
      // Not even a key frame from the start: the next Decode finds the end of the stream.
      ResetPipeline(false);
      return true;
    }
    back = back == 0 ? 1000000 : FFSatAdd(back, back);
  }
}

// After SeekToKeyFrame: decodes on until the pending frame is the one whose interval holds Target,
// keeping the frame after it pending too.
void TFFDecoder::DecodeUpTo(int64_t Target) {
  // An empty queue means the seek found no frame at all. Otherwise the frame is taken out before
  // the loop, since NextRawFrame would hand the same one back.
  if (FPending.empty()) return;
  TFFFramePtr current = std::move(FPending.front());
  FPending.pop_front();
  for (;;) {
    TFFFramePtr next = FFAllocFrame();
    // The stream ended before passing the target, so its last frame is the answer.
    if (NextRawFrame(next.get()) < 0) {
      FPending.push_front(std::move(current));
      return;
    }
    const int64_t t = RawFrameTime(next.get());
    // At 25 fps with a target of 100000, the frame at 80000 becomes current, the one at 120000
    // lies beyond and stops the loop, and the next Decode gives 80000.
    if (t != AV_NOPTS_VALUE && t > Target) {
      // Pushed to the front in reverse, so the frame holding the target comes out first and the
      // one after it second; dropping the latter would leave a gap in playback.
      FPending.push_front(std::move(next));
      FPending.push_front(std::move(current));
      return;
    }
    current = std::move(next);
  }
}

bool TFFDecoder::Seek(int64_t PTS, TSeekFlags SeekFlags) {
  if (!FFormat) return false;
  // Sound is the goal when no video stream is open and a sound codec is open, or sound was decoded
  // before and the file has some. FAudioAsked outlasts CloseFile, so this also applies to a newly
  // loaded file.
  const bool soundOnly = (FAudioStream >= 0 || (FAudioAsked && FFirstAudioStreamIndex >= 0)) && FVideoStream < 0;
  if (soundOnly && !SeekFlags.Contains(sfByte) && !SeekFlags.Contains(sfFrame)) {
    // Decoding sound only: the demuxer goes to a packet of that stream at or before the target
    // (PCM in WAV states no start time, yet seeks by its sample count).
    if (!FFormat->pb || !(FFormat->pb->seekable & AVIO_SEEKABLE_NORMAL)) return false;
    if (FAudioStream < 0 && !OpenAudioCodec(FFirstAudioStreamIndex)) return false;
    ResetAudio();
    const int64_t target = std::clamp<int64_t>(PTS, 0, kTargetLimit);
    if (!FFSeekDemuxer(FFormat.get(), FAudioStream, target, FStartUs, PTS <= 0)) return false;
    // Has to come after ResetAudio, which clears it. DecodeAudio then drops whole blocks until the
    // one that reaches past the target.
    if (SeekFlags.Contains(sfAny)) FAudioSkipBefore = target;
    return true;
  }
  if (!CanSeek()) return false;
  // The demuxer is about to move, so sound decoded from the old position is dropped in a video
  // seek as well.
  ResetAudio();
  int32_t index = FVideoStream >= 0 ? FVideoStream : FFirstVideoStreamIndex;
  if (index < 0) {
    // No video: the container alone is positioned.
    const int64_t ts = FFSatAdd(std::clamp<int64_t>(PTS, 0, kTargetLimit), FStartUs);
    // Stream -1 takes the time in microseconds on the file's own time line, hence the start added
    // above.
    return av_seek_frame(FFormat.get(), -1, ts, AVSEEK_FLAG_BACKWARD) >= 0;
  }
  if (!OpenVideoCodec(index)) return false;

  int64_t target = std::clamp<int64_t>(PTS, -kTargetLimit, kTargetLimit);
  if (SeekFlags.Contains(sfByte)) {
    const int64_t position = std::max<int64_t>(PTS, 0);
    // A byte position says nothing about time, so decoding resumes at the first key frame found
    // after it, and sfAny has no effect on this path.
    if (!(FFormat->iformat->flags & AVFMT_NO_BYTE_SEEK)) {
      if (av_seek_frame(FFormat.get(), -1, position, AVSEEK_FLAG_BYTE) < 0) return false;
      ResetPipeline(true);
      return true;
    }
    // The demuxer cannot seek by bytes (MP4): the position is taken as the same share of the length.
    const int64_t size = avio_size(FFormat->pb);
    if (size <= 0 || FFileStreamInfo.Duration <= 0) return false;
    // Example: byte 1000000 of a 4000000-byte file lasting 60 s gives 15 s. A position past the
    // end counts as the end.
    target = av_rescale(std::min(position, size), FFileStreamInfo.Duration, size);
  } else if (SeekFlags.Contains(sfFrame)) {
    const TVideoStreamInfo& info = FVideoInfos[index];
    if (!FFValidRational(info.FrameRate)) return false;
    const int64_t start = std::max<int64_t>(info.StartTimeScaled, 0);
    // Negative frame numbers count as 0, and the upper bound keeps the conversion to microseconds
    // within range. Frame 50 at 25 fps lands 2000000 µs after the stream's start.
    const int64_t frames = std::clamp<int64_t>(PTS, 0, int64_t(1) << 40);
    target = std::min(FFSatAdd(start, av_rescale_q(frames, av_inv_q(info.FrameRate), FFMicroseconds)), kTargetLimit);
  }
  if (!SeekToKeyFrame(target)) return false;
  // Without sfAny the result is the key frame at or before the target; with it, decoding goes on
  // to the very frame.
  if (SeekFlags.Contains(sfAny)) DecodeUpTo(target);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Conversion

bool TFFDecoder::CopyToBitmap(QImage& Bitmap) {
  if (!FHasFrame) return false;
  const int w = FFrame->width, h = FFrame->height;
  const QImage::Format format = FBitmapBitsPixel == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
  if (FBitmap && FBitmapSerial == FFrameSerial && FBitmap->Pixels.format() == format) {
    // Converted already for GetBitmapPtr: copy rather than convert again.
    if (!FFPrepareImage(Bitmap, w, h, format, FLastErrMsg)) return false;
    // Rows are copied one by one at their visible width, 3 or 4 bytes a pixel, because the two
    // images need not have the same row length.
    const qsizetype row = qsizetype(w) * (FBitmapBitsPixel / 8);
    for (int y = 0; y < h; ++y) std::memcpy(Bitmap.scanLine(y), FBitmap->Pixels.constScanLine(y), row);
    return true;
  }
  return FConverter.ConvertTo(FFrame.get(), FBitmapBitsPixel, Bitmap, FLastErrMsg);
}

// Converts a frame at most once: further calls for the same frame and depth return the same
// handle. A caller that keeps the handle keeps its picture, since the next frame then goes into a
// new one.
PBitmap TFFDecoder::GetBitmapPtr() {
  if (!FHasFrame) return nullptr;
  if (FBitmap && FBitmapSerial == FFrameSerial) return FBitmap;
  const int h = FFrame->height;
  if (!ReuseBitmapHandle(FBitmap, FFrame->width, h, FBitmapBitsPixel, FLastErrMsg)) return nullptr;
  uint8_t* dst[4] = {static_cast<uint8_t*>(FBitmap->bmBits), nullptr, nullptr, nullptr};
  const int stride[4] = {FBitmap->bmWidthBytes, 0, 0, 0};
  if (!FConverter.Convert(FFrame.get(), dst, stride, FBitmapBitsPixel == 24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA,
                          FLastErrMsg))
    return nullptr;
  // Marked as current only after the conversion succeeded, so a failed one is tried again at the
  // next call.
  FBitmapSerial = FFrameSerial;
  // Buffer and Size describe the converted bitmap, unlike Data and LineSize; TakeFrame clears
  // them, so they are set only once this method has run for the frame.
  FFrameInfo.Buffer = static_cast<uint8_t*>(FBitmap->bmBits);
  FFrameInfo.Size = FBitmap->bmWidthBytes * h;
  return FBitmap;
}

// Reuses the bitmap when size and format fit and nobody else can see its pixels. The count of
// handle owners alone does not show that, because a QImage copied from Pixels shares its memory;
// isDetached covers that case. On failure Handle keeps its old value.
bool ReuseBitmapHandle(std::shared_ptr<TBitmapHandle>& Handle, int32_t Width, int32_t Height, int32_t BitsPixel,
                       QString& Error) {
  const QImage::Format format = BitsPixel == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
  // A handle still held elsewhere keeps its pixels; the picture goes into a new one.
  if (Handle && Handle.use_count() == 1 && Handle->Pixels.width() == Width && Handle->Pixels.height() == Height &&
      Handle->Pixels.format() == format && Handle->Pixels.isDetached())
    return true;
  auto handle = std::make_shared<TBitmapHandle>();
  handle->Pixels = FFNewImage(Width, Height, format);
  if (handle->Pixels.isNull()) {
    Error = QStringLiteral("Not enough memory for a %1x%2 picture").arg(Width).arg(Height);
    return false;
  }
  handle->bmWidth = Width;
  handle->bmHeight = Height;
  // Taken from the image rather than computed from the width, since rows may be padded.
  handle->bmWidthBytes = static_cast<int32_t>(handle->Pixels.bytesPerLine());
  handle->bmBitsPixel = static_cast<uint16_t>(BitsPixel);
  // Points into Pixels, so the address is valid as long as the handle lives and Pixels is neither
  // replaced nor detached.
  handle->bmBits = handle->Pixels.bits();
  Handle = std::move(handle);
  return true;
}

// FFmpeg calls this while it waits for input; 1 makes the blocked call give up with an error.
// FInterrupt is tested on each call as it may have been emptied since the file was opened.
int TFFDecoder::InterruptCallback(void* Opaque) {
  const TFFDecoder* self = static_cast<const TFFDecoder*>(Opaque);
  return self->FInterrupt && self->FInterrupt() ? 1 : 0;
}

// Drops everything decoded but not yet read and keeps the codec open. The emptied FWaveInfo has no
// buffer, which makes ReadAudio decode a fresh block.
void TFFDecoder::ResetAudio() {
  if (FAudioCodec) avcodec_flush_buffers(FAudioCodec.get());
  FResampler.Reset();
  av_frame_unref(FAudioFrame.get());
  FAudioInputEnded = FAudioCodecEnded = FAudioDrained = false;
  FNextAudioUs = AV_NOPTS_VALUE;
  FAudioSkipBefore = AV_NOPTS_VALUE;
  FWaveInfo = TWaveInfo();
  FWaveRead = 0;
}

// Works like OpenVideoCodec: the same stream keeps its state, while a change of stream discards
// the old codec and the unread rest of its block.
bool TFFDecoder::OpenAudioCodec(int32_t StreamIndex) {
  if (FAudioCodec && FAudioStream == StreamIndex) return true;
  FAudioCodec.reset();
  FAudioStream = -1;
  ResetAudio();
  QString error;
  if (!FFOpenStreamDecoder(FFormat.get(), StreamIndex, 1, FAudioCodec, error)) {
    FLastErrMsg = error;
    return false;
  }
  FAudioStream = StreamIndex;
  return true;
}

// Gives at most the rest of the current block, so fewer bytes than asked is normal: of 4096 bytes,
// two reads of 3000 return 3000 and then 1096. The answer is 0 for a Count below 1, and -1 at the
// end or on failure. StreamIndex matters only when a new block is needed.
int32_t TFFDecoder::ReadAudio(uint8_t* Buffer, int32_t Count, int32_t StreamIndex) {
  if (Count < 1) return 0;
  while (FWaveRead >= FWaveInfo.Size || !FWaveInfo.Buffer) {
    if (!DecodeAudio(StreamIndex)) return -1;
  }
  const int32_t n = std::min(Count, FWaveInfo.Size - FWaveRead);
  // A null Buffer asks how much is ready: the count is returned and nothing is consumed.
  if (Buffer) {
    std::memcpy(Buffer, FWaveInfo.Buffer + FWaveRead, static_cast<size_t>(n));
    FWaveRead += n;
  }
  return n;
}

bool TFFDecoder::DecodeAudio(int32_t StreamIndex) {
  if (!FFormat) return false;
  const int32_t index = StreamIndex < 0 ? FFirstAudioStreamIndex : StreamIndex;
  if (!StreamIs(index, AVMEDIA_TYPE_AUDIO) || !OpenAudioCodec(index)) return false;
  FAudioAsked = true;
  const AVStream* st = FFormat->streams[index];
  AVCodecContext* codec = FAudioCodec.get();
  AVFrame* frame = FAudioFrame.get();
  for (;;) {
    // The end comes in three steps: the input has ended, then the codec is empty, then the
    // resampler is empty. After the last, every call answers false until ResetAudio.
    if (FAudioDrained) return false;
    const AVFrame* input = nullptr;
    if (!FAudioCodecEnded) {
      const int r = avcodec_receive_frame(codec, frame);
      if (r == AVERROR(EAGAIN)) {
        if (FAudioInputEnded) {
          FAudioCodecEnded = true;
          continue;
        }
        const int read = av_read_frame(FFormat.get(), FPacket.get());
        if (read < 0) {
          // The end of the file or a read error: what the codec holds still comes out.
          FAudioInputEnded = true;
          avcodec_send_packet(codec, nullptr);
          continue;
        }
        // The result is not looked at: a packet the codec rejects is skipped and the loop reads
        // the next one.
        if (FPacket->stream_index == index) avcodec_send_packet(codec, FPacket.get());
        av_packet_unref(FPacket.get());
        continue;
      }
      // The end of the codec's output and a decoding error are treated alike: no more frames are
      // asked for, and the resampler gives up what it holds.
      if (r < 0) {
        FAudioCodecEnded = true;
        continue;
      }
      input = frame;
    }
    // Where the block's first sample lies: the frame's time less what the resampler still holds.
    int64_t startUs = FNextAudioUs;
    // Example: a frame at 500000 µs with 10000 µs still in the resampler starts its block at
    // 490000. Without a stamp, the block follows on from the end of the previous one.
    if (input) {
      const int64_t ts = input->pts != AV_NOPTS_VALUE ? input->pts : input->best_effort_timestamp;
      if (ts != AV_NOPTS_VALUE)
        startUs = FFSatSub(FFSatSub(av_rescale_q(ts, st->time_base, FFMicroseconds), FStartUs), FResampler.DelayUs());
    }
    // While draining there is no input frame to ask, so rate and channels fall back on those of
    // the last block.
    const int32_t rate = FDesireAudioSampleRate > 0 ? FDesireAudioSampleRate
                                                    : (input ? input->sample_rate : FWaveInfo.SampleRate);
    // A channel count set by the user wins over the one in a DVD title name, which wins over the
    // stream's own.
    const int32_t channels = FDesireAudioChannels > 0   ? FDesireAudioChannels
                             : FTitleAudioChannels > 0 ? FTitleAudioChannels
                                                       : (input ? input->ch_layout.nb_channels : FWaveInfo.Channels);
    // Rate or channels can be 0 when the stream ends before a first block was made; nothing is
    // converted then, and the drain below ends the loop.
    const int got = rate > 0 && channels > 0
                        ? FResampler.Convert(input, FDesireAudioSampleFormat, rate, channels, FWaveBuffer)
                        : 0;
    if (input) av_frame_unref(frame);
    if (!input && got <= 0) {
      FAudioDrained = true;
      return false;
    }
    if (got <= 0) continue;  // a damaged frame, or one the resampler keeps for now
    if (startUs == AV_NOPTS_VALUE) startUs = 0;
    // The samples got decide the length, not the input frame's: 1024 samples at 48000 Hz last
    // 21333 µs.
    const int64_t endUs = FFSatAdd(startUs, av_rescale(got, 1000000, rate));
    if (FAudioSkipBefore != AV_NOPTS_VALUE) {
      // After an {sfAny} seek the first block given is the one that holds the target.
      if (endUs <= FAudioSkipBefore) {
        // Dropped blocks still move the running time on, so a following frame without a stamp gets
        // the right place.
        FNextAudioUs = endUs;
        continue;
      }
      FAudioSkipBefore = AV_NOPTS_VALUE;
    }
    // After an exact seek this may lie before the target, as the block is given whole; the caller
    // can find the target's offset from the difference.
    FWaveInfo.PTS = startUs;
    FWaveRead = 0;
    // Points into FWaveBuffer, which the next DecodeAudio refills, so the samples must be read or
    // copied before that.
    FWaveInfo.Buffer = FWaveBuffer.data();
    FWaveInfo.Size = static_cast<int32_t>(FWaveBuffer.size());
    FWaveInfo.Samples = got;
    FWaveInfo.Channels = channels;
    FWaveInfo.SampleRate = rate;
    FWaveInfo.SampleFormat = FDesireAudioSampleFormat;
    FNextAudioUs = endUs;
    return true;
  }
}

// Tries a decoder by name on the open file: 0 once it gives a picture, otherwise a negative FFmpeg
// error. The codec is its own, but the packets come from the shared demuxer, so the call loses the
// current position.
int32_t TFFDecoder::TestGPUVideoDecoder(int32_t StreamIndex, const QString& DecoderName) {
  if (!FFormat) return AVERROR(EINVAL);
  const int32_t Index = StreamIndex < 0 ? FFirstVideoStreamIndex : StreamIndex;
  if (!StreamIs(Index, AVMEDIA_TYPE_VIDEO)) return AVERROR(EINVAL);
  const AVCodec* Codec = avcodec_find_decoder_by_name(DecoderName.toUtf8().constData());
  if (!Codec) return AVERROR_DECODER_NOT_FOUND;
  TFFCodecContextPtr Ctx(avcodec_alloc_context3(Codec));
  if (!Ctx) return AVERROR(ENOMEM);
  int Res = avcodec_parameters_to_context(Ctx.get(), FFormat->streams[Index]->codecpar);
  if (Res >= 0) Res = avcodec_open2(Ctx.get(), Codec, nullptr);
  if (Res < 0) return Res;
  TFFPacketPtr Packet = FFAllocPacket();
  TFFFramePtr Frame = FFAllocFrame();
  // Stands for "no picture yet", which lets the loop start, and is also the answer when 64 packets
  // bring none.
  Res = AVERROR(EAGAIN);
  av_seek_frame(FFormat.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
  // A working decoder gives its first picture within a few dozen packets of the short sample.
  for (int32_t Read = 0; Read < 64 && Res < 0; ++Read) {
    const int R = av_read_frame(FFormat.get(), Packet.get());
    if (R < 0) {
      // A very short file can end before the decoder has given anything, so it is drained and
      // asked one last time.
      avcodec_send_packet(Ctx.get(), nullptr);
      Res = avcodec_receive_frame(Ctx.get(), Frame.get());
      break;
    }
    if (Packet->stream_index == Index && avcodec_send_packet(Ctx.get(), Packet.get()) >= 0)
      Res = avcodec_receive_frame(Ctx.get(), Frame.get());
    av_packet_unref(Packet.get());
    // EAGAIN only means that more packets are needed; any other error is final and becomes the
    // answer.
    if (Res < 0 && Res != AVERROR(EAGAIN)) break;
  }
  // Puts the file back to its start, whatever the outcome. The reset below then clears what the
  // video codec held from the earlier position, so the next Decode begins with the first pictures.
  av_seek_frame(FFormat.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
  ResetPipeline(false);
  return Res >= 0 ? 0 : Res;
}
