// The clip lane's mouse editing: a press selects clips (plain, Ctrl, Shift), starts a trim of either
// edge, a drag of a volume point or of the volume line, or adds a volume point by double click; the
// drag follows the pointer (scrolling at the lane's edges); the release ends the gesture.
//
// Every host event may change the clip list: after each one the pressed clip is looked up again by
// its address, and a gesture whose clip is gone goes on without touching anything.
#include <QCursor>
#include <algorithm>
#include <cmath>

#include "engine/timeline/DlgHintPointVolume.h"
#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageScrollBar.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/CustomHint.h"

namespace {

// 18 pixels of the sound strip are 100 %.
constexpr double SlmPixelsPerVolume = 18.0;
// The shortest clip a trim leaves, in ms, besides its transitions.
constexpr int32_t SlmMinTrimMs = 20;
// A drag scrolls when the pointer is left of this x or within this many pixels of the right edge.
constexpr int32_t SlmScrollLeft = TimeLineHeaderWidth;
constexpr int32_t SlmScrollRightMargin = 6;
// A press on a box becomes a move beyond this many pixels.
constexpr int32_t SlmMoveThreshold = 3;

// Callers pass -1 for a position without a clip, so a negative index is an expected input here and
// is rejected together with one past the end.
bool SlmValid(const TFrameList& Frames, int32_t Index) { return Index >= 0 && Index < Frames.Count(); }

// A scale of 0 makes the pixel conversions divide by zero; the resulting infinity or NaN becomes 0
// here, as llround has no defined result for them. Halves round away from zero: 2.5 gives 3 and
// -2.5 gives -3.
int64_t SlmRound(double V) { return std::isfinite(V) ? static_cast<int64_t>(std::llround(V)) : 0; }

// The clip's cut length in ms of the timeline.
int64_t SlmCutLength(const TFrame& F) {
  // The difference is taken in 64 bits and the quotient is truncated. A cut from 1000 to 5000 at
  // an effective speed of 2 lasts 2000 ms on the timeline.
  return static_cast<int64_t>((int64_t{F.CutRight()} - F.CutLeft()) / EffectiveSpeed(F.Speed()));
}

// The time of a clip's left (or right) edge: what the clips before it play, less their transitions.
int64_t SlmEdgeTime(const TFrameList& Frames, int32_t Index, bool Right) {
  // A clip's transition overlaps the clip after it, so it shortens the way to that clip. With two
  // clips of 5000 and 4000 ms before this one, both with transitions of 1000, the left edge is at
  // 4000 + 3000 = 7000.
  int64_t t = 0;
  for (int32_t i = 0; i < Index; ++i) {
    const TFrame& f = *Frames.GetFrame(i);
    t += SlmCutLength(f) - f.EffectDuration();
  }
  // The clip's own transition is not subtracted: the right edge is where its cut ends, inside the
  // overlap with the next clip.
  if (Right) t += SlmCutLength(*Frames.GetFrame(Index));
  return t;
}

// Half the transitions at a clip's sides that a volume point may not enter.
void SlmTransitionHalves(const TFrameList& Frames, int32_t Index, int64_t& Hp, int64_t& Ho) {
  const int32_t n = Frames.Count();
  // Hp comes from the previous clip, because a transition is stored with the clip it follows. The
  // first clip has none on its left.
  Hp = Index > 0 ? Frames.GetFrame(Index - 1)->EffectDuration() / 2 : 0;
  // The last of several clips has no neighbour on its right, so its own transition is ignored.
  Ho = (Index == n - 1 && Index != 0) ? 0 : Frames.GetFrame(Index)->EffectDuration() / 2;
}

// Screen y grows downwards, so dragging down lowers the volume. From 80, moving 9 pixels down
// gives 80 - 50 = 30, and 9 pixels up would give 130 and is held at 100.
int32_t SlmVolume(int64_t Begin, int32_t Dy) {
  return static_cast<int32_t>(std::clamp<int64_t>(Begin - SlmRound(Dy / SlmPixelsPerVolume * 100.0), 0, 100));
}

}  // namespace

// ---- Shared pieces ----

int32_t TTimeLineLayerSlides::PressedIndex() const {
  // Answers a negative index when there is no list, no press or the clip is gone. The index may
  // shift whenever the host changes the list, so callers ask again after an event instead of
  // keeping the old number.
  TFrameList* frames = Slides();
  if (!frames || !FPressedFrame) return -1;
  return frames->IndexOf(FPressedFrame);
}

// Translates an index of the clip list into a position in VisibleSlides, which holds its own
// selection of clips. The -1 for a clip that is not in it is a normal result that callers test.
int32_t TTimeLineLayerSlides::VisibleIndexOf(int32_t Index) const {
  for (size_t v = 0; v < VisibleSlides.size(); ++v)
    if (VisibleSlides[v].Index == Index) return static_cast<int32_t>(v);
  return -1;
}

// Records the state a gesture starts from. The drags add the pointer's whole distance to these
// values instead of changing the clip step by step, so rounding does not pile up and dragging back
// restores the start. Index must be valid, while VisibleIndex may be -1 and then gives a width of
// 0.
void TTimeLineLayerSlides::TakeBeginValues(int32_t Index, int32_t VisibleIndex) {
  TFrame& f = *Slides()->GetFrame(Index);
  FBeginDurationSlide = f.Duration();
  FBeginCutLeftSlide = f.CutLeft();
  FBeginCutRightSlide = f.CutRight();
  FBeginCutWidthSlide = VisibleIndex >= 0 && VisibleIndex < static_cast<int32_t>(VisibleSlides.size())
                            ? VisibleSlides[static_cast<size_t>(VisibleIndex)].Rect.Width()
                            : 0;
  f.FOldCutLeft = f.CutLeft();
  f.FOldCutRight = f.CutRight();
}

TPoint TTimeLineLayerSlides::CorrectedScreen(int32_t X, int32_t Y) const {
  // Converts to screen coordinates and adds what the lane has scrolled since the press, so the
  // distance to FLastMouseDown is measured on the content. Pressed at scroll 100 and now at 130, a
  // pointer at 500 counts as 530.
  const QPoint g = Control()->mapToGlobal(QPoint(X, Y));
  return TPoint(g.x() - (FLastHScrollPosition - ScrollPosition()), g.y());
}

