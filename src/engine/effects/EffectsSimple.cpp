/*
 * Implements the effects that change a frame in one or two calls to bitmap routines, with their
 * settings, storage and registration. An effect is created through a factory registered here,
 * filled by LoadFromXMLElement or CopyFrom, and then painted in place by OnPaint32. Values that
 * depend on the frame, such as the mask, block size and spray radius, are checked or recomputed at
 * paint time, so a paint does not rely on an earlier Init. The colour table of TBCSHEffect depends
 * on its settings instead and is rebuilt whenever they change.
 */
#include "engine/effects/EffectsSimple.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsPicture.h"
#include "foundation/Consts.h"
#include "foundation/ContainerFile.h"
#include "foundation/Localization.h"
#include "platform/raster/ImageWhiteBalance.h"

QString TFlipHEffect::TxtFlipHName() { return TxtPreviewEffectFlipHorizontal; }
QString TFlipVEffect::TxtFlipVName() { return TxtPreviewEffectFlipVertical; }
QString TAutoWhiteBalanceEffect::TxtAutoWhiteBalanceName() { return TxtPreviewEffectAutoWhiteBalance; }
QString TAutoLevelsEffect::TxtAutoLevelsName() { return TxtPreviewEffectAutoLevels; }

namespace {

// The program's own masks of the old-photo effect.
QString EffSepiaMaskFolder() { return AppPath + QStringLiteral("Resources/OldPhoto/"); }

}  // namespace

// --- Old photo ----------------------------------------------------------------------------------------

TSepiaEffect::TSepiaEffect() { FMask.SetResampler(TResampler(TResamplerClass::TDraftResampler)); }

// Only the file name is taken over; the mask itself is loaded again at the next paint. An effect
// of another class contributes just the base settings.
void TSepiaEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TSepiaEffect*>(Effect)) SetMaskFile(other->FMaskFile);
}

void TSepiaEffect::SetMaskFile(const QString& Value) {
  // OnPaint32 compares sizes, not names, so without this a mask of the old file that fits the
  // frame would stay in use.
  FMask.SetSize(0, 0);
  FMaskFile = Value;
}

void TSepiaEffect::Init(TPoint ImageSize) {
  LoadPictureToBitmap32(&FMask, FMaskFile, ImageSize.X, ImageSize.Y);
  // The mask must match ImageSize to the pixel, or OnPaint32 would reject it and load it again for
  // every frame.
  if (!FMask.Empty()) ResizeBitmap32(&FMask, ImageSize.X, ImageSize.Y, false);
}

void TSepiaEffect::OnPaint32(TBitmap32& Bitmap) {
  // A mask that cannot be loaded is tried again at each paint, and the frame then gets the plain
  // sepia tone below.
  if (FMask.Width() != Bitmap.Width() || FMask.Height() != Bitmap.Height()) Init(TPoint(Bitmap.Width(), Bitmap.Height()));
  if (FMask.Width() == Bitmap.Width() && FMask.Height() == Bitmap.Height())
    TintAndSepiaBitmap32(Bitmap, FMask, 0xFF000000u, true);
  else
    SepiaBitmap32(Bitmap, 0);
}

void TSepiaEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  // The name is written in full, folder included; reading cuts it down again.
  XML.WriteString(element, QStringLiteral("F"), FMaskFile);
}

void TSepiaEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), false);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  // Without "F" the default path is cut to the name "0" and rebuilt as "0.jpg" in the same folder.
  // A stored "D:\old\3.jpg" likewise becomes "3.jpg" in this program's folder, so a project
  // survives a move to another place.
  QString file = XML.ReadString(Element, QStringLiteral("F"), EffSepiaMaskFolder() + QStringLiteral("0.jpg"));
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString name = ExtractFileNameWithoutExt(file);
  SetMaskFile(name.size() == 1 ? EffSepiaMaskFolder() + name + QStringLiteral(".jpg") : name);
}

