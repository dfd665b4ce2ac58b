// The timeline control: a widget that owns the time-axis model of a project (clips, overlay and
// video layers, music and voice tracks), shows it as a storyboard or as a zoomable timeline of
// lanes, scrolls and zooms it, and reports to its host through its events. The view blocks draw
// and hit-test; the control composes their picture in one buffer and lays them out.
//
// Repaints go through InvalidateComponent: with True a request within 55 ms of the last one that
// went through is dropped, and one repaint follows at the end of that window.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "engine/project/Storyboard.h"
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "controls/ImageButton.h"
#include "controls/PosBar.h"
#include "controls/NumberEdits.h"
#include "platform/raster/Picture.h"

class TCustomHint;
class TImageScrollBar;
class TTimeLineLayerLayers;
class TTimeLineLayerTracks;
class TTimeLineEx;

enum TTimeLineMode : uint8_t { tlmStoryBoard, tlmTimeLine };

// The rectangles of one visible storyboard tile.
struct TFrameImageInfo {
  int32_t Index = -1;
  TRect FrameRect;
  TRect FrameIndexRect;
  TRect FrameTimeRect;
  TRect FrameStarButtonRect;
  TRect FrameTextButtonRect;
  TRect EffectRect;
  TRect EffectTimeRect;
};

// The skin of the timeline view: indexes into the host's bitmap list (-1 = none) and the waveform
// colours. Change hands the referenced bitmaps (never copies) to the lanes; the list must outlive
// the control, and the host calls the control's ChangeTimeLineBitmaps after changing it.
class TTimeLineBitmaps {
public:
  explicit TTimeLineBitmaps(TTimeLineBlock* ATimeLineBlock = nullptr) : FTimeLineBlock(ATimeLineBlock) {}

  TBitmap32List* Bitmap32List = nullptr;  // not owned
  int32_t BitmapIdxFrameL = -1, BitmapIdxFrameC = -1, BitmapIdxFrameR = -1;
  int32_t BitmapIdxFrameMoveL = -1, BitmapIdxFrameMoveC = -1, BitmapIdxFrameMoveR = -1;
  int32_t BitmapIdxFrameDownL = -1, BitmapIdxFrameDownC = -1, BitmapIdxFrameDownR = -1;
  int32_t BitmapIdxArrowL = -1, BitmapIdxArrowR = -1, BitmapIdxArrowMoveL = -1, BitmapIdxArrowMoveR = -1;
  int32_t BitmapIdxArrowDownL = -1, BitmapIdxArrowDownR = -1;
  int32_t BitmapLayerIdxArrowL = -1, BitmapLayerIdxArrowR = -1, BitmapLayerIdxArrowMoveL = -1;
  int32_t BitmapLayerIdxArrowMoveR = -1, BitmapLayerIdxArrowDownL = -1, BitmapLayerIdxArrowDownR = -1;
  int32_t BitmapIdxTimeIcon = -1, BitmapIdxTimePhone = -1;
  int32_t BitmapIdxLayersIcon = -1, BitmapIdxVideoLayersIcon = -1, BitmapIdxSlidesIcon = -1;
  int32_t BitmapIdxMusicIcon = -1, BitmapIdxRecIcon = -1;
  int32_t BitmapIdxTransitionNormal = -1, BitmapIdxTransitionMove = -1, BitmapIdxTransitionDown = -1;
  int32_t BitmapSeparator = -1, BitmapSeparatorMove = -1;
  int32_t BitmapIdxSoundLineMarker = -1;
  int32_t BitmapMaskForMovingPreview = -1, BitmapMultiForMovingPreview = -1;
  int32_t BitmapIdxSlideTrackL = -1, BitmapIdxSlideTrackC = -1, BitmapIdxSlideTrackR = -1;
  int32_t BitmapIdxSlideTrackMoveL = -1, BitmapIdxSlideTrackMoveC = -1, BitmapIdxSlideTrackMoveR = -1;
  int32_t BitmapIdxSlideTrackDownL = -1, BitmapIdxSlideTrackDownC = -1, BitmapIdxSlideTrackDownR = -1;
  int32_t BitmapIdxTrackL = -1, BitmapIdxTrackC = -1, BitmapIdxTrackR = -1;
  int32_t BitmapIdxTrackMoveL = -1, BitmapIdxTrackMoveC = -1, BitmapIdxTrackMoveR = -1;
  int32_t BitmapIdxTrackDownL = -1, BitmapIdxTrackDownC = -1, BitmapIdxTrackDownR = -1;
  int32_t BitmapIdxLayerTrackL = -1, BitmapIdxLayerTrackC = -1, BitmapIdxLayerTrackR = -1;
  int32_t BitmapIdxLayerTrackMoveL = -1, BitmapIdxLayerTrackMoveC = -1, BitmapIdxLayerTrackMoveR = -1;
  int32_t BitmapIdxLayerTrackDownL = -1, BitmapIdxLayerTrackDownC = -1, BitmapIdxLayerTrackDownR = -1;
  int32_t BitmapIdxBitmapText = -1;
  int32_t BitmapIdxVideoLayerL = -1, BitmapIdxVideoLayerC = -1, BitmapIdxVideoLayerR = -1;
  int32_t BitmapIdxVideoLayerMoveL = -1, BitmapIdxVideoLayerkMoveC = -1, BitmapIdxVideoLayerkMoveR = -1;
  int32_t BitmapIdxVideoLayerDownL = -1, BitmapIdxVideoLayerDownC = -1, BitmapIdxVideoLayerDownR = -1;
  int32_t BitmapIdxTrackSeparatorMove = -1;
  int32_t BitmapIdxArrowLeft = -1, BitmapIdxArrowRight = -1;
  int32_t BitmapIdxThumbNormal = -1, BitmapIdxThumbMove = -1, BitmapIdxThumbDown = -1;
  TColor ColorSlideWaveNormal = 0xE8E0AC, ColorSlideWaveMove = 0x141414, ColorSlideWaveDown = 0x367FA3;
  TColor32 ColorSlideWaveMute = 0x00E3E3E3;
  TColor ColorTrackWaveNormal = 0xE8E0AC, ColorTrackWaveMove = 0x141414, ColorTrackWaveDown = 0x367FA3;
  TColor32 ColorTrackWaveMute = 0x00E3E3E3;
  TColor ColorLayerWaveNormal = 0xE8E0AC, ColorLayerWaveMove = 0x141414, ColorLayerWaveDown = 0x367FA3;
  TColor32 ColorLayerWaveMute = 0x00E3E3E3;

