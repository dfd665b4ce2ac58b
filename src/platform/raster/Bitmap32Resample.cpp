#include "platform/raster/Bitmap32Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/raster/Bitmap32Pixels.h"
#include "platform/raster/ResampleKernels.h"

namespace Bitmap32Resample {
namespace {

// Four floats in the byte order of a pixel (B, G, R, A); the compiler maps it onto SIMD registers.
typedef float TFloat4 __attribute__((vector_size(16)));

using ResampleKernels::kAlphaFloor;

inline TFloat4 Unpack(TColor32 P) {
  return TFloat4{static_cast<float>(P & 0xFF), static_cast<float>((P >> 8) & 0xFF),
                 static_cast<float>((P >> 16) & 0xFF), static_cast<float>(P >> 24)};
}

// (B*a', G*a', R*a', a') with a' = alpha + kAlphaFloor (ResampleKernels::PremultiplyPixel).
inline TFloat4 Premultiply(TColor32 P) {
  float v[4];
  ResampleKernels::PremultiplyPixel(P, v);
  TFloat4 r;
  std::memcpy(&r, v, sizeof r);
  return r;
}

// A weighted sum of premultiplied samples back to a pixel (ResampleKernels::PackPixel).
inline TColor32 Pack(TFloat4 Acc, float WeightSum) {
  float acc[4];
  std::memcpy(acc, &Acc, sizeof acc);
  return ResampleKernels::PackPixel(acc, WeightSum);
}

// Keys' cubic convolution kernel with a = -0.5 (support 2).
inline double Cubic(double T) {
  T = std::fabs(T);
  constexpr double a = -0.5;
  if (T < 1) return ((a + 2) * T - (a + 3)) * T * T + 1;
  if (T < 2) return ((a * T - 5 * a) * T + 8 * a) * T - 4 * a;
  return 0;
}

enum TFilterKind { fkTriangle, fkBox, fkCubic };

// Index of a wrapped coordinate in 0 .. Length - 1.
inline int32_t WrapIndex(int64_t I, int32_t Length) {
  int64_t m = I % Length;
  if (m < 0) m += Length;
  return static_cast<int32_t>(m);
}

// The source taps of every destination pixel of one axis.
struct TTapTable {
  std::vector<int32_t> Start;  // Count + 1 offsets into Index/Weight
  std::vector<int32_t> Index;  // source pixel
  std::vector<float> Weight;
  std::vector<float> Sum;  // the weights that took part, per destination pixel
  std::vector<double> RawWeight;
  std::vector<int64_t> RawIndex;
  int32_t MaxTaps = 0;
  int32_t MinIndex = 0;
  int32_t MaxIndex = 0;
};

void BuildTaps(TTapTable& T, int64_t First, int32_t Count, const TAxisMap& Map, int32_t Lo, int32_t Hi,
               TResamplerClass Class, TPixelAccessMode Mode) {
  const int32_t length = Hi - Lo;
  const double scale = Map.Scale;
  TFilterKind kind = fkTriangle;
  if (Class == TResamplerClass::TKernelResampler) kind = fkCubic;
  else if (Class == TResamplerClass::TDraftResampler && scale > 1) kind = fkBox;
  // When shrinking, the filter widens to cover every source pixel under the destination pixel; never
  // wider than the sampled area itself, which bounds the work for absurd scales.
  const double fs = scale > 1 ? std::min(scale, static_cast<double>(length)) : 1.0;
  const double radius = kind == fkCubic ? 2 * fs : fs;

  T.Start.assign(1, 0);
  T.Index.clear();
  T.Weight.clear();
  T.Sum.clear();
  T.MaxTaps = 0;
  T.MinIndex = Hi;
  T.MaxIndex = Lo - 1;
  for (int32_t k = 0; k < Count; ++k) {
    const double u = Map.U(First + k);
    T.RawIndex.clear();
    T.RawWeight.clear();
    double total = 0;
    if (kind == fkBox) {
      const double left = u - fs / 2, right = u + fs / 2;
      for (int64_t i = static_cast<int64_t>(std::floor(left)); static_cast<double>(i) < right; ++i) {
        const double w = std::min(right, static_cast<double>(i + 1)) - std::max(left, static_cast<double>(i));
        if (w <= 0) continue;
        T.RawIndex.push_back(i);
        T.RawWeight.push_back(w);
        total += w;
      }
    } else {
      const double c = u - 0.5;  // in pixel-index space
      const int64_t i0 = static_cast<int64_t>(std::floor(c - radius));
      const int64_t i1 = static_cast<int64_t>(std::ceil(c + radius));
      for (int64_t i = i0; i <= i1; ++i) {
        const double t = (static_cast<double>(i) - c) / fs;
        const double w = kind == fkCubic ? Cubic(t) : std::max(0.0, 1.0 - std::fabs(t));
        if (w == 0) continue;
        T.RawIndex.push_back(i);
        T.RawWeight.push_back(w);
        total += w;
      }
    }
    if (T.RawIndex.empty() || !(std::fabs(total) > 1e-12)) {
      // Cannot happen for a sample point inside the area; fall back to the pixel under it.
      T.RawIndex.assign(1, static_cast<int64_t>(std::floor(u)));
      T.RawWeight.assign(1, 1.0);
      total = 1;
    }
    double kept = 0;
    const size_t start = T.Index.size();
    for (size_t t = 0; t < T.RawIndex.size(); ++t) {
      int64_t i = T.RawIndex[t];
      if (Mode == pamWrap) {
        i = Lo + WrapIndex(i - Lo, length);
      } else if (Mode == pamTransparentEdge) {
        if (i < Lo || i >= Hi) continue;
      } else {
        i = std::clamp<int64_t>(i, Lo, Hi - 1);
      }
      const double w = T.RawWeight[t] / total;
      kept += w;
      if (T.Index.size() > start && T.Index.back() == i) {
        T.Weight.back() += static_cast<float>(w);
      } else {
        T.Index.push_back(static_cast<int32_t>(i));
        T.Weight.push_back(static_cast<float>(w));
        T.MinIndex = std::min(T.MinIndex, static_cast<int32_t>(i));
        T.MaxIndex = std::max(T.MaxIndex, static_cast<int32_t>(i));
      }
    }
    T.Start.push_back(static_cast<int32_t>(T.Index.size()));
    T.Sum.push_back(static_cast<float>(kept));
    T.MaxTaps = std::max(T.MaxTaps, static_cast<int32_t>(T.Index.size() - start));
  }
}

// The taps of one axis in 16-bit fixed point (weights summing to 16384), every destination pixel
// padded with zero weights to the same even count, for the integer path of opaque pictures. Where the
// taps of every pixel are neighbours, they are kept as a run from First (Contiguous), which lets the
// horizontal pass load them together.
struct TIntTaps {
  int32_t Count = 0;  // taps per destination pixel, even
  bool Contiguous = false;
  std::vector<int32_t> First;   // per destination pixel, when Contiguous
  std::vector<int32_t> Index;   // Count per destination pixel
  std::vector<int16_t> Weight;  // Count per destination pixel
};

// Offset is taken from every index. Runs must end at Limit (the length of the sampled run); a Limit
// below the tap count keeps the indices as they are.
void BuildIntTaps(const TTapTable& T, int32_t N, int32_t Offset, int32_t Limit, TIntTaps& I) {
  I.Count = std::max(2, (T.MaxTaps + 1) & ~1);
  const size_t total = static_cast<size_t>(N) * static_cast<size_t>(I.Count);
  I.Index.assign(total, 0);
  I.Weight.assign(total, 0);
  I.First.assign(static_cast<size_t>(N), 0);
  I.Contiguous = Limit >= I.Count;
  for (int32_t k = 0; k < N; ++k) {
    const int32_t first = T.Start[static_cast<size_t>(k)], last = T.Start[static_cast<size_t>(k) + 1];
    int32_t* index = I.Index.data() + static_cast<size_t>(k) * I.Count;
    int16_t* weight = I.Weight.data() + static_cast<size_t>(k) * I.Count;
    int32_t sum = 0, largest = 0;
    for (int32_t t = first; t < last; ++t) {
      index[t - first] = T.Index[static_cast<size_t>(t)] - Offset;
      weight[t - first] = static_cast<int16_t>(std::lrint(T.Weight[static_cast<size_t>(t)] * 16384.0f));
      sum += weight[t - first];
      if (std::abs(weight[t - first]) > std::abs(weight[largest])) largest = t - first;
      if (t > first && index[t - first] != index[t - first - 1] + 1) I.Contiguous = false;
    }
    weight[largest] = static_cast<int16_t>(weight[largest] + (16384 - sum));  // exact sum
    for (int32_t t = last - first; t < I.Count; ++t) index[t] = index[0];    // zero-weight padding
    if (I.Contiguous) {
      // A run of Count pixels from First that holds the taps and stays inside the limit.
      const int32_t used = last - first;
      int32_t start = std::min(index[0], Limit - I.Count);
      I.First[static_cast<size_t>(k)] = start;
      int16_t shifted[64] = {};
      if (I.Count > 64) {
        I.Contiguous = false;
        continue;
      }
      for (int32_t t = 0; t < used; ++t) shifted[index[t] - start] = weight[t];
      std::copy(shifted, shifted + I.Count, weight);
      for (int32_t t = 0; t < I.Count; ++t) index[t] = start + t;
    }
  }
}

// Scratch memory of the engine, kept per thread so that drawing allocates only when sizes grow.
struct TScratch {
  TTapTable X, Y;
  TIntTaps IntX, IntY;
  std::vector<int32_t> NearestX;
  std::vector<TFloat4> Converted;  // one source row, premultiplied
  std::vector<TFloat4> Rows;       // ring of horizontally resampled source rows (float path)
  std::vector<int32_t> RowTag;
  std::vector<int16_t> IntRows;    // ring of horizontally resampled source rows (integer path)
  std::vector<int32_t> IntRowTag;
  std::vector<int8_t> SourceOpaque;  // per source row of the area: -1 unknown, 0 or 1
  std::vector<TFloat4> Acc;
  std::vector<float> XSum4;  // each destination pixel's horizontal weight sum, four times
  std::vector<TColor32> Out;
};
thread_local TScratch gScratch;

// One source row resampled horizontally, 16-bit per channel with 6 fraction bits. False when a pixel
// it read is not opaque (the row must then take the float path).
bool IntHorizontal(const TColor32* Src, const TIntTaps& X, int32_t N, int16_t* Out) {
  const ResampleKernels::TTapView view{X.Count, X.Contiguous, X.First.data(), X.Index.data(), X.Weight.data()};
  return ResampleKernels::HorizontalRow(Src, view, N, Out);
}

void NearestStretch(TBitmap32& Dst, const TRect& DstArea, const TAxisMap& MapX, const TAxisMap& MapY,
                    const TRect& SrcArea, const TBitmap32& Src, Bitmap32Pixels::TCombineRowFunc Combine) {
  TScratch& s = gScratch;
  const int32_t n = DstArea.Width();
  s.NearestX.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    const double u = std::floor(MapX.U(DstArea.Left + k));
    s.NearestX[static_cast<size_t>(k)] =
        static_cast<int32_t>(std::clamp(u, static_cast<double>(SrcArea.Left), static_cast<double>(SrcArea.Right - 1)));
  }
  const bool opaque = Src.DrawMode() == dmOpaque;
  if (!opaque) s.Out.resize(static_cast<size_t>(n));
  const uint32_t m = Src.MasterAlpha();
  const int32_t* xi = s.NearestX.data();
  // Columns at one whole step apart (a halving, a copy) are read by stride, which vectorises.
  int32_t stride = n > 1 ? xi[1] - xi[0] : 0;
  for (int32_t k = 2; k < n && stride > 0; ++k)
    if (xi[k] - xi[k - 1] != stride) stride = 0;
  for (int32_t y = DstArea.Top; y < DstArea.Bottom; ++y) {
    const double v = std::floor(MapY.U(y));
    const int32_t sy =
        static_cast<int32_t>(std::clamp(v, static_cast<double>(SrcArea.Top), static_cast<double>(SrcArea.Bottom - 1)));
    const TColor32* srow = Src.ScanLine(sy);
    TColor32* drow = Dst.ScanLine(y) + DstArea.Left;
    if (opaque && stride == 1) {
      std::memcpy(drow, srow + xi[0], static_cast<size_t>(n) * sizeof(TColor32));
    } else if (opaque && stride == 2) {
      const TColor32* from = srow + xi[0];
      int32_t k = 0;
#if defined(__SSE2__)
      // Four even pixels of eight per step.
      for (; k + 4 <= n && 2 * k + 8 <= 2 * n - 1; k += 4) {
        const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(from + 2 * k));
        const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(from + 2 * k + 4));
        _mm_storeu_ps(reinterpret_cast<float*>(drow + k), _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
      }
#endif
      for (; k < n; ++k) drow[k] = from[2 * k];
    } else if (opaque) {
      for (int32_t k = 0; k < n; ++k) drow[k] = srow[xi[k]];
    } else {
      TColor32* out = s.Out.data();
      for (int32_t k = 0; k < n; ++k) out[k] = srow[xi[k]];
      Combine(out, drow, n, m);
    }
  }
}

}  // namespace

