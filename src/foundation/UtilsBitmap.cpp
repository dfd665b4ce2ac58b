/*
 * Converts pictures between QImage-based bitmaps and TBitmap32, and resizes, crops, scales and
 * samples them. The resizing routines that take a TBitmap32 end in StretchBitmap32Into, which
 * draws a source over a cleared destination; the QImage and TPicture routines reach it by passing
 * through a scratch TBitmap32 in ScaleGraphic. Scale factors become pixel counts in ScaledLength,
 * which throws on a result outside the range of int32_t. What happens to the alpha byte differs
 * from one conversion to the next, so they are not interchangeable.
 */
#include "foundation/UtilsBitmap.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "foundation/UtilsGeometry.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ImageWidgets.h"
#include "platform/widgets/SystemColors.h"

namespace {

// A picture as 32-bit pixels of straight alpha: Format_ARGB32 and Format_RGB32 as they are (the latter's
// top byte is 0xFF), any other picture with alpha as Format_ARGB32, any without as Format_RGB32.
QImage As32Bit(const QImage& Image) {
  if (Image.format() == QImage::Format_ARGB32 || Image.format() == QImage::Format_RGB32) return Image;
  return Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Copies the four bytes of every pixel of a 32-bit image into Bitmap32 (same size).
void CopyRows(const QImage& Image, TBitmap32& Bitmap32) {
  // The sizes are not checked here: Image must have at least the rows and columns of Bitmap32.
  // Going row by row keeps the copy independent of how many bytes each image has per line.
  for (int32_t y = 0; y < Bitmap32.Height(); ++y)
    std::memcpy(Bitmap32.ScanLine(y), Image.constScanLine(y), static_cast<size_t>(Bitmap32.Width()) * 4);
}

// The contain fit of ResizeBitmap32: the fitted side rounded first, then the corners of the centred
// float rectangle, the size being the difference of the rounded corners.
TSize FittedSize(int32_t Width, int32_t Height, int32_t BoxWidth, int32_t BoxHeight) {
  // A side of zero or less returns the box unchanged, which also keeps the divisions below away
  // from zero. Example: 1920x1080 in a 640x480 box has ab 1.78 against 1.33, so the full width is
  // used, h = Round(640 / 1.78) = 360, top = 60, and the result is 640x360.
  if (Width <= 0 || Height <= 0 || BoxWidth <= 0 || BoxHeight <= 0) return TSize(BoxWidth, BoxHeight);
  const double ab = static_cast<double>(Width) / Height;
  const double W = BoxWidth, H = BoxHeight;
  TFloatRect r;
  if (ab > W / H) {
    const double h = static_cast<double>(Round(W / ab));
    const double top = (H - h) / 2;
    r = TFloatRect(0, static_cast<float>(top), static_cast<float>(W), static_cast<float>(top + h));
  } else {
    const double w = static_cast<double>(Round(H / (static_cast<double>(Height) / Width)));
    const double left = (W - w) / 2;
    r = TFloatRect(static_cast<float>(left), 0, static_cast<float>(left + w), static_cast<float>(H));
  }
  const TRect rounded = RoundFloatRect(r);
  return TSize(rounded.Width(), rounded.Height());
}

// Scales a graphic to Width x Height through a scratch TBitmap32 and writes it back in its own format:
// a picture with alpha keeps it, one without stays opaque.
void ScaleGraphic(QImage& Graphic, int32_t Width, int32_t Height) {
  if (Graphic.isNull() || Graphic.width() <= 0 || Graphic.height() <= 0) return;
  const bool hasAlpha = Graphic.hasAlphaChannel();
  TBitmap32 scratch;
  if (hasAlpha) PngImageToBitmap32(Graphic, scratch);
  else scratch.FromImage(Graphic);
  ResizeBitmap32(&scratch, Width, Height, false);
  if (hasAlpha) {
    Bitmap32ToPngImage(scratch, Graphic);
    return;
  }
  // Forces every pixel opaque after the resampling, whatever alpha it left, because the picture
  // had no alpha to begin with.
  scratch.ResetAlpha(255);
  const QImage::Format format = Graphic.format();
  const QImage scaled = scratch.ToImage();
  // Resampling mixes neighbouring colours, so a palette or one-bit picture comes back as RGB32
  // instead of being squeezed into few colours again.
  if (format == QImage::Format_ARGB32 || format == QImage::Format_Indexed8 || format == QImage::Format_Mono ||
      format == QImage::Format_MonoLSB)
    Graphic = scaled.convertToFormat(QImage::Format_RGB32);
  else
    Graphic = scaled.convertToFormat(format);
}

}  // namespace

// --- Conversions ---

void BitmapToBitmap32(const TBitmap& Bitmap, TBitmap32& Bitmap32) {
  Bitmap32.BeginUpdate();
  Bitmap32.SetSize(Bitmap.width(), Bitmap.height());
  // A bitmap without an alpha channel ends with alpha 0 here, whereas CopyBitmapToBitmap32 leaves
  // it at 255: opaque red gives 0x00FF0000 here and 0xFFFF0000 there.
  Bitmap32.ResetAlpha(0);
  if (!Bitmap32.Empty()) {
    if (Bitmap.hasAlphaChannel()) {
      CopyRows(As32Bit(Bitmap), Bitmap32);
    } else {
      // Colours only; the alpha bytes stay 0.
      const QImage rgb = Bitmap.convertToFormat(QImage::Format_RGB32);
      for (int32_t y = 0; y < Bitmap32.Height(); ++y) {
        const TColor32* s = reinterpret_cast<const TColor32*>(rgb.constScanLine(y));
        TColor32* d = Bitmap32.ScanLine(y);
        for (int32_t x = 0; x < Bitmap32.Width(); ++x) d[x] = s[x] & 0x00FFFFFFu;
      }
    }
  }
  Bitmap32.Changed();
  Bitmap32.EndUpdate();
}

void CopyBitmapToBitmap32(const TBitmap& Bitmap, TBitmap32& Bitmap32) {
  // Converted before the destination is touched, so the size comparison and the row copy work on
  // the same 32-bit image. The destination is resized only when its size differs, and all four
  // bytes of each pixel are then overwritten.
  const QImage source = As32Bit(Bitmap);
  Bitmap32.BeginUpdate();
  if (source.width() != Bitmap32.Width() || source.height() != Bitmap32.Height()) {
    Bitmap32.SetSize(source.width(), source.height());
    Bitmap32.ResetAlpha(255);
  }
  if (!Bitmap32.Empty()) CopyRows(source, Bitmap32);
  Bitmap32.Changed();
  Bitmap32.EndUpdate();
}

void BitmapToPngImage(const TBitmap& Bitmap, TPngImage& Png) {
  if (Bitmap.isNull()) {
    Png = QImage();
    return;
  }
  // The top byte of every pixel becomes its alpha, whatever the bitmap's format says of it.
  const QImage source = As32Bit(Bitmap);
  // The bytes are copied into a fresh ARGB32 image because convertToFormat would set the alpha of
  // an RGB32 picture to 255. A top byte of 0x80 in an RGB32 bitmap thus becomes alpha 128.
  QImage png(source.width(), source.height(), QImage::Format_ARGB32);
  for (int y = 0; y < png.height(); ++y) std::memcpy(png.scanLine(y), source.constScanLine(y), static_cast<size_t>(png.width()) * 4);
  Png = png;
}

void Bitmap32ToPngImage(const TBitmap32& Bitmap32, TGraphic& Png) { Png = Bitmap32.ToImage(); }

void PngImageToBitmap32(const TPngImage& Png, TBitmap32& Bitmap32) { Bitmap32.FromImage(Png); }

// A TColor holds red in its lowest byte, the reverse of a QRgb: 0x00FF8000 gives red 0, green 128,
// blue 255.
TRGBTriple ColorToRGBTriple(TColor Color) {
  const TColor c = ColorToRGB(Color);
  TRGBTriple t;
  t.rgbtRed = static_cast<uint8_t>(c & 0xFF);
  t.rgbtGreen = static_cast<uint8_t>((c >> 8) & 0xFF);
  t.rgbtBlue = static_cast<uint8_t>((c >> 16) & 0xFF);
  return t;
}

// Expects pixel rows written back to back, 3 * width bytes each, and moves them to the 4-byte
// aligned rows of a QImage. With width 5 a row has 15 bytes and the stride is 16, so row 2 moves
// from offset 30 to 32 and row 1 from 15 to 16. Widths divisible by 4 need no padding, and row 0
// is already in place. Run it once per filled bitmap: a second run would shift rows that are
// already aligned. memmove is needed because the old and new place of a row can overlap.
void FixPackedBitmapRows(TBitmap& Bitmap) {
  if (Bitmap.format() != QImage::Format_BGR888 && Bitmap.format() != QImage::Format_RGB888) return;
  const int w = Bitmap.width(), h = Bitmap.height();
  if (w % 4 == 0 || h <= 1) return;
  const size_t packed = static_cast<size_t>(w) * 3;
  const size_t stride = static_cast<size_t>(Bitmap.bytesPerLine());
  uchar* bits = Bitmap.bits();
  // From the last row backwards, so no row is overwritten before it has moved.
  for (int i = h - 1; i >= 1; --i) std::memmove(bits + stride * static_cast<size_t>(i), bits + packed * static_cast<size_t>(i), packed);
}

// --- Resizing and cropping ---

void StretchBitmap32Into(TBitmap32& Src, TBitmap32& Dst, int32_t Width, int32_t Height) {
  // Src and Dst must be different bitmaps, since Dst is resized and cleared before Src is read.
  // Src is not const because its combine mode is switched during the drawing; the inner scope ends
  // the guard as soon as the drawing is done.
  Dst.BeginUpdate();
  Dst.SetSize(Width, Height, false);
  Dst.Clear(0);
  if (!Dst.Empty() && !Src.Empty()) {
    // The whole of the resized bitmap receives the picture, whatever its clip.
    const TRect clip = Dst.ClipRect();
    Dst.ResetClipRect();
    {
      // Merging onto transparent black writes the resampled pixel itself; blending would darken and
      // fade every half-transparent pixel (colour x FA, alpha FA squared).
      TCombineModeGuard merge(Src, Src.DrawMode() == dmBlend ? cmMerge : Src.CombineMode());
      Dst.Draw(Dst.BoundsRect(), Src.BoundsRect(), Src);
    }
    Dst.SetClipRect(clip);
  }
  Dst.EndUpdate();
}

// Works in place by moving the pixels into a temporary bitmap and drawing them back with linear
// resampling. The clip is read first, before the move and the resizing can change it.
void ResampleBitmap32(TBitmap32& Bitmap, int32_t Width, int32_t Height) {
  // The old pixels move to the source bitmap (no copy); the settings are copied.
  const bool SameSize = Bitmap.Width() == Width && Bitmap.Height() == Height;
  const TRect Clip = Bitmap.ClipRect();
  Bitmap.BeginUpdate();
  TBitmap32 old;
  old.AssignTaking(Bitmap);
  old.SetResampler(TResampler(TResamplerClass::TLinearResampler));
  StretchBitmap32Into(old, Bitmap, Width, Height);
  // A bitmap that keeps its size keeps its clip, as SetSize leaves it then.
  if (SameSize) Bitmap.SetClipRect(Clip);
  Bitmap.EndUpdate();
}

bool ResizeBitmap32(TBitmap32* Bitmap, int32_t Width, int32_t Height, bool Fit) {
  if (!Bitmap) return false;
  // The comparison uses the requested box, before Fit narrows it. A 640x360 bitmap fitted into
  // 640x480 therefore passes this test, gets 640x360 from FittedSize and is resampled at its own
  // size, the case SameSize covers in ResampleBitmap32.
  if (Bitmap->Width() == Width && Bitmap->Height() == Height) return true;
  if (Fit) {
    const TSize size = FittedSize(Bitmap->Width(), Bitmap->Height(), Width, Height);
    Width = size.cx;
    Height = size.cy;
  }
  ResampleBitmap32(*Bitmap, Width, Height);
  return true;
}

bool ResizeBitmap32Into(TBitmap32* Source, TBitmap32* Destination, int32_t Width, int32_t Height, bool Fit) {
  if (!Source || !Destination) return false;
  if (Source->Width() == Width && Source->Height() == Height) {
    Destination->Assign(*Source);
    return true;
  }
  if (Fit) {
    const TSize size = FittedSize(Source->Width(), Source->Height(), Width, Height);
    Width = size.cx;
    Height = size.cy;
  }
  // Resizing a bitmap into itself needs a copy, because StretchBitmap32Into clears the destination
  // before it reads the source.
  if (Source == Destination) {
    TBitmap32 copy;
    copy.Assign(*Source);
    Destination->SetResampler(TResampler(copy.Resampler().Class));
    StretchBitmap32Into(copy, *Destination, Width, Height);
  } else {
    Destination->SetResampler(TResampler(Source->Resampler().Class));
    StretchBitmap32Into(*Source, *Destination, Width, Height);
  }
  return true;
}

void CropBitmap32ByFractions(TBitmap32& Bitmap, const TFloatRect& Fractions) {
  const float f[4] = {Fractions.Left, Fractions.Top, Fractions.Right, Fractions.Bottom};
  for (float v : f)
    if (std::isnan(v)) return;
  // Clamping to 0..1 keeps the rectangle inside the bitmap, which the unchecked row copy below
  // relies on. Example: 200x100 with fractions 0.25, 0, 0.75, 1 gives columns 50 to 150 and all
  // rows, a 100x100 result.
  const auto cut = [](float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); };
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  const TRect r(static_cast<int32_t>(Round(w * cut(f[0]))), static_cast<int32_t>(Round(h * cut(f[1]))),
                static_cast<int32_t>(Round(w * cut(f[2]))), static_cast<int32_t>(Round(h * cut(f[3]))));
  // A rectangle covering the whole bitmap needs no work, and an empty or reversed one leaves the
  // bitmap as it was.
  if (!(r.Left > 0 || r.Top > 0 || r.Right < w || r.Bottom < h)) return;
  if (r.IsEmpty()) return;
  TBitmap32 part(r.Width(), r.Height());
  for (int32_t y = 0; y < part.Height(); ++y)
    std::memcpy(part.ScanLine(y), Bitmap.ScanLine(r.Top + y) + r.Left, static_cast<size_t>(part.Width()) * 4);
  Bitmap.AssignPixels(part);
}

