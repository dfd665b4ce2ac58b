#include "plx/PlxFlatFilter.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/base/MathUtils.h"
#include "platform/raster/ColourKernels.h"
#include "plx/PlxUtils.h"

namespace {

inline uint32_t RedOf(TColor32 C) { return (C >> 16) & 0xFF; }
inline uint32_t GreenOf(TColor32 C) { return (C >> 8) & 0xFF; }
inline uint32_t BlueOf(TColor32 C) { return C & 0xFF; }
inline TColor32 AlphaBits(TColor32 C) { return C & 0xFF000000u; }
inline TColor32 Rgb(uint32_t R, uint32_t G, uint32_t B) { return (R << 16) | (G << 8) | B; }

inline uint32_t Luminance(TColor32 C) { return ColourKernels::Luminance(C); }

inline uint32_t ClampByte(int64_t V) { return static_cast<uint32_t>(std::clamp<int64_t>(V, 0, 255)); }

// The clip rectangle, cut to the bitmap once more so that no routine can step outside the buffer.
TRect ClipOf(const TBitmap32& Bitmap) {
  const TRect& c = Bitmap.ClipRect();
  TRect r(std::max(c.Left, 0), std::max(c.Top, 0), std::min(c.Right, Bitmap.Width()), std::min(c.Bottom, Bitmap.Height()));
  if (r.IsEmpty()) return TRect();
  return r;
}

TRect Intersect(const TRect& A, const TRect& B) {
  TRect r(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom));
  if (r.IsEmpty()) return TRect();
  return r;
}

// Calls F(pixel&) for every clip pixel, rows top to bottom, pixels left to right. F is inlined.
template <class F>
void ForEachClipPixel(TBitmap32& Bitmap, F&& Fn) {
  const TRect r = ClipOf(Bitmap);
  if (r.IsEmpty()) return;
  const int32_t n = r.Width();
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    TColor32* p = Bitmap.ScanLine(y) + r.Left;
    for (int32_t x = 0; x < n; ++x) Fn(p[x]);
  }
}

// Calls Row(pointer, count) for the clip part of every clip row, top to bottom.
template <class F>
void ForEachClipRow(TBitmap32& Bitmap, F&& Row) {
  const TRect r = ClipOf(Bitmap);
  if (r.IsEmpty()) return;
  for (int32_t y = r.Top; y < r.Bottom; ++y) Row(Bitmap.ScanLine(y) + r.Left, r.Width());
}

// c + ((255 - c) x K) shr 8 for 0 <= K <= 255.
void LightenByTable(TBitmap32& Bitmap, uint32_t K) {
  ForEachClipRow(Bitmap, [&](TColor32* Row, int32_t N) { ColourKernels::LightenRow(Row, N, K); });
}

// c - (c x K) shr 8 for 0 <= K <= 255.
void DarkenByTable(TBitmap32& Bitmap, uint32_t K) {
  ForEachClipRow(Bitmap, [&](TColor32* Row, int32_t N) { ColourKernels::DarkenRow(Row, N, K); });
}


inline uint32_t BlendWeight(TColor32 Color, int32_t Sub) {
  return ClampByte(static_cast<int64_t>(Color >> 24) - Sub);
}

inline void BlendAtWeight(TColor32& P, TColor32 Color, uint32_t W) {
  if (W == 255) P = Color;
  else if (W != 0) P = ColourKernels::BlendWeightedPixel(P, Color, W);
}

// The working rectangle of the mask routines: the mask's clip moved by the bitmap's clip origin and
// cut to the bitmap's clip. It starts at the bitmap's clip origin plus the mask clip's origin, and is
// never larger than the mask's clip, so reading the mask from (0, 0) alongside it stays inside it.
TRect MaskArea(const TBitmap32& Bitmap, const TBitmap32& Mask) {
  const TRect clip = ClipOf(Bitmap);
  const TRect m = ClipOf(Mask);
  if (clip.IsEmpty() || m.IsEmpty()) return TRect();
  // Sides and clips stay below 2^29, so these sums cannot overflow.
  return Intersect(TRect(m.Left + clip.Left, m.Top + clip.Top, m.Right + clip.Left, m.Bottom + clip.Top), clip);
}