  // The bitmap at Index of the list; null without a list or outside it.
  TBitmap32* Resolve(int32_t Index) const;
  // Hands the bitmaps and colours to the lanes and pre-stretches the drawers to their heights.
  void Change();
  // Copies every index and colour into Dest except the list and the ruler and header pictures,
  // which keep Dest's values; then Dest.Change().
  void AssignTo(TTimeLineBitmaps& Dest) const;

private:
  TTimeLineBlock* FTimeLineBlock;
};

using TOnFrameEvent = std::function<void(TObject* Sender, int32_t FrameIndex)>;
using TOnTracksEvent = std::function<void(TObject* Sender, TTimeLineLayerTracks* LayerTracks, int32_t TrackIndex)>;
using TOnGetTransitionBitmap32 = std::function<TBitmap32*(TObject* Sender, int32_t Group, int32_t Index)>;
using TOnDblClickFrameEvent = std::function<void(TObject* Sender, int32_t FrameIndex)>;
using TOnDblClickLayerEvent = std::function<void(TObject* Sender, int32_t LayerIndex)>;
using TOnDblClickTrackEvent = std::function<void(TObject* Sender, int32_t TrackIndex)>;
using TOnOnDblClickTrackEvent =
    std::function<void(TTrackList* TrackList, int32_t IndexTrack, int32_t IndexPoint, int64_t Time)>;
using TSlideAddVolumePointEvent = std::function<void(int32_t IndexSlide, int32_t IndexPoint, int64_t Time)>;
using TLayerAddVolumePointEvent =
    std::function<void(TlayersList* LayerList, int32_t IndexLayer, int32_t IndexPoint, int64_t Time)>;
using TOnMoveFramesEvent = std::function<void(TObject* Sender, int32_t FrameIndex, bool MovingComplete)>;
using TOnBeforeMoveFramesEvent = std::function<void(TObject* Sender, int32_t FrameIndex)>;
using TOnBeforeMoveFrameEvent = std::function<void(TObject* Sender, int32_t OldIndex, int32_t NewIndex)>;
using TOnAddLayersEvent = std::function<void(TObject* Sender, TlayersList* Layers)>;
using TOnAddTracksEvent = std::function<void(TObject* Sender, TTrackList* Tracks)>;
using TOnDelLayerEvent = std::function<void(TObject* Sender, TLayerTrack* Layer)>;
using TScrollBarOnChangeEvent = TNotifyEvent;
// TimeUp: the time under the drop point.
using TMoveLayerToLayerSlidesEvent = std::function<void(TObject* Sender, int64_t TimeUp)>;
using TMoveSlideToVideoLayersEvent = std::function<void(TObject* Sender, int64_t TimeUp)>;
// Ability is False before the call; the host sets it True to allow the drop.
using TAbilityDragDropCallback = std::function<void(TObject* Sender, bool& Ability)>;
using TTimeLineMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TTimeLineMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TTimeLineKeyEvent = std::function<void(TObject* Sender, int& Key, TShiftState Shift)>;

