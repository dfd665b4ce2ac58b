// Animated GIF sources: every frame is read once, in order, as the decoder composes it (disposal
// applied, each frame the whole picture of its moment, transparency in its alpha), with its delay.
// The image shows the frame that belongs to a time; the store never advances by itself.
//
// Nothing here waits for another thread: frames are read on the loading thread, and off the main
// thread Bitmap is written only when the frame has its size already.
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <limits>

#include "platform/base/MainThread.h"
#include "platform/raster/PictureReader.h"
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

// The delay of each image of a GIF file in milliseconds, from its graphic control extension (0 for
// an image without one or with a delay of 0: the decoder reports its own default for those), as far
// as the file's blocks can be walked.
std::vector<int32_t> GifDelays(const QString& FileName) {
  std::vector<int32_t> delays;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return delays;
  const auto byte = [&](int& Value) {
    char c = 0;
    if (!file.getChar(&c)) return false;
    Value = static_cast<uint8_t>(c);
    return true;
  };
  const auto skip = [&](qint64 Count) { return file.pos() + Count <= file.size() && file.seek(file.pos() + Count); };
  // Data sub-blocks up to their terminator.
  const auto skipBlocks = [&] {
    int size = 0;
    while (byte(size)) {
      if (size == 0) return true;
      if (!skip(size)) return false;
    }
    return false;
  };
  const QByteArray head = file.read(13);
  if (head.size() < 13 || !head.startsWith("GIF")) return delays;
  const int screenFlags = static_cast<uint8_t>(head[10]);
  if ((screenFlags & 0x80) && !skip(3 << ((screenFlags & 7) + 1))) return delays;
  int pending = 0;
  for (int kind = 0; byte(kind);) {
    if (kind == 0x21) {
      int label = 0;
      if (!byte(label)) break;
      if (label == 0xF9) {
        const QByteArray gce = file.read(5);
        if (gce.size() < 5 || static_cast<uint8_t>(gce[0]) < 4) break;
        pending = 10 * (static_cast<uint8_t>(gce[2]) | (static_cast<uint8_t>(gce[3]) << 8));
        if (!skip(static_cast<uint8_t>(gce[0]) - 4)) break;
      }
      if (!skipBlocks()) break;
    } else if (kind == 0x2C) {
      const QByteArray descriptor = file.read(9);
      if (descriptor.size() < 9) break;
      const int flags = static_cast<uint8_t>(descriptor[8]);
      if ((flags & 0x80) && !skip(3 << ((flags & 7) + 1))) break;
      if (!skip(1) || !skipBlocks()) break;
      delays.push_back(pending);
      pending = 0;
    } else {
      break;  // the trailer, or anything that is no block
    }
  }
  return delays;
}

}  // namespace

void TPlxImage::ReadGifParams(const QString& FileName, const QSize& Screen, int32_t Count) {
  const std::vector<int32_t> delays = GifDelays(FileName);
  mPlxGifParams = TPlxGifParams();
  mPlxGifParams.Width = Screen.width();
  mPlxGifParams.Height = Screen.height();
  mPlxGifParams.ImageCount = Count;
  mPlxGifParams.DelayTime = !delays.empty() && delays[0] > 0 ? delays[0] : 40;
}

bool TPlxImage::SetUpGif(const QString& FileName) {
  QImageReader reader;
  SetUpPictureReader(reader, FileName, QByteArray("gif"));
  const QSize screen = reader.size();
  const int64_t limit = static_cast<int64_t>(PictureAllocationLimitMB) * 1024 * 1024;
  // The decoder delivers every frame at the size of the logical screen.
  if (screen.isValid() &&
      static_cast<int64_t>(screen.width()) * screen.height() * 4 * std::max(1, reader.imageCount()) > limit)
    return false;
  int64_t bytes = 0;
  const std::vector<int32_t> delays = GifDelays(FileName);
  std::vector<std::unique_ptr<TPlxGifFrame>> frames;
  while (reader.canRead()) {
    const QImage image = ReadPicture(reader);
    // A frame that fails to decode is not stored; the decoder cannot go on past it.
    if (image.isNull()) break;
    bytes += static_cast<int64_t>(image.width()) * image.height() * 4;
    // Frames that together pass the decode limit: the picture shows as a still one.
    if (bytes > limit) return false;
    auto frame = std::make_unique<TPlxGifFrame>();
    frame->Bitmap.FromImage(image);
    const size_t index = frames.size();
    frame->Delay = index < delays.size() ? delays[index] : std::max(0, reader.nextImageDelay());
    frames.push_back(std::move(frame));
  }
  if (frames.empty()) return false;

  mGifFrames = std::move(frames);
  mGifFrameIndex = 0;
  TPlxGifParams& p = mPlxGifParams;
  p = TPlxGifParams();
  p.Width = screen.isValid() ? screen.width() : mGifFrames[0]->Bitmap.Width();
  p.Height = screen.isValid() ? screen.height() : mGifFrames[0]->Bitmap.Height();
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
