#include "engine/overlay/TextStyles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "engine/overlay/TitleCatalogue.h"
#include "engine/project/EditorRoutines.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxStroke.h"
#include "plx/PlxView.h"

namespace {

const QString kMain = QStringLiteral("Main");
const QString kShadow = QStringLiteral("Shadow");
const QString kStroke = QStringLiteral("Stroke");

// A colour is written as a decimal number, possibly with a fraction: the nearest whole number, of
// which the low 32 bits are the colour. Missing, unreadable or out of reach: Default.
TColor32 ReadColor(const TIniSections& Ini, const QString& Section, const QString& Ident, TColor32 Default) {
  const double v = ReadIniDouble(Ini, Section, Ident, std::nan(""));
  if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return Default;
  return static_cast<TColor32>(static_cast<uint64_t>(static_cast<int64_t>(std::nearbyint(v))));
}

float ReadReal(const TIniSections& Ini, const QString& Section, const QString& Ident, float Default) {
  const double v = ReadIniDouble(Ini, Section, Ident, std::nan(""));
  return std::isfinite(v) ? static_cast<float>(v) : Default;
}

// A size of the sample's box: only a positive finite value counts.
std::optional<double> ReadSize(const TIniSections& Ini, const QString& Ident) {
  const double v = ReadIniDouble(Ini, kMain, Ident, std::nan(""));
  if (!std::isfinite(v) || v <= 0) return std::nullopt;
  return v;
}

std::optional<int32_t> ReadInteger(const TIniSections& Ini, const QString& Section, const QString& Ident) {
  const QString* text = nullptr;
  if (const TIniSection* s = FindIniSection(Ini, Section)) text = FindIniValue(*s, Ident);
  if (!text) return std::nullopt;
  bool ok = false;
  const QString t = text->trimmed();
  const int32_t v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toInt(&ok, 16) : t.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

bool ReadFlag(const TIniSections& Ini, const QString& Ident) { return ReadInteger(Ini, kMain, Ident).value_or(0) != 0; }

// W / Side, or 1 when the side is zero or the quotient is no number.
double Factor(double W, double Side) {
  if (Side == 0) return 1;
  const double k = W / Side;
  return std::isfinite(k) ? k : 1;
}

}  // namespace

TPlxEffectShadow* TextLayerShadow(const TPlxLayerText& Layer) {
  TPlxEffectCollection* list = Layer.Effects();
  for (int32_t i = 0; list && i < list->Count(); ++i)
    if (auto* s = dynamic_cast<TPlxEffectShadow*>(list->Item(i))) return s;
  return nullptr;
}

TTextStyle ReadTextStyle(const TIniSections& Ini, const TPlxLayerText& Layer, const QString& ProgramFolder) {
  TTextStyle s;
  const TPlxText& text = *Layer.Text();
  const TPlxFillPolygon& fill = *Layer.Fill();
  s.Text = ReadIniString(Ini, kMain, QStringLiteral("Text"), text.Text());
  s.FontName = ReadIniString(Ini, kMain, QStringLiteral("FontName"), text.Font());
  const int32_t mode = ReadInteger(Ini, kMain, QStringLiteral("FillMode")).value_or(0);
  s.FillMode = mode >= fm_Solid && mode <= fm_Picture ? static_cast<TPlxFillMode>(mode) : fm_Solid;
  s.Color = ReadColor(Ini, kMain, QStringLiteral("Color"), fill.Solid());
  s.TextureFile = ReadIniString(Ini, kMain, QStringLiteral("TextureFile"));
  if (!s.TextureFile.isEmpty() && !QFileInfo(s.TextureFile).isFile() && !ProgramFolder.isEmpty() &&
      QFileInfo(ProgramFolder + s.TextureFile).isFile())
    s.TextureFile = ProgramFolder + s.TextureFile;
  s.TextureScale = ReadReal(Ini, kMain, QStringLiteral("TextureScail"), fill.Texture()->Scale());
  s.GrdStyle = fill.Gradient()->Style();
  if (const auto g = ReadInteger(Ini, kMain, QStringLiteral("GrdStyle")); g && *g >= gsRadialC && *g <= gsButterfly)
    s.GrdStyle = static_cast<TPlxGradientStyle>(*g);
  const TArrayOfColor32& own = fill.Gradient()->Colors();
  int32_t count = ReadInteger(Ini, kMain, QStringLiteral("GrdColorCount")).value_or(static_cast<int32_t>(own.size()));
  count = std::clamp(count, 0, TextStyleMaxGradientColors);
  s.GrdColors.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const TColor32 d = static_cast<size_t>(i) < own.size() ? own[static_cast<size_t>(i)] : 0;
    s.GrdColors[static_cast<size_t>(i)] = ReadColor(Ini, kMain, QStringLiteral("GrdColor_%1").arg(i), d);
  }
  if (ReadFlag(Ini, QStringLiteral("fsBold"))) s.Style |= fsBold;
  if (ReadFlag(Ini, QStringLiteral("fsItalic"))) s.Style |= fsItalic;
  if (ReadFlag(Ini, QStringLiteral("fsUnderline"))) s.Style |= fsUnderline;
  if (ReadFlag(Ini, QStringLiteral("fsStrikeOut"))) s.Style |= fsStrikeOut;

