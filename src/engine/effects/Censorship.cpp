/*
 * Keeps a list of censored areas whose key points move a rectangle over time, and hides them on a
 * frame by mosaic, blur or flat colour. Rectangles are fractions of the frame in the orientation
 * held by TCensors: GetRect interpolates between key points, GetRectOriented turns the result to
 * the frame's orientation, and CensorAreaPixels makes pixels of it for both DrawnArea and
 * DrawCensure. The search in GetRect needs key points in ascending time, which AddKeyPoint keeps
 * by where it inserts. Areas are drawn in list order on the same bitmap, so a later one works on
 * what earlier ones left.
 */
#include "engine/effects/Censorship.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/effects/GaussianBlur.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxFlatFilter.h"

namespace {

// The middle fifth of the frame in both directions: on 1920 x 1080 it covers 768 .. 1152 by 432 ..
// 648.
constexpr TFloatRect CensorDefaultRect(0.4f, 0.4f, 0.6f, 0.6f);
// The largest side of a work picture scaled to SrcSize (an editing preview, far smaller): a stored
// size beyond any picture cannot make a drawing allocate gigabytes.
constexpr int32_t CensorMaxWorkSide = 4096;

// The rectangle of a key point, copied byte for byte: the packed field may be misaligned, so no
// reference is ever bound to it.
TFloatRect CensorKeyRect(const TCensorKeyPoint& P) {
  TFloatRect r;
  std::memcpy(&r, reinterpret_cast<const char*>(&P) + offsetof(TCensorKeyPoint, Rect), sizeof r);
  return r;
}

// Compares the sides instead of testing for zeros, because orienting moves an empty rectangle: a
// quarter turn makes (0, 0, 0, 0) into (1, 0, 1, 0), which still has no width.
bool CensorRectEmpty(const TFloatRect& R) { return R.Left == R.Right || R.Top == R.Bottom; }

// Round(Size x Fraction) cut to 0 .. Size; a fraction that is not a number gives 0.
int32_t CensorPixel(int32_t Size, float Fraction) {
  const double v = static_cast<double>(Size) * static_cast<double>(Fraction);
  if (!(v > 0)) return 0;
  // Settled before the cast, since converting a double beyond the int32 range is undefined.
  if (v >= Size) return Size;
  return static_cast<int32_t>(Round(v));
}

// Round(Part / Whole x Scale), kept to 1 .. CensorMaxWorkSide.
int32_t CensorScaledSide(int32_t Part, int32_t Whole, int32_t Scale) {
  // A region 768 wide on a 1920 wide frame becomes 256 wide for a source width of 640. Whole must
  // not be 0.
  const double v = static_cast<double>(Part) / Whole * Scale;
  if (!(v >= 1)) return 1;
  if (v >= CensorMaxWorkSide) return CensorMaxWorkSide;
  return static_cast<int32_t>(Round(v));
}

// Resamples B to W x H with a resampler of class Class, through Tmp.
void CensorResample(TBitmap32& B, TBitmap32& Tmp, int32_t W, int32_t H, TResamplerClass Class) {
  if (B.Width() == W && B.Height() == H) return;
  B.SetResampler(TResampler(Class));
  B.SetDrawMode(dmOpaque);
  Tmp.SetSize(W, H);
  // Tmp is reused with changing sizes, so the clip rectangle has to follow the new one; the same
  // holds for B below.
  Tmp.ResetClipRect();
  Tmp.Draw(Tmp.BoundsRect(), B.BoundsRect(), B);
  B.AssignPixels(Tmp);
  B.ResetClipRect();
}

}  // namespace

// --- Key points ---------------------------------------------------------------------------------------

TCensorArea::TCensorArea(TCensors* AParent) : FParent(AParent) { AddKeyPointDefault(); }

