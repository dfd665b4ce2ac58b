#include "engine/effects/EffectsVignette.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsShared.h"
#include "foundation/Utils.h"
#include "foundation/UtilsPicture.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"
#include "platform/raster/EffectKernels.h"
#include "plx/PlxFlatFilter.h"
#include "plx/PlxUtils.h"

namespace {

QString VignetteFolder() { return GetProgramDir() + QStringLiteral("Resources/Vignette/"); }

// The remainder of A by B (B > 0) in 0 .. B - 1.
int64_t VignetteMod(int64_t A, int64_t B) { return ((A % B) + B) % B; }

}  // namespace

// --- Vignette -------------------------------------------------------------------------------------------

TVignetteEffect::TVignetteEffect() {
  FMask.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  FMasterAlpha = 140;
  Enabled = false;
  UpdateDeltaI();
}

void TVignetteEffect::UpdateDeltaI() { FDeltaI = static_cast<double>(kDinMasks) / (kDinMasks - FSmoothScale + 1); }

void TVignetteEffect::SetMaskFile(const QString& Value) {
  if (Value == FMaskFile) return;
  FMaskFile = Value;
  FMask.SetSize(0, 0);
}

void TVignetteEffect::SetOpacity(int32_t Value) {
  if (Value == FOpacity) return;
  FOpacity = Value;
  FMask.SetSize(0, 0);
}

void TVignetteEffect::SetScale(int32_t Value) {
  Value = std::clamp(Value, 1, 1000);
  if (Value == FScale) return;
  FScale = Value;
  FMask.SetSize(0, 0);
}

void TVignetteEffect::SetDinamicScale(bool Value) {
  if (Value == FDinamicScale) return;
  FDinamicScale = Value;
  isDinamic_ = Value;
  UpdateDeltaI();
  FMask.SetSize(0, 0);
}

void TVignetteEffect::SetSmoothScale(int32_t Value) {
  // 11 and above would make the cycle length 0 (n / 0 and mod 0).
  Value = std::clamp(Value, 1, 10);
  if (Value == FSmoothScale) return;
  FSmoothScale = Value;
  UpdateDeltaI();
}

void TVignetteEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TVignetteEffect*>(Effect)) {
    FMaskFile = other->FMaskFile;
    FOpacity = other->FOpacity;
    FScale = std::clamp(other->FScale, 1, 1000);
    FSmoothScale = std::clamp(other->FSmoothScale, 1, 10);
    FMaxScale = other->FMaxScale;
    FDinamicScale = other->FDinamicScale;
    isDinamic_ = FDinamicScale;
  }
  FMask.SetSize(0, 0);
  UpdateDeltaI();
}

int32_t TVignetteEffect::Margin(double Scale, int32_t Width, int32_t Height) {
  return static_cast<int32_t>(std::abs(std::nearbyint((Scale - 100) / 100 * (static_cast<double>(Width) + Height) / 2)));
}

void TVignetteEffect::LayOut(TBitmap32& Mask, double Scale, int32_t Width, int32_t Height) {
  const int32_t m = Margin(Scale, Width, Height);
  if (Mask.Width() != Width || Mask.Height() != Height) Mask.SetSize(Width, Height);
  Mask.Clear(0);
  StretchEffectTextureInto(FPicture, Mask, TRect(-m, -m, Width + m, Height + m));
}

void TVignetteEffect::Init(TPoint ImageSize) {
  const int32_t w = ImageSize.X, h = ImageSize.Y;
  FMask.SetSize(0, 0);
  if (w <= 0 || h <= 0 || !QFileInfo(FMaskFile).isFile()) return;
  FPicture.SetSize(0, 0);
  LoadPictureToBitmap32(&FPicture, FMaskFile, w, h);
  if (FPicture.Empty()) return;
  LayOut(FMask, FScale, w, h);
  if (FDinamicScale) {
    const double step = (FMaxScale - FScale) / 10.0;
    for (int32_t i = 0; i < kDinMasks; ++i) LayOut(FDinMask[static_cast<size_t>(i)], FScale + i * step, w, h);
    FDinBuilt = true;
    FCnt = 0;
    FSign = 1;
  }
}

int32_t TVignetteEffect::PickIndex() {
  const TVideoEffectsManager* chain = FVideoEffectsManager;
  if (chain && chain->FrameDuration() > 0) {
    const int64_t f = chain->CurrentPTS() / chain->FrameDuration();
    const int64_t cycle = 2 * static_cast<int64_t>(kDinMasks - FSmoothScale + 1);
    const int64_t k = VignetteMod(f, cycle);
    FCnt = 0;
    FSign = 1;
    for (int64_t i = 0; i < k; ++i) {
      FCnt += FSign * FDeltaI;
      const double r = std::nearbyint(FCnt);
      if (r < 0 || r > kDinMasks - 1) FSign = -FSign;
      FCnt = std::clamp(FCnt, 0.0, double{kDinMasks - 1});
    }
  }
  const double r = std::nearbyint(FCnt);
  if (r < 0 || r > kDinMasks - 1) FCnt = std::clamp(r, 0.0, double{kDinMasks - 1});
  return static_cast<int32_t>(std::clamp(r, 0.0, double{kDinMasks - 1}));
}

