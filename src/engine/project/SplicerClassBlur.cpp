// The blurred background: a picture centred on a larger canvas, its margins filled from its own
// edge strips, each cut out, brought to about 300 pixels across, blurred, given one alpha, mirrored
// when asked, zoomed to the margin and placed there.
#include <algorithm>
#include <cmath>

#include "engine/effects/GaussianBlur.h"
#include "engine/project/SplicerClass.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"

namespace {

// Sizes above this are refused: no strip is made larger.
constexpr int64_t BlurStripMaxSide = 16384;

int32_t BlurRound(double X) { return static_cast<int32_t>(Round(X)); }

bool BlurSideUsable(int64_t V) { return V > 0 && V <= BlurStripMaxSide; }

// The largest W x H of Src's aspect inside BoxW x BoxH, rounded (each side at least 1).
void BlurFitSize(const TBitmap32& Src, int32_t BoxW, int32_t BoxH, int32_t& W, int32_t& H) {
  const double k = std::min(double(BoxW) / Src.Width(), double(BoxH) / Src.Height());
  W = std::max(1, BlurRound(Src.Width() * k));
  H = std::max(1, BlurRound(Src.Height() * k));
}

// Every pixel of Dst's area R gets the alpha A.
void BlurSetAlpha(TBitmap32& Dst, TRect R, uint8_t A) {
  R = TRect(std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, Dst.Width()), std::min(R.Bottom, Dst.Height()));
  const TColor32 Alpha = TColor32(A) << 24;
  for (int32_t y = R.Top; y < R.Bottom; ++y) {
    TColor32* P = Dst.ScanLine(y);
    for (int32_t x = R.Left; x < R.Right; ++x) P[x] = (P[x] & 0x00FFFFFFu) | Alpha;
  }
}

// Blurs the strip and mirrors it (Horizontal for side strips). Its alpha is given once it is placed:
// one alpha over the whole strip resamples to the same colours, and an opaque strip takes the
// resampler's fast path.
void BlurTreat(TBitmap32& T, const TBlurInfo& Info, bool Horizontal) {
  GaussianBlurBitmap32(T, Info.BlurRadius);
  if (Info.BlurFlip) {
    if (Horizontal)
      T.FlipHorz();
    else
      T.FlipVert();
  }
}

