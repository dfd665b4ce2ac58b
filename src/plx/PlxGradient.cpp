/*
 * Turns a list of colours into a picture and keeps that list, with its style, shift, angle and
 * reversal, in step with history, XML and an optional gradient file. Drawing first computes a
 * table of 256 colours, then fills a small pattern by looking up one table index per pixel, and
 * finally stretches the pattern, turned if needed, over the target. TPlxGradient adds the file
 * name: setting it loads the file's values. Two counters, mReadingFile and mReadingDocument, tell
 * nested loads apart and decide whether a file name is followed and what remains after a failed
 * load.
 */
#include "plx/PlxGradient.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/base/Conversions.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPacked.h"
#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

const QString kColors = QStringLiteral("Colors");
const QString kStyle = QStringLiteral("Style");
const QString kShift = QStringLiteral("Shift");
const QString kAngle = QStringLiteral("Angle");
const QString kReverse = QStringLiteral("Reverse");
const QString kFileName = QStringLiteral("FileName");

constexpr int32_t kDefaultStyle = gsLinearH;

// --- Colour lists as text: "$AARRGGBB;" after every entry -------------------------------------------

QString ColorsToText(const TArrayOfColor32& Colors) {
  QString text;
  // Each entry takes ten characters: the dollar sign, eight hexadecimal digits and the semicolon.
  // The colour 0xFF102030 becomes "$FF102030;".
  text.reserve(static_cast<qsizetype>(Colors.size()) * 10);
  for (const TColor32 color : Colors)
    text += QLatin1Char('$') + QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper() + QLatin1Char(';');
  return text;
}

// Splits at ";" (a trailing ";" adds no entry) and reads every entry as a 32-bit integer; an entry
// that is none raises EConvertError.
TArrayOfColor32 TextToColors(const QString& Text) {
  QStringList entries = Text.split(QLatin1Char(';'));
  // "$FF000000;$FFFFFFFF;" splits into three parts, the last one empty, and gives two colours.
  // Empty text gives an empty list. Only one empty part at the end is dropped; one in the middle
  // reaches StrToInt and fails.
  if (!entries.isEmpty() && entries.last().isEmpty()) entries.removeLast();
  TArrayOfColor32 colors;
  colors.reserve(static_cast<size_t>(entries.size()));
  for (const QString& entry : std::as_const(entries)) colors.push_back(static_cast<TColor32>(StrToInt(entry)));
  return colors;
}

// Takes 64 bits so that a number from history or XML can be tested before it is narrowed to the
// enumeration.
bool ValidStyle(int64_t Value) { return Value >= 0 && Value < PlxGradientStyleCount; }

// --- Drawing --------------------------------------------------------------------------------------

using TColorTable = std::array<TColor32, 256>;

// The colour at t along the list, mixed channel by channel between neighbours and truncated.
TColor32 ColorAt(const TArrayOfColor32& Colors, double T) {
  // The list must not be empty. FillPlxGradientPattern ensures this by refusing fewer than two
  // colours before a table is made.
  if (!(T > 0)) return Colors.front();  // also a NaN
  if (T >= 1) return Colors.back();
  // With three colours and T = 0.75 the position is 1.5, so k is 1 and f is 0.5: an equal mix of
  // the second and third colours.
  const double position = T * static_cast<double>(Colors.size() - 1);
  const size_t k = static_cast<size_t>(position);
  const double f = position - static_cast<double>(k);
  const TColor32 a = Colors[k];
  // For T just below 1 the product can round up to the last index, and k + 1 would then lie past
  // the end of the list.
  const TColor32 b = Colors[std::min(k + 1, Colors.size() - 1)];
  TColor32 result = 0;
  // All four bytes are mixed alike, alpha included. Halfway between 0 and 255 the mix is 127.5,
  // stored as 127.
  for (int shift = 0; shift < 32; shift += 8) {
    const double ca = (a >> shift) & 0xFF;
    const double cb = (b >> shift) & 0xFF;
    const auto c = static_cast<TColor32>(std::clamp(ca * (1 - f) + cb * f, 0.0, 255.0));
    result |= c << shift;
  }
  return result;
}

