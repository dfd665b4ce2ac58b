// The timeline view of the timeline control: the block TTimeLineBlock that stacks the lanes, owns
// the zoom and the cursor time, routes the mouse to the lane under the pointer and paints the lanes;
// the lane base TTimeLineLayer and the small lanes (time ruler, cursor, message box, scroll strip,
// vertical line); the drawing routines the lanes share.
//
// A time t (ms) lies at x = Round(t / 1000 x 2 x Scale) - ScrollBar.Position + 90: 2 pixels per
// second at zoom 1, right of the 90-pixel column of lane headers. Lanes reach the model and the
// host only through the control (TTimeLineEx).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/timeline/TimeLineClasses.h"
#include "controls/StretchDrawer.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

class TTimeLineBlock;
class TTimeLineEx;
class TTimeLineLayerSlides;
class TTimeLineLayerTracks;
class TTimeLineLayerLayers;
class TTimeLineLayerVideoLayers;

// ---- Time and pixels ----

// Pixels per second at zoom 1, shared by every lane.
inline constexpr double TimeLinePixelsPerSecond = 2.0;
// The width of the lane headers; content starts here.
inline constexpr int32_t TimeLineHeaderWidth = 90;
// The 27 zoom steps; a step's index is the ruler's CurrentIndexScale.
inline constexpr int32_t TimeLineScaleCount = 27;
extern const double TimeLineScales[TimeLineScaleCount];

// Round(t / 1000 x 2 x Scale): content pixels of a time, saturated to the 32-bit range so that a
// time far outside a project never overflows.
int32_t TimeToContentPixels(int64_t TimeMs, double Scale);
// A 64-bit value brought into the 32-bit range.
int32_t SaturateToInt32(int64_t Value);

// ---- Drawing routines ----

// Draws a one-pixel halo round Text at (X, Y): the text's mask in Color's RGB, blended with Color's
// alpha at (X - 1, Y), (X + 1, Y), (X, Y - 1) and (X, Y + 1). Callers draw the text afterwards.
// Nothing for an empty bitmap or a colour of alpha 0; AALevel is clamped to -1 .. 4 (0 draws aliased).
void RenderTextHalo(TBitmap32& Bitmap, int32_t X, int32_t Y, const QString& Text, int32_t AALevel, TColor32 Color);
// Lowers the chosen channels of every pixel by Amount, never below 0. Bits: 1 blue, 2 green, 4 red,
// 8 alpha.
inline constexpr uint8_t ChannelBlue = 1, ChannelGreen = 2, ChannelRed = 4, ChannelAlpha = 8;
void SubtractChannels(TBitmap32& Bitmap, uint8_t Channels, uint8_t Amount);
// The top-left corner of the first screen whose rectangle, right and bottom edges included,
// contains P; (0, 0) when none does.
TPoint MonitorOriginAtPoint(const TPoint& P);
// Whether P lies within Tolerance pixels vertically of the segment A-B, its x between the ends (both
// included); for a vertical segment, within Tolerance of the left end's y. The volume lines of clips,
// tracks and layers are hit through it.
bool PointNearSegment(const TPoint& P, const TPoint& A, const TPoint& B, int32_t Tolerance);
// The common part of A and B; empty (never inverted) when they do not meet.
TRect IntersectRects(const TRect& A, const TRect& B);
// The file-name part of a path or name: what follows the last "\" or "/".
QString FileNamePart(const QString& Name);
// The y of the line through A and B at X (A.Y when both x are equal); 0 when X lies outside the ends.
double YOnSegment(int32_t X, const TPoint& A, const TPoint& B);

// A drawn volume point of a clip, track or layer track: the item's index in its list, the point's
// index in the item's envelope and its drawn centre in client pixels.
struct TSoundMarkerInfo {
  int32_t IndexTrack = -1;
  int32_t IndexMarker = -1;
  TPoint P;
};
using TArraySoundMarkerInfo = std::vector<TSoundMarkerInfo>;

