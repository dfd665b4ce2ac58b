// The texture effects' combine rows (mask rules, film grain) as vector kernels. Highway compiles this
// file once per instruction set (foreach_target.h includes it again).
#include "platform/raster/EffectKernels.h"

#include <array>
#include <cmath>
#include <memory>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/raster/EffectKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/raster/PixelVectors-inl.h"

HWY_BEFORE_NAMESPACE();
namespace EffectKernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using namespace PixelVectors::HWY_NAMESPACE;

using D32 = hn::ScalableTag<uint32_t>;
using V32 = hn::Vec<D32>;

#if HWY_TARGET != HWY_SCALAR
// floor(X / 255) for 0 <= X <= 65025.
HWY_INLINE V32 FloorDiv255(D32 d, V32 X) {
  return hn::ShiftRight<8>(hn::Add(hn::Add(X, hn::Set(d, 1u)), hn::ShiftRight<8>(X)));
}

// BlendColor32ByMask of colour C (channels in lanes Cr, Cg, Cb) with F's alpha over B at M.
HWY_INLINE V32 BlendByMask(D32 d, V32 Cr, V32 Cg, V32 Cb, V32 F, V32 B, V32 M) {
  const V32 full = hn::Set(d, 255u);
  const V32 w = Div255(d, hn::Mul(M, hn::ShiftRight<24>(F)));
  const V32 whole = hn::Or(hn::And(F, hn::Set(d, 0xFF000000u)),
                           hn::Or(hn::ShiftLeft<16>(Cr), hn::Or(hn::ShiftLeft<8>(Cg), Cb)));
  // An opaque layer at full strength (the usual case) gives its colour whole.
  if (hn::AllTrue(d, hn::Eq(w, full))) return whole;
  const V32 v = hn::Sub(full, w);
  const auto mix = [&](V32 c, V32 b) { return hn::Add(Div255(d, hn::Mul(w, c)), Div255(d, hn::Mul(v, b))); };
  const V32 general = hn::Or(hn::And(B, hn::Set(d, 0xFF000000u)),
                             hn::Or(hn::ShiftLeft<16>(mix(Cr, Channel<16>(d, B))),
                                    hn::Or(hn::ShiftLeft<8>(mix(Cg, Channel<8>(d, B))), mix(Cb, Channel<0>(d, B)))));
  V32 result = hn::IfThenElse(hn::Eq(w, full), whole, general);
  return hn::IfThenElse(hn::Eq(w, hn::Zero(d)), B, result);
}

// The soft light of channels F over B from the byte table (a quarter of the 32-bit table's size,
// so far more of it stays in the caches): 32-bit reads at byte offsets, the low byte kept.
HWY_INLINE V32 SoftLightLanes(D32 d, V32 Fc, V32 Bc, const uint32_t* Bytes) {
  const hn::RebindToSigned<D32> di;
  const auto offset = hn::BitCast(di, hn::Or(hn::ShiftLeft<8>(Fc), Bc));
  return hn::And(hn::GatherOffset(d, Bytes, offset), hn::Set(d, 0xFFu));
}

