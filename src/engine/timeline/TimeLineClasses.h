// The model of a project's time axis: the clip track (TFrame, TFrameList), the music and voice
// tracks (TMusicTrack, TTrackList) and the overlay and video layer tracks on their levels
// (TLayerTrack, TVideoLayerTrack, TlayersList), with the shared enumerations, the abstract view
// block and the time texts. Headless: the project model, preview and render read it on any thread;
// an object is edited by one thread at a time.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/media/ConversionTypes.h"
#include "platform/base/Object.h"
#include "platform/base/RelaxedValue.h"
#include "platform/base/Types.h"
#include "platform/widgets/InputTypes.h"

class TBitmap32;
class TCensors;
class TFramesPaintData;
class TFrameList;
class TlayersList;
class TPlxLayer;
class TTrackList;
class TVideoItem;
class TVolumeMapControl;
class TWavePaintData;

// ---- Shared enumerations and arrays ----

enum TMovingMode : uint8_t {
  mmNone, mmFrameFromComponent, mmFrame, mmEffect, mmFrameWithBorder, mmTrack, mmLayer,
  mmVideoLayer, mmFrameLayer, mmFrameVideoLayer, mmNewLayer, mmNewVideoLayer
};
enum TCuttingType : uint8_t { ctLeft, ctRight };
// A set of TCuttingType: bit n = ordinal n.
using TCuttingMode = uint8_t;
inline constexpr TCuttingMode CuttingBit(TCuttingType T) { return static_cast<TCuttingMode>(1u << T); }

enum TBtnEffect : uint8_t {
  btnNone, btnEffect, btnSound, btnText, btnCut, btnImprove, btnSpeed, btnCrop, btnRotate, btnMute, btnPanZoom
};
enum TBtnEffectEnable : uint8_t {
  beEffect, beSound, beText, beCut, beImprove, beSpeed, beCrop, beRotate, beMute, bePanZoom
};
// A set of TBtnEffectEnable: bit n = ordinal n.
using TBtnEffectsEnable = uint16_t;

// Indexes of the status icons.
enum TIconIndex : uint8_t {
  iiEffect, iiSound, iiText, iiCut, iiImprove, iiSpeed, iiCrop, iiRotate, iiMute, iiPanZoom, iiNew
};
inline constexpr int32_t IconCount = 11;
class TPicture;
using TIcons = std::array<TPicture*, IconCount>;
using TIconsVisible = std::array<bool, IconCount>;

// ---- Class-less routines ----

// The largest rectangle of aspect W:H inside Bounds; HAlign/VAlign 0 = left/top, 1 = right/bottom,
// other values centre.
TRect FitRectToAspect(const TRect& Bounds, int32_t W, int32_t H, uint8_t HAlign, uint8_t VAlign);
// "4.0", "4.1", "4.15": two decimals when asked or when Ms is no multiple of 100.
QString MsToSecondsText(int32_t Ms, bool TwoDecimals);
QString MsToSecondsTextFixed(int32_t Ms, int32_t Digits);
// "01:02:03.250", "01:05", "7".
QString MsToClockText(int32_t Ms, bool WithMs);
// "1:05", "01:05", "00:01:05" for the time ruler.
QString MsToRulerText(int64_t Ms, bool WithMs, bool WithHours, bool Pad);
// Text centred vertically in Rect; Align 0 left, 1 right, 2 centred, other values draw nothing.
void DrawTextVCentered(TBitmap32& Bitmap, const TRect& Rect, const QString& Text, uint8_t Align, TColor32 Color);

// ---- Abstract view block ----

class TCustomBlock : public TObject {
public:
  explicit TCustomBlock(TObject* AParent) : FParent(AParent) {}
  QString ClassName() const override { return QStringLiteral("TCustomBlock"); }
  TObject* Parent() const { return FParent; }

  virtual void Paint(TBitmap32& Buffer) = 0;
  virtual void Resize() = 0;
  virtual int32_t GetHeigth() = 0;
  virtual int32_t GetWidth() = 0;
  virtual bool HitTest(int32_t X, int32_t Y) = 0;
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) = 0;
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y) = 0;
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) = 0;

private:
  TObject* FParent;
};