int32_t TVignetteEffect::DinIndex() const {
  TVignetteEffect& self = const_cast<TVignetteEffect&>(*this);
  const double cnt = self.FCnt;
  const int32_t sign = self.FSign;
  const int32_t i = self.PickIndex();
  self.FCnt = cnt;
  self.FSign = sign;
  return i;
}

void TVignetteEffect::OnPaint32(TBitmap32& Bitmap) {
  if (FMask.Width() != Bitmap.Width() || FMask.Height() != Bitmap.Height())
    Init(TPoint(Bitmap.Width(), Bitmap.Height()));
  if (FMask.Width() != Bitmap.Width() || FMask.Height() != Bitmap.Height()) return;
  const TColor32 black = static_cast<TColor32>(std::clamp(FOpacity, 0, 255)) << 24;
  if (!FDinamicScale) {
    TintBitmap32ByMask(Bitmap, FMask, black, true);
    return;
  }
  if (!FDinBuilt) return;
  const int32_t i = PickIndex();
  TintBitmap32ByMask(Bitmap, FDinMask[static_cast<size_t>(i)], black, true);
  const TVideoEffectsManager* chain = FVideoEffectsManager;
  if (chain && chain->FrameDuration() > 0) return;
  const double scale = chain && chain->FPS() > 0 ? 30.0 / chain->FPS() : 1.0;
  FCnt += FSign * FDeltaI * scale;
  const double r = std::nearbyint(FCnt);
  if (r < 0 || r > kDinMasks - 1) FSign = -FSign;
}

void TVignetteEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteInteger(element, QStringLiteral("Op"), FOpacity);
  XML.WriteInteger(element, QStringLiteral("Sc"), FScale);
  XML.WriteString(element, QStringLiteral("F"), FMaskFile);
  XML.WriteBoolean(element, QStringLiteral("DinamicScale"), FDinamicScale);
  XML.WriteInteger(element, QStringLiteral("SmoothScale"), FSmoothScale);
}

void TVignetteEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), false);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  FOpacity = ReadEffectInt(XML, Element, QStringLiteral("Op"), 255);
  FScale = std::clamp(ReadEffectInt(XML, Element, QStringLiteral("Sc"), 100), 1, 1000);
  QString file = XML.ReadString(Element, QStringLiteral("F"), VignetteFolder() + QStringLiteral("0.jpg"));
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString name = ExtractFileNameWithoutExt(file);
  FMaskFile.clear();
  SetMaskFile(name.size() == 1 ? VignetteFolder() + name + QStringLiteral(".jpg") : name);
  SetDinamicScale(XML.ReadBoolean(Element, QStringLiteral("DinamicScale"), false));
  SetSmoothScale(ReadEffectInt(XML, Element, QStringLiteral("SmoothScale"), 3));
  FMask.SetSize(0, 0);
}

// --- Film grain -----------------------------------------------------------------------------------------

TPhotoNoise_Effect::TPhotoNoise_Effect() {
  Enabled = false;
  FMasterAlpha = 255;
}

void TPhotoNoise_Effect::SetMaskFile(const QString& Value) {
  FMaskFile = Value;
  if (Value.isEmpty() || !QFileInfo(Value).isFile()) return;
  TBitmap32 picture;
  if (!LoadEffectTexture(picture, Value, FMemo)) return;
  FMaskImage.Assign(picture);
  FStretched.SetSize(0, 0);
}

void TPhotoNoise_Effect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TPhotoNoise_Effect*>(Effect)) {
    PHNType = other->PHNType;
    NoiseVal = other->NoiseVal;
    SetMaskFile(other->FMaskFile);
  }
}