#if HWY_TARGET == HWY_AVX3_DL
// Soft light on every byte of 16 pixels at once, without gathers. For a texture byte A and a frame byte
// B the rule is floor(B (255 - k) / 255) + floor(m k / 65536) with k = |2A - 255| (odd) and m the
// multiplier of B for A's half (SoftLightMultipliers; B = 255 stores one short of 65536 and gets its 1
// back here). m comes from two-table byte permutes (VBMI; see ColourKernels' TablesRow): per byte of
// m and half of A, a 256-entry table in four registers. The products run in 16-bit lanes.
struct TSoftLightRegs {
  __m512i Q[2][2][4];  // [low, high byte of m][A < 128, A >= 128][quarter of the 256 entries]
};
// Bytes: SoftLightMultiplierBytes(), 64-byte aligned.
HWY_INLINE TSoftLightRegs SoftLightRegsOf(const uint8_t* Bytes) {
  TSoftLightRegs t;
  for (int y = 0; y < 2; ++y)
    for (int half = 0; half < 2; ++half)
      for (int q = 0; q < 4; ++q) t.Q[y][half][q] = _mm512_load_si512(Bytes + (y * 2 + half) * 256 + 64 * q);
  return t;
}
HWY_INLINE __m512i SoftLightMultiplierByte(const __m512i (&Q)[2][4], __m512i B, __mmask64 HighB, __mmask64 HighA) {
  const __m512i low = _mm512_mask_mov_epi8(_mm512_permutex2var_epi8(Q[0][0], B, Q[0][1]), HighB,
                                           _mm512_permutex2var_epi8(Q[0][2], B, Q[0][3]));
  const __m512i high = _mm512_mask_mov_epi8(_mm512_permutex2var_epi8(Q[1][0], B, Q[1][1]), HighB,
                                            _mm512_permutex2var_epi8(Q[1][2], B, Q[1][3]));
  return _mm512_mask_mov_epi8(low, HighA, high);
}
// Every byte of F (texture) soft-lit over the same byte of B (frame); the alpha bytes are meaningless.
HWY_INLINE V32 SoftLightBytes(const TSoftLightRegs& T, V32 Fv, V32 Bv) {
  const __m512i f = Fv.raw, b = Bv.raw;
  const __mmask64 highA = _mm512_movepi8_mask(f), highB = _mm512_movepi8_mask(b);
  const __m512i ones = _mm512_set1_epi8(-1), zero = _mm512_setzero_si512();
  // k = 2 (A >= 128 ? A : ~A) + 1 in bytes (the carry out of bit 7 drops), 255 - k = ~k.
  const __m512i t = _mm512_mask_mov_epi8(_mm512_xor_si512(f, ones), highA, f);
  const __m512i k = _mm512_or_si512(_mm512_add_epi8(t, t), _mm512_set1_epi8(1));
  const __m512i rest = _mm512_xor_si512(k, ones);
  const __m512i mLow = SoftLightMultiplierByte(T.Q[0], b, highB, highA);
  const __m512i mHigh = SoftLightMultiplierByte(T.Q[1], b, highB, highA);
  const auto half = [&](__m512i bw, __m512i kw, __m512i restw, __m512i mw) {
    const __m512i x = _mm512_mullo_epi16(bw, restw);  // <= 255 * 254
    const __m512i linear = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(x, _mm512_set1_epi16(1)), _mm512_srli_epi16(x, 8)), 8);
    return _mm512_add_epi16(linear, _mm512_mulhi_epu16(mw, kw));
  };
  // Unpacking the low and the high bytes of each 128-bit block and packing them back keeps the order.
  const __m512i lo = half(_mm512_unpacklo_epi8(b, zero), _mm512_unpacklo_epi8(k, zero), _mm512_unpacklo_epi8(rest, zero),
                          _mm512_unpacklo_epi8(mLow, mHigh));
  const __m512i hi = half(_mm512_unpackhi_epi8(b, zero), _mm512_unpackhi_epi8(k, zero), _mm512_unpackhi_epi8(rest, zero),
                          _mm512_unpackhi_epi8(mLow, mHigh));
  const __m512i r = _mm512_packus_epi16(lo, hi);
  return V32{_mm512_mask_add_epi8(r, _mm512_cmpeq_epi8_mask(b, ones), r, _mm512_set1_epi8(1))};
}
#endif

// Where the soft light of a row comes from: the byte permutes where the machine has them, the byte
// table's gathers otherwise.
struct TSoftLightSource {
  const uint32_t* Bytes;
#if HWY_TARGET == HWY_AVX3_DL
  const uint8_t* Mult;
  TSoftLightRegs Regs;
#endif
};
HWY_INLINE TSoftLightSource SoftLightSourceOf() {
  TSoftLightSource s;
  s.Bytes = SoftLightByteTable();
#if HWY_TARGET == HWY_AVX3_DL
  s.Mult = SoftLightMultiplierBytes();
  if (s.Mult) s.Regs = SoftLightRegsOf(s.Mult);
#endif
  return s;
}

// The soft light of F's colour channels over B's, one channel per lane.
HWY_INLINE void SoftLightOf(D32 d, const TSoftLightSource& S, V32 F, V32 B, V32& R, V32& G, V32& Bl) {
#if HWY_TARGET == HWY_AVX3_DL
  if (S.Mult) {
    const V32 s = SoftLightBytes(S.Regs, F, B);
    R = Channel<16>(d, s), G = Channel<8>(d, s), Bl = Channel<0>(d, s);
    return;
  }
#endif
  R = SoftLightLanes(d, Channel<16>(d, F), Channel<16>(d, B), S.Bytes);
  G = SoftLightLanes(d, Channel<8>(d, F), Channel<8>(d, B), S.Bytes);
  Bl = SoftLightLanes(d, Channel<0>(d, F), Channel<0>(d, B), S.Bytes);
}