// A number that no other clip, track or layer of this process has had or will have. Work handed to
// another thread names its item by it: an item freed meanwhile, or another one made at the freed
// one's address, is then never taken for it.
uint64_t NewItemSerial();

// ---- Clip track ----

class TFrame : public TObject {
public:
  explicit TFrame(TFrameList* AParent);
  ~TFrame() override;
  QString ClassName() const override { return QStringLiteral("TFrame"); }

  TFrameList* Parent;
  QString Name;
  QString FileName;
  QString DataString;
  TVideoItem* DataPointer = nullptr;
  std::unique_ptr<TWavePaintData> WavePaintData;
  std::unique_ptr<TFramesPaintData> FramesPaintData;
  std::unique_ptr<TVolumeMapControl> VolumeMapControl;
  TCuttingMode CutMode = CuttingBit(ctRight);
  bool StarEnabled = false;
  bool TextEnabled = false;
  bool EffectIconShow = false;
  std::unique_ptr<TBitmap32> Bitmap32;
  TIconsVisible IconsVisible{};
  bool FSelect = false;
  bool FSelectEffect = false;
  int32_t AudioVolume = 100;
  double GainVolume = 1.0;
  int32_t AudioFaderIn = 0;
  int32_t AudioFaderOut = 0;
  bool Mute = false;
  int32_t FOldCutLeft = 0;
  int32_t FOldCutRight = 0;

  bool IsVideo() const { return FIsVideo; }
  void SetIsVideo(bool Value);
  // The time setters take 64-bit values (an edited text may hold more than 32 bits) and bring
  // them into the 32-bit range before their own limits.
  int32_t Duration() const { return FDuration; }
  void SetDuration(int64_t Value);
  int32_t CutLeft() const { return FCutLeft; }
  void SetCutLeft(int64_t Value);
  int32_t CutRight() const { return FCutRight; }
  void SetCutRight(int64_t Value);
  int32_t MinDuration() const { return FMinDuration; }
  void SetMinDuration(int32_t Value) { FMinDuration = Value; }
  int32_t MaxDuration() const { return FMaxDuration; }
  void SetMaxDuration(int32_t Value) { FMaxDuration = Value; }
  int32_t EffectDuration() const { return FEffectDuration; }
  void SetEffectDuration(int64_t Value);
  int32_t MinEffectDuration() const { return FMinEffectDuration; }
  void SetMinEffectDuration(int64_t Value);
  float Speed() const { return FSpeed; }
  void SetSpeed(float Value);
  int32_t EffectGroup() const { return FEffectGroup; }
  void SetEffectGroup(int32_t Value) { FEffectGroup = Value; }
  int32_t EffectIndex() const { return FEffectIndex; }
  void SetEffectIndex(int32_t Value);
  // Copies Value into the clip's own picture, drawn scaled with the draft resampler.
  void SetBitmap32(const TBitmap32& Value);

  void SetEffectIconVisible(bool V) { IconsVisible[iiEffect] = V; }
  void SetSoundIconVisible(bool V) { IconsVisible[iiSound] = V; }
  void SetTextIconVisible(bool V) { IconsVisible[iiText] = V; }
  void SetCutIconVisible(bool V) { IconsVisible[iiCut] = V; }
  void SetImproveIconVisible(bool V) { IconsVisible[iiImprove] = V; }
  void SetSpeedIconVisible(bool V) { IconsVisible[iiSpeed] = V; }
  void SetCropIconVisible(bool V) { IconsVisible[iiCrop] = V; }
  void SetRotateIconVisible(bool V) { IconsVisible[iiRotate] = V; }
  void SetMuteIconVisible(bool V) { IconsVisible[iiMute] = V; }
  void SetPanZoomIconVisible(bool V) { IconsVisible[iiPanZoom] = V; }

  bool Select() const { return FSelect; }
  void SetSelect(bool Value);
  bool SelectEffect() const { return FSelectEffect; }
  void SetSelectEffect(bool Value);

  int32_t GetActualAudioFaderIn() const;
  int32_t GetActualAudioFaderOut() const;

