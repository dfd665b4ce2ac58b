// The commands around transitions and image effects outside the page itself: the timeline menu's
// transition lengths, copies and removals, the reset of a clip's or overlay video's effects, the
// refresh the effect editors ask for, the page's mode and preset buttons and the user preset menu.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include "program/window/Main.h"
#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "Dialogs/DlgSavePresets/DlgSavePresets.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayVideoLayers.h"
#include "program/routines/LibMainFormWorker.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "program/transitions/TimelineFrames.h"
#include "controls/ImageEnMView.h"
#include "services/tracking/TrackingSDK.h"
#include "foundation/MessageDialog.h"
#include "foundation/DesktopShell.h"
#include "program/routines/LibMainFormWorker.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Folders.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

namespace {

// Unlocks the history and refreshes the undo buttons when it goes out of scope, if it locked.
struct TCommandUnlock {
  TMainForm* Form;
  bool Active = false;
  // Active starts false in a caller that may find nothing to do, so its early returns leave the
  // history alone. A caller sets it right after Lock, and from then on every way out of the scope
  // unlocks.
  ~TCommandUnlock() {
    if (!Active) return;
    // The unlock comes first, so UndoRedoTestEnable looks at a history that is no longer locked.
    if (Form->HistoryManager) Form->HistoryManager->Unlock();
    Form->UndoRedoTestEnable();
  }
};

// The clip whose start the main slot plays, -1 when it holds none.
int32_t MainSlotClip(TPlayers* Players, TTimeLineEx* T) {
  // A slot can exist while its IndexVideo names no clip on the timeline, so the index goes through
  // FrameAt before it is handed out.
  TPlayerContext* slot = Players ? Players->MainPlayerContext() : nullptr;
  if (!slot || !FrameAt(T, slot->IndexVideo())) return -1;
  return slot->IndexVideo();
}

int64_t ClipStartMs(TTimeLineEx* T, int32_t Index) {
  // Offsets are kept in microseconds and the timeline cursor in milliseconds, so 2 500 000 becomes
  // 2500. A missing clip gives 0, the same answer as a clip at the very start, so callers check
  // the index first.
  const TFrame* F = FrameAt(T, Index);
  return F && F->DataPointer ? F->DataPointer->time_offset_us / 1000 : 0;
}

}  // namespace

// ---- Transitions ----

int32_t TMainForm::TransitionTarget() const {
  TTimeLineEx* T = TimeLineEx;
  if (!T) return -1;
  // A transition found by the last hit test wins over the selected one, which makes a menu act on
  // what was under the pointer. The result can be -1 or out of date, so callers pass it through
  // FrameAt and test the frame.
  if (T->TimeLineBlock && T->TimeLineBlock->LayerSlides) {
    const THitTestInfoSlide& hit = T->TimeLineBlock->LayerSlides->LastHitTestInfo();
    if (hit.IsTransition && hit.TransitionSlideIndex >= 0) return hit.TransitionSlideIndex;
  }
  return T->EffectIndex();
}

// Call it after the new lengths are stored in both the frames and their items, since it recomputes
// the start offsets from them. TimeLineEx is used without a test here, so the caller must have
// checked it.
void TMainForm::TransitionsRefresh() {
  TTimeLineEx* T = TimeLineEx;
  if (Editor) Editor->Modified = true;
  InitTimesOffset();
  UpdateStatusBar();
  UpdateProgressBar();
  // A changed overlap changes the project's length. With the cursor at 10000 and a new duration of
  // 9500 the cursor is pulled back to 9500, before the timeline is resized and repainted.
  if (Editor && T->TimePosition() > Editor->ProjectDuration()) T->SetTimePosition(Editor->ProjectDuration());
  UpdateVolumeMapMaxDuration();
  T->Resize();
  T->InvalidateComponent(true);
}

