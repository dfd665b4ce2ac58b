// The image source as an engine object: properties, undo, copying, XML, cache brackets, fitting
// image and layer, and the texture and picture painters. Loading, masks and frames live in
// PlxImageLoad.cpp, animated GIFs in PlxImageGif.cpp.
#include "plx/PlxImage.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/Conversions.h"
#include "platform/base/Folders.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxGraphicEx.h"
#include "plx/PlxManagerFolder.h"
#include "plx/PlxPacked.h"
#include "plx/PlxUtils.h"
#include "plx/PlxXml.h"

namespace {

// Most of these names serve twice, as history keys and as property names in the XML, while
// kVideoCurrentTime is used in the XML only. Changing one would leave the value in existing
// documents unread.
const QString kImageFileName = QStringLiteral("FileName");
const QString kMaskFileName = QStringLiteral("MaskFileName");
const QString kMaskApply = QStringLiteral("MaskApply");
const QString kCrop = QStringLiteral("Crop");
const QString kAutoCrop = QStringLiteral("AutoCrop");
const QString kAutoProp = QStringLiteral("AutoProp");
const QString kIsVideo = QStringLiteral("IsVideo");
const QString kVideoCurrentTime = QStringLiteral("VideoCurrentTime");
const QString kVideoDuration = QStringLiteral("VideoDuration");
const QString kVideoCutBgn = QStringLiteral("VideoCutBgn");
const QString kVideoCutEnd = QStringLiteral("VideoCutEnd");
const QString kScale = QStringLiteral("Scale");
const QString kMode = QStringLiteral("Mode");

// Crop edges are fractions of the image size: 0.25 to 0.75 of an image 800 pixels wide covers
// pixels 200 to 600. This rectangle is the whole image.
constexpr TFloatRect kFullCrop(0, 0, 1, 1);


// The stored name of a file a document refers to: relative to a library folder it lies in, else
// (with a container) the name it travels under in the container, which gets a file block for it.
QString StoredMediaName(const QString& FileName, TPlxPacked* Pack) {
  // Without a manager there are no library folders to relate the name to, so it is stored
  // unchanged.
  if (!PlxManager) return FileName;
  if (!Pack) return PlxManager->PathExpand(FileName, fmffBase | fmffAdvance | fmffTemp);
  // The temp folder is not asked for here, unlike in the case without a container: a file found
  // only there goes into the container instead of being stored as a library name.
  if (PlxManager->CheckPath(FileName, fmffBase | fmffAdvance))
    return PlxManager->PathExpand(FileName, fmffBase | fmffAdvance);
  PlxPackFile(Pack, FileName);
  return PlxPackedFileName(FileName);
}

// A stored name read back: a name relative to the program's folder is found there (when no file of
// the name itself exists), others through the library folders; "\" becomes "/" after the look-up.
QString ReadMediaName(const QString& Stored, bool ProgramFolderFirst, bool Collapse) {
  // An empty name means no file and must stay empty; otherwise the program folder itself would be
  // tested as a candidate.
  if (Stored.isEmpty()) return Stored;
  QString name = Stored;
  if (ProgramFolderFirst) {
    const QString candidate = GetProgramDir() + PlxDiskPath(Stored);
    // A file that exists under the stored name wins. Otherwise "tex\wood.png" becomes the program
    // folder followed by "tex/wood.png", provided that file exists; if neither does, the stored
    // name goes on to the next step.
    if (!PlxFileExists(PlxDiskPath(Stored)) && PlxFileExists(candidate)) name = candidate;
  }
  if (Collapse && PlxManager) name = PlxManager->PathCollapse(name, fmffBase | fmffAdvance | fmffTemp);
  return PlxDiskPath(name);
}

QString Int64Text(int64_t Value) { return QString::number(Value); }

}  // namespace

// --- TPlxImage: properties ------------------------------------------------------------------------

void TPlxImage::Construct() {
  // The crop and AutoProp values set here are also the defaults SaveNoteProp and LoadNoteProp pass
  // for them. They have to be changed together, or a new object and one read from a note without
  // these properties would differ.
  TPlxObject6::Construct();
  mBitmap = std::make_unique<TBitmap32>();
  mCrop = kFullCrop;
  mAutoProp = true;
  AudioStreamCount = -1;
}

