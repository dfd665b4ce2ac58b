#include "platform/base/Conversions.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace {

// A finite double as decimal digits: Value = 0.D1D2D3... x 10^Point, without leading or trailing
// zeros in Digits (empty for zero).
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  int Point = 0;
};

// The exact decimal expansion of a finite double (at most 767 significant digits).
TDecimal ExactDecimal(double value) {
  TDecimal d;
  d.Negative = std::signbit(value);
  value = std::fabs(value);
  if (value == 0) return d;
  char buf[800];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 766);
  const std::string text(buf, res.ptr);
  const size_t e = text.find('e');
  d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
  d.Point = std::stoi(text.substr(e + 1)) + 1;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

// Whether the exact decimal expansion of a finite, non-zero double has at most Count significant
// digits (an estimate from above: false may also be said of a few that have exactly Count).
bool ShortExpansion(double value, int Count) {
  int exponent = 0;
  const double m = std::frexp(std::fabs(value), &exponent);
  auto mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
  int e = exponent - 53;
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++e;
  }
  const double bits = std::log2(static_cast<double>(mantissa)) + 1;
  // value = mantissa x 2^e: an integer of (bits + e) binary digits, or mantissa x 5^-e / 10^-e.
  const double digits = e >= 0 ? (bits + e) * 0.30103 : bits * 0.30103 + (-e) * 0.69898;
  return digits + 1 <= Count;
}

// The leading significant digits of a finite double, exact up to the 20th: every rounding here keeps
// at most 18 digits and reads the next. Beyond the 20th, Digits may stop early, with a digit other
// than zero where the exact expansion goes on. A rendering to 40 digits gives them: it is the exact
// expansion when that is short, and elsewhere its first 20 digits are exact wherever a later one is
// not zero (its rounding carried no further); only else is the exact expansion written out.
TDecimal LeadingDecimal(double value) {
  constexpr int Rendered = 40, Exact = 20;
  if (value == 0) return ExactDecimal(value);
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, Rendered - 1);
  if (res.ec != std::errc()) return ExactDecimal(value);
  const char* e = std::find(buf, res.ptr, 'e');
  if (e == res.ptr || e - buf != Rendered + 1) return ExactDecimal(value);
  TDecimal d;
  d.Negative = std::signbit(value);
  d.Digits.reserve(Rendered);
  d.Digits += buf[0];
  d.Digits.append(buf + 2, static_cast<size_t>(e - (buf + 2)));
  int exponent = 0;
  if (std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), res.ptr, exponent).ec != std::errc()) return ExactDecimal(value);
  d.Point = exponent + 1;
  const bool later = d.Digits.find_first_not_of('0', Exact) != std::string::npos;
  if (!later && !ShortExpansion(value, Rendered)) return ExactDecimal(value);
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

// Keeps `keep` significant digits, rounding half away from zero.
void RoundDigits(TDecimal& d, int keep) {
  if (keep >= static_cast<int>(d.Digits.size())) return;
  if (keep < 0) {
    d.Digits.clear();
    return;
  }
  const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
  d.Digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') d.Digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.Digits[static_cast<size_t>(i)];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Point;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

QString NonFinite(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

char DigitAt(const TDecimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(index)] : '0';
}

// The integer part of d (after rounding) as digits without leading zeros; "" for zero.
std::string IntegerDigits(const TDecimal& d) {
  std::string s;
  for (int i = 0; i < d.Point; ++i) s += DigitAt(d, i);
  return s;
}

// Scientific notation: mantissa without trailing zeros, "E", exponent without padding.
QString Scientific(const TDecimal& d, QChar separator) {
  QString s;
  if (d.Negative) s += QLatin1Char('-');
  s += QLatin1Char(d.Digits[0]);
  if (d.Digits.size() > 1) {
    s += separator;
    s += QString::fromLatin1(d.Digits.data() + 1, static_cast<qsizetype>(d.Digits.size() - 1));
  }
  s += QLatin1Char('E');
  s += QString::number(d.Point - 1);
  return s;
}

// The decimal of a finite, normal double rounded to Keep (at most 15) significant digits, half away
// from zero, as RoundDigits gives it from LeadingDecimal, read from the double's shortest and
// 17-digit renderings: false where those do not settle it (the 17-digit rendering's last digit is 0,
// which may hide a carry into the 16th). A shortest rendering of at most Keep digits is the rounded
// decimal itself: the double lies within half an ulp of it, far nearer than half a unit of the
// Keep-th digit. Else the 17-digit rendering's first 16 digits are exact unless its rounding carried
// into them, and the digit after the Keep-th decides.
bool ShortRoundedDecimal(double value, int keep, TDecimal& d) {
  const double magnitude = std::fabs(value);
  if (keep > 15 || !(magnitude >= std::numeric_limits<double>::min())) return false;
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  if (res.ec != std::errc()) return false;
  char digits[20];
  int count = 0;
  const char* p = buf;
  for (; p != res.ptr && *p != 'e'; ++p)
    if (*p != '.' && count < 20) digits[count++] = *p;
  if (p == res.ptr || count > 17) return false;
  int exponent = 0;
  if (std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent).ec != std::errc()) return false;
  if (count > keep) {
    res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 16);
    // "d.dddddddddddddddde±x": 17 digits, the exponent after index 18.
    if (res.ec != std::errc() || res.ptr - buf < 20 || buf[18] != 'e' || buf[17] == '0') return false;
    if (std::from_chars(buf + 19 + (buf[19] == '+' ? 1 : 0), res.ptr, exponent).ec != std::errc()) return false;
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 16);
    const bool up = digits[keep] >= '5';
    count = keep;
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = '1';
        ++exponent;
      }
    }
  }
  while (count > 0 && digits[count - 1] == '0') --count;
  d.Negative = std::signbit(value);
  d.Digits.assign(digits, size_t(count));
  d.Point = exponent + 1;
  return true;
}

