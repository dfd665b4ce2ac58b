/*
 * Paints two kinds of moving line texture onto video frames and stores their settings in the
 * effects XML. Each effect holds the texture as loaded and a copy stretched for the current frame
 * size; setting a file empties the stretched copy, and an empty copy makes the next paint call
 * Init. A paint then works out the line positions, from the chain's clock when it has a frame
 * duration and otherwise by stepping the stored position after drawing. The horizontal effect
 * blends one strip per line, while the vertical one blends a single window of rows over the whole
 * frame. Without a loaded texture neither effect changes the frame.
 */
#include "engine/effects/EffectsLines.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/effects/EffectsManager.h"
#include "foundation/ContainerFile.h"
#include "platform/base/Folders.h"

namespace {

// An empty path and a folder both count as missing.
bool LinesFileExists(const QString& File) { return !File.isEmpty() && QFileInfo(File).isFile(); }

// The remainder of A by B (B > 0) in 0 .. B - 1.
int64_t LinesMod(int64_t A, int64_t B) { return ((A % B) + B) % B; }

// Halves go to the even neighbour in the default rounding mode (0.5 gives 0, 1.5 gives 2); the
// limits keep the cast inside int32_t.
int32_t LinesRound(double V) { return static_cast<int32_t>(std::clamp(std::nearbyint(V), -2.0e9, 2.0e9)); }

// Speeds are in pixels per frame at 30 frames per second, so a 60 fps chain steps by 0.5 and a 15
// fps chain by 2. Without a chain or a positive rate the step is 1.
double LinesStep(const TVideoEffectsManager* Chain) { return Chain && Chain->FPS() > 0 ? 30.0 / Chain->FPS() : 1.0; }

QString LinesReadPath(TProjectFile& XML, TElementDocXML* Element, const QString& Current) {
  return RebaseEffectTexturePath(XML.ReadString(Element, QStringLiteral("LineFile"), Current),
                                 QStringLiteral("Data/EffTextures/"));
}

}  // namespace

// --- Horizontal lines -----------------------------------------------------------------------------------

THorizLineEffect::THorizLineEffect() {
  isDinamic_ = true;
  Enabled = false;
  FMasterAlpha = 255;
  for (TBitmap32* b : {&FBitmapOrigLine, &FBitmapLine}) b->SetResampler(TResampler(TResamplerClass::TDraftResampler));
  SetLineFile(GetProgramDir() + QStringLiteral("Data/EffTextures/HLine/Line1.png"));
}

// Starts from the file each time, because FBitmapOrigLine is replaced by its scaled form and
// scaling that again would compound the percentages.
void THorizLineEffect::LoadTexture() {
  FBitmapLine.SetSize(0, 0);
  if (!LoadEffectTexture(FBitmapOrigLine, FLineFile, FMemo)) return;
  if (FPrcLineHeight != 100) {
    const int32_t h = LinesRound(FBitmapOrigLine.Height() * FPrcLineHeight / 100);
    // A low texture can round away: 20 rows at 1 percent give 0.2, so 0, and the effect then draws
    // nothing.
    if (h <= 0) {
      FBitmapOrigLine.SetSize(0, 0);
      return;
    }
    TBitmap32 scaled;
    StretchEffectTexture(FBitmapOrigLine, scaled, FBitmapOrigLine.Width(), h);
    FBitmapOrigLine.Assign(scaled);
  }
}

void THorizLineEffect::SetLineFile(const QString& Value) {
  QString file = Value;
  if (!file.isEmpty() && !QFileInfo(file).isFile()) {
    QString turned = file;
    // Stored paths may use backslashes, which QFileInfo does not split on every platform; turning
    // them lets fileName() find the last part.
    turned.replace(QLatin1Char('\\'), QLatin1Char('/'));
    file = GetProgramDir() + QStringLiteral("Data/EffTextures/HLine/") + QFileInfo(turned).fileName();
  }
  if (!LinesFileExists(file)) {
    // The path is kept though nothing is loaded, so saving still writes it; the emptied bitmaps
    // keep the previous texture from being painted.
    FLineFile = file;
    FBitmapOrigLine.SetSize(0, 0);
    FBitmapLine.SetSize(0, 0);
    return;
  }
  // The same file is not read twice. Callers that need a reload, such as CopyFrom, clear FLineFile
  // first.
  if (file == FLineFile && !FBitmapOrigLine.Empty()) return;
  FLineFile = file;
  LoadTexture();
}