void TPlxImage::Destruct() {
  // mBitmap is null from here on, and BeginCache, Unload and PrepareSurface use it without a test,
  // so the cache brackets must be closed before.
  mBitmap.reset();
  mMaskBitmap.reset();
  mMaskBmp.reset();
  mGifFrames.clear();
  TPlxObject6::Destruct();
}

// Only the name changes; the pixels are read at the next ReloadImageEn, for instance when a cache
// bracket opens.
void TPlxImage::SetFileName(const QString& Value) {
  if (Value != mFileName) DoSetFileName(Value, mFileName);
}

void TPlxImage::DoSetFileName(const QString& New, const QString& Old) {
  const QString old = Old;  // Old may be the field itself
  ChangeValue(kImageFileName, mFileName, New, TPlxVariant(New), TPlxVariant(old));
  // The known size belonged to the previous file. Zero makes ApplyTo ask for the size again.
  mImageSize = TPoint(0, 0);
}

void TPlxImage::SetMaskFileName(const QString& Value) {
  if (Value == mMaskFileName) return;
  DoSetMaskFileName(Value, mMaskFileName);
  // Unlike the image itself, the mask is loaded as soon as its name changes. The field is passed
  // because it already holds the new name at this point.
  LoadMaskImageEn(mMaskFileName);
}

void TPlxImage::DoSetMaskFileName(const QString& New, const QString& Old) {
  const QString old = Old;
  ChangeValue(kMaskFileName, mMaskFileName, New, TPlxVariant(New), TPlxVariant(old));
}

void TPlxImage::SetMaskApply(bool Value) {
  if (Value == mMaskApply) return;
  DoSetMaskApply(Value, mMaskApply);
  // The mask file is the same, but the switch has changed, so the mask is loaded again under the
  // new setting.
  LoadMaskImageEn(mMaskFileName);
}

void TPlxImage::DoSetMaskApply(bool New, bool Old) { ChangeValue(kMaskApply, mMaskApply, New, Old); }

void TPlxImage::SetCrop(const TFloatRect& Value) {
  // Clamping comes before the comparison, so a value that differs only outside 0 .. 1 changes
  // nothing and records nothing.
  const TFloatRect crop = PlxClampRect(0, Value, 1);
  // Compares the bits, not the numbers: 0 and -0 count as different, and an identical NaN counts
  // as equal, where == would report a change every time.
  if (std::memcmp(&crop, &mCrop, sizeof crop) != 0) DoSetCrop(crop, mCrop);
}

void TPlxImage::DoSetCrop(const TFloatRect& New, const TFloatRect& Old) {
  // SetCrop passes mCrop itself as Old, so without this copy the old rectangle would be lost once
  // the field is written.
  const TFloatRect old = Old;
  ChangeValue(kCrop, mCrop, New, old);
}

void TPlxImage::SetAutoCrop(bool Value) {
  if (Value != mAutoCrop) DoSetAutoCrop(Value, mAutoCrop);
}

void TPlxImage::DoSetAutoCrop(bool New, bool Old) { ChangeValue(kAutoCrop, mAutoCrop, New, Old); }

void TPlxImage::SetAutoProp(bool Value) {
  if (Value != mAutoProp) DoSetAutoProp(Value, mAutoProp);
}

void TPlxImage::DoSetAutoProp(bool New, bool Old) { ChangeValue(kAutoProp, mAutoProp, New, Old); }

void TPlxImage::SetIsVideo(bool Value) {
  if (Value != mIsVideo) DoSetIsVideo(Value, mIsVideo);
}

void TPlxImage::DoSetIsVideo(bool New, bool Old) { ChangeValue(kIsVideo, mIsVideo, New, Old); }

// The change is recorded before the field is written. Old arrives by value, so callers may pass
// the field itself.
void TPlxImage::RecordInt64(const QString& Name, int64_t& Field, int64_t New, int64_t Old) {
  RecordChange(Name, TPlxVariant(New), TPlxVariant(Old));
  Field = New;
}

void TPlxImage::SetVideoDuration(int64_t Value) {
  if (Value != mVideoDuration) DoSetVideoDuration(Value, mVideoDuration);
}

void TPlxImage::DoSetVideoDuration(int64_t New, int64_t Old) { RecordInt64(kVideoDuration, mVideoDuration, New, Old); }

