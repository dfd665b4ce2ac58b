// Effects: the image effects of the effects engine, their kinds, and the registry through which
// the effect chain creates, reads and copies them.
//
// Every operation a chain applies to a frame is a TImageEffect: the kinds a user puts into a clip's
// effect chain and the effects the chain keeps for itself (rotations, flips, automatic levels, its
// own brightness/contrast/saturation/hue effect). An effect is stored as one element named after
// its class, holding "E" (Enabled) and "MasterAlpha" and whatever its class adds.
//
// The registry is one table: class name, kind, factory and whether the class is a user effect (one
// the chain's image list may hold and the reader of a stored chain recognises). Each group of
// effects registers its classes in one function called from InitEffects(), a start step of
// InitFoundation(). It is filled before any thread paints and only read afterwards. The chain names
// no user effect class: creation by kind, reading and copying go through the table, so a class
// that is not registered is skipped (and its kind creates nothing).
#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class TElementDocXML;
class TProjectFile;
class TVideoEffectsManager;

// The kinds of image effect; the names are also their stored text (StrToEffType).
enum TEffTypes : uint8_t {
  eftNone,
  eftGrayScaleEffect,
  eftSepiaEffect,
  eftNegativeEffect,
  eftMonochromeEffect,
  eftEmbossEffect,
  eftPixelizedEffect,
  eftLightnessEffect,
  eftDarknessEffect,
  eftJitterEffect,
  eftAdditiveNoiseEffect,
  eftRotateChannelEffect,
  eftHSLCorrectEffect,
  eftCurvesEffect,
  eftToningEffect,
  eftNewCoolMaskEffect,
  eftNewCoolLightEffect,
  eftVignetteEffect,
  eftPhotoNoise_Effect,
  eftBCSHEffect,
  eftLevelsEffect,
  eftShakeEffect,
  eftVillusEffect,
  eftHorizLineEffect,
  eftVertLineEffect,
  eftVideoOverlayEffect,
  eftFrameShiftEffect
};

// A set of kinds: bit n stands for kind n.
struct TEffsType {
  uint32_t Bits = 0;
  constexpr TEffsType() = default;
  constexpr TEffsType(std::initializer_list<TEffTypes> Kinds) {
    for (TEffTypes k : Kinds) Bits |= 1u << k;
  }
  constexpr bool Contains(TEffTypes Kind) const { return Kind < 32 && (Bits >> Kind & 1u) != 0; }
  constexpr void Include(TEffTypes Kind) {
    if (Kind < 32) Bits |= 1u << Kind;
  }
};

// The element names of the classes the chain treats specially.
inline const QString EffClassCurves = QStringLiteral("TCurvesEffect");
inline const QString EffClassToning = QStringLiteral("TToningEffect");
inline const QString EffClassShake = QStringLiteral("TShakeEffect");
inline const QString EffClassHorizLine = QStringLiteral("THorizLineEffect");
inline const QString EffClassVideoOverlay = QStringLiteral("TVideoOverlayEffect");

class TImageEffect {
public:
  TImageEffect() = default;
  virtual ~TImageEffect() = default;
  TImageEffect(const TImageEffect&) = delete;
  TImageEffect& operator=(const TImageEffect&) = delete;

  // The element name of the stored form: the class's own name.
  virtual QString ClassName() const { return QStringLiteral("TImageEffect"); }

