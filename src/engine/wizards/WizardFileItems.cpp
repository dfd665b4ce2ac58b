/*
 * Keeps the wizard's list of records and turns each record into a video clip, a photo clip or a
 * thumbnail. Both clip conversions load or measure the file first, then write the effect chain and
 * clamp the crop to the size found. The thumbnail path decodes a frame from the middle of the used
 * part, corrects its aspect, then crops, turns and fits it. The caller's effects manager is shared
 * between conversions, so its turn is set anew for each clip.
 */
#include "engine/wizards/WizardFileItems.h"

#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/effects/EffectsManager.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/SplicerClass.h"
#include "foundation/ImageUtils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsPicture.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"

namespace {

// The largest picture a photo record is measured at.
constexpr int32_t WizardPictureMaxWidth = 7680, WizardPictureMaxHeight = 4320;
// The grey of a thumbnail nothing was decoded on.
constexpr TColor32 WizardThumbnailGrey = 0xFF7F7F7Fu;
// The shortest file a clip's crop is kept for, ms.
constexpr int64_t WizardCropShortest = 20;

// Half of V rounded up: 15359 gives 7680, and so does 15360.
int32_t CeilHalf(int32_t V) { return V / 2 + V % 2; }

// The clip's effect chain as the conversions give it: the record's turn in the wizard's chain, whose
// text the clip takes when there is a turn or an effect; otherwise the clip keeps its own.
void ApplyWizardEffects(const TWizardFileItem& Item, TVideoEffectsManager& Effects, TVideoItem& Clip) {
  // The manager may still hold the turn of the record converted before; without this reset a
  // record with no turn would save that one into its clip whenever the chain has effects.
  Effects.SetAngleRotate(0);
  if (Item.RotateAngle > 0 || Effects.ImageEffectsCount() > 0) {
    if (Item.RotateAngle > 0) Effects.SetAngleRotate(Item.RotateAngle);
    Clip.EffectsData = Effects.SaveToString();
  }
}

}  // namespace

void ResetWizardItemCrop(TWizardFileItem& Item) {
  Item.RotateAngle = 0;
  Item.CropInfo = TCropInfo();
}

void InitWizardFileItem(TWizardFileItem& Item) {
  Item.IsVideoFile = false;
  Item.TypeFile = wtfUnknown;
  Item.FileName.clear();
  Item.CutBegin = 0;
  Item.Duration = 0;
  Item.MaxDuration = 0;
  Item.IsVideoMute = false;
  Item.Volume = 100;
  // AngleRotate is the one MetaInfo field reset here; a reused record keeps the others.
  Item.MetaInfo.AngleRotate = 0;
  ResetWizardItemCrop(Item);
}

// Growing the vector can move the records, so references to them held from before the call may no
// longer be valid.
int32_t AddWizardFileItem(TWizardFileItems& Items) {
  Items.emplace_back();
  InitWizardFileItem(Items.back());
  return int32_t(Items.size()) - 1;
}

int32_t InsertWizardFileItem(TWizardFileItems& Items, int32_t Index) {
  if (Index < 0 || Index >= int32_t(Items.size())) return AddWizardFileItem(Items);
  TWizardFileItem Fresh;
  InitWizardFileItem(Fresh);
  Items.insert(Items.begin() + Index, std::move(Fresh));
  return Index;
}

bool DeleteWizardFileItem(TWizardFileItems& Items, int32_t Index) {
  if (Index < 0 || Index >= int32_t(Items.size())) return false;
  Items.erase(Items.begin() + Index);
  return true;
}

bool MoveWizardFileItem(TWizardFileItems& Items, int32_t From, int32_t To) {
  if (From < 0 || From >= int32_t(Items.size())) return false;
  // Copied out before the erase, which destroys the original. Moving 1 to 2 in A B C D shortens
  // the list to A C D and gives A C B D.
  TWizardFileItem Moved = Items[size_t(From)];
  DeleteWizardFileItem(Items, From);
  // The place is one of the shortened list.
  const int32_t At = InsertWizardFileItem(Items, To);
  // At is used instead of To because an outside To was appended: moving 0 to 3 in a list of four
  // lands at the end of the three left.
  Items[size_t(At)] = std::move(Moved);
  return true;
}

// The width is settled before X because the limit of X depends on it. For W = 100, a crop width of
// 40 and X = 70 gives X = 59. A full-width crop first gets X = -1, which the test for X below 0
// brings back to 0.
void ClampWizardCrop(TCropInfo& Crop, int32_t W, int32_t H) {
  if (Crop.W < 1 || Crop.W > W - 1) Crop.W = W;
  if (Crop.X >= W - Crop.W) Crop.X = W - Crop.W - 1;
  if (Crop.X < 0) Crop.X = 0;
  if (Crop.H < 1 || Crop.H > H - 1) Crop.H = H;
  if (Crop.Y >= H - Crop.H) Crop.Y = H - Crop.H - 1;
  if (Crop.Y < 0) Crop.Y = 0;
}

