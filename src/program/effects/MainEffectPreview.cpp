// The effects page's thumbnails (the window's side of the worker) and the live preview of a preset
// on the player.
#include <QPainter>
#include <QScopeGuard>

#include "program/window/Main.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/AppLog.h"
#include "program/routines/LibMainForm.h"
#include "platform/base/MainThread.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

namespace {

TVideoLayerTrack* PreviewVideoLayerTrack(TTimeLineEx* T, int32_t Index) {
  if (!T || !T->VideoLayersList || Index < 0) return nullptr;
  return dynamic_cast<TVideoLayerTrack*>(T->VideoLayersList->GetLayer(Index));
}

// Shows the preset File at Strength and Angle through Chain once (Show paints with it), then gives
// the chain its own effects back (not the page's, which may belong to another clip); the picture
// keeps the preset until the frame is processed again.
void ShowPresetOnce(TVideoEffectsManager& Chain, const QString& File, int32_t Strength, int32_t Angle,
                    const std::function<void()>& Show) {
  QString saved;
  {
    std::lock_guard<std::recursive_mutex> lock(Chain.CS());
    saved = Chain.SaveToString();
    Chain.LoadPresetFromFile(File);
    Chain.SetAlpha(Strength);
    Chain.SetAngleRotate(Angle);
  }
  try {
    Show();
  } catch (...) {
    std::lock_guard<std::recursive_mutex> lock(Chain.CS());
    Chain.LoadFromString(saved, true, false);
    throw;
  }
  std::lock_guard<std::recursive_mutex> lock(Chain.CS());
  Chain.LoadFromString(saved, true, false);
}

}  // namespace

// ---- Thumbnails ----

void TMainForm::UpdateAllPreviewEffects() {
  if (!BrowserImages || !PreviewCurFrameRec || !PreviewCurFrameRec->FPreview || PreviewCurFrameRec->FPreview->Empty())
    return;
  std::lock_guard<std::recursive_mutex> lock(CS_CurPrewUpdater);
  try {
    if (!CurPrewUpdater) {
      if (AppLog) AppLog->LogI(QStringLiteral("TMainForm.UpdateAllPreviewEffects [2] bgn"));
      CurPrewUpdater = std::make_unique<TUpdaterCurrPresetPage>(
          this,
          [this](uint64_t G, uint64_t Id, std::shared_ptr<TBitmap32> Picture) { CommitPresetPicture(G, Id, Picture); },
          [this](uint64_t G) { PresetPassEnded(G); });
      if (AppLog) AppLog->LogI(QStringLiteral("TMainForm.UpdateAllPreviewEffects [2] end"));
    }
    TUpdaterCurrPresetPage& U = *CurPrewUpdater;
    if (U.FIndex == PreviewEffectsParams.Index && U.fTypeFramePreview == PreviewEffectsParams.TypeFramePreview &&
        PreviewEffectsParams.Index >= 0 && U.Generation() == FPresetGeneration) {
      // The same frame and entries: the entries not done yet get rendered.
      U.ResumeExecute();
      return;
    }
    U.FIndex = PreviewEffectsParams.Index;
    U.FPTS = PreviewEffectsParams.PTS;
    U.fTypeFramePreview = PreviewEffectsParams.TypeFramePreview;
    PreviewEffectsParams.Index = -1;
    PreviewEffectsParams.PTS = -1;
    PreviewEffectsParams.TypeFramePreview = tfpUnknown;
    // A new source frame: a new generation, every cell waits again.
    ++FPresetGeneration;
    std::vector<TPresetPassEntry> entries;
    entries.reserve(static_cast<size_t>(BrowserImages->ImageCount()));
    for (int32_t i = 0; i < BrowserImages->ImageCount(); ++i) {
      BrowserImages->SetImageTag(i, 0);
      entries.push_back({BrowserImages->ImageId(i), EffectsEntryFile(i)});
    }
    auto source = std::make_shared<TBitmap32>();
    source->Assign(*PreviewCurFrameRec->FPreview);
    // The worker fits each picture into its cell and the cell into the grid's picture area; the
    // commit only stores it.
    const int32_t TW = BrowserImages->ThumbWidth() + 1;
    const int32_t TH = BrowserImages->ThumbHeight() - 18;
    const TColor Back = BrowserImages->Background();
    const TRect Area = BrowserImages->PictureArea(0, 0);
    const int32_t AW = Area.Width(), AH = Area.Height();
    U.NewPass(FPresetGeneration, std::move(source), std::move(entries),
              [TW, TH, Back, AW, AH](TBitmap32& Picture) { FitPresetThumbnail(Picture, TW, TH, Back, AW, AH); });
    BrowserImages->viewport()->update();
  } catch (const std::exception& e) {
    if (AppLog) AppLog->LogE(QStringLiteral("TMainForm.UpdateAllPreviewEffects ") + QString::fromUtf8(e.what()));
  }
}

