// The music and voice lanes' logic of a project: the lanes' main volume envelopes and their length.
#pragma once

#include <cstdint>

#include "Units/timeline/VlmAudioUtils.h"

class QMenu;
class TTimeLineEx;
class TProjectSplicer;

class TActionsMusic {
public:
  // TimeLine: the project's timeline; Project: the project whose length bounds the envelopes (either
  // may be null: nothing of it is read then).
  TActionsMusic(TTimeLineEx* TimeLine, TProjectSplicer* Project);
  TActionsMusic(const TActionsMusic&) = delete;
  TActionsMusic& operator=(const TActionsMusic&) = delete;

  // A lane's length (ms): the sum over its tracks of the silence before each and its cut part.
  int64_t GetMusicsDuration() const;
  int64_t GetRecordsDuration() const;
  // Both main envelopes get the project's length as their maximum duration, or, with an empty
  // storyboard, the longer of the two lanes; and the lanes draw them.
  void UpdateVolumeMapMaxDuration();

  // Prepares the lane pop-up Menu (its items by object name) for the music lane (ForMusic) or the
  // voice lane: what is shown, enabled and named, and the Tag (1 music, 0 voice) the commands read.
  // TimeLineView: the menu was opened over the timeline view (the volume-point items need it);
  // CanPaste: the clipboard holds copied tracks and the start window is not shown.
  void UpdatePopupMenu(QMenu* Menu, bool TimeLineView, bool ForMusic, bool CanPaste);

  TVolumeMapControl FVolumeMapMusics;
  TVolumeMapControl FVolumeMapRecords;

private:
  TTimeLineEx* FTimeLine;
  TProjectSplicer* FProject;
};
