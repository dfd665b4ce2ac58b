// FFmpeg option texts ("-c:v libx264 -b:v 2000k -vf \"scale=1280:720\"") as the encoder takes them
// for an output: a strict tokeniser and one table of the options the program writes, which turns a
// text into codec, format and filter settings.
//
// Tokens: blanks separate; double quotes group (also inside a token: a"b c" is `ab c`); inside
// quotes \" and \\ stand for " and \, any other backslash is kept. There is no other shell syntax.
// An open quote, an option not in the table, a missing or malformed value, an unknown encoder or
// muxer and a filter chain libavfilter refuses are errors that name the option; nothing is ignored.
// Options apply in order, a later one overriding an earlier one ("-target" included).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "platform/media/FFmpegUtils.h"

// Named values in the order they were set; setting a name again replaces its value in place.
class TFFOptionDict {
public:
  void Set(const QString& Name, const QString& Value);
  bool Contains(const QString& Name) const;
  QString Value(const QString& Name) const;  // empty when not set
  const QList<std::pair<QString, QString>>& Items() const { return FItems; }
  bool IsEmpty() const { return FItems.isEmpty(); }
  friend bool operator==(const TFFOptionDict&, const TFFOptionDict&) = default;

private:
  QList<std::pair<QString, QString>> FItems;
};

// What an option text asks of an output.
struct TFFOutputSettings {
  QString FormatName;  // muxer ("-f"); empty = chosen by the file name
  bool AudioDisabled = false;
  bool VideoDisabled = false;
  bool SubtitleDisabled = false;
  // Encoder names as FFmpeg knows them ("libx264", "dca"); "copy" = the stream is copied; empty =
  // the muxer's default.
  QString AudioEncoder;
  QString VideoEncoder;
  QString SubtitleEncoder;
  int64_t AudioBitRate = -1;  // bits per second; -1 not given, 0 the encoder's default
  int64_t VideoBitRate = -1;
  int32_t VideoQScale = -1;  // "-q:v": a fixed quantiser (1 best .. 31); -1 not given
  int32_t AudioChannels = 0;    // 0 = as the input
  int32_t AudioSampleRate = 0;  // 0 = as the input
  AVRational FrameRate{0, 0};   // 0:0 = as the input
  AVRational AspectRatio{0, 0};
  int32_t FrameWidth = 0;  // set by "-target"; 0 = as the filters leave it
  int32_t FrameHeight = 0;
  AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
  QString AudioFilters;  // libavfilter chains
  QString VideoFilters;
  int64_t StartTime = AV_NOPTS_VALUE;  // microseconds
  int64_t Duration = AV_NOPTS_VALUE;
  QString VideoTag;               // codec tag ("DIVX")
  std::optional<int32_t> Strict;  // FF_COMPLIANCE_* for every encoder
  std::optional<int32_t> VideoStrict;
  std::optional<int32_t> AudioStrict;
  TFFOptionDict VideoCodecOptions;  // "-fpre" lines and disc-target settings ("g", "maxrate" ...)
  TFFOptionDict AudioCodecOptions;
  TFFOptionDict FormatOptions;  // muxer settings ("packetsize", "muxrate" ...)
  int32_t Threads = 0;          // "-threads"; 0 = as FFmpeg chooses
  int32_t MapAudioStream = -1;  // "-map 0:N": the input's stream N gives the sound; -1 = the first
  // "-map 0:s:N": the output is the first input's subtitle stream number N (of its subtitle streams
  // alone), decoded and encoded by the subtitle encoder ("-c:s"/"-scodec", default the muxer's);
  // such an output holds nothing else ("-an -vn"), and a stream of pictures (DVD, PGS) ends its task
  // with an error. -1 = none.
  int32_t MapSubtitleStream = -1;
  bool AudioSync = false;       // "-async 1": the sound is padded or trimmed at its start
  int32_t VideoSync = -1;       // "-vsync": 0 passthrough, 1 constant rate, 2 variable, -1 auto
  // "-f rawrgb": no encoder or muxer; the filtered frames go to the output hook and nothing is
  // written.
  bool RawOutput = false;
};

// What an option text asks of an input.
struct TFFInputSettings {
  QString FormatName;      // demuxer ("-f"); empty = probed
  bool FrameInput = false;  // "-f frameinput": frames drawn by a frame-input adapter
  bool WaveInput = false;   // "-f waveinput": 16-bit samples made by a wave-input adapter
  bool Canvas = false;      // "-input_type canvas"
  AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
  AVRational FrameRate{0, 0};  // 0:0 = as the input
  int32_t Width = 0;           // "-s WxH"; 0 = as the input
  int32_t Height = 0;
  int32_t SampleRate = 0;
  int32_t Channels = 0;
  AVSampleFormat SampleFormat = AV_SAMPLE_FMT_NONE;
  int64_t StartTime = AV_NOPTS_VALUE;  // microseconds
  bool AccurateSeek = false;
  int32_t Threads = 0;  // "-threads": the decoder's threads; 0 = as FFmpeg chooses
};

// Splits an option text into tokens. False with `error` on an open quote.
bool TokenizeFFOptions(const QString& text, QStringList& tokens, QString& error);
// A value in double quotes, its " and \ escaped, so that TokenizeFFOptions gives it back whole.
QString QuoteFFOptionValue(const QString& value);

struct TFFOptionForm;

// One option of a text, its value checked and parsed.
struct TFFParsedOption {
  const TFFOptionForm* Form = nullptr;
  QString Name;
  QString Value;
  int64_t Number = 0;
  AVRational Rational{0, 0};
  QString Text;
  TFFOptionDict Dict;
};

// A parsed option text.
class TFFOptions {
public:
  // Parses and checks the whole text. False with Error() naming the option at fault.
  bool Parse(const QString& text);
  const QString& Error() const { return FError; }
  const std::vector<TFFParsedOption>& Items() const { return FItems; }

  // True when a "-target" without "pal-" or "ntsc-" takes its norm from the input's frame rate
  // (no "-r" is given).
  bool NeedsInputFrameRate() const;
  // The settings with every option applied in order. A "-target" without a norm prefix takes it
  // from the frame rate: the text's "-r" when given, else InputFrameRate; 25 or 50 frames/s are
  // PAL, any other rate NTSC, an unknown one (0:0) PAL.
  TFFOutputSettings Resolve(AVRational InputFrameRate = AVRational{0, 0}) const;

private:
  std::vector<TFFParsedOption> FItems;
  QString FError;
};

// A parsed input option text: the same tokens and value rules as the output table, with a table
// of its own.
class TFFInputOptions {
public:
  bool Parse(const QString& text);
  const QString& Error() const { return FError; }
  const TFFInputSettings& Settings() const { return FSettings; }

private:
  TFFInputSettings FSettings;
  QString FError;
};

// The encoder FFmpeg's tool would take for a name: an encoder of that name, else the default
// encoder of the codec of that name ("h264" -> libx264, "dts" -> dca); "wav" is taken as 16-bit
// PCM. Null when there is none of the given media type.
const AVCodec* FindFFEncoder(const QString& name, AVMediaType type);

// The muxer named `name` (a short name such as "mp4", "webm", "dvd"), or null.
const AVOutputFormat* FindFFMuxer(const QString& name);
