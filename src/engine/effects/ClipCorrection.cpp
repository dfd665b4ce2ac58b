/*
 * Applies one clip's colour settings to a frame and turns those settings into XML or text and
 * back. Prepare binds the routines and takes two measurements from the unprocessed picture, the
 * average brightness and a blurred copy. OnPaint then runs enhancement, colour correction and
 * lookup table in that order, feeding both measurements to the correction. They stay cached until
 * the picture size changes or a caller clears them, so Prepare has to come before OnPaint for each
 * new picture. Loading, by XML or by text, begins with a reset through CopyFrom(nullptr), which
 * leaves Alpha alone.
 */
#include "engine/effects/ClipCorrection.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/effects/Effects.h"
#include "foundation/Consts.h"
#include "foundation/ContainerFile.h"
#include "platform/raster/ColorCorrection.h"

QString Lut3DFolder() { return AppPath + QStringLiteral("Resources/Filters/ColorCorrection/lut/"); }

// The name comes from stored settings, so it is checked twice: as text first, then by where it
// really lies once links are resolved. canonicalFilePath is empty for a file that does not exist,
// so a missing table gives "" as well.
QString Lut3DPresetPath(const QString& Name) {
  if (!Name.endsWith(QStringLiteral(".cube.bin")) || Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) ||
      Name.contains(QStringLiteral("..")) || Name.contains(QChar(0)))
    return QString();
  const QString folder = QFileInfo(Lut3DFolder()).canonicalFilePath();
  const QString file = QFileInfo(Lut3DFolder() + Name).canonicalFilePath();
  // The slash closes the folder name in the comparison: without it a sibling such as
  // ".../lut2/a.cube.bin" would pass as lying inside ".../lut".
  if (folder.isEmpty() || file.isEmpty() || !file.startsWith(folder + QLatin1Char('/'))) return QString();
  return file;
}

TVlmQtEffects::TVlmQtEffects() {
  BlurBitmap.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  Clear(true, true, true);
}

TVlmQtEffects::~TVlmQtEffects() = default;

void TVlmQtEffects::Clear(bool ClearAuto, bool ClearOthers, bool ClearLuts) {
  if (ClearAuto) {
    AutoEnhancement = false;
    AutoLight = 50;
    AutoColor = 50;
  }
  if (ClearOthers) {
    GrayscaleMode = false;
    NegativeMode = false;
    Saturation = Vibrance = Clarity = Temperature = Tint = Exposition = Contrast = 0;
  }
  if (ClearLuts) {
    Lut3DActive = false;
    Lut3DPreset.clear();
    Lut3DOpacity = 100;
  }
  // Both measurements go whichever groups were chosen, so the next Prepare takes them afresh.
  AvrBrightClear();
  BlurBitmapDelete();
}

// The reset runs before anything is read, so Source must be another object. The measurements are
// not copied, as they belong to a picture and not to the settings.
void TVlmQtEffects::CopyFrom(const TVlmQtEffects* Source) {
  Clear(true, true, true);
  if (!Source) return;
  AutoEnhancement = Source->AutoEnhancement;
  AutoLight = Source->AutoLight;
  AutoColor = Source->AutoColor;
  GrayscaleMode = Source->GrayscaleMode;
  NegativeMode = Source->NegativeMode;
  Saturation = Source->Saturation;
  Vibrance = Source->Vibrance;
  Clarity = Source->Clarity;
  Temperature = Source->Temperature;
  Tint = Source->Tint;
  Exposition = Source->Exposition;
  Contrast = Source->Contrast;
  Lut3DActive = Source->Lut3DActive;
  Lut3DPreset = Source->Lut3DPreset;
  Lut3DOpacity = Source->Lut3DOpacity;
}

// Lut3DActive counts here too, so a clip with only a table still passes through the correction
// routine with neutral sliders. AutoEnhancement is left out because OnPaint tests it separately.
bool TVlmQtEffects::IsActiveColorCorrection() const {
  return GrayscaleMode || NegativeMode || Lut3DActive || Saturation != 0 || Vibrance != 0 || Clarity != 0 ||
         Temperature != 0 || Tint != 0 || Exposition != 0 || Contrast != 0;
}

void TVlmQtEffects::SetAlpha(int32_t Value) { FAlpha = std::clamp(Value, 0, 100); }

void TVlmQtEffects::LoadDLL() {
  // The early return keeps entry points replaced after the first Prepare; ones set earlier are
  // overwritten unless DLLLoaded is set as well.
  if (DLLLoaded) return;
  // The routines are linked in: nothing is loaded and the current folder stays as it is.
  AutoImproveProcDLL = ColorCorrection::autoImprove;
  ColorCorrectionProcDLL = ColorCorrection::colorCorrection;
  BlurProcDLL = ColorCorrection::blur;
  AvrBrightProcDLL = ColorCorrection::avrBright;
  Lut3DProcDLL = ColorCorrection::lut3d;
  DLLLoaded = true;
}

