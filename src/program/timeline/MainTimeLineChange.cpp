// The main window's side of the timeline control's edit events: the undo bracket around every
// gesture, the envelope, track and layer changes, clip trims, typed durations and transitions, clip
// moves with the linked lanes following, and the cursor drag. User-interface thread only.
//
// A gesture opens its bracket in the control's "before" or "begin" event and closes it in the
// matching "change" or "end" event. Every closing handler closes on every way out; a bracket the
// control never closes (its closing handler failed before the event, the grab went to another
// window) is closed at the mouse release or when the control reports the gesture broken, keeping
// its snapshot, so that the history is never left locked.
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "engine/project/EditorRoutines.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageButton.h"
#include "controls/ImageScrollBar.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

namespace {

// Runs a handler's steps: an exception is logged with Text (warning or information level) and goes
// no further. Whether the steps ran to their end.
template <class F>
bool TlcRun(const QString& Text, bool Warning, F&& Body, const std::function<QString()>& Detail = {}) {
  QString what;
  try {
    Body();
    return true;
  } catch (const Exception& E) {
    what = E.Message();
  } catch (const std::exception& E) {
    what = QString::fromUtf8(E.what());
  } catch (...) {
    what = QStringLiteral("unknown error");
  }
  if (AppLog) {
    const QString line = Text + QLatin1Char(' ') + what + (Detail ? Detail() : QString());
    if (Warning)
      AppLog->LogW(line);
    else
      AppLog->LogI(line);
  }
  return false;
}

// The length of a clip on the timeline: its length after cuts divided by Speed, truncated.
int64_t TlcPlayLength(const TVideoItem& I, double Speed) {
  return static_cast<int64_t>(std::trunc(double(I.CutDuration()) / EffectiveSpeed(Speed)));
}

TVideoItem* TlcItem(const TFrameList& Frames, int32_t Index) {
  const TFrame* f = Frames.GetFrame(Index);
  return f ? f->DataPointer : nullptr;
}

// Half the transition of the clip before Index (0 for the first clip or a missing one).
int64_t TlcPreviousHalf(const TFrameList& Frames, int32_t Index) {
  const TVideoItem* prev = Index > 0 ? TlcItem(Frames, Index - 1) : nullptr;
  return prev ? prev->Transition.Duration / 2 : 0;
}

}  // namespace

// The overlay layers brought to the position bar's time, the unchanged interval narrowed.
static void TlcShowLayersAtPosition(TMainForm& Form) {
  int64_t prev = Form.FPlxPrevTime, next = Form.FPlxNextTime;
  Form.PlxUpdateVisibleLayer(Form.ProgressBarPosition(), prev, next, true);
  Form.FPlxPrevTime = prev;
  Form.FPlxNextTime = next;
}

// ---- The bracket ----

TMainForm::TEditBracket::TEditBracket(TMainForm& Form, THistorySPRecordType Kind, bool LockHistory)
    : FForm(Form), FKind(Kind), FLocked(LockHistory) {
  ++FForm.FEditRunsOpen;
  if (THistorySPManager* h = FForm.HistoryManager.get()) {
    h->AddRecord(Kind);
    if (FLocked) h->Lock();
  }
  FForm.UndoRedoTestEnable();
}

TMainForm::TEditBracket::~TEditBracket() {
  try {
    Close(true);
  } catch (...) {
    // A destructor goes on: Close has unlocked before anything that may fail.
  }
}

void TMainForm::TEditBracket::Close(bool Changed) {
  if (!FOpen) return;
  FOpen = false;
  --FForm.FEditRunsOpen;
  THistorySPManager* h = FForm.HistoryManager.get();
  if (h) {
    // The history's own DelLastRecord drops only the record this bracket's AddRecord added.
    if (!Changed && (!FLocked || h->Locked()))
      TlcRun(QStringLiteral("TMainForm.SnapshotClose except"), true, [h] { h->DelLastRecord(); });
    if (FLocked) h->Unlock();
  }
  TlcRun(QStringLiteral("TMainForm.SnapshotClose except"), true, [this] { FForm.UndoRedoTestEnable(); });
}

void TMainForm::OpenEditBracket(THistorySPRecordType Kind, bool LockHistory) {
  if (EditBracketOpen()) FEditBracket->Close(true);
  FEditBracket.reset();
  FEditBracket = std::make_unique<TEditBracket>(*this, Kind, LockHistory);
}

void TMainForm::CloseEditBracket(bool Changed) {
  if (!EditBracketOpen()) return;
  FEditBracket->Close(Changed);
}

void TMainForm::CloseOpenEditBracket() { CloseEditBracket(true); }

// ---- Shared steps ----

void TMainForm::TimeLineCursorRefresh(int64_t Time) {
  if (!TimeLineEx) return;
  TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
  block.SetTimePosition(Time);
  SetProgressBarPosition(block.TimePosition());
  SetVideoPositionThread(false, true);
  TlcShowLayersAtPosition(*this);
}

