// The timeline control's input: mouse presses, moves and releases routed to the active view block,
// the wheel, the keys, the context menus, the storyboard's cursor and balloon hints, the inline
// duration editor and the drags hosts start and stop. No exception leaves a Qt event handler:
// Guard logs it and the control goes on.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/timeline/StoryBoardBlock.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineBlockTracks.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"
#include "controls/NumberEdits.h"
#include "platform/base/FormatSettings.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/CustomHint.h"

namespace {

// Qt gives wheel turns in eighths of a degree, so the usual 15-degree notch is 15 * 8 = 120.
constexpr int32_t TlxInWheelStep = 120;
// The editor keeps durations up to 999:59:59.
constexpr int64_t TlxInEditorMaxMs = 3599999000LL;
// The storyboard editor widens a narrow length text to at least this many pixels.
constexpr int32_t TlxInEditorMinGap = 52;

// Any button not listed, Qt::NoButton included, is taken as the left one.
TMouseButton TlxInButtonOf(Qt::MouseButton Button) {
  switch (Button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    case Qt::BackButton: return mbExtra1;
    case Qt::ForwardButton: return mbExtra2;
    default: return mbLeft;
  }
}

// Qt gives fractional positions; toPoint rounds to the nearest pixel rather than cutting off.
TPoint TlxInPointOf(const QPointF& P) {
  const QPoint p = P.toPoint();
  return TPoint(p.x(), p.y());
}

// The index a step of the arrow keys starts from: the list's selected index when that item is
// selected, else the first selected item; -1 when none is selected.
template <class TList, class TGet>
int32_t TlxInSelectedIndex(const TList& List, int32_t LastSelect, TGet Get) {
  // LastSelect may be -1 or left over from a longer list, so its range is checked before Get is
  // called. Get must give a non-null item for 0..Count-1.
  const int32_t n = List.Count();
  if (LastSelect >= 0 && LastSelect < n && Get(LastSelect)->Select()) return LastSelect;
  for (int32_t i = 0; i < n; ++i)
    if (Get(i)->Select()) return i;
  return -1;
}

}  // namespace

// ---- Mouse ----

void TTimeLineEx::DoMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // Focus held by the inline editor does not count as the control's own, so a press beside the
  // editor takes it back.
  if (!hasFocus() && isEnabled()) setFocus();
  FLastMouseMove = TPoint(X, Y);
  MouseButton = Button;
  // A press starts out as a possible click. DoMouseMove withdraws it once the pointer has gone too
  // far, and DoMouseUp reports what is left. The second press of a double click does not qualify.
  FClickCandidate = Button == mbLeft && !Shift.testFlag(ssDouble);
  FPressPoint = TPoint(X, Y);
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
  // The block that takes the press is remembered, so the moves and the release of this press reach
  // the same one.
  FActiveBlock = ActiveBlock();
  FActiveBlock->MouseDown(Button, Shift, X, Y);
  // Only a plain left press opens the editor or arms a button; with Shift, Ctrl or Alt held the
  // press is left to the block alone.
  if (FMode == tlmStoryBoard && Button == mbLeft && !(Shift & (ssShift | ssCtrl | ssAlt))) {
    const TPoint P(X, Y);
    const TFrameImageInfo* timeHit = nullptr;
    const TFrameImageInfo* effectHit = nullptr;
    // The first tile hit ends the search, and within a tile the clip length is tested before the
    // transition length.
    for (const TFrameImageInfo& tile : CurrentFrames) {
      if (tile.FrameTimeRect.Contains(P)) {
        timeHit = &tile;
        break;
      }
      if (tile.EffectTimeRect.Contains(P)) {
        effectHit = &tile;
        break;
      }
    }
    if (timeHit) {
      // A copy, because timeHit points into CurrentFrames, and opening the editor moves the focus,
      // which can run handlers that rebuild the tiles.
      const TFrameImageInfo tile = *timeHit;
      ShowFrameEditor(tile, false);
      // The block gets a release at once, so that the press does not go on as a drag underneath
      // the editor. DoMouseUp still passes on the real release later.
      FActiveBlock->MouseUp(Button, Shift, X, Y);
    } else if (effectHit) {
      const TFrameImageInfo tile = *effectHit;
      ShowFrameEditor(tile, true);
    } else {
      // The press only arms the star and text buttons. DoMouseUp fires the event if the release is
      // over such a button too, so sliding off cancels it.
      ClickStar = std::any_of(CurrentFrames.begin(), CurrentFrames.end(),
                              [&](const TFrameImageInfo& t) { return t.FrameStarButtonRect.Contains(P); });
      ClickText = std::any_of(CurrentFrames.begin(), CurrentFrames.end(),
                              [&](const TFrameImageInfo& t) { return t.FrameTextButtonRect.Contains(P); });
    }
  }
  // A double press does not count as a held button: moves after it are treated as hovering, and
  // the wave extraction is not paused.
  FMouseDown = !Shift.testFlag(ssDouble);
  BallonHint->HideHint();
  // Paired with the resume in DoMouseUp, which hangs on the same FMouseDown flag.
  if (FMouseDown) WavesPauseExtract();
  InvalidateComponent(true);
}

