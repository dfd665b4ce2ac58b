// Split at the cursor: a storyboard clip, a music or voice track or an overlay video cut in two at
// the current position, the second half a new item placed right after the first.
//
// The test that offers the split and the command that does it share one set of position checks:
// the command repeats the whole check on the position it cuts at (the position bar), so a position
// the test would refuse never reaches the cut, and nothing is written to the history unless
// something is split.
#include <QObject>
#include <algorithm>
#include <cmath>

#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "engine/effects/Censorship.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "controls/ImageButton.h"
#include "foundation/Utils.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// The length of one frame of a video clip in ms, rounded half to even; 0 for other clips and for a
// rate that is not stated.
int64_t SplitFrameLength(const TVideoItem& Item) {
  if (Item.TypeItem != tiVideo) return 0;
  const auto* V = dynamic_cast<const TVideoItemFile*>(&Item);
  if (!V || V->FrameRate.num == 0 || V->FrameRate.den == 0) return 0;
  const double Rate = double(V->FrameRate.num) / double(V->FrameRate.den);
  if (!(Rate > 0) || !std::isfinite(Rate)) return 0;
  return int64_t(std::nearbyint(1000.0 / Rate));
}

// Holds the history locked for a split, and with StopView the preview timer stopped: every way out
// restarts the timer, unlocks the history and refreshes the undo and redo buttons.
class TSplitLock {
public:
  TSplitLock(TMainForm& Form, THistorySPManager& History, bool StopView)
      : FForm(Form), FHistory(History), FView(StopView ? Form.TimerView : nullptr) {
    FHistory.Lock();
    if (FView) FView->SetEnabled(false);
  }
  ~TSplitLock() {
    if (FView) FView->SetEnabled(true);
    FHistory.Unlock();
    FForm.UndoRedoTestEnable();
  }
  TSplitLock(const TSplitLock&) = delete;
  TSplitLock& operator=(const TSplitLock&) = delete;

private:
  TMainForm& FForm;
  THistorySPManager& FHistory;
  TTimer* FView;
};

// Runs its function when the scope ends, on every way out.
struct TScopeExit {
  std::function<void()> Fn;
  ~TScopeExit() { Fn(); }
};

}  // namespace

// ---- The checks ----

bool TMainForm::SplitClipAllowed(int64_t Pos, int32_t& Index, int64_t& T) const {
  Index = -1;
  T = 0;
  if (!TimeLineEx || !Editor) return false;
  TFrameList& Frames = TimeLineEx->FrameList();
  // The clip under Pos: the last one, in list order, that starts at or before it.
  const TVideoItem* Item = nullptr;
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    const TVideoItem* V = Frames.GetFrame(i)->DataPointer;
    if (!V) continue;
    if (V->time_offset_us > Pos * 1000) break;
    Item = V;
    Index = i;
  }
  if (!Item) return false;
  const int64_t f = SplitFrameLength(*Item);
  T = (Pos * 1000 - Item->time_offset_us) / 1000;
  if (Item->TypeItem == tiVideo) {
    const auto* V = dynamic_cast<const TVideoItemFile*>(Item);
    if (!V) return false;
    const double Upper = std::trunc(double(V->CutEnd - V->CutBegin - 2 * f) / EffectiveSpeed(V->UpdateVideo.SpeedVideo));
    return f < T && double(T) < Upper;
  }
  return 0 < T && T < Item->Duration;
}

bool TMainForm::SplitTrackAllowed(TTrackList& List, int32_t Index, int64_t Pos) const {
  const TMusicTrack* Track = List.GetTrack(Index);
  if (!Track || Index < 0) return false;
  const int64_t s = List.GetOffsetTimeTrack(Index);
  return s < Pos && Pos < s + Track->CutEnd - Track->CutBegin;
}

bool TMainForm::SplitVideoLayerAllowed(int32_t Index, int64_t Pos) const {
  if (!TimeLineEx || Index < 0) return false;
  const TLayerTrack* O = TimeLineEx->LayerVideoLayers().GetLayer(Index);
  return O && O->Select() && O->CutBegin + 100 <= Pos && Pos <= O->CutEnd - 100;
}