void TPlxImage::SetVideoCutBgn(int64_t Value) {
  if (Value != mVideoCutBgn) DoSetVideoCutBgn(Value, mVideoCutBgn);
}

void TPlxImage::DoSetVideoCutBgn(int64_t New, int64_t Old) { RecordInt64(kVideoCutBgn, mVideoCutBgn, New, Old); }

void TPlxImage::SetVideoCutEnd(int64_t Value) {
  if (Value != mVideoCutEnd) DoSetVideoCutEnd(Value, mVideoCutEnd);
}

void TPlxImage::DoSetVideoCutEnd(int64_t New, int64_t Old) { RecordInt64(kVideoCutEnd, mVideoCutEnd, New, Old); }

// Gives a crop that is in range and in order whatever is stored, since LoadNoteProp takes the
// rectangle unchecked. Edges 0.8, 0, 0.3, 1.5 (left, top, right, bottom) become 0.8, 0, 0.8, 1: a
// crop with no width, which callers must expect.
TFloatRect TPlxImage::WorkingCrop() const {
  // A value that is no number counts as 0.
  const auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
  TFloatRect crop(unit(mCrop.Left), unit(mCrop.Top), unit(mCrop.Right), unit(mCrop.Bottom));
  // Right and bottom are raised to left and top instead of being swapped, so a reversed crop turns
  // empty and not into its mirror image.
  crop.Right = std::max(crop.Right, crop.Left);
  crop.Bottom = std::max(crop.Bottom, crop.Top);
  return crop;
}

void TPlxImage::AfterUpdate() {
  RaiseOwnerUpdateLevel();
  TPlxObject6::AfterUpdate();
}

void TPlxImage::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxObject6::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxImage*>(From);
  // A source of another class still has its base properties copied above; the image fields then
  // stay as they are.
  if (!from || !TargetAccepts<TPlxImage>(Target)) return;
  mFileName = from->mFileName;
  mCrop = from->mCrop;
  mAutoCrop = from->mAutoCrop;
  mIsVideo = from->mIsVideo;
  mVideoDuration = from->mVideoDuration;
  mVideoCurrentTime = from->mVideoCurrentTime;
  mVideoCutBgn = from->mVideoCutBgn;
  mVideoCutEnd = from->mVideoCutEnd;
  mMaskApply = from->mMaskApply;
  // The mask name comes last and through its setter, which loads the mask when the name differs.
  // By then mMaskApply already holds the copied value.
  SetMaskFileName(from->mMaskFileName);
}

void TPlxImage::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  // Apply and abort restore nothing here and go straight to the base class. Properties without an
  // entry in the note keep their current value.
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kImageFileName, Action, value)) {
      // Same reset as in DoSetFileName, which is bypassed here: the size belongs to the file being
      // replaced.
      mImageSize = TPoint(0, 0);
      mFileName = PlxVariantToString(value);
    }
    // Restored before the mask name, because SetMaskFileName loads the mask at once. When only the
    // switch was recorded, this line sets the field without loading.
    if (Note->GetValue(this, kMaskApply, Action, value)) mMaskApply = PlxVariantToBool(value);
    // The setter may be used here because TPlxHistoryNote::DoAction has switched recording off;
    // nothing new is recorded while the old name comes back.
    if (Note->GetValue(this, kMaskFileName, Action, value)) SetMaskFileName(PlxVariantToString(value));
    Note->GetValue(this, kCrop, Action, mCrop);
    if (Note->GetValue(this, kAutoCrop, Action, value)) mAutoCrop = PlxVariantToBool(value);
    if (Note->GetValue(this, kAutoProp, Action, value)) mAutoProp = PlxVariantToBool(value);
    if (Note->GetValue(this, kIsVideo, Action, value)) mIsVideo = PlxVariantToBool(value);
    if (Note->GetValue(this, kVideoDuration, Action, value)) mVideoDuration = PlxVariantToInt(value);
    if (Note->GetValue(this, kVideoCutBgn, Action, value)) mVideoCutBgn = PlxVariantToInt(value);
    if (Note->GetValue(this, kVideoCutEnd, Action, value)) mVideoCutEnd = PlxVariantToInt(value);
  }
  TPlxObject6::DoHistoryAction(Action, Note);
}

// --- TPlxImage: XML -------------------------------------------------------------------------------

