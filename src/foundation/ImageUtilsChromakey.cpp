// The chroma key of the image-utility module.

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/ImageUtils.h"
#include "platform/raster/KeyKernels.h"

namespace {

// The rule the keying loops work with: blend at most 1.0.
KeyKernels::TKeyRule RuleOf(const TChromakeyContext& Context) {
  return KeyKernels::TKeyRule{Context.similarity, Context.blend > 1.0f ? 1.0f : Context.blend, Context.min_lum,
                              Context.max_lum};
}

// The rows of distances from the key, one per U and V sample, made as the keying reaches them: a
// ring of the last four, which holds every row a pixel's neighbourhood (or the kept neighbourhood of
// the last inner pixel, a row above) reads. Make(Row, Out) writes plane row Row; Luma(y) answers the
// luma row of pixel row y.
template <class TMake, class TLuma>
struct TKeySource {
  TMake Make;
  TLuma Luma;
  int32_t Width;  // distances per row
  int32_t ShiftX, ShiftY;
  std::vector<float>* Ring;
  int32_t Held[4] = {-1, -1, -1, -1};

  const float* Row(int32_t PlaneRow) {
    const size_t slot = static_cast<size_t>(PlaneRow & 3);
    float* out = Ring->data() + slot * static_cast<size_t>(Width);
    if (Held[slot] != PlaneRow) {
      Make(PlaneRow, out);
      Held[slot] = PlaneRow;
    }
    return out;
  }
};

template <class TMake, class TLuma>
TKeySource<TMake, TLuma> KeySource(TMake Make, TLuma Luma, int32_t Width, int32_t ShiftX, int32_t ShiftY) {
  thread_local std::vector<float> ring;
  ring.resize(4 * static_cast<size_t>(Width));
  return TKeySource<TMake, TLuma>{Make, Luma, Width, ShiftX, ShiftY, &ring};
}

// Keys a frame of Width x Height: WriteRow(y, alphas) receives every row's alphas, rows top to bottom.
// The distance of a position depends on its U and V alone, so the 3 x 3 neighbourhood is kept as
// nine distances, in row order: they start as the key's own (0); a border pixel reads only the
// positions inside the frame, the others keeping what the previous keyed pixel read there. Inner
// pixels read all nine straight from the plane (a row's inner pixels at once, through the vector
// kernel), and the kept nine are brought up to date only when a border pixel needs them.
template <class TSource, class TWriteRow>
void KeyFrame(TSource& S, int32_t Width, int32_t Height, const KeyKernels::TKeyRule& Rule, TWriteRow WriteRow) {
  float d9[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t innerX = -1, innerY = -1;  // the last inner pixel keyed since d9 was written
  const auto row = [&S](int32_t y) { return S.Row(y >> S.ShiftY); };
  const auto lumaIn = [&Rule](uint8_t Luma) { return Luma >= Rule.MinLum && Luma <= Rule.MaxLum; };
  // A row's alphas and, for subsampled distances, the three rows of distances spread to one per pixel.
  thread_local std::vector<uint8_t> alphas;
  thread_local std::vector<float> spread;
  alphas.resize(static_cast<size_t>(Width));
  if (S.ShiftX != 0) spread.resize(3 * static_cast<size_t>(Width));
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* yRow = S.Luma(y);
    const bool innerRow = y >= 1 && y < Height - 1;
    const float* r0 = row(innerRow ? y - 1 : y);
    const float* r1 = row(y);
    const float* r2 = row(innerRow ? y + 1 : y);
    // A border pixel (a row of fewer than three pixels, or the first or last row, is all border).
    const auto border = [&](int32_t x) -> uint8_t {
      if (!lumaIn(yRow[x])) return 255;
      if (innerX >= 0) {
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) d9[(dy + 1) * 3 + dx + 1] = row(innerY + dy)[(innerX + dx) >> S.ShiftX];
        innerX = -1;
      }
      for (int32_t dy = -1; dy <= 1; ++dy) {
        if (y + dy < 0 || y + dy >= Height) continue;
        const float* r = row(y + dy);
        for (int32_t dx = -1; dx <= 1; ++dx)
          if (x + dx >= 0 && x + dx < Width) d9[(dy + 1) * 3 + dx + 1] = r[(x + dx) >> S.ShiftX];
      }
      float d = 0;
      for (int32_t i = 0; i < 9; ++i) d += d9[i];
      return KeyKernels::AlphaOfDistance(Rule, d / 2295.0f);
    };
    if (innerRow && Width >= 3) {
      alphas[0] = border(0);
      const float* e0 = r0;
      const float* e1 = r1;
      const float* e2 = r2;
      if (S.ShiftX != 0) {
        float* w = spread.data();
        for (const float* r : {r0, r1, r2}) {
          for (int32_t x = 0; x < Width; ++x) w[x] = r[x >> S.ShiftX];
          w += Width;
        }
        e0 = spread.data();
        e1 = e0 + Width;
        e2 = e1 + Width;
      }
      KeyKernels::AlphaRow(alphas.data() + 1, yRow + 1, e0 + 1, e1 + 1, e2 + 1, Width - 2, Rule);
      for (int32_t x = Width - 2; x >= 1; --x)
        if (lumaIn(yRow[x])) {
          innerX = x;
          innerY = y;
          break;
        }
      alphas[static_cast<size_t>(Width - 1)] = border(Width - 1);
    } else {
      for (int32_t x = 0; x < Width; ++x) alphas[static_cast<size_t>(x)] = border(x);
    }
    WriteRow(y, alphas.data());
  }
}