void TMainForm::BindTimeLineChangeEvents() {
  TTimeLineEx* c = TimeLineEx;
  if (!c) return;
  c->OnBeforeChangeFrameTrack = [this](TObject* S) { TimeLineBeforeChangeFrameTrack(S); };
  c->OnChangeSlideTrack = [this](TObject* S) { TimeLineChangeSlideTrack(S); };
  c->OnBeforeChangeTracks = [this](TObject* S) { TimeLineBeforeChangeTracks(S); };
  c->OnChangeTracks = [this](TObject* S) { TimeLineChangeTracks(S); };
  c->OnBeforeChangeLayers = [this](TObject* S) { TimeLineBeforeChangeLayers(S); };
  c->OnChangeLayers = [this](TObject* S) { TimeLineChangeLayers(S); };
  c->OnChangeScale = [this](TObject* S) { TimeLineChangeScale(S); };
  c->OnBeginChangeFrame = [this](TObject* S, int32_t I) { TimeLineBeginChangeFrame(S, I); };
  c->OnChangeFrame = [this](TObject* S, int32_t I) { TimeLineChangeFrame(S, I); };
  c->OnEndChangeFrame = [this](TObject* S, int32_t I) { TimeLineEndChangeFrame(S, I); };
  c->OnStartMoveFrames = [this](TObject* S) { TimeLineStartMoveFrames(S); };
  c->OnStartMoveLayers = [this](TObject* S) { TimeLineStartMoveFrames(S); };
  c->OnStartMoveTracks = [this](TObject* S) { TimeLineStartMoveFrames(S); };
  c->OnBeforeMoveFrames = [this](TObject* S, int32_t I) { TimeLineBeforeMoveFrames(S, I); };
  c->OnBeforeMoveFrame = [this](TObject* S, int32_t O, int32_t N) { TimeLineBeforeMoveFrame(S, O, N); };
  c->OnMoveFrames = [this](TObject* S, int32_t I, bool Complete) { TimeLineMoveFrames(S, I, Complete); };
  c->OnMoveChangeTime = [this](TObject* S) { TimeLineMoveChangeTime(S); };
  c->OnGestureBroken = [this](TObject* S) { TimeLineGestureBroken(S); };
}

// ---- Envelope of a clip ----

void TMainForm::TimeLineBeforeChangeFrameTrack(TObject*) {
  OpenEditBracket(hssrtOnlyFrameTrack);
  FOldSlideIndex = -2;
  try {
    const THitTestInfoSlide& hit = TimeLineEx->TimeLineBlock->LayerSlides->LastHitTestInfo();
    if ((hit.IsSoundLine || hit.IsSoundMarker) && hit.SlideIndex > -1) {
      FOldSlideIndex = hit.SlideIndex;
      const TFrame* f = TimeLineEx->FrameList().GetFrame(hit.SlideIndex);
      if (f && f->VolumeMapControl) {
        if (!FChangeableVolumeMapControl) FChangeableVolumeMapControl = std::make_unique<TVolumeMapControl>();
        FChangeableVolumeMapControl->Assign(f->VolumeMapControl.get());
      }
    }
  } catch (...) {
    // The bracket is open already; without a copy the change counts as made.
  }
}

void TMainForm::TimeLineChangeSlideTrack(TObject*) {
  bool changed = true;
  const TVolumeMapControl* envelope = nullptr;
  TlcRun(QStringLiteral("TMainForm.TimeLineChangeSlideTrack except"), true, [&] {
    if (OnTimeLineChangeStep) OnTimeLineChangeStep();
    const THitTestInfoSlide& hit = TimeLineEx->TimeLineBlock->LayerSlides->LastHitTestInfo();
    if ((hit.IsSlide || hit.IsSoundMarker || hit.IsSoundLine) && hit.SlideIndex >= 0)
      if (const TFrame* f = TimeLineEx->FrameList().GetFrame(hit.SlideIndex)) envelope = f->VolumeMapControl.get();
    if (FChangeableVolumeMapControl && envelope) {
      const bool equal = FChangeableVolumeMapControl->IsEqual(*envelope);
      if (!equal && !fWaveChangeEndFlag) {
        fWaveChangeEndFlag = true;
        TTrackingAPI::SendEvent(QStringLiteral("EdWave"));
      }
      changed = !equal;
    }
    FChangeableVolumeMapControl.reset();
  });
  // The cursor follows the pointer as the control last saw it (client pixels, never the screen's).
  if (envelope)
    TlcRun(QStringLiteral("TMainForm.TimeLineChangeSlideTrack except"), true, [&] {
      const TPoint p = TimeLineEx->FLastMouseMove;
      TimeLineCursorRefresh(TimeLineEx->TimeLineBlock->GetTimeFromMousePos(p.X, p.Y));
      if (Editor) Editor->Modified = true;
    });
  CloseEditBracket(changed);
}

// ---- Music and voice tracks ----