void TPlxImage::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxObject6::SaveNoteProp(Note, Pack);
  const QString programDir = GetProgramDir();
  if (!mFileName.isEmpty()) {
    QString stored;
    // Three ways to store the name. A texture is cut to its path below the program folder, so with
    // "/app/" as that folder "/app/tex/wood.png" becomes "tex/wood.png". A video gets a library
    // name and is never put into the container. Other images go through StoredMediaName, which may
    // pack them.
    if (IsTexture())
      stored = mFileName.startsWith(programDir) ? mFileName.mid(programDir.size()) : mFileName;
    else if (mIsVideo)
      stored = PlxManager ? PlxManager->PathExpand(mFileName, fmffBase | fmffAdvance | fmffTemp) : mFileName;
    else
      stored = StoredMediaName(mFileName, Pack);
    Note.SetProperty(kImageFileName, stored, QString());
  }
  Note.SetProperty(kMaskApply, mMaskApply, false);
  if (!mMaskFileName.isEmpty()) {
    QString stored;
    // The program folder needs its trailing separator, as the remainder must be a relative path
    // and ReadMediaName puts the folder directly in front of it again.
    if (mMaskFileName.startsWith(programDir)) {
      stored = mMaskFileName.mid(programDir.size());
      if (PlxManager) stored = PlxManager->PathExpand(stored, fmffBase | fmffAdvance);
    } else {
      stored = StoredMediaName(mMaskFileName, Pack);
    }
    Note.SetProperty(kMaskFileName, stored, QString());
  }
  Note.SetProperty(kCrop, mCrop, kFullCrop);
  Note.SetProperty(kAutoCrop, mAutoCrop, false);
  Note.SetProperty(kAutoProp, mAutoProp, true);
  Note.SetProperty(kIsVideo, mIsVideo, false);
  const QString zero = QStringLiteral("0");
  // The 64-bit times are written as decimal text and parsed again on loading, so large values keep
  // every digit.
  Note.SetProperty(kVideoCurrentTime, Int64Text(mVideoCurrentTime), zero);
  Note.SetProperty(kVideoDuration, Int64Text(mVideoDuration), zero);
  Note.SetProperty(kVideoCutBgn, Int64Text(mVideoCutBgn), zero);
  Note.SetProperty(kVideoCutEnd, Int64Text(mVideoCutEnd), zero);
}

void TPlxImage::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxObject6::LoadNoteProp(Note, Pack);
  const QString file = Note.GetProperty(kImageFileName, QString());
  // Mirrors the choice made when saving: a texture is looked up in the program folder and not in
  // the library folders, other images the other way round.
  mFileName = ReadMediaName(file, IsTexture(), !IsTexture());
  // Has to be read before the mask name, whose setter loads the mask with the switch as it stands.
  mMaskApply = Note.GetProperty(kMaskApply, false);
  // A mask may have been stored relative to the program folder or as a library name, so both
  // look-ups are on.
  SetMaskFileName(ReadMediaName(Note.GetProperty(kMaskFileName, QString()), true, true));
  // Kept as stored; every use works with a clamped copy.
  mCrop = Note.GetProperty(kCrop, kFullCrop);
  mAutoCrop = Note.GetProperty(kAutoCrop, false);
  mAutoProp = Note.GetProperty(kAutoProp, true);
  mIsVideo = Note.GetProperty(kIsVideo, false);
  const auto int64At = [&](const QString& Name) {
    // A missing property and a text that is no integer both read as 0.
    return StrToInt64Def(Note.GetProperty(Name, QStringLiteral("0")), 0);
  };
  mVideoCurrentTime = int64At(kVideoCurrentTime);
  mVideoDuration = int64At(kVideoDuration);
  mVideoCutBgn = int64At(kVideoCutBgn);
  mVideoCutEnd = int64At(kVideoCutEnd);
}

// --- TPlxImage: cache brackets and fitting --------------------------------------------------------