void TMainForm::CommitPresetPicture(uint64_t Generation, uint64_t ItemId, const std::shared_ptr<TBitmap32>& Picture) {
  // Only the current generation, and only the cell of the entry the picture was made for.
  if (Generation != FPresetGeneration || !BrowserImages) return;
  const int32_t index = BrowserImages->IndexOfId(ItemId);
  if (index < 0) return;
  try {
    // Fitted into its cell on the worker already.
    if (Picture && !Picture->Empty()) BrowserImages->SetImage(index, *Picture);
  } catch (const std::exception&) {
    // The cell keeps its placeholder.
  }
  BrowserImages->SetImageTag(index, 2);
  BrowserImages->viewport()->update();
}

void TMainForm::PresetPassEnded(uint64_t Generation) {
  std::lock_guard<std::recursive_mutex> lock(CS_CurPrewUpdater);
  if (Generation != FPresetGeneration || !CurPrewUpdater) return;
  PreviewEffectsParams.Index = CurPrewUpdater->FIndex;
  PreviewEffectsParams.PTS = CurPrewUpdater->FPTS;
}

void TMainForm::CurPrewUpdaterBreak() {
  std::unique_ptr<TUpdaterCurrPresetPage> worker;
  {
    std::lock_guard<std::recursive_mutex> lock(CS_CurPrewUpdater);
    worker = std::move(CurPrewUpdater);
  }
  // Joined outside the lock: the worker never waits for this thread, so the join ends with its
  // render under way.
  if (worker) worker->Stop();
}

void TMainForm::DisableEffectPreviewTimer() {
  if (TimerEffectPreview) TimerEffectPreview->SetEnabled(false);
}

void TMainForm::InvalidateEffectPreviewCache() {
  if (PreviewCurFrameRec) {
    PreviewCurFrameRec->FIndex = -1;
    PreviewCurFrameRec->FPTS = -1;
  }
  FOldLoadIDx = -1;
  PreviewEffectsParams.Index = -1;
}

void TMainForm::TimerEffectPreviewUpdateTimer() {
  if (!IsMainThread() || !TimerEffectPreviewUpdate) return;
  TTimer* timer = TimerEffectPreviewUpdate;
  if (timer->Tag != 0) {
    timer->SetEnabled(true);
    return;
  }
  timer->Tag = 1;
  struct TClear {
    TTimer* T;
    ~TClear() { T->Tag = 0; }
  } clear{timer};
  timer->SetEnabled(false);
  if (!TimeLineEx || !PreviewCurFrameRec || !Editor) return;
  TTimeLineEx* T = TimeLineEx;
  int32_t index = -1;
  if (T->IsVideoLayersSelect() > 0 && T->VideoLayerIndex() >= 0) {
    const int32_t L = T->VideoLayerIndex();
    if (TVideoLayerTrack* track = PreviewVideoLayerTrack(T, L)) {
      if (auto* pic = dynamic_cast<TPlxLayerPicture*>(track->GetPlxLayerFromIndex(0)))
        if (pic->Image() && (!pic->Image()->Bitmap() || pic->Image()->Bitmap()->Empty())) {
          // The overlay video's first frame has not arrived: look again shortly.
          timer->SetEnabled(true);
          return;
        }
      const int64_t P = track->VideoCutBgn + (track->VideoCutEnd - track->VideoCutBgn) / 2;
      GetCachedVideoLayerPreview(*PreviewCurFrameRec, Editor, T, fPlayerVideoLayers, L, P,
                                 [timer] { timer->SetEnabled(true); });
      if (timer->Enabled()) return;
      if (PreviewEffectsParams.Index == L && PreviewEffectsParams.TypeFramePreview == tfpVideoLayer) return;
      PreviewEffectsParams.TypeFramePreview = tfpVideoLayer;
    }
    index = L;
  } else {
    int32_t K = T->FrameIndex();
    if (K < 0) K = std::max(0, GetFrameIndexToCurrentPos());
    if (K < 0 || K >= T->FrameList().Count()) return;
    if (TVideoItem* item = T->FrameList().GetFrame(K)->DataPointer) {
      int64_t P = 0;
      if (auto* file = dynamic_cast<TVideoItemFile*>(item)) P = (file->CutBegin + (file->CutEnd - file->CutBegin) / 2) * 1000;
      GetCachedMiniPreview(*PreviewCurFrameRec, Editor, K, P);
    }
    if (PreviewEffectsParams.Index == K && PreviewEffectsParams.TypeFramePreview == tfpSlide) return;
    PreviewEffectsParams.TypeFramePreview = tfpSlide;
    index = K;
  }
  PreviewEffectsParams.Index = index;
  UpdateAllPreviewEffects();
}