TColorTable MakeColorTable(TArrayOfColor32 Colors, float Shift, bool Reverse) {
  // The list is a copy, so reversing it leaves the caller's colours in their order.
  if (Reverse) std::reverse(Colors.begin(), Colors.end());
  TColorTable table{};
  // Shift scales how fast the list is run through. At 1, the last table entry sits at 255/256,
  // just short of the last colour; at 2, entries 128 to 255 all hold the last colour; at 0.5, only
  // the first half of the list is used. Zero or a negative shift fills the table with the first
  // colour.
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = ColorAt(Colors, i * double{Shift} / 256.0);
  return table;
}

struct TPatternSize {
  int32_t Width;
  int32_t Height;
};

// Indexed by the style's value, so the order has to follow the enumeration, with the radial styles
// first. The sizes belong to the index formulas below: a side of 362 goes with the mirrored axis,
// a side of 181 with a plain one.
constexpr TPatternSize kPatternSize[PlxGradientStyleCount] = {
    {362, 362}, {362, 181}, {362, 181}, {181, 362}, {181, 362}, {181, 181}, {181, 181}, {181, 181},
    {181, 181}, {256, 1},   {1, 256},   {1, 512},   {512, 1},   {128, 129}, {128, 129}, {256, 256},
    {256, 256}, {129, 256}, {129, 256}, {256, 129}, {256, 129}, {256, 256}, {256, 256},
};

// Radial patterns: every pixel takes lut[d(a, b)], d = trunc(sqrt(a^2 + b^2)) at most 254, where a
// and b (0 .. 180) come from the column and the row through per-axis maps.
enum TRadialAxis : uint8_t {
  raUp,            // a = x
  raDown,          // a = 180 - x
  raMirroredDown,  // a = 180 - x', x' = x up to 180 and 361 - x beyond (a 362-pixel side)
};

// On a mirrored side of 362 pixels, columns 180 and 181 both give 0 and the edges 0 and 361 both
// give 180, so the centre is two pixels wide. The plain axes expect X within 0 .. 180; beyond that
// the distance table would be read outside its bounds.
int32_t RadialIndex(TRadialAxis Axis, int32_t X) {
  switch (Axis) {
    case raUp:
      return X;
    case raDown:
      return 180 - X;
    case raMirroredDown:
      return 180 - (X <= 180 ? X : 361 - X);
  }
  return 0;
}

struct TRadialStyle {
  TRadialAxis X;
  TRadialAxis Y;
};

constexpr TRadialStyle kRadialStyle[gsRadialBR + 1] = {
    {raMirroredDown, raMirroredDown},  // gsRadialC
    {raMirroredDown, raUp},            // gsRadialT
    {raMirroredDown, raDown},          // gsRadialB
    {raUp, raMirroredDown},            // gsRadialL
    {raDown, raMirroredDown},          // gsRadialR
    {raUp, raUp},                      // gsRadialTL
    {raDown, raUp},                    // gsRadialTR
    {raUp, raDown},                    // gsRadialBL
    {raDown, raDown},                  // gsRadialBR
};

// The distances of the 181 x 181 quarter, one square root each, made once.
const std::vector<uint8_t>& RadialDistances() {
  // A local static is built on the first call, and the language makes that initialisation
  // thread-safe. Later calls return the same table, which callers may only read.
  static const std::vector<uint8_t> distances = [] {
    std::vector<uint8_t> d(181 * 181);
    // For a = 3 and b = 4 the entry is 5. The far corner, 180 and 180, gives 254.56, which is cut
    // to 254, so each entry fits a byte and the table index 255 is not used by radial patterns.
    for (int a = 0; a <= 180; ++a)
      for (int b = 0; b <= 180; ++b)
        d[static_cast<size_t>(a * 181 + b)] =
            static_cast<uint8_t>(std::min(254, static_cast<int>(std::sqrt(static_cast<double>(a * a + b * b)))));
    return d;
  }();
  return distances;
}

void FillRadial(TBitmap32& Pattern, const TRadialStyle& Style, const TColorTable& Lut) {
  const std::vector<uint8_t>& distances = RadialDistances();
  // The offset of each column's row of the distance table.
  std::vector<size_t> columns(static_cast<size_t>(Pattern.Width()));
  for (int32_t x = 0; x < Pattern.Width(); ++x)
    columns[static_cast<size_t>(x)] = static_cast<size_t>(RadialIndex(Style.X, x)) * 181;
  for (int32_t y = 0; y < Pattern.Height(); ++y) {
    // The column supplies the table's row (a * 181) and the line supplies the offset b within it.
    // That way b is added once per line, and the inner loop only adds the column's prepared
    // offset.
    const uint8_t* row = distances.data() + RadialIndex(Style.Y, y);
    TColor32* line = Pattern.ScanLine(y);
    for (size_t x = 0; x < columns.size(); ++x) line[x] = Lut[row[columns[x]]];
  }
}

