// Overlay layers in rendered frames: the render's own copy of the project's layer document, one
// record per layer that has a track, and the pass that sets every layer to its state at a frame's
// time by the same rules the preview follows; the pages are then printed over the composed frame as
// the preview prints them over its picture.
#include "engine/overlay/OverlayCanvas.h"
#include "engine/overlay/OverlayDocument.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/Storyboard.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/render/RenderJob.h"
#include "engine/render/VideoLayerConverter.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

namespace {

// The project's layers over the composed frames: the state is laid out again only when a frame's
// time leaves the window in which it holds; a time at which nothing shows leaves the frame alone.
class TRenderLayersOverlay : public IRenderFrameOverlay {
public:
  explicit TRenderLayersOverlay(TfrmMain& Form) : F(Form) {}

  bool LeavesFramesAlone() const override { return true; }

  bool DrawsAt(int64_t Ms) override {
    Update(Ms);
    return F.FPlxVis;
  }

  bool DrawOverlay(int64_t Ms, TBitmap32& Frame) override {
    const int64_t Began = RenderNowNs();
    struct TTimed {
      std::atomic<int64_t>& Into;
      int64_t Began;
      ~TTimed() { Into += RenderNowNs() - Began; }
    } Timed{F.FStageFigures.OverlayNs, Began};
    Update(Ms);
    if (!F.FPlxVis || !F.PlxConv) return false;
    TPlxView* View = F.PlxConv;
    F.UpdateVideoLayerFrames(Ms);
    try {
      for (int32_t p = 0; p < View->Pages()->Count(); ++p)
        if (auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p))) Page->Print(&Frame);
    } catch (const std::exception& E) {
      if (AppLog) AppLog->LogE(QStringLiteral("TfrmMain.PlxUpdateVisibleLayer: ") + ExceptionMessage(E));
    }
    return true;
  }

private:
  void Update(int64_t Ms) {
    if (FLaidOut && F.FPlxPrevTime < Ms && Ms < F.FPlxNextTime) return;
    FLaidOut = true;
    F.PlxUpdateVisibleLayer(F.PlxConv, Ms, F.FPlxPrevTime, F.FPlxNextTime, F.FPlxVis);
  }

  TfrmMain& F;
  bool FLaidOut = false;
};

// The render's document is never shown, and a print updates each page and layer at the print's
// size by itself: between prints every page and its layers stay inside an update bracket, so that a
// new video or GIF frame and the states the pass sets are drawn by the print alone, not also at
// the screen's size before it and again after it. Hold false closes those brackets (pages that are
// not held, and layers added since, are left alone).
void HoldLayerUpdates(TPlxView* View, bool Hold) {
  if (!View) return;
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page || (Page->UpdateCount() > 0) == Hold) continue;
    if (Hold) {
      Page->BeginUpdate();
      Page->BeginUpdateLayers();
    } else {
      Page->EndUpdateLayers(0);
      Page->EndUpdate(0);
    }
  }
}

}  // namespace

void TfrmMain::LoadPlxImageFileCensored(TPlxImage* Image) {
  CensorLoadedPicture(Image, Project ? Project->StoryBoard : nullptr, static_cast<int32_t>(Round(FFrameDuration)));
}