template <class F>
void ForEachMaskPixel(TBitmap32& Bitmap, const TBitmap32& Mask, F&& Fn) {
  const TRect r = MaskArea(Bitmap, Mask);
  if (r.IsEmpty()) return;
  const int32_t n = r.Width();
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    TColor32* p = Bitmap.ScanLine(y) + r.Left;
    const TColor32* m = Mask.ScanLine(y - r.Top);
    for (int32_t x = 0; x < n; ++x) Fn(p[x], Luminance(m[x]));
  }
}

// Dst takes the size of R, a rectangle inside Src, and its pixels byte for byte.
void CopyRect(TBitmap32& Dst, const TBitmap32& Src, const TRect& R) {
  Dst.SetSize(R.Width(), R.Height());
  for (int32_t y = 0; y < Dst.Height(); ++y)
    std::memcpy(Dst.ScanLine(y), Src.ScanLine(R.Top + y) + R.Left, static_cast<size_t>(Dst.Width()) * sizeof(TColor32));
  Dst.Changed();
}

// Drops a lock when the scope ends.
class TBitmapLock {
public:
  explicit TBitmapLock(TBitmap32& Bitmap) : FBitmap(Bitmap) { FBitmap.Lock(); }
  ~TBitmapLock() { FBitmap.Unlock(); }
  TBitmapLock(const TBitmapLock&) = delete;
  TBitmapLock& operator=(const TBitmapLock&) = delete;

private:
  TBitmap32& FBitmap;
};

}  // namespace

// --- Single pixels and colours -------------------------------------------------------------------

TColor32 Color32FromColor(TColor Color) {
  return 0xFF000000u | ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

void BlendPixelColor32(TColor32& P, TColor32 Color, int32_t Sub) { BlendAtWeight(P, Color, BlendWeight(Color, Sub)); }

void BlendColorBitmap32(TBitmap32& Bitmap, TColor32 Color, int32_t Sub) {
  const uint32_t w = BlendWeight(Color, Sub);
  if (w == 0) return;
  if (w == 255) {
    ForEachClipPixel(Bitmap, [&](TColor32& p) { p = Color; });
    return;
  }
  // The colour's share is the same for every pixel.
  const TColor32 share = Rgb((w * RedOf(Color)) >> 8, (w * GreenOf(Color)) >> 8, (w * BlueOf(Color)) >> 8);
  const uint32_t iw = 255 - w;
  ForEachClipPixel(Bitmap, [&](TColor32& p) {
    p = AlphaBits(p) | (share + Rgb((iw * RedOf(p)) >> 8, (iw * GreenOf(p)) >> 8, (iw * BlueOf(p)) >> 8));
  });
}

// --- Tones ---------------------------------------------------------------------------------------

void GrayscaleBitmap32(TBitmap32& Bitmap) { ForEachClipRow(Bitmap, ColourKernels::GreyRow); }

void SepiaBitmap32(TBitmap32& Bitmap, int32_t Amount) {
  if (Amount > 0) {
    LightenByTable(Bitmap, static_cast<uint32_t>(std::min(Amount, 255)));
  } else if (Amount < 0) {
    DarkenByTable(Bitmap, static_cast<uint32_t>(std::min<int64_t>(-static_cast<int64_t>(Amount), 255)));
  } else {
    ForEachClipRow(Bitmap, ColourKernels::SepiaRow);
  }
}

void InvertBitmap32(TBitmap32& Bitmap) {
  ForEachClipPixel(Bitmap, [](TColor32& p) { p ^= 0x00FFFFFFu; });
}

void LightenBitmap32(TBitmap32& Bitmap, int32_t Amount) {
  LightenByTable(Bitmap, static_cast<uint32_t>(std::clamp(Amount, 0, 255)));
}

void DarkenBitmap32(TBitmap32& Bitmap, int32_t Amount) {
  DarkenByTable(Bitmap, static_cast<uint32_t>(std::clamp(Amount, 0, 255)));
}

void MonochromeBitmap32(TBitmap32& Bitmap, uint8_t Threshold, TColor32 Color1, TColor32 Color2, bool KeepAlpha) {
  ForEachClipRow(Bitmap, [&](TColor32* Row, int32_t N) {
    ColourKernels::MonochromeRow(Row, N, Threshold, Color1, Color2, KeepAlpha);
  });
}

void RotateChannelsBitmap32(TBitmap32& Bitmap, bool Direction) {
  ForEachClipRow(Bitmap, [&](TColor32* Row, int32_t N) { ColourKernels::RotateChannelsRow(Row, N, Direction); });
}

// --- Random displacement and noise ---------------------------------------------------------------

void AddNoiseBitmap32(TBitmap32& Bitmap, int32_t Min, int32_t Max) {
  TPlxRandom& random = PlxThreadRandom();
  ForEachClipPixel(Bitmap, [&](TColor32& p) {
    const uint32_t r = ClampByte(static_cast<int64_t>(RedOf(p)) + random.NextRange(Min, Max));
    const uint32_t g = ClampByte(static_cast<int64_t>(GreenOf(p)) + random.NextRange(Min, Max));
    const uint32_t b = ClampByte(static_cast<int64_t>(BlueOf(p)) + random.NextRange(Min, Max));
    p = AlphaBits(p) | Rgb(r, g, b);
  });
}

void JitterBitmap32(TBitmap32& Dst, const TBitmap32& Src, int32_t Amount) {
  if (Amount < 0) return;
  // Beyond this every displacement but a vanishing share lies outside any bitmap; the cap keeps
  // 2 x Amount a valid draw bound.
  Amount = std::min(Amount, std::numeric_limits<int32_t>::max() / 2);
  const TRect r = Intersect(ClipOf(Dst), ClipOf(Src));
  if (r.IsEmpty()) return;
  TPlxRandom& random = PlxThreadRandom();
  const uint32_t span = 2 * static_cast<uint32_t>(Amount);
  const int32_t width = Src.Width();
  const TColor32* source = Src.Bits();
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    TColor32* d = Dst.ScanLine(y);
    for (int32_t x = r.Left; x < r.Right; ++x) {
      const int64_t sx = static_cast<int64_t>(x) + (random.NextInt(span) - Amount);
      const int64_t sy = static_cast<int64_t>(y) + (random.NextInt(span) - Amount);
      if (sx >= r.Left && sx < r.Right && sy >= r.Top && sy < r.Bottom)
        d[x] = source[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)];
    }
  }
}

