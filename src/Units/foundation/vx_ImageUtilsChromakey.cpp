// The chroma key of the image-utility module.
#include <cmath>
#include <memory>

#include "Units/foundation/vx_ImageUtils.h"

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
    return static_cast<uint8_t>(std::nearbyint(a * 255));
  }
  return static_cast<uint8_t>(d > Context.similarity ? 255 : 0);
}

// The context the keying loops work with: blend at most 1.0.
TChromakeyContext Capped(const TChromakeyContext& Context) {
  TChromakeyContext c = Context;
  if (c.blend > 1.0f) c.blend = 1.0f;
  return c;
}

struct TKeySource {
  const uint8_t* Y;
  int64_t YStride;
  const uint8_t* U;
  int64_t UStride;
  const uint8_t* V;
  int64_t VStride;
  int32_t ShiftX, ShiftY;
};

// Keys a frame of Width x Height: Write(x, y, alpha) receives every pixel's alpha, rows top to bottom,
// columns left to right. The 3 x 3 U and V arrays start as the key's values; a border pixel reads
// only the positions inside the frame, the others keeping what the previous keyed pixel left there.
template <class TWrite>
void KeyFrame(const TKeySource& S, int32_t Width, int32_t Height, const TChromakeyContext& Context, TWrite Write) {
  const float* dist = DistanceTable();
  const int32_t keyU = Context.chromakey_yuv[1], keyV = Context.chromakey_yuv[2];
  // Offsets into the distance table by U and by V.
  int32_t rowOf[256], colOf[256];
  for (int32_t i = 0; i < 256; ++i) {
    rowOf[i] = std::abs(i - keyU) * 256;
    colOf[i] = std::abs(i - keyV);
  }
  uint8_t u9[9], v9[9];
  for (int32_t i = 0; i < 9; ++i) {
    u9[i] = static_cast<uint8_t>(keyU);
    v9[i] = static_cast<uint8_t>(keyV);
  }
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* yRow = S.Y + y * S.YStride;
    const bool innerRow = y >= 1 && y < Height - 1;
    const uint8_t* uRows[3];
    const uint8_t* vRows[3];
    for (int32_t dy = -1; dy <= 1; ++dy) {
      const int64_t sy = (y + dy < 0 || y + dy >= Height) ? 0 : ((y + dy) >> S.ShiftY);
      uRows[dy + 1] = S.U + sy * S.UStride;
      vRows[dy + 1] = S.V + sy * S.VStride;
    }
    for (int32_t x = 0; x < Width; ++x) {
      const uint8_t luma = yRow[x];
      if (luma < Context.min_lum || luma > Context.max_lum) {
        Write(x, y, static_cast<uint8_t>(255));
        continue;
      }
      if (innerRow && x >= 1 && x < Width - 1) {
        const int32_t c0 = (x - 1) >> S.ShiftX, c1 = x >> S.ShiftX, c2 = (x + 1) >> S.ShiftX;
        for (int32_t r = 0; r < 3; ++r) {
          u9[r * 3] = uRows[r][c0];
          u9[r * 3 + 1] = uRows[r][c1];
          u9[r * 3 + 2] = uRows[r][c2];
          v9[r * 3] = vRows[r][c0];
          v9[r * 3 + 1] = vRows[r][c1];
          v9[r * 3 + 2] = vRows[r][c2];
        }
      } else {
        for (int32_t dy = -1; dy <= 1; ++dy) {
          if (y + dy < 0 || y + dy >= Height) continue;
          for (int32_t dx = -1; dx <= 1; ++dx) {
            if (x + dx < 0 || x + dx >= Width) continue;
            const int32_t c = (x + dx) >> S.ShiftX;
            u9[(dy + 1) * 3 + dx + 1] = uRows[dy + 1][c];
            v9[(dy + 1) * 3 + dx + 1] = vRows[dy + 1][c];
          }
        }
      }
      float d = 0;
      for (int32_t i = 0; i < 9; ++i) d += dist[rowOf[u9[i]] + colOf[v9[i]]];
      d = d / 2295.0f;
      Write(x, y, AlphaOfDistance(Context, d));
    }
  }
}

// The Y, U and V planes of the direct path, kept per thread for the last frame size.
struct TDirectPlanes {
  std::vector<uint8_t> Y, U, V;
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
    planes.U.resize(n);
    planes.V.resize(n);
    planes.Width = w;
    planes.Height = h;
  }
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* row = Bitmap.ScanLine(y);
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int32_t x = 0; x < w; ++x) YUVOf(row[x], planes.Y[at + x], planes.U[at + x], planes.V[at + x]);
  }
  const TKeySource source{planes.Y.data(), w, planes.U.data(), w, planes.V.data(), w, 0, 0};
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
  const TKeySource source{Planes.data[0], Planes.linesize[0], Planes.data[1], Planes.linesize[1],
                          Planes.data[2], Planes.linesize[2], ShiftX, ShiftY};
  uint8_t* alpha = Planes.data[3];
  KeyFrame(source, Width, Height, Capped(Context),
           [alpha, Width](int32_t x, int32_t y, uint8_t a) { alpha[static_cast<int64_t>(y) * Width + x] = a; });
}