// The table index of pixel (x, y) of the non-radial patterns.
int32_t PatternIndex(TPlxGradientStyle Style, int32_t x, int32_t y) {
  // Each formula yields 0 .. 255 only for the pattern size listed for its style. For gsReflectedH,
  // with 512 rows, the index falls from 255 at the top to 0 at rows 255 and 256 and rises to 255
  // again. For gsDiamond, the corners give 255 and the four middle pixels give 1.
  switch (Style) {
    case gsLinearH:
      return x;
    case gsLinearV:
      return y;
    case gsReflectedH:
      return y < 256 ? 255 - y : y - 256;
    case gsReflectedV:
      return x < 256 ? 255 - x : x - 256;
    case gsDiagonalLF:
      return x + y;
    case gsDiagonalLB:
      return y - x + 127;
    case gsDiagonalRF:
      return x + y > 254 ? x + y - 255 : 255 - x - y;
    case gsDiagonalRB:
      return std::abs(x - y);
    case gsArrowL:
      return y < 128 ? 255 - y - x : y - x;
    case gsArrowR:
      return y < 128 ? x - y + 127 : y + x - 128;
    case gsArrowU:
      return x < 128 ? 255 - y - x : x - y;
    case gsArrowD:
      return x < 128 ? y - x + 127 : y + x - 128;
    case gsDiamond:
      if (y < 128) return x < 128 ? 255 - y - x : x - y;
      return x < 128 ? y - x : y + x - 255;
    case gsButterfly:
      if (y < 128) return x < 128 ? x - y + 128 : 383 - y - x;
      return x < 128 ? y + x - 128 : y - x + 128;
    default:
      return 0;
  }
}

void FillPattern(TBitmap32& Pattern, TPlxGradientStyle Style, const TColorTable& Lut) {
  const TPatternSize size = kPatternSize[Style];
  Pattern.SetSize(size.Width, size.Height);
  // Works because the radial styles come before all others in the enumeration; this test also
  // keeps the index within kRadialStyle, which ends at gsRadialBR.
  if (Style <= gsRadialBR) {
    FillRadial(Pattern, kRadialStyle[Style], Lut);
    return;
  }
  // The clamp in this loop changes nothing as long as sizes and formulas match; it keeps the
  // lookup inside the table if one of them is altered.
  for (int32_t y = 0; y < size.Height; ++y) {
    TColor32* line = Pattern.ScanLine(y);
    for (int32_t x = 0; x < size.Width; ++x)
      line[x] = Lut[static_cast<size_t>(std::clamp(PatternIndex(Style, x, y), 0, 255))];
  }
}

}  // namespace

void FillPlxGradientPattern(TBitmap32& Pattern, TPlxGradientStyle Style, const TArrayOfColor32& Colors, float Shift,
                            bool Reverse) {
  // Too few colours or an unknown style is no error: the pattern comes back with size 0 by 0, and
  // a caller has to be ready for that.
  if (Colors.size() < 2 || static_cast<int32_t>(Style) >= PlxGradientStyleCount) {
    Pattern.SetSize(0, 0);
    return;
  }
  FillPattern(Pattern, Style, MakeColorTable(Colors, Shift, Reverse));
}

// --- TPlxGradientData -----------------------------------------------------------------------------

void TPlxGradientData::Construct() {
  TPlxObject6::Construct();
  // SetValues writes the fields directly, with neither history nor bracket, which suits
  // construction, copying and putting back a snapshot.
  SetValues(TValues());
}

void TPlxGradientData::SetValues(const TValues& Value) {
  mColors = Value.Colors;
  mStyle = Value.Style;
  mShift = Value.Shift;
  mAngle = Value.Angle;
  mReverse = Value.Reverse;
}

// There is no test for equality here, unlike in the other setters, so passing the same list again
// still goes through DoSetColors.
void TPlxGradientData::SetColors(const TArrayOfColor32& Value) { DoSetColors(Value, mColors); }

void TPlxGradientData::SetStyle(TPlxGradientStyle Value) {
  if (Value != mStyle) DoSetStyle(Value, mStyle);
}

void TPlxGradientData::SetShift(float Value) {
  if (double{Value} != double{mShift}) DoSetShift(Value, mShift);
}

