// The four clip kinds: probing a video file into its clip, and the pictures each kind draws (its
// frame or picture alone, and the composed preview with effects, blurred background and layers).
#include <QFileInfo>
#include <QImage>
#include <algorithm>

#include "engine/effects/EffectsManager.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/InterlaceProbe.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/SplicerClass.h"
#include "foundation/Utils.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/PictureReader.h"

namespace {

// Preview and canvas sides above this are refused.
constexpr int32_t KindsMaxSide = 16384;

// Both sides must lie in 1 .. 16384, so an empty, negative or huge size is turned down before a
// bitmap is allocated for it.
bool KindsSidesUsable(const TPoint& S) { return S.X > 0 && S.Y > 0 && S.X <= KindsMaxSide && S.Y <= KindsMaxSide; }

// A picture size only grows: Size becomes the bitmap's size when one of its terms is above 0 and
// below the bitmap's.
void KindsGrowSize(TPoint& Size, const TBitmap32& Bitmap) {
  // Both terms are replaced together, so Size keeps the bitmap's aspect: 800 x 600 against a 1600
  // x 900 bitmap becomes 1600 x 900. A term of 0 does not count as smaller, so 0 x 0 stays 0 x 0,
  // and an empty bitmap changes nothing.
  if ((Size.X > 0 && Size.X < Bitmap.Width()) || (Size.Y > 0 && Size.Y < Bitmap.Height()))
    Size = TPoint(Bitmap.Width(), Bitmap.Height());
}

// The largest rectangle of B's aspect inside Size, centred.
TRect KindsFitRect(const TBitmap32& B, const TPoint& Size) {
  return AspectFitRect(TRect(0, 0, Size.X, Size.Y), B.Width(), B.Height(), taCenter, taVerticalCenter);
}

// A new Size bitmap cleared to Background with B drawn into D.
std::unique_ptr<TBitmap32> KindsCompose(const TBitmap32& B, const TPoint& Size, const TRect& D, TColor32 Background) {
  // D may leave bars uncovered, hence the clear of the whole bitmap first. How B lands on
  // Background follows from the draw and combine modes the caller has set on B, so set them before
  // the call. An empty B gives the plain background.
  auto R = std::make_unique<TBitmap32>();
  R->SetSize(Size.X, Size.Y, false);
  R->Clear(Background);
  if (!B.Empty()) R->Draw(D, B.BoundsRect(), B);
  return R;
}

}  // namespace

// The side limit alone would let a 16384 x 16384 picture through, which is 1 GiB at four bytes a
// pixel; PictureDecodeFits judges the picture as a whole.
bool PreviewSizeUsable(const TPoint& Size) {
  return KindsSidesUsable(Size) && PictureDecodeFits(QSize(Size.X, Size.Y));
}

// The size a picture of Shape's aspect takes up inside Box: 16 x 9 in 320 x 320 gives 320 x 180.
// Only the ratio of Shape counts, and a side of 0 or less in either argument gives 0 x 0.
TPoint PreviewShownSize(const TPoint& Shape, const TPoint& Box) {
  if (Shape.X <= 0 || Shape.Y <= 0 || Box.X <= 0 || Box.Y <= 0) return TPoint(0, 0);
  const TRect Fitted = AspectFitRect(TRect(0, 0, Box.X, Box.Y), Shape.X, Shape.Y, taCenter, taVerticalCenter);
  // A very flat shape can round to a side of 0, as 10000 x 1 in a 100 x 100 box does; the clamp
  // keeps at least one pixel and never passes the box.
  return TPoint(std::clamp(Fitted.Width(), 1, Box.X), std::clamp(Fitted.Height(), 1, Box.Y));
}