// A drawn music or voice piece.
struct TTrackDrawInfo {
  int32_t Index = -1;
  int64_t TrackTimeBegin = 0;
  bool FromRigth = false;
  TArraySoundMarkerInfo SoundMarkers;
  std::vector<TPoint> VolumeLinePoints;
  TRect Rect;

  void ResetVolumeLinePoints() { VolumeLinePoints.clear(); }
  // Appends a point; answers its index.
  int32_t AddVolumeLinePoint(const TPoint& P) {
    VolumeLinePoints.push_back(P);
    return static_cast<int32_t>(VolumeLinePoints.size()) - 1;
  }
};

// ---- Volume envelopes of clips, tracks and layers ----

// Draws the volume line of an item drawn from Left to Right: anti-aliased 1-pixel segments from
// (Left, y of the first point) through every point to (Right, y of the last point), in the
// buffer's clip. LinePoints receives the vertices. Nothing without points.
void PaintVolumeLine(TBitmap32& Buffer, const TArraySoundMarkerInfo& Markers, int32_t Left, int32_t Right,
                     TColor32 Color, std::vector<TPoint>& LinePoints);
// Draws Bitmap centred on every point that lies, give or take a third of its width, inside the
// buffer and inside Left + 2 .. Right - 2.
void PaintVolumeMarkers(TBitmap32& Buffer, const TArraySoundMarkerInfo& Markers, int32_t Left, int32_t Right,
                        const TBitmap32* Bitmap);
// What a point hits of a drawn volume envelope.
struct TVolumeEnvelopeHit {
  bool IsMarker = false;
  bool IsLine = false;
  int32_t Marker = -1;               // the point under a marker hit
  int32_t Left = -1, Right = -1;     // the ends of a line hit; -1 for the item's edge
  TPoint DxDy;                       // from the marker square's top-left
};
// The first point whose square [P - Half, P + Half) holds (X, Y); else the line within 2 pixels:
// the segment from the left edge, then (when InBox) the one to the right edge and those between
// points.
TVolumeEnvelopeHit HitVolumeEnvelope(const TArraySoundMarkerInfo& Markers, int32_t Left, int32_t Right, int32_t X,
                                     int32_t Y, int32_t Half, bool InBox);
// The volume hint's text while a line segment is dragged: the common volume when both ends have it,
// else the volume on the segment between drawn points LeftIndex and RightIndex (volumes LeftVolume
// and RightVolume) at ClientX, rounded, followed by "%"; empty when it cannot be computed.
QString VolumeLineHintText(const TArraySoundMarkerInfo& Markers, int32_t LeftIndex, int32_t RightIndex,
                           int64_t LeftVolume, int64_t RightVolume, int32_t ClientX);

// ---- Drag pictures ----

// Fades the cut-off sides of a drag picture: Mask is drawn over white at the left edge (Left) and,
// turned by 180 degrees, at the right edge (Right); the picture's alpha becomes the result's
// intensity ((61 R + 174 G + 21 B) div 256). Nothing without a mask or a side.
void FadeDragPictureSides(TBitmap32& Picture, const TBitmap32* Mask, bool Left, bool Right);

// The drop target under a dragged item.
struct TTrackMovingInfo {
  int32_t Index = -1;
  int32_t NearIndex = -1;
  bool FromRigth = false;
  TRect Rect;
};
// Where the next dropped or dragged audio files go in a music or voice lane; written at a drop,
// read and reset by the window's adding of tracks (no drop pending: both indexes -1).
extern TTrackMovingInfo DropTrackInfo;

// ---- Lane base ----

