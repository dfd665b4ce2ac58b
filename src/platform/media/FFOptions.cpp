/*
 * Turns FFmpeg-style option texts into settings for an output or an input. TokenizeFFOptions
 * splits a text into tokens, and each option name selects a table row that checks and applies its
 * value. Output options take two steps: Parse checks the values and keeps them in text order, then
 * Resolve applies them to fresh settings, so one parsed text can be resolved again for another
 * input frame rate. Input options are applied while they are parsed, and the result is stored only
 * when the whole text holds. The first error ends a parse and leaves its message in FError.
 */
#include "platform/media/FFOptions.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <new>

#include "platform/base/MathUtils.h"
#include "platform/media/FFFilterChain.h"

// A name stays unique: setting it again replaces the value but keeps the place of the first entry,
// so the last value wins without changing the order in which Items gives the options.
void TFFOptionDict::Set(const QString& Name, const QString& Value) {
  for (auto& item : FItems) {
    if (item.first == Name) {
      item.second = Value;
      return;
    }
  }
  FItems.append({Name, Value});
}

bool TFFOptionDict::Contains(const QString& Name) const {
  for (const auto& item : FItems)
    if (item.first == Name) return true;
  return false;
}

// A missing name gives an empty text, as does a name set to an empty value; Contains tells the two
// apart.
QString TFFOptionDict::Value(const QString& Name) const {
  for (const auto& item : FItems)
    if (item.first == Name) return item.second;
  return QString();
}

// Splits at blanks outside double quotes. Quotes may open and close inside a token, so a"b c"d is
// the single token ab cd. On an unclosed quote the token list comes back empty and the error is
// set.
bool TokenizeFFOptions(const QString& text, QStringList& tokens, QString& error) {
  tokens.clear();
  QString current;
  bool inToken = false;
  bool inQuote = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inQuote) {
      // Inside quotes a backslash escapes only a quote or another backslash; before any other
      // character it stays as it is, so "C:\dir" keeps its backslash. Outside quotes a backslash
      // is always an ordinary character.
      if (c == QLatin1Char('\\') && i + 1 < text.size() &&
          (text[i + 1] == QLatin1Char('"') || text[i + 1] == QLatin1Char('\\'))) {
        current += text[++i];
      } else if (c == QLatin1Char('"')) {
        inQuote = false;
      } else {
        current += c;
      }
    } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      if (inToken) tokens << current;
      current.clear();
      inToken = false;
    } else if (c == QLatin1Char('"')) {
      inQuote = true;
      // Set by the quote itself, not by a character after it, so that "" yields an empty token
      // instead of vanishing and letting the next option be read as the value.
      inToken = true;
    } else {
      current += c;
      inToken = true;
    }
  }
  if (inQuote) {
    error = QStringLiteral("A double quote is not closed: %1").arg(text);
    tokens.clear();
    return false;
  }
  // The last token has no blank after it to end it, so it is added here.
  if (inToken) tokens << current;
  return true;
}

// The inverse of TokenizeFFOptions: whatever the value holds, the quoted text is read back as
// exactly one token. The value a"b becomes "a\"b", and a final backslash is doubled so that it
// cannot escape the closing quote.
QString QuoteFFOptionValue(const QString& value) {
  QString quoted;
  quoted.reserve(value.size() + 2);
  quoted += QLatin1Char('"');
  for (QChar c : value) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) quoted += QLatin1Char('\\');
    quoted += c;
  }
  quoted += QLatin1Char('"');
  return quoted;
}

// Tries the name as an encoder's first and as a codec's second, so a codec name such as "h264"
// finds an encoder for that codec if the library has one. The result is null for an empty or
// unknown name and for an encoder of another media type.
const AVCodec* FindFFEncoder(const QString& name, AVMediaType type) {
  FFInitialize();
  QByteArray n = name.toUtf8();
  // "wav" is a container and no codec; as an audio encoder it is taken to mean 16-bit PCM.
  if (type == AVMEDIA_TYPE_AUDIO && n == "wav") n = "pcm_s16le";
  if (n.isEmpty()) return nullptr;
  const AVCodec* codec = avcodec_find_encoder_by_name(n.constData());
  if (!codec) {
    const AVCodecDescriptor* desc = avcodec_descriptor_get_by_name(n.constData());
    if (desc) codec = avcodec_find_encoder(desc->id);
  }
  return codec && codec->type == type ? codec : nullptr;
}

