/*
 * Holds the state and XML storage common to image effects, the texts that name effect kinds, and
 * the registry from which effects are created. InitEffects fills the registry through the
 * registration routines of the effect groups, and has to run before effects are looked up by class
 * name or kind. The same class name serves as the registry key and as the name of the effect's XML
 * element, so changing one affects the lookup of saved effects. The registry is one list shared by
 * the whole program.
 */
#include "engine/effects/Effects.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsRotate.h"
#include "engine/effects/EffectsShared.h"
#include "engine/effects/EffectsSimple.h"
#include "foundation/ContainerFile.h"
#include "foundation/Localization.h"

// Values outside the range are pulled to its ends, so 300 becomes 255 and -5 becomes 0.
void TImageEffect::SetMasterAlpha(int32_t Value) { FMasterAlpha = std::clamp(Value, 0, 255); }

// A null source switches this effect off and keeps its master alpha. Copying covers just the two
// base fields.
void TImageEffect::CopyFrom(const TImageEffect* Effect) {
  if (!Effect) {
    Enabled = false;
    return;
  }
  Enabled = Effect->Enabled;
  FMasterAlpha = Effect->FMasterAlpha;
}

// Returns the new element so that a caller can write further fields into it.
TElementDocXML* TImageEffect::WriteBaseElement(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = XML.AddElementXML(ClassName(), RootElement);
  XML.WriteBoolean(element, QStringLiteral("E"), Enabled);
  XML.WriteInteger(element, QStringLiteral("MasterAlpha"), FMasterAlpha);
  return element;
}

void TImageEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) { WriteBaseElement(XML, RootElement); }

void TImageEffect::LoadFromXML(TProjectFile& XML, TElementDocXML* RootElement) {
  if (!RootElement) return;
  // If the lookup gives a null element, LoadFromXMLElement returns at once and the effect keeps
  // its values.
  LoadFromXMLElement(XML, XML.GetElementXML(ClassName(), RootElement));
}

void TImageEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  // The two defaults differ: without "E" the effect is switched off, while without "MasterAlpha"
  // the present value stays.
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), false);
  // Goes through the setter so that a number from the file is limited to 0 .. 255 as well.
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), FMasterAlpha));
}

