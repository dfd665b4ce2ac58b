// The main window's edit commands for whole timeline items: delete (clips with what their spans hold
// on the linked lanes, tracks, layers, transitions), move to the start or the end, duplicate, the
// transition-length rules that keep the linked lanes in step, and undo and redo with their buttons.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <vector>

#include "program/window/Main.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageButton.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "program/routines/LibMainForm.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

void EditLogW(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

// The clip of frame Index of the timeline, null outside it.
TVideoItem* EditClipAt(TTimeLineEx* TL, int32_t Index) {
  if (!TL || Index < 0 || Index >= TL->FrameList().Count()) return nullptr;
  return TL->FrameList().GetFrame(Index)->DataPointer;
}

// The clips of the timeline in order (compared to tell whether a move changed anything).
std::vector<const TFrame*> EditFrameOrder(TTimeLineEx* TL) {
  std::vector<const TFrame*> Order;
  for (int32_t i = 0; i < TL->FrameList().Count(); ++i) Order.push_back(TL->FrameList().GetFrame(i));
  return Order;
}

std::vector<int32_t> EditSelectedFrames(TTimeLineEx* TL) {
  std::vector<int32_t> Selected;
  for (int32_t i = 0; i < TL->FrameList().Count(); ++i)
    if (TL->FrameList().GetFrame(i)->Select()) Selected.push_back(i);
  return Selected;
}

// The used length of a clip's source in ms, on the timeline (divided by its speed).
double EditClipPlayLength(const TVideoItem& Item) {
  return double(Item.CutDuration()) / EffectiveSpeed(Item.UpdateVideo.SpeedVideo);
}

// Unlocks the history and refreshes the undo buttons when it leaves its scope.
struct TEditHistoryUnlock {
  TMainForm* Form;
  bool Active = true;
  ~TEditHistoryUnlock() {
    if (!Active) return;
    if (Form->HistoryManager) Form->HistoryManager->Unlock();
    Form->UndoRedoTestEnable();
  }
};

}  // namespace

// ---- Stopping step ----

void TMainForm::StopWhatPlays() {
  if (ButtonTransitionPlayDown()) ButtonTransitionPlayClick();
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
}

// ---- Delete ----

void TMainForm::TimeLineDeleteSelectedObjects() {
  if (!TimeLineEx || !Editor) return;
  StopWhatPlays();
  TTimeLineEx* TL = TimeLineEx;
  if (TL->IsTransitionSelect() > 0) {
    TimeLineDeleteSelectedTransitions();
    return;
  }
  if (TL->IsSelect() > 0) {
    TimeLineDeleteSelectedFrames();
    if (PreviewCurFrameRec) {
      PreviewCurFrameRec->FIndex = -1;
      PreviewCurFrameRec->FPTS = -1;
    }
    if (TL->IsSelect() == 0) SetAutoRatio();
  }
  if (TL->IsTracksSelect() > 0 || TL->IsRecordsSelect() > 0) TimeLineDeleteDown(nullptr);
  if (TL->IsLayersSelect() > 0 || TL->IsVideoLayersSelect() > 0) ButtonDeleteTextClick();
  if (TL->FrameList().Count() == 0) {
    if (TimerView) TimerView->SetEnabled(false);
    if (FFPlayers) FFPlayers->PlayersStop(true, false);
  }
}

void TMainForm::SpeedButtonToolsDelClick() { TimeLineDeleteSelectedObjects(); }

void TMainForm::PopupMenuTimeLineDeleteClick(QObject* Sender) { TimeLineDeleteDown(Sender); }

void TMainForm::MenuItemEditDeleteClick(QAction* Sender) { TimeLineDeleteDown(Sender); }