template <int Rule>
HWY_INLINE V32 MaskGroup(D32 d, V32 F, V32 B, V32 M, const TSoftLightSource& Soft) {
  const V32 full = hn::Set(d, 255u);
  const V32 fr = Channel<16>(d, F), fg = Channel<8>(d, F), fb = Channel<0>(d, F);
  const V32 br = Channel<16>(d, B), bg = Channel<8>(d, B), bb = Channel<0>(d, B);
  if (Rule == 0) {
    return BlendByMask(d, hn::Min(hn::Add(fr, br), full), hn::Min(hn::Add(fg, bg), full), hn::Min(hn::Add(fb, bb), full),
                       F, B, M);
  } else if (Rule == 1) {
    V32 r, g, b;
    SoftLightOf(d, Soft, F, B, r, g, b);
    return BlendByMask(d, r, g, b, F, B, M);
  } else if (Rule == 2) {
    const auto screen = [&](V32 f, V32 b) { return hn::Sub(full, FloorDiv255(d, hn::Mul(hn::Sub(full, b), hn::Sub(full, f)))); };
    return BlendByMask(d, screen(fr, br), screen(fg, bg), screen(fb, bb), F, B, M);
  }
  return BlendByMask(d, full, full, full, F, B, M);
}

HWY_INLINE V32 OverlayLanes(D32 d, V32 f, V32 b) {
  const V32 full = hn::Set(d, 255u);
  const V32 low = hn::ShiftRight<7>(hn::Mul(f, b));
  const V32 high = hn::And(hn::Sub(full, hn::ShiftRight<7>(hn::Mul(hn::Sub(full, f), hn::Sub(full, b)))), full);
  return hn::IfThenElse(hn::Lt(b, hn::Set(d, 128u)), low, high);
}
// The sum and screen rules for an opaque layer at full strength, where the blend gives the rule's
// colour whole with the layer's alpha (255): every byte through the rule at once, the alpha byte
// included, since the sum and the screen of 255 and any byte are 255.
template <int Rule>
HWY_INLINE V32 MaskGroupWhole(D32 d, V32 F, V32 B) {
  const hn::Repartition<uint8_t, D32> d8;
  const hn::Repartition<uint16_t, D32> d16;
  if (Rule == 0) return hn::BitCast(d, hn::SaturatedAdd(hn::BitCast(d8, F), hn::BitCast(d8, B)));
  // 255 - floor((255 - b)(255 - f) / 255) on the even and the odd bytes in 16-bit lanes.
  const auto f = hn::Not(hn::BitCast(d16, F)), b = hn::Not(hn::BitCast(d16, B));
  const auto low = hn::Set(d16, uint16_t{0xFF});
  const auto down = [&](hn::Vec<decltype(d16)> x) {
    return hn::ShiftRight<8>(hn::Add(hn::Add(x, hn::Set(d16, uint16_t{1})), hn::ShiftRight<8>(x)));
  };
  const auto even = down(hn::Mul(hn::And(f, low), hn::And(b, low)));
  const auto odd = down(hn::Mul(hn::ShiftRight<8>(f), hn::ShiftRight<8>(b)));
  return hn::BitCast(d, hn::Not(hn::Or(even, hn::ShiftLeft<8>(odd))));
}

#endif

