// The storyboard's mouse: what a point hits, selection by clicks (Shift ranges from the anchor, Ctrl
// toggles), the clip drag with its picture in the drag window, the drop place of drags, scrolling to
// an item and the selection operations the control forwards in storyboard mode.
#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"

namespace {

// A press becomes a drag once the pointer has moved at least this many pixels along either axis:
// (3, 3) is still a click, (4, 0) starts a drag.
constexpr int32_t SbmDragThreshold = 4;

bool SbmOnTile(TStoryBoardMouseMode Mode) { return Mode == sbmImage || Mode == sbmEffect; }

bool SbmOnMusic(TStoryBoardMouseMode Mode) { return Mode == sbmMusic || Mode == sbmMusicAdd; }

// Detaches the clip list's select event for the life of the guard and puts the control's handler
// back, also when the work in between raises an exception.
class TSbmSelectDetach {
public:
  // The destructor puts back the handler held by the control, not the one found here, so the guard
  // needs no saved copy. Both references must outlive it.
  TSbmSelectDetach(TFrameList& Frames, const TTimeLineEx& Control) : FFrames(Frames), FControl(Control) {
    FFrames.OnSelect = {};
  }
  ~TSbmSelectDetach() { FFrames.OnSelect = FControl.OnSelectFrame(); }
  TSbmSelectDetach(const TSbmSelectDetach&) = delete;
  TSbmSelectDetach& operator=(const TSbmSelectDetach&) = delete;

private:
  TFrameList& FFrames;
  const TTimeLineEx& FControl;
};

}  // namespace

// ---- Hit test ----

void TStoryBoardBlock::GetItemAtPos(int32_t X, int32_t Y, int32_t& Index, TStoryBoardMouseMode& Part,
                                    TPoint& Offset) {
  // Cleared first, so a miss reports -1, sbmNone and a zero offset.
  Index = -1;
  Part = sbmNone;
  Offset = TPoint();
  if (!FControl) return;
  const TStoryBoardGeometry G = Geometry();
  const int32_t n = ClipCount();
  if (Y >= G.T && Y <= G.T + G.TH) {
    const int32_t last = std::min(G.LastVisible(), n - 1);
    // Both ends of a tile count as inside, and the first match returns; that gives a shared
    // boundary to the earlier tile.
    for (int32_t i = G.FirstVisible(); i <= last; ++i) {
      const int64_t x = G.TileX(i);
      if (X >= x && X <= x + G.FW) {
        Index = i;
        // The left margin belongs to the picture. With x = 100, LR = 5 and PW = 80, X = 185 is the
        // picture and 186 the transition; X = 100 gives the offset -5.
        Part = X <= x + G.LR + G.PW ? sbmImage : sbmEffect;
        Offset = TPoint(SaturateToInt32(X - x - G.LR), Y - G.T);
        return;
      }
    }
    // Only the tile directly after the last clip answers as a hint frame. Index stays -1, so
    // callers must go by Part.
    if (G.LastVisible() >= n - 1) {
      const int64_t x = G.TileX(n);
      if (X >= x && X <= x + G.FW) {
        Part = sbmHintFrame;
        return;
      }
    }
  }
  const int32_t barTop = G.T + G.TH + G.MB;
  if (FMusicBarVisible && Y >= barTop && Y <= barTop + G.MS) {
    // The button is tested before the tracks and wins where they overlap. Its rectangle comes from
    // the last paint.
    if (FTrackAddButtonRect.Contains(TPoint(X, Y))) {
      Part = sbmMusicAdd;
      return;
    }
    Part = sbmMusic;
    // Brings PaintX and PaintW up to date before the loop reads them.
    LayoutMusicBar();
    // Undoes the scroll and the left arrow's offset: X = 300 with P = 500 and AW = 20 is strip
    // position 780. If no track covers it, Part stays sbmMusic with Index -1.
    const double strip = static_cast<double>(X) + G.P - G.AW;
    const TTrackList& tracks = *FControl->TrackList;
    for (int32_t k = 0; k < tracks.Count(); ++k) {
      const TMusicTrack* t = tracks.GetTrack(k);
      if (t->PaintX <= strip && strip <= t->PaintX + t->PaintW) {
        Index = k;
        break;
      }
    }
  }
}

