// TVideoEffectsManager: the effect chain of one clip, overlay video or preview slot.
//
// A chain owns the user's image effects in order, five system effects (quarter turn right, quarter
// turn left, half turn, horizontal and vertical flip), an automatic-levels effect and its own
// brightness/contrast/saturation/hue effect, the opacity of the processed frame over the unprocessed
// one (Alpha), the clip's speed and stabilisation settings (stored and copied only), the preset it
// came from and the clock dynamic effects read. OnOutputPaint applies it all to a frame in place.
//
// Its stored forms: the "Effects" element (SaveToXML), the effects text that clips keep
// (SaveToString: the element under a "Settings" root, every "<" and ">" written as "&#60;" and
// "&#62;") and the ".eff" preset file (a container whose document root is the "Effects" element).
//
// Threads: a worker that paints a chain holds CS() while it paints, and a chain it paints is changed
// from another thread only under the same lock. The chain never takes the lock itself; a paint that
// arrives while the chain is being read returns at once.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/effects/Effects.h"
#include "platform/raster/Bitmap32.h"

class TAutoLevelsEffect;
class TSysBCSHEffect;
class TImageEnMView;

enum TActiveEffect : uint8_t { aeCrop, aeLayers, aeAutoLevels, aeBCSH, aeEffects, aeSpeed, aeStab, aeSysEffects };

// A set of TActiveEffect.
struct TActiveEffects {
  uint32_t Bits = 0;
  constexpr bool Contains(TActiveEffect Step) const { return (Bits >> Step & 1u) != 0; }
  constexpr void Include(TActiveEffect Step) { Bits |= 1u << Step; }
  constexpr bool Empty() const { return Bits == 0; }
  friend constexpr bool operator==(const TActiveEffects&, const TActiveEffects&) = default;
};

class TVideoEffectsManager {
public:
  TVideoEffectsManager();
  ~TVideoEffectsManager();
  TVideoEffectsManager(const TVideoEffectsManager&) = delete;
  TVideoEffectsManager& operator=(const TVideoEffectsManager&) = delete;

  // --- Frame processing ---
  // Applies the chain to the frame in place, in this order: automatic levels, the system BCSH
  // effect, a copy of the frame for the Alpha blend, the static effects, the dynamic effects, the
  // Alpha blend, a remembered shake, the half turn and flips, a single quarter turn. Everything up
  // to the turns stays inside EffectRect when it is not empty. The frame may come back turned (its
  // new size), with its clip rectangle the whole frame. True when any step was applied; false at once
  // for an empty frame or while the chain is being read.
  bool OnOutputPaint(TBitmap32& Bitmap32, bool IsEncoder);
  // The same for a picture (converted to Format_ARGB32 when it is not); every exception swallowed.
  bool OnOutputPaintBitmap(QImage& Bitmap, bool IsEncoder);
  // Init on automatic levels, every system effect and every image effect; false for a size below
  // 1 x 1, else true when a system or image effect was prepared.
  bool Prepare(TPoint ImageSize);
  // Img becomes OriginalBitmap fitted into W x H (160 x 160 for -1, -1), then painted.
  void GetPreview(TBitmap32* OriginalBitmap, TBitmap32* Img, int32_t W, int32_t H);

  // --- Image effects ---
  // Appends an effect; the chain owns it. The caller binds it.
  void AddImageEffect(std::unique_ptr<TImageEffect> Effect);
  // A new effect of the user class registered for the kind, bound to this chain but not added;
  // nullptr for eftNone, eftFrameShiftEffect and kinds without a registered class.
  std::unique_ptr<TImageEffect> CreateEffByType(TEffTypes EffTypes);
  void DeleteImageEffect(int32_t IDx);
  // The effect at EffID copies Effect's settings; nothing outside the list.
  void UpdEffect(int32_t EffID, const TImageEffect* Effect);
  bool GetEffState(int32_t IDx) const;
  QString GetEffName(int32_t IDx) const;
  void ChangeStateImageEff(int32_t IDx);
  // Moves the effect one place towards the start (end); its new index, or -1 without a move.
  int32_t PresetItemUp(int32_t IDx);
  int32_t PresetItemDown(int32_t IDx);
  TImageEffect* GetImageEffect(int32_t Index) const;
  int32_t ImageEffectsCount() const { return static_cast<int32_t>(FImageEffects.size()); }
  int32_t GetImageEffectIndex(TEffTypes EffTypeID) const;
  // The last curves effect, the first toning effect, the first video overlay effect.
  TImageEffect* CurvesEffect() const;
  TImageEffect* ToningEffect() const;
  TImageEffect* VideoOverlayEffect() const;
  bool UsedEffects(TEffsType EffTypes) const;
  bool UsedDinamicEffects() const;
  bool EffDinamicEnabled() const { return UsedDinamicEffects(); }

