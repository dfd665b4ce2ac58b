/*
 * Turns a text and its font settings into line boxes, glyph polygons and fitted rectangles, and
 * keeps the owning layer as large as the text. A public setter brings its value into range,
 * returns if nothing changes, and otherwise calls its DoSet counterpart, which notes the change
 * for undo, stores it and, where the block's size depends on the value, ends in FitOwner. FitOwner
 * measures through CallSize, which shares MeasureLines with LayoutLines, so the measured block and
 * the drawn one follow the same arithmetic. Measuring and drawing read mLines, not mText, so code
 * that writes mText must renew mLines as well.
 */
#include "plx/PlxText.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/MathUtils.h"
#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Polygon32.h"
#include "platform/raster/Text32.h"
#include "plx/PlxGraphicEx.h"
#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

const QString kFont = QStringLiteral("Font");
const QString kHeight = QStringLiteral("Height");
// Style, Style.Bold and Style.Italic are keys of undo notes only; documents keep the same two
// flags under Bold and Italic.
const QString kTextStyle = QStringLiteral("Style");
const QString kStyleBold = QStringLiteral("Style.Bold");
const QString kStyleItalic = QStringLiteral("Style.Italic");
const QString kBold = QStringLiteral("Bold");
const QString kItalic = QStringLiteral("Italic");
const QString kTextScale = QStringLiteral("Scale");
const QString kSkew = QStringLiteral("Skew");
const QString kTextAngle = QStringLiteral("Angle");
const QString kLineOffset = QStringLiteral("LineOffset");
const QString kHAlign = QStringLiteral("HAlign");
const QString kVAlign = QStringLiteral("VAlign");
// Serves both as the undo key of the text and as the initial text of a new object, so changing the
// string changes both.
const QString kText = QStringLiteral("Text");
const QString kFontCharset = QStringLiteral("FontCharset");

const QString kArial = QStringLiteral("Arial");
// Loading and saving must pass the same default for a property, or a value left out as the default
// would read back as another one.
constexpr float kDefaultHeight = 10;
constexpr TFloatPoint kDefaultScale{1, 1};
constexpr TFloatPoint kDefaultSkew{0, 0};
// At 0.3 the extra gap A x (LineOffset - 0.3) is zero. The stored default 0 gives -0.3 x A
// instead, so at height 10 the lines lie 3 units closer together.
constexpr float kCreatedLineOffset = 0.3f;
// The document form's defaults.
constexpr float kStoredLineOffset = 0;
// Ordinal 1 is the centre in both alignment enums, so one constant serves HAlign and VAlign.
constexpr int32_t kStoredAlign = 1;
constexpr int32_t kDefaultCharset = 1;

// Widens enums and bytes to 64 bits, so that the notes hold them all as one integer type.
TPlxVariant Int(int64_t Value) { return TPlxVariant(Value); }

}  // namespace

