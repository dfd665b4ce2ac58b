// The chroma key of the image-utility module.

#include <cmath>
#include <cstdlib>
#include <memory>

#include "Units/foundation/vx_ImageUtils.h"
#include "platform/base/MathUtils.h"

namespace {

// sqrt(a^2 + b^2) as a single for every pair of U and V differences, made once, shared read-only.
const float* DistanceTable() {
  static const std::unique_ptr<float[]> table = [] {
    auto t = std::make_unique<float[]>(256 * 256);
    for (int32_t a = 0; a < 256; ++a)
      for (int32_t b = 0; b < 256; ++b)
        t[static_cast<size_t>(a * 256 + b)] = static_cast<float>(std::sqrt(static_cast<double>(a * a + b * b)));
    return t;
  }();
  return table.get();
}

// Round(Sum / 1000) with ties to even, for the positive sums of the limited-range formulas: the same
// value as rounding the double quotient.
inline int32_t RoundThousandths(int32_t Sum) {
  int32_t q = Sum / 1000;
  const int32_t r = Sum % 1000;
  if (r > 500 || (r == 500 && (q & 1))) ++q;
  return q;
}
inline uint8_t ClampByte(int32_t V) { return static_cast<uint8_t>(V < 0 ? 0 : (V > 255 ? 255 : V)); }

inline void YUVOf(TColor32 Pixel, uint8_t& Y, uint8_t& U, uint8_t& V) {
  const int32_t R = static_cast<int32_t>((Pixel >> 16) & 0xFF);
  const int32_t G = static_cast<int32_t>((Pixel >> 8) & 0xFF);
  const int32_t B = static_cast<int32_t>(Pixel & 0xFF);
  Y = ClampByte(RoundThousandths(257 * R + 504 * G + 98 * B + 16000));
  U = ClampByte(RoundThousandths(-148 * R - 291 * G + 439 * B + 128000));
  V = ClampByte(RoundThousandths(439 * R - 368 * G - 71 * B + 128000));
}

// The alpha of a mean distance d (already divided by 2295).
inline uint8_t AlphaOfDistance(const TChromakeyContext& Context, float d) {
  if (Context.blend > 0.0001) {
    double a = (static_cast<double>(d) - Context.similarity) / static_cast<double>(Context.blend);
    if (!(a > 0)) a = 0;  // also a similarity that is no number
    if (a > 1) a = 1;
    return static_cast<uint8_t>(RoundToInt32(a * 255));
  }
  return static_cast<uint8_t>(d > Context.similarity ? 255 : 0);
}

// The context the keying loops work with: blend at most 1.0.
TChromakeyContext Capped(const TChromakeyContext& Context) {
  TChromakeyContext c = Context;
  if (c.blend > 1.0f) c.blend = 1.0f;
  return c;
}

// Offsets into the distance table by U (rows) and by V (columns) for the key's U and V.
struct TKeyOffsets {
  int32_t Row[256], Col[256];
  explicit TKeyOffsets(const TChromakeyContext& Context) {
    for (int32_t i = 0; i < 256; ++i) {
      Row[i] = std::abs(i - Context.chromakey_yuv[1]) * 256;
      Col[i] = std::abs(i - Context.chromakey_yuv[2]);
    }
  }
};

// The luma plane and the plane of distances from the key, one per U and V sample (subsampled by the
// shifts).
struct TKeySource {
  const uint8_t* Y;
  int64_t YStride;
  const float* D;
  int64_t DStride;
  int32_t ShiftX, ShiftY;
};

// Keys a frame of Width x Height: Write(x, y, alpha) receives every pixel's alpha, rows top to bottom,
// columns left to right. The distance of a position depends on its U and V alone, so the 3 x 3
// neighbourhood is kept as nine distances, in row order: they start as the key's own (0); a border
// pixel reads only the positions inside the frame, the others keeping what the previous keyed pixel
// read there. Inner pixels read all nine straight from the plane, and the kept nine are brought up to
// date only when a border pixel needs them.
template <class TWrite>
void KeyFrame(const TKeySource& S, int32_t Width, int32_t Height, const TChromakeyContext& Context, TWrite Write) {
  float d9[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t innerX = -1, innerY = -1;  // the last inner pixel keyed since d9 was written
  const auto row = [&S](int32_t y) { return S.D + static_cast<int64_t>(y >> S.ShiftY) * S.DStride; };
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* yRow = S.Y + y * S.YStride;
    const bool innerRow = y >= 1 && y < Height - 1;
    const float* r0 = row(innerRow ? y - 1 : y);
    const float* r1 = row(y);
    const float* r2 = row(innerRow ? y + 1 : y);
    for (int32_t x = 0; x < Width; ++x) {
      const uint8_t luma = yRow[x];
      if (luma < Context.min_lum || luma > Context.max_lum) {
        Write(x, y, static_cast<uint8_t>(255));
        continue;
      }
      float d = 0;
      if (innerRow && x >= 1 && x < Width - 1) {
        const int32_t c0 = (x - 1) >> S.ShiftX, c1 = x >> S.ShiftX, c2 = (x + 1) >> S.ShiftX;
        d += r0[c0];
        d += r0[c1];
        d += r0[c2];
        d += r1[c0];
        d += r1[c1];
        d += r1[c2];
        d += r2[c0];
        d += r2[c1];
        d += r2[c2];
        innerX = x;
        innerY = y;
      } else {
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
        for (int32_t i = 0; i < 9; ++i) d += d9[i];
      }
      d = d / 2295.0f;
      Write(x, y, AlphaOfDistance(Context, d));
    }
  }
}

// The planes of the direct path, kept per thread for the last frame size: luma and the distance
// of each pixel's U and V from the key.
struct TDirectPlanes {
  std::vector<uint8_t> Y;
  std::vector<float> D;
  int32_t Width = 0, Height = 0;
};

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

void PixelToYUV(TColor32 Pixel, uint8_t& Y, uint8_t& U, uint8_t& V) { YUVOf(Pixel, Y, U, V); }

uint8_t ChromakeyPixelAlpha(const TChromakeyContext& Context, const uint8_t U[9], const uint8_t V[9]) {
  const float* dist = DistanceTable();
  const int32_t keyU = Context.chromakey_yuv[1], keyV = Context.chromakey_yuv[2];
  float d = 0;
  for (int32_t i = 0; i < 9; ++i) d += dist[std::abs(U[i] - keyU) * 256 + std::abs(V[i] - keyV)];
  d = d / 2295.0f;
  return AlphaOfDistance(Context, d);
}

void GetPixelUV(const TChromakeyPlanes& Planes, int32_t X, int32_t Y, int32_t Width, int32_t Height,
                int32_t ShiftX, int32_t ShiftY, uint8_t& U, uint8_t& V) {
  if (X < 0 || X >= Width || Y < 0 || Y >= Height) return;
  const int64_t row = Y >> ShiftY, col = X >> ShiftX;
  U = Planes.data[1][row * Planes.linesize[1] + col];
  V = Planes.data[2][row * Planes.linesize[2] + col];
}

void ApplyChromakeyToBitmap32(TBitmap32& Bitmap, const TChromakeyContext& Context) {
  const TChromakeyContext context = Capped(Context);
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  if (w <= 0 || h <= 0) return;
  // Each thread keys in planes of its own (the render engine keys on its decoder threads).
  thread_local TDirectPlanes planes;
  if (planes.Width != w || planes.Height != h) {
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    planes = TDirectPlanes();
    planes.Y.resize(n);
    planes.D.resize(n);
    planes.Width = w;
    planes.Height = h;
  }
  const float* dist = DistanceTable();
  const TKeyOffsets key(context);
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* row = Bitmap.ScanLine(y);
    uint8_t* yRow = planes.Y.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    float* dRow = planes.D.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int32_t x = 0; x < w; ++x) {
      uint8_t u, v;
      YUVOf(row[x], yRow[x], u, v);
      dRow[x] = dist[key.Row[u] + key.Col[v]];
    }
  }
  const TKeySource source{planes.Y.data(), w, planes.D.data(), w, 0, 0};
  KeyFrame(source, w, h, context, [&Bitmap](int32_t x, int32_t y, uint8_t alpha) {
    TColor32& p = Bitmap.ScanLine(y)[x];
    p = (p & 0x00FFFFFFu) | (static_cast<TColor32>(alpha) << 24);
  });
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
    const TColor32* row = Bitmap.ScanLine(y);
    const int64_t at = static_cast<int64_t>(y) * w;
    for (int32_t x = 0; x < w; ++x) {
      YUVOf(row[x], Planes.data[0][at + x], Planes.data[1][at + x], Planes.data[2][at + x]);
      Planes.data[3][at + x] = static_cast<uint8_t>(row[x] >> 24);
    }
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
  // The distances of the U and V samples the frame uses, in a scratch plane of this thread.
  const TChromakeyContext context = Capped(Context);
  const int32_t cw = static_cast<int32_t>(lastCol >> ShiftX) + 1, ch = static_cast<int32_t>(lastRow >> ShiftY) + 1;
  thread_local std::vector<float> distances;
  distances.resize(static_cast<size_t>(cw) * static_cast<size_t>(ch));
  const float* dist = DistanceTable();
  const TKeyOffsets key(context);
  for (int32_t r = 0; r < ch; ++r) {
    const uint8_t* u = Planes.data[1] + static_cast<int64_t>(r) * Planes.linesize[1];
    const uint8_t* v = Planes.data[2] + static_cast<int64_t>(r) * Planes.linesize[2];
    float* d = distances.data() + static_cast<size_t>(r) * static_cast<size_t>(cw);
    for (int32_t c = 0; c < cw; ++c) d[c] = dist[key.Row[u[c]] + key.Col[v[c]]];
  }
  const TKeySource source{Planes.data[0], Planes.linesize[0], distances.data(), cw, ShiftX, ShiftY};
  uint8_t* alpha = Planes.data[3];
  KeyFrame(source, Width, Height, context,
           [alpha, Width](int32_t x, int32_t y, uint8_t a) { alpha[static_cast<int64_t>(y) * Width + x] = a; });
}