  if (const TPlxEffectShadow* shadow = TextLayerShadow(Layer)) {
    s.ShadowColor = shadow->Color();
    s.ShadowTransparent = shadow->Transparent();
    s.ShadowSmooth = shadow->Smooth();
    s.ShadowAngle = shadow->Angle();
    s.ShadowSize = shadow->Size();
  }
  s.ShadowOn = FindIniSection(Ini, kShadow) != nullptr;
  if (s.ShadowOn) {
    s.ShadowColor = ReadColor(Ini, kShadow, QStringLiteral("Color"), s.ShadowColor);
    s.ShadowTransparent = ReadReal(Ini, kShadow, QStringLiteral("Transparent"), s.ShadowTransparent);
    s.ShadowSmooth = ReadReal(Ini, kShadow, QStringLiteral("Smooth"), s.ShadowSmooth);
    s.ShadowAngle = ReadReal(Ini, kShadow, QStringLiteral("Angle"), s.ShadowAngle);
    s.ShadowSize = ReadReal(Ini, kShadow, QStringLiteral("Size"), s.ShadowSize);
  }
  // The blur is a fraction of the text's shorter side, as the text page sets it.
  s.ShadowSmooth = std::clamp(s.ShadowSmooth, 0.0f, PlxTextMaxShadowSmooth);
  const TPlxStrokePolygon& stroke = *Layer.Stroke();
  s.StrokeOn = FindIniSection(Ini, kStroke) != nullptr;
  s.StrokeColor = stroke.Solid();
  s.StrokeWidth = stroke.Width();
  if (s.StrokeOn) {
    s.StrokeColor = ReadColor(Ini, kStroke, QStringLiteral("Color"), s.StrokeColor);
    s.StrokeWidth = ReadReal(Ini, kStroke, QStringLiteral("Size"), s.StrokeWidth);
  }
  s.TextHeight = ReadSize(Ini, QStringLiteral("TextHeight"));
  s.LctnWidth = ReadSize(Ini, QStringLiteral("LctnWidth"));
  s.LctnHeight = ReadSize(Ini, QStringLiteral("LctnHeight"));
  return s;
}

bool TextStyleKeepsLook(const TTextStyle& Style, const TPlxLayerText& Layer) {
  const TPlxText& text = *Layer.Text();
  const TPlxFillPolygon& fill = *Layer.Fill();
  const TPlxStrokePolygon& stroke = *Layer.Stroke();
  if (text.Font() != Style.FontName || text.Style() != Style.Style || fill.Solid() != Style.Color) return false;
  if (const TPlxEffectShadow* s = TextLayerShadow(Layer)) {
    if (s->Enable() != Style.ShadowOn || s->Color() != Style.ShadowColor || s->Transparent() != Style.ShadowTransparent ||
        s->Smooth() != Style.ShadowSmooth || s->Angle() != Style.ShadowAngle || s->Size() != Style.ShadowSize)
      return false;
  }
  if (stroke.Enable() != Style.StrokeOn || stroke.Solid() != Style.StrokeColor || stroke.Width() != Style.StrokeWidth)
    return false;
  if (fill.Mode() != Style.FillMode || fill.Texture()->FileName() != Style.TextureFile ||
      fill.Texture()->Scale() != Style.TextureScale || fill.Gradient()->Style() != Style.GrdStyle)
    return false;
  return ColorArraysEqual(fill.Gradient()->Colors(), Style.GrdColors);
}

