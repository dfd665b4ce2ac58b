#include "platform/raster/GaussianBlur32.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/raster/GaussianKernels.h"

void MakeGaussianKernel(TGaussianKernel& Kernel, double Radius, double MaxData, double DataGranularity) {
  double sum = 0;
  for (int32_t j = -100; j <= 100; ++j) {
    const double x = j / Radius;
    Kernel.Weight(j) = static_cast<float>(std::exp(-x * x / 2));
    sum += Kernel.Weight(j);
  }
  for (float& w : Kernel.Weights) w = static_cast<float>(w / sum);
  const double threshold = DataGranularity / (2 * MaxData);
  int32_t half = 100;
  double tail = 0;
  while (tail < threshold && half > 1) {
    tail += 2.0 * Kernel.Weight(half);
    --half;
  }
  Kernel.HalfWidth = static_cast<uint8_t>(half);
  sum = 0;
  for (int32_t j = -half; j <= half; ++j) sum += Kernel.Weight(j);
  for (int32_t j = -half; j <= half; ++j) Kernel.Weight(j) = static_cast<float>(Kernel.Weight(j) / sum);
}

namespace {

// The blur as sums over prefix sums: a kernel K whose second difference D is sparse filters a
// line as sum_j D[j] S2[x - j], S2 the line's twofold prefix sum, at a cost set by the number of
// nonzero D instead of the kernel's width. The Gaussian is followed by a piecewise-linear kernel
// with integer slopes between evenly spaced knots (wider kernels); narrow kernels keep all their
// taps (Order 0: D is the kernel). All sums wrap modulo 2^32, which keeps them exact.
struct TGaussSparse {
  int32_t Order = 0;
  int32_t Pad = 0;           // edge pixels added on each side
  int32_t CenterOffset = 0;  // the taps are symmetric around x - CenterOffset
  std::vector<int32_t> Offsets;  // Offsets[0] = 0, then the pair distances
  std::vector<uint32_t> Coeffs;
};

// The kernel's taps 0 .. HalfWidth times Scale, as integers summing (both sides) to Scale.
std::vector<int64_t> GaussDirectTaps(const TGaussianKernel& Kernel, int64_t Scale) {
  const int32_t half = Kernel.HalfWidth;
  std::vector<int64_t> k(static_cast<size_t>(half) + 1);
  int64_t sum = 0;
  for (int32_t j = 0; j <= half; ++j) {
    k[static_cast<size_t>(j)] = std::llround(Kernel.Weight(j) * static_cast<double>(Scale));
    sum += (j == 0 ? 1 : 2) * k[static_cast<size_t>(j)];
  }
  k[0] += Scale - sum;
  return k;
}

// Taps 0 .. HalfWidth of the piecewise-linear kernel with Segments pieces, summing to Scale. Each
// knot aims below the curve by its curvature times a twelfth of the squared piece length, the
// value that balances the error on both sides of the knot; the cut end aims at the kernel itself.
std::vector<int64_t> GaussLinearTaps(const TGaussianKernel& Kernel, int64_t Scale, int32_t Segments) {
  const int32_t half = Kernel.HalfWidth;
  const double scale = static_cast<double>(Scale);
  const double piece = static_cast<double>(half) / Segments;
  auto aim = [&](int32_t J) {
    if (J >= half) return Kernel.Weight(J) * scale;
    const double curvature = Kernel.Weight(J - 1) - 2.0 * Kernel.Weight(J) + Kernel.Weight(J + 1);
    return (Kernel.Weight(J) - piece * piece / 12 * curvature) * scale;
  };
  std::vector<int64_t> k(static_cast<size_t>(half) + 1);
  k[0] = std::llround(aim(0));
  int32_t a = 0;
  for (int32_t m = 1; m <= Segments; ++m) {
    const int32_t b = static_cast<int32_t>(std::lround(static_cast<double>(m) * half / Segments));
    if (b <= a) continue;
    const int64_t len = b - a;
    int64_t slope = std::llround((aim(b) - static_cast<double>(k[static_cast<size_t>(a)])) / static_cast<double>(len));
    if (k[static_cast<size_t>(a)] + slope * len < 0) slope = -(k[static_cast<size_t>(a)] / len);
    for (int32_t j = a + 1; j <= b; ++j) k[static_cast<size_t>(j)] = k[static_cast<size_t>(a)] + slope * (j - a);
    a = b;
  }
  int64_t sum = k[0];
  for (int32_t j = 1; j <= half; ++j) sum += 2 * k[static_cast<size_t>(j)];
  k[0] += Scale - sum;
  return k;
}

// Sum of |Taps / Scale - Kernel| over the whole kernel.
double GaussTapsError(const TGaussianKernel& Kernel, const std::vector<int64_t>& Taps, int64_t Scale) {
  double e = 0;
  for (int32_t j = 0; j <= Kernel.HalfWidth; ++j)
    e += (j == 0 ? 1 : 2) * std::abs(static_cast<double>(Taps[static_cast<size_t>(j)]) / static_cast<double>(Scale) - Kernel.Weight(j));
  return e;
}

// Ordered list of the taps' sparse form for Scale.
TGaussSparse GaussMakeSparse(const TGaussianKernel& Kernel, int64_t Scale) {
  const int32_t half = Kernel.HalfWidth;
  TGaussSparse s;
  // The piecewise-linear kernel with the fewest pieces whose error over a whole line stays within
  // 1.2 levels in 255.
  std::vector<int64_t> linear;
  for (int32_t segments = 3; segments <= 16 && 2 * segments <= half; ++segments) {
    std::vector<int64_t> k = GaussLinearTaps(Kernel, Scale, segments);
    if (GaussTapsError(Kernel, k, Scale) * 255 <= 1.2) {
      linear = std::move(k);
      break;
    }
  }
  std::vector<int64_t> d;  // D[1 + t] for t = 0 .. half + 1
  if (!linear.empty()) {
    auto tap = [&](int32_t j) { return std::abs(j) > half ? int64_t{0} : linear[static_cast<size_t>(std::abs(j))]; };
    for (int32_t t = 0; t <= half + 1; ++t) d.push_back(tap(1 + t) - 2 * tap(t) + tap(t - 1));
  }
  int32_t nonzero = 0;
  for (int64_t v : d) nonzero += v != 0;
  if (!linear.empty() && nonzero + 2 < half + 1) {
    s.Order = 2;
    s.Pad = half + 2;
    s.CenterOffset = 1;
  } else {
    d = GaussDirectTaps(Kernel, Scale);
    s.Order = 0;
    s.Pad = half;
    s.CenterOffset = 0;
  }
  for (int32_t t = 0; t < static_cast<int32_t>(d.size()); ++t)
    if (t == 0 || d[static_cast<size_t>(t)] != 0) {
      s.Offsets.push_back(t);
      s.Coeffs.push_back(static_cast<uint32_t>(d[static_cast<size_t>(t)]));
    }
  return s;
}

// The column pass's kernel scale and the fraction bits it keeps: levels x 2^22 in, levels x 16
// out (at most 4080); the row pass scales by 2^20, so its sums stay below 2^32.
constexpr int32_t kGaussColumnBits = 22, kGaussFractionBits = 4, kGaussRowBits = 20;
// Columns are filtered in strips of this many bytes, so a strip's prefix sums stay in cache.
constexpr int32_t kGaussStripBytes = 128;
// Wide kernels leave pictures that bend slowly from row to row: those are filtered on every second
// or fourth row (and the last), and the rows between mix their neighbours linearly. A blurred
// edge of 255 levels changes its slope by at most 255 x the largest step between neighbouring
// taps (the cut end included) per pixel, so the straight line between rows Step apart strays from
// it by at most that x Step^2 / 8: the widest step keeping this within 0.9 levels is taken.
int32_t GaussRowStep(const TGaussianKernel& Kernel) {
  double bend = Kernel.Weight(Kernel.HalfWidth);
  for (int32_t j = 1; j <= Kernel.HalfWidth; ++j) bend = std::max(bend, static_cast<double>(Kernel.Weight(j - 1) - Kernel.Weight(j)));
  for (int32_t step : {4, 2})
    if (255 * bend * step * step / 8 <= 0.9) return step;
  return 1;
}

}  // namespace

