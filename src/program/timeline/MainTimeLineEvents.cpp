// The timeline control's requests to open an editor for an item (double-clicks), to free the layers
// of a track it deletes, to add an item to a lane (the lanes' plus buttons) and to add an envelope
// point; the deletion of the selected layer tracks, the transition icons and the lane buttons of a
// new project.
#include <QAction>

#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "program/routines/LibMainForm.h"
#include "platform/widgets/Forms.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "engine/transitions/TransitionCatalogue.h"
#include "controls/ImageButton.h"
#include "foundation/AppLog.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// Does nothing while AppLog is null, so the handlers below can log without testing for it
// themselves.
void EventsLogI(const QString& Line) {
  if (AppLog) AppLog->LogI(Line);
}

}  // namespace

// Starts as an empty std::function. Calling it before something has been assigned throws
// std::bad_function_call, so test it first.
std::function<std::unique_ptr<TMainForm::ITitleEditor>(TMainForm&)> TMainForm::TitleEditorFactory;

// Does nothing without a timeline control. The lambdas capture this, so the form must stay alive
// for as long as the control can raise these events. Handlers that act on a user's request go
// through RunHandler, while the deletion notice and the two queries, for the drop ability and the
// transition icon, are called directly.
void TMainForm::BindTimeLineEditEvents() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  TL->OnDblClickFrame = [this](TObject* S, int32_t I) { RunHandler([&] { TimeLineDblClickFrame(S, I); }); };
  TL->OnDblClickLayer = [this](TObject* S, int32_t I) { RunHandler([&] { TimeLineDblClickLayer(S, I); }); };
  // Copies the handler assigned just above, so it must come after that assignment. Replacing
  // OnDblClickLayer later leaves this copy unchanged.
  TL->OnDblClickVideoLayer = TL->OnDblClickLayer;
  TL->OnDblClickTrack = [this](TObject* S, int32_t I) { RunHandler([&] { TimeLineDblClickTrack(S, I); }); };
  // With no RunHandler here, an exception rethrown by TimeLineBeforeDelLayer travels back to the
  // code that raised the event.
  TL->OnBeforeDelLayer = [this](TObject* S, TLayerTrack* L) { TimeLineBeforeDelLayer(S, L); };
  // Bound, the empty places of the layer and music lanes ask for their add commands on a double-click.
  TL->OnDblClickHintFrame = [this](TObject*) { RunHandler([&] { TimeLineDblClickHintFrame(TimeLineEx); }); };
  TL->OnAddLayerClick = [this](TObject* S, TlayersList* L) { RunHandler([&] { TimeLineAddLayerClick(S, L); }); };
  TL->OnAddVideoLayerClick = [this](TObject* S, TlayersList* L) {
    RunHandler([&] { TimeLineAddVideoLayerClick(S, L); });
  };
  TL->OnAddTrackClick = [this](TObject* S, TTrackList* T) { RunHandler([&] { TimeLineAddTrackClick(S, T); }); };
  // The answer goes back through the reference parameter, so it has to be set before the lambda
  // returns.
  TL->AbilityDragDropToTrackVideoLayers = [this](TObject*, bool& Ability) {
    Ability = TimeLineAbilityDragDropToTrackVideoLayers();
  };
  TL->OnMoveSlideToVideoLayers = [this](TObject* S, int64_t Time) {
    RunHandler([&] { TimeLineMoveSlideToVideoLayers(S, Time); });
  };
  TL->OnMoveLayerToLayerSlides = [this](TObject* S, int64_t Time) {
    RunHandler([&] { TimeLineMoveLayerToLayerSlides(S, Time); });
  };
  TL->OnAddVolumePoint = [this](TTrackList* T, int32_t I, int32_t P, int64_t Time) {
    RunHandler([&] { TimeLineAddVolumePoint(T, I, P, Time); });
  };
  TL->OnLayerAddVolumePoint = [this](TlayersList* L, int32_t I, int32_t P, int64_t Time) {
    RunHandler([&] { TimeLineLayerAddVolumePoint(L, I, P, Time); });
  };
  TL->OnSlideAddVolumePoint = [this](int32_t I, int32_t P, int64_t Time) {
    RunHandler([&] { TimeLineSlideAddVolumePoint(I, P, Time); });
  };
  TL->OnGetTransitionBitmap32 = [this](TObject* S, int32_t G, int32_t I) { return TimeLineGetTransitionBitmap32(S, G, I); };
}

// ---- Double-clicks ----

