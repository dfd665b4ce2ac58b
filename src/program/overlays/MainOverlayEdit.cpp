// Layer editing on the overlay canvas: the timeline's selection kept in step with the canvas, one
// undo step per drag, the other layers of a multi-layer title carried along with the dragged one,
// a dropped layer kept within reach on the page, a resized video layer's player refreshed.
#include <QMenu>
#include <utility>

#include "program/window/Main.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "foundation/AppLog.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

TPlxPage* CanvasPage(const TPlxView* View) {
  return View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

bool IsVideoLayer(const TPlxLayer* L) {
  const auto* P = dynamic_cast<const TPlxLayerPicture*>(L);
  return P && P->Image() && P->Image()->IsVideo();
}

// The two layer lanes' selection events held back while it lives.
class TLaneEventsHeld {
public:
  explicit TLaneEventsHeld(TTimeLineEx& TL) : FLanes{&TL.LayerLayers(), &TL.LayerVideoLayers()} {
    for (size_t i = 0; i < 2; ++i) {
      FSelect[i] = std::exchange(FLanes[i]->OnSelect, nullptr);
      FUnSelect[i] = std::exchange(FLanes[i]->OnUnSelect, nullptr);
    }
  }
  ~TLaneEventsHeld() {
    for (size_t i = 0; i < 2; ++i) {
      FLanes[i]->OnSelect = FSelect[i];
      FLanes[i]->OnUnSelect = FUnSelect[i];
    }
  }
  TLaneEventsHeld(const TLaneEventsHeld&) = delete;
  TLaneEventsHeld& operator=(const TLaneEventsHeld&) = delete;

private:
  TlayersList* FLanes[2];
  TNotifyEvent FSelect[2], FUnSelect[2];
};

bool SizeDiffers(const TFloatRect& A, const TFloatRect& B) {
  return A.Width() != B.Width() || A.Height() != B.Height();
}

}  // namespace

void TMainForm::BindOverlayCanvasEvents() {
  PlxProjectView->View()->OnChangeActiveLayer = [this](TPlxView*) { PlxProjectViewChangeActiveLayer(PlxProjectView); };
  PlxProjectView->OnClick = [this](TObject* S) { PlxProjectViewClick(S); };
  PlxProjectView->OnDblClick = [this](TObject* S) { PlxProjectViewDblClick(S); };
  PlxProjectView->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    PlxProjectViewMouseDown(S, B, Sh, X, Y);
  };
  PlxProjectView->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) {
    PlxProjectViewMouseMove(S, Sh, X, Y);
  };
  PlxProjectView->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    PlxProjectViewMouseUp(S, B, Sh, X, Y);
  };
  PlxProjectView->OnMouseEnter = [this](TObject* S) { PlxProjectViewMouseEnter(S); };
  PlxProjectView->OnMouseLeave = [this](TObject* S) { PlxProjectViewMouseLeave(S); };
}

void TMainForm::PlxProjectViewChangeActiveLayer(TObject*) {
  FOldPlxLayerText = nullptr;
  TPlxView* View = PlxProjectView->View();
  if (TimeLineEx && TimeLineEx->TimeLineBlock && TimeLineEx->TimeLineBlock->MovingMode == mmVideoLayer) return;
  if (View->Pages()->Count() == 0) return;
  // Only a pick on the canvas: commands and undo that make a layer active refresh what they change
  // themselves, and keep the timeline's selection and the layers' saved state as they set them.
  if (!PlxProjectView->MouseIsDown()) return;
  TPlxLayer* A = PlxProjectView->GetActiveLayer();
  if (A) WaitVideoLayerFrame(A->ID());
  if (!A) {
    if (TimeLineEx) {
      TimeLineEx->DeselectLayers(-1);
      TimeLineEx->InvalidateComponent(false);
    }
    if (ContainerOptionsVisible()) ButtonOptionsCloseClick();
    SpeedButtonsToolsTestEnable();
  } else {
    try {
      fSelPlxLayerOldPosition = A->Position();
      fSelPlxLayerOldAngle = A->Angle();
      TLayerTrack* Track = TimeLineEx ? TimeLineEx->FindLayerTrack(A) : nullptr;
      if (Track) {
        const TPlxRec* Rec = nullptr;
        for (const TPlxRec& R : Track->FArrPlxData)
          if (R.PlxID == A->ID()) {
            Rec = &R;
            break;
          }
        // The layer shows at its own transparency while edited, whatever the play-time pass left.
        A->SetTransparent(Rec ? float(Rec->Transparent) : 0.0f);
        A->SetLayerAnimation(laNone);
      }
      if (!FSelectLayerFlag) SelectTrackOfLayer(A);
      if (IsVideoLayer(A)) SettingsClipartAudioToPanel();
      SpeedButtonsToolsTestEnable();
    } catch (...) {
      if (AppLog) AppLog->LogW(QStringLiteral("PlxProjectViewChangeActiveLayer Except"));
    }
  }
  PlxUpdateVisibleLayer(ProgressBarPosition(), true);
  if (auto* Text = dynamic_cast<TPlxLayerText*>(PlxProjectView->GetActiveLayer())) {
    Text->BeginUpdate();
    Text->SetUpdateLevel(2);
    Text->EndUpdate(0);
  }
  UpdateLayerComponents();
  SaveTemplate();
}