void TMainForm::TimeLineBeforeChangeTracks(TObject*) {
  OpenEditBracket(hssrtOnlyTracks);
  FOldTrackIndex = -2;
  try {
    TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
    TTimeLineLayerTracks* lane = nullptr;
    if (block.LayerMusic->LastHitTestInfo().AnyFlag() && block.LayerMusic->LastHitTestInfo().TrackIndex >= 0) {
      lane = block.LayerMusic.get();
      FOldTrackIndex = TimeLineEx->TrackIndex();
    } else if (block.LayerRecords->LastHitTestInfo().AnyFlag() &&
               block.LayerRecords->LastHitTestInfo().TrackIndex >= 0) {
      lane = block.LayerRecords.get();
      FOldTrackIndex = TimeLineEx->RecordIndex();
    }
    if (lane && lane->Tracks) {
      const THitTestInfoTrack& hit = lane->LastHitTestInfo();
      const bool onEnvelope = hit.IsSoundLine || hit.IsSoundMarker;
      if (const TMusicTrack* t = lane->Tracks->GetTrack(onEnvelope ? hit.TrackIndex : lane->Tracks->LastSelectIndex())) {
        if (!FChangeableTrack) FChangeableTrack = std::make_unique<TMusicTrack>(nullptr);
        FChangeableTrack->Assign(t);
      }
    }
  } catch (...) {
    // The bracket is open already; the comparison then goes by the indexes.
  }
}

void TMainForm::TimeLineChangeTracks(TObject*) {
  bool changed = false;
  const bool done = TlcRun(QStringLiteral("TMainForm.TimeLineChangeTracks except"), true, [&] {
    if (OnTimeLineChangeStep) OnTimeLineChangeStep();
    TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
    TTimeLineLayerTracks* lane = nullptr;
    const auto counts = [](const TTimeLineLayerTracks& L) {
      const THitTestInfoTrack& h = L.LastHitTestInfo();
      return (h.IsTrack || h.IsLeftCut || h.IsRigthCut) && h.TrackIndex >= 0 && L.Tracks;
    };
    // A track that went to another index changed; a release that leaves none selected says nothing
    // by its index, the comparison below decides.
    if (counts(*block.LayerMusic)) {
      lane = block.LayerMusic.get();
      changed = TimeLineEx->TrackIndex() >= 0 && FOldTrackIndex != TimeLineEx->TrackIndex();
    }
    if (counts(*block.LayerRecords)) {
      lane = block.LayerRecords.get();
      changed = TimeLineEx->RecordIndex() >= 0 && FOldTrackIndex != TimeLineEx->RecordIndex();
    }
    TMusicTrack* T = nullptr;
    if (lane) {
      const THitTestInfoTrack hit = lane->LastHitTestInfo();
      TMusicTrack* hitTrack = lane->Tracks->GetTrack(hit.TrackIndex);
      T = lane->Tracks->GetTrack(lane->Tracks->LastSelectIndex());
      if (!T) T = hitTrack;
      if (!hit.IsTrack && hitTrack) {
        // The handle's time: the lengths and silences of the tracks before, then this track's silence
        // (and its length for the right handle).
        int64_t t = 0;
        for (int32_t i = 0; i < hit.TrackIndex; ++i) {
          const TMusicTrack* p = lane->Tracks->GetTrack(i);
          t += p->SilenceDuration + p->CutEnd - p->CutBegin;
        }
        t += hitTrack->SilenceDuration;
        if (hit.IsRigthCut) t += hitTrack->CutEnd - hitTrack->CutBegin;
        TimeLineCursorRefresh(t);
        if (T && T->WavePaintData) T->WavePaintData->IsErrorOpen = false;
      } else if (hit.IsTrack) {
        const TPoint p = TimeLineEx->FLastMouseMove;
        TimeLineCursorRefresh(block.GetTimeFromMousePos(p.X, p.Y));
      }
      UpdateVolumeMapMaxDuration();
      if (Editor) Editor->Modified = true;
    } else {
      for (TTimeLineLayerTracks* l : {block.LayerMusic.get(), block.LayerRecords.get()}) {
        const THitTestInfoTrack& h = l->LastHitTestInfo();
        if (!l->Tracks || !h.AnyFlag() || h.TrackIndex < 0) continue;
        T = l->Tracks->GetTrack(h.IsSoundLine || h.IsSoundMarker ? h.TrackIndex : l->Tracks->LastSelectIndex());
        break;
      }
    }
    if (FChangeableTrack && T && !changed) {
      const TMusicTrack& old = *FChangeableTrack;
      const bool cuts = old.CutBegin != T->CutBegin || old.CutEnd != T->CutEnd;
      const bool envelopes = old.VolumeMapControl && T->VolumeMapControl
                                 ? old.VolumeMapControl->IsEqual(*T->VolumeMapControl)
                                 : old.VolumeMapControl == T->VolumeMapControl;
      if (cuts && !fCutAudioTmlEndFlag) {
        fCutAudioTmlEndFlag = true;
        TTrackingAPI::SendEvent(QStringLiteral("EdAudioCut"), QStringLiteral("TimeLine"));
      }
      if (!envelopes && !fWaveChangeEndFlag) {
        fWaveChangeEndFlag = true;
        TTrackingAPI::SendEvent(QStringLiteral("EdWave"));
      }
      changed = !(old.Duration == T->Duration && !cuts && old.SilenceDuration == T->SilenceDuration && envelopes);
    }
    FChangeableTrack.reset();
  });
  // A failure part way keeps the snapshot: it may hold the only way back.
  CloseEditBracket(changed || !done);
}