// ---- The live preview ----

void TMainForm::TimerEffectPreviewTimer() {
  if (!TimerEffectPreview || FBrowserMouseDown || TimerEffectPreview->Tag == 1) return;
  if (ActivePageIndex() != 4) FEfectPreview = false;
  TimerEffectPreview->SetEnabled(false);
  if (!FEfectPreview || !TimeLineEx || TimeLineEx->FrameList().Count() == 0 || !BrowserImages) return;
  TimerEffectPreview->Tag = 1;
  struct TClear {
    TTimer* T;
    ~TClear() { T->Tag = 0; }
  } clear{TimerEffectPreview};
  try {
    const QString F = EffectsEntryFile(BrowserImages->SelectedImage());
    const int32_t S = PosBarPresetVal ? static_cast<int32_t>(PosBarPresetVal->Position()) : 100;
    if (F.isEmpty() || !FFPlayers || FFPlayers->Playing()) return;
    TTimeLineEx* T = TimeLineEx;
    if (!(T->IsVideoLayersSelect() > 0 && T->VideoLayerIndex() >= 0)) {
      int32_t K = T->FrameIndex();
      if (K < 0) K = std::max(0, GetFrameIndexToCurrentPos());
      if (K < 0 || K >= T->FrameList().Count()) return;
      TVideoItem* item = T->FrameList().GetFrame(K)->DataPointer;
      const int32_t angle = item ? item->GetAngleRotate() : 0;
      TPlayerContext* slot = FFPlayers->MainPlayerContext();
      if (!slot || slot->IndexVideo() != K || !slot->EffectsManager()) return;
      ShowPresetOnce(*slot->EffectsManager(), F, S, angle, [this, slot] {
        slot->ResetProcessedFlags();
        FUpdatePosition = true;
        // The slot holds the preset only for this tick: the tick composes the frame with it here.
        const bool Was = FViewComposesHere;
        FViewComposesHere = true;
        const auto Restore = qScopeGuard([this, Was] { FViewComposesHere = Was; });
        TimerViewTimer();
      });
      return;
    }
    TVideoLayerTrack* track = PreviewVideoLayerTrack(T, T->VideoLayerIndex());
    TPlxLayer* layer = track ? track->GetPlxLayerFromIndex(0) : nullptr;
    if (!layer || !fPlayerVideoLayers) return;
    TVideoLayerContext* ctx = fPlayerVideoLayers->GetContextForLayer(layer);
    if (!ctx || !ctx->EffectsManager()) return;
    int32_t angle = 0;
    if (auto* pic = dynamic_cast<TPlxLayerPicture*>(layer); pic && pic->Image()) angle = pic->Image()->MetaAngle;
    ShowPresetOnce(*ctx->EffectsManager(), F, S, angle, [ctx] {
      if (AppLog) AppLog->LogI(QStringLiteral("TMainForm.TimerEffectPreviewTimer -> VideoLayerContext.UpdatePreview"));
      ctx->UpdatePreview();
      if (AppLog) AppLog->LogI(QStringLiteral("TMainForm.TimerEffectPreviewTimer <- VideoLayerContext.UpdatePreview"));
    });
  } catch (...) {
    // The preview tick leaves the picture as it was.
  }
}
