// Animated GIF sources: every frame is read once, in order, as the decoder composes it (disposal
// applied, each frame the whole picture of its moment, transparency in its alpha), with its delay.
// The image shows the frame that belongs to a time; the store never advances by itself.
//
// Nothing here waits for another thread: frames are read on the loading thread, and off the main
// thread Bitmap is written only when the frame has its size already.
#include <algorithm>
#include <limits>

#include "platform/base/MainThread.h"
#include "platform/raster/GifImage.h"
#include "plx/PlxImage.h"

namespace {

int32_t HeldToInt32(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, 0, std::numeric_limits<int32_t>::max()));
}

bool HasTransparency(const TBitmap32& Bitmap) {
  const size_t count = static_cast<size_t>(Bitmap.Width()) * static_cast<size_t>(Bitmap.Height());
  const TColor32* p = Bitmap.Bits();
  for (size_t i = 0; i < count; ++i)
    if ((p[i] >> 24) != 0xFF) return true;
  return false;
}

}  // namespace

void TPlxImage::ReadGifParams(const QString& FileName, const QSize& Screen, int32_t Count) {
  TGifInfo info;
  ReadGifInfo(FileName, info);
  mPlxGifParams = TPlxGifParams();
  mPlxGifParams.Width = Screen.width();
  mPlxGifParams.Height = Screen.height();
  mPlxGifParams.ImageCount = Count;
  mPlxGifParams.DelayTime = !info.Delays.empty() && info.Delays[0] > 0 ? info.Delays[0] : 40;
}

bool TPlxImage::SetUpGif(const QString& FileName) {
  TGifFrames frames;
  QSize screen;
  if (!ReadGifFrames(FileName, GifDecodeLimit(), frames, screen)) return false;

  mGifFrames = std::move(frames);
  mGifFrameIndex = 0;
  TPlxGifParams& p = mPlxGifParams;
  p = TPlxGifParams();
  p.Width = screen.width();
  p.Height = screen.height();
  p.DelayTime = mGifFrames[0]->Delay > 0 ? mGifFrames[0]->Delay : 40;
  p.ImageCount = static_cast<int32_t>(mGifFrames.size());
  // From the last frame down: a frame whose own delay differs from frame 0's counts with it, every
  // other frame with DelayTime.
  const int32_t d0 = mGifFrames[0]->Delay;
  int64_t total = 0;
  for (auto it = mGifFrames.rbegin(); it != mGifFrames.rend(); ++it) {
    const int32_t delay = (*it)->Delay;
    if (delay > 0 && delay != d0) {
      total += delay;
      p.FrameRatMode = frmVar;
    } else {
      total += p.DelayTime;
    }
    if (!p.FlagTranspColor && HasTransparency((*it)->Bitmap)) p.FlagTranspColor = true;
  }
  p.Duration = HeldToInt32(total);
  GifChange();
  return true;
}

bool TPlxImage::TakeGifFrame(int32_t Index) {
  if (Index < 0 || Index >= static_cast<int32_t>(mGifFrames.size())) return false;
  const TBitmap32& frame = mGifFrames[static_cast<size_t>(Index)]->Bitmap;
  if (!IsMainThread() && (frame.Width() != mBitmap->Width() || frame.Height() != mBitmap->Height())) return false;
  mBitmap->AssignPixels(frame);
  return true;
}

void TPlxImage::GifChange() {
  TakeGifFrame(mGifFrameIndex);
  if (!LayerChangeCalback) return;
  try {
    LayerChangeCalback(this);
  } catch (...) {
    // The layer redraws at its next change.
  }
}

int32_t TPlxImage::GifFrameIndex() const {
  if (!mAnimatedGIF || mGifFrames.empty()) return -1;
  return mGifFrameIndex;
}

void TPlxImage::SetGifFrameIndex(int32_t Value) {
  if (mGifFrames.empty()) return;
  const auto count = static_cast<int32_t>(mGifFrames.size());
  if (Value >= count || Value < 0) Value = 0;
  if (!mAnimatedGIF || Value == mGifFrameIndex) return;
  mGifFrameIndex = Value;
  if (IsMainThread() || !mBitmap->Empty()) TakeGifFrame(Value);
  if (LayerChangeCalback) LayerChangeCalback(this);
}

int32_t TPlxImage::GifFrameTime() const {
  if (!mAnimatedGIF) return 0;
  const int64_t time = static_cast<int64_t>(std::max(0, GifFrameIndex())) * mPlxGifParams.DelayTime;
  return HeldToInt32(time);
}

void TPlxImage::SetGifFrameTime(int32_t Value) {
  if (!mAnimatedGIF) return;
  SetGifFrameIndex(GetGifTimeIndex(Value));
}

int32_t TPlxImage::GetGifTimeIndex(int32_t Value) {
  if (!mAnimatedGIF) return 0;
  TPlxGifParams& p = mPlxGifParams;
  if (Value < 0 || p.DelayTime <= 0) return 0;
  if (mGifFrames.empty() || p.FrameRatMode == frmConst) {
    // Only the header's parameters, or frames of one delay.
    const int64_t count = mGifFrames.empty() ? p.ImageCount : static_cast<int64_t>(mGifFrames.size());
    const int64_t duration = static_cast<int64_t>(p.DelayTime) * count;
    p.Duration = HeldToInt32(duration);
    if (duration <= 0) return 0;
    return static_cast<int32_t>((Value % duration) / p.DelayTime);
  }
  if (p.Duration <= 0) return 0;
  const int64_t t = Value % p.Duration;
  int64_t sum = 0;
  const auto count = static_cast<int32_t>(mGifFrames.size());
  for (int32_t i = 0; i < count; ++i) {
    sum += mGifFrames[static_cast<size_t>(i)]->Delay;
    if (sum >= t) return i;
  }
  return count;
}

bool TPlxImage::GetFirstGifBitmap(TBitmap32& Bmp) {
  if (!mAnimatedGIF) return false;
  Bmp.SetCombineMode(cmMerge);
  Bmp.SetDrawMode(dmBlend);
  if (mGifFrames.empty()) {
    Bmp.AssignPixels(*mBitmap);
    return false;
  }
  Bmp.AssignPixels(mGifFrames[0]->Bitmap);
  return true;
}