void TMainForm::TimeLineDblClickFrame(TObject* Sender, int32_t FrameIndex) {
  // Cleared ahead of every check, so the flag is down on the early returns too.
  FTimeLineMouseDown = false;
  TTimeLineEx* TL = TimeLineEx;
  if (!TL) return;
  // The clip is chosen by the control's own current index. The FrameIndex parameter serves only
  // the TimeLineStarClick path further down. An index outside the list leaves the item null, which
  // simply rules out the title branch.
  const int32_t Index = TL->FrameIndex();
  TVideoItem* I = Index >= 0 && Index < TL->FrameList().Count() ? TL->FrameList().GetFrame(Index)->DataPointer : nullptr;
  // Transitions are looked for only in tlmTimeLine mode, from the lane's last hit test. A
  // double-click on a transition beside a title clip therefore goes on to the transitions command
  // instead of opening the title.
  const bool OnTransition = TL->Mode() == tlmTimeLine && TL->TimeLineBlock && TL->TimeLineBlock->LayerSlides &&
                            TL->TimeLineBlock->LayerSlides->LastHitTestInfo().IsTransition;
  if (I && I->TypeItem == tiTitle && !OnTransition) {
    EditTitleClip(Index);
    return;
  }
  // A plain clip goes to the player. With FrameIndex -1 the player is shown but no editor is asked
  // for. A transition hit goes past this branch even when EffectIndex() is -1.
  if (TL->EffectIndex() == -1 && !OnTransition) {
    PlayerShow();
    if (FrameIndex != -1) {
      EventsLogI(QStringLiteral("TimeLineDblClickFrame Begin"));
      TimeLineStarClick(Sender, FrameIndex);
      EventsLogI(QStringLiteral("TimeLineDblClickFrame End"));
    }
    return;
  }
  EventsLogI(QStringLiteral("TimeLineDblClickFrame (EffectIndex = ") + QString::number(TL->EffectIndex()) +
             QStringLiteral(") Begin"));
  // The play button is clicked only when it is already down, so a stopped player is not started
  // here.
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  if (FFPlayers) FFPlayers->SetTag(0);
  ButtonTransitionsClick();
  EventsLogI(QStringLiteral("TimeLineDblClickFrame (EffectIndex) End"));
}

// Serves the layer lane and the video layer lane alike, so it gives up only when neither has a
// current index.
void TMainForm::TimeLineDblClickLayer(TObject*, int32_t) {
  FTimeLineMouseDown = false;
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || (TL->LayerIndex() < 0 && TL->VideoLayerIndex() < 0)) return;
  // While the timer's Tag is 1 the double-click is dropped, before the view's selection is
  // touched.
  if (TimerLoadVideo && TimerLoadVideo->Tag == 1) return;
  TPlxView* View = PlxView();
  // Tracks can be selected in the timeline while the view has no active layer. The first selected
  // track's first layer is then made active before TimeLineStarClick runs. An active layer that
  // already exists is kept.
  if ((TL->IsLayersSelect() > 0 || TL->IsVideoLayersSelect() > 0) && View && !View->GetActiveLayer())
    if (TLayerTrack* T = TL->FirstSelectLayer())
      if (TPlxLayer* L = T->GetPlxLayerFromIndex(0)) View->SelectLayer(L, false);
  TimeLineStarClick(nullptr, -1);
}

// Gives an envelope its first point: a clicked track that already has points is left alone. Sender
// must be a track lane, as any other type makes the cast null and ends the call.
void TMainForm::TimeLineDblClickTrack(TObject* Sender, int32_t TrackIndex) {
  auto* Lane = dynamic_cast<TTimeLineLayerTracks*>(Sender);
  TTimeLineEx* TL = TimeLineEx;
  if (!Lane || !Lane->Tracks || !TL || !HistoryManager || TrackIndex < 0) return;
  const TMusicTrack* Track = Lane->Tracks->GetTrack(TrackIndex);
  if (!Track || !Track->VolumeMapControl || Track->VolumeMapControl->Count() > 0) return;
  // The pointer's place inside the control, where the lane looks for its tracks. No track there: no
  // point and no undo step.
  int32_t Index = -1;
  int64_t Time = 0;
  Lane->GetTrackFromPos(TL->FLastMouseMove, Index, Time);
  TMusicTrack* Under = Lane->Tracks->GetTrack(Index);
  if (!Under || !Under->VolumeMapControl) return;
  // Opened before the envelope changes and marked as changed only after AddDefPoint returns, so an
  // exception there leaves the step unmarked.
  THistoryStep History(*this, hssrtOnlyTracks);
  const int32_t Point = Under->VolumeMapControl->AddDefPoint(Time);
  History.Changed = true;
  // Passes on the index found under the pointer, not TrackIndex, because the point was added to
  // that track. The event leads to TimeLineAddVolumePoint.
  if (TL->OnAddVolumePoint) TL->OnAddVolumePoint(Lane->Tracks, Index, Point, Time);
}

// ---- Envelope points ----

