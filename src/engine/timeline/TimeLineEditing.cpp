/*
 * Carries the edits of clips, layer tracks and music pieces through to one another, so that
 * deleting, moving or speeding up a stretch of the timeline keeps the rest in step. The functions
 * hold no state and work directly on the lists they are given. Layer tracks store absolute times,
 * so each shift is written into both of their cuts. Music pieces are chained by the silence before
 * them, so a change to one silence moves the pieces after it as well. Callbacks, where given, run
 * before a clip moves or a layer is removed, or take over the raising of levels.
 */
#include "engine/timeline/TimeLineEditing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/timeline/VolumeEnvelope.h"
#include "platform/base/MathUtils.h"

namespace tledit {

// A given callback replaces the built-in raise entirely, so it has to move the levels itself.
void RaiseLevels(TlayersList& Layers, int32_t StartLevel, const TLayersIncLevelProc& LayersIncLevel) {
  if (LayersIncLevel) {
    LayersIncLevel(StartLevel);
    return;
  }
  IncLayerLevels(Layers, StartLevel, false, -1);
}

// The callback runs first because it receives the track while that is still in the list.
void RemoveLayer(TlayersList& Layers, int32_t Index, const TBeforeDelLayerEvent& OnBeforeDelLayer) {
  if (OnBeforeDelLayer) OnBeforeDelLayer(Layers.GetLayer(Index));
  Layers.DelLayer(Index);
}

// The term of clip I in the start of the clips after it.
double PreviusTerm(const TFrameList& Frames, int32_t I) {
  // A transition belongs to the clip before it, and its length is split evenly between the two
  // clips. The first clip has no incoming half and the last has no outgoing one. Three clips of
  // 4000 with transitions of 2000 give the terms 3000, 2000 and 3000, so they start at 0, 3000 and
  // 5000.
  const int32_t C = Frames.Count();
  const TFrame& F = *Frames.GetFrame(I);
  if (I == 0) return C > 1 ? F.Duration() - F.EffectDuration() / 2.0 : static_cast<double>(F.Duration());
  const double Prev = Frames.GetFrame(I - 1)->EffectDuration() / 2.0;
  if (I == C - 1) return F.Duration() - Prev;
  return F.Duration() - Prev - F.EffectDuration() / 2.0;
}

int64_t HalfRounded(int32_t V) { return Round(V / 2.0); }

}  // namespace tledit

using namespace tledit;

// A speed that is zero, negative, infinite or NaN counts as 1.0, so callers can divide by the
// result.
double EffectiveSpeed(double Speed) { return std::isfinite(Speed) && Speed > 0 ? Speed : 1.0; }

// Sums the terms of the clips before Frame, without regard to speed. A clip that is not in the
// list gives 0, since the loop does not run for a negative index.
double GetPreviusDuration(const TFrameList& Frames, const TFrame* Frame) {
  const int32_t N = Frames.IndexOf(Frame);
  double Sum = 0;
  for (int32_t I = 0; I < N; ++I) Sum += PreviusTerm(Frames, I);
  return Sum;
}

// The room for a transition after clip Index is the smaller of what that clip and the next one can
// give, and is not negative. The flag passed for a clip says that a neighbour exists on its other
// side with no transition between them. The last clip is limited by its own side alone.
int64_t FrameTransitionRoom(const TFrameList& Frames, int32_t Index) {
  const TFrame* F = Frames.GetFrame(Index);
  if (!F) return 0;
  const TFrame* Before = Frames.GetFrame(Index - 1);
  int64_t Room = TransitionSide(F->Duration(), Before && Before->EffectDuration() <= 0);
  if (const TFrame* Next = Frames.GetFrame(Index + 1))
    Room = std::min(Room, TransitionSide(Next->Duration(), Frames.GetFrame(Index + 2) && Next->EffectDuration() <= 0));
  return std::max<int64_t>(Room, 0);
}

// Gives the same starts as GetPreviusDuration for each clip, but in one pass with a running sum.
std::vector<double> GetPreviusDurations(const TFrameList& Frames) {
  std::vector<double> Out(static_cast<size_t>(Frames.Count()));
  double Sum = 0;
  for (int32_t I = 0; I < Frames.Count(); ++I) {
    Out[static_cast<size_t>(I)] = Sum;
    Sum += PreviusTerm(Frames, I);
  }
  return Out;
}

