// The clip lane's mouse editing through simulated input on an 800 x 400 control: selection by click,
// Ctrl and Shift, trims of either edge, volume point and line drags, points added by double click,
// hover events, and hosts that change the clips while a gesture runs. After each gesture the clips,
// the events and the host's snapshot at the opening event are checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEditing.h"
#include "engine/timeline/TimeLineEx.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "controls/ImageScrollBar.h"

namespace {

// What a host keeps for undo: the cuts, length and volume points of every clip.
struct TSlmClipState {
  // Held as plain numbers, so a snapshot stays valid after the clip it describes is changed or
  // deleted.
  int32_t CutLeft, CutRight, Duration;
  std::vector<TVolumePoint> Points;
  bool Select;
  friend bool operator==(const TSlmClipState&, const TSlmClipState&) = default;
};

// Three clips of 5000 ms at zoom 30 (60 pixels a second); no transitions unless a test sets them:
// the boxes span 90..390, 390..690 and 690..990.
struct TSlmRig {
  // The handlers installed below capture the rig's own address, so a rig has to stay where it was
  // constructed for as long as this control can raise events.
  std::unique_ptr<TTimeLineEx> C;
  std::vector<QString> Log;
  // Grows by one entry at each opening event. Tests expect exactly one after a gesture, which
  // shows that the host was given a single undo state.
  std::vector<std::vector<TSlmClipState>> Snapshots;

  // Effect is the transition length in milliseconds given to all three clips. With 0 the clips lie
  // end to end, so clip 1 starts at 5000 ms and its box at 90 + 300 = 390.
  explicit TSlmRig(int32_t Effect = 0) {
    C = std::make_unique<TTimeLineEx>();
    C->resize(800, 400);
    C->SetMode(tlmTimeLine);
    C->SetAddSlidesHintVisible(false);
    for (int i = 0; i < 3; ++i) {
      TFrame* f = C->AddEmptyFrame();
      f->SetCutRight(5000);
      f->SetDuration(5000);
      f->SetEffectDuration(Effect);
    }
    C->TimeLineBlock->SetScale(30);
    C->TimeLineBlock->LayerSlides->HintPointVolumeShow = false;
    // Lays the lane out with the new clips and scale. Tests that change cuts or volume points
    // afterwards call Resize again before they look up a box or a handle.
    C->Resize();
    // Builds one handler per event name. The inner lambda copies Name and Opening, so it outlives
    // this call. An opening event stores the state before it writes its log line, and so records
    // what a host would see at that moment.
    auto frameEvent = [this](const char* Name, bool Opening) {
      return [this, Name, Opening](TObject*, int32_t I) {
        if (Opening) Snapshots.push_back(State());
        Log.push_back(QStringLiteral("%1 %2").arg(QLatin1String(Name)).arg(I));
      };
    };
    C->OnBeginChangeFrame = frameEvent("begin", true);
    C->OnChangeFrame = frameEvent("change", false);
    C->OnEndChangeFrame = frameEvent("end", false);
    // Volume drags open with this event in place of "begin". It carries no clip index, so the
    // snapshot takes in every clip.
    C->OnBeforeChangeFrameTrack = [this](TObject*) {
      Snapshots.push_back(State());
      Log.push_back(QStringLiteral("before-track"));
    };
    C->OnChangeSlideTrack = [this](TObject*) { Log.push_back(QStringLiteral("track")); };
    C->OnSlideAddVolumePoint = [this](int32_t I, int32_t P, int64_t T) {
      Log.push_back(QStringLiteral("add %1 %2 %3").arg(I).arg(P).arg(T));
    };
    C->OnSlideMouseEnter = frameEvent("enter", false);
    C->OnSlideMouseLeave = frameEvent("leave", false);
    C->OnDblClickFrame = frameEvent("dbl", false);
    C->OnDblClickHintFrame = [this](TObject*) { Log.push_back(QStringLiteral("dbl-empty")); };
  }
  TTimeLineLayerSlides& L() { return *C->TimeLineBlock->LayerSlides; }
  // Looks the clip up by index on each call. Once a host has deleted clip 1, F(1) is the clip that
  // used to be number 2.
  TFrame& F(int i) { return *C->FrameList().GetFrame(i); }
  std::vector<TSlmClipState> State() {
    std::vector<TSlmClipState> s;
    for (int i = 0; i < C->FrameList().Count(); ++i) {
      TFrame& f = F(i);
      // Points starts empty and is filled from the volume map on the next line, in index order.
      TSlmClipState c{f.CutLeft(), f.CutRight(), f.Duration(), {}, f.Select()};
      for (int p = 0; p < f.VolumeMapControl->Count(); ++p) c.Points.push_back(f.VolumeMapControl->GetPoint(p));
      s.push_back(c);
    }
    return s;
  }
  // The drawn box of clip I.
  TRect Box(int I) {
    // Searches the boxes the layer lists as visible. A clip that is not among them gives a default
    // rectangle.
    for (const TSlideDrawInfo& e : L().SlidesVisible())
      if (e.Index == I) return e.Rect;
    return TRect();
  }
  // The first client point in R whose hit test satisfies Want.
  QPoint Find(const TRect& R, const std::function<bool(const THitTestInfoSlide&)>& Want) {
    // Scans row by row from the top left, with Right and Bottom excluded. The result is therefore
    // the leftmost matching pixel of the topmost matching row, often the rim of a handle or marker
    // and not its centre. Tests drag by offsets from that pixel, so its exact place doesn't
    // matter.
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x)
        if (Want(L().HitTestClient(TPoint(x, y), -1))) return QPoint(x, y);
    // Marks the test as failed without stopping it, so the gesture that follows still runs, with
    // the point (-1, -1).
    ADD_FAILURE() << "no point found";
    return QPoint(-1, -1);
  }
  void Mouse(QEvent::Type Type, QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    // Only a release reports no button held. A plain Move therefore counts as a move with the left
    // button down, even where no press came before it, as in the hover test.
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(Type, QPointF(P), QPointF(C->mapToGlobal(P)), Qt::LeftButton, held, Mods);
    // Delivers the event synchronously: the control and the host's handlers have finished when
    // Mouse returns, so tests can check results at once, and the event can live on the stack.
    QApplication::sendEvent(C.get(), &e);
  }
  void Press(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) { Mouse(QEvent::MouseButtonPress, P, Mods); }
  void Move(QPoint P) { Mouse(QEvent::MouseMove, P); }
  void Release(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) { Mouse(QEvent::MouseButtonRelease, P, Mods); }
  void Click(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    Press(P, Mods);
    Release(P, Mods);
  }
  // Jumps to the target in a single move. Tests that need a still move first, or checks in
  // mid-gesture, call Press, Move and Release themselves.
  void Drag(QPoint From, QPoint To) {
    Press(From);
    Move(To);
    Release(To);
  }
  std::vector<bool> Selected() {
    std::vector<bool> s;
    for (int i = 0; i < C->FrameList().Count(); ++i) s.push_back(F(i).Select());
    return s;
  }
};