template <int Rule>
void MaskRow(const TColor32* F, TColor32* B, int32_t N, uint32_t M, TColor32 Alpha) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const V32 m = hn::Set(d, M), alpha = hn::Set(d, Alpha);
  const TSoftLightSource soft = SoftLightSourceOf();
  for (; i + lanes <= N; i += lanes) {
    const V32 f = hn::LoadU(d, F + i);
    // Where the layer is transparent the frame stays.
    if (hn::AllTrue(d, hn::Eq(hn::ShiftRight<24>(f), hn::Zero(d)))) {
      if (Alpha != 0) hn::StoreU(hn::Or(hn::LoadU(d, B + i), alpha), d, B + i);
      continue;
    }
    if ((Rule == 0 || Rule == 2) && M == 255 && hn::AllTrue(d, hn::Eq(hn::ShiftRight<24>(f), hn::Set(d, 255u)))) {
      hn::StoreU(hn::Or(MaskGroupWhole<Rule>(d, f, hn::LoadU(d, B + i)), alpha), d, B + i);
      continue;
    }
#if HWY_TARGET == HWY_AVX3_DL
    // Soft light for an opaque layer at full strength: the rule's bytes with the layer's alpha.
    if (Rule == 1 && M == 255 && soft.Mult && hn::AllTrue(d, hn::Eq(hn::ShiftRight<24>(f), hn::Set(d, 255u)))) {
      const V32 s = SoftLightBytes(soft.Regs, f, hn::LoadU(d, B + i));
      hn::StoreU(hn::Or(V32{_mm512_mask_mov_epi8(s.raw, 0x8888888888888888ull, f.raw)}, alpha), d, B + i);
      continue;
    }
#endif
    hn::StoreU(hn::Or(MaskGroup<Rule>(d, f, hn::LoadU(d, B + i), m, soft), alpha), d, B + i);
  }
#endif
  for (; i < N; ++i) B[i] = MaskCombinePixel(F[i], B[i], M, Rule) | Alpha;
}

void MaskCombineRowImpl(const TColor32* F, TColor32* B, int32_t N, uint32_t M, int32_t Rule, bool Opaque) {
  const TColor32 alpha = Opaque ? 0xFF000000u : 0;
  switch (Rule) {
    case 0: MaskRow<0>(F, B, N, M, alpha); break;
    case 1: MaskRow<1>(F, B, N, M, alpha); break;
    case 2: MaskRow<2>(F, B, N, M, alpha); break;
    default: MaskRow<3>(F, B, N, M, alpha); break;
  }
}

template <bool SoftLight>
void NoiseRow(const TColor32* F, TColor32* B, int32_t N, uint32_t M, TColor32 Alpha) {
  int32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const V32 m = hn::Set(d, M), alpha = hn::Set(d, Alpha);
  const TSoftLightSource soft = SoftLightSourceOf();
  for (; i + lanes <= N; i += lanes) {
    const V32 f = hn::LoadU(d, F + i), b = hn::LoadU(d, B + i);
    V32 out;
    if (SoftLight) {
      V32 r, g, bl;
      SoftLightOf(d, soft, f, b, r, g, bl);
      out = BlendByMask(d, r, g, bl, f, b, m);
    } else {
      out = BlendByMask(d, OverlayLanes(d, Channel<16>(d, f), Channel<16>(d, b)), OverlayLanes(d, Channel<8>(d, f), Channel<8>(d, b)),
                        OverlayLanes(d, Channel<0>(d, f), Channel<0>(d, b)), f, b, m);
    }
    hn::StoreU(hn::Or(out, alpha), d, B + i);
  }
#endif
  for (; i < N; ++i) B[i] = NoiseCombinePixel(F[i], B[i], M, SoftLight) | Alpha;
}

void NoiseCombineRowImpl(const TColor32* F, TColor32* B, int32_t N, uint32_t M, bool SoftLight, bool Opaque) {
  const TColor32 alpha = Opaque ? 0xFF000000u : 0;
  if (SoftLight) NoiseRow<true>(F, B, N, M, alpha);
  else NoiseRow<false>(F, B, N, M, alpha);
}