class TTimeLineLayer : public TObject {
public:
  TTimeLineLayer(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayer"); }

  int32_t Top;
  TTimeLineBlock* Parent() const { return FParent; }
  int32_t Height() const { return FHeight; }
  // A change restacks the video-layer, clip, music and voice lanes below their upper neighbours and
  // puts the scroll strip at the control's bottom.
  virtual void SetHeight(int32_t Value);
  // Content width in pixels.
  virtual int32_t GetWidth() { return 0; }
  int32_t Width() { return GetWidth(); }

  TBitmap32* Icon = nullptr;  // drawn in the header; not owned
  bool LineTop = true;
  bool LineButtom = false;
  bool Link() const { return FLink; }
  // A change re-lays the block out and repaints.
  void SetLink(bool Value);
  int32_t LineLinkWidth = 2;
  TColor32 LineLinkColor = Color32(214, 197, 159);
  int32_t LineLinkOffset = 4;
  bool Selected() const { return FSelected; }
  // A change repaints the control.
  void SetSelected(bool Value);
  TColor32 SelectColor = Color32(51, 178, 205);
  int32_t SelectLineWidth = 2;
  int32_t SelectOffset = 6;
  // Background, selected background, border and header colours; the block sets its own.
  TColor32 ColorBg = Color32(104, 104, 104);
  TColor32 ColorBgSel = Color32(124, 124, 124);
  TColor32 ColorBorder = Color32(40, 40, 40);
  TColor32 ColorLeftPanel = Color32(251, 251, 251);

  // The lane background: content from x = 91, header 0 .. 90, border, icon. Rectangles exclude
  // their right and bottom edges; colours blend with their alpha.
  virtual void Paint(TBitmap32& Buffer);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  // Inside x = 90 .. the right limit, from below the ruler to Top + Height (exclusive).
  virtual bool HitTest(int32_t X, int32_t Y);

protected:
  TTimeLineEx* Control() const;
  // The control's width, or the vertical scroll bar's Left - 1 while that bar shows.
  int32_t RightLimit() const;
  int32_t ControlWidth() const;
  int32_t ControlHeight() const;
  int32_t ScrollPosition() const;
  double Scale() const;

private:
  TTimeLineBlock* FParent;
  int32_t FHeight = 0;
  bool FLink = false;
  bool FSelected = false;
};

// ---- Time ruler ----

class TTimeLineLayerTime : public TTimeLineLayer {
public:
  TTimeLineLayerTime(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerTime"); }

  TBitmap32* GradientPhone = nullptr;  // optional background; not owned
  int32_t CurrentIndexScale() const { return FCurrentIndexScale; }
  int32_t RangeInMs() const { return FRangeInMs; }
  int32_t RangeCountMaxDiv() const { return FRangeCountMaxDiv; }
  int32_t RangeCountMinDiv() const { return FRangeCountMinDiv; }
  // Chooses the divisions for the block's zoom.
  void UpdateDivisions();
  void Paint(TBitmap32& Buffer) override;

  // The ruler's colours (the host's skin may change them).
  TColor32 ColorLines = Color32(176, 176, 176);
  TColor32 ColorText = Color32(61, 61, 61);
  TColor32 ColorMiniLines = Color32(176, 176, 176);

private:
  int32_t FCurrentIndexScale = -1;
  int32_t FRangeInMs = 1000;
  int32_t FRangeCountMaxDiv = 0;
  int32_t FRangeCountMinDiv = 0;
};

// ---- Time cursor ----

class TTimeLineLayerThumb : public TTimeLineLayer {
public:
  TTimeLineLayerThumb(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerThumb"); }

  TStretchDrawerEx ThumbDrawer;  // pictures from the control's skin
  bool IsMoving = false;
  int32_t FMovingDx = 0;

  // The cursor's rectangle: the picture's width centred on the cursor's x, 24 high from Top;
  // without a picture the cursor's x with width 0.
  TRect ThumbRect() const;
  // Inside the head column of the ruler: x from 90 - half the picture's width, y 0 .. 24.
  bool HitTest(int32_t X, int32_t Y) override;
  // The point lies on a visible pixel (alpha above 0) of the cursor picture.
  bool HitTestTumb(const TPoint& APoint) const;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Paint(TBitmap32& Buffer) override;

private:
  int32_t CursorX() const;
  int32_t PictureWidth() const;
};

// ---- Floating message box ----

class TTimeLineLayerMessages : public TTimeLineLayer {
public:
  TTimeLineLayerMessages(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerMessages"); }

  QString Text;
  TAlignment Align = taRightJustify;
  bool FShowing = false;
  TPoint FStartPos{-1, -1};
  TColor32 FBgColor = Color32(255, 255, 240);
  TColor32 FBorderColor = Color32(0, 0, 0);
  TColor32 FTextColor = Color32(0, 0, 0);

  void ShowHint(int32_t X, int32_t Y);
  void HideHint();
  int32_t GetWidth() override { return 0; }
  bool HitTest(int32_t, int32_t) override { return false; }
  // The box of the last paint; empty before.
  const TRect& BoxRect() const { return FBoxRect; }
  // A right-aligned single-line text whose box would leave the control at the left is broken into
  // one word per line, once; a text with line breaks is drawn line by line.
  void Paint(TBitmap32& Buffer) override;

private:
  TRect FBoxRect;
};

// ---- Strip behind the horizontal scroll bar ----

class TTimeLineLayerScroll : public TTimeLineLayer {
public:
  TTimeLineLayerScroll(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerScroll"); }

  TColor32 ColorBgLeft = Color32(251, 251, 251);
  void Paint(TBitmap32& Buffer) override;
};

// ---- Floating vertical line ----

class TTimeLineLayerVertLine : public TTimeLineLayer {
public:
  TTimeLineLayerVertLine(TTimeLineBlock* AParent, int32_t ATop);
  QString ClassName() const override { return QStringLiteral("TTimeLineLayerVertLine"); }

