/*
 * Draws one step of a picture transition between two bitmaps, and works out the column count and
 * gaps of an image browser. The two jobs share no state. The transition draws in place: Dst brings
 * the outgoing picture and takes the result.
 */
#include "program/routines/LibMainFormFrames.h"

#include <QScrollBar>
#include <QStyle>
#include <cstring>

#include "controls/ImageEnMView.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/ImageTransitions.h"

namespace {

// Copies the Width x Height corner of Src onto Dst.
void CopyTransitionCorner(const TBitmap32& Src, TBitmap32& Dst, int32_t Width, int32_t Height) {
  for (int32_t y = 0; y < Height; ++y)
    std::memcpy(Dst.ScanLine(y), Src.ScanLine(y), static_cast<size_t>(Width) * sizeof(TColor32));
}

}  // namespace

void DrawTransitionFrame(double Progress, TBitmap32& Dst, TBitmap32& Src, int32_t Width, int32_t Height,
                         int32_t EffectNumber, const QImage* Mask) {
  if (Width <= 0 || Height <= 0 || Width > Dst.Width() || Height > Dst.Height() || Width > Src.Width() ||
      Height > Src.Height())
    return;
  const bool backwards = EffectNumber == 177;
  double p = Progress * 100;
  if (backwards) p = 100 - p;
  try {
    // Both directions end in a plain copy: at Progress 0.996 a forward effect has p = 99.6, which
    // rounds to 100, and effect 177 has p = 0.4, which rounds to 0.
    if (backwards ? Round(p) < 1 : Round(p) >= 100) {
      CopyTransitionCorner(Src, Dst, Width, Height);
      return;
    }
    if (p <= 0) return;
    const int32_t scale = PSEffectMaxProgress(EffectNumber);
    const int32_t q = TransitionEffectProgress(EffectNumber, Progress * 100);
    int32_t x, y;
    // The longer side is scaled and the shorter follows from it, so x and y keep the proportions:
    // 1920 x 1080 at q 50 of scale 100 gives x 960, y 540.
    if (Width < Height) {
      y = MulDiv(Height, q, scale);
      x = MulDiv(y, Width, Height);
    } else {
      x = MulDiv(Width, q, scale);
      y = MulDiv(x, Height, Width);
    }
    const TPSEffect& effect = PSEffects[EffectNumber];
    const int32_t progress = q;
    try {
      // The bitmaps change places: the effect draws into Src and the result is copied to Dst, so
      // the caller's Src does not keep its pixels.
      if (backwards) {
        effect.Proc(Src, Dst, Width, Height, x, y, progress, nullptr);
        CopyTransitionCorner(Src, Dst, Width, Height);
      } else {
        effect.Proc(Dst, Src, Width, Height, x, y, progress,
                    EffectNumber >= PSFirstMaskEffect && EffectNumber <= PSEffectCount ? Mask : nullptr);
      }
    } catch (...) {
      if (AppLog) AppLog->LogE(QStringLiteral("PSEffects[%1].Proc exception (1)").arg(EffectNumber));
    }
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("PSEffects[%1].Proc exception (2)").arg(EffectNumber));
  }
}

void AlignMViewThumbnails(TImageEnMView* View) {
  if (!View) return;
  const int32_t extra = View->EnableSoftShadow() ? 4 : 0;
  const int32_t tw = View->ThumbWidth();
  if (tw <= 0) {
    // No width to divide by: one column without a border.
    View->SetHorizBorder(0);
    View->SetGridWidth(1);
    View->viewport()->update();
    return;
  }
  const int32_t bar = View->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, View);
  const int32_t clientWidth = View->viewport()->width(), clientHeight = View->viewport()->height();
  int32_t columns, rest;
  auto withBar = [&] {
    columns = (View->width() - bar - extra) / tw;
    rest = (View->width() - bar - extra) % tw;
  };
  if (View->verticalScrollBar()->isVisible()) {
    withBar();
  } else {
    columns = (clientWidth - extra) / tw;
    rest = (clientWidth - extra) % tw;
    // In one column each image takes a row, so rows higher than the view will need the scroll bar;
    // its width is taken off in advance.
    if (columns <= 1 && int64_t(View->ImageCount()) * (View->ThumbHeight() + View->VertBorder()) > clientHeight)
      withBar();
  }
  if (columns <= 0) {
    View->SetHorizBorder(0);
    View->SetGridWidth(1);
  } else {
    int32_t border = std::max(rest, 0) / (columns + 1);
    // Gaps too narrow for the selection frame cost a column: 460 usable pixels at 150 a thumbnail
    // give 3 columns with gaps of 2, so 2 columns with gaps of 53 are used.
    if (2 * std::max(View->SelectionWidth() - 1, 0) + 4 >= border) {
      columns = std::max(columns - 1, 1);
      border = std::max(0, (View->width() - bar - extra - columns * tw) / (columns + 1));
    }
    View->SetHorizBorder(border);
    View->SetGridWidth(-1);
  }
  View->viewport()->update();
}