// True means the pointer is in a scroll zone: its position is kept in MovingPos, the helper timer
// is started, and the calling drag leaves the clip as it is for this event.
bool TTimeLineLayerSlides::AutoScroll(int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  const int32_t pos = ScrollPosition();
  // At either end of the scroll range the test fails, so a drag near the edge goes on changing the
  // clip there. In a control 800 pixels wide the right zone begins at x 795.
  if ((X < SlmScrollLeft && pos > 0) || (X > c->width() - SlmScrollRightMargin && pos < c->ScrollBar->Max())) {
    b->MovingPos = TPoint(std::max(X, 0), Y);
    b->LayerThumb->IsMoving = true;
    c->TimerTag = 4;
    c->TimerHelper->start();
    return true;
  }
  b->LayerThumb->IsMoving = false;
  return false;
}

// The volume drags raise the opening event at their first real movement; false when the host
// removed the clip in it.
bool TTimeLineLayerSlides::FirstMovement(const TPoint& D) {
  // MouseDown arms FFirstMouseMove, so the event is raised at most once in a gesture, and not for
  // a press that stays in place. The lookup below comes after the event because the host may have
  // removed the clip.
  if ((D.X != 0 || D.Y != 0) && FFirstMouseMove) {
    FFirstMouseMove = false;
    TTimeLineEx* c = Control();
    if (c->OnBeforeChangeFrameTrack) c->OnBeforeChangeFrameTrack(c);
  }
  return PressedIndex() >= 0;
}

void TTimeLineLayerSlides::ShowLengthHint(int32_t Index, bool Right, int64_t Ms) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  const int32_t v = VisibleIndexOf(Index);
  if (v < 0) return;
  const TSlideDrawInfo& e = VisibleSlides[static_cast<size_t>(v)];
  // The text helpers work with 32-bit milliseconds, so a longer value is held at the limit instead
  // of wrapping to a wrong or negative length.
  const int32_t d = static_cast<int32_t>(std::clamp<int64_t>(Ms, INT32_MIN, INT32_MAX));
  QString text;
  if (d < 1000)
    text = QString::number(d) + c->MilliSecText;
  else if (d < 60000)
    text = MsToSecondsTextFixed(d, 3) + c->SecText;
  else
    text = MsToClockText(d, true);
  // RightSpace is the gap that a trim of the right edge leaves in the box, so the hint stands at
  // the shortened edge and not at the border of the box.
  int32_t x = e.Rect.Right - e.RightSpace;
  if (Right) {
    TBitmap32* hot = b->LayerThumb->ThumbDrawer.MoveDrawer.BitmapLeft();
    if (hot) x -= hot->Width() / 2;
  }
  b->LayerMessages->Text = text;
  b->LayerMessages->ShowHint(x, e.Rect.Top);
}

void TTimeLineLayerSlides::ShowVolumeHint(int64_t Volume, int32_t Kind) {
  // Kind is 0 for a volume point and another value for the line. The point's hint is put lower,
  // and lower still under the hand cursor, so that the pointer does not cover the text.
  if (!HintPointVolumeShow) return;
  TTimeLineEx* c = Control();
  const QPoint cursor = QCursor::pos();
  int32_t dy = 18;
  if (Kind == 0) dy = c->cursor().shape() == Qt::PointingHandCursor ? 38 : 28;
  FormHintPointVolume()->ShowAt(QString::number(Volume) + QStringLiteral("%"), cursor.x(), cursor.y() + dy);
}

// ---- Linked layers ----

void TTimeLineLayerSlides::LinkSpan(int32_t Index, int64_t& S, int64_t& E) const {
  const TFrameList& frames = *Slides();
  const TFrame& f = *frames.GetFrame(Index);
  const int32_t n = frames.Count();
  // The span runs from the middle of the transition on the left to the middle of the one on the
  // right. With start 4000, duration 5000 at speed 1, a previous transition of 1000 and an own one
  // of 600, it is 4500 to 8700.
  const int64_t start = GetDurationToFrame(Index);
  S = start + (Index > 0 ? frames.GetFrame(Index - 1)->EffectDuration() / 2 : 0);
  E = start + static_cast<int64_t>(f.Duration() / EffectiveSpeed(f.Speed())) -
      (Index < n - 1 ? f.EffectDuration() / 2 : 0);
}

void TTimeLineLayerSlides::ListLinkedLayers(int32_t Index) {
  TTimeLineBlock* b = Parent();
  int64_t s = 0, e = 0;
  LinkSpan(Index, s, e);
  // Collects the IDs of the layers of one lane that begin inside the span. IDs are kept rather
  // than pointers, because the host may remove a layer during the drag. Out is cleared first, so
  // an unlinked lane leaves an empty list and nothing is marked later.
  auto list = [&](TTimeLineLayerLayers& Lane, std::vector<int64_t>& Out) {
    Out.clear();
    if (!Lane.Link() || !Lane.Layers) return;
    Lane.UpdateVisibleLayers();
    for (int32_t i = 0; i < Lane.Layers->Count(); ++i) {
      const TLayerTrack* t = Lane.Layers->GetLayer(i);
      // The span is half open: a layer that begins exactly at its end is not listed.
      if (t->CutBegin >= s && t->CutBegin < e) Out.push_back(t->ID);
    }
  };
  list(*b->LayerLayers, FLinkLayerIDs);
  list(*b->LayerVideoLayers, FLinkVideoLayerIDs);
}

void TTimeLineLayerSlides::MarkLinkedLayers(bool ShortenedLeft, bool ShortenedRight, bool Left, int64_t T) {
  TTimeLineEx* c = Control();
  // Shows during a trim which linked layers fall in the part cut away. When the left edge is
  // trimmed to 5000, a layer starting at 4200 becomes inactive and one at 5600 stays active. With
  // neither side shortened the marks are removed, which is how MouseUp resets them.
  auto mark = [&](bool Video, const std::vector<int64_t>& IDs) {
    for (int64_t id : IDs) {
      TLayerTrack* t = c->FindLayerTrackByID(Video, id);
      // The layer may have been removed since the press listed its ID.
      if (!t) continue;
      if (ShortenedLeft || ShortenedRight)
        t->Inactive = Left ? t->CutBegin < T : t->CutBegin > T;
      else
        t->Inactive = false;
    }
  };
  mark(false, FLinkLayerIDs);
  mark(true, FLinkVideoLayerIDs);
}

