/*
 * Keeps a prepared picture in FToningBitmap and composites it onto every frame it is asked to
 * paint. The setters that change how the picture looks, CopyFrom and LoadFromXMLElement only empty
 * it; OnPaint32 notices that its size no longer matches the frame and has BuildToningBitmap make
 * it again. Blend mode and opacity are read at paint time, so changing them costs no rebuild.
 * FWork holds the gradient pattern or texture before it is stretched to the frame size.
 */
#include "engine/effects/EffectsToning.h"

#include <algorithm>

#include "foundation/UtilsBitmap.h"
#include "foundation/ImageUtils.h"
#include "foundation/ContainerFile.h"
#include "plx/PlxFlatFilter.h"
#include "plx/PlxGradient.h"

namespace {

const QString kToningMarker = QStringLiteral("Data/EffTextures/");

}  // namespace

TToningEffect::TToningEffect() {
  FToningBitmap.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  FMasterAlpha = 140;
  Enabled = false;
}

void TToningEffect::SetEffType(TToningType Value) {
  FEffType = Value;
  EmptyPicture();
}

void TToningEffect::SetGradientType(int32_t Value) {
  // 0 is a legal value that means no pattern; BuildToningBitmap subtracts 1 from the others, so 1
  // .. 23 select pattern styles 0 .. 22.
  FGradientType = std::clamp(Value, 0, 23);
  EmptyPicture();
}

void TToningEffect::SetRenderOperaton(int32_t Value) { FRenderOperaton = std::clamp(Value, 0, 42); }

void TToningEffect::SetEffImage(const QString& Value) {
  FEffImage = Value;
  EmptyPicture();
}

void TToningEffect::SetColorSolid(TColor Value) {
  FColorSolid = Value;
  EmptyPicture();
}

void TToningEffect::SetColorGR1(TColor Value) {
  FColorGR1 = Value;
  EmptyPicture();
}

void TToningEffect::SetColorGR2(TColor Value) {
  FColorGR2 = Value;
  EmptyPicture();
}

void TToningEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TToningEffect*>(Effect)) {
    FGradientType = std::clamp(other->FGradientType, 0, 23);
    FRenderOperaton = other->FRenderOperaton;
    SetMasterAlpha(other->FMasterAlpha);
    FEffType = other->FEffType;
    FColorSolid = other->FColorSolid;
    FColorGR1 = other->FColorGR1;
    FColorGR2 = other->FColorGR2;
    FEffImage = other->FEffImage;
  }
  // Runs for a source of another class too, which costs no more than one rebuild at the next
  // paint.
  EmptyPicture();
}

void TToningEffect::Init(TPoint ImageSize) { BuildToningBitmap(ImageSize.X, ImageSize.Y); }

void TToningEffect::BuildToningBitmap(int32_t Width, int32_t Height) {
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  switch (FEffType) {
    case tt_solid:
      // Without a frame size a solid still gets a 100 x 100 picture; the next paint of a frame of
      // another size replaces it.
      if (Width == 0 || Height == 0) Width = Height = 100;
      FToningBitmap.SetSize(Width, Height);
      // Alpha is forced to 255 so that the strength of the overlay comes from FMasterAlpha alone.
      FToningBitmap.Clear(Color32FromColor(FColorSolid) | 0xFF000000u);
      return;
    case tt_gradient:
      // Style 0 has no pattern: the picture stays empty and the frame unchanged.
      if (FGradientType < 1 || FGradientType > 23) {
        EmptyPicture();
        return;
      }
      FillPlxGradientPattern(FWork, static_cast<TPlxGradientStyle>(FGradientType - 1),
                             {Color32FromColor(FColorGR1) | 0xFF000000u, Color32FromColor(FColorGR2) | 0xFF000000u});
      break;
    default:
      // A missing or unreadable texture gives an empty picture, never a white one.
      if (!LoadEffectTexture(FWork, FEffImage, FMemo)) {
        EmptyPicture();
        return;
      }
      break;
  }
  if (FWork.Empty()) {
    EmptyPicture();
    return;
  }
  // With no frame size the pattern or texture keeps its own size, and OnPaint32 rebuilds it once a
  // frame of a different size arrives.
  if (Width > 0 && Height > 0) StretchEffectTexture(FWork, FToningBitmap, Width, Height);
  else FToningBitmap.Assign(FWork);
  FToningBitmap.ResetAlpha(255);
}