// --- Scaling of pictures ---

int32_t ScaledLength(int32_t Length, double Factor) {
  // Under the default rounding mode halves go to the even number: 5 * 0.5 = 2.5 gives 2, 3 * 0.5 =
  // 1.5 gives 2. A small factor can give 0. The negated test also catches NaN, which fails both
  // comparisons.
  const double v = std::nearbyint(Length * Factor);
  if (!(v >= 0 && v <= INT32_MAX))
    throw Exception(QStringLiteral("A picture of %1 pixels cannot be scaled by %2").arg(Length).arg(Factor));
  return static_cast<int32_t>(v);
}

bool UsableScaleFactor(double Factor) { return std::isfinite(Factor) && Factor > 0; }

void ResizePicture(TPicture& Picture, int32_t Width, int32_t Height) {
  if (Picture.Empty() || Picture.Width() <= 0 || Picture.Height() <= 0) return;
  QImage graphic = Picture.Graphic();
  ScaleGraphic(graphic, Width, Height);
  // Read before SetGraphic and put back after it, so the setting survives the change of graphic.
  const bool transparent = Picture.Transparent();
  Picture.SetGraphic(graphic);
  Picture.SetTransparent(transparent);
}

// Both lengths are computed before the picture is touched, so an exception from ScaledLength
// leaves it unchanged.
void ScalePicture(TPicture& Picture, double Factor) {
  if (Picture.Empty()) return;
  ResizePicture(Picture, ScaledLength(Picture.Width(), Factor), ScaledLength(Picture.Height(), Factor));
}