void TMainForm::MI_EffectsDur1Click(QAction* Sender) {
  TTimeLineEx* T = TimeLineEx;
  if (!Sender || !T || !HistoryManager) return;
  const int32_t k = TransitionTarget();
  TFrame* F = FrameAt(T, k);
  if (!F || !F->DataPointer) return;
  // One handler serves the whole length menu and the action's data holds the length. An action
  // without a number also reads as 0 and so opens the editor instead of setting a length.
  const int32_t Tag = Sender->data().toInt();
  if (Tag == 0) {
    if (T->TimeLineBlock && T->TimeLineBlock->LayerSlides) T->TimeLineBlock->LayerSlides->ShowEditor(k);
    return;
  }
  // A length longer than half of either clip (all of a clip joined on its other side without a
  // transition), or the one it has, changes nothing.
  if (Tag > FrameTransitionRoom(T->FrameList(), k)) return;
  // Positive when the transition gets shorter: from 2000 to 1500 gives 500, from 1000 to 1500
  // gives -500. The same sign is used for the lanes and for the cursor below.
  const int32_t TimeMove = F->EffectDuration() - Tag;
  if (TimeMove == 0) return;
  // The record is added while the history is still unlocked and before any length changes, so undo
  // has the old state to return to.
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  TCommandUnlock unlock{this, true};
  TVideoItem* I = F->DataPointer;
  // The shift is given the old length, so it has to run before SetEffectDuration overwrites it.
  LinkedLanesShift(k, F->EffectDuration(), TimeMove);
  // A length lives twice, in the item's Transition and in the frame. Both must be written
  // together, because the commands here read sometimes one and sometimes the other.
  I->Transition.Duration = Tag;
  F->SetEffectDuration(I->Transition.Duration);
  TransitionsRefresh();
  // Read after TransitionsRefresh, because the clip's start may just have moved. With a new start
  // of 4500 and a TimeMove of 500 the cursor is refreshed at 5000.
  const int32_t played = MainSlotClip(FFPlayers, T);
  if (played >= 0) TimeLineCursorRefresh(ClipStartMs(T, played) + TimeMove);
}

void TMainForm::MI_EffectsCopyClick() {
  TTimeLineEx* T = TimeLineEx;
  // Copying takes its source from the selected transition alone; unlike the length and delete
  // commands it doesn't look at the last hit test.
  if (!T || !HistoryManager || T->EffectIndex() < 0) return;
  const int32_t src = T->EffectIndex();
  TFrame* S = FrameAt(T, src);
  if (!S || !S->DataPointer) return;
  TCommandUnlock unlock{this, false};
  for (int32_t i = 0; i < T->FrameList().Count(); ++i) {
    if (i == src) continue;
    // The record waits for the first clip other than the source, so a project with a single clip
    // gets no empty undo step.
    if (!unlock.Active) {
      HistoryManager->AddRecord(thssrtStandard);
      HistoryManager->Lock();
      unlock.Active = true;
    }
    TFrame* F = T->FrameList().GetFrame(i);
    // The kind is copied to the frame and, where there is one, to its item. Lengths stay as they
    // are, which is why the start offsets need no recomputing and a resize with a repaint is
    // enough below.
    F->SetEffectIndex(S->EffectIndex());
    if (F->DataPointer) F->DataPointer->Transition.Index = S->DataPointer->Transition.Index;
  }
  if (Editor) Editor->Modified = true;
  T->Resize();
  T->InvalidateComponent(true);
}