// ---- Press ----

void TStoryBoardBlock::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // Ends a drag left over from an earlier press, so this one has to pass the drag threshold again.
  SetIsMoving(mmNone);
  TTimeLineEx* c = FControl;
  if (!c) return;
  FMouseDown = TPoint(X, Y);
  FMouseScrollPos = Geometry().P;
  GetItemAtPos(X, Y, FMouseIndex, MouseMode, FMovingPoint);
  FPressed = true;
  if (SbmOnMusic(MouseMode)) {
    // A press on the music bar drops the clip selection. The anchor is reset below, so the next
    // Shift click starts its range at the clicked clip.
    c->DeselectAll(-1);
    TracksMouseDown(Button, Shift, X, Y);
    FMouseFrameLast = -1;
    return;
  }
  c->DeselectTracks();
  TFrameList& frames = *Frames();
  const bool onTile = SbmOnTile(MouseMode) && frames.GetFrame(FMouseIndex);
  const bool dbl = Shift.testFlag(ssDouble);
  if (dbl && Button == mbLeft) {
    if (onTile) {
      // Cleared before the handler is called, so that moves and the release after the double click
      // neither start a drag nor change the selection.
      MouseMode = sbmNone;
      if (c->OnDblClickFrame) c->OnDblClickFrame(c, FMouseIndex);
    } else if (MouseMode == sbmHintFrame) {
      MouseMode = sbmNone;
      if (c->OnDblClickHintFrame) c->OnDblClickHintFrame(c);
    }
    return;
  }
  const bool shift = Shift.testFlag(ssShift), ctrl = Shift.testFlag(ssCtrl);
  if (!onTile) {
    // Only a plain press on empty space clears the selection; a press on the hint tile, or one
    // with Shift or Ctrl, keeps it.
    if (!shift && !ctrl && MouseMode == sbmNone) {
      c->DeselectAll(-1);
      FMouseFrameLast = -1;
    }
    return;
  }
  TFrame* pressed = frames.GetFrame(FMouseIndex);
  if (shift) {
    c->DeselectAll(-1);
    // A missing anchor, or one past the end of the list, becomes the pressed clip. Shift never
    // moves a valid anchor: with anchor 2, clicking 5 selects 2 to 5, then clicking 0 selects 0 to
    // 2.
    if (FMouseFrameLast < 0 || FMouseFrameLast >= frames.Count()) FMouseFrameLast = FMouseIndex;
    const int32_t lo = std::min(FMouseFrameLast, FMouseIndex), hi = std::max(FMouseFrameLast, FMouseIndex);
    {
      // The range is selected silently. The inner scope must end before OnSelect is tested below,
      // because the guard's destructor restores the handler; the whole range then raises one
      // event, for the pressed clip.
      const TSbmSelectDetach detach(frames, *c);
      for (int32_t i = lo; i <= hi; ++i) frames.GetFrame(i)->SetSelect(true);
    }
    if (frames.OnSelect) frames.OnSelect(pressed);
  } else if (ctrl) {
    // The clip becomes the anchor even when this toggles it off.
    pressed->SetSelect(!pressed->Select());
    FMouseFrameLast = FMouseIndex;
  } else {
    // A selected clip keeps the others selected, since the press may begin a drag of the whole
    // group. MouseUp reduces the selection if no drag follows.
    if (pressed->Select()) {
      if (MouseMode == sbmEffect) {
        pressed->SetSelectEffect(true);
      } else if (pressed->SelectEffect()) {
        // The field is cleared directly, without SetSelect, so that the next call goes from
        // unselected to selected although the clip was already selected.
        pressed->FSelect = false;
        pressed->SetSelect(true);
      }
    } else {
      c->DeselectAll(-1);
      if (MouseMode == sbmEffect)
        pressed->SetSelectEffect(true);
      else
        pressed->SetSelect(true);
    }
    FMouseFrameLast = FMouseIndex;
  }
}

