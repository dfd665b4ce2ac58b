/*
 * Two effects here lay a texture out in a bitmap of the frame's size and keep it, so that an
 * ordinary paint only has to combine it with the frame. A kept bitmap of size 0 x 0 means stale:
 * setting changes empty it, and OnPaint32 rebuilds it when its size differs from the frame's. The
 * mask effect combines row by row inside the clip rectangle, while the light effect prepares its
 * texture further and hands the blending to CompositeBitmap32WithMode. Both bitmaps are built
 * inside the paint call, so a paint after a change costs more than the next one.
 */
#include "engine/effects/EffectsMask.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/ImageUtils.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"
#include "plx/PlxFlatFilter.h"

namespace {

const QString kMaskTexMarker = QStringLiteral("Data/EffTextures/");

// Backslashes go first because the folder replacement matches forward slashes only. For example
// "C:\App\Data\Textures\a.jpg" becomes "C:/App/Data/EffTextures/a.jpg" before it is rebased on
// Marker. Current is handed to the read as the fallback path.
QString MaskReadTexturePath(TProjectFile& XML, TElementDocXML* Element, const QString& Current, const QString& Marker) {
  QString path = XML.ReadString(Element, QStringLiteral("EffImage"), Current);
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  path.replace(QStringLiteral("Data/Textures/"), kMaskTexMarker);
  return RebaseEffectTexturePath(path, Marker);
}

// An empty name or a folder counts as missing. Both paint methods ask this before they look at the
// kept bitmap, so an effect stops drawing once its file is gone, even with a finished layer in
// memory.
bool MaskFileExists(const QString& File) { return !File.isEmpty() && QFileInfo(File).isFile(); }

}  // namespace

TAlignment EffFitAlignH(int32_t FitType) {
  return FitType == 0 ? taLeftJustify : FitType == 1 ? taRightJustify : taCenter;
}

TVerticalAlignment EffFitAlignV(int32_t FitType) {
  return FitType == 0 ? taAlignTop : FitType == 1 ? taAlignBottom : taVerticalCenter;
}

// --- Texture mask ---------------------------------------------------------------------------------------

TNewCoolMaskEffect::TNewCoolMaskEffect() {
  FEffectLayer.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  FEffImage = GetProgramDir() + QStringLiteral("Data/EffTextures/NewMask/All/20 (7).jpg");
  FMasterAlpha = 255;
  // A new effect is off, whereas loading takes a missing "E" attribute as on.
  Enabled = false;
}

// The layer carries its own copy of the opacity, and that copy is what OnPaint32 reads. It is
// taken from FMasterAlpha after the base call, not from Value, so both hold what the base class
// stored. The layer's pixels stay valid, so nothing is rebuilt.
void TNewCoolMaskEffect::SetMasterAlpha(int32_t Value) {
  TImageEffect::SetMasterAlpha(Value);
  FEffectLayer.SetMasterAlpha(static_cast<uint8_t>(FMasterAlpha));
}

void TNewCoolMaskEffect::SetEffImage(const QString& Value) {
  FEffImage = Value;
  // An emptied layer cannot match a real frame size, which makes the next OnPaint32 call
  // MakeMaskBitmap. The setters below rely on the same signal.
  FEffectLayer.SetSize(0, 0);
}

void TNewCoolMaskEffect::SetInsideMaskEffectIndex(int32_t Value) {
  FInsideMaskEffectIndex = Value;
  FEffectLayer.SetSize(0, 0);
}

void TNewCoolMaskEffect::SetFillImage(bool Value) {
  FFillImage = Value;
  FEffectLayer.SetSize(0, 0);
}

void TNewCoolMaskEffect::SetFitImageTypeH(int32_t Value) {
  FFitImageTypeH = Value;
  FEffectLayer.SetSize(0, 0);
}

void TNewCoolMaskEffect::SetFitImageTypeV(int32_t Value) {
  FFitImageTypeV = Value;
  FEffectLayer.SetSize(0, 0);
}

void TNewCoolMaskEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TNewCoolMaskEffect*>(Effect)) {
    // Set directly, since the setters that follow empty the layer anyway. The layer and the loaded
    // texture are not copied; this object builds its own on its next paint.
    FInsideMaskEffectIndex = other->FInsideMaskEffectIndex;
    SetFillImage(other->FFillImage);
    SetFitImageTypeH(other->FFitImageTypeH);
    SetFitImageTypeV(other->FFitImageTypeV);
    SetEffImage(other->FEffImage);
    SetMasterAlpha(other->FMasterAlpha);
    Enabled = other->Enabled;
  }
}

