/*
 * Translates the old output settings into FFmpeg option text, and formats times and a chroma key
 * filter. Both builders gather values in a TBuild, let the container rules override them by file
 * extension, and only then write the codec options, so a rule beats the user's choice. Text is
 * added to whatever Output.Options already holds; for times and disabled streams, an option
 * already there suppresses a second one. The audio builder shares the helpers but leaves out the
 * video and subtitle steps.
 */
#include "engine/media/ConversionTypes.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/Conversions.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFOptions.h"

namespace {

// The texts a builder collects before it writes them (A, R, C, B, VC, FS, FR, F).
struct TBuild {
  // Audio codec, sample rate, channel count, audio bit rate, video codec, frame size, frame rate
  // and filter chain. An empty text means that its option is not written.
  QString A, R, C, B, VC, FS, FR, F;
};

// The extension occurs, case-sensitively, inside the pattern; an empty one matches nothing.
bool ExtMatches(const QString& Ext, const char* Pattern) {
  // Searching the pattern for the extension, not the reverse, lets one pattern cover several:
  // ".dvd" is found in ".vcd.svcd.dvd".
  return !Ext.isEmpty() && QLatin1String(Pattern).contains(Ext);
}

// A bit rate in kbit/s, rounded halves to even.
QString KiloText(int32_t BitsPerSecond) { return QString::number(Round(BitsPerSecond / 1000.0)) + QLatin1Char('k'); }

// Audio texts (C, R, A, B) of both builders.
void CollectAudio(const TOldOutputOptions& O, TBuild& b, bool audioOnly) {
  if (O.DisableAudio) return;
  if (O.AudioChannels > 0) b.C = QString::number(O.AudioChannels);
  if (O.AudioSampleRate > 0) b.R = QString::number(O.AudioSampleRate);
  b.A = O.AudioCodec;
  // These codecs keep their channels and sample rate but get no bit rate.
  if (O.AudioCodec == QLatin1String("flac") || O.AudioCodec == QLatin1String("wav") ||
      O.AudioCodec == QLatin1String("dts"))
    return;
  // This codec gets a fixed rate whatever AudioBitrate says. For others the audio builder takes
  // any non-zero rate, while the video builder wants a positive one and a codec other than "copy".
  // 128000 becomes "128k".
  if (O.AudioCodec == QLatin1String("libopencore_amrnb"))
    b.B = QStringLiteral("12.2k");
  else if (audioOnly ? O.AudioBitrate != 0 : (b.A != QLatin1String("copy") && O.AudioBitrate > 0))
    b.B = KiloText(O.AudioBitrate);
}

// "-af" with the volume factor AudioVolume / 256, one decimal, always with ".".
void AppendVolume(const TOldOutputOptions& O, TOutputOptions& Output) {
  // 256 is unchanged volume, so 128 gives "volume=0.5" and 384 gives "volume=1.5". A decimal comma
  // has to go because FFmpeg reads a comma as the separator between filters.
  QString volume = FloatToStrF(O.AudioVolume / 256.0, ffFixed, 4, 1);
  volume.replace(QLatin1Char(','), QLatin1Char('.'));
  AppendOutputOption(QStringLiteral("-af ") + QuoteFFOptionValue(QStringLiteral("volume=") + volume) + QLatin1Char(' '),
                     Output);
}

// A time divided by the speed, rounded; a speed that is not positive and finite changes nothing.
int64_t ScaledTime(int64_t Time, double Speed) {
  // Written as !(Speed > 0) so that NaN, for which every comparison is false, is caught along with
  // zero and negative speeds.
  if (Speed == 1.0 || !(Speed > 0) || !std::isfinite(Speed)) return Time;
  const double scaled = static_cast<double>(Time) / Speed;
  // A tiny speed can push the quotient past what int64_t holds, so it is capped before the
  // conversion. Ordinary case: 10000000 at speed 2 gives 5000000.
  if (scaled >= 9.2e18) return INT64_MAX;
  return Round(scaled);
}

void AppendTimes(const TOldOutputOptions& O, TOutputOptions& Output, double Speed) {
  // A start of 0 is written but a length of 0 is not; a negative start means none. Ten seconds at
  // speed 2 comes out as "-ss 00:00:05.000".
  if (O.TimeStart >= 0 && !Output.Options.contains(QLatin1String("-ss ")))
    AppendOutputOption(QStringLiteral("-ss ") + FormatFFmpegTime(ScaledTime(O.TimeStart, Speed)), Output);
  if (O.TimeLength > 0 && !Output.Options.contains(QLatin1String("-t ")))
    AppendOutputOption(QStringLiteral("-t ") + FormatFFmpegTime(ScaledTime(O.TimeLength, Speed)), Output);
}

// The container rules by the extension, the first that matches. The audio builder keeps only
// their audio effects and adds no disc target.
void ApplyContainerRules(const TOldOutputOptions& O, TBuild& b, TOutputOptions& Output, bool audioOnly) {
  // Must run after the user's values are in b and before they are written. Codecs set here while
  // video is disabled have no effect, because MakeOutputOptions writes b.VC only in its video
  // branch.
  const QString& ext = O.FileExt;
  if (ExtMatches(ext, ".flv") || ExtMatches(ext, ".swf")) {
    // An unset rate is replaced as well as an unlisted one: both "" and "48000" become "44100".
    if (b.R != QLatin1String("11025") && b.R != QLatin1String("22050") && b.R != QLatin1String("44100"))
      b.R = QStringLiteral("44100");
  } else if (ExtMatches(ext, ".ogg")) {
    b.A = QStringLiteral("libvorbis");
    if (!audioOnly) b.VC = QStringLiteral("libtheora");
  } else if (ExtMatches(ext, ".psp")) {
    AppendOutputOption(QStringLiteral("-f psp"), Output);
    if (!audioOnly) b.VC = QStringLiteral("mpeg4");
    b.A = GetBestAacEncoder();
    b.R = QStringLiteral("24000");
    b.FR = QStringLiteral("15000/1001");
  } else if (ExtMatches(ext, ".ipod")) {
    if (!audioOnly) b.VC = QStringLiteral("mpeg4");
    b.A = GetBestAacEncoder();
    // A frame rate the user picked survives here, whereas the .psp rule replaces it.
    if (audioOnly || b.FR.isEmpty()) b.FR = QStringLiteral("15000/1001");
  } else if (ExtMatches(ext, ".rm10")) {
    if (!audioOnly) b.VC = QStringLiteral("rv10");
  } else if (ExtMatches(ext, ".rm20")) {
    if (!audioOnly) b.VC = QStringLiteral("rv20");
  } else if (ExtMatches(ext, ".webm")) {
    AppendOutputOption(QStringLiteral("-f webm"), Output);
    // Only VP9 is kept; any other codec, an empty one included, turns into libvpx.
    if (!audioOnly && b.VC != QLatin1String("libvpx-vp9")) b.VC = QStringLiteral("libvpx");
    b.A = QStringLiteral("libvorbis");
  } else if (ExtMatches(ext, ".wmv")) {
    if (!audioOnly) b.VC = QStringLiteral("wmv2");
    b.A = QStringLiteral("wmav2");
  } else if (ExtMatches(ext, ".mkv")) {
    if (!audioOnly && b.VC.isEmpty()) b.VC = QStringLiteral("h264");
  } else if (ExtMatches(ext, ".wma")) {
    // Written without a trailing space, yet AppendDisabledStreams still finds "-vn " later: the
    // "-c:a" option that follows for wmav2 starts with a space.
    AppendOutputOption(QStringLiteral("-vn"), Output);
    b.A = QStringLiteral("wmav2");
  } else if (ExtMatches(ext, ".3gp")) {
    // AMR narrowband is 8 kHz mono, so the user's rate and channel count are overridden for this
    // encoder.
    if (b.A == QLatin1String("libopencore_amrnb")) {
      b.R = QStringLiteral("8000");
      b.C = QStringLiteral("1");
      b.B = QStringLiteral("12.2k");
    }
  } else if (ExtMatches(ext, ".vcd.svcd.dvd")) {
    if (audioOnly) return;
    // ".svcd" does not match ".vcd" because the longer text cannot lie inside the shorter. With
    // ntPAL it yields "-target pal-svcd"; a norm other than PAL or NTSC gets no prefix.
    QString target = ExtMatches(ext, ".vcd")    ? QStringLiteral("vcd")
                     : ExtMatches(ext, ".svcd") ? QStringLiteral("svcd")
                                                : QStringLiteral("dvd");
    if (O.NormType == ntPAL)
      target.prepend(QLatin1String("pal-"));
    else if (O.NormType == ntNTSC)
      target.prepend(QLatin1String("ntsc-"));
    AppendOutputOption(QStringLiteral("-target ") + target, Output);
  }
}

void AppendAudioFormat(const TOldOutputOptions& O, const TBuild& b, TOutputOptions& Output) {
  // Six-channel DTS goes out without "-ac"; other channel counts are written.
  if (!b.C.isEmpty() && (O.AudioCodec != QLatin1String("dts") || b.C != QLatin1String("6")))
    AppendOutputOption(QStringLiteral("-ac ") + b.C, Output);
  if (!b.R.isEmpty()) AppendOutputOption(QStringLiteral("-ar ") + b.R, Output);
  if (!b.FR.isEmpty()) AppendOutputOption(QStringLiteral("-r ") + b.FR, Output);
}

// Steps 9 and 10 of both builders: the audio encoder and its bit rate.
void AppendAudioCodec(const TOldOutputOptions& O, TBuild& b, TOutputOptions& Output) {
  // Familiar names are swapped for FFmpeg encoder names before "-c:a" is written. A libfaac
  // request falls back to the best AAC encoder present when the linked library has no libfaac.
  if (b.A == QLatin1String("mp3")) b.A = QStringLiteral("libmp3lame");
  if (b.A == QLatin1String("libfaac") && !avcodec_find_encoder_by_name("libfaac")) b.A = GetBestAacEncoder();
  if (!b.A.isEmpty()) AppendOutputOption(QStringLiteral("-c:a ") + b.A, Output);
  if (!O.DisableAudio && !b.B.isEmpty()) AppendOutputOption(QStringLiteral("-b:a ") + b.B, Output);
  if (b.A == QLatin1String("dts")) AppendOutputOption(QStringLiteral("-strict -2"), Output);
  // Tests for a substring so that "aac" and the library variants such as "libfdk_aac" all get the
  // flag.
  if (b.A.contains(QLatin1String("aac"))) AppendOutputOption(QStringLiteral("-astrict experimental"), Output);
}

void AppendDisabledStreams(const TOldOutputOptions& O, TOutputOptions& Output) {
  // The space ends the option name, so a longer one such as "-analyzeduration" is not mistaken for
  // "-an".
  if (O.DisableAudio && !Output.Options.contains(QLatin1String("-an ")))
    AppendOutputOption(QStringLiteral("-an "), Output);
  if (O.DisableVideo && !Output.Options.contains(QLatin1String("-vn ")))
    AppendOutputOption(QStringLiteral("-vn "), Output);
}

}  // namespace

