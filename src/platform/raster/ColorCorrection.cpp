/*
 * Corrects 32-bit pictures in place by turning the settings into tables and fixed-point factors
 * once per call, then handing each row to the vector kernels. Corrections that depend on one
 * channel value alone are folded into a table per channel, while those that mix channels or need a
 * second picture run as separate row steps around it. Lookup tables come from files through a
 * small cache shared by all threads under one lock, and callers hold them by shared pointer, so
 * emptying the cache does not free a table in use. Apart from that cache nothing is kept between
 * calls.
 */
#include "platform/raster/ColorCorrection.h"

#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/ColourKernels.h"
#include "platform/raster/CorrectionKernels.h"
#include "platform/raster/GaussianBlur32.h"

namespace ColorCorrection {

namespace {

bool CcPictureOk(int32_t w, int32_t h, const uint32_t* px) { return px && w > 0 && h > 0; }
// Widened before multiplying, so a large picture does not overflow 32 bits.
size_t CcCount(int32_t w, int32_t h) { return static_cast<size_t>(w) * static_cast<size_t>(h); }
int32_t CcSlider(int32_t v) { return std::clamp(v, -100, 100); }
// Trunc(x + 0.5) cut to 0 .. 255.
uint32_t CcByte(double x) {
  // Written as a negation so that NaN gives 0 as well.
  if (!(x > 0)) return 0;
  if (x >= 255) return 255;
  return static_cast<uint32_t>(x + 0.5);
}
// Entries are shifted to their channel's place in the pixel beforehand, so the row kernel has only
// to OR three entries with the alpha. Each value must be at most 255 or it would reach the next
// channel.
void CcSetTables(ColourKernels::TChannelTables& T, const uint32_t (&R)[256], const uint32_t (&G)[256],
                 const uint32_t (&B)[256]) {
  for (int v = 0; v < 256; ++v) {
    T.R[v] = R[v] << 16;
    T.G[v] = G[v] << 8;
    T.B[v] = B[v];
  }
}

}  // namespace

// One pass over the pixels fills the histograms, from which both corrections are worked out. They
// end in a single table per channel, so the pixels are rounded and rewritten only once.
void autoImprove(int32_t w, int32_t h, uint32_t* px, int32_t AutoLight, int32_t AutoColor) {
  if (!CcPictureOk(w, h, px)) return;
  const int32_t light = std::clamp(AutoLight, 0, 100), colour = std::clamp(AutoColor, 0, 100);
  if (light == 0 && colour == 0) return;
  const size_t n = CcCount(w, h);
  std::vector<uint64_t> histL(256), histR(256), histG(256), histB(256);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = px[i];
    ++histL[ColourKernels::Luminance(p)];
    ++histR[(p >> 16) & 0xFF];
    ++histG[(p >> 8) & 0xFF];
    ++histB[p & 0xFF];
  }
  // The light table: the luminance's 0.5 % and 99.5 % points stretched to 0 and 255.
  uint32_t lightTable[256];
  // A count of pixels: for 10000 pixels it is 50, and lo becomes the first luminance at which more
  // than 50 pixels lie at or below it.
  const double clip = static_cast<double>(n) * 0.005;
  int32_t lo = 0, hi = 255;
  for (uint64_t cum = 0; lo < 255; ++lo)
    if ((cum += histL[static_cast<size_t>(lo)]) > clip) break;
  for (uint64_t cum = 0; hi > 0; --hi)
    if ((cum += histL[static_cast<size_t>(hi)]) > clip) break;
  for (int v = 0; v < 256; ++v) {
    // A picture of a single luminance has lo equal to hi; it keeps its values instead of dividing
    // by zero. With lo 20, hi 220 and light 50, v 120 stretches to 127.5, moves half way to 123.75
    // and is stored as 124.
    const double stretched = hi > lo ? std::clamp((v - lo) * 255.0 / (hi - lo), 0.0, 255.0) : v;
    lightTable[v] = CcByte(v + (stretched - v) * light / 100.0);
  }
  // Grey-world gains from the means after the light step.
  const std::vector<uint64_t>* hists[3] = {&histR, &histG, &histB};
  double mean[3];
  // The means follow from the histograms without reading the pixels again: value v occurs hist[v]
  // times and becomes lightTable[v].
  for (int c = 0; c < 3; ++c) {
    double sum = 0;
    for (int v = 0; v < 256; ++v) sum += static_cast<double>((*hists[c])[static_cast<size_t>(v)]) * lightTable[v];
    mean[c] = sum / static_cast<double>(n);
  }
  const double grey = (mean[0] + mean[1] + mean[2]) / 3;
  uint32_t tables[3][256];
  for (int c = 0; c < 3; ++c) {
    // A channel that is 0 everywhere has no gain to compute and keeps 1. Means of 100, 120 and 140
    // give grey 120, so the first channel's gain is 1.2.
    const double gain = mean[c] > 0 ? grey / mean[c] : 1.0;
    for (int v = 0; v < 256; ++v) {
      const double l = lightTable[v];
      tables[c][v] = CcByte(l + (l * gain - l) * colour / 100.0);
    }
  }
  ColourKernels::TChannelTables t;
  CcSetTables(t, tables[0], tables[1], tables[2]);
  for (int32_t y = 0; y < h; ++y) ColourKernels::TablesRow(t, px + static_cast<size_t>(y) * static_cast<size_t>(w), w);
}