bool TNewCoolMaskEffect::MakeMaskBitmap(int32_t Width, int32_t Height) {
  // Emptied before the checks, so a failed build leaves 0 x 0 and the next paint tries again
  // instead of showing an old layout.
  FEffectLayer.SetSize(0, 0);
  if (Width <= 0 || Height <= 0 || !LoadEffectTexture(FTexture, FEffImage, FMemo)) return false;
  const TRect box(0, 0, Width, Height);
  // With FillImage set the two fit types have no influence; they only align the rectangle of the
  // other branch.
  const TRect dst = FFillImage ? CenterRectToAspect(box, FTexture.Width(), FTexture.Height())
                               : AspectFitRect(box, FTexture.Width(), FTexture.Height(), EffFitAlignH(FFitImageTypeH),
                                               EffFitAlignV(FFitImageTypeV));
  FEffectLayer.SetSize(Width, Height);
  // The texture may not reach every edge of the layer, and pixels outside dst must stay 0 instead
  // of holding leftovers.
  FEffectLayer.Clear(0);
  StretchEffectTextureInto(FTexture, FEffectLayer, dst);
  FEffectLayer.SetMasterAlpha(static_cast<uint8_t>(FMasterAlpha));
  return true;
}

void TNewCoolMaskEffect::OnPaint32(TBitmap32& Bitmap) {
  if (!MaskFileExists(FEffImage)) return;
  if (FEffectLayer.Width() != Bitmap.Width() || FEffectLayer.Height() != Bitmap.Height())
    if (!MakeMaskBitmap(Bitmap.Width(), Bitmap.Height())) return;
  const TRect clip = Bitmap.ClipRect();
  const uint32_t m = FEffectLayer.MasterAlpha();
  // The whole frame turns opaque: in the combine's own sweep when the clip covers it.
  const bool whole = clip == TRect(0, 0, Bitmap.Width(), Bitmap.Height());
  // Layer and frame share one coordinate system, so both rows start at the same column. A clip
  // from 10 to 50 combines 40 pixels starting at column 10 of each.
  for (int32_t y = clip.Top; y < clip.Bottom; ++y)
    EffectKernels::MaskCombineRow(FEffectLayer.ScanLine(y) + clip.Left, Bitmap.ScanLine(y) + clip.Left, clip.Right - clip.Left, m,
                   FInsideMaskEffectIndex, whole);
  if (!whole) Bitmap.ResetAlpha(255);
}

// LoadFromXMLElement reads these attributes back by the same names, so a renamed one has to change
// in both methods or stored projects lose the setting.
void TNewCoolMaskEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteString(element, QStringLiteral("EffImage"), FEffImage);
  XML.WriteInteger(element, QStringLiteral("InsideMaskEffectIndex"), FInsideMaskEffectIndex);
  XML.WriteBoolean(element, QStringLiteral("FillImage"), FFillImage);
  XML.WriteInteger(element, QStringLiteral("FitImageTypeH"), FFitImageTypeH);
  XML.WriteInteger(element, QStringLiteral("FitImageTypeV"), FFitImageTypeV);
}

void TNewCoolMaskEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  // Without an element the effect keeps its present settings.
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), true);
  // Held to 0 .. 255: the value indexes the product table.
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  SetEffImage(MaskReadTexturePath(XML, Element, FEffImage, QStringLiteral("Data/EffTextures/NewMask/")));
  // The fallbacks are not the values of a new object: a missing index loads as 2 while the member
  // starts at 1, and a missing FitImageTypeH loads as 0 instead of 1. Changing them alters how
  // projects without these attributes look.
  SetInsideMaskEffectIndex(ReadEffectInt(XML, Element, QStringLiteral("InsideMaskEffectIndex"), 2));
  SetFillImage(XML.ReadBoolean(Element, QStringLiteral("FillImage"), true));
  SetFitImageTypeH(ReadEffectInt(XML, Element, QStringLiteral("FitImageTypeH"), 0));
  SetFitImageTypeV(ReadEffectInt(XML, Element, QStringLiteral("FitImageTypeV"), 1));
}

// --- Light ----------------------------------------------------------------------------------------------

TNewCoolLightEffect::TNewCoolLightEffect() {
  FLightBitmap.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  // Has to come before the default texture is set, because Clear empties FEffImage.
  Clear();
  FEffImage = GetProgramDir() + QStringLiteral("Data/EffTextures/Sunlight/Horizontal/32.jpg");
  Enabled = false;
}

// Enabled is left as it is. FMasterAlpha is written directly, which is enough here because the
// light bitmap keeps no opacity of its own: OnPaint32 passes the value at each paint.
void TNewCoolLightEffect::Clear() {
  FEffImage.clear();
  FFillImage = true;
  FFitImageTypeH = FFitImageTypeV = 1;
  FSecureX = FSecureY = FSecureSize = 50;
  FUseSecure = false;
  FMaskZoom = 100;
  FMaskSaturation = 50;
  FFlipH = FFlipV = false;
  FMasterAlpha = 255;
  Changed();
}

