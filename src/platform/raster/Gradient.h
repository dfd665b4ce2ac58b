// The gradient-fill object: a start and an end colour and a style, drawn as a pattern picture that
// callers stretch over their rectangle. Only the vertical linear style (top to bottom) is drawn;
// every other style draws as it.
#pragma once

#include <QImage>
#include <cstdint>

#include "platform/base/Types.h"

enum TGradientStyle : uint8_t { gsLinearV = 11 };

class TGradient {
public:
  TGradient();
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor Value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor Value);
  TGradientStyle Style() const { return FStyle; }
  void SetStyle(TGradientStyle Value);
  // Changes inside a bracket make the pattern once, at the last EndUpdate.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  // 1 x 256 pixels, opaque, from the start colour at the top to the end colour at the bottom.
  const QImage& Pattern() const { return FPattern; }

private:
  void Changed();

  TColor FStartColor = 0xFFFFFF;
  TColor FEndColor = 0;
  TGradientStyle FStyle = gsLinearV;
  int32_t FUpdateCount = 0;
  QImage FPattern;
};
