// The overlay canvas's rules that need no window: the escaping of the layer template inside the
// project, the frame size of a clip, the canvas's place over the player, one layer's state at a
// playhead time, and which controls of the layer pages fit the selection. All are pure (any thread).
#pragma once

#include <QString>
#include <cstdint>
#include <map>

#include "engine/timeline/TimeLineClasses.h"
#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxLayer.h"

class TPlxPage;
class TPlxView;

// ---- The layer template inside the project ----

// The document text made safe for the project's XML: a leading U+FEFF becomes the three characters
// U+043F U+00BB U+0457, then every U+043F, U+00BB, U+0457, "<" and ">" is written as "&п;", "&»;",
// "&ї;", "&#60;" and "&#62;" (in that order, each replacing all).
QString EscapeLayersTemplate(QString Text);
// The same five replacements undone in the same order; the three leading characters stay.
QString UnescapeLayersTemplate(QString Text);

// ---- Frame sizes and placement ----

// What the frame size of a clip is made of.
struct TClipFrameSizeIn {
  TPoint Own;                // the clip's own size (video, photo, slide or title)
  bool IsVideo = false;      // a video clip (kind 1)
  bool Placed = false;       // a video clip placed with its own size (placement kind 2)
  TPoint PlacedSize;         // that placement's width and height
  TPoint Ratio;              // the project's ratio (0, 0 when automatic)
  int32_t VideoWidth = 0;    // the window's fallback video size
  int32_t VideoHeigth = 0;
};
// The frame size of a clip: a picture's height follows the project's ratio (else the fallback video
// size), a placed video takes its placement's size; then the size is limited (a video's shorter
// side brought into 720 .. 2160, anything else fitted into 3840 x 2160).
TPoint ClipFrameSize(const TClipFrameSizeIn& In);

struct TCanvasPlacement {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};
// The canvas's rectangle in a panel of ClientWidth x ClientHeight: the project's ratio (its width
// rounded down to a multiple of 4) or, without one, the fallback video size or 16:9 (no rounding),
// as large as the panel allows, centred.
TCanvasPlacement PlaceCanvas(int32_t ClientWidth, int32_t ClientHeight, TPoint Ratio, int32_t VideoWidth,
                             int32_t VideoHeigth);

// ---- One layer at a playhead time ----

// What the pass reads of one entry and its track, and of the layer as it stands.
struct TOverlayEntryIn {
  int64_t Time = 0;          // the playhead, ms
  int64_t CutBegin = 0;      // the track's span
  int64_t CutEnd = 0;
  int64_t TotalTitleDuration = 0;
  const TPlxRec* Rec = nullptr;
  bool LaneOn = true;        // the lane's switch is down
  bool IsActive = false;     // the layer selected on the canvas
  // The layer now.
  bool Visible = true;
  float Transparent = 0;
  TPlxLayerAnimation Kind = laNone;
  float Progress = 0;
};
// What the pass gives the layer; Changed when anything differs from what the layer has.
struct TOverlayEntryOut {
  int64_t Start = 0;         // the layer's span after the title timing
  int64_t End = 0;
  bool Visible = true;
  float Transparent = 0;
  TPlxLayerAnimation Kind = laNone;
  float Progress = 0;
  bool Changed = false;
};
// The layer's span after the title timing (Start, End) and the visibility test, for the GIF step
// that also runs for the active layer.
void OverlayEntrySpan(const TOverlayEntryIn& In, TOverlayEntryOut& Out);
// The whole step for a layer that is not the active one: span, fades, drawing kind and progress;
// Animated is set (never cleared) when the layer moves at this time; Prev and Next narrow the
// interval in which nothing changes. The stored times never make a division by zero.
void OverlayEntryPass(const TOverlayEntryIn& In, TOverlayEntryOut& Out, bool& Animated, int64_t& Prev,
                      int64_t& Next);

// ---- The layer pages' controls ----

// A control's wanted state; a flag not set leaves that property as it is.
struct TOverlayControlState {
  int8_t Enabled = -1;  // -1 untouched, 0, 1
  int8_t Visible = -1;
  int8_t Checked = -1;  // check boxes and latching buttons
};
// What decides the pages' controls.
struct TOverlayControlsIn {
  bool PageShown = false;        // the layers page is active or the options container shown
  bool TextPanelShown = false;   // the options container and the text options panel are visible
  bool TextLayer = false;        // the canvas's selected layer is a text layer
  bool PictureLayer = false;     // ... a picture layer
  bool PictureIsVideo = false;   // ... showing an overlay video
  bool TrackSelected = false;    // a layer track is selected on the timeline
  bool TrackComplex = false;     // that track holds several layers
  int32_t In = 0;                // the in-browser's selected entry
  int32_t Out = 0;               // the out-browser's selected entry
  bool RunLinePanelShown = false;  // the running-line direction panel is visible
};
struct TOverlayControlStates {
  bool Run = false;  // the refresh runs at all
  std::map<QString, TOverlayControlState> Controls;
  // Text page with no text layer: the memo's text emptied, the three colour shapes grey.
  bool ClearTextValues = false;
};
// The states of the named controls of the text or the picture page.
TOverlayControlStates ComputeOverlayControlStates(const TOverlayControlsIn& In);

// ---- The drawing order of a canvas's first page ----

// The canvas menus' four drawing-order commands (index 0 of a page's layer list is the bottom).
enum TLayerLevelMove : uint8_t { llmBackground, llmDown, llmForeground, llmUp };
// The first page of View (Page, null without one) and Active's index in its layer list; -1 without
// a page, without Active, or with Active on another page.
int32_t ActiveLayerLevel(TPlxView* View, const TPlxLayer* Active, TPlxPage*& Page);
// Where Move takes the layer at Index of Count layers: to the back 0, down max(Index - 1, 0), to
// the front the last index, up min(Index + 1, last index).
int32_t LayerLevelTarget(TLayerLevelMove Move, int32_t Index, int32_t Count);
// Whether Move is offered for the layer at Index (-1: none) of Count: to the back and down above
// index 0, to the front and up below the last index.
bool LayerLevelEnabled(TLayerLevelMove Move, int32_t Index, int32_t Count);
// Active moved by Move within View's first page; false when it is not there (nothing moves). The
// caller brackets the document's update.
bool MoveLayerLevel(TPlxView* View, TPlxLayer* Active, TLayerLevelMove Move);

// ---- Handle pictures ----

// The layer handles of View in the program's pictures from DataFolder (ending with "/"), each group
// only when its picture is there: "marker4.png" for the side handles (2, 4, 6, 8; the middle one, 5,
// drawn as none), "marker2.png" for the turning handle (10), "marker3.png" for the corner handles
// (1, 3, 7, 9) and, with Crop, "marker5.png" for the crop frame's corners; the body (0) shows the
// pointing hand. User-interface thread.
void SetViewCornerPictures(TPlxView& View, const QString& DataFolder, bool Crop);