// Unlike GetPreviusDurations, this scales each duration by speed and takes off the whole
// transition rather than halves. A clip of 4000 at speed 2 with a transition of 500 puts the next
// start 1500 later.
std::vector<double> GetClipLaneStarts(const TFrameList& Frames) {
  std::vector<double> Out(static_cast<size_t>(Frames.Count()));
  double Sum = 0;
  for (int32_t I = 0; I < Frames.Count(); ++I) {
    Out[static_cast<size_t>(I)] = Sum;
    const TFrame& F = *Frames.GetFrame(I);
    Sum += F.Duration() / EffectiveSpeed(F.Speed()) - F.EffectDuration();
  }
  return Out;
}

bool DelFrameKeepingSelection(TFrameList& Frames, TFrame* Frame) {
  const int32_t Index = Frames.IndexOf(Frame);
  if (Index < 0) return false;
  // Read before the deletion, because the index has to be compared with the old positions. With
  // clip 3 selected, deleting clip 1 sets the index to 2, which is the same clip.
  const int32_t Selected = Frames.LastSelectIndex();
  Frames.DelFrame(Index);
  if (Selected == Index)
    Frames.SetLastSelectIndex(-1);
  else if (Selected > Index)
    Frames.SetLastSelectIndex(Selected - 1);
  return true;
}

// Turns a stored index that no longer fits the list into -1.
int32_t SelectedFrameIndex(const TFrameList& Frames) {
  const int32_t Index = Frames.LastSelectIndex();
  return Index >= 0 && Index < Frames.Count() ? Index : -1;
}

// Moves the selected clips as one block. NewIndex is the block's first position when it goes left
// and its last when it goes right. The callback runs before every single move, with the indexes
// valid at that moment. The result is false on every path.
bool MoveSelection(TFrameList& Frames, int32_t OldIndex, int32_t NewIndex, const TBeforeMoveFrameEvent& OnBeforeMoveFrame) {
  const int32_t C = Frames.Count();
  auto Move = [&](int32_t From, int32_t To) {
    if (OnBeforeMoveFrame) OnBeforeMoveFrame(From, To);
    Frames.MoveFrame(From, To);
  };
  auto Selected = [&](int32_t I) { return Frames.GetFrame(I)->Select(); };
  int32_t S = 0;
  for (int32_t I = 0; I < C; ++I) S += Selected(I) ? 1 : 0;
  if (S == 1) {
    Move(OldIndex, NewIndex);
    return false;
  }
  // With everything selected there is nothing to move past.
  if (S == C || OldIndex < 0 || OldIndex >= C) return false;
  // Gather the selection around the dragged clip.
  int32_t Pos = OldIndex - 1;
  // Walks away from the dragged clip, so a move shifts only positions already visited. With A, C
  // and E selected in A B C D E and C dragged, the two loops give B A C E D, a run from 1 to 3.
  for (int32_t I = OldIndex - 1; I >= 0; --I)
    if (Selected(I)) Move(I, Pos--);
  const int32_t RunStart = Pos + 1;
  Pos = OldIndex + 1;
  for (int32_t I = OldIndex + 1; I < C; ++I)
    if (Selected(I)) Move(I, Pos++);
  const int32_t RunEnd = Pos - 1;
  if (NewIndex < OldIndex) {
    NewIndex = std::max(NewIndex, 0);
    if (NewIndex >= RunStart) return false;  // already there
    // Going left, the clips are taken from the front, so those still to come keep their indexes
    // and the block keeps its order.
    for (int32_t I = 0; I < C; ++I)
      if (Selected(I)) Move(I, NewIndex++);
  } else {
    NewIndex = std::min(NewIndex, C - 1);
    if (NewIndex <= RunEnd) return false;
    // Going right needs the reverse order for the same reason. In the example above, a NewIndex of
    // 4 turns B A C E D into B D A C E.
    for (int32_t I = C - 1; I >= 0; --I)
      if (Selected(I)) Move(I, NewIndex--);
  }
  return false;
}