namespace GrainNoise {

// The change that Steps calls of the generator's Next make, found in O(log Steps) and applied to
// any state at once. Its three parts jump apart: the congruential part as a composed affine map; the
// shift register as a power of its 32 x 32 bit matrix; the multiply-with-carry part, whose state
// t = C x 2^32 + Z steps as t := a t mod (a x 2^32 - 1) (2^32 being the inverse of a modulo it).
using TBitMatrix = std::array<uint32_t, 32>;  // the images of the 32 unit vectors
uint32_t BitApply(const TBitMatrix& M, uint32_t V) {
  uint32_t out = 0;
  for (size_t j = 0; j < 32; ++j)
    if (V >> j & 1u) out ^= M[j];
  return out;
}
TBitMatrix BitCompose(const TBitMatrix& M, const TBitMatrix& N) {  // M after N
  TBitMatrix out;
  for (size_t j = 0; j < 32; ++j) out[j] = BitApply(M, N[j]);
  return out;
}
using u128 = unsigned __int128;
constexpr uint64_t kMwcMul = 698769069ull;
constexpr uint64_t kMwcModulus = (kMwcMul << 32) - 1;

struct TJump {
  uint32_t A = 1, B = 0;  // X := A X + B
  TBitMatrix M;           // Y := M Y
  uint64_t Mul = 1;       // t := Mul t mod kMwcModulus

  explicit TJump(uint64_t Steps) {
    uint32_t stepA = 69069u, stepB = 12345u;
    TBitMatrix step;
    for (size_t j = 0; j < 32; ++j) {
      uint32_t y = 1u << j;
      y ^= y << 13;
      y ^= y >> 17;
      y ^= y << 5;
      step[j] = y;
      M[j] = 1u << j;
    }
    uint64_t mulStep = kMwcMul;
    for (uint64_t k = Steps; k != 0; k >>= 1) {
      if (k & 1) {
        A *= stepA;
        B = B * stepA + stepB;
        M = BitCompose(step, M);
        Mul = static_cast<uint64_t>(static_cast<u128>(Mul) * mulStep % kMwcModulus);
      }
      if (k == 1) break;
      stepB = stepB * stepA + stepB;
      stepA *= stepA;
      step = BitCompose(step, step);
      mulStep = static_cast<uint64_t>(static_cast<u128>(mulStep) * mulStep % kMwcModulus);
    }
  }
  TPlxRandom operator()(TPlxRandom R) const {
    R.X = A * R.X + B;
    R.Y = BitApply(M, R.Y);
    const auto t = static_cast<uint64_t>(static_cast<u128>(Mul) * ((static_cast<uint64_t>(R.C) << 32) | R.Z) % kMwcModulus);
    R.C = static_cast<uint32_t>(t >> 32);
    R.Z = static_cast<uint32_t>(t);
    return R;
  }
};

}  // namespace GrainNoise

void TPhotoNoise_Effect::AddUniformNoise(TBitmap32& Bitmap, int32_t Range, bool Shifted) {
  AddUniformNoisePasses(Bitmap, Range, &Shifted, 1);
}

void TPhotoNoise_Effect::AddUniformNoisePasses(TBitmap32& Bitmap, int32_t Range, const bool* Shifted, int Passes) {
  using namespace EffectKernels;
  TPlxRandom& thread = PlxThreadRandom();
  const int64_t n = static_cast<int64_t>(Bitmap.Width()) * Bitmap.Height();
  if (n <= 0 || Passes <= 0) return;
  // Pass p draws numbers p n .. p n + n - 1 of the thread's run, one per pixel in order. The pixels
  // are cut into kNoiseStreams runs, each drawn by a stream started from the thread's generator
  // jumped to the run's first number, all streams at once. The sum of a pixel's offsets is added
  // once: adding modulo 256 in turn gives the same bytes.
  constexpr int kMaxPasses = 4;
  Passes = std::min(Passes, kMaxPasses);
  const int64_t length = (n + kNoiseStreams - 1) / kNoiseStreams;
  // A range below 1 draws nothing.
  const int64_t drawn = Range > 0 ? 1 : 0;
  TNoiseStreams streams[kMaxPasses];
  int64_t offset[kMaxPasses];
  // Streams of a pass start length numbers apart (a run starting at or past n draws nothing used).
  const GrainNoise::TJump byRun(static_cast<uint64_t>(drawn * length)), byPass(static_cast<uint64_t>(drawn * n));
  TPlxRandom passStart = thread;
  for (int p = 0; p < Passes; ++p) {
    offset[p] = Shifted[p] ? Range / 2 : -(Range / 2);
    TPlxRandom r = passStart;
    for (int k = 0; k < kNoiseStreams; ++k) {
      streams[p].X[k] = r.X;
      streams[p].Y[k] = r.Y;
      streams[p].Z[k] = r.Z;
      streams[p].C[k] = r.C;
      r = byRun(r);
    }
    passStart = byPass(passStart);
  }
  thread = passStart;
  // Blocks of steps: the sums of every stream, then added to the runs' pixels. The last runs may be
  // shorter or empty; their streams draw past the pass's end into numbers nobody uses.
  constexpr int32_t kBlock = 256;
  std::vector<int64_t> sums(static_cast<size_t>(kBlock) * kNoiseStreams);
  TColor32* px = Bitmap.Bits();
  for (int64_t j0 = 0; j0 < length; j0 += kBlock) {
    const auto steps = static_cast<int32_t>(std::min<int64_t>(kBlock, length - j0));
    std::fill(sums.begin(), sums.end(), 0);
    for (int p = 0; p < Passes; ++p) NoiseDrawsAdd(streams[p], steps, Range, offset[p], sums.data());
    for (int k = 0; k < kNoiseStreams; ++k) {
      const int64_t first = k * length + j0;
      const int64_t count = std::min<int64_t>(steps, n - first);
      for (int64_t j = 0; j < count; ++j) {
        const auto o = static_cast<uint32_t>(sums[static_cast<size_t>(j * kNoiseStreams + k)]);
        TColor32& pixel = px[first + j];
        const TColor32 c = pixel;
        pixel = (c & 0xFF000000u) | (((c >> 16) + o) & 0xFF) << 16 | (((c >> 8) + o) & 0xFF) << 8 | ((c + o) & 0xFF);
      }
    }
  }
}