void Stretch(TBitmap32& Dst, const TRect& DstArea, const TAxisMap& MapX, const TAxisMap& MapY,
             const TRect& SrcArea, const TBitmap32& Src, TStretchKeep* Keep) {
  if (DstArea.IsEmpty() || SrcArea.IsEmpty()) return;
  const TResampler& rs = Src.Resampler();
  const Bitmap32Pixels::TCombineRowFunc combine =
      Bitmap32Pixels::SelectCombineRow(Src.DrawMode(), Src.CombineMode());
  if (rs.Class == TResamplerClass::TNearestResampler) {
    NearestStretch(Dst, DstArea, MapX, MapY, SrcArea, Src, combine);
    return;
  }
  TScratch& s = gScratch;
  const int32_t n = DstArea.Width(), h = DstArea.Height();
  const uint32_t m = Src.MasterAlpha();
  TStretchKeep::TKey key;
  if (Keep) {
    // Draw mode, combine mode and master alpha act in the combine, not in the kept rows.
    key = {Src.ContentGeneration(), DstArea, SrcArea, MapX.DstOrigin, MapY.DstOrigin, MapX.SrcOrigin, MapY.SrcOrigin,
           MapX.Scale, MapY.Scale, rs};
    if (Keep->Key.Generation != 0 && Keep->Key == key) {
      for (int32_t j = 0; j < h; ++j)
        combine(Keep->Pixels.data() + static_cast<size_t>(j) * static_cast<size_t>(n),
                Dst.ScanLine(DstArea.Top + j) + DstArea.Left, n, m);
      return;
    }
    Keep->Key.Generation = 0;  // kept only once every row is
    Keep->Pixels.resize(static_cast<size_t>(n) * static_cast<size_t>(h));
  }
  BuildTaps(s.X, DstArea.Left, n, MapX, SrcArea.Left, SrcArea.Right, rs.Class, rs.PixelAccessMode);
  BuildTaps(s.Y, DstArea.Top, h, MapY, SrcArea.Top, SrcArea.Bottom, rs.Class, rs.PixelAccessMode);
  if (s.X.MaxIndex < s.X.MinIndex || s.Y.MaxIndex < s.Y.MinIndex) return;  // every tap left out
  const int32_t colLo = s.X.MinIndex, colCount = s.X.MaxIndex - s.X.MinIndex + 1;
  const int32_t ring = std::max(s.Y.MaxTaps, 1);
  s.Converted.resize(static_cast<size_t>(colCount));
  s.Rows.resize(static_cast<size_t>(ring) * static_cast<size_t>(n));
  s.RowTag.assign(static_cast<size_t>(ring), -1);
  s.Acc.resize(static_cast<size_t>(n));
  s.Out.resize(static_cast<size_t>(n));
  s.XSum4.resize(4 * static_cast<size_t>(n));
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) std::fill_n(s.XSum4.data() + 4 * k, 4, s.X.Sum[k]);
  // Opaque pictures take an integer path when every weight takes part (no transparent edge).
  const bool fullWeights = rs.PixelAccessMode != pamTransparentEdge;
  const bool intPath = fullWeights;
  if (intPath) {
    BuildIntTaps(s.X, n, colLo, colCount, s.IntX);
    BuildIntTaps(s.Y, h, 0, 0, s.IntY);  // rows are found through their indices
    s.IntRows.resize(static_cast<size_t>(ring) * static_cast<size_t>(n) * 4);
    s.IntRowTag.assign(static_cast<size_t>(ring), -1);
    s.SourceOpaque.assign(static_cast<size_t>(SrcArea.Height()), -1);
  }
  bool sawAlpha = false;
  const int32_t* xStart = s.X.Start.data();
  const int32_t* xIndex = s.X.Index.data();
  const float* xWeight = s.X.Weight.data();

  for (int32_t j = 0; j < h; ++j) {
    TColor32* out = Keep ? Keep->Pixels.data() + static_cast<size_t>(j) * static_cast<size_t>(n) : s.Out.data();
    const int32_t t0 = s.Y.Start[static_cast<size_t>(j)], t1 = s.Y.Start[static_cast<size_t>(j) + 1];
    if (intPath) {
      // No two rows of this destination row may share a ring slot.
      bool usable = s.IntY.Count <= 64;
      for (int32_t t = t0; t < t1 && usable; ++t)
        for (int32_t u = t0; u < t && usable; ++u)
          usable = s.Y.Index[static_cast<size_t>(u)] % ring != s.Y.Index[static_cast<size_t>(t)] % ring;
      const int16_t* rows[64];
      const int32_t taps = s.IntY.Count;
      const int32_t* index = s.IntY.Index.data() + static_cast<size_t>(j) * taps;
      for (int32_t t = 0; t < taps && usable; ++t) {
        const int32_t r = index[t];
        const size_t slot = static_cast<size_t>(r % ring);
        int16_t* row = s.IntRows.data() + slot * static_cast<size_t>(n) * 4;
        rows[t] = row;
        if (s.IntRowTag[slot] == r) continue;  // only opaque rows are kept
        int8_t& known = s.SourceOpaque[static_cast<size_t>(r - SrcArea.Top)];
        // Once a picture has shown alpha, rows are checked before the integer pass is tried.
        if (known < 0 && sawAlpha) known = ResampleKernels::RowOpaque(Src.ScanLine(r) + colLo, colCount) ? 1 : 0;
        if (known == 0) {
          usable = false;
          break;
        }
        s.IntRowTag[slot] = -1;
        if (!IntHorizontal(Src.ScanLine(r) + colLo, s.IntX, n, row)) {
          known = 0;
          sawAlpha = true;
          usable = false;
          break;
        }
        known = 1;
        s.IntRowTag[slot] = r;
      }
      if (usable) {
        ResampleKernels::VerticalRow(rows, s.IntY.Weight.data() + static_cast<size_t>(j) * taps, taps, n, out);
        combine(out, Dst.ScanLine(DstArea.Top + j) + DstArea.Left, n, m);
        continue;
      }
    }
    TFloat4* acc = s.Acc.data();
    std::fill_n(acc, n, TFloat4{0, 0, 0, 0});
    for (int32_t t = t0; t < t1; ++t) {
      const int32_t r = s.Y.Index[static_cast<size_t>(t)];
      const size_t slot = static_cast<size_t>(r % ring);
      TFloat4* row = s.Rows.data() + slot * static_cast<size_t>(n);
      if (s.RowTag[slot] != r) {
        // Premultiply the source row once, then resample it horizontally into its ring slot.
        const TColor32* src = Src.ScanLine(r) + colLo;
        TFloat4* conv = s.Converted.data();
        ResampleKernels::PremultiplyRow(src, colCount, reinterpret_cast<float*>(conv));
        for (int32_t k = 0; k < n; ++k) {
          TFloat4 sum = {0, 0, 0, 0};
          for (int32_t q = xStart[k]; q < xStart[k + 1]; ++q) sum += conv[xIndex[q] - colLo] * xWeight[q];
          row[k] = sum;
        }
        s.RowTag[slot] = r;
      }
      ResampleKernels::AccumulateRow(reinterpret_cast<float*>(acc), reinterpret_cast<const float*>(row), 4 * n,
                                     s.Y.Weight[static_cast<size_t>(t)]);
    }
    ResampleKernels::PackRow(out, reinterpret_cast<const float*>(acc), n, s.Y.Sum[static_cast<size_t>(j)], s.XSum4.data());
    combine(out, Dst.ScanLine(DstArea.Top + j) + DstArea.Left, n, m);
  }
  if (Keep) Keep->Key = key;
}