bool ShiftOk(int32_t Shift) { return Shift >= 0 && Shift <= 2; }

}  // namespace

uint8_t ColorToY(TColor Color) {
  const uint32_t R = Color & 0xFF, G = (Color >> 8) & 0xFF, B = (Color >> 16) & 0xFF;
  return static_cast<uint8_t>((306 * R + 601 * G + 117 * B + 512) >> 10);
}

uint8_t ColorToU(TColor Color) {
  const int32_t R = static_cast<int32_t>(Color & 0xFF), G = static_cast<int32_t>((Color >> 8) & 0xFF),
                B = static_cast<int32_t>((Color >> 16) & 0xFF);
  return static_cast<uint8_t>((static_cast<uint32_t>(-173 * R - 339 * G + 512 * B + 511) >> 10) + 128);
}

uint8_t ColorToV(TColor Color) {
  const int32_t R = static_cast<int32_t>(Color & 0xFF), G = static_cast<int32_t>((Color >> 8) & 0xFF),
                B = static_cast<int32_t>((Color >> 16) & 0xFF);
  return static_cast<uint8_t>((static_cast<uint32_t>(512 * R - 429 * G - 83 * B + 511) >> 10) + 128);
}

void PixelToYUV(TColor32 Pixel, uint8_t& Y, uint8_t& U, uint8_t& V) { KeyKernels::YuvOf(Pixel, Y, U, V); }

uint8_t ChromakeyPixelAlpha(const TChromakeyContext& Context, const uint8_t U[9], const uint8_t V[9]) {
  const int32_t keyU = Context.chromakey_yuv[1], keyV = Context.chromakey_yuv[2];
  float d = 0;
  for (int32_t i = 0; i < 9; ++i) d += KeyKernels::UvDistance(U[i], V[i], keyU, keyV);
  d = d / 2295.0f;
  KeyKernels::TKeyRule rule = RuleOf(Context);
  rule.Blend = Context.blend;  // as given: callers cap it where they key
  return KeyKernels::AlphaOfDistance(rule, d);
}

void GetPixelUV(const TChromakeyPlanes& Planes, int32_t X, int32_t Y, int32_t Width, int32_t Height,
                int32_t ShiftX, int32_t ShiftY, uint8_t& U, uint8_t& V) {
  if (X < 0 || X >= Width || Y < 0 || Y >= Height) return;
  const int64_t row = Y >> ShiftY, col = X >> ShiftX;
  U = Planes.data[1][row * Planes.linesize[1] + col];
  V = Planes.data[2][row * Planes.linesize[2] + col];
}