void TMainForm::TimeLineDeleteDown(QObject* Sender) {
  if (!TimeLineEx) return;
  QWidget* Focus = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(Focus) || qobject_cast<QTextEdit*>(Focus) || qobject_cast<QPlainTextEdit*>(Focus) ||
      qobject_cast<QAbstractSpinBox*>(Focus))
    return;
  TTimeLineEx* TL = TimeLineEx;
  if (TL->TimeLineBlock && TL->TimeLineBlock->MovingMode != mmNone) return;
  StopWhatPlays();
  if (TL->IsTransitionSelect() >= 1) {
    TimeLineDeleteSelectedTransitions();
    return;
  }
  if (TL->IsSelect() >= 1) {
    TimeLineDeleteSelectedFrames();
  } else if (TL->IsTracksSelect() >= 1 || TL->IsRecordsSelect() >= 1) {
    DeleteSelectedTracks();
    if (auto* Button = qobject_cast<TImageButton*>(Sender)) Button->setEnabled(false);
  } else if (TL->IsLayersSelect() >= 1 || TL->IsVideoLayersSelect() >= 1) {
    TimeLineDeleteSelectedObjects();
  }
  SpeedButtonsToolsTestEnable();
  if (TL->FrameList().Count() == 0 && ActivePageIndex() != 0 && ActivePageIndex() != 1) ButtonImportFilesClick();
}

void TMainForm::TimeLineDeleteSelectedFrames() {
  if (!TimeLineEx || !Editor || !HistoryManager) return;
  TTimeLineEx* TL = TimeLineEx;
  if (TL->IsSelect() == 0) return;
  if (ContainerOptionsVisible()) ButtonOptionsCloseClick();
  HistoryManager->AddRecord(thssrtStandard);
  // Clips go; the ones left change only through their frames' transitions (the ratio aside).
  HistoryManager->TrustClipMarks();
  HistoryManager->Lock();
  TEditHistoryUnlock Unlock{this};
  StoryboardBatchEdit = true;
  PreparePLXUpdate();
  bool RatioUnset = false;
  try {
    const int32_t K = TL->FrameIndex();
    const int32_t F = Editor->GetFirstVideoIndex();
    const std::vector<int32_t> Selected = EditSelectedFrames(TL);
    if (K >= 0 && FFPlayers)
      if (TPlayerContext* Main = FFPlayers->MainPlayerContext(); Main && Main->GetFPlayer()) Main->Stop(true);
    // Every selected clip's span leaves the linked lanes, the last first, so that the spans still to
    // come keep their places while the later items move left.
    InitTimesOffset();
    ClearLinkedSpans(Selected);
    Editor->Delete();
    if (TL->FrameList().Count() == 0) {
      TL->LayerLayers().Clear();
      TL->LayerVideoLayers().Clear();
      if (PlxProjectView && PlxProjectView->View()) LoadPlxTemplateFromString(false, QString());
      if (TL->MusicTracksLink()) TL->LayerMusic().Clear(false, false);
      if (TL->RecordsTracksLink()) TL->LayerRecords().Clear(false, true);
    }
    // The ratio follows the first video clip: when that one went, an automatic ratio is derived again.
    RatioUnset = F >= 0 && std::find(Selected.begin(), Selected.end(), F) != Selected.end() && Editor->AutoRatio();
    if (RatioUnset) {
      HistoryManager->ClipsChangedUntracked();
      Editor->SetRatio(0, 0);
      InvalidateRatio();
      PlxProjectViewRealign();
    }
    Editor->Modified = true;
  } catch (...) {
    EditLogW(QStringLiteral("TimeLineDeleteSelectedFrames Except"));
  }
  // Closing steps, on every way out.
  try {
    PLXUpdated();
    SaveTemplate();
    InitTimesOffset();
    UpdateStatusBar();
    UpdateProgressBar();
    int64_t L = 0;
    if (TL->FrameList().Count() > 0) {
      const TVideoItem* Last = EditClipAt(TL, TL->FrameList().Count() - 1);
      if (const auto* V = dynamic_cast<const TVideoItemFile*>(Last)) L = Round(V->FFrameDuration);
    }
    const int64_t Limit = std::max<int64_t>(0, Editor->ProjectDuration() - L);
    if (TL->TimePosition() > Limit) TL->SetTimePosition(Limit);
    TL->Resize();
    TL->InvalidateComponent(false);
    if (TL->FrameList().Count() > 0) {
      SetProgressBarPosition(0);
      SetFilePlayIndex(-1);
      if (TimerView) TimerView->SetEnabled(false);
      FFPlayersSeek(TL->TimePosition() * 1000, true, true);
      FUpdatePosition = true;
      TimerViewTimer();
      if (TimerView) TimerView->SetEnabled(true);
    } else {
      if (FFPlayers)
        if (TPlayerContext* Main = FFPlayers->MainPlayerContext(); Main && Main->GetFPlayer()) Main->Stop(true);
      SetFilePlayIndex(-1);
      if (PlxProjectView) PlxProjectView->hide();
      if (ImageLogo) ImageLogo->show();
      if (TimerView) TimerView->SetEnabled(false);
    }
  } catch (...) {
    EditLogW(QStringLiteral("TimeLineDeleteSelectedFrames Except"));
  }
  StoryboardBatchEdit = false;
  FPlxPrevTime = -1;
  FPlxNextTime = -1;
  OutVideoPosition(TL->TimePosition());
  SpeedButtonsToolsTestEnable();
  FUpdatePosition = true;
  UpdateVolumeMapMaxDuration();
  HistoryManager->Unlock();
  Unlock.Active = false;
  UndoRedoTestEnable();
  EffectsPreviewReset(erNone);
  if (TL->FrameList().Count() == 0 && ActivePageIndex() != 0 && ActivePageIndex() != 1) ButtonImportFilesClick();
}