int32_t ReadEffectInt(TProjectFile& XML, TElementDocXML* Element, const QString& TagName, int32_t Default) {
  if (!Element) return Default;
  // Read in 64 bits and limited before narrowing: 5000000000 becomes 2147483647, where a bare cast
  // would wrap to 705032704.
  const int64_t v = XML.ReadInteger(Element, TagName, Default);
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool ReadEffectBool(TProjectFile& XML, TElementDocXML* Element, const QString& TagName, bool Default) {
  if (!Element) return Default;
  return XML.ReadBoolean(Element, TagName, Default);
}

// --- Kinds ------------------------------------------------------------------------------------------

namespace {

struct TEffKindText {
  const char* Text;
  TEffTypes Kind;
};

// Order matters for kinds with two rows. StrToEffType accepts either text, while EffTypeEnumName
// returns the first, so swapping "eftToningEffect" and "eftToning_Effect" would change the text
// given out for that kind.
const TEffKindText EffKindTexts[] = {
    {"eftGrayScaleEffect", eftGrayScaleEffect},
    {"eftSepiaEffect", eftSepiaEffect},
    {"eftNegativeEffect", eftNegativeEffect},
    {"eftMonochromeEffect", eftMonochromeEffect},
    {"eftEmbossEffect", eftEmbossEffect},
    {"eftPixelizedEffect", eftPixelizedEffect},
    {"eftLightnessEffect", eftLightnessEffect},
    {"eftDarknessEffect", eftDarknessEffect},
    {"eftJitterEffect", eftJitterEffect},
    {"eftAdditiveNoiseEffect", eftAdditiveNoiseEffect},
    {"eftRotateChannelEffect", eftRotateChannelEffect},
    {"eftHSLCorrectEffect", eftHSLCorrectEffect},
    {"eftCurvesEffect", eftCurvesEffect},
    {"eftToningEffect", eftToningEffect},
    {"eftToning_Effect", eftToningEffect},
    {"eftNewCoolMaskEffect", eftNewCoolMaskEffect},
    {"eftNewCoolLightEffect", eftNewCoolLightEffect},
    {"eftNewCoolLight_Effect", eftNewCoolLightEffect},
    {"eftVignetteEffect", eftVignetteEffect},
    {"eftPhotoNoise_Effect", eftPhotoNoise_Effect},
    {"eftBCSHEffect", eftBCSHEffect},
    {"eftLevelsEffect", eftLevelsEffect},
    {"eftShakeEffect", eftShakeEffect},
    {"eftVillusEffect", eftVillusEffect},
    {"eftHorizLineEffect", eftHorizLineEffect},
    {"eftVertLineEffect", eftVertLineEffect},
    {"eftVideoOverlayEffect", eftVideoOverlayEffect},
};

// The registry: filled at start-up (and by tests before they paint), then only read.
std::vector<TEffectClassInfo>& EffRegistry() {
  // Built at the first call, so it exists no matter which code registers first. No lock guards it,
  // which is why registering must be finished before other threads look anything up.
  static std::vector<TEffectClassInfo> registry;
  return registry;
}

}  // namespace

// The match is exact, case included; an unknown text gives eftNone.
TEffTypes StrToEffType(const QString& S) {
  for (const TEffKindText& t : EffKindTexts)
    if (S == QLatin1String(t.Text)) return t.Kind;
  return eftNone;
}

QString EffTypeEnumName(TEffTypes Kind) {
  // The first text of a kind is its own name; the later ones are older spellings.
  for (const TEffKindText& t : EffKindTexts)
    if (t.Kind == Kind) return QString::fromLatin1(t.Text);
  return QString();
}

// The name to show the user, as opposed to the fixed text of EffTypeEnumName. A new kind needs a
// case here besides its row in EffKindTexts, otherwise its name is empty.
QString EffTypeToName(TEffTypes Kind) {
  switch (Kind) {
    case eftGrayScaleEffect: return TxtGeneralGrayscale;
    case eftSepiaEffect: return TxtPreviewEffectOldMovie;
    case eftNegativeEffect: return TxtPreviewEffectNegative;
    case eftMonochromeEffect: return TxtPreviewEffectEngraving;
    case eftEmbossEffect: return TxtPreviewEffectEmboss;
    case eftPixelizedEffect: return TxtPreviewEffectPixelate;
    case eftLightnessEffect: return TxtPreviewEffectLighten;
    case eftDarknessEffect: return TxtPreviewEffectDarken;
    case eftJitterEffect: return TxtPreviewEffectSpray;
    case eftAdditiveNoiseEffect: return TxtPreviewEffectColorNoise;
    case eftRotateChannelEffect: return TxtPreviewEffectAvatar;
    case eftHSLCorrectEffect: return TxtPreviewEffectHue;
    case eftCurvesEffect: return TxtEffectsCurves;
    case eftToningEffect: return TxtEffectsToning;
    case eftNewCoolMaskEffect: return TxtEffectsMaskWithEffects;
    case eftNewCoolLightEffect: return TxtEffectsLightEffects;
    case eftVignetteEffect: return TxtEffectsVignetting;
    case eftPhotoNoise_Effect: return TxtEffectsFilmGrain;
    case eftBCSHEffect: return TxtEffectsBrightnessContrastSaturation;
    case eftLevelsEffect: return TxtEffectsLevels;
    case eftShakeEffect: return TxtEffectsShake;
    case eftVillusEffect: return TxtEffectsLintOrScratches;
    case eftHorizLineEffect: return TxtEffectsHorizontalStripes;
    case eftVertLineEffect: return TxtEffectsVerticalStripes;
    case eftVideoOverlayEffect: return TxtEffectsVideoOverlay;
    default: return QString();
  }
}

// The last two arguments are edges, not a width and height: 10, 20, 110, 70 describes an area of
// 100 x 50.
TRect RectFromBounds(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) { return TRect(Left, Top, Right, Bottom); }

// --- Registry ---------------------------------------------------------------------------------------

void RegisterEffectClass(const TEffectClassInfo& Info) {
  // Class names are unique in the registry. Registering a name again overwrites the entry where it
  // stands, so its place in the search order of FindEffectKind stays the same.
  auto& registry = EffRegistry();
  for (TEffectClassInfo& entry : registry)
    if (entry.ClassName == Info.ClassName) {
      entry = Info;
      return;
    }
  registry.push_back(Info);
}

// The pointer leads into the registry's vector. A later registration can move the entries and
// RestoreEffectRegistry replaces them, so it must not be kept across either.
const TEffectClassInfo* FindEffectClass(const QString& ClassName) {
  for (const TEffectClassInfo& entry : EffRegistry())
    if (entry.ClassName == ClassName) return &entry;
  return nullptr;
}

// Entries without UserKind are skipped, and if several share a kind the one registered first is
// returned. The pointer is subject to the same limit as that of FindEffectClass.
const TEffectClassInfo* FindEffectKind(TEffTypes Kind) {
  if (Kind == eftNone) return nullptr;
  for (const TEffectClassInfo& entry : EffRegistry())
    if (entry.UserKind && entry.Kind == Kind) return &entry;
  return nullptr;
}

std::unique_ptr<TImageEffect> CreateEffectFromInfo(const TEffectClassInfo& Info, bool PlayerFlag) {
  // The creator that takes the player flag has precedence. With just the plain one the flag is
  // dropped, and with neither the result is null.
  if (Info.CreateWithPlayer) return Info.CreateWithPlayer(PlayerFlag);
  return Info.Create ? Info.Create() : nullptr;
}

// An unregistered name gives null, so callers have to test the result.
std::unique_ptr<TImageEffect> CreateEffectByClassName(const QString& ClassName, bool PlayerFlag) {
  const TEffectClassInfo* info = FindEffectClass(ClassName);
  return info ? CreateEffectFromInfo(*info, PlayerFlag) : nullptr;
}

// Returns a full copy, so registrations made afterwards do not alter it. Handing it to
// RestoreEffectRegistry drops entries added since and brings back overwritten ones.
std::vector<TEffectClassInfo> EffectRegistrySnapshot() { return EffRegistry(); }

void RestoreEffectRegistry(const std::vector<TEffectClassInfo>& Snapshot) { EffRegistry() = Snapshot; }

void InitEffects() {
  // One line per group of effects; a later group adds its line here.
  RegisterSimpleEffects();
  // The order of the groups decides which entry FindEffectKind meets first, should two groups
  // register the same kind.
  RegisterRotationEffects();
  RegisterLevelsCurvesEffects();
  RegisterTextureEffects();
}