// The file is loaded first because the frame size and file length tested below are read from the
// clip. Both null returns come before Effects is touched, so a failed record leaves the chain as
// it was.
std::unique_ptr<TVideoItemFile> WizardFileItemToVideoItem(const TWizardFileItem& Item, TVideoEffectsManager& Effects) {
  if (!Item.IsVideoFile) return nullptr;
  auto Clip = std::make_unique<TVideoItemFile>();
  if (!Clip->LoadFromFileVideo(Item.FileName)) return nullptr;
  Clip->CutBegin = Item.CutBegin;
  Clip->CutEnd = Item.CutBegin + Item.Duration;
  ApplyWizardEffects(Item, Effects, *Clip);
  if (Item.IsVideoMute) Clip->Mute = true;
  const int32_t W = int32_t(Clip->VideoSize.X), H = int32_t(Clip->VideoSize.Y);
  // FileDuration is divided by 1000 to compare in milliseconds, so 20000 of its units are the
  // shortest length that passes. Otherwise the clip keeps the crop it already had.
  if (W > 0 && H > 0 && Clip->FileDuration() / 1000 >= WizardCropShortest) {
    Clip->CropInfo = Item.CropInfo;
    ClampWizardCrop(Clip->CropInfo, W, H);
  }
  return Clip;
}

TPoint WizardPictureSize(const QString& FileName) {
  if (!QFileInfo(FileName).isFile()) return TPoint(0, 0);
  // The header gives the upright size of a whole decode; a picture large enough for the reduced
  // decode is loaded to learn the reduced size.
  TProjectLoadCache Sizes;
  const TPoint Full = Sizes.PictureSize(FileName);
  if (Full.X < 1 || Full.Y < 1) return TPoint(0, 0);
  // The picture is loaded only when both rounded-up halves reach the limits. 15360 x 8640 halves
  // to exactly 7680 x 4320 and is loaded; 16000 x 6000 is returned as it is, since 3000 is below
  // 4320.
  if (CeilHalf(Full.X) < WizardPictureMaxWidth || CeilHalf(Full.Y) < WizardPictureMaxHeight) return Full;
  TBitmap32 B;
  LoadPictureToBitmap32Ex(&B, FileName, WizardPictureMaxWidth, WizardPictureMaxHeight, true);
  return TPoint(B.Width(), B.Height());
}

std::unique_ptr<TVideoItemPhoto> WizardFileItemToPhotoItem(const TWizardFileItem& Item, TVideoEffectsManager& Effects) {
  if (Item.IsVideoFile) return nullptr;
  auto Clip = std::make_unique<TVideoItemPhoto>();
  Clip->PhotoFile = Item.FileName;
  Clip->Duration = Item.Duration;
  const TPoint Size = WizardPictureSize(Item.FileName);
  Clip->PhotoSize = Size;
  Clip->OrigSize = Size;
  // An unreadable picture ends here, before the shared chain is changed and before the crop is
  // clamped to a size of 0.
  if (Size.X < 1 || Size.Y < 1) return nullptr;
  ApplyWizardEffects(Item, Effects, *Clip);
  Clip->CropInfo = Item.CropInfo;
  ClampWizardCrop(Clip->CropInfo, Size.X, Size.Y);
  return Clip;
}

// The crop comes before the turn because its rectangle is measured on the unturned picture. With
// SrcSize.X 1920, X 480 and W 960 the fractions are 0.25 and 0.75, which on a bitmap 320 wide
// cover 80 to 240. A SrcSize side of 0 skips the crop, as it would be a divisor.
void CropAndRotateBitmap32(TBitmap32& Bitmap, const TCropInfo& Crop, int32_t Angle) {
  if (Crop.FApply && Crop.SrcSize.X != 0 && Crop.SrcSize.Y != 0) {
    const double SX = Crop.SrcSize.X, SY = Crop.SrcSize.Y;
    CropBitmap32ByFractions(Bitmap, TFloatRect(float(Crop.X / SX), float(Crop.Y / SY), float((Crop.X + Crop.W) / SX),
                                               float((Crop.Y + Crop.H) / SY)));
  }
  if (Bitmap.Empty()) return;
  if (Angle == 90)
    Bitmap.Rotate90();
  else if (Angle == 180)
    Bitmap.Rotate180();
  else if (Angle == 270)
    Bitmap.Rotate270();
}

int32_t WizardRotateFromMeta(int32_t Meta, int32_t Current) {
  switch (Meta) {
    case 90: return 90;
    case 180: return 180;
    case 270:
    case -90: return 270;
    // With no stated turn, such as 0, a turn already set on the record survives.
    default: return Current;
  }
}

