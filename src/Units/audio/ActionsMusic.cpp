/*
 * Computes how long the music and voice lanes are, passes the resulting maximum to their main
 * volume envelopes, and sets up the pop-up menu the two lanes share. The envelopes live in this
 * object and the lanes receive pointers to them, so they must be updated again after a change of
 * cuts, silences or storyboard. The menu code keeps no state: on each opening it reads the
 * selection and the place under the mouse from the timeline.
 */
#include "Units/audio/ActionsMusic.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <optional>

#include "Units/project/SplicerClass.h"
#include "Units/timeline/TimeLineBlock.h"
#include "Units/timeline/TimeLineBlockTracks.h"
#include "Units/timeline/TimeLineClasses.h"
#include "Units/timeline/TimeLineEx.h"

namespace {
// A track with a silence of 500 and a cut from 1000 to 4000 adds 3500; an empty lane gives 0.
int64_t LaneDuration(const TTrackList& Lane) {
  int64_t Sum = 0;
  for (int32_t i = 0; i < Lane.Count(); ++i)
    if (const TMusicTrack* T = Lane.GetTrack(i)) Sum += T->SilenceDuration + T->CutEnd - T->CutBegin;
  return Sum;
}
}  // namespace

// Both pointers are only kept, not owned, so the objects must outlive this one.
TActionsMusic::TActionsMusic(TTimeLineEx* TimeLine, TProjectSplicer* Project) : FTimeLine(TimeLine), FProject(Project) {}

int64_t TActionsMusic::GetMusicsDuration() const { return FTimeLine ? LaneDuration(FTimeLine->LayerMusic()) : 0; }

int64_t TActionsMusic::GetRecordsDuration() const { return FTimeLine ? LaneDuration(FTimeLine->LayerRecords()) : 0; }

void TActionsMusic::UpdateVolumeMapMaxDuration() {
  if (!FTimeLine) return;
  // A missing project is treated like an empty storyboard: the longer lane sets the length.
  const int64_t Max = FTimeLine->FrameList().Count() == 0 || !FProject
                          ? std::max(GetMusicsDuration(), GetRecordsDuration())
                          : FProject->GetProjectDuration();
  FVolumeMapMusics.SetMaxDuration(Max);
  FVolumeMapRecords.SetMaxDuration(Max);
  // The lanes keep pointers to members of this object and must not draw through them once it is
  // destroyed. They are set on each call, so a lane created later is connected by the next one.
  if (TTimeLineBlock* Block = FTimeLine->TimeLineBlock.get()) {
    if (Block->LayerMusic) Block->LayerMusic->VolumeControlMain = &FVolumeMapMusics;
    if (Block->LayerRecords) Block->LayerRecords->VolumeControlMain = &FVolumeMapRecords;
  }
}

void TActionsMusic::UpdatePopupMenu(QMenu* Menu, bool TimeLineView, bool ForMusic, bool CanPaste) {
  if (!Menu || !FTimeLine || !FTimeLine->TimeLineBlock) return;
  auto Item = [Menu](const char* Name) { return Menu->findChild<QAction*>(QString::fromLatin1(Name)); };
  // An item the menu lacks is skipped. An empty optional leaves that state as it is, and an empty
  // caption keeps the present text.
  auto Set = [&](const char* Name, std::optional<bool> Visible, std::optional<bool> Enabled, const QString& Caption = {}) {
    if (QAction* A = Item(Name)) {
      if (Visible) A->setVisible(*Visible);
      if (Enabled) A->setEnabled(*Enabled);
      if (!Caption.isEmpty()) A->setText(Caption);
    }
  };
  TTimeLineEx& TL = *FTimeLine;
  TTimeLineLayerTracks* Lane = ForMusic ? TL.TimeLineBlock->LayerMusic.get() : TL.TimeLineBlock->LayerRecords.get();
  const TTrackList& Tracks = ForMusic ? TL.LayerMusic() : TL.LayerRecords();
  const bool HasClips = TL.FrameList().Count() > 0;
  const bool Selected = (ForMusic ? TL.TrackIndex() : TL.RecordIndex()) != -1;
  // The volume points are offered over a track of the timeline view, a point under the mouse to be
  // deleted, a place without one to get one.
  bool OnTrack = false, OnPoint = false;
  if (TimeLineView && Lane) {
    const TPoint P = TL.SenderPopupMenuLastMousePos;
    int32_t Index = -1;
    int64_t Time = 0;
    Lane->GetTrackFromPos(P, Index, Time);
    // Read after GetTrackFromPos, so that it belongs to the position just tested.
    const THitTestInfoTrack& Hit = Lane->LastHitTestInfo();
    OnPoint = Hit.IsSoundMarker && Hit.SoundMarkerIndex != -1;
    // A place on a volume point does not count as on the track, so adding and deleting a point are
    // never enabled together.
    OnTrack = P.X > 0 && Index >= 0 && Index < Tracks.Count() && !OnPoint;
  }
  Set("ItemMusicCollection", ForMusic, ForMusic && HasClips);
  // For music, ItemAddMusic below carries the add-file caption, so this item is hidden; for voice
  // that one becomes the microphone item and this one is shown.
  Set("ItemAddAudioFile", !ForMusic, HasClips, ForMusic ? QString() : QStringLiteral("Добавить аудиофайл"));
  Set("PMItemCutAudio", {}, Selected);
  Set("ItemAddMusic", {}, HasClips,
      ForMusic ? QStringLiteral("Добавить аудиофайл") : QStringLiteral("Добавить запись с микрофона"));
  Set("ItemClearAudio", {}, Tracks.Count() > 0,
      ForMusic ? QStringLiteral("Очистить звуковую дорожку") : QStringLiteral("Очистить дорожку голосовых комментариев"));
  Set("ItemDeleteAudio", {}, Selected,
      ForMusic ? QStringLiteral("Удалить аудиофайл") : QStringLiteral("Удалить запись с микрофона"));
  for (const char* Name : {"ItemSep1", "ItemAddSoundMarker", "ItemDelSoundMarker"}) Set(Name, TimeLineView, {});
  Set("ItemAddSoundMarker", {}, OnTrack);
  Set("ItemDelSoundMarker", {}, TimeLineView && OnPoint);
  Set("ItemResetSoundMarker", {}, OnTrack);
  Set("ItemInfoAudioFile", {}, TL.TrackIndex() != -1 || TL.RecordIndex() != -1);
  for (const char* Name : {"ItemCutAudio", "ItemCopyClpbrdAudio", "ItemCopyAudio"}) Set(Name, {}, Selected);
  Set("ItemPasteAudio", {}, CanPaste);
  // The same menu can serve either lane, so the Tag is written on each opening; one left from the
  // other lane would misdirect the command.
  for (const char* Name : {"ItemAddMusic", "ItemClearAudio", "ItemDeleteAudio", "ItemAddSoundMarker", "ItemDelSoundMarker",
                           "ItemInfoAudioFile", "ItemCutAudio", "ItemCopyClpbrdAudio", "ItemPasteAudio", "ItemCopyAudio"})
    if (QAction* A = Item(Name)) A->setProperty("Tag", ForMusic ? 1 : 0);
}
