#include "support/PreviewTick.h"

#include <chrono>

#include "Units/preview/Players.h"
#include "Units/project/Storyboard.h"
#include "Units/timeline/TimeLineClasses.h"

bool PreviewTick(TPlayers& Players, TBitmap32& Page, TPreviewTickInfo* Info) {
  TPreviewTickInfo Local;
  TPreviewTickInfo& I = Info ? *Info : Local;
  I = TPreviewTickInfo{};
  const int32_t File = Players.FilePlayIndex();
  if (File < 0 || !Players.TimeLine() || Players.TimeLine()->FrameList().Count() == 0) return false;
  std::lock_guard<std::recursive_mutex> View(Players.CS_TimerView());
  TPlayerContext* Slot = Players.MainPlayerContext();
  TPlayerCustom* Main = Players.MainPlayer();
  if (!Slot || !Main || Main->Seeking()) return false;
  if (TPlayerCustom* Next = Players.GetNextPlayer(); Next && Next->Seeking()) return false;
  if (File >= Players.TimeLine()->FrameList().Count()) return false;
  if (Main->FileName().isEmpty()) return false;
  const int64_t PTS = Main->CurrentPTS();
  I.PlayerPTS = PTS;
  Slot->AdvancePlayFrame(PTS, 4, false, "TimerViewTimer");
  const int32_t Play = Slot->IdxFramePlay();
  TFrameRec& F = Slot->Frame(Play);
  const int32_t FW = Players.FrameWidth(), FH = Players.FrameHeight();
  TFrameLock Lock(F, "TimerViewTimer 4");
  if (!F.processed.load()) {
    if (F.BmpOrig.Width() == 0) return false;
    const auto T0 = std::chrono::steady_clock::now();
    PFrameRec Rec = &F;
    Slot->FrameApplyEffects(Rec);
    F.processed = true;
    I.ComposeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  }
  if (Page.Width() != FW || Page.Height() != FH) Page.SetSize(FW, FH);
  Page.SetDrawMode(dmOpaque);
  F.BmpEff.SetDrawMode(dmOpaque);
  if (F.BmpEff.Width() == FW && F.BmpEff.Height() == FH) {
    Page.Draw(0, 0, F.BmpEff);
  } else {
    Page.Clear(0);
    Page.Draw((FW - F.BmpEff.Width()) / 2, (FH - F.BmpEff.Height()) / 2, F.BmpEff);
  }
  I.PTS = F.PTS.load();
  I.RingIndex = Play;
  return true;
}