// The order of the row steps matters: clarity compares the picture with its blurred copy before
// the tables change the values, and negative comes last so that it inverts the finished colours.
// blurredPx must have the same size and row layout as px.
void colorCorrection(int32_t w, int32_t h, uint32_t* px, uint32_t* blurredPx, int32_t Saturation, int32_t Vibrance,
                     int32_t Clarity, int32_t Temperature, int32_t Tint, int32_t Exposition, int32_t Contrast,
                     int32_t AvrBright, int32_t grayscale, int32_t negative) {
  if (!CcPictureOk(w, h, px)) return;
  const int32_t sat = CcSlider(Saturation), vib = CcSlider(Vibrance), clar = CcSlider(Clarity),
                temp = CcSlider(Temperature), tint = CcSlider(Tint), expo = CcSlider(Exposition), cont = CcSlider(Contrast);
  const bool tabled = expo != 0 || cont != 0 || temp != 0 || tint != 0;
  ColourKernels::TChannelTables tables;
  if (tabled) {
    // One stop per 100: 100 doubles the value, -100 halves it.
    const double gain = std::exp2(expo / 100.0);
    // INT32_MIN has to be tested before the clamp, which would turn it into 0.
    const double mid = AvrBright == INT32_MIN ? 128.0 : std::clamp(AvrBright, 0, 255);
    const double contrast = 1 + cont / 100.0;
    const double warm = 0.2 * temp / 100.0;
    const double green = 1 - 0.2 * tint / 100.0;
    uint32_t r[256], g[256], b[256];
    for (int v = 0; v < 256; ++v) {
      // x stays unrounded and uncut until CcByte, so highlights pushed past 255 can return. With
      // exposure 100, contrast -50 and mid 128, v 200 goes to 400 and then 264, stored as 255;
      // cutting after exposure would have given about 192.
      double x = v;
      if (expo != 0) x *= gain;
      if (cont != 0) x = mid + (x - mid) * contrast;
      r[v] = CcByte(temp != 0 ? x * (1 + warm) : x);
      g[v] = CcByte(tint != 0 ? x * green : x);
      b[v] = CcByte(temp != 0 ? x * (1 - warm) : x);
    }
    CcSetTables(tables, r, g, b);
  }
  // The factors are in 1/256 units: a slider of 50 gives 128. Saturation is centred on 256, so
  // -100 gives 0 and 100 gives 512.
  const int32_t clarityK = static_cast<int32_t>(std::lround(2.56 * clar));
  const int32_t satK = 256 + static_cast<int32_t>(std::lround(2.56 * sat));
  const int32_t vibV = static_cast<int32_t>(std::lround(2.56 * vib));
  // Every step runs over one row while it is in the cache.
  for (int32_t y = 0; y < h; ++y) {
    const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(w);
    TColor32* row = px + offset;
    // Without a blurred copy only clarity is skipped; the other steps still run.
    if (clar != 0 && blurredPx) CorrectionKernels::ClarityRow(row, blurredPx + offset, w, clarityK);
    if (tabled) ColourKernels::TablesRow(tables, row, w);
    if (sat != 0) CorrectionKernels::SaturateRow(row, w, satK);
    if (vib != 0) CorrectionKernels::VibranceRow(row, w, vibV);
    if (grayscale != 0) ColourKernels::GreyRow(row, w);
    if (negative != 0)
      for (int32_t x = 0; x < w; ++x) row[x] ^= 0x00FFFFFFu;  // 255 - c, a loop the compiler vectorises
  }
}

