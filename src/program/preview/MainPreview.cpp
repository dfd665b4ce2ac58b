// The main window's preview loop: the view tick that shows the player set's frames under the overlay
// canvas, the position tick, the player set's start and item-change events, and the start times of
// the storyboard items.
#include <QCoreApplication>
#include <QMenu>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

#include "program/window/Main.h"
#include "MainPreview.h"
#include "engine/effects/Censorship.h"
#include "engine/effects/EffectsManager.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/media/ConversionTypes.h"
#include "engine/preview/Players.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "engine/transitions/TransitionTables.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "program/routines/LibMainFormFrames.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Label.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

void PreviewLogW(const QString& Text) {
  if (AppLog) AppLog->LogW(Text);
}

TPlxPage* PreviewFirstPage(const TPlxView* View) {
  return View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
}

// Saturating 64-bit arithmetic for times read from project files.
int64_t PreviewSatMul(int64_t A, int64_t B) {
  int64_t R;
  if (__builtin_mul_overflow(A, B, &R)) return (A < 0) != (B < 0) ? INT64_MIN + 1 : INT64_MAX;
  return R;
}
int64_t SatFromDouble(double V) {
  if (!std::isfinite(V)) return V < 0 ? INT64_MIN + 1 : INT64_MAX;
  if (V >= 9.2e18) return INT64_MAX;
  if (V <= -9.2e18) return INT64_MIN + 1;
  return static_cast<int64_t>(V);
}

}  // namespace

// ---- Shared helpers of the preview (also used by program/preview/MainTransport.cpp) ----

TVideoItem* PreviewItemAt(IStoryboard* Board, int32_t Index) {
  if (!Board || Index < 0 || Index >= Board->FrameList().Count()) return nullptr;
  const TFrame* F = Board->FrameList().GetFrame(Index);
  return F ? F->DataPointer : nullptr;
}

int64_t PreviewCutEnd(const TVideoItem& Item) {
  return Item.TypeItem == tiVideo ? static_cast<const TVideoItemFile&>(Item).CutEnd : Item.Duration;
}

int64_t PreviewItemEndUs(const TVideoItem& Item) { return PreviewSatMul(PreviewCutEnd(Item), 1000); }

int64_t PreviewCutBeginUs(const TVideoItem& Item) {
  return Item.TypeItem == tiVideo ? PreviewSatMul(Item.CutBegin, 1000) : 0;
}

double PreviewSpeed(const TVideoItem& Item) { return EffectiveSpeed(Item.UpdateVideo.SpeedVideo); }

// The project time (µs) of source time PTS of item Item: clamped to the item, scaled by its speed.
int64_t PreviewProjectTime(const TVideoItem& Item, int64_t PTS) {
  const int64_t ItemEnd = PreviewItemEndUs(Item);
  int64_t t = std::min(PTS, ItemEnd);
  if (t < 1) t = 0;
  int64_t d = std::clamp<int64_t>(SatSub(t, PreviewCutBeginUs(Item)), 0, std::max<int64_t>(ItemEnd, 0));
  d = SatFromDouble(std::trunc(double(d) / PreviewSpeed(Item)));
  return SatAdd(d, Item.time_offset_us);
}

// ---- Creation ----

uint32_t TMainForm::PreviewTickCount() {
  static QElapsedTimer Clock = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return static_cast<uint32_t>(Clock.elapsed());
}

void TMainForm::CreatePreviewLoop() {
  auto Make = [this](TTimer*& T, int32_t Interval, std::function<void()> Handler) {
    if (!T) T = new TTimer(this);
    T->SetEnabled(false);
    T->SetInterval(Interval);
    T->OnTimer = [Handler](TObject*) { Handler(); };
  };
  Make(TimerView, 100, [this] { TimerViewTimer(); });
  Make(TimerPosition, 20, [this] { TimerPositionTimer(); });
  Make(TimerPlay, 50, [this] { TimerPlayTimer(); });
  Make(TimerStartPlay, 50, [this] { TimerStartPlayTimer(); });
  SetTimePosbarDragHandlers(
      ProgressBar, [this](int64_t Pos) { ProgressBarChangePosBegin(Pos); },
      [this](int64_t Pos) { ProgressBarChangePosMoving(Pos); }, [this](int64_t Pos) { ProgressBarChangePosEnd(Pos); });
  ConnectPlayersEvents();
  CreatePlayerKeys();
}

