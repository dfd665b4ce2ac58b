// Format: fills the program's message templates ("Поиск: найдено %d треков",
// "DVD-диск "%S" не найден.") with texts and integers.
//
//   %s, %S  the next argument, which must be a text
//   %d, %D  the next argument, which must be an integer (64-bit, written in decimal)
//   %%      one "%"
//
// A missing argument, an argument of the wrong kind and any other "%" sequence raise EConvertError.
// Arguments beyond those the template uses are ignored.
#pragma once

#include <QString>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "platform/base/Exceptions.h"

// One argument of Format: a text or an integer.
class TFormatArg {
public:
  TFormatArg(const QString& text) : FIsText(true), FText(text) {}
  TFormatArg(const char16_t* text) : FIsText(true), FText(QString::fromUtf16(text)) {}
  TFormatArg(const char* utf8) : FIsText(true), FText(QString::fromUtf8(utf8)) {}
  template <std::integral T>
  requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, char8_t> &&
           !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>)
      TFormatArg(T value)
      : FIsText(false), FInteger(static_cast<int64_t>(value)) {}

  bool IsText() const { return FIsText; }
  const QString& Text() const { return FText; }
  int64_t Integer() const { return FInteger; }

private:
  bool FIsText;
  QString FText;
  int64_t FInteger = 0;
};

QString Format(const QString& Template, std::initializer_list<TFormatArg> Args);
