// TBitmap32: the program's 32-bit picture surface. Every picture, title and frame is composed on it.
//
// Pixels are TColor32 values (0xAARRGGBB), rows top-down without padding, bytes B, G, R, A in memory:
// the layout of QImage::Format_ARGB32 on a little-endian machine, not premultiplied. Colours under
// alpha 0 are data and are never dropped.
//
// A bitmap carries the settings with which it is drawn onto another one: its draw mode, combine mode,
// master alpha and resampler. The destination contributes only its clip rectangle. The combine rules
// (FA = source alpha x master alpha / 255, all values as fractions of 255):
//   dmOpaque            all four bytes copied, master alpha ignored;
//   dmBlend + cmBlend   colour = FA*F + (1 - FA)*B, alpha = FA*FA + (1 - FA)*BA;
//   dmBlend + cmMerge   SA = 1 - (1 - FA)*(1 - BA), colour = (FA*F + (1 - FA)*BA*B) / SA, alpha SA
//                       (SA = 0 keeps B).
// Results are rounded to the nearest value (within one step of the real-number rule; below master
// alpha 255 colours are interpolated with FA rounded to a byte). FA = 0 leaves the background as it
// was, an opaque source at master alpha 255 replaces it, and a merge onto alpha 0 at master alpha 255
// copies the source byte for byte.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/Types.h"

class QPainter;

enum TDrawMode : uint8_t { dmOpaque, dmBlend };
enum TCombineMode : uint8_t { cmBlend, cmMerge };

// How a resampler reads neighbours beyond the edge of the sampled area: pamUnsafe and pamSafe clamp
// to the edge (nothing is ever read outside a buffer), pamWrap repeats the picture, pamTransparentEdge
// treats everything outside as transparent (soft, antialiased edges).
enum TPixelAccessMode : uint8_t { pamUnsafe, pamSafe, pamWrap, pamTransparentEdge };

// Nearest: the pixel under the sample point. Linear: bilinear when enlarging, a triangle filter over
// the covered pixels when shrinking. Draft: the average of the covered pixels when shrinking, linear
// when enlarging. Kernel: a separable convolution with the kernel (cubic).
enum class TResamplerClass : uint8_t { TNearestResampler, TLinearResampler, TDraftResampler, TKernelResampler };
enum class TKernelClass : uint8_t { TCubicKernel };

// The resampler of a bitmap: a small value, copied with the bitmap's settings. The interpolating
// resamplers weight colours by alpha, so a transparent neighbour adds no colour (no dark fringes).
struct TResampler {
  TResamplerClass Class = TResamplerClass::TNearestResampler;
  TPixelAccessMode PixelAccessMode = pamSafe;
  TKernelClass Kernel = TKernelClass::TCubicKernel;

  TResampler() = default;
  // A new resampler of the class with default settings.
  explicit TResampler(TResamplerClass cls) : Class(cls) {}
  friend bool operator==(const TResampler&, const TResampler&) = default;
};

// An opaque TColor32 from a TColor (system colours resolved), and back (alpha dropped).
TColor32 Color32(TColor Color);
constexpr TColor32 Color32(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 255) {
  return (static_cast<TColor32>(A) << 24) | (static_cast<TColor32>(R) << 16) | (static_cast<TColor32>(G) << 8) | B;
}
constexpr TColor WinColor(TColor32 Color) {
  return ((Color >> 16) & 0xFF) | (Color & 0xFF00) | ((Color & 0xFF) << 16);
}

// The resampled pixels of the last stretched draw made with it, before they were combined with the
// destination: a draw of the same source pixels onto the same place combines them again instead of
// resampling (a widget repainted over and over with a picture that stays, its background changing).
struct TStretchKeep {
  // What the resampled pixels depend on.
  struct TKey {
    uint64_t Generation = 0;  // the source's ContentGeneration, 0: nothing kept
    TRect DstArea, SrcArea;
    int64_t DstOriginX = 0, DstOriginY = 0;
    double SrcOriginX = 0, SrcOriginY = 0, ScaleX = 0, ScaleY = 0;
    TResampler Resampler;
    bool operator==(const TKey&) const = default;
  };
  TKey Key;
  std::vector<TColor32> Pixels;  // the destination area's rows
};

// A font with the colour the drawing routines use for it.
class TFont : public QFont {
public:
  TFont();
  TFont(const QFont& font);  // NOLINT: a QFont is a TFont of the default colour
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }

private:
  TColor FColor;
};