// ---- Press ----

void TTimeLineLayerSlides::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TFrameList* frames = Slides();
  if (!c || !b || !frames) return;
  const QPoint g = c->mapToGlobal(QPoint(X, Y));
  FLastMouseDown = TPoint(g.x(), g.y());
  MDown = true;
  FFirstMouseMove = true;
  c->DeselectLayers(-1);
  c->DeselectTracks();
  FLastHScrollPosition = ScrollPosition();
  // MouseMove and MouseUp treat a gesture as a volume drag only when FLastSoundMarkerSlide is not
  // negative. Resetting it here keeps the previous press from leaking into this one.
  FLastSoundMarkerIndex = -1;
  FLastSoundMarkerSlide = -1;
  FPressedFrame = nullptr;
  // Ctrl and Shift turn the lock on for this press alone. The saved value is put back in the last
  // statement, so a return added in between would leave the lock set.
  const bool savedLock = b->FLockDeselectAll;
  if (Shift.testFlag(ssShift) || Shift.testFlag(ssCtrl)) b->FLockDeselectAll = true;

  FLastHitTestInfo = HitTestSlideAtPos(g.x(), g.y(), -1);
  // Making the pressed clip the current one moves the Shift anchor; the selection below decides it.
  const int32_t anchor = FLastShiftIndex;
  // ... and selects it: Ctrl toggles what the clip was before.
  {
    int32_t index = -1;
    int64_t time = 0;
    GetSlideFromPos(TPoint(X, Y), index, time);
    FPressedWasSelected = SlmValid(*frames, index) && frames->GetFrame(index)->Select();
  }
  // A press on one of the transition's buttons does not change the current clip.
  if (FLastHitTestInfo.IsBtnEffect == btnNone) {
    int32_t index = -1;
    int64_t time = 0;
    GetSlideFromPos(TPoint(X, Y), index, time);
    if (SlmValid(*frames, index) && index != c->FrameIndex()) {
      c->SetFrameIndex(index);
      if (!b->FLockDeselectAll) c->SelectFrame(index, true, true);
    }
    // Changing the current clip can run host events and change the layout, so the first hit may no
    // longer describe what is under the pointer.
    FLastHitTestInfo = HitTestSlideAtPos(g.x(), g.y(), -1);
  }
  FLastShiftIndex = anchor;
  // A copy, because the handlers below change FLastHitTestInfo: a double click writes the new
  // volume point into it, and PressSelect may run MouseUp, which clears its indexes. The rest of
  // this method needs the hit as it was at the press.
  const THitTestInfoSlide hit = FLastHitTestInfo;
  if (SlmValid(*frames, hit.SlideIndex)) FPressedFrame = frames->GetFrame(hit.SlideIndex);

  if (!Shift.testFlag(ssDouble)) {
    // The order decides overlaps: a box or transition wins over a volume point, a point over the
    // volume line, and the line over a trim edge. MouseMove tests the box last, after the other
    // three.
    if ((hit.IsSlide || hit.IsTransition) && FPressedFrame)
      PressSelect(Button, Shift, X, Y);
    else if (hit.IsSoundMarker && FPressedFrame)
      PressVolumePoint();
    else if (hit.IsSoundLine && FPressedFrame && (hit.SMLeftIndex >= 0 || hit.SMRightIndex >= 0))
      PressVolumeLine(X);
    else if (hit.IsSeparator() && FPressedFrame)
      PressTrim(X, Y);
  } else {
    PressDouble(Button, X, Y);
  }

  // The time cursor follows a left press on a box.
  const int32_t k = PressedIndex();
  // The clip is looked up again above because the handlers may have removed it or, through
  // MouseUp, have ended the gesture. In both cases the time cursor stays where it is.
  if (hit.IsSlide && k >= 0 && Button == mbLeft) {
    TFrame& f = *frames->GetFrame(k);
    if (!(hit.IsBtnEffect != btnNone && f.Select())) {
      // PressSelect leaves the selection alone for a press on a button, so a clip that was not
      // selected yet is selected here.
      if (hit.IsBtnEffect != btnNone) {
        c->DeselectAll(-1);
        if (f.FSelectEffect) f.FSelect = false;
        f.SetSelect(true);
      }
      // The inner maximum keeps the upper bound from falling below the lower one when the control
      // is narrower than the header, since std::clamp requires ordered bounds.
      const int32_t x = std::clamp(X, TimeLineHeaderWidth, std::max(TimeLineHeaderWidth, c->width()));
      // One second takes 2 * Scale() pixels. At scale 10, a press 300 pixels right of the header
      // with the lane scrolled by 100 gives 400 / 20 * 1000 = 20000 ms.
      const int64_t t =
          SlmRound((static_cast<double>(x) - TimeLineHeaderWidth + ScrollPosition()) / (Scale() * 2) * 1000.0);
      if (t != b->TimePosition()) {
        b->SetTimePositionDirect(t);
        if (c->OnMoveChangeTime) c->OnMoveChangeTime(c);
      }
    }
  }
  b->FLockDeselectAll = savedLock;
}