// --- Pixelation ----------------------------------------------------------------------------------

void PixelateBitmap32(TBitmap32& Bitmap, int32_t BlockWidth, int32_t BlockHeight) {
  if (BlockWidth < 1 || BlockHeight < 1) return;
  const TRect r = ClipOf(Bitmap);
  if (r.IsEmpty()) return;
  const int32_t w = r.Width();
  const int32_t bw = std::min(BlockWidth, w);
  const int32_t blocks = (w + bw - 1) / bw;
  const int32_t lastWidth = w - (blocks - 1) * bw;  // 1 .. bw
  // Sums of A, R, G, B per block, then the averages as whole pixels.
  std::vector<uint64_t> sums(static_cast<size_t>(blocks) * 4);
  std::vector<TColor32> average(static_cast<size_t>(blocks));
  for (int32_t top = r.Top; top < r.Bottom; top += std::min(BlockHeight, r.Bottom - top)) {
    const int32_t rows = std::min(BlockHeight, r.Bottom - top);
    std::fill(sums.begin(), sums.end(), 0);
    for (int32_t y = top; y < top + rows; ++y) {
      const TColor32* p = Bitmap.ScanLine(y) + r.Left;
      for (int32_t b = 0, x = 0; b < blocks; ++b) {
        uint64_t* s = &sums[static_cast<size_t>(b) * 4];
        uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
        for (const int32_t end = std::min(x + bw, w); x < end; ++x) {
          const TColor32 c = p[x];
          sa += c >> 24;
          sr += RedOf(c);
          sg += GreenOf(c);
          sb += BlueOf(c);
        }
        s[0] += sa;
        s[1] += sr;
        s[2] += sg;
        s[3] += sb;
      }
    }
    for (int32_t b = 0; b < blocks; ++b) {
      const uint64_t count = static_cast<uint64_t>(rows) * static_cast<uint64_t>(b + 1 < blocks ? bw : lastWidth);
      const uint64_t* s = &sums[static_cast<size_t>(b) * 4];
      average[static_cast<size_t>(b)] = (static_cast<TColor32>(std::min<uint64_t>(s[0] / count, 255)) << 24) |
                                        Rgb(static_cast<uint32_t>(std::min<uint64_t>(s[1] / count, 255)),
                                            static_cast<uint32_t>(std::min<uint64_t>(s[2] / count, 255)),
                                            static_cast<uint32_t>(std::min<uint64_t>(s[3] / count, 255)));
    }
    for (int32_t y = top; y < top + rows; ++y) {
      TColor32* p = Bitmap.ScanLine(y) + r.Left;
      for (int32_t b = 0, x = 0; b < blocks; ++b) {
        const int32_t end = std::min(x + bw, w);
        std::fill(p + x, p + end, average[static_cast<size_t>(b)]);
        x = end;
      }
    }
  }
}