TPoint WizardDisplayAspect(int32_t Width, int32_t Height, int32_t SarNum, int32_t SarDen) {
  if (SarNum <= 0 || SarDen <= 0) SarNum = SarDen = 1;
  // The products are taken in 64 bits since they can exceed 32. A 720 x 576 frame at 16:15 gives
  // 11520 and 8640, whose greatest common divisor 2880 leaves 4:3.
  const int64_t N = int64_t(SarNum) * Width, D = int64_t(SarDen) * Height;
  if (N <= 0 || D <= 0) return TPoint(0, 0);
  const int64_t G = std::gcd(N, D);
  const int64_t RN = N / G, RD = D / G;
  // Terms beyond 32 bits cannot come from a frame's size and a sample aspect of that size.
  if (RN > INT32_MAX || RD > INT32_MAX) return TPoint(0, 0);
  return TPoint(int32_t(RN), int32_t(RD));
}

std::unique_ptr<TBitmap32> LoadWizardVideoThumbnail(TWizardFileItem& Item, int32_t Width, int32_t Height,
                                                    bool ReadRotation) {
  // The grey picture is made first so that each early return below has a result to give; negative
  // sides count as 0.
  auto Result = std::make_unique<TBitmap32>(std::max(Width, 0), std::max(Height, 0));
  Result->Clear(WizardThumbnailGrey);
  std::unique_ptr<TFFDecoder> Decoder;
  try {
    Decoder = std::make_unique<TFFDecoder>();
    Decoder->SetBitmapBitsPixel(32);
  } catch (...) {
    return Result;
  }
  if (!Decoder->LoadFile(Item.FileName) || Decoder->FirstVideoStreamIndex() < 0) return Result;
  const int32_t Stream = Decoder->FirstVideoStreamIndex();
  // The turn is stored in the record before the picture is made, so the crop and turn step at the
  // end already uses it.
  if (ReadRotation) {
    TMetaInfo Meta;
    GetFFDecoderVideoStreamInfo(Decoder.get(), &Meta);
    Item.MetaInfo.AngleRotate = Meta.AngleRotate;
    Item.RotateAngle = WizardRotateFromMeta(Meta.AngleRotate, Item.RotateAngle);
  }
  Decoder->Decode(Stream);
  // The decoder's length is divided by 1000 to get the record's milliseconds, and a negative
  // length counts as 0. This has to precede the position below, which needs the Duration.
  if (Item.Duration == 0) {
    Item.Duration = std::max<int64_t>(Decoder->FileStreamInfo().Duration, 0) / 1000;
    Item.MaxDuration = Item.Duration;
  }
  // The middle of the used part in microseconds: CutBegin 2000 and Duration 5000 give 2000000 +
  // 2500000 = 4500000. Multiplying before halving keeps the half millisecond of an odd Duration.
  const int64_t Position = Item.CutBegin * 1000 + (Item.Duration * 1000) / 2;
  bool Decoded = false;
  if (Position == 0 || Decoder->Seek(Position, {sfAny})) {
    Decoded = Decoder->Decode(Stream);
  } else {
    // A seek that fails leaves the decoder anywhere: from the file's start again.
    Decoder->CloseFile();
    if (Decoder->LoadFile(Item.FileName)) Decoded = Decoder->Decode(Decoder->FirstVideoStreamIndex());
  }
  if (!Decoded) return Result;
  QImage Frame;
  if (!Decoder->CopyToBitmap(Frame) || Frame.isNull()) return Result;
  TBitmap32 Picture;
  Picture.FromImage(Frame);
  Picture.ResetAlpha(255);
  if (!Picture.Empty()) {
    const TVideoStreamInfo Info = Decoder->GetVideoStreamInfos(Stream);
    const TPoint Aspect = WizardDisplayAspect(Picture.Width(), Picture.Height(), Info.SAR.num, Info.SAR.den);
    if (Aspect.X > 0 && Aspect.Y > 0 && Aspect.X != Aspect.Y) {
      // The width stays and the height is adapted: 720 wide at 4:3 gives 720 / 4 * 3 = 540 lines.
      const int32_t H = int32_t(std::nearbyint(double(Picture.Width()) / Aspect.X * Aspect.Y));
      if (H >= 1 && H != Picture.Height()) ResizeBitmap32(&Picture, Picture.Width(), H, false);
    }
  }
  // The decoder is no longer needed, as the pixels are in Picture; freeing it here releases the
  // file before the remaining picture work.
  Decoder.reset();
  CropAndRotateBitmap32(Picture, Item.CropInfo, Item.RotateAngle);
  if (Picture.Empty()) return Result;
  ResizeBitmap32Fit(&Picture, Width, Height, true);
  // Replaces the grey picture together with its size, so the result can be smaller than Width x
  // Height on one side.
  Result->Assign(Picture);
  return Result;
}
