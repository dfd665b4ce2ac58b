// The designs of the numbered image transitions. Most reveals give each pixel a threshold t in [0, 1)
// and show the new picture where t < progress: the new region can only grow as the progress grows.
// Moves and expansions place rectangles of the new (and old) picture, stretched by nearest sampling.
#include "platform/raster/ImageTransitions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/raster/MaskBlend.h"
#include "platform/raster/TransitionKernels.h"

namespace ImageTransitionsDesigns {
namespace {

// A view of somebody else's pixels: it owns nothing, and Stride counts pixels, not bytes. Row
// widens Y before multiplying, so the offset is not computed in 32 bits.
struct TSource {
  const TColor32* Bits;
  int32_t Stride;
  const TColor32* Row(int32_t Y) const { return Bits + static_cast<ptrdiff_t>(Y) * Stride; }
};

// The area of one call: Display rows (D) and Image rows (N), W x H pixels.
struct TArea {
  // D is written in place and still holds the old picture when a design starts, so pixels a design
  // leaves alone keep showing it. DS, like the stride in N, may be wider than W.
  TColor32* D;
  int32_t DS;
  TSource N;
  int32_t W, H;
  TColor32* DRow(int32_t Y) const { return D + static_cast<ptrdiff_t>(Y) * DS; }
};

// Work buffers of the calling thread, grown as needed and kept for the next call.
struct TScratch {
  // Old, Row and Map are separate buffers because one design can need several at once: Push reads
  // Old while Blit fills Map.
  std::vector<TColor32> Old;
  std::vector<TColor32> Row;
  std::vector<int32_t> Map;
  // The reveal drawn last: per pixel the first progress (1..100) at which it shows the new picture.
  int32_t Number = 0;  // the effect being drawn now
  // The key of RevealAt: effect number, width and height. All must match before the stored bytes
  // may be used again.
  int32_t RevealNumber = 0, RevealW = 0, RevealH = 0;
  std::vector<uint8_t> RevealAt;
};
// One set of buffers per thread, so transitions drawn on several threads do not disturb each other
// and no lock is needed.
TScratch& Scratch() {
  thread_local TScratch s;
  return s;
}

// Buffers grow but do not shrink here, and old contents remain, so a caller must write what it
// later reads. Growing may move the storage, which makes pointers from an earlier call on the same
// vector stale.
template <class T>
T* Grow(std::vector<T>& V, size_t N) {
  if (V.size() < N) V.resize(N);
  return V.data();
}

// A copy of the old picture of the area, for designs that move or scale it.
TSource SnapshotOld(const TArea& A) {
  // The rows are packed at A.W pixels whatever the stride of Display is. There is one such buffer
  // per thread, so a second snapshot overwrites the first.
  TColor32* old = Grow(Scratch().Old, static_cast<size_t>(A.W) * static_cast<size_t>(A.H));
  for (int32_t y = 0; y < A.H; ++y) std::memcpy(old + static_cast<ptrdiff_t>(y) * A.W, A.DRow(y), sizeof(TColor32) * A.W);
  return TSource{old, A.W};
}

// The share P / Scale of Length, rounded to nearest with halves going up: Part(250, 33) is (8250 +
// 50) / 100 = 83. P equal to Scale gives exactly Length, and the 64-bit product cannot overflow.
int32_t Part(int32_t Length, int32_t P, int32_t Scale = 100) {
  return static_cast<int32_t>((static_cast<int64_t>(Length) * P + Scale / 2) / Scale);
}

// Draws SrcRect of Src stretched onto Dst of the area (nearest sampling at pixel centres). Both
// rectangles are taken as inside their pictures; an empty one draws nothing.
void Blit(const TArea& A, TRect Dst, const TSource& Src, const TRect& SrcRect, bool Shade = false) {
  // Clipping trims Dst alone. SrcRect is not trimmed with it, so the whole of it is stretched over
  // what remains; callers that want an unscaled move must pass a Dst already inside the area.
  Dst.Left = std::max(Dst.Left, 0);
  Dst.Top = std::max(Dst.Top, 0);
  Dst.Right = std::min(Dst.Right, A.W);
  Dst.Bottom = std::min(Dst.Bottom, A.H);
  const int32_t dw = Dst.Width(), dh = Dst.Height(), sw = SrcRect.Width(), sh = SrcRect.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  int32_t* map = Grow(Scratch().Map, static_cast<size_t>(dw));
  // The source column for each target column, worked out once for all rows. With sw = 2 and dw = 4
  // the columns are 0, 0, 1, 1. The largest numerator is (2 * dw - 1) * sw, so the result stays
  // below sw.
  for (int32_t x = 0; x < dw; ++x)
    map[x] = SrcRect.Left + static_cast<int32_t>((static_cast<int64_t>(2 * x + 1) * sw) / (2 * dw));
  for (int32_t y = 0; y < dh; ++y) {
    const int32_t sy = SrcRect.Top + static_cast<int32_t>((static_cast<int64_t>(2 * y + 1) * sh) / (2 * dh));
    const TColor32* s = Src.Row(sy);
    TColor32* d = A.DRow(Dst.Top + y) + Dst.Left;
    // With equal widths the map is the identity, so the row is copied in one go.
    if (dw == sw) std::memmove(d, s + SrcRect.Left, sizeof(TColor32) * dw);
    else
      for (int32_t x = 0; x < dw; ++x) d[x] = s[map[x]];
    if (Shade)
      for (int32_t x = 0; x < dw; ++x) {
        // Shading takes each colour to three quarters and keeps alpha: 200 becomes 150. Red and
        // blue are multiplied together in one word; the gap between them takes the carry, and the
        // mask after the shift drops the bits that slid out of the upper field.
        const TColor32 c = d[x];
        d[x] = (c & 0xFF000000u) | ((((c & 0x00FF00FFu) * 3) >> 2) & 0x00FF00FFu) | ((((c & 0x0000FF00u) * 3) >> 2) & 0x0000FF00u);
      }
  }
}

// The side the new picture comes from; rectangles are given by an interval [A0, A1) measured from that
// side along the axis of the move.
enum TSide { sdLeft, sdRight, sdTop, sdBottom };
// The comparison relies on the order of TSide: the two horizontal sides must stay first in the
// enum.
int32_t Extent(const TArea& A, TSide S) { return S <= sdRight ? A.W : A.H; }
// Turns a side-relative interval into a rectangle, so a design is written once for four
// directions. In an area 100 wide, [0, 30) from sdRight gives the columns 70 to 99.
TRect SideRect(const TArea& A, TSide S, int32_t A0, int32_t A1) {
  switch (S) {
    case sdLeft: return TRect(A0, 0, A1, A.H);
    case sdRight: return TRect(A.W - A1, 0, A.W - A0, A.H);
    case sdTop: return TRect(0, A0, A.W, A1);
    default: return TRect(0, A.H - A1, A.W, A.H - A0);
  }
}

// A fixed hash of two numbers.
inline uint32_t Hash2(uint32_t X, uint32_t Y) {
  // Unsigned arithmetic wraps by definition, so the same inputs give the same value on each call.
  // The random designs need this: a pixel must keep its threshold from one progress step to the
  // next.
  uint32_t h = X * 0x8DA6B343u ^ (Y + 0x5BD1E995u) * 0xD8163841u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
// A thousand steps from 0 to 0.999, so the result stays below 1.
inline float Hash01(uint32_t X, uint32_t Y) { return static_cast<float>(Hash2(X, Y) % 1000u) / 1000.0f; }

// Shows the new picture wherever T(x, y) < P / 100; T gives values in [0, 1). The thresholds of an
// effect depend only on the size, so a thread keeps, for the effect and size it drew last, the first
// progress at which each pixel turns, and draws the next moments of it by comparing bytes.
template <class TThreshold>
void Reveal(const TArea& A, int32_t P, TThreshold&& T) {
  TScratch& s = Scratch();
  const size_t count = static_cast<size_t>(A.W) * static_cast<size_t>(A.H);
  // The key does not cover anything else T may capture, so thresholds must follow from the effect
  // number and the size alone. Number 0 marks a draw without a table entry and forces a rebuild.
  if (s.RevealNumber != s.Number || s.RevealW != A.W || s.RevealH != A.H || s.Number == 0) {
    uint8_t* at = Grow(s.RevealAt, count);
    for (int32_t y = 0; y < A.H; ++y)
      for (int32_t x = 0; x < A.W; ++x) {
        // For t = 0.25 the first guess is 25 + 1 = 26; 0.25 < 25 / 100 is false and 0.25 < 26 /
        // 100 is true, so the pixel turns at progress 26. The loops correct a guess that float
        // rounding put one step off.
        const float t = T(x, y);
        // The least q in 1..100 with t < q / 100, exactly as the comparison in floats decides it.
        int32_t q = std::clamp(static_cast<int32_t>(t * 100.0f) + 1, 1, 100);
        while (q > 1 && t < static_cast<float>(q - 1) / 100.0f) --q;
        while (q < 100 && !(t < static_cast<float>(q) / 100.0f)) ++q;
        at[static_cast<size_t>(y) * A.W + x] = static_cast<uint8_t>(q);
      }
    // The key is stored after the bytes are complete, so it does not describe a half-filled map.
    s.RevealNumber = s.Number;
    s.RevealW = A.W;
    s.RevealH = A.H;
  }
  // P fits a byte: Run hands on 1 to 99 for the designs that come here, as the 200-step effects do
  // not use Reveal.
  const uint8_t p = static_cast<uint8_t>(P);
  for (int32_t y = 0; y < A.H; ++y) {
    TColor32* d = A.DRow(y);
    const TColor32* n = A.N.Row(y);
    const uint8_t* at = s.RevealAt.data() + static_cast<size_t>(y) * A.W;
    // An unturned pixel is written back unchanged. As the turned region only grows, drawing a
    // later progress on the result of an earlier one also gives the right picture.
    for (int32_t x = 0; x < A.W; ++x) d[x] = at[x] <= p ? n[x] : d[x];
  }
}

// Positions are taken at pixel centres, which keeps both edges symmetrical: a width of 4 gives
// 0.125, 0.375, 0.625 and 0.875.
inline float Fx(const TArea& A, int32_t X) { return (static_cast<float>(X) + 0.5f) / static_cast<float>(A.W); }
inline float Fy(const TArea& A, int32_t Y) { return (static_cast<float>(Y) + 0.5f) / static_cast<float>(A.H); }
// Keeps a threshold inside the range Reveal expects, also where rounding or a formula reaches 1
// exactly.
inline float Below1(float V) { return std::clamp(V, 0.0f, 0.9999f); }
// Cell size from the shorter side: 640 x 480 with Divisor 16 gives 30. Least must be at least 1,
// because callers divide by the result and small pictures would otherwise give 0.
int32_t Cell(const TArea& A, int32_t Divisor, int32_t Least) { return std::max(Least, std::min(A.W, A.H) / Divisor); }

// How far (0..1) pixel (X, Y) lies from side From.
float FromSide(const TArea& A, TSide From, int32_t X, int32_t Y) {
  // Small values lie next to From, so as a threshold they turn first and the new picture enters
  // from that side.
  switch (From) {
    case sdLeft: return Fx(A, X);
    case sdRight: return 1.0f - Fx(A, X);
    case sdTop: return Fy(A, Y);
    default: return 1.0f - Fy(A, Y);
  }
}

// ---- Blends ----

void Fade(const TArea& A, int32_t P) {
  // Display is both input and output, so the blend starts from whatever it holds. It must hold the
  // plain old picture at each call; drawing on an already faded frame would fade it twice.
  for (int32_t y = 0; y < A.H; ++y) TransitionKernels::FadeRow(A.DRow(y), A.DRow(y), A.N.Row(y), A.W, static_cast<uint32_t>(P));
}

// P runs from 0 to 200: up to 100 the old picture goes to Middle, after that Middle goes to the
// new one. P = 150 passes 50 to FadeRow. The second half does not read Display.
void DualFade(const TArea& A, int32_t P, TColor32 Middle) {
  TColor32* row = Grow(Scratch().Row, static_cast<size_t>(A.W));
  std::fill(row, row + A.W, Middle);
  for (int32_t y = 0; y < A.H; ++y) {
    if (P <= 100) TransitionKernels::FadeRow(A.DRow(y), A.DRow(y), row, A.W, static_cast<uint32_t>(P));
    else TransitionKernels::FadeRow(A.DRow(y), row, A.N.Row(y), A.W, static_cast<uint32_t>(P - 100));
  }
}

// The picture in blocks of Size: each block takes the colour of its centre pixel.
void Blocks(const TArea& A, int32_t Size) {
  // A size of 1 would change nothing. Larger blocks can be done in place because the centre colour
  // is read before its block is filled.
  if (Size <= 1) return;
  for (int32_t by = 0; by < A.H; by += Size)
    for (int32_t bx = 0; bx < A.W; bx += Size) {
      // Blocks at the right and bottom are cut to the area and use the centre of the cut part:
      // with Size 4 and a width of 10 the last block spans columns 8 and 9 and samples 9.
      const int32_t ex = std::min(bx + Size, A.W), ey = std::min(by + Size, A.H);
      const TColor32 c = A.DRow((by + ey) / 2)[(bx + ex) / 2];
      for (int32_t y = by; y < ey; ++y) std::fill(A.DRow(y) + bx, A.DRow(y) + ex, c);
    }
}

// Blocks grow on the old picture until P = 50, then shrink on the new one, so the pictures change
// places where the blocks are coarsest. At 640 x 480 most is 30, and both P = 25 and P = 75 give 1
// + 15 = 16.
void Pixelate(const TArea& A, int32_t P) {
  const int32_t most = Cell(A, 16, 1);
  if (P <= 50) {
    Blocks(A, 1 + Part(most - 1, P, 50));
    return;
  }
  for (int32_t y = 0; y < A.H; ++y) std::memcpy(A.DRow(y), A.N.Row(y), sizeof(TColor32) * A.W);
  Blocks(A, 1 + Part(most - 1, 100 - P, 50));
}

// ---- Random ----

void Dissolve(const TArea& A, int32_t P) {
  // A hundred equally likely thresholds, so each progress step turns about one pixel in a hundred.
  // A remainder of 40 turns at progress 41.
  Reveal(A, P, [](int32_t x, int32_t y) {
    return static_cast<float>(Hash2(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) % 100u) / 100.0f;
  });
}

void RandomSquares(const TArea& A, int32_t P) {
  // Dividing both coordinates by c gives all pixels of a square the same hash input, so the square
  // turns as a whole.
  const int32_t c = Cell(A, 16, 1);
  Reveal(A, P, [&](int32_t x, int32_t y) { return Hash01(static_cast<uint32_t>(x / c) + 7u, static_cast<uint32_t>(y / c)); });
}

void Speckle(const TArea& A, int32_t P, TSide From) {
  Reveal(A, P, [&](int32_t x, int32_t y) {
    // The mean of chance and distance: next to From the thresholds spread over about 0 to 0.5, at
    // the far side over 0.5 to 1. At half progress the near edge is therefore complete and the far
    // edge is just starting.
    const float e = FromSide(A, From, x, y);
    return Below1((Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y) + 101u) + e) / 2.0f);
  });
}

// ---- Reveals ----

// The straight wipes: the new picture over the part [0, s) measured from side From.
void Wipe(const TArea& A, int32_t P, TSide From) {
  // Source and target are the same rectangle, so nothing is scaled or moved.
  const int32_t s = Part(Extent(A, From), P);
  Blit(A, SideRect(A, From, 0, s), A.N, SideRect(A, From, 0, s));
}

float Angle01(float Dx, float Dy) {  // clockwise from twelve o'clock, in [0, 1)
  // Dy grows downwards, hence the minus sign. Straight right gives 0.25; straight left gives
  // -0.25, which the next line lifts to 0.75. A tiny negative angle can round up to 1, which
  // Below1 catches.
  float a = std::atan2(Dx, -Dy) / (2.0f * std::numbers::pi_v<float>);
  if (a < 0) a += 1.0f;
  return Below1(a);
}

void DiagonalSweep(const TArea& A, int32_t P, bool Clockwise) {
  Reveal(A, P, [&](int32_t x, int32_t y) {
    // Both arguments of atan2 are distances from the corner in use and not negative, so u runs
    // from 0 on the horizontal edge to a quarter turn on the vertical one. Dividing by that
    // quarter turn gives t.
    const float fx = Fx(A, x), fy = Fy(A, y);
    // The upper-left half turns about the top-left corner, the lower-right half about the other one.
    const float u = fx + fy < 1.0f ? std::atan2(fy, fx) : std::atan2(1.0f - fy, 1.0f - fx);
    const float t = u / (std::numbers::pi_v<float> / 2.0f);
    return Below1(Clockwise ? t : 1.0f - t);
  });
}

void Blinds(const TArea& A, int32_t P, bool Horizontal) {
  // About ten slats, each opening from its top or left edge: at a height of 480 a slat is 48 rows,
  // and its row 12 turns at 12.5 / 48, about 0.26. The minimum of 2 also avoids a remainder by
  // zero.
  const int32_t b = std::max(2, (Horizontal ? A.H : A.W) / 10);
  Reveal(A, P, [&](int32_t x, int32_t y) {
    return Below1((static_cast<float>((Horizontal ? y : x) % b) + 0.5f) / static_cast<float>(b));
  });
}

void RectangularShred(const TArea& A, int32_t P) {
  const int32_t c = Cell(A, 8, 2);
  Reveal(A, P, [&](int32_t x, int32_t y) {
    // Position within the cell, from -1 to 1 with 0 in the middle. The larger of the two distances
    // grows a square from the centre, and h delays each cell: with h = 0.2 a cell starts near
    // progress 10 and is full near 60.
    const float cx = (static_cast<float>(x % c) + 0.5f) / static_cast<float>(c) * 2.0f - 1.0f;
    const float cy = (static_cast<float>(y % c) + 0.5f) / static_cast<float>(c) * 2.0f - 1.0f;
    const float h = Hash01(static_cast<uint32_t>(x / c) + 31u, static_cast<uint32_t>(y / c));
    return Below1(0.5f * h + 0.5f * std::max(std::fabs(cx), std::fabs(cy)));
  });
}

void CircularShred(const TArea& A, int32_t P) {
  // The width of one ring. Each ring sweeps clockwise during half of the progress, starting at a
  // random point in the first half: a hash of 0.4 runs from 0.2 to 0.7.
  const float r = static_cast<float>(Cell(A, 16, 2));
  const float cx = static_cast<float>(A.W) / 2.0f, cy = static_cast<float>(A.H) / 2.0f;
  Reveal(A, P, [&](int32_t x, int32_t y) {
    const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
    const uint32_t ring = static_cast<uint32_t>(std::sqrt(dx * dx + dy * dy) / r);
    return Below1(0.5f * Hash01(ring, 57u) + 0.5f * Angle01(dx, dy));
  });
}

void UnevenShred(const TArea& A, int32_t P, TSide From) {
  const bool columns = From == sdTop || From == sdBottom;
  const int32_t c = std::max(2, (columns ? A.W : A.H) / 24);
  Reveal(A, P, [&](int32_t x, int32_t y) {
    // One speed from 1 to just under 2 per strip, as all pixels of a strip share the hash input.
    // At speed 1.5 a pixel 0.6 of the way across turns at 0.4. No strip is slower than the
    // progress itself.
    const float speed = 1.0f + Hash01(static_cast<uint32_t>((columns ? x : y) / c), 211u);
    const float e = FromSide(A, From, x, y);
    return Below1(e / speed);
  });
}

// ---- Moves ----

void Push(const TArea& A, int32_t P, TSide From) {
  // With l = 100 and P = 30 from the left, old columns 0 to 69 move to 30 to 99, and new columns
  // 70 to 99 fill 0 to 29.
  const int32_t l = Extent(A, From), s = Part(l, P);
  // The move reads and writes the same area, so without the snapshot rows would be overwritten
  // before they are read.
  const TSource old = SnapshotOld(A);
  Blit(A, SideRect(A, From, s, l), old, SideRect(A, From, 0, l - s));
  Blit(A, SideRect(A, From, 0, s), A.N, SideRect(A, From, l - s, l));
}

void PushSqueeze(const TArea& A, int32_t P, TSide From) {
  const int32_t l = Extent(A, From), s = Part(l, P);
  // Both pictures are shown whole, each squeezed into its share of the axis; the snapshot is
  // needed because the old one is rescaled over itself.
  const TSource old = SnapshotOld(A);
  Blit(A, SideRect(A, From, s, l), old, TRect(0, 0, A.W, A.H));
  Blit(A, SideRect(A, From, 0, s), A.N, TRect(0, 0, A.W, A.H));
}

void Unroll(const TArea& A, int32_t P, TSide From) {
  const int32_t l = Extent(A, From), s = Part(l, P);
  // The roll ahead of the revealed part is an eighth of the length, limited so that it is no wider
  // than the part already open or the part still left. With l = 160 and P = 50 it covers 80 to 99
  // and shows 80 to 119 of the new picture at half width, darkened.
  const int32_t b = std::min({std::max(1, l / 8), s, l - s});
  Blit(A, SideRect(A, From, 0, s), A.N, SideRect(A, From, 0, s));
  if (b > 0) Blit(A, SideRect(A, From, s, s + b), A.N, SideRect(A, From, s, std::min(l, s + 2 * b)), true);
}

void SlideTopBottom(const TArea& A, int32_t P) {
  // An odd height gives the extra row to the lower half. Each half enters with the edge nearest
  // the middle first, so the halves meet there.
  const int32_t h2 = A.H / 2, st = Part(h2, P), sb = Part(A.H - h2, P);
  Blit(A, TRect(0, 0, A.W, st), A.N, TRect(0, h2 - st, A.W, h2));
  Blit(A, TRect(0, A.H - sb, A.W, A.H), A.N, TRect(0, h2, A.W, h2 + sb));
}

// The four quarters of the new picture: sliding in from the corners, or growing from them stretched.
void Quarters(const TArea& A, int32_t P, bool Slide) {
  // The right and lower quarters take the odd column and row, so the four quarters cover the area
  // without a gap.
  const int32_t w2 = A.W / 2, h2 = A.H / 2, w2r = A.W - w2, h2b = A.H - h2;
  const int32_t sl = Part(w2, P), sr = Part(w2r, P), st = Part(h2, P), sb = Part(h2b, P);
  if (Slide) {
    // Sliding shows the piece of each quarter that lies nearest the centre of the picture,
    // unscaled.
    Blit(A, TRect(0, 0, sl, st), A.N, TRect(w2 - sl, h2 - st, w2, h2));
    Blit(A, TRect(A.W - sr, 0, A.W, st), A.N, TRect(w2, h2 - st, w2 + sr, h2));
    Blit(A, TRect(0, A.H - sb, sl, A.H), A.N, TRect(w2 - sl, h2, w2, h2 + sb));
    Blit(A, TRect(A.W - sr, A.H - sb, A.W, A.H), A.N, TRect(w2, h2, w2 + sr, h2 + sb));
  } else {
    // Here the whole quarter is squeezed into the growing corner rectangle, so all of it is
    // visible from the start.
    Blit(A, TRect(0, 0, sl, st), A.N, TRect(0, 0, w2, h2));
    Blit(A, TRect(A.W - sr, 0, A.W, st), A.N, TRect(w2, 0, A.W, h2));
    Blit(A, TRect(0, A.H - sb, sl, A.H), A.N, TRect(0, h2, w2, A.H));
    Blit(A, TRect(A.W - sr, A.H - sb, A.W, A.H), A.N, TRect(w2, h2, A.W, A.H));
  }
}

// The new picture stretched into a growing rectangle: Horz and Vert tell which sides grow, Ax and Ay
// where it is anchored (0 left/top, 1 centre, 2 right/bottom).
void Expand(const TArea& A, int32_t P, bool Horz, bool Vert, int Ax, int Ay) {
  // A side that does not grow takes the full length, which makes its anchor irrelevant. With A.W =
  // 200 and P = 25, w is 50 and x is 0, 75 or 150 for the three anchors.
  const int32_t w = Horz ? Part(A.W, P) : A.W, h = Vert ? Part(A.H, P) : A.H;
  const int32_t x = Ax == 0 ? 0 : (Ax == 1 ? (A.W - w) / 2 : A.W - w);
  const int32_t y = Ay == 0 ? 0 : (Ay == 1 ? (A.H - h) / 2 : A.H - h);
  Blit(A, TRect(x, y, x + w, y + h), A.N, TRect(0, 0, A.W, A.H));
}

void AppearContract(const TArea& A, int32_t P) {
  // The old picture must be saved before the new one covers the area; it is then drawn shrinking
  // towards the centre on top.
  const TSource old = SnapshotOld(A);
  for (int32_t y = 0; y < A.H; ++y) std::memcpy(A.DRow(y), A.N.Row(y), sizeof(TColor32) * A.W);
  const int32_t w = A.W - Part(A.W, P), h = A.H - Part(A.H, P);
  const int32_t x = (A.W - w) / 2, y = (A.H - h) / 2;
  Blit(A, TRect(x, y, x + w, y + h), old, TRect(0, 0, A.W, A.H));
}

// The new picture turned by Angle (radians, clockwise on screen) about (Cx, Cy) and scaled by Scale.
void Turned(const TArea& A, float Angle, float Scale, float Cx, float Cy) {
  // A scale of 0 has no inverse and would show nothing.
  if (Scale <= 0.0f) return;
  const float c = std::cos(Angle), s = std::sin(Angle), inv = 1.0f / Scale;
  for (int32_t y = 0; y < A.H; ++y) {
    TColor32* d = A.DRow(y);
    const float dy = static_cast<float>(y) + 0.5f - Cy;
    for (int32_t x = 0; x < A.W; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - Cx;
      // Works backwards: each target pixel is turned and scaled back to its source position, so
      // the result has no holes.
      const float u = (dx * c + dy * s) * inv + Cx, v = (dy * c - dx * s) * inv + Cy;
      // Tested before the conversion to integers, which would turn -0.5 into a valid 0. Pixels
      // that fall outside the new picture keep the old one.
      if (u >= 0.0f && v >= 0.0f && u < static_cast<float>(A.W) && v < static_cast<float>(A.H))
        d[x] = A.N.Row(static_cast<int32_t>(v))[static_cast<int32_t>(u)];
    }
  }
}

void Pivot(const TArea& A, int32_t P) {
  // Starts near a quarter turn, where the new picture lies left of the area, and swings back about
  // the top-left corner: P = 40 leaves 54 degrees.
  Turned(A, static_cast<float>(100 - P) / 100.0f * std::numbers::pi_v<float> / 2.0f, 1.0f, 0.0f, 0.0f);
}

void RotationalRectangle(const TArea& A, int32_t P, bool Reverse) {
  // The remaining turn shrinks from 180 degrees to 0 while the size grows with P; Reverse only
  // changes the direction of the turn.
  const float angle = static_cast<float>(100 - P) / 100.0f * std::numbers::pi_v<float>;
  Turned(A, Reverse ? -angle : angle, static_cast<float>(P) / 100.0f, static_cast<float>(A.W) / 2.0f,
         static_cast<float>(A.H) / 2.0f);
}

// ---- The table ----

using TDesign = void (*)(const TArea& A, int32_t P);

struct TDesignEntry {
  // Number is also an index into the 241-entry table and the key of the Reveal cache, so it must
  // stay within 0 to 240 and be unique.
  int32_t Number;
  const char* Name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  TDesign Draw;
};

// Distance from the vertical centre line, 0 in the middle and close to 1 at both edges; Cy does
// the same for rows.
float Cx(const TArea& A, int32_t X) { return std::fabs(2.0f * Fx(A, X) - 1.0f); }
float Cy(const TArea& A, int32_t Y) { return std::fabs(2.0f * Fy(A, Y) - 1.0f); }

const TDesignEntry Designs[] = {
    {119, "Fade", Fade},
    {128, "Random squares appear", RandomSquares},
    {84, "Elliptic reveal out from centre",
     [](const TArea& A, int32_t P) {
       Reveal(A, P, [&](int32_t x, int32_t y) {
         // The distances are relative to the half width and half height, which makes the outline
         // an ellipse. Dividing by the root of 2 brings the corners to 1.
         const float dx = Cx(A, x), dy = Cy(A, y);
         return Below1(std::sqrt(dx * dx + dy * dy) / std::numbers::sqrt2_v<float>);
       });
     }},
    {80, "Curved reveal from top left",
     [](const TArea& A, int32_t P) {
       Reveal(A, P, [&](int32_t x, int32_t y) {
         const float fx = Fx(A, x), fy = Fy(A, y);
         return Below1(std::sqrt(fx * fx + fy * fy) / std::numbers::sqrt2_v<float>);
       });
     }},
    {58, "Curved Reveal from left",
     [](const TArea& A, int32_t P) {
       Reveal(A, P, [&](int32_t x, int32_t y) {
         // Rows away from the middle lag by up to 0.25, so the front bulges. At half width the
         // middle row turns at 0.5 / 1.25 = 0.4 and the outer rows at about 0.6.
         const float c = 2.0f * Fy(A, y) - 1.0f;
         return Below1((Fx(A, x) + 0.25f * c * c) / 1.25f);
       });
     }},
    {110, "Reveal diagonal from top left",
     [](const TArea& A, int32_t P) { Reveal(A, P, [&](int32_t x, int32_t y) { return Below1((Fx(A, x) + Fy(A, y)) / 2.0f); }); }},
    {16, "Build up from right", [](const TArea& A, int32_t P) { Wipe(A, P, sdRight); }},
    {169, "Dissolve", Dissolve},
    {138, "Blind horizontally", [](const TArea& A, int32_t P) { Blinds(A, P, true); }},
    {143, "Rectangular shred", RectangularShred},
    {168, "Pixelate", Pixelate},
    {133, "Push down", [](const TArea& A, int32_t P) { Push(A, P, sdTop); }},
    {134, "Push up", [](const TArea& A, int32_t P) { Push(A, P, sdBottom); }},
    {130, "Push left", [](const TArea& A, int32_t P) { Push(A, P, sdRight); }},
    {129, "Push right", [](const TArea& A, int32_t P) { Push(A, P, sdLeft); }},
    {144, "Sweep clockwise",
     [](const TArea& A, int32_t P) {
       // The angle is measured in real pixels, not scaled to the sides, so a quarter turn takes 25
       // steps whatever the shape of the area.
       const float cx = static_cast<float>(A.W) / 2.0f, cy = static_cast<float>(A.H) / 2.0f;
       Reveal(A, P, [&](int32_t x, int32_t y) {
         return Angle01(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
       });
     }},
    {116, "Starburst clockwise from center",
     [](const TArea& A, int32_t P) {
       const float cx = static_cast<float>(A.W) / 2.0f, cy = static_cast<float>(A.H) / 2.0f;
       Reveal(A, P, [&](int32_t x, int32_t y) {
         // Eight sectors that open together: the angle 0.3 becomes 2.4, and its fraction 0.4 is
         // the threshold.
         const float a = Angle01(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy) * 8.0f;
         return Below1(a - std::floor(a));
       });
     }},
    {120, "Pivot from top left", Pivot},
    {31, "Unroll from top", [](const TArea& A, int32_t P) { Unroll(A, P, sdTop); }},
    {15, "Unroll from right", [](const TArea& A, int32_t P) { Unroll(A, P, sdRight); }},
    {32, "Unroll from bottom", [](const TArea& A, int32_t P) { Unroll(A, P, sdBottom); }},
    {14, "Unroll from left", [](const TArea& A, int32_t P) { Unroll(A, P, sdLeft); }},
    {135, "Push and sqeeze down", [](const TArea& A, int32_t P) { PushSqueeze(A, P, sdTop); }},
    {136, "Push and sqeeze up", [](const TArea& A, int32_t P) { PushSqueeze(A, P, sdBottom); }},
    {132, "Push and squeeze left", [](const TArea& A, int32_t P) { PushSqueeze(A, P, sdRight); }},
    {131, "Push and squeeze right", [](const TArea& A, int32_t P) { PushSqueeze(A, P, sdLeft); }},
    {77, "Uneven shred from top", [](const TArea& A, int32_t P) { UnevenShred(A, P, sdTop); }},
    {65, "Uneven shred from right", [](const TArea& A, int32_t P) { UnevenShred(A, P, sdRight); }},
    {66, "Uneven shred from left", [](const TArea& A, int32_t P) { UnevenShred(A, P, sdLeft); }},
    {76, "Unven shred from bottom", [](const TArea& A, int32_t P) { UnevenShred(A, P, sdBottom); }},
    {127, "Speckle appear from top", [](const TArea& A, int32_t P) { Speckle(A, P, sdTop); }},
    {126, "Speckle appear from bottom", [](const TArea& A, int32_t P) { Speckle(A, P, sdBottom); }},
    {124, "Speckle appear from right", [](const TArea& A, int32_t P) { Speckle(A, P, sdRight); }},
    {125, "Speckle appear from left", [](const TArea& A, int32_t P) { Speckle(A, P, sdLeft); }},
    {17, "Build up from left", [](const TArea& A, int32_t P) { Wipe(A, P, sdLeft); }},
    {137, "Blind vertically", [](const TArea& A, int32_t P) { Blinds(A, P, false); }},
    {114, "Diagonal sweep from top left bottom right anticlockwise",
     [](const TArea& A, int32_t P) { DiagonalSweep(A, P, false); }},
    {115, "Diagonal sweep from top left bottom right clockwise",
     [](const TArea& A, int32_t P) { DiagonalSweep(A, P, true); }},
    {11, "Reveal out from middle",
     [](const TArea& A, int32_t P) { Reveal(A, P, [&](int32_t x, int32_t) { return Below1(Cx(A, x)); }); }},
    {12, "Reveal in from sides",
     [](const TArea& A, int32_t P) { Reveal(A, P, [&](int32_t x, int32_t) { return Below1(1.0f - Cx(A, x)); }); }},
    {28, "Reveal from middle (horizontal)",
     [](const TArea& A, int32_t P) { Reveal(A, P, [&](int32_t, int32_t y) { return Below1(Cy(A, y)); }); }},
    {29, "Slide in from top and bottom", SlideTopBottom},
    {10, "Expand out from middle", [](const TArea& A, int32_t P) { Expand(A, P, true, false, 1, 1); }},
    {27, "Expand out from middle (horizontal)", [](const TArea& A, int32_t P) { Expand(A, P, false, true, 1, 1); }},
    {37, "Expand from top left", [](const TArea& A, int32_t P) { Expand(A, P, true, true, 0, 0); }},
    {36, "Expand from top right", [](const TArea& A, int32_t P) { Expand(A, P, true, true, 2, 0); }},
    {35, "Expand from bottom right", [](const TArea& A, int32_t P) { Expand(A, P, true, true, 2, 2); }},
    {38, "Expand from bottom left", [](const TArea& A, int32_t P) { Expand(A, P, true, true, 0, 2); }},
    {52, "Expand out from centre", [](const TArea& A, int32_t P) { Expand(A, P, true, true, 1, 1); }},
    {53, "Reveal out from centre",
     [](const TArea& A, int32_t P) { Reveal(A, P, [&](int32_t x, int32_t y) { return Below1(std::max(Cx(A, x), Cy(A, y))); }); }},
    {54, "Reveal in to centre",
     [](const TArea& A, int32_t P) {
       Reveal(A, P, [&](int32_t x, int32_t y) { return Below1(1.0f - std::max(Cx(A, x), Cy(A, y))); });
     }},
    {57, "Quarters Slide in to middle", [](const TArea& A, int32_t P) { Quarters(A, P, true); }},
    {56, "Quarters Expand to middle", [](const TArea& A, int32_t P) { Quarters(A, P, false); }},
    {178, "Expand rotational rectangle in center", [](const TArea& A, int32_t P) { RotationalRectangle(A, P, false); }},
    {177, "Rotational rectangle collapsible in center", [](const TArea& A, int32_t P) { RotationalRectangle(A, P, true); }},
    {153, "Circular shred", CircularShred},
    {167, "Diagonal Box Out",
     [](const TArea& A, int32_t P) { Reveal(A, P, [&](int32_t x, int32_t y) { return Below1((Cx(A, x) + Cy(A, y)) / 2.0f); }); }},
    {179, "Dual Fade Black", [](const TArea& A, int32_t P) { DualFade(A, P, 0xFF000000u); }},
    {180, "Dual Fade White", [](const TArea& A, int32_t P) { DualFade(A, P, 0xFFFFFFFFu); }},
    {51, "Appear and Contract to middle", AppearContract},
};

// Index 0 stays empty because slots count from 1 to 60. The slots are atomic so that a handler can
// be set while another thread draws.
std::array<std::atomic<TPSExternalEffectProc>, 61> ExternalSlots{};

}  // namespace

// The common frame of every effect: the area cut to both pictures, the progress limited, the two ends
// exact.
void Run(int32_t Number, TBitmap32& Display, const TBitmap32& Image, int32_t W, int32_t H, int32_t Progress) {
  // Cutting to both pictures is what lets the designs index rows and columns without checks of
  // their own.
  W = std::min({W, Display.Width(), Image.Width()});
  H = std::min({H, Display.Height(), Image.Height()});
  if (W <= 0 || H <= 0) return;
  const int32_t end = PSEffectMaxProgress(Number);
  Progress = std::clamp(Progress, 0, end);
  // Nothing is drawn at 0: Display is expected to hold the old picture already.
  if (Progress == 0) return;
  const TArea area{Display.Bits(), Display.Width(), TSource{Image.Bits(), Image.Width()}, W, H};
  // The end is a plain copy, because a reveal or a rounded size need not be complete by itself at
  // the last step.
  if (Progress == end) {
    for (int32_t y = 0; y < H; ++y) std::memcpy(area.DRow(y), area.N.Row(y), sizeof(TColor32) * W);
    return;
  }
  // A number without a design falls back to AppearContract, with the cache number left at 0.
  TDesign design = AppearContract;
  Scratch().Number = 0;
  for (const TDesignEntry& e : Designs)
    if (e.Number == Number) {
      design = e.Draw;
      Scratch().Number = Number;
    }
  design(area, Progress);
}

// One function per effect number: the number is compiled in, so the table can hold simple pointers
// while each function still knows which effect it draws.
template <int32_t Number>
void Proc(TBitmap32& Display, const TBitmap32& Image, int32_t W, int32_t H, int32_t X, int32_t Y, int32_t Progress,
          const QImage* Mask) {
  if constexpr (Number >= PSFirstMaskEffect) {
    const int32_t slot = Number - 180;
    // Loaded once into a local, so a handler cleared by another thread between the test and the
    // call cannot lead to a null call. The acquire pairs with the release in SetExternal.
    const TPSExternalEffectProc external = ExternalSlots[slot].load(std::memory_order_acquire);
    if (external != nullptr) {
      // The handler gets the arguments as they came, without the cutting and limiting that Run
      // does.
      external(slot, Display, Image, W, H, X, Y, Progress, Mask);
      return;
    }
    MaskBlend::MaskTransition(Display, Image, W, H, Progress, Mask);
  } else {
    (void)X, (void)Y, (void)Mask;
    Run(Number, Display, Image, W, H, Progress);
  }
}

template <size_t... I>
std::array<TPSEffect, 241> MakeTable(std::index_sequence<I...>) {
  // The index pack puts Proc<I> at position I, so a table index and the compiled-in number agree.
  // Names are filled in afterwards; numbers without a design keep an empty one.
  std::array<TPSEffect, 241> table{TPSEffect{QString(), &Proc<static_cast<int32_t>(I)>}...};
  for (const TDesignEntry& e : Designs) table[static_cast<size_t>(e.Number)].Name = QString::fromLatin1(e.Name);
  // These names count from 000 to 059, whereas the handler slots count from 1 to 60.
  for (int32_t k = 0; k < 60; ++k)
    table[static_cast<size_t>(PSFirstMaskEffect + k)].Name =
        QStringLiteral("Mask external effect %1").arg(k, 3, 10, QLatin1Char('0'));
  return table;
}

const std::array<TPSEffect, 241>& Table() {
  // Built on first use, and C++ makes this initialisation happen once even with several threads.
  static const std::array<TPSEffect, 241> table = MakeTable(std::make_index_sequence<241>());
  return table;
}

// Tells designed effects from numbers that merely have a table entry: the latter can still be
// drawn, but through the fallback in Run.
bool IsDesigned(int32_t Number) {
  if (Number >= PSFirstMaskEffect && Number <= PSEffectCount) return true;
  for (const TDesignEntry& e : Designs)
    if (e.Number == Number) return true;
  return false;
}

void SetExternal(int32_t Slot, TPSExternalEffectProc P) {
  // A slot outside 1 to 60 is ignored silently. Storing null brings back the built-in mask
  // transition.
  if (Slot >= 1 && Slot <= 60) ExternalSlots[static_cast<size_t>(Slot)].store(P, std::memory_order_release);
}
TPSExternalEffectProc External(int32_t Slot) {
  // Null means either an empty slot or a number out of range.
  return Slot >= 1 && Slot <= 60 ? ExternalSlots[static_cast<size_t>(Slot)].load(std::memory_order_acquire) : nullptr;
}

}  // namespace ImageTransitionsDesigns