void TToningEffect::OnPaint32(TBitmap32& Bitmap) {
  if (FToningBitmap.Width() != Bitmap.Width() || FToningBitmap.Height() != Bitmap.Height())
    BuildToningBitmap(Bitmap.Width(), Bitmap.Height());
  // The repeated test tells whether the build succeeded: a failed one leaves a 0 x 0 picture, and
  // the next paint tries again.
  if (FToningBitmap.Width() != Bitmap.Width() || FToningBitmap.Height() != Bitmap.Height()) return;
  Bitmap.SetDrawMode(dmBlend);
  CompositeBitmap32WithMode(Bitmap, FToningBitmap, Bitmap, FRenderOperaton, FMasterAlpha, 0, false);
}

void TToningEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = XML.AddElementXML(ClassName(), RootElement);
  XML.WriteBoolean(element, QStringLiteral("E"), Enabled);
  XML.WriteInteger(element, QStringLiteral("GradientType"), FGradientType);
  // The spelling of this key is part of the stored format: LoadFromXMLElement reads the same
  // string, so both must change together or saved values are lost.
  XML.WriteInteger(element, QStringLiteral("RenderOperaton"), FRenderOperaton);
  // The enum's number is stored, so reordering TToningType would change the meaning of saved
  // projects.
  XML.WriteInteger(element, QStringLiteral("EffType"), FEffType);
  XML.WriteInteger(element, QStringLiteral("Color"), FColorSolid);
  XML.WriteInteger(element, QStringLiteral("ColorGR1"), FColorGR1);
  XML.WriteInteger(element, QStringLiteral("ColorGR2"), FColorGR2);
  XML.WriteString(element, QStringLiteral("EffImage"), FEffImage);
  XML.WriteInteger(element, QStringLiteral("MasterAlpha"), FMasterAlpha);
}

void TToningEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), false);
  // A stored style outside the table is held to it (it sizes nothing, but selects the pattern).
  FGradientType = std::clamp(ReadEffectInt(XML, Element, QStringLiteral("GradientType"), FGradientType), 0, 23);
  FRenderOperaton = ReadEffectInt(XML, Element, QStringLiteral("RenderOperaton"), FRenderOperaton);
  const int32_t type = ReadEffectInt(XML, Element, QStringLiteral("EffType"), FEffType);
  // Clamped before the cast, so a stored 7 becomes 2 (tt_image) and not a value outside the enum.
  SetEffType(static_cast<TToningType>(std::clamp(type, 0, 2)));
  FColorSolid = static_cast<TColor>(XML.ReadInteger(Element, QStringLiteral("Color"), FColorSolid));
  FColorGR1 = static_cast<TColor>(XML.ReadInteger(Element, QStringLiteral("ColorGR1"), FColorGR1));
  FColorGR2 = static_cast<TColor>(XML.ReadInteger(Element, QStringLiteral("ColorGR2"), FColorGR2));
  QString image = XML.ReadString(Element, QStringLiteral("EffImage"), FEffImage);
  // The order matters, because both folder names are matched with forward slashes:
  // "X:\Data\Textures\a.jpg" first becomes "X:/Data/Textures/a.jpg", then
  // "X:/Data/EffTextures/a.jpg", and only then holds the marker the rebasing is given.
  image.replace(QLatin1Char('\\'), QLatin1Char('/'));
  image.replace(QStringLiteral("Data/Textures/"), kToningMarker);
  FEffImage = RebaseEffectTexturePath(image, kToningMarker);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), FMasterAlpha));
  EmptyPicture();
}

void RegisterToningEffect() {
  // The chain loader finds the class by this string, so it has to equal the element name that
  // SaveToXML writes through ClassName().
  RegisterEffectClass({QStringLiteral("TToningEffect"), eftToningEffect, MakeImageEffect<TToningEffect>, true});
}