// Returns the index of the point for ATime. An existing point at that time is made visible and
// reused instead of doubled. CensorNoTime appends a point one unit after the last, 500 being
// followed by 501, with the last point's rectangle.
int32_t TCensorArea::AddKeyPoint(int64_t ATime) {
  TCensorKeyPoint point;
  if (ATime == CensorNoTime) {
    if (FCensorKeyPoints.empty()) {
      point.Time = 0;
      point.Rect = CensorDefaultRect;
    } else {
      point.Time = SatAdd(FCensorKeyPoints.back().Time, 1);
      point.Rect = CensorKeyRect(FCensorKeyPoints.back());
    }
    FCensorKeyPoints.push_back(point);
    return Count() - 1;
  }
  for (int32_t i = 0; i < Count(); ++i)
    if (FCensorKeyPoints[static_cast<size_t>(i)].Time == ATime) {
      FCensorKeyPoints[static_cast<size_t>(i)].Visible = true;
      return i;
    }
  point.Time = ATime;
  if (FCensorKeyPoints.empty()) {
    point.Rect = CensorDefaultRect;
    FCensorKeyPoints.push_back(point);
    return 0;
  }
  for (int32_t k = 0; k < Count(); ++k)
    if (FCensorKeyPoints[static_cast<size_t>(k)].Time > ATime) {
      // The new point takes the rectangle the area already has at that time, so inserting it does
      // not bend the movement. Before the first point GetRect gives nothing, so the first
      // rectangle is copied; AddPoint makes GetRect interpolate even when the preceding point is
      // hidden.
      point.Rect = k == 0 ? CensorKeyRect(FCensorKeyPoints[0]) : GetRect(ATime, 0, true);
      FCensorKeyPoints.insert(FCensorKeyPoints.begin() + k, point);
      return k;
    }
  point.Rect = CensorKeyRect(FCensorKeyPoints.back());
  FCensorKeyPoints.push_back(point);
  return Count() - 1;
}

void TCensorArea::Delete(int32_t Index) {
  // The last remaining key point cannot be deleted, so an area keeps a rectangle; Clear likewise
  // leaves the first.
  if (Count() < 2 || Index < 0 || Index >= Count()) return;
  FCensorKeyPoints.erase(FCensorKeyPoints.begin() + Index);
}

void TCensorArea::Clear() {
  if (Count() > 1) FCensorKeyPoints.resize(1);
}

// The pointer leads into the container and must not be kept across calls that add or delete key
// points. An index out of range gives null.
PCensorKeyPoint TCensorArea::GetCensorKeyPoint(int32_t Index) {
  return Index >= 0 && Index < Count() ? &FCensorKeyPoints[static_cast<size_t>(Index)] : nullptr;
}

const TCensorKeyPoint* TCensorArea::GetCensorKeyPoint(int32_t Index) const {
  return Index >= 0 && Index < Count() ? &FCensorKeyPoints[static_cast<size_t>(Index)] : nullptr;
}

// Finds the first key point at ATime or, with a frame duration, inside the frame that holds ATime;
// -1 when there is none. List order decides, so an earlier point of the same frame wins over one
// exactly at ATime.
int32_t TCensorArea::GetPointIndex(int64_t ATime, int32_t AFrameDuration) const {
  int64_t start = 0, length = 0;
  if (AFrameDuration > 0) {
    // 128-bit products: ATime x 1000 cannot overflow.
    const __int128 d = AFrameDuration;
    // The frame's start, rounded down: duration 40000 and time 95 give 95000 / 40000 = 2 frames,
    // so start 80 and length 40.
    start = static_cast<int64_t>(static_cast<__int128>(ATime) * 1000 / d * d / 1000);
    length = AFrameDuration / 1000;
    // The truncated length can end the frame too early: duration 33367 and time 100 give start 66
    // and length 33, ending at 99. Moving on to 99 makes the span contain ATime again.
    if (SatAdd(start, length) <= ATime) start = SatAdd(start, length);
  }
  for (int32_t i = 0; i < Count(); ++i) {
    const int64_t t = FCensorKeyPoints[static_cast<size_t>(i)].Time;
    if (t == ATime || (AFrameDuration > 0 && t >= start && t < SatAdd(start, length))) return i;
  }
  return -1;
}