// ---- Overlay and video layers ----

void TMainForm::TimeLineBeforeChangeLayers(TObject*) {
  OpenEditBracket(hssrtOnlyLayers);
  fLayerCutBeginOld = -1;
  fLayerCutEndOld = -1;
  fLayerLevelOld = -1;
  try {
    TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
    // The track under the press, handle or body: a drag that ends where it began changed nothing.
    const auto remember = [this](const TTimeLineLayerLayers& Lane, int32_t Index) {
      const THitTestInfoLayer& hit = Lane.LastHitTestInfo();
      const TLayerTrack* L = Lane.Layers ? Lane.Layers->GetLayer(Index) : nullptr;
      if (L && (hit.IsLayer || hit.IsLeftCut || hit.IsRigthCut)) {
        fLayerLevelOld = L->Level;
        fLayerCutBeginOld = L->CutBegin;
        fLayerCutEndOld = L->CutEnd;
      }
      return L;
    };
    if (TimeLineEx->LayerIndex() >= 0) remember(*block.LayerLayers, TimeLineEx->LayerIndex());
    if (TimeLineEx->VideoLayerIndex() >= 0) {
      const auto* V = dynamic_cast<const TVideoLayerTrack*>(remember(*block.LayerVideoLayers, TimeLineEx->VideoLayerIndex()));
      if (V && V->VolumeMapControl) {
        if (!FChangeableVolumeMapControl) FChangeableVolumeMapControl = std::make_unique<TVolumeMapControl>();
        FChangeableVolumeMapControl->Assign(V->VolumeMapControl.get());
      }
    }
  } catch (...) {
    // The bracket is open already; the comparison then counts the change as made.
  }
}

namespace {

// Brings the video cuts of an overlay video (image times µs, track times ms) in line with its
// track after a handle of the track was dragged from CutBeginOld / CutEndOld; whether the track's
// span was changed here (the view then lays itself out again). The cuts stay inside the video and
// the track never ends before it starts, also for a video whose length is 0 or below its start cut.
bool TlcFitVideoCuts(TLayerTrack& L, TPlxImage& Img, int64_t CutBeginOld, int64_t CutEndOld) {
  bool relayout = false;
  auto* V = dynamic_cast<TVideoLayerTrack*>(&L);
  const int64_t length = std::max<int64_t>(Img.VideoDuration(), 0);
  const int64_t d0 = L.CutBegin - CutBeginOld;
  if (d0 != 0) {
    if (d0 < 0 && -d0 > Img.VideoCutBgn() / 1000) {
      // No earlier than the video's own start.
      L.CutBegin = CutBeginOld - Img.VideoCutBgn() / 1000;
      Img.SetVideoCutBgn(0);
      relayout = true;
    } else {
      Img.SetVideoCutBgn(std::clamp<int64_t>(Img.VideoCutBgn() + d0 * 1000, 0, length));
    }
    if (V) V->VideoCutBgn = Img.VideoCutBgn();
  }
  const int64_t bgn = V ? V->VideoCutBgn : Img.VideoCutBgn();
  const int64_t d1 = L.CutEnd - CutEndOld;
  if (d1 != 0) {
    Img.SetVideoCutEnd(std::min(length, Img.VideoCutEnd() + d1 * 1000));
    // At least 50 ms of video, as far as the video has them.
    Img.SetVideoCutEnd(std::min(std::max(Img.VideoCutEnd(), bgn + 50000), std::max(length, bgn)));
    if (V) V->VideoCutEnd = Img.VideoCutEnd();
    const int64_t end = L.CutBegin + ((V ? V->VideoCutEnd : Img.VideoCutEnd()) - bgn) / 1000;
    if (end != L.CutEnd) {
      L.CutEnd = end;
      relayout = true;
    }
  }
  if ((L.CutEnd - L.CutBegin) * 1000 > length) {
    L.CutEnd = L.CutBegin + std::max<int64_t>(Img.VideoCutEnd() - Img.VideoCutBgn(), 0) / 1000;
    relayout = true;
  }
  if (L.CutEnd < L.CutBegin) L.CutEnd = L.CutBegin;
  if (V) {
    V->VideoCutBgn = std::clamp<int64_t>(V->VideoCutBgn, 0, length);
    V->VideoCutEnd = std::clamp<int64_t>(V->VideoCutEnd, V->VideoCutBgn, std::max(length, V->VideoCutBgn));
    Img.SetVideoCutBgn(V->VideoCutBgn);
    Img.SetVideoCutEnd(V->VideoCutEnd);
  }
  return relayout;
}

}  // namespace