void TMainForm::MI_EffectsLengthCopyClick() {
  TTimeLineEx* T = TimeLineEx;
  if (!T || !HistoryManager || T->EffectIndex() < 0) return;
  const int32_t src = T->EffectIndex();
  TFrame* S = FrameAt(T, src);
  if (!S || !S->DataPointer) return;
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  TCommandUnlock unlock{this, true};
  const int32_t played = MainSlotClip(FFPlayers, T);
  // How far the cursor stands inside the played clip, measured before any length changes. At 7200
  // in a clip starting at 5000 it is 2200; if the clip then starts at 4500, the cursor goes to
  // 6700.
  const int64_t offset = played >= 0 ? T->TimePosition() - ClipStartMs(T, played) : 0;
  const int32_t wanted = S->EffectDuration();
  const int32_t count = T->FrameList().Count();
  bool changed = false;
  for (int32_t k = 0; k < count; ++k) {
    if (k == src) continue;
    TFrame* F = T->FrameList().GetFrame(k);
    TVideoItem* I = F->DataPointer;
    if (!I) continue;
    // Each copy stays within half of both clips around its transition, as a length set from the
    // menu does; the lanes move by what the capped length changes.
    const int32_t D = int32_t(std::clamp<int64_t>(wanted, 0, FrameTransitionRoom(T->FrameList(), k)));
    // With 2000 wanted and room for 1200, D is 1200; a transition that was 500 then gives a
    // TimeMove of -700.
    const int32_t TimeMove = F->EffectDuration() - D;
    LinkedLanesShift(k, I->Transition.Duration, TimeMove);
    // Both stored lengths are compared before they are overwritten, so a clip whose frame and item
    // disagree counts as a change too.
    changed = changed || I->Transition.Duration != D || F->EffectDuration() != D;
    F->SetEffectDuration(D);
    I->Transition.Duration = D;
  }
  // When no length differed, the record added above is taken back so that undo has no step without
  // effect. The guard still unlocks the history on this return.
  if (!changed) {
    HistoryManager->DelLastRecord();
    return;
  }
  TransitionsRefresh();
  if (played >= 0) TimeLineCursorRefresh(offset + ClipStartMs(T, played));
}

void TMainForm::MI_EffectsDeleteClick() {
  TTimeLineEx* T = TimeLineEx;
  if (!T || !HistoryManager) return;
  const int32_t k = TransitionTarget();
  TFrame* F = FrameAt(T, k);
  if (!F || !F->DataPointer) return;
  TTrackingAPI::SendEvent(QStringLiteral("EdRemoveTransitions"), QStringLiteral("Selected"));
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  TCommandUnlock unlock{this, true};
  TVideoItem* I = F->DataPointer;
  // The new length is 0, so the whole old length is the move: removing a transition of 1500 shifts
  // by 1500. It must be read before the two assignments below clear it.
  LinkedLanesShift(k, I->Transition.Duration, I->Transition.Duration);
  F->SetEffectDuration(0);
  I->Transition.Duration = 0;
  F->SetSelectEffect(false);
  TransitionsRefresh();
  // GetFrameIndexFromPTS is given microseconds, hence the factor of 1000. The cursor is read after
  // TransitionsRefresh, which may have pulled it back to the project's end.
  int32_t under = FFPlayers ? FFPlayers->GetFrameIndexFromPTS(T->TimePosition() * 1000) : -1;
  // Without a player or a clip under the cursor the selection falls to k, which is still valid
  // because removing a transition removes no clip.
  if (!FrameAt(T, under)) under = k;
  T->SelectFrame(under, false, true);
  T->InvalidateComponent(true);
}

