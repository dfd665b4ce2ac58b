// The commands that turn, mirror and place the selected clips and that set a video file's display
// aspect: the Edit menu's turns, the turn pop-up, the clip pop-up's mirror, fit and fill entries and
// the aspect entries, and the fill tool button. Each change that edits clips is one undo step; the
// preview slots, the storyboard thumbnails and the effects page's source frame follow it.
#include <QAction>
#include <QMenu>
#include <cmath>
#include <numeric>

#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/OldBackend.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "foundation/AppLog.h"
#include "program/routines/LibMainForm.h"
#include "foundation/Utils.h"
#include "engine/project/EditorRoutines.h"
#include "engine/effects/EffectsPresetPreviewGen.h"
#include "engine/effects/Censorship.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

// Answers null for a missing timeline or an index outside the frame list, so a caller can pass
// FrameIndex() straight in, even when it is -1.
TVideoItem* RotateClipAt(TTimeLineEx* TL, int32_t Index) {
  if (!TL || Index < 0 || Index >= TL->FrameList().Count()) return nullptr;
  return TL->FrameList().GetFrame(Index)->DataPointer;
}

// Null counts as neither, so the result of RotateClipAt can be tested here without a separate null
// check.
bool VideoOrPhoto(const TVideoItem* C) { return C && (C->TypeItem == tiVideo || C->TypeItem == tiPhoto); }

// Window painting held for a command, released on every way out.
struct TPaintLock {
  QWidget* W;
  // The brace that ends the object's scope decides when painting resumes. In RotateSelectedClips
  // that is after KickPreview and before the properties panel is refreshed.
  explicit TPaintLock(QWidget* Window) : W(Window) { LockWindowUpdateNested(W); }
  ~TPaintLock() { LockWindowUpdateNested(nullptr); }
};

}  // namespace

// ---- Common steps of the clip tools ----

int32_t TMainForm::SlotIndexOfClip(int32_t Index) const {
  // Looks through slots 0 to 2 and takes the first one that shows the clip; -1 means none does.
  // Refusing a negative Index keeps -1 from matching a slot that itself reports a negative clip
  // index.
  if (!FFPlayers || Index < 0) return -1;
  for (int32_t Slot = 0; Slot < 3; ++Slot)
    if (TPlayerContext* Ctx = FFPlayers->GetPlayerContext(Slot); Ctx && Ctx->IndexVideo() == Index) return Slot;
  return -1;
}

// Brings a preview slot in line with its clip. The effects are read from the clip's EffectsData,
// so a caller must save its change there before calling. False means that the clip is in no slot
// or the index is out of range, and nothing was touched.
bool TMainForm::ReloadClipSlot(int32_t Index) {
  const int32_t Slot = SlotIndexOfClip(Index);
  TVideoItem* C = Editor && Index >= 0 && Index < Editor->Count() ? Editor->List[size_t(Index)].get() : nullptr;
  if (Slot < 0 || !C) return false;
  TPlayerContext* Ctx = FFPlayers->GetPlayerContext(Slot);
  if (TVideoEffectsManager* M = Ctx->EffectsManager()) {
    // Held only while the effects chain is replaced, and let go before the slot's item copy and
    // frames are handled.
    std::lock_guard<std::recursive_mutex> L(M->CS());
    M->LoadFromString(C->EffectsData, true, false);
  }
  // A matching index is not enough here: the copy is renewed only when the slot refers to this
  // very clip object.
  if (Ctx->VideoItem() == C) Ctx->RefreshItemCopy();
  // Comes last, once the effects chain and the item copy are both current.
  Ctx->ResetProcessedFrames();
  return true;
}

void TMainForm::KickPreview() {
  // Both flags are set while the timer is off, so the first tick after it is enabled finds them
  // set. The timer ends up running even if it was off before.
  if (TimerView) TimerView->SetEnabled(false);
  FUpdatePosition = true;
  FSource32Update = true;
  if (TimerView) TimerView->SetEnabled(true);
}

void TMainForm::RefreshPropertiesPanel() {
  if (PanelContainerOptions && PanelContainerOptions->isVisible()) FormOptionsRefrOptions();
}

