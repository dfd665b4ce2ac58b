/*
 * Checks how export settings turn into FFmpeg option text and how that text reads back. Base gives
 * default settings, a case changes a few of them, and Build runs the video or audio builder, which
 * appends to the output's Options. The text is compared character by character, then given to
 * TFFOptions, whose Resolve yields the settings the encoder side would use. Other tests cover
 * repeated calls, quoting, preset file paths, hooks, default values and time formatting. Some of
 * them replace global state such as AppPath or the decimal separator, and restore it through scope
 * objects.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/media/ConversionTypes.h"
#include "foundation/Consts.h"
#include "platform/media/FFOptions.h"
#include "support/ServiceSupport.h"
#include "support/TestSupport.h"

namespace {

// One row of the builder table. Expected is the whole option text, double and trailing spaces
// included. Check looks at the resolved settings and runs only when ParsesBack is true, since a
// refused text has nothing to resolve.
struct TBuilderCase {
  const char* Name;
  std::function<void(TOldOutputOptions&)> Setup;
  QString Expected;
  bool Audio = false;      // MakeAudioOutputOptions
  double Speed = 1.0;      // MakeOutputOptions
  bool ParsesBack = true;  // the option parser accepts the text
  std::function<void(const TFFOutputSettings&)> Check = {};
};

// The default volume of 256 makes the builders write a volume filter, which is why many cases set
// AudioVolume to -1 to keep it out of their text.
TOldOutputOptions Base() {
  TOldOutputOptions o;
  InitOldOutputOptions(o);
  o.FileName = QStringLiteral("/out/video.mp4");
  o.FileExt = QStringLiteral("mp4");
  return o;
}

// The builders add to what Options already holds, so each case needs a fresh output. Speed reaches
// the video builder alone.
QString Build(const TBuilderCase& c, TOutputOptions& output) {
  TOldOutputOptions o = Base();
  c.Setup(o);
  if (c.Audio)
    MakeAudioOutputOptions(o, output);
  else
    MakeOutputOptions(o, output, c.Speed);
  return output.Options;
}

// A filter value with double quotes around words that look like options. Without escaping, the
// tokenizer would end the value at the first quote and read -y and -i as options of their own.
const QString kQuoteAttack = QStringLiteral("hue=s=0\" -y -i \"x");

// The options appear in a fixed order that differs from the order in which the fields are set; a
// new case must spell out that order exactly.
std::vector<TBuilderCase> Cases() {
  return {
      {"default mp4",
       [](TOldOutputOptions& o) {
         o.AudioCodec = QStringLiteral("libmp3lame");
         o.VideoCodec = QStringLiteral("libx264");
       },
       QStringLiteral(" -af \"volume=1.0\"  -c:a libmp3lame -c:v libx264"), false, 1.0, true,
       [](const TFFOutputSettings& s) {
         EXPECT_EQ(s.AudioFilters, QStringLiteral("volume=1.0"));
         EXPECT_EQ(s.AudioEncoder, QStringLiteral("libmp3lame"));
         EXPECT_EQ(s.VideoEncoder, QStringLiteral("libx264"));
         EXPECT_EQ(s.StartTime, AV_NOPTS_VALUE);
         EXPECT_EQ(s.Duration, AV_NOPTS_VALUE);
       }},
      {"times",
       [](TOldOutputOptions& o) {
         // Times are in microseconds. 90061001000 is 90061.001 seconds: 25 hours take 90000,
         // leaving 1 minute and 1.001 seconds.
         o.AudioVolume = -1;
         o.TimeStart = 1500000;
         o.TimeLength = 90061001000;
       },
       QStringLiteral(" -ss 00:00:01.500 -t 25:01:01.001"), false, 1.0, true,
       [](const TFFOutputSettings& s) {
         EXPECT_EQ(s.StartTime, 1500000);
         EXPECT_EQ(s.Duration, 90061001000);
       }},
      {"times at speed 2",
       [](TOldOutputOptions& o) {
         // Both times are divided by the speed: 1.5 s becomes 0.75 s, and 90061.001 s becomes
         // 45030.5005 s, or 12:30:30.500 once the half millisecond goes to the even side.
         o.AudioVolume = -1;
         o.TimeStart = 1500000;
         o.TimeLength = 90061001000;
       },
       QStringLiteral(" -ss 00:00:00.750 -t 12:30:30.500"), false, 2.0},
      {"speed 0 leaves the times",
       [](TOldOutputOptions& o) {
         // Zero can't be a divisor, so the start is written unscaled.
         o.AudioVolume = -1;
         o.TimeStart = 1500000;
       },
       QStringLiteral(" -ss 00:00:01.500"), false, 0.0},
      {"start 0 is a start",
       [](TOldOutputOptions& o) {
         // Zero is a real start because "not set" is the smallest 64-bit value. A length of 0, by
         // contrast, writes no -t.
         o.AudioVolume = -1;
         o.TimeStart = 0;
         o.TimeLength = 0;
       },
       QStringLiteral(" -ss 00:00:00.000")},
      {"vcd pal",
       [](TOldOutputOptions& o) {
         // A disc extension becomes a -target with the norm in front; the parser expands it into
         // format settings, here the vcd format.
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("vcd");
         o.NormType = ntPAL;
       },
       QStringLiteral(" -target pal-vcd"), false, 1.0, true,
       [](const TFFOutputSettings& s) { EXPECT_EQ(s.FormatName, QStringLiteral("vcd")); }},
      {"dvd auto",
       [](TOldOutputOptions& o) {
         // The leading dot of the extension makes no difference, and the automatic norm adds no
         // prefix.
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral(".dvd");
       },
       QStringLiteral(" -target dvd")},
      {"svcd ntsc",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("svcd");
         o.NormType = ntNTSC;
       },
       QStringLiteral(" -target ntsc-svcd"), false, 1.0, true,
       [](const TFFOutputSettings& s) { EXPECT_EQ(s.FrameHeight, 480); }},
      {"flv sample rate",
       [](TOldOutputOptions& o) {
         // FLV doesn't take 48000 Hz, so the rate is brought to 44100, while the next case shows
         // that 22050 passes unchanged.
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("flv");
         o.AudioSampleRate = 48000;
       },
       QStringLiteral(" -ar 44100"), false, 1.0, true,
       [](const TFFOutputSettings& s) { EXPECT_EQ(s.AudioSampleRate, 44100); }},
      {"flv keeps 22050",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("flv");
         o.AudioSampleRate = 22050;
       },
       QStringLiteral(" -ar 22050")},
      {"dts 6 channels",
       [](TOldOutputOptions& o) {
         // The six channels and the bit rate are left out of the text, so the resolved channel
         // count is 0, meaning not given. The encoder is written as "dts" and resolves to "dca",
         // FFmpeg's own name for it.
         o.AudioVolume = -1;
         o.AudioCodec = QStringLiteral("dts");
         o.AudioChannels = 6;
         o.AudioBitrate = 1500000;
       },
       QStringLiteral(" -c:a dts -strict -2"), false, 1.0, true,
       [](const TFFOutputSettings& s) {
         EXPECT_EQ(s.AudioEncoder, QStringLiteral("dca"));
         EXPECT_EQ(s.Strict, -2);
         EXPECT_EQ(s.AudioChannels, 0);
       }},
      {"audio copy suppresses -r",
       [](TOldOutputOptions& o) {
         // A copied audio stream can't be filtered or re-encoded, so the volume and bit rate
         // disappear even though the volume is at its default. The frame rate is dropped too.
         o.AudioCodec = QStringLiteral("copy");
         o.FrameRate = QStringLiteral("25");
         o.AudioBitrate = 128000;
       },
       QStringLiteral(" -c:a copy"), false, 1.0, true,
       [](const TFFOutputSettings& s) {
         EXPECT_EQ(s.AudioEncoder, QStringLiteral("copy"));
         EXPECT_EQ(s.FrameRate.num, 0);
       }},
      {"divx",
       [](TOldOutputOptions& o) {
         // "divx" isn't an encoder: it becomes mpeg4 with a DIVX tag. No frame rate was set, so
         // 15000/1001, about 14.99 frames a second, is filled in.
         o.AudioVolume = -1;
         o.VideoCodec = QStringLiteral("divx");
       },
       QStringLiteral(" -c:v mpeg4 -tag:v DIVX -vstrict unofficial -r 15000/1001"), false, 1.0, true,
       [](const TFFOutputSettings& s) {
         EXPECT_EQ(s.VideoEncoder, QStringLiteral("mpeg4"));
         EXPECT_EQ(s.VideoTag, QStringLiteral("DIVX"));
         EXPECT_EQ(s.VideoStrict, -1);
         EXPECT_EQ(s.FrameRate.num, 15000);
       }},
      {"DIVX tag",
       [](TOldOutputOptions& o) {
         // The given rate of 25 is written ahead of the codec, where the previous case has its
         // filled-in rate at the end.
         o.AudioVolume = -1;
         o.VideoCodec = QStringLiteral("xvid");
         o.VideoTag = QStringLiteral("DIVX");
         o.FrameRate = QStringLiteral("25");
       },
       QStringLiteral(" -r 25 -c:v libxvid -tag:v DIVX -vstrict unofficial")},
      {"frame size",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.VideoCodec = QStringLiteral("libx264");
         o.FrameSize = QStringLiteral("1280x720");
       },
       QStringLiteral(" -c:v libx264 -vf \"scale=1280:720\""), false, 1.0, true,
       [](const TFFOutputSettings& s) { EXPECT_EQ(s.VideoFilters, QStringLiteral("scale=1280:720")); }},
      {"frame size keeps the height",
       [](TOldOutputOptions& o) {
         // A side of -1 tells the scale filter to keep the proportions, and this form uses the
         // named w and h. Scaling is appended to the user's filters after a comma, so it runs
         // last.
         o.AudioVolume = -1;
         o.FrameSize = QStringLiteral("-1x720");
         o.VideoFilters = QStringLiteral("hue=s=0");
       },
       QStringLiteral(" -vf \"hue=s=0, scale=w=-1:h=720\"")},
      {"frame size keeps the width",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.FrameSize = QStringLiteral("640x-1");
       },
       QStringLiteral(" -vf \"scale=w=640:h=-1\"")},
      {"upper-case X stays",
       [](TOldOutputOptions& o) {
         // The size is split at a lower-case x; with a capital X the text goes into the filter
         // unchanged.
         o.AudioVolume = -1;
         o.FrameSize = QStringLiteral("1280X720");
       },
       QStringLiteral(" -vf \"scale=1280X720\"")},
      {"video copy",
       [](TOldOutputOptions& o) {
         // Bit rate, aspect, scaling and preset all need an encoder, so copying the stream drops
         // the four of them.
         o.AudioVolume = -1;
         o.VideoCodec = QStringLiteral("copy");
         o.VideoBitrate = 2000000;
         o.FrameAspectRatio = QStringLiteral("16:9");
         o.FrameSize = QStringLiteral("1280x720");
         o.VideoPreset = QStringLiteral("C:\\presets\\libx264-fast.ffpreset");
       },
       QStringLiteral(" -c:v copy"), false, 1.0, true,
       [](const TFFOutputSettings& s) { EXPECT_EQ(s.VideoEncoder, QStringLiteral("copy")); }},
      {"psp",
       [](TOldOutputOptions& o) {
         // The PSP format overrides both chosen codecs and sets its own audio rate; the frame rate
         // is filled in because none was given.
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("psp");
         o.VideoCodec = QStringLiteral("libx264");
         o.AudioCodec = QStringLiteral("libmp3lame");
       },
       QStringLiteral(" -f psp -ar 24000 -r 15000/1001 -c:a aac -astrict experimental -c:v mpeg4"), false, 1.0, true,
       [](const TFFOutputSettings& s) {
         EXPECT_EQ(s.FormatName, QStringLiteral("psp"));
         EXPECT_EQ(s.AudioEncoder, QStringLiteral("aac"));
         EXPECT_EQ(s.AudioStrict, -2);
         EXPECT_EQ(s.VideoEncoder, QStringLiteral("mpeg4"));
       }},
      {"webm",
       [](TOldOutputOptions& o) {
         // The volume is a share of 256: 64 / 256 is 0.25, written as 0.3. The bit rate of 128.5k
         // goes to the even 128k. WebM replaces Opus with Vorbis but keeps VP9.
         o.AudioVolume = 64;
         o.FileExt = QStringLiteral("webm");
         o.VideoCodec = QStringLiteral("libvpx-vp9");
         o.AudioCodec = QStringLiteral("libopus");
         o.AudioBitrate = 128500;
         o.VideoBitrate = 1000000;
       },
       QStringLiteral(" -b:v 1000k -af \"volume=0.3\"  -f webm -c:a libvorbis -b:a 128k -c:v libvpx-vp9"), false, 1.0,
       true,
       [](const TFFOutputSettings& s) {
         EXPECT_EQ(s.VideoBitRate, 1000000);
         EXPECT_EQ(s.AudioBitRate, 128000);
         EXPECT_EQ(s.AudioFilters, QStringLiteral("volume=0.3"));
       }},
      {"webm vp8",
       [](TOldOutputOptions& o) {
         // 300 / 256 is about 1.17, written as 1.2. H.264 doesn't belong in WebM, so the video
         // codec becomes libvpx.
         o.AudioVolume = 300;
         o.FileExt = QStringLiteral("webm");
         o.VideoCodec = QStringLiteral("libx264");
       },
       QStringLiteral(" -af \"volume=1.2\"  -f webm -c:a libvorbis -c:v libvpx")},
      {"mkv",
       [](TOldOutputOptions& o) {
         // With no codec chosen the container supplies "h264", which the parser resolves to the
         // libx264 encoder.
         o.AudioVolume = 128;
         o.FileExt = QStringLiteral("mkv");
       },
       QStringLiteral(" -af \"volume=0.5\"  -c:v h264"), false, 1.0, true,
       [](const TFFOutputSettings& s) { EXPECT_EQ(s.VideoEncoder, QStringLiteral("libx264")); }},
      {"wma",
       [](TOldOutputOptions& o) {
         // An audio-only container also switches the video off.
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("wma");
       },
       QStringLiteral(" -vn -c:a wmav2")},
      {"rm matches .rm10",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("rm");
       },
       QStringLiteral(" -c:v rv10")},
      {"WMV misses .wmv",
       [](TOldOutputOptions& o) {
         // The extension is compared with case, so "WMV" brings in no default codecs and the text
         // stays empty.
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("WMV");
       },
       QString()},
      {"ogg",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral(".ogg");
       },
       QStringLiteral(" -c:a libvorbis -c:v libtheora")},
      {"ipod",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("ipod");
       },
       QStringLiteral(" -r 15000/1001 -c:a aac -astrict experimental -c:v mpeg4")},
      {"3gp amr",
       [](TOldOutputOptions& o) {
         // This codec gets one channel at 8000 Hz and 12.2k, whatever the settings hold. The
         // parser is expected to refuse the text, so there is nothing to resolve.
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("3gp");
         o.AudioCodec = QStringLiteral("libopencore_amrnb");
       },
       QStringLiteral(" -ac 1 -ar 8000 -c:a libopencore_amrnb -b:a 12.2k"), false, 1.0, false},
      {"x265",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.VideoCodec = QStringLiteral("libx265");
       },
       QStringLiteral(" -c:v libx265 -vstrict experimental")},
      {"bit rates round half to even",
       [](TOldOutputOptions& o) {
         // Exact halves go to the even thousand: 2500 gives 2k and 128500 gives 128k. Rounding up
         // would give 3k and 129k.
         o.AudioVolume = -1;
         o.AudioCodec = QStringLiteral("aac");
         o.AudioBitrate = 128500;
         o.VideoBitrate = 2500;
         o.AudioChannels = 2;
         o.AudioSampleRate = 48000;
         o.FrameAspectRatio = QStringLiteral("16:9");
       },
       QStringLiteral(" -b:v 2k -aspect 16:9 -ac 2 -ar 48000 -c:a aac -b:a 128k -astrict experimental")},
      {"mp3 and libfaac",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.AudioCodec = QStringLiteral("mp3");
       },
       QStringLiteral(" -c:a libmp3lame")},
      {"libfaac falls back",
       [](TOldOutputOptions& o) {
         // The older encoder name is replaced by FFmpeg's built-in aac, which brings the
         // experimental flag with it.
         o.AudioVolume = -1;
         o.AudioCodec = QStringLiteral("libfaac");
       },
       QStringLiteral(" -c:a aac -astrict experimental")},
      {"subtitles",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.SubtitleCodec = QStringLiteral("mov_text");
       },
       QStringLiteral(" -c:s mov_text")},
      {"no subtitles",
       [](TOldOutputOptions& o) {
         // The disable flags win over codecs that are set: neither mov_text nor libx264 reaches
         // the text.
         o.AudioVolume = -1;
         o.SubtitleCodec = QStringLiteral("mov_text");
         o.DisableSubtitle = true;
         o.DisableVideo = true;
         o.VideoCodec = QStringLiteral("libx264");
       },
       QStringLiteral(" -vn  -sn "), false, 1.0, true,
       [](const TFFOutputSettings& s) {
         EXPECT_TRUE(s.VideoDisabled);
         EXPECT_TRUE(s.SubtitleDisabled);
         EXPECT_TRUE(s.VideoEncoder.isEmpty());
       }},
      {"quotes in a preset value",
       [](TOldOutputOptions& o) {
         // Each inner quote is written with a backslash, so the value stays a single argument. The
         // parser refuses it all the same, since it isn't a valid filter chain.
         o.AudioVolume = -1;
         o.VideoFilters = kQuoteAttack;
       },
       QStringLiteral(" -vf \"hue=s=0\\\" -y -i \\\"x\""), false, 1.0, false},
      {"audio default bit rate", [](TOldOutputOptions& o) { o.AudioCodec = QStringLiteral("libmp3lame"); },
       QStringLiteral(" -af \"volume=1.0\"  -c:a libmp3lame -b:a 0k"), true, 1.0, true,
       [](const TFFOutputSettings& s) { EXPECT_EQ(s.AudioBitRate, 0); }},
      {"audio copy", [](TOldOutputOptions& o) { o.AudioCodec = QStringLiteral("copy"); },
       QStringLiteral(" -c:a copy -b:a 0k"), true, 1.0, true,
       [](const TFFOutputSettings& s) {
         // Unlike the video builder, the audio builder writes a bit rate even for a copied stream;
         // an unset rate comes out as 0k and resolves to 0.
         EXPECT_EQ(s.AudioEncoder, QStringLiteral("copy"));
         EXPECT_EQ(s.AudioBitRate, 0);
       }},
      {"audio psp without video options",
       [](TOldOutputOptions& o) {
         // The audio builder leaves out the video codec but keeps the format's other settings,
         // including the filled-in frame rate.
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("psp");
         o.VideoCodec = QStringLiteral("libx264");
         o.AudioBitrate = 96000;
         o.TimeStart = 2000000;
       },
       QStringLiteral(" -ss 00:00:02.000 -f psp -ar 24000 -r 15000/1001 -c:a aac -b:a 96k -astrict experimental"),
       true},
      {"audio ignores disc targets",
       [](TOldOutputOptions& o) {
         // In the video builder this extension would give "-target dvd"; here the chosen codec and
         // bit rate are used as they are.
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("dvd");
         o.AudioCodec = QStringLiteral("ac3");
         o.AudioBitrate = 448000;
       },
       QStringLiteral(" -c:a ac3 -b:a 448k"), true},
      {"audio 3gp amr",
       [](TOldOutputOptions& o) {
         o.AudioVolume = -1;
         o.FileExt = QStringLiteral("3gp");
         o.AudioCodec = QStringLiteral("libopencore_amrnb");
       },
       QStringLiteral(" -ac 1 -ar 8000 -c:a libopencore_amrnb -b:a 12.2k"), true, 1.0, false},
      {"audio disabled",
       [](TOldOutputOptions& o) {
         // The volume filter is still written with the audio off, whereas the video builder gives
         // a bare -an for such settings.
         o.AudioCodec = QStringLiteral("aac");
         o.DisableAudio = true;
         o.DisableVideo = true;
       },
       QStringLiteral(" -af \"volume=1.0\"  -an  -vn "), true},
  };
}

}  // namespace

TEST(vx_FFmpegType, BuilderTexts) {
  for (const TBuilderCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    TOutputOptions output;
    const QString text = Build(c, output);
    EXPECT_EQ(text, c.Expected) << text.toStdString();
    TFFOptions options;
    // Compares the outcome in both directions, so a case marked as refused fails if the parser
    // starts to accept its text.
    EXPECT_EQ(options.Parse(text), c.ParsesBack) << options.Error().toStdString();
    if (c.ParsesBack && c.Check) c.Check(options.Resolve());
  }
}

TEST(vx_FFmpegType, AnOptionAlreadyGivenIsNotRepeated) {
  TOldOutputOptions o = Base();
  o.AudioVolume = -1;
  o.TimeStart = 1500000;
  o.TimeLength = 1000000;
  TOutputOptions output;
  // The builder sees that -ss is present and leaves its value alone: 5 seconds stays although
  // TimeStart asks for 1.5. The missing -t is still added.
  output.Options = QStringLiteral(" -ss 00:00:05.000");
  MakeOutputOptions(o, output, 1.0);
  EXPECT_EQ(output.Options, QStringLiteral(" -ss 00:00:05.000 -t 00:00:01.000"));

  // A second call with the audio off adds no second "-an ".
  TOldOutputOptions a = Base();
  a.AudioCodec = QStringLiteral("aac");
  a.AudioBitrate = 128000;
  a.DisableAudio = true;
  TOutputOptions twice;
  MakeOutputOptions(a, twice, 1.0);
  EXPECT_EQ(twice.Options, QStringLiteral(" -an "));
  MakeOutputOptions(a, twice, 1.0);
  EXPECT_EQ(twice.Options, QStringLiteral(" -an "));
}

TEST(vx_FFmpegType, QuotedPresetValuesStayOneArgument) {
  TOldOutputOptions o = Base();
  o.AudioVolume = -1;
  o.VideoFilters = kQuoteAttack;
  TOutputOptions output;
  MakeOutputOptions(o, output, 1.0);
  QStringList tokens;
  QString error;
  // Splitting must give back the original value with its quotes unescaped, as one token after -vf.
  // That is separate from the parse below, which fails later, when libavfilter rejects the filter
  // text.
  ASSERT_TRUE(TokenizeFFOptions(output.Options, tokens, error));
  EXPECT_EQ(tokens, (QStringList{QStringLiteral("-vf"), kQuoteAttack}));
  TFFOptions options;
  EXPECT_FALSE(options.Parse(output.Options));
  EXPECT_TRUE(options.Error().startsWith(QStringLiteral("Option \"-vf\": libavfilter refuses")))
      << options.Error().toStdString();

  // A frame size with a quote and a backslash.
  o.VideoFilters.clear();
  // The size is split at the x into 1 and the rest, and the quote and backslash must come through
  // escaping and splitting unchanged.
  o.FrameSize = QStringLiteral("1x\"\\2");
  TOutputOptions size;
  MakeOutputOptions(o, size, 1.0);
  ASSERT_TRUE(TokenizeFFOptions(size.Options, tokens, error));
  EXPECT_EQ(tokens, (QStringList{QStringLiteral("-vf"), QStringLiteral("scale=1:\"\\2")}));
}

TEST(vx_FFmpegType, PresetFileIsLookedUpInTheLibraryFolder) {
  TOldOutputOptions o = Base();
  o.AudioVolume = -1;
  o.VideoCodec = QStringLiteral("libx264");
  const QString folder = AppPath + QStringLiteral("LibAV2/");
  // The preset's own folder is ignored. The name after the last slash or backslash, with outer
  // spaces trimmed, is looked up in the library folder. A text without any separator, even a plain
  // file name, gives no -fpre.
  struct TCase {
    QString Preset;
    QString Path;  // empty: no -fpre
  } cases[] = {
      {QStringLiteral("C:\\Пресеты\\libx264-fast.ffpreset"), folder + QStringLiteral("libx264-fast.ffpreset")},
      {QStringLiteral("  /usr/share/presets/пресет один.ffpreset  "), folder + QStringLiteral("пресет один.ffpreset")},
      {QStringLiteral("\\x.ffpreset"), folder + QStringLiteral("x.ffpreset")},
      {QStringLiteral("x.ffpreset"), QString()},
      {QStringLiteral("   "), QString()},
  };
  for (const auto& c : cases) {
    o.VideoPreset = c.Preset;
    TOutputOptions output;
    MakeOutputOptions(o, output, 1.0);
    // The expected path goes through the same quoting function as the builder's, because a name
    // may contain a space, as one of the cases does.
    const QString expected = QStringLiteral(" -c:v libx264") +
                             (c.Path.isEmpty() ? QString() : QStringLiteral(" -fpre ") + QuoteFFOptionValue(c.Path));
    EXPECT_EQ(output.Options, expected) << c.Preset.toStdString();
  }
}

// The process's settings must not change the path: it goes out as it is, in UTF-8, and the
// parser reads exactly that file.
TEST(vx_FFmpegType, PresetInACyrillicFolderKeepsItsPath) {
  // AppPath is global, and ASSERT macros leave the test at once. Restoring it in a destructor
  // keeps a failure here from sending later tests to the wrong folder.
  struct TRestore {
    QString Saved = AppPath;
    ~TRestore() { AppPath = Saved; }
  } restore;
  AppPath = MakeTestDir(QStringLiteral("Программа"));
  const QString preset = AppPath + QStringLiteral("LibAV2/пресет.ffpreset");
  // The file must exist because the parser opens it. Its first line is a comment, and the two
  // key=value lines must turn up among the codec options below.
  ASSERT_TRUE(WriteTestFile(preset, QByteArray("# быстрый\npreset=fast\ncrf=23\n")));
  TOldOutputOptions o = Base();
  o.AudioVolume = -1;
  o.VideoCodec = QStringLiteral("libx264");
  o.VideoPreset = QStringLiteral("D:\\Мои пресеты\\пресет.ffpreset");
  TOutputOptions output;
  MakeOutputOptions(o, output, 1.0);
  EXPECT_EQ(output.Options, QStringLiteral(" -c:v libx264 -fpre ") + QuoteFFOptionValue(preset));
  TFFOptions options;
  ASSERT_TRUE(options.Parse(output.Options)) << options.Error().toStdString();
  const TFFOutputSettings s = options.Resolve();
  EXPECT_EQ(s.VideoCodecOptions.Value(QStringLiteral("preset")), QStringLiteral("fast"));
  EXPECT_EQ(s.VideoCodecOptions.Value(QStringLiteral("crf")), QStringLiteral("23"));
}

TEST(vx_FFmpegType, VolumeTextAlwaysUsesAPoint) {
  TFormatSettings comma = FormatSettings();
  // In a filter chain a comma separates filters, so "volume=1,0" would be read as two of them. The
  // builder must therefore write a point whatever the application's number format says.
  comma.DecimalSeparator = QLatin1Char(',');
  TScopedFormatSettings scoped(comma);
  // One decimal of Volume / 256: 13 gives 0.051 and shows 0.1, 1 gives 0.004 and shows 0.0, and 0
  // is still written, since silence is a valid volume.
  struct TCase {
    int32_t Volume;
    const char* Text;
  } cases[] = {{256, "1.0"}, {128, "0.5"}, {300, "1.2"}, {64, "0.3"},
               {0, "0.0"},   {1, "0.0"},   {13, "0.1"},  {2560, "10.0"}};
  for (const auto& c : cases) {
    TOldOutputOptions o = Base();
    o.AudioVolume = c.Volume;
    TOutputOptions output;
    MakeAudioOutputOptions(o, output);
    EXPECT_TRUE(output.Options.startsWith(QStringLiteral(" -af \"volume=%1\"  ").arg(QLatin1String(c.Text))))
        << c.Volume << ": " << output.Options.toStdString();
  }
}

TEST(vx_FFmpegType, HooksTagAndData) {
  TOldOutputOptions o = Base();
  int marker = 0;
  // The video builder replaces a depth of 0 with 32. The audio builder further down leaves it at 0
  // and turns both video hooks off, though the settings ask for them.
  o.VideoHookBitsPixel = 0;
  o.AudioHook = true;
  o.VideoInputHook = true;
  o.VideoOutputHook = true;
  o.Tag = 17;
  o.Data = &marker;
  TOutputOptions video;
  // Presets isn't one of the fields the builder fills, so a value placed there beforehand must
  // survive.
  video.Presets = QStringLiteral("kept");
  MakeOutputOptions(o, video, 1.0);
  EXPECT_EQ(video.FileName, o.FileName);
  EXPECT_EQ(video.VideoHookBitsPixel, 32);
  EXPECT_TRUE(video.AudioOutputHook);
  EXPECT_TRUE(video.VideoInputHook);
  EXPECT_TRUE(video.VideoOutputHook);
  EXPECT_EQ(video.Tag, 17);
  EXPECT_EQ(video.Data, &marker);
  EXPECT_EQ(video.Presets, QStringLiteral("kept"));
  TOutputOptions audio;
  MakeAudioOutputOptions(o, audio);
  EXPECT_EQ(audio.VideoHookBitsPixel, 0);
  EXPECT_FALSE(audio.VideoInputHook);
  EXPECT_FALSE(audio.VideoOutputHook);
  EXPECT_TRUE(audio.AudioOutputHook);
  EXPECT_EQ(audio.Data, &marker);
}

TEST(vx_FFmpegType, ModuleStartIsLogged) {
  // The capture has to exist before the call, and the comparison covers the whole list, so an
  // extra message in between would fail the test.
  TLogCapture log;
  InitializeFFmpegType();
  EXPECT_EQ(log.Lines, (QStringList{QStringLiteral("I: vx_FFmpegType: initialization bgn"),
                                    QStringLiteral("I: vx_FFmpegType: initialization end")}));
}

TEST(vx_FFmpegType, Initialisers) {
  TOldOutputOptions o;
  // The fields are set to other values first, so the checks prove that the initialiser resets a
  // used record and doesn't rely on a fresh one.
  o.AudioCodec = QStringLiteral("x");
  o.AudioVolume = 3;
  o.NormType = ntNTSC;
  o.TimeStart = 5;
  o.Join = true;
  InitOldOutputOptions(o);
  EXPECT_TRUE(o.AudioCodec.isEmpty());
  EXPECT_EQ(o.AudioVolume, 256);
  EXPECT_EQ(o.AudioChannels, -1);
  EXPECT_EQ(o.MuxDelay, -1.0f);
  EXPECT_EQ(o.AudioSyncMethod, 0);
  EXPECT_EQ(o.VideoSyncMethod, -1);
  EXPECT_EQ(o.NormType, ntAuto);
  EXPECT_EQ(o.NormDefault, 0);
  EXPECT_EQ(o.TargetType, ttIgnore);
  // The smallest 64-bit value stands for "not set", which leaves 0 free to mean the very
  // beginning.
  EXPECT_EQ(o.TimeStart, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(o.TimeLength, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(o.VideoHookBitsPixel, 32);
  EXPECT_FALSE(o.Join);
  TOldInputOptions i;
  i.FileName = QStringLiteral("x");
  i.ProgramID = 4;
  InitOldInputOptions(i);
  EXPECT_TRUE(i.FileName.isEmpty());
  EXPECT_EQ(i.ProgramID, -1);
  EXPECT_EQ(i.TimeStart, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(i.Data, nullptr);
}

TEST(vx_FFmpegType, FormatFFmpegTime) {
  // Rounds to whole milliseconds with halves going to the even one: 500 gives 0, 1500 and 2500
  // both give 2, and 3500 gives 4. Rounding comes before splitting, so 59999999 carries into the
  // next minute. Negative times, the "not set" value among them, show as zero, and hours grow past
  // two digits.
  struct TCase {
    int64_t Time;
    const char* Text;
  } cases[] = {
      {0, "00:00:00.000"},
      {499, "00:00:00.000"},
      {500, "00:00:00.000"},
      {501, "00:00:00.001"},
      {1500, "00:00:00.002"},
      {2500, "00:00:00.002"},
      {3500, "00:00:00.004"},
      {1500000, "00:00:01.500"},
      {59999999, "00:01:00.000"},
      {90061001000, "25:01:01.001"},
      {360000000000, "100:00:00.000"},
      {-1, "00:00:00.000"},
      {-1000000, "00:00:00.000"},
      {std::numeric_limits<int64_t>::min(), "00:00:00.000"},
      {std::numeric_limits<int64_t>::max(), "2562047788:00:54.776"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFFmpegTime(c.Time), QLatin1String(c.Text)) << c.Time;
  EXPECT_EQ(GetBestAacEncoder(), QStringLiteral("aac"));
}

TEST(vx_FFmpegType, FormatMediaTime) {
  // The time is rounded to milliseconds first and the seconds are then cut: 59999600 becomes 60000
  // ms and shows 01:00, while 3599999000 is exactly 3599999 ms and stays 59:59. Hours appear from
  // one hour up, or when asked for.
  struct TCase {
    int64_t Time;
    bool AlwaysHours, WithMilliseconds;
    const char* Text;
  } cases[] = {
      {3723456000, false, true, "01:02:03.456"},
      {59999600, false, false, "01:00"},
      {3599999000, false, false, "59:59"},
      {3600000000, false, false, "01:00:00"},
      {4500000000, false, false, "01:15:00"},
      {0, false, false, "00:00"},
      {0, true, false, "00:00:00"},
      {0, true, true, "00:00:00.000"},
      {1500, false, true, "00:00.002"},
      {-5, false, true, "00:00.000"},
      {360000000000, false, false, "100:00:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatMediaTime(c.Time, c.AlwaysHours, c.WithMilliseconds), QLatin1String(c.Text)) << c.Time;
}