// Every picture of the scroll bars, by name.
#define TM_TIMELINE_BAR_PICTURES(X) X(BackgroundL) X(BackgroundT) X(BackgroundC) X(BackgroundR) \
  X(BackgroundB) X(ThumbL) X(ThumbT) X(ThumbC) X(ThumbR) X(ThumbB) X(ThumbCenter) X(ThumbMoveL) \
  X(ThumbMoveT) X(ThumbMoveC) X(ThumbMoveR) X(ThumbMoveB) X(ThumbMoveCenter) X(ThumbDownL) \
  X(ThumbDownT) X(ThumbDownC) X(ThumbDownR) X(ThumbDownB) X(ThumbDownCenter)

class TTimeLineEx : public QWidget, public TObject, public IStoryboard {
  Q_OBJECT
public:
  explicit TTimeLineEx(QWidget* Parent = nullptr);
  ~TTimeLineEx() override;
  QString ClassName() const override { return QStringLiteral("TTimeLineEx"); }

  // ---- Owned objects ----
  TCustomHint* BallonHint = nullptr;
  TBitmap32 TimeLineBuffer;
  std::unique_ptr<TlayersList> LayersList;
  std::unique_ptr<TlayersList> VideoLayersList;
  std::unique_ptr<TTrackList> TrackList;
  std::unique_ptr<TTrackList> RecordsTrackList;
  std::unique_ptr<TStoryBoardBlock> StoryBoard;
  std::unique_ptr<TTimeLineBlock> TimeLineBlock;
  TImageScrollBar* ScrollBar = nullptr;
  TImageButton* ArrowButton1 = nullptr;
  TImageButton* ArrowButton2 = nullptr;
  TImageScrollBar* VertScrollBar = nullptr;
  std::unique_ptr<TTimeLineBitmaps> TimeLineBitmaps;
  QTimer* TimerHelper = nullptr;
  int32_t TimerTag = 1;  // what the timer's tick does: 1 drag, 2/3 arrows, 4 lane edge
  std::array<TPicture, IconCount> Icons;
  // The three waveform workers, stopped and waited for before any list is freed.
  std::array<std::unique_ptr<TWaveExtractWorker>, 3> WaveWorkers;

  // The inline duration editor: over a storyboard tile's clip or transition length, or over a
  // transition tile of the clip lane.
  TsDurationSpinEdit* Editor = nullptr;

  // ---- Context menus of the host (not owned); PopupMenu is the control's own ----
  QPointer<QMenu> PopupMenu, PopupTracksMenu, PopupLayersMenu, PopupVideoLayersMenu, PopupSlideTrackMenu;
  // Where the last context menu was asked for (client pixels) and the block or lane that asked for
  // the tracks menu (null for none).
  TPoint SenderPopupMenuLastMousePos;
  TObject* SenderMusicMenu = nullptr;
  // The clip and transition menu the host hands over while a clip is selected is the control's own
  // menu, the one a right click off the lanes' menus opens.
  QMenu* StoryboardPopupMenu() const override { return PopupMenu.data(); }
  void SetStoryboardPopupMenu(QMenu* Menu) override { PopupMenu = Menu; }

  // ---- State ----
  // The storyboard tile the editor is open on (Index -1 for none) and whether it edits the
  // transition after the clip.
  TFrameImageInfo FEditFrame;
  bool FIsEditEffect = false;
  TMouseButton MouseButton = mbLeft;
  bool ClickStar = false;
  bool ClickText = false;
  int32_t CursorDragTag = -1;
  TRect AddFrameRect;
  std::vector<TFrameImageInfo> CurrentFrames;
  std::function<bool()> SelectedSlidesIsVideo;
  // The pointer's last position over the control (client pixels), kept from every mouse event.
  TPoint FLastMouseMove;
  bool IsMouseDown() const { return FMouseDown; }