// Angle should be the value read back from the effects manager, because only 0, 180 and -180 keep
// the clip's width and height as they are. Any other value, such as 90 or 270, counts as a quarter
// turn.
void TMainForm::CheckStretchHintForClip(int32_t Index, int32_t Angle) {
  TVideoItem* C = Editor && Index >= 0 && Index < Editor->Count() ? Editor->List[size_t(Index)].get() : nullptr;
  if (!VideoOrPhoto(C)) return;
  TPoint S = ClipOwnSize(C);
  // A 1920 by 1080 clip turned by 90 is compared with the project ratio as 1080 by 1920.
  if (Angle != 0 && Angle != 180 && Angle != -180) std::swap(S.X, S.Y);
  // The hint is only ever raised here; a clip whose ratio matches leaves an earlier raised hint
  // standing.
  if (ProgramOptions.FormHintStretchInFrame && !SameRatio(S, GetEditorRatio(), 5))
    ProgramOptions.HintStretchInFrame = true;
  if (TimerHintStretchInFrame) TimerHintStretchInFrame->SetEnabled(true);
}

// RotateSelectedClips calls this for each selected clip, but only the timeline's current one gets
// past the checks. It also does nothing during playback, on another page or while the options
// panel is open.
void TMainForm::RefreshEffectsSourceFrame(int32_t Index) {
  if (FFPlayers && FFPlayers->Playing()) return;
  if (ActivePageIndex() != EffectsPageIndex) return;
  if (PanelContainerOptions && PanelContainerOptions->isVisible()) return;
  if (!TimeLineEx || TimeLineEx->FrameIndex() != Index || !Editor || Index < 0 || Index >= Editor->Count()) return;
  const TVideoItem* C = Editor->List[size_t(Index)].get();
  // A video is sampled in the middle of its cut, scaled by 1000: a CutBegin of 2000 with a
  // duration of 6000 gives (2000 + 3000) * 1000 = 5000000. A photo uses 0.
  const int64_t Position = C->TypeItem == tiVideo ? (C->CutBegin + (C->CutDuration()) / 2) * 1000 : 0;
  if (PreviewCurFrameRec) {
    // The record is marked as holding no clip and no time before it is filled again, so the
    // picture from before the turn does not pass for the current one.
    PreviewCurFrameRec->FIndex = -1;
    PreviewCurFrameRec->FPTS = -1;
    GetCachedMiniPreview(*PreviewCurFrameRec, Editor, Index, Position);
  }
  PreviewEffectsParams.Index = -1;
  {
    // The lock covers both the look at the updater and the write to it, so the pointer is not used
    // outside the lock. A finished updater is left alone.
    std::lock_guard<std::recursive_mutex> L(CS_CurPrewUpdater);
    if (CurPrewUpdater && !CurPrewUpdater->Finished()) CurPrewUpdater->FIndex = -1;
  }
  if (TimerEffectPreviewUpdate) {
    TimerEffectPreviewUpdate->SetEnabled(false);
    TimerEffectPreviewUpdate->SetEnabled(true);
  }
}

// The index comes from the main player and not from the selection, so the clip on screen is
// reloaded even when it was not among those turned.
void TMainForm::ReloadMainSlotAfterTurn(bool CensorRefresh) {
  if (!FFPlayers || FFPlayers->MainPlayerIndex() < 0 || !Editor) return;
  TPlayerContext* Ctx = FFPlayers->MainPlayerContext();
  if (!Ctx) return;
  const int32_t Index = Ctx->IndexVideo();
  if (Index < 0 || Index >= Editor->Count()) return;
  ReloadClipSlot(Index);
  if (!CensorRefresh) return;
  const TVideoItem* C = Editor->List[size_t(Index)].get();
  // Frames are cleared only for a video with active censors and without pan and zoom; other clips
  // make do with the reload above.
  if (C->FCensors && C->FCensors->Active() && C->TypeItem == tiVideo && !C->PanZoomInfo.Apply) {
    Ctx->ClearFrames(FFPlayers->PlxViewColor());
    if (dynamic_cast<TPlayerNew*>(Ctx->FPlayer())) Ctx->RefrCurrentFrame();
  }
}

