// The main window's routines over canvas layers and their tracks.
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <vector>

#include "Units/effects/vx_EffectsManager.h"
#include "Units/media/HB_VideoUtils.h"
#include "Units/media/PlayVideoLayers.h"
#include "Units/project/Storyboard.h"
#include "mainwindow/LibMainForm.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"
#include "foundation/UtilsBitmap.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

// Every layer of every page in order.
template <class TFn>
void LibMainFormEachLayer(TPlxView* View, TFn&& Fn) {
  if (!View) return;
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    // A page of another class is skipped together with its layers.
    if (!Page) continue;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i)
      if (auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i))) Fn(L);
  }
}

// H for width W at the proportions Num x Den; H itself when a term is 0 or the result is not finite.
float LibMainFormHeightFor(float W, float H, double Num, double Den) {
  // The negated comparisons also catch NaN. A width of 200 at proportions of 1920 x 1080 gives 200
  // / 1920 * 1080 = 112.5.
  if (!(Num > 0) || !(Den > 0)) return H;
  const double R = double(W) / Num * Den;
  return std::isfinite(R) ? float(R) : H;
}

}  // namespace

TPlxLayer* FindLayerByID(TPlxView* View, int64_t ID) {
  TPlxLayer* Found = nullptr;
  // The walk cannot be stopped early, so the test on Found keeps the first match when an ID occurs
  // twice.
  LibMainFormEachLayer(View, [&](TPlxLayer* L) {
    if (!Found && L->ID() == ID) Found = L;
  });
  return Found;
}

TLayerTrack* FindLayerTrackByID(IStoryboard* TimeLine, int64_t ID) {
  if (!TimeLine) return nullptr;
  for (TlayersList* Lane : {&TimeLine->LayerLayers(), &TimeLine->LayerVideoLayers()})
    for (int32_t i = 0; i < Lane->Count(); ++i) {
      TLayerTrack* T = Lane->GetLayer(i);
      if (T->ID == ID) return T;
      for (const TPlxRec& R : T->FArrPlxData)
        if (R.PlxID == ID) return T;
    }
  return nullptr;
}

