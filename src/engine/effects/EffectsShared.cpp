/*
 * Keeps texture loading cheap for the effects and holds a few small helpers they share.
 * LoadEffectTexture first consults the caller's memo of a file that failed, then a process-wide
 * list of decoded pictures, and only then decodes. A success goes into the list and a failure into
 * the memo. The list is shared by all threads under one mutex, while a memo belongs to its caller
 * and has no lock. The stretch helpers borrow the source bitmap's drawing settings for one draw
 * and put them back.
 */
#include "engine/effects/EffectsShared.h"

#include <QDateTime>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>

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
  // For a program folder "P/" and marker "Data/T/", "D:\old\Data\T\a.png" becomes
  // "P/Data/T/a.png". The loop below repeats because one pass turns "////" into "//" only.
  QString result = GetProgramDir() + Marker + turned.mid(at + Marker.size());
  while (result.contains(QStringLiteral("//"))) result.replace(QStringLiteral("//"), QStringLiteral("/"));
  return result;
}

int32_t Random(int32_t N) {
  // This test must precede the cast below, where a negative N would turn into a huge unsigned
  // bound.
  if (N <= 0) return 0;
  // NextInt can answer N itself (for the largest draw): kept inside 0 .. N - 1.
  return std::min(PlxThreadRandom().NextInt(static_cast<uint32_t>(N)), N - 1);
}

bool TEffTextureMemo::KnownBad(const QString& File) const {
  // An empty FPath means nothing is remembered; Forget clears only the path and relies on this
  // test.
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

namespace {

// The textures decoded lately, shared by every effect on every thread: the same few files are read
// by the effects of many clips (a project's load paints the effects of each clip's preview). An
// entry stands for its file while the file keeps its size and time of change.
struct TEffTextureEntry {
  QString File;
  qint64 Size = -1;
  QDateTime Time;
  std::shared_ptr<const TBitmap32> Picture;
};
std::mutex EffTextureLock;
// Touched only with EffTextureLock held, including a lookup, since a hit reorders the list.
std::list<TEffTextureEntry> EffTextures;  // the most recently used first
constexpr size_t EffTextureCount = 16;
constexpr int64_t EffTextureBytes = int64_t(96) << 20;

int64_t EffTextureSize(const TBitmap32& Picture) { return int64_t(Picture.Width()) * Picture.Height() * 4; }

// The shared pointer keeps the picture alive for the caller even if another thread drops the entry
// once the lock is released.
std::shared_ptr<const TBitmap32> EffTextureFind(const QString& File, qint64 Size, const QDateTime& Time) {
  std::lock_guard<std::mutex> G(EffTextureLock);
  for (auto It = EffTextures.begin(); It != EffTextures.end(); ++It)
    if (It->File == File) {
      // A changed file makes its entry useless, so it goes at once and the caller decodes anew.
      if (It->Size != Size || It->Time != Time) {
        EffTextures.erase(It);
        return nullptr;
      }
      // splice relinks the node without copying it, so the hit becomes the front entry returned
      // next.
      EffTextures.splice(EffTextures.begin(), EffTextures, It);
      return EffTextures.front().Picture;
    }
  return nullptr;
}

void EffTextureKeep(const QString& File, qint64 Size, const QDateTime& Time, const TBitmap32& Picture) {
  // The limit for one picture is 24 MiB: 3000 x 2000 takes 24,000,000 bytes and is kept, 4000 x
  // 3000 takes 48,000,000 and is not. It also ensures that the new front entry survives the
  // trimming below.
  if (EffTextureSize(Picture) > EffTextureBytes / 4) return;
  auto Copy = std::make_shared<TBitmap32>();
  // The pixels are copied before the lock is taken, so other threads do not wait for it.
  Copy->AssignPixels(Picture);
  std::lock_guard<std::mutex> G(EffTextureLock);
  // Two threads may have decoded the same file at once; removing the earlier entry keeps one per
  // file.
  EffTextures.remove_if([&File](const TEffTextureEntry& E) { return E.File == File; });
  EffTextures.push_front(TEffTextureEntry{File, Size, Time, std::move(Copy)});
  int64_t Total = 0;
  size_t Count = 0;
  for (auto It = EffTextures.begin(); It != EffTextures.end();) {
    // Total still includes an entry that is then erased, so once either limit is passed all older
    // entries go too.
    Total += EffTextureSize(*It->Picture);
    if (++Count > EffTextureCount || Total > EffTextureBytes)
      It = EffTextures.erase(It);
    else
      ++It;
  }
}

}  // namespace

bool LoadEffectTexture(TBitmap32& Bitmap, const QString& File, TEffTextureMemo& Memo) {
  Bitmap.SetSize(0, 0);
  if (File.isEmpty()) return false;
  const QFileInfo Info(File);
  if (!Info.isFile()) return false;
  if (Memo.KnownBad(File)) return false;
  // Size and time are read before decoding: if the file is replaced meanwhile, the entry carries
  // the old stamp and the next lookup rejects it.
  const qint64 Size = Info.size();
  const QDateTime Time = Info.lastModified();
  if (const std::shared_ptr<const TBitmap32> Known = EffTextureFind(File, Size, Time)) {
    // As a decode leaves it: the pixels, blended drawing.
    Bitmap.AssignPixels(*Known);
    Bitmap.SetDrawMode(dmBlend);
    return true;
  }
  const QString error = LoadPictureToBitmap32(&Bitmap, File, 0, 0);
  // A decode without an error text but with no pixels counts as a failure too.
  if (!error.isEmpty() || Bitmap.Empty()) {
    Bitmap.SetSize(0, 0);
    Memo.RememberBad(File);
    return false;
  }
  EffTextureKeep(File, Size, Time, Bitmap);
  return true;
}

namespace {

// Src drawn with the linear resampler as an opaque copy; its own settings restored afterwards.
struct TEffStretchSource {
  // The old settings are saved in the initializer list, before the body changes them. Src must
  // outlive this object, which holds a reference to it.
  explicit TEffStretchSource(TBitmap32& Src)
      : FSrc(Src), FResampler(Src.Resampler()), FDrawMode(Src.DrawMode()), FMasterAlpha(Src.MasterAlpha()) {
    Src.SetResampler(TResampler(TResamplerClass::TLinearResampler));
    Src.SetDrawMode(dmOpaque);
    Src.SetMasterAlpha(255);
  }
  // Runs also when the draw throws, so the caller's bitmap never keeps the temporary settings.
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
  // Cleared even when the size already fits: an empty Src draws nothing, and Dst must not show its
  // former pixels then.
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