const TPSEffectTable PSEffects;

const TPSEffect& TPSEffectTable::operator[](int32_t Number) const {
  const auto& table = ImageTransitionsDesigns::Table();
  if (Number < 1 || Number > PSEffectCount) {
    // Static, because a reference to it is returned. It has an empty name but the procedure of the
    // default effect, so an unknown number still draws.
    static const TPSEffect fallback{QString(), table[PSDefaultEffect].Proc};
    return fallback;
  }
  return table[static_cast<size_t>(Number)];
}

bool PSEffectExists(int32_t Number) { return ImageTransitionsDesigns::IsDesigned(Number); }

// The two dual fades have two phases of 100 steps each. Progress must be measured against this
// value, not against 100.
int32_t PSEffectMaxProgress(int32_t Number) { return Number == 179 || Number == 180 ? 200 : 100; }

void SetPSExternalEffect(int32_t Slot, TPSExternalEffectProc Proc) { ImageTransitionsDesigns::SetExternal(Slot, Proc); }
TPSExternalEffectProc PSExternalEffect(int32_t Slot) { return ImageTransitionsDesigns::External(Slot); }

void DrawTransition(int32_t Number, const TBitmap32& Old, const TBitmap32& New, int32_t Progress, TBitmap32& Dst,
                    const QImage* Mask) {
  // The old picture goes in first, since the designs read it from Dst. Dst must not be the same
  // bitmap as New, which would be overwritten here before it is read.
  Dst.AssignPixels(Old);
  if (Progress <= 0) return;
  const int32_t w = std::min(Old.Width(), New.Width()), h = std::min(Old.Height(), New.Height());
  // Finished here for the mask effects too, so at the end neither the mask nor a handler has a
  // say. Pixels beyond the area common to both pictures keep the old picture.
  if (Progress >= PSEffectMaxProgress(Number)) {
    for (int32_t y = 0; y < h; ++y) std::memcpy(Dst.ScanLine(y), New.ScanLine(y), sizeof(TColor32) * std::max(w, 0));
    return;
  }
  PSEffects[Number].Proc(Dst, New, w, h, 0, 0, Progress, Mask);
}

