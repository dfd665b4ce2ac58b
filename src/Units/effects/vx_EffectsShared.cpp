/*
 * Re-roots stored texture paths, loads and stretches the pictures behind them, and supplies random
 * numbers and the registration of the effect groups. A path from RebaseEffectTexturePath can go to
 * LoadEffectTexture, and the loaded bitmap to either stretch routine. The caller keeps the
 * TEffTextureMemo between loads; it holds one path, so remembering a second bad file forgets the
 * first.
 */
#include "Units/effects/vx_EffectsShared.h"

#include <QFileInfo>
#include <array>
#include <cmath>
#include <memory>

#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsPicture.h"
#include "platform/base/Folders.h"
#include "plx/PlxUtils.h"

QString RebaseEffectTexturePath(const QString& Path, const QString& Marker) {
  if (Path.isEmpty()) return Path;
  QString turned = Path;
  turned.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const qsizetype at = turned.indexOf(Marker);
  if (Marker.isEmpty() || at < 0) return turned;
  // With Marker "Data/EffTextures/", the path "D:\Old\Data\EffTextures\a.png" keeps only "a.png"
  // from behind the marker, and the program folder takes the place of "D:/Old/".
  QString result = GetProgramDir() + Marker + turned.mid(at + Marker.size());
  while (result.contains(QStringLiteral("//"))) result.replace(QStringLiteral("//"), QStringLiteral("/"));
  return result;
}

int32_t Random(int32_t N) {
  if (N <= 0) return 0;
  // NextInt can answer N itself (for the largest draw): kept inside 0 .. N - 1.
  return std::min(PlxThreadRandom().NextInt(static_cast<uint32_t>(N)), N - 1);
}

bool TEffTextureMemo::KnownBad(const QString& File) const {
  // The path is compared first, so the file system is asked only about the remembered file.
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
  // Emptied before the checks, so the early returns below also leave no picture of an earlier
  // load.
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
  // The initialisers save the three settings before the body changes them; the destructor puts
  // them back on every way out of the drawing scope, an exception included.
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
  // A Dst that already had the right size still holds old pixels, and an empty Src draws nothing
  // over them.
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
