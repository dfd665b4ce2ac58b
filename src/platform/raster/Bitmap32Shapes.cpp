// Fills, frames, lines and stippled lines of TBitmap32.
#include <algorithm>
#include <cmath>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/CombineKernels.h"
#include "platform/raster/Bitmap32Pixels.h"

namespace {

// A rectangle of any 64-bit extent cut to Bounds; right and bottom exclusive.
TRect CutTo(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, const TRect& Bounds) {
  X1 = std::max<int64_t>(X1, Bounds.Left);
  Y1 = std::max<int64_t>(Y1, Bounds.Top);
  X2 = std::min<int64_t>(X2, Bounds.Right);
  Y2 = std::min<int64_t>(Y2, Bounds.Bottom);
  if (X2 <= X1 || Y2 <= Y1) return TRect();
  return TRect(static_cast<int32_t>(X1), static_cast<int32_t>(Y1), static_cast<int32_t>(X2), static_cast<int32_t>(Y2));
}

// Visits the pixels of the line from (X1, Y1) toward (X2, Y2), the end point excluded, that lie
// inside Clip. Every pixel is the one the unclipped line would set, however far outside the
// coordinates lie.
template <class Plot>
void WalkLine(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, const TRect& Clip, Plot&& plot) {
  if (Clip.IsEmpty()) return;
  const int64_t dx = X2 - X1, dy = Y2 - Y1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (adx == 0 && ady == 0) return;
  const bool xMajor = adx >= ady;
  // Major axis: position p = P1 + sp * t for t = 0 .. len - 1; minor axis: q = Q1 + sq * round(t * dq / len),
  // halves away from the start.
  const int64_t len = xMajor ? adx : ady, dq = xMajor ? ady : adx;
  const int64_t p1 = xMajor ? X1 : Y1, q1 = xMajor ? Y1 : X1;
  const int64_t sp = (xMajor ? dx : dy) < 0 ? -1 : 1, sq = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t pLo = xMajor ? Clip.Left : Clip.Top, pHi = (xMajor ? Clip.Right : Clip.Bottom) - 1;
  const int64_t qLo = xMajor ? Clip.Top : Clip.Left, qHi = (xMajor ? Clip.Bottom : Clip.Right) - 1;
  // The steps whose major coordinate lies inside the clip.
  int64_t t0, t1;
  if (sp > 0) {
    t0 = pLo - p1;
    t1 = pHi - p1;
  } else {
    t0 = p1 - pHi;
    t1 = p1 - pLo;
  }
  t0 = std::max<int64_t>(t0, 0);
  t1 = std::min<int64_t>(t1, len - 1);
  if (t0 > t1) return;
  // Minor offset at t0 and the remainder of its division, then one step at a time.
  const __int128 num = static_cast<__int128>(2) * t0 * dq + len;
  const __int128 den = static_cast<__int128>(2) * len;
  int64_t k = static_cast<int64_t>(num / den);
  int64_t rem = static_cast<int64_t>(num % den);
  const int64_t step = 2 * dq, wrap = 2 * len;
  for (int64_t t = t0; t <= t1; ++t) {
    const int64_t q = q1 + sq * k;
    if (q >= qLo && q <= qHi) {
      const int64_t p = p1 + sp * t;
      if (xMajor) plot(static_cast<int32_t>(p), static_cast<int32_t>(q));
      else plot(static_cast<int32_t>(q), static_cast<int32_t>(p));
    } else if ((sq > 0 && q > qHi) || (sq < 0 && q < qLo)) {
      break;  // the line has left the clip for good
    }
    rem += step;
    if (rem >= wrap) {
      rem -= wrap;
      ++k;
    }
  }
}

// Moves a stipple counter on by Count steps, wrapped into [0, n).
float WrapCounter(double Counter, double N) {
  double c = std::fmod(Counter, N);
  if (c < 0) c += N;
  if (!(c < N)) c = 0;
  return static_cast<float>(c);
}

}  // namespace

// --- Fills ---