void TStoryBoardBlock::TracksMouseDown(TMouseButton Button, TShiftState Shift, int32_t, int32_t) {
  TTimeLineEx* c = FControl;
  // Null for the add button and for a place on the bar without a track; a double click on either
  // asks the host to add a track.
  TMusicTrack* track = MouseMode == sbmMusic ? c->TrackList->GetTrack(FMouseIndex) : nullptr;
  if (track) track->SetSelect(true);
  if (Shift.testFlag(ssDouble) && Button == mbLeft) {
    if (!track) {
      if (c->OnAddTrackClick) c->OnAddTrackClick(c, c->TrackList.get());
    } else if (c->OnTracksDblClick) {
      c->OnTracksDblClick(c);
    }
  }
}

// ---- Move ----

void TStoryBoardBlock::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = FControl;
  if (!c) return;
  if (SbmOnMusic(MouseMode)) {
    TracksMouseMove(Shift, X, Y);
    return;
  }
  if (!FPressed || !SbmOnTile(MouseMode) || !Frames()->GetFrame(FMouseIndex)) return;
  // The threshold holds only until the drag starts, so moving back near the press point does not
  // stop it.
  if (MovingMode == mmNone && std::abs(X - FMouseDown.X) < SbmDragThreshold &&
      std::abs(Y - FMouseDown.Y) < SbmDragThreshold)
    return;
  if (c->MouseButton != mbLeft) return;
  // X is held to the control's width, so a pointer past a side counts as at that edge. Y stays as
  // it is, because MouseUp uses it to tell a drop from a cancelled drag.
  MovingPos = TPoint(std::clamp(X, 0, std::max(0, c->width())), Y);
  if (TFormTimeLineMoving* form = FormTimeLineMovingIfAny()) {
    const QPoint cursor = QCursor::pos();
    // Keeps the grabbed point of the picture near the pointer: cursor (500, 300) with offset (30,
    // 20) puts the window at (466, 276).
    form->move(cursor.x() - FMovingPoint.X - 4, cursor.y() - FMovingPoint.Y - 4);
  }
  SetIsMoving(mmFrameFromComponent);
}

// ---- Release ----

void TStoryBoardBlock::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = FControl;
  if (!c) return;
  if (SbmOnMusic(MouseMode)) {
    TracksMouseUp(Button, Shift, X, Y);
    FPressed = false;
    return;
  }
  TFrameList& frames = *Frames();
  const bool onTile = SbmOnTile(MouseMode) && frames.GetFrame(FMouseIndex);
  const bool dragging = MovingMode == mmFrameFromComponent || MovingMode == mmFrame;
  // Does what MouseDown put off: a plain left click without a drag leaves only the pressed clip
  // selected.
  if (onTile && Button == mbLeft && !Shift.testFlag(ssShift) && !Shift.testFlag(ssCtrl) && MovingMode == mmNone)
    c->DeselectAll(FMouseIndex);
  if (onTile && dragging) {
    TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
    const int32_t pressed = FMouseIndex;
    // A release above or below the control moves nothing and is reported to OnMoveFrames with
    // false.
    if (MovingPos.Y >= 0 && MovingPos.Y <= c->height()) {
      int32_t t = GetMovingFrameIndex();
      // The drop place counts the pressed clip, which leaves its old position. Dragging clip 1
      // onto the right half of clip 3 gives 4, so the target is 3. A result of -1 is raised to 0
      // below.
      if (pressed < t) --t;
      t = std::max(std::min(t, frames.Count() - 1), 0);
      frames.SetLastSelectIndex(t);
      FMouseFrameLast = t;
      // The host takes its undo snapshot once, before the first move that changes the order.
      bool opened = false;
      ::MoveSelection(frames, pressed, t, [c, t, &opened](int32_t OldIndex, int32_t NewIndex) {
        // A step that keeps its index raises no OnBeforeMoveFrames, but is still passed to
        // OnBeforeMoveFrame.
        if (!opened && OldIndex != NewIndex) {
          opened = true;
          if (c->OnBeforeMoveFrames) c->OnBeforeMoveFrames(c, t);
        }
        if (c->OnBeforeMoveFrame) c->OnBeforeMoveFrame(c, OldIndex, NewIndex);
      });
      c->UpdateHorizScrollBar();
      c->InvalidateComponent(false);
      if (c->OnMoveFrames) {
        c->OnMoveFrames(c, t, true);
        if (form) form->hide();
      }
    } else if (c->OnMoveFrames) {
      if (form) form->hide();
      c->OnMoveFrames(c, pressed, false);
    }
  }
  // Must follow the drop, because GetMovingFrameIndex returns -1 once the mode is mmNone.
  SetIsMoving(mmNone);
  FMouseIndex = -1;
  MouseMode = sbmNone;
  FPressed = false;
}