  // This clip's own number (NewItemSerial), kept for its whole life.
  uint64_t Serial() const { return FSerial; }

private:
  const uint64_t FSerial = NewItemSerial();
  bool FIsVideo = false;
  int32_t FDuration = 4000;
  int32_t FCutLeft = 0;
  int32_t FCutRight = 4000;
  int32_t FMinDuration = -1;
  int32_t FMaxDuration = -1;
  int32_t FEffectDuration = 2000;
  int32_t FMinEffectDuration = 0;
  float FSpeed = 1.0f;
  int32_t FEffectGroup = -1;
  int32_t FEffectIndex = -1;
};

class TFrameList : public TObject {
public:
  TFrameList();
  ~TFrameList() override;
  QString ClassName() const override { return QStringLiteral("TFrameList"); }

  TNotifyEvent OnChangeSelectIndex;
  TNotifyEvent OnSelect;
  TNotifyEvent OnUnSelect;
  TNotifyEvent OnChangeEffectIndex;

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  TFrame* GetFrame(int32_t Index) const;
  int32_t AddEmptyFrame();
  int32_t AddFrame(std::unique_ptr<TFrame> Frame);
  int32_t InsertEmptyFrame(int32_t Index);
  int32_t InsertFrame(int32_t Index, std::unique_ptr<TFrame> Frame);
  bool DelFrame(int32_t Index);
  bool DelFrame(const TFrame* Frame);
  bool MoveFrame(int32_t OldIndex, int32_t NewIndex);
  int32_t IndexOf(const TFrame* Frame) const;
  void Clear();
  // Empties the list and hands the clips over to the caller.
  std::vector<std::unique_ptr<TFrame>> ClearWithoutFree();

  int32_t LastSelectIndex() const { return FLastSelectIndex; }
  void SetLastSelectIndex(int32_t Value);

private:
  std::vector<std::unique_ptr<TFrame>> FList;
  int32_t FLastSelectIndex = -1;
};

// ---- Music and voice tracks ----

class TMusicTrack : public TObject {
public:
  explicit TMusicTrack(TTrackList* AParent);
  ~TMusicTrack() override;
  QString ClassName() const override { return QStringLiteral("TMusicTrack"); }

  int32_t ID = -1;
  TTrackList* Parent;
  QString FileName;
  QString Title;
  int64_t Duration = 0;
  int64_t CutBegin = 0;
  int64_t CutEnd = 0;
  int64_t SilenceDuration = 0;
  int64_t MaxDurationForWaveData = 0;
  bool LoadFull = false;
  uint16_t NumberToReplace = 0;
  int32_t FaderIn = 0;
  int32_t FaderOut = 0;
  bool Mute = false;
  int32_t VolumeTrack = 100;
  std::unique_ptr<TWavePaintData> WavePaintData;
  std::unique_ptr<TVolumeMapControl> VolumeMapControl;
  double PaintX = 0;
  double PaintW = 0;
  bool IsFullShow = false;

  void Clear();
  void Assign(const TMusicTrack* Track);
  bool EqualsTrack(const TMusicTrack* Track) const;
  bool IsEmpty() const;
  int64_t GetCutDuration() const { return CutEnd - CutBegin; }
  int64_t GetActualFaderIn() const;
  int64_t GetActualFaderOut() const;

  bool Select() const { return FSelect; }
  void SetSelect(bool Value);
  // This piece's own number (NewItemSerial), kept for its whole life; Assign leaves it.
  uint64_t Serial() const { return FSerial; }

private:
  friend class TTrackList;
  const uint64_t FSerial = NewItemSerial();
  bool FSelect = false;
};

class TTrackList : public TObject {
public:
  TTrackList();
  ~TTrackList() override;
  QString ClassName() const override { return QStringLiteral("TTrackList"); }

  TNotifyEvent OnSelect;
  TNotifyEvent OnUnSelect;
  TNotifyEvent OnChangeSelectIndex;
  TNotifyEvent OnInvalidateComponent;
  uint8_t Volume = 100;
  bool FadersEnabled = true;
  int32_t FadersStart = 3000;
  int32_t FadersEnd = 3000;

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  TMusicTrack* GetTrack(int32_t Index) const;
  int32_t IndexOf(const TMusicTrack* Track) const;
  TMusicTrack* FindTrack(int32_t Id) const;
  int32_t LastSelectIndex() const { return FLastSelectIndex; }
  void SetLastSelectIndex(int32_t Value);

