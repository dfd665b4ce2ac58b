#include "plx/PlxText.h"

#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

const QString kFont = QStringLiteral("Font");
const QString kHeight = QStringLiteral("Height");
const QString kTextStyle = QStringLiteral("Style");
const QString kStyleBold = QStringLiteral("Style.Bold");
const QString kStyleItalic = QStringLiteral("Style.Italic");
const QString kBold = QStringLiteral("Bold");
const QString kItalic = QStringLiteral("Italic");
const QString kScale = QStringLiteral("Scale");
const QString kSkew = QStringLiteral("Skew");
const QString kTextAngle = QStringLiteral("Angle");
const QString kLineOffset = QStringLiteral("LineOffset");
const QString kHAlign = QStringLiteral("HAlign");
const QString kVAlign = QStringLiteral("VAlign");
const QString kText = QStringLiteral("Text");
const QString kFontCharset = QStringLiteral("FontCharset");

const QString kArial = QStringLiteral("Arial");
constexpr float kDefaultHeight = 10;
constexpr TFloatPoint kDefaultScale{1, 1};
constexpr TFloatPoint kDefaultSkew{0, 0};
constexpr float kCreatedLineOffset = 0.3f;
// The document form's defaults.
constexpr float kStoredLineOffset = 0;
constexpr int32_t kStoredAlign = 1;
constexpr int32_t kDefaultCharset = 1;

TPlxVariant Int(int64_t Value) { return TPlxVariant(Value); }

// An ordinal within 0 .. Max, else Def: stored values never index past an enumeration.
int32_t Ordinal(int32_t Value, int32_t Max, int32_t Def) { return Value >= 0 && Value <= Max ? Value : Def; }

}  // namespace