// Adjusts the layers for the removal of Frame, which must still be in Frames, since its start and
// its neighbours are read from there. Null does nothing.
void DelLayersToFrameItem(TlayersList& Layers, const TFrameList& Frames, const TFrame* Frame,
                          const TBeforeDelLayerEvent& OnBeforeDelLayer) {
  if (!Frame) return;
  const int32_t Idx = Frames.IndexOf(Frame);
  const int32_t C = Frames.Count();
  const int64_t A = Round(GetPreviusDuration(Frames, Frame));
  // A to E is the span of the clip: its start, then its trimmed length at its speed.
  const int64_t B = Trunc((int64_t{Frame->CutRight()} - Frame->CutLeft()) / EffectiveSpeed(Frame->Speed()));
  int64_t Cc = 0, D = 0;
  const TFrame* Prev = Idx > 0 ? Frames.GetFrame(Idx - 1) : nullptr;
  // Cc and D are the outgoing and incoming half transitions. They stay 0 for the last clip.
  if (Idx != C - 1) {
    D = Prev ? HalfRounded(Prev->EffectDuration()) : 0;
    Cc = HalfRounded(Frame->EffectDuration());
  }
  const int64_t E = A + B;
  // Runs backwards so that a removal does not shift the indexes still to visit.
  for (int32_t K = Layers.Count() - 1; K >= 0; --K) {
    TLayerTrack* L = Layers.GetLayer(K);
    // Layers lying within the clip go with it, and removing the only clip clears them all.
    if ((L->CutBegin >= A && L->CutEnd <= E - Cc) || C <= 1) {
      RemoveLayer(Layers, K, OnBeforeDelLayer);
      continue;
    }
    bool Changed = true;
    if (A <= L->CutBegin && L->CutBegin < E && L->CutEnd > E) {
      const int64_t Len = L->CutEnd - L->CutBegin;
      // The layer outlives the clip, so it slides left with its length kept.
      L->CutBegin = L->CutBegin - B + Cc + D;
      L->CutEnd = L->CutBegin + Len;
    } else if (L->CutBegin < A && A < L->CutEnd && L->CutEnd <= E - Cc) {
      L->CutEnd = Idx == 0 || !Prev ? A : A + HalfRounded(Prev->EffectDuration());
    } else if (L->CutBegin < A && L->CutEnd > E - Cc) {
      // The layer spans the clip and loses the time the timeline loses. With B 4000 and both
      // halves 1000, an end at 8000 becomes 6000.
      L->CutEnd = L->CutEnd - B + Cc + D;
    } else if (L->CutBegin >= E) {
      L->CutBegin += -B + 2 * Cc;
      L->CutEnd += -B + 2 * Cc;
    } else {
      Changed = false;
    }
    if (Changed) Layers.LayerLevelAutoCorrect(L);
    // A shift can push a layer before zero. One from -3500 to 1000 is trimmed to start at 0, and
    // one that ends at or before 0 is removed.
    if (L->CutBegin < 0) {
      if (L->CutEnd > 0)
        L->CutBegin = 0;
      else
        RemoveLayer(Layers, K, OnBeforeDelLayer);
    }
  }
}

// A layer that starts inside the half-open interval is removed even if it reaches past TimeEnd.
// One that starts earlier is shortened. Later ones move only with FlagMove.
void DelLayersToTimeInterval(TlayersList& Layers, int64_t TimeStart, int64_t TimeEnd, bool FlagMove,
                             int64_t TimeTransition, const TBeforeDelLayerEvent& OnBeforeDelLayer) {
  for (int32_t K = 0; K < Layers.Count();) {
    TLayerTrack* L = Layers.GetLayer(K);
    if (TimeStart <= L->CutBegin && L->CutBegin < TimeEnd) {
      RemoveLayer(Layers, K, OnBeforeDelLayer);
      // The next track has taken this index, so K must not advance.
      continue;
    }
    if (L->CutBegin < TimeStart && TimeStart < L->CutEnd) {
      if (L->CutEnd <= TimeEnd)
        L->CutEnd = TimeStart;
      else
        L->CutEnd -= TimeEnd - TimeStart;
      // The video cuts count in thousandths of the layer's time unit, hence the factor. The source
      // end has to follow the shortened layer.
      if (auto* V = dynamic_cast<TVideoLayerTrack*>(L)) V->VideoCutEnd = V->VideoCutBgn + (L->CutEnd - L->CutBegin) * 1000;
    } else if (L->CutBegin >= TimeEnd && FlagMove) {
      // For an interval from 2000 to 5000 and a transition of 1000 the shift is 3500, so a layer
      // at 6000 lands at 2500.
      const int64_t Shift = (TimeEnd - TimeStart) + TimeTransition / 2;
      L->CutBegin -= Shift;
      L->CutEnd -= Shift;
    }
    ++K;
  }
}

