// Censorship: the areas that hide regions of a clip's picture over time. Each area has a shape
// (rectangle or ellipse; a mask-file area is drawn as a rectangle), a way of hiding (mosaic, blur
// or a solid colour) and key points that give its rectangle, as fractions of the frame, at moments
// of the source; between key points the rectangle moves linearly. The rectangles are stored for the
// orientation (rotation, flips) the clip had when they were edited and are mapped onto the clip's
// current orientation when drawn.
//
// Every clip item and video layer owns one TCensors; frame producers call DrawCensure on each frame
// they make, on their own threads (the classes have no lock; each call uses its own work bitmaps).
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/base/Types.h"
#include "platform/raster/Bitmap32.h"

enum TCensorShape : uint8_t { tcsRect, tcsEllipse, tcsMaskFile };
enum TCensorMode : uint8_t { tcmMosaic, tcmBlur, tcmColor };

// "No time": AddKeyPoint appends a default point; GetRect gives an empty rectangle.
inline constexpr int64_t CensorNoTime = std::numeric_limits<int64_t>::min();

#pragma pack(push, 1)
// One key point; its first 25 bytes are the form the project stores (Select is never stored).
// Rect may lie misaligned: read it by value, never bind a reference to it.
struct TCensorKeyPoint {
  int64_t Time = 0;  // milliseconds on the clip's source
  bool Visible = true;  // the area shows from this point to the next
  TFloatRect Rect;  // fractions (0 .. 1) of the frame's width and height
  bool Select = false;  // the editor's selection mark
};
#pragma pack(pop)
static_assert(sizeof(TCensorKeyPoint) == 26);
static_assert(offsetof(TCensorKeyPoint, Visible) == 8 && offsetof(TCensorKeyPoint, Rect) == 9 &&
              offsetof(TCensorKeyPoint, Select) == 25);
using PCensorKeyPoint = TCensorKeyPoint*;

class TCensors;

class TCensorArea {
public:
  // Defaults: rectangle, mosaic, block 25, blur radius 6, intensity 255, black, visible, one key
  // point at 0 ms covering (0.4, 0.4) .. (0.6, 0.6); ID -1 until the list gives one.
  explicit TCensorArea(TCensors* AParent);

  int32_t ID() const { return FID; }
  TCensorShape Shape() const { return FCensorShape; }
  void SetShape(TCensorShape Value) { FCensorShape = Value; }
  TCensorMode Mode() const { return FCensorMode; }
  void SetMode(TCensorMode Value) { FCensorMode = Value; }
  TCensors* Parent() const { return FParent; }
  int32_t Count() const { return static_cast<int32_t>(FCensorKeyPoints.size()); }

  // A point at ATime (ms): one already there is made visible; otherwise a new visible point takes
  // the rectangle interpolated there (from the next point when it comes first, from the last point
  // when it comes last, (0.4, 0.4, 0.6, 0.6) when the area has none). CensorNoTime appends a point 1 ms
  // after the last with its rectangle (time 0 and the default rectangle when it is the only one).
  // Returns the point's index.
  int32_t AddKeyPoint(int64_t ATime);
  int32_t AddKeyPointDefault() { return AddKeyPoint(CensorNoTime); }
  // Removes the point at Index while at least two are left; otherwise nothing.
  void Delete(int32_t Index);
  // Keeps only the first point.
  void Clear();
  // Removes every point (before an area is refilled).
  void ClearAll() { FCensorKeyPoints.clear(); }
  // The point at Index, nullptr out of range; valid until the point list changes.
  PCensorKeyPoint GetCensorKeyPoint(int32_t Index);
  const TCensorKeyPoint* GetCensorKeyPoint(int32_t Index) const;

  // The index of the point of the frame at ATime (ms), -1 for none: with AFrameDuration (µs) > 0 the
  // first point at ATime or inside the frame that holds ATime, otherwise only a point at ATime.
  int32_t GetPointIndex(int64_t ATime, int32_t AFrameDuration) const;
  // The area's rectangle at ATime in the stored orientation (ATime and AFrameDuration in ms); all
  // zero when the area is not shown. Between points p and q the rectangle is interpolated when p is
  // visible or AddPoint is set; q's time not after p's gives p's rectangle.
  TFloatRect GetRect(int64_t ATime, int32_t AFrameDuration, bool AddPoint) const;
  // GetRect (AddPoint false) mapped from the list's stored orientation onto the given one.
  TFloatRect GetRectOriented(int64_t ATime, int32_t AFrameDuration, int32_t CurentAngleRotate, bool CurentHFlip,
                             bool CurentVFlip) const;

