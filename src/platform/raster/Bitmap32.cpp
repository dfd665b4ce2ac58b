/*
 * Manages the pixel memory of bitmaps: sizing, copying, moving, turning, exchange with QImage and
 * painting through a QPainter. FBuffer owns the memory and FBits is the plain pointer used to
 * reach it, so the two change together, along with width and height. Operations on the whole
 * bitmap mark it through Touch, which makes ContentGeneration take a new number, and finish in
 * Changed, which raises OnChange or, inside BeginUpdate and EndUpdate, leaves it to the outermost
 * EndUpdate. A change of size also resets the clip rectangle, which has to lie inside the bitmap.
 */
#include "platform/raster/Bitmap32.h"
#include "platform/raster/ResampleKernels.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <new>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/Exceptions.h"
#include "platform/raster/PictureReader.h"
#include "platform/widgets/SystemColors.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "TBitmap32 shares its pixels with QImage::Format_ARGB32, which is B, G, R, A in memory only on "
              "little-endian machines");

namespace {

// 96 dots per inch: point sizes of fonts give the same pixels whatever the screen says.
constexpr int kDotsPerMeter = 3780;

// The most a bitmap may take: the machine's physical memory. Larger requests are refused before
// anything is allocated.
uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // With no usable answer from the system this limit drops out, and the PTRDIFF_MAX test in
  // Allocate still applies.
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

[[noreturn]] void RaiseBitmapTooLarge(int32_t Width, int32_t Height) {
  throw Exception(QStringLiteral("Not enough memory for a bitmap of %1 x %2 pixels").arg(Width).arg(Height));
}

// An uninitialised pixel buffer of a size that already exists (a turned copy).
std::unique_ptr<TColor32[]> NewPixels(int32_t Width, int32_t Height) {
  TColor32* p = new (std::nothrow) TColor32[static_cast<size_t>(Width) * static_cast<size_t>(Height)];
  if (!p) RaiseBitmapTooLarge(Width, Height);
  return std::unique_ptr<TColor32[]>(p);
}

}  // namespace

TColor32 Color32(TColor Color) {
  const TColor c = ColorToRGB(Color);
  // TColor has red in its lowest byte and blue in its third, so those two trade places while green
  // stays: 0x00332211 becomes 0xFF112233.
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TFont::TFont() : FColor(clWindowText) {}
TFont::TFont(const QFont& font) : QFont(font), FColor(clWindowText) {}

TBitmap32::TBitmap32() = default;

TBitmap32::TBitmap32(int32_t Width, int32_t Height) { SetSize(Width, Height); }

TBitmap32::~TBitmap32() = default;

uint64_t TBitmap32::ContentGeneration() const {
  // Numbers are never handed out twice, so a number names one state of one bitmap.
  static std::atomic<uint64_t> Next{0};
  // The exchange reads and clears the mark in one step, so a Touch that comes later is kept for
  // the next call. Numbers start at 1, which leaves 0 to mean "no number yet" here and "nothing
  // kept" in TStretchKeep.
  if (FTouched.exchange(false, std::memory_order_acq_rel) || FGeneration.load(std::memory_order_acquire) == 0)
    FGeneration.store(Next.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
  return FGeneration.load(std::memory_order_acquire);
}

// Leaves the clip rectangle and OnChange to the caller. Size and pointers change only once the new
// memory is there, so a refused size keeps the old picture; until then both buffers exist at once.
void TBitmap32::Allocate(int32_t Width, int32_t Height, bool Zeroed) {
  Touch();
  if (Width <= 0 || Height <= 0) {
    FBuffer.reset();
    FBits = nullptr;
    FWidth = 0;
    FHeight = 0;
    return;
  }
  // The tests below run left to right and fill count and bytes on the way, so bytes is compared
  // only when both products fit. The widest row allowed is 536870911 pixels, or 2147483644 bytes.
  uint64_t count = 0;
  uint64_t bytes = 0;
  // A row must stay addressable by a QImage (bytes per line in an int).
  if (Width > INT32_MAX / 4 ||
      __builtin_mul_overflow(static_cast<uint64_t>(Width), static_cast<uint64_t>(Height), &count) ||
      __builtin_mul_overflow(count, static_cast<uint64_t>(sizeof(TColor32)), &bytes) ||
      bytes > static_cast<uint64_t>(PTRDIFF_MAX) || bytes > PhysicalMemoryBytes())
    RaiseBitmapTooLarge(Width, Height);
  // The trailing () zeroes the pixels; without it they are indeterminate. A failed nothrow request
  // gives null, which becomes the Exception naming the size.
  TColor32* p = Zeroed ? new (std::nothrow) TColor32[count]() : new (std::nothrow) TColor32[count];
  if (!p) RaiseBitmapTooLarge(Width, Height);
  FBuffer.reset(p);
  FBits = p;
  FWidth = Width;
  FHeight = Height;
}

void TBitmap32::SetSize(int32_t Width, int32_t Height, bool Zeroed) {
  // Sizes without pixels all become 0 x 0, so asking for -5 x 10 on an empty bitmap compares equal
  // below and raises no OnChange.
  if (Width <= 0 || Height <= 0) Width = Height = 0;
  if (Width == FWidth && Height == FHeight) return;
  Allocate(Width, Height, Zeroed);
  ResetClipRect();
  Changed();
}

void TBitmap32::Clear(TColor32 FillColor) {
  if (Empty()) return;
  Touch();
  std::fill_n(FBits, static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight), FillColor);
  Changed();
}

TColor32 TBitmap32::PixelS(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return Pixel(X, Y);
}

void TBitmap32::SetPixelS(int32_t X, int32_t Y, TColor32 Value) {
  // The clip rectangle lies inside the bitmap, so this test also provides the bounds that the
  // unchecked SetPixel needs. OnChange is not raised for single pixels.
  if (X < FClipRect.Left || Y < FClipRect.Top || X >= FClipRect.Right || Y >= FClipRect.Bottom) return;
  SetPixel(X, Y, Value);
}

void TBitmap32::ResetAlpha(uint8_t Alpha) {
  const size_t n = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight);
  const TColor32 a = static_cast<TColor32>(Alpha) << 24;
  Touch();
  for (size_t i = 0; i < n; ++i) FBits[i] = (FBits[i] & 0x00FFFFFFu) | a;
  Changed();
}