// Gives the rectangle at ATime in the stored orientation, or a default one when the area is not
// shown. A key point within the frame's span decides alone; otherwise the points on both sides of
// ATime are blended.
TFloatRect TCensorArea::GetRect(int64_t ATime, int32_t AFrameDuration, bool AddPoint) const {
  if (ATime == CensorNoTime || FCensorKeyPoints.empty()) return {};
  const int64_t frameEnd = SatAdd(ATime, AFrameDuration);
  int32_t later = Count();
  for (int32_t i = 0; i < Count(); ++i) {
    const TCensorKeyPoint& p = FCensorKeyPoints[static_cast<size_t>(i)];
    if (AFrameDuration == 0) {
      if (p.Time == ATime) return CensorKeyRect(p);
    } else if (p.Time >= ATime && p.Time < frameEnd) {
      // A hidden key point inside the span hides the area for this frame, even if the point before
      // it is visible.
      return p.Visible ? CensorKeyRect(p) : TFloatRect();
    }
    if (p.Time > ATime) {
      // The first point past ATime; the one before it is then the latest at or before ATime. If
      // none is found, later stays Count().
      later = i;
      break;
    }
  }
  // Before its first key point the area is not shown.
  if (later == 0) return {};
  const TCensorKeyPoint& p = FCensorKeyPoints[static_cast<size_t>(later - 1)];
  // After the last key point its rectangle and visibility hold on.
  if (later == Count()) return p.Visible ? CensorKeyRect(p) : TFloatRect();
  // A hidden point hides the whole stretch up to the next one, unless a rectangle is wanted for a
  // new point.
  if (!p.Visible && !AddPoint) return {};
  const TCensorKeyPoint& q = FCensorKeyPoints[static_cast<size_t>(later)];
  if (q.Time <= p.Time) return CensorKeyRect(p);
  // Converted before subtracting, so distant times cannot overflow int64. Between times 0 and
  // 1000, time 250 gives t = 0.25, and sides at 0.2 and 0.6 blend to 0.3.
  const double t = (static_cast<double>(ATime) - static_cast<double>(p.Time)) /
                   (static_cast<double>(q.Time) - static_cast<double>(p.Time));
  const auto mix = [t](float a, float b) { return static_cast<float>(a + (static_cast<double>(b) - a) * t); };
  const TFloatRect pr = CensorKeyRect(p), qr = CensorKeyRect(q);
  return TFloatRect(mix(pr.Left, qr.Left), mix(pr.Top, qr.Top), mix(pr.Right, qr.Right), mix(pr.Bottom, qr.Bottom));
}

TFloatRect TCensorArea::GetRectOriented(int64_t ATime, int32_t AFrameDuration, int32_t CurentAngleRotate,
                                        bool CurentHFlip, bool CurentVFlip) const {
  const TFloatRect r = GetRect(ATime, AFrameDuration, false);
  if (!FParent) return r;
  return OrientCensorRect(r, FParent->AngleRotate, FParent->HFlip, FParent->VFlip, CurentAngleRotate, CurentHFlip,
                          CurentVFlip);
}