void TPlxImage::BeginCache(TBitmap32* Surface, const TRect& Rect) {
  TPlxObject6::BeginCache(Surface, Rect);
  // The base call has counted this bracket, so 1 means the outermost one. Inner brackets reuse the
  // bitmap that is already loaded, even if they ask for another size.
  if (CacheRef() != 1) return;
  if (Surface) {
    // The picture takes over the target's resampling and draw mode, so the painters can draw it
    // without setting either. Without a surface it keeps its own.
    mBitmap->SetResampler(Surface->Resampler());
    PlxCopyDrawMode(mBitmap.get(), Surface);
  }
  // After a failed load the bitmap is normally emptied, so the painters see an empty picture and
  // draw nothing instead of showing stale pixels.
  if (!ReloadImageEn(TPoint(Rect.Width(), Rect.Height()), true)) Unload();
}

void TPlxImage::EndCache() {
  // Tested before the base call lowers the count, the reverse of BeginCache, so that here too 1
  // stands for the outermost bracket.
  if (CacheRef() == 1) Unload();
  TPlxObject6::EndCache();
}

void TPlxImage::Unload() {
  // These two keep their bitmap between brackets: a video without an external frame loader and an
  // animated GIF. For such a video ReloadImageEn then finds the frame still there and reads
  // nothing.
  if ((mIsVideo && !LoadFrameExternalProc) || mAnimatedGIF) return;
  mBitmap->SetSize(0, 0);
}

bool TPlxImage::ReloadImageEn(bool Croped) {
  if (mFileName.isEmpty()) return false;
  return LoadImageEn(mFileName, Croped);
}

bool TPlxImage::ReloadImageEn(const TPoint& Size, bool Croped) {
  if (!PlxFileExists(mFileName)) return false;
  // A video frame already held is taken as it is, whatever Size asks for.
  if (mIsVideo && !mBitmap->Empty()) return true;
  return LoadImageEn(mFileName, Size, Croped);
}

void TPlxImage::PrepareSurface(TBitmap32* Surface, const TFloatRect& /*Rect*/) {
  if (!Surface || !Enable() || mBitmap->Empty()) return;
  try {
    mBitmap->SetResampler(TResampler(TResamplerClass::TNearestResampler));
    mBitmap->SetDrawMode(dmOpaque);
    // Cleared first because the bitmap is drawn unscaled at the top left corner and may be smaller
    // than the surface.
    Surface->Clear(0);
    Surface->Draw(0, 0, *mBitmap);
    Surface->ResetAlpha(0);
  } catch (...) {
    // The surface stays as far as it got.
  }
  // Stands after the catch so that it also runs when drawing failed; otherwise the bitmap would
  // keep the nearest resampler and the opaque mode set above.
  mBitmap->SetResampler(Surface->Resampler());
  PlxCopyDrawMode(mBitmap.get(), Surface);
}

void TPlxImage::ApplyTo(TPlxObject* Obj) {
  auto* layer = dynamic_cast<TPlxGraphic1*>(Obj);
  if (!layer) return;
  // The size is read once and kept until the file name changes. If it cannot be read it stays 0,
  // so the next call tries again.
  if (mImageSize == TPoint(0, 0)) mImageSize = LoadImageEnSize(mFileName);
  // The crop below divides by both sides, so an unknown or empty image has to stop here.
  if (mImageSize.X == 0 || mImageSize.Y == 0) return;
  const float W = static_cast<float>(mImageSize.X), H = static_cast<float>(mImageSize.Y);
  const TFloatRect L = layer->Location();
  const float w = L.Right - L.Left, h = L.Bottom - L.Top;
  // AutoCrop goes first and excludes AutoProp: either the image is cropped to the layer's
  // proportions or the layer is resized to the image's, never both.
  if (mAutoCrop) {
    const TFloatPoint c = PlxFitSize(TFloatPoint(W, H), TFloatPoint(w, h), 0);
    // A centred part of the image, turned into fractions. If the fitted size is 600 x 600 in an
    // image of 800 x 600, the crop becomes 0.125, 0, 0.875, 1.
    mCrop = TFloatRect((W / 2 - c.X / 2) / W, (H / 2 - c.Y / 2) / H, (W / 2 + c.X / 2) / W, (H / 2 + c.Y / 2) / H);
  } else if (mAutoProp) {
    const TFloatPoint n = PlxFitSize(TFloatPoint(w, h), TFloatPoint(W, H), 0);
    const float cx = L.Left + w / 2, cy = L.Top + h / 2;
    // The layer keeps its centre. From 100, 100, 300, 200 with a fitted size of 100 x 100, the
    // centre 200, 150 gives 150, 100, 250, 200.
    layer->SetLocation(TFloatRect(cx - n.X / 2, cy - n.Y / 2, cx + n.X / 2, cy + n.Y / 2));
  }
}