void TBitmap32::SetClipRect(const TRect& Value) {
  TRect r(std::max(Value.Left, 0), std::max(Value.Top, 0), std::min(Value.Right, FWidth),
          std::min(Value.Bottom, FHeight));
  // On a bitmap 40 wide, a range of 60 to 80 has just become 60 to 40; raising Right to 60 makes
  // it empty instead of inverted.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  FClipRect = r;
}

void TBitmap32::AssignPixels(const TBitmap32& Source) {
  if (&Source == this) return;
  // With equal sizes the buffer and the clip rectangle are kept. Otherwise the new pixels can stay
  // unset, because the copy below fills them all.
  if (Source.FWidth != FWidth || Source.FHeight != FHeight) {
    Allocate(Source.FWidth, Source.FHeight, false);
    ResetClipRect();
  }
  Touch();
  if (!Empty())
    std::memcpy(FBits, Source.FBits, static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight) * sizeof(TColor32));
  Changed();
}

void TBitmap32::TakePixels(TBitmap32& Source) {
  if (&Source == this) return;
  Touch();
  Source.Touch();
  // Has to be worked out before this bitmap's own size is overwritten.
  const bool Resized = Source.FWidth != FWidth || Source.FHeight != FHeight;
  FBuffer = std::move(Source.FBuffer);
  FBits = Source.FBits;
  FWidth = Source.FWidth;
  FHeight = Source.FHeight;
  if (Resized) ResetClipRect();
  // Moving FBuffer clears only the owner. The plain pointer and the size must be cleared by hand,
  // or Source would go on using memory that now belongs to this bitmap.
  Source.FBits = nullptr;
  Source.FWidth = 0;
  Source.FHeight = 0;
  Source.ResetClipRect();
  Source.Changed();
  Changed();
}

void TBitmap32::SwapPixels(TBitmap32& Other) {
  if (&Other == this) return;
  Touch();
  Other.Touch();
  std::swap(FBuffer, Other.FBuffer);
  std::swap(FBits, Other.FBits);
  std::swap(FWidth, Other.FWidth);
  std::swap(FHeight, Other.FHeight);
  // The clip rectangle was cut to the size of its pixels, so it travels with them.
  std::swap(FClipRect, Other.FClipRect);
  Other.Changed();
  Changed();
}

void TBitmap32::AssignTaking(TBitmap32& Source) {
  if (&Source == this) return;
  // Both steps call Changed; the bracket joins them into one OnChange, raised when pixels and
  // settings are both in place. Source is outside the bracket and reports its own change from
  // within TakePixels.
  BeginUpdate();
  TakePixels(Source);
  AssignSettings(Source);
  EndUpdate();
}

void TBitmap32::Assign(const TBitmap32& Source) {
  if (&Source == this) return;
  BeginUpdate();
  AssignPixels(Source);
  AssignSettings(Source);
  EndUpdate();
}

void TBitmap32::AssignSettings(const TBitmap32& Source) {
  FDrawMode = Source.FDrawMode;
  FCombineMode = Source.FCombineMode;
  FMasterAlpha = Source.FMasterAlpha;
  FResampler = Source.FResampler;
  Changed();
}