void SetViewFormatSize(TPlxView* View, const TFloatPoint& Size, int32_t ControlWidth, int32_t ControlHeight) {
  if (!View) return;
  const TFloatPoint OldSize = View->Format()->Size();
  // Recorded before the format changes, and in the same order as the second walk below, which
  // pairs sizes and layers by index alone.
  std::vector<TFloatPoint> Old;
  LibMainFormEachLayer(View, [&](TPlxLayer* L) { Old.push_back(L->LocationSize()); });
  View->BeginUpdate();
  try {
    View->Format()->SetSize(Size);
    // The scale is worked out from the size the format now reports, not from the one asked for. A
    // 960 x 540 control over a 1920 x 1080 page gives (0.5, 0.5); a zero side leaves the scale as
    // it was.
    const TFloatPoint F = View->Format()->Size();
    if (F.X != 0 && F.Y != 0)
      View->SetViewScale(ControlWidth != 0 && ControlHeight != 0
                             ? TFloatPoint(float(double(ControlWidth) / F.X), float(double(ControlHeight) / F.Y))
                             : TFloatPoint(1, 1));
    const bool SizeChanged = Size.X != OldSize.X || Size.Y != OldSize.Y;
    size_t Index = 0;
    LibMainFormEachLayer(View, [&](TPlxLayer* L) {
      // Stops the pairing if this walk meets more layers than the first one recorded.
      if (Index >= Old.size()) return;
      const TFloatPoint Was = Old[Index++];
      auto* Bitmap = dynamic_cast<TPlxLayerBitmap*>(L);
      auto* Image = dynamic_cast<TPlxLayerImage*>(L);
      const bool KeepsProp = Image || dynamic_cast<TPlxLayerText*>(L);
      const bool Prop = Bitmap && Bitmap->Prop();
      // The flag stays off while the size is read and set, and gets its saved value back after
      // SetLocationSize.
      if (KeepsProp && Bitmap) Bitmap->SetProp(false);
      TFloatPoint S = L->LocationSize();
      TPlxImage* Src = Image ? Image->Image() : nullptr;
      const TBitmap32* Frame = Src ? Src->Bitmap() : nullptr;
      if (Src && Src->IsVideo()) {
        // A video's frame decides the height even when the page size is unchanged; the former
        // ratio only stands in when there is no frame.
        if (Frame && !Frame->Empty())
          S.Y = LibMainFormHeightFor(S.X, S.Y, Frame->Width(), Frame->Height());
        else if (SizeChanged)
          S.Y = LibMainFormHeightFor(S.X, S.Y, Was.X, Was.Y);
      } else if (Src && Src->AnimatedGIF()) {
        if (Frame && !Frame->Empty()) {
          S.Y = LibMainFormHeightFor(S.X, S.Y, Frame->Width(), Frame->Height());
        } else {
          TBitmap32 First;
          if (Src->GetFirstGifBitmap(First) && !First.Empty()) {
            // The first GIF frame is uncropped, so the crop's fractions are applied to its size
            // here. A 400 x 300 frame cropped to 0.25 .. 0.75 across and 0 .. 1 down counts as 200
            // x 300, and a layer 100 wide becomes 150 high. An empty crop gives a zero term, which
            // keeps the height.
            const TFloatRect C = Src->Crop();
            S.Y = LibMainFormHeightFor(S.X, S.Y, double(First.Width()) * (double(C.Right) - C.Left),
                                       double(First.Height()) * (double(C.Bottom) - C.Top));
          }
        }
      } else if (SizeChanged) {
        S.Y = LibMainFormHeightFor(S.X, S.Y, Was.X, Was.Y);
      }
      L->SetLocationSize(S);
      if (KeepsProp && Bitmap) Bitmap->SetProp(Prop);
    });
  } catch (...) {
    // Ends the update on the failing path too, so that BeginUpdate stays paired.
    View->EndUpdate(0);
    throw;
  }
  View->EndUpdate(0);
}