void TMainForm::ConnectPlayersEvents() {
  if (!FFPlayers) return;
  FFPlayers->OnAfterSeek = [this](TObject*) { OnAfterSeek(); };
  FFPlayers->OnPosition = [this](TObject* Sender, int64_t APTS) { PlayerPositionEvent(Sender, APTS); };
  FFPlayers->OnState = [this](TObject* Sender, TPlayState S) { PlayerStateEvent(Sender, static_cast<int32_t>(S)); };
  FFPlayers->OnFileOpen = [this](TObject* Sender, int64_t, int32_t, int32_t, int32_t&, int32_t&) {
    PlayerFileOpenEvent(Sender);
  };
  // Raised on a player thread: the set that raises it is handed over, never read from the window.
  TPlayers* Raiser = FFPlayers;
  FFPlayers->OnVideoHook = [this, Raiser](TObject*, QImage&, int64_t, bool&) { PlayerVideoHookEvent(*Raiser); };
  FFPlayers->OnChangeFilePlayIndex = [this](int32_t Index) { OnChangeFilePlayIndex(Index); };
  FFPlayers->OnBeforePlay = [this](TObject*) { OnBeforePlay(); };
}

// ---- Volumes, transitions, bars ----

int32_t TMainForm::PreviewItemVolume(int32_t ItemIndex, int64_t PTS, double Part) {
  const TVideoItem* Item = PreviewItemAt(TimeLine, ItemIndex);
  if (!Item) return 0;
  double v = Item->Volume;
  const TFrame* F = TimeLine->FrameList().GetFrame(ItemIndex);
  if (Item->GainVolume <= 1.0 && F && F->VolumeMapControl) {
    const int64_t Ms = PTS == PlayersNoPTS ? 0 : PTS / 1000;
    v = Round(F->VolumeMapControl->GetVolume(Ms) * v / 100.0);
  }
  v = Round(std::clamp(v * Part, -1e9, 1e9));
  // The players take the volume as a whole number of 0..128 (128 full scale).
  return static_cast<int32_t>(std::clamp(v, 0.0, 128.0));
}

int32_t TMainForm::PreviewTransitionEffect(int32_t TransitionIndex) {
  const int32_t Style = TransitionStyleOf(TransitionIndex);
  return Style < 0 ? 51 : Style;
}

void TMainForm::PreviewBlackBars(double W, double H, int32_t FrameW, int32_t FrameH, int32_t& bx, int32_t& by) {
  bx = 0;
  by = 0;
  if (W <= 0 || H <= 0 || FrameW <= 0 || FrameH <= 0) return;
  const double r = W / H;
  int32_t h = FrameH;
  int32_t w = static_cast<int32_t>(Round(FrameH * r));
  if (w > FrameW) {
    w = FrameW;
    h = static_cast<int32_t>(Round(FrameW / r));
  }
  if (w < FrameW)
    bx = static_cast<int32_t>(Round((FrameW - w) / 2.0));
  else if (h < FrameH)
    by = static_cast<int32_t>(Round((FrameH - h) / 2.0));
}

// ---- The view tick ----

namespace {

// Every way out of a working tick: leaves nothing locked (the locks are scoped inside), switches the
// view timer on and turns a due forced refresh into a request.
struct TViewTickEnd {
  TMainForm* Form;
  // The tick handed its frame to the still composer: it refreshed nothing yet, the tick the
  // composer's end brings counts.
  bool Aside = false;
  ~TViewTickEnd() {
    TTimer* T = Form->TimerView;
    T->SetEnabled(true);
    if (T->Tag > 0 && !Aside) {
      Form->FUpdatePosition = true;
      --T->Tag;
    }
  }
};

// Opens an overlay object's update bracket and closes it (redrawing) on leaving the scope.
template <class T>
struct TUpdateBracket {
  T* Object;
  std::recursive_mutex* Lock;
  ~TUpdateBracket() {
    if (!Object) return;
    if (Lock) {
      std::lock_guard<std::recursive_mutex> L(*Lock);
      Object->EndUpdate(0);
    } else {
      Object->EndUpdate(0);
    }
  }
};

bool PreviewPlayingState(TPlayerCustom* P) {
  const TPlayState S = P->PlayState();
  return S == psPlay || S == psResume;
}

// Hands the standing ring frame Idx of Slot to the slot's still composer when it is decoded and not
// composed yet; True when it is being composed there: the view ticks again once it is.
bool PreviewComposeAside(TPlayerContext& Slot, int32_t Idx, TMainForm* Form) {
  TFrameRec& F = Slot.Frame(Idx);
  // Composed: the tick draws it. Being composed there: the tick comes again when it is.
  if (F.processed.load()) return false;
  if (Slot.ComposingStill()) return true;
  {
    TFrameLock Lock(F, "TimerViewTimer 4");
    if (F.processed.load() || F.BmpOrig.Empty()) return false;
  }
  return Slot.ComposeStill(Idx, [Form] { PostToMainThread(Form, [Form] { Form->StillComposed(); }); });
}

}  // namespace