void TTimeLineLayerSlides::PressSelect(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TFrameList& frames = *Slides();
  const THitTestInfoSlide hit = FLastHitTestInfo;
  const int32_t k = PressedIndex();
  if (Shift.testFlag(ssShift)) {
    c->DeselectAll(-1);
    // Without an anchor the pressed clip becomes one, and the range is that single clip. An
    // existing anchor stays, so a further Shift press selects from the same clip again: anchor 5
    // and a press on 2 select 2 to 5.
    if (FLastShiftIndex == -1) FLastShiftIndex = k;
    const int32_t from = std::min(FLastShiftIndex, k);
    const int32_t to = std::max(FLastShiftIndex, k);
    for (int32_t i = from; i <= to && i < frames.Count(); ++i) {
      // The handler is detached around SetSelect so that the host is told once, after the loop,
      // and cannot change the list while the range is being walked.
      const TNotifyEvent handler = frames.OnSelect;
      frames.OnSelect = nullptr;
      frames.GetFrame(i)->SetSelect(true);
      frames.OnSelect = handler;
    }
    if (frames.OnSelect && FPressedFrame && PressedIndex() >= 0) frames.OnSelect(FPressedFrame);
  } else if (Shift.testFlag(ssCtrl)) {
    frames.GetFrame(k)->SetSelect(!FPressedWasSelected);
    // Unlike Shift, Ctrl moves the anchor, so the next Shift range starts at this clip.
    FLastShiftIndex = k;
  } else {
    if (hit.IsBtnEffect == btnNone) {
      TFrame& f = *frames.GetFrame(k);
      // An unselected clip replaces the present selection. One that is already selected leaves the
      // others selected, so that several clips can be dragged together; MouseUp narrows the
      // selection if no move follows.
      if (!f.Select()) {
        c->DeselectAll(-1);
        if (hit.IsTransition)
          f.SetSelectEffect(true);
        else
          f.SetSelect(true);
      } else if (hit.IsTransition) {
        f.SetSelectEffect(true);
      } else {
        // The transition was selected before and the press is now on the box. Both flags are
        // cleared directly, so that SetSelect starts from an unselected clip.
        if (f.SelectEffect()) {
          f.FSelect = false;
          f.FSelectEffect = false;
        }
        f.SetSelect(true);
      }
    }
    // The selection events above may have removed the clip or shifted it, so the starting values
    // are taken at its present index.
    const int32_t now = PressedIndex();
    if (now < 0) return;
    TakeBeginValues(now, VisibleIndexOf(now));
    FLastShiftIndex = now;
    // The hand cursor over a transition marks its duration text. The press opens the editor and
    // ends the gesture at once, so no drag can follow from it.
    if (hit.IsTransition && hit.IsBtnEffect == btnNone && hit.Cursor == crHandPoint) {
      ShowEditor(now);
      MouseUp(Button, Shift, X, Y);
    }
  }
}

void TTimeLineLayerSlides::PressTrim(int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TFrameList& frames = *Slides();
  // Selecting the clip, making it current, moving the time and announcing the change can each run
  // host code, so k is read again after these steps and the press stops when the clip is gone.
  int32_t k = PressedIndex();
  c->DeselectAll(k);
  frames.GetFrame(k)->SetSelect(true);
  k = PressedIndex();
  if (k < 0) return;
  c->SetFrameIndex(k);
  k = PressedIndex();
  if (k < 0) return;
  TakeBeginValues(k, VisibleIndexOf(k));
  b->LayerThumb->IsMoving = true;
  if (b->LayerThumb->HitTestTumb(TPoint(X, Y))) {
    const TRect r = b->LayerThumb->ThumbRect();
    // The distance of the press from the thumb's centre: for a thumb from 90 to 110 pressed at 105
    // it is 5. A press that misses the thumb counts as hitting its centre.
    b->LayerThumb->FMovingDx = X - (r.Left + r.Width() / 2);
  } else {
    b->LayerThumb->FMovingDx = 0;
  }
  const bool right = FLastHitTestInfo.IsSeparatorRight;
  b->SetTimePositionDirect(SlmEdgeTime(frames, k, right));
  if (c->OnMoveChangeTime) c->OnMoveChangeTime(c);
  k = PressedIndex();
  if (k < 0) return;
  const TFrame& f = *frames.GetFrame(k);
  // The trimmed clip must still hold the transitions on both sides. With 1000 ms of its own and
  // 500 ms of the previous clip, at least 1500 ms remain; DragTrim raises a smaller sum to
  // SlmMinTrimMs.
  FMinDurationSlide = f.EffectDuration() + (k > 0 ? frames.GetFrame(k - 1)->EffectDuration() : 0);
  const int64_t d = right ? static_cast<int64_t>(f.Duration() / EffectiveSpeed(f.Speed())) : SlmCutLength(f);
  ShowLengthHint(k, right, d);
  if (c->OnBeginChangeFrame) c->OnBeginChangeFrame(c, k);
  k = PressedIndex();
  if (k < 0) return;
  // Listed after the host's begin event, so the IDs reflect the clips and layers as that event
  // left them.
  ListLinkedLayers(k);
}

void TTimeLineLayerSlides::PressVolumePoint() {
  const int32_t k = PressedIndex();
  const TFrame& f = *Slides()->GetFrame(k);
  const TVolumeMapControl& vm = *f.VolumeMapControl;
  const int32_t m = FLastHitTestInfo.SoundMarkerIndex;
  if (m < 0 || m >= vm.Count()) return;
  const TVolumePoint p = vm.GetPoint(m);
  FSoundMarkerVolumeBegin = p.Volume;
  FSoundMarkerTimeBegin = p.Time;
  // The neighbouring points limit the drag in time, and the cut edges stand in at the ends. As the
  // point cannot pass a neighbour, its index stays valid for the whole gesture.
  FSoundMarkerTimeLeft = m > 0 ? vm.GetPoint(m - 1).Time : f.CutLeft();
  FSoundMarkerTimeRight = m < vm.Count() - 1 ? vm.GetPoint(m + 1).Time : f.CutRight();
  FLastSoundMarkerIndex = m;
  FLastSoundMarkerSlide = k;
  IsMoving = true;
  ShowVolumeHint(p.Volume, 0);
}

void TTimeLineLayerSlides::PressVolumeLine(int32_t X) {
  const int32_t k = PressedIndex();
  const TVolumeMapControl& vm = *Slides()->GetFrame(k)->VolumeMapControl;
  const int32_t l = FLastHitTestInfo.SMLeftIndex;
  const int32_t r = FLastHitTestInfo.SMRightIndex;
  const bool hasL = l >= 0 && l < vm.Count();
  const bool hasR = r >= 0 && r < vm.Count();
  if (!hasL && !hasR) return;
  // Before the first point or after the last one the line has a point on one side only. That
  // volume then serves for both ends, which LineVolumeAt treats as a flat line.
  FSoundMarkerLeftVolumeBegin = hasL ? vm.GetPoint(l).Volume : vm.GetPoint(r).Volume;
  FSoundMarkerRightVolumeBegin = hasR ? vm.GetPoint(r).Volume : vm.GetPoint(l).Volume;
  // This enables the drag in MouseMove, so it is set only after at least one end proved valid.
  FLastSoundMarkerSlide = k;
  ShowVolumeHint(LineVolumeAt(X), 1);
}

