// SplicerClass: the clip items of the project and the records the players read from them.
//
// Only what the media players use is here so far: the clip item's fields, kinds and playing
// duration, its placement, crop, pan-and-zoom and blurred-background records, the easing functions
// and the rectangle sizes. The project model fills in the rest.
#pragma once

#include <cstdint>
#include <memory>

#include "Units/effects/Censorship.h"
#include "Units/media/vx_FFmpegType.h"
#include "platform/base/Types.h"

enum TMotionType : uint8_t { mtLinear, mtSineInOut, mtBounceOut, mtBounceInOut, mtCubicIn, mtCubicOut };
enum TFilterMode : uint8_t { fmOff, fmBiLine, fmThreeLine };

// Placement of a clip in the frame: Tp 1 = fit into the frame with margins, 0 = stretch.
struct TPositionInfo {
  int32_t Tp = 1;
  double X = 0, Y = 0, Width = 0, Height = 0;
};

struct TPanZoomInfo {
  bool Apply = false;
  QString PresetName;
  int32_t PresetIndex = 0;
  TMotionType TpMotion = mtLinear;
  TFloatRect RectBgn{0, 0, 1, 1};  // fractions 0..1 of the picture
  TFloatRect RectEnd{0, 0, 1, 1};
  int64_t TimeBgn = -1;   // ms; negative = the whole clip
  int64_t Duration = -1;  // ms; negative = the whole clip
  TFilterMode FilterMode = fmThreeLine;
  TFloatRect PaintRect;
};

struct TBlurInfo {
  bool UseBackgroundBlur = false;
  double BlurRadius = 6.0;
  double BlurScale = 1.0;
  bool BlurFlip = false;
  uint8_t BlurTransparent = 127;
  TPoint OutRatio{-1, -1};  // output aspect, width and height; (-1, -1) unset
};

enum TVideoItemType : int32_t { tiVideo = 1, tiPhoto = 2, tiSlide = 3, tiTitle = 4 };

// A storyboard clip.
class TVideoItem {
public:
  explicit TVideoItem(TVideoItemType AType) : TypeItem(AType) {}
  virtual ~TVideoItem() = default;
  TVideoItem(const TVideoItem&) = delete;
  TVideoItem& operator=(const TVideoItem&) = delete;

  // The duration after the clip's cuts, in ms.
  virtual int64_t PlayingDuration() const { return Duration; }
  // The clip's rotation (0, 90, 180 or 270; -90 also occurs) and its flips.
  int32_t GetAngleRotate() const { return AngleRotate; }
  int32_t GetAngleRotateAndFlips(bool& AHFlip, bool& AVFlip) const {
    AHFlip = HFlip;
    AVFlip = VFlip;
    return AngleRotate;
  }

  TVideoItemType TypeItem;
  int64_t Duration = 0;  // ms
  int64_t CutBegin = 0;  // ms into the source
  std::unique_ptr<TCensors> FCensors;
  TPositionInfo PositionInfo;
  TCropInfo CropInfo;
  TPanZoomInfo PanZoomInfo;
  TBlurInfo BlurInfo;
  QString EffectsQtData;
  QString LayersData;
  QString FPlxTempDir;
  TFloatPoint VideoSize;  // display size of a video
  TPoint DARInfo{0, 0};
  TPoint DARUserInfo{0, 0};
  double FFrameDuration = 0;  // ms
  // Rotation and flips as stored; the effects text is not read yet.
  int32_t AngleRotate = 0;
  bool HFlip = false;
  bool VFlip = false;
};

class TVideoItemFile : public TVideoItem {
public:
  TVideoItemFile() : TVideoItem(tiVideo) {}
};
class TVideoItemPhoto : public TVideoItem {
public:
  TVideoItemPhoto() : TVideoItem(tiPhoto) {}
};
class TVideoItemSlide : public TVideoItem {
public:
  TVideoItemSlide() : TVideoItem(tiSlide) {}
};
class TVideoItemTitles : public TVideoItem {
public:
  TVideoItemTitles() : TVideoItem(tiTitle) {}
};

// Easing of progress values in 0..1.
float EaseSineInOut(float t);
float EaseCubicIn(float t);
float EaseCubicOut(float t);
float EaseBounceOut(float t, float Amplitude);
float EaseBounceInOut(float t, float Amplitude);

inline float FloatRectWidth(const TFloatRect& R) { return R.Right - R.Left; }
inline float FloatRectHeight(const TFloatRect& R) { return R.Bottom - R.Top; }
inline int32_t RectWidth(const TRect& R) { return R.Right - R.Left; }
inline int32_t RectHeight(const TRect& R) { return R.Bottom - R.Top; }
