/*
 * Jitters the frame by drawing a slightly enlarged copy of it off centre, and lays textures from a
 * folder over it at random places. Both effects look up a table of random points by the chain's
 * time when the chain has a frame duration, so a given time yields the same point in whatever
 * order frames are painted, as long as the table stands. Otherwise they count paints and carry
 * their state from one to the next.
 */
#include "engine/effects/EffectsShake.h"

#include <QDir>
#include <algorithm>
#include <cmath>

#include "engine/effects/EffectsManager.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"

namespace {

// The remainder of A by B (B > 0) in 0 .. B - 1.
int64_t ShakeMod(int64_t A, int64_t B) { return ((A % B) + B) % B; }

// 30 / FPS of the chain, 1 without a chain or a rate.
double ShakeStep(const TVideoEffectsManager* Chain) { return Chain && Chain->FPS() > 0 ? 30.0 / Chain->FPS() : 1.0; }

bool ShakeTimed(const TVideoEffectsManager* Chain) { return Chain && Chain->FrameDuration() > 0; }

}  // namespace

// --- Shake ----------------------------------------------------------------------------------------------

TShakeEffect::TShakeEffect() {
  isDinamic_ = true;
  Enabled = false;
  FTmpBmp.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  Init(TPoint());
}

// The size is ignored. The draws depend on the amplitudes, and OnPaint32 subtracts the amplitude
// again to centre them, so a change of FShakeValX or FShakeValY has to be followed by a refill.
void TShakeEffect::Init(TPoint) {
  FRndPnt.resize(500);
  for (TRndPoint& p : FRndPnt) {
    p.X = Random(2 * FShakeValX);
    p.Y = Random(2 * FShakeValY);
  }
}

void TShakeEffect::SetShakeValX(int32_t Value) {
  FShakeValX = std::clamp(Value, 0, 4);
  Init(TPoint());
}

void TShakeEffect::SetShakeValY(int32_t Value) {
  FShakeValY = std::clamp(Value, 0, 4);
  Init(TPoint());
}

// At least 1, because OnPaint32 divides by it and takes a remainder by it.
void TShakeEffect::SetSpeedShake(int32_t Value) { FSpeedShake = std::max(Value, 1); }

void TShakeEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TShakeEffect*>(Effect)) {
    FShakeValX = std::clamp(other->FShakeValX, 0, 4);
    FShakeValY = std::clamp(other->FShakeValY, 0, 4);
    FSpeedShake = std::max(other->FSpeedShake, 1);
    Init(TPoint());
  }
}

// Widens by twice the amplitude and scales the height along, starting from the height instead when
// that gains too little. For 1920 x 1080 and amplitudes of 2, width 1924 gives height 1082, only 2
// of the 4 rows needed, so the result is 1927 x 1084.
TPoint TShakeEffect::EnlargedSize(int32_t Width, int32_t Height) const {
  if (Width <= 0 || Height <= 0) return TPoint(Width, Height);
  int32_t w = 2 * FShakeValX + Width;
  int32_t h = static_cast<int32_t>(std::nearbyint(static_cast<double>(w) / Width * Height));
  if (h - Height < 2 * FShakeValY) {
    h = 2 * FShakeValY + Height;
    w = static_cast<int32_t>(std::nearbyint(static_cast<double>(h) / Height * Width));
  }
  return TPoint(w, h);
}

void TShakeEffect::OnPaint32(TBitmap32& Bitmap) {
  if (FShakeValX == 0 && FShakeValY == 0) return;
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  if (w <= 0 || h <= 0) return;
  if (FRndPnt.empty()) Init(TPoint());
  // The copy, fitted into the enlarged size keeping its aspect; both work bitmaps are reused.
  if (FCopy.Width() != w || FCopy.Height() != h) FCopy.SetSize(w, h);
  std::copy(Bitmap.Bits(), Bitmap.Bits() + static_cast<size_t>(w) * h, FCopy.Bits());
  const TPoint big = EnlargedSize(w, h);
  const TRect fit = AspectFitRect(TRect(0, 0, big.X, big.Y), w, h, taCenter, taVerticalCenter);
  StretchEffectTexture(FCopy, FTmpBmp, fit.Right - fit.Left, fit.Bottom - fit.Top);

  const TVideoEffectsManager* chain = FVideoEffectsManager;
  if (ShakeTimed(chain)) {
    // One point is held for FSpeedShake frames. With a frame duration of 40,000, time 480,000 and
    // speed 5, v is 12, FCnt 2 and step 2, so frames 10 to 14 share entry 2. Step 499 starts again
    // at entry 0.
    const double v = static_cast<double>(chain->CurrentPTS()) / static_cast<double>(chain->FrameDuration());
    const auto frame = static_cast<int64_t>(std::floor(v));
    FCnt = static_cast<double>(ShakeMod(frame, FSpeedShake));
    const int64_t step = static_cast<int64_t>(std::floor(v / FSpeedShake));
    const TRndPoint& p = FRndPnt[static_cast<size_t>(ShakeMod(step, 499))];
    Fx = FShakeValX != 0 ? p.X - FShakeValX : 0;
    Fy = FShakeValY != 0 ? p.Y - FShakeValY : 0;
  } else {
    // Counts in 30-fps frames: at 60 fps each paint adds 0.5, so speed 2 gives a new offset every
    // fourth paint. Fx and Fy keep their values in between.
    FCnt += ShakeStep(chain);
    if (FCnt >= FSpeedShake) {
      Fx = FShakeValX != 0 ? Random(2 * FShakeValX) - FShakeValX : 0;
      Fy = FShakeValY != 0 ? Random(2 * FShakeValY) - FShakeValY : 0;
      FCnt = 0;
    }
  }
  FTmpBmp.SetDrawMode(dmOpaque);
  // The surplus makes the start negative: a copy 1084 high in a frame of 1080 starts at -2, and
  // with Fy at -2 it runs from -4 to exactly 1080, so no border shows.
  Bitmap.Draw((w - FTmpBmp.Width()) / 2 + Fx, (h - FTmpBmp.Height()) / 2 + Fy, FTmpBmp);
}

void TShakeEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteInteger(element, QStringLiteral("ShakeValX"), FShakeValX);
  XML.WriteInteger(element, QStringLiteral("ShakeValY"), FShakeValY);
  XML.WriteInteger(element, QStringLiteral("ShakeSpeed"), FSpeedShake);
}

void TShakeEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), true);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  // Held to their ranges: the amplitudes size the table's draws, the speed divides.
  FShakeValX = std::clamp(ReadEffectInt(XML, Element, QStringLiteral("ShakeValX"), 2), 0, 4);
  FShakeValY = std::clamp(ReadEffectInt(XML, Element, QStringLiteral("ShakeValY"), 2), 0, 4);
  FSpeedShake = std::max(ReadEffectInt(XML, Element, QStringLiteral("ShakeSpeed"), 1), 1);
  Init(TPoint());
}

// --- Villus ---------------------------------------------------------------------------------------------

TVillusEffect::TVillusEffect() {
  isDinamic_ = true;
  Enabled = false;
  FMasterAlpha = 255;
  FPathFiles = GetProgramDir() + QStringLiteral("Data/EffTextures/Villus/Black/");
}

// Fills the table once; while it holds points, later calls return without drawing new ones, even
// for another frame size.
void TVillusEffect::MakeRandomPoints(int32_t W, int32_t H) {
  if (W <= 0 && H <= 0) return;
  if (!FRndPnt.empty()) return;
  FRndPnt.resize(1000);
  for (TRndPoint& p : FRndPnt) {
    p.X = W > 0 ? Random(W - 5) : 0;
    p.Y = H > 0 ? Random(H - 5) : 0;
  }
}

bool TVillusEffect::KnownBad(const QString& File) const {
  return std::any_of(FBad.begin(), FBad.end(), [&](const TEffTextureMemo& m) { return m.KnownBad(File); });
}

// The list is emptied first, so each early return leaves nothing to draw and OnPaint32 calls Init
// again on the next paint. FBad matters for that: without it, unreadable files would be tried
// again on each of those paints.
void TVillusEffect::Init(TPoint ImageSize) {
  const int32_t w = ImageSize.X, h = ImageSize.Y;
  FIndex = -1;
  FImgVillusList.clear();
  if (w <= 0 || h <= 0) return;
  MakeRandomPoints(w, h);
  FImgVillusSize = TPoint(w, h);
  if (FPathFiles.isEmpty()) return;
  const QDir dir(FPathFiles);
  if (!dir.exists()) return;
  const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::Readable,
                                                QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) {
    if (TextureCount() >= kMaxTextures) break;
    const QString path = file.absoluteFilePath();
    if (KnownBad(path)) continue;
    TEffTextureMemo memo;
    if (!LoadEffectTexture(FPicture, path, memo)) {
      FBad.push_back(memo);
      continue;
    }
    auto texture = std::make_unique<TBitmap32>();
    // Textures take exactly the frame's size, because OnPaint32 shifts the wrapped copies by the
    // frame's width and height.
    StretchEffectTexture(FPicture, *texture, w, h);
    texture->SetDrawMode(dmBlend);
    texture->SetCombineMode(cmBlend);
    FImgVillusList.push_back(std::move(texture));
  }
}

void TVillusEffect::SetPathFiles(const QString& Value) {
  if (Value == FPathFiles) return;
  FPathFiles = Value;
  FBad.clear();
  Init(FImgVillusSize);
  // A full counter makes the next untimed paint move to another texture and point at once.
  FCnt = FSpeedVillus;
}

void TVillusEffect::SetSpeedVillus(int32_t Value) {
  FSpeedVillus = std::max(Value, 1);
  FCnt = FSpeedVillus;
}

void TVillusEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TVillusEffect*>(Effect)) {
    // The size goes first, since SetPathFiles loads the textures at FImgVillusSize.
    FImgVillusSize = other->FImgVillusSize;
    SetPathFiles(other->FPathFiles);
    SetSpeedVillus(other->FSpeedVillus);
  }
}

