// The storyboard view of the timeline control: one equal tile per clip (its picture over a panel of
// two buttons and two texts), a smaller tile for the clip's transition after it, placeholder tiles
// inviting files after the last clip, and the music bar under the strip with the music tracks placed
// against the tiles they play under. The strip scrolls with the control's horizontal bar.
//
// Geometry (H the control's height, P the scroll position, AW the left arrow picture's width):
// tiles are TH = H - top - bottom high (bottom includes the music bar when shown), the picture PW =
// max(Round((TH - panel) x ratio), 8) wide, the transition area E = Round(H x EffectSize), the pitch
// FW = 2 x LR + PW + E; tile i starts at x(i) = i x FW + AW - LR - P. A point on the boundary of two
// tiles belongs to the earlier one.
//
// The mouse: clicks select (Shift a range from the anchor, Ctrl toggles), a drag of a clip with its
// picture under the pointer reorders the selection, and drags of items from elsewhere (started by the
// control) get their drop place from GetMovingFrameIndex.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/timeline/TimeLineClasses.h"
#include "platform/raster/Bitmap32.h"

class TTimeLineEx;
struct TFrameImageInfo;

// What a press in the storyboard hit.
enum TStoryBoardMouseMode : uint8_t { sbmNone, sbmImage, sbmEffect, sbmHintFrame, sbmMusic, sbmMusicAdd, sbmLayer };

// The skin pictures of the view as (the control's property after "StoryBoard", the block's name).
// The large add-files picture (control "StoryBoardHint", block HintBitmap) is kept apart.
#define TM_STORYBOARD_PICTURES(X)                                                                         \
  X(Bg, Background) X(HintMini, HintMiniBitmap)                                                           \
  X(FrameL, FrameL) X(FrameC, FrameC) X(FrameR, FrameR)                                                   \
  X(FrameSelL, FrameSelL) X(FrameSelC, FrameSelC) X(FrameSelR, FrameSelR)                                 \
  X(FramePanL, FramePanL) X(FramePanC, FramePanC) X(FramePanR, FramePanR)                                 \
  X(FrameMoveL, FrameMoveL) X(FrameMoveC, FrameMoveC) X(FrameMoveR, FrameMoveR)                           \
  X(EffectL, EffectL) X(EffectC, EffectC) X(EffectR, EffectR)                                             \
  X(EffectSelL, EffectSelL) X(EffectSelC, EffectSelC) X(EffectSelR, EffectSelR)                           \
  X(EffectPanL, EffectPanL) X(EffectPanC, EffectPanC) X(EffectPanR, EffectPanR)                           \
  X(EffectMoveL, EffectMoveL) X(EffectMoveC, EffectMoveC) X(EffectMoveR, EffectMoveR)                     \
  X(TrackLeft, TrackLeft) X(TrackCenter, TrackCenter) X(TrackRight, TrackRight) X(TrackSplit, TrackSplit) \
  X(TrackLeftDown, TrackLeftDown) X(TrackCenterDown, TrackCenterDown)                                     \
  X(TrackRightDown, TrackRightDown) X(TrackSplitDown, TrackSplitDown)                                     \
  X(TrackLeftMove, TrackLeftMove) X(TrackCenterMove, TrackCenterMove)                                     \
  X(TrackRightMove, TrackRightMove) X(TrackSplitMove, TrackSplitMove)                                     \
  X(TrackEnd1, TrackEnd1) X(TrackEnd2, TrackEnd2)                                                         \
  X(TrackAdd, TrackAdd) X(TrackAddMove, TrackAddMove) X(TrackAddDown, TrackAddDown)                       \
  X(TracksIcon, TracksIcon)                                                                               \
  X(StarNormal, StarNormal) X(StarOn, StarOn) X(TextNormal, TextNormal) X(TextOn, TextOn)                 \
  X(StarNormalMove, StarNormalMove) X(StarOnMove, StarOnMove)                                             \
  X(TextNormalMove, TextNormalMove) X(TextOnMove, TextOnMove)                                             \
  X(StarNormalDown, StarNormalDown) X(StarOnDown, StarOnDown)                                             \
  X(TextNormalDown, TextNormalDown) X(TextOnDown, TextOnDown)                                             \
  X(IconOnEffects, IconOnEffects)