  // --- System effects ---
  // nullptr outside the list.
  TImageEffect* GetSysEffect(int32_t Index) const;
  int32_t SysEffectsCount() const { return static_cast<int32_t>(FSysEffects.size()); }
  // System effects first, then image effects; nullptr outside both.
  TImageEffect* GetEffect(int32_t Index) const;
  int32_t EffectsCount() const { return SysEffectsCount() + ImageEffectsCount(); }
  TImageEffect* FlipHEffect() const;
  TImageEffect* FlipVEffect() const;
  // +90 per enabled right turn, -90 per left turn, +180 per half turn.
  int32_t AngleRotate() const;
  // Enables the turn of Angle mod 360 (sign of Angle kept): 90 or -270 right, 180 or -180 half,
  // 270 or -90 left, anything else none. Recreates the system effects when the list is empty.
  void SetAngleRotate(int32_t Angle);
  void DisableRotate();
  const TRect& AreaRotate() const { return FAreaRotate; }
  void SetAreaRotate(const TRect& Area);
  void ResetSysEffects();
  void ClearSysEffects();

  // --- Whole chain ---
  // Frees the image effects; CategoryIndex and PresetIndex -1.
  void ClearImageEffects();
  // Alpha 100, no image effects, system effects and automatic levels off.
  void ClearEffects();
  // Alpha 100, every effect off but kept.
  void DisableEffects();
  // Copies a whole chain (nullptr: no image effects, everything off, speed and stabilisation reset).
  void CopyFrom(const TVideoEffectsManager* Manager);
  // Copies only Alpha, the image effects, the system BCSH effect and the speed settings.
  void CopyImageEffectsFrom(const TVideoEffectsManager* Manager);
  TActiveEffects IsActive() const;
  TActiveEffects IsImageEffectsActive() const;

  // --- Settings ---
  int32_t Alpha() const { return FAlpha; }
  // Clamped to 0 .. 100.
  void SetAlpha(int32_t Value);
  const TRect& EffectRect() const { return FEffectRect; }
  // Nothing for the stored rectangle; otherwise every image effect dynamic at this moment gets it.
  void SetEffectRect(const TRect& Value);
  double FPS() const { return fFPS; }
  void SetFPS(double Value);
  int32_t FrameIndex() const { return fFrameIndex; }
  void SetFrameIndex(int32_t Value) { fFrameIndex = Value; }
  int64_t CurrentPTS() const { return FCurrentPTS; }
  void SetCurrentPTS(int64_t Value) { FCurrentPTS = Value; }
  int64_t FrameDuration() const { return FFrameDuration; }
  void SetFrameDuration(int64_t Value) { FFrameDuration = Value; }
  bool DinamicEffectPaint() const { return FDinamicEffectPaint; }
  void SetDinamicEffectPaint(bool Value) { FDinamicEffectPaint = Value; }
  double SpeedVideo() const { return FSpeedVideo; }
  void SetSpeedVideo(double Value) { FSpeedVideo = Value; }
  int32_t SpeedItemIndex() const { return FSpeedItemIndex; }
  void SetSpeedItemIndex(int32_t Value) { FSpeedItemIndex = Value; }
  int32_t VideoStabFilter() const { return FVideoStabFilter; }
  void SetVideoStabFilter(int32_t Value) { FVideoStabFilter = Value; }
  TAutoLevelsEffect* AutoLevels() const { return FAutoLevels.get(); }
  TSysBCSHEffect* SysBCSHEffect() const { return FSysBCSHEffect.get(); }
  // The lock of a chain a worker paints (see the top of this file).
  std::recursive_mutex& CS() const { return FCS; }
  bool Loading() const { return FLoading; }

