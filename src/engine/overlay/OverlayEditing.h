// Layer editing rules that need no window: how the other layers of a multi-layer title follow a
// dragged one, and how a dropped layer is kept within reach on the page. All are pure (any thread).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

// What the handle a layer is dragged by does: 5 the body (move), 10 the rotation handle, 1 to 4 and
// 6 to 9 the resize handles; anything else is no drag.
enum class TDragHandleKind : uint8_t { None, Move, Rotate, Resize };
TDragHandleKind DragHandleKind(int32_t Corner);

// New / Old, or 1 when that is no finite number (an old size of zero, a size not finite).
double SizeRatio(double New, double Old);

// One mouse move of a dragged layer A, worked out once for all its followers: from A's remembered
// position Old and angle OldAngle to its position Now and angle NowAngle.
struct TGroupStep {
  TDragHandleKind Kind = TDragHandleKind::None;
  TFloatRect Old;  // A's remembered position
  TFloatRect Now;  // A's position now
  double Dx = 0, Dy = 0;  // move and resize: the shift of the top-left corner
  double Rx = 1, Ry = 1;  // resize: the size ratios
  double DAngle = 0;      // rotation: degrees
};
TGroupStep MakeGroupStep(int32_t Corner, const TFloatRect& Old, float OldAngle, const TFloatRect& Now, float NowAngle);

// Where a follower whose position is Q goes for Step; a rotation also turns it by Step.DAngle.
TFloatRect FollowerPosition(const TGroupStep& Step, const TFloatRect& Q);

// A dropped layer at Location kept overlapping the page (format size Format) by at least five view
// units (view scale Scale) on each side: the top, then the left edge moved, the size kept. Returns
// whether it moved.
bool KeepLayerOnPage(TFloatRect& Location, const TFloatPoint& Scale, const TFloatPoint& Format);

// ---- Video layers ----

// The angle a video layer gets from a clip turned by Rotation degrees: 90 gives -90, 180 gives 180,
// 270 and -90 give 90; any other turn leaves Current.
float VideoLayerAngleFromClipTurn(int32_t Rotation, float Current);
// The turn a clip gets back from a video layer at Angle (rounded to whole degrees): 90 gives 270,
// -90 and 270 give 90, 180 gives 180; 0 gives 0 only when the video carries a rotation tag
// (MetaAngle not 0); any other angle leaves Current.
int32_t ClipTurnFromVideoLayerAngle(float Angle, int32_t MetaAngle, int32_t Current);

// One storyboard clip as the move to the video-layer lane sees it.
struct TClipWalkItem {
  bool Selected = false;
  bool Video = false;
  int64_t CutLength = 0;  // ms of the source, no speed applied
};
// Where each selected video clip's layer starts when the selection is dropped at TimeUp: the first at
// TimeUp, each later clip after the source lengths of the clips between (clips before the first
// selected one count for nothing). Pairs of (clip index, start ms), in storyboard order.
struct TClipWalkStart {
  int32_t Index = 0;
  int64_t Start = 0;
};
std::vector<TClipWalkStart> VideoLayerStarts(const std::vector<TClipWalkItem>& Clips, int64_t TimeUp);

// ---- The volume of a video layer ----

// A bar position (0 .. 1000, clamped) as the track's level: AudioVolume 0 .. 128, GainVolume 0 .. 6
// and the percentage shown. 500 is 100 %, 1000 is 600 %.
struct TLayerVolume {
  int32_t AudioVolume = 128;
  double GainVolume = 1;
  double Percent = 100;
};
TLayerVolume LayerVolumeFromBar(int32_t Position);
// The bar position of a typed percentage (at most MaxValue, never below 0), clamped to 0 .. 1000.
int32_t LayerVolumeBarFromPercent(double Percent, double MaxValue);
// The bar position of a stored level; a gain that is no finite number counts as 1; clamped to
// 0 .. 1000.
int32_t LayerVolumeBarFromTrack(int32_t AudioVolume, double GainVolume);

// ---- The animation browsers of the text and picture pages ----

// The item of an in-animation browser that shows Set: 0 for the empty set, 1 .. 13 for the one-kind
// sets of the table, 14 for atCharByCharIn in the text page's browser only; -1 for any other set (a
// set of several kinds, or a kind the browser does not show).
int32_t AnimationInBrowserItem(uint32_t Set, bool TextBrowser);
// The same for an out-animation browser: 0 .. 10.
int32_t AnimationOutBrowserItem(uint32_t Set);
// The set an in-animation (or out-animation) browser item stands for; the empty set for item 0 and
// for an item outside the table.
uint32_t AnimationOfInBrowserItem(int32_t Item, bool TextBrowser);
uint32_t AnimationOfOutBrowserItem(int32_t Item);

// The highest kind number of each animation browser's pictures (item 0 is "none"): text in 14,
// text out 10, picture in 13, picture out 10. Browser is 0 text in, 1 text out, 2 picture in,
// 3 picture out.
int32_t AnimationBrowserLastItem(int32_t Browser);
// The family the text browsers' sample pictures are drawn in: one of the fonts the program ships in
// Resources/Fonts, so the samples look the same on every machine.
inline const QString AnimationSampleFamily = QStringLiteral("Open Sans");
// One item of an animation browser: its picture's file name (no folder) and whether the folder
// holds it (else a placeholder stands in).
struct TAnimationBrowserItem {
  QString Name;
  bool Present = false;
};
// The items of an animation browser whose folder holds the ".png" names Names: item i is "i.png"
// for every i from 0 up to the larger of LastIndex and the highest number among the names (missing
// ones absent), so that each picture sits on its own kind's item; names that are no number (or a
// number far past LastIndex) follow, sorted.
std::vector<TAnimationBrowserItem> AnimationBrowserItems(const QStringList& Names, int32_t LastIndex);