void TTimeLineEx::DoMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  const TPoint previous = FLastMouseMove;
  const TPoint P(X, Y);
  FLastMouseMove = P;
  // The distance is the sum of both axes. With a start distance of 10, a press at (100, 50) is
  // still a click at (106, 53), a distance of 9, but not at (107, 54), a distance of 11. Coming
  // back does not restore it.
  if (FClickCandidate && std::abs(X - FPressPoint.X) + std::abs(Y - FPressPoint.Y) > QApplication::startDragDistance())
    FClickCandidate = false;
  // While the left button is held, the moves belong to the block that took the press. Otherwise
  // only the timeline block follows them; hovering over the storyboard is handled by UpdateCursor
  // below.
  if (FMouseDown && MouseButton == mbLeft) {
    if (FActiveBlock) FActiveBlock->MouseMove(Shift, X, Y);
  } else if (FMode == tlmTimeLine) {
    TimeLineBlock->MouseMove(Shift, X, Y);
  }
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
  if (!FMouseDown && FMode == tlmStoryBoard) UpdateCursor(P);
  // Qt can report a move without a change of pixel; such an event causes no repaint.
  if (!(P == previous)) InvalidateComponent(!FMouseDown);
}

void TTimeLineEx::DoMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FLastMouseMove = TPoint(X, Y);
  const bool Click = Button == mbLeft && FClickCandidate;
  // Cleared before OnClick runs, so a handler that lets further events in cannot report the same
  // click twice.
  FClickCandidate = false;
  if (Click && OnClick) OnClick(this);
  if (FActiveBlock) FActiveBlock->MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) {
    const TPoint P(X, Y);
    // Copies: a handler may change the tiles.
    int32_t starIndex = -1, textIndex = -1;
    for (const TFrameImageInfo& tile : CurrentFrames)
      if (tile.FrameStarButtonRect.Contains(P)) {
        starIndex = tile.Index;
        break;
      }
    for (const TFrameImageInfo& tile : CurrentFrames)
      if (tile.FrameTextButtonRect.Contains(P)) {
        textIndex = tile.Index;
        break;
      }
    // Needs both the arming from the press and a button of the same kind under the release. The
    // index reported is that of the tile under the release.
    const bool star = ClickStar && starIndex != -1;
    const bool text = ClickText && textIndex != -1;
    // Disarmed before the handlers run, so that an event arriving from within one of them finds no
    // button armed.
    ClickStar = false;
    ClickText = false;
    if (star && OnStarClick) OnStarClick(this, starIndex);
    if (text && OnTextClick) OnTextClick(this, textIndex);
  }
  // Must be tested before the flag is cleared below: extraction was paused only if the press set
  // it, and a double press did not.
  if (FMouseDown) WavesResumeExtract();
  FMouseDown = false;
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
  InvalidateComponent(true);
}

void TTimeLineEx::mousePressEvent(QMouseEvent* Event) {
  const TPoint P = TlxInPointOf(Event->position());
  const TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  Guard("MouseDown", [&] { DoMouseDown(TlxInButtonOf(Event->button()), shift, P.X, P.Y); });
}

// Qt sends this in place of the second press, so it goes the way of a press, with ssDouble added
// for DoMouseDown to tell them apart.
void TTimeLineEx::mouseDoubleClickEvent(QMouseEvent* Event) {
  const TPoint P = TlxInPointOf(Event->position());
  const TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons()) | ssDouble;
  Guard("MouseDown", [&] { DoMouseDown(TlxInButtonOf(Event->button()), shift, P.X, P.Y); });
}

void TTimeLineEx::mouseMoveEvent(QMouseEvent* Event) {
  const TPoint P = TlxInPointOf(Event->position());
  const TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  Guard("MouseMove", [&] { DoMouseMove(shift, P.X, P.Y); });
}

