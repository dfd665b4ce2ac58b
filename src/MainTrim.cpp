// The trim command: the selected music or voice track, the selected video clip and the canvas's
// overlay video in the trim window, a photo in the display-time window. An accepted change is one undo step; the lanes
// linked to the clips keep their place relative to the picture, and the preview, the storyboard
// and the sound envelopes follow.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "Dialogs/DlgCutPhoto/DlgCutPhoto.h"
#include "Dialogs/DlgCutVideo/DlgCutVideo.h"
#include "Libs/Tracking/TrackingSDK.h"
#include "Main.h"
#include "Units/audio/ActionsMusic.h"
#include "Units/media/PlayVideoLayers.h"
#include "Units/overlay/OverlayEditing.h"
#include "Units/project/ActionsHistorySplicer.h"
#include "Units/project/SplicerClass.h"
#include "Units/timeline/PaintBoxWaveData.h"
#include "Units/timeline/TimeLineBlock.h"
#include "Units/timeline/TimeLineBlockLayers.h"
#include "Units/timeline/TimeLineBlockTracks.h"
#include "Units/timeline/TimeLineBlockVideoLayers.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/VxSpinEdit.h"
#include "foundation/VlmLog.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"

namespace {

// The history locked from the snapshot to the end of the write-back, unlocked on every way out.
struct TTrimHistory {
  TMainForm* F;
  bool Locked = false;
  // The record is taken before anything is written back, so it holds the old cut; only then is the
  // history locked, and Locked tells the destructor that there is something to undo here.
  void Take(THistorySPRecordType Kind) {
    F->HistoryManager->AddRecord(Kind);
    F->HistoryManager->Lock();
    Locked = true;
  }
  // Without a Take, as after an unchanged cut, the history and the undo buttons are left as they
  // were.
  ~TTrimHistory() {
    if (!Locked) return;
    F->HistoryManager->Unlock();
    F->UndoRedoTestEnable();
  }
};

// The result is used as a divisor, so a zero, negative, infinite or NaN speed counts as 1.0.
double TrimSpeed(double Speed) { return std::isfinite(Speed) && Speed > 0 ? Speed : 1.0; }

// The canvas's active layer when it is a video on the video-layer lane, with its track.
TPlxLayerPicture* TrimmedVideoLayer(TMainForm& F, TLayerTrack*& Track) {
  // Track stays null on each failing way out and is set only together with a non-null result, so
  // the caller needs to test just one of them.
  Track = nullptr;
  auto* L = F.PlxProjectView ? dynamic_cast<TPlxLayerPicture*>(F.PlxProjectView->GetActiveLayer()) : nullptr;
  if (!L || !L->Image() || !L->Image()->IsVideo() || !F.TimeLineEx) return nullptr;
  TlayersList& Lane = F.TimeLineEx->LayerVideoLayers();
  TLayerTrack* T = F.TimeLineEx->FindLayerTrack(L);
  // The layer's track must lie on the video-layer lane itself and carry the layer's own ID; a
  // track found elsewhere is not trimmed here.
  if (!T || Lane.IndexOf(T) < 0 || T->ID != L->ID()) return nullptr;
  Track = T;
  return L;
}

// The overlay video's cuts in the trim window: one undo step of the layers when they change; the
// track keeps its start and takes the new length, and a track it now overlaps on its level makes
// room one level further.
void TrimVideoLayer(TMainForm& F, TPlxLayerPicture& L, TLayerTrack& Track) {
  TTimeLineEx& TL = *F.TimeLineEx;
  TPlxImage& Image = *L.Image();
  const double Angle = L.Angle();
  // A NaN or infinite angle would make the conversion to an integer undefined, so it counts as no
  // turn.
  const int32_t Turn = std::isfinite(Angle) ? int32_t(VideoLayerAngleFromClipTurn(int32_t(Round(Angle)), 0)) : 0;
  // The image keeps its cuts in microseconds, as the window takes them, so nothing is scaled here,
  // unlike the clips and sound tracks, which count milliseconds.
  int64_t NewB = Image.VideoCutBgn(), NewE = Image.VideoCutEnd();
  if (F.ClipTools.CutVideo(false, QStringLiteral("Обрезать видео"), Image.FileName(), TCropInfo(), Turn, NewB, NewE,
                           Image.VideoDuration(), false, 0) != 1)
    return;
  TTrimHistory History{&F};
  // Declared after History, so it is destroyed first: the timeline is laid out anew while the
  // history is still locked. As it stands before the comparison below, this also happens when the
  // accepted cut equals the old one.
  struct TRelayout {
    TTimeLineEx& TL;
    ~TRelayout() {
      TL.resize(TL.width() + 1, TL.height());
      if (TL.TimeLineBlock) TL.TimeLineBlock->Resize();
      TL.InvalidateComponent(false);
      TL.Repaint();
    }
  } Relayout{TL};
  if (NewB == Image.VideoCutBgn() && NewE == Image.VideoCutEnd()) return;
  History.Take(hssrtOnlyLayers);
  Image.SetVideoCutBgn(NewB);
  Image.SetVideoCutEnd(NewE);
  // The current time points at the new start while the preview of the layer is refreshed, and is
  // set to -1 right after.
  Image.SetVideoCurrentTime(NewB);
  // A video track carries its own copy of the cuts, which must agree with those of the image.
  if (auto* V = dynamic_cast<TVideoLayerTrack*>(&Track)) {
    V->VideoCutBgn = NewB;
    V->VideoCutEnd = NewE;
  }
  F.UppadePreviewVideoLayer(&L, &Track);
  Image.SetVideoCurrentTime(-1);
  if (F.fPlayerVideoLayers) F.fPlayerVideoLayers->UpdateCurrentLevels(F.ProgressBarPosition(), false);
  // Microseconds become milliseconds: with the track at 1000 and a cut from 2000000 to 5500000 the
  // track ends at 1000 + 3500 = 4500.
  Track.CutEnd = Track.CutBegin + (NewE - NewB) / 1000;
  // A track of the same level the longer one now overlaps goes one level further, the levels
  // beyond first making room when that one is taken there too.
  TlayersList& Lane = TL.LayerVideoLayers();
  // The overlap is looked for only now, because it depends on the new CutEnd. Track itself keeps
  // its level; the other one moves.
  if (TLayerTrack* Other = Lane.GetLayer(Lane.GetOverlayLayerLevelFirstIndex(&Track, Track.Level))) {
    if (Lane.GetOverlayLayerLevelFirstIndex(Other, Other->Level + 1) >= 0 && TL.TimeLineBlock)
      TL.TimeLineBlock->LayerVideoLayers->LayersIncLevel(Track.Level + 1, false, -1);
    ++Other->Level;
  }
  F.SaveTemplate();
}

}  // namespace