// Hands ownership of the layers that start in the interval to List, in their list order, so
// BackMoveLayers can put them back later.
void ExtractLayersToInterval(TlayersList& Layers, std::vector<std::unique_ptr<TLayerTrack>>* List,
                             int64_t TimeStart, int64_t TimeEnd) {
  if (!List) return;
  for (int32_t K = 0; K < Layers.Count();) {
    const TLayerTrack* L = Layers.GetLayer(K);
    if (TimeStart <= L->CutBegin && L->CutBegin < TimeEnd)
      List->push_back(Layers.ExtractLayer(K));
    else
      ++K;
  }
}

// Puts extracted layers back, lifting each one to the first free level above when its place is
// taken. ChangeMaxLevel reports whether a layer had to go above the highest level. Null entries
// are skipped.
void BackMoveLayers(TlayersList& Layers, std::vector<std::unique_ptr<TLayerTrack>>&& List, bool& ChangeMaxLevel,
                    const TLayersIncLevelProc& LayersIncLevel) {
  ChangeMaxLevel = false;
  for (auto& L : List) {
    if (!L) continue;
    // Read again for each layer, because one put back earlier may have raised the maximum.
    const int32_t H = Layers.GetMaxLevel();
    if (Layers.GetOverlayLayerLevelFirstIndex(L.get(), -1) != -1) {
      do {
        ++L->Level;
      } while (L->Level <= H && Layers.GetOverlayLayerLevelFirstIndex(L.get(), -1) != -1);
      // No level up to H was free. With H 2 and levels 1 and 2 taken, a layer from level 1 ends on
      // 3, and levels from 4 up are raised.
      if (L->Level > H) {
        ChangeMaxLevel = true;
        RaiseLevels(Layers, L->Level + 1, LayersIncLevel);
      }
    }
    Layers.AppendLayer(std::move(L));
  }
  List.clear();
}

// Shifts the layers starting at or after TimeStart, then resolves collisions at the new times by
// climbing levels as BackMoveLayers does.
void MoveLayers(TlayersList& Layers, int64_t TimeStart, int64_t TimeMove, const TLayersIncLevelProc& LayersIncLevel) {
  for (int32_t K = Layers.Count() - 1; K >= 0; --K) {
    TLayerTrack* L = Layers.GetLayer(K);
    if (L->CutBegin < TimeStart) continue;
    L->CutBegin += TimeMove;
    L->CutEnd += TimeMove;
    const int32_t H = Layers.GetMaxLevel();
    if (Layers.GetOverlayLayerLevelFirstIndex(L, -1) == -1) continue;
    do {
      ++L->Level;
    } while (L->Level <= H && Layers.GetOverlayLayerLevelFirstIndex(L, -1) != -1);
    if (L->Level > H) RaiseLevels(Layers, L->Level + 1, LayersIncLevel);
  }
}

// Changes times only; unlike MoveLayers it does not look for a free level.
void MoveLayersInInterval(TlayersList& Layers, int64_t TimeStart, int64_t TimeEnd, int64_t TimeMove) {
  for (int32_t K = 0; K < Layers.Count(); ++K) {
    TLayerTrack* L = Layers.GetLayer(K);
    if (TimeStart <= L->CutBegin && L->CutBegin < TimeEnd) {
      L->CutBegin += TimeMove;
      L->CutEnd += TimeMove;
    }
  }
}