// Has to run after SetAutoRatio, as RotateSelectedClips does, so that the pan and zoom is refitted
// to the ratio the turn led to. Clips without pan and zoom are left alone.
void TMainForm::RefitCurrentPanZoomAfterTurn(int32_t Index) {
  if (FFPlayers && FFPlayers->Playing()) return;
  TVideoItem* C = Editor && Index >= 0 && Index < Editor->Count() ? Editor->List[size_t(Index)].get() : nullptr;
  if (!C || !C->PanZoomInfo.Apply) return;
  UpdateItemPanZoomForRatio(Index, false);
  // The play index is dropped first, then the seek goes to the same place: a progress bar position
  // of 2500 is passed as 2500000.
  if (FFPlayers) FFPlayers->SetFilePlayIndex(-1);
  FFPlayersSeek(int64_t(ProgressBarPosition()) * 1000, true, false);
  FUpdatePosition = true;
}

// ---- Turning ----

void TMainForm::MenuItemEditRotateRightClick(QAction*) { RotateSelectedClips(90); }
void TMainForm::MenuItemEditRotateLeftClick(QAction*) { RotateSelectedClips(-90); }

void TMainForm::RotateSelectedClips(int32_t Step) {
  if (!TimeLineEx || !Editor || !ManagerEffects) return;
  // Playback is stopped before anything else because RefreshEffectsSourceFrame and
  // RefitCurrentPanZoomAfterTurn return at once while the players are playing.
  StopWhatPlays();
  {
    TPaintLock Paint(this);
    try {
      TTimeLineEx* TL = TimeLineEx;
      // A selected video layer takes the command for itself; the selected clips are then not
      // turned, and only the sign of Step matters.
      if (TL->IsVideoLayersSelect() > 0 && TL->VideoLayerIndex() >= 0) {
        if (Step > 0)
          ItemVideoLayerRotateRightClick();
        else
          ItemVideoLayerRotateLeftClick();
      } else if (TL->FrameIndex() >= 0) {
        // The event goes out on the first turn only, for as long as the flag stays set.
        if (!fEdRotateEndFlag) {
          TTrackingAPI::SendEvent(QStringLiteral("EdRotate"));
          fEdRotateEndFlag = true;
        }
        // Opened before the first clip is touched and told at the end whether any was turned, so a
        // run that finds no selected frame leaves no undo step.
        THistoryStep History(*this, thssrtStandard);
        try {
          bool Changed = false;
          // Frames and clips are matched by index, so the loop stops at the end of the shorter
          // list.
          const int32_t Count = std::min(TL->FrameList().Count(), Editor->Count());
          for (int32_t i = 0; i < Count; ++i) {
            TFrame* F = TL->FrameList().GetFrame(i);
            if (!F || !F->Select()) continue;
            TVideoItem* C = Editor->List[size_t(i)].get();
            LoadManagerEffect();
            // The shared manager is borrowed for each clip in turn: load its chain, change the
            // angle, save it back. The frame index set with it records whose chain is loaded,
            // which MirrorCurrentClip checks.
            ManagerEffects->LoadFromString(C->EffectsData, true, false);
            ManagerEffects->SetFrameIndex(i);
            // Step is added to the present angle: a clip at 90 turned by -90 comes to 0, and its
            // rotate icon disappears.
            const int32_t Angle = ManagerEffects->AngleRotate() + Step;
            ManagerEffects->SetAngleRotate(Angle);
            // Read back instead of reusing Angle, so that the icon and the stretch hint follow
            // what the manager actually holds.
            const int32_t NewAngle = ManagerEffects->AngleRotate();
            C->EffectsData = ManagerEffects->SaveToString();
            if (Step < 0) HintPanelsUpdate();
            // A placement of type 2 has its width and height exchanged with each quarter turn: 400
            // by 300 becomes 300 by 400.
            if (C->PositionInfo.Tp == 2) std::swap(C->PositionInfo.Width, C->PositionInfo.Height);
            F->SetRotateIconVisible(NewAngle != 0);
            Changed = true;
            ThumbnailQueueAddUnique(i);
            Editor->UpdateMiniPreview(i);
            // The slot reads C->EffectsData, which is why the save comes earlier in the loop. The
            // stretch hint is considered only for a clip that is in a preview slot.
            if (ReloadClipSlot(i)) CheckStretchHintForClip(i, NewAngle);
            RefreshEffectsSourceFrame(i);
          }
          // These three wait until every clip is turned. The automatic ratio then sees the final
          // angles, and the pan and zoom refit sees the final ratio.
          ReloadMainSlotAfterTurn(true);
          SetAutoRatio();
          RefitCurrentPanZoomAfterTurn(TL->FrameIndex());
          // A turn is a change of the project: closing asks to save it.
          if (Changed) Editor->Modified = true;
          History.Changed = Changed;
        } catch (...) {
          AppLog->LogE(QStringLiteral("RotateSelectedClips Except"));
        }
      }
    } catch (...) {
      AppLog->LogE(QStringLiteral("RotateSelectedClips Except"));
    }
    // Also reached after a layer turn and after a caught exception, so the preview is refreshed in
    // those cases too.
    KickPreview();
  }
  RefreshPropertiesPanel();
  SpeedButtonsToolsTestEnable();
}

