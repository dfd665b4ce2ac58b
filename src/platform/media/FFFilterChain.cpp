/*
 * Turns filter chain texts into running libavfilter graphs with one source and one sink.
 * ConfigureVideo and ConfigureAudio describe the incoming frames as source arguments and hand them
 * to Build, which parses, links and checks the graph. Frames then enter through Push and leave
 * through Pull, and the output getters read the sink. Every Build drops the previous graph first,
 * so after a failure nothing is configured and the getters answer neutral values.
 */
#include "platform/media/FFFilterChain.h"

#include <new>

// Unknown sizes become 64 and an unknown format becomes yuv420p, so a graph can be configured
// before the first frame has been decoded. The aspect ratio goes on as found; ConfigureVideo
// replaces an invalid one.
TFFVideoFilterInput FFVideoFilterInputOf(const AVStream* Stream) {
  const AVCodecParameters* par = Stream->codecpar;
  TFFVideoFilterInput input;
  input.Width = par->width > 0 ? par->width : 64;
  input.Height = par->height > 0 ? par->height : 64;
  input.PixFmt = par->format >= 0 ? static_cast<AVPixelFormat>(par->format) : AV_PIX_FMT_YUV420P;
  input.TimeBase = Stream->time_base;
  input.SampleAspect = par->sample_aspect_ratio;
  return input;
}

// The graph owns its filters, so the source and sink pointers dangle once it is freed and must be
// cleared with it.
void TFFFilterChain::Reset() {
  FGraph.reset();
  FSource = nullptr;
  FSink = nullptr;
}

// Works on local pointers and stores them in the members only after the graph has been configured,
// so a half-built graph is never reachable.
bool TFFFilterChain::Build(const QString& chain, const char* sourceName, const QByteArray& sourceArgs,
                           const char* sinkName, QString& error) {
  Reset();
  // The parser reads a C string: a NUL would end the chain early and drop the filters after it
  // unnoticed.
  if (chain.contains(QChar(0))) {
    error = QStringLiteral("the filter chain holds a NUL character");
    return false;
  }
  // n separators join at most n + 1 filters: "scale=32:32,fps=25" has one comma and two filters.
  // Separators inside quotes or after a backslash count too.
  if (chain.count(QLatin1Char(',')) + chain.count(QLatin1Char(';')) >= FFMaxFilterCount) {
    error = QStringLiteral("the filter chain holds more than %1 filters").arg(FFMaxFilterCount);
    return false;
  }
  TFFLogCapture log;
  TFFFilterGraphPtr graph(avfilter_graph_alloc());
  if (!graph) throw std::bad_alloc();
  // Must be set before the first filter is added to the graph; otherwise the library's default
  // stays.
  if (FThreadCount > 0) graph->nb_threads = FThreadCount;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  int r = avfilter_graph_create_filter(&source, avfilter_get_by_name(sourceName), "in", sourceArgs.constData(), nullptr,
                                       graph.get());
  if (r >= 0)
    r = avfilter_graph_create_filter(&sink, avfilter_get_by_name(sinkName), "out", nullptr, nullptr, graph.get());
  if (r < 0) {
    error = log.Text(FFErrorText(r));
    return false;
  }
  // The chain's open input is fed by our source, its open output feeds our sink.
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  TFFFilterInOutPtr outputsOwner(outputs), inputsOwner(inputs);
  if (!outputs || !inputs) throw std::bad_alloc();
  // The name must come from the library's allocator, because freeing the list entry frees the name
  // as well.
  outputs->name = av_strdup("in");
  outputs->filter_ctx = source;
  outputs->pad_idx = 0;
  outputs->next = nullptr;
  inputs->name = av_strdup("out");
  inputs->filter_ctx = sink;
  inputs->pad_idx = 0;
  inputs->next = nullptr;
  // The parser consumes these entries and rewrites the pointers, so the owners let go first;
  // keeping them would free the entries twice.
  AVFilterInOut* in = inputsOwner.release();
  AVFilterInOut* out = outputsOwner.release();
  const QByteArray text = chain.toUtf8();
  r = avfilter_graph_parse_ptr(graph.get(), text.constData(), &in, &out, nullptr);
  // Whatever the parser left unlinked comes back to us.
  inputsOwner.reset(in);
  outputsOwner.reset(out);
  // A parse can succeed with pads left open: "split[a][b]" labels two outputs that nothing takes,
  // and the sink stays unlinked.
  if (r >= 0 && (in || out)) {
    error = QStringLiteral("the filter chain must have exactly one input and one output");
    return false;
  }
  // Negotiates formats and sizes along the links; the sink's properties are meaningful only after
  // this.
  if (r >= 0) r = avfilter_graph_config(graph.get(), nullptr);
  if (r < 0) {
    error = log.Text(FFErrorText(r));
    return false;
  }
  FGraph = std::move(graph);
  FSource = source;
  FSink = sink;
  return true;
}