void TTimeLineEx::mouseReleaseEvent(QMouseEvent* Event) {
  const TPoint P = TlxInPointOf(Event->position());
  // On a release, buttons() no longer holds the button that went up; that one reaches DoMouseUp as
  // its own argument.
  const TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  Guard("MouseUp", [&] { DoMouseUp(TlxInButtonOf(Event->button()), shift, P.X, P.Y); });
  // A right click opens its menu once the button is up: the press has selected what lies under the
  // pointer, and the release has ended the press, so no gesture stays open behind the menu.
  if (Event->button() == Qt::RightButton && rect().contains(Event->position().toPoint()))
    ShowPopupMenuAt(P, Event->globalPosition().toPoint());
}

void TTimeLineEx::enterEvent(QEnterEvent* Event) {
  QWidget::enterEvent(Event);
  // Refreshed here so that the first move is compared with the point of entry, not with where the
  // pointer last left the control.
  FLastMouseMove = TlxInPointOf(Event->position());
  Guard("MouseEnter", [this] {
    ForgetLastInvalidate();
    InvalidateComponent(true);
    SetScreenCursor(crDefault);
  });
}

void TTimeLineEx::leaveEvent(QEvent* Event) {
  QWidget::leaveEvent(Event);
  Guard("MouseLeave", [this] {
    if (FMode == tlmTimeLine && BallonHint->Showing()) {
      CursorDragTag = -1;
      BallonHint->SetTitle(QString());
      BallonHint->HideHint();
    }
    ForgetLastInvalidate();
    InvalidateComponent(true);
    SetScreenCursor(crDefault);
  });
}

void TTimeLineEx::focusOutEvent(QFocusEvent* Event) {
  QWidget::focusOutEvent(Event);
  // With no button held there is no gesture to end, and losing the focus needs no action.
  if (!FMouseDown) return;
  // The inline editor is part of the control; any other taker of the focus (a modal window, a
  // menu, another application) also takes the release away from this press.
  if (QWidget* taker = QApplication::focusWidget(); taker && isAncestorOf(taker)) return;
  // Reached also when focusWidget gives null, as it does when another application becomes active.
  Guard("FocusOut", [this] { EndGestureAfterFailure(); });
}

// ---- Wheel ----

bool TTimeLineEx::DoMouseWheel(int32_t Delta, TShiftState Shift, const TPoint& P) {
  // Outside the blocks the wheel is refused, and wheelEvent then leaves the event to the parent
  // widget.
  if (!GetBlocksArea().Contains(P)) return false;
  // Fine wheels and touchpads send parts of a notch, which are added up until they make one. Four
  // events of 30 give one step; a single 150 gives one step and keeps 30. The division cuts
  // towards zero, so -50 gives no step and stays -50.
  FWheelDelta += Delta;
  const int32_t steps = FWheelDelta / TlxInWheelStep;
  FWheelDelta -= steps * TlxInWheelStep;
  // Wheel down (negative) scrolls right or down.
  const int32_t direction = steps < 0 ? 1 : -1;
  for (int32_t i = 0; i < std::abs(steps); ++i) {
    if (!Shift.testFlag(ssCtrl)) {
      // isVisibleTo asks whether the bar is shown within the control, so the answer does not
      // depend on the control's window being on screen.
      const bool hBar = ScrollBar->isVisibleTo(this);
      // With both bars shown, the plain wheel scrolls along the time and Shift scrolls the lanes.
      // A notch is six small changes, 60 for a SmallChange of 10, added in 64 bits so that the sum
      // cannot overflow before it is cut to range.
      if (hBar && Shift.toInt() == 0)
        ScrollBar->SetPosition(SaturateToInt32(static_cast<int64_t>(ScrollBar->Position()) +
                                               int64_t{6} * ScrollBar->SmallChange() * direction));
      // Without a horizontal bar, the vertical one takes the wheel whether or not Shift is held.
      if (VertScrollBar->isVisibleTo(this) && (!hBar || Shift.testFlag(ssShift)))
        VertScrollBar->SetPosition(SaturateToInt32(static_cast<int64_t>(VertScrollBar->Position()) +
                                                   int64_t{6} * VertScrollBar->SmallChange() * direction));
    } else if (FMode == tlmTimeLine) {
      // The time under the pointer stays under it (the cursor's, over the lane headers); the zoom
      // slider follows through the layout.
      const double T = P.X >= TimeLineHeaderWidth
                           ? (ScrollBar->Position() + static_cast<double>(P.X - TimeLineHeaderWidth)) /
                                 (TimeLineBlock->Scale() * 2) * 1000
                           : static_cast<double>(TimeLineBlock->TimePosition());
      // T is worked out afresh for each step, as zooming changes both the scale and the scroll
      // position. With a header of 100, position 300, pointer at 200 and scale 5, T is (300 + 100)
      // / 10 * 1000 = 40000.
      ZoomKeepingTime(T, [&] {
        if (direction > 0)
          TimeLineBlock->ScaleDown();
        else
          TimeLineBlock->ScaleUp();
      });
    }
  }
  // True even when no full notch has been reached, so that the parent does not scroll on the parts
  // being collected here.
  return true;
}