bool TVlmQtEffects::Prepare(TBitmap32& Bitmap32) {
  LoadDLL();
  const TPoint size(Bitmap32.Width(), Bitmap32.Height());
  // Size is the only sign of a new picture here: two different frames of 1920 x 1080 look the
  // same, which is why a caller clears both measurements between video frames.
  if (!(size == FPictureSize)) {
    // Another picture: what was made for the last one no longer fits.
    AvrBrightClear();
    BlurBitmapDelete();
    FPictureSize = size;
  }
  if (Bitmap32.Empty()) return true;
  if (Contrast != 0 && AvrBrightProcDLL && AvrBright == INT32_MIN)
    AvrBrightProcDLL(Bitmap32.Width(), Bitmap32.Height(), Bitmap32.Bits(), &AvrBright);
  if (Clarity != 0 && BlurProcDLL) {
    if (BlurBitmap.Empty()) {
      BlurBitmap.AssignPixels(Bitmap32);
      BlurProcDLL(BlurBitmap.Width(), BlurBitmap.Height(), BlurBitmap.Bits());
    }
    return true;
  }
  // Drops the copy once Clarity returns to 0, so raising it again blurs the picture given then.
  if (Clarity == 0) BlurBitmapDelete();
  return true;
}

bool TVlmQtEffects::OnPaint(TBitmap32& ABitmap32) {
  // Before the first Prepare the pointers are null, so this also refuses a frame that was never
  // prepared.
  if (!AutoImproveProcDLL || !ColorCorrectionProcDLL || !BlurProcDLL || !AvrBrightProcDLL || !Lut3DProcDLL) return false;
  try {
    if (ABitmap32.Empty()) return true;
    TBitmap32& copy = FAlphaCopy;
    TBitmap32* target = &ABitmap32;
    if (FAlpha != 100) {
      copy.Assign(ABitmap32);
      target = &copy;
    }
    const int32_t w = target->Width(), h = target->Height();
    if (AutoEnhancement) AutoImproveProcDLL(w, h, target->Bits(), AutoLight, AutoColor);
    if (IsActiveColorCorrection()) {
      // A copy of another size would be read out of step with the frame, so the frame's own pixels
      // stand in for it, as they do when Clarity is 0 and no copy exists.
      const bool blurred = !BlurBitmap.Empty() && BlurBitmap.Width() == w && BlurBitmap.Height() == h;
      ColorCorrectionProcDLL(w, h, target->Bits(), blurred ? BlurBitmap.Bits() : target->Bits(), Saturation, Vibrance,
                             Clarity, Temperature, Tint, Exposition, Contrast, AvrBright, GrayscaleMode ? 1 : 0,
                             NegativeMode ? 1 : 0);
    }
    if (Lut3DActive) {
      const QString path = Lut3DPresetPath(Lut3DPreset);
      // An unusable table name skips only this step; the frame keeps its other corrections and the
      // result is still true. The temporary UTF-8 text lives until the call returns.
      if (!path.isEmpty()) Lut3DProcDLL(w, h, target->Bits(), path.toUtf8().constData(), Lut3DOpacity);
    }
    if (FAlpha != 100) {
      // Percent becomes a byte: 25 gives 63.75, rounded to 64, and 100 never gets here.
      copy.SetMasterAlpha(static_cast<uint8_t>(std::nearbyint(FAlpha / 100.0 * 255)));
      ABitmap32.Draw(0, 0, copy);
    }
    return true;
  } catch (...) {
    // Below full Alpha the work happens in the copy, so a failure before the final Draw leaves the
    // frame as it was; at 100 it may be partly processed.
    return false;
  }
}

// --- Stored form --------------------------------------------------------------------------------------

void TVlmQtEffects::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) const {
  TElementDocXML* e = XML.AddElementXML(QStringLiteral("QtEff"), RootElement);
  XML.WriteBoolean(e, QStringLiteral("AutoEn"), AutoEnhancement);
  XML.WriteInteger(e, QStringLiteral("AutoLg"), AutoLight);
  XML.WriteInteger(e, QStringLiteral("AutoCl"), AutoColor);
  XML.WriteBoolean(e, QStringLiteral("GryMode"), GrayscaleMode);
  XML.WriteBoolean(e, QStringLiteral("NgMode"), NegativeMode);
  XML.WriteInteger(e, QStringLiteral("Sat"), Saturation);
  XML.WriteInteger(e, QStringLiteral("Vibrance"), Vibrance);
  XML.WriteInteger(e, QStringLiteral("Clar"), Clarity);
  XML.WriteInteger(e, QStringLiteral("Temp"), Temperature);
  XML.WriteInteger(e, QStringLiteral("Tint"), Tint);
  XML.WriteInteger(e, QStringLiteral("Expo"), Exposition);
  XML.WriteInteger(e, QStringLiteral("Cont"), Contrast);
  XML.WriteBoolean(e, QStringLiteral("Lt3DAc"), Lut3DActive);
  XML.WriteString(e, QStringLiteral("Lt3DPr"), Lut3DPreset);
  XML.WriteInteger(e, QStringLiteral("Lt3DOp"), Lut3DOpacity);
  XML.WriteInteger(e, QStringLiteral("Alpha"), FAlpha);
}

