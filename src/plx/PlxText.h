// The text object of text layers: font, size, style, scale, skew, rotation, line spacing, alignment
// and the text itself, with its setters, undo notes, persistence and copying. The text is also kept
// split into lines, which all layout works on.
//
// The setters of Font, FontCharset, Height, Style, Scale, Skew, LineOffset and Text end by fitting
// the owning layer to the text (FitOwner); Angle, HAlign and VAlign do not refit. Undo and redo never
// refit.
//
// Documents store only bold and italic of the style; underline and strike-out are drawn but neither
// recorded nor saved. The defaults of the document form differ from those of a new object for
// LineOffset (0 against 0.3) and for HAlign and VAlign (centred against left and top), so a new text
// writes all three.
#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/base/Types.h"
#include "plx/PlxGraphic.h"

enum TFontStyleItem : uint8_t { fsBold = 0x01, fsItalic = 0x02, fsUnderline = 0x04, fsStrikeOut = 0x08 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyleItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

enum TPlxTextHAlign : uint8_t { tah_Left, tah_Center, tah_Right };
enum TPlxTextVAlign : uint8_t { tav_Top, tav_Center, tav_Bottom };

class TPlxText : public TPlxGraphic {
  PLX_OBJECT_CLASS(TPlxText)

public:
  // "Arial" at first.
  QString Font() const { return mFont; }
  void SetFont(const QString& Value);
  // 10 at first; held within 0 .. 10000.
  float Height() const { return mHeight; }
  // The address of Height, for an outline whose width follows the text height.
  const float* HeightPointer() const { return &mHeight; }
  void SetHeight(float Value);
  // Empty at first.
  TFontStyles Style() const { return mStyle; }
  void SetStyle(TFontStyles Value);
  // (1, 1) at first; each coordinate held within 0 .. 100.
  TFloatPoint Scale() const { return mScale; }
  void SetScale(const TFloatPoint& Value);
  // (0, 0) at first; each coordinate held within 0 .. 1.
  TFloatPoint Skew() const { return mSkew; }
  void SetSkew(const TFloatPoint& Value);
  // Degrees, brought into 0 <= Angle < 360.
  float Angle() const { return mAngle; }
  void SetAngle(float Value);
  // 0.3 at first; held within -1 .. 1.
  float LineOffset() const { return mLineOffset; }
  void SetLineOffset(float Value);
  // Left and top at first.
  TPlxTextHAlign HAlign() const { return mHAlign; }
  void SetHAlign(TPlxTextHAlign Value);
  TPlxTextVAlign VAlign() const { return mVAlign; }
  void SetVAlign(TPlxTextVAlign Value);
  // "Text" at first.
  QString Text() const { return mText; }
  void SetText(const QString& Value);
  // 1 at first; never copied by Assign.
  uint8_t FontCharset() const { return mFontCharset; }
  void SetFontCharset(uint8_t Value);

  // Text split at CR LF, LF or CR; a trailing break adds no empty line, an empty text has no lines.
  const QStringList& Lines() const { return mLines; }
  static QStringList SplitLines(const QString& Text);

  // Fits the owning layer to the text block (nothing when Owner is nil). The measuring it needs
  // belongs to the text layout, which does not exist yet, so it does nothing so far.
  void FitOwner(TPlxObject* Owner);

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  // Clears Style, then sets bold and italic; stores every value as read and splits the lines.
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void AfterUpdate() override;
  virtual void DoSetFont(const QString& New, const QString& Old);
  virtual void DoSetHeight(float New, float Old);
  virtual void DoSetStyle(TFontStyles New, TFontStyles Old);
  virtual void DoSetScale(const TFloatPoint& New, const TFloatPoint& Old);
  virtual void DoSetSkew(const TFloatPoint& New, const TFloatPoint& Old);
  virtual void DoSetAngle(float New, float Old);
  virtual void DoSetLineOffset(float New, float Old);
  virtual void DoSetHAlign(TPlxTextHAlign New, TPlxTextHAlign Old);
  virtual void DoSetVAlign(TPlxTextVAlign New, TPlxTextVAlign Old);
  virtual void DoSetText(const QString& New, const QString& Old);
  virtual void DoSetFontCharset(uint8_t New, uint8_t Old);

private:
  QString mFont;
  float mHeight = 10;
  TFontStyles mStyle;
  TFloatPoint mScale{1, 1};
  TFloatPoint mSkew{0, 0};
  float mAngle = 0;
  float mLineOffset = 0.3f;
  TPlxTextHAlign mHAlign = tah_Left;
  TPlxTextVAlign mVAlign = tav_Top;
  QString mText;
  uint8_t mFontCharset = 1;
  QStringList mLines;
};
