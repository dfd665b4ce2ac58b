// Two dynamic line effects: horizontal bands (a wide, low PNG texture designed for a 1920-pixel-wide
// frame) moving up or down the frame, and a scrolling window of a tall texture of vertical lines
// stretched over the whole frame. Positions follow the chain's time when its frame duration is
// positive, else they advance per painted frame at 30 frames per second.
#pragma once

#include <vector>

#include "engine/effects/EffectsShared.h"
#include "engine/effects/EffectsSimple.h"

class THorizLineEffect : public TImageEffect {
public:
  static constexpr int32_t kMaxLines = 64;

  THorizLineEffect();
  TM_EFFECT_CLASS(THorizLineEffect, eftHorizLineEffect, EffTypeToName(eftHorizLineEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint ImageSize) override;
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  const QString& LineFile() const { return FLineFile; }
  // A missing file is looked for by name in the program's own line textures first.
  void SetLineFile(const QString& Value);
  double PrcLineHeight() const { return FPrcLineHeight; }
  // Limited to 1 .. 1000.
  void SetPrcLineHeight(double Value);
  int32_t CountLines() const { return FCountLines; }
  // Limited to 1 .. 64; a new count spaces the lines 1 / count apart.
  void SetCountLines(int32_t Value);
  double DeltaY() const { return FDeltaY; }
  void SetDeltaY(double Value);
  int32_t SpeedShift = -5;
  int32_t RepeatDelayFrames = 0;
  // The top edge of line I (pixels).
  double LineY(int32_t I) const { return FY[static_cast<size_t>(I)]; }
  const TBitmap32& OrigLine() const { return FBitmapOrigLine; }

private:
  void LoadTexture();
  void SpreadLines();
  void MoveOutside(size_t I, int32_t H, int32_t A);
  void BlendStrip(TBitmap32& Frame, int32_t Y, int32_t A);

  TPoint FImageSize;
  TBitmap32 FBitmapOrigLine;
  TBitmap32 FBitmapLine;
  TBitmap32 FStrip;
  TBitmap32 FWide;
  QString FLineFile;
  std::vector<double> FY{0.0};
  std::vector<int32_t> FCnt{0};
  int32_t FCountLines = 1;
  double FDeltaY = 0.5;
  double FPrcLineHeight = 100;
  TEffTextureMemo FMemo;
};

class TVertLineEffect : public TImageEffect {
public:
  TVertLineEffect();
  TM_EFFECT_CLASS(TVertLineEffect, eftVertLineEffect, EffTypeToName(eftVertLineEffect))
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint ImageSize) override;
  void OnPaint32(TBitmap32& Bitmap) override;
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) override;
  void LoadFromXMLElement(TProjectFile& XML, TElementDocXML* Element) override;

  const QString& LineFile() const { return FLineFile; }
  void SetLineFile(const QString& Value);
  int32_t DeltaHeight = 22;
  int32_t SpeedShift = 6;
  bool LockFrame = false;
  // The window of the last paint: DeltaHeight rows (at most the texture's) at frame width.
  const TBitmap32& Window() const { return FBitmapTmp; }
  double Position() const { return Fy; }

private:
  TPoint FImageSize;
  TBitmap32 FBitmapOrigLine;
  TBitmap32 FBitmapLine;
  TBitmap32 FBitmapTmp;
  double Fy = 0;
  QString FLineFile;
  TEffTextureMemo FMemo;
};