void NoiseDrawsAddImpl(TNoiseStreams& S, int32_t Steps, int32_t Range, int64_t Offset, int64_t* Out) {
  if (Range <= 0) {
    for (int64_t j = 0; j < int64_t{Steps} * kNoiseStreams; ++j) Out[j] += Offset;
    return;
  }
#if HWY_TARGET != HWY_SCALAR
  // Streams in 64-bit lanes, each part's 32-bit value in the lower half; the multiply-with-carry
  // product needs the whole lane.
  const hn::ScalableTag<uint64_t> d;
  const hn::Repartition<uint32_t, decltype(d)> d32;
  const hn::RebindToSigned<decltype(d)> di;
  const hn::Repartition<double, decltype(d)> df;
  using V = hn::Vec<decltype(d)>;
  constexpr size_t kMaxVectors = kNoiseStreams;
  const size_t lanes = hn::Lanes(d);
  if (lanes <= kNoiseStreams && kNoiseStreams % lanes == 0) {
    const size_t vectors = kNoiseStreams / lanes;
    V x[kMaxVectors], y[kMaxVectors], z[kMaxVectors], c[kMaxVectors];
    alignas(64) uint64_t buf[kNoiseStreams];
    const auto load = [&](const uint32_t* From, V* To) {
      for (int k = 0; k < kNoiseStreams; ++k) buf[k] = From[k];
      for (size_t v = 0; v < vectors; ++v) To[v] = hn::LoadU(d, buf + v * lanes);
    };
    const auto store = [&](const V* From, uint32_t* To) {
      for (size_t v = 0; v < vectors; ++v) hn::StoreU(From[v], d, buf + v * lanes);
      for (int k = 0; k < kNoiseStreams; ++k) To[k] = static_cast<uint32_t>(buf[k]);
    };
    load(S.X, x);
    load(S.Y, y);
    load(S.Z, z);
    load(S.C, c);
    const V low = hn::Set(d, 0xFFFFFFFFull);
    const auto mulX = hn::Set(d32, 69069u), mulZ = hn::Set(d32, 698769069u);
    const V addX = hn::Set(d, 12345u);
    const auto scale = hn::Set(df, 4294967295.0), range = hn::Set(df, static_cast<double>(static_cast<uint32_t>(Range)));
    const auto last = hn::Set(di, Range - 1), offset = hn::Set(di, Offset);
    for (int32_t j = 0; j < Steps; ++j) {
      int64_t* out = Out + static_cast<size_t>(j) * kNoiseStreams;
      for (size_t v = 0; v < vectors; ++v) {
        x[v] = hn::And(hn::Add(hn::MulEven(hn::BitCast(d32, x[v]), mulX), addX), low);
        V yv = y[v];
        yv = hn::Xor(yv, hn::And(hn::ShiftLeft<13>(yv), low));
        yv = hn::Xor(yv, hn::ShiftRight<17>(yv));
        yv = hn::Xor(yv, hn::And(hn::ShiftLeft<5>(yv), low));
        y[v] = yv;
        const V t = hn::Add(hn::MulEven(hn::BitCast(d32, z[v]), mulZ), c[v]);
        c[v] = hn::ShiftRight<32>(t);
        z[v] = hn::And(t, low);
        const V next = hn::And(hn::Add(hn::Add(x[v], y[v]), z[v]), low);
        const auto q = hn::Mul(hn::Div(hn::ConvertTo(df, hn::BitCast(di, next)), scale), range);
        const auto draw = hn::Min(hn::ConvertTo(di, q), last);
        int64_t* o = out + v * lanes;
        hn::StoreU(hn::Add(hn::LoadU(di, o), hn::Add(draw, offset)), di, o);
      }
    }
    store(x, S.X);
    store(y, S.Y);
    store(z, S.Z);
    store(c, S.C);
    return;
  }
#endif
  for (int32_t j = 0; j < Steps; ++j)
    for (int k = 0; k < kNoiseStreams; ++k) Out[static_cast<size_t>(j) * kNoiseStreams + k] += NoiseDraw(S, k, Range) + Offset;
}

}  // namespace HWY_NAMESPACE
}  // namespace EffectKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
int32_t SoftLightChannel(int32_t A, int32_t B) {
  if (A >= 128)
    return 2 * B * (255 - A) / 255 + static_cast<int32_t>(std::trunc(std::sqrt(B / 255.0) * (2 * A - 255)));
  const double b = B / 255.0;
  return 2 * B * A / 255 + static_cast<int32_t>(std::trunc(b * b * (255 - 2 * A)));
}

const uint32_t* SoftLightTable() {
  // Built once; the static's initialisation is thread-safe.
  static const std::unique_ptr<std::array<uint32_t, 65536>> table = [] {
    auto t = std::make_unique<std::array<uint32_t, 65536>>();
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) (*t)[static_cast<size_t>(a * 256 + b)] = static_cast<uint32_t>(SoftLightChannel(a, b));
    return t;
  }();
  return table->data();
}

