// Glyph outlines of a line of text as contours in 16.16 fixed point.
//
// TTrueTypeFont names a font at a cell height in pixels: the em size is chosen so that the font's
// ascent plus descent equal the height, whatever the screen. Glyphs are taken unhinted, so outlines
// scale with the height. A font that is not installed falls back to the system's substitute; the
// name it was given is kept.
//
// TText32 turns a line into contours with the origin on the start of its baseline. The glyphs are
// scaled, skewed (x' = x - Skew.X * y, y' = y - Skew.Y * x: tops lean right, the baseline rises to
// the right), mirrored (x -> -x), inverted (y -> -y) and turned by Angle degrees (positive turns
// counter-clockwise on screen, as TAffineTransformation does), in this order, then moved to the
// origin. Curves are flattened to within a fraction of a pixel at the final size.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

#include "platform/raster/Polygon32.h"

class QPainterPath;

// The faces the program ships: text of Family asked in this weight (bold or not) and slant is drawn
// in the face named StyleName, not in another face of the same family that the system holds (a
// family may come in several optical sizes of one weight, and which of them a plain request gets
// would otherwise depend on the order in which the fonts became known). An empty StyleName forgets
// the face.
void SetShippedFace(const QString& Family, bool Bold, bool Italic, const QString& StyleName);
// The style name SetShippedFace gave Family in this weight and slant; "" when none.
QString ShippedFace(const QString& Family, bool Bold, bool Italic);

class TTrueTypeFont {
public:
  // The largest cell height; larger heights are drawn at this one.
  static constexpr int32_t MaxHeight = 10000;

  TTrueTypeFont() = default;
  TTrueTypeFont(const QString& Name, int32_t Height, bool Bold = false, bool Italic = false, bool Underline = false,
                bool StrikeOut = false);

  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }
  // The cell height in pixels; below 1 the font has no glyphs.
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  bool Bold() const { return FBold; }
  void SetBold(bool Value) { FBold = Value; }
  bool Italic() const { return FItalic; }
  void SetItalic(bool Value) { FItalic = Value; }
  bool Underline() const { return FUnderline; }
  void SetUnderline(bool Value) { FUnderline = Value; }
  bool StrikeOut() const { return FStrikeOut; }
  void SetStrikeOut(bool Value) { FStrikeOut = Value; }
  // Kept for the documents that store it; the font is chosen by name and style alone.
  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t Value) { FCharset = Value; }

  // The cell height actually drawn: Height bounded to MaxHeight, 0 when below 1.
  int32_t CellHeight() const;
  // Ascent and descent in pixels at the cell height (their sum is the cell height).
  double Ascent() const;
  double Descent() const;

  // The Qt font at the reference em size of the outlines (unhinted; underline and strike-out are
  // left to the text object, which adds them as bars), and the factor that brings those outlines to
  // the cell height.
  QFont ReferenceFont() const;
  double ReferenceScale() const;

private:
  QString FName = QStringLiteral("Arial");
  int32_t FHeight = 16;
  bool FBold = false;
  bool FItalic = false;
  bool FUnderline = false;
  bool FStrikeOut = false;
  uint8_t FCharset = 1;  // the default character set
};

class TText32 {
public:
  TFloatPoint Scale() const { return FScale; }
  void SetScale(const TFloatPoint& Value) { FScale = Value; }
  TFloatPoint Skew() const { return FSkew; }
  void SetSkew(const TFloatPoint& Value) { FSkew = Value; }
  bool Mirrored() const { return FMirrored; }
  void SetMirrored(bool Value) { FMirrored = Value; }
  bool Inverted() const { return FInverted; }
  void SetInverted(bool Value) { FInverted = Value; }
  double Angle() const { return FAngle; }
  void SetAngle(double Value) { FAngle = Value; }

  // The contours of Text's glyphs (and underline and strike-out) with the baseline starting at (X, Y).
  // A setting or origin that is not a finite number gives no contours.
  TArrayOfArrayOfFixedPoint GetTextFixedPoints(double X, double Y, const QString& Text, const TTrueTypeFont& Font) const;
  // The bounding box (L, T, R, B) of those contours in pixels; (0, 0, 0, 0) when there are none.
  TFloatRect GetTextBox(double X, double Y, const QString& Text, const TTrueTypeFont& Font) const;

private:
  TFloatPoint FScale = TFloatPoint(1, 1);
  TFloatPoint FSkew;
  bool FMirrored = false;
  bool FInverted = false;
  double FAngle = 0;
};