void TTimeLineLayerSlides::PressDouble(TMouseButton Button, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TFrameList& frames = *Slides();
  const THitTestInfoSlide hit = FLastHitTestInfo;
  const int32_t k = PressedIndex();
  if (hit.IsSoundLine && k >= 0 && frames.GetFrame(k)->VolumeMapControl->Count() > 0 && Button == mbLeft) {
    // Ends the pressed state, so that moving the mouse after the double click is not taken for a
    // drag.
    b->FMouseDown = false;
    if (c->OnBeforeChangeFrameTrack) c->OnBeforeChangeFrameTrack(c);
    int32_t index = -1;
    int64_t time = 0;
    // The event above may have changed the clips, so the clip and the time are found again from
    // the pointer instead of from the earlier index.
    GetSlideFromPos(TPoint(X, Y), index, time);
    if (!SlmValid(frames, index)) return;
    TVolumeMapControl& vm = *frames.GetFrame(index)->VolumeMapControl;
    int32_t point = vm.AddDefPoint(time);
    // The envelope answers where it appended the point; it is reported where sorting put it (the
    // last of equal times, as the sort keeps their order).
    if (point >= 0)
      for (int32_t i = 0; i < vm.Count(); ++i)
        if (vm.GetPoint(i).Time == time) point = i;
    if (c->OnSlideAddVolumePoint) c->OnSlideAddVolumePoint(index, point, time);
    c->Resize();
    // The stored hit now names the new point. FLastSoundMarkerSlide is still -1 from the press, so
    // this does not begin a drag of it.
    FLastHitTestInfo.SlideIndex = index;
    FLastHitTestInfo.SoundMarkerIndex = point;
    FLastHitTestInfo.IsSoundMarker = true;
  } else if ((hit.IsSlide || hit.IsTransition) && k >= 0 && Button == mbLeft) {
    if (hit.IsTransition) frames.GetFrame(k)->SetSelectEffect(true);
    b->FMouseDown = false;
    // Selecting the transition may have changed the list, so the host gets the clip's present
    // index, or no event when the clip is gone.
    const int32_t now = PressedIndex();
    if (now >= 0 && c->OnDblClickFrame) c->OnDblClickFrame(b, now);
  } else if (Button == mbLeft && hit.SlideIndex < 0 && !hit.IsSlide) {
    b->FMouseDown = false;
    if (c->OnDblClickHintFrame) c->OnDblClickHintFrame(b);
  }
}

// ---- Drag ----

int64_t TTimeLineLayerSlides::LineVolumeAt(int32_t ClientX) const {
  // Works out the volume of the line under a client x from the volumes at the press. Equal ends
  // need no geometry, so this also answers for a clip that is not in the visible list.
  if (FSoundMarkerLeftVolumeBegin == FSoundMarkerRightVolumeBegin) return FSoundMarkerLeftVolumeBegin;
  const int32_t k = PressedIndex();
  const int32_t v = VisibleIndexOf(k);
  if (v < 0) return 0;
  const TSlideDrawInfo& e = VisibleSlides[static_cast<size_t>(v)];
  const int32_t l = FLastHitTestInfo.SMLeftIndex;
  const int32_t r = FLastHitTestInfo.SMRightIndex;
  // Finds where a point is drawn. One without a drawn marker falls back to the given edge of the
  // box, as does a side that has no point.
  auto pointX = [&](int32_t Marker, int32_t Edge) {
    for (const TSoundMarkerInfo& m : e.SoundMarkers)
      if (m.IndexMarker == Marker) return m.P.X;
    return Edge;
  };
  const int32_t x0 = l >= 0 ? pointX(l, e.Rect.Left) : e.Rect.Left;
  const int32_t x1 = r >= 0 ? pointX(r, e.Rect.Right) : e.Rect.Right;
  if (ClientX < x0 || ClientX > x1) return 0;
  if (x1 == x0) return FSoundMarkerLeftVolumeBegin;
  // Linear between the ends: from 40 at x 100 to 80 at x 300, x 150 is a quarter of the way and
  // gives 50. Equal x values returned above, so the divisor is not 0.
  const double f = static_cast<double>(ClientX - x0) / (x1 - x0);
  return SlmRound(FSoundMarkerLeftVolumeBegin + (FSoundMarkerRightVolumeBegin - FSoundMarkerLeftVolumeBegin) * f);
}

void TTimeLineLayerSlides::DragVolumePoint(int32_t X, int32_t Y) {
  if (AutoScroll(X, Y)) return;
  const TPoint p = CorrectedScreen(X, Y);
  const TPoint d(p.X - FLastMouseDown.X, p.Y - FLastMouseDown.Y);
  if (!FirstMovement(d)) return;
  TFrameList& frames = *Slides();
  const int32_t k = PressedIndex();
  TFrame& f = *frames.GetFrame(k);
  TVolumeMapControl& vm = *f.VolumeMapControl;
  if (FLastSoundMarkerIndex < 0 || FLastSoundMarkerIndex >= vm.Count()) return;
  const int32_t volume = SlmVolume(FSoundMarkerVolumeBegin, d.Y);
  // Pixels become timeline seconds and then, through the speed, time within the clip. At scale 10
  // and speed 2, 40 pixels are 2 seconds on the timeline and 4000 ms in the clip.
  int64_t time = FSoundMarkerTimeBegin + SlmRound(d.X / (2 * Scale()) * EffectiveSpeed(f.Speed()) * 1000.0);
  time = std::clamp(time, FSoundMarkerTimeLeft, std::max(FSoundMarkerTimeLeft, FSoundMarkerTimeRight));
  int64_t hp = 0, ho = 0;
  SlmTransitionHalves(frames, k, hp, ho);
  // Applied after the neighbours' limits, so the transitions have the last word. The minimum is
  // outermost: if the two transitions leave no room between them, the right limit wins.
  time = std::min(std::max(time, int64_t{f.CutLeft()} + hp), int64_t{f.CutRight()} - ho);
  vm.SetPoint(FLastSoundMarkerIndex, TVolumePoint{time, volume});
  Parent()->Resize();
  ShowVolumeHint(volume, 0);
  FLastMouseMove = p;
}