bool ApplyTextStyleFile(TPlxLayerText& Layer, const QString& FileName, const QString& ProgramFolder, bool KeepText,
                        const TTextStyleHost& Host) {
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) return false;
  TIniSections ini;
  ReadIniFile(FileName, ini);  // a file that does not read gives the tables' defaults
  return ApplyTextStyle(Layer, ReadTextStyle(ini, Layer, ProgramFolder), KeepText, Host);
}

bool ApplyTextStyle(TPlxLayerText& Layer, const TTextStyle& Style, bool KeepText, const TTextStyleHost& Host) {
  if (TextStyleKeepsLook(Style, Layer)) return false;
  TPlxText& text = *Layer.Text();
  TPlxFillPolygon& fill = *Layer.Fill();
  TPlxStrokePolygon& stroke = *Layer.Stroke();
  TPlxEffectShadow* shadow = TextLayerShadow(Layer);
  const QString oldText = text.Text();
  const QStringList lines = TPlxText::SplitLines(oldText);
  const TFloatRect r0 = Layer.Location();
  const float h0 = text.Height();
  const bool oldProp = Layer.Prop();

  auto change = [&] {
    Layer.SetProp(false);
    text.SetFont(Style.FontName);
    fill.SetMode(Style.FillMode);
    fill.SetSolid(Style.Color);
    fill.Texture()->SetFileName(Style.TextureFile);
    fill.Texture()->SetScale(Style.TextureScale);
    fill.Gradient()->SetStyle(Style.GrdStyle);
    fill.Gradient()->SetColors(Style.GrdColors);

    const TFloatRect now = Layer.Location();
    const double ht = Style.TextHeight.value_or(text.Height());
    const double w = Style.LctnWidth.value_or(now.Width());
    const double h = Style.LctnHeight.value_or(now.Height());

    text.SetStyle(Style.Style);
    if (shadow) {
      shadow->SetEnable(Style.ShadowOn);
      shadow->SetColor(Style.ShadowColor);
      shadow->SetTransparent(Style.ShadowTransparent);
      shadow->SetSmooth(Style.ShadowSmooth);
      shadow->SetAngle(Style.ShadowAngle);
      shadow->SetSize(Style.ShadowSize);
    }
    stroke.SetEnable(Style.StrokeOn);
    stroke.SetSolid(Style.StrokeColor);
    stroke.SetWidth(Style.StrokeWidth);

    // The sample in the stored box, re-fitted to the sample with the proportions kept: the factors
    // that take the fitted box back to the stored one.
    text.SetText(Style.Text);
    Layer.SetProp(false);
    text.SetHeight(static_cast<float>(ht));
    Layer.SetLocation(TFloatRect(r0.Left, r0.Top, static_cast<float>(r0.Left + w), static_cast<float>(r0.Top + h)));
    Layer.SetProp(true);
    text.SetText(Style.Text + Style.Text);
    text.SetText(Style.Text);
    const TFloatRect fitted = Layer.Location();
    const double kx = Factor(w, fitted.Width()), ky = Factor(h, fitted.Height());
    Layer.SetProp(true);

    QString back = oldText;
    if (!KeepText) {
      back.clear();
      for (const QString& line : lines) back += line + QStringLiteral("\r\n");
    }
    text.SetText(back);
    if (KeepText || !back.isEmpty()) {
      // The layer's own text at the style's proportions, its old height and centre.
      const TFloatRect own = Layer.Location();
      const double ow = own.Width() * kx, oh = own.Height() * ky;
      const double ratio = oh > 0 ? ow / oh : std::nan("");
      const double nh = r0.Height(), nw = nh * ratio;
      if (std::isfinite(ratio) && std::isfinite(nw)) {
        const double cx = (r0.Left + r0.Right) / 2.0, cy = (r0.Top + r0.Bottom) / 2.0;
        const double left = cx - nw / 2, top = cy - nh / 2;
        Layer.SetLocation(TFloatRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + nw),
                                     static_cast<float>(top + nh)));
      } else {
        Layer.SetLocation(r0);
      }
    } else {
      text.SetText(back);
      Layer.SetLocation(r0);
      text.SetHeight(h0);
    }
  };

  if (Host.OpenBracket) Host.OpenBracket();
  try {
    Layer.BeginUpdate();
    try {
      change();
    } catch (...) {
      Layer.EndUpdate(0);
      Layer.SetProp(oldProp);
      throw;
    }
    Layer.EndUpdate(0);
    Layer.SetProp(oldProp);
  } catch (...) {
    if (Host.CloseBracket) Host.CloseBracket();
    throw;
  }
  if (Host.CloseBracket) Host.CloseBracket();
  if (Host.Changed) Host.Changed();
  return true;
}