bool TMainForm::ButtonDivideTestEnable() {
  UndoRedoTestEnable();
  if (!TimeLineEx || FBgnChangeFrame) return false;
  TTimeLineEx& TL = *TimeLineEx;
  if (TL.FrameList().Count() == 0) return false;
  const int64_t c = TL.TimePosition();
  if (TL.IsSelect() > 0) {
    int32_t Index;
    int64_t T;
    return SplitClipAllowed(c, Index, T);
  }
  if (TL.IsTracksSelect() > 0) return SplitTrackAllowed(TL.LayerMusic(), TL.TrackIndex(), c);
  if (TL.IsRecordsSelect() > 0) return SplitTrackAllowed(TL.LayerRecords(), TL.RecordIndex(), c);
  if (TL.IsVideoLayersSelect() > 0) return SplitVideoLayerAllowed(TL.VideoLayerIndex(), c);
  return false;
}

// ---- The command ----

void TMainForm::SendSplitUsage(bool Audio) {
  bool& Sent = Audio ? fSplitAudioEndFlag : fSplitVideoEndFlag;
  if (!Sent) TTrackingAPI::SendEvent(Audio ? QStringLiteral("EdSplitAudio") : QStringLiteral("EdSplitVideo"));
  Sent = true;
}

void TMainForm::SpeedButtonToolsDivideClick(QObject*) {
  if (!TimeLineEx || !Editor || !HistoryManager || FBgnChangeFrame) return;
  TTimeLineEx& TL = *TimeLineEx;
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  if (TL.FrameList().Count() == 0) return;

  const int64_t x = ProgressBar ? ProgressBarPosition() : TL.TimePosition();
  const bool TracksChosen = TL.IsTracksSelect() > 0 || TL.IsRecordsSelect() > 0 || TL.IsVideoLayersSelect() > 0;
  if (!TracksChosen && FFPlayers) {
    // The clip under the position bar becomes the current one.
    FFPlayers->FrameCutIndex = -1;
    const int32_t i = FFPlayers->GetFrameIndexFromPTS(x * 1000);
    if (i >= 0 && i != TL.FrameIndex()) TL.SetFrameIndex(i);
  }

  if (TL.IsTracksSelect() > 0) {
    if (SplitTrackAllowed(TL.LayerMusic(), TL.TrackIndex(), TL.TimePosition())) SplitTrack(TL.LayerMusic(), TL.TrackIndex());
  } else if (TL.IsRecordsSelect() > 0) {
    if (SplitTrackAllowed(TL.LayerRecords(), TL.RecordIndex(), TL.TimePosition()))
      SplitTrack(TL.LayerRecords(), TL.RecordIndex());
  } else if (TL.IsVideoLayersSelect() > 0) {
    if (SplitVideoLayerAllowed(TL.VideoLayerIndex(), x)) SplitVideoLayer(TL.VideoLayerIndex(), x);
  } else if (TL.FrameIndex() >= 0 && TL.IsSelect() > 0) {
    SplitClip(TL.FrameIndex(), x);
  }
  SpeedButtonsToolsTestEnable();
}

void TMainForm::SplitTrack(TTrackList& L, int32_t k) {
  TTimeLineEx& TL = *TimeLineEx;
  TMusicTrack* T = L.GetTrack(k);
  if (!T) return;
  const int64_t s = L.GetOffsetTimeTrack(k);
  const int64_t c = TL.TimePosition();
  SendSplitUsage(true);
  HistoryManager->AddRecord(hssrtOnlyTracks);
  TSplitLock Lock(*this, *HistoryManager, true);
  TScopeExit Finally{[&] {
    Editor->Modified = true;
    TL.Resize();
    SpeedButtonsToolsTestEnable();
  }};

  auto N = std::make_unique<TMusicTrack>(&L);
  N->FileName = T->FileName;
  N->Title = T->Title;
  N->Duration = T->Duration;
  N->SilenceDuration = 0;
  N->CutBegin = T->CutBegin + c - s;
  N->CutEnd = T->CutEnd;
  N->FaderIn = 0;
  N->FaderOut = L.FadersEnabled ? L.FadersEnd : 0;
  N->VolumeTrack = L.Volume;
  N->Mute = T->Mute;
  if (N->VolumeMapControl && T->VolumeMapControl) N->VolumeMapControl->Assign(T->VolumeMapControl.get());
  T->CutEnd = N->CutBegin;
  T->FaderOut = 0;
  if (k + 1 < L.Count())
    L.InsertTrack(k + 1, std::move(N), true);
  else
    L.AddTrack(std::move(N), true);
  UpdateVolumeMapMaxDuration();
}