void ScaleImage(TImage* Image, double Factor, bool ResizeControl) {
  if (!Image || Factor == 1.0 || !UsableScaleFactor(Factor)) return;
  if (!Image->Picture().Empty()) {
    ScalePicture(Image->Picture(), Factor);
    Image->update();
  }
  // The control is scaled from its own size, not from the picture's: a control 300 wide with
  // factor 0.5 becomes 150 wide whatever it shows.
  if (ResizeControl) Image->resize(ScaledLength(Image->width(), Factor), ScaledLength(Image->height(), Factor));
}

// Unlike ScaleImage, the control takes the size of the scaled bitmap, and factor 1 is not skipped:
// the bitmap then stays as it is, but ResizeControl still fits the control to it.
void ScaleImage32(TImage32* Image, double Factor, bool ResizeControl) {
  if (!Image || !UsableScaleFactor(Factor)) return;
  TBitmap32& bitmap = Image->Bitmap();
  if (!bitmap.Empty())
    ResizeBitmap32(&bitmap, ScaledLength(bitmap.Width(), Factor), ScaledLength(bitmap.Height(), Factor), false);
  if (ResizeControl) Image->resize(bitmap.Width(), bitmap.Height());
}

void ResizeGraphic(TGraphic& Graphic, int32_t Width, int32_t Height) { ScaleGraphic(Graphic, Width, Height); }