QString General(double value, int precision, QChar separator) {
  if (!std::isfinite(value)) return NonFinite(value);
  TDecimal d;
  if (!ShortRoundedDecimal(value, std::clamp(precision, 1, 18), d)) {
    d = LeadingDecimal(value);
    RoundDigits(d, std::clamp(precision, 1, 18));
  }
  if (d.Digits.empty()) return QStringLiteral("0");
  if (d.Point < -4 || d.Point > precision) return Scientific(d, separator);
  const auto count = static_cast<qsizetype>(d.Digits.size());
  QString s;
  s.reserve(count + std::max(d.Point, 0) + 8);
  if (d.Negative) s += QLatin1Char('-');
  if (d.Point <= 0) {
    s += QLatin1Char('0');
    s += separator;
    for (int i = d.Point; i < 0; ++i) s += QLatin1Char('0');
    s += QLatin1StringView(d.Digits.data(), count);
    return s;
  }
  s += QLatin1StringView(d.Digits.data(), std::min<qsizetype>(count, d.Point));
  for (qsizetype i = count; i < d.Point; ++i) s += QLatin1Char('0');
  if (count > d.Point) {
    s += separator;
    s += QLatin1StringView(d.Digits.data() + d.Point, count - d.Point);
  }
  return s;
}

QString Fixed(double value, int precision, int digits, QChar separator) {
  if (!std::isfinite(value)) return NonFinite(value);
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 0, 18);
  TDecimal d = LeadingDecimal(value);
  RoundDigits(d, std::min(precision, d.Point + digits));
  if (!d.Digits.empty() && d.Point > precision) return Scientific(d, separator);
  QString s;
  if (d.Negative && !d.Digits.empty()) s += QLatin1Char('-');
  const std::string integer = IntegerDigits(d);
  s += integer.empty() ? QStringLiteral("0") : QString::fromStdString(integer);
  if (digits > 0) {
    s += separator;
    for (int k = 0; k < digits; ++k) s += QLatin1Char(DigitAt(d, d.Point + k));
  }
  return s;
}

// ---- FormatFloat pictures ----

struct TPictureToken {
  enum Kind { Literal, IntDigit, Point, FracDigit } Type;
  QString Text;  // Literal only
};

struct TPicture {
  std::vector<TPictureToken> Tokens;
  int IntPlaceholders = 0;
  int MinInt = 0;
  int FracPlaceholders = 0;
  int MinFrac = 0;
  bool Thousands = false;
};