void TTimeLineEx::wheelEvent(QWheelEvent* Event) {
  const QPoint angle = Event->angleDelta();
  // The vertical turn has precedence; the horizontal one counts only when there is no vertical
  // one.
  const int32_t delta = angle.y() != 0 ? angle.y() : angle.x();
  const TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  const TPoint P = TlxInPointOf(Event->position());
  // Stays false if the handler throws, and the event then goes to the base class.
  bool handled = false;
  Guard("MouseWheel", [&] { handled = DoMouseWheel(delta, shift, P); });
  if (handled)
    Event->accept();
  else
    QWidget::wheelEvent(Event);
}

// ---- Keys ----

bool TTimeLineEx::DoKeyDown(int Key, TShiftState Shift) {
  if (Key == Qt::Key_Left || Key == Qt::Key_Right) {
    const int32_t step = Key == Qt::Key_Left ? -1 : 1;
    // The starting points are all looked up before anything is selected, since selecting in one
    // lane deselects the others. Music comes first, then records, layers and clips; the first with
    // a selection takes the step.
    const int32_t music =
        TlxInSelectedIndex(*TrackList, TrackList->LastSelectIndex(), [this](int32_t i) { return TrackList->GetTrack(i); });
    const int32_t record = TlxInSelectedIndex(*RecordsTrackList, RecordsTrackList->LastSelectIndex(),
                                              [this](int32_t i) { return RecordsTrackList->GetTrack(i); });
    const int32_t layer =
        TlxInSelectedIndex(*LayersList, LayersList->LastSelectIndex(), [this](int32_t i) { return LayersList->GetLayer(i); });
    const int32_t clip = TlxInSelectedIndex(*FFrameList, FFrameList->LastSelectIndex(),
                                            [this](int32_t i) { return FFrameList->GetFrame(i); });
    if (music >= 0)
      SelectMusic(music + step);
    else if (record >= 0)
      SelectRecord(record + step);
    else if (layer >= 0)
      SelectLayer(layer + step);
    else if (clip >= 0)
      // The blocks keep the first and the last clip when stepped past them.
      SelectFrame(std::clamp(clip + step, 0, FFrameList->Count() - 1), true, true);
    // The arrow keys are consumed even when nothing is selected, so they do not reach OnKeyDown or
    // the parent.
    return true;
  }
  // Without a host handler, or with Ctrl held, Delete is treated as an ordinary key and goes on to
  // OnKeyDown.
  if (Key == Qt::Key_Delete && !Shift.testFlag(ssCtrl) && OnDeleteDown) {
    OnDeleteDown(this);
    // The host may have removed clips or layers by now, so the layout is redone before the
    // repaint.
    Resize();
    InvalidateComponent(true);
    return true;
  }
  return false;
}

void TTimeLineEx::keyPressEvent(QKeyEvent* Event) {
  const TShiftState shift = ShiftStateOf(Event->modifiers(), Qt::NoButton);
  bool consumed = false;
  Guard("KeyDown", [&] {
    consumed = DoKeyDown(Event->key(), shift);
    if (consumed) return;
    // The host gets a copy it may change: setting it to 0 says the key has been dealt with, and
    // the event then stops here.
    int key = Event->key();
    if (OnKeyDown) OnKeyDown(this, key, shift);
    if (key == 0) consumed = true;
  });
  if (consumed)
    Event->accept();
  else
    QWidget::keyPressEvent(Event);
}

void TTimeLineEx::keyReleaseEvent(QKeyEvent* Event) {
  const TShiftState shift = ShiftStateOf(Event->modifiers(), Qt::NoButton);
  bool consumed = false;
  Guard("KeyUp", [&] {
    int key = Event->key();
    if (OnKeyUp) OnKeyUp(this, key, shift);
    // The same convention as for a press: a key set to 0 by the host is consumed.
    consumed = key == 0;
  });
  if (consumed)
    Event->accept();
  else
    QWidget::keyReleaseEvent(Event);
}

// ---- Context menu ----