void TVlmQtEffects::LoadFromXML(TProjectFile& XML, TElementDocXML* RootElement) {
  CopyFrom(nullptr);
  if (!RootElement) return;
  TElementDocXML* e = XML.GetElementXML(QStringLiteral("QtEff"), RootElement);
  if (!e) return;
  AutoEnhancement = ReadEffectBool(XML, e, QStringLiteral("AutoEn"), AutoEnhancement);
  // Both strengths are read only with enhancement on: a stored AutoLight of 80 with AutoEn false
  // loads as 50.
  if (AutoEnhancement) {
    AutoLight = ReadEffectInt(XML, e, QStringLiteral("AutoLg"), AutoLight);
    AutoColor = ReadEffectInt(XML, e, QStringLiteral("AutoCl"), AutoColor);
  }
  GrayscaleMode = ReadEffectBool(XML, e, QStringLiteral("GryMode"), GrayscaleMode);
  NegativeMode = ReadEffectBool(XML, e, QStringLiteral("NgMode"), NegativeMode);
  Saturation = ReadEffectInt(XML, e, QStringLiteral("Sat"), Saturation);
  Vibrance = ReadEffectInt(XML, e, QStringLiteral("Vibrance"), Vibrance);
  Clarity = ReadEffectInt(XML, e, QStringLiteral("Clar"), Clarity);
  Temperature = ReadEffectInt(XML, e, QStringLiteral("Temp"), Temperature);
  Tint = ReadEffectInt(XML, e, QStringLiteral("Tint"), Tint);
  Exposition = ReadEffectInt(XML, e, QStringLiteral("Expo"), Exposition);
  Contrast = ReadEffectInt(XML, e, QStringLiteral("Cont"), Contrast);
  Lut3DActive = ReadEffectBool(XML, e, QStringLiteral("Lt3DAc"), Lut3DActive);
  Lut3DPreset = XML.ReadString(e, QStringLiteral("Lt3DPr"), Lut3DPreset);
  Lut3DOpacity = ReadEffectInt(XML, e, QStringLiteral("Lt3DOp"), Lut3DOpacity);
  // Goes through SetAlpha, so a stored 150 becomes 100.
  SetAlpha(ReadEffectInt(XML, e, QStringLiteral("Alpha"), FAlpha));
}

QString TVlmQtEffects::SaveToString() const {
  // AutoLight, AutoColor and Lut3DPreset are not tested: changed alone they still give "", and
  // load as their defaults.
  if (!AutoEnhancement && !GrayscaleMode && !NegativeMode && !Lut3DActive && Saturation == 0 && Vibrance == 0 &&
      Clarity == 0 && Temperature == 0 && Tint == 0 && Exposition == 0 && Contrast == 0 && Lut3DOpacity == 100 &&
      FAlpha == 100)
    return QString();
  QString text;
  try {
    TProjectFile xml;
    xml.SimploXML()->UTFType = UTF8;
    TElementDocXML* root = xml.AddElementXML(QStringLiteral("Settings"));
    SaveToXML(xml, root);
    text = xml.SimploXML()->AsString(true);
  } catch (...) {
    // A failed save looks the same to the caller as neutral settings.
    return QString();
  }
  // "<Sat>" becomes "&#EM60;Sat&#EM62;"; LoadFromString must undo exactly these two marks before
  // parsing.
  text.replace(QLatin1Char('<'), QStringLiteral("&#EM60;"));
  text.replace(QLatin1Char('>'), QStringLiteral("&#EM62;"));
  return text;
}

void TVlmQtEffects::LoadFromString(const QString& Str) {
  CopyFrom(nullptr);
  if (Str.isEmpty()) return;
  try {
    QString text = Str;
    text.replace(QStringLiteral("&#EM60;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&#EM62;"), QStringLiteral(">"));
    TProjectFile xml;
    xml.SimploXML()->LoadFromString(text);
    LoadFromXML(xml, xml.GetRoot());
  } catch (...) {
    // What was read until then stays.
  }
}