void TMainForm::TimeLineChangeLayers(TObject* Sender) {
  bool changed = true;
  TlayersList* list = nullptr;
  LockWindowUpdateNested(this);
  fTimeLineChangeLayersFlag = true;
  TlcRun(QStringLiteral("TMainForm.TimeLineChangeLayers except"), false, [&] {
    if (OnTimeLineChangeStep) OnTimeLineChangeStep();
    auto* lane = dynamic_cast<TTimeLineLayerLayers*>(Sender);
    if (!lane || !lane->Layers || !TimeLineEx) return;
    list = lane->Layers;
    TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
    const THitTestInfoLayer hit = lane->LastHitTestInfo();
    const bool video = lane == block.LayerVideoLayers.get();
    if (list->LastSelectIndex() < 0) list->SetLastSelectIndex(hit.LayerIndex);
    TLayerTrack* L = list->GetLayer(list->LastSelectIndex());
    if (!L) return;
    const bool cut = hit.IsLeftCut || hit.IsRigthCut;
    TPlxRec* rec = L->FirtsPlxRec();
    auto* picture = rec ? dynamic_cast<TPlxLayerPicture*>(rec->PlxLayer) : nullptr;
    TPlxImage* img = picture ? picture->Image() : nullptr;
    if (img && img->IsVideo() && fLayerCutBeginOld >= 0 && fLayerCutEndOld >= 0 && cut) {
      const int64_t startBefore = img->VideoCutBgn();
      if (TlcFitVideoCuts(*L, *img, fLayerCutBeginOld, fLayerCutEndOld)) block.Resize();
      if (img->VideoCutBgn() != startBefore || L->CutBegin != fLayerCutBeginOld) {
        img->SetVideoCurrentTime(img->VideoCutBgn());
        UppadePreviewVideoLayer(picture, L);
        img->SetVideoCurrentTime(-1);
        if (fPlayerVideoLayers) fPlayerVideoLayers->UpdateCurrentLevels(ProgressBarPosition(), false);
      }
    }
    // The track's row into view below the ruler.
    ScrollLayerRowIntoView(*TimeLineEx, video, L->Level);
    TimeLineCursorRefresh(hit.IsRigthCut ? L->CutEnd : L->CutBegin);
    if (Editor) Editor->Modified = true;
    UpdateLayerComponents();
    changed = L->Level != fLayerLevelOld || L->CutBegin != fLayerCutBeginOld || L->CutEnd != fLayerCutEndOld;
    if (const auto* V = dynamic_cast<const TVideoLayerTrack*>(L);
        V && !changed && FChangeableVolumeMapControl && V->VolumeMapControl)
      changed = !FChangeableVolumeMapControl->IsEqual(*V->VolumeMapControl);
  }, [&list] {
    return QStringLiteral("(LastSelectIndex = %1  Layers.Count = %2)")
        .arg(list ? list->LastSelectIndex() : -1)
        .arg(list ? list->Count() : 0);
  });
  CloseEditBracket(changed);
  fTimeLineChangeLayersFlag = false;
  LockWindowUpdateNested(nullptr);
  TlcRun(QStringLiteral("TMainForm.TimeLineChangeLayers except"), false, [this] { SaveTemplateToString(); });
}

void TMainForm::TimeLineChangeScale(TObject*) {
  if (fOptScaleEndFlag) return;
  fOptScaleEndFlag = true;
  TTrackingAPI::SendEvent(QStringLiteral("OptScale"));
}

// ---- Trim, typed duration and transition of a clip ----

void TMainForm::TimeLineBeginChangeFrame(TObject*, int32_t FrameIndex) {
  if (FrameIndex < 0) return;
  OpenEditBracket(thssrtStandard);
  // A trim or a transition changes the clip only to its frame's values; the lanes go with the head.
  if (HistoryManager) HistoryManager->TrustClipMarks();
}

void TMainForm::TimeLineChangeFrame(TObject*, int32_t FrameIndex) {
  if (FrameIndex < 0 || !TimeLineEx) return;
  const THitTestInfoSlide& hit = TimeLineEx->TimeLineBlock->LayerSlides->LastHitTestInfo();
  if (TimeLineEx->Mode() == tlmTimeLine && (hit.IsSeparatorLeft || hit.IsSeparatorRight)) {
    FBgnChangeFrame = true;
    FUpdatePosition = true;
  }
  if (FFPlayers) FFPlayers->FrameCutIndex = FrameIndex;
}