void TMainForm::StillComposed() {
  FUpdatePosition = true;
  TimerViewTimer();
}

void TMainForm::TimerViewEnabled() {
  if (TimerView) TimerView->SetEnabled(true);
}

void TMainForm::ViewTickOnShownFrame() {
  if (!TimerView || !TimerView->Enabled() || FInViewTick || !FFPlayers || !FFPlayers->Playing()) return;
  // Through the timer's handler, as its own firing calls it; the timer counts its interval again.
  if (TimerView->OnTimer) TimerView->OnTimer(TimerView);
}

void TMainForm::TimerViewTimer() {
  if (!TimerView || FInViewTick) return;
  FInViewTick = true;
  const auto Leave = qScopeGuard([this] { FInViewTick = false; });
  TPlxPage* Page = PreviewFirstPage(PlxProjectView ? PlxProjectView->View() : nullptr);
  const int32_t Count = ClipCount();
  const int32_t File = FFPlayers ? FFPlayers->FilePlayIndex() : -1;
  if (ProgramClosing) {
    TimerView->SetEnabled(false);
    return;
  }
  const int32_t Interval = FFPlayers && FFPlayers->Playing() ? 20 : 100;
  if (TimerView->Interval() != Interval) TimerView->SetInterval(Interval);
  auto Skip = [this] {
    TimerView->SetEnabled(false);
    TimerView->SetEnabled(true);
  };
  if (!FFPlayers || !Page || File < 0 || Count == 0) return Skip();
  // While a video is saved the page keeps its picture (the slots' processed frames are released).
  if (FExportPreviewHold.Held) return Skip();
  TPlayers& P = *FFPlayers;
  const bool Playing = P.Playing();
  const bool Mark = ProgramOptions.MarkPlayerBlackArea;
  if (P.TimerSeekTag() == 1 || (P.SeekTherad() && P.SeekTherad()->StartSeekState()) ||
      (!Playing && !FUpdatePosition && !FSource32Update && !Mark) || (ButtonNextStep && ButtonNextStep->Tag == 1) ||
      (ButtonBackStep && ButtonBackStep->Tag == 1) || P.FlagSwitch() || P.Seeking(true))
    return Skip();
  FUpdatePosition = false;
  try {
    TViewTickEnd End{this};
    std::lock_guard<std::recursive_mutex> View(P.CS_TimerView());
    // The canvas renders the tick's picture in its paint, which follows and renders the document
    // anyway: rendering it here as well would draw every previewed frame twice.
    const TPlxProjectView::TDeferredFrames Deferred(PlxProjectView);
    ViewTickWork(*Page, End.Aside);
  } catch (...) {
    PreviewLogW(QStringLiteral("TimerViewTimer Except"));
    TimerView->SetEnabled(true);
    FUpdatePosition = true;
  }
}