  int32_t AddTrack(std::unique_ptr<TMusicTrack> Track, bool GenerateID);
  bool InsertTrack(int32_t Index, std::unique_ptr<TMusicTrack> Track, bool GenerateID);
  // Raises the list's index error for a NewIndex outside the list.
  bool MoveTrack(int32_t OldIndex, int32_t NewIndex);
  bool DelTrack(int32_t Index, bool Selection);
  bool DelTrackItem(const TMusicTrack* Track, bool Selection);
  void Clear(bool ClearParams, bool ClearParamsForRecords);
  std::vector<std::unique_ptr<TMusicTrack>> ClearWithoutFree();
  void Assign(const TTrackList* TrackList, bool GenerateID);

  // The start of piece Index on the timeline; Count gives the end of the last piece. Raises the
  // list's index error for a negative Index.
  int64_t GetOffsetTimeTrack(int32_t Index) const;
  int64_t GetAllTimeLength(bool WithSilence) const;
  int32_t GetTrackIndexToInterval(int64_t TimeBgn, int64_t TimeEnd) const;
  int32_t GetLastIndex(int64_t Time) const;
  void DeleteTracksToInterval(int64_t TimeBgn, int64_t TimeEnd);
  int32_t IdCounter() const { return FIdCounter; }
  // The ID counter as reading the list's own pieces back leaves it (a list kept as it stands where
  // a read would have replaced it with the same pieces).
  void CountStoredIds();

  // Takes piece Index out of the list without freeing it and without raising events; null for an
  // index outside the list.
  std::unique_ptr<TMusicTrack> ExtractTrack(int32_t Index);
  // Puts Track at Index (appended past the end) without raising events.
  void PlaceTrack(int32_t Index, std::unique_ptr<TMusicTrack> Track);
  // As DelTrack(Index, False), but the piece is handed to Out (before the events run) instead of
  // being freed.
  bool TakeTrack(int32_t Index, std::unique_ptr<TMusicTrack>& Out);

  // What an edit of the list may change: the pieces in order with their silences and selection,
  // and the selected index.
  struct TState {
    std::vector<TMusicTrack*> Tracks;
    std::vector<int64_t> Silences;
    std::vector<bool> Selects;
    int32_t LastSelectIndex = -1;
  };
  TState SaveState() const;
  // Puts the list back as State holds it without raising events. Loose holds pieces taken out of
  // the list since; pieces that State does not hold are freed.
  void RestoreState(const TState& State, std::vector<std::unique_ptr<TMusicTrack>> Loose);

private:
  void TakeId(TMusicTrack& Track, bool GenerateID);
  std::vector<std::unique_ptr<TMusicTrack>> FList;
  int32_t FIdCounter = 0;
  int32_t FLastSelectIndex = -1;
};

// ---- Layer tracks ----

enum TLayerAnimationType : uint8_t {
  atArrival, atDeparture, atRollInLeft, atRollInRight, atRollOutLeft, atRollOutRight, atRollInTop,
  atRollOutTop, atRollInBottom, atRollOutBottom, atRunLineHoriz, atRunLineVert, atZoomIn, atZoomOut,
  atCharByCharIn, atDrawByDirection, atEraseByDirection, atStretchByDirection, atCompressByDirection,
  atUnwrappingRoll, atFoldingRoll, atRunLineDiag, atMoveFromCorner, atMoveToCorner
};
// A set of TLayerAnimationType: bit n = ordinal n.
using TLayerAnimation = uint32_t;
enum TRunLineHorizDirection : uint8_t { hLeftToRight, hRightToLeft };
enum TRunLineVertDirection : uint8_t { vTopToBottom, vBottomToTop };
enum TTypeDirection : uint8_t { tdLeftToRight, tdRightToLeft, tdTopToBottom, tdBottomToTop, tdFromCenter };
enum TCornerDirection : uint8_t { scdLeftTop, scdLeftBottom, scdRightTop, scdRightBottom };
enum TTypeAnimDirection : uint8_t {
  tadLinear, tadSineInOut, tadBounceOut, tadBounceInOut, tadCubicIn, tadCubicOut, tadCubicInOut
};

