// The trim command: the selected music or voice track, the selected video clip and the selected
// overlay video in the trim window, a photo or a title in the display-time window. An accepted change
// is one undo step; the lanes
// linked to the clips keep their place relative to the picture, and the preview, the storyboard
// and the sound envelopes follow.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "Dialogs/DlgCutPhoto/DlgCutPhoto.h"
#include "Dialogs/DlgCutTitles/DlgCutTitles.h"
#include "Dialogs/DlgCutVideo/DlgCutVideo.h"
#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "engine/audio/ActionsMusic.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "engine/timeline/PaintBoxWaveData.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineBlockVideoLayers.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "controls/NumberEdits.h"
#include "foundation/AppLog.h"
#include "engine/media/PlayVideoLayers.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"

namespace {

// The history locked from the snapshot to the end of the write-back, unlocked on every way out.
struct TTrimHistory {
  TMainForm* F;
  // Stays false until Take runs, so an accepted window that changed nothing leaves the history
  // unlocked and the destructor does nothing. TrimClipVideo also reads it as its sign that the cut
  // really changed.
  bool Locked = false;
  // Call this before the first write to a clip or track: the record has to hold the state from
  // before the change. The lock comes after the record and covers the writes that follow, so one
  // accepted trim stays one step.
  void Take(THistorySPRecordType Kind) {
    F->HistoryManager->AddRecord(Kind);
    F->HistoryManager->Lock();
    Locked = true;
  }
  // Runs on early returns and on exceptions alike, so the lock can't outlive the method that took
  // it. The undo and redo state is refreshed only after the unlock.
  ~TTrimHistory() {
    if (!Locked) return;
    F->HistoryManager->Unlock();
    F->UndoRedoTestEnable();
  }
};

// Makes a speed fit to divide by: zero, negative, infinite and NaN values become 1. At speed 2,
// 10000 ms of source take 5000 ms on the timeline; at speed 0 they count as 10000 ms.
double TrimSpeed(double Speed) { return std::isfinite(Speed) && Speed > 0 ? Speed : 1.0; }

}  // namespace

// Fills the window hooks that the Trim methods call and ties the button and both menu items to the
// same handler. A hook that is already set is kept, and a missing button or menu item is skipped.
void TMainForm::CreateTrimCommands() {
  if (!ClipTools.CutVideo)
    ClipTools.CutVideo = [this](bool Audio, const QString& Title, const QString& FileName, const TCropInfo& Crop,
                                int32_t AngleRotate, int64_t& CutBegin, int64_t& CutEnd, int64_t MaxDuration, bool Mute,
                                double FrameDuration) {
      // The cut edges and the maximum go through this hook in microseconds, while clips and tracks
      // keep milliseconds, so callers convert both ways. The callers take a result of 1 as
      // accepted and leave on anything else.
      TFormCutVideo D(this);
      if (Audio) {
        D.SetIsAudio(true);
        D.LabelCutHint->setText(QStringLiteral("Для обрезки аудио передвигайте синие маркеры внизу плеера."));
      }
      return D.ShowModalEx(Title, FileName, Crop, AngleRotate, CutBegin, CutEnd, MaxDuration, Mute, FrameDuration);
    };
  // A clip longer than the time box allows keeps its time.
  auto FitTimeBox = [](TsVxDecimalSpinEdit* Box, int64_t Duration) {
    // The duration comes in milliseconds and the box works in seconds: 7200000 ms needs a maximum
    // of at least 7200. The maximum is raised before the window opens with that duration, and it
    // is never lowered.
    const double Seconds = double(Duration) / 1000.0;
    if (Box->MaxValue() < Seconds) Box->SetMaxValue(Seconds);
    // Room for the whole digits of the maximum, the decimals and two more characters, but at least
    // 12. A maximum of 7200 with 3 decimals gives 4 + 3 + 2 = 9, so 12 is used.
    Box->SetMaxLength(
        std::max<int32_t>(12, int32_t(QString::number(Round(Box->MaxValue())).size()) + Box->DecimalPlaces() + 2));
  };
  if (!ClipTools.CutPhoto)
    ClipTools.CutPhoto = [this, FitTimeBox](const QString& Title, const QString& FileName, const TCropInfo& Crop,
                                            int32_t AngleRotate, int64_t& Duration, bool& ApplyAll) {
      TFormCutPhoto D(this);
      D.CheckBoxApplyAll->show();
      FitTimeBox(D.EditDuration, Duration);
      return D.ShowModalEx(Title, FileName, Crop, AngleRotate, Duration, ApplyAll);
    };
  if (!ClipTools.CutTitles)
    ClipTools.CutTitles = [this, FitTimeBox](const QString& Title, const QString& TemplateData, int64_t& Duration,
                                             bool& ApplyAll) {
      TFormCutTitles D(this);
      D.CheckBoxApplyAll->show();
      D.CheckBoxApplyAll->setText(QStringLiteral("Применить ко всем полнокадровым титрам"));
      FitTimeBox(D.EditDuration, Duration);
      return D.ShowModalEx(Title, TemplateData, Duration, ApplyAll);
    };
  if (SpeedButtonToolsCut)
    SpeedButtonToolsCut->OnClick = [this](TObject*) { RunHandler([this] { SpeedButtonToolsCutClick(); }); };
  if (QAction* A = PopupMenuTimeLineItem(QStringLiteral("PopupMenuTimeLineTrim")))
    connect(A, &QAction::triggered, this, [this] { RunHandler([this] { SpeedButtonToolsCutClick(); }); });
  if (PopupMenuTimeLineMusic)
    if (auto* A = PopupMenuTimeLineMusic->findChild<QAction*>(QStringLiteral("PMItemCutAudio")))
      connect(A, &QAction::triggered, this, [this] { RunHandler([this] { SpeedButtonToolsCutClick(); }); });
}

