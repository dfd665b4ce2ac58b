#include "plx/PlxView.h"

#include <algorithm>
#include <cmath>

#include "platform/raster/AffineTransformation.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImage.h"
#include "plx/PlxUtils.h"

namespace {

// Floor and ceiling of a screen coordinate, held inside the 32-bit range.
int32_t ViewCornerFloor(double Value) {
  if (!std::isfinite(Value)) return 0;
  return static_cast<int32_t>(std::clamp(std::floor(Value), -1073741824.0, 1073741824.0));
}

int32_t ViewCornerCeil(double Value) {
  if (!std::isfinite(Value)) return 0;
  return static_cast<int32_t>(std::clamp(std::ceil(Value), -1073741824.0, 1073741824.0));
}

bool ViewCornerImageEmpty(const TPlxImage* Image) { return !Image || !Image->Bitmap() || Image->Bitmap()->Empty(); }

}  // namespace

void TPlxViewCorner::Construct() {
  TPlxObject::Construct();
  mImage = TPlxImage::Create(this);
  TBitmap32* bitmap = mImage->Bitmap();
  PlxSetBitmap32Resampler(bitmap, TResamplerClass::TDraftResampler, pamTransparentEdge, TKernelClass::TCubicKernel);
  PlxSetDrawModes(bitmap, dmBlend, cmBlend);
}

void TPlxViewCorner::Destruct() {
  if (mImage) mImage->Free();
  mImage = nullptr;
  TPlxObject::Destruct();
}

QString TPlxViewCorner::ImageFileName() const { return mImage->FileName(); }

void TPlxViewCorner::SetImageFileName(const QString& Value) { mImage->LoadImageEn(Value, true); }

TRect TPlxViewCorner::HandleRect(const TFloatPoint& Point) const {
  double hw = 0, hh = 0;
  switch (Style) {
    case vcs_Rect:
      hw = hh = RectSize;
      break;
    case vcs_Image:
      if (ViewCornerImageEmpty(mImage)) return TRect();
      hw = mImage->Bitmap()->Width() / 2;
      hh = mImage->Bitmap()->Height() / 2;
      break;
    case vcs_None:
      return TRect();
  }
  return TRect(ViewCornerFloor(Point.X - hw), ViewCornerFloor(Point.Y - hh), ViewCornerCeil(Point.X + hw) + 1,
               ViewCornerCeil(Point.Y + hh) + 1);
}

void TPlxViewCorner::Paint(TBitmap32* Buffer, const TFloatPoint& Point, float Angle) {
  if (!Buffer) return;
  if (Style == vcs_Rect) {
    const TRect r = HandleRect(Point);
    Buffer->FillRectTS(r, FillColor);
    Buffer->FrameRectTS(r, StrokeColor);
  } else if (Style == vcs_Image && !ViewCornerImageEmpty(mImage)) {
    const TBitmap32& image = *mImage->Bitmap();
    const double hw = image.Width() / 2, hh = image.Height() / 2;
    TAffineTransformation t;
    t.Rotate(hw, hh, Angle);
    t.Translate(Point.X - hw, Point.Y - hh);
    Transform(*Buffer, image, t);
  }
}

TCursor TPlxViewCorner::HitTest(const TFloatPoint& Mouse, const TFloatPoint& Point) const {
  const double dx = std::fabs(double{Mouse.X} - Point.X), dy = std::fabs(double{Mouse.Y} - Point.Y);
  bool hit = false;
  if (Style == vcs_Rect)
    hit = dx <= RectSize && dy <= RectSize;
  else if (Style == vcs_Image && !ViewCornerImageEmpty(mImage))
    hit = dx <= mImage->Bitmap()->Width() && dy <= mImage->Bitmap()->Height();
  return hit ? Cursor : crNone;
}

void RegisterPlxViewClasses() { RegisterPlxClass<TPlxViewCorner>(); }