// Scans once, with start at the first character of the line being read. "a\r\nb\n" gives "a" and
// "b", "a\n\nb" keeps the empty line in the middle, and a lone "\n" gives one empty line.
QStringList TPlxText::SplitLines(const QString& Text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = Text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = Text[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    lines << Text.mid(start, i - start);
    // Skips the LF of a CR LF pair; taken as a break of its own it would add an empty line after
    // each such pair.
    if (c == QLatin1Char('\r') && i + 1 < n && Text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  // After a final break, and for an empty text, start equals n and nothing is added.
  if (start < n) lines << Text.mid(start);
  return lines;
}

void TPlxText::Construct() {
  TPlxGraphic::Construct();
  // These assignments bypass the setters, so they take no undo notes and fit no owner.
  mFont = kArial;
  mHeight = kDefaultHeight;
  mStyle = TFontStyles();
  mScale = kDefaultScale;
  mSkew = kDefaultSkew;
  mAngle = 0;
  mLineOffset = kCreatedLineOffset;
  mHAlign = tah_Left;
  mVAlign = tav_Top;
  mText = kText;
  mFontCharset = kDefaultCharset;
  mLines = SplitLines(mText);
}


// --- Setters --------------------------------------------------------------------------------------

void TPlxText::SetFont(const QString& Value) {
  if (Value != mFont) DoSetFont(Value, mFont);
}

void TPlxText::SetHeight(float Value) {
  const float height = PlxClampFloat(0, Value, 10000);
  // Compared after clamping: asking for 20000 when the height is already 10000 records nothing.
  if (height != mHeight) DoSetHeight(height, mHeight);
}

void TPlxText::SetStyle(TFontStyles Value) {
  if (Value != mStyle) DoSetStyle(Value, mStyle);
}

void TPlxText::SetScale(const TFloatPoint& Value) {
  const TFloatPoint scale = PlxClampPoint(TFloatPoint(0, 0), Value, TFloatPoint(100, 100));
  if (!(scale == mScale)) DoSetScale(scale, mScale);
}

void TPlxText::SetSkew(const TFloatPoint& Value) {
  const TFloatPoint skew = PlxClampPoint(TFloatPoint(0, 0), Value, TFloatPoint(1, 1));
  if (!(skew == mSkew)) DoSetSkew(skew, mSkew);
}

void TPlxText::SetAngle(float Value) {
  // Normalized before the comparison, so 360 equals a stored 0, and -90 is kept as 270.
  const float angle = PlxNormalizeAngle(Value);
  if (angle != mAngle) DoSetAngle(angle, mAngle);
}

void TPlxText::SetLineOffset(float Value) {
  const float offset = PlxClampFloat(-1, Value, 1);
  if (offset != mLineOffset) DoSetLineOffset(offset, mLineOffset);
}

void TPlxText::SetHAlign(TPlxTextHAlign Value) {
  if (Value != mHAlign) DoSetHAlign(Value, mHAlign);
}

void TPlxText::SetVAlign(TPlxTextVAlign Value) {
  if (Value != mVAlign) DoSetVAlign(Value, mVAlign);
}

void TPlxText::SetText(const QString& Value) {
  if (Value != mText) DoSetText(Value, mText);
}

void TPlxText::SetFontCharset(uint8_t Value) {
  if (Value != mFontCharset) DoSetFontCharset(Value, mFontCharset);
}

// --- Recorded setters -----------------------------------------------------------------------------

void TPlxText::DoSetFont(const QString& New, const QString& Old) {
  // ChangeValue receives the field itself along with both values, as nothing else here assigns it.
  // FitOwner has to come afterwards, because it measures with the fields as they then stand.
  ChangeValue(kFont, mFont, New, Old);
  FitOwner(Owner());
}

void TPlxText::DoSetHeight(float New, float Old) {
  // Widening a float to double is exact, so undo narrows the noted value back to the very same
  // height.
  ChangeValue(kHeight, mHeight, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
  FitOwner(Owner());
}

void TPlxText::DoSetStyle(TFontStyles New, TFontStyles Old) {
  // Spelled out instead of using ChangeValue because one change needs several entries in a single
  // note, which DoHistoryAction reads back together.
  Bracketed(2, [&] {
    // Without a history, or when it declines the change, only the recording is skipped; the style
    // is still set below.
    if (History && History->BeginChange(this)) {
      // "Style" marks the note; the states of bold and italic travel in entries of their own.
      TPlxHistoryNote* note = History->ActiveNote();
      note->SetValue(this, kTextStyle, Int(0), Int(0));
      note->SetValue(this, kStyleBold, TPlxVariant(New.testFlag(fsBold)), TPlxVariant(Old.testFlag(fsBold)));
      note->SetValue(this, kStyleItalic, TPlxVariant(New.testFlag(fsItalic)), TPlxVariant(Old.testFlag(fsItalic)));
      History->EndChange();
    }
    mStyle = New;
  });
  FitOwner(Owner());
}

void TPlxText::DoSetScale(const TFloatPoint& New, const TFloatPoint& Old) {
  ChangeValue(kTextScale, mScale, New, Old);
  FitOwner(Owner());
}

void TPlxText::DoSetSkew(const TFloatPoint& New, const TFloatPoint& Old) {
  ChangeValue(kSkew, mSkew, New, Old);
  FitOwner(Owner());
}

void TPlxText::DoSetAngle(float New, float Old) {
  // No refit: CallSize measures the unturned block, so the angle has no part in the owner's size.
  ChangeValue(kTextAngle, mAngle, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
}

void TPlxText::DoSetLineOffset(float New, float Old) {
  ChangeValue(kLineOffset, mLineOffset, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
  FitOwner(Owner());
}

void TPlxText::DoSetHAlign(TPlxTextHAlign New, TPlxTextHAlign Old) {
  // Alignment moves lines within the rectangle but leaves the block's size alone, so the owner is
  // not refitted here or in DoSetVAlign.
  ChangeValue(kHAlign, mHAlign, New, Int(New), Int(Old));
}

void TPlxText::DoSetVAlign(TPlxTextVAlign New, TPlxTextVAlign Old) {
  ChangeValue(kVAlign, mVAlign, New, Int(New), Int(Old));
}

void TPlxText::DoSetText(const QString& New, const QString& Old) {
  Bracketed(2, [&] {
    // Old can be a reference to mText itself, as SetText passes it, so the note must be taken
    // before the assignment; afterwards Old would already read as the new text.
    RecordChange(kText, TPlxVariant(New), TPlxVariant(Old));
    mText = New;
    // Split inside the bracket, so whatever its end triggers finds the lines in step with the
    // text.
    mLines = SplitLines(mText);
  });
  FitOwner(Owner());
}

void TPlxText::DoSetFontCharset(uint8_t New, uint8_t Old) {
  ChangeValue(kFontCharset, mFontCharset, New, Int(New), Int(Old));
  FitOwner(Owner());
}

// --- Copying, undo, update, persistence ------------------------------------------------------------

void TPlxText::DoAssign(TPlxObject* From, TPlxObject* Target) {
  // The graphic part is copied before the class check, so it is carried over even when From is
  // some other kind of graphic.
  TPlxGraphic::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxText*>(From);
  if (!from || !TargetAccepts<TPlxText>(Target)) return;
  mFont = from->mFont;
  mHeight = from->mHeight;
  mStyle = from->mStyle;
  mScale = from->mScale;
  mSkew = from->mSkew;
  mAngle = from->mAngle;
  mLineOffset = from->mLineOffset;
  mHAlign = from->mHAlign;
  mVAlign = from->mVAlign;
  mText = from->mText;
  // Copied together with mText, which keeps the pair consistent without splitting again.
  mLines = from->mLines;
}

void TPlxText::AfterUpdate() {
  RaiseOwnerUpdateLevel();
  TPlxGraphic::AfterUpdate();
}

void TPlxText::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  // Fields are restored directly, since going through the setters would record new notes during
  // undo. Each key is asked for separately because a note holds only what was changed.
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kFont, Action, value)) mFont = PlxVariantToString(value);
    if (Note->GetValue(this, kHeight, Action, value)) mHeight = static_cast<float>(PlxVariantToFloat(value));
    // The marker entry tells whether this note touches the style at all. Without the test, the two
    // flags would be set from whatever an earlier key left in value.
    if (Note->GetValue(this, kTextStyle)) {
      // The other style bits stay as they are.
      Note->GetValue(this, kStyleBold, Action, value);
      mStyle.setFlag(fsBold, value == TPlxVariant(true));
      Note->GetValue(this, kStyleItalic, Action, value);
      mStyle.setFlag(fsItalic, value == TPlxVariant(true));
    }
    Note->GetValue(this, kTextScale, Action, mScale);
    Note->GetValue(this, kSkew, Action, mSkew);
    if (Note->GetValue(this, kTextAngle, Action, value)) mAngle = static_cast<float>(PlxVariantToFloat(value));
    if (Note->GetValue(this, kLineOffset, Action, value)) mLineOffset = static_cast<float>(PlxVariantToFloat(value));
    // An ordinal outside the enum keeps the present alignment: 7 is above tah_Right (2), so
    // mHAlign stays.
    if (Note->GetValue(this, kHAlign, Action, value))
      mHAlign = static_cast<TPlxTextHAlign>(PlxStoredOrdinal(PlxVariantToInt(value), tah_Right, mHAlign));
    if (Note->GetValue(this, kVAlign, Action, value))
      mVAlign = static_cast<TPlxTextVAlign>(PlxStoredOrdinal(PlxVariantToInt(value), tav_Bottom, mVAlign));
    if (Note->GetValue(this, kText, Action, value)) {
      mText = PlxVariantToString(value);
      mLines = SplitLines(mText);
    }
    if (Note->GetValue(this, kFontCharset, Action, value))
      mFontCharset = static_cast<uint8_t>(PlxStoredOrdinal(PlxVariantToInt(value), 255, mFontCharset));
  }
  // Runs for every action, not just undo and redo, and after the text's own fields hold their
  // restored values.
  TPlxGraphic::DoHistoryAction(Action, Note);
}

void TPlxText::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::LoadNoteProp(Note, Pack);
  mFont = Note.GetProperty(kFont, kArial);
  // Taken without SetHeight's clamp to 0 .. 10000, so TextCellHeight bounds the height again
  // whenever a font is made.
  mHeight = Note.GetProperty(kHeight, kDefaultHeight);
  mStyle = TFontStyles();
  mStyle.setFlag(fsBold, Note.GetProperty(kBold, false));
  mStyle.setFlag(fsItalic, Note.GetProperty(kItalic, false));
  mScale = Note.GetProperty(kTextScale, kDefaultScale);
  mSkew = Note.GetProperty(kSkew, kDefaultSkew);
  mAngle = Note.GetProperty(kTextAngle, 0.0f);
  mLineOffset = Note.GetProperty(kLineOffset, kStoredLineOffset);
  // Alignments and the charset outside their ranges read as the document defaults.
  mHAlign =
      static_cast<TPlxTextHAlign>(PlxStoredOrdinal(Note.GetProperty(kHAlign, kStoredAlign), tah_Right, kStoredAlign));
  mVAlign =
      static_cast<TPlxTextVAlign>(PlxStoredOrdinal(Note.GetProperty(kVAlign, kStoredAlign), tav_Bottom, kStoredAlign));
  // The text travels as the note's own text and not as a property, so kText is not looked up here.
  mText = Note.Text();
  // The range test comes before the narrowing to a byte: 300 reads as the default 1, where a bare
  // cast would give 44.
  mFontCharset =
      static_cast<uint8_t>(PlxStoredOrdinal(Note.GetProperty(kFontCharset, kDefaultCharset), 255, kDefaultCharset));
  mLines = SplitLines(mText);
}