QMenu* TTimeLineEx::ChoosePopupMenu(const TPoint& P) {
  SenderPopupMenuLastMousePos = P;
  // Cleared first, so that a lane left from an earlier menu does not stay behind when another menu
  // is chosen.
  SenderMusicMenu = nullptr;
  QMenu* chosen = nullptr;
  // The menus for single lanes are considered only when a tracks menu is set; without one, the
  // general menu is used throughout.
  if (PopupTracksMenu) {
    TTimeLineBlock& b = *TimeLineBlock;
    if (FMode == tlmStoryBoard) {
      if (StoryBoard->MouseMode == sbmMusic) {
        SenderMusicMenu = StoryBoard.get();
        // The menu is for the storyboard's own music here, so a sound marker remembered by either
        // timeline lane must not be taken for its target.
        b.LayerMusic->ClearLastSoundMarkerInfo();
        b.LayerRecords->ClearLastSoundMarkerInfo();
        chosen = PopupTracksMenu;
      }
    } else if (b.LayerMusic->HitTest(P.X, P.Y) || b.LayerRecords->HitTest(P.X, P.Y)) {
      // Music wins if both lanes report a hit. The other lane forgets its marker below, which
      // leaves at most one lane with a marker for the menu.
      TTimeLineLayerTracks* lane = b.LayerMusic->HitTest(P.X, P.Y) ? b.LayerMusic.get() : b.LayerRecords.get();
      TTimeLineLayerTracks* other = lane == b.LayerMusic.get() ? b.LayerRecords.get() : b.LayerMusic.get();
      SenderMusicMenu = lane;
      other->ClearLastSoundMarkerInfo();
      chosen = PopupTracksMenu;
    } else if (b.LayerLayers->HitTest(P.X, P.Y)) {
      chosen = PopupLayersMenu;
    } else if (b.LayerVideoLayers->HitTest(P.X, P.Y)) {
      // The video-layer lane keeps no hit test of its sound strip yet.
      chosen = PopupVideoLayersMenu;
    } else if (SlideLaneHitOnSound()) {
      chosen = PopupSlideTrackMenu;
    }
  }
  // A lane whose own menu is not set also falls back to the general menu. That one may be null
  // too, and ShowPopupMenuAt then shows nothing.
  return chosen ? chosen : PopupMenu.data();
}

bool TTimeLineEx::ShowPopupMenuAt(const TPoint& P, const QPoint& Global) {
  QMenu* menu = nullptr;
  // If the choice throws, menu stays null and the result is false.
  Guard("ContextPopup", [&] { menu = ChoosePopupMenu(P); });
  if (!menu) return false;
  // popup returns at once and does not wait for a choice, so code after this call runs while the
  // menu is open.
  menu->popup(Global);
  return true;
}

void TTimeLineEx::contextMenuEvent(QContextMenuEvent* Event) {
  // The mouse's request comes with the press; the release opens the menu (mouseReleaseEvent).
  if (Event->reason() == QContextMenuEvent::Mouse) {
    // Accepted although nothing is shown, so that the request does not travel on to the parent and
    // open a menu there.
    Event->accept();
    return;
  }
  if (ShowPopupMenuAt(TPoint(Event->pos().x(), Event->pos().y()), Event->globalPos()))
    Event->accept();
  else
    QWidget::contextMenuEvent(Event);
}

// ---- Storyboard cursor and balloon ----

void TTimeLineEx::UpdateCursor(const TPoint& P) {
  // The tag names what is under the pointer: 1 to 4 for the tile parts in the order of parts
  // below, 5 for the add tile, -1 for nothing. UpdateHint uses tag - 1 as index into its titles,
  // so both orders must match: the star button has k = 2, tag 3 and titles[2].
  CursorDragTag = -1;
  if (AddFrameRect.Contains(P)) {
    CursorDragTag = 5;
    SetScreenCursor(crDefault);
  } else {
    for (const TFrameImageInfo& tile : CurrentFrames) {
      const TRect* parts[] = {&tile.FrameTimeRect, &tile.EffectTimeRect, &tile.FrameStarButtonRect,
                              &tile.FrameTextButtonRect};
      for (int32_t k = 0; k < 4 && CursorDragTag < 0; ++k)
        if (parts[k]->Contains(P)) CursorDragTag = k + 1;
      if (CursorDragTag >= 0) break;
    }
    SetScreenCursor(CursorDragTag >= 0 ? crHandPoint : crDefault);
  }
  // Comes after the cursor is set, because the balloon's offset depends on the cursor shape.
  UpdateHint();
}