// --- Affine transforms ---

namespace {

enum TEdge { edClamp, edWrap, edTransparent };

// Pixel (I, J) of the source as its edge mode reads it; false when it lies beyond a transparent edge.
template <TEdge Edge>
inline bool Fetch(const TBitmap32& Src, int64_t I, int64_t J, TColor32& P) {
  const int32_t w = Src.Width(), h = Src.Height();
  if (Edge == edWrap) {
    I = WrapIndex(I, w);
    J = WrapIndex(J, h);
  } else if (Edge == edTransparent) {
    if (I < 0 || J < 0 || I >= w || J >= h) return false;
  } else {
    I = std::clamp<int64_t>(I, 0, w - 1);
    J = std::clamp<int64_t>(J, 0, h - 1);
  }
  P = Src.Pixel(static_cast<int32_t>(I), static_cast<int32_t>(J));
  return true;
}

// Integer part of a coordinate whose magnitude may be large under pamWrap: reduced first, so the
// conversion to an integer is always defined.
inline int64_t FloorIndex(double C, int32_t Length) {
  double f = std::floor(C);
  if (std::fabs(f) > 1e15) f -= std::floor(f / Length) * Length;
  if (!(std::fabs(f) <= 1e15)) f = 0;
  return static_cast<int64_t>(f);
}

// A sampler reads a point in two steps: Axis finds the taps of one coordinate on one axis (the same
// for every pixel of a column or a row when the map keeps to the axes), At weighs the pixels there.
template <TEdge Edge>
struct TNearestSampler {
  struct TAxis {
    int64_t I;
  };
  static TAxis Axis(double C, int32_t Length) { return {FloorIndex(C, Length)}; }
  static TColor32 At(const TBitmap32& Src, const TAxis& U, const TAxis& V) {
    TColor32 p = 0;
    Fetch<Edge == edWrap ? edWrap : edClamp>(Src, U.I, V.I, p);
    return p;
  }
  static TColor32 Sample(const TBitmap32& Src, double U, double V) {
    return At(Src, Axis(U, Src.Width()), Axis(V, Src.Height()));
  }
};

// Bilinear (2 x 2 taps) or cubic (4 x 4 taps) interpolation at (U, V). A tap of weight 0 adds
// nothing to the sums, so it is not read.
template <TEdge Edge, int Taps>
struct TKernelSampler {
  struct TAxis {
    int64_t I;  // the first tap
    double W[Taps];
  };
  static TAxis Axis(double C, int32_t Length) {
    const double c = C - 0.5;
    TAxis a;
    a.I = FloorIndex(c, Length) + (Taps == 2 ? 0 : -1);
    const double f = c - std::floor(c);
    if (Taps == 2) {
      a.W[0] = 1 - f;
      a.W[1] = f;
    } else {
      for (int k = 0; k < Taps; ++k) a.W[k] = Cubic(f - (k - 1));
    }
    return a;
  }
  static TColor32 At(const TBitmap32& Src, const TAxis& U, const TAxis& V) {
    TFloat4 acc = {0, 0, 0, 0};
    float kept = 0;
    for (int b = 0; b < Taps; ++b) {
      if (V.W[b] == 0) continue;
      for (int a = 0; a < Taps; ++a) {
        if (U.W[a] == 0) continue;
        TColor32 p;
        if (!Fetch<Edge>(Src, U.I + a, V.I + b, p)) continue;
        const float w = static_cast<float>(U.W[a] * V.W[b]);
        acc += Premultiply(p) * w;
        kept += w;
      }
    }
    return Pack(acc, kept);
  }
  static TColor32 Sample(const TBitmap32& Src, double U, double V) {
    return At(Src, Axis(U, Src.Width()), Axis(V, Src.Height()));
  }
};

// The row of destination pixels whose sample point lies in [Lo, Hi) on one source axis, for the
// coordinate C(x) = A * (x + 0.5) + B. Narrows [First, Last).
void NarrowRange(double A, double B, double Lo, double Hi, int64_t& First, int64_t& Last) {
  if (First >= Last) return;
  if (A == 0) {
    if (!(B >= Lo && B < Hi)) Last = First;
    return;
  }
  double x0 = (Lo - B) / A - 0.5, x1 = (Hi - B) / A - 0.5;
  if (A < 0) std::swap(x0, x1);
  // Candidates with one pixel to spare; the exact test below settles the ends.
  const double lo = std::max(static_cast<double>(First), std::floor(x0) - 1);
  const double hi = std::min(static_cast<double>(Last), std::ceil(x1) + 2);
  if (!(lo < hi)) {
    Last = First;
    return;
  }
  int64_t f = static_cast<int64_t>(lo), l = static_cast<int64_t>(hi);
  auto inside = [&](int64_t x) {
    const double c = A * (static_cast<double>(x) + 0.5) + B;
    return c >= Lo && c < Hi;
  };
  while (f < l && !inside(f)) ++f;
  while (l > f && !inside(l - 1)) --l;
  First = f;
  Last = l;
}

}  // namespace