void TBitmap32::FillSpanRect(const TRect& Area, TColor32 Value, bool Blended) {
  if (Area.IsEmpty()) return;
  const int32_t n = Area.Width();
  if (!Blended) {
    for (int32_t y = Area.Top; y < Area.Bottom; ++y) std::fill_n(ScanLine(y) + Area.Left, n, Value);
    Changed();
    return;
  }
  // A narrow blended fill (a link line, a marker) takes the one-pixel rules straight, which is
  // what the kernels give too: a kernel call on every row of a tall line costs more than its
  // pixels.
  if (n < 8) {
    for (int32_t y = Area.Top; y < Area.Bottom; ++y) {
      TColor32* d = ScanLine(y) + Area.Left;
      for (int32_t x = 0; x < n; ++x) d[x] = Bitmap32Pixels::CombineOne(FCombineMode, Value, d[x]);
    }
    Changed();
    return;
  }
  // A wider one runs the vector row kernels over a row of the colour (the same pixels as the
  // one-pixel rules): darkening most of a view on every pointer move must stay cheap.
  constexpr int32_t Chunk = 256;
  TColor32 row[Chunk];
  std::fill_n(row, Chunk, Value);
  const auto combine = FCombineMode == cmMerge ? &CombineKernels::MergeRow : &CombineKernels::BlendRow;
  for (int32_t y = Area.Top; y < Area.Bottom; ++y) {
    TColor32* d = ScanLine(y) + Area.Left;
    for (int32_t x = 0; x < n; x += Chunk) combine(row, d + x, std::min(Chunk, n - x), 255);
  }
  Changed();
}

void TBitmap32::FillRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value) {
  FillSpanRect(CutTo(X1, Y1, X2, Y2, BoundsRect()), Value, false);
}

void TBitmap32::FillRectS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value) {
  FillSpanRect(CutTo(X1, Y1, X2, Y2, FClipRect), Value, false);
}

void TBitmap32::FillRectT(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value) {
  FillSpanRect(CutTo(X1, Y1, X2, Y2, BoundsRect()), Value, true);
}

void TBitmap32::FillRectTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value) {
  FillSpanRect(CutTo(X1, Y1, X2, Y2, FClipRect), Value, true);
}

namespace {

// The four sides of a one-pixel frame on columns X1 .. X2 - 1 and rows Y1 .. Y2 - 1, each pixel once.
template <class Fill>
void FrameSides(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, Fill&& fill) {
  if (X2 <= X1 || Y2 <= Y1) return;
  fill(X1, Y1, X2, Y1 + 1);
  if (Y2 - Y1 > 1) fill(X1, Y2 - 1, X2, Y2);
  if (Y2 - Y1 > 2) {
    fill(X1, Y1 + 1, X1 + 1, Y2 - 1);
    if (X2 - X1 > 1) fill(X2 - 1, Y1 + 1, X2, Y2 - 1);
  }
}

}  // namespace

void TBitmap32::FrameRectS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value) {
  BeginUpdate();
  FrameSides(X1, Y1, X2, Y2, [&](int64_t a, int64_t b, int64_t c, int64_t d) {
    FillSpanRect(CutTo(a, b, c, d, FClipRect), Value, false);
  });
  EndUpdate();
}

void TBitmap32::FrameRectTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value) {
  BeginUpdate();
  FrameSides(X1, Y1, X2, Y2, [&](int64_t a, int64_t b, int64_t c, int64_t d) {
    FillSpanRect(CutTo(a, b, c, d, FClipRect), Value, true);
  });
  EndUpdate();
}

// --- Lines ---

void TBitmap32::HorzLineS(int32_t X1, int32_t Y, int32_t X2, TColor32 Value) {
  // From X1 toward X2, X2 itself excluded.
  const int64_t a = X1 <= X2 ? X1 : static_cast<int64_t>(X2) + 1;
  const int64_t b = X1 <= X2 ? X2 : static_cast<int64_t>(X1) + 1;
  FillSpanRect(CutTo(a, Y, b, static_cast<int64_t>(Y) + 1, FClipRect), Value, false);
}

void TBitmap32::VertLineS(int32_t X, int32_t Y1, int32_t Y2, TColor32 Value) {
  const int64_t a = Y1 <= Y2 ? Y1 : static_cast<int64_t>(Y2) + 1;
  const int64_t b = Y1 <= Y2 ? Y2 : static_cast<int64_t>(Y1) + 1;
  FillSpanRect(CutTo(X, a, static_cast<int64_t>(X) + 1, b, FClipRect), Value, false);
}

void TBitmap32::LineS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value) {
  WalkLine(X1, Y1, X2, Y2, FClipRect, [&](int32_t x, int32_t y) { SetPixel(x, y, Value); });
  Changed();
}