void TTimeLineEx::UpdateHint() {
  // An unchanged tag means the balloon for this spot has had its turn. A press hides the balloon
  // without changing the tag, so it stays away until the pointer reaches something else. Tag 8
  // leaves the balloon as it is.
  if (CursorDragTag == BallonHint->Tag || CursorDragTag == 8) return;
  if (BallonHint->Showing()) BallonHint->HideHint();
  const QString* titles[] = {&HintDuration, &HintEffectDuration, &HintStarButton, &HintTextButton,
                             &HintAddFrame, &HintCutMusic,       &HintCutLayer};
  if (CursorDragTag >= 1 && CursorDragTag <= 7) {
    BallonHint->SetTitle(*titles[CursorDragTag - 1]);
    // Puts the balloon below the pointer, further down for the hand: from y = 100 it appears at
    // 148, with another cursor at 128.
    const int32_t down = FScreenCursor == crHandPoint ? 48 : 28;
    const QPoint screen = mapToGlobal(QPoint(FLastMouseMove.X, FLastMouseMove.Y + down));
    BallonHint->ShowHint(TPoint(screen.x(), screen.y()));
  }
  // Recorded for -1 as well, so that coming back to the same part shows its balloon again.
  BallonHint->Tag = CursorDragTag;
}

// ---- Drags started and ended by the host ----

void TTimeLineEx::StartMoving(TMovingMode Mode, const TPoint& Pos) {
  if (FMode == tlmTimeLine) {
    // The position is set before the mode, so the drag does not begin with the point of an earlier
    // one.
    TimeLineBlock->MovingPos = Pos;
    TimeLineBlock->SetIsMoving(nullptr, Mode);
  } else {
    StoryBoard->MovingPos = Pos;
    StoryBoard->SetIsMoving(Mode);
  }
  InvalidateComponent(true);
}

// Ends the drag and returns the index where the item would land; modes not listed below give -1.
// The index has to be read before SetIsMoving(mmNone) ends the drag.
int32_t TTimeLineEx::StopMoving() {
  FScrollUp = false;
  int32_t result = -1;
  if (FMode == tlmStoryBoard) {
    switch (StoryBoard->MovingMode) {
      case mmFrameFromComponent:
      // A dropped clip gets a place in any case, so a negative index becomes 0. For a transition
      // the negative value is kept and tells the host that there is no target.
      case mmFrame: result = std::max(0, StoryBoard->GetMovingFrameIndex()); break;
      case mmEffect:
      case mmFrameWithBorder: result = StoryBoard->GetMovingFrameIndex(); break;
      default: break;
    }
    StoryBoard->SetIsMoving(mmNone);
  } else {
    TTimeLineBlock& b = *TimeLineBlock;
    const auto refreshPos = [this, &b] {
      // Asks for the pointer's place at this moment instead of relying on the last event. The x is
      // held within the control: at a width of 800, 950 becomes 800. The inner max keeps the
      // clamp's bounds in order.
      const QPoint mouse = mapFromGlobal(QCursor::pos());
      b.MovingPos = TPoint(std::clamp(mouse.x(), 0, std::max(0, width())), mouse.y());
    };
    switch (b.MovingMode) {
      case mmFrameFromComponent:
      case mmFrame:
      case mmFrameLayer:
      case mmFrameVideoLayer: result = std::max(0, b.GetMovingFrameIndex()); break;
      case mmEffect:
        refreshPos();
        result = b.GetMovingFrameIndex();
        break;
      case mmFrameWithBorder: result = b.GetMovingFrameIndex(); break;
      case mmTrack:
        // A track drag reads the pointer as the control last saw it in an event.
        b.MovingPos = TPoint(std::clamp(FLastMouseMove.X, 0, std::max(0, width())), FLastMouseMove.Y);
        result = b.GetMovingTrackIndex();
        break;
      default: break;
    }
    b.SetIsMoving(nullptr, mmNone);
  }
  InvalidateComponent(true);
  return result;
}

// ---- Inline duration editor ----

void TTimeLineEx::CreateEditor() {
  // The control is the parent, so Qt deletes the editor with it. One editor serves clips and
  // transitions in both modes; the methods that show it set its minimum, value and place each
  // time.
  Editor = new TsDurationSpinEdit(this);
  Editor->setObjectName(QString());
  Editor->hide();
  Editor->SetMaxLength(13);
  Editor->SetAlignment(taRightJustify);
  Editor->SetMinValue(300);
  Editor->SetMaxValue(TlxInEditorMaxMs);
  QFont font = Editor->font();
  font.setPointSize(7);
  Editor->setFont(font);
  Editor->setFixedHeight(15);
  Editor->setGeometry(-48, -48, 8, 15);
  Editor->OnKeyDown = [this](TObject* Sender, int& Key, TShiftState Shift) { EditorKeyDown(Sender, Key, Shift); };
  Editor->OnKeyPress = [this](TObject* Sender, QChar& Key) { EditorKeyPress(Sender, Key); };
  Editor->OnExit = [this](TObject* Sender) { EditorExit(Sender); };
}