void TMainForm::DeleteSelectedTracks() {
  if (!TimeLineEx || !HistoryManager) return;
  TTimeLineEx* TL = TimeLineEx;
  if (TL->IsTracksSelect() == 0 && TL->IsRecordsSelect() == 0) return;
  StoryboardBatchEdit = true;
  PreparePLXUpdate();
  try {
    bool Music = false;
    if (TL->TrackIndex() != -1 && TL->IsTracksSelect() > 0)
      Music = true;
    else if (TL->RecordIndex() != -1 && TL->IsRecordsSelect() > 0)
      Music = false;
    else
      Music = TL->IsTracksSelect() > 0;
    HistoryManager->AddRecord(hssrtOnlyTracks);
    HistoryManager->Lock();
    TEditHistoryUnlock Unlock{this};
    if (FActionsMusic) {
      if (Music)
        FActionsMusic->RemoveSelectedMusic();
      else
        FActionsMusic->RemoveSelectedRecord();
    }
    if (ContainerOptionsVisible()) ButtonOptionsCloseClick();
    if (Editor) Editor->Modified = true;
  } catch (...) {
    EditLogW(QStringLiteral("DeleteSelectedTracks Except"));
  }
  PLXUpdated();
  StoryboardBatchEdit = false;
  InitTimesOffset();
  UpdateVolumeMapMaxDuration();
  TL->DeselectTracks();
  TL->InvalidateComponent(false);
}