bool TfrmMain::LoadPlxTemplateFromString() {
  HoldLayerUpdates(PlxConv, false);
  if (FVideoLayers) FVideoLayers->Stop();
  FVideoLayers.reset();
  ArrDynLayer.clear();
  FPlxPrevTime = -1;
  FPlxNextTime = -1;
  FPlxVis = false;
  if (!PlxConv || !Project || !Project->StoryBoard) return false;
  IStoryboard* Board = Project->StoryBoard;
  if (Board->LayerLayers().Count() == 0 && Board->LayerVideoLayers().Count() == 0) return false;
  try {
    PlxConv->OnLoadPlxImageFile = [this](TPlxImage* Image) { LoadPlxImageFileCensored(Image); };
    bool Accepted = false;
    const QString Text = UnescapeLayersTemplate(Project->LayersData());
    if (!LoadTemplateFromString(PlxConv, Text, QString(), QString(), QString(), &Accepted) || !Accepted) {
      PlxConv->OnLoadPlxImageFile = nullptr;
      AddToLog(QStringLiteral("TfrmMain.LoadPlxTemplateFromString: the layers do not load"));
      if (AppLog) AppLog->LogW(QStringLiteral("TfrmMain.LoadPlxTemplateFromString: the layers do not load"));
      return false;
    }
    PlxConv->OnLoadPlxImageFile = nullptr;
    // The level of every video-layer track, as the preview's players group them.
    std::unordered_map<const TLayerTrack*, int32_t> Levels;
    {
      const std::vector<TLevelLayerTrack> ByLevel =
          VideoLayerLevels(&Board->LayerVideoLayers(), [](const TLayerTrack*) { return true; });
      for (size_t Level = 0; Level < ByLevel.size(); ++Level)
        for (const TLayerTrack* T : ByLevel[Level]) Levels[T] = int32_t(Level);
    }
    // One record per layer with a track, in the document's order; each copies what the pass reads.
    OverlayEachLayer(PlxConv, [&](TPlxLayer* L) {
      TLayerTrack* Track = FindLayerTrackByID(Board, L->ID());
      if (!Track) return;
      TLayerRec R;
      R.FID = Track->ID;
      R.Layer = L;
      R.CutBegin = Track->CutBegin;
      R.CutEnd = Track->CutEnd;
      R.TotalDuration = Track->TotalTitleDuration;
      R.Lane = dynamic_cast<TVideoLayerTrack*>(Track) ? 1 : 0;
      const int64_t Index = Track->GetPlxLayerIndexFromID(L->ID());
      if (const PPlxRec Rec = Index >= 0 ? Track->GetPlxRecFromIndex(Index) : nullptr) R.Rec = *Rec;
      R.Rec.PlxID = L->ID();
      R.Rec.PlxLayer = L;
      auto* Picture = dynamic_cast<TPlxLayerPicture*>(L);
      if (R.Lane == 1 && Picture && Picture->Image() && Picture->Image()->IsVideo()) {
        const auto Level = Levels.find(Track);
        R.Video = std::make_shared<TDecoderVideoLayerContext>(
            MakeVideoLayerSource(*Track, *Picture, Level != Levels.end() ? Level->second : 0));
      }
      ArrDynLayer.push_back(R);
    });
    for (const TLayerRec& R : ArrDynLayer)
      if (R.Video) {
        if (!FVideoLayers) FVideoLayers = std::make_unique<TDecoderVideoLayers>();
        FVideoLayers->Add(R.Video);
      }
    // The pages are transparent over the frame, as the canvas is over the preview's picture.
    for (int32_t p = 0; p < PlxConv->Pages()->Count(); ++p)
      if (auto* Page = dynamic_cast<TPlxPage*>(PlxConv->Pages()->Item(p)))
        if (Page->Fill()) Page->Fill()->SetSolid(0);
    PlxConv->Format()->SetUnits(u_Px);
    PlxConv->Format()->SetDpi(96);
    if (FFrameWidth > 0 && FFrameHeight > 0)
      SetViewFormatSize(PlxConv, TFloatPoint(float(FFrameWidth), float(FFrameHeight)), FFrameWidth, FFrameHeight);
    PlxConv->SetViewScale(TFloatPoint(1, 1));
    PlxUpdateVisibleLayer(PlxConv, 0, FPlxPrevTime, FPlxNextTime, FPlxVis);
  } catch (const std::exception& E) {
    PlxConv->OnLoadPlxImageFile = nullptr;
    ArrDynLayer.clear();
    if (AppLog) AppLog->LogE(QStringLiteral("TfrmMain.LoadPlxTemplateFromString: ") + ExceptionMessage(E));
    return false;
  }
  return true;
}