// --- Emboss --------------------------------------------------------------------------------------

void EmbossBitmap32(TBitmap32& Bitmap, double Azimuth, double Elevation, int32_t Depth, bool Colored) {
  try {
    const TRect r = ClipOf(Bitmap);
    if (r.Width() <= 2 || r.Height() <= 2 || Depth < 1) return;
    // The light, kept in single precision.
    const double az = Azimuth * std::numbers::pi / 180, el = Elevation * std::numbers::pi / 180;
    const float lx = static_cast<float>(std::cos(az) * std::cos(el) * 255.9);
    const float ly = static_cast<float>(std::sin(az) * std::cos(el) * 255.9);
    const float lz = static_cast<float>(std::sin(el) * 255.9);
    if (!std::isfinite(lx) || !std::isfinite(ly) || !std::isfinite(lz)) return;
    const float nz = static_cast<float>(1530.0 / Depth);
    const float nz2 = nz * nz;
    const float nzlz = nz * lz;
    const float background = lz;
    const uint32_t flatShade = ClampByte(RoundToInt32(background));

    // S is the clip with its first row replaced by the second and its last by the second-last. Its
    // rows are read just before the bitmap row they come from is overwritten: three of them, with
    // their intensities (R + G + B) shr 2, are kept in turn.
    const int32_t w = r.Width(), h = r.Height();
    std::vector<TColor32> copies(3 * static_cast<size_t>(w));
    std::vector<int32_t> intensities(3 * static_cast<size_t>(w));
    int32_t loaded = 0;  // rows of S read so far
    const auto load = [&](int32_t k) {
      const int32_t from = k == 0 ? 1 : (k == h - 1 ? h - 2 : k);
      TColor32* c = &copies[static_cast<size_t>(k % 3) * w];
      int32_t* in = &intensities[static_cast<size_t>(k % 3) * w];
      std::memcpy(c, Bitmap.ScanLine(r.Top + from) + r.Left, static_cast<size_t>(w) * sizeof(TColor32));
      for (int32_t x = 0; x < w; ++x) in[x] = static_cast<int32_t>((RedOf(c[x]) + GreenOf(c[x]) + BlueOf(c[x])) >> 2);
    };

    for (int32_t j = 0; j < h; ++j) {
      // S rows up to the one below this row, read before this row changes.
      for (const int32_t need = std::max(std::min(j + 1, h - 1), 2); loaded <= need; ++loaded) load(loaded);
      // The rows above, at and below the centre: the first and last destination rows use the first
      // and last three rows of S.
      const int32_t a = j == 0 ? 0 : (j == h - 1 ? h - 3 : j - 1);
      const int32_t* ia = &intensities[static_cast<size_t>(a % 3) * w];
      const int32_t* ib = &intensities[static_cast<size_t>((a + 1) % 3) * w];
      const int32_t* ic = &intensities[static_cast<size_t>((a + 2) % 3) * w];
      const TColor32* ca = &copies[static_cast<size_t>(a % 3) * w];
      TColor32* p = Bitmap.ScanLine(r.Top + j) + r.Left;
      for (int32_t x = 1; x < w - 1; ++x) {
        const int32_t nx = ia[x - 1] + ib[x - 1] + ic[x - 1] - ia[x + 1] - ib[x + 1] - ic[x + 1];
        const int32_t ny = ic[x - 1] + ic[x] + ic[x + 1] - ia[x - 1] - ia[x] - ia[x + 1];
        uint32_t shade;
        if (nx == 0 && ny == 0) {
          shade = flatShade;
        } else {
          const int32_t ndotl = RoundToInt32(static_cast<double>(nx) * lx + static_cast<double>(ny) * ly + nzlz);
          shade = ndotl < 0 ? 0
                            : ClampByte(RoundToInt32(ndotl / std::sqrt(static_cast<double>(nx) * nx +
                                                                     static_cast<double>(ny) * ny + nz2)));
        }
        if (Colored) {
          const TColor32 c = ca[x - 1];
          p[x] = AlphaBits(p[x]) | Rgb((RedOf(c) * shade) >> 8, (GreenOf(c) * shade) >> 8, (BlueOf(c) * shade) >> 8);
        } else {
          p[x] = AlphaBits(p[x]) | Rgb(shade, shade, shade);
        }
      }
      if (!Colored) {
        for (TColor32* edge : {p, p + w - 1}) {
          const uint32_t l = Luminance(*edge);
          *edge = AlphaBits(*edge) | Rgb(l, l, l);
        }
      }
    }
  } catch (...) {
  }
}