void InitializeFFmpegType() {
  if (AppLog) AppLog->LogI(QStringLiteral("vx_FFmpegType: initialization bgn"));
  FFInitialize();
  if (AppLog) AppLog->LogI(QStringLiteral("vx_FFmpegType: initialization end"));
}

void InitOldInputOptions(TOldInputOptions& Options) { Options = TOldInputOptions(); }

void InitOldOutputOptions(TOldOutputOptions& Options) { Options = TOldOutputOptions(); }

// The leading space keeps neighbouring options apart, so callers need not add one.
void AppendOutputOption(const QString& Option, TOutputOptions& Output) { Output.Options += QLatin1Char(' ') + Option; }

QString GetBestAacEncoder() {
  FFInitialize();
  // In order of preference: the first encoder the library offers wins, and FFmpeg's own "aac" is
  // the fallback.
  for (const char* name : {"libfdk_aac", "libaacplus", "libfaac", "libvo_aacenc"})
    if (avcodec_find_encoder_by_name(name)) return QString::fromLatin1(name);
  return QStringLiteral("aac");
}

namespace {
// Milliseconds of a time in microseconds, halves to even; 0 for negative times.
int64_t RoundedMilliseconds(int64_t Time) {
  if (Time <= 0) return 0;
  int64_t q = Time / 1000;
  const int64_t r = Time % 1000;
  // An exact half goes to the even neighbour: 1500 gives 2 and 2500 also gives 2.
  if (r > 500 || (r == 500 && (q & 1))) ++q;
  return q;
}
QString TwoDigits(int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}  // namespace

QString FormatFFmpegTime(int64_t Time) {
  // Rounding comes before the split into fields so that a carry reaches them all: 59999600 becomes
  // 60000 ms and prints "00:01:00.000", never a seconds field of 60.
  const int64_t ms = RoundedMilliseconds(Time);
  const int64_t s = ms / 1000;
  return TwoDigits(s / 3600) + QLatin1Char(':') + TwoDigits((s % 3600) / 60) + QLatin1Char(':') + TwoDigits(s % 60) +
         QLatin1Char('.') + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString FormatMediaTime(int64_t Time, bool AlwaysHours, bool WithMilliseconds) {
  const int64_t ms = RoundedMilliseconds(Time);
  const int64_t s = ms / 1000;
  const int64_t hours = s / 3600;
  // The short form is used only when hours is 0, so its minutes stay below 60: 65 seconds gives
  // "01:05", or "00:01:05" with AlwaysHours.
  QString text = AlwaysHours || hours > 0 ? TwoDigits(hours) + QLatin1Char(':') + TwoDigits((s % 3600) / 60) +
                                                QLatin1Char(':') + TwoDigits(s % 60)
                                          : TwoDigits(s / 60) + QLatin1Char(':') + TwoDigits(s % 60);
  if (WithMilliseconds) text += QLatin1Char('.') + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
  return text;
}

void MakeOutputOptions(TOldOutputOptions& Options, TOutputOptions& Output, double Speed) {
  // O keeps the user's choice while b holds the value after the container rules. The tests for
  // "copy" look at O, so they still see the request after a rule has changed b.
  const TOldOutputOptions& O = Options;
  TBuild b;
  b.F = O.VideoFilters;

  Output.VideoInputHook = O.VideoInputHook;
  Output.VideoOutputHook = O.VideoOutputHook;
  Output.VideoHookBitsPixel = O.VideoHookBitsPixel == 0 ? 32 : O.VideoHookBitsPixel;
  Output.AudioOutputHook = O.AudioHook;

  CollectAudio(O, b, false);

  if (!O.DisableVideo) {
    b.FS = O.FrameSize;
    b.FR = O.FrameRate;
    b.VC = O.VideoCodec;
    if (O.VideoCodec != QLatin1String("copy")) {
      if (O.VideoBitrate > 0) AppendOutputOption(QStringLiteral("-b:v ") + KiloText(O.VideoBitrate), Output);
      if (!O.FrameAspectRatio.isEmpty()) AppendOutputOption(QStringLiteral("-aspect ") + O.FrameAspectRatio, Output);
    }
  }

  // A copied stream is never decoded and so cannot be filtered; a negative volume means leave it
  // alone.
  if (O.AudioVolume >= 0 && O.AudioCodec != QLatin1String("copy") && !O.DisableAudio) AppendVolume(O, Output);
  AppendTimes(O, Output, Speed);
  ApplyContainerRules(O, b, Output, false);
  if (O.AudioCodec != QLatin1String("copy")) AppendAudioFormat(O, b, Output);
  AppendAudioCodec(O, b, Output);

  if (!O.DisableVideo) {
    // The extra flag rides on the codec text and thus lands directly behind the codec name in
    // "-c:v".
    if (b.VC == QLatin1String("libx265")) b.VC += QLatin1String(" -vstrict experimental");
    if (b.VC == QLatin1String("xvid")) b.VC = QStringLiteral("libxvid");
    if (b.VC == QLatin1String("x264")) b.VC = QStringLiteral("libx264");
    if (b.VC == QLatin1String("divx")) {
      // Cleared so that the general "-c:v" below does not follow the complete DivX option written
      // here.
      b.VC.clear();
      AppendOutputOption(QStringLiteral("-c:v mpeg4 -tag:v DIVX -vstrict unofficial"), Output);
      if (b.FR.isEmpty()) AppendOutputOption(QStringLiteral("-r 15000/1001"), Output);
    } else if (O.VideoTag == QLatin1String("DIVX")) {
      b.VC += QLatin1String(" -tag:v DIVX -vstrict unofficial");
    }
    if (!b.VC.isEmpty()) AppendOutputOption(QStringLiteral("-c:v ") + b.VC, Output);
    if (!b.FS.isEmpty()) {
      // The scale step joins the end of the user's chain, so their filters see the original size:
      // "hflip" with "640x480" gives "hflip, scale=640:480". A negative side is written as -1,
      // which tells FFmpeg to derive it from the aspect ratio.
      const TPoint size = ParseSizeText(b.FS);
      if (!b.F.isEmpty()) b.F += QLatin1String(", ");
      if (size.X < 0) {
        b.F += QStringLiteral("scale=w=-1:h=%1").arg(size.Y);
      } else if (size.Y < 0) {
        b.F += QStringLiteral("scale=w=%1:h=-1").arg(size.X);
      } else {
        QString fs = b.FS;
        const qsizetype x = fs.indexOf(QLatin1Char('x'));
        if (x >= 0) fs[x] = QLatin1Char(':');
        b.F += QStringLiteral("scale=") + fs;
      }
    }
    if (!b.F.isEmpty() && O.VideoCodec != QLatin1String("copy"))
      AppendOutputOption(QStringLiteral("-vf ") + QuoteFFOptionValue(b.F), Output);
  }

  Output.FileName = O.FileName;
  AppendDisabledStreams(O, Output);
  if (O.DisableSubtitle) {
    if (!Output.Options.contains(QLatin1String("-sn "))) AppendOutputOption(QStringLiteral("-sn "), Output);
  } else if (!O.SubtitleCodec.isEmpty()) {
    AppendOutputOption(QStringLiteral("-c:s ") + O.SubtitleCodec, Output);
  }

  // The preset file is looked up by its name in the program's LibAV2 folder; a name without a
  // folder part adds nothing. The path goes out as it is (UTF-8), whether or not the file exists.
  const QString preset = O.VideoPreset.trimmed();
  if (!preset.isEmpty() && O.VideoCodec != QLatin1String("copy")) {
    // lastIndexOf gives -1 for a separator that is absent, so the maximum is the last one of
    // either kind, or -1 when there is none.
    const qsizetype slash = std::max(preset.lastIndexOf(QLatin1Char('/')), preset.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) {
      const QString path = AppPath + QStringLiteral("LibAV2/") + preset.mid(slash + 1).trimmed();
      AppendOutputOption(QStringLiteral("-fpre ") + QuoteFFOptionValue(path), Output);
    }
  }

  Output.Tag = O.Tag;
  Output.Data = O.Data;
}

void MakeAudioOutputOptions(TOldOutputOptions& Options, TOutputOptions& Output) {
  const TOldOutputOptions& O = Options;
  TBuild b;
  Output.VideoInputHook = false;
  Output.VideoOutputHook = false;
  // Passed on as it is, whereas MakeOutputOptions turns 0 into 32.
  Output.VideoHookBitsPixel = O.VideoHookBitsPixel;
  Output.AudioOutputHook = O.AudioHook;

  CollectAudio(O, b, true);
  if (O.AudioVolume >= 0 && O.AudioCodec != QLatin1String("copy")) AppendVolume(O, Output);
  // Speed 1.0 leaves the start and length unscaled.
  AppendTimes(O, Output, 1.0);
  ApplyContainerRules(O, b, Output, true);
  AppendAudioFormat(O, b, Output);
  AppendAudioCodec(O, b, Output);

  Output.FileName = O.FileName;
  AppendDisabledStreams(O, Output);
  Output.Tag = O.Tag;
  Output.Data = O.Data;
}

QString ChromakeyFilterText(TColor KeyColor, double Similarity, float Blend) {
  const float Root2 = std::sqrt(2.0f);
  // The floor applies after the division, so a similarity of 0 gives 0.01 and 0.5 gives about
  // 0.354. Blend is capped before its division and thus never exceeds about 0.707.
  const float S = std::max(static_cast<float>(Similarity) / Root2, 0.01f);
  const float B = std::min(Blend, 1.0f) / Root2;
  // TColor keeps red in the lowest byte while FFmpeg wants it first, so the outer bytes trade
  // places: 0x112233 becomes 0x332211.
  const uint32_t Rgb = ((KeyColor & 0xFFu) << 16) | (KeyColor & 0xFF00u) | ((KeyColor >> 16) & 0xFFu);
  // toUpper touches only the six hex digits, leaving the "0x" prefix in lower case. The explicit
  // '.' matters because ':' separates the arguments and FFmpeg expects a decimal point in any
  // locale.
  return QStringLiteral(" chromakey=0x") + QStringLiteral("%1").arg(Rgb, 6, 16, QLatin1Char('0')).toUpper() +
         QLatin1Char(':') + FormatFloatRounded(S, 9, QLatin1Char('.')) + QLatin1Char(':') +
         FormatFloatRounded(B, 9, QLatin1Char('.'));
}