QString TextStyleFileOf(const QString& PreviewFile) {
  const QFileInfo info(PreviewFile);
  QString folder = info.path();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  const QString file = folder + info.completeBaseName() + QStringLiteral(".tdat");
  const QString onDisk = MatchPathNoCase(file);
  return onDisk.isEmpty() ? file : onDisk;
}

QStringList ListTextStylePreviews(const QString& Folder) {
  QStringList result;
  const QDir dir(Folder);
  for (const QFileInfo& info :
       dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
    if (QFileInfo(TextStyleFileOf(info.filePath())).isFile()) result << info.fileName();
  return result;
}

namespace {

// A document of W x H with one text layer in the look a new text layer gets.
struct TTextStyleSampleDoc {
  TPlxView* View = TPlxView::Create(nullptr);
  TPlxLayerText* Layer = nullptr;
  TTextStyleSampleDoc(float W, float H) {
    View->Empty();
    View->Format()->SetSize(TFloatPoint(W, H));
    Layer = TPlxLayerText::Create(dynamic_cast<TPlxPage*>(View->Pages()->Item(0)));
    if (TPlxEffectShadow* s = TextLayerShadow(*Layer)) {
      s->SetPersent(true);
      s->SetEnable(false);
    }
    Layer->Stroke()->SetPersent(true);
    Layer->Stroke()->SetEnable(false);
    Layer->Text()->SetHAlign(tah_Center);
  }
  ~TTextStyleSampleDoc() { View->Free(); }
  TTextStyleSampleDoc(const TTextStyleSampleDoc&) = delete;
  TTextStyleSampleDoc& operator=(const TTextStyleSampleDoc&) = delete;
};

}  // namespace

QImage PrintTextStylePreview(const QString& StyleFile, const QString& Sample, const QString& ProgramFolder) {
  constexpr int W = TextStylePreviewWidth, H = TextStylePreviewHeight;
  TTextStyleSampleDoc doc(W, H);
  doc.Layer->SetProp(false);
  doc.Layer->Text()->SetText(Sample);
  doc.Layer->Text()->SetHeight(50);
  doc.Layer->SetLocation(TFloatRect(14, 12, W - 14, H - 12));
  doc.Layer->SetProp(true);
  ApplyTextStyleFile(*doc.Layer, StyleFile, ProgramFolder, true, {});
  // A line is placed by its origin, and its outline begins a first letter's left bearing further
  // right: an italic's last letter reaches past the layer's box, where the layer cuts it. Such a
  // sample is drawn with its outline fitted to the box instead, which only moves it left.
  TPolygon32 laid;
  doc.Layer->Text()->DrawPolygon(laid, doc.Layer->Client());
  const TFloatRect outline = laid.GetBoundingRect();
  if (outline.Right > doc.Layer->Client().Right) doc.Layer->SetAdaptive(true);
  // Fit the styled box into the picture, centred.
  const TFloatRect r = doc.Layer->Location();
  const double k = std::min((W - 16.0) / std::max(r.Width(), 1.0f), (H - 12.0) / std::max(r.Height(), 1.0f));
  const double w = r.Width() * k, h = r.Height() * k;
  doc.Layer->SetLocation(TFloatRect(float((W - w) / 2), float((H - h) / 2), float((W + w) / 2), float((H + h) / 2)));
  TBitmap32 b(W, H);
  b.Clear(0);
  dynamic_cast<TPlxPage*>(doc.View->Pages()->Item(0))->Print(&b);
  return b.ToImage();
}