void TTimeLineLayerSlides::DragVolumeLine(int32_t X, int32_t Y) {
  if (AutoScroll(X, Y)) return;
  const TPoint p = CorrectedScreen(X, Y);
  const TPoint d(p.X - FLastMouseDown.X, p.Y - FLastMouseDown.Y);
  if (!FirstMovement(d)) return;
  TVolumeMapControl& vm = *Slides()->GetFrame(PressedIndex())->VolumeMapControl;
  // Both ends move by the same pointer distance, but each is limited on its own, so a line can
  // flatten at 0 or 100. Ends of 30 and 90 moved up 9 pixels become 80 and 100. Their times stay
  // as they are.
  const int32_t ends[2] = {FLastHitTestInfo.SMLeftIndex, FLastHitTestInfo.SMRightIndex};
  const int64_t begins[2] = {FSoundMarkerLeftVolumeBegin, FSoundMarkerRightVolumeBegin};
  for (int i = 0; i < 2; ++i) {
    if (ends[i] < 0 || ends[i] >= vm.Count()) continue;
    TVolumePoint point = vm.GetPoint(ends[i]);
    point.Volume = SlmVolume(begins[i], d.Y);
    vm.SetPoint(ends[i], point);
  }
  Parent()->Resize();
  const QPoint client = Control()->mapFromGlobal(QPoint(p.X, p.Y));
  const int64_t shown = FSoundMarkerLeftVolumeBegin == FSoundMarkerRightVolumeBegin
                            ? SlmVolume(FSoundMarkerLeftVolumeBegin, d.Y)
                            : LineVolumeAt(client.x());
  ShowVolumeHint(shown, 1);
  FLastMouseMove = p;
}

void TTimeLineLayerSlides::DragTrim(int32_t X, int32_t Y) {
  if (AutoScroll(X, Y)) return;
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TFrameList& frames = *Slides();
  const TPoint p = CorrectedScreen(X, Y);
  FLastMouseMove = p;
  int32_t k = PressedIndex();
  if (k < 0) return;
  const int32_t v = VisibleIndexOf(k);
  // Scrolling during the drag can change the clip's place in the visible list, so the stored hit
  // is kept up to date.
  if (v >= 0) FLastHitTestInfo.VisibleIndex = v;
  const int32_t d = p.X - FLastMouseDown.X;
  const bool right = FLastHitTestInfo.IsSeparatorRight;
  if (d != 0) {
    TFrame& f = *frames.GetFrame(k);
    const double speed = EffectiveSpeed(f.Speed());
    const int64_t dms = SlmRound(d / (2 * Scale()) * speed * 1000.0);
    const int64_t m = std::max(FMinDurationSlide, SlmMinTrimMs);
    bool longer = false;
    if (right) {
      // The right cut stays at least m after the left one. With the left cut at 1000, the right at
      // 6000, m of 20 and a drag of -4990 ms, the result is 1020 and not 1010. The left edge
      // mirrors this against the right cut.
      f.SetCutRight(std::max<int64_t>(int64_t{f.CutLeft()} + m, FBeginCutRightSlide + dms));
      longer = f.CutRight() > FBeginCutRightSlide;
    } else {
      f.SetCutLeft(std::min<int64_t>(FBeginCutLeftSlide + dms, int64_t{f.CutRight()} - m));
      longer = f.CutLeft() < FBeginCutLeftSlide;
    }
    // The duration follows the cut when the clip grows beyond its length at the press. A shortened
    // clip keeps its duration, and the part removed appears as a gap through LeftSpace or
    // RightSpace below.
    if (longer) f.SetDuration(int64_t{f.CutRight()} - f.CutLeft());
    b->Resize();
    int64_t t = SlmEdgeTime(frames, k, right);
    // The edge time is the clip's start, which a shortened left side does not move, so the removed
    // part is added in timeline time. Moving the left cut from 0 to 3000 at speed 2 adds 1500 ms.
    if (!right && !longer) t += static_cast<int64_t>((int64_t{f.CutLeft()} - FBeginCutLeftSlide) / speed);
    b->SetTimePositionDirect(t);
    if (c->OnMoveChangeTime) c->OnMoveChangeTime(c);
    k = PressedIndex();
    if (k < 0) return;
    TFrame& g = *frames.GetFrame(k);
    const bool shortLeft = g.CutLeft() > FBeginCutLeftSlide;
    const bool shortRight = g.CutRight() < FBeginCutRightSlide;
    int64_t linkTime = b->TimePosition();
    // Half of the previous transition is added, as in LinkSpan, so the layers are compared with
    // the same kind of left border they were listed by.
    if (!right && k > 0) linkTime += frames.GetFrame(k - 1)->EffectDuration() / 2;
    MarkLinkedLayers(shortLeft, shortRight, !right, linkTime);
    // Looked up again, because the resize and the host's event above may have changed the visible
    // list. The gap is in pixels: 1500 ms removed at speed 1 and scale 10 are 30 pixels.
    const int32_t nv = VisibleIndexOf(k);
    if (nv >= 0) {
      TSlideDrawInfo& e = VisibleSlides[static_cast<size_t>(nv)];
      const double gs = EffectiveSpeed(g.Speed());
      if (right)
        e.RightSpace = d < 0 ? static_cast<int32_t>(std::abs(SlmRound((int64_t{g.CutRight()} - FBeginCutRightSlide) /
                                                                      gs * 2 * Scale() / 1000.0)))
                             : 0;
      else
        e.LeftSpace = static_cast<int32_t>(
            std::abs(SlmRound((int64_t{g.CutLeft()} - FBeginCutLeftSlide) / gs * 2 * Scale() / 1000.0)));
    }
    ShowLengthHint(k, right, SlmCutLength(g));
  }
  // Raised even when the pointer is back at the place of the press, where the block above changes
  // nothing.
  if (c->OnChangeFrame) c->OnChangeFrame(c, k);
}

void TTimeLineLayerSlides::Hover(int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  const QPoint g = c->mapToGlobal(QPoint(X, Y));
  const TPoint screen(g.x(), g.y());
  // A repeated event at the same screen position is ignored, which avoids a needless hit test.
  if (screen == FLastMouseMove) return;
  const THitTestInfoSlide hit = HitTestSlideAtPos(g.x(), g.y(), -1);
  c->SetScreenCursor(hit.ShownCursor());
  const bool durationText = hit.IsTransition && hit.Cursor == crHandPoint;
  if (!durationText) {
    if (!hit.IsSlide && !hit.IsSeparator()) {
      c->CursorDragTag = 0;
      if (FSlideIndexMouseMoved >= 0) {
        // The field is updated before the host is called, so code that runs inside the event
        // already sees the new state. When the pointer goes from one clip to another, the leave
        // event comes before the enter event.
        const int32_t old = FSlideIndexMouseMoved;
        FSlideIndexMouseMoved = -1;
        if (c->OnSlideMouseLeave) c->OnSlideMouseLeave(c, old);
      }
    } else if (hit.SlideIndex != FSlideIndexMouseMoved) {
      const int32_t old = FSlideIndexMouseMoved;
      FSlideIndexMouseMoved = hit.SlideIndex;
      if (old >= 0 && c->OnSlideMouseLeave) c->OnSlideMouseLeave(c, old);
      if (c->OnSlideMouseEnter) c->OnSlideMouseEnter(c, hit.SlideIndex);
      c->CursorDragTag = 8;
    }
  } else {
    c->BallonHint->SetTitle(QString());
    if (c->CursorDragTag == 8) c->BallonHint->Tag = 0;
    c->CursorDragTag = 2;
  }
}