void TMainForm::TimeLineEndChangeFrame(TObject*, int32_t FrameIndex) {
  if (FFPlayers) FFPlayers->SetTag(0);
  if (FrameIndex < 0) return;
  bool changed = false;
  const bool done = TlcRun(QStringLiteral("TimeLineEndChangeFrame exception"), true, [&] {
    if (OnTimeLineChangeStep) OnTimeLineChangeStep();
    TTimeLineEx& c = *TimeLineEx;
    TTimeLineBlock& block = *c.TimeLineBlock;
    TFrameList& frames = c.FrameList();
    TFrame* F = frames.GetFrame(FrameIndex);
    TVideoItem* I = F ? F->DataPointer : nullptr;
    if (!I) return;
    const bool timeline = c.Mode() == tlmTimeLine;
    const bool last = FrameIndex == frames.Count() - 1;
    if (I->Transition.Duration > 0 && F->EffectDuration() == 0)
      TTrackingAPI::SendEvent(QStringLiteral("EdRemoveTransitions"), QStringLiteral("Selected"));

    // The linked lanes follow the clip's edges (its item still holds the cuts from before).
    if (timeline && F->EffectDuration() == I->Transition.Duration) {
      const int64_t oldL = F->FOldCutLeft, oldR = F->FOldCutRight, newL = F->CutLeft(), newR = F->CutRight();
      if ((oldL != newL || oldR != newR) && !fCutTmlEndFlag) {
        fCutTmlEndFlag = true;
        TTrackingAPI::SendEvent(QStringLiteral("EdCut"), QStringLiteral("TimeLine"));
      }
      const int64_t S = I->time_offset_us / 1000 + TlcPreviousHalf(frames, FrameIndex);
      int32_t direction = 0;  // 1 outward, -1 inward
      int64_t from = 0, to = 0, shift = 0;
      if (oldL < newL) {
        direction = -1, from = S, to = S + newL - oldL, shift = oldL - newL;
      } else if (newL < oldL) {
        direction = 1, from = S, shift = oldL - newL;
      }
      if (newR < oldR) {
        const int64_t end = I->time_offset_us / 1000 + TlcPlayLength(*I, I->UpdateVideo.SpeedVideo);
        direction = -1, from = end - (oldR - newR), to = end - (last ? 0 : I->Transition.Duration / 2);
        shift = newR - oldR;
      } else if (oldR < newR) {
        direction = 1;
        from = I->time_offset_us / 1000 + TlcPlayLength(*I, F->Speed()) - I->Transition.Duration / 2;
        shift = newR - oldR;
      }
      TTimeLineLayerLayers* layers = block.LayerLayers.get();
      TTimeLineLayerVideoLayers* videos = block.LayerVideoLayers.get();
      if (direction > 0) {
        if (c.LayerLayersLink()) c.MoveLayers(layers, from, shift);
        if (c.LayerVideoLayersLink()) c.MoveLayers(videos, from, shift);
        if (c.MusicTracksLink()) c.MoveTracks(block.LayerMusic.get(), from, shift);
        if (c.RecordsTracksLink()) c.MoveTracks(block.LayerRecords.get(), from, shift);
      } else if (direction < 0) {
        if (c.LayerLayersLink()) {
          c.DelLayersToTimeInterval(layers, from, to, false, 0);
          c.MoveLayers(layers, from, shift);
        }
        if (c.LayerVideoLayersLink()) {
          TrimVideoLayersAtInterval(from, to);
          c.DelLayersToTimeInterval(videos, from, to, false, 0);
          CorrectVideoLayersCutting();
          c.MoveLayers(videos, from, shift);
        }
        if (c.MusicTracksLink()) c.DelTracksToTimeInterval(block.LayerMusic.get(), from, to, true);
        if (c.RecordsTracksLink()) c.DelTracksToTimeInterval(block.LayerRecords.get(), from, to, true);
      }
    }

    // The item takes the frame's values.
    if (auto* file = dynamic_cast<TVideoItemFile*>(I); file && I->TypeItem == tiVideo) {
      if (!timeline) {
        // A typed duration past the file's end moves the start back (never before 0). A file of no
        // known length sets no bound.
        const int64_t fileEnd = file->FileDuration() / 1000;
        int64_t E = file->CutBegin + F->Duration();
        if (fileEnd > 0 && E > fileEnd) {
          F->SetCutLeft(std::max<int64_t>(file->CutBegin - (E - fileEnd), 0));
          E = std::min<int64_t>(F->CutLeft() + F->Duration(), fileEnd);
        }
        F->SetCutRight(E);
        F->SetDuration(F->CutRight() - F->CutLeft());
      }
      const bool startDiffers = file->CutBegin != F->CutLeft();
      if (startDiffers || file->CutEnd != F->CutRight()) {
        changed = true;
        EffectsPreviewReset(erStartTimer);
      }
      file->CutBegin = F->CutLeft();
      file->CutEnd = F->CutRight();
      if (timeline) {
        F->SetDuration(F->CutRight() - F->CutLeft());
        if (startDiffers) AddItemSynchrToArray(FrameIndex);
      }
    } else {
      if (!timeline) {
        // A typed length is an edit like a trim: it takes an undo step.
        changed = changed || I->Duration != F->Duration();
        I->Duration = F->Duration();
        F->SetCutLeft(0);
        F->SetCutRight(F->Duration());
      } else {
        const int64_t length = int64_t(F->CutRight()) - F->CutLeft();
        changed = changed || I->Duration != length;
        I->Duration = length;
        F->SetDuration(length);
      }
      ClipSlotSetImageDuration(I, I->Duration * 1000);
    }

    if (I->Transition.Index != F->EffectIndex()) {
      changed = true;
      I->Transition.Index = F->EffectIndex();
    }
    // The transition is no longer than half of this clip or of the next one (all of a clip that
    // meets its other neighbour without a transition).
    const int64_t D = std::clamp<int64_t>(F->EffectDuration(), 0, FrameTransitionRoom(frames, FrameIndex));
    if (I->Transition.Duration != D) {
      const int64_t shift = I->Transition.Duration - D;
      const int64_t from = I->time_offset_us / 1000 + TlcPlayLength(*I, I->UpdateVideo.SpeedVideo) -
                           I->Transition.Duration / 2;
      if (c.LayerLayersLink()) c.MoveLayers(block.LayerLayers.get(), from, shift);
      if (c.LayerVideoLayersLink()) c.MoveLayers(block.LayerVideoLayers.get(), from, shift);
      if (c.MusicTracksLink()) c.MoveTracks(block.LayerMusic.get(), from, shift);
      if (c.RecordsTracksLink()) c.MoveTracks(block.LayerRecords.get(), from, shift);
      changed = true;
    }
    I->Transition.Duration = int32_t(D);
    if (F->EffectDuration() != D) F->SetEffectDuration(D);

    // The clip lane into view.
    if (TImageScrollBar* bar = c.VertScrollBar) {
      const TTimeLineLayerSlides& lane = *block.LayerSlides;
      const int32_t ruler = block.LayerTime->Height();
      if (lane.Top < ruler) {
        bar->SetPosition(bar->Position() - (ruler - lane.Top));
        c.InvalidateComponent();
      }
      if (lane.Top + lane.Height() > c.height() - 12) {
        bar->SetPosition(bar->Position() + (lane.Top + lane.Height() - c.height() + 12));
        c.InvalidateComponent();
      }
    }
    block.Resize();
    c.Repaint();
    InitTimesOffset();
    UpdateStatusBar();
    UpdateProgressBar();
    if (Editor) {
      const int64_t duration = Editor->GetProjectDuration();
      if (duration < block.TimePosition()) {
        block.SetTimePosition(duration);
        changed = true;
      }
    }
    if (FFPlayers) FFPlayers->FrameCutIndex = FrameIndex;
    if (ProgressBarPosition() != block.TimePosition() && !FTimeLineMouseDown)
      block.SetTimePosition(ProgressBarPosition());
    SaveTemplate();
    if (FFPlayers) FFPlayers->FrameCutIndex = -1;
    SetVideoPositionThread(false, true);
    UpdateVolumeMapMaxDuration();
    c.Resize();
    if (Editor) Editor->Modified = true;
  });
  // A failure part way keeps the snapshot: the control has changed the clip already.
  CloseEditBracket(changed || !done);
}

