// PlayerNewFrame: the per-frame processing of the pack player that other players share: the frame
// duration and speed settings, the blurred background that fills a clip to another aspect ratio,
// and the placement and progress of pan and zoom.
#pragma once

#include <QString>
#include <cstdint>

#include "engine/project/SplicerClass.h"
#include "platform/raster/Bitmap32.h"

// 1000000 × Den div Num µs; 40000 when either term is not above 0.
int64_t PlayerNewFrameDuration(int32_t Num, int32_t Den);
// Frame dropping for a playback speed: 10 below speed 1, else Round(Speed × 10).
int32_t PlayerNewFramedrop(double Speed);
// The video filter text switches deinterlacing on (contains " yadif").
bool PlayerNewDeinterlace(const QString& VideoFilters);

// Output canvas of the blurred background for a W × H frame: TW × TH of the output aspect holding
// the frame. False when the ratio is unset (a term below 1) or the frame is empty.
bool BlurBackgroundCanvas(int32_t W, int32_t H, const TPoint& OutRatio, int32_t& TW, int32_t& TH);
// Paints S centred on an opaque black canvas of the output aspect into Dst; with the background
// blur on and PositionTp 1 the margins are filled with blurred, darkened strips cut from the frame's
// edges: blended over the black by their transparency, or (BlendStrips false) copied plainly. False
// (Dst untouched) when the ratio is unset or S is empty.
bool PaintBlurBackground(const TBitmap32& S, TBitmap32& Dst, const TBlurInfo& B, int32_t PositionTp,
                         bool BlendStrips = true);

// What one frame of pan and zoom needs.
struct TPanZoomFrame {
  TFloatRect Rect;        // the part of the frame to show, fractions 0..1
  int32_t OW = 0, OH = 0;  // output window size
  int32_t DW = 0;         // display width of the frame at its height
  int32_t Angle = 0;      // 0, 90, 180 or 270
  bool HFlip = false, VFlip = false;
};
// Progress 0..1 of the clip's pan and zoom at APTS (µs).
float PanZoomProgress(const TVideoItem& V, int64_t APTS);
// Eased progress by the motion type (bounces with amplitude 1.3).
float PanZoomEase(TMotionType Motion, float t);
// Fills Out for a FrameW × FrameH frame at APTS. False when a rectangle has no positive finite size
// or the frame is empty: the frame is then handed on unchanged.
bool PanZoomFrameParams(const TVideoItem& V, int32_t FrameW, int32_t FrameH, int64_t APTS, TPanZoomFrame& Out);