// Runs each time the menu is about to open. The turns need a selection and a current clip that is
// a video or a photo; the Edit menu's actions are found by name and switched along with the
// pop-up's own.
void TMainForm::PopupMenuFrameRotatePopup() {
  TTimeLineEx* TL = TimeLineEx;
  const int32_t i = TL ? TL->FrameIndex() : -1;
  const bool On = TL && i >= 0 && TL->IsSelect() > 0 && VideoOrPhoto(RotateClipAt(TL, i));
  for (const char* Name : {"MI_RotateRight", "MI_RotateLeft", "MenuItemEditRotateRight", "MenuItemEditRotateLeft"})
    if (QAction* A = findChild<QAction*>(QString::fromLatin1(Name))) A->setEnabled(On);
  // On is tested first, which guarantees that RotateClipAt returns a clip before its angle is
  // read. Reset stays disabled for a clip at 0.
  if (QAction* R = PopupMenuFrameRotate ? PopupMenuFrameRotate->findChild<QAction*>(QStringLiteral("MI_RotateReset")) : nullptr)
    R->setEnabled(On && RotateClipAt(TL, i)->GetAngleRotate() != 0);
}

void TMainForm::PopupMenuCropPopup() {
  // The button shows pressed while its drop-down is open; the message filter releases it after.
  FPopupMenuCropPopup = true;
  if (SpeedButtonToolsCrop) {
    SpeedButtonToolsCrop->SetDown(true);
    SpeedButtonToolsCrop->update();
  }
  // "Убрать чёрные полосы" and "Уместить в кадре" act on the clips the clip pop-up's entries do.
  const bool Clip = TimeLineEx && TimeLineEx->IsSelect() > 0;
  // Only these two depend on the selection; the enabled state of the crop entry is not changed
  // here.
  for (const char* Name : {"ItemCropStretchInFrame", "ItemCropFitInFrame"})
    if (QAction* A = PopupMenuCrop->findChild<QAction*>(QString::fromLatin1(Name))) A->setEnabled(Clip);
}

void TMainForm::SpeedButtonToolsRotateClick() {
  if (!SpeedButtonToolsRotate || !SpeedButtonToolsRotate->isEnabled()) return;
  MenuItemEditRotateRightClick(nullptr);
}

// ---- Mirroring ----

void TMainForm::MirrorCurrentClip(bool Horizontal, bool Checked) {
  // Works on the current clip alone, whatever else is selected. The chain is loaded into a local
  // manager, so the shared one is not disturbed when it holds another clip.
  TTimeLineEx* TL = TimeLineEx;
  const int32_t Index = TL ? TL->FrameIndex() : -1;
  TVideoItem* C = RotateClipAt(TL, Index);
  if (!VideoOrPhoto(C) || !Editor) return;
  TVideoEffectsManager Chain;
  Chain.LoadFromString(C->EffectsData, true, false);
  TImageEffect* Flip = Horizontal ? Chain.FlipHEffect() : Chain.FlipVEffect();
  // If the mirror is already in the wanted state, this leaves before the history step is opened,
  // so no empty undo step appears.
  if (!Flip || Flip->Enabled == Checked) return;
  {
    THistoryStep Step(*this, thssrtStandard);
    Step.Changed = true;
    Flip->Enabled = Checked;
    C->EffectsData = Chain.SaveToString();
    // When the shared manager holds this same clip it is reloaded; otherwise it would keep the
    // chain from before the mirror and could write that back with a later edit.
    if (ManagerEffects && ManagerEffects->FrameIndex() == Index) {
      ManagerEffects->LoadFromString(C->EffectsData, true, false);
      ManagerEffects->SetFrameIndex(Index);
    }
    Editor->Modified = true;
  }
  // Runs after the history step has closed, and needs the EffectsData saved inside it.
  ReloadClipSlot(Index);
  FUpdatePosition = true;
  AddCurSynchrToArray(false);
  Editor->UpdateMiniPreview(Index);
  RefreshPropertiesPanel();
}