  // ---- Settings ----
  int32_t StoryBoardLeftRight = 4, StoryBoardTop = 4, StoryBoardBottom = 4, StoryBoardOutBorder = 4;
  int32_t StoryboardMusicSize = 24, StoryboardMusicBorder = 4;
  int32_t ScrollMinMarginsLeft = 0, ScrollMinMarginsRight = 0;
  bool BrisvaneMode = false;
  TBtnEffectsEnable BtnEffectsEnable = 0x3FF;
  QString HintAddFrame, HintStarButton, HintTextButton, HintDuration, HintEffectDuration, HintCutMusic,
      HintCutLayer;
  QString HintLayers, HintVideoLayers, HintMusic, HintForRecords, HintTimeLineAdd;
  // Shown over a transition whose typed length its clips could not take; %1 is the length it got.
  QString HintEffectDurationLimit =
      QStringLiteral("Переход длится не дольше половины клипа до него и клипа после него. Установлено: %1");
  QString SecText = QStringLiteral(" сек.");
  QString MilliSecText = QStringLiteral(" мс");
  TTimeLineMode Mode() const { return FMode; }
  void SetMode(TTimeLineMode Value);
  bool AddSlidesHintVisible() const { return FAddSlidesHintVisible; }
  void SetAddSlidesHintVisible(bool Value);
  bool DrawVolumePointOnlySelectTrack() const { return FDrawVolumePointOnlySelectTrack; }
  void SetDrawVolumePointOnlySelectTrack(bool Value);
  int32_t StoryBoardRatioX() const override { return FStoryBoardRatioX; }
  void SetStoryBoardRatioX(int32_t Value) override;
  int32_t StoryBoardRatioY() const override { return FStoryBoardRatioY; }
  void SetStoryBoardRatioY(int32_t Value) override;
  // Copies Value's settings into the owned skin (see TTimeLineBitmaps::AssignTo).
  void SetTimeLineBitmaps(const TTimeLineBitmaps& Value) { Value.AssignTo(*TimeLineBitmaps); }

  // ---- Skin pictures forwarded to the owned controls ----
  // The normal, hover and pressed pictures of the arrow buttons, copied straight into the buttons.
  const TPicture& ArrowLeft1() const;
  void SetArrowLeft1(const TPicture& Value);
  const TPicture& ArrowLeft2() const;
  void SetArrowLeft2(const TPicture& Value);
  const TPicture& ArrowLeft3() const;
  void SetArrowLeft3(const TPicture& Value);
  const TPicture& ArrowRight1() const;
  void SetArrowRight1(const TPicture& Value);
  const TPicture& ArrowRight2() const;
  void SetArrowRight2(const TPicture& Value);
  const TPicture& ArrowRight3() const;
  void SetArrowRight3(const TPicture& Value);
  // The scroll bars' pictures: ScrollX is the horizontal bar's X, VertScrollX the vertical bar's X.
#define TM_TIMELINE_BAR_PICTURE(Name)      \
  const TPicture& Scroll##Name() const;     \
  void SetScroll##Name(const TPicture& Value); \
  const TPicture& VertScroll##Name() const; \
  void SetVertScroll##Name(const TPicture& Value);
  TM_TIMELINE_BAR_PICTURES(TM_TIMELINE_BAR_PICTURE)
#undef TM_TIMELINE_BAR_PICTURE
  // The storyboard's pictures, forwarded to the storyboard block (StoryBoardFrameL to its FrameL,
  // StoryBoardBg to Background, StoryBoardHint to HintBitmap); each setter copies and repaints.
#define TM_STORYBOARD_PICTURE(Name, Block)          \
  const TBitmap32& StoryBoard##Name() const;           \
  void SetStoryBoard##Name(const TBitmap32& Value);
  TM_STORYBOARD_PICTURES(TM_STORYBOARD_PICTURE)
  TM_STORYBOARD_PICTURE(Hint, HintBitmap)
#undef TM_STORYBOARD_PICTURE
  // The storyboard's music bar is shown; the setter repaints.
  bool MusicBarVisible() const;
  void SetMusicBarVisible(bool Value);
  // The status icons (Icons in the order of TIconIndex); the setter copies the picture.
  const TPicture& Icon(TIconIndex Index) const { return Icons[Index]; }
  void SetIcon(TIconIndex Index, const TPicture& Value) { Icons[Index].Assign(Value); }

  // ---- Host controls, not owned: assigning one moves the handlers to it ----
  TImageButton* SmallArrowButton1() const { return FSmallArrowButton1; }
  void SetSmallArrowButton1(TImageButton* Value);
  TImageButton* SmallArrowButton2() const { return FSmallArrowButton2; }
  void SetSmallArrowButton2(TImageButton* Value);
  TImageButton* ButtonScaleUp() const { return FButtonScaleUp; }
  void SetButtonScaleUp(TImageButton* Value);
  TImageButton* ButtonScaleDown() const { return FButtonScaleDown; }
  void SetButtonScaleDown(TImageButton* Value);
  QLabel* LabelScaleValue() const { return FLabelScaleValue; }
  void SetLabelScaleValue(QLabel* Value) { FLabelScaleValue = Value; }
  TPosbar* ScalePosbar() const { return FScalePosbar; }
  void SetScalePosbar(TPosbar* Value);