void TBitmap32::LineTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value) {
  if (FCombineMode == cmMerge)
    WalkLine(X1, Y1, X2, Y2, FClipRect, [&](int32_t x, int32_t y) {
      TColor32& p = ScanLine(y)[x];
      p = Bitmap32Pixels::MergePixel<true>(Value, p, 255);
    });
  else
    WalkLine(X1, Y1, X2, Y2, FClipRect, [&](int32_t x, int32_t y) {
      TColor32& p = ScanLine(y)[x];
      p = Bitmap32Pixels::BlendPixel<true>(Value, p, 255);
    });
  Changed();
}

void TBitmap32::LineFS(float X1, float Y1, float X2, float Y2, TColor32 Value, bool L) {
  if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(X2) || !std::isfinite(Y2)) return;
  if (FClipRect.IsEmpty()) return;
  const TColor32 alpha = Value >> 24;
  // One pixel with Coverage (0 .. 1) of the colour, inside the clip only.
  auto plot = [&](int64_t x, int64_t y, double Coverage) {
    if (x < FClipRect.Left || x >= FClipRect.Right || y < FClipRect.Top || y >= FClipRect.Bottom) return;
    const auto a = static_cast<uint32_t>(std::lrint(alpha * std::clamp(Coverage, 0.0, 1.0)));
    if (a == 0) return;
    TColor32& p = ScanLine(static_cast<int32_t>(y))[x];
    p = Bitmap32Pixels::CombineOne(FCombineMode, (Value & 0x00FFFFFFu) | (a << 24), p);
  };
  const double dx = double{X2} - X1, dy = double{Y2} - Y1;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  // Along the major axis: from the first point's pixel to the last one's (excluded unless L), cut to
  // the clip so that far-away coordinates never make a long loop.
  const double a1 = xMajor ? X1 : Y1, a2 = xMajor ? X2 : Y2;
  const double b1 = xMajor ? Y1 : X1;
  const double slope = (a2 == a1) ? 0.0 : (xMajor ? dy / dx : dx / dy);
  const int64_t lo = xMajor ? FClipRect.Left : FClipRect.Top;
  const int64_t hi = (xMajor ? FClipRect.Right : FClipRect.Bottom) - 1;
  const double first = std::nearbyint(a1), last = std::nearbyint(a2);
  const int64_t dir = last >= first ? 1 : -1;
  double from = first, to = L ? last : last - static_cast<double>(dir);
  if (!L && first == last) return;
  if (dir > 0) {
    from = std::max(from, static_cast<double>(lo));
    to = std::min(to, static_cast<double>(hi));
    if (from > to) return;
  } else {
    from = std::min(from, static_cast<double>(hi));
    to = std::max(to, static_cast<double>(lo));
    if (from < to) return;
  }
  const auto start = static_cast<int64_t>(from), stop = static_cast<int64_t>(to);
  for (int64_t m = start;; m += dir) {
    const double b = b1 + (static_cast<double>(m) - a1) * slope;
    const double fb = std::floor(b);
    const double frac = b - fb;
    if (std::fabs(fb) < 4e18) {
      const auto n = static_cast<int64_t>(fb);
      if (xMajor) {
        plot(m, n, 1 - frac);
        plot(m, n + 1, frac);
      } else {
        plot(n, m, 1 - frac);
        plot(n + 1, m, frac);
      }
    }
    if (m == stop) break;
  }
  Changed();
}

// --- Stipple ---

void TBitmap32::SetStipple(const std::vector<TColor32>& Pattern) {
  FStipplePattern = Pattern;
  FStippleCounter = 0;
}

namespace {

// The stipple colour at counter C (already wrapped into [0, n)).
TColor32 StippleColorAt(const std::vector<TColor32>& Pattern, double C) {
  const size_t n = Pattern.size();
  const size_t i = std::min(static_cast<size_t>(C), n - 1);
  const double f = std::clamp(C - static_cast<double>(i), 0.0, 1.0);
  const uint32_t w = static_cast<uint32_t>(std::lrint(f * 255.0));
  return Bitmap32Pixels::Lerp4(Pattern[(i + 1) % n], Pattern[i], w);
}

}  // namespace

TColor32 TBitmap32::GetStippleColor() {
  const size_t n = FStipplePattern.size();
  if (n == 0) return 0;
  const float c = WrapCounter(FStippleCounter, static_cast<double>(n));
  const TColor32 result = StippleColorAt(FStipplePattern, c);
  FStippleCounter = WrapCounter(static_cast<double>(c) + FStippleStep, static_cast<double>(n));
  return result;
}