void TMainForm::CreateTrimCommands() {
  // A handler that is already set is kept, so CutVideo and CutPhoto can be supplied from elsewhere
  // before this runs.
  if (!ClipTools.CutVideo)
    ClipTools.CutVideo = [this](bool Audio, const QString& Title, const QString& FileName, const TCropInfo& Crop,
                                int32_t AngleRotate, int64_t& CutBegin, int64_t& CutEnd, int64_t MaxDuration, bool Mute,
                                double FrameDuration) {
      TFormCutVideo D(this);
      if (Audio) {
        D.SetIsAudio(true);
        D.LabelCutHint->setText(QStringLiteral("Для обрезки аудио передвигайте синие маркеры внизу плеера."));
      }
      return D.ShowModalEx(Title, FileName, Crop, AngleRotate, CutBegin, CutEnd, MaxDuration, Mute, FrameDuration);
    };
  if (!ClipTools.CutPhoto)
    ClipTools.CutPhoto = [this](const QString& Title, const QString& FileName, const TCropInfo& Crop,
                                int32_t AngleRotate, int64_t& Duration, bool& ApplyAll) {
      TFormCutPhoto D(this);
      D.CheckBoxApplyAll->show();
      // A photo longer than the box allows keeps its time.
      const double Seconds = double(Duration) / 1000.0;
      if (D.EditDuration->MaxValue() < Seconds) D.EditDuration->SetMaxValue(Seconds);
      // The text length follows the maximum, which may just have been raised: 3600 with two
      // decimals needs 4 + 2 + 2 = 8, so 12 stays; a nine-digit maximum with two decimals gives
      // 13.
      D.EditDuration->SetMaxLength(std::max<int32_t>(
          12, int32_t(QString::number(Round(D.EditDuration->MaxValue())).size()) + D.EditDuration->DecimalPlaces() + 2));
      return D.ShowModalEx(Title, FileName, Crop, AngleRotate, Duration, ApplyAll);
    };
  // The button and both menu items run the same handler, which works out from the selection what
  // to trim; a control that does not exist is skipped.
  if (SpeedButtonToolsCut)
    SpeedButtonToolsCut->OnClick = [this](TObject*) { RunHandler([this] { SpeedButtonToolsCutClick(); }); };
  if (QAction* A = PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineTrim")))
    connect(A, &QAction::triggered, this, [this] { RunHandler([this] { SpeedButtonToolsCutClick(); }); });
  if (PopupMenuTimeLineMusic)
    if (auto* A = PopupMenuTimeLineMusic->findChild<QAction*>(QStringLiteral("PMItemCutAudio")))
      connect(A, &QAction::triggered, this, [this] { RunHandler([this] { SpeedButtonToolsCutClick(); }); });
}

void TMainForm::SpeedButtonToolsCutClick() {
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TTimeLineEx* TL = TimeLineEx;
  // One trim window at a time.
  if (FTrimRunning || !TL || !Editor || !HistoryManager) return;
  // The window runs its own event loop, so a second click can arrive while it is open;
  // FTrimRunning, tested above, turns that call away.
  TProjectBusy Busy(FTrimRunning);
  if (SpeedButtonToolsCut) SpeedButtonToolsCut->update();
  // The order decides when several things are selected: a sound track goes before a storyboard
  // clip, and the canvas's overlay video is tried only when neither lane nor storyboard has a
  // selection.
  if (TL->IsTracksSelect() > 0 || TL->IsRecordsSelect() > 0) {
    TrimTrack();
  } else if (TL->IsSelect() > 0) {
    const int32_t Index = TL->FrameIndex();
    const TFrame* F = TL->FrameList().GetFrame(Index);
    const TVideoItem* C = F ? F->DataPointer : nullptr;
    if (!C) return;
    if (C->TypeItem == tiVideo)
      TrimClipVideo(Index);
    else if (C->TypeItem == tiPhoto)
      TrimClipPhoto(Index);
    else
      return;
  } else {
    TLayerTrack* Track = nullptr;
    TPlxLayerPicture* L = TrimmedVideoLayer(*this, Track);
    if (!L) return;
    TrimVideoLayer(*this, *L, *Track);
  }
  // Reached after a cancelled window as well, since the trim methods do not report whether they
  // changed anything.
  RefreshPropertiesPanel();
  SpeedButtonsToolsTestEnable();
}

// Shifts whatever lies from From on by By milliseconds, on those lanes whose link is switched on.
// Both callers run it before they write the clip's new length, with times worked out from the old
// one.
void TMainForm::TrimMoveLinked(int64_t From, int64_t By) {
  TTimeLineEx& TL = *TimeLineEx;
  TTimeLineBlock& B = *TL.TimeLineBlock;
  if (TL.LayerLayersLink()) TL.MoveLayers(B.LayerLayers.get(), From, By);
  if (TL.LayerVideoLayersLink()) TL.MoveLayers(B.LayerVideoLayers.get(), From, By);
  if (TL.MusicTracksLink()) TL.MoveTracks(B.LayerMusic.get(), From, By);
  if (TL.RecordsTracksLink()) TL.MoveTracks(B.LayerRecords.get(), From, By);
}

// Takes the interval T1 to T2 (ms) out of the linked lanes. FlagMove and Transition reach the two
// layer lanes only; the music and voice lanes get a fixed true. The video layers need their cuts
// corrected right after the deletion.
void TMainForm::TrimCutLinked(int64_t T1, int64_t T2, bool FlagMove, int64_t Transition) {
  TTimeLineEx& TL = *TimeLineEx;
  TTimeLineBlock& B = *TL.TimeLineBlock;
  if (TL.LayerLayersLink()) TL.DelLayersToTimeInterval(B.LayerLayers.get(), T1, T2, FlagMove, Transition);
  if (TL.LayerVideoLayersLink()) {
    TL.DelLayersToTimeInterval(B.LayerVideoLayers.get(), T1, T2, FlagMove, Transition);
    CorrectVideoLayersCutting();
  }
  if (TL.MusicTracksLink()) TL.DelTracksToTimeInterval(B.LayerMusic.get(), T1, T2, true);
  if (TL.RecordsTracksLink()) TL.DelTracksToTimeInterval(B.LayerRecords.get(), T1, T2, true);
}

void TMainForm::TrimTrack() {
  TTimeLineEx& TL = *TimeLineEx;
  TTrackList* List = nullptr;
  int32_t Index = -1;
  // A selected music track goes before a selected voice record; when neither has a valid index,
  // List stays null and nothing is opened.
  if (TL.IsTracksSelect() > 0 && TL.TrackIndex() >= 0) {
    List = &TL.LayerMusic();
    Index = TL.TrackIndex();
  } else if (TL.IsRecordsSelect() > 0 && TL.RecordIndex() >= 0) {
    List = &TL.LayerRecords();
    Index = TL.RecordIndex();
  }
  TMusicTrack* T = List ? List->GetTrack(Index) : nullptr;
  if (!T || !ClipTools.CutVideo) return;
  // The next piece starts after this one plus its own silence, so that silence absorbs the change.
  // With a silence of 500 and a cut shortened from 5000 to 3000 it becomes 2500. Lengthened to
  // 8000 it would be -2500, so it stops at 0 and the next piece starts later.
  TMusicTrack* Next = List->GetTrack(Index + 1);
  // The track counts milliseconds, the window microseconds.
  int64_t B = T->CutBegin * 1000, E = T->CutEnd * 1000;
  if (ClipTools.CutVideo(true, QStringLiteral("Обрезать аудио"), T->FileName, TCropInfo(), 0, B, E, T->Duration * 1000,
                         false, 50000) != 1)
    return;
  if (!fCutAudioDlgEndFlag) {
    TTrackingAPI::SendEvent(QStringLiteral("EdAudioCut"), QStringLiteral("Dialog"));
    fCutAudioDlgEndFlag = true;
  }
  // The division drops the part below a millisecond: 1234567 becomes 1234. The comparison below
  // uses these values, so a smaller shift makes no undo step.
  const int64_t NewB = B / 1000, NewE = E / 1000;
  TTrimHistory History{this};
  if (NewB != T->CutBegin || NewE != T->CutEnd) {
    History.Take(hssrtOnlyTracks);
    // The next piece keeps its place.
    if (Next)
      Next->SilenceDuration =
          std::max<int64_t>(0, Next->SilenceDuration + (T->CutEnd - T->CutBegin) - (NewE - NewB));
  }
  T->CutBegin = NewB;
  T->CutEnd = NewE;
  TL.TimeLineBlock->Resize();
  TL.Repaint();
  InitTimesOffset();
  if (T->WavePaintData) T->WavePaintData->IsErrorOpen = false;
  // With an empty storyboard the envelopes' length is summed from the tracks' silences and cuts,
  // so this must follow the writing of the new cut.
  if (FActionsMusic) FActionsMusic->UpdateVolumeMapMaxDuration();
  Editor->Modified = true;
}

// Works in two halves. First the linked lanes are adapted, with all times taken from the old cut;
// then the cut is written to the clip and its frame, and the cursor, offsets, slot and envelopes
// follow. Swapping the halves would give the lanes wrong positions.
void TMainForm::TrimClipVideo(int32_t Index) {
  TTimeLineEx& TL = *TimeLineEx;
  TFrameList& Frames = TL.FrameList();
  TFrame* F = Frames.GetFrame(Index);
  auto* C = F ? dynamic_cast<TVideoItemFile*>(F->DataPointer) : nullptr;
  if (!C || !ClipTools.CutVideo) return;
  int64_t NewB = C->CutBegin * 1000, NewE = C->CutEnd * 1000;
  const bool Mute = ButtonMute && ButtonMute->Tag == 1;
  if (ClipTools.CutVideo(false, QStringLiteral("Обрезать видео"), C->VideoFile, C->CropInfo, C->GetAngleRotate(), NewB,
                         NewE, C->Duration * 1000, Mute, C->FrameDuration() * 1000) != 1)
    return;
  if (!fCutDlgEndFlag) {
    TTrackingAPI::SendEvent(QStringLiteral("EdCut"), QStringLiteral("Dialog"));
    fCutDlgEndFlag = true;
  }
  NewB /= 1000;
  NewE /= 1000;
  // Kept because the lanes need the differences between old and new edges.
  const int64_t OldB = C->CutBegin, OldE = C->CutEnd;
  TTrimHistory History{this};
  if (NewB != OldB || NewE != OldE) {
    History.Take(thssrtStandard);
    PreviewEffectsParams.Index = -1;
  }
  // The linked lanes at the end, then at the start.
  const int64_t S = C->time_offset_us / 1000;
  const int64_t L = C->CutDuration();
  const int64_t T = C->Transition.Duration;
  // Where the old cut ends on the timeline: a start of 10000 and a length of 8000 at speed 2 give
  // 14000.
  const int64_t End = S + Trunc(double(L) / TrimSpeed(C->UpdateVideo.SpeedVideo));
  const bool Last = Index == Frames.Count() - 1;
  // Example at speed 1 with End at 18000, a transition of 1000 and an end moved back by 2000: the
  // lanes lose 16000 to 17500. The last clip has no follower to share the transition with, so
  // there the interval runs to 18000.
  if (NewE < OldE)
    TrimCutLinked(End - OldE + NewE, End - (Last ? 0 : T / 2), true, T);
  else if (NewE > OldE)
    TrimMoveLinked(S + Trunc(double(L) / TrimSpeed(F->Speed())) - T / 2, NewE - OldE);
  // The start comes second, since its change can shift what lies later on the lanes, while End was
  // computed for the unshifted positions.
  const TFrame* Prev = Frames.GetFrame(Index - 1);
  // Half of the previous clip's transition reaches into this clip, so the change begins behind it:
  // with a start of 10000 and a transition of 1000, From is 10500, and a start trimmed by 1500
  // cuts 10500 to 12000.
  const int64_t From = S + (Prev && Prev->DataPointer ? Prev->DataPointer->Transition.Duration / 2 : 0);
  if (NewB > OldB)
    TrimCutLinked(From, From + NewB - OldB, true, 0);
  else if (NewB < OldB)
    TrimMoveLinked(From, OldB - NewB);
  C->CutBegin = NewB;
  C->CutEnd = NewE;
  // The cursor stays on the same picture of the source, not before the clip.
  TTimeLineBlock& Block = *TL.TimeLineBlock;
  const double Speed = TrimSpeed(F->Speed());
  // F still has the old left edge here, so this must precede SetCutLeft. With the clip at 10000,
  // the cursor at 13000, speed 1 and the edge moved from 2000 to 3000, the cursor goes to 12000
  // and shows source time 5000 as before. From 10500 it would reach 9500 and is held at 10000.
  Block.SetTimePosition(std::max<int64_t>(Block.TimePosition() + Trunc(double(F->CutLeft() - NewB) / Speed), S));
  SetProgressBarPosition(Block.TimePosition());
  // The frame takes the cut as it is: its minimum is out of the way while both edges move.
  const int32_t MinDuration = F->MinDuration();
  F->SetMinDuration(-1);
  // The edge that moves first is chosen so that left never passes right. From 0..5000 to
  // 6000..9000 the right edge goes first; from 5000..9000 to 1000..3000 the left one does.
  if (NewB >= F->CutRight()) {
    F->SetCutRight(NewE);
    F->SetCutLeft(NewB);
  } else {
    F->SetCutLeft(NewB);
    F->SetCutRight(NewE);
  }
  F->SetMinDuration(MinDuration);
  F->SetDuration(NewE - NewB);
  CorrectEffectDuration(Index);
  Block.Resize();
  TL.Repaint();
  InitTimesOffset();
  UpdateStatusBar();
  UpdateProgressBar();
  // The start is read again because InitTimesOffset has just recomputed the offsets. A cursor
  // behind the shortened clip is drawn back to its new end.
  const int64_t NewEnd = C->time_offset_us / 1000 + Trunc(double(NewE - NewB) / Speed);
  if (Block.TimePosition() > NewEnd) {
    Block.SetTimePosition(NewEnd);
    SetProgressBarPosition(NewEnd);
  }
  if (SlotIndexOfClip(Index) >= 0) ReloadClipSlot(Index);
  SetVideoPosition(true, true);
  AddItemSynchrToArray(Index);
  if (FActionsMusic) FActionsMusic->UpdateVolumeMapMaxDuration();
  Editor->Modified = true;
  // Locked doubles as the sign that the cut changed; the history itself stays locked until the
  // method returns.
  if (History.Locked) Editor->UpdateMiniPreview(Index);
}

// Gives one photo the length Duration (ms) and adapts the linked lanes, without taking an undo
// record: the caller does that first. Returns false when there is no clip or both its cut length
// and Duration already match. Other marks the further photos of "apply to all".
bool TMainForm::TrimPhotoLength(int32_t Index, int64_t Duration, bool Other) {
  TTimeLineEx& TL = *TimeLineEx;
  TFrameList& Frames = TL.FrameList();
  TFrame* F = Frames.GetFrame(Index);
  TVideoItem* C = F ? F->DataPointer : nullptr;
  if (!C) return false;
  const int64_t L = C->CutDuration();
  if (Duration == L && C->Duration == Duration) return false;
  const int64_t S = C->time_offset_us / 1000;
  const int64_t T = C->Transition.Duration;
  const int64_t End = S + Trunc(double(L) / TrimSpeed(C->UpdateVideo.SpeedVideo));
  const bool Last = Index == Frames.Count() - 1;
  const int64_t d = Duration - L;
  // A photo at 0 with a length of 5000, speed 1 and no transition, set to 8000, moves the lanes
  // from 5000 on by 3000.
  if (Duration > L) {
    TrimMoveLinked(S + Trunc(double(L) / TrimSpeed(F->Speed())) - T / 2, d);
  } else if (Duration < L) {
    // The same photo set to 3000 gives the interval 3000 to 5000.
    const int64_t T1 = End + Duration - L, T2 = End - (Last ? 0 : T / 2);
    if (Other) {
      TrimCutLinked(T1, T2, true, 0);
    } else {
      TTimeLineBlock& B = *TL.TimeLineBlock;
      // Here d is negative: the interval is emptied without moving anything, and a separate step
      // then pulls the later layers back by the same amount.
      if (TL.LayerLayersLink()) {
        TL.DelLayersToTimeInterval(B.LayerLayers.get(), T1, T2, false, 0);
        TL.MoveLayers(B.LayerLayers.get(), T1, d);
      }
      if (TL.LayerVideoLayersLink()) {
        TL.DelLayersToTimeInterval(B.LayerVideoLayers.get(), T1, T2, false, 0);
        CorrectVideoLayersCutting();
        TL.MoveLayers(B.LayerVideoLayers.get(), T1, d);
      }
      if (TL.MusicTracksLink()) TL.DelTracksToTimeInterval(B.LayerMusic.get(), T1, T2, true);
      if (TL.RecordsTracksLink()) TL.DelTracksToTimeInterval(B.LayerRecords.get(), T1, T2, true);
    }
  }
  C->Duration = Duration;
  F->SetCutLeft(0);
  F->SetCutRight(Duration);
  F->SetDuration(Duration);
  CorrectEffectDuration(Index);
  // The slot takes microseconds.
  ClipSlotSetImageDuration(C, Duration * 1000);
  // The clips after this one start where it now ends.
  InitTimesOffset();
  return true;
}

void TMainForm::TrimClipPhoto(int32_t Index) {
  TTimeLineEx& TL = *TimeLineEx;
  TFrameList& Frames = TL.FrameList();
  TFrame* F = Frames.GetFrame(Index);
  auto* C = F ? dynamic_cast<TVideoItemPhoto*>(F->DataPointer) : nullptr;
  if (!C || !ClipTools.CutPhoto) return;
  int64_t D = C->Duration;
  bool ApplyAll = false;
  if (ClipTools.CutPhoto(QStringLiteral("Длительность фото"), C->PhotoFile, C->CropInfo, C->GetAngleRotate(), D,
                         ApplyAll) != 1)
    return;
  // The photos that change: this one, and with "apply to all" every other photo of another length.
  std::vector<int32_t> Others;
  // The list is built before any photo changes, so the test below can still leave without an undo
  // step.
  if (ApplyAll)
    for (int32_t i = 0; i < Frames.Count(); ++i) {
      const TFrame* O = Frames.GetFrame(i);
      const TVideoItem* P = O ? O->DataPointer : nullptr;
      if (i != Index && P && P->TypeItem == tiPhoto && P->CutDuration() != D) Others.push_back(i);
    }
  if (D == C->Duration && Others.empty()) return;
  TTrimHistory History{this};
  // One record, taken before the first change, covers all the photos.
  History.Take(thssrtStandard);
  TrimPhotoLength(Index, D, false);
  // Each call ends by recomputing the offsets, so the next photo's interval starts from its
  // already shifted position.
  for (int32_t i : Others) TrimPhotoLength(i, D, true);
  TTimeLineBlock& Block = *TL.TimeLineBlock;
  Block.Resize();
  TL.Repaint();
  InitTimesOffset();
  UpdateStatusBar();
  UpdateProgressBar();
  // The cursor may not stand behind the photo: a start of 10000 and a length of 3000 hold it at
  // 13000 at most.
  const int64_t ClipEnd = C->time_offset_us / 1000 + D;
  if (Block.TimePosition() > ClipEnd) {
    Block.SetTimePosition(ClipEnd);
    SetProgressBarPosition(ClipEnd);
  }
  SetVideoPositionThread(false, true);
  if (FActionsMusic) FActionsMusic->UpdateVolumeMapMaxDuration();
  Editor->Modified = true;
}