// Paints the clip's effects into B in place. With IgnoreFlips the flips are left out of the
// painting and reported through HFlip and VFlip for the caller to carry out. The flags are written
// only when the effects text holds that flip, so the caller must give them a start value.
void TVideoItem::PaintEffects(TBitmap32& B, bool ADisableImageEffects, bool IgnoreFlips, bool* HFlip,
                              bool* VFlip) const {
  if (EffectsData.isEmpty() || B.Empty()) return;
  TVideoEffectsManager M;
  // A load parses each effects text once; most clips share a few.
  if (TProjectLoadCache* Cache = CurrentProjectLoadCache())
    M.LoadFromParsedText(Cache->EffectsDocument(EffectsData).get(), true);
  else
    M.LoadFromString(EffectsData, true, false);
  if (IgnoreFlips) {
    if (HFlip && M.FlipHEffect()) *HFlip = M.FlipHEffect()->Enabled;
    if (VFlip && M.FlipVEffect()) *VFlip = M.FlipVEffect()->Enabled;
    // Has to be set before OnOutputPaint; otherwise a caller that flips by the reported flags
    // would turn the picture back.
    M.IgnoreFlip = true;
  }
  if (ADisableImageEffects) M.ClearImageEffects();
  M.OnOutputPaint(B, false);
}

// ---- TVideoItemFile ----

TVideoItemFile::TVideoItemFile() {
  TypeItem = tiVideo;
  CreateCensors();
}

TVideoItemFile::~TVideoItemFile() = default;

bool TVideoItemFile::isFootage() const {
  // Only the part after the last dot decides, in any letter case; the file itself is not opened.
  return QFileInfo(VideoFile).suffix().toLower() == QLatin1String("tsrclip");
}

bool TVideoItemFile::LoadFromFileVideo(const QString& FileName) { return ProbeVideo(FileName, false); }

bool TVideoItemFile::LoadFromDVDFileVideo(const QString& FileName) { return ProbeVideo(FileName, true); }