// --- Engraving ----------------------------------------------------------------------------------------

void TMonochromeEffect::OnPaint32(TBitmap32& Bitmap) {
  MonochromeBitmap32(Bitmap, 127, Color32FromColor(0xFFFFFF), Color32FromColor(0), false);
}

// --- Pixelisation -------------------------------------------------------------------------------------

void TPixelizedEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TPixelizedEffect*>(Effect)) {
    PixelW = other->PixelW;
    PixelH = other->PixelH;
    Auto = other->Auto;
  }
}

void TPixelizedEffect::Init(TPoint ImageSize) {
  if (!Auto) return;
  // A 1920 x 1080 frame gives max(30, 16) = 30. When both sides are below 64 the result is 0, and
  // OnPaint32 leaves such a frame alone.
  PixelW = std::max(ImageSize.X / 64, ImageSize.Y / 64);
  PixelH = PixelW;
}

void TPixelizedEffect::OnPaint32(TBitmap32& Bitmap) {
  // With Auto the sizes follow each painted frame, overwriting whatever was loaded or set by hand.
  if (Auto) Init(TPoint(Bitmap.Width(), Bitmap.Height()));
  // A block below one pixel leaves the frame as it is, before any remainder is taken.
  if (PixelW < 1 || PixelH < 1) return;
  int32_t blockW = PixelW;
  // With PixelW 30, a clip width of 1921 gives 1920 % 30 = 0 and blocks 31 wide, while 1920 gives
  // 1919 % 30 = 29 and keeps 30. A PixelW of 1 divides everything, so its blocks are 2 wide. The
  // height is not adjusted.
  if ((Bitmap.ClipRect().Width() - 1) % PixelW == 0) ++blockW;
  PixelateBitmap32(Bitmap, blockW, PixelH);
}

void TPixelizedEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  // With Auto these are the sizes computed for the last frame, or the initial ones if there was
  // none.
  XML.WriteInteger(element, QStringLiteral("Px"), PixelW);
  XML.WriteInteger(element, QStringLiteral("Py"), PixelH);
  XML.WriteBoolean(element, QStringLiteral("Auto"), Auto);
}

void TPixelizedEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), false);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  // A missing size reads as 10, not the 20 a new effect starts with; it matters only when Auto is
  // stored as false.
  PixelW = ReadEffectInt(XML, Element, QStringLiteral("Px"), 10);
  PixelH = ReadEffectInt(XML, Element, QStringLiteral("Py"), 10);
  Auto = XML.ReadBoolean(Element, QStringLiteral("Auto"), true);
}

// --- Spray --------------------------------------------------------------------------------------------

void TJitterEffect::Init(TPoint ImageSize) {
  // A smaller side of 1080 gives 10.8, so a radius of 11. Under the default rounding mode halves
  // go to the even number: a side of 50 gives 0.5 and a radius of 0.
  FRadius = static_cast<int32_t>(std::nearbyint(0.01 * std::min(ImageSize.X, ImageSize.Y)));
}

void TJitterEffect::OnPaint32(TBitmap32& Bitmap) {
  // Recomputed for each frame, so a radius left by an Init for another size has no effect.
  Init(TPoint(Bitmap.Width(), Bitmap.Height()));
  JitterBitmap32(Bitmap, Bitmap, FRadius);
}

// --- Hue, saturation, lightness -----------------------------------------------------------------------

void THSLCorrectEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const THSLCorrectEffect*>(Effect)) {
    Hue = other->Hue;
    Saturation = other->Saturation;
    Lightness = other->Lightness;
  }
}

void THSLCorrectEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteInteger(element, QStringLiteral("H"), Hue);
  XML.WriteInteger(element, QStringLiteral("S"), Saturation);
  XML.WriteInteger(element, QStringLiteral("L"), Lightness);
}

void THSLCorrectEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), false);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  Hue = ReadEffectInt(XML, Element, QStringLiteral("H"), 0);
  // A missing "S" means no correction, unlike a newly created effect, whose saturation is 70.
  Saturation = ReadEffectInt(XML, Element, QStringLiteral("S"), 0);
  Lightness = ReadEffectInt(XML, Element, QStringLiteral("L"), 0);
}

// --- Brightness, contrast, saturation, hue ------------------------------------------------------------

TBCSHEffect::TBCSHEffect() {
  Enabled = true;
  // The setters return early when nothing changes, so setting the default values would never build
  // the table; it has to be built here.
  RebuildLut();
}

// The 30 is added only on the way into the table. A contrast of 10 is built as 40 while FValues
// keeps 10, so switching AutoValues off restores the user's own setting. Must run after any change
// of FValues or FAutoValues, since painting uses the table as it stands.
void TBCSHEffect::RebuildLut() {
  const int32_t extra = FAutoValues ? 30 : 0;
  MakeBCSCorrectLut(FLut, FValues.Brightness, FValues.Contrast + extra, FValues.Saturation + extra);
}

void TBCSHEffect::SetValues(const TBCSHValues& Value) {
  // Hue takes part in the comparison but not in the table, so a change of hue alone rebuilds an
  // identical table.
  if (Value == FValues) return;
  FValues = Value;
  RebuildLut();
}

void TBCSHEffect::SetAutoValues(bool Value) {
  if (Value == FAutoValues) return;
  FAutoValues = Value;
  RebuildLut();
}

void TBCSHEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TBCSHEffect*>(Effect)) {
    // Going through the setters keeps the table in step with the copied values; an identical
    // source costs no rebuild.
    SetAutoValues(other->FAutoValues);
    SetValues(other->FValues);
  }
}

void TBCSHEffect::OnPaint32(TBitmap32& Bitmap) {
  if (FValues.Brightness != 0 || FValues.Contrast != 0 || FValues.Saturation != 0 || FAutoValues)
    ApplyBCSCorrectLut(Bitmap, FLut);
  // The hue is not in the table and needs its own pass, which works on the colours already
  // corrected above.
  if (FValues.Hue != 0) CorrectHslBitmap32(Bitmap, FValues.Hue, 0, 0);
}

void TBCSHEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  // ClassName() is virtual, so TSysBCSHEffect stores itself under its own element name through
  // this same method.
  TElementDocXML* element = XML.AddElementXML(ClassName(), RootElement);
  XML.WriteBoolean(element, QStringLiteral("E"), Enabled);
  XML.WriteInteger(element, QStringLiteral("B"), FValues.Brightness);
  XML.WriteInteger(element, QStringLiteral("C"), FValues.Contrast);
  XML.WriteInteger(element, QStringLiteral("S"), FValues.Saturation);
  XML.WriteInteger(element, QStringLiteral("H"), FValues.Hue);
  XML.WriteBoolean(element, QStringLiteral("A"), FAutoValues);
}

void TBCSHEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), false);
  // SaveToXML writes no such attribute, so an element it wrote gets 255 here.
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  // The fields are filled directly rather than through the setters, so that the single RebuildLut
  // at the end serves them all. Leaving that call out would paint with the table of the former
  // values.
  FValues.Brightness = ReadEffectInt(XML, Element, QStringLiteral("B"), 0);
  FValues.Contrast = ReadEffectInt(XML, Element, QStringLiteral("C"), 0);
  FValues.Saturation = ReadEffectInt(XML, Element, QStringLiteral("S"), 0);
  FValues.Hue = ReadEffectInt(XML, Element, QStringLiteral("H"), 0);
  FAutoValues = XML.ReadBoolean(Element, QStringLiteral("A"), false);
  RebuildLut();
}

// --- White balance, automatic levels ------------------------------------------------------------------

void TAutoWhiteBalanceEffect::OnPaint32(TBitmap32& Bitmap) { WhiteBalanceBitmap32(Bitmap); }