void TMainForm::ButtonDeleteTextClick() {
  if (!TimeLineEx || !HistoryManager) return;
  TTimeLineEx* TL = TimeLineEx;
  TPlxView* View = PlxView();
  const bool Active = View && View->GetActiveLayer();
  const bool Tracks = TL->IsLayersSelect() > 0 || TL->IsVideoLayersSelect() > 0;
  if (!Active && !Tracks) return;
  LockWindowUpdateNested(this);
  HistoryManager->AddRecord(hssrtOnlyLayers);
  HistoryManager->Lock();
  TEditHistoryUnlock Unlock{this};
  std::exception_ptr Failure;
  bool Opened = false;
  try {
    if (ContainerOptionsVisible()) ButtonOptionsCloseClick();
    if (PlxProjectView) PlxProjectView->setEnabled(false);
    FDeletingLayer = true;
    PreparePLXUpdate();
    Opened = true;
    if (View) View->BeginUpdate();
    if (Active) {
      // The canvas's active layers go: from a title only that layer, else its whole track.
      TTimeLineBlock& Block = *TL->TimeLineBlock;
      bool Relayout = false;
      while (TPlxLayer* L = dynamic_cast<TPlxLayer*>(View->GetActiveLayer())) {
        TLayerTrack* T = TL->FindLayerTrack(L);
        if (T && T->IsComplex()) {
          T->DelPlxLayer(L);
        } else if (T) {
          const bool Video = dynamic_cast<TVideoLayerTrack*>(T) != nullptr;
          RemoveLayerTrack(Video ? *static_cast<TTimeLineLayerLayers*>(Block.LayerVideoLayers.get()) : *Block.LayerLayers, T);
          if (Video) EffectsPreviewReset(erStartTimer);
          Relayout = true;
          continue;  // its objects went with it
        }
        std::lock_guard<std::recursive_mutex> Lock(CS_UpdateLayer);
        View->DeSelectLayer(L, false);
        L->SetDelete(true);
        L->Free();
      }
      if (Relayout) TL->Resize();
    } else {
      TimeLineDeleteSelectedLayers();
    }
  } catch (...) {
    Failure = std::current_exception();
    EditLogW(QStringLiteral("ButtonDeleteTextClick Except"));
  }
  // Closing steps, on every way out.
  try {
    if (Opened && View) View->EndUpdate(0);
    if (Opened) PLXUpdated();
    UpdateLayerComponents();
    FDeletingLayer = false;
    if (Editor) Editor->Modified = true;
    if (View) View->UnSelectLayer(true);
    if (PlxProjectView) PlxProjectView->update();
    SaveTemplate();
    TL->InvalidateComponent(false);
  } catch (...) {
    EditLogW(QStringLiteral("ButtonDeleteTextClick Except"));
  }
  FDeletingLayer = false;
  if (PlxProjectView) PlxProjectView->setEnabled(true);
  UpdateLayerComponents();
  SpeedButtonsToolsTestEnable();
  LockWindowUpdateNested(nullptr);
}

// ---- Transitions and the linked lanes ----

void TMainForm::LinkedLanesShift(int32_t Index, int32_t Old, int64_t TimeMove) {
  TTimeLineEx* TL = TimeLineEx;
  const TVideoItem* I = EditClipAt(TL, Index);
  if (!I || TimeMove == 0) return;
  const int64_t TimeStart = I->time_offset_us / 1000 +
                            int64_t(std::trunc(EditClipPlayLength(*I))) - Old / 2;
  TTimeLineBlock& Block = *TL->TimeLineBlock;
  if (TL->LayerLayersLink()) TL->MoveLayers(Block.LayerLayers.get(), TimeStart, TimeMove);
  if (TL->LayerVideoLayersLink()) TL->MoveLayers(Block.LayerVideoLayers.get(), TimeStart, TimeMove);
  if (TL->MusicTracksLink()) TL->MoveTracks(Block.LayerMusic.get(), TimeStart, TimeMove);
  if (TL->RecordsTracksLink()) TL->MoveTracks(Block.LayerRecords.get(), TimeStart, TimeMove);
}

void TMainForm::CorrectEffectDuration(int32_t FIndex) {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || FIndex < 0 || FIndex > TL->FrameList().Count() - 1) return;
  TFrame* Frame = TL->FrameList().GetFrame(FIndex);
  TVideoItem* Item = Frame->DataPointer;
  if (!Item) return;
  int32_t D = std::min(Frame->EffectDuration(), Frame->Duration() / 2);
  bool Zeroed = false;
  if (const auto* V = dynamic_cast<const TVideoItemFile*>(Item); V && Item->TypeItem == tiVideo && D > 0) {
    if (V->FFrameDuration > D || V->FFrameDuration * 2.3 >= double(Frame->Duration())) {
      D = 0;
      Zeroed = true;
    }
  }
  if (FIndex > 0) D = std::min(D, TL->FrameList().GetFrame(FIndex - 1)->Duration() / 2);
  if (FIndex + 1 < TL->FrameList().Count()) D = std::min(D, TL->FrameList().GetFrame(FIndex + 1)->Duration() / 2);
  if (D != Item->Transition.Duration) LinkedLanesShift(FIndex, Item->Transition.Duration, Item->Transition.Duration - D);
  Item->Transition.Duration = D;
  if (Frame->EffectDuration() != D) Frame->SetEffectDuration(D);
  if (FIndex > 0) {
    TFrame* Prev = TL->FrameList().GetFrame(FIndex - 1);
    if (Prev->EffectDuration() > D && (D > 0 || Zeroed)) {
      if (Prev->DataPointer) Prev->DataPointer->Transition.Duration = D;
      Prev->SetEffectDuration(std::max(D, 0));
    }
  }
}

