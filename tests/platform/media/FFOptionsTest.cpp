/*
 * Checks how FFmpeg-style option texts become settings. An output text goes through
 * TFFOptions::Parse, which records the options or an error, and then through Resolve, which turns
 * them into a TFFOutputSettings for a given input frame rate; an input text goes through
 * TFFInputOptions::Parse and is read back with Settings. The tokenizer under these texts and the
 * libavfilter check of filter chains are also tested on their own. Tests are mostly tables: one
 * row is one text with the settings it must give, or with words its error must contain. Filter
 * texts that might crash the process are parsed in a child process, while the other tests run in
 * the test process itself.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/media/FFFilterChain.h"
#include "platform/media/FFOptions.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace {
::testing::AssertionResult SameOptionRational(AVRational a, AVRational b) {
  // Compares the terms, not the value, so 50/2 and 25/1 count as different. That lets the rate
  // tests below also prove that a fraction comes out reduced.
  if (a.num == b.num && a.den == b.den) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.num << ":" << a.den << " vs " << b.num << ":" << b.den;
}

// Parses and resolves in one step. It returns a value, so it can't use ASSERT: a refused text is
// reported with its error, and the caller goes on with whatever Resolve gives. The default rate
// 0/0 means the input's rate is unknown, which matters only to a text whose result depends on it,
// such as "-target dvd".
TFFOutputSettings Parsed(const QString& text, AVRational inputRate = AVRational{0, 0}) {
  TFFOptions options;
  EXPECT_TRUE(options.Parse(text)) << text.toStdString() << ": " << options.Error().toStdString();
  return options.Resolve(inputRate);
}
}  // namespace

// Pins the splitting rules before any option is looked up. Blanks separate tokens only outside
// quotes, and a quoted part joins the text it touches: a"b c"d is the one token "ab cd". A pair of
// quotes with nothing inside still makes a token, so an option can be given an empty value, while
// a text of blanks makes none.
TEST(FFOptionsTokenizer, Table) {
  struct TCase {
    QString Text;
    QStringList Tokens;
  } cases[] = {
      {QStringLiteral(""), {}},
      {QStringLiteral("   "), {}},
      {QStringLiteral(" -an  -c:a  aac "), {"-an", "-c:a", "aac"}},
      {QStringLiteral("-vf \"scale=1280:720\""), {"-vf", "scale=1280:720"}},
      {QStringLiteral("-af \"volume=1.0\"  -c:a x"), {"-af", "volume=1.0", "-c:a", "x"}},
      {QStringLiteral("a\"b c\"d"), {"ab cd"}},
      {QStringLiteral("\"x\\\"y\""), {"x\"y"}},
      {QStringLiteral("\"x\\\\y\""), {"x\\y"}},
      {QStringLiteral("\"C:\\dir\\file\""), {"C:\\dir\\file"}},  // other backslashes stay
      {QStringLiteral("a\\\"b\""), {"a\\b"}},                    // escapes only inside quotes
      {QStringLiteral("\"\" x"), {"", "x"}},
      {QStringLiteral("\"Программа/пресет\""), {"Программа/пресет"}},
      // A value with quotes, as the builders escape it: one argument, never more options.
      {QStringLiteral("-vf \"hue=s=0\\\" -y -i \\\"x\""), {"-vf", "hue=s=0\" -y -i \"x"}},
  };
  // A row that fails is reported with its text and the loop goes on, so one run shows every broken
  // rule.
  for (const TCase& c : cases) {
    QStringList tokens;
    QString error;
    EXPECT_TRUE(TokenizeFFOptions(c.Text, tokens, error)) << c.Text.toStdString();
    EXPECT_EQ(tokens, c.Tokens) << c.Text.toStdString();
  }
  // Three ways to leave a quote open. In the last, the text is "a\" with the final quote escaped:
  // it belongs to the value and closes nothing, so the token never ends.
  for (const QString& open : {QStringLiteral("-vf \"scale=1:1"), QStringLiteral("\""), QStringLiteral("\"a\\\"")}) {
    QStringList tokens;
    QString error;
    EXPECT_FALSE(TokenizeFFOptions(open, tokens, error)) << open.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("quote")));
  }
}

// An encoder may be given by its own name or by its codec's name, and the settings hold the
// encoder's name either way: h264 becomes libx264, mp3 becomes libmp3lame, wav becomes pcm_s16le.
// An empty column means that the text must leave that encoder unset; the last row shows that the
// later of two choices stays.
TEST(FFOptions, EncodersByNameOrCodec) {
  struct TCase {
    const char* Text;
    const char* Audio;
    const char* Video;
  } cases[] = {
      {"-c:v h264", "", "libx264"},       {"-c:v libx264", "", "libx264"},
      {"-c:v mpeg4", "", "mpeg4"},        {"-c:v copy -c:a copy", "copy", "copy"},
      {"-c:a dts -strict -2", "dca", ""}, {"-c:a wav", "pcm_s16le", ""},
      {"-c:a mp3", "libmp3lame", ""},     {"-c:a aac -c:a libvorbis", "libvorbis", ""},
  };
  for (const auto& c : cases) {
    const TFFOutputSettings s = Parsed(QString::fromLatin1(c.Text));
    EXPECT_EQ(s.AudioEncoder, QLatin1String(c.Audio)) << c.Text;
    EXPECT_EQ(s.VideoEncoder, QLatin1String(c.Video)) << c.Text;
  }
  // "-strict -2" is the numeric form of "experimental": FF_COMPLIANCE_EXPERIMENTAL is -2.
  EXPECT_EQ(Parsed(QStringLiteral("-c:a dts -strict -2")).Strict, FF_COMPLIANCE_EXPERIMENTAL);
  EXPECT_EQ(Parsed(QStringLiteral("-c:s mov_text")).SubtitleEncoder, QStringLiteral("mov_text"));
  // The media type is part of the lookup. The name h264 finds an encoder for video, as the table
  // shows, but must find none when audio is asked for.
  EXPECT_EQ(FindFFEncoder(QStringLiteral("h264"), AVMEDIA_TYPE_AUDIO), nullptr);
  EXPECT_EQ(FindFFMuxer(QStringLiteral("nosuchmuxer")), nullptr);
  ASSERT_NE(FindFFMuxer(QStringLiteral("webm")), nullptr);
}

// One long text sets many options at once, which also shows that they don't disturb each other;
// the short texts after it cover defaults, rounding and other spellings of a value.
TEST(FFOptions, ValuesOfEveryForm) {
  const TFFOutputSettings s =
      Parsed(QStringLiteral("-b:v 2000k -b:a 12.2k -ac 2 -ar 44100 -r 15000/1001 -aspect 16:9 -af \"volume=0.5\" "
                            "-vf \"scale=w=-1:h=720\" -ss 00:00:01.500 -t 25:01:01.001 -an -vn -sn -f webm -tag:v DIVX "
                            "-vstrict unofficial -astrict experimental"));
  // The suffix k means 1000, not 1024, and may follow a fraction: 2000k is 2000000 and 12.2k is
  // 12200.
  EXPECT_EQ(s.VideoBitRate, 2000000);
  EXPECT_EQ(s.AudioBitRate, 12200);
  EXPECT_EQ(s.AudioChannels, 2);
  EXPECT_EQ(s.AudioSampleRate, 44100);
  EXPECT_TRUE(SameOptionRational(s.FrameRate, AVRational{15000, 1001}));
  EXPECT_TRUE(SameOptionRational(s.AspectRatio, AVRational{16, 9}));
  EXPECT_EQ(s.AudioFilters, QStringLiteral("volume=0.5"));
  EXPECT_EQ(s.VideoFilters, QStringLiteral("scale=w=-1:h=720"));
  // Times are held in microseconds: 1.5 s is 1500000.
  EXPECT_EQ(s.StartTime, 1500000);
  // Hours may pass 24: 25 * 3600 + 1 * 60 + 1 = 90061 s, plus 1 ms, is 90061001000 microseconds.
  // The result doesn't fit in 32 bits.
  EXPECT_EQ(s.Duration, 90061001000);
  EXPECT_TRUE(s.AudioDisabled);
  EXPECT_TRUE(s.VideoDisabled);
  EXPECT_TRUE(s.SubtitleDisabled);
  EXPECT_EQ(s.FormatName, QStringLiteral("webm"));
  EXPECT_EQ(s.VideoTag, QStringLiteral("DIVX"));
  EXPECT_EQ(s.VideoStrict, FF_COMPLIANCE_UNOFFICIAL);
  EXPECT_EQ(s.AudioStrict, FF_COMPLIANCE_EXPERIMENTAL);
  // The per-stream forms must not set the general one. Strict is optional because 0 is a valid
  // compliance level (FF_COMPLIANCE_NORMAL), so "not given" needs a state of its own.
  EXPECT_FALSE(s.Strict.has_value());

  EXPECT_EQ(Parsed(QStringLiteral("-b:a 0k")).AudioBitRate, 0);  // the encoder's default
  EXPECT_EQ(Parsed(QStringLiteral("-b:v 128")).VideoBitRate, 128);
  EXPECT_EQ(Parsed(QStringLiteral("-q:v 7")).VideoQScale, 7);
  // -1 marks a quality scale that wasn't given.
  EXPECT_EQ(Parsed(QString()).VideoQScale, -1);
  EXPECT_TRUE(SameOptionRational(Parsed(QStringLiteral("-r 25")).FrameRate, AVRational{25, 1}));
  // 50/2 must come out as 25/1, since the comparison looks at the terms.
  EXPECT_TRUE(SameOptionRational(Parsed(QStringLiteral("-r 50/2")).FrameRate, AVRational{25, 1}));
  // Decimal rates close to an NTSC rate become the exact fraction: 30000/1001 is 29.97003, so
  // 29.97 stands for it, and both 23.976 and the shorter 23.97 give 24000/1001. A decimal with no
  // such neighbour is kept as it is: 12.5 is 25/2.
  for (const auto& [text, rate] : {std::pair{"-r 29.97", AVRational{30000, 1001}}, std::pair{"-r 23.976", AVRational{24000, 1001}},
                                   std::pair{"-r 23.97", AVRational{24000, 1001}}, std::pair{"-r 59.94", AVRational{60000, 1001}},
                                   std::pair{"-r 12.5", AVRational{25, 2}}})
    EXPECT_TRUE(SameOptionRational(Parsed(QString::fromLatin1(text)).FrameRate, rate)) << text;
  // A rounded ratio finds the simple fraction it came from: 16/9 is 1.77778, and 1.7777 is near
  // enough.
  EXPECT_TRUE(SameOptionRational(Parsed(QStringLiteral("-aspect 1.7777")).AspectRatio, AVRational{16, 9}));
  // 100 hours are 360000 s, so the hour field may have more than two digits.
  EXPECT_EQ(Parsed(QStringLiteral("-t 100:00:00.000")).Duration, 360000000000);
  EXPECT_EQ(Parsed(QStringLiteral("-ss 00:00:00")).StartTime, 0);
  // "1280X720": FFmpeg's size parser takes any separator, so libavfilter accepts it.
  EXPECT_EQ(Parsed(QStringLiteral("-vf \"scale=1280X720\"")).VideoFilters, QStringLiteral("scale=1280X720"));
  // -strict takes "-2" as its value: arity comes from the table.
  EXPECT_EQ(Parsed(QStringLiteral("-strict -2 -an")).Strict, -2);
}

// Options take effect in the order written, and a -target acts like a group of options standing at
// its place. What follows it replaces its values, and it replaces what came before.
TEST(FFOptions, LaterOptionsOverrideEarlierOnes) {
  // The target's ac3 at 448000 gives way to the later aac at 128k, while its video encoder stays
  // because nothing after it names one.
  const TFFOutputSettings a = Parsed(QStringLiteral("-target dvd -c:a aac -b:a 128k"));
  EXPECT_EQ(a.AudioEncoder, QStringLiteral("aac"));
  EXPECT_EQ(a.AudioBitRate, 128000);
  EXPECT_EQ(a.VideoEncoder, QStringLiteral("mpeg2video"));
  // The same options the other way round: now the target comes last and its audio encoder and bit
  // rate win.
  const TFFOutputSettings b = Parsed(QStringLiteral("-c:a aac -b:a 128k -target dvd"));
  EXPECT_EQ(b.AudioEncoder, QStringLiteral("ac3"));
  EXPECT_EQ(b.AudioBitRate, 448000);
  EXPECT_EQ(Parsed(QStringLiteral("-r 25 -r 30")).FrameRate.num, 30);
}

// A -target stands for a container, encoders, frame size, frame rate and the codec and muxer
// options of a disc format. The first half checks the values for prefixed targets, the second how
// the norm is picked when there is no prefix.
TEST(FFOptions, DiscTargets) {
  const TFFOutputSettings pal = Parsed(QStringLiteral("-target pal-dvd"));
  EXPECT_EQ(pal.FormatName, QStringLiteral("dvd"));
  EXPECT_EQ(pal.VideoEncoder, QStringLiteral("mpeg2video"));
  EXPECT_EQ(pal.AudioEncoder, QStringLiteral("ac3"));
  EXPECT_EQ(pal.FrameWidth, 720);
  EXPECT_EQ(pal.FrameHeight, 576);
  EXPECT_TRUE(SameOptionRational(pal.FrameRate, AVRational{25, 1}));
  EXPECT_EQ(pal.PixelFormat, AV_PIX_FMT_YUV420P);
  EXPECT_EQ(pal.VideoBitRate, 6000000);
  EXPECT_EQ(pal.AudioBitRate, 448000);
  EXPECT_EQ(pal.AudioSampleRate, 48000);
  // The group of pictures follows the norm: 15 for PAL here, 18 for the NTSC target below. Options
  // without a field of their own are kept as text, to be looked up by name.
  EXPECT_EQ(pal.VideoCodecOptions.Value(QStringLiteral("g")), QStringLiteral("15"));
  EXPECT_EQ(pal.VideoCodecOptions.Value(QStringLiteral("maxrate")), QStringLiteral("9000000"));
  EXPECT_EQ(pal.VideoCodecOptions.Value(QStringLiteral("bufsize")), QStringLiteral("1835008"));
  EXPECT_EQ(pal.FormatOptions.Value(QStringLiteral("packetsize")), QStringLiteral("2048"));
  // A WAV output may grow past 4 GB as RF64.
  EXPECT_EQ(Parsed(QStringLiteral("-c:a pcm_s16le -rf64 auto")).FormatOptions.Value(QStringLiteral("rf64")),
            QStringLiteral("auto"));
  EXPECT_EQ(pal.FormatOptions.Value(QStringLiteral("muxrate")), QStringLiteral("10080000"));

  const TFFOutputSettings ntsc = Parsed(QStringLiteral("-target ntsc-vcd"));
  EXPECT_EQ(ntsc.FormatName, QStringLiteral("vcd"));
  EXPECT_EQ(ntsc.VideoEncoder, QStringLiteral("mpeg1video"));
  EXPECT_EQ(ntsc.AudioEncoder, QStringLiteral("mp2"));
  EXPECT_EQ(ntsc.FrameHeight, 240);
  // The NTSC rate is the exact fraction 30000/1001, not 30 or 29.97.
  EXPECT_TRUE(SameOptionRational(ntsc.FrameRate, AVRational{30000, 1001}));
  EXPECT_EQ(ntsc.VideoCodecOptions.Value(QStringLiteral("g")), QStringLiteral("18"));
  EXPECT_EQ(ntsc.AudioChannels, 2);
  EXPECT_EQ(ntsc.FormatOptions.Value(QStringLiteral("preload")), QStringLiteral("440000"));

  const TFFOutputSettings svcd = Parsed(QStringLiteral("-target pal-svcd"));
  EXPECT_EQ(svcd.FrameWidth, 480);
  EXPECT_EQ(svcd.FrameHeight, 576);
  EXPECT_EQ(svcd.VideoCodecOptions.Value(QStringLiteral("scan_offset")), QStringLiteral("1"));

  // Without a prefix the norm follows the frame rate: -r when given, else the input's.
  TFFOptions plain;
  // One parsed object is resolved several times below with different input rates. Resolve must
  // therefore leave the parsed options as they are, or a later answer would depend on an earlier
  // one.
  ASSERT_TRUE(plain.Parse(QStringLiteral("-target dvd")));
  // Tells the caller whether the rate passed to Resolve can change the result. It is true only
  // while the norm is still open: a -r or a prefix settles it, as the two cases further down show.
  EXPECT_TRUE(plain.NeedsInputFrameRate());
  EXPECT_EQ(plain.Resolve(AVRational{25, 1}).FrameHeight, 576);
  // 50 frames per second counts as PAL just like 25.
  EXPECT_EQ(plain.Resolve(AVRational{50, 1}).FrameHeight, 576);
  EXPECT_EQ(plain.Resolve(AVRational{30000, 1001}).FrameHeight, 480);
  EXPECT_TRUE(SameOptionRational(plain.Resolve(AVRational{30000, 1001}).FrameRate, AVRational{30000, 1001}));
  // A known rate that is neither 25 nor 50 gives NTSC, so film at 24 gets 480 lines; only an
  // unknown rate falls back to PAL.
  EXPECT_EQ(plain.Resolve(AVRational{24, 1}).FrameHeight, 480);
  EXPECT_EQ(plain.Resolve(AVRational{0, 0}).FrameHeight, 576);  // unknown: PAL
  TFFOptions withRate;
  ASSERT_TRUE(withRate.Parse(QStringLiteral("-target dvd -r 30000/1001")));
  EXPECT_FALSE(withRate.NeedsInputFrameRate());
  // The option's own -r decides, although the input runs at 25.
  EXPECT_EQ(withRate.Resolve(AVRational{25, 1}).FrameHeight, 480);
  TFFOptions prefixed;
  ASSERT_TRUE(prefixed.Parse(QStringLiteral("-target ntsc-dvd")));
  EXPECT_FALSE(prefixed.NeedsInputFrameRate());
  // The prefix decides, although the input runs at 25.
  EXPECT_EQ(prefixed.Resolve(AVRational{25, 1}).FrameHeight, 480);
}

// A preset file holds one key=value per line, and each becomes a codec option of the video
// encoder. The directory and file names are Cyrillic with a space, so the path must survive both
// the quoting in the option text and the opening of the file.
TEST(FFOptions, PresetFileLinesBecomeCodecOptions) {
  const QString dir = MakeTestDir(QStringLiteral("Пресеты"));
  const QString preset = dir + QStringLiteral("пресет x264.ffpreset");
  // Covers what a line may look like: a comment, an empty line, a CRLF ending and blanks around
  // the key and the equals sign. Four entries remain, and "  bf = 3" must be stored as bf with the
  // value 3.
  ASSERT_TRUE(WriteTestFile(preset, QByteArray("# a comment\n\ncoder=1\r\n  bf = 3\nflags=+loop\npreset=fast\n")));
  const QString text = QStringLiteral("-c:v libx264 -fpre \"%1\"").arg(preset);
  const TFFOutputSettings s = Parsed(text);
  EXPECT_EQ(s.VideoCodecOptions.Items().size(), 4);
  EXPECT_EQ(s.VideoCodecOptions.Value(QStringLiteral("coder")), QStringLiteral("1"));
  EXPECT_EQ(s.VideoCodecOptions.Value(QStringLiteral("bf")), QStringLiteral("3"));
  EXPECT_EQ(s.VideoCodecOptions.Value(QStringLiteral("preset")), QStringLiteral("fast"));
  // Without an encoder chosen, an option of some video encoder is accepted.
  EXPECT_EQ(Parsed(QStringLiteral("-fpre \"%1\"").arg(preset)).VideoCodecOptions.Value(QStringLiteral("preset")),
            QStringLiteral("fast"));
}

// A refused text and a piece its error must contain. The piece is mostly the option inside its
// quotation marks, so that "-c:v" isn't mistaken for part of a longer name; some rows ask for a
// phrase giving the reason instead. The tables for output and input options both use it.
struct TErrorCase {
  QString Text;
  QString Option;  // the error names it
};

// A refused text is refused whole, and its error must tell the user which option, or which line of
// a preset, is at fault.
TEST(FFOptions, ErrorsNameTheOption) {
  const QString dir = MakeTestDir(QStringLiteral("presets"));
  // The length is given because the bytes hold a NUL, at which a plain literal would end: 8 bytes
  // of "coder=1" with its newline and 3 more make 11.
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("binary.ffpreset"), QByteArray("coder=1\n\0\x01\x02", 11)));
  // 9000 lines of 8 bytes are 72000 bytes, over the limit of 64 KiB (65536), though each line by
  // itself is valid.
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("large.ffpreset"), QByteArray("coder=1\n").repeated(9000)));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("bad.ffpreset"), QByteArray("coder\n")));
  // This key belongs to no encoder, while the next file has a known key with a value that isn't a
  // number. The two must fail with different words.
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("unknown.ffpreset"), QByteArray("nosuchoption=1\n")));
  ASSERT_TRUE(WriteTestFile(dir + QStringLiteral("value.ffpreset"), QByteArray("bf=many\n")));
  // Many rows sit just past a limit, such as 65 channels, 65 threads or minute 60. "-ac -1" shows
  // that a value starting with a dash is still taken as the value, so the error names -ac and not
  // "-1".
  const TErrorCase cases[] = {
      {QStringLiteral("-y"), QStringLiteral("\"-y\"")},
      {QStringLiteral("-i x"), QStringLiteral("\"-i\"")},
      {QStringLiteral("libx264"), QStringLiteral("\"libx264\"")},
      {QStringLiteral("-c:v"), QStringLiteral("\"-c:v\" needs a value")},
      {QStringLiteral("-an -b:a"), QStringLiteral("\"-b:a\" needs a value")},
      {QStringLiteral("-c:a libopencore_amrnb"), QStringLiteral("\"-c:a\"")},
      {QStringLiteral("-c:v aac"), QStringLiteral("\"-c:v\"")},
      {QStringLiteral("-c:v nosuch"), QStringLiteral("\"-c:v\"")},
      {QStringLiteral("-f nosuchmuxer"), QStringLiteral("\"-f\"")},
      {QStringLiteral("-ac 0"), QStringLiteral("\"-ac\"")},
      {QStringLiteral("-ac 65"), QStringLiteral("\"-ac\"")},
      {QStringLiteral("-ac two"), QStringLiteral("\"-ac\"")},
      {QStringLiteral("-ac -1"), QStringLiteral("\"-ac\"")},
      {QStringLiteral("-ar 0"), QStringLiteral("\"-ar\"")},
      {QStringLiteral("-ar 768001"), QStringLiteral("\"-ar\"")},
      {QStringLiteral("-ar 99999999999999999999999"), QStringLiteral("\"-ar\"")},
      {QStringLiteral("-b:v 2000x"), QStringLiteral("\"-b:v\"")},
      {QStringLiteral("-b:v -5k"), QStringLiteral("\"-b:v\"")},
      {QStringLiteral("-q:v high"), QStringLiteral("\"-q:v\"")},
      {QStringLiteral("-b:a 99999999k"), QStringLiteral("\"-b:a\"")},
      {QStringLiteral("-r 0"), QStringLiteral("\"-r\"")},
      {QStringLiteral("-r 25/0"), QStringLiteral("\"-r\"")},
      {QStringLiteral("-r 0/1001"), QStringLiteral("\"-r\"")},
      {QStringLiteral("-r -25"), QStringLiteral("\"-r\"")},
      {QStringLiteral("-r pal"), QStringLiteral("\"-r\"")},
      {QStringLiteral("-aspect 16:0"), QStringLiteral("\"-aspect\"")},
      {QStringLiteral("-aspect wide"), QStringLiteral("\"-aspect\"")},
      {QStringLiteral("-ss 1.5"), QStringLiteral("\"-ss\"")},
      {QStringLiteral("-ss 00:60:00.000"), QStringLiteral("\"-ss\"")},
      {QStringLiteral("-t 99999999999999:00:00.000"), QStringLiteral("\"-t\"")},
      {QStringLiteral("-t 9999999999999999999999:00:00"), QStringLiteral("\"-t\"")},
      {QStringLiteral("-target pal-bluray"), QStringLiteral("\"-target\"")},
      {QStringLiteral("-target PAL-dvd"), QStringLiteral("\"-target\"")},
      {QStringLiteral("-strict sloppy"), QStringLiteral("\"-strict\"")},
      {QStringLiteral("-vstrict 3"), QStringLiteral("\"-vstrict\"")},
      {QStringLiteral("-tag:v TOOLONG"), QStringLiteral("\"-tag:v\"")},
      {QStringLiteral("-vf \"\""), QStringLiteral("\"-vf\"")},
      {QStringLiteral("-vf \"nosuchfilter=1\""), QStringLiteral("\"-vf\"")},
      {QStringLiteral("-af \"volume=loud\""), QStringLiteral("\"-af\"")},
      {QStringLiteral("-vf \"hue=s=0\\\" -y -i \\\"x\""), QStringLiteral("\"-vf\": libavfilter refuses")},
      {QStringLiteral("-af \"volume=1.0\" -vf \"scale=1:1"), QStringLiteral("quote")},
      {QStringLiteral("-fpre \"%1missing.ffpreset\"").arg(dir), QStringLiteral("\"-fpre\"")},
      {QStringLiteral("-fpre \"%1\"").arg(dir), QStringLiteral("\"-fpre\"")},
      {QStringLiteral("-fpre \"%1binary.ffpreset\"").arg(dir), QStringLiteral("not text")},
      {QStringLiteral("-fpre \"%1large.ffpreset\"").arg(dir), QStringLiteral("64 KiB")},
      {QStringLiteral("-fpre \"%1bad.ffpreset\"").arg(dir), QStringLiteral("key=value")},
      {QStringLiteral("-c:v libx264 -fpre \"%1unknown.ffpreset\"").arg(dir), QStringLiteral("nosuchoption")},
      {QStringLiteral("-fpre \"%1unknown.ffpreset\"").arg(dir), QStringLiteral("nosuchoption")},
      {QStringLiteral("-c:v libx264 -fpre \"%1value.ffpreset\"").arg(dir), QStringLiteral("bf=many")},
      {QStringLiteral("-map"), QStringLiteral("\"-map\" needs a value")},
      {QStringLiteral("-map 1:0"), QStringLiteral("\"-map\"")},
      {QStringLiteral("-map 0:v:1"), QStringLiteral("\"-map\"")},
      {QStringLiteral("-scodec nosuchcodec"), QStringLiteral("\"-scodec\"")},
      {QStringLiteral("-pix_fmt yuv999p"), QStringLiteral("\"-pix_fmt\"")},
      {QStringLiteral("-threads 65"), QStringLiteral("\"-threads\"")},
      {QStringLiteral("-vsync sometimes"), QStringLiteral("\"-vsync\"")},
      {QStringLiteral("-async -1"), QStringLiteral("\"-async\"")},
      {QStringLiteral("-f rawbgr"), QStringLiteral("\"-f\"")},
      {QStringLiteral("-pix_fnt yuv420p"), QStringLiteral("\"-pix_fnt\"")},
      {QStringLiteral("-rf64 maybe"), QStringLiteral("\"-rf64\"")},
  };
  for (const TErrorCase& c : cases) {
    TFFOptions options;
    EXPECT_FALSE(options.Parse(c.Text)) << c.Text.toStdString();
    EXPECT_TRUE(options.Error().contains(c.Option)) << c.Text.toStdString() << " -> " << options.Error().toStdString();
    // Nothing may be left of a refused text, even when options before the bad one were fine: "-an
    // -b:a" fails at its second option, and -an must not remain.
    EXPECT_TRUE(options.Items().empty());
  }
  // libavfilter's own words are kept.
  TFFOptions options;
  // The inner quotes are escaped, so the whole text is one -vf value. The -y and -i in it never
  // become options; they reach libavfilter as part of the expression for s, which it can't
  // evaluate.
  EXPECT_FALSE(options.Parse(QStringLiteral("-vf \"hue=s=0\\\" -y -i \\\"x\"")));
  EXPECT_TRUE(options.Error().contains(QStringLiteral("Error when evaluating"))) << options.Error().toStdString();
}

// A chain must take one input and give one output, both of the medium it is checked for. So a
// valid filter is refused when it is of the other medium, and so is "split", which has two outputs
// by default.
TEST(FFFilterChain, ChecksOnAStandInInput) {
  QString error;
  EXPECT_TRUE(CheckVideoFilterChain(QStringLiteral("scale=w=160:h=-1,hue=s=0"), error)) << error.toStdString();
  EXPECT_TRUE(CheckAudioFilterChain(QStringLiteral("volume=0.3"), error)) << error.toStdString();
  EXPECT_FALSE(CheckVideoFilterChain(QStringLiteral("volume=0.3"), error));  // an audio filter
  EXPECT_FALSE(CheckAudioFilterChain(QStringLiteral("scale=10:10"), error));
  EXPECT_FALSE(CheckVideoFilterChain(QStringLiteral("split"), error));  // two outputs
  EXPECT_FALSE(error.isEmpty());
}

// Option texts come from presets and user settings: hostile ones get an answer or a refusal, never a
// crash. Each is parsed in a child process, so that a crash fails its row instead of ending the run,
// under a CPU-time limit that bounds the work any text may cause.
TEST(FFOptions, HostileFilterTextsAreAnsweredOrRefused) {
  // Builds "null,null,...", with no comma before the first name, since an empty filter name would
  // be refused for another reason than the length.
  QString chained;
  for (int i = 0; i < 10000; ++i) chained += i ? QStringLiteral(",null") : QStringLiteral("null");
  // Accepted is the exact answer expected, not merely "no crash". Some odd texts are valid to
  // libavfilter and must pass, such as the single quote left open or the huge scale numbers.
  struct TCase {
    const char* What;
    QString Text;
    bool Accepted;
  };
  // In the NUL row the bad scale comes after the NUL. If the text were cut there, what is left,
  // "hue=s=0", would be a good chain and pass, so the refusal shows that the rest wasn't silently
  // dropped.
  const TCase cases[] = {
      {"a bad flags value for scale", QStringLiteral("-vf scale=1:1:z"), false},
      {"bad flags by name", QStringLiteral("-vf \"scale=w=2:h=2:flags=nosuchflag\""), false},
      {"bad flags for the audio resampler", QStringLiteral("-af \"aresample=44100:flags=z\""), false},
      {"an unbalanced double quote", QStringLiteral("-vf \"scale=1:1"), false},
      {"an unbalanced single quote inside the chain", QStringLiteral("-vf \"drawbox=color='red\""), true},
      {"an unbalanced bracket", QStringLiteral("-vf \"[in]scale=2:2[out\""), false},
      {"huge numbers", QStringLiteral("-vf scale=99999999999999999999:99999999999999999999"), true},
      {"a huge float", QStringLiteral("-vf \"fps=1e308\""), true},
      {"a huge pad", QStringLiteral("-vf pad=2147483647:2147483647"), false},
      {"a NUL byte", QStringLiteral("-vf \"hue=s=0") + QChar(0) + QStringLiteral(",scale=1:1:z\""), false},
      {"10,000 chained filters", QStringLiteral("-vf ") + chained, false},
      {"10,000 chained audio filters", QStringLiteral("-af ") + QString(chained).replace(QLatin1String("null"),
                                                                                       QLatin1String("anull")),
       false},
      {"an ordinary chain still passes", QStringLiteral("-vf \"scale=w=160:h=-2:flags=bicubic,hue=s=0\""), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // RLIMIT_CPU counts seconds of processor time, so a busy machine doesn't use up the 60. The
    // child answers through its return code, because an EXPECT failing in there would not be
    // counted in this process.
    const int code = RunInChildWithLimit(RLIMIT_CPU, 60, [&] {
      TFFOptions options;
      const bool accepted = options.Parse(c.Text);
      if (accepted != c.Accepted) return 1;
      // An acceptance needs no more proof; a refusal must also give a reason, or the child answers
      // 2.
      return accepted || !options.Error().isEmpty() ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "1: the other answer, 2: refused without a reason, above 128: ended by a signal";
  }
  // The refusals name what is wrong.
  TFFOptions options;
  // These two run in this process because the error text is needed, and the child hands back only
  // a number. The same object is parsed twice, so the second error must replace the first.
  EXPECT_FALSE(options.Parse(QStringLiteral("-vf ") + chained));
  EXPECT_TRUE(options.Error().contains(QStringLiteral("more than 1000 filters"))) << options.Error().toStdString();
  EXPECT_FALSE(options.Parse(QStringLiteral("-vf \"scale=1:1") + QChar(0) + QStringLiteral("\"")));
  EXPECT_TRUE(options.Error().contains(QStringLiteral("NUL"))) << options.Error().toStdString();
}

// Covers the options for pixel format, threads, stream choice, sync and raw output, then a text
// that joins many of them.
TEST(FFOptions, OutputFormsOfTheEncoder) {
  const TFFOutputSettings s = Parsed(QStringLiteral("-pix_fmt yuv422p -threads 2 -map 0:3 -async 1 -vsync 1"));
  EXPECT_EQ(s.PixelFormat, AV_PIX_FMT_YUV422P);
  EXPECT_EQ(s.Threads, 2);
  // "0:3" names a stream by its index in the input and is taken as the audio choice. "0:s:2" below
  // is the subtitle choice, and in both cases the other one stays at -1, meaning not chosen.
  EXPECT_EQ(s.MapAudioStream, 3);
  EXPECT_EQ(s.MapSubtitleStream, -1);
  const TFFOutputSettings sub = Parsed(QStringLiteral("-an -vn -scodec ssa -map 0:s:2"));
  EXPECT_EQ(sub.MapSubtitleStream, 2);
  EXPECT_EQ(sub.MapAudioStream, -1);
  EXPECT_EQ(sub.SubtitleEncoder, QStringLiteral("ssa"));
  EXPECT_TRUE(s.AudioSync);
  EXPECT_EQ(s.VideoSync, 1);
  EXPECT_FALSE(s.RawOutput);
  const TFFOutputSettings raw = Parsed(QStringLiteral("-f rawrgb -r 10"));
  EXPECT_TRUE(raw.RawOutput);
  EXPECT_EQ(raw.FormatName, QStringLiteral("rawrgb"));
  // Raw output goes with the format chosen last: a later -f mp4 must clear what -f rawrgb had set.
  EXPECT_FALSE(Parsed(QStringLiteral("-f rawrgb -f mp4")).RawOutput);
  // The word cfr and the number 1 are two spellings of the same video sync mode.
  EXPECT_EQ(Parsed(QStringLiteral("-threads auto -vsync cfr")).VideoSync, 1);
  // What the builders and the render engine write, as one text.
  const TFFOutputSettings all = Parsed(QStringLiteral(
      "-c:v mpeg4 -tag:v DIVX -b:v 1500k -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 -r 29.97 -pix_fmt yuv420p "
      "-threads 2 -strict -2 -async 1 -vsync 1 -map 0:1 -f avi"));
  EXPECT_EQ(all.VideoTag, QStringLiteral("DIVX"));
  EXPECT_EQ(all.Strict, FF_COMPLIANCE_EXPERIMENTAL);
  EXPECT_TRUE(SameOptionRational(all.FrameRate, AVRational{30000, 1001}));
  EXPECT_EQ(all.FormatName, QStringLiteral("avi"));
}

// Input options have a table of their own. Nothing in them waits for the input's rate, so the
// result is read straight from Settings after Parse, with no Resolve step.
TEST(FFInputOptions, Table) {
  struct TCase {
    const char* Text;
    // Each row looks at different fields, so it brings its own check; std::function gives the
    // lambdas, each of its own type, one type for the column.
    std::function<bool(const TFFInputSettings&)> Check;
  } cases[] = {
      {"", [](const TFFInputSettings& s) { return s.FormatName.isEmpty() && s.StartTime == AV_NOPTS_VALUE; }},
      {"-f frameinput -input_type canvas -pix_fmt bgra -r 30000/1001 -s 320x240",
       [](const TFFInputSettings& s) {
         // The check also asks that WaveInput is off: frameinput and waveinput are pseudo formats
         // that exclude each other here.
         return s.FrameInput && !s.WaveInput && s.Canvas && s.PixelFormat == AV_PIX_FMT_BGRA &&
                s.FrameRate.num == 30000 && s.FrameRate.den == 1001 && s.Width == 320 && s.Height == 240;
       }},
      {"-f waveinput -ar 48000 -ac 2 -sample_fmt s16",
       [](const TFFInputSettings& s) {
         return s.WaveInput && s.SampleRate == 48000 && s.Channels == 2 && s.SampleFormat == AV_SAMPLE_FMT_S16;
       }},
      {"-ss 00:00:01.250 -accurate_seek -threads 3",
       [](const TFFInputSettings& s) { return s.StartTime == 1250000 && s.AccurateSeek && s.Threads == 3; }},
      {"-f mpegts", [](const TFFInputSettings& s) { return s.FormatName == QStringLiteral("mpegts"); }},
      {"-r 23.976", [](const TFFInputSettings& s) { return s.FrameRate.num == 24000 && s.FrameRate.den == 1001; }},
  };
  for (const TCase& c : cases) {
    TFFInputOptions options;
    // ASSERT, because the settings of a refused text would make the row's check meaningless.
    ASSERT_TRUE(options.Parse(QString::fromLatin1(c.Text))) << c.Text << ": " << options.Error().toStdString();
    EXPECT_TRUE(c.Check(options.Settings())) << c.Text;
  }
  // Raw frames need a size from the options, so "-f frameinput" alone is refused and the error
  // asks for -s. Options that exist only for output, such as -c:v, are refused here, and so is a
  // bare file name.
  const TErrorCase errors[] = {
      {QStringLiteral("-f nosuchdemuxer"), QStringLiteral("\"-f\"")},
      {QStringLiteral("-f frameinput"), QStringLiteral("-s WxH")},
      {QStringLiteral("-s 0x240"), QStringLiteral("\"-s\"")},
      {QStringLiteral("-s 99999x99999"), QStringLiteral("\"-s\"")},
      {QStringLiteral("-s big"), QStringLiteral("\"-s\"")},
      {QStringLiteral("-r 0"), QStringLiteral("\"-r\"")},
      {QStringLiteral("-r 100000"), QStringLiteral("\"-r\"")},
      {QStringLiteral("-ar 5"), QStringLiteral("\"-ar\"")},
      {QStringLiteral("-ac 99"), QStringLiteral("\"-ac\"")},
      {QStringLiteral("-sample_fmt flt"), QStringLiteral("\"-sample_fmt\"")},
      {QStringLiteral("-input_type window"), QStringLiteral("\"-input_type\"")},
      {QStringLiteral("-c:v libx264"), QStringLiteral("\"-c:v\"")},
      {QStringLiteral("-ss"), QStringLiteral("needs a value")},
      {QStringLiteral("-threads 99"), QStringLiteral("\"-threads\"")},
      {QStringLiteral("file.mp4"), QStringLiteral("\"file.mp4\"")},
  };
  for (const TErrorCase& c : errors) {
    TFFInputOptions options;
    EXPECT_FALSE(options.Parse(c.Text)) << c.Text.toStdString();
    EXPECT_TRUE(options.Error().contains(c.Option)) << c.Text.toStdString() << " -> " << options.Error().toStdString();
  }
}