// Stops whatever is playing or recording, then picks one Trim method from the selection. The stops
// come before the checks, so they happen even when nothing can be trimmed.
void TMainForm::SpeedButtonToolsCutClick() {
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
  TTimeLineEx* TL = TimeLineEx;
  // One trim window at a time.
  if (FTrimRunning || !TL || !Editor || !HistoryManager) return;
  // Marks the trim as running while the modal window is open. That window runs its own event loop,
  // so the command could otherwise be entered a second time and meet the test above.
  TProjectBusy Busy(FTrimRunning);
  if (SpeedButtonToolsCut) SpeedButtonToolsCut->update();
  // The order decides when several things are selected: a music or voice track wins over
  // everything, and an overlay video is taken only when no clip is selected.
  if (TL->IsTracksSelect() > 0 || TL->IsRecordsSelect() > 0) {
    TrimTrack();
  } else if (TL->IsSelect() <= 0 && TL->IsVideoLayersSelect() > 0 && TL->VideoLayerIndex() >= 0) {
    TrimVideoLayer();
  } else if (TL->IsSelect() > 0) {
    const int32_t Index = TL->FrameIndex();
    const TFrame* F = TL->FrameList().GetFrame(Index);
    const TVideoItem* C = F ? F->DataPointer : nullptr;
    if (!C) return;
    if (C->TypeItem == tiVideo)
      TrimClipVideo(Index);
    else if (C->TypeItem == tiPhoto || C->TypeItem == tiTitle)
      TrimClipPhoto(Index);
    else
      return;
  } else {
    return;
  }
  // Reached after a cancelled window too, since the Trim methods report no result.
  RefreshPropertiesPanel();
  SpeedButtonsToolsTestEnable();
}

// Shifts what lies on the linked lanes from the time From by By milliseconds; a lane whose link is
// off stays put. Callers run it before they write the clip's new length, because From is worked
// out from the old one.
void TMainForm::TrimMoveLinked(int64_t From, int64_t By) {
  TTimeLineEx& TL = *TimeLineEx;
  TTimeLineBlock& B = *TL.TimeLineBlock;
  if (TL.LayerLayersLink()) TL.MoveLayers(B.LayerLayers.get(), From, By);
  if (TL.LayerVideoLayersLink()) TL.MoveLayers(B.LayerVideoLayers.get(), From, By);
  if (TL.MusicTracksLink()) TL.MoveTracks(B.LayerMusic.get(), From, By);
  if (TL.RecordsTracksLink()) TL.MoveTracks(B.LayerRecords.get(), From, By);
}

// Takes the interval T1 to T2, in timeline milliseconds, out of the linked lanes. FlagMove and
// Transition reach only the two layer lanes; the music and voice lanes get a fixed true. The
// overlay videos need their cuts corrected after the deletion.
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

