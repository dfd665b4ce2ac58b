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
#include <vector>

#include "platform/base/Types.h"
#include "plx/PlxGraphic.h"

class TPolygon32;
class TText32;
class TTrueTypeFont;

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

  // --- Layout ---
  // Glyphs come from a font of cell height Round(Height) (Height held within 0 .. 10001 first: above
  // 10000 the glyphs are all alike) with Style and FontCharset, skewed by Skew. Each line's box
  // (L, T, R, B) is the bounding box of its outline with the baseline starting at (0, 0). With the line
  // height A (Height, times Scale.Y when scaled) consecutive baselines lie A + G + B of the upper line
  // apart, G = A x (LineOffset - 0.3) being the extra space between lines.

  // The size of the text block: W the widest line (a line starting left of its origin, L < 0, counts
  // R - 3L), H from the top of the first line's box to the bottom of the last one's. Scaled applies
  // Scale. (0, 0) for a text without lines.
  void CallSize(float& W, float& H, bool Scaled) const;
  // Appends the glyph contours of every line, laid out in Rect, to Polygon (one contour each). Lines
  // are aligned by HAlign and VAlign; a rectangle given right to left mirrors the glyphs, one given
  // bottom to top turns them upside down and lays the lines out last first; the whole block turns by
  // Angle about the rectangle's centre.
  void DrawPolygon(TPolygon32& Polygon, const TFloatRect& Rect) const;
  // The same for the first CntOutChars characters that are not spaces (the typing entrance): a line is
  // shown up to its CntOutChars-th such character, spaces between kept (from its end when laid out
  // last first); the lines stay where the whole text puts them. RectFilter receives Rect's left, top
  // and right and, as its bottom, the running offset from the block's top after the last line laid
  // out.
  void DrawPolygon(TPolygon32& Polygon, const TFloatRect& Rect, int32_t CntOutChars, TFloatRect& RectFilter) const;

  // Choose Height for a target size; they write Height directly, without recording or refitting.
  // The largest of Height, Height - 1, Height - 2, ... (above 0) at which the unscaled block is no
  // wider than Width; a Height that is no finite number changes nothing.
  void AdaptiveFontWidth(float Width, float Height);
  // The target height divided by the square of the line count, scaled by the measured block.
  void AdaptiveFontHeight(float Width, float Height);
  // AdaptiveFontWidth when Prop is set, else AdaptiveFontHeight.
  void AdaptiveFont(float Width, float Height, bool Prop);
  // Fits the text into Rect by choosing Height (and, unless Prop, Scale, both written directly) and
  // returns the rectangle the text takes: Rect itself when the block's rounded size matches Rect's
  // within one unit, else the block's size centred on Rect's centre. Rect when the text has no lines or
  // a size it must round is no finite number within the 32-bit range.
  TFloatRect AdaptiveRect(const TFloatRect& Rect, bool Prop);

  // Resizes the owning layer's client rectangle to the scaled text block (nothing when Owner is nil
  // or no TPlxGraphic2); an owner without corner alignment keeps the corner that VAlign and HAlign
  // name for the call.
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
  // The font of the layout at the present Height, or at the given one.
  TTrueTypeFont LayoutFont() const;
  TTrueTypeFont LayoutFont(double Height) const;
  // The box of every line and the block size for the text object's present settings.
  void MeasureLines(const TText32& Text, const TTrueTypeFont& Font, double A, std::vector<TFloatRect>& Boxes,
                    double& W, double& H) const;
  void LayoutLines(TPolygon32& Polygon, const TFloatRect& Rect, int32_t CntOutChars, TFloatRect* RectFilter) const;
  // Appends the contours of Line with its baseline starting at the point (X, Y) turned by Angle about
  // (Cx, Cy).
  void AddLinePolygon(TPolygon32& Polygon, TText32& Text, const TTrueTypeFont& Font, double Cx, double Cy, double X,
                      double Y, const QString& Line) const;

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