// A fixed offset from the top left corner, not the centre: 50 px in, about 833 ms into the clip at
// this zoom. That keeps clear of the edge handles and inside the visible part of clip 2, whose box
// runs past the control's width.
QPoint SlmMid(const TRect& R) { return QPoint(R.Left + 50, R.Top + 20); }

// Neighbouring boxes share an edge, at 390 for instance, so the index tells whose handle was hit.
// A pixel reported as both edges is rejected, since a trim from it would be ambiguous.
bool SlmRightHandleOf(const THitTestInfoSlide& H, int I) { return H.IsSeparatorRight && !H.IsSeparatorLeft && H.SlideIndex == I; }
bool SlmLeftHandleOf(const THitTestInfoSlide& H, int I) { return H.IsSeparatorLeft && !H.IsSeparatorRight && H.SlideIndex == I; }

}  // namespace

// ---- Selection ----

TEST(TimeLineSlidesMouse, ClicksSelectWithCtrlTogglingAndShiftSelectingARangeWithOneEvent) {
  TSlmRig r;
  int selects = 0;
  TObject* sender = nullptr;
  r.C->SetOnSelectFrame([&](TObject* S) {
    ++selects;
    sender = S;
  });
  // A plain click sets the anchor, clip 1, from which the Shift steps below measure their ranges.
  r.Click(SlmMid(r.Box(1)));
  EXPECT_EQ(r.Selected(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(r.L().FLastShiftIndex, 1);

  struct TStep {
    int Clip;
    Qt::KeyboardModifiers Mods;
    std::vector<bool> Want;
    int Anchor;
    int Events;  // select events raised, -1: not checked
  };
  // The steps share one rig and build on each other. Shift on clip 2 selects 1..2, then Shift on
  // clip 0 selects 0..1 and drops clip 2, because the anchor stays at 1. Ctrl moves the anchor to
  // the clicked clip even when it deselects that clip, as the last step shows.
  const TStep steps[] = {
      {2, Qt::ShiftModifier, {false, true, true}, 1, 1},
      {0, Qt::ShiftModifier, {true, true, false}, 1, 1},
      {2, Qt::ControlModifier, {true, true, true}, 2, -1},
      {1, Qt::ControlModifier, {true, false, true}, 1, -1},
  };
  for (const TStep& t : steps) {
    SCOPED_TRACE(t.Clip);
    // Reset for each step, so the count and the sender belong to this click alone.
    selects = 0;
    sender = nullptr;
    r.Click(SlmMid(r.Box(t.Clip)), t.Mods);
    EXPECT_EQ(r.Selected(), t.Want);
    EXPECT_EQ(r.L().FLastShiftIndex, t.Anchor);
    if (t.Events >= 0) {
      EXPECT_EQ(selects, t.Events);
      EXPECT_EQ(sender, &r.F(t.Clip)) << "raised with the pressed clip";
    }
  }

  // A plain click on the current clip keeps the others until its release.
  r.Click(SlmMid(r.Box(2)), Qt::ControlModifier);
  // The Ctrl click before this one took clip 2 out of the selection; this one puts it back and
  // leaves it as the current clip, with clip 0 still selected beside it.
  r.Click(SlmMid(r.Box(2)), Qt::ControlModifier);
  ASSERT_EQ(r.Selected(), (std::vector<bool>{true, false, true}));
  ASSERT_EQ(r.C->FrameIndex(), 2);
  // Press and release are sent separately here because the selection has to be checked between
  // them.
  r.Press(SlmMid(r.Box(2)));
  EXPECT_TRUE(r.F(0).Select());
  r.Release(SlmMid(r.Box(2)));
  EXPECT_EQ(r.Selected(), (std::vector<bool>{false, false, true}));
}

TEST(TimeLineSlidesMouse, APressOnABoxMovesTheTimeCursorThere) {
  TSlmRig r;
  int moves = 0;
  r.C->OnMoveChangeTime = [&](TObject*) { ++moves; };
  // The point lies 60 px into clip 1, which is 1000 ms at this zoom. Clip 1 starts at 5000 ms, so
  // the cursor belongs at 6000.
  r.Click(QPoint(390 + 60, r.Box(1).Top + 20));
  EXPECT_EQ(r.C->TimeLineBlock->TimePosition(), 6000);
  EXPECT_EQ(moves, 1);
  r.Click(QPoint(390 + 60, r.Box(1).Top + 20));
  EXPECT_EQ(moves, 1) << "the same time raises nothing";
}

TEST(TimeLineSlidesMouse, HoverRaisesEnterAndLeaveOncePerClipAndShowsTheHandleCursor) {
  TSlmRig r;
  r.Move(SlmMid(r.Box(0)));
  // Five pixels further on but still over clip 0, so the log must not gain a second "enter 0".
  r.Move(SlmMid(r.Box(0)) + QPoint(5, 0));
  r.Move(SlmMid(r.Box(1)));
  EXPECT_EQ(r.Log, (std::vector<QString>{"enter 0", "leave 0", "enter 1"}));
  const QPoint handle = r.Find(r.Box(1), [](const THitTestInfoSlide& h) { return SlmRightHandleOf(h, 1); });
  r.Move(handle);
  EXPECT_EQ(r.C->cursor().shape(), Qt::SizeHorCursor);
}

// ---- Trims ----

TEST(TimeLineSlidesMouse, TrimsFollowThePointerWithinTheirLimitsAndBracketTheirChanges) {
  // One row per trim of clip 1, with the expected cuts, duration and cursor time after a move of
  // Dx pixels. StartLeft is above 0 in the left rows so that the edge has room to move outwards.
  struct TCase {
    const char* Name;
    bool Right;
    bool LeftCut;     // the clip allows a left trim
    int32_t StartLeft;  // CutLeft before the trim
    int32_t Dx;
    int32_t CutLeft, CutRight, Duration;
    int64_t Time;     // the time cursor at the release
  };
  // 30 px are 500 ms, so "right shorter" takes CutRight from 5000 to 4500 and the cursor to 5000 +
  // 4500 = 9500. Pulling 600 px left would take off 10000 ms; the trim stops with 20 ms of clip
  // remaining. Trims that lengthen the clip set Duration to the new cut length, 5500 or 4500,
  // while the shortening ones leave it at 5000. For a left trim the cursor moves by the change,
  // 5000 + 500, but not to before the clip's start.
  const TCase cases[] = {
      {"right shorter", true, false, 0, -30, 0, 4500, 5000, 9500},
      {"right longer", true, false, 0, 30, 0, 5500, 5500, 10500},
      {"right past the left", true, false, 0, -600, 0, 20, 5000, 5020},
      {"left shorter", false, true, 1000, 30, 1500, 5000, 5000, 5500},
      {"left longer", false, true, 1000, -30, 500, 5000, 4500, 5000},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TSlmRig r;
    // Without this bit the left edge offers no handle, and the search below would find nothing.
    if (t.LeftCut) r.F(1).CutMode |= CuttingBit(ctLeft);
    r.F(1).SetCutLeft(t.StartLeft);
    // A CutLeft of 1000 shortens the box by 60 px, so the handles must be laid out anew before
    // Find looks for them.
    r.C->Resize();
    const auto before = r.State();
    const QPoint p = r.Find(r.Box(1), [&](const THitTestInfoSlide& h) {
      return t.Right ? SlmRightHandleOf(h, 1) : SlmLeftHandleOf(h, 1);
    });
    r.Log.clear();
    r.Press(p);
    // The press stores the cuts as they were.
    EXPECT_EQ(r.F(1).FOldCutLeft, t.StartLeft);
    EXPECT_EQ(r.F(1).FOldCutRight, 5000);
    EXPECT_TRUE(r.C->TimeLineBlock->LayerMessages->FShowing);
    r.Move(p);
    r.Move(p + QPoint(t.Dx, 0));
    EXPECT_EQ(r.F(1).CutLeft(), t.CutLeft);
    EXPECT_EQ(r.F(1).CutRight(), t.CutRight);
    EXPECT_EQ(r.F(1).Duration(), t.Duration);
    const int32_t len = static_cast<int32_t>(r.F(1).CutRight() - r.F(1).CutLeft());
    // The hint changes unit at one second. Only the row that ends at 20 ms takes the millisecond
    // text; the others, from 3500 to 5500 ms, are shown in seconds.
    const QString hint = len < 1000 ? QString::number(len) + r.C->MilliSecText
                                    : MsToSecondsTextFixed(len, 3) + r.C->SecText;
    EXPECT_EQ(r.C->TimeLineBlock->LayerMessages->Text, hint);
    EXPECT_EQ(r.C->TimeLineBlock->TimePosition(), t.Time);
    r.Release(p + QPoint(t.Dx, 0));
    EXPECT_FALSE(r.C->TimeLineBlock->LayerMessages->FShowing);
    // Two moves are sent, the first of them to the press point itself, and two changes are
    // expected between one begin and one end.
    EXPECT_EQ(r.Log, (std::vector<QString>{"begin 1", "change 1", "change 1", "end 1"}));
    ASSERT_EQ(r.Snapshots.size(), 1u);
    // Only the cuts are compared, because the gesture also selects the clip and the selection is
    // part of the state.
    EXPECT_EQ(r.Snapshots[0][1].CutLeft, before[1].CutLeft);
    EXPECT_EQ(r.Snapshots[0][1].CutRight, before[1].CutRight);
    EXPECT_EQ(r.Selected(), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(r.L().LastHitTestInfo().IsSeparator());
  }
}

TEST(TimeLineSlidesMouse, TheLeftEdgeIsNoHandleWithoutLeftCutsAndTransitionsKeepTheMinimum) {
  TSlmRig r(1000);
  const TRect b = r.Box(1);
  // Tries every row one pixel inside the left edge, so a handle covering only part of the height
  // would be noticed too.
  for (int y = b.Top; y < b.Bottom; ++y)
    EXPECT_FALSE(r.L().HitTestClient(TPoint(b.Left + 1, y), -1).IsSeparatorLeft);
  const QPoint p = r.Find(b, [](const THitTestInfoSlide& h) { return SlmRightHandleOf(h, 1); });
  // Asks for 10000 ms less, far beyond the limit. The clip keeps 1000 ms for its own transition
  // and 1000 ms for the one before it.
  r.Drag(p, p + QPoint(-600, 0));
  EXPECT_EQ(r.F(1).CutRight(), 2000) << "own and previous transition are kept";
  // The edge time sums the cut lengths less the transitions before.
  EXPECT_EQ(r.C->TimeLineBlock->TimePosition(), 5000 - 1000 + 2000);
}

TEST(TimeLineSlidesMouse, AHostRemovingThePressedClipEndsTheTrimWithoutTouchingIt) {
  // The first round deletes the clip in the opening event, the second in a change event while the
  // trim is already running.
  for (int when = 0; when < 2; ++when) {
    SCOPED_TRACE(when);
    TSlmRig r;
    int ends = 0;
    if (when == 0)
      r.C->OnBeginChangeFrame = [&](TObject*, int32_t I) { r.C->DelFrame(I); };
    else
      r.C->OnChangeFrame = [&](TObject*, int32_t I) {
        // The count check lets this delete once only. A further change event would otherwise
        // remove one of the remaining clips as well.
        if (r.C->FrameList().Count() == 3) r.C->DelFrame(I);
      };
    r.C->OnEndChangeFrame = [&](TObject*, int32_t) { ++ends; };
    const QPoint p = r.Find(r.Box(1), [](const THitTestInfoSlide& h) { return SlmRightHandleOf(h, 1); });
    r.Press(p);
    r.Move(p + QPoint(-10, 0));
    // The gesture goes on after the clip is gone: this move and the release must neither trim the
    // clip that took over index 1 nor raise an end event.
    r.Move(p + QPoint(-20, 0));
    r.Release(p + QPoint(-20, 0));
    ASSERT_EQ(r.C->FrameList().Count(), 2);
    EXPECT_EQ(ends, 0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(r.F(i).CutRight(), 5000);
      EXPECT_EQ(r.F(i).Duration(), 5000);
    }
  }
}

TEST(TimeLineSlidesMouse, LinkedLayersAreFoundByIdAndAllActiveAfterTheTrim) {
  TSlmRig r;
  r.C->TimeLineBlock->LayerLayers->SetLink(true);
  // Clip 1 spans 5000..10000 ms, so the tracks at 5500 and 8000 lie over it, while 4000 belongs to
  // clip 0 and 11000 to clip 2. With the cursor at 7000 only the track at 5500 is both over the
  // trimmed clip and before the cursor.
  const int64_t begins[] = {4000, 5500, 8000, 11000};
  for (int64_t b : begins) {
    auto l = std::make_unique<TLayerTrack>(r.C->LayersList.get());
    l->ID = b;
    l->CutBegin = b;
    l->CutEnd = b + 500;
    // Ownership passes to the list here; l is empty afterwards.
    r.C->LayersList->AppendLayer(std::move(l));
  }
  std::vector<bool> during;
  // Takes the place of the rig's logging handler. Each change overwrites the flags, so they show
  // the state at the latest one, while the button is still down.
  r.C->OnChangeFrame = [&](TObject*, int32_t) {
    during.clear();
    for (int i = 0; i < r.C->LayersList->Count(); ++i) during.push_back(r.C->LayersList->GetLayer(i)->Inactive);
  };
  r.F(1).CutMode |= CuttingBit(ctLeft);
  const QPoint p = r.Find(r.Box(1), [](const THitTestInfoSlide& h) { return SlmLeftHandleOf(h, 1); });
  r.Press(p);
  r.Move(p + QPoint(120, 0));  // CutLeft 2000: the cursor at 7000
  EXPECT_EQ(during, (std::vector<bool>{false, true, false, false})) << "only linked tracks before the cursor";
  r.Release(p + QPoint(120, 0));
  // Inactive is a state of the running gesture only; the release has to clear it on every track.
  for (int i = 0; i < r.C->LayersList->Count(); ++i) EXPECT_FALSE(r.C->LayersList->GetLayer(i)->Inactive);
}

// ---- Volume ----

TEST(TimeLineSlidesMouse, VolumePointDragsMoveWithinTheirBoundsAndBracketTheirChanges) {
  struct TCase {
    const char* Name;
    QPoint D;
    TVolumePoint Want;
  };
  // Want is time, then volume. Vertically 9 px are 50 %, so 50 px down would go far below 0 and
  // stops there. Sideways, 200 px would be about 3333 ms and lead to 5833, but the next point at
  // 4000 is the limit; 400 px to the left would pass the clip's start and ends at 0.
  const TCase cases[] = {
      {"up 9 px is +50 %", QPoint(0, -9), {2500, 100}},
      {"down 9 px is -50 %", QPoint(0, 9), {2500, 0}},
      {"far down stops at 0", QPoint(0, 50), {2500, 0}},
      {"right 30 px is +500 ms", QPoint(30, 0), {3000, 50}},
      {"past the next point", QPoint(200, 0), {4000, 50}},
      {"before the clip", QPoint(-400, 0), {0, 50}},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TSlmRig r;
    TVolumeMapControl& vm = *r.F(1).VolumeMapControl;
    // The dragged point starts at half volume to leave room both ways; the second point serves as
    // its right bound.
    vm.AddPoint(TVolumePoint{2500, 50}, true);
    vm.AddPoint(TVolumePoint{4000, 50}, true);
    r.C->Resize();
    const auto before = r.State();
    const QPoint p = r.Find(r.Box(1), [](const THitTestInfoSlide& h) {
      return h.IsSoundMarker && h.SlideIndex == 1 && h.SoundMarkerIndex == 0;
    });
    r.Log.clear();
    r.Press(p);
    // A move that goes nowhere must not open the change, or the host would store an undo state for
    // a mere click.
    r.Move(p);
    EXPECT_TRUE(r.Log.empty()) << "no event before a real movement";
    r.Move(p + t.D);
    r.Release(p + t.D);
    EXPECT_EQ(vm.GetPoint(0), t.Want);
    EXPECT_EQ(r.Log, (std::vector<QString>{"before-track", "track"}));
    ASSERT_EQ(r.Snapshots.size(), 1u);
    EXPECT_EQ(r.Snapshots[0][1].Points, before[1].Points);
  }
}

TEST(TimeLineSlidesMouse, VolumeLineDragsMoveBothEndsAndADoubleClickAddsAPoint) {
  TSlmRig r;
  TVolumeMapControl& vm = *r.F(1).VolumeMapControl;
  vm.AddPoint(TVolumePoint{1000, 50}, true);
  vm.AddPoint(TVolumePoint{4000, 50}, true);
  r.C->Resize();
  // Requiring both marker indexes picks the stretch between the two points and not the pieces
  // before the first or after the last.
  const QPoint line = r.Find(r.Box(1), [](const THitTestInfoSlide& h) {
    return h.IsSoundLine && h.SlideIndex == 1 && h.SMLeftIndex == 0 && h.SMRightIndex == 1;
  });
  r.Drag(line, line + QPoint(0, -9));
  EXPECT_EQ(vm.GetPoint(0), (TVolumePoint{1000, 100}));
  EXPECT_EQ(vm.GetPoint(1), (TVolumePoint{4000, 100}));
  EXPECT_EQ(r.Log, (std::vector<QString>{"before-track", "track"}));

  r.Log.clear();
  // The line now lies at 100 %, so the layout is refreshed before it is searched for again.
  r.C->Resize();
  // Find gives the left end of the line, near the first marker. Going 30 px further, 500 ms, puts
  // the double click clearly between the two points.
  const QPoint at = r.Find(r.Box(1), [](const THitTestInfoSlide& h) {
    return h.IsSoundLine && h.SlideIndex == 1 && h.SMLeftIndex == 0 && h.SMRightIndex == 1;
  }) + QPoint(30, 0);
  r.Mouse(QEvent::MouseButtonDblClick, at);
  r.Release(at);
  ASSERT_EQ(vm.Count(), 3);
  // Both ends are at 100, so a point added on the line between them has to get 100 too.
  EXPECT_EQ(vm.GetPoint(1).Volume, 100);
  // Guards the two indexed reads below; further events may follow them.
  ASSERT_GE(r.Log.size(), 2u);
  EXPECT_EQ(r.Log[0], QStringLiteral("before-track"));
  EXPECT_EQ(r.Log[1], QStringLiteral("add 1 1 %1").arg(vm.GetPoint(1).Time));
  EXPECT_EQ(r.L().LastHitTestInfo().SoundMarkerIndex, 1) << "the added point is the pressed one";
}

TEST(TimeLineSlidesMouse, DoubleClicksOnABoxAndOnEmptyLaneRaiseTheirEvents) {
  TSlmRig r;
  r.Mouse(QEvent::MouseButtonDblClick, SlmMid(r.Box(0)));
  r.Release(SlmMid(r.Box(0)));
  // Searches the log instead of comparing all of it, since the same gesture may raise other events
  // as well.
  EXPECT_NE(std::find(r.Log.begin(), r.Log.end(), QStringLiteral("dbl 0")), r.Log.end());
  r.Log.clear();
  // At full length clip 2 reaches x 990 and leaves no empty lane in view. Cut to 1000 ms, it ends
  // at 750, and the point 40 px further on, at 790, is still inside the 800 px control.
  r.C->FrameList().GetFrame(2)->SetCutRight(1000);
  r.C->FrameList().GetFrame(2)->SetDuration(1000);
  r.C->Resize();
  const QPoint empty(r.Box(2).Right + 40, r.Box(2).Top + 20);
  r.Mouse(QEvent::MouseButtonDblClick, empty);
  r.Release(empty);
  EXPECT_NE(std::find(r.Log.begin(), r.Log.end(), QStringLiteral("dbl-empty")), r.Log.end());
}

TEST(TimeLineSlidesMouse, ATrimAtTheEdgeScrollsByTimerAndCountsTheScrollMadeSincePress) {
  TSlmRig r;
  ASSERT_GT(r.C->ScrollBar->Max(), 50);
  const QPoint p = r.Find(r.Box(1), [](const THitTestInfoSlide& h) { return SlmRightHandleOf(h, 1); });
  r.Press(p);
  // Three pixels from the right border of the control, which starts the timed scrolling.
  r.Move(QPoint(797, p.y()));
  EXPECT_EQ(r.C->TimerTag, 4);
  EXPECT_TRUE(r.C->TimerHelper->isActive());
  EXPECT_EQ(r.C->TimeLineBlock->MovingPos, TPoint(797, p.y()));
  EXPECT_EQ(r.F(1).CutRight(), 5000) << "a scrolling move trims nothing";
  // Scrolls by hand in place of the timer, as the test runs no event loop between the moves and
  // needs an exact distance.
  r.C->ScrollBar->SetPosition(60);
  r.Move(QPoint(p.x() - 30, p.y()));
  EXPECT_EQ(r.F(1).CutRight(), 5500) << "60 px scrolled, 30 px back: 30 px longer";
  r.Release(QPoint(p.x() - 30, p.y()));
  EXPECT_NE(r.C->TimerTag, 4);
  EXPECT_FALSE(r.C->TimeLineBlock->LayerThumb->IsMoving);
}

TEST(TimeLineSlidesMouse, AHostRemovingTheClipWhenAVolumeDragOpensLeavesTheOthersAlone) {
  TSlmRig r;
  r.F(1).VolumeMapControl->AddPoint(TVolumePoint{2500, 50}, true);
  // Clip 2 gets an equal point because it moves to index 1 when clip 1 is deleted. A drag that
  // carried on by index would change this point, and the last check would show it.
  r.F(2).VolumeMapControl->AddPoint(TVolumePoint{2500, 50}, true);
  r.C->Resize();
  r.C->OnBeforeChangeFrameTrack = [&](TObject*) { r.C->DelFrame(1); };
  const QPoint p = r.Find(r.Box(1), [](const THitTestInfoSlide& h) { return h.IsSoundMarker && h.SlideIndex == 1; });
  r.Drag(p, p + QPoint(10, -9));
  ASSERT_EQ(r.C->FrameList().Count(), 2);
  EXPECT_EQ(r.F(1).VolumeMapControl->GetPoint(0), (TVolumePoint{2500, 50}));
}

// ---- Moving ----

TEST(TimeLineSlidesMouse, DraggingABoxMovesTheClipWhereItIsDropped) {
  // Events lists what the host should hear: the index announced before the move, then the index
  // and whether the move was made.
  struct TCase {
    const char* Name;
    int From;    // pressed clip
    int ToX;     // client x of the release
    int YShift;  // the release's y relative to the press
    std::vector<int> Order;  // original indexes after the drop
    std::vector<QString> Events;
  };
  // A drop is judged by the half of the box it falls on: 600 is right of the middle of 390..690,
  // so clip 0 goes after clip 1, and 100 is left of the middle of 90..390, so clip 2 goes first. A
  // release outside the control reports a move that was not made, without "before-move", while a
  // drop on the own place and a 2 px wiggle report nothing.
  const TCase cases[] = {
      {"right half of the next", 0, 600, 0, {1, 0, 2}, {"before-move 1", "move 1 1"}},
      {"left half of the first", 2, 100, 0, {2, 0, 1}, {"before-move 0", "move 0 1"}},
      {"own place", 1, 420, 0, {0, 1, 2}, {}},
      {"below the control", 0, 600, 400, {0, 1, 2}, {"move 0 0"}},
      {"a small wiggle is no move", 0, 102, 2, {0, 1, 2}, {}},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TSlmRig r;
    std::vector<TFrame*> frames;
    // The clips have equal cuts and durations, so their order can only be told by object identity.
    for (int i = 0; i < 3; ++i) frames.push_back(&r.F(i));
    std::vector<QString> events;
    r.C->OnBeforeMoveFrames = [&](TObject*, int32_t K) { events.push_back(QStringLiteral("before-move %1").arg(K)); };
    r.C->OnMoveFrames = [&](TObject*, int32_t K, bool Done) {
      events.push_back(QStringLiteral("move %1 %2").arg(K).arg(Done ? 1 : 0));
    };
    // Each press lies 10 px inside its box, which for clip 2 means 700, within the visible width.
    const QPoint press = t.From == 0 ? QPoint(100, r.Box(0).Top + 20)
                                     : (t.From == 1 ? QPoint(400, r.Box(1).Top + 20) : QPoint(700, r.Box(2).Top + 20));
    const QPoint to(t.ToX, press.y() + t.YShift);
    r.Press(press);
    // Stops halfway at the height of the press, so the drag is under way before the pointer
    // reaches its target.
    r.Move(QPoint((press.x() + to.x()) / 2, press.y()));
    r.Move(to);
    r.Release(to);
    EXPECT_EQ(events, t.Events);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(&r.F(i), frames[static_cast<size_t>(t.Order[static_cast<size_t>(i)])]) << i;
    EXPECT_EQ(r.C->TimeLineBlock->MovingMode, mmNone);
  }
}

TEST(TimeLineSlidesMouse, ADropOnTheVideoLayerLaneNeedsTheHostsConsent) {
  for (bool consent : {false, true}) {
    SCOPED_TRACE(consent);
    TSlmRig r;
    std::vector<int64_t> times;
    // The host answers through the reference parameter; both answers are tried with the same drop.
    r.C->AbilityDragDropToTrackVideoLayers = [&](TObject*, bool& Ability) { Ability = consent; };
    r.C->OnMoveSlideToVideoLayers = [&](TObject*, int64_t T) { times.push_back(T); };
    int moves = 0;
    r.C->OnMoveFrames = [&](TObject*, int32_t, bool) { ++moves; };
    TTimeLineLayer& video = *r.C->TimeLineBlock->LayerVideoLayers;
    const QPoint press(100, r.Box(0).Top + 20);
    // Halfway down the video lane, so the release falls clearly on that lane and not on the clip
    // lane.
    const QPoint to(300, video.Top + video.Height() / 2);
    r.Press(press);
    r.Move(to);
    r.Release(to);
    if (consent) {
      ASSERT_EQ(times.size(), 1u);
    } else {
      EXPECT_TRUE(times.empty());
    }
    // Neither answer counts as a move of clips, unlike a drop below the control, which reports a
    // failed one. The dragged clip also stays in the list when the host accepts the drop.
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(r.C->FrameList().Count(), 3);
  }
}