void blur(int32_t w, int32_t h, uint32_t* px) {
  if (!CcPictureOk(w, h, px)) return;
  // The side is divided as an integer: a 1920 x 1080 picture gets radius 10, and a shorter side
  // below 200 gets radius 1.
  GaussianBlurPixels(px, w, h, w, static_cast<double>(std::max(1, std::min(w, h) / 100)));
}

// On a refused picture out is not written, so the caller's value stays.
void avrBright(int32_t w, int32_t h, uint32_t* px, int32_t* out) {
  if (!CcPictureOk(w, h, px) || !out) return;
  const size_t n = CcCount(w, h);
  // 64 bits, as a white picture of about 16.9 million pixels would already overflow a 32-bit sum.
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += ColourKernels::Luminance(px[i]);
  *out = static_cast<int32_t>(sum / n);
}

// --- Lookup tables ------------------------------------------------------------------------------------

namespace {

// What tells one state of a table file from another: the file itself (device and inode), its size and
// its times of modification and of change to the nanosecond. A replacement that keeps the size and
// the modification time (a copy with times preserved, an unpacked archive) still changes the inode
// or the change time, which no program can set back.
struct TLutFileStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  int64_t Size = 0;
  timespec Modified{};
  timespec Changed{};

  bool operator==(const TLutFileStamp& O) const {
    return Device == O.Device && Inode == O.Inode && Size == O.Size && Modified.tv_sec == O.Modified.tv_sec &&
           Modified.tv_nsec == O.Modified.tv_nsec && Changed.tv_sec == O.Changed.tv_sec &&
           Changed.tv_nsec == O.Changed.tv_nsec;
  }
};