struct TPlxRec {
  int64_t PlxID = 0;
  TPlxLayer* PlxLayer = nullptr;  // the layer engine's object; not owned
  QString LayerXML;
  double Transparent = 0;
  TLayerAnimation AnimationIn = 0;
  TLayerAnimation AnimationOut = 0;
  int64_t AnimTimeIn = 0;
  int64_t AnimTimeOut = 0;
  TRunLineHorizDirection RunLineHorizDirection = hRightToLeft;
  TRunLineVertDirection RunLineVertDirection = vBottomToTop;
  TTypeDirection TypeDirectionIn = tdLeftToRight;
  TTypeDirection TypeDirectionOut = tdLeftToRight;
  TTypeAnimDirection TypeAnimationIn = tadLinear;
  TTypeAnimDirection TypeAnimationOut = tadLinear;
  TCornerDirection CornerDirectionIn = scdLeftTop;
  TCornerDirection CornerDirectionOut = scdLeftTop;
  int64_t LayerCutBegin = 0;
  int64_t LayerCutEnd = 0;
  int64_t TotalDuration = 0;
};
using PPlxRec = TPlxRec*;

// The crop of a picture layer: the same record the clips' crop dialog fills.
using TVLCropInfo = TCropInfo;

// Sets the process-wide layer-id counter back to 0 (a new or loaded project).
void ResetLayerIdCounter();

class TLayerTrack : public TObject {
public:
  explicit TLayerTrack(TlayersList* AParent);
  ~TLayerTrack() override;
  QString ClassName() const override { return QStringLiteral("TLayerTrack"); }

  int64_t ID = -1;
  std::vector<TPlxRec> FArrPlxData;
  TlayersList* Parent;
  std::unique_ptr<TBitmap32> BitmapPreview;
  int32_t Level = 0;
  bool Inactive = false;
  TIconsVisible IconsVisible{};
  QString Title;
  int64_t CutBegin = 0;
  int64_t CutEnd = 0;
  int64_t TotalTitleDuration = 0;
  uint16_t NumberToReplace = 0;
  bool AutoCrop = false;
  TVLCropInfo CropInfo;
  std::unique_ptr<TCensors> Censors;
  double PaintX = 0;
  double PaintW = 0;
  bool IsFullShow = false;

  void SetEffectIconVisible(bool V) { IconsVisible[iiEffect] = V; }
  void SetCropIconVisible(bool V) { IconsVisible[iiCrop] = V; }

  void Clear();
  void ClearPlxData();
  void Assign(const TLayerTrack* LayerTrack);
  int64_t AddPlxLayer(int64_t PlxID, TPlxLayer* PlxLayer);
  int64_t DelPlxLayer(const TPlxLayer* PlxLayer);
  int64_t PlxLayerFind(const TPlxLayer* PlxLayer) const;
  int64_t GetPlxLayerIndexFromID(int64_t PlxID) const;
  TPlxLayer* GetPlxLayerFromID(int64_t PlxID) const;
  int64_t GetPlxIDFromIndex(int64_t Index) const;
  TPlxLayer* GetPlxLayerFromIndex(int64_t Index) const;
  void SetPlxLayerToIndex(int64_t Index, TPlxLayer* Value);
  PPlxRec GetPlxRecFromIndex(int64_t Index);
  PPlxRec FirtsPlxRec();
  int64_t PlxCount() const { return static_cast<int64_t>(FArrPlxData.size()); }
  bool IsComplex() const { return FArrPlxData.size() > 1; }

  bool Select() const { return FSelect; }
  void SetSelect(bool Value);
  // This track's own number (NewItemSerial), kept for its whole life; Assign leaves it.
  uint64_t Serial() const { return FSerial; }

private:
  const uint64_t FSerial = NewItemSerial();
  bool FSelect = false;
};

class TVideoLayerTrack : public TLayerTrack {
public:
  explicit TVideoLayerTrack(TlayersList* AParent);
  ~TVideoLayerTrack() override;
  QString ClassName() const override { return QStringLiteral("TVideoLayerTrack"); }