void TMainForm::SelectTrackOfLayer(TPlxLayer* Layer) {
  if (!Layer || !TimeLineEx) return;
  const bool Video = IsVideoLayer(Layer);
  TlayersList& Lane = Video ? TimeLineEx->LayerVideoLayers() : TimeLineEx->LayerLayers();
  TLayerTrack* Track = TimeLineEx->FindLayerTrack(Layer);
  const int32_t Index = Track ? Lane.IndexOf(Track) : -1;
  if (Index < 0) return;
  // The canvas has its layer already: the lanes' selection events, which would make the track's
  // first layer active or clear the canvas's choice, are held back.
  TLaneEventsHeld Held(*TimeLineEx);
  TimeLineEx->DeselectAll(-1);
  TimeLineEx->DeselectTracks();
  if (Video) {
    TimeLineEx->LayersDeselect(-1);
    TimeLineEx->SelectVideoLayer(Index);
  } else {
    TimeLineEx->DeselectVideoLayers(-1);
    TimeLineEx->SelectLayer(Index);
  }
}

void TMainForm::PlxProjectViewClick(TObject*) {
  TPlxLayer* A = PlxProjectView->GetActiveLayer();
  if (!A || A == FOldActiveLayer) return;
  SpeedButtonOptionsClick();
  FOldActiveLayer = A;
}

void TMainForm::PlxProjectViewDblClick(TObject*) {
  TPlxLayer* A = PlxProjectView->GetActiveLayer();
  FOldActiveLayer = A;
  if (A) {
    SpeedButtonOptionsClick();
    return;
  }
  // No layer under the pointer: the selected title clip opens in the title editor.
  if (TimeLineEx) EditTitleClip(TimeLineEx->FrameIndex());
}

void TMainForm::PlxProjectViewMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FFPlayers && FFPlayers->Playing()) {
    // A press pauses playback; its release resumes it.
    PlxProjectView->Tag = 1;
    ButtonPlayClick();
  }
  PlxLayerStartMove = false;
  // A drag whose release never came ends here.
  EndDragFollowers();
  if (Button != mbLeft) return;
  TPlxView* View = PlxProjectView->View();
  if (TPlxPage* Page = CanvasPage(View)) {
    // The canvas handed the press to the document already. A press on a layer that was not active
    // selects it by a release first, then starts its drag; a layer already dragged is left alone, so
    // one press starts one drag.
    TPlxLayer* A = PlxProjectView->GetActiveLayer();
    if (!A || !A->Drag()) {
      const TFloatPoint P{float(X), float(Y)};
      Page->Layers()->MouseUp(Button, Shift, P);
      if ((A = PlxProjectView->GetActiveLayer())) {
        FActiveLayerSize = A->LocationSize();
        Page->Layers()->MouseDown(Button, Shift, P);
      }
    } else {
      FActiveLayerSize = A->LocationSize();
    }
  }
  if (TPlxLayer* A = PlxProjectView->GetActiveLayer()) {
    PlxProjectViewDownPos = TPoint(X, Y);
    PlxLayerStartMove = true;
    fPlxProjectViewMouseDown = true;
    fSelPlxLayerOldPosition = A->Position();
    fSelPlxLayerOldAngle = A->Angle();
  }
}