// The stamp of a regular file (links followed); false for anything else or a file that is not there.
bool LutFileStampOf(const QString& FileName, TLutFileStamp& Stamp) {
  struct stat st {};
  // Refusing what is not a regular file also keeps the later open away from directories and pipes.
  if (::stat(QFile::encodeName(FileName).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  Stamp = TLutFileStamp{st.st_dev, st.st_ino, static_cast<int64_t>(st.st_size), st.st_mtim, st.st_ctim};
  return true;
}

// Table may be null: a file that failed to parse is remembered too, and is not parsed again until
// its stamp changes.
struct TLutCacheEntry {
  TLutFileStamp Stamp;
  std::shared_ptr<const TLut3D> Table;
};

// The tables read so far, by path; guarded by LutCacheLock.
std::mutex& LutCacheLock() {
  // Built on first use, which C++ makes thread-safe, so no order of static initialisation is
  // involved.
  static std::mutex lock;
  return lock;
}
std::map<QString, TLutCacheEntry>& LutCache() {
  static std::map<QString, TLutCacheEntry> cache;
  return cache;
}
constexpr size_t LutCacheMax = 16;

// N 2 gives 60 bytes, N 65 gives 1647762. The cast on the first factor carries the whole product
// in 64 bits.
int64_t LutFileSize(int32_t N) { return 12 + 6 * static_cast<int64_t>(N) * N * N; }

std::shared_ptr<const TLut3D> LutParse(const QString& FileName, int64_t Size) {
  // Size comes from the caller's stamp and bounds the allocation below; the exact match with n
  // follows once the header is read.
  if (Size < 12 || Size > LutFileSize(65)) return nullptr;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  char header[12];
  if (file.read(header, 12) != 12 || std::memcmp(header, Lut3DMagic, 8) != 0) return nullptr;
  const uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(header[8])) |
                     static_cast<uint32_t>(static_cast<uint8_t>(header[9])) << 8 |
                     static_cast<uint32_t>(static_cast<uint8_t>(header[10])) << 16 |
                     static_cast<uint32_t>(static_cast<uint8_t>(header[11])) << 24;
  if (n < 2 || n > 65 || LutFileSize(static_cast<int32_t>(n)) != Size) return nullptr;
  auto table = std::make_shared<TLut3D>();
  table->N = static_cast<int32_t>(n);
  const size_t count = static_cast<size_t>(n) * n * n * 3;
  std::vector<uint8_t> bytes(count * 2);
  // A file that has shrunk since its stamp was taken ends here as a short read.
  if (file.read(reinterpret_cast<char*>(bytes.data()), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
    return nullptr;
  table->Triples.resize(count);
  // Assembled byte by byte, so the result does not depend on the host's byte order: 34 12 in hex
  // becomes 0x1234.
  for (size_t i = 0; i < count; ++i)
    table->Triples[i] = static_cast<uint16_t>(bytes[2 * i] | (static_cast<uint16_t>(bytes[2 * i + 1]) << 8));
  return table;
}

}  // namespace

std::shared_ptr<const TLut3D> ReadLut3DFile(const QString& FileName) {
  if (FileName.isEmpty()) return nullptr;
  TLutFileStamp stamp;
  // The stamp is taken before the file is read. If the file is replaced in between, the entry
  // carries the older stamp, the next call sees a difference and reads again.
  if (!LutFileStampOf(FileName, stamp)) return nullptr;
  {
    std::lock_guard<std::mutex> guard(LutCacheLock());
    const auto it = LutCache().find(FileName);
    if (it != LutCache().end() && it->second.Stamp == stamp) return it->second.Table;
  }
  // Parsed outside the lock so that a slow disk does not hold up other threads. Two threads may
  // then parse the same file, and the later one's entry stays.
  std::shared_ptr<const TLut3D> table = LutParse(FileName, stamp.Size);
  std::lock_guard<std::mutex> guard(LutCacheLock());
  // The whole cache goes at once when it is full; tables already handed out live on through their
  // shared pointers.
  if (LutCache().size() >= LutCacheMax) LutCache().clear();
  LutCache()[FileName] = TLutCacheEntry{stamp, table};
  return table;
}

bool WriteLut3DFile(const QString& FileName, const TLut3D& Table) {
  // The count must match N exactly, otherwise LutParse would refuse the file by its size.
  if (Table.N < 2 || Table.N > 65 || Table.Triples.size() != static_cast<size_t>(Table.N) * Table.N * Table.N * 3)
    return false;
  QByteArray bytes(Lut3DMagic, 8);
  for (int s = 0; s < 32; s += 8) bytes.append(static_cast<char>((static_cast<uint32_t>(Table.N) >> s) & 0xFF));
  for (uint16_t v : Table.Triples) {
    bytes.append(static_cast<char>(v & 0xFF));
    bytes.append(static_cast<char>(v >> 8));
  }
  QFile file(FileName);
  // Opening truncates, so after a failed write the previous contents are gone.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void lut3d(int32_t w, int32_t h, uint32_t* px, const char* utf8Path, int32_t opacity) {
  if (!CcPictureOk(w, h, px) || !utf8Path) return;
  const int32_t op = std::clamp(opacity, 0, 100);
  // Returns before the file is looked at, so opacity 0 costs no disk access.
  if (op == 0) return;
  // This pointer must outlive the row loop: it keeps the triples alive even if another thread
  // empties the cache meanwhile.
  const std::shared_ptr<const TLut3D> table = ReadLut3DFile(QString::fromUtf8(utf8Path));
  if (!table) return;
  CorrectionKernels::TLut3DForm form;
  CorrectionKernels::Lut3DFormSet(form, table->Triples.data(), table->N, static_cast<float>(op) / 100.0f);
  for (int32_t y = 0; y < h; ++y) CorrectionKernels::Lut3DRow(form, px + static_cast<size_t>(y) * static_cast<size_t>(w), w);
}

}  // namespace ColorCorrection