void TMainForm::SplitClip(int32_t i, int64_t Pos) {
  TTimeLineEx& TL = *TimeLineEx;
  // The position the cut uses is checked as the test checks the cursor; a refused one changes
  // nothing, the history included.
  int32_t k;
  int64_t t;
  if (!SplitClipAllowed(Pos, k, t)) return;
  i = k;
  TFrame* F = TL.FrameList().GetFrame(i);
  TVideoItem* V = F ? F->DataPointer : nullptr;
  if (!V) return;
  // The cut in the clip's own time: into the source for a video, from the clip's start otherwise.
  int64_t h = V->TypeItem == tiVideo ? V->CutBegin + int64_t(std::trunc(double(t) * EffectiveSpeed(V->UpdateVideo.SpeedVideo))) : t;
  if (FFPlayers) {
    FFPlayers->FrameCutIndex = i;
    int32_t j;
    int64_t p;
    FFPlayers->TimeToCurrentPTS(Pos * 1000, j, p);
    FFPlayers->FrameCutIndex = -1;
    if (j == i && p >= 0) h = p / 1000;
  }
  auto* VF = dynamic_cast<TVideoItemFile*>(V);
  if (VF ? !(VF->CutBegin < h && h < VF->CutEnd) : !(0 < h && h < V->Duration)) return;

  HistoryManager->AddRecord(thssrtStandard);
  // The halves change through their frames and the pan and zoom of the first, which is marked.
  HistoryManager->TrustClipMarks();
  TSplitLock Lock(*this, *HistoryManager, true);
  SendSplitUsage(false);
  V->MarkEdited();

  // Pan and zoom: the first half runs from its start rectangle to the one shown at the cut, the
  // second from there to the old end.
  const bool PanZoom = V->PanZoomInfo.Apply;
  TFloatRect r{}, E{};
  if (PanZoom) {
    V->GetCurrentRectPanAndZoom(h, r);
    E = V->PanZoomInfo.RectEnd;
    V->PanZoomInfo.PresetIndex = 1;
    V->PanZoomInfo.PresetName.clear();
    V->PanZoomInfo.RectEnd = r;
  }
  Editor->DoubleItem(i, false);
  TFrame* G = TL.FrameList().GetFrame(i + 1);
  TVideoItem* W = G ? G->DataPointer : nullptr;
  if (!W) return;
  if (PanZoom) {
    W->PanZoomInfo.RectBgn = E;
    W->PanZoomInfo.RectEnd = E;
    if (r.Right - r.Left > 0 && r.Bottom - r.Top > 0) W->PanZoomInfo.RectBgn = r;
  }
  if (auto* WF = dynamic_cast<TVideoItemFile*>(W); VF && WF) {
    WF->SetFileDuration(VF->FileDuration());
    WF->DARUserInfo = VF->DARUserInfo;
    WF->OrigDARInfo = VF->OrigDARInfo;
    WF->PARInfo = VF->PARInfo;
    WF->AudioStreamIndex = VF->AudioStreamIndex;
    VF->CutEnd = h;
    WF->CutBegin = h;
    V->Transition.Duration = 0;
    F->SetEffectDuration(0);
    F->SetCutRight(VF->CutEnd);
    F->SetDuration(VF->CutEnd - VF->CutBegin);
    G->SetCutLeft(WF->CutBegin);
    G->SetDuration(WF->CutEnd - WF->CutBegin);
    G->SetSpeed(F->Speed());
    AddItemSynchrToArray(i + 1);
  } else {
    W->Duration = V->Duration - h;
    V->Duration = h;
    V->Transition.Duration = 0;
    F->SetEffectDuration(0);
    F->SetDuration(V->Duration);
    F->SetCutRight(F->CutLeft() + V->Duration);
    G->SetDuration(W->Duration);
    G->SetCutRight(G->CutLeft() + W->Duration);
  }
  if (F->VolumeMapControl && F->VolumeMapControl->Count() > 0 && G->VolumeMapControl)
    G->VolumeMapControl->Assign(F->VolumeMapControl.get());
  // The halves span the clip's time, the first without a transition to the second: each keeps the
  // one transition it touches, the first the one into the clip, the second the clip's own, and gives
  // it the whole of its length. Only a cut inside one of them shortens it, to what the half holds,
  // and moves the linked lanes from where it lay (the second half, new to the list, needs its start
  // first). No other clip and no other transition changes.
  InitTimesOffset();
  for (const int32_t k : {i - 1, i + 1}) {
    TFrame* Holder = TL.FrameList().GetFrame(k);
    TVideoItem* Item = Holder ? Holder->DataPointer : nullptr;
    if (!Item) continue;
    const int32_t Old = Item->Transition.Duration;
    const int32_t Room = int32_t(std::min<int64_t>(Old, Editor->TransitionRoom(k)));
    if (Room >= Old) continue;
    // The last clip's transition leads nowhere: nothing after it moves.
    if (k + 1 < TL.FrameList().Count()) LinkedLanesShift(k, Old, Old - Room);
    Item->Transition.Duration = Room;
    Holder->SetEffectDuration(Room);
  }
  F->SetCutIconVisible(true);
  if (!VF && F->Bitmap32) G->SetBitmap32(*F->Bitmap32);
  G->IconsVisible = F->IconsVisible;
  G->GainVolume = F->GainVolume;
  Editor->Modified = true;

  TL.Resize();
  TL.Repaint();
  InitTimesOffset();
  UpdateStatusBar();
  // The cursor stands at the cut, where the second half starts (a cut inside a transition moved it).
  const int64_t CutAt = W->time_offset_us / 1000;
  if (TL.TimePosition() != CutAt) TL.SetTimePosition(CutAt);
  if (ProgressBar && ProgressBarPosition() != CutAt) SetProgressBarPosition(CutAt);
  // One pixel wider makes the control lay its lanes out again.
  TL.resize(TL.width() + 1, TL.height());
  if (FFPlayers) {
    FFPlayersSeek(TL.TimePosition() * 1000, true, true);
    FFPlayers->PrepareNextPlayer();
  }
}