void TMainForm::TimeLineDeleteSelectedTransitions() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !HistoryManager) return;
  bool Any = false;
  for (int32_t i = 0; i < TL->FrameList().Count() && !Any; ++i) Any = TL->FrameList().GetFrame(i)->SelectEffect();
  if (!Any) return;
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  TEditHistoryUnlock Unlock{this};
  InitTimesOffset();
  bool Removed = false;
  for (int32_t i = 0; i < TL->FrameList().Count(); ++i) {
    TFrame* Frame = TL->FrameList().GetFrame(i);
    if (!Frame->SelectEffect()) continue;
    TVideoItem* I = Frame->DataPointer;
    if (I) {
      const int32_t m = I->Transition.Duration;
      LinkedLanesShift(i, m, m);
      Removed = Removed || m != 0 || Frame->EffectDuration() != 0;
      I->Transition.Duration = 0;
    }
    Frame->SetEffectDuration(std::max(0, Frame->MinEffectDuration()));
    Frame->SetSelectEffect(false);
  }
  if (!Removed) return;
  if (Editor) Editor->Modified = true;
  InitTimesOffset();
  UpdateStatusBar();
  UpdateProgressBar();
  if (Editor && TL->TimePosition() > Editor->ProjectDuration()) TL->SetTimePosition(Editor->ProjectDuration());
  TL->Resize();
  TL->InvalidateComponent(false);
}

// ---- Move and duplicate ----

namespace {

// Moves the selected clips to the start (ToStart) or the end, in their order; whether the order
// changed.
bool EditMoveSelectedFrames(TTimeLineEx* TL, bool ToStart) {
  const std::vector<const TFrame*> Before = EditFrameOrder(TL);
  const std::vector<int32_t> Selected = EditSelectedFrames(TL);
  const int32_t Last = TL->FrameList().Count() - 1;
  // Clips already in place are not moved at all: each move fits the transitions around it, so moves
  // that give back the same order could still change the project.
  bool InPlace = true;
  for (size_t k = 0; k < Selected.size() && InPlace; ++k)
    InPlace = Selected[k] == (ToStart ? int32_t(k) : Last - int32_t(Selected.size() - 1 - k));
  if (InPlace) return false;
  for (size_t k = 0; k < Selected.size(); ++k) {
    if (ToStart)
      TL->MoveFrame(Selected[k], int32_t(k), true);
    else
      TL->MoveFrame(Selected[k] - int32_t(k), Last, true);
  }
  return EditFrameOrder(TL) != Before;
}

}  // namespace

void TMainForm::PopupMenuTimeLineMoveBeginClick() { MoveSelectedClips(true); }
void TMainForm::PopupMenuTimeLineMoveEndClick() { MoveSelectedClips(false); }

void TMainForm::MoveSelectedClips(bool ToStart) {
  StopWhatPlays();
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !HistoryManager || TL->FrameIndex() < 0) return;
  ThumbnailThreadPause();
  try {
    HistoryManager->AddRecord(thssrtStandard);
    HistoryManager->Lock();
    TEditHistoryUnlock Unlock{this};
    if (EditMoveSelectedFrames(TL, ToStart)) {
      Editor->MoveItem();
      Editor->Modified = true;
      UpdateStatusBar();
      UpdateProgressBar();
      InitTimesOffset();
      TL->Resize();
    } else {
      // Nothing moved: the snapshot would be an undo step that does nothing.
      HistoryManager->DelLastRecord();
    }
    if (ToStart) {
      SetProgressBarPosition(0);
      TL->SetTimePosition(0);
    }
    TL->SelectFrame(ToStart ? 0 : TL->FrameList().Count() - 1, false, true);
    HistoryManager->Unlock();
    Unlock.Active = false;
    UndoRedoTestEnable();
    LoadVideo();
  } catch (...) {
  }
  ThumbnailThreadResume();
}

