// The clip's colour curves: the window's entry to the curves dialog of a storyboard clip and the
// routine the clip-properties panel's curves button runs.
#include "Dialogs/DlgCurvesEx/DlgCurvesEx.h"
#include "program/window/Main.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineEx.h"
#include "plx/PlxFormat.h"
#include "plx/PlxProject.h"

int32_t TMainForm::ShowFormCurvesEx(TVideoItem*& Item, int64_t Position) {
  return ShowCurvesVideoItem(Item, Position, *this);
}

// The clip's effects go through ManagerEffects twice: before the dialog, so that the manager holds
// this clip's chain, and after it, to take over what EffectsData holds by then.
void TMainForm::ClipCurvesClick() {
  TTimeLineEx* TL = TimeLineEx;
  if (!TL || !Editor || !ManagerEffects || !FFPlayers || TL->IsSelect() < 1) return;
  TPlayerContext* Main = FFPlayers->MainPlayerContext();
  if (!Main) return;
  const int32_t Index = TL->FrameIndex();
  if (Index < 0 || Index >= Editor->Count()) return;
  TVideoItem* C = Editor->List[size_t(Index)].get();
  // The chain is read whole, turns and flips included, so that what is stored back is the clip's own.
  ManagerEffects->LoadFromString(C->EffectsData, true, false);
  ManagerEffects->SetFrameIndex(Index);
  const int32_t Slot = SlotIndexOfClip(Index);
  TPlayerContext* Ctx = Slot >= 0 ? FFPlayers->GetPlayerContext(Slot) : nullptr;
  // A clip that is not a video, or has no preview slot, opens the dialog at 0.
  const int64_t Position = C->TypeItem == tiVideo && Ctx ? Ctx->CurrentPTS() : 0;
  // ShowFormCurvesEx takes the pointer by reference, so C is tested again after an accepted
  // result.
  if (ShowFormCurvesEx(C, Position) != 1 || !C) return;
  ManagerEffects->LoadFromString(C->EffectsData, true, false);
  ManagerEffects->SetFrameIndex(Index);
  if (Ctx && Ctx->EffectsManager()) {
    {
      // The copy is made under the slot manager's own lock, and the processed frames are reset
      // once the lock is released.
      std::lock_guard<std::recursive_mutex> Lock(Ctx->EffectsManager()->CS());
      Ctx->EffectsManager()->CopyFrom(ManagerEffects.get());
    }
    Ctx->ResetProcessedFrames();
  }
  AddCurSynchrToArray(true);
  Editor->Modified = true;
  FUpdatePosition = true;
  KickPreview();
}

QSize TMainForm::HostProjectRatio() {
  return Editor ? QSize(Editor->Ratio().X, Editor->Ratio().Y) : QSize();
}

float TMainForm::HostPageFormatWidth() {
  return PlxProjectView && PlxProjectView->View() ? PlxProjectView->View()->Format()->Size().X : 0.0f;
}

// Finds the clip by its address and loads its effects with the matching storyboard index. An item
// that is not in the list gives false and leaves ManagerEffects as it was.
bool TMainForm::HostLoadClipEffects(TVideoItem* Item) {
  if (!Item || !Editor || !ManagerEffects) return false;
  for (int32_t i = 0; i < Editor->Count(); ++i)
    if (Editor->List[size_t(i)].get() == Item) {
      ManagerEffects->LoadFromString(Item->EffectsData, true, false);
      ManagerEffects->SetFrameIndex(i);
      return true;
    }
  return false;
}