void THorizLineEffect::SetPrcLineHeight(double Value) {
  // The finite test comes first because std::clamp would pass a NaN through.
  Value = std::isfinite(Value) ? std::clamp(Value, 1.0, 1000.0) : 100.0;
  const bool changed = Value != FPrcLineHeight;
  FPrcLineHeight = Value;
  if (!LinesFileExists(FLineFile)) {
    FBitmapOrigLine.SetSize(0, 0);
    FBitmapLine.SetSize(0, 0);
  } else if (changed) {
    LoadTexture();
  }
}

void THorizLineEffect::SetCountLines(int32_t Value) {
  Value = std::clamp(Value, 1, kMaxLines);
  if (Value != FCountLines) {
    FCountLines = Value;
    FDeltaY = 1.0 / Value;
  }
  // FY and FCnt keep one entry per line. New entries take the first line's position until
  // SpreadLines separates them.
  if (static_cast<int32_t>(FY.size()) != FCountLines) {
    FY.resize(static_cast<size_t>(FCountLines), FY.empty() ? 0.0 : FY.front());
    FCnt.resize(static_cast<size_t>(FCountLines), 0);
    SpreadLines();
  }
}

void THorizLineEffect::SetDeltaY(double Value) {
  if (!std::isfinite(Value)) return;
  if (Value == FDeltaY) return;
  // With several lines the spacing is capped so that they fit in one frame height: 4 lines allow
  // at most 0.25. A single line has no cap.
  FDeltaY = FCountLines > 1 ? std::min(Value, 1.0 / FCountLines) : Value;
  SpreadLines();
}

void THorizLineEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const THorizLineEffect*>(Effect)) {
    // The count goes first, since SetCountLines overwrites FDeltaY when the count changes; the
    // copied spacing must land after it.
    SetCountLines(other->FCountLines);
    FDeltaY = other->FDeltaY;
    SpeedShift = other->SpeedShift;
    RepeatDelayFrames = other->RepeatDelayFrames;
    // Set directly and before SetLineFile, so the texture is loaded once, already at the copied
    // height.
    FPrcLineHeight = other->FPrcLineHeight;
    FLineFile.clear();
    SetLineFile(other->FLineFile);
  }
}

void THorizLineEffect::SpreadLines() {
  if (FY.empty() || FImageSize.Y <= 0 || FBitmapLine.Empty()) return;
  const int32_t h = FImageSize.Y;
  for (size_t i = 1; i < FY.size(); ++i) {
    FY[i] = FY[0] + LinesRound(h * FDeltaY * static_cast<double>(i));
    if (FY[i] > h) FY[i] -= h;
    if (FY[i] + FBitmapLine.Height() < 0) FY[i] += h;
    FCnt[i] = FCnt[0];
  }
}

void THorizLineEffect::Init(TPoint ImageSize) {
  FBitmapLine.SetSize(0, 0);
  if (!LinesFileExists(FLineFile) || FBitmapOrigLine.Empty()) return;
  FImageSize = ImageSize;
  // Texture heights are meant for a 1080-row frame: 54 rows become 27 in a frame 540 high.
  const int32_t h = LinesRound(FBitmapOrigLine.Height() * static_cast<double>(ImageSize.Y) / 1080);
  if (ImageSize.X <= 0 || h <= 0) return;
  StretchEffectTexture(FBitmapOrigLine, FBitmapLine, ImageSize.X, h);
  FBitmapLine.SetDrawMode(dmBlend);
  // Upward lines start at the bottom edge, downward ones at the top. SpreadLines must follow, as
  // it measures from this line.
  FY[0] = SpeedShift < 0 ? ImageSize.Y : 0;
  SpreadLines();
}

// Brings a line that has left the frame back by one frame height and restarts its delay count:
// with H = 1080, 1083 becomes 3 and -45 becomes 1035.
void THorizLineEffect::MoveOutside(size_t I, int32_t H, int32_t A) {
  (void)A;
  if (FY[I] > H) FY[I] -= H;
  else FY[I] += H;
  FCnt[I] = 0;
}