// --- TPlxTexture ----------------------------------------------------------------------------------

void TPlxTexture::Construct() {
  TPlxImage::Construct();
  mScale = 0.1f;
}

void TPlxTexture::SetScale(float Value) {
  // Compared as doubles: a NaN always differs.
  if (!(static_cast<double>(Value) == static_cast<double>(mScale))) DoSetScale(Value, mScale);
}

void TPlxTexture::DoSetScale(float New, float Old) {
  // The scale is recorded as a double, which holds each float exactly, so the cast in
  // DoHistoryAction restores the same value.
  ChangeValue(kScale, mScale, New, TPlxVariant(double{New}), TPlxVariant(double{Old}));
}

void TPlxTexture::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxImage::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxTexture*>(From);
  // Copying from another kind of image is allowed; the scale then stays as it is.
  if (from && TargetAccepts<TPlxTexture>(Target)) mScale = from->mScale;
}

void TPlxTexture::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kScale, Action, value)) mScale = static_cast<float>(PlxVariantToFloat(value));
  }
  TPlxImage::DoHistoryAction(Action, Note);
}

void TPlxTexture::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxImage::LoadNoteProp(Note, Pack);
  // Taken without a range check. Draw copes with values that make no sense by drawing nothing.
  mScale = Note.GetProperty(kScale, 0.1f);
}

void TPlxTexture::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxImage::SaveNoteProp(Note, Pack);
  Note.SetProperty(kScale, mScale, 0.1f);
}

void TPlxTexture::Draw(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  BeginCache(Buffer, Buffer->BoundsRect());
  try {
    TBitmap32& bitmap = *Bitmap();
    // The bitmap is empty when loading failed. An infinite or NaN scale must not get further,
    // since std::clamp passes a NaN on and it has no integer value.
    if (!bitmap.Empty() && std::isfinite(mScale)) {
      const int32_t bw = Buffer->Width(), bh = Buffer->Height();
      const TFloatPoint cover = PlxFitSize(TFloatPoint(static_cast<float>(bw), static_cast<float>(bh)),
                                           TFloatPoint(static_cast<float>(bitmap.Width()),
                                                       static_cast<float>(bitmap.Height())),
                                           1);
      // Rounded in double and held below 2^30, so a huge scale never overflows the pixel arithmetic.
      const auto side = [](double v) {
        return static_cast<int32_t>(Round(std::clamp(v, -1.0, static_cast<double>(1 << 30))));
      };
      // The tile size follows from the size fitted to the buffer, not from the picture's own
      // pixels: a fitted size of 800 x 600 at scale 0.1 gives tiles of 80 x 60.
      const int32_t tw = side(static_cast<double>(cover.X) * mScale);
      const int32_t th = side(static_cast<double>(cover.Y) * mScale);
      // A zero, negative or very small scale rounds to a side below 1 and draws nothing. The test
      // also keeps the divisions below from dividing by 0.
      if (tw >= 1 && th >= 1) {
        if (tw > bw || th > bh) {
          // One tile covers the buffer: the picture stretched into it, clipped; no tile bitmap.
          Buffer->Draw(TRect(0, 0, tw, th), bitmap.BoundsRect(), bitmap);
        } else {
          // The picture is scaled once, into the tile; the loops then only place copies of it. The
          // tile takes over the picture's draw mode, so it combines with the buffer as the picture
          // would.
          TBitmap32 tile(tw, th);
          tile.SetResampler(bitmap.Resampler());
          PlxCopyDrawMode(&tile, &bitmap);
          {
            // The tile takes the picture's pixels as they are.
            const TDrawMode mode = bitmap.DrawMode();
            bitmap.SetDrawMode(dmOpaque);
            tile.Draw(tile.BoundsRect(), bitmap.BoundsRect(), bitmap);
            // The mode is put back because the bitmap outlives this call when an outer cache
            // bracket is open.
            bitmap.SetDrawMode(mode);
          }
          // The loops run up to and including these counts, so a partly visible tile closes the
          // right and bottom edge. In a buffer 850 wide with tiles of 80, nx is 10 and the tile at
          // 800 covers the last 50 pixels.
          const int32_t nx = std::max(1, bw / tw), ny = std::max(1, bh / th);
          for (int32_t i = 0; i <= ny; ++i)
            for (int32_t j = 0; j <= nx; ++j) Buffer->Draw(j * tw, i * th, tile);
        }
      }
    }
  } catch (...) {
    // The bracket must be closed on this path too. A count left above 0 would make every later
    // BeginCache look like an inner one, and no picture would be loaded any more.
    EndCache();
    throw;
  }
  EndCache();
}

