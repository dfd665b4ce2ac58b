// ColorCorrection: the colour-correction routines of a clip (automatic enhancement, seven sliders,
// grayscale and negative, a blurred copy for clarity, the average brightness, a 3-D lookup table).
// Pictures are W x H 32-bit words (bytes B, G, R, A; rows W x 4 bytes apart), changed in place;
// alpha is kept. The routines are reentrant; the only state is the cache of lookup tables.
// A picture with a side below 1 or without pixels is left alone.
//
// colorCorrection, with the sliders S (integers, -100 .. 100, cut to that range) in this order:
//   1. Clarity:     c := c + ((c - b) x Kc) shr 8, b the blurred copy's channel, Kc = Round(2.56 Clarity).
//   2. One table per channel, entries Trunc(x + 0.5) cut to 0 .. 255 of x from v by:
//      Exposure:    x := x 2^(Exposition / 100);
//      Contrast:    x := m + (x - m)(1 + Contrast / 100), m = AvrBright cut to 0 .. 255 (128 when it is
//                   INT32_MIN, that is, not measured);
//      Temperature: red x (1 + 0.2 t), blue x (1 - 0.2 t), t = Temperature / 100 (warmer above 0);
//      Tint:        green x (1 - 0.2 Tint / 100) (magenta above 0, green below).
//   3. Saturation:  CorrectionKernels::SaturatePixel with K = 256 + Round(2.56 Saturation).
//   4. Vibrance:    CorrectionKernels::VibrancePixel with V = Round(2.56 Vibrance).
//   5. grayscale:   R = G = B = L (L = (61 R + 174 G + 21 B) shr 8); then negative: c := 255 - c.
// A step whose values are all 0 (or off) is skipped, so neutral settings leave the bytes as they are.
//
// autoImprove: light = each channel stretched by the table that maps the luminance's 0.5 % point to
// 0 and its 99.5 % point to 255; colour = grey-world gains (each channel's mean, after the light
// step, brought to the mean of the three). Each is blended toward its corrected value by its
// strength in percent (0 .. 100): v + (corrected - v) x strength / 100, rounded.
//
// blur: GaussianBlurPixels at radius max(1, min(W, H) / 100).
// avrBright: the integer mean of L over the picture, written to *Out.
// lut3d: the table file at Utf8Path (ReadLut3DFile), trilinear, blended by Opacity percent
// (0 .. 100; 0 leaves the picture as it is). A file that cannot be read leaves the picture alone.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace ColorCorrection {

void autoImprove(int32_t w, int32_t h, uint32_t* px, int32_t AutoLight, int32_t AutoColor);
void colorCorrection(int32_t w, int32_t h, uint32_t* px, uint32_t* blurredPx, int32_t Saturation, int32_t Vibrance,
                     int32_t Clarity, int32_t Temperature, int32_t Tint, int32_t Exposition, int32_t Contrast,
                     int32_t AvrBright, int32_t grayscale, int32_t negative);
void blur(int32_t w, int32_t h, uint32_t* px);
void avrBright(int32_t w, int32_t h, uint32_t* px, int32_t* out);
void lut3d(int32_t w, int32_t h, uint32_t* px, const char* utf8Path, int32_t opacity);

// --- Lookup-table files (".cube.bin") ---
// 8 bytes Lut3DMagic, a little-endian uint32 edge N in 2 .. 65, then N^3 RGB triples of little-endian
// uint16 (0 .. 65535 for 0 .. 255), red fastest, then green, then blue; exactly 12 + 6 N^3 bytes.
inline constexpr char Lut3DMagic[9] = "TMLUT3D1";

struct TLut3D {
  int32_t N = 0;
  std::vector<uint16_t> Triples;  // 3 N^3 values
};

// The table of the file, or nullptr when it cannot be read or is not a table of the format (size,
// magic and N are checked before anything is allocated). Tables are cached by path, under a lock,
// and read again whenever the file's device, inode, size, modification time or change time (to the
// nanosecond) differs from the cached one: a replaced file is always read afresh.
std::shared_ptr<const TLut3D> ReadLut3DFile(const QString& FileName);
// Writes a table; false when the file cannot be written or N is outside 2 .. 65.
bool WriteLut3DFile(const QString& FileName, const TLut3D& Table);

}  // namespace ColorCorrection