// Copies the covered frame rows into a strip, blends the texture there and copies them back, so a
// line partly outside keeps its full shape. With Y = -10 and A = 40, frame rows 0 .. 29 use strip
// rows 10 .. 39.
void THorizLineEffect::BlendStrip(TBitmap32& Frame, int32_t Y, int32_t A) {
  const int32_t w = Frame.Width(), h = Frame.Height();
  const int32_t y0 = std::max(Y, 0), y1 = std::min(Y + A, h);
  if (A <= 0 || y0 >= y1) return;
  if (FStrip.Width() != w || FStrip.Height() != A) FStrip.SetSize(w, A);
  FStrip.Clear(0);
  for (int32_t y = y0; y < y1; ++y) std::memcpy(FStrip.ScanLine(y - Y), Frame.ScanLine(y), sizeof(TColor32) * w);
  FBitmapLine.SetDrawMode(dmBlend);
  FBitmapLine.SetCombineMode(cmBlend);
  FBitmapLine.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  if (w < 1920) {
    // Narrow frames: the strip is blended at the texture's own design width, then brought back.
    const int32_t th = FBitmapOrigLine.Height();
    StretchEffectTexture(FStrip, FWide, 1920, th);
    FWide.Draw(FWide.BoundsRect(), FBitmapLine.BoundsRect(), FBitmapLine);
    FWide.ResetAlpha(255);
    StretchEffectTexture(FWide, FStrip, w, A);
  } else {
    FStrip.Draw(FStrip.BoundsRect(), FBitmapLine.BoundsRect(), FBitmapLine);
  }
  for (int32_t y = y0; y < y1; ++y) std::memcpy(Frame.ScanLine(y), FStrip.ScanLine(y - Y), sizeof(TColor32) * w);
}

void THorizLineEffect::OnPaint32(TBitmap32& Bitmap) {
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  if (FBitmapLine.Empty() || FImageSize.Y != h || FImageSize.X != w) Init(TPoint(w, h));
  if (FBitmapLine.Empty() || FBitmapOrigLine.Empty() || FCountLines < 1) return;
  Bitmap.SetCombineMode(cmBlend);
  Bitmap.SetDrawMode(dmBlend);
  // The painted height follows the frame width, matching the 1920 design width: 54 rows become 36
  // in a 1280-wide frame.
  const int32_t a = LinesRound(FBitmapOrigLine.Height() * static_cast<double>(w) / 1920);
  const TVideoEffectsManager* chain = FVideoEffectsManager;
  const int64_t fd = chain ? chain->FrameDuration() : 0;
  const double speed = std::abs(static_cast<double>(SpeedShift));
  const double delay = std::max(RepeatDelayFrames, 0);
  // The crossing time and the period use the speed's size, so upward lines wait as long as
  // downward ones; no speed (or no period) leaves the lines where they were spread.
  const double crossing = speed > 0 ? h / speed : 0;
  // One cycle in clock units: at 1080 rows, speed 5 and delay 24 it lasts 216 + 24 = 240 frame
  // durations. The limit keeps the cast below within int64_t.
  const double period = std::min((crossing + delay) * static_cast<double>(fd), 9.0e18);
  const auto c = static_cast<int64_t>(period);
  for (size_t i = 0; i < FY.size(); ++i) {
    if (fd > 0 && speed > 0 && c > 0) {
      // The position comes from the time within the cycle, not from the last paint, so seeking
      // needs no history. LinesMod also keeps a negative time, such as the chain's initial -1, in
      // range.
      const int64_t d = LinesMod(chain->CurrentPTS(), c);
      const double o = LinesRound(FImageSize.Y * FDeltaY * static_cast<double>(i));
      const double moved = SpeedShift * static_cast<double>(d) / static_cast<double>(fd);
      // With 1080 rows, offset 540 and 10 frames elapsed, speed 5 gives 540 + 50 = 590 and speed
      // -5 gives 1080 - 50 - 540 = 490.
      FY[i] = SpeedShift < 0 ? h + moved - o : o + moved;
      if (FY[i] > h || FY[i] < -a) {
        FCnt[i] = static_cast<int32_t>(std::clamp((d - std::trunc(crossing * static_cast<double>(fd))) / static_cast<double>(fd),
                                                  -2.0e9, 2.0e9));
        if (FCnt[i] > RepeatDelayFrames) MoveOutside(i, h, a);
      }
    }
    const int32_t y = LinesRound(FY[i]);
    if (y >= -a && y <= h) BlendStrip(Bitmap, y, a);
    // The distance a line would travel during the delay. Frame height plus this gap is one whole
    // cycle of travel, so the second copy drawn below carries the picture over the restart: at
    // speed 5, delay 10 and 1080 rows, a line at 1090 has its copy at -40.
    const int64_t gap = std::min<int64_t>(std::abs(static_cast<int64_t>(SpeedShift) * RepeatDelayFrames), 1 << 30);
    if (y < 0) BlendStrip(Bitmap, static_cast<int32_t>(std::min<int64_t>(y + (h + gap), 1 << 30)), a);
    else if (y > h - a) BlendStrip(Bitmap, static_cast<int32_t>(std::max<int64_t>(y - (h + gap), -(1 << 30))), a);
    // Without a frame duration the line steps on after being drawn, and FCnt counts the paints it
    // spends outside until the delay is exceeded.
    if (fd < 1) {
      FY[i] += SpeedShift * LinesStep(chain);
      if (FY[i] > h || FY[i] < -a) {
        ++FCnt[i];
        if (FCnt[i] > RepeatDelayFrames) MoveOutside(i, h, a);
      }
    }
  }
}

void THorizLineEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteString(element, QStringLiteral("LineFile"), FLineFile);
  XML.WriteInteger(element, QStringLiteral("CountLines"), FCountLines);
  XML.WriteDouble(element, QStringLiteral("DeltaY"), FDeltaY);
  XML.WriteInteger(element, QStringLiteral("SpeedShift"), SpeedShift);
  XML.WriteInteger(element, QStringLiteral("RepeatDelayFrames"), RepeatDelayFrames);
  XML.WriteDouble(element, QStringLiteral("PrcLineHeight"), FPrcLineHeight);
}

// A missing "E" enables the effect although a new one starts disabled; most other keys fall back
// to the current settings. A null Element changes nothing.
void THorizLineEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), true);
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  const double delta = XML.ReadDouble(Element, QStringLiteral("DeltaY"), FDeltaY);
  if (std::isfinite(delta)) FDeltaY = std::min(delta, 1.0);
  SpeedShift = ReadEffectInt(XML, Element, QStringLiteral("SpeedShift"), SpeedShift);
  RepeatDelayFrames = ReadEffectInt(XML, Element, QStringLiteral("RepeatDelayFrames"), RepeatDelayFrames);
  const double prc = XML.ReadDouble(Element, QStringLiteral("PrcLineHeight"), FPrcLineHeight);
  // Assigned without loading again: the texture is loaded below.
  FPrcLineHeight = std::isfinite(prc) ? std::clamp(prc, 1.0, 1000.0) : 100.0;
  const QString file = LinesReadPath(XML, Element, FLineFile);
  // Clearing the path forces a load even for the same file, since the height percentage may have
  // changed.
  FLineFile.clear();
  FBitmapOrigLine.SetSize(0, 0);
  SetLineFile(file);
  SetCountLines(ReadEffectInt(XML, Element, QStringLiteral("CountLines"), FCountLines));
}

// --- Vertical lines -------------------------------------------------------------------------------------

TVertLineEffect::TVertLineEffect() {
  isDinamic_ = true;
  Enabled = false;
  FMasterAlpha = 90;
  SetLineFile(GetProgramDir() + QStringLiteral("Data/EffTextures/VLine/VLine1.png"));
}

// Unlike the horizontal effect, a missing file is not looked for elsewhere. A newly loaded texture
// restarts at row 0, as the old position may lie beyond its height.
void TVertLineEffect::SetLineFile(const QString& Value) {
  if (!LinesFileExists(Value)) {
    FLineFile = Value;
    FBitmapOrigLine.SetSize(0, 0);
    FBitmapLine.SetSize(0, 0);
    return;
  }
  if (Value == FLineFile && !FBitmapOrigLine.Empty()) return;
  FLineFile = Value;
  LoadEffectTexture(FBitmapOrigLine, Value, FMemo);
  Fy = 0;
  FBitmapLine.SetSize(0, 0);
}

void TVertLineEffect::CopyFrom(const TImageEffect* Effect) {
  TImageEffect::CopyFrom(Effect);
  if (const auto* other = dynamic_cast<const TVertLineEffect*>(Effect)) {
    SpeedShift = other->SpeedShift;
    DeltaHeight = other->DeltaHeight;
    FLineFile.clear();
    SetLineFile(other->FLineFile);
  }
}

// Only a texture narrower than the frame is stretched, and only in width; a wider one keeps its
// size and the paint uses its left part.
void TVertLineEffect::Init(TPoint ImageSize) {
  FBitmapLine.SetSize(0, 0);
  if (!LinesFileExists(FLineFile) || FBitmapOrigLine.Empty() || ImageSize.X <= 0) return;
  FImageSize = ImageSize;
  if (FBitmapOrigLine.Width() < ImageSize.X)
    StretchEffectTexture(FBitmapOrigLine, FBitmapLine, ImageSize.X, FBitmapOrigLine.Height());
  else
    FBitmapLine.Assign(FBitmapOrigLine);
  FBitmapLine.SetDrawMode(dmBlend);
}