// isHidden looks at the editor's own state only, so an open editor still counts as shown while the
// control's window is off screen.
bool TTimeLineEx::EditorShown() const { return Editor && !Editor->isHidden(); }

void TTimeLineEx::ShowFrameEditor(const TFrameImageInfo& Tile, bool Effect) {
  TFrame* frame = FFrameList->GetFrame(Tile.Index);
  if (!frame) return;
  // A transition with this group and index gets no editor. The return comes before FEditFrame is
  // changed, so the state of the editor is left alone.
  if (Effect && frame->EffectGroup() == 1 && frame->EffectIndex() == 48) return;
  // ApplyEditor finds the clip again through this index in storyboard mode.
  FEditFrame = Tile;
  FIsEditEffect = Effect;
  const TRect& text = Effect ? Tile.EffectTimeRect : Tile.FrameTimeRect;
  int32_t L = text.Left;
  const int32_t R = text.Right;
  int32_t left = 0, top = 0, width = 0;
  if (!Effect) {
    const int32_t buttonRight = Tile.FrameTextButtonRect.Right;
    const int32_t stages[] = {buttonRight + (L - buttonRight) / 2, buttonRight, Tile.FrameStarButtonRect.Left};
    // Moves the left edge outwards in stages until the gap is wide enough. For text at 200..230
    // and a text button ending at 180, L becomes 190 (40 wide), then 180 (50 wide), and since 52
    // is still not reached, the left side of the star button.
    for (int32_t stage : stages) {
      if (R - L >= TlxInEditorMinGap) break;
      L = stage;
    }
    // The shortest length depends on the playing speed: a MinDuration of 1000 at an effective
    // speed of 2 allows 500. The limit is set before the value, so the value meets this clip's
    // limit and not the previous one's.
    const int64_t minValue = static_cast<int64_t>(frame->MinDuration() / EffectiveSpeed(frame->Speed()));
    Editor->SetMinValue(minValue);
    Editor->SetValue(frame->Duration());
    width = std::max(Editor->GetOptimalWidth(), R - L - 2);
    // Centred in the gap found above: for 180..230 and a width of 48, left is 181.
    left = L + (R - L - width) / 2;
    top = text.Bottom - Editor->height() - 2;
  } else {
    Editor->SetMinValue(frame->MinEffectDuration());
    Editor->SetValue(frame->EffectDuration());
    width = std::max(Editor->GetOptimalWidth(), R - L);
    // Keeps the right edge in place, so an editor wider than the text grows to the left.
    left = R - width;
    top = text.Bottom - Editor->height();
  }
  Editor->setGeometry(left, top, width, Editor->height());
  OpenEditor();
}

// The timeline's counterpart of ShowFrameEditor. It does not touch FEditFrame: the index
// ApplyEditor uses in this mode is EditorIndexSlide, which the clip lane sets before calling.
void TTimeLineEx::ShowTransitionEditor(int32_t Index, const TRect& Tile) {
  TFrame* frame = FFrameList->GetFrame(Index);
  if (!frame) return;
  if (frame->EffectGroup() == 1 && frame->EffectIndex() == 48) return;
  FIsEditEffect = true;
  Editor->SetMinValue(frame->MinEffectDuration());
  Editor->SetValue(frame->EffectDuration());
  const int32_t width = std::max(Editor->GetOptimalWidth(), Tile.Width() - 2);
  // An editor wider than its tile sticks out evenly on both sides: at a tile width of 40 and an
  // editor width of 60 it starts 10 pixels before the tile.
  Editor->setGeometry(Tile.Left + (Tile.Width() - width) / 2, Tile.Bottom - Editor->height() - 2, width,
                      Editor->height());
  OpenEditor();
}

void TTimeLineEx::OpenEditor() {
  // Shown before it is given the focus, as a hidden widget cannot take it, and raised above its
  // sibling widgets.
  Editor->show();
  Editor->raise();
  Editor->setFocus();
  // The length shown is selected, as an edit field selects its text when it gets the focus: what is
  // typed replaces it, and is not added to its digits.
  Editor->selectAll();
}

