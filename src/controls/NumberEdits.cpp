/*
 * Keeps each field's number in its text: a read parses, a write formats, and the last readable
 * number stands in when parsing fails. Steps and wheel turns read the value, add an amount and
 * write the result through a clamping setter. In the integer and decimal fields KeyPress filters
 * typing and Change restores a damaged suffix; in all three DoExit applies the range that typing
 * may exceed. Reading can alter the text or the remembered number, so the getters are not const.
 */
#include "controls/NumberEdits.h"

#include <QApplication>
#include <QFontMetrics>
#include <cmath>
#include <limits>

#include "platform/base/Conversions.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/MathUtils.h"

namespace {

// Below Min gives Min, else above Max gives Max (also when the bounds are crossed).
template <class T>
T SpinClamp(T Value, T Min, T Max) {
  // std::clamp needs ordered bounds; these tests stay defined without them. With Min 10 and Max 0,
  // 5 gives 10 and 12 gives 0.
  if (Value < Min) return Min;
  if (Value > Max) return Max;
  return Value;
}

bool SpinIsDigit(QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); }

// The text up to the first character outside the set: digits, the decimal separator and Extra.
QString SpinCut(const QString& Text, QLatin1String Extra) {
  const QChar sep = DecimalSeparator();
  qsizetype i = 0;
  while (i < Text.size()) {
    const QChar c = Text.at(i);
    if (!SpinIsDigit(c) && c != sep && !QString(Extra).contains(c)) break;
    ++i;
  }
  // With a suffix, "12 %" gives "12"; a text that starts with a space gives an empty string.
  return Text.left(i);
}

