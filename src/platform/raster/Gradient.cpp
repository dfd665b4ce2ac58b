/*
 * Renders a one-pixel-wide colour ramp anew on each change, so reading the pattern costs nothing;
 * an open update bracket holds the rendering back.
 */
#include "platform/raster/Gradient.h"

TGradient::TGradient() { Changed(); }

void TGradient::SetStartColor(TColor Value) {
  FStartColor = Value;
  Changed();
}

void TGradient::SetEndColor(TColor Value) {
  FEndColor = Value;
  Changed();
}

void TGradient::SetStyle(TGradientStyle Value) {
  FStyle = Value;
  Changed();
}

void TGradient::EndUpdate() {
  // Lowered before Changed, so the outermost call renders; surplus calls cannot go below zero.
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TGradient::Changed() {
  if (FUpdateCount > 0) return;
  FPattern = QImage(1, 256, QImage::Format_RGB32);
  const auto channel = [](TColor c, int shift) { return int((c >> shift) & 0xFF); };
  for (int y = 0; y < 256; ++y) {
    const auto mix = [&](int shift) {
      // The 127 rounds to nearest.
      return (channel(FStartColor, shift) * (255 - y) + channel(FEndColor, shift) * y + 127) / 255;
    };
    // TColor is 0x00BBGGRR.
    FPattern.setPixel(0, y, qRgb(mix(0), mix(8), mix(16)));
  }
}