void TPlxText::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::SaveNoteProp(Note, Pack);
  Note.SetProperty(kFont, mFont, kArial);
  Note.SetProperty(kHeight, mHeight, kDefaultHeight);
  Note.SetProperty(kBold, mStyle.testFlag(fsBold), false);
  Note.SetProperty(kItalic, mStyle.testFlag(fsItalic), false);
  Note.SetProperty(kTextScale, mScale, kDefaultScale);
  Note.SetProperty(kSkew, mSkew, kDefaultSkew);
  Note.SetProperty(kTextAngle, mAngle, 0.0f);
  Note.SetProperty(kLineOffset, mLineOffset, kStoredLineOffset);
  // Widened to int32_t, the type in which LoadNoteProp reads it back. The default handed over is
  // the centre, so left (0) differs from it.
  Note.SetProperty(kHAlign, int32_t{mHAlign}, kStoredAlign);
  Note.SetProperty(kVAlign, int32_t{mVAlign}, kStoredAlign);
  Note.SetText(mText);
  Note.SetProperty(kFontCharset, int32_t{mFontCharset}, kDefaultCharset);
}

void RegisterPlxTextClasses() { RegisterPlxClass<TPlxText>(); }

// --- Layout ---------------------------------------------------------------------------------------

namespace {

// The cell height of the glyphs for a text height: Round of the height held within 0 .. 10001 (no
// number counts as 0), so that no stored height makes the rounding raise.
int32_t TextCellHeight(double Height) {
  // Negated so that a NaN, which fails every comparison, also ends here and never reaches Round.
  if (!(Height > 0)) return 0;
  return static_cast<int32_t>(Round(std::min(Height, 10001.0)));
}

// A measure as a Single: beyond the Single's range it becomes an infinity instead of an undefined
// conversion.
float TextToFloat(double Value) {
  if (Value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (Value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(Value);
}

// A float rounded to an integer when it is a finite number within the 32-bit range.
bool TextRoundInt(double Value, int64_t& Result) {
  // On false Result is left untouched, so a caller must test the return value before using it.
  if (!std::isfinite(Value) || std::fabs(Value) > 2147483647.0) return false;
  Result = Round(Value);
  return true;
}

// A measured size one unit off the target counts as the target.
int64_t TextTolerance(int64_t Measured, int64_t Target) {
  // Against a target of 100, sizes of 99 and 101 count as 100, while 102 stays 102.
  return Measured == Target + 1 || Measured == Target - 1 ? Target : Measured;
}

TFloatRect TextCentred(const TFloatRect& Rect, double W, double H) {
  // The centre is the same for a reversed Rect, but with sizes that are not negative the result
  // runs left to right and top to bottom. A width of 4 in 0 .. 10 gives 3 .. 7.
  const double cx = Rect.Left + (static_cast<double>(Rect.Right) - Rect.Left) / 2;
  const double cy = Rect.Top + (static_cast<double>(Rect.Bottom) - Rect.Top) / 2;
  return TFloatRect(TextToFloat(cx - W / 2), TextToFloat(cy - H / 2), TextToFloat(cx + W / 2), TextToFloat(cy + H / 2));
}

// Only the plain space counts; tabs are shown characters. LayoutLines counts letters by the same
// rule, and the two must agree or the typing count drifts.
bool TextIsSpace(QChar C) { return C == QLatin1Char(' '); }

// The shortest start (or, with FromEnd, end) of Line that holds K characters other than spaces.
QString TextShownPart(const QString& Line, qsizetype K, bool FromEnd) {
  // For "ab cd" and K = 3 the start is "ab c" and the end is "b cd".
  if (K <= 0) return QString();
  qsizetype count = 0;
  const qsizetype n = Line.size();
  for (qsizetype j = 0; j < n; ++j) {
    const qsizetype pos = FromEnd ? n - 1 - j : j;
    if (TextIsSpace(Line[pos])) continue;
    if (++count == K) return FromEnd ? Line.mid(pos) : Line.left(pos + 1);
  }
  // The line holds fewer than K such characters, so all of it is shown.
  return Line;
}

}  // namespace

TTrueTypeFont TPlxText::LayoutFont() const { return LayoutFont(mHeight); }

// Takes the height as an argument so that AdaptiveFontWidth can try sizes without touching
// mHeight.
TTrueTypeFont TPlxText::LayoutFont(double Height) const {
  TTrueTypeFont font(mFont, TextCellHeight(Height), mStyle.testFlag(fsBold), mStyle.testFlag(fsItalic),
                     mStyle.testFlag(fsUnderline), mStyle.testFlag(fsStrikeOut));
  font.SetCharset(mFontCharset);
  return font;
}

void TPlxText::MeasureLines(const TText32& Text, const TTrueTypeFont& Font, double A, std::vector<TFloatRect>& Boxes,
                            double& W, double& H) const {
  // Subtracted as floats, so a LineOffset of 0.3f gives exactly zero. With A = 10, an offset of
  // 0.5 opens the lines by 2.
  const double gap = A * static_cast<double>(mLineOffset - 0.3f);
  Boxes.clear();
  Boxes.reserve(static_cast<size_t>(mLines.size()));
  W = 0;
  H = 0;
  for (qsizetype i = 0; i < mLines.size(); ++i) {
    const TFloatRect box = Text.GetTextBox(0, 0, mLines[i], Font);
    Boxes.push_back(box);
    // A line starting left of its origin counts its overhang three times.
    const double width = box.Left < 0 ? static_cast<double>(box.Right) - 3.0 * box.Left
                                      : static_cast<double>(box.Right) - box.Left;
    // A box from -2 to 10 counts as 10 + 6 = 16 here, whereas LayoutLines aligns the line by its
    // plain width of 12.
    W = std::max(W, width);
    // Taking off A + Top cancels the A added below and starts H at the top of the first box. Two
    // lines with boxes from -7 to 2, A = 10 and no gap give -3 + 12 = 9, then 9 + 12 = 21.
    if (i == 0) H -= A + box.Top;
    else H += gap;
    H += A + box.Bottom;
  }
}

void TPlxText::CallSize(float& W, float& H, bool Scaled) const {
  W = 0;
  H = 0;
  if (mLines.isEmpty()) return;
  const TTrueTypeFont font = LayoutFont();
  TText32 text;
  text.SetSkew(mSkew);
  if (Scaled) text.SetScale(mScale);
  // The boxes come out scaled by the text object, so the line height has to be scaled too, or
  // glyphs and spacing would not match.
  const double a = Scaled ? static_cast<double>(mHeight) * mScale.Y : mHeight;
  std::vector<TFloatRect> boxes;
  double w = 0, h = 0;
  MeasureLines(text, font, a, boxes, w, h);
  W = TextToFloat(w);
  H = TextToFloat(h);
}

void TPlxText::AddLinePolygon(TPolygon32& Polygon, TText32& Text, const TTrueTypeFont& Font, double Cx, double Cy,
                              double X, double Y, const QString& Line) const {
  TAffineTransformation turn;
  // The line's start is turned about the rectangle's centre and SetAngle turns the glyphs by the
  // same angle, so together the line moves as one rigid piece.
  turn.Rotate(Cx, Cy, mAngle);
  const double* m = turn.Matrix();
  const double x = m[0] * X + m[1] * Y + m[2];
  const double y = m[3] * X + m[4] * Y + m[5];
  Text.SetAngle(mAngle);
  for (const TArrayOfFixedPoint& contour : Text.GetTextFixedPoints(x, y, Line, Font)) {
    Polygon.AddPoints(contour);
    Polygon.NewLine();
  }
  // Handed back unturned, the state in which MeasureLines takes its boxes.
  Text.SetAngle(0);
}

void TPlxText::LayoutLines(TPolygon32& Polygon, const TFloatRect& Rect, int32_t CntOutChars,
                           TFloatRect* RectFilter) const {
  // Returns before RectFilter is written, so for a text without lines the caller's rectangle keeps
  // its former value.
  if (mLines.isEmpty()) return;
  const TTrueTypeFont font = LayoutFont();
  TText32 text;
  text.SetSkew(mSkew);
  text.SetScale(mScale);
  const bool mirrored = Rect.Left > Rect.Right;
  const bool inverted = Rect.Top > Rect.Bottom;
  text.SetMirrored(mirrored);
  text.SetInverted(inverted);

  const double a = static_cast<double>(mHeight) * mScale.Y;
  // Repeats the formula in MeasureLines. The two must change together, or VAlign would place the
  // block by a height that the drawn lines do not have.
  const double gap = a * static_cast<double>(mLineOffset - 0.3f);
  std::vector<TFloatRect> boxes;
  double blockWidth = 0, block = 0;
  MeasureLines(text, font, a, boxes, blockWidth, block);
  const double left = Rect.Left, top = Rect.Top, right = Rect.Right, bottom = Rect.Bottom;
  const double cx = left + (right - left) / 2, cy = top + (bottom - top) / 2;
  const double half = block / 2;

  const qsizetype n = mLines.size();
  // Running offset from the block's top. For an upright rectangle and two lines with boxes from -7
  // to 2, A = 10 and no gap, the baselines fall at 7 and 19, and f ends at 21, the block height.
  double f = 0;
  qsizetype shown = 0;
  for (qsizetype k = 0; k < n; ++k) {
    const qsizetype i = inverted ? n - 1 - k : k;
    const TFloatRect& box = boxes[static_cast<size_t>(i)];
    const double m = static_cast<double>(box.Right) - box.Left;
    if (i == 0) f -= a + box.Top;
    f += a;
    double x = left;
    switch (mHAlign) {
      // A mirrored line starts on the other side of the centre: with cx = 50 and m = 20 it starts
      // at 60 instead of 40.
      case tah_Center: x = mirrored ? cx + m / 2 : cx - m / 2; break;
      case tah_Right: x = mirrored ? right : right - m; break;
      default: x = mirrored ? left + m : left; break;
    }
    double y = top + f;
    // VAlign shifts the block as a whole: a block of 21 in a rectangle from 0 to 101 starts at
    // 50.5 - 10.5 = 40.
    if (mVAlign == tav_Center) y = cy - half + f;
    else if (mVAlign == tav_Bottom) y = bottom - block + f;

    const QString& line = mLines[i];
    qsizetype letters = 0;
    QString part = line;
    if (RectFilter) {
      letters = line.size() - line.count(QLatin1Char(' '));
      const qsizetype remaining = static_cast<qsizetype>(CntOutChars) - shown;
      // With CntOutChars = 5 and "abc" already shown, 2 remain, so "de fg" is cut to "de".
      if (letters > remaining) part = TextShownPart(line, remaining, inverted);
    }
    if (!part.isEmpty()) AddLinePolygon(Polygon, text, font, cx, cy, x, y, part);
    f += gap + box.Bottom;
    if (RectFilter) {
      *RectFilter = TFloatRect(Rect.Left, Rect.Top, Rect.Right, TextToFloat(f));
      shown += letters;
      // Tested after the line is laid out, so even a count of 0 passes through one line and fills
      // RectFilter.
      if (shown >= CntOutChars) break;
    }
  }
}

void TPlxText::DrawPolygon(TPolygon32& Polygon, const TFloatRect& Rect) const {
  // Without a RectFilter the count is never consulted, so the 0 does not limit anything.
  LayoutLines(Polygon, Rect, 0, nullptr);
}

void TPlxText::DrawPolygon(TPolygon32& Polygon, const TFloatRect& Rect, int32_t CntOutChars,
                           TFloatRect& RectFilter) const {
  LayoutLines(Polygon, Rect, CntOutChars, &RectFilter);
}

// --- Fitting --------------------------------------------------------------------------------------

void TPlxText::AdaptiveFontWidth(float Width, float Height) {
  // An infinite height could not be stepped down, so it is turned away before the loop.
  if (mLines.isEmpty() || !std::isfinite(Height)) return;
  TText32 text;
  text.SetSkew(mSkew);
  std::vector<TFloatRect> boxes;
  // Measures without mScale, so the height is chosen for the unscaled block. The boxes vector
  // lives outside to reuse its storage from step to step.
  const auto blockWidth = [&](double h) {
    double w = 0, hb = 0;
    MeasureLines(text, LayoutFont(h), h, boxes, w, hb);
    return w;
  };
  // Counted in double, so that every step of 1 lowers the height.
  double h = Height;
  // The first condition keeps h above 0: from 1.5 it may still go to 0.5, but no further, even if
  // the block is still too wide.
  while (h - 1 > 0 && blockWidth(h) > Width) {
    if (h > 10000.5) {
      // Heights that round above the glyph cap all measure alike: on to the first of h - 1, h - 2, ...
      // that does not.
      const double fraction = h - std::floor(h);
      // Keeps the fraction, so the result is one that steps of 1 would reach: 20000.25 goes on at
      // 10000.25, and 20000.75 at 9999.75.
      double next = 10000 + fraction;
      if (next > 10000.5) next -= 1;
      h = next;
    } else {
      h -= 1;
    }
  }
  mHeight = static_cast<float>(h);
}

void TPlxText::AdaptiveFontHeight(float /*Width*/, float Height) {
  if (mLines.isEmpty()) return;
  float w = 0, hb = 0;
  CallSize(w, hb, false);
  // Also stops a NaN, so the division below has a positive divisor.
  if (!(hb > 0)) return;
  const float n = static_cast<float>(mLines.size());
  mHeight = hb * (Height / hb / n) / n;
}

void TPlxText::AdaptiveFont(float Width, float Height, bool Prop) {
  if (Prop) AdaptiveFontWidth(Width, Height);
  else AdaptiveFontHeight(Width, Height);
}

TFloatRect TPlxText::AdaptiveRect(const TFloatRect& Rect, bool Prop) {
  float w = 0, h = 0;
  CallSize(w, h, true);
  if (!(h > 0) || mLines.isEmpty()) return Rect;
  int64_t iw = 0, ih = 0, rw = 0, rh = 0;
  if (!TextRoundInt(w, iw) || !TextRoundInt(h, ih) ||
      !TextRoundInt(std::fabs(static_cast<double>(Rect.Right) - Rect.Left), rw) ||
      !TextRoundInt(std::fabs(static_cast<double>(Rect.Bottom) - Rect.Top), rh))
    return Rect;
  // A block that already matches leaves Height and Scale untouched, so repeated calls with the
  // same rectangle do not make the text drift.
  if (TextTolerance(iw, rw) == rw && TextTolerance(ih, rh) == rh) return Rect;

  AdaptiveFont(static_cast<float>(rw), static_cast<float>(rh), Prop);
  if (!(mHeight >= 1)) {
    mHeight = 1;
    CallSize(w, h, false);
    return TextCentred(Rect, w, h);
  }
  CallSize(w, h, false);
  if (!(h > 0)) return Rect;
  // A scale that cannot be divided out stays (1, 1).
  TFloatPoint scale(1, 1);
  // With Prop the scale stays (1, 1) and the glyphs keep their proportions. Otherwise each axis is
  // stretched on its own: a target width of 200 over a measured 50 gives 4.
  if (!Prop && w > 0) {
    const double sx = static_cast<double>(rw) / w, sy = static_cast<double>(rh) / h;
    if (std::isfinite(TextToFloat(sx)) && std::isfinite(TextToFloat(sy)))
      scale = TFloatPoint(static_cast<float>(sx), static_cast<float>(sy));
  }
  mScale = scale;
  // Measured again with the new scale, since the result must describe the text as it will be
  // drawn.
  CallSize(w, h, true);
  if (!TextRoundInt(w, iw) || !TextRoundInt(h, ih)) return Rect;
  if (TextTolerance(iw, rw) == rw && TextTolerance(ih, rh) == rh) return Rect;
  return TextCentred(Rect, w, h);
}

void TPlxText::FitOwner(TPlxObject* Owner) {
  if (!Owner) return;
  auto* aligned = dynamic_cast<TPlxGraphic3*>(Owner);
  const bool align = aligned && aligned->CornerAlign() == -1;
  // Corners are numbered row by row: 0 is top left, 4 the centre, and right with vertical centre
  // gives 3 x 1 + 2 = 5.
  if (align) aligned->SetCornerAlign(3 * int32_t{mVAlign} + int32_t{mHAlign});
  // The two nested handlers undo things in reverse order: the update is closed while the borrowed
  // corner is still set, and then the corner goes back to -1. Both also happen when measuring
  // throws, before the exception is passed on.
  try {
    if (auto* owner = dynamic_cast<TPlxGraphic2*>(Owner)) {
      owner->BeginUpdate();
      try {
        float w = 0, h = 0;
        CallSize(w, h, true);
        TFloatRect client = owner->Client();
        // Only the right and bottom edges are computed; left and top stay as the owner has them.
        client.Right = client.Left + w;
        client.Bottom = client.Top + h;
        owner->SetClient(client);
      } catch (...) {
        owner->EndUpdate(2);
        throw;
      }
      owner->EndUpdate(2);
    }
  } catch (...) {
    if (align) aligned->SetCornerAlign(-1);
    throw;
  }
  if (align) aligned->SetCornerAlign(-1);
}