  // --- Stored forms ---
  // Adds the "Effects" element under RootElement (as the document's root without one).
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement);
  // Resets the chain (LoadOnlySysEffects: everything off; else LoadSysEffects: ClearEffects; else
  // ClearImageEffects), then reads the current or the older form below R. A root other than
  // "Effects" or "Settings" reads nothing.
  void LoadFromXML(TProjectFile& XML, TElementDocXML* R, bool LoadSysEffects, bool LoadOnlySysEffects);
  // The effects text; never raises.
  QString SaveToString();
  // "" resets as LoadFromXML does; otherwise the text is read. Never raises: a broken text leaves
  // the chain as the reset left it.
  void LoadFromString(const QString& Str, bool LoadSysEffects, bool LoadOnlySysEffects);
  // LoadFromString in two steps, so that one parsed text can serve many chains: the document of a
  // non-empty effects text (nullptr when it cannot be parsed), and the chain read from it as
  // LoadFromString reads it (a nullptr Doc leaves the chain as it is, as a text that cannot be
  // parsed does). Reading leaves Doc as it was.
  static std::unique_ptr<TProjectFile> ParseEffectsText(const QString& Str);
  void LoadFromParsedText(TProjectFile* Doc, bool LoadSysEffects);

  // --- Presets ---
  // Writes the chain as a preset file; an error creating the file is raised.
  void SavePresetToFile(const QString& FileName);
  // Takes the image effects, indexes and Alpha of a preset; a missing file changes nothing.
  void LoadPresetFromFile(const QString& FileName);
  // CategoryesList: the sub-folders of the program's "Data/Presets", sorted case-insensitively,
  // then "UserEffects".
  void LoadPresetCategoryes();
  void LoadPresetListByCat(const QString& CategoryName);
  // STL: the preset files of a category (index 0 the favourites, the last the user's presets);
  // an index outside the categories leaves STL as it was.
  void LoadPresetListByIdx(int32_t CategoryIdx, QStringList& STL);
  // Fills the grid with one placeholder per existing preset file of the category (and
  // PrewImageList with a copy of it per file).
  void LoadPresetImageByIDx(TBitmap32List& PrewImageList, TBitmap32* OriginalBitmap, int32_t CategoryIDx,
                            TImageEnMView* ImageList, TColor32 Background, bool NOEffectsPreset);
  // OriginalBitmap fitted into W x H (160 x 160 for -1, -1), painted, saved as SaveTo.
  void SavePreview(const QString& SaveTo, TBitmap32* OriginalBitmap, int32_t W, int32_t H);

  // The program's preset folder ("Data/Presets", no closing "/").
  static QString PresetsFolder();
  // The user's data folder + "UserPresets" and + "Favorites.dat".
  static QString UserPresetsFolder();
  static QString FavoritesFile();

  bool IgnoreRotate = false;
  bool IgnoreFlip = false;
  bool ForcedPaintCurve = false;
  QStringList CategoryesList;
  int32_t CategoryIndex = -1;
  int32_t PresetIndex = -1;
  bool VideoOverlayEffectPlayerFlag = true;

private:
  using TEffectList = std::vector<std::unique_ptr<TImageEffect>>;

  void CreateSysEffects();
  // Paints one effect: directly at MasterAlpha 255 (unless ViaRender), else on a copy in the render
  // image blended over the frame at its MasterAlpha.
  void PaintEffect(TImageEffect& Effect, TBitmap32& Bitmap32, bool ViaRender);
  // PaintEffect with the effect's exceptions swallowed; false when it raised.
  bool PaintEffectGuarded(TImageEffect& Effect, TBitmap32& Bitmap32, bool ViaRender);
  bool PaintsWhenDisabled(const TImageEffect& Effect) const;
  void ResetForLoad(bool LoadSysEffects, bool LoadOnlySysEffects);
  void LoadPresetFiles(int32_t CategoryIdx, QStringList& Files) const;
  TImageEffect* FindSysEffect(const QString& ClassName) const;

  TEffectList FImageEffects;
  TEffectList FSysEffects;
  std::unique_ptr<TAutoLevelsEffect> FAutoLevels;
  std::unique_ptr<TSysBCSHEffect> FSysBCSHEffect;
  TRect FEffectRect;
  double FSpeedVideo = 1.0;
  int32_t FSpeedItemIndex = 5;
  int32_t FVideoStabFilter = 0;
  std::atomic<bool> FLoading{false};
  TBitmap32 FRenderImage;
  TBitmap32 FSourceImage;
  int32_t FAlpha = 100;
  int64_t FCurrentPTS = -1;
  int64_t FFrameDuration = 0;
  bool FDinamicEffectPaint = true;
  mutable std::recursive_mutex FCS;
  TRect FAreaRotate;
  double fFPS = 0;
  int32_t fFrameIndex = -1;
};