// Trims the selected music track or, if there is none, the selected voice track. Only the track
// and the silence before the next piece change; the picture lanes are not touched.
void TMainForm::TrimTrack() {
  TTimeLineEx& TL = *TimeLineEx;
  TTrackList* List = nullptr;
  int32_t Index = -1;
  if (TL.IsTracksSelect() > 0 && TL.TrackIndex() >= 0) {
    List = &TL.LayerMusic();
    Index = TL.TrackIndex();
  } else if (TL.IsRecordsSelect() > 0 && TL.RecordIndex() >= 0) {
    List = &TL.LayerRecords();
    Index = TL.RecordIndex();
  }
  TMusicTrack* T = List ? List->GetTrack(Index) : nullptr;
  if (!T || !ClipTools.CutVideo) return;
  TMusicTrack* Next = List->GetTrack(Index + 1);
  int64_t B = T->CutBegin * 1000, E = T->CutEnd * 1000;
  if (ClipTools.CutVideo(true, QStringLiteral("Обрезать аудио"), T->FileName, TCropInfo(), 0, B, E, T->Duration * 1000,
                         false, 50000) != 1)
    return;
  if (!fCutAudioDlgEndFlag) {
    TTrackingAPI::SendEvent(QStringLiteral("EdAudioCut"), QStringLiteral("Dialog"));
    fCutAudioDlgEndFlag = true;
  }
  // Whole milliseconds only: 1500999 µs becomes 1500. The comparison below uses the rounded
  // values, so a shift under a millisecond that rounds back to the old cut takes no undo step.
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
  if (FActionsMusic) FActionsMusic->UpdateVolumeMapMaxDuration();
  Editor->Modified = true;
}

// Trims a video clip in this order: window, undo record, linked lanes, cursor, then the frame and
// the views. The lanes and the cursor are worked out from the old cut, so they have to come before
// the frame's edges are set.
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
  // The old edges are kept because the clip's own are overwritten before the frame and the cursor
  // are done.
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
  const int64_t End = S + Trunc(double(L) / TrimSpeed(C->UpdateVideo.SpeedVideo));
  const bool Last = Index == Frames.Count() - 1;
  // The end goes first because its times are counted from the old layout; a cut at the start would
  // already have shifted the lanes. At speed 1, with the clip at 2000, a cut of 0 to 10000 and a
  // transition of 1000, End is 12000. A new end of 8000 removes 10000 to 11500, or up to 12000 for
  // the last clip, which has no neighbour to share the transition with.
  if (NewE < OldE)
    TrimCutLinked(End - OldE + NewE, End - (Last ? 0 : T / 2), true, T);
  else if (NewE > OldE)
    TrimMoveLinked(S + Trunc(double(L) / TrimSpeed(F->Speed())) - T / 2, NewE - OldE);
  const TFrame* Prev = Frames.GetFrame(Index - 1);
  // The start point lies half of the previous clip's transition into this clip: at 2000 with a
  // transition of 1000 it is 2500. The first clip has no previous one and uses its own start.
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
  // F still holds the old left edge here, so this must stay above SetCutLeft. With the clip at
  // 2000, speed 2, the left edge going from 1000 to 3000 and the cursor at 6000, the shift is
  // -1000. The cursor lands on 5000, and both positions show source time 9000.
  Block.SetTimePosition(std::max<int64_t>(Block.TimePosition() + Trunc(double(F->CutLeft() - NewB) / Speed), S));
  SetProgressBarPosition(Block.TimePosition());
  // The frame takes the cut as it is: its minimum is out of the way while both edges move.
  const int32_t MinDuration = F->MinDuration();
  F->SetMinDuration(-1);
  // The edge order keeps left from passing right in between. Going from 0..4000 to 6000..9000,
  // setting the left edge first would put it at 6000 with the right still at 4000, so the right
  // edge moves first.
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
  // Read again after InitTimesOffset, so it uses the clip's current start. A clip at 2000 with
  // 6000 ms of source at speed 2 ends at 5000, and a cursor beyond that is pulled back to it.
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
  // Locked is true only when the cut changed, so an unchanged clip keeps its small preview.
  if (History.Locked) Editor->UpdateMiniPreview(Index);
}