int32_t TransitionEffectProgress(int32_t Number, double Percent) {
  // Infinities of either sign and NaN count as finished; clamp alone would let NaN through to the
  // integer conversion.
  if (!std::isfinite(Percent)) Percent = 100;
  Percent = std::clamp(Percent, 0.0, 100.0);
  // Effect 177 runs backwards, so 30 per cent becomes progress 70. DrawTransitionPercent swaps the
  // pictures to match.
  if (Number == 177) Percent = 100 - Percent;
  const int32_t scale = PSEffectMaxProgress(Number);
  // Doubling happens before rounding, so the dual fades keep half per cents: 12.5 gives 25. In the
  // default rounding mode other effects round a half to the even number, 12.5 to 12.
  return static_cast<int32_t>(std::min<double>(std::nearbyint(scale == 200 ? Percent * 2 : Percent), scale));
}

void DrawTransitionPercent(int32_t Number, const TBitmap32& Old, const TBitmap32& New, double Percent,
                           TBitmap32& Dst, const QImage* Mask) {
  const int32_t Progress = TransitionEffectProgress(Number, Percent);
  // With pictures and progress both reversed, the old picture turns and shrinks away over the new
  // one. At 0 per cent progress is 100, which copies Old exactly; at 100 per cent it is 0, which
  // leaves New.
  if (Number == 177)
    DrawTransition(Number, New, Old, Progress, Dst, nullptr);
  else
    DrawTransition(Number, Old, New, Progress, Dst, Mask);
}