// One margin strip. Side: 0 left, 1 right, 2 top, 3 bottom. Margin a (sides) or b (top and bottom).
// False when the strip would have no pixels (nothing drawn).
bool BlurOneStrip(const TBlurInfo& Info, double s, const TBitmap32& Src, TBitmap32& Dst, int Side, int32_t a,
                  int32_t b) {
  const int32_t Sw = Src.Width(), Sh = Src.Height(), Dw = Dst.Width(), Dh = Dst.Height();
  const bool Vertical = Side < 2;  // left and right margins
  const int32_t Margin = Vertical ? a : b;
  const int32_t Half = Vertical ? Sw / 2 : Sh / 2;
  const int64_t Lim = Trunc((Vertical ? Sw : Sh) * s / 2);
  const bool First = Side == 0 || Side == 2;  // left or top

  // (i) Cut the strip out of the source.
  int64_t TW, TH;
  TRect Part;
  bool Scaled;  // the part is stretched into T (else copied at T's size, centred across)
  if (Margin <= Half) {
    Scaled = true;
    if (Vertical) {
      TW = a;
      TH = Side == 0 ? Dh : Sh;
      Part = Side == 0 ? TRect(0, 0, a, Sh) : TRect(Sw - a, 0, Sw, Sh);
    } else {
      TW = Side == 2 ? Dw : Sw;
      TH = b;
      Part = Side == 2 ? TRect(0, 0, Sw, b) : TRect(0, Sh - b, Sw, Sh);
    }
  } else {
    Scaled = false;
    if (Margin <= Lim) {
      if (Vertical) {
        TW = First ? Round(a / s) : Round(Sw / s / 2);
        TH = Round(Dh / s);
      } else {
        TW = Round(Dw / s);
        TH = First ? Round(b / s) : Round(Sh / s / 2);
      }
    } else if (Vertical) {
      TW = Round(Sw / 2.0 / s);
      TH = Round(Dh / s * Sw / 2.0 / a);
    } else {
      TW = Round(Sw / s * Sh / 2.0 / b);
      TH = Round(Sh / 2.0 / s);
    }
  }
  if (!BlurSideUsable(TW) || !BlurSideUsable(TH)) return false;
  // Work pictures reused from frame to frame on each thread: no allocation per frame.
  thread_local TBitmap32 T, N;
  T.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  N.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  if (Scaled) {
    T.SetSize(int32_t(TW), int32_t(TH));
    T.Draw(T.BoundsRect(), Part, Src);
  } else {
    T.SetSize(int32_t(TW), int32_t(TH));
    T.Clear(0);
    int32_t X, Y;
    if (Vertical) {
      X = First ? 0 : Sw - int32_t(TW);
      Y = (Sh - int32_t(TH)) / 2;
    } else {
      X = (Sw - int32_t(TW)) / 2;
      Y = First ? 0 : Sh - int32_t(TH);
    }
    T.Draw(0, 0, TRect(X, Y, X + int32_t(TW), Y + int32_t(TH)), Src);
  }

  // (ii) About 300 pixels across, blurred.
  const int64_t NW = Vertical ? Trunc(300.0 / T.Height() * T.Width()) : 300;
  const int64_t NH = Vertical ? 300 : Trunc(300.0 / T.Width() * T.Height());
  if (!BlurSideUsable(NW) || !BlurSideUsable(NH)) return false;
  {
    int32_t W, H;
    BlurFitSize(T, int32_t(NW), int32_t(NH), W, H);
    N.SetSize(W, H);
    N.Draw(N.BoundsRect(), T.BoundsRect(), T);
  }
  BlurTreat(N, Info, Vertical);

  // (iii) Zoomed to the margin and (iv) placed, in one resampling.
  const int32_t MW = Vertical ? a : Dw, MH = Vertical ? Dh : b;
  const int32_t PX = Side == 1 ? a + Sw : 0, PY = Side == 3 ? b + Sh : 0;
  if (s == 1) {
    int32_t W = MW, H = MH;
    if (Margin <= Lim) BlurFitSize(N, MW, MH, W, H);
    Dst.Draw(TRect(PX, PY, PX + W, PY + H), N.BoundsRect(), N);
    BlurSetAlpha(Dst, TRect(PX, PY, PX + W, PY + H), Info.BlurTransparent);
    return true;
  }
  const int64_t BW = Round(MW * s), BH = Round(MH * s);
  if (!BlurSideUsable(BW) || !BlurSideUsable(BH)) return false;
  // The strip zoomed to ZW x ZH; of it the window of the margin's size farthest from the picture,
  // taken straight from the strip.
  int32_t ZW, ZH;
  BlurFitSize(N, int32_t(BW), int32_t(BH), ZW, ZH);
  int32_t WX, WY;
  if (Vertical) {
    WY = (ZH - Dh) / 2;
    WX = First ? 0 : ZW - a;
  } else {
    WX = (ZW - Dw) / 2;
    WY = First ? 0 : ZH - b;
  }
  const double kx = double(N.Width()) / ZW, ky = double(N.Height()) / ZH;
  const TRect Window(int32_t(Round(WX * kx)), int32_t(Round(WY * ky)), int32_t(Round((WX + MW) * kx)),
                     int32_t(Round((WY + MH) * ky)));
  if (Window.Right <= Window.Left || Window.Bottom <= Window.Top) return false;
  Dst.Draw(TRect(PX, PY, PX + MW, PY + MH), Window, N);
  BlurSetAlpha(Dst, TRect(PX, PY, PX + MW, PY + MH), Info.BlurTransparent);
  return true;
}

}  // namespace

void DrawBlurBackground(TBlurInfo BlurInfo, const TBitmap32& Src, TBitmap32& Dst) {
  const int32_t a = (Dst.Width() - Src.Width()) / 2;
  const int32_t b = (Dst.Height() - Src.Height()) / 2;
  if ((a > 0 || b > 0) && !Src.Empty() && !Dst.Empty()) {
    const double s = BlurInfo.BlurScale > 0 && std::isfinite(BlurInfo.BlurScale) ? BlurInfo.BlurScale : 1.0;
    try {
      if (a > 0) {
        BlurOneStrip(BlurInfo, s, Src, Dst, 0, a, b);
        BlurOneStrip(BlurInfo, s, Src, Dst, 1, a, b);
      } else {
        BlurOneStrip(BlurInfo, s, Src, Dst, 2, a, b);
        BlurOneStrip(BlurInfo, s, Src, Dst, 3, a, b);
      }
    } catch (const Exception& E) {
      if (AppLog) AppLog->LogE(QStringLiteral("DrawBlurBackground: ") + E.Message());
    }
  }
  Dst.Draw(a, b, Src);
}