// Rescales the layers that start over a clip when its speed changes, measuring from TimeStart.
// With an interval from 1000 to 5000 and speed going from 1 to 2, a layer from 3000 to 6000
// becomes 2000 to 4000.
void MoveLayersForSpeed(TlayersList& Layers, int64_t TimeStart, int64_t TimeEnd, double SpeedOld, double SpeedNew) {
  const double Old = EffectiveSpeed(SpeedOld);
  const double New = EffectiveSpeed(SpeedNew);
  for (int32_t K = Layers.Count() - 1; K >= 0; --K) {
    TLayerTrack* L = Layers.GetLayer(K);
    if (!(TimeStart <= L->CutBegin && L->CutBegin < TimeEnd)) continue;
    // The part beyond TimeEnd does not lie over the clip, so it keeps its length and is added back
    // unscaled.
    const int64_t Rest = L->CutEnd > TimeEnd ? L->CutEnd - TimeEnd : 0;
    const int64_t E = std::min(L->CutEnd, TimeEnd);
    L->CutBegin = TimeStart + Trunc(static_cast<double>(L->CutBegin - TimeStart) * Old / New);
    L->CutEnd = TimeStart + Trunc(static_cast<double>(E - TimeStart) * Old / New) + Rest;
  }
}

void MoveTracks(TTrackList& Tracks, int64_t TimeStart, int64_t TimeMove) {
  for (int32_t I = 0; I < Tracks.Count(); ++I)
    if (Tracks.GetOffsetTimeTrack(I) >= TimeStart) {
      // Longer silence here also pushes the later pieces, so changing a second one would move them
      // twice.
      Tracks.GetTrack(I)->SilenceDuration += TimeMove;
      return;
    }
}

// Both intervals are half-open, so a layer that ends exactly at TimeStart does not count.
bool LayersInTimeInterval(const TlayersList& Layers, int64_t TimeStart, int64_t TimeEnd) {
  for (int32_t K = 0; K < Layers.Count(); ++K) {
    const TLayerTrack* L = Layers.GetLayer(K);
    if (L && L->CutBegin < TimeEnd && TimeStart < L->CutEnd) return true;
  }
  return false;
}

bool TracksInTimeInterval(const TTrackList& Tracks, int64_t TimeStart, int64_t TimeEnd) {
  int64_t Pos = 0;
  for (int32_t I = 0; I < Tracks.Count(); ++I) {
    const TMusicTrack* T = Tracks.GetTrack(I);
    // The silence is not part of the piece. A silence of 1000 and a cut of 2000 at position 0
    // occupy 1000 to 3000.
    const int64_t S = Pos + T->SilenceDuration, E = S + T->GetCutDuration();
    if (S < TimeEnd && TimeStart < E) return true;
    Pos = E;
  }
  return false;
}

// A track that begins inside the project is cut at its end, while one that begins at or after the
// end keeps its full length. With ProjectEnd 10000 and length 5000, a begin of 8000 gives 10000
// and a begin of 12000 gives 17000. A negative length counts as 0.
int64_t NewLayerTrackEnd(int64_t Begin, int64_t Length, int64_t ProjectEnd) {
  const int64_t End = Begin + std::max<int64_t>(0, Length);
  return Begin < ProjectEnd ? std::min(End, ProjectEnd) : End;
}