QStringList TPlxText::SplitLines(const QString& Text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = Text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = Text[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    lines << Text.mid(start, i - start);
    if (c == QLatin1Char('\r') && i + 1 < n && Text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) lines << Text.mid(start);
  return lines;
}

void TPlxText::Construct() {
  TPlxGraphic::Construct();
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

void TPlxText::FitOwner(TPlxObject* /*Owner*/) {}

// --- Setters --------------------------------------------------------------------------------------

void TPlxText::SetFont(const QString& Value) {
  if (Value != mFont) DoSetFont(Value, mFont);
}

void TPlxText::SetHeight(float Value) {
  const float height = PlxClampFloat(0, Value, 10000);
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
  ChangeValue(kFont, mFont, New, Old);
  FitOwner(Owner());
}

void TPlxText::DoSetHeight(float New, float Old) {
  ChangeValue(kHeight, mHeight, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
  FitOwner(Owner());
}

void TPlxText::DoSetStyle(TFontStyles New, TFontStyles Old) {
  Bracketed(2, [&] {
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
  ChangeValue(kScale, mScale, New, Old);
  FitOwner(Owner());
}

void TPlxText::DoSetSkew(const TFloatPoint& New, const TFloatPoint& Old) {
  ChangeValue(kSkew, mSkew, New, Old);
  FitOwner(Owner());
}

void TPlxText::DoSetAngle(float New, float Old) {
  ChangeValue(kTextAngle, mAngle, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
}

void TPlxText::DoSetLineOffset(float New, float Old) {
  ChangeValue(kLineOffset, mLineOffset, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
  FitOwner(Owner());
}

void TPlxText::DoSetHAlign(TPlxTextHAlign New, TPlxTextHAlign Old) {
  ChangeValue(kHAlign, mHAlign, New, Int(New), Int(Old));
}

void TPlxText::DoSetVAlign(TPlxTextVAlign New, TPlxTextVAlign Old) {
  ChangeValue(kVAlign, mVAlign, New, Int(New), Int(Old));
}

void TPlxText::DoSetText(const QString& New, const QString& Old) {
  Bracketed(2, [&] {
    RecordChange(kText, TPlxVariant(New), TPlxVariant(Old));
    mText = New;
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
  mLines = from->mLines;
}

void TPlxText::AfterUpdate() {
  RaiseOwnerUpdateLevel();
  TPlxGraphic::AfterUpdate();
}

void TPlxText::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kFont, Action, value)) mFont = PlxVariantToString(value);
    if (Note->GetValue(this, kHeight, Action, value)) mHeight = static_cast<float>(PlxVariantToFloat(value));
    if (Note->GetValue(this, kTextStyle)) {
      // The other style bits stay as they are.
      Note->GetValue(this, kStyleBold, Action, value);
      mStyle.setFlag(fsBold, value == TPlxVariant(true));
      Note->GetValue(this, kStyleItalic, Action, value);
      mStyle.setFlag(fsItalic, value == TPlxVariant(true));
    }
    Note->GetValue(this, kScale, Action, mScale);
    Note->GetValue(this, kSkew, Action, mSkew);
    if (Note->GetValue(this, kTextAngle, Action, value)) mAngle = static_cast<float>(PlxVariantToFloat(value));
    if (Note->GetValue(this, kLineOffset, Action, value)) mLineOffset = static_cast<float>(PlxVariantToFloat(value));
    if (Note->GetValue(this, kHAlign, Action, value))
      mHAlign = static_cast<TPlxTextHAlign>(Ordinal(static_cast<int32_t>(PlxVariantToInt(value)), tah_Right, mHAlign));
    if (Note->GetValue(this, kVAlign, Action, value))
      mVAlign = static_cast<TPlxTextVAlign>(Ordinal(static_cast<int32_t>(PlxVariantToInt(value)), tav_Bottom, mVAlign));
    if (Note->GetValue(this, kText, Action, value)) {
      mText = PlxVariantToString(value);
      mLines = SplitLines(mText);
    }
    if (Note->GetValue(this, kFontCharset, Action, value))
      mFontCharset = static_cast<uint8_t>(Ordinal(static_cast<int32_t>(PlxVariantToInt(value)), 255, mFontCharset));
  }
  TPlxGraphic::DoHistoryAction(Action, Note);
}

void TPlxText::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::LoadNoteProp(Note, Pack);
  mFont = Note.GetProperty(kFont, kArial);
  mHeight = Note.GetProperty(kHeight, kDefaultHeight);
  mStyle = TFontStyles();
  mStyle.setFlag(fsBold, Note.GetProperty(kBold, false));
  mStyle.setFlag(fsItalic, Note.GetProperty(kItalic, false));
  mScale = Note.GetProperty(kScale, kDefaultScale);
  mSkew = Note.GetProperty(kSkew, kDefaultSkew);
  mAngle = Note.GetProperty(kTextAngle, 0.0f);
  mLineOffset = Note.GetProperty(kLineOffset, kStoredLineOffset);
  // Alignments and the charset outside their ranges read as the document defaults.
  mHAlign = static_cast<TPlxTextHAlign>(Ordinal(Note.GetProperty(kHAlign, kStoredAlign), tah_Right, kStoredAlign));
  mVAlign = static_cast<TPlxTextVAlign>(Ordinal(Note.GetProperty(kVAlign, kStoredAlign), tav_Bottom, kStoredAlign));
  mText = Note.Text();
  mFontCharset = static_cast<uint8_t>(Ordinal(Note.GetProperty(kFontCharset, kDefaultCharset), 255, kDefaultCharset));
  mLines = SplitLines(mText);
}

void TPlxText::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxGraphic::SaveNoteProp(Note, Pack);
  Note.SetProperty(kFont, mFont, kArial);
  Note.SetProperty(kHeight, mHeight, kDefaultHeight);
  Note.SetProperty(kBold, mStyle.testFlag(fsBold), false);
  Note.SetProperty(kItalic, mStyle.testFlag(fsItalic), false);
  Note.SetProperty(kScale, mScale, kDefaultScale);
  Note.SetProperty(kSkew, mSkew, kDefaultSkew);
  Note.SetProperty(kTextAngle, mAngle, 0.0f);
  Note.SetProperty(kLineOffset, mLineOffset, kStoredLineOffset);
  Note.SetProperty(kHAlign, int32_t{mHAlign}, kStoredAlign);
  Note.SetProperty(kVAlign, int32_t{mVAlign}, kStoredAlign);
  Note.SetText(mText);
  Note.SetProperty(kFontCharset, int32_t{mFontCharset}, kDefaultCharset);
}

void RegisterPlxTextClasses() { RegisterPlxClass<TPlxText>(); }