// --- Mirrors and quarter turns -------------------------------------------------------------------

void FlipBitmap32(TBitmap32& Bitmap, bool Horizontal, bool Vertical) {
  try {
    if (!Horizontal && !Vertical) return;
    const TRect r = ClipOf(Bitmap);
    if (r.IsEmpty()) return;
    const int32_t w = r.Width();
    const size_t bytes = static_cast<size_t>(w) * sizeof(TColor32);
    if (!Vertical) {
      for (int32_t y = r.Top; y < r.Bottom; ++y) std::reverse(Bitmap.ScanLine(y) + r.Left, Bitmap.ScanLine(y) + r.Right);
      return;
    }
    const int32_t height = Bitmap.Height();
    const auto put = [&](TColor32* d, const TColor32* s) {
      if (Horizontal) std::reverse_copy(s, s + w, d);
      else std::memcpy(d, s, bytes);
    };
    if (r.Top + r.Bottom == height) {
      // The clip's rows mirror onto themselves: exchange them pairwise in place.
      std::vector<TColor32> row(static_cast<size_t>(w));
      for (int32_t y = r.Top, y2 = height - 1 - r.Top; y <= y2; ++y, --y2) {
        TColor32* a = Bitmap.ScanLine(y) + r.Left;
        TColor32* b = Bitmap.ScanLine(y2) + r.Left;
        if (y == y2) {
          if (Horizontal) std::reverse(a, a + w);
          continue;
        }
        std::memcpy(row.data(), a, bytes);
        put(a, b);
        put(b, row.data());
      }
      return;
    }
    // The mirrored rows (Height - Bottom .. Height - 1 - Top) overlap the clip's rows otherwise:
    // read them from a copy.
    const int32_t h = r.Height();
    std::vector<TColor32> source(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t j = 0; j < h; ++j)
      std::memcpy(&source[static_cast<size_t>(j) * w], Bitmap.ScanLine(height - r.Bottom + j) + r.Left, bytes);
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      put(Bitmap.ScanLine(y) + r.Left, &source[static_cast<size_t>(height - 1 - y - (height - r.Bottom)) * w]);
  } catch (...) {
  }
}

void RotateBitmap32By90(TBitmap32& Bitmap, bool Left, bool Right, const TRect& Rect) {
  try {
    if (Left == Right) return;
    const TRect region = Rect.Right != 0 && Rect.Bottom != 0 ? Intersect(Rect, Bitmap.BoundsRect()) : Bitmap.BoundsRect();
    if (region.IsEmpty()) return;
    if (region == Bitmap.BoundsRect()) {
      TBitmapLock lock(Bitmap);
      if (Left) Bitmap.Rotate270();
      else Bitmap.Rotate90();
      return;
    }
    TBitmap32 part;
    CopyRect(part, Bitmap, region);
    if (Left) part.Rotate270();
    else part.Rotate90();
    TBitmapLock lock(Bitmap);
    Bitmap.AssignPixels(part);
    Bitmap.ResetClipRect();
  } catch (...) {
  }
}

// --- Masks ---------------------------------------------------------------------------------------

void TintBitmap32ByMask(TBitmap32& Bitmap, const TBitmap32& Mask, TColor32 Color, bool Inverse) {
  const TRect r = MaskArea(Bitmap, Mask);
  if (r.IsEmpty()) return;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    ColourKernels::TintByMaskRow(Bitmap.ScanLine(y) + r.Left, Mask.ScanLine(y - r.Top), r.Width(), Color, Inverse);
}