TFloatRect OrientCensorRect(const TFloatRect& R, int32_t FromAngle, bool FromHFlip, bool FromVFlip, int32_t ToAngle,
                            bool ToHFlip, bool ToVFlip) {
  // The turn in quarters between both orientations. From 270 to 0 degrees gives -3, the same turn
  // as +1, which is why the cases come in pairs. One quarter takes (0.1, 0.2, 0.3, 0.4) to (0.6,
  // 0.1, 0.8, 0.3).
  const int64_t q = Round(ToAngle / 90.0) - Round(FromAngle / 90.0);
  TFloatRect r = R;
  if (q == 1 || q == -3)
    r = TFloatRect(1 - R.Bottom, R.Left, 1 - R.Top, R.Right);
  else if (q == 2 || q == -2)
    r = TFloatRect(1 - R.Right, 1 - R.Bottom, 1 - R.Left, 1 - R.Top);
  else if (q == 3 || q == -1)
    r = TFloatRect(R.Top, 1 - R.Right, R.Bottom, 1 - R.Left);
  // Flips are applied after the turn, and just where the two orientations differ. Swapping the
  // mirrored sides keeps Left below Right.
  if (FromHFlip != ToHFlip) r = TFloatRect(1 - r.Right, r.Top, 1 - r.Left, r.Bottom);
  if (FromVFlip != ToVFlip) r = TFloatRect(r.Left, 1 - r.Bottom, r.Right, 1 - r.Top);
  return r;
}

// Widens the block until Width - 1 is no multiple of it: width 21 and block 5 give 6, since 20
// divides by 5 but not by 6.
int32_t CensorMosaicBlockWidth(int32_t Width, int32_t Block) {
  int32_t block = std::max(Block, 1);
  // Ends at the latest once the block passes Width - 1.
  if (Width >= 2)
    while ((Width - 1) % block == 0) ++block;
  return block;
}

TPoint CensorBlurWorkSize(int32_t Width, int32_t Height, int32_t Radius) {
  // The blur runs on a picture reduced by half the radius, at least by 2 and not below 20 pixels a
  // side: 640 x 360 with radius 10 is divided by 5 to 128 x 72.
  const int32_t d = std::max(std::max(Radius, 1) / 2, 2);
  return TPoint(std::max(Width / d, 20), std::max(Height / d, 20));
}

// --- The list -----------------------------------------------------------------------------------------

TCensors::~TCensors() = default;

int32_t TCensors::AddCensorship() {
  // One more than the largest number in use: areas 1 and 3 are followed by 4. Once the area with
  // the largest number is deleted, that number is given out again.
  int32_t largest = 0;
  for (const auto& a : FCensorAreas) largest = std::max(largest, a->FID);
  auto area = std::make_unique<TCensorArea>(this);
  area->FID = largest + 1;
  FCensorAreas.push_back(std::move(area));
  return Count() - 1;
}

int32_t TCensors::AddCensorshipAt(int64_t ATime) {
  const int32_t index = AddCensorship();
  // Relies on the TCensorArea constructor having made the first key point.
  FCensorAreas.back()->FCensorKeyPoints[0].Time = ATime;
  return index;
}

void TCensors::Delete(int32_t Index) {
  if (Index >= 0 && Index < Count()) FCensorAreas.erase(FCensorAreas.begin() + Index);
}

void TCensors::Clear() { FCensorAreas.clear(); }

TCensorArea* TCensors::GetCensorArea(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FCensorAreas[static_cast<size_t>(Index)].get() : nullptr;
}

// Tells whether drawing could have any effect at some time, without looking at a particular one;
// DrawnArea and DrawCensure use it to leave early.
bool TCensors::Active() const {
  for (const auto& a : FCensorAreas)
    if (a->Visible)
      for (const TCensorKeyPoint& p : a->FCensorKeyPoints)
        if (p.Visible) return true;
  return false;
}

bool TCensors::ActiveMosaic() const {
  for (const auto& a : FCensorAreas)
    if (a->Visible && a->FCensorMode == tcmMosaic)
      for (const TCensorKeyPoint& p : a->FCensorKeyPoints)
        if (p.Visible) return true;
  return false;
}