const AVOutputFormat* FindFFMuxer(const QString& name) {
  FFInitialize();
  if (name.isEmpty()) return nullptr;
  const QByteArray n = name.toUtf8();
  void* opaque = nullptr;
  // A muxer's name can be a comma-separated list; av_match_name accepts any single entry of it,
  // without regard to case.
  while (const AVOutputFormat* f = av_muxer_iterate(&opaque))
    if (av_match_name(n.constData(), f->name)) return f;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The table

struct TFFApplyContext {
  AVRational NormRate{0, 0};  // the rate that decides a disc target's norm
};

// One output option. Parse is null exactly where TakesValue is false, and is called only for
// options with a value. Both are plain function pointers that carry no state, so what Parse finds
// out reaches Apply only through the fields of the option.
struct TFFOptionForm {
  const char* Name;
  bool TakesValue;
  // Checks the value and keeps what Apply needs; false with an error (the caller names the option).
  bool (*Parse)(TFFParsedOption& option, QString& error);
  // Has no way to report an error, so everything that can be refused must be refused in Parse. It
  // may run many times for one parsed option, once per Resolve.
  void (*Apply)(const TFFParsedOption& option, TFFOutputSettings& settings, const TFFApplyContext& context);
};

namespace {

// The key is the pointer and not the text, so a pattern must be a string literal or something else
// that lives as long as the program. Entries are never removed and map nodes do not move, so the
// reference stays good after the lock is released.
const QRegularExpression& Re(const char* pattern) {
  // Patterns are few and fixed; one compiled object each, shared read-only.
  static std::map<const char*, QRegularExpression> cache;
  static std::mutex guard;  // guards `cache`
  std::lock_guard<std::mutex> lock(guard);
  auto it = cache.find(pattern);
  if (it == cache.end()) it = cache.emplace(pattern, QRegularExpression(QString::fromLatin1(pattern))).first;
  return it->second;
}

// Decimal digits into a non-negative integer; false on overflow or anything else.
bool ParseDigits(const QString& digits, int64_t& value) {
  if (digits.isEmpty()) return false;
  value = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    const int d = c.unicode() - '0';
    // Tested before the multiplication, because signed overflow is undefined. With INT64_MAX
    // ending in 807, the value 922337203685477580 may still take the digit 7 but not 8: for 8 the
    // limit is 922337203685477579.
    if (value > (INT64_MAX - d) / 10) return false;
    value = value * 10 + d;
  }
  return true;
}

// Both bounds are included. Signs, blanks and fractions are refused, and a number too large for 64
// bits gets the "not a whole number" message. After a range error the output value has already
// been overwritten.
bool ParseIntInRange(const QString& text, int64_t lo, int64_t hi, int64_t& value, QString& error) {
  if (!Re("^[0-9]+$").match(text).hasMatch() || !ParseDigits(text, value)) {
    error = QStringLiteral("\"%1\" is not a whole number").arg(text);
    return false;
  }
  if (value < lo || value > hi) {
    error = QStringLiteral("%1 is outside %2..%3").arg(text).arg(lo).arg(hi);
    return false;
  }
  return true;
}

// "25", "15000/1001", "29.97": a positive rate.
bool ParseRate(const QString& text, AVRational& rate, QString& error) {
  // Three spellings are told apart by their form: a fraction, a whole number and a decimal number.
  // The first two keep their exact terms and meet again at the zero test below; a decimal number
  // returns from its own branch.
  const QRegularExpressionMatch fraction = Re("^([0-9]+)/([0-9]+)$").match(text);
  int64_t num = 0, den = 1;
  if (fraction.hasMatch()) {
    if (!ParseDigits(fraction.captured(1), num) || !ParseDigits(fraction.captured(2), den) || num > INT32_MAX ||
        den > INT32_MAX) {
      error = QStringLiteral("\"%1\" is out of range").arg(text);
      return false;
    }
  } else if (Re("^[0-9]+$").match(text).hasMatch()) {
    if (!ParseDigits(text, num) || num > INT32_MAX) {
      error = QStringLiteral("\"%1\" is out of range").arg(text);
      return false;
    }
  } else if (Re("^[0-9]+\\.[0-9]+$").match(text).hasMatch()) {
    bool ok = false;
    const double v = text.toDouble(&ok);  // QString::toDouble reads "." under any locale
    if (!ok || !(v > 0) || v > INT32_MAX) {
      error = QStringLiteral("\"%1\" is out of range").arg(text);
      return false;
    }
    // The shortened texts of the NTSC rates ("23.976", "23.97", "29.97", "59.94") stand for
    // N*1000/1001: taken literally, 2997/100 drifts a frame every five and a half minutes.
    for (const int n : {24, 30, 48, 60, 120}) {
      // The tolerance takes in the usual roundings: 23.97 and 23.98 both lie within 0.01 of
      // 24000/1001 (about 23.976). A text of "24.0" is 0.024 away and stays 24. Whole numbers such
      // as "24" never get here.
      if (std::abs(v - n * 1000.0 / 1001.0) < 0.01) {
        rate = AVRational{n * 1000, 1001};
        return true;
      }
    }
    // Other decimals become a nearby fraction with bounded terms: "12.5" gives 25/2.
    rate = av_d2q(v, 1001000);
    return true;
  } else {
    error = QStringLiteral("\"%1\" is not a rate (\"25\", \"30000/1001\")").arg(text);
    return false;
  }
  // Catches "0", "0/1" and "25/0" alike, before a zero denominator can reach a division.
  if (num <= 0 || den <= 0) {
    error = QStringLiteral("\"%1\" has a zero term").arg(text);
    return false;
  }
  // Both terms already fit 32 bits, so the reduction is exact: "50/2" becomes 25/1.
  av_reduce(&rate.num, &rate.den, num, den, INT32_MAX);
  return true;
}

// HH:MM:SS with an optional fraction of a second; hours of any length.
bool ParseTime(const QString& text, int64_t& us, QString& error) {
  // Minutes and seconds need two digits and end at 59, so "00:90:00" is refused; the hours alone
  // carry longer times.
  const QRegularExpressionMatch m = Re("^([0-9]+):([0-5][0-9]):([0-5][0-9])(?:\\.([0-9]{1,6}))?$").match(text);
  if (!m.hasMatch()) {
    error = QStringLiteral("\"%1\" is not a time (HH:MM:SS.mmm)").arg(text);
    return false;
  }
  int64_t hours = 0;
  constexpr int64_t usPerHour = 3600LL * 1000000;
  // The limit leaves one whole hour free below INT64_MAX. Minutes, seconds and fraction together
  // stay under an hour, so the sum at the end cannot overflow.
  if (!ParseDigits(m.captured(1), hours) || hours > (INT64_MAX - usPerHour) / usPerHour) {
    error = QStringLiteral("\"%1\" is too long a time").arg(text);
    return false;
  }
  const int64_t minutes = m.captured(2).toLongLong();
  const int64_t seconds = m.captured(3).toLongLong();
  int64_t fraction = 0;
  if (m.capturedLength(4) > 0) {
    // Padding on the right makes the digits count as microseconds: ".5" becomes 500000 and ".05"
    // becomes 050000. Without it both would read as 5.
    const QString f = m.captured(4).leftJustified(6, QLatin1Char('0'));
    fraction = f.toLongLong();
  }
  // "01:02:03.5" gives 3600000000 + 123 * 1000000 + 500000 = 3723500000 microseconds.
  us = hours * usPerHour + (minutes * 60 + seconds) * 1000000 + fraction;
  return true;
}

// Keeps the format's enum value in Number, from which the Apply side casts it back. The input
// table uses the same function through a temporary option.
bool ParsePixelFormat(TFFParsedOption& o, QString& error) {
  const AVPixelFormat f = av_get_pix_fmt(o.Value.toUtf8().constData());
  if (f == AV_PIX_FMT_NONE) {
    error = QStringLiteral("unknown pixel format \"%1\"").arg(o.Value);
    return false;
  }
  o.Number = f;
  return true;
}

// Accepts FFmpeg's words or a single digit with an optional minus sign; both end up as the same
// compliance numbers.
bool ParseStrictness(const QString& text, int64_t& value, QString& error) {
  static const std::pair<const char*, int> names[] = {{"very", FF_COMPLIANCE_VERY_STRICT},
                                                      {"strict", FF_COMPLIANCE_STRICT},
                                                      {"normal", FF_COMPLIANCE_NORMAL},
                                                      {"unofficial", FF_COMPLIANCE_UNOFFICIAL},
                                                      {"experimental", FF_COMPLIANCE_EXPERIMENTAL}};
  for (const auto& [name, v] : names) {
    if (text == QLatin1String(name)) {
      value = v;
      return true;
    }
  }
  const QRegularExpressionMatch m = Re("^(-?)([0-9])$").match(text);
  if (m.hasMatch()) {
    value = m.captured(2).toInt() * (m.capturedLength(1) ? -1 : 1);
    // A digit beyond the range, such as "3", does not return here but falls through to the error
    // an unknown word gets. The value has been overwritten by then.
    if (value >= FF_COMPLIANCE_EXPERIMENTAL && value <= FF_COMPLIANCE_VERY_STRICT) return true;
  }
  error =
      QStringLiteral("\"%1\" is not a strictness (very, strict, normal, unofficial, experimental or -2..2)").arg(text);
  return false;
}

bool ParseEncoderValue(TFFParsedOption& o, AVMediaType type, QString& error) {
  // "copy" names no encoder, so it must pass before the lookup would refuse it. Later code that
  // reads the encoder name has to expect this word.
  if (o.Value == QLatin1String("copy")) {
    o.Text = o.Value;
    return true;
  }
  const AVCodec* codec = FindFFEncoder(o.Value, type);
  if (!codec) {
    const char* kind = type == AVMEDIA_TYPE_VIDEO ? "video" : type == AVMEDIA_TYPE_AUDIO ? "audio" : "subtitle";
    error = QStringLiteral("unknown %1 encoder \"%2\"").arg(QLatin1String(kind), o.Value);
    return false;
  }
  // Stores the name of the encoder found, not the text typed: "-c:a wav" leaves "pcm_s16le" here.
  o.Text = QString::fromUtf8(codec->name);
  return true;
}

bool ParseFilterValue(TFFParsedOption& o, bool video, QString& error) {
  if (o.Value.trimmed().isEmpty()) {
    error = QStringLiteral("the filter chain is empty");
    return false;
  }
  QString message;
  if (!(video ? CheckVideoFilterChain(o.Value, message) : CheckAudioFilterChain(o.Value, message))) {
    error = QStringLiteral("libavfilter refuses \"%1\": %2").arg(o.Value, message);
    return false;
  }
  o.Text = o.Value;
  return true;
}

// Takes a whole or decimal number with an optional lower-case "k" for thousands; "1M" is refused.
// Zero passes, as there is no lower bound.
bool ParseBitRate(TFFParsedOption& o, QString& error) {
  const QRegularExpressionMatch m = Re("^([0-9]+(?:\\.[0-9]+)?)(k?)$").match(o.Value);
  if (!m.hasMatch()) {
    error = QStringLiteral("\"%1\" is not a bit rate (\"128k\", \"12.2k\")").arg(o.Value);
    return false;
  }
  bool ok = false;
  // "12.2k" is multiplied as a floating-point number, about 12200, and becomes whole only after
  // the range test.
  const double v = m.captured(1).toDouble(&ok) * (m.capturedLength(2) ? 1000.0 : 1.0);
  if (!ok || v > INT32_MAX) {
    error = QStringLiteral("%1 is out of range").arg(o.Value);
    return false;
  }
  o.Number = Round(v);
  return true;
}

// A preset file: "key=value" lines, "#" comments; at most 64 KiB of UTF-8 text.
bool ReadPresetFile(const QString& path, TFFOptionDict& dict, QString& error) {
  constexpr qint64 limit = 64 * 1024;
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("cannot read the preset file \"%1\"").arg(path);
    return false;
  }
  // Refuses a large file before reading any of it. The reported size is only a first hint; the
  // read below has the last word.
  if (file.size() > limit) {
    error = QStringLiteral("the preset file \"%1\" is larger than 64 KiB").arg(path);
    return false;
  }
  // Asks for one byte more than allowed, so a file that grew since the size test, or that reports
  // too small a size, shows itself by delivering more than the limit.
  const QByteArray data = file.read(limit + 1);
  if (data.size() > limit) {
    error = QStringLiteral("the preset file \"%1\" is larger than 64 KiB").arg(path);
    return false;
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder(data);
  // Malformed UTF-8 counts as binary, and so does any control character other than tab, carriage
  // return and newline. This turns away a media file named by mistake before its bytes appear in a
  // line error.
  bool binary = decoder.hasError();
  for (QChar c : text)
    if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n')) binary = true;
  if (binary) {
    error = QStringLiteral("the preset file \"%1\" is not text").arg(path);
    return false;
  }
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Trimming also removes the carriage return that a CRLF file leaves at the end of each line.
    const QString line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    // Only the first "=" separates, so "a=b=c" gives the key "a" and the value "b=c". A line
    // beginning with "=" has no key and is refused, while an empty value is allowed.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString key = eq > 0 ? line.left(eq).trimmed() : QString();
    if (key.isEmpty() || !Re("^[A-Za-z0-9_:.-]+$").match(key).hasMatch()) {
      error = QStringLiteral("line %1 of the preset file \"%2\" is not key=value: %3").arg(i + 1).arg(path, line);
      return false;
    }
    // A key given twice keeps its last value. Lines stored before a later bad line stay in the
    // dictionary, but Parse then drops the whole option.
    dict.Set(key, line.mid(eq + 1).trimmed());
  }
  return true;
}

