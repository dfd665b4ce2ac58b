// The numeric edit fields with spin buttons: TsVxSpinEdit (integers, often with a unit suffix such
// as "%"), TsVxDecimalSpinEdit (decimals with a fixed number of places) and TsDurationSpinEdit
// (milliseconds written as hours, minutes and seconds). Each keeps its number in the edit text:
// reading Value parses the current text tolerantly (a read may rewrite an unreadable text), writing
// Value clamps and rewrites it. Equal bounds mean no range. A typed number outside the range is read
// as typed until the field is left, which clamps it. No text makes a control raise.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/widgets/SpinEdit.h"

class TsVxSpinEdit : public TsBaseSpinEdit {
  Q_OBJECT
public:
  explicit TsVxSpinEdit(QWidget* Parent = nullptr);

  QString AddChar() const { return FAddChar; }
  // Rewrites the text as the current value followed by the new suffix.
  void SetAddChar(const QString& Value);
  int32_t MinValue() const { return FMinValue; }
  void SetMinValue(int32_t Value) { FMinValue = Value; }
  int32_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(int32_t Value) { FMaxValue = Value; }
  int32_t LastGoodValue() const { return FLastGoodValue; }
  int32_t Increment() const { return FIncrement; }
  void SetIncrement(int32_t Value) { FIncrement = Value; }

  // Empty text or no number at its start: MinValue. Text that is no whole number ("5-3"): the
  // clamped last good value, written back as the text when MinValue >= 0.
  int32_t Value();
  void SetValue(int32_t Value);
  // The text cut at the first character that is no sign, digit, "," or decimal separator.
  QString TextTrim() const;
  int32_t ClampValue(int64_t Value) const;

protected:
  void UpClick() override;
  void DownClick() override;
  void KeyPress(QChar& Key) override;
  void Change() override;
  void DoExit() override;
  void MouseWheel(int32_t Delta) override;

private:
  void StepBy(int64_t Delta);
  void WriteValue(int32_t Value);

  QString FAddChar;
  int32_t FMinValue = 0;
  int32_t FMaxValue = 0;
  int32_t FLastGoodValue = 0;
  int32_t FIncrement = 1;
};

class TsVxDecimalSpinEdit : public TsBaseSpinEdit {
  Q_OBJECT
public:
  explicit TsVxDecimalSpinEdit(QWidget* Parent = nullptr);

  QString AddChar() const { return FAddChar; }
  void SetAddChar(const QString& Value);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double Value);
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value);
  double Increment() const { return FIncrement; }
  void SetIncrement(double Value);
  int32_t DecimalPlaces() const { return FDecimalPlaces; }
  // Rewrites the text with the clamped current value.
  void SetDecimalPlaces(int32_t Value);

  // The number of the text, else the clamped last good value (the text stays as it is).
  double Value();
  // Clamped, written with DecimalPlaces decimals and the suffix; values that are not finite are
  // ignored.
  void SetValue(double Value);
  QString TextTrim() const;
  double ClampValue(double Value) const;

protected:
  void UpClick() override;
  void DownClick() override;
  void KeyPress(QChar& Key) override;
  void Change() override;
  void DoExit() override;
  void MouseWheel(int32_t Delta) override;

private:
  QString FAddChar;
  double FOldValue = 0;
  double FMinValue = 0;
  double FMaxValue = 0;
  double FIncrement = 1.0;
  int32_t FDecimalPlaces = 2;
};

class TsDurationSpinEdit : public TsBaseSpinEdit {
  Q_OBJECT
public:
  explicit TsDurationSpinEdit(QWidget* Parent = nullptr);

  int64_t MinValue() const { return FMinValue; }
  void SetMinValue(int64_t Value) { FMinValue = Value; }
  int64_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(int64_t Value) { FMaxValue = Value; }
  int64_t Increment() const { return FIncrement; }
  void SetIncrement(int64_t Value) { FIncrement = Value; }

  int64_t Value();
  void SetValue(int64_t Value);
  int64_t ClampValue(int64_t Value) const;

  // "[h:]mm:ss.f": 0 -> "0.0", 65000 -> "1:05.0", 3661250 -> "1:01:01.25"; "." whatever the locale,
  // trailing zeros of the milliseconds cut down to one digit. A negative value is written with "-".
  static QString DurationToStr(int64_t Ms);
  // Reads "[[h:]m:]s[.f]" from its right end; "," and "." are both decimal separators, other
  // characters are skipped, fields left of the hours are ignored. Fails (false) on an empty field
  // closed by ":" ("1:", ":", "1::2") and on a total beyond 64 bits; an hours or minutes field that
  // is no 32-bit whole number, or seconds beyond 64-bit milliseconds, read as 0.
  static bool TryStrToDuration(const QString& S, int64_t& Ms);
  // As TryStrToDuration; raises EConvertError when it fails.
  static int64_t StrToDuration(const QString& S);
  // The field under a caret ending at CaretEnd: 0 seconds, 1 minutes, 2 hours (the number of ":"
  // right of it, at most 2).
  static int32_t DurationFieldAt(const QString& Text, int32_t CaretEnd);
  // Width of the value's text in the control's font, plus 26.
  int32_t GetOptimalWidth();

protected:
  void UpClick() override;
  void DownClick() override;
  void DoExit() override;
  void MouseWheel(int32_t Delta) override;

private:
  void Step(bool Up);

  int64_t FMinValue = 0;
  int64_t FMaxValue = 0;
  int64_t FLastGoodValue = 0;
  int64_t FIncrement = 1;
};
