// Text styles: ready-made looks for an overlay text layer, shipped as pairs of a preview picture
// (".png") and an INI file (".tdat") with the same base name in Data/LabelStyles. A style gives a
// layer its font, font style, fill (colour, gradient or texture), shadow and outline, and the
// proportions its box takes for the layer's own text; the layer keeps its text, its box height and
// its centre.
//
// The ".tdat" file: section "Main" (Text, FontName, FillMode, Color, TextureFile, TextureScail,
// GrdStyle, GrdColorCount, GrdColor_<i>, fsBold, fsItalic, fsUnderline, fsStrikeOut, TextHeight,
// LctnWidth, LctnHeight), section "Shadow" (Color, Transparent, Smooth, Angle, Size; present = shadow
// on) and section "Stroke" (Color, Size; present = outline on). A missing or unreadable value keeps
// the layer's own, except FillMode (solid) and the font style flags (off). The shadow's Smooth is a
// fraction of the text's shorter side, held to 0 .. PlxTextMaxShadowSmooth.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/base/IniFile.h"
#include "platform/base/Types.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxText.h"

class TPlxLayerText;
class TPlxEffectShadow;

// A style read against a layer: every look value the layer would have after it.
struct TTextStyle {
  QString Text;  // the sample text the stored box was measured for
  QString FontName;
  TPlxFillMode FillMode = fm_Solid;
  TColor32 Color = 0;
  QString TextureFile;
  float TextureScale = 1;
  TPlxGradientStyle GrdStyle = gsRadialC;
  std::vector<TColor32> GrdColors;
  TFontStyles Style;
  bool ShadowOn = false;
  TColor32 ShadowColor = 0;
  float ShadowTransparent = 0, ShadowSmooth = 0, ShadowAngle = 0, ShadowSize = 0;
  bool StrokeOn = false;
  TColor32 StrokeColor = 0;
  float StrokeWidth = 0;
  // The sample's text height and box; empty when missing, not positive or not finite (the layer's
  // own values of the moment then stand).
  std::optional<double> TextHeight, LctnWidth, LctnHeight;
};

// The largest number of gradient colours a style may ask for.
constexpr int32_t TextStyleMaxGradientColors = 256;

// The first shadow effect of the layer, null without one.
TPlxEffectShadow* TextLayerShadow(const TPlxLayerText& Layer);

// Reads Ini against Layer's present values. A relative texture that names no file names the file
// below ProgramFolder when that one exists.
TTextStyle ReadTextStyle(const TIniSections& Ini, const TPlxLayerText& Layer, const QString& ProgramFolder);

// True when Style changes none of the layer's look values (its sample text and box are not compared).
bool TextStyleKeepsLook(const TTextStyle& Style, const TPlxLayerText& Layer);

// What a style application asks of its host around and after the change.
struct TTextStyleHost {
  std::function<void()> OpenBracket;   // before the first change (the overlay update bracket)
  std::function<void()> CloseBracket;  // after the last, also when a step raised
  std::function<void()> Changed;       // after both brackets closed: refresh the page, save
};

// Applies the style file FileName to Layer. KeepText: the layer's text is put back as it was (a layer
// just made with its default caption); otherwise it comes back as its lines, each followed by CR LF.
// False, and nothing done, when FileName is empty, names no file, or the style changes nothing.
bool ApplyTextStyleFile(TPlxLayerText& Layer, const QString& FileName, const QString& ProgramFolder, bool KeepText,
                        const TTextStyleHost& Host);
// The same for a style already read.
bool ApplyTextStyle(TPlxLayerText& Layer, const TTextStyle& Style, bool KeepText, const TTextStyleHost& Host);

// The style file beside a preview picture: its folder + its base name + ".tdat", as the folder lists
// it when only the letter case differs.
QString TextStyleFileOf(const QString& PreviewFile);
// The previews of Folder that have a style file beside them, names without folder, in
// case-insensitive name order.
QStringList ListTextStylePreviews(const QString& Folder);

// The size of a style's preview picture.
constexpr int TextStylePreviewWidth = 218, TextStylePreviewHeight = 80;

// The style file StyleFile applied to a sample layer holding Sample (a text layer as a new one is
// made), fitted and centred on a transparent picture of the preview's size, printed by the layer
// engine: what the style's ".png" shows.
QImage PrintTextStylePreview(const QString& StyleFile, const QString& Sample, const QString& ProgramFolder);