void TMainForm::ViewTickWork(TPlxPage& Page, bool& Aside) {
  TPlayers& P = *FFPlayers;
  const bool Playing = P.Playing();
  const bool Mark = ProgramOptions.MarkPlayerBlackArea;
  const int32_t Count = ClipCount();
  int32_t File = P.FilePlayIndex();
  TPlayerContext* Slot = P.MainPlayerContext();
  TPlayerCustom* Main = P.MainPlayer();
  if (!Slot || !Main) return;
  // A player of the set still seeking (the next slot's may have begun after the tick's first look)
  // or a slot being prepared puts the picture off, not away: the next tick draws it.
  if (Main->Seeking()) {
    FUpdatePosition = true;
    return;
  }
  const int32_t NextIndex = (P.MainPlayerIndex() + 1) % 3;
  TPlayerContext* NextSlot = File + 1 < Count ? P.GetPlayerContext(NextIndex) : nullptr;
  TPlayerCustom* Next = NextSlot ? NextSlot->FPlayer() : nullptr;
  if (!Next) NextSlot = nullptr;
  if (Next && Next->Seeking()) {
    FUpdatePosition = true;
    return;
  }
  if (File >= Count) {
    FSource32Update = true;
    return;
  }
  TVideoItem* Item = PreviewItemAt(TimeLine, File);
  if (!Item) return;
  // Item end and the next item's transition end.
  const int64_t ItemEnd = PreviewItemEndUs(*Item);
  int64_t NextPTS = PlayersNoPTS, TransitionEndNext = 0;
  if (Next && !Next->Paused()) {
    NextPTS = Next->CurrentPTS();
    if (const TVideoItem* After = PreviewItemAt(TimeLine, File + 1))
      TransitionEndNext = After->TypeItem == tiVideo
                              ? PreviewSatMul(SatAdd(After->CutBegin, int64_t(Item->Transition.Duration)), 1000)
                              : PreviewSatMul(Item->Transition.Duration, 1000);
  }
  const int64_t PTS = Main->CurrentPTS();
  // The item switch.
  if (P.FrameCutIndex.load() == -1) {
    const bool Due = (PTS != PlayersNoPTS && PTS >= ItemEnd) ||
                     (Main->Paused() && Next && Next->PlayState() == psPlay && !Next->FileName().isEmpty() &&
                      !(ButtonNextStep && ButtonNextStep->Tag)) ||
                     (NextPTS != PlayersNoPTS && NextPTS > TransitionEndNext);
    if (Due && !P.LoadVideoFlag()) {
      if (File + 1 >= Count) {
        if (Playing) PlayersPause();
        Next = nullptr;
        NextSlot = nullptr;
      } else if (P.IsBusy()) {
        FUpdatePosition = true;
        return;
      } else {
        P.SwitchPlayer();
        FUpdatePosition = true;
        if (TPlayerCustom* NewMain = P.MainPlayer(); P.Playing() && NewMain && !PreviewPlayingState(NewMain))
          NewMain->Resume();
        return;
      }
    }
  }
  if (Main->FileName().isEmpty()) return;
  Slot->AdvancePlayFrame(PTS, 4, false, "TimerViewTimer");
  // A still preview takes the player's current picture again.
  if (!Playing && FSource32Update && !Mark) {
    if (P.Seeking(true)) return;
    FSource32Update = false;
    const bool Censored = Item->Censors() && Item->Censors()->Active();
    if (!Item->PanZoomInfo.Apply && !Censored) P.InitCurentFrame();
  }
  const int64_t TransitionStart =
      SatSub(ItemEnd, SatFromDouble(std::trunc(double(Item->Transition.Duration) * 1000.0 * PreviewSpeed(*Item))));
  // Waiting for the next slot.
  if (P.WaitReadyNextPlayerFlag()) {
    if (!NextSlot && Playing) {
      ButtonPlayClick();
      P.SetWaitReadyNextPlayerFlag(false);
    } else if (NextSlot && NextSlot->isReady()) {
      Main->Resume();
      Next->Resume();
      P.SetWaitReadyNextPlayerFlag(false);
    }
  }
  if (P.Playing() && PTS != PlayersNoPTS && PTS >= TransitionStart && PTS < ItemEnd && Next && !P.LoadVideoFlag()) {
    if (!NextSlot->isReady()) {
      P.SetWaitReadyNextPlayerFlag(true);
      Main->Pause();
    } else if (!Main->Paused() && Next->Paused()) {
      Next->Resume();
    }
  }
  if (!P.Playing() && Main->Paused() && Next && PreviewPlayingState(Next)) Next->Pause();
  const bool TransitionPicture = !FBgnChangeFrame && P.FrameCutIndex.load() == -1 && PTS != PlayersNoPTS &&
                                 PTS >= TransitionStart &&
                                 (!Next || (!Next->FileName().isEmpty() && NextSlot->isReady()));
  TFrameRec& F = Slot->Frame(Slot->IdxFramePlay());
  const int32_t MainItem = Slot->IndexVideo();
  auto SetSound = [this](TPlayerCustom* Player, int32_t Index, int64_t At, double Part) {
    const TVideoItem* It = PreviewItemAt(TimeLine, Index);
    if (!It || !Player) return false;
    if (It->Mute) {
      Player->SetMute(true);
      return false;
    }
    Player->SetAudioVolume(PreviewItemVolume(Index, At, Part));
    return true;
  };
  if (TransitionPicture) {
    TimerView->SetEnabled(false);
    const double p = std::clamp<double>(P.ProgressTransition(), 0.0, 1.0);
    if (Next) {
      const int32_t NextItem = NextSlot->IndexVideo();
      if (SetSound(Next, NextItem, NextPTS, p) && Next->Mute()) Next->SetMute(!P.Playing() || P.Mute());
    }
    SetSound(Main, MainItem, PTS, 1.0 - p);
    TUpdateBracket<TPlxView> ViewBracket{nullptr, &CS_UpdateLayer};
    if (Page.Layers()->Count() > 0) {
      ViewBracket.Object = PlxProjectView->View();
      ViewBracket.Object->BeginUpdate();
    }
    uint64_t Drawn = 0;
    {
      TFrameLock Lock(F, "TimerViewTimer");
      if (!Slot->ComposeDue(F)) {
        FUpdatePosition = true;
        return;
      }
      FSource->Assign(F.BmpEff);
      Drawn = F.BmpEff.ContentGeneration();
    }
    if (Next) {
      NextSlot->AdvancePlayFrame(Next->CurrentPTS(), -1, true, "TimerViewTimer 2");
      TFrameRec& G = NextSlot->Frame(NextSlot->IdxFramePlay());
      if (G.PTS.load() == PlayersNoPTS) NextSlot->InitCurrFrame();
      TFrameLock Lock(G, "TimerViewTimer 3");
      if (!NextSlot->ComposeDue(G)) {
        FUpdatePosition = true;
        return;
      }
      FDestination->Assign(G.BmpEff);
    } else {
      FDestination->SetSize(FSource->Width(), FSource->Height());
      FDestination->Clear(0xFF000000u);
    }
    const int32_t Style = TransitionStyleOf(Item->Transition.Index);
    const auto Mask = Style < 0 ? nullptr : Slot->TransitionMask();
    // A slot without a mask passes an empty one, which blends nothing: no mask at all would take
    // the transitions page's.
    static const QImage NoMask;
    DrawTransitionFrame(p, *FSource, *FDestination, FSource->Width(), FSource->Height(),
                        PreviewTransitionEffect(Item->Transition.Index), Mask ? Mask.get() : &NoMask);
    {
      std::lock_guard<std::recursive_mutex> L(CS_UpdateLayer);
      Page.BeginUpdate();
      if (Page.Bitmap()) {
        Page.Bitmap()->Assign(*FSource);
        if (Item->Transition.Duration > 0 && !Item->BlurInfo.UseBackgroundBlur) Page.Bitmap()->ResetAlpha();
        FPageBlended = {Drawn, Page.Bitmap()->ContentGeneration()};
      }
      Page.EndUpdate(0);
    }
    return;
  }
  // The plain picture.
  SetSound(Main, MainItem, PTS, 1.0);
  if (TVideoEffectsManager* M = Slot->EffectsManager(); M && !M->IsActive().Empty()) TimerView->SetEnabled(false);
  // A standing view keeps the picture it shows while the play frame holds no decoded picture (the
  // ring was emptied for a seek or a change of the clip's settings): drawing it would show the
  // emptied frame's colour until the new picture came.
  if (!Playing && F.PTS.load() == PlayersNoPTS) {
    FUpdatePosition = true;
    return;
  }
  if (!Playing && !FViewComposesHere && PreviewComposeAside(*Slot, Slot->IdxFramePlay(), this)) {
    FUpdatePosition = true;
    Aside = true;
    return;
  }
  std::lock_guard<std::recursive_mutex> L(CS_UpdateLayer);
  TBitmap32* Dst = Page.Bitmap();
  if (!Dst) return;
  TFrameLock Lock(F, "TimerViewTimer 4");
  if (!Slot->ComposeDue(F)) {
    FUpdatePosition = true;
    return;
  }
  TBitmap32& Eff = F.BmpEff;
  // A still page that holds this very frame, untouched since it was drawn, stays as it is: drawing
  // it again would only make the view stretch and paint the same picture.
  if (!Playing && !Mark && FPageShown.Frame == Eff.ContentGeneration() && FPageShown.Page == Dst->ContentGeneration())
    return;
  Page.BeginUpdate();
  TUpdateBracket<TPlxPage> PageBracket{&Page, nullptr};
  const int32_t FW = FrameWidth(), FH = FrameHeight();
  const TDrawMode Saved = Eff.DrawMode();
  Eff.SetDrawMode(dmOpaque);
  if (Eff.Width() == FW && Eff.Height() == FH) {
    Dst->Draw(0, 0, Eff);
  } else {
    Dst->Clear(0);
    Dst->Draw((FW - Eff.Width()) / 2, (FH - Eff.Height()) / 2, Eff);
  }
  Eff.SetDrawMode(Saved);
  if (Mark && (Item->TypeItem == tiVideo || Item->TypeItem == tiPhoto)) {
    double W = 0, H = 0;
    if (Item->CropInfo.FApply) {
      W = Item->CropInfo.W;
      H = Item->CropInfo.H;
    } else if (Item->TypeItem == tiVideo) {
      W = Item->VideoSize.X;
      H = Item->VideoSize.Y;
    } else {
      W = static_cast<const TVideoItemPhoto&>(*Item).PhotoSize.X;
      H = static_cast<const TVideoItemPhoto&>(*Item).PhotoSize.Y;
    }
    if (TVideoEffectsManager* M = Slot->EffectsManager()) {
      const int32_t A = M->AngleRotate();
      if (A != 0 && A != 180 && A != -180) std::swap(W, H);
    }
    MarkBlackArea(*Dst, W, H);
  }
  FPageShown = {Eff.ContentGeneration(), Dst->ContentGeneration()};
}