  // ---- Events (all optional; a missing handler is skipped) ----
  TOnFrameEvent OnBeginChangeFrame, OnChangeFrame, OnEndChangeFrame;
  TNotifyEvent OnBeforeChangeFrameTrack, OnChangeSlideTrack;
  TSlideAddVolumePointEvent OnSlideAddVolumePoint;
  TNotifyEvent OnBeforeChangeTracks, OnChangeTracks;
  TOnOnDblClickTrackEvent OnAddVolumePoint;
  TNotifyEvent OnBeforeChangeLayers, OnChangeLayers;
  TLayerAddVolumePointEvent OnLayerAddVolumePoint;
  // Before the control removes and frees a layer; the handler releases what the host keeps for it.
  TOnDelLayerEvent OnBeforeDelLayer;
  TOnFrameEvent OnStarClick, OnTextClick;
  TOnDblClickFrameEvent OnDblClickFrame;
  TNotifyEvent OnDblClickHintFrame;
  TOnDblClickLayerEvent OnDblClickLayer, OnDblClickVideoLayer;
  TOnDblClickTrackEvent OnDblClickTrack;
  TOnAddLayersEvent OnAddLayerClick, OnAddVideoLayerClick;
  TOnAddTracksEvent OnAddTrackClick;
  TNotifyEvent OnTracksDblClick, OnLayersDblClick;
  TOnBeforeMoveFramesEvent OnBeforeMoveFrames;
  // Before each single move of a clip (MoveFrame, MoveSelection).
  TOnBeforeMoveFrameEvent OnBeforeMoveFrame;
  TOnMoveFramesEvent OnMoveFrames;
  TMoveSlideToVideoLayersEvent OnMoveSlideToVideoLayers;
  TMoveLayerToLayerSlidesEvent OnMoveLayerToLayerSlides;
  TOnFrameEvent OnSlideMouseEnter;
  TOnTracksEvent OnTrackMouseEnter;
  TAbilityDragDropCallback AbilityDragDropToTrackVideoLayers;
  TNotifyEvent OnDeleteDown;
  TTimeLineMouseEvent OnMouseDown, OnMouseUp;
  // A left press and release without a drag between them; raised before the release's own handling,
  // while the lanes' hit records still name what was pressed.
  TNotifyEvent OnClick;
  TTimeLineMouseMoveEvent OnMouseMove;
  TTimeLineKeyEvent OnKeyDown, OnKeyUp;
  TNotifyEvent OnBeginChangeTime, OnMoveChangeTime, OnEndChangeTime;
  TNotifyEvent OnStartMoveFrames, OnStartMoveLayers, OnStartMoveTracks;
  TOnFrameEvent OnSlideMouseLeave;
  TOnTracksEvent OnTrackMouseLeave;
  TNotifyEvent OnChangeScale;
  // The control ended a gesture that gets no release of its own: a mouse handler failed, or the
  // focus went elsewhere while a button was down. The host closes what the gesture opened.
  TNotifyEvent OnGestureBroken;
  TOnGetTransitionBitmap32 OnGetTransitionBitmap32;
  TNotifyEvent VertScrollBarOnChange;
  // The handlers the model lists raise through their own copies; each setter copies the handler
  // into the lists.
  const TNotifyEvent& OnSelectFrame() const { return FOnSelectFrame; }
  void SetOnSelectFrame(const TNotifyEvent& Value);
  const TNotifyEvent& OnUnSelectFrame() const { return FOnUnSelectFrame; }
  void SetOnUnSelectFrame(const TNotifyEvent& Value);
  const TNotifyEvent& OnChangeEffectIndex() const { return FOnChangeEffectIndex; }
  void SetOnChangeEffectIndex(const TNotifyEvent& Value);
  const TNotifyEvent& OnSelectLayer() const { return FOnSelectLayer; }
  void SetOnSelectLayer(const TNotifyEvent& Value);
  const TNotifyEvent& OnUnSelectLayer() const { return FOnUnSelectLayer; }
  void SetOnUnSelectLayer(const TNotifyEvent& Value);
  const TNotifyEvent& OnSelectTrack() const { return FOnSelectTrack; }
  void SetOnSelectTrack(const TNotifyEvent& Value);
  const TNotifyEvent& OnUnSelectTrack() const { return FOnUnSelectTrack; }
  void SetOnUnSelectTrack(const TNotifyEvent& Value);