void TPlxGradientData::SetAngle(float Value) {
  if (double{Value} != double{mAngle}) DoSetAngle(Value, mAngle);
}

void TPlxGradientData::SetReverse(bool Value) {
  if (Value != mReverse) DoSetReverse(Value, mReverse);
}

void TPlxGradientData::DoSetColors(const TArrayOfColor32& New, const TArrayOfColor32& Old) {
  // Both texts are made before ChangeValue is entered. This matters because Old is the field
  // mColors itself when the call comes from SetColors.
  ChangeValue(kColors, mColors, New, TPlxVariant(ColorsToText(New)), TPlxVariant(ColorsToText(Old)));
}

void TPlxGradientData::DoSetStyle(TPlxGradientStyle New, TPlxGradientStyle Old) {
  ChangeValue(kStyle, mStyle, New, TPlxVariant(int64_t{New}), TPlxVariant(int64_t{Old}));
}

void TPlxGradientData::DoSetShift(float New, float Old) {
  ChangeValue(kShift, mShift, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
}

void TPlxGradientData::DoSetAngle(float New, float Old) {
  ChangeValue(kAngle, mAngle, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
}

void TPlxGradientData::DoSetReverse(bool New, bool Old) {
  ChangeValue(kReverse, mReverse, New, TPlxVariant(New), TPlxVariant(Old));
}

void TPlxGradientData::Empty() {
  // BeginChange tells whether this call opened the change. Only then may it be closed here;
  // otherwise it belongs to a caller further out. With it open, the five setters below fall into
  // one change.
  const bool began = History && History->BeginChange(this);
  try {
    Bracketed(2, [&] {
      SetColors(TArrayOfColor32());
      SetStyle(gsLinearH);
      SetShift(1);
      SetAngle(0);
      SetReverse(false);
    });
  } catch (...) {
    // The change has to be closed on the failing path too, or later edits would be added to it.
    if (began) History->EndChange();
    throw;
  }
  if (began) History->EndChange();
}

int32_t TPlxGradientData::AddColor() {
  // The list is extended directly, with no history record and no update bracket. The new entry is
  // 0 in all four channels, and the result is its index. AddColorRGB and RemoveColor bypass
  // history in the same way.
  mColors.push_back(0);
  return static_cast<int32_t>(mColors.size()) - 1;
}

int32_t TPlxGradientData::AddColorRGB(int32_t R, int32_t G, int32_t B) {
  // The casts keep the low eight bits and do not limit the value: 256 becomes 0 and -1 becomes
  // 255.
  mColors.push_back(Color32(static_cast<uint8_t>(R), static_cast<uint8_t>(G), static_cast<uint8_t>(B)));
  return static_cast<int32_t>(mColors.size()) - 1;
}

void TPlxGradientData::RemoveColor(int32_t Id) {
  if (Id < 0 || Id >= static_cast<int32_t>(mColors.size())) return;
  mColors.erase(mColors.begin() + Id);
}

void TPlxGradientData::Draw(TBitmap32* Buffer) {
  try {
    if (!Buffer || Buffer->Empty() || mColors.size() < 2) return;
    TBitmap32 pattern;
    // The order matters: taking over the buffer's resampler after setting pamWrap would overwrite
    // the access mode, as the unrotated branch below does on purpose.
    pattern.SetResampler(Buffer->Resampler());
    pattern.Resampler().PixelAccessMode = pamWrap;
    FillPlxGradientPattern(pattern, ValidStyle(mStyle) ? mStyle : gsLinearH, mColors, mShift, mReverse);

    // Without rotation the pattern is stretched straight over the whole buffer, whatever the
    // proportions: a 256 by 1 pattern fills every row.
    if (mAngle == 0) {
      // The buffer's settings replace the wrap-around access.
      pattern.SetResampler(Buffer->Resampler());
      Buffer->Draw(Buffer->BoundsRect(), pattern.BoundsRect(), pattern);
      return;
    }
    // Turned about its centre into the box that holds it; the wrap-around access fills the corners
    // of the box from the repeated pattern.
    TAffineTransformation T;
    // The size of the turned pattern has to be known before the target bitmap can be made. A
    // quarter turn of a 256 by 1 pattern gives a box of about 1 by 256.
    T.Rotate(pattern.Width() / 2.0, pattern.Height() / 2.0, mAngle);
    const TFloatRect box = T.GetTransformedBounds(
        TFloatRect(0, 0, static_cast<float>(pattern.Width()), static_cast<float>(pattern.Height())));
    const double width = static_cast<double>(box.Right) - box.Left;
    const double height = static_cast<double>(box.Bottom) - box.Top;
    // A rotation that is no number leaves the buffer as it was.
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    // Moves the box's top left corner to (0, 0), where the bitmap begins. The box is measured
    // before this step, so the shift is not counted in it.
    T.Translate(-box.Left, -box.Top);
    TBitmap32 rotated;
    // At least one pixel each way, because a thin pattern may round to a side of 0.
    rotated.SetSize(static_cast<int32_t>(std::max<int64_t>(1, Round(width))),
                    static_cast<int32_t>(std::max<int64_t>(1, Round(height))));
    rotated.SetResampler(Buffer->Resampler());
    Transform(rotated, pattern, T);
    Buffer->Draw(Buffer->BoundsRect(), rotated.BoundsRect(), rotated);
  } catch (...) {
    // Drawing never raises; the buffer may be partly drawn.
  }
}

void TPlxGradientData::AfterUpdate() {
  RaiseOwnerUpdateLevel();
  TPlxObject6::AfterUpdate();
}

void TPlxGradientData::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxObject6::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxGradientData*>(From);
  if (!from || !TargetAccepts<TPlxGradientData>(Target)) return;
  // The values are copied in one go without the setters, so this step makes no history record for
  // any of them.
  SetValues(from->Values());
}

void TPlxGradientData::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // Values are written straight to the fields, as undo must not record changes. The list is
    // assigned only after the whole text has been read, so a failing entry leaves the old colours
    // complete.
    if (Note->GetValue(this, kColors, Action, value)) {
      try {
        mColors = TextToColors(PlxVariantToString(value));
      } catch (const EConvertError&) {
        // Only this class writes the entry, always in the element's form.
      }
    }
    if (Note->GetValue(this, kStyle, Action, value)) {
      const int64_t style = PlxVariantToInt(value);
      // A number outside the table is ignored and the current style stays.
      if (ValidStyle(style)) mStyle = static_cast<TPlxGradientStyle>(style);
    }
    if (Note->GetValue(this, kShift, Action, value)) mShift = static_cast<float>(PlxVariantToFloat(value));
    if (Note->GetValue(this, kAngle, Action, value)) mAngle = static_cast<float>(PlxVariantToFloat(value));
    if (Note->GetValue(this, kReverse, Action, value)) mReverse = PlxVariantToBool(value);
  }
  TPlxObject6::DoHistoryAction(Action, Note);
}