bool TFFFilterChain::ConfigureVideo(const QString& chain, const TFFVideoFilterInput& input, QString& error) {
  FVideoInput = input;
  AVRational sar = input.SampleAspect;
  // 0/1 is the library's value for an unknown aspect, so a ratio such as 0/0 is passed on as
  // unknown.
  if (sar.num <= 0 || sar.den <= 0) sar = AVRational{0, 1};
  QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                        .arg(input.Width)
                        .arg(input.Height)
                        .arg(static_cast<int>(input.PixFmt))
                        .arg(input.TimeBase.num)
                        .arg(input.TimeBase.den)
                        .arg(sar.num)
                        .arg(sar.den)
                        .toLatin1();
  if (input.FrameRate.num > 0 && input.FrameRate.den > 0)
    args += QStringLiteral(":frame_rate=%1/%2").arg(input.FrameRate.num).arg(input.FrameRate.den).toLatin1();
  return Build(chain, "buffer", args, "buffersink", error);
}

// Compares only size and pixel format: a different chain, time base, rate or aspect alone keeps
// the present graph. A rebuild discards frames still held in the old graph, so drain them before
// if they matter. Rebuilt tells the caller to read the output properties again.
bool TFFFilterChain::ConfigureVideoFor(const QString& chain, const AVFrame* Frame, AVRational TimeBase,
                                       AVRational FrameRate, QString& error, bool* Rebuilt) {
  if (Rebuilt) *Rebuilt = false;
  if (Configured() && FVideoInput.Width == Frame->width && FVideoInput.Height == Frame->height &&
      FVideoInput.PixFmt == static_cast<AVPixelFormat>(Frame->format))
    return true;
  TFFVideoFilterInput input;
  input.Width = Frame->width;
  input.Height = Frame->height;
  input.PixFmt = static_cast<AVPixelFormat>(Frame->format);
  input.TimeBase = TimeBase;
  input.SampleAspect = Frame->sample_aspect_ratio;
  input.FrameRate = FrameRate;
  if (!ConfigureVideo(chain, input, error)) return false;
  if (Rebuilt) *Rebuilt = true;
  return true;
}

bool TFFFilterChain::ConfigureAudio(const QString& chain, const TFFAudioFilterInput& input, QString& error) {
  AVChannelLayout layout{};
  // The mask counts only if it names exactly as many channels as the input has. Mask 3 (two
  // channels) with Channels 6 falls back to the default six-channel layout.
  if (input.ChannelMask == 0 || av_channel_layout_from_mask(&layout, input.ChannelMask) < 0 ||
      layout.nb_channels != input.Channels) {
    av_channel_layout_uninit(&layout);
    av_channel_layout_default(&layout, input.Channels);
  }
  char layoutText[128] = {};
  av_channel_layout_describe(&layout, layoutText, sizeof layoutText);
  av_channel_layout_uninit(&layout);
  const QByteArray args = QStringLiteral("time_base=%1/%2:sample_rate=%3:sample_fmt=%4:channel_layout=%5")
                              .arg(input.TimeBase.num)
                              .arg(input.TimeBase.den)
                              .arg(input.SampleRate)
                              .arg(QString::fromLatin1(av_get_sample_fmt_name(input.SampleFmt)))
                              .arg(QString::fromLatin1(layoutText))
                              .toLatin1();
  return Build(chain, "abuffer", args, "abuffersink", error);
}