class TBitmap32 {
public:
  TBitmap32();
  TBitmap32(int32_t Width, int32_t Height);
  ~TBitmap32();
  TBitmap32(const TBitmap32&) = delete;
  TBitmap32& operator=(const TBitmap32&) = delete;

  // --- Size and pixels ---
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  TRect BoundsRect() const { return TRect(0, 0, FWidth, FHeight); }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // Changes the size; a new size zeroes every pixel and resets the clip. The same size changes nothing.
  // A negative side gives an empty bitmap; a size that cannot be allocated raises Exception and leaves
  // the bitmap as it was. Zeroed false leaves the pixels of a new size unset, for a caller that fills
  // every one of them next (one pass over the memory instead of two).
  void SetSize(int32_t Width, int32_t Height, bool Zeroed = true);
  // Fills the whole buffer (the clip does not apply).
  void Clear(TColor32 FillColor);
  // The writable accessors count as a change of the pixels (see ContentGeneration).
  TColor32* Bits() {
    Touch();
    return FBits;
  }
  const TColor32* Bits() const { return FBits; }
  TColor32* ScanLine(int32_t Y) {
    Touch();
    return FBits + static_cast<size_t>(Y) * static_cast<size_t>(FWidth);
  }
  const TColor32* ScanLine(int32_t Y) const {
    return FBits + static_cast<size_t>(Y) * static_cast<size_t>(FWidth);
  }
  // Unchecked access: the caller keeps X and Y inside the bitmap.
  TColor32 Pixel(int32_t X, int32_t Y) const { return ScanLine(Y)[X]; }
  void SetPixel(int32_t X, int32_t Y, TColor32 Value) { ScanLine(Y)[X] = Value; }
  // Checked access: 0 outside the bitmap; the setter writes only inside the clip rectangle.
  TColor32 PixelS(int32_t X, int32_t Y) const;
  void SetPixelS(int32_t X, int32_t Y, TColor32 Value);
  // Sets the alpha byte of every pixel, colours kept.
  void ResetAlpha(uint8_t Alpha = 255);

  // A number that stays the same while size and pixels stay the same, and that no other state of
  // this or any other bitmap ever had: every writable access (Bits, ScanLine, ImageView, SetPixel,
  // and every drawing, fill, copy, turn or resize) marks the pixels changed, and the next call
  // then takes a new number. Caches of encoded pictures are keyed by it. Pixels written through a
  // pointer kept from an earlier writable access are not seen: take the pointer again.
  uint64_t ContentGeneration() const;

  // --- Clip rectangle of drawing onto this bitmap ---
  const TRect& ClipRect() const { return FClipRect; }
  // Intersected with the bitmap; an inverted rectangle gives an empty clip.
  void SetClipRect(const TRect& Value);
  void ResetClipRect() { FClipRect = BoundsRect(); }

  // --- Settings used when this bitmap is drawn ---
  TDrawMode DrawMode() const { return FDrawMode; }
  void SetDrawMode(TDrawMode Value) { FDrawMode = Value; }
  TCombineMode CombineMode() const { return FCombineMode; }
  void SetCombineMode(TCombineMode Value) { FCombineMode = Value; }
  uint8_t MasterAlpha() const { return FMasterAlpha; }
  void SetMasterAlpha(uint8_t Value) { FMasterAlpha = Value; }
  const TResampler& Resampler() const { return FResampler; }
  TResampler& Resampler() { return FResampler; }
  void SetResampler(const TResampler& Value) { FResampler = Value; }

  // --- Copies ---
  // Size, pixels, draw and combine mode, master alpha and resampler settings.
  void Assign(const TBitmap32& Source);
  // Size and pixels only.
  void AssignPixels(const TBitmap32& Source);
  // As Assign, but the pixels move from Source instead of being copied: Source is left empty (its
  // settings kept).
  void AssignTaking(TBitmap32& Source);
  // As AssignPixels, but the pixels move from Source (left empty) instead of being copied; this
  // bitmap's settings stay.
  void TakePixels(TBitmap32& Source);
  // Exchanges size, pixels and clip rectangle with Other; the settings of both stay.
  void SwapPixels(TBitmap32& Other);
  // A QImage (Format_ARGB32, 96 dpi) over this bitmap's own pixels, valid until the size changes.
  // Writing through it writes the bitmap. An empty bitmap gives a null image.
  QImage ImageView();
  // A deep copy as Format_ARGB32 (96 dpi).
  QImage ToImage() const;
  // Takes size and pixels from any QImage: alpha kept (straight, not premultiplied), 255 for images
  // without alpha.
  void FromImage(const QImage& Image);
  // Reads a picture file (format found from its content, no orientation applied, sizes beyond the
  // decode limit refused) into size and pixels as FromImage does. Raises Exception with the reader's
  // message when the file cannot be read; the bitmap is then left as it was.
  void LoadFromFile(const QString& FileName);