  // ---- The storyboard as the project sees it ----
  TFrameList& FrameList() override { return *FFrameList; }
  // The clip list, null once the control has begun to free its lists.
  TFrameList* FrameListOrNull() const { return FFrameList.get(); }
  int32_t InsertFrame(int32_t Index, std::unique_ptr<TFrame> Frame) override;
  void DelFrameItem(TFrame* Frame) override;
  // Removes every clip, layer and track; whether there was at least one clip.
  bool Clear() override;
  int32_t FrameIndex() const override;
  void SetFrameIndex(int32_t Value) override;
  void SelectFrame(int32_t Index, bool CallEvent, bool MoveToFrame) override;
  TlayersList& LayerLayers() override { return *LayersList; }
  TlayersList& LayerVideoLayers() override { return *VideoLayersList; }
  TTrackList& LayerMusic() override { return *TrackList; }
  TTrackList& LayerRecords() override { return *RecordsTrackList; }
  // The link switches are the lanes' own.
  bool LayerLayersLink() const override;
  bool LayerVideoLayersLink() const override;
  bool MusicTracksLink() const override;
  bool RecordsTracksLink() const override;
  TLayerTrack* FindLayerTrackByID(bool VideoLane, int64_t ID) const override;
  void SetLaneLinks(bool Layers, bool VideoLayers, bool Music, bool Records) override;
  void MoveLayers(TlayersList& Layers, int64_t TimeStart, int64_t TimeMove) override;
  void MoveTracks(TTrackList& Tracks, int64_t TimeStart, int64_t TimeMove) override;
  // Clears the voice lane's marked interval.
  void ResetRecordsSelectInterval() override;
  int64_t TimePosition() const override;
  void SetTimePosition(int64_t Value) override;
  void SetScale(double Value) override;
  void SetScaleToDuration(int64_t Value) override;
  void InvalidateComponent() override { InvalidateComponent(false); }
  void Repaint() override;

  // ---- Clip edits (the list work is the timeline model's) ----
  // Appends or inserts a new empty clip without repainting.
  TFrame* AddEmptyFrame();
  TFrame* InsertEmptyFrame(int32_t Index);
  // Appends the clip, repaints and updates the scroll bar; the new index (-1 without a clip).
  int32_t AddFrame(std::unique_ptr<TFrame> Frame);
  // Removes the clip at Index (see DelFrameItem); False when there is none.
  bool DelFrame(int32_t Index);
  // Removes every selected clip; the selected index becomes -1. Whether any was removed.
  bool ClearSelection();
  // Raises OnBeforeMoveFrame, then moves the clip; UpdateComponent repaints.
  bool MoveFrame(int32_t OldIndex, int32_t NewIndex, bool UpdateComponent);
  // Moves the selected clips as one run (always False).
  bool MoveSelection(int32_t OldIndex, int32_t NewIndex);
  // Removes the layers of a layer lane over the clip (at Index) that is being removed, raising
  // OnBeforeDelLayer for each layer freed.
  void DelLayersToFrame(TTimeLineLayerLayers* LayerLayers, int32_t Index);
  void DelLayersToFrameItem(TTimeLineLayerLayers* LayerLayers, const TFrame* Frame);
  void DelLayersToTimeInterval(TTimeLineLayerLayers* LayerLayers, int64_t TimeStart, int64_t TimeEnd, bool FlagMove,
                               int64_t TimeTransition);
  // The clip's start on the timeline in ms.
  double GetPreviusDuration(const TFrame* Frame) const;

  // ---- Selection counts and index properties ----
  bool SelectAll();
  int32_t IsSelect() const;
  int32_t IsLayersSelect() const;
  int32_t IsVideoLayersSelect() const;
  int32_t IsTracksSelect() const;
  int32_t IsRecordsSelect() const;
  int32_t IsTransitionSelect() const;
  // Selected tracks of the list; 0 for none.
  int32_t IsTrackListSelect(const TTrackList* Tracks) const;
  // The first selected overlay layer, else the first selected video layer; null when none.
  TLayerTrack* FirstSelectLayer() const;
  TVideoLayerTrack* FirstSelectVideoLayer() const;
  // The track whose entry is bound to Layer: the overlay lane first.
  TLayerTrack* FindLayerTrack(const TPlxLayer* Layer) const;
  // The last hit test of the clip, overlay or video-layer lane lies on a crop button.
  bool LastHitOnCropButton() const;
  // Scrolls clip Index into view when there are clips.
  void ScrollToFrame(int32_t Index);
  int32_t LayerIndex() const;
  void SetLayerIndex(int32_t Value);
  int32_t VideoLayerIndex() const;
  void SetVideoLayerIndex(int32_t Value);
  int32_t TrackIndex() const;
  int32_t RecordIndex() const;
  // FrameIndex when that clip's transition is selected, else -1.
  int32_t EffectIndex() const;