void TfrmMain::PlxUpdateVisibleLayer(TPlxView* View, int64_t APosition, int64_t& APrevTime, int64_t& ANextTime,
                                     bool& AVisible) {
  const int64_t a = APosition;
  APrevTime = a;
  ANextTime = a;
  AVisible = false;
  if (!View) return;
  try {
    bool Animated = false;
    for (TLayerRec& R : ArrDynLayer) {
      TPlxLayer* L = R.Layer;
      auto* Picture = dynamic_cast<TPlxLayerPicture*>(L);
      TPlxImage* Image = Picture ? Picture->Image() : nullptr;
      const bool Video = Image && Image->IsVideo();
      // The switches as the job began.
      const TOverlayEntryIn In = OverlayEntryInput(L, a, R.Rec, R.CutBegin, R.CutEnd, R.TotalDuration,
                                                   R.Lane == 1 ? FJob.VideoLayersOn : FJob.LayersOn);
      TOverlayEntryOut Out;
      OverlayEntrySpan(In, Out);
      if (Image && (Image->AnimatedGIF() || Video) && Out.Start <= a && a <= Out.End) {
        Animated = true;
        APrevTime = a - 1;
        ANextTime = a + 1;
        if (Image->AnimatedGIF()) Image->SetGifFrameTime(int32_t(std::clamp<int64_t>(a - Out.Start, 0, INT32_MAX)));
      }
      OverlayEntryPass(In, Out, Animated, APrevTime, ANextTime);
      if (!Out.Changed) continue;
      ApplyOverlayEntry(L, Out);
    }
    if (a >= ANextTime) {
      APrevTime = 0;
      ANextTime = FJob.ProjectDuration;
    }
  } catch (const std::exception& E) {
    APrevTime = a - 1;
    ANextTime = a + 1;
    if (AppLog) AppLog->LogE(QStringLiteral("TfrmMain.PlxUpdateVisibleLayer: ") + ExceptionMessage(E));
  }
  // Anything a print would draw: every shown layer that is not wholly transparent (a layer without a
  // track keeps its state as loaded).
  OverlayEachLayer(View, [&](TPlxLayer* L) {
    if (L->Visible() && L->Transparent() < 1) AVisible = true;
  });
}

void TfrmMain::UpdateVideoLayerFrames(int64_t Ms) {
  if (!FVideoLayers) return;
  const int64_t Waiting = RenderNowNs();
  const bool Idle = FVideoLayers->WaitIdle();
  FStageFigures.LevelWaitNs += RenderNowNs() - Waiting;
  if (!Idle) return;
  for (TLayerRec& R : ArrDynLayer) {
    if (!R.Video) continue;
    auto* Picture = dynamic_cast<TPlxLayerPicture*>(R.Layer);
    if (!Picture || !Picture->Image()) continue;
    if (Ms >= R.CutEnd) {
      R.Video->Close();
      continue;
    }
    if (Ms < R.CutBegin || !Picture->Visible()) continue;
    if (const TBitmap32* Frame = R.Video->FrameAt(Ms)) {
      Picture->Image()->VideoFrameChange(*Frame);
      Picture->Image()->SetVideoCurrentTime(R.Video->FramePTS());
    }
  }
  // The next frame's pictures are decoded while this one is printed and composed.
  FVideoLayers->ReadAhead(Ms + std::max<int64_t>(1, Round(FFrameDuration)));
}

void TfrmMain::PrepareLayersOverlay() {
  if (FrameOverlay && FrameOverlay != FLayersOverlay.get()) return;
  FrameOverlay = nullptr;
  if (FJob.Mode != TRenderMode::rmProject || !LoadPlxTemplateFromString()) return;
  if (!FLayersOverlay) FLayersOverlay = std::make_unique<TRenderLayersOverlay>(*this);
  FrameOverlay = FLayersOverlay.get();
  HoldLayerUpdates(PlxConv, true);
}