void TAutoLevelsEffect::OnPaint32(TBitmap32& Bitmap) {
  // The clip rectangle belongs to the caller's bitmap, so it is put back on both ways out, after a
  // normal return and before an exception is passed on.
  const TRect saved = Bitmap.ClipRect();
  // A rectangle with a right or bottom of 0 or less counts as not set, and the current clip stays.
  if (FEffectRect.Right > 0 && FEffectRect.Bottom > 0) Bitmap.SetClipRect(FEffectRect);
  try {
    AutoLevelsBitmap32(Bitmap, 0.4f);
  } catch (...) {
    Bitmap.SetClipRect(saved);
    throw;
  }
  Bitmap.SetClipRect(saved);
}

// --- Registration -------------------------------------------------------------------------------------

void RegisterSimpleEffects() {
  const auto user = [](const QString& Name, TEffTypes Kind, TImageEffectFactory Create) {
    RegisterEffectClass({Name, Kind, Create, true});
  };
  // The registered name must equal the class's ClassName(), as that is the element name under
  // which an effect is stored and the key for finding its factory when it is read.
  user(QStringLiteral("TGrayScaleEffect"), eftGrayScaleEffect, MakeImageEffect<TGrayScaleEffect>);
  user(QStringLiteral("TSepiaEffect"), eftSepiaEffect, MakeImageEffect<TSepiaEffect>);
  user(QStringLiteral("TNegativeEffect"), eftNegativeEffect, MakeImageEffect<TNegativeEffect>);
  user(QStringLiteral("TMonochromeEffect"), eftMonochromeEffect, MakeImageEffect<TMonochromeEffect>);
  user(QStringLiteral("TEmbossEffect"), eftEmbossEffect, MakeImageEffect<TEmbossEffect>);
  user(QStringLiteral("TPixelizedEffect"), eftPixelizedEffect, MakeImageEffect<TPixelizedEffect>);
  user(QStringLiteral("TLightnessEffect"), eftLightnessEffect, MakeImageEffect<TLightnessEffect>);
  user(QStringLiteral("TDarknessEffect"), eftDarknessEffect, MakeImageEffect<TDarknessEffect>);
  user(QStringLiteral("TJitterEffect"), eftJitterEffect, MakeImageEffect<TJitterEffect>);
  user(QStringLiteral("TAdditiveNoiseEffect"), eftAdditiveNoiseEffect, MakeImageEffect<TAdditiveNoiseEffect>);
  user(QStringLiteral("TRotateChannelEffect"), eftRotateChannelEffect, MakeImageEffect<TRotateChannelEffect>);
  user(QStringLiteral("THSLCorrectEffect"), eftHSLCorrectEffect, MakeImageEffect<THSLCorrectEffect>);
  user(QStringLiteral("TBCSHEffect"), eftBCSHEffect, MakeImageEffect<TBCSHEffect>);
  // Only the reader of a stored chain creates it: it has no kind of its own.
  user(QStringLiteral("TAutoWhiteBalanceEffect"), eftNone, MakeImageEffect<TAutoWhiteBalanceEffect>);
  // The chain's own effects, found by class name only.
  RegisterEffectClass({QStringLiteral("TSysBCSHEffect"), eftBCSHEffect, MakeImageEffect<TSysBCSHEffect>, false});
  // These three share eftNone, so the kind cannot tell them apart and only the name identifies
  // them.
  RegisterEffectClass({QStringLiteral("TFlipHEffect"), eftNone, MakeImageEffect<TFlipHEffect>, false});
  RegisterEffectClass({QStringLiteral("TFlipVEffect"), eftNone, MakeImageEffect<TFlipVEffect>, false});
  RegisterEffectClass({QStringLiteral("TAutoLevelsEffect"), eftNone, MakeImageEffect<TAutoLevelsEffect>, false});
}