  bool Visible = true;
  uint8_t Pixelization = 25;
  uint8_t BlurRadius = 6;
  uint8_t Intensity = 255;  // carried along, not used for drawing
  TColor Color = 0;

private:
  friend class TCensors;

  TCensors* FParent = nullptr;
  int32_t FID = -1;
  TCensorShape FCensorShape = tcsRect;
  TCensorMode FCensorMode = tcmMosaic;
  std::vector<TCensorKeyPoint> FCensorKeyPoints;
};

// The rectangle R (fractions) stored at the first orientation, as it lies at the second: turned by
// the difference of the quarter turns (Round(angle / 90)), then flipped where the flips differ.
TFloatRect OrientCensorRect(const TFloatRect& R, int32_t FromAngle, bool FromHFlip, bool FromVFlip, int32_t ToAngle,
                            bool ToHFlip, bool ToVFlip);

// The mosaic block width of a work picture Width pixels wide: Block (at least 1), raised while
// (Width - 1) is a multiple of it; for widths below 2 Block itself.
int32_t CensorMosaicBlockWidth(int32_t Width, int32_t Block);

// The size a blur area's work picture of Width x Height is shrunk to before it is blurred at Radius
// (below 1 acts as 1): each side divided by max(Radius div 2, 2), at least 20.
TPoint CensorBlurWorkSize(int32_t Width, int32_t Height, int32_t Radius);

class TCensors {
public:
  TCensors() = default;
  ~TCensors();
  TCensors(const TCensors&) = delete;
  TCensors& operator=(const TCensors&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FCensorAreas.size()); }
  // Appends a new area whose ID is one more than the largest in the list (1 for the first); its index.
  int32_t AddCensorship();
  // AddCensorship with the first key point at ATime.
  int32_t AddCensorshipAt(int64_t ATime);
  void Delete(int32_t Index);
  void Clear();
  TCensorArea* GetCensorArea(int32_t Index) const;

  // Some visible area has a visible key point (callers test it before drawing).
  bool Active() const;
  // The same for areas in mosaic mode.
  bool ActiveMosaic() const;

  // Clears, then copies the orientation, SrcSize and every area with its ID, settings and key points.
  void Assign(const TCensors& ACensors);
  // Equal settings and areas (flips, VideoFrameDuration and selection marks not compared); a null
  // or empty other list equals an empty one.
  bool IsEqual(const TCensors* ACensors) const;
  // IsEqual without SrcSize; an empty other list also needs the same AngleRotate.
  bool IsEqualToTracking(const TCensors* ACensors) const;
  // Re-bases every key point onto a new stored orientation and stores it.
  void RecalcAreas(int32_t NewAngle, bool NewHFlip, bool NewVFlip);
  void MoveUp(int32_t Index);
  void MoveDown(int32_t Index);

  // Lowers the alpha of every pixel of ABitmap to the blue byte of AMask at the same place (255
  // where AMask does not reach).
  static void MaskApply(TBitmap32& ABitmap, const TBitmap32& AMask);

  // Draws every visible area onto the frame at ATime (ms; AFrameDuration in ms, a still picture
  // passes 0 and 0), mapped onto the current orientation. Blocks and radii below 1 act as 1; each
  // area is drawn on its own, and one whose drawing fails is filled opaque with its Color, so the
  // areas after it are still drawn. Never raises.
  void DrawCensure(TBitmap32& ABitmap, int64_t ATime, int32_t AFrameDuration, int32_t CurentAngleRotate,
                   bool CurentHFlip, bool CurentVFlip) const;
  // The pixels DrawCensure would read and change on a FrameWidth x FrameHeight frame at ATime: the
  // smallest rectangle holding every area drawn then; empty when none is.
  TRect DrawnArea(int32_t FrameWidth, int32_t FrameHeight, int64_t ATime, int32_t AFrameDuration,
                  int32_t CurentAngleRotate, bool CurentHFlip, bool CurentVFlip) const;
  // The same on a QImage (converted to a bitmap and back to its own format).
  void DrawCensureBitmap(QImage& ABitmap, int64_t ATime, int32_t AFrameDuration, int32_t CurentAngleRotate,
                         bool CurentHFlip, bool CurentVFlip) const;

  int32_t AngleRotate = 0;
  bool VFlip = false;
  bool HFlip = false;
  TPoint SrcSize{-1, -1};  // the picture the areas were edited on; (-1, -1) unset
  int32_t VideoFrameDuration = 0;  // µs, the editing dialog's working value; not copied or stored

  // Called before each area is drawn, with its index: what it raises makes that area fail (a seam
  // for the tests of the failure fill).
  std::function<void(int32_t)> OnBeforeDrawArea;

private:
  bool AreasEqual(const TCensors& Other) const;

  std::vector<std::unique_ptr<TCensorArea>> FCensorAreas;
};