void TMainForm::SplitVideoLayer(int32_t Index, int64_t x) {
  TTimeLineEx& TL = *TimeLineEx;
  TLayerTrack* O = TL.LayerVideoLayers().GetLayer(Index);
  if (!O || !O->Select()) return;
  TPlxView* View = PlxProjectView ? PlxProjectView->View() : nullptr;
  TPlxPage* Page = View && View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
  // Only picture layers are carried into the second half; a track without one splits nothing.
  bool AnyPicture = false;
  for (int64_t e = 0; e < O->PlxCount(); ++e) AnyPicture |= dynamic_cast<TPlxLayerPicture*>(O->GetPlxLayerFromIndex(e)) != nullptr;
  if (!Page || !AnyPicture) return;

  HistoryManager->AddRecord(hssrtOnlyLayers);
  TSplitLock Lock(*this, *HistoryManager, false);
  LockWindowUpdateNested(this);
  PreparePLXUpdate();
  TLayerTrack* N = nullptr;
  TPlxLayerPicture* Ln = nullptr;
  TScopeExit Finally{[&] {
    PLXUpdated();
    if (O->IsComplex()) UpdateLayerComponents();
    if (Ln && N && N->PlxCount() == 1) {
      if (Ln->Image()) Ln->Image()->SetVideoCurrentTime(-1);
      UppadePreviewVideoLayer(Ln, N);
      View->UnSelectLayer(false);
      View->SelectLayer(Ln, false);
    }
    TL.resize(TL.width() + 1, TL.height());
    SaveTemplate();
    LockWindowUpdateNested(nullptr);
  }};
  O->SetSelect(false);
  Editor->Modified = true;
  for (int64_t e = 0; e < O->PlxCount(); ++e) {
    auto* Lo = dynamic_cast<TPlxLayerPicture*>(O->GetPlxLayerFromIndex(e));
    if (!Lo) continue;
    Ln = TPlxLayerPicture::Create(Page);
    Ln->BeginUpdate();
    Ln->Assign(Lo);
    Ln->EndUpdate(2);
    Ln->SetID(-1);
    if (Lo->Image() && Ln->Image() && Lo->Image()->IsVideo()) {
      TPlxImage* A = Lo->Image();
      TPlxImage* B = Ln->Image();
      // The cut stays inside the video whatever the stored values say.
      const int64_t Bgn = std::clamp<int64_t>(A->VideoCutBgn() + (x - O->CutBegin) * 1000, A->VideoCutBgn(),
                                              std::max(A->VideoCutBgn(), A->VideoCutEnd()));
      B->SetVideoCutBgn(Bgn);
      B->SetVideoCutEnd(A->VideoCutEnd());
      A->SetVideoCutEnd(Bgn);
    }
    const int64_t Cursor = TL.TimePosition();
    TL.SetTimePosition(O->CutBegin);
    if (!N) {
      N = AddLayerTrackAtCursor(Ln, 7000);
      if (!N) break;
      N->Title = O->Title;
      N->CutBegin = x;
      N->CutEnd = O->CutEnd;
      N->Level = O->Level;
      N->TotalTitleDuration = O->TotalTitleDuration;
      O->CutEnd = N->CutBegin;
      N->SetSelect(true);
    } else {
      AddLayerToLayerTrack(Ln, N);
    }
    TL.SetTimePosition(Cursor);
    TPlxRec* Ro = O->GetPlxRecFromIndex(e);
    TPlxRec* Rn = N->GetPlxRecFromIndex(N->PlxCount() - 1);
    if (Ro && Rn) {
      Rn->AnimationIn = 0;
      Rn->AnimationOut = Ro->AnimationOut;
      Ro->AnimationOut = 0;
      Rn->AnimTimeIn = Ro->AnimTimeIn;
      Rn->AnimTimeOut = Ro->AnimTimeOut;
      Rn->RunLineHorizDirection = Ro->RunLineHorizDirection;
      Rn->RunLineVertDirection = Ro->RunLineVertDirection;
      Rn->TypeDirectionIn = Ro->TypeDirectionIn;
      Rn->TypeDirectionOut = Ro->TypeDirectionOut;
      Rn->TypeAnimationIn = Ro->TypeAnimationIn;
      Rn->TypeAnimationOut = Ro->TypeAnimationOut;
      Rn->CornerDirectionIn = Ro->CornerDirectionIn;
      Rn->CornerDirectionOut = Ro->CornerDirectionOut;
      Rn->LayerCutBegin = Ro->LayerCutBegin;
      Rn->LayerCutEnd = Ro->LayerCutEnd;
      Rn->Transparent = Ro->Transparent;
      Rn->TotalDuration = Ro->TotalDuration;
    }
    if (O->BitmapPreview) {
      N->BitmapPreview = std::make_unique<TBitmap32>();
      N->BitmapPreview->Assign(*O->BitmapPreview);
    }
    auto* OV = dynamic_cast<TVideoLayerTrack*>(O);
    auto* NV = dynamic_cast<TVideoLayerTrack*>(N);
    if (OV && NV) {
      if (Lo->Image()) {
        OV->VideoCutBgn = Lo->Image()->VideoCutBgn();
        OV->VideoCutEnd = Lo->Image()->VideoCutEnd();
      }
      NV->VideoFileName = OV->VideoFileName;
      NV->VideoMaxDuration = OV->VideoMaxDuration;
      NV->AudioDelayRelativeToVideo = OV->AudioDelayRelativeToVideo;
      NV->AudioVolume = OV->AudioVolume;
      NV->GainVolume = OV->GainVolume;
      NV->AudioFaderIn = OV->AudioFaderIn;
      NV->AudioFaderOut = OV->AudioFaderOut;
      NV->Mute = OV->Mute;
      NV->SetMuteIconVisible(OV->Mute);
      NV->AudioStreamCount = OV->AudioStreamCount;
      NV->CropInfo = OV->CropInfo;
      NV->SetCropIconVisible(OV->IconsVisible[iiCrop]);
      NV->EffectsData = OV->EffectsData;
      NV->SetEffectIconVisible(OV->IconsVisible[iiEffect]);
      if (Ln->Image()) {
        NV->VideoCutBgn = Ln->Image()->VideoCutBgn();
        NV->VideoCutEnd = Ln->Image()->VideoCutEnd();
      }
      if (OV->VolumeMapControl && NV->VolumeMapControl && OV->WavePaintData && !OV->WavePaintData->FileName.isEmpty()) {
        NV->VolumeMapControl->Assign(OV->VolumeMapControl.get());
        NV->VolumeMapControl->Sort();
      }
    }
  }
  if (N && O->Censors) {
    if (!N->Censors) N->Censors = std::make_unique<TCensors>();
    N->Censors->Assign(*O->Censors);
  }
}