void TPhotoNoise_Effect::CombineNoise(TBitmap32& Frame, const TBitmap32& Grain, uint32_t M) {
  const TRect clip = Frame.ClipRect();
  // The whole frame turns opaque: in the combine's own sweep when the clip covers it.
  const bool whole = clip == TRect(0, 0, Frame.Width(), Frame.Height());
  for (int32_t y = clip.Top; y < clip.Bottom; ++y)
    EffectKernels::NoiseCombineRow(Grain.ScanLine(y) + clip.Left, Frame.ScanLine(y) + clip.Left, clip.Right - clip.Left, M,
                    PHNType == phnFast1, whole);
  if (!whole) Frame.ResetAlpha(255);
}

void TPhotoNoise_Effect::PaintFastNoise(TBitmap32& Frame, bool Second) {
  if (FGrain.Width() != Frame.Width() || FGrain.Height() != Frame.Height()) FGrain.SetSize(Frame.Width(), Frame.Height());
  FGrain.Clear(0xFF4E4E4Eu);
  static constexpr bool kFirst[3] = {false, false, false}, kSecond[2] = {true, false};
  if (!Second) AddUniformNoisePasses(FGrain, NoiseVal, kFirst, 3);
  else AddUniformNoisePasses(FGrain, NoiseVal, kSecond, 2);
  CombineNoise(Frame, FGrain, Second ? 50 : 77);
}

void TPhotoNoise_Effect::PaintMaskNoise(TBitmap32& Frame) {
  if (FMaskImage.Empty()) {
    Frame.ResetAlpha(255);
    return;
  }
  const bool frameWide = Frame.Width() > Frame.Height();
  if ((frameWide && FMaskImage.Height() > FMaskImage.Width()) || (!frameWide && FMaskImage.Width() > FMaskImage.Height())) {
    FMaskImage.Rotate90();
    FStretched.SetSize(0, 0);
  }
  // The stretched picture is kept while the frame size stays.
  if (FStretched.Width() != Frame.Width() || FStretched.Height() != Frame.Height())
    StretchEffectTexture(FMaskImage, FStretched, Frame.Width(), Frame.Height());
  CombineNoise(Frame, FStretched, 70);
}

void TPhotoNoise_Effect::OnPaint32(TBitmap32& Bitmap) {
  switch (PHNType) {
    case phnFast1: PaintFastNoise(Bitmap, false); break;
    case phnFast2: PaintFastNoise(Bitmap, true); break;
    default: PaintMaskNoise(Bitmap); break;
  }
}

void TPhotoNoise_Effect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteInteger(element, QStringLiteral("PHNType"), PHNType);
  XML.WriteInteger(element, QStringLiteral("NoiseVal"), NoiseVal);
  XML.WriteString(element, QStringLiteral("MaskImage"), FMaskFile);
}

void TPhotoNoise_Effect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), true);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  PHNType = static_cast<TPhotoNoise>(std::clamp(ReadEffectInt(XML, Element, QStringLiteral("PHNType"), 0), 0, 2));
  NoiseVal = ReadEffectInt(XML, Element, QStringLiteral("NoiseVal"), 75);
  // Re-rooted into this program folder like every other texture, so a chain written elsewhere (or by an
  // older installation) still finds the shipped grain picture; a path without the marker stays.
  SetMaskFile(RebaseEffectTexturePath(XML.ReadString(Element, QStringLiteral("MaskImage"), QString()),
                                      QStringLiteral("Data/EffTextures/")));
}

void RegisterVignetteGrainEffects() {
  RegisterEffectClass({QStringLiteral("TVignetteEffect"), eftVignetteEffect, MakeImageEffect<TVignetteEffect>, true});
  RegisterEffectClass(
      {QStringLiteral("TPhotoNoise_Effect"), eftPhotoNoise_Effect, MakeImageEffect<TPhotoNoise_Effect>, true});
}
