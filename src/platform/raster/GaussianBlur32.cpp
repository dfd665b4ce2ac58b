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

// The kernel's taps as Q15 weights in convolution order (tap k reads the value at offset k - HalfWidth
// with the weight of -(k - HalfWidth)). The weights are rounded along their running sum, so every run
// of taps keeps its mass within one unit of 1/32768.
std::vector<int16_t> GaussQ15Weights(const TGaussianKernel& Kernel) {
  const int32_t half = Kernel.HalfWidth;
  std::vector<int16_t> w(static_cast<size_t>(2 * half + 1));
  double running = 0;
  int64_t given = 0;
  for (int32_t k = 0; k <= 2 * half; ++k) {
    running += Kernel.Weight(half - k);
    const int64_t target = std::llround(running * 32768.0);
    w[static_cast<size_t>(k)] = static_cast<int16_t>(std::clamp<int64_t>(target - given, 0, 32767));
    given += w[static_cast<size_t>(k)];
  }
  return w;
}

// Rounds N up to a whole number of the widest vectors (32 values of 16 bits).
int32_t GaussPadded(int32_t N) { return (N + 31) / 32 * 32; }

}  // namespace

void GaussianBlurPixels(TColor32* Pixels, int32_t W, int32_t H, int32_t Stride, const TGaussianKernel& Kernel) {
  if (!Pixels || W <= 0 || H <= 0) return;
  const int32_t half = Kernel.HalfWidth;
  const int32_t taps = 2 * half + 1;
  const std::vector<int16_t> weights = GaussQ15Weights(Kernel);
  const int32_t padded = GaussPadded(W);
  const size_t planeStride = static_cast<size_t>(padded);
  // The row pass's results, one plane of levels x 128 per channel (blue, green, red).
  std::vector<int16_t> planes(planeStride * static_cast<size_t>(H) * 3);
  // One channel of one row, extended by the edge pixels on both sides.
  std::vector<int16_t> ext(static_cast<size_t>(padded + taps));
  for (int32_t y = 0; y < H; ++y) {
    const TColor32* row = Pixels + static_cast<ptrdiff_t>(y) * Stride;
    for (int32_t c = 0; c < 3; ++c) {
      const int32_t shift = 8 * c;
      const int16_t first = static_cast<int16_t>(((row[0] >> shift) & 0xFF) << 7);
      const int16_t last = static_cast<int16_t>(((row[W - 1] >> shift) & 0xFF) << 7);
      std::fill(ext.begin(), ext.begin() + half, first);
      for (int32_t x = 0; x < W; ++x) ext[static_cast<size_t>(half + x)] = static_cast<int16_t>(((row[x] >> shift) & 0xFF) << 7);
      std::fill(ext.begin() + half + W, ext.end(), last);
      int16_t* out = planes.data() + (static_cast<size_t>(c) * H + static_cast<size_t>(y)) * planeStride;
      GaussianKernels::ConvolveRow(ext.data(), weights.data(), taps, out, padded);
    }
  }
  std::vector<const int16_t*> rows(static_cast<size_t>(taps));
  std::vector<int16_t> column(static_cast<size_t>(padded) * 3);
  for (int32_t y = 0; y < H; ++y) {
    for (int32_t c = 0; c < 3; ++c) {
      const int16_t* plane = planes.data() + static_cast<size_t>(c) * H * planeStride;
      for (int32_t k = 0; k < taps; ++k)
        rows[static_cast<size_t>(k)] = plane + static_cast<size_t>(std::clamp(y - half + k, 0, H - 1)) * planeStride;
      GaussianKernels::ConvolveColumns(rows.data(), weights.data(), taps, column.data() + static_cast<size_t>(c) * padded,
                                       padded);
    }
    TColor32* row = Pixels + static_cast<ptrdiff_t>(y) * Stride;
    const int16_t* b = column.data();
    const int16_t* g = b + padded;
    const int16_t* r = g + padded;
    for (int32_t x = 0; x < W; ++x)
      row[x] = (row[x] & 0xFF000000u) | (static_cast<uint32_t>(r[x] >> 7) << 16) |
               (static_cast<uint32_t>(g[x] >> 7) << 8) | static_cast<uint32_t>(b[x] >> 7);
  }
}

void GaussianBlurPixels(TColor32* Pixels, int32_t W, int32_t H, int32_t Stride, double Radius) {
  if (!(Radius > 0) || !std::isfinite(Radius)) return;
  TGaussianKernel kernel;
  MakeGaussianKernel(kernel, Radius, 255, 1);
  GaussianBlurPixels(Pixels, W, H, Stride, kernel);
}