const uint32_t* SoftLightByteTable() {
  // Built once; the static's initialisation is thread-safe. Read 32 bits at a time from any entry,
  // so three bytes of padding follow the last.
  static const std::unique_ptr<std::array<uint32_t, 65536 / 4 + 1>> table = [] {
    auto t = std::make_unique<std::array<uint32_t, 65536 / 4 + 1>>();
    t->fill(0);
    const uint32_t* words = SoftLightTable();
    for (size_t i = 0; i < 65536; ++i) (*t)[i / 4] |= (words[i] & 0xFFu) << (8 * (i % 4));
    return t;
  }();
  return table->data();
}

const uint16_t* SoftLightMultipliers() {
  // Built once; the static's initialisation is thread-safe. For A's half (k = 2A - 255 for A >= 128,
  // 255 - 2A below, odd in 1 .. 255) and B, the rule minus floor(B (255 - k) / 255) is a whole number
  // Q(k) below k g for one real g of B; every m with Q(k) 65536 <= m k < (Q(k) + 1) 65536 for all k of
  // the half gives it as (m k) >> 16. The least such m is kept; such an m below 65536 exists for every
  // B but 255, whose rule is 255 for every A: it keeps 65535 (one short) and the kernel adds the 1.
  static const std::unique_ptr<std::array<uint16_t, 512>> table = []() -> std::unique_ptr<std::array<uint16_t, 512>> {
    auto t = std::make_unique<std::array<uint16_t, 512>>();
    const uint32_t* rule = SoftLightTable();
    for (int half = 0; half < 2; ++half)
      for (int64_t b = 0; b < 256; ++b) {
        int64_t least = 0, most = 65535;
        for (int64_t a = half ? 128 : 0; a < (half ? 256 : 128); ++a) {
          const int64_t k = half ? 2 * a - 255 : 255 - 2 * a;
          const int64_t q = static_cast<int64_t>(rule[a * 256 + b]) - b * (255 - k) / 255;
          least = std::max(least, (q * 65536 + k - 1) / k);
          most = std::min(most, ((q + 1) * 65536 + k - 1) / k - 1);
        }
        if (b == 255) least = most = 65535;
        if (least > most) return nullptr;
        (*t)[static_cast<size_t>(half * 256 + b)] = static_cast<uint16_t>(least);
      }
    return t;
  }();
  return table ? table->data() : nullptr;
}

const uint8_t* SoftLightMultiplierBytes() {
  // The multipliers split into their low and high bytes once, laid out for the kernels' loads.
  struct TBytes {
    alignas(64) uint8_t B[2][2][256];
  };
  static const std::unique_ptr<TBytes> bytes = []() -> std::unique_ptr<TBytes> {
    const uint16_t* mult = SoftLightMultipliers();
    if (!mult) return nullptr;
    auto t = std::make_unique<TBytes>();
    for (int half = 0; half < 2; ++half)
      for (int b = 0; b < 256; ++b) {
        t->B[0][half][b] = static_cast<uint8_t>(mult[half * 256 + b] & 0xFF);
        t->B[1][half][b] = static_cast<uint8_t>(mult[half * 256 + b] >> 8);
      }
    return t;
  }();
  return bytes ? &bytes->B[0][0][0] : nullptr;
}

namespace EffectKernels {

HWY_EXPORT(MaskCombineRowImpl);
HWY_EXPORT(NoiseCombineRowImpl);
HWY_EXPORT(NoiseDrawsAddImpl);

void NoiseDrawsAdd(TNoiseStreams& S, int32_t Steps, int32_t Range, int64_t Offset, int64_t* Out) {
  HWY_DYNAMIC_DISPATCH(NoiseDrawsAddImpl)(S, Steps, Range, Offset, Out);
}

void MaskCombineRow(const TColor32* F, TColor32* B, int32_t N, uint32_t M, int32_t Rule, bool Opaque) {
  HWY_DYNAMIC_DISPATCH(MaskCombineRowImpl)(F, B, N, M, Rule, Opaque);
}
void NoiseCombineRow(const TColor32* F, TColor32* B, int32_t N, uint32_t M, bool SoftLight, bool Opaque) {
  HWY_DYNAMIC_DISPATCH(NoiseCombineRowImpl)(F, B, N, M, SoftLight, Opaque);
}

}  // namespace EffectKernels
#endif