// Opens the file and fills the clip's stream data from it. False also comes back when the clip
// already holds this very name, so it does not by itself mean a failure. A DVD probe leaves
// MetaInfo, FInterlaced, FVideoStreamCount, OrigSize and OrigDARInfo as they were.
bool TVideoItemFile::ProbeVideo(const QString& FileName, bool DVD) {
  if (FileName == VideoFile) return false;
  if (!DVD) {
    FInterlaced = IsVideoInterlaced(GetShortAnsiPath(FileName), 20);
    FVideoStreamCount = 0;
  }
  FAudioStreamCount = 0;
  std::unique_ptr<TDecoderCustom> Decoder = CreateDecoderForFile(FileName);
  if (!Decoder) return false;
  if (!LoadFileIntoDecoder(FileName, Decoder.get())) {
    Decoder->CloseFile();
    return false;
  }
  isDVD = DVD;
  DARInfo = TPoint(1, 1);
  // Stored only after the file has opened: the test at the top compares with VideoFile, so a name
  // that failed can be tried again.
  VideoFile = FileName;

  TMetaInfo Meta = MetaInfo;
  const TVideoStreamInfo Info = GetDecoderVideoStreamInfo(Decoder.get(), DVD ? nullptr : &Meta);
  if (!DVD) MetaInfo = Meta;
  // The rate stays a fraction; the frame length is 1000 divided by it, so 25/1 gives 40 and
  // 30000/1001 about 33.37.
  FrameRate = Info.FrameRate;
  // A stream without a rate keeps no frame length.
  FFrameDuration = FrameRate.num > 0 && FrameRate.den > 0 ? 1000.0 / (double(FrameRate.num) / FrameRate.den) : 0;

  FAudioStreamCount = GetAudioStreamCount(Decoder.get());
  if (!DVD) FVideoStreamCount = GetVideoStreamCount(Decoder.get());
  VideoSize = TFloatPoint(float(Info.Width), float(Info.Height));
  // Compared first, so that probing a file of unchanged size does not mark the project as edited
  // here.
  if (!DVD && OrigSize != TPoint(Info.Width, Info.Height)) {
    OrigSize = TPoint(Info.Width, Info.Height);
    MarkEdited();
  }

  // The first length above 0 wins. A plain file asks its video stream, then the collected info,
  // then the container, and last its first audio stream; a DVD asks only the collected info and
  // the container.
  int64_t D = 0;
  const int32_t VideoIndex = Decoder->FirstVideoStreamIndex();
  if (DVD) {
    D = Info.DurationScaled >= 1 ? Info.DurationScaled : Decoder->FileStreamInfo().Duration;
  } else {
    if (VideoIndex >= 0) D = Decoder->FirstVideoStreamInfo().DurationScaled;
    if (D <= 0) D = Info.DurationScaled;
    if (D <= 0) D = Decoder->FileStreamInfo().Duration;
    if (D <= 0 && Decoder->FirstAudioStreamIndex() >= 0) {
      const int64_t A = Decoder->FirstAudioStreamInfo().DurationScaled;
      if (A > 0) D = A;
    }
  }
  // FFileDuration keeps the decoder's finer unit, Duration is a thousandth of it without the
  // remainder: 5005999 becomes 5005.
  FFileDuration = D;
  Duration = FFileDuration / 1000;

  const bool HasVideo = DVD ? Decoder->VideoStreamCount() > 0 : FVideoStreamCount > 0;
  // The delay is above 0 when the sound starts after the picture: starts of 1520000 and 1480000
  // give 40. Both streams must exist for the difference to mean anything.
  if (FAudioStreamCount > 0 && HasVideo && Decoder->FirstAudioStreamIndex() >= 0) {
    const int64_t AudioStart = Decoder->AudioStreamInfo(Decoder->FirstAudioStreamIndex()).StartTimeScaled;
    FAudioDelayRelativeToVideo = (AudioStart - Decoder->FirstVideoStreamInfo().StartTimeScaled) / 1000;
  }
  // A newly probed file is shown whole; code that restores a saved cut must do so after the probe.
  CutBegin = 0;
  CutEnd = Duration;

  TPoint PAR, DAR;
  // A ratio set by the user wins over the file's. The width stays and the height follows: 720 x
  // 576 at 16:9 becomes 720 x 405. The pair 100 x 100 in PARInfo goes with the user's ratio, and
  // GetPreviewPosition tests for it.
  if (DARUserInfo.X > 0 && DARUserInfo.Y > 0) {
    if (!DVD) {
      TPoint P, Q;
      GetDecoderAspectInfo(Decoder.get(), P, Q);
      OrigDARInfo = Q;
    }
    DARInfo = DARUserInfo;
    PARInfo = TPoint(100, 100);
    VideoSize.Y = float(Round(double(VideoSize.X) / DARUserInfo.X * DARUserInfo.Y));
  } else {
    // The old back-end states a DVD title's display ratio in its information text only: without it
    // a 16:9 title would be taken for its 5:4 picture.
    if ((GetDecoderAspectInfo(Decoder.get(), PAR, DAR) && DAR.X != 0 && DAR.Y != 0) ||
        (DVD && GetDVDDecoderAspectInfo(Decoder.get(), PAR, DAR) && DAR.X > 0 && DAR.Y > 0)) {
      PARInfo = TPoint(1, 1);
      DARInfo = DAR;
    } else if (Info.Width > 0 && Info.Height > 0) {
      // With no ratio stated, the pixel sides are reduced: 1920 x 1080 has the divisor 120, so
      // DARInfo is 16 x 9 and PARInfo 120 x 120, equal terms for square pixels.
      const int32_t g = GreatestCommonDivisor(Info.Width, Info.Height);
      DARInfo = TPoint(Info.Width / g, Info.Height / g);
      PARInfo = TPoint(Info.Width / DARInfo.X, Info.Height / DARInfo.Y);
    } else {
      DARInfo = TPoint(0, 0);
      PARInfo = TPoint(0, 0);
    }
    if (!DVD) OrigDARInfo = DARInfo;
  }
  Decoder->CloseFile();
  return true;
}

namespace {

// An offline clip shows the missing-file picture in place of its own, at the size asked for (a
// bitmap of its own size: 640 x 360); its stored sizes stay as they were read.
constexpr int32_t KindsMissingWidth = 640, KindsMissingHeight = 360;

// Does not check Size: each caller has passed it through PreviewSizeUsable before.
std::unique_ptr<TBitmap32> KindsMissingPicture(TPoint Size) {
  auto B = std::make_unique<TBitmap32>();
  DrawMissingMediaPicture(*B, Size.X, Size.Y);
  return B;
}

}  // namespace