void TCensors::Assign(const TCensors& ACensors) {
  if (&ACensors == this) return;
  Clear();
  AngleRotate = ACensors.AngleRotate;
  HFlip = ACensors.HFlip;
  VFlip = ACensors.VFlip;
  SrcSize = ACensors.SrcSize;
  for (const auto& src : ACensors.FCensorAreas) {
    // Areas are rebuilt rather than shared, so that each one's FParent is this list, whose
    // orientation GetRectOriented reads. A new area field must be added here and in AreasEqual.
    auto a = std::make_unique<TCensorArea>(this);
    a->FID = src->FID;
    a->FCensorShape = src->FCensorShape;
    a->FCensorMode = src->FCensorMode;
    a->Visible = src->Visible;
    a->Pixelization = src->Pixelization;
    a->Intensity = src->Intensity;
    a->BlurRadius = src->BlurRadius;
    a->Color = src->Color;
    a->FCensorKeyPoints = src->FCensorKeyPoints;
    FCensorAreas.push_back(std::move(a));
  }
}

// The caller must have checked that both lists have the same Count(), because Other is indexed
// without a test. Order matters: the same areas in another order are unequal.
bool TCensors::AreasEqual(const TCensors& Other) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TCensorArea& a = *FCensorAreas[static_cast<size_t>(i)];
    const TCensorArea& b = *Other.FCensorAreas[static_cast<size_t>(i)];
    if (a.FID != b.FID || a.FCensorShape != b.FCensorShape || a.FCensorMode != b.FCensorMode ||
        a.Visible != b.Visible || a.Pixelization != b.Pixelization || a.Intensity != b.Intensity ||
        a.BlurRadius != b.BlurRadius || a.Color != b.Color || a.Count() != b.Count())
      return false;
    for (int32_t k = 0; k < a.Count(); ++k) {
      const TCensorKeyPoint& p = a.FCensorKeyPoints[static_cast<size_t>(k)];
      const TCensorKeyPoint& q = b.FCensorKeyPoints[static_cast<size_t>(k)];
      const TFloatRect pr = CensorKeyRect(p), qr = CensorKeyRect(q);
      if (p.Time != q.Time || p.Visible != q.Visible || !(pr == qr)) return false;
    }
  }
  return true;
}

bool TCensors::IsEqual(const TCensors* ACensors) const {
  if (!ACensors) return Count() == 0;
  // Two empty lists are equal whatever their angle and source size, and a null list counts as
  // empty.
  if (ACensors->Count() == 0) return Count() == 0;
  if (AngleRotate != ACensors->AngleRotate || Count() != ACensors->Count() || !(SrcSize == ACensors->SrcSize))
    return false;
  return AreasEqual(*ACensors);
}

// Unlike IsEqual it leaves SrcSize out, so the same areas for another preview size still match.
bool TCensors::IsEqualToTracking(const TCensors* ACensors) const {
  if (!ACensors) return Count() == 0;
  if (AngleRotate != ACensors->AngleRotate || Count() != ACensors->Count()) return false;
  return AreasEqual(*ACensors);
}

void TCensors::RecalcAreas(int32_t NewAngle, bool NewHFlip, bool NewVFlip) {
  for (auto& a : FCensorAreas)
    for (TCensorKeyPoint& p : a->FCensorKeyPoints) {
      p.Rect = OrientCensorRect(CensorKeyRect(p), AngleRotate, HFlip, VFlip, NewAngle, NewHFlip, NewVFlip);
    }
  // Updated after the loop, because the conversion of each key point starts from the old
  // orientation.
  AngleRotate = NewAngle;
  HFlip = NewHFlip;
  VFlip = NewVFlip;
}

void TCensors::MoveUp(int32_t Index) {
  if (Index >= 1 && Index < Count()) std::swap(FCensorAreas[static_cast<size_t>(Index)], FCensorAreas[static_cast<size_t>(Index - 1)]);
}

void TCensors::MoveDown(int32_t Index) {
  if (Index >= 0 && Index < Count() - 1)
    std::swap(FCensorAreas[static_cast<size_t>(Index)], FCensorAreas[static_cast<size_t>(Index + 1)]);
}