void TMainForm::MarkBlackArea(TBitmap32& Dst, double W, double H) {
  int32_t bx = 0, by = 0;
  PreviewBlackBars(W, H, FrameWidth(), FrameHeight(), bx, by);
  if (bx <= 0 && by <= 0) return;
  const int32_t bw = bx > 0 ? bx : Dst.Width();
  const int32_t bh = bx > 0 ? Dst.Height() : by;
  if (bw <= 0 || bh <= 0) return;
  TBitmap32 Bar;
  Bar.SetSize(bw, bh);
  Bar.Clear(0x67FFCD1Au);
  const TColor32 Edge = 0xFFFFCD1Au;
  Bar.FillRectS(0, 0, bw, std::min(3, bh), Edge);
  Bar.FillRectS(0, std::max(0, bh - 3), bw, bh, Edge);
  Bar.FillRectS(0, 0, std::min(3, bw), bh, Edge);
  Bar.FillRectS(std::max(0, bw - 3), 0, bw, bh, Edge);
  Bar.SetDrawMode(dmBlend);
  Dst.Draw(0, 0, Bar);
  Dst.Draw(Dst.Width() - bw, Dst.Height() - bh, Bar);
}

// ---- The position tick ----

void TMainForm::TimerPositionTimer() {
  try {
    if (!Editor || ClipCount() == 0 || !FFPlayers) return;
    TPlayers& P = *FFPlayers;
    if (P.TimerSeekEnabled() || P.Seeking(true) || FTimeLineMouseDown) return;
    const bool Stepping = (ButtonBackStep && ButtonBackStep->Tag == 1) || (ButtonNextStep && ButtonNextStep->Tag == 1);
    if (!P.Playing() && !(ButtonPlay && ButtonPlay->Tag == 1) && !Stepping) return;
    ShowPreviewPosition(false);
  } catch (...) {
    FTrackChanging = false;
    PreviewLogW(QStringLiteral("TimerPositionTimer Except"));
  }
}

