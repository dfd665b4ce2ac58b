// The title the vector and layer benchmarks share: two lines of Cyrillic text in bold "DejaVu Sans" at
// cell height 150, their baselines at (200, 450) and (200, 620), and a 1920x1080 pattern to paint
// them with.
#pragma once

#include <QString>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Polygon32.h"
#include "platform/raster/Text32.h"

namespace bench {

constexpr int kTitleFrameWidth = 1920, kTitleFrameHeight = 1080;
constexpr int kTitleCellHeight = 150;

inline const QString& TitleLine(int Index) {
  static const QString lines[2] = {QStringLiteral("С днём рождения,"), QStringLiteral("любимая бабушка!")};
  return lines[Index];
}

inline TTrueTypeFont TitleFont() { return TTrueTypeFont(QStringLiteral("DejaVu Sans"), kTitleCellHeight, true); }

// The glyph contours of both lines, each a contour of Polygon.
inline void AddTitle(TPolygon32& Polygon) {
  const TTrueTypeFont font = TitleFont();
  TText32 text;
  for (int i = 0; i < 2; ++i)
    for (const TArrayOfFixedPoint& contour : text.GetTextFixedPoints(200, 450 + 170 * i, TitleLine(i), font)) {
      Polygon.AddPoints(contour);
      Polygon.NewLine();
    }
}

// A 1920x1080 pattern of smooth colour ramps, drawn blended.
inline void FillTitlePattern(TBitmap32& B) {
  B.SetSize(kTitleFrameWidth, kTitleFrameHeight);
  for (int y = 0; y < kTitleFrameHeight; ++y) {
    TColor32* row = B.ScanLine(y);
    for (int x = 0; x < kTitleFrameWidth; ++x) row[x] = Color32(uint8_t(x / 8), uint8_t(y / 5), uint8_t((x + y) / 12));
  }
  B.SetDrawMode(dmBlend);
}

}  // namespace bench