  // --- Transfer onto this bitmap, with the source's modes, master alpha and resampler; clipped ---
  void Draw(int32_t DstX, int32_t DstY, const TBitmap32& Src);
  void Draw(int32_t DstX, int32_t DstY, const TRect& SrcRect, const TBitmap32& Src);
  // Stretches SrcRect onto DstRect. Rectangles may lie partly outside either bitmap: the source
  // rectangle is cut to the source and the destination shrinks in proportion. An empty or inverted
  // rectangle draws nothing.
  void Draw(const TRect& DstRect, const TRect& SrcRect, const TBitmap32& Src);
  // The same, keeping the resampled pixels in Keep for the next draw of the same pixels there.
  void Draw(const TRect& DstRect, const TRect& SrcRect, const TBitmap32& Src, TStretchKeep* Keep);
  // The same, seen from the source.
  void DrawTo(TBitmap32& Dst, int32_t DstX = 0, int32_t DstY = 0) const { Dst.Draw(DstX, DstY, *this); }
  void DrawTo(TBitmap32& Dst, const TRect& DstRect) const { Dst.Draw(DstRect, BoundsRect(), *this); }
  void DrawTo(TBitmap32& Dst, const TRect& DstRect, const TRect& SrcRect) const { Dst.Draw(DstRect, SrcRect, *this); }
  // Onto a widget or any other painter: dmOpaque draws the colours without their alpha, dmBlend draws
  // them over the painter's content with the master alpha as opacity.
  void DrawTo(QPainter& Painter, int32_t DstX, int32_t DstY) const;
  // The part SrcRect of this bitmap (held to its bounds) with its top-left corner at DstX, DstY.
  void DrawTo(QPainter& Painter, const TRect& SrcRect, int32_t DstX, int32_t DstY) const;