void TVideoItemFile::GetPreview(TBitmap32* BitMap, const QString& VideoFilters) {
  GetPreviewPosition(BitMap, 0, VideoFilters);
}

// Gives the frame at Position, stretched to its display ratio, without effects or layers. It also
// writes to the clip: OrigSize, the ratio fields and VideoSize follow what the frame shows, so a
// mere preview can mark the project as edited. A frame that cannot be read leaves the result
// empty.
void TVideoItemFile::GetPreviewPosition(TBitmap32* BitMap, int64_t Position, const QString& VideoFilters) {
  if (!BitMap) return;
  if (Offline()) return DrawMissingMediaPicture(*BitMap, KindsMissingWidth, KindsMissingHeight);
  QImage Frame;
  TBitmap32 T;
  if (LoadCachedVideoFrame(VideoFile, Position, Frame, VideoFilters) && !Frame.isNull()) {
    T.FromImage(Frame);
    if (OrigSize != TPoint(T.Width(), T.Height())) {
      OrigSize = TPoint(T.Width(), T.Height());
      MarkEdited();
    }
  }
  // Brings the ratio fields in line with the user's choice; the comparison keeps later previews
  // from marking the project as edited again.
  if (DARUserInfo.X > 0 && DARUserInfo.Y > 0 && (DARInfo != DARUserInfo || PARInfo != TPoint(100, 100))) {
    DARInfo = DARUserInfo;
    PARInfo = TPoint(100, 100);
    MarkEdited();
  }
  // Width stays, height follows the ratio. A ratio of 1:1 leaves the frame as decoded, and so does
  // a height outside 1 .. 16384: 1920 wide at 1:100 would need 192000 rows.
  if (!T.Empty() && DARInfo.X != 0 && DARInfo.Y != 0 && !(DARInfo.X == 1 && DARInfo.Y == 1)) {
    const double H = double(T.Width()) / DARInfo.X * DARInfo.Y;
    if (H >= 1 && H <= KindsMaxSide) ResizeBitmap32(&T, T.Width(), int32_t(Round(H)), false);
  }
  if ((VideoSize.X > 0 && VideoSize.X < T.Width()) || (VideoSize.Y > 0 && VideoSize.Y < T.Height()))
    VideoSize = TFloatPoint(float(T.Width()), float(T.Height()));
  BitMap->AssignTaking(T);
}

// Order matters: effects go onto the bare frame, then the blurred canvas is built around it, and
// the layers come last, so they lie on the canvas and not only on the frame. Null means an
// unusable size or layers that could not be painted.
std::unique_ptr<TBitmap32> TVideoItemFile::GetPreview(TPoint ASize, int64_t Position, bool ADisableImageEffects) {
  if (!PreviewSizeUsable(ASize)) return nullptr;
  if (Offline()) return KindsMissingPicture(ASize);
  TBitmap32 B;
  B.SetDrawMode(dmBlend);
  if (Position == PreviewFirstFrame)
    GetPreview(&B, QString());
  else
    GetPreviewPosition(&B, Position, QString());
  B.SetDrawMode(dmBlend);
  PaintEffects(B, ADisableImageEffects, false, nullptr, nullptr);

  // The blurred background needs a canvas of a usable size; without one the picture is fitted.
  const TPoint& R = BlurInfo.OutRatio;
  const bool Blur = BlurInfo.UseBackgroundBlur && PositionInfo.Tp == 1 && PreviewSizeUsable(R) && !B.Empty();
  if (Blur) {
    const int32_t H = R.Y;
    const int32_t W = int32_t(Round(double(H) / R.Y * R.X));
    int32_t BW, BH;
    // On a wide or square canvas the frame takes the full height, on a tall one the full width:
    // 1000 x 2000 on 1920 x 1080 becomes 540 x 1080, and 1600 x 800 on 1080 x 1920 becomes 1080 x
    // 540. The clamp holds extreme shapes within usable sides.
    if (R.X >= R.Y) {
      BH = H;
      BW = int32_t(std::clamp<int64_t>(Round(double(B.Width()) * H / B.Height()), 1, KindsMaxSide));
    } else {
      BW = W;
      BH = int32_t(std::clamp<int64_t>(Round(double(B.Height()) * W / B.Width()), 1, KindsMaxSide));
    }
    ResizeBitmap32(&B, BW, BH, false);
    TBitmap32 Canvas(W, H);
    Canvas.Clear(0xFF000000u);
    DrawBlurBackground(BlurInfo, B, Canvas);
    B.Assign(Canvas);
    B.SetDrawMode(dmBlend);
    // Merged onto the opaque result, the half-transparent bars come out opaque.
    B.SetCombineMode(cmMerge);
  }
  // With blur B is the canvas by now, so the canvas as a whole is fitted into ASize, not the
  // frame.
  const TRect D = KindsFitRect(B, ASize);
  if (!PrintLayersOnto(B)) return nullptr;
  return KindsCompose(B, ASize, D, Blur ? 0xFF000000u : 0);
}