  TColor32 Color = Color32(255, 0, 0);
  int32_t Length = -1;
  bool FShowing = false;
  TPoint FStartPos{-1, -1};

  void ShowHint(int32_t X, int32_t Y);
  void HideHint();
  int32_t GetWidth() override { return 0; }
  bool HitTest(int32_t, int32_t) override { return false; }
  void Paint(TBitmap32& Buffer) override;
};

// ---- The block ----

class TTimeLineBlock : public TCustomBlock {
public:
  // Parent is the timeline control, or null for a block without one.
  explicit TTimeLineBlock(TObject* AParent);
  ~TTimeLineBlock() override;
  QString ClassName() const override { return QStringLiteral("TTimeLineBlock"); }

  TTimeLineEx* Control() const { return FControl; }

  int32_t LastHeight = 0;
  bool FLockDeselectAll = false;
  int32_t FMagneticState = 0;
  int64_t FMagneticPosOld = 0;
  int64_t FMagneticTime = 0;
  bool FMouseDown = false;
  TTimeLineLayer* FActiveLayer = nullptr;
  // The control's release handling, called on a double click after the lane's press.
  std::function<void(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)> ParentMouseUp;
  TMovingMode MovingMode = mmNone;
  TPoint MovingPos;
  TPoint MovingPoint;
  bool UseMagneticLayers = true;
  bool UseMagneticTracks = true;

  std::unique_ptr<TTimeLineLayerTime> LayerTime;
  std::unique_ptr<TTimeLineLayerLayers> LayerLayers;
  std::unique_ptr<TTimeLineLayerVideoLayers> LayerVideoLayers;
  std::unique_ptr<TTimeLineLayerSlides> LayerSlides;
  std::unique_ptr<TTimeLineLayerTracks> LayerMusic;
  std::unique_ptr<TTimeLineLayerTracks> LayerRecords;
  std::unique_ptr<TTimeLineLayerScroll> LayerScroll;
  std::unique_ptr<TTimeLineLayerThumb> LayerThumb;
  std::unique_ptr<TTimeLineLayerMessages> LayerMessages;
  std::unique_ptr<TTimeLineLayerMessages> LayerCutLeftMessages;
  std::unique_ptr<TTimeLineLayerVertLine> LayerVertLine;