void TMainForm::PlxProjectViewMouseMove(TObject*, TShiftState Shift, int32_t X, int32_t Y) {
  const bool Moved = TPoint(X, Y) != PlxProjectViewDownPos;
  if (PlxLayerStartMove && Shift.testFlag(ssLeft) && Moved) {
    // The first movement of a drag: one undo step, the history held until the release.
    PlxLayerStartMove = false;
    if (HistoryManager) {
      HistoryManager->AddRecord(hssrtOnlyLayers);
      HistoryManager->Lock();
    }
    if (Editor) Editor->Modified = true;
  }
  if (!fPlxProjectViewMouseDown || !Moved) return;
  TPlxView* View = PlxProjectView->View();
  TPlxLayer* A = PlxProjectView->GetActiveLayer();
  if (!A || DragHandleKind(A->DragCorner()) == TDragHandleKind::None) return;
  TLayerTrack* Track = TimeLineEx ? TimeLineEx->FindLayerTrack(A) : nullptr;
  TPlxPage* Page = CanvasPage(View);
  const TFloatRect Now = A->Position();
  auto Remember = [&] {
    if (dynamic_cast<TPlxLayerText*>(A) && SizeDiffers(Now, fSelPlxLayerOldPosition)) UpdateTextSizeBox();
    fSelPlxLayerOldPosition = A->Position();
    fSelPlxLayerOldAngle = A->Angle();
  };
  if (Track && Track->IsComplex() && Page) {
    const TGroupStep Step = MakeGroupStep(A->DragCorner(), fSelPlxLayerOldPosition, fSelPlxLayerOldAngle, Now, A->Angle());
    const int32_t IndexA = Page->Layers()->IndexOf(A);
    bool Followed = false;
    // One document update for the whole step: the canvas draws the step once.
    View->BeginUpdate();
    try {
      for (const TPlxRec& R : Track->FArrPlxData) {
        TPlxLayer* L = R.PlxLayer;
        if (!L || L == A || Page->Layers()->IndexOf(L) <= IndexA) continue;
        if (!L->Force()) {
          // Carried along like the dragged layer: its picture is mapped to each new place, drawn
          // anew at the release.
          L->SetForce(true);
          FDragFollowers.push_back(L);
        }
        const TFloatRect To = FollowerPosition(Step, L->Position());
        L->BeginUpdate();
        try {
          L->SetPosition(To);
          if (Step.Kind == TDragHandleKind::Rotate) L->SetAngle(float(L->Angle() + Step.DAngle));
        } catch (...) {
          L->EndUpdate(2);
          throw;
        }
        L->EndUpdate(2);
        Followed = true;
      }
    } catch (...) {
      View->EndUpdate(0);
      throw;
    }
    View->EndUpdate(0);
    if (Followed) Remember();
  } else if (dynamic_cast<TPlxLayerText*>(A) && SizeDiffers(Now, fSelPlxLayerOldPosition)) {
    Remember();
  }
}

void TMainForm::EndDragFollowers() {
  if (FDragFollowers.empty()) return;
  std::vector<TPlxLayer*> Followers;
  Followers.swap(FDragFollowers);
  TPlxView* View = PlxProjectView->View();
  TPlxPage* Page = CanvasPage(View);
  View->BeginUpdate();
  try {
    for (TPlxLayer* L : Followers) {
      // A layer that left the page since the drag began is not touched.
      if (!Page || Page->Layers()->IndexOf(L) < 0) continue;
      L->BeginUpdate();
      L->SetForce(false);
      L->EndUpdate(2);
    }
  } catch (...) {
    View->EndUpdate(0);
    throw;
  }
  View->EndUpdate(0);
}

void TMainForm::PlxProjectViewMouseUp(TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
  PlxLayerStartMove = false;
  fPlxProjectViewMouseDown = false;
  EndDragFollowers();
  TPlxView* View = PlxProjectView->View();
  if (TPlxLayer* A = PlxProjectView->GetActiveLayer()) {
    TFloatRect L = A->Location();
    if (KeepLayerOnPage(L, PlxProjectView->ViewScale(), View->Format()->Size())) {
      A->BeginUpdate();
      A->SetLocation(L);
      A->EndUpdate(0);
    }
    UpdateTextSizeBox();
    if (HistoryManager) HistoryManager->Unlock();
    UndoRedoTestEnable();
    const TFloatPoint Size = A->LocationSize();
    if ((Size.X != FActiveLayerSize.X || Size.Y != FActiveLayerSize.Y) && IsVideoLayer(A)) {
      if (fPlayerVideoLayers) {
        if (PlxProjectView->Tag == 1) {
          if (TVideoLayerContext* C = fPlayerVideoLayers->GetContextForLayer(A)) C->UpdateVideoFilters();
        } else if (TVideoLayerContext* C = fPlayerVideoLayers->GetContextForLayer(A)) {
          // The player opens again at the new size with the next pass.
          C->Stop(true);
          PlxUpdateVisibleLayer(ProgressBarPosition(), true);
        }
      }
      if (TLayerTrack* Track = TimeLineEx ? TimeLineEx->FindLayerTrack(A) : nullptr) {
        UppadePreviewVideoLayer(A, Track);
        TimeLineEx->InvalidateComponent(false);
      }
    }
    SaveTemplate();
  }
  // A play the press paused goes on.
  if (PlxProjectView->Tag == 1) {
    PlxProjectView->Tag = 0;
    ButtonPlayClick();
  }
  if (Button == mbRight && PopupMenuPLX) {
    TPlxLayer* A = PlxProjectView->GetActiveLayer();
    if (dynamic_cast<TPlxLayerText*>(A) || dynamic_cast<TPlxLayerPicture*>(A) || IsLayerInClipboard()) {
      PLXCursorPos = TPoint(X, Y);
      PopupMenuPLX->popup(PlxProjectView->mapToGlobal(QPoint(X, Y)));
    }
  }
}

void TMainForm::PlxProjectViewMouseLeave(TObject*) {
  PlxProjectView->ClearToolCursor();
  TPlxView* View = PlxProjectView->View();
  for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
    if (!Page) continue;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i));
      if (!L || L->DragMode() != ldm_HitTest) continue;
      L->BeginUpdate();
      L->SetDragMode(ldm_None);
      L->EndUpdate(0);
    }
  }
}