void TNewCoolLightEffect::SetMaskZoom(int32_t Value) {
  FMaskZoom = std::clamp(Value, 1, 1000);
  Changed();
}

void TNewCoolLightEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TNewCoolLightEffect*>(Effect)) {
    Enabled = other->Enabled;
    FEffImage = other->FEffImage;
    FFillImage = other->FFillImage;
    FFitImageTypeH = other->FFitImageTypeH;
    FFitImageTypeV = other->FFitImageTypeV;
    FSecureX = other->FSecureX;
    FSecureY = other->FSecureY;
    FSecureSize = other->FSecureSize;
    FUseSecure = other->FUseSecure;
    // Held to the range again because this assignment bypasses SetMaskZoom.
    FMaskZoom = std::clamp(other->FMaskZoom, 1, 1000);
    FMaskSaturation = other->FMaskSaturation;
    FFlipH = other->FFlipH;
    FFlipV = other->FFlipV;
  }
  Changed();
}

namespace {

// Round(Side x zoom / 100) with the zoom held to 1 .. 1000.
int32_t LightZoomed(int32_t Side, int32_t Zoom) {
  // The product is formed in double, so a large side cannot overflow an integer. In the default
  // rounding mode nearbyint sends halves to the even number: side 5 at zoom 50 gives 2.5 and so 2,
  // side 7 gives 3.5 and so 4.
  return static_cast<int32_t>(std::nearbyint(Side * static_cast<double>(std::clamp(Zoom, 1, 1000)) / 100));
}

}  // namespace

// Half the size difference is added on each side. A 1920 x 1080 frame at 150 percent gives 2880 x
// 1620 and the rectangle (-480, -270, 2400, 1350); at 50 percent it shrinks to (480, 270, 1440,
// 810). The halves are cut to integers, so an odd difference makes the rectangle one pixel off
// LightZoomed: width 101 at 150 percent is 152 there but 151 here.
TRect TNewCoolLightEffect::ZoomRect(int32_t Width, int32_t Height) const {
  const int32_t zw = LightZoomed(Width, FMaskZoom), zh = LightZoomed(Height, FMaskZoom);
  return TRect(-((zw - Width) / 2), -((zh - Height) / 2), Width + (zw - Width) / 2, Height + (zh - Height) / 2);
}

TRect TNewCoolLightEffect::SecureRect(int32_t Width, int32_t Height) const {
  // Stored percentages are held to 0 .. 1000 here, so no size leaves the integer range.
  const double size = std::clamp(FSecureSize, 0, 1000), sx = std::clamp(FSecureX, -1000, 1000),
               sy = std::clamp(FSecureY, -1000, 1000);
  // The side is a percentage of the shorter edge, while SecureX and SecureY place the centre of
  // the square as percentages of width and height. For 800 x 600 with all three at 50, s is 300
  // and the result (250, 150, 550, 450). The square may reach past the edges.
  const auto s = static_cast<int32_t>(std::nearbyint(std::min(Width, Height) / 100.0 * size));
  const auto left = static_cast<int32_t>(std::nearbyint(Width / 100.0 * sx - s / 2));
  const auto top = static_cast<int32_t>(std::nearbyint(Height / 100.0 * sy - s / 2));
  return TRect(left, top, left + s, top + s);
}

bool TNewCoolLightEffect::MakeLightBitmap(int32_t Width, int32_t Height) {
  FLightBitmap.SetSize(0, 0);
  // The steps below flip, resize and recolour FTexture in place, so each build has to start from
  // LoadEffectTexture again rather than from the last result.
  if (Width <= 0 || Height <= 0 || !LoadEffectTexture(FTexture, FEffImage, FMemo)) return false;
  if (FFlipH || FFlipV) FlipBitmap32(FTexture, FFlipH, FFlipV);
  const TRect zoom = ZoomRect(Width, Height);
  // At least one pixel per side: a 40 pixel edge at zoom 1 would otherwise round to 0.
  ResizeBitmap32(&FTexture, std::max(1, LightZoomed(Width, FMaskZoom)), std::max(1, LightZoomed(Height, FMaskZoom)), true);
  // The setter and the load keep the saturation as given; it is limited only here, where it is
  // used. Zero skips the step.
  if (FMaskSaturation != 0) AdjustBitmap32Colors(FTexture, 0, 0, std::clamp(FMaskSaturation, -1000, 1000));
  // The spot is placed by the texture's size after zooming, not by the frame's, so it grows with
  // the zoom. On a 1600 x 1200 texture with all values at 50 it is a 600 pixel square from (500,
  // 300). If the mask picture cannot be loaded, the light is built without the spot.
  if (FUseSecure && LoadEffectTexture(FSecureMask, GetProgramDir() + QStringLiteral("Data/Mask.png"), FSecureMemo)) {
    FSecureMask.SetDrawMode(dmBlend);
    FSecureMask.SetCombineMode(cmBlend);
    FSecureMask.SetResampler(TResampler(TResamplerClass::TLinearResampler));
    FTexture.Draw(SecureRect(FTexture.Width(), FTexture.Height()), FSecureMask.BoundsRect(), FSecureMask);
  }
  const TRect dst = FFillImage ? zoom
                               : AspectFitRect(zoom, FTexture.Width(), FTexture.Height(), EffFitAlignH(FFitImageTypeH),
                                               EffFitAlignV(FFitImageTypeV));
  // Done after the spot is drawn, so that only colour carries the spot and the whole texture is
  // opaque before it is stretched. Frame pixels the texture does not reach keep the 0 from Clear.
  FTexture.ResetAlpha(255);
  FLightBitmap.SetSize(Width, Height);
  FLightBitmap.Clear(0);
  StretchEffectTextureInto(FTexture, FLightBitmap, dst);
  return true;
}