// Gives one photo or title a new length in milliseconds and adjusts the linked lanes. Returns
// false if there is no clip or nothing to change. It takes no undo record and doesn't refresh the
// views; FinishStillLengthChange does the latter once for all clips. Other is true for the clips
// reached through "apply to all".
bool TMainForm::TrimPhotoLength(int32_t Index, int64_t Duration, bool Other) {
  TTimeLineEx& TL = *TimeLineEx;
  TFrameList& Frames = TL.FrameList();
  TFrame* F = Frames.GetFrame(Index);
  TVideoItem* C = F ? F->DataPointer : nullptr;
  if (!C) return false;
  const int64_t L = C->CutDuration();
  // Both lengths must match: a clip whose cut already fits but whose full Duration differs is
  // still rewritten.
  if (Duration == L && C->Duration == Duration) return false;
  const int64_t S = C->time_offset_us / 1000;
  const int64_t T = C->Transition.Duration;
  const int64_t End = S + Trunc(double(L) / TrimSpeed(C->UpdateVideo.SpeedVideo));
  const bool Last = Index == Frames.Count() - 1;
  const int64_t d = Duration - L;
  if (Duration > L) {
    TrimMoveLinked(S + Trunc(double(L) / TrimSpeed(F->Speed())) - T / 2, d);
  } else if (Duration < L) {
    // A clip at 0 going from 5000 to 3000 with a transition of 1000 gives T1 = 3000 and T2 = 4500,
    // or 5000 if it is the last.
    const int64_t T1 = End + Duration - L, T2 = End - (Last ? 0 : T / 2);
    if (Other) {
      TrimCutLinked(T1, T2, true, 0);
    } else {
      // Here the layer lanes are cleared without closing the gap and then moved by d, which is
      // negative. In the example above the cleared part is 1500 ms long but the move is the full
      // 2000 ms.
      TTimeLineBlock& B = *TL.TimeLineBlock;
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
  // A still has no source to cut into, so its frame runs from 0 to the full duration.
  F->SetCutLeft(0);
  F->SetCutRight(Duration);
  F->SetDuration(Duration);
  CorrectEffectDuration(Index);
  ClipSlotSetImageDuration(C, Duration * 1000);
  // The clips after this one start where it now ends.
  InitTimesOffset();
  return true;
}

void TMainForm::TrimClipPhoto(int32_t Index) {
  TTimeLineEx& TL = *TimeLineEx;
  TFrameList& Frames = TL.FrameList();
  TFrame* F = Frames.GetFrame(Index);
  TVideoItem* C = F ? F->DataPointer : nullptr;
  if (!C) return;
  const TVideoItemType Kind = C->TypeItem;
  // Milliseconds, unlike the cut edges handed to the video window.
  int64_t D = C->Duration;
  bool ApplyAll = false;
  if (auto* Photo = dynamic_cast<TVideoItemPhoto*>(C)) {
    if (!ClipTools.CutPhoto || ClipTools.CutPhoto(QStringLiteral("Длительность фото"), Photo->PhotoFile, C->CropInfo,
                                                  C->GetAngleRotate(), D, ApplyAll) != 1)
      return;
  } else if (Kind == tiTitle) {
    if (!ClipTools.CutTitles ||
        ClipTools.CutTitles(QStringLiteral("Длительность титров"), C->LayersData, D, ApplyAll) != 1)
      return;
  } else {
    return;
  }
  // The clips that change: this one, and with "apply to all" every other one of its kind of another
  // length.
  std::vector<int32_t> Others;
  if (ApplyAll)
    for (int32_t i = 0; i < Frames.Count(); ++i) {
      const TFrame* O = Frames.GetFrame(i);
      const TVideoItem* P = O ? O->DataPointer : nullptr;
      if (i != Index && P && P->TypeItem == Kind && P->CutDuration() != D) Others.push_back(i);
    }
  // Leaves before the history is touched when neither this clip nor another would change.
  if (D == C->Duration && Others.empty()) return;
  TTrimHistory History{this};
  // One record covers this clip and all the others, so a single undo takes back the whole "apply
  // to all".
  History.Take(thssrtStandard);
  TrimPhotoLength(Index, D, false);
  // The stored indexes stay valid because no clip is added or removed. Each call renews the time
  // offsets, so the next one starts from current positions.
  for (int32_t i : Others) TrimPhotoLength(i, D, true);
  // The offset is read only now, since earlier clips in Others may have moved this one.
  FinishStillLengthChange(C->time_offset_us / 1000 + D);
}

// The shared ending of a still's length change, run once after the last TrimPhotoLength. ClipEnd
// is in timeline milliseconds, and the cursor is moved only when it stands beyond it.
void TMainForm::FinishStillLengthChange(int64_t ClipEnd) {
  TTimeLineEx& TL = *TimeLineEx;
  TTimeLineBlock& Block = *TL.TimeLineBlock;
  Block.Resize();
  TL.Repaint();
  InitTimesOffset();
  UpdateStatusBar();
  UpdateProgressBar();
  if (Block.TimePosition() > ClipEnd) {
    Block.SetTimePosition(ClipEnd);
    SetProgressBarPosition(ClipEnd);
  }
  SetVideoPositionThread(false, true);
  if (FActionsMusic) FActionsMusic->UpdateVolumeMapMaxDuration();
  Editor->Modified = true;
}

// Sets a photo's length without opening a window. Titles, videos and lengths of zero or less are
// ignored. The clip is looked up by pointer because TrimPhotoLength works by index.
void TMainForm::SetStillClipDuration(TVideoItem* Clip, int64_t DurationMs) {
  if (!Clip || !TimeLineEx || !Editor || Clip->TypeItem != tiPhoto || DurationMs <= 0) return;
  TFrameList& Frames = TimeLineEx->FrameList();
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    const TFrame* F = Frames.GetFrame(i);
    if (!F || F->DataPointer != Clip) continue;
    if (!TrimPhotoLength(i, DurationMs, false)) return;
    if (FFPlayers) FFPlayers->SetFilePlayIndex(-1);
    FinishStillLengthChange(Clip->time_offset_us / 1000 + DurationMs);
    return;
  }
}

// ---- Overlay videos ----

int32_t TMainForm::VideoLayerTrimAngle(double Angle) {
  // Turns the layer's angle into the one the trim window takes, with the sign of quarter turns
  // reversed: 90 gives -90, 270 and -90 give 90. Rounding comes first, so 89.7 counts as 90, while
  // an angle such as 45 is shown unturned.
  switch (int32_t(std::lround(Angle))) {
    case 90: return -90;
    case 180: return 180;
    case 270:
    case -90: return 90;
    default: return 0;
  }
}

void TMainForm::TrimVideoLayer() {
  TTimeLineEx& TL = *TimeLineEx;
  auto* L = PlxProjectView ? dynamic_cast<TPlxLayerPicture*>(PlxProjectView->GetActiveLayer()) : nullptr;
  TPlxImage* Image = L ? L->Image() : nullptr;
  if (!Image || !Image->IsVideo() || !ClipTools.CutVideo) return;
  TlayersList& Lane = TL.LayerVideoLayers();
  TLayerTrack* T = TL.FindLayerTrack(L);
  const int32_t Index = TL.VideoLayerIndex();
  // The active layer in the project view and the track selected in the lane must be the same
  // object; otherwise the window would show one video and the trim would change another.
  if (!T || Index < 0 || Index >= Lane.Count() || Lane.GetLayer(Index) != T) return;
  // An image keeps its cut in microseconds already, so nothing is multiplied here; only the
  // track's edges are in milliseconds.
  int64_t NewB = Image->VideoCutBgn(), NewE = Image->VideoCutEnd();
  const int64_t OldB = NewB, OldE = NewE;
  // The window works out the frame time from the file.
  if (ClipTools.CutVideo(false, QStringLiteral("Обрезать видео"), Image->FileName(), TCropInfo(),
                         VideoLayerTrimAngle(L->Angle()), NewB, NewE, Image->VideoDuration(), false, 0) != 1)
    return;
  if (NewB == OldB && NewE == OldE) return;
  TTrimHistory History{this};
  History.Take(hssrtOnlyLayers);
  try {
    Image->SetVideoCutBgn(NewB);
    Image->SetVideoCutEnd(NewE);
    Image->SetVideoCurrentTime(NewB);
    // The track holds its own copy of the cut, which has to match the image's.
    if (auto* V = dynamic_cast<TVideoLayerTrack*>(T)) {
      V->VideoCutBgn = NewB;
      V->VideoCutEnd = NewE;
    }
    UppadePreviewVideoLayer(L, T);
    Image->SetVideoCurrentTime(-1);
    if (fPlayerVideoLayers) fPlayerVideoLayers->UpdateCurrentLevels(TL.TimePosition(), true);
    // The track's left edge stays and its length follows the cut: 1000000 to 6000000 µs on a track
    // starting at 2000 gives an end of 7000.
    T->CutEnd = T->CutBegin + (NewE - NewB) / 1000;
    // A longer track that now overlaps another on its level moves that one a level up, making room
    // above it first when that level is taken where the other lies.
    const int32_t Other = Lane.GetOverlayLayerLevelFirstIndex(T, T->Level);
    if (Other >= 0) {
      TLayerTrack* O = Lane.GetLayer(Other);
      // With O on level 1 and a third track overlapping it on level 2, the levels from 2 are dealt
      // with first. O is raised only afterwards, so it is not yet on level 2 when LayersIncLevel
      // runs.
      if (Lane.GetOverlayLayerLevelFirstIndex(O, O->Level + 1) >= 0)
        TL.TimeLineBlock->LayerVideoLayers->LayersIncLevel(T->Level + 1, false, -1);
      O->Level += 1;
    }
    SaveTemplate();
  } catch (...) {
    // The lane is laid out and redrawn to match what was already written, then the error goes on
    // to the caller; the history is unlocked as the stack unwinds.
    TL.Resize();
    TL.Repaint();
    throw;
  }
  Editor->Modified = true;
  TL.Resize();
  TL.TimeLineBlock->Resize();
  TL.Repaint();
}