  // The copy of the buffer under the cursor, kept after each paint.
  const TBitmap32& BmpAreaThumb() const { return FBmpAreaThumb; }
  // The cursor alone drawn again in Buffer after the time changed: the column under its old place
  // put back from the copy the last paint kept, the column under its new place kept and the cursor
  // drawn. Old and New are the two columns. False (Buffer untouched) when the buffer is not the one
  // the last paint drew or a floating box or line lies over the lanes: the whole view is painted.
  bool MoveCursorInBuffer(TBitmap32& Buffer, TRect& Old, TRect& New);
  TColor32 BgColor() const { return FBgColor; }
  // The colour under the lanes; the next paint shows it.
  void SetBgColor(TColor32 Value) { FBgColor = Value; }

  void Paint(TBitmap32& Buffer) override;
  void Resize() override;
  int32_t GetHeigth() override;
  int32_t GetWidth() override;
  bool HitTest(int32_t, int32_t) override { return false; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  // Zoom: clamped to 0.0166667 .. 1500; a value that is not a number is ignored.
  double Scale() const { return FScale; }
  void SetScale(double Value);
  void SetScaleToIndex(int32_t ScaleIndex);
  void SetScaleToDuration(int64_t Value);
  void ScaleUp();
  void ScaleDown();
  // The cursor time; in timeline mode a change scrolls the cursor into view unless it is dragged.
  int64_t TimePosition() const { return FTimePosition; }
  void SetTimePosition(int64_t Value);
  // Writes the cursor time without scrolling (the cursor's own drag).
  void SetTimePositionDirect(int64_t Value) { FTimePosition = Value; }
  int64_t GetTimeFromMousePos(int32_t X, int32_t Y);

  void MoveToFrame(int32_t Index);
  void MoveToLayer(int32_t Index);
  void MoveToVideoLayer(int32_t Index);
  void MoveToTrack(int32_t Index, bool IsRecord);

  void SelectFrame(int32_t Index, bool CallEvent, bool MoveToFrame);
  void MultySelectFrame(int32_t Index, bool CallEvent);
  void SelectEffect(int32_t Index, bool CallEvent, bool MoveToFrame);
  void SelectLayer(int32_t Index);
  void SelectVideoLayer(int32_t Index);
  void SelectMusic(int32_t Index);
  void SelectRecord(int32_t Index);

  void SetIsMoving(TTimeLineLayer* Sender, TMovingMode Mode);
  int32_t GetMovingFrameIndex();
  int32_t GetMovingTrackIndex();
  TLayerTrack* FindLayerTrack(const void* Layer);
  int32_t FindLayerTrackIndex(const void* Layer);
  void BreakMoving();

private:
  // Restacks the video-layer, clip, music and voice lanes under the overlay lane.
  void StackLanesBelowOverlay();
  void ScrollMoveTo(int32_t Left, int32_t Right, int32_t Margin);
  TRect SelectionFrame(TTimeLineLayer* First, TTimeLineLayer* Last, int32_t BufferWidth) const;
  void FillFrameEdges(TBitmap32& Buffer, const TRect& R, TTimeLineLayer* Lane, bool LeftRight, bool TopBottom);

  // Keeps the buffer under the cursor: the picture's rectangle (FBmpAreaThumb) and the whole column
  // the cursor covers (FCursorUnder at FCursorUnderRect).
  void KeepAreaUnderCursor(const TBitmap32& Buffer);
  TRect CursorColumn(const TBitmap32& Buffer) const;

  TTimeLineEx* FControl = nullptr;
  TColor32 FBgColor = Color32(200, 200, 200);
  TBitmap32 FBmpAreaThumb;
  TBitmap32 FCursorUnder;
  TRect FCursorUnderRect;
  TSize FCursorBufferSize;
  double FScale = 1.0;
  int64_t FTimePosition = 0;
};