void TMainForm::MenuItemEditMoveBeginClick(QAction*) { PopupMenuTimeLineMoveBeginClick(); }
void TMainForm::MenuItemEditMoveEndClick(QAction*) { PopupMenuTimeLineMoveEndClick(); }

void TMainForm::PopupMenuTimeLineDoubleClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !HistoryManager || TL->FrameIndex() < 0) return;
  const std::vector<int32_t> Selected = EditSelectedFrames(TL);
  if (Selected.empty()) return;
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  TEditHistoryUnlock Unlock{this};
  for (size_t k = 0; k < Selected.size(); ++k) {
    const int32_t t = Selected[k] + int32_t(k);
    Editor->DoubleItem(t, true);
    SaveTemplate();
    TFrame* F = TL->FrameList().GetFrame(t);
    TFrame* G = t + 1 < TL->FrameList().Count() ? TL->FrameList().GetFrame(t + 1) : nullptr;
    if (!F || !G || !F->DataPointer || !G->DataPointer) continue;
    TVideoItem* V = F->DataPointer;
    TVideoItem* W = G->DataPointer;
    auto* VF = dynamic_cast<TVideoItemFile*>(V);
    auto* WF = dynamic_cast<TVideoItemFile*>(W);
    if (VF && WF) {
      WF->SetFileDuration(VF->FFileDuration);
      WF->Volume = VF->Volume;
      WF->Mute = VF->Mute;
      WF->DARUserInfo = VF->DARUserInfo;
      WF->OrigDARInfo = VF->OrigDARInfo;
      WF->PARInfo = VF->PARInfo;
      WF->AudioStreamIndex = VF->AudioStreamIndex;
      WF->PreviewMini().Assign(VF->PreviewMini());
      G->SetDuration(WF->CutEnd - WF->CutBegin);
      G->SetSpeed(F->Speed());
    } else {
      G->SetDuration(W->Duration);
    }
    for (TIconIndex I : {iiSound, iiSpeed, iiText, iiRotate, iiMute, iiPanZoom}) G->IconsVisible[I] = F->IconsVisible[I];
    TL->InvalidateComponent(true);
    W->UpdateVideo = V->UpdateVideo;
    if (F->VolumeMapControl && F->VolumeMapControl->Count() > 0) {
      if (!G->VolumeMapControl) G->VolumeMapControl = std::make_unique<TVolumeMapControl>();
      for (int32_t p = 0; p < F->VolumeMapControl->Count(); ++p)
        G->VolumeMapControl->AddPoint(F->VolumeMapControl->GetPoint(p), false);
      G->VolumeMapControl->Sort();
    }
    G->GainVolume = F->GainVolume;
    if (F->Bitmap32) G->SetBitmap32(*F->Bitmap32);
    UpdateStatusBar();
  }
  Editor->Modified = true;
  UpdateStatusBar();
  UpdateProgressBar();
  InitTimesOffset();
  TL->Resize();
  UpdateVolumeMapMaxDuration();
  LoadVideo();
}

void TMainForm::PopupMenuTimeLineEditClick() {
  if (TimeLineEx) TimeLineStarClick(nullptr, TimeLineEx->FrameIndex());
}

void TMainForm::TimeLineStarClick(TObject*, int32_t) {
  if (!TimerShowOptions) return;
  TimerShowOptions->SetEnabled(false);
  TimerShowOptions->SetEnabled(true);
}

void TMainForm::MenuItemEditSelectAllClick(QAction*) {
  if (!TimeLineEx || TimeLineEx->FrameList().Count() == 0) return;
  TimeLineEx->SelectAll();
  if (TimeLineEx->FrameIndex() < 0) TimeLineEx->SetFrameIndex(0);
  SpeedButtonsToolsTestEnable();
}