void TPlxGradientData::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxObject6::LoadNoteProp(Note, Pack);
  const int32_t style = Note.GetProperty(kStyle, kDefaultStyle);
  // A style outside the table is refused like any unreadable value.
  mStyle = static_cast<TPlxGradientStyle>(ValidStyle(style) ? style : kDefaultStyle);
  // The text is read last. If it fails, style, shift, angle and reversal already hold the new
  // values, which is why TPlxGradient::Load keeps a snapshot to return to.
  mShift = Note.GetProperty(kShift, 1.0f);
  mAngle = Note.GetProperty(kAngle, 0.0f);
  mReverse = Note.GetProperty(kReverse, false);
  // A bad entry fails the element; the colours stay as they were.
  mColors = TextToColors(Note.Text());
}

void TPlxGradientData::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxObject6::SaveNoteProp(Note, Pack);
  Note.SetProperty(kStyle, int32_t{mStyle}, kDefaultStyle);
  Note.SetProperty(kShift, mShift, 1.0f);
  Note.SetProperty(kAngle, mAngle, 0.0f);
  Note.SetProperty(kReverse, mReverse, false);
  // An empty list writes no text, and missing text reads back as an empty list.
  if (!mColors.empty()) Note.SetText(ColorsToText(mColors));
}

// --- TPlxGradient ---------------------------------------------------------------------------------

void TPlxGradient::Construct() {
  TPlxGradientData::Construct();
  mFileName.clear();
}

void TPlxGradient::SetFileName(const QString& Value) {
  // A value that has no name once the extension is removed counts as no file and is stored as
  // empty.
  const QString name = PlxFileNameWithoutExt(Value).isEmpty() ? QString() : Value;
  if (name != mFileName) DoSetFileName(name, mFileName);
}