void TMainForm::TimeLineAddVolumePoint(TTrackList* TrackList, int32_t IndexTrack, int32_t IndexPoint, int64_t Time) {
  TTimeLineEx* TL = TimeLineEx;
  // A negative IndexPoint means that no point was added, so nothing is refreshed or copied.
  if (IndexPoint < 0 || !TL) return;
  TL->Resize();
  // Comparing addresses tells which lane raised the event. A point on track 2 at time 500 is
  // copied below if the list is LayerRecords, while the same numbers from another list only cause
  // the resize.
  if (Time > 0 && IndexTrack > 0 && TrackList == &TL->LayerRecords()) {
    // The flag limits the event to one for a run of edits, until it is cleared again.
    if (!fWaveChangeEndFlag) {
      fWaveChangeEndFlag = true;
      TTrackingAPI::SendEvent(QStringLiteral("EdWave"));
    }
    if (const TMusicTrack* T = TrackList->GetTrack(IndexTrack)) {
      if (!FChangeableTrack) FChangeableTrack = std::make_unique<TMusicTrack>(nullptr);
      FChangeableTrack->Assign(T);
    }
  }
}

void TMainForm::TimeLineLayerAddVolumePoint(TlayersList* LayerList, int32_t IndexLayer, int32_t IndexPoint, int64_t Time) {
  TTimeLineEx* TL = TimeLineEx;
  if (IndexPoint < 0 || !TL) return;
  TL->Resize();
  // Emptied before the checks below, so a point that fails them does not leave the previous
  // layer's envelope in the copy.
  if (FChangeableVolumeMapControl) FChangeableVolumeMapControl->Clear();
  TL->Resize();
  if (Time > 0 && IndexLayer > 0 && LayerList == &TL->LayerVideoLayers()) {
    if (!fWaveChangeEndFlag) {
      fWaveChangeEndFlag = true;
      TTrackingAPI::SendEvent(QStringLiteral("EdWave"));
    }
    if (const TVideoLayerTrack* V = LayerList->GetVideoLayer(IndexLayer); V && V->VolumeMapControl) {
      if (!FChangeableVolumeMapControl) FChangeableVolumeMapControl = std::make_unique<TVolumeMapControl>();
      FChangeableVolumeMapControl->Assign(V->VolumeMapControl.get());
    }
  }
}

// Slides keep no copy of their envelope here: the shared one is only emptied, so it cannot still
// hold a video layer's points.
void TMainForm::TimeLineSlideAddVolumePoint(int32_t, int32_t IndexPoint, int64_t) {
  if (IndexPoint < 0 || !TimeLineEx) return;
  TimeLineEx->Resize();
  if (FChangeableVolumeMapControl) FChangeableVolumeMapControl->Clear();
}

// ---- Deleting layer tracks ----

void TMainForm::TimeLineBeforeDelLayer(TObject*, TLayerTrack* Layer) {
  if (!Layer || !HistoryManager) return;
  // Inside a command's own snapshot this adds none.
  THistoryStep History(*this, hssrtOnlyLayers);
  History.Changed = true;
  TPlxView* View = PlxView();
  try {
    // Slots are set to null rather than removed, so the indexes hold during the loop. ClearPlxData
    // empties the track once the loop is done.
    for (int64_t j = 0; j < Layer->PlxCount(); ++j) {
      TPlxLayer* L = Layer->GetPlxLayerFromIndex(j);
      if (!L) continue;
      // A video layer's player lets go of its layer first.
      if (fPlayerVideoLayers && dynamic_cast<TVideoLayerTrack*>(Layer))
        if (TVideoLayerContext* C = fPlayerVideoLayers->GetContextForLayer(L)) C->Stop(true);
      // Stays true through the update calls for this layer. The catch block lowers it again, or an
      // exception would leave the form marked as deleting.
      FDeletingLayer = true;
      PreparePLXUpdate();
      if (View) View->BeginUpdate();
      {
        // Deselecting, freeing and clearing the slot happen under one lock, so a thread that holds
        // CS_UpdateLayer never finds a freed layer through this track.
        std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
        if (View) View->DeSelectLayer(L, false);
        L->SetDelete(true);
        L->Free();
        Layer->SetPlxLayerToIndex(j, nullptr);
      }
      if (View) View->EndUpdate(0);
      PLXUpdated();
      UpdateLayerComponents();
      FDeletingLayer = false;
      if (Editor) Editor->Modified = true;
    }
    Layer->ClearPlxData();
  } catch (...) {
    FDeletingLayer = false;
    throw;
  }
}