// --- Drawing ------------------------------------------------------------------------------------------

void TCensors::MaskApply(TBitmap32& ABitmap, const TBitmap32& AMask) {
  // Lowers a pixel's alpha to the mask's low byte and does not raise it: alpha 255 under mask 0
  // becomes 0, alpha 100 under 255 stays 100. Pixels outside the mask count as 255 and stay as
  // they are.
  for (int32_t y = 0; y < ABitmap.Height(); ++y) {
    TColor32* row = ABitmap.ScanLine(y);
    const TColor32* mask = y < AMask.Height() ? AMask.ScanLine(y) : nullptr;
    for (int32_t x = 0; x < ABitmap.Width(); ++x) {
      const uint32_t m = mask && x < AMask.Width() ? (mask[x] & 0xFF) : 255u;
      if ((row[x] >> 24) > m) row[x] = (row[x] & 0x00FFFFFFu) | (m << 24);
    }
  }
}

namespace {

// The pixels an area covers on a frame at ATime; empty when it is not drawn then.
TRect CensorAreaPixels(const TCensorArea& Area, int32_t FrameW, int32_t FrameH, int64_t ATime, int32_t AFrameDuration,
                       int32_t Angle, bool HFlip, bool VFlip) {
  if (!Area.Visible || Area.Mode() > tcmColor) return TRect();
  // Times before 0 are drawn as time 0.
  const TFloatRect r = Area.GetRectOriented(std::max<int64_t>(ATime, 0), AFrameDuration, Angle, HFlip, VFlip);
  if (CensorRectEmpty(r)) return TRect();
  const TRect px(CensorPixel(FrameW, r.Left), CensorPixel(FrameH, r.Top), CensorPixel(FrameW, r.Right),
                 CensorPixel(FrameH, r.Bottom));
  return px.IsEmpty() ? TRect() : px;
}

}  // namespace

TRect TCensors::DrawnArea(int32_t FrameWidth, int32_t FrameHeight, int64_t ATime, int32_t AFrameDuration,
                          int32_t CurentAngleRotate, bool CurentHFlip, bool CurentVFlip) const {
  TRect All;
  if (!Active() || FrameWidth <= 0 || FrameHeight <= 0) return All;
  for (const auto& Area : FCensorAreas) {
    const TRect px = CensorAreaPixels(*Area, FrameWidth, FrameHeight, ATime, AFrameDuration, CurentAngleRotate,
                                      CurentHFlip, CurentVFlip);
    if (px.IsEmpty()) continue;
    // The first rectangle is taken as it is; joining it with the empty start value would stretch
    // the result to that value's corner.
    All = All.IsEmpty() ? px
                        : TRect(std::min(All.Left, px.Left), std::min(All.Top, px.Top), std::max(All.Right, px.Right),
                                std::max(All.Bottom, px.Bottom));
  }
  return All;
}