// ---- TVideoItemPhoto ----

TVideoItemPhoto::TVideoItemPhoto() {
  TypeItem = tiPhoto;
  CreateCensors();
}

TVideoItemPhoto::~TVideoItemPhoto() = default;

void TVideoItemPhoto::GetPreview(TBitmap32* BitMap, const QString&) {
  if (!BitMap) return;
  if (Offline()) return DrawMissingMediaPicture(*BitMap, KindsMissingWidth, KindsMissingHeight);
  TBitmap32 T;
  T.SetResampler(TResampler(TResamplerClass::TDraftResampler));
  LoadCachedPicture(&T, PhotoFile, 3840, 2160);
  // A failed load is only logged; the empty picture then goes on to BitMap through the last
  // branch.
  if (T.Width() == 0 || T.Height() == 0) {
    if (AppLog) AppLog->LogE(QStringLiteral("TVideoItemPhoto.GetPreview Error load file ") + PhotoFile);
  }
  // A wide picture is set to 3840 across, any other to 2160 down, and an odd second side goes up
  // to even: 6000 x 4001 gives 2561 rows, made 2562. The floor of 2 below catches very thin
  // pictures whose second side rounds to 0.
  if (T.Width() > 3840 || T.Height() > 2160) {
    int32_t W, H;
    if (T.Height() < T.Width()) {
      W = 3840;
      H = int32_t(Round(double(T.Height()) / T.Width() * 3840));
      if (H % 2 != 0) ++H;
    } else {
      H = 2160;
      W = int32_t(Round(double(T.Width()) / T.Height() * 2160));
      if (W % 2 != 0) ++W;
    }
    W = std::max(W, 2);
    H = std::max(H, 2);
    PhotoSize = TPoint(W, H);
    BitMap->SetSize(W, H);
    BitMap->Clear(0);
    T.SetDrawMode(dmOpaque);
    // Fitted, not stretched, because the step to an even side shifts the aspect a little; what
    // stays uncovered is the cleared ground.
    BitMap->Draw(KindsFitRect(T, PhotoSize), T.BoundsRect(), T);
  } else {
    BitMap->AssignTaking(T);
  }
  KindsGrowSize(PhotoSize, *BitMap);
}

std::unique_ptr<TBitmap32> TVideoItemPhoto::GetPreview(TPoint ASize, int64_t, bool ADisableImageEffects) {
  if (!PreviewSizeUsable(ASize)) return nullptr;
  if (Offline()) return KindsMissingPicture(ASize);
  TBitmap32 B;
  GetPreview(&B, QString());
  B.SetDrawMode(dmBlend);
  bool HFlip = false, VFlip = false;
  // The flips are held back here and done on the finished picture below.
  PaintEffects(B, ADisableImageEffects, true, &HFlip, &VFlip);
  if (HFlip) B.FlipHorz();
  if (VFlip) B.FlipVert();
  const TRect D = KindsFitRect(B, ASize);
  // The document's buffer takes the place of the photo and its layers, drawn into the rectangle
  // fitted to the photo. If it cannot be copied, the photo is shown without layers.
  if (PaintPLX) {
    TBitmap32 P;
    if (!CopyDocumentBuffer(PaintPLX, P)) return KindsCompose(B, ASize, D, 0);
    P.SetDrawMode(dmBlend);
    return KindsCompose(P, ASize, D, 0);
  }
  if (!PrintLayersOnto(B)) return nullptr;
  return KindsCompose(B, ASize, D, 0);
}