void TMainForm::ShowPreviewPosition(bool Stepped) {
  if (!Editor || ClipCount() == 0 || !FFPlayers) return;
  TPlayers& P = *FFPlayers;
  const int32_t Index = std::clamp(P.FilePlayIndex(), 0, ClipCount() - 1);
  const TVideoItem* Item = PreviewItemAt(TimeLine, Index);
  TPlayerCustom* Main = P.MainPlayer();
  // A picture a given-up seek left behind is not where the user put the cursor: the bar and the
  // timeline keep the cursor where it is.
  if (!Item || !Main || !Main->CurrentIsPosition()) return;
  const int64_t Pos = PreviewProjectTime(*Item, Main->CurrentPTS());
  OutVideoPosition(Pos / 1000);
  if (Editor->ProjectDuration() > 0 && !FTrackChanging && TimePosbarTag(ProgressBar) == 0) {
    FTrackChanging = true;
    try {
      const bool Image = dynamic_cast<TPlayerImage*>(Main) != nullptr;
      const bool Back = ButtonBackStep && ButtonBackStep->Tag == 1;
      const bool Still = !(ButtonPlay && ButtonPlay->Down()) && !P.TimerSeekEnabled() && !P.Seeking(true) &&
                         !FTimeLineMouseDown;
      if (Image || Back || Still || Stepped) SetProgressBarPosition(Pos / 1000);
      if (TimeLine) TimeLine->SetTimePosition(ProgressBarPosition());
    } catch (...) {
      FTrackChanging = false;
      throw;
    }
    FTrackChanging = false;
  }
}