namespace {

// Calls Row(Y, First, Last, Ub, Vb) for every row Y of DstArea that has destination pixels whose
// sample point falls in the area a sample must fall in: the bitmap, with Margin where interpolation
// fades into a transparent edge; the whole plane when the picture repeats. [First, Last) are those
// pixels; the source point of pixel x is (Inverse[0] * (x + 0.5) + Ub, Inverse[3] * (x + 0.5) + Vb).
template <TEdge Edge, class TRow>
void ForEachRowRun(const TRect& DstArea, const double Inverse[6], const TBitmap32& Src, double Margin, TRow&& Row) {
  const double uLo = -Margin, uHi = Src.Width() + Margin, vLo = -Margin, vHi = Src.Height() + Margin;
  for (int32_t y = DstArea.Top; y < DstArea.Bottom; ++y) {
    const double yc = y + 0.5;
    const double ub = Inverse[1] * yc + Inverse[2];
    const double vb = Inverse[4] * yc + Inverse[5];
    int64_t first = DstArea.Left, last = DstArea.Right;
    if (Edge != edWrap) {
      NarrowRange(Inverse[0], ub, uLo, uHi, first, last);
      NarrowRange(Inverse[3], vb, vLo, vHi, first, last);
    }
    if (first < last) Row(y, first, last, ub, vb);
  }
}

// Whether the map keeps to the axes: u follows x alone and v follows y alone.
bool AxisMap(const double Inverse[6]) { return Inverse[1] == 0 && Inverse[3] == 0; }

// With Tables (for a map that keeps to the axes), each column's taps are found once and each row's once
// per row; the taps and weights are the ones the pixel would find on its own (the zero terms of u and
// v are left out, which changes nothing but the sign of a zero, and no sampler sees that).
template <class Sampler, TEdge Edge>
void TransformRows(TBitmap32& Dst, const TRect& DstArea, const double Inverse[6], const TBitmap32& Src,
                   double Margin, bool Tables) {
  const Bitmap32Pixels::TCombineRowFunc combine =
      Bitmap32Pixels::SelectCombineRow(Src.DrawMode(), Src.CombineMode());
  const uint32_t m = Src.MasterAlpha();
  TScratch& s = gScratch;
  s.Out.resize(static_cast<size_t>(DstArea.Width()));
  if (Tables) {
    thread_local std::vector<typename Sampler::TAxis> columns;
    columns.resize(static_cast<size_t>(DstArea.Width()));
    for (int32_t x = DstArea.Left; x < DstArea.Right; ++x)
      columns[static_cast<size_t>(x - DstArea.Left)] =
          Sampler::Axis(Inverse[0] * (static_cast<double>(x) + 0.5) + Inverse[2], Src.Width());
    ForEachRowRun<Edge>(DstArea, Inverse, Src, Margin, [&](int32_t y, int64_t first, int64_t last, double, double vb) {
      const typename Sampler::TAxis row = Sampler::Axis(vb, Src.Height());
      TColor32* out = s.Out.data();
      const auto* column = columns.data() + (first - DstArea.Left);
      for (int64_t k = 0, n = last - first; k < n; ++k) out[k] = Sampler::At(Src, column[k], row);
      combine(out, Dst.ScanLine(y) + first, static_cast<int32_t>(last - first), m);
    });
    return;
  }
  ForEachRowRun<Edge>(DstArea, Inverse, Src, Margin, [&](int32_t y, int64_t first, int64_t last, double ub, double vb) {
    TColor32* out = s.Out.data();
    for (int64_t x = first; x < last; ++x) {
      const double xc = static_cast<double>(x) + 0.5;
      out[x - first] = Sampler::Sample(Src, Inverse[0] * xc + ub, Inverse[3] * xc + vb);
    }
    combine(out, Dst.ScanLine(y) + first, static_cast<int32_t>(last - first), m);
  });
}

template <TEdge Edge>
void TransformWithEdge(TBitmap32& Dst, const TRect& DstArea, const double Inverse[6], const TBitmap32& Src,
                       bool Tables) {
  switch (Src.Resampler().Class) {
    case TResamplerClass::TNearestResampler:
      TransformRows<TNearestSampler<Edge>, Edge>(Dst, DstArea, Inverse, Src, 0, Tables);
      break;
    case TResamplerClass::TKernelResampler:
      TransformRows<TKernelSampler<Edge, 4>, Edge>(Dst, DstArea, Inverse, Src, Edge == edTransparent ? 0.5 : 0,
                                                   Tables);
      break;
    default:
      TransformRows<TKernelSampler<Edge, 2>, Edge>(Dst, DstArea, Inverse, Src, Edge == edTransparent ? 0.5 : 0,
                                                   Tables);
      break;
  }
}

void TransformEdge(TBitmap32& Dst, const TRect& DstArea, const double Inverse[6], const TBitmap32& Src, bool Tables) {
  switch (Src.Resampler().PixelAccessMode) {
    case pamWrap: TransformWithEdge<edWrap>(Dst, DstArea, Inverse, Src, Tables); break;
    case pamTransparentEdge: TransformWithEdge<edTransparent>(Dst, DstArea, Inverse, Src, Tables); break;
    default: TransformWithEdge<edClamp>(Dst, DstArea, Inverse, Src, Tables); break;
  }
}

// A map that moves by whole pixels without scaling: every sample point falls on the centre of one
// source pixel, where each resampler weighs that pixel alone, so the pixels go to the combiner as
// they are. Dx and Dy are the source pixel's offset from the destination pixel.
bool WholePixelMove(const double Inverse[6], int64_t& Dx, int64_t& Dy) {
  constexpr double kLimit = 1 << 30;
  if (Inverse[0] != 1 || Inverse[1] != 0 || Inverse[3] != 0 || Inverse[4] != 1) return false;
  if (!(std::fabs(Inverse[2]) < kLimit && std::fabs(Inverse[5]) < kLimit)) return false;
  if (Inverse[2] != std::floor(Inverse[2]) || Inverse[5] != std::floor(Inverse[5])) return false;
  Dx = static_cast<int64_t>(Inverse[2]);
  Dy = static_cast<int64_t>(Inverse[5]);
  return true;
}

// TransformRows for a whole-pixel move: the same rows and runs of destination pixels, each taking its
// source pixel unchanged. Within the half-pixel margin of a transparent edge the kernels find no
// weight and give transparent black; that is kept.
template <TEdge Edge>
void MoveRows(TBitmap32& Dst, const TRect& DstArea, const double Inverse[6], int64_t Dx, int64_t Dy,
              const TBitmap32& Src, double Margin) {
  const int32_t w = Src.Width(), h = Src.Height();
  const Bitmap32Pixels::TCombineRowFunc combine =
      Bitmap32Pixels::SelectCombineRow(Src.DrawMode(), Src.CombineMode());
  const uint32_t m = Src.MasterAlpha();
  TScratch& s = gScratch;
  s.Out.resize(static_cast<size_t>(DstArea.Width()));
  ForEachRowRun<Edge>(DstArea, Inverse, Src, Margin, [&](int32_t y, int64_t first, int64_t last, double, double) {
    const int32_t n = static_cast<int32_t>(last - first);
    TColor32* d = Dst.ScanLine(y) + first;
    int64_t sy = y + Dy;
    if (Edge == edWrap) sy = WrapIndex(sy, h);
    TColor32* out = s.Out.data();
    if (Edge == edClamp) {
      // The narrowing keeps every source pixel inside the picture.
      combine(Src.ScanLine(static_cast<int32_t>(sy)) + (first + Dx), d, n, m);
      return;
    }
    if (Edge == edWrap) {
      const TColor32* row = Src.ScanLine(static_cast<int32_t>(sy));
      for (int32_t k = 0; k < n; ++k) out[k] = row[WrapIndex(first + k + Dx, w)];
    } else if (sy < 0 || sy >= h) {
      std::fill_n(out, n, TColor32(0));
    } else {
      const TColor32* row = Src.ScanLine(static_cast<int32_t>(sy));
      for (int32_t k = 0; k < n; ++k) {
        const int64_t sx = first + k + Dx;
        out[k] = sx >= 0 && sx < w ? row[sx] : 0;
      }
    }
    combine(out, d, n, m);
  });
}

template <TEdge Edge>
void MoveWithEdge(TBitmap32& Dst, const TRect& DstArea, const double Inverse[6], int64_t Dx, int64_t Dy,
                  const TBitmap32& Src) {
  const bool margin = Edge == edTransparent && Src.Resampler().Class != TResamplerClass::TNearestResampler;
  MoveRows<Edge>(Dst, DstArea, Inverse, Dx, Dy, Src, margin ? 0.5 : 0);
}

}  // namespace

void Transform(TBitmap32& Dst, const TRect& DstArea, const double Inverse[6], const TBitmap32& Src) {
  if (DstArea.IsEmpty() || Src.Empty()) return;
  int64_t dx = 0, dy = 0;
  if (&Dst != &Src && WholePixelMove(Inverse, dx, dy)) {
    switch (Src.Resampler().PixelAccessMode) {
      case pamWrap: MoveWithEdge<edWrap>(Dst, DstArea, Inverse, dx, dy, Src); break;
      case pamTransparentEdge: MoveWithEdge<edTransparent>(Dst, DstArea, Inverse, dx, dy, Src); break;
      default: MoveWithEdge<edClamp>(Dst, DstArea, Inverse, dx, dy, Src); break;
    }
    return;
  }
  TransformEdge(Dst, DstArea, Inverse, Src, AxisMap(Inverse));
}

void TransformSampled(TBitmap32& Dst, const TRect& DstArea, const double Inverse[6], const TBitmap32& Src) {
  if (DstArea.IsEmpty() || Src.Empty()) return;
  TransformEdge(Dst, DstArea, Inverse, Src, false);
}

}  // namespace Bitmap32Resample