// Opens no undo step of its own, so a caller that wants the removal undoable must provide one.
void TMainForm::RemoveLayerTrack(TTimeLineLayerLayers& Lane, TLayerTrack* T) {
  if (!T || !Lane.Layers) return;
  // Read now because T must not be used once DelLayerItem has taken it out of the list.
  const int32_t Level = T->Level;
  // A video layer's player stops first: the players take the painting lock for every frame.
  if (fPlayerVideoLayers)
    if (TPlxLayer* L = T->GetPlxLayerFromIndex(0))
      if (TVideoLayerContext* C = fPlayerVideoLayers->GetContextForLayer(L)) C->Stop(true);
  {
    std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
    for (int64_t j = 0; j < T->PlxCount(); ++j)
      if (TPlxLayer* L = T->GetPlxLayerFromIndex(j)) {
        if (PlxView()) PlxView()->DeSelectLayer(L, false);
        L->SetDelete(true);
        L->Free();
        T->SetPlxLayerToIndex(j, nullptr);
      }
  }
  Lane.Layers->DelLayerItem(T);
  Lane.LayersDelLevel(Level, true);
}

// Returns true if at least one track was removed from either lane.
bool TMainForm::TimeLineDeleteSelectedLayers() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !TL->TimeLineBlock) return false;
  TTimeLineBlock& Block = *TL->TimeLineBlock;
  bool Deleted = false;
  for (TTimeLineLayerLayers* Lane : {Block.LayerLayers.get(), static_cast<TTimeLineLayerLayers*>(Block.LayerVideoLayers.get())}) {
    if (!Lane || !Lane->Layers) continue;
    const bool VideoLane = Lane == Block.LayerVideoLayers.get();
    TlayersList& Layers = *Lane->Layers;
    // Runs from the end because a removal shifts the items after it. With tracks 1 and 2 selected,
    // going upwards would delete 1, move 2 into its place and then skip it.
    for (int32_t i = Layers.Count() - 1; i >= 0; --i) {
      TLayerTrack* T = Layers.GetLayer(i);
      if (!T || !T->Select()) continue;
      RemoveLayerTrack(*Lane, T);
      Deleted = true;
    }
    // Runs after the video lane's loop even if nothing there was selected.
    if (VideoLane) EffectsPreviewReset(erStartTimer);
  }
  if (Deleted) TL->Resize();
  return Deleted;
}

// ---- The lanes' plus buttons ----

void TMainForm::TimeLineAddLayerClick(TObject*, TlayersList*) {
  // The list that was clicked is ignored: the button acts as the titles command, and does nothing
  // while the project has no items.
  if (Editor && Editor->Count() > 0) ButtonTitlesClick();
}

void TMainForm::TimeLineAddVideoLayerClick(TObject*, TlayersList*) {
  if (Editor && Editor->Count() > 0) SpeedButtonAddVideoLayerClick(TimeLineEx);
}

// ---- Transition icons and lane buttons ----

TBitmap32* TMainForm::TimeLineGetTransitionBitmap32(TObject*, int32_t Group, int32_t Index) {
  // Only group 1 has icons here; null tells the lane there is none to draw.
  if (Group != 1 || !TransitionCatalogue) return nullptr;
  TBitmap32List& Icons = TransitionCatalogue->Bitmap32ListEffects1;
  if (Index < 0 || Index >= Icons.Count()) {
    // Icons not read yet give none quietly: the lanes ask at every paint.
    if (Icons.Count() > 0 && AppLog) AppLog->LogW(QStringLiteral("TimeLineGetTransitionBitmap32 exception"));
    return nullptr;
  }
  // Points into the catalogue's own list, so the caller must not free it or keep it after the list
  // changes.
  return &Icons[Index];
}

void TMainForm::ResetTimeLineButtons() {
  // Sets the stored states first and then the buttons that show them, so the sound refresh below
  // already sees the video layers switched on.
  for (TProjectOnButton B : {pobLayersOn, pobVideoLayersOn, pobMusicOn, pobRecordsOn}) SetDown(B, true);
  for (TImageButton* B : {ButtonLayersOn, ButtonVideoLayersOn, ButtonMusicOn, ButtonRecordsOn})
    if (B) B->SetDown(true);
  RefreshVideoLayersSound();
  // Layers and video layers become linked and music unlinked, while records keep their present
  // link. The link buttons below repeat these four values and must be changed together with them.
  if (TimeLineEx) TimeLineEx->SetLaneLinks(true, true, false, TimeLineEx->RecordsTracksLink());
  if (ButtonLayersLink) ButtonLayersLink->SetDown(true);
  if (ButtonVideoLayersLink) ButtonVideoLayersLink->SetDown(true);
  if (ButtonMusicLink) ButtonMusicLink->SetDown(false);
  if (ButtonRecordsLink && TimeLineEx) ButtonRecordsLink->SetDown(TimeLineEx->RecordsTracksLink());
  ButtonsLinkInvalidate();
}