// ---- The player set's start and item change ----

void TMainForm::OnBeforePlay() {
  if (PanelWaitPlay) PanelWaitPlay->hide();
  if (FFPlayers && FFPlayers->Playing()) {
    TimerView->SetInterval(20);
    TimerView->SetEnabled(true);
    FStartPlayTime = PreviewTickCount();
    TimerPosition->SetEnabled(true);
  }
  if (ButtonPlay) ButtonPlay->setEnabled(true);
}

void TMainForm::TimerPlayTimer() {
  if (!FFPlayers) return;
  if (FFPlayers->Tag() == 0) FFPlayers->TimerSeekDisable();
  if (FFPlayers->TimerSeekEnabled() || FFPlayers->Seeking(true)) return;
  TimerPlay->SetEnabled(false);
  if (FFPlayers->Tag() == 1) {
    FFPlayers->SetTag(0);
    ButtonPlayClick();
  }
}

void TMainForm::OnChangeFilePlayIndex(int32_t AFilePlayIndex) {
  // Raised on a worker: the same work runs on the user-interface thread; the worker never waits.
  if (!IsMainThread()) {
    PostToMainThread(this, [this, AFilePlayIndex] { OnChangeFilePlayIndex(AFilePlayIndex); });
    return;
  }
  FEfectPreview = false;
  const bool Playing = FFPlayers && FFPlayers->Playing();
  if (TimeLine) {
    // Two clips joined by a transition share its time, and a seek there reports the earlier one: a
    // selection of the later one stays, whether the cursor stands on its visible start (a press
    // there) or the seek went to its start (after the clip was moved there).
    int32_t Shown = AFilePlayIndex;
    if (!Playing && Shown >= 0 && TimeLine->FrameIndex() > Shown &&
        (ClipCoversPos(TimeLine->FrameIndex(), ProgressBarPosition()) ||
         (FFPlayers && ClipCoversPos(TimeLine->FrameIndex(), FFPlayers->SeekPosition() / 1000))))
      Shown = TimeLine->FrameIndex();
    if (Shown == TimeLine->FrameIndex() || Playing)
      DisableEffectPreviewTimer();
    else
      ResetEfectPreview();
    if (Shown >= 0 && Shown < ClipCount()) {
      TimeLine->SetFrameIndex(Shown);
      if (TimeLine->GetLayerIndex() >= 0 || TimeLine->GetVideoLayerIndex() >= 0) {
        TimeLine->DeselectLayers(-1);
        TimeLine->InvalidateComponent();
        PlxUnselectActiveLayers();
      }
      TimeLine->SelectFrame(Shown, false, false);
      if (QMenu* Menu = PopupMenuTimeLine()) TimeLine->SetStoryboardPopupMenu(Menu);
    }
    if (!Playing) {
      TimeLine->InvalidateComponent();
      int64_t Prev = FPlxPrevTime, Next = FPlxNextTime;
      PlxUpdateVisibleLayer(ProgressBarPosition(), Prev, Next, true);
      FPlxPrevTime = Prev;
      FPlxNextTime = Next;
    }
  }
  FUpdatePosition = true;
  TimerViewEnabled();
  SpeedButtonsToolsTestEnable();
  // The effect settings edit the chain of the clip the preview now shows: a chain left with the
  // selection before (an overlay video added and selected, then the clip under the cursor taken
  // again) would take the next effects the list shows to no clip and never to the player.
  if (ActivePageIndex() == EffectsPageIndex && EffectsMode() == 1) LoadManagerEffect();
  if (OnFilePlayIndexChanged) OnFilePlayIndexChanged(AFilePlayIndex);
}