QImage TBitmap32::ImageView() {
  if (Empty()) return QImage();
  // Marks the bitmap once, when the view is made. Writes through it after a later
  // ContentGeneration call go unnoticed, so take a new view for them.
  Touch();
  QImage image(reinterpret_cast<uchar*>(FBits), FWidth, FHeight, FWidth * 4, QImage::Format_ARGB32);
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  return image;
}

QImage TBitmap32::ToImage() const {
  if (Empty()) return QImage();
  QImage image(FWidth, FHeight, QImage::Format_ARGB32);
  for (int32_t y = 0; y < FHeight; ++y)
    std::memcpy(image.scanLine(y), ScanLine(y), static_cast<size_t>(FWidth) * sizeof(TColor32));
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  return image;
}

void TBitmap32::FromImage(const QImage& Image) {
  if (Image.isNull()) {
    SetSize(0, 0);
    return;
  }
  // Conversions to Format_ARGB32 keep straight alpha; a premultiplied picture is turned back once.
  const QImage source = (Image.format() == QImage::Format_ARGB32 || Image.format() == QImage::Format_RGB32)
                            ? Image
                            : Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                            : QImage::Format_RGB32);
  BeginUpdate();
  // An image from this bitmap's own ImageView has the same size, so the buffer it points into is
  // not replaced and the loop below writes the pixels onto themselves.
  if (source.width() != FWidth || source.height() != FHeight) {
    Allocate(source.width(), source.height(), false);
    ResetClipRect();
  }
  // The top byte of Format_RGB32 is forced to 255; for Format_ARGB32 the OR with 0 keeps the
  // alpha.
  const TColor32 alpha = source.format() == QImage::Format_RGB32 ? 0xFF000000u : 0;
  for (int32_t y = 0; y < FHeight; ++y) {
    const TColor32* s = reinterpret_cast<const TColor32*>(source.constScanLine(y));
    TColor32* d = ScanLine(y);
    for (int32_t x = 0; x < FWidth; ++x) d[x] = s[x] | alpha;
  }
  Changed();
  EndUpdate();
}

void TBitmap32::LoadFromFile(const QString& FileName) {
  QImageReader reader;
  SetUpPictureReader(reader, FileName);
  QString error;
  const QImage image = ReadPicture(reader, &error);
  // The picture is fully decoded before FromImage touches anything, so a failure here changes
  // nothing.
  if (image.isNull()) throw Exception(error);
  FromImage(image);
}

void TBitmap32::DrawTo(QPainter& Painter, int32_t DstX, int32_t DstY) const {
  DrawTo(Painter, BoundsRect(), DstX, DstY);
}

void TBitmap32::DrawTo(QPainter& Painter, const TRect& SrcRect, int32_t DstX, int32_t DstY) const {
  if (Empty()) return;
  const int32_t L = std::clamp(SrcRect.Left, 0, FWidth), T = std::clamp(SrcRect.Top, 0, FHeight);
  const int32_t W = std::clamp(SrcRect.Right, 0, FWidth) - L, H = std::clamp(SrcRect.Bottom, 0, FHeight) - T;
  if (W <= 0 || H <= 0) return;
  // Cutting the left or top edge moves the target by the same amount: with SrcRect.Left at -5 and
  // DstX at 10, column 0 lands at 15.
  DstX += L - SrcRect.Left;
  DstY += T - SrcRect.Top;
  const uchar* first = reinterpret_cast<const uchar*>(FBits + static_cast<size_t>(T) * FWidth + L);
  if (FDrawMode == dmOpaque) {
    // The colours alone. Format_RGB32 wants a top byte of 0xFF: pixels that all have it are drawn
    // straight from our memory, others through a copy that sets it.
    bool opaqueAlready = true;
    for (int32_t y = T; y < T + H && opaqueAlready; ++y) opaqueAlready = ResampleKernels::RowOpaque(ScanLine(y) + L, W);
    if (opaqueAlready) {
      const QImage view(first, W, H, FWidth * 4, QImage::Format_RGB32);
      Painter.drawImage(DstX, DstY, view);
      return;
    }
    // The copy goes into one picture per thread kept from draw to draw: a widget repainted often
    // (the timeline) would otherwise have fresh memory mapped and faulted in for every paint.
    thread_local QImage opaque;
    // The kept picture only grows, each side separately: after draws of 100 x 50 and 60 x 80 it is
    // 100 x 80. The drawImage call below therefore names the W x H corner that was just filled.
    if (opaque.width() < W || opaque.height() < H)
      opaque = QImage(std::max(W, opaque.width()), std::max(H, opaque.height()), QImage::Format_RGB32);
    for (int32_t y = 0; y < H; ++y) {
      const TColor32* s = ScanLine(T + y) + L;
      TColor32* d = reinterpret_cast<TColor32*>(opaque.scanLine(y));
      int32_t x = 0;
#if defined(__SSE2__)
      const __m128i top = _mm_set1_epi32(int32_t(0xFF000000u));
      // Unaligned loads and stores are needed because L can be any column. For W = 10 this loop
      // does 8 pixels and the plain one after it the last 2.
      for (; x + 4 <= W; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), top));
#endif
      for (; x < W; ++x) d[x] = s[x] | 0xFF000000u;
    }
    Painter.drawImage(QPoint(DstX, DstY), opaque, QRect(0, 0, W, H));
    return;
  }
  // A read-only view of our own pixels.
  const QImage view(first, W, H, FWidth * 4, QImage::Format_ARGB32);
  const qreal oldOpacity = Painter.opacity();
  // Multiplies into the painter's own opacity instead of replacing it: 0.5 with a master alpha of
  // 51 gives 0.1. The old value is put back afterwards.
  Painter.setOpacity(oldOpacity * FMasterAlpha / 255.0);
  Painter.drawImage(DstX, DstY, view);
  Painter.setOpacity(oldOpacity);
}