  // ---- Operations ----
  // Composes the active view in the buffer (unless locked).
  void Paint();
  // Lays out buffer, arrow buttons, scroll-bar margins and both view blocks.
  void Resize() override;
  void InvalidateComponent(bool CheckTime);
  // The cursor's time changed and the view stays: the cursor alone is drawn again in the buffer and
  // only its old and new columns are shown anew (a whole paint when the buffer cannot take it).
  void CursorMoved();
  // Forces the next InvalidateComponent(True) through (the pointer entered or left).
  void ForgetLastInvalidate() { FLastInvalidate.reset(); }
  // The monotonic millisecond clock of the throttle; tests replace it.
  std::function<int64_t()> TickSource;
  // A repaint is armed for the end of the throttle window.
  bool DeferredRepaintPending() const { return FDeferredRepaint.isActive(); }
  void LockPaint() { FLockPaint = true; }
  void UnlockPaint() { FLockPaint = false; }
  bool PaintLocked() const { return FLockPaint; }
  void LockOnChange() { ++FOnChageLock; }
  void UnlockOnChange();
  void UpdateHorizScrollBar();
  void UpdateVertScrollBar();
  void ChangeTimeLineBitmaps();
  TRect GetBlocksArea() const { return TRect(0, 0, width(), height()); }
  int64_t GetTimeForPosition(int32_t X) const;
  int32_t GetFrameWidth() const override;
  int32_t GetFrameHeight() const override;
  int32_t GetParentFormWidth() const;
  TBitmap32* GetEffectBitmap(int32_t Group, int32_t Index);
  TCustomBlock* ActiveBlock() const;
  // The storyboard's cursor and balloon hint for the element under P (client pixels).
  void UpdateCursor(const TPoint& P);
  // Shows, changes or leaves the balloon hint for CursorDragTag (kind 8: a lane's own balloon).
  void UpdateHint();
  // The menu for a right click at P (client pixels): a lane's or the music bar's menu, else PopupMenu.
  QMenu* ChoosePopupMenu(const TPoint& P);
  // Opens the menu ChoosePopupMenu gives for P at Global (screen pixels); false when there is none.
  bool ShowPopupMenuAt(const TPoint& P, const QPoint& Global);
  // Starts a drag of an outside item over the active block at Pos (client pixels).
  void StartMoving(TMovingMode Mode, const TPoint& Pos);
  // Ends the drag of the active block: the drop index (or -1), see the drag kinds.
  int32_t StopMoving();
  bool ScrollUp() const { return FScrollUp; }
  void WavesPauseExtract() override;
  void WavesResumeExtract() override;

  // ---- Inline editor ----
  // Opens the editor over a storyboard tile's clip length (Effect false) or transition length.
  void ShowFrameEditor(const TFrameImageInfo& Tile, bool Effect);
  // Opens the editor over the clip lane's transition tile (client pixels) of clip Index.
  void ShowTransitionEditor(int32_t Index, const TRect& Tile);
  // Stores the editor's value into its clip between OnBeginChangeFrame and OnEndChangeFrame, then
  // closes it; a closed editor or a clip that is gone changes nothing.
  void ApplyEditor();
  // Hides the editor without storing its value.
  void CloseEditor();
  // Shows the placed editor, focused, its text selected.
  void OpenEditor();
  bool EditorShown() const;

  // ---- Selection through the active block ----
  // Every selection change below repaints.
  void SelectEffect(int32_t Index, bool CallEvent);
  void SelectLayer(int32_t Index);
  void SelectVideoLayer(int32_t Index);
  void SelectMusic(int32_t Index);
  // Always through the timeline block.
  void SelectRecord(int32_t Index);
  bool DeselectAll(int32_t IgnoreIndex);
  // Both layer lists, sparing the layer at IgnoreIndex in each.
  void DeselectLayers(int32_t IgnoreIndex);
  void LayersDeselect(int32_t IgnoreIndex);
  void DeselectVideoLayers(int32_t IgnoreIndex);
  void DeselectTracks();

  // ---- The lanes' lists kept in step with clip edits ----
  void ExtractLayersToInterval(TTimeLineLayerLayers* LayerLayers, std::vector<std::unique_ptr<TLayerTrack>>* List,
                               int64_t TimeStart, int64_t TimeEnd);
  void BackMoveLayers(TTimeLineLayerLayers* LayerLayers, std::vector<std::unique_ptr<TLayerTrack>>&& List,
                      bool& ChangeMaxLevel);
  void MoveLayers(TTimeLineLayerLayers* LayerLayers, int64_t TimeStart, int64_t TimeMove);
  void MoveLayersInInterval(TTimeLineLayerLayers* LayerLayers, int64_t TimeStart, int64_t TimeEnd, int64_t TimeMove);
  void MoveLayersForSpeed(TTimeLineLayerLayers* LayerLayers, int64_t TimeStart, int64_t TimeEnd, double SpeedOld,
                          double SpeedNew);
  void MoveTracks(TTimeLineLayerTracks* LayerTracks, int64_t TimeStart, int64_t TimeMove);
  void DelTracksToTimeInterval(TTimeLineLayerTracks* LayerTracks, int64_t TimeStart, int64_t TimeEnd, bool FlagMove);