void TStoryBoardBlock::TracksMouseUp(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = FControl;
  if (Shift.testFlag(ssDouble) || MouseMode != sbmMusicAdd) return;
  // The button acts only if the release is still on it, so sliding off cancels the click.
  if (FTrackAddButtonRect.Contains(TPoint(X, Y)) && c->OnAddTrackClick) c->OnAddTrackClick(c, c->TrackList.get());
}

// ---- Drags ----

int32_t TStoryBoardBlock::GetMovingFrameIndex() const {
  if (MovingMode == mmNone) return -1;
  const TStoryBoardGeometry G = Geometry();
  const int64_t X = MovingPos.X;
  const int32_t first = G.FirstVisible();
  const int32_t last = std::min(G.LastVisible(), ClipCount() - 1);
  for (int32_t i = first; i <= last; ++i) {
    const int64_t x = G.TileX(i);
    switch (MovingMode) {
      case mmFrameFromComponent:
      case mmFrame:
        // The left half drops before the tile, the right half after it: with x = 100 and FW = 121,
        // X = 160 gives i and 161 gives i + 1. Anything right of the last tile also drops after
        // it.
        if (X >= x && X <= x + G.FW / 2) return i;
        if (X > x + G.FW / 2 && (X <= x + G.FW || i == last)) return i + 1;
        break;
      case mmFrameWithBorder:
        if (X >= x && X <= x + G.FW) return i;
        break;
      case mmEffect:
        if (X >= x && X < x + G.FW) return i;
        break;
      default:
        return -1;
    }
  }
  return -1;
}

void TStoryBoardBlock::SetIsMoving(TMovingMode Mode) {
  // Lets MouseMove call this on every move without restarting the timer or repainting the drag
  // picture.
  if (Mode == MovingMode) return;
  TTimeLineEx* c = FControl;
  if (c) c->SetScreenCursor(Mode == mmNone ? crDefault : crDrag);
  MovingMode = Mode;
  if (c && c->TimerHelper) {
    c->TimerTag = 1;
    if (Mode != mmNone)
      c->TimerHelper->start();
    else
      c->TimerHelper->stop();
  }
  if (Mode == mmFrameFromComponent) {
    TFormTimeLineMoving* form = FormTimeLineMoving();
    if (!form) return;
    const TBitmap32* multi = c ? c->TimeLineBlock->LayerSlides->MultiForMovingPreview : nullptr;
    // With two or more clips selected, the prepared group picture is shown if there is one;
    // otherwise the pressed clip is painted.
    if (c && c->IsSelect() >= 2 && multi)
      form->Image32.Assign(*multi);
    else
      PaintFrameForMoving(FMouseIndex, form->Image32);
    form->PictureChanged();
    form->ParentForm = QApplication::activeWindow();
    form->show();
  } else if (Mode == mmNone) {
    TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
    if (form && form->isVisible()) {
      form->Image32.SetSize(0, 0);
      form->hide();
    }
  }
}

// ---- Scrolling ----

void TStoryBoardBlock::SetScrollPosition(int64_t Value) {
  // Callers compute in 64 bits; the value is narrowed only here, by saturation instead of
  // wrapping.
  if (FControl && FControl->ScrollBar) FControl->ScrollBar->SetPosition(SaturateToInt32(Value));
}