void TBitmap32::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0 && FModified) {
    // Cleared before the handler runs, so changes the handler makes in a bracket of its own are
    // recorded afresh.
    FModified = false;
    if (OnChange) OnChange(*this);
  }
}

void TBitmap32::Changed() {
  Touch();
  if (FUpdateCount > 0) {
    FModified = true;
    return;
  }
  if (OnChange) OnChange(*this);
}

// --- Quarter turns and flips ---

void TBitmap32::Turn(bool Clockwise) {
  if (Empty()) return;
  const int32_t w = FWidth, h = FHeight;
  // Allocated before any member changes, so a failure leaves the bitmap unturned.
  std::unique_ptr<TColor32[]> turned = NewPixels(w, h);
  // Clockwise, source (x, y) goes to (h - 1 - y, x) in a bitmap h wide; counter-clockwise to
  // (y, w - 1 - x).
  // The pixels move in square tiles, so that the column each source row is written down stays in
  // the cache for the rows that follow it.
  const ptrdiff_t step = Clockwise ? h : -static_cast<ptrdiff_t>(h);
  constexpr int32_t Tile = 32;
  TColor32* d = turned.get();
  for (int32_t y0 = 0; y0 < h; y0 += Tile) {
    const int32_t y1 = std::min(h, y0 + Tile);
    for (int32_t x0 = 0; x0 < w; x0 += Tile) {
      const int32_t x1 = std::min(w, x0 + Tile);
      for (int32_t y = y0; y < y1; ++y) {
        const TColor32* s = ScanLine(y);
        ptrdiff_t i = (Clockwise ? h - 1 - y : y + static_cast<ptrdiff_t>(w - 1) * h) + x0 * step;
        for (int32_t x = x0; x < x1; ++x, i += step) d[i] = s[x];
      }
    }
  }
  Touch();
  FBuffer = std::move(turned);
  FBits = FBuffer.get();
  FWidth = h;
  FHeight = w;
  ResetClipRect();
  Changed();
}

void TBitmap32::Rotate90() { Turn(true); }

void TBitmap32::Rotate270() { Turn(false); }

void TBitmap32::Rotate180() {
  if (Empty()) return;
  Touch();
  // Rows have no padding, so reversing the buffer as one run turns both axes: in a 3 x 2 bitmap
  // index 0, the pixel (0, 0), goes to index 5, which is (2, 1).
  std::reverse(FBits, FBits + static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight));
  ResetClipRect();
  Changed();
}

void TBitmap32::FlipHorz() {
  if (Empty()) return;
  for (int32_t y = 0; y < FHeight; ++y) std::reverse(ScanLine(y), ScanLine(y) + FWidth);
  ResetClipRect();
  Changed();
}

void TBitmap32::FlipVert() {
  if (Empty()) return;
  // The two rows meet in the middle; with an odd height the centre row stays where it is.
  for (int32_t top = 0, bottom = FHeight - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(ScanLine(top), ScanLine(top) + FWidth, ScanLine(bottom));
  ResetClipRect();
  Changed();
}

// --- List ---

TBitmap32& TBitmap32List::Add() {
  // Each bitmap has its own allocation, so references returned earlier survive later growth of the
  // list.
  FItems.push_back(std::make_unique<TBitmap32>());
  return *FItems.back();
}

void TBitmap32List::Delete(int32_t Index) {
  // An index outside the list is ignored here, whereas Bitmap raises an exception through at().
  if (Index < 0 || Index >= Count()) return;
  FItems.erase(FItems.begin() + Index);
}
