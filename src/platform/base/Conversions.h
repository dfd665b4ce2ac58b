// Number and date texts in the program's own formats, independent of the C library's locale.
//
// Writers use the process-wide FormatSettings (or the settings passed in); readers accept the
// decimal separator of those settings. Floating-point texts are made from the exact decimal value
// of the double, rounded once, halves away from zero (1.125 -> "1.13" with two decimals, while
// 2.675, really 2.67499999..., gives "2.67").
#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/DateTimeUtils.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"

enum TFloatFormat {
  ffGeneral,  // the shortest of fixed and scientific notation, at most Precision significant digits
  ffFixed,    // fixed notation with exactly Digits decimals, at most Precision significant digits
};

// General format with 15 significant digits: fixed notation for magnitudes from 0.00001 up to 15
// integer digits ("0.333333333333333", "123456789012345"), otherwise a mantissa without trailing
// zeros, "E" and the exponent ("1.5E-6", "1E15"). Values that are not finite give "NAN", "INF" and
// "-INF", which the readers refuse.
QString FloatToStr(double Value);
QString FloatToStr(double Value, const TFormatSettings& Settings);

// ffGeneral: as FloatToStr with Precision significant digits (1..18); Digits is not used.
// ffFixed: Digits decimals (0..18) after rounding to at most Precision significant digits; when the
// integer part needs more than Precision digits the value is written as ffGeneral does in
// scientific notation. A value that rounds to zero has no minus sign.
QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);
QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& Settings);

// Formats Value by a picture such as "0.00", "#,##0.0#" or "0.0 'сек.'":
//   0   a digit, "0" where the value has none;   #   a digit, nothing where the value has none;
//   .   the decimal separator (the first one);   ,   group the integer part by thousands;
//   '...' and "..." literal text; any other character is copied as it stands.
// Integer digits beyond the placeholders are written at the first one. The value is rounded to
// the decimals of the picture (at most 15 significant digits), halves away from zero, and a
// negative non-zero result starts with "-". An empty picture gives FloatToStr.
QString FormatFloat(const QString& Pattern, double Value);
QString FormatFloat(const QString& Pattern, double Value, const TFormatSettings& Settings);

// Reads an optional sign, digits with at most one decimal separator of the settings and an
// optional exponent ("1e3", "2.5E-4"); blanks around the number are allowed. Thousands separators,
// "inf", "nan", hexadecimal and trailing junk are refused, and so is a value beyond the range of a
// double; a value too small for it reads as 0.
bool TryStrToFloat(const QString& S, double& Value);
bool TryStrToFloat(const QString& S, double& Value, const TFormatSettings& Settings);
// As TryStrToFloat; a text that does not convert raises EConvertError.
double StrToFloat(const QString& S);
double StrToFloat(const QString& S, const TFormatSettings& Settings);
// As TryStrToFloat; a text that does not convert gives Default.
double StrToFloatDef(const QString& S, double Default);
double StrToFloatDef(const QString& S, double Default, const TFormatSettings& Settings);

// Integer texts: leading blanks, an optional sign, then decimal digits or hexadecimal digits after
// "$", "0x" or "0X" ("$1F" = 31). Hexadecimal gives the bit pattern of the width (so
// "$FFFFFFFFFFFFFFFF" is -1); a decimal value outside the range, too many hexadecimal digits and
// anything else fail.
bool TryStrToInt64(const QString& S, int64_t& Value);
int64_t StrToInt64(const QString& S);  // raises EConvertError
int64_t StrToInt64Def(const QString& S, int64_t Default);
bool TryStrToInt(const QString& S, int32_t& Value);
int32_t StrToInt(const QString& S);  // raises EConvertError
int32_t StrToIntDef(const QString& S, int32_t Default);

// The date part in the short date format and the time of day in the long time format of the
// process-wide settings. An invalid TDateTime gives "".
QString DateToStr(TDateTime Value);
QString TimeToStr(TDateTime Value);