void TVillusEffect::OnPaint32(TBitmap32& Bitmap) {
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  FDrawnIndex = -1;
  if (!(FImgVillusSize == TPoint(w, h)) || FImgVillusList.empty()) Init(TPoint(w, h));
  if (FRndPnt.empty()) MakeRandomPoints(w, h);
  if (FImgVillusList.empty() || FRndPnt.empty()) return;
  const TVideoEffectsManager* chain = FVideoEffectsManager;
  // A locked frame repeats the last texture and position; the lock is dropped once that paint has
  // drawn.
  if (!LockFrame) {
    if (ShakeTimed(chain)) {
      // The time in 30-fps frames; remainders are taken non-negative, so times before the start stay
      // inside the tables.
      const double t = static_cast<double>(chain->CurrentPTS()) * 30.0 / 1000000.0;
      // Only the first 30-fps frame of each span of FSpeedVillus draws. At 1,600,000 microseconds
      // t is 48; speed 8 gives 6 steps and FCnt 0, so four textures yield index 2 and point 48. At
      // 2,000,000, t is 60 and FCnt 4, and nothing is drawn.
      const double steps = std::floor(t / FSpeedVillus);
      FCnt = t - steps * FSpeedVillus;
      if (static_cast<int64_t>(FCnt) != 0) return;
      FIndex = static_cast<int32_t>(ShakeMod(static_cast<int64_t>(steps), TextureCount()));
      FIndexPnt = static_cast<int32_t>(ShakeMod(static_cast<int64_t>(std::floor(t)), 999));
      FX = FRndPnt[static_cast<size_t>(FIndexPnt)].X;
      FY = FRndPnt[static_cast<size_t>(FIndexPnt)].Y;
    } else {
      // A texture shows for the first half of its span: with speed 4 and a step of 1, the paints
      // at counts 0, 1 and 2 draw, the one at 3 does not, and the next changes the texture.
      FCnt += ShakeStep(chain);
      if (FCnt >= FSpeedVillus) {
        ++FIndex;
        FCnt = 0;
        FIndexPnt = FIndexPnt + 1 >= static_cast<int32_t>(FRndPnt.size()) ? 0 : FIndexPnt + 1;
        FX = FRndPnt[static_cast<size_t>(FIndexPnt)].X;
        FY = FRndPnt[static_cast<size_t>(FIndexPnt)].Y;
      }
      if (FCnt > FSpeedVillus / 2.0) return;
    }
  }
  // Covers both the -1 left by Init and the step past the last texture.
  if (FIndex >= TextureCount() || FIndex < 0) FIndex = 0;
  const TBitmap32& texture = *FImgVillusList[static_cast<size_t>(FIndex)];
  const TRect clip = Bitmap.ClipRect();
  Bitmap.SetCombineMode(cmBlend);
  Bitmap.SetDrawMode(dmBlend);
  Bitmap.Draw(FX, FY, texture);
  if (FX > 0 || FY > 0) {
    // Three clipped copies wrap the texture round the frame's edges.
    const struct {
      TRect Clip;
      TPoint At;
    } wraps[] = {{TRect(0, 0, FX, FY), TPoint(FX - w, FY - h)},
                 {TRect(w - FX, 0, w, FY), TPoint(FX, FY - h)},
                 {TRect(0, h - FY, FX, h), TPoint(FX - w, FY)}};
    for (const auto& wrap : wraps) {
      const TRect c(std::max(wrap.Clip.Left, clip.Left), std::max(wrap.Clip.Top, clip.Top),
                    std::min(wrap.Clip.Right, clip.Right), std::min(wrap.Clip.Bottom, clip.Bottom));
      if (c.IsEmpty()) continue;
      Bitmap.SetClipRect(c);
      Bitmap.Draw(wrap.At.X, wrap.At.Y, texture);
    }
  }
  Bitmap.SetClipRect(clip);
  FDrawnIndex = FIndex;
  LockFrame = false;
}

void TVillusEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteString(element, QStringLiteral("PathFiles"), FPathFiles);
  XML.WriteInteger(element, QStringLiteral("SpeedVillus"), FSpeedVillus);
}

void TVillusEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), true);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  const QString path =
      RebaseEffectTexturePath(XML.ReadString(Element, QStringLiteral("PathFiles"), QString()), QStringLiteral("Data/EffTextures/"));
  // Cleared first, so the textures are always loaded again.
  FPathFiles.clear();
  SetPathFiles(path);
  // A missing key keeps the current speed. This follows SetPathFiles, which sets FCnt from the old
  // speed.
  SetSpeedVillus(ReadEffectInt(XML, Element, QStringLiteral("SpeedVillus"), FSpeedVillus));
}

void RegisterShakeVillusEffects() {
  RegisterEffectClass({QStringLiteral("TShakeEffect"), eftShakeEffect, MakeImageEffect<TShakeEffect>, true});
  RegisterEffectClass({QStringLiteral("TVillusEffect"), eftVillusEffect, MakeImageEffect<TVillusEffect>, true});
}