void DelTracksToTimeInterval(TTrackList& Tracks, int64_t TimeStart, int64_t TimeEnd, bool FlagMove) {
  // Every track keeps the start it had before any change; what a change takes away before a later
  // track is handed to that track's silence, so the later starts stay true.
  std::vector<TMusicTrack*> Orig;
  std::vector<int64_t> Starts;
  int64_t Pos = 0;
  for (int32_t I = 0; I < Tracks.Count(); ++I) {
    TMusicTrack* T = Tracks.GetTrack(I);
    Orig.push_back(T);
    Starts.push_back(Pos + T->SilenceDuration);
    Pos += T->SilenceDuration + T->GetCutDuration();
  }
  for (size_t J = 0; J < Orig.size(); ++J) {
    TMusicTrack* T = Orig[J];
    const int32_t Idx = Tracks.IndexOf(T);
    const int64_t S = Starts[J];
    const int64_t Len = T->GetCutDuration();
    TMusicTrack* Next = Tracks.GetTrack(Idx + 1);
    if (S + Len <= TimeStart) continue;
    if (S < TimeStart && S + Len <= TimeEnd) {
      T->CutEnd = T->CutBegin + (TimeStart - S);
      // The lost tail becomes silence of the next piece. For the interval 2000 to 5000, a piece
      // from 1000 to 4000 keeps 1000 and hands on 2000.
      if (Next) Next->SilenceDuration += S + Len - TimeStart;
      continue;
    }
    // The piece spans the interval and is split in two. The second half follows without silence,
    // so later pieces move left by the interval's length whatever FlagMove says.
    if (S < TimeStart) {
      auto Rest = std::make_unique<TMusicTrack>(&Tracks);
      Rest->FileName = T->FileName;
      Rest->Duration = T->Duration;
      Rest->FaderOut = T->FaderOut;
      Rest->VolumeTrack = T->VolumeTrack;
      Rest->VolumeMapControl->Assign(T->VolumeMapControl.get());
      Rest->SilenceDuration = 0;
      Rest->FaderIn = 0;
      // Must be worked out before T is shortened below, because it reads the old cuts. A piece
      // from 1000 to 8000 with CutBegin 0 leaves 0 to 1000 and 4000 to 7000 for the interval 2000
      // to 5000.
      Rest->CutBegin = T->CutBegin + (TimeEnd - S);
      Rest->CutEnd = T->CutEnd;
      T->CutEnd = T->CutBegin + (TimeStart - S);
      T->FaderOut = 0;
      Tracks.InsertTrack(Idx + 1, std::move(Rest), true);
      return;
    }
    if (S < TimeEnd && S + Len > TimeEnd) {
      // Drops the head and pulls the remainder back to TimeStart. A piece at 3000 loses 2000 of
      // its head and 1000 of silence for the same interval.
      T->CutBegin += TimeEnd - S;
      T->FaderIn = 0;
      T->SilenceDuration -= S - TimeStart;
      return;
    }
    if (S < TimeEnd) {
      // Both values have to be handed on before the piece is deleted.
      if (Next) Next->SilenceDuration += T->SilenceDuration + Len;
      Tracks.DelTrack(Idx, true);
      continue;
    }
    // The remaining earlier pieces end by TimeStart, so this silence covers at least the interval.
    // Shortening it closes the gap for this piece and those after it, which is why the loop can
    // stop.
    if (FlagMove) T->SilenceDuration -= TimeEnd - TimeStart;
    return;
  }
}

// A negative TimeMore turns the time filter off; otherwise the track must begin strictly after it.
// A level at the 32-bit maximum stays, since raising it would overflow.
void IncLayerLevels(TlayersList& Layers, int32_t StartLevel, bool OnlyStartLevel, int64_t TimeMore) {
  for (int32_t I = 0; I < Layers.Count(); ++I) {
    TLayerTrack* T = Layers.GetLayer(I);
    const bool onLevel = OnlyStartLevel ? T->Level == StartLevel : T->Level >= StartLevel;
    if (onLevel && (TimeMore < 0 || T->CutBegin > TimeMore) && T->Level < INT32_MAX) ++T->Level;
  }
}

// Closes the gap left by a level, so level 3 becomes 2 when DelLevel is 2. With
// BreakExistLayersToLevel a single track still on that level stops the change; without it such
// tracks drop one level too. Level 0 is the floor.
void DelLayerLevel(TlayersList& Layers, int32_t DelLevel, bool BreakExistLayersToLevel) {
  if (BreakExistLayersToLevel)
    for (int32_t I = 0; I < Layers.Count(); ++I)
      if (Layers.GetLayer(I)->Level == DelLevel) return;
  for (int32_t I = 0; I < Layers.Count(); ++I)
    if (TLayerTrack* T = Layers.GetLayer(I); T->Level >= DelLevel && T->Level > 0) --T->Level;
}