void TTimeLineLayerSlides::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  if (!c || !b || !Slides()) return;
  if (b->FMouseDown && Shift.testFlag(ssLeft)) {
    // The kind of drag depends on what the press hit, not on what is under the pointer now, so a
    // gesture keeps its kind when the pointer leaves the clip.
    const THitTestInfoSlide& hit = FLastHitTestInfo;
    const bool valid = PressedIndex() >= 0;
    if (hit.IsSoundMarker && valid && FLastSoundMarkerSlide >= 0) {
      DragVolumePoint(X, Y);
      return;
    }
    if (hit.IsSoundLine && valid && FLastSoundMarkerSlide >= 0) {
      DragVolumeLine(X, Y);
      return;
    }
    if (hit.IsSeparator() && valid) {
      DragTrim(X, Y);
      return;
    }
    if (hit.IsSlide) {
      FollowMove(X, Y);
      const QPoint g = c->mapToGlobal(QPoint(X, Y));
      FLastMouseMove = TPoint(g.x(), g.y());
      return;
    }
  }
  // Hover compares the pointer with FLastMouseMove, so the new position must be stored after it;
  // stored earlier, it would make Hover return at once.
  Hover(X, Y);
  const QPoint g = c->mapToGlobal(QPoint(X, Y));
  FLastMouseMove = TPoint(g.x(), g.y());
}

// ---- Moving clips ----

void TTimeLineLayerSlides::FollowMove(int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  const QPoint g = c->mapToGlobal(QPoint(X, Y));
  // The threshold matters only for starting: 3 pixels are still a click and 4 begin a move. Once a
  // moving mode is set, the clip follows even when the pointer returns to its start.
  const bool far = std::abs(g.x() - FLastMouseDown.X) > SlmMoveThreshold ||
                   std::abs(g.y() - FLastMouseDown.Y) > SlmMoveThreshold;
  if (!(far || b->MovingMode != mmNone) || c->MouseButton != mbLeft) return;
  b->MovingPos = TPoint(std::clamp(X, 0, std::max(0, c->width())), Y);
  b->SetIsMoving(this, mmFrameFromComponent);
  if (TFormTimeLineMoving* form = FormTimeLineMovingIfAny()) {
    const QPoint cursor = QCursor::pos();
    int32_t top = cursor.y() - b->MovingPoint.Y;
    // With linked layers the floating form is taller than the lane. It is raised by the extra
    // height, so that its lower part stays at the pointer.
    if (!FLinkLayerIDs.empty() || !FLinkVideoLayerIDs.empty()) top -= form->height() - Height();
    form->move(cursor.x() - b->MovingPoint.X, top);
  }
}

// Answers a position in VisibleSlides, not in the clip list. For moved clips it is an insertion
// place from 0 to the number of visible clips; for transitions and borders it is the clip under
// the pointer. -1 means there is no target.
int32_t TTimeLineLayerSlides::GetIndexSlideForMovingPos() const {
  const TTimeLineBlock* b = Parent();
  if (!b) return -1;
  const int32_t x = b->MovingPos.X;
  const int32_t y = b->MovingPos.Y;
  const TMovingMode mode = b->MovingMode;
  const int32_t bottom = Top + Height();
  // A transition may also be held above the lane, while the other modes need the pointer within
  // the lane's height.
  const bool inLane = (y >= Top && y <= bottom) || (mode == mmEffect && y > 0 && y <= bottom);
  if (!inLane) return -1;
  const int32_t n = static_cast<int32_t>(VisibleSlides.size());
  TFrameList* frames = Slides();
  const int32_t count = frames ? frames->Count() : 0;
  switch (mode) {
    case mmFrameFromComponent:
    case mmFrame:
    case mmFrameLayer:
    case mmFrameVideoLayer:
      for (int32_t v = 0; v < n; ++v) {
        const TRect& e = VisibleSlides[static_cast<size_t>(v)].Rect;
        // The middle of a box separates inserting before it from inserting after it. For a box
        // from 100 to 200, x 150 answers v and 151 answers v + 1.
        if (x >= e.Left && x <= e.Right) return x > e.Left + (e.Right - e.Left) / 2 ? v + 1 : v;
      }
      if (n > 0 && x > VisibleSlides.back().Rect.Right) return n;
      // Left of the first visible box is a valid place only when that box is the first clip;
      // otherwise further clips lie before it.
      if (n > 0 && x < VisibleSlides.front().Rect.Left && VisibleSlides.front().Index == 0) return 0;
      return -1;
    case mmEffect:
      for (int32_t v = 0; v < n; ++v) {
        const TSlideDrawInfo& e = VisibleSlides[static_cast<size_t>(v)];
        const TRect& t = e.TransitionRect;
        if (x >= t.Left && x < t.Right && y >= t.Top && y < t.Bottom) return v;
        // Outside the transition's own rectangle, a clip takes the pointer from its middle to the
        // middle of the next one. With boxes at 0, 100 and 200, each 100 wide, the second covers
        // 150 to 250, and the first covers 0 to 150 because it starts at its left edge.
        const int32_t left = e.Index == 0 ? e.Rect.Left : e.Rect.Left + (e.Rect.Right - e.Rect.Left) / 2;
        int32_t right = e.Rect.Right;
        if (e.Index < count - 1 && v + 1 < n) right += VisibleSlides[static_cast<size_t>(v + 1)].Rect.Width() / 2;
        if (x >= left && x < right && y >= 0 && y < e.Rect.Bottom) return v;
      }
      return -1;
    case mmFrameWithBorder:
      for (int32_t v = 0; v < n; ++v) {
        const TRect& e = VisibleSlides[static_cast<size_t>(v)].Rect;
        if (x >= e.Left && x < e.Right && y >= 0 && y < e.Bottom) return v;
      }
      return -1;
    default:
      return -1;
  }
}