void TTimeLineEx::ApplyEditor() {
  // Hiding the editor takes its focus away and can bring EditorExit back here. By then the editor
  // is hidden, so the value is not applied a second time.
  if (!EditorShown()) return;
  // A typed transition length the host brought down to what the clips around it allow: the length
  // it got, told over the editor's place once the editor is gone.
  int64_t limited = -1;
  // Read now because the balloon at the end is placed by it, after the editor has gone.
  const QRect place = Editor->geometry();
  if (FFrameList->Count() > 0) {
    const bool timeline = FMode == tlmTimeLine;
    const int32_t index = timeline ? TimeLineBlock->LayerSlides->EditorIndexSlide : FEditFrame.Index;
    // In the timeline the editor opens over transitions only, so FIsEditEffect matters just for
    // the storyboard.
    const bool effect = timeline || FIsEditEffect;
    if (TFrame* frame = FFrameList->GetFrame(index)) {
      // Durations are 32-bit: a typed length beyond that is brought to the largest one, never wrapped.
      const int64_t upper = std::min<int64_t>(Editor->MaxValue(), std::numeric_limits<int32_t>::max());
      // Brought down to upper where needed, since std::clamp requires its lower bound not to
      // exceed the upper one.
      const int64_t lower = std::min(Editor->MinValue(), upper);
      const int64_t value = std::clamp(Editor->Value(), lower, upper);
      // Begin and end enclose the change, so the host sees the clip before and after it, and may
      // adjust the length in the second call.
      if (OnBeginChangeFrame) OnBeginChangeFrame(this, index);
      if (effect)
        frame->SetEffectDuration(value);
      else
        frame->SetDuration(value);
      if (OnEndChangeFrame) OnEndChangeFrame(this, index);
      // The clip is fetched again because a host handler may have removed it. If 5000 was entered
      // and the clip now has 3000, limited becomes 3000 and the balloon tells the user so.
      if (const TFrame* after = FFrameList->GetFrame(index); effect && after && after->EffectDuration() < value)
        limited = after->EffectDuration();
    }
  }
  CloseEditor();
  if (isVisible()) setFocus();
  InvalidateComponent(false);
  if (limited >= 0 && isVisible()) {
    BallonHint->SetTitle(HintEffectDurationLimit.arg(TsDurationSpinEdit::DurationToStr(limited) + SecText));
    const QPoint at = mapToGlobal(QPoint(place.center().x(), place.bottom() + 4));
    BallonHint->ShowHintNow(TPoint(at.x(), at.y()));
    // It stays while the pointer stays on what it is over.
    BallonHint->Tag = CursorDragTag;
  }
}

void TTimeLineEx::CloseEditor() {
  Editor->hide();
  // No clip is being edited any more; a later use of the old index could hit a different clip.
  FEditFrame.Index = -1;
}

// Setting Key to 0 marks it as handled. Enter applies the value, Escape drops it.
void TTimeLineEx::EditorKeyDown(TObject*, int& Key, TShiftState) {
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    Key = 0;
    Guard("EditorApply", [this] { ApplyEditor(); });
  } else if (Key == Qt::Key_Escape) {
    Key = 0;
    // Hiding comes first and is enough to cancel: if the lost focus then calls EditorExit,
    // ApplyEditor finds no shown editor and leaves the clip unchanged.
    Editor->hide();
  }
}

void TTimeLineEx::EditorKeyPress(TObject*, QChar& Key) {
  // Comma and point both turn into the decimal separator in use. Digits and backspace (8) pass;
  // any other character becomes a null one, so a colon cannot be typed.
  if (Key == QLatin1Char(',') || Key == QLatin1Char('.'))
    Key = DecimalSeparator();
  else if (!(Key.unicode() >= '0' && Key.unicode() <= '9') && Key.unicode() != 8)
    Key = QChar();
}

// Leaving the editor applies the value just as Enter does.
void TTimeLineEx::EditorExit(TObject*) {
  Guard("EditorExit", [this] { ApplyEditor(); });
}

// Reads the lane's stored hit, so it speaks of the point that was last hit-tested, not of the one
// given to ChoosePopupMenu.
bool TTimeLineEx::SlideLaneHitOnSound() const {
  const THitTestInfoSlide& hit = TimeLineBlock->LayerSlides->LastHitTestInfo();
  return hit.IsSoundMarker || hit.IsSoundLine || hit.IsSoundBlock;
}

// The clip lane opens the control's editor over a transition tile; what the editor does with the
// value is the control's.
void TTimeLineLayerSlides::ShowEditor(int32_t IndexSlide) {
  TTimeLineEx* c = Control();
  if (!c) return;
  // Only a slide drawn at the moment has a rectangle to put the editor over; for any other index
  // nothing happens.
  for (const TSlideDrawInfo& entry : VisibleSlides)
    if (entry.Index == IndexSlide) {
      // Set before the editor opens, as ApplyEditor takes the clip's index from here in timeline
      // mode.
      EditorIndexSlide = IndexSlide;
      c->ShowTransitionEditor(IndexSlide, entry.TransitionRect);
      return;
    }
}