void TNewCoolLightEffect::OnPaint32(TBitmap32& Bitmap) {
  if (!MaskFileExists(FEffImage)) return;
  if (FLightBitmap.Width() != Bitmap.Width() || FLightBitmap.Height() != Bitmap.Height())
    if (!MakeLightBitmap(Bitmap.Width(), Bitmap.Height())) return;
  Bitmap.SetDrawMode(dmBlend);
  // Mode 11 is the screen blend. The frame is both the lower picture and the target, and the
  // opacity is applied here, so changing it needs no rebuild.
  CompositeBitmap32WithMode(Bitmap, FLightBitmap, Bitmap, 11, FMasterAlpha, 0, false);
}

void TNewCoolLightEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteString(element, QStringLiteral("EffImage"), FEffImage);
  XML.WriteBoolean(element, QStringLiteral("FillImage"), FFillImage);
  XML.WriteInteger(element, QStringLiteral("FitImageTypeH"), FFitImageTypeH);
  XML.WriteInteger(element, QStringLiteral("FitImageTypeV"), FFitImageTypeV);
  XML.WriteInteger(element, QStringLiteral("MaskZoom"), FMaskZoom);
  XML.WriteBoolean(element, QStringLiteral("UseSecure"), FUseSecure);
  XML.WriteInteger(element, QStringLiteral("SecureX"), FSecureX);
  XML.WriteInteger(element, QStringLiteral("SecureY"), FSecureY);
  XML.WriteInteger(element, QStringLiteral("SecureSize"), FSecureSize);
  XML.WriteInteger(element, QStringLiteral("MaskSaturation"), FMaskSaturation);
  XML.WriteBoolean(element, QStringLiteral("FlipV"), FFlipV);
  XML.WriteBoolean(element, QStringLiteral("FlipH"), FFlipH);
}

void TNewCoolLightEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  // Unlike the mask effect, a light without the "E" attribute loads as off.
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), false);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  FEffImage = MaskReadTexturePath(XML, Element, FEffImage, QStringLiteral("Data/EffTextures/Sunlight/"));
  FFillImage = XML.ReadBoolean(Element, QStringLiteral("FillImage"), true);
  FFitImageTypeH = ReadEffectInt(XML, Element, QStringLiteral("FitImageTypeH"), 0);
  FFitImageTypeV = ReadEffectInt(XML, Element, QStringLiteral("FitImageTypeV"), 1);
  FMaskZoom = std::clamp(ReadEffectInt(XML, Element, QStringLiteral("MaskZoom"), 100), 1, 1000);
  FUseSecure = XML.ReadBoolean(Element, QStringLiteral("UseSecure"), false);
  FSecureX = ReadEffectInt(XML, Element, QStringLiteral("SecureX"), 50);
  FSecureY = ReadEffectInt(XML, Element, QStringLiteral("SecureY"), 50);
  FSecureSize = ReadEffectInt(XML, Element, QStringLiteral("SecureSize"), 50);
  FMaskSaturation = ReadEffectInt(XML, Element, QStringLiteral("MaskSaturation"), 50);
  FFlipV = XML.ReadBoolean(Element, QStringLiteral("FlipV"), false);
  FFlipH = XML.ReadBoolean(Element, QStringLiteral("FlipH"), false);
  // The fields above are assigned without their setters, so this single call is what discards the
  // bitmap built from the old settings.
  Changed();
}

void RegisterMaskLightEffects() {
  RegisterEffectClass(
      {QStringLiteral("TNewCoolMaskEffect"), eftNewCoolMaskEffect, MakeImageEffect<TNewCoolMaskEffect>, true});
  RegisterEffectClass(
      {QStringLiteral("TNewCoolLightEffect"), eftNewCoolLightEffect, MakeImageEffect<TNewCoolLightEffect>, true});
}