// The sizes every part of the view is laid out from, for the control's current size and settings.
struct TStoryBoardGeometry {
  int32_t H = 0, W = 0;  // the blocks area
  int32_t LR = 0, T = 0, OB = 0, MS = 0, MB = 0;
  int32_t B = 0;    // bottom margin, with the music bar when shown
  int32_t TH = 0;   // tile height
  int32_t PH = 0;   // panel height
  int32_t E = 0;    // transition area width
  int32_t PW = 8;   // picture width
  int32_t FW = 1;   // tile pitch
  int32_t P = 0;    // scroll position
  int32_t AW = 0, AW2 = 0;  // arrow picture widths
  // x(i) in block pixels, held within the 32-bit range.
  int32_t TileX(int64_t Index) const;
  int32_t FirstVisible() const;
  // The last tile in view, not limited to the clips.
  int32_t LastVisible() const;
};

class TStoryBoardBlock : public TCustomBlock {
public:
  // Parent is the timeline control, or null.
  explicit TStoryBoardBlock(TObject* AParent);
  ~TStoryBoardBlock() override;
  QString ClassName() const override { return QStringLiteral("TStoryBoardBlock"); }

  // ---- Skin pictures: the block's own copies, set by copying ----
#define TM_STORYBOARD_PICTURE(Name, Block)                  \
  const TBitmap32& Block() const { return F##Block; }         \
  void Set##Block(const TBitmap32& Value);
  TM_STORYBOARD_PICTURES(TM_STORYBOARD_PICTURE)
#undef TM_STORYBOARD_PICTURE
  // The large add-files picture: the block's own copy unless a caller points it at another picture;
  // null draws none.
  TBitmap32* HintBitmap;
  void SetHintBitmap(const TBitmap32& Value);

  // Composites of the three-piece groups for the current size, rebuilt by Resize.
  TBitmap32 FrameNormal, FrameSelect, FrameMove, FramePanel, EffectNormal, EffectSelect, EffectMove, EffectPanel;

  // The transition area's width as a fraction of the height; a negative or infinite value gives 0.22.
  // Both setters rebuild the composites.
  float EffectSize() const { return FEffectSize; }
  void SetEffectSize(float Value);
  bool MusicBarVisible() const { return FMusicBarVisible; }
  void SetMusicBarVisible(bool Value);
  // Where the add-music button was last painted; (-1, -1, -1, -1) when it was not.
  const TRect& TrackAddButtonRect() const { return FTrackAddButtonRect; }

  // ---- Mouse and drag state ----
  TMovingMode MovingMode = mmNone;
  TPoint MovingPos;  // the drag position in block pixels
  TStoryBoardMouseMode MouseMode = sbmNone;
  int32_t MouseFrameLast() const { return FMouseFrameLast; }
  int32_t MouseIndex() const { return FMouseIndex; }
  const TPoint& MovingPoint() const { return FMovingPoint; }

  // The colour under the strip, and the fill and frame of the band along the bottom (under the
  // music bar and the scroll bar); the host's skin may change them, the next paint shows them.
  TColor32 BgColor() const { return FBgColor; }
  void SetBgColor(TColor32 Value) { FBgColor = Value; }
  TColor32 StripFill = 0xFF686868;
  TColor32 StripFrame = 0xFF282828;

  // ---- The view block ----
  void Paint(TBitmap32& Buffer) override;
  void Resize() override;
  // The height of the control's blocks area.
  int32_t GetHeigth() override;
  // The scrollable width of the strip.
  int32_t GetWidth() override;
  bool HitTest(int32_t, int32_t) override { return true; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void TracksMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void TracksMouseMove(TShiftState, int32_t, int32_t) {}
  void TracksMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

  TStoryBoardGeometry Geometry() const;
  // The tile pitch, at least 1.
  int32_t GetFrameWidth() const { return Geometry().FW; }
  // (picture width - LR, tile height - panel height).
  TPoint GetPreviewFrameSize() const;
  // Placeholder tiles after the last clip: max(area width div pitch - clips, 1).
  int32_t GetEmptySlotCount() const;

  // What lies at a block point: the clip (or music track) index, the part and the point's offset
  // in the clip picture.
  void GetItemAtPos(int32_t X, int32_t Y, int32_t& Index, TStoryBoardMouseMode& Part, TPoint& Offset);
  // Starts, changes or ends a drag: the cursor, the control's drag timer and the drag window.
  void SetIsMoving(TMovingMode Mode);
  // The clip index the drag position drops at; -1 when none or no drag.
  int32_t GetMovingFrameIndex() const;
  // The dragged tile's picture for clip Index; nothing outside the list.
  void PaintFrameForMoving(int32_t Index, TBitmap32& Bitmap);

  // The text of a music bar segment SegmentWidth wide in Bitmap's font: the track's title, or its file
  // name without the folder; a text wider than the segment less 4 is cut to fit it less 8 with "...".
  static QString TrackTitle(const TBitmap32& Bitmap, const TMusicTrack& Track, int32_t SegmentWidth);
  // Gives every music track its PaintX, PaintW and IsFullShow on the strip's time scale.
  void LayoutMusicBar();

  // ---- Scrolling and selection ----
  void MoveToFrame(int32_t Index);
  void MoveToTrack(int32_t Index);
  bool SelectFrame(int32_t Index, bool CallEvent, bool MoveToFrame);
  // The same as SelectFrame with scrolling; the transition is not marked.
  bool SelectEffect(int32_t Index, bool CallEvent) { return SelectFrame(Index, CallEvent, true); }
  bool SelectLayer(int32_t Index);
  bool SelectVideoLayer(int32_t Index);
  bool SelectMusic(int32_t Index);

private:
  struct TClipPaint;
  TTimeLineEx* Control() const { return FControl; }
  TFrameList* Frames() const;
  int32_t ClipCount() const;
  // The scroll that brings the strip range [X, X + W) into view (the MoveToTrack rule).
  void ScrollToRange(int64_t X, int64_t W);
  bool SelectListItem(TlayersList* Layers, TTrackList* Tracks, int32_t Index);
  void SetScrollPosition(int64_t Value);
  void PaintBackground(TBitmap32& Buffer, const TStoryBoardGeometry& G);
  void PaintTransition(TBitmap32& Buffer, const TStoryBoardGeometry& G, int32_t Index, int32_t X, bool Hover,
                       const TPoint& Mouse, TRect& EffectRect, TRect& TimeRect);
  // The clip's picture, frame, panel, icons, buttons and texts with the picture's top-left at
  // (Left, Top); the rectangles drawn go into Info.
  void PaintClip(TBitmap32& Buffer, const TStoryBoardGeometry& G, int32_t Index, int32_t Left, int32_t Top,
                 bool Hover, const TPoint& Mouse, TFrameImageInfo& Info);
  void PaintDragMarks(TBitmap32& Buffer, const TStoryBoardGeometry& G, int32_t X, const TRect& EffectRect);
  void PaintPlaceholders(TBitmap32& Buffer, const TStoryBoardGeometry& G);
  void PaintMusicBar(TBitmap32& Buffer, const TStoryBoardGeometry& G, int32_t Y, bool Hover, const TPoint& Mouse);
  TBitmap32* IconBitmap(int32_t Index);

  TTimeLineEx* FControl = nullptr;
  TColor32 FBgColor = Color32(238, 238, 238);
#define TM_STORYBOARD_PICTURE(Name, Block) TBitmap32 F##Block;
  TM_STORYBOARD_PICTURES(TM_STORYBOARD_PICTURE)
#undef TM_STORYBOARD_PICTURE
  TBitmap32 FHintBitmap;
  TBitmap32 FBackgroundScaled;  // Background at the size of the last paint
  // What the composites of the last Resize were made of (the sizes and every piece's content) and
  // what they held after it: a Resize that would make them again as they stand leaves them.
  std::vector<uint64_t> FComposedFrom;
  std::vector<uint64_t> ComposedKey() const;
  TBitmap32 FIcons[IconCount];  // the control's icons, made afresh for each paint
  float FEffectSize = 0.22f;
  bool FMusicBarVisible = true;
  TRect FTrackAddButtonRect{-1, -1, -1, -1};
  TPoint FMouseDown;
  int32_t FMouseScrollPos = 0;
  int32_t FMouseIndex = -1;
  int32_t FMouseFrameLast = -1;
  TPoint FMovingPoint;
  bool FPressed = false;  // between a press and its release
  bool FMultiSelect = false;  // more than one clip selected, for the paint in progress
};