void TMainForm::MI_DeleteAllEffectsClick() {
  TTimeLineEx* T = TimeLineEx;
  if (!T || !HistoryManager) return;
  if (ShowMessageBox(QStringLiteral("Удалить все переходы в проекте?"), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  TTrackingAPI::SendEvent(QStringLiteral("EdRemoveTransitions"), QStringLiteral("All"));
  HistoryManager->AddRecord(thssrtStandard);
  HistoryManager->Lock();
  TCommandUnlock unlock{this, true};
  const int32_t selected = T->FrameIndex();
  // Declared after the unlock guard and so destroyed before it: the refresh runs while the history
  // is still locked, and it also runs if the loop is left by an exception.
  struct TRefresh {
    TMainForm* F;
    TTimeLineEx* T;
    int32_t Selected;
    ~TRefresh() {
      F->TransitionsRefresh();
      if (Selected >= 0 && Selected < T->FrameList().Count()) T->SelectFrame(Selected, false, true);
      T->InvalidateComponent(true);
    }
  } refresh{this, T, selected};
  // Last to first: the start offsets of the clips still to visit stay valid while later lanes move.
  for (int32_t k = T->FrameList().Count() - 1; k >= 0; --k) {
    TFrame* F = T->FrameList().GetFrame(k);
    TVideoItem* I = F->DataPointer;
    // Clips without a transition have nothing to shift, so their lanes are left alone.
    if (!I || I->Transition.Duration == 0) continue;
    LinkedLanesShift(k, I->Transition.Duration, I->Transition.Duration);
    F->SetEffectDuration(0);
    I->Transition.Duration = 0;
  }
}

// ---- Resetting image effects ----

void TMainForm::SpeedButtonEffectClearClick() {
  TTimeLineEx* T = TimeLineEx;
  if (!T || !ManagerEffects) return;
  TVideoEffectsManager& M = *ManagerEffects;
  const bool playing = FFPlayers && FFPlayers->Playing();
  // A selected clip takes precedence; the overlay video further down is reached only when no clip
  // is selected.
  if (T->IsSelect() > 0 && T->FrameIndex() >= 0) {
    FEfectPreview = false;
    const int32_t K = T->FrameIndex();
    TFrame* F = FrameAt(T, K);
    TVideoItem* I = F ? F->DataPointer : nullptr;
    // The shared manager may hold the effects of something else, so it is loaded from this clip
    // before its effects are counted and cleared. Text of blanks alone counts as no effects.
    if (I && !I->EffectsData.trimmed().isEmpty())
      M.LoadFromString(I->EffectsData, true, false);
    else
      M.ClearEffects();
    // Set before SaveManagerEffect, which gets no clip as an argument and depends on what the
    // manager holds.
    M.SetFrameIndex(K);
    TPlayerContext* slot = FFPlayers ? FFPlayers->MainPlayerContext() : nullptr;
    // Three cases follow. Image effects are cleared and saved; with none and a stopped player the
    // picture is just redrawn; with none during playback nothing is redrawn.
    if (M.ImageEffectsCount() > 0) {
      fEffectFlag = false;
      fCtgEffect = -1;
      M.ClearImageEffects();
      SaveManagerEffect();
      if (!playing && FFPlayers) {
        TPlayerContext* target = I ? FFPlayers->GetPlayerContextByItem(I) : nullptr;
        // The slot found through the item is used only if it really plays clip K. Otherwise the
        // main slot is tried, and the test below checks it for K as well, so a slot showing
        // another clip keeps its effects.
        if (!target || target->IndexVideo() != K) target = slot;
        if (target && target->IndexVideo() == K && target->EffectsManager()) {
          {
            // The slot has an effects manager of its own, which is changed under its mutex. The
            // inner block ends the lock before the flags are reset.
            std::lock_guard<std::recursive_mutex> lock(target->EffectsManager()->CS());
            target->EffectsManager()->ClearImageEffects();
          }
          target->ResetProcessedFlags();
          FUpdatePosition = true;
        }
      }
      if (Editor) Editor->Modified = true;
      AddCurSynchrToArray(true);
    } else if (!playing && slot) {
      // Nothing was removed, so the project isn't marked as modified; the current frame is merely
      // processed again, with TimerViewTimer called directly.
      slot->ResetProcessedFlags();
      FUpdatePosition = true;
      TimerViewTimer();
    }
    if (FormEditPreset) FormEditPreset->Reopen();
    return;
  }
  if (T->IsVideoLayersSelect() == 0 || T->VideoLayerIndex() < 0 || !T->VideoLayersList) return;
  // A layer of another kind makes the cast give null, and the test below then ends the command.
  auto* track = dynamic_cast<TVideoLayerTrack*>(T->VideoLayersList->GetLayer(T->VideoLayerIndex()));
  TPlxLayer* layer = track ? track->GetPlxLayerFromIndex(0) : nullptr;
  if (!layer || track->EffectsData.trimmed().isEmpty() || !HistoryManager) return;
  // A temporary manager reads the track's effects first, so a track without image effects returns
  // before a history record is made.
  TVideoEffectsManager temp;
  temp.LoadFromString(track->EffectsData, true, false);
  if (temp.ImageEffectsCount() == 0) return;
  HistoryManager->AddRecord(hssrtOnlyLayers);
  HistoryManager->Lock();
  TCommandUnlock unlock{this, true};
  M.ClearImageEffects();
  temp.ClearImageEffects();
  // Effects of other kinds survive, since only the image effects are cleared from the copy. If
  // nothing active is left, an empty string is stored instead of a serialized empty set.
  track->EffectsData = temp.IsActive().Empty() ? QString() : temp.SaveToString();
  track->SetEffectIconVisible(false);
  // A running overlay keeps its own copy of the effects, so it is reloaded from the string just
  // stored, under its mutex.
  if (fPlayerVideoLayers)
    if (TVideoLayerContext* ctx = fPlayerVideoLayers->GetContextForLayer(layer); ctx && ctx->EffectsManager()) {
      std::lock_guard<std::recursive_mutex> lock(ctx->EffectsManager()->CS());
      ctx->EffectsManager()->LoadFromString(track->EffectsData, true, false);
      ctx->EffectsManager()->ClearImageEffects();
    }
  if (auto* picture = dynamic_cast<TPlxLayerPicture*>(layer); picture && picture->Image() && picture->Image()->IsVideo())
    UppadePreviewVideoLayer(layer, track);
  T->InvalidateComponent(false);
  if (PlxUpdateVisibleLayerTherad) PlxUpdateVisibleLayerTherad->RequestCurrentLevel();
  if (Editor) Editor->Modified = true;
  if (FormEditPreset) FormEditPreset->Reopen();
}

// ---- The refresh the effect editors ask for ----

void TMainForm::DoPreview() {
  // SaveManagerEffect runs with the history locked and no record is added here. The local guard
  // unlocks on an exception too but, unlike TCommandUnlock, leaves the undo buttons as they are.
  if (HistoryManager) HistoryManager->Lock();
  struct TUnlock {
    TMainForm* F;
    ~TUnlock() {
      if (F->HistoryManager) F->HistoryManager->Unlock();
    }
  } unlock{this};
  SaveManagerEffect();
  // Only a stopped player needs the push: its current frame is marked unprocessed and a position
  // update is requested.
  if (FFPlayers && !FFPlayers->Playing())
    if (TPlayerContext* slot = FFPlayers->MainPlayerContext()) {
      slot->ResetProcessedFlags();
      FUpdatePosition = true;
    }
}

// ---- The page's buttons ----

void TMainForm::SpeedButtonEffectsModeClick() {
  if (!SpeedButtonEffectsMode) return;
  // The mode lives in the button's Tag property and alternates between 0 and 1. A property never
  // set reads as 0, so the first click gives 1 and the next one counts to 2 and wraps to 0.
  int32_t tag = SpeedButtonEffectsMode->property("Tag").toInt() + 1;
  if (tag > 1) tag = 0;
  SpeedButtonEffectsMode->setProperty("Tag", tag);
  if (HistoryManager) HistoryManager->Lock();
  struct TUnlock {
    TMainForm* F;
    ~TUnlock() {
      if (F->HistoryManager) F->HistoryManager->Unlock();
    }
  } unlock{this};
  PageControlEffectUseChange();
}

void TMainForm::SpeedButtonSavePresetClick() {
  if (!ManagerEffects) return;
  if (ManagerEffects->ImageEffectsCount() == 0) {
    MsgBox(QStringLiteral("Для сохранения пресета, добавьте эффекты"), MB_ICONINFORMATION);
    return;
  }
  {
    // The inner block destroys the dialog before the names and the category list are reloaded.
    TFormSavePreset dialog(*this, GetUserAppDataDir(), this);
    if (dialog.exec() != 1) return;
  }
  if (BrowserImages)
    for (int32_t i = 0; i < BrowserImages->ImageCount(); ++i) BrowserImages->SetImageTag(i, 0);
  ReloadAssociateNamesList();
  FOldLoadIDx = -1;
  if (ListBoxPresetCategoryesList && ListBoxPresetCategoryesList->count() > 0) {
    // The last category is opened after a save; the delete command treats the same last row as the
    // user's own when it shows its hint.
    const int32_t last = ListBoxPresetCategoryesList->count() - 1;
    ListBoxPresetCategoryesList->setCurrentRow(last);
    if (BtnCategoryList) BtnCategoryList->setText(EffectsCategoryName(last));
    ListBoxPresetCategoryesListClick();
  }
  if (SpeedButtonEffectsMode) SpeedButtonEffectsMode->setProperty("Tag", 0);
  PageControlEffectUseChange();
  UpdateAllPreviewEffects();
}

void TMainForm::PI_DELETE_PRESETClick() {
  if (!BrowserImages) return;
  const int32_t entry = BrowserImages->SelectedImage();
  // No selection and an entry without a file both end up as an empty name and get the same
  // message.
  const QString file = entry >= 0 ? EffectsEntryFile(entry) : QString();
  if (file.isEmpty()) {
    MsgBox(QStringLiteral("Выберите пресет для удаления"), MB_ICONINFORMATION);
    return;
  }
  // Only the last extension is cut, so "my.glow.txt" gives "my.glow". This key must match the part
  // before the equals sign in the name lists.
  const QString key = QFileInfo(file).completeBaseName();
  CurPrewUpdaterBreak();
  if (ShowMessageBox(QStringLiteral("Вы хотите удалить пресет %1?").arg(EffectPresetName(key)),
                     MB_YESNO | MB_ICONQUESTION) == IDYES) {
    // Only a preset of the user's own folder is ever deleted.
    const QString folder = QDir(TVideoEffectsManager::UserPresetsFolder()).canonicalPath();
    // canonicalPath is empty for a folder that doesn't exist, which makes the test below fail. A
    // symbolic link is refused, and the file must lie directly in the folder, not in a subfolder.
    const QFileInfo info(file);
    const bool own = !folder.isEmpty() && !info.isSymLink() && info.absolutePath() == folder;
    if (own) {
      auto drop = [&key](QStringList& List) {
        // Walking from the end keeps the indexes of the lines still to visit valid after removeAt.
        // For the key "glow" the line "Glow=Soft light" goes; lines without a name before the
        // equals sign stay.
        for (int32_t i = static_cast<int32_t>(List.size()) - 1; i >= 0; --i) {
          const int eq = List[i].indexOf(QLatin1Char('='));
          if (eq > 0 && List[i].left(eq).compare(key, Qt::CaseInsensitive) == 0) List.removeAt(i);
        }
      };
      // Both lists drop the name before either file is written, so the saved files agree with what
      // is in memory.
      drop(EffectNames.AssociateUserNamesList);
      drop(EffectNames.AssociateNamesList);
      const QString user = GetUserAppDataDir();
      SaveNameLines(user + QStringLiteral("Names.dat"), EffectNames.AssociateNamesList);
      SaveNameLines(user + QStringLiteral("UserNames.dat"), EffectNames.AssociateUserNamesList);
      BrowserImages->DeleteImage(entry);
      QFile::remove(info.absoluteFilePath());
      BrowserImages->Deselect();
    }
  }
  // Runs after either answer, because CurPrewUpdaterBreak was called before the question was
  // asked.
  UpdateAllPreviewEffects();
  if (LabelMyEffectInfo && ListBoxPresetCategoryesList)
    LabelMyEffectInfo->setVisible(ListBoxPresetCategoryesList->currentRow() == ListBoxPresetCategoryesList->count() - 1 &&
                                  BrowserImages->ImageCount() == 0);
}

bool TMainForm::SaveNameLines(const QString& File, const QStringList& Lines) {
  try {
    TAtomicFile out(File);
    out.Open();
    // The text goes to the atomic file and takes the old file's place at Commit, so an exception
    // before that leaves the old names readable. Lines are UTF-8 with a newline after the last
    // one; an empty list writes a single newline.
    out.Device()->write((Lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    out.Commit();
    out.Close();
    return true;
  } catch (...) {
    // The old file stays.
    return false;
  }
}
