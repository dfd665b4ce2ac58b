#include "Units/effects/vx_EffectsShared.h"

#include <QFileInfo>
#include <array>
#include <cmath>
#include <memory>

#include "Units/foundation/UtilsBitmap.h"
#include "Units/foundation/UtilsPicture.h"
#include "platform/base/Folders.h"
#include "plx/PlxUtils.h"

QString RebaseEffectTexturePath(const QString& Path, const QString& Marker) {
  if (Path.isEmpty()) return Path;
  QString turned = Path;
  turned.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const qsizetype at = turned.indexOf(Marker);
  if (Marker.isEmpty() || at < 0) return turned;
  QString result = GetProgramDir() + Marker + turned.mid(at + Marker.size());
  while (result.contains(QStringLiteral("//"))) result.replace(QStringLiteral("//"), QStringLiteral("/"));
  return result;
}

int32_t Random(int32_t N) {
  if (N <= 0) return 0;
  // NextInt can answer N itself (for the largest draw): kept inside 0 .. N - 1.
  return std::min(PlxThreadRandom().NextInt(static_cast<uint32_t>(N)), N - 1);
}

int32_t SoftLightChannel(int32_t A, int32_t B) {
  if (A >= 128)
    return 2 * B * (255 - A) / 255 + static_cast<int32_t>(std::trunc(std::sqrt(B / 255.0) * (2 * A - 255)));
  const double b = B / 255.0;
  return 2 * B * A / 255 + static_cast<int32_t>(std::trunc(b * b * (255 - 2 * A)));
}

const uint8_t* SoftLightTable() {
  // Built once, thread-safe by the static's initialisation.
  static const std::unique_ptr<std::array<uint8_t, 65536>> table = [] {
    auto t = std::make_unique<std::array<uint8_t, 65536>>();
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) (*t)[static_cast<size_t>(a * 256 + b)] = static_cast<uint8_t>(SoftLightChannel(a, b));
    return t;
  }();
  return table->data();
}

bool TEffTextureMemo::KnownBad(const QString& File) const {
  if (FPath.isEmpty() || FPath != File) return false;
  const QFileInfo info(File);
  return info.size() == FSize && info.lastModified() == FTime;
}

void TEffTextureMemo::RememberBad(const QString& File) {
  const QFileInfo info(File);
  FPath = File;
  FSize = info.size();
  FTime = info.lastModified();
}

bool LoadEffectTexture(TBitmap32& Bitmap, const QString& File, TEffTextureMemo& Memo) {
  Bitmap.SetSize(0, 0);
  if (File.isEmpty() || !QFileInfo(File).isFile()) return false;
  if (Memo.KnownBad(File)) return false;
  const QString error = LoadPictureToBitmap32(&Bitmap, File, 0, 0);
  if (!error.isEmpty() || Bitmap.Empty()) {
    Bitmap.SetSize(0, 0);
    Memo.RememberBad(File);
    return false;
  }
  return true;
}

namespace {

// Src drawn with the linear resampler as an opaque copy; its own settings restored afterwards.
struct TEffStretchSource {
  explicit TEffStretchSource(TBitmap32& Src)
      : FSrc(Src), FResampler(Src.Resampler()), FDrawMode(Src.DrawMode()), FMasterAlpha(Src.MasterAlpha()) {
    Src.SetResampler(TResampler(TResamplerClass::TLinearResampler));
    Src.SetDrawMode(dmOpaque);
    Src.SetMasterAlpha(255);
  }
  ~TEffStretchSource() {
    FSrc.SetResampler(FResampler);
    FSrc.SetDrawMode(FDrawMode);
    FSrc.SetMasterAlpha(FMasterAlpha);
  }
  TEffStretchSource(const TEffStretchSource&) = delete;
  TEffStretchSource& operator=(const TEffStretchSource&) = delete;
  TBitmap32& FSrc;
  TResampler FResampler;
  TDrawMode FDrawMode;
  uint8_t FMasterAlpha;
};

}  // namespace

void StretchEffectTexture(TBitmap32& Src, TBitmap32& Dst, int32_t Width, int32_t Height) {
  if (Dst.Width() != Width || Dst.Height() != Height) Dst.SetSize(Width, Height);
  Dst.Clear(0);
  StretchEffectTextureInto(Src, Dst, Dst.BoundsRect());
}

void StretchEffectTextureInto(TBitmap32& Src, TBitmap32& Dst, const TRect& DstRect) {
  if (Src.Empty() || Dst.Empty()) return;
  TEffStretchSource source(Src);
  Dst.Draw(DstRect, Src.BoundsRect(), Src);
}

void RegisterTextureEffects() {
  RegisterToningEffect();
  RegisterMaskLightEffects();
  RegisterVignetteGrainEffects();
  RegisterShakeVillusEffects();
  RegisterLineEffects();
  RegisterOverlayEffect();
}

void MaskCombineRow(const TColor32* F, TColor32* B, int32_t N, uint32_t M, int32_t Rule) {
  // One loop per rule, so that the compiler sees a plain per-pixel loop.
  switch (Rule) {
    case 0:
      for (int32_t i = 0; i < N; ++i) B[i] = MaskCombinePixel(F[i], B[i], M, 0);
      break;
    case 1:
      for (int32_t i = 0; i < N; ++i) B[i] = MaskCombinePixel(F[i], B[i], M, 1);
      break;
    case 2:
      for (int32_t i = 0; i < N; ++i) B[i] = MaskCombinePixel(F[i], B[i], M, 2);
      break;
    default:
      for (int32_t i = 0; i < N; ++i) B[i] = MaskCombinePixel(F[i], B[i], M, 3);
      break;
  }
}