  // --- Fills (S: inside the clip; T: blended with this bitmap's combine mode) ---
  void FillRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value);
  void FillRectS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value);
  void FillRectS(const TRect& R, TColor32 Value) { FillRectS(R.Left, R.Top, R.Right, R.Bottom, Value); }
  void FillRectT(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value);
  void FillRectTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value);
  void FillRectTS(const TRect& R, TColor32 Value) { FillRectTS(R.Left, R.Top, R.Right, R.Bottom, Value); }
  // One-pixel frames on the columns X1 .. X2 - 1 and the rows Y1 .. Y2 - 1.
  void FrameRectS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value);
  void FrameRectS(const TRect& R, TColor32 Value) { FrameRectS(R.Left, R.Top, R.Right, R.Bottom, Value); }
  void FrameRectTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value);
  void FrameRectTS(const TRect& R, TColor32 Value) { FrameRectTS(R.Left, R.Top, R.Right, R.Bottom, Value); }

  // --- Lines: clipped, from the first point toward the second, the second point itself not drawn ---
  void HorzLineS(int32_t X1, int32_t Y, int32_t X2, TColor32 Value);
  void VertLineS(int32_t X, int32_t Y1, int32_t Y2, TColor32 Value);
  void LineS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value);
  void LineTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Value);
  // An antialiased one-pixel line between float points, combined with the bitmap's combine mode and
  // clipped; the last point is drawn only with L. Coordinates that are not finite draw nothing.
  void LineFS(float X1, float Y1, float X2, float Y2, TColor32 Value, bool L = false);

  // --- Stipple: a colour pattern that runs along stippled lines ---
  // The colour at counter c interpolates Pattern[trunc c] and Pattern[(trunc c + 1) mod n] by the
  // fraction of c; every pixel, drawn or clipped, moves c on by StippleStep (wrapping at n).
  void SetStipple(const std::vector<TColor32>& Pattern);
  const std::vector<TColor32>& Stipple() const { return FStipplePattern; }
  float StippleCounter() const { return FStippleCounter; }
  void SetStippleCounter(float Value) { FStippleCounter = Value; }
  float StippleStep() const { return FStippleStep; }
  void SetStippleStep(float Value) { FStippleStep = Value; }
  // The colour at the counter, then the counter moves on by one step.
  TColor32 GetStippleColor();
  // Stippled, blended lines and frame. The frame runs along the top (left to right), the right side
  // (downward), the bottom (right to left) and the left side (upward), the counter carrying on.
  void HorzLineTSP(int32_t X1, int32_t Y, int32_t X2);
  void VertLineTSP(int32_t X, int32_t Y1, int32_t Y2);
  void FrameRectTSP(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  // A stippled, blended line from the first point toward the second, the second not drawn (the
  // pixels as LineTS walks them; clipped pixels move the counter too).
  void LineTSP(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

  // --- Quarter turns and flips (the clip is reset) ---
  void Rotate90();   // clockwise: the top-left pixel goes to the top right
  void Rotate180();
  void Rotate270();  // counter-clockwise
  void FlipHorz();
  void FlipVert();

  // --- Text at 96 dots per inch, so point sizes give the same pixels on every screen ---
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& Value) { FFont = Value; }
  int32_t TextWidth(const QString& Text) const;
  int32_t TextHeight(const QString& Text) const;
  TSize TextExtent(const QString& Text) const;
  // Draws Text with (X, Y) the top-left of its cell, combined with this bitmap's combine mode inside
  // the clip. AALevel 0 draws aliased, any other level antialiased.
  void RenderText(int32_t X, int32_t Y, const QString& Text, int32_t AALevel, TColor32 Color);

  // --- Change notification ---
  // OnChange is raised by Changed, or once at the end of the outermost update bracket in which
  // Changed was called.
  std::function<void(TBitmap32&)> OnChange;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Changed();
  int32_t UpdateCount() const { return FUpdateCount; }

  // --- The bitmap's own lock, for bitmaps shared between threads ---
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

private:
  // Draw and combine mode, master alpha and resampler from Source; notifies a change.
  void AssignSettings(const TBitmap32& Source);
  // Zeroed pixels unless the caller writes every one of them at once (Zeroed false).
  void Allocate(int32_t Width, int32_t Height, bool Zeroed = true);
  void Turn(bool Clockwise);
  void DrawUnscaled(int64_t DstX, int64_t DstY, const TRect& SrcRect, const TBitmap32& Src);
  void FillSpanRect(const TRect& Area, TColor32 Value, bool Blended);
  void StippledSpan(int32_t X, int32_t Y, int32_t Dx, int32_t Dy, int32_t Count);
  // Marks size or pixels changed (ContentGeneration).
  void Touch() { FTouched.store(true, std::memory_order_relaxed); }

  std::unique_ptr<TColor32[]> FBuffer;
  TColor32* FBits = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  TRect FClipRect;
  TDrawMode FDrawMode = dmOpaque;
  TCombineMode FCombineMode = cmBlend;
  uint8_t FMasterAlpha = 255;
  TResampler FResampler;
  TFont FFont;
  std::vector<TColor32> FStipplePattern;
  float FStippleCounter = 0;
  float FStippleStep = 1;
  int32_t FUpdateCount = 0;
  bool FModified = false;
  mutable std::atomic<bool> FTouched{true};
  mutable std::atomic<uint64_t> FGeneration{0};
  std::recursive_mutex FLock;
};

// Sets a bitmap's combine mode for the life of the guard and restores the previous one, also when
// the work in between raises an exception.
class TCombineModeGuard {
public:
  TCombineModeGuard(TBitmap32& Bitmap, TCombineMode Mode) : FBitmap(Bitmap), FSaved(Bitmap.CombineMode()) {
    Bitmap.SetCombineMode(Mode);
  }
  ~TCombineModeGuard() { FBitmap.SetCombineMode(FSaved); }
  TCombineModeGuard(const TCombineModeGuard&) = delete;
  TCombineModeGuard& operator=(const TCombineModeGuard&) = delete;

private:
  TBitmap32& FBitmap;
  TCombineMode FSaved;
};

// Keeps a bitmap's clip rectangle for the life of the guard and puts it back, also when the work
// in between raises an exception.
class TClipRectGuard {
public:
  explicit TClipRectGuard(TBitmap32& Bitmap) : FBitmap(Bitmap), FSaved(Bitmap.ClipRect()) {}
  ~TClipRectGuard() { FBitmap.SetClipRect(FSaved); }
  TClipRectGuard(const TClipRectGuard&) = delete;
  TClipRectGuard& operator=(const TClipRectGuard&) = delete;

private:
  TBitmap32& FBitmap;
  TRect FSaved;
};

// An owning list of bitmaps.
class TBitmap32List {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TBitmap32& Add();
  TBitmap32& Bitmap(int32_t Index) { return *FItems.at(static_cast<size_t>(Index)); }
  const TBitmap32& Bitmap(int32_t Index) const { return *FItems.at(static_cast<size_t>(Index)); }
  TBitmap32& operator[](int32_t Index) { return Bitmap(Index); }
  void Delete(int32_t Index);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TBitmap32>> FItems;
};
