// A layer document and the project's layer tracks.
#include "engine/overlay/OverlayDocument.h"

#include <cmath>
#include <exception>
#include <vector>

#include "engine/effects/Censorship.h"
#include "engine/project/Storyboard.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxImage.h"

namespace {

// H for width W at the proportions Num x Den; H itself when a term is 0 or the result is not finite.
float OverlayHeightFor(float W, float H, double Num, double Den) {
  // Written as negated comparisons so that NaN and negative terms leave H as it is too.
  if (!(Num > 0) || !(Den > 0)) return H;
  const double R = double(W) / Num * Den;
  return std::isfinite(R) ? float(R) : H;
}

}  // namespace

TPlxLayer* FindLayerByID(TPlxView* View, int64_t ID) {
  TPlxLayer* Found = nullptr;
  OverlayEachLayer(View, [&](TPlxLayer* L) {
    // OverlayEachLayer has no early exit, so the test on Found is what keeps the first match when
    // an ID occurs twice.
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
  // Read before SetSize replaces it; SizeChanged further down compares against this value.
  const TFloatPoint OldSize = View->Format()->Size();
  // Old holds the sizes in walk order and the second walk pairs them with its layers by Index, so
  // layers must not be added, removed or reordered in between.
  std::vector<TFloatPoint> Old;
  std::vector<TPlxLayer*> Layers;
  OverlayEachLayer(View, [&](TPlxLayer* L) {
    Old.push_back(L->LocationSize());
    Layers.push_back(L);
  });
  // Closes every layer's bracket, also after one layer's drawing failed.
  const auto CloseLayers = [&] {
    // One layer's failure must not leave the other brackets open, so the first exception is held
    // until the loop is done.
    std::exception_ptr Failure;
    for (TPlxLayer* L : Layers) {
      try {
        L->EndUpdate(0);
      } catch (...) {
        if (!Failure) Failure = std::current_exception();
      }
    }
    if (Failure) std::rethrow_exception(Failure);
  };
  // Every layer draws itself once, at its new place and size, when its bracket closes: the page's
  // new size moves the layers first, and that move alone would draw each of them once more.
  for (TPlxLayer* L : Layers) L->BeginUpdate();
  // Opened after the layers' brackets and closed after them, on success as on failure.
  View->BeginUpdate();
  try {
    View->Format()->SetSize(Size);
    const TFloatPoint F = View->Format()->Size();
    // A zero page side would divide by zero, so the scale is then left alone. A 960 x 540 control
    // on a 1920 x 1080 page gives (0.5, 0.5).
    if (F.X != 0 && F.Y != 0)
      View->SetViewScale(ControlWidth != 0 && ControlHeight != 0
                             ? TFloatPoint(float(double(ControlWidth) / F.X), float(double(ControlHeight) / F.Y))
                             : TFloatPoint(1, 1));
    const bool SizeChanged = Size.X != OldSize.X || Size.Y != OldSize.Y;
    size_t Index = 0;
    OverlayEachLayer(View, [&](TPlxLayer* L) {
      if (Index >= Old.size()) return;
      const TFloatPoint Was = Old[Index++];
      auto* Bitmap = dynamic_cast<TPlxLayerBitmap*>(L);
      auto* Image = dynamic_cast<TPlxLayerImage*>(L);
      const bool KeepsProp = Image || dynamic_cast<TPlxLayerText*>(L);
      const bool Prop = Bitmap && Bitmap->Prop();
      // The layer draws its picture once, at its new size, when the bracket closes.
      L->Bracketed(0, [&] {
        // Prop stays off for image and text layers while the size is set; the value saved above
        // goes back afterwards.
        if (KeepsProp && Bitmap) Bitmap->SetProp(false);
        TFloatPoint S = L->LocationSize();
        TPlxImage* Src = Image ? Image->Image() : nullptr;
        const TBitmap32* Frame = Src ? Src->Bitmap() : nullptr;
        if (Src && Src->IsVideo()) {
          if (Frame && !Frame->Empty())
            S.Y = OverlayHeightFor(S.X, S.Y, Frame->Width(), Frame->Height());
          else if (SizeChanged)
            S.Y = OverlayHeightFor(S.X, S.Y, Was.X, Was.Y);
        } else if (Src && Src->AnimatedGIF()) {
          // A loaded frame is measured as it is; the crop is applied here only to the first GIF
          // frame, fetched when none is loaded.
          if (Frame && !Frame->Empty()) {
            S.Y = OverlayHeightFor(S.X, S.Y, Frame->Width(), Frame->Height());
          } else {
            TBitmap32 First;
            if (Src->GetFirstGifBitmap(First) && !First.Empty()) {
              // The crop edges act as fractions of the frame: a 400 x 200 GIF cropped 0.25 .. 0.75
              // across and 0 .. 1 down counts as 200 x 200, so a layer 100 wide becomes 100 high.
              const TFloatRect C = Src->Crop();
              S.Y = OverlayHeightFor(S.X, S.Y, double(First.Width()) * (double(C.Right) - C.Left),
                                         double(First.Height()) * (double(C.Bottom) - C.Top));
            }
          }
        } else if (SizeChanged) {
          // A layer that was 200 x 100 and is now 300 wide becomes 150 high.
          S.Y = OverlayHeightFor(S.X, S.Y, Was.X, Was.Y);
        }
        L->SetLocationSize(S);
        if (KeepsProp && Bitmap) Bitmap->SetProp(Prop);
      });
    });
  } catch (...) {
    // A second exception while closing is dropped, so that the one which broke the resizing
    // reaches the caller.
    try {
      CloseLayers();
    } catch (...) {
    }
    View->EndUpdate(0);
    throw;
  }
  try {
    CloseLayers();
  } catch (...) {
    View->EndUpdate(0);
    throw;
  }
  View->EndUpdate(0);
}

void CensorLoadedPicture(TPlxImage* Image, IStoryboard* TimeLine, int32_t FrameDuration) {
  if (!Image || !TimeLine) return;
  TBitmap32* Picture = Image->Bitmap();
  if (!Picture || Picture->Width() <= 0 || Picture->Height() <= 0) return;
  // A picture whose owner is no layer has no ID to find a track by.
  auto* Layer = dynamic_cast<TPlxLayer*>(Image->Owner());
  if (!Layer) return;
  TLayerTrack* Track = FindLayerTrackByID(TimeLine, Layer->ID());
  if (!Track || !Track->Censors || !Track->Censors->Active()) return;
  Track->Censors->DrawCensure(*Picture, 0, FrameDuration, 0, false, false);
}

void ApplyOverlayEntry(TPlxLayer* L, const TOverlayEntryOut& Out) {
  if (Out.Kind != L->LayerAnimation()) L->SetLayerAnimation(Out.Kind);
  if (Out.Transparent != L->Transparent()) {
    // The flag covers this single call and is lowered again even when SetTransparent throws.
    L->FastChangeTransparent = true;
    try {
      L->SetTransparent(Out.Transparent);
    } catch (...) {
      L->FastChangeTransparent = false;
      throw;
    }
    L->FastChangeTransparent = false;
  }
  if (Out.Visible && !L->Visible()) L->SetVisible(true);
  if (Out.Progress != L->ProgressAnimation()) L->SetProgressAnimation(Out.Progress);
}

TOverlayEntryIn OverlayEntryInput(TPlxLayer* L, int64_t Time, const TPlxRec& Rec, int64_t CutBegin, int64_t CutEnd,
                                  int64_t TotalTitleDuration, bool LaneOn) {
  TOverlayEntryIn In;
  In.Time = Time;
  In.CutBegin = CutBegin;
  In.CutEnd = CutEnd;
  In.TotalTitleDuration = TotalTitleDuration;
  // Only the address is kept, so Rec must outlive In. IsActive keeps its default, false.
  In.Rec = &Rec;
  In.LaneOn = LaneOn;
  In.Visible = L->Visible();
  In.Transparent = L->Transparent();
  In.Kind = L->LayerAnimation();
  In.Progress = L->ProgressAnimation();
  return In;
}
