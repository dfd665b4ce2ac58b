// The list-level edits of the timeline: the start of a clip, moving the selected clips as a block,
// removing, shifting, re-timing and putting back layers around an edited clip or interval, and
// clearing an interval of a music or voice list. The timeline control forwards its edits here and
// steps its lanes through the callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/timeline/TimeLineClasses.h"

// Raised before a clip moves from OldIndex to NewIndex.
using TBeforeMoveFrameEvent = std::function<void(int32_t OldIndex, int32_t NewIndex)>;
// Raised before a layer is removed and freed; the handler releases what the layer holds.
using TBeforeDelLayerEvent = std::function<void(TLayerTrack* Layer)>;
// Raises the lane's layers at or above StartLevel by one level (and sizes the lane). Without it the
// routines raise the tracks of the list themselves.
using TLayersIncLevelProc = std::function<void(int32_t StartLevel)>;

// The list's level steps. IncLayerLevels moves every track on StartLevel (OnlyStartLevel) or on it
// and below, that starts after TimeMore (any start for TimeMore < 0), one level down.
// DelLayerLevel closes level DelLevel: every track on it or below, above level 0, moves one level
// up; with BreakExistLayersToLevel nothing moves while a track lies on DelLevel.
void IncLayerLevels(TlayersList& Layers, int32_t StartLevel, bool OnlyStartLevel, int64_t TimeMore);
void DelLayerLevel(TlayersList& Layers, int32_t DelLevel, bool BreakExistLayersToLevel);

// The speed a length is divided by: values that are not finite or not above 0 count as 1.
double EffectiveSpeed(double Speed);

// The part of a clip of Length ms a transition may take: all of it when the clip meets its
// neighbour on the other side without a transition (Joined: the halves of a split clip), else half.
inline int64_t TransitionSide(int64_t Length, bool Joined) { return Joined ? Length : Length / 2; }
// The longest transition clip Index can hold to the next one by the frames' lengths and
// transitions: its own side and the next clip's; with no next clip, its own side.
int64_t FrameTransitionRoom(const TFrameList& Frames, int32_t Index);

// The start of a clip on the timeline in ms (real, transition halves counted with fractions).
double GetPreviusDuration(const TFrameList& Frames, const TFrame* Frame);
// GetPreviusDuration of every clip in one pass.
std::vector<double> GetPreviusDurations(const TFrameList& Frames);
// Per clip the clip lane's running start: the sum over the clips before it of Duration / speed
// - EffectDuration, before its final truncation.
std::vector<double> GetClipLaneStarts(const TFrameList& Frames);

// Removes and frees Frame, keeping the selected index on the same clip (-1 when it was Frame);
// False when Frame is not in the list.
bool DelFrameKeepingSelection(TFrameList& Frames, TFrame* Frame);
// The selected clip's index, -1 when none or out of the list.
int32_t SelectedFrameIndex(const TFrameList& Frames);

// Moves the selected clips as one run so that it begins (moving left) or ends (moving right) at
// NewIndex; OldIndex is the dragged clip. Always False.
bool MoveSelection(TFrameList& Frames, int32_t OldIndex, int32_t NewIndex, const TBeforeMoveFrameEvent& OnBeforeMoveFrame);

// Removes the layers over a clip that is being removed and closes the gap for the others.
void DelLayersToFrameItem(TlayersList& Layers, const TFrameList& Frames, const TFrame* Frame,
                          const TBeforeDelLayerEvent& OnBeforeDelLayer);
// Removes the layers that start in [TimeStart, TimeEnd), shortens those running into it and,
// with FlagMove, moves the later ones left by the interval and half the transition.
void DelLayersToTimeInterval(TlayersList& Layers, int64_t TimeStart, int64_t TimeEnd, bool FlagMove,
                             int64_t TimeTransition, const TBeforeDelLayerEvent& OnBeforeDelLayer);
// Takes the layers that start in [TimeStart, TimeEnd) out of the list, in order, into List.
void ExtractLayersToInterval(TlayersList& Layers, std::vector<std::unique_ptr<TLayerTrack>>* List,
                             int64_t TimeStart, int64_t TimeEnd);
// Puts extracted layers back, each on a free level; ChangeMaxLevel tells whether a new top level
// was needed.
void BackMoveLayers(TlayersList& Layers, std::vector<std::unique_ptr<TLayerTrack>>&& List, bool& ChangeMaxLevel,
                    const TLayersIncLevelProc& LayersIncLevel);
// Moves the layers that start at or after TimeStart by TimeMove, each onto a free level.
void MoveLayers(TlayersList& Layers, int64_t TimeStart, int64_t TimeMove, const TLayersIncLevelProc& LayersIncLevel);
// Moves the layers that start in [TimeStart, TimeEnd) by TimeMove; levels stay.
void MoveLayersInInterval(TlayersList& Layers, int64_t TimeStart, int64_t TimeEnd, int64_t TimeMove);
// Re-times the layers that start over a clip whose speed changed from SpeedOld to SpeedNew.
void MoveLayersForSpeed(TlayersList& Layers, int64_t TimeStart, int64_t TimeEnd, double SpeedOld, double SpeedNew);
// Lengthens by TimeMove the silence of the first piece that starts at or after TimeStart.
void MoveTracks(TTrackList& Tracks, int64_t TimeStart, int64_t TimeMove);
// Removes the audio in [TimeStart, TimeEnd); with FlagMove what lay after it moves left by the interval.
void DelTracksToTimeInterval(TTrackList& Tracks, int64_t TimeStart, int64_t TimeEnd, bool FlagMove);
// Whether a removal of [TimeStart, TimeEnd) would take or shorten a layer of Layers, or audio of Tracks.
bool LayersInTimeInterval(const TlayersList& Layers, int64_t TimeStart, int64_t TimeEnd);
bool TracksInTimeInterval(const TTrackList& Tracks, int64_t TimeStart, int64_t TimeEnd);
// The end of a new layer's track that starts at Begin and would last Length ms: no later than the
// project's end (ProjectEnd ms) when it starts inside the project; a track that starts at or after
// the end keeps its length.
int64_t NewLayerTrackEnd(int64_t Begin, int64_t Length, int64_t ProjectEnd);