void TMainForm::PopupMenuHFlipClick() {
  QAction* A = PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineFlipH"));
  // Qt switches a checkable action before it emits triggered, so isChecked() is already the state
  // the user asked for.
  if (A) MirrorCurrentClip(true, A->isChecked());
}

void TMainForm::PopupMenuVFlipClick() {
  QAction* A = PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineFlipV"));
  if (A) MirrorCurrentClip(false, A->isChecked());
}

// ---- Fit and fill ----

void TMainForm::PlaceSelectedClips(int32_t Tp) {
  // Tp is 1 for fit and 0 for fill. Both cancel the pan and zoom of the selected clips; only fill
  // also removes the blurred background.
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || TL->FrameIndex() < 0 || !Editor) return;
  // Fit and fill have a flag each, so each is reported once on its own.
  bool& Sent = Tp == 1 ? fCropFitEndFlag : fCropStretchEndFlag;
  if (!Sent) {
    TTrackingAPI::SendEvent(QStringLiteral("EdCrop"), Tp == 1 ? QStringLiteral("Fit") : QStringLiteral("RemoveBlack"));
    Sent = true;
  }
  // A clip changes when it takes another placement, loses its pan and zoom or its blurred
  // background: without one, no step is taken and the history stays as it was.
  auto Changes = [Tp](const TVideoItem* C) {
    // For example, a clip already at 1 with a blurred background and no pan and zoom is unchanged
    // by fit, but fill changes it both in placement and in background.
    return C->PositionInfo.Tp != Tp || C->PanZoomInfo.Apply || (Tp == 0 && C->BlurInfo.UseBackgroundBlur);
  };
  bool Any = false;
  for (int32_t i = 0; i < std::min(TL->FrameList().Count(), Editor->Count()) && !Any; ++i)
    if (TFrame* F = TL->FrameList().GetFrame(i); F && F->Select() && VideoOrPhoto(Editor->List[size_t(i)].get()))
      Any = Changes(Editor->List[size_t(i)].get());
  if (!Any) return;
  THistoryStep Step(*this, thssrtStandard);
  bool Changed = false;
  try {
    TPlayerContext* Main = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr;
    const int32_t Count = std::min(TL->FrameList().Count(), Editor->Count());
    for (int32_t i = 0; i < Count; ++i) {
      TFrame* F = TL->FrameList().GetFrame(i);
      TVideoItem* C = Editor->List[size_t(i)].get();
      if (!F || !F->Select() || !VideoOrPhoto(C)) continue;
      // Must be worked out before the fields are written: after the writes below, Changes would
      // answer false for every clip.
      const bool Was = Changes(C);
      C->PositionInfo.Tp = Tp;
      if (Tp == 0 && C->BlurInfo.UseBackgroundBlur) {
        // Cleared before RefreshItemCopy, so that the slot's new copy no longer has the blurred
        // background.
        C->BlurInfo.UseBackgroundBlur = false;
        if (const int32_t Slot = SlotIndexOfClip(i); Slot >= 0) {
          TPlayerContext* Ctx = FFPlayers->GetPlayerContext(Slot);
          Ctx->RefreshItemCopy();
          Ctx->ClearFrames(FFPlayers->PlxViewColor());
          Ctx->RefrCurrentFrame();
          Ctx->ResetProcessedFrames();
          FUpdatePosition = true;
          if (TimerView) TimerView->SetEnabled(true);
          RefreshPropertiesPanel();
        }
      }
      if (Main && Main->IndexVideo() == i) {
        Main->RefreshItemCopy();
        Main->ResetProcessedFrames();
      }
      if (C->PanZoomInfo.Apply) {
        C->PanZoomInfo.Apply = false;
        RefreshPropertiesPanel();
        FFPlayersSeekThread(int64_t(ProgressBarPosition()) * 1000, false, false);
      }
      FUpdatePosition = true;
      ThumbnailQueueAddUnique(i);
      // A selected clip that already had this placement is still queued for a thumbnail, but it
      // does not mark the project as modified.
      if (Was) {
        Changed = true;
        Editor->Modified = true;
      }
    }
  } catch (...) {
    AppLog->LogE(QStringLiteral("PlaceSelectedClips Except"));
  }
  // No clip changed after all: the step is dropped.
  Step.Changed = Changed;
}