// ---- Dragging clips ----

void TMainForm::TimeLineStartMoveFrames(TObject*) {
  FTimePositionLayerOld = ProgressBarPosition();
  FMoveTimeLineElements = true;
  if (!FFPlayers) return;
  FFPlayers->TimerSeekDisable();
  FFPlayers->ResetFlagPrepareNextPlayer();
  if (FFPlayers->Seeking(true)) FFPlayers->SeekAbort(false);
}

void TMainForm::TimeLineBeforeMoveFrames(TObject*, int32_t) {
  if (!TimeLineEx) return;
  TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
  bool relayout = false;
  for (TTimeLineLayerLayers* lane : {static_cast<TTimeLineLayerLayers*>(block.LayerLayers.get()),
                                     static_cast<TTimeLineLayerLayers*>(block.LayerVideoLayers.get())}) {
    const int32_t height = (lane->GetMaxLevel() + 1) * 35;
    if (lane->Height() != height) {
      lane->SetHeight(height);
      relayout = true;
    }
  }
  if (relayout) block.Resize();
  FMoveFramesChanged = false;
  if (TimeLineEx->FrameList().Count() > 1) {
    // The whole project before the move; the history stays open (the move is one step of its own).
    // A move changes the order and the frames' transitions, never a clip otherwise.
    OpenEditBracket(thssrtStandard, false);
    if (HistoryManager) HistoryManager->TrustClipMarks();
    EffectsPreviewReset(erBreak);
  }
}