void TintAndSepiaBitmap32(TBitmap32& Bitmap, const TBitmap32& Mask, TColor32 Color, bool Inverse) {
  const TRect clip = ClipOf(Bitmap);
  const TRect r = MaskArea(Bitmap, Mask);  // inside the clip
  for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
    TColor32* row = Bitmap.ScanLine(y);
    if (y < r.Top || y >= r.Bottom || r.IsEmpty()) {
      ColourKernels::SepiaRow(row + clip.Left, clip.Width());
      continue;
    }
    // Tinted and toned in one sweep where the mask lies, toned only beside it.
    ColourKernels::SepiaRow(row + clip.Left, r.Left - clip.Left);
    ColourKernels::TintSepiaRow(row + r.Left, Mask.ScanLine(y - r.Top), r.Width(), Color, Inverse);
    ColourKernels::SepiaRow(row + r.Right, clip.Right - r.Right);
  }
}

void AlphaFromMaskBitmap32(TBitmap32& Bitmap, const TBitmap32& Mask, bool Cap, bool Inverse) {
  ForEachMaskPixel(Bitmap, Mask, [&](TColor32& p, uint32_t l) {
    uint32_t v = Inverse ? 255 - l : l;
    if (Cap) v = std::min(v, p >> 24);
    p = (p & 0x00FFFFFFu) | (v << 24);
  });
}

// --- Hue, saturation and lightness ---------------------------------------------------------------

void CorrectHslBitmap32(TBitmap32& Bitmap, int32_t Hue, int32_t Saturation, int32_t Lightness) {
  Hue = std::clamp(Hue, -180, 180);
  Saturation = std::clamp(Saturation, -255, 255);
  Lightness = std::clamp(Lightness, -255, 255);
  if (Saturation > 0) Saturation = static_cast<int32_t>(Round(std::pow(1.7, Saturation / 25.5) * 14.5));
  const ColourKernels::THslForm form{Hue, Saturation, Lightness};
  ForEachClipRow(Bitmap, [&](TColor32* Row, int32_t N) { ColourKernels::HslRow(form, Row, N); });
}

// --- Brightness, contrast and saturation ---------------------------------------------------------

void MakeBCSCorrectLut(TBCSCorrectLut& Lut, int32_t Brightness, int32_t Contrast, int32_t Saturation) {
  const double b = Brightness / 100.0;
  const int32_t c = std::clamp(Contrast, -100, 100);
  const double k = c / 100.0 + 1;
  const double d = c > 0 ? ((Saturation - 0.45 * c) / (100 + 0.45 * c) + 1) * 256 : (Saturation / 100.0 + 1) * 256;
  // Saturations far outside -100 .. 100 are held to a factor whose table entries fit 32 bits.
  constexpr double kLimit = 1 << 22;
  const int64_t D = static_cast<int64_t>(std::clamp(d, -kLimit, kLimit));
  for (int32_t j = 0; j < 256; ++j) {
    const double x = k * (j / 255.0 - 0.5) + b + 0.5;
    Lut.CLut[j] = x <= 0 ? 0 : (x >= 1 ? 255 : static_cast<int32_t>(x * 256));
    Lut.BCLut[j] = Lut.CLut[j];
  }
  for (int32_t v = 0; v < 256; ++v) Lut.SLut[768 + v] = static_cast<int32_t>(((v + 1) * D) >> 8);
  for (int32_t l = 0; l < 256; ++l) Lut.SLut[3 * l] = Lut.SLut[3 * l + 1] = Lut.SLut[3 * l + 2] = l - Lut.SLut[768 + l];
  // The curve is trunc(256 x) of x = (2 (100 + c) j + Offset) / 51000 with the offset below, the
  // saturation part the shares of D. The doubles above may fall one short where 256 x is a whole
  // number: ApplyBCSCorrectLut compares before it uses the form.
  const int64_t offset = 25500 - 255 * int64_t{100 + c} + 510 * int64_t{Brightness};
  Lut.Form = std::abs(offset) <= (int64_t{1} << 30)
                 ? ColourKernels::TBCSForm{static_cast<int32_t>(D), 2 * (100 + c), static_cast<int32_t>(offset)}
                 : ColourKernels::TBCSForm{0, -1, 0};
}

namespace {

// True when Lut.Form gives exactly what the tables give for every pixel.
bool BCSFormMatches(const TBCSCorrectLut& Lut) {
  const ColourKernels::TBCSForm& f = Lut.Form;
  if (f.Slope < 0 || f.Slope > 400 || std::abs(f.D) > (1 << 22) || std::abs(f.Offset) > (1 << 30)) return false;
  for (int32_t v = 0; v < 256; ++v)
    if (Lut.SLut[768 + v] != ColourKernels::BCSShare(v, f.D) ||
        static_cast<uint32_t>(Lut.BCLut[v] & 0xFF) != ColourKernels::BCSCurve(v, f))
      return false;
  for (int32_t s = 0; s <= 765; ++s)
    if (Lut.SLut[s] != s / 3 - ColourKernels::BCSShare(s / 3, f.D)) return false;
  return true;
}

}  // namespace