void TCensors::DrawCensure(TBitmap32& ABitmap, int64_t ATime, int32_t AFrameDuration, int32_t CurentAngleRotate,
                           bool CurentHFlip, bool CurentVFlip) const {
  try {
    if (!Active() || ABitmap.Empty()) return;
    const int32_t frameW = ABitmap.Width(), frameH = ABitmap.Height();
    // With a source size set, the effect runs at the size the region has in that picture, so block
    // size and blur radius are measured in its pixels and look alike on a larger frame.
    const bool scaled = SrcSize.X > 0 && SrcSize.Y > 0;
    // Shared by every area of this call.
    TBitmap32 work, tmp, mask;
    for (int32_t i = 0; i < Count(); ++i) {
      const TCensorArea& area = *FCensorAreas[static_cast<size_t>(i)];
      const TRect px =
          CensorAreaPixels(area, frameW, frameH, ATime, AFrameDuration, CurentAngleRotate, CurentHFlip, CurentVFlip);
      if (px.IsEmpty()) continue;
      // Caught per area, so a failure in one does not keep the following areas from being drawn.
      try {
        if (OnBeforeDrawArea) OnBeforeDrawArea(i);
        const int32_t regionW = px.Width(), regionH = px.Height();
        work.SetSize(regionW, regionH);
        work.ResetClipRect();
        // The work bitmap is shared, and an ellipse drawn before has left it in blend mode.
        work.SetDrawMode(dmOpaque);
        work.SetMasterAlpha(255);
        for (int32_t y = 0; y < regionH; ++y)
          std::copy_n(ABitmap.ScanLine(px.Top + y) + px.Left, regionW, work.ScanLine(y));
        if (scaled)
          CensorResample(work, tmp, CensorScaledSide(regionW, frameW, SrcSize.X),
                         CensorScaledSide(regionH, frameH, SrcSize.Y), TResamplerClass::TLinearResampler);
        switch (area.FCensorMode) {
          case tcmMosaic: {
            const int32_t block = std::max<int32_t>(area.Pixelization, 1);
            PixelateBitmap32(work, CensorMosaicBlockWidth(work.Width(), block), block);
            break;
          }
          case tcmBlur: {
            const int32_t radius = std::max<int32_t>(area.BlurRadius, 1);
            const TPoint small = CensorBlurWorkSize(work.Width(), work.Height(), radius);
            CensorResample(work, tmp, small.X, small.Y, TResamplerClass::TDraftResampler);
            GaussianBlurBitmap32(work, radius);
            CensorResample(work, tmp, regionW, regionH, TResamplerClass::TDraftResampler);
            // The reduced and blurred picture may carry other alpha values; the region has to
            // cover what lies beneath it completely.
            work.ResetAlpha(255);
            break;
          }
          case tcmColor:
            work.Clear(Color32(area.Color));
            work.ResetAlpha(255);
            break;
        }
        // Brings mosaic and colour back from the source scale. After a blur the size already fits
        // and the call returns at once.
        CensorResample(work, tmp, regionW, regionH, TResamplerClass::TDraftResampler);
        work.SetDrawMode(dmOpaque);
        if (area.FCensorShape == tcsEllipse) {
          mask.SetSize(regionW, regionH);
          mask.Clear(0xFF000000u);
          {
            // The view draws straight into the mask's pixels. The block ends the painter before
            // MaskApply reads them.
            QImage view = mask.ImageView();
            QPainter painter(&view);
            painter.setPen(Qt::NoPen);
            // White sets the low byte to 255 inside the ellipse; outside it stays 0 from the
            // clearing above.
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(0, 0, regionW, regionH));
          }
          // Blending makes the alpha count, so the frame stays visible in the corners around the
          // ellipse.
          work.SetDrawMode(dmBlend);
          MaskApply(work, mask);
        }
        ABitmap.Draw(px.Left, px.Top, work);
      } catch (...) {
        // The area could not be drawn: hide its region with its colour rather than show it.
        try {
          ABitmap.FillRectS(px, Color32(area.Color) | 0xFF000000u);
        } catch (...) {
        }
      }
    }
  } catch (...) {
  }
}

void TCensors::DrawCensureBitmap(QImage& ABitmap, int64_t ATime, int32_t AFrameDuration, int32_t CurentAngleRotate,
                                 bool CurentHFlip, bool CurentVFlip) const {
  try {
    if (!Active() || ABitmap.isNull()) return;
    const QImage::Format format = ABitmap.format();
    TBitmap32 b;
    b.FromImage(ABitmap);
    DrawCensure(b, ATime, AFrameDuration, CurentAngleRotate, CurentHFlip, CurentVFlip);
    QImage result = b.ToImage();
    // Hands the picture back in the format it came in, as the drawing works on a 32-bit copy.
    ABitmap = format == QImage::Format_ARGB32 ? result : result.convertToFormat(format);
  } catch (...) {
  }
}