void ApplyChromakeyToBitmap32(TBitmap32& Bitmap, const TChromakeyContext& Context) {
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  if (w <= 0 || h <= 0) return;
  // Each thread keys in rows of its own (the render engine keys on its decoder threads): the luma of
  // a row is made with its distances, in the same slot of a ring of four.
  thread_local std::vector<uint8_t> lumaRing;
  lumaRing.resize(4 * static_cast<size_t>(w));
  uint8_t* luma = lumaRing.data();
  const int32_t keyU = Context.chromakey_yuv[1], keyV = Context.chromakey_yuv[2];
  auto source = KeySource(
      [&Bitmap, luma, w, keyU, keyV](int32_t Row, float* Out) {
        KeyKernels::LumaDistanceRow(Bitmap.ScanLine(Row), luma + static_cast<size_t>(Row & 3) * static_cast<size_t>(w), Out,
                                    w, keyU, keyV);
      },
      [luma, w](int32_t Y) { return luma + static_cast<size_t>(Y & 3) * static_cast<size_t>(w); }, w, 0, 0);
  KeyFrame(source, w, h, RuleOf(Context),
           [&Bitmap, w](int32_t y, const uint8_t* Alphas) { KeyKernels::SetAlphaRow(Bitmap.ScanLine(y), Alphas, w); });
  Bitmap.Changed();
}

void FillChromakeyPlanes(const TBitmap32& Bitmap, TChromakeyPlanes& Planes) {
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  const int64_t n = static_cast<int64_t>(w) * h;
  for (int32_t p = 0; p < 4; ++p) {
    if (Planes.linesize[p] != w || !Planes.data[p] || Planes.bufsize[p] < n) {
      std::vector<uint8_t>(static_cast<size_t>(n)).swap(Planes.owned[p]);
      Planes.data[p] = Planes.owned[p].data();
      Planes.bufsize[p] = n;
    }
    Planes.linesize[p] = w;
  }
  for (int32_t y = 0; y < h; ++y) {
    const int64_t at = static_cast<int64_t>(y) * w;
    KeyKernels::YuvRow(Bitmap.ScanLine(y), Planes.data[0] + at, Planes.data[1] + at, Planes.data[2] + at,
                       Planes.data[3] + at, w);
  }
}

void ChromakeyMaskRows(TChromakeyPlanes& Planes, int32_t Width, int32_t Height, const TChromakeyContext& Context,
                       int32_t ShiftX, int32_t ShiftY) {
  if (Width <= 0 || Height <= 0 || !ShiftOk(ShiftX) || !ShiftOk(ShiftY)) return;
  if (Planes.linesize[3] != Width) return;
  for (int32_t p = 0; p < 4; ++p)
    if (!Planes.data[p]) return;
  // Every plane must hold the last byte the loop reads or writes.
  const int64_t lastRow = Height - 1, lastCol = Width - 1;
  const auto holds = [&Planes](int32_t p, int64_t Row, int64_t Col) {
    return Planes.linesize[p] > Col && Row * Planes.linesize[p] + Col < Planes.bufsize[p];
  };
  if (!holds(0, lastRow, lastCol) || !holds(3, lastRow, lastCol) || !holds(1, lastRow >> ShiftY, lastCol >> ShiftX) ||
      !holds(2, lastRow >> ShiftY, lastCol >> ShiftX))
    return;
  // The distances of the U and V samples the frame uses, made row by row as the keying reaches them.
  const int32_t cw = static_cast<int32_t>(lastCol >> ShiftX) + 1;
  const int32_t keyU = Context.chromakey_yuv[1], keyV = Context.chromakey_yuv[2];
  auto source = KeySource(
      [&Planes, cw, keyU, keyV](int32_t Row, float* Out) {
        KeyKernels::DistanceRow(Planes.data[1] + static_cast<int64_t>(Row) * Planes.linesize[1],
                                Planes.data[2] + static_cast<int64_t>(Row) * Planes.linesize[2], Out, cw, keyU, keyV);
      },
      [&Planes](int32_t Y) { return Planes.data[0] + static_cast<int64_t>(Y) * Planes.linesize[0]; }, cw, ShiftX, ShiftY);
  uint8_t* alpha = Planes.data[3];
  KeyFrame(source, Width, Height, RuleOf(Context), [alpha, Width](int32_t y, const uint8_t* Alphas) {
    std::memcpy(alpha + static_cast<int64_t>(y) * Width, Alphas, static_cast<size_t>(Width));
  });
}