// A reference-counted frame is moved into the graph and comes back empty; null marks the end of
// the stream. Without a push flag, filtering happens mostly when Pull asks for output.
bool TFFFilterChain::Push(AVFrame* frame) {
  if (!FSource) return false;
  return av_buffersrc_add_frame_flags(FSource, frame, 0) >= 0;
}

// AVERROR(EAGAIN) means that more input is needed, AVERROR_EOF that the graph is drained. An
// unconfigured chain answers the latter, so a draining loop ends.
int TFFFilterChain::Pull(AVFrame* frame) {
  if (!FSink) return AVERROR_EOF;
  return av_buffersink_get_frame(FSink, frame);
}

int TFFFilterChain::SendCommand(const QString& Target, const QString& Command, const QString& Arg) {
  if (!FGraph) return AVERROR(ENOSYS);
  const QByteArray target = Target.toUtf8(), command = Command.toUtf8(), arg = Arg.toUtf8();
  // An empty argument is allowed, but a NUL in any of the three would cut the text short.
  if (target.isEmpty() || command.isEmpty() || target.contains('\0') || command.contains('\0') || arg.contains('\0'))
    return AVERROR(EINVAL);
  char answer[256] = {};
  return avfilter_graph_send_command(FGraph.get(), target.constData(), command.constData(), arg.constData(), answer,
                                     int(sizeof answer), 0);
}

// Lists both filter types and instance names, since SendCommand's target can be either. The source
// and sink, "in" and "out", are included.
QStringList TFFFilterChain::FilterNames() const {
  QStringList names;
  if (!FGraph) return names;
  for (unsigned i = 0; i < FGraph->nb_filters; ++i) {
    const AVFilterContext* f = FGraph->filters[i];
    if (f->filter && f->filter->name) names << QString::fromUtf8(f->filter->name);
    if (f->name) names << QString::fromUtf8(f->name);
  }
  names.removeDuplicates();
  return names;
}

AVRational TFFFilterChain::OutputTimeBase() const {
  return FSink ? av_buffersink_get_time_base(FSink) : AVRational{1, 1};
}

int32_t TFFFilterChain::OutputWidth() const { return FSink ? av_buffersink_get_w(FSink) : 0; }

int32_t TFFFilterChain::OutputHeight() const { return FSink ? av_buffersink_get_h(FSink) : 0; }

int32_t TFFFilterChain::OutputSampleRate() const { return FSink ? av_buffersink_get_sample_rate(FSink) : 0; }

int32_t TFFFilterChain::OutputChannels() const { return FSink ? av_buffersink_get_channels(FSink) : 0; }

// Builds a throwaway graph without sending frames through it. The verdict is for a 64x64 yuv420p
// picture at 25 fps; filters that depend on the size may judge a real input differently.
bool CheckVideoFilterChain(const QString& chain, QString& error) {
  TFFVideoFilterInput input;
  input.Width = 64;
  input.Height = 64;
  input.PixFmt = AV_PIX_FMT_YUV420P;
  input.TimeBase = AVRational{1, 25};
  input.SampleAspect = AVRational{1, 1};
  input.FrameRate = AVRational{25, 1};
  TFFFilterChain probe;
  return probe.ConfigureVideo(chain, input, error);
}

bool CheckAudioFilterChain(const QString& chain, QString& error) {
  TFFFilterChain probe;
  return probe.ConfigureAudio(chain, TFFAudioFilterInput{}, error);
}

namespace {

// Whitespace is escaped too, because the parsers trim it at the ends of a value.
QString FilterEscaped(const QString& Text, const QString& Specials) {
  QString out;
  out.reserve(Text.size() * 2);
  for (const QChar c : Text) {
    if (Specials.contains(c) || c.isSpace()) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

}  // namespace

QString FFFilterPathArgument(const QString& Path) {
  return FilterEscaped(FilterEscaped(Path, QStringLiteral("\\':")), QStringLiteral("\\'[],;"));
}