// --- Other routines ---

TRect MeasureTextBounds(const TFont& Font, TColor32 Color, const QString& Text, int32_t AALevel) {
  TBitmap32 scratch;
  scratch.SetFont(Font);
  const int32_t textHeight = scratch.TextHeight(Text);
  // The canvas is half as large again as the measured text, leaving room for glyphs that reach
  // past their advance width: 100x20 gives 150x30.
  const int32_t sw = static_cast<int32_t>(Round(1.5 * scratch.TextWidth(Text)));
  const int32_t sh = static_cast<int32_t>(Round(1.5 * textHeight));
  scratch.SetSize(sw, sh);
  scratch.Clear(0);
  int32_t left = sw, right = 0;
  scratch.RenderText(0, 0, Text, AALevel, Color);
  if (!scratch.Empty()) {
    // Rows from the middle outward, in pairs r and sh - 1 - r.
    for (int32_t r = sh / 2; r >= 0; --r) {
      // Each row is searched only outside the columns already found, so the scans get shorter as
      // left and right spread. For 30 rows the pairs run from 15 and 14 to 0 and 29, which stays
      // within the bitmap.
      for (const int32_t row : {r, sh - 1 - r}) {
        const TColor32* line = scratch.ScanLine(row);
        for (int32_t x = 0; x < left; ++x)
          if (line[x] != 0) {
            left = x;
            break;
          }
        for (int32_t x = sw - 1; x > right; --x)
          if (line[x] != 0) {
            right = x;
            break;
          }
      }
    }
  }
  return TRect(left, 0, right - left, textHeight);
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Entry i is the opaque grey of level i, e.g. 0xFF808080 for 128.
const QList<QRgb>& GetGrayPalette() {
  static const QList<QRgb> palette = [] {
    QList<QRgb> p;
    p.reserve(256);
    for (int i = 0; i < 256; ++i) p.append(qRgb(i, i, i));
    return p;
  }();
  return palette;
}

int32_t CaptureWindowToBitmap(QWidget* Window, TBitmap& Bitmap) {
  if (!Window) return 0;
  // grab renders the widget and its children itself, so windows lying over it do not appear. On a
  // scaled display the bitmap can have more pixels than the widget's width and height.
  Bitmap = Window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  return 1;
}

TColor GetWindowPixel(QWidget* Window, int32_t X, int32_t Y) {
  // No real colour can equal this value, since the packed result below leaves the top byte 0. It
  // is returned for a point outside the window, without a screen, and when the grab gives no
  // image.
  constexpr TColor kInvalid = 0xFFFFFFFFu;
  QPixmap pixmap;
  if (Window) {
    if (X < 0 || Y < 0 || X >= Window->width() || Y >= Window->height()) return kInvalid;
    pixmap = Window->grab(QRect(X, Y, 1, 1));
  } else {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return kInvalid;
    pixmap = screen->grabWindow(0, X, Y, 1, 1);
  }
  const QImage image = pixmap.toImage();
  if (image.isNull() || image.width() < 1 || image.height() < 1) return kInvalid;
  const QRgb c = image.pixel(0, 0);
  return static_cast<TColor>(qRed(c)) | (static_cast<TColor>(qGreen(c)) << 8) | (static_cast<TColor>(qBlue(c)) << 16);
}