void TStoryBoardBlock::MoveToFrame(int32_t Index) {
  const int32_t n = ClipCount();
  if (!FControl || Index < 0 || Index >= n) return;
  if (Index == n - 1) {
    SetScrollPosition(FControl->ScrollBar->Max());
    return;
  }
  const TStoryBoardGeometry G = Geometry();
  const int64_t s = int64_t{Index} * G.FW;
  // The blocks area is the whole client rectangle: its left is 0 and its right the width.
  if (s + G.FW + G.AW + G.AW2 > int64_t{G.W} + G.P)
    SetScrollPosition(s + G.FW + G.AW + G.AW2 - G.W);
  else if (s < G.P)
    SetScrollPosition(s);
}

void TStoryBoardBlock::ScrollToRange(int64_t X, int64_t W) {
  const TStoryBoardGeometry G = Geometry();
  // A range wider than the view is cut to it, so scrolling shows its start: X + W - G.W is then X.
  W = std::min<int64_t>(G.W, W);
  if (X + W + G.AW + G.AW2 > int64_t{G.W} + G.P)
    SetScrollPosition(X + W - G.W);
  else if (X < G.P)
    SetScrollPosition(X);
}

void TStoryBoardBlock::MoveToTrack(int32_t Index) {
  if (!FControl) return;
  const TMusicTrack* t = FControl->TrackList->GetTrack(Index);
  if (!t) return;
  LayoutMusicBar();
  ScrollToRange(static_cast<int64_t>(std::nearbyint(t->PaintX)), static_cast<int64_t>(std::nearbyint(t->PaintW)));
}

// ---- Selection ----

bool TStoryBoardBlock::SelectFrame(int32_t Index, bool CallEvent, bool MoveToFrame) {
  TFrameList* frames = Frames();
  if (!FControl || !frames || frames->Count() == 0) return false;
  // An index out of range is clamped here, not refused as in MoveToFrame: 99 among 10 clips
  // selects clip 9.
  Index = std::clamp(Index, 0, frames->Count() - 1);
  FControl->DeselectAll(Index);
  TFrame* clip = frames->GetFrame(Index);
  if (CallEvent) {
    // Deselecting first makes the next call a real change, even for a clip that was already
    // selected.
    clip->SetSelect(false);
    clip->SetSelect(true);
  } else {
    const TSbmSelectDetach detach(*frames, *FControl);
    clip->SetSelect(true);
  }
  FMouseFrameLast = Index;
  if (MoveToFrame) this->MoveToFrame(Index);
  return true;
}

// Exactly one of Layers and Tracks must be given; the other is null.
bool TStoryBoardBlock::SelectListItem(TlayersList* Layers, TTrackList* Tracks, int32_t Index) {
  if (!FControl) return false;
  const int32_t n = Layers ? Layers->Count() : Tracks->Count();
  if (n == 0) return false;
  Index = std::clamp(Index, 0, n - 1);
  FControl->DeselectAll(-1);
  FControl->DeselectTracks();
  double x = 0, w = 0;
  if (Layers) {
    TLayerTrack* layer = Layers->GetLayer(Index);
    layer->SetSelect(true);
    x = layer->PaintX;
    w = layer->PaintW;
  } else {
    TMusicTrack* track = Tracks->GetTrack(Index);
    track->SetSelect(true);
  }
  // Track positions are read only after this call, which recomputes them; layer positions were
  // taken above.
  LayoutMusicBar();
  if (Tracks) {
    const TMusicTrack* track = Tracks->GetTrack(Index);
    x = track->PaintX;
    w = track->PaintW;
  }
  // Converting a double outside the 64-bit range is undefined, so both values are clamped first.
  // The limit also lets x + w, at most 8e18, fit.
  ScrollToRange(static_cast<int64_t>(std::nearbyint(std::clamp(x, -4e18, 4e18))),
                static_cast<int64_t>(std::nearbyint(std::clamp(w, -4e18, 4e18))));
  return true;
}

bool TStoryBoardBlock::SelectLayer(int32_t Index) {
  return FControl && SelectListItem(FControl->LayersList.get(), nullptr, Index);
}

bool TStoryBoardBlock::SelectVideoLayer(int32_t Index) {
  return FControl && SelectListItem(FControl->VideoLayersList.get(), nullptr, Index);
}

bool TStoryBoardBlock::SelectMusic(int32_t Index) {
  return FControl && SelectListItem(nullptr, FControl->TrackList.get(), Index);
}