void TMainForm::ItemFitInFrameClick() { PlaceSelectedClips(1); }
void TMainForm::ItemStretchInFrameClick() { PlaceSelectedClips(0); }

void TMainForm::SpeedButtonToolsStretchInFrameClick() {
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor) return;
  // The first selected video or photo decides for the whole selection. If it is at 1 and the next
  // is at 0, both end at 0; if the first is at anything but 1, all go to 1.
  const TVideoItem* First = nullptr;
  for (int32_t i = 0; i < TL->FrameList().Count() && !First; ++i)
    if (TFrame* F = TL->FrameList().GetFrame(i); F && F->Select() && VideoOrPhoto(F->DataPointer)) First = F->DataPointer;
  if (!First) return;
  if (First->PositionInfo.Tp == 1)
    ItemStretchInFrameClick();
  else
    ItemFitInFrameClick();
  // Applies only to a project with an automatic ratio that is taller than wide: 9 by 16 qualifies,
  // 16 by 9 does not.
  if (Editor->AutoRatio() && Editor->Ratio().X < Editor->Ratio().Y) PrjRatioInvalidate();
  SpeedButtonsToolsTestEnable();
}

// ---- Display aspect of a video file ----

void TMainForm::SetCurrentClipDisplayAspect(int32_t W, int32_t H) {
  TTimeLineEx* TL = TimeLineEx;
  // The cast of a null pointer gives null, so no timeline, no current clip and a clip of another
  // class all end at the one check below.
  auto* C = dynamic_cast<TVideoItemFile*>(RotateClipAt(TL, TL ? TL->FrameIndex() : -1));
  if (!C || C->TypeItem != tiVideo || !Editor) return;
  try {
    // Called on the spot so that the early return for a file that does not open leaves only this
    // block; ReloadMainPlayer at the end still runs.
    [&] {
      if (W > 0 && H > 0) {
        C->DARUserInfo = TPoint(W, H);
        C->DARInfo = TPoint(W, H);
        C->PARInfo = TPoint(100, 100);
        // The width is kept and the height derived from it: 1920 wide at 4:3 gives 1920 / 4 * 3 =
        // 1440. The height then carries the whole aspect, hence the equal terms in PARInfo.
        C->VideoSize.Y = float(std::nearbyint(double(C->VideoSize.X) / W * H));
      } else {
        // A source that no longer opens keeps the stored aspect.
        std::unique_ptr<TDecoderCustom> D = CreateDecoderForFile(C->VideoFile);
        if (!D || !LoadFileIntoDecoder(C->VideoFile, D.get())) {
          AppLog->LogE(QStringLiteral("SetCurrentClipDisplayAspect: the file does not open"));
          return;
        }
        // Zero terms take the place of a chosen pair such as 16 and 9.
        C->DARUserInfo = TPoint(0, 0);
        {
          const TVideoStreamInfo Info = GetDecoderVideoStreamInfo(D.get(), nullptr);
          // The size starts again from the stream, so a height stretched by an earlier choice does
          // not enter the new calculation.
          if (Info.Width > 0 && Info.Height > 0) C->VideoSize = TFloatPoint(float(Info.Width), float(Info.Height));
          TPoint PAR, DAR;
          if (GetDecoderAspectInfo(D.get(), PAR, DAR)) {
            C->PARInfo = PAR;
            C->DARInfo = DAR;
            // The check keeps a zero term out of the division. A stream of 720 by 576 with a
            // display aspect of 16:9 gets the height 720 * 9 / 16 = 405.
            if (DAR.X > 0 && DAR.Y > 0)
              C->VideoSize.Y = float(std::nearbyint(double(C->VideoSize.X) * DAR.Y / DAR.X));
          }
        }
        const int32_t SX = int32_t(C->VideoSize.X), SY = int32_t(C->VideoSize.Y);
        if (SX > 0 && SY > 0) {
          // The aspect is then reduced from the final size: 720 and 405 share 45, which gives
          // 16:9. This replaces the pair taken from the decoder.
          const int32_t G = std::gcd(SX, SY);
          C->DARInfo = TPoint(SX / G, SY / G);
        }
        // A zero term stops here: what was written stays, nothing is divided by it.
        if (C->DARInfo.X == 0 || C->DARInfo.Y == 0) throw std::runtime_error("zero display aspect");
        // After that reduction both quotients equal the common divisor: 720 / 16 and 405 / 9 are
        // each 45.
        C->PARInfo = TPoint(SX / C->DARInfo.X, SY / C->DARInfo.Y);
      }
      // Both branches meet here, and the whole-number size must follow the new height before the
      // project ratio is worked out.
      C->Size = TPoint(int32_t(C->VideoSize.X), int32_t(C->VideoSize.Y));
      SetAutoPrjRatio();
      SaveTemplate();
      ThumbnailQueueAddUnique(TL->FrameIndex());
      LoadTemplate(QString(), false);
      if (TPlayerContext* Main = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr) {
        Main->RefreshItemCopy();
        Main->ResetProcessedFrames();
      }
      FUpdatePosition = true;
      if (TimerView) TimerView->SetEnabled(true);
      // All thumbnails are renewed, not just this clip's, since SetAutoPrjRatio may have changed
      // the ratio they share.
      Editor->UpdateMiniPreviewAll();
      Editor->Modified = true;
    }();
  } catch (...) {
    AppLog->LogE(QStringLiteral("SetCurrentClipDisplayAspect Except"));
  }
  // Reached after success, after a file that did not open and after an exception alike.
  ReloadMainPlayer();
}