void TBitmap32::StippledSpan(int32_t X, int32_t Y, int32_t Dx, int32_t Dy, int32_t Count) {
  if (Count <= 0 || FStipplePattern.empty()) return;
  const double n = static_cast<double>(FStipplePattern.size());
  // Step k = 0 .. Count - 1 lies at (X + k*Dx, Y + k*Dy) and takes the colour at counter c0 + k*step,
  // so a pixel's colour does not depend on how much of the line is clipped.
  const double c0 = WrapCounter(FStippleCounter, n), step = FStippleStep;
  int64_t k0 = 0, k1 = Count;  // the steps inside the clip: [k0, k1)
  auto limit = [&](int64_t P, int32_t D, int64_t Lo, int64_t Hi) {
    if (D == 0) {
      if (P < Lo || P >= Hi) k1 = k0;
    } else if (D > 0) {
      k0 = std::max(k0, Lo - P);
      k1 = std::min(k1, Hi - P);
    } else {
      k0 = std::max(k0, P - Hi + 1);
      k1 = std::min(k1, P - Lo + 1);
    }
  };
  limit(X, Dx, FClipRect.Left, FClipRect.Right);
  limit(Y, Dy, FClipRect.Top, FClipRect.Bottom);
  for (int64_t k = k0; k < k1; ++k) {
    TColor32& p = ScanLine(static_cast<int32_t>(Y + k * Dy))[X + k * Dx];
    const double c = WrapCounter(c0 + static_cast<double>(k) * step, n);
    p = Bitmap32Pixels::CombineOne(FCombineMode, StippleColorAt(FStipplePattern, c), p);
  }
  FStippleCounter = WrapCounter(c0 + static_cast<double>(Count) * step, n);
}

void TBitmap32::HorzLineTSP(int32_t X1, int32_t Y, int32_t X2) {
  const int64_t count = X2 >= X1 ? static_cast<int64_t>(X2) - X1 : static_cast<int64_t>(X1) - X2;
  // A line longer than any bitmap is cut to its visible part; the counter still moves over all of it.
  StippledSpan(X1, Y, X2 >= X1 ? 1 : -1, 0, static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)));
  Changed();
}

void TBitmap32::VertLineTSP(int32_t X, int32_t Y1, int32_t Y2) {
  const int64_t count = Y2 >= Y1 ? static_cast<int64_t>(Y2) - Y1 : static_cast<int64_t>(Y1) - Y2;
  StippledSpan(X, Y1, 0, Y2 >= Y1 ? 1 : -1, static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)));
  Changed();
}

void TBitmap32::LineTSP(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (FStipplePattern.empty()) return;
  const int64_t dx = int64_t{X2} - X1, dy = int64_t{Y2} - Y1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const int64_t len = xMajor ? adx : ady, dq = xMajor ? ady : adx;
  // A line far longer than any picture (a view zoomed far in) is not walked pixel by pixel.
  if (len == 0 || len > (int64_t{1} << 24)) return;
  const int64_t sp = (xMajor ? dx : dy) < 0 ? -1 : 1, sq = (xMajor ? dy : dx) < 0 ? -1 : 1;
  // The same pixels as the plain line: the minor step rounded with halves away from the start.
  for (int64_t t = 0; t < len; ++t) {
    const int64_t m = (2 * t * dq + len) / (2 * len);
    const int64_t x = xMajor ? X1 + sp * t : X1 + sq * m, y = xMajor ? Y1 + sq * m : Y1 + sp * t;
    const TColor32 c = GetStippleColor();
    if (x < FClipRect.Left || x >= FClipRect.Right || y < FClipRect.Top || y >= FClipRect.Bottom) continue;
    TColor32& p = ScanLine(static_cast<int32_t>(y))[x];
    p = Bitmap32Pixels::BlendPixel<true>(c, p, 255);
  }
  Changed();
}

void TBitmap32::FrameRectTSP(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (X2 <= X1 || Y2 <= Y1) return;
  BeginUpdate();
  if (static_cast<int64_t>(Y2) - Y1 == 1) {
    HorzLineTSP(X1, Y1, X2);
  } else if (static_cast<int64_t>(X2) - X1 == 1) {
    VertLineTSP(X1, Y1, Y2);
  } else {
    HorzLineTSP(X1, Y1, X2 - 1);      // top, left to right
    VertLineTSP(X2 - 1, Y1, Y2 - 1);  // right side, downward
    HorzLineTSP(X2 - 1, Y2 - 1, X1);  // bottom, right to left
    VertLineTSP(X1, Y2 - 1, Y1);      // left side, upward
  }
  EndUpdate();
}
