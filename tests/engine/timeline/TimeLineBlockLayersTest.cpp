// The overlay-layer lane on an offscreen control: layout and hit tests, level edits, and trims,
// moves and drops through simulated input. After every gesture the list is checked for two tracks
// that share a level and a time, and the host's snapshot at the opening event is compared with the
// state before the gesture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/timeline/DlgTimeLineEx.h"
#include "engine/timeline/TimeLineBlock.h"
#include "engine/timeline/TimeLineBlockLayers.h"
#include "engine/timeline/TimeLineBlockSlides.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageScrollBar.h"

namespace {

struct TLlTestTrack {
  int64_t Id;
  int32_t Level;
  int64_t Begin, End;
  friend bool operator==(const TLlTestTrack&, const TLlTestTrack&) = default;
};
using TLlState = std::vector<TLlTestTrack>;

// Zoom 50: 100 pixels a second, so time t (ms) lies at x = 90 + t / 10. One clip of 20 s keeps the
// clip lane's edges away from the bars; the magnet is on.
struct TLlRig {
  std::unique_ptr<TTimeLineEx> C;
  std::vector<QString> Log;
  std::vector<TLlState> Snapshots;
  std::function<void()> OnOpening;

  explicit TLlRig(int32_t Height = 500) {
    C = std::make_unique<TTimeLineEx>();
    C->resize(800, Height);
    C->SetMode(tlmTimeLine);
    C->SetAddSlidesHintVisible(false);
    TFrame* f = C->AddEmptyFrame();
    f->SetCutRight(20000);
    f->SetDuration(20000);
    C->TimeLineBlock->SetScale(50);
    C->OnBeforeChangeLayers = [this](TObject*) {
      Snapshots.push_back(State());
      Log.push_back(QStringLiteral("before"));
      if (OnOpening) OnOpening();
    };
    C->OnChangeLayers = [this](TObject* S) {
      Log.push_back(S == &L() ? QStringLiteral("change") : QStringLiteral("change?"));
    };
    C->OnDblClickLayer = [this](TObject*, int32_t I) { Log.push_back(QStringLiteral("dbl %1").arg(I)); };
    C->OnAddLayerClick = [this](TObject*, TlayersList*) { Log.push_back(QStringLiteral("add")); };
  }
  TTimeLineLayerLayers& L() { return *C->TimeLineBlock->LayerLayers; }
  TlayersList& List() { return *C->LayersList; }
  TLayerTrack* Add(int64_t Begin, int64_t End, int32_t Level) {
    auto t = std::make_unique<TLayerTrack>(&List());
    t->CutBegin = Begin;
    t->CutEnd = End;
    t->Level = Level;
    TLayerTrack* p = t.get();
    List().AddLayerKeepLevel(std::move(t), true);
    p->SetSelect(false);
    C->Resize();
    return p;
  }
  TLlState State() {
    TLlState s;
    for (int i = 0; i < List().Count(); ++i) {
      const TLayerTrack* t = List().GetLayer(i);
      s.push_back({t->ID, t->Level, t->CutBegin, t->CutEnd});
    }
    return s;
  }
  // No two tracks of one level meet in time.
  bool LevelsFree() {
    for (int i = 0; i < List().Count(); ++i)
      if (List().GetOverlayLayerLevelFirstIndex(List().GetLayer(i), -1) >= 0) return false;
    return true;
  }
  TRect Bar(const TLayerTrack* T) {
    for (const TLayerDrawInfo& e : L().VisibleLayers())
      if (List().GetLayer(e.Index) == T) return e.Rect;
    return TRect();
  }
  void Mouse(QEvent::Type Type, QPoint P) {
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(Type, QPointF(P), QPointF(C->mapToGlobal(P)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(C.get(), &e);
  }
  void Press(QPoint P) { Mouse(QEvent::MouseButtonPress, P); }
  void Move(QPoint P) { Mouse(QEvent::MouseMove, P); }
  void Release(QPoint P) { Mouse(QEvent::MouseButtonRelease, P); }
  void Drag(QPoint From, std::initializer_list<QPoint> Steps) {
    Press(From);
    QPoint last = From;
    for (QPoint s : Steps) Move(last = s);
    Release(last);
  }
};

}  // namespace

// ---- Layout and hit tests ----

TEST(TimeLineLayerLane, BarsLieOnTheirLevelRowsAndTheCutHandlesFollowTheWidth) {
  TLlRig r;
  TLayerTrack* a = r.Add(1000, 1240, 0);  // 24 px
  TLayerTrack* b = r.Add(2000, 2120, 1);  // 12 px
  TLayerTrack* c = r.Add(3000, 3020, 2);  // 2 px
  const int32_t top = r.L().Top;
  EXPECT_EQ(r.Bar(a), TRect(190, top, 214, top + 35));
  EXPECT_EQ(r.Bar(b), TRect(290, top + 35, 302, top + 70));
  EXPECT_EQ(r.Bar(c), TRect(390, top + 70, 392, top + 105));
  EXPECT_GE(r.L().Height(), 3 * 35);
  struct Case {
    TLayerTrack* T;
    int32_t Dx;
    char Want;  // l left handle, r right handle, b body
  } cases[] = {{a, 0, 'l'}, {a, 8, 'l'}, {a, 9, 'b'}, {a, 14, 'b'}, {a, 15, 'r'}, {a, 23, 'r'},
               {b, 3, 'l'}, {b, 4, 'b'}, {b, 7, 'b'}, {b, 8, 'r'}, {c, 0, 'l'}, {c, 1, 'r'}};
  for (const Case& k : cases) {
    const TRect R = r.Bar(k.T);
    const THitTestInfoLayer h = r.L().HitTestClient(TPoint(R.Left + k.Dx, R.Top + 10), -1);
    const char got = h.IsLeftCut ? 'l' : h.IsRigthCut ? 'r' : h.IsLayer ? 'b' : '-';
    EXPECT_EQ(got, k.Want) << "width " << R.Width() << " dx " << k.Dx;
    EXPECT_EQ(h.LayerIndex, r.List().IndexOf(k.T));
    EXPECT_EQ(h.Level, k.T->Level);
    EXPECT_EQ(h.MaxLevel, 2);
  }
  // Outside every bar, and above the ruler's bottom: nothing.
  EXPECT_EQ(r.L().HitTestClient(TPoint(250, top + 10), -1).LayerIndex, -1);
  EXPECT_EQ(r.L().HitTestClient(TPoint(200, 5), -1).LayerIndex, -1);
}

TEST(TimeLineLayerLane, DamagedTracksDrawNothingAboveTheLaneAndNeverOverflow) {
  TLlRig r;
  TLayerTrack* reversed = r.Add(3000, 1000, 0);  // ends before it starts
  TLayerTrack* negative = r.Add(4000, 5000, -5);
  TLayerTrack* far = r.Add(INT64_MAX / 4, INT64_MAX / 2, 0);
  EXPECT_TRUE(r.Bar(reversed).IsEmpty());
  EXPECT_EQ(r.Bar(negative).Top, r.L().Top);
  EXPECT_GT(r.Bar(far).Left, 800);
  negative->Level = INT32_MAX;
  r.C->Resize();
  EXPECT_GT(r.L().LevelsHeight(), 0);
  EXPECT_LE(r.L().LevelsHeight(), 1 << 29);
  EXPECT_GE(r.Bar(negative).Top, r.L().Top);
  int32_t index = 0;
  int64_t time = 0;
  r.L().GetLayerFromPos(TPoint(190, r.L().Top + 5), index, time);
  EXPECT_EQ(index, -1);
  TBitmap32 buffer;
  buffer.SetSize(800, 500);
  r.C->TimeLineBlock->Paint(buffer);
}

TEST(TimeLineLayerLane, PositionQueriesAndLevelCountsIncludingAZeroWidthBar) {
  TLlRig r;
  r.Add(1000, 3000, 0);
  r.Add(4000, 4000, 1);  // drawn 0 pixels wide
  r.Add(5000, 6000, 1);
  const int32_t top = r.L().Top;
  struct Case {
    TPoint P;
    int32_t Index;
    int64_t Time;
  } cases[] = {{{190, top + 5}, 0, 1000}, {{290, top + 34}, 0, 2000}, {{390, top + 35}, 0, 3000},
               {{490, top + 40}, 1, 4000}, {{640, top + 50}, 2, 5500},  {{640, top + 5}, -1, 0}};
  for (const Case& k : cases) {
    int32_t index = 7;
    int64_t time = 7;
    r.L().GetLayerFromPos(k.P, index, time);
    EXPECT_EQ(index, k.Index) << k.P.X << "," << k.P.Y;
    EXPECT_EQ(time, k.Time) << k.P.X << "," << k.P.Y;
  }
  EXPECT_EQ(r.L().GetLayerCountToLevel(0), 1);
  EXPECT_EQ(r.L().GetLayerCountToLevel(1), 2);
  EXPECT_EQ(r.L().GetLayerCountToLevel(2), 0);
  // A press on the zero-width bar reaches it without dividing by its width.
  r.Press(QPoint(490, top + 40));
  r.Release(QPoint(490, top + 40));
  EXPECT_TRUE(r.List().GetLayer(1)->Select());
  EXPECT_EQ(r.C->TimeLineBlock->TimePosition(), 4000);
}

TEST(TimeLineLayerLane, LevelEditsMoveTracksAndTheHeightFollows) {
  TLlRig r;
  TLayerTrack* a = r.Add(0, 1000, 0);
  TLayerTrack* b = r.Add(2000, 3000, 0);
  TLayerTrack* c = r.Add(0, 1000, 1);
  r.L().LayersIncLevel(0, false, 1000);  // only tracks starting after 1000 ms
  EXPECT_EQ((std::vector<int>{a->Level, b->Level, c->Level}), (std::vector<int>{0, 1, 1}));
  r.L().LayersIncLevel(1, true, -1);
  EXPECT_EQ((std::vector<int>{a->Level, b->Level, c->Level}), (std::vector<int>{0, 2, 2}));
  EXPECT_EQ(r.L().Height(), 3 * 35);
  EXPECT_EQ(r.Bar(b).Top, r.L().Top + 70);
  r.L().LayersDelLevel(2, true);  // tracks on level 2: nothing happens
  EXPECT_EQ(b->Level, 2);
  r.L().LayersDelLevel(1, false);
  EXPECT_EQ((std::vector<int>{a->Level, b->Level, c->Level}), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(r.L().Height(), 2 * 35);
  r.L().LayersDelLevel(0, false);  // level 0 never moves up
  EXPECT_EQ((std::vector<int>{a->Level, b->Level, c->Level}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(r.L().Height(), 35);
  // The control's own level edits go through the lane: the height follows them too.
  r.C->MoveLayers(r.List(), 0, 500);
  EXPECT_TRUE(r.LevelsFree());
  EXPECT_EQ(r.L().Height(), r.L().LevelsHeight());
}

// ---- Trims ----

TEST(TimeLineLayerLane, TrimsStopAtTheirLimitsAndOpenOnceAtTheFirstMovement) {
  struct Case {
    int64_t Begin, End;
    bool Left;
    int32_t Dx;
    int64_t WantBegin, WantEnd;
  } cases[] = {
      {2000, 4000, true, -300, 0, 4000},     // the left edge stops at 0
      {2000, 4000, true, 300, 3700, 4000},   // and 300 ms before the end
      {2000, 4000, false, -300, 2000, 2300}, // the right edge stops 300 ms after the start
      {2000, 4000, false, 250, 2000, 6500},  // and has no upper bound
      {2000, 2200, true, 10, 2000, 2200},    // a bar below 300 ms cannot be shortened
      {2000, 2200, false, -10, 2000, 2200},
  };
  for (const Case& k : cases) {
    TLlRig r;
    TLayerTrack* t = r.Add(k.Begin, k.End, 0);
    const TLlState before = r.State();
    const TRect R = r.Bar(t);
    const QPoint p(k.Left ? R.Left + 1 : R.Right - 2, R.Top + 10);
    r.Press(p);
    EXPECT_TRUE(r.Log.empty());
    r.Move(QPoint(p.x() + k.Dx / 2, p.y()));
    r.Move(QPoint(p.x() + k.Dx, p.y()));
    r.Release(QPoint(p.x() + k.Dx, p.y()));
    EXPECT_EQ(t->CutBegin, k.WantBegin) << k.Begin << " " << k.Left << " " << k.Dx;
    EXPECT_EQ(t->CutEnd, k.WantEnd) << k.Begin << " " << k.Left << " " << k.Dx;
    EXPECT_EQ(r.Log, (std::vector<QString>{QStringLiteral("before"), QStringLiteral("change")}));
    ASSERT_EQ(r.Snapshots.size(), 1u);
    EXPECT_EQ(r.Snapshots[0], before);
    EXPECT_TRUE(t->Select());
  }
}

TEST(TimeLineLayerLane, CuttingIntoANeighbourKeepsEveryLevelFree) {
  struct Case {
    const char* Name;
    std::vector<TLlTestTrack> Tracks;  // the first one is cut
    bool Left;
    int32_t Dx;
  } cases[] = {
      // The pushed layer cannot go one level down: a level opens below the cut one.
      {"right over a blocked neighbour", {{0, 0, 0, 2000}, {0, 0, 3000, 5000}, {0, 1, 3000, 5000}}, false, 150},
      // One move carries the edge over two layers of the same level.
      {"right over two layers", {{0, 0, 0, 2000}, {0, 0, 2500, 3000}, {0, 0, 3500, 4000}}, false, 250},
      {"right into a free level below", {{0, 0, 0, 2000}, {0, 0, 3000, 5000}}, false, 150},
      {"left into a neighbour", {{0, 0, 3000, 5000}, {0, 0, 0, 2000}, {0, 1, 0, 2000}}, true, -150},
  };
  for (const Case& k : cases) {
    TLlRig r;
    std::vector<TLayerTrack*> t;
    for (const TLlTestTrack& s : k.Tracks) t.push_back(r.Add(s.Begin, s.End, s.Level));
    const TRect R = r.Bar(t[0]);
    const QPoint p(k.Left ? R.Left + 1 : R.Right - 2, R.Top + 10);
    r.Press(p);
    r.Move(QPoint(p.x() + k.Dx, p.y()));
    EXPECT_TRUE(r.LevelsFree()) << k.Name << " while moving";
    r.Release(QPoint(p.x() + k.Dx, p.y()));
    EXPECT_TRUE(r.LevelsFree()) << k.Name;
    EXPECT_GE(r.L().Height(), r.L().LevelsHeight()) << k.Name;
    for (size_t i = 1; i < t.size(); ++i) {
      EXPECT_EQ(t[i]->CutBegin, k.Tracks[i].Begin) << k.Name;  // the others keep their times
      EXPECT_EQ(t[i]->CutEnd, k.Tracks[i].End) << k.Name;
    }
  }
}

TEST(TimeLineLayerLane, TheMagnetCatchesWithinFourteenPixels) {
  struct Case {
    int32_t X;
    int64_t WantBegin;
  } cases[] = {{204, 1000}, {205, 1140}, {176, 1000}};
  for (const Case& k : cases) {
    TLlRig r;
    r.Add(0, 1000, 1);  // right edge at x = 190
    TLayerTrack* t = r.Add(2000, 4000, 0);
    const TRect R = r.Bar(t);
    r.Press(QPoint(R.Left + 1, R.Top + 10));
    r.Move(QPoint(k.X, R.Top + 10));
    EXPECT_EQ(t->CutBegin, k.WantBegin) << k.X;
    r.Release(QPoint(k.X, R.Top + 10));
    EXPECT_TRUE(r.LevelsFree());
  }
}

// ---- Moves and drops ----

TEST(TimeLineLayerLane, DropsChangeLevelsByTheVerticalOffset) {
  struct Case {
    int32_t Dy;
    std::vector<int> WantLevels;  // O1, O2, O3, L
  } cases[] = {
      {18, {0, 1, 2, 0}},    // below the threshold: the level stays
      {19, {0, 1, 2, 1}},    // one level down
      {53, {0, 1, 2, 2}},    // two levels
      {-19, {1, 2, 3, 0}},   // above the top row: a new level 0 for the layer
      {300, {0, 1, 2, 3}},   // far below: at most one new level
  };
  for (const Case& k : cases) {
    TLlRig r(700);
    std::vector<TLayerTrack*> o = {r.Add(0, 2000, 0), r.Add(0, 2000, 1), r.Add(0, 2000, 2)};
    TLayerTrack* l = r.Add(5000, 6000, 0);
    const TLlState before = r.State();
    const TRect R = r.Bar(l);
    const QPoint p(R.Left + 20, R.Top + 10);
    r.Drag(p, {QPoint(p.x(), p.y() + k.Dy / 2), QPoint(p.x(), p.y() + k.Dy)});
    std::vector<int> levels;
    for (TLayerTrack* t : o) levels.push_back(t->Level);
    levels.push_back(l->Level);
    EXPECT_EQ(levels, k.WantLevels) << "dy " << k.Dy;
    EXPECT_EQ(l->CutBegin, 5000) << "dy " << k.Dy;
    EXPECT_TRUE(r.LevelsFree()) << "dy " << k.Dy;
    EXPECT_GE(r.L().Height(), r.L().LevelsHeight());
    const bool changed = r.State() != before;
    // The opening event comes exactly when the drop changes something, before the change.
    EXPECT_EQ(r.Snapshots.size(), changed ? 1u : 0u) << "dy " << k.Dy;
    if (changed) {
      EXPECT_EQ(r.Snapshots[0], before);
      EXPECT_EQ(r.List().GetLayer(r.List().Count() - 1), l);  // the dropped layer comes last
    }
    EXPECT_EQ(r.Log.back(), QStringLiteral("change"));
    EXPECT_TRUE(l->Select());
  }
}

TEST(TimeLineLayerLane, DropsInTimeClampAtZeroAndSnapToANeighboursEnd) {
  {
    TLlRig r;
    TLayerTrack* l = r.Add(1000, 2000, 0);
    const TRect R = r.Bar(l);
    r.Drag(QPoint(R.Left + 50, R.Top + 10), {QPoint(R.Left - 100, R.Top + 10), QPoint(R.Left - 150, R.Top + 10)});
    EXPECT_EQ(l->CutBegin, 0);
    EXPECT_EQ(l->CutEnd, 1000);
  }
  {
    // Without the magnet, a picture whose left lies within 5 pixels of a bar's right edge drops
    // right after that bar.
    TLlRig r;
    r.C->TimeLineBlock->UseMagneticLayers = false;
    TLayerTrack* o = r.Add(0, 3000, 0);  // right edge at 390
    TLayerTrack* l = r.Add(5000, 6000, 1);
    const TRect R = r.Bar(l);
    const QPoint p(R.Left + 20, R.Top + 10);
    // The picture's left follows the pointer less the grab offset: left = 590 + dx.
    TBitmap32 marker;
    marker.SetSize(4, 48);
    marker.Clear(0xFFFF0000);
    r.L().SeparatorMoveDrawer.SetBitmapCenter(&marker);
    r.Press(p);
    r.Move(QPoint(p.x() - 100, p.y()));
    r.Move(QPoint(p.x() - 196, p.y() - 35));
    // The insertion marker stands on the target's right edge, over its row.
    TBitmap32 buffer;
    buffer.SetSize(800, 500);
    r.C->TimeLineBlock->Paint(buffer);
    const TRect target = r.Bar(o);
    EXPECT_EQ(buffer.Pixel(target.Right, target.Top + 17), 0xFFFF0000u);
    EXPECT_NE(buffer.Pixel(target.Right + 10, target.Top + 17), 0xFFFF0000u);
    r.Release(QPoint(p.x() - 196, p.y() - 35));
    EXPECT_EQ(l->CutBegin, o->CutEnd);
    EXPECT_TRUE(r.LevelsFree());
  }
}

TEST(TimeLineLayerLane, OpeningEventsComeOnlyBeforeChanges) {
  // Released on its own place (the last track of the list): no event, no change; the closing
  // event still comes.
  {
    TLlRig r;
    r.Add(0, 1000, 0);
    TLayerTrack* l = r.Add(5000, 6000, 0);
    const TLlState before = r.State();
    const TRect R = r.Bar(l);
    const QPoint p(R.Left + 20, R.Top + 10);
    r.Drag(p, {QPoint(p.x() + 10, p.y()), p});
    EXPECT_EQ(r.State(), before);
    EXPECT_EQ(r.Log, std::vector<QString>{QStringLiteral("change")});
  }
  // Straight down a row from a start on a pixel boundary: the time stays, the level changes.
  {
    TLlRig r;
    r.Add(0, 1000, 0);
    TLayerTrack* l = r.Add(5000, 6000, 0);
    r.Add(0, 1000, 1);
    const TLlState before = r.State();
    const TRect R = r.Bar(l);
    const QPoint p(R.Left + 20, R.Top + 10);
    r.Drag(p, {QPoint(p.x(), p.y() + 36)});
    EXPECT_EQ(l->Level, 1);
    ASSERT_EQ(r.Snapshots.size(), 1u);
    EXPECT_EQ(r.Snapshots[0], before);
  }
}

TEST(TimeLineLayerLane, AFailingDropLeavesTheListAsItWas) {
  TLlRig r;
  r.Add(0, 2000, 0);
  TLayerTrack* l = r.Add(5000, 6000, 1);
  r.Add(3000, 4000, 1);
  r.List().OnInvalidateComponent = [](TObject*) { throw std::runtime_error("host failed"); };
  const TLlState before = r.State();
  const TRect R = r.Bar(l);
  const QPoint p(R.Left + 20, R.Top + 10);
  r.Drag(p, {QPoint(p.x() - 300, p.y() - 40)});
  EXPECT_EQ(r.State(), before);
  EXPECT_EQ(r.C->TimeLineBlock->MovingMode, mmNone);
  EXPECT_FALSE(r.L().IsMoving);
  r.List().OnInvalidateComponent = nullptr;
}

TEST(TimeLineLayerLane, AHostRemovingThePressedLayerEndsTheGestureUntouched) {
  for (bool cut : {true, false}) {
    TLlRig r;
    TLayerTrack* l = r.Add(5000, 6000, 0);
    r.Add(0, 1000, 0);
    r.OnOpening = [&] { r.List().DelLayer(r.List().IndexOf(l)); };
    const TRect R = r.Bar(l);
    const QPoint p(cut ? R.Right - 2 : R.Left + 20, R.Top + 10);
    r.Drag(p, {QPoint(p.x() + 100, p.y()), QPoint(p.x() + 150, p.y() + 40)});
    ASSERT_EQ(r.List().Count(), 1) << cut;
    EXPECT_EQ(r.State(), (TLlState{{r.List().GetLayer(0)->ID, 0, 0, 1000}})) << cut;
    EXPECT_EQ(r.C->TimeLineBlock->MovingMode, mmNone);
  }
}

// ---- Clicks ----

TEST(TimeLineLayerLane, ClicksSelectAndDoubleClicksRaiseTheirEvents) {
  TLlRig r;
  TLayerTrack* l = r.Add(5000, 6000, 0);
  const TRect R = r.Bar(l);
  r.Press(QPoint(R.Left + 40, R.Top + 10));
  r.Release(QPoint(R.Left + 40, R.Top + 10));
  EXPECT_TRUE(l->Select());
  EXPECT_EQ(r.C->TimeLineBlock->TimePosition(), 5400);
  r.Mouse(QEvent::MouseButtonDblClick, QPoint(R.Left + 40, R.Top + 10));
  r.Release(QPoint(R.Left + 40, R.Top + 10));
  EXPECT_EQ(r.Log.back(), QStringLiteral("dbl 0"));
  // An empty place: the add event only with the hint-frame event assigned too.
  r.Log.clear();
  r.Mouse(QEvent::MouseButtonDblClick, QPoint(300, R.Top + 10));
  r.Release(QPoint(300, R.Top + 10));
  EXPECT_TRUE(r.Log.empty());
  r.C->OnDblClickHintFrame = [](TObject*) {};
  r.Mouse(QEvent::MouseButtonDblClick, QPoint(300, R.Top + 10));
  r.Release(QPoint(300, R.Top + 10));
  EXPECT_EQ(r.Log, std::vector<QString>{QStringLiteral("add")});
}

TEST(TimeLineLayerLane, AClickOnAnIconOfASelectedLayerChangesNothing) {
  TLlRig r;
  TLayerTrack* l = r.Add(5000, 8000, 0);
  l->BitmapPreview = std::make_unique<TBitmap32>();
  l->BitmapPreview->SetSize(40, 30);
  l->IconsVisible[iiEffect] = true;
  l->SetSelect(true);
  r.C->TimeLineBlock->SetTimePositionDirect(123);
  const TRect R = r.Bar(l);
  // c0 = left + 9 + 40 + 2; the first cell spans c0 - 16 .. c0.
  const QPoint icon(R.Left + 51 - 8, R.Top + 8);
  EXPECT_EQ(r.L().HitTestClient(TPoint(icon.x(), icon.y()), -1).IsBtnEffect, btnEffect);
  r.Press(icon);
  r.Release(icon);
  EXPECT_TRUE(l->Select());
  EXPECT_EQ(r.C->TimeLineBlock->TimePosition(), 123);
  EXPECT_TRUE(r.Log.empty());
}

// ---- Pictures ----

TEST(TimeLineLayerLane, PaintingDrawsPreviewsTheInactiveVeilAndTheEmptyHint) {
  TLlRig r;
  r.C->HintLayers = QStringLiteral("Drop titles here");
  TBitmap32 buffer;
  buffer.SetSize(800, 500);
  r.C->TimeLineBlock->Paint(buffer);
  const int32_t top = r.L().Top;
  // The empty lane shows its hint: some pixels in the lane differ from its background.
  bool hint = false;
  for (int x = 300; x < 600 && !hint; ++x)
    for (int y = top; y < top + 35 && !hint; ++y) hint = buffer.Pixel(x, y) != buffer.Pixel(95, top + 2);
  EXPECT_TRUE(hint);
  TLayerTrack* l = r.Add(1000, 5000, 0);
  l->BitmapPreview = std::make_unique<TBitmap32>();
  l->BitmapPreview->SetSize(20, 20);
  l->BitmapPreview->Clear(0xFF0000FF);
  r.C->Resize();
  r.C->TimeLineBlock->Paint(buffer);
  const TRect R = r.Bar(l);
  // The preview sits after the 2-pixel inner offset, centred in the row.
  EXPECT_EQ(buffer.Pixel(R.Left + 2 + 5, R.Top + (35 - 20) / 2 + 5), 0xFF0000FFu);
  l->Inactive = true;
  r.C->TimeLineBlock->Paint(buffer);
  const TColor32 veiled = buffer.Pixel(R.Left + 2 + 5, R.Top + (35 - 20) / 2 + 5);
  EXPECT_GT(veiled & 0xFF00, 0u);  // white blended over blue
}

TEST(TimeLineLayerLane, ADropFailingInAnyListEventPutsTheListBack) {
  // The host deselects the layer at the opening event, so the drop's re-selection raises the
  // list's select and select-index events as well as its invalidate event.
  enum Which { Select, SelectIndex, Invalidate };
  for (Which w : {Select, SelectIndex, Invalidate}) {
    TLlRig r;
    r.Add(0, 2000, 0);
    TLayerTrack* l = r.Add(5000, 6000, 1);
    r.Add(3000, 4000, 1);
    TLlState opened;
    r.OnOpening = [&] {
      l->SetSelect(false);
      opened = r.State();
      auto thrower = [](TObject*) { throw std::runtime_error("host failed"); };
      if (w == Select) r.List().OnSelect = thrower;
      if (w == SelectIndex) r.List().OnChangeSelectIndex = thrower;
      if (w == Invalidate) r.List().OnInvalidateComponent = thrower;
    };
    const TLlState before = r.State();
    const TRect R = r.Bar(l);
    const QPoint p(R.Left + 20, R.Top + 10);
    r.Drag(p, {QPoint(p.x() - 300, p.y() - 40)});
    EXPECT_EQ(r.Log.front(), QStringLiteral("before")) << w;
    EXPECT_EQ(r.State(), before) << w;
    EXPECT_EQ(opened, before) << w;
    EXPECT_TRUE(r.LevelsFree()) << w;
    r.List().OnSelect = r.List().OnChangeSelectIndex = r.List().OnInvalidateComponent = nullptr;
  }
}

TEST(TimeLineLayerLane, TheDragPictureShowsTheBarWithItsCutSidesFaded) {
  TLlRig r;
  TBitmap32 mask;
  mask.SetSize(10, 35);
  mask.Clear(0xFF000000);  // black: the faded side
  r.C->TimeLineBlock->LayerSlides->MaskForMovingPreview = &mask;
  TLayerTrack* wide = r.Add(1000, 200000, 0);  // far wider than the control
  r.Add(0, 500, 1);
  r.C->ScrollBar->SetPosition(2000);
  r.C->Resize();
  const TRect R = r.Bar(wide);
  ASSERT_EQ(R.Left, 190 - 2000);
  const QPoint p(400, R.Top + 10);
  r.Press(p);
  r.Move(p + QPoint(10, 0));
  TFormTimeLineMoving* form = FormTimeLineMovingIfAny();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(r.C->TimeLineBlock->MovingMode, mmLayer);
  const TBitmap32& pic = form->Image32;
  EXPECT_EQ(pic.Width(), 800);
  EXPECT_EQ(pic.Height(), 35);
  // Both sides continue beyond the picture: they fade out, the middle stays opaque.
  EXPECT_EQ(pic.Pixel(2, 17) >> 24, 0u);
  EXPECT_EQ(pic.Pixel(797, 17) >> 24, 0u);
  EXPECT_EQ(pic.Pixel(400, 17) >> 24, 255u);
  // The grab point stays under the pointer: the picture shows the bar around it.
  EXPECT_EQ(r.C->TimeLineBlock->MovingPoint.X, 400);
  EXPECT_TRUE(mask.Pixel(0, 0) == 0xFF000000u);  // the skin's mask is left as it was
  r.Release(p + QPoint(10, 0));
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(r.LevelsFree());
}