void TMainForm::MenuItemEditDeSelectClick(QAction*) {
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  if (!TimeLineEx) return;
  TimeLineEx->DeselectAll(-1);
  TimeLineEx->InvalidateComponent(false);
  SpeedButtonsToolsTestEnable();
}

// ---- Undo and redo ----

void TMainForm::SpeedButtonUndoClick() { HistoryStep(true); }
void TMainForm::SpeedButtonRedoClick() { HistoryStep(false); }

void TMainForm::HistoryStep(bool Back) {
  StopWhatPlays();
  if (!HistoryManager || !SpeedButtonUndo || !SpeedButtonRedo) return;
  if (SpeedButtonUndo->Tag > 0 || SpeedButtonRedo->Tag > 0) return;
  // An add-media run or a gesture holds the history open: a step now would split it.
  if (FEditRunsOpen > 0) return;
  // The preview's players stay open on the clips the step leaves as they are, so that the seek
  // that ends the step only seeks them: the restore stops the slots of the clips it reads again or
  // deletes before it does, and the slots whose clip no longer stands at their index stop after it.
  // A step that changes the preview's frame size stops them all.
  int32_t FrameWidth = 0, FrameHeight = 0;
  if (FFPlayers) {
    if (FFPlayers->Playing()) FFPlayers->Pause();
    FFPlayers->StopStraySlots();
    FrameWidth = FFPlayers->FrameWidth();
    FrameHeight = FFPlayers->FrameHeight();
  }
  // The overlay videos' players stay open where they stand: those whose track comes back unchanged
  // go on without opening their file again, the others stop.
  if (fPlayerVideoLayers) {
    fPlayerVideoLayers->PlayersPause();
    fPlayerVideoLayers->DetachLayers();
  }
  TImageButton* Button = Back ? SpeedButtonUndo : SpeedButtonRedo;
  Button->Tag = 1;
  FOldPlxLayerText = nullptr;
  // The step paints nothing itself: each control it changes asks for its own paint, and the next
  // pass paints only those, once.
  struct TRestore {
    TImageButton* Button;
    ~TRestore() { Button->Tag = 0; }
  } Restore{Button};
  // The overlay canvas shows the restored layers at its next paint, which renders the document
  // anyway: the restore's own updates of the canvas do not render it in between.
  const TPlxProjectView::TDeferredFrames Deferred(PlxProjectView);
  try {
    if (Back) {
      // A history left locked once is opened, so that the undo stores the current state first.
      if (HistoryManager->Locked()) HistoryManager->Unlock();
      HistoryManager->Undo();
    } else {
      HistoryManager->Redo();
    }
  } catch (...) {
    // What the failed step left of the clips is not known: every slot lets its clip go.
    if (FFPlayers) FFPlayers->PlayersStop(true, false);
    if (fPlayerVideoLayers) fPlayerVideoLayers->ReattachLayers();
    throw;
  }
  if (FFPlayers) {
    if (FFPlayers->FrameWidth() != FrameWidth || FFPlayers->FrameHeight() != FrameHeight)
      FFPlayers->PlayersStop(true, false);
    else
      FFPlayers->StopStraySlots();
    // The slots that stay take their clips' copies again (a clip frame's envelope may have changed).
    FFPlayers->StoryboardChanged();
  }
  if (fPlayerVideoLayers) fPlayerVideoLayers->ReattachLayers();
  HistoryPrepareLater();
  SpeedButtonsToolsTestEnable();
}

void TMainForm::MenuItemUndoClick(QAction*) { SpeedButtonUndoClick(); }
void TMainForm::MenuItemRedoClick(QAction*) { SpeedButtonRedoClick(); }

void TMainForm::RunWithHistoryLocked(const std::function<void()>& Body) {
  HistoryManager->Lock();
  try {
    Body();
  } catch (...) {
    HistoryManager->Unlock();
    UndoRedoTestEnable();
    throw;
  }
  HistoryManager->Unlock();
  UndoRedoTestEnable();
}