void TMainForm::PopupMenuTimeLineDAR16_9Click() { SetCurrentClipDisplayAspect(16, 9); }
void TMainForm::PopupMenuTimeLineDAR4_3Click() { SetCurrentClipDisplayAspect(4, 3); }
void TMainForm::PopupMenuTimeLineDAR5_4Click() { SetCurrentClipDisplayAspect(5, 4); }
// Zeros select the branch that reads the aspect from the file.
void TMainForm::PopupMenuTimeLineDARAutoClick() { SetCurrentClipDisplayAspect(0, 0); }

// ---- The menus ----

void TMainForm::CreateRotateCommands() {
  // Meant to run once: each call makes new menus and adds further connections. The form is the
  // parent, so it deletes the menu and its findChild searches reach the actions by name.
  PopupMenuFrameRotate = new QMenu(this);
  PopupMenuFrameRotate->setObjectName(QStringLiteral("PopupMenuFrameRotate"));
  struct {
    const char* Name;
    const char16_t* Caption;
  } const Items[] = {{"MI_RotateRight", u"Повернуть на 90 градусов по часовой"},
                     {"MI_RotateLeft", u"Повернуть на 90 градусов против часовой"},
                     {"MI_RotateReset", u"Отменить поворот"}};
  for (const auto& I : Items) {
    QAction* A = PopupMenuFrameRotate->addAction(QString::fromUtf16(I.Caption));
    A->setObjectName(QString::fromLatin1(I.Name));
  }
  // The names asked for below must match the table above, or connect is handed a null action.
  auto Item = [this](const char* Name) { return PopupMenuFrameRotate->findChild<QAction*>(QString::fromLatin1(Name)); };
  connect(Item("MI_RotateRight"), &QAction::triggered, this, [this] { MenuItemEditRotateRightClick(nullptr); });
  connect(Item("MI_RotateLeft"), &QAction::triggered, this, [this] { MenuItemEditRotateLeftClick(nullptr); });
  connect(Item("MI_RotateReset"), &QAction::triggered, this, [this] { MI_RotateResetClick(); });
  // The entries are enabled or disabled at each opening, because selection and angle change after
  // the menu is built.
  connect(PopupMenuFrameRotate, &QMenu::aboutToShow, this, [this] { PopupMenuFrameRotatePopup(); });
  if (TimeLineEx) TimeLineEx->OnClick = [this](TObject* Sender) { TimeLineClick(Sender); };
  if (SpeedButtonToolsRotate)
    SpeedButtonToolsRotate->OnClick = [this](TObject*) { SpeedButtonToolsRotateClick(); };
  if (SpeedButtonToolsStretchInFrame)
    SpeedButtonToolsStretchInFrame->OnClick = [this](TObject*) { SpeedButtonToolsStretchInFrameClick(); };
  if (SpeedButtonToolsCrop)
    SpeedButtonToolsCrop->OnClick = [this](TObject*) { RunHandler([this] { SpeedButtonToolsCropClick(); }); };
  PopupMenuCrop = new QMenu(this);
  PopupMenuCrop->setObjectName(QStringLiteral("PopupMenuCrop"));
  {
    const struct {
      const char* Name;
      const char16_t* Caption;
      void (TMainForm::*Fn)();
    } CropItems[] = {{"ItemCrop", u"Кадрировать", &TMainForm::ItemCropClick},
                     {"ItemCropStretchInFrame", u"Убрать чёрные полосы", &TMainForm::ItemStretchInFrameClick},
                     {"ItemCropFitInFrame", u"Уместить в кадре", &TMainForm::ItemFitInFrameClick}};
    for (const auto& I : CropItems) {
      QAction* A = PopupMenuCrop->addAction(QString::fromUtf16(I.Caption));
      A->setObjectName(QString::fromLatin1(I.Name));
      // Copied out because the table ends with this block while the connection lives on; the
      // lambda must not refer to I.
      const auto Fn = I.Fn;
      connect(A, &QAction::triggered, this, [this, Fn] { RunHandler([this, Fn] { (this->*Fn)(); }); });
    }
  }
  connect(PopupMenuCrop, &QMenu::aboutToShow, this, [this] { PopupMenuCropPopup(); });
  if (SpeedButtonToolsCrop) {
    // With this policy Qt emits customContextMenuRequested for a right click. The menu then opens
    // 2 pixels below the button, wherever on it the click fell.
    SpeedButtonToolsCrop->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SpeedButtonToolsCrop, &QWidget::customContextMenuRequested, this, [this] {
      if (SpeedButtonToolsCrop->isEnabled())
        PopupMenuCrop->popup(SpeedButtonToolsCrop->mapToGlobal(QPoint(0, SpeedButtonToolsCrop->height() + 2)));
    });
  }
  if (SpeedButtonToolsPanZoom)
    SpeedButtonToolsPanZoom->OnClick = [this](TObject*) { RunHandler([this] { SpeedButtonToolsPanZoomClick(); }); };
  if (SpeedButtonCensorship)
    SpeedButtonCensorship->OnClick = [this](TObject*) {
      RunHandler([this] { SpeedButtonCensorshipClick(SpeedButtonCensorship); });
    };

  // The clip pop-up's entries.
  if (!PopupMenuTimeLine()) return;
  // An entry that the pop-up does not have is skipped without a word. Fn is captured by value
  // because the connection outlasts the call.
  auto Bind = [this](const char* Name, void (TMainForm::*Fn)()) {
    if (QAction* A = PopupMenuTimeLineItem(QString::fromLatin1(Name)))
      connect(A, &QAction::triggered, this, [this, Fn] { (this->*Fn)(); });
  };
  Bind("PopupMenuTimeLineFlipH", &TMainForm::PopupMenuHFlipClick);
  Bind("PopupMenuTimeLineFlipV", &TMainForm::PopupMenuVFlipClick);
  Bind("ItemFitInFrame", &TMainForm::ItemFitInFrameClick);
  Bind("ItemStretchInFrame", &TMainForm::ItemStretchInFrameClick);
  // "Пропорции": its four entries; the item itself stays hidden.
  if (QAction* DAR = PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineDARItems")); DAR && !DAR->menu()) {
    // Built only when the item has no submenu yet. The clip pop-up is made the parent because
    // QAction::setMenu does not take ownership of the menu.
    auto* Sub = new QMenu(DAR->text(), FPopupMenuTimeLine);
    struct {
      const char* Name;
      const char16_t* Caption;
      void (TMainForm::*Fn)();
    } const Entries[] = {{"PopupMenuTimeLineDAR16_9", u"16:9", &TMainForm::PopupMenuTimeLineDAR16_9Click},
                         {"PopupMenuTimeLineDAR4_3", u"4:3", &TMainForm::PopupMenuTimeLineDAR4_3Click},
                         {"PopupMenuTimeLineDAR5_4", u"5:4", &TMainForm::PopupMenuTimeLineDAR5_4Click},
                         {"PopupMenuTimeLineDARAuto", u"Определить автоматически", &TMainForm::PopupMenuTimeLineDARAutoClick}};
    for (const auto& E : Entries) {
      QAction* A = Sub->addAction(QString::fromUtf16(E.Caption));
      A->setObjectName(QString::fromLatin1(E.Name));
      connect(A, &QAction::triggered, this, [this, Fn = E.Fn] { (this->*Fn)(); });
    }
    DAR->setMenu(Sub);
  }
}