void TVertLineEffect::OnPaint32(TBitmap32& Bitmap) {
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  if (FBitmapLine.Empty() || FImageSize.X != w) Init(TPoint(w, h));
  if (FBitmapLine.Empty() || h <= 0) return;
  const int32_t th = FBitmapLine.Height();
  const TVideoEffectsManager* chain = FVideoEffectsManager;
  const bool timed = chain && chain->FrameDuration() > 0;
  // LockFrame holds the position for a single paint; it is cleared at the end of OnPaint32.
  if (!LockFrame && timed) {
    const double v = static_cast<double>(chain->CurrentPTS()) / static_cast<double>(chain->FrameDuration()) * SpeedShift;
    // 100 elapsed frames at speed 6 make 600, which is row 600 of a 1080-row texture and row 100
    // of a 500-row one.
    Fy = static_cast<double>(LinesMod(static_cast<int64_t>(std::clamp(std::trunc(v), -9.0e18, 9.0e18)), th));
  }
  Bitmap.SetCombineMode(cmBlend);
  Bitmap.SetDrawMode(dmBlend);
  // Exactly DeltaHeight rows (1 .. texture height), on a window cleared first so no old line ghosts.
  const int32_t rows = std::clamp(DeltaHeight, 1, th);
  if (FBitmapTmp.Width() != w || FBitmapTmp.Height() != rows) FBitmapTmp.SetSize(w, rows);
  FBitmapTmp.Clear(0);
  // Taken modulo again because rounding can reach the height itself: 1079.6 becomes 1080, which
  // must read as row 0.
  const auto r = static_cast<int32_t>(LinesMod(LinesRound(Fy), th));
  if (r + rows < th - 1) {
    FBitmapOrigLine.SetDrawMode(dmBlend);
    FBitmapOrigLine.SetCombineMode(cmBlend);
    FBitmapTmp.Draw(0, -r, FBitmapOrigLine);
  } else {
    // Near the end the window wraps to the texture's top: from row 1070 of 1080, a 22-row window
    // takes rows 1070 .. 1079 and then 0 .. 11. The width limit keeps the copy inside both
    // bitmaps.
    for (int32_t k = 0; k < rows; ++k)
      std::memcpy(FBitmapTmp.ScanLine(k), FBitmapLine.ScanLine((r + k) % th), sizeof(TColor32) * std::min(w, FBitmapLine.Width()));
  }
  // The window is stretched over the whole frame and blended in one pass.
  FBitmapTmp.SetDrawMode(dmBlend);
  FBitmapTmp.SetCombineMode(cmBlend);
  FBitmapTmp.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  Bitmap.Draw(Bitmap.BoundsRect(), FBitmapTmp.BoundsRect(), FBitmapTmp);
  Bitmap.ResetAlpha(255);
  if (!LockFrame && !timed) {
    Fy += SpeedShift * LinesStep(chain);
    Fy = std::fmod(Fy, static_cast<double>(th));
    // std::fmod keeps the sign, so upward scrolling needs the height added: -6 becomes 1074 for
    // 1080 rows.
    if (Fy < 0) Fy += th;
  }
  LockFrame = false;
}

void TVertLineEffect::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) {
  TElementDocXML* element = WriteBaseElement(XML, RootElement);
  XML.WriteString(element, QStringLiteral("LineFile"), FLineFile);
  XML.WriteInteger(element, QStringLiteral("SpeedShift"), SpeedShift);
  XML.WriteInteger(element, QStringLiteral("DeltaHeight"), DeltaHeight);
}

void TVertLineEffect::LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) {
  if (!Element) return;
  Enabled = XML.ReadBoolean(Element, QStringLiteral("E"), true);
  // The fallback is 255, not the 90 a new effect starts with.
  SetMasterAlpha(ReadEffectInt(XML, Element, QStringLiteral("MasterAlpha"), 255));
  DeltaHeight = ReadEffectInt(XML, Element, QStringLiteral("DeltaHeight"), DeltaHeight);
  const QString file = LinesReadPath(XML, Element, FLineFile);
  FLineFile.clear();
  SetLineFile(file);
  SpeedShift = ReadEffectInt(XML, Element, QStringLiteral("SpeedShift"), SpeedShift);
}

// The chain's CreateEffByType gives nullptr for a kind without a registered class, so this must
// run before either effect is created by kind.
void RegisterLineEffects() {
  RegisterEffectClass({QStringLiteral("THorizLineEffect"), eftHorizLineEffect, MakeImageEffect<THorizLineEffect>, true});
  RegisterEffectClass({QStringLiteral("TVertLineEffect"), eftVertLineEffect, MakeImageEffect<TVertLineEffect>, true});
}
