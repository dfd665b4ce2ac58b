// How an image source fills its Bitmap: pictures decoded at the size they are drawn at, the crop,
// the grey mask, frames from the host's provider or pushed by it, the header-only size probe and
// saving.
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <limits>

#include "foundation/UtilsPicture.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileNames.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/PictureReader.h"
#include "plx/PlxFlatFilter.h"
#include "plx/PlxImage.h"
#include "plx/PlxUtils.h"

namespace {


// Qt's Rotate90 is a single bit, also contained in Rotate270 and in the mirrored quarter turns but
// not in Rotate180. True therefore means that width and height swap.
bool QuarterTurn(QImageIOHandler::Transformations Transformation) {
  return Transformation & QImageIOHandler::TransformationRotate90;
}

// A requested side enlarged for a crop of the given extent (0..1, so by a factor of 1..2).
int32_t EnlargedSide(int32_t Side, float Extent) {
  // Side 100 with extent 0.25 becomes 175; extent 1 leaves the side as it is, and a side of 0
  // stays 0.
  const double side = Round(static_cast<double>(Side) * (2.0 - Extent));
  return static_cast<int32_t>(std::clamp(side, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// Every pixel's alpha capped by the mask's blue byte, colours kept.
void CapAlphaByMask(TBitmap32& Bitmap, const TBitmap32& Mask) {
  // Both bitmaps must have the same size, which ApplyMask checks, as the loop indexes the mask by
  // the picture's pixel count. Alpha 200 under mask 128 becomes 128, under mask 255 it stays 200;
  // applying the same mask again changes nothing.
  const size_t count = static_cast<size_t>(Bitmap.Width()) * static_cast<size_t>(Bitmap.Height());
  TColor32* pixels = Bitmap.Bits();
  const TColor32* mask = Mask.Bits();
  for (size_t i = 0; i < count; ++i) {
    const TColor32 p = pixels[i];
    const TColor32 a = std::min(p >> 24, mask[i] & 0xFFu);
    pixels[i] = (p & 0x00FFFFFFu) | (a << 24);
  }
}

bool SaveBitmap(const TBitmap32& Bitmap, const QString& FileName, const TPlxImageParam* Prop) {
  if (Bitmap.Empty() || FileName.isEmpty()) return false;
  PlxForceFolders(QFileInfo(FileName).path());
  TPictureSaveOptions options;
  if (Prop) {
    options.Quality = std::clamp(Prop->JPEG.Compress, 0, 100);
    options.Optimize = Prop->JPEG.Optimaze;
  }
  // Without Prop no alpha is requested, and quality keeps the default of TPictureSaveOptions.
  options.Alpha = Prop && Prop->Alpha;
  return SaveBitmap32ToFile(Bitmap, FileName, options);
}

}  // namespace

bool TPlxImage::LoadImageEn(const QString& FileName, bool Croped) { return LoadImageEn(FileName, TPoint(0, 0), Croped); }

bool TPlxImage::LoadImageEn(const QString& FileName, TPoint Size, bool Croped) {
  const TFloatRect crop = WorkingCrop();
  if (mIsVideo) {
    bool result = false;
    if (LoadFrameExternalProc) {
      LoadFrameExternalProc(this, FileName, mVideoCurrentTime, *mBitmap);
      if (OnPrepareAlphaChannel) OnPrepareAlphaChannel(this, *mBitmap);
      result = mBitmap->Width() >= 1 && mBitmap->Height() >= 1;
    }
    if (result && Croped) CropBitmap32(*mBitmap, *mBitmap, crop);
    // Not forced: successive frames of one size reuse the mask already fitted. An empty bitmap is
    // skipped inside.
    ApplyMask(false);
    return result;
  }
  // The crop discards part of the picture, so a larger decode is requested: 800 x 600 with a crop
  // 0.5 wide and 1 high asks for 1200 x 600.
  if (Croped) Size = TPoint(EnlargedSide(Size.X, crop.Width()), EnlargedSide(Size.Y, crop.Height()));
  if (!LoadStill(FileName, Size, Croped)) return false;
  if (Croped) {
    // LoadStill leaves the mask out when Croped is set. It is applied after the cut, so that it is
    // fitted to the cropped size and not cropped along with the picture.
    CropBitmap32(*mBitmap, *mBitmap, crop);
    ApplyMask(true);
  }
  return true;
}

// Failures inside the try block are thrown, so that one handler empties the bitmap and returns
// false.
bool TPlxImage::LoadStill(const QString& FileName, TPoint Size, bool Croped) {
  QImage decoded;
  const QString ext = ExtractFileExt(FileName).toLower();
  try {
    // No reader exists for metafiles.
    if (ext == QLatin1String(".wmf") || ext == QLatin1String(".emf")) throw Exception(QStringLiteral("metafile"));
    // An animated GIF whose size is known is not decoded again: it keeps its frames.
    bool known = mAnimatedGIF && mPlxGifParams.Width > 0 && mPlxGifParams.Height > 0;
    // LoadImageEnSize may have stored the GIF's size without reading its frames; they are read
    // now. If that fails, both flags drop and the file goes through the ordinary decode below.
    if (known && mGifFrames.empty() && !SetUpGif(FileName)) known = mAnimatedGIF = false;
    if (!known) {
      QImageReader reader;
      SetUpPictureReader(reader, FileName);
      const QSize full = reader.size();
      const QImageIOHandler::Transformations transformation = JpegPictureTransformation(reader);
      // The reduced size must be set before ReadPicture, and the stored orientation is passed
      // along because the requested sides may be swapped against the file's.
      SetReducedDecode(reader, full, QuarterTurn(transformation), Size.X, Size.Y);
      const int32_t count = reader.format() == "gif" ? reader.imageCount() : 1;
      decoded = ReadPicture(reader);
      if (decoded.isNull()) throw Exception(QStringLiteral("unreadable"));
      mAnimatedGIF = count > 1;
      // A GIF whose frames cannot be read falls back to a still made from the picture just
      // decoded.
      if (mAnimatedGIF && mGifFrames.empty() && !SetUpGif(FileName)) mAnimatedGIF = false;
      if (!mAnimatedGIF) {
        mBitmap->FromImage(decoded);
        ApplyPictureTransformation(*mBitmap, transformation);
      }
    }
    // Set before any masking, because PrepareMask does nothing while mFileName is empty.
    SetFileName(FileName);
  } catch (const Exception&) {
    mBitmap->SetSize(0, 0);
    return false;
  }

  if (mAnimatedGIF) {
    if (mPlxGifParams.Width < 1 || mPlxGifParams.Height < 1) {
      mBitmap->SetSize(0, 0);
      return false;
    }
    // TakeGifFrame refuses off the main thread when the frame's size differs from the bitmap's.
    // The decoded picture then stands in, if this call decoded one.
    if (!TakeGifFrame(mGifFrameIndex) && !decoded.isNull()) mBitmap->FromImage(decoded);
  } else {
    if (mBitmap->Width() < 1 || mBitmap->Height() < 1) {
      mBitmap->SetSize(0, 0);
      return false;
    }
    CallViewEvent();
    if (OnPrepareAlphaChannel) {
      // The handler alone decides: it gets a PNG's stored alpha, every other picture opaque.
      if (ext != QLatin1String(".png")) mBitmap->ResetAlpha(255);
      OnPrepareAlphaChannel(this, *mBitmap);
    }
  }
  if (!Croped) ApplyMask(true);
  return true;
}

void TPlxImage::CallViewEvent() {
  TPlxObject* link = this;
  // The view is expected exactly five owners up. A shorter chain ends with link null, for which
  // dynamic_cast yields null and no event is called.
  for (int i = 0; i < 5 && link; ++i) link = link->Owner();
  auto* view = dynamic_cast<TPlxImageViewEvents*>(link);
  if (view && view->OnLoadPlxImageFile) view->OnLoadPlxImageFile(this);
}

// --- Masks ----------------------------------------------------------------------------------------

bool TPlxImage::LoadMaskImageEn(const QString& MaskFileName) {
  if (MaskFileName.isEmpty()) return false;
  try {
    if (!mMaskBitmap) mMaskBitmap = std::make_unique<TBitmap32>();
    // Emptied before the file is looked for, so a missing or unreadable file does not leave the
    // previous mask in use.
    mMaskBitmap->SetSize(0, 0);
    if (!PlxFileExists(MaskFileName)) return false;
    mMaskBitmap->LoadFromFile(MaskFileName);
    // Forced because a new mask must replace the fitted one even when the picture's size has not
    // changed.
    PrepareMask(true);
    return !mMaskBitmap->Empty();
  } catch (const Exception&) {
    return false;
  }
}

void TPlxImage::PrepareMask(bool Force) {
  if (!mMaskBitmap || mMaskBitmap->Empty() || mFileName.isEmpty() || mBitmap->Empty()) return;
  const int32_t w = mBitmap->Width(), h = mBitmap->Height();
  // The fitted mask is judged by size alone. After a change of the mask or of MetaAngle the caller
  // has to pass Force.
  if (!Force && mMaskBmp && mMaskBmp->Width() == w && mMaskBmp->Height() == h) return;
  try {
    if (!mMaskBmp) {
      mMaskBmp = std::make_unique<TBitmap32>();
      mMaskBmp->SetResampler(TResampler(TResamplerClass::TDraftResampler));
    }
    TBitmap32 turned;
    // Works on a copy so that mMaskBitmap keeps its loaded orientation for later calls. The turn
    // comes before the stretch: a 100 x 200 mask at angle 90 first becomes 200 x 100, then is
    // fitted to w x h.
    turned.AssignPixels(*mMaskBitmap);
    switch (MetaAngle) {
      case 90: turned.Rotate270(); break;
      case 180: turned.Rotate180(); break;
      case 270:
      case -90: turned.Rotate90(); break;
      default: break;
    }
    turned.SetResampler(TResampler(TResamplerClass::TDraftResampler));
    turned.SetDrawMode(dmOpaque);
    mMaskBmp->SetSize(w, h);
    mMaskBmp->Draw(mMaskBmp->BoundsRect(), turned.BoundsRect(), turned);
  } catch (const Exception&) {
    // An empty fitted mask fails the size test in ApplyMask, so the picture stays unmasked.
    if (mMaskBmp) mMaskBmp->SetSize(0, 0);
  }
}

void TPlxImage::ApplyMask(bool Force) {
  if (!mMaskApply || mMaskFileName.isEmpty() || !mMaskBitmap || mMaskBitmap->Empty()) return;
  try {
    PrepareMask(Force);
    // PrepareMask can return early or fail without telling, so the sizes are compared here before
    // pixels are paired.
    if (mMaskBmp && mMaskBmp->Width() == mBitmap->Width() && mMaskBmp->Height() == mBitmap->Height() &&
        !mBitmap->Empty()) {
      CapAlphaByMask(*mBitmap, *mMaskBmp);
      mBitmap->Changed();
    }
  } catch (const Exception&) {
    // Masking errors leave the bitmap as far as it got.
  }
}

// --- Frames and sizes -----------------------------------------------------------------------------

void TPlxImage::AfterFrame() {
  // The mask goes on before the callback, so the layer is told about a finished picture.
  ApplyMask(false);
  if (LayerChangeCalback) LayerChangeCalback(this);
}

void TPlxImage::VideoFrameChange(const TBitmap32& AFrame) {
  mBitmap->AssignPixels(AFrame);
  AfterFrame();
}

void TPlxImage::VideoFrameTake(TBitmap32& AFrame) {
  mBitmap->TakePixels(AFrame);
  AfterFrame();
}

void TPlxImage::VideoFrameChange(const TBitmap& AFrame) {
  // Both formats hold 32-bit 0xAARRGGBB pixels, so with equal sizes the rows can be copied into
  // the existing bitmap without converting the image.
  const bool raw = AFrame.format() == QImage::Format_RGB32 || AFrame.format() == QImage::Format_ARGB32;
  if (raw && !mBitmap->Empty() && AFrame.width() == mBitmap->Width() && AFrame.height() == mBitmap->Height()) {
    mBitmap->BeginUpdate();
    const int32_t w = mBitmap->Width();
    for (int32_t y = 0; y < mBitmap->Height(); ++y) {
      const auto* src = reinterpret_cast<const TColor32*>(AFrame.constScanLine(y));
      TColor32* dst = mBitmap->ScanLine(y);
      // Frames count as opaque: 0x12345678 is stored as 0xFF345678, dropping the alpha of an
      // ARGB32 frame.
      for (int32_t x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
    }
    mBitmap->Changed();
    mBitmap->EndUpdate();
  } else {
    mBitmap->FromImage(AFrame);
  }
  AfterFrame();
}

TPoint TPlxImage::LoadImageEnSize(const QString& FileName) {
  if (mIsVideo) return TPoint(mBitmap->Width(), mBitmap->Height());
  if (!PlxFileExists(FileName)) return TPoint(0, 0);
  QImageReader reader;
  SetUpPictureReader(reader, FileName);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return TPoint(0, 0);
  const int32_t count = reader.format() == "gif" ? reader.imageCount() : 1;
  mAnimatedGIF = count > 1;
  // More than a query: the animation flag and parameters stored here decide how LoadStill later
  // treats the file. Once frames are loaded, their measured parameters are kept.
  if (mAnimatedGIF && mGifFrames.empty()) ReadGifParams(FileName, size, count);
  // A picture stored as 4000 x 3000 with a quarter turn is reported as 3000 x 4000, the way it
  // will be shown.
  if (QuarterTurn(JpegPictureTransformation(reader))) return TPoint(size.height(), size.width());
  return TPoint(size.width(), size.height());
}

// --- Saving ---------------------------------------------------------------------------------------

bool TPlxImage::SaveImageEn(const QString& FileName, const TPlxImageParam* Prop) {
  return SaveBitmap(*mBitmap, FileName, Prop);
}

bool TPlxImage::SaveImageEn(const QString& FileName, int32_t Size, const TPlxImageParam* Prop) {
  if (Size < 1 || mBitmap->Empty()) return false;
  try {
    const int32_t w = mBitmap->Width(), h = mBitmap->Height();
    const auto shorter = [&](int32_t Short, int32_t Long) {
      // At least 1, since a very thin picture would round to nothing: 5000 x 3 at Size 100 gives
      // 0.06.
      return static_cast<int32_t>(std::max<int64_t>(1, Round(static_cast<double>(Size) * Short / Long)));
    };
    // The longer side becomes Size, smaller pictures being enlarged: 1000 x 500 at Size 200 gives
    // 200 x 100.
    const int32_t nw = w >= h ? Size : shorter(w, h);
    const int32_t nh = h >= w ? Size : shorter(h, w);
    TBitmap32 scaled(nw, nh);
    scaled.SetResampler(mBitmap->Resampler());
    PlxCopyDrawMode(&scaled, mBitmap.get());
    // The pixels as they are, alpha included, stretched with the bitmap's resampler.
    const TDrawMode mode = mBitmap->DrawMode();
    // The draw uses the source's mode, so it is switched to opaque for this one call and then put
    // back for the layer's own drawing.
    mBitmap->SetDrawMode(dmOpaque);
    scaled.Draw(scaled.BoundsRect(), mBitmap->BoundsRect(), *mBitmap);
    mBitmap->SetDrawMode(mode);
    return SaveBitmap(scaled, FileName, Prop);
  } catch (const Exception&) {
    return false;
  }
}