// Disc targets as FFmpeg's tool sets them.
enum TFFTargetKind { tkVCD = 0, tkSVCD = 1, tkDVD = 2 };
// tnAuto is a request and no norm: ApplyTarget replaces it with PAL or NTSC once the frame rate is
// known.
enum TFFTargetNorm { tnAuto = 0, tnPAL = 1, tnNTSC = 2 };

// What FFmpeg's tool sets for each disc (texts are codec and muxer option values; empty = not set).
struct TDiscTarget {
  const char* VideoEncoder;
  const char* AudioEncoder;
  const char* Format;
  int32_t Width;
  int32_t HeightPAL;
  int32_t HeightNTSC;
  // False leaves the pixel format as earlier options set it.
  bool Yuv420;
  int64_t VideoBitRate;
  // These stay texts because they go into an option dictionary. "0" and empty differ: "0" is
  // written as a value, while an empty text leaves the option unset.
  const char* MaxRate;
  const char* MinRate;
  const char* BufSize;
  const char* ScanOffset;
  int64_t AudioBitRate;
  int32_t SampleRate;
  int32_t Channels;  // 0 = not set
  const char* PacketSize;
  const char* MuxRate;
  const char* Preload;  // microseconds
};

// Indexed by the TFFTargetKind value that ParseTarget stores, so the rows must stay in the order
// of that enum.
const TDiscTarget kDiscTargets[] = {
    // tkVCD
    {"mpeg1video", "mp2", "vcd", 352, 288, 240, false, 1150000, "1150000", "1150000", "327680", "", 224000, 44100, 2,
     "2324", "1411200", "440000"},
    // tkSVCD
    {"mpeg2video", "mp2", "svcd", 480, 576, 480, true, 2040000, "2516000", "0", "1835008", "1", 224000, 44100, 0,
     "2324", "", ""},
    // tkDVD
    {"mpeg2video", "ac3", "dvd", 720, 576, 480, true, 6000000, "9000000", "0", "1835008", "", 448000, 48000, 0, "2048",
     "10080000", ""},
};