void GaussianBlurPixels(TColor32* Pixels, int32_t W, int32_t H, int32_t Stride, const TGaussianKernel& Kernel) {
  using namespace GaussianKernels;
  if (!Pixels || W <= 0 || H <= 0) return;
  const TGaussSparse cs = GaussMakeSparse(Kernel, int64_t{1} << kGaussColumnBits);
  const TGaussSparse rs = GaussMakeSparse(Kernel, int64_t{1} << kGaussRowBits);
  const int32_t lanes = 4 * W;
  const int32_t step = GaussRowStep(Kernel);
  std::vector<int32_t> kept;
  // Every Step-th row, and every row after the last of those.
  for (int32_t y = 0; y < H; y += step) kept.push_back(y);
  for (int32_t y = kept.back() + 1; y < H; ++y) kept.push_back(y);
  const int32_t keptRows = static_cast<int32_t>(kept.size());
  // Scratch kept per thread, so a frame after the first allocates nothing.
  thread_local std::vector<uint16_t> mid;
  thread_local std::vector<uint32_t> sums;
  const size_t midSize = static_cast<size_t>(lanes) * static_cast<size_t>(keptRows + 2);
  if (mid.size() < midSize) mid.resize(midSize);
  // The column pass's results on the kept rows: levels x 16, four lanes a pixel.
  {
    const int32_t rows = H + 2 * cs.Pad;
    if (sums.size() < static_cast<size_t>(rows + 1) * kGaussStripBytes) sums.resize(static_cast<size_t>(rows + 1) * kGaussStripBytes);
    const int32_t terms = static_cast<int32_t>(cs.Offsets.size());
    std::vector<const uint32_t*> lo(static_cast<size_t>(terms)), hi(static_cast<size_t>(terms));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(Pixels);
    const uint32_t round = uint32_t{1} << (kGaussColumnBits - kGaussFractionBits - 1);
    for (int32_t x0 = 0; x0 < lanes; x0 += kGaussStripBytes) {
      const int32_t n = std::min(kGaussStripBytes, lanes - x0);
      PrefixColumns(bytes + x0, static_cast<size_t>(Stride) * 4, H, cs.Pad, cs.Order, sums.data(), kGaussStripBytes, n);
      for (int32_t r = 0; r < keptRows; ++r) {
        const int32_t center = kept[static_cast<size_t>(r)] + cs.Pad - cs.CenterOffset + 1;
        for (int32_t k = 0; k < terms; ++k) {
          lo[static_cast<size_t>(k)] = sums.data() + static_cast<size_t>(center - cs.Offsets[static_cast<size_t>(k)]) * kGaussStripBytes;
          hi[static_cast<size_t>(k)] = sums.data() + static_cast<size_t>(center + cs.Offsets[static_cast<size_t>(k)]) * kGaussStripBytes;
        }
        SumPairs16(lo.data(), hi.data(), cs.Coeffs.data(), terms, round, kGaussColumnBits - kGaussFractionBits,
                   mid.data() + static_cast<size_t>(r) * lanes + static_cast<size_t>(x0), n);
      }
    }
  }
  // The row pass, kept row by kept row, into levels x 16 (two rows alternating past the column
  // pass's results), and the bytes of each kept row and of the row before it.
  {
    if (sums.size() < static_cast<size_t>(W + 2 * rs.Pad) * 4) sums.resize(static_cast<size_t>(W + 2 * rs.Pad) * 4);
    const int32_t terms = static_cast<int32_t>(rs.Offsets.size());
    std::vector<const uint32_t*> lo(static_cast<size_t>(terms)), hi(static_cast<size_t>(terms));
    const int32_t center = rs.Pad - rs.CenterOffset;
    for (int32_t k = 0; k < terms; ++k) {
      lo[static_cast<size_t>(k)] = sums.data() + static_cast<size_t>(center - rs.Offsets[static_cast<size_t>(k)]) * 4;
      hi[static_cast<size_t>(k)] = sums.data() + static_cast<size_t>(center + rs.Offsets[static_cast<size_t>(k)]) * 4;
    }
    uint16_t* out[2] = {mid.data() + static_cast<size_t>(keptRows) * lanes, mid.data() + static_cast<size_t>(keptRows + 1) * lanes};
    auto row = [&](int32_t Y) { return reinterpret_cast<uint8_t*>(Pixels + static_cast<ptrdiff_t>(Y) * Stride); };
    for (int32_t r = 0; r < keptRows; ++r) {
      const int32_t y = kept[static_cast<size_t>(r)];
      uint16_t* now = out[r & 1];
      PrefixPixels16(mid.data() + static_cast<size_t>(r) * lanes, W, rs.Pad, rs.Order, sums.data());
      SumPairs16(lo.data(), hi.data(), rs.Coeffs.data(), terms, 0, kGaussRowBits, now, lanes);
      MixToBytes(now, now, 4, row(y), lanes);
      if (r == 0) continue;
      // The rows between the previous kept row and this one (Step apart, or neighbours).
      const int32_t previous = kept[static_cast<size_t>(r - 1)];
      for (int32_t between = previous + 1; between < y; ++between)
        MixToBytes(out[(r - 1) & 1], now, static_cast<uint32_t>(4 - (between - previous) * 4 / step), row(between), lanes);
    }
  }
}

void GaussianBlurPixels(TColor32* Pixels, int32_t W, int32_t H, int32_t Stride, double Radius) {
  if (!(Radius > 0) || !std::isfinite(Radius)) return;
  TGaussianKernel kernel;
  MakeGaussianKernel(kernel, Radius, 255, 1);
  GaussianBlurPixels(Pixels, W, H, Stride, kernel);
}