// ---- Start times of the items ----

void TMainForm::InitTimesOffset() {
  if (!TimeLine || ClipCount() == 0) return;
  TVideoItem* First = PreviewItemAt(TimeLine, 0);
  if (First) {
    First->time_offset_abs = 0;
    First->time_offset_us = 0;
  }
  for (int32_t i = 1; i < ClipCount(); ++i) {
    TVideoItem* Item = PreviewItemAt(TimeLine, i);
    TVideoItem* Prev = PreviewItemAt(TimeLine, i - 1);
    if (!Item || !Prev) continue;
    const bool Video = Prev->TypeItem == tiVideo;
    int64_t Length = PreviewSatMul(Video ? SatSub(PreviewCutEnd(*Prev), Prev->CutBegin) : Prev->Duration, 1000);
    const int64_t Transition = PreviewSatMul(Prev->Transition.Duration, 1000);
    Item->time_offset_abs = SatSub(SatAdd(Length, Prev->time_offset_abs), Transition);
    if (Video) Length = SatFromDouble(std::trunc(double(Length) / PreviewSpeed(*Prev)));
    Item->time_offset_us = SatSub(SatAdd(Length, Prev->time_offset_us), Transition);
  }
  if (FFPlayers) FFPlayers->StoryboardChanged();
}

namespace {

// The end of Item on the project in microseconds.
double PreviewItemProjectEndUs(const TVideoItem& Item) {
  double Length = 0;
  switch (Item.TypeItem) {
    case tiVideo: Length = double(PreviewCutEnd(Item)) - double(Item.CutBegin); break;
    case tiPhoto:
    case tiSlide:
    case tiTitle: Length = double(Item.Duration); break;
    default:
      if (AppLog) AppLog->LogE(QStringLiteral("[GetFrameIndexToCurrentPos] Несуществующее значенние VideoItem.TypeItem"));
      break;
  }
  return double(Item.time_offset_us) + Length * 1000.0 / PreviewSpeed(Item);
}

// The first item whose end on the project lies after TimeUs; Count when none.
int32_t PreviewFindItem(IStoryboard* Board, int32_t Count, int64_t TimeUs) {
  for (int32_t i = 0; i < Count; ++i) {
    const TVideoItem* Item = PreviewItemAt(Board, i);
    if (Item && PreviewItemProjectEndUs(*Item) > double(TimeUs)) return i;
  }
  return Count;
}

}  // namespace

int32_t TMainForm::GetFrameIndexToCurrentPos() {
  const int32_t Count = ClipCount();
  if (Count == 0) return 0;
  return std::min(PreviewFindItem(TimeLine, Count, PreviewSatMul(ProgressBarPosition(), 1000)), Count - 1);
}

int32_t TMainForm::GetFrameIndexToPos(int64_t Time) {
  return PreviewFindItem(TimeLine, ClipCount(), PreviewSatMul(Time, 1000));
}

bool TMainForm::ClipCoversPos(int32_t Index, int64_t Time) {
  const TVideoItem* Item = Index >= 0 && Index < ClipCount() ? PreviewItemAt(TimeLine, Index) : nullptr;
  if (!Item) return false;
  const int64_t Us = PreviewSatMul(Time, 1000);
  return Item->time_offset_us <= Us && double(Us) < PreviewItemProjectEndUs(*Item);
}

int32_t TMainForm::GetFirstVideoIndex() {
  for (int32_t i = 0; i < ClipCount(); ++i)
    if (const TVideoItem* Item = PreviewItemAt(TimeLine, i); Item && Item->TypeItem == tiVideo) return i;
  return -1;
}

void TMainForm::AddItemSynchrToArray(int32_t Index) {
  if (Index < 0 || Index >= ClipCount()) return;
  ThumbnailQueueAddUnique(Index, true);
}