// Writes a whole group of settings at once. As options apply in text order, it overwrites what
// came before it and yields to what follows: "-target dvd -b:v 4000k" ends at 4000000 bits/s, the
// reverse order at 6000000.
void ApplyTarget(const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext& context) {
  const TDiscTarget& t = kDiscTargets[o.Number];
  auto norm = static_cast<TFFTargetNorm>(o.Rational.num);
  if (norm == tnAuto) {
    const AVRational r = context.NormRate;
    // An unknown rate, 25 and 50 count as PAL; every other rate, 24 included, counts as NTSC. The
    // comparison is by value, so 50/2 equals 25/1.
    if (r.num <= 0 || r.den <= 0 || av_cmp_q(r, AVRational{25, 1}) == 0 || av_cmp_q(r, AVRational{50, 1}) == 0)
      norm = tnPAL;
    else
      norm = tnNTSC;
  }
  const bool pal = norm == tnPAL;
  auto set = [](TFFOptionDict& dict, const char* name, const char* value) {
    if (*value) dict.Set(QLatin1String(name), QLatin1String(value));
  };
  s.VideoEncoder = QLatin1String(t.VideoEncoder);
  s.AudioEncoder = QLatin1String(t.AudioEncoder);
  s.FormatName = QLatin1String(t.Format);
  s.FrameWidth = t.Width;
  s.FrameHeight = pal ? t.HeightPAL : t.HeightNTSC;
  // The rate comes from the norm and not from the deciding rate: "-r 24 -target dvd" ends at
  // 30000/1001, whereas a "-r 24" after the target is applied later and stands.
  s.FrameRate = pal ? AVRational{25, 1} : AVRational{30000, 1001};
  if (t.Yuv420) s.PixelFormat = AV_PIX_FMT_YUV420P;
  set(s.VideoCodecOptions, "g", pal ? "15" : "18");
  s.VideoBitRate = t.VideoBitRate;
  set(s.VideoCodecOptions, "maxrate", t.MaxRate);
  set(s.VideoCodecOptions, "minrate", t.MinRate);
  set(s.VideoCodecOptions, "bufsize", t.BufSize);
  set(s.VideoCodecOptions, "scan_offset", t.ScanOffset);
  s.AudioBitRate = t.AudioBitRate;
  s.AudioSampleRate = t.SampleRate;
  // Where the disc fixes no channel count, an earlier "-ac" survives.
  if (t.Channels > 0) s.AudioChannels = t.Channels;
  set(s.FormatOptions, "packetsize", t.PacketSize);
  set(s.FormatOptions, "muxrate", t.MuxRate);
  set(s.FormatOptions, "preload", t.Preload);
}