// Keeps signs and digits; ".", "," and the decimal separator become the decimal separator.
QString SpinNormalizeNumberText(const QString& Text) {
  const QChar sep = DecimalSeparator();
  QString out;
  for (const QChar c : Text) {
    if (SpinIsDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-'))
      out += c;
    else if (c == QLatin1Char('.') || c == QLatin1Char(',') || c == sep)
      out += sep;
  }
  return out;
}

// Rule of the minus key shared by the integer and the decimal field: refused unless the whole text
// is selected, or the caret is at 0 and the text has no "-" yet.
bool SpinMinusAllowed(const TsBaseSpinEdit& Edit) {
  const QString text = Edit.Text();
  // An empty text also passes here, since a selection of length 0 covers it.
  if (Edit.SelLength() >= text.size() && Edit.SelStart() == 0) return true;
  return Edit.SelStart() == 0 && !text.contains(QLatin1Char('-'));
}

// Covers codes such as Backspace (8) and Enter (13), which the key filters treat apart from
// printable characters.
bool SpinIsControl(QChar Key) { return Key.unicode() < 32; }

// Swallows what a disabled editor must not type (printable keys and Backspace).
void SpinEditorRule(const TsBaseSpinEdit& Edit, QChar& Key) {
  if (!Edit.EditorEnabled() && (!SpinIsControl(Key) || Key.unicode() == 8)) Key = QChar(0);
}

// Removes every Suffix, then every trimmed Suffix, appends Suffix and puts the caret before it.
// False when the repair does not apply.
bool SpinRepairSuffix(TsBaseSpinEdit& Edit, const QString& Suffix) {
  const QString text = Edit.Text();
  // A text emptied by the user stays empty, and a field without focus is left alone. If SetText
  // below raises Change again, the nested call finds the suffix in place and stops here.
  if (!Edit.hasFocus() || Suffix.isEmpty() || text.isEmpty() || text.endsWith(Suffix)) return false;
  QString repaired = text;
  // With the suffix " %", a digit typed at the end gives "50 %7", which becomes "507 %" with the
  // caret after the 7. If the space was deleted, "50%" holds only the trimmed suffix, so that is
  // removed too and "50 %" results.
  repaired.remove(Suffix);
  const QString trimmed = Suffix.trimmed();
  if (!trimmed.isEmpty()) repaired.remove(trimmed);
  repaired += Suffix;
  Edit.SetText(repaired);
  Edit.SetSelStart(static_cast<int32_t>(repaired.size() - Suffix.size()));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TsVxSpinEdit

TsVxSpinEdit::TsVxSpinEdit(QWidget* Parent) : TsBaseSpinEdit(Parent) {}

int32_t TsVxSpinEdit::ClampValue(int64_t Value) const {
  // Takes 64 bits so that a step's sum arrives before it is narrowed. With equal bounds only the
  // 32-bit limits apply.
  if (FMaxValue != FMinValue) Value = SpinClamp<int64_t>(Value, FMinValue, FMaxValue);
  return static_cast<int32_t>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

QString TsVxSpinEdit::TextTrim() const { return SpinCut(Text(), QLatin1String("+,-.")); }

int32_t TsVxSpinEdit::Value() {
  const QString text = Text();
  if (text.isEmpty()) return FMinValue;
  // Separators, signs and ":" stay in the cut so that "5.3" or "1:30" fails as a whole instead of
  // being read as 5 or 1.
  const QString cut = SpinCut(text, QLatin1String("+,-.:"));
  if (cut.isEmpty()) return FMinValue;
  int32_t value = 0;
  if (TryStrToInt(cut, value)) {
    // Stored as typed, even outside the range; the clamp comes only when the number is needed as a
    // fallback.
    FLastGoodValue = value;
    return value;
  }
  FLastGoodValue = ClampValue(FLastGoodValue);
  const int32_t result = FLastGoodValue;
  // Change reads the value after an edit, so rewriting here would wipe a lone "-" while a negative
  // number is being typed. A field with a negative minimum therefore keeps its text.
  if (FMinValue >= 0) SetText(QString::number(result) + FAddChar);
  return result;
}

void TsVxSpinEdit::WriteValue(int32_t Value) {
  FLastGoodValue = ClampValue(Value);
  SetText(QString::number(FLastGoodValue) + FAddChar);
}

void TsVxSpinEdit::SetValue(int32_t Value) {
  // Compared before clamping: an equal value leaves the text as typed, so "007" survives
  // SetValue(7).
  if (Value == this->Value()) return;
  WriteValue(Value);
}

void TsVxSpinEdit::SetAddChar(const QString& Value) {
  if (Value == FAddChar) return;
  const int32_t current = this->Value();
  // Must precede SetText: a Change raised by it with the old suffix still stored would make
  // SpinRepairSuffix append that one again.
  FAddChar = Value;
  SetText(QString::number(current) + FAddChar);
}

// Near a bound the step lands on it: 98 plus 5 with a maximum of 100 gives 100.
void TsVxSpinEdit::StepBy(int64_t Delta) { SetValue(ClampValue(SatAdd(Value(), Delta))); }

void TsVxSpinEdit::UpClick() {
  if (BeginStep(true)) StepBy(FIncrement);
}

void TsVxSpinEdit::DownClick() {
  // Widened before negating, because the negative of INT32_MIN does not fit in 32 bits.
  if (BeginStep(false)) StepBy(-int64_t(FIncrement));
}

// Integer division drops part of a notch: 180 gives one step, 60 none, -240 two steps down.
void TsVxSpinEdit::MouseWheel(int32_t Delta) { StepBy(int64_t(Delta / 120) * FIncrement); }

void TsVxSpinEdit::KeyPress(QChar& Key) {
  const bool allowed = Key == QLatin1Char('-') || SpinIsDigit(Key) || (SpinIsControl(Key) && Key.unicode() != 13);
  if (!allowed || (Key == QLatin1Char('-') && !SpinMinusAllowed(*this))) {
    // A zeroed Key marks the keystroke as swallowed. Enter ends up here as well.
    Key = QChar(0);
    return;
  }
  SpinEditorRule(*this, Key);
  if (Key.isNull()) return;
  TsBaseSpinEdit::KeyPress(Key);
}

void TsVxSpinEdit::Change() {
  TsBaseSpinEdit::Change();
  // The read is made for its side effects: it remembers a readable number or replaces an
  // unreadable text.
  if (!SpinRepairSuffix(*this, FAddChar)) (void)Value();
}

void TsVxSpinEdit::DoExit() {
  TsBaseSpinEdit::DoExit();
  const int32_t value = Value();
  const int32_t clamped = ClampValue(value);
  // Typing 150 with a maximum of 100 leaves "100" here; an in-range text is not reformatted.
  if (clamped != value) WriteValue(clamped);
}

// ---------------------------------------------------------------------------------------------
// TsVxDecimalSpinEdit

TsVxDecimalSpinEdit::TsVxDecimalSpinEdit(QWidget* Parent) : TsBaseSpinEdit(Parent) {}

void TsVxDecimalSpinEdit::SetMinValue(double Value) {
  // A NaN bound would make its comparison in SpinClamp false and so switch off that side of the
  // range.
  if (std::isfinite(Value)) FMinValue = Value;
}
void TsVxDecimalSpinEdit::SetMaxValue(double Value) {
  if (std::isfinite(Value)) FMaxValue = Value;
}
void TsVxDecimalSpinEdit::SetIncrement(double Value) {
  if (std::isfinite(Value)) FIncrement = Value;
}

double TsVxDecimalSpinEdit::ClampValue(double Value) const {
  if (FMaxValue == FMinValue) return Value;
  return SpinClamp(Value, FMinValue, FMaxValue);
}

QString TsVxDecimalSpinEdit::TextTrim() const { return SpinCut(Text(), QLatin1String("+,-.")); }

double TsVxDecimalSpinEdit::Value() {
  // The fallback is prepared first and returned by each failing path. Unlike the integer field,
  // nothing is written back, so a half-typed "-" stays.
  double result = ClampValue(FOldValue);
  const QString text = Text();
  if (text.isEmpty()) return result;
  const QString cut = SpinCut(text, QLatin1String("+,-."));
  if (cut.isEmpty()) return result;
  double value = 0;
  if (TryStrToFloat(SpinNormalizeNumberText(cut), value) && std::isfinite(value)) {
    result = value;
    FOldValue = value;
  }
  return result;
}

void TsVxDecimalSpinEdit::SetValue(double Value) {
  // Also catches a step whose sum overflows to infinity; the text then keeps its old number.
  if (!std::isfinite(Value)) return;
  const double clamped = ClampValue(Value);
  // The text is the only store: 1.236 with two places is written as 1.24 and read back as that.
  // FOldValue follows at the next successful read. The places are limited here because the setter
  // accepts any number.
  SetText(FloatToStrF(clamped, ffFixed, 18, std::clamp(FDecimalPlaces, 0, 18)) + FAddChar);
}

void TsVxDecimalSpinEdit::SetAddChar(const QString& Value) {
  if (Value == FAddChar) return;
  const double current = this->Value();
  // SetValue appends FAddChar, so the number is read first and the new suffix stored before the
  // rewrite.
  FAddChar = Value;
  SetValue(current);
}

void TsVxDecimalSpinEdit::SetDecimalPlaces(int32_t Value) {
  if (Value == FDecimalPlaces) return;
  FDecimalPlaces = Value;
  // Digits dropped by fewer places are lost: 1.26 becomes 1.3 with one place, and going back to
  // two gives 1.30.
  SetValue(ClampValue(this->Value()));
}

void TsVxDecimalSpinEdit::UpClick() {
  if (BeginStep(true)) SetValue(Value() + FIncrement);
}

void TsVxDecimalSpinEdit::DownClick() {
  if (BeginStep(false)) SetValue(Value() - FIncrement);
}

// The division is done on integers before the conversion, so only whole notches count.
void TsVxDecimalSpinEdit::MouseWheel(int32_t Delta) { SetValue(Value() + double(Delta / 120) * FIncrement); }

void TsVxDecimalSpinEdit::KeyPress(QChar& Key) {
  const QChar sep = DecimalSeparator();
  const QString text = Text();
  // Either separator typed stands for the user's own, which is what the text gets.
  if (Key == QLatin1Char('.') || Key == QLatin1Char(',')) Key = sep;
  bool allowed = Key == QLatin1Char('-') || SpinIsDigit(Key) || Key == sep ||
                 (SpinIsControl(Key) && Key.unicode() != 13);
  if (Key == QLatin1Char('-') && !AllowNegative()) allowed = false;
  if (allowed && Key == sep) {
    // A second separator is refused even when the first one is selected and would be replaced.
    if (FDecimalPlaces <= 0 || text.contains(sep)) allowed = false;
    // Refuses a separator to the left of a sign, as with the caret at 0 in "-5".
    for (qsizetype i = SelStart(); allowed && i < text.size(); ++i)
      if (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')) allowed = false;
  }
  if (allowed && Key == QLatin1Char('-') && !SpinMinusAllowed(*this)) allowed = false;
  if (!allowed) {
    Key = QChar(0);
    return;
  }
  // The key goes to the edit without the base's handling and OnKeyPress.
  SpinEditorRule(*this, Key);
}

void TsVxDecimalSpinEdit::Change() {
  TsBaseSpinEdit::Change();
  SpinRepairSuffix(*this, FAddChar);
}

void TsVxDecimalSpinEdit::DoExit() {
  TsBaseSpinEdit::DoExit();
  const double value = Value();
  // SetValue does the clamping. A number within the range keeps its typed form, so "5" does not
  // gain decimals on exit.
  if (ClampValue(value) != value) SetValue(value);
}

// ---------------------------------------------------------------------------------------------
// TsDurationSpinEdit

TsDurationSpinEdit::TsDurationSpinEdit(QWidget* Parent) : TsBaseSpinEdit(Parent) {}

int64_t TsDurationSpinEdit::ClampValue(int64_t Value) const {
  if (FMaxValue == FMinValue) return Value;
  return SpinClamp(Value, FMinValue, FMaxValue);
}

QString TsDurationSpinEdit::DurationToStr(int64_t Ms) {
  // INT64_MIN has no positive counterpart, so it is written as the negative of INT64_MAX.
  if (Ms < 0) return QLatin1Char('-') + DurationToStr(Ms == INT64_MIN ? INT64_MAX : -Ms);
  QString s;
  bool hours = false, minutes = false;
  if (Ms >= 3600000) {
    s += QString::number(Ms / 3600000) + QLatin1Char(':');
    Ms %= 3600000;
    hours = true;
  }
  // Once hours are written the minutes must follow even when 0, because a field's meaning depends
  // on its place. 3605007 gives "1:", then "00:", then "05.007".
  if (Ms >= 60000 || hours) {
    if (hours && Ms < 600000) s += QLatin1Char('0');
    s += QString::number(Ms / 60000) + QLatin1Char(':');
    Ms %= 60000;
    minutes = true;
  }
  if (minutes && Ms < 10000) s += QLatin1Char('0');
  s += QString::number(Ms / 1000);
  const int64_t r = Ms % 1000;
  s += QLatin1Char('.') + QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'));
  // Starting from three digits, 500 is cut to ".5", 250 to ".25" and 0 to ".0", while 7 stays
  // ".007".
  if (r % 100 == 0)
    s.chop(2);
  else if (r % 10 == 0)
    s.chop(1);
  return s;
}

bool TsDurationSpinEdit::TryStrToDuration(const QString& S, int64_t& Ms) {
  const QChar sep = DecimalSeparator();
  QStringList fields;  // from the right: seconds, minutes, hours ...
  QString field;
  const auto close = [&](bool ByColon) {
    // Pads a bare separator or a leading one, so "." becomes "0" and ".5" gets a 0 in front,
    // before the field is stored.
    if (field.isEmpty()) return !ByColon;
    if (field == QString(sep))
      field = QStringLiteral("0");
    else if (field.startsWith(sep))
      field.prepend(QLatin1Char('0'));
    fields.append(field);
    field.clear();
    return true;
  };
  // Going from the right makes the first field the seconds however many fields there are.
  // "1:02:03.5" gives 3500 + 120000 + 3600000 = 3723500.
  for (qsizetype i = S.size() - 1; i >= 0; --i) {
    const QChar c = S.at(i);
    if (c == QLatin1Char(':')) {
      if (!close(true)) return false;
    } else {
      if (c == QLatin1Char(',') || c == QLatin1Char('.') || c == sep)
        field.prepend(sep);
      else if (SpinIsDigit(c))
        field.prepend(c);
      // The leftmost field has no ":" before it to close it, so the first character does.
      if (i == 0 && !field.isEmpty()) close(false);
    }
  }
  int64_t total = 0;
  // A text without any digit or separator leaves no fields and succeeds with 0.
  if (!fields.isEmpty()) {
    double seconds = 0;
    if (!TryStrToFloat(fields.at(0), seconds) || !std::isfinite(seconds)) seconds = 0;
    const double ms = seconds * 1000.0;
    // Rounded because a fraction such as 1.001 is not exact in binary and a plain cast could lose
    // a millisecond. The limit, as a double, is 2 to the power 63, so the strict test keeps the
    // cast defined.
    total = ms < 9223372036854775807.0 ? static_cast<int64_t>(std::nearbyint(ms)) : 0;
  }
  const int64_t factors[] = {60000, 3600000};
  // Fields are not limited to 59: "1:90" gives 150000.
  for (int f = 1; f <= 2 && f < fields.size(); ++f) {
    int32_t whole = 0;
    if (!TryStrToInt(fields.at(f), whole) || whole < 0) whole = 0;
    // The product of a 32-bit number and either factor fits in 64 bits; only the sum can overflow.
    // Ms stays untouched on failure.
    if (__builtin_add_overflow(total, int64_t(whole) * factors[f - 1], &total)) return false;
  }
  Ms = total;
  return true;
}

int64_t TsDurationSpinEdit::StrToDuration(const QString& S) {
  int64_t ms = 0;
  if (!TryStrToDuration(S, ms))
    throw EConvertError(QStringLiteral("\"%1\" не является правильной длительностью").arg(S));
  return ms;
}

int32_t TsDurationSpinEdit::DurationFieldAt(const QString& Text, int32_t CaretEnd) {
  const qsizetype from = std::clamp<qsizetype>(CaretEnd, 0, Text.size());
  const qsizetype colons = Text.mid(from).count(QLatin1Char(':'));
  // In "1:05:10.0" a caret at 4 has one ":" to its right, so it is on the minutes. The cap at 2
  // also keeps the result a valid index for the amounts in Step.
  return static_cast<int32_t>(std::min<qsizetype>(colons, 2));
}

int64_t TsDurationSpinEdit::Value() {
  const QString text = Text();
  if (text.isEmpty()) return FMinValue;
  const QString cut = SpinCut(text, QLatin1String(",.:"));
  int64_t ms = 0;
  if (TryStrToDuration(cut, ms)) {
    FLastGoodValue = ms;
    return ms;
  }
  // The remembered number may lie outside the range, as it is stored unclamped when read.
  FLastGoodValue = ClampValue(FLastGoodValue);
  const int64_t result = FLastGoodValue;
  SetText(DurationToStr(result));
  return result;
}

void TsDurationSpinEdit::SetValue(int64_t Value) {
  const int64_t current = this->Value();
  // The text is compared too, so "65" is rewritten as "1:05.0" although its value is already
  // 65000.
  if (Value == current && Text() == DurationToStr(current)) return;
  FLastGoodValue = ClampValue(Value);
  SetText(DurationToStr(FLastGoodValue));
}

int32_t TsDurationSpinEdit::GetOptimalWidth() {
  return fontMetrics().horizontalAdvance(DurationToStr(Value())) + 26;
}

void TsDurationSpinEdit::Step(bool Up) {
  const QString oldText = Text();
  // Taken before Value and SetValue, which can rewrite the text. Measured from the end, a caret at
  // 1 in "9:30.0" moves to 2 in "10:30.0", so the next click steps the minutes again.
  const int32_t oldEnd = SelStart() + SelLength();
  static constexpr int64_t kAmounts[] = {500, 60000, 3600000};
  const int64_t amount = kAmounts[DurationFieldAt(oldText, oldEnd)];
  const int64_t value = Value();
  // A step down must leave more than 0: with an amount of 500, 700 becomes 200, but 500 stays and
  // neither caret nor width is touched.
  if (Up)
    SetValue(SatAdd(value, amount));
  else if (value > amount)
    SetValue(value - amount);
  else
    return;
  // The caret keeps its distance from the end of the text.
  SetSelStart(static_cast<int32_t>(Text().size()) + oldEnd - static_cast<int32_t>(oldText.size()));
  const int32_t optimal = GetOptimalWidth();
  // The field only grows, so it does not shrink back when the text gets shorter. Right-justified
  // text keeps its right edge, so the left edge moves instead.
  if (width() < optimal) {
    if (Alignment() == taRightJustify) {
      const int32_t right = x() + width();
      setGeometry(right - optimal, y(), optimal, height());
    } else {
      resize(optimal, height());
    }
  }
}

void TsDurationSpinEdit::UpClick() {
  if (BeginStep(true)) Step(true);
}

void TsDurationSpinEdit::DownClick() {
  if (BeginStep(false)) Step(false);
}

void TsDurationSpinEdit::MouseWheel(int32_t Delta) {
  // Each notch goes through the click methods, so BeginStep is asked every time and the field
  // under the caret is looked up afresh.
  const int32_t steps = std::abs(Delta) / 120;
  for (int32_t i = 0; i < steps; ++i) {
    if (Delta > 0)
      UpClick();
    else
      DownClick();
  }
}

void TsDurationSpinEdit::DoExit() {
  TsBaseSpinEdit::DoExit();
  const int64_t value = Value();
  const int64_t clamped = ClampValue(value);
  // An unreadable text has already been replaced by Value at this point; only a number outside the
  // range is left to rewrite.
  if (clamped != value) {
    FLastGoodValue = clamped;
    SetText(DurationToStr(clamped));
  }
}