  // The screen cursor over the control.
  void SetScreenCursor(TCursor Cursor);
  TCursor ScreenCursor() const { return FScreenCursor; }

  // Handlers bound to the bars, buttons, timer and position bar.
  void ScrollBarChange(TObject* Sender);
  void VertScrollBarChange(TObject* Sender);
  void ArrowButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ArrowButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void TimerHelperTimer();
  void ButtonScaleUpClick(TObject* Sender);
  void ButtonScaleDownClick(TObject* Sender);
  void ScalePosbarChange(TObject* Sender, int64_t NewPosition, bool RaiseEvent);

  // The mouse handling of the control (the Qt events call these; the timeline block calls the
  // release through its ParentMouseUp).
  void DoMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void DoMouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void DoMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // Wheel Delta in 120ths of a notch at client point P; false when the control does not act.
  bool DoMouseWheel(int32_t Delta, TShiftState Shift, const TPoint& P);
  // The control's keys before the default handling; true when the key was consumed.
  bool DoKeyDown(int Key, TShiftState Shift);
  void EditorKeyDown(TObject* Sender, int& Key, TShiftState Shift);
  void EditorKeyPress(TObject* Sender, QChar& Key);
  void EditorExit(TObject* Sender);

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

private:
  // Runs the body of a Qt event handler: an exception is logged and goes no further, and the
  // buffer's clip rectangle is made whole again.
  // A failed mouse handler also ends the gesture: no drag mode, hint and drag window hidden, timer off.
  void Guard(const char* Where, const std::function<void()>& Fn);
  void EndGestureAfterFailure();
  void CreateEditor();
  void SelectItemOfLane(void (TTimeLineBlock::*TimeLineStep)(int32_t),
                        bool (TStoryBoardBlock::*StoryBoardStep)(int32_t), int32_t Index);
  // The clip lane's last hit test was on a volume point, the volume line or the sound strip.
  bool SlideLaneHitOnSound() const;
  TCustomBlock* FActiveBlock = nullptr;
  int32_t FWheelDelta = 0;
  // Runs Zoom and scrolls so that time T (ms) stays at the same place of the view.
  void ZoomKeepingTime(double T, const std::function<void()>& Zoom);
  void ZoomKeepingCursor(const std::function<void()>& Zoom);
  void StepScroll(int32_t Steps);
  void HalfStepScroll(int32_t Direction);
  void TimerDragTick();
  void TimerEdgeTick();
  void BindScaleButton(QPointer<TImageButton>& Slot, TImageButton* Value, void (TTimeLineEx::*Handler)(TObject*));
  void BindSmallArrow(QPointer<TImageButton>& Slot, TImageButton* Value);
  int64_t Ticks() const;
  void StopWaveWorkers();
  TBeforeMoveFrameEvent BeforeMoveFrameHandler();
  TBeforeDelLayerEvent BeforeDelLayerHandler();

  std::unique_ptr<TFrameList> FFrameList;
  TTimeLineMode FMode = tlmStoryBoard;
  bool FLockPaint = false;
  bool FChangeBitmaps = false;
  std::optional<int64_t> FLastInvalidate;
  // The columns CursorMoved drew in the buffer and asked to be shown; a paint of nothing else
  // copies them without composing the view.
  QRegion FCursorRegion;
  QTimer FDeferredRepaint;
  int32_t FOnChageLock = 0;
  bool FMouseDown = false;
  // A left press that may still end as a click, and where it was.
  bool FClickCandidate = false;
  TPoint FPressPoint;
  bool FScrollUp = false;
  bool FAddSlidesHintVisible = true;
  bool FDrawVolumePointOnlySelectTrack = false;
  int32_t FStoryBoardRatioX = 4;
  int32_t FStoryBoardRatioY = 3;
  TCursor FScreenCursor = crDefault;
  QPointer<TImageButton> FSmallArrowButton1;
  QPointer<TImageButton> FSmallArrowButton2;
  QPointer<TImageButton> FButtonScaleUp;
  QPointer<TImageButton> FButtonScaleDown;
  QPointer<QLabel> FLabelScaleValue;
  QPointer<TPosbar> FScalePosbar;
  TNotifyEvent FOnSelectFrame, FOnUnSelectFrame, FOnChangeEffectIndex, FOnSelectLayer, FOnUnSelectLayer,
      FOnSelectTrack, FOnUnSelectTrack;
};