// Works in the order open, seek, decode, height correction, crop, effects. A return before the
// crop is copied leaves Bitmap untouched, but by then the stream count, Rotation and the picture's
// video fields may already be set.
void LoadVideoLayerFrame(TPlxObject* Image, const QString& FileName, int64_t Time, const TVLCropInfo& Crop,
                         const QString& EffectsData, TBitmap32& Bitmap, int32_t& AudioStreamCount, int32_t& Rotation) {
  AudioStreamCount = 0;
  auto* Picture = dynamic_cast<TPlxImage*>(Image);
  if (FileName.isEmpty() || (Picture && !Picture->IsVideo())) return;
  // A file that is not there does not open.
  if (!QFileInfo(FileName).isFile()) {
    AudioStreamCount = -1;
    return;
  }
  TFFDecoder Decoder;
  Decoder.SetBitmapBitsPixel(32);
  // A file that opens but has no video stream, such as plain audio, is reported like one that does
  // not open.
  if (!Decoder.LoadFile(FileName) || Decoder.FirstVideoStreamIndex() < 0) {
    AudioStreamCount = -1;
    return;
  }
  AudioStreamCount = Decoder.AudioStreamCount();
  Rotation = ParseRotateMetadata(Decoder.FileInfoText());
  const TVideoStreamInfo Info = Decoder.FirstVideoStreamInfo();
  if (Picture) {
    int64_t Duration = Info.DurationScaled;
    if (Duration < 1) Duration = Decoder.FileStreamInfo().Duration;
    // Duration and cut end are filled in only while they are 0, so values set earlier survive a
    // reload; the video size is replaced each time.
    if (Picture->VideoDuration() == 0) Picture->SetVideoDuration(Duration);
    if (Picture->VideoCutEnd() == 0) Picture->SetVideoCutEnd(Duration);
    Picture->VideoSize = TPoint(Info.Width, Info.Height);
  }
  // A backward seek is tried first, because the loop below can only step forward to Time. A Time
  // of 0 or less takes the first decoded frame.
  if (Time > 0 && !Decoder.Seek(Time, TSeekFlags{sfBackward})) Decoder.Seek(Time, TSeekFlags{});
  bool Have = Decoder.Decode();
  // Stops at the first frame that is not before Time: with frames at 0, 40000 and 80000, a Time of
  // 50000 gives the one at 80000. If decoding ends sooner, Have stays true and the copy is still
  // tried.
  while (Have && Time > 0 && Decoder.FrameInfo().PTS < Time) {
    if (!Decoder.Decode()) break;
  }
  QImage Frame;
  if (!Have || !Decoder.CopyToBitmap(Frame) || Frame.isNull()) return;
  // The row copy below moves four bytes per pixel, so any other format has to be converted first.
  if (Frame.format() != QImage::Format_ARGB32 && Frame.format() != QImage::Format_RGB32)
    Frame = Frame.convertToFormat(QImage::Format_ARGB32);
  TBitmap32 Work;
  Work.SetSize(Frame.width(), Frame.height(), false);
  for (int32_t y = 0; y < Frame.height(); ++y)
    std::memcpy(Work.ScanLine(y), Frame.constScanLine(y), size_t(Frame.width()) * 4);
  // Non-square pixels: the height as displayed.
  double SarNum = Info.SAR.num, SarDen = Info.SAR.den;
  // A pixel ratio that is absent or not positive is taken as square.
  if (!(SarNum > 0) || !(SarDen > 0)) SarNum = SarDen = 1;
  const double Num = SarNum * Work.Width(), Den = SarDen * Work.Height();
  if (Num > 0 && Den > 0) {
    // The width stays and the height takes the correction: 720 x 576 with a pixel ratio of 16:15
    // gives 720 / 11520 * 8640 = 540.
    const int32_t DisplayHeight = int32_t(std::nearbyint(Work.Width() / Num * Den));
    if (DisplayHeight > 0 && DisplayHeight != Work.Height()) ResizeBitmap32(&Work, Work.Width(), DisplayHeight, false);
  }
  // The crop is measured on the corrected frame, so a crop in pixels refers to the displayed
  // height.
  const TRect R = VideoLayerCropRect(Crop, Work.Width(), Work.Height());
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  if (R.Left == 0 && R.Top == 0 && R.Right == Work.Width() && R.Bottom == Work.Height()) {
    // Work is not used again after this, so its picture can be handed over without copying rows.
    Bitmap.AssignTaking(Work);
  } else {
    Bitmap.SetSize(R.Right - R.Left, R.Bottom - R.Top, false);
    for (int32_t y = R.Top; y < R.Bottom; ++y)
      std::memcpy(Bitmap.ScanLine(y - R.Top), Work.ScanLine(y) + R.Left, size_t(R.Right - R.Left) * 4);
  }
  if (!EffectsData.isEmpty()) {
    // Whatever the effects throw is dropped, and the call returns with what Bitmap holds at that
    // point.
    try {
      TVideoEffectsManager Effects;
      Effects.LoadFromString(EffectsData, true, false);
      if (!Effects.IsActive().Empty()) {
        Effects.IgnoreRotate = true;
        Effects.IgnoreFlip = true;
        // INT64_MIN stands for no time and is not passed on.
        if (Time != INT64_MIN) Effects.SetCurrentPTS(Time);
        // The effects work on the cropped picture, so their rectangle is Bitmap's size and not the
        // frame's.
        Effects.SetEffectRect(TRect(0, 0, Bitmap.Width(), Bitmap.Height()));
        Effects.OnOutputPaint(Bitmap, false);
      }
    } catch (...) {
    }
  }
}