void ApplyBCSCorrectLut(TBitmap32& Bitmap, const TBCSCorrectLut& Lut) {
  // A private copy: the caller may rebuild its table while a frame is being corrected.
  const TBCSCorrectLut lut = Lut;
  if (BCSFormMatches(lut)) {
    ForEachClipRow(Bitmap, [&](TColor32* Row, int32_t N) { ColourKernels::BCSRow(lut.Form, Row, N); });
    return;
  }
  const int32_t* channel = lut.SLut + 768;
  ForEachClipPixel(Bitmap, [&](TColor32& p) {
    const int64_t base = lut.SLut[RedOf(p) + GreenOf(p) + BlueOf(p)];
    const auto one = [&](uint32_t c) {
      return static_cast<uint32_t>(lut.BCLut[std::clamp<int64_t>(base + channel[c], 0, 255)]) & 0xFF;
    };
    p = AlphaBits(p) | Rgb(one(RedOf(p)), one(GreenOf(p)), one(BlueOf(p)));
  });
}

// --- Automatic levels ----------------------------------------------------------------------------

void AutoLevelsBitmap32(TBitmap32& Bitmap, float Percent) {
  if (std::isnan(Percent)) return;
  const TRect r = ClipOf(Bitmap);
  const double p = std::clamp(static_cast<double>(Percent), static_cast<double>(0.1f), static_cast<double>(99.99f));
  const int64_t threshold = Round(static_cast<double>(r.Width()) * r.Height() * p / 200 + 0.5);
  uint32_t histogram[3][256] = {};
  if (!r.IsEmpty()) {
    const int32_t n = r.Width();
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
      const TColor32* row = Bitmap.ScanLine(y) + r.Left;
      for (int32_t x = 0; x < n; ++x) {
        const TColor32 c = row[x];
        ++histogram[0][RedOf(c)];
        ++histogram[1][GreenOf(c)];
        ++histogram[2][BlueOf(c)];
      }
    }
  }
  uint8_t table[3][256];
  for (int ch = 0; ch < 3; ++ch) {
    // The first bin from below, and from above, at which the running count exceeds the threshold.
    int32_t low = 0;
    for (int64_t sum = histogram[ch][0]; sum <= threshold && low < 255;) sum += histogram[ch][++low];
    int32_t high = 255;
    for (int64_t sum = histogram[ch][255]; sum <= threshold && high > 0;) sum += histogram[ch][--high];
    if (low >= high) return;
    for (int32_t i = 0; i < 256; ++i) table[ch][i] = static_cast<uint8_t>(std::clamp(((i - low) * 255) / (high - low), 0, 255));
  }
  ForEachClipPixel(Bitmap, [&](TColor32& px) {
    const TColor32 c = AlphaBits(px) | Rgb(table[0][RedOf(px)], table[1][GreenOf(px)], table[2][BlueOf(px)]);
    BlendAtWeight(px, c, px >> 24);
  });
}

// --- Cropping ------------------------------------------------------------------------------------

void CropBitmap32(TBitmap32& Dst, const TBitmap32& Src, const TFloatRect& Crop) {
  if (std::isnan(Crop.Left) || std::isnan(Crop.Top) || std::isnan(Crop.Right) || std::isnan(Crop.Bottom)) return;
  const int32_t w = Src.Width(), h = Src.Height();
  // Fraction x size, rounded; anything beyond the source is cut off afterwards anyway.
  const auto edge = [](float f, int32_t size) {
    return static_cast<int32_t>(Round(std::clamp(static_cast<double>(f) * size, -1.0, size + 1.0)));
  };
  const TRect r = Intersect(TRect(edge(Crop.Left, w), edge(Crop.Top, h), edge(Crop.Right, w), edge(Crop.Bottom, h)),
                            Src.BoundsRect());
  if (&Dst == &Src) {
    TBitmap32 part;
    CopyRect(part, Src, r);
    Dst.AssignPixels(part);
  } else {
    CopyRect(Dst, Src, r);
  }
}