  // Stores Value clamped to 0 .. 255.
  virtual void SetMasterAlpha(int32_t Value);
  // The display name of the effect's kind.
  virtual QString Name() const { return StaticName(); }
  // The kind of the class.
  virtual TEffTypes EFType() const { return StaticEFType(); }
  // Nil disables the effect and keeps MasterAlpha; otherwise Enabled and MasterAlpha are copied.
  // A class with settings copies them too when Effect is of its own class.
  virtual void CopyFrom(const TImageEffect* Effect);
  // Prepares the effect for frames of ImageSize (X = width, Y = height).
  virtual void Init(TPoint ImageSize) = 0;
  // Applies the effect to the frame in place, inside its clip rectangle where the operation honours it.
  virtual void OnPaint32(TBitmap32& Bitmap) = 0;
  // Appends the effect's element (named ClassName()) under RootElement: "E", "MasterAlpha", then the
  // class's own settings.
  virtual void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement);
  // Reads the first child of RootElement named exactly ClassName(); nothing without one.
  virtual void LoadFromXML(TProjectFile& XML, TElementDocXML* RootElement);
  // Reads the effect's own element: "E" (default false) and "MasterAlpha" (default the current
  // value, through SetMasterAlpha). Nothing for a null element.
  virtual void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element);

  static QString StaticName() { return QStringLiteral("Unkown"); }
  static TEffTypes StaticEFType() { return eftNone; }

  int32_t MasterAlpha() const { return FMasterAlpha; }
  bool isDinamic() const { return isDinamic_; }
  const TRect& EffectRect() const { return FEffectRect; }
  void SetEffectRect(const TRect& Value) { FEffectRect = Value; }
  TVideoEffectsManager* VideoEffectsManager() const { return FVideoEffectsManager; }
  void SetVideoEffectsManager(TVideoEffectsManager* Value) { FVideoEffectsManager = Value; }

  bool Enabled = false;

protected:
  // Appends the effect's element with "E" and "MasterAlpha" and returns it.
  TElementDocXML* WriteBaseElement(TProjectFile& XML, TElementDocXML* RootElement);

  TVideoEffectsManager* FVideoEffectsManager = nullptr;
  int32_t FMasterAlpha = 255;
  bool isDinamic_ = false;
  TRect FEffectRect;
};

// The kind whose name text is S exactly; "eftToning_Effect" and "eftNewCoolLight_Effect" are read
// too. Anything else, "eftNone" and "eftFrameShiftEffect" included, gives eftNone.
TEffTypes StrToEffType(const QString& S);
// The display name of the kinds 1 .. 25; "" for any other value.
QString EffTypeToName(TEffTypes Kind);
// The kind's enumeration name ("eftSepiaEffect"); "" for a kind without one.
QString EffTypeEnumName(TEffTypes Kind);
TRect RectFromBounds(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);

// --- The registry ---------------------------------------------------------------------------------

using TImageEffectFactory = std::unique_ptr<TImageEffect> (*)();
// A factory that takes the player flag (the video overlay: whether it gets a player of its own).
using TImageEffectPlayerFactory = std::unique_ptr<TImageEffect> (*)(bool PlayerFlag);

struct TEffectClassInfo {
  QString ClassName;
  TEffTypes Kind = eftNone;
  TImageEffectFactory Create = nullptr;
  // A user effect: the image list may hold it and a stored chain's reader recognises its element.
  bool UserKind = false;
  // Used in place of Create when set.
  TImageEffectPlayerFactory CreateWithPlayer = nullptr;
};

// Adds a class, or replaces the entry of the same class name.
void RegisterEffectClass(const TEffectClassInfo& Info);
// The entry of that class name (exact), or nullptr.
const TEffectClassInfo* FindEffectClass(const QString& ClassName);
// The user class of that kind, or nullptr (eftNone never has one).
const TEffectClassInfo* FindEffectKind(TEffTypes Kind);
// A new effect of that class name, unbound; nullptr for a class not registered.
std::unique_ptr<TImageEffect> CreateEffectByClassName(const QString& ClassName, bool PlayerFlag = true);
// A new effect of the entry's class (CreateWithPlayer gets PlayerFlag); nullptr without a factory.
std::unique_ptr<TImageEffect> CreateEffectFromInfo(const TEffectClassInfo& Info, bool PlayerFlag);
// The whole table, for saving and restoring it around a test.
std::vector<TEffectClassInfo> EffectRegistrySnapshot();
void RestoreEffectRegistry(const std::vector<TEffectClassInfo>& Snapshot);

// Fills the registry from the groups' registration functions (a start step of InitFoundation()).
void InitEffects();

template <class T>
std::unique_ptr<TImageEffect> MakeImageEffect() {
  return std::make_unique<T>();
}

// The integer value TagName of Element (see TProjectFile::ReadInteger) cut into the 32-bit range;
// Default for a null element (the typed readers would read the document root instead).
int32_t ReadEffectInt(TProjectFile& XML, TElementDocXML* Element, const QString& TagName, int32_t Default);
bool ReadEffectBool(TProjectFile& XML, TElementDocXML* Element, const QString& TagName, bool Default);