// Hands the photo, with effects and flips painted in, to Plx and returns the document's picture.
// The document is prepared before ASize is checked, so null can follow a successful preparation;
// it also comes back when there is no PaintPLX. An offline clip prepares nothing.
std::unique_ptr<TBitmap32> TVideoItemPhoto::GetPreviewToPlx(TPoint ASize, TPlxView* Plx) {
  if (Offline()) return PreviewSizeUsable(ASize) ? KindsMissingPicture(ASize) : nullptr;
  TBitmap32 B;
  GetPreview(&B, QString());
  B.SetDrawMode(dmBlend);
  PaintEffects(B, false, false, nullptr, nullptr);
  PreparePhotoDocument(Plx, B);
  if (!PreviewSizeUsable(ASize)) return nullptr;
  const TRect D = KindsFitRect(B, ASize);
  if (PaintPLX) {
    TBitmap32 P;
    if (!CopyDocumentBuffer(PaintPLX, P)) return nullptr;
    P.SetDrawMode(dmBlend);
    return KindsCompose(P, ASize, D, 0);
  }
  return nullptr;
}

// ---- TVideoItemSlide ----

TVideoItemSlide::TVideoItemSlide() {
  TypeItem = tiSlide;
  CreateCensors();
}

TVideoItemSlide::~TVideoItemSlide() = default;

void TVideoItemSlide::GetPreview(TBitmap32* BitMap, const QString&) {
  if (!BitMap) return;
  if (Offline()) return DrawMissingMediaPicture(*BitMap, KindsMissingWidth, KindsMissingHeight);
  LoadPictureToBitmap32(BitMap, SlideFile, -1, -1);
  KindsGrowSize(SlideSize, *BitMap);
}

// A slide has no effects pass, so the position and the effects flag are ignored.
std::unique_ptr<TBitmap32> TVideoItemSlide::GetPreview(TPoint ASize, int64_t, bool) {
  if (!PreviewSizeUsable(ASize)) return nullptr;
  if (Offline()) return KindsMissingPicture(ASize);
  TBitmap32 B;
  B.SetDrawMode(dmBlend);
  B.Clear(0);
  // Read straight from the file and not through the plain GetPreview, so composing a preview
  // leaves SlideSize alone.
  LoadPictureToBitmap32(&B, SlideFile, -1, -1);
  B.SetDrawMode(dmBlend);
  const TRect D = KindsFitRect(B, ASize);
  if (!PrintLayersOnto(B)) return nullptr;
  return KindsCompose(B, ASize, D, 0);
}

// ---- TVideoItemTitles ----

TVideoItemTitles::TVideoItemTitles() { TypeItem = tiTitle; }

TVideoItemTitles::~TVideoItemTitles() = default;

void TVideoItemTitles::GetPreview(TBitmap32* BitMap, const QString&) {
  if (!BitMap) return;
  if (Offline()) return DrawMissingMediaPicture(*BitMap, KindsMissingWidth, KindsMissingHeight);
  LoadPictureToBitmap32(BitMap, TitleFile, -1, -1);
  KindsGrowSize(TitleSize, *BitMap);
}

// The title's own file is not read here: the layers alone, painted on a clear canvas of the asked
// size, make the picture. The canvas already has that size, so no fitting is needed.
std::unique_ptr<TBitmap32> TVideoItemTitles::GetPreview(TPoint ASize, int64_t, bool) {
  if (!PreviewSizeUsable(ASize)) return nullptr;
  if (Offline()) return KindsMissingPicture(ASize);
  TBitmap32 B(ASize.X, ASize.Y);
  B.SetDrawMode(dmBlend);
  B.Clear(0);
  if (!PrintLayersOnto(B)) return nullptr;
  return KindsCompose(B, ASize, B.BoundsRect(), 0);
}