// --- TPlxPicture ----------------------------------------------------------------------------------

void TPlxPicture::Construct() {
  TPlxImage::Construct();
  mMode = pm_Stretch;
}

void TPlxPicture::SetMode(TPlxPictureMode Value) {
  if (Value != mMode) DoSetMode(Value, mMode);
}

void TPlxPicture::DoSetMode(TPlxPictureMode New, TPlxPictureMode Old) {
  // History and XML both hold the mode as its number, so the values of the enumeration must not be
  // reordered.
  ChangeValue(kMode, mMode, New, TPlxVariant(int64_t{New}), TPlxVariant(int64_t{Old}));
}

void TPlxPicture::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxImage::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxPicture*>(From);
  if (from && TargetAccepts<TPlxPicture>(Target)) mMode = from->mMode;
}

void TPlxPicture::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kMode, Action, value)) {
      const int64_t mode = PlxVariantToInt(value);
      // A number outside the known modes is ignored and the current mode stays, whereas
      // LoadNoteProp falls back to the default.
      if (mode >= pm_Stretch && mode <= pm_Fit) mMode = static_cast<TPlxPictureMode>(mode);
    }
  }
  TPlxImage::DoHistoryAction(Action, Note);
}

void TPlxPicture::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxImage::LoadNoteProp(Note, Pack);
  const int32_t mode = Note.GetProperty(kMode, int32_t{pm_Stretch});
  // A mode outside the three reads as the default.
  mMode = mode >= pm_Stretch && mode <= pm_Fit ? static_cast<TPlxPictureMode>(mode) : pm_Stretch;
}

void TPlxPicture::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxImage::SaveNoteProp(Note, Pack);
  Note.SetProperty(kMode, int32_t{mMode}, int32_t{pm_Stretch});
}

void TPlxPicture::Draw(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  BeginCache(Buffer, Buffer->BoundsRect());
  try {
    TBitmap32& bitmap = *Bitmap();
    if (bitmap.Width() >= 1 && bitmap.Height() >= 1) {
      const int32_t bw = Buffer->Width(), bh = Buffer->Height();
      // Stretching fills the whole buffer and ignores the picture's proportions; the other modes
      // replace this rectangle.
      TRect dst = Buffer->BoundsRect();
      if (mMode == pm_Center || mMode == pm_Fit) {
        const TFloatPoint size = PlxFitSize(TFloatPoint(static_cast<float>(bw), static_cast<float>(bh)),
                                            TFloatPoint(static_cast<float>(bitmap.Width()),
                                                        static_cast<float>(bitmap.Height())),
                                            mMode == pm_Center ? 0 : 1);
        const auto W = static_cast<int32_t>(Round(size.X));
        const auto H = static_cast<int32_t>(Round(size.Y));
        // Centres the fitted size. In a buffer of 800 x 600 a size of 400 x 600 lands at 200, 0,
        // 600, 600. A size larger than the buffer gives a negative start, for example -100 for a
        // width of 1000, so both sides are cut alike.
        const int32_t left = (bw - W) / 2, top = (bh - H) / 2;
        dst = TRect(left, top, left + W, top + H);
      }
      // A very narrow picture can round to a width or height of 0, and then there is nothing to
      // draw.
      if (dst.Width() > 0 && dst.Height() > 0) Buffer->Draw(dst, bitmap.BoundsRect(), bitmap);
    }
  } catch (...) {
    // Closes the bracket before the exception goes on, for the same reason as in
    // TPlxTexture::Draw.
    EndCache();
    throw;
  }
  EndCache();
}

void RegisterPlxImageClasses() {
  RegisterPlxClass<TPlxImageParam>();
  RegisterPlxClass<TPlxImage>();
  RegisterPlxClass<TPlxTexture>();
  RegisterPlxClass<TPlxPicture>();
}
