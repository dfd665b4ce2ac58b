/*
 * Builds grey masks from picture files, keeps one shared mask, and blends pictures through a mask
 * in the external effect slots. A caller's own mask goes straight to the blend; without one,
 * MaskTransitionProc takes a reference to the shared mask, which SetTransitionMaskBitmap may
 * replace meanwhile from another thread.
 */
#include "engine/transitions/MaskTransitions.h"

#include <QFileInfo>
#include <mutex>

#include "platform/raster/ImageTransitions.h"

namespace MaskTransitions {

namespace {

// Guards the pointer GMask, not the pixels: the picture is const once published, so readers need
// the lock just to copy the pointer.
std::mutex GMaskLock;
std::shared_ptr<const QImage> GMask;

}  // namespace

std::shared_ptr<const QImage> BuildTransitionMask(const QString& File, int32_t W, int32_t H) {
  if (W < 1 || H < 1 || W > 16384 || H > 16384 || File.isEmpty() || !QFileInfo(File).isFile()) return nullptr;
  try {
    TBitmap32 Picture;
    Picture.LoadFromFile(File);
    if (Picture.Empty()) return nullptr;
    // Rounds up to a multiple of 4: 5 gives 8, while 8 stays 8.
    const int32_t MW = (W + 3) / 4 * 4;
    Picture.SetResampler(TResampler{TResamplerClass::TLinearResampler});
    TBitmap32 Scaled;
    Scaled.SetSize(MW, H);
    Scaled.Clear(0xFF000000u);
    Scaled.Draw(TRect(0, 0, MW, H), Picture.BoundsRect(), Picture);
    auto Mask = std::make_shared<QImage>(MW, H, QImage::Format_Grayscale8);
    if (Mask->isNull()) return nullptr;
    for (int32_t y = 0; y < H; ++y) {
      const TColor32* Src = Scaled.ScanLine(y);
      uchar* Dst = Mask->scanLine(y);
      for (int32_t x = 0; x < MW; ++x) Dst[x] = static_cast<uchar>(Src[x] & 0xFFu);
    }
    return Mask;
  } catch (...) {
    return nullptr;
  }
}

QString TransitionMaskFile(const QString& Folder, int32_t Number) {
  // Effect 181 gives "0.jpg" and effect 240 gives "59.jpg".
  if (Number < PSFirstMaskEffect || Number > PSEffectCount) return QString();
  QString F = Folder;
  if (!F.isEmpty() && !F.endsWith(QLatin1Char('/'))) F += QLatin1Char('/');
  return F + QString::number(Number - PSFirstMaskEffect) + QStringLiteral(".jpg");
}

std::shared_ptr<const QImage> TransitionMaskBitmap() {
  std::lock_guard<std::mutex> L(GMaskLock);
  return GMask;
}

void SetTransitionMaskBitmap(std::shared_ptr<const QImage> Mask) {
  std::shared_ptr<const QImage> Old;
  {
    std::lock_guard<std::mutex> L(GMaskLock);
    Old = std::move(GMask);
    GMask = std::move(Mask);
  }
  // The old picture goes when its last reader lets it go, outside the lock.
}

void MaskTransitionProc(int32_t, TBitmap32& Display, const TBitmap32& Image, int32_t W, int32_t H, int32_t, int32_t,
                        int32_t Progress, const QImage* Mask) {
  try {
    // Declared outside the if so that it owns the shared mask until the blend returns; Mask is a
    // bare pointer into it.
    std::shared_ptr<const QImage> Snapshot;
    if (!Mask) {
      Snapshot = TransitionMaskBitmap();
      Mask = Snapshot.get();
    }
    if (!Mask) return;
    MaskBlend::MaskTransition(Display, Image, W, H, Progress, Mask);
  } catch (...) {
    // Display keeps whatever it holds.
  }
}

void InstallMaskTransitions() {
  for (int32_t Slot = 1; Slot <= PSEffectCount - PSFirstMaskEffect + 1; ++Slot)
    SetPSExternalEffect(Slot, MaskTransitionProc);
}

void UninstallMaskTransitions() {
  // A slot that meanwhile holds another routine is left alone.
  for (int32_t Slot = 1; Slot <= PSEffectCount - PSFirstMaskEffect + 1; ++Slot)
    if (PSExternalEffect(Slot) == MaskTransitionProc) SetPSExternalEffect(Slot, nullptr);
  SetTransitionMaskBitmap(nullptr);
}

}  // namespace MaskTransitions