void TTimeLineLayerSlides::Drop() {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TFrameList& frames = *Slides();
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  const int32_t y = b->MovingPos.Y;
  if (y < 0 || y > c->height()) {
    // Released above or below the control: the move is abandoned.
    if (c->OnMoveFrames) {
      if (form) form->hide();
      c->OnMoveFrames(b, PressedIndex(), false);
    }
    return;
  }
  // Stays false without a host handler, so clips can go to the video layers only when the host
  // allows it.
  bool ability = false;
  if (c->AbilityDragDropToTrackVideoLayers) c->AbilityDragDropToTrackVideoLayers(c, ability);
  const TTimeLineLayer& video = *b->LayerVideoLayers;
  if (ability && y >= video.Top && y < video.Top + video.Height() && c->OnMoveSlideToVideoLayers) {
    int64_t time = 0;
    // A magnetic time wins over the position. Otherwise the left edge of the visible form sets the
    // time, and without that form the pointer does.
    if (b->FMagneticState == 1) {
      time = b->FMagneticTime;
    } else if (form && form->isVisible()) {
      form->hide();
      time = c->GetTimeForPosition(c->mapFromGlobal(form->pos()).x());
    } else {
      time = c->GetTimeForPosition(b->MovingPos.X);
    }
    c->OnMoveSlideToVideoLayers(this, time);
    return;
  }
  int32_t target = b->GetMovingFrameIndex();
  const int32_t pressed = PressedIndex();
  if (target < 0 || pressed < 0) return;
  // The target counts places with the clip still in the list, so removing it moves later places
  // down by one. Clip 1 dropped at place 4 goes to index 3. Clip 2 dropped at place 3, right
  // behind itself, gives 2 again and nothing moves.
  if (pressed < target) --target;
  target = std::min(target, frames.Count() - 1);
  if (target == pressed) return;
  if (c->OnBeforeMoveFrames) c->OnBeforeMoveFrames(b, target);
  // The event may have shortened the list, so both the source and the target are checked again
  // before the order is changed.
  const int32_t now = PressedIndex();
  if (now < 0 || target >= frames.Count()) return;
  // The dragged clip becomes the current one at its new place, before the moves (which leave the
  // current index alone) run.
  frames.SetLastSelectIndex(target);
  FLastShiftIndex = target;
  c->MoveSelection(now, target);
  if (c->OnMoveFrames) c->OnMoveFrames(b, target, true);
  if (form) form->hide();
}

// ---- Release ----

void TTimeLineLayerSlides::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TTimeLineEx* c = Control();
  TTimeLineBlock* b = Parent();
  TFrameList* frames = Slides();
  if (!c || !b || !frames) return;
  b->LayerMessages->HideHint();
  b->LayerCutLeftMessages->HideHint();
  b->LayerVertLine->HideHint();
  MDown = false;
  IsMoving = false;
  // A copy, because the separator flags are cleared below while the later branches still have to
  // see what the press hit.
  const THitTestInfoSlide hit = FLastHitTestInfo;
  int32_t k = PressedIndex();
  if ((hit.IsSoundMarker || hit.IsSoundLine) && FLastSoundMarkerSlide >= 0) {
    c->Resize();
    if (c->OnChangeSlideTrack) c->OnChangeSlideTrack(c);
    if (TFormHintPointVolume* hint = FormHintPointVolumeIfAny()) hint->hide();
  } else if (hit.IsSeparator() && k >= 0) {
    const int32_t v = VisibleIndexOf(k);
    if (v >= 0) {
      // The gaps of the trim preview end here, before the layout is made again with the final cut.
      VisibleSlides[static_cast<size_t>(v)].LeftSpace = 0;
      VisibleSlides[static_cast<size_t>(v)].RightSpace = 0;
    }
    c->Resize();
    const bool leftShortened = hit.IsSeparatorLeft && frames->GetFrame(k)->CutLeft() > FBeginCutLeftSlide;
    const int32_t nv = VisibleIndexOf(k);
    if (leftShortened && nv >= 0) {
      // After a shortened left edge the thumb is sent to the box's new left side. The moving flag
      // is raised around this call and lowered right after it.
      b->LayerThumb->IsMoving = true;
      b->LayerThumb->MouseMove(Shift, VisibleSlides[static_cast<size_t>(nv)].Rect.Left, Y);
    }
    b->LayerThumb->IsMoving = false;
    // The scroll timer stops before the host hears of the end of the trim, so a pending tick does
    // not continue the drag during or after that event.
    if (c->TimerTag == 4) {
      c->TimerTag = 1;
      c->TimerHelper->stop();
    }
    if (c->OnEndChangeFrame) c->OnEndChangeFrame(c, k);
    FLastHitTestInfo.IsSeparatorLeft = false;
    FLastHitTestInfo.IsSeparatorRight = false;
    UpdateVisibleSlides();
  } else if (hit.IsSlide && b->MovingMode != mmNone) {
    Drop();
    c->Resize();
  } else if (Button == mbLeft && (hit.IsSlide || hit.IsTransition) && k >= 0 && !Shift.testFlag(ssShift) &&
             !Shift.testFlag(ssCtrl)) {
    // A plain click without a move reduces a multiple selection to the pressed clip. The press
    // could not do this, because the selected clips might have been about to be dragged together.
    c->DeselectAll(k);
  }
  if (c->TimerTag == 4) {
    c->TimerTag = 1;
    c->TimerHelper->stop();
  }
  b->SetIsMoving(this, mmNone);
  FLastHitTestInfo.SlideIndex = -1;
  FLastHitTestInfo.IsSeparatorLeft = false;
  FLastHitTestInfo.IsSeparatorRight = false;
  // Must run before the ID lists are cleared, since it finds the layers to reactivate through
  // them.
  MarkLinkedLayers(false, false, false, 0);
  FLinkLayerIDs.clear();
  FLinkVideoLayerIDs.clear();
  // From here PressedIndex answers -1, so a later mouse move cannot act on this clip until a new
  // press names one.
  FPressedFrame = nullptr;
  (void)X;
}