void TMainForm::UndoRedoTestEnable() {
  const bool Open = FEditRunsOpen > 0;
  const bool Undo = HistoryManager && HistoryManager->UndoActive() && !Open;
  const bool Redo = HistoryManager && HistoryManager->RedoActive() && !Open;
  if (SpeedButtonUndo) SpeedButtonUndo->setEnabled(Undo);
  if (QAction* Item = MenuItem(QStringLiteral("MenuItemUndo"))) Item->setEnabled(Undo);
  if (SpeedButtonRedo) SpeedButtonRedo->setEnabled(Redo);
  if (QAction* Item = MenuItem(QStringLiteral("MenuItemRedo"))) Item->setEnabled(Redo);
}

void TMainForm::HistoryPrepareLater() {
  if (FHistoryPrepare && !FHistoryPrepare->isActive()) FHistoryPrepare->start();
}

void TMainForm::HistoryAfterAddRecord() {
  // Another step begins: a later style click starts a step of its own.
  FOldPlxLayerText = nullptr;
  HistoryPrepareLater();
  const bool Undo = HistoryManager && HistoryManager->UndoActive() && FEditRunsOpen == 0;
  if (SpeedButtonUndo) SpeedButtonUndo->setEnabled(Undo);
  if (QAction* Item = MenuItem(QStringLiteral("MenuItemUndo"))) Item->setEnabled(Undo);
  if (SpeedButtonRedo) SpeedButtonRedo->setEnabled(false);
  if (QAction* Item = MenuItem(QStringLiteral("MenuItemRedo"))) Item->setEnabled(false);
}

// ---- Removed interval ----

void TMainForm::TrimVideoLayersAtInterval(int32_t TimeStart, int32_t TimeEnd) {
  if (!TimeLineEx) return;
  const int64_t a = TimeStart, b = TimeEnd;
  TlayersList& Layers = TimeLineEx->LayerVideoLayers();
  for (int32_t i = 0; i < Layers.Count(); ++i) {
    TVideoLayerTrack* T = Layers.GetVideoLayer(i);
    if (!T) continue;
    TPlxLayer* L = T->GetPlxLayerFromIndex(0);
    if (!L) continue;
    if (a <= T->CutBegin && T->CutBegin < b) {
      if (fPlayerVideoLayers)
        if (TFFPlayer* P = fPlayerVideoLayers->GetPlayerForLayer(L)) P->Stop(true);
    } else if (T->CutBegin < a && a < T->CutEnd) {
      auto* P = dynamic_cast<TPlxLayerImage*>(L);
      TPlxImage* I = P ? P->Image() : nullptr;
      const int64_t End = T->VideoCutEnd - (std::min(T->CutEnd, b) - a) * 1000;
      if (I) I->SetVideoCutEnd(End);
      T->VideoCutEnd = End;
    }
  }
}

// Keeps every video layer's cut end inside its video: the image takes the track's cut end, one past
// the video's length is pulled back to it and the track's cut and time-line length follow.
void TMainForm::CorrectVideoLayersCutting() {
  if (!TimeLineEx) return;
  TlayersList& Layers = TimeLineEx->LayerVideoLayers();
  for (int32_t i = 0; i < Layers.Count(); ++i) {
    TVideoLayerTrack* T = Layers.GetVideoLayer(i);
    if (!T) continue;
    auto* L = dynamic_cast<TPlxLayerImage*>(T->GetPlxLayerFromIndex(0));
    TPlxImage* I = L ? L->Image() : nullptr;
    if (!I) continue;
    I->SetVideoCutEnd(T->VideoCutEnd);
    if (I->VideoDuration() < I->VideoCutEnd()) {
      I->SetVideoCutEnd(I->VideoDuration());
      T->VideoCutEnd = I->VideoCutEnd();
      T->CutEnd = T->CutBegin + (I->VideoCutEnd() - I->VideoCutBgn()) / 1000;
    }
  }
}