void TMainForm::TimeLineBeforeMoveFrame(TObject*, int32_t OldIndex, int32_t NewIndex) {
  if (OldIndex == NewIndex || !TimeLineEx) return;
  TTimeLineEx& c = *TimeLineEx;
  TFrameList& frames = c.FrameList();
  const TFrame* oldFrame = frames.GetFrame(OldIndex);
  const TFrame* newFrame = frames.GetFrame(NewIndex);
  if (!oldFrame || !newFrame || !oldFrame->DataPointer || !newFrame->DataPointer) return;
  FMoveFramesChanged = true;
  InitTimesOffset();
  TTimeLineBlock& block = *c.TimeLineBlock;
  std::vector<TTimeLineLayerLayers*> lanes;
  if (c.LayerLayersLink()) lanes.push_back(block.LayerLayers.get());
  if (c.LayerVideoLayersLink()) lanes.push_back(block.LayerVideoLayers.get());
  if (!lanes.empty()) {
    const TVideoItem& M = *oldFrame->DataPointer;
    const TVideoItem& G = *newFrame->DataPointer;
    const int64_t L = TlcPlayLength(M, oldFrame->Speed());
    const int64_t S0 = M.time_offset_us / 1000;
    const int64_t E =
        S0 + std::llround(double(M.CutDuration()) / EffectiveSpeed(M.UpdateVideo.SpeedVideo) - M.Transition.Duration / 2);
    const int64_t S = S0 + TlcPreviousHalf(frames, OldIndex);
    const int64_t gStart = G.time_offset_us / 1000;
    for (TTimeLineLayerLayers* lane : lanes) {
      std::vector<std::unique_ptr<TLayerTrack>> taken;
      c.ExtractLayersToInterval(lane, &taken, S, E);
      if (NewIndex < OldIndex) {
        const int64_t T = gStart + TlcPreviousHalf(frames, NewIndex);
        const int64_t d = S0 - gStart;
        for (auto& t : taken) t->CutBegin -= d, t->CutEnd -= d;
        c.MoveLayersInInterval(lane, T, S, L - M.Transition.Duration);
      } else {
        const int64_t gEnd = gStart + TlcPlayLength(G, newFrame->Speed());
        const int64_t T = gEnd - TlcPreviousHalf(frames, NewIndex);
        const TVideoItem* after = TlcItem(frames, OldIndex + 1);
        const int64_t d = gEnd - G.Transition.Duration - (after ? after->time_offset_us / 1000 : S0);
        for (auto& t : taken) t->CutBegin += d, t->CutEnd += d;
        c.MoveLayersInInterval(lane, S, T, M.Transition.Duration - L);
      }
      bool maxLevelChanged = false;
      c.BackMoveLayers(lane, std::move(taken), maxLevelChanged);
    }
  }
  CorrectEffectDuration(NewIndex);
  CorrectEffectDuration(OldIndex);
}

void TMainForm::TimeLineMoveFrames(TObject*, int32_t FrameIndex, bool MovingComplete) {
  TlcRun(QStringLiteral("TMainForm.TimeLineMoveFrames except"), true, [&] {
    if (OnTimeLineChangeStep) OnTimeLineChangeStep();
    if (!MovingComplete) return;
    // The project's clip list in the timeline's new order.
    if (Editor) Editor->UpdateFromTimeLine();
    InitTimesOffset();
    UpdateStatusBar();
    UpdateProgressBar();
    LockWindowUpdateNested(this);
    struct TRelease {
      ~TRelease() { LockWindowUpdateNested(nullptr); }
    } release;
    if (FFPlayers) FFPlayers->SetFilePlayIndex(FrameIndex);
    if (TimerView) TimerView->SetEnabled(false);
    if (Editor && (Editor->AutoRatio() || (Editor->Ratio().X == 0 && Editor->Ratio().Y == 0))) SetAutoRatio();
    if (const TVideoItem* item = TimeLineEx ? TlcItem(TimeLineEx->FrameList(), FrameIndex) : nullptr)
      FFPlayersSeekThread(item->time_offset_us + 1, false, true);
    if (Editor) Editor->Modified = true;
  });
  if (TimeLineEx) TlcRun(QStringLiteral("TMainForm.TimeLineMoveFrames except"), true, [this] { TimeLineEx->TimeLineBlock->Resize(); });
  FMoveTimeLineElements = false;
  CloseEditBracket(FMoveFramesChanged);
  FMoveFramesChanged = false;
}

// ---- Dragging the cursor ----

void TMainForm::TimeLineMoveChangeTime(TObject*) {
  TlcRun(QStringLiteral("TimeLineMoveChangeTime exception"), true, [this] {
    if (!TimeLineEx) return;
    const bool playing = FFPlayers && FFPlayers->Playing();
    if (playing || (ButtonPlay && ButtonPlay->Down())) {
      if (FFPlayers) FFPlayers->SetTag(1);
      if (playing) ButtonPlayClick();
    }
    FrameProjectFilesStopVideo();
    FrameAudioRecordStop();
    TTimeLineBlock& block = *TimeLineEx->TimeLineBlock;
    if (IsShiftDown()) {
      block.SetTimePosition(ProgressBarPosition());
      return;
    }
    const THitTestInfoSlide& hit = block.LayerSlides->LastHitTestInfo();
    if (!hit.IsSeparatorLeft && !hit.IsSeparatorRight && Editor) {
      const int64_t duration = Editor->GetProjectDuration();
      if (block.TimePosition() > duration) {
        block.SetTimePosition(duration);
        TimeLineEx->Repaint();
      }
    }
    SetProgressBarPosition(block.TimePosition());
    if (FFPlayers) {
      FFPlayers->FrameCutIndex = -1;
      if (block.TimePosition() * 1000 != FFPlayers->SeekPosition()) SetVideoPositionThread(false, true);
    }
    TlcShowLayersAtPosition(*this);
  });
}

// ---- A gesture the control ended without its release ----

void TMainForm::TimeLineGestureBroken(TObject*) {
  CloseOpenEditBracket();
  // The press ends here too: the layer-visibility pass it paused goes on.
  TimeLineEndPress();
  FChangeableTrack.reset();
  FMoveTimeLineElements = false;
  FMoveFramesChanged = false;
  FBgnChangeFrame = false;
  if (FFPlayers) FFPlayers->FrameCutIndex = -1;
}