// Splits the value into a norm and a disc: "ntsc-svcd" gives tnNTSC and tkSVCD, while plain "svcd"
// leaves the norm to the frame rate.
bool ParseTarget(TFFParsedOption& o, QString& error) {
  QString kind = o.Value;
  TFFTargetNorm norm = tnAuto;
  if (kind.startsWith(QLatin1String("pal-"))) {
    norm = tnPAL;
    kind = kind.mid(4);
  } else if (kind.startsWith(QLatin1String("ntsc-"))) {
    norm = tnNTSC;
    kind = kind.mid(5);
  }
  if (kind == QLatin1String("vcd"))
    o.Number = tkVCD;
  else if (kind == QLatin1String("svcd"))
    o.Number = tkSVCD;
  else if (kind == QLatin1String("dvd"))
    o.Number = tkDVD;
  else {
    error =
        QStringLiteral("unknown target \"%1\" (vcd, svcd or dvd, with or without \"pal-\" or \"ntsc-\")").arg(o.Value);
    return false;
  }
  // Number is taken by the disc kind, so the norm travels in Rational.num. It is no rate here;
  // ApplyTarget and NeedsInputFrameRate read it back.
  o.Rational.num = norm;
  return true;
}

// The output options. In each row Parse and Apply must agree on the field that carries the value
// (Number, Text, Rational or Dict). Names have to be unique, because FindForm stops at the first
// match.
const TFFOptionForm kForms[] = {
    {"-c:a", true, [](TFFParsedOption& o, QString& e) { return ParseEncoderValue(o, AVMEDIA_TYPE_AUDIO, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.AudioEncoder = o.Text; }},
    {"-c:v", true, [](TFFParsedOption& o, QString& e) { return ParseEncoderValue(o, AVMEDIA_TYPE_VIDEO, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.VideoEncoder = o.Text; }},
    {"-c:s", true, [](TFFParsedOption& o, QString& e) { return ParseEncoderValue(o, AVMEDIA_TYPE_SUBTITLE, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.SubtitleEncoder = o.Text; }},
    {"-scodec", true, [](TFFParsedOption& o, QString& e) { return ParseEncoderValue(o, AVMEDIA_TYPE_SUBTITLE, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.SubtitleEncoder = o.Text; }},
    {"-b:v", true, ParseBitRate,
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.VideoBitRate = o.Number; }},
    {"-q:v", true, [](TFFParsedOption& o, QString& e) { return ParseIntInRange(o.Value, 0, 255, o.Number, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       // The cast loses nothing, since the parser has limited the value to 0..255. The other casts
       // from ParseIntInRange rest on their row's range in the same way, so widening a range means
       // checking its cast.
       s.VideoQScale = static_cast<int32_t>(o.Number);
     }},
    {"-b:a", true, ParseBitRate,
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.AudioBitRate = o.Number; }},
    {"-ac", true, [](TFFParsedOption& o, QString& e) { return ParseIntInRange(o.Value, 1, 64, o.Number, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       s.AudioChannels = static_cast<int32_t>(o.Number);
     }},
    {"-ar", true, [](TFFParsedOption& o, QString& e) { return ParseIntInRange(o.Value, 1, 768000, o.Number, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       s.AudioSampleRate = static_cast<int32_t>(o.Number);
     }},
    {"-r", true, [](TFFParsedOption& o, QString& e) { return ParseRate(o.Value, o.Rational, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.FrameRate = o.Rational; }},
    {"-aspect", true,
     [](TFFParsedOption& o, QString& e) {
       const QRegularExpressionMatch m = Re("^([0-9]+):([0-9]+)$").match(o.Value);
       if (m.hasMatch()) {
         int64_t x = 0, y = 0;
         if (!ParseDigits(m.captured(1), x) || !ParseDigits(m.captured(2), y) || x <= 0 || y <= 0 || x > INT32_MAX ||
             y > INT32_MAX) {
           e = QStringLiteral("\"%1\" is not a positive ratio").arg(o.Value);
           return false;
         }
         // Reduces the ratio without changing it: "1920:1080" becomes 16/9.
         av_reduce(&o.Rational.num, &o.Rational.den, x, y, INT32_MAX);
         return true;
       }
       if (!Re("^[0-9]+(?:\\.[0-9]+)?$").match(o.Value).hasMatch()) {
         e = QStringLiteral("\"%1\" is not an aspect ratio (\"16:9\", \"1.7777\")").arg(o.Value);
         return false;
       }
       const double v = o.Value.toDouble();
       if (!(v > 0) || v > 1000) {
         e = QStringLiteral("\"%1\" is out of range").arg(o.Value);
         return false;
       }
       // Small terms turn a shortened decimal back into the ratio meant: "1.7777" becomes 16/9 and
       // not 17777/10000.
       o.Rational = av_d2q(v, 255);
       return true;
     },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.AspectRatio = o.Rational; }},
    {"-af", true, [](TFFParsedOption& o, QString& e) { return ParseFilterValue(o, false, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.AudioFilters = o.Text; }},
    {"-vf", true, [](TFFParsedOption& o, QString& e) { return ParseFilterValue(o, true, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.VideoFilters = o.Text; }},
    {"-ss", true, [](TFFParsedOption& o, QString& e) { return ParseTime(o.Value, o.Number, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.StartTime = o.Number; }},
    {"-t", true, [](TFFParsedOption& o, QString& e) { return ParseTime(o.Value, o.Number, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.Duration = o.Number; }},
    {"-an", false, nullptr,
     [](const TFFParsedOption&, TFFOutputSettings& s, const TFFApplyContext&) { s.AudioDisabled = true; }},
    {"-vn", false, nullptr,
     [](const TFFParsedOption&, TFFOutputSettings& s, const TFFApplyContext&) { s.VideoDisabled = true; }},
    {"-sn", false, nullptr,
     [](const TFFParsedOption&, TFFOutputSettings& s, const TFFApplyContext&) { s.SubtitleDisabled = true; }},
    {"-f", true,
     [](TFFParsedOption& o, QString& e) {
       // "rawrgb" is accepted without a muxer lookup; the 1 in Number tells Apply about it.
       if (o.Value == QLatin1String("rawrgb")) {
         o.Number = 1;
       } else if (!FindFFMuxer(o.Value)) {
         e = QStringLiteral("unknown output format \"%1\"").arg(o.Value);
         return false;
       }
       o.Text = o.Value;
       return true;
     },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       s.FormatName = o.Text;
       // Assigned in both cases, so a later "-f" naming a muxer can undo an earlier "rawrgb".
       s.RawOutput = o.Number == 1;
     }},
    {"-pix_fmt", true, [](TFFParsedOption& o, QString& e) { return ParsePixelFormat(o, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       s.PixelFormat = static_cast<AVPixelFormat>(o.Number);
     }},
    {"-threads", true,
     [](TFFParsedOption& o, QString& e) {
       // "auto" is another spelling of 0.
       if (o.Value == QLatin1String("auto")) {
         o.Number = 0;
         return true;
       }
       return ParseIntInRange(o.Value, 0, 64, o.Number, e);
     },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       s.Threads = static_cast<int32_t>(o.Number);
     }},
    {"-map", true,
     [](TFFParsedOption& o, QString& e) {
       // "0:N": the stream N of the first input; "0:s:N": its subtitle stream number N.
       const QRegularExpressionMatch m = Re("^0:(s:)?([0-9]{1,4})$").match(o.Value);
       if (!m.hasMatch()) {
         e = QStringLiteral("\"%1\" is not a stream of the first input (\"0:1\", \"0:s:0\")").arg(o.Value);
         return false;
       }
       // At most four digits got through the pattern, so the conversion cannot overflow.
       o.Number = m.captured(2).toInt();
       // Holds "s:" or nothing, and that alone tells Apply which map is meant: "0:s:2" sets the
       // subtitle stream to 2, "0:1" the audio stream to 1. One "-map" of each kind can therefore
       // stand side by side.
       o.Text = m.captured(1);
       return true;
     },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       if (o.Text.isEmpty())
         s.MapAudioStream = static_cast<int32_t>(o.Number);
       else
         s.MapSubtitleStream = static_cast<int32_t>(o.Number);
     }},
    {"-async", true, [](TFFParsedOption& o, QString& e) { return ParseIntInRange(o.Value, 0, 1000000, o.Number, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.AudioSync = o.Number > 0; }},
    {"-vsync", true,
     [](TFFParsedOption& o, QString& e) {
       // Words and digits are two spellings of the same four methods; the number is what is kept.
       static const std::pair<const char*, int> names[] = {
           {"-1", -1}, {"auto", -1}, {"0", 0}, {"passthrough", 0}, {"1", 1}, {"cfr", 1}, {"2", 2}, {"vfr", 2}};
       for (const auto& [name, v] : names) {
         if (o.Value == QLatin1String(name)) {
           o.Number = v;
           return true;
         }
       }
       e = QStringLiteral("\"%1\" is not a video sync method (0, 1, 2, -1, passthrough, cfr, vfr, auto)").arg(o.Value);
       return false;
     },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       s.VideoSync = static_cast<int32_t>(o.Number);
     }},
    {"-target", true, ParseTarget, ApplyTarget},
    {"-fpre", true, [](TFFParsedOption& o, QString& e) { return ReadPresetFile(o.Value, o.Dict, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       // Merged key by key, so options that the preset does not name survive, such as those of a
       // "-target" before it. Those it does name are replaced.
       for (const auto& [key, value] : o.Dict.Items()) s.VideoCodecOptions.Set(key, value);
     }},
    {"-tag:v", true,
     [](TFFParsedOption& o, QString& e) {
       // One to four printable ASCII characters, blanks excluded, so each character is one byte.
       if (!Re("^[\\x21-\\x7e]{1,4}$").match(o.Value).hasMatch()) {
         e = QStringLiteral("\"%1\" is not a codec tag of up to four characters").arg(o.Value);
         return false;
       }
       o.Text = o.Value;
       return true;
     },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) { s.VideoTag = o.Text; }},
    {"-strict", true, [](TFFParsedOption& o, QString& e) { return ParseStrictness(o.Value, o.Number, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       s.Strict = static_cast<int32_t>(o.Number);
     }},
    {"-vstrict", true, [](TFFParsedOption& o, QString& e) { return ParseStrictness(o.Value, o.Number, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       s.VideoStrict = static_cast<int32_t>(o.Number);
     }},
    // WAV past 4 GB: "auto" switches to RF64 when the file grows that large.
    {"-rf64", true,
     [](TFFParsedOption& o, QString& e) {
       if (o.Value != QLatin1String("auto") && o.Value != QLatin1String("always") &&
           o.Value != QLatin1String("never")) {
         e = QStringLiteral("unknown RF64 mode \"%1\" (auto, always or never)").arg(o.Value);
         return false;
       }
       o.Text = o.Value;
       return true;
     },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       // Goes straight to the muxer's options and has no setting of its own.
       s.FormatOptions.Set(QStringLiteral("rf64"), o.Text);
     }},
    {"-astrict", true, [](TFFParsedOption& o, QString& e) { return ParseStrictness(o.Value, o.Number, e); },
     [](const TFFParsedOption& o, TFFOutputSettings& s, const TFFApplyContext&) {
       s.AudioStrict = static_cast<int32_t>(o.Number);
     }},
};

const TFFOptionForm* FindForm(const QString& name) {
  for (const TFFOptionForm& f : kForms)
    if (name == QLatin1String(f.Name)) return &f;
  return nullptr;
}

// Compares with the name in the table row; an option without a row matches nothing.
bool IsOptionNamed(const TFFParsedOption& o, const char* name) {
  return o.Form && std::strcmp(o.Form->Name, name) == 0;
}

// Every "-fpre" line must be an option the video encoder (or every encoder) accepts with that value.
bool CheckPresetOptions(const TFFParsedOption& o, const QString& encoderName, QString& error) {
  // With no encoder named, or with "copy", there is nothing to ask for private options; the
  // context below then knows only the options common to all codecs.
  const AVCodec* codec = encoderName.isEmpty() || encoderName == QLatin1String("copy")
                             ? nullptr
                             : FindFFEncoder(encoderName, AVMEDIA_TYPE_VIDEO);
  TFFCodecContextPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) throw std::bad_alloc();
  TFFLogCapture log;
  for (const auto& [key, value] : o.Dict.Items()) {
    const QByteArray k = key.toUtf8(), v = value.toUtf8();
    // The search flag lets the call reach the encoder's private options as well as the common
    // ones. Setting the option on a scratch context tests name and value together.
    int r = av_opt_set(ctx.get(), k.constData(), v.constData(), AV_OPT_SEARCH_CHILDREN);
    if (r == AVERROR_OPTION_NOT_FOUND && !codec) {
      // No encoder chosen yet: a private option of any video encoder may apply.
      void* opaque = nullptr;
      while (const AVCodec* c = av_codec_iterate(&opaque)) {
        if (c->type != AVMEDIA_TYPE_VIDEO || !av_codec_is_encoder(c) || !c->priv_class) continue;
        // The fake-object search needs only the address of a class pointer, so no encoder has to
        // be opened. It finds names only: on this path the value is not checked.
        const AVClass* cls = c->priv_class;
        if (av_opt_find(&cls, k.constData(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ)) {
          r = 0;
          break;
        }
      }
    }
    if (r < 0) {
      error = QStringLiteral("the preset option %1=%2 is not accepted%3: %4")
                  .arg(key, value, codec ? QStringLiteral(" by %1").arg(QString::fromUtf8(codec->name)) : QString(),
                       log.Text(FFErrorText(r)));
      return false;
    }
  }
  return true;
}

}  // namespace

// Collects the options in a local list, so after any failure FItems is empty and never holds the
// first half of a text.
bool TFFOptions::Parse(const QString& text) {
  FFInitialize();
  FItems.clear();
  FError.clear();
  QStringList tokens;
  QString error;
  if (!TokenizeFFOptions(text, tokens, error)) {
    FError = error;
    return false;
  }
  std::vector<TFFParsedOption> items;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const QString& name = tokens[i];
    const TFFOptionForm* form = FindForm(name);
    if (!form) {
      FError = name.startsWith(QLatin1Char('-'))
                   ? QStringLiteral("Unknown option \"%1\"").arg(name)
                   : QStringLiteral("Unexpected text \"%1\" where an option belongs").arg(name);
      return false;
    }
    TFFParsedOption option;
    option.Form = form;
    option.Name = name;
    if (form->TakesValue) {
      if (i + 1 >= tokens.size()) {
        FError = QStringLiteral("Option \"%1\" needs a value").arg(name);
        return false;
      }
      // The next token is the value whatever it looks like. This lets "-vsync -1" work, and it
      // also means that in "-ss -t" the "-t" is read as a time and refused.
      option.Value = tokens[++i];
      if (!form->Parse(option, error)) {
        FError = QStringLiteral("Option \"%1\": %2").arg(name, error);
        return false;
      }
    }
    items.push_back(std::move(option));
  }
  // Must come before the preset check, because Resolve reads FItems. If that check fails, the list
  // is emptied again.
  FItems = std::move(items);
  // Preset lines are checked against the video encoder the whole text leaves in force.
  const TFFOutputSettings settings = Resolve();
  // Done after the loop because the encoder may follow the preset: in "-fpre file -c:v mpeg4" the
  // lines of the file are judged by mpeg4.
  for (const TFFParsedOption& o : FItems) {
    if (IsOptionNamed(o, "-fpre") && !CheckPresetOptions(o, settings.VideoEncoder, error)) {
      FError = QStringLiteral("Option \"-fpre\": %1").arg(error);
      FItems.clear();
      return false;
    }
  }
  return true;
}

// True only when a target without "pal-" or "ntsc-" stands in the text and no "-r" does. The
// caller can then find out the input's rate before it calls Resolve.
bool TFFOptions::NeedsInputFrameRate() const {
  bool autoTarget = false;
  for (const TFFParsedOption& o : FItems) {
    // A "-r" anywhere settles the norm, even after the target, so the input's rate no longer
    // matters.
    if (IsOptionNamed(o, "-r")) return false;
    if (IsOptionNamed(o, "-target") && o.Rational.num == tnAuto) autoTarget = true;
  }
  return autoTarget;
}

// Makes two passes. The first looks for the deciding rate, where the last "-r" beats the input's
// rate, so a "-r" behind "-target" still counts. The second applies the options in text order to
// fresh settings. The parsed options are not changed.
TFFOutputSettings TFFOptions::Resolve(AVRational InputFrameRate) const {
  TFFApplyContext context;
  context.NormRate = InputFrameRate;
  for (const TFFParsedOption& o : FItems)
    if (IsOptionNamed(o, "-r")) context.NormRate = o.Rational;
  TFFOutputSettings settings;
  for (const TFFParsedOption& o : FItems) o.Form->Apply(o, settings, context);
  return settings;
}

// ---------------------------------------------------------------------------------------------
// The input table

namespace {

// One input option. Unlike the output table it checks and applies in one step, because no input
// option's effect depends on another option or on the input's rate.
struct TFFInputForm {
  const char* Name;
  bool TakesValue;
  // Checks the value and applies it; false with an error (the caller names the option).
  bool (*Apply)(const QString& value, TFFInputSettings& settings, QString& error);
};

const TFFInputForm kInputForms[] = {
    {"-f", true,
     [](const QString& v, TFFInputSettings& s, QString& e) {
       // Both flags are assigned on every "-f", so the last one decides. The two adapter names are
       // the program's own and skip the libavformat lookup.
       s.FrameInput = v == QLatin1String("frameinput");
       s.WaveInput = v == QLatin1String("waveinput");
       if (!s.FrameInput && !s.WaveInput && !av_find_input_format(v.toUtf8().constData())) {
         e = QStringLiteral("unknown input format \"%1\"").arg(v);
         return false;
       }
       s.FormatName = v;
       return true;
     }},
    {"-input_type", true,
     [](const QString& v, TFFInputSettings& s, QString& e) {
       if (v != QLatin1String("canvas")) {
         e = QStringLiteral("unknown input type \"%1\" (canvas)").arg(v);
         return false;
       }
       s.Canvas = true;
       return true;
     }},
    {"-pix_fmt", true,
     [](const QString& v, TFFInputSettings& s, QString& e) {
       // A temporary option lets this table share the parser of the output's "-pix_fmt".
       TFFParsedOption o;
       o.Value = v;
       if (!ParsePixelFormat(o, e)) return false;
       s.PixelFormat = static_cast<AVPixelFormat>(o.Number);
       return true;
     }},
    {"-r", true,
     [](const QString& v, TFFInputSettings& s, QString& e) {
       if (!ParseRate(v, s.FrameRate, e)) return false;
       // ParseRate ensures only a positive rate; this bounds it. "1/200" is 0.005 frames/s and is
       // refused.
       if (av_q2d(s.FrameRate) > 1000 || av_q2d(s.FrameRate) < 0.01) {
         e = QStringLiteral("%1 frames/s is outside 0.01..1000").arg(v);
         return false;
       }
       return true;
     }},
    {"-s", true,
     [](const QString& v, TFFInputSettings& s, QString& e) {
       const QRegularExpressionMatch m = Re("^([0-9]{1,5})x([0-9]{1,5})$").match(v);
       // A text that does not match becomes 0 and so takes the same error path as a zero side.
       // Five digits at most keep the conversion from overflowing.
       const int64_t w = m.hasMatch() ? m.captured(1).toLongLong() : 0;
       const int64_t h = m.hasMatch() ? m.captured(2).toLongLong() : 0;
       if (w <= 0 || h <= 0 || !FFFrameSizeAllowed(w, h)) {
         e = QStringLiteral("\"%1\" is not a frame size (WxH, at most %2 on a side)").arg(v).arg(FFMaxFrameSide);
         return false;
       }
       s.Width = static_cast<int32_t>(w);
       s.Height = static_cast<int32_t>(h);
       return true;
     }},
    {"-ar", true,
     [](const QString& v, TFFInputSettings& s, QString& e) {
       int64_t n = 0;
       // The lower bound is 1000 here, while the output's "-ar" starts at 1.
       if (!ParseIntInRange(v, 1000, 768000, n, e)) return false;
       s.SampleRate = static_cast<int32_t>(n);
       return true;
     }},
    {"-ac", true,
     [](const QString& v, TFFInputSettings& s, QString& e) {
       int64_t n = 0;
       if (!ParseIntInRange(v, 1, 8, n, e)) return false;
       s.Channels = static_cast<int32_t>(n);
       return true;
     }},
    {"-sample_fmt", true,
     [](const QString& v, TFFInputSettings& s, QString& e) {
       // Wave adapters deliver 16-bit samples and their block arithmetic counts two bytes for
       // each, so no other format can be named.
       if (v != QLatin1String("s16")) {
         e = QStringLiteral("\"%1\" is not a sample format of the input (s16)").arg(v);
         return false;
       }
       s.SampleFormat = AV_SAMPLE_FMT_S16;
       return true;
     }},
    {"-ss", true,
     [](const QString& v, TFFInputSettings& s, QString& e) {
       int64_t us = 0;
       if (!ParseTime(v, us, e)) return false;
       s.StartTime = us;
       return true;
     }},
    {"-accurate_seek", false,
     [](const QString&, TFFInputSettings& s, QString&) {
       s.AccurateSeek = true;
       return true;
     }},
    {"-threads", true,
     [](const QString& v, TFFInputSettings& s, QString& e) {
       int64_t n = 0;
       // The word "auto", which the output's "-threads" knows, is refused here; 0 has to be
       // written as a digit.
       if (!ParseIntInRange(v, 0, 64, n, e)) return false;
       s.Threads = static_cast<int32_t>(n);
       return true;
     }},
};

}  // namespace

// Resets the stored settings to their defaults first and works on a local copy, so a failed parse
// leaves defaults and not the options read up to the error.
bool TFFInputOptions::Parse(const QString& text) {
  FFInitialize();
  FSettings = TFFInputSettings();
  FError.clear();
  QStringList tokens;
  QString error;
  if (!TokenizeFFOptions(text, tokens, error)) {
    FError = error;
    return false;
  }
  TFFInputSettings settings;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const QString& name = tokens[i];
    const TFFInputForm* form = nullptr;
    for (const TFFInputForm& f : kInputForms)
      if (name == QLatin1String(f.Name)) form = &f;
    if (!form) {
      FError = name.startsWith(QLatin1Char('-'))
                   ? QStringLiteral("Unknown input option \"%1\"").arg(name)
                   : QStringLiteral("Unexpected text \"%1\" where an option belongs").arg(name);
      return false;
    }
    QString value;
    if (form->TakesValue) {
      if (i + 1 >= tokens.size()) {
        FError = QStringLiteral("Option \"%1\" needs a value").arg(name);
        return false;
      }
      value = tokens[++i];
    }
    if (!form->Apply(value, settings, error)) {
      FError = QStringLiteral("Option \"%1\": %2").arg(name, error);
      return false;
    }
  }
  // Can be tested only after the loop, since "-s" may stand before or after "-f frameinput". A
  // wave input needs no such test: WaveInputStart falls back to 44100 Hz and two channels.
  if (settings.FrameInput && (settings.Width <= 0 || settings.Height <= 0)) {
    FError = QStringLiteral("A frame input needs its size (\"-s WxH\")");
    return false;
  }
  FSettings = settings;
  return true;
}