void TPlxGradient::DoSetFileName(const QString& New, const QString& Old) {
  const QString old = Old;  // Old may be the field itself
  Bracketed(2, [&] {
    const bool began = History && History->BeginChange(this);
    if (began) History->ActiveNote()->SetValue(this, kFileName, TPlxVariant(New), TPlxVariant(old));
    // The name has to be stored before Load runs, because Load is given an empty name and then
    // takes mFileName.
    mFileName = New;
    {
      // The file's content is no change of its own: undo brings it back by reloading.
      TPlxHistoryPause pause(History);
      Load(QString(), nullptr);
    }
    if (began) History->EndChange();
  });
}

bool TPlxGradient::Load(const QString& FileName, TPlxPacked* Pack) {
  const QString name = FileName.isEmpty() ? mFileName : FileName;
  // A load that fails midway may have replaced some of the values, so they are saved before it
  // starts.
  const TValues before = Values();
  bool loaded = false;
  // While this is above zero, LoadNoteProp ignores a file name it finds. It is a counter, raised
  // and lowered around the read; the catch swallows any error, so the lowering below is reached
  // either way.
  ++mReadingFile;
  try {
    loaded = TPlxGradientData::Load(name, Pack);
  } catch (...) {
    loaded = false;
  }
  --mReadingFile;
  if (loaded) return true;
  // After a failed load outside a document, the gradient is emptied instead of keeping the values
  // of the previous file. Errors here are swallowed too, so the caller learns of the failure
  // through the result alone.
  try {
    // While a document is read, its own colours and settings stay: saving it again keeps them.
    if (mReadingDocument > 0)
      SetValues(before);
    else
      Empty();
  } catch (...) {
  }
  return false;
}

bool TPlxGradient::Save(const QString& FileName, TPlxPacked* Pack) {
  return TPlxGradientData::Save(FileName.isEmpty() ? mFileName : FileName, Pack);
}

void TPlxGradient::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxGradientData::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxGradient*>(From);
  if (!from || !TargetAccepts<TPlxGradient>(Target)) return;
  // The name is copied without SetFileName, since the base class has already copied the values and
  // loading the file again could replace them.
  mFileName = from->mFileName;
}

void TPlxGradient::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    // Goes through the setter so that the named file is loaded again. The base class runs
    // afterwards and puts any colours or settings recorded in the same note over what the file
    // supplied.
    if (Note->GetValue(this, kFileName, Action, value)) SetFileName(PlxVariantToString(value));
  }
  TPlxGradientData::DoHistoryAction(Action, Note);
}

void TPlxGradient::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  // The document's own colours are read first and serve as the fallback: if the file named below
  // loads, its values replace them, and if not, Load puts them back.
  TPlxGradientData::LoadNoteProp(Note, Pack);
  // A gradient file names itself; reading that name again would load the file again, and two files
  // naming each other would never end.
  if (mReadingFile > 0) return;
  const QString stored = Note.GetProperty(kFileName, QString());
  if (stored.isEmpty()) return;
  QString name = PlxManager ? PlxManager->PathCollapse(stored, fmffBase | fmffTemp) : stored;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Tells Load, reached through SetFileName, to keep the document's values on failure. It is
  // lowered on the error path as well, or a later failed load would no longer empty the gradient.
  ++mReadingDocument;
  try {
    SetFileName(name);
  } catch (...) {
    --mReadingDocument;
    throw;
  }
  --mReadingDocument;
}

void TPlxGradient::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  // Colours and settings are written even when a file is named, so the document can still show the
  // gradient if the file cannot be read.
  TPlxGradientData::SaveNoteProp(Note, Pack);
  if (mFileName.isEmpty()) return;
  QString stored = mFileName;
  if (PlxManager) {
    // Without a pack the document refers to the file by path. With one, a file that CheckPath
    // accepts is still referred to by path, while any other is added to the pack and stored under
    // its packed name. Without a manager the name is written unchanged and nothing is packed.
    if (!Pack) {
      stored = PlxManager->PathExpand(mFileName, fmffBase);
    } else if (PlxManager->CheckPath(mFileName, fmffBase | fmffAdvance)) {
      stored = PlxManager->PathExpand(mFileName, fmffBase | fmffAdvance);
    } else {
      stored = PlxPackedFileName(mFileName);
      PlxPackFile(Pack, mFileName);
    }
  }
  Note.SetProperty(kFileName, stored, QString());
}

void RegisterPlxGradientClasses() {
  RegisterPlxClass<TPlxGradientData>();
  RegisterPlxClass<TPlxGradient>();
}