TPicture ParsePicture(const QString& pattern) {
  TPicture p;
  bool afterPoint = false;
  int firstIntZero = -1;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const qsizetype end = pattern.indexOf(c, i + 1);
      const qsizetype stop = end < 0 ? pattern.size() : end;
      p.Tokens.push_back({TPictureToken::Literal, pattern.mid(i + 1, stop - i - 1)});
      i = stop;
    } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      if (afterPoint) {
        p.Tokens.push_back({TPictureToken::FracDigit, {}});
        ++p.FracPlaceholders;
        if (c == QLatin1Char('0')) p.MinFrac = p.FracPlaceholders;
      } else {
        p.Tokens.push_back({TPictureToken::IntDigit, {}});
        if (c == QLatin1Char('0') && firstIntZero < 0) firstIntZero = p.IntPlaceholders;
        ++p.IntPlaceholders;
      }
    } else if (c == QLatin1Char('.') && !afterPoint) {
      p.Tokens.push_back({TPictureToken::Point, {}});
      afterPoint = true;
    } else if (c == QLatin1Char(',')) {
      p.Thousands = true;
    } else {
      p.Tokens.push_back({TPictureToken::Literal, QString(c)});
    }
  }
  p.MinInt = firstIntZero < 0 ? 0 : p.IntPlaceholders - firstIntZero;
  return p;
}

QString GroupThousands(const QString& digits, QChar separator) {
  QString s;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += separator;
    s += digits[i];
  }
  return s;
}

QString ApplyPicture(const QString& pattern, double value, const TFormatSettings& settings) {
  if (pattern.isEmpty()) return FloatToStr(value, settings);
  if (!std::isfinite(value)) return NonFinite(value);
  const TPicture p = ParsePicture(pattern);
  TDecimal d = LeadingDecimal(value);
  RoundDigits(d, std::min(15, d.Point + p.FracPlaceholders));

  QString integer = QString::fromStdString(IntegerDigits(d));
  if (integer.size() < p.MinInt) integer.prepend(QString(p.MinInt - integer.size(), QLatin1Char('0')));
  if (p.Thousands) integer = GroupThousands(integer, settings.ThousandSeparator);
  QString fraction;
  for (int k = 0; k < p.FracPlaceholders; ++k) fraction += QLatin1Char(DigitAt(d, d.Point + k));
  while (fraction.size() > p.MinFrac && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);

  QString s;
  if (d.Negative && !d.Digits.empty()) s += QLatin1Char('-');
  bool integerWritten = false;
  int fracIndex = 0;
  for (const TPictureToken& t : p.Tokens) {
    switch (t.Type) {
      case TPictureToken::Literal:
        s += t.Text;
        break;
      case TPictureToken::IntDigit:
        if (!integerWritten) s += integer;
        integerWritten = true;
        break;
      case TPictureToken::Point:
        if (!integerWritten) s += integer;
        integerWritten = true;
        if (!fraction.isEmpty()) s += settings.DecimalSeparator;
        break;
      case TPictureToken::FracDigit:
        if (fracIndex < fraction.size()) s += fraction[fracIndex];
        ++fracIndex;
        break;
    }
  }
  return s;
}

// ---- Readers ----

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool ParseFloat(const QString& text, double& value, QChar separator) {
  const QString s = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) negative = s[i++] == QLatin1Char('-');
  std::string intDigits, fracDigits;
  while (i < s.size() && IsDigit(s[i])) intDigits += static_cast<char>(s[i++].unicode());
  if (i < s.size() && s[i] == separator) {
    ++i;
    while (i < s.size() && IsDigit(s[i])) fracDigits += static_cast<char>(s[i++].unicode());
  }
  if (intDigits.empty() && fracDigits.empty()) return false;
  std::string expDigits;
  bool expNegative = false;
  if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
    ++i;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
      expNegative = s[i++] == QLatin1Char('-');
    while (i < s.size() && IsDigit(s[i])) expDigits += static_cast<char>(s[i++].unicode());
    if (expDigits.empty()) return false;
  }
  if (i != s.size()) return false;

  std::string ascii = (intDigits.empty() ? std::string("0") : intDigits) + "." + fracDigits;
  if (!expDigits.empty()) ascii += std::string("e") + (expNegative ? "-" : "") + expDigits;
  double v = 0;
  const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (res.ptr != ascii.data() + ascii.size()) return false;
  if (res.ec == std::errc::result_out_of_range) {
    // Decide between a value too large (refused) and one too small (zero) by the position of the
    // first significant digit.
    const std::string all = intDigits + fracDigits;
    const size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) {
      v = 0;
    } else {
      const long long exponent = expDigits.size() > 6 ? 1000000 : std::stoll(expDigits.empty() ? "0" : expDigits);
      const long long magnitude = static_cast<long long>(intDigits.size()) - 1 - static_cast<long long>(first) +
                                  (expNegative ? -exponent : exponent);
      if (magnitude >= 0) return false;
      v = 0;
    }
  } else if (res.ec != std::errc()) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