  std::unique_ptr<TWavePaintData> WavePaintData;
  std::unique_ptr<TVolumeMapControl> VolumeMapControl;
  bool VideoPostcard = false;
  QString VideoFileName;
  int64_t VideoMaxDuration = 0;
  int64_t VideoCutBgn = 0;
  int64_t VideoCutEnd = 0;
  int64_t AudioDelayRelativeToVideo = 0;
  QString EffectsData;
  // The sound settings: the window writes them while the track's player reads them.
  TRelaxedValue<int32_t> AudioVolume{128};
  TRelaxedValue<double> GainVolume{1.0};
  int32_t AudioFaderIn = 0;
  int32_t AudioFaderOut = 0;
  TRelaxedValue<bool> Mute{false};
  int32_t AudioStreamCount = -1;
  int64_t FOldCutLeft = 0;
  int64_t FOldCutRight = 0;

  float Speed() const { return FSpeed; }
  void SetSpeed(float Value);
  void SetMuteIconVisible(bool V) { IconsVisible[iiMute] = V; }
  void SetSpeedIconVisible(bool V) { IconsVisible[iiSpeed] = V; }

  // Copies what the base copies plus the audio settings, the envelope and the waveform cache;
  // the video file, its cuts, effects and speed stay.
  void Assign(const TVideoLayerTrack* LayerTrack);
  int64_t GetActualFaderIn() const;
  int64_t GetActualFaderOut() const;

private:
  float FSpeed = 1.0f;
};

class TlayersList : public TObject {
public:
  explicit TlayersList(void* AParent = nullptr);
  ~TlayersList() override;
  QString ClassName() const override { return QStringLiteral("TlayersList"); }

  TNotifyEvent OnSelect;
  TNotifyEvent OnUnSelect;
  TNotifyEvent OnChangeSelectIndex;
  TNotifyEvent OnInvalidateComponent;

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  TLayerTrack* GetLayer(int32_t Index) const;
  // The entry as a video-layer track; nullptr out of range or for an overlay track.
  TVideoLayerTrack* GetVideoLayer(int32_t Index) const;
  int32_t IndexOf(const TLayerTrack* Layer) const;
  // The first track with that id, or nullptr.
  TLayerTrack* FindLayerTrackByID(int64_t ID) const;
  int32_t LastSelectIndex() const { return FLastSelectIndex; }
  void SetLastSelectIndex(int32_t Value);

  int64_t GetNextID();
  int32_t GetMaxLevel() const;
  int64_t GetAllTimeLength() const;
  int32_t GetOverlayLayerLevelFirstIndex(const TLayerTrack* LayerTrack, int32_t CheckLevel) const;
  void LayerLevelAutoCorrect(TLayerTrack* LayerTrack);
  int32_t AddLayer(std::unique_ptr<TLayerTrack> LayerTrack, bool GenerateID, int32_t& OverlayIdx);
  int32_t AddLayerKeepLevel(std::unique_ptr<TLayerTrack> LayerTrack, bool GenerateID);
  bool InsertLayer(int32_t Index, std::unique_ptr<TLayerTrack> LayerTrack, bool GenerateID, int32_t& OverlayIdx);
  // Raises the list's index error for a NewIndex outside the list.
  bool MoveLayer(int32_t OldIndex, int32_t NewIndex);
  bool DelLayer(int32_t Index);
  bool DelLayerItem(const TLayerTrack* LayerTrack);
  void Clear();
  std::vector<std::unique_ptr<TLayerTrack>> ClearWithoutFree();
  // Copies every track of Source as a track of its own class, placed by AddLayer.
  void Assign(const TlayersList* Source, bool GenerateID);
  // Appends a track as it is: no id, no placement, no selection, no event.
  int32_t AppendLayer(std::unique_ptr<TLayerTrack> LayerTrack);
  // Takes the track at Index out of the list without freeing it.
  std::unique_ptr<TLayerTrack> ExtractLayer(int32_t Index);

private:
  void TakeIds(TLayerTrack& Track, bool GenerateID);
  std::vector<std::unique_ptr<TLayerTrack>> FList;
  int32_t FLastSelectIndex = -1;
};