// Integers of `bits` width (32 or 64): see TryStrToInt64.
bool ParseInteger(const QString& s, int bits, int64_t& value) {
  qsizetype i = 0;
  while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) negative = s[i++] == QLatin1Char('-');
  bool hex = false;
  if (i < s.size() && s[i] == QLatin1Char('$')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == QLatin1Char('0') &&
             (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return false;
  const uint64_t widthMask = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
  uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (hex && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return false;
    const uint64_t base = hex ? 16 : 10;
    if (magnitude > (widthMask - static_cast<uint64_t>(digit)) / base) return false;
    magnitude = magnitude * base + static_cast<uint64_t>(digit);
  }
  if (hex) {
    // The bit pattern of the width, then the sign.
    uint64_t bitsValue = negative ? (~magnitude + 1) & widthMask : magnitude;
    if (bits == 32) {
      value = static_cast<int32_t>(static_cast<uint32_t>(bitsValue));
    } else {
      value = static_cast<int64_t>(bitsValue);
    }
    return true;
  }
  const uint64_t limit = (uint64_t(1) << (bits - 1)) - (negative ? 0 : 1);
  if (magnitude > limit) return false;
  value = negative ? static_cast<int64_t>(~magnitude + 1) : static_cast<int64_t>(magnitude);
  return true;
}

[[noreturn]] void RaiseNotInteger(const QString& s) {
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

}  // namespace

QString FloatToStr(double Value) { return FloatToStr(Value, FormatSettings()); }

QString FloatToStr(double Value, const TFormatSettings& Settings) {
  return General(Value, 15, Settings.DecimalSeparator);
}

QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits) {
  return FloatToStrF(Value, Format, Precision, Digits, FormatSettings());
}

QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& Settings) {
  if (Format == ffFixed) return Fixed(Value, Precision, Digits, Settings.DecimalSeparator);
  return General(Value, Precision, Settings.DecimalSeparator);
}

QString FormatFloat(const QString& Pattern, double Value) { return FormatFloat(Pattern, Value, FormatSettings()); }

QString FormatFloat(const QString& Pattern, double Value, const TFormatSettings& Settings) {
  return ApplyPicture(Pattern, Value, Settings);
}

bool TryStrToFloat(const QString& S, double& Value) { return ParseFloat(S, Value, DecimalSeparator()); }

bool TryStrToFloat(const QString& S, double& Value, const TFormatSettings& Settings) {
  return ParseFloat(S, Value, Settings.DecimalSeparator);
}

double StrToFloat(const QString& S) { return StrToFloat(S, FormatSettings()); }

double StrToFloat(const QString& S, const TFormatSettings& Settings) {
  double v = 0;
  if (!ParseFloat(S, v, Settings.DecimalSeparator))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
  return v;
}

double StrToFloatDef(const QString& S, double Default) { return StrToFloatDef(S, Default, FormatSettings()); }

double StrToFloatDef(const QString& S, double Default, const TFormatSettings& Settings) {
  double v = 0;
  return ParseFloat(S, v, Settings.DecimalSeparator) ? v : Default;
}

bool TryStrToInt64(const QString& S, int64_t& Value) { return ParseInteger(S, 64, Value); }

int64_t StrToInt64(const QString& S) {
  int64_t v = 0;
  if (!ParseInteger(S, 64, v)) RaiseNotInteger(S);
  return v;
}

int64_t StrToInt64Def(const QString& S, int64_t Default) {
  int64_t v = 0;
  return ParseInteger(S, 64, v) ? v : Default;
}

bool TryStrToInt(const QString& S, int32_t& Value) {
  int64_t v = 0;
  if (!ParseInteger(S, 32, v)) return false;
  Value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(const QString& S) {
  int32_t v = 0;
  if (!TryStrToInt(S, v)) RaiseNotInteger(S);
  return v;
}

int32_t StrToIntDef(const QString& S, int32_t Default) {
  int32_t v = 0;
  return TryStrToInt(S, v) ? v : Default;
}

QString DateToStr(TDateTime Value) {
  QDate date;
  QTime time;
  if (!DecodeDateTime(Value, date, time)) return QString();
  return QLocale::system().toString(date, FormatSettings().ShortDateFormat);
}

QString TimeToStr(TDateTime Value) {
  QDate date;
  QTime time;
  if (!DecodeDateTime(Value, date, time)) return QString();
  return QLocale::system().toString(time, FormatSettings().LongTimeFormat);
}
